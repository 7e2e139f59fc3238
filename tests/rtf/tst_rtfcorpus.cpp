// RTF written by other programs: every file reads without a problem, and
// its text and the formatting we keep match what other readers make of it.
//
// richedit-samples/<case>/: source.rtf and the HTML another reader renders
// (expected.html); parser-tokens/: *.rtf and the token stream another
// parser reads (*.xml). The shared corpus is found through NOOKWELL_TESTDATA;
// a few of its files are copied into tests/samples/rtf so one check always runs.
#include "rtf/Rtf.h"
#include "support/SharedData.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QXmlStreamReader>

#include <optional>

using namespace nw;

namespace {

// One visible character and the formatting it is shown with. Blanks are
// left out: readers differ in where they put them, not in the text.
struct Char {
    // Each entry holds one code point, so a character outside the Basic Multilingual Plane is one
    // entry, not two UTF-16 units.
    char32_t c = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    QString foreground; // #rrggbb, empty for the automatic colour
    QString background;
    // An empty value means the size is unknown; compare only checks sizes that the expected side
    // has.
    std::optional<double> points;
    QString family;
    QImage image; // for pictures, when the expectation has their pixels
};

constexpr char32_t kBullet = 0x2022;  // a bullet paragraph starts with it
constexpr char32_t kPicture = 0xFFFC; // a picture

// A marker has only its code point (and perhaps an image) set, with all formatting off and colours
// empty, which is why compare skips colours for bullets and pictures.
Char marker(char32_t c, const QImage& image = {}) {
    Char m;
    m.c = c;
    m.image = image;
    return m;
}

// The Basic Multilingual Plane's private use area; the token check drops these code points from
// both sides before comparing.
bool isPrivateUse(char32_t c) {
    return c >= 0xE000 && c <= 0xF8FF;
}

void appendText(QList<Char>& out, const QString& text, const Char& format) {
    // toUcs4 joins surrogate pairs into one entry; whitespace, U+2028 line separators and U+00AD
    // soft hyphens are skipped, so "a b" followed by a line separator and "c" gives a, b, c.
    for (const char32_t c : text.toUcs4()) {
        if (QChar::isSpace(c) || c == 0x2028 || c == 0x00AD)
            continue;
        Char ch = format;
        ch.c = c;
        out << ch;
    }
}

// A disc-list paragraph contributes a bullet entry before its text, and each image fragment gives
// one picture entry carrying its resource image, however many object characters that fragment
// spans.
QList<Char> fromDocument(const QTextDocument& doc) {
    QList<Char> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b.textList() && b.textList()->format().style() == QTextListFormat::ListDisc)
            out << marker(kBullet);
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isImageFormat()) {
                const QImage image =
                    doc.resource(QTextDocument::ImageResource, QUrl(f.toImageFormat().name()))
                        .value<QImage>();
                out << marker(kPicture, image);
                continue;
            }
            Char c;
            // The same bold threshold as runAttributes in the RTF test helpers: above Medium.
            c.bold = f.fontWeight() > QFont::Medium;
            c.italic = f.fontItalic();
            c.underline = f.fontUnderline();
            c.strike = f.fontStrikeOut();
            if (f.foreground().style() != Qt::NoBrush)
                c.foreground = f.foreground().color().name();
            if (f.background().style() != Qt::NoBrush)
                c.background = f.background().color().name();
            // Only an explicitly set size is recorded, so a run relying on an inherited size fails
            // against an expectation that states one.
            if (f.hasProperty(QTextFormat::FontPointSize))
                c.points = f.fontPointSize();
            // Only the first family is kept; an empty string means none was set.
            c.family = f.fontFamilies().toStringList().value(0);
            appendText(out, it.fragment().text(), c);
        }
    }
    return out;
}

// Returns up to 40 characters centred on at, clipped to the list; at 5 gives entries 0 to 24.
QString show(const QList<Char>& chars, qsizetype at) {
    QString s;
    for (qsizetype i = std::max<qsizetype>(0, at - 20); i < std::min(chars.size(), at + 20); ++i)
        s += QString::fromUcs4(&chars[i].c, 1);
    return s;
}

