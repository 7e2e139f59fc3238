#pragma once

#include <QDateTime>
#include <QHash>

namespace nw {

// Wrong passwords in a row slow the next tries down: after kFreeTries the
// next try waits a few seconds, longer with every further miss. The right
// password starts afresh. Kept per user, in memory; one for the program,
// shared by the login and the lock prompt.
class LoginThrottle {
public:
    static constexpr int kFreeTries = 5;
    static constexpr qint64 kFirstDelayMs = 2000;
    static constexpr qint64 kLongestDelayMs = 30000;

    static LoginThrottle& shared();

    void failed(qint64 userId);
    void succeeded(qint64 userId);
    // How long until the next try of this user is taken (the program's
    // clock); 0 when it may be tried now.
    qint64 waitMs(qint64 userId) const;
    // The wait as the user reads it; empty when a try may come now.
    QString waitText(qint64 userId) const;
    // Forgets every user (tests).
    void reset() { misses_.clear(); }

private:
    struct Misses {
        int count = 0;
        QDateTime last;
    };
    QHash<qint64, Misses> misses_;
};

} // namespace nw
