// Writing RTF: what the writer stores reads back the same, here and in
// other RTF readers, and anything else is reduced to that before a save.
#include "RtfTestUtil.h"
#include "rtf/Rtf.h"

#include <QBuffer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextTable>

using namespace nw;
using rtftest::dataUrl;
using rtftest::describe;
using rtftest::Detail;
using rtftest::images;

namespace {

// A 4x3 opaque picture in which red grows with x and green with y, so every pixel differs and a
// mirrored copy (flipped top to bottom) is a different image.
QImage testImage() {
    QImage image(4, 3, QImage::Format_ARGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixel(x, y, qRgba(60 * x, 80 * y, 200, 255));
    return image;
}

// Every character of `before` but blanks is in `after`, in order.
bool keepsText(const QString& before, const QString& after) {
    // Each non-blank character of `before` is searched from just after the previous match, so
    // order matters but extra text is allowed: "one" is found in "1.\tone", while "ba" is not
    // found in "ab".
    qsizetype at = 0;
    for (const QChar c : before) {
        if (c.isSpace() || c == QChar::ObjectReplacementCharacter)
            continue;
        at = after.indexOf(c, at);
        if (at < 0)
            return false;
        ++at;
    }
    return true;
}

// Writes, reads back and describes the result, or returns "read failed" when the input is not
// taken as RTF or reports any problem; returning a string lets QCOMPARE print both sides on a
// mismatch.
QString readBack(const QTextDocument& doc, Detail detail = Detail::Fonts) {
    QTextDocument back;
    const rtf::ReadResult result = rtf::read(rtf::write(doc), back);
    if (!result.rtf || !result.ok())
        return QStringLiteral("read failed");
    return describe(back, detail);
}

} // namespace

class tst_rtfwriter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void outputIsSevenBitRichEditRtf();
    void bulletsAreWrittenAsRichEditWritesThem();
    void picturesRoundTrip();
    void pictureWithoutDataIsNotWritten();
    void selectionCarriesItsPictures();
    void normalize_data();
    void normalize();
    void framesAndTablesAreFlattened();
    void anotherReaderKeepsTheFormatting();
};

// Each row is a page in rtftest::build's format that must survive a write and a read unchanged.
void tst_rtfwriter::roundTrip_data() {
    QTest::addColumn<QString>("page");
    auto row = [](const char* name, const char* page) {
        QTest::newRow(name) << QString::fromUtf8(page);
    };
    row("plain", "l []Hello world");
    row("styles", "l []a[b]b[i]i[u]u[s]s[b i u s]all[]z");
    row("colours", "l [fg=#ff0000]red[bg=#ffff00]marked[fg=#123456 bg=#abcdef]both[]none");
    row("fonts and sizes", "l [f=Courier_New 15.5pt]mono[f=Times_New_Roman 8pt]small[72pt]big");
    row("font with a non-latin name", "l [f=\u5fae\u8f6f\u96c5\u9ed1]chinese name");
    row("alignment", "l []left | c []centre | r []right | j []justified");
    row("bullets", "l* []one | l* [b]two | l []plain | c* []again");
    row("line breaks and tabs", "l []a\\nb\\tc\\t\\td");
    // The writer must escape backslash and braces, or they would be read as control words and
    // groups.
    row("characters rtf uses", "l []back\\slash {braces} semi;colon");
    // Digits, spaces and dashes right after a format change check that a control word is ended, so
    // the text is neither taken as its parameter nor eaten as its delimiter.
    row("text after control words", "l [b]1[]23[b] space[] -dash\\t9\\t tab");
    row("western characters", "l []\u00e9\u00e8\u20ac\u0153\u00ff\u2026\u201c\u201d");
    // Characters beyond U+FFFF have to be written as surrogate pairs.
    row("other characters", "l []\u03a9\u4e2d\u0436\u05d0\U0001F4A9\U00010348");
    row("special spaces", "l []a\u00a0b\u00adc\u2011d");
    row("empty paragraphs", "l  | l []a | l  | l  | l []b | l ");
    row("empty document", "l ");
    row("everything at once",
        "c* [b i f=Georgia 20pt fg=#008000 bg=#fff0f0]x\\ny\\tz | r [u s 9pt]\u00e9\u03a9");
}

