#pragma once

#include "store/database.h"

#include <QList>
#include <QString>
#include <QVariantList>

// Reading back what a test wrote or what the program under test wrote.
namespace testing {

// The first value of the query as a number (a count, a stock, a flag).
int count(store::Database& db, const QString& sql, const store::Binds& binds = {});
int rowCount(store::Database& db, const QString& table);
// Every row of a query as a list of values, to compare whole tables before and after.
QList<QVariantList> rows(store::Database& db, const QString& sql);
// Makes the engine refuse a write, as a full disk or a locked table would: when is the
// trigger's timing and table ("BEFORE INSERT ON kasa"), condition an optional test on the
// row ("NEW.art = 'Второ'").
void refuseWrites(store::Database& db, const QString& name, const QString& when,
                  const QString& message = QStringLiteral("refused"),
                  const QString& condition = {});
// Takes a refusal away again.
void dropRefusal(store::Database& db, const QString& name, const QString& table);
// Units of the part in stock.
int stockOf(store::Database& db, qint64 partId);
// One member of a zip file (a workbook's sheet, a backup's file); empty when it cannot be read.
QByteArray unzipped(const QString& archive, const QString& member);

} // namespace testing
