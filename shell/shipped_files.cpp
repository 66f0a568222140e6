#include "shell/shipped_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// Set by the build from the install layout, e.g. "../share/workshop".
#ifndef WORKSHOP_DATA_FROM_PROGRAM
#define WORKSHOP_DATA_FROM_PROGRAM "../share/workshop"
#endif

namespace shell {

QString installedDataFolder(const QString& programFolder) {
    if (programFolder.isEmpty())
        return {};
    const QString folder =
        QDir::cleanPath(QDir(programFolder).filePath(QStringLiteral(WORKSHOP_DATA_FROM_PROGRAM)));
    return QFileInfo(folder).isDir() ? folder : QString();
}

QString installedDataFolder() {
    return installedDataFolder(QCoreApplication::applicationDirPath());
}

QString shippedFolder(const QString& kind, const QString& installedData) {
    if (!installedData.isEmpty()) {
        const QString folder = QDir(installedData).filePath(kind);
        if (QFileInfo(folder).isDir())
            return folder;
    }
    // A package may update or correct the installed files; the built-in copies keep a program
    // run from its build folder (and the tests) complete.
    return QStringLiteral(":/") + kind;
}

QString shippedFolder(const QString& kind) {
    return shippedFolder(kind, installedDataFolder());
}

} // namespace shell
