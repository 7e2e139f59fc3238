/*
 * Sets the decoder's byte cap for a chosen picture file, and writes a picture as BMP through a
 * save file, so a failed write leaves any file already at that path as it was.
 */
#include "tools/PhotoFiles.h"

#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

namespace nw::photos {

// Only the byte cap is set; every other limit keeps what a default ImageLimits holds.
ImageLimits fileLimits() {
    ImageLimits limits;
    limits.maxBytes = kMaxFileBytes;
    return limits;
}

QString saveAsBmp(const QImage& picture, const QString& path) {
    QImage flat = picture;
    // A picture with an alpha channel is painted onto white first and written without alpha; a
    // picture without one is written as it is.
    if (picture.hasAlphaChannel()) {
        flat = QImage(picture.size(), QImage::Format_RGB32);
        if (flat.isNull())
            return QStringLiteral("There is not enough memory for the picture.");
        flat.fill(Qt::white);
        QPainter(&flat).drawImage(0, 0, picture);
    }
    // Written aside and put in place only when whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    QImageWriter writer(&file, "bmp");
    if (!writer.write(flat)) {
        file.cancelWriting();
        return writer.errorString();
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

} // namespace nw::photos
