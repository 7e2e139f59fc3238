#pragma once

#include <QList>
#include <QString>
#include <QTime>
#include <QVariant>

#include <memory>

class QSettings;

namespace nw {

// The per-user settings store (application name Nookwell). Tests point it
// at a file of their own.
class Settings {
public:
    static std::unique_ptr<QSettings> store();
    static void useFile(const QString& path); // empty: back to the user's store

    static QVariant value(const QString& key, const QVariant& fallback = {});
    // False when the store could not be written.
    static bool setValue(const QString& key, const QVariant& value);

    // "Options" / "Show Tips at Startup": "1" or "0"; absent or not a number counts as 1.
    static bool showTipsAtStartup();
    static bool setShowTipsAtStartup(bool show);

    // Minutes without input after which the program locks for this user;
    // 0 (the default, or anything unreadable) never.
    static int lockAfterMinutes(qint64 userId);
    static bool setLockAfterMinutes(qint64 userId, int minutes);

    // How long an alarm is snoozed: 5, 10 (the default), 15, 30 or 60 minutes.
    static int snoozeMinutes(qint64 userId);
    static bool setSnoozeMinutes(qint64 userId, int minutes);
    static QList<int> snoozeChoices();
    // Whether a ringing alarm is also sent to the desktop's notifications,
    // and whether it chimes; both on by default.
    static bool alarmNotifications(qint64 userId);
    static bool setAlarmNotifications(qint64 userId, bool on);
    static bool alarmChime(qint64 userId);
    static bool setAlarmChime(qint64 userId, bool on);
    // When the contacts' birthdays and anniversaries ring on their day;
    // 9:00 by default or when unreadable.
    static QTime birthdayTime(qint64 userId);
    static bool setBirthdayTime(qint64 userId, const QTime& time);

    // The household server this computer keeps its data on, as a
    // connection string without a password; empty: data.mdb.
    static QString householdServer();
    static bool setHouseholdServer(const QString& connection);

    // The key of the old password cipher, still needed to read stored texts.
    static QString cipherKey();
};

} // namespace nw
