#pragma once

#include "exchange/Exchange.h"

namespace nw {
class UserData;
}

// Calendars in iCalendar (RFC 5545), read and written with libical.
namespace nw::exchange {

// The user's events (not the reminders tasks make) as VEVENTs, each with
// a display VALARM at its moment; throws ExchangeError.
void exportEvents(const UserData& data, const QString& target);
// The user's tasks as VTODOs.
void exportTodos(const UserData& data, const QString& target);

// A calendar file: its events become reminders, its to-dos tasks, all in
// one transaction. std::nullopt when `ask` cancelled (nothing stored);
// throws ExchangeError for a file that is no calendar (nothing stored).
std::optional<Report> importCalendar(const UserData& data, const QByteArray& bytes,
                                     const AskDuplicates& ask);

} // namespace nw::exchange
