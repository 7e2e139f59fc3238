#pragma once

#include <QAbstractButton>
#include <QColor>

namespace nw {

// A colour swatch: a bordered box showing its back colour, with an optional
// caption in its text colour. It is a button, so it is clicked with the
// mouse or the keyboard.
class ColorSwatch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ColorSwatch(QWidget* parent = nullptr);
    QColor backColor() const;
    QColor foreColor() const;
    void setBackColor(const QColor& colour);
    void setForeColor(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace nw
