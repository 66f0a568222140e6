/*
 * Qt Test cases for logging in. They cover password hashing and comparison, findLogin over the
 * clerks table, counting failed attempts, setting the administrator's first password on a new
 * database, holding a right by its position in a rights string, and the workstation key kept in
 * QSettings. The helpers add an employee through the builders and then overwrite its Password
 * column directly, so a test can plant a hash, plain text or null the way older databases hold
 * them. Each test makes its own TestEnvironment and database, and the environment's responder
 * answers prompts and records the messages shown.
 */
#include "shell/first_password_dialog.h"
#include "shell/login.h"
#include "shell/password_hash.h"
#include "shell/session.h"
#include "store/database.h"
#include "store/rights.h"
#include "support/builders.h"
#include "support/test_environment.h"

#include <QSettings>
#include <QTest>

using shell::LoginAttempts;
using testing::TestEnvironment;

namespace {

// Adds an employee; the password is stored as given (plain text, a hash or null), the way
// older databases may hold it.
int addClerk(store::Database& db, const QString& name, const QString& nick,
             const QVariant& password, bool active, const QString& rights) {
    // The builder returns the new row's id, and the UPDATE that follows replaces whatever password
    // the builder stored with the given value.
    const qint64 id = builders::employee(
        db, {.name = name, .active = active, .level = 1, .nick = nick, .rights = rights});
    db.exec("UPDATE clerks SET Password = :password WHERE id = :id",
            {{"password", password}, {"id", id}});
    // The id is narrowed to int because the tests compare it with user->id and with
    // scalar().toInt().
    return int(id);
}

QString storedPassword(store::Database& db, int id) {
    // A NULL password reads back as an empty string here, so tests that need to tell NULL apart
    // query the column themselves.
    return db.scalar("SELECT Password FROM clerks WHERE id = :id", {{"id", id}}).toString();
}

} // namespace

class TestLogin : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hashesVerifyOnlyTheirPassword_data();
    void hashesVerifyOnlyTheirPassword();
    void loginMatchesActiveEmployeesExactly_data();
    void loginMatchesActiveEmployeesExactly();
    void plainTextPasswordIsAcceptedOnceThenKeptHashed();
    void theLastMatchingEmployeeWins();
    void twoFailuresThenSuccessLogsIn();
    void thirdFailureEndsAndEmptyFieldsAreNotCounted();
    void newDatabaseAsksForTheAdministratorsPassword();
    void firstPasswordProblems_data();
    void firstPasswordProblems();
    void firstPasswordPromptInsistsUntilTheTwoAgree();
    void firstPasswordPromptCancelledWritesNothing();
    void firstPasswordIsNeverSetTwice();
    void rightsAreHeldOnlyByAOneAtTheirPosition_data();
    void rightsAreHeldOnlyByAOneAtTheirPosition();
    void workstationKeyIsCreatedOnceAndKept();
};

void TestLogin::hashesVerifyOnlyTheirPassword_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("matches");
    QTest::newRow("same") << "Тайна 12"
                          << "Тайна 12" << true;
    QTest::newRow("other case") << "Тайна 12"
                                << "тайна 12" << false;
    QTest::newRow("one more blank") << "secret"
                                    << "secret " << false;
    QTest::newRow("empty typed") << "secret"
                                 << "" << false;
    // Quotes and an SQL comment marker must hash and compare as ordinary characters.
    QTest::newRow("apostrophe") << "o'neil\"; --"
                                << "o'neil\"; --" << true;
}

void TestLogin::hashesVerifyOnlyTheirPassword() {
    QFETCH(QString, password);
    QFETCH(QString, typed);
    QFETCH(bool, matches);
    const QString hash = shell::hashPassword(password);
    QVERIFY(shell::isPasswordHash(hash));
    // The hash must not carry the password's own text.
    QVERIFY(!hash.contains(password));
    // A freshly made hash is current, so it never asks to be renewed.
    QVERIFY(!shell::hashNeedsRenewal(hash));
    QCOMPARE(shell::passwordMatches(hash, typed), matches);
    // Plain text from an older database compares exactly as well.
    QVERIFY(!shell::isPasswordHash(password));
    QCOMPARE(shell::passwordMatches(password, typed), matches);
    // Two hashes of one password differ (each has its own salt).
    QVERIFY(shell::hashPassword(password) != hash);
    // Two null strings never match, so a missing stored password never accepts an empty entry.
    QVERIFY(!shell::passwordMatches(QString(), QString()));
}

