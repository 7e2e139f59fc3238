// The RTF reader: one pass over the text with an explicit group stack, so
// deep nesting costs no native stack, and every count it reads is bounded
// by the input's length.
#include "rtf/CodePages.h"
#include "rtf/Pictures.h"
#include "rtf/Rtf.h"

#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nw::rtf {

namespace {

using detail::Pict;
using detail::PictKind;

// The most paragraphs one list of bullets takes (see endParagraph).
constexpr int kListItems = 16;

// Control words the reader acts on. Everything else is ignored, and its
// group skipped when it follows \*.
enum class Kw : quint8 {
    None,
    // destinations
    SkipDest,
    FontTable,
    ColorTable,
    Pict,
    Object,
    Result,
    ListText,
    Pn,
    ShapePict,
    // document
    Ansi,
    Mac,
    Pc,
    Pca,
    AnsiCpg,
    Deff,
    Uc,
    U,
    Bin,
    // fonts and colours
    F,
    FCharset,
    Cpg,
    Red,
    Green,
    Blue,
    // characters
    Plain,
    B,
    I,
    Ul,
    UlNone,
    Strike,
    Fs,
    Cf,
    Highlight,
    // paragraphs
    Pard,
    Ql,
    Qc,
    Qr,
    Qj,
    Par,
    Line,
    Tab,
    Cell,
    // bullets
    PnBullet,
    PnNumbered,
    // special characters
    Char,
    // pictures
    PngBlip,
    JpegBlip,
    DibBitmap,
    WBitmap,
    Metafile,
    PicW,
    PicH,
    PicWGoal,
    PicHGoal,
    PicScaleX,
    PicScaleY,
    PicBpp,
    PicWidthBytes,
};

struct KwEntry {
    std::string_view name;
    Kw kw;
    char16_t ch = 0; // for Kw::Char
};

// Sorted by name (checked below).
constexpr KwEntry kKeywords[] = {
    {"annotation", Kw::SkipDest},
    {"ansi", Kw::Ansi},
    {"ansicpg", Kw::AnsiCpg},
    {"atnauthor", Kw::SkipDest},
    {"atnid", Kw::SkipDest},
    {"author", Kw::SkipDest},
    {"b", Kw::B},
    {"bin", Kw::Bin},
    {"blue", Kw::Blue},
    {"bullet", Kw::Char, 0x2022},
    {"buptim", Kw::SkipDest},
    {"category", Kw::SkipDest},
    {"cb", Kw::Highlight},
    {"cell", Kw::Cell},
    {"cf", Kw::Cf},
    {"chcbpat", Kw::Highlight},
    {"colortbl", Kw::ColorTable},
    {"column", Kw::Par},
    {"comment", Kw::SkipDest},
    {"company", Kw::SkipDest},
    {"cpg", Kw::Cpg},
    {"creatim", Kw::SkipDest},
    {"datafield", Kw::SkipDest},
    {"deff", Kw::Deff},
    {"dibitmap", Kw::DibBitmap},
    {"doccomm", Kw::SkipDest},
    {"docvar", Kw::SkipDest},
    {"emdash", Kw::Char, 0x2014},
    {"emfblip", Kw::Metafile},
    {"emspace", Kw::Char, 0x2003},
    {"endash", Kw::Char, 0x2013},
    {"enspace", Kw::Char, 0x2002},
    {"f", Kw::F},
    {"falt", Kw::SkipDest},
    {"fcharset", Kw::FCharset},
    {"fldinst", Kw::SkipDest},
    {"fonttbl", Kw::FontTable},
    {"footer", Kw::SkipDest},
    {"footerf", Kw::SkipDest},
    {"footerl", Kw::SkipDest},
    {"footerr", Kw::SkipDest},
    {"footnote", Kw::SkipDest},
    {"fs", Kw::Fs},
    {"ftncn", Kw::SkipDest},
    {"ftnsep", Kw::SkipDest},
    {"ftnsepc", Kw::SkipDest},
    {"generator", Kw::SkipDest},
    {"green", Kw::Green},
    {"header", Kw::SkipDest},
    {"headerf", Kw::SkipDest},
    {"headerl", Kw::SkipDest},
    {"headerr", Kw::SkipDest},
    {"highlight", Kw::Highlight},
    {"hlinkbase", Kw::SkipDest},
    {"i", Kw::I},
    {"info", Kw::SkipDest},
    {"jpegblip", Kw::JpegBlip},
    {"keywords", Kw::SkipDest},
    {"latentstyles", Kw::SkipDest},
    {"ldblquote", Kw::Char, 0x201C},
    {"line", Kw::Line},
    {"listoverridetable", Kw::SkipDest},
    {"listtable", Kw::SkipDest},
    {"listtext", Kw::ListText},
    {"lquote", Kw::Char, 0x2018},
    {"ltrmark", Kw::Char, 0x200E},
    {"mac", Kw::Mac},
    {"macpict", Kw::Metafile},
    {"manager", Kw::SkipDest},
    {"nestcell", Kw::Cell},
    {"nonshppict", Kw::SkipDest},
    {"object", Kw::Object},
    {"operator", Kw::SkipDest},
    {"page", Kw::Par},
    {"par", Kw::Par},
    {"pard", Kw::Pard},
    {"pc", Kw::Pc},
    {"pca", Kw::Pca},
    {"picbpp", Kw::PicBpp},
    {"pich", Kw::PicH},
    {"pichgoal", Kw::PicHGoal},
    {"picscalex", Kw::PicScaleX},
    {"picscaley", Kw::PicScaleY},
    {"pict", Kw::Pict},
    {"picw", Kw::PicW},
    {"picwbmwidthbytes", Kw::PicWidthBytes},
    {"picwgoal", Kw::PicWGoal},
    {"plain", Kw::Plain},
    {"pmmetafile", Kw::Metafile},
    {"pn", Kw::Pn},
    {"pndec", Kw::PnNumbered},
    {"pngblip", Kw::PngBlip},
    {"pnlcltr", Kw::PnNumbered},
    {"pnlcrm", Kw::PnNumbered},
    {"pnlvlblt", Kw::PnBullet},
    {"pnlvlbody", Kw::PnNumbered},
    {"pntext", Kw::ListText},
    {"pntxta", Kw::SkipDest},
    {"pntxtb", Kw::SkipDest},
    {"pnucltr", Kw::PnNumbered},
    {"pnucrm", Kw::PnNumbered},
    {"printim", Kw::SkipDest},
    {"private", Kw::SkipDest},
    {"qc", Kw::Qc},
    {"qj", Kw::Qj},
    {"ql", Kw::Ql},
    {"qmspace", Kw::Char, 0x2005},
    {"qr", Kw::Qr},
    {"rdblquote", Kw::Char, 0x201D},
    {"red", Kw::Red},
    {"result", Kw::Result},
    {"revtbl", Kw::SkipDest},
    {"revtim", Kw::SkipDest},
    {"rquote", Kw::Char, 0x2019},
    {"rsidtbl", Kw::SkipDest},
    {"rtlmark", Kw::Char, 0x200F},
    {"rxe", Kw::SkipDest},
    {"sect", Kw::Par},
    {"shppict", Kw::ShapePict},
    {"strike", Kw::Strike},
    {"striked", Kw::Strike},
    {"stylesheet", Kw::SkipDest},
    {"subject", Kw::SkipDest},
    {"tab", Kw::Tab},
    {"tc", Kw::SkipDest},
    {"template", Kw::SkipDest},
    {"title", Kw::SkipDest},
    {"txe", Kw::SkipDest},
    {"u", Kw::U},
    {"uc", Kw::Uc},
    {"ul", Kw::Ul},
    {"uld", Kw::Ul},
    {"uldash", Kw::Ul},
    {"uldashd", Kw::Ul},
    {"uldashdd", Kw::Ul},
    {"uldb", Kw::Ul},
    {"ulhwave", Kw::Ul},
    {"ulldash", Kw::Ul},
    {"ulnone", Kw::UlNone},
    {"ulth", Kw::Ul},
    {"ulthd", Kw::Ul},
    {"ulthdash", Kw::Ul},
    {"ululdbwave", Kw::Ul},
    {"ulw", Kw::Ul},
    {"ulwave", Kw::Ul},
    {"wbitmap", Kw::WBitmap},
    {"wmetafile", Kw::Metafile},
    {"xe", Kw::SkipDest},
    {"xmlnstbl", Kw::SkipDest},
    {"zwbo", Kw::Char, 0x200B},
    {"zwj", Kw::Char, 0x200D},
    {"zwnbo", Kw::Char, 0xFEFF},
    {"zwnj", Kw::Char, 0x200C},
};

static_assert(std::is_sorted(std::begin(kKeywords), std::end(kKeywords),
                             [](const KwEntry& a, const KwEntry& b) { return a.name < b.name; }));

// Pages are mostly control words, so finding one is a hash probe rather
// than a search of the table.
constexpr size_t kSlots = 512; // a power of two, over three times the table

// FNV-1a, one character at a time: the reader hashes a word as it reads it.
constexpr quint32 kHashStart = 2166136261u;
constexpr quint32 hashStep(quint32 h, char c) {
    return (h ^ quint8(c)) * 16777619u;
}

constexpr quint32 hashOf(std::string_view name) {
    quint32 h = kHashStart;
    for (const char c : name)
        h = hashStep(h, c);
    return h;
}

constexpr size_t slotOf(std::string_view name) {
    return hashOf(name) & (kSlots - 1);
}

// `hash` is hashOf(name).
const KwEntry* lookup(std::string_view name, quint32 hash) {
    static const auto table = [] {
        std::array<const KwEntry*, kSlots> slots{};
        for (const KwEntry& e : kKeywords) {
            size_t s = slotOf(e.name);
            while (slots[s])
                s = (s + 1) & (kSlots - 1);
            slots[s] = &e;
        }
        return slots;
    }();
    for (size_t s = hash & (kSlots - 1);; s = (s + 1) & (kSlots - 1)) {
        const KwEntry* e = table[s];
        if (!e)
            return nullptr;
        // Names are short: a call to memcmp costs more than the loop.
        if (e->name.size() == name.size()) {
            size_t i = 0;
            while (i < name.size() && e->name[i] == name[i])
                ++i;
            if (i == name.size())
                return e;
        }
    }
}

enum class Dest : quint8 {
    Text,         // the document's text
    Skip,         // read nothing
    FontTable,    // font entries, with or without a group each
    FontEntry,    // a group inside the font table
    ColorTable,   // \red\green\blue;
    Pict,         // hex or \bin picture data
    Object,       // an embedded object: only its \result picture is looked at
    ObjectResult, // the object's \result
    ListText,     // the typed marker of a list item (\pntext, \listtext)
    Pn,           // a RichEdit bullet definition
};

struct CharState {
    int font = -1; // -1: the \deff font
    int halfPoints = 24;
    int foreground = 0; // colour table index
    int background = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool operator==(const CharState&) const = default;
};

struct ParaState {
    Qt::Alignment alignment;
    bool bullet = false;
    bool operator==(const ParaState&) const = default;
};

struct Group {
    CharState chr;
    ParaState para;
    Dest dest = Dest::Text;
    int uc = 1;
    qsizetype start = 0; // where a picture or object starts: its \pict or \object
};

struct Font {
    QString name;
    int charset = -1;
    int codePage = 0; // \cpg
};

// Characters QTextDocument gives a meaning of its own (objects, frames);
// as text they would not be what the page said.
bool isStructural(char16_t c) {
    return c == QChar::ObjectReplacementCharacter || c == 0xFDD0 || c == 0xFDD1;
}

bool needsCare(QChar c) {
    return c.isSurrogate() || isStructural(c.unicode());
}

// The first character at or after `from` that is not printable ASCII or is
// one of RTF's own (\, { and }). Most of a page's text goes through here, in
// stretches of a few words: eight characters are looked at in one compare.
qsizetype asciiTextEnd(QStringView in, qsizetype from) {
    const char16_t* s = in.utf16();
    const qsizetype size = in.size();
    qsizetype i = from;
#if defined(__SSE2__)
    // c - 0x20 < 0x60 as a signed compare (SSE2 has no unsigned one): adding
    // 0x8000 - 0x20 moves 0x20..0x7F to the bottom of the signed range.
    const __m128i bias = _mm_set1_epi16(0x8000 - 0x20);
    const __m128i last = _mm_set1_epi16(-0x8000 + 0x5F);
    const __m128i backslash = _mm_set1_epi16('\\');
    const __m128i open = _mm_set1_epi16('{');
    const __m128i close = _mm_set1_epi16('}');
    for (; i + 8 <= size; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i stop =
            _mm_or_si128(_mm_or_si128(_mm_cmpgt_epi16(_mm_add_epi16(v, bias), last),
                                      _mm_cmpeq_epi16(v, backslash)),
                         _mm_or_si128(_mm_cmpeq_epi16(v, open), _mm_cmpeq_epi16(v, close)));
        if (const int mask = _mm_movemask_epi8(stop))
            return i + std::countr_zero(unsigned(mask)) / 2;
    }
#endif
    for (; i < size; ++i) {
        const char16_t c = s[i];
        if (c < 0x20 || c >= 0x80 || c == u'\\' || c == u'{' || c == u'}')
            break;
    }
    return i;
}

QString withoutLoneSurrogates(QString text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

// A \r read from an escape ends a paragraph once in a document, as does
// \r\n inserted at once.
QString withDocumentBreaks(QString text) {
    if (text.contains(u'\r')) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(u'\r', u'\n');
    }
    return text;
}

bool isBulletMarker(QStringView text) {
    const QStringView t = text.trimmed();
    if (t.size() != 1)
        return false;
    switch (t[0].unicode()) {
    case 0x00B7: // Symbol font bullet read as Western
    case 0x2022:
    case 0x25CF:
    case 0x25E6:
    case 0x25AA:
    case 0x25A0:
    case 0x00A7: // Wingdings square read as Western
    case 0xF0B7:
    case 0xF0A7:
    case 0xF06F:
    case 'o':
    case '-':
    case '*':
        return true;
    default:
        return false;
    }
}

class Reader {
public:
    Reader(QStringView input, bool bytes, QTextCursor& cursor)
        : in_(input), bytes_(bytes), cursor_(&cursor), doc_(cursor.document()) {}
    // Only the text, as the document's toPlainText() would give it.
    Reader(QStringView input, bool bytes, QString& plain)
        : in_(input), bytes_(bytes), plain_(&plain) {}

