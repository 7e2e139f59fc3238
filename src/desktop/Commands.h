#pragma once

#include <QAction>
#include <QMenu>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace nw {

// A button named `name` ("cmdSave"), read on the accessibility bus by its
// caption without the "&". It never presses itself on Enter: Enter belongs
// to the fields.
QPushButton* makeButton(const char* name, const QString& caption, QWidget* parent);

// A command of a popup menu, named `name` ("mnuAdd"), running `work` in the
// context of `receiver`.
template <class Receiver, class Fn>
QAction* addCommand(QMenu* menu, const char* name, const QString& caption, Receiver* receiver,
                    Fn&& work) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    QObject::connect(action, &QAction::triggered, receiver, std::forward<Fn>(work));
    return action;
}

// A field's caption ("Title :"), the text a screen reader names the field
// by: the caption without its colon and "&".
QString fieldName(const QString& caption);
// A caption label for `field`: the label is its buddy (Alt+letter moves
// there) and the field is named after it.
QLabel* captionFor(const QString& caption, QWidget* field, QWidget* parent);

} // namespace nw
