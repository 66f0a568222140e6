#include "app/command_line.h"

#include "app/version.h"
#include "shell/document_templates.h"
#include "store/database.h"

namespace app {

namespace {

QString usage() {
    // Kept in step with the manual page (packaging/workshop.1); a test compares their options.
    return QStringLiteral(
        "Употреба: workshop [--database ФАЙЛ]\n"
        "          workshop --create-database ФАЙЛ\n"
        "Програма за автосервиз: поръчки, склад, продажби, каса, фактури и заплати.\n"
        "Без опции програмата отваря базата данни, с която е работила последно.\n"
        "\n"
        "Опции:\n"
        "  --database ФАЙЛ          работи с тази база данни само при това стартиране\n"
        "                           (запомненият избор не се променя)\n"
        "  --create-database ФАЙЛ   създава нова празна база данни и излиза\n"
        "                           (съществуващ файл не се презаписва)\n"
        "  -v, --version            показва версията и излиза\n"
        "  -h, --help               показва тази помощ и излиза\n"
        "  -platform ИМЕ, -style ИМЕ\n"
        "                           опции на Qt: платформа на екрана, стил на прозорците\n");
}

} // namespace

CommandLine parseCommandLine(const QStringList& arguments) {
    CommandLine cl;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString arg = arguments.at(i);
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
        else if (arg.startsWith(QLatin1String("-platform")) ||
                 arg.startsWith(QLatin1String("-style")))
            ++i; // Qt's own options with a value
        else
            cl.error = QStringLiteral("Непозната опция: %1").arg(arg);
        if (!cl.error.isEmpty())
            break;
    }
    return cl;
}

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
        out << "workshop " << versionText() << "\n";
        return 0;
    }
    if (!cl.createDatabasePath.isEmpty()) {
        try {
            store::Database::createFile(cl.createDatabasePath);
            shell::copyShippedTemplates(shell::templateFolder(cl.createDatabasePath));
        } catch (const store::DbError& e) {
            err << "Базата данни не може да бъде създадена: " << e.message() << "\n";
            return 1;
        }
        out << "Създадена е базата данни " << cl.createDatabasePath << "\n";
        return 0;
    }
    return std::nullopt;
}

} // namespace app
