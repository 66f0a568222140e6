/*
 * Exercises writing, checking and restoring workshop archives, which are zips of the database file
 * and the document templates beside it. Each case builds a Workshop, which makes a fresh file
 * database under a test environment and points the archive folder setting at a folder of its own.
 * The case then drives shell functions such as writeArchive, archiveNow, archiveAtClosing,
 * restoreFromArchive, restoreAfterFailedStart and verifyArchive. Dialog answers and chosen file
 * names are queued on the environment's responder before a call, and the questions, messages and
 * proposed paths it records are checked afterwards. Helpers stage field conditions: zips from
 * another tool, a full disk through a file size limit, a second workstation writing on its own
 * SQLite connection, a damaged page, and the external unzip tool as an independent reader.
 */
#include "app/database_start.h"
#include "orders/order_register.h"
#include "shell/archive.h"
#include "shell/archive_commands.h"
#include "shell/business_settings.h"
#include "shell/document_templates.h"
#include "shell/open_windows.h"
#include "shell/settings_dialog.h"
#include "shell/user_settings.h"
#include "shell/workstation_presence.h"
#include "store/database.h"
#include "store/program_version.h"
#include "store/snapshot.h"
#include "store/text_search.h"
#include "store/transaction.h"
#include "support/builders.h"
#include "support/table_reading.h"
#include "support/test_environment.h"
#include "ui/wait_message.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTest>
#include <atomic>
#include <csignal>
#include <sqlite3.h>
#include <sys/resource.h>
#include <thread>
#include <zip.h>

using testing::TestEnvironment;

namespace {

// The workstation the tests restore on.
const QString kStation = QStringLiteral("station-A");

// Every row of every table, in a stable order: two databases that print alike hold alike.
QString dump(store::Database& db) {
    // Tables are sorted case-insensitively and each table's rows are sorted as joined text, so the
    // result does not depend on the order SQLite returns tables or rows in.
    QStringList tables = db.tables();
    tables.sort(Qt::CaseInsensitive);
    QString text;
    for (const QString& table : tables) {
        text += QStringLiteral("[%1]\n").arg(table);
        QStringList rows;
        // Every column of the row is read through QVariant::toString and joined with '|', one line
        // per row.
        QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM ") + table);
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << q.value(i).toString();
            rows << values.join(QLatin1Char('|'));
        }
        // Sorting rows as text means a restored copy whose rowids or page order differ still
        // prints the same when its values match.
        rows.sort();
        text += rows.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    return text;
}

// QVERIFY in a void helper records the failure and returns from the helper only, so the calling
// case continues but is already marked failed.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file is flushed and closed when the QFile leaves scope at the end of the helper.
    file.write(bytes);
}

// The fixed seed gives the same bytes on every run, so a failing case repeats; bytes like these
// barely compress, which the full-disk case relies on.
QByteArray randomBytes(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(42);
    for (char& c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

// A zip made by another tool: the given files under the given names.
void writeZip(const QString& path, const QList<std::pair<QString, QByteArray>>& files) {
    int error = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    QVERIFY(archive);
    QList<QByteArray> kept; // libzip reads the buffers when it closes the archive
    for (const auto& [name, bytes] : files) {
        // The buffer pointer handed to libzip belongs to this copy, which stays alive in kept
        // until zip_close below has read it.
        kept << bytes;
        zip_source_t* source =
            zip_source_buffer(archive, kept.last().constData(), zip_uint64_t(bytes.size()), 0);
        // ZIP_FL_ENC_UTF_8 marks the entry name as UTF-8, so names read back as they were written.
        QVERIFY(zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) >= 0);
    }
    // Only zip_close writes the archive and reads the buffers; a non-zero result means nothing
    // usable was written.
    QCOMPARE(zip_close(archive), 0);
}

// Cases that read archives through the external tool skip themselves when it cannot be found on
// PATH.
bool hasUnzip() {
    return !QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty();
}

// Runs unzip with the given arguments, waits up to 60 seconds, and returns standard output decoded
// as UTF-8; standard error is not read.
QString unzip(const QStringList& arguments, int* exitCode = nullptr) {
    QProcess process;
    process.start(QStringLiteral("unzip"), arguments);
    process.waitForFinished(60000);
    if (exitCode)
        *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The runs of the database start that follow a restore, as the main window does them.
shell::DatabaseRestart restartOn(store::Database& db) {
    return [&db](const QString& path) {
        try {
            app::StartedDatabase next = app::startDatabase(path, false);
            // After the swap, next.db holds the connection db had before and closes it when next
            // leaves scope.
            db.swap(*next.db);
            return true;
        } catch (const store::DbError&) {
            // A start that throws DbError is reported as false to the restore instead of escaping
            // from it.
            return false;
        }
    };
}

// Returns the text of the first visible TfmMess top-level window, or an empty string when none is
// shown; archive and restore results are read back from here.
QString waitMessageText() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* message = qobject_cast<TfmMess*>(w); message && message->isVisible())
            return message->text();
    }
    return {};
}

// Sorted by name, hidden entries included and "." and ".." left out, so dot-named staging
// leftovers are seen by the comparisons.
QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// The operating system refuses to let files of this process grow beyond the limit, as a full
// disk would.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored so that a write past the limit fails with an error instead of killing the
    // test process.
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        // Only the soft limit is lowered; the hard limit stays at its earlier value so the
        // destructor can raise the soft limit back.
        const rlimit limit{bytes, previous_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Puts the earlier limit back when the object dies, so later cases write files of any size
    // again.
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &previous_); }

private:
    rlimit previous_{};
};

