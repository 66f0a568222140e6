#include "invoicing/invoices.h"

#include "shell/own_data.h"
#include "store/database.h"
#include "store/db_error.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "store/sql_values.h"
#include "store/transaction.h"

#include <QHash>
#include <QRegularExpression>

namespace invoicing {

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

QList<InvoiceLine> linesOf(store::Database& db, const QString& number) {
    QList<InvoiceLine> lines;
    QSqlQuery q = db.exec(QStringLiteral("SELECT Stooka, Amnt, EUPrice, Merka FROM factopis "
                                         "WHERE FactNo = :n ORDER BY id"),
                          {{QStringLiteral("n"), number}});
    while (q.next()) {
        InvoiceLine line{q.value(0).toString(), store::amountFromDb(q.value(1)),
                         store::amountFromDb(q.value(2)), q.value(3).toString(), false};
        line.discount = line.price < 0;
        lines.append(line);
    }
    return lines;
}

StoredInvoice invoiceFromRow(const QSqlQuery& q) {
    StoredInvoice inv;
    inv.id = q.value(0).toLongLong();
    inv.number = q.value(1).toString();
    inv.date = store::dateFromDb(q.value(2));
    inv.clientName = q.value(3).toString();
    inv.clientAdres = q.value(4).toString();
    inv.clientMol = q.value(5).toString();
    inv.clientTaxNo = q.value(6).toString();
    inv.clientBul = q.value(7).toString();
    inv.endSum = store::amountFromDb(q.value(8));
    inv.sumBank = store::amountFromDb(q.value(9));
    inv.deleted = q.value(10).toString().trimmed();
    inv.currency = q.value(11).toInt();
    return inv;
}

QString invoiceColumns(store::Database& db) {
    return QStringLiteral("id, FactNo, data, ClientName, ClientAdres, ClientMOL, ClientNDR, "
                          "ClientBul, EndSum, sumBank, Deleted, ") +
           store::rowCurrencySql(store::euroSince(db), store::kNationalMark,
                                 QStringLiteral("data"));
}

} // namespace

InvoiceTotals invoiceTotals(const QList<InvoiceLine>& lines, bool vatRegistered) {
    double sum = 0;
    for (const InvoiceLine& line : lines)
        sum += line.suma();
    if (!vatRegistered)
        return {0, 0, sum};
    const double total = sum * kVatFactor;
    return {sum, total - sum, total};
}

QList<InvoiceLine> convertedForVat(QList<InvoiceLine> lines, bool nowRegistered) {
    for (InvoiceLine& line : lines)
        line.price = nowRegistered ? line.price / kVatFactor : line.price * kVatFactor;
    return lines;
}

double linePrice(double gross, bool vatRegistered) {
    return vatRegistered ? gross / kVatFactor : gross;
}

QString paddedInvoiceNumber(const QString& digits) {
    static const QRegularExpression number(QStringLiteral("^\\d{1,10}$"));
    const QString t = digits.trimmed();
    if (!number.match(t).hasMatch())
        return {};
    return t.rightJustified(kInvoiceNumberDigits, QLatin1Char('0'));
}

QString paddedInvoiceNumber(qint64 number) {
    return QString::number(number).rightJustified(kInvoiceNumberDigits, QLatin1Char('0'));
}

std::optional<QString> nextInvoiceNumber(store::Database& db) {
    // Numbers are stored with their leading zeros, so the largest text is the largest number.
    const QVariant largest = db.scalar(QStringLiteral("SELECT max(FactNo) FROM FactData"));
    if (largest.isNull() || largest.toString().isEmpty())
        return std::nullopt;
    return paddedInvoiceNumber(largest.toString().toLongLong() + 1);
}

bool invoiceNumberTaken(store::Database& db, const QString& number) {
    return !db.scalar(QStringLiteral("SELECT id FROM FactData WHERE FactNo = :n"),
                      {{QStringLiteral("n"), number}})
                .isNull();
}

