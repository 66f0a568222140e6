// Builds a demo workshop database: generate_demo [options] FILE. See --help.
#include "store/database.h"
#include "tools/demo_check.h"
#include "tools/demo_generator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>

namespace {

// A single stream over stderr serves all of the tool's messages. It is built on first use and kept
// for the rest of the run, so the progress line, the summary and the check results all go through
// the same buffer and come out in order.
QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

// Formats as minutes and two-digit seconds, and the minutes never wrap into hours. For example,
// 125000 ms gives 125000/60000 = 2 minutes and 125000/1000 % 60 = 5 seconds, printed as "2:05".
QString duration(qint64 ms) {
    return QStringLiteral("%1:%2").arg(ms / 60000).arg(ms / 1000 % 60, 2, 10, QChar(u'0'));
}

// Prints each problem the consistency check reports, then a pass or fail line with the time the
// check took. The exit code it returns is 0 when the check passed and 3 when it failed. That keeps
// it apart from 2 for bad arguments and 1 for an exception.
int check(store::Database& db) {
    QElapsedTimer timer;
    timer.start();
    const QStringList problems = demo::checkConsistency(db);
    for (const QString& problem : problems)
        err() << "check: " << problem << Qt::endl;
    err() << (problems.isEmpty() ? "consistency check passed" : "consistency check FAILED") << " ("
          << timer.elapsed() << " ms)" << Qt::endl;
    return problems.isEmpty() ? 0 : 3;
}

// Prints the row count of each listed table. The table names are put straight into the SQL text,
// so only names from this fixed list reach the query.
void printCounts(store::Database& db) {
    const char* tables[] = {"porychka",   "PartsInPor", "Jobs_In_Por", "parts",     "Part_Moves",
                            "sprDost",    "kasa",       "pech",        "payClient", "payments",
                            "paymClerks", "cars",       "firms",       "valcourse"};
    for (const char* table : tables)
        err() << "  " << table << ": "
              << db.scalar(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(table))
                     .toLongLong()
              << Qt::endl;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Builds a demo workshop database through the program's own operations."));
    parser.addHelpOption();
    const QCommandLineOption years(QStringLiteral("years"), QStringLiteral("Years of business."),
                                   QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption perDay(QStringLiteral("orders-per-day"),
                                    QStringLiteral("Orders on an ordinary working day."),
                                    QStringLiteral("n"), QStringLiteral("20"));
    const QCommandLineOption parts(QStringLiteral("parts"),
                                   QStringLiteral("Parts in the nomenclature."),
                                   QStringLiteral("n"), QStringLiteral("5000"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Random seed."),
                                  QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption lastDay(QStringLiteral("last-day"),
                                     QStringLiteral("Last day of business (yyyy-MM-dd); today by "
                                                    "default."),
                                     QStringLiteral("date"));
    const QCommandLineOption euroSince(
        QStringLiteral("euro-since"),
        QStringLiteral("Move the books to euro in the morning of that day (yyyy-MM-dd)."),
        QStringLiteral("date"));
    const QCommandLineOption checkOnly(QStringLiteral("check"),
                                       QStringLiteral("Only check an existing FILE."));
    parser.addOptions({years, perDay, parts, seed, lastDay, euroSince, checkOnly});
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The database to create."));
    parser.process(app);
    // Exactly one FILE is required. showHelp prints the usage and ends the process with code 2, so
    // the lines after it never run without a path.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);
    const QString path = parser.positionalArguments().constFirst();

    try {
        // With --check, an existing file is only opened and checked. The generation options are
        // ignored, and the exit code is the check's own.
        if (parser.isSet(checkOnly)) {
            auto db = store::Database::openFile(path);
            return check(*db);
        }
        demo::DemoOptions options;
        options.years = parser.value(years).toInt();
        options.ordersPerDay = parser.value(perDay).toInt();
        options.parts = parser.value(parts).toInt();
        options.seed = parser.value(seed).toULongLong();
        // lastDay already holds today from DemoOptions and is replaced only when --last-day is
        // given. Text that is not an ISO date gives an invalid QDate, which the next test turns
        // into exit code 2.
        if (parser.isSet(lastDay))
            options.lastDay = QDate::fromString(parser.value(lastDay), Qt::ISODate);
        if (!options.lastDay.isValid()) {
            err() << "invalid --last-day" << Qt::endl;
            return 2;
        }
        if (parser.isSet(euroSince)) {
            options.euroSince = QDate::fromString(parser.value(euroSince), Qt::ISODate);
            if (!options.euroSince->isValid()) {
                err() << "invalid --euro-since" << Qt::endl;
                return 2;
            }
        }

        QElapsedTimer timer;
        timer.start();
        // Everything from here on writes to a newly created file, and the time shown at the end
        // includes the creation of that file.
        auto db = store::Database::createFile(path);
        // This connection only fills a new file: a crash means generating again, so durability
        // is traded for speed here and nowhere else.
        db->exec(QStringLiteral("PRAGMA synchronous = OFF"));
        db->exec(QStringLiteral("PRAGMA journal_mode = MEMORY"));
        db->exec(QStringLiteral("PRAGMA cache_size = -131072"));
        // Progress is reported once per simulated day. The line is redrawn only when the whole
        // percent changes, and the leading carriage return writes over the same terminal line each
        // time.
        int lastPercent = -1;
        const demo::GenerationSummary summary =
            demo::generateDemo(*db, options, [&](const demo::Progress& p) {
                // For example, 1234 orders out of 5000 expected gives int(123400 / 5000) = 24.
                // When zero orders are expected, the tool shows 100 instead of dividing by zero.
                const int percent = p.expectedOrders ? int(100 * p.orders / p.expectedOrders) : 100;
                if (percent == lastPercent)
                    return;
                lastPercent = percent;
                err() << "\r" << p.day.toString(Qt::ISODate) << "  orders " << p.orders << " ("
                      << percent << "%)  " << duration(timer.elapsed()) << "   " << Qt::flush;
            });
        // The first endl ends the progress line that was being rewritten with carriage returns, so
        // the summary starts on a fresh line.
        err() << Qt::endl
              << "generated in " << duration(timer.elapsed()) << " (" << timer.elapsed()
              << " ms): " << summary.orders << " orders, " << summary.partLines << " part lines, "
              << summary.labourLines << " labour lines, " << summary.parts << " parts, "
              << summary.deliveries << " deliveries with " << summary.deliveryLines << " lines, "
              << summary.cars << " cars, " << summary.counterSales << " counter sales, "
              << summary.receipts << " goods receipts, " << summary.returns << " returns, "
              << summary.invoices << " invoices, " << summary.salaries << " salaries, "
              << summary.quickServices << " quick services, " << summary.inspections
              << " inspections, " << summary.secondHand << " second-hand articles" << Qt::endl;
        printCounts(*db);
        db.reset();
        // The size is in whole MiB by integer division, so a 15.9 MiB file prints as 15.
        err() << "file size: " << QFileInfo(path).size() / (1024 * 1024) << " MiB" << Qt::endl;
        db = store::Database::openFile(path);
        return check(*db);
    } catch (const store::DbError& e) {
        err() << "database error: " << e.message() << Qt::endl;
    } catch (const std::exception& e) {
        err() << "error: " << e.what() << Qt::endl;
    }
    return 1;
}
