#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <optional>

namespace nw {

class Database;
class Statement;

// One row as read. Column names are matched without regard to case, as the
// program has always spelled some columns in more than one way.
class Record {
public:
    void insert(const QString& column, const QVariant& value);
    bool contains(const QString& column) const;
    // Invalid QVariant for a column the row does not have; null for NULL.
    QVariant value(const QString& column) const;
    bool isNull(const QString& column) const;
    // The column as text; std::nullopt when it is NULL or missing, so a
    // caller can leave its control as it was.
    std::optional<QString> text(const QString& column) const;
    qint64 id() const;

private:
    QHash<QString, QVariant> values_; // keyed by lower-case column name
};

using Fields = QList<QPair<QString, QVariant>>;

// The access patterns every window uses, always confined to one user's
// rows: every statement carries "UserID = ?" bound to that user.
class UserData {
public:
    UserData(Database& db, qint32 userId);

    qint32 userId() const { return userId_; }

    // Fill a list. orderBy is a column list such as "HighPriority, DueDate ASC".
    QList<Record> list(const QString& table, const QString& orderBy = {}) const;
    QList<Record> listWhere(const QString& table, const Fields& where,
                            const QString& orderBy = {}) const;
    // Load one record by ID.
    std::optional<Record> load(const QString& table, qint64 id) const;
    // First row that matches (per-user or per-day pages).
    std::optional<Record> find(const QString& table, const Fields& where) const;
    // Save an editor: id 0 adds a row, any other id changes that row. Returns
    // the row's ID. Throws when the row to change is gone.
    qint64 save(const QString& table, qint64 id, const Fields& fields) const;
    // Save or insert a page found by `where` (the user is always part of it).
    void savePage(const QString& table, const Fields& where, const Fields& fields) const;
    // Add a row and learn its ID.
    qint64 add(const QString& table, const Fields& fields) const;
    // Delete a row by ID; true when a row was deleted.
    bool remove(const QString& table, qint64 id) const;
    // Delete dependent rows (a task's reminders, a folder's items).
    int removeWhere(const QString& table, const Fields& where) const;

    // Rows of every user: only the public diary is read this way.
    QList<Record> listShared(const QString& table, const QString& orderBy = {}) const;
    std::optional<Record> loadShared(const QString& table, qint64 id) const;

private:
    Database& db_;
    qint32 userId_;
};

struct UserAccount {
    qint32 id = 0;
    QString name;
};

// The Users table: shared by everybody who signs up on this computer.
class UserAccounts {
public:
    explicit UserAccounts(Database& db) : db_(db) {}
    QList<UserAccount> list() const;
    qint32 add(const QString& name, const QString& storedPassword) const;
    std::optional<QString> storedPassword(qint32 id) const;
    void setStoredPassword(qint32 id, const QString& storedPassword) const;

private:
    Database& db_;
};

// Reads every row of a statement into records.
QList<Record> readAll(Statement& st);

} // namespace nw
