#include "orders/order_register.h"
#include "store/database.h"
#include "store/schema.h"
#include "store/schema_upgrade.h"
#include "store/sql_helpers.h"
#include "store/text_index.h"
#include "store/text_search.h"
#include "store/transaction.h"
#include "support/test_environment.h"
#include "warehouse/parts_search.h"

#include <QRandomGenerator>
#include <QSqlDriver>
#include <QTest>
#include <sqlite3.h>

using testing::TestEnvironment;

namespace {

using Ids = QList<qint64>;

bool isUnfolded(char32_t c) {
    for (const store::CodePointRange& r : store::unfoldedLetters()) {
        if (c >= r.first && c <= r.last)
            return true;
    }
    return false;
}

Ids ids(store::Database& db, const QString& sql, const store::Binds& binds) {
    QSqlQuery q = db.exec(sql, binds);
    Ids out;
    while (q.next())
        out << q.value(0).toLongLong();
    return out;
}

// Words of the workshop's texts and the characters that make a search go wrong: letter case
// in both alphabets, LIKE's own wildcards and escape, the user's star, quotes, letters whose
// case SQLite's tokenizer folds otherwise than the program, and runs too short for an index.
const QStringList kWords = {
    "Иван",     "ПЕТРОВ",    "петрова", "Ёлка",   "ѝ",       "Ѝо",       "О'Брайън",
    "ул.",      "Шипка",     "50%",     "a_b",    "C:\\дир", "филтър",   "МАСЛЕН",
    "Golf",     "GOLF",      "VW",      "Straße", "ΣΊΣΥΦΟΣ", "ς",        "\u212A",
    "İzmir",    "ᲀода", "\uA7ABб", "ǅ",      "\"Бош\"", "*звезда*", "W712/73",
    "СА1234ВВ", "ca 12",     "100%_x",  "%",      "_",       "\\",       "ВОДА",
    "Вода",     "ǆemal",     "Ǆ",       "σίσ",    "ab",      "Х",        "х",
};

QString randomText(QRandomGenerator& random) {
    QStringList words;
    const int count = 1 + random.bounded(4);
    for (int i = 0; i < count; ++i) {
        QString w = kWords.at(random.bounded(kWords.size()));
        switch (random.bounded(4)) {
        case 0:
            w = w.toUpper();
            break;
        case 1:
            w = w.toLower();
            break;
        default:
            break;
        }
        words << w;
    }
    return words.join(random.bounded(3) == 0 ? QString() : QStringLiteral(" "));
}

// A text to look for: part of a stored one in another letter case, now and then with a star
// in it, or some text nobody stored.
QString searchFor(QRandomGenerator& random, const QString& stored) {
    if (stored.size() < 3 || random.bounded(8) == 0)
        return randomText(random);
    const int length = 3 + random.bounded(std::min<int>(8, int(stored.size()) - 2));
    const int from = random.bounded(int(stored.size()) - length + 1);
    QString text = stored.mid(from, length);
    if (random.bounded(2) == 0)
        text = random.bounded(2) ? text.toUpper() : text.toLower();
    if (random.bounded(5) == 0)
        text[random.bounded(int(text.size()))] = QLatin1Char('*');
    return text;
}

const char* const kOrderColumns[] = {"clientnames", "clientadres", "clientphones", "model",
                                     "serial",      "fiscal",      "warName"};

struct Generated {
    QList<QStringList> orders; // the texts of kOrderColumns
    QList<QStringList> parts;  // name, number, catalogues, barcode
};

// Orders and parts whose texts are drawn from kWords, and a few that only the program's case
// folding ties to a search.
Generated generate(store::Database& db, int count) {
    QRandomGenerator random(20261213);
    Generated g;
    store::Transaction tx(db);
    for (int i = 1; i <= count; ++i) {
        QStringList texts;
        store::Binds binds{{"id", i}};
        QStringList names;
        for (const char* column : kOrderColumns) {
            const QString text = random.bounded(10) == 0 ? QString() : randomText(random);
            texts << text;
            binds.insert(QString::fromLatin1(column), text.isEmpty() ? QVariant() : text);
            names << QString::fromLatin1(column);
        }
        db.exec("INSERT INTO porychka (idPor, " + names.join(", ") +
                    ") VALUES (:id, :" + names.join(", :") + ")",
                binds);
        g.orders << texts;
        QStringList part;
        for (int c = 0; c < 4; ++c)
            part << randomText(random);
        db.exec("INSERT INTO parts (Part, PartNo, catalogs, barcode) VALUES (:a, :b, :c, :d)",
                {{"a", part[0]}, {"b", part[1]}, {"c", part[2]}, {"d", part[3]}});
        g.parts << part;
    }
    tx.commit();
    // Rows changed and removed after the index took them.
    db.exec("UPDATE porychka SET clientnames = 'Васил ᲂвчаров' WHERE idPor = 7");
    db.exec("UPDATE porychka SET clientadres = clientadres || ' ВОДА' WHERE idPor % 9 = 0");
    db.exec("DELETE FROM porychka WHERE idPor % 13 = 0");
    db.exec("UPDATE parts SET Part = 'ᲀодна помпа' WHERE id = 11");
    db.exec("DELETE FROM parts WHERE id % 17 = 0");
    return g;
}

struct Search {
    QString what;
    QString sql;
    store::Binds binds;
};

QList<Search> searches(store::Database& db, const Generated& g, int count) {
    QRandomGenerator random(4242);
    QList<Search> out;
    const auto orderSearch = [&db, &out](const orders::RegisterCriteria& c, const QString& what) {
        if (const auto s = orders::criteriaSelection(db, c))
            out.append({what, orders::registerQuery(*s), s->binds});
    };
    const auto partSearch = [&db, &out](const warehouse::PartsSearch& p, const QString& what) {
        const auto condition = warehouse::partsSearchCondition(db, p);
        out.append({what,
                    "SELECT id FROM parts WHERE " + condition->sql + " ORDER BY " +
                        db.dialect().withoutIndex("Part") + ", id",
                    condition->binds});
    };
    // The program folds the rounded ve to "в"; the index has its own mark for such rows.
    orderSearch({.names = "овчаров"}, "names овчаров");
    partSearch({.text = "*водна*", .byName = true}, "part *водна*");
    for (int i = 0; i < count; ++i) {
        const QStringList& row = g.orders.at(random.bounded(g.orders.size()));
        orders::RegisterCriteria c;
        QString* fields[] = {&c.names, &c.adres,  &c.phone, &c.model,
                             &c.regNo, &c.couppe, &c.engine};
        const int first = random.bounded(7);
        *fields[first] = searchFor(random, row.at(first));
        if (random.bounded(3) == 0) {
            const int second = random.bounded(7);
            *fields[second] = searchFor(random, row.at(second));
        }
        orderSearch(c, QStringLiteral("order %1: %2").arg(first).arg(*fields[first]));

        const QStringList& part = g.parts.at(random.bounded(g.parts.size()));
        const int column = random.bounded(4);
        QString text = searchFor(random, part.at(column));
        switch (random.bounded(4)) {
        case 0:
            text = QLatin1Char('*') + text + QLatin1Char('*');
            break;
        case 1:
            text += QLatin1Char('*');
            break;
        case 2:
            text = part.at(column); // the whole value
            break;
        default:
            break;
        }
        warehouse::PartsSearch p;
        p.text = text;
        p.byName = column == 0 || random.bounded(2) == 0;
        p.byPartNo = column == 1 || random.bounded(2) == 0;
        p.byCatalogs = column == 2 || random.bounded(3) == 0;
        p.byBarcode = column == 3 || random.bounded(3) == 0;
        p.inStockOnly = random.bounded(5) == 0;
        partSearch(p, QStringLiteral("part: %1").arg(text));
    }
    return out;
}

void dropTextIndexes(store::Database& db) {
    for (const store::TextIndexDef& index : store::schemaTextIndexes()) {
        for (const QString& sql : db.dialect().dropTextIndex(index.name, index.table))
            db.exec(sql);
    }
}

} // namespace

