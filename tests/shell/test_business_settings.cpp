/*
 * Checks how the business settings are loaded from and saved to the database. The first load of a
 * new database writes five default rows, and each setter writes through at once, so a later load
 * on another connection sees the change. A save made from a stale copy changes only its own key.
 * The tests also cover taking over an old prefs table, ensure-style defaults that never overwrite,
 * a store mode that depends on a saved list of databases, fallback to defaults on unreadable text,
 * and the switch to euro that converts the stored fees.
 */
#include "shell/business_settings.h"
#include "store/database.h"
#include "support/test_environment.h"

#include <QDate>
#include <QTest>

using namespace shell;
using testing::TestEnvironment;

// Qt test cases for the business settings, each on a fresh database from TestEnvironment.
class TestBusinessSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newDatabaseGetsTheFirstDefaults();
    void changesAreSavedAndSeenByTheNextReader();
    void aStaleCopyChangesOnlyItsOwnValue();
    void oldPrefsTableIsTakenOverAndDropped();
    void dialogDefaultsDoNotOverwrite();
    void externalStoreCountsOnlyWithAList();
    void unreadableTextGivesDefaults();
    void startInEuroConvertsTheFees_data();
    void startInEuroConvertsTheFees();
};

void TestBusinessSettings::newDatabaseGetsTheFirstDefaults() {
    TestEnvironment env;
    auto db = env.newDatabase();
    // A fresh database has no settings row yet, so the defaults seen below come from load itself.
    QVERIFY(db->scalar("SELECT count(*) FROM connect WHERE id = 1").toInt() == 0);
    const BusinessSettings settings = BusinessSettings::load(*db);
    QStringList keys;
    for (const SettingRow& row : settings.rows())
        keys << row.key;
    // The first load writes exactly these five keys in this order; later keys are appended by
    // setters, as the next test's count of six shows.
    QCOMPARE(keys, QStringList({"FirstTimeMonth", "FirstTimeYear", "Taksa", "Prices", "Currency"}));
    QCOMPARE(settings.firstMonth(), QDate::currentDate().month());
    QCOMPARE(settings.firstYear(), QDate::currentDate().year());
    // The service fee reads the Taksa key, stored as zero by default; a currency of 0 means no
    // foreign currencies.
    QCOMPARE(settings.serviceFee(), 0.0);
    QVERIFY(!settings.foreignCurrencies());
    // Keys the dialog adds later read as their defaults meanwhile.
    QVERIFY(!settings.has("TaksaGTP"));
    // inspectionFee falls back to 20 while its key is absent; the euro test converts this same
    // default to 10.23.
    QCOMPARE(settings.inspectionFee(), 20.0);
    // Loading also writes the defaults into the Special column of connect row 1.
    QVERIFY(!db->scalar("SELECT Special FROM connect WHERE id = 1").toString().isEmpty());
}

void TestBusinessSettings::changesAreSavedAndSeenByTheNextReader() {
    TestEnvironment env;
    auto db = env.newDatabase();
    BusinessSettings settings = BusinessSettings::load(*db);
    // Each setter takes the database and saves at once; nothing waits for a separate save call.
    settings.setInt(*db, settingKeys::currency, 1);
    settings.setNum(*db, settingKeys::taksa, 12.5);
    settings.setInt(*db, settingKeys::workByTime, 1); // a key not there before
    const BusinessSettings again = BusinessSettings::load(*db);
    QVERIFY(again.foreignCurrencies());
    QCOMPARE(again.serviceFee(), 12.5);
    QVERIFY(again.workByTime());
    // Five first defaults plus the one new key.
    QCOMPARE(again.rows().size(), 6);
}

// Two workstations loaded the settings at their start; each saves a different value. Neither
// writes its stale copy of the other's value back over it.
void TestBusinessSettings::aStaleCopyChangesOnlyItsOwnValue() {
    TestEnvironment env;
    auto db = env.newDatabase();
    // A second connection to the same database, used as another workstation.
    auto other = env.otherWorkstation();
    BusinessSettings here = BusinessSettings::load(*db);
    BusinessSettings there = BusinessSettings::load(*other);
    there.setNum(*other, settingKeys::taksa, 5.11);
    // This copy was loaded before the other workstation saved its fee; its save must not write
    // that stale fee back.
    here.setInt(*db, settingKeys::useSn, 1);
    const BusinessSettings stored = BusinessSettings::load(*db);
    QCOMPARE(stored.serviceFee(), 5.11);
    QVERIFY(stored.useSerialNumbers());
    // The copy that saved sees what is stored now.
    QCOMPARE(here.serviceFee(), 5.11);
}

