#pragma once

#include "store/currency.h"
#include "store/period.h"

#include <QDateTime>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <optional>

namespace store {
class Database;
}

// The workshop's own expenses and additional income that come from no order or sale. Each
// entry also moves its amount through the till in leva: out for an expense, in for an income.
// Entries are never changed or removed here.
namespace finance {

enum class RegisterKind { Expenses, Incomes };

// What differs between the two registers.
struct RegisterTexts {
    QString recordTable; // expenses / prihodi
    QString typeTable;   // typeexpenses / typepr
    QString cashPrefix;  // before the type's text in the cash record's note
    int cashSign;        // -1: money out of the till, +1: into it
    QString windowTitle;
    QString printTitle;
    QString exportName;
};
const RegisterTexts& registerTexts(RegisterKind kind);

// The messages both registers show.
QString noTypeMessage();        // "Въведете вида на разхода!"
QString amountMessage();        // "Въведете сума, по-голяма от нула"
QString duplicateTypeMessage(); // "Вече е въведен такъв вид разход"
QString typeGoneMessage();      // the chosen type was removed on another workstation
QString typeRenamedMessage(const QString& currentText);

// Columns of the period list, in the order ledgerRows returns them.
enum LedgerColumn {
    LedgerId = 0,
    LedgerDate,
    LedgerTypeName, // the type's text
    LedgerAmount,
    LedgerNote,
    LedgerColumnCount
};
QStringList ledgerHeaders();
// The entries of the period, latest first.
QSqlQuery ledgerRows(store::Database& db, RegisterKind kind, const store::Period& period);
// The sum of a period's amounts, in hundredths (0 for an empty period): in the currency its
// entries share (an empty period: that of its last day), or, when the period holds entries in
// leva and in euro, in euro with the leva at the fixed rate.
struct LedgerTotal {
    double amount = 0;
    int currency = store::kLeva;
    bool mixed = false;
    std::optional<QDate> euroSince{};
};
LedgerTotal ledgerTotal(store::Database& db, RegisterKind kind, const store::Period& period);
// "Общо за периода: 120,00 лв.", and under it, when the currencies mix, what the total means.
QStringList ledgerTotalLines(const LedgerTotal& total);

// Columns of the type list: id, text.
enum TypeColumn { TypeId = 0, TypeText, TypeColumnCount };
// Every type, in the order of its text.
QSqlQuery typeRows(store::Database& db, RegisterKind kind);
struct LedgerType {
    qint64 id = 0;
    QString text;
};
QList<LedgerType> ledgerTypes(store::Database& db, RegisterKind kind);
int typeCount(store::Database& db, RegisterKind kind);

// Why an entry was not recorded: the text for the user and the field to correct.
struct LedgerRefusal {
    enum class Field { Type, Amount, None };
    QString text;
    Field field = Field::None;
    // The computer's clock runs behind the till: the entry is to be given up, not corrected.
    bool clockBehind = false;
};

// The checks that need no database: a chosen type, an amount above zero in hundredths.
std::optional<LedgerRefusal> checkLedgerEntry(std::optional<qint64> typeId, double amount);

// Records the entry dated at.date() and its cash record (Data, Chas from at; the type's text
// after the register's prefix as the cash note; the user's note goes only into the entry) in
// one transaction: both land or neither. Inside it, refuses when the latest cash record is
// dated after at (the clock runs behind), when the type no longer exists, and, when
// shownTypeText is given, when another workstation renamed the type since the user chose it.
// Returns the refusal when nothing was written; a database failure throws store::DbError,
// also with nothing written.
std::optional<LedgerRefusal>
recordLedgerEntry(store::Database& db, RegisterKind kind, std::optional<qint64> typeId,
                  double amount, const QString& notes, int userId,
                  const QDateTime& at = QDateTime::currentDateTime(),
                  const std::optional<QString>& shownTypeText = std::nullopt);

// Saving a type's text. Texts are compared trimmed and without regard to letter case, so
// that "Наем" and "наем " count as one type.
struct TypeSave {
    enum class Outcome {
        Saved,
        Empty,     // nothing but blanks: nothing happens
        Duplicate, // another type has this text
        Gone,      // the renamed type was removed meanwhile
    };
    Outcome outcome = Outcome::Empty;
    qint64 id = 0; // of the saved type
};
// A new type with the trimmed text.
TypeSave addLedgerType(store::Database& db, RegisterKind kind, const QString& text);
// A new text for an existing type; the entries of that type show the new text.
TypeSave renameLedgerType(store::Database& db, RegisterKind kind, qint64 id, const QString& text);

} // namespace finance
