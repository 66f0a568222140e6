#pragma once

#include <QList>
#include <QString>
#include <array>
#include <functional>

namespace store {
class Database;
}

// Clearing chosen groups of business data, for example before a workshop starts real work on a
// database it tried the program out on.
namespace shell {

inline constexpr int kClearingGroupCount = 20;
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

// Clears the ticked groups in one transaction: either every chosen table is cleared or, when
// the database refuses any statement, nothing is (store::DbError). The employee with id 1, the
// administrator every database is created with, is never deleted.
void clearData(store::Database& db, const ClearingTicks& ticked,
               const ClearingProgress& progress = {});

} // namespace shell
