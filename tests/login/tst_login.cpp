/*
 * Drives the login window through its widgets by object name and checks what each action leaves in
 * the window, the session and the database. LoginWindow shows a frmLogin on a given Session, waits
 * until the window is active, and offers helpers that click and type as a user would. Each test
 * builds its own TempData and a MessageAnswers that records every message box. Effects are then
 * read back through UserAccounts, Login and the session. init resets the shared LoginThrottle
 * before each test, so that misses in one test do not make a later one wait.
 */
#include "data/LoginThrottle.h"
#include "data/Passwords.h"
#include "data/Settings.h"
#include "login/frmLogin.h"
#include "data/modCrypt.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace nw;

namespace {

// Holds one frmLogin built on the caller's session, shown and focused before any test step runs.
// Several windows may be built one after another on the same session, as
// oldCipherPasswordIsUpgraded and loginOpensTheVault do.
struct LoginWindow {
    explicit LoginWindow(Session& session) : w(session) {
        w.show();
        w.activateWindow();
        // Focus checks such as hasFocus and keyboard clicks depend on the window being the active
        // one, so the constructor waits for that first.
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }
    // Looks a child up by object name. qFatal stops the whole test program when the name is
    // missing, so a renamed control fails at once instead of as a null pointer further on.
    template <class T> T* get(const char* name) {
        auto* child = w.findChild<T*>(QLatin1String(name));
        if (!child)
            qFatal("no control %s", name);
        return child;
    }
    // Checks the three group boxes in this order and returns the name of the first visible one, or
    // an empty string when none is. isVisible is false for every box once the window itself is
    // hidden, as it is after a successful login.
    QString visibleFrame() {
        for (const char* name : {"fLogOn", "fPassword", "fNewUser"})
            if (get<QGroupBox>(name)->isVisible())
                return QLatin1String(name);
        return {};
    }
    // Clicks cmdNewUser only when the sign-up frame is not already shown. An empty database opens
    // on that frame, so the helper works both for a first sign-up and for later ones.
    void signUp(const QString& name, const QString& password) {
        if (visibleFrame() != QLatin1String("fNewUser"))
            get<QPushButton>("cmdNewUser")->click();
        get<QLineEdit>("txtUserName")->setText(name);
        get<QLineEdit>("txtPassword")->setText(password);
        get<QPushButton>("cmdSave")->click();
    }
    // Chooses a user the keyboard way: select the row, then press Return on the list. Row numbers
    // follow the list's order, which in these tests is the order the accounts were added.
    void pick(int row) {
        auto* list = get<QListWidget>("lstUsers");
        list->setCurrentRow(row);
        QTest::keyClick(list, Qt::Key_Return);
    }
    // Types into txtPass by setText and clicks cmdValidate, so no key presses reach the field.
    void validate(const QString& password) {
        get<QLineEdit>("txtPass")->setText(password);
        get<QPushButton>("cmdValidate")->click();
    }
    frmLogin w;
};

} // namespace

// QTest pairs each _data slot with the slot of the same name and runs it once per data row. init
// runs before each of those runs.
class tst_login : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Misses are counted per user for the whole program: each test starts afresh.
    void init() { LoginThrottle::shared().reset(); }
    void firstSignUpByKeyboard();
    void otherDataIsChosenFromTheLogin();
    void thisComputersDataMovesToTheServer();
    void emptyFieldsAreRefused_data();
    void emptyFieldsAreRefused();
    void wrongPasswordGoesBackToTheList_data();
    void wrongPasswordGoesBackToTheList();
    void wrongPasswordsInARowWait();
    void twoUsersWithOneName();
    void oldCipherPasswordIsUpgraded();
    void doubleClickOnNothingDoesNothing();
    void accessibleNames();
    void unreadableUserListShowsOneFrame();
    void accountWithoutPasswordMatchesNothing_data();
    void accountWithoutPasswordMatchesNothing();
    void oldPasswordWithCharactersTheCipherDrops();
    void largeIdsPickTheirOwnAccount();
    void loginOpensTheVault();
};

