/*
 * Shows an SVG resource through its own QSvgRenderer, either filling the widget or scaled to fit
 * with its proportions kept and centred. When linked, it takes Tab focus, shows a cross cursor and
 * draws a focus frame. It then emits clicked on a left press and release both inside it, or on
 * Space, Return or Enter. Unlinked, it passes these mouse and key events on to QWidget.
 */
#include "controls/PictureBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace nw {

PictureBox::PictureBox(const QString& resource, QWidget* parent)
    : QWidget(parent), renderer_(resource) {
    setFocusPolicy(Qt::NoFocus);
}

void PictureBox::setStretched(bool stretched) {
    stretched_ = stretched;
    update();
}

void PictureBox::setLinked(bool linked) {
    linked_ = linked;
    // Like the bar's buttons: Tab reaches it, a click leaves the focus alone.
    setFocusPolicy(linked ? Qt::TabFocus : Qt::NoFocus);
    if (linked)
        setCursor(Qt::CrossCursor);
    else
        unsetCursor();
}

QSize PictureBox::sizeHint() const {
    const QSize size = renderer_.defaultSize();
    // A picture with no default size, such as a missing resource, asks for 64 by 64.
    return size.isValid() ? size : QSize(64, 64);
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (renderer_.isValid()) {
        QRectF target = rect();
        if (!stretched_) {
            // The viewBox's proportions are preferred, with the default size used when the viewBox
            // is empty.
            QSizeF size = renderer_.viewBoxF().size();
            if (size.isEmpty())
                size = renderer_.defaultSize();
            // For example, a 100×50 viewBox in a 40×40 widget scales to 40×20 and, once centred,
            // leaves 10 pixels above and below.
            size.scale(target.size(), Qt::KeepAspectRatio);
            target = QRectF(QPointF(), size);
            target.moveCenter(QRectF(rect()).center());
        }
        renderer_.render(&painter, target);
    }
    if (linked_ && hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    // Only a left press on a linked picture arms the click; any other press disarms it.
    pressed_ = linked_ && event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(event);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click)
        Q_EMIT clicked();
    else
        QWidget::mouseReleaseEvent(event);
}

void PictureBox::keyPressEvent(QKeyEvent* event) {
    if (linked_ && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
                    event->key() == Qt::Key_Enter)) {
        Q_EMIT clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace nw
