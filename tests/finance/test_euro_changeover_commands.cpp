/*
 * Drives finance::runEuroChangeover against a file database that Books seeds with the firm's own
 * data and one opening cash posting of 1000 in leva. The test environment's responder stands in
 * for the user: queued answers reply to questions, and every message shown is recorded. Each test
 * checks the question or message text, whether the dated archive file exists, euroSince and the
 * cash balances. The cases are a refusal, a confirmed run followed by a repeat run, a write that
 * fails during conversion, and a salary window left open at another workstation.
 */
#include "finance/euro_changeover_commands.h"
#include "shell/archive.h"
#include "shell/open_windows.h"
#include "shell/own_data.h"
#include "shell/user_settings.h"
#include "store/currency.h"
#include "store/database.h"
#include "store/ledger.h"
#include "store/ledger_balances.h"
#include "store/national_currency.h"
#include "support/table_reading.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>

using testing::TestEnvironment;

namespace {

// Sets up books with exactly one record to convert and works out the archive path the changeover
// is expected to write: the user settings' archive folder plus a file name carrying today's ISO
// date, so the expected path matches only while the test runs within one day.
struct Books {
    std::unique_ptr<store::Database> db;
    QString archive; // where the changeover's archive goes

    explicit Books(TestEnvironment& env) : db(env.newFileDatabase()) {
        shell::saveOwnData(*db, {"Фирма ООД", "1234567890", "123456789", "София", "Иван",
                                 "Сервиз Иван", "София, ул. 1", "02 111"});
        // This single leva cash posting is the one record the question later counts, and its 1000
        // becomes 511.29 after conversion at 1.95583.
        store::postCash(*db, {1000, store::kLeva, QStringLiteral("Начално салдо"), 1});
        QSettings reg = shell::userSettings();
        archive = QDir(shell::archiveFolder(reg))
                      .filePath(QStringLiteral("Преди евро %1.bkz")
                                    .arg(QDate::currentDate().toString(Qt::ISODate)));
    }
};

// Today in the dd.MM.yyyy form that the question and messages use for the changeover day.
QString today() {
    return QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

class TestEuroChangeoverCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theQuestionNamesDayRateAndRecords();
    void yesArchivesThenConverts();
    void aFailureKeepsTheArchiveAndTheBooks();
    void aSalaryWindowOpenElsewhereIsNamedBeforeAnyQuestion();
};

void TestEuroChangeoverCommands::theQuestionNamesDayRateAndRecords() {
    TestEnvironment env;
    Books b(env);
    QVERIFY(!finance::runEuroChangeover(nullptr, *b.db, 1)); // unscripted: No
    QCOMPARE(env.responder().questions.size(), 1);
    const QString question = env.responder().questions[0];
    const QString opening = QStringLiteral("Преминаване към евро от %1 по фиксирания курс "
                                           "1,95583 лв. за 1 евро.")
                                .arg(today());
    QVERIFY2(question.startsWith(opening), qPrintable(question));
    // The list counts leva balances of the till and accounts; with the one posting from Books,
    // both the total and that line read 1.
    QVERIFY(question.contains("Записи, които ще бъдат превърнати в евро (общо 1):\n"
                              "    Салда в лева на касата и сметките: 1\n"));
    QVERIFY(question.contains("ще бъде направен архив"));
    // No: nothing archived, nothing converted.
    QVERIFY(!QFile::exists(b.archive));
    QCOMPARE(store::euroSince(*b.db), std::nullopt);
    QCOMPARE(store::cashBalances(*b.db).leva, 1000.0);
}

void TestEuroChangeoverCommands::yesArchivesThenConverts() {
    TestEnvironment env;
    Books b(env);
    env.responder().answers << true;
    QVERIFY(finance::runEuroChangeover(nullptr, *b.db, 1));
    QVERIFY(QFile::exists(b.archive));
    QCOMPARE(store::euroSince(*b.db), std::optional<QDate>(QDate::currentDate()));
    // 1000 / 1.95583 = 511.2923…, kept to the hundredth.
    QCOMPARE(store::cashBalances(*b.db).eur, 511.29);
    QCOMPARE(env.responder().messages.size(), 1);
    QVERIFY(env.responder().messages[0].text.startsWith(
        QStringLiteral("От %1 сметките се водят в евро.").arg(today())));
    // The confirmation quotes the archive path, so the user can find the copy made before
    // conversion.
    QVERIFY(env.responder().messages[0].text.contains(b.archive));

    // A second time: refused before any question.
    env.responder().clear();
    // With euroSince now set, a second run stops with a message giving the changeover day and
    // never asks or archives again.
    QVERIFY(!finance::runEuroChangeover(nullptr, *b.db, 1));
    QVERIFY(env.responder().questions.isEmpty());
    QCOMPARE(env.responder().texts(),
             QStringList{QStringLiteral("Счетоводството вече се води в евро от %1.").arg(today())});
}

void TestEuroChangeoverCommands::aFailureKeepsTheArchiveAndTheBooks() {
    TestEnvironment env;
    Books b(env);
    // A trigger on kasa refuses any insert whose idVal is 3, so the changeover fails after its
    // archive step has already written the file.
    testing::refuseWrites(*b.db, QStringLiteral("no_euro_rows"),
                          QStringLiteral("BEFORE INSERT ON kasa"), QStringLiteral("refused"),
                          QStringLiteral("NEW.idVal = 3"));
    env.responder().answers << true;
    QVERIFY(!finance::runEuroChangeover(nullptr, *b.db, 1));
    QCOMPARE(env.responder().messages.size(), 1);
    const QString said = env.responder().messages[0].text;
    QVERIFY2(said.startsWith("Преминаването към евро не е извършено; данните са такива, каквито "
                             "бяха."),
             qPrintable(said));
    // The failure message still points to the archive, and the checks after it show the books as
    // before: no euro date, the leva balance and the single kasa row.
    QVERIFY(said.contains(b.archive));
    QVERIFY(QFile::exists(b.archive));
    QCOMPARE(store::euroSince(*b.db), std::nullopt);
    QCOMPARE(store::cashBalances(*b.db).leva, 1000.0);
    QCOMPARE(testing::rowCount(*b.db, QStringLiteral("kasa")), 1);
}

void TestEuroChangeoverCommands::aSalaryWindowOpenElsewhereIsNamedBeforeAnyQuestion() {
    TestEnvironment env;
    Books b(env);
    const QDateTime now = QDateTime::currentDateTime();
    // Marks the salary window open at a workstation; the first field is matched against the
    // caller's workstation, and the second is the name the warning quotes.
    shell::markWindowOpen(*b.db, shell::kSalaryWindow,
                          {QStringLiteral("Каса 2"), QStringLiteral("Каса-2"), now, now});
    // From another workstation the open mark blocks the run with a warning before any question, so
    // nothing is archived or converted.
    QVERIFY(!finance::runEuroChangeover(nullptr, *b.db, 1, QStringLiteral("Офис")));
    QVERIFY(env.responder().questions.isEmpty());
    QCOMPARE(env.responder().messages.size(), 1);
    QCOMPARE(env.responder().messages[0].caption, QStringLiteral("Внимание"));
    QVERIFY2(env.responder().messages[0].text.startsWith(
                 QStringLiteral("Прозорецът за заплати е отворен на работно място „Каса-2“ от %1.")
                     .arg(now.toString(QStringLiteral("dd.MM.yyyy HH:mm")))),
             qPrintable(env.responder().messages[0].text));
    QVERIFY(!QFile::exists(b.archive));
    QCOMPARE(store::euroSince(*b.db), std::nullopt);

    // Run at that workstation itself, its own mark stops nothing: the question comes.
    env.responder().clear();
    // The run still returns false here only because the unscripted question is answered No.
    QVERIFY(!finance::runEuroChangeover(nullptr, *b.db, 1, QStringLiteral("Каса 2")));
    QCOMPARE(env.responder().questions.size(), 1);
}

QTEST_MAIN(TestEuroChangeoverCommands)
#include "test_euro_changeover_commands.moc"
