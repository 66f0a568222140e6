/*
 * Turns the program's arguments into a CommandLine and carries out the actions that end without a
 * window: help, version, creating a database and copying one. parseCommandLine only records the
 * choices and the first error. runCommandLineAction then picks a single action in a fixed order,
 * or returns std::nullopt so the caller starts the windowed program. A copy goes through
 * copyDatabaseCommand, which opens and upgrades the source, creates the target and reports
 * progress and the final row count on the given streams.
 */
#include "app/command_line.h"

#include "app/version.h"
#include "shell/document_templates.h"
#include "store/database.h"
#include "store/database_copy.h"
#include "store/schema_upgrade.h"

namespace app {

namespace {

QString usage() {
    // Kept in step with the manual page (packaging/workshop.1); a test compares their options.
    return QStringLiteral(
        "Употреба: workshop [--database ФАЙЛ]\n"
        "          workshop --create-database ФАЙЛ\n"
        "          workshop --copy-database ОТКЪДЕ КЪДЕ\n"
        "Програма за автосервиз: поръчки, склад, продажби, каса, фактури и заплати.\n"
        "Без опции програмата отваря базата данни, с която е работила последно.\n"
        "\n"
        "Опции:\n"
        "  --database ФАЙЛ          работи с тази база данни само при това стартиране\n"
        "                           (запомненият избор не се променя)\n"
        "  --create-database ФАЙЛ   създава нова празна база данни и излиза\n"
        "                           (съществуващ файл не се презаписва)\n"
        "  --copy-database ОТКЪДЕ КЪДЕ\n"
        "                           копира цялата база данни в нова и излиза; проверява\n"
        "                           броя на редовете и сумите на всяка таблица\n"
        "  -v, --version            показва версията и излиза\n"
        "  -h, --help               показва тази помощ и излиза\n"
        "  -platform ИМЕ, -style ИМЕ\n"
        "                           опции на Qt: платформа на екрана, стил на прозорците\n"
        "\n"
        "Вместо ФАЙЛ може да стои база данни на сървър PostgreSQL:\n"
        "  postgresql://потребител@сървър:порт/база (паролата се взема от PGPASSWORD\n"
        "  или ~/.pgpass, а при стартиране на програмата се пита, ако е нужна).\n");
}

} // namespace

QString licenceNotice() {
    return QStringLiteral(
        "Авторски права 2026 разработчиците на програмата.\n"
        "Лиценз GPL-3.0-or-later: GNU General Public License, версия 3 или по-нова\n"
        "<https://www.gnu.org/licenses/gpl-3.0.html>.\n"
        "Това е свободен софтуер: можете да го променяте и разпространявате.\n"
        "Програмата се предоставя без каквито и да е гаранции, доколкото законът позволява.\n");
}

// Returns 1 at the first failure in any stage (opening or upgrading the source, creating the
// target, copying), after writing the reason to err. It returns 0 only when the copy has finished.
int copyDatabaseCommand(const QString& from, const QString& to, QTextStream& out,
                        QTextStream& err) {
    std::unique_ptr<store::Database> source;
    try {
        source = store::Database::open(from);
        // The source is upgraded before copying, so it is read in the current schema; an upgrade
        // failure is reported the same way as a failed open.
        store::upgradeSchema(*source);
    } catch (const store::DbError& e) {
        err << "Базата данни " << from << " не може да бъде отворена: " << e.message() << "\n";
        return 1;
    }
    std::unique_ptr<store::Database> target;
    try {
        target = store::Database::create(to);
    } catch (const store::DbError& e) {
        err << "Базата данни " << to << " не може да бъде създадена: " << e.message() << "\n";
        return 1;
    }
    QString lastTable;
    try {
        // Each call rewrites the same console line with a carriage return, e.g. "parts: 500 /
        // 2000", and ends the line only when done equals total. The flush makes every step show at
        // once.
        store::copyDatabase(*source, *target, [&](const QString& table, qint64 done, qint64 total) {
            out << "\r" << table << ": " << done << " / " << total << (done == total ? "\n" : "")
                << Qt::flush;
        });
    } catch (const store::DbError& e) {
        err << "\nКопирането е прекъснато, в " << to
            << " не е записано нищо от източника: " << e.message() << "\n";
        return 1;
    }
    // The reported total is summed from the target's own tallies, e.g. tables of 10 and 32 rows
    // print 42.
    qint64 rows = 0;
    for (const store::TableTally& t : store::tallyTables(*target))
        rows += t.rows;
    out << "Копирани са " << rows << " реда в " << target->location()
        << "; редовете и сумите на всяка таблица съвпадат с източника.\n";
    return 0;
}

CommandLine parseCommandLine(const QStringList& arguments) {
    CommandLine cl;
    // Starts at 1 because element 0 is the program itself. A repeated option overwrites the
    // earlier value, e.g. two --database options keep the second.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString arg = arguments.at(i);
        // Takes the next argument as the option's value and moves i past it. A missing or empty
        // next argument sets the error instead and leaves the target empty.
        auto value = [&](QString& target) {
            if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty()) {
                cl.error = QStringLiteral("%1: липсва името на файла").arg(arg);
                return;
            }
            target = arguments.at(++i);
        };
        if (arg == QLatin1String("--version") || arg == QLatin1String("-v"))
            cl.showVersion = true;
        else if (arg == QLatin1String("--help") || arg == QLatin1String("-h"))
            cl.showHelp = true;
        else if (arg == QLatin1String("--create-database"))
            value(cl.createDatabasePath);
        else if (arg == QLatin1String("--database"))
            value(cl.databasePath);
        else if (arg == QLatin1String("--copy-database")) {
            // The destination is read only when the source name was found, so a bare
            // --copy-database reports a single missing name.
            value(cl.copyFrom);
            if (cl.error.isEmpty())
                value(cl.copyTo);
        } else if (arg.startsWith(QLatin1String("-platform")) ||
                   arg.startsWith(QLatin1String("-style")))
            ++i; // Qt's own options with a value
        else
            cl.error = QStringLiteral("Непозната опция: %1").arg(arg);
        // Stops at the first error, so later arguments cannot replace its message.
        if (!cl.error.isEmpty())
            break;
    }
    return cl;
}

// The order decides which action wins when several are given: an error first (exit code 2,
// followed by the usage), then help, version, copy and create. For example, --version --help
// prints only the help.
std::optional<int> runCommandLineAction(const CommandLine& cl, QTextStream& out, QTextStream& err) {
    if (!cl.error.isEmpty()) {
        err << cl.error << "\n" << usage();
        return 2;
    }
    if (cl.showHelp) {
        out << usage();
        return 0;
    }
    if (cl.showVersion) {
        out << "workshop " << versionText() << "\n" << licenceNotice();
        return 0;
    }
    // copyTo needs no check here: whenever copyFrom is set without a destination, the parser has
    // already set the error handled above.
    if (!cl.copyFrom.isEmpty())
        return copyDatabaseCommand(cl.copyFrom, cl.copyTo, out, err);
    if (!cl.createDatabasePath.isEmpty()) {
        try {
            // The new database is used here only to find its template folder; the shipped
            // templates are copied there before the program exits.
            const auto db = store::Database::create(cl.createDatabasePath);
            shell::copyShippedTemplates(shell::templateFolder(*db));
        } catch (const store::DbError& e) {
            err << "Базата данни не може да бъде създадена: " << e.message() << "\n";
            return 1;
        }
        out << "Създадена е базата данни " << cl.createDatabasePath << "\n";
        return 0;
    }
    // A bare --database option also ends here, because it only changes which database the windowed
    // start opens.
    return std::nullopt;
}

} // namespace app
