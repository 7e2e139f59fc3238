#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// What a stored reminder means: its repeat kinds, when it rings and where
// it moves on to afterwards. No database and no widgets.
namespace nw::reminders {

// The stored `Type`; the list index of the editor's repeat list.
enum Kind : int { Once = 0, Hourly, Daily, Weekly, Monthly, Anually };
inline constexpr int kKinds = 6;

// "Once" … "Anually" by index.
QStringList kindLabels();
// The label of a stored kind; a kind no editor writes shows its number.
QString kindLabel(const QVariant& type);
// The unit after "After Every :": "Hour(s)" … "Year(s)"; empty for "Once".
QString unitCaption(int kind);

// A stored period the rules can count with: a whole number from 0 up.
// Anything else (empty, "2.5", "-1", "two") is no number at all, and a
// reminder holding it stays where it is after it rings.
std::optional<qint64> wholePeriod(const QVariant& stored);

// The moment a reminder rings, on the wall clock (no time zone, so a
// change to or from summer time moves nothing). Invalid for a whole-day
// reminder or a date or time that cannot be read: such a one never rings.
QDateTime momentOf(const QString& date, const QString& time);
// The clock's reading as a wall-clock moment, to the second.
QDateTime wallClock(const QDateTime& now);

// What becomes of a stored reminder once it has rung.
struct Next {
    enum class Action { Delete, Keep, Move };
    Action action = Action::Keep;
    QString date; // the texts to store for Move
    QString time;
};

// A reminder that rang at `now` (on time or late): a one-time one is
// deleted; a repeating one moves on by its period to the first moment after
// `now`, computed at once however many periods were missed. Hourly steps
// cross midnight into the next day. Monthly and yearly steps keep the day
// of the month, or the month's last day where it is shorter. A period of
// 0, one that is no number, a kind no editor writes, or a step past the
// year 9999 leaves it where it is.
Next afterRing(const QVariant& type, const QVariant& period, const QString& date,
               const QString& time, const QDateTime& now);

} // namespace nw::reminders
