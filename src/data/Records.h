#pragma once

#include "data/Database.h"
#include "data/Tables.h"
#include "data/Versioned.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace nw {

class Database;
class Statement;

// A save that named the version its window read found another: the row
// was changed (on another computer, as a rule) since it was read. now() is
// its version now; saving again with it overwrites that change.
class RowChanged : public DbError {
public:
    explicit RowChanged(qint64 now);
    qint64 now() const { return now_; }

private:
    qint64 now_;
};

// A write for a user whose own row is gone: the account was removed (on
// another computer, as a rule). Kind::AccountGone.
DbError accountGone();

// A programming error in the use of the data layer: a column read that the
// row does not have, a column of another table. Never caused by data.
class SchemaError : public std::logic_error {
public:
    explicit SchemaError(const QString& message);
};

using Columns = QList<Column>;

// One row as read: the values in the order of the columns asked for, and
// the names of those columns, shared by every row of one read.
class Record {
public:
    Record() = default;
    // A row read row by row lives on its statement: a copy keeps its values.
    Record(const Record& other);
    Record& operator=(const Record& other);
    Record(Record&& other) noexcept = default;
    Record& operator=(Record&& other) noexcept = default;
    ~Record() = default;

    bool contains(const Column& column) const;
    // Null for NULL; throws SchemaError for a column the row does not have.
    QVariant value(const Column& column) const;
    bool isNull(const Column& column) const;
    // The column as text; std::nullopt when it is NULL, so a caller can
    // leave its control as it was.
    std::optional<QString> text(const Column& column) const;
    // The row's ID (64-bit, as stored).
    qint64 id() const;
    // The row's version as read (Table::versioned); 0 when not read.
    qint64 version() const;

private:
    friend QList<Record> readAll(Statement& st);
    friend class UserData;
    // An empty row with the statement's column names, values all null.
    static Record headerOf(const Statement& st);
    int indexOf(std::string_view name) const;
    // Where the column's value is; throws SchemaError when it is not read.
    int at(const Column& column) const;
    QVariant valueAt(int index) const;

    // The names of the columns read, shared by every row of one read. A
    // declared name, once found, is known by where its text lives.
    struct Header {
        QList<QByteArray> names; // as SQLite gives them, UTF-8
        mutable QList<const char*> known;
    };
    std::shared_ptr<const Header> header_;
    QVariantList values_;
    // While a read hands out its rows one by one, the values are taken
    // from the statement as they are asked for, without a QVariant each.
    const Statement* live_ = nullptr;
};

// A column and its value. In the `where` of a read or a change a row
// matches when the column holds the value; a QVariantList matches any of
// its values (a day in each form it may be stored in), an empty one none.
// A page made from its `where` (savePage) takes a list's first value.
struct Field {
    Column column;
    QVariant value;
};
using Fields = QList<Field>;

// A text column of which a read takes only the first `chars` characters,
// under the column's own name: enough to tell whether a long text is
// there, or how it starts, without the rest of it coming along.
struct TextStart {
    Column column;
    int chars;
};

struct Sort {
    Column column;
    bool descending = false;
};
using Order = QList<Sort>;

// The access patterns every window uses, always confined to one user's
// rows: every statement carries "UserID = ?" bound to that user.
class UserData {
public:
    UserData(Database& db, qint64 userId);

    qint64 userId() const { return userId_; }
    // The connection, for a unit of several writes (Transaction).
    Database& db() const { return db_; }

    // Every declared column of the user's rows.
    QList<Record> list(const Table& table, const Order& order = {}) const;
    QList<Record> listWhere(const Table& table, const Fields& where, const Order& order = {}) const;
    // Fill a list: the ID and `columns` of each matching row, handed over
    // one at a time as they are read (the record is reused: copy it to keep
    // it). Nothing else of the rows is read.
    void forEach(const Table& table, const Columns& columns, const Fields& where,
                 const Order& order, const std::function<void(const Record&)>& row) const;
    // The same, with only the start of each of `starts` (TextStart), which
    // must not be among `columns` as well.
    void forEach(const Table& table, const Columns& columns, const QList<TextStart>& starts,
                 const Fields& where, const Order& order,
                 const std::function<void(const Record&)>& row) const;
    // One column of the user's rows (a list of days, say), without reading
    // the rest of each row.
    QList<QVariant> values(const Table& table, const Column& column) const;
    // Load one record by ID: `columns`, or every declared column. The
    // version of a versioned row is always read, for a later save.
    std::optional<Record> load(const Table& table, qint64 id, const Columns& columns = {}) const;
    // First row that matches (per-user or per-day pages), with its version.
    std::optional<Record> find(const Table& table, const Fields& where, const Order& order = {},
                               const Columns& columns = {}) const;
    // The checked saves below take `seen`, the version of the row when its
    // window read it (0: no row then). They throw RowChanged when the row's
    // version is another now, and give back the version they wrote. The
    // others write the row whatever happened to it meanwhile.

