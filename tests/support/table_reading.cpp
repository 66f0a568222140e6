#include "support/table_reading.h"

#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>

namespace testing {

int count(store::Database& db, const QString& sql, const store::Binds& binds) {
    return db.scalar(sql, binds).toInt();
}

int rowCount(store::Database& db, const QString& table) {
    return db.scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt();
}

QList<QVariantList> rows(store::Database& db, const QString& sql) {
    QSqlQuery q = db.exec(sql);
    QList<QVariantList> all;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
        all << row;
    }
    return all;
}

int stockOf(store::Database& db, qint64 partId) {
    return db
        .scalar(QStringLiteral("SELECT amnt FROM parts WHERE id = :id"),
                {{QStringLiteral("id"), partId}})
        .toInt();
}

QByteArray unzipped(const QString& archive, const QString& member) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, member});
    if (!unzip.waitForFinished(10000) || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

} // namespace testing
