/*
 * Attaches two stacked arrow buttons to a line edit and filters the edit's key presses, so clicks
 * and the Up and Down keys both go through stepBy, which rewrites the edit's text as the new
 * number.
 */
#include "controls/UpDown.h"

#include "data/StoredText.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace nw {

UpDown::UpDown(QLineEdit* buddy, int minimum, int maximum, QWidget* parent)
    : QWidget(parent), buddy_(buddy), minimum_(minimum), maximum_(maximum) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Each button is 18 by 12 pixels, stacked with no margins or spacing, so the pair is 18 by 24.
    const auto arrow = [&](const char* name, Qt::ArrowType type, const QString& spoken, int steps) {
        auto* button = new QToolButton(this);
        button->setObjectName(QLatin1String(name));
        button->setArrowType(type);
        // Holding a button down keeps stepping.
        button->setAutoRepeat(true);
        // The keys in the box do the same; the buttons are for the mouse.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAccessibleName(spoken);
        button->setFixedSize(18, 12);
        connect(button, &QToolButton::clicked, this, [this, steps] { stepBy(steps); });
        layout->addWidget(button);
    };
    arrow("cmdUp", Qt::UpArrow, QStringLiteral("One more"), 1);
    arrow("cmdDown", Qt::DownArrow, QStringLiteral("One less"), -1);
    buddy->installEventFilter(this);
}

void UpDown::stepBy(int steps) {
    // The clamp works in 64 bits; with range 1 to 31, a box holding 31 stepped up stays 31.
    const qint64 value =
        qBound(qint64(minimum_), forms::leadingNumber(buddy_->text()) + steps, qint64(maximum_));
    buddy_->setText(QString::number(value));
}

bool UpDown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == buddy_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            stepBy(key == Qt::Key_Up ? 1 : -1);
            // Consumed here, so the line edit never sees Up or Down.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace nw
