#pragma once

#include "core/Database.h"

#include <QByteArray>

#include <optional>

struct pg_conn;
struct pg_result;

namespace nw {

// A household's data on a PostgreSQL server, through libpq.
class PgDatabase final : public Database {
public:
    // Throws DbError (Kind::Connection) when the server cannot be reached
    // or refuses the login.
    explicit PgDatabase(const QString& uri, const QString& password = {});
    ~PgDatabase() override;

    Backend backend() const override { return Backend::PostgreSQL; }
    void execScript(const QString& sql) override;
    qint64 lastInsertId() override;
    void setBusyTimeout(int ms) override;
    int changes() const override { return changes_; }
    QString lastError() const override { return lastError_; }
    QString rowIdentity() const override { return QStringLiteral("ctid"); }
    [[noreturn]] void fail(const QString& what) const override;
    // libpq's variables (PGHOST, PGPORT, PGUSER, PGDATABASE and, when one
    // was used, PGPASSWORD) that reach this same database from a child
    // program, so nothing of it shows on a command line.
    QList<std::pair<QString, QString>> clientVariables() const;
    // Every setting of the connection (the password too), as a connection
    // string that reaches the same database as the same user
    // (SecondConnection.cpp).
    QString connectionString() const;

    // Runs `sql` with `values` (text, or binary where `binary` says so);
    // throws DbError for anything but success. The caller owns the result.
    pg_result* execute(const QByteArray& sql, const QList<QByteArray>& values,
                       const QList<bool>& nulls, const QList<bool>& binary);

protected:
    std::unique_ptr<StatementBackend> statement(const QString& sql) override;
    QString beginText() const override { return QStringLiteral("BEGIN"); }

private:
    // A connection that dropped is made again before a statement, but never
    // inside a transaction: what it had done is gone with it.
    void ensureConnected();
    void setUpSession();
    bool lostOutsideTransaction(pg_result* result) const;
    [[noreturn]] void failWith(pg_result* result, const QString& what);

    pg_conn* conn_ = nullptr;
    int changes_ = 0;
    int busyMs_ = 5000;
    QString lastError_;
};

// A server as the user gave it (a libpq URI or connection string), read
// without connecting.
struct ServerAddress {
    // "user@host:port/database", the same for every spelling of it.
    QString identity;
    // The connection string without any password, fit to be kept.
    QString withoutPassword;
    bool hasPassword = false;
};
// std::nullopt, with `error` set, for a text libpq cannot read.
std::optional<ServerAddress> parseServer(const QString& uri, QString* error = nullptr);

// "?" marks as PostgreSQL numbers them ($1, $2, ...), leaving quoted text
// and quoted names as they are.
QByteArray numberedParameters(const QString& sql);

} // namespace nw