QString headerProblem(const InvoiceHeader& h) {
    for (const QString* field :
         {&h.clientName, &h.clientTaxNo, &h.clientBul, &h.clientAdres, &h.clientMol, &h.receiver,
          &h.number, &h.place, &h.clientResponsible}) {
        if (field->trimmed().isEmpty())
            return s("Непълно въведени данни!");
    }
    if (!h.cash && !h.bank)
        return s("Изберете начин на плащане!");
    return {};
}

QString invoiceProblem(const InvoiceHeader& header, const QList<InvoiceLine>& lines,
                       double sumBank) {
    if (const QString p = headerProblem(header); !p.isEmpty())
        return p;
    if (paddedInvoiceNumber(header.number).isEmpty())
        return s("Номерът на фактурата трябва да е от най-много 10 цифри!");
    if (header.bank && header.account.smetka.trimmed().isEmpty())
        return s("Изберете банковата сметка, по която се плаща фактурата!");
    if (lines.isEmpty())
        return s("Фактурата няма нито една позиция!");
    if (lines.size() > kMaxInvoiceLines)
        return s("Можете да въвеждате най-много 15 позиции във фактурата!");
    int discounts = 0;
    for (const InvoiceLine& line : lines) {
        if (line.discount) {
            ++discounts;
            if (line.price >= 0)
                return s("Отстъпката трябва да е положително число!");
            continue;
        }
        if (line.amnt <= 0 || line.price <= 0)
            return s("Позиция \"%1\": количеството и цената трябва да са положителни числа!")
                .arg(line.stoka);
    }
    if (discounts > 1)
        return s("Във фактурата може да има само една отстъпка!");
    const double total = invoiceTotals(lines, header.vatRegistered).total;
    if (store::roundMoney(total) <= 0)
        return s("Не може стойността на фактурата да е отрицателно число или нула!");
    const double bank = header.bank ? sumBank : 0;
    const double cash = total - bank;
    if (header.cash && header.bank &&
        (store::roundMoney(cash) == 0 || store::roundMoney(bank) == 0))
        return s("Отбелязали сте, че фактурата е платена едновременно и по сметка, и в брой,\n"
                 " а едната от сумите е 0");
    if (store::roundMoney(bank) < 0 || store::roundMoney(cash) < 0)
        return s("Сумата по сметка не може да е по-голяма от стойността на фактурата!");
    if (!header.cash && store::roundMoney(cash) != 0)
        return s("Фактурата се плаща само по сметка: сумата по сметка трябва да е цялата "
                 "стойност на фактурата!");
    return {};
}

PaymentSplit initialSplit(double total, bool cash, bool bank) {
    if (bank && !cash)
        return {0, total};
    return {total, 0};
}

QString unbilledGoneMessage() {
    return s("Някои от избраните плащания вече са фактурирани или изтрити от друго работно "
             "място.\nФактурата не е записана; списъкът с плащанията ще бъде обновен.");
}

