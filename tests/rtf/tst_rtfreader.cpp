// Reading RTF: what RichEdit and word processors write comes in with its
// text and the formatting the diary keeps.
#include "RtfTestUtil.h"
#include "rtf/Rtf.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QtEndian>

using namespace nw;
using rtftest::describe;
using rtftest::Detail;

namespace {

// Hex-encodes bytes two digits per byte, as picture groups carry their data, so a 3-byte array
// becomes 6 characters of text.
QString hex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex());
}

// Encodes the image into memory: the write-only QBuffer makes save() fill data, so an unsupported
// format leaves the array empty, which is why the JPEG test first checks that a JPEG writer
// exists.
QByteArray encoded(const QImage& image, const char* format) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return data;
}

// A 3x2 picture whose pixels all differ, to see it arrive unchanged.
QImage testImage() {
    // Six distinct colours, where index i goes to x = i % 3 and y = i / 3, so i = 4 lands at (1,
    // 1); any swapped, flipped or shifted pixel then changes the comparison.
    QImage image(3, 2, QImage::Format_RGB32);
    const QRgb colours[] = {qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(0, 0, 255),
                            qRgb(255, 255, 0), qRgb(0, 255, 255), qRgb(255, 0, 255)};
    for (int i = 0; i < 6; ++i)
        image.setPixel(i % 3, i / 3, colours[i]);
    return image;
}

// A packed 24-bit DIB of testImage(): header, then rows bottom-up, padded to 4.
QByteArray testDib() {
    const QImage image = testImage();
    // A 40-byte info header whose fields not set below stay zero, which for this header means
    // uncompressed and with no palette.
    QByteArray dib(40, '\0');
    // Header size, then width and height; a positive height means the rows are stored bottom-up,
    // which is why the loop below starts at the last row.
    qToLittleEndian<quint32>(40, dib.data());
    qToLittleEndian<qint32>(image.width(), dib.data() + 4);
    qToLittleEndian<qint32>(image.height(), dib.data() + 8);
    // One plane at 24 bits per pixel.
    qToLittleEndian<quint16>(1, dib.data() + 12);
    qToLittleEndian<quint16>(24, dib.data() + 14);
    for (int y = image.height() - 1; y >= 0; --y) {
        QByteArray row;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Each pixel is written blue, green, red, the byte order this bitmap layout uses.
            row += char(qBlue(p));
            row += char(qGreen(p));
            row += char(qRed(p));
        }
        // Rows are padded to a multiple of 4 bytes: 3 pixels times 3 bytes is 9, so 3 zero bytes
        // bring each row to 12.
        while (row.size() % 4)
            row += '\0';
        dib += row;
    }
    return dib;
}

// Walks blocks and their fragments in document order and stops at the first image format,
// optionally handing that format back so tests can read its properties; the picture itself is
// looked up as a document resource under the format's name, and a null image comes back when there
// is no image fragment.
QImage firstImage(const QTextDocument& doc, QTextImageFormat* format = nullptr) {
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat())
                continue;
            if (format)
                *format = f.toImageFormat();
            return doc.resource(QTextDocument::ImageResource, QUrl(f.toImageFormat().name()))
                .value<QImage>();
        }
    }
    return {};
}

// Both sides are converted to RGB32 first, so only size and pixel values count and not the format
// a decoder chose.
bool samePixels(const QImage& a, const QImage& b) {
    return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

} // namespace

// QTest runs each private slot as a test; a slot ending in _data fills the rows that its namesake
// reads with QFETCH.
class tst_rtfreader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formatting_data();
    void formatting();
    void fonts_data();
    void fonts();
    void bytesAboveAsciiAreCodePageCharacters();
    void plainTextIsNotRtf_data();
    void plainTextIsNotRtf();
    void pictures_data();
    void pictures();
    void jpegPicture();
    void undrawablePicturesAreKeptAsTheyWere_data();
    void undrawablePicturesAreKeptAsTheyWere();
    void objectShowsItsResultPicture();
    void insertJoinsTheCursorsParagraph();
    void formatsOfRunsAreTheirOwn();
    void paragraphFormatsAndLists();
    void longListsKeepTheirShape();
};

