/*
 * Converts between RTF \pict groups and images. decode dispatches on PictKind: PNG and JPEG go to
 * decodeImage, packed DIBs are wrapped in a BMP file header, device bitmaps are copied row by row,
 * and metafiles and unknown kinds give a null image, for which placeholder draws a grey frame.
 * insertPicture stores the shown image as a document resource named by the SHA-1 of the raw group
 * and keeps the raw group on the format under kRawGroupProperty. pictureFile later searches that
 * group for the stored PNG or JPEG bytes and otherwise re-encodes the resource as PNG. pngGroup
 * and toSevenBit produce group text made only of 7-bit characters.
 */
#include "rtf/Pictures.h"

#include "images/ImageDecoder.h"
#include "rtf/Rtf.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFormat>
#include <QUrl>
#include <QtEndian>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

namespace nw::rtf::detail {

namespace {

constexpr double kTwipsPerPixel = 15.0;       // 1440 twips per inch at 96 dpi
constexpr double kHimetricPerPixel = 26.4583; // 2540 per inch at 96 dpi

// Reads unaligned little-endian values; callers check the sizes before calling.
quint32 le32(const QByteArray& d, qsizetype at) {
    return qFromLittleEndian<quint32>(d.constData() + at);
}
quint16 le16(const QByteArray& d, qsizetype at) {
    return qFromLittleEndian<quint16>(d.constData() + at);
}

// A packed DIB (header, colours, bits) made into a BMP file for QImage.
QImage decodeDib(const QByteArray& dib) {
    if (dib.size() < 12)
        return {};
    const quint32 headerSize = le32(dib, 0);
    if (headerSize < 12 || headerSize > quint32(dib.size()))
        return {};
    qint64 colours = 0;
    if (headerSize == 12) {
        const int bpp = le16(dib, 10);
        // A 12-byte header uses 3-byte palette entries: 8 bits per pixel gives 256 * 3 = 768
        // bytes, and 24 bits gives none.
        colours = bpp <= 8 ? (qint64(1) << bpp) * 3 : 0;
    } else {
        if (dib.size() < 36)
            return {};
        const int bpp = le16(dib, 14);
        const quint32 compression = le32(dib, 16);
        // The colour count is capped at 256; with 0 used and 4 bits per pixel the palette is 16 *
        // 4 = 64 bytes.
        const quint32 used = std::min<quint32>(le32(dib, 32), 256);
        colours = used ? qint64(used) * 4 : (bpp <= 8 ? (qint64(1) << bpp) * 4 : 0);
        // With a 40-byte header, compression 3 and 6 put another 12 or 16 bytes before the pixels.
        if (headerSize == 40 && compression == 3)
            colours += 12;
        else if (headerSize == 40 && compression == 6)
            colours += 16;
    }
    // The pixel offset covers the 14-byte file header, the info header and the palette: a 40-byte
    // header at 8 bits per pixel with 0 used gives 14 + 40 + 1024 = 1078.
    const qint64 offset = 14 + qint64(headerSize) + colours;
    const qint64 fileSize = 14 + qint64(dib.size());
    if (offset > fileSize)
        return {};
    QByteArray file(14, '\0');
    file[0] = 'B';
    file[1] = 'M';
    qToLittleEndian<quint32>(quint32(fileSize), file.data() + 2);
    qToLittleEndian<quint32>(quint32(offset), file.data() + 10);
    file += dib;
    return decodeImage(file, "BMP").image;
}

// A device-dependent bitmap: rows of raw pixels, top row first.
QImage decodeDeviceBitmap(const Pict& p) {
    const int w = p.width;
    const int h = p.height;
    const ImageLimits limits;
    // The default ImageLimits are checked before the QImage is allocated.
    if (w <= 0 || h <= 0 || w > limits.maxSide || h > limits.maxSide ||
        qint64(w) * h > limits.maxPixels)
        return {};
    QImage::Format format;
    switch (p.bitsPerPixel) {
    case 1:
        format = QImage::Format_Mono;
        break;
    case 24:
        format = QImage::Format_BGR888;
        break;
    case 32:
        format = QImage::Format_RGB32;
        break;
    default:
        return {};
    }
    const qint64 rowBytes = (qint64(w) * p.bitsPerPixel + 7) / 8;
    // Without widthBytes, rows are padded to an even byte count. Width 10 at 24 bits gives 30
    // bytes of pixels and a 30-byte stride; width 5 at 1 bit gives 1 byte and a stride of 2.
    const qint64 stride =
        p.widthBytes > 0 ? p.widthBytes : (qint64(w) * p.bitsPerPixel + 15) / 16 * 2;
    // The rows must fit inside the data; any bytes beyond stride * h are ignored.
    if (stride < rowBytes || stride * h > p.data.size())
        return {};
    QImage image(w, h, format);
    if (image.isNull())
        return {};
    if (format == QImage::Format_Mono)
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < h; ++y)
        std::copy_n(p.data.constData() + stride * y, rowBytes, image.scanLine(y));
    return image;
}

// A newline comes before every 64 input bytes, including the first, giving lines of 128 hex
// digits. An empty input appends nothing.
void appendHex(QByteArray& out, QByteArrayView bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out.reserve(out.size() + bytes.size() * 2 + bytes.size() / 64 + 2);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i % 64 == 0)
            out += '\n';
        const auto b = uchar(bytes[i]);
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
}

} // namespace

