/*
 * Builds and runs parameterized SQL for per-user tables, the shared public diary and the user
 * accounts table, while keeping the search index in step with every write. Small helpers quote
 * declared names, check that each column belongs to its table, and assemble WHERE, ORDER BY and
 * column lists whose "?" values are collected in binding order. Each UserData write opens a
 * Transaction, calls holdOwner before touching rows, brackets the write with the search hooks and
 * then commits. On versioned tables an update can carry the version its window read; when nothing
 * changed, throwIfChanged tells a changed row (RowChanged) from a gone one. Record keeps either
 * copied values or a live view of a Statement's current row, under a column header that its copies
 * share.
 */
#include "data/Records.h"

#include "data/Database.h"
#include "data/SearchIndex.h"

#include <QCoreApplication>

#include <cstring>

namespace nw {

namespace {

// Wraps a declared name in double quotes so the statement keeps its exact spelling; the bytes are
// read as Latin-1.
QString quoted(std::string_view identifier) {
    return QLatin1Char('"') + QString::fromLatin1(identifier.data(), qsizetype(identifier.size())) +
           QLatin1Char('"');
}

// Every per-user table names its owner column the same way.
constexpr std::string_view kOwner = "UserID";

// Matches by name alone, so a column called UserID in any table counts as the owner.
bool isOwner(const Column& column) {
    return column.name == kOwner;
}

// A column handed to a table it does not belong to is our own mistake.
QString column(const Table& table, const Column& c) {
    // Only the declared name comes back, quoted; the check throws SchemaError naming both the
    // column's own table and the table it was used with.
    if (!table.has(c))
        throw SchemaError(QStringLiteral("Column %1.%2 used with table %3.")
                              .arg(QString::fromLatin1(c.table.data(), qsizetype(c.table.size())),
                                   c.text(), table.text()));
    return quoted(c.name);
}

// Returns its argument, so the check can wrap a table where it is used; each UserData read or
// write of per-user rows passes through here or through select with the user's ID.
const Table& userTable(const Table& table) {
    if (!table.perUser())
        throw SchemaError(table.text() + QStringLiteral(" has no owner column."));
    return table;
}

QString orderClause(const Table& table, const Order& order) {
    // An empty order gives an empty string, so callers can always append the result.
    if (order.isEmpty())
        return {};
    QStringList terms;
    // For example, Date descending then ID ascending gives ` ORDER BY "Date" DESC, "ID" ASC`.
    for (const Sort& sort : order)
        terms << column(table, sort.column) +
                     (sort.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    return QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
}

// "UserID" = ? AND col = ? ..., with the values in binding order.
QString whereClause(const Table& table, const Fields& where, QVariantList& values,
                    std::optional<qint64> user) {
    QStringList terms;
    // The owner term comes first, so the user's ID is the first bound value, matching the first
    // "?".
    if (user) {
        terms << quoted(kOwner) + QStringLiteral(" = ?");
        values << *user;
    }
    for (const Field& f : where) {
        const QString name = column(table, f.column);
        // A list value means "any of these": for example, Kind with [1, 2, 3] becomes `"Kind" IN
        // (?, ?, ?)` and appends three values.
        if (f.value.typeId() != QMetaType::QVariantList) {
            terms << name + QStringLiteral(" = ?");
            values << f.value;
            continue;
        }
        const QVariantList any = f.value.toList();
        // An empty list can match nothing, so it becomes "1 = 0", which is valid SQL where "IN ()"
        // would not be.
        if (any.isEmpty()) {
            terms << QStringLiteral("1 = 0");
            continue;
        }
        QStringList marks;
        for (qsizetype i = 0; i < any.size(); ++i)
            marks << QStringLiteral("?");
        terms << name + QStringLiteral(" IN (") + marks.join(QStringLiteral(", ")) +
                     QLatin1Char(')');
        values += any;
    }
    // With neither a user nor fields, no WHERE is added and every row of the table matches.
    return terms.isEmpty() ? QString()
                           : QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
}

// The columns to read: the ID first (when the table has one), then the
// asked columns, or every declared one. Never "*": a list reads only what
// it shows and a large column stays on disk until its record is opened.
QString columnList(const Table& table, const Columns& columns,
                   const QList<TextStart>& starts = {}) {
    QStringList names;
    // Nothing asked means every declared column, in declared order.
    if (columns.isEmpty() && starts.isEmpty()) {
        for (const Column& c : table.columns)
            names << quoted(c.name);
        return names.join(QStringLiteral(", "));
    }
    // AutoNumber columns go first; an asked AutoNumber column is skipped below so it is not listed
    // twice.
    for (const Column& c : table.columns)
        if (c.kind == ColumnKind::AutoNumber)
            names << quoted(c.name);
    for (const Column& c : columns) {
        const QString name = column(table, c);
        if (c.kind != ColumnKind::AutoNumber)
            names << name;
    }
    // A start must be a Text column of at least one character that is not also asked in full,
    // because both would be read under the same name.
    for (const TextStart& start : starts) {
        const QString name = column(table, start.column);
        if (start.column.kind != ColumnKind::Text || start.chars < 1 ||
            columns.contains(start.column))
            throw SchemaError(QStringLiteral("The start of %1 cannot be read.").arg(name));
        // For example, Body at 80 characters reads `substr("Body", 1, 80) AS "Body"`, so the
        // record finds it under the column's own name.
        names << QStringLiteral("substr(%1, 1, %2) AS %1").arg(name).arg(start.chars);
    }
    return names.join(QStringLiteral(", "));
}

// `limit` is raw SQL text such as " LIMIT 1" and is appended last; the values are bound in the
// order whereClause collected them.
Statement selectStatement(Database& db, const Table& table, const Columns& columns,
                          const Fields& where, std::optional<qint64> user, const Order& order,
                          const QString& limit = {}, const QList<TextStart>& starts = {}) {
    QVariantList values;
    const QString sql = QStringLiteral("SELECT ") + columnList(table, columns, starts) +
                        QStringLiteral(" FROM ") + quoted(table.name) +
                        whereClause(table, where, values, user) + orderClause(table, order) + limit;
    auto st = db.prepare(sql);
    st.bindAll(values);
    return st;
}

// Reads every matching row into copied Records; unlike selectStatement, the column list comes last
// here.
QList<Record> select(Database& db, const Table& table, const Fields& where,
                     std::optional<qint64> user, const Order& order, const QString& limit = {},
                     const Columns& columns = {}) {
    auto st = selectStatement(db, table, columns, where, user, order, limit);
    return readAll(st);
}

// The owner column is always first and bound to `user`, and any owner field in `fields` is
// ignored.
qint64 insertRow(Database& db, const Table& table, qint64 user, const Fields& fields) {
    QStringList names{quoted(kOwner)};
    QVariantList values{user};
    for (const Field& f : fields) {
        const QString name = column(table, f.column);
        if (isOwner(f.column))
            continue; // the owner is always the current user
        names << name;
        // A list value (as a "where" for savePage may hold) stores only its first element; an
        // empty list stores an invalid QVariant.
        values << (f.value.typeId() == QMetaType::QVariantList ? f.value.toList().value(0)
                                                               : f.value);
    }
    // One mark per name, the owner column's included.
    QStringList marks;
    for (qsizetype i = 0; i < names.size(); ++i)
        marks << QStringLiteral("?");
    auto st =
        db.prepare(QStringLiteral("INSERT INTO ") + quoted(table.name) + QStringLiteral(" (") +
                   names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                   marks.join(QStringLiteral(", ")) + QLatin1Char(')'));
    st.bindAll(values);
    st.run();
    // A table without IDs (a page) has none to learn; a server's session
    // that has numbered nothing yet has no last number to ask for either.
    return table.hasId() ? db.lastInsertId() : 0;
}

// The one guarded update: the owner column is never among the changes, and
// the condition always names the user (but for the shared public diary).
int updateRows(Database& db, const Table& table, const Fields& fields, const QString& condition,
               QVariantList conditionValues) {
    // Owner fields are dropped, so an update can never move a row to another user.
    QStringList sets;
    QVariantList values;
    for (const Field& f : fields) {
        const QString name = column(table, f.column);
        if (isOwner(f.column))
            continue;
        sets << name + QStringLiteral(" = ?");
        values << f.value;
    }
    // With nothing to set, 0 is returned without touching the database; callers that may pass no
    // fields check for that themselves.
    if (sets.isEmpty())
        return 0;
    // Each update of a versioned table adds one to the row version; callers report `seen + 1` on
    // the strength of this.
    if (table.versioned())
        sets << quoted(kRowVersion) + QStringLiteral(" = ") + quoted(kRowVersion) +
                    QStringLiteral(" + 1");
    auto st = db.prepare(QStringLiteral("UPDATE ") + quoted(table.name) + QStringLiteral(" SET ") +
                         sets.join(QStringLiteral(", ")) + condition);
    // SET's marks come before the condition's, so its values are bound first.
    st.bindAll(values + conditionValues);
    st.run();
    // The number of rows the UPDATE changed, as the database reports it.
    return db.changes();
}

// The table's first AutoNumber column is taken as its ID; a table without one throws SchemaError.
Fields byId(const Table& table, qint64 id) {
    for (const Column& c : table.columns)
        if (c.kind == ColumnKind::AutoNumber)
            return {{c, id}};
    throw SchemaError(table.text() + QStringLiteral(" has no ID column."));
}

// Takes the first row; the callers ask for " LIMIT 1", so there is at most one.
std::optional<Record> first(QList<Record> rows) {
    if (rows.isEmpty())
        return std::nullopt;
    return rows.takeFirst();
}

// The asked columns and, for a row a window may save, its version.
Columns withVersion(const Table& table, Columns columns) {
    // An empty list already means every column, the version included; otherwise each Version
    // column not yet asked is appended.
    if (columns.isEmpty() || !table.versioned())
        return columns;
    for (const Column& c : table.columns)
        if (c.kind == ColumnKind::Version && !columns.contains(c))
            columns << c;
    return columns;
}

// A checked write changes the row only at the version its window read.
void requireVersion(const Table& table, QString& condition, QVariantList& values,
                    std::optional<qint64> seen) {
    // Without a seen version, or on an unversioned table, the condition stays as it is and the
    // write is unchecked.
    if (!seen || !table.versioned())
        return;
    condition += QStringLiteral(" AND ") + quoted(kRowVersion) + QStringLiteral(" = ?");
    values << *seen;
}

// After a checked write changed nothing: RowChanged when the row is still
// there (at another version), nothing when it is gone.
void throwIfChanged(Database& db, const Table& table, const QString& condition,
                    const QVariantList& values) {
    // Reruns the condition without the version term: a row found means it is still there at
    // another version, which RowChanged carries; no row found means it is gone, and the caller
    // throws its own error.
    if (!table.versioned())
        return;
    auto st = db.prepare(QStringLiteral("SELECT ") + quoted(kRowVersion) +
                         QStringLiteral(" FROM ") + quoted(table.name) + condition);
    st.bindAll(values);
    if (st.next())
        throw RowChanged(st.value(0).toLongLong());
}

} // namespace

// A logic_error, because a wrong column or table is a mistake in the calling code rather than in
// the data.
SchemaError::SchemaError(const QString& message) : std::logic_error(message.toStdString()) {}

// `now` is the version the row has on the server, so the caller can tell how far its copy lags.
RowChanged::RowChanged(qint64 now)
    : DbError(QStringLiteral("Changed on another computer since you opened it")), now_(now) {}

// Returns the error rather than throwing it, so callers write `throw accountGone()`; the message
// is translated in the nw::UserData context.
DbError accountGone() {
    return DbError(QCoreApplication::translate("nw::UserData",
                                               "Your account was removed on another computer; "
                                               "nothing more can be saved for it."),
                   DbError::Kind::AccountGone);
}

// known[i] remembers the pointer of a name earlier found at i. The same pointer passed again
// matches through a pointer, length and byte check without scanning, and the cache sits in the
// header that copies share.
int Record::indexOf(std::string_view name) const {
    // A default Record has no header and no columns.
    if (!header_)
        return -1;
    const QList<QByteArray>& names = header_->names;
    QList<const char*>& known = header_->known;
    for (qsizetype i = 0; i < known.size(); ++i)
        if (known.at(i) == name.data() && names.at(i).size() == qsizetype(name.size()) &&
            std::memcmp(names.at(i).constData(), name.data(), name.size()) == 0)
            return int(i);
    const QByteArrayView wanted(name.data(), qsizetype(name.size()));
    qsizetype found = -1;
    // Spelled as declared, nearly always: the exact test first.
    for (qsizetype i = 0; i < names.size() && found < 0; ++i)
        if (names.at(i) == wanted)
            found = i;
    // A case-insensitive match is tried only after no exact one, so "userid" finds "UserID", but
    // an exact spelling elsewhere wins.
    for (qsizetype i = 0; i < names.size() && found < 0; ++i)
        if (names.at(i).compare(wanted, Qt::CaseInsensitive) == 0)
            found = i;
    // Only hits are cached; a missing name is scanned for again on every call.
    if (found >= 0)
        known[found] = name.data();
    return int(found);
}

bool Record::contains(const Column& column) const {
    return indexOf(column.name) >= 0;
}

// A copy of a live record snapshots the statement's current row into its own values and is not
// given the statement, so a forEach callback can keep a row past the read.
Record::Record(const Record& other) : header_(other.header_), values_(other.values_) {
    if (other.live_)
        for (qsizetype c = 0; c < values_.size(); ++c)
            values_[c] = other.live_->value(int(c));
}

// Copies first, then moves the copy in, so a live source is snapshotted here too; assigning a
// record to itself does nothing.
Record& Record::operator=(const Record& other) {
    if (this != &other) {
        Record copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// Unlike indexOf, which returns -1, a missing column throws SchemaError.
int Record::at(const Column& column) const {
    const int index = indexOf(column.name);
    if (index < 0)
        throw SchemaError(QStringLiteral("The row has no column %1.").arg(column.text()));
    return index;
}

// A live record reads the statement's current row; any other reads its copied values.
QVariant Record::valueAt(int index) const {
    return live_ ? live_->value(index) : values_.at(index);
}

QVariant Record::value(const Column& column) const {
    return valueAt(at(column));
}

// Both an invalid and a null value count as null.
bool Record::isNull(const Column& column) const {
    const QVariant v = valueAt(at(column));
    return !v.isValid() || v.isNull();
}

// Null gives nullopt; a live record lets the statement produce the text.
std::optional<QString> Record::text(const Column& column) const {
    const int index = at(column);
    if (live_)
        return live_->text(index);
    const QVariant& v = values_.at(index);
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toString();
}

// Looks the ID up by the literal name "ID", not by the table's AutoNumber column.
qint64 Record::id() const {
    const int at = indexOf("ID");
    if (at < 0)
        throw SchemaError(QStringLiteral("The row has no ID column."));
    return live_ ? live_->integer(at) : values_.at(at).toLongLong();
}

// A row read without its version column reports 0, the same value unchecked saves return.
qint64 Record::version() const {
    const int at = indexOf(kRowVersion);
    if (at < 0)
        return 0;
    return live_ ? live_->integer(at) : values_.at(at).toLongLong();
}

// Builds an empty record with the statement's column names as UTF-8, an empty name cache of the
// same size and one value slot per column, so readAll can fill slots by index.
Record Record::headerOf(const Statement& st) {
    QList<QByteArray> names;
    const int count = st.columnCount();
    for (int c = 0; c < count; ++c)
        names << st.columnName(c).toUtf8();
    Record r;
    auto header = std::make_shared<Header>();
    header->known.resize(names.size(), nullptr);
    header->names = std::move(names);
    r.header_ = std::move(header);
    r.values_.resize(count);
    return r;
}

// With no owner, rows of every user match, and the table is not checked for an owner column.
QList<Record> selectRows(Database& db, const Table& table, const Columns& columns,
                         const Fields& where, std::optional<qint64> owner) {
    return select(db, table, where, owner, {}, {}, columns);
}

// The header record is not live, so each copy shares its header and gets its own value slots to
// fill.
QList<Record> readAll(Statement& st) {
    QList<Record> rows;
    const Record header = Record::headerOf(st);
    const int count = st.columnCount();
    while (st.next()) {
        Record r = header;
        for (int c = 0; c < count; ++c)
            r.values_[c] = st.value(c);
        rows << std::move(r);
    }
    return rows;
}

UserData::UserData(Database& db, qint64 userId) : db_(db), userId_(userId) {}

QList<Record> UserData::list(const Table& table, const Order& order) const {
    return select(db_, userTable(table), {}, userId_, order);
}

QList<Record> UserData::listWhere(const Table& table, const Fields& where,
                                  const Order& order) const {
    return select(db_, userTable(table), where, userId_, order);
}

// The same read with no shortened text columns.
void UserData::forEach(const Table& table, const Columns& columns, const Fields& where,
                       const Order& order, const std::function<void(const Record&)>& row) const {
    forEach(table, columns, {}, where, order, row);
}

void UserData::forEach(const Table& table, const Columns& columns, const QList<TextStart>& starts,
                       const Fields& where, const Order& order,
                       const std::function<void(const Record&)>& row) const {
    // The live record points at `st`, which lives only for this call; a callback that must keep a
    // row copies it, and the copy snapshots the values.
    auto st = selectStatement(db_, userTable(table), columns, where, userId_, order, {}, starts);
    // One record for the whole read, on the statement's current row: a
    // long list costs no allocation per row beyond the texts it keeps.
    Record r = Record::headerOf(st);
    r.live_ = &st;
    while (st.next())
        row(r);
}

// userTable is called only for its check; the values come back in whatever order the database
// returns them.
QList<QVariant> UserData::values(const Table& table, const Column& c) const {
    userTable(table);
    QVariantList bound;
    auto st = db_.prepare(QStringLiteral("SELECT ") + column(table, c) + QStringLiteral(" FROM ") +
                          quoted(table.name) + whereClause(table, {}, bound, userId_));
    st.bindAll(bound);
    QList<QVariant> all;
    while (st.next())
        all << st.value(0);
    return all;
}

// Goes through find, so a row a window may save comes with its version.
std::optional<Record> UserData::load(const Table& table, qint64 id, const Columns& columns) const {
    return find(table, byId(table, id), {}, columns);
}

// " LIMIT 1" with `order` decides which row is found when several match.
std::optional<Record> UserData::find(const Table& table, const Fields& where, const Order& order,
                                     const Columns& columns) const {
    return first(select(db_, userTable(table), where, userId_, order, QStringLiteral(" LIMIT 1"),
                        withVersion(table, columns)));
}

// Unchecked: the returned ID's version is always 0.
qint64 UserData::save(const Table& table, qint64 id, const Fields& fields) const {
    return saveRow(table, id, fields, std::nullopt).value;
}

Versioned<qint64> UserData::save(const Table& table, qint64 id, const Fields& fields,
                                 qint64 seen) const {
    return saveRow(table, id, fields, seen);
}

// An ID of 0 adds a new row and reports version 1 for it.
Versioned<qint64> UserData::saveRow(const Table& table, qint64 id, const Fields& fields,
                                    std::optional<qint64> seen) const {
    userTable(table);
    if (id == 0)
        return {add(table, fields), 1};
    // The owner row is held before anything is read, so the reads below see nothing another save
    // could still change.
    Transaction tx(db_);
    holdOwner();
    QVariantList values;
    // `condition` names the owner and the ID; `checked` adds the version read, and throwIfChanged
    // later needs the unchecked one.
    const QString condition = whereClause(table, byId(table, id), values, userId_);
    QString checked = condition;
    QVariantList checkedValues = values;
    requireVersion(table, checked, checkedValues, seen);
    // The index's view of the row is taken before the write, so rowsWritten can replace it
    // afterwards.
    const search::Before before = search::rowsChanging(db_, table, byId(table, id), userId_);
    // Nothing to write still needs the row: a save never reports success
    // for a record that is gone.
    const bool written = fields.isEmpty()
                             ? first(select(db_, table, byId(table, id), userId_, {},
                                            QStringLiteral(" LIMIT 1"), {table.columns.front()}))
                                   .has_value()
                             : updateRows(db_, table, fields, checked, checkedValues) != 0;
    if (!written) {
        if (seen)
            throwIfChanged(db_, table, condition, values);
        throw DbError(QStringLiteral("The record was not saved: it no longer exists."));
    }
    // The returned version: for example, seen 4 with fields on a versioned table gives 5, and with
    // no fields stays 4.
    search::rowsWritten(db_, table, byId(table, id), userId_, before);
    tx.commit();
    if (!seen)
        return {id, 0};
    return {id, !fields.isEmpty() && table.versioned() ? *seen + 1 : *seen};
}

// Returns how many rows changed; search sees each changed row by its ID.
int UserData::updateWhere(const Table& table, const Fields& where, const Fields& fields) const {
    userTable(table);
    Transaction tx(db_);
    holdOwner();
    // The index follows the rows by their new values.
    QList<Record> keys;
    // IDs are read before the update because it may change the very columns `where` selects by; a
    // table without IDs gets no rowsWritten call here.
    if (table.hasId())
        keys = select(db_, table, where, userId_, {}, {}, {table.columns.front()});
    const search::Before before = search::rowsChanging(db_, table, where, userId_);
    QVariantList values;
    const QString condition = whereClause(table, where, values, userId_);
    const int changed = updateRows(db_, table, fields, condition, values);
    for (const Record& row : std::as_const(keys))
        search::rowsWritten(db_, table, byId(table, row.id()), userId_, before);
    tx.commit();
    return changed;
}

// A page is found by `where`, not by ID, and pinned by the database's own row identity; the return
// value is the page's version after the write.
qint64 UserData::savePage(const Table& table, const Fields& where, const Fields& fields,
                          std::optional<qint64> seen) const {
    userTable(table);
    Transaction tx(db_);
    holdOwner();
    const search::Before before = search::rowsChanging(db_, table, where, userId_);
    QVariantList values;
    const QString condition = whereClause(table, where, values, userId_);
    const QString row = db_.rowIdentity();
    const bool versioned = table.versioned();
    // Reads the identity, and the version when the table has one, of the first matching row in
    // identity order.
    auto st = db_.prepare(QStringLiteral("SELECT ") + row +
                          (versioned ? QStringLiteral(", ") + quoted(kRowVersion) : QString()) +
                          QStringLiteral(" FROM ") + quoted(table.name) + condition +
                          QStringLiteral(" ORDER BY ") + row + QStringLiteral(" LIMIT 1"));
    st.bindAll(values);
    qint64 wrote = 0;
    // When no row exists, `seen` is not checked: the page is inserted from where plus fields and
    // reported as version 1.
    if (!st.next()) {
        // A page deleted elsewhere since it was read is made again: what
        // was typed here is all there is of it now.
        insertRow(db_, table, userId_, where + fields);
        wrote = 1;
    } else {
        // A version that differs from the one read throws before anything is written.
        const qint64 now = versioned ? st.value(1).toLongLong() : 0;
        if (seen && versioned && now != *seen)
            throw RowChanged(now);
        // Only the first matching row is the page, as there is never more
        // than one; the row's identity keeps this to exactly that row.
        QString one = QStringLiteral(" WHERE ") + row + QStringLiteral(" = ? AND ") +
                      quoted(kOwner) + QStringLiteral(" = ?");
        QVariantList oneValues{st.value(0), userId_};
        if (seen && versioned) {
            one += QStringLiteral(" AND ") + quoted(kRowVersion) + QStringLiteral(" = ?");
            oneValues << now;
        }
        // None changed: another computer wrote the page between the read
        // and the write (on a server the row then has a new identity).
        if (updateRows(db_, table, fields, one, oneValues) == 0 && !fields.isEmpty()) {
            throwIfChanged(db_, table, condition, values);
            throw DbError(QStringLiteral("The page was not saved: it was deleted meanwhile."));
        }
        // For example, a page at version 7 becomes 8 after a write with fields; with no fields it
        // stays 7.
        wrote = fields.isEmpty() ? now : now + 1;
    }
    search::rowsWritten(db_, table, where, userId_, before);
    tx.commit();
    return wrote;
}

// Sets the ID to itself, so only the lock and the count of matched rows matter.
void UserData::holdOwner() const {
    // A write to the user's own row, which changes nothing: on a server it
    // holds that row to the end of the transaction, so a second computer
    // looking for the same page waits and then finds the first one's, and
    // a removal of the account waits for the save (or the save for it).
    // SQLite's write transaction holds the whole file already.
    auto st = db_.prepare(
        QStringLiteral("UPDATE ") + quoted(tbl::Users::kName) + QStringLiteral(" SET ") +
        quoted(tbl::Users::ID.name) + QStringLiteral(" = ") + quoted(tbl::Users::ID.name) +
        QStringLiteral(" WHERE ") + quoted(tbl::Users::ID.name) + QStringLiteral(" = ?"));
    // The count right after this run is what tells an existing account from a removed one.
    st.bindAll({userId_});
    st.run();
    // Rows of a user nobody can log in as any more could never be seen
    // or deleted again.
    if (db_.changes() == 0)
        throw accountGone();
}

// The owner row is held before the insert, so a removed account cannot gain rows.
qint64 UserData::add(const Table& table, const Fields& fields) const {
    userTable(table);
    Transaction tx(db_);
    holdOwner();
    const qint64 id = insertRow(db_, userTable(table), userId_, fields);
    // Search gets the new row's ID as its key only when the table has IDs.
    search::rowAdded(db_, table, table.hasId() ? byId(table, id) : Fields{}, fields, userId_);
    tx.commit();
    return id;
}

// True when at least one row went.
bool UserData::remove(const Table& table, qint64 id) const {
    return removeWhere(table, byId(table, id)) > 0;
}

int UserData::removeWhere(const Table& table, const Fields& where) const {
    userTable(table);
    Transaction tx(db_);
    holdOwner();
    // The index entries are dropped while the rows can still be read to find them.
    search::rowsRemoving(db_, table, where, userId_);
    QVariantList values;
    auto st = db_.prepare(QStringLiteral("DELETE FROM ") + quoted(table.name) +
                          whereClause(table, where, values, userId_));
    st.bindAll(values);
    st.run();
    const int removed = db_.changes();
    tx.commit();
    return removed;
}

// No owner filter: entries of every user are listed.
QList<Record> UserData::listPublic(const Order& order, const Columns& columns) const {
    return select(db_, tbl::PublicDiary::table, {}, std::nullopt, order, {}, columns);
}

std::optional<Record> UserData::loadPublic(qint64 id, const Columns& columns) const {
    return first(select(db_, tbl::PublicDiary::table, {{tbl::PublicDiary::ID, id}}, std::nullopt,
                        {}, QStringLiteral(" LIMIT 1"),
                        withVersion(tbl::PublicDiary::table, columns)));
}

void UserData::savePublic(qint64 id, const QString& entry) const {
    writePublic(id, entry, std::nullopt);
}

qint64 UserData::savePublic(qint64 id, const QString& entry, qint64 seen) const {
    return writePublic(id, entry, seen);
}

// No holdOwner call: the shared diary's condition has no owner term, and only Entry is written. A
// checked write reports seen + 1 and an unchecked one reports 0.
qint64 UserData::writePublic(qint64 id, const QString& entry, std::optional<qint64> seen) const {
    namespace P = tbl::PublicDiary;
    QVariantList values;
    const QString condition = whereClause(P::table, {{P::ID, id}}, values, std::nullopt);
    QString checked = condition;
    QVariantList checkedValues = values;
    requireVersion(P::table, checked, checkedValues, seen);
    Transaction tx(db_);
    const search::Before before = search::rowsChanging(db_, P::table, {{P::ID, id}}, std::nullopt);
    // Zero changes: either the version moved on (RowChanged) or the entry is gone.
    if (updateRows(db_, P::table, {{P::Entry, entry}}, checked, checkedValues) == 0) {
        if (seen)
            throwIfChanged(db_, P::table, condition, values);
        throw DbError(QStringLiteral("The entry was not saved: it no longer exists."));
    }
    search::rowsWritten(db_, P::table, {{P::ID, id}}, std::nullopt, before);
    tx.commit();
    return seen ? *seen + 1 : 0;
}

// Removes the entry by ID whoever wrote it; true when a row went.
bool UserData::removePublic(qint64 id) const {
    namespace P = tbl::PublicDiary;
    QVariantList values;
    Transaction tx(db_);
    search::rowsRemoving(db_, P::table, {{P::ID, id}}, std::nullopt);
    auto st = db_.prepare(QStringLiteral("DELETE FROM ") + quoted(P::kName) +
                          whereClause(P::table, {{P::ID, id}}, values, std::nullopt));
    st.bindAll(values);
    st.run();
    const bool removed = db_.changes() > 0;
    tx.commit();
    return removed;
}

namespace U = tbl::Users;

// Every account's ID and name, in ID order.
QList<UserAccount> UserAccounts::list() const {
    QList<UserAccount> users;
    auto st = db_.prepare(QStringLiteral("SELECT ") + quoted(U::ID.name) + QStringLiteral(", ") +
                          quoted(U::Name.name) + QStringLiteral(" FROM ") + quoted(U::kName) +
                          QStringLiteral(" ORDER BY ") + quoted(U::ID.name));
    while (st.next())
        users << UserAccount{st.value(0).toLongLong(), st.value(1).toString()};
    return users;
}

// The stored password is written exactly as given; the new account's ID comes from lastInsertId.
qint64 UserAccounts::add(const QString& name, const QString& storedPassword) const {
    auto st = db_.prepare(QStringLiteral("INSERT INTO ") + quoted(U::kName) + QStringLiteral(" (") +
                          quoted(U::Name.name) + QStringLiteral(", ") + quoted(U::Password.name) +
                          QStringLiteral(") VALUES (?, ?)"));
    st.bindAll({name, storedPassword});
    st.run();
    return db_.lastInsertId();
}

// nullopt means there is no such account; an empty string means the account has a null password.
std::optional<QString> UserAccounts::storedPassword(qint64 id) const {
    auto st = db_.prepare(QStringLiteral("SELECT ") + quoted(U::Password.name) +
                          QStringLiteral(" FROM ") + quoted(U::kName) + QStringLiteral(" WHERE ") +
                          quoted(U::ID.name) + QStringLiteral(" = ?"));
    st.bind(1, id);
    if (!st.next())
        return std::nullopt;
    const QVariant v = st.value(0);
    return v.isNull() ? QString() : v.toString();
}

// Anything but exactly one changed row means the account is gone.
void UserAccounts::setStoredPassword(qint64 id, const QString& storedPassword) const {
    auto st = db_.prepare(QStringLiteral("UPDATE ") + quoted(U::kName) + QStringLiteral(" SET ") +
                          quoted(U::Password.name) + QStringLiteral(" = ? WHERE ") +
                          quoted(U::ID.name) + QStringLiteral(" = ?"));
    st.bindAll({storedPassword, id});
    st.run();
    if (db_.changes() != 1)
        throw accountGone();
}

// The account's public entries get `publicAuthor` as their author name first, so they still name
// someone once the account row is deleted.
void UserAccounts::remove(qint64 id, const QString& publicAuthor) const {
    namespace P = tbl::PublicDiary;
    auto rename =
        db_.prepare(QStringLiteral("UPDATE ") + quoted(P::kName) + QStringLiteral(" SET ") +
                    quoted(P::UserName.name) + QStringLiteral(" = ? WHERE ") +
                    quoted(P::UserID.name) + QStringLiteral(" = ?"));
    rename.bindAll({publicAuthor, id});
    rename.run();
    auto account =
        db_.prepare(QStringLiteral("DELETE FROM ") + quoted(U::kName) + QStringLiteral(" WHERE ") +
                    quoted(U::ID.name) + QStringLiteral(" = ?"));
    account.bind(1, id);
    account.run();
}

namespace {

// Only Users columns other than ID and Name pass; anything else throws SchemaError.
const Column& userColumn(const Column& column) {
    if (!U::table.has(column) || column == U::ID || column == U::Name)
        throw SchemaError(QStringLiteral("Not a setting of a user: ") + column.text());
    return column;
}

} // namespace

// nullopt means there is no such account; a null setting comes back as a null QVariant inside the
// optional.
std::optional<QVariant> UserAccounts::value(qint64 id, const Column& column) const {
    auto st = db_.prepare(QStringLiteral("SELECT ") + quoted(userColumn(column).name) +
                          QStringLiteral(" FROM ") + quoted(U::kName) + QStringLiteral(" WHERE ") +
                          quoted(U::ID.name) + QStringLiteral(" = ?"));
    st.bind(1, id);
    if (!st.next())
        return std::nullopt;
    return st.value(0);
}

// Like setStoredPassword, exactly one changed row is required, else the account is taken for
// removed.
void UserAccounts::setValue(qint64 id, const Column& column, const QVariant& value) const {
    auto st = db_.prepare(QStringLiteral("UPDATE ") + quoted(U::kName) + QStringLiteral(" SET ") +
                          quoted(userColumn(column).name) + QStringLiteral(" = ? WHERE ") +
                          quoted(U::ID.name) + QStringLiteral(" = ?"));
    st.bindAll({value, id});
    st.run();
    if (db_.changes() != 1)
        throw accountGone();
}

} // namespace nw
