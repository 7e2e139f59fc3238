/*
 * Builds the per-test data folder and the session on it, choosing between a local data file and a
 * test server named by NOOKWELL_TEST_SERVER. Server details are read once per process; the server
 * database, named after the process ID, is created on first use and its public schema rebuilt for
 * every fixture. StoppedServer freezes one connection's server process with a watchdog thread that
 * always resumes it, and RefusedWrites installs a trigger that raises an error for chosen writes
 * until it is destroyed.
 */
#include "support/TempData.h"

#include "data/Settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <signal.h>

namespace nwtest {

namespace {

// Aborts the run when the file cannot be read; surrounding whitespace, such as a final newline, is
// trimmed off.
QString readServerFile(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("The test server's file %s cannot be read.", qPrintable(file));
    return QString::fromUtf8(f.readAll()).trimmed();
}

QString serverInfo() {
    // Computed on the first call and kept for the process; an unset variable gives an empty
    // string, which onServer reads as no server.
    static const QString info = [] {
        const QString file = qEnvironmentVariable("NOOKWELL_TEST_SERVER");
        return file.isEmpty() ? QString() : readServerFile(file);
    }();
    return info;
}

} // namespace

bool onServer() {
    return !serverInfo().isEmpty();
}

QString emptyServerDatabaseInfo() {
    // Appends a dbname pair naming this process's database, e.g. nwtest_4242 for process 4242, so
    // test programs running at the same time get different databases.
    return serverInfo() +
           QStringLiteral(" dbname=nwtest_%1").arg(QCoreApplication::applicationPid());
}

PasswordServer passwordServer() {
    // Beside the connection file, as test_server.sh writes them.
    const QString folder = QFileInfo(qEnvironmentVariable("NOOKWELL_TEST_SERVER")).path();
    return {readServerFile(folder + QStringLiteral("/conninfo-password")),
            readServerFile(folder + QStringLiteral("/password"))};
}

QString emptyServerDatabase() {
    const QString name = QStringLiteral("nwtest_%1").arg(QCoreApplication::applicationPid());
    // The database is dropped and recreated only on the first call per process; later fixtures
    // just empty it below.
    static bool made = false;
    if (!made) {
        auto server = nw::Database::connect(serverInfo());
        server->execScript(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
        server->execScript(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' "
                                          "LC_COLLATE 'C' LC_CTYPE 'C.UTF-8'")
                               .arg(name));
        made = true;
    }
    const QString info = emptyServerDatabaseInfo();
    auto db = nw::Database::connect(info);
    // Dropping the public schema with CASCADE removes every table left by the previous fixture, so
    // each fixture starts empty.
    db->execScript(QStringLiteral("DROP SCHEMA public CASCADE; CREATE SCHEMA public;"));
    return info;
}

TempData::TempData() {
    // Switched before the session opens, so the session already sees the temporary settings file.
    nw::Settings::useFile(dir.filePath(QStringLiteral("settings.ini")));
    session_ = std::make_unique<nw::Session>(
        onServer() ? nw::openServer(emptyServerDatabase())
                   : nw::openDataFile(path(QStringLiteral("data.mdb"))));
}

TempData::~TempData() {
    nw::Settings::useFile({});
}

qint64 TempData::logInAs(const QString& name) {
    // Adds the account with the password "x" and logs the session in with a freshly generated key.
    const qint64 id = nw::UserAccounts(db()).add(name, QStringLiteral("x"));
    session_->logIn(id, name, nw::VaultKey::generate());
    return id;
}

std::unique_ptr<nw::Database> TempData::anotherComputer() {
    // On a server this reconnects without emptying again, so it sees the data this fixture wrote.
    return onServer() ? nw::openServer(emptyServerDatabaseInfo())
                      : nw::openDataFile(path(QStringLiteral("data.mdb")));
}

int countRows(nw::Database& db, const QString& table) {
    // The table name goes inside double quotes, so names with capitals or spaces work.
    auto st = db.prepare(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table));
    st.next();
    return st.value(0).toInt();
}

StoppedServer::StoppedServer(nw::Database& db) {
    auto st = db.prepare(QStringLiteral("SELECT pg_backend_pid()"));
    if (!st.next())
        qFatal("The test server named no process.");
    pid_ = st.value(0).toLongLong();
    ::kill(pid_t(pid_), SIGSTOP);
    watchdog_ = std::thread([this] {
        std::unique_lock lock(mutex_);
        // Waits up to 30 seconds for the destructor; on timeout freed_ records that the watchdog
        // had to resume the server, and either way SIGCONT is sent, so the process is not left
        // stopped.
        if (!ended_.wait_for(lock, std::chrono::seconds(30), [this] { return done_; }))
            freed_ = true;
        ::kill(pid_t(pid_), SIGCONT);
    });
}

StoppedServer::~StoppedServer() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so the watchdog's predicate cannot miss it between checking and
        // waiting.
        done_ = true;
    }
    ended_.notify_all();
    // Joined before returning, so the server has been resumed by the time this object is gone.
    watchdog_.join();
}

bool StoppedServer::freed() {
    std::lock_guard lock(mutex_);
    return freed_;
}

RefusedWrites::RefusedWrites(nw::Database& db, const QString& write, const QString& table,
                             const QString& when, const QString& reason)
    : db_(db), table_(table) {
    // A shared server gets a PL/pgSQL trigger function that raises its first argument, the reason,
    // as the error message; the file database gets a temporary trigger that aborts with the reason
    // instead.
    if (db.isShared()) {
        db.execScript(QStringLiteral(
            "CREATE OR REPLACE FUNCTION nwtest_refuse() RETURNS trigger LANGUAGE plpgsql AS "
            "$$BEGIN RAISE EXCEPTION '%', TG_ARGV[0]; END$$"));
        // The trigger name is fixed, so only one RefusedWrites per table can exist at a time;
        // `when` becomes a WHEN clause only when given.
        db.execScript(
            QStringLiteral("CREATE TRIGGER nwtest_refuse BEFORE %1 ON \"%2\" FOR EACH ROW "
                           "%3 EXECUTE FUNCTION nwtest_refuse('%4')")
                .arg(write, table,
                     when.isEmpty() ? QString() : QStringLiteral("WHEN (%1)").arg(when), reason));
        return;
    }
    db.execScript(QStringLiteral("CREATE TEMP TRIGGER nwtest_refuse BEFORE %1 ON \"%2\" %3 "
                                 "BEGIN SELECT RAISE(ABORT, '%4'); END")
                      .arg(write, table,
                           when.isEmpty() ? QString() : QStringLiteral("WHEN %1").arg(when),
                           reason));
}

RefusedWrites::~RefusedWrites() {
    // The server's DROP TRIGGER needs the table; the function stays behind, and CREATE OR REPLACE
    // lets the next use redefine it.
    db_.execScript(db_.isShared()
                       ? QStringLiteral("DROP TRIGGER nwtest_refuse ON \"%1\"").arg(table_)
                       : QStringLiteral("DROP TRIGGER nwtest_refuse"));
}

} // namespace nwtest
