// The account commands of the main window as a person uses them: changing
// the password, logging out with unsaved work, locking when idle, removing
// the account, and wrong passwords in a row.
#include "controls/SecretBox.h"
#include "desktop/Clipboard.h"
#include "data/LoginThrottle.h"
#include "data/Passwords.h"
#include "data/Records.h"
#include "data/Settings.h"
#include "desktop/Sound.h"
#include "data/Vault.h"
#include "diaries/store/DailyDiaryStore.h"
#include "diaries/Registration.h"
#include "kit/RecordList.h"
#include "kit/ToolRegistry.h"
#include "kit/WindowNames.h"
#include "reminders/Alarms.h"
#include "reminders/store/ReminderRules.h"
#include "reminders/Registration.h"
#include "reminders/frmAlarm.h"
#include "safe/Registration.h"
#include "shell/AccountDialogs.h"
#include "shell/LockVeil.h"
#include "shell/frmMain.h"
#include "shell/frmSearch.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSet>
#include <QTest>
#include <QTextEdit>

using namespace nw;
using namespace nwtest;
using namespace Qt::StringLiterals;

namespace {

// The test account's password, used for sign-up, the lock prompt and the account dialogs.
const QString kPassword = u"old pw"_s;

// A complete running program: diary, reminder and safe tools, a signed-up user logged in with the
// vault key from a real unlock, and a shown frmMain. Members are built in declaration order, so
// the clock and locale are fixed before the data and window exist.
struct Program {
    Program() {
        registerDiaryTools(tools);
        registerReminderTools(tools);
        registerSafeTools(tools);
        // Startup tips and sounds are turned off so no extra window or audio interferes with the
        // tests.
        Settings::setShowTipsAtStartup(false);
        Sound::setPlayer([](const QString&) {});
        // The throttle is shared across the whole process, so failed tries from an earlier test
        // would otherwise carry into this one.
        LoginThrottle::shared().reset();
        ann = Login(data.db()).signUp(u"Ann"_s, kPassword);
        auto opened = Login(data.db()).unlock(ann, kPassword);
        data.session().logIn(ann, u"Ann"_s, std::move(opened->key));
        main = std::make_unique<frmMain>(data.session(), tools);
        main->show();
    }
    ~Program() {
        // The window goes before the sound player is cleared, so nothing it does on shutdown calls
        // the silent player after it is removed.
        main.reset();
        Sound::setPlayer({});
    }
    // Opens the daily diary and replaces its text by selecting all and typing, leaving the page
    // edited but unsaved.
    QTextEdit* openDiary(const QString& typed) {
        QWidget* diary = main->openTool(QLatin1String(windows::frmDailyDiary));
        auto* text = find<QTextEdit>(diary, "rtfDailyDiary");
        text->setFocus();
        text->selectAll();
        QTest::keyClicks(text, typed);
        return text;
    }
    // Adds a one-time reminder on the fixed test day at the given time, then installs a new Alarms
    // scheduler so the new row is read.
    void ringAt(const QTime& time, const QString& reminder) {
        namespace R = tbl::Reminders;
        data.session().data().add(R::table, {{R::Type, reminders::Once},
                                             {R::Period, u"1"_s},
                                             {R::Date, u"12/12/2026"_s},
                                             {R::Time, time.toString(u"HH:mm:ss"_s)},
                                             {R::Reminder, reminder}});
        main->setScheduler(std::make_unique<Alarms>(main->toolContext()));
    }
    // The first visible alarm window among the top-level widgets, or null if none is visible.
    frmAlarm* alarm() const {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* a = qobject_cast<frmAlarm*>(w); a && a->isVisible())
                return a;
        return nullptr;
    }
    // The prompt on the screen (a finished one may wait for deletion).
    frmLock* prompt() const {
        for (frmLock* lock : main->findChildren<frmLock*>())
            if (lock->isVisible())
                return lock;
        return nullptr;
    }
    // Types the password in the lock prompt and presses Enter.
    void unlockWith(const QString& password) {
        auto* box = find<QLineEdit>(prompt(), "txtPass");
        QTest::keyClicks(box, password);
        QTest::keyClick(box, Qt::Key_Return);
    }

