#include "images/ImageDecoder.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QtEndian>

#include <array>
#include <optional>

namespace nw {

namespace {

// Qt's own ceiling on what one picture may allocate catches what a header
// does not tell, such as a GIF frame larger than its screen. It must be on,
// and at least what our own limits let through (a 48-megapixel photo takes
// about 180 MB; Qt's default is lower in some versions).
void keepAllocationLimit() {
    static const bool kept = [] {
        const int needed = int(ImageLimits{}.maxPixels * 4 / (1024 * 1024));
        if (QImageReader::allocationLimit() <= 0 || QImageReader::allocationLimit() < needed)
            QImageReader::setAllocationLimit(needed);
        return true;
    }();
    Q_UNUSED(kept);
}

quint32 le32(const QByteArray& d, qsizetype at) {
    return qFromLittleEndian<quint32>(d.constData() + at);
}
quint16 le16(const QByteArray& d, qsizetype at) {
    return qFromLittleEndian<quint16>(d.constData() + at);
}

constexpr std::array<quint32, 256> kCrcTable = [] {
    std::array<quint32, 256> table{};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n;
        for (int k = 0; k < 8; ++k)
            c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();

quint32 crc32(const char* data, qsizetype size) {
    quint32 c = 0xFFFFFFFFu;
    for (qsizetype i = 0; i < size; ++i)
        c = kCrcTable[(c ^ uchar(data[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Every chunk in place with its checksum, up to the end chunk. Telling a
// broken PNG here also spares the log libpng's complaints about it.
bool isWholePng(const QByteArray& d) {
    if (!d.startsWith("\x89PNG\r\n\x1a\n"))
        return false;
    qsizetype at = 8;
    while (at + 12 <= d.size()) {
        const quint32 length = qFromBigEndian<quint32>(d.constData() + at);
        if (length > quint32(d.size() - at - 12))
            return false;
        const char* type = d.constData() + at + 4;
        if (crc32(type, 4 + length) != qFromBigEndian<quint32>(type + 4 + length))
            return false;
        if (QByteArrayView(type, 4) == "IEND")
            return true;
        at += 12 + length;
    }
    return false;
}

// The end marker after the last scan. Scan data cannot hold a marker (a
// 0xFF in it is followed by 0x00), so this finds where the scans stop.
bool isWholeJpeg(const QByteArray& d) {
    const qsizetype scan = d.lastIndexOf(QByteArrayView("\xFF\xDA"));
    return scan >= 0 && d.indexOf(QByteArrayView("\xFF\xD9"), scan) > scan;
}

// Blocks up to the end of the first picture's data, the one Qt shows.
bool isWholeGif(const QByteArray& d) {
    if (d.size() < 13)
        return false;
    qsizetype at = 13;
    const auto skipPalette = [&](uchar flags) {
        if (flags & 0x80)
            at += qsizetype(3) << ((flags & 7) + 1);
    };
    const auto skipSubBlocks = [&] {
        while (at < d.size()) {
            const int length = uchar(d[at++]);
            if (length == 0)
                return true;
            at += length;
        }
        return false;
    };
    skipPalette(uchar(d[10]));
    while (at < d.size()) {
        const uchar block = uchar(d[at++]);
        if (block == 0x21) { // an extension: its label, then its data
            ++at;
            if (!skipSubBlocks())
                return false;
        } else if (block == 0x2C) { // a picture: its place, palette, code size, data
            if (at + 9 > d.size())
                return false;
            const uchar flags = uchar(d[at + 8]);
            at += 9;
            skipPalette(flags);
            ++at;
            return skipSubBlocks();
        } else {
            return false;
        }
    }
    return false;
}

// Run-length pixels: whole when they reach the end mark or fill every row.
bool isWholeRle(const QByteArray& d, qsizetype at, qint64 rows, bool fourBit) {
    qint64 row = 0;
    while (at + 1 < d.size()) {
        const uchar count = uchar(d[at]);
        const uchar value = uchar(d[at + 1]);
        at += 2;
        if (count != 0)
            continue;
        if (value == 0) { // end of a row
            if (++row >= rows)
                return true;
        } else if (value == 1) { // end of the picture
            return true;
        } else if (value == 2) { // a jump right and down
            if (at + 1 >= d.size())
                return false;
            row += uchar(d[at + 1]);
            at += 2;
        } else { // literal pixels, padded to a whole word
            const qint64 bytes = fourBit ? (value + 1) / 2 : value;
            at += (bytes + 1) & ~qint64(1);
        }
    }
    return false;
}

// The rows the header promises fit in the file. Called once the header's
// size is known to be sane.
bool isWholeBmp(const QByteArray& d) {
    if (d.size() < 26)
        return false;
    const qint64 offset = le32(d, 10);
    const quint32 header = le32(d, 14);
    qint64 width = 0;
    qint64 height = 0;
    int bits = 0;
    quint32 compression = 0;
    if (header == 12) {
        width = le16(d, 18);
        height = le16(d, 20);
        bits = le16(d, 24);
    } else {
        if (d.size() < 34)
            return false;
        width = qint32(le32(d, 18));
        height = qint32(le32(d, 22));
        bits = le16(d, 28);
        compression = le32(d, 30);
    }
    // Only plain rows may be stored top row first.
    if (height < 0 && (compression == 1 || compression == 2))
        return false;
    width = qAbs(width);
    height = qAbs(height);
    switch (compression) {
    case 0: // plain rows
    case 3: // rows with colour masks
    case 6: {
        if (bits > 64)
            return true; // Qt refuses such depths itself
        if (bits <= 0 || offset > d.size())
            return false;
        const qint64 stride = (width * bits + 31) / 32 * 4;
        return stride == 0 || height <= (d.size() - offset) / stride;
    }
    case 1:
        return isWholeRle(d, offset, height, false);
    case 2:
        return isWholeRle(d, offset, height, true);
    default: // Qt reads no other kind
        return true;
    }
}

// Qt's BMP, GIF and JPEG readers fill in what a cut-off file lacks (grey,
// or whatever the memory held) and report success: a picture cut short is
// damaged, not half a picture.
bool isWhole(const QByteArray& d, const QByteArray& format) {
    if (format == "png")
        return isWholePng(d);
    if (format == "jpeg")
        return isWholeJpeg(d);
    if (format == "gif")
        return isWholeGif(d);
    if (format == "bmp")
        return isWholeBmp(d);
    return true;
}

// Drawings are not pictures here: they have no size of their own and may
// refer to other files.
bool isDrawing(const QByteArray& format) {
    return format == "svg" || format == "svgz";
}

DecodedImage failure(const QString& error, const QByteArray& format = {}) {
    return {QImage(), error, format};
}

QString damaged() {
    return QStringLiteral("The picture is damaged.");
}

QString notAPicture() {
    return QStringLiteral("This is not a picture Nookwell can read.");
}

QString megabytes(qint64 bytes) {
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

bool fits(qint64 width, qint64 height, const ImageLimits& limits) {
    return width <= limits.maxSide && height <= limits.maxSide &&
           width * height <= limits.maxPixels;
}

QString tooLarge(qint64 width, qint64 height) {
    return QStringLiteral("The picture is too large (%1 \u00d7 %2 pixels).").arg(width).arg(height);
}

} // namespace

DecodedImage decodeImage(const QByteArray& bytes, QByteArrayView format,
                         const ImageLimits& limits) {
    if (bytes.isEmpty())
        return failure(QStringLiteral("The picture is empty."));
    if (bytes.size() > limits.maxBytes)
        return failure(QStringLiteral("The picture is too large to open (%1; at most %2).")
                           .arg(megabytes(bytes.size()), megabytes(limits.maxBytes)));
    keepAllocationLimit();

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The content decides; the caller's format only helps when the content
    // does not tell (pictures stored under the wrong name are common).
    std::optional<QImageReader> reader(std::in_place, &buffer);
    if (!reader->canRead() && !format.isEmpty()) {
        buffer.seek(0);
        reader.emplace(&buffer, format.toByteArray());
    }
    const QByteArray kind = reader->format().toLower();
    if (!reader->canRead())
        return failure(kind.isEmpty() ? notAPicture() : damaged(), kind);
    if (isDrawing(kind))
        return failure(QStringLiteral("This is a drawing (SVG), not a picture Nookwell can read."),
                       kind);

    // The header's size, before a single pixel is allocated. A BMP stored
    // top row first gives its height as a negative number.
    if (reader->supportsOption(QImageIOHandler::Size)) {
        const QSize declared = reader->size();
        const qint64 width = declared.width();
        const qint64 height = qAbs(qint64(declared.height()));
        if (width <= 0 || height == 0)
            return failure(damaged(), kind);
        if (!fits(width, height, limits))
            return failure(tooLarge(width, height), kind);
    }
    if (!isWhole(bytes, kind))
        return failure(damaged(), kind);

    QImage image;
    if (!reader->read(&image) || image.isNull())
        return failure(damaged(), kind);
    if (!fits(image.width(), image.height(), limits))
        return failure(tooLarge(image.width(), image.height()), kind);
    return {image, QString(), kind};
}

DecodedImage decodeImageFile(const QString& path, const ImageLimits& limits, QByteArray* bytes) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return failure(QStringLiteral("The file does not exist."));
    if (info.isDir())
        return failure(QStringLiteral("This is a folder, not a picture."));
    // A device or a pipe could be read for ever.
    if (!info.isFile())
        return failure(QStringLiteral("This is not a file."));
    const QString tooBig =
        QStringLiteral("The file is too large to open as a picture (%1; at most %2).");
    if (info.size() > limits.maxBytes)
        return failure(tooBig.arg(megabytes(info.size()), megabytes(limits.maxBytes)));

    QFile file(path);
    const QString unreadable = QStringLiteral("Nookwell cannot read the file: %1.");
    if (!file.open(QIODevice::ReadOnly))
        return failure(unreadable.arg(file.errorString()));
    // One byte more than allowed tells a file that grew since it was looked at.
    const QByteArray read = file.read(limits.maxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return failure(unreadable.arg(file.errorString()));
    if (read.size() > limits.maxBytes)
        return failure(tooBig.arg(megabytes(read.size()), megabytes(limits.maxBytes)));
    if (bytes) {
        *bytes = read;
        bytes->squeeze(); // the read reserved the whole limit
    }
    return decodeImage(read, {}, limits);
}

QByteArray imageFormatOf(const QString& path) {
    if (!QFileInfo(path).isFile())
        return {};
    const QByteArray format = QImageReader::imageFormat(path).toLower();
    return isDrawing(format) ? QByteArray() : format;
}

} // namespace nw
