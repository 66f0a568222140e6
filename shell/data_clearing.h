#pragma once

#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace store {
class Database;
}

// Clearing chosen groups of business data, for example before a workshop starts real work on a
// database it tried the program out on.
namespace shell {

inline constexpr int kClearingGroupCount = 20;
// The group that deletes the parts, and the one that sets their stock to zero.
inline constexpr int kPartsGroup = 0;
inline constexpr int kStockGroup = 1;
using ClearingTicks = std::array<bool, kClearingGroupCount>;

struct ClearingStep {
    enum class Action {
        DeleteRows,     // every row of the table
        ZeroStock,      // parts stay, their quantity becomes 0
        KeepFirstClerk, // every employee but the administrator (or, without one, but one)
    };
    QString text; // shown while the step runs
    QString table;
    Action action = Action::DeleteRows;
};

struct ClearingGroup {
    QString title; // in the list of groups
    QList<ClearingStep> steps;
};

// The groups in the order they are processed.
const QList<ClearingGroup>& clearingGroups();

// The groups that the ticked ones force: they are ticked too, and cannot be unticked while a
// group that forces them stays ticked, so that nothing is left pointing at deleted rows.
ClearingTicks lockedGroups(const ClearingTicks& ticked);
// The ticks after the user ticked or unticked `group`: ticking adds the groups it forces; a
// locked group keeps its tick.
ClearingTicks afterUserTick(const ClearingTicks& ticked, int group, bool tick);

// Where a clearing is: the step's text and the rows done of all the rows to clear.
using ClearingProgress = std::function<void(const QString& text, qint64 done, qint64 total)>;

// Lines of unfinished goods receipts, of any workstation, that the ticked groups take away
// with the stock they hold; the user is asked before they go.
int pendingSaleLinesCleared(store::Database& db, const ClearingTicks& ticked);
// "1 ред", "3 реда"
QString pendingLinesText(int lines);

// The operation as the refusals name it.
inline const QString kClearingOperation = QStringLiteral("Изчистването на данни");

struct ClearingOptions {
    // This workstation: the clearing refuses while the program runs on another one.
    QString station{};
    // Unfinished goods receipts hold units of the stock being cleared: their lines go with it
    // only when the user agreed.
    bool releasePendingSales = false;
};

// Clears the ticked groups in one transaction: either every chosen table is cleared or, when
// the database refuses any statement, nothing is (store::DbError). The employee with id 1, the
// administrator every database is created with, is never deleted. Returns why nothing was
// cleared when the clearing may not start: another workstation is present, or unfinished goods
// receipts hold stock being cleared and the user did not agree to their lines going. The
// progress moves by batches of rows.
[[nodiscard]] std::optional<QString> clearData(store::Database& db, const ClearingTicks& ticked,
                                               const ClearingOptions& options = {},
                                               const ClearingProgress& progress = {});

} // namespace shell
