#include "data/Backup.h"

#include "data/AppPaths.h"
#include "data/DataChoice.h"
#include "data/Database.h"
#include "data/PgDatabase.h"
#include "data/SearchIndex.h"
#include "data/SqliteDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace nw {

namespace {

// How long a copy waits, in all, for a writer that holds the database.
constexpr int kBusyWaitMs = 20;
constexpr int kMaxBusyWaits = 250;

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
    const QString detail =
        db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    return QStringLiteral("The copy could not be written (%1).").arg(detail);
}

std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// Removes what an abandoned copy may leave next to it.
void removeLeftovers(const QString& path) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// Where a path really leads: links followed (as far as they go), the folder
// made canonical. Works for files that do not exist yet.
QString resolved(const QString& path) {
    QString current = QFileInfo(path).absoluteFilePath();
    for (int hops = 0; hops < 40 && QFileInfo(current).isSymLink(); ++hops)
        current = QFileInfo(current).symLinkTarget();
    const QFileInfo info(current);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : folder + QLatin1Char('/') + info.fileName();
}

bool sameFile(const QString& a, const QString& b) {
    struct stat sa {
    }, sb{};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

struct Connection {
    ~Connection() { sqlite3_close_v2(handle); }
    sqlite3* handle = nullptr;
};

} // namespace

Backup::Backup(Database& db, QString target) : db_(db), target_(std::move(target)) {}

bool Backup::run() {
    error_.clear();
    cancelled_ = false;
    if (db_.backend() != Backend::SQLite && serverDumpProgram().isEmpty()) {
        error_ = QStringLiteral("The data is kept on a household server, whose own backup "
                                "(pg_dump) keeps it; pg_dump is not installed here.");
        return false;
    }

    const QFileInfo info(target_);
    if (target_.isEmpty() || info.fileName().isEmpty()) {
        error_ = QStringLiteral("No file name was given.");
        return false;
    }
    if (info.isDir()) {
        error_ = QStringLiteral("%1 is a folder.").arg(QDir::toNativeSeparators(target_));
        return false;
    }
    // The database, its journals and the program's lock file: replacing one
    // of them would destroy what is being copied.
    const QString dbPath = db_.path();
    const QStringList precious{dbPath, dbPath + QStringLiteral("-wal"),
                               dbPath + QStringLiteral("-shm"), dbPath + QStringLiteral("-journal"),
                               QFileInfo(dbPath).absolutePath() + QLatin1Char('/') +
                                   AppPaths::lockFileName()};
    const QString where = resolved(target_);
    for (const QString& file : precious) {
        if (where == resolved(file) || sameFile(target_, file)) {
            error_ = QStringLiteral("%1 is the database itself or one of the files Nookwell keeps "
                                    "beside it. Please choose another name or folder.")
                         .arg(QDir::toNativeSeparators(target_));
            return false;
        }
    }
    const QDir folder = info.absoluteDir();
    const QString folderName = QDir::toNativeSeparators(folder.absolutePath());
    if (!folder.exists()) {
        error_ = QStringLiteral("The folder %1 does not exist.").arg(folderName);
        return false;
    }

    // The copy grows under a hidden name beside the target and only takes
    // the target's name once it is complete.
    QTemporaryFile temporary(folder.filePath(QStringLiteral(".%1.XXXXXX").arg(info.fileName())));
    if (!temporary.open()) {
        error_ = QStringLiteral("The folder %1 cannot be written to (%2).")
                     .arg(folderName, temporary.errorString());
        return false;
    }
    temporary.close();
    const QString temporaryPath = temporary.fileName();

    if (!(db_.backend() == Backend::SQLite ? copyInto(temporaryPath) : dumpInto(temporaryPath))) {
        removeLeftovers(temporaryPath);
        return false;
    }

    std::error_code ec;
    std::filesystem::rename(fsPath(temporaryPath), fsPath(info.absoluteFilePath()), ec);
    if (ec) {
        removeLeftovers(temporaryPath);
        error_ = QStringLiteral("The copy could not be saved as %1 (%2).")
                     .arg(QDir::toNativeSeparators(info.absoluteFilePath()),
                          QString::fromLocal8Bit(ec.message().c_str()));
        return false;
    }
    temporary.setAutoRemove(false);
    return true;
}

QString Backup::serverDumpProgram() {
    QString found = QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
    if (!found.isEmpty())
        return found;
    // Debian keeps it per server version; the newest reads every older one.
    QStringList versions =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    for (auto v = versions.crbegin(); v != versions.crend(); ++v) {
        const QString candidate = QStringLiteral("/usr/lib/postgresql/%1/bin/pg_dump").arg(*v);
        if (QFileInfo(candidate).isExecutable())
            return candidate;
    }
    return {};
}

