/*
 * Runs the program's database layer over a household server through libpq. Each connection gets
 * its defaults, its session settings and non-blocking mode once made. A PgStatement turns "?"
 * marks into "$1", "$2"…, keeps bound values as text or binary bytes, and runs only when a row, a
 * column count or a column name is first asked for. Every round trip goes through exchange(), then
 * sendAndWait(), which polls the socket against a silence deadline; exchange() resends once on a
 * new connection when an idle one proved dead outside a transaction. Server errors become DbError
 * kinds by their SQLSTATE.
 */
#include "data/PgDatabase.h"

#include <libpq-fe.h>

#include <QCoreApplication>
#include <QUrl>

#include <poll.h>

#include <chrono>
#include <utility>
#include <vector>

namespace nw {

namespace {

// The type numbers of pg_type this layer reads (catalog/pg_type_d.h).
enum : Oid {
    // value() turns columns of these types into integers, doubles or bytes, and any other type
    // into text; execute() declares only binary parameters, as kBytea, and leaves the rest
    // typeless (Oid 0) for the server to infer.
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kNumeric = 1700,
};

// A host that does not answer the connection's first packets is given up.
constexpr int kConnectSeconds = 5;
// Sent data the server's computer has not acknowledged for this long: the
// host is gone.
constexpr int kUnacknowledgedMs = 15000;
// A second of silence beyond the statement timeout: a server that works
// answers by then, if only with its own cancel.
constexpr int kGraceMs = 1000;
// Each poll in sendAndWait() lasts at most this long, so bytes libpq already holds and the silence
// deadline are looked at again about ten times a second.
constexpr int kSliceMs = 100;

// Matches a whole class of codes by its two-character prefix and the rest by exact code; a null
// state (no result to ask) becomes an empty code and so Other.
DbError::Kind kindOfState(const char* state) {
    const QByteArray code(state ? state : "");
    if (code.startsWith("08") || code == "57P01" || code == "57P02" || code == "57P03")
        return DbError::Kind::Connection;
    if (code == "40001" || code == "40P01" || code == "55P03")
        return DbError::Kind::Busy;
    if (code == "53100")
        return DbError::Kind::Full;
    if (code == "25006" || code == "42501")
        return DbError::Kind::ReadOnly;
    if (code == "XX001" || code == "XX002")
        return DbError::Kind::Corrupt;
    return DbError::Kind::Other;
}

// libpq's messages end in a newline, which is trimmed; a null message becomes empty text.
QString trimmedMessage(const char* message) {
    return QString::fromUtf8(message ? message : "").trimmed();
}

// The server as a person may see it: who, where and which database, never
// the password.
QString shownName(PGconn* conn) {
    // A host starting with '/' is a Unix socket directory, which is shown as localhost.
    const QString host = QString::fromUtf8(PQhost(conn));
    return QStringLiteral("%1@%2/%3")
        .arg(QString::fromUtf8(PQuser(conn)),
             host.startsWith(QLatin1Char('/')) ? QStringLiteral("localhost") : host,
             QString::fromUtf8(PQdb(conn)));
}

// True when `sql` holds a second statement: something other than blanks,
// comments and semicolons after a semicolon outside quotes and comments.
// The server would refuse it only once it runs; this refuses it at once,
// as SQLite's preparation does.
bool holdsSecondStatement(QStringView sql) {
    // Set by a semicolon; from then on any character that is not blank and not in a comment
    // answers true. "SELECT 1; -- done" gives false, "SELECT 1; SELECT 2" gives true, and "SELECT
    // ';'" gives false because the quoted text is skipped.
    bool ended = false;
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        // A line comment is skipped up to its newline, which the blank test then passes over.
        if (c == u'-' && i + 1 < sql.size() && sql[i + 1] == u'-') {
            while (i < sql.size() && sql[i] != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < sql.size() && sql[i + 1] == u'*') {
            int depth = 0; // the server's block comments nest
            while (i < sql.size()) {
                if (sql[i] == u'/' && i + 1 < sql.size() && sql[i + 1] == u'*') {
                    ++depth;
                    i += 2;
                } else if (sql[i] == u'*' && i + 1 < sql.size() && sql[i + 1] == u'/') {
                    i += 2;
                    if (--depth == 0)
                        break;
                } else {
                    ++i;
                }
            }
            continue;
        }
        if (c == u';') {
            ended = true;
            ++i;
            continue;
        }
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // Checked before the quote test, so even a quote after a semicolon counts as a second
        // statement.
        if (ended)
            return true;
        // Skips to the next matching quote; a doubled quote closes and at once reopens, which
        // comes to the same span. A quote never closed runs to the end.
        if (c == u'\'' || c == u'"') {
            const qsizetype close = sql.indexOf(c, i + 1);
            i = close < 0 ? sql.size() : close + 1;
            continue;
        }
        ++i;
    }
    return false;
}

class PgStatement final : public StatementBackend {
public:
    // The test reads the caller's text, before the marks are renumbered; a second statement is
    // refused before anything is sent.
    PgStatement(PgDatabase& db, const QString& sql) : db_(db), sql_(numberedParameters(sql)) {
        if (holdsSecondStatement(sql))
            refuseSecondStatement(sql);
    }
    ~PgStatement() override { clear(); }

