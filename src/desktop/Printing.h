#pragma once

#include <functional>

class QPrinter;
class QTextDocument;
class QWidget;

namespace nw {

// The print dialog and the print preview, behind one door tests can
// answer, as Dialogs is for message boxes.
class Printing {
public:
    // Who answers the print dialog instead of the user: sets the printer
    // up and returns true to print, false to cancel.
    using PrinterHandler = std::function<bool(QPrinter& printer)>;

    // Asks for a printer and prints `doc` on it. False: the user cancelled.
    // Throws when the printer could not take the pages (a PDF file that
    // cannot be written, a printer gone).
    static bool print(QWidget* parent, const QTextDocument& doc);
    // The pages as they will print, with the preview's own Print button.
    // Throws, once the preview is closed, when its Print failed.
    static void preview(QWidget* parent, const QTextDocument& doc);

    // Empty: the real print dialog. Returns the handler it replaces.
    static PrinterHandler setPrinterHandler(PrinterHandler handler);
};

} // namespace nw
