#pragma once

#include "kit/ShowRecord.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

#include <functional>

namespace nw {

struct ToolContext;
class ToolRegistry;

// One line of the user's day on the welcome page: what a feature has
// planned for that day, and the record its window opens.
struct AgendaLine {
    enum Kind {
        Reminder, // an event of the day
        Snoozed,  // an alarm snoozed to ring again
        Task,     // a task due that day
        Overdue,  // a task due before that day and not completed
        Birthday, // a contact's birthday or anniversary
    };
    QTime time; // invalid: the whole day
    QString text;
    Kind kind = Reminder;
    RecordRef record = {}; // an empty table: there is nothing to open
    QDate due = {};        // an overdue task's day
};

// What a feature has planned for the current user on a day. It reads the
// database: it may throw DbError.
using AgendaSource = std::function<QList<AgendaLine>(const ToolContext& context, const QDate& day)>;

// The lines in the order the page shows them: overdue tasks first (the
// longest overdue on top), then whatever takes the whole day, then the
// rest by time; lines alike keep the order their features gave them.
void arrangeAgenda(QList<AgendaLine>& lines);

// Every registered feature's lines for `day`, arranged.
QList<AgendaLine> readAgenda(const ToolRegistry& tools, const ToolContext& context,
                             const QDate& day);

} // namespace nw
