// The RTF writer. Its output is what a RichEdit control writes for the same
// page: a font table, a colour table whose entry 0 is "automatic", \pard
// only where the paragraph changes, bullets as {\pntext} and {\*\pn}.
#include "images/ImageDecoder.h"
#include "rtf/CodePages.h"
#include "rtf/Pictures.h"
#include "rtf/Rtf.h"
#include "rtf/Writer.h"

#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextList>
#include <QUrl>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace nw::rtf {

namespace detail {

namespace {

struct CharProps {
    int font = 0;
    int halfPoints = 24;
    int foreground = 0;
    int background = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool operator==(const CharProps&) const = default;
};

struct ParaProps {
    char alignment = 'l'; // l, c, r, j
    bool bullet = false;
    bool operator==(const ParaProps&) const = default;
};

// QTextDocument keeps an empty paragraph before and after a table or frame;
// with the table flattened it would be an empty line the user never typed.
bool isFrameGap(const QTextBlock& block) {
    if (block.length() > 1)
        return false;
    const QTextFrame* frame = QTextCursor(block).currentFrame();
    const QTextBlock next = block.next();
    const QTextBlock previous = block.previous();
    return (next.isValid() && QTextCursor(next).currentFrame() != frame) ||
           (previous.isValid() && QTextCursor(previous).currentFrame() != frame);
}

bool isBulletStyle(QTextListFormat::Style style) {
    return style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
           style == QTextListFormat::ListSquare;
}

// Appends text as 7-bit RTF. `delimit`: the output ends with a control
// word, so a space must come before a literal character.
void escape(QByteArray& out, QStringView s, bool& delimit) {
    // Lowercase hex digits for \'hh escapes: the byte's high nibble is written first, then the low
    // one.
    static constexpr char kHex[] = "0123456789abcdef";
    // A control word needs a delimiter before a following literal, so it sets `delimit`; a control
    // symbol such as \~ ends itself, so it clears `delimit`.
    auto controlWord = [&](const char* w) {
        out += w;
        delimit = true;
    };
    auto symbol = [&](const char* w) {
        out += w;
        delimit = false;
    };
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        // Printable ASCII goes out as itself. After "\tab", an "x" becomes "\tab x", while a "{"
        // becomes "\tab\{" with no space, because the backslash already ends the word.
        if (c >= 0x20 && c < 0x7F) {
            if (c == '\\' || c == '{' || c == '}') {
                out += '\\';
            } else if (delimit) {
                out += ' ';
            }
            out += char(c);
            delimit = false;
            continue;
        }
        switch (c) {
        case '\t':
            controlWord("\\tab");
            continue;
        case QChar::LineSeparator:
            controlWord("\\line");
            continue;
        case QChar::Nbsp:
            symbol("\\~");
            continue;
        case QChar::SoftHyphen:
            symbol("\\-");
            continue;
        case 0x2011:
            symbol("\\_");
            continue;
        // These characters produce no output and leave `delimit` as it was.
        case QChar::ObjectReplacementCharacter: // an object the writer does not know
        case QChar::ParagraphSeparator:
            continue;
        default:
            break;
        }
        if (const uchar b = toWestern(c)) {
            out += "\\'";
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            // \u takes a signed 16-bit value; a character beyond the BMP is
            // written as its two surrogates.
            out += "\\u";
            out += QByteArray::number(int(qint16(c)));
            out += '?';
        }
        delimit = false;
    }
}

QString tableName(QString name);

// Fonts and colours are collected into tables while the body is written, so the header can only be
// built after the last paragraph. Format indices in props_ belong to doc_, so each Writer serves
// one document and one write().
class Writer {
public:
    explicit Writer(const QTextDocument& doc) : doc_(doc) {}
    QString write();