class TestTextIndex : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void unfoldedLettersAreThoseOfTheTokenizer();
    void likeLiteralsAreTheRunsBetweenWildcards_data();
    void likeLiteralsAreTheRunsBetweenWildcards();
    void searchesFindWhatReadingEveryRowFinds();
    void indexKeepsInStepAndIsChecked();
    void upgradeMakesAndFillsTheIndex();
};

// The list of letters the trigram tokenizer folds otherwise than the program's LIKE is what the
// SQLite and Qt in use do: each letter of planes 0 and 1 (every cased script lies there) is
// indexed and its folded form read back from the index's vocabulary.
void TestTextIndex::unfoldedLettersAreThoseOfTheTokenizer() {
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(":memory:", &db), SQLITE_OK);
    const auto run = [db](const char* sql) { QCOMPARE(sqlite3_exec(db, sql, 0, 0, 0), SQLITE_OK); };
    run("CREATE VIRTUAL TABLE t USING fts5(a, tokenize='trigram case_sensitive 0')");
    run("CREATE VIRTUAL TABLE v USING fts5vocab(t, 'instance')");
    run("BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t (rowid, a) VALUES (?, ?)", -1, &insert, nullptr);
    constexpr char32_t kEnd = 0x20000;
    for (char32_t c = 1; c < kEnd; ++c) {
        if (QChar::isSurrogate(c))
            continue;
        const QByteArray text =
            (QStringLiteral("@") + QString::fromUcs4(&c, 1) + QStringLiteral("@")).toUtf8();
        sqlite3_bind_int64(insert, 1, c);
        sqlite3_bind_text(insert, 2, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        QCOMPARE(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    run("COMMIT");
    std::vector<char32_t> folded(kEnd, 0);
    sqlite3_stmt* vocabulary = nullptr;
    sqlite3_prepare_v2(db, "SELECT term, doc FROM v", -1, &vocabulary, nullptr);
    while (sqlite3_step(vocabulary) == SQLITE_ROW) {
        const QList<uint> term =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(vocabulary, 0)))
                .toUcs4();
        if (term.size() == 3)
            folded[sqlite3_column_int64(vocabulary, 1)] = term.at(1);
    }
    sqlite3_finalize(vocabulary);
    sqlite3_close(db);

    int compared = 0;
    QStringList missing;
    for (char32_t c = 1; c < kEnd; ++c) {
        const char32_t programs = QChar::toCaseFolded(c);
        if (QChar::isSurrogate(c) || !folded[c] || !folded[programs])
            continue;
        ++compared;
        if (folded[c] != folded[programs] && !isUnfolded(c))
            missing << QString::number(c, 16);
    }
    QVERIFY(compared > 100000);
    QVERIFY2(missing.isEmpty(), qPrintable("not in the list: " + missing.join(' ')));
    // The list holds nothing the tokenizer folds as the program does (which would only cost).
    for (const store::CodePointRange& r : store::unfoldedLetters()) {
        for (char32_t c = r.first; c <= r.last; ++c)
            QVERIFY2(folded[c] != folded[QChar::toCaseFolded(c)],
                     qPrintable(QString::number(c, 16)));
    }
}