    // Fixed start time of 9:00 on the test day; the US English locale keeps texts and formats
    // stable.
    ClockScope clock{QDateTime(QDate(2026, 12, 12), QTime(9, 0))};
    LocaleScope locale{QLocale(QLocale::English, QLocale::UnitedStates)};
    TempData data;
    ToolRegistry tools;
    qint64 ann = 0;
    std::unique_ptr<frmMain> main;
};

} // namespace

class tst_accounts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void menusAndWhoIsLoggedIn();
    void changePassword();
    void logOutLeavesWorkAsTheUserSays_data();
    void logOutLeavesWorkAsTheUserSays();
    void logOutStopsAlarmsAndForgetsSecrets();
    void lockWhenIdle();
    void anAlarmWhileLockedHidesItsText();
    void logOutFromTheLockSavesWork();
    void aVaultEntryTypedBeforeTheLockIsKept();
    void thePromptOnlyGoesWithThePassword();
    void lockedInTheTrayShowsNothing();
    void removeAccount();
    void wrongPasswordsInARowSlowTheNextTries();
    void wrongCurrentPasswordsCountToo();
    void quittingKeepsWhatWasTypedOverAChangeElsewhere_data();
    void quittingKeepsWhatWasTypedOverAChangeElsewhere();
    void anAccountRemovedElsewhereGoesBackToTheLogin_data();
    void anAccountRemovedElsewhereGoesBackToTheLogin();
};

void tst_accounts::menusAndWhoIsLoggedIn() {
    Program p;
    QStringList file;
    for (QAction* a : find<QMenu>(p.main.get(), "mnuFile")->actions())
        file << a->text();
    // Empty strings stand for menu separators.
    QCOMPARE(file,
             (QStringList{u"Prin&t…"_s, u"Print Pre&view…"_s, u"&Export…"_s, u"&Import…"_s,
                          u"&Options…"_s, QString(), u"Change &Password…"_s, u"&Log Out"_s, u"Loc&k"_s,
                          u"Lock &When Idle"_s, u"&Remove My Account…"_s, QString(), u"E&xit"_s}));
    // Each command's key letter once: a second would only move between them.
    QSet<QChar> keys;
    // For each caption with '&', the next character, lower-cased, is its key letter. For example,
    // "Loc&k" gives k and "&Log Out" gives l. Separators and captions without '&' are skipped, and
    // any repeat fails the check, naming the caption.
    for (const QString& caption : file) {
        const qsizetype at = caption.indexOf(QLatin1Char('&'));
        if (at < 0)
            continue;
        const QChar key = caption.at(at + 1).toLower();
        QVERIFY2(!keys.contains(key), qPrintable(caption));
        keys.insert(key);
    }
    QCOMPARE(find<QAction>(p.main.get(), "mnuLock")->shortcut(), QKeySequence(u"Ctrl+L"_s));
    QCOMPARE(find<QLabel>(p.main.get(), "lblUser")->text(), u"Logged in as Ann"_s);
    QVERIFY(p.main->findChild<QAction*>(u"mnuPopLock"_s));
    QVERIFY(p.main->findChild<QAction*>(u"mnuPopLogOut"_s));
    // Every box of the account windows is named after its label.
    frmChangePassword change(p.data.session(), p.main.get());
    frmRemoveAccount remove(p.data.session(), p.main.get());
    frmLock lock(p.data.session(), p.main.get());
    // Each account dialog must show no accessibility faults once it is shown.
    for (QDialog* dialog : std::initializer_list<QDialog*>{&change, &remove, &lock}) {
        dialog->show();
        QCOMPARE(accessibilityFaults(dialog), QStringList());
    }
    QCOMPARE(spokenName(find<QLineEdit>(&change, "txtConfirm")), u"Confirm New Password"_s);
    QCOMPARE(spokenName(find<QLineEdit>(&lock, "txtPass")), u"Password"_s);
}