    // Indexes start at 1. Growing the lists marks the new slots null, so binding only 1 and 3
    // sends NULL for 2. Values are kept in the server's text input form, bytes excepted, which go
    // binary; a double keeps 17 significant digits so it reads back the same.
    void bind(int index, const QVariant& value) override {
        if (index < 1)
            db_.fail(QStringLiteral("binding a value"));
        if (values_.size() < index) {
            values_.resize(index);
            nulls_.resize(index, true);
            binary_.resize(index, false);
        }
        const qsizetype at = index - 1;
        const Bound as = boundAs(value);
        nulls_[at] = as == Bound::Null;
        binary_[at] = as == Bound::Bytes;
        switch (as) {
        case Bound::Null:
            values_[at].clear();
            break;
        case Bound::Integer:
            values_[at] = QByteArray::number(value.toLongLong());
            break;
        case Bound::Real:
            values_[at] = QByteArray::number(value.toDouble(), 'g', 17);
            break;
        case Bound::Bytes:
            values_[at] = value.toByteArray();
            break;
        case Bound::Text: {
            const QString text = value.toString();
            // A server's text cannot hold it; libpq would cut the text there.
            if (text.contains(QChar(0)))
                throw DbError(QStringLiteral("The text holds a NUL character, which the household "
                                             "server cannot store; nothing was saved."));
            values_[at] = text.toUtf8();
            break;
        }
        }
    }

    // The first call runs the statement; row_ starts at -1, so that call moves to row 0 and each
    // later call one row on, false once past the last.
    bool next() override {
        PGresult* result = ran();
        return ++row_ < PQntuples(result);
    }

    // The bound values go too, so each run must bind again; the next next() runs the statement
    // anew.
    void reset() override {
        clear();
        values_.clear();
        nulls_.clear();
        binary_.clear();
    }

    // Known before the statement runs in SQLite; here once it has run, so
    // asking for them first runs it (a record's header is made first).
    int columnCount() const override { return PQnfields(ran()); }
    QString columnName(int column) const override {
        return QString::fromUtf8(PQfname(ran(), column));
    }