void TestLogin::loginMatchesActiveEmployeesExactly_data() {
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("expectedName"); // empty: refused
    QTest::newRow("exact") << "ivan"
                           << "Pa55"
                           << "Иван Петров";
    // Nicks are compared with letter case, so "Ivan" does not find "ivan".
    QTest::newRow("name in other case") << "Ivan"
                                        << "Pa55"
                                        << "";
    QTest::newRow("password in other case") << "ivan"
                                            << "pa55"
                                            << "";
    // The password is right but the employee is inactive, so the login is refused.
    QTest::newRow("inactive employee") << "gosho"
                                       << "gosho1"
                                       << "";
    // The stored password is plain text, which findLogin also accepts.
    QTest::newRow("plain-text password") << "mara"
                                         << "мара"
                                         << "Мария Иванова";
    QTest::newRow("unknown name") << "nobody"
                                  << "Pa55"
                                  << "";
    // The nick exists, but a password built from quotes and OR clauses is only wrong text and must
    // not match.
    QTest::newRow("apostrophe in name") << "o'hara"
                                        << "x' OR '1'='1"
                                        << "";
}

void TestLogin::loginMatchesActiveEmployeesExactly() {
    QFETCH(QString, nick);
    QFETCH(QString, password);
    QFETCH(QString, expectedName);
    TestEnvironment env;
    auto db = env.newDatabase();
    // Level 1 has a rights preset, so the dereference is valid; every employee here gets it so the
    // returned rights can be compared.
    const QString level1 = *store::rightsPresetForLevel(1);
    addClerk(*db, "Иван Петров", "ivan", shell::hashPassword("Pa55"), true, level1);
    addClerk(*db, "Георги Стоев", "gosho", shell::hashPassword("gosho1"), false, level1);
    addClerk(*db, "Мария Иванова", "mara", "мара", true, level1);
    addClerk(*db, "Скарлет", "o'hara", shell::hashPassword("secret"), true, level1);

    const auto user = shell::findLogin(*db, nick, password);
    QCOMPARE(user.has_value(), !expectedName.isEmpty());
    if (user) {
        QCOMPARE(user->name, expectedName);
        QCOMPARE(user->nick, nick);
        // The rights string comes back exactly as it is stored for the employee.
        QCOMPARE(user->rights, level1);
        QCOMPARE(user->id,
                 db->scalar("SELECT id FROM clerks WHERE Nick = :n", {{"n", nick}}).toInt());
    }
}

void TestLogin::plainTextPasswordIsAcceptedOnceThenKeptHashed() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const int id = addClerk(*db, "Петър", "pesho", "Стара парола", true, "1");
    // Plain text is compared with letter case as well, and a failed attempt must leave the stored
    // value as it was.
    QVERIFY(!shell::findLogin(*db, "pesho", "стара парола"));
    QCOMPARE(storedPassword(*db, id), QString("Стара парола")); // a failure changes nothing

    // A successful login against plain text rewrites the stored value as a hash.
    QVERIFY(shell::findLogin(*db, "pesho", "Стара парола"));
    const QString stored = storedPassword(*db, id);
    QVERIFY(shell::isPasswordHash(stored));
    // The same password keeps working against the hash, and the hash is not renewed again.
    QVERIFY(shell::findLogin(*db, "pesho", "Стара парола"));
    QCOMPARE(storedPassword(*db, id), stored);
    QVERIFY(!shell::findLogin(*db, "pesho", stored)); // the hash itself is no password
}

void TestLogin::theLastMatchingEmployeeWins() {
    TestEnvironment env;
    auto db = env.newDatabase();
    // Three employees share one nick. The first two match "pw" and the third does not, so the
    // later of the two matching ones, with rights "12", is the one returned.
    addClerk(*db, "Първи", "same", shell::hashPassword("pw"), true, "1");
    const int second = addClerk(*db, "Втори", "same", shell::hashPassword("pw"), true, "12");
    addClerk(*db, "Трети", "same", shell::hashPassword("other"), true, "121");
    const auto user = shell::findLogin(*db, "same", "pw");
    QVERIFY(user);
    QCOMPARE(user->id, second);
    QCOMPARE(user->name, QString("Втори"));
}

void TestLogin::twoFailuresThenSuccessLogsIn() {
    TestEnvironment env;
    auto db = env.newDatabase();
    addClerk(*db, "Иван", "ivan", shell::hashPassword("pw"), true, "1");
    LoginAttempts attempts;
    // A wrong-case password and then a wrong-case nick each count as one failure, giving two.
    QCOMPARE(attempts.submit(*db, "ivan", "PW"), LoginAttempts::Outcome::Refused);
    QCOMPARE(attempts.submit(*db, "IVAN", "pw"), LoginAttempts::Outcome::Refused);
    QCOMPARE(attempts.failures(), 2);
    QVERIFY(!attempts.user());
    // Blanks around both texts are ignored.
    QCOMPARE(attempts.submit(*db, "  ivan ", " pw  "), LoginAttempts::Outcome::LoggedIn);
    QCOMPARE(attempts.user()->name, QString("Иван"));
}

