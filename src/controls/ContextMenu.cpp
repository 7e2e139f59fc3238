/*
 * Opens a given QMenu from a right click, a keyboard menu request or Shift+F10 by hanging an
 * Opener on the widget as a child QObject. The Opener filters the widget's events, and the events
 * of its scroll viewport when there is one. attach first runs detach, which deletes earlier
 * Openers found by their object name, so attaching again replaces the menu. The Opener is deleted
 * with its parent widget. On an item view, a right click first moves the current item to the one
 * under the pointer, and the menu opens only if the view accepted that move.
 */
#include "controls/ContextMenu.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

namespace nw::contextMenu {

namespace {

// The object name that marks an Opener, so detach can find it among the widget's direct children.
const QString kName = QStringLiteral("nw_contextMenu");

// Shift+F10 is the menu key's other half; the platform does not turn it
// into a menu request by itself here.
bool isMenuShortcut(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier;
}

class Opener : public QObject {
public:
    // The Opener is parented to the widget, so it goes when the widget goes. The area is watched
    // too, because a scroll area's mouse events arrive at its viewport.
    Opener(QWidget* widget, QWidget* area, QMenu* menu, std::function<QPoint()> keyboardAt,
           std::function<bool()> allowed, QAbstractItemView* view)
        : QObject(widget), widget_(widget), area_(area), menu_(menu),
          keyboardAt_(std::move(keyboardAt)), allowed_(std::move(allowed)), view_(view) {
        setObjectName(kName);
        widget->installEventFilter(this);
        if (area != widget)
            area->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != widget_ && watched != area_)
            return false;
        if (event->type() == QEvent::ContextMenu) {
            if (allowed_ && !allowed_())
                return false; // the widget's own menu, if it has one
            auto* request = static_cast<QContextMenuEvent*>(event);
            // A mouse request places the menu at the pointer; any other reason, such as the menu
            // key, uses keyboardPlace.
            if (request->reason() == QContextMenuEvent::Mouse) {
                if (pick(static_cast<QWidget*>(watched), request->pos()))
                    open(request->globalPos());
            } else {
                open(keyboardPlace());
            }
            // The request is eaten even when pick refused the move, so no other menu opens in its
            // place.
            return true;
        }
        // Shift+F10 arrives as a plain key press, so the filter opens the menu itself and eats the
        // key, subject to the same `allowed` test.
        if (isMenuShortcut(event) && (!allowed_ || allowed_())) {
            open(keyboardPlace());
            return true;
        }
        return false;
    }

private:
    // A right click acts on what is under the pointer, or on nothing. False
    // when the view would not move there (a page whose user chose to stay
    // on unsaved work): no menu then, or it would act on something else.
    bool pick(QWidget* where, const QPoint& pos) {
        if (!view_)
            return true;
        QWidget* viewport = view_->viewport();
        // indexAt expects viewport coordinates; a position taken on the view itself is mapped into
        // the viewport first.
        const QPoint at = where == viewport ? pos : viewport->mapFrom(where, pos);
        const QModelIndex index = view_->indexAt(at);
        if (!index.isValid()) {
            view_->clearSelection();
            return true;
        }
        view_->setCurrentIndex(index);
        // setCurrentIndex can be refused, so the new current index is compared with the clicked
        // one. Only row and parent are compared, so landing in another column of the same row
        // still counts.
        return view_->currentIndex().row() == index.row() &&
               view_->currentIndex().parent() == index.parent();
    }

    // The order is the caller's function first, then the centre of the current item if it is
    // selected and has a valid visual rectangle, and last the widget's top-left corner.
    QPoint keyboardPlace() const {
        if (keyboardAt_)
            return keyboardAt_();
        if (view_) {
            const QModelIndex current = view_->currentIndex();
            const bool selected = current.isValid() && view_->selectionModel()->isSelected(current);
            const QRect item = selected ? view_->visualRect(current) : QRect();
            if (item.isValid())
                return view_->viewport()->mapToGlobal(item.center());
        }
        return widget_->mapToGlobal(QPoint(0, 0));
    }

    void open(const QPoint& global) {
        if (menu_)
            menu_->popup(global);
    }

    QWidget* widget_;
    QWidget* area_;
    // A QPointer becomes null if the menu is deleted elsewhere, and open then does nothing.
    QPointer<QMenu> menu_;
    std::function<QPoint()> keyboardAt_;
    std::function<bool()> allowed_;
    QAbstractItemView* view_;
};

} // namespace

void detach(QWidget* widget) {
    const QList<QObject*> openers =
        widget->findChildren<QObject*>(kName, Qt::FindDirectChildrenOnly);
    for (QObject* opener : openers)
        delete opener;
}

void attach(QAbstractItemView* view, QMenu* menu) {
    detach(view);
    view->setContextMenuPolicy(Qt::DefaultContextMenu);
    new Opener(view, view->viewport(), menu, {}, {}, view);
}

void attach(QWidget* widget, QMenu* menu, std::function<QPoint()> keyboardAt,
            std::function<bool()> allowed) {
    detach(widget);
    widget->setContextMenuPolicy(Qt::DefaultContextMenu);
    QWidget* area = widget;
    // For a scroll area such as a text box, clicks land on the viewport, so that becomes the
    // watched area.
    if (auto* scroll = qobject_cast<QAbstractScrollArea*>(widget))
        area = scroll->viewport();
    new Opener(widget, area, menu, std::move(keyboardAt), std::move(allowed), nullptr);
}

} // namespace nw::contextMenu
