#include "support/TestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QWidget>

namespace nwtest {

MessageAnswers::MessageAnswers(QMessageBox::StandardButton fb) : fallback(fb) {
    previous_ = nw::Dialogs::setMessageHandler([this](const nw::MessageRequest& request) {
        messages << request;
        return next.isEmpty() ? fallback : next.dequeue();
    });
}

MessageAnswers::~MessageAnswers() {
    nw::Dialogs::setMessageHandler(std::move(previous_));
}

QStringList MessageAnswers::texts() const {
    QStringList all;
    for (const auto& m : messages)
        all << m.text;
    return all;
}

FileAnswer::FileAnswer(const QString& a) : answer(a) {
    nw::Dialogs::setFileHandler([this](const nw::FileRequest& request) {
        requests << request;
        return answer;
    });
}

FileAnswer::~FileAnswer() {
    nw::Dialogs::setFileHandler({});
}

ColorAnswer::ColorAnswer(std::optional<QColor> a) : answer(std::move(a)) {
    nw::Dialogs::setColorHandler([this](const nw::ColorRequest& request) {
        requests << request;
        return answer;
    });
}

ColorAnswer::~ColorAnswer() {
    nw::Dialogs::setColorHandler({});
}

QString spokenName(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

ModalAnswers::ModalAnswers() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
    timer_.start();
}

ModalAnswers::~ModalAnswers() {
    timer_.stop();
    if (!actions_.isEmpty())
        qWarning("%d modal window(s) expected but never shown", int(actions_.size()));
}

void ModalAnswers::poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        last_ = nullptr; // the same dialog may be shown again later
    if (!modal || modal == last_ || actions_.isEmpty() || !modal->isVisible())
        return;
    last_ = modal;
    ++answered_;
    const Action action = actions_.dequeue();
    action(modal);
}

} // namespace nwtest
