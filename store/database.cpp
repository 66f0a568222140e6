#include "store/database.h"

#include "store/program_version.h"
#include "store/schema.h"
#include "store/schema_upgrade.h"
#include "store/server_admin.h"
#include "store/sqlite_functions.h"
#include "store/transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QUuid>
#include <libpq-fe.h>

namespace store {

namespace {

QString engineText(const QSqlError& error) {
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.text();
    return text;
}

// Any number will do, as long as every workstation takes the same one.
constexpr qint64 kWriteLock = 0x574B5348;

const QString kConnectionLost =
    QStringLiteral("Връзката със сървъра на базата данни е прекъсната. Операцията не е записана. "
                   "Проверете мрежата и опитайте отново.");

const QString kHeldByAnother =
    QStringLiteral("Базата данни е заета от друго работно място и не се освободи навреме. Нищо не "
                   "е записано; опитайте отново след малко.");

// The engine gave up waiting for another workstation's lock: SQLite's "database is locked" (or
// a table locked by another connection) after its busy timeout, the server's lock timeout or a
// deadlock it broke. The operation's transaction is rolled back, so nothing of it is written.
bool heldByAnother(const QSqlError& error, bool onServer) {
    const QString code = error.nativeErrorCode();
    if (onServer)
        return code == QLatin1String("55P03") || code == QLatin1String("40P01");
    bool numeric = false;
    const int primary = code.toInt(&numeric) & 0xff;
    constexpr int kSqliteBusy = 5;
    constexpr int kSqliteLocked = 6;
    if (numeric && (primary == kSqliteBusy || primary == kSqliteLocked))
        return true;
    return engineText(error).contains(QLatin1String("database is locked"));
}

QString quotedIdentifier(const QString& name) {
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString newConnectionName() {
    return QStringLiteral("workshop-") + QUuid::createUuid().toString(QUuid::Id128);
}

void applyServerLocation(QSqlDatabase& db, const ServerLocation& location,
                         const QString& database) {
    db.setHostName(location.host);
    db.setPort(location.port);
    db.setDatabaseName(database);
    db.setUserName(location.user);
    db.setPassword(location.password);
    db.setConnectOptions(QStringLiteral("connect_timeout=10"));
}

QString cannotConnect(const ServerLocation& location, const QSqlError& error) {
    return QStringLiteral("Няма връзка с базата данни %1: %2")
        .arg(location.url(), engineText(error).trimmed());
}

// A short-lived connection to the server's own maintenance database, for creating and
// dropping databases.
class MaintenanceConnection {
public:
    explicit MaintenanceConnection(const ServerLocation& location) : name_(newConnectionName()) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
        for (const char* maintenance : {"postgres", "template1"}) {
            applyServerLocation(db, location, QLatin1String(maintenance));
            if (db.open())
                return;
        }
        const QString text = cannotConnect(location, db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
        throw DbError(text);
    }
    ~MaintenanceConnection() {
        {
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    MaintenanceConnection(const MaintenanceConnection&) = delete;
    MaintenanceConnection& operator=(const MaintenanceConnection&) = delete;

    bool exec(const QString& sql, QString* error = nullptr) {
        QSqlQuery q(QSqlDatabase::database(name_, false));
        if (q.exec(sql))
            return true;
        if (error)
            *error = engineText(q.lastError());
        return false;
    }
    bool databaseExists(const QString& database) {
        QSqlQuery q(QSqlDatabase::database(name_, false));
        q.prepare(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = :name"));
        q.bindValue(QStringLiteral(":name"), database);
        if (!q.exec())
            throw DbError(engineText(q.lastError()));
        return q.next();
    }

private:
    QString name_;
};

} // namespace

Database::Database(Engine engine, const QString& path)
    : dialect_(engine), path_(path), connectionName_(newConnectionName()) {}

Database::~Database() {
    if (db_.isValid()) {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_);
    }
}

void Database::openConnection() {
    db_ = QSqlDatabase::addDatabase(dialect_.driverName(), connectionName_);
    if (server_) {
        applyServerLocation(db_, *server_, server_->database);
        if (!db_.open())
            throw DbError(cannotConnect(*server_, db_.lastError()));
        configureServer();
        return;
    }
    db_.setDatabaseName(path_);
    // Another workstation may hold the write lock for a moment; wait rather than fail.
    db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!db_.open())
        throw DbError(engineText(db_.lastError()));
    configureSqlite();
}

void Database::configureServer() {
    // As on a file: another workstation may hold the write lock for a moment; wait, not fail.
    exec(QStringLiteral("SET lock_timeout = '10s'"));
    exec(QStringLiteral("SET client_min_messages = warning"));
    exec(QStringLiteral("SET datestyle = 'ISO, DMY'"));
}

bool Database::connectionLost() const {
    if (!server_)
        return false;
    const QVariant handle = db_.driver() ? db_.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "pg_conn*") != 0)
        return false;
    const auto* connection = *static_cast<PGconn* const*>(handle.data());
    return !connection || PQstatus(connection) != CONNECTION_OK;
}

void Database::reconnectIfLost() {
    if (!connectionBroken_ || transactionDepth_ != 0)
        return;
    db_.close();
    if (!db_.open())
        throw DbError(kConnectionLost);
    connectionBroken_ = false;
    configureServer();
}

void Database::throwStatementError(const QSqlQuery& q) {
    if (connectionLost()) {
        // The server has rolled back whatever was open; the next operation connects anew.
        connectionBroken_ = true;
        throw DbError(kConnectionLost);
    }
    if (heldByAnother(q.lastError(), server_.has_value()))
        throw DbError(kHeldByAnother);
    throw DbError(engineText(q.lastError()));
}

void Database::beginWriteTransaction() {
    exec(dialect_.beginTransaction());
    if (server_) {
        // The server lets writers interleave; one lock for the whole database gives each
        // operation the database to itself from its first read, as the file's write lock does.
        try {
            exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kWriteLock));
        } catch (const DbError&) {
            // Not kept waiting past the lock timeout, nor left inside a transaction.
            try {
                exec(QStringLiteral("ROLLBACK"));
            } catch (const DbError&) {
            }
            throw;
        }
    }
}

