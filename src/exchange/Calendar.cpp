#include "exchange/Calendar.h"

#include "data/Clock.h"
#include "data/Database.h"
#include "data/Records.h"
#include "data/Schema.h"
#include "data/StoredText.h"
#include "data/Tables.h"
#include "organizers/store/ToDoStore.h"
#include "reminders/store/ReminderRules.h"

#include <libical/ical.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QTimeZone>
#include <QUuid>

#include <algorithm>
#include <memory>
#include <vector>

namespace nw::exchange {

namespace R = tbl::Reminders;
namespace T = tbl::ToDo;

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("nw::exchange", text);
}

// What one file may hold. libical keeps each line as a few hundred bytes
// and frees nested components recursively.
constexpr int kMaxComponents = 100000;
constexpr int kMaxLines = 1000000;
constexpr int kMaxDepth = 16;
// Occurrences walked to find where a series stands now: per series, and
// for the whole file, with a time limit for rules libical walks slowly.
constexpr int kMaxSteps = 100000;
constexpr qint64 kMaxFileSteps = 1000000;
constexpr qint64 kFollowMs = 10000;

// libical keeps a rule's INTERVAL in 16 bits and would wrap a longer one
// silently: such a rule travels under this name past its reader and
// writer, and is read and written here.
constexpr char kLongRule[] = "X-NOOKWELL-LONG-RRULE";
constexpr qint64 kMostInterval = 32767;
// A task's state where STATUS has no word for it (Awaiting, Postponed).
constexpr char kStatusProperty[] = "X-NOOKWELL-STATUS";

struct FreeComponent {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, FreeComponent>;
struct FreeIterator {
    void operator()(icalrecur_iterator* i) const { icalrecur_iterator_free(i); }
};
using Iterator = std::unique_ptr<icalrecur_iterator, FreeIterator>;

QString fromUtf8(const char* text) {
    return text ? QString::fromUtf8(text) : QString();
}

void add(icalcomponent* component, icalproperty* property) {
    icalcomponent_add_property(component, property);
}

icalproperty* xProperty(const char* name, const QString& value) {
    icalproperty* property = icalproperty_new_x(value.toUtf8().constData());
    icalproperty_set_x_name(property, name);
    return property;
}

// The value of the first X-property `name`; null when there is none.
QString xValue(icalcomponent* component, const char* name) {
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_X_PROPERTY))
        if (qstricmp(icalproperty_get_x_name(p), name) == 0)
            return fromUtf8(icalproperty_get_x(p));
    return {};
}

const icalrecurrencetype_frequency kFrequencies[] = {
    ICAL_NO_RECURRENCE,     ICAL_HOURLY_RECURRENCE,  ICAL_DAILY_RECURRENCE,
    ICAL_WEEKLY_RECURRENCE, ICAL_MONTHLY_RECURRENCE, ICAL_YEARLY_RECURRENCE};
static_assert(std::size(kFrequencies) == reminders::kKinds);

int kindOf(icalrecurrencetype_frequency frequency) {
    const auto* found = std::find(std::begin(kFrequencies) + 1, std::end(kFrequencies), frequency);
    return found == std::end(kFrequencies) ? reminders::Once
                                           : int(found - std::begin(kFrequencies));
}

// ---- Export ----

// A floating (wall-clock) time, or a DATE for a whole-day one.
icaltimetype floating(const QDate& day, const QTime& time) {
    icaltimetype t = icaltime_null_time();
    t.year = day.year();
    t.month = day.month();
    t.day = day.day();
    if (time.isValid()) {
        t.hour = time.hour();
        t.minute = time.minute();
        t.second = time.second();
    } else {
        t.is_date = 1;
    }
    return t;
}

// The RRULE of a stored repeat; none for a one-time reminder, or for one
// whose period the rules cannot step by (it stays where it is).
icalproperty* ruleOf(const QVariant& type, const QVariant& period, const QDate& day) {
    bool ok = false;
    const qint64 kind = type.toLongLong(&ok);
    if (!ok || kind <= reminders::Once || kind >= reminders::kKinds)
        return nullptr;
    const std::optional<qint64> every = reminders::wholePeriod(period);
    if (!every || *every == 0)
        return nullptr;
    if (*every > kMostInterval) {
        // In the order libical writes a rule.
        QString rule = QStringLiteral("FREQ=") +
                       QLatin1String(icalrecur_freq_to_string(kFrequencies[kind])) +
                       QStringLiteral(";INTERVAL=") + QString::number(*every);
        if (kind == reminders::Monthly)
            rule += QStringLiteral(";BYMONTHDAY=") + QString::number(day.day());
        return xProperty(kLongRule, rule);
    }
    icalrecurrencetype rule;
    icalrecurrencetype_clear(&rule);
    rule.freq = kFrequencies[kind];
    rule.interval = short(*every);
    // Monthly steps keep the stored day of the month.
    if (kind == reminders::Monthly)
        rule.by_month_day[0] = short(day.day());
    return icalproperty_new_rrule(rule);
}

Component newCalendar() {
    Component calendar(icalcomponent_new_vcalendar());
    add(calendar.get(), icalproperty_new_prodid("-//Nookwell//Nookwell//EN"));
    add(calendar.get(), icalproperty_new_version("2.0"));
    return calendar;
}

icaltimetype stamp() {
    return icaltime_from_timet_with_zone(time_t(Clock::now().toSecsSinceEpoch()), 0,
                                         icaltimezone_get_utc_timezone());
}

