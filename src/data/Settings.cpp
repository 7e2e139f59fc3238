/*
 * Reads and writes the program's options through QSettings, opening a fresh store for every call:
 * the INI file named by useFile, or the platform's per-user store under the application's own
 * organization and application name. Each getter reads stored text, trims and parses it, and falls
 * back to a fixed default for anything absent or unreadable. Each setter writes text and syncs at
 * once, so its return tells whether the write reached the store. Options kept per user put the
 * user ID into the key, so users of one computer never share them.
 */
#include "data/Settings.h"

#include <QSettings>

#include <algorithm>

namespace nw {

namespace {
// The path useFile set. It is a function-local static, so it exists on first use whatever order
// static objects start in.
QString& overrideFile() {
    static QString path;
    return path;
}
} // namespace

// A new QSettings on each call, so a path given to useFile takes effect on the very next read or
// write. The caller owns the store, and it is destroyed with the pointer.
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

// sync() writes now, so status() reports on this write. Without it, an error would only show up
// later, with no caller to tell.
bool Settings::setValue(const QString& key, const QVariant& value) {
    auto s = store();
    s->setValue(key, value);
    s->sync();
    return s->status() == QSettings::NoError;
}

// Stored " 0 " trims to "0" and gives false. "yes" does not parse and gives true. Nothing stored
// takes the fallback "1" and gives true.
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

// Stored "30" gives 30. "1441" (more than a day), "-5" or text gives 0, which means never.
int Settings::lockAfterMinutes(qint64 userId) {
    bool ok = false;
    const int v = value(lockKey(userId)).toString().trimmed().toInt(&ok);
    return ok && v > 0 && v <= 24 * 60 ? v : 0;
}

// Negative minutes are stored as 0. Values over a day are stored as given but read back as 0.
bool Settings::setLockAfterMinutes(qint64 userId, int minutes) {
    return setValue(lockKey(userId), QString::number(std::max(minutes, 0)));
}

namespace {

QString alarmKey(const char* name, qint64 userId) {
    return QStringLiteral("Alarms/%1 %2").arg(QLatin1String(name)).arg(userId);
}

// Only a stored "0", spaces trimmed, turns an option off. An absent value reads as empty text, so
// it counts as on.
bool switchedOn(const QVariant& stored) {
    return stored.toString().trimmed() != QLatin1String("0");
}

} // namespace

// The only values snoozeMinutes takes back from the store.
QList<int> Settings::snoozeChoices() {
    return {5, 10, 15, 30, 60};
}

// Stored "20" is a number but not one of the choices, so it gives 10.
int Settings::snoozeMinutes(qint64 userId) {
    bool ok = false;
    const int v = value(alarmKey("Snooze Minutes", userId)).toString().trimmed().toInt(&ok);
    return ok && snoozeChoices().contains(v) ? v : 10;
}

// Any number is written, but one outside snoozeChoices reads back as 10.
bool Settings::setSnoozeMinutes(qint64 userId, int minutes) {
    return setValue(alarmKey("Snooze Minutes", userId), QString::number(minutes));
}

bool Settings::alarmNotifications(qint64 userId) {
    return switchedOn(value(alarmKey("Notifications", userId)));
}

bool Settings::setAlarmNotifications(qint64 userId, bool on) {
    return setValue(alarmKey("Notifications", userId), on ? QStringLiteral("1") : QStringLiteral("0"));
}

bool Settings::alarmChime(qint64 userId) {
    return switchedOn(value(alarmKey("Chime", userId)));
}

bool Settings::setAlarmChime(qint64 userId, bool on) {
    return setValue(alarmKey("Chime", userId), on ? QStringLiteral("1") : QStringLiteral("0"));
}

// Stored "07:30" gives 7:30. "25:00" or empty text is invalid and gives 9:00.
QTime Settings::birthdayTime(qint64 userId) {
    const QTime t = QTime::fromString(value(alarmKey("Birthday Time", userId)).toString().trimmed(),
                                      QStringLiteral("HH:mm"));
    return t.isValid() ? t : QTime(9, 0);
}

bool Settings::setBirthdayTime(qint64 userId, const QTime& time) {
    return setValue(alarmKey("Birthday Time", userId), time.toString(QStringLiteral("HH:mm")));
}

// Trimmed both when written and when read, so whitespace around the string is never kept or
// returned.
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