StoredNumber storeInvoice(store::Database& db, const InvoiceHeader& header,
                          const QList<InvoiceLine>& lines, double sumBank,
                          const QList<qint64>& unbilledIds) {
    if (const QString p = invoiceProblem(header, lines, sumBank); !p.isEmpty())
        throw InvoiceRefused(p);
    if (!shell::hasOwnData(db))
        throw InvoiceRefused(s("Липсват данните на Вашата фирма, които се печатат във "
                               "фактурата!\nВъведете ги от „Данни за фирмата“."));
    const double total = invoiceTotals(lines, header.vatRegistered).total;
    const double bank = header.bank ? sumBank : 0;

    store::Transaction tx(db);
    // Issued after the changeover with a day before it, the invoice is in euro as the payments
    // it bills are.
    const QVariant mark = store::entryCurrency(db, header.date).markValue();
    StoredNumber result{paddedInvoiceNumber(header.number), false};
    auto takeNext = [&] {
        result.number = nextInvoiceNumber(db).value_or(result.number);
        result.renumbered = true;
    };
    if (invoiceNumberTaken(db, result.number))
        takeNext();
    for (int attempt = 0;; ++attempt) {
        try {
            store::Transaction step(db);
            db.exec(QStringLiteral(
                        "INSERT INTO FactData (FactNo, ClientName, ClientAdres, ClientMOL, "
                        "ClientBul, ClientNDR, data, EndSum, sumBank, sumBroy, Deleted, natVal) "
                        "VALUES (:n, :name, :adres, :mol, :bul, :ndr, :d, :total, :bank, :cash, "
                        "'', :mark)"),
                    {{QStringLiteral("n"), result.number},
                     {QStringLiteral("name"), header.clientName.trimmed()},
                     {QStringLiteral("adres"), header.clientAdres.trimmed()},
                     {QStringLiteral("mol"), header.clientMol.trimmed()},
                     {QStringLiteral("bul"), header.clientBul.trimmed()},
                     {QStringLiteral("ndr"), header.clientTaxNo.trimmed()},
                     {QStringLiteral("d"), header.date},
                     {QStringLiteral("total"), total},
                     {QStringLiteral("bank"), bank},
                     {QStringLiteral("cash"), total - bank},
                     {QStringLiteral("mark"), mark}});
            step.commit();
            break;
        } catch (const store::DbError&) {
            // Another workstation stored this number between our look and our insert.
            if (attempt >= 2)
                throw;
            takeNext();
        }
    }
    for (const InvoiceLine& line : lines) {
        db.exec(QStringLiteral("INSERT INTO factopis (FactNo, Stooka, Amnt, EUPrice, Merka) "
                               "VALUES (:n, :s, :a, :p, :m)"),
                {{QStringLiteral("n"), result.number},
                 {QStringLiteral("s"), line.stoka},
                 {QStringLiteral("a"), line.amnt},
                 {QStringLiteral("p"), line.price},
                 {QStringLiteral("m"), line.merka}});
    }
    for (const qint64 id : unbilledIds) {
        // The mark goes with the amount: a payment the changeover converted stays in euro.
        QSqlQuery q = db.exec(QStringLiteral("SELECT idClient, data, opis, suma, natVal FROM "
                                             "payNoFact WHERE id = :id"),
                              {{QStringLiteral("id"), id}});
        if (!q.next() || (header.clientId != 0 && q.value(0).toLongLong() != header.clientId))
            throw InvoiceRefused(unbilledGoneMessage());
        db.exec(QStringLiteral("INSERT INTO invoicedPayments (FactNo, payId, idClient, data, "
                               "opis, suma, natVal) VALUES (:n, :p, :c, :d, :o, :s, :mark)"),
                {{QStringLiteral("n"), result.number},
                 {QStringLiteral("p"), id},
                 {QStringLiteral("c"), q.value(0)},
                 {QStringLiteral("d"), q.value(1)},
                 {QStringLiteral("o"), q.value(2)},
                 {QStringLiteral("s"), q.value(3)},
                 {QStringLiteral("mark"), q.value(4)}});
        QSqlQuery del = db.exec(QStringLiteral("DELETE FROM payNoFact WHERE id = :id"),
                                {{QStringLiteral("id"), id}});
        if (del.numRowsAffected() != 1)
            throw InvoiceRefused(unbilledGoneMessage());
    }
    tx.commit();
    return result;
}

std::optional<StoredInvoice> loadInvoice(store::Database& db, qint64 id) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT ") + invoiceColumns(db) +
                              QStringLiteral(" FROM FactData WHERE id = :id"),
                          {{QStringLiteral("id"), id}});
    if (!q.next())
        return std::nullopt;
    StoredInvoice inv = invoiceFromRow(q);
    inv.lines = linesOf(db, inv.number);
    return inv;
}

