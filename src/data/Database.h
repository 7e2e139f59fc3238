#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <stdexcept>
#include <utility>
#include <vector>

namespace nw {

// Every failure of the data layer arrives as this; windows catch it in their
// handlers and tell the user.
class DbError : public std::runtime_error {
public:
    // What went wrong, where the user's remedy differs.
    // Connection: the server cannot be reached or dropped the connection.
    // PasswordNeeded: the server asks for a password the connection lacks.
    // AccountGone: the user's own row is gone (the account was removed on
    // another computer); nothing more is saved for that user.
    enum class Kind {
        Other,
        Busy,
        Full,
        ReadOnly,
        Corrupt,
        NotADatabase,
        FileGone,
        Connection,
        PasswordNeeded,
        AccountGone
    };

    explicit DbError(const QString& message, Kind kind = Kind::Other);
    QString message() const { return QString::fromUtf8(what()); }
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

class Database;
namespace search {
class Engine;
}

// Opens one more connection to the data a connection reaches (see
// SecondConnection.h).
using ConnectionMaker = std::function<std::unique_ptr<Database>()>;

// How a database names what it makes itself, so that the schema tells its
// objects from another program's, and how it takes the schema's steps.
// One lasting object per backend: facts read from a database keep it.
class SchemaNaming {
public:
    virtual ~SchemaNaming() = default;
    // Where a step gives statements for a server of its own, whether they
    // are the ones run here.
    virtual bool takesServerStatements() const = 0;
    // A step's statement in this database's own types.
    virtual QString inOwnTypes(const QString& sql) const { return sql; }
    // The object the database keeps the marks in.
    virtual bool keepsMarksIn(const QString& type, const QString& name) const {
        Q_UNUSED(type);
        Q_UNUSED(name);
        return false;
    }
    // An object the database made and named itself for the object
    // `madeType` `madeName` that `statement` made.
    virtual bool comesWith(const QString& type, const QString& name, const QString& madeType,
                           const QString& madeName, std::string_view statement) const {
        Q_UNUSED(type);
        Q_UNUSED(name);
        Q_UNUSED(madeType);
        Q_UNUSED(madeName);
        Q_UNUSED(statement);
        return false;
    }
};

// A backup's copy of the data, written into a file (Backup.cpp).
struct CopyOrder {
    QString file;
    // Pages copied between two progress reports, where there are pages.
    int pagesPerStep = 256;
    // Done and in all (0, 0 where nothing is counted); false cancels.
    std::function<bool(qint64 done, qint64 total)> progress;
};
struct CopyOutcome {
    bool ok = false;
    bool cancelled = false;
    QString error; // why not, when not ok
};

// How a bound value is stored, whatever the backend: numbers of Qt's
// integer types as 64-bit integers, QByteArray as bytes, anything else as
// its text.
enum class Bound { Null, Integer, Real, Bytes, Text };
Bound boundAs(const QVariant& value);

// What one backend does with one statement.
class StatementBackend {
public:
    virtual ~StatementBackend() = default;
    virtual void bind(int index, const QVariant& value) = 0;
    virtual bool next() = 0;
    virtual void reset() = 0;
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    virtual QVariant value(int column) const = 0;
    // The value as text (std::nullopt for NULL) and as a whole number, as
    // value() would give them; a backend may skip the QVariant.
    virtual std::optional<QString> text(int column) const;
    virtual qint64 integer(int column) const { return value(column).toLongLong(); }

protected:
    // Every backend refuses SQL holding more than one statement alike: a
    // second one would otherwise be dropped unseen or run unbound.
    [[noreturn]] static void refuseSecondStatement(const QString& sql);
};

// One prepared statement. Values only ever travel as bound parameters,
// written "?" whatever the backend.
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
    bool next() { return impl().next(); }
    // Runs a statement that returns no rows.
    void run();
    void reset() { impl().reset(); }

    int columnCount() const { return impl().columnCount(); }
    QString columnName(int column) const { return impl().columnName(column); }
    QVariant value(int column) const { return impl().value(column); }
    std::optional<QString> text(int column) const { return impl().text(column); }
    qint64 integer(int column) const { return impl().integer(column); }

private:
    // Throws once the statement has been moved away.
    StatementBackend& impl() const;