    // Reads the current row; before the first next(), after the last row or for a SQL NULL it
    // gives an invalid QVariant. A numeric with a point becomes a double, otherwise an integer:
    // "12.50" gives 12.5, "42" gives 42.
    QVariant value(int column) const override {
        if (!result_ || row_ < 0 || row_ >= PQntuples(result_) ||
            PQgetisnull(result_, row_, column))
            return {};
        const char* text = PQgetvalue(result_, row_, column);
        const int length = PQgetlength(result_, row_, column);
        switch (PQftype(result_, column)) {
        case kBool:
            return QVariant(qint64(text[0] == 't' ? 1 : 0));
        case kInt2:
        case kInt4:
        case kInt8:
        case kOid:
            return QVariant(QByteArray(text, length).toLongLong());
        case kFloat4:
        case kFloat8:
            return QVariant(QByteArray(text, length).toDouble());
        case kNumeric: {
            const QByteArray number(text, length);
            if (number.contains('.'))
                return QVariant(number.toDouble());
            return QVariant(number.toLongLong());
        }
        // Results come in text format (execute() asks for format 0), so bytea arrives escaped; the
        // unescaped bytes are copied before libpq's buffer is freed.
        case kBytea: {
            size_t size = 0;
            unsigned char* bytes =
                PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
            if (!bytes)
                return {};
            QByteArray copy(reinterpret_cast<const char*>(bytes), qsizetype(size));
            PQfreemem(bytes);
            return QVariant(copy);
        }
        default:
            return QVariant(QString::fromUtf8(text, length));
        }
    }

private:
    // Also puts the cursor back before the first row, ready for a rerun.
    void clear() {
        if (result_)
            PQclear(result_);
        result_ = nullptr;
        row_ = -1;
    }

    // const because columnCount(), columnName() and value() are. It runs the statement at most
    // once per reset; execute() throws on failure, so a non-null result is always kept.
    PGresult* ran() const {
        auto* self = const_cast<PgStatement*>(this);
        if (!result_) {
            self->result_ = self->db_.execute(sql_, values_, nulls_, binary_);
            self->row_ = -1;
        }
        return result_;
    }

    PgDatabase& db_;
    QByteArray sql_;
    QList<QByteArray> values_;
    QList<bool> nulls_;
    QList<bool> binary_;
    PGresult* result_ = nullptr;
    int row_ = -1;
};

} // namespace

// Marks inside single or double quotes stay as they are: "SELECT ? WHERE a = '?' AND b = ?"
// becomes "SELECT $1 WHERE a = '?' AND b = $2".
QByteArray numberedParameters(const QString& sql) {
    QString out;
    out.reserve(sql.size() + 16);
    int number = 0;
    QChar quote;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            out += c;
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
            out += c;
        } else if (c == u'?') {
            out += QLatin1Char('$') + QString::number(++number);
        } else {
            out += c;
        }
    }
    return out.toUtf8();
}

std::optional<ServerAddress> parseServer(const QString& uri, QString* error) {
    char* message = nullptr;
    PQconninfoOption* options = PQconninfoParse(uri.toUtf8().constData(), &message);
    if (!options) {
        if (error)
            *error =
                message ? trimmedMessage(message) : QStringLiteral("it is not a connection string");
        PQfreemem(message);
        return std::nullopt;
    }
    ServerAddress address;
    QStringList kept;
    QString host, port, dbname, user;
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (!o->val || !*o->val)
            continue;
        const QString keyword = QString::fromUtf8(o->keyword);
        const QString value = QString::fromUtf8(o->val);
        if (keyword == QLatin1String("password")) {
            address.hasPassword = true;
            address.password = value;
            continue;
        }
        QString quoted = value;
        // Backslashes are doubled before quotes are escaped; the other order would double the
        // backslash just put before each quote.
        quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('\''), QStringLiteral("\\'"));
        kept << keyword + QStringLiteral("='") + quoted + QLatin1Char('\'');
        if (keyword == QLatin1String("host"))
            host = value;
        else if (keyword == QLatin1String("port"))
            port = value;
        else if (keyword == QLatin1String("dbname"))
            dbname = value;
        else if (keyword == QLatin1String("user"))
            user = value;
    }
    PQconninfoFree(options);
    address.withoutPassword = kept.join(QLatin1Char(' '));
    address.host = host;
    address.identity = QStringLiteral("%1%2:%3/%4")
                           .arg(user.isEmpty() ? QString() : user + QLatin1Char('@'),
                                host.isEmpty() ? QStringLiteral("localhost") : host,
                                port.isEmpty() ? QStringLiteral("5432") : port, dbname);
    return address;
}

