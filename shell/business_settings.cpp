/*
 * Keeps the settings every workstation shares as a list of key/value rows, stored as compact JSON
 * in the Special column of connect row 1; row 10 holds the external warehouse paths as
 * newline-separated text. load takes over an older prefs table once, or else parses row 1, and
 * saves the defaults when it finds no rows. Each setter goes through setValue, which rereads row 1
 * inside a transaction, changes one row and writes the whole list back. It updates the in-memory
 * rows only after that write. textOf and fromText are the two directions of the JSON form, and
 * each row keeps only the fields that are set.
 */
#include "shell/business_settings.h"

#include "store/database.h"
#include "store/national_currency.h"
#include "store/transaction.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <algorithm>
#include <utility>

namespace shell {

namespace {

constexpr int kSettingsRow = 1;
constexpr int kExternalDatabasesRow = 10;

// Callers treat an empty result as nothing stored: fromText then gives no rows, and
// externalDatabases gives no paths.
QString connectText(store::Database& db, int id) {
    return db
        .scalar(QStringLiteral("SELECT Special FROM connect WHERE id = :id"),
                {{QStringLiteral("id"), id}})
        .toString();
}

// Updates the row when it exists and inserts it otherwise, so a database without a row 1 or a row
// 10 gets one on the first save; it is also called inside the transactions of load and setValue.
void writeConnect(store::Database& db, int id, const QString& text) {
    store::Transaction tx(db);
    const bool present = db.scalar(QStringLiteral("SELECT count(*) FROM connect WHERE id = :id"),
                                   {{QStringLiteral("id"), id}})
                             .toInt() > 0;
    db.exec(present ? QStringLiteral("UPDATE connect SET Special = :t WHERE id = :id")
                    : QStringLiteral("INSERT INTO connect (id, Special) VALUES (:id, :t)"),
            {{QStringLiteral("id"), id}, {QStringLiteral("t"), text}});
    tx.commit();
}

// Rows come in id order; a NULL num or int column leaves that field unset, so the row is written
// back without it rather than as 0.
QList<SettingRow> readOldPrefs(store::Database& db) {
    QList<SettingRow> rows;
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT \"key\", str, num, \"int\", reg FROM prefs ORDER BY id"));
    while (q.next()) {
        SettingRow row;
        row.key = q.value(0).toString();
        row.str = q.value(1).toString();
        if (!q.value(2).isNull())
            row.num = q.value(2).toDouble();
        if (!q.value(3).isNull())
            row.intValue = q.value(3).toLongLong();
        row.reg = q.value(4).toString();
        rows.append(row);
    }
    return rows;
}

} // namespace

BusinessSettings BusinessSettings::load(store::Database& db) {
    BusinessSettings settings;
    if (db.hasTable(QStringLiteral("prefs"))) {
        // Older databases kept the settings in a table of their own; take them over once.
        store::Transaction tx(db);
        // The rows are saved into connect before prefs is dropped, and both are committed
        // together.
        settings.rows_ = readOldPrefs(db);
        settings.save(db);
        db.exec(QStringLiteral("DROP TABLE prefs"));
        tx.commit();
    } else {
        settings.rows_ = fromText(connectText(db, kSettingsRow));
    }
    // An empty prefs table, an empty row 1 and a row 1 that does not parse as a JSON array all
    // lead here.
    if (settings.rows_.isEmpty())
        settings.fillDefaults(db);
    return settings;
}

namespace {

// The first month and year come from today's date at the moment the defaults are made. The fee
// starts at 0.0, and the price and currency modes start at 0, which singleSalePrice and
// foreignCurrencies read as false.
QList<SettingRow> defaultRows() {
    const QDate today = QDate::currentDate();
    return {
        {settingKeys::firstTimeMonth, {}, std::nullopt, today.month(), {}},
        {settingKeys::firstTimeYear, {}, std::nullopt, today.year(), {}},
        {settingKeys::taksa, {}, 0.0, std::nullopt, {}},
        {settingKeys::prices, {}, std::nullopt, 0, {}},
        {settingKeys::currency, {}, std::nullopt, 0, {}},
    };
}

} // namespace

void BusinessSettings::fillDefaults(store::Database& db) {
    rows_ = defaultRows();
    save(db);
}

// Keys already present keep their values whatever they are; with only Taksa stored, the four other
// default rows are appended and 4 is returned.
int BusinessSettings::addMissingDefaults(store::Database& db) {
    QList<SettingRow> changed = rows_;
    int added = 0;
    for (const SettingRow& row : defaultRows()) {
        if (!has(row.key)) {
            changed.append(row);
            ++added;
        }
    }
    if (added == 0)
        return 0;
    // save writes rows_, so rows_ must hold the new list during the write; the old list is put
    // back if the write throws.
    const QList<SettingRow> before = std::exchange(rows_, changed);
    try {
        save(db);
    } catch (...) {
        rows_ = before; // what is in memory stays what is stored
        throw;
    }
    return added;
}

// Works on a fresh load rather than on rows_, so each conversion starts from what the database
// holds. A fee without a row uses its getter's fallback: an unset TaksaGTP reads as
// kDefaultInspectionFeeLeva and is stored as levaToEuro of it. *this is replaced only after the
// commit.
void BusinessSettings::startInEuro(store::Database& db) {
    store::Transaction tx(db);
    // The fees stored now, converted at the fixed rate as the changeover converts them; a fee
    // without a row is its lev default.
    BusinessSettings changed = load(db);
    changed.setNum(db, settingKeys::taksa, store::levaToEuro(changed.serviceFee()));
    changed.setNum(db, settingKeys::taksaGtp, store::levaToEuro(changed.inspectionFee()));
    changed.setNum(db, settingKeys::clerkGtp, store::levaToEuro(changed.inspectionClerkAmount()));
    changed.setInt(db, settingKeys::euroFromStart, 1);
    tx.commit();
    *this = std::move(changed);
}

