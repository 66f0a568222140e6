#pragma once

#include <QString>
#include <optional>

namespace store {

// Where a database on a PostgreSQL server is: written by users and on the command line as
// postgresql://user@host:port/name. A password written into the address is taken for the
// connection but never written back out.
struct ServerLocation {
    QString host = QStringLiteral("localhost");
    int port = 5432;
    QString database;
    QString user;
    QString password;

    // The address without the password, as settings and windows keep it.
    QString url() const;
    bool operator==(const ServerLocation&) const = default;
};

// True for texts that name a server rather than a file.
bool isServerUrl(const QString& text);
// std::nullopt when the text is not a complete address (no database name, a bad port).
std::optional<ServerLocation> parseServerUrl(const QString& text);

} // namespace store
