/*
 * Decides what becomes of a stored reminder after it rings, and gives the labels and unit captions
 * for each repeat kind. afterRing reads the stored kind and period, deletes a one-time reminder,
 * and moves a repeating one from its stored date (and, for Hourly, its time) to the first step
 * after the clock's reading. Both sides of every comparison are built as UTC moments from plain
 * date and time readings, so they compare as wall-clock values. Anything that cannot be read, or a
 * step that lands outside years 1 to 9999, yields Keep.
 */
#include "reminders/store/ReminderRules.h"

#include "data/StoredText.h"

#include <QTimeZone>

namespace nw::reminders {

namespace {

// The last year a date text "mm/dd/yyyy" can hold.
constexpr int kLastYear = 9999;
// Steps longer than these reach past kLastYear from any date.
constexpr qint64 kMostHours = qint64(kLastYear) * 366 * 24;
constexpr qint64 kMostDays = qint64(kLastYear) * 366;
constexpr qint64 kMostMonths = qint64(kLastYear) * 12;

// Years 1 to kLastYear are the only ones moveTo will write, so no step produces a date text with a
// year of five digits or below 1.
bool storable(const QDate& date) {
    return date.isValid() && date.year() >= 1 && date.year() <= kLastYear;
}

// A default Next has action Keep and empty texts, so callers store nothing.
Next keep() {
    return {};
}

// A date outside the storable range turns the move into Keep instead of writing text that could
// not be read back.
Next moveTo(const QDate& date, const QString& time) {
    if (!storable(date))
        return keep();
    return {Next::Action::Move, forms::dateText(date), time};
}

// Hourly: the moment itself moves, across midnight if it must.
Next afterHours(qint64 hours, const QDateTime& moment, const QDateTime& now) {
    // An invalid moment means a whole-day reminder or an unreadable time. Capping hours at
    // kMostHours keeps hours * 3600 and steps * step inside qint64, and any longer step would pass
    // kLastYear anyway.
    if (!moment.isValid() || hours == 0 || hours > kMostHours)
        return keep();
    const qint64 step = hours * 3600;
    qint64 steps = 1;
    // With a 2-hour step from 09:00: at 10:59 the gap 7140 is under 7200, so steps is 1 and the
    // result is 11:00. At 14:30 the gap is 19800, so steps is 19800 / 7200 + 1 = 3 and the result
    // is 15:00. At exactly 11:00 steps is 2, giving 13:00, so the result always lies strictly
    // after now.
    if (const qint64 gap = moment.secsTo(now); gap >= step)
        steps = gap / step + 1;
    const QDateTime next = moment.addSecs(steps * step);
    return moveTo(next.date(), forms::timeText(next.time()));
}

} // namespace

// The order must match the Kind values, because kindLabel indexes this list by the stored number.
QStringList kindLabels() {
    return {QStringLiteral("Once"),   QStringLiteral("Hourly"),  QStringLiteral("Daily"),
            QStringLiteral("Weekly"), QStringLiteral("Monthly"), QStringLiteral("Anually")};
}

// Examples: 3 gives "Weekly", 7 gives "7", a null value gives an empty string, and text that is
// not a number comes back unchanged.
QString kindLabel(const QVariant& type) {
    bool ok = false;
    const qint64 kind = type.toLongLong(&ok);
    if (ok && kind >= 0 && kind < kKinds)
        return kindLabels().at(int(kind));
    return type.isNull() ? QString() : type.toString();
}

QString unitCaption(int kind) {
    switch (kind) {
    case Hourly:
        return QStringLiteral("Hour(s)");
    case Daily:
        return QStringLiteral("Day(s)");
    case Weekly:
        return QStringLiteral("Week(s)");
    case Monthly:
        return QStringLiteral("Month(s)");
    case Anually:
        return QStringLiteral("Year(s)");
    default:
        return {};
    }
}

// The 18-character limit keeps toLongLong from overflowing. " 007 " gives 7 after trimming, and
// "0" gives 0, which afterRing treats as Keep.
std::optional<qint64> wholePeriod(const QVariant& stored) {
    if (stored.isNull())
        return std::nullopt;
    const QString text = stored.toString().trimmed();
    // Digits only: no sign, no decimal point, no exponent.
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    return text.toLongLong();
}

QDateTime momentOf(const QString& date, const QString& time) {
    const QDate day = forms::dateFromText(date);
    const QTime at = forms::timeFromText(time);
    if (!day.isValid() || !at.isValid())
        return {};
    return QDateTime(day, at, QTimeZone::utc());
}

// Drops milliseconds and labels the same date and time as UTC without converting them, so the
// result compares directly with momentOf values.
QDateTime wallClock(const QDateTime& now) {
    const QTime t = now.time();
    return QDateTime(now.date(), QTime(t.hour(), t.minute(), t.second()), QTimeZone::utc());
}

Next afterRing(const QVariant& type, const QVariant& period, const QString& date,
               const QString& time, const QDateTime& now) {
    bool ok = false;
    const qint64 kind = type.toLongLong(&ok);
    if (!ok || kind < 0 || kind >= kKinds)
        return keep();
    // A one-time reminder is deleted whatever its period, date or time hold.
    if (kind == Once)
        return {Next::Action::Delete, {}, {}};
    const std::optional<qint64> p = wholePeriod(period);
    const QDate day = forms::dateFromText(date);
    // Every repeating kind needs a readable date; Hourly also needs a readable time, which
    // momentOf checks.
    if (!p || *p == 0 || !day.isValid())
        return keep();
    const QDateTime wallNow = wallClock(now);
    if (kind == Hourly)
        return afterHours(*p, momentOf(date, time), wallNow);

    // A whole-day reminder never rings; should one be moved, it counts as
    // ringing at the start of its day.
    const QTime at = forms::timeFromText(time).isValid() ? forms::timeFromText(time) : QTime(0, 0);
    const bool months = kind == Monthly || kind == Anually;
    const qint64 unit = kind == Weekly ? 7 : kind == Anually ? 12 : 1;
    // The check runs before multiplying. A yearly period of 10000 exceeds 119988 / 12 = 9999, so
    // it is kept and step is never computed.
    if (*p > (months ? kMostMonths : kMostDays) / unit)
        return keep();
    const qint64 step = *p * unit; // days or months
    const auto stepped = [&](qint64 steps) {
        // Each candidate is counted from the original day rather than from the previous result, so
        // a Jan 31 monthly reminder falls on Feb 28 or 29 and then on Mar 31, not Mar 28.
        // addMonths clamps to the month's last day.
        return months ? day.addMonths(int(steps * step)) : day.addDays(steps * step);
    };
    // The first moment after now, from an estimate that is at most one
    // step short.
    const qint64 gap = months ? qint64(wallNow.date().year() - day.year()) * 12 +
                                    (wallNow.date().month() - day.month())
                              : day.daysTo(wallNow.date());
    // The gap ignores the time and, for months, the day of the month, so gap / step can be one
    // step short. Daily from Mar 1 08:00 with now Mar 5 09:00 gives steps 4, Mar 5 08:00, which is
    // not after now, so the loop tries 5 and returns Mar 6. The floor of 1 moves a reminder dated
    // after now forward by at least one period.
    qint64 steps = qMax<qint64>(1, gap / step);
    for (int tries = 0; tries < 3; ++tries, ++steps) {
        const QDate next = stepped(steps);
        if (!storable(next))
            return keep();
        if (QDateTime(next, at, QTimeZone::utc()) > wallNow)
            return moveTo(next, time);
    }
    return keep();
}

} // namespace nw::reminders
