#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QWidget>

namespace nw {

// A stored picture as a field of a record: it keeps the bytes exactly as
// they were read or chosen (they are what is saved), and shows them
// decoded, stretched to its size. Bytes that do not decode show the reason
// instead of a picture, and are kept all the same.
class PictureField : public QWidget {
    Q_OBJECT
public:
    explicit PictureField(QWidget* parent = nullptr);

    const QByteArray& bytes() const { return bytes_; }
    void setBytes(const QByteArray& bytes);
    // Reads a picture file; false (with problem() telling why) when it is
    // not one, and the field keeps what it had.
    bool loadFile(const QString& path);
    // Why the bytes show no picture; empty when they do, or hold nothing.
    const QString& problem() const { return problem_; }
    const QImage& image() const { return image_; }

Q_SIGNALS:
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QByteArray bytes_;
    QImage image_;
    QString problem_;
};

} // namespace nw