// Covers a first run by keyboard alone: a name made only of spaces is accepted, and Return moves
// from name to password and then signs up.
void tst_login::firstSignUpByKeyboard() {
    nwtest::TempData data;
    nwtest::MessageAnswers messages;
    LoginWindow login(data.session());
    QCOMPARE(login.w.windowTitle(), QStringLiteral("Log In"));
    QCOMPARE(login.visibleFrame(), QStringLiteral("fNewUser"));

    auto* name = login.get<QLineEdit>("txtUserName");
    QTRY_VERIFY(name->hasFocus());
    QTest::keyClicks(name, QStringLiteral("  ")); // spaces alone are a name
    QTest::keyClick(name, Qt::Key_Return);        // Enter moves on
    auto* password = login.get<QLineEdit>("txtPassword");
    QVERIFY(password->hasFocus());
    // The password holds a space and a quote. The stored text must be an argon2id hash string that
    // does not contain the typed password.
    QTest::keyClicks(password, QStringLiteral("Pa ss'"));
    QTest::keyClick(password, Qt::Key_Return); // Enter signs up

    QVERIFY(messages.messages.isEmpty());
    QCOMPARE(login.visibleFrame(), QStringLiteral("fLogOn"));
    auto* list = login.get<QListWidget>("lstUsers");
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), QStringLiteral("  "));
    // The only account in a fresh database is read back as id 1.
    const QString stored = *UserAccounts(data.db()).storedPassword(1);
    QVERIFY(stored.startsWith(QLatin1String("$argon2id$")));
    QVERIFY(!stored.contains(QLatin1String("Pa ss'")));
    // The name may stay; the password never waits for the next person.
    login.get<QPushButton>("cmdNewUser")->click();
    QVERIFY(password->text().isEmpty());
    QCOMPARE(name->text(), QStringLiteral("  "));
    // The name is still filled in, but the password is empty. Return must refuse with one message
    // and add no second Users row.
    QTest::keyClick(password, Qt::Key_Return);
    QCOMPARE(messages.messages.size(), 1); // "Please fill all the Details", no second account
    QCOMPARE(nwtest::countRows(data.db(), QStringLiteral("Users")), 1);
    messages.messages.clear();

    // Counts loggedIn emissions, so the test can show that exactly one login happened.
    QSignalSpy loggedIn(&login.w, &frmLogin::loggedIn);
    login.pick(0);
    QCOMPARE(login.visibleFrame(), QStringLiteral("fPassword"));
    auto* pass = login.get<QLineEdit>("txtPass");
    QVERIFY(pass->hasFocus());
    QTest::keyClicks(pass, QStringLiteral("Pa ss'"));
    QTest::keyClick(pass, Qt::Key_Return);
    QCOMPARE(loggedIn.count(), 1);
    QCOMPARE(data.session().userId(), 1);
    QCOMPARE(data.session().userName(), QStringLiteral("  "));
    // A successful login hides the window, which is why the later frame check uses isVisibleTo
    // rather than visibleFrame.
    QVERIFY(!login.w.isVisible());

    // After a log out the next person finds nothing of the last one typed.
    name->setText(QStringLiteral("Ann"));
    // Resets the window for the next person. All three line edits are cleared, even the ones in
    // hidden frames, and the user list frame is the one set to show.
    login.w.readyForNextPerson();
    for (const char* box : {"txtUserName", "txtPassword", "txtPass"})
        QVERIFY2(login.get<QLineEdit>(box)->text().isEmpty(), box);
    QVERIFY(login.get<QGroupBox>("fLogOn")->isVisibleTo(&login.w));
}

void tst_login::emptyFieldsAreRefused_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    // A null QString stands for a field left empty. Each row leaves out the name, the password or
    // both.
    QTest::newRow("no name") << QString() << "secret";
    QTest::newRow("no password") << "Ann" << QString();
    QTest::newRow("neither") << QString() << QString();
}

// Every row must give one critical box with the program's title and the fixed text, keep the
// sign-up frame, and insert no Users row.
void tst_login::emptyFieldsAreRefused() {
    QFETCH(QString, name);
    QFETCH(QString, password);
    nwtest::TempData data;
    nwtest::MessageAnswers messages;
    LoginWindow login(data.session());
    login.signUp(name, password);
    QCOMPARE(messages.messages.size(), 1);
    QCOMPARE(messages.messages[0].text, QStringLiteral("Please fill all the Details"));
    QCOMPARE(messages.messages[0].title, QStringLiteral("Nookwell"));
    QCOMPARE(messages.messages[0].icon, QMessageBox::Critical);
    QCOMPARE(login.visibleFrame(), QStringLiteral("fNewUser"));
    QCOMPARE(nwtest::countRows(data.db(), QStringLiteral("Users")), 0);
}