    ReadProblems run();

private:
    // A character format made for the document.
    struct MadeFormat {
        CharState state;
        QTextCharFormat format;
        bool fromDocument = false; // replaced by the document's own copy
    };

    // input
    char16_t peek() const { return in_[pos_].unicode(); }
    bool atEnd() const { return pos_ >= in_.size(); }
    void controlWord();
    void controlSymbol(char16_t c);
    // `hash` is hashOf(name).
    void dispatch(std::string_view name, quint32 hash, bool hasParam, int param);
    void openGroup();
    void closeGroup();
    void text();
    void skipBinary(int count);

    Group& top() { return stack_.back(); }
    Dest dest() const { return skipDepth_ ? Dest::Skip : stack_.back().dest; }

    // text
    // `plain`: the caller has seen that the text holds no surrogate,
    // structural character or line end.
    void appendText(QStringView text, bool plain = false);
    void appendChar(char16_t c) { appendText(QStringView(&c, 1)); }
    void pushByte(uchar byte);
    void flushBytes();
    int codePage() const;
    int fontCodePage(int font) const;
    void fontsChanged() { codePageFont_ = kNoFont; }
    void unicodeChar(int value);
    bool consumeFallback();

    // document
    void ensureParagraph();
    void flushRun();
    const QTextCharFormat& format(const CharState& chr) { return madeFormat(chr).format; }
    MadeFormat& madeFormat(const CharState& chr);
    void endParagraph();
    bool isBulletParagraph(const ParaState& para) const;
    // Each paragraph added to a list costs as much as the list is long, so
    // a long run of bullets is kept as lists of a bounded length: bullets
    // carry no numbers, and they look and save the same.
    bool joinsList(bool bullet) const;
    const QTextBlockFormat& blockFormatFor(const ParaState& para, bool bullet);
    void finishPicture(const Group& group);
    void finishObject(const Group& group);
    QByteArray rawGroup(const Group& group) const;
    void commitFontName();