void updateReprintedInvoice(store::Database& db, qint64 id, const InvoiceHeader& h,
                            double sumBank) {
    const double bank = h.bank ? sumBank : 0;
    db.exec(QStringLiteral("UPDATE FactData SET ClientName = :name, ClientAdres = :adres, "
                           "ClientMOL = :mol, ClientBul = :bul, ClientNDR = :ndr, sumBank = :bank, "
                           "sumBroy = EndSum - :bank2 WHERE id = :id"),
            {{QStringLiteral("name"), h.clientName.trimmed()},
             {QStringLiteral("adres"), h.clientAdres.trimmed()},
             {QStringLiteral("mol"), h.clientMol.trimmed()},
             {QStringLiteral("bul"), h.clientBul.trimmed()},
             {QStringLiteral("ndr"), h.clientTaxNo.trimmed()},
             {QStringLiteral("bank"), bank},
             {QStringLiteral("bank2"), bank},
             {QStringLiteral("id"), id}});
}

QString cancellationText(const QDate& day) {
    return s("Анулирана на ") + day.toString(QStringLiteral("dd.MM.yyyy"));
}

bool canCancel(const StoredInvoice& invoice, const QDate& today) {
    return !invoice.cancelled() && invoice.date.isValid() &&
           invoice.date >= today.addDays(-kCancelDays);
}

bool cancelInvoice(store::Database& db, qint64 id, const QDate& today) {
    store::Transaction tx(db);
    QSqlQuery mark =
        db.exec(QStringLiteral("UPDATE FactData SET Deleted = :t WHERE id = :id AND "
                               "(Deleted IS NULL OR Deleted = '')"),
                {{QStringLiteral("t"), cancellationText(today)}, {QStringLiteral("id"), id}});
    if (mark.numRowsAffected() != 1)
        return false;
    const QString number = db.scalar(QStringLiteral("SELECT FactNo FROM FactData WHERE id = :id"),
                                     {{QStringLiteral("id"), id}})
                               .toString();
    // The payments go back under their old ids, so that whatever found them by id or text
    // before finds them again.
    QSqlQuery back = db.exec(QStringLiteral("SELECT payId, idClient, data, opis, suma, natVal FROM "
                                            "invoicedPayments WHERE FactNo = :n ORDER BY id"),
                             {{QStringLiteral("n"), number}});
    while (back.next()) {
        db.exec(QStringLiteral("INSERT INTO payNoFact (id, idClient, data, opis, suma, natVal) "
                               "VALUES (:id, :c, :d, :o, :s, :mark)"),
                {{QStringLiteral("id"), back.value(0)},
                 {QStringLiteral("c"), back.value(1)},
                 {QStringLiteral("d"), back.value(2)},
                 {QStringLiteral("o"), back.value(3)},
                 {QStringLiteral("s"), back.value(4)},
                 {QStringLiteral("mark"), back.value(5)}});
    }
    db.exec(QStringLiteral("DELETE FROM invoicedPayments WHERE FactNo = :n"),
            {{QStringLiteral("n"), number}});
    tx.commit();
    return true;
}

QList<StoredInvoice> invoiceRegister(store::Database& db, const std::optional<QDate>& from,
                                     const std::optional<QDate>& to) {
    QStringList where;
    store::Binds binds;
    if (from && from->isValid()) {
        where << QStringLiteral("data >= :from");
        binds.insert(QStringLiteral("from"), *from);
    }
    if (to && to->isValid()) {
        // Dates stored with a time of day still belong to their day.
        where << QStringLiteral("data < :to");
        binds.insert(QStringLiteral("to"), to->addDays(1));
    }
    const QString condition = where.isEmpty()
                                  ? QString()
                                  : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    QList<StoredInvoice> invoices;
    QHash<QString, int> byNumber;
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT ") + invoiceColumns(db) + QStringLiteral(" FROM FactData") +
                    condition + QStringLiteral(" ORDER BY FactNo"),
                binds);
    while (q.next()) {
        invoices.append(invoiceFromRow(q));
        byNumber.insert(invoices.last().number, invoices.size() - 1);
    }
    if (invoices.isEmpty())
        return invoices;
    QSqlQuery lines = db.exec(
        QStringLiteral("SELECT l.FactNo, l.Stooka, l.Amnt, l.EUPrice, l.Merka FROM factopis l "
                       "WHERE l.FactNo IN (SELECT FactNo FROM FactData") +
            condition + QStringLiteral(") ORDER BY l.id"),
        binds);
    while (lines.next()) {
        const auto at = byNumber.constFind(lines.value(0).toString());
        if (at == byNumber.constEnd())
            continue;
        InvoiceLine line{lines.value(1).toString(), store::amountFromDb(lines.value(2)),
                         store::amountFromDb(lines.value(3)), lines.value(4).toString(), false};
        line.discount = line.price < 0;
        invoices[*at].lines.append(line);
    }
    return invoices;
}

