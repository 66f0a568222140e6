#pragma once

#include <QString>
#include <optional>

namespace store {

class Database;

// The program's version number; stored as "Version" at every start and shown with two decimals.
inline constexpr double kProgramVersion = 1.0;

// "1.00": two decimals and "." as decimal mark, whatever the regional settings.
QString versionText(double version);

// The highest version of the program that has worked on the database, as the database says; a
// database of the versions before the program recorded it says nothing.
std::optional<double> writtenByVersion(Database& db);

// Records that `version` works on the database: the record only ever rises, so a database an
// older program opens keeps saying that a newer one has written it.
void recordProgramVersion(Database& db, double version = kProgramVersion);

} // namespace store
