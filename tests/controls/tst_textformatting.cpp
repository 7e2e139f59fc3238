/*
 * Tests TextFormatting, the static helpers that read and change the formatting of a QTextCursor
 * selection. Most tests load HTML into a QTextDocument with a fixed default font and pick a range
 * with select(). They then either read a SelectionFormat, whose optional fields are empty when the
 * selection holds more than one value, or apply toggle, setAlignment, setSize, setFamily,
 * setColour or toggleBullets and read the result back. Every read passes kBoxText as the colour
 * for text that names none. The remaining tests cover parsing and showing font sizes per locale,
 * cleaning up the system's family list, plain text of a selection and the offered date texts.
 */
#include "controls/TextFormatting.h"
#include "rtf/Rtf.h"

#include <QFontDatabase>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

using nw::Alignment;
using nw::SelectionFormat;
using nw::TextFormatting;
using Style = nw::TextFormatting::Style;

namespace {

// read() gets this as the fallback colour. Text with no colour reads as it, and text explicitly
// coloured #204060 reads the same, so mixing the two is not a mixed selection.
const QColor kBoxText(0x20, 0x40, 0x60); // the colour of text that names none

// A fixed 10pt default font lets rows expect size 10.0 and family "DejaVu Sans" for unstyled text
// on any machine.
void load(QTextDocument& doc, const QString& html) {
    doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    doc.setHtml(html);
}

// The anchor goes to start and the position to end, so start greater than end gives a backwards
// selection; readsTheSelection uses this to check that direction does not matter.
QTextCursor select(QTextDocument& doc, int start, int end) {
    QTextCursor cursor(&doc);
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    return cursor;
}

// One attribute of a reading; an invalid QVariant for a mixed one.
template <class T> QVariant wrap(const std::optional<T>& value) {
    return value ? QVariant::fromValue(*value) : QVariant();
}

// Maps a row's attribute name to the matching SelectionFormat field as a QVariant, so values of
// different types share one data column. Alignment becomes an int because the rows store
// int(Alignment). An unknown name stops the run through qFatal.
QVariant attribute(const SelectionFormat& f, const QString& name) {
    if (name == u"bold")
        return wrap(f.bold);
    if (name == u"italic")
        return wrap(f.italic);
    if (name == u"underline")
        return wrap(f.underline);
    if (name == u"strike")
        return wrap(f.strike);
    if (name == u"bullet")
        return wrap(f.bullet);
    if (name == u"size")
        return wrap(f.size);
    if (name == u"family")
        return wrap(f.family);
    if (name == u"colour")
        return wrap(f.colour);
    if (name == u"alignment")
        return f.alignment ? QVariant(int(*f.alignment)) : QVariant();
    qFatal("no attribute %s", qPrintable(name));
}

// Picks the optional that belongs to one of the four toggleable styles; a Style value outside
// those four cases yields nullopt.
std::optional<bool> styleOf(const SelectionFormat& f, Style style) {
    switch (style) {
    case Style::Bold:
        return f.bold;
    case Style::Italic:
        return f.italic;
    case Style::Underline:
        return f.underline;
    case Style::Strike:
        return f.strike;
    }
    return std::nullopt;
}

// Reads a single style over the range start to end, with kBoxText as the fallback colour.
std::optional<bool> styleAt(QTextDocument& doc, int start, int end, Style style) {
    return styleOf(TextFormatting::read(select(doc, start, end), kBoxText), style);
}

} // namespace

class tst_textformatting : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsTheSelection_data();
    void readsTheSelection();
    void picturesDoNotMakeASelectionMixed();
    void toggleNegatesAndMixedGetsTheStyle_data();
    void toggleNegatesAndMixedGetsTheStyle();
    void toggleWithoutSelectionSetsWhatIsTypedNext();
    void alignmentReachesEverySelectedParagraph();
    void fontSizeAndColourApplyToTheSelectionOnly();
    void bulletsToggleAndAreSaved();
    void sizeFromText_data();
    void sizeFromText();
    void sizeText();
    void plainTextOfTheSelection();
    void familyList();
    void dateTexts_data();
    void dateTexts();
};

