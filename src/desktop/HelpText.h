#pragma once

#include <QString>
#include <QVariant>
#include <QWidget>

namespace nw {

// Each control's quick-help text travels with the control itself.
inline void setHelpText(QWidget* control, const QString& text) {
    control->setProperty("nwHelpText", text);
}

inline QString helpText(const QWidget* control) {
    return control ? control->property("nwHelpText").toString() : QString();
}

} // namespace nw
