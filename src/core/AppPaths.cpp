/*
 * Picks where the program keeps its data and finds files shipped beside it; the data folder is
 * chosen once, on first request, unless setDataDir has set it already.
 */
#include "core/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace nw {

namespace {
QString& dataDirValue() {
    static QString dir;
    return dir;
}
} // namespace

QString AppPaths::chooseDataDir(const QString& requested) {
    if (!requested.isEmpty())
        return QDir(requested).absolutePath();
    const QFileInfo program(programDir());
    // A writable program folder is used as the data folder itself.
    if (program.isDir() && program.isWritable())
        return program.absoluteFilePath();
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

void AppPaths::setDataDir(const QString& dir) {
    // An empty value makes the next dataDir choose again.
    dataDirValue() = dir;
}

QString AppPaths::dataDir() {
    if (dataDirValue().isEmpty())
        dataDirValue() = chooseDataDir({});
    return dataDirValue();
}

QString AppPaths::programDir() {
    return QCoreApplication::applicationDirPath();
}

QString AppPaths::asset(const QString& name) {
    const QString dir = programDir();
    // Tries beside the program first, then the installed share folder; when neither exists the
    // share path is returned anyway.
    for (const QString& candidate : QStringList{
             dir + QLatin1Char('/') + name, dir + QStringLiteral("/../share/nookwell/") + name}) {
        if (QFileInfo::exists(candidate))
            return QDir::cleanPath(candidate);
    }
    return QDir::cleanPath(dir + QStringLiteral("/../share/nookwell/") + name);
}

} // namespace nw
