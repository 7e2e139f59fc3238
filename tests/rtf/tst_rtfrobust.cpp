// Broken RTF: whatever a page holds, reading it neither crashes nor hangs,
// says what was wrong, and what it makes of the page saves and reads back
// stably.
#include "RtfTestUtil.h"
#include "rtf/Rtf.h"

#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTest>
#include <QTextDocument>

using namespace nw;
using Problem = rtf::ReadProblem;

namespace {

// Returns `piece` copied `times` times, e.g. repeated("{", 3) is "{{{"; the rows use it to build
// inputs far longer or deeper than a page normally is.
QByteArray repeated(const char* piece, int times) {
    return QByteArray(piece).repeated(times);
}

// A page with a bit of everything, as a start for the mutations.
QByteArray richPage() {
    QTextDocument doc;
    // The page is in the description format rtftest::build reads: paragraphs are separated by " |
    // ", each starts with its alignment letter (a `*` after it marks a list item), and the
    // bracketed runs set the format of the text that follows.
    rtftest::build(
        QStringLiteral("l []plain [b i]bold \u00e9[fg=#ff0000 bg=#00ff00]\u03a9\U0001F4A9 | "
                       "c* [f=Courier_New 15pt]item\\tx | c* [u s]two\\nlines | r []end"),
        doc);
    // A small solid picture gives the writer one embedded image, so mutations can also land inside
    // picture data.
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QTextCursor cursor(&doc);
    cursor.movePosition(QTextCursor::End);
    rtf::insertImage(cursor, image);
    return rtf::write(doc).toLatin1() +
           "{\\rtf1{\\fonttbl{\\f0\\fcharset128 \\'82\\'6c;}}\\uc2\\u8364\\'80\\'80"
           "{\\*\\shppict{\\pict\\wmetafile8\\bin4 \x01\x02\x03\x04}}{\\object{\\result x}}"
           "{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec}\\ls1\\cell\\row}";
}

// Reading what we wrote: a picture kept as it was may still be one we
// cannot draw, nothing else may be wrong.
bool readsBack(const QString& saved, QTextDocument& doc) {
    // Passes only when the input was taken as RTF and the problem flags, with BadPicture masked
    // out, are empty: BadPicture alone passes, BadPicture|UnclosedGroup fails.
    const rtf::ReadResult result = rtf::read(saved, doc);
    return result.rtf &&
           (result.problems & ~rtf::ReadProblems(Problem::BadPicture)) == rtf::ReadProblems();
}

// True when every UTF-16 unit is below 0x80, so a character outside ASCII, or one half of a
// surrogate pair, makes it false; an empty string counts as seven-bit.
bool isSevenBit(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

// malformed_data/malformed check exact problem flags and text for hand-made inputs;
// deepNestingKeepsTheTextAroundIt checks the depth limit at its edge, and mutations checks random
// damage to real pages.
class tst_rtfrobust : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before every other slot, so the rule covers the whole test run.
    void initTestCase() {
        // Broken pictures are expected here; their decoder's complaints are not news.
        QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio=false"));
    }
    void malformed_data();
    void malformed();
    void deepNestingKeepsTheTextAroundIt();
    void mutations();
};

// Each row holds raw bytes, the exact set of problems the reader must report, and the plain text
// the document must end up with; malformed() also reads the same bytes as Latin-1 text.
void tst_rtfrobust::malformed_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<rtf::ReadProblems>("problems");
    QTest::addColumn<QString>("text");
    const rtf::ReadProblems none;
    // Empty input reports no problem and gives an empty page; whether it counts as RTF is not
    // checked.
    QTest::newRow("empty") << QByteArray() << none << QString();
    QTest::newRow("only the signature")
        << QByteArray("{\\rtf") << rtf::ReadProblems(Problem::UnclosedGroup) << QString();
    QTest::newRow("missing closing braces")
        << QByteArray("{\\rtf1 a{\\b b{\\i c") << rtf::ReadProblems(Problem::UnclosedGroup)
        << QStringLiteral("abc");
    QTest::newRow("extra closing braces")
        << QByteArray("{\\rtf1 a}}}b") << rtf::ReadProblems(Problem::ExtraCloseBrace)
        << QStringLiteral("a");
    QTest::newRow("text after the end")
        << QByteArray("{\\rtf1 a} b") << rtf::ReadProblems(Problem::ExtraCloseBrace)
        << QStringLiteral("a");
    // The explicit length of 13 keeps the final NUL: the 9 bytes of the document plus CR, LF,
    // space and NUL, none of which count as text after the end.
    QTest::newRow("blanks after the end are fine")
        << QByteArray("{\\rtf1 a}\r\n \0", 13) << none << QStringLiteral("a");
    QTest::newRow("ends in a control word")
        << QByteArray("{\\rtf1 a\\b") << rtf::ReadProblems(Problem::UnclosedGroup)
        << QStringLiteral("a");
    QTest::newRow("ends in a backslash")
        << QByteArray("{\\rtf1 a\\")
        << (rtf::ReadProblems(Problem::TruncatedData) | Problem::UnclosedGroup)
        << QStringLiteral("a");
    QTest::newRow("ends in a hex escape")
        << QByteArray("{\\rtf1 a\\'4")
        << (rtf::ReadProblems(Problem::TruncatedData) | Problem::UnclosedGroup)
        << QStringLiteral("a");
    // Non-hex digits after \' are not flagged; the apostrophe goes and the rest stays as text,
    // giving "azzb".
    QTest::newRow("bad hex escape")
        << QByteArray("{\\rtf1 a\\'zzb}") << none << QStringLiteral("azzb");
    // The length runs past the end of the input, so the reader reports both a truncation and the
    // group left open, and only the "a" before it survives.
    QTest::newRow("binary longer than the file")
        << QByteArray("{\\rtf1 a\\bin999999999 bc}")
        << (rtf::ReadProblems(Problem::TruncatedData) | Problem::UnclosedGroup)
        << QStringLiteral("a");
    // A negative \bin length takes no bytes and is not flagged, so "b" is read as text.
    QTest::newRow("negative binary length")
        << QByteArray("{\\rtf1 a\\bin-5 b}") << none << QStringLiteral("ab");
    QTest::newRow("huge numbers")
        << QByteArray("{\\rtf1\\fs99999999999999999999999 \\f-99999999999999999 \\cf4294967296 "
                      "\\highlight-1 {\\uc99999999 \\u99999999999 a}\\u-99999999999?b"
                      "\\ansicpg999999999 \\'e9\\deff-7 \\picw99999999 c}")
        << none << QStringLiteral("\ufffd\ufffdb\u00e9c");
    // A 100000-letter control word and its parameter vanish unflagged; only "x" is left.
    QTest::newRow("long control word")
        << QByteArray("{\\rtf1 \\" + repeated("a", 100000) + "1 x}") << none << QStringLiteral("x");
    // A 100000-digit parameter is read without a problem and "x" is kept.
    QTest::newRow("long number") << QByteArray("{\\rtf1 \\b" + repeated("9", 100000) + " x}")
                                 << none << QStringLiteral("x");
    // Text in the font table is a font name, not page text, so the unclosed table leaves the page
    // empty.
    QTest::newRow("unclosed font table") << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial")
                                         << rtf::ReadProblems(Problem::UnclosedGroup) << QString();
    // A thousand entries with a channel above 255, and a \cf index past them, are not flagged.
    QTest::newRow("colour table of junk")
        << QByteArray("{\\rtf1{\\colortbl" + repeated(";\\red999", 1000) + "}\\cf500 x}") << none
        << QStringLiteral("x");
    // A picture that will not decode is still placed as U+FFFC and flagged BadPicture; the
    // negative and huge goal sizes add no other problem.
    QTest::newRow("picture of junk")
        << QByteArray("{\\rtf1{\\pict\\pngblip\\picwgoal-5\\pichgoal99999999 0123456789zz}x}")
        << rtf::ReadProblems(Problem::BadPicture) << QStringLiteral("\ufffcx");
    QTest::newRow("bitmap claiming to be huge")
        << QByteArray("{\\rtf1{\\pict\\wbitmap0\\picw100000\\pich100000\\picbpp32 00}}")
        << rtf::ReadProblems(Problem::BadPicture) << QStringLiteral("\ufffc");
    // The placeholder is kept even though the picture data is rejected.
    QTest::newRow("dib with a lying header")
        << QByteArray("{\\rtf1{\\pict\\dibitmap0 28000000ffffff7fffffff7f01002000}}")
        << rtf::ReadProblems(Problem::BadPicture) << QStringLiteral("\ufffc");
    // A picture nested in another picture gives a single placeholder and no problem.
    QTest::newRow("picture inside a picture")
        << QByteArray("{\\rtf1{\\pict\\wmetafile8{\\pict\\pngblip 00}00}}") << none
        << QStringLiteral("\ufffc");
    // The braces balance, so only TooDeep is reported, and the "x" at the bottom is dropped.
    QTest::newRow("nesting 100000 deep")
        << QByteArray("{\\rtf1" + repeated("{", 100000) + "x" + repeated("}", 100000) + "}")
        << rtf::ReadProblems(Problem::TooDeep) << QString();
    // The "a" before the deep part survives, and the missing closing braces add UnclosedGroup.
    QTest::newRow("nesting 100000 deep, never closed")
        << QByteArray("{\\rtf1 a" + repeated("{\\b", 100000))
        << (rtf::ReadProblems(Problem::TooDeep) | Problem::UnclosedGroup) << QStringLiteral("a");
    // Depth inside an ignorable \* destination is not counted, so the deep braces cost nothing and
    // the "y" after them is kept.
    QTest::newRow("deep in a skipped group is no problem")
        << QByteArray("{\\rtf1{\\*\\x" + repeated("{", 100000) + repeated("}", 100000) + "}y}")
        << none << QStringLiteral("y");
    // 20000 \par marks make 20000 paragraphs, which plain text joins with 19999 newlines: the last
    // mark opens no extra empty paragraph.
    QTest::newRow("many paragraphs") << QByteArray("{\\rtf1 " + repeated("\\par", 20000) + "}")
                                     << none << QString(19999, QLatin1Char('\n'));
    // The literal is split because a hex escape takes every hex digit after \x, and "b" is one;
    // the length 13 keeps the NUL. NUL and control bytes are dropped silently.
    QTest::newRow("nul and controls") << QByteArray("{\\rtf1 a\0\x01\x1f"
                                                    "b}",
                                                    13)
                                      << none << QStringLiteral("ab");
}

