/*
 * Decides which data this computer uses, tests a server before it is kept, and strips the choice
 * from the arguments for a restart.
 */
#include "core/DataChoice.h"

#include "core/Database.h"
#include "core/PgDatabase.h"
#include "core/Schema.h"
#include "core/Settings.h"

namespace nw::datachoice {

QString chosenServer(bool serverGiven, const QString& server, bool local) {
    if (serverGiven)
        return server.trimmed();
    return local ? QString() : Settings::householdServer();
}

// Checks in order: empty text, a readable address, connecting, then the database's own facts,
// stopping at the first failure.
ServerCheck check(const QString& uri, const QString& password) {
    QString error;
    if (uri.trimmed().isEmpty())
        return {false, QStringLiteral("Please type the server's address.")};
    if (!parseServer(uri, &error))
        return {false, QStringLiteral("That is not a server address: %1.").arg(error)};
    try {
        auto db = Database::connect(uri, password);
        const schema::FileFacts facts = schema::readFacts(*db);
        const QString refused = schema::refusal(facts);
        if (!refused.isEmpty())
            return {false, QStringLiteral("That database cannot be used: %1").arg(refused)};
        // An application id of 0 means a database the program has not set up, so no Users table is
        // read.
        if (facts.appId == 0)
            return {true, QStringLiteral("Connected. The database is empty: Nookwell will make "
                                         "it its own.")};
        auto users = db->prepare(QStringLiteral("SELECT COUNT(*) FROM \"Users\""));
        const qint64 count = users.next() ? users.value(0).toLongLong() : 0;
        return {true, count == 1
                          ? QStringLiteral("Connected. The household has 1 user.")
                          : QStringLiteral("Connected. The household has %1 users.").arg(count)};
    } catch (const DbError& e) {
        return {false, e.message()};
    }
}

bool keep(const QString& uri) {
    if (uri.trimmed().isEmpty())
        return Settings::setHouseholdServer({});
    const auto address = parseServer(uri);
    // An address that does not parse writes nothing and returns false; only the address without
    // its password is stored.
    return address && Settings::setHouseholdServer(address->withoutPassword);
}

QStringList withoutChoice(const QStringList& arguments) {
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--server") || a == QLatin1String("-server")) {
            // When --server is the last argument, this steps past the end and the loop stops.
            ++i; // and its value
            continue;
        }
        if (a.startsWith(QLatin1String("--server=")) || a == QLatin1String("--local") ||
            a == QLatin1String("-local"))
            continue;
        kept << a;
    }
    return kept;
}

} // namespace nw::datachoice