// The dbname entry is given last and expand_dbname is 1, so libpq reads the whole URI out of it
// and its settings replace the defaults listed before it. The keyword and value vectors stay in
// step and each ends in a null, as PQconnectdbParams needs.
PgDatabase::PgDatabase(const QString& uri, const QString& password)
    : Database(QStringLiteral("the household server")) {
    // Our defaults first: what the URI itself says wins; a password typed
    // at the prompt serves where it names none. A host gone from the
    // network is noticed by TCP within seconds, also while idle.
    const QByteArray given = uri.toUtf8();
    const QByteArray typed = password.toUtf8();
    const QByteArray connectSeconds = QByteArray::number(kConnectSeconds);
    const QByteArray unacknowledgedMs = QByteArray::number(kUnacknowledgedMs);
    std::vector<const char*> keywords{"application_name", "connect_timeout",  "client_encoding",
                                      "keepalives",       "keepalives_idle",  "keepalives_interval",
                                      "keepalives_count", "tcp_user_timeout", "dbname"};
    std::vector<const char*> values{
        "Nookwell", connectSeconds.constData(),   "UTF8",           "1", "10", "5",
        "3",        unacknowledgedMs.constData(), given.constData()};
    // An empty typed password is left out, so only the URI or libpq's own sources can supply one.
    if (!password.isEmpty()) {
        keywords.push_back("password");
        values.push_back(typed.constData());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    conn_.reset(PQconnectdbParams(keywords.data(), values.data(), 1));
    // The failed connection is dropped before throwing; PasswordNeeded lets the caller ask for a
    // password and try again, any other failure counts as Connection.
    if (!conn_ || PQstatus(conn()) != CONNECTION_OK) {
        const QString reason =
            conn_ ? trimmedMessage(PQerrorMessage(conn())) : QStringLiteral("out of memory");
        // Asked for one and had none, or the one given was refused.
        const bool asks =
            conn_ && (PQconnectionNeedsPassword(conn()) ||
                      (PQconnectionUsedPassword(conn()) &&
                       reason.contains(QLatin1String("password"), Qt::CaseInsensitive)));
        conn_.reset();
        if (asks)
            throw DbError(
                QStringLiteral("The household server did not accept the password: %1").arg(reason),
                DbError::Kind::PasswordNeeded);
        throw DbError(QStringLiteral("The household server cannot be reached: %1").arg(reason),
                      DbError::Kind::Connection);
    }
    // The server's notices ("already exists, skipping") are not the user's.
    PQsetNoticeProcessor(
        conn(), [](void*, const char*) {}, nullptr);
    setShownPath(shownName(conn()));
    setUpSession();
}

void PgDatabase::Closer::operator()(PGconn* conn) const {
    PQfinish(conn);
}

// Runs again after each reset and each timeout change; it goes through execScript(), so a server
// that refuses a setting throws here. busyMs_ and answerMs_ become the server's lock and statement
// timeouts in milliseconds.
void PgDatabase::setUpSession() {
    // Never blocking in libpq itself: every wait is ours, with a deadline.
    PQsetnonblocking(conn(), 1);
    execScript(QStringLiteral("SET client_encoding = 'UTF8'; SET client_min_messages = warning; "
                              "SET lock_timeout = %1; SET statement_timeout = %2")
                   .arg(busyMs_)
                   .arg(answerMs_));
}

PgDatabase::~PgDatabase() = default;

std::unique_ptr<StatementBackend> PgDatabase::statement(const QString& sql) {
    return std::make_unique<PgStatement>(*this, sql);
}

// stalled_ is set by sendAndWait() when the server went silent or the socket failed, even while
// libpq still reports the connection as open.
bool PgDatabase::lost() const {
    return stalled_ || PQstatus(conn()) != CONNECTION_OK;
}

// Inside a transaction nothing is reconnected: the server has already dropped that transaction's
// work, so the caller must learn it failed. Outside one, PQreset() reopens with the same
// parameters; stalled_ is cleared first so a good reset counts as connected.
void PgDatabase::ensureConnected() {
    if (!lost())
        return;
    if (inTransaction())
        throw DbError(QStringLiteral("The connection to the household server was lost; what was "
                                     "being saved was not saved."),
                      DbError::Kind::Connection);
    stalled_ = false;
    PQreset(conn());
    if (PQstatus(conn()) != CONNECTION_OK) {
        lastError_ = trimmedMessage(PQerrorMessage(conn()));
        throw DbError(QStringLiteral("The household server cannot be reached: %1").arg(lastError_),
                      DbError::Kind::Connection);
    }
    setUpSession(); // a new connection starts with the server's defaults
}

// A null result, as sendAndWait() gives after a socket failure, counts as a failure here.
bool PgDatabase::lostOutsideTransaction(PGresult* result) const {
    // A connection the server closed while idle is found dead only when
    // used: outside a transaction nothing of ours went with it, so the
    // statement is sent once more on a new one.
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    return status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK && !inTransaction() && lost();
}

// Always throws, and clears the result first, since the caller hands over its ownership. "ERROR:
// relation missing" is reduced to "relation missing". A connection found lost counts as Connection
// whatever the SQLSTATE said.
void PgDatabase::failWith(PGresult* result, const QString& what) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    DbError::Kind kind = kindOfState(state);
    lastError_ = trimmedMessage(result ? PQresultErrorMessage(result) : PQerrorMessage(conn()));
    if (lastError_.startsWith(QLatin1String("ERROR:")))
        lastError_ = lastError_.mid(6).trimmed();
    if (lost())
        kind = DbError::Kind::Connection;
    if (result)
        PQclear(result);
    if (kind == DbError::Kind::Connection)
        throw DbError(QStringLiteral("The connection to the household server was lost while %1: "
                                     "%2")
                          .arg(what, lastError_),
                      kind);
    throw DbError(
        QStringLiteral("The database reported an error while %1: %2.").arg(what, lastError_), kind);
}