// Another workstation that posts operations of two rows each on its own connection, as fast
// as it can, until stopped.
class TwoRowPoster {
public:
    // The thread starts from the initializer list; path_ and stop_ are declared before thread_, so
    // both are initialized before run reads them.
    explicit TwoRowPoster(const QString& file)
        : path_(QFile::encodeName(file)), thread_([this] { run(); }) {}
    ~TwoRowPoster() { stop(); }
    // Safe to call more than once: after the first join the thread is no longer joinable.
    void stop() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    // Counts only committed two-row transactions; the test thread reads it while the poster thread
    // writes it.
    std::atomic<int> committed{0};
    // Set when any step of an operation fails, after which the poster stops posting.
    std::atomic<bool> failed{false};

private:
    void run() {
        sqlite3* other = nullptr;
        // Opened read-write without SQLITE_OPEN_CREATE, so the database file must already exist.
        sqlite3_open_v2(path_.constData(), &other, SQLITE_OPEN_READWRITE, nullptr);
        // Waiting up to 30 seconds on a lock lets BEGIN IMMEDIATE wait out the archive's reading
        // and the test's own connection instead of failing at once.
        sqlite3_busy_timeout(other, 30000);
        // Speed matters here, not surviving a power cut.
        sqlite3_exec(other, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
        for (int n = 0; !stop_; ++n) {
            const QByteArray first =
                "INSERT INTO kasa (Suma, Notes) VALUES (10, 'A" + QByteArray::number(n) + "')";
            const QByteArray second =
                "INSERT INTO kasa (Suma, Notes) VALUES (5, 'B" + QByteArray::number(n) + "')";
            // BEGIN IMMEDIATE takes the write lock before the first insert, so both rows of an
            // operation commit together or not at all. A failing step leaves the loop, and
            // sqlite3_close rolls back a transaction left open.
            if (sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK ||
                sqlite3_exec(other, first.constData(), nullptr, nullptr, nullptr) != SQLITE_OK ||
                sqlite3_exec(other, second.constData(), nullptr, nullptr, nullptr) != SQLITE_OK ||
                sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
                failed = true;
                break;
            }
            // Incremented only after COMMIT succeeds, so committed counts whole operations;
            // operation n holds rows 'An' and 'Bn' with sums 10 and 5.
            ++committed;
        }
        sqlite3_close(other);
    }

    QByteArray path_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Overwrites one page in the middle of the database's file with noise, as a failing disk or a
// broken write does; SQLite's own check finds it.
void damageOnePage(const QString& file) {
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    // 4096 bytes are overwritten at an offset that is a multiple of 4096.
    constexpr qint64 kPage = 4096;
    const qint64 pages = f.size() / kPage;
    // More than 8 whole pages keep the middle page clear of the file's first page. For example, a
    // 40000-byte file has 9 whole pages, and 4096 bytes at offset 4 × 4096 = 16384 are replaced.
    QVERIFY(pages > 8);
    QVERIFY(f.seek((pages / 2) * kPage));
    QCOMPARE(f.write(randomBytes(int(kPage))), kPage);
}

// An environment variable set for the life of the object.
class EnvironmentValue {
public:
    // had_ and previous_ are read before qputenv, so the destructor restores the earlier value, or
    // unsets a variable that was not set before.
    EnvironmentValue(const char* name, const QString& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), previous_(qgetenv(name)) {
        qputenv(name, QFile::encodeName(value));
    }
    ~EnvironmentValue() {
        if (had_)
            qputenv(name_, previous_);
        else
            qunsetenv(name_);
    }

private:
    // Kept as the caller's pointer, so the name must outlive the object; the only caller passes a
    // string literal.
    const char* name_;
    bool had_;
    QByteArray previous_;
};

// Per-case fixture: env owns the test folders, db is the workshop database at db/Drumvel.mdz, and
// folder is the database's folder, where templates lie beside it.
struct Workshop {
    TestEnvironment env;
    std::unique_ptr<store::Database> db;
    QString folder;

    Workshop() {
        // A result message of an earlier case may still be on the screen.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<TfmMess*>(w))
                w->close();
        }
        // Both folders exist before the database is created in one and the archive folder setting
        // points at the other.
        QDir().mkpath(env.path("db"));
        QDir().mkpath(env.path("archives"));
        db = env.newFileDatabase("db/Drumvel.mdz");
        folder = env.path("db");
        // Manual archives are proposed in, and written to, this folder unless a case changes the
        // setting.
        shell::userSettings().setValue(shell::keys::archiveDir, env.path("archives"));
    }
    QString file(const QString& name) const { return QDir(folder).filePath(name); }
    QString archive(const QString& name) const { return env.path("archives/" + name); }
};

} // namespace

// Each private slot is one case; a slot ending in _data supplies rows to the slot of the same name
// without the suffix, which runs once per row.
class TestArchive : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void archiveHoldsTheDatabaseAndEveryTemplate_data();
    void archiveHoldsTheDatabaseAndEveryTemplate();
    void manualArchiveProposesTheDateAndRemembersTheFolder();
    void cancellingTheSaveDialogChangesNothing();
    void restoreBringsBackTheArchivedDataAndKeepsTheCurrent();
    void windowsOpenWhenArchivedAreNotOpenAfterARestore();
    void refusedArchiveLeavesTheDatabaseAlone_data();
    void refusedArchiveLeavesTheDatabaseAlone();
    void snapshotHoldsWholeOperationsWhileAnotherWorkstationWrites();
    void automaticArchiveKeepsThePreviousOneAsBackup();
    void archiveIntoAnUnwritableFolderOrAFullDisk_data();
    void archiveIntoAnUnwritableFolderOrAFullDisk();
    void restoreAfterAFailedStartReplacesTheFileWithoutOpeningIt();
    void damagedDatabaseNeverReplacesAGoodArchive();
    void archiveIsStagedBesideItsDestination();
    void restoreWaitsUntilNoOtherWorkstationIsPresent_data();
    void restoreWaitsUntilNoOtherWorkstationIsPresent();
    void restoreRefusesADatabaseOfANewerVersion();
    void writtenArchiveIsReadBackAgainstItsFiles_data();
    void writtenArchiveIsReadBackAgainstItsFiles();
};

// beside lists files written next to the database; archived lists the zip's entries in the order
// unzip -Z1 prints them, with the database first.
void TestArchive::archiveHoldsTheDatabaseAndEveryTemplate_data() {
    QTest::addColumn<QStringList>("beside");
    QTest::addColumn<QStringList>("archived");
    QTest::newRow("no templates") << QStringList{} << QStringList{"Drumvel.mdz"};
    QTest::newRow("the four of old")
        << QStringList{"serv_order.txt", "serv_order.rtf", "salecontract.rtf", "dog_kons.rtf"}
        << QStringList{"Drumvel.mdz", "dog_kons.rtf", "salecontract.rtf", "serv_order.rtf",
                       "serv_order.txt"};
    // The repair card and the HTML templates are the workshop's too; print files and
    // anything else beside the database are not.
    QTest::newRow("every template")
        << QStringList{"serv_order.html", "ready_card.html", "serv_order.txt", "ready_card.txt",
                       "ready_card.rtf",  "order.prn",       "readycard.prn",  "notes.txt"}
        << QStringList{"Drumvel.mdz",    "serv_order.html", "serv_order.txt",
                       "ready_card.rtf", "ready_card.html", "ready_card.txt"};
}

