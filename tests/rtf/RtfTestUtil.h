/*
 * Converts between a QTextDocument and the one-line notation above, so RTF tests can state the
 * text and formatting they expect in a single string. describe walks blocks and their fragments in
 * order, building each paragraph from alignmentLetter, isBullet and runAttributes. build parses
 * the same notation back into a document through a QTextCursor, paragraph by paragraph and run by
 * run. dataUrl and images handle pictures: dataUrl encodes an image as a PNG data URL, and images
 * reads each picture's resource back out of a document.
 */
#pragma once

// A document written out as a short text, so that a test states the text
// and formatting it expects in one string:
//   paragraphs joined by " | ", each "<alignment>[*] " (l, c, r, j; '*' for
//   a bullet) followed by its runs, each "[attributes]text".
//   Attributes: b i u s, fg=#rrggbb bg=#rrggbb, and with Fonts also
//   f=family and the size in points ("11pt"). Line breaks show as "\n",
//   tabs as "\t", pictures as "{img WxH}".

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

namespace rtftest {

// Styles compares weight, style and colours only; Fonts also prints each run's first family and
// its explicitly set point size.
enum class Detail { Styles, Fonts };

// The attributes come out in a fixed order (b i u s fg bg f size), so equal formats give equal
// strings, which describe relies on to merge runs; bold red 12pt Arial under Fonts gives "b
// fg=#ff0000 f=Arial 12pt".
inline QString runAttributes(const QTextCharFormat& f, Detail detail) {
    QStringList a;
    // Any weight above Medium counts as bold, so DemiBold and heavier print "b" while Medium
    // itself does not.
    if (f.fontWeight() > QFont::Medium)
        a << QStringLiteral("b");
    if (f.fontItalic())
        a << QStringLiteral("i");
    if (f.fontUnderline())
        a << QStringLiteral("u");
    if (f.fontStrikeOut())
        a << QStringLiteral("s");
    // A NoBrush foreground means no colour was set, so only an explicit brush prints "fg=",
    // written as #rrggbb by QColor::name().
    if (f.foreground().style() != Qt::NoBrush)
        a << QStringLiteral("fg=") + f.foreground().color().name();
    if (f.background().style() != Qt::NoBrush)
        a << QStringLiteral("bg=") + f.background().color().name();
    if (detail == Detail::Fonts) {
        const QString family = f.fontFamilies().toStringList().value(0);
        if (!family.isEmpty())
            a << QStringLiteral("f=") + family;
        // Only an explicitly set size is printed, so an inherited default shows nothing;
        // QString::number drops a trailing ".0", giving "12pt" for 12.0 and "10.5pt" for 10.5.
        if (f.hasProperty(QTextFormat::FontPointSize))
            a << QString::number(f.fontPointSize()) + QStringLiteral("pt");
    }
    return a.join(QLatin1Char(' '));
}

inline QChar alignmentLetter(const QTextBlock& block) {
    // The mask drops the vertical flags; any horizontal value other than justify, centre or right,
    // including no alignment at all, reads as 'l'.
    const Qt::Alignment a = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignJustify)
        return QLatin1Char('j');
    if (a & Qt::AlignHCenter)
        return QLatin1Char('c');
    if (a & Qt::AlignRight)
        return QLatin1Char('r');
    return QLatin1Char('l');
}

inline bool isBullet(const QTextBlock& block) {
    const QTextList* list = block.textList();
    // Only disc-style lists count as bullets, so a numbered list paragraph gets no '*'.
    return list && list->format().style() == QTextListFormat::ListDisc;
}

inline QString describe(const QTextDocument& doc, Detail detail = Detail::Styles) {
    QStringList blocks;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QString s = alignmentLetter(b);
        if (isBullet(b))
            s += QLatin1Char('*');
        s += QLatin1Char(' ');
        // A bracket is written only when the attributes change, so neighbouring fragments that
        // differ only in something not printed (such as size under Styles) read as one run,
        // "[b]ab" rather than "[b]a[b]b".
        QString lastAttrs;
        bool first = true;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat f = frag.charFormat();
            if (f.isImageFormat()) {
                const QTextImageFormat img = f.toImageFormat();
                // An image fragment can span several object characters sharing one format, and
                // each prints its own {img WxH}, with the size rounded to whole pixels.
                for (int n = 0; n < frag.length(); ++n)
                    s += QStringLiteral("{img %1x%2}")
                             .arg(qRound(img.width()))
                             .arg(qRound(img.height()));
                // Resetting first after a picture makes the next text restate its attributes even
                // when they are unchanged, as in "[b]a{img 2x2}[b]b".
                first = true;
                continue;
            }
            const QString attrs = runAttributes(f, detail);
            if (first || attrs != lastAttrs)
                s += QLatin1Char('[') + attrs + QLatin1Char(']');
            first = false;
            lastAttrs = attrs;
            QString text = frag.text();
            // QChar::LineSeparator is the line break inside a paragraph; it is written as
            // backslash-n so the whole description stays on one line.
            text.replace(QChar::LineSeparator, QStringLiteral("\\n"));
            text.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
            s += text;
        }
        blocks << s;
    }
    return blocks.join(QStringLiteral(" | "));
}