void Database::configureSqlite() {
    registerSqliteFunctions(db_);
    // A committed posting must survive a power cut: sync the journal and the file on commit.
    exec(QStringLiteral("PRAGMA synchronous = FULL"));
}

std::unique_ptr<Database> Database::openFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        throw DbError(QStringLiteral("File not found: %1").arg(path));
    std::unique_ptr<Database> db(new Database(Engine::SQLite, info.absoluteFilePath()));
    db->openConnection();
    // Reading the catalogue is the first read of the file: a file that is not a database
    // fails here, before anything could be written to it.
    db->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    if (!holdsWorkshopTables(*db))
        throw DbError(QStringLiteral("The file is not a database of this program: %1").arg(path));
    return db;
}

std::unique_ptr<Database> Database::createFile(const QString& path) {
    const QFileInfo info(path);
    if (info.exists())
        throw DbError(QStringLiteral("The file already exists: %1").arg(path));
    if (!info.absoluteDir().exists())
        throw DbError(QStringLiteral("The folder does not exist: %1").arg(info.absolutePath()));
    const QString absolute = info.absoluteFilePath();
    {
        // Probe that the folder takes a file before SQLite is asked to create one.
        QFile probe(absolute);
        if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw DbError(
                QStringLiteral("Cannot write the file %1: %2").arg(absolute, probe.errorString()));
        probe.close();
        probe.remove();
    }
    std::unique_ptr<Database> db(new Database(Engine::SQLite, absolute));
    try {
        db->openConnection();
        Transaction tx(*db);
        createSchema(*db);
        seedNewDatabase(*db);
        markDataConversionsDone(*db);
        recordProgramVersion(*db);
        tx.commit();
    } catch (...) {
        db.reset();
        QFile::remove(absolute);
        QFile::remove(absolute + QStringLiteral("-journal"));
        throw;
    }
    return db;
}

std::unique_ptr<Database> Database::openServer(const ServerLocation& location) {
    std::unique_ptr<Database> db(new Database(Engine::PostgreSQL, location.url()));
    db->server_ = location;
    db->openConnection();
    if (!holdsWorkshopTables(*db))
        throw DbError(QStringLiteral("The database is not a database of this program: %1")
                          .arg(location.url()));
    return db;
}

std::unique_ptr<Database> Database::createServer(const ServerLocation& location) {
    bool created = false;
    {
        MaintenanceConnection server(location);
        if (!server.databaseExists(location.database)) {
            const QString create = QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 "
                                                  "ENCODING 'UTF8'")
                                       .arg(quotedIdentifier(location.database));
            // Sorting as the file does (by character code) and letter case folded for every
            // alphabet, where the server knows that locale.
            QString error;
            if (!server.exec(create + QStringLiteral(" LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8'")) &&
                !server.exec(create, &error))
                throw DbError(error);
            created = true;
        }
    }
    std::unique_ptr<Database> db(new Database(Engine::PostgreSQL, location.url()));
    db->server_ = location;
    try {
        db->openConnection();
        if (!db->tables().isEmpty())
            throw DbError(
                QStringLiteral("The database already holds tables: %1").arg(location.url()));
        Transaction tx(*db);
        createSchema(*db);
        seedNewDatabase(*db);
        markDataConversionsDone(*db);
        recordProgramVersion(*db);
        tx.commit();
    } catch (...) {
        db.reset();
        if (created)
            dropServerDatabase(location);
        throw;
    }
    return db;
}