// In "<b>bold</b>plain", positions 0 to 4 are bold and 4 to 9 are plain, so the range 2 to 6
// crosses both and must read as mixed.
void tst_textformatting::readsTheSelection_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QVariant>("expected"); // invalid: mixed

    const QString bold = QStringLiteral("<b>bold</b>plain");
    QTest::newRow("bold run") << bold << 0 << 4 << "bold" << QVariant(true);
    QTest::newRow("plain run") << bold << 4 << 9 << "bold" << QVariant(false);
    QTest::newRow("bold and plain") << bold << 2 << 6 << "bold" << QVariant();
    // An empty selection reads the character before the cursor. At 4 that is the last bold letter,
    // so bold reads true even though plain text follows.
    QTest::newRow("cursor in bold") << bold << 2 << 2 << "bold" << QVariant(true);
    QTest::newRow("cursor after the last bold letter")
        << bold << 4 << 4 << "bold" << QVariant(true);
    QTest::newRow("italic mixed") << "<i>a</i>b" << 0 << 2 << "italic" << QVariant();
    QTest::newRow("underline") << "<u>ab</u>" << 0 << 2 << "underline" << QVariant(true);
    QTest::newRow("strike mixed") << "<s>ab</s>cd" << 0 << 4 << "strike" << QVariant();

    const QString sizes = QStringLiteral("<span style='font-size:14pt'>big</span>small");
    QTest::newRow("one size") << sizes << 0 << 3 << "size" << QVariant(14.0);
    QTest::newRow("sizes mixed") << sizes << 0 << 5 << "size" << QVariant();
    // The unstyled run reads the 10pt default set by load().
    QTest::newRow("default size") << sizes << 3 << 8 << "size" << QVariant(10.0);

    const QString fonts =
        QStringLiteral("<span style=\"font-family:'DejaVu Serif'\">serif</span>sans");
    QTest::newRow("one font") << fonts << 0 << 5 << "family"
                              << QVariant(QStringLiteral("DejaVu Serif"));
    QTest::newRow("fonts mixed") << fonts << 3 << 7 << "family" << QVariant();
    QTest::newRow("default font") << fonts << 5 << 9 << "family"
                                  << QVariant(QStringLiteral("DejaVu Sans"));

    const QString colours = QStringLiteral("<span style='color:#ff0000'>red</span>box");
    QTest::newRow("one colour") << colours << 0 << 3 << "colour" << QVariant(QColor(255, 0, 0));
    QTest::newRow("colours mixed") << colours << 2 << 4 << "colour" << QVariant();
    // "box" carries no colour, so it reads as the fallback kBoxText.
    QTest::newRow("no colour is the box's") << colours << 3 << 6 << "colour" << QVariant(kBoxText);
    QTest::newRow("named box colour is not mixed")
        << QStringLiteral("<span style='color:#204060'>a</span>b") << 0 << 2 << "colour"
        << QVariant(kBoxText);

    // "one" takes positions 0 to 3, "two" 4 to 7 and "six" 8 to 11. So 5 lies in "two", 9 to 10
    // lies in "six", and 1 to 6 spans the centred and the right-aligned paragraph. Ending at 4
    // already reaches the first position of "two".
    const QString paragraphs =
        QStringLiteral("<p align=center>one</p><p align=right>two</p><p>six</p>");
    QTest::newRow("centred") << paragraphs << 0 << 3 << "alignment"
                             << QVariant(int(Alignment::Center));
    QTest::newRow("right") << paragraphs << 5 << 5 << "alignment"
                           << QVariant(int(Alignment::Right));
    QTest::newRow("left by default")
        << paragraphs << 9 << 10 << "alignment" << QVariant(int(Alignment::Left));
    QTest::newRow("alignments mixed") << paragraphs << 1 << 6 << "alignment" << QVariant();
    // As a change would: the paragraph the selection ends at counts.
    QTest::newRow("ending at the next paragraph")
        << paragraphs << 0 << 4 << "alignment" << QVariant();
    QTest::newRow("justified") << QStringLiteral("<p align=justify>one</p>") << 0 << 0
                               << "alignment" << QVariant(int(Alignment::Justify));
    QTest::newRow("no bullet") << paragraphs << 0 << 3 << "bullet" << QVariant(false);
    QTest::newRow("bullet") << QStringLiteral("<ul><li>one</li></ul>") << 0 << 3 << "bullet"
                            << QVariant(true);
    // Only disc-style bullet lists count; an ordered list reads as no bullet.
    QTest::newRow("numbers are not bullets")
        << QStringLiteral("<ol><li>one</li></ol>") << 0 << 3 << "bullet" << QVariant(false);
    QTest::newRow("bullets mixed")
        << QStringLiteral("<ul><li>one</li></ul><p>two</p>") << 0 << 6 << "bullet" << QVariant();
}

