#include "shell/data_clearing.h"

#include "shell/workstation_presence.h"
#include "store/database.h"
#include "store/schema.h"
#include "store/transaction.h"

#include <QSqlQuery>
#include <algorithm>

namespace shell {

namespace {

using Action = ClearingStep::Action;

ClearingStep step(const char* text, const char* table, Action action = Action::DeleteRows) {
    return {QString::fromUtf8(text), QString::fromLatin1(table), action};
}

ClearingGroup group(const char* title, QList<ClearingStep> steps) {
    return {QString::fromUtf8(title), std::move(steps)};
}

// Which groups each group forces.
struct Forcing {
    int group;
    QList<int> forced;
};
const Forcing kForcing[] = {
    {0, {1, 3, 4, 5, 13}},
    {2, {5}},
    {6, {5}},
    {7, {5, 12}},
};

// Rows are cleared in batches, so that the progress moves within a large table too.
constexpr int kBatchRows = 500;

// A step's rows that are still to be cleared, worked through batch by batch.
struct StepWork {
    const ClearingStep* step = nullptr;
    QString key;       // the table's key column
    QString remaining; // condition on the rows still to do; empty: every row
    store::Binds binds{};
    qint64 rows = 0;
};

QString keyOf(const QString& table) {
    if (const store::TableDef* def = store::findTable(table)) {
        for (const store::ColumnDef& column : def->columns) {
            if (column.primaryKey)
                return column.name;
        }
    }
    return {};
}

QString where(const QString& condition) {
    return condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition;
}

QString both(const QString& condition, const QString& more) {
    return condition.isEmpty() ? more
                               : QLatin1Char('(') + condition + QStringLiteral(") AND ") + more;
}

StepWork workOf(store::Database& db, const ClearingStep& s) {
    StepWork work{&s, keyOf(s.table), {}};
    switch (s.action) {
    case Action::DeleteRows:
        break;
    case Action::ZeroStock:
        work.remaining = QStringLiteral("amnt <> 0 OR amnt IS NULL");
        break;
    case Action::KeepFirstClerk: {
        // The administrator stays; a table without one keeps the row that was added last,
        // as deleting from the first row on until one is left does.
        const QVariant admin = db.scalar(QStringLiteral("SELECT id FROM ") + s.table +
                                         QStringLiteral(" WHERE id = 1"));
        const QVariant keep =
            admin.isValid() ? admin : db.scalar(QStringLiteral("SELECT max(id) FROM ") + s.table);
        if (!keep.isValid() || keep.isNull())
            return work; // nobody to delete
        work.remaining = QStringLiteral("id <> :keep");
        work.binds = {{QStringLiteral("keep"), keep}};
        break;
    }
    }
    work.rows = db.scalar(QStringLiteral("SELECT count(*) FROM ") + s.table + where(work.remaining),
                          work.binds)
                    .toLongLong();
    return work;
}

// Clears the next batch of the step's rows, the ones with keys after `after` (which moves on):
// the number of rows cleared, nothing when none were left. The batches go by key ranges, so
// that no batch walks again over the rows the earlier ones cleared.
std::optional<qint64> runBatch(store::Database& db, const StepWork& work, QVariant& after) {
    const QString change =
        work.step->action == Action::ZeroStock
            ? QStringLiteral("UPDATE ") + work.step->table + QStringLiteral(" SET amnt = 0")
            : QStringLiteral("DELETE FROM ") + work.step->table;
    if (work.key.isEmpty()) { // no key to count batches by: all at once
        if (after.isValid())
            return std::nullopt;
        after = true;
        return db.exec(change + where(work.remaining), work.binds).numRowsAffected();
    }
    QString condition = work.remaining;
    store::Binds binds = work.binds;
    if (after.isValid()) {
        condition = both(condition, work.key + QStringLiteral(" > :after"));
        binds.insert(QStringLiteral("after"), after);
    }
    const QVariant last =
        db.scalar(QStringLiteral("SELECT max(%1) FROM (SELECT %1 FROM %2%3 ORDER BY %1 LIMIT %4) b")
                      .arg(work.key, work.step->table, where(condition))
                      .arg(kBatchRows),
                  binds);
    if (last.isNull())
        return std::nullopt;
    binds.insert(QStringLiteral("last"), last);
    after = last;
    return db.exec(change + where(both(condition, work.key + QStringLiteral(" <= :last"))), binds)
        .numRowsAffected();
}

} // namespace

const QList<ClearingGroup>& clearingGroups() {
    static const QList<ClearingGroup> groups = {
        group("Видове резервни части и номенклатура",
              {step("Изтриване на видовете резервни части", "typeParts"),
               step("Изтриване на видовете резервни части", "parts"),
               step("Изтриване на видовете резервни части", "PartSN"),
               step("Изтриване на видовете резервни части", "tmpSales")}),
        // The units that unfinished goods receipts hold go with the rest of the stock (and
        // with the parts): their lines would put them back when the sale is left.
        group("Наличност на резервните части",
              {step("Изтриване на наличността резервни части", "parts", Action::ZeroStock),
               step("Изтриване на наличността резервни части", "PartSN"),
               step("Изтриване на наличността резервни части", "tmpSales")}),
        // The vehicle catalogue goes with the brands and models it is made of.
        group("Артикули, марки и модели автомобили",
              {step("Изтриване на артикули и марки", "art"),
               step("Изтриване на артикули и марки", "marka"),
               step("Изтриване на артикули и марки", "models"),
               step("Изтриване на артикули и марки", "car_modifications")}),
        group("Доставки и задължения към доставчици",
              {step("Изтриване на справка доставки", "sprDost"),
               step("Изтриване на задължения и плащания към доставчици", "payments")}),
        // The goods receipts' numbers and the orders' part movements, work times and warranty
        // claims belong to the sales and orders they describe: left behind they would point at
        // nothing, or at a new order that takes the number again.
        group("Продажби", {step("Изтриване на справка продажби", "sprSales"),
                           step("Изтриване на справка продажби", "saleReceipts")}),
        group("Поръчки",
              {step("Изтриване на поръчки", "porychka"), step("Изтриване на поръчки", "PartsInPor"),
               step("Изтриване на поръчки", "Jobs_In_Por"),
               step("Изтриване на поръчки", "Part_Moves"),
               step("Изтриване на поръчки", "clerks_hours"),
               step("Изтриване на поръчки", "otchet_warranties")}),
        group("Клиенти", {step("Изтриване на клиенти", "clients")}),
        group("Служители (без администратора)",
              {step("Изтриване на служители", "clerks", Action::KeepFirstClerk)}),
        group("Разходи и видовете разходи", {step("Изтриване на разходи", "expenses"),
                                             step("Изтриване на разходи", "typeexpenses")}),
        group("Каса", {step("Изтриване на касата", "kasa")}),
        group("Печалби", {step("Изтриване на печалби", "pech")}),
        group("Валутни курсове", {step("Изтриване на валутни курсове", "valcourse")}),
        group("Плащания и заплати на служителите",
              {step("Изтриване на плащания за служители", "paymClerks"),
               step("Изтриване на плащания за служители", "zaplati")}),
        group("Допълнителни приходи и видовете приходи",
              {step("Изтриване на допълнителни приходи", "prihodi"),
               step("Изтриване на допълнителни приходи", "typepr")}),
        group("Външни ремонти", {step("Изтриване на справка за външни ремонти", "externals")}),
        group("Протоколи за замяна на IMEI",
              {step("Изтриване на протоколите за замяна на IMEI", "replaceSN")}),
        group("Работни операции", {step("Изтриване на видовете работни операции", "opTree"),
                                   step("Изтриване на видовете работни операции", "operations")}),
        group("Видове повреди (Symptom codes)",
              {step("Изтриване на видовете повреди (Symptom codes)", "Sympt_Codes")}),
        group("Заявки за посещения при клиенти",
              {step("Изтриване на заявките за посещения при клиенти", "homevisit")}),
        group("Абонаментни договори и плащанията по тях",
              {step("Изтриване на aбонаментните договори", "contracts"),
               step("Изтриване на плащания по aбонаментни договори", "paycontracts")}),
    };
    return groups;
}

ClearingTicks lockedGroups(const ClearingTicks& ticked) {
    ClearingTicks locked{};
    for (const Forcing& forcing : kForcing) {
        if (!ticked[forcing.group])
            continue;
        for (int forced : forcing.forced)
            locked[forced] = true;
    }
    return locked;
}

ClearingTicks afterUserTick(const ClearingTicks& ticked, int group, bool tick) {
    ClearingTicks next = ticked;
    if (group < 0 || group >= kClearingGroupCount)
        return next;
    if (!tick && lockedGroups(ticked)[group])
        return next;
    next[group] = tick;
    const ClearingTicks locked = lockedGroups(next);
    for (int i = 0; i < kClearingGroupCount; ++i)
        next[i] = next[i] || locked[i];
    return next;
}

QString pendingLinesText(int lines) {
    return lines == 1 ? QStringLiteral("1 ред") : QStringLiteral("%1 реда").arg(lines);
}

int pendingSaleLinesCleared(store::Database& db, const ClearingTicks& ticked) {
    if (!ticked[kPartsGroup] && !ticked[kStockGroup])
        return 0;
    return db.scalar(QStringLiteral("SELECT count(*) FROM tmpSales")).toInt();
}

std::optional<QString> clearData(store::Database& db, const ClearingTicks& ticked,
                                 const ClearingOptions& options, const ClearingProgress& progress) {
    const QList<ClearingGroup>& groups = clearingGroups();
    store::Transaction tx(db);
    // Checked here, where nothing can change any more until the clearing is done.
    if (auto refusal = refusalWhileOthersPresent(db, options.station, kClearingOperation))
        return refusal;
    if (!options.releasePendingSales) {
        if (const int lines = pendingSaleLinesCleared(db, ticked); lines > 0)
            return QStringLiteral("%1 не може да започне: %2 на незавършени продажби със стокова "
                                  "разписка държат части от наличността. Приключете или "
                                  "освободете тези продажби и опитайте отново.")
                .arg(kClearingOperation, pendingLinesText(lines));
    }
    QList<StepWork> work;
    qint64 total = 0;
    for (int g = 0; g < kClearingGroupCount; ++g) {
        if (!ticked[g])
            continue;
        for (const ClearingStep& s : groups.at(g).steps) {
            // A table two groups clear is counted and cleared once; nothing is left to do on
            // a table an earlier step emptied.
            if (std::any_of(work.cbegin(), work.cend(), [&s](const StepWork& w) {
                    return w.step->table == s.table &&
                           (w.step->action == s.action || w.step->action == Action::DeleteRows);
                }))
                continue;
            work.append(workOf(db, s));
            total += work.last().rows;
        }
    }
    qint64 done = 0;
    for (const StepWork& w : work) {
        if (progress)
            progress(w.step->text, done, total);
        qint64 stepDone = 0;
        QVariant after;
        while (const std::optional<qint64> cleared = runBatch(db, w, after)) {
            // Rows that came meanwhile do not take the bar past the end.
            stepDone = std::min(w.rows, stepDone + *cleared);
            if (progress)
                progress(w.step->text, done + stepDone, total);
        }
        done += w.rows;
    }
    if (progress)
        progress(QString(), total, total);
    tx.commit();
    return std::nullopt;
}

} // namespace shell