bool Backup::dumpInto(const QString& temporary) {
    const auto& server = static_cast<const PgDatabase&>(db_);
    QProcess dump;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : server.clientVariables())
        environment.insert(name, value);
    // The password goes in a password file of its own that only this user
    // can read, for as long as the dump runs: never in its environment,
    // which stays readable while it runs.
    QTemporaryDir passwordFolder;
    if (const QString password = server.usedPassword(); !password.isEmpty()) {
        QFile file(passwordFolder.filePath(QStringLiteral("pgpass")));
        if (!passwordFolder.isValid() || !file.open(QIODevice::WriteOnly) ||
            !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
            file.write(datachoice::passwordFileLine({{}, {}, {}, {}, password})) < 0 ||
            !file.flush()) {
            error_ = QStringLiteral("pg_dump could not be given the server's password (%1).")
                         .arg(file.errorString());
            return false;
        }
        environment.insert(QStringLiteral("PGPASSFILE"), file.fileName());
    }
    dump.setProcessEnvironment(environment);
    dump.setProcessChannelMode(QProcess::SeparateChannels);
    dump.start(serverDumpProgram(),
               {QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
                QStringLiteral("--file=") + temporary});
    if (!dump.waitForStarted()) {
        error_ = QStringLiteral("pg_dump could not be started (%1).").arg(dump.errorString());
        return false;
    }
    // No pages to count: the progress only learns that it goes on. It is
    // asked once before the first wait, so a cancel is never too late for
    // a small database.
    do {
        if (progress_ && !progress_(0, 0)) {
            dump.kill();
            dump.waitForFinished();
            cancelled_ = true;
            error_ = QStringLiteral("The backup was cancelled.");
            return false;
        }
    } while (!dump.waitForFinished(100));
    if (dump.exitStatus() != QProcess::NormalExit || dump.exitCode() != 0) {
        const QString said = QString::fromLocal8Bit(dump.readAllStandardError()).trimmed();
        error_ = QStringLiteral("pg_dump could not copy the server's data%1")
                     .arg(said.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + said);
        return false;
    }
    return true;
}

bool Backup::copyInto(const QString& temporary) {
    const auto* source = static_cast<const SqliteDatabase*>(&db_);
    Connection dest;
    int rc = sqlite3_open_v2(QFile::encodeName(temporary).constData(), &dest.handle,
                             SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        error_ = sqliteReason(rc, dest.handle);
        return false;
    }
    sqlite3_extended_result_codes(dest.handle, 1);

    sqlite3_backup* backup = sqlite3_backup_init(dest.handle, "main", source->handle(), "main");
    if (!backup) {
        error_ = sqliteReason(sqlite3_errcode(dest.handle), dest.handle);
        return false;
    }

    int busyWaits = 0;
    for (;;) {
        rc = sqlite3_backup_step(backup, pagesPerStep_);
        if (rc == SQLITE_OK || rc == SQLITE_DONE) {
            busyWaits = 0;
            const qint64 total = sqlite3_backup_pagecount(backup);
            const qint64 done = total - sqlite3_backup_remaining(backup);
            if (progress_ && !progress_(done, total)) {
                cancelled_ = true;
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
            break;
        }
    }
    const int finished = sqlite3_backup_finish(backup);
    if (cancelled_) {
        error_ = QStringLiteral("The backup was cancelled.");
        return false;
    }
    if (rc != SQLITE_DONE || finished != SQLITE_OK) {
        error_ = sqliteReason(rc != SQLITE_DONE ? rc : finished, dest.handle);
        return false;
    }

    // The copy is one self-contained file, whatever journal the original uses.
    char* message = nullptr;
    rc = sqlite3_exec(dest.handle, "PRAGMA journal_mode = DELETE", nullptr, nullptr, &message);
    sqlite3_free(message);
    if (rc != SQLITE_OK) {
        error_ = sqliteReason(rc, dest.handle);
        return false;
    }
    rc = sqlite3_close(dest.handle);
    if (rc != SQLITE_OK) {
        error_ = sqliteReason(rc, nullptr);
        return false;
    }
    dest.handle = nullptr;
    // Words of rows removed while the index was not merged (by an older
    // version) would live on in the copy's index: merged there, whatever
    // another program holds of the original meanwhile.
    try {
        search::mergeNow(*Database::open(temporary, false));
    } catch (const DbError& e) {
        error_ = QStringLiteral("The copy could not be finished (%1).").arg(e.message());
        return false;
    }
    return true;
}

} // namespace nw
