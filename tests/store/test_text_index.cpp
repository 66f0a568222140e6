#include "orders/order_register.h"
#include "secondhand/consignment_list.h"
#include "store/database.h"
#include "store/registration_number.h"
#include "store/schema.h"
#include "store/schema_upgrade.h"
#include "store/sql_helpers.h"
#include "store/text_index.h"
#include "store/text_search.h"
#include "store/transaction.h"
#include "support/test_environment.h"
#include "vehicles/inspections.h"
#include "warehouse/parts_search.h"
#include "warehouse/report_criteria.h"

#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QTest>
#include <QUuid>
#include <functional>
#include <span>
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

Ids ids(store::Database& db, const QString& sql, const store::Binds& binds = {}) {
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
    "Иван",  "ПЕТРОВ",  "петрова",  "Ёлка",    "ѝ",        "Ѝо",     "О'Брайън",  "ул.",
    "Шипка", "50%",     "a_b",      "C:\\дир", "филтър",   "МАСЛЕН", "Golf",      "GOLF",
    "VW",    "Straße",  "ΣΊΣΥΦΟΣ",  "ς",       "\u212A",   "İzmir",  "ᲀода", "\uA7ABб",
    "ǅ",     "\"Бош\"", "*звезда*", "W712/73", "СА1234ВВ", "ca 12",  "100%_x",    "%",
    "_",     "\\",      "ВОДА",     "Вода",    "ǆemal",    "Ǆ",      "σίσ",       "ab",
    "Х",     "х",       "Рег[1]?",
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
const char* const kPartColumns[] = {"Part", "PartNo", "catalogs", "barcode", "Opis"};
// The second-hand register's text fields, and the search field of each.
const char* const kArticleColumns[] = {"art",    "ArtNote",     "DlvNames",
                                       "dlvEGN", "clientNames", "clientInfo"};
const secondhand::SearchField kArticleFields[] = {
    secondhand::SearchField::Article,   secondhand::SearchField::Note,
    secondhand::SearchField::Consignor, secondhand::SearchField::PersonalNo,
    secondhand::SearchField::Buyer,     secondhand::SearchField::BuyerInfo};
const vehicles::SearchField kInspectionFields[] = {
    vehicles::SearchField::RegNo, vehicles::SearchField::Engine, vehicles::SearchField::Chassis};
const warehouse::PartsTextField kReportFields[] = {
    warehouse::PartsTextField::Name, warehouse::PartsTextField::PartNo,
    warehouse::PartsTextField::Catalogs, warehouse::PartsTextField::Description};
const QDate kFirstInspection(2024, 1, 1);

// The texts of each table, row by row, in the order of its columns above (inspections:
// registration, engine and chassis numbers).
struct Generated {
    QList<QStringList> orders;
    QList<QStringList> parts;
    QList<QStringList> articles;
    QList<QStringList> inspections;
};

// Inserts one row of texts drawn from kWords, now and then a NULL where withNulls, and returns
// them.
QStringList insertRow(store::Database& db, QRandomGenerator& random, const QString& table,
                      std::span<const char* const> columns, store::Binds binds, bool withNulls) {
    QStringList texts;
    QStringList names = binds.keys();
    for (const char* column : columns) {
        const QString text = withNulls && random.bounded(10) == 0 ? QString() : randomText(random);
        texts << text;
        binds.insert(QString::fromLatin1(column), text.isEmpty() ? QVariant() : text);
        names << QString::fromLatin1(column);
    }
    db.exec("INSERT INTO " + table + " (" + names.join(", ") + ") VALUES (:" + names.join(", :") +
                ")",
            binds);
    return texts;
}

// Orders, parts, second-hand articles and inspections whose texts are drawn from kWords, and
// a few that only the program's case folding ties to a search.
Generated generate(store::Database& db, int count) {
    QRandomGenerator random(20261213);
    Generated g;
    store::Transaction tx(db);
    for (int i = 1; i <= count; ++i) {
        g.orders << insertRow(db, random, "porychka", kOrderColumns, {{"idPor", i}}, true);
        g.parts << insertRow(db, random, "parts", kPartColumns, {}, false);
        g.articles << insertRow(db, random, "sndhand", kArticleColumns, {{"DogNo", i}}, true);
        QStringList inspection;
        // Registration numbers are kept in their one form, as the inspections write them.
        inspection << store::normalRegistrationNumber(randomText(random))
                   << (random.bounded(10) == 0 ? QString() : randomText(random))
                   << randomText(random);
        db.exec("INSERT INTO carsGTP (dateGTP, RegNo, Engine, Couppe) VALUES (:d, :r, :e, :c)",
                {{"d", kFirstInspection.addDays(random.bounded(365))},
                 {"r", inspection[0]},
                 {"e", inspection[1].isEmpty() ? QVariant() : inspection[1]},
                 {"c", inspection[2]}});
        g.inspections << inspection;
    }
    tx.commit();
    // Rows changed and removed after the index took them.
    db.exec("UPDATE porychka SET clientnames = 'Васил ᲂвчаров' WHERE idPor = 7");
    db.exec("UPDATE porychka SET clientadres = clientadres || ' ВОДА' WHERE idPor % 9 = 0");
    db.exec("DELETE FROM porychka WHERE idPor % 13 = 0");
    db.exec("UPDATE parts SET Part = 'ᲀодна помпа' WHERE id = 11");
    db.exec("UPDATE parts SET Opis = 'Помпа ᲀодна' WHERE id = 12");
    db.exec("DELETE FROM parts WHERE id % 17 = 0");
    db.exec("UPDATE sndhand SET DlvNames = 'Васил ᲂвчаров' WHERE id = 7");
    db.exec("UPDATE sndhand SET art = art || ' ВОДА' WHERE id % 9 = 0");
    db.exec("DELETE FROM sndhand WHERE id % 13 = 0");
    db.exec("UPDATE carsGTP SET Engine = 'ᲀодна' WHERE id = 5");
    db.exec("DELETE FROM carsGTP WHERE id % 17 = 0");
    return g;
}

// A search as a window runs it: its rows, the key of each in column idColumn.
struct Search {
    QString what;
    std::function<QSqlQuery()> run;
    int idColumn = 0;
};

struct Found {
    Ids ids;
    bool throughIndex = false; // the file's text index was looked up
};

Found find(const Search& s) {
    QSqlQuery q = s.run();
    Found found{{}, q.lastQuery().contains("MATCH")};
    while (q.next())
        found.ids << q.value(s.idColumn).toLongLong();
    return found;
}

// The searches of every window a text index serves: the order register, the parts search, the
// part text of the sales and delivery reports, the second-hand register and the inspection
// register. They build their statements as they run, so the same list runs with the index and
// without it.
QList<Search> searches(store::Database& db, const Generated& g, int count) {
    QRandomGenerator random(4242);
    QList<Search> out;
    const auto orderSearch = [&db, &out](const orders::RegisterCriteria& c, const QString& what) {
        if (orders::criteriaSelection(db, c))
            out.append({"order " + what, [&db, c] {
                            const auto s = orders::criteriaSelection(db, c);
                            return db.exec(orders::registerQuery(*s), s->binds);
                        }});
    };
    const auto partSearch = [&db, &out](const warehouse::PartsSearch& p, const QString& what) {
        out.append({"part " + what, [&db, p] {
                        const auto condition = warehouse::partsSearchCondition(db, p);
                        return db.exec("SELECT id FROM parts WHERE " + condition->sql +
                                           " ORDER BY " + db.dialect().withoutIndex("Part") +
                                           ", id",
                                       condition->binds);
                    }});
    };
    // The parts the report's text selects, as both reports select them.
    const auto reportSearch = [&db, &out](warehouse::PartsTextField field, const QString& text) {
        if (text.trimmed().size() < warehouse::kMinReportTextLength)
            return; // the report leaves it out
        out.append({QStringLiteral("report %1: %2").arg(int(field)).arg(text), [&db, field, text] {
                        warehouse::ReportSelection selection;
                        warehouse::addPartsText(db, selection, "s.idPart", text, field);
                        return db.exec(selection.partsText->subquery + " ORDER BY id",
                                       selection.partsText->binds);
                    }});
    };
    const auto articleSearch = [&db, &out](const secondhand::Search& a) {
        out.append(
            {QStringLiteral("article %1 %2: %3").arg(int(a.field)).arg(int(a.match)).arg(a.text),
             [&db, a] { return secondhand::searchRows(db, a); }});
    };
    const auto inspectionSearch = [&db, &out](const vehicles::InspectionSearch& i) {
        out.append({QStringLiteral("inspection %1: %2").arg(int(i.field)).arg(*i.text),
                    [&db, i] { return vehicles::inspectionRows(db, i); }, vehicles::GridId});
    };
    // The program folds the rounded letters to "в" and "о"; the index has its own mark for
    // the rows that hold them.
    orderSearch({.names = "овчаров"}, "names овчаров");
    partSearch({.text = "*водна*", .byName = true}, "*водна*");
    reportSearch(warehouse::PartsTextField::Description, "водна");
    articleSearch({secondhand::SearchField::Consignor, secondhand::Match::Contains, "овчаров"});
    inspectionSearch({.text = "*ВОДНА*", .field = vehicles::SearchField::Engine});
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
        orderSearch(c, QStringLiteral("%1: %2").arg(first).arg(*fields[first]));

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
        partSearch(p, text);

        // The reports take the text as plain characters, a star too.
        const int reported = random.bounded(4);
        const QStringList& reportedPart = g.parts.at(random.bounded(g.parts.size()));
        reportSearch(kReportFields[reported],
                     searchFor(random, reportedPart.at(reported == 3 ? 4 : reported)));

        const QStringList& article = g.articles.at(random.bounded(g.articles.size()));
        const int field = random.bounded(6);
        articleSearch(
            {kArticleFields[field],
             random.bounded(3) == 0 ? secondhand::Match::BeginsWith : secondhand::Match::Contains,
             random.bounded(4) == 0 ? article.at(field).left(4)
                                    : searchFor(random, article.at(field))});

        const QStringList& inspection = g.inspections.at(random.bounded(g.inspections.size()));
        const int searched = random.bounded(3);
        vehicles::InspectionSearch search{.field = kInspectionFields[searched]};
        // As typed, the user's stars included: mostly "contains", now and then an exact value.
        QString typed = searchFor(random, inspection.at(searched));
        if (random.bounded(4) != 0)
            typed = QLatin1Char('*') + typed + QLatin1Char('*');
        search.text = typed;
        if (random.bounded(4) == 0) {
            search.from = kFirstInspection.addDays(random.bounded(180));
            search.to = search.from->addDays(random.bounded(180));
        }
        inspectionSearch(search);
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
    void serverIndexesServeTheLikeConditions();
    void indexKeepsInStepAndIsChecked();
    void upgradeMakesAndFillsTheIndex();
    void serverWithoutTheExtensionStillSearches();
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

// The searches that go through the text indexes find exactly the rows, in the order, that the
// same searches find reading every row; most of the generated ones do go through them. The
// server's planner takes its indexes for the LIKE conditions by itself: there it is kept from
// reading the tables in whole while the indexes are there.
void TestTextIndex::searchesFindWhatReadingEveryRowFinds() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const bool server = db->isOnServer();
    const Generated g = generate(*db, 1500);
    const QList<Search> list = searches(*db, g, 400);
    if (server)
        db->exec("SET enable_seqscan = off");
    QList<Ids> indexed;
    QMap<QString, std::pair<int, int>> throughIndex; // per window: looked up, searched
    for (const Search& s : list) {
        const Found found = find(s);
        indexed << found.ids;
        auto& [lookedUp, searched] = throughIndex[s.what.section(' ', 0, 0)];
        lookedUp += found.throughIndex ? 1 : 0;
        ++searched;
    }
    if (server) {
        db->exec("RESET enable_seqscan");
    } else {
        QCOMPARE(throughIndex.size(), 5);
        for (auto it = throughIndex.cbegin(); it != throughIndex.cend(); ++it) {
            const auto [lookedUp, searched] = it.value();
            QVERIFY2(lookedUp > searched * 3 / 4,
                     qPrintable(
                         QStringLiteral("%1: %2 of %3").arg(it.key()).arg(lookedUp).arg(searched)));
        }
        // The rows only the program's folding finds are found through the index too.
        QCOMPARE(indexed.at(0), Ids{7});
        QCOMPARE(indexed.at(1), Ids{11});
        QCOMPARE(indexed.at(2), Ids{12});
        QCOMPARE(indexed.at(3), Ids{7});
        QCOMPARE(indexed.at(4), Ids{5});
    }

    // The same searches without the indexes take their plain path.
    dropTextIndexes(*db);
    int found = 0;
    for (int i = 0; i < list.size(); ++i) {
        const Found plain = find(list.at(i));
        QVERIFY(!plain.throughIndex);
        QVERIFY2(plain.ids == indexed.at(i), qPrintable(list.at(i).what));
        found += plain.ids.isEmpty() ? 0 : 1;
    }
    QVERIFY2(found > list.size() / 2, qPrintable(QString::number(found)));
}

// On the server each indexed column's LIKE condition, as the searches write it, is answered
// through the table's trigram index.
void TestTextIndex::serverIndexesServeTheLikeConditions() {
    TestEnvironment env;
    auto db = env.newDatabase();
    if (!db->isOnServer())
        QSKIP("the file's searches name their index (searchesFindWhatReadingEveryRowFinds)");
    generate(*db, 300);
    db->exec("ANALYZE");
    db->exec("SET enable_seqscan = off");
    const store::Dialect& d = db->dialect();
    for (const store::TextIndexDef& index : store::schemaTextIndexes()) {
        QStringList conditions;
        for (const QString& column : index.columns)
            conditions << d.caseInsensitiveLike(column, "'%q7z%'");
        if (index.table == "carsGTP")
            conditions << d.caseSensitiveMatch("RegNo", "'%Q7Z%'");
        for (const QString& condition : conditions) {
            QStringList plan;
            QSqlQuery q = db->exec(QString("EXPLAIN SELECT %1 FROM %2 WHERE %3")
                                       .arg(index.key, index.table, condition));
            while (q.next())
                plan << q.value(0).toString();
            QVERIFY2(plan.join('\n').contains("Bitmap Index Scan on " + index.name.toLower()),
                     qPrintable(condition + ":\n" + plan.join('\n')));
        }
    }
    db->exec("RESET enable_seqscan");
}

// Inserts, changes and removals keep the index in step; the check finds an index that is not,
// and making it afresh mends it.
void TestTextIndex::indexKeepsInStepAndIsChecked() {
    TestEnvironment env;
    auto db = env.newDatabase();
    if (db->isOnServer())
        QSKIP("the server keeps its indexes in step by itself");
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

    // With its trigger back as it was, the index looks as made; what it holds tells otherwise.
    db->exec("DROP TRIGGER carsGTP_fts_update");
    db->exec("UPDATE carsGTP SET Couppe = 'WVWZZZ1KZ6W000001' WHERE id = 3");
    db->exec(db->dialect()
                 .createTextIndex("carsGTP_fts", "carsGTP", "id",
                                  store::findTextIndex("carsGTP")->columns)
                 .last());
    QVERIFY(store::planUpgrade(*db).isEmpty());
    const QStringList drift = store::textIndexProblems(*db);
    QCOMPARE(drift.size(), 1);
    QVERIFY2(drift.at(0).startsWith("text index carsGTP_fts: ") &&
                 drift.at(0).endsWith(" trigrams differ from its table"),
             qPrintable(drift.at(0)));
}

// A database made before the indexes gets them, filled, at its first start, and one made
// otherwise gets them made afresh; a database that has them is not written to.
void TestTextIndex::upgradeMakesAndFillsTheIndex() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const bool server = db->isOnServer();
    generate(*db, 50);
    db->exec("INSERT INTO parts (Part, PartNo) VALUES ('Турбокомпресор BMW X3', '11657795499')");
    dropTextIndexes(*db);
    QVERIFY(!db->hasTable("parts_fts"));
    QCOMPARE(store::textIndexProblems(*db).size(), 4);
    const store::UpgradePlan plan = store::planUpgrade(*db);
    QCOMPARE(plan.missingTextIndexes,
             (QStringList{"porychka_fts", "parts_fts", "sndhand_fts", "carsGTP_fts"}));
    store::upgradeSchema(*db);
    QVERIFY(store::planUpgrade(*db).isEmpty());
    QCOMPARE(store::textIndexProblems(*db), QStringList{});
    const auto condition =
        warehouse::partsSearchCondition(*db, {.text = "*bmw x3*", .byName = true});
    QCOMPARE(condition->sql.contains("MATCH"), !server);
    QCOMPARE(
        db->scalar("SELECT PartNo FROM parts WHERE " + condition->sql, condition->binds).toString(),
        QString("11657795499"));
    // A text the index cannot look up keeps the plain path.
    QVERIFY(!warehouse::partsSearchCondition(*db, {.text = "*x3*", .byName = true})
                 ->sql.contains("MATCH"));

    // An index made otherwise, by an earlier version, is made afresh.
    if (server) {
        db->exec("DROP INDEX parts_fts");
        db->exec("CREATE INDEX parts_fts ON parts USING gin (Part gin_trgm_ops, PartNo "
                 "gin_trgm_ops, catalogs gin_trgm_ops, barcode gin_trgm_ops)");
    } else {
        db->exec("DROP VIEW parts_fts_source");
        db->exec("CREATE VIEW parts_fts_source AS SELECT id, Part, PartNo, catalogs, barcode, "
                 "Opis, NULL AS unfolded FROM parts");
    }
    QCOMPARE(store::planUpgrade(*db).missingTextIndexes, QStringList{"parts_fts"});
    store::upgradeSchema(*db);
    QVERIFY(store::planUpgrade(*db).isEmpty());
    QCOMPARE(store::textIndexProblems(*db), QStringList{});
}