void TestArchive::archiveHoldsTheDatabaseAndEveryTemplate() {
    QFETCH(QStringList, beside);
    QFETCH(QStringList, archived);
    if (!hasUnzip())
        QSKIP("unzip is not installed (scripts/install-deps.sh installs it)");
    Workshop w;
    // One client row gives the dump data beyond the bare schema.
    builders::client(*w.db, {.name = "Транс ООД"});
    for (const QString& name : beside)
        writeFile(w.file(name), "шаблон " + name.toUtf8());

    const QString target = w.archive("2024-03-05.bkz");
    const shell::ArchiveSummary summary = shell::writeArchive(w.db->filePath(), target);
    // summary.files counts the database together with the templates, so the empty row expects 1.
    QCOMPARE(summary.files, archived.size());

    // Any unzip tool lists it: the files without folders, the database first.
    int code = -1;
    // With -Z1, unzip prints only entry names, one per line; comparing the lists also checks that
    // no folder entries are present and the order matches.
    QCOMPARE(unzip({"-Z1", target}, &code).split('\n', Qt::SkipEmptyParts), archived);
    QCOMPARE(code, 0);
    // With -tq, unzip checks every entry's CRC; exit code 0 means all passed.
    unzip({"-tq", target}, &code);
    QCOMPARE(code, 0);
    // -z prints the zip's comment, which must contain this text.
    QVERIFY(unzip({"-z", target}).contains("Service bases"));
    // Each template is printed with -p and compared byte for byte with what was written beside the
    // database.
    for (const QString& name : archived.mid(1))
        QCOMPARE(unzip({"-p", target, name}).toUtf8(), "шаблон " + name.toUtf8());

    // The database in it is the live one.
    const QString extracted = w.env.path("extracted");
    QDir().mkpath(extracted);
    unzip({"-q", target, "Drumvel.mdz", "-d", extracted}, &code);
    QCOMPARE(code, 0);
    auto copy = store::Database::openFile(extracted + "/Drumvel.mdz");
    QCOMPARE(dump(*copy), dump(*w.db));
    // Compression is expected: the archive is smaller than the files it holds, yet not empty.
    QVERIFY(summary.archiveBytes > 0 && summary.archiveBytes < summary.originalBytes);
}

void TestArchive::manualArchiveProposesTheDateAndRemembersTheFolder() {
    Workshop w;
    const QString elsewhere = w.env.path("usb");
    QDir().mkpath(elsewhere);
    // A name typed without an extension gets the archives' own.
    w.env.responder().fileNames << elsewhere + "/mine";
    // The save dialog is answered with the queued name, and the archive is written there instead
    // of the proposed folder.
    QVERIFY(shell::archiveNow(nullptr, *w.db));

    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    // Only one path was proposed: today's date as yyyy-MM-dd plus .bkz, in the configured archive
    // folder.
    QCOMPARE(w.env.responder().proposedPaths,
             QStringList{QDir(w.env.path("archives")).filePath(today + ".bkz")});
    QCOMPARE(shell::proposedArchiveName(QDate(2024, 3, 5)), QString("2024-03-05"));
    QVERIFY(QFileInfo(elsewhere + "/mine.bkz").isFile());
    // The folder of the chosen file becomes the remembered archive folder for the next manual
    // archive.
    QCOMPARE(shell::userSettings().value("Archive dir").toString(), elsewhere);
    QVERIFY(w.env.responder().messages.isEmpty());
    // The result window reports success and a compression figure that ends with a percent sign.
    QVERIFY(waitMessageText().startsWith("Архивирането базите данни е успешно. Компресията е "));
    QVERIFY(waitMessageText().endsWith(" %"));
    // The database never closed.
    QCOMPARE(w.db->scalar("SELECT count(*) FROM clerks").toInt(), 1);
}

void TestArchive::cancellingTheSaveDialogChangesNothing() {
    Workshop w;
    // Without a folder of its own yet, the archive goes to the program's data folder.
    shell::userSettings().remove("Archive dir");
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QByteArray before = testing::fileBytes(w.db->filePath());
    QVERIFY(!shell::archiveNow(nullptr, *w.db));
    QCOMPARE(w.env.responder().proposedPaths.size(), 1);
    QCOMPARE(QFileInfo(w.env.responder().proposedPaths.at(0)).absolutePath(), data);
    // The program's data folder lies inside the test environment, so this case never writes into
    // real user folders.
    QVERIFY(data.startsWith(w.env.path("data")));
    // The data folder is remembered as the archive folder even though the dialog was cancelled.
    QCOMPARE(shell::userSettings().value("Archive dir").toString(), data);
    QVERIFY(entriesOf(data).isEmpty());
    QVERIFY(w.env.responder().messages.isEmpty());
    // The database file is byte-for-byte unchanged and its connection still answers queries.
    QCOMPARE(testing::fileBytes(w.db->filePath()), before);
    QCOMPARE(w.db->scalar("SELECT count(*) FROM clerks").toInt(), 1);
}

void TestArchive::restoreBringsBackTheArchivedDataAndKeepsTheCurrent() {
    Workshop w;
    builders::client(*w.db, {.name = "Транс ООД"});
    builders::order(*w.db, {.id = 1, .client = "Иван Петров"});
    shell::BusinessSettings settings = shell::BusinessSettings::load(*w.db);
    // Fee 15 is archived; the 30 set later must not survive the restore.
    settings.setNum(*w.db, "Taksa", 15);
    writeFile(w.file("ready_card.html"), "<p>карта</p>");
    // The dump at archive time is what the restored database must print.
    const QString archived = dump(*w.db);
    const QString target = w.archive("before.bkz");
    shell::writeArchive(w.db->filePath(), target);

    // Work goes on after the archive.
    w.db->exec("DELETE FROM firms");
    builders::client(*w.db, {.name = "Нов клиент ЕООД"});
    builders::order(*w.db, {.id = 2, .client = "Петър Петров"});
    settings.setNum(*w.db, "Taksa", 30);
    writeFile(w.file("ready_card.html"), "<p>променена</p>");
    writeFile(w.file("serv_order.txt"), "само в текущата");
    const QString current = dump(*w.db);
    QVERIFY(current != archived);

    // The first queued answer confirms the warning question, and the file name answers the open
    // dialog.
    w.env.responder().answers << true;
    w.env.responder().fileNames << target;
    // restartOn swaps the restored database into w.db, so every check after this reads the
    // restored file through the same object.
    QCOMPARE(shell::restoreFromArchive(nullptr, *w.db, kStation, restartOn(*w.db)),
             shell::RestoreResult::Restored);

    QCOMPARE(w.env.responder().questions.size(), 1);
    QVERIFY(w.env.responder().questions.at(0).startsWith("Внимание! Базите данни ще бъдат"));
    QVERIFY(w.env.responder().messages.isEmpty());
    QVERIFY(waitMessageText().startsWith("Възстановяването от архива е успешно"));
    // The program works on the restored data, settings included.
    QCOMPARE(dump(*w.db), archived);
    QCOMPARE(shell::BusinessSettings::load(*w.db).serviceFee(), 15.0);
    // The text index came back with the orders it indexes.
    QCOMPARE(store::textIndexProblems(*w.db), QStringList{});
    // A names criterion is expected to search the full-text index through MATCH, so a hit proves
    // the index came back consistent with the orders table.
    const auto petrov = orders::criteriaSelection(*w.db, {.names = "петров"});
    QVERIFY(petrov->condition.contains("MATCH"));
    QSqlQuery found = w.db->exec(orders::registerQuery(*petrov), petrov->binds);
    QVERIFY(found.next());
    // Only order 1, with client Иван Петров, matches; order 2, Петър Петров, was added after the
    // archive and is gone after the restore.
    QCOMPARE(found.value(orders::ColIdPor).toInt(), 1);
    QVERIFY(!found.next());
    QCOMPARE(testing::fileBytes(w.file("ready_card.html")), QByteArray("<p>карта</p>"));
    // A template the archive does not hold stays as it is.
    QCOMPARE(testing::fileBytes(w.file("serv_order.txt")), QByteArray("само в текущата"));

    // The previous database and the replaced template are kept beside it, not deleted.
    const QStringList kept = QDir(w.folder).entryList({"Преди възстановяване *"}, QDir::Dirs);
    QCOMPARE(kept.size(), 1);
    const QString keptFolder = QDir(w.folder).filePath(kept.at(0));
    QCOMPARE(entriesOf(keptFolder), (QStringList{"Drumvel.mdz", "ready_card.html"}));
    auto previous = store::Database::openFile(keptFolder + "/Drumvel.mdz");
    QCOMPARE(dump(*previous), current);
    QCOMPARE(testing::fileBytes(keptFolder + "/ready_card.html"), QByteArray("<p>променена</p>"));
    // The result message names the kept folder with the platform's native separators.
    QVERIFY(waitMessageText().contains(QDir::toNativeSeparators(keptFolder)));
    // Nothing of the unpacking is left behind.
    QCOMPARE(QDir(w.folder).entryList({".restore-*"}, QDir::AllEntries | QDir::Hidden),
             QStringList{});
}

