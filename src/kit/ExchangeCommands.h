#pragma once

#include "desktop/Dialogs.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <type_traits>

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

// The file an import reads or an export writes, as its dialog asks for it.
struct FileChoice {
    QString caption;  // "Import Contacts"
    QString proposed; // a file name in the home folder; empty: the folder
    QString filter;
};
// The path chosen; empty when the user cancelled.
QString askToOpen(QWidget* window, const FileChoice& file);
QString askToSave(QWidget* window, const FileChoice& file);

// Import…: the file asked for, then `import(path)`, which gives back the
// import's report (std::nullopt: the user cancelled it); a failure is
// told as `failure` and the reason. After an import, `imported()` (the
// lists read again), then the report.
template <class Import>
void importFile(QWidget* window, const FileChoice& file, const QString& failure, Import&& import,
                const std::function<void()>& imported) {
    const QString path = askToOpen(window, file);
    if (path.isEmpty())
        return;
    std::invoke_result_t<Import, const QString&> report;
    if (!guarded(window, failure, [&] { report = import(path); }) || !report)
        return;
    imported();
    showReport(window, report->lines, report->summary());
}

// Export…: the file asked for, then `write(path)`; a failure is told as
// `failure` and the reason.
void exportFile(QWidget* window, const FileChoice& file, const QString& failure,
                const std::function<void(const QString& path)>& write);

} // namespace nw::exchanging
