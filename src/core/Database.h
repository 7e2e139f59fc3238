#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

namespace nw {

// Every failure of the data layer arrives as this; windows catch it in their
// handlers and tell the user.
class DbError : public std::runtime_error {
public:
    // What went wrong, where the user's remedy differs.
    enum class Kind { Other, Busy, Full, ReadOnly, Corrupt, NotADatabase, FileGone };

    explicit DbError(const QString& message, Kind kind = Kind::Other);
    QString message() const { return QString::fromUtf8(what()); }
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

class Database;

// One prepared statement. Values only ever travel as bound parameters.
class Statement {
public:
    Statement(Database& db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;

    // 1-based like SQLite's own numbering.
    Statement& bind(int index, const QVariant& value);
    Statement& bindAll(const QVariantList& values);

    // Advances to the next row; false once the statement has run to its end.
    bool next();
    // Runs a statement that returns no rows.
    void run();
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    QVariant value(int column) const;

private:
    Database* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// The one connection to data.mdb.
class Database {
public:
    // Opens an existing file or creates a new one. Throws DbError with a
    // readable reason when the file cannot be opened as read-write.
    static std::unique_ptr<Database> open(const QString& path, bool create = true);
    // Opens an SQLite URI read-only ("file:...?immutable=1"); `path` names
    // the file in messages.
    static std::unique_ptr<Database> openUri(const QString& uri, const QString& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Statement prepare(const QString& sql) { return Statement(*this, sql); }
    // Runs one or more statements without parameters (schema work only).
    void execScript(const QString& sql);
    qint64 lastInsertId() const;
    // Writes what the write-ahead log holds into the file and empties the
    // log, so no overwritten value stays behind in it. Best effort: a
    // reader elsewhere may keep it for later.
    void checkpoint();
    // How long a statement waits for another program's lock before failing.
    void setBusyTimeout(int ms);
    int changes() const;
    QString path() const { return path_; }
    QString lastError() const;

    // Remembers which file the path names now (device and inode), so that a
    // file removed or replaced behind our back is noticed.
    void rememberFile();
    // False once the path no longer names the remembered file.
    bool fileIntact() const;

    [[noreturn]] void fail(const QString& what) const;

private:
    friend class Statement;
    friend class Transaction;
    friend class Backup;

    Database(sqlite3* db, QString path);
    sqlite3* handle() const { return db_; }

    sqlite3* db_;
    QString path_;
    int transactionDepth_ = 0;
    bool remembered_ = false;
    quint64 device_ = 0;
    quint64 inode_ = 0;
};

// Commits on commit(); rolls back if destroyed before that. Transactions
// nest: one opened inside another is a savepoint of it, so a window can
// save several rows as one unit through functions that each use their own.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    QString savepoint() const;

    Database& db_;
    int level_;
    bool done_ = false;
};

} // namespace nw