// Each row pairs RTF with describe()'s rendering, which, as the rows show, gives each paragraph an
// alignment letter (l, c, r, j), a star for a bullet item, then runs led by their formats in
// brackets, with paragraphs joined by " | ".
void tst_rtfreader::formatting_data() {
    QTest::addColumn<QString>("rtf");
    QTest::addColumn<QString>("expected");
    auto row = [](const char* name, const char* rtf, const char* expected) {
        QTest::newRow(name) << QString::fromUtf8(rtf) << QString::fromUtf8(expected);
    };
    row("text", R"({\rtf1 Hello world})", "l []Hello world");
    row("bold on and off", R"({\rtf1 a\b b\b0 c})", "l []a[b]b[]c");
    // A brace group saves the formatting and its close restores it: c is [b i], d goes back to [i]
    // and e to no format.
    row("group restores", R"({\rtf1 a{\i b{\b c}d}e})", "l []a[i]b[b i]c[i]d[]e");
    row("underline kinds", R"({\rtf1\ul a\ulnone b\uldb c\ul0 d\ulwave e})",
        "l [u]a[]b[u]c[]d[u]e");
    row("strike", R"({\rtf1\strike a\strike0 b})", "l [s]a[]b");
    row("plain resets", R"({\rtf1\b\i\ul\strike a\plain b})", "l [b i u s]a[]b");
    row("colours",
        R"({\rtf1{\colortbl ;\red255\green0\blue0;\red0\green0\blue255;}\cf1 r\cf2 b\cf0 a})",
        "l [fg=#ff0000]r[fg=#0000ff]b[]a");
    row("highlight and cb",
        R"({\rtf1{\colortbl ;\red255\green255\blue0;\red0\green128\blue0;}\highlight1 y\highlight0 n\cb2 g})",
        "l [bg=#ffff00]y[]n[bg=#008000]g");
    // A colour index past the end of the table leaves the default colour, and the read still
    // counts as ok.
    row("colour outside the table", R"({\rtf1{\colortbl ;\red1\green2\blue3;}\cf7 x})", "l []x");
    // Here the first table entry is a real colour, so \cf0 picks #090909, while the empty second
    // entry gives the default colour.
    row("colour table with an empty entry",
        R"({\rtf1{\colortbl\red9\green9\blue9;;\red0\green0\blue1;}\cf0 a\cf1 b\cf2 c})",
        "l [fg=#090909]a[]b[fg=#000001]c");
    // Alignment carries across \par until \pard resets it to left.
    row("alignment stays until pard", R"({\rtf1\qc a\par b\par\pard c\par\qr d\par\qj e})",
        "c []a | c []b | l []c | r []d | j []e");
    row("last paragraph mark adds no paragraph", R"({\rtf1 a\par})", "l []a");
    row("empty last paragraph", R"({\rtf1 a\par\par})", "l []a | l ");
    row("empty document", R"({\rtf1})", "l ");
    // \line breaks the line inside one paragraph; describe shows it and the tab as the
    // two-character sequences \n and \t.
    row("line and tab", R"({\rtf1 a\line b\tab c})", "l []a\\nb\\tc");
    row("escaped characters", R"({\rtf1 \\\{\}})", "l []\\{}");
    row("special spaces and hyphens", R"({\rtf1 a\~b\-c\_d})", "l []a\u00a0b\u00adc\u2011d");
    row("named characters", R"({\rtf1\emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote})",
        "l []\u2014\u2013\u2022\u2018\u2019\u201c\u201d");
    // With \ansi and no \ansicpg the escaped bytes are read as Windows-1252.
    row("hex in cp1252", R"({\rtf1\ansi \'80\'e9\'9c})", "l []\u20ac\u00e9\u0153");
    row("hex in the document code page", R"({\rtf1\ansi\ansicpg1251 \'c0\'e1})",
        "l []\u0410\u0431");
    row("hex in the font's charset",
        R"({\rtf1{\fonttbl{\f0 Arial;}{\f1\fcharset161 Arial Greek;}}\f0\'d9\f1\'d9})",
        "l []\u00d9\u03a9");
    // The trail byte of a double-byte character can come as a literal character, as the e after
    // \'83 does here.
    row("double-byte with a literal trail byte", R"({\rtf1\ansi\ansicpg932 \'83e\'82\'a8})",
        "l []\u30c6\u304a");
    row("unicode with fallback", R"({\rtf1\uc1\u8364?\u-10179?\u-9047?!})",
        "l []\u20ac\U0001F4A9!");
    row("fallback of two bytes", R"({\rtf1\uc2\u8364\'80\'80z})", "l []\u20acz");
    row("no fallback", R"({\rtf1\uc0\u8364 z})", "l []\u20acz");
    row("fallback count is per group", R"({\rtf1{\uc2\u8364ab}\u8364?c})", "l []\u20ac\u20acc");
    // Skipping fallback stops at a brace, so a and b stay even though three characters were still
    // owed.
    row("fallback ends at a brace", R"({\rtf1\uc3\u8364{a}b})", "l []\u20acab");
    // A high surrogate with no low one after it becomes U+FFFD.
    row("half a surrogate pair", R"({\rtf1\u-10179?x})", "l []\ufffdx");
    row("unknown words are ignored", R"({\rtf1\foo a\bar9 b\nosuchthing-3 c})", "l []abc");
    row("ignorable destinations are skipped", R"({\rtf1 a{\*\foo hidden{\b x}}b})", "l []ab");
    row("known destinations are skipped",
        R"({\rtf1{\info{\title T}{\author A}}{\stylesheet{\s0 Normal;}}a{\footnote f}{\header h}b})",
        "l []ab");
    // \bin3 takes the next three bytes as raw data, so the brace pair and backslash in them open
    // no group and start no control word, and the b after them is text.
    row("binary data is skipped by length", "{\\rtf1 a\\bin3 {}\\b}", "l []ab");
    // The field instruction is dropped and the result text kept with its underline.
    row("field result is the text",
        R"({\rtf1{\field{\*\fldinst HYPERLINK "x"}{\fldrslt{\ul link}}}.})", "l [u]link[].");
    // A backslash followed by a newline ends the paragraph, like \par.
    row("backslash newline is a paragraph", "{\\rtf1 a\\\nb}", "l []a | l []b");
    row("newlines in text are ignored", "{\\rtf1 a\r\nb}", "l []ab");
    // The \pntext group holds the visible bullet and is dropped; the \pn destination makes bullet
    // items until \pard ends them.
    row("richedit bullets",
        R"({\rtf1{\fonttbl{\f0 Arial;}{\f1\fcharset2 Symbol;}})"
        R"(\pard{\pntext\f1\'B7\tab}{\*\pn\pnlvlblt\pnf1\pnindent0{\pntxtb\'B7}}\fi-720\li720 one\par)"
        R"({\pntext\f1\'B7\tab}two\par\pard three\par})",
        "l* []one | l* []two | l []three");
    row("centred bullets",
        R"({\rtf1\pard{\pntext\f1\'B7\tab}{\*\pn\pnlvlblt\pnf1{\pntxtb\'B7}}\qc one\par})",
        "c* []one");
    // Numbered (\pndec) paragraphs do not become list items; their \pntext numbers and tab stay as
    // text.
    row("numbered items keep their numbers as text",
        R"({\rtf1\pard{\pntext\f0 1.\tab}{\*\pn\pnlvlbody\pnf0\pnindent0\pnstart1\pndec{\pntxta.}}one\par)"
        R"({\pntext\f0 2.\tab}two\par})",
        "l []1.\\tone | l []2.\\ttwo");
    // \listtext plays the part of \pntext; the next paragraph, without one, is no list item.
    row("listtext bullets", R"({\rtf1{\listtext\pard\plain\f3 \'b7\tab}\ls1 one\par b\par})",
        "l* []one | l []b");
    // Each \cell ends a paragraph, so a table row reads as one paragraph per cell.
    row("table cells become paragraphs",
        R"({\rtf1\trowd\cellx100\cellx200\pard\intbl A\cell B\cell\row\pard after\par})",
        "l []A | l []B | l []after");
    row("richedit prologue",
        R"({\rtf1\ansi\ansicpg1252\deff0\nouicompat\deflang1033{\fonttbl{\f0\fnil\fcharset0 Calibri;}})"
        "\r\n"
        R"({\*\generator Riched20 10.0.19041}\viewkind4\uc1 )"
        "\r\n"
        R"(\pard\sa200\sl276\slmult1\f0\fs22\lang9 Hi \b there\b0\par)"
        "\r\n}\r\n",
        "l []Hi [b]there");
    row("characters above 127 in stored text", "{\\rtf1 \u00e4\u20ac\u4e2d}",
        "l []\u00e4\u20ac\u4e2d");
    // Long stretches of text, with what needs care at every distance from
    // their start: object marks and control characters dropped, a lone
    // surrogate replaced, a pair and DEL kept.
    const QChar lone(0xD800);
    // The lone surrogate is added as a QChar because a u"" literal cannot hold an unpaired one;
    // the expected text has U+FFFC, U+0001 and U+FDD0 gone, U+FFFD in the surrogate's place, and
    // DEL and the emoji kept.
    QTest::newRow("stored text with characters that need care")
        << u"{\\rtf1 abcdefghij\u00e4klmnopqrstuvw\ufffcxyz|~\u007f0123456789ABCDEFG"
           u"\U0001F600HIJKLMNOP\u0001QRSTUVWXYZabcdefg"_qs +
               lone + u"hijklmn\ufdd0op}"_qs
        << u"l []abcdefghij\u00e4klmnopqrstuvwxyz|~\u007f0123456789ABCDEFG\U0001F600HIJKLMNOP"
           u"QRSTUVWXYZabcdefg\ufffdhijklmnop"_qs;
    // The code page of escaped bytes follows every change to what decides it.
    row("code page after ansicpg changes", R"({\rtf1\ansi \'e9\ansicpg1251 \'e9})",
        "l []\u00e9\u0439");
    // The second font table redefines f0 with charset 204, so the same escaped byte reads as a
    // different character after it.
    row("code page after a second font table",
        R"({\rtf1{\fonttbl{\f0 A;}}\'e9{\fonttbl{\f0\fcharset204 B;}}\'e9})", "l []\u00e9\u0439");
    row("code page after deff changes",
        R"({\rtf1{\fonttbl{\f0 A;}{\f1\fcharset204 B;}}\'e9\deff1 \'e9})", "l []\u00e9\u0439");
    // Switching between a double-byte font and a Western one must not let a byte from one decoding
    // join a character of the other.
    row("western bytes between double-byte ones",
        R"({\rtf1{\fonttbl{\f0 A;}{\f1\fcharset128 J;}}\f1\'82\'a0\f0\'e9\f1\'82\'a0\f0\'e9})",
        "l []\u3042\u00e9\u3042\u00e9");
}

