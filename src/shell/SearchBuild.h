#pragma once

class QWidget;

namespace nw {

class Database;

// Fills the search index when it has not been filled yet (a file of an
// older version, or a fill that was cut short), showing its progress when
// it takes more than a second. A failure is told and leaves the program
// usable: the fill is tried again at the next start.
void fillSearchIndexIfNeeded(Database& db, QWidget* parent = nullptr);

// Empties the index and fills it again the same way, at the user's word.
// A failure is told and leaves the index as it was; false then.
bool rebuildSearchIndex(Database& db, QWidget* parent = nullptr);

} // namespace nw
