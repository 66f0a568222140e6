#include "finance/euro_changeover.h"

#include "shell/business_settings.h"
#include "shell/open_windows.h"
#include "shell/own_data.h"
#include "store/currency.h"
#include "store/database.h"
#include "store/ledger.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "store/sql_values.h"
#include "store/transaction.h"

#include <QDateTime>
#include <QHash>
#include <QSqlQuery>
#include <cmath>

namespace finance {

namespace {

enum class Rounding { HalfUp, OwedToEmployee };

// One kind of record the changeover converts: the amounts in columns of the rows matching where,
// each at the fixed rate; set is what else those rows get (their currency code or mark).
struct Conversion {
    QString what;
    QString table;
    QString key;
    QStringList columns;
    QString where;
    QString set;
    Rounding rounding = Rounding::HalfUp;
};

const QString kUnpaid = QStringLiteral("(payed IS NULL OR payed = :no)");

QList<Conversion> conversions() {
    const QString marked = QStringLiteral("natVal = 3");
    const QString unpaidOrderLines =
        QStringLiteral("idPor IN (SELECT idPor FROM porychka WHERE ") + kUnpaid + QLatin1Char(')');
    return {
        {QStringLiteral("Покупни цени на частите"),
         QStringLiteral("parts"),
         QStringLiteral("id"),
         {QStringLiteral("inPrice")},
         QStringLiteral("COALESCE(ipVal, 1) = 1"),
         QStringLiteral("ipVal = 3")},
        {QStringLiteral("Продажни цени на частите"),
         QStringLiteral("parts"),
         QStringLiteral("id"),
         {QStringLiteral("outPrice"), QStringLiteral("salePrice")},
         QStringLiteral("COALESCE(opVal, 1) = 1"),
         QStringLiteral("opVal = 3")},
        {QStringLiteral("Части в неплатени поръчки"),
         QStringLiteral("PartsInPor"),
         QStringLiteral("id"),
         {QStringLiteral("priceLV")},
         unpaidOrderLines,
         {}},
        {QStringLiteral("Труд в неплатени поръчки"),
         QStringLiteral("Jobs_In_Por"),
         QStringLiteral("id"),
         {QStringLiteral("Pr1"), QStringLiteral("Pr2")},
         unpaidOrderLines,
         {}},
        {QStringLiteral("Неплатени поръчки"),
         QStringLiteral("porychka"),
         QStringLiteral("idPor"),
         {QStringLiteral("taksa"), QStringLiteral("sumtrud"), QStringLiteral("sumparts"),
          QStringLiteral("sumall"), QStringLiteral("Pech")},
         kUnpaid,
         marked},
        {QStringLiteral("Действащи договори за обслужване"),
         QStringLiteral("contracts"),
         QStringLiteral("id"),
         {QStringLiteral("Taksa")},
         QStringLiteral("(endDate IS NULL OR endDate >= :day)"),
         marked},
        {QStringLiteral("Неплатени вноски по договори"),
         QStringLiteral("paycontracts"),
         QStringLiteral("id"),
         {QStringLiteral("suma")},
         kUnpaid,
         marked},
        {QStringLiteral("Неуредени гаранционни претенции"),
         QStringLiteral("otchet_warranties"),
         QStringLiteral("id"),
         {QStringLiteral("sumParts"), QStringLiteral("sumTrud"), QStringLiteral("otchParts"),
          QStringLiteral("otchTrud")},
         QStringLiteral("(ready IS NULL OR ready = :no)"),
         marked},
        {QStringLiteral("Неизплатени възнаграждения"),
         QStringLiteral("paymClerks"),
         QStringLiteral("id"),
         {QStringLiteral("suma")},
         kUnpaid,
         marked,
         Rounding::OwedToEmployee},
        // Not yet sold or not yet paid out: either way an amount still to be paid, in euro now.
        {QStringLiteral("Вещи на консигнация, непродадени или неизплатени на собственика"),
         QStringLiteral("sndhand"),
         QStringLiteral("id"),
         {QStringLiteral("dlvPrice"), QStringLiteral("salePrice")},
         QStringLiteral("(payed IS NULL OR payed = :no OR saled IS NULL OR saled = :no)"),
         marked},
        {QStringLiteral("Нефактурирани плащания"),
         QStringLiteral("payNoFact"),
         QStringLiteral("id"),
         {QStringLiteral("suma")},
         QStringLiteral("1 = 1"),
         marked},
        {QStringLiteral("Цени на операциите"),
         QStringLiteral("operations"),
         QStringLiteral("id"),
         {QStringLiteral("clientPrice"), QStringLiteral("workerPrice"),
          QStringLiteral("warrantyPrice")},
         QStringLiteral("1 = 1"),
         {}},
        {QStringLiteral("Цени на бързите услуги"),
         QStringLiteral("short_service"),
         QStringLiteral("id"),
         {QStringLiteral("pr1"), QStringLiteral("pr2")},
         QStringLiteral("1 = 1"),
         {}},
        {QStringLiteral("Заплати и ставки на служителите"),
         QStringLiteral("clerks"),
         QStringLiteral("id"),
         {QStringLiteral("Pay"), QStringLiteral("pr_n"), QStringLiteral("pr_w")},
         QStringLiteral("1 = 1"),
         {}},
    };
}

// Only the placeholders the condition holds: an engine refuses values it has no place for.
store::Binds conversionBinds(const QString& where, const QDate& day) {
    store::Binds binds;
    if (where.contains(QStringLiteral(":no")))
        binds.insert(QStringLiteral("no"), false);
    if (where.contains(QStringLiteral(":day")))
        binds.insert(QStringLiteral("day"), day);
    return binds;
}

// The rows a conversion changes. Rows that only take the amounts (price lists, order lines)
// count when they hold one; rows that are also marked or recoded count whatever they hold, an
// order in work without lines yet being in euro from now on all the same.
QString rowsOf(const Conversion& c) {
    if (!c.set.isEmpty())
        return c.where;
    QStringList held;
    for (const QString& column : c.columns)
        held << column + QStringLiteral(" <> 0");
    return QStringLiteral("%1 AND (%2)").arg(c.where, held.join(QStringLiteral(" OR ")));
}

qint64 countOf(store::Database& db, const Conversion& c, const QDate& day) {
    const QString where = rowsOf(c);
    return db
        .scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(c.table, where),
                conversionBinds(where, day))
        .toLongLong();
}

double converted(double leva, Rounding rounding) {
    return rounding == Rounding::OwedToEmployee ? store::levaToEuroOwed(leva)
                                                : store::levaToEuro(leva);
}

void convertOrders(store::Database& db, const Conversion& c, const QDate& day);

// Row by row, so that every amount is rounded exactly as levaToEuro rounds it on either engine.
void convert(store::Database& db, const Conversion& c, const QDate& day) {
    if (c.table == QLatin1String("porychka"))
        return convertOrders(db, c, day);
    QStringList read = {c.key};
    read += c.columns;
    QList<QList<QVariant>> rows;
    {
        const QString where = rowsOf(c);
        QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                  .arg(read.join(QStringLiteral(", ")), c.table, where),
                              conversionBinds(where, day));
        while (q.next()) {
            QList<QVariant> row;
            for (int i = 0; i < read.size(); ++i)
                row << q.value(i);
            rows << row;
        }
    }
    QStringList assignments;
    for (int i = 0; i < c.columns.size(); ++i)
        assignments << QStringLiteral("%1 = :v%2").arg(c.columns[i]).arg(i);
    if (!c.set.isEmpty())
        assignments << c.set;
    const QString update = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :key")
                               .arg(c.table, assignments.join(QStringLiteral(", ")), c.key);
    for (const QList<QVariant>& row : std::as_const(rows)) {
        store::Binds binds = {{QStringLiteral("key"), row[0]}};
        for (int i = 0; i < c.columns.size(); ++i) {
            const QVariant value = row[i + 1];
            // An empty amount stays empty: there is nothing to convert.
            binds.insert(QStringLiteral("v%1").arg(i),
                         value.isNull() ? QVariant()
                                        : QVariant(converted(value.toDouble(), c.rounding)));
        }
        db.exec(update, binds);
    }
}

