// The main window's menus and account commands: printing, export and
// import, log out, lock and unlock, the password change and the removal of
// the account.
#include "shell/frmMain.h"

#include "desktop/Clipboard.h"
#include "data/Clock.h"
#include "desktop/Commands.h"
#include "desktop/Dialogs.h"
#include "desktop/Printing.h"
#include "data/Session.h"
#include "data/Settings.h"
#include "kit/AlarmScheduler.h"
#include "kit/Printable.h"
#include "kit/ToolRegistry.h"
#include "kit/VaultSecret.h"
#include "kit/WindowNames.h"
#include "shell/AccountDialogs.h"
#include "shell/AwayWatch.h"
#include "shell/LockVeil.h"
#include "shell/RightBar.h"
#include "shell/TrayIcon.h"
#include "shell/frmAbout.h"
#include "shell/frmSearch.h"

#include <QActionGroup>
#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QTextDocument>
#include <QTimer>

namespace nw {

namespace {

QString lockChoiceCaption(int minutes) {
    return minutes == 0 ? QStringLiteral("&Never")
                        : QStringLiteral("After %1 Minutes").arg(minutes);
}

// The tool window's way onto paper; nullptr when it has none (the welcome
// page, the vault).
Printable* printableOf(QWidget* child) {
    auto* printable = dynamic_cast<Printable*>(child);
    return printable && printable->canPrint() ? printable : nullptr;
}

} // namespace

void frmMain::buildMenus() {
    QMenu* mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuPrint = addCommand(mnuFile, "mnuPrint", tr("Prin&t…"), this, &frmMain::printActive);
    mnuPrint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    mnuPrintPreview = addCommand(mnuFile, "mnuPrintPreview", tr("Print Pre&view…"), this,
                                 &frmMain::previewActive);
    // Disabled while the tool window has nothing to print, so that Ctrl+P
    // does nothing then either.
    connect(mnuFile, &QMenu::aboutToShow, this, &frmMain::updatePrintCommands);
    connect(mdi_, &QMdiArea::subWindowActivated, this, &frmMain::updatePrintCommands);
    addCommand(mnuFile, "mnuExport", tr("&Export…"), this, [this] { exportWriting(); });
    addCommand(mnuFile, "mnuImport", tr("&Import…"), this, [this] { importDays(); });
    addCommand(mnuFile, "mnuOptions", tr("&Options…"), this, [this] { showOptions(); });
    mnuFile->addSeparator();
    addCommand(mnuFile, "mnuChangePassword", QStringLiteral("Change &Password…"), this,
               [this] { changePassword(); });
    addCommand(mnuFile, "mnuLogOut", QStringLiteral("&Log Out"), this, [this] { logOut(); });
    QAction* mnuLock =
        addCommand(mnuFile, "mnuLock", QStringLiteral("Loc&k"), this, &frmMain::lock);
    mnuLock->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    QMenu* mnuLockIdle = mnuFile->addMenu(QStringLiteral("Lock &When Idle"));
    mnuLockIdle->setObjectName(QStringLiteral("mnuLockIdle"));
    auto* choices = new QActionGroup(mnuLockIdle);
    lockAfterMinutes_ = Settings::lockAfterMinutes(session_.userId());
    for (int minutes : kLockChoices) {
        QAction* choice = addCommand(mnuLockIdle, "", lockChoiceCaption(minutes), this,
                                     [this, minutes] { setLockAfterMinutes(minutes); });
        choice->setObjectName(QStringLiteral("mnuLockAfter%1").arg(minutes));
        choice->setCheckable(true);
        choice->setChecked(minutes == lockAfterMinutes_);
        choices->addAction(choice);
    }
    addCommand(mnuFile, "mnuRemoveAccount", QStringLiteral("&Remove My Account…"), this,
               [this] { removeAccount(); });
    mnuFile->addSeparator();
    addCommand(mnuFile, "mnuExit", QStringLiteral("E&xit"), this, [this] { exitProgram(); });

    QMenu* mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    QAction* contents =
        addCommand(mnuHelp, "mnuContents", QStringLiteral("&Contents"), this, [this] {
            // The help of the control in use, else the tips to read through.
            if (!RightBar1->QuickHelp())
                RightBar1->QuickTips();
        });
    contents->setShortcut(QKeySequence(Qt::Key_F1));
    addCommand(mnuHelp, "mnuWeb", QStringLiteral("Nookwell on &Web"), this,
               [this] { RightBar1->OpenWebSite(); });
    mnuHelp->addSeparator();
    addCommand(mnuHelp, "mnuAbout", QStringLiteral("&About Nookwell"), this, &frmMain::showAbout);

    // A save refused because the account is gone brings the login back.
    Dialogs::setAccountGoneHandler([main = QPointer<frmMain>(this)](QWidget*) {
        if (!main || main->loggedOut_)
            return false;
        if (!main->accountGone_) {
            main->accountGone_ = true;
            QTimer::singleShot(0, main, &frmMain::accountGone);
        }
        return true;
    });

    // The tray's switches of the alarms are the options' own.
    showAlarmSwitches();
    connect(tray_.get(), &TrayIcon::menuOpening, this, &frmMain::showAlarmSwitches);
    connect(tray_.get(), &TrayIcon::notificationsToggled, this, [this](bool on) {
        switchStored(!locked_ && Settings::setAlarmNotifications(session_.userId(), on));
    });
    connect(tray_.get(), &TrayIcon::chimeToggled, this, [this](bool on) {
        switchStored(!locked_ && Settings::setAlarmChime(session_.userId(), on));
    });

    away_ = new AwayWatch(this);
    connect(away_, &AwayWatch::desktopLocked, this, &frmMain::lock);
    veil_ = new LockVeil(this);
}

void frmMain::exportWriting() {
    std::unique_ptr<QDialog> dialog(
        tools_.createDialog(QLatin1String(windows::frmExport), context_, this));
    if (dialog)
        dialog->exec();
}

void frmMain::importDays() {
    std::unique_ptr<QDialog> dialog(
        tools_.createDialog(QLatin1String(windows::frmImport), context_, this));
    if (dialog)
        dialog->exec();
}

void frmMain::showOptions() {
    if (locked_)
        return;
    std::unique_ptr<QDialog> dialog(
        tools_.createDialog(QLatin1String(windows::frmOptions), context_, this));
    if (dialog)
        dialog->exec();
    showAlarmSwitches();
}

void frmMain::showAlarmSwitches() {
    tray_->setAlarmSwitches(Settings::alarmNotifications(session_.userId()),
                            Settings::alarmChime(session_.userId()));
}

void frmMain::switchStored(bool stored) {
    // Locked, nobody may change the user's options: the check goes back.
    if (!stored && !locked_)
        Dialogs::error(this, tr("The setting could not be stored. Please try again."));
    showAlarmSwitches();
    if (stored)
        LoadAlarms();
}

void frmMain::updatePrintCommands() {
    const bool can = printableOf(activeChild()) != nullptr;
    mnuPrint->setEnabled(can);
    mnuPrintPreview->setEnabled(can);
}

namespace {

// Runs `out` on the active tool window's printout; a window that shows
// nothing to print just now says so.
template <class Out> void printOut(frmMain* main, Out&& out) {
    Printable* printable = printableOf(main->activeChild());
    if (!printable || main->isLocked())
        return;
    guarded(main, frmMain::tr("The page could not be printed."), [&] {
        const std::unique_ptr<QTextDocument> doc = printable->printout();
        if (doc)
            out(*doc);
        else
            Dialogs::information(main, frmMain::tr("Open a page first: nothing is shown here "
                                                   "to print yet."));
    });
}

} // namespace

void frmMain::printActive() {
    printOut(this, [this](const QTextDocument& doc) { Printing::print(this, doc); });
}

void frmMain::previewActive() {
    printOut(this, [this](const QTextDocument& doc) { Printing::preview(this, doc); });
}

void frmMain::setLockAfterMinutes(int minutes) {
    lockAfterMinutes_ = std::max(minutes, 0);
    away_->touch(); // counted from the choice, not from the last key
    if (!Settings::setLockAfterMinutes(session_.userId(), lockAfterMinutes_))
        Dialogs::error(this, QStringLiteral("The setting could not be stored; it holds until "
                                            "Nookwell ends."));
}

void frmMain::lockWhenIdle(const QDateTime& now) {
    if (locked_ || loggedOut_ || lockAfterMinutes_ <= 0)
        return;
    if (away_->lastInput().msecsTo(now) >= qint64(lockAfterMinutes_) * 60 * 1000)
        lock();
}

bool frmMain::logOut(Leaving how) {
    if (loggedOut_)
        return true;
    if (!leaveOpenWork(how, activeChild()))
        return false;
    // Nothing is left to ask about: every tool window goes.
    search_->hide();
    mdi_->closeAllSubWindows();
    scheduler_.reset(); // the user's alarms stop, an alarm window with them
    Clipboard::forgetSecret();
    session_.lockVault();
    if (lockPrompt_)
        lockPrompt_->deleteLater();
    loggedOut_ = true;
    locked_ = false;
    tray_->remove();
    hide();
    Q_EMIT loggedOut();
    return true;
}

void frmMain::lock() {
    if (locked_ || loggedOut_ || !session_.loggedIn())
        return;
    locked_ = true;
    if (scheduler_)
        scheduler_->setPrivate(true);
    showNextAlarm();
    Clipboard::forgetSecret();
    // A secret typed for the vault is sealed before the key goes, so that a
    // save while locked (a log out from the prompt) still keeps it.
    if (const VaultKey* key = session_.vaultKey())
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* holder = dynamic_cast<HoldsVaultSecret*>(window))
                holder->sealTyped(*key);
    session_.lockVault();
    search_->hide();
    if (RightBar1->helpWindow())
        RightBar1->helpWindow()->close();
    // The main window too when it waits in the tray: shown from there, it
    // shows nothing.
    veil_->cover({this});
    showLockPrompt();
}