void tst_accounts::changePassword() {
    Program p;
    Database& db = p.data.db();
    // Sealed with the current key before the change, to check afterwards that the new password
    // still opens the same vault.
    const QString sealed = p.data.session().vaultKey()->seal(u"hunter2"_s);
    // A refused attempt: what goes into the three boxes, the one expected message, and which boxes
    // are cleared afterwards.
    struct Refusal {
        QString current, fresh, confirm, message;
        QStringList emptied;
    };
    const QList<Refusal> refusals{
        {u"wrong"_s,
         u"new pw"_s,
         u"new pw"_s,
         u"The current password is not right."_s,
         {u"txtCurrent"_s}},
        {kPassword,
         QString(),
         QString(),
         u"Please type a new password."_s,
         {u"txtNew"_s, u"txtConfirm"_s}},
        {kPassword,
         u"new pw"_s,
         u"new pX"_s,
         u"The new password and its confirmation differ. Please type them again."_s,
         {u"txtNew"_s, u"txtConfirm"_s}},
    };
    // Each refusal uses a fresh dialog. Return in the confirm box submits; the dialog stays open;
    // listed boxes are emptied and the others keep what was typed. For example, a mismatch clears
    // the new and confirm boxes but keeps the current one.
    for (const Refusal& r : refusals) {
        frmChangePassword dialog(p.data.session(), p.main.get());
        dialog.show();
        const QStringList boxes{u"txtCurrent"_s, u"txtNew"_s, u"txtConfirm"_s};
        const QStringList typed{r.current, r.fresh, r.confirm};
        for (int i = 0; i < 3; ++i)
            QTest::keyClicks(dialog.findChild<QLineEdit*>(boxes[i]), typed[i]);
        MessageAnswers answers;
        QTest::keyClick(dialog.findChild<QLineEdit*>(u"txtConfirm"_s), Qt::Key_Return);
        QCOMPARE(answers.texts(), QStringList{r.message});
        QVERIFY(dialog.isVisible());
        for (int i = 0; i < 3; ++i)
            QCOMPARE(dialog.findChild<QLineEdit*>(boxes[i])->text(),
                     r.emptied.contains(boxes[i]) ? QString() : typed[i]);
    }
    // None of the refused attempts changed the password.
    QVERIFY(Login(db).unlock(p.ann, kPassword));

    frmChangePassword dialog(p.data.session(), p.main.get());
    dialog.show();
    QTest::keyClicks(dialog.findChild<QLineEdit*>(u"txtCurrent"_s), kPassword);
    QTest::keyClicks(dialog.findChild<QLineEdit*>(u"txtNew"_s), u"new pw"_s);
    QTest::keyClicks(dialog.findChild<QLineEdit*>(u"txtConfirm"_s), u"new pw"_s);
    MessageAnswers answers;
    // Space on the focused OK button presses it, as a keyboard user would.
    QTest::keyClick(find<QPushButton>(&dialog, "cmdOK"), Qt::Key_Space);
    QCOMPARE(answers.texts(), QStringList{u"Your password has been changed."_s});
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!Login(db).unlock(p.ann, kPassword));
    auto opened = Login(db).unlock(p.ann, u"new pw"_s);
    QVERIFY(opened && opened->key);
    // The text sealed under the old password reveals with the key opened by the new one, so the
    // change keeps the vault key.
    QCOMPARE(vault::reveal(opened->key.get(), sealed).value_or(QString()), u"hunter2"_s);
}

void tst_accounts::logOutLeavesWorkAsTheUserSays_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("kept");
    QTest::newRow("save") << int(QMessageBox::Save) << true;
    QTest::newRow("don't save") << int(QMessageBox::Discard) << false;
}

void tst_accounts::logOutLeavesWorkAsTheUserSays() {
    QFETCH(int, answer);
    QFETCH(bool, kept);
    Program p;
    QSignalSpy out(p.main.get(), &frmMain::loggedOut);
    QTextEdit* text = p.openDiary(u"Dear diary"_s);
    {
        // Cancel answers the unsaved-work question, so logOut must return false after asking
        // exactly once.
        MessageAnswers answers(QMessageBox::Cancel);
        QVERIFY(!p.main->logOut());
        QCOMPARE(answers.messages.size(), 1);
    }
    // Cancel: still logged in, the page as typed.
    QCOMPARE(out.count(), 0);
    QVERIFY(p.data.session().vaultKey());
    QCOMPARE(text->toPlainText(), u"Dear diary"_s);
    {
        // The second try answers Save or Discard, according to the data row.
        MessageAnswers answers{QMessageBox::StandardButton(answer)};
        QVERIFY(p.main->logOut());
    }
    QCOMPARE(out.count(), 1);
    // Closed subwindows are only deleted later, so pending deletions are run before the list is
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(p.main->mdiArea()->subWindowList().isEmpty());
    QVERIFY(!p.main->isVisible());
    const auto page = DailyDiaryStore(p.data.session().data()).page(QDate(2026, 12, 12));
    // The page exists with the typed text only when the answer was Save.
    QCOMPARE(page && page->entry.contains(u"Dear diary"_s), kept);
}