// Compares what we read with what another reader made of the same file.
// `expected` leaves out what that reader does not say: a missing size or
// family there is not checked.
QString compare(const QList<Char>& actual, const QList<Char>& expected) {
    // Only the shared prefix is walked first, reporting the first entry that differs, in order of
    // text, bold, italic, underline, strike, colours, size, family and picture, with its index and
    // the text around it.
    const qsizetype n = std::min(actual.size(), expected.size());
    for (qsizetype i = 0; i < n; ++i) {
        const Char& a = actual[i];
        const Char& e = expected[i];
        QString what;
        if (a.c != e.c)
            what = QStringLiteral("text");
        else if (a.bold != e.bold)
            what = QStringLiteral("bold");
        else if (a.italic != e.italic)
            what = QStringLiteral("italic");
        else if (a.underline != e.underline)
            what = QStringLiteral("underline");
        else if (a.strike != e.strike)
            what = QStringLiteral("strikethrough");
        else if (a.c != kBullet && a.c != kPicture && a.foreground != e.foreground)
            what = QStringLiteral("colour %1 instead of %2").arg(a.foreground, e.foreground);
        else if (a.c != kBullet && a.c != kPicture && a.background != e.background)
            what = QStringLiteral("background %1 instead of %2").arg(a.background, e.background);
        else if (e.points && (!a.points || qAbs(*a.points - *e.points) >= 1.0))
            what = QStringLiteral("size %1 instead of %2").arg(a.points.value_or(0)).arg(*e.points);
        else if (!e.family.isEmpty() && a.family != e.family)
            what = QStringLiteral("font %1 instead of %2").arg(a.family, e.family);
        else if (!e.image.isNull() && a.image.convertToFormat(QImage::Format_ARGB32) !=
                                          e.image.convertToFormat(QImage::Format_ARGB32))
            what = QStringLiteral("picture");
        // A size passes when it is within less than 1pt of the expected one: 11.5 against 12
        // passes, 11 against 12 fails; family and pixels are checked only when the expectation
        // gives them.
        if (!what.isEmpty())
            return QStringLiteral("%1 differs at %2: \"%3\" / expected \"%4\"")
                .arg(what)
                .arg(i)
                .arg(show(actual, i), show(expected, i));
    }
    // Once the shared prefix matches, a length difference is reported from n, the first index only
    // one side has.
    if (actual.size() != expected.size())
        return QStringLiteral("%1 characters instead of %2; from %3: \"%4\" / expected \"%5\"")
            .arg(actual.size())
            .arg(expected.size())
            .arg(n)
            .arg(show(actual, n), show(expected, n));
    return {};
}

// --- the HTML of richedit-samples -------------------------------------------

QMap<QString, QString> styleOf(const QString& attributes) {
    // Parses the first style attribute into a name-to-value map, trimming both sides;
    // style="color: rgb(255, 0, 0); font-weight:bold" gives color to "rgb(255, 0, 0)" and
    // font-weight to "bold". A part without a name before its colon is skipped.
    QMap<QString, QString> style;
    static const QRegularExpression kStyle(QStringLiteral("style=\"([^\"]*)\""));
    const QString css = kStyle.match(attributes).captured(1);
    const QStringList parts = css.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const qsizetype colon = part.indexOf(QLatin1Char(':'));
        if (colon > 0)
            style.insert(part.left(colon).trimmed(), part.mid(colon + 1).trimmed());
    }
    return style;
}

// Only the rgb(r, g, b) form is read; rgb(255, 0, 0) gives "#ff0000", while a hex or named colour
// gives an empty string, the same as the automatic colour.
QString cssColour(const QString& value) {
    static const QRegularExpression kRgb(QStringLiteral("rgb\\((\\d+), *(\\d+), *(\\d+)\\)"));
    const auto m = kRgb.match(value);
    return m.hasMatch()
               ? QColor(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()).name()
               : QString();
}