QImage decode(const Pict& pict) {
    switch (pict.kind) {
    // The data decides the format: a PNG stored as a JPEG is common.
    case PictKind::Png:
        return decodeImage(pict.data, "PNG").image;
    case PictKind::Jpeg:
        return decodeImage(pict.data, "JPEG").image;
    case PictKind::Dib:
        return decodeDib(pict.data);
    case PictKind::DeviceBitmap:
        return decodeDeviceBitmap(pict);
    case PictKind::Metafile:
    case PictKind::Unknown:
        break;
    }
    return {};
}

// Built once on first use. The border is drawn after the diagonals in each pass, so the corners
// take the darker grey.
QImage placeholder() {
    // A grey frame with a cross; the text layout scales it to the picture's size.
    static const QImage image = [] {
        constexpr int kSide = 48;
        QImage img(kSide, kSide, QImage::Format_RGB32);
        img.fill(qRgb(0xee, 0xee, 0xee));
        for (int i = 0; i < kSide; ++i) {
            img.setPixel(i, i, qRgb(0xbb, 0xbb, 0xbb));
            img.setPixel(kSide - 1 - i, i, qRgb(0xbb, 0xbb, 0xbb));
            for (const int edge : {0, kSide - 1}) {
                img.setPixel(i, edge, qRgb(0x99, 0x99, 0x99));
                img.setPixel(edge, i, qRgb(0x99, 0x99, 0x99));
            }
        }
        return img;
    }();
    return image;
}

// Size comes from the first source that has one: the goal size in twips (1440 gives 96 pixels),
// then the decoded pixels, then picw/pich (metafile units converted to pixels), and finally 32 by
// 32. Scale percentages apply afterwards, so goal 1440 at scalex 50 gives 48, and each side is
// clamped to 1..20000.
QSizeF displaySize(const Pict& pict, const QImage& decoded) {
    double w = 32;
    double h = 32;
    if (pict.goalWidth > 0 && pict.goalHeight > 0) {
        w = pict.goalWidth / kTwipsPerPixel;
        h = pict.goalHeight / kTwipsPerPixel;
    } else if (!decoded.isNull()) {
        w = decoded.width();
        h = decoded.height();
    } else if (pict.width > 0 && pict.height > 0) {
        const double unit = pict.kind == PictKind::Metafile ? kHimetricPerPixel : 1.0;
        w = pict.width / unit;
        h = pict.height / unit;
    }
    if (pict.scaleX > 0)
        w = w * pict.scaleX / 100.0;
    if (pict.scaleY > 0)
        h = h * pict.scaleY / 100.0;
    return {std::clamp(w, 1.0, 20000.0), std::clamp(h, 1.0, 20000.0)};
}