    // Set once any non-whitespace text or a picture has been written; whitespace alone leaves it
    // false.
    bool wroteContent = false;

private:
    QString familyOf(const QTextCharFormat& f) const;
    double pointSizeOf(const QTextCharFormat& f) const;
    CharProps propsOf(const QTextCharFormat& f);
    CharProps propsOf(int formatIndex, const QTextCharFormat& f);
    int fontIndex(const QString& family);
    int colourIndex(const QBrush& brush);
    ParaProps paraOf(const QTextBlock& block) const;

    void word(const char* w);
    void word(const char* w, int param);
    void text(QStringView s);
    void setChar(const CharProps& p);
    void paragraph(const QTextBlock& block, bool first);
    void picture(const QTextImageFormat& f);
    QByteArray header() const;

    const QTextDocument& doc_;
    QByteArray body_;
    bool delimit_ = false; // the last thing written was a control word
    // RTF's initial character state, but with font and size unknown so that
    // the first run always names them.
    CharProps current_{.font = -1, .halfPoints = -1};
    // The previous paragraph's properties; paragraph() compares against them to decide whether to
    // emit \pard.
    ParaProps para_;
    // The position in this vector is the RTF font number used by \f.
    std::vector<QString> fonts_;
    // Colour i is written as RTF colour i+1, because entry 0 of \colortbl is "automatic".
    std::vector<QColor> colours_;
    // Stays -1 until write() finds a bullet paragraph and appends a Symbol font for the bullet
    // glyph.
    int symbolFont_ = -1;
    // Cache of worked-out character properties, keyed by the document's char format index.
    std::unordered_map<int, CharProps> props_;
};

// A family name as the font table can hold it: one line, no ';'.
QString tableName(QString name) {
    // Control characters other than tab, and ';', are removed because ';' ends a font table entry.
    // Then simplified() collapses whitespace: " Times;\nNew  Roman" becomes "TimesNew Roman".
    name.removeIf([](QChar c) { return (c.unicode() < 0x20 && c != u'\t') || c == u';'; });
    return name.simplified();
}

QString Writer::familyOf(const QTextCharFormat& f) const {
    // The first family that is non-empty after cleaning wins. Otherwise the document's default
    // font is used, which can itself clean to an empty name.
    const QStringList families = f.fontFamilies().toStringList();
    for (const QString& family : families) {
        const QString name = tableName(family);
        if (!name.isEmpty())
            return name;
    }
    const QFont def = doc_.defaultFont();
    return tableName(def.families().isEmpty() ? def.family() : def.families().constFirst());
}

double Writer::pointSizeOf(const QTextCharFormat& f) const {
    // Precedence is an explicit point size, then a pixel size at 0.75 pt per pixel, then the
    // default font's size (or 12) scaled by the size adjustment.
    if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
        return f.fontPointSize();
    if (f.hasProperty(QTextFormat::FontPixelSize) && f.intProperty(QTextFormat::FontPixelSize) > 0)
        return f.intProperty(QTextFormat::FontPixelSize) * 0.75;
    const QFont def = doc_.defaultFont();
    double base = def.pointSizeF() > 0 ? def.pointSizeF() : def.pixelSize() * 0.75;
    if (base <= 0)
        base = 12;
    if (f.hasProperty(QTextFormat::FontSizeAdjustment)) {
        // The steps of HTML's font sizes, as QTextDocument draws them.
        static constexpr double kSteps[] = {0.7, 0.8, 1.0, 1.2, 1.5, 2.0, 2.4};
        // The adjustment -2..4 maps to indices 0..6, and out-of-range values are clamped.
        // Adjustment 1 with a 12 pt base gives 1.2 × 12 = 14.4 pt.
        base *= kSteps[std::clamp(f.intProperty(QTextFormat::FontSizeAdjustment) + 2, 0, 6)];
    }
    return base;
}

int Writer::fontIndex(const QString& family) {
    // A linear search, so a repeated family reuses its existing font number instead of adding a
    // duplicate entry.
    const auto it = std::find(fonts_.begin(), fonts_.end(), family);
    if (it != fonts_.end())
        return int(it - fonts_.begin());
    fonts_.push_back(family);
    return int(fonts_.size()) - 1;
}

int Writer::colourIndex(const QBrush& brush) {
    // No brush, or a fully transparent colour, maps to 0, "automatic".
    if (brush.style() == Qt::NoBrush || brush.color().alpha() == 0)
        return 0;
    const QColor c = brush.color().toRgb();
    // Alpha is dropped, so colours that differ only in alpha share one entry. For example, the
    // first colour seen is stored at colours_[0] and returned as 1.
    const QColor opaque(c.red(), c.green(), c.blue());
    const auto it = std::find(colours_.begin(), colours_.end(), opaque);
    if (it != colours_.end())
        return int(it - colours_.begin()) + 1;
    colours_.push_back(opaque);
    return int(colours_.size());
}

// A page has few formats and many runs: each format is worked out once.
CharProps Writer::propsOf(int formatIndex, const QTextCharFormat& f) {
    const auto it = props_.find(formatIndex);
    if (it != props_.end())
        return it->second;
    const CharProps p = propsOf(f);
    props_.emplace(formatIndex, p);
    return p;
}

CharProps Writer::propsOf(const QTextCharFormat& f) {
    // resolve() fills attributes the format leaves unset from the document's default font.
    const QFont font = f.font().resolve(doc_.defaultFont());
    CharProps p;
    p.font = fontIndex(familyOf(f));
    // Half-points, clamped to 2..3276. For example, 10.5 pt becomes lround(21.0) = 21, written as
    // \fs21.
    p.halfPoints = std::clamp(int(std::lround(pointSizeOf(f) * 2)), 2, 3276);
    // An explicit weight counts as bold only above Medium, so DemiBold is bold and Medium is not.
    // Without an explicit weight, the resolved font decides.
    p.bold = f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() > QFont::Medium : font.bold();
    p.italic = font.italic();
    p.underline = f.fontUnderline() || font.underline();
    p.strike = font.strikeOut();
    p.foreground = colourIndex(f.foreground());
    p.background = colourIndex(f.background());
    return p;
}

ParaProps Writer::paraOf(const QTextBlock& block) const {
    ParaProps p;
    const Qt::Alignment a = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    // Justify is tested first. Anything not justified, centred or right-aligned keeps the default
    // 'l', which needs no control word.
    if (a & Qt::AlignJustify)
        p.alignment = 'j';
    else if (a & Qt::AlignHCenter)
        p.alignment = 'c';
    else if (a & Qt::AlignRight)
        p.alignment = 'r';
    const QTextList* list = block.textList();
    // A numbered list gives bullet false; its numbers are written later as text.
    p.bullet = list && isBulletStyle(list->format().style());
    return p;
}

void Writer::word(const char* w) {
    body_ += '\\';
    body_ += w;
    delimit_ = true;
}

void Writer::word(const char* w, int param) {
    body_ += '\\';
    body_ += w;
    body_ += QByteArray::number(param);
    delimit_ = true;
}

void Writer::text(QStringView s) {
    // Whitespace-only text does not count as content.
    if (!wroteContent && !s.trimmed().isEmpty())
        wroteContent = true;
    escape(body_, s, delimit_);
}

// Only properties that differ from current_ are written. Because current_ starts with font and
// size at -1, the first run always emits \f and \fs; turning bold off emits "\b0".
void Writer::setChar(const CharProps& p) {
    const CharProps& was = current_;
    if (was.font != p.font)
        word("f", p.font);
    if (was.halfPoints != p.halfPoints)
        word("fs", p.halfPoints);
    if (was.bold != p.bold)
        p.bold ? word("b") : word("b", 0);
    if (was.italic != p.italic)
        p.italic ? word("i") : word("i", 0);
    if (was.underline != p.underline)
        p.underline ? word("ul") : word("ulnone");
    if (was.strike != p.strike)
        p.strike ? word("strike") : word("strike", 0);
    if (was.foreground != p.foreground)
        word("cf", p.foreground);
    if (was.background != p.background)
        word("highlight", p.background);
    // current_ carries across paragraphs: \pard resets only paragraph properties, so character
    // state is not written again after it.
    current_ = p;
}

void Writer::picture(const QTextImageFormat& f) {
    // A stored raw RTF group is copied verbatim, and the image is not decoded.
    const QByteArray raw = f.property(kRawGroupProperty).toByteArray();
    if (!raw.isEmpty()) {
        body_ += raw;
        delimit_ = false;
        wroteContent = true;
        return;
    }
    const QImage image = imageOf(doc_, f);
    // An image that cannot be obtained writes nothing and leaves wroteContent unchanged.
    if (image.isNull())
        return; // nothing to store
    // A missing dimension is derived from the image's aspect ratio. Width 200 with a 400×300 image
    // gives height 200 × 300 / 400 = 150; std::max guards against a zero divisor.
    QSizeF size(f.width(), f.height());
    if (size.width() <= 0 && size.height() <= 0)
        size = image.size();
    else if (size.width() <= 0)
        size.setWidth(size.height() * image.width() / std::max(image.height(), 1));
    else if (size.height() <= 0)
        size.setHeight(size.width() * image.height() / std::max(image.width(), 1));
    body_ += pngGroup(image, size);
    // The picture group ends with '}', which delimits the preceding control word, so no space is
    // needed.
    delimit_ = false;
    wroteContent = true;
}

void Writer::paragraph(const QTextBlock& block, bool first) {
    const ParaProps p = paraOf(block);
    // \pard is written only for the first paragraph or when alignment or the bullet flag changes;
    // otherwise the previous paragraph's settings stay in force.
    const bool restart = first || !(p == para_);
    if (restart) {
        word("pard");
        if (p.bullet) {
            // The visible bullet is byte b7 in the Symbol font. symbolFont_ has already been set
            // by write() whenever any paragraph is a bullet.
            body_ += "{\\pntext\\f" + QByteArray::number(symbolFont_) + "\\'b7\\tab}";
            body_ += "{\\*\\pn\\pnlvlblt\\pnf" + QByteArray::number(symbolFont_) +
                     "\\pnindent0{\\pntxtb\\'b7}}";
            // A hanging indent: the first line starts 360 twips left of the 720-twip left indent,
            // so text after the tab lines up.
            word("fi", -360);
            word("li", 720);
        }
        switch (p.alignment) {
        case 'c':
            word("qc");
            break;
        case 'r':
            word("qr");
            break;
        case 'j':
            word("qj");
            break;
        default:
            break;
        }
    } else if (p.bullet) {
        body_ += "{\\pntext\\f" + QByteArray::number(symbolFont_) + "\\'b7\\tab}";
        delimit_ = false;
    }
    para_ = p;

    // Numbers of a numbered list are not stored as numbering; they become text.
    const QTextList* list = block.textList();
    const bool numbered = list && !isBulletStyle(list->format().style());
    bool any = false;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (!frag.isValid())
            continue;
        const QTextCharFormat f = frag.charFormat();
        if (f.isImageFormat()) {
            // Each character of an image fragment is one object, so a fragment of length n writes
            // the picture n times.
            for (qsizetype n = 0; n < frag.length(); ++n)
                picture(f.toImageFormat());
            any = true;
            continue;
        }
        setChar(propsOf(frag.charFormatIndex(), f));
        if (numbered && !any)
            text(QString(list->itemText(block) + QLatin1Char('\t')));
        text(frag.text());
        any = true;
    }
    // An empty paragraph still sets its block's character format, so the size of the blank line is
    // kept, and a numbered item still gets its number.
    if (!any) {
        setChar(propsOf(block.charFormatIndex(), block.charFormat()));
        if (numbered)
            text(QString(list->itemText(block) + QLatin1Char('\t')));
    }
    word("par");
    body_ += '\n';
    // The newline ends the control word \par, so the next literal needs no space.
    delimit_ = false;
}

