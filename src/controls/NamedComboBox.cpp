/*
 * Gives NamedComboBox its own accessibility interface. A factory, installed on the first
 * construction, returns a NamedComboAccessible for objects of class nw::NamedComboBox and null for
 * others, which leaves them to Qt's interfaces. The interface gives the accessible name as Name
 * and the choice as Value. It exposes the popup list and, when editable, the line edit as
 * children, and opens the popup for both its show-menu and press actions.
 */
#include "controls/NamedComboBox.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QLineEdit>

namespace nw {

namespace {

class NamedComboAccessible : public QAccessibleWidget {
public:
    explicit NamedComboAccessible(QComboBox* combo)
        : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && !combo()->accessibleName().isEmpty())
            return combo()->accessibleName();
        // Without an accessible name, Name falls back to the text shown: the typed text of an
        // editable box, otherwise the current item's text.
        if (t == QAccessible::Value || t == QAccessible::Name)
            return combo()->isEditable() ? combo()->lineEdit()->text() : combo()->currentText();
        return QAccessibleWidget::text(t);
    }

    // The list of choices, and the box typed into when it takes typing.
    int childCount() const override { return combo()->isEditable() ? 2 : 1; }

    QAccessibleInterface* child(int index) const override {
        if (index == 0 && combo()->view())
            return QAccessible::queryAccessibleInterface(combo()->view());
        if (index == 1 && combo()->isEditable())
            return QAccessible::queryAccessibleInterface(combo()->lineEdit());
        return nullptr;
    }

    // Finds a child by comparing its pointer with those child() returns, so it relies on
    // queryAccessibleInterface giving the same interface each time.
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int i = 0; i < childCount(); ++i)
            if (this->child(i) == child)
                return i;
        return -1;
    }

    QStringList actionNames() const override {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction())
            combo()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface* namedComboFactory(const QString& className, QObject* object) {
    // The isWidgetType test guards the static_cast to QComboBox.
    if (className == QLatin1String("nw::NamedComboBox") && object && object->isWidgetType())
        return new NamedComboAccessible(static_cast<QComboBox*>(object));
    return nullptr;
}

} // namespace

NamedComboBox::NamedComboBox(QWidget* parent) : QComboBox(parent) {
    // A function-local static is initialised only once, so the factory is installed once however
    // many boxes are made.
    static const bool installed = [] {
        QAccessible::installFactory(namedComboFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace nw
