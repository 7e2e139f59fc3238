/*
 * Clock and Timer read the installed ManualClock when one exists, and real time otherwise. Each
 * ManualClock installs itself on construction and puts back the one it displaced when destroyed.
 * Clocks therefore nest, and must end in reverse order of creation. A Timer chooses its clock when
 * start() runs. Under a manual clock it joins that clock's list and fires only from advance().
 * Otherwise it drives a private QTimer.
 */
#include "data/Clock.h"

#include <QPointer>
#include <QTimer>

namespace nw {

namespace {
ManualClock*& installed() {
    static ManualClock* clock = nullptr;
    return clock;
}
} // namespace

QDateTime Clock::now() {
    if (ManualClock* manual = installed())
        return manual->now();
    return QDateTime::currentDateTime();
}

QDateTime Clock::fromRealTime(const QDateTime& reading) {
    if (ManualClock* manual = installed())
        return reading.addMSecs(QDateTime::currentDateTime().msecsTo(manual->now()));
    return reading;
}

ManualClock::ManualClock(const QDateTime& start) : now_(start), previous_(installed()) {
    installed() = this;
}

ManualClock::~ManualClock() {
    // Timers still waiting on this clock simply stop.
    for (Timer* timer : std::as_const(timers_))
        timer->manual_ = nullptr;
    installed() = previous_;
}

ManualClock* ManualClock::current() {
    return installed();
}

void ManualClock::set(const QDateTime& time) {
    now_ = time;
}

void ManualClock::advance(qint64 ms) {
    const QDateTime target = now_.addMSecs(ms);
    // Each pass rescans for the earliest due timer, because a timeout handler may start, stop or
    // delete timers. Ties go to the timer earliest in the list.
    for (;;) {
        Timer* next = nullptr;
        for (Timer* timer : std::as_const(timers_))
            if (timer->due_ <= target && (!next || timer->due_ < next->due_))
                next = timer;
        if (!next)
            break;
        // A timer already overdue, for instance after set() jumped past it, fires without the
        // clock moving back.
        if (next->due_ > now_)
            now_ = next->due_;
        if (next->singleShot_) {
            // The timer leaves the list before its signal, so a handler that restarts it is added
            // afresh with a new due time.
            removeTimer(next);
            next->manual_ = nullptr;
        } else {
            // A zero interval would fire forever within one moment.
            next->due_ = now_.addMSecs(qMax(next->interval_, 1));
        }
        next->fire();
    }
    now_ = target;
}

void ManualClock::add(Timer* timer) {
    if (!timers_.contains(timer))
        timers_ << timer;
}

void ManualClock::removeTimer(Timer* timer) {
    timers_.removeAll(timer);
}

Timer::Timer(QObject* parent) : QObject(parent) {}

Timer::~Timer() {
    if (manual_)
        manual_->removeTimer(this);
}

bool Timer::isActive() const {
    return manual_ || (real_ && real_->isActive());
}

void Timer::start(int ms) {
    interval_ = ms;
    start();
}

void Timer::start() {
    stop();
    // Only the clock installed at start() counts; a timer started before a ManualClock existed
    // keeps running on real time.
    if (ManualClock* clock = installed()) {
        manual_ = clock;
        due_ = clock->now().addMSecs(interval_);
        clock->add(this);
        return;
    }
    if (!real_) {
        real_ = new QTimer(this);
        connect(real_, &QTimer::timeout, this, &Timer::fire);
    }
    real_->setSingleShot(singleShot_);
    real_->setTimerType(Qt::PreciseTimer);
    real_->start(interval_);
}

void Timer::stop() {
    if (manual_) {
        manual_->removeTimer(this);
        manual_ = nullptr;
    }
    if (real_)
        real_->stop();
}

void Timer::fire() {
    Q_EMIT timeout();
}

void Timer::singleShot(int ms, QObject* context, std::function<void()> fn) {
    // Parented to context, so destroying context deletes the timer and its pending call.
    auto* timer = new Timer(context);
    timer->setSingleShot(true);
    connect(timer, &Timer::timeout, timer, [guard = QPointer<Timer>(timer), fn = std::move(fn)] {
        fn();
        if (guard) // fn may have closed the window that owns the timer
            guard->deleteLater();
    });
    timer->start(ms);
}

} // namespace nw
