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
    auto db = Database::open(path);
    schema::prepare(*db);
    // Diaries and passwords are private: the owner alone may read them. The
    // journal files SQLite makes take the same permissions.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return db;
}

} // namespace nw
