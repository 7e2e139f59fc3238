#include "data/LoginThrottle.h"

#include "data/Clock.h"

#include <algorithm>

namespace nw {

LoginThrottle& LoginThrottle::shared() {
    static LoginThrottle throttle;
    return throttle;
}

void LoginThrottle::failed(qint64 userId) {
    Misses& misses = misses_[userId];
    ++misses.count;
    misses.last = Clock::now();
}

void LoginThrottle::succeeded(qint64 userId) {
    misses_.remove(userId);
}

qint64 LoginThrottle::waitMs(qint64 userId) const {
    const auto found = misses_.constFind(userId);
    if (found == misses_.cend() || found->count < kFreeTries)
        return 0;
    // Doubled for each further miss, up to the cap: a long run of misses
    // cannot overflow it.
    qint64 delay = kFirstDelayMs;
    for (int extra = found->count - kFreeTries; extra > 0 && delay < kLongestDelayMs; --extra)
        delay *= 2;
    delay = std::min(delay, kLongestDelayMs);
    const qint64 elapsed = found->last.msecsTo(Clock::now());
    // A clock set back never makes the wait longer than the delay.
    return std::clamp<qint64>(delay - elapsed, 0, delay);
}

QString LoginThrottle::waitText(qint64 userId) const {
    const qint64 ms = waitMs(userId);
    if (ms <= 0)
        return {};
    const qint64 seconds = (ms + 999) / 1000;
    return QStringLiteral("Too many wrong passwords. Try again in %1 second%2.")
        .arg(seconds)
        .arg(seconds == 1 ? QString() : QStringLiteral("s"));
}

} // namespace nw
