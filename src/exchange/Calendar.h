#pragma once

#include "exchange/Exchange.h"

namespace nw {
class UserData;
}

// Calendars in iCalendar (RFC 5545), read and written with libical.
namespace nw::exchange {

// The file dialogs' filter for calendar files.
QString calendarFilter();

// The user's events (not the reminders tasks make) as VEVENTs on the wall
// clock (no time zone), each with a display VALARM at its start and the
// RRULE of its repeat; throws ExchangeError. A row without a UID is given
// one, stored with it, so that the file imported again is known by it.
void exportEvents(const UserData& data, const QString& target);
// The user's tasks as VTODOs; the states STATUS has no word for travel in
// X-NOOKWELL-STATUS.
void exportTodos(const UserData& data, const QString& target);

// A calendar file: its events become reminders, its to-dos tasks (each
// with its due reminder), all in one transaction. An event rings when its
// first display or sound alarm does, else at its start, on this
// computer's clock; a past one is kept as well, as the calendar had it. A
// repeat no reminder can keep becomes one reminder at the series' next
// time (its last when it has ended), said in the report. Items whose UID
// the user has already are counted, and `ask` is asked once before
// anything is written. std::nullopt when `ask` cancelled (nothing stored);
// throws ExchangeError for a file that is no calendar, is cut off or is
// too large (nothing stored).
std::optional<Report> importCalendar(const UserData& data, const QByteArray& bytes,
                                     const AskDuplicates& ask);

} // namespace nw::exchange