// The row's UID. A row without one is given one now, so that the file
// imported again knows the row by it.
QString uidOf(const UserData& data, const Table& table, const Column& id, const Column& uidColumn,
              const Record& row) {
    const QString stored = row.text(uidColumn).value_or(QString());
    if (!stored.isEmpty())
        return stored;
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces);
    data.updateWhere(table, {{id, row.id()}}, {{uidColumn, made}});
    return made;
}

void write(icalcomponent* calendar, const QString& target) {
    char* text = icalcomponent_as_ical_string_r(calendar);
    if (!text)
        throw ExchangeError(tr("The calendar could not be written."));
    QByteArray bytes(text);
    icalmemory_free_buffer(text);
    const QByteArray longRule = QByteArray("\r\n") + kLongRule + ':';
    bytes.replace(longRule, QByteArray("\r\nRRULE:"));
    OutFile out(target);
    out.write(bytes);
    out.commit();
}

// ---- Import: the text ----

QString upperName(QStringView line) {
    qsizetype end = 0;
    while (end < line.size() && line[end] != u':' && line[end] != u';')
        ++end;
    return line.first(end).toString().trimmed().toUpper();
}

QStringView valueOf(QStringView line) {
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == u'"')
            quoted = !quoted;
        else if (line[i] == u':' && !quoted)
            return line.sliced(i + 1);
    }
    return {};
}

bool intervalTooLong(QStringView rule) {
    for (QStringView part : rule.split(u';')) {
        if (!part.trimmed().startsWith(u"INTERVAL=", Qt::CaseInsensitive))
            continue;
        const QStringView digits = part.trimmed().sliced(9);
        bool ok = false;
        const qint64 n = digits.toLongLong(&ok);
        return !ok ? digits.size() > 5 : n > kMostInterval;
    }
    return false;
}

QString notACalendar() {
    return tr("This file is not a calendar (iCalendar) file.");
}

// The text as libical is to read it: lines unfolded, the rules with an
// interval too long for libical renamed. Throws for a file that is no
// calendar, one cut off or damaged, or one beyond the bounds.
QByteArray prepared(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / 16);
    QStringList open; // the components begun, not yet ended
    int components = 0;
    int lines = 0;
    QString line;
    const auto take = [&] {
        // libical would read no further than a NUL.
        line.remove(QChar(0));
        if (line.trimmed().isEmpty())
            return;
        if (++lines > kMaxLines)
            throw ExchangeError(
                tr("This calendar is longer than %1 lines; it cannot be imported at once.")
                    .arg(kMaxLines));
        const QString name = upperName(line);
        if (lines == 1 &&
            (name != QLatin1String("BEGIN") ||
             valueOf(line).trimmed().toString().toUpper() != QLatin1String("VCALENDAR")))
            throw ExchangeError(notACalendar());
        if (name == QLatin1String("BEGIN")) {
            if (++components > kMaxComponents)
                throw ExchangeError(
                    tr("This calendar holds more than %1 items; it cannot be imported at once.")
                        .arg(kMaxComponents));
            open << valueOf(line).trimmed().toString().toUpper();
            if (open.size() > kMaxDepth)
                throw ExchangeError(tr("This calendar file is damaged: its parts are nested "
                                       "too deeply."));
        } else if (name == QLatin1String("END")) {
            const QString ended = valueOf(line).trimmed().toString().toUpper();
            if (open.isEmpty() || open.last() != ended)
                throw ExchangeError(tr("This calendar file is damaged: it ends a %1 that it "
                                       "did not begin.")
                                        .arg(ended));
            open.removeLast();
        } else if (name == QLatin1String("RRULE") && intervalTooLong(valueOf(line))) {
            line.replace(0, line.indexOf(QLatin1String("RRULE"), 0, Qt::CaseInsensitive) + 5,
                         QLatin1String(kLongRule));
        }
        out += line;
        out += QLatin1String("\r\n");
    };
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), pos);
        if (end < 0)
            end = text.size();
        QStringView raw = QStringView(text).sliced(pos, end - pos);
        if (raw.endsWith(u'\r'))
            raw.chop(1);
        pos = end + 1;
        // A line folded by its writer goes on after a space or a tab.
        if (!raw.isEmpty() && (raw.front() == u' ' || raw.front() == u'\t')) {
            line += raw.sliced(1);
            continue;
        }
        take();
        line = raw.toString();
    }
    take();
    if (lines == 0)
        throw ExchangeError(notACalendar());
    if (!open.isEmpty())
        throw ExchangeError(
            tr("This calendar file is cut off or damaged: its %1 does not end.").arg(open.last()));
    return out.toUtf8();
}

// ---- Import: times ----

// Where a time of the file is in the world: a zone libical knows, one
// only Qt knows (a Windows name), or none (floating: the wall clock's).
struct Zone {
    const icaltimezone* ical = nullptr;
    QTimeZone qt;
    bool floating() const { return !ical && !qt.isValid(); }
};

icaltimezone* builtinZone(const QByteArray& name) {
    return name.isEmpty() ? nullptr : icaltimezone_get_builtin_timezone(name.constData());
}