// Another workstation had its salary window open while the archive was written: the archive
// holds its mark, the restored database does not (that workstation is not at work on it).
void TestArchive::windowsOpenWhenArchivedAreNotOpenAfterARestore() {
    Workshop w;
    builders::client(*w.db, {.name = "Транс ООД"});
    const QDateTime now = QDateTime::currentDateTime();
    // A salary window is marked open for another workstation before the archive is written.
    shell::markWindowOpen(*w.db, shell::kSalaryWindow,
                          {QStringLiteral("Каса 2"), QStringLiteral("Каса-2"), now, now});
    const QString target = w.archive("with-window.bkz");
    shell::writeArchive(w.db->filePath(), target);
    const QString asArchived = w.env.path("as-archived.mdz");
    // The database inside the archive is extracted on its own to show that the mark was archived.
    writeFile(asArchived, testing::unzipped(target, "Drumvel.mdz"));
    QCOMPARE(testing::rowCount(*store::Database::openFile(asArchived), "open_windows"), 1);

    w.db->exec("DELETE FROM firms");
    w.env.responder().answers << true;
    w.env.responder().fileNames << target;
    QCOMPARE(shell::restoreFromArchive(nullptr, *w.db, kStation, restartOn(*w.db)),
             shell::RestoreResult::Restored);
    QCOMPARE(w.db->scalar("SELECT Name FROM firms").toString(), QString("Транс ООД"));
    // The mark is gone after the restore, even though the archived file held it.
    QCOMPARE(testing::rowCount(*w.db, "open_windows"), 0);
}

// kind selects how the bad archive is made; reason is the text expected right after the error
// heading.
void TestArchive::refusedArchiveLeavesTheDatabaseAlone_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not a zip") << "text"
                               << "Файлът не е архив на програмата или е повреден";
    QTest::newRow("cut short") << "truncated"
                               << "Файлът не е архив на програмата или е повреден";
    QTest::newRow("damaged inside") << "damaged"
                                    << "Архивът е повреден или непълен.";
    QTest::newRow("no database") << "templates only"
                                 << "Архивът не съдържа база данни на програмата.";
    QTest::newRow("another program's database") << "foreign"
                                                << "Архивът не съдържа база данни на програмата.";
    QTest::newRow("text named like the database") << "fake"
                                                  << "Архивът не съдържа база данни на програмата.";
}

void TestArchive::refusedArchiveLeavesTheDatabaseAlone() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    Workshop w;
    builders::client(*w.db, {.name = "Транс ООД"});
    writeFile(w.file("serv_order.txt"), "текущ шаблон");
    const QString archive = w.archive("bad.bkz");
    if (kind == "text") {
        writeFile(archive, "това не е архив");
    } else if (kind == "truncated" || kind == "damaged") {
        // A real archive of another database, so that its data would differ.
        QDir().mkpath(w.env.path("other"));
        auto other = w.env.newFileDatabase("other/Drumvel.mdz");
        builders::client(*other, {.name = "Друг клиент"});
        const QString full = w.archive("full.bkz");
        shell::writeArchive(other->filePath(), full);
        QByteArray bytes = testing::fileBytes(full);
        if (kind == "truncated") {
            // Keeps the first 60 percent of the bytes; a 10000-byte archive becomes 6000 bytes,
            // which removes the end of the zip, where its directory lies.
            bytes.truncate(bytes.size() * 6 / 10);
        } else {
            // Inverts 64 bytes starting a third of the way in, leaving the end of the zip intact,
            // so the archive opens but an entry does not read back correctly.
            for (qsizetype i = bytes.size() / 3; i < bytes.size() / 3 + 64; ++i)
                bytes[i] = char(~bytes.at(i));
        }
        writeFile(archive, bytes);
    } else if (kind == "templates only") {
        // A well-formed zip that holds a template but no database entry.
        writeZip(archive, {{"serv_order.txt", "от архива"}});
    } else if (kind == "foreign") {
        // A real SQLite file with an unrelated schema, stored under the database's name.
        const QString foreign = w.env.path("foreign.db");
        {
            sqlite3* raw = nullptr;
            sqlite3_open(QFile::encodeName(foreign).constData(), &raw);
            sqlite3_exec(raw, "CREATE TABLE songs (id INTEGER, title TEXT)", nullptr, nullptr,
                         nullptr);
            sqlite3_close(raw);
        }
        writeZip(archive,
                 {{"Drumvel.mdz", testing::fileBytes(foreign)}, {"serv_order.txt", "от архива"}});
    } else {
        // Plain text under the database's name, inside an otherwise valid zip.
        writeZip(archive, {{"Drumvel.mdz", "not a database at all"}});
    }
    // The database bytes and the folder listing are recorded so that any change or leftover made
    // by the refused restore shows.
    const QByteArray before = testing::fileBytes(w.db->filePath());
    const QStringList folderBefore = entriesOf(w.folder);

    w.env.responder().answers << true;
    w.env.responder().fileNames << archive;
    QCOMPARE(shell::restoreFromArchive(nullptr, *w.db, kStation, restartOn(*w.db)),
             shell::RestoreResult::NotRestored);

    QCOMPARE(w.env.responder().messages.size(), 1);
    QCOMPARE(w.env.responder().messages.at(0).caption, QString("Грешка"));
    const QString text = w.env.responder().messages.at(0).text;
    // QVERIFY2 prints the full message when the start does not match.
    QVERIFY2(text.startsWith("Грешка при възстановяването!\n\n" + reason), qPrintable(text));
    // The current database is untouched and still open; nothing was set aside or left over.
    QCOMPARE(testing::fileBytes(w.db->filePath()), before);
    QCOMPARE(w.db->scalar("SELECT Name FROM firms").toString(), QString("Транс ООД"));
    // No kept folder and no unpacking leftovers were created.
    QCOMPARE(entriesOf(w.folder), folderBefore);
    QCOMPARE(testing::fileBytes(w.file("serv_order.txt")), QByteArray("текущ шаблон"));
}