    QStringView in_;
    bool bytes_;
    QTextCursor* cursor_ = nullptr;
    QTextDocument* doc_ = nullptr;
    QString* plain_ = nullptr; // set when reading only the text
    qsizetype pos_ = 0;
    qsizetype wordStart_ = 0; // the backslash of the control word being read
    ReadProblems problems_;

    std::vector<Group> stack_;
    int skipDepth_ = 0;      // nesting inside a skipped group, kept as a count
    bool ignorable_ = false; // the next control word came after \*
    int fallbackLeft_ = 0;   // characters still to skip after \u

    // document-wide settings
    int documentCodePage_ = detail::kWestern;
    int defaultFont_ = 0;
    QHash<int, Font> fonts_;
    // The code page of the last font asked for: bytes come one \' at a time.
    static constexpr int kNoFont = std::numeric_limits<int>::min();
    mutable int codePageFont_ = kNoFont;
    mutable int codePageOfFont_ = 0;
    std::vector<std::optional<QColor>> colours_;
    detail::Decoder decoder_;

    // font table
    int fontEntry_ = -1;
    QString fontName_;
    // colour table
    int red_ = -1, green_ = -1, blue_ = -1;

    // text not yet in the document
    QByteArray pending_;
    bool expectTrail_ = false;
    int bytesCodePage_ = detail::kWestern;
    QString run_;
    CharState runState_;
    char16_t highSurrogate_ = 0;
    bool crPending_ = false; // the text alone: the run so far ends in \r
    // Formats made so far: a page switches between a handful of them.
    std::vector<MadeFormat> formats_;

    // paragraph
    bool pendingBreak_ = false;
    bool finished_ = false;
    bool firstParagraph_ = true;
    bool applyFirstBlock_ = true;
    int paragraphStart_ = 0;
    QString listText_;
    CharState listTextState_;
    bool hasListText_ = false;
    QTextList* list_ = nullptr;
    int listItems_ = 0;
    bool lastWasBullet_ = false;
    // The paragraph format made last, and what it is made of: a paragraph
    // like the one before takes it as it is, with none to build.
    struct BlockKey {
        int alignment = 0;
        int list = -1; // the object index of the list it joins
        bool operator==(const BlockKey&) const = default;
    };
    QTextBlockFormat block_;
    BlockKey blockKey_;
    // The cursor's paragraph as this reader made it, so that it need not be
    // asked each paragraph: its format (none until known), and whether text
    // after the cursor came along into it (a paste into a paragraph).
    std::optional<QTextBlockFormat> blockFormat_;
    bool textAfterCursor_ = false;

