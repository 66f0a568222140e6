#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace shell {

// Help topics by name, each a page in Bulgarian: an HTML file among the program's shipped help
// files that names its topics in the head, <meta name="topic" content="<name>"> (a page may
// serve several). Links between pages use the form "topic:<name>".
bool hasHelpTopic(const QString& topic);
// The page of the topic; a plain "no help" page for a topic that has none.
QString helpPage(const QString& topic);
// Every topic that has a page.
QStringList helpTopics();

// The pages of one folder of help files, by topic.
QHash<QString, QString> readHelpPages(const QString& folder);

inline const QString kHelpProgram = QStringLiteral("Предназначение_и_функции_на_програмата");
inline const QString kHelpLogin = QStringLiteral("ИмеПарола");
inline const QString kHelpOwnData = QStringLiteral("Собствени_данни");
inline const QString kHelpDeliveryLine = QStringLiteral("ДанниДоставка");
inline const QString kHelpSuppliers = QStringLiteral("ВъвежданеРедакцияНаДоставчици");

} // namespace shell