// picw and pich hold the image's pixels, while the goal holds the shown size in twips: a width of
// 100 becomes 1500.
QByteArray pngGroup(const QImage& image, QSizeF size) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    QByteArray out = "{\\pict\\pngblip\\picw" + QByteArray::number(image.width()) + "\\pich" +
                     QByteArray::number(image.height()) + "\\picwgoal" +
                     QByteArray::number(qRound(size.width() * kTwipsPerPixel)) + "\\pichgoal" +
                     QByteArray::number(qRound(size.height() * kTwipsPerPixel));
    appendHex(out, png);
    out += '}';
    return out;
}

QByteArray toSevenBit(QStringView group, bool bytes) {
    QByteArray out;
    out.reserve(group.size());
    const qsizetype n = group.size();
    qsizetype i = 0;
    auto isLetter = [](char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    auto isDigit = [](char16_t c) { return c >= '0' && c <= '9'; };
    while (i < n) {
        const char16_t c = group[i].unicode();
        if (c == '\\' && i + 1 < n && isLetter(group[i + 1].unicode())) {
            qsizetype k = i + 1;
            while (k < n && isLetter(group[k].unicode()))
                ++k;
            const bool isBin = group.sliced(i + 1, k - i - 1) == u"bin";
            qsizetype digits = k;
            if (digits < n && group[digits] == u'-')
                ++digits;
            qint64 param = 0;
            while (digits < n && isDigit(group[digits].unicode())) {
                // Capping the parameter at n keeps it from overflowing and still exceeds any count
                // the remaining input can supply.
                param = std::min<qint64>(param * 10 + (group[digits].unicode() - '0'), n);
                ++digits;
            }
            // One space after the word is its delimiter; for \bin the data starts after it.
            if (digits < n && group[digits] == u' ')
                ++digits;
            if (isBin) {
                // The count is cut to the characters left, and each character supplies its low 8
                // bits as one byte.
                const qsizetype count = std::min<qint64>(std::max<qint64>(param, 0), n - digits);
                QByteArray data(count, Qt::Uninitialized);
                for (qsizetype b = 0; b < count; ++b)
                    data[b] = char(group[digits + b].unicode() & 0xFF);
                appendHex(out, data);
                out += '\n';
                i = digits + count;
            } else {
                for (; i < digits; ++i)
                    out += char(group[i].unicode());
            }
            continue;
        }
        if (c == '\\') {
            // A control symbol; a backslash at the end or before a character
            // above 127 stands for nothing and is left out.
            if (i + 1 < n && group[i + 1].unicode() < 0x80) {
                out += '\\';
                out += char(group[i + 1].unicode());
                i += 2;
            } else {
                ++i;
            }
            continue;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (bytes && c <= 0xFF) {
            static constexpr char kDigits[] = "0123456789abcdef";
            out += "\\'";
            out += kDigits[c >> 4];
            out += kDigits[c & 15];
        } else {
            out += "\\u" + QByteArray::number(qint16(c)) + '?';
        }
        ++i;
    }
    // A group cut short by the end of the input is closed.
    int depth = 0;
    // The character after a backslash is skipped, so \{ and \} do not change the depth. Only
    // missing closing braces are added; extra ones are left as they are.
    for (qsizetype k = 0; k < out.size(); ++k) {
        if (out[k] == '\\')
            ++k;
        else if (out[k] == '{')
            ++depth;
        else if (out[k] == '}')
            --depth;
    }
    if (depth > 0)
        out += QByteArray(depth, '}');
    return out;
}

void insertPicture(QTextCursor& cursor, const QImage& shown, QSizeF size, const QByteArray& raw) {
    // Identical raw groups get the same name and share one resource; a later insert under that
    // name replaces the shown image.
    const QByteArray hash = QCryptographicHash::hash(raw, QCryptographicHash::Sha1).toHex();
    const QString name = QLatin1String("nwrtf:pic/") + QLatin1String(hash);
    cursor.document()->addResource(QTextDocument::ImageResource, QUrl(name), shown);
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(size.width());
    format.setHeight(size.height());
    format.setProperty(kRawGroupProperty, raw);
    cursor.insertImage(format);
}

} // namespace nw::rtf::detail

namespace nw::rtf {

namespace {

// The PNG or JPEG data of the first \pict group in `raw`, as stored.
std::optional<PictureFile> storedPicture(QByteArrayView raw) {
    // A match followed by a letter, such as "\pictprop", is a different word, so the search
    // continues. When the loop ends, `at` points just past "\pict".
    qsizetype at = 0;
    for (;;) {
        at = raw.indexOf(QByteArrayView("\\pict"), at);
        if (at < 0)
            return std::nullopt;
        at += 5;
        if (at >= raw.size() || !std::isalpha(static_cast<unsigned char>(raw[at])))
            break;
    }
    bool png = false;
    bool jpeg = false;
    QByteArray hex;
    // Hex digits and blip words count only at depth 0, directly inside the \pict group.
    int depth = 0; // below the \pict group: its destinations, skipped
    for (qsizetype i = at; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            // The brace that closes the \pict group itself ends the scan.
            if (depth-- == 0)
                break;
        } else if (c == '\\') {
            qsizetype end = i + 1;
            while (end < raw.size() && std::isalpha(static_cast<unsigned char>(raw[end])))
                ++end;
            const QByteArrayView word = raw.sliced(i + 1, end - i - 1);
            if (word.isEmpty()) {
                // A control symbol: the scan moves past the backslash and its one character.
                i = std::min(end, raw.size() - 1); // a control symbol: skip its character
                continue;
            }
            if (depth == 0 && word == QByteArrayView("pngblip"))
                png = true;
            else if (depth == 0 && word == QByteArrayView("jpegblip"))
                jpeg = true;
            // Parameters such as \picw120 and their delimiting space are skipped, since their
            // digits, like the letters of control words, would otherwise be read as hex.
            if (end < raw.size() && raw[end] == '-')
                ++end;
            while (end < raw.size() && std::isdigit(static_cast<unsigned char>(raw[end])))
                ++end;
            i = (end < raw.size() && raw[end] == ' ') ? end : end - 1;
        } else if (depth == 0 && std::isxdigit(static_cast<unsigned char>(c))) {
            hex += c;
        }
    }
    if (!png && !jpeg)
        return std::nullopt;
    QByteArray data = QByteArray::fromHex(hex);
    // Only what looks whole: a signature and room for a header at least.
    if (png && data.size() > 33 && data.startsWith("\x89PNG\r\n\x1a\n"))
        return PictureFile{std::move(data), "image/png", QStringLiteral("png")};
    if (jpeg && data.size() > 125 && data.startsWith("\xFF\xD8\xFF"))
        return PictureFile{std::move(data), "image/jpeg", QStringLiteral("jpg")};
    return std::nullopt;
}

} // namespace

// The bytes stored in the raw group are preferred. Otherwise the shown resource is re-encoded as
// PNG, and an empty PictureFile means neither exists.
PictureFile pictureFile(const QTextDocument& doc, const QTextImageFormat& format) {
    if (auto stored = storedPicture(format.property(kRawGroupProperty).toByteArray()))
        return std::move(*stored);
    const QImage image =
        doc.resource(QTextDocument::ImageResource, QUrl(format.name())).value<QImage>();
    if (image.isNull())
        return {};
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return {std::move(data), "image/png", QStringLiteral("png")};
}

} // namespace nw::rtf
