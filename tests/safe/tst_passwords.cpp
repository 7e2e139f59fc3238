// The password vault's window: what is sealed, what is shown, what the
// buttons beside the boxes do.
#include "controls/SecretBox.h"
#include "desktop/Clipboard.h"
#include "data/Database.h"
#include "data/LoginThrottle.h"
#include "data/Passwords.h"
#include "desktop/Desktop.h"
#include "exchange/Exchange.h"
#include "data/Tables.h"
#include "data/Vault.h"
#include "kit/WindowNames.h"
#include "safe/Registration.h"
#include "safe/frmPasswords.h"
#include "support/WindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace nw;
using nwtest::find;
namespace Pw = tbl::Passwords;

namespace {

// Window fixture for the vault tests. It registers the safe tools and routes every desktop "open
// this address" request into opened, returning true so the window treats the request as done and
// no real browser starts.
struct Fixture : nwtest::WindowFixture {
    Fixture() {
        registerSafeTools(tools);
        // The handler captures this, which is why the destructor must clear it before the fixture
        // goes away.
        Desktop::setHandler([this](const QUrl& url) {
            opened << url;
            return true;
        });
    }
    ~Fixture() override { Desktop::setHandler({}); }
    frmPasswords* open() { return WindowFixture::open<frmPasswords>(windows::frmPasswords); }
    QStringList shown() const {
        QStringList texts;
        auto* model = get<QAbstractItemView>("lstPasswords")->model();
        for (int r = 0; r < model->rowCount(); ++r)
            texts << model->index(r, 0).data().toString();
        return texts;
    }
    // Adds an entry owned by the user id of, through UserData on the raw database rather than the
    // session, so entries for other accounts can be planted. The password is stored exactly as
    // passed and is not sealed here.
    qint64 entry(qint64 of, const QString& title, const QVariant& password) {
        return UserData(data.db(), of)
            .add(Pw::table, {{Pw::Title, title}, {Pw::Password, password}});
    }
    // Dereferences the load result, so the id must belong to an existing row.
    Record stored(qint64 id) const { return *data.session().data().load(Pw::table, id); }
    QList<Record> all() const { return data.session().data().list(Pw::table); }
    // Concatenates the database file and any -wal or -journal side file that can be opened. A
    // plain-text search then also covers pages not yet written back to the main file. Files that
    // fail to open are skipped.
    QByteArray fileBytes() const {
        QByteArray bytes;
        for (const char* suffix : {"", "-wal", "-journal"}) {
            QFile file(data.path(QStringLiteral("data.mdb") + QLatin1String(suffix)));
            if (file.open(QIODevice::ReadOnly))
                bytes += file.readAll();
        }
        return bytes;
    }
    // Each address the site button asked the desktop to open, in order.
    QList<QUrl> opened;
};

SecretBox* passwordBox(QWidget* editor) {
    return find<SecretBox>(editor, "txtPass");
}

} // namespace

class tst_passwords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void passwordsAreSealedAndShownAgain();
    void buttonsBesideTheBoxes();
    void siteButtonFollowsTheAddressRule_data();
    void siteButtonFollowsTheAddressRule();
    void unreadablePasswordIsReportedAndKept();
    void lockedVaultRefusesToSave();
    void importAndExportFromTheMenu();
};