// Checks that the formatting, fonts included, survives a round trip, that a second save equals the
// first, and that none of these pages is reported as losing anything.
void tst_rtfwriter::roundTrip() {
    QFETCH(QString, page);
    QTextDocument doc;
    rtftest::build(page, doc);
    const QString expected = describe(doc, Detail::Fonts);
    QCOMPARE(readBack(doc), expected);
    // Saving a page read back changes nothing.
    QTextDocument back;
    rtf::read(rtf::write(doc), back);
    QCOMPARE(rtf::write(back), rtf::write(doc));
    QCOMPARE(rtf::findLosses(doc), rtf::Losses());
}

void tst_rtfwriter::outputIsSevenBitRichEditRtf() {
    QTextDocument doc;
    // The second run's braces must be escaped.
    rtftest::build(QStringLiteral("l []\u00e9 \u03a9 \U0001F4A9 [fg=#ff0000]{x}"), doc);
    const QString out = rtf::write(doc);
    for (const QChar c : out)
        QVERIFY2(c.unicode() < 0x80, qPrintable(out));
    QVERIFY(out.startsWith(QLatin1String("{\\rtf1\\ansi\\ansicpg1252\\deff0")));
    QVERIFY(out.contains(QLatin1String("{\\fonttbl{\\f0\\fnil\\fcharset0 ")));
    QVERIFY(out.contains(QLatin1String("{\\colortbl ;\\red255\\green0\\blue0;}")));
    QVERIFY(out.contains(QLatin1String("\\uc1")));
    QVERIFY(out.contains(QLatin1String("\\'e9")));
    QVERIFY(out.contains(QLatin1String("\\u937?")));
    QVERIFY(out.contains(QLatin1String("\\u-10179?\\u-9047?")));
    QVERIFY(out.contains(QLatin1String("\\{x\\}")));
    QVERIFY(out.endsWith(QLatin1String("\\par\n}")));
    // The character after a backslash is skipped so escaped braces are not counted; groups must
    // balance to zero at the end.
    int depth = 0;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out[i] == QLatin1Char('\\'))
            ++i;
        else if (out[i] == QLatin1Char('{'))
            ++depth;
        else if (out[i] == QLatin1Char('}'))
            QVERIFY(--depth >= 0 || i == out.size() - 1);
    }
    QCOMPARE(depth, 0);
}

void tst_rtfwriter::bulletsAreWrittenAsRichEditWritesThem() {
    QTextDocument doc;
    // Two bullet items followed by a plain paragraph.
    rtftest::build(QStringLiteral("l* []one | l* []two | l []three"), doc);
    const QString out = rtf::write(doc);
    // The bullet font is added to the table as f1 with charset 2, and the first item carries both
    // its marker text and the \pn description.
    QVERIFY(out.contains(QLatin1String("{\\f1\\fnil\\fcharset2 Symbol;}")));
    QVERIFY(out.contains(QLatin1String("\\pard{\\pntext\\f1\\'b7\\tab}"
                                       "{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}")));
    // The second item only repeats its marker, as RichEdit does.
    QCOMPARE(out.count(QLatin1String("{\\pntext")), 2);
    QCOMPARE(out.count(QLatin1String("{\\*\\pn\\")), 1);
}

// One picture is put in through rtf::insertImage and the other exists only as a document resource;
// both must be written as PNG and read back with equal pixels.
void tst_rtfwriter::picturesRoundTrip() {
    QTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.insertText(QStringLiteral("a"));
    QVERIFY(rtf::insertImage(cursor, testImage()));
    // A picture that is only a resource (as QTextEdit's HTML gives it).
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("mem:second")),
                    QPixmap::fromImage(testImage().mirrored()));
    QTextImageFormat second;
    second.setName(QStringLiteral("mem:second"));
    // Only the width is given; the height follows the 4:3 picture, giving {img 8x6}.
    second.setWidth(8);
    cursor.insertImage(second);
    cursor.insertText(QStringLiteral("b"));

    const QString out = rtf::write(doc);
    QCOMPARE(out.count(QLatin1String("\\pngblip")), 2);
    QTextDocument back;
    QVERIFY(rtf::read(out, back).ok());
    QCOMPARE(describe(back), QStringLiteral("l []a{img 4x3}{img 8x6}[]b"));
    const QList<QImage> found = images(back);
    QCOMPARE(found.size(), 2);
    QCOMPARE(found[0], testImage());
    QCOMPARE(found[1], testImage().mirrored());
    // A page saved again writes its pictures as they were read.
    QCOMPARE(rtf::write(back), out);
}