    // pictures and objects
    Pict pict_;
    int pictNibble_ = -1;
    bool inPict_ = false;
    bool inObject_ = false;
    QImage objectImage_;
    QSizeF objectSize_;
};

ReadProblems Reader::run() {
    if (cursor_) {
        if (cursor_->hasSelection())
            cursor_->removeSelectedText();
        applyFirstBlock_ = cursor_->block().length() <= 1;
        paragraphStart_ = cursor_->position();
        textAfterCursor_ = !cursor_->atBlockEnd();
    }
    stack_.reserve(64);
    while (!atEnd()) {
        const char16_t c = peek();
        if (c == '{') {
            flushBytes();
            openGroup();
            ++pos_;
        } else if (c == '}') {
            flushBytes();
            if (stack_.empty()) {
                problems_ |= ReadProblem::ExtraCloseBrace;
                break;
            }
            ++pos_;
            closeGroup();
            if (stack_.empty()) {
                for (; !atEnd(); ++pos_) {
                    if (!QChar::isSpace(peek()) && peek() != 0) {
                        problems_ |= ReadProblem::ExtraCloseBrace;
                        break;
                    }
                }
                break;
            }
        } else if (c == '\\') {
            wordStart_ = pos_;
            ++pos_;
            if (atEnd()) {
                problems_ |= ReadProblem::TruncatedData;
                break;
            }
            const char16_t next = peek();
            if ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z'))
                controlWord();
            else
                controlSymbol(next);
        } else if (stack_.empty()) {
            // Only whitespace may come before the first group.
            ++pos_;
        } else {
            text();
        }
    }
    if (!stack_.empty()) {
        problems_ |= ReadProblem::UnclosedGroup;
        flushBytes();
        while (!stack_.empty())
            closeGroup();
    }
    flushBytes();
    if (!finished_ && !pendingBreak_)
        endParagraph();
    flushRun();
    return problems_;
}

void Reader::openGroup() {
    fallbackLeft_ = 0;
    ignorable_ = false;
    // Groups inside picture data, a bullet definition or the colour table
    // hold nothing we read.
    if (skipDepth_ ||
        (!stack_.empty() &&
         (stack_.back().dest == Dest::Skip || stack_.back().dest == Dest::Pict ||
          stack_.back().dest == Dest::Pn || stack_.back().dest == Dest::ColorTable))) {
        ++skipDepth_;
        return;
    }
    if (int(stack_.size()) >= kMaxDepth) {
        problems_ |= ReadProblem::TooDeep;
        ++skipDepth_;
        return;
    }
    Group g = stack_.empty() ? Group{} : stack_.back();
    if (g.dest == Dest::FontTable) {
        commitFontName();
        fontEntry_ = -1;
        g.dest = Dest::FontEntry;
    }
    stack_.push_back(g);
}

void Reader::closeGroup() {
    fallbackLeft_ = 0;
    ignorable_ = false;
    if (skipDepth_) {
        --skipDepth_;
        return;
    }
    if (stack_.size() == 1) {
        // The end of the document ends its last paragraph, with the
        // paragraph properties in force there.
        if (!pendingBreak_)
            endParagraph();
        finished_ = true;
    }
    const Group g = stack_.back();
    stack_.pop_back();
    switch (g.dest) {
    case Dest::Pict:
        if (stack_.empty() || stack_.back().dest != Dest::Pict)
            finishPicture(g);
        break;
    case Dest::Object:
        if (stack_.empty() || stack_.back().dest != Dest::Object)
            finishObject(g);
        break;
    case Dest::FontTable:
        commitFontName();
        break;
    case Dest::FontEntry:
        if (!stack_.empty() && stack_.back().dest == Dest::FontTable)
            commitFontName();
        break;
    case Dest::ListText:
        if (stack_.empty() || stack_.back().dest != Dest::ListText) {
            hasListText_ = true;
            listTextState_ = g.chr;
        }
        break;
    default:
        break;
    }
}

void Reader::controlSymbol(char16_t c) {
    ++pos_;
    ignorable_ = c == '*';
    if (ignorable_)
        return;
    if (c == '\'') {
        auto hex = [](char16_t h) -> int {
            if (h >= '0' && h <= '9')
                return h - '0';
            if (h >= 'a' && h <= 'f')
                return h - 'a' + 10;
            if (h >= 'A' && h <= 'F')
                return h - 'A' + 10;
            return -1;
        };
        if (pos_ + 2 > in_.size()) {
            problems_ |= ReadProblem::TruncatedData;
            pos_ = in_.size();
            return;
        }
        const int hi = hex(in_[pos_].unicode());
        const int lo = hex(in_[pos_ + 1].unicode());
        if (hi < 0 || lo < 0)
            return; // not an escape; its characters are read as text
        pos_ += 2;
        if (consumeFallback())
            return;
        pushByte(uchar(hi * 16 + lo));
        return;
    }
    flushBytes();
    if (consumeFallback())
        return;
    switch (c) {
    case '\\':
    case '{':
    case '}':
        appendChar(c);
        break;
    case '~':
        appendChar(0x00A0);
        break;
    case '-':
        appendChar(0x00AD);
        break;
    case '_':
        appendChar(0x2011);
        break;
    case '\t':
        appendChar('\t');
        break;
    case '\r':
    case '\n':
        dispatch("par", hashOf("par"), false, 0);
        break;
    default:
        break;
    }
}

void Reader::controlWord() {
    std::array<char, 32> name{};
    size_t len = 0;
    quint32 hash = kHashStart;
    while (!atEnd()) {
        const char16_t c = peek();
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            break;
        if (len < name.size())
            name[len] = char(c);
        hash = hashStep(hash, char(c));
        ++len;
        ++pos_;
    }
    bool hasParam = false;
    bool negative = false;
    qint64 value = 0;
    if (pos_ + 1 < in_.size() && peek() == '-' && in_[pos_ + 1] >= u'0' && in_[pos_ + 1] <= u'9') {
        negative = true;
        ++pos_;
    }
    while (!atEnd() && peek() >= '0' && peek() <= '9') {
        hasParam = true;
        value = std::min<qint64>(value * 10 + (peek() - '0'), qint64(1) << 32);
        ++pos_;
    }
    if (!atEnd() && peek() == ' ')
        ++pos_;
    const int param = int(std::clamp<qint64>(negative ? -value : value, -2147483647, 2147483647));
    flushBytes();
    if (len > name.size()) {
        len = 0; // too long to be a word we know
        hash = kHashStart;
    }
    const std::string_view word(name.data(), len);
    if (fallbackLeft_ > 0 && word != "bin") {
        --fallbackLeft_;
        return;
    }
    dispatch(word, hash, hasParam, param);
}

void Reader::skipBinary(int count) {
    const qsizetype left = in_.size() - pos_;
    if (count > left) {
        problems_ |= ReadProblem::TruncatedData;
        count = int(left);
    }
    if (count <= 0)
        return;
    if (!skipDepth_ && !stack_.empty() && top().dest == Dest::Pict) {
        const QStringView data = in_.sliced(pos_, count);
        const qsizetype at = pict_.data.size();
        pict_.data.resize(at + count);
        for (int i = 0; i < count; ++i)
            pict_.data[at + i] = char(data[i].unicode() & 0xFF);
    }
    pos_ += count;
}

void Reader::dispatch(std::string_view name, quint32 hash, bool hasParam, int param) {
    const KwEntry* entry = lookup(name, hash);
    const Kw kw = entry ? entry->kw : Kw::None;
    const bool ignorable = std::exchange(ignorable_, false);

    if (kw == Kw::Bin) {
        if (fallbackLeft_ > 0)
            --fallbackLeft_;
        skipBinary(hasParam ? std::max(param, 0) : 0);
        return;
    }
    if (skipDepth_ || stack_.empty())
        return;
    Group& g = top();
    if (g.dest == Dest::Skip)
        return;

    // A group started with \* that we do not know is skipped whole.
    if (ignorable && kw != Kw::Pn && kw != Kw::ShapePict) {
        g.dest = Dest::Skip;
        return;
    }

    switch (kw) {
    case Kw::SkipDest:
        g.dest = Dest::Skip;
        return;
    case Kw::FontTable:
        if (g.dest != Dest::Text) {
            g.dest = Dest::Skip;
            return;
        }
        g.dest = Dest::FontTable;
        fontEntry_ = -1;
        fontName_.clear();
        formats_.clear();
        return;
    case Kw::ColorTable:
        if (g.dest != Dest::Text) {
            g.dest = Dest::Skip;
            return;
        }
        g.dest = Dest::ColorTable;
        colours_.clear();
        red_ = green_ = blue_ = -1;
        formats_.clear();
        return;
    case Kw::Pict:
        // Only the text is wanted: pictures give none.
        if (plain_ || inPict_ || (g.dest != Dest::Text && g.dest != Dest::ObjectResult)) {
            g.dest = Dest::Skip;
            return;
        }
        g.dest = Dest::Pict;
        g.start = wordStart_;
        inPict_ = true;
        pict_ = Pict{};
        pictNibble_ = -1;
        return;
    case Kw::Object:
        if (plain_ || inObject_ || g.dest != Dest::Text) {
            g.dest = Dest::Skip;
            return;
        }
        g.dest = Dest::Object;
        g.start = wordStart_;
        inObject_ = true;
        objectImage_ = QImage();
        objectSize_ = QSizeF();
        return;
    case Kw::Result:
        if (g.dest == Dest::Object)
            g.dest = Dest::ObjectResult;
        return;
    case Kw::ListText:
        if (g.dest == Dest::Text) {
            g.dest = Dest::ListText;
            listText_.clear();
        } else {
            g.dest = Dest::Skip;
        }
        return;
    case Kw::Pn:
        g.dest = g.dest == Dest::Text || g.dest == Dest::ListText ? Dest::Pn : Dest::Skip;
        return;
    case Kw::ShapePict:
        return;
    default:
        break;
    }

    switch (g.dest) {
    case Dest::FontTable:
    case Dest::FontEntry:
        switch (kw) {
        case Kw::F:
            commitFontName();
            fontEntry_ = param;
            fonts_[param] = Font{};
            fontsChanged();
            return;
        case Kw::FCharset:
            if (fontEntry_ >= 0 && fonts_.contains(fontEntry_))
                fonts_[fontEntry_].charset = param;
            fontsChanged();
            return;
        case Kw::Cpg:
            if (fontEntry_ >= 0 && fonts_.contains(fontEntry_))
                fonts_[fontEntry_].codePage = param;
            fontsChanged();
            return;
        case Kw::U:
        case Kw::Uc:
        case Kw::Char:
            break; // characters of the name
        default:
            return;
        }
        break;
    case Dest::ColorTable:
        switch (kw) {
        case Kw::Red:
            red_ = std::clamp(param, 0, 255);
            return;
        case Kw::Green:
            green_ = std::clamp(param, 0, 255);
            return;
        case Kw::Blue:
            blue_ = std::clamp(param, 0, 255);
            return;
        default:
            return;
        }
    case Dest::Pict:
        switch (kw) {
        case Kw::PngBlip:
            pict_.kind = PictKind::Png;
            return;
        case Kw::JpegBlip:
            pict_.kind = PictKind::Jpeg;
            return;
        case Kw::DibBitmap:
            pict_.kind = PictKind::Dib;
            return;
        case Kw::WBitmap:
            pict_.kind = PictKind::DeviceBitmap;
            return;
        case Kw::Metafile:
            pict_.kind = PictKind::Metafile;
            return;
        case Kw::PicW:
            pict_.width = param;
            return;
        case Kw::PicH:
            pict_.height = param;
            return;
        case Kw::PicWGoal:
            pict_.goalWidth = param;
            return;
        case Kw::PicHGoal:
            pict_.goalHeight = param;
            return;
        case Kw::PicScaleX:
            pict_.scaleX = param;
            return;
        case Kw::PicScaleY:
            pict_.scaleY = param;
            return;
        case Kw::PicBpp:
            pict_.bitsPerPixel = param;
            return;
        case Kw::PicWidthBytes:
            pict_.widthBytes = param;
            return;
        default:
            return;
        }
    case Dest::Pn: {
        // The definition belongs to the paragraph around the {\*\pn} group.
        if (kw != Kw::PnBullet && kw != Kw::PnNumbered)
            return;
        for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
            if (it->dest != Dest::Pn) {
                it->para.bullet = kw == Kw::PnBullet;
                break;
            }
        }
        return;
    }
    case Dest::Object:
    case Dest::ObjectResult:
        return;
    default:
        break;
    }

