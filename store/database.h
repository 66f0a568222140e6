#pragma once

#include "store/db_error.h"
#include "store/dialect.h"
#include "store/server_location.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace store {

// Values bound to ":name" placeholders; keys are given without the colon.
using Binds = QVariantMap;

// One connection to the workshop's database. Every statement runs with bound values; a
// statement the engine refuses throws DbError with the engine's text.
class Database {
public:
    // Opens an existing file. Refuses (DbError, file untouched) a missing file, a file that is
    // not a database, and a database that does not hold the workshop's tables.
    static std::unique_ptr<Database> openFile(const QString& path);
    // Creates a new database file with every table and the first rows. Refuses an existing
    // file; a failed creation leaves no file behind.
    static std::unique_ptr<Database> createFile(const QString& path);

    // Connects to a database on a PostgreSQL server, with the same refusals as openFile.
    static std::unique_ptr<Database> openServer(const ServerLocation& location);
    // Creates the database on the server (or fills an empty one the server's administrator
    // made) with every table and the first rows, as createFile does for a file. Refuses a
    // database that already holds tables; a failed creation drops what it created.
    static std::unique_ptr<Database> createServer(const ServerLocation& location);
    // Drops a database of the server (throw-away databases of tests and benchmarks).
    static void dropServerDatabase(const ServerLocation& location);
    // A file path or a server address (postgresql://...).
    static std::unique_ptr<Database> open(const QString& location, const QString& password = {});
    // A new database at a file path or a server address, refused where one already is.
    static std::unique_ptr<Database> create(const QString& location);

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const Dialect& dialect() const { return dialect_; }
    QSqlDatabase& connection() { return db_; }
    const QSqlDatabase& connection() const { return db_; }
    // The file of an embedded database; empty for a database on a server.
    QString filePath() const { return server_ ? QString() : path_; }
    // What the user sees as "the database": the file path or the server address.
    QString location() const { return server_ ? server_->url() : path_; }
    bool isOnServer() const { return server_.has_value(); }
    const std::optional<ServerLocation>& server() const { return server_; }

    // Runs one statement; returns the positioned-before-first query for reading.
    QSqlQuery exec(const QString& sql, const Binds& binds = {});
    // First column of the first row, or a null QVariant when there is no row.
    QVariant scalar(const QString& sql, const Binds& binds = {});

    // Names compare without regard to letter case, as the engines do.
    QStringList tables() const;
    bool hasTable(const QString& table) const;
    QStringList columns(const QString& table) const;
    bool hasColumn(const QString& table, const QString& column) const;

    // Exchanges the files two connections work on; every reference to this object then works
    // on the other file. Used to switch the program to another database without a restart of
    // the windows that hold it. Neither side may be inside a transaction.
    void swap(Database& other);
    // Lets go of the file so that it can be replaced (a restore from an archive); the object
    // then answers nothing until swap() gives it an open connection again.
    void close();
    bool isOpen() const { return db_.isOpen(); }

    // Used by Transaction: nesting depth of open transactions on this connection.
    int& transactionDepth() { return transactionDepth_; }
    // Used by Transaction: starts the outermost transaction and takes the write lock, so that
    // two workstations never both read "the largest number" before either writes.
    void beginWriteTransaction();

private:
    Database(Engine engine, const QString& path);
    void openConnection();
    void configureSqlite();
    void configureServer();
    // After a failed statement: true when the cause is a server connection that broke.
    bool connectionLost() const;
    [[noreturn]] void throwStatementError(const QSqlQuery& q);
    // A broken server connection is opened again before a statement outside a transaction.
    void reconnectIfLost();

    Dialect dialect_;
    QString path_;
    std::optional<ServerLocation> server_;
    QString connectionName_;
    QSqlDatabase db_;
    int transactionDepth_ = 0;
    bool connectionBroken_ = false;
};

// The tables every database of this program has had since its first version; a file without
// them belongs to some other program.
bool holdsWorkshopTables(const Database& db);

} // namespace store
