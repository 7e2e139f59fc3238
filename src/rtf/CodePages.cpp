/*
 * Maps RTF \fcharset numbers to Windows code pages, tells which pages use byte pairs and which
 * bytes start a pair, converts between Windows-1252 bytes and UTF-16, and decodes byte runs into
 * text. Western is handled without a codec: bytes 0x80 to 0x9F go through kWestern80, and every
 * other byte is its own code point. Other pages go through Decoder, which looks a codec name up in
 * codecName, builds a stateless QStringDecoder and caches it in decoders_ per page. When no valid
 * decoder can be made, the bytes are read as Western.
 */
#include "rtf/CodePages.h"

#include <array>

namespace nw::rtf::detail {

namespace {

// 0x80..0x9F of Windows-1252; the rest of the upper half is Latin-1. The
// five unassigned bytes map to the C1 controls, as Windows does.
constexpr std::array<char16_t, 32> kWestern80 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// A page with no case here returns null, and decoderFor then tries "windows-" followed by the
// number. Some pages share a name: 950 and 10002 both give Big5.
const char* codecName(int codePage) {
    switch (codePage) {
    case 437:
        return "IBM437";
    case 708:
        return "ISO-8859-6";
    case 737:
        return "IBM737";
    case 775:
        return "IBM775";
    case 850:
        return "IBM850";
    case 852:
        return "IBM852";
    case 855:
        return "IBM855";
    case 857:
        return "IBM857";
    case 860:
        return "IBM860";
    case 861:
        return "IBM861";
    case 862:
        return "IBM862";
    case 863:
        return "IBM863";
    case 864:
        return "IBM864";
    case 865:
        return "IBM865";
    case 866:
        return "IBM866";
    case 869:
        return "IBM869";
    case 874:
        return "windows-874";
    case 932:
        return "windows-31j";
    case 936:
        return "GBK";
    case 949:
        return "windows-949";
    case 950:
        return "Big5";
    case 1250:
        return "windows-1250";
    case 1251:
        return "windows-1251";
    case 1253:
        return "windows-1253";
    case 1254:
        return "windows-1254";
    case 1255:
        return "windows-1255";
    case 1256:
        return "windows-1256";
    case 1257:
        return "windows-1257";
    case 1258:
        return "windows-1258";
    case 1361:
        return "johab";
    case 10000:
        return "macintosh";
    case 10001:
        return "Shift_JIS";
    case 10002:
        return "Big5";
    case 10003:
        return "EUC-KR";
    case 10006:
        return "x-mac-greek";
    case 10007:
        return "x-mac-cyrillic";
    case 10008:
        return "GB2312";
    case 10029:
        return "x-mac-centraleurroman";
    case 10079:
        return "x-mac-icelandic";
    case 10081:
        return "x-mac-turkish";
    case 20127:
        return "US-ASCII";
    case 20866:
        return "KOI8-R";
    case 21866:
        return "KOI8-U";
    case 28591:
        return "ISO-8859-1";
    case 28592:
        return "ISO-8859-2";
    case 28595:
        return "ISO-8859-5";
    case 28597:
        return "ISO-8859-7";
    case 28605:
        return "ISO-8859-15";
    case 50220:
        return "ISO-2022-JP";
    case 51932:
        return "EUC-JP";
    case 54936:
        return "GB18030";
    case 65001:
        return "UTF-8";
    default:
        return nullptr;
    }
}

} // namespace

// Some returned pages, such as 10004, 10005 and 10021, have no name in codecName. They decode only
// if "windows-" plus the number names a codec; otherwise Decoder reads them as Western.
int codePageForCharset(int charset, int document) {
    switch (charset) {
    case 0:
        return kWestern;
    case 2: // symbol fonts: the byte is the glyph, read it as Western
        return kWestern;
    case 77:
        return 10000;
    case 78:
        return 10001;
    case 79:
        return 10003;
    case 80:
        return 10008;
    case 81:
        return 10002;
    case 83:
        return 10005;
    case 84:
        return 10004;
    case 85:
        return 10006;
    case 86:
        return 10081;
    case 87:
        return 10021;
    case 88:
        return 10029;
    case 89:
        return 10007;
    case 128:
        return 932;
    case 129:
        return 949;
    case 130:
        return 1361;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 255:
        return 850;
    default: // 1 (default charset) and anything unknown
        return document;
    }
}

// These must be the same nine pages that isLeadByte gives ranges for; a page listed in only one
// function would never pair its bytes.
bool isDoubleByte(int codePage) {
    switch (codePage) {
    case 932:
    case 936:
    case 949:
    case 950:
    case 1361:
    case 10001:
    case 10002:
    case 10003:
    case 10008:
        return true;
    default:
        return false;
    }
}

// No byte below 0x81 is a lead byte on any page, and any page not listed has none.
bool isLeadByte(int codePage, uchar byte) {
    switch (codePage) {
    case 932:
    case 10001:
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 1361:
        return (byte >= 0x84 && byte <= 0xD3) || (byte >= 0xD8 && byte <= 0xF9);
    case 936:
    case 949:
    case 950:
    case 10002:
    case 10003:
    case 10008:
        return byte >= 0x81 && byte <= 0xFE;
    default:
        return false;
    }
}

// ASCII and characters with no Western byte both return 0, so callers cannot tell them apart by
// the result. 0xA0 to 0xFF map to themselves; everything else is found by a linear scan of the 32
// table entries, so a character in 0x80 to 0x9F that is not in the table gives 0.
uchar toWestern(char16_t c) {
    if (c < 0x80)
        return 0;
    if (c >= 0xA0 && c <= 0xFF)
        return uchar(c);
    for (int i = 0; i < 32; ++i) {
        if (kWestern80[size_t(i)] == c)
            return uchar(0x80 + i);
    }
    return 0;
}

// The inverse of toWestern for the upper half: only bytes 0x80 to 0x9F go through the table.
char16_t fromWestern(uchar byte) {
    if (byte >= 0x80 && byte < 0xA0)
        return kWestern80[size_t(byte - 0x80)];
    return byte;
}

// Appends to `out` and never clears it; an empty run leaves `out` untouched.
void Decoder::decode(int codePage, QByteArrayView bytes, QString& out) {
    if (bytes.isEmpty())
        return;
    if (codePage != kWestern) {
        if (QStringDecoder* decoder = decoderFor(codePage)) {
            // A cached decoder is reused across runs, so its state is reset and each run decodes
            // on its own.
            decoder->resetState();
            out += decoder->decode(bytes);
            return;
        }
    }
    // Grows `out` once by one QChar per byte and fills it in place.
    const qsizetype at = out.size();
    out.resize(at + bytes.size());
    QChar* dst = out.data() + at;
    for (const char b : bytes)
        *dst++ = QChar(fromWestern(uchar(b)));
}

// A decoder that failed is cached too, so an unsupported page is looked up only once. Entries are
// never erased, and std::map nodes do not move, so the returned pointer stays valid for the
// Decoder's lifetime.
QStringDecoder* Decoder::decoderFor(int codePage) {
    auto it = decoders_.find(codePage);
    if (it == decoders_.end()) {
        QStringDecoder decoder;
        if (const char* name = codecName(codePage))
            decoder = QStringDecoder(name, QStringDecoder::Flag::Stateless);
        // Reached when the page has no name or Qt cannot make a codec from that name.
        if (!decoder.isValid()) {
            const QByteArray guess = "windows-" + QByteArray::number(codePage);
            decoder = QStringDecoder(guess.constData(), QStringDecoder::Flag::Stateless);
        }
        it = decoders_.emplace(codePage, std::move(decoder)).first;
    }
    return it->second.isValid() ? &it->second : nullptr;
}

} // namespace nw::rtf::detail