    CharState& chr = g.chr;
    ParaState& para = g.para;
    switch (kw) {
    case Kw::Ansi:
        documentCodePage_ = detail::kWestern;
        fontsChanged();
        break;
    case Kw::Mac:
        documentCodePage_ = 10000;
        fontsChanged();
        break;
    case Kw::Pc:
        documentCodePage_ = 437;
        fontsChanged();
        break;
    case Kw::Pca:
        documentCodePage_ = 850;
        fontsChanged();
        break;
    case Kw::AnsiCpg:
        if (param > 0)
            documentCodePage_ = param;
        fontsChanged();
        break;
    case Kw::Deff:
        defaultFont_ = param;
        fontsChanged();
        break;
    case Kw::Uc:
        g.uc = std::clamp(param, 0, 255);
        break;
    case Kw::U:
        unicodeChar(param);
        fallbackLeft_ = g.uc;
        break;
    case Kw::F:
        chr.font = param;
        break;
    case Kw::Plain:
        chr = CharState{};
        break;
    case Kw::B:
        chr.bold = !hasParam || param != 0;
        break;
    case Kw::I:
        chr.italic = !hasParam || param != 0;
        break;
    case Kw::Ul:
        chr.underline = !hasParam || param != 0;
        break;
    case Kw::UlNone:
        chr.underline = false;
        break;
    case Kw::Strike:
        chr.strike = !hasParam || param != 0;
        break;
    case Kw::Fs:
        chr.halfPoints = hasParam && param > 0 ? std::min(param, 3276) : 24;
        break;
    case Kw::Cf:
        chr.foreground = std::max(param, 0);
        break;
    case Kw::Highlight:
        chr.background = std::max(param, 0);
        break;
    case Kw::Pard:
        para = ParaState{};
        break;
    case Kw::Ql:
        para.alignment = {};
        break;
    case Kw::Qc:
        para.alignment = Qt::AlignHCenter;
        break;
    case Kw::Qr:
        para.alignment = Qt::AlignRight;
        break;
    case Kw::Qj:
        para.alignment = Qt::AlignJustify;
        break;
    case Kw::Par:
    case Kw::Cell:
        if (g.dest == Dest::Text) {
            ensureParagraph();
            endParagraph();
            pendingBreak_ = true;
        }
        break;
    case Kw::Line:
        appendChar(QChar::LineSeparator);
        break;
    case Kw::Tab:
        appendChar('\t');
        break;
    case Kw::Char:
        appendChar(entry->ch);
        break;
    default:
        break;
    }
}

