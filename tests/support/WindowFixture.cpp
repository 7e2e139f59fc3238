/*
 * Builds the window test fixture. The constructor logs "Ann" in, sizes the owner window and puts
 * in a message handler that fails the test on any message box, keeping the handler it replaces.
 * The destructor destroys the window before putting that handler back. open() makes a tool window
 * by name from the registry. inEditor() drives a list window's Add or Edit through ModalAnswers.
 */
#include "support/WindowFixture.h"

#include "kit/RecordList.h"

#include <QTest>

namespace nwtest {

WindowFixture::WindowFixture(const QDateTime& now) : clock(now) {
    user = data.logInAs(QStringLiteral("Ann"));
    owner.resize(800, 600);
    previous_ = nw::Dialogs::setMessageHandler([](const nw::MessageRequest& request) {
        QTest::qFail(qPrintable(QStringLiteral("unexpected message: ") + request.text), __FILE__,
                     __LINE__);
        return request.buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel
                                                             : QMessageBox::Ok;
    });
}

WindowFixture::~WindowFixture() {
    // The window goes first, so a message it shows while closing still meets the failing handler
    // rather than the restored one.
    window.reset();
    nw::Dialogs::setMessageHandler(std::move(previous_));
}

void WindowFixture::inEditor(qint64 id, const std::function<void(QWidget*)>& inside) {
    auto* list = qobject_cast<nw::RecordListWindow*>(window.get());
    QVERIFY(list);
    ModalAnswers modal;
    modal.then(inside);
    if (id == 0) {
        list->Add();
    } else {
        list->selectId(id);
        list->Edit();
    }
    QCOMPARE(modal.answered(), 1);
}

QWidget* WindowFixture::open(const char* name, const QSize& size) {
    window.reset();
    window.reset(tools.create(QLatin1String(name), context));
    if (!window)
        qFatal("no window %s", name);
    window->resize(size);
    window->show();
    return window.get();
}

} // namespace nwtest
