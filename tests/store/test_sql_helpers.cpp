/*
 * Tests the store helpers that forms and reports share: rounding, printing and parsing money,
 * turning typed search text into LIKE patterns and matching them, taking the next free number in a
 * column, sums of no rows, and operation paths. Pure functions are checked through data rows;
 * helpers that run SQL work on a fresh database from TestEnvironment. The number tests simulate
 * another workstation by throwing a unique-key DbError from the insert callback.
 */
#include "store/database.h"
#include "store/money.h"
#include "store/operation_paths.h"
#include "store/sql_helpers.h"
#include "store/sqlite_functions.h"
#include "support/test_environment.h"

#include <QTest>

using namespace store;
using testing::TestEnvironment;

class TestSqlHelpers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundMoneyTakesHalvesToEven_data();
    void roundMoneyTakesHalvesToEven();
    void formatMoneyUsesBlankAndComma_data();
    void formatMoneyUsesBlankAndComma();
    void parseMoneyAcceptsPointAndComma_data();
    void parseMoneyAcceptsPointAndComma();
    void patternsTreatOnlyStarAsWildcard_data();
    void patternsTreatOnlyStarAsWildcard();
    void likeMatcher_data();
    void likeMatcher();
    void caseSensitiveMatchTakesOnlyStar();
    void nextNumberIsLargestPlusOne();
    void numberTakenMeanwhileIsRetriedOnce();
    void secondCollisionIsReported();
    void sumsOfNothingAreZero();
    void identityAndNamePaths();
};

void TestSqlHelpers::roundMoneyTakesHalvesToEven_data() {
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("rounded");
    // Exact binary halves show the tie rule; the rest are ordinary roundings.
    QTest::newRow("half down to even") << 0.125 << 0.12;
    QTest::newRow("half up to even") << 0.375 << 0.38;
    QTest::newRow("another half down") << 0.625 << 0.62;
    QTest::newRow("negative half") << -0.125 << -0.12;
    QTest::newRow("below half") << 10.444 << 10.44;
    QTest::newRow("above half") << 10.446 << 10.45;
    QTest::newRow("third") << 1.0 / 3.0 << 0.33;
    QTest::newRow("large") << 1234567.891 << 1234567.89;
    // A tiny negative amount rounds to zero.
    QTest::newRow("tiny negative is zero") << -0.001 << 0.0;
}

void TestSqlHelpers::roundMoneyTakesHalvesToEven() {
    QFETCH(double, amount);
    QFETCH(double, rounded);
    QCOMPARE(roundMoney(amount), rounded);
}

// Groups of three digits are separated by a blank and decimals by a comma, always two of them.
void TestSqlHelpers::formatMoneyUsesBlankAndComma_data() {
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "0,00";
    QTest::newRow("thousands") << 1234.5 << "1 234,50";
    QTest::newRow("millions negative") << -1234567.891 << "-1 234 567,89";
    // Rounding happens before grouping: 999.999 becomes 1000.00 and only then gets its blank.
    QTest::newRow("rounds into next thousand") << 999.999 << "1 000,00";
    // A negative amount that rounds to zero prints without a minus sign.
    QTest::newRow("no minus on zero") << -0.001 << "0,00";
    QTest::newRow("hundreds") << 123.0 << "123,00";
}

void TestSqlHelpers::formatMoneyUsesBlankAndComma() {
    QFETCH(double, amount);
    QFETCH(QString, text);
    QCOMPARE(formatMoney(amount), text);
}

// Either a point or a comma is the decimal mark, but only one mark may appear; blanks inside and
// around are dropped, and empty or lettered text gives no value.
void TestSqlHelpers::parseMoneyAcceptsPointAndComma_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");
    QTest::newRow("comma") << "12,50" << true << 12.5;
    QTest::newRow("point") << "12.50" << true << 12.5;
    QTest::newRow("blank thousands") << "1 234,5" << true << 1234.5;
    QTest::newRow("negative") << "-3" << true << -3.0;
    QTest::newRow("surrounding blanks") << "  7 " << true << 7.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("letters") << "12лв" << false << 0.0;
    QTest::newRow("two marks") << "1,2,3" << false << 0.0;
}

void TestSqlHelpers::parseMoneyAcceptsPointAndComma() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, value);
    const auto parsed = parseMoney(text);
    QCOMPARE(parsed.has_value(), valid);
    if (valid)
        QCOMPARE(*parsed, value);
}