// Two phases: flush what is to be sent, then read until PQgetResult() gives null. It returns null
// when sending fails or the socket breaks (stalled_ then set), and throws via stall() on silence.
// Of several results, as a script of four SETs gives, the last is kept unless one failed; the
// first failure is kept then.
PGresult* PgDatabase::sendAndWait(const std::function<int(PGconn*)>& send) {
    PGconn* const c = conn();
    if (!send(c))
        return nullptr;
    using Clock = std::chrono::steady_clock;
    // A statement timeout of 30000 ms allows 31000 ms with no socket activity; a timeout of 0
    // leaves the wait without a limit.
    const auto silence = std::chrono::milliseconds(answerMs_ + kGraceMs);
    const bool limited = answerMs_ > 0;
    Clock::time_point heard = Clock::now();
    // False once the server has sent nothing for the whole silence. Waits
    // in short slices: libpq may hold bytes already read (TLS) that the
    // socket no longer shows, and is asked again after each.
    const auto wait = [&](short events) {
        pollfd fd{PQsocket(c), events, 0};
        // Any readiness, an error included, counts as hearing from the server; libpq then finds
        // what it was.
        if (::poll(&fd, 1, kSliceMs) > 0) // bytes, room, or a fault for libpq to find
            heard = Clock::now();
        return !limited || Clock::now() - heard < silence;
    };
    const auto stall = [this](PGresult* kept) {
        PQclear(kept);
        // What is under way cannot be taken back: the connection is
        // dropped before the next statement (a transaction then never
        // commits); a cancel would wait for the same silent server.
        stalled_ = true;
        lastError_ = QStringLiteral("no answer");
        throw DbError(QCoreApplication::translate(
                          "nw::PgDatabase",
                          "The household server is not answering; your typed text is kept."),
                      DbError::Kind::Connection);
    };
    for (;;) {
        const int unsent = PQflush(c);
        if (unsent < 0) {
            stalled_ = true;
            return nullptr;
        }
        if (unsent == 0)
            break;
        if (!wait(POLLIN | POLLOUT))
            stall(nullptr);
        PQconsumeInput(c); // the server may answer before it has read all
    }
    PGresult* kept = nullptr;
    for (;;) {
        if (!PQconsumeInput(c)) {
            PQclear(kept);
            stalled_ = true;
            return nullptr;
        }
        while (!PQisBusy(c)) {
            PGresult* result = PQgetResult(c);
            if (!result)
                return kept;
            const auto ok = [](PGresult* r) {
                return PQresultStatus(r) == PGRES_TUPLES_OK ||
                       PQresultStatus(r) == PGRES_COMMAND_OK;
            };
            if (kept && !ok(kept)) {
                PQclear(result); // what follows a failure says nothing new
            } else {
                PQclear(kept);
                kept = result;
            }
        }
        // Reached only while libpq still waits for more of the answer.
        if (!wait(POLLIN))
            stall(kept);
    }
}

