#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <optional>

namespace app {

struct CommandLine {
    bool showVersion = false;
    bool showHelp = false;
    QString createDatabasePath; // --create-database PATH
    QString databasePath;       // --database PATH: this run only, the stored choice is kept
    QString copyFrom;           // --copy-database FROM TO
    QString copyTo;
    QString error; // unknown option or missing value

    // An action that ends the program without a window (and needs no display).
    bool endsWithoutWindow() const {
        return showHelp || showVersion || !error.isEmpty() || !createDatabasePath.isEmpty() ||
               !copyFrom.isEmpty();
    }
};

CommandLine parseCommandLine(const QStringList& arguments);

// The licence the program is given under, in the words of `--version` and the about box.
QString licenceNotice();

// Runs the actions that end the program without a window (version, help, creating a database,
// bad arguments) and returns the exit code; std::nullopt when the program should start.
std::optional<int> runCommandLineAction(const CommandLine& commandLine, QTextStream& out,
                                        QTextStream& err);

// Copies a whole database into a new one (a file or a database on a server, either way),
// telling its progress on out; 0 when the copy holds every row and amount of the source.
int copyDatabaseCommand(const QString& from, const QString& to, QTextStream& out, QTextStream& err);

} // namespace app
