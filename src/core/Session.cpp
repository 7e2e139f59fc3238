#include "core/Session.h"

#include "core/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace nw {

std::unique_ptr<Database> openDataFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() && !QDir().mkpath(info.absolutePath()))
        throw DbError(QStringLiteral("%1 cannot be created: the folder %2 cannot be made.")
                          .arg(path, info.absolutePath()));
    // Diaries and passwords are private: the owner alone may read them. A new
    // file is made private before SQLite writes a byte; its journal files
    // take the permissions of the database file.
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    if (!info.exists()) {
        QFile fresh(path);
        if (!fresh.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
            !fresh.setPermissions(ownerOnly))
            throw DbError(
                QStringLiteral("%1 cannot be created: %2.").arg(path, fresh.errorString()));
    }
    auto db = Database::open(path);
    schema::prepare(*db);
    for (const QString& file :
         QStringList{path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")})
        if (QFile::exists(file))
            QFile::setPermissions(file, ownerOnly);
    return db;
}

} // namespace nw
