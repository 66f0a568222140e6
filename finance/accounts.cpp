/*
 * Routes every account operation to the supplier side (`payments`, `idDost`, warehouse suppliers,
 * store::supplierBalances, store::postSupplierDebt) or the client-firm side (`payClient`,
 * `idName`, invoicing firms, store::clientBalances, store::postClientDebt) according to
 * AccountKind. accountRows turns each signed record into a charged or a paid column, and
 * accountBalances supplies the per-currency totals that debtExceededBy checks against.
 * recordAccountPayment runs checkPaymentEntry, opens one transaction, confirms the partner still
 * exists, rechecks the debt unless the overpayment was accepted, posts the ledger record and the
 * cash record, and commits. ledgerAmount and cashAmount derive both signed amounts from the same
 * rounded amount.
 */
#include "finance/accounts.h"

#include "invoicing/client_firms.h"
#include "store/currency.h"
#include "store/database.h"
#include "store/ledger.h"
#include "store/list_query.h"
#include "store/money.h"
#include "store/transaction.h"
#include "warehouse/suppliers.h"

#include <algorithm>
#include <cmath>

namespace finance {

namespace {

// Half a stotinka: amounts kept to hundredths compare within it.
constexpr double kHalfCent = 0.005;

} // namespace

QList<AccountPartner> accountPartners(store::Database& db, AccountKind kind) {
    QList<AccountPartner> partners;
    if (kind == AccountKind::Suppliers) {
        for (const warehouse::Supplier& s : warehouse::suppliers(db))
            partners.append({s.id, s.name});
    } else {
        for (const invoicing::FirmName& f : invoicing::firmNames(db))
            partners.append({f.id, f.name});
    }
    return partners;
}

std::optional<QString> accountPartnerName(store::Database& db, AccountKind kind, qint64 id) {
    if (kind == AccountKind::Suppliers) {
        if (const auto supplier = warehouse::loadSupplier(db, id))
            return supplier->name;
        return std::nullopt;
    }
    if (const auto firm = invoicing::loadFirm(db, id))
        return firm->name;
    return std::nullopt;
}

QStringList accountHeaders() {
    return {QStringLiteral("№"),         QStringLiteral("Дата"),    QStringLiteral("Час"),
            QStringLiteral("Начислено"), QStringLiteral("Платено"), QStringLiteral("Основание"),
            QStringLiteral("Валута")};
}

// Only fixed literals go into %1 and %2; the partner and the period are bound values, and both
// period bounds are inclusive. A positive Suma appears as charged with paid NULL, so 12.5 gives
// 12.5 and empty. Any other Suma appears only as paid: -3 gives empty and 3, and 0 gives empty and
// 0. Ties on date and time fall back to id descending, which keeps the order fixed.
QSqlQuery accountRows(store::Database& db, AccountKind kind, qint64 partnerId,
                      const store::Period& period) {
    const bool suppliers = kind == AccountKind::Suppliers;
    // 0 - Suma rather than -Suma: a zero amount shows as 0, not as -0.
    return store::listQuery(
        db,
        QStringLiteral("SELECT r.id, r.Data, r.Chas, CASE WHEN r.Suma > 0 THEN r.Suma END, "
                       "CASE WHEN r.Suma > 0 THEN NULL ELSE 0 - r.Suma END, r.Notes, cur.Currency "
                       "FROM %1 r LEFT JOIN currencies cur ON cur.idCur = r.idVal "
                       "WHERE r.%2 = :partner AND r.Data >= :from AND r.Data <= :to "
                       "ORDER BY r.Data DESC, r.Chas DESC, r.id DESC")
            .arg(suppliers ? QStringLiteral("payments") : QStringLiteral("payClient"),
                 suppliers ? QStringLiteral("idDost") : QStringLiteral("idName")),
        {{QStringLiteral("partner"), partnerId},
         {QStringLiteral("from"), period.from},
         {QStringLiteral("to"), period.to}});
}

store::CurrencyAmounts accountBalances(store::Database& db, AccountKind kind, qint64 partnerId) {
    return kind == AccountKind::Suppliers ? store::supplierBalances(db, partnerId)
                                          : store::clientBalances(db, partnerId);
}

QString entryTypeText(AccountKind kind, EntryType type) {
    if (kind == AccountKind::Suppliers) {
        return type == EntryType::Settle ? QStringLiteral("Плащане към доставчик")
                                         : QStringLiteral("Получаване от доставчик");
    }
    return type == EntryType::Settle ? QStringLiteral("Плащане от клиент")
                                     : QStringLiteral("Изплащане на клиент");
}

QStringList entryTypeTexts(AccountKind kind) {
    return {entryTypeText(kind, EntryType::Settle), entryTypeText(kind, EntryType::Owe)};
}

// Settle shrinks the debt, so it is negative and Owe is positive: a settle of 25 gives -25, an owe
// of 25 gives +25. The rounded amount is used, so the record matches what checkPaymentEntry
// accepted.
double ledgerAmount(const PaymentEntry& entry) {
    const double amount = store::roundMoney(entry.amount);
    return entry.type == EntryType::Settle ? -amount : amount;
}

// Supplier settle of 25: ledger -25 and cash -25, as money leaves the till. Client settle of 25:
// ledger -25 but cash +25, as money comes in.
double cashAmount(AccountKind kind, const PaymentEntry& entry) {
    const double ledger = ledgerAmount(entry);
    return kind == AccountKind::Suppliers ? ledger : -ledger;
}

QString cashNote(AccountKind kind, EntryType type, const QString& partnerName) {
    return entryTypeText(kind, type) + QStringLiteral(" - ") + partnerName;
}

QString positiveAmountMessage() {
    return QStringLiteral("Моля въведете положително число!");
}

QString reasonMessage() {
    return QStringLiteral("Моля въведете основание за транзакцията на сумата!");
}

// The first failing check decides the refusal, so a bad amount hides a missing reason or currency.
// An amount that is positive but that roundMoney brings to zero or below is refused as not
// positive, before the hundredths check runs.
std::optional<AccountRefusal> checkPaymentEntry(const PaymentEntry& entry) {
    using Field = AccountRefusal::Field;
    if (!std::isfinite(entry.amount) || entry.amount <= 0 || store::roundMoney(entry.amount) <= 0)
        return AccountRefusal{positiveAmountMessage(), Field::Amount};
    if (!store::hasAtMostHundredths(entry.amount))
        return AccountRefusal{store::hundredthsMessage(), Field::Amount};
    if (entry.reason.trimmed().isEmpty())
        return AccountRefusal{reasonMessage(), Field::Reason};
    if (!store::isCurrencyCode(entry.currency))
        return AccountRefusal{QStringLiteral("Моля изберете валута!"), Field::Currency};
    return std::nullopt;
}

std::optional<double> debtExceededBy(store::Database& db, AccountKind kind, qint64 partnerId,
                                     const PaymentEntry& entry) {
    if (entry.type != EntryType::Settle)
        return std::nullopt;
    const double debt = std::max(0.0, accountBalances(db, kind, partnerId).of(entry.currency));
    // The half-stotinka margin lets a balance summed as, for example, 99.999999 still accept a
    // payment of 100.00.
    if (store::roundMoney(entry.amount) > debt + kHalfCent)
        return debt;
    return std::nullopt;
}

std::optional<AccountRefusal> recordAccountPayment(store::Database& db, AccountKind kind,
                                                   qint64 partnerId, const PaymentEntry& entry,
                                                   int userId, const QDateTime& at) {
    // Checked again because a caller can reach this without the window's own checks.
    if (auto refusal = checkPaymentEntry(entry))
        return refusal;
    // The transaction is opened before the partner and the debt are read, so these reads and both
    // postings form one unit. Each refusal below returns before any posting and before commit.
    store::Transaction tx(db);
    // The name is needed twice: to refuse when the partner is gone, and for the cash note.
    const std::optional<QString> name = accountPartnerName(db, kind, partnerId);
    if (!name) {
        return AccountRefusal{kind == AccountKind::Suppliers
                                  ? QStringLiteral("Доставчикът вече не съществува: изтрит е "
                                                   "от друго работно място.\nТранзакцията не е "
                                                   "записана.")
                                  : QStringLiteral("Фирмата-клиент вече не съществува: изтрита е "
                                                   "от друго работно място.\nТранзакцията не е "
                                                   "записана."),
                              AccountRefusal::Field::Partner};
    }
    // When the user already agreed to the overpayment, the debt is not checked again.
    if (!entry.overpaymentAccepted) {
        if (const auto owed = debtExceededBy(db, kind, partnerId, entry)) {
            return AccountRefusal{
                QStringLiteral("Задължението е променено от друго работно място и вече е %1 %2: "
                               "сумата е по-голяма от него.\nТранзакцията не е записана.")
                    .arg(store::formatMoney(*owed), store::currencyText(entry.currency)),
                AccountRefusal::Field::Amount};
        }
    }
    // Only the ledger record gets the reason. The cash record gets the entry type and the partner
    // name from cashNote.
    const QString reason = entry.reason.trimmed();
    if (kind == AccountKind::Suppliers) {
        store::postSupplierDebt(db, {ledgerAmount(entry), entry.currency, reason, int(partnerId)},
                                at);
    } else {
        store::postClientDebt(db, {ledgerAmount(entry), entry.currency, reason, int(partnerId)},
                              at);
    }
    // Same timestamp as the ledger posting. The cash record also carries the user who entered it.
    store::postCash(
        db, {cashAmount(kind, entry), entry.currency, cashNote(kind, entry.type, *name), userId},
        at);
    // Commits only after both postings, so the account and the cash book change together.
    tx.commit();
    return std::nullopt;
}

} // namespace finance
