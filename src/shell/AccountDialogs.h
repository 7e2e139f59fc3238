#pragma once

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace nw {

class Session;
class Timer;
class VaultKey;

// "Change Password": the current password, the new one twice. A refusal
// says why and keeps the dialog open; only the password boxes concerned
// are emptied.
class frmChangePassword : public QDialog {
    Q_OBJECT
public:
    frmChangePassword(Session& session, QWidget* owner);

private:
    void change();

    Session& session_;
    QLineEdit* txtCurrent = nullptr;
    QLineEdit* txtNew = nullptr;
    QLineEdit* txtConfirm = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
};

// "Remove My Account": the password, then a last question. Accepted once
// the account and everything private of it are gone.
class frmRemoveAccount : public QDialog {
    Q_OBJECT
public:
    frmRemoveAccount(Session& session, QWidget* owner);

private:
    void remove();

    Session& session_;
    QLineEdit* txtPass = nullptr;
    QPushButton* cmdRemove = nullptr;
    QPushButton* cmdCancel = nullptr;
};

// The prompt of a locked program: the same user's password unlocks it (and
// gives the vault key back); "Log Out" leads to the full log out. Wrong
// passwords in a row slow the next tries.
class frmLock : public QDialog {
    Q_OBJECT
public:
    enum Outcome { Opened = QDialog::Accepted + 1, LogOut };

    frmLock(Session& session, QWidget* owner);

    // The vault key the password opened (none when the vault is damaged).
    std::unique_ptr<VaultKey> takeKey();
    ~frmLock() override;

    // Only the password or "Log Out" end it: Escape and the window
    // manager's close do nothing.
    void reject() override {}

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void unlock();
    void showWait();

    Session& session_;
    std::unique_ptr<VaultKey> key_;
    QLabel* lblUser = nullptr;
    QLineEdit* txtPass = nullptr;
    QLabel* lblWait = nullptr;
    QPushButton* cmdUnlock = nullptr;
    QPushButton* cmdLogOut = nullptr;
    Timer* waitTimer_ = nullptr;
};

} // namespace nw