void TestArchive::snapshotHoldsWholeOperationsWhileAnotherWorkstationWrites() {
    Workshop w;
    {
        // Large enough that the copy takes many steps and a while: the cash rows the other
        // workstation adds lie far from their running balance in the file.
        store::Transaction tx(*w.db);
        // Each name is 2000 two-byte UTF-8 characters plus a number, about 4000 bytes; 10000 rows
        // make a file of roughly 40 MB.
        const QString filler(2000, QChar(u'ж'));
        for (int i = 0; i < 10000; ++i)
            w.db->exec("INSERT INTO clients (Name) VALUES (:name)",
                       {{"name", filler + QString::number(i)}});
        tx.commit();
    }
    // Another workstation posts operations of two rows each, as fast as it can.
    TwoRowPoster other(w.db->filePath());
    // The archive starts only after the other workstation has committed a few operations.
    QTRY_VERIFY_WITH_TIMEOUT(other.committed > 5, 60000);
    const QString target = w.archive("busy.bkz");
    int progressCalls = 0;
    // The progress callback only counts calls; more than ten show the copy ran in many steps while
    // writes went on.
    shell::writeArchive(w.db->filePath(), target, [&](const QString&, int) { ++progressCalls; });
    const int afterArchive = other.committed;
    // The other workstation was never stopped.
    QTRY_VERIFY_WITH_TIMEOUT(other.committed > afterArchive + 3, 60000);
    other.stop();
    const bool failed = other.failed;
    QVERIFY(!failed);
    QVERIFY(progressCalls > 10);

    const QString restoredFolder = w.env.path("restored");
    QDir().mkpath(restoredFolder);
    // The archive is unpacked into a separate folder so the copy is read without touching the live
    // file.
    const shell::UnpackedArchive unpacked =
        shell::unpackArchive(target, restoredFolder + "/Drumvel.mdz");
    auto copy = store::Database::openFile(unpacked.databaseFile());
    QCOMPARE(copy->scalar("PRAGMA integrity_check").toString(), QString("ok"));
    const int firsts = copy->scalar("SELECT count(*) FROM kasa WHERE Notes LIKE 'A%'").toInt();
    const int seconds = copy->scalar("SELECT count(*) FROM kasa WHERE Notes LIKE 'B%'").toInt();
    QVERIFY(firsts >= 5);
    // Equal counts of A and B rows mean the copy holds no operation half-done.
    QCOMPARE(seconds, firsts);
    const double cash = copy->scalar("SELECT round(sum(Suma), 2) FROM kasa").toDouble();
    // Each operation adds 10 + 5 = 15, so 7 operations give 105.
    QCOMPARE(cash, 15.0 * firsts);
    // The kasa balance stored in ledger_balances must agree with the sum of the copied rows.
    QCOMPARE(copy->scalar("SELECT round(total, 2) FROM ledger_balances WHERE ledger = 'kasa'")
                 .toDouble(),
             cash);
    // All 10000 filler clients are in the copy.
    QCOMPARE(copy->scalar("SELECT count(*) FROM clients").toInt(), 10000);
}

void TestArchive::automaticArchiveKeepsThePreviousOneAsBackup() {
    Workshop w;
    const QString folder = w.env.path("auto");
    shell::userSettings().setValue("Archive dir", folder); // made when missing
    shell::userSettings().setValue("AutoArchive", true);
    QVERIFY(shell::autoArchiveOn());

    // Unpacks an archive into an emptied check folder and returns its firm names sorted, so each
    // call reads only the archive given.
    auto clientsIn = [&](const QString& archive) {
        const QString into = w.env.path("check");
        QDir(into).removeRecursively();
        QDir().mkpath(into);
        const shell::UnpackedArchive unpacked = shell::unpackArchive(archive, into + "/x.mdz");
        auto db = store::Database::openFile(unpacked.databaseFile());
        QStringList names;
        QSqlQuery q = db->exec("SELECT Name FROM firms ORDER BY Name");
        while (q.next())
            names << q.value(0).toString();
        return names;
    };
    builders::client(*w.db, {.name = "Първи"});
    // The first exit writes AutoArchive.bkz into the folder, creating the folder first.
    QVERIFY(shell::archiveAtClosing(nullptr, *w.db));
    QCOMPARE(entriesOf(folder), QStringList{"AutoArchive.bkz"});

    builders::client(*w.db, {.name = "Втори"});
    QVERIFY(shell::archiveAtClosing(nullptr, *w.db));
    // On the second exit the previous archive becomes the backup and a new one takes its name.
    QCOMPARE(entriesOf(folder), (QStringList{"AutoArchive.bkz", "backup of AutoArchive.bkz"}));
    QCOMPARE(clientsIn(folder + "/AutoArchive.bkz"), (QStringList{"Втори", "Първи"}));
    QCOMPARE(clientsIn(folder + "/backup of AutoArchive.bkz"), QStringList{"Първи"});

    builders::client(*w.db, {.name = "Трети"});
    QVERIFY(shell::archiveAtClosing(nullptr, *w.db));
    // A third exit still leaves two files: the oldest archive is dropped and the backup holds the
    // second exit's data.
    QCOMPARE(entriesOf(folder), (QStringList{"AutoArchive.bkz", "backup of AutoArchive.bkz"}));
    QCOMPARE(clientsIn(folder + "/AutoArchive.bkz"), (QStringList{"Втори", "Първи", "Трети"}));
    QCOMPARE(clientsIn(folder + "/backup of AutoArchive.bkz"), (QStringList{"Втори", "Първи"}));
    QVERIFY(w.env.responder().messages.isEmpty());
    // The automatic archive leaves the folder of manual archives as it was.
    QCOMPARE(shell::userSettings().value("Archive dir").toString(), folder);
}

