#pragma once

// Every picture the program reads from outside (a file, the clipboard, a
// stored page) is decoded here, so a damaged or hostile one is refused the
// same way everywhere: before decoding when its header already says it is
// absurd, and with a reason the user can read.

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QString>

namespace nw {

// How large a picture may be. The defaults hold an ordinary camera's
// photos; a decoded picture at the limit takes 256 MB.
struct ImageLimits {
    int maxSide = 16384;                         // pixels, either way
    qint64 maxPixels = qint64(64) * 1024 * 1024; // width × height
    qint64 maxBytes = qint64(64) * 1024 * 1024;  // of the encoded picture
};

struct DecodedImage {
    QImage image;      // null unless decoded
    QString error;     // why there is no picture, in words for the user (the
                       // caller names the file or place if it matters)
    QByteArray format; // as Qt names it ("png", "jpeg", ...); empty if unknown
    bool ok() const { return error.isEmpty() && !image.isNull(); }
};

// A picture in memory. `format` is a hint ("PNG"); the content decides
// when the hint is wrong.
DecodedImage decodeImage(const QByteArray& bytes, QByteArrayView format = {},
                         const ImageLimits& limits = {});
// A picture file; at most limits.maxBytes of it are read. `bytes`, when
// given, receives what was read: the file exactly, to keep it as it is.
DecodedImage decodeImageFile(const QString& path, const ImageLimits& limits = {},
                             QByteArray* bytes = nullptr);
// The format of a picture file from its first bytes only ("png"), or empty
// when it is not a picture we read. Cheap enough to ask while dragging.
QByteArray imageFormatOf(const QString& path);

} // namespace nw