// result.rtf says the text was taken as RTF; on failure the problem flags are printed as a number
// so the failing kind shows.
void tst_rtfreader::formatting() {
    QFETCH(QString, rtf);
    QFETCH(QString, expected);
    QTextDocument doc;
    const rtf::ReadResult result = rtf::read(rtf, doc);
    QVERIFY(result.rtf);
    QVERIFY2(result.ok(), qPrintable(QString::number(int(result.problems))));
    QCOMPARE(describe(doc), expected);
}

// With Detail::Fonts, describe adds each run's family and point size to its brackets.
void tst_rtfreader::fonts_data() {
    QTest::addColumn<QString>("rtf");
    QTest::addColumn<QString>("expected");
    auto row = [](const char* name, const char* rtf, const char* expected) {
        QTest::newRow(name) << QString::fromUtf8(rtf) << QString::fromUtf8(expected);
    };
    // \deff1 makes Times the default; \fs30 is in half points, so 15pt, and \plain goes back to
    // the default font at 12pt.
    row("default font and sizes",
        R"({\rtf1\deff1{\fonttbl{\f0\froman Arial;}{\f1\fswiss\fcharset0 Times;}}a\f0 b\fs30 c\plain d})",
        "l [f=Times 12pt]a[f=Arial 12pt]b[f=Arial 15pt]c[f=Times 12pt]d");
    // Entries of a font table may go without their own groups, each ended by a semicolon.
    row("table without groups", R"({\rtf1{\fonttbl\f0\fswiss Helvetica;\f1 Courier;}\f1 x})",
        "l [f=Courier 12pt]x");
    row("alternative names and panose are not the name",
        R"({\rtf1{\fonttbl{\f0\fnil{\*\panose 02020603}Times New Roman{\*\falt Times};}}\f0 x})",
        "l [f=Times New Roman 12pt]x");
    // The name's escaped bytes are decoded in the charset declared for that font.
    row("name in its charset",
        R"({\rtf1{\fonttbl{\f0\fcharset128 \'82\'6c\'82\'72 Mincho;}}\f0 x})",
        "l [f=\uff2d\uff33 Mincho 12pt]x");
    row("unicode name", R"({\rtf1{\fonttbl{\f0\uc1\u26032?\u32048? Ming;}}\f0 x})",
        "l [f=\u65b0\u7d30 Ming 12pt]x");
    row("half points", R"({\rtf1\fs17 x})", "l [8.5pt]x");
    // A bare \fs resets the size to the 12pt default.
    row("size without a number is the default", R"({\rtf1\fs40 a\fs b})", "l [20pt]a[12pt]b");
    // A size far too large is capped at 1638pt instead of overflowing.
    row("huge size is capped", R"({\rtf1\fs99999999999 x})", "l [1638pt]x");
}