// Only a star is a wildcard and becomes %; the LIKE characters %, _ and backslash are escaped with
// a backslash. The C++ literals double each backslash, so "%50\\%%" is the pattern %50\%%.
void TestSqlHelpers::patternsTreatOnlyStarAsWildcard_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("contains");
    QTest::addColumn<QString>("beginsWith");
    QTest::newRow("plain") << "филтър"
                           << "%филтър%"
                           << "филтър%";
    QTest::newRow("star") << "a*b"
                          << "%a%b%"
                          << "a%b%";
    QTest::newRow("percent literal") << "50%"
                                     << "%50\\%%"
                                     << "50\\%%";
    QTest::newRow("underscore literal") << "a_b"
                                        << "%a\\_b%"
                                        << "a\\_b%";
    QTest::newRow("backslash literal") << "C:\\x"
                                       << "%C:\\\\x%"
                                       << "C:\\\\x%";
    // Empty input gives patterns that match every row.
    QTest::newRow("empty finds all") << ""
                                     << "%%"
                                     << "%";
}

void TestSqlHelpers::patternsTreatOnlyStarAsWildcard() {
    QFETCH(QString, typed);
    QFETCH(QString, contains);
    QFETCH(QString, beginsWith);
    QCOMPARE(containsPattern(typed), contains);
    QCOMPARE(beginsWithPattern(typed), beginsWith);
    // The prefix form escapes % but leaves the star as a plain character, adding only the trailing
    // %.
    QCOMPARE(literalPrefixPattern("a*%"), QString("a*\\%%"));
}

// likeMatches compares without regard to letter case, including Cyrillic; % stands for any run, _
// for one character, and the escape character is given by the caller.
void TestSqlHelpers::likeMatcher_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matches");
    QTest::newRow("exact other case") << "ПЕТРОВ"
                                      << "петров" << true;
    QTest::newRow("contains") << "%тро%"
                              << "Петров" << true;
    QTest::newRow("begins") << "Пет%"
                            << "Петров" << true;
    QTest::newRow("does not begin") << "тров%"
                                    << "Петров" << false;
    QTest::newRow("one character") << "П_тров"
                                   << "Петров" << true;
    // The first "ab" in the text is not followed by the final "ac", so the matcher has to try more
    // than one split of the text among the % runs.
    QTest::newRow("backtracking") << "%ab%ac"
                                  << "abxabac" << true;
    QTest::newRow("escaped percent") << "50\\%%"
                                     << "50% отстъпка" << true;
    QTest::newRow("escaped percent needs percent") << "50\\%%"
                                                   << "500" << false;
    // An empty pattern matches only empty text, while % alone matches even that.
    QTest::newRow("empty pattern") << ""
                                   << "x" << false;
    QTest::newRow("only percent") << "%"
                                  << "" << true;
}

void TestSqlHelpers::likeMatcher() {
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(bool, matches);
    QCOMPARE(likeMatches(pattern, text, QLatin1Char('\\')), matches);
}

// The case-sensitive match keeps letter case as stored and treats only the star as a wildcard; "?"
// and brackets stay literal.
void TestSqlHelpers::caseSensitiveMatchTakesOnlyStar() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const Dialect& d = db->dialect();
    db->exec("CREATE TABLE plates (n VARCHAR(20))");
    for (const char* plate : {"СА1234АВ", "СА?[1]", "са1234ав", "X%_\\Y"})
        db->exec("INSERT INTO plates (n) VALUES (:n)", {{"n", QString::fromUtf8(plate)}});
    auto matches = [&](const QString& typed) {
        QStringList found;
        QSqlQuery q = db->exec("SELECT n FROM plates WHERE " + d.caseSensitiveMatch("n", ":p") +
                                   " ORDER BY n",
                               {{"p", d.caseSensitivePattern(typed)}});
        while (q.next())
            found << q.value(0).toString();
        return found;
    };
    QCOMPARE(matches("*1234АВ"), QStringList{"СА1234АВ"}); // letter case as stored
    QCOMPARE(matches("СА1234АВ"), QStringList{"СА1234АВ"});
    QCOMPARE(matches("*?1*"), QStringList());         // "?" is no wildcard
    QCOMPARE(matches("*[1]"), QStringList{"СА?[1]"}); // nor is "[1]" a class
    QCOMPARE(matches("*?[1]"), QStringList{"СА?[1]"});
    // A stored value holding %, _ and a backslash is found by typing it exactly, since these
    // characters are escaped.
    QCOMPARE(matches("X%_\\Y"), QStringList{"X%_\\Y"});
    QCOMPARE(matches("X*Y"), QStringList{"X%_\\Y"});
    // PostgreSQL reads a LIKE pattern with a backslash escape.
    QCOMPARE(Dialect(Engine::PostgreSQL).caseSensitivePattern("a*%_\\?["),
             QString("a%\\%\\_\\\\?["));
}