// The same input goes through readBytes, read on Latin-1 text and both plain-text extractors;
// bytes and text must give the same problems and text.
void tst_rtfrobust::malformed() {
    QFETCH(QByteArray, input);
    QFETCH(rtf::ReadProblems, problems);
    QFETCH(QString, text);
    QTextDocument doc;
    const rtf::ReadResult result = rtf::readBytes(input, doc);
    QCOMPARE(result.problems, problems);
    QCOMPARE(doc.toPlainText(), text);
    // The same as stored text.
    QTextDocument fromText;
    QCOMPARE(rtf::read(QString::fromLatin1(input), fromText).problems, problems);
    QCOMPARE(fromText.toPlainText(), text);
    const QString plain = QString(text).remove(QChar::ObjectReplacementCharacter);
    QCOMPARE(rtf::toPlainTextBytes(input), plain);
    QCOMPARE(rtf::toPlainText(QString::fromLatin1(input)), plain);
    // Whatever came of it is saved as proper RTF.
    const QString saved = rtf::write(doc);
    QVERIFY(isSevenBit(saved));
    QTextDocument back;
    QVERIFY(readsBack(saved, back));
    QCOMPARE(back.toPlainText(), text);
}

void tst_rtfrobust::deepNestingKeepsTheTextAroundIt() {
    QTextDocument doc;
    // The outer group and the \b group sit above the kMaxDepth extra braces, so the limit is
    // passed; "lost" is dropped, "c" keeps its group's bold once the deep part closes, and "d" is
    // plain again.
    const QByteArray input = "{\\rtf1 a{\\b b" + repeated("{", rtf::kMaxDepth) + "lost" +
                             repeated("}", rtf::kMaxDepth) + "c}d}";
    const rtf::ReadResult result = rtf::readBytes(input, doc);
    QCOMPARE(result.problems, rtf::ReadProblems(Problem::TooDeep));
    QCOMPARE(rtftest::describe(doc), QStringLiteral("l []a[b]bc[]d"));
}