void tst_rtfreader::fonts() {
    QFETCH(QString, rtf);
    QFETCH(QString, expected);
    QTextDocument doc;
    QVERIFY(rtf::read(rtf, doc).ok());
    QCOMPARE(describe(doc, Detail::Fonts), expected);
}

// readBytes takes raw bytes, and bytes above 127 outside escapes follow the document's code page;
// the same document is reused, and each comparison shows that a read replaces what was there.
void tst_rtfreader::bytesAboveAsciiAreCodePageCharacters() {
    QTextDocument doc;
    QVERIFY(rtf::readBytes(QByteArray("{\\rtf1\\ansi \xe4\x80}"), doc).ok());
    QCOMPARE(doc.toPlainText(), QString::fromUtf8("\u00e4\u20ac"));
    QVERIFY(rtf::readBytes(QByteArray("{\\rtf1\\ansi\\ansicpg1251 \xc0}"), doc).ok());
    QCOMPARE(doc.toPlainText(), QString::fromUtf8("\u0410"));
    // Bytes that are not RTF are UTF-8, or Western when they are not that.
    QVERIFY(!rtf::readBytes(QByteArray("na\xc3\xafve"), doc).rtf);
    QCOMPARE(doc.toPlainText(), QString::fromUtf8("na\u00efve"));
    // \xef followed by v is not valid UTF-8, so the whole input falls back to Western, where that
    // byte is ï.
    QVERIFY(!rtf::readBytes(QByteArray("na\xefve"), doc).rtf);
    QCOMPARE(doc.toPlainText(), QString::fromUtf8("na\u00efve"));
}

