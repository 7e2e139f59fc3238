/*
 * The SQLite backend of the data layer, together with the backend-independent Statement,
 * Transaction and LongWork wrappers. Database::open and openUri build a SqliteDatabase, and
 * prepare() wraps the SqliteStatement made by statement() in a Statement. Every SQLite failure
 * becomes a DbError whose Kind comes from the primary result code. Transactions share the
 * connection's transactionDepth_ and atCommit_ queue: level 1 issues beginText(), and deeper
 * levels use savepoints. Only the outermost commit runs the queued work.
 */
#include "data/Database.h"

#include "data/SqliteDatabase.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>
#include <sys/stat.h>

namespace nw {

DbError::DbError(const QString& message, Kind kind)
    : std::runtime_error(message.toStdString()), kind_(kind) {}

namespace {

// The mask keeps only the primary code, since extended codes are switched on; for example,
// extended code 517 & 0xff gives 5, which is SQLITE_BUSY, so it maps to Busy.
DbError::Kind kindOf(int code) {
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DbError::Kind::Busy;
    case SQLITE_FULL:
        return DbError::Kind::Full;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
        return DbError::Kind::ReadOnly;
    case SQLITE_CORRUPT:
        return DbError::Kind::Corrupt;
    case SQLITE_NOTADB:
        return DbError::Kind::NotADatabase;
    default:
        return DbError::Kind::Other;
    }
}

// True when what follows a statement holds no other: SQLite makes no
// statement of blanks, comments and lone semicolons.
bool onlyBlanks(sqlite3* db, const char* tail) {
    // A tail that fails to prepare also yields false, so a malformed remainder is refused like a
    // second statement.
    sqlite3_stmt* next = nullptr;
    const int rc = sqlite3_prepare_v2(db, tail, -1, &next, nullptr);
    const bool empty = rc == SQLITE_OK && !next;
    sqlite3_finalize(next);
    return empty;
}

class SqliteStatement final : public StatementBackend {
public:
    SqliteStatement(SqliteDatabase& db, const QString& sql) : db_(db) {
        const QByteArray text = sql.toUtf8();
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(db.handle(), text.constData(), int(text.size()), &stmt_, &tail) !=
            SQLITE_OK) {
            db.fail(QStringLiteral("preparing a statement"));
        }
        // tail points just past the first statement. Because the constructor throws here and the
        // destructor never runs, the statement is finalized by hand first.
        if (tail && *tail && !onlyBlanks(db.handle(), tail)) {
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
            refuseSecondStatement(sql);
        }
    }
    ~SqliteStatement() override {
        if (stmt_)
            sqlite3_finalize(stmt_);
    }
    void bind(int index, const QVariant& value) override;
    bool next() override;
    // Bindings are cleared as well, so a statement that is used again must be bound afresh;
    // parameters left unbound read as NULL.
    void reset() override {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    int columnCount() const override { return sqlite3_column_count(stmt_); }
    QString columnName(int column) const override {
        return QString::fromUtf8(sqlite3_column_name(stmt_, column));
    }
    QVariant value(int column) const override;
    // Text columns are decoded directly. Other non-NULL types go through value() and
    // QVariant::toString, so an integer 42 comes back as "42".
    std::optional<QString> text(int column) const override {
        switch (sqlite3_column_type(stmt_, column)) {
        case SQLITE_NULL:
            return std::nullopt;
        case SQLITE_TEXT:
            return textAt(column);
        default:
            return StatementBackend::text(column);
        }
    }
    // Non-integer columns go through value().toLongLong(), which gives 0 where the conversion
    // fails.
    qint64 integer(int column) const override {
        return sqlite3_column_type(stmt_, column) == SQLITE_INTEGER
                   ? qint64(sqlite3_column_int64(stmt_, column))
                   : StatementBackend::integer(column);
    }

private:
    // sqlite3_column_bytes is called after sqlite3_column_text, so it counts the bytes of the
    // UTF-8 text just returned.
    QString textAt(int column) const {
        // Stored as UTF-8: Qt's own decoder is faster than SQLite's
        // conversion, and embedded NULs stay (the length is given).
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return QString::fromUtf8(data, sqlite3_column_bytes(stmt_, column));
    }

    // A reference to the owning connection, used only for fail(), so a statement must not outlive
    // its Database.
    SqliteDatabase& db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// SQLITE_TRANSIENT makes SQLite copy the bytes; this is needed because `bytes` and `text` are
// destroyed at the end of their case.
void SqliteStatement::bind(int index, const QVariant& value) {
    int rc = SQLITE_OK;
    switch (boundAs(value)) {
    case Bound::Null:
        rc = sqlite3_bind_null(stmt_, index);
        break;
    case Bound::Integer:
        rc = sqlite3_bind_int64(stmt_, index, value.toLongLong());
        break;
    case Bound::Real:
        rc = sqlite3_bind_double(stmt_, index, value.toDouble());
        break;
    case Bound::Bytes: {
        const QByteArray bytes = value.toByteArray();
        rc = sqlite3_bind_blob64(stmt_, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                 SQLITE_TRANSIENT);
        break;
    }
    case Bound::Text: {
        // UTF-16 keeps every character as typed, embedded NULs included.
        const QString text = value.toString();
        // The length is in bytes, not characters: "abc" is 3 UTF-16 units, so 6 bytes.
        rc =
            sqlite3_bind_text16(stmt_, index, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
        break;
    }
    }
    if (rc != SQLITE_OK)
        db_.fail(QStringLiteral("binding a value"));
}

// Any result other than ROW or DONE resets the statement before throwing. fail() is [[noreturn]],
// so no return follows it.
bool SqliteStatement::next() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    sqlite3_reset(stmt_);
    db_.fail(QStringLiteral("running a statement"));
}

// NULL, and any storage class not listed, gives an invalid QVariant, which text() and callers read
// as NULL. Blob bytes are copied into the QByteArray.
QVariant SqliteStatement::value(int column) const {
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt_, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt_, column));
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(stmt_, column)));
    }
    case SQLITE_TEXT:
        return QVariant(textAt(column));
    default:
        return QVariant();
    }
}

} // namespace

