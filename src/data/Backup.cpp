/*
 * Copies the open database into a file the user names, without ever replacing the database or the
 * files kept beside it. run checks that the database can be copied, then checks the target. It
 * writes the copy with Database::copyInto under a hidden temporary name in the target's folder,
 * and moves it to the target's name only when the copy is complete. error_ and cancelled_ hold the
 * outcome of the latest run. serverDumpProgram finds pg_dump on the PATH or in Debian's
 * per-version folders.
 */
#include "data/Backup.h"

#include "data/AppPaths.h"
#include "data/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace nw {

namespace {

// Uses Qt's file-name encoding, so std::filesystem gets the same bytes QFile would use.
std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// Removes what an abandoned copy may leave next to it.
void removeLeftovers(const QString& path) {
    // The empty suffix removes the file itself.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// Where a path really leads: links followed (as far as they go), the folder
// made canonical. Works for files that do not exist yet.
QString resolved(const QString& path) {
    QString current = QFileInfo(path).absoluteFilePath();
    // At most 40 hops, so a loop of links still ends.
    for (int hops = 0; hops < 40 && QFileInfo(current).isSymLink(); ++hops)
        current = QFileInfo(current).symLinkTarget();
    const QFileInfo info(current);
    // canonicalFilePath is empty when the folder does not exist; the plain absolute path is used
    // then.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : folder + QLatin1Char('/') + info.fileName();
}

// Compares device and inode, which catches hard links and other paths that resolved() sees as
// different. Gives false when either file is missing.
bool sameFile(const QString& a, const QString& b) {
    struct stat sa {
    }, sb{};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

} // namespace

Backup::Backup(Database& db, QString target) : db_(db), target_(std::move(target)) {}

bool Backup::run() {
    // Cleared so that an earlier run's outcome does not carry over.
    error_.clear();
    cancelled_ = false;
    if (const QString why = db_.copyUnavailable(); !why.isEmpty()) {
        error_ = why;
        return false;
    }

    const QFileInfo info(target_);
    // For example, a target ending in a slash has an empty file name.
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
        // The resolved path also works for a target that does not exist yet. The inode check
        // catches an existing file reached some other way.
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
    // Closed so that copyInto can write to the path itself.
    temporary.close();
    const QString temporaryPath = temporary.fileName();

    const CopyOutcome copied = db_.copyInto({temporaryPath, pagesPerStep_, progress_});
    if (!copied.ok) {
        cancelled_ = copied.cancelled;
        error_ = copied.error;
        // Removes the partial copy and any journal files SQLite made beside it.
        removeLeftovers(temporaryPath);
        return false;
    }

    std::error_code ec;
    // std::filesystem::rename replaces an existing target.
    std::filesystem::rename(fsPath(temporaryPath), fsPath(info.absoluteFilePath()), ec);
    if (ec) {
        removeLeftovers(temporaryPath);
        error_ = QStringLiteral("The copy could not be saved as %1 (%2).")
                     .arg(QDir::toNativeSeparators(info.absoluteFilePath()),
                          QString::fromLocal8Bit(ec.message().c_str()));
        return false;
    }
    // The temporary name no longer exists after the rename, and this stops the destructor from
    // removing anything under that name.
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
    // Sorted as numbers so that "9" comes before "16", then searched from the highest version
    // down.
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    for (auto v = versions.crbegin(); v != versions.crend(); ++v) {
        const QString candidate = QStringLiteral("/usr/lib/postgresql/%1/bin/pg_dump").arg(*v);
        if (QFileInfo(candidate).isExecutable())
            return candidate;
    }
    return {};
}

} // namespace nw
