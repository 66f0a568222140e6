/*
 * Builds an isolated environment per test. The constructor points settings and the XDG folders
 * into a temporary directory and installs the scripted responder globally. The destructor detaches
 * the responder and drops each server database made. newDatabase uses a file unless
 * WORKSHOP_TEST_POSTGRESQL names a server, records server databases by name, and otherWorkstation
 * uses that record to open a second connection to the same database.
 */
#include "support/test_environment.h"

#include "app/program_start.h"
#include "store/database.h"
#include "store/national_currency.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>
#include <QUuid>

namespace testing {

TestEnvironment::TestEnvironment() {
    QCoreApplication::setOrganizationName(QStringLiteral("Brenvik"));
    QCoreApplication::setApplicationName(QStringLiteral("Motrela"));
    // dir_ is constructed before this body runs, so its folder already exists when config and data
    // are made inside it.
    QDir(dir_.path()).mkpath(QStringLiteral("config"));
    QDir(dir_.path()).mkpath(QStringLiteral("data"));
    // Both formats are redirected, so user-scope settings land in config whichever format the
    // program uses.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       path(QStringLiteral("config")));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path(QStringLiteral("config")));
    // The XDG variables cover code that finds its config and data folders through the environment
    // instead of QSettings.
    qputenv("XDG_CONFIG_HOME", path(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", path(QStringLiteral("data")).toLocal8Bit());
    // From here on every dialog request goes to responder_; the destructor resets this, so no
    // later call reaches a destroyed object.
    ui::setResponder(&responder_);
    app::keepCNumericLocale();
}

TestEnvironment::~TestEnvironment() {
    ui::setResponder(nullptr);
    // A database that cannot be dropped only draws a warning, since the destructor lets no DbError
    // escape.
    for (const auto& [name, location] : serverDatabases_) {
        try {
            store::Database::dropServerDatabase(location);
        } catch (const store::DbError& e) {
            qWarning("Cannot drop the test database %s: %s", qPrintable(location.database),
                     qPrintable(e.message()));
        }
    }
}

std::optional<store::ServerLocation> TestEnvironment::testServer() {
    const QString url = qEnvironmentVariable("WORKSHOP_TEST_POSTGRESQL");
    // Without the variable the tests use files; a value that is set but cannot be parsed stops the
    // run with qFatal rather than falling back to files.
    if (url.isEmpty())
        return std::nullopt;
    auto location = store::parseServerUrl(url);
    if (!location)
        qFatal("WORKSHOP_TEST_POSTGRESQL is not a server address: %s", qPrintable(url));
    return location;
}

namespace {

// A workshop that has kept its books in leva: the question a new database asks at its first
// start is answered, so that the suites see the program as every existing file has it.
std::unique_ptr<store::Database> inLeva(std::unique_ptr<store::Database> db) {
    store::keepLeva(*db);
    return db;
}

} // namespace

QString TestEnvironment::path(const QString& name) const {
    return QDir(dir_.path()).filePath(name);
}

std::unique_ptr<store::Database> TestEnvironment::newDatabase(const QString& name) {
    // testServer is read on each call, so the environment variable decides for every database.
    auto server = testServer();
    if (!server)
        return newFileDatabase(name);
    // Each server database gets a unique name, "test_" followed by 32 hex digits, so runs sharing
    // one server do not collide.
    server->database = QStringLiteral("test_") + QUuid::createUuid().toString(QUuid::Id128);
    // Recorded so the destructor drops it and otherWorkstation can reach it by the same name.
    serverDatabases_[name] = *server;
    return inLeva(store::Database::createServer(*server));
}

std::unique_ptr<store::Database> TestEnvironment::newFileDatabase(const QString& name) {
    return inLeva(store::Database::createFile(path(name)));
}

std::unique_ptr<store::Database> TestEnvironment::otherWorkstation(const QString& name) {
    // A name that newDatabase put on the server opens there, and any other name opens as a file in
    // the folder; no inLeva is applied, since the first connection already answered that.
    const auto onServer = serverDatabases_.find(name);
    if (onServer != serverDatabases_.end())
        return store::Database::openServer(onServer->second);
    return store::Database::openFile(path(name));
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives an empty array, like an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace testing
