/*
 * Reads and changes the character and paragraph formats of a QTextDocument through a QTextCursor
 * for the formatting toolbar. It also provides the text helpers the toolbar needs for sizes, font
 * names, plain-text copies and date entries. read walks the selection's fragments and paragraphs
 * and folds each attribute into a Common, which keeps a shared value or turns mixed. toggle and
 * toggleBullets call read first to decide between on and off. Each setter builds a one-property
 * format and merges it, so the other properties of the selected text stay as they were.
 */
#include "controls/TextFormatting.h"

#include "data/StoredText.h"

#include <QCollator>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>

#include <algorithm>
#include <cmath>
#include <functional>

namespace nw {

namespace {

// One attribute over the runs of a selection: the common value, or nullopt
// once two runs differ.
template <class T> class Common {
public:
    // Only the first value is stored, and any later different value empties value_ for good. For
    // example, adding true, true, false, true gives nullopt, while adding true, true gives true.
    void add(const T& value) {
        if (!seen_)
            value_ = value;
        else if (value_ && !(*value_ == value))
            value_.reset();
        seen_ = true;
    }
    // Tells an empty reading apart from a mixed one, since value() is nullopt for both.
    bool seen() const { return seen_; }
    std::optional<T> value() const { return value_; }

private:
    bool seen_ = false;
    std::optional<T> value_;
};

struct CharReading {
    Common<bool> bold, italic, underline, strike;
    Common<double> size;
    Common<QString> family;
    Common<QColor> colour;

    void add(const QTextCharFormat& f, const QTextDocument& doc, const QColor& textColour) {
        // The font is resolved against the document's default font, so a run that names no size or
        // family reads as the default's.
        const QFont font = f.font().resolve(doc.defaultFont());
        bold.add(font.bold());
        italic.add(font.italic());
        // Underline may be set on the char format or on its font, and either one counts.
        underline.add(f.fontUnderline() || font.underline());
        strike.add(font.strikeOut());
        // A font sized in pixels is converted at 0.75 points per pixel, so 16 px reads as 12
        // points.
        size.add(font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75);
        family.add(font.family());
        // A run with no foreground brush reads as the box's text colour. toRgb makes colours given
        // in other colour specs compare equal to the same RGB value.
        colour.add(f.foreground().style() == Qt::NoBrush ? textColour.toRgb()
                                                         : f.foreground().color().toRgb());
    }
};

Alignment alignmentOf(const QTextBlockFormat& f) {
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    // A block with no horizontal alignment, or with left or leading alignment, falls through to
    // Left.
    if (a & Qt::AlignJustify)
        return Alignment::Justify;
    if (a & Qt::AlignHCenter)
        return Alignment::Center;
    if (a & Qt::AlignRight)
        return Alignment::Right;
    return Alignment::Left;
}

bool isBullet(const QTextBlock& block) {
    const QTextList* list = block.textList();
    if (!list)
        return false;
    // Only disc, circle and square lists count, so a numbered list reads as not bulleted.
    const QTextListFormat::Style style = list->format().style();
    return style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
           style == QTextListFormat::ListSquare;
}

// The paragraphs a block format change reaches: from the selection's first
// to its last, as QTextCursor::mergeBlockFormat counts them.
void forEachBlock(const QTextCursor& cursor, const std::function<void(const QTextBlock&)>& fn) {
    const QTextDocument* doc = cursor.document();
    // A selection that ends at the very start of a paragraph still reaches that paragraph. Without
    // a selection, only the cursor's paragraph is visited.
    const QTextBlock last = doc->findBlock(cursor.selectionEnd());
    for (QTextBlock b = doc->findBlock(cursor.selectionStart()); b.isValid(); b = b.next()) {
        fn(b);
        if (b == last)
            break;
    }
}

std::optional<bool> currentStyle(const SelectionFormat& now, TextFormatting::Style style) {
    switch (style) {
    case TextFormatting::Style::Bold:
        return now.bold;
    case TextFormatting::Style::Italic:
        return now.italic;
    case TextFormatting::Style::Underline:
        return now.underline;
    case TextFormatting::Style::Strike:
        return now.strike;
    }
    // Reached only for a value outside the four styles.
    return std::nullopt;
}

} // namespace

SelectionFormat TextFormatting::read(const QTextCursor& cursor, const QColor& textColour) {
    SelectionFormat result;
    // A box being filled anew has no cursor for a moment, and says so.
    if (cursor.isNull())
        return result;
    const QTextDocument* doc = cursor.document();
    if (!doc)
        return result;
    CharReading chars;
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    // Character formats come from the selected runs only when there is a selection. A fragment
    // that lies partly inside the selection counts whole.
    if (start != end) {
        forEachBlock(cursor, [&](const QTextBlock& block) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (fragment.position() >= end)
                    break;
                // Pictures carry no font of their own.
                if (fragment.position() + fragment.length() <= start ||
                    fragment.charFormat().isImageFormat())
                    continue;
                chars.add(fragment.charFormat(), *doc, textColour);
            }
        });
    }
    // Falling back to the cursor's own format gives the format of what would be typed at that
    // point.
    if (!chars.bold.seen()) // no selection, or only pictures and line ends
        chars.add(cursor.charFormat(), *doc, textColour);

    result.bold = chars.bold.value();
    result.italic = chars.italic.value();
    result.underline = chars.underline.value();
    result.strike = chars.strike.value();
    result.size = chars.size.value();
    result.family = chars.family.value();
    result.colour = chars.colour.value();

    // Paragraph values are read even without a selection, from the cursor's own paragraph.
    Common<Alignment> alignment;
    Common<bool> bullet;
    forEachBlock(cursor, [&](const QTextBlock& block) {
        alignment.add(alignmentOf(block.blockFormat()));
        bullet.add(isBullet(block));
    });
    result.alignment = alignment.value();
    result.bullet = bullet.value();
    return result;
}

