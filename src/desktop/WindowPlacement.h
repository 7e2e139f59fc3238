#pragma once

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace nw {

// Centres a fixed dialog on the screen of its owner (or the primary one).
inline void centreOnScreen(QWidget* window, const QWidget* owner = nullptr) {
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect place(QPoint(), window->size());
    place.moveCenter(screen->availableGeometry().center());
    window->move(place.topLeft());
}

} // namespace nw