void tst_textformatting::readsTheSelection() {
    QFETCH(QString, html);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, attribute);
    QFETCH(QVariant, expected);
    QTextDocument doc;
    load(doc, html);
    const QVariant got =
        ::attribute(TextFormatting::read(select(doc, start, end), kBoxText), attribute);
    QCOMPARE(got, expected);
    // The direction of the selection does not matter.
    QCOMPARE(::attribute(TextFormatting::read(select(doc, end, start), kBoxText), attribute),
             expected);
}

// The five positions are "ab", the picture and "cd". The picture's own format sets neither size
// nor weight and the default is 9pt, so reading 20 and bold shows that the picture is left out of
// the reading.
void tst_textformatting::picturesDoNotMakeASelectionMixed() {
    QTextDocument doc;
    doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    QTextCursor cursor(&doc);
    QTextCharFormat big;
    big.setFontPointSize(20);
    big.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral("ab"), big);
    QTextImageFormat picture;
    picture.setName(QStringLiteral("picture"));
    cursor.insertImage(picture);
    cursor.insertText(QStringLiteral("cd"), big);
    const SelectionFormat f = TextFormatting::read(select(doc, 0, 5), kBoxText);
    QCOMPARE(f.size, std::optional<double>(20));
    QCOMPARE(f.bold, std::optional<bool>(true));
}

// For each style, plain text gains it, fully styled text loses it, and half-styled text gains it
// throughout instead of losing it. The style is stored as an int and converted back in the test.
void tst_textformatting::toggleNegatesAndMixedGetsTheStyle_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("after");
    const std::pair<Style, const char*> styles[] = {
        {Style::Bold, "b"}, {Style::Italic, "i"}, {Style::Underline, "u"}, {Style::Strike, "s"}};
    for (const auto& [style, tag] : styles) {
        const QString styled = QStringLiteral("<%1>abcd</%1>").arg(QLatin1String(tag));
        const QString half = QStringLiteral("<%1>ab</%1>cd").arg(QLatin1String(tag));
        QTest::addRow("%s: plain", tag) << QStringLiteral("abcd") << int(style) << true;
        QTest::addRow("%s: styled", tag) << styled << int(style) << false;
        QTest::addRow("%s: mixed", tag) << half << int(style) << true;
    }
}

void tst_textformatting::toggleNegatesAndMixedGetsTheStyle() {
    QFETCH(QString, html);
    QFETCH(int, style);
    QFETCH(bool, after);
    const auto s = Style(style);
    QTextDocument doc;
    // Wrapping in "x" and "y" puts the four styled letters at 1 to 5, with one neighbour on each
    // side to catch a change that spills outside the selection.
    load(doc, QStringLiteral("x") + html + QStringLiteral("y"));
    const std::optional<bool> outsideBefore = styleAt(doc, 0, 1, s);
    QTextCursor cursor = select(doc, 1, 5);
    TextFormatting::toggle(cursor, s);
    QCOMPARE(styleAt(doc, 1, 5, s), std::optional<bool>(after));
    // Only the selection changes.
    QCOMPARE(styleAt(doc, 0, 1, s), outsideBefore);
    // "y" was never styled, so it must still read false.
    QCOMPARE(styleAt(doc, 5, 6, s), std::optional<bool>(false));
    // And a second toggle takes it back off (or on).
    TextFormatting::toggle(cursor, s);
    // The same cursor toggled again flips the whole range: a row expecting true now reads false,
    // and one expecting false now reads true.
    QCOMPARE(styleAt(doc, 1, 5, s), std::optional<bool>(!after));
}

// With no selection, toggle changes only the format the cursor will type with. read() at the
// cursor already reports bold, the typed "BOLD" at 5 to 9 is bold, and the earlier 0 to 5 stays
// plain.
void tst_textformatting::toggleWithoutSelectionSetsWhatIsTypedNext() {
    QTextDocument doc;
    load(doc, QStringLiteral("plain"));
    QTextCursor cursor(&doc);
    cursor.movePosition(QTextCursor::End);
    TextFormatting::toggle(cursor, Style::Bold);
    QCOMPARE(TextFormatting::read(cursor, kBoxText).bold, std::optional<bool>(true));
    cursor.insertText(QStringLiteral("BOLD"));
    QCOMPARE(styleAt(doc, 5, 9, Style::Bold), std::optional<bool>(true));
    QCOMPARE(styleAt(doc, 0, 5, Style::Bold), std::optional<bool>(false));
}

