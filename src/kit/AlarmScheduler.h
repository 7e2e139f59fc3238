#pragma once

#include <QDateTime>

namespace nw {

// What the main window's one-second timer drives. The reminders library
// provides the real one; until then the main window has none.
class AlarmScheduler {
public:
    virtual ~AlarmScheduler() = default;
    // Rebuilds today's list of the current user's alarms.
    virtual void LoadAlarms() = 0;
    // Called every second with the current time.
    virtual void tick(const QDateTime& now) = 0;
    // While the program is locked an alarm rings without showing its text.
    virtual void setPrivate(bool hidden) { Q_UNUSED(hidden) }
};

} // namespace nw
