#pragma once

#include <QDateTime>
#include <QObject>

#include <functional>

class QTimer;

namespace nw {

// The one source of the current time. Every timer of the program runs on it
// too (see Timer), so a test that sets the clock also drives the timers.
class Clock {
public:
    static QDateTime now();
    static QDate today() { return now().date(); }
    // A reading just taken of a real clock elsewhere (a household server's)
    // put on this clock: as it is, unless a test has set this clock, which
    // carries the reading along by as much as it stands apart from the real
    // time.
    static QDateTime fromRealTime(const QDateTime& reading);
};

class Timer;

// A clock that stands still until a test moves it. While one exists, Clock
// reads it and every Timer waits for advance() instead of real time.
class ManualClock {
public:
    explicit ManualClock(const QDateTime& start);
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    QDateTime now() const { return now_; }
    // Jumps to `time` without firing the timers that fall due on the way;
    // they fire at the next advance().
    void set(const QDateTime& time);
    // Moves the clock on, firing every timer that falls due, in order, with
    // the clock standing at its moment.
    void advance(qint64 ms);

    static ManualClock* current();

private:
    friend class Timer;
    void add(Timer* timer);
    void removeTimer(Timer* timer);

    QDateTime now_;
    QList<Timer*> timers_;
    ManualClock* previous_;
};

// QTimer's counterpart on the program's clock.
class Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(QObject* parent = nullptr);
    ~Timer() override;

    void setInterval(int ms) { interval_ = ms; }
    int interval() const { return interval_; }
    void setSingleShot(bool single) { singleShot_ = single; }
    bool isSingleShot() const { return singleShot_; }
    bool isActive() const;

    void start();
    void start(int ms);
    void stop();

    // Runs `fn` once after `ms`, unless `context` is destroyed first.
    static void singleShot(int ms, QObject* context, std::function<void()> fn);

Q_SIGNALS:
    void timeout();

private:
    friend class ManualClock;
    void fire();

    int interval_ = 0;
    bool singleShot_ = false;
    QTimer* real_ = nullptr;
    ManualClock* manual_ = nullptr;
    QDateTime due_;
};

} // namespace nw
