#pragma once

#include <QSettings>
#include <QString>

namespace shell {

// The per-user values of the program (the "registry").
inline constexpr const char* kOrganization = "Brenvik";
inline constexpr const char* kApplication = "Motrela";

inline QSettings userSettings() {
    return QSettings(QString::fromLatin1(kOrganization), QString::fromLatin1(kApplication));
}

// Keys of the per-user values.
namespace keys {
inline const QString baseFile = QStringLiteral("BaseFile");
inline const QString version = QStringLiteral("Version");
inline const QString user = QStringLiteral("user");
// A stable key of this computer, stored with the rows that belong to one workstation.
inline const QString workstation = QStringLiteral("Workstation");
// The date of this user's first start; its absence opens the settings at the first start.
inline const QString firstStart = QStringLiteral("FirstStart");
// The answer to whether the workshop is registered for VAT, as earlier versions kept it for each
// user (now a fact of the database, see own_data.h), and the place of issue of the last invoice.
inline const QString vatRegistration = QStringLiteral("DDS registration");
inline const QString factPlace = QStringLiteral("Fact place");
// The password of a database on a server, kept only when the user asked for it.
inline QString serverPassword(const QString& url) {
    return QStringLiteral("ServerPassword/") + QString::fromLatin1(url.toUtf8().toHex());
}
} // namespace keys

} // namespace shell