// The zone of a property's time. A TZID neither the file nor libical
// defines is tried as an IANA or a Windows zone name, also after a
// publisher's prefix ("/mozilla.org/…/Europe/Berlin"); else `unknown` is
// set and the time is floating.
Zone zoneOf(icalproperty* property, const icaltimetype& t, QString& unknown) {
    if (t.is_date)
        return {};
    if (icaltime_is_utc(t))
        return {icaltimezone_get_utc_timezone(), {}};
    if (t.zone)
        return {t.zone, {}};
    icalparameter* tzid =
        property ? icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER) : nullptr;
    if (!tzid)
        return {};
    const char* given = icalparameter_get_tzid(tzid);
    for (icalcomponent* c = icalproperty_get_parent(property); c && given;
         c = icalcomponent_get_parent(c))
        if (icaltimezone* zone = icalcomponent_get_timezone(c, given))
            return {zone, {}};
    const QString name = fromUtf8(given).trimmed();
    QStringList candidates{name};
    for (qsizetype slash = name.indexOf(QLatin1Char('/')); slash >= 0;
         slash = name.indexOf(QLatin1Char('/'), slash + 1))
        candidates << name.sliced(slash + 1);
    for (const QString& candidate : std::as_const(candidates)) {
        const QByteArray id = candidate.toUtf8();
        QByteArray iana =
            QTimeZone::isTimeZoneIdAvailable(id) ? id : QTimeZone::windowsIdToDefaultIanaId(id);
        if (icaltimezone* zone = builtinZone(id))
            return {zone, {}};
        if (icaltimezone* zone = builtinZone(iana))
            return {zone, {}};
        if (!iana.isEmpty())
            if (const QTimeZone zone(iana); zone.isValid())
                return {nullptr, zone};
    }
    unknown = name;
    return {};
}

// A moment as the reminders keep it: a wall-clock date and time, or a
// date alone for a whole day.
struct Moment {
    QDate date;
    QTime time; // invalid: the whole day

    bool wholeDay() const { return !time.isValid(); }
    QDateTime wall() const { return QDateTime(date, time, QTimeZone::utc()); }
    bool after(const QDateTime& now) const {
        return wholeDay() ? date >= now.date() : wall() > now;
    }
    QString shown() const {
        return wholeDay() ? forms::dateText(date)
                          : forms::dateText(date) + QLatin1Char(' ') + forms::shownTime(time);
    }
    friend bool operator<(const Moment& a, const Moment& b) {
        return QDateTime(a.date, a.wholeDay() ? QTime(0, 0) : a.time, QTimeZone::utc()) <
               QDateTime(b.date, b.wholeDay() ? QTime(0, 0) : b.time, QTimeZone::utc());
    }
};

QDateTime label(const QDateTime& local) {
    return QDateTime(local.date(), local.time(), QTimeZone::utc());
}

// The fields of a time as they read, labelled UTC as the wall clock is.
QDateTime fieldsOf(const icaltimetype& t) {
    return QDateTime(QDate(t.year, t.month, t.day),
                     t.is_date ? QTime(0, 0) : QTime(t.hour, t.minute, std::min(t.second, 59)),
                     QTimeZone::utc());
}

icaltimetype withFields(icaltimetype t, const QDateTime& fields) {
    t.year = fields.date().year();
    t.month = fields.date().month();
    t.day = fields.date().day();
    if (!t.is_date) {
        t.hour = fields.time().hour();
        t.minute = fields.time().minute();
        t.second = fields.time().second();
    }
    return t;
}

// A time of the file `shift` seconds on, on this computer's wall clock. A
// floating time and a date stay as they read; a zoned one moves by what
// its zone is from here.
std::optional<Moment> momentOf(const icaltimetype& t, const Zone& zone, qint64 shift) {
    if (icaltime_is_null_time(t))
        return std::nullopt;
    const QDateTime fields = fieldsOf(t);
    if (!fields.isValid())
        return std::nullopt;
    if (t.is_date && shift == 0)
        return Moment{fields.date(), QTime()};
    QDateTime wall;
    if (t.is_date || zone.floating())
        wall = fields.addSecs(shift);
    else if (zone.ical)
        wall = label(QDateTime::fromSecsSinceEpoch(
            qint64(icaltime_as_timet_with_zone(t, zone.ical)) + shift));
    else
        wall = label(QDateTime(fields.date(), fields.time(), zone.qt).addSecs(shift).toLocalTime());
    if (!wall.isValid() || wall.date().year() < 1 || wall.date().year() > 9999)
        return std::nullopt;
    return Moment{wall.date(), wall.time()};
}

// Now on the clock of `zone`, as a time of the file.
icaltimetype nowIn(const icaltimetype& like, const Zone& zone, const QDateTime& wallNow) {
    if (like.is_date || zone.floating())
        return withFields(like, wallNow);
    const QDateTime local(wallNow.date(), wallNow.time());
    if (zone.ical) {
        icaltimetype t =
            icaltime_from_timet_with_zone(time_t(local.toSecsSinceEpoch()), 0, zone.ical);
        t.zone = like.zone;
        return t;
    }
    return withFields(like, label(local.toTimeZone(zone.qt)));
}

// ---- Import: what a calendar item is ----

struct Item {
    icalcomponent* component = nullptr;
    bool todo = false;
    QString uid;
    QString title;
    // Single occurrences of the series moved or cancelled (RECURRENCE-ID).
    std::vector<icalcomponent*> moved;
};

QString titleOf(icalcomponent* component) {
    const QString summary = fromUtf8(icalcomponent_get_summary(component));
    return summary.trimmed().isEmpty() ? tr("(no title)") : summary;
}

