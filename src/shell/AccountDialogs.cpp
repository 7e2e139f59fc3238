/*
 * Three modal dialogs that each ask for the account password: changing it, removing the account,
 * and unlocking a locked session. Every one asks LoginThrottle first and refuses while it names a
 * wait. The password check runs inside guarded, so an error shows a message and leaves the dialog
 * open. A wrong password is reported to the throttle as failed and a right one as succeeded.
 * frmLock ends with Opened, keeping the unlocked vault key for takeKey, or with LogOut.
 */
#include "shell/AccountDialogs.h"

#include "data/Clock.h"
#include "desktop/Commands.h"
#include "desktop/Dialogs.h"
#include "data/LoginThrottle.h"
#include "data/Passwords.h"
#include "data/Session.h"
#include "data/Vault.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace nw {

namespace {

// A box that hides what is typed, named so it can be found by object name.
QLineEdit* passwordBox(const char* name, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setEchoMode(QLineEdit::Password);
    return box;
}

// The caption comes from captionFor, given the box and the parent, and sits to the left of the
// box.
void addRow(QFormLayout* form, const QString& caption, QLineEdit* box, QWidget* parent) {
    form->addRow(captionFor(caption, box, parent), box);
}

QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    // The stretch goes in first, so the buttons sit at the right of the row.
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    return row;
}

} // namespace

// ---------------------------------------------------------------------------

frmChangePassword::frmChangePassword(Session& session, QWidget* owner)
    : QDialog(owner), session_(session) {
    setObjectName(QStringLiteral("frmChangePassword"));
    setWindowTitle(QStringLiteral("Change Password"));
    txtCurrent = passwordBox("txtCurrent", this);
    txtNew = passwordBox("txtNew", this);
    txtConfirm = passwordBox("txtConfirm", this);
    cmdOK = makeButton("cmdOK", QStringLiteral("OK"), this);
    cmdCancel = makeButton("cmdCancel", QStringLiteral("Cancel"), this);

    auto* form = new QFormLayout;
    addRow(form, QStringLiteral("&Current Password :"), txtCurrent, this);
    addRow(form, QStringLiteral("&New Password :"), txtNew, this);
    addRow(form, QStringLiteral("Con&firm New Password :"), txtConfirm, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttonRow({cmdOK, cmdCancel}));

    // Enter moves down the boxes and changes from the last one.
    connect(txtCurrent, &QLineEdit::returnPressed, this, [this] { txtNew->setFocus(); });
    connect(txtNew, &QLineEdit::returnPressed, this, [this] { txtConfirm->setFocus(); });
    connect(txtConfirm, &QLineEdit::returnPressed, this, &frmChangePassword::change);
    connect(cmdOK, &QPushButton::clicked, this, &frmChangePassword::change);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(420); // room to see how much was typed
    txtCurrent->setFocus();
}

void frmChangePassword::change() {
    // Warns, clears the given boxes and puts focus in the first one; every call passes at least
    // one box, since the first is used without a check.
    const auto refuse = [this](const QString& why, std::initializer_list<QLineEdit*> boxes) {
        Dialogs::message(this, QMessageBox::Warning, why);
        for (QLineEdit* box : boxes)
            box->clear();
        (*boxes.begin())->setFocus();
    };
    // Empty and mismatched new passwords are refused before the throttle and the database are
    // asked at all.
    if (txtNew->text().isEmpty())
        return refuse(QStringLiteral("Please type a new password."), {txtNew, txtConfirm});
    if (txtNew->text() != txtConfirm->text())
        return refuse(QStringLiteral("The new password and its confirmation differ. Please type "
                                     "them again."),
                      {txtNew, txtConfirm});
    const qint64 user = session_.userId();
    if (const QString wait = LoginThrottle::shared().waitText(user); !wait.isEmpty())
        return refuse(wait, {txtCurrent});
    // This starting value is never read: if guarded fails the method returns, and otherwise the
    // lambda has set result.
    Login::Change result = Login::Change::WrongPassword;
    if (!guarded(
            this,
            QStringLiteral("The password could not be changed; the old one still "
                           "works."),
            [&] {
                result =
                    Login(session_.db()).changePassword(user, txtCurrent->text(), txtNew->text());
            }))
        return;
    switch (result) {
    case Login::Change::Done:
        LoginThrottle::shared().succeeded(user);
        Dialogs::information(this, QStringLiteral("Your password has been changed."));
        accept();
        return;
    case Login::Change::EmptyPassword:
        // Login can refuse an empty password too, and it is handled the same way as the check
        // above.
        return refuse(QStringLiteral("Please type a new password."), {txtNew, txtConfirm});
    case Login::Change::WrongPassword:
        // Only a wrong current password counts as a failed try; refusals over the new password do
        // not.
        LoginThrottle::shared().failed(user);
        return refuse(QStringLiteral("The current password is not right."), {txtCurrent});
    }
}

// ---------------------------------------------------------------------------