// Only text that opens with the RTF header counts as RTF; a single leading space is enough to keep
// it plain.
void tst_rtfreader::plainTextIsNotRtf_data() {
    QTest::addColumn<QString>("stored");
    QTest::newRow("default text") << QStringLiteral("Type today's Contents Here");
    QTest::newRow("lines") << QStringLiteral("one\ntwo\n\nthree");
    QTest::newRow("braces and backslashes") << QStringLiteral("{\\b not rtf}");
    QTest::newRow("rtf later in the text") << QStringLiteral(" {\\rtf1 x}");
    QTest::newRow("empty") << QString();
    QTest::newRow("every line end and separator")
        << QStringLiteral("a\r\nb\rc\n\r\nd\u2028e\u2029f\u00a0g\ufffch\ufdd0i");
}

// Both plain-text helpers must give exactly what read() put into the document; the last check is
// skipped where \r or U+FDD0 appear, and elsewhere expects line and paragraph separators as \n and
// non-breaking spaces as spaces.
void tst_rtfreader::plainTextIsNotRtf() {
    QFETCH(QString, stored);
    QTextDocument doc;
    const rtf::ReadResult result = rtf::read(stored, doc);
    QVERIFY(!result.rtf);
    QVERIFY(result.ok());
    QCOMPARE(rtf::toPlainText(stored), doc.toPlainText());
    QCOMPARE(rtf::toPlainTextBytes(stored.toUtf8()), doc.toPlainText());
    if (!stored.contains(u'\r') && !stored.contains(QChar(0xfdd0)))
        QCOMPARE(doc.toPlainText(), stored.replace(QChar(0x2028), u'\n')
                                        .replace(QChar(0x2029), u'\n')
                                        .replace(QChar::Nbsp, u' '));
}

// Goal sizes are in twips, 15 per pixel at 96 per inch, so picwgoal90 and pichgoal60 show as 6x4
// while the decoded image stays 3x2.
void tst_rtfreader::pictures_data() {
    QTest::addColumn<QString>("rtf");
    QTest::addColumn<QString>("expected");
    const QImage image = testImage();
    const QString png = hex(encoded(image, "PNG"));
    QTest::newRow("png")
        << QStringLiteral("{\\rtf1 x{\\pict\\pngblip\\picw3\\pich2\\picwgoal90\\pichgoal60 ") +
               png + QStringLiteral("}y}")
        << QStringLiteral("l []x{img 6x4}[]y");
    // Without a goal size the picture shows at its own size; hex split by CRLF still decodes, and
    // the \picprop destination is ignored.
    QTest::newRow("png without a goal size, hex over lines")
        << QStringLiteral("{\\rtf1{\\pict{\\*\\picprop{\\sp{\\sn x}{\\sv 1}}}\\pngblip\r\n") +
               png.left(10) + QStringLiteral("\r\n") + png.mid(10) + QStringLiteral("}}")
        << QStringLiteral("l {img 3x2}");
    // \picscalex200 doubles the width to 6 and \picscaley50 halves the height to 1.
    QTest::newRow("scaled") << QStringLiteral(
                                   "{\\rtf1{\\pict\\pngblip\\picscalex200\\picscaley50 ") +
                                   png + QStringLiteral("}}")
                            << QStringLiteral("l {img 6x1}");
    QTest::newRow("dib") << QStringLiteral("{\\rtf1{\\pict\\dibitmap0\\picw3\\pich2 ") +
                                hex(testDib()) + QStringLiteral("}}")
                         << QStringLiteral("l {img 3x2}");
    // A device-dependent bitmap: rows top first, each padded to 2 bytes.
    QByteArray bits;
    // Rows run top first, each 9 bytes plus one zero byte, making the 10 that \picwbmwidthbytes
    // declares.
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            const QRgb p = image.pixel(x, y);
            bits += char(qBlue(p));
            bits += char(qGreen(p));
            bits += char(qRed(p));
        }
        bits += '\0';
    }
    QTest::newRow("device bitmap")
        << QStringLiteral("{\\rtf1{\\pict\\wbitmap0\\picw3\\pich2\\picbpp24\\picwbmwidthbytes10 ") +
               hex(bits) + QStringLiteral("}}")
        << QStringLiteral("l {img 3x2}");
    // The \shppict picture is taken and the \nonshppict fallback ignored; the fallback's data
    // could not have decoded into testImage.
    QTest::newRow("shape picture, not its fallback")
        << QStringLiteral("{\\rtf1{\\*\\shppict{\\pict\\pngblip ") + png +
               QStringLiteral("}}{\\nonshppict{\\pict\\wmetafile8 0100}}}")
        << QStringLiteral("l {img 3x2}");
}