QByteArray Writer::header() const {
    QByteArray h = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1033{\\fonttbl";
    for (size_t i = 0; i < fonts_.size(); ++i) {
        const bool symbol = int(i) == symbolFont_;
        // The Symbol font gets charset 2; every other font gets charset 0.
        h += "{\\f" + QByteArray::number(qsizetype(i)) + "\\fnil\\fcharset" + (symbol ? "2" : "0") +
             ' ';
        // The space after \fcharsetN already delimits, so escaping the name starts with `delimit`
        // false.
        bool delimit = false;
        escape(h, fonts_[i], delimit);
        h += ";}";
    }
    // The leading ';' is the empty entry 0, the automatic colour that colourIndex returns as 0.
    h += "}\n{\\colortbl ;";
    for (const QColor& c : colours_)
        h += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) +
             "\\blue" + QByteArray::number(c.blue()) + ';';
    h += "}\n{\\*\\generator Nookwell;}\\viewkind4\\uc1\n";
    return h;
}

QString Writer::write() {
    // Font 0 is the document's own font, the one \deff0 names.
    fontIndex(familyOf(QTextCharFormat()));
    bool bullets = false;
    // A pre-scan that stops at the first bullet paragraph.
    for (QTextBlock b = doc_.begin(); b.isValid() && !bullets; b = b.next())
        bullets = paraOf(b).bullet;
    body_.reserve(doc_.characterCount() + 256);
    bool first = true;
    // Frame gaps are looked for only when the root frame has child frames.
    const bool framed = !doc_.rootFrame()->childFrames().isEmpty();
    for (QTextBlock b = doc_.begin(); b.isValid(); b = b.next()) {
        if (framed && isFrameGap(b))
            continue;
        // This runs before the first paragraph is written, so Symbol is appended right after font
        // 0 and gets index 1.
        if (bullets && symbolFont_ < 0) {
            fonts_.push_back(QStringLiteral("Symbol"));
            symbolFont_ = int(fonts_.size()) - 1;
        }
        paragraph(b, first);
        first = false;
    }
    const QByteArray out = header() + body_ + "}";
    // Latin-1 decoding maps each byte to one character, so the byte output survives the QString
    // conversion unchanged.
    return QString::fromLatin1(out);
}

} // namespace