QString decodeEntities(QString text) {
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&#39;"), QLatin1String("'"));
    text.replace(QLatin1String("&nbsp;"), QString(QChar::Nbsp));
    // &amp; is replaced last so that "&amp;lt;" becomes the text "&lt;" rather than "<".
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

// A paragraph that the expected HTML aligns other than left, found later in the document by its
// leading text.
struct Alignment {
    QString start; // the paragraph's first visible characters
    QString align;
};

// The spans in document order, with a bullet for a paragraph that starts
// with a bullet glyph, and the paragraphs that are not left-aligned.
QList<Char> fromHtml(const QString& html, QList<Alignment>* alignments) {
    QList<Char> out;
    // Only these five tags are looked at; any other tag is skipped over as if it were text between
    // matches.
    static const QRegularExpression kTag(QStringLiteral("<(/?)(div|span|a|img|svg)\\b([^>]*)>"));
    // Three parallel stacks, one entry per open div: whether it has a child div, its text-align,
    // and the index in out where its characters begin.
    QList<bool> divHasChild;
    QList<QString> divAlign;
    QList<qsizetype> divStart;
    bool atParagraphStart = false;
    int svgDepth = 0;
    auto it = kTag.globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        const bool closing = !m.captured(1).isEmpty();
        const QString tag = m.captured(2);
        const QString attributes = m.captured(3);
        if (tag == QLatin1String("div")) {
            if (!closing) {
                // Opening a div marks the enclosing one as having a child, so only innermost divs
                // count as paragraphs.
                if (!divHasChild.isEmpty())
                    divHasChild.last() = true;
                divHasChild << false;
                divAlign << styleOf(attributes).value(QStringLiteral("text-align"));
                divStart << out.size();
                atParagraphStart = true;
            } else if (!divHasChild.isEmpty()) {
                // A closing div with no open div is ignored.
                const bool leaf = !divHasChild.takeLast();
                const QString align = divAlign.takeLast();
                const qsizetype start = divStart.takeLast();
                // Alignment is recorded only for a div with no div inside it and none around it,
                // and only when it has a non-left text-align.
                if (leaf && divHasChild.isEmpty() && !align.isEmpty() &&
                    align != QLatin1String("left")) {
                    QString first;
                    // Up to ten entries from the paragraph's start form its key; whitespace is
                    // already gone, which matches the whitespace-free block text the alignment
                    // check compares with.
                    for (qsizetype i = start; i < out.size() && first.size() < 10; ++i)
                        first += QString::fromUcs4(&out[i].c, 1);
                    alignments->append({first, align});
                }
            }
        } else if (tag == QLatin1String("svg")) {
            // A picture another reader could draw (a metafile): one picture.
            if (!closing && svgDepth++ == 0)
                out << marker(kPicture);
            else if (closing)
                --svgDepth;
        } else if (tag == QLatin1String("img") && !closing) {
            // The base64 payload of a data URL is decoded into the expected image; without one the
            // image is null, and compare then leaves its pixels unchecked.
            static const QRegularExpression kData(
                QStringLiteral("src=\"data:[^;]*;base64,([^\"]*)\""));
            const auto data = kData.match(attributes);
            out << marker(kPicture,
                          QImage::fromData(QByteArray::fromBase64(data.captured(1).toLatin1())));
            atParagraphStart = false;
        } else if (tag == QLatin1String("span") && !closing) {
            // The span's text is read raw from the end of its opening tag up to the next
            // "</span>".
            const qsizetype end = html.indexOf(QLatin1String("</span>"), m.capturedEnd());
            QString text = decodeEntities(html.mid(m.capturedEnd(), end - m.capturedEnd()));
            if (text.endsWith(QLatin1Char('\n')))
                text.chop(1);
            const QMap<QString, QString> style = styleOf(attributes);
            if (atParagraphStart) {
                const QString lead = text.trimmed();
                // At a paragraph's start, a leading middle dot (U+00B7) or bullet (U+2022) becomes
                // a bullet entry and is removed from the text, matching the entry fromDocument
                // writes for a disc-list paragraph.
                if (lead.startsWith(QChar(0x00B7)) || lead.startsWith(QChar(0x2022))) {
                    out << marker(kBullet);
                    text = lead.mid(1);
                }
            }
            Char c;
            c.bold = style.value(QStringLiteral("font-weight")) == QLatin1String("bold");
            c.italic = style.value(QStringLiteral("font-style")) == QLatin1String("italic");
            const QString decoration = style.value(QStringLiteral("text-decoration"));
            c.underline = decoration.contains(QLatin1String("underline"));
            c.strike = decoration.contains(QLatin1String("line-through"));
            c.foreground = cssColour(style.value(QStringLiteral("color")));
            c.background = cssColour(style.value(QStringLiteral("background-color")));
            // Raised and lowered text is drawn smaller; we keep no such thing.
            const QString size = style.value(QStringLiteral("font-size"));
            // A size counts only in points and only without vertical-align: "font-size: 10pt"
            // gives 10.
            if (size.endsWith(QLatin1String("pt")) &&
                !style.contains(QStringLiteral("vertical-align")))
                c.points = size.chopped(2).toDouble();
            c.family = style.value(QStringLiteral("font-family"));
            const qsizetype before = out.size();
            appendText(out, text, c);
            // The paragraph start holds until a span yields a visible character, so blank spans
            // before a bullet glyph do not hide it.
            if (out.size() > before)
                atParagraphStart = false;
        }
    }
    return out;
}

