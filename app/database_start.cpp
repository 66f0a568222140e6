#include "app/database_start.h"

#include "shell/document_templates.h"
#include "store/program_version.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace app {

QString defaultDatabasePath() {
    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(dataDir).filePath(QStringLiteral("DataBase/Drumvel.mdz"));
}

StartedDatabase startDatabase(const QString& path, bool createIfMissing, const QString& password) {
    StartedDatabase started;
    if (store::isServerUrl(path)) {
        // A database on a server is made by --create-database, never on the way to a login.
        started.db = store::Database::open(path, password);
        started.notices = store::upgradeSchema(*started.db).notices;
        store::recordProgramVersion(*started.db);
        started.settings = shell::BusinessSettings::load(*started.db);
        return started;
    }
    if (createIfMissing && !QFileInfo::exists(path)) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        started.db = store::Database::createFile(path);
        started.created = true;
        // A new workshop starts with the program's document templates beside its database.
        shell::copyShippedTemplates(shell::templateFolder(path));
    } else {
        started.db = store::Database::openFile(path);
        started.notices = store::upgradeSchema(*started.db).notices;
        // An archive of this file then tells an older program that it cannot take it back.
        store::recordProgramVersion(*started.db);
    }
    started.settings = shell::BusinessSettings::load(*started.db);
    return started;
}

} // namespace app
