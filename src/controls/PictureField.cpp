#include "controls/PictureField.h"

#include "controls/ImageDecoder.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>

namespace nw {

PictureField::PictureField(QWidget* parent) : QWidget(parent) {
    setMinimumSize(64, 64);
    setFocusPolicy(Qt::NoFocus);
}

void PictureField::setBytes(const QByteArray& bytes) {
    bytes_ = bytes;
    if (bytes.isEmpty()) {
        image_ = QImage();
        problem_.clear();
    } else {
        const DecodedImage decoded = decodeImage(bytes);
        image_ = decoded.image;
        problem_ = decoded.error;
    }
    setAccessibleDescription(problem_);
    update();
    Q_EMIT changed();
}

bool PictureField::loadFile(const QString& path) {
    const DecodedImage decoded = decodeImageFile(path);
    if (!decoded.ok()) {
        problem_ = decoded.error;
        return false;
    }
    // The bytes are read again as they are on disk: what is stored is the
    // file, not our re-encoding of it.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem_ = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (decodeImage(bytes).image.isNull()) {
        problem_ = QStringLiteral("The file changed while it was read.");
        return false;
    }
    setBytes(bytes);
    return true;
}

void PictureField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!image_.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), image_);
    } else if (!problem_.isEmpty()) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(rect().adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap,
                         problem_);
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace nw
