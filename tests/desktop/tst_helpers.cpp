/*
 * Tests the desktop helpers that reach outside the program. They cover which typed addresses may
 * be opened and in what form, and opening through a replaceable handler that tells the user when
 * it refuses or fails. They also cover clipboard writes as plain text, and secrets that the
 * clipboard drops after a delay. Desktop::setHandler and nwtest::MessageAnswers capture what would
 * be opened and shown. nwtest::ClockScope moves time forward so the 20-second expiry is tested
 * without waiting. The last test answers a modal message box and reads back its check box.
 */
#include "data/Addresses.h"
#include "desktop/Clipboard.h"
#include "desktop/Desktop.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QMimeData>
#include <QTest>

using namespace nw;

class tst_helpers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addressPolicy_data();
    void addressPolicy();
    void refusedAddressIsShownNotOpened();
    void clipboardHoldsPlainText();
    void secretLeavesTheClipboardAfterADelay();
    void secretReplacedByTheUserStays();
    void aMessageTellsItsCheckBox();
};

void tst_helpers::addressPolicy_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("opened"); // empty: refused

    QTest::newRow("http") << "http://example.org/a?b=c"
                          << "http://example.org/a?b=c";
    QTest::newRow("https") << "https://example.org"
                           << "https://example.org";
    QTest::newRow("ftp") << "ftp://files.example.org/x"
                         << "ftp://files.example.org/x";
    QTest::newRow("mail") << "mailto:ann@example.org"
                          << "mailto:ann@example.org";
    QTest::newRow("www is web") << "www.example.org/page"
                                << "http://www.example.org/page";
    QTest::newRow("WWW any case") << "  WWW.Example.org "
                                  << "http://www.example.org";
    // The case of the scheme doesn't matter, and the scheme is written in lower case.
    QTest::newRow("scheme any case") << "HTTPS://example.org"
                                     << "https://example.org";
    // Local files, paths and commands are refused even when they parse as URLs.
    QTest::newRow("local file") << "file:///etc/passwd"
                                << "";
    QTest::newRow("bare path") << "/usr/bin/xterm"
                               << "";
    QTest::newRow("program") << "xterm -e sh"
                             << "";
    QTest::newRow("javascript") << "javascript:alert(1)"
                                << "";
    QTest::newRow("other scheme") << "smb://server/share"
                                  << "";
    // A web scheme needs a host and mailto needs an address.
    QTest::newRow("web without host") << "http:///etc/passwd"
                                      << "";
    QTest::newRow("mail without address") << "mailto:"
                                          << "";
    QTest::newRow("bare name") << "example.org"
                               << "";
    QTest::newRow("empty") << ""
                           << "";
}

void tst_helpers::addressPolicy() {
    QFETCH(QString, typed);
    QFETCH(QString, opened);
    const auto url = addressToOpen(typed);
    // The optional decides between refused and accepted, and the written URL is compared only when
    // one was returned.
    QCOMPARE(url.has_value(), !opened.isEmpty());
    if (url)
        QCOMPARE(url->toString(), opened);
}

void tst_helpers::refusedAddressIsShownNotOpened() {
    QList<QUrl> handed;
    // The handler stands in for the system opener and records each URL it is given.
    Desktop::setHandler([&](const QUrl& url) {
        handed << url;
        return true;
    });
    nwtest::MessageAnswers answers;
    // A refused address never reaches the handler, but it is shown in a message so the user still
    // sees it.
    QVERIFY(!Desktop::openAddress(nullptr, QStringLiteral("file:///home/ann/secret.txt")));
    QVERIFY(handed.isEmpty());
    QCOMPARE(answers.messages.size(), 1);
    QVERIFY(answers.messages.first().text.contains(QStringLiteral("file:///home/ann/secret.txt")));

    QVERIFY(Desktop::openAddress(nullptr, QStringLiteral("www.example.org")));
    QCOMPARE(handed, QList<QUrl>{QUrl(QStringLiteral("http://www.example.org"))});

    // Nothing could open it: the user is told where to go.
    Desktop::setHandler([](const QUrl&) { return false; });
    QVERIFY(!Desktop::openAddress(nullptr, QStringLiteral("https://example.org")));
    QCOMPARE(answers.messages.size(), 2);
    QVERIFY(answers.messages.last().text.contains(QStringLiteral("https://example.org")));
    // The handler captures the local list by reference, so it is replaced before that list goes
    // out of scope.
    Desktop::setHandler({});
}

