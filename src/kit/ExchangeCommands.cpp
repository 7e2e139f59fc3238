/*
 * Provides the shared parts of importing and exporting: the two menu commands, the duplicates
 * question, the import report and the file dialogs rooted in the home folder. Each command's
 * action only calls the function handed to addCommands. exportFile asks for a path and runs the
 * write under guarded, so a thrown failure reaches the user as the given message instead of
 * escaping.
 */
#include "kit/ExchangeCommands.h"

#include "desktop/Commands.h"
#include "desktop/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QMenu>

namespace nw::exchanging {

namespace {

// Translates in the nw::exchanging context; n fills %n and picks the plural form, and -1 means no
// count.
QString tr(const char* text, int n = -1) {
    return QCoreApplication::translate("nw::exchanging", text, nullptr, n);
}

} // namespace

Commands addCommands(QMenu* menu, QWidget* window, std::function<void()> importRows,
                     std::function<void()> exportRows) {
    menu->addSeparator();
    Commands commands;
    commands.mnuImport = addCommand(menu, "mnuImport", tr("&Import…"), window,
                                    [work = std::move(importRows)] { work(); });
    commands.mnuExport = addCommand(menu, "mnuExport", tr("E&xport…"), window,
                                    [work = std::move(exportRows)] { work(); });
    return commands;
}

std::optional<bool> askAddDuplicates(QWidget* parent, int count) {
    MessageRequest request;
    request.parent = parent;
    request.title = QStringLiteral("Nookwell");
    request.icon = QMessageBox::Question;
    request.text = tr("%n of the items in this file are here already (imported before?).\n\n"
                      "Add them again as duplicates, or skip them and import the rest?",
                      count);
    request.buttons = QMessageBox::No | QMessageBox::Yes | QMessageBox::Cancel;
    request.buttonTexts = {{QMessageBox::No, tr("&Skip Them")},
                           {QMessageBox::Yes, tr("&Add Again")}};
    // Yes adds duplicates and No skips them; Cancel or any other answer gives nullopt, which means
    // importing nothing.
    switch (Dialogs::message(request)) {
    case QMessageBox::Yes:
        return true;
    case QMessageBox::No:
        return false;
    default:
        return std::nullopt;
    }
}

void showReport(QWidget* parent, const QStringList& lines, const QString& summary) {
    MessageRequest request;
    request.parent = parent;
    request.title = QStringLiteral("Nookwell");
    // With no lines the report is a plain information note; with any, it is a warning that counts
    // them, e.g. 3 lines add "3 item(s) could not be imported…".
    request.icon = lines.isEmpty() ? QMessageBox::Information : QMessageBox::Warning;
    request.text = lines.isEmpty()
                       ? summary
                       : summary + QLatin1Char('\n') +
                             tr("%n item(s) could not be imported as they were: see the details.",
                                int(lines.size()));
    request.details = lines.join(QLatin1Char('\n'));
    Dialogs::message(request);
}

QString askToOpen(QWidget* window, const FileChoice& file) {
    return Dialogs::openFileName(window, file.caption,
                                 file.proposed.isEmpty() ? QDir::homePath()
                                                         : QDir::home().filePath(file.proposed),
                                 file.filter);
}

QString askToSave(QWidget* window, const FileChoice& file) {
    return Dialogs::saveFileName(window, file.caption, QDir::home().filePath(file.proposed),
                                 file.filter);
}

void exportFile(QWidget* window, const FileChoice& file, const QString& failure,
                const std::function<void(const QString& path)>& write) {
    const QString path = askToSave(window, file);
    // A cancelled dialog gives an empty path, so nothing is written.
    if (!path.isEmpty())
        guarded(window, failure, [&] { write(path); });
}

} // namespace nw::exchanging