void tst_accounts::logOutStopsAlarmsAndForgetsSecrets() {
    Program p;
    p.ringAt(QTime(9, 1), u"Call the dentist"_s);
    // A secret is placed on the clipboard; logging out must remove it.
    Clipboard::setSecret(u"s3cret"_s);
    QVERIFY(p.main->logOut());
    QVERIFY(!p.data.session().vaultKey());
    QVERIFY(Clipboard::text() != u"s3cret"_s);
    // Two minutes runs past the 9:01 reminder, so a still-running scheduler would have rung by
    // then.
    p.clock.advance(2 * 60 * 1000);
    QVERIFY(!p.alarm());
}

void tst_accounts::lockWhenIdle() {
    Program p;
    // The idle minutes are also stored per user in the settings.
    p.main->setLockAfterMinutes(5);
    QCOMPARE(Settings::lockAfterMinutes(p.ann), 5);
    QTextEdit* text = p.openDiary(u"Secret thoughts"_s);
    // One second short of five minutes, the window stays unlocked; the next second reaches exactly
    // five minutes and locks it.
    p.clock.advance(5 * 60 * 1000 - 1000);
    QVERIFY(!p.main->isLocked());
    p.clock.advance(1000);
    QVERIFY(p.main->isLocked());
    QVERIFY(p.prompt() && p.prompt()->isVisible());
    // Locking drops the vault key and hides the open work behind a cover label.
    QVERIFY(!p.data.session().vaultKey());
    QVERIFY(!text->isVisible());
    QCOMPARE(find<QLabel>(p.main.get(), "lblLocked")->text(), LockVeil::kCoverText);
    {
        MessageAnswers answers;
        p.unlockWith(u"wrong"_s);
        // A wrong password is reported and leaves the program locked.
        QCOMPARE(answers.texts(), QStringList{u"Invalid Password !"_s});
    }
    QVERIFY(p.main->isLocked());
    p.unlockWith(kPassword);
    QVERIFY(!p.main->isLocked());
    QVERIFY(text->isVisible());
    // Unlocking restores the unsaved text exactly as it was and brings back the key; the cover
    // label is removed.
    QCOMPARE(text->toPlainText(), u"Secret thoughts"_s);
    QVERIFY(p.data.session().vaultKey());
    QVERIFY(!p.main->findChild<QLabel*>(u"lblLocked"_s));
}

void tst_accounts::anAlarmWhileLockedHidesItsText() {
    Program p;
    p.ringAt(QTime(9, 1), u"Call the dentist"_s);
    p.main->lock();
    // 61 seconds after 9:00 passes the 9:01 reminder while the program is locked.
    p.clock.advance(61 * 1000);
    frmAlarm* alarm = p.alarm();
    QVERIFY(alarm);
    // While locked, the alarm shows a placeholder instead of the reminder text.
    QCOMPARE(find<QLabel>(alarm, "lblReminder")->text(), frmAlarm::kPrivateText);
    // It waits to be seen, however long the user is away.
    p.clock.advance(60 * 1000);
    QCOMPARE(p.alarm(), alarm);
    // Closed while locked, it is only put away until the unlock.
    find<QPushButton>(alarm, "cmdClose")->click();
    QVERIFY(!p.alarm());
    p.clock.advance(60 * 1000);
    p.unlockWith(kPassword);
    QVERIFY(p.alarm());
    QCOMPARE(find<QLabel>(p.alarm(), "lblReminder")->text(), u"Call the dentist"_s);
}

void tst_accounts::logOutFromTheLockSavesWork() {
    Program p;
    QSignalSpy out(p.main.get(), &frmMain::loggedOut);
    p.openDiary(u"Not to be lost"_s);
    p.main->lock();
    // Any question would be recorded here, and none may be asked.
    MessageAnswers answers; // nobody may answer for the locked user
    QTest::keyClick(find<QPushButton>(p.prompt(), "cmdLogOut"), Qt::Key_Space);
    // The log out completes through the event loop, so the signal is polled for.
    QTRY_COMPARE(out.count(), 1);
    QVERIFY(answers.messages.isEmpty());
    const auto page = DailyDiaryStore(p.data.session().data()).page(QDate(2026, 12, 12));
    // Logging out from the lock saved the unsaved page without asking.
    QVERIFY(page && page->entry.contains(u"Not to be lost"_s));
}

