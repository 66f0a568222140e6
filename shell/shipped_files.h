#pragma once

#include <QString>

// Files that come with the program: the default document templates and the help pages.
namespace shell {

// The folder an installed program keeps them in, found from the program's own folder (so any
// install prefix works, /usr or a private one); empty when there is none, as for a program run
// from its build folder.
QString installedDataFolder();
// The same, for a program in the given folder.
QString installedDataFolder(const QString& programFolder);

// The folder of one kind of shipped file ("templates", "help"): the installed one when it is
// there, else the copy built into the program (a resource folder). Either way it can be read.
QString shippedFolder(const QString& kind);
QString shippedFolder(const QString& kind, const QString& installedData);

} // namespace shell
