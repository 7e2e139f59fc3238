// Ten years of daily pages (3,653 days, a paragraph or three each, every
// tenth with a picture) as a book: pages per second and the memory held,
// each next to its floor in the same run.
//   PDF:  Qt's own QTextDocument::print of the same pages, one document
//         each into one QPdfWriter (no headings, no page numbers).
//   HTML: reading each page and QTextDocument::toHtml, nothing written.
// Run: build/bench/bench_export (BENCH_EXPORT_KEEP=1 keeps the books)
#include "data/DataFile.h"
#include "data/Session.h"
#include "data/StoredText.h"
#include "diaries/export/Export.h"
#include "diaries/store/DailyDiaryStore.h"
#include "rtf/Rtf.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdio>

using namespace nw;

namespace {

// The largest resident size so far, and now, in MB.
double peakMb() {
    // Reads the Linux /proc status file; where it cannot be opened, every figure is 0.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

// Page n has n % 3 + 1 paragraphs of 60 words, with every ninth word bold, and pages 0, 10, 20…
// get a 320×240 picture. The result is the RTF text.
QString page(int n) {
    QTextDocument doc;
    QTextCursor cursor(&doc);
    for (int p = 0; p <= n % 3; ++p) {
        if (p)
            cursor.insertBlock();
        for (int w = 0; w < 60; ++w) {
            QTextCharFormat format;
            format.setFontWeight(w % 9 == 3 ? QFont::Bold : QFont::Normal);
            // Word numbers repeat every 97: n = 1, w = 0 gives "word7".
            cursor.insertText(QStringLiteral("word%1 ").arg((n * 7 + w) % 97), format);
        }
    }
    if (n % 10 == 0) {
        QImage picture(320, 240, QImage::Format_RGB32);
        // The hue follows n, so the pictures differ in colour.
        picture.fill(QColor::fromHsv(n % 360, 120, 200));
        cursor.insertBlock();
        rtf::insertImage(cursor, picture);
    }
    return rtf::write(doc);
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    // To look at the books afterwards.
    dir.setAutoRemove(qEnvironmentVariableIsEmpty("BENCH_EXPORT_KEEP"));
    if (!dir.autoRemove())
        std::printf("books kept in %s\n", qPrintable(dir.path()));
    Session session(openDataFile(dir.filePath(QStringLiteral("data.mdb"))));
    session.logIn(UserAccounts(session.db()).add(QStringLiteral("Bench"), QStringLiteral("x")),
                  QStringLiteral("Bench"));
    // The RTF of every page stays in memory for the floors, so it is already part of the "before"
    // figure.
    QList<QString> pages;
    {
        namespace D = tbl::DailyDiary;
        Transaction tx(session.db());
        int n = 0;
        for (QDate day(2016, 12, 12); day <= QDate(2026, 12, 12); day = day.addDays(1), ++n) {
            pages << page(n);
            session.data().add(D::table, {{D::Date, forms::dateText(day)},
                                          {D::Entry, pages.back()},
                                          {D::Notes, QStringLiteral("notes %1").arg(n)},
                                          {D::Rating, n % 3}});
        }
        tx.commit();
    }
    // Peak before any export, the baseline for the growth printed later.
    const double before = peakMb();
    std::printf("%lld days, %.1f MB of RTF; %.0f MB held before exporting\n",
                static_cast<long long>(pages.size()),
                [&] {
                    qsizetype size = 0;
                    for (const QString& p : pages)
                        size += p.size();
                    return size / 1e6;
                }(),
                before);

    // Days per second from nanoseconds; every export renders all pages, so the same count applies
    // to each.
    const auto rate = [&](qint64 ns) { return pages.size() / (ns / 1e9); };

    // The floor of the PDF: Qt's own print of each page into one file.
    {
        QElapsedTimer timer;
        timer.start();
        QFile file(dir.filePath(QStringLiteral("floor.pdf")));
        file.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&file);
        // At 600 dpi, width() and height() are in device pixels, and the document is paginated in
        // them.
        pdf.setResolution(600);
        QPainter painter(&pdf);
        for (int i = 0; i < pages.size(); ++i) {
            QTextDocument doc;
            rtf::read(pages.at(i), doc);
            doc.documentLayout()->setPaintDevice(&pdf);
            // Setting the page size to the device makes pageCount split each day into printer
            // pages.
            doc.setPageSize(QSizeF(pdf.width(), pdf.height()));
            for (int p = 0; p < doc.pageCount(); ++p) {
                // A new page comes before every page except the very first in the file.
                if (i || p)
                    pdf.newPage();
                painter.save();
                // Shifting up by p pages and clipping to page p's rectangle draws only that page's
                // slice at the top of the sheet.
                painter.translate(0, -p * pdf.height());
                doc.drawContents(&painter, QRectF(0, p * pdf.height(), pdf.width(), pdf.height()));
                painter.restore();
            }
        }
        // The painter is ended before the file size is read, so the PDF is complete.
        painter.end();
        const qint64 ns = timer.nsecsElapsed();
        std::printf("PDF floor (QTextDocument, one page each): %7.0f days/s, %.1f MB file\n",
                    rate(ns), file.size() / 1e6);
    }
    {
        book::Request request;
        request.format = book::Format::Pdf;
        request.output = dir.filePath(QStringLiteral("book.pdf"));
        QElapsedTimer timer;
        timer.start();
        book::exportBook(session.data(), QStringLiteral("Bench"), request);
        const qint64 ns = timer.nsecsElapsed();
        std::printf("PDF book (headings, notes, page numbers): %7.0f days/s, %.1f MB file\n",
                    rate(ns), QFile(request.output).size() / 1e6);
    }
    // VmHWM only grows, so the difference is the most memory held at any point during both PDF
    // exports.
    std::printf("memory held at its peak: %.0f MB (%.0f MB more than before)\n", peakMb(),
                peakMb() - before);

    {
        QElapsedTimer timer;
        timer.start();
        qsizetype size = 0;
        // The HTML lengths are summed so the conversion's result is used and printed.
        for (const QString& p : pages) {
            QTextDocument doc;
            rtf::read(p, doc);
            size += doc.toHtml().size();
        }
        const qint64 ns = timer.nsecsElapsed();
        std::printf("HTML floor (read, toHtml, nothing written): %7.0f days/s (%lld chars)\n",
                    rate(ns), static_cast<long long>(size));
    }
    {
        book::Request request;
        request.format = book::Format::Html;
        request.output = dir.filePath(QStringLiteral("book.html"));
        QElapsedTimer timer;
        timer.start();
        book::exportBook(session.data(), QStringLiteral("Bench"), request);
        const qint64 ns = timer.nsecsElapsed();
        std::printf("HTML book (one file, pictures inside):      %7.0f days/s, %.1f MB file\n",
                    rate(ns), QFile(request.output).size() / 1e6);
    }
    // This peak covers the HTML exports too; it cannot be lower than the PDF figure.
    std::printf("memory held at its peak: %.0f MB\n", peakMb());
    return 0;
}
