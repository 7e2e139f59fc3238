#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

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

    // The next alarm of today's list still to ring (a snoozed one and a
    // birthday included), for the tray's tooltip; none when nothing more
    // rings today. Its text is the reminder's own: hide it while locked.
    struct Upcoming {
        QDateTime moment; // wall clock
        QString text;
    };
    virtual std::optional<Upcoming> next() const { return std::nullopt; }
};

} // namespace nw