// Trace: "bad" is failure 1. A blank password, an empty name and two empty fields are reported but
// not counted, so failures stays 1. The next "bad" is failure 2, and the third one returns
// TooManyFailures instead of Refused.
void TestLogin::thirdFailureEndsAndEmptyFieldsAreNotCounted() {
    TestEnvironment env;
    auto db = env.newDatabase();
    addClerk(*db, "Иван", "ivan", shell::hashPassword("pw"), true, "1");
    LoginAttempts attempts;
    QCOMPARE(attempts.submit(*db, "ivan", "bad"), LoginAttempts::Outcome::Refused);
    QCOMPARE(attempts.submit(*db, "ivan", "   "), LoginAttempts::Outcome::EmptyPassword);
    QCOMPARE(attempts.submit(*db, "", "pw"), LoginAttempts::Outcome::EmptyName);
    // When both fields are empty, the password problem is the one reported.
    QCOMPARE(attempts.submit(*db, "", ""), LoginAttempts::Outcome::EmptyPassword);
    QCOMPARE(attempts.failures(), 1);
    QCOMPARE(attempts.submit(*db, "ivan", "bad"), LoginAttempts::Outcome::Refused);
    QCOMPARE(attempts.submit(*db, "ivan", "bad"), LoginAttempts::Outcome::TooManyFailures);
    QVERIFY(!attempts.user());
}

void TestLogin::newDatabaseAsksForTheAdministratorsPassword() {
    TestEnvironment env;
    auto db = env.newDatabase();
    QVERIFY(shell::needsFirstPassword(*db));
    // Without a password nobody can log in, whatever is typed.
    QVERIFY(!shell::findLogin(*db, "Administrator", "x"));

    // Blanks around the entry are dropped, so the password is "Начало1".
    const auto administrator = shell::setFirstPassword(*db, "  Начало1 ");
    QVERIFY(administrator);
    QCOMPARE(administrator->id, 1);
    QCOMPARE(administrator->nick, QString("Administrator"));
    QVERIFY(!shell::needsFirstPassword(*db));
    QVERIFY(shell::isPasswordHash(storedPassword(*db, 1)));
    QCOMPARE(db->scalar("SELECT Nick FROM clerks WHERE id = 1").toString(),
             QString("Administrator"));
    // kFirstLoginName is the administrator's nick, which the query above reads as "Administrator".
    const auto user = shell::findLogin(*db, shell::kFirstLoginName, "Начало1");
    QVERIFY(user);
    QCOMPARE(user->id, 1);
    // The administrator holds every right: a string of kRightsCount ones.
    QCOMPARE(user->rights, QString(store::kRightsCount, QLatin1Char('1')));
}

void TestLogin::firstPasswordProblems_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("problem");
    QTest::newRow("agree") << "abc"
                           << "abc"
                           << "";
    // Both entries are trimmed before they are compared, so these agree.
    QTest::newRow("agree but for blanks") << " abc"
                                          << "abc "
                                          << "";
    QTest::newRow("empty") << ""
                           << ""
                           << "Паролата не може да бъде празна!";
    // An entry of blanks only counts as empty after trimming.
    QTest::newRow("blanks only") << "   "
                                 << "   "
                                 << "Паролата не може да бъде празна!";
    QTest::newRow("differ") << "abc"
                            << "abd"
                            << "Двете пароли не съвпадат. Опитайте пак";
    // The two entries are compared with letter case.
    QTest::newRow("differ in case") << "abc"
                                    << "ABC"
                                    << "Двете пароли не съвпадат. Опитайте пак";
}

void TestLogin::firstPasswordProblems() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, problem);
    // No problem comes back as nullopt, which is mapped to the empty string of the rows that
    // agree.
    QCOMPARE(shell::firstPasswordProblem(first, second).value_or(QString()), problem);
}

