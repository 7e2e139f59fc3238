#pragma once

#include <QSvgRenderer>
#include <QWidget>

namespace nw {

// A picture from the program's artwork. A missing picture shows nothing.
// A linked picture behaves like a button: cross-hair pointer, click, or
// Space / Enter when it has the focus.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(const QString& resource, QWidget* parent = nullptr);

    // Stretched pictures fill their place; the others keep their proportions.
    void setStretched(bool stretched);
    void setLinked(bool linked);
    bool isLinked() const { return linked_; }
    bool hasPicture() const { return renderer_.isValid(); }
    QSize sizeHint() const override;

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QSvgRenderer renderer_;
    bool stretched_ = false;
    bool linked_ = false;
    bool pressed_ = false;
};

} // namespace nw
