#include "core/Schema.h"

#include "core/Database.h"

namespace nw {

namespace {

using K = ColumnKind;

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
    return name;
}

int pragmaInt(Database& db, const char* pragma) {
    auto st = db.prepare(QStringLiteral("PRAGMA %1").arg(QLatin1String(pragma)));
    return st.next() ? st.value(0).toInt() : 0;
}

QStringList existingTables(Database& db) {
    QStringList names;
    auto st = db.prepare(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"));
    while (st.next())
        names << st.value(0).toString();
    return names;
}

void createVersion1(Database& db) {
    for (const Table& table : schema::tables()) {
        QStringList columns;
        for (const Column& column : table.columns)
            columns << columnSql(column);
        db.execScript(QStringLiteral("CREATE TABLE \"%1\" (%2)")
                          .arg(table.text(), columns.join(QStringLiteral(", "))));
    }
    db.execScript(QStringLiteral(
        "CREATE INDEX \"Reminders_UserDate\" ON \"Reminders\" (\"UserID\", \"Date\");"
        "CREATE INDEX \"DailyDiary_UserDate\" ON \"DailyDiary\" (\"UserID\", \"Date\");"));
}

} // namespace

namespace schema {

std::span<const Table> tables() {
    return tbl::kAll;
}

int version(Database& db) {
    return pragmaInt(db, "user_version");
}

void prepare(Database& db) {
    // Reading the header also proves the file is an SQLite database at all.
    int appId = 0;
    try {
        appId = pragmaInt(db, "application_id");
    } catch (const DbError&) {
        throw DbError(
            QStringLiteral("%1 is not a Nookwell database (%2).").arg(db.path(), db.lastError()));
    }
    const int current = version(db);
    if (appId != 0 && appId != kApplicationId)
        throw DbError(QStringLiteral("%1 is not a Nookwell database.").arg(db.path()));
    if (appId == 0) {
        // A file that is not yet marked is adopted only when it is empty.
        if (!existingTables(db).isEmpty() || current != 0)
            throw DbError(QStringLiteral("%1 is not a Nookwell database: it holds other data.")
                              .arg(db.path()));
    }
    if (current > kVersion)
        throw DbError(QStringLiteral("%1 was written by a newer version of Nookwell (data "
                                     "version %2, this program knows %3).")
                          .arg(db.path())
                          .arg(current)
                          .arg(kVersion));

    db.execScript(QStringLiteral("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;"));
    if (current == kVersion)
        return;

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