// Only one resend: a second lost connection reaches failWith() as Connection. The result returned
// is always a success, owned by the caller.
PGresult* PgDatabase::exchange(const std::function<int(PGconn*)>& send) {
    ensureConnected();
    PGresult* result = sendAndWait(send);
    if (lostOutsideTransaction(result)) {
        PQclear(result);
        ensureConnected();
        result = sendAndWait(send);
    }
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        failWith(result, QStringLiteral("running a statement"));
    return result;
}

// values, nulls and binary have one entry per parameter; null parameters keep a null pointer. The
// pointers point into values, which stays alive until exchange() returns, and the send lambda may
// be called twice.
PGresult* PgDatabase::execute(const QByteArray& sql, const QList<QByteArray>& values,
                              const QList<bool>& nulls, const QList<bool>& binary) {
    const int count = int(values.size());
    std::vector<const char*> pointers(size_t(count), nullptr);
    std::vector<int> lengths(size_t(count), 0);
    std::vector<int> formats(size_t(count), 0);
    std::vector<Oid> types(size_t(count), 0);
    for (int i = 0; i < count; ++i) {
        if (nulls.at(i))
            continue;
        pointers[size_t(i)] = values.at(i).constData();
        lengths[size_t(i)] = int(values.at(i).size());
        formats[size_t(i)] = binary.at(i) ? 1 : 0;
        types[size_t(i)] = binary.at(i) ? Oid(kBytea) : Oid(0);
    }
    PGresult* result = exchange([&](PGconn* c) {
        return PQsendQueryParams(c, sql.constData(), count, types.data(), pointers.data(),
                                 lengths.data(), formats.data(), 0);
    });
    // The row count the command tag reports; it converts to 0 when the tag holds none.
    changes_ = QByteArray(PQcmdTuples(result)).toInt();
    return result;
}

// The plain query protocol accepts several statements separated by semicolons, as setUpSession()
// needs; the parameterised one does not. Any result is discarded.
void PgDatabase::execScript(const QString& sql) {
    const QByteArray text = sql.toUtf8();
    PQclear(exchange([&](PGconn* c) { return PQsendQuery(c, text.constData()); }));
}

// lastval() gives the latest value any sequence handed out in this session, whichever table it
// belongs to.
qint64 PgDatabase::lastInsertId() {
    PGresult* result = execute("SELECT lastval()", {}, {}, {});
    const qint64 id = PQntuples(result) > 0 ? QByteArray(PQgetvalue(result, 0, 0)).toLongLong() : 0;
    PQclear(result);
    return id;
}

// Applied to the session at once, not only on the next connection.
void PgDatabase::setBusyTimeout(int ms) {
    busyMs_ = ms;
    setUpSession();
}

void PgDatabase::setAnswerTimeout(int ms) {
    // Unchanged unless the server took it: a limit lifted here alone would
    // leave the window waiting without end.
    const int before = std::exchange(answerMs_, ms);
    try {
        setUpSession();
    } catch (...) {
        answerMs_ = before;
        throw;
    }
}