void TestArchive::archiveIntoAnUnwritableFolderOrAFullDisk_data() {
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<bool>("fullDisk");
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder that is a file") << false << false << "Папката";
    QTest::newRow("full disk") << false << true << "Няма достатъчно място на диска.";
    QTest::newRow("automatic, full disk") << true << true << "Няма достатъчно място на диска.";
}

void TestArchive::archiveIntoAnUnwritableFolderOrAFullDisk() {
    QFETCH(bool, automatic);
    QFETCH(bool, fullDisk);
    QFETCH(QString, reason);
    Workshop w;
    QString folder = w.env.path("archives");
    // In the folder case the archive folder setting points at an ordinary file.
    if (!fullDisk) {
        // Not even root can write into a file as if it were a folder.
        writeFile(w.env.path("plain-file"), "x");
        folder = w.env.path("plain-file");
        shell::userSettings().setValue("Archive dir", folder);
    }
    // An archive of the workshop that no compression can make smaller than the limit.
    writeFile(w.file("serv_order.html"), randomBytes(3 << 20));
    const QByteArray earlierAuto = "по-ранен автоматичен архив";
    if (automatic) {
        // An earlier automatic archive that a failed write must neither replace nor move to the
        // backup.
        writeFile(folder + "/AutoArchive.bkz", earlierAuto);
        shell::userSettings().setValue("AutoArchive", true);
    }
    const QStringList folderBefore = entriesOf(w.env.path("archives"));
    bool written = true;
    {
        // The limit exists only for the full-disk rows and is lifted when the block ends, before
        // the checks run.
        std::optional<FileSizeLimit> limit;
        if (fullDisk)
            limit.emplace(QFileInfo(w.db->filePath()).size() + (1 << 20));
        if (automatic) {
            written = shell::archiveAtClosing(nullptr, *w.db);
        } else {
            // The manual archive is saved to a name inside the failing folder.
            w.env.responder().fileNames << folder + "/archive.bkz";
            written = shell::archiveNow(nullptr, *w.db);
        }
    }
    QVERIFY(!written);
    QCOMPARE(w.env.responder().messages.size(), 1);
    QCOMPARE(w.env.responder().messages.at(0).caption, QString("Грешка"));
    const QString text = w.env.responder().messages.at(0).text;
    const QString message =
        automatic ? "Грешка при архивирането\n\n" : "Грешка при архивирането. Опитайте отново\n\n";
    QVERIFY2(text.startsWith(message + reason), qPrintable(text));
    // The folder that is full is named: the archive is written nowhere else.
    if (fullDisk)
        QVERIFY2(text.contains(QDir::toNativeSeparators(folder)), qPrintable(text));
    // No half-written archive is left, an earlier automatic archive stays as it was, and the
    // database is open as before.
    QCOMPARE(entriesOf(w.env.path("archives")), folderBefore);
    if (automatic)
        QCOMPARE(testing::fileBytes(folder + "/AutoArchive.bkz"), earlierAuto);
    // A failed archive does not change the remembered archive folder.
    QCOMPARE(shell::userSettings().value("Archive dir").toString(), folder);
    QCOMPARE(w.db->scalar("SELECT count(*) FROM clerks").toInt(), 1);
}

void TestArchive::restoreAfterAFailedStartReplacesTheFileWithoutOpeningIt() {
    Workshop w;
    // The archive of a workshop whose database had another name on another computer.
    QDir().mkpath(w.env.path("elsewhere"));
    const QString archive = w.archive("from-elsewhere.bkz");
    {
        // The archived database has a different name from the workshop's, so the restore has to
        // put it under the current name.
        auto other = w.env.newFileDatabase("elsewhere/Work.mdz");
        builders::client(*other, {.name = "От другия компютър"});
        writeFile(w.env.path("elsewhere/serv_order.txt"), "шаблон оттам");
        shell::writeArchive(other->filePath(), archive);
    }
    const QString databaseFile = w.db->filePath();
    // Dropping the connection stands for a start that could not open the database; the file is
    // then overwritten with text.
    w.db.reset();
    writeFile(databaseFile, "повреден файл"); // the start could not open it

    // Cancelling the file dialog leaves everything as it was.
    QVERIFY(!shell::restoreAfterFailedStart(nullptr, databaseFile));
    QCOMPARE(testing::fileBytes(databaseFile), QByteArray("повреден файл"));

    w.env.responder().fileNames << archive;
    // With a file name queued, the archive is unpacked over the unopened database and true is
    // returned.
    QVERIFY(shell::restoreAfterFailedStart(nullptr, databaseFile));
    QCOMPARE(w.env.responder().messages.size(), 1);
    const auto& said = w.env.responder().messages.at(0);
    QCOMPARE(said.caption, QString("Съобщение"));
    QVERIFY(said.text.startsWith("Възстановяването от архива е успешно!\n"
                                 "Стартирайте програмата отново!"));
    // The result is shown as a warning, telling the user to start the program again.
    QCOMPARE(said.icon, ui::MessageIcon::Warning);

    // The restored database lies under the current name, the damaged file is kept.
    auto restored = store::Database::openFile(databaseFile);
    QCOMPARE(restored->scalar("SELECT Name FROM firms").toString(), QString("От другия компютър"));
    QCOMPARE(testing::fileBytes(w.file("serv_order.txt")), QByteArray("шаблон оттам"));
    // The database is not left under its archived name as well.
    QVERIFY(!QFileInfo::exists(w.file("Work.mdz")));
    const QStringList kept = QDir(w.folder).entryList({"Преди възстановяване *"}, QDir::Dirs);
    QCOMPARE(kept.size(), 1);
    // The unreadable file is kept in the folder set aside, not deleted.
    QCOMPARE(testing::fileBytes(QDir(w.folder).filePath(kept.at(0) + "/Drumvel.mdz")),
             QByteArray("повреден файл"));
}

