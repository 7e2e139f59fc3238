#pragma once

#include <QString>

class QCalendarWidget;
class QWidget;

namespace nw {

// The month calendar of the diary and the expenses, "MonthView1", named
// `name` on the accessibility bus, its month arrows "Previous month" and
// "Next month" (Qt leaves them nameless), without week numbers.
QCalendarWidget* makeMonthView(QWidget* parent, const QString& name);

} // namespace nw