void tst_login::wrongPasswordGoesBackToTheList_data() {
    QTest::addColumn<QString>("typed");
    // The rows show that the check is case-sensitive, does not trim blanks, and refuses an empty
    // entry.
    QTest::newRow("wrong") << "nope";
    QTest::newRow("other case") << "SECRET";
    QTest::newRow("empty") << "";
    QTest::newRow("trailing blank") << "secret ";
}

// After a miss the password field is cleared, the list frame returns with the list focused, nobody
// is logged in, and the picked name is kept in SelectedUserName.
void tst_login::wrongPasswordGoesBackToTheList() {
    QFETCH(QString, typed);
    nwtest::TempData data;
    nwtest::MessageAnswers messages;
    LoginWindow login(data.session());
    login.signUp(QStringLiteral("Ann"), QStringLiteral("secret"));
    login.pick(0);
    login.validate(typed);
    QCOMPARE(messages.messages.size(), 1);
    QCOMPARE(messages.messages[0].text, QStringLiteral("Invalid Password !"));
    QCOMPARE(messages.messages[0].icon, QMessageBox::Critical);
    QVERIFY(login.get<QLineEdit>("txtPass")->text().isEmpty());
    QCOMPARE(login.visibleFrame(), QStringLiteral("fLogOn"));
    QVERIFY(login.get<QListWidget>("lstUsers")->hasFocus());
    QVERIFY(!data.session().loggedIn());
    // The picked user stays picked.
    QCOMPARE(login.w.SelectedUserName, QStringLiteral("Ann"));
}

void tst_login::wrongPasswordsInARowWait() {
    nwtest::TempData data;
    // Fixes the clock for the test, so the throttle's wait can be reached by advancing time rather
    // than sleeping.
    nwtest::ClockScope clock(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
    nwtest::MessageAnswers messages;
    LoginWindow login(data.session());
    login.signUp(QStringLiteral("Ann"), QStringLiteral("secret"));
    // Uses up every free try with a wrong password. The next attempt is then refused before the
    // password is checked.
    for (int i = 0; i < LoginThrottle::kFreeTries; ++i) {
        login.pick(0);
        login.validate(QStringLiteral("nope"));
    }
    // Even the right password waits its turn, and the user is told.
    login.pick(0);
    login.validate(QStringLiteral("secret"));
    QVERIFY(!data.session().loggedIn());
    QCOMPARE(messages.texts().last(),
             QStringLiteral("Too many wrong passwords. Try again in 2 seconds."));
    QVERIFY(login.get<QLineEdit>("txtPass")->text().isEmpty());
    clock.advance(2000);
    // After the wait the right password is accepted without picking the user again.
    login.validate(QStringLiteral("secret"));
    QVERIFY(data.session().loggedIn());
}

// Two accounts may share a name. They are told apart by list row and id, not by name.
void tst_login::twoUsersWithOneName() {
    nwtest::TempData data;
    nwtest::MessageAnswers messages;
    LoginWindow login(data.session());
    login.signUp(QStringLiteral("Sam"), QStringLiteral("first"));
    login.signUp(QStringLiteral("Sam"), QStringLiteral("second"));
    QCOMPARE(login.get<QListWidget>("lstUsers")->count(), 2);

    login.pick(0);
    // Row 0 is the first Sam, whose password is "first". "second" therefore fails there, giving
    // the one message, and succeeds on row 1, which is id 2.
    login.validate(QStringLiteral("second"));
    QCOMPARE(messages.messages.size(), 1); // the other Sam's password
    login.pick(1);
    login.validate(QStringLiteral("second"));
    QCOMPARE(messages.messages.size(), 1);
    QCOMPARE(data.session().userId(), 2);
}

void tst_login::oldCipherPasswordIsUpgraded() {
    nwtest::TempData data;
    nwtest::MessageAnswers messages;
    // Builds a password in the older cipher form and stores it through add, just as a pre-hash
    // database would hold it.
    const QString legacy = modCrypt::Encrypt(QStringLiteral("Old pw"), QStringLiteral("914256"));
    const qint64 id = UserAccounts(data.db()).add(QStringLiteral("Ann"), legacy);
    {
        // A wrong password leaves the old form alone.
        LoginWindow login(data.session());
        login.pick(0);
        // A lowercase "old pw" differs from "Old pw" only in case. It must fail, and the stored
        // text must stay exactly as it was.
        login.validate(QStringLiteral("old pw"));
        QCOMPARE(*UserAccounts(data.db()).storedPassword(id), legacy);
    }
    // The inner block has already destroyed the first window, so this one starts fresh on the same
    // session.
    LoginWindow login(data.session());
    login.pick(0);
    login.validate(QStringLiteral("Old pw"));
    QVERIFY(data.session().loggedIn());
    const QString stored = *UserAccounts(data.db()).storedPassword(id);
    // The successful login replaced the cipher text with a hash. Login::check then still accepts
    // the exact password and rejects a one-letter change in case.
    QVERIFY(passwords::isHash(stored));
    QVERIFY(Login(data.db()).check(id, QStringLiteral("Old pw")));
    QVERIFY(!Login(data.db()).check(id, QStringLiteral("Old pW")));
}

// A double-click on empty list space, with no current item, must not open the password frame.
void tst_login::doubleClickOnNothingDoesNothing() {
    nwtest::TempData data;
    nwtest::MessageAnswers messages;
    UserAccounts(data.db()).add(QStringLiteral("Ann"), passwords::hash(QStringLiteral("x")));
    LoginWindow login(data.session());
    auto* list = login.get<QListWidget>("lstUsers");
    list->setCurrentItem(nullptr);
    // The point lies 5 pixels inside the viewport's bottom-right corner, and itemAt confirms that
    // no row is there.
    const QPoint empty(list->viewport()->width() - 5, list->viewport()->height() - 5);
    QVERIFY(!list->itemAt(empty));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, empty);
    QCOMPARE(login.visibleFrame(), QStringLiteral("fLogOn"));
}