void tst_accounts::aVaultEntryTypedBeforeTheLockIsKept() {
    Program p;
    QSignalSpy out(p.main.get(), &frmMain::loggedOut);
    auto* vault =
        qobject_cast<RecordListWindow*>(p.main->openTool(QLatin1String(windows::frmPasswords)));
    QVERIFY(vault);
    // The editor opened by Add runs modally, so this handler acts inside it: it fills the entry,
    // locks, which drops the key, and then logs out from the prompt.
    ModalAnswers modal;
    modal.then([&p](QWidget* editor) {
        find<QComboBox>(editor, "cboTitle")->setEditText(u"Bank"_s);
        find<SecretBox>(editor, "txtPass")->setText(u"hunter2"_s);
        p.main->lock();
        QVERIFY(!p.data.session().vaultKey());
        QTest::keyClick(find<QPushButton>(p.prompt(), "cmdLogOut"), Qt::Key_Space);
    });
    // Returns only once the modal editor has closed.
    vault->Add();
    QTRY_COMPARE(out.count(), 1);
    namespace Pw = tbl::Passwords;
    const QList<Record> rows = UserData(p.data.db(), p.ann).list(Pw::table);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().text(Pw::Title).value_or(QString()), u"Bank"_s);
    auto opened = Login(p.data.db()).unlock(p.ann, kPassword);
    // The entry typed before the lock was saved sealed with the account's key, which a later
    // unlock with the same password can reveal.
    QCOMPARE(vault::reveal(opened->key.get(), rows.first().value(Pw::Password)).value_or(QString()),
             u"hunter2"_s);
}