QList<UnbilledPayment> unbilledPayments(store::Database& db, qint64 clientId) {
    QList<UnbilledPayment> result;
    QSqlQuery q = db.exec(QStringLiteral("SELECT id, idClient, data, opis, suma FROM payNoFact "
                                         "WHERE idClient = :c ORDER BY data, id"),
                          {{QStringLiteral("c"), clientId}});
    while (q.next())
        result.append({q.value(0).toLongLong(), q.value(1).toLongLong(),
                       store::dateFromDb(q.value(2)), q.value(3).toString(),
                       store::amountFromDb(q.value(4))});
    return result;
}

void deleteUnbilledPayments(store::Database& db, const QList<qint64>& ids) {
    store::Transaction tx(db);
    for (const qint64 id : ids)
        db.exec(QStringLiteral("DELETE FROM payNoFact WHERE id = :id"),
                {{QStringLiteral("id"), id}});
    tx.commit();
}

QList<InvoiceLine> linesOfPayments(const QList<UnbilledPayment>& payments, bool vatRegistered) {
    QList<InvoiceLine> lines;
    for (const UnbilledPayment& p : payments)
        lines.append({p.opis, 1, linePrice(p.suma, vatRegistered), s("бр."), false});
    return lines;
}

QList<BankAccount> bankAccounts(store::Database& db) {
    QList<BankAccount> result;
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT id, Name, Kod, Smetka, ddsSmetka FROM banks ORDER BY Name, id"));
    while (q.next())
        result.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                       q.value(3).toString(), q.value(4).toString()});
    return result;
}

std::optional<BankProblem> checkBankAccount(const BankAccount& a) {
    if (a.name.trimmed().isEmpty())
        return BankProblem{BankField::Name, s("Въведете има на банката!")};
    if (a.kod.size() != 8)
        return BankProblem{BankField::Kod, s("Банковият код трябва да е с дължина 8 символа!")};
    if (a.smetka.size() != 10)
        return BankProblem{BankField::Smetka,
                           s("Банковата сметка трябва да е с дължина 10 символа!")};
    return std::nullopt;
}

std::optional<BankProblem> saveBankAccount(store::Database& db, BankAccount& a) {
    if (auto problem = checkBankAccount(a))
        return problem;
    const store::Binds binds{{QStringLiteral("name"), a.name.trimmed()},
                             {QStringLiteral("kod"), a.kod},
                             {QStringLiteral("smetka"), a.smetka},
                             {QStringLiteral("dds"), a.ddsSmetka.trimmed()},
                             {QStringLiteral("id"), a.id}};
    try {
        store::Transaction tx(db);
        if (a.id == 0) {
            db.exec(QStringLiteral("INSERT INTO banks (Name, Kod, Smetka, ddsSmetka) "
                                   "VALUES (:name, :kod, :smetka, :dds)"),
                    binds);
            a.id = db.scalar(QStringLiteral("SELECT id FROM banks WHERE Smetka = :smetka"), binds)
                       .toLongLong();
        } else {
            db.exec(QStringLiteral("UPDATE banks SET Name = :name, Kod = :kod, Smetka = :smetka, "
                                   "ddsSmetka = :dds WHERE id = :id"),
                    binds);
        }
        tx.commit();
    } catch (const store::DbError&) {
        if (db.scalar(QStringLiteral("SELECT id FROM banks WHERE Smetka = :smetka AND id <> :id"),
                      binds)
                .isNull())
            throw;
        return BankProblem{BankField::Name, s("Такава банкова сметка вече е въведена!")};
    }
    return std::nullopt;
}

} // namespace invoicing