void TestTextIndex::likeLiteralsAreTheRunsBetweenWildcards_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("runs");
    QTest::newRow("contains") << store::containsPattern("Петров") << QStringList{"Петров"};
    QTest::newRow("star splits") << store::containsPattern("СА*ВВ") << QStringList{"СА", "ВВ"};
    QTest::newRow("typed wildcards are plain")
        << store::asTypedPattern("100%_x") << QStringList{"100%_x"};
    QTest::newRow("typed backslash") << store::containsPattern("C:\\dir") << QStringList{"C:\\dir"};
    QTest::newRow("engine's one-letter wildcard splits") << "ab_cd%" << QStringList{"ab", "cd"};
    QTest::newRow("escape at the end stands for itself") << "ab\\" << QStringList{"ab\\"};
    QTest::newRow("nothing plain") << "%%_" << QStringList{};
}

void TestTextIndex::likeLiteralsAreTheRunsBetweenWildcards() {
    QFETCH(QString, pattern);
    QFETCH(QStringList, runs);
    QCOMPARE(store::likeLiterals(pattern), runs);
}

// The searches that go through the text index find exactly the rows, in the order, that the
// same searches find reading every row; most of the generated ones do go through it.
void TestTextIndex::searchesFindWhatReadingEveryRowFinds() {
    TestEnvironment env;
    auto db = env.newDatabase();
    if (db->isOnServer())
        QSKIP("the text index is kept on the file engine only");
    const Generated g = generate(*db, 1500);
    const QList<Search> list = searches(*db, g, 400);
    QList<Ids> indexed;
    int throughIndex = 0;
    for (const Search& s : list) {
        indexed << ids(*db, s.sql, s.binds);
        throughIndex += s.sql.contains("MATCH") ? 1 : 0;
    }
    QVERIFY2(throughIndex > list.size() * 3 / 4, qPrintable(QString::number(throughIndex)));
    // The rows only the program's folding finds are found through the index too.
    QCOMPARE(indexed.at(0), Ids{7});
    QCOMPARE(indexed.at(1), Ids{11});

    // The same searches built afresh: without the index they take their plain path.
    dropTextIndexes(*db);
    const QList<Search> plain = searches(*db, g, 400);
    QCOMPARE(plain.size(), list.size());
    int found = 0;
    for (int i = 0; i < plain.size(); ++i) {
        QVERIFY(!plain.at(i).sql.contains("MATCH"));
        const Ids all = ids(*db, plain.at(i).sql, plain.at(i).binds);
        QVERIFY2(all == indexed.at(i), qPrintable(plain.at(i).what));
        found += all.isEmpty() ? 0 : 1;
    }
    QVERIFY2(found > plain.size() / 2, qPrintable(QString::number(found)));
}