// One page of the database is damaged: the automatic archives of earlier exits stay as they
// were, however often the program closes, and the user hears what is wrong and what to do.
void TestArchive::damagedDatabaseNeverReplacesAGoodArchive() {
    Workshop w;
    const QString folder = w.env.path("auto");
    shell::userSettings().setValue("Archive dir", folder);
    {
        store::Transaction tx(*w.db);
        // Each name is 300 two-byte characters, about 600 bytes; 2000 rows give well over the 8
        // pages damageOnePage requires.
        const QString filler(300, QChar(u'ж'));
        for (int i = 0; i < 2000; ++i)
            w.db->exec("INSERT INTO clients (Name) VALUES (:name)",
                       {{"name", filler + QString::number(i)}});
        tx.commit();
    }
    // Two good exits leave both the latest archive and its backup.
    QVERIFY(shell::archiveAtClosing(nullptr, *w.db));
    QVERIFY(shell::archiveAtClosing(nullptr, *w.db));
    const QByteArray latest = testing::fileBytes(folder + "/AutoArchive.bkz");
    const QByteArray previous = testing::fileBytes(folder + "/backup of AutoArchive.bkz");
    QVERIFY(!latest.isEmpty() && !previous.isEmpty());

    damageOnePage(w.db->filePath());
    // quickCheckProblem reports the damage with non-empty text.
    QVERIFY(!store::quickCheckProblem(w.db->filePath()).isEmpty());
    // Two exits, as in the field.
    QVERIFY(!shell::archiveAtClosing(nullptr, *w.db));
    QVERIFY(!shell::archiveAtClosing(nullptr, *w.db));
    // Neither archive was replaced, and no partial archive was left beside them.
    QCOMPARE(entriesOf(folder), (QStringList{"AutoArchive.bkz", "backup of AutoArchive.bkz"}));
    QCOMPARE(testing::fileBytes(folder + "/AutoArchive.bkz"), latest);
    QCOMPARE(testing::fileBytes(folder + "/backup of AutoArchive.bkz"), previous);
    QCOMPARE(w.env.responder().messages.size(), 2);
    for (const auto& said : w.env.responder().messages) {
        QCOMPARE(said.caption, QString("Грешка"));
        QVERIFY2(said.text.startsWith("Грешка при архивирането\n\nБазата данни е повредена"),
                 qPrintable(said.text));
        // What is kept and what to do.
        QVERIFY2(said.text.contains("Предишните архиви са запазени"), qPrintable(said.text));
        QVERIFY2(said.text.contains("Възстановяване от архив"), qPrintable(said.text));
    }

    // An archive made by hand is refused alike and leaves no file.
    w.env.responder().clear();
    w.env.responder().fileNames << w.archive("by-hand.bkz");
    QVERIFY(!shell::archiveNow(nullptr, *w.db));
    // The manual attempt leaves no file at the chosen name and nothing else in the archives
    // folder.
    QVERIFY(!QFileInfo::exists(w.archive("by-hand.bkz")));
    QCOMPARE(entriesOf(w.env.path("archives")), QStringList{});
    QCOMPARE(w.env.responder().messages.size(), 1);
    QVERIFY(w.env.responder().messages.at(0).text.contains("Базата данни е повредена"));
}

// The temporary folder is often a small RAM disk: nothing of the archive goes there, the
// snapshot is staged beside the archive and leaves nothing behind.
void TestArchive::archiveIsStagedBesideItsDestination() {
    Workshop w;
    builders::client(*w.db, {.name = "Транс ООД"});
    // A temporary folder that takes nothing at all.
    writeFile(w.env.path("no-temp"), "a file, not a folder");
    const EnvironmentValue temp("TMPDIR", w.env.path("no-temp"));
    const QString target = w.archive("staged.bkz");
    QStringList besideWhileWriting;
    try {
        // On the first progress call, the archives folder is listed once to show where staging
        // happens while the archive is still being written.
        shell::writeArchive(w.db->filePath(), target, [&](const QString&, int) {
            if (besideWhileWriting.isEmpty())
                besideWhileWriting = entriesOf(w.env.path("archives"));
        });
    } catch (const shell::ArchiveError& e) {
        QFAIL(qPrintable(e.text()));
    }
    // While writing, only one hidden staging entry lies in the folder, and the final archive does
    // not exist yet.
    QCOMPARE(besideWhileWriting.size(), 1);
    QVERIFY2(besideWhileWriting.at(0).startsWith(".archive-"),
             qPrintable(besideWhileWriting.join(", ")));
    // When the write ends, the staging entry is gone and only the archive remains.
    QCOMPARE(entriesOf(w.env.path("archives")), QStringList{"staged.bkz"});
    QDir().mkpath(w.env.path("check"));
    const shell::UnpackedArchive unpacked =
        shell::unpackArchive(target, w.env.path("check/Drumvel.mdz"));
    QCOMPARE(store::Database::openFile(unpacked.databaseFile())
                 ->scalar("SELECT Name FROM firms")
                 .toString(),
             QString("Транс ООД"));
}

// minutesAgo sets how long ago the other workstation was last seen; one minute counts as present
// and six as stale, and this case's own workstation never blocks the restore.
void TestArchive::restoreWaitsUntilNoOtherWorkstationIsPresent_data() {
    QTest::addColumn<QString>("station");
    QTest::addColumn<int>("minutesAgo");
    QTest::addColumn<bool>("refused");
    QTest::newRow("another workstation at work") << "station-B" << 1 << true;
    // A program that stopped without its exit: its mark has gone stale.
    QTest::newRow("another workstation gone silent") << "station-B" << 6 << false;
    QTest::newRow("this workstation") << kStation << 0 << false;
}

// The restore replaces the file under every workstation that works on it: refused, naming the
// workstation, for as long as another one runs the program on this database.
void TestArchive::restoreWaitsUntilNoOtherWorkstationIsPresent() {
    QFETCH(QString, station);
    QFETCH(int, minutesAgo);
    QFETCH(bool, refused);
    Workshop w;
    builders::client(*w.db, {.name = "От архива"});
    const QString target = w.archive("a.bkz");
    shell::writeArchive(w.db->filePath(), target);
    w.db->exec("DELETE FROM firms");
    builders::client(*w.db, {.name = "Текущ"});

    // The other workstation's program, on its own connection.
    auto other = w.env.otherWorkstation("db/Drumvel.mdz");
    // The mark's first time is an hour before seen, and its last time is seen itself.
    const QDateTime seen = QDateTime::currentDateTime().addSecs(-60 * minutesAgo);
    shell::markWindowOpen(*other, shell::kProgramWindow,
                          {station, QStringLiteral("Каса-2"), seen.addSecs(-3600), seen});
    // The bytes are recorded so that a refused restore can be shown to leave the file unchanged.
    const QByteArray before = testing::fileBytes(w.db->filePath());

    w.env.responder().answers << true;
    w.env.responder().fileNames << target;
    const shell::RestoreResult result =
        shell::restoreFromArchive(nullptr, *w.db, kStation, restartOn(*w.db));
    // Stale marks and the case's own workstation let the restore go ahead with the archived data.
    if (!refused) {
        QCOMPARE(result, shell::RestoreResult::Restored);
        QCOMPARE(w.db->scalar("SELECT Name FROM firms").toString(), QString("От архива"));
        return;
    }
    QCOMPARE(result, shell::RestoreResult::NotRestored);
    // Refused before anything is asked or read.
    QVERIFY(w.env.responder().questions.isEmpty());
    QCOMPARE(w.env.responder().messages.size(), 1);
    const QString text = w.env.responder().messages.at(0).text;
    QVERIFY2(text.startsWith("Възстановяването не може да започне"), qPrintable(text));
    // The refusal names the workstation by the second value of its mark.
    QVERIFY2(text.contains("работно място „Каса-2“"), qPrintable(text));
    QCOMPARE(testing::fileBytes(w.db->filePath()), before);
    QCOMPARE(w.db->scalar("SELECT Name FROM firms").toString(), QString("Текущ"));
    // The other workstation works on undisturbed.
    other->exec("INSERT INTO kasa (Suma, idVal) VALUES (5, 1)");
    QCOMPARE(w.db->scalar("SELECT count(*) FROM kasa").toInt(), 1);
    // A refused restore sets nothing aside.
    QCOMPARE(QDir(w.folder).entryList({"Преди възстановяване *"}, QDir::Dirs), QStringList{});
}