// The sum of the order lines' amounts (already converted) per open order.
QHash<qint64, double> lineSums(store::Database& db, const QString& table, const QString& amount) {
    QHash<qint64, double> sums;
    QSqlQuery q = db.exec(QStringLiteral("SELECT idPor, sum(%1) FROM %2 WHERE idPor IN (SELECT "
                                         "idPor FROM porychka WHERE %3) GROUP BY idPor")
                              .arg(amount, table, kUnpaid),
                          {{QStringLiteral("no"), false}});
    while (q.next())
        sums.insert(q.value(0).toLongLong(), store::amountFromDb(q.value(1)));
    return sums;
}

// An open order's totals become its converted fee and lines less its converted discount, so that
// its documents add up: each amount converted on its own could leave a cent between the total
// and its parts, printed as a discount nobody gave. Runs after the lines are converted.
void convertOrders(store::Database& db, const Conversion& c, const QDate& day) {
    const QHash<qint64, double> parts =
        lineSums(db, QStringLiteral("PartsInPor"), QStringLiteral("amnt * priceLV"));
    const QHash<qint64, double> labour =
        lineSums(db, QStringLiteral("Jobs_In_Por"), QStringLiteral("Pr1"));
    struct Order {
        qint64 id;
        QVariant fee, labour, parts, total, profit;
    };
    QList<Order> orders;
    {
        const QString where = rowsOf(c);
        QSqlQuery q = db.exec(QStringLiteral("SELECT idPor, taksa, sumtrud, sumparts, sumall, "
                                             "Pech FROM porychka WHERE %1")
                                  .arg(where),
                              conversionBinds(where, day));
        while (q.next())
            orders.append({q.value(0).toLongLong(), q.value(1), q.value(2), q.value(3), q.value(4),
                           q.value(5)});
    }
    auto euro = [](const QVariant& leva) {
        return leva.isNull() ? QVariant() : QVariant(store::levaToEuro(leva.toDouble()));
    };
    for (const Order& o : std::as_const(orders)) {
        const double fee = store::levaToEuro(store::amountFromDb(o.fee));
        // An order's totals follow its lines; one without lines of a kind keeps its total of
        // that kind, converted.
        const double partsSum = parts.contains(o.id)
                                    ? store::roundMoney(parts.value(o.id))
                                    : store::levaToEuro(store::amountFromDb(o.parts));
        const double labourSum = labour.contains(o.id)
                                     ? store::roundMoney(labour.value(o.id))
                                     : store::levaToEuro(store::amountFromDb(o.labour));
        QVariant total;
        if (!o.total.isNull()) {
            const double discount =
                store::roundMoney(store::amountFromDb(o.fee) + store::amountFromDb(o.parts) +
                                  store::amountFromDb(o.labour) - store::amountFromDb(o.total));
            total = store::roundMoney(fee + partsSum + labourSum - store::levaToEuro(discount));
        }
        db.exec(QStringLiteral("UPDATE porychka SET taksa = :f, sumtrud = :l, sumparts = :p, "
                               "sumall = :a, Pech = :pr, %1 WHERE idPor = :id")
                    .arg(c.set),
                {{QStringLiteral("f"), euro(o.fee)},
                 {QStringLiteral("l"), o.labour.isNull() ? QVariant() : QVariant(labourSum)},
                 {QStringLiteral("p"), o.parts.isNull() ? QVariant() : QVariant(partsSum)},
                 {QStringLiteral("a"), total},
                 {QStringLiteral("pr"), euro(o.profit)},
                 {QStringLiteral("id"), o.id}});
    }
}