void tst_helpers::clipboardHoldsPlainText() {
    Clipboard::setText(QStringLiteral("<b>bold</b> & more"));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data);
    // Only text/plain is offered, so markup in the text reaches other programs as plain
    // characters.
    QCOMPARE(data->formats(), QStringList{QStringLiteral("text/plain")});
    QCOMPARE(Clipboard::text(), QStringLiteral("<b>bold</b> & more"));
}

void tst_helpers::secretLeavesTheClipboardAfterADelay() {
    nwtest::ClockScope clock(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
    Clipboard::setSecret(QStringLiteral("s3cret"));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // A secret also carries a password-manager hint in the mime data, whose bytes are the word
    // secret.
    QCOMPARE(data->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));
    QCOMPARE(Clipboard::text(), QStringLiteral("s3cret"));
    // The secret lasts 20000 ms: 1 ms before that it is still there, and at 20000 ms it is gone.
    clock.advance(19999);
    QCOMPARE(Clipboard::text(), QStringLiteral("s3cret"));
    clock.advance(1);
    QVERIFY(Clipboard::text().isEmpty());

    // Copied again later: it stays its own full time.
    Clipboard::setSecret(QStringLiteral("s3cret"));
    // Copying again restarts the full 20000 ms. Copied at 0 and again at 15000, the secret is
    // still there at 30000 and gone at 35000.
    clock.advance(15000);
    Clipboard::setSecret(QStringLiteral("s3cret"));
    clock.advance(15000);
    QCOMPARE(Clipboard::text(), QStringLiteral("s3cret"));
    clock.advance(5000);
    QVERIFY(Clipboard::text().isEmpty());

    // The end of the program takes it away at once.
    Clipboard::setSecret(QStringLiteral("s3cret"));
    // forgetSecret clears the secret at once without waiting for the delay.
    Clipboard::forgetSecret();
    QVERIFY(Clipboard::text().isEmpty());
}

void tst_helpers::secretReplacedByTheUserStays() {
    nwtest::ClockScope clock(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
    Clipboard::setSecret(QStringLiteral("s3cret"));
    // Once the user's own text replaces the secret, neither the timer nor forgetSecret may clear
    // it.
    Clipboard::setText(QStringLiteral("shopping list"));
    clock.advance(60000);
    QCOMPARE(Clipboard::text(), QStringLiteral("shopping list"));
    Clipboard::forgetSecret();
    QCOMPARE(Clipboard::text(), QStringLiteral("shopping list"));
}

// A question with "do the same for the rest": the box as ticked when it closed.
void tst_helpers::aMessageTellsItsCheckBox() {
    MessageRequest request{nullptr, QMessageBox::Question, QStringLiteral("Nookwell"),
                           QStringLiteral("Again?"), QMessageBox::Yes | QMessageBox::No};
    // checked points to a local bool that is written when the box closes.
    request.checkBox = QStringLiteral("&For all");
    bool checked = false;
    request.checked = &checked;
    nwtest::ModalAnswers modal;
    // The callback runs on the box once it is shown modally, and it needs a check box named
    // chkMessage.
    modal.then([](QWidget* box) {
        auto* message = qobject_cast<QMessageBox*>(box);
        QVERIFY(message);
        nwtest::find<QCheckBox>(message, "chkMessage")->setChecked(true);
        // Ticking the box and then clicking No checks both the returned button and the check box's
        // state.
        message->button(QMessageBox::No)->click();
    });
    QCOMPARE(Dialogs::message(request), QMessageBox::No);
    QVERIFY(checked);
}

// A full QApplication is created, because the clipboard and message boxes need one.
QTEST_MAIN(tst_helpers)
#include "tst_helpers.moc"
