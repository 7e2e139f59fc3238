/*
 * Builds buttons and caption labels named so that screen readers, through their accessible names,
 * and tests, through their object names, find them.
 */
#include "desktop/Commands.h"

#include <QLabel>
#include <QPushButton>

namespace nw {

QPushButton* makeButton(const char* name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    // "&Save" is read out as "Save"; the "&" only marks the Alt shortcut.
    button->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QString fieldName(const QString& caption) {
    QString name = caption;
    name.remove(QLatin1Char('&'));
    name.remove(QLatin1Char(':'));
    return name.simplified(); // "Phone : (R)" is "Phone (R)"
}

QLabel* captionFor(const QString& caption, QWidget* field, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setBuddy(field);
    // The field is named after its caption, so "&Title :" is read out as "Title".
    field->setAccessibleName(fieldName(caption));
    return label;
}

} // namespace nw
