#include "reminders/Alarms.h"

#include "data/Clock.h"
#include "data/Session.h"
#include "data/Settings.h"
#include "desktop/Dialogs.h"
#include "desktop/Notifications.h"
#include "kit/RecordChanges.h"
#include "reminders/store/ReminderRules.h"
#include "reminders/frmAlarm.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <functional>
#include <utility>

namespace nw {

namespace {

// A reminder that rings this much after its moment says when it was due.
constexpr qint64 kLateSeconds = 60;
// The record of checked reminders is written at least this often.
constexpr qint64 kRecordSeconds = 60;
// Today's list, and the household server's clock, are read again at least
// this often: another computer of the household may have added, moved or
// deleted a reminder meanwhile.
constexpr qint64 kListSeconds = 30;
// A clock set back by more than this starts afresh; less (summer time
// ending) waits for the time already checked, so nothing rings twice.
constexpr qint64 kClockBackSeconds = 2 * 3600;

// Runs `work`; false when the household server could not be reached or did
// not answer. The tick asks it again at the next reading or record, not at
// every second, each of which would wait for it.
bool reached(const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (const DbError& e) {
        if (e.kind() != DbError::Kind::Connection)
            throw;
        return false;
    }
}

} // namespace

Alarms::Alarms(const ToolContext& context)
    : context_(context), store_(context.session.db(), context.session.userId()),
      notifications_(new Notifications(this)) {
    store_.setBirthdayTime(Settings::birthdayTime(context.session.userId()));
    connect(notifications_, &Notifications::actionInvoked, this,
            [this](quint64 token, const QString& key) {
                if (key == QLatin1String("snooze"))
                    snooze(token, Settings::snoozeMinutes(context_.session.userId()));
                else if (key == QLatin1String("dismiss"))
                    dismiss(token);
            });
    connect(notifications_, &Notifications::closed, this, &Alarms::notificationGone);
    connect(notifications_, &Notifications::failed, this, &Alarms::notificationGone);
}

Alarms::~Alarms() {
    if (window_) {
        disconnect(window_, nullptr, this, nullptr);
        delete window_;
    }
    // What was checked is kept for the next login; a reminder still waiting
    // for its window rings then.
    if (previous_.isValid()) {
        try {
            store_.setChecked(checkedUpTo(previous_));
        } catch (const std::exception&) {
            // The next login finds an older record: at worst a reminder
            // rings again, late.
        }
    }
}

void Alarms::setPrivate(bool hidden) {
    private_ = hidden;
    if (hidden) {
        // What the desktop shows of them goes with the lock.
        for (auto it = notified_.begin(); it != notified_.end();) {
            notifications_->close(it.key());
            it->onDesktop = false;
            it = it.key() == windowToken_ ? std::next(it) : notified_.erase(it);
        }
    } else if (privateToken_ != 0) {
        notifications_->close(privateToken_);
        privateToken_ = 0;
    }
    if (!window_)
        return;
    if (hidden || !waitingWindow_) {
        window_->setPrivate(hidden);
        return;
    }
    // Unlocked: what waited rings now, its text shown.
    frmAlarm* waiting = window_;
    disconnect(waiting, nullptr, this, nullptr);
    window_ = nullptr;
    waitingWindow_ = false;
    delete waiting;
    try {
        showNext(household(Clock::now()));
    } catch (const std::exception&) {
        // It stays queued: the next tick rings it and says why when that
        // fails too.
    }
}

void Alarms::LoadAlarms() {
    try {
        reload(household(Clock::now()));
    } catch (const std::exception&) {
        // The list stays as it was; the next tick reads it again and says
        // why when that fails too.
        reloadWanted_ = true;
    }
}

QList<qint64> Alarms::AlarmIDs() const {
    QList<qint64> ids;
    for (const AlarmStore::Entry& entry : today_)
        if (entry.source == AlarmStore::Source::Reminder)
            ids << entry.id;
    return ids;
}

QStringList Alarms::AlarmTimes() const {
    QStringList times;
    for (const AlarmStore::Entry& entry : today_)
        if (entry.source == AlarmStore::Source::Reminder)
            times << entry.time;
    return times;
}

std::optional<AlarmScheduler::Upcoming> Alarms::next() const {
    const QDateTime after = previous_.isValid() ? previous_ : household(Clock::now());
    const AlarmStore::Entry* first = nullptr;
    for (const AlarmStore::Entry& entry : today_)
        if (entry.moment.isValid() && entry.moment > after &&
            (!first || entry.moment < first->moment))
            first = &entry;
    if (!first)
        return std::nullopt;
    return Upcoming{first->moment, first->text};
}

void Alarms::reload(const QDateTime& now) {
    store_.setBirthdayTime(Settings::birthdayTime(context_.session.userId()));
    const QDate day = now.date();
    today_ = store_.onDay(day);
    listDay_ = day;
    listRead_ = now;
    reloadWanted_ = false;
}

void Alarms::readClock(const QDateTime& local) {
    clockRead_ = local;
    serverSilent_ = false;
    try {
        const QDateTime asked = Clock::now();
        const std::optional<QDateTime> server = context_.session.db().serverNow();
        if (!server) {
            aheadMs_ = 0;
            return;
        }
        // The server read its clock about halfway through the question.
        const QDateTime localThen = local.addMSecs(asked.msecsTo(Clock::now()) / 2);
        const qint64 ms = localThen.msecsTo(Clock::fromRealTime(*server));
        // In whole seconds, rounded: clocks less than half a second apart
        // agree, and the second an alarm rings in does not waver from one
        // reading to the next.
        aheadMs_ = (ms >= 0 ? ms + 500 : ms - 500) / 1000 * 1000;
    } catch (const DbError& e) {
        // The last reading holds meanwhile: clocks drift little in half a
        // minute, and the list's own reading says why the server fails.
        // A server that did not answer is not asked again at this turn:
        // each question would hold the window for seconds more.
        serverSilent_ = e.kind() == DbError::Kind::Connection;
    } catch (const std::exception&) {
    }
}

QDateTime Alarms::household(const QDateTime& local) const {
    return reminders::wallClock(local.addMSecs(aheadMs_));
}

void Alarms::tick(const QDateTime& clock) {
    if (!clockRead_.isValid() || qAbs(clockRead_.secsTo(clock)) >= kListSeconds)
        readClock(clock);
    const QDateTime now = household(clock);
    if (!previous_.isValid()) {
        // The first tick after login: what came due while the program was
        // closed rings now, late.
        enqueue(store_.catchUp(now));
        previous_ = now;
        saved_ = now;
        reload(now);
    }
    if (reloadWanted_)
        reload(now);

    if (now > previous_) {
        if (listDay_ == now.date() && previous_.date() == listDay_) {
            QList<AlarmStore::Due> due;
            for (const AlarmStore::Entry& entry : std::as_const(today_)) {
                const QDateTime& moment = entry.moment; // invalid: it never rings
                if (moment.isValid() && moment > previous_ && moment <= now)
                    due << AlarmStore::Due{entry.id, moment, entry.text, entry.source,
                                           entry.reminder};
            }
            std::stable_sort(due.begin(), due.end(), AlarmStore::Due::earlier);
            enqueue(due);
        } else {
            // Past midnight, or back from a suspended computer: every
            // reminder of the days between, then the new day's list.
            enqueue(store_.dueBetween(previous_, now));
            reload(now);
        }
        previous_ = now;
    } else if (now.secsTo(previous_) > kClockBackSeconds) {
        previous_ = now;
        reload(now);
    }
    // Read again after what came due was taken from the list held: a
    // reminder another computer has just rung and moved on is still rung
    // here.
    if (qAbs(listRead_.secsTo(now)) >= kListSeconds &&
        (serverSilent_ || !reached([this, &now] { reload(now); })))
        listRead_ = now; // the list held rings meanwhile

    showNext(now);
    if (!window_ && queue_.isEmpty() && qAbs(saved_.secsTo(now)) >= kRecordSeconds) {
        // Unwritten, the record lags: at worst a reminder rings again, late.
        if (!serverSilent_)
            reached([&] { store_.setChecked(now); });
        saved_ = now;
    }
}

void Alarms::enqueue(const QList<AlarmStore::Due>& due) {
    bool added = false;
    for (const AlarmStore::Due& one : due) {
        // The reminder on the screen may be due again already (moved on
        // while the computer slept): a moment of its own is a new alarm.
        if (!queue_.contains(one)) {
            queue_ << one;
            added = true;
        }
    }
    // The open window comes forward, put away while locked or not; the new
    // ones follow it.
    if (added && window_) {
        window_->show();
        window_->raise();
    }
}

QDateTime Alarms::checkedUpTo(const QDateTime& wallNow) const {
    // A snoozed alarm waits in its row until it rings, whatever the record
    // says: it holds the record back for nothing.
    QDateTime upTo = wallNow;
    for (const AlarmStore::Due& due : queue_)
        if (due.source != AlarmStore::Source::Snooze)
            upTo = std::min(upTo, due.moment.addSecs(-1));
    return upTo;
}

void Alarms::showNext(const QDateTime& now) {
    if (window_ || queue_.isEmpty())
        return;
    if (private_) {
        // Nothing rings unseen while locked: the reminders stay as they are
        // until the unlock (or the next login, should this one end first),
        // and a window says only that one is due.
        waitingWindow_ = true;
        show(new frmAlarm(QString()));
        if (privateToken_ == 0 && Settings::alarmNotifications(context_.session.userId())) {
            privateToken_ = ++lastToken_;
            notifications_->notify(privateToken_, tr("Nookwell"), tr("A reminder is due"), {});
        }
        return;
    }
    while (!queue_.isEmpty()) {
        const AlarmStore::Due due = queue_.takeFirst();
        std::optional<QString> text;
        try {
            // Checked only as far as the ticks went: a window closed between
            // two ticks must not vouch for the second not yet looked at.
            text = store_.ring(due, now, checkedUpTo(std::min(now, previous_)));
        } catch (...) {
            queue_.prepend(due); // rung at a later tick
            throw;
        }
        saved_ = now;
        if (!text)
            continue; // deleted or moved since it was listed: nothing to show
        // Its new moment counts from now on, whatever the window does.
        LoadAlarms();
        const bool late = due.moment.secsTo(now) > kLateSeconds;
        auto* alarm = new frmAlarm(*text, late ? due.moment : QDateTime());
        alarm->AMID = QString::number(due.id);
        const qint64 user = context_.session.userId();
        alarm->setChime(Settings::alarmChime(user));
        alarm->setSnoozeMinutes(Settings::snoozeMinutes(user));
        const quint64 token = ++lastToken_;
        notified_.insert(token, Rung{due.reminder, *text});
        windowToken_ = token;
        connect(alarm, &frmAlarm::snoozeRequested, this, [this, token, user](int minutes) {
            if (snooze(token, minutes))
                Settings::setSnoozeMinutes(user, minutes);
        });
        connect(alarm, &frmAlarm::dismissed, this, [this, token] { dismiss(token); });
        show(alarm);
        notify(token);
        // Last: an open list that reads itself again may show a message.
        if (context_.changes)
            context_.changes->tell(tbl::Reminders::table);
        return;
    }
}

void Alarms::show(frmAlarm* alarm) {
    alarm->setPrivate(private_);
    connect(alarm, &frmAlarm::closed, this, &Alarms::alarmClosed);
    window_ = alarm;
    alarm->show();
    alarm->raise();
}

void Alarms::notify(quint64 token) {
    const auto it = notified_.find(token);
    if (it == notified_.end() || !Settings::alarmNotifications(context_.session.userId()))
        return;
    it->onDesktop = true;
    notifications_->notify(token, tr("Nookwell"), it->text,
                           {{QStringLiteral("snooze"), tr("Snooze")},
                            {QStringLiteral("dismiss"), tr("Dismiss")}});
}

void Alarms::notificationGone(quint64 token) {
    if (token == privateToken_) {
        privateToken_ = 0;
        return;
    }
    const auto it = notified_.find(token);
    if (it == notified_.end())
        return;
    // Closed, expired, or no service: the window alone rings. Only Dismiss
    // dismisses; a banner clicked away is not an answer.
    it->onDesktop = false;
    if (token != windowToken_)
        notified_.erase(it);
}

bool Alarms::snooze(quint64 token, int minutes) {
    const auto it = notified_.constFind(token);
    if (it == notified_.cend())
        return false;
    const Rung rung = it.value();
    try {
        // From the second checked last, should the clock have been set
        // back: a moment before it would never ring from today's list.
        const QDateTime from = std::max(household(Clock::now()), previous_);
        store_.snooze(rung.reminderId, rung.text, from.addSecs(qint64(minutes) * 60));
    } catch (const std::exception& e) {
        // The window stays for another try, or to be read.
        if (window_ && windowToken_ == token)
            window_->holdOpen();
        // Said once the caller is done: a message waits in a loop of its
        // own, and the bus's answer or the window must not run inside it.
        QTimer::singleShot(0, this, [owner = QPointer<QWidget>(context_.owner),
                                     why = QString::fromUtf8(e.what())] {
            Dialogs::error(owner, tr("The alarm could not be snoozed.\n\n%1").arg(why));
        });
        return false;
    }
    notified_.remove(token);
    notifications_->close(token);
    if (windowToken_ == token && window_)
        window_->closeSnoozed();
    LoadAlarms();
    if (context_.changes)
        context_.changes->tell(tbl::Snoozes::table);
    return true;
}

void Alarms::dismiss(quint64 token) {
    if (!notified_.remove(token))
        return;
    notifications_->close(token);
    if (windowToken_ == token && window_)
        window_->close();
}

void Alarms::alarmClosed() {
    // A notification still on the desktop may snooze it later.
    if (const auto it = notified_.constFind(windowToken_);
        it != notified_.cend() && !it->onDesktop)
        notified_.erase(it);
    windowToken_ = 0;
    window_ = nullptr;
    waitingWindow_ = false;
    try {
        const QDateTime now = household(Clock::now());
        reload(now);
        showNext(now);
    } catch (const std::exception&) {
        // The next tick tries again and says why when it fails.
        reloadWanted_ = true;
    }
}

} // namespace nw