void TestLogin::firstPasswordPromptInsistsUntilTheTwoAgree() {
    TestEnvironment env;
    auto db = env.newDatabase();
    auto& r = env.responder();
    // Read in order, the answers are: a blank first entry, refused as empty; "one" and "two",
    // refused as different; and "good" twice, accepted. That is why exactly two messages are
    // recorded and no input is left over.
    r.inputs << QString("") << QString("one") << QString("two") << QString("good")
             << QString("good");
    // No parent widget is passed; the prompts go through the environment's responder.
    const shell::FirstPassword set = shell::askFirstPassword(nullptr, *db);
    QVERIFY(!set.cancelled);
    QVERIFY(set.administrator);
    QCOMPARE(set.administrator->id, 1);
    QCOMPARE(r.texts(), QStringList({"Паролата не може да бъде празна!",
                                     "Двете пароли не съвпадат. Опитайте пак"}));
    // The error is shown with the caption "Грешка".
    QCOMPARE(r.messages.at(0).caption, QString("Грешка"));
    QVERIFY(r.inputs.isEmpty());
    QVERIFY(shell::findLogin(*db, "Administrator", "good"));
}

void TestLogin::firstPasswordPromptCancelledWritesNothing() {
    TestEnvironment env;
    auto db = env.newDatabase();
    env.responder().inputs << QString("good") << std::nullopt; // cancels the repetition
    const shell::FirstPassword cancelled = shell::askFirstPassword(nullptr, *db);
    QVERIFY(cancelled.cancelled);
    QVERIFY(!cancelled.administrator);
    QVERIFY(shell::needsFirstPassword(*db));
    // A cancelled prompt leaves the administrator's password NULL, so the question is asked again
    // next time.
    QVERIFY(db->scalar("SELECT Password FROM clerks WHERE id = 1").isNull());
}

void TestLogin::firstPasswordIsNeverSetTwice() {
    TestEnvironment env;
    auto db = env.newDatabase();
    QVERIFY(shell::setFirstPassword(*db, "first"));
    // Once a first password is set, a second call refuses and changes nothing.
    QVERIFY(!shell::setFirstPassword(*db, "second"));
    QVERIFY(shell::findLogin(*db, "Administrator", "first"));
    QVERIFY(!shell::findLogin(*db, "Administrator", "second"));

    // An older database whose employees already have passwords is not asked either, even when
    // the administrator has none: setting it at start would let anyone in.
    TestEnvironment env2;
    // A second environment with its own database file stands for an existing database in which
    // only employee passwords are set.
    auto old = env2.newDatabase("old.mdz");
    addClerk(*old, "Иван", "ivan", "plain", true, "1");
    QVERIFY(!shell::needsFirstPassword(*old));
    QVERIFY(!shell::setFirstPassword(*old, "mine"));
    // The refused call leaves the administrator's password NULL.
    QVERIFY(old->scalar("SELECT Password FROM clerks WHERE id = 1").isNull());
}

void TestLogin::rightsAreHeldOnlyByAOneAtTheirPosition_data() {
    QTest::addColumn<QString>("rights");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("held");
    const QString level1 = *store::rightsPresetForLevel(1);
    const QString level2 = *store::rightsPresetForLevel(2);
    // The preset strings are indexed by right number; these rows pin which positions the level 1
    // and level 2 presets grant.
    QTest::newRow("L1 order report") << level1 << 20 << true;
    QTest::newRow("L1 salaries") << level1 << 42 << false;
    QTest::newRow("L2 counter sale") << level2 << 14 << true;
    QTest::newRow("L2 new order") << level2 << 17 << true;
    QTest::newRow("L2 order payment") << level2 << 21 << false;
    // Only the character '1' grants a right, so a '3' at position 3 does not.
    QTest::newRow("3 at a leaf") << QString("113") << 3 << false;
    // Positions are counted from 1: "111" grants 1 to 3, and 4 lies past its end.
    QTest::newRow("beyond the end") << QString("111") << 4 << false;
    // Position 0 is never held, even when the string is all ones.
    QTest::newRow("position 0") << QString("111") << 0 << false;
}

void TestLogin::rightsAreHeldOnlyByAOneAtTheirPosition() {
    QFETCH(QString, rights);
    QFETCH(int, position);
    QFETCH(bool, held);
    // Only the rights string matters to holdsRight here; the other values are placeholders.
    const shell::Session session({1, "a", "A", rights}, "ws");
    QCOMPARE(session.holdsRight(store::Right(position)), held);
}

void TestLogin::workstationKeyIsCreatedOnceAndKept() {
    TestEnvironment env;
    QString first;
    {
        QSettings settings("Brenvik", "Motrela");
        // The environment starts with settings that have no workstation key.
        QVERIFY(!settings.contains("Workstation"));
        // The first call makes a key and stores it. The block then ends so the settings object is
        // destroyed before a new one reads the same store.
        first = shell::workstationKey(settings);
        QVERIFY(!first.isEmpty());
    }
    QSettings again("Brenvik", "Motrela");
    // A second settings object gets the stored key back instead of a new one.
    QCOMPARE(shell::workstationKey(again), first);
}

QTEST_MAIN(TestLogin)
#include "test_login.moc"
