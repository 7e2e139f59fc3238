/*
 * Lays out one page of the user's writing in a QTextDocument for print and export. frame puts the
 * heading and its optional italic detail line before the page's text, appends the notes, then
 * shrinks oversized pictures. heading and headingAbove make headings that stand alone or sit above
 * a page. changePictures collects every picture change first and applies them afterwards;
 * fitPictures is built on it. dayHeading and ratingLine produce the text that goes into a Section.
 */
#include "diaries/export/Book.h"

#include <QCoreApplication>
#include <QImage>
#include <QLocale>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

namespace nw::book {

namespace {

// The text's room on A4 and on Letter paper within 2 cm margins, in
// pixels at 96 dpi: a picture larger than that would be cut off on paper.
constexpr QSizeF kPaperText(640, 900);

QTextCharFormat headingChars(const QTextDocument& doc, int level) {
    QTextCharFormat chars;
    // pointSizeF is not positive when a font's size is set in pixels; 10 is used then. With base
    // 10, level 1 gives 18 pt, level 2 gives 14 pt, and level 3 or higher gives 12 pt; a level of
    // 0 or less is sized like level 1.
    const qreal base = doc.defaultFont().pointSizeF() > 0 ? doc.defaultFont().pointSizeF() : 10;
    chars.setFontWeight(QFont::Bold);
    chars.setFontPointSize(level <= 1 ? base * 1.8 : level == 2 ? base * 1.4 : base * 1.2);
    return chars;
}

QTextBlockFormat headingBlock(int level) {
    QTextBlockFormat block;
    block.setHeadingLevel(level);
    // Level 1 gets 18 units of space above it and every other level gets 12; every level gets 6
    // below.
    block.setTopMargin(level <= 1 ? 18 : 12);
    block.setBottomMargin(6);
    block.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
    return block;
}

// Makes the cursor's block a plain paragraph of `format`, out of any list.
void makePlain(QTextCursor& cursor, const QTextBlockFormat& format,
               const QTextCharFormat& chars) {
    // The block is taken out of its list first; otherwise it would keep its bullet or number under
    // the new format.
    if (QTextList* list = cursor.currentList())
        list->remove(cursor.block());
    cursor.setBlockFormat(format);
    cursor.setBlockCharFormat(chars);
    // The char format is set on the block and at the cursor, so text inserted next takes it rather
    // than the format of the neighbouring text.
    cursor.setCharFormat(chars);
}

} // namespace

void frame(QTextDocument& doc, const Section& section) {
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    // Read before any insertion. An empty document gets no new blocks: its one block becomes the
    // heading.
    const bool empty = doc.isEmpty();
    // The heading and its detail go into new blocks before the first one:
    // the page's first paragraph keeps its own format, list and all.
    cursor.movePosition(QTextCursor::Start);
    // One new block for the heading, or two when there is a detail line. The cursor then goes back
    // to the start so the heading fills the first of them.
    const int before = section.detail.isEmpty() ? 1 : 2;
    for (int i = 0; i < before && !empty; ++i)
        cursor.insertBlock();
    cursor.movePosition(QTextCursor::Start);
    makePlain(cursor, headingBlock(section.level), headingChars(doc, section.level));
    cursor.insertText(section.heading);
    if (!section.detail.isEmpty()) {
        // An empty document has no spare block, so one is made for the detail; otherwise the
        // second block prepared above is used.
        if (empty)
            cursor.insertBlock();
        else
            cursor.movePosition(QTextCursor::NextBlock);
        QTextBlockFormat detail;
        detail.setBottomMargin(6);
        QTextCharFormat italic;
        italic.setFontItalic(true);
        makePlain(cursor, detail, italic);
        cursor.insertText(section.detail);
    }
    // Notes go at the very end under a bold "Notes" line, one block per line. "a\r\nb" becomes the
    // blocks "a" and "b" because each '\r' is removed.
    if (!section.notes.isEmpty()) {
        cursor.movePosition(QTextCursor::End);
        cursor.insertBlock();
        QTextBlockFormat notesHeading;
        notesHeading.setTopMargin(8);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        makePlain(cursor, notesHeading, bold);
        cursor.insertText(QCoreApplication::translate("nw::book", "Notes"));
        const QStringList lines = section.notes.split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            cursor.insertBlock();
            // Formats are reset to defaults so notes do not inherit the bold of the "Notes" line.
            makePlain(cursor, QTextBlockFormat(), QTextCharFormat());
            QString text = line;
            text.remove(QLatin1Char('\r'));
            cursor.insertText(text);
        }
    }
    // The whole framing is one edit block; fitPictures then makes its own changes after it.
    cursor.endEditBlock();
    fitPictures(doc, kPaperText);
}