// An image whose name leads to no data: findLosses reports it, the writer leaves it out, and
// normalize removes it, leaving only "x".
void tst_rtfwriter::pictureWithoutDataIsNotWritten() {
    QTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.insertText(QStringLiteral("x"));
    QTextImageFormat missing;
    missing.setName(QStringLiteral("nowhere:picture.png"));
    cursor.insertImage(missing);
    QCOMPARE(rtf::findLosses(doc), rtf::Losses(rtf::Loss::Picture));
    QVERIFY(!rtf::write(doc).contains(QLatin1String("\\pict")));
    rtf::normalize(doc);
    QCOMPARE(doc.toPlainText(), QStringLiteral("x"));
    QCOMPARE(rtf::findLosses(doc), rtf::Losses());
}

void tst_rtfwriter::selectionCarriesItsPictures() {
    QTextDocument doc;
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("mem:p")), testImage());
    QTextCursor cursor(&doc);
    cursor.insertText(QStringLiteral("before "));
    QTextImageFormat picture;
    picture.setName(QStringLiteral("mem:p"));
    cursor.insertImage(picture);
    cursor.insertText(QStringLiteral(" after"));
    // "before " is positions 0 to 6, the picture 7 and " after" from 8, so 3 to 10 selects "ore ",
    // the picture and " a": "l []ore {img 4x3}[] a".
    cursor.setPosition(3);
    cursor.setPosition(10, QTextCursor::KeepAnchor);
    QTextDocument pasted;
    QTextCursor at(&pasted);
    // The written selection has to carry the picture's data although the source held it only as a
    // resource.
    QVERIFY(rtf::insert(at, rtf::writeSelection(cursor)).ok());
    QCOMPARE(describe(pasted), QStringLiteral("l []ore {img 4x3}[] a"));
    QCOMPARE(images(pasted).value(0), testImage());
}

// Each row gives HTML, the description expected after normalize, and the losses findLosses must
// report at least before it.
void tst_rtfwriter::normalize_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<rtf::Losses>("before");
    QTest::newRow("styles") << QStringLiteral("<p>a <b>b</b> <i>i</i> <u>u</u> <s>s</s></p>")
                            << QStringLiteral("l []a [b]b[] [i]i[] [u]u[] [s]s") << rtf::Losses();
    QTest::newRow("colours") << QStringLiteral(
                                    "<span style='color:#ff0000;background-color:#00ff00'>c</span>")
                             << QStringLiteral("l [fg=#ff0000 bg=#00ff00]c") << rtf::Losses();
    QTest::newRow("superscript keeps its text")
        << QStringLiteral("x<sup>2</sup>") << QStringLiteral("l []x2")
        << rtf::Losses(rtf::Loss::CharacterFormat);
    QTest::newRow("paragraph margins and indents")
        << QStringLiteral("<p style='margin-left:40px; text-indent:20px'>p</p>")
        << QStringLiteral("l []p") << rtf::Losses(rtf::Loss::ParagraphFormat);
    QTest::newRow("table") << QStringLiteral("<table><tr><td>A</td><td>B</td></tr></table>after")
                           << QStringLiteral("l []A | l []B | l []after")
                           << rtf::Losses(rtf::Loss::Table);
    QTest::newRow("bullet list") << QStringLiteral("<ul><li>one</li><li><b>two</b></li></ul>")
                                 << QStringLiteral("l* []one | l* [b]two") << rtf::Losses();
    // The numbers are written into the text as "1." and a tab, since only bullets are kept as a
    // list.
    QTest::newRow("numbered list keeps its numbers")
        << QStringLiteral("<ol><li>one</li><li>two</li></ol>")
        << QStringLiteral("l []1.\\tone | l []2.\\ttwo") << rtf::Losses(rtf::Loss::NumberedList);
    QTest::newRow("alignment") << QStringLiteral("<p align=center>c</p><p align=right>r</p>")
                               << QStringLiteral("c []c | r []r") << rtf::Losses();
    QTest::newRow("picture from a data url")
        << QStringLiteral("<p>pic <img src='%1'></p>").arg(dataUrl(testImage()))
        << QStringLiteral("l []pic {img 4x3}") << rtf::Losses();
    // A picture that cannot be loaded is removed entirely.
    QTest::newRow("picture that cannot be loaded")
        << QStringLiteral("<p>text<img src='nowhere:x.png' width=10 height=10></p>")
        << QStringLiteral("l []text") << rtf::Losses(rtf::Loss::Picture);
}