frmRemoveAccount::frmRemoveAccount(Session& session, QWidget* owner)
    : QDialog(owner), session_(session) {
    setObjectName(QStringLiteral("frmRemoveAccount"));
    setWindowTitle(QStringLiteral("Remove My Account"));
    auto* lblInfo = new QLabel(
        QStringLiteral("This deletes your account and everything you wrote in Nookwell, except "
                       "your entries in the public diary. Type your password to go on."),
        this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    txtPass = passwordBox("txtPass", this);
    cmdRemove = makeButton("cmdRemove", QStringLiteral("&Remove"), this);
    cmdCancel = makeButton("cmdCancel", QStringLiteral("Cancel"), this);
    auto* form = new QFormLayout;
    addRow(form, QStringLiteral("&Password :"), txtPass, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblInfo);
    layout->addLayout(form);
    layout->addLayout(buttonRow({cmdRemove, cmdCancel}));
    connect(txtPass, &QLineEdit::returnPressed, this, &frmRemoveAccount::remove);
    connect(cmdRemove, &QPushButton::clicked, this, &frmRemoveAccount::remove);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    txtPass->setFocus();
}

void frmRemoveAccount::remove() {
    const qint64 user = session_.userId();
    // The wait is checked before the confirmation, so a throttled user is never asked to confirm.
    if (const QString wait = LoginThrottle::shared().waitText(user); !wait.isEmpty()) {
        Dialogs::message(this, QMessageBox::Warning, wait);
        return;
    }
    // Anything but Yes, including closing the box, keeps the account.
    if (Dialogs::message(this, QMessageBox::Warning,
                         QStringLiteral("Remove your account and everything you wrote? This "
                                        "cannot be undone."),
                         QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    bool removed = false;
    if (!guarded(this, QStringLiteral("Your account could not be removed; nothing was deleted."),
                 [&] { removed = Login(session_.db()).removeAccount(user, txtPass->text()); }))
        return;
    // Cleared once the check has run, whatever its result; if guarded fails the method returns
    // first and the text stays.
    txtPass->clear();
    if (!removed) {
        LoginThrottle::shared().failed(user);
        Dialogs::message(this, QMessageBox::Warning,
                         QStringLiteral("The password is not right. Nothing was deleted."));
        txtPass->setFocus();
        return;
    }
    LoginThrottle::shared().succeeded(user);
    accept();
}

// ---------------------------------------------------------------------------

frmLock::frmLock(Session& session, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      session_(session) {
    setObjectName(QStringLiteral("frmLock"));
    setWindowTitle(QStringLiteral("Nookwell is Locked"));
    lblUser = new QLabel(this);
    lblUser->setObjectName(QStringLiteral("lblUser"));
    // Plain text, so a user name holding markup is shown as typed.
    lblUser->setTextFormat(Qt::PlainText);
    lblUser->setWordWrap(true);
    lblUser->setText(QStringLiteral("Nookwell is locked for %1. Type the password to go on.")
                         .arg(session.userName()));
    txtPass = passwordBox("txtPass", this);
    lblWait = new QLabel(this);
    lblWait->setObjectName(QStringLiteral("lblWait"));
    lblWait->setWordWrap(true);
    cmdUnlock = makeButton("cmdUnlock", QStringLiteral("&Unlock"), this);
    cmdLogOut = makeButton("cmdLogOut", QStringLiteral("&Log Out"), this);
    auto* form = new QFormLayout;
    addRow(form, QStringLiteral("&Password :"), txtPass, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblUser);
    layout->addLayout(form);
    layout->addWidget(lblWait);
    layout->addLayout(buttonRow({cmdUnlock, cmdLogOut}));
    connect(txtPass, &QLineEdit::returnPressed, this, &frmLock::unlock);
    connect(cmdUnlock, &QPushButton::clicked, this, &frmLock::unlock);
    connect(cmdLogOut, &QPushButton::clicked, this, [this] { done(LogOut); });
    // The wait counts down where the user sees it.
    waitTimer_ = new Timer(this);
    // Every second the wait text is fetched again, so the remaining time counts down; the first
    // call below shows it before the first tick.
    waitTimer_->setInterval(1000);
    connect(waitTimer_, &Timer::timeout, this, &frmLock::showWait);
    waitTimer_->start();
    showWait();
    setMinimumWidth(360);
    txtPass->setFocus();
}

frmLock::~frmLock() = default;

std::unique_ptr<VaultKey> frmLock::takeKey() {
    // Moves the key out: the caller owns it and a second call returns null.
    return std::move(key_);
}

void frmLock::showWait() {
    lblWait->setText(LoginThrottle::shared().waitText(session_.userId()));
    lblWait->setVisible(!lblWait->text().isEmpty());
}

void frmLock::unlock() {
    const qint64 user = session_.userId();
    // Fetches the wait again before checking, so the answer reflects the throttle now rather than
    // at the last tick.
    showWait();
    if (!lblWait->text().isEmpty()) {
        // While a wait is shown, what was typed is discarded unchecked and counts as no try.
        txtPass->clear();
        return;
    }
    std::optional<Unlocked> opened;
    const QString typed = txtPass->text();
    // The box is cleared before the check, so the text stays only in the local copy.
    txtPass->clear();
    if (!guarded(this, QStringLiteral("The password could not be checked."),
                 [&] { opened = Login(session_.db()).unlock(user, typed); }))
        return;
    if (!opened) {
        LoginThrottle::shared().failed(user);
        Dialogs::error(this, QStringLiteral("Invalid Password !"));
        // Refreshed at once, so a wait caused by this wrong try appears without waiting for the
        // timer.
        showWait();
        txtPass->setFocus();
        return;
    }
    LoginThrottle::shared().succeeded(user);
    // Kept until takeKey is called; done(Opened) ends the dialog with that result.
    key_ = std::move(opened->key);
    done(Opened);
}

void frmLock::closeEvent(QCloseEvent* event) {
    // Closing the window is refused: the session stays locked until the password is right or the
    // user logs out.
    event->ignore();
}

void frmLock::keyPressEvent(QKeyEvent* event) {
    // Escape would leave the program open to anyone.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    // Any other key, Enter included, goes to the normal dialog handling.
    QDialog::keyPressEvent(event);
}

} // namespace nw
