/*
 * Runs the program's database layer against a PostgreSQL server through libpq. PgDatabase owns one
 * connection. Each prepared statement becomes a PgStatement that collects bound values as text or
 * raw bytes and rewrites "?" marks to $n. It sends everything through PgDatabase::execute only
 * when its first row, column count or column name is asked for. execute and execScript reconnect
 * and retry once when an idle connection was dropped outside a transaction, and every failure goes
 * through failWith, which turns the server's SQLSTATE into a DbError kind.
 */
#include "core/PgDatabase.h"

#include <libpq-fe.h>

#include <QUrl>

namespace nw {

namespace {

// The type numbers of pg_type this layer reads (catalog/pg_type_d.h).
enum : Oid {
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

// Maps a five-character SQLSTATE to the error kind callers act on; a null or unrecognised state
// falls to Other. Any code starting "08" belongs to the connection-exception class, so all of them
// count as Connection.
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

// libpq messages end with a newline, and trimming keeps them fit to embed in one sentence; a null
// message becomes an empty string.
QString trimmedMessage(const char* message) {
    return QString::fromUtf8(message ? message : "").trimmed();
}

// The server as a person may see it: who, where and which database, never
// the password.
QString shownName(PGconn* conn) {
    // For a Unix-domain connection PQhost gives a socket directory starting with "/", which is
    // shown as "localhost"; user "ana" on a socket with database "home" gives
    // "ana@localhost/home".
    const QString host = QString::fromUtf8(PQhost(conn));
    return QStringLiteral("%1@%2/%3")
        .arg(QString::fromUtf8(PQuser(conn)),
             host.startsWith(QLatin1Char('/')) ? QStringLiteral("localhost") : host,
             QString::fromUtf8(PQdb(conn)));
}

// One statement against the server. Bound values accumulate until the first read runs it; reset
// drops the result and the bindings so the same SQL can run again with new values.
class PgStatement final : public StatementBackend {
public:
    // The SQL is converted once, at construction, from "?" marks to $1, $2, ...
    PgStatement(PgDatabase& db, const QString& sql) : db_(db), sql_(numberedParameters(sql)) {}
    ~PgStatement() override { clear(); }

    // Indexes are 1-based. The lists grow to fit the highest index bound, and slots never bound
    // stay NULL: binding only index 3 on a fresh statement sends two NULLs, then the value.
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
            // Seventeen significant digits let any double be read back to exactly the same value.
            values_[at] = QByteArray::number(value.toDouble(), 'g', 17);
            break;
        case Bound::Bytes:
            // Bytes go in binary format untouched; execute marks them as bytea.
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

    // The first call runs the statement. row_ starts at -1, so it moves to row 0 and reports
    // whether that row exists.
    bool next() override {
        PGresult* result = ran();
        return ++row_ < PQntuples(result);
    }

    // After reset, the next read executes again with whatever is bound by then.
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