// Every leva balance of the till and of the accounts becomes a pair of records: the leva out,
// their euro in, so that the cash book and the accounts explain themselves.
qint64 pairLevaBalances(store::Database& db, const QDateTime& at, int userId) {
    struct Balance {
        QString ledger;
        qint64 partner;
        double total;
    };
    QList<Balance> balances;
    {
        QSqlQuery q = db.exec(QStringLiteral("SELECT ledger, partner, total FROM ledger_balances "
                                             "WHERE idVal = :leva ORDER BY ledger, partner"),
                              {{QStringLiteral("leva"), store::kLeva}});
        while (q.next())
            balances.append(
                {q.value(0).toString(), q.value(1).toLongLong(), store::amountFromDb(q.value(2))});
    }
    qint64 pairs = 0;
    for (const Balance& b : std::as_const(balances)) {
        if (std::fabs(b.total) < 0.005)
            continue;
        const double euro = store::levaToEuro(b.total);
        if (b.ledger == QLatin1String("kasa")) {
            store::postCash(db, {-b.total, store::kLeva, kChangeoverNote, userId}, at);
            store::postCash(db, {euro, store::kEur, kChangeoverNote, userId}, at);
        } else if (b.ledger == QLatin1String("payments")) {
            const int supplier = int(b.partner);
            store::postSupplierDebt(db, {-b.total, store::kLeva, kChangeoverNote, supplier}, at);
            store::postSupplierDebt(db, {euro, store::kEur, kChangeoverNote, supplier}, at);
        } else if (b.ledger == QLatin1String("payClient")) {
            const int client = int(b.partner);
            store::postClientDebt(db, {-b.total, store::kLeva, kChangeoverNote, client}, at);
            store::postClientDebt(db, {euro, store::kEur, kChangeoverNote, client}, at);
        } else {
            continue;
        }
        ++pairs;
    }
    return pairs;
}