// normalize must leave nothing for findLosses, keep every non-blank character in order, and be
// idempotent: a second run writes the same RTF.
void tst_rtfwriter::normalize() {
    QFETCH(QString, html);
    QFETCH(QString, expected);
    QFETCH(rtf::Losses, before);
    QTextDocument doc;
    doc.setHtml(html);
    // findLosses may report more than `before`; on failure all flags are printed as a number.
    QVERIFY2((rtf::findLosses(doc) & before) == before,
             qPrintable(QString::number(int(rtf::findLosses(doc)))));
    const QString text = doc.toPlainText();
    rtf::normalize(doc);
    QCOMPARE(describe(doc), expected);
    QCOMPARE(rtf::findLosses(doc), rtf::Losses());
    // All the text is kept (numbers of a list are added to it).
    QVERIFY(keepsText(text, doc.toPlainText()));
    if (expected.contains(QLatin1String("{img")))
        QCOMPARE(images(doc).value(0), testImage());
    // What is left is stored as it is.
    const QString once = rtf::write(doc);
    rtf::normalize(doc);
    QCOMPARE(rtf::write(doc), once);
}

// A bordered frame holding text and a 1x2 table: both are reported as losses, then flattened into
// paragraphs in reading order, each cell its own paragraph.
void tst_rtfwriter::framesAndTablesAreFlattened() {
    QTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.insertText(QStringLiteral("top"));
    QTextFrameFormat frameFormat;
    frameFormat.setBorder(2);
    QTextFrame* frame = cursor.insertFrame(frameFormat);
    QTextCursor inside = frame->firstCursorPosition();
    inside.insertText(QStringLiteral("framed"));
    QTextTable* table = inside.insertTable(1, 2);
    table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("c1"));
    table->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("c2"));
    QCOMPARE(rtf::findLosses(doc), rtf::Losses(rtf::Loss::Frame) | rtf::Loss::Table);
    rtf::normalize(doc);
    QCOMPARE(describe(doc), QStringLiteral("l []top | l []framed | l []c1 | l []c2"));
    QCOMPARE(rtf::findLosses(doc), rtf::Losses());
}

// LibreOffice is another RTF reader; when it is installed, it must see our
// bold, italic, underline and colours.
void tst_rtfwriter::anotherReaderKeepsTheFormatting() {
    // Uses an external converter found on PATH under either name, and skips the test when there is
    // none.
    QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        office = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    if (office.isEmpty())
        QSKIP("LibreOffice is not installed");
    QTextDocument doc;
    rtftest::build(QStringLiteral("l []plain [b]heavy[] [i]slanted[] [u]lined[] [fg=#ff0000]red"),
                   doc);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("page.rtf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(rtf::write(doc).toLatin1());
    file.close();
    QProcess convert;
    convert.setWorkingDirectory(dir.path());
    // The profile path keeps the converter's settings inside the temporary directory, removed with
    // it; the HTML is written next to the input as page.html.
    convert.start(
        office,
        {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
         QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("html"),
         QStringLiteral("--outdir"), dir.path(), file.fileName()});
    // Allows up to three minutes for the conversion.
    QVERIFY(convert.waitForFinished(180000));
    QFile html(dir.filePath(QStringLiteral("page.html")));
    QVERIFY2(html.open(QIODevice::ReadOnly), convert.readAllStandardError().constData());
    // Lowercasing and collapsing whitespace let the checks ignore case and line breaks.
    const QString out = QString::fromUtf8(html.readAll()).toLower().simplified();
    // The word sits inside the tag, with no closing tag between them.
    auto inside = [&out](const char* tags, const char* word) {
        // Matches an opening tag from `tags`, with or without attributes, followed by text that
        // never starts a closing tag of those names, then the word: "<b>heavy" matches, "<b>x</b>
        // heavy" does not.
        return QRegularExpression(QStringLiteral("<(%1)(\\s[^>]*)?>((?!</(%1)>).)*%2")
                                      .arg(QLatin1String(tags), QLatin1String(word)))
            .match(out)
            .hasMatch();
    };
    QVERIFY(out.contains(QLatin1String("plain")));
    // Either a tag or an inline style counts as keeping the format.
    QVERIFY2(inside("b|strong", "heavy") || out.contains(QLatin1String("font-weight: bold")),
             qPrintable(out));
    QVERIFY2(inside("i|em", "slanted") || out.contains(QLatin1String("font-style: italic")),
             qPrintable(out));
    QVERIFY2(inside("u", "lined") || out.contains(QLatin1String("text-decoration: underline")),
             qPrintable(out));
    QVERIFY2(out.contains(QLatin1String("#ff0000")) ||
                 out.contains(QLatin1String("rgb(255, 0, 0)")),
             qPrintable(out));
}

QTEST_MAIN(tst_rtfwriter)
#include "tst_rtfwriter.moc"