// Builds a document from the same notation, for the writer's tests. Every
// run gets an explicit family and size (Arial 12pt unless given), so the
// document states the formatting a reader must find; "f=Courier_New" names
// "Courier New".
inline void build(const QString& notation, QTextDocument& doc) {
    doc.clear();
    QTextCursor cursor(&doc);
    const QStringList blocks = notation.split(QStringLiteral(" | "));
    QTextList* list = nullptr;
    for (qsizetype n = 0; n < blocks.size(); ++n) {
        const QString& block = blocks[n];
        // The cleared document already holds one empty block, which the first paragraph fills;
        // each later paragraph opens a new block with a fresh format.
        if (n > 0)
            cursor.insertBlock(QTextBlockFormat());
        QTextBlockFormat bf;
        // Only the first character picks the alignment; 'l' and any unknown letter both fall
        // through to left.
        switch (block.at(0).toLatin1()) {
        case 'c':
            bf.setAlignment(Qt::AlignHCenter);
            break;
        case 'r':
            bf.setAlignment(Qt::AlignRight);
            break;
        case 'j':
            bf.setAlignment(Qt::AlignJustify);
            break;
        default:
            bf.setAlignment(Qt::AlignLeft);
            break;
        }
        cursor.setBlockFormat(bf);
        const bool bullet = block.size() > 1 && block.at(1) == QLatin1Char('*');
        // Consecutive bullet paragraphs join one list, and a plain paragraph resets list, so a
        // bullet after it starts a new list.
        if (bullet) {
            if (list)
                list->add(cursor.block());
            else
                list = cursor.createList(QTextListFormat::ListDisc);
        } else {
            list = nullptr;
        }
        // Runs begin after the first space; a paragraph written without a space has no runs and
        // stays empty.
        const qsizetype space = block.indexOf(QLatin1Char(' '));
        const QString runs = space < 0 ? QString() : block.mid(space + 1);
        qsizetype at = 0;
        while (at < runs.size()) {
            const qsizetype close = runs.indexOf(QLatin1Char(']'), at);
            // Each run must open with '[' and have a closing ']', so text before the first bracket
            // is dropped and plain text needs an empty "[]".
            if (runs.at(at) != QLatin1Char('[') || close < 0)
                break;
            const QStringList attrs =
                runs.mid(at + 1, close - at - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // A run's text ends at the next '[', so a run's text cannot contain '['.
            qsizetype next = runs.indexOf(QLatin1Char('['), close);
            if (next < 0)
                next = runs.size();
            QString text = runs.mid(close + 1, next - close - 1);
            text.replace(QStringLiteral("\\n"), QString(QChar::LineSeparator));
            text.replace(QStringLiteral("\\t"), QStringLiteral("\t"));
            QTextCharFormat f;
            // The defaults are set before the attributes are applied, so "f=" and "11pt" override
            // Arial and 12.
            f.setFontFamilies({QStringLiteral("Arial")});
            f.setFontPointSize(12);
            for (const QString& a : attrs) {
                if (a == QLatin1String("b"))
                    f.setFontWeight(QFont::Bold);
                else if (a == QLatin1String("i"))
                    f.setFontItalic(true);
                else if (a == QLatin1String("u"))
                    f.setFontUnderline(true);
                else if (a == QLatin1String("s"))
                    f.setFontStrikeOut(true);
                else if (a.startsWith(QLatin1String("fg=")))
                    f.setForeground(QColor(a.mid(3)));
                else if (a.startsWith(QLatin1String("bg=")))
                    f.setBackground(QColor(a.mid(3)));
                else if (a.startsWith(QLatin1String("f=")))
                    f.setFontFamilies(
                        {QString(a.mid(2)).replace(QLatin1Char('_'), QLatin1Char(' '))});
                else if (a.endsWith(QLatin1String("pt")))
                    f.setFontPointSize(a.chopped(2).toDouble());
            }
            cursor.insertText(text, f);
            // next is the index of the following '[' or the end of the runs, so the loop continues
            // from the next run.
            at = next;
        }
    }
}

// A picture as a data URL, as pasted HTML carries it.
inline QString dataUrl(const QImage& image) {
    // The image is saved as PNG into memory through a QBuffer over png, then base64-encoded after
    // the data-URL prefix.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// The pictures of a document, in order, as 32-bit images.
inline QList<QImage> images(const QTextDocument& doc) {
    // Unlike describe, which prints one mark per object character, this yields one image per image
    // fragment; converting to ARGB32 lets tests compare pixels whatever format the resource was
    // stored in.
    QList<QImage> found;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isImageFormat())
                found << doc.resource(QTextDocument::ImageResource, QUrl(f.toImageFormat().name()))
                             .value<QImage>()
                             .convertToFormat(QImage::Format_ARGB32);
        }
    }
    return found;
}

} // namespace rtftest
