#pragma once

#include <QString>

#include <optional>

namespace nw {

// A server as the user gave it (a libpq URI or connection string), read
// without connecting.
struct ServerAddress {
    // "user@host:port/database", the same for every spelling of it.
    QString identity;
    // The connection string without any password, fit to be kept.
    QString withoutPassword;
    bool hasPassword = false;
    // The host as the text names it (empty: libpq's default) and the
    // password it holds, if any.
    QString host;
    QString password;
};
// std::nullopt, with `error` set, for a text libpq cannot read.
std::optional<ServerAddress> parseServer(const QString& uri, QString* error = nullptr);

} // namespace nw