// Positions are as in the readsTheSelection paragraphs. The range 1 to 5 touches "one" and "two",
// so both are centred and 0 to 7 reads centred. Right-aligning "six" then makes 0 to 9 mixed, and
// a range over all three paragraphs sets Left on each of them.
void tst_textformatting::alignmentReachesEverySelectedParagraph() {
    QTextDocument doc;
    load(doc, QStringLiteral("<p>one</p><p>two</p><p>six</p>"));
    QTextCursor cursor = select(doc, 1, 5);
    TextFormatting::setAlignment(cursor, Alignment::Center);
    const auto at = [&doc](int start, int end) {
        return TextFormatting::read(select(doc, start, end), kBoxText).alignment;
    };
    QCOMPARE(at(0, 7), std::optional(Alignment::Center));
    QCOMPARE(at(9, 9), std::optional(Alignment::Left));
    cursor = select(doc, 9, 9);
    TextFormatting::setAlignment(cursor, Alignment::Right);
    QCOMPARE(at(9, 9), std::optional(Alignment::Right));
    QCOMPARE(at(0, 9), std::optional<Alignment>());
    cursor = select(doc, 0, 11);
    TextFormatting::setAlignment(cursor, Alignment::Left);
    QCOMPARE(at(0, 11), std::optional(Alignment::Left));
}

// Size, family and colour go on 2 to 4 only. Over 0 to 6 all three read as mixed, and 4 to 6 falls
// back to the 10pt default and to kBoxText.
void tst_textformatting::fontSizeAndColourApplyToTheSelectionOnly() {
    QTextDocument doc;
    load(doc, QStringLiteral("abcdef"));
    QTextCursor cursor = select(doc, 2, 4);
    TextFormatting::setSize(cursor, 14);
    TextFormatting::setFamily(cursor, QStringLiteral("DejaVu Serif"));
    TextFormatting::setColour(cursor, QColor(0, 128, 0));
    const SelectionFormat inside = TextFormatting::read(select(doc, 2, 4), kBoxText);
    QCOMPARE(inside.size, std::optional<double>(14));
    QCOMPARE(inside.family, std::optional(QStringLiteral("DejaVu Serif")));
    QCOMPARE(inside.colour, std::optional(QColor(0, 128, 0)));
    const SelectionFormat all = TextFormatting::read(select(doc, 0, 6), kBoxText);
    QVERIFY(!all.size && !all.family && !all.colour);
    const SelectionFormat outside = TextFormatting::read(select(doc, 4, 6), kBoxText);
    QCOMPARE(outside.size, std::optional<double>(10));
    QCOMPARE(outside.colour, std::optional(kBoxText));
}

// Plain text gives three paragraphs: "one" at 0 to 3, "two" at 4 to 7 and "six" at 8 to 11. The
// range 0 to 5 reaches the first two, so "six" at 9 must stay without bullets. findLosses is
// checked first so that any loss found at the end comes from the bullets.
void tst_textformatting::bulletsToggleAndAreSaved() {
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("one\ntwo\nsix"));
    QCOMPARE(nw::rtf::findLosses(doc), nw::rtf::Losses());
    const auto bullets = [](QTextDocument& d, int start, int end) {
        return TextFormatting::read(select(d, start, end), kBoxText).bullet;
    };
    QTextCursor cursor = select(doc, 0, 5);
    TextFormatting::toggleBullets(cursor);
    QCOMPARE(bullets(doc, 0, 5), std::optional(true));
    QCOMPARE(bullets(doc, 9, 9), std::optional(false));
    // toggleBullets makes a disc list, which is also the only kind read() counts as a bullet.
    QCOMPARE(doc.begin().textList()->format().style(), QTextListFormat::ListDisc);

    // Stored and read back as bullets.
    QTextDocument reread;
    // A round trip through rtf::write and rtf::read must keep the same paragraphs bulleted.
    nw::rtf::read(nw::rtf::write(doc), reread);
    QCOMPARE(bullets(reread, 0, 5), std::optional(true));
    QCOMPARE(bullets(reread, 9, 9), std::optional(false));

    // A mixed selection gets bullets throughout.
    cursor = select(doc, 5, 9);
    TextFormatting::toggleBullets(cursor);
    QCOMPARE(bullets(doc, 0, 11), std::optional(true));
    // Bullets are list formatting, not inserted characters, so the plain text is unchanged.
    QCOMPARE(doc.toPlainText(), QStringLiteral("one\ntwo\nsix"));

    // All bulleted: off again, with no indent left behind.
    cursor = select(doc, 0, 11);
    TextFormatting::toggleBullets(cursor);
    QCOMPARE(bullets(doc, 0, 11), std::optional(false));
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QVERIFY(!b.textList());
        // Removing the list must also clear the indent, or the paragraphs would stay shifted once
        // saved.
        QCOMPARE(b.blockFormat().indent(), 0);
    }
    QCOMPARE(nw::rtf::findLosses(doc), nw::rtf::Losses());
}

