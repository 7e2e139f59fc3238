/*
 * Builds and runs the SQL behind the program's record access. Table and column names are checked
 * against the schema and quoted, while each value travels as a bound parameter. UserData scopes
 * its per-user reads, inserts, updates and deletes to one owner by adding "UserID" = ? to the
 * statement or forcing that column on inserts; its shared reads skip the owner. Record keeps a row
 * under lowercased column names, so lookups ignore case, and UserAccounts reads and writes the
 * Users table directly.
 */
#include "core/Records.h"

#include "core/Database.h"
#include "core/Schema.h"

#include <QRegularExpression>

namespace nw {

namespace {

// Table and column names come from our own code, never from typing; they
// are still checked against the schema so nothing else can reach a statement.
const TableDef& tableDef(const QString& name) {
    const TableDef* def = schema::table(name);
    if (!def)
        throw DbError(QStringLiteral("Unknown table %1.").arg(name));
    return *def;
}

// Double quotes keep mixed-case names as spelled instead of letting PostgreSQL fold them to lower
// case.
QString quoted(const QString& identifier) {
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

QString column(const TableDef& table, const QString& name) {
    if (!table.hasColumn(name))
        throw DbError(
            QStringLiteral("Unknown column %1 of %2.").arg(name, QLatin1String(table.name)));
    return quoted(name);
}

// Per-user access is limited to tables with an owner column, since those statements filter on or
// set "UserID".
const TableDef& userTable(const QString& name) {
    const TableDef& def = tableDef(name);
    if (!def.perUser())
        throw DbError(QStringLiteral("%1 has no owner column.").arg(name));
    return def;
}

// Each comma-separated term must be one word-character column with an optional direction: "Date
// desc, Title" becomes ` ORDER BY "Date" DESC, "Title"`, while anything else, such as an
// expression, throws.
QString orderClause(const TableDef& table, const QString& orderBy) {
    if (orderBy.trimmed().isEmpty())
        return {};
    static const QRegularExpression term(QStringLiteral("^\\s*(\\w+)(?:\\s+(ASC|DESC))?\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    QStringList terms;
    for (const QString& part : orderBy.split(QLatin1Char(','))) {
        const auto m = term.match(part);
        if (!m.hasMatch())
            throw DbError(QStringLiteral("Bad sort order %1.").arg(orderBy));
        QString t = column(table, m.captured(1));
        if (!m.captured(2).isEmpty())
            t += QLatin1Char(' ') + m.captured(2).toUpper();
        terms << t;
    }
    return QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
}

// "UserID" = ? AND col = ? ..., with the values in binding order.
QString whereClause(const TableDef& table, const Fields& where, QVariantList& values,
                    std::optional<qint32> user) {
    // The owner term comes first so its value is bound first, in the same order as the ? marks.
    // With no owner and no conditions the result is empty and the statement covers the whole
    // table.
    QStringList terms;
    if (user) {
        terms << QStringLiteral("\"UserID\" = ?");
        values << *user;
    }
    for (const auto& [name, value] : where) {
        terms << column(table, name) + QStringLiteral(" = ?");
        values << value;
    }
    return terms.isEmpty() ? QString()
                           : QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
}

// `limit` is appended as given, so it must be SQL; callers in this file pass only " LIMIT 1" or
// nothing.
QList<Record> select(Database& db, const TableDef& table, const Fields& where,
                     std::optional<qint32> user, const QString& orderBy,
                     const QString& limit = {}) {
    QVariantList values;
    const QString sql = QStringLiteral("SELECT * FROM ") + quoted(QLatin1String(table.name)) +
                        whereClause(table, where, values, user) + orderClause(table, orderBy) +
                        limit;
    auto st = db.prepare(sql);
    st.bindAll(values);
    return readAll(st);
}

// The owner is the first name and the first value so the marks and values line up; one ? is made
// per name.
qint64 insertRow(Database& db, const TableDef& table, qint32 user, const Fields& fields) {
    QStringList names{QStringLiteral("\"UserID\"")};
    QVariantList values{user};
    for (const auto& [name, value] : fields) {
        if (name.compare(QLatin1String("UserID"), Qt::CaseInsensitive) == 0)
            continue; // the owner is always the current user
        names << column(table, name);
        values << value;
    }
    QStringList marks;
    for (int i = 0; i < names.size(); ++i)
        marks << QStringLiteral("?");
    auto st =
        db.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(quoted(QLatin1String(table.name)), names.join(QStringLiteral(", ")),
                            marks.join(QStringLiteral(", "))));
    st.bindAll(values);
    st.run();
    return db.lastInsertId();
}

// Returns the number of rows changed, or 0 without running anything when no field but UserID was
// given.
int updateRows(Database& db, const TableDef& table, const Fields& fields, const Fields& where,
               qint32 user) {
    QStringList sets;
    QVariantList values;
    for (const auto& [name, value] : fields) {
        if (name.compare(QLatin1String("UserID"), Qt::CaseInsensitive) == 0)
            continue;
        sets << column(table, name) + QStringLiteral(" = ?");
        values << value;
    }
    if (sets.isEmpty())
        return 0;
    const QString sql = QStringLiteral("UPDATE ") + quoted(QLatin1String(table.name)) +
                        QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) +
                        whereClause(table, where, values, user);
    auto st = db.prepare(sql);
    st.bindAll(values);
    st.run();
    return db.changes();
}

Fields byId(qint64 id) {
    return {{QStringLiteral("ID"), id}};
}

} // namespace

// Lowercasing on insert and on lookup makes "ID", "Id" and "id" the same key, whatever case the
// backend reports.
void Record::insert(const QString& column, const QVariant& value) {
    values_.insert(column.toLower(), value);
}

bool Record::contains(const QString& column) const {
    return values_.contains(column.toLower());
}

QVariant Record::value(const QString& column) const {
    return values_.value(column.toLower());
}

// A missing column counts as null as well.
bool Record::isNull(const QString& column) const {
    const QVariant v = value(column);
    return !v.isValid() || v.isNull();
}

std::optional<QString> Record::text(const QString& column) const {
    if (isNull(column))
        return std::nullopt;
    return value(column).toString();
}

// Gives 0 when the row has no ID or it is null.
qint64 Record::id() const {
    return value(QStringLiteral("ID")).toLongLong();
}

// Each row is copied with every column the statement returns, keyed by its name.
QList<Record> readAll(Statement& st) {
    QList<Record> rows;
    while (st.next()) {
        Record r;
        for (int c = 0; c < st.columnCount(); ++c)
            r.insert(st.columnName(c), st.value(c));
        rows << r;
    }
    return rows;
}

UserData::UserData(Database& db, qint32 userId) : db_(db), userId_(userId) {}

QList<Record> UserData::list(const QString& table, const QString& orderBy) const {
    return select(db_, userTable(table), {}, userId_, orderBy);
}

QList<Record> UserData::listWhere(const QString& table, const Fields& where,
                                  const QString& orderBy) const {
    return select(db_, userTable(table), where, userId_, orderBy);
}

std::optional<Record> UserData::load(const QString& table, qint64 id) const {
    return find(table, byId(id));
}

// With LIMIT 1 and no order, the row returned is whichever match the database yields first.
std::optional<Record> UserData::find(const QString& table, const Fields& where) const {
    const auto rows = select(db_, userTable(table), where, userId_, {}, QStringLiteral(" LIMIT 1"));
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

// An id of 0 means a new row, and the inserted ID is returned. Otherwise the update must reach
// this user's row with that ID, and a change that reaches no row throws.
qint64 UserData::save(const QString& table, qint64 id, const Fields& fields) const {
    const TableDef& def = userTable(table);
    if (id == 0)
        return insertRow(db_, def, userId_, fields);
    if (updateRows(db_, def, fields, byId(id), userId_) == 0 && !fields.isEmpty())
        throw DbError(QStringLiteral("The record was not saved: it no longer exists."));
    return id;
}

// The check and the insert or update run in one transaction so they commit together. A new page
// gets both the lookup fields and the given ones.
void UserData::savePage(const QString& table, const Fields& where, const Fields& fields) const {
    const TableDef& def = userTable(table);
    Transaction tx(db_);
    if (select(db_, def, where, userId_, {}, QStringLiteral(" LIMIT 1")).isEmpty()) {
        insertRow(db_, def, userId_, where + fields);
    } else {
        // Only the first matching row is the page, as there is never more
        // than one; rowid keeps this to exactly that row.
        QVariantList values;
        const QString cond = whereClause(def, where, values, userId_);
        auto st = db_.prepare(QStringLiteral("SELECT rowid FROM ") +
                              quoted(QLatin1String(def.name)) + cond + QStringLiteral(" LIMIT 1"));
        st.bindAll(values);
        st.next();
        const qint64 rowid = st.value(0).toLongLong();
        QStringList sets;
        QVariantList setValues;
        for (const auto& [name, value] : fields) {
            sets << column(def, name) + QStringLiteral(" = ?");
            setValues << value;
        }
        if (!sets.isEmpty()) {
            auto up = db_.prepare(QStringLiteral("UPDATE ") + quoted(QLatin1String(def.name)) +
                                  QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) +
                                  QStringLiteral(" WHERE rowid = ?"));
            setValues << rowid;
            up.bindAll(setValues);
            up.run();
        }
    }
    tx.commit();
}

qint64 UserData::add(const QString& table, const Fields& fields) const {
    return insertRow(db_, userTable(table), userId_, fields);
}

// True when at least one of the user's rows with that ID was deleted.
bool UserData::remove(const QString& table, qint64 id) const {
    return removeWhere(table, byId(id)) > 0;
}

// The owner condition is always present, so only the current user's rows are deleted.
int UserData::removeWhere(const QString& table, const Fields& where) const {
    const TableDef& def = userTable(table);
    QVariantList values;
    auto st = db_.prepare(QStringLiteral("DELETE FROM ") + quoted(QLatin1String(def.name)) +
                          whereClause(def, where, values, userId_));
    st.bindAll(values);
    st.run();
    return db_.changes();
}

// Shared reads may reach any schema table and apply no owner filter.
QList<Record> UserData::listShared(const QString& table, const QString& orderBy) const {
    return select(db_, tableDef(table), {}, std::nullopt, orderBy);
}

std::optional<Record> UserData::loadShared(const QString& table, qint64 id) const {
    const auto rows =
        select(db_, tableDef(table), byId(id), std::nullopt, {}, QStringLiteral(" LIMIT 1"));
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

QList<UserAccount> UserAccounts::list() const {
    QList<UserAccount> users;
    auto st = db_.prepare(QStringLiteral("SELECT \"ID\", \"Name\" FROM \"Users\" ORDER BY \"ID\""));
    while (st.next())
        users << UserAccount{qint32(st.value(0).toInt()), st.value(1).toString()};
    return users;
}

// Returns the new user's ID as the database's last insert reports it.
qint32 UserAccounts::add(const QString& name, const QString& storedPassword) const {
    auto st =
        db_.prepare(QStringLiteral("INSERT INTO \"Users\" (\"Name\", \"Password\") VALUES (?, ?)"));
    st.bindAll({name, storedPassword});
    st.run();
    return qint32(db_.lastInsertId());
}

// Returns nullopt when no user has that ID.
std::optional<QString> UserAccounts::storedPassword(qint32 id) const {
    auto st = db_.prepare(QStringLiteral("SELECT \"Password\" FROM \"Users\" WHERE \"ID\" = ?"));
    st.bind(1, id);
    if (!st.next())
        return std::nullopt;
    return st.value(0).toString();
}

void UserAccounts::setStoredPassword(qint32 id, const QString& storedPassword) const {
    auto st = db_.prepare(QStringLiteral("UPDATE \"Users\" SET \"Password\" = ? WHERE \"ID\" = ?"));
    st.bindAll({storedPassword, id});
    st.run();
    // Exactly one row must change; zero means no user has that ID.
    if (db_.changes() != 1)
        throw DbError(QStringLiteral("The user no longer exists."));
}

} // namespace nw