// Reads the RTF, compares its characters with the HTML, checks each recorded alignment, then saves
// and rereads the document and compares again; the first failure is returned as text, and an empty
// string means the sample passed.
QString checkRichEditSample(const QString& folder) {
    QFile source(folder + QStringLiteral("/source.rtf"));
    QFile expectedFile(folder + QStringLiteral("/expected.html"));
    if (!source.open(QIODevice::ReadOnly) || !expectedFile.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot open the files");
    QTextDocument doc;
    const rtf::ReadResult result = rtf::readBytes(source.readAll(), doc);
    // Input the reader does not take as RTF, or that it reports problems on, fails with the
    // problem flags printed as a number.
    if (!result.rtf || !result.ok())
        return QStringLiteral("read with problems %1").arg(int(result.problems));
    QList<Alignment> alignments;
    const QList<Char> expected = fromHtml(QString::fromUtf8(expectedFile.readAll()), &alignments);
    const QString difference = compare(fromDocument(doc), expected);
    if (!difference.isEmpty())
        return difference;
    for (const Alignment& a : alignments) {
        // Any text-align other than center or right, such as justify, expects the justify flag.
        const Qt::Alignment want = a.align == QLatin1String("center")  ? Qt::AlignHCenter
                                   : a.align == QLatin1String("right") ? Qt::AlignRight
                                                                       : Qt::AlignJustify;
        bool found = false;
        // The first block whose whitespace-free text starts with the key and has the wanted flag
        // satisfies the check; another block with the same start can satisfy it too.
        for (QTextBlock b = doc.begin(); b.isValid() && !found; b = b.next()) {
            QString text = b.text();
            text.remove(QRegularExpression(QStringLiteral("\\s")));
            found = text.startsWith(a.start) && (b.blockFormat().alignment() & want);
        }
        if (!found)
            return QStringLiteral("\"%1\" is not aligned %2").arg(a.start, a.align);
    }
    // Saving the page keeps every picture, drawn or not, as it was.
    const QString saved = rtf::write(doc);
    QTextDocument back;
    rtf::read(saved, back);
    // The reread document is compared with the document first read, not with the HTML, so pictures
    // whose pixels the HTML lacks are still checked for surviving the save.
    const QString again = compare(fromDocument(back), fromDocument(doc));
    if (!again.isEmpty())
        return QStringLiteral("after saving: ") + again;
    return {};
}

// --- the token streams of parser-tokens ---------------------------------------

// Reads a token stream as RTF: the document's text (destinations left out)
// with bold, italic, underline, strikethrough, size, font and colour.
QList<Char> fromTokens(QString xml, QString* error) {
    // A group whose first command is one of these words, or any group marked optional, is skipped:
    // its text is not document text.
    static const QStringList kDestinations = {QStringLiteral("fonttbl"),
                                              QStringLiteral("colortbl"),
                                              QStringLiteral("stylesheet"),
                                              QStringLiteral("info"),
                                              QStringLiteral("header"),
                                              QStringLiteral("headerl"),
                                              QStringLiteral("headerr"),
                                              QStringLiteral("headerf"),
                                              QStringLiteral("footer"),
                                              QStringLiteral("footerl"),
                                              QStringLiteral("footerr"),
                                              QStringLiteral("footerf"),
                                              QStringLiteral("footnote"),
                                              QStringLiteral("pict"),
                                              QStringLiteral("fldinst"),
                                              QStringLiteral("listtable"),
                                              QStringLiteral("listoverridetable"),
                                              QStringLiteral("listtext"),
                                              QStringLiteral("pntext"),
                                              QStringLiteral("pn"),
                                              QStringLiteral("nonshppict"),
                                              QStringLiteral("object"),
                                              QStringLiteral("*")};
    // Formatting state per group; each group starts with a copy of its parent's state, and
    // dropping it on close undoes the group's changes. 24 half points is 12pt, font -1 means the
    // \deff font, and colour index 0 is the automatic entry.
    struct State {
        bool bold = false, italic = false, underline = false, strike = false;
        int halfPoints = 24;
        int font = -1;
        int colour = 0;
        int background = 0;
        bool skip = false;
        QString dest;
    };
    QList<State> stack{State{}};
    // Only the first command after a group opens decides whether the group is a destination.
    bool groupStart = false;
    QMap<int, QString> fonts;
    QList<QString> colours;
    int deff = 0;
    int fontEntry = -1;
    QString fontName;
    // -1 marks a component not yet given for the colour table entry being read.
    int red = -1, green = -1, blue = -1;
    QList<Char> out;

    // Control characters of the RTF (bytes in a list's level text) are copied
    // into the stream as they are, which XML does not allow.
    xml.remove(QRegularExpression(QStringLiteral("[\\x{0}-\\x{8}\\x{b}\\x{c}\\x{e}-\\x{1f}]")));
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("group")) {
            // The new group's state starts as a copy of its parent's.
            stack << stack.last();
            groupStart = true;
        } else if (reader.isEndElement() && reader.name() == QLatin1String("group")) {
            // An entry closed without a ';' still records its name if it had an \f number; the
            // first name for a number is kept.
            if (stack.last().dest == QLatin1String("fontentry") && fontEntry >= 0 &&
                !fonts.contains(fontEntry))
                fonts.insert(fontEntry, fontName.trimmed());
            stack.removeLast();
        } else if (reader.isStartElement() && reader.name() == QLatin1String("command")) {
            const QString name = reader.attributes().value(QLatin1String("name")).toString();
            const bool hasParam = reader.attributes().hasAttribute(QLatin1String("parameter"));
            const int param = reader.attributes().value(QLatin1String("parameter")).toInt();
            State& s = stack.last();
            if (groupStart) {
                groupStart = false;
                const bool optional =
                    reader.attributes().value(QLatin1String("optional")) == QLatin1String("true");
                // The first command of a group directly inside the font table opens a font entry,
                // resetting the number and name being collected.
                if (stack.size() > 1 && stack[stack.size() - 2].dest == QLatin1String("fonttbl")) {
                    s.dest = QStringLiteral("fontentry");
                    fontEntry = -1;
                    fontName.clear();
                } else if (s.dest == QLatin1String("fontentry")) {
                    // {\*\panose}, {\*\falt} in an entry are not its name
                    s.dest.clear();
                    s.skip = true;
                } else if (name == QLatin1String("fonttbl") || name == QLatin1String("colortbl")) {
                    s.dest = name;
                    s.skip = true;
                } else if (optional || kDestinations.contains(name)) {
                    s.skip = true;
                }
            }
            // Inside the font table only \f numbers matter; every other command there is skipped.
            if (s.dest == QLatin1String("fontentry") || s.dest == QLatin1String("fonttbl")) {
                if (name == QLatin1String("f")) {
                    fontEntry = param;
                    fontName.clear();
                }
                continue;
            }
            // Colour components are collected until a ';' in the text closes the entry.
            if (s.dest == QLatin1String("colortbl")) {
                if (name == QLatin1String("red"))
                    red = param;
                else if (name == QLatin1String("green"))
                    green = param;
                else if (name == QLatin1String("blue"))
                    blue = param;
                continue;
            }
            // \deff is taken before the skip test, so it counts even inside a skipped group.
            if (name == QLatin1String("deff"))
                deff = param;
            if (s.skip)
                continue;
            const bool on = !hasParam || param != 0;
            if (name == QLatin1String("b"))
                s.bold = on;
            else if (name == QLatin1String("i"))
                s.italic = on;
            else if (name == QLatin1String("ul"))
                s.underline = on;
            else if (name == QLatin1String("ulnone"))
                s.underline = false;
            else if (name == QLatin1String("strike"))
                s.strike = on;
            else if (name == QLatin1String("fs"))
                s.halfPoints = hasParam ? param : 24;
            else if (name == QLatin1String("f"))
                s.font = param;
            else if (name == QLatin1String("cf"))
                s.colour = param;
            else if (name == QLatin1String("highlight") || name == QLatin1String("cb") ||
                     name == QLatin1String("chcbpat"))
                s.background = param;
            else if (name == QLatin1String("plain"))
                s.bold = s.italic = s.underline = s.strike = false, s.halfPoints = 24, s.font = -1;
        } else if (reader.isStartElement() && reader.name() == QLatin1String("chars")) {
            const QString text = reader.readElementText();
            const State& s = stack.last();
            // Each ';' ends a font entry's name; "Arial;" after \f1 records font 1 as "Arial"
            // unless 1 already has a name.
            if (s.dest == QLatin1String("fontentry") || s.dest == QLatin1String("fonttbl")) {
                for (const QChar c : text) {
                    if (c == QLatin1Char(';')) {
                        if (fontEntry >= 0 && !fonts.contains(fontEntry))
                            fonts.insert(fontEntry, fontName.trimmed());
                        fontName.clear();
                    } else {
                        fontName += c;
                    }
                }
                continue;
            }
            if (s.dest == QLatin1String("colortbl")) {
                // Each ';' closes one colour entry; an entry with no \red gives an empty colour,
                // so the usual leading ";" makes entry 0 the automatic colour.
                for (qsizetype n = text.count(QLatin1Char(';')); n > 0; --n) {
                    colours << (red < 0 ? QString() : QColor(red, green, blue).name());
                    red = green = blue = -1;
                }
                continue;
            }
            if (s.skip)
                continue;
            Char c;
            c.bold = s.bold;
            c.italic = s.italic;
            c.underline = s.underline;
            c.strike = s.strike;
            c.points = s.halfPoints / 2.0;
            // Font -1 falls back to \deff; a number the table lacks gives an empty family, which
            // compare does not check.
            c.family = fonts.value(s.font < 0 ? deff : s.font);
            c.foreground = colours.value(s.colour);
            // Background index 0 means no background, while the foreground looks index 0 up like
            // any other entry.
            c.background = s.background > 0 ? colours.value(s.background) : QString();
            QString visible;
            // Private use code points are left out here, just as checkTokens removes them from the
            // document's characters.
            for (const char32_t u : text.toUcs4())
                if (!isPrivateUse(u))
                    visible += QString::fromUcs4(&u, 1);
            appendText(out, visible, c);
        }
    }
    // An XML error is reported through error, and the characters read before it are still
    // returned.
    if (reader.hasError())
        *error = reader.errorString();
    return out;
}

