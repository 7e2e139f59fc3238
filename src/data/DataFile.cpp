#include "data/DataFile.h"

#include "data/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nw {

namespace {

// The files SQLite keeps beside a database.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

// While the file is being opened another program's lock is not waited for
// long: the person is told instead.
constexpr int kOpeningBusyMs = 1000;
constexpr int kBusyMs = 5000;

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

[[noreturn]] void refuse(const QString& path, const QString& why,
                         DbError::Kind kind = DbError::Kind::Other) {
    throw DbError(shown(path) + QStringLiteral(" cannot be used: ") + why, kind);
}

struct FileState {
    bool exists = false;
    bool regular = false;
    bool link = false;
    uid_t owner = 0;
    mode_t mode = 0;
    qint64 size = 0;
};

FileState stateOf(const QString& path, bool followLink) {
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    FileState state;
    if ((followLink ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) != 0)
        return state;
    state.exists = true;
    state.regular = S_ISREG(st.st_mode);
    state.link = S_ISLNK(st.st_mode);
    state.owner = st.st_uid;
    state.mode = st.st_mode & 07777;
    state.size = qint64(st.st_size);
    return state;
}

// Another local user must not be able to read what we write: the database
// and its journals are ours alone or not used at all.
void checkOwner(const QString& path, bool companion) {
    const FileState state = stateOf(path, !companion);
    if (!state.exists)
        return;
    if (!state.regular)
        refuse(path, companion ? QStringLiteral("it is not a file Nookwell made (a link or a "
                                                "special file stands in its place).")
                               : QStringLiteral("it is not a file."));
    if (state.owner != ::geteuid())
        refuse(path, QStringLiteral("it belongs to another user of this computer (user number "
                                    "%1), who could read what Nookwell writes into it.")
                         .arg(state.owner));
}

void makePrivate(const QString& path) {
    const FileState state = stateOf(path, true);
    if (!state.exists || (state.mode & 077) == 0)
        return;
    if (::chmod(QFile::encodeName(path).constData(), S_IRUSR | S_IWUSR) != 0)
        refuse(path, QStringLiteral("it cannot be made private to you (%1).")
                         .arg(QString::fromLocal8Bit(::strerror(errno))));
}

qint64 sizeOf(const QString& path) {
    const FileState state = stateOf(path, false);
    return state.exists ? state.size : 0;
}

void checkHeader(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        refuse(path, QStringLiteral("it cannot be read (%1).").arg(file.errorString()));
    const QByteArray header = file.read(100);
    if (header.isEmpty())
        return; // an empty file becomes a new database
    if (!header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        refuse(path,
               QStringLiteral("it is not a Nookwell database (it is not a database file "
                              "at all)."),
               DbError::Kind::NotADatabase);
}

schema::FileFacts readFactsOf(Database& db, const QString& path) {
    try {
        return schema::readFacts(db);
    } catch (const DbError& e) {
        switch (e.kind()) {
        case DbError::Kind::NotADatabase:
            refuse(path, QStringLiteral("it is not a Nookwell database (not a database file)."),
                   e.kind());
        case DbError::Kind::Corrupt:
            refuse(path, QStringLiteral("the file is damaged (%1).").arg(e.message()), e.kind());
        default:
            refuse(path, QStringLiteral("it cannot be read (%1).").arg(e.message()), e.kind());
        }
    }
}

QString uriOf(const QString& path, const char* query) {
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded) +
           QLatin1String(query);
}

// Reads what decides about the file without changing a byte of it or of
// its journals.
schema::FileFacts inspect(const QString& path) {
    checkHeader(path);
    const bool log = sizeOf(path + QStringLiteral("-wal")) > 0;
    const bool journal = sizeOf(path + QStringLiteral("-journal")) > 0;
    if (!log && !journal) {
        // Nothing to replay: the file alone is the whole database, and an
        // immutable connection neither writes nor makes journal files.
        auto db = Database::openUri(uriOf(path, "?immutable=1"), path);
        return readFactsOf(*db, path);
    }
    if (!journal && stateOf(path + QStringLiteral("-shm"), false).exists) {
        // A log left by a crash is read where it lies: a read-only
        // connection that may not write the shared-memory index rebuilds
        // it in its own memory and replays the log there.
        try {
            auto db = Database::openUri(uriOf(path, "?mode=ro&readonly_shm=1"), path);
            return schema::readFacts(*db);
        } catch (const DbError&) {
            // Read the slow way below, which also words the reason.
        }
    }
    // A rollback journal can only be replayed by writing, and without its
    // index file SQLite cannot read a log read-only: both are replayed
    // into a copy.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        refuse(path, QStringLiteral("no room to check it (%1).").arg(scratch.errorString()));
    const QString copy = scratch.filePath(QStringLiteral("check.db"));
    for (const char* suffix : {"", "-wal", "-journal"}) {
        const QString from = path + QLatin1String(suffix);
        if (QFile::exists(from) && !QFile::copy(from, copy + QLatin1String(suffix)))
            refuse(path, QStringLiteral("%1 cannot be read to check it.").arg(shown(from)));
    }
    auto db = Database::open(copy, false);
    return readFactsOf(*db, path);
}

void createEmpty(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isWritable())
        throw DbError(QStringLiteral("The folder %1 cannot be written to, so Nookwell cannot "
                                     "create its database there.")
                          .arg(shown(folder)),
                      DbError::Kind::ReadOnly);
    // Made private before SQLite writes a byte; the journals take the
    // database file's permissions.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        throw DbError(QStringLiteral("%1 cannot be created (%2).")
                          .arg(shown(path), QString::fromLocal8Bit(::strerror(errno))));
    ::close(fd);
}

} // namespace