namespace {

// A connection of the tests' own (administrating) server user to one of its databases.
class ServerAdmin {
public:
    ServerAdmin(const store::ServerLocation& server, const QString& database)
        : name_(QUuid::createUuid().toString()) {
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", name_);
        db.setHostName(server.host);
        db.setPort(server.port);
        db.setUserName(server.user);
        db.setPassword(server.password);
        db.setDatabaseName(database);
        db.open();
    }
    ~ServerAdmin() {
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    // The engine's complaint, empty when the statement ran.
    QString exec(const QString& sql) const {
        QSqlQuery q(QSqlDatabase::database(name_, false));
        return q.exec(sql) ? QString() : q.lastError().text() + " (" + sql + ")";
    }

private:
    QString name_;
};

} // namespace

// A user who may not create the trigram extension gets a database that searches every row,
// and nothing is found missing at each start; once the extension is there, the next start
// makes the indexes.
void TestTextIndex::serverWithoutTheExtensionStillSearches() {
    auto admin = TestEnvironment::testServer();
    if (!admin)
        QSKIP("no server given (WORKSHOP_TEST_POSTGRESQL)");
    const QString suffix = QUuid::createUuid().toString(QUuid::Id128);
    store::ServerLocation clerk = *admin;
    clerk.user = "clerk_" + suffix;
    clerk.password.clear();
    clerk.database = "limited_" + suffix;
    admin->database = clerk.database;
    {
        ServerAdmin server(*admin, "postgres");
        QCOMPARE(server.exec("CREATE ROLE " + clerk.user + " LOGIN"), QString());
        QCOMPARE(server.exec("CREATE DATABASE " + clerk.database +
                             " TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C.UTF-8' "
                             "LC_CTYPE 'C.UTF-8'"),
                 QString());
    }
    const auto cleanUp = qScopeGuard([&] {
        store::Database::dropServerDatabase(*admin);
        ServerAdmin(*admin, "postgres").exec("DROP ROLE " + clerk.user);
    });
    // The database's owner keeps CREATE on the database to itself; the clerk may make tables.
    QCOMPARE(
        ServerAdmin(*admin, clerk.database).exec("GRANT CREATE ON SCHEMA public TO " + clerk.user),
        QString());

    auto db = store::Database::createServer(clerk);
    QVERIFY(!store::textIndexesCanBeMade(*db));
    QVERIFY(store::planUpgrade(*db).isEmpty());
    QCOMPARE(store::textIndexProblems(*db), QStringList{});
    QVERIFY(!db->dialect().indexNames(db->connection()).contains("porychka_fts"));
    db->exec("INSERT INTO porychka (idPor, clientnames) VALUES (1, 'Иван Петров'), "
             "(2, 'Мария Иванова')");
    const auto petrov = orders::criteriaSelection(*db, {.names = "петров"});
    QCOMPARE(ids(*db, orders::registerQuery(*petrov), petrov->binds), Ids{1});

    QCOMPARE(ServerAdmin(*admin, clerk.database).exec("CREATE EXTENSION pg_trgm"), QString());
    QVERIFY(store::textIndexesCanBeMade(*db));
    QCOMPARE(store::planUpgrade(*db).missingTextIndexes,
             (QStringList{"porychka_fts", "parts_fts", "sndhand_fts", "carsGTP_fts"}));
    store::upgradeSchema(*db);
    QVERIFY(store::planUpgrade(*db).isEmpty());
    QCOMPARE(store::textIndexProblems(*db), QStringList{});
    QCOMPARE(ids(*db, orders::registerQuery(*petrov), petrov->binds), Ids{1});
    db.reset();
}

QTEST_MAIN(TestTextIndex)
#include "test_text_index.moc"
