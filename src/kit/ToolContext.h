#pragma once

#include "kit/ShowRecord.h"

#include <functional>

class QWidget;

namespace nw {

class RecordChanges;
class Session;

// What a tool window is given when it opens: no more than it needs. The
// time comes from the program's one clock (data/Clock.h), as everywhere.
struct ToolContext {
    // The logged-in user and the one connection.
    Session& session;
    // The main window: owner of the editors, which are centred on it.
    QWidget* owner;
    // Rebuilds today's alarm list after a change to reminders.
    std::function<void()> LoadAlarms;
    // Where changes made outside the open window are told; may be null.
    RecordChanges* changes = nullptr;
    // Opens the window that shows `record`'s table and brings the record
    // into view there (leaving the open window by its own rule); may be
    // empty.
    std::function<RecordShown(const RecordRef&)> showRecord = {};
};

} // namespace nw