icaltimetype timeOf(icalcomponent* component, icalproperty_kind kind, icalproperty** property) {
    *property = icalcomponent_get_first_property(component, kind);
    return *property ? icalproperty_get_datetime_with_component(*property, component)
                     : icaltime_null_time();
}

bool hasAny(const short* values) {
    return values[0] != ICAL_RECURRENCE_ARRAY_MAX;
}

bool justOne(const short* values, int value) {
    return values[0] == value && values[1] == ICAL_RECURRENCE_ARRAY_MAX;
}

// Whether the rule says no more than its kind of repeat does from its
// start: a weekly one on the start's weekday, a monthly one on its day,
// a yearly one in its month.
bool onlyImplied(const icalrecurrencetype& rule, const icaltimetype& start, int kind) {
    if (hasAny(rule.by_second) || hasAny(rule.by_minute) || hasAny(rule.by_hour) ||
        hasAny(rule.by_year_day) || hasAny(rule.by_week_no) || hasAny(rule.by_set_pos) ||
        rule.rscale)
        return false;
    const QDate day(start.year, start.month, start.day);
    const int weekday = day.dayOfWeek() % 7 + 1; // libical counts from Sunday = 1
    if (hasAny(rule.by_day) && !(kind == reminders::Weekly && justOne(rule.by_day, weekday)))
        return false;
    if (hasAny(rule.by_month_day) && !((kind == reminders::Monthly || kind == reminders::Anually) &&
                                       justOne(rule.by_month_day, start.day)))
        return false;
    if (hasAny(rule.by_month) &&
        !(kind == reminders::Anually && justOne(rule.by_month, start.month)))
        return false;
    return true;
}

// How far the alarm that rings first (a display or a sound) lies from the
// start, in seconds; 0 without one.
qint64 alarmShift(icalcomponent* event, const icaltimetype& start, const Zone& zone) {
    std::optional<qint64> first;
    for (icalcomponent* alarm = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT);
         alarm; alarm = icalcomponent_get_next_component(event, ICAL_VALARM_COMPONENT)) {
        icalproperty* action = icalcomponent_get_first_property(alarm, ICAL_ACTION_PROPERTY);
        icalproperty* trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
        if (!action || !trigger)
            continue;
        const icalproperty_action what = icalproperty_get_action(action);
        if (what != ICAL_ACTION_DISPLAY && what != ICAL_ACTION_AUDIO)
            continue;
        const icaltriggertype when = icalproperty_get_trigger(trigger);
        qint64 shift = 0;
        if (!icaltime_is_null_time(when.time)) {
            QString unknown;
            const std::optional<Moment> at =
                momentOf(when.time, zoneOf(trigger, when.time, unknown), 0);
            icaltimetype begin = start;
            begin.is_date = 0; // a whole day begins at midnight
            const std::optional<Moment> from = momentOf(begin, zone, 0);
            if (!at || !from || at->wholeDay())
                continue;
            shift = from->wall().secsTo(at->wall());
        } else {
            shift = icaldurationtype_as_int(when.duration);
            icalparameter* related =
                icalproperty_get_first_parameter(trigger, ICAL_RELATED_PARAMETER);
            if (related && icalparameter_get_related(related) == ICAL_RELATED_END)
                shift += icaldurationtype_as_int(icalcomponent_get_duration(event));
        }
        first = first ? std::min(*first, shift) : shift;
    }
    return first.value_or(0);
}

// The occurrences of a series that are not its rule's: the ones taken
// out (EXDATE, cancelled or moved single ones) and the ones put in
// (RDATE, moved single ones at their new time).
struct Exceptions {
    QSet<QDateTime> out;
    QSet<QDate> outDays;
    QList<Moment> in; // at their alarm's moment
    bool any = false;

    bool excludes(const Moment& start) const {
        return start.wholeDay() ? outDays.contains(start.date) : out.contains(start.wall());
    }
    void takeOut(const std::optional<Moment>& start) {
        any = true;
        if (!start)
            return;
        if (start->wholeDay())
            outDays << start->date;
        else
            out << start->wall();
    }
};

Exceptions exceptionsOf(const Item& item, qint64 shift) {
    Exceptions e;
    icalcomponent* event = item.component;
    QString unknown;
    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY)) {
        const icaltimetype t = icalproperty_get_datetime_with_component(p, event);
        e.takeOut(momentOf(t, zoneOf(p, t, unknown), 0));
    }
    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY)) {
        e.any = true;
        const icaldatetimeperiodtype value = icalproperty_get_rdate(p);
        const icaltimetype t = icaltime_is_null_time(value.time) ? value.period.start : value.time;
        if (const std::optional<Moment> m = momentOf(t, zoneOf(p, t, unknown), shift))
            e.in << *m;
    }
    if (icalcomponent_get_first_property(event, ICAL_EXRULE_PROPERTY))
        e.any = true;
    for (icalcomponent* single : item.moved) {
        icalproperty* p = nullptr;
        const icaltimetype was = timeOf(single, ICAL_RECURRENCEID_PROPERTY, &p);
        e.takeOut(momentOf(was, zoneOf(p, was, unknown), 0));
        if (icalcomponent_get_status(single) == ICAL_STATUS_CANCELLED)
            continue;
        const icaltimetype now = timeOf(single, ICAL_DTSTART_PROPERTY, &p);
        if (const std::optional<Moment> m = momentOf(now, zoneOf(p, now, unknown), shift))
            e.in << *m;
    }
    return e;
}