QImage imageOf(const QTextDocument& doc, const QTextImageFormat& f) {
    // The image format's name is the resource URL. The resource may be stored as a QImage, a
    // QPixmap or undecoded bytes, and any other type yields a null image.
    const QVariant v = doc.resource(QTextDocument::ImageResource, QUrl(f.name()));
    switch (v.typeId()) {
    case QMetaType::QImage:
        return v.value<QImage>();
    case QMetaType::QPixmap:
        return v.value<QPixmap>().toImage();
    case QMetaType::QByteArray:
        return decodeImage(v.toByteArray()).image;
    default:
        return {};
    }
}

// Callers that do not need the content flag pass null.
QString write(const QTextDocument& doc, bool* wroteContent) {
    Writer w(doc);
    const QString out = w.write();
    if (wroteContent)
        *wroteContent = w.wroteContent;
    return out;
}

} // namespace detail

QString write(const QTextDocument& doc) {
    return detail::write(doc, nullptr);
}

QString writeSelection(const QTextCursor& cursor) {
    const QTextDocument* source = cursor.document();
    // The selection is copied into a temporary document with the source's default font, so font 0
    // and the inherited sizes match the source.
    QTextDocument part;
    part.setDefaultFont(source->defaultFont());
    QTextCursor(&part).insertFragment(cursor.selection());
    // The pictures' data lives in the source document's resources.
    for (QTextBlock b = part.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat())
                continue;
            const QUrl name(f.toImageFormat().name());
            const QVariant data = source->resource(QTextDocument::ImageResource, name);
            // Only resources the source actually holds are copied; a picture without one produces
            // no output in picture().
            if (data.isValid())
                part.addResource(QTextDocument::ImageResource, name, data);
        }
    }
    return write(part);
}

} // namespace nw::rtf
