#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <map>

namespace nw::rtf::detail {

constexpr int kWestern = 1252;

// The Windows code page behind an RTF \fcharset value; `document` is the
// \ansicpg code page, used for the "default" charsets.
int codePageForCharset(int charset, int document);

// Code pages whose characters take one or two bytes (Japanese, Chinese,
// Korean): a lead byte always has a trail byte.
bool isDoubleByte(int codePage);
bool isLeadByte(int codePage, uchar byte);

// The byte for `c` in Windows-1252, or 0 when it has none (and for ASCII,
// which never needs an escape).
uchar toWestern(char16_t c);
char16_t fromWestern(uchar byte);

// Turns bytes in a code page into text. Western needs no tables from ICU;
// other code pages go through QStringDecoder, one decoder kept per page.
// An unknown code page reads as Western.
class Decoder {
public:
    void decode(int codePage, QByteArrayView bytes, QString& out);

private:
    QStringDecoder* decoderFor(int codePage);
    std::map<int, QStringDecoder> decoders_;
};

} // namespace nw::rtf::detail