// What the walk through a series found.
struct Followed {
    std::optional<Moment> next; // the first after now
    std::optional<Moment> last; // the last before it
    bool complete = false;      // false: the walk stopped short
};

// What walking through series may cost for one file.
struct Budget {
    QElapsedTimer clock;
    qint64 steps = 0;
    bool spent() const { return steps >= kMaxFileSteps || clock.elapsed() > kFollowMs; }
};

bool subDaily(icalrecurrencetype_frequency f) {
    return f == ICAL_SECONDLY_RECURRENCE || f == ICAL_MINUTELY_RECURRENCE ||
           f == ICAL_HOURLY_RECURRENCE;
}

// An iterator through the occurrences of `rule`, from a little before
// now when the rule has no COUNT and has not ended (it need not be walked
// from its start); none for a rule libical cannot walk in bounded time.
Iterator walker(const icalrecurrencetype& rule, const icaltimetype& start, const Zone& zone,
                qint64 shift, const QDateTime& now) {
    // libical steps a sub-daily rule second by second through the days a
    // BYMONTH or BYMONTHDAY leaves out: it may never come back.
    if (subDaily(rule.freq) &&
        (hasAny(rule.by_day) || hasAny(rule.by_month_day) || hasAny(rule.by_month) ||
         hasAny(rule.by_year_day) || hasAny(rule.by_week_no) || hasAny(rule.by_set_pos)))
        return nullptr;
    const icaltimetype until = rule.until;
    const bool endless =
        icaltime_is_null_time(until) ||
        momentOf(until, icaltime_is_utc(until) ? Zone{icaltimezone_get_utc_timezone(), {}} : zone,
                 0)
            .value_or(Moment{QDate(1, 1, 1), QTime()})
            .after(now);
    const icaltimetype from = nowIn(start, zone, now.addSecs(-shift).addDays(-2));
    if (rule.count != 0 || !endless || fieldsOf(from) <= fieldsOf(start))
        return Iterator(icalrecur_iterator_new(rule, start));
    if (subDaily(rule.freq)) {
        // Whole steps on from the start: libical's own way there misses
        // the steps' rhythm.
        const qint64 unit = rule.freq == ICAL_SECONDLY_RECURRENCE   ? 1
                            : rule.freq == ICAL_MINUTELY_RECURRENCE ? 60
                                                                    : 3600;
        const qint64 step = unit * std::max<qint64>(rule.interval, 1);
        const qint64 steps = fieldsOf(start).secsTo(fieldsOf(from)) / step;
        return Iterator(
            icalrecur_iterator_new(rule, withFields(start, fieldsOf(start).addSecs(steps * step))));
    }
    Iterator it(icalrecur_iterator_new(rule, start));
    if (it && !icalrecur_iterator_set_start(it.get(), from))
        it.reset(icalrecur_iterator_new(rule, start));
    return it;
}

// Walks the series from `start` to where it stands at `now`: by its rule
// when it has one, else its start alone, and the dates of its own.
Followed follow(const std::optional<icalrecurrencetype>& rule, const icaltimetype& start,
                const Zone& zone, qint64 shift, const Exceptions& exceptions, const QDateTime& now,
                Budget& budget) {
    Followed found;
    bool ended = false;
    const auto reached = [&](const icaltimetype& occurrence) {
        const std::optional<Moment> begins = momentOf(occurrence, zone, 0);
        const std::optional<Moment> rings = momentOf(occurrence, zone, shift);
        if (!begins || !rings)
            return true; // past what a reminder can hold
        if (exceptions.excludes(*begins))
            return false;
        if (rings->after(now)) {
            found.next = rings;
            return true;
        }
        found.last = rings;
        return false;
    };
    if (!rule) {
        reached(start);
        ended = true;
    } else {
        Iterator it = walker(*rule, start, zone, shift, now);
        if (!it)
            return found;
        for (int step = 0; step < kMaxSteps && !budget.spent(); ++step, ++budget.steps) {
            const icaltimetype occurrence = icalrecur_iterator_next(it.get());
            if (icaltime_is_null_time(occurrence) || reached(occurrence)) {
                ended = true;
                break;
            }
        }
    }
    for (const Moment& extra : exceptions.in) {
        if (extra.after(now)) {
            if (!found.next || extra < *found.next)
                found.next = extra;
        } else if (!found.last || *found.last < extra) {
            found.last = extra;
        }
    }
    // Started ahead, a series that ended before now has not shown its end.
    found.complete = ended && (found.next || found.last);
    return found;
}

// One item's row, or why it was left out.
struct Converted {
    Fields fields;
    QStringList notes; // what of it could not be kept
    QString skipped;   // why it was left out; empty: it is stored
};

Converted leftOut(const QString& why) {
    Converted c;
    c.skipped = why;
    return c;
}

// How a series repeats, as far as a reminder can keep it.
struct Repeat {
    int kind = reminders::Once;
    qint64 period = 0;
    QString said;                           // the rule as the file says it
    std::optional<icalrecurrencetype> walk; // a rule to walk when no kind keeps it
    int rules = 0;
    bool readable = true;
    bool kept = true;
};

