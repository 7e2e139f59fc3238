#include "core/Schema.h"

#include "core/Database.h"

namespace nw {

namespace {

using K = ColumnKind;

// The name is double-quoted so any column name is accepted. For example, a YesNo column named Done
// gives "Done" INTEGER NOT NULL DEFAULT 0 CHECK ("Done" IN (0, -1)), so SQLite rejects any stored
// value other than the -1/0 pair that schema::yesNo writes.
QString columnSql(const Column& column) {
    const QString name = QLatin1Char('"') + column.text() + QLatin1Char('"');
    switch (column.kind) {
    case K::AutoNumber:
        // AUTOINCREMENT: a new row's ID is always above every ID ever given,
        // so the newest row is also the last in ID order.
        return name + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    case K::Text:
        return name + QStringLiteral(" TEXT");
    case K::Long:
    case K::Short:
        return name + QStringLiteral(" INTEGER");
    case K::YesNo:
        return name + QStringLiteral(" INTEGER NOT NULL DEFAULT 0 CHECK (%1 IN (0, -1))").arg(name);
    case K::Bytes:
        return name + QStringLiteral(" BLOB");
    case K::DateValue:
        return name + QStringLiteral(" DATETIME");
    }
    // Reached only for a value outside the listed kinds; the column then has no declared type.
    return name;
}

int pragmaInt(Database& db, const char* pragma) {
    auto st = db.prepare(QStringLiteral("PRAGMA %1").arg(QLatin1String(pragma)));
    return st.next() ? st.value(0).toInt() : 0;
}

void createVersion1(Database& db) {
    for (const Table& table : schema::tables()) {
        QStringList columns;
        for (const Column& column : table.columns)
            columns << columnSql(column);
        db.execScript(QStringLiteral("CREATE TABLE \"%1\" (%2)")
                          .arg(table.text(), columns.join(QStringLiteral(", "))));
    }
    // These names must match kIndexes, or isOurs would count them as foreign and refusal would
    // reject the file on its next open.
    db.execScript(QStringLiteral(
        "CREATE INDEX \"Reminders_UserDate\" ON \"Reminders\" (\"UserID\", \"Date\");"
        "CREATE INDEX \"DailyDiary_UserDate\" ON \"DailyDiary\" (\"UserID\", \"Date\");"));
}

// Indexes this program makes, by version.
constexpr std::string_view kIndexes[] = {"Reminders_UserDate", "DailyDiary_UserDate"};

} // namespace

namespace schema {

std::span<const Table> tables() {
    return tbl::kAll;
}

int version(Database& db) {
    return pragmaInt(db, "user_version");
}

bool isOurs(const SchemaObject& object) {
    const QString& name = object.name;
    // SQLite's own bookkeeping, named exactly as SQLite names it.
    if (name == QLatin1String("sqlite_sequence") ||
        name.startsWith(QLatin1String("sqlite_autoindex_")) ||
        name.startsWith(QLatin1String("sqlite_stat")))
        return true;
    // Table names are compared exactly, case included.
    if (object.type == QLatin1String("table")) {
        for (const Table& t : tables())
            if (name == t.text())
                return true;
    } else if (object.type == QLatin1String("index")) {
        for (std::string_view index : kIndexes)
            if (name == QLatin1String(index.data(), qsizetype(index.size())))
                return true;
    }
    return false;
}

FileFacts readFacts(Database& db) {
    FileFacts facts;
    facts.appId = pragmaInt(db, "application_id");
    facts.version = pragmaInt(db, "user_version");
    auto st = db.prepare(QStringLiteral("SELECT type, name FROM sqlite_master"));
    while (st.next())
        facts.objects << SchemaObject{st.value(0).toString(), st.value(1).toString()};
    return facts;
}

// Returns empty when the file may be used, otherwise the reason. Every object isOurs rejects is
// listed first so each message can name them. An unmarked file (appId 0) is accepted only with no
// objects and user_version 0, such as a new empty file. A marked file must have a version from 1
// to kVersion and no foreign objects.
QString refusal(const FileFacts& facts) {
    QStringList foreign;
    for (const SchemaObject& object : facts.objects)
        if (!isOurs(object))
            foreign << QStringLiteral("%1 \"%2\"").arg(object.type, object.name);
    // A foreign application_id is reported before anything else, whatever the objects are.
    if (facts.appId != 0 && facts.appId != kApplicationId)
        return QStringLiteral("it belongs to another program.");
    if (facts.appId == 0) {
        // A file that is not yet marked is adopted only when it is empty.
        if (!facts.objects.isEmpty() || facts.version != 0)
            return QStringLiteral("it holds another program's data (%1).")
                .arg(foreign.isEmpty() ? QStringLiteral("data version %1").arg(facts.version)
                                       : foreign.join(QStringLiteral(", ")));
        return {};
    }
    if (facts.version > kVersion)
        return QStringLiteral("it was written by a newer version of Nookwell (data version %1; "
                              "this program knows version %2 and older).")
            .arg(facts.version)
            .arg(kVersion);
    if (facts.version < 1)
        return QStringLiteral("its data version (%1) is not one any Nookwell writes; the file "
                              "may be damaged.")
            .arg(facts.version);
    if (!foreign.isEmpty())
        return QStringLiteral("it also holds another program's data (%1).")
            .arg(foreign.join(QStringLiteral(", ")));
    return {};
}

void prepare(Database& db) {
    const FileFacts facts = readFacts(db);
    const QString refused = refusal(facts);
    if (!refused.isEmpty())
        throw DbError(db.path() + QStringLiteral(" cannot be used: ") + refused);

    // Runs on every open, even when no upgrade follows, because synchronous is a per-connection
    // SQLite setting.
    db.execScript(QStringLiteral("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;"));
    // An unmarked file that got past refusal is empty, so it counts as version 0.
    const qint64 current = facts.appId == 0 ? 0 : facts.version;
    if (current == kVersion)
        return;

    // The tables and the version stamp are committed together, so a file is never stamped without
    // the tables it claims.
    Transaction tx(db);
    if (current < 1)
        createVersion1(db);
    // Later versions add their steps here, each guarded by `current < N`.
    db.execScript(QStringLiteral("PRAGMA application_id = %1; PRAGMA user_version = %2;")
                      .arg(kApplicationId)
                      .arg(kVersion));
    tx.commit();
}

} // namespace schema
} // namespace nw
