#pragma once

#include "images/ImageDecoder.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QWidget>

namespace nw {

// A stored picture as a field of a record: it keeps the bytes exactly as
// they were read or chosen (they are what is saved), and shows them
// decoded, stretched to its size or at their own. Bytes that do not decode
// show the reason instead of a picture, and are kept all the same.
class PictureField : public QWidget {
    Q_OBJECT
public:
    explicit PictureField(QWidget* parent = nullptr);

    const QByteArray& bytes() const { return bytes_; }
    void setBytes(const QByteArray& bytes);
    // Reads a picture file within `limits`. Returns why it is not one (the
    // field keeps what it had); empty when the field took it.
    QString loadFile(const QString& path, const ImageLimits& limits = {});
    // Why the bytes show no picture; empty when they do, or hold nothing.
    const QString& problem() const { return problem_; }
    const QImage& image() const { return image_; }

    // Stretched (the default), the picture fills the field; otherwise it
    // keeps its own size from the top left corner, cut off at the edges.
    void setStretched(bool stretched);

Q_SIGNALS:
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void take(const QByteArray& bytes, const DecodedImage& decoded);

    QByteArray bytes_;
    QImage image_;
    QString problem_;
    bool stretched_ = true;
};

} // namespace nw