void tst_passwords::passwordsAreSealedAndShownAgain() {
    Fixture f;
    // A second account owns this entry, and the list must show only the logged-in fixture user's
    // rows.
    const qint64 bob = UserAccounts(f.data.db()).add(QStringLiteral("Bob"), QStringLiteral("x"));
    f.entry(bob, QStringLiteral("Bob's bank"), QStringLiteral("anything"));
    f.open();
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Passwords"));
    QCOMPARE(f.title(), QStringLiteral(" Passwords"));
    QCOMPARE(f.get<QListView>("lstPasswords")->viewMode(), QListView::IconMode);
    QVERIFY(f.shown().isEmpty()); // Bob's entry is his alone

    const QString secret = QStringLiteral("Correct-Horse-42");
    f.inEditor(0, [&](QWidget* editor) {
        QCOMPARE(editor->windowTitle(), QStringLiteral("Passwords"));
        QVERIFY(!editor->findChild<QPushButton*>(QStringLiteral("cmdClose")));
        auto* title = find<QComboBox>(editor, "cboTitle");
        // Seven preset titles with the ISP entry last; a new entry starts with no title chosen.
        QCOMPARE(title->count(), 7);
        QCOMPARE(title->itemText(6), QStringLiteral("ISP Login"));
        QVERIFY(title->currentText().isEmpty());
        // A new entry's website box is prefilled with the scheme prefix, and it is saved as-is if
        // left alone.
        QCOMPARE(find<QLineEdit>(editor, "txtWebsite")->text(), QStringLiteral("http://"));
        // Masked until the toggle shows it.
        SecretBox* pass = passwordBox(editor);
        QCOMPARE(pass->lineEdit()->echoMode(), QLineEdit::Password);
        QCOMPARE(pass->lineEdit()->accessibleName(), QStringLiteral("Password"));
        // The toggle switches echo mode on the same line edit, so typing below goes into the shown
        // box.
        pass->showButton()->click();
        QCOMPARE(pass->lineEdit()->echoMode(), QLineEdit::Normal);
        QTest::keyClicks(title->lineEdit(), QStringLiteral("My credit union"));
        QTest::keyClicks(find<QLineEdit>(editor, "txtUsername"), QStringLiteral("ann"));
        QTest::keyClicks(pass->lineEdit(), secret);
        find<QPushButton>(editor, "cmdSave")->click();
    });
    QCOMPARE(f.shown(), QStringList{QStringLiteral("My credit union")});
    QList<Record> rows = f.all();
    QCOMPARE(rows.size(), 1);
    const qint64 id = rows.first().id();
    const QString sealed = *rows.first().text(Pw::Password);
    // Only the sealed form reaches the table; this text is kept to check below that an untouched
    // save does not reseal it.
    QVERIFY(vault::isSealed(sealed));
    QCOMPARE(rows.first().text(Pw::Website), QStringLiteral("http://"));
    // Neither the UTF-8 nor the UTF-16 bytes of the password may appear in any database file. Each
    // UTF-16 code unit takes two bytes, hence the size times two.
    QVERIFY(!f.fileBytes().contains(secret.toUtf8()));
    QVERIFY(!f.fileBytes().contains(
        QByteArray(reinterpret_cast<const char*>(secret.utf16()), secret.size() * 2)));

    // Shown in clear when edited; saved without touching it, it stays the
    // very same sealed text.
    f.inEditor(id, [&](QWidget* editor) {
        QCOMPARE(passwordBox(editor)->text(), secret);
        QCOMPARE(find<QComboBox>(editor, "cboTitle")->currentText(),
                 QStringLiteral("My credit union"));
        QTest::keyClicks(find<QPlainTextEdit>(editor, "txtDetails"), QStringLiteral("branch 7"));
        find<QPushButton>(editor, "cmdSave")->click();
    });
    // The password was not edited, so the stored sealed text must be byte-for-byte the same as
    // before.
    QCOMPARE(f.stored(id).text(Pw::Password), sealed);
    QCOMPARE(f.stored(id).text(Pw::Details), QStringLiteral("branch 7"));

    // Nothing typed at all: the empty password is sealed as well.
    f.inEditor(0, [](QWidget* editor) { find<QPushButton>(editor, "cmdSave")->click(); });
    rows = f.all();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.last().text(Pw::Title), QString(QLatin1String("")));
    QCOMPARE(rows.last().text(Pw::Website), QStringLiteral("http://"));
    // The sealed empty password reveals back to an empty string with the session key.
    QCOMPARE(vault::reveal(f.data.session().vaultKey(), rows.last().value(Pw::Password)),
             QString());
    QVERIFY(vault::isSealed(*rows.last().text(Pw::Password)));
}