// Always throws, preferring the message the last failure recorded over libpq's current one.
void PgDatabase::fail(const QString& what) const {
    throw DbError(
        QStringLiteral("The database reported an error while %1: %2.")
            .arg(what, lastError_.isEmpty() ? trimmedMessage(PQerrorMessage(conn())) : lastError_));
}

// Host, port, user and database as libpq environment variables, for a child program such as
// pg_dump; the password is not among them, and empty ones are left out.
QList<std::pair<QString, QString>> PgDatabase::clientVariables() const {
    QList<std::pair<QString, QString>> variables;
    const auto add = [&variables](const char* name, const char* value) {
        if (value && *value)
            variables.append({QString::fromLatin1(name), QString::fromUtf8(value)});
    };
    add("PGHOST", PQhost(conn()));
    add("PGPORT", PQport(conn()));
    add("PGUSER", PQuser(conn()));
    add("PGDATABASE", PQdb(conn()));
    return variables;
}

namespace {

// A connection string value: quoted, its quotes and backslashes escaped.
QString quotedValue(const char* value) {
    QString text = QString::fromUtf8(value);
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

} // namespace

// Every set option of the live connection, the password in use among them, so a second connection
// can be opened without asking again.
QString PgDatabase::connectionString() const {
    QStringList parts;
    if (PQconninfoOption* options = PQconninfo(conn())) {
        for (PQconninfoOption* o = options; o->keyword; ++o)
            if (o->val && *o->val)
                parts << QString::fromLatin1(o->keyword) + QLatin1Char('=') + quotedValue(o->val);
        PQconninfoFree(options);
    }
    return parts.join(QLatin1Char(' '));
}

// The connection string is read now; the connection is opened only when the returned function is
// called, and its transactions default to read-only.
ConnectionMaker PgDatabase::readerMaker() const {
    const QString info = connectionString();
    return [info] {
        auto other = Database::connect(info);
        other->execScript(QStringLiteral("SET default_transaction_read_only = on"));
        return other;
    };
}

// setval with false makes the next nextval() return exactly the given value: a table whose highest
// ID is 40, given 57, numbers its next row 58. The table goes quoted into
// pg_get_serial_sequence(), which parses it as an identifier, while the column name is taken as it
// stands.
void PgDatabase::numberAfter(const QString& table, const QString& column, qint64 given) {
    const auto quoted = [](const QString& name) -> QString {
        return QLatin1Char('"') + name + QLatin1Char('"');
    };
    auto next = prepare(
        QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), "
                       "GREATEST(COALESCE((SELECT MAX(%1) FROM %2), 0), ?) + 1, false)")
            .arg(quoted(column), quoted(table)));
    next.bindAll({quoted(table), column, given});
    next.run();
}

// Empty unless the server asked for a password and this connection supplied one.
QString PgDatabase::usedPassword() const {
    return PQconnectionUsedPassword(conn()) ? QString::fromUtf8(PQpass(conn())) : QString();
}

// Every connection string opens a household server connection.
std::unique_ptr<Database> Database::connect(const QString& uri, const QString& password) {
    return std::make_unique<PgDatabase>(uri, password);
}

// clock_timestamp() is the time at the moment of reading, not the start of the transaction. fail()
// throws, so a value is always returned.
std::optional<QDateTime> PgDatabase::serverNow() {
    // As a count from the epoch, so the server's time zone plays no part.
    PGresult* result =
        execute("SELECT (extract(epoch FROM clock_timestamp()) * 1000)::bigint", {}, {}, {});
    bool ok = false;
    const qint64 ms =
        PQntuples(result) > 0 ? QByteArray(PQgetvalue(result, 0, 0)).toLongLong(&ok) : 0;
    PQclear(result);
    if (!ok)
        fail(QStringLiteral("reading the server's clock"));
    return QDateTime::fromMSecsSinceEpoch(ms);
}

} // namespace nw