// Besides the layout, the decoded pixels must match testImage and the image format must keep the
// raw group under kRawGroupProperty.
void tst_rtfreader::pictures() {
    QFETCH(QString, rtf);
    QFETCH(QString, expected);
    QTextDocument doc;
    const rtf::ReadResult result = rtf::read(rtf, doc);
    QVERIFY2(result.ok(), qPrintable(QString::number(int(result.problems))));
    QCOMPARE(describe(doc), expected);
    QTextImageFormat format;
    QVERIFY(samePixels(firstImage(doc, &format), testImage()));
    QVERIFY(!format.property(rtf::kRawGroupProperty).toByteArray().isEmpty());
}

void tst_rtfreader::jpegPicture() {
    // Without a JPEG plugin the encoded data would be empty, so the test is skipped.
    if (!QImageWriter::supportedImageFormats().contains("jpeg"))
        QSKIP("this Qt has no JPEG support");
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    QTextDocument doc;
    // 120 twips is 8 pixels, matching the 8x8 image.
    const QString rtfText = QStringLiteral("{\\rtf1{\\pict\\jpegblip\\picwgoal120\\pichgoal120 ") +
                            hex(encoded(red, "JPEG")) + QStringLiteral("}}");
    QVERIFY(rtf::read(rtfText, doc).ok());
    QCOMPARE(describe(doc), QStringLiteral("l {img 8x8}"));
    const QImage image = firstImage(doc);
    QCOMPARE(image.size(), QSize(8, 8));
    const QRgb p = image.pixel(4, 4); // JPEG is lossy: nearly red
    QVERIFY(qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60);
}

// Pictures that cannot be decoded still show a placeholder image and keep their group bytes; an
// empty kept column means the stored bytes equal the group as given.
void tst_rtfreader::undrawablePicturesAreKeptAsTheyWere_data() {
    QTest::addColumn<QByteArray>("group");
    QTest::addColumn<QByteArray>("kept");
    QTest::addColumn<QString>("shown");
    // 2010 and 930 twips divided by 15 give the shown 134x62.
    QTest::newRow("windows metafile")
        << QByteArray("{\\pict\\wmetafile8\\picw3545\\pich1640\\picwgoal2010\\pichgoal930 \r\n"
                      "010009000003}")
        << QByteArray() << QStringLiteral("l {img 134x62}");
    // With no goal size the metafile's own size in hundredths of a millimetre is used: 2540 is one
    // inch, so 96 pixels, and 1270 gives 48.
    QTest::newRow("enhanced metafile without a goal size")
        << QByteArray("{\\pict\\emfblip\\picw2540\\pich1270 0100}") << QByteArray()
        << QStringLiteral("l {img 96x48}");
    // An object with no result gets a 64x64 placeholder, whatever \objw and \objh say.
    QTest::newRow("object without a result")
        << QByteArray("{\\object\\objemb{\\*\\objclass Equation.3}\\objw600\\objh300"
                      "{\\*\\objdata 01050000}}")
        << QByteArray() << QStringLiteral("l {img 64x64}");
    QTest::newRow("binary metafile data becomes hex")
        << QByteArray("{\\pict\\wmetafile8\\picwgoal150\\pichgoal150\\bin3 {}\\}")
        << QByteArray("{\\pict\\wmetafile8\\picwgoal150\\pichgoal150\n7b7d5c\n}")
        << QStringLiteral("l {img 10x10}");
    // A group cut off at the end of input is kept with the braces needed to close it.
    QTest::newRow("picture cut short is closed")
        << QByteArray("{\\pict\\wmetafile8\\picwgoal150\\pichgoal150{\\*\\blipuid 12")
        << QByteArray() << QStringLiteral("l {img 10x10}");
}

