/*
 * Holds a record's picture as raw bytes together with their decoded image or the decoding error.
 * setBytes and loadFile both go through take, which replaces all three, sets the accessible
 * description, repaints and emits changed. paintEvent draws the image stretched or clipped at its
 * own size, otherwise the error text, and then a one-pixel frame.
 */
#include "controls/PictureField.h"

#include <QPainter>

namespace nw {

PictureField::PictureField(QWidget* parent) : QWidget(parent) {
    setMinimumSize(64, 64);
    setFocusPolicy(Qt::NoFocus);
}

void PictureField::setBytes(const QByteArray& bytes) {
    // Empty bytes are not decoded; they give a null image and no problem, so only the frame shows.
    take(bytes, bytes.isEmpty() ? DecodedImage{} : decodeImage(bytes));
}

QString PictureField::loadFile(const QString& path, const ImageLimits& limits) {
    // What is kept is the file as read, not our re-encoding of it, and it
    // is the very bytes that were decoded.
    QByteArray bytes;
    const DecodedImage decoded = decodeImageFile(path, limits, &bytes);
    // On failure the bytes, image and problem stay as they were, and changed is not emitted.
    if (!decoded.ok())
        return decoded.error;
    take(bytes, decoded);
    return {};
}

void PictureField::take(const QByteArray& bytes, const DecodedImage& decoded) {
    bytes_ = bytes;
    image_ = decoded.image;
    problem_ = decoded.error;
    // Screen readers get the reason no picture shows; an empty problem clears the description.
    setAccessibleDescription(problem_);
    update();
    Q_EMIT changed();
}

void PictureField::setStretched(bool stretched) {
    stretched_ = stretched;
    update();
}

void PictureField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The unstretched picture is clipped inside the frame, while a stretched one fills the whole
    // rect and the frame is drawn over its edge.
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    if (!image_.isNull()) {
        if (stretched_) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(rect(), image_);
        } else {
            painter.save();
            painter.setClipRect(inside);
            painter.drawImage(inside.topLeft(), image_);
            painter.restore();
        }
    } else if (!problem_.isEmpty()) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(rect().adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap,
                         problem_);
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace nw
