/*
 * Builds a QCalendarWidget with a fixed object name, the caller's accessible name and no
 * week-number column, then names its month arrows for screen readers and tooltips.
 */
#include "controls/MonthView.h"

#include <QCalendarWidget>
#include <QToolButton>

namespace nw {

QCalendarWidget* makeMonthView(QWidget* parent, const QString& name) {
    auto* calendar = new QCalendarWidget(parent);
    calendar->setObjectName(QStringLiteral("MonthView1"));
    calendar->setAccessibleName(name);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Qt's own object names for its arrows.
    for (const auto& [object, arrow] : {std::pair{"qt_calendar_prevmonth", "Previous month"},
                                        std::pair{"qt_calendar_nextmonth", "Next month"}})
        if (auto* button = calendar->findChild<QToolButton*>(QLatin1String(object))) {
            // An arrow that findChild does not find is left as Qt made it.
            button->setAccessibleName(QLatin1String(arrow));
            button->setToolTip(QLatin1String(arrow));
        }
    return calendar;
}

} // namespace nw
