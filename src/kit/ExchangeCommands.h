#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QAction;
class QMenu;
class QWidget;

// What every window that trades its rows with other programs shows: its
// Import… and Export… commands, the one question about items that are
// here already, and the import's report.
namespace nw::exchanging {

struct Commands {
    QAction* mnuImport = nullptr;
    QAction* mnuExport = nullptr;
};
// "Import…" and "Export…" at the end of `menu`, after a separator.
Commands addCommands(QMenu* menu, QWidget* window, std::function<void()> importRows,
                     std::function<void()> exportRows);

// Asked once per import, before anything is stored: `count` of the file's
// items are here already. true: add them again; false: skip them;
// std::nullopt: import nothing.
std::optional<bool> askAddDuplicates(QWidget* parent, int count);

// The report of an import: the counts, and each item changed or skipped
// with its reason in a list that can be read and copied.
void showReport(QWidget* parent, const QStringList& lines, const QString& summary);

} // namespace nw::exchanging
