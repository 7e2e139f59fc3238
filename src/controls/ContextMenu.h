#pragma once

#include <QPoint>

#include <functional>

class QAbstractItemView;
class QMenu;
class QWidget;

namespace nw {

// Opens a popup menu the same way everywhere: a right click, the menu key
// or Shift+F10.
namespace contextMenu {

// On a list or tree: a right click first selects the item under the
// pointer (empty space clears the selection), so the commands act on what
// was clicked; from the keyboard the menu opens beside the current item.
void attach(QAbstractItemView* view, QMenu* menu);

// On any other widget (a text box). `keyboardAt` gives the place, in
// global coordinates, for a menu opened from the keyboard (the widget's
// top left corner without it); `allowed` says whether it opens at all (when
// not, the widget's own menu opens, if it has one).
void attach(QWidget* widget, QMenu* menu, std::function<QPoint()> keyboardAt = {},
            std::function<bool()> allowed = {});

// Takes the menu off `widget` again.
void detach(QWidget* widget);

} // namespace contextMenu
} // namespace nw