void tst_login::otherDataIsChosenFromTheLogin() {
    nwtest::TempData data;
    LoginWindow login(data.session());
    auto* choose = login.get<QPushButton>("cmdServer");
    QCOMPARE(choose->accessibleName(), QStringLiteral("Connect to a household server…"));
    // The button is checked on an empty database, where the sign-up frame is the one shown.
    QVERIFY(choose->isVisible()); // also before anybody has signed up
    // Cancel keeps the login as it was; a usable server, or this
    // computer's data, ends it for a start on that data.
    const auto answer = [](const char* button, const QString& server) {
        QTimer::singleShot(0, [=] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog && dialog->objectName() == QLatin1String("frmServer"));
            QCOMPARE(nwtest::accessibilityFaults(dialog), QStringList());
            dialog->findChild<QLineEdit*>(QStringLiteral("txtServer"))->setText(server);
            dialog->findChild<QPushButton*>(QLatin1String(button))->click();
        });
    };
    answer("cmdCancel", QStringLiteral("host=elsewhere"));
    choose->click();
    QVERIFY(login.w.isVisible());
    // Cancel leaves the window open and stores no household server.
    QCOMPARE(Settings::householdServer(), QString());
    // The connect step needs a reachable test server and is left out without one.
    if (nwtest::onServer()) {
        answer("cmdConnect", nwtest::emptyServerDatabaseInfo());
        choose->click();
        QCOMPARE(login.w.result(), frmLogin::DataChosen);
        QVERIFY(Settings::householdServer().contains(QStringLiteral("dbname='nwtest_")));
    }
    // Choosing this computer's data also ends the login with DataChosen. It clears the household
    // server, even after the branch above set one.
    answer("cmdLocal", QStringLiteral("ignored"));
    choose->click();
    QCOMPARE(login.w.result(), frmLogin::DataChosen);
    QCOMPARE(Settings::householdServer(), QString());
}