// Inserts, changes and removals keep the index in step; the check finds an index that is not,
// and making it afresh mends it.
void TestTextIndex::indexKeepsInStepAndIsChecked() {
    TestEnvironment env;
    auto db = env.newDatabase();
    if (db->isOnServer())
        QSKIP("the text index is kept on the file engine only");
    generate(*db, 200);
    QCOMPARE(store::textIndexProblems(*db), QStringList{});
    // A change behind the index's back, as a tool without the triggers would make it.
    db->exec("DROP TRIGGER porychka_fts_update");
    db->exec("UPDATE porychka SET clientnames = 'Съвсем друг клиент' WHERE idPor = 5");
    const QStringList problems = store::textIndexProblems(*db);
    QCOMPARE(problems.size(), 1);
    QVERIFY2(problems.at(0).startsWith("text index porychka_fts: "), qPrintable(problems.at(0)));
    QCOMPARE(store::planUpgrade(*db).missingTextIndexes, QStringList{"porychka_fts"});
    store::upgradeSchema(*db);
    QCOMPARE(store::textIndexProblems(*db), QStringList{});
    const auto s = orders::criteriaSelection(*db, {.names = "съвсем друг"});
    QVERIFY(s->condition.contains("MATCH"));
    QCOMPARE(ids(*db, orders::registerQuery(*s), s->binds), Ids{5});
}

// A file made before the indexes gets them, filled, at its first start; a file that has them
// is not written to.
void TestTextIndex::upgradeMakesAndFillsTheIndex() {
    TestEnvironment env;
    auto db = env.newDatabase();
    if (db->isOnServer())
        QSKIP("the text index is kept on the file engine only");
    generate(*db, 50);
    db->exec("INSERT INTO parts (Part, PartNo) VALUES ('Турбокомпресор BMW X3', '11657795499')");
    dropTextIndexes(*db);
    QVERIFY(!db->hasTable("parts_fts"));
    const store::UpgradePlan plan = store::planUpgrade(*db);
    QCOMPARE(plan.missingTextIndexes, (QStringList{"porychka_fts", "parts_fts"}));
    store::upgradeSchema(*db);
    QVERIFY(store::planUpgrade(*db).isEmpty());
    QCOMPARE(store::textIndexProblems(*db), QStringList{});
    const auto condition =
        warehouse::partsSearchCondition(*db, {.text = "*bmw x3*", .byName = true});
    QVERIFY(condition->sql.contains("MATCH"));
    QCOMPARE(
        db->scalar("SELECT PartNo FROM parts WHERE " + condition->sql, condition->binds).toString(),
        QString("11657795499"));
    // A text the index cannot look up keeps the plain path.
    QVERIFY(!warehouse::partsSearchCondition(*db, {.text = "*x3*", .byName = true})
                 ->sql.contains("MATCH"));

    // An index made otherwise, by an earlier version, is made afresh.
    db->exec("DROP VIEW parts_fts_source");
    db->exec("CREATE VIEW parts_fts_source AS SELECT id, Part, PartNo, catalogs, barcode, NULL AS "
             "unfolded FROM parts");
    QCOMPARE(store::planUpgrade(*db).missingTextIndexes, QStringList{"parts_fts"});
    store::upgradeSchema(*db);
    QVERIFY(store::planUpgrade(*db).isEmpty());
    QCOMPARE(store::textIndexProblems(*db), QStringList{});
}

QTEST_MAIN(TestTextIndex)
#include "test_text_index.moc"
