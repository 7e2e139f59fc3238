/*
 * Chooses and remembers where data is kept, and finds files shipped with the program. dataDir
 * chooses a folder on first use unless setDataDir has already given one.
 */
#include "data/AppPaths.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace nw {

namespace {
// Holds the folder for the whole process; empty means none has been chosen yet.
QString& dataDirValue() {
    static QString dir;
    return dir;
}
} // namespace

QString AppPaths::chooseDataDir(const QString& requested) {
    if (!requested.isEmpty())
        return QDir(requested).absolutePath();
    const QFileInfo program(programDir());
    if (program.isDir() && program.isWritable())
        return program.absoluteFilePath();
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

void AppPaths::setDataDir(const QString& dir) {
    dataDirValue() = dir;
}

QString AppPaths::dataDir() {
    if (dataDirValue().isEmpty())
        dataDirValue() = chooseDataDir({});
    return dataDirValue();
}

// The folder name is the first 20 hex digits of the SHA-256 of the identity's UTF-8 bytes, so one
// identity always maps to the same folder without its text appearing in the path. The folder is
// set to owner read, write and execute, since execute is what allows entering it.
QString AppPaths::serverFolder(const QString& identity) {
    const QString name = QString::fromLatin1(
        QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha256).toHex().left(20));
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                        QStringLiteral("/servers/") + name;
    if (!QDir().mkpath(dir))
        return {};
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return dir;
}

QString AppPaths::programDir() {
    return QCoreApplication::applicationDirPath();
}

QString AppPaths::asset(const QString& name) {
    const QString dir = programDir();
    for (const QString& candidate : QStringList{
             dir + QLatin1Char('/') + name, dir + QStringLiteral("/../share/nookwell/") + name}) {
        if (QFileInfo::exists(candidate))
            return QDir::cleanPath(candidate);
    }
    // When neither candidate exists, the share path is still returned.
    return QDir::cleanPath(dir + QStringLiteral("/../share/nookwell/") + name);
}

} // namespace nw