// An expected 0 stands for no result (nullopt). Accepted sizes run from 1 to 1638 and snap to half
// points. Parsing follows the given locale's decimal separator, refuses group separators, signs,
// words, trailing letters and "inf", and ignores blanks around the number.
void tst_textformatting::sizeFromText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("expected"); // 0: not a size
    QTest::newRow("whole") << "14"
                           << "en_US" << 14.0;
    QTest::newRow("first keystroke") << "1"
                                     << "en_US" << 1.0;
    QTest::newRow("blanks") << " 12 "
                            << "en_US" << 12.0;
    QTest::newRow("half") << "10.5"
                          << "en_US" << 10.5;
    QTest::newRow("locale decimal comma") << "10,5"
                                          << "de_DE" << 10.5;
    // Snapping to half points turns 10.3 into 10.5.
    QTest::newRow("to half points") << "10.3"
                                    << "en_US" << 10.5;
    QTest::newRow("largest") << "1638"
                             << "en_US" << 1638.0;
    // One above the largest accepted size gives no result rather than being clamped.
    QTest::newRow("too large") << "1639"
                               << "en_US" << 0.0;
    QTest::newRow("zero") << "0"
                          << "en_US" << 0.0;
    QTest::newRow("below one") << "0.9"
                               << "en_US" << 0.0;
    QTest::newRow("negative") << "-12"
                              << "en_US" << 0.0;
    QTest::newRow("grouped") << "1,000"
                             << "en_US" << 0.0;
    QTest::newRow("word") << "big"
                          << "en_US" << 0.0;
    QTest::newRow("empty") << ""
                           << "en_US" << 0.0;
    QTest::newRow("trailing letters") << "14x"
                                      << "en_US" << 0.0;
    QTest::newRow("not finite") << "inf"
                                << "en_US" << 0.0;
}

// value_or(0) maps a missing result onto the data column's 0.
void tst_textformatting::sizeFromText() {
    QFETCH(QString, text);
    QFETCH(QString, locale);
    QFETCH(double, expected);
    const std::optional<double> got = TextFormatting::sizeFromText(text, QLocale(locale));
    QCOMPARE(got.value_or(0), expected);
}

// Whole sizes show no decimals, halves use the locale's decimal separator, and the largest size
// survives being shown and read again.
void tst_textformatting::sizeText() {
    const QLocale en(QStringLiteral("en_US"));
    QCOMPARE(TextFormatting::sizeText(10, en), QStringLiteral("10"));
    QCOMPARE(TextFormatting::sizeText(10.5, en), QStringLiteral("10.5"));
    QCOMPARE(TextFormatting::sizeText(1638, en), QStringLiteral("1638"));
    QCOMPARE(TextFormatting::sizeText(10.5, QLocale(QStringLiteral("de_DE"))),
             QStringLiteral("10,5"));
    // What is shown reads back as the same size.
    QCOMPARE(TextFormatting::sizeFromText(TextFormatting::sizeText(1638, en), en),
             std::optional<double>(1638));
}