void TestBusinessSettings::oldPrefsTableIsTakenOverAndDropped() {
    TestEnvironment env;
    auto db = env.newDatabase();
    // The auto-number column type comes from the database's dialect, so the statement suits the
    // engine in use.
    db->exec("CREATE TABLE prefs (id " + db->dialect().columnType(store::ColumnType::AutoNumber) +
             ", \"key\" VARCHAR(50), str VARCHAR(50), num DOUBLE PRECISION, \"int\" INTEGER, "
             "reg VARCHAR(50))");
    // Each old row fills only the column of its kind: num for the fee, int for the currency.
    db->exec("INSERT INTO prefs (\"key\", num) VALUES ('Taksa', 15)");
    db->exec("INSERT INTO prefs (\"key\", \"int\") VALUES ('Currency', 1)");
    const BusinessSettings settings = BusinessSettings::load(*db);
    QCOMPARE(settings.serviceFee(), 15.0);
    QVERIFY(settings.foreignCurrencies());
    QCOMPARE(settings.rows().size(), 2); // taken over as they were, no defaults added
    // The old table is dropped once taken over, and a second load still reads the taken-over value
    // from the new place.
    QVERIFY(!db->hasTable("prefs"));
    QCOMPARE(BusinessSettings::load(*db).serviceFee(), 15.0);
}

void TestBusinessSettings::dialogDefaultsDoNotOverwrite() {
    TestEnvironment env;
    auto db = env.newDatabase();
    BusinessSettings settings = BusinessSettings::load(*db);
    settings.setNum(*db, settingKeys::taksaGtp, 35);
    // ensureNum leaves the stored 35 alone; its 20 applies only to a missing key.
    settings.ensureNum(*db, settingKeys::taksaGtp, 20);
    // ensureInt on a missing key adds it.
    settings.ensureInt(*db, settingKeys::useSn, 0);
    QCOMPARE(settings.inspectionFee(), 35.0);
    QVERIFY(settings.has("UseSN"));
    QCOMPARE(BusinessSettings::load(*db).inspectionFee(), 35.0);
}

void TestBusinessSettings::externalStoreCountsOnlyWithAList() {
    TestEnvironment env;
    auto db = env.newDatabase();
    BusinessSettings settings = BusinessSettings::load(*db);
    settings.setInt(*db, settingKeys::store, 2);
    // Store mode 2 counts only once a list of external databases is saved; until then it reads as
    // 0.
    QCOMPARE(settings.storeMode(*db), 0);
    // The second path has spaces at both ends and inside; the read-back below shows only the ends
    // are trimmed.
    saveExternalDatabases(*db, {"/data/micro1.db", " /data/micro 2.db "});
    QCOMPARE(settings.storeMode(*db), 2);
    QCOMPARE(externalDatabases(*db), QStringList({"/data/micro1.db", "/data/micro 2.db"}));
    saveExternalDatabases(*db, {});
    QCOMPARE(settings.storeMode(*db), 0);
}

void TestBusinessSettings::unreadableTextGivesDefaults() {
    TestEnvironment env;
    auto db = env.newDatabase();
    // Row 1 exists, but its text cannot be read as settings.
    db->exec("INSERT INTO connect (id, Special) VALUES (1, 'not,json,at,all')");
    const BusinessSettings settings = BusinessSettings::load(*db);
    // Unreadable text is replaced by the five first defaults, and they survive a round trip
    // through toText and fromText.
    QCOMPARE(settings.rows().size(), 5);
    QVERIFY(BusinessSettings::fromText(settings.toText()).size() == 5);
}

void TestBusinessSettings::startInEuroConvertsTheFees_data() {
    QTest::addColumn<bool>("feesStored");
    QTest::addColumn<QList<double>>("euro"); // service fee, inspection fee, technician's share
    // No fees stored: the service fee and the technician's share stay 0, and the inspection fee's
    // default 20 becomes 10.23.
    QTest::newRow("the first defaults") << false << QList<double>{0, 10.23, 0};
    // Stored 5, 30 and 8 become 2.56, 15.34 and 4.09, each converted at the same rate as the
    // default and rounded to cents.
    QTest::newRow("fees stored in leva") << true << QList<double>{2.56, 15.34, 4.09};
}

// A database born in euro keeps its fees at their euro value, converted from what is stored,
// not from a copy loaded earlier, and says that it never kept leva.
void TestBusinessSettings::startInEuroConvertsTheFees() {
    QFETCH(bool, feesStored);
    QFETCH(QList<double>, euro);
    TestEnvironment env;
    auto db = env.newDatabase();
    // Loaded before the other workstation writes the fees, so this copy still holds the defaults.
    BusinessSettings here = BusinessSettings::load(*db);
    QVERIFY(!here.euroFromStart());
    if (feesStored) {
        auto other = env.otherWorkstation();
        BusinessSettings there = BusinessSettings::load(*other);
        // Written through another connection after here was loaded; startInEuro must convert these
        // stored values, not here's copy.
        there.setNum(*other, settingKeys::taksa, 5);
        there.setNum(*other, settingKeys::taksaGtp, 30);
        there.setNum(*other, settingKeys::clerkGtp, 8);
    }
    here.startInEuro(*db);
    // Both the copy that converted and a fresh load must show the euro values and the flag.
    for (const BusinessSettings& s : {here, BusinessSettings::load(*db)}) {
        QCOMPARE(s.serviceFee(), euro[0]);
        QCOMPARE(s.inspectionFee(), euro[1]);
        QCOMPARE(s.inspectionClerkAmount(), euro[2]);
        QVERIFY(s.euroFromStart());
        QCOMPARE(s.firstYear(), QDate::currentDate().year()); // the rest is kept
    }
}

QTEST_MAIN(TestBusinessSettings)
#include "test_business_settings.moc"
