#include "controls/SecretBox.h"

#include <QHBoxLayout>
#include <QLineEdit>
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
    show_->setFocusPolicy(Qt::TabFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(edit_, 1);
    layout->addWidget(show_);
    setFocusProxy(edit_);
    connect(show_, &QToolButton::toggled, this, [this](bool shown) {
        edit_->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    });
    connect(edit_, &QLineEdit::textEdited, this, &SecretBox::textEdited);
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
