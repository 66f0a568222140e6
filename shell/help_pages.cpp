/*
 * Loads the shipped HTML help pages once, indexed by the topic names in their meta tags, and
 * answers topic lookups from that index.
 */
#include "shell/help_pages.h"

#include "shell/shipped_files.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace shell {

namespace {

// The function-local static is built on the first call and is then shared by every lookup.
const QHash<QString, QString>& pages() {
    // Read once: the pages do not change while the program runs.
    static const QHash<QString, QString> all = readHelpPages(shippedFolder(QStringLiteral("help")));
    return all;
}

} // namespace

// Files are read in name order and a page is stored under each topic it names; when two pages name
// the same topic, the later file replaces the earlier. Unreadable files are skipped.
QHash<QString, QString> readHelpPages(const QString& folder) {
    static const QRegularExpression topicMeta(
        QStringLiteral(R"re(<meta\s+name="topic"\s+content="([^"]+)"\s*/?>)re"));
    QHash<QString, QString> found;
    const QDir dir(folder);
    const QStringList files =
        dir.entryList({QStringLiteral("*.html")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& name : files) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString html = QString::fromUtf8(file.readAll());
        for (auto it = topicMeta.globalMatch(html); it.hasNext();)
            found.insert(it.next().captured(1), html);
    }
    return found;
}

bool hasHelpTopic(const QString& topic) {
    return pages().contains(topic);
}

QString helpPage(const QString& topic) {
    return pages().value(topic, QStringLiteral("<html><body><p>Няма помощ за тази тема</p>"
                                               "</body></html>"));
}

// Sorted so the list does not follow the hash's order.
QStringList helpTopics() {
    QStringList topics = pages().keys();
    topics.sort();
    return topics;
}

} // namespace shell