// Pairs each .rtf with the .xml of the same name (the anchored pattern replaces only the
// extension) and compares the document's characters with the token stream's.
QString checkTokens(const QString& rtfFile) {
    QFile source(rtfFile);
    QString xmlName = rtfFile;
    xmlName.replace(QRegularExpression(QStringLiteral("\\.rtf$")), QStringLiteral(".xml"));
    QFile tokens(xmlName);
    if (!source.open(QIODevice::ReadOnly) || !tokens.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot open the files");
    QTextDocument doc;
    const rtf::ReadResult result = rtf::readBytes(source.readAll(), doc);
    if (!result.rtf || !result.ok())
        return QStringLiteral("read with problems %1").arg(int(result.problems));
    QList<Char> actual = fromDocument(doc);
    // Private use code points are removed to match fromTokens, which drops them from the expected
    // side.
    actual.removeIf([](const Char& c) { return isPrivateUse(c.c); });
    QString error;
    const QList<Char> expected = fromTokens(QString::fromUtf8(tokens.readAll()), &error);
    if (!error.isEmpty())
        return QStringLiteral("token stream: ") + error;
    return compare(actual, expected);
}

// Every case folder under richedit-samples and every .rtf under parser-tokens becomes one row
// named by label and path; the count returned is 0 when neither exists.
int addRows(const QString& root, const char* label) {
    const QDir samples(root + QStringLiteral("/richedit-samples"));
    const QStringList cases = samples.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& c : cases)
        QTest::addRow("%s richedit-samples/%s", label, qPrintable(c))
            << QStringLiteral("html") << samples.filePath(c);
    const QDir tokens(root + QStringLiteral("/parser-tokens"));
    const QStringList files = tokens.entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name);
    for (const QString& f : files)
        QTest::addRow("%s parser-tokens/%s", label, qPrintable(f))
            << QStringLiteral("tokens") << tokens.filePath(f);
    return int(cases.size() + files.size());
}

} // namespace

