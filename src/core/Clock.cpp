/*
 * Keeps a replaceable time source; without one, the system's current local time is used.
 */
#include "core/Clock.h"

namespace nw {

namespace {
std::function<QDateTime()>& source() {
    static std::function<QDateTime()> fn;
    return fn;
}
} // namespace

QDateTime Clock::now() {
    return source() ? source()() : QDateTime::currentDateTime();
}

void Clock::set(std::function<QDateTime()> fn) {
    source() = std::move(fn);
}

} // namespace nw