void tst_rtfreader::undrawablePicturesAreKeptAsTheyWere() {
    QFETCH(QByteArray, group);
    QFETCH(QByteArray, kept);
    QFETCH(QString, shown);
    if (kept.isEmpty())
        kept = group;
    QTextDocument doc;
    // The outer closing brace is added only when the group itself closed, so the cut-short row
    // ends the input still open.
    rtf::readBytes(QByteArray("{\\rtf1 " + group + (group.endsWith('}') ? "}" : "")), doc);
    QCOMPARE(describe(doc), shown);
    QTextImageFormat format;
    QVERIFY(!firstImage(doc, &format).isNull()); // something is shown in its place
    const QByteArray raw = format.property(rtf::kRawGroupProperty).toByteArray();
    if (group.endsWith('}'))
        QCOMPARE(raw, kept);
    else
        QCOMPARE(raw, group + "}}");
    // Writing the document back must emit the kept group unchanged.
    QVERIFY(rtf::write(doc).toLatin1().contains(raw));
}

// An object with a \result picture shows that picture, while the raw property keeps the whole
// object group, \objdata included.
void tst_rtfreader::objectShowsItsResultPicture() {
    const QByteArray object =
        "{\\object\\objemb{\\*\\objclass Paint.Picture}\\objw45\\objh30"
        "{\\*\\objdata 0105000002000000}{\\result{\\pict\\pngblip\\picwgoal45\\pichgoal30 " +
        encoded(testImage(), "PNG").toHex() + "}}}";
    QTextDocument doc;
    QVERIFY(rtf::readBytes(QByteArray("{\\rtf1 a" + object + "b}"), doc).ok());
    QCOMPARE(describe(doc), QStringLiteral("l []a{img 3x2}[]b"));
    QTextImageFormat format;
    QVERIFY(samePixels(firstImage(doc, &format), testImage()));
    QCOMPARE(format.property(rtf::kRawGroupProperty).toByteArray(), object);
}

void tst_rtfreader::insertJoinsTheCursorsParagraph() {
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("startend"));
    QTextCursor cursor(&doc);
    // Position 5 falls between "start" and "end".
    cursor.setPosition(5);
    const rtf::ReadResult result =
        rtf::insert(cursor, QStringLiteral("{\\rtf1\\qc{\\b X}\\par Y\\par}"));
    QVERIFY(result.ok());
    // The first pasted paragraph joins "start" and keeps its alignment; the
    // final paragraph mark of the pasted text adds no empty paragraph.
    QCOMPARE(describe(doc), QStringLiteral("l []start[b]X | c []Yend"));
    // After the paste the cursor sits after Y: 5 for "start", 1 for X, 1 for the paragraph break
    // and 1 for Y make 8.
    QCOMPARE(cursor.position(), 8);
    // Inserted into an empty paragraph, the pasted paragraph's format applies.
    QTextDocument empty;
    QTextCursor at(&empty);
    rtf::insert(at, QStringLiteral("{\\rtf1\\qr a}"));
    QCOMPARE(describe(empty), QStringLiteral("r []a"));
    // Undo takes the whole paste back.
    empty.undo();
    QCOMPARE(empty.toPlainText(), QString());
}

// Runs of one format go in together and share the format made for the
// first of them; a run that ends a paragraph (an escaped \\r) or goes in
// before text of another format keeps its own format all the same.
void tst_rtfreader::formatsOfRunsAreTheirOwn() {
    // The escaped \'0d ends the first paragraph; f and g, both bold, come out as one run.
    const QString rtf = QStringLiteral(
        "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}{\\b a\\'0d}b{\\b c}\\i d\\i0{\\b\\cf1 e}"
        "\\b f\\b0\\b g}");
    QTextDocument doc;
    QVERIFY(rtf::read(rtf, doc).ok());
    QCOMPARE(describe(doc), QStringLiteral("l [b]a | l []b[b]c[i]d[b fg=#ff0000]e[b]fg"));
    // Pasted before text of another format, which the paragraph break takes
    // along into the new paragraph.
    QTextDocument pasted;
    pasted.setPlainText(QStringLiteral("XY"));
    QTextCursor cursor(&pasted);
    cursor.setPosition(1);
    QVERIFY(rtf::insert(cursor, rtf).ok());
    QCOMPARE(describe(pasted), QStringLiteral("l []X[b]a | l []b[b]c[i]d[b fg=#ff0000]e[b]fg[]Y"));
    // The plain-text helper must agree with the document the same RTF produced.
    QCOMPARE(rtf::toPlainText(rtf), doc.toPlainText());
    // Half a surrogate pair before a change of format and half after: two
    // runs, each with a replacement, and the text alone says the same.
    const QString halves = QStringLiteral("{\\rtf1\\u-10179?{\\b\\u-9047?}}");
    QTextDocument split;
    QVERIFY(rtf::read(halves, split).ok());
    QCOMPARE(split.toPlainText(), QStringLiteral("\ufffd\ufffd"));
    QCOMPARE(rtf::toPlainText(halves), split.toPlainText());
}

