#pragma once

#include <QDate>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <optional>

namespace store {
class Database;
}

// The workshop's devices and tools (table Instruments), each held by an employee or by the
// workshop as a whole. A tool is never removed: one that is no longer used is written off.
namespace staff {

// Instruments.OnStock
inline constexpr int kToolInUse = 0;
inline constexpr int kToolWrittenOff = 1;

// Longest texts the table keeps.
inline constexpr int kToolNameLength = 50;
inline constexpr int kToolSerialLength = 25;
inline constexpr int kToolNotesLength = 150;

QString toolStateText(int state); // "В употреба" / "Бракуван"
QString workshopHolderText();     // " --- Общ за сервиза --- "
QString noToolNameMessage();      // "Въведете уреда!"
QString holderLeftMessage(); // "Служителят, на който се води уреда е напуснал!"
QString writeOffQuestion(); // "Потвърдете бракуването на уреда!"
QString alreadyWrittenOffMessage(); // written off meanwhile on another workstation
QString toolStateChangedMessage();  // state changed meanwhile on another workstation
// A price in leva from before the first day in euro cannot be changed once the books are in euro.
QString levaPriceKeptMessage(const QDate& euroSince);

struct Tool {
    qint64 id = 0; // 0 for a tool not saved yet
    QString name;  // Ured
    QString serial;
    double price = 0;
    qint64 holderId = 0; // 0: the workshop as a whole
    std::optional<QDate> date;
    int state = kToolInUse;
    QString notes;
    // The currency of the stored price (a tool bought before the changeover keeps its leva);
    // 0 for a tool not saved yet, whose price is in today's currency.
    int currency = 0;
};

// Columns of the register's list, in the order toolRows returns them.
enum ToolColumn {
    ToolId = 0,
    ToolName,
    ToolSerial,
    ToolPrice,
    ToolHolderName,
    ToolDate,
    ToolState,
    ToolColumnCount
};
QStringList toolHeaders();
// Every tool, in use and written off, by name.
QSqlQuery toolRows(store::Database& db);
std::optional<Tool> loadTool(store::Database& db, qint64 id);

struct ToolHolder {
    qint64 id = 0;
    QString name;
};
// The employees a tool can be handed to: the working ones, in the employees' order.
QList<ToolHolder> toolHolders(store::Database& db);

// The holder an edit starts from: the stored one while they work here, otherwise the
// workshop (holderLeft tells that the user is to be warned).
struct HolderForEdit {
    qint64 holderId = 0;
    bool holderLeft = false;
};
HolderForEdit holderForEdit(store::Database& db, const Tool& tool);

// Why a tool was not saved: the text for the user and the field to correct.
struct ToolRefusal {
    enum class Field { Name, Price, Holder, State, None };
    QString text;
    Field field = Field::None;
};

// The checks that need no database: a name that is not only blanks, a price from 0 to the
// price ceiling in hundredths (the refusal naming the currency of that code).
std::optional<ToolRefusal> checkTool(const Tool& tool, int currency);

// Appends (id 0; the new id is set, the tool starts in use whatever its state says) or changes
// the tool, name, serial number and notes without surrounding blanks. Inside one transaction
// it refuses a holder who has left meanwhile and, for a change, a tool whose state another
// workstation changed since the edit began (stateWhenOpened). Returns the refusal when nothing
// was written; a database failure throws store::DbError. A new tool's price is in today's
// currency (dated before the changeover, its row is marked euro); a changed tool keeps the
// currency of its stored price whatever its date becomes, and a price in leva from before the
// changeover is refused a new amount.
std::optional<ToolRefusal> saveTool(store::Database& db, Tool& tool,
                                    std::optional<int> stateWhenOpened = std::nullopt);
// A new tool, for the demo data; a tool the checks refuse throws store::DbError.
qint64 addTool(store::Database& db, const Tool& tool);

enum class WriteOff { Done, AlreadyWrittenOff, NoSuchTool };
// Marks the tool written off, unless it already is (another workstation may have done it).
WriteOff writeOffTool(store::Database& db, qint64 id);

} // namespace staff