void tst_login::thisComputersDataMovesToTheServer() {
    // The move needs a real server database to receive the data.
    if (!nwtest::onServer())
        QSKIP("Needs a test server.");
    nwtest::TempData settings; // its own settings; its data is the server's
    QTemporaryDir dir;
    Session local(openDataFile(dir.filePath(QStringLiteral("data.mdb"))));
    // The account is created in a local data file in a temporary directory, separate from
    // TempData's data.
    const qint64 ann = Login(local.db()).signUp(QStringLiteral("Ann"), QStringLiteral("pw"));
    LoginWindow login(local);
    const QString server = nwtest::emptyServerDatabase();
    // Answers Yes to every question, including the confirmation of the move.
    nwtest::MessageAnswers answers(QMessageBox::Yes);
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->findChild<QLineEdit*>(QStringLiteral("txtServer"))->setText(server);
        dialog->findChild<QPushButton*>(QStringLiteral("cmdMove"))->click();
    });
    login.get<QPushButton>("cmdServer")->click();
    QCOMPARE(login.w.result(), frmLogin::DataChosen);
    QVERIFY(!Settings::householdServer().isEmpty());
    // Reads the server directly and checks that Ann arrived with the same id she had locally.
    const QList<UserAccount> there = UserAccounts(*Database::connect(server)).list();
    QCOMPARE(there.size(), 1);
    QCOMPARE(there.first().id, ann);
    QCOMPARE(answers.messages.size(), 2); // the question, then that it is done
}

void tst_login::accessibleNames() {
    nwtest::TempData data;
    LoginWindow login(data.session());
    QCOMPARE(login.get<QLineEdit>("txtUserName")->accessibleName(),
             QStringLiteral("Your Full Name"));
    QCOMPARE(login.get<QLineEdit>("txtPassword")->accessibleName(),
             QStringLiteral("Desired Password"));
    QCOMPARE(login.get<QLineEdit>("txtPass")->accessibleName(), QStringLiteral("Password"));
    QCOMPARE(login.get<QLineEdit>("txtPass")->echoMode(), QLineEdit::Password);
    QCOMPARE(login.get<QPushButton>("cmdSave")->text(), QStringLiteral("Sign Up"));
    // Every line edit, button and list in the window must be reachable with Tab.
    for (auto* child : login.w.findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(child) || qobject_cast<QPushButton*>(child) ||
            qobject_cast<QListWidget*>(child))
            QVERIFY2(child->focusPolicy() & Qt::TabFocus, qPrintable(child->objectName()));
}

void tst_login::unreadableUserListShowsOneFrame() {
    nwtest::TempData data;
    nwtest::MessageAnswers messages;
    // Dropping the Users table makes reading the user list fail when the window is built.
    data.db().execScript(QStringLiteral("DROP TABLE \"Users\""));
    LoginWindow login(data.session());
    // The failure is reported once, naming the table. Exactly one frame is shown, whichever it is.
    QCOMPARE(messages.messages.size(), 1);
    QVERIFY(messages.messages.first().text.contains(QStringLiteral("Users")));
    int shown = 0;
    for (const char* frame : {"fLogOn", "fPassword", "fNewUser"})
        shown += login.get<QGroupBox>(frame)->isVisible() ? 1 : 0;
    QCOMPARE(shown, 1);
}

void tst_login::accountWithoutPasswordMatchesNothing_data() {
    // The stored value is an SQL literal spliced into the INSERT. This lets the rows test both
    // NULL and an empty string.
    QTest::addColumn<QString>("stored"); // as SQL
    QTest::addColumn<QString>("typed");
    QTest::newRow("NULL, typed nothing") << QStringLiteral("NULL") << QString();
    QTest::newRow("NULL, typed something") << QStringLiteral("NULL") << QStringLiteral("x");
    QTest::newRow("empty, typed nothing") << QStringLiteral("''") << QString();
    QTest::newRow("empty, typed something") << QStringLiteral("''") << QStringLiteral("x");
}

// An account with no password refuses every entry, an empty one included, with the usual single
// message. Nothing is written for it, and storedPassword yields empty text for NULL as well as for
// ''.
void tst_login::accountWithoutPasswordMatchesNothing() {
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    nwtest::TempData data;
    nwtest::MessageAnswers messages;
    data.db().execScript(
        QStringLiteral("INSERT INTO \"Users\" (\"Name\", \"Password\") VALUES ('Eve', %1)")
            .arg(stored));
    LoginWindow login(data.session());
    login.pick(0);
    login.validate(typed);
    QVERIFY(!data.session().loggedIn());
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("Invalid Password !")});
    // Nothing was stored for the account either.
    QVERIFY(UserAccounts(data.db()).storedPassword(1)->isEmpty());
}