Repeat repeatOf(const Item& item, const icaltimetype& start, const Exceptions& exceptions) {
    Repeat r;
    icalcomponent* event = item.component;
    QStringList said;
    int rules = 0;
    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_XLICERROR_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_XLICERROR_PROPERTY))
        if (fromUtf8(icalproperty_get_xlicerror(p)).contains(QLatin1String("RRULE")))
            r.readable = false;
    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY)) {
        ++rules;
        const icalrecurrencetype rule = icalproperty_get_rrule(p);
        said << fromUtf8(icalproperty_get_value_as_string(p));
        const int kind = kindOf(rule.freq);
        r.walk = rule;
        if (kind != reminders::Once && rule.count == 0 && icaltime_is_null_time(rule.until) &&
            rule.interval >= 1 && onlyImplied(rule, start, kind)) {
            r.kind = kind;
            r.period = rule.interval;
        }
    }
    const QString longRule = xValue(event, kLongRule);
    if (!longRule.isEmpty()) {
        ++rules;
        said << longRule;
        r.walk.reset(); // libical cannot walk it
        QHash<QString, QString> parts;
        for (const QString& part : longRule.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            parts.insert(part.section(QLatin1Char('='), 0, 0).trimmed().toUpper(),
                         part.section(QLatin1Char('='), 1).trimmed());
        const int kind = kindOf(icalrecur_string_to_freq(
            parts.value(QStringLiteral("FREQ")).toUpper().toLatin1().constData()));
        bool ok = false;
        const qint64 interval = parts.value(QStringLiteral("INTERVAL")).toLongLong(&ok);
        const QString day = parts.value(QStringLiteral("BYMONTHDAY"));
        parts.remove(QStringLiteral("FREQ"));
        parts.remove(QStringLiteral("INTERVAL"));
        parts.remove(QStringLiteral("WKST"));
        if (kind == reminders::Monthly && day == QString::number(start.day))
            parts.remove(QStringLiteral("BYMONTHDAY"));
        if (kind != reminders::Once && ok && interval > 0 && parts.isEmpty()) {
            r.kind = kind;
            r.period = interval;
        }
    }
    r.said = said.join(QStringLiteral(", "));
    r.rules = rules;
    if (rules > 1 || exceptions.any) {
        r.kind = reminders::Once;
        if (rules > 1)
            r.walk.reset();
    }
    r.kept = r.readable && ((rules == 0 && !exceptions.any) || r.kind != reminders::Once);
    return r;
}

// A task's state as STATUS says it.
icalproperty_status statusFor(int state) {
    switch (state) {
    case 1:
        return ICAL_STATUS_INPROCESS;
    case todo::kCompleted:
        return ICAL_STATUS_COMPLETED;
    default: // Not Started, and the states STATUS has no word for
        return ICAL_STATUS_NEEDSACTION;
    }
}

class Importer {
public:
    Importer() : now_(reminders::wallClock(Clock::now())) { budget_.clock.start(); }

    Converted event(const Item& item) {
        icalcomponent* event = item.component;
        const QString title = item.title;
        if (icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED)
            return leftOut(tr("“%1”: cancelled; left out.").arg(title));
        icalproperty* property = nullptr;
        const icaltimetype start = timeOf(event, ICAL_DTSTART_PROPERTY, &property);
        if (icaltime_is_null_time(start))
            return leftOut(tr("“%1”: it has no start that can be read, so it would never ring; "
                              "left out.")
                               .arg(title));
        Converted c;
        QString unknown;
        const Zone zone = zoneOf(property, start, unknown);
        if (!unknown.isEmpty())
            c.notes << tr("Its time zone “%1” is unknown here: its time is taken as this "
                          "computer's.")
                           .arg(unknown);
        const qint64 shift = alarmShift(event, start, zone);
        const std::optional<Moment> first = momentOf(start, zone, shift);
        if (!first)
            return leftOut(tr("“%1”: its start cannot be read; left out.").arg(title));
        const Exceptions exceptions = exceptionsOf(item, shift);
        const Repeat repeat = repeatOf(item, start, exceptions);
        Moment moment = *first;
        if (!repeat.readable) {
            c.notes << tr("Its repeats cannot be read: it was imported once, for its first "
                          "time, %1.")
                           .arg(moment.shown());
        } else if (!repeat.kept) {
            const QString rule = repeat.said.isEmpty() ? tr("on dates of its own")
                                 : exceptions.any      ? tr("%1, with exceptions").arg(repeat.said)
                                                       : repeat.said;
            const Followed followed =
                repeat.rules == 0 || repeat.walk
                    ? follow(repeat.walk, start, zone, shift, exceptions, now_, budget_)
                    : Followed{};
            if (followed.next) {
                moment = *followed.next;
                c.notes << tr("Its repeats (%1) cannot be kept here: it was imported once, for "
                              "its next time, %2.")
                               .arg(rule, moment.shown());
            } else if (followed.complete && followed.last) {
                moment = *followed.last;
                c.notes << tr("Its repeats (%1) have ended: it was imported once, for its last "
                              "time, %2.")
                               .arg(rule, moment.shown());
            } else {
                c.notes << tr("Its repeats (%1) cannot be followed: it was imported once, for "
                              "its first time, %2.")
                               .arg(rule, moment.shown());
            }
        }
        c.fields = {{R::Date, forms::dateText(moment.date)},
                    {R::Time, moment.wholeDay() ? QString() : forms::timeText(moment.time)},
                    {R::Reminder, title},
                    {R::Period, QString::number(repeat.kept ? repeat.period : 0)},
                    {R::Type, repeat.kept ? repeat.kind : int(reminders::Once)},
                    {R::UID, item.uid.isEmpty() ? QVariant() : QVariant(item.uid)}};
        return c;
    }

