#pragma once

#include <QString>

#include <functional>

namespace nw {

class Database;

// Copies the open database into a file of the user's choice. The backend
// takes the copy (a data file's online backup, a server's dump), so it is
// consistent even while the database is in use; it only replaces the
// target once it is complete.
class Backup {
public:
    // Pages copied so far and in all; returning false cancels the copy.
    using Progress = std::function<bool(qint64 done, qint64 total)>;

    Backup(Database& db, QString target);

    void setProgress(Progress progress) { progress_ = std::move(progress); }
    // Pages copied between two progress reports.
    void setPagesPerStep(int pages) { pagesPerStep_ = pages > 0 ? pages : 1; }

    // False when the copy failed or was cancelled; errorString() then says
    // why and nothing is left at the target (an older copy there stays).
    // On a household server the copy is the server's own dump (pg_dump's
    // custom format), made by pg_dump where it is installed.
    bool run();
    // pg_dump, or empty when it is not installed.
    static QString serverDumpProgram();
    bool wasCancelled() const { return cancelled_; }
    QString errorString() const { return error_; }
    QString target() const { return target_; }

private:
    Database& db_;
    QString target_;
    Progress progress_;
    int pagesPerStep_ = 256;
    bool cancelled_ = false;
    QString error_;
};

} // namespace nw
