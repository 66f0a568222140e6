#pragma once

#include "store/database.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <optional>

// Service contracts: a client firm pays a monthly fee for periodic visits of the workshop's
// technicians. A contract is made with all its visits (rows of the visit schedule) and all its
// monthly instalments at once; each instalment paid is booked as income, cash, profit of the
// contracts and a payment waiting for its invoice.
namespace orders {

// contracts.freqVisit
enum class VisitPattern { Weekly = 0, Monthly = 1, Dates = 2 };

struct VisitPlan {
    VisitPattern pattern = VisitPattern::Monthly;
    QList<int> weekdays{};          // Weekly: 1 Monday .. 5 Friday
    int firstDay = 1;               // Monthly: day of the month, 1 .. 31
    std::optional<int> secondDay{}; // Monthly: a second day, later than the first
    QList<QDate> dates{};           // Dates: the visits as entered
};

// Day `day` of the month, or the month's last day when the month is shorter: a visit or an
// instalment on the 31st falls on the 30th in April and on the 28th or 29th in February.
QDate dayOfMonth(int year, int month, int day);

// The visits of a contract from its start (from today when it already runs) to its end, in
// the order they are booked: for a weekly plan all Mondays, then all Tuesdays ...; for a
// monthly plan the first day's visits, then the second day's. A weekly visit starts one week
// after the weekday's first occurrence after the start; a monthly visit is made in a month
// only when a whole month of the contract remains after it, and one falling on a Saturday or
// Sunday moves to the Monday. One day never holds two visits of one contract.
QList<QDate> contractVisitDates(const VisitPlan& plan, const QDate& begin, const QDate& end,
                                const QDate& today);

// Due dates of the monthly instalments on the payment day: from this month (the next one
// when the day is past) for a contract that already runs, otherwise from the start month
// (the next one when the day comes before the start); every one earlier than the end.
QList<QDate> instalmentDueDates(int payDay, const QDate& begin, const QDate& end,
                                const QDate& today);

struct ContractTerms {
    qint64 number = 0; // DogNo, typed by the user
    qint64 clientId = 0;
    QDate begin;
    QDate end;
    QString covers{}; // opisUredi
    double fee = 0;   // monthly, in the national currency
    int payDay = 1;   // of the month
    VisitPlan plan{};
};

// Contract: the contract itself went or changed meanwhile; nothing in the form can mend it.
enum class ContractField { Number, Client, Begin, End, Fee, PayDay, Visits, Contract };

struct ContractRefusal {
    ContractField field;
    QString text;
};

// The checks that need no database, in the order the dialog asks for them; currency: the
// national currency the fee is typed in.
std::optional<ContractRefusal> checkContractTerms(const ContractTerms& terms, int currency);

// Another contract has this number.
bool contractNumberTaken(store::Database& db, qint64 number);
QString duplicateContractText(); // "Toзи номер на договор вече съществува!"

// Writes the contract, its visits and its instalments in one transaction, or refuses with
// nothing written: a number another contract has (also when another workstation takes it
// meanwhile), a client no longer registered, terms that give no visit or no instalment.
// Throws store::DbError with nothing written when the database fails.
std::optional<ContractRefusal> createContract(store::Database& db, const ContractTerms& terms,
                                              const QDate& today);

// The contract as the change of terms starts from: its terms as they were entered (for a
// contract made before they were kept, as its visits and instalments show them), with its
// visits from today on as the list of a dates plan.
std::optional<ContractTerms> contractTermsForChange(store::Database& db, qint64 number,
                                                    const QDate& today);

// New terms from today on: what the contract covers, its fee, end, payment day and visits.
// `loaded` is the contract as contractTermsForChange gave it when the change began: when it
// differs now (another workstation changed or cancelled it), nothing is written. The plan is
// rebuilt from the new terms, counting from where it began: the unreported visits from today
// on that it no longer has go, its days without a visit get one; when the visit terms and the
// end stay, the visits stay as they are. The unpaid instalments from today on are made again
// when the fee, the payment day or the end change; visits already reported and paid
// instalments stay, and no new instalment is added in a month that still holds one. Refused,
// with nothing written, for a contract that has ended or has an instalment due after today
// already paid.
std::optional<ContractRefusal> changeContractTerms(store::Database& db, const ContractTerms& loaded,
                                                   const ContractTerms& terms, const QDate& today);
QString contractChangedElsewhereText();

// Ends the contract today: its unreported visits after today and its unpaid instalments due
// from today on go; past visits, reported visits and paid instalments stay. Returns the
// refusal when nothing was written.
std::optional<QString> cancelContract(store::Database& db, qint64 number, const QDate& today);

QString changeRefusedText(); // future instalments already paid
QString cancelRefusedText();
QString cancelQuestion();

// An instalment due after today is already paid: the terms can no longer change.
bool hasFuturePaidInstalment(store::Database& db, qint64 number, const QDate& today);

struct Instalment {
    qint64 id = 0;
    qint64 contract = 0; // DogNo
    QDate due;
    double amount = 0;
};

// The earliest unpaid instalment.
std::optional<Instalment> nextUnpaidInstalment(store::Database& db, qint64 number);

// "Ще се извърши плащане за 10.03.2024\nЖелаете ли да продължите?"
QString payQuestion(const Instalment& instalment);
// "март 2024": the month an instalment pays for.
QString instalmentPeriodText(const QDate& due);

// Marks the instalment paid and books it as income "Абонаменти", cash in leva, profit of the
// contracts and a payment waiting for its invoice, all dated at.date(), in one transaction.
// Refused, with nothing written, when the instalment was paid or removed meanwhile or an
// earlier one is still unpaid. Throws store::DbError with nothing written.
std::optional<QString> payInstalment(store::Database& db, qint64 instalmentId, const QDateTime& at,
                                     int userId);
// Pays the earliest unpaid instalment; the one paid, or nothing when none is open.
std::optional<Instalment> payNextInstalment(store::Database& db, qint64 number, const QDateTime& at,
                                            int userId);

// Lists of the contracts window -----------------------------------------------------------

enum ContractColumn {
    ContractNumber = 0,
    ContractClient,
    ContractBegin,
    ContractEnd,
    ContractFee,
    ContractCovers,
    ContractClientId,
    ContractColumnCount
};
QStringList contractHeaders();
// Current contracts (ending today or later) or all, by number.
QSqlQuery contractRows(store::Database& db, bool currentOnly, const QDate& today);

enum ContractVisitColumn {
    ContractVisitId = 0,
    ContractVisitDate,
    ContractVisitVisited,
    ContractVisitReportDate,
    ContractVisitClerk,
    ContractVisitNotes,
    ContractVisitColumnCount
};
QStringList contractVisitHeaders();
QSqlQuery contractVisitRows(store::Database& db, qint64 number);

enum InstalmentColumn {
    InstalmentId = 0,
    InstalmentDue,
    InstalmentAmount,
    InstalmentPaid,
    InstalmentColumnCount
};
QStringList instalmentHeaders();
QSqlQuery instalmentRows(store::Database& db, qint64 number);

// What a paid instalment leaves in the books, checked for every contract: its income, its
// cash record, its payment waiting for (or on) an invoice, and the day's profit of the
// contracts equal to the day's contract payments. One text per problem found.
QStringList contractConsistencyProblems(store::Database& db);

} // namespace orders