void headingAbove(QTextDocument& doc, const QString& text, int level) {
    QTextCursor cursor(&doc);
    // In a non-empty document a block is split off at position 0 and the cursor returns to the
    // start, so the heading takes the new first block.
    if (!doc.isEmpty()) {
        cursor.insertBlock();
        cursor.movePosition(QTextCursor::Start);
    }
    makePlain(cursor, headingBlock(level), headingChars(doc, level));
    cursor.insertText(text);
}

void heading(QTextDocument& doc, const QString& text, int level) {
    // Clears everything the document held, so the heading is its only content.
    doc.clear();
    QTextCursor cursor(&doc);
    makePlain(cursor, headingBlock(level), headingChars(doc, level));
    cursor.insertText(text);
}

void changePictures(QTextDocument& doc, const std::function<bool(QTextImageFormat&)>& change) {
    struct Edit {
        int position;
        int length;
        QTextImageFormat format;
    };
    QList<Edit> edits;
    // Every picture is asked first; formats are changed only afterwards, so the fragments being
    // walked are not changed during the walk. Positions stay valid because setting a format
    // changes no text length.
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat image = fragment.charFormat().toImageFormat();
            if (change(image))
                edits.append({fragment.position(), fragment.length(), image});
        }
    }
    QTextCursor cursor(&doc);
    for (const Edit& edit : edits) {
        cursor.setPosition(edit.position);
        cursor.setPosition(edit.position + edit.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(edit.format);
    }
}

void fitPictures(QTextDocument& doc, const QSizeF& size) {
    changePictures(doc, [&doc, size](QTextImageFormat& image) {
        QSizeF shown(image.width(), image.height());
        // A picture with no set width or height is measured from the document's image resource;
        // one that cannot be loaded is left as it is.
        if (shown.width() <= 0 || shown.height() <= 0) {
            const QImage picture =
                doc.resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>();
            if (picture.isNull())
                return false;
            shown = picture.size();
        }
        if (shown.width() <= size.width() && shown.height() <= size.height())
            return false;
        // A 1280×960 picture fitted into 640×900 becomes 640×480; one already inside both limits
        // is left unchanged.
        shown.scale(size, Qt::KeepAspectRatio);
        image.setWidth(shown.width());
        image.setHeight(shown.height());
        return true;
    });
}

QString dayHeading(const QDate& day) {
    // Uses the default QLocale, so the text follows the user's locale settings.
    return QLocale().toString(day, QLocale::LongFormat);
}

QString ratingLine(int rating) {
    // The names are only marked for translation here and translated at call time. A rating of 1
    // gives "Day's Rating: Average Day"; any value outside 0–2 gives an empty string.
    static const char* const names[] = {QT_TRANSLATE_NOOP("nw::book", "Below Average"),
                                        QT_TRANSLATE_NOOP("nw::book", "Average Day"),
                                        QT_TRANSLATE_NOOP("nw::book", "Above Average")};
    if (rating < 0 || rating > 2)
        return {};
    return QCoreApplication::translate("nw::book", "Day's Rating: %1")
        .arg(QCoreApplication::translate("nw::book", names[rating]));
}

} // namespace nw::book
