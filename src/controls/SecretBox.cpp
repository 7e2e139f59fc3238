/*
 * Wraps a masked QLineEdit and a checkable Show button in one widget whose focus goes to the line
 * edit. The button's toggled state switches the echo mode between Password and Normal. An event
 * filter on the line edit sends every copy or cut, by key or by context menu, through copyOut.
 * copyOut copies only while the text is shown, and hands the selection to Clipboard::setSecret
 * instead of using the line edit's own clipboard path.
 */
#include "controls/SecretBox.h"

#include "desktop/Clipboard.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace nw {

SecretBox::SecretBox(QWidget* parent) : QWidget(parent) {
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("txtSecret"));
    edit_->setEchoMode(QLineEdit::Password);
    show_ = new QToolButton(this);
    show_->setObjectName(QStringLiteral("cmdShowSecret"));
    show_->setText(QStringLiteral("Show"));
    show_->setAccessibleName(QStringLiteral("Show"));
    show_->setCheckable(true);
    // Tab reaches the button, but a click on it leaves the focus in the line edit.
    show_->setFocusPolicy(Qt::TabFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(edit_, 1);
    layout->addWidget(show_);
    // Focusing the box itself puts the focus in the line edit.
    setFocusProxy(edit_);
    connect(show_, &QToolButton::toggled, this, [this](bool shown) {
        edit_->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    });
    // Only edits by the user are forwarded, since QLineEdit::textEdited is not emitted for changes
    // made through setText.
    connect(edit_, &QLineEdit::textEdited, this, &SecretBox::textEdited);
    edit_->installEventFilter(this);
}

void SecretBox::copyOut(bool cut) {
    // While the text is masked, or when nothing is selected, a copy or cut does nothing and the
    // clipboard keeps what it had.
    if (!isShown() || !edit_->hasSelectedText())
        return;
    Clipboard::setSecret(edit_->selectedText());
    if (cut)
        edit_->del();
}

bool SecretBox::eventFilter(QObject* watched, QEvent* event) {
    // Shown, the secret may be copied, but only as a secret: marked for
    // clipboard managers and taken away again.
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut)) {
            copyOut(key->matches(QKeySequence::Cut));
            // The key press is consumed either way, so the line edit never runs its own copy or
            // cut.
            return true;
        }
    }
    if (watched == edit_ && event->type() == QEvent::ContextMenu) {
        std::unique_ptr<QMenu> menu(edit_->createStandardContextMenu());
        for (QAction* action : menu->actions()) {
            const bool cut = action->objectName() == QLatin1String("edit-cut");
            if (cut || action->objectName() == QLatin1String("edit-copy")) {
                // Drops every existing connection of the action, including the line edit's own
                // copy or cut, so that only copyOut runs.
                action->disconnect();
                connect(action, &QAction::triggered, this, [this, cut] { copyOut(cut); });
            }
        }
        // The menu runs modally here and is deleted by the unique_ptr once it closes.
        menu->exec(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QString SecretBox::text() const {
    return edit_->text();
}

void SecretBox::setText(const QString& text) {
    edit_->setText(text);
}

bool SecretBox::isShown() const {
    return show_->isChecked();
}

} // namespace nw
