/*
 * SqliteDatabase::copyInto copies the open database into the existing file named in the order,
 * using SQLite's online backup a number of pages per step. It reports progress after each step and
 * lets the caller cancel. A step that finds the database busy is retried after a short sleep, up
 * to a bound. Once the copy is complete, its journal mode is set to DELETE and its connection is
 * closed. It is then reopened as a Database so its search index can be merged. The CopyOutcome
 * says whether it succeeded, was cancelled, or failed with a message for the user.
 */
#include "data/SqliteDatabase.h"

#include "data/SearchIndex.h"

#include <QFile>

#include <sqlite3.h>

namespace nw {

namespace {

// How long a copy waits, in all, for a writer that holds the database.
constexpr int kBusyWaitMs = 20;
// 20 ms times 250 waits is 5 seconds in all, counted from the last step that made progress.
constexpr int kMaxBusyWaits = 250;

// rc & 0xff reduces an extended result code to its primary one, so an extended read-only code
// still gets the permission message.
QString sqliteReason(int rc, sqlite3* db) {
    switch (rc & 0xff) {
    case SQLITE_FULL:
        return QStringLiteral("There is not enough free space on the disk.");
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("You have no permission to write there.");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("The database is busy; please try again in a moment.");
    case SQLITE_NOMEM:
        return QStringLiteral("There is not enough memory.");
    default:
        break;
    }
    // Once the connection is closed there is none to ask, so the code's generic text is used.
    const QString detail =
        db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    return QStringLiteral("The copy could not be written (%1).").arg(detail);
}

// Closes the destination on every early return. sqlite3_close_v2 on a null handle does nothing.
struct Connection {
    ~Connection() { sqlite3_close_v2(handle); }
    sqlite3* handle = nullptr;
};

} // namespace

CopyOutcome SqliteDatabase::copyInto(const CopyOrder& order) {
    CopyOutcome out;
    const QString& temporary = order.file;
    Connection dest;
    // Without SQLITE_OPEN_CREATE the file must already exist. A failed open may still leave a
    // handle, which the guard closes.
    int rc = sqlite3_open_v2(QFile::encodeName(temporary).constData(), &dest.handle,
                             SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        out.error = sqliteReason(rc, dest.handle);
        return out;
    }
    sqlite3_extended_result_codes(dest.handle, 1);

    // Replaces whatever the destination's main database holds with this connection's main
    // database.
    sqlite3_backup* backup = sqlite3_backup_init(dest.handle, "main", db_, "main");
    if (!backup) {
        out.error = sqliteReason(sqlite3_errcode(dest.handle), dest.handle);
        return out;
    }

    int busyWaits = 0;
    for (;;) {
        rc = sqlite3_backup_step(backup, order.pagesPerStep);
        if (rc == SQLITE_OK || rc == SQLITE_DONE) {
            busyWaits = 0;
            // Say total is 1000 pages and 600 remain: done is 400.
            const qint64 total = sqlite3_backup_pagecount(backup);
            const qint64 done = total - sqlite3_backup_remaining(backup);
            // A callback returning false cancels. The backup is still finished below, which frees
            // it.
            if (order.progress && !order.progress(done, total)) {
                out.cancelled = true;
                break;
            }
            if (rc == SQLITE_DONE)
                break;
        } else if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) {
            // Another connection is committing; its commit is short.
            if (++busyWaits > kMaxBusyWaits)
                break;
            sqlite3_sleep(kBusyWaitMs);
        } else {
            // Any other error stops the copy; rc keeps its code for the message.
            break;
        }
    }
    // Must run on every path to free the backup object. Its result can report an error that no
    // step did.
    const int finished = sqlite3_backup_finish(backup);
    if (out.cancelled) {
        out.error = QStringLiteral("The backup was cancelled.");
        return out;
    }
    // Still busy after 250 waits gives the busy message. DONE with a failed finish reports the
    // finish code.
    if (rc != SQLITE_DONE || finished != SQLITE_OK) {
        out.error = sqliteReason(rc != SQLITE_DONE ? rc : finished, dest.handle);
        return out;
    }

    // The copy is one self-contained file, whatever journal the original uses.
    char* message = nullptr;
    rc = sqlite3_exec(dest.handle, "PRAGMA journal_mode = DELETE", nullptr, nullptr, &message);
    sqlite3_free(message);
    if (rc != SQLITE_OK) {
        out.error = sqliteReason(rc, dest.handle);
        return out;
    }
    // Closed here rather than by the guard so that a failed close is reported. The handle is
    // cleared afterwards so the destructor does not close it again.
    rc = sqlite3_close(dest.handle);
    if (rc != SQLITE_OK) {
        out.error = sqliteReason(rc, nullptr);
        return out;
    }
    dest.handle = nullptr;
    // Words of rows removed while the index was not merged (by an older
    // version) would live on in the copy's index: merged there, whatever
    // another program holds of the original meanwhile.
    try {
        // The temporary Database is destroyed at the end of this statement.
        search::mergeNow(*Database::open(temporary, false));
    } catch (const DbError& e) {
        out.error = QStringLiteral("The copy could not be finished (%1).").arg(e.message());
        return out;
    }
    out.ok = true;
    return out;
}

} // namespace nw
