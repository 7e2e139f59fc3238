#pragma once

#include "data/Session.h"

#include <QTemporaryDir>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace nwtest {

// Whether this run's data lives on a test server (NOOKWELL_TEST_SERVER
// names the file with its connection string) rather than in data.mdb.
bool onServer();
// The connection string of this test program's own server database,
// emptied first.
QString emptyServerDatabase();
// The same, as it is.
QString emptyServerDatabaseInfo();
// The test server's one role that must give its password: the connection
// string of its own database (no password in it), and the password.
struct PasswordServer {
    QString info;
    QString password;
};
PasswordServer passwordServer();

// A fresh data folder with a prepared data.mdb and a settings file of its
// own, so no test touches the user's real settings. On a test server the
// data is this program's own server database, emptied for each fixture.
struct TempData {
    TempData();
    ~TempData();
    QString path(const QString& name) const { return dir.filePath(name); }
    nw::Session& session() { return *session_; }
    nw::Database& db() { return session_->db(); }
    // Adds a user directly and logs the session in as that user.
    qint64 logInAs(const QString& name);
    // A connection of its own to the same data, as another computer of
    // the household has.
    std::unique_ptr<nw::Database> anotherComputer();

    QTemporaryDir dir;

private:
    std::unique_ptr<nw::Session> session_;
};

int countRows(nw::Database& db, const QString& table);

// The server's process behind one connection, stopped (SIGSTOP) as a frozen
// server is, until this ends. Should a statement wait for it after all, a
// watchdog lets it go on after half a minute, so the test fails instead of
// hanging.
class StoppedServer {
public:
    explicit StoppedServer(nw::Database& db);
    ~StoppedServer();
    StoppedServer(const StoppedServer&) = delete;
    StoppedServer& operator=(const StoppedServer&) = delete;
    // Whether the watchdog had to let the server go on.
    bool freed();

private:
    qint64 pid_ = 0;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    bool freed_ = false;
    std::thread watchdog_;
};

// The database refuses one kind of write to a table ("DELETE", "INSERT",
// "UPDATE" or "UPDATE OF \"Column\""), where `when` holds (OLD."ID" = 5,
// say, or always), as a full disk would, until this is destroyed.
class RefusedWrites {
public:
    RefusedWrites(nw::Database& db, const QString& write, const QString& table,
                  const QString& when = {}, const QString& reason = QStringLiteral("refused"));
    ~RefusedWrites();
    RefusedWrites(const RefusedWrites&) = delete;
    RefusedWrites& operator=(const RefusedWrites&) = delete;

private:
    nw::Database& db_;
    QString table_;
};

} // namespace nwtest