    Converted todo(const Item& item) {
        icalcomponent* todo = item.component;
        Converted c;
        // The state: STATUS, refined by our own word where it agrees.
        const icalproperty_status status = icalcomponent_get_status(todo);
        int state = status == ICAL_STATUS_INPROCESS   ? 1
                    : status == ICAL_STATUS_COMPLETED ? todo::kCompleted
                    : status == ICAL_STATUS_CANCELLED ? 4
                                                      : 0;
        bool ours = false;
        const int saved = xValue(todo, kStatusProperty).toInt(&ours);
        if (ours && saved >= 0 && saved < todo::states().size() &&
            statusFor(saved) == (status == ICAL_STATUS_NONE ? ICAL_STATUS_NEEDSACTION : status))
            state = saved;
        else if (status == ICAL_STATUS_CANCELLED)
            c.notes << tr("It was cancelled: it is kept as “%1”.").arg(todo::states().value(4));

        QString percent;
        if (icalproperty* p = icalcomponent_get_first_property(todo, ICAL_PERCENTCOMPLETE_PROPERTY))
            percent = QString::number(std::clamp(icalproperty_get_percentcomplete(p), 0, 100));
        else
            percent = state == todo::kCompleted ? QStringLiteral("100") : QStringLiteral("0");

        bool high = false;
        if (icalproperty* p = icalcomponent_get_first_property(todo, ICAL_PRIORITY_PROPERTY)) {
            const int priority = icalproperty_get_priority(p);
            high = priority >= 1 && priority <= 4;
        }

        QVariant dueDate;
        QString dueTime;
        icalproperty* property = nullptr;
        const icaltimetype due = timeOf(todo, ICAL_DUE_PROPERTY, &property);
        if (!icaltime_is_null_time(due)) {
            QString unknown;
            const Zone zone = zoneOf(property, due, unknown);
            if (!unknown.isEmpty())
                c.notes << tr("Its time zone “%1” is unknown here: its time is taken as this "
                              "computer's.")
                               .arg(unknown);
            if (const std::optional<Moment> m = momentOf(due, zone, 0)) {
                dueDate = forms::dateText(m->date);
                dueTime = m->wholeDay() ? QString() : forms::timeText(m->time);
            }
        }
        c.fields = {{T::Name, item.title},
                    {T::Description, fromUtf8(icalcomponent_get_description(todo))},
                    {T::Status, state},
                    {T::DueDate, dueDate},
                    {T::DueTime, dueTime},
                    {T::PercentCompleted, percent},
                    {T::HighPriority, schema::yesNo(high)},
                    {T::UID, item.uid.isEmpty() ? QVariant() : QVariant(item.uid)}};
        return c;
    }

private:
    QDateTime now_;
    Budget budget_;
};

QString kindName(icalcomponent* component) {
    return QString::fromLatin1(icalcomponent_kind_to_string(icalcomponent_isa(component)));
}

} // namespace