void tst_accounts::thePromptOnlyGoesWithThePassword() {
    Program p;
    p.main->lock();
    frmLock* prompt = p.prompt();
    // Neither Escape nor close dismisses the prompt. Running the pending deletions shows it was
    // not deleted either.
    QTest::keyClick(prompt, Qt::Key_Escape);
    prompt->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(p.prompt(), prompt);
    QVERIFY(prompt->isVisible());
    // Nothing of the user's can be searched from behind it.
    QTest::keyClick(p.main.get(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(!p.main->searchResults()->isVisible());
    p.unlockWith(kPassword);
    QVERIFY(!p.main->isLocked());
    // Locked again at once: a new prompt.
    p.main->lock();
    QVERIFY(p.prompt() && p.prompt()->isVisible());
}

void tst_accounts::lockedInTheTrayShowsNothing() {
    Program p;
    p.main->setLockAfterMinutes(5);
    QTextEdit* text = p.openDiary(u"Secret thoughts"_s);
    // Hidden as if closed to the tray, while the idle timer keeps running.
    p.main->hide(); // closed to the tray
    p.clock.advance(5 * 60 * 1000);
    QVERIFY(p.main->isLocked());
    // Shown from the tray while locked, the window shows only the cover, not the diary.
    p.main->showFromTray();
    QVERIFY(!text->isVisible());
    QVERIFY(find<QLabel>(p.main.get(), "lblLocked")->isVisible());
    p.unlockWith(kPassword);
    QVERIFY(text->isVisible());
    QCOMPARE(text->toPlainText(), u"Secret thoughts"_s);
}

void tst_accounts::removeAccount() {
    Program p;
    QSignalSpy out(p.main.get(), &frmMain::loggedOut);
    p.openDiary(u"Unsaved"_s);
    // The removal dialog runs modally. The handler types the password and presses Enter, and the
    // inner answer of Yes confirms the removal. That answer lasts only until the handler returns.
    ModalAnswers modal;
    modal.then([](QWidget* dialog) {
        auto* box = find<QLineEdit>(dialog, "txtPass");
        QTest::keyClicks(box, kPassword);
        MessageAnswers sure(QMessageBox::Yes);
        QTest::keyClick(box, Qt::Key_Return);
    });
    {
        // Cancel would answer any other question, and the check below requires there to be none.
        MessageAnswers nothingElse(QMessageBox::Cancel);
        find<QAction>(p.main.get(), "mnuRemoveAccount")->trigger();
        QVERIFY(nothingElse.messages.isEmpty()); // the unsaved page is not asked about
    }
    QCOMPARE(modal.answered(), 1);
    QCOMPARE(out.count(), 1);
    // No account is left in the database.
    QVERIFY(Login(p.data.db()).users().isEmpty());
}

void tst_accounts::wrongPasswordsInARowSlowTheNextTries() {
    Program p;
    p.main->lock();
    MessageAnswers answers;
    // Uses up every free try on wrong passwords.
    for (int i = 0; i < LoginThrottle::kFreeTries; ++i)
        p.unlockWith(u"wrong"_s);
    auto* wait = find<QLabel>(p.prompt(), "lblWait");
    // The next try must wait two seconds.
    QCOMPARE(wait->text(), u"Too many wrong passwords. Try again in 2 seconds."_s);
    // Even the right password waits its turn.
    p.unlockWith(kPassword);
    // The right password typed during the wait is refused.
    QVERIFY(p.main->isLocked());
    p.clock.advance(1000);
    // The wait label counts down with the test clock.
    QCOMPARE(wait->text(), u"Too many wrong passwords. Try again in 1 second."_s);
    p.clock.advance(1000);
    p.unlockWith(kPassword);
    QVERIFY(!p.main->isLocked());
}

// Wrong current passwords in "Change Password" count as the login's do:
// the sixth try waits, even with the right password.
void tst_accounts::wrongCurrentPasswordsCountToo() {
    Program p;
    frmChangePassword dialog(p.data.session(), p.main.get());
    dialog.show();
    // Clears all three boxes before each try, since a refusal leaves some of them filled, then
    // submits with Return and returns the messages it raised.
    const auto tryWith = [&dialog](const QString& current) {
        for (const char* name : {"txtCurrent", "txtNew", "txtConfirm"})
            find<QLineEdit>(&dialog, name)->clear();
        QTest::keyClicks(find<QLineEdit>(&dialog, "txtCurrent"), current);
        QTest::keyClicks(find<QLineEdit>(&dialog, "txtNew"), u"new pw"_s);
        QTest::keyClicks(find<QLineEdit>(&dialog, "txtConfirm"), u"new pw"_s);
        MessageAnswers answers;
        QTest::keyClick(find<QLineEdit>(&dialog, "txtConfirm"), Qt::Key_Return);
        return answers.texts();
    };
    for (int i = 0; i < LoginThrottle::kFreeTries; ++i)
        QCOMPARE(tryWith(u"wrong"_s), QStringList{u"The current password is not right."_s});
    QCOMPARE(tryWith(kPassword),
             QStringList{u"Too many wrong passwords. Try again in 2 seconds."_s});
    QVERIFY(dialog.isVisible());
    // The waiting try did not change the password.
    QVERIFY(Login(p.data.db()).check(p.ann, kPassword));
    // The same count as the lock prompt's.
    QCOMPARE(LoginThrottle::shared().waitMs(p.ann), 2000);
    p.clock.advance(2000);
    QCOMPARE(tryWith(kPassword), QStringList{u"Your password has been changed."_s});
    QVERIFY(Login(p.data.db()).check(p.ann, u"new pw"_s));
}

void tst_accounts::quittingKeepsWhatWasTypedOverAChangeElsewhere_data() {
    QTest::addColumn<bool>("fromTheLock");
    QTest::newRow("the desktop session ends") << false;
    QTest::newRow("log out from the lock prompt") << true;
}

// The program ends while the open page was changed on another computer:
// nobody is there to answer Keep Mine or Take Theirs, so what was typed
// here is kept, unasked.
void tst_accounts::quittingKeepsWhatWasTypedOverAChangeElsewhere() {
    QFETCH(bool, fromTheLock);
    Program p;
    QSignalSpy out(p.main.get(), &frmMain::loggedOut);
    const QDate today(2026, 12, 12);
    // Today's page as read here, then changed there, then typed into here.
    QWidget* diary = p.main->openTool(QLatin1String(windows::frmDailyDiary));
    // A second connection to the same database, standing in for the other computer.
    const auto otherComputer = p.data.anotherComputer();
    const DailyDiaryStore there(UserData(*otherComputer, p.ann));
    // Today's page as the other side sees it, or an empty one, is written there after this window
    // has read it, so this window's copy is out of date.
    DayPage theirs = there.page(today).value_or(DayPage{});
    theirs.entry = u"Written on the other computer"_s;
    there.save(today, theirs);
    auto* text = find<QTextEdit>(diary, "rtfDailyDiary");
    text->setFocus();
    QTest::keyClicks(text, u"Typed here last"_s);
    // Any question would be answered Cancel, and the check below requires there to be none.
    MessageAnswers nobody(QMessageBox::Cancel); // an answer would be Cancel
    if (fromTheLock) {
        p.main->lock();
        QTest::keyClick(find<QPushButton>(p.prompt(), "cmdLogOut"), Qt::Key_Space);
        QTRY_COMPARE(out.count(), 1);
    } else {
        QVERIFY(p.main->endSession(false));
    }
    QCOMPARE(nobody.texts(), QStringList());
    // Read back through the other side's store, the page holds what was typed here.
    const auto page = there.page(today);
    QVERIFY(page);
    QVERIFY2(page->entry.contains(u"Typed here last"_s), qPrintable(page->entry));
}

void tst_accounts::anAccountRemovedElsewhereGoesBackToTheLogin_data() {
    QTest::addColumn<bool>("inAnEditor");
    QTest::newRow("a diary page") << false;
    QTest::newRow("an editor") << true;
}

// The account is removed on another computer while this one still shows
// it: a save is refused, the login comes back with the reason, and what
// was typed is offered for the clipboard rather than lost.
void tst_accounts::anAccountRemovedElsewhereGoesBackToTheLogin() {
    QFETCH(bool, inAnEditor);
    Program p;
    QSignalSpy out(p.main.get(), &frmMain::loggedOut);
    // Emptied first, so the later check can only pass through the offered copy.
    Clipboard::setText(QString());
    const auto otherComputer = p.data.anotherComputer();
    MessageAnswers answers(QMessageBox::Yes); // "Copy"
    // The other side removes the account while an editor is open. The handler then saves, and
    // waits until the editor has been deleted or hidden by the log out.
    if (inAnEditor) {
        auto* list = qobject_cast<RecordListWindow*>(
            p.main->openTool(QLatin1String(windows::frmBusiness)));
        QVERIFY(list);
        ModalAnswers modal;
        modal.then([&](QWidget* editor) {
            QTest::keyClicks(find<QLineEdit>(editor, "txtTitle"), u"Typed for nobody"_s);
            QVERIFY(Login(*otherComputer).removeAccount(p.ann, kPassword));
            find<QPushButton>(editor, "cmdSave")->click();
            // The log out closes it; until then the test waits in it.
            const QPointer<QWidget> shown(editor);
            // The pointer becomes null if the editor is deleted, so the wait ends either way.
            QTRY_VERIFY(!shown || !shown->isVisible());
        });
        list->Add(); // returns once the editor has closed
        QCOMPARE(modal.answered(), 1);
    } else {
        p.openDiary(u"Typed for nobody"_s);
        QVERIFY(Login(*otherComputer).removeAccount(p.ann, kPassword));
        // The diary page's own save button in the active subwindow.
        find<QPushButton>(p.main->activeChild(), "cmdSave")->click();
    }
    QTRY_COMPARE(out.count(), 1);
    // Exactly one message, giving the reason; answering Yes put the typed text on the clipboard.
    QCOMPARE(answers.messages.size(), 1);
    QVERIFY2(answers.messages.first().text.contains(u"removed on another computer"_s),
             qPrintable(answers.messages.first().text));
    QVERIFY(Clipboard::text().contains(u"Typed for nobody"_s));
    QVERIFY(!p.main->isVisible());
    // Pending deletions run before the list of subwindows is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(p.main->mdiArea()->subWindowList().isEmpty());
    // Nothing was written for the removed user.
    for (const char* table : {"Business", "DailyDiary", "SearchRows"}) {
        auto st = p.data.db().prepare(
            QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"UserID\" = ?").arg(QLatin1String(table)));
        st.bind(1, p.ann);
        QVERIFY(st.next());
        QCOMPARE(st.value(0).toInt(), 0);
    }
}

QTEST_MAIN(tst_accounts)
#include "tst_accounts.moc"