// ownSamples runs on the samples copied under NOOKWELL_RTF_SAMPLES and fails if it finds none;
// sharedCorpus runs on the corpus that sharedData locates. Both run check on each row.
class tst_rtfcorpus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ownSamples_data();
    void ownSamples() { check(); }
    void sharedCorpus_data();
    void sharedCorpus() { check(); }

private:
    void check();
};

// Runs the check for the row's kind, then compares the plain-text reader with the full reader on
// the same bytes.
void tst_rtfcorpus::check() {
    QFETCH(QString, kind);
    QFETCH(QString, path);
    const QString problem =
        kind == QLatin1String("html") ? checkRichEditSample(path) : checkTokens(path);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    // The text alone, without a document, is the document's text less its
    // picture marks.
    QFile source(kind == QLatin1String("html") ? path + QStringLiteral("/source.rtf") : path);
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    QTextDocument doc;
    rtf::readBytes(bytes, doc);
    // The document's text with U+FFFC removed is what toPlainTextBytes must give, so text "a", a
    // picture, then "b" must read as "ab".
    QCOMPARE(rtf::toPlainTextBytes(bytes),
             doc.toPlainText().remove(QChar::ObjectReplacementCharacter));
}

void tst_rtfcorpus::ownSamples_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("path");
    // The directory comes from a macro that must be a string literal, since it is also joined into
    // the QFAIL message at compile time.
    if (addRows(QStringLiteral(NOOKWELL_RTF_SAMPLES), "own") == 0)
        QFAIL("no samples in " NOOKWELL_RTF_SAMPLES);
}

void tst_rtfcorpus::sharedCorpus_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("path");
    const QString root = nwtest::sharedData(QStringLiteral("rtf"));
    NW_REQUIRE_SHARED_DATA(root);
    addRows(root, "shared");
}

QTEST_MAIN(tst_rtfcorpus)
#include "tst_rtfcorpus.moc"
