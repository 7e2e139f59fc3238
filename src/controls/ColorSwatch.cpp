/*
 * Draws a button as a box filled with its palette's Window colour and framed in the Shadow colour.
 * Its text is centred in WindowText, and a style focus frame is inset 2 pixels while it has the
 * focus. The back and text colours are stored in the widget's own palette, so the getters and
 * setters read and write Window and WindowText there, and paintEvent reads them back from it.
 */
#include "controls/ColorSwatch.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace nw {

ColorSwatch::ColorSwatch(QWidget* parent) : QAbstractButton(parent) {
    // Tab reaches the swatch; a click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    const QPalette system = palette();
    // The swatch starts in the system's text-box colours, Base and Text.
    setBackColor(system.color(QPalette::Base));
    setForeColor(system.color(QPalette::Text));
}

QColor ColorSwatch::backColor() const {
    return palette().color(QPalette::Window);
}

QColor ColorSwatch::foreColor() const {
    return palette().color(QPalette::WindowText);
}

void ColorSwatch::setBackColor(const QColor& colour) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colour);
    setPalette(pal);
}

void ColorSwatch::setForeColor(const QColor& colour) {
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, colour);
    setPalette(pal);
}

void ColorSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!isEnabled())
        painter.setOpacity(0.45);
    // One pixel less on the right and bottom, so the outline drawn by drawRect stays inside the
    // widget.
    const QRect box = rect().adjusted(0, 0, -1, -1);
    painter.fillRect(rect(), backColor());
    painter.setPen(palette().color(QPalette::Shadow));
    painter.drawRect(box);
    if (!text().isEmpty()) {
        painter.setPen(foreColor());
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(2, 2, -2, -2);
        option.backgroundColor = backColor();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

} // namespace nw