qint64 levaBalances(store::Database& db) {
    return db
        .scalar(QStringLiteral("SELECT count(*) FROM ledger_balances WHERE idVal = :leva AND "
                               "(total > 0.004 OR total < -0.004)"),
                {{QStringLiteral("leva"), store::kLeva}})
        .toLongLong();
}

// The rows of the changeover's own day written before it, in leva though their date says euro;
// and those without a date (a tool bought on no day given), which read as euro from now on.
void markTheDaysLevaRows(store::Database& db, const QDate& day) {
    for (const store::NationalAmountsTable& t : store::tablesInNationalCurrency())
        db.exec(QStringLiteral("UPDATE %1 SET %2 = :leva WHERE %2 IS NULL AND "
                               "(%3 >= :day OR %3 IS NULL)")
                    .arg(QLatin1String(t.table), store::kNationalMark, QLatin1String(t.dateColumn)),
                {{QStringLiteral("leva"), store::kLeva}, {QStringLiteral("day"), day}});
}

// From the first day in euro, a rate row is the price of a dollar in euro, and of a euro, 1.
void writeEuroRates(store::Database& db, const QDate& day) {
    const auto latest = store::latestRates(db);
    if (!latest)
        return; // a workshop that never kept foreign currencies needs none
    const double usd = std::round(latest->usd / store::kLevaPerEuro * 1e6) / 1e6;
    db.exec(QStringLiteral("DELETE FROM valcourse WHERE Data >= :day"),
            {{QStringLiteral("day"), day}});
    db.exec(QStringLiteral("INSERT INTO valcourse (Data, USD, EUR) VALUES (:day, :usd, 1)"),
            {{QStringLiteral("day"), day}, {QStringLiteral("usd"), usd}});
}

void convertSettings(store::Database& db) {
    shell::BusinessSettings settings = shell::BusinessSettings::load(db);
    for (const QString& key :
         {shell::settingKeys::taksa, shell::settingKeys::taksaGtp, shell::settingKeys::clerkGtp}) {
        if (settings.has(key))
            settings.setNum(db, key, store::levaToEuro(settings.numValue(key)));
    }
}

