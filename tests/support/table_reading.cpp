/*
 * Helpers that read database state back for assertions and make writes fail on purpose. rows
 * passes every value through asFileReadsIt, so an expected table written once holds for both the
 * file engine and the server engine. refuseWrites installs an aborting trigger: SQLite's
 * RAISE(ABORT) on a file, or a plpgsql function plus trigger on the server. dropRefusal removes it
 * through the dialect. unzipped runs the unzip tool.
 */
#include "support/table_reading.h"

#include "store/sql_values.h"

#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>

namespace testing {

int count(store::Database& db, const QString& sql, const store::Binds& binds) {
    // A null or non-numeric value becomes 0 through toInt.
    return db.scalar(sql, binds).toInt();
}

int rowCount(store::Database& db, const QString& table) {
    // The table name is pasted into the SQL as given, so it must be a bare table name.
    return db.scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt();
}

namespace {

// Values as a file gives them back (dates and times as text, flags and whole numbers as
// numbers), so that one expected table holds for both engines.
QVariant asFileReadsIt(const QVariant& value) {
    // Null stays null whatever its type, so a missing value matches on either engine.
    if (value.isNull())
        return value;
    switch (value.typeId()) {
    case QMetaType::QDate:
        return store::storageDate(value.toDate());
    case QMetaType::QTime:
        return store::storageTime(value.toTime());
    case QMetaType::QDateTime:
        return store::storageDateTime(value.toDateTime());
    case QMetaType::Bool:
        // Flags come out as qlonglong 1 or 0, the same type as every whole number below.
        return qlonglong(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // Every integer width is widened to qlonglong, so a whole number reaches the comparison as
        // one type whichever engine returned it.
        return value.toLongLong();
    default:
        return value;
    }
}

} // namespace

QList<QVariantList> rows(store::Database& db, const QString& sql) {
    QSqlQuery q = db.exec(sql);
    QList<QVariantList> all;
    while (q.next()) {
        QVariantList row;
        // The record's count is the number of result columns, so each row keeps all of them in
        // order.
        for (int i = 0; i < q.record().count(); ++i)
            row << asFileReadsIt(q.value(i));
        all << row;
    }
    return all;
}

void refuseWrites(store::Database& db, const QString& name, const QString& when,
                  const QString& message, const QString& condition) {
    // On SQLite, the WHEN clause sits in the trigger itself and the message goes inside RAISE; an
    // empty condition leaves the clause out.
    if (db.dialect().engine() == store::Engine::SQLite) {
        db.exec(QStringLiteral("CREATE TRIGGER %1 %2 %3 BEGIN SELECT RAISE(ABORT, '%4'); END")
                    .arg(name, when,
                         condition.isEmpty() ? QString() : QStringLiteral("WHEN ") + condition,
                         message));
        return;
    }
    // The server first needs a trigger function, named after the trigger with _refuse appended;
    // CREATE OR REPLACE lets the same name be installed again.
    db.exec(QStringLiteral(
                "CREATE OR REPLACE FUNCTION %1_refuse() RETURNS trigger LANGUAGE plpgsql AS $$ "
                "BEGIN RAISE EXCEPTION '%2'; END $$")
                .arg(name, message));
    // %1 appears twice, so the trigger calls the function made above; FOR EACH ROW lets the
    // condition refer to NEW.
    db.exec(QStringLiteral("CREATE TRIGGER %1 %2 FOR EACH ROW %3 EXECUTE FUNCTION %1_refuse()")
                .arg(name, when,
                     condition.isEmpty() ? QString() : QStringLiteral("WHEN (%1)").arg(condition)));
}

void dropRefusal(store::Database& db, const QString& name, const QString& table) {
    // The table is passed along because the dialect builds the drop statement, and the server's
    // form names the table as well as the trigger.
    db.exec(db.dialect().dropTrigger(name, table));
}

int stockOf(store::Database& db, qint64 partId) {
    // A null amnt reads as 0 through toInt.
    return db
        .scalar(QStringLiteral("SELECT amnt FROM parts WHERE id = :id"),
                {{QStringLiteral("id"), partId}})
        .toInt();
}

QByteArray unzipped(const QString& archive, const QString& member) {
    QProcess unzip;
    // -p writes the member's bytes to standard output instead of extracting them to disk.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, member});
    // A run over 10 seconds or a non-zero exit, such as for a missing member, gives an empty
    // array.
    if (!unzip.waitForFinished(10000) || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

} // namespace testing
