#pragma once

#include <QDateTime>

#include <functional>

namespace nw {

// The one source of the current time; tests replace it.
class Clock {
public:
    static QDateTime now();
    static QDate today() { return now().date(); }
    static void set(std::function<QDateTime()> source); // empty: the system clock
};

} // namespace nw