// An invalid or null variant is checked before its type. Bool falls among the integers, so true is
// stored as 1. Types not listed, such as QString or dates, are bound as their text.
Bound boundAs(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return Bound::Null;
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return Bound::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return Bound::Real;
    case QMetaType::QByteArray:
        return Bound::Bytes;
    default:
        return Bound::Text;
    }
}

std::optional<QString> StatementBackend::text(int column) const {
    const QVariant v = value(column);
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toString();
}

// simplified() collapses runs of whitespace, so a multi-line statement appears on one line in the
// message.
void StatementBackend::refuseSecondStatement(const QString& sql) {
    throw DbError(QStringLiteral("A statement may hold one command only; this holds more: %1")
                      .arg(sql.simplified()));
}

// Preparing happens here, through the connection's statement() factory, so a bad statement throws
// at construction.
Statement::Statement(Database& db, const QString& sql) : db_(&db), impl_(db.statement(sql)) {}

// A moved-from Statement has a null impl_; this turns use of it into a DbError rather than a null
// dereference.
StatementBackend& Statement::impl() const {
    if (!impl_)
        throw DbError(QStringLiteral("A statement was used after it had been moved away."));
    return *impl_;
}

Statement::~Statement() = default;

Statement::Statement(Statement&& other) noexcept : db_(other.db_), impl_(std::move(other.impl_)) {}

Statement& Statement::bind(int index, const QVariant& value) {
    impl().bind(index, value);
    return *this;
}

// Values bind in list order from 1: {a, b} binds ?1 = a and ?2 = b. Parameters beyond the list
// keep what they had.
Statement& Statement::bindAll(const QVariantList& values) {
    StatementBackend& backend = impl();
    for (int i = 0; i < values.size(); ++i)
        backend.bind(i + 1, values.at(i));
    return *this;
}

// The statement is stepped until it is done, and any rows it yields are dropped. A reading step
// through next() skips the file check.
void Statement::run() {
    // Every write goes through here: none goes into a file that is no longer
    // the user's database.
    if (!db_->fileIntact())
        throw DbError(QStringLiteral("The database file %1 has been removed or replaced while "
                                     "Nookwell was running; nothing more can be saved into it.")
                          .arg(db_->path()),
                      DbError::Kind::FileGone);
    StatementBackend& backend = impl();
    while (backend.next()) {
    }
}

Database::~Database() = default;

SqliteDatabase::SqliteDatabase(sqlite3* db, QString path) : Database(std::move(path)), db_(db) {}

SqliteDatabase::~SqliteDatabase() {
    // sqlite3_close_v2 defers the actual close while statements are still unfinalized.
    sqlite3_close_v2(db_);
}

std::unique_ptr<StatementBackend> SqliteDatabase::statement(const QString& sql) {
    return std::make_unique<SqliteStatement>(*this, sql);
}

