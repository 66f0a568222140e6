#pragma once

#include "store/server_location.h"

namespace store {

// Makes `copy` on the same server as a file-level copy of `source`, replacing any earlier
// database of that name; far faster than copying row by row, but nobody may be connected to the
// source meanwhile.
void duplicateServerDatabase(const ServerLocation& source, const QString& copy);

} // namespace store
