#pragma once

#include "finance/euro_changeover.h"

#include <QDate>
#include <QList>
#include <QString>

class QWidget;

namespace store {
class Database;
}

namespace finance {

// The question before the changeover: the day, the fixed rate, what will be converted, the
// archive.
QString changeoverQuestion(const QDate& day, const QList<ChangeoverCount>& counts);

// The changeover to the euro as the administrator runs it from the settings: the checks, the
// question naming the day, the rate and what will be converted, an archive, the conversion with
// its progress, and the result. True when the books are now in euro. station: this
// workstation's key (see changeoverRefusal).
bool runEuroChangeover(QWidget* parent, store::Database& db, int userId,
                       const QString& station = {});

} // namespace finance