// A fixed seed, so a failure is the same on every run: print the seed and
// the round to reproduce it.
void tst_rtfrobust::mutations() {
    // The generated page plus four sample files; a file that cannot be opened fails the test.
    QList<QByteArray> seeds{richPage()};
    for (const char* name : {"parser-tokens/testMultiByteHex.rtf", "parser-tokens/testUnicode.rtf",
                             "richedit-samples/simplepng/source.rtf",
                             "richedit-samples/paragraph-properties/source.rtf"}) {
        QFile file(QStringLiteral(NOOKWELL_RTF_SAMPLES "/") + QLatin1String(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        seeds << file.readAll();
    }
    static const char* const kTokens[] = {"{",
                                          "}",
                                          "\\",
                                          "\\'",
                                          "\\'8",
                                          "\\u-",
                                          "\\u55296?",
                                          "\\uc9",
                                          "\\bin",
                                          "\\bin1000 ",
                                          "\\pict",
                                          "\\object",
                                          "\\*",
                                          "\\par",
                                          "\\pard",
                                          "\\fonttbl",
                                          "\\colortbl",
                                          "\\f",
                                          "\\fs",
                                          "\\cf",
                                          "\\pntext",
                                          "\\pn\\pnlvlblt",
                                          "\\line",
                                          "\\cell",
                                          "\\result",
                                          "\\pngblip",
                                          "\\dibitmap",
                                          "\\wbitmap\\picbpp1",
                                          "\\ansicpg932",
                                          "\\fcharset128",
                                          "99999999999",
                                          "-",
                                          ";",
                                          " ",
                                          "\r\n",
                                          "\xff",
                                          "\x80"};
    // bounded(n) returns 0 to n-1, so the same seed gives the same inputs in every round.
    QRandomGenerator random(20240229);
    constexpr int kRounds = 3000;
    for (int round = 0; round < kRounds; ++round) {
        QByteArray input = seeds[random.bounded(int(seeds.size()))];
        // One to eight edits per round, each at a random position.
        const int edits = 1 + random.bounded(8);
        // Stops once the input is empty, since then no position is left to pick.
        for (int e = 0; e < edits && !input.isEmpty(); ++e) {
            const int at = random.bounded(int(input.size()));
            switch (random.bounded(5)) {
            case 0: // a byte changed
                input[at] = char(random.bounded(256));
                break;
            case 1: // a token put in
                input.insert(at, kTokens[random.bounded(int(std::size(kTokens)))]);
                break;
            case 2: // a stretch removed
                // Removes up to 63 bytes; a stretch reaching past the end removes only what is
                // there.
                input.remove(at, random.bounded(64));
                break;
            case 3: // a stretch repeated
                // Copies up to 63 bytes starting at `at` (fewer near the end) and inserts them in
                // front of themselves, doubling that stretch.
                input.insert(at, input.mid(at, random.bounded(64)));
                break;
            default: // cut short
                // Keeps only the bytes before `at`; at 0 this empties the input and ends the
                // edits.
                input.truncate(at);
                break;
            }
        }
        const QString where = QStringLiteral("round %1").arg(round);
        QTextDocument doc;
        // Neither result is checked: these reads only have to return. The text read is built just
        // to run the Latin-1 path.
        rtf::readBytes(input, doc);
        QTextDocument asText;
        rtf::read(QString::fromLatin1(input), asText);
        // The text alone is the document's text, less its picture marks.
        const QString plain = doc.toPlainText().remove(QChar::ObjectReplacementCharacter);
        if (rtf::toPlainTextBytes(input) != plain) {
            // Percent-encoding every byte but space, braces, backslash and semicolon keeps the
            // dump readable and byte-exact, so the failing input can be rebuilt.
            qWarning().noquote() << where << "input:" << input.toPercentEncoding(" {}\\;");
            // Reached only on a mismatch, where the comparison fails and prints both values.
            QCOMPARE(rtf::toPlainTextBytes(input), plain);
        }
        // Once saved, a page reads back without a problem and saves the same.
        const QString saved = rtf::write(doc);
        QVERIFY2(isSevenBit(saved), qPrintable(where));
        QTextDocument back;
        // Anything the writer produced must read back with at most a BadPicture problem.
        if (!readsBack(saved, back)) {
            qWarning().noquote() << where << "input:" << input.toPercentEncoding(" {}\\;");
            qWarning().noquote() << "saved:" << saved;
            QFAIL("what was saved does not read back");
        }
        // One write must already be a fixed point: writing what was read back gives the same text
        // and the same RTF.
        const QString savedAgain = rtf::write(back);
        if (back.toPlainText() != doc.toPlainText() || savedAgain != saved) {
            qWarning().noquote() << where << "input:" << input.toPercentEncoding(" {}\\;");
            QCOMPARE(back.toPlainText(), doc.toPlainText());
            QCOMPARE(savedAgain, saved);
        }
    }
}

QTEST_MAIN(tst_rtfrobust)
#include "tst_rtfrobust.moc"
