#pragma once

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

// Quick services: small jobs done without a repair order. A catalogue gives each one a price to
// the client and an amount credited to the technician who does it; recording a set of them takes
// the money into the till, books it as income "Услуги", credits the technicians and keeps a
// register of who did what on which day. Also the work-time report of the order labour lines.
namespace staff {

// Catalogue ---------------------------------------------------------------------------------

inline constexpr int kServiceNameLength = 60;

struct QuickService {
    qint64 id = 0; // 0 until saved
    QString name;
    double clientPrice = 0;      // pr1
    double technicianAmount = 0; // pr2
};

// Columns of the catalogue list, in the order quickServiceRows returns them.
enum ServiceColumn { ServiceId = 0, ServiceName, ServiceClientPrice, ServiceTechnicianAmount };
QStringList quickServiceHeaders();
// The catalogue in the order the services were entered.
QSqlQuery quickServiceRows(store::Database& db);
QList<QuickService> quickServices(store::Database& db);

QString clientPriceMessage(); // "Цената към клиент трябва да е положително число!"
QString serviceNameMessage(); // "Не сте въвели име на услугата или така услуга вече е въведена!"
QString technicianAmountMessage(); // the amount to the technician is no amount or below 0
QString serviceGoneMessage();      // the edited service was deleted on another workstation

// Why a catalogue row was not saved: the box to show and the field to correct.
struct ServiceRefusal {
    enum class Field { Name, ClientPrice, TechnicianAmount, None };
    QString caption;
    QString text;
    Field field = Field::None;
};

// The checks that need no database; a range refusal names the currency of that code. A price
// that is no number (NaN) counts as typed wrong.
std::optional<ServiceRefusal> checkQuickService(const QuickService& service, int currency);
// Adds (id 0; the new id is set) or changes the service, its name trimmed. The name must be
// new to the catalogue (compared trimmed and without regard to letter case); this is checked
// inside the transaction, as the table has no unique index. Nothing is written on a refusal.
std::optional<ServiceRefusal> saveQuickService(store::Database& db, QuickService& service);
// Deletes these services in one transaction; the register of performed services keeps the
// names as text. Returns how many were still there to delete.
int deleteQuickServices(store::Database& db, const QList<qint64>& ids);
// Adds the services whose names the catalogue does not hold yet, in one transaction (the demo
// workshop's catalogue). Returns how many were added; an invalid service throws DbError and
// nothing is added.
int fillQuickServiceCatalogue(store::Database& db, const QList<QuickService>& services);
// A catalogue as a small workshop starts with.
QList<QuickService> typicalQuickServices();

// Recording performed services --------------------------------------------------------------

// One line of the recording window: a catalogue service done by a technician, with the prices
// the catalogue had when it was picked.
struct PerformedService {
    qint64 technicianId = 0;
    QString technicianName;
    QString service;
    double clientPrice = 0;
    double technicianAmount = 0;
};

// The running total of the lines' client prices.
double servicesTotal(const QList<PerformedService>& lines);

QString cashNoteForServices();        // "от извършени услуги"
QString incomeTypeForServices();      // "Услуги"
QString earningNoteForServices();     // "От услуги"
QString zeroTotalQuestion();          // the Latin "O" is how the question has always been worded
QString leaveWithoutRecordQuestion(); // "Желаете ли изход без запис?"

struct RecordRefusal {
    enum class Reason {
        NoLines, // nothing to record
        Total,   // the total is no valid amount: below 0, beyond the ceiling, finer than 1 st.
        TechnicianGone, // a technician has left or is gone (another workstation)
        // The prices and the total were taken in another currency than the books are kept in
        // now (they moved to the euro meanwhile on another workstation).
        CurrencyChanged,
    };
    Reason reason = Reason::NoLines;
    QString text;
    std::optional<int> booksCurrency{}; // CurrencyChanged: the currency of the books now
};

// Why the total (in the currency of that code) cannot be recorded; none for a valid amount of 0
// or more.
std::optional<RecordRefusal> checkServicesTotal(double total, int currency);

// Records the lines in one transaction, dated at: total > 0 goes into the till in the currency of
// the books with the note "от извършени услуги" and becomes an income "Услуги" with an empty
// note; each line with an amount to the technician above 0 credits that technician's earnings
// ("От услуги", no order); each line becomes a row of the register. The total is what the window
// holds, which may differ from the lines' prices. Inside the transaction, refuses prices and a
// total taken in `currency` (when given) once the books are kept in another, and a technician of
// the lines who has meanwhile left or is gone: their earnings could never be paid out with a
// salary. Returns the refusal when nothing was written; a database failure throws
// store::DbError, also with nothing written.
std::optional<RecordRefusal>
recordPerformedServices(store::Database& db, const QList<PerformedService>& lines, double total,
                        int userId, const QDateTime& at = QDateTime::currentDateTime(),
                        std::optional<int> currency = std::nullopt);

// The lines with their prices in another currency at the fixed rate, as the catalogue converts.
QList<PerformedService> linesIn(const QList<PerformedService>& lines, int from, int to);

// Reports -------------------------------------------------------------------------------------

// Columns of the performed-services report.
enum PerformedColumn { PerformedId = 0, PerformedName, PerformedDate, PerformedTechnician };
QStringList performedServiceHeaders();
// The register rows of the period (either end may be open), by day.
QSqlQuery performedServiceRows(store::Database& db, const store::OpenPeriod& period);

// Columns of the work-time report.
enum WorkTimeColumn {
    WorkTimeId = 0,
    WorkTimeTechnician,
    WorkTimeDate,
    WorkTimeHours1,
    WorkTimeHours2,
    WorkTimeOrder,
    WorkTimeLine,
    WorkTimeAmount
};
QStringList workTimeHeaders();
// The work-time rows of the period (either end may be open) and, when given, of one
// technician, by day.
QSqlQuery workTimeRows(store::Database& db, const store::OpenPeriod& period,
                       std::optional<qint64> technicianId = std::nullopt);

QString allTechniciansItem(); // " -- всички техници -- "

} // namespace staff
