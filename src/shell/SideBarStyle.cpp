/*
 * Builds the side bar's look: one Qt style sheet for the category buttons, tool buttons, scroll
 * areas and the thin scroll bar, and a chevron icon painted with QPainter. sideBarChevron draws
 * each arrow at one and two times its size with the device pixel ratio set, so high-density
 * screens get a sharp image. The category button's checked state picks the icon's on or off image.
 */
#include "shell/SideBarStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace nw {

QString sideBarStyleSheet() {
    // The scroll area, its viewport and the track inside are transparent so the bar's grey ground
    // shows through. Zero-height add and sub lines remove the scroll bar's arrow buttons. The more
    // specific checked:focus rule wins over plain focus.
    return QStringLiteral(R"(
QPushButton {
    color: #1f1f1f;
    text-align: left;
    padding: 0px 4px;
    border: none;
    border-top: 1px solid #f7f7f7;
    border-bottom: 1px solid #4d4d4d;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #eeeeee, stop:1 #c6c6c6);
}
QPushButton:hover {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fafafa, stop:1 #d6d6d6);
}
QPushButton:pressed {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #c2c2c2, stop:1 #dadada);
}
QPushButton:checked {
    color: #ffffff;
    font-weight: bold;
    border-top: 1px solid #6f8fc4;
    border-bottom: 1px solid #141f38;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #3f5f95, stop:1 #22365f);
}
QPushButton:focus {
    border: 1px solid #e09a00;
}
QPushButton:checked:focus {
    border: 1px solid #ffc933;
}
QToolButton {
    color: #111111;
    background: transparent;
    border: 1px solid transparent;
    border-radius: 6px;
    padding: 3px 1px 2px 1px;
}
QToolButton:hover {
    background: rgba(255, 255, 255, 40);
    border: 1px solid rgba(255, 255, 255, 110);
}
QToolButton:pressed {
    background: rgba(0, 0, 0, 45);
    border: 1px solid rgba(0, 0, 0, 70);
}
QToolButton:focus {
    border: 1px solid #ffc933;
}
QToolButton:disabled {
    color: #bdbdbd;
}
QScrollArea, QScrollArea > QWidget, QScrollArea > QWidget > QWidget {
    background: transparent;
    border: none;
}
QScrollBar:vertical {
    background: #747474;
    width: 8px;
    margin: 0px;
}
QScrollBar::handle:vertical {
    background: #b4b4b4;
    border-radius: 3px;
    min-height: 24px;
    margin: 1px;
}
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical {
    height: 0px;
}
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical {
    background: none;
}
)");
}

namespace {

// Triangles are placed in a unit square scaled by size. For size 9 the closed arrow runs from
// (2.7, 1.35) to its tip at (6.75, 4.5) and back to (2.7, 7.65).
QPixmap chevron(int size, bool open, const QColor& colour) {
    QPixmap pixmap(size, size);
    // A transparent fill lets only the triangle cover the button's gradient.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    QPainterPath path;
    if (open) {
        path.moveTo(s * 0.15, s * 0.3);
        path.lineTo(s * 0.85, s * 0.3);
        path.lineTo(s * 0.5, s * 0.75);
    } else {
        path.moveTo(s * 0.3, s * 0.15);
        path.lineTo(s * 0.75, s * 0.5);
        path.lineTo(s * 0.3, s * 0.85);
    }
    path.closeSubpath();
    painter.fillPath(path, colour);
    return pixmap;
}

} // namespace

QIcon sideBarChevron(int size) {
    QIcon icon;
    // The double-scale pixmap has twice the pixels, and a device pixel ratio of 2 keeps its
    // logical size equal to the single one.
    for (const int scale : {1, 2}) {
        QPixmap closed = chevron(size * scale, false, QColor(0x3a, 0x3a, 0x3a));
        // The open arrow is white to stand on the navy checked background; the closed one is dark
        // grey for the light gradient.
        QPixmap open = chevron(size * scale, true, Qt::white);
        closed.setDevicePixelRatio(scale);
        open.setDevicePixelRatio(scale);
        icon.addPixmap(closed, QIcon::Normal, QIcon::Off);
        icon.addPixmap(open, QIcon::Normal, QIcon::On);
        icon.addPixmap(open, QIcon::Active, QIcon::On);
    }
    return icon;
}

} // namespace nw
