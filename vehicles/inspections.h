#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <optional>

namespace store {
class Database;
}

// Annual technical inspections of cars: one row of carsGTP each, with the fee taken into the
// till as additional income "ГТП" and a fixed amount credited to the technician.
namespace vehicles {

// The type of the additional income, the note of the cash record and of the technician's
// earning.
QString inspectionText(); // "ГТП"

// The longest text an inspection's column keeps.
inline constexpr int kInspectionTextLength = 255;

struct Inspection {
    QDate date; // the day the car was inspected
    QString marka;
    QString model;
    QString modify;
    QString regNo;
    QString couppe;
    QString engine;
    QString yearMade;
    QString ownerName;
    QString ownerAddress;
    QString ownerPhone;
    double fee = 0;
    QString notes;
    qint64 clerkId = 0; // the technician
    // The currency the fee was typed in, when a window proposed it before recording; none: the
    // currency the books are kept in when it is recorded.
    std::optional<int> currency{};
};

enum class InspectionField {
    OwnerName,
    OwnerAddress,
    Brand,
    Model,
    Year,
    RegNo,
    Date,
    Fee,
    Clerk,
    Notes,
};

struct InspectionProblem {
    InspectionField field;
    QString message;
    // Set when the fee was typed in another currency than the one the books are kept in now
    // (they moved to the euro meanwhile on another workstation): that currency.
    std::optional<int> booksCurrency{};
};

// Every text without surrounding blanks; the registration number in its one stored form.
Inspection trimmed(Inspection inspection);

// What keeps the inspection from being recorded, in the order the dialog asks: the required
// owner and car fields, a plausible year, a date not after today, a fee within the fee
// ceiling (the refusal naming the currency of that code), a technician, notes that fit their
// column.
std::optional<InspectionProblem> checkInspection(const Inspection& inspection, int currency,
                                                 const QDate& today = QDate::currentDate());

// Records the inspection in one transaction: its carsGTP row dated inspection.date; when the
// technician's share of the settings (ClerkGTP) is above 0 the technician's earning dated
// inspection.date and counted in that month (in the month of now when that month's salary of the
// technician has already been paid, so that the amount is still paid out); when the fee is above
// 0 the income "ГТП" and the cash record "ГТП" in the national currency of now, both dated now,
// the day the money enters the till. Inside the transaction the technician must still be working,
// the fee must be in the currency the books are kept in (when the inspection says which it was
// typed in), and the share is read there, as it stands. Returns the refusal when nothing was
// written; a database failure throws store::DbError, also with nothing written.
std::optional<InspectionProblem>
recordInspection(store::Database& db, const Inspection& inspection, int userId,
                 const QDateTime& now = QDateTime::currentDateTime());

// The insert statement of the inspection row with its values written out, for reading only.
QString inspectionStatementText(const Inspection& inspection);
// The inspection recorded last, if any.
std::optional<Inspection> lastInspection(store::Database& db);

// What an earlier visit of the car tells about it and its owner.
struct KnownCar {
    QString marka;
    QString model;
    QString modify;
    QString engine;
    QString yearMade;
    QString ownerName;
    QString ownerAddress;
    QString ownerPhone;
    QString couppe;
};

// The car of this registration number as the last repair order holds it; when no order has
// the number, as the last inspection holds it.
std::optional<KnownCar> knownCar(store::Database& db, const QString& regNo);

// The inspection register ---------------------------------------------------------------

// Columns of the register's list, in the order inspectionRows returns them.
enum InspectionColumn {
    GriddateGTP = 0,
    GridTaksa,
    GridMarka,
    GridModel,
    GridModify,
    GridRegNo,
    GridYearMade,
    GridCouppe,
    GridEngine,
    GridOwnerName,
    GridOwnerAddress,
    GridOwnerPhone,
    GridClerk,
    GridId,
    InspectionColumnCount
};
QStringList inspectionHeaders();

enum class SearchField { RegNo, Engine, Chassis };

struct InspectionSearch {
    std::optional<QDate> from{};
    std::optional<QDate> to{};
    // A pattern as typed: "*" stands for any run of characters, everything else for itself,
    // letter case aside.
    std::optional<QString> text{};
    SearchField field = SearchField::RegNo;
};

// The shortest search text the register takes.
inline constexpr int kShortestSearchText = 4;
QString shortSearchMessage(); // "Въведете поне 4 символа за търсене"
bool searchTextTooShort(const QString& text);

// The statement of a search and its values, as the register shows it.
QString searchDescription(const InspectionSearch& search);
// The inspections that match, oldest first.
QSqlQuery inspectionRows(store::Database& db, const InspectionSearch& search);

} // namespace vehicles