// A salary window open elsewhere shows, and would pay, amounts worked out in leva while the
// books move to euro. The marks say where and since when.
std::optional<QString> salaryWindowRefusal(store::Database& db, const QString& station) {
    const QList<shell::OpenWindow> open =
        shell::windowOpenElsewhere(db, shell::kSalaryWindow, station, QDateTime::currentDateTime());
    if (open.isEmpty())
        return std::nullopt;
    QStringList lines;
    for (const shell::OpenWindow& w : open)
        lines << QStringLiteral("Прозорецът за заплати е отворен на работно място „%1“ от %2.")
                     .arg(w.stationName.isEmpty() ? w.station : w.stationName,
                          w.since.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
    lines << QStringLiteral("Затворете го там и опитайте отново. Ако програмата на това място е "
                            "спряла, без да го затвори, опитайте отново след %1 минути.")
                 .arg(shell::kMarkStaleSeconds / 60);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// This workstation's own salary window is not counted: the main window keeps the settings, and
// with them the changeover, closed while it is open, so a mark of this workstation found here is
// a leftover of a run that stopped without closing the window.
std::optional<QString> changeoverRefusal(store::Database& db, const QDate& day,
                                         const QString& station) {
    if (const auto since = store::euroSince(db))
        return QStringLiteral("Счетоводството вече се води в евро от %1.")
            .arg(since->toString(QStringLiteral("dd.MM.yyyy")));
    if (!day.isValid() || day < store::kEuroIntroduced)
        return QStringLiteral("Преминаването към евро е възможно от 01.01.2026.");
    const qint64 pending = db.scalar(QStringLiteral("SELECT count(*) FROM tmpSales")).toLongLong();
    if (pending > 0)
        return QStringLiteral("Има незавършени стокови разписки (%1 реда). Завършете или "
                              "откажете ги на всички работни места и опитайте отново.")
            .arg(pending);
    if (auto salaries = salaryWindowRefusal(db, station))
        return salaries;
    if (shell::loadOwnData(db).name.trimmed().isEmpty())
        return QStringLiteral("Липсват данните на фирмата. Попълнете ги от \"Собствени данни\" "
                              "и опитайте отново.");
    if (shell::BusinessSettings::load(db).foreignCurrencies() && !store::ratesOf(db, day))
        return QStringLiteral("Няма валутни курсове за %1. Въведете ги и опитайте отново.")
            .arg(day.toString(QStringLiteral("dd.MM.yyyy")));
    return std::nullopt;
}

QList<ChangeoverCount> changeoverCounts(store::Database& db, const QDate& day) {
    QList<ChangeoverCount> counts;
    counts.append({QStringLiteral("Салда в лева на касата и сметките"), levaBalances(db)});
    for (const Conversion& c : conversions())
        counts.append({c.what, countOf(db, c, day)});
    return counts;
}

QList<ChangeoverCount> changeOverToEuro(store::Database& db, const QDate& day, int userId,
                                        const ChangeoverProgress& progress,
                                        const QString& station) {
    const auto tell = [&](const QString& step) {
        if (progress)
            progress(step);
    };
    store::Transaction tx(db);
    // Again inside the transaction: another workstation may have acted since the question.
    if (const auto refusal = changeoverRefusal(db, day, station))
        throw ChangeoverRefused(*refusal);
    QList<ChangeoverCount> done;
    const QDateTime at(day, QTime::currentTime());
    tell(QStringLiteral("Салда в лева на касата и сметките"));
    done.append(
        {QStringLiteral("Салда в лева на касата и сметките"), pairLevaBalances(db, at, userId)});
    for (const Conversion& c : conversions()) {
        tell(c.what);
        const qint64 records = countOf(db, c, day);
        convert(db, c, day);
        done.append({c.what, records});
    }
    tell(QStringLiteral("Настройки, курсове и записи от днес"));
    convertSettings(db);
    markTheDaysLevaRows(db, day);
    writeEuroRates(db, day);
    store::setEuroSince(db, day);
    tx.commit();
    return done;
}

} // namespace finance