void Database::dropServerDatabase(const ServerLocation& location) {
    MaintenanceConnection server(location);
    QString error;
    if (!server.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)")
                         .arg(quotedIdentifier(location.database)),
                     &error))
        throw DbError(error);
}

void duplicateServerDatabase(const ServerLocation& source, const QString& copy) {
    ServerLocation target = source;
    target.database = copy;
    Database::dropServerDatabase(target);
    MaintenanceConnection server(source);
    QString error;
    const QString create = QStringLiteral("CREATE DATABASE %1 TEMPLATE %2")
                               .arg(quotedIdentifier(copy), quotedIdentifier(source.database));
    // FILE_COPY: the copy is not written through the server's log a second time (servers
    // before version 15 know no other way and no such word).
    if (!server.exec(create + QStringLiteral(" STRATEGY FILE_COPY")) &&
        !server.exec(create, &error))
        throw DbError(error);
}

namespace {

ServerLocation serverAt(const QString& location, const QString& password) {
    auto server = parseServerUrl(location);
    if (!server)
        throw DbError(QStringLiteral("Неправилен адрес на база данни: %1").arg(location));
    if (!password.isEmpty())
        server->password = password;
    return *server;
}

} // namespace

std::unique_ptr<Database> Database::open(const QString& location, const QString& password) {
    if (!isServerUrl(location))
        return openFile(location);
    return openServer(serverAt(location, password));
}

std::unique_ptr<Database> Database::create(const QString& location) {
    if (!isServerUrl(location))
        return createFile(location);
    return createServer(serverAt(location, {}));
}

void Database::swap(Database& other) {
    if (transactionDepth_ != 0 || other.transactionDepth_ != 0)
        throw DbError(QStringLiteral("Cannot switch a database inside a transaction"));
    std::swap(dialect_, other.dialect_);
    std::swap(path_, other.path_);
    std::swap(server_, other.server_);
    std::swap(connectionName_, other.connectionName_);
    std::swap(db_, other.db_);
}

void Database::close() {
    if (transactionDepth_ != 0)
        throw DbError(QStringLiteral("Cannot close a database inside a transaction"));
    db_.close();
}

QSqlQuery Database::exec(const QString& sql, const Binds& binds) {
    reconnectIfLost();
    QSqlQuery q(db_);
    // Forward-only reading on the server streams rows one by one and blocks the connection
    // until the last is read; callers read one query while running others.
    q.setForwardOnly(!server_);
    if (binds.isEmpty()) {
        if (!q.exec(sql))
            throwStatementError(q);
        return q;
    }
    if (!q.prepare(sql))
        throwStatementError(q);
    for (auto it = binds.cbegin(); it != binds.cend(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), dialect_.toStorage(it.value()));
    if (!q.exec())
        throwStatementError(q);
    return q;
}

QVariant Database::scalar(const QString& sql, const Binds& binds) {
    QSqlQuery q = exec(sql, binds);
    return q.next() ? q.value(0) : QVariant();
}

QStringList Database::tables() const {
    QStringList names = db_.tables(QSql::Tables);
    if (server_) {
        // The server keeps names in lower case; the program's own tables keep their spelling.
        for (QString& name : names) {
            if (const TableDef* table = findTable(name))
                name = table->name;
        }
    }
    return names;
}

bool Database::hasTable(const QString& table) const {
    return tables().contains(table, Qt::CaseInsensitive);
}

QStringList Database::columns(const QString& table) const {
    // The engine matches the table name without regard to case; use the stored name so that
    // the driver's quoting does not make the match exact.
    QStringList names;
    for (const QString& stored : tables()) {
        if (stored.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        const QSqlRecord record = db_.record(server_ ? stored.toLower() : stored);
        const TableDef* known = server_ ? findTable(stored) : nullptr;
        for (int i = 0; i < record.count(); ++i) {
            QString name = record.fieldName(i);
            if (known) {
                for (const ColumnDef& column : known->columns) {
                    if (column.name.compare(name, Qt::CaseInsensitive) == 0)
                        name = column.name;
                }
            }
            names << name;
        }
        break;
    }
    return names;
}

bool Database::hasColumn(const QString& table, const QString& column) const {
    return columns(table).contains(column, Qt::CaseInsensitive);
}

bool holdsWorkshopTables(const Database& db) {
    const QStringList present = db.tables();
    for (const QString& table : coreTableNames()) {
        if (!present.contains(table, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

} // namespace store
