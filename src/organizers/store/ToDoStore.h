#pragma once

#include "data/Records.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <QStringList>
#include <QTime>

#include <optional>

namespace nw {

// The rules of tasks: their states, how the per cent done and the state
// keep in step, and the one-time reminder each task carries. No widgets.
namespace todo {

// "Not Started" … "Postponed": the stored `Status` is the index.
QStringList states();
inline constexpr int kCompleted = 2;

// The text of a task's reminder.
QString reminderText(const QString& title);

// A task is done when its status says Completed or its per cent is 100
// (the list draws the latter as done; older rows may hold only one).
bool isDone(const QVariant& status, const QString& percent);

// What the per cent box becomes after a change: "100" for a number above
// 100 at its start; std::nullopt leaves the text as typed.
std::optional<QString> cappedPercent(const QString& text);

} // namespace todo

// The current user's tasks and the reminders that announce them.
class ToDoStore {
public:
    explicit ToDoStore(const UserData& data) : data_(data) {}

    // A task's due date and time as stored (before an edit).
    struct Due {
        QVariant date;
        QVariant time;
        friend bool operator==(const Due&, const Due&) = default;
    };
    std::optional<Due> dueOf(qint64 task) const;

    // After the task was written: its reminder says what the task says now.
    // A new task gets one; an edited task rewrites its reminder, or gets a
    // new one when its due moment changed after the old one rang or was
    // deleted. Run it in the same transaction as the task's save.
    void remind(qint64 task, const std::optional<Due>& before) const;

    // The task and every reminder of it. True when the task was there.
    bool remove(qint64 task) const;

    // A task still to do on a day: due then, or due before and not done.
    struct Open {
        qint64 id = 0;
        QString name;
        QDate date;
        QTime time; // invalid: none stored
    };
    // The tasks due on `day` or before it that are not completed, in one
    // read of the columns that tell it; a due date that is no date counts
    // as none.
    QList<Open> openBy(const QDate& day) const;

private:
    UserData data_;
};

} // namespace nw