// The QFileInfo checks come first so that the common failures get readable messages rather than
// SQLite's. A missing file is accepted only when `create` is true.
std::unique_ptr<Database> Database::open(const QString& path, bool create) {
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        throw DbError(QStringLiteral("%1 is not a file.").arg(path));
    if (info.exists() && (!info.isReadable() || !info.isWritable()))
        throw DbError(QStringLiteral("%1 cannot be opened: you have no permission to read and "
                                     "write it.")
                          .arg(path));
    if (!info.exists() && !create)
        throw DbError(QStringLiteral("%1 does not exist.").arg(path));

    sqlite3* raw = nullptr;
    // NOMUTEX means this connection must not be used on two threads at once.
    const int flags =
        SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open may still return a handle that carries the message; it is closed either
        // way.
        const QString reason =
            raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(raw);
        throw DbError(QStringLiteral("%1 cannot be opened: %2.").arg(path, reason));
    }
    // Ownership is taken before the settings, so the handle is closed if the read-only check below
    // throws.
    std::unique_ptr<Database> db(new SqliteDatabase(raw, path));
    sqlite3_extended_result_codes(raw, 1);
    // A misspelled quoted name must fail, not turn into a text value.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    // 5000 ms matches kBusyMs in readerMaker().
    sqlite3_busy_timeout(raw, 5000);
    // SQLite may open a file read-only even when read-write was asked for; such a connection is
    // refused here.
    if (sqlite3_db_readonly(raw, "main") == 1)
        throw DbError(QStringLiteral("%1 cannot be opened for writing.").arg(path));
    return db;
}

// Unlike open(), the error here carries a Kind from kindOf, and the connection gets neither the
// quoting settings nor a busy timeout.
std::unique_ptr<Database> Database::openUri(const QString& uri, const QString& path) {
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(uri.toUtf8().constData(), &raw,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString reason =
            raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(raw);
        throw DbError(QStringLiteral("%1 cannot be read: %2.").arg(path, reason), kindOf(rc));
    }
    sqlite3_extended_result_codes(raw, 1);
    return std::unique_ptr<Database>(new SqliteDatabase(raw, path));
}

// sqlite3_exec runs each statement of the text in turn and stops at the first failure. Statements
// before it stay done unless a transaction is rolled back.
void SqliteDatabase::execScript(const QString& sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const QString reason = QString::fromUtf8(message ? message : "unknown error");
        sqlite3_free(message);
        throw DbError(reason, kindOf(sqlite3_extended_errcode(db_)));
    }
}