void tst_passwords::buttonsBesideTheBoxes() {
    Fixture f;
    f.open();
    f.inEditor(0, [&](QWidget* editor) {
        // Each button stands on its box's line, after it in the tab order.
        auto* user = find<QLineEdit>(editor, "txtUsername");
        auto* copyUser = find<QPushButton>(editor, "cmdUsernameCopy");
        QCOMPARE(copyUser->text(), QStringLiteral("Copy"));
        QCOMPARE(user->accessibleName(), QStringLiteral("Username"));
        // Same vertical position and to the right of the box: the copy button sits on the
        // username's line.
        QCOMPARE(copyUser->y(), user->y());
        QVERIFY(copyUser->x() > user->x());
        // Focus and Tab only act in the active window, so the test waits for that first.
        QVERIFY(QTest::qWaitForWindowActive(editor));
        user->setFocus();
        QTest::keyClick(user, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), copyUser);
        QCOMPARE(find<QPushButton>(editor, "cmdSiteGo")->text(), QStringLiteral(">>"));

        // What the boxes show, saved or not. The user name is plain text;
        // the password is marked for clipboard managers and goes away.
        QTest::keyClicks(user, QStringLiteral("ann.smith"));
        // The copy works on unsaved text taken straight from the box.
        copyUser->click();
        QCOMPARE(Clipboard::text(), QStringLiteral("ann.smith"));
        // A plain username carries no password-manager hint, unlike the password copy below.
        QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasFormat(
            QStringLiteral("x-kde-passwordManagerHint")));
        QTest::keyClicks(passwordBox(editor)->lineEdit(), QStringLiteral("s3cret!"));
        find<QPushButton>(editor, "cmdPwdCopy")->click();
        QCOMPARE(Clipboard::text(), QStringLiteral("s3cret!"));
        QVERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat(
            QStringLiteral("x-kde-passwordManagerHint")));
        // Advancing the test clock by the secret lifetime must empty the clipboard without real
        // waiting.
        f.clock.advance(Clipboard::kSecretMs);
        QVERIFY(Clipboard::text().isEmpty());
        // Shown, the box copies by keyboard too, but only as a secret;
        // masked, it copies nothing.
        QLineEdit* box = passwordBox(editor)->lineEdit();
        // A sentinel value: if the masked box copied anything, it would replace this.
        Clipboard::setText(QStringLiteral("before"));
        box->selectAll();
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(Clipboard::text(), QStringLiteral("before"));
        passwordBox(editor)->showButton()->click();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        // Once shown, Ctrl+C copies the password, and it is marked as a secret the same way as the
        // button's copy.
        QCOMPARE(Clipboard::text(), QStringLiteral("s3cret!"));
        QVERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat(
            QStringLiteral("x-kde-passwordManagerHint")));
        // Saving closes the editor, so inEditor can return.
        find<QPushButton>(editor, "cmdSave")->click();
    });
}

void tst_passwords::siteButtonFollowsTheAddressRule_data() {
    // Each row types after the prefilled scheme prefix, then presses the site button.
    QTest::addColumn<QString>("typed"); // after the "http://" it starts with
    QTest::addColumn<QString>("opened");
    QTest::addColumn<bool>("refused");
    // Nothing typed: the bare prefix is not opened, and nothing is reported.
    QTest::newRow("left alone") << QString() << QString() << false;
    QTest::newRow("a site") << QStringLiteral("mail.example.com/inbox")
                            << QStringLiteral("http://mail.example.com/inbox") << false;
    // Seven backspaces erase the seven-character prefix, leaving a local program path. It must not
    // be opened, and one message reports the refusal.
    QTest::newRow("a program") << QStringLiteral("\b\b\b\b\b\b\b/usr/bin/xterm") << QString()
                               << true;
}

void tst_passwords::siteButtonFollowsTheAddressRule() {
    QFETCH(QString, typed);
    QFETCH(QString, opened);
    QFETCH(bool, refused);
    Fixture f;
    nwtest::MessageAnswers answers;
    f.open();
    f.inEditor(0, [&](QWidget* editor) {
        auto* site = find<QLineEdit>(editor, "txtWebsite");
        site->setFocus();
        // Moves the cursor to the end without selecting, so the typed text is appended after the
        // prefix rather than replacing it.
        site->end(false);
        QTest::keyClicks(site, typed);
        find<QPushButton>(editor, "cmdSiteGo")->click();
        find<QPushButton>(editor, "cmdSave")->click();
    });
    // Compares only whether something was opened; the exact address is checked just when one is
    // expected.
    QCOMPARE(f.opened.isEmpty(), opened.isEmpty());
    if (!opened.isEmpty())
        QCOMPARE(f.opened.first().toString(), opened);
    QCOMPARE(answers.messages.size(), refused ? 1 : 0);
}

void tst_passwords::unreadablePasswordIsReportedAndKept() {
    Fixture f;
    // Sealed with a newly generated key, not the session's, so the window cannot reveal it.
    const QString damaged = VaultKey::generate()->seal(QStringLiteral("someone else's"));
    const qint64 id = f.entry(f.user, QStringLiteral("Locker"), damaged);
    f.open();
    nwtest::MessageAnswers answers;
    f.inEditor(id, [&](QWidget* editor) {
        // The report comes while the editor loads, before any click, and names the entry by its
        // quoted title.
        QCOMPARE(answers.messages.size(), 1);
        QVERIFY(answers.messages.first().text.contains(QStringLiteral("\"Locker\"")));
        QVERIFY(passwordBox(editor)->text().isEmpty());
        QTest::keyClicks(find<QPlainTextEdit>(editor, "txtDetails"), QStringLiteral("row 3"));
        find<QPushButton>(editor, "cmdSave")->click();
    });
    // The other fields are saved; the damaged value is left as it was.
    QCOMPARE(f.stored(id).text(Pw::Details), QStringLiteral("row 3"));
    // Saving other fields must write back the original sealed text, not an empty or freshly sealed
    // one.
    QCOMPARE(f.stored(id).text(Pw::Password), damaged);
}

