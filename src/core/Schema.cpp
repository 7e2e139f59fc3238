#include "core/Schema.h"

#include "core/Database.h"

namespace nw {

namespace {

using K = ColumnKind;

std::vector<TableDef> makeTables() {
    const ColumnDef id{"ID", K::AutoNumber};
    const ColumnDef user{"UserID", K::Long};
    return {
        {"Users", {id, {"Name", K::Text}, {"Password", K::Text}}},
        {"Reminders",
         {id,
          user,
          {"Date", K::Text},
          {"Time", K::Text},
          {"Reminder", K::Text},
          {"Period", K::Text},
          {"Type", K::Short},
          {"ToDoID", K::Long}}},
        {"ToDo",
         {id,
          user,
          {"Name", K::Text},
          {"Description", K::Text},
          {"Status", K::Short},
          {"DueDate", K::Text},
          {"DueTime", K::Text},
          {"PercentCompleted", K::Text},
          {"HighPriority", K::YesNo}}},
        {"Notes", {id, user, {"Note", K::Text}}},
        {"AddressBook",
         {id,
          user,
          {"Name", K::Text},
          {"Address", K::Text},
          {"HomePhone", K::Text},
          {"BusinessPhone", K::Text},
          {"Mobile", K::Text},
          {"Fax", K::Text},
          {"Email", K::Text},
          {"WebSite", K::Text},
          {"Nickname", K::Text},
          {"BirthDay", K::Text},
          {"Aniversary", K::Text}}},
        {"DailyDiary",
         {user, {"Date", K::Text}, {"Entry", K::Text}, {"Notes", K::Text}, {"Rating", K::Short}}},
        {"FreeFormFolder", {id, user, {"FolderName", K::Text}}},
        {"FreeFormItems",
         {id, user, {"FolderID", K::Long}, {"ItemName", K::Text}, {"Entry", K::Text}}},
        {"PublicDiary",
         {id, user, {"UserName", K::Text}, {"Date", K::DateValue}, {"Entry", K::Text}}},
        {"Biography", {user, {"Entry", K::Text}}},
        {"Ideas", {user, {"Entry", K::Text}}},
        {"Thoughts", {user, {"Entry", K::Text}}},
        {"Passwords",
         {id,
          user,
          {"Title", K::Text},
          {"Username", K::Text},
          {"Password", K::Text},
          {"Website", K::Text},
          {"Details", K::Text}}},
        {"Expenses", {id, user, {"Date", K::Text}, {"ExpenseList", K::Text}, {"Total", K::Text}}},
        {"Insurance",
         {id,
          user,
          {"Company", K::Text},
          {"Type", K::Text},
          {"MaturityDate", K::Text},
          {"Amount", K::Text},
          {"Plan", K::Text},
          {"Agent", K::Text}}},
        {"PhotoAlbum", {id, user, {"Title", K::Text}, {"Details", K::Text}, {"Photo", K::Bytes}}},
        {"Recepies",
         {id,
          user,
          {"Name", K::Text},
          {"CookingTime", K::Text},
          {"Ingradients", K::Text},
          {"Procedure", K::Text}}},
        {"WWW",
         {id,
          user,
          {"Name", K::Text},
          {"URL", K::Text},
          {"Rating", K::Short},
          {"Details", K::Text}}},
        {"Business", {id, user, {"Title", K::Text}, {"Details", K::Text}}},
        {"Intresting", {id, user, {"Title", K::Text}, {"Details", K::Text}}},
    };
}

QString columnSql(const ColumnDef& column) {
    const QString name = QStringLiteral("\"%1\"").arg(QLatin1String(column.name));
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
    for (const TableDef& table : schema::tables()) {
        QStringList columns;
        for (const ColumnDef& column : table.columns)
            columns << columnSql(column);
        db.execScript(QStringLiteral("CREATE TABLE \"%1\" (%2)")
                          .arg(QLatin1String(table.name), columns.join(QStringLiteral(", "))));
    }
    db.execScript(QStringLiteral(
        "CREATE INDEX \"Reminders_UserDate\" ON \"Reminders\" (\"UserID\", \"Date\");"
        "CREATE INDEX \"DailyDiary_UserDate\" ON \"DailyDiary\" (\"UserID\", \"Date\");"));
}

} // namespace

bool TableDef::perUser() const {
    for (const ColumnDef& column : columns)
        if (QLatin1String(column.name) == QLatin1String("UserID"))
            return true;
    return false;
}

bool TableDef::hasColumn(const QString& column) const {
    for (const ColumnDef& c : columns)
        if (column.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

namespace schema {

const std::vector<TableDef>& tables() {
    static const std::vector<TableDef> all = makeTables();
    return all;
}

const TableDef* table(const QString& name) {
    for (const TableDef& t : tables())
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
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
