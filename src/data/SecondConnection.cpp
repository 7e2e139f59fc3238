#include "data/SecondConnection.h"

#include "data/PgDatabase.h"

#include <libpq-fe.h>

namespace nw {

namespace {

// The same wait for a writer as the program's own connection.
constexpr int kBusyMs = 5000;

// A connection string value: quoted, its quotes and backslashes escaped.
QString quoted(const char* value) {
    QString text = QString::fromUtf8(value);
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

} // namespace

QString PgDatabase::connectionString() const {
    QStringList parts;
    if (PQconninfoOption* options = PQconninfo(conn())) {
        for (PQconninfoOption* o = options; o->keyword; ++o)
            if (o->val && *o->val)
                parts << QString::fromLatin1(o->keyword) + QLatin1Char('=') + quoted(o->val);
        PQconninfoFree(options);
    }
    return parts.join(QLatin1Char(' '));
}

ConnectionMaker secondConnection(const Database& db) {
    if (db.backend() == Backend::PostgreSQL) {
        const QString info = static_cast<const PgDatabase&>(db).connectionString();
        return [info] {
            auto other = Database::connect(info);
            other->execScript(QStringLiteral("SET default_transaction_read_only = on"));
            return other;
        };
    }
    const QString path = db.path();
    return [path] {
        auto other = Database::open(path, false);
        other->setBusyTimeout(kBusyMs);
        other->execScript(QStringLiteral("PRAGMA query_only = ON;"));
        return other;
    };
}

} // namespace nw