void exportEvents(const UserData& data, const QString& target) {
    icalerror_set_errors_are_fatal(0);
    Transaction unit(data.db());
    const Component calendar = newCalendar();
    const icaltimetype now = stamp();
    for (const Record& row : data.list(R::table, {{R::ID}})) {
        if (!row.isNull(R::ToDoID))
            continue; // a task's due moment: the task goes with the tasks
        const QDate day = forms::dateFromText(row.text(R::Date).value_or(QString()));
        if (!day.isValid())
            continue; // on no day: it never rings
        const QTime time = forms::timeFromText(row.text(R::Time).value_or(QString()));
        const QByteArray what = row.text(R::Reminder).value_or(QString()).toUtf8();
        icalcomponent* event = icalcomponent_new_vevent();
        icalcomponent_add_component(calendar.get(), event);
        add(event,
            icalproperty_new_uid(uidOf(data, R::table, R::ID, R::UID, row).toUtf8().constData()));
        add(event, icalproperty_new_dtstamp(now));
        add(event, icalproperty_new_dtstart(floating(day, time)));
        add(event, icalproperty_new_summary(what.constData()));
        if (icalproperty* rule = ruleOf(row.value(R::Type), row.value(R::Period), day))
            add(event, rule);
        // It rings at its start.
        icalcomponent* alarm = icalcomponent_new_valarm();
        add(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
        icaltriggertype trigger;
        trigger.time = icaltime_null_time();
        trigger.duration = icaldurationtype_null_duration();
        add(alarm, icalproperty_new_trigger(trigger));
        add(alarm, icalproperty_new_description(what.constData()));
        icalcomponent_add_component(event, alarm);
    }
    write(calendar.get(), target);
    unit.commit();
}

void exportTodos(const UserData& data, const QString& target) {
    icalerror_set_errors_are_fatal(0);
    Transaction unit(data.db());
    const Component calendar = newCalendar();
    const icaltimetype now = stamp();
    const int states = int(todo::states().size());
    for (const Record& row : data.list(T::table, {{T::ID}})) {
        icalcomponent* task = icalcomponent_new_vtodo();
        icalcomponent_add_component(calendar.get(), task);
        add(task,
            icalproperty_new_uid(uidOf(data, T::table, T::ID, T::UID, row).toUtf8().constData()));
        add(task, icalproperty_new_dtstamp(now));
        add(task,
            icalproperty_new_summary(row.text(T::Name).value_or(QString()).toUtf8().constData()));
        const QString details = row.text(T::Description).value_or(QString());
        if (!details.isEmpty())
            add(task, icalproperty_new_description(details.toUtf8().constData()));
        const QDate day = forms::dateFromText(row.text(T::DueDate).value_or(QString()));
        if (day.isValid())
            add(task, icalproperty_new_due(floating(
                          day, forms::timeFromText(row.text(T::DueTime).value_or(QString())))));
        if (!row.isNull(T::HighPriority) && schema::isYes(row.value(T::HighPriority).toLongLong()))
            add(task, icalproperty_new_priority(1));
        add(task,
            icalproperty_new_percentcomplete(int(std::clamp<qint64>(
                forms::leadingNumber(row.text(T::PercentCompleted).value_or(QString())), 0, 100))));
        bool ok = false;
        const qint64 state = row.value(T::Status).toLongLong(&ok);
        const bool known = !row.isNull(T::Status) && ok && state >= 0 && state < states;
        add(task, icalproperty_new_status(statusFor(known ? int(state) : 0)));
        if (known)
            add(task, xProperty(kStatusProperty, QString::number(state)));
    }
    write(calendar.get(), target);
    unit.commit();
}

std::optional<Report> importCalendar(const UserData& data, const QByteArray& bytes,
                                     const AskDuplicates& ask) {
    icalerror_set_errors_are_fatal(0);
    const QByteArray text = prepared(decodeText(bytes));
    const Component root(icalparser_parse_string(text.constData()));
    std::vector<icalcomponent*> calendars;
    if (root && icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT)
        calendars.push_back(root.get());
    else if (root && icalcomponent_isa(root.get()) == ICAL_XROOT_COMPONENT)
        for (icalcomponent* c =
                 icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT);
             c; c = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT))
            calendars.push_back(c);
    if (calendars.empty())
        throw ExchangeError(notACalendar());

    // The items, each series with its moved and cancelled occurrences.
    std::vector<Item> items;
    QStringList others;
    for (icalcomponent* calendar : calendars) {
        QHash<QString, size_t> series;
        std::vector<icalcomponent*> singles;
        for (icalcomponent* c = icalcomponent_get_first_component(calendar, ICAL_ANY_COMPONENT); c;
             c = icalcomponent_get_next_component(calendar, ICAL_ANY_COMPONENT)) {
            const icalcomponent_kind kind = icalcomponent_isa(c);
            if (kind == ICAL_VTIMEZONE_COMPONENT)
                continue;
            if (kind != ICAL_VEVENT_COMPONENT && kind != ICAL_VTODO_COMPONENT) {
                others << kindName(c);
                continue;
            }
            const bool todo = kind == ICAL_VTODO_COMPONENT;
            const QString uid = fromUtf8(icalcomponent_get_uid(c));
            if (!todo && icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY)) {
                singles.push_back(c);
                continue;
            }
            if (!todo && !uid.isEmpty())
                series.insert(uid, items.size());
            items.push_back({c, todo, uid, titleOf(c), {}});
        }
        for (icalcomponent* single : singles) {
            const QString uid = fromUtf8(icalcomponent_get_uid(single));
            if (const auto found = series.constFind(uid); found != series.cend())
                items[*found].moved.push_back(single);
            else // its series is not in the file: it stands alone
                items.push_back({single, false, uid, titleOf(single), {}});
        }
    }

    // Items here already: the user's rows with the same UID.
    QSet<QString> eventUids, taskUids;
    for (const QVariant& uid : data.values(R::table, R::UID))
        if (!uid.toString().isEmpty())
            eventUids << uid.toString();
    for (const QVariant& uid : data.values(T::table, T::UID))
        if (!uid.toString().isEmpty())
            taskUids << uid.toString();
    const auto here = [&](const Item& item) {
        return !item.uid.isEmpty() && (item.todo ? taskUids : eventUids).contains(item.uid);
    };
    const int duplicates = int(std::count_if(items.begin(), items.end(), here));
    const std::optional<Duplicates> decided = decide(duplicates, ask);
    if (!decided)
        return std::nullopt;
    const Duplicates choice = *decided;

    Report report;
    Importer importer;
    const ToDoStore tasks(data);
    Transaction unit(data.db());
    for (const Item& item : items) {
        if (choice == Duplicates::Skip && here(item)) {
            report.skip(tr("“%1”: already here; left out.").arg(item.title));
            continue;
        }
        const Converted row = item.todo ? importer.todo(item) : importer.event(item);
        if (!row.skipped.isEmpty()) {
            report.skip(row.skipped);
            continue;
        }
        if (item.todo)
            tasks.remind(data.add(T::table, row.fields), std::nullopt);
        else
            data.add(R::table, row.fields);
        if (row.notes.isEmpty())
            ++report.imported;
        else
            report.change(tr("“%1”: %2").arg(item.title, row.notes.join(QLatin1Char(' '))));
    }
    for (const QString& kind : std::as_const(others))
        report.skip(tr("A %1 is neither an event nor a task; left out.").arg(kind));
    unit.commit();
    return report;
}

QString calendarFilter() {
    return QCoreApplication::translate("nw::exchange",
                                       "Calendars (*.ics *.ical *.ifb);;All files (*)");
}

} // namespace nw::exchange