void frmMain::showLockPrompt() {
    if (!locked_ || lockPrompt_)
        return;
    auto* prompt = new frmLock(session_, this);
    lockPrompt_ = prompt;
    prompt->setAttribute(Qt::WA_DeleteOnClose);
    prompt->setWindowModality(Qt::ApplicationModal);
    veil_->spare(prompt); // and the messages it shows
    connect(prompt, &QDialog::finished, this, [this, prompt](int result) {
        lockPrompt_ = nullptr; // deleted later; a new lock needs a new prompt
        if (result == frmLock::Opened) {
            session_.setVaultKey(prompt->takeKey());
            unlocked();
        } else if (result == frmLock::LogOut) {
            // Nobody may answer for the locked user's work: saved as it is.
            QTimer::singleShot(0, this, [this] { logOut(Leaving::Quit); });
        } else {
            // Closed some other way: still locked.
            QTimer::singleShot(0, this, &frmMain::showLockPrompt);
        }
    });
    prompt->open();
}

void frmMain::unlocked() {
    locked_ = false;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* holder = dynamic_cast<HoldsVaultSecret*>(window))
            holder->forgetSealed();
    veil_->lift();
    if (scheduler_)
        scheduler_->setPrivate(false);
    showNextAlarm();
    away_->touch();
}