    // Results arrive in text format, so each value is parsed from its text according to the
    // column's type. Reading before next(), past the last row, or a NULL gives an invalid
    // QVariant.
    QVariant value(int column) const override {
        if (!result_ || row_ < 0 || row_ >= PQntuples(result_) ||
            PQgetisnull(result_, row_, column))
            return {};
        const char* text = PQgetvalue(result_, row_, column);
        const int length = PQgetlength(result_, row_, column);
        switch (PQftype(result_, column)) {
        case kBool:
            // Booleans come as "t" or "f" and are returned as 1 or 0, the same as integer columns.
            return QVariant(qint64(text[0] == 't' ? 1 : 0));
        case kInt2:
        case kInt4:
        case kInt8:
        case kOid:
            return QVariant(QByteArray(text, length).toLongLong());
        case kFloat4:
        case kFloat8:
            return QVariant(QByteArray(text, length).toDouble());
        // numeric has no fixed kind here: "12.50" becomes a double, "42" an integer.
        case kNumeric: {
            const QByteArray number(text, length);
            if (number.contains('.'))
                return QVariant(number.toDouble());
            return QVariant(number.toLongLong());
        }
        case kBytea: {
            // Text-format bytea is escaped. PQunescapeBytea returns a newly allocated decoded
            // buffer, which is copied into the QByteArray and freed with PQfreemem.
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
            // Text, dates and every other type are returned as their text.
            return QVariant(QString::fromUtf8(text, length));
        }
    }

private:
    void clear() {
        if (result_)
            PQclear(result_);
        result_ = nullptr;
        row_ = -1;
    }

    // columnCount, columnName and value are const yet must run the statement lazily, hence the
    // cast; the result is kept until clear.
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

// Quoted text is copied untouched until the same quote closes it, so "SELECT ? WHERE a = '?' AND b
// = ?" becomes "SELECT $1 WHERE a = '?' AND b = $2". A doubled quote inside text closes and
// reopens the quote, so it too comes out unchanged.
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
        // libpq allocates the error message, so it is freed here.
        PQfreemem(message);
        return std::nullopt;
    }
    ServerAddress address;
    QStringList kept;
    QString host, port, dbname, user;
    // PQconninfoParse lists every keyword libpq knows, with a value only for those the text set,
    // so the empty ones are skipped.
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (!o->val || !*o->val)
            continue;
        const QString keyword = QString::fromUtf8(o->keyword);
        const QString value = QString::fromUtf8(o->val);
        // The password is kept apart so that withoutPassword can be stored.
        if (keyword == QLatin1String("password")) {
            address.hasPassword = true;
            address.password = value;
            continue;
        }
        // Each value is rewritten in keyword='value' form with backslashes and single quotes
        // escaped, which libpq reads back as the same value whatever the original spelling.
        QString quoted = value;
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
    // Missing parts take libpq's defaults so that a URI and a keyword string for the same server
    // compare equal: "host=nas dbname=home" gives "nas:5432/home".
    address.identity = QStringLiteral("%1%2:%3/%4")
                           .arg(user.isEmpty() ? QString() : user + QLatin1Char('@'),
                                host.isEmpty() ? QStringLiteral("localhost") : host,
                                port.isEmpty() ? QStringLiteral("5432") : port, dbname);
    return address;
}

PgDatabase::PgDatabase(const QString& uri, const QString& password)
    : Database(QStringLiteral("the household server")) {
    // Our defaults first: what the URI itself says wins; a password typed
    // at the prompt serves where it names none.
    const QByteArray given = uri.toUtf8();
    const QByteArray typed = password.toUtf8();
    // Both arrays end at the first null keyword, so without a password slot 4 stays null and ends
    // the list. With expand_dbname set to 1, the URI or connection string given as dbname is
    // expanded, and its settings override the defaults listed before it.
    const char* keywords[] = {"application_name", "connect_timeout", "client_encoding",
                              "dbname",           nullptr,           nullptr};
    const char* values[] = {"Nookwell", "10", "UTF8", given.constData(), nullptr, nullptr};
    if (!password.isEmpty()) {
        keywords[4] = "password";
        values[4] = typed.constData();
    }
    conn_ = PQconnectdbParams(keywords, values, 1);
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        const QString reason =
            conn_ ? trimmedMessage(PQerrorMessage(conn_)) : QStringLiteral("out of memory");
        // Asked for one and had none, or the one given was refused.
        const bool asks =
            conn_ && (PQconnectionNeedsPassword(conn_) ||
                      (PQconnectionUsedPassword(conn_) &&
                       reason.contains(QLatin1String("password"), Qt::CaseInsensitive)));
        // A failed connection object must still be freed with PQfinish.
        if (conn_)
            PQfinish(conn_);
        conn_ = nullptr;
        if (asks)
            throw DbError(
                QStringLiteral("The household server did not accept the password: %1").arg(reason),
                DbError::Kind::PasswordNeeded);
        throw DbError(QStringLiteral("The household server cannot be reached: %1").arg(reason),
                      DbError::Kind::Connection);
    }
    // The server's notices ("already exists, skipping") are not the user's.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
    setShownPath(shownName(conn_));
    setUpSession();
}

// Session settings are lost with the connection, so this runs after each connect and reconnect and
// whenever the busy timeout changes. PQexec accepts both statements in one string.
void PgDatabase::setUpSession() {
    execScript(
        QStringLiteral("SET client_min_messages = warning; SET lock_timeout = %1").arg(busyMs_));
}

PgDatabase::~PgDatabase() {
    if (conn_)
        PQfinish(conn_);
}

std::unique_ptr<StatementBackend> PgDatabase::statement(const QString& sql) {
    return std::make_unique<PgStatement>(*this, sql);
}

// PQreset reconnects with the original parameters. Inside a transaction a reconnect is refused,
// because the server has already rolled back what the transaction did.
void PgDatabase::ensureConnected() {
    if (PQstatus(conn_) == CONNECTION_OK)
        return;
    if (inTransaction())
        throw DbError(QStringLiteral("The connection to the household server was lost; what was "
                                     "being saved was not saved."),
                      DbError::Kind::Connection);
    PQreset(conn_);
    if (PQstatus(conn_) != CONNECTION_OK) {
        lastError_ = trimmedMessage(PQerrorMessage(conn_));
        throw DbError(QStringLiteral("The household server cannot be reached: %1").arg(lastError_),
                      DbError::Kind::Connection);
    }
    // The encoding and then the session settings are set again on the new connection.
    PQsetClientEncoding(conn_, "UTF8");
    setUpSession(); // a new connection starts with the server's defaults
}

bool PgDatabase::lostOutsideTransaction(PGresult* result) const {
    // A connection the server closed while idle is found dead only when
    // used: outside a transaction nothing of ours went with it, so the
    // statement is sent once more on a new one.
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    return status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK && !inTransaction() &&
           PQstatus(conn_) != CONNECTION_OK;
}

// Takes ownership of `result` and clears it before throwing. The "ERROR:" prefix is removed, so
// "ERROR:  duplicate key ..." is kept as "duplicate key ...". A connection found down overrides
// whatever kind the state suggested.
void PgDatabase::failWith(PGresult* result, const QString& what) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    DbError::Kind kind = kindOfState(state);
    lastError_ = trimmedMessage(result ? PQresultErrorMessage(result) : PQerrorMessage(conn_));
    if (lastError_.startsWith(QLatin1String("ERROR:")))
        lastError_ = lastError_.mid(6).trimmed();
    if (PQstatus(conn_) != CONNECTION_OK)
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

// Null parameters get a null pointer. Binary ones are sent in format 1 as bytea, and text ones get
// type 0 so the server infers the type from the statement. Results are asked for in text format,
// which PgStatement::value parses. The vectors serve both attempts, so a retry sends the same
// parameters.
PGresult* PgDatabase::execute(const QByteArray& sql, const QList<QByteArray>& values,
                              const QList<bool>& nulls, const QList<bool>& binary) {
    ensureConnected();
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
    PGresult* result = PQexecParams(conn_, sql.constData(), count, types.data(), pointers.data(),
                                    lengths.data(), formats.data(), 0);
    // Retried only once; a second failure goes to failWith.
    if (lostOutsideTransaction(result)) {
        PQclear(result);
        ensureConnected();
        result = PQexecParams(conn_, sql.constData(), count, types.data(), pointers.data(),
                              lengths.data(), formats.data(), 0);
    }
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        failWith(result, QStringLiteral("running a statement"));
    // PQcmdTuples is empty for commands without a row count, which reads as 0; for a SELECT it
    // holds the number of rows returned.
    changes_ = QByteArray(PQcmdTuples(result)).toInt();
    return result;
}

// Unlike execute, PQexec takes several semicolon-separated statements but no parameters.
void PgDatabase::execScript(const QString& sql) {
    ensureConnected();
    const QByteArray text = sql.toUtf8();
    PGresult* result = PQexec(conn_, text.constData());
    if (lostOutsideTransaction(result)) {
        PQclear(result);
        ensureConnected();
        result = PQexec(conn_, text.constData());
    }
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        failWith(result, QStringLiteral("running a statement"));
    PQclear(result);
}

// lastval() is the most recent value any sequence gave in this session, so it matches the last
// insert only when that insert drew its ID from a sequence. Before any sequence is used the server
// reports an error, which execute throws.
qint64 PgDatabase::lastInsertId() {
    PGresult* result = execute("SELECT lastval()", {}, {}, {});
    const qint64 id = PQntuples(result) > 0 ? QByteArray(PQgetvalue(result, 0, 0)).toLongLong() : 0;
    PQclear(result);
    return id;
}

// Takes effect at once as the session's lock_timeout, in milliseconds.
void PgDatabase::setBusyTimeout(int ms) {
    busyMs_ = ms;
    setUpSession();
}

// Prefers the last recorded server error over libpq's connection message.
void PgDatabase::fail(const QString& what) const {
    throw DbError(
        QStringLiteral("The database reported an error while %1: %2.")
            .arg(what, lastError_.isEmpty() ? trimmedMessage(PQerrorMessage(conn_)) : lastError_));
}

// Empty settings are left out so the child program falls back to libpq's own defaults.
QList<std::pair<QString, QString>> PgDatabase::clientVariables() const {
    QList<std::pair<QString, QString>> variables;
    const auto add = [&variables](const char* name, const char* value) {
        if (value && *value)
            variables.append({QString::fromLatin1(name), QString::fromUtf8(value)});
    };
    add("PGHOST", PQhost(conn_));
    add("PGPORT", PQport(conn_));
    add("PGUSER", PQuser(conn_));
    add("PGDATABASE", PQdb(conn_));
    add("PGPASSWORD", PQpass(conn_));
    return variables;
}

// Each call opens a new connection, and the constructor throws if it cannot.
std::unique_ptr<Database> Database::connect(const QString& uri, const QString& password) {
    return std::make_unique<PgDatabase>(uri, password);
}

} // namespace nw