// A database a newer program has written may hold what this version does not know to keep.
void TestArchive::restoreRefusesADatabaseOfANewerVersion() {
    Workshop w;
    QDir().mkpath(w.env.path("newer"));
    const QString target = w.archive("newer.bkz");
    {
        auto newer = w.env.newFileDatabase("newer/Drumvel.mdz");
        builders::client(*newer, {.name = "От по-нова версия"});
        // The archived database claims a version 1.25 above this build's.
        store::recordProgramVersion(*newer, store::kProgramVersion + 1.25);
        shell::writeArchive(newer->filePath(), target);
    }
    builders::client(*w.db, {.name = "Текущ"});
    const QByteArray before = testing::fileBytes(w.db->filePath());
    const QStringList folderBefore = entriesOf(w.folder);

    w.env.responder().answers << true;
    w.env.responder().fileNames << target;
    QCOMPARE(shell::restoreFromArchive(nullptr, *w.db, kStation, restartOn(*w.db)),
             shell::RestoreResult::NotRestored);
    QCOMPARE(w.env.responder().messages.size(), 1);
    const QString text = w.env.responder().messages.at(0).text;
    QVERIFY2(text.startsWith("Грешка при възстановяването!\n\n"), qPrintable(text));
    // The message names both versions; 2.25 and 1.00 are what it reads when kProgramVersion is
    // 1.00, since 1.00 + 1.25 = 2.25.
    QVERIFY2(text.contains("версия 2.25"), qPrintable(text));
    QVERIFY2(text.contains("версия 1.00"), qPrintable(text));
    QCOMPARE(testing::fileBytes(w.db->filePath()), before);
    QCOMPARE(entriesOf(w.folder), folderBefore);
    QCOMPARE(w.db->scalar("SELECT Name FROM firms").toString(), QString("Текущ"));

    // An archive of this version's database is taken back.
    QDir().mkpath(w.env.path("same"));
    const QString same = w.archive("same.bkz");
    {
        auto current = w.env.newFileDatabase("same/Drumvel.mdz");
        builders::client(*current, {.name = "От тази версия"});
        shell::writeArchive(current->filePath(), same);
    }
    // Clears the first attempt's records before queuing answers for the second restore.
    w.env.responder().clear();
    w.env.responder().answers << true;
    w.env.responder().fileNames << same;
    QCOMPARE(shell::restoreFromArchive(nullptr, *w.db, kStation, restartOn(*w.db)),
             shell::RestoreResult::Restored);
    QCOMPARE(w.db->scalar("SELECT Name FROM firms").toString(), QString("От тази версия"));
}

// fault names how the archive or its source files are spoiled after the zip is written; the empty
// row leaves both as they were.
void TestArchive::writtenArchiveIsReadBackAgainstItsFiles_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("as written") << "";
    QTest::newRow("damaged inside") << "damaged";
    QTest::newRow("cut short") << "cut";
    QTest::newRow("a file changed since") << "changed";
    QTest::newRow("a file missing") << "missing";
}

// Before an archive replaces the last one it is read back: a file that does not come back as
// it went in keeps the old archive.
void TestArchive::writtenArchiveIsReadBackAgainstItsFiles() {
    QFETCH(QString, fault);
    TestEnvironment env;
    // Random bytes stand in as the file's content, because verifyArchive compares archived entries
    // with files on disk and does not open a database.
    const QByteArray database = randomBytes(400000);
    const QByteArray form = "шаблон на поръчка";
    writeFile(env.path("Drumvel.mdz"), database);
    writeFile(env.path("serv_order.txt"), form);
    const QString archive = env.path("a.bkz");
    QList<std::pair<QString, QByteArray>> stored{{"Drumvel.mdz", database},
                                                 {"serv_order.txt", form}};
    // The template entry is left out of the zip, but it is still listed in files below.
    if (fault == "missing")
        stored.removeLast();
    writeZip(archive, stored);
    QByteArray bytes = testing::fileBytes(archive);
    if (fault == "damaged") {
        // Inverts 16 bytes a third of the way in, inside the stored data, so the read-back
        // differs.
        for (qsizetype i = bytes.size() / 3; i < bytes.size() / 3 + 16; ++i)
            bytes[i] = char(~bytes.at(i));
    } else if (fault == "cut") {
        // The last 100 bytes are dropped, cutting into the directory at the zip's end.
        bytes.truncate(bytes.size() - 100);
    } else if (fault == "changed") {
        // The zip stays intact, but the file on disk no longer matches what was archived.
        writeFile(env.path("serv_order.txt"), "шаблон, променен след архива");
    }
    // Writes the bytes back; for the missing and changed rows they are unchanged.
    writeFile(archive, bytes);

    // Each pair gives a file on disk and the entry name it must appear under in the archive.
    const QList<shell::ArchivedFile> files{{env.path("Drumvel.mdz"), "Drumvel.mdz"},
                                           {env.path("serv_order.txt"), "serv_order.txt"}};
    QString refusal;
    try {
        shell::verifyArchive(archive, files);
    } catch (const shell::ArchiveError& e) {
        refusal = e.text();
    }
    // An archive that reads back as written throws nothing, so refusal stays empty.
    if (fault.isEmpty()) {
        QCOMPARE(refusal, QString());
        return;
    }
    // Every fault row is expected to throw an ArchiveError whose text starts with the same
    // refusal.
    QVERIFY2(refusal.startsWith("Записаният архив"), qPrintable(refusal));
    QVERIFY2(refusal.contains("не се прочита обратно правилно"), qPrintable(refusal));
}

// QTEST_MAIN builds the application object and runs the slots in declaration order, each _data row
// as its own case.
QTEST_MAIN(TestArchive)
#include "test_archive.moc"
