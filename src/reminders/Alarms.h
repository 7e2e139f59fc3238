#pragma once

#include "kit/AlarmScheduler.h"
#include "kit/ToolContext.h"
#include "reminders/store/AlarmStore.h"
#include "reminders/frmAlarm.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

namespace nw {

class Notifications;

// Today's alarms of the logged-in user and the ringing of them: every tick
// of the main window's timer rings each reminder whose moment passed since
// the previous tick, one alarm window after another.
class Alarms : public QObject, public AlarmScheduler {
    Q_OBJECT
public:
    // Starts at login: what came due while the program was closed waits
    // for the first tick, to ring late.
    explicit Alarms(const ToolContext& context);
    ~Alarms() override;

    void LoadAlarms() override;
    void tick(const QDateTime& now) override;
    void setPrivate(bool hidden) override;
    std::optional<Upcoming> next() const override;

    // Today's list, as LoadAlarms read it: reminder IDs and their times,
    // entry k of both belonging to the same reminder (snoozed alarms and
    // birthdays are in today() only).
    QList<qint64> AlarmIDs() const;
    QStringList AlarmTimes() const;

    // Every alarm of today's list.
    const QList<AlarmStore::Entry>& today() const { return today_; }

    // The alarm window on the screen, if any.
    frmAlarm* window() const { return window_; }

private:
    // Reads today's list afresh; `now` is the household's time.
    void reload(const QDateTime& now);
    // Reads how far the household server's clock is ahead of this
    // computer's, which reads `local` now.
    void readClock(const QDateTime& local);
    // The household's time, to the second, when this computer's clock
    // reads `local`: the server's clock where there is one, so every
    // computer rings an alarm at the same moment.
    QDateTime household(const QDateTime& local) const;
    void enqueue(const QList<AlarmStore::Due>& due);
    void showNext(const QDateTime& now);
    void show(frmAlarm* alarm);
    void alarmClosed();
    // What rang, as its window and its notification know it.
    struct Rung {
        qint64 reminderId = 0; // the reminder it came from; 0: none
        QString text;
        bool onDesktop = false; // its notification was sent and not refused
    };
    void notify(quint64 token);
    void notificationGone(quint64 token);
    // Snoozes what rang with `token` for `minutes`; false (and a message)
    // when that could not be stored.
    bool snooze(quint64 token, int minutes);
    void dismiss(quint64 token);
    // What the record of checked reminders may say: up to now, but not past
    // a reminder still waiting for its window.
    QDateTime checkedUpTo(const QDateTime& wallNow) const;

    const ToolContext& context_;
    AlarmStore store_;
    QDate listDay_;
    QList<AlarmStore::Entry> today_; // in the order the database gave them
    QDateTime listRead_;       // when the list was read (wall clock)
    QDateTime previous_;       // the wall-clock second last checked
    QDateTime saved_;          // when the record was last written
    QList<AlarmStore::Due> queue_;
    QPointer<frmAlarm> window_;
    // The window only says that an alarm is due: nothing has rung yet.
    bool waitingWindow_ = false;
    qint64 aheadMs_ = 0;  // whole seconds; 0 without a server
    QDateTime clockRead_; // this computer's clock when that was read
    bool serverSilent_ = false; // the server did not answer that reading
    bool reloadWanted_ = false;
    bool private_ = false;
    Notifications* notifications_ = nullptr;
    // Alarms whose notification may still be answered, by token; the
    // window on the screen shows windowToken_ (0: none, or the one that
    // says only that an alarm is due).
    QHash<quint64, Rung> notified_;
    quint64 windowToken_ = 0;
    quint64 privateToken_ = 0;
    quint64 lastToken_ = 0;
};

} // namespace nw