// Paragraph formats and bullets are right however the paragraphs before
// were formatted, and a run of bullets is one list.
void tst_rtfreader::paragraphFormatsAndLists() {
    // b and c get \pn while still centred; \pard makes d a plain left paragraph; \qj set just
    // before \par applies to g, and the empty paragraph after it keeps j.
    const QString rtf = QStringLiteral(
        "{\\rtf1\\pard\\qc a\\par{\\*\\pn\\pnlvlblt}b\\par{\\*\\pn\\pnlvlblt}c\\par\\pard "
        "d\\par{\\*\\pn\\pnlvlblt}\\qc e\\par\\pard\\qr f\\par\\pard g\\qj\\par\\par\\pard "
        "{\\*\\pn\\pnlvlblt}h\\par}");
    QTextDocument doc;
    QVERIFY(rtf::read(rtf, doc).ok());
    QCOMPARE(
        describe(doc),
        QStringLiteral("c []a | c* []b | c* []c | l []d | c* []e | r []f | j []g | j  | l* []h"));
    // Gives the list of the block at that number, or null when the block is in none.
    const auto list = [&doc](int block) { return doc.findBlockByNumber(block).textList(); };
    QCOMPARE(list(1), list(2));
    // e starts a new list because d came between, and h starts another after the plain paragraphs.
    QVERIFY(list(4) && list(4) != list(2));
    QVERIFY(list(8) && list(8) != list(4));
    // a is not in the list, so it holds just b and c.
    QCOMPARE(list(1)->count(), 2);
}

// Long runs of bullets (RichEdit's \\pn and the list tables' \\listtext
// alike, at any level) read as plain paragraphs do, each a bullet item.
void tst_rtfreader::longListsKeepTheirShape() {
    // Twenty thousand paragraphs check that list handling keeps its shape at this scale and not
    // only for a few items.
    constexpr int kCount = 20000;
    QString plain = QStringLiteral("{\\rtf1\\ansi ");
    QString pn = plain;
    QString tables = plain;
    for (int i = 0; i < kCount; ++i) {
        plain += QStringLiteral("x\\par ");
        pn += QStringLiteral("{\\*\\pn\\pnlvlblt}x\\par ");
        // \ilvl cycles through 0, 1 and 2, yet every item must read as the same disc bullet at
        // indent 1.
        tables += QStringLiteral("{\\listtext\\'b7\\tab}\\ls1\\ilvl%1 x\\par ").arg(i % 3);
    }
    for (QString* rtf : {&plain, &pn, &tables})
        *rtf += QLatin1Char('}');
    const auto shape = [](const QString& rtf) {
        QTextDocument doc;
        rtf::read(rtf, doc);
        QStringList blocks;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            const QTextList* list = b.textList();
            // A block counts as a bullet only in a disc list at indent 1, so deeper levels would
            // show up as a difference.
            const bool bullet = list && list->format().style() == QTextListFormat::ListDisc &&
                                list->format().indent() == 1;
            blocks << (bullet ? QStringLiteral("* ") : QString()) + b.text();
        }
        return blocks;
    };
    const QStringList plainShape = shape(plain);
    // A final \par adds no paragraph, so there are exactly kCount blocks.
    QCOMPARE(plainShape.size(), kCount);
    QVERIFY(std::all_of(plainShape.begin(), plainShape.end(),
                        [](const QString& b) { return b == QLatin1String("x"); }));
    // And as the program writes such a page itself.
    QTextDocument written;
    // The written form of the \pn page must read back with the same shape, just as the two inputs
    // must.
    rtf::read(pn, written);
    QString again = rtf::write(written);
    for (const QString* rtf : {&pn, &tables, &again}) {
        const QStringList listShape = shape(*rtf);
        QCOMPARE(listShape.size(), plainShape.size());
        QVERIFY(std::all_of(listShape.begin(), listShape.end(),
                            [](const QString& b) { return b == QLatin1String("* x"); }));
    }
}

// QTEST_MAIN supplies main(), which creates the application object and runs every test slot in
// turn.
QTEST_MAIN(tst_rtfreader)
#include "tst_rtfreader.moc"