void SqliteDatabase::checkpoint() {
    // The result is ignored: a checkpoint blocked by a reader simply does less.
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

// If stat fails, remembered_ stays false and fileIntact() then always reports true.
void SqliteDatabase::rememberFile() {
    struct stat st {};
    remembered_ = ::stat(QFile::encodeName(path()).constData(), &st) == 0;
    device_ = quint64(st.st_dev);
    inode_ = quint64(st.st_ino);
}

// A file replaced at the same path gets a different device or inode, and a removed one fails stat.
bool SqliteDatabase::fileIntact() const {
    if (!remembered_)
        return true;
    struct stat st {};
    return ::stat(QFile::encodeName(path()).constData(), &st) == 0 &&
           quint64(st.st_dev) == device_ && quint64(st.st_ino) == inode_;
}

ConnectionMaker SqliteDatabase::readerMaker() const {
    // The same wait for a writer as the program's own connection.
    constexpr int kBusyMs = 5000;
    const QString file = path();
    // The path is captured by value so the maker can run after this connection is gone. create is
    // false, so a vanished file is not recreated, and query_only refuses writes on the new
    // connection.
    return [file] {
        auto other = Database::open(file, false);
        other->setBusyTimeout(kBusyMs);
        other->execScript(QStringLiteral("PRAGMA query_only = ON;"));
        return other;
    };
}

void SqliteDatabase::setBusyTimeout(int ms) {
    sqlite3_busy_timeout(db_, ms);
}

qint64 SqliteDatabase::lastInsertId() {
    return sqlite3_last_insert_rowid(db_);
}

// sqlite_master is checked first because a statement naming sqlite_sequence fails to prepare while
// that table does not exist. A table with no entry also gives 0.
qint64 SqliteDatabase::highestIdGiven(const QString& table) {
    // AUTOINCREMENT's own record, made with the first table that asks for it.
    auto known = prepare(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' "
                                        "AND name = 'sqlite_sequence'"));
    if (!known.next() || known.value(0).toLongLong() == 0)
        return 0;
    auto given = prepare(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"));
    given.bind(1, table);
    return given.next() ? given.value(0).toLongLong() : 0;
}

int SqliteDatabase::changes() const {
    return sqlite3_changes(db_);
}

QString SqliteDatabase::lastError() const {
    return QString::fromUtf8(sqlite3_errmsg(db_));
}

// This reads the connection's latest error message and code, so it must be called right after the
// failing call, before any other call changes them.
void SqliteDatabase::fail(const QString& what) const {
    throw DbError(
        QStringLiteral("The database reported an error while %1: %2.").arg(what, lastError()),
        kindOf(sqlite3_extended_errcode(db_)));
}

void Database::atCommit(const QString& name, std::function<void()> before,
                        std::function<void()> after) {
    if (!inTransaction()) {
        if (before)
            before();
        if (after)
            after();
        return;
    }
    // Deduplication is by name, so the first request wins and later callbacks under the same name
    // are dropped.
    for (const CommitWork& work : atCommit_)
        if (work.name == name)
            return;
    atCommit_.push_back({name, std::move(before), std::move(after)});
}

// Depth + 1 gives the level; for example, a third nested transaction runs "SAVEPOINT nw_level_3".
// The depth is raised only after the begin succeeds, and a failed begin throws before any
// destructor exists.
Transaction::Transaction(Database& db) : db_(db), level_(db.transactionDepth_ + 1) {
    db_.execScript(level_ == 1 ? db_.beginText() : QStringLiteral("SAVEPOINT ") + savepoint());
    db_.transactionDepth_ = level_;
}

Transaction::~Transaction() {
    if (done_) {
        // A statement still reading would keep what `after` tidies (the
        // log) in use; by now those made in this scope are gone.
        for (const auto& after : afterCommit_)
            after();
        return;
    }
    // Only the outermost level discards the queued work.
    if (level_ == 1)
        db_.atCommit_.clear();
    try {
        if (level_ == 1)
            db_.execScript(QStringLiteral("ROLLBACK"));
        else
            db_.execScript(QStringLiteral("ROLLBACK TO ") + savepoint() +
                           QStringLiteral("; RELEASE ") + savepoint());
    } catch (const DbError&) {
        // Nothing more can be done while unwinding.
    }
    // The depth is restored even when the rollback itself failed.
    db_.transactionDepth_ = level_ - 1;
}

void Transaction::commit() {
    // Only the innermost open transaction may commit.
    if (db_.transactionDepth_ != level_)
        throw DbError(QStringLiteral("A transaction was committed while an inner one was open."));
    if (level_ > 1) {
        // RELEASE folds the savepoint's changes into the enclosing transaction; they are not yet
        // durable.
        db_.execScript(QStringLiteral("RELEASE ") + savepoint());
        done_ = true;
        db_.transactionDepth_ = level_ - 1;
        return;
    }
    std::vector<Database::CommitWork> work;
    // The queue is drained in batches because a `before` may ask for more work. If a `before`
    // throws, done_ stays false and the destructor rolls back.
    while (!db_.atCommit_.empty()) {
        std::vector<Database::CommitWork> batch;
        batch.swap(db_.atCommit_);
        for (Database::CommitWork& w : batch) {
            if (w.before)
                w.before();
            work.push_back(std::move(w));
        }
    }
    db_.execScript(QStringLiteral("COMMIT"));
    done_ = true;
    db_.transactionDepth_ = 0;
    // The `after` callbacks are kept for the destructor rather than run here.
    for (Database::CommitWork& w : work)
        if (w.after)
            afterCommit_.push_back(std::move(w.after));
}

QString Transaction::savepoint() const {
    return QStringLiteral("nw_level_%1").arg(level_);
}

// The current limit is saved and lifted. Where it is already 0, as the base Database reports,
// nothing is changed either way.
LongWork::LongWork(Database& db) : db_(db), kept_(db.answerTimeout()) {
    if (kept_ != 0)
        db_.setAnswerTimeout(0);
}

LongWork::~LongWork() {
    if (kept_ == 0)
        return;
    try {
        // An error cannot escape a destructor, so a failed restore is swallowed.
        db_.setAnswerTimeout(kept_);
    } catch (const DbError&) {
        // A lost connection starts with the limit when it is made again.
    }
}

} // namespace nw