// The next number is the largest stored plus one, whatever the order of insertion: 7, 41 and 3
// give 42; an empty table gives no value.
void TestSqlHelpers::nextNumberIsLargestPlusOne() {
    TestEnvironment env;
    auto db = env.newDatabase();
    QCOMPARE(nextNumber(*db, "porychka", "idPor"), std::nullopt);
    db->exec("INSERT INTO porychka (idPor) VALUES (7)");
    db->exec("INSERT INTO porychka (idPor) VALUES (41)");
    db->exec("INSERT INTO porychka (idPor) VALUES (3)");
    QCOMPARE(nextNumber(*db, "porychka", "idPor"), std::optional<qint64>(42));
    // Receipt numbers go beyond the 16-bit range.
    db->exec("INSERT INTO sprSales (RazpNo) VALUES (40000)");
    QCOMPARE(nextNumber(*db, "sprSales", "RazpNo"), std::optional<qint64>(40001));
}

// On an empty table the given start, 1000, is the first number used.
void TestSqlHelpers::numberTakenMeanwhileIsRetriedOnce() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 first = insertWithNextNumber(*db, "porychka", "idPor", 1000, [&](qint64 n) {
        db->exec("INSERT INTO porychka (idPor) VALUES (:n)", {{"n", n}});
    });
    QCOMPARE(first, 1000);

    // Another workstation stores 1001 between our reading of the largest number and our
    // insert: the unique key refuses it, and the next number is taken.
    int calls = 0;
    // The callback's first attempt, 1001, throws as a collision would; the retry takes 1002, one
    // past the number refused, and the count of 2 shows the failed attempt stored nothing.
    const qint64 used = insertWithNextNumber(*db, "porychka", "idPor", 1000, [&](qint64 n) {
        if (++calls == 1) {
            QCOMPARE(n, 1001);
            throw DbError("UNIQUE constraint failed: porychka.idPor");
        }
        db->exec("INSERT INTO porychka (idPor, clientnames) VALUES (:n, 'mine')", {{"n", n}});
    });
    QCOMPARE(calls, 2);
    QCOMPARE(used, 1002);
    QCOMPARE(db->scalar("SELECT clientnames FROM porychka WHERE idPor = 1002").toString(),
             QString("mine"));
    QCOMPARE(db->scalar("SELECT count(*) FROM porychka").toInt(), 2);
}

// The callback ignores the number it is given and collides on every attempt, so after the retry
// the DbError reaches the caller, the table still holds one row, and no transaction stays open.
void TestSqlHelpers::secondCollisionIsReported() {
    TestEnvironment env;
    auto db = env.newDatabase();
    db->exec("INSERT INTO porychka (idPor) VALUES (1)");
    QVERIFY_THROWS_EXCEPTION(
        DbError, insertWithNextNumber(*db, "porychka", "idPor", 1, [&](qint64) {
            db->exec("INSERT INTO porychka (idPor) VALUES (1)"); // always taken
        }));
    QCOMPARE(db->scalar("SELECT count(*) FROM porychka").toInt(), 1);
    QCOMPARE(db->transactionDepth(), 0);
}

// A sum over no rows is NULL in SQL and comes back as 0.0; the query may carry an alias and bound
// values. For idVal 1, 10.5 - 2.25 = 8.25.
void TestSqlHelpers::sumsOfNothingAreZero() {
    TestEnvironment env;
    auto db = env.newDatabase();
    QCOMPARE(sumOrZero(*db, "SELECT sum(Suma) AS summary FROM kasa WHERE idVal = 3"), 0.0);
    db->exec("INSERT INTO kasa (Suma, idVal) VALUES (10.5, 1)");
    db->exec("INSERT INTO kasa (Suma, idVal) VALUES (-2.25, 1)");
    db->exec("INSERT INTO kasa (Suma, idVal) VALUES (99, 2)");
    QCOMPARE(sumOrZero(*db, "SELECT sum(Suma) FROM kasa WHERE idVal = :v", {{"v", 1}}), 8.25);
    QCOMPARE(sumOrZero(*db, "SELECT sum(Suma) FROM kasa WHERE idVal = :v", {{"v", 3}}), 0.0);
}

// Ids are padded to five digits and wider ids kept whole, each followed by a backslash; an empty
// list gives an empty string, and names are joined the same way.
void TestSqlHelpers::identityAndNamePaths() {
    QCOMPARE(operationIdentityPath({3, 12, 45}), QString("$00003\\$00012\\$00045\\"));
    QCOMPARE(operationIdentityPath({123456}), QString("$123456\\"));
    QCOMPARE(operationIdentityPath({}), QString());
    QCOMPARE(operationNamePath({"Опел", "Двигател"}), QString("Опел\\Двигател\\"));
}

QTEST_MAIN(TestSqlHelpers)
#include "test_sql_helpers.moc"