void TextFormatting::toggle(QTextCursor& cursor, Style style) {
    // The colour passed here does not affect the result. A mixed value counts as off, so a
    // half-bold selection becomes bold throughout, and a fully bold one loses bold.
    const bool on = !currentStyle(read(cursor, Qt::black), style).value_or(false);
    QTextCharFormat change;
    switch (style) {
    case Style::Bold:
        change.setFontWeight(on ? QFont::Bold : QFont::Normal);
        break;
    case Style::Italic:
        change.setFontItalic(on);
        break;
    case Style::Underline:
        change.setFontUnderline(on);
        break;
    case Style::Strike:
        change.setFontStrikeOut(on);
        break;
    }
    // Only the one property set in change is merged, and the rest of each run's format stays.
    cursor.mergeCharFormat(change);
}

void TextFormatting::setAlignment(QTextCursor& cursor, Alignment alignment) {
    QTextBlockFormat change;
    switch (alignment) {
    case Alignment::Left:
        change.setAlignment(Qt::AlignLeft);
        break;
    case Alignment::Right:
        change.setAlignment(Qt::AlignRight);
        break;
    case Alignment::Center:
        change.setAlignment(Qt::AlignHCenter);
        break;
    case Alignment::Justify:
        change.setAlignment(Qt::AlignJustify);
        break;
    }
    // Merged into every paragraph the selection touches, which are the same paragraphs
    // forEachBlock visits.
    cursor.mergeBlockFormat(change);
}

void TextFormatting::setFamily(QTextCursor& cursor, const QString& family) {
    QTextCharFormat change;
    // A single family replaces any list of families the text had.
    change.setFontFamilies(QStringList{family});
    cursor.mergeCharFormat(change);
}

void TextFormatting::setSize(QTextCursor& cursor, double points) {
    QTextCharFormat change;
    change.setFontPointSize(points);
    cursor.mergeCharFormat(change);
}

void TextFormatting::setColour(QTextCursor& cursor, const QColor& colour) {
    QTextCharFormat change;
    change.setForeground(colour);
    cursor.mergeCharFormat(change);
}

void TextFormatting::toggleBullets(QTextCursor& cursor) {
    // Mixed bullets, or no bullets at all, take the branch that adds them.
    const bool allBulleted = read(cursor, Qt::black).bullet.value_or(false);
    // The edit block makes the whole change a single undo step.
    cursor.beginEditBlock();
    if (allBulleted) {
        forEachBlock(cursor, [](const QTextBlock& block) {
            QTextList* list = block.textList();
            if (!list)
                return;
            // Leaving the list would add its indent to the paragraph's.
            const int indent = block.blockFormat().indent();
            // remove takes the paragraph out of its list. The paragraph's format is then read
            // again and the saved indent is written back.
            list->remove(block);
            QTextBlockFormat format = block.blockFormat();
            format.setIndent(indent);
            QTextCursor(block).setBlockFormat(format);
        });
    } else {
        QTextListFormat list;
        list.setStyle(QTextListFormat::ListDisc);
        list.setIndent(1);
        // createList gathers the selected paragraphs into one new disc list, indented one level.
        cursor.createList(list);
    }
    cursor.endEditBlock();
}