void Reader::text() {
    if (ignorable_) {
        // \* counts only right before a control word; line ends do not count.
        qsizetype k = pos_;
        while (k < in_.size() && (in_[k] == u'\r' || in_[k] == u'\n'))
            ++k;
        if (k < in_.size() && in_[k] != u'\\' && in_[k] != u'{' && in_[k] != u'}')
            ignorable_ = false;
    }
    const Dest d = dest();
    // Fast paths: skipped text, picture data.
    if (d == Dest::Skip || d == Dest::Object || d == Dest::ObjectResult || d == Dest::Pn ||
        d == Dest::ColorTable) {
        while (!atEnd()) {
            const char16_t c = peek();
            if (c == '\\' || c == '{' || c == '}')
                break;
            if (c == ';' && d == Dest::ColorTable) {
                if (red_ < 0 && green_ < 0 && blue_ < 0)
                    colours_.emplace_back();
                else
                    colours_.emplace_back(
                        QColor(std::max(red_, 0), std::max(green_, 0), std::max(blue_, 0)));
                red_ = green_ = blue_ = -1;
            }
            ++pos_;
        }
        fallbackLeft_ = 0;
        return;
    }
    if (d == Dest::Pict) {
        while (!atEnd()) {
            const char16_t c = peek();
            if (c == '\\' || c == '{' || c == '}')
                break;
            int v = -1;
            if (c >= '0' && c <= '9')
                v = c - '0';
            else if (c >= 'a' && c <= 'f')
                v = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                v = c - 'A' + 10;
            if (v >= 0) {
                if (pictNibble_ < 0) {
                    pictNibble_ = v;
                } else {
                    pict_.data += char(pictNibble_ * 16 + v);
                    pictNibble_ = -1;
                }
            }
            ++pos_;
        }
        return;
    }
    while (!atEnd()) {
        const char16_t c = peek();
        if (c == '\\' || c == '{' || c == '}')
            return;
        if (c == '\r' || c == '\n' || c == 0) {
            ++pos_;
            continue;
        }
        if (fallbackLeft_ > 0) {
            --fallbackLeft_;
            ++pos_;
            continue;
        }
        if (expectTrail_ || (bytes_ && c >= 0x80)) {
            pushByte(uchar(c & 0xFF));
            ++pos_;
            continue;
        }
        if (c == '\t') {
            flushBytes();
            appendChar('\t');
            ++pos_;
            continue;
        }
        if (c < 0x20) {
            ++pos_;
            continue;
        }
        // A stretch of plain characters goes in at once.
        bool plain = !needsCare(QChar(c));
        qsizetype end = pos_ + 1;
        while ((end = asciiTextEnd(in_, end)) < in_.size()) {
            const QChar e = in_[end];
            if (e.unicode() < 0x80 || bytes_)
                break;
            plain = plain && !needsCare(e);
            ++end;
        }
        flushBytes();
        appendText(in_.sliced(pos_, end - pos_), plain);
        pos_ = end;
    }
}

bool Reader::consumeFallback() {
    if (fallbackLeft_ <= 0)
        return false;
    --fallbackLeft_;
    return true;
}

void Reader::pushByte(uchar byte) {
    const int cp = codePage();
    // A Western byte is one character: no need to gather a sequence.
    if (cp == detail::kWestern && pending_.isEmpty()) {
        appendChar(detail::fromWestern(byte));
        return;
    }
    if (!pending_.isEmpty() && cp != bytesCodePage_)
        flushBytes();
    bytesCodePage_ = cp;
    pending_ += char(byte);
    if (expectTrail_)
        expectTrail_ = false;
    else
        expectTrail_ = detail::isLeadByte(cp, byte);
}

void Reader::flushBytes() {
    expectTrail_ = false;
    if (pending_.isEmpty())
        return;
    QString decoded;
    decoder_.decode(bytesCodePage_, pending_, decoded);
    pending_.resize(0); // keeps its capacity for the next sequence
    appendText(decoded);
}

int Reader::fontCodePage(int font) const {
    if (font == codePageFont_)
        return codePageOfFont_;
    int cp = documentCodePage_;
    const auto it = fonts_.constFind(font < 0 ? defaultFont_ : font);
    if (it != fonts_.constEnd()) {
        if (it->codePage > 0)
            cp = it->codePage;
        else if (it->charset >= 0)
            cp = detail::codePageForCharset(it->charset, documentCodePage_);
    }
    codePageFont_ = font;
    codePageOfFont_ = cp;
    return cp;
}

int Reader::codePage() const {
    if (skipDepth_ || stack_.empty())
        return documentCodePage_;
    if (stack_.back().dest == Dest::FontTable || stack_.back().dest == Dest::FontEntry)
        return fontCodePage(fontEntry_);
    return fontCodePage(stack_.back().chr.font);
}

void Reader::unicodeChar(int value) {
    char16_t unit = char16_t(value < 0 ? value + 65536 : value);
    if (value < -32768 || value > 65535)
        unit = 0xFFFD;
    appendChar(unit);
}

