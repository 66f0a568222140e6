#include "shell/data_clearing.h"

#include "store/database.h"
#include "store/transaction.h"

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

qint64 rowsOf(store::Database& db, const ClearingStep& s) {
    const QString count = QStringLiteral("SELECT count(*) FROM ") + s.table;
    const qint64 rows = db.scalar(count).toLongLong();
    // The employee who stays is not part of the work.
    return s.action == Action::KeepFirstClerk && rows > 0 ? rows - 1 : rows;
}

void run(store::Database& db, const ClearingStep& s) {
    switch (s.action) {
    case Action::DeleteRows:
        db.exec(QStringLiteral("DELETE FROM ") + s.table);
        break;
    case Action::ZeroStock:
        db.exec(QStringLiteral("UPDATE ") + s.table + QStringLiteral(" SET amnt = 0"));
        break;
    case Action::KeepFirstClerk: {
        // The administrator stays; a table without one keeps the row that was added last,
        // as deleting from the first row on until one is left does.
        const QVariant admin = db.scalar(QStringLiteral("SELECT id FROM ") + s.table +
                                         QStringLiteral(" WHERE id = 1"));
        const QVariant keep =
            admin.isValid() ? admin : db.scalar(QStringLiteral("SELECT max(id) FROM ") + s.table);
        if (keep.isValid() && !keep.isNull())
            db.exec(QStringLiteral("DELETE FROM ") + s.table + QStringLiteral(" WHERE id <> :keep"),
                    {{QStringLiteral("keep"), keep}});
        break;
    }
    }
}

} // namespace

const QList<ClearingGroup>& clearingGroups() {
    static const QList<ClearingGroup> groups = {
        group("Видове резервни части и номенклатура",
              {step("Изтриване на видовете резервни части", "typeParts"),
               step("Изтриване на видовете резервни части", "parts"),
               step("Изтриване на видовете резервни части", "PartSN")}),
        group("Наличност на резервните части",
              {step("Изтриване на наличността резервни части", "parts", Action::ZeroStock),
               step("Изтриване на наличността резервни части", "PartSN")}),
        // The vehicle catalogue goes with the brands and models it is made of.
        group("Артикули, марки и модели автомобили",
              {step("Изтриване на артикули и марки", "art"),
               step("Изтриване на артикули и марки", "marka"),
               step("Изтриване на артикули и марки", "models"),
               step("Изтриване на артикули и марки", "car_modifications")}),
        group("Доставки и задължения към доставчици",
              {step("Изтриване на справка доставки", "sprDost"),
               step("Изтриване на задължения и плащания към доставчици", "payments")}),
        // The goods receipts' numbers and the orders' part movements and work times belong to
        // the sales and orders they describe: left behind they would point at nothing.
        group("Продажби", {step("Изтриване на справка продажби", "sprSales"),
                           step("Изтриване на справка продажби", "saleReceipts")}),
        group("Поръчки",
              {step("Изтриване на поръчки", "porychka"), step("Изтриване на поръчки", "PartsInPor"),
               step("Изтриване на поръчки", "Jobs_In_Por"),
               step("Изтриване на поръчки", "Part_Moves"),
               step("Изтриване на поръчки", "clerks_hours")}),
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

void clearData(store::Database& db, const ClearingTicks& ticked, const ClearingProgress& progress) {
    const QList<ClearingGroup>& groups = clearingGroups();
    store::Transaction tx(db);
    QList<std::pair<const ClearingStep*, qint64>> work;
    qint64 total = 0;
    for (int g = 0; g < kClearingGroupCount; ++g) {
        if (!ticked[g])
            continue;
        for (const ClearingStep& s : groups.at(g).steps) {
            const qint64 rows = rowsOf(db, s);
            work.append({&s, rows});
            total += rows;
        }
    }
    qint64 done = 0;
    for (const auto& [s, rows] : work) {
        if (progress)
            progress(s->text, done, total);
        run(db, *s);
        done += rows;
    }
    if (progress)
        progress(QString(), total, total);
    tx.commit();
}

} // namespace shell