    Database* db_;
    std::unique_ptr<StatementBackend> impl_;
};

// The one connection to the data: data.mdb, or a household's server.
class Database {
public:
    // Opens an existing file or creates a new one. Throws DbError with a
    // readable reason when the file cannot be opened as read-write.
    static std::unique_ptr<Database> open(const QString& path, bool create = true);
    // Opens an SQLite URI read-only ("file:...?immutable=1"); `path` names
    // the file in messages.
    static std::unique_ptr<Database> openUri(const QString& uri, const QString& path);
    // Connects to a PostgreSQL server by a libpq connection URI. Throws
    // DbError (Kind::Connection) with the server's reason.
    // `password`, when given, is used where the URI names none.
    static std::unique_ptr<Database> connect(const QString& uri, const QString& password = {});
    virtual ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // True for a household's server that several computers share; false
    // for this computer's own file.
    virtual bool isShared() const = 0;
    Statement prepare(const QString& sql) { return Statement(*this, sql); }
    // Runs one or more statements without parameters (schema work only).
    virtual void execScript(const QString& sql) = 0;
    // The ID the last insert into a table with an auto-numbered ID gave.
    virtual qint64 lastInsertId() = 0;
    // The highest ID `table` ever gave a row, those of rows deleted since
    // included, where the backend keeps it apart from the rows; else 0.
    virtual qint64 highestIdGiven(const QString& table) {
        Q_UNUSED(table);
        return 0;
    }
    // Writes what the write-ahead log holds into the file and empties the
    // log, so no overwritten value stays behind in it. Best effort: a
    // reader elsewhere may keep it for later.
    virtual void checkpoint() {}
    // The database's own clock, read now, as a local wall-clock moment: a
    // household server's; std::nullopt for a file, which has no clock of
    // its own.
    virtual std::optional<QDateTime> serverNow() { return std::nullopt; }
    // How long a statement waits for another program's lock before failing.
    virtual void setBusyTimeout(int ms) = 0;
    // How long a statement may run, and go without a word from a server,
    // before it fails; 0: as long as it takes. Where nothing can stall
    // (a file) there is no such limit.
    virtual int answerTimeout() const { return 0; }
    virtual void setAnswerTimeout(int ms) { Q_UNUSED(ms); }
    // Rows the last insert, update or delete touched.
    virtual int changes() const = 0;
    // The file, or the server as the user may see it (never a password).
    QString path() const { return path_; }
    virtual QString lastError() const = 0;
    // The name of the column every row has even without an ID of its own.
    virtual QString rowIdentity() const = 0;

    // Remembers which file the path names now (device and inode), so that a
    // file removed or replaced behind our back is noticed.
    virtual void rememberFile() {}
    // False once the path no longer names the remembered file.
    virtual bool fileIntact() const { return true; }

    [[noreturn]] virtual void fail(const QString& what) const = 0;

    // The schema as this database keeps it (Schema.cpp runs the steps).
    // The mark that the data is Nookwell's and its data version, or zeros.
    virtual std::pair<qint64, qint64> storedMarks() = 0;
    virtual void storeMarks(qint64 application, qint64 version) = 0;
    // Type and name of every object the data holds.
    virtual QList<std::pair<QString, QString>> storedObjects() = 0;
    virtual const SchemaNaming& schemaNaming() const = 0;
    // Settings for everyday use, made before the schema is looked at.
    virtual void settle() {}
    // Taken inside the upgrade's transaction, held until it ends: two
    // computers upgrading at once upgrade one after the other.
    virtual void lockForUpgrade(qint64 key) { Q_UNUSED(key); }

    // The full-text index's own kind of table (SearchEngine.h).
    virtual const search::Engine& searchEngine() const = 0;

    // A maker of read-only connections to the same data, taken on this
    // connection's thread and callable on any.
    virtual ConnectionMaker readerMaker() const = 0;
    // libpq's variables that reach the same server database from a child
    // program (never the password); empty for a file.
    virtual QList<std::pair<QString, QString>> clientVariables() const { return {}; }
    // Why no backup copy can be made here, or empty when one can.
    virtual QString copyUnavailable() const { return {}; }
    // Writes a consistent copy of the data into `order.file`.
    virtual CopyOutcome copyInto(const CopyOrder& order) = 0;
    // After rows were moved in with their own IDs: the auto-numbered
    // `column` of `table` goes on after its highest ID and after `given`.
    virtual void numberAfter(const QString& table, const QString& column, qint64 given) {
        Q_UNUSED(table);
        Q_UNUSED(column);
        Q_UNUSED(given);
    }

    // Work the outermost transaction does once, however often it is asked
    // for under the same name: `before` inside it, just before it commits
    // (a failure there rolls everything back), `after` once it has
    // committed and its scope is left, the statements made in it gone (it
    // must not throw). A rollback forgets both. Outside a transaction both
    // run at once.
    void atCommit(const QString& name, std::function<void()> before,
                  std::function<void()> after = {});

protected:
    explicit Database(QString path) : path_(std::move(path)) {}
    virtual std::unique_ptr<StatementBackend> statement(const QString& sql) = 0;
    // The first level begins the transaction; the others are savepoints.
    virtual QString beginText() const = 0;
    bool inTransaction() const { return transactionDepth_ > 0; }
    void setShownPath(const QString& path) { path_ = path; }

private:
    friend class Statement;
    friend class Transaction;

    struct CommitWork {
        QString name;
        std::function<void()> before;
        std::function<void()> after;
    };

    QString path_;
    int transactionDepth_ = 0;
    std::vector<CommitWork> atCommit_;
};

// Work whose single statements may take minutes on a large database (an
// upgrade, a move, the search index made anew): while it lasts statements
// are waited for as long as they take. A server gone from the network is
// still noticed by its connection's keepalives.
class LongWork {
public:
    explicit LongWork(Database& db);
    ~LongWork();
    LongWork(const LongWork&) = delete;
    LongWork& operator=(const LongWork&) = delete;

private:
    Database& db_;
    int kept_;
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
    std::vector<std::function<void()>> afterCommit_;
};

} // namespace nw