void Reader::appendText(QStringView text, bool plain) {
    if (text.isEmpty() || skipDepth_ || stack_.empty())
        return;
    const Group& g = top();
    switch (g.dest) {
    case Dest::Text:
        break;
    case Dest::ListText:
        for (const QChar c : text) {
            if (!isStructural(c.unicode()))
                listText_ += c;
        }
        return;
    case Dest::FontTable:
    case Dest::FontEntry:
        for (const QChar c : text) {
            if (c == u';')
                commitFontName();
            else
                fontName_ += c;
        }
        return;
    default:
        return;
    }
    ensureParagraph();
    if (plain_ && !highSurrogate_ && !crPending_) {
        runState_ = g.chr; // nothing a change of format would end
    } else if (!(g.chr == runState_)) {
        flushRun();
        runState_ = g.chr;
    }
    // The text alone goes straight to its end; a document's run waits for
    // its format to change.
    QString& out = plain_ ? *plain_ : run_;
    const auto simple = [this](QChar c) {
        return !needsCare(c) && !(plain_ && (c == u'\r' || c == u'\n'));
    };
    if (!highSurrogate_ && !crPending_ &&
        (plain || std::all_of(text.begin(), text.end(), simple))) {
        out += text;
        return;
    }
    // A document ends a paragraph at \r, \n or \r\n within one insertion:
    // the text alone does the same.
    const auto put = [this, &out](QChar c) {
        if (plain_) {
            if (c == u'\r') {
                out += u'\n';
                crPending_ = true;
                return;
            }
            if (std::exchange(crPending_, false) && c == u'\n')
                return;
        }
        out += c;
    };
    // Surrogates arrive one \u at a time; a half pair on its own is replaced.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (isStructural(u))
            continue;
        if (highSurrogate_) {
            if (QChar::isLowSurrogate(u)) {
                put(QChar(highSurrogate_));
                put(c);
                highSurrogate_ = 0;
                continue;
            }
            put(QChar(QChar::ReplacementCharacter));
            highSurrogate_ = 0;
        }
        if (QChar::isHighSurrogate(u))
            highSurrogate_ = u;
        else if (QChar::isLowSurrogate(u))
            put(QChar(QChar::ReplacementCharacter));
        else
            put(c);
    }
}

void Reader::commitFontName() {
    fontName_.removeIf([](QChar c) { return c.unicode() < 0x20 && c != u'\t'; });
    const QString name = fontName_.simplified();
    if (fontEntry_ >= 0 && !name.isEmpty()) {
        auto it = fonts_.find(fontEntry_);
        if (it != fonts_.end() && it->name.isEmpty())
            it->name = name;
    }
    fontName_.clear();
}

void Reader::ensureParagraph() {
    if (!pendingBreak_)
        return;
    pendingBreak_ = false;
    flushRun();
    if (plain_) {
        *plain_ += u'\n';
        paragraphStart_ = int(plain_->size());
        return;
    }
    // A paragraph's properties come before its text: it goes in with the
    // format it will most likely end with, to keep it.
    const ParaState para = stack_.empty() ? ParaState{} : top().para;
    const QTextBlockFormat& block = blockFormatFor(para, isBulletParagraph(para));
    cursor_->insertBlock(block, format(runState_));
    blockFormat_ = block;
    paragraphStart_ = cursor_->position();
}

bool Reader::isBulletParagraph(const ParaState& para) const {
    return para.bullet || (hasListText_ && isBulletMarker(listText_));
}

bool Reader::joinsList(bool bullet) const {
    return bullet && list_ && lastWasBullet_ && listItems_ < kListItems;
}

const QTextBlockFormat& Reader::blockFormatFor(const ParaState& para, bool bullet) {
    const bool joins = joinsList(bullet);
    const BlockKey key{int(para.alignment), joins ? list_->objectIndex() : -1};
    if (!(key == blockKey_)) {
        QTextBlockFormat block;
        if (para.alignment)
            block.setAlignment(para.alignment);
        if (joins)
            block.setObjectIndex(key.list);
        block_ = block;
        blockKey_ = key;
    }
    return block_;
}

