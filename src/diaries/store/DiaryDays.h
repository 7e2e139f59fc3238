#pragma once

#include <QDate>
#include <QList>
#include <QVariant>

#include <optional>

// Moving between the days that have a diary page, in date order.
namespace nw::diary {

// The days of the stored date texts, in date order; texts that are not a
// date are left out.
QList<QDate> pageDays(const QList<QVariant>& stored);

// The nearest day after `shown` that has a page, whether or not `shown`
// has one itself; nothing after the last.
std::optional<QDate> nextDay(const QList<QDate>& days, const QDate& shown);
// The nearest day before `shown` that has a page; nothing before the first.
std::optional<QDate> previousDay(const QList<QDate>& days, const QDate& shown);

} // namespace nw::diary
