/*
 * Collects each registered feature's agenda lines for a day and orders them for the welcome page.
 * readAgenda asks every source in registry order and then stable-sorts them: overdue lines by due
 * date, then whole-day lines, then timed lines by time.
 */
#include "kit/Agenda.h"

#include "kit/ToolRegistry.h"

#include <algorithm>

namespace nw {

namespace {

// Overdue first, then the whole day, then the clock.
int group(const AgendaLine& line) {
    if (line.kind == AgendaLine::Overdue)
        return 0;
    return line.time.isValid() ? 2 : 1;
}

} // namespace

void arrangeAgenda(QList<AgendaLine>& lines) {
    std::stable_sort(lines.begin(), lines.end(), [](const AgendaLine& a, const AgendaLine& b) {
        const int ga = group(a);
        const int gb = group(b);
        if (ga != gb)
            return ga < gb;
        if (ga == 0)
            return a.due < b.due;
        if (ga == 2)
            return a.time < b.time;
        // Whole-day lines compare equal, so the stable sort keeps the order their features gave
        // them.
        return false;
    });
}

QList<AgendaLine> readAgenda(const ToolRegistry& tools, const ToolContext& context,
                             const QDate& day) {
    QList<AgendaLine> lines;
    for (const AgendaSource& source : tools.agendaSources())
        lines << source(context, day);
    arrangeAgenda(lines);
    return lines;
}

} // namespace nw
