#pragma once

#include "data/Database.h"
#include "data/ServerAddress.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <optional>

struct pg_conn;
struct pg_result;

namespace nw {

// A household's data on a PostgreSQL server, through libpq.
class PgDatabase final : public Database {
public:
    // How long a statement may take on the server before the server ends it;
    // a second more of silence and the server is taken for stopped or gone.
    static constexpr int kAnswerMs = 6000;

    // Throws DbError (Kind::Connection) when the server cannot be reached
    // or refuses the login.
    explicit PgDatabase(const QString& uri, const QString& password = {});
    ~PgDatabase() override;

    bool isShared() const override { return true; }
    void execScript(const QString& sql) override;
    qint64 lastInsertId() override;
    void setBusyTimeout(int ms) override;
    std::optional<QDateTime> serverNow() override;
    int changes() const override { return changes_; }
    QString lastError() const override { return lastError_; }
    QString rowIdentity() const override { return QStringLiteral("ctid"); }
    [[noreturn]] void fail(const QString& what) const override;
    // Sets the server's statement timeout to `ms` and waits for a statement's
    // answer until the server has sent nothing for a second longer. Then the
    // statement fails (Kind::Connection) and the next one connects anew.
    // 0: no limit but the connection's keepalives.
    int answerTimeout() const override { return answerMs_; }
    void setAnswerTimeout(int ms) override;
    // libpq's variables (PGHOST, PGPORT, PGUSER, PGDATABASE) that reach
    // this same database from a child program, so nothing of it shows on a
    // command line. Never the password: a program's environment stays
    // readable while it runs.
    QList<std::pair<QString, QString>> clientVariables() const override;
    // The password this connection logged in with; empty when it used none.
    QString usedPassword() const;
    // Every setting of the connection (the password too), as a connection
    // string that reaches the same database as the same user.
    QString connectionString() const;
    std::pair<qint64, qint64> storedMarks() override;
    void storeMarks(qint64 application, qint64 version) override;
    QList<std::pair<QString, QString>> storedObjects() override;
    const SchemaNaming& schemaNaming() const override;
    void lockForUpgrade(qint64 key) override;
    // The server's own full-text search (PgSearch.cpp).
    const search::Engine& searchEngine() const override;
    ConnectionMaker readerMaker() const override;
    // The server's own dump (pg_dump's custom format), where pg_dump is
    // installed (PgBackup.cpp).
    QString copyUnavailable() const override;
    CopyOutcome copyInto(const CopyOrder& order) override;
    // Sets the column's sequence (PostgreSQL's serial).
    void numberAfter(const QString& table, const QString& column, qint64 given) override;

    // Runs `sql` with `values` (text, or binary where `binary` says so);
    // throws DbError for anything but success. The caller owns the result.
    pg_result* execute(const QByteArray& sql, const QList<QByteArray>& values,
                       const QList<bool>& nulls, const QList<bool>& binary);

protected:
    std::unique_ptr<StatementBackend> statement(const QString& sql) override;
    QString beginText() const override { return QStringLiteral("BEGIN"); }

private:
    struct Closer {
        void operator()(pg_conn* conn) const;
    };

    pg_conn* conn() const { return conn_.get(); }
    // A connection that dropped, or whose server stopped answering, is made
    // again before a statement, but never inside a transaction: what it had
    // done is gone with it.
    void ensureConnected();
    bool lost() const;
    void setUpSession();
    // Sends with `send`, then ensureConnected and send once more if the
    // connection was found dropped outside a transaction; throws DbError for
    // anything but success.
    pg_result* exchange(const std::function<int(pg_conn*)>& send);
    // One sending and its answer (the first error, else the last result);
    // null when the connection failed. Never waits longer than the answer
    // timeout for a byte from the server.
    pg_result* sendAndWait(const std::function<int(pg_conn*)>& send);
    bool lostOutsideTransaction(pg_result* result) const;
    [[noreturn]] void failWith(pg_result* result, const QString& what);

    // Closed however the constructor ends.
    std::unique_ptr<pg_conn, Closer> conn_;
    int changes_ = 0;
    int busyMs_ = 5000;
    int answerMs_ = kAnswerMs;
    // A statement's answer never came: the connection is out of step.
    bool stalled_ = false;
    QString lastError_;
};

// "?" marks as PostgreSQL numbers them ($1, $2, ...), leaving quoted text
// and quoted names as they are.
QByteArray numberedParameters(const QString& sql);

} // namespace nw