void tst_passwords::lockedVaultRefusesToSave() {
    Fixture f;
    // The key could not be opened at login.
    f.data.session().logIn(f.user, QStringLiteral("Ann"), nullptr);
    f.open();
    nwtest::MessageAnswers answers;
    f.inEditor(0, [&](QWidget* editor) {
        QTest::keyClicks(passwordBox(editor)->lineEdit(), QStringLiteral("pin 1234"));
        find<QPushButton>(editor, "cmdSave")->click();
        // Still open, with what was typed.
        QVERIFY(editor->isVisible());
        QCOMPARE(passwordBox(editor)->text(), QStringLiteral("pin 1234"));
        QCOMPARE(answers.messages.size(), 1);
        QVERIFY(answers.messages.first().text.contains(QStringLiteral("locked")));
        // Discard answers the unsaved-changes question that closing the editor raises, so nothing
        // is written.
        answers.setNextAnswer(QMessageBox::Discard);
        editor->close();
    });
    QVERIFY(f.all().isEmpty());
    // Without a password there is nothing to seal: the entry is kept.
    f.inEditor(0, [](QWidget* editor) {
        QTest::keyClicks(find<QComboBox>(editor, "cboTitle")->lineEdit(), QStringLiteral("Gym"));
        find<QPushButton>(editor, "cmdSave")->click();
    });
    QCOMPARE(f.all().size(), 1);
    QVERIFY(f.all().first().isNull(Pw::Password));
}

void tst_passwords::importAndExportFromTheMenu() {
    Fixture f;
    // An account with a real password, asked again before the export.
    const QString password = QStringLiteral("Bea's pass");
    // A real account, so the export can check the typed password against it.
    const qint64 bea = Login(f.data.db()).signUp(QStringLiteral("Bea"), password);
    // The key comes from unlocking with the same password, so entries sealed now stay readable
    // with it.
    f.data.session().logIn(bea, QStringLiteral("Bea"),
                           std::move(Login(f.data.db()).unlock(bea, password)->key));
    f.open();
    const QString in = f.data.path(QStringLiteral("in.csv"));
    QFile file(in);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A header line and one entry, with CRLF line ends.
    file.write("Title,Username,Password\r\nBank,bea,s3cret\r\n");
    file.close();
    // Every file dialog is answered with this path until answer is changed for the export.
    nwtest::FileAnswer answer(in);
    nwtest::MessageAnswers answers;
    f.get<QAction>("mnuImport")->trigger();
    QCOMPARE(f.shown(), QStringList{QStringLiteral("Bank")});
    QVERIFY(vault::isSealed(*f.all().first().text(Pw::Password)));
    // Exactly one message so far: the import's report.
    QCOMPARE(answers.messages.size(), 1); // the report

    const QString out = f.data.path(QStringLiteral("out.csv"));
    // The same answer object now points the export's save dialog at a new file.
    answer.answer = out;
    // Builds a modal handler that checks the dialog is a masked input dialog, types the given text
    // and accepts it.
    const auto type = [](const QString& typed) {
        return [typed](QWidget* modal) {
            auto* dialog = qobject_cast<QInputDialog*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->textEchoMode(), QLineEdit::Password);
            dialog->setTextValue(typed);
            dialog->accept();
        };
    };
    {
        // A wrong password: told, and nothing written.
        nwtest::ModalAnswers modal;
        modal.then(type(QStringLiteral("guess")));
        f.get<QAction>("mnuExport")->trigger();
        QCOMPARE(answers.messages.size(), 2);
        // A wrong password ends the export with a critical message, and no file is created.
        QCOMPARE(answers.messages.last().icon, QMessageBox::Critical);
        QVERIFY(!QFile::exists(out));
    }
    {
        // The right one, then the warning, then the file.
        nwtest::ModalAnswers modal;
        modal.then(type(password));
        f.get<QAction>("mnuExport")->trigger();
        QCOMPARE(answers.messages.size(), 3);
        QCOMPARE(answers.messages.last().icon, QMessageBox::Warning);
        // The right password leads to a warning that offers Cancel, and the export goes ahead.
        QVERIFY(answers.messages.last().buttons.testFlag(QMessageBox::Cancel));
    }
    // Exported fields are quoted, and the password appears revealed.
    QVERIFY(exchange::readFile(out).contains("\"Bank\",\"bea\",\"s3cret\""));
    // The exported file grants read permission to neither group nor others.
    QCOMPARE(QFile::permissions(out) & (QFile::ReadGroup | QFile::ReadOther),
             QFile::Permissions());
    // By the end, the one wrong export password has left no wait on this account's login throttle.
    QCOMPARE(LoginThrottle::shared().waitMs(bea), 0);
}

QTEST_MAIN(tst_passwords)
#include "tst_passwords.moc"