Reader::MadeFormat& Reader::madeFormat(const CharState& chr) {
    for (MadeFormat& made : formats_) {
        if (made.state == chr)
            return made;
    }
    QTextCharFormat f;
    const auto font = fonts_.constFind(chr.font < 0 ? defaultFont_ : chr.font);
    if (font != fonts_.constEnd() && !font->name.isEmpty())
        f.setFontFamilies({font->name});
    f.setFontPointSize(chr.halfPoints / 2.0);
    f.setFontWeight(chr.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(chr.italic);
    f.setFontUnderline(chr.underline);
    f.setFontStrikeOut(chr.strike);
    // Entry 0 is usually the "automatic" colour, left empty; a background
    // 0 is no background whatever the entry holds.
    auto colour = [this](int index) -> std::optional<QColor> {
        return size_t(index) < colours_.size() ? colours_[size_t(index)] : std::nullopt;
    };
    if (const auto fg = colour(chr.foreground))
        f.setForeground(*fg);
    if (const auto bg = chr.background > 0 ? colour(chr.background) : std::nullopt)
        f.setBackground(*bg);
    if (formats_.size() >= 64)
        formats_.clear(); // a page of many formats: start over rather than search long
    formats_.push_back({chr, f});
    return formats_.back();
}

void Reader::flushRun() {
    if (highSurrogate_) {
        (plain_ ? *plain_ : run_) += QChar(QChar::ReplacementCharacter);
        highSurrogate_ = 0;
    }
    crPending_ = false;
    if (plain_ || run_.isEmpty())
        return;
    MadeFormat& made = madeFormat(runState_);
    cursor_->insertText(run_, made.format);
    run_.resize(0);
    if (!made.fromDocument) {
        // The document's copy has its hash worked out, and a copy of it
        // takes that along: passing it spares the document hashing the
        // format's properties again at every run.
        const QTextCharFormat stored = cursor_->charFormat();
        if (stored == made.format)
            made.format = stored;
        made.fromDocument = true;
    }
}

void Reader::endParagraph() {
    flushRun();
    const ParaState para = stack_.empty() ? ParaState{} : top().para;
    const bool bullet = isBulletParagraph(para);
    if (hasListText_ && !bullet && !listText_.trimmed().isEmpty()) {
        // A numbered item keeps its number as text: we store no numbering.
        if (plain_) {
            plain_->insert(paragraphStart_, withDocumentBreaks(withoutLoneSurrogates(listText_)));
        } else {
            QTextCursor at(doc_);
            at.setPosition(paragraphStart_);
            at.insertText(withoutLoneSurrogates(listText_), format(listTextState_));
        }
    }
    hasListText_ = false;
    listText_.clear();
    if (plain_)
        return;

    if (firstParagraph_ && !applyFirstBlock_) {
        firstParagraph_ = false;
        lastWasBullet_ = false;
        return;
    }
    firstParagraph_ = false;
    const bool empty = cursor_->position() == paragraphStart_ &&
                       (!textAfterCursor_ || cursor_->block().length() == 1);
    if (empty && !stack_.empty())
        cursor_->setBlockCharFormat(format(top().chr)); // the size of an empty line
    const bool joins = joinsList(bullet);
    const QTextBlockFormat block = blockFormatFor(para, bullet);
    if (!blockFormat_)
        blockFormat_ = cursor_->blockFormat();
    if (*blockFormat_ != block) {
        cursor_->setBlockFormat(block);
        blockFormat_ = cursor_->blockFormat(); // as the document keeps it
    }
    if (bullet && !joins) {
        listItems_ = 0;
        QTextListFormat lf;
        lf.setStyle(QTextListFormat::ListDisc);
        lf.setIndent(1);
        list_ = cursor_->createList(lf);
        // The list's next item takes this format as it is.
        blockFormat_ = block_ = cursor_->blockFormat();
        blockKey_.list = list_->objectIndex();
    }
    listItems_ += bullet;
    lastWasBullet_ = bullet;
}

// The group as it will be written back: from its \pict or \object on, since
// anything before that in the group has been read as text.
QByteArray Reader::rawGroup(const Group& group) const {
    return detail::toSevenBit(QString(u'{' + in_.sliced(group.start, pos_ - group.start)), bytes_);
}

void Reader::finishPicture(const Group& group) {
    inPict_ = false;
    const QByteArray raw = rawGroup(group);
    QImage image = detail::decode(pict_);
    const bool drawable = pict_.kind != PictKind::Metafile && pict_.kind != PictKind::Unknown;
    if (image.isNull() && drawable)
        problems_ |= ReadProblem::BadPicture;
    const QSizeF size = detail::displaySize(pict_, image);
    pict_.data.clear();
    if (!stack_.empty() &&
        (stack_.back().dest == Dest::ObjectResult || stack_.back().dest == Dest::Object)) {
        if (!image.isNull()) {
            objectImage_ = image;
            objectSize_ = size;
        }
        return;
    }
    if (stack_.empty() || stack_.back().dest != Dest::Text)
        return;
    ensureParagraph();
    flushRun();
    detail::insertPicture(*cursor_, image.isNull() ? detail::placeholder() : image, size, raw);
}

void Reader::finishObject(const Group& group) {
    inObject_ = false;
    if (stack_.empty() || stack_.back().dest != Dest::Text)
        return;
    const QByteArray raw = rawGroup(group);
    ensureParagraph();
    flushRun();
    const QSizeF size = objectImage_.isNull() ? QSizeF(64, 64) : objectSize_;
    detail::insertPicture(*cursor_, objectImage_.isNull() ? detail::placeholder() : objectImage_,
                          size, raw);
    objectImage_ = QImage();
}

QString withoutStructural(QStringView text) {
    QString plain = text.toString();
    plain.removeIf([](QChar c) { return isStructural(c.unicode()); });
    return plain;
}

ReadResult readInto(QTextCursor& cursor, QStringView text, bool bytes) {
    ReadResult result;
    result.rtf = isRtf(text);
    if (!result.rtf) {
        cursor.insertText(withoutStructural(text));
        return result;
    }
    Reader reader(text, bytes, cursor);
    result.problems = reader.run();
    return result;
}

ReadResult readDocument(QTextDocument& doc, QStringView text, bool bytes) {
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    doc.clear();
    QTextCursor cursor(&doc);
    ReadResult result;
    if (isRtf(text)) {
        // One edit: the document lays nothing out until the end.
        cursor.beginEditBlock();
        result = readInto(cursor, text, bytes);
        cursor.endEditBlock();
    } else {
        result.rtf = false;
        doc.setPlainText(withoutStructural(text));
    }
    doc.setUndoRedoEnabled(undo);
    doc.setModified(false);
    return result;
}

QString plainFromBytes(QByteArrayView data) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(data);
    if (!utf8.hasError())
        return text;
    text.clear();
    detail::Decoder western;
    western.decode(detail::kWestern, data, text);
    return text;
}

// What toPlainText() makes of the separators a document holds.
void asDocumentText(QString& text) {
    char16_t* c = reinterpret_cast<char16_t*>(text.data());
    const qsizetype n = text.size();
    const auto fix = [](char16_t& u) {
        if (u == QChar::LineSeparator || u == QChar::ParagraphSeparator)
            u = u'\n';
        else if (u == QChar::Nbsp)
            u = u' ';
    };
    qsizetype i = 0;
#if defined(__SSE2__)
    // Eight characters below the no-break space at a time need nothing.
    const __m128i belowNbsp = _mm_set1_epi16(QChar::Nbsp - 1);
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_subs_epu16(v, belowNbsp), zero)) != 0xFFFF) {
            for (qsizetype k = i; k < i + 8; ++k)
                fix(c[k]);
        }
    }
#endif
    for (; i < n; ++i)
        fix(c[i]);
}

QString plainOf(QStringView text, bool bytes) {
    QString plain;
    if (isRtf(text)) {
        plain.reserve(text.size() / 2);
        Reader(text, bytes, plain).run();
    } else {
        // As a document takes plain text: \r\n, \r and \n each end a line.
        plain = withDocumentBreaks(withoutStructural(text));
    }
    asDocumentText(plain);
    return plain;
}

} // namespace

bool isRtf(QStringView text) {
    return text.startsWith(u"{\\rtf");
}

ReadResult read(QStringView text, QTextDocument& doc) {
    return readDocument(doc, text, false);
}

ReadResult readBytes(QByteArrayView data, QTextDocument& doc) {
    if (!data.startsWith("{\\rtf"))
        return readDocument(doc, plainFromBytes(data), false);
    return readDocument(doc, QString::fromLatin1(data), true);
}

QString toPlainText(QStringView text) {
    return plainOf(text, false);
}

QString toPlainTextBytes(QByteArrayView data) {
    if (!data.startsWith("{\\rtf"))
        return plainOf(plainFromBytes(data), false);
    return plainOf(QString::fromLatin1(data), true);
}

ReadResult insert(QTextCursor& cursor, QStringView rtf) {
    cursor.beginEditBlock();
    const ReadResult result = readInto(cursor, rtf, false);
    cursor.endEditBlock();
    return result;
}

ReadResult insertBytes(QTextCursor& cursor, QByteArrayView rtf) {
    cursor.beginEditBlock();
    const ReadResult result = rtf.startsWith("{\\rtf")
                                  ? readInto(cursor, QString::fromLatin1(rtf), true)
                                  : readInto(cursor, plainFromBytes(rtf), false);
    cursor.endEditBlock();
    return result;
}

} // namespace nw::rtf
