/*
 * Prints a QTextDocument on a printer chosen by a replaceable handler or the real QPrintDialog. It
 * also shows a print preview whose own Print button uses the same printOn() routine. printOn turns
 * a printer left in the error state into a std::runtime_error. preview() keeps that message from
 * inside the dialog's signal and throws it again after the dialog closes.
 */
#include "desktop/Printing.h"

#include <QCoreApplication>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>

#include <stdexcept>
#include <utility>

namespace nw {

namespace {

Printing::PrinterHandler& printerHandler() {
    static Printing::PrinterHandler handler;
    return handler;
}

QString tr(const char* text) {
    return QCoreApplication::translate("nw::Printing", text);
}

void printOn(const QTextDocument& doc, QPrinter& printer) {
    const QString title = doc.metaInformation(QTextDocument::DocumentTitle);
    // The document title becomes the job name; an empty title leaves QPrinter's own name.
    if (!title.isEmpty())
        printer.setDocName(title);
    doc.print(&printer);
    // QTextDocument::print says nothing of a printer that would not start.
    if (printer.printerState() == QPrinter::Error) {
        const QString text =
            printer.outputFileName().isEmpty()
                ? tr("The printer did not take the pages.")
                : tr("The file %1 could not be written.").arg(printer.outputFileName());
        throw std::runtime_error(text.toStdString());
    }
}

} // namespace

bool Printing::print(QWidget* parent, const QTextDocument& doc) {
    QPrinter printer(QPrinter::HighResolution);
    if (printerHandler()) {
        // A handler that returns false cancels just as the user would, and nothing is printed.
        if (!printerHandler()(printer))
            return false;
    } else {
        QPrintDialog dialog(&printer, parent);
        dialog.setObjectName(QStringLiteral("frmPrint"));
        dialog.setAccessibleName(tr("Print"));
        if (dialog.exec() != QDialog::Accepted)
            return false;
    }
    printOn(doc, printer);
    return true;
}

void Printing::preview(QWidget* parent, const QTextDocument& doc) {
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("frmPrintPreview"));
    dialog.setWindowTitle(tr("Print Preview"));
    dialog.setAccessibleName(tr("Print Preview"));
    // The preview's own Print button prints through here too; a printer
    // that would not take the pages is told once the preview closes.
    QString failure;
    // paintRequested also draws the preview pages, so a failure there is caught the same way; only
    // the last message is kept.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&doc, &failure](QPrinter* target) {
                         try {
                             printOn(doc, *target);
                         } catch (const std::exception& e) {
                             failure = QString::fromUtf8(e.what());
                         }
                     });
    dialog.exec();
    if (!failure.isEmpty())
        throw std::runtime_error(failure.toStdString());
}

Printing::PrinterHandler Printing::setPrinterHandler(PrinterHandler handler) {
    return std::exchange(printerHandler(), std::move(handler));
}

} // namespace nw