// Linear search; with duplicate keys the first row wins. The pointer points into rows_ and is no
// longer valid once rows_ is reassigned.
const SettingRow* BusinessSettings::find(const QString& key) const {
    for (const SettingRow& row : rows_) {
        if (row.key == key)
            return &row;
    }
    return nullptr;
}

bool BusinessSettings::has(const QString& key) const {
    return find(key) != nullptr;
}

// A row that exists but has no int value also gives the fallback, for example Taksa when it holds
// only a num.
qint64 BusinessSettings::intValue(const QString& key, qint64 fallback) const {
    const SettingRow* row = find(key);
    return row && row->intValue ? *row->intValue : fallback;
}

double BusinessSettings::numValue(const QString& key, double fallback) const {
    const SettingRow* row = find(key);
    return row && row->num ? *row->num : fallback;
}

void BusinessSettings::setValue(store::Database& db, const QString& key,
                                const std::function<void(SettingRow&)>& assign) {
    store::Transaction tx(db);
    // The one value changes in what is stored now: another workstation may have saved other
    // values since this copy was loaded, and they must not be written back over.
    QList<SettingRow> changed = fromText(connectText(db, kSettingsRow));
    // Nothing stored yet, or text that does not parse, falls back to this copy's rows so that they
    // are not lost in the write.
    if (changed.isEmpty())
        changed = rows_;
    auto it = std::find_if(changed.begin(), changed.end(),
                           [&](const SettingRow& row) { return row.key == key; });
    if (it == changed.end()) {
        changed.append({key, {}, std::nullopt, std::nullopt, {}});
        it = changed.end() - 1;
    }
    // Only the field the lambda sets changes; the other fields of an existing row stay, so one key
    // can carry both a num and an int.
    assign(*it);
    writeConnect(db, kSettingsRow, textOf(changed));
    tx.commit();
    // The table in memory changes only once the database holds the change.
    rows_ = changed;
}

void BusinessSettings::setInt(store::Database& db, const QString& key, qint64 value) {
    setValue(db, key, [value](SettingRow& row) { row.intValue = value; });
}

void BusinessSettings::setNum(store::Database& db, const QString& key, double value) {
    setValue(db, key, [value](SettingRow& row) { row.num = value; });
}

// Only this copy's rows are checked; when another workstation stored the key after this copy was
// loaded, setInt writes over that stored value.
void BusinessSettings::ensureInt(store::Database& db, const QString& key, qint64 value) {
    if (!has(key))
        setInt(db, key, value);
}

void BusinessSettings::ensureNum(store::Database& db, const QString& key, double value) {
    if (!has(key))
        setNum(db, key, value);
}

// Mode 2 with no external database listed reads as 0; any other value is returned as stored.
int BusinessSettings::storeMode(store::Database& db) const {
    const int mode = int(intValue(settingKeys::store));
    if (mode == 2 && externalDatabases(db).isEmpty())
        return 0;
    return mode;
}

QString BusinessSettings::toText() const {
    return textOf(rows_);
}

// Empty strings and unset numbers are left out of the object, so fromText reads them back as empty
// and unset; a row with only a key becomes an object holding just "key".
QString BusinessSettings::textOf(const QList<SettingRow>& rows) {
    QJsonArray array;
    for (const SettingRow& row : rows) {
        QJsonObject o;
        o.insert(QStringLiteral("key"), row.key);
        if (!row.str.isEmpty())
            o.insert(QStringLiteral("str"), row.str);
        if (row.num)
            o.insert(QStringLiteral("num"), *row.num);
        if (row.intValue)
            o.insert(QStringLiteral("int"), *row.intValue);
        if (!row.reg.isEmpty())
            o.insert(QStringLiteral("reg"), row.reg);
        array.append(o);
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Values that are not objects, and objects without a key, are skipped. num and int are tested with
// contains, so a stored 0 stays set.
QList<SettingRow> BusinessSettings::fromText(const QString& text) {
    QList<SettingRow> rows;
    const QJsonArray array = QJsonDocument::fromJson(text.toUtf8()).array();
    for (const QJsonValue& value : array) {
        const QJsonObject o = value.toObject();
        SettingRow row;
        row.key = o.value(QStringLiteral("key")).toString();
        if (row.key.isEmpty())
            continue;
        row.str = o.value(QStringLiteral("str")).toString();
        if (o.contains(QStringLiteral("num")))
            row.num = o.value(QStringLiteral("num")).toDouble();
        if (o.contains(QStringLiteral("int")))
            row.intValue = o.value(QStringLiteral("int")).toInteger();
        row.reg = o.value(QStringLiteral("reg")).toString();
        rows.append(row);
    }
    return rows;
}

void BusinessSettings::save(store::Database& db) const {
    writeConnect(db, kSettingsRow, toText());
}

QStringList externalDatabases(store::Database& db) {
    QStringList paths;
    // Each line is trimmed and blank lines are dropped, so the text " a \n\n b " gives the two
    // paths a and b.
    for (const QString& line : connectText(db, kExternalDatabasesRow).split(QLatin1Char('\n'))) {
        const QString path = line.trimmed();
        if (!path.isEmpty())
            paths << path;
    }
    return paths;
}

// An empty list stores an empty text, which externalDatabases reads back as no paths; storeMode
// then reports mode 2 as 0.
void saveExternalDatabases(store::Database& db, const QStringList& paths) {
    writeConnect(db, kExternalDatabasesRow, paths.join(QLatin1Char('\n')));
}

} // namespace shell