// Bracketed foundry suffixes are dropped, including "[URW ]" with its inner blank. Names then
// merge ignoring case, so "nimbus sans" and the three Nimbus entries give one name. They sort
// ignoring case with numbers compared by value, so "Font 9" comes before "Font 10". A name that is
// only a bracket, "[bracketed]", is kept whole.
void tst_textformatting::familyList() {
    // Foundries as fontconfig appends them, cases and order of a real list.
    const QStringList system{
        QStringLiteral("Nimbus Sans [urw]"),
        QStringLiteral("C059 [UKWN]"),
        QStringLiteral("Nimbus Sans [URW ]"),
        QStringLiteral("DejaVu Sans"),
        QStringLiteral("C059 [urw]"),
        QStringLiteral("Nimbus Sans [UKWN]"),
        QStringLiteral("nimbus sans"),
        QStringLiteral("Font 10"),
        QStringLiteral("Font 9"),
        QStringLiteral("abc"),
        QStringLiteral("[bracketed]"),
    };
    QCOMPARE(
        TextFormatting::familyList(system, QLocale(QLocale::English)),
        (QStringList{QStringLiteral("[bracketed]"), QStringLiteral("abc"), QStringLiteral("C059"),
                     QStringLiteral("DejaVu Sans"), QStringLiteral("Font 9"),
                     QStringLiteral("Font 10"), QStringLiteral("Nimbus Sans")}));
    // This machine's own list: every family once, none with a foundry.
    const QStringList here = TextFormatting::familyList(QFontDatabase::families());
    QVERIFY(!here.isEmpty());
    for (const QString& family : here) {
        QVERIFY2(!family.endsWith(QLatin1Char(']')), qPrintable(family));
        QCOMPARE(here.count(family), 1);
    }
}

// The document holds "one", a picture, a paragraph break, then "two", a line separator and "a", a
// non-breaking space and "b". plainText drops the picture, turns both breaks into "\n" and the
// non-breaking space into a plain space. The range 1 to 2 gives "n", and an empty selection gives
// an empty string.
void tst_textformatting::plainTextOfTheSelection() {
    QTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.insertText(QStringLiteral("one"));
    QTextImageFormat picture;
    picture.setName(QStringLiteral("picture"));
    cursor.insertImage(picture);
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("two") + QChar(QChar::LineSeparator) + QStringLiteral("a") +
                      QChar(QChar::Nbsp) + QStringLiteral("b"));
    cursor.select(QTextCursor::Document);
    QCOMPARE(TextFormatting::plainText(cursor), QStringLiteral("one\ntwo\na b"));
    QCOMPARE(TextFormatting::plainText(select(doc, 1, 2)), QStringLiteral("n"));
    QCOMPARE(TextFormatting::plainText(select(doc, 2, 2)), QString());
}

// Each row gives the locale's expected short and long time. In en_US the short time is 24-hour
// with an unpadded hour, while the long time uses the locale's 12-hour form with AM or PM.
void tst_textformatting::dateTexts_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("shortTime");
    // The wall clock's time: no time zone after it.
    QTest::addColumn<QString>("longTime");
    QTest::newRow("en_US afternoon") << "en_US" << QTime(14, 5, 9) << "14:05"
                                     << "2:05:09 PM";
    QTest::newRow("en_US morning") << "en_US" << QTime(9, 5, 0) << "9:05"
                                   << "9:05:00 AM";
    QTest::newRow("de_DE morning") << "de_DE" << QTime(9, 5, 0) << "09:05"
                                   << "09:05:00";
    QTest::newRow("fi_FI") << "fi_FI" << QTime(21, 30, 0) << "21.30"
                           << "21.30.00";
    QTest::newRow("C") << "C" << QTime(23, 59, 59) << "23:59"
                       << "23:59:59";
}

void tst_textformatting::dateTexts() {
    QFETCH(QString, locale);
    QFETCH(QTime, time);
    QFETCH(QString, shortTime);
    QFETCH(QString, longTime);
    const QLocale l(locale);
    // The day and month of this fixed date differ, so the day-first order of texts 3 and 4 cannot
    // be confused with month-first.
    const QDate date(2026, 3, 7);
    const QStringList texts = TextFormatting::dateTexts(QDateTime(date, time), l);
    // There are seven choices in fixed order: short date with long time, long date, short date,
    // two numeric day-first forms with a two-digit and a four-digit year that do not follow the
    // locale, then the short time and the long time.
    QCOMPARE(texts.size(), 7);
    QCOMPARE(texts[0], l.toString(date, QLocale::ShortFormat) + QLatin1Char(' ') + longTime);
    QCOMPARE(texts[1], l.toString(date, QLocale::LongFormat));
    QCOMPARE(texts[2], l.toString(date, QLocale::ShortFormat));
    QCOMPARE(texts[3], QStringLiteral("07/03/26"));
    QCOMPARE(texts[4], QStringLiteral("07/03/2026"));
    QCOMPARE(texts[5], shortTime);
    QCOMPARE(texts[6], longTime);
}

QTEST_MAIN(tst_textformatting)
#include "tst_textformatting.moc"