std::optional<double> TextFormatting::sizeFromText(const QString& text, const QLocale& locale) {
    const auto points = forms::numberFromText(text, locale);
    // The range is checked before rounding, so 0.9 and 1638.2 are refused. Accepted values are
    // rounded to the nearest half point, so 10.3 becomes 10.5 and 10.2 becomes 10.
    if (!points || *points < kMinSize || *points > kMaxSize)
        return std::nullopt;
    // The page stores half points; what is shown is what is saved.
    return std::round(*points * 2) / 2;
}

QStringList TextFormatting::familyList(const QStringList& systemFamilies, const QLocale& locale) {
    QStringList families;
    QSet<QString> seen;
    for (const QString& system : systemFamilies) {
        QString family = system;
        // fontconfig names the foundry when one family comes from several.
        const qsizetype open = family.lastIndexOf(QLatin1String(" ["));
        // open > 0 keeps whole a name that begins with " [", while "Arial [Monotype]" becomes
        // "Arial".
        if (open > 0 && family.endsWith(QLatin1Char(']')))
            family.truncate(open);
        family = family.trimmed();
        // Duplicates are matched case-folded, so the first spelling met is the one listed.
        if (family.isEmpty() || seen.contains(family.toCaseFolded()))
            continue;
        seen.insert(family.toCaseFolded());
        families << family;
    }
    QCollator order(locale);
    order.setCaseSensitivity(Qt::CaseInsensitive);
    // Numeric mode sorts "Font 2" before "Font 10".
    order.setNumericMode(true);
    // A stable sort keeps the system's order among names the collator treats as equal.
    std::stable_sort(families.begin(), families.end(),
                     [&](const QString& a, const QString& b) { return order.compare(a, b) < 0; });
    return families;
}

QString TextFormatting::sizeText(double points, const QLocale& locale) {
    QLocale own = locale;
    // Without group separators, 1638 shows as "1638". The 'g' format with six digits drops
    // trailing zeros, so 12 shows as "12" and 10.5 as "10.5".
    own.setNumberOptions(QLocale::OmitGroupSeparator);
    return own.toString(points, 'g', 6);
}

QString TextFormatting::plainText(const QTextCursor& cursor) {
    QString text = cursor.selection().toPlainText();
    // Pictures, held in the document as object replacement characters, are dropped rather than
    // copied.
    text.remove(QChar::ObjectReplacementCharacter);
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    // Non-breaking spaces become ordinary spaces in the copy.
    text.replace(QChar::Nbsp, QLatin1Char(' '));
    return text;
}

QString TextFormatting::shortTime24(const QTime& time, const QLocale& locale) {
    // The locale's hours, separator and minutes, without AM/PM or seconds.
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    // The first h or H in the locale's short format marks where the hours start. Without one, the
    // fixed "HH:mm" pattern is used.
    qsizetype hour = -1;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format.at(i) == u'h' || format.at(i) == u'H') {
            hour = i;
            break;
        }
    }
    QString pattern = QStringLiteral("HH:mm");
    if (hour >= 0) {
        qsizetype hourEnd = hour;
        while (hourEnd < format.size() &&
               (format.at(hourEnd) == u'h' || format.at(hourEnd) == u'H'))
            ++hourEnd;
        // Whatever lies between the hours and the first m after them is kept as the separator. For
        // example, "h:mm AP" gives "H:mm", so 3:05 PM shows as "15:05".
        const qsizetype minute = format.indexOf(u'm', hourEnd);
        // A single h becomes a single H, so 9:05 shows as "9:05" rather than "09:05". If no m
        // follows the hours, "HH:mm" stays.
        if (minute >= 0)
            pattern = (hourEnd - hour >= 2 ? QStringLiteral("HH") : QStringLiteral("H")) +
                      format.mid(hourEnd, minute - hourEnd) + QStringLiteral("mm");
    }
    // H and HH in a QTime pattern are 24-hour fields, and the AM/PM part of the locale's format
    // was not copied, so the result has no AM/PM.
    return locale.toString(time, pattern);
}

QStringList TextFormatting::dateTexts(const QDateTime& at, const QLocale& locale) {
    const QDate date = at.date();
    const QTime time = at.time();
    // The long time is worked out once and used both in the first entry and in the last.
    const QString longTime = forms::shownTime(time, locale);
    // Entries four and five use fixed day/month/year patterns whatever the locale. The other
    // entries follow the locale's own formats.
    return QStringList{
        locale.toString(date, QLocale::ShortFormat) + QLatin1Char(' ') + longTime,
        locale.toString(date, QLocale::LongFormat),
        locale.toString(date, QLocale::ShortFormat),
        date.toString(QStringLiteral("dd/MM/yy")),
        date.toString(QStringLiteral("dd/MM/yyyy")),
        shortTime24(time, locale),
        longTime,
    };
}

} // namespace nw
