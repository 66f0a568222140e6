#include "store/server_location.h"

#include <QUrl>

namespace store {

namespace {
const QString kScheme = QStringLiteral("postgresql");
} // namespace

QString ServerLocation::url() const {
    QUrl url;
    url.setScheme(kScheme);
    url.setHost(host);
    url.setPort(port);
    url.setUserName(user);
    url.setPath(QLatin1Char('/') + database);
    return url.toString();
}

bool isServerUrl(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.startsWith(kScheme + QStringLiteral("://"), Qt::CaseInsensitive) ||
           trimmed.startsWith(QStringLiteral("postgres://"), Qt::CaseInsensitive);
}

std::optional<ServerLocation> parseServerUrl(const QString& text) {
    if (!isServerUrl(text))
        return std::nullopt;
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    ServerLocation location;
    if (!url.host().isEmpty())
        location.host = url.host();
    const int port = url.port(location.port);
    if (port <= 0 || port > 65535)
        return std::nullopt;
    location.port = port;
    // The leading slash is dropped, so "/stock/x" leaves "stock/x", which is refused below as more
    // than one name.
    location.database = url.path().mid(1);
    if (location.database.isEmpty() || location.database.contains(QLatin1Char('/')))
        return std::nullopt;
    location.user = url.userName();
    location.password = url.password();
    return location;
}

} // namespace store