    // Save an editor: id 0 adds a row, any other id changes that row. Returns
    // the row's ID. Throws when the row to change is gone.
    qint64 save(const Table& table, qint64 id, const Fields& fields) const;
    // Checked: the row's ID at the version written.
    Versioned<qint64> save(const Table& table, qint64 id, const Fields& fields, qint64 seen) const;
    // Change the user's rows that match `where`; how many were changed (none
    // when another computer changed or deleted them first).
    int updateWhere(const Table& table, const Fields& where, const Fields& fields) const;
    // Inside a transaction: until it ends, another computer that also
    // looks for a page of this user before making it waits (one day's
    // page is never made twice).
    void holdOwner() const;
    // Save or insert a page found by `where` (the user is always part of it);
    // the page's version now. Checked when `seen` is given.
    qint64 savePage(const Table& table, const Fields& where, const Fields& fields,
                    std::optional<qint64> seen = std::nullopt) const;
    // Add a row and learn its ID.
    qint64 add(const Table& table, const Fields& fields) const;
    // Delete a row by ID; true when a row was deleted.
    bool remove(const Table& table, qint64 id) const;
    // Delete dependent rows (a task's reminders, a folder's items).
    int removeWhere(const Table& table, const Fields& where) const;

    // The public diary is the one table every user reads.
    QList<Record> listPublic(const Order& order = {}, const Columns& columns = {}) const;
    std::optional<Record> loadPublic(qint64 id, const Columns& columns = {}) const;
    // Any user may rewrite or delete any entry of it. A rewrite changes the
    // text alone: author and date stay. Throws DbError when the row is gone.
    void savePublic(qint64 id, const QString& entry) const;
    // Checked: the version written.
    qint64 savePublic(qint64 id, const QString& entry, qint64 seen) const;
    // True when a row was deleted.
    bool removePublic(qint64 id) const;

private:
    Versioned<qint64> saveRow(const Table& table, qint64 id, const Fields& fields,
                              std::optional<qint64> seen) const;
    qint64 writePublic(qint64 id, const QString& entry, std::optional<qint64> seen) const;

    Database& db_;
    qint64 userId_;
};

struct UserAccount {
    qint64 id = 0;
    QString name;
};

// The Users table: shared by everybody who signs up on this computer.
class UserAccounts {
public:
    explicit UserAccounts(Database& db) : db_(db) {}
    QList<UserAccount> list() const;
    qint64 add(const QString& name, const QString& storedPassword) const;
    // The stored password; std::nullopt when the user is gone, a null
    // QString when the row holds none.
    std::optional<QString> storedPassword(qint64 id) const;
    void setStoredPassword(qint64 id, const QString& storedPassword) const;
    // Another column of the user's row (what the program keeps per user):
    // std::nullopt when the user is gone. Not for the ID or the name.
    std::optional<QVariant> value(qint64 id, const Column& column) const;
    // Throws DbError when the user is gone.
    void setValue(qint64 id, const Column& column, const QVariant& value) const;
    // Deletes the user's row; their public diary entries stay, shown under
    // `publicAuthor`. The private rows are the caller's (UserData::removeWhere).
    void remove(qint64 id, const QString& publicAuthor) const;

private:
    Database& db_;
};

// Reads every row of a statement into records.
QList<Record> readAll(Statement& st);

// `columns` of the rows of `table` that match `where`, of one owner or, with
// none given, of every user (the search index reads them all).
QList<Record> selectRows(Database& db, const Table& table, const Columns& columns,
                         const Fields& where, std::optional<qint64> owner);

} // namespace nw