void tst_login::oldPasswordWithCharactersTheCipherDrops() {
    nwtest::TempData data;
    nwtest::MessageAnswers messages;
    // "ü" at the third place leaves the cipher's range and was dropped when
    // the old version stored the password.
    const QString typed = QStringLiteral("Gr\u00FCn1");
    const QString legacy = modCrypt::Encrypt(typed, QStringLiteral("914256"));
    // Confirms that the stored cipher text does not decrypt back to what the user types.
    QVERIFY(modCrypt::Decrypt(legacy, QStringLiteral("914256")) != typed);
    const qint64 id = UserAccounts(data.db()).add(QStringLiteral("Jürgen"), legacy);
    LoginWindow login(data.session());
    login.pick(0);
    // The full password as typed, including the dropped character, must log in without any
    // message. The account is then upgraded to a hash of that full text.
    login.validate(typed);
    QVERIFY(data.session().loggedIn());
    QVERIFY(messages.messages.isEmpty());
    QVERIFY(passwords::isHash(*UserAccounts(data.db()).storedPassword(id)));
    QVERIFY(Login(data.db()).check(id, typed));
}

// Ids beyond 32 bits must keep pointing at their own account.
void tst_login::largeIdsPickTheirOwnAccount() {
    nwtest::TempData data;
    nwtest::MessageAnswers messages;
    auto insert = data.db().prepare(
        QStringLiteral("INSERT INTO \"Users\" (\"ID\", \"Name\", \"Password\") VALUES (?, ?, ?)"));
    insert.bindAll({2, QStringLiteral("Bob"), passwords::hash(QStringLiteral("bob"))}).run();
    // The prepared statement is reset before it is bound and run a second time.
    insert.reset();
    insert
        .bindAll({Q_INT64_C(4294967298), QStringLiteral("Mallory"),
                  passwords::hash(QStringLiteral("mallory"))})
        .run();
    LoginWindow login(data.session());
    QCOMPARE(login.get<QListWidget>("lstUsers")->count(), 2);
    login.pick(1); // Mallory
    login.validate(QStringLiteral("bob"));
    QVERIFY(!data.session().loggedIn());
    login.pick(1);
    login.validate(QStringLiteral("mallory"));
    // The session must carry the full 64-bit id and the matching name.
    QCOMPARE(data.session().userId(), Q_INT64_C(4294967298));
    QCOMPARE(data.session().userName(), QStringLiteral("Mallory"));
}

void tst_login::loginOpensTheVault() {
    nwtest::TempData data;
    nwtest::MessageAnswers messages;
    // Signs up through Login directly rather than through the window.
    const qint64 id = Login(data.db()).signUp(QStringLiteral("Ann"), QStringLiteral("pw"));
    {
        LoginWindow login(data.session());
        login.pick(0);
        login.validate(QStringLiteral("pw"));
        QVERIFY(data.session().loggedIn());
        // A normal login also unlocks the vault key into the session, without any message.
        QVERIFY(data.session().vaultKey());
        QVERIFY(messages.messages.isEmpty());
    }
    // A damaged key: the user is told and gets in. Declining leaves the
    // vault locked; accepting starts a new key.
    UserAccounts(data.db()).setValue(id, tbl::Users::VaultKey, QStringLiteral("\u2731nwk1:AAAA"));
    // The loop runs once with No and once with Yes as the answer to the one vault message.
    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        // Logs the session out between rounds, so each window starts from a logged-out session.
        data.session().logIn(0, QString());
        messages.messages.clear();
        messages.setNextAnswer(answer);
        LoginWindow login(data.session());
        login.pick(0);
        login.validate(QStringLiteral("pw"));
        QVERIFY(data.session().loggedIn());
        QCOMPARE(messages.messages.size(), 1);
        QVERIFY(messages.messages.first().text.contains(QStringLiteral("vault")));
        // The key is in the session only when the user agreed to start a new one.
        QCOMPARE(data.session().vaultKey() != nullptr, answer == QMessageBox::Yes);
    }
    // The new key is the one the next login opens.
    const auto again = Login(data.db()).unlock(id, QStringLiteral("pw"));
    // unlock reads the key written by the Yes round and reports it as not damaged.
    QVERIFY(again && again->key && !again->keyDamaged);
}

QTEST_MAIN(tst_login)
#include "tst_login.moc"