void frmMain::changePassword() {
    frmChangePassword dialog(session_, this);
    dialog.exec();
}

void frmMain::accountGone() {
    if (loggedOut_)
        return;
    const QString typed = unsavedWork(activeChild());
    MessageRequest request;
    request.parent = this;
    request.icon = QMessageBox::Warning;
    request.title = QStringLiteral("Nookwell");
    request.text = tr("Your account was removed on another computer. Nothing more can be saved "
                      "for it, and Nookwell goes back to the login.");
    if (!typed.isEmpty()) {
        request.text += QStringLiteral("\n\n") +
                        tr("What you typed is not saved. Copy it to the clipboard to keep it?");
        // Copy comes first: when nobody can be asked, the text is kept.
        request.buttons = QMessageBox::Yes | QMessageBox::No;
        request.buttonTexts = {{QMessageBox::Yes, tr("&Copy")},
                               {QMessageBox::No, tr("Do&n't Copy")}};
    }
    if (Dialogs::message(request) == QMessageBox::Yes)
        Clipboard::setText(typed);
    logOut(Leaving::Gone);
}

void frmMain::removeAccount() {
    frmRemoveAccount dialog(session_, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Everything of the user is gone: nothing open may be saved now.
    logOut(Leaving::Own);
}

} // namespace nw