std::unique_ptr<Database> openDataFile(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink() && !info.exists())
        throw DbError(QStringLiteral("%1 is a link to %2, which does not exist.")
                          .arg(shown(path), shown(info.symLinkTarget())));
    const QString folder = info.absolutePath();
    if (!QFileInfo::exists(folder)) {
        if (!QDir().mkpath(folder))
            throw DbError(QStringLiteral("The folder %1 cannot be created.").arg(shown(folder)));
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    if (info.exists() && !info.isFile())
        refuse(path, QStringLiteral("it is not a file."));

    checkOwner(path, false);
    for (const char* suffix : kCompanions)
        checkOwner(path + QLatin1String(suffix), true);

    if (!info.exists())
        createEmpty(path);
    else if (info.size() > 0 || sizeOf(path + QStringLiteral("-wal")) > 0 ||
             sizeOf(path + QStringLiteral("-journal")) > 0) {
        const QString refused = schema::refusal(inspect(path));
        if (!refused.isEmpty())
            refuse(path, refused);
    }

    // Accepted: from here on the file may be written.
    if (!QFileInfo(folder).isWritable())
        throw DbError(QStringLiteral("The folder %1 is read-only. Nookwell keeps its journal "
                                     "beside the database and cannot work there.")
                          .arg(shown(folder)),
                      DbError::Kind::ReadOnly);
    makePrivate(path);
    auto db = Database::open(path, false);
    db->setBusyTimeout(kOpeningBusyMs);
    try {
        schema::prepare(*db);
    } catch (const DbError& e) {
        if (e.kind() == DbError::Kind::Busy)
            throw DbError(QStringLiteral("%1 is in use by another program. Close that program "
                                         "and start Nookwell again.")
                              .arg(shown(path)),
                          e.kind());
        throw;
    }
    db->setBusyTimeout(kBusyMs);
    // SQLite has made its journals by now; they must be ours and private.
    for (const char* suffix : kCompanions) {
        checkOwner(path + QLatin1String(suffix), true);
        makePrivate(path + QLatin1String(suffix));
    }
    db->rememberFile();
    return db;
}

std::unique_ptr<Database> openServer(const QString& uri, const QString& password) {
    auto db = Database::connect(uri, password);
    db->setBusyTimeout(kOpeningBusyMs);
    schema::prepare(*db);
    db->setBusyTimeout(kBusyMs);
    return db;
}

} // namespace nw
