#include "data/Settings.h"

#include <QSettings>

#include <algorithm>

namespace nw {

namespace {
QString& overrideFile() {
    static QString path;
    return path;
}
} // namespace

std::unique_ptr<QSettings> Settings::store() {
    if (!overrideFile().isEmpty())
        return std::make_unique<QSettings>(overrideFile(), QSettings::IniFormat);
    return std::make_unique<QSettings>(QStringLiteral("Nookwell"), QStringLiteral("Nookwell"));
}

void Settings::useFile(const QString& path) {
    overrideFile() = path;
}

QVariant Settings::value(const QString& key, const QVariant& fallback) {
    return store()->value(key, fallback);
}

bool Settings::setValue(const QString& key, const QVariant& value) {
    auto s = store();
    s->setValue(key, value);
    s->sync();
    return s->status() == QSettings::NoError;
}

bool Settings::showTipsAtStartup() {
    bool ok = false;
    const int v = value(QStringLiteral("Options/Show Tips at Startup"), QStringLiteral("1"))
                      .toString()
                      .trimmed()
                      .toInt(&ok);
    return !ok || v != 0;
}

bool Settings::setShowTipsAtStartup(bool show) {
    return setValue(QStringLiteral("Options/Show Tips at Startup"),
                    show ? QStringLiteral("1") : QStringLiteral("0"));
}

namespace {

QString lockKey(qint64 userId) {
    return QStringLiteral("Lock/After Minutes %1").arg(userId);
}

} // namespace

int Settings::lockAfterMinutes(qint64 userId) {
    bool ok = false;
    const int v = value(lockKey(userId)).toString().trimmed().toInt(&ok);
    return ok && v > 0 && v <= 24 * 60 ? v : 0;
}

bool Settings::setLockAfterMinutes(qint64 userId, int minutes) {
    return setValue(lockKey(userId), QString::number(std::max(minutes, 0)));
}

QString Settings::householdServer() {
    return value(QStringLiteral("Server/Connection")).toString().trimmed();
}

bool Settings::setHouseholdServer(const QString& connection) {
    return setValue(QStringLiteral("Server/Connection"), connection.trimmed());
}

QString Settings::cipherKey() {
    return value(QStringLiteral("Security/CipherKey"), QStringLiteral("914256")).toString();
}

} // namespace nw
