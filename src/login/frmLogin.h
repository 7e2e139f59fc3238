#pragma once

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace nw {

class Session;

// The first window: pick a user and type the password, or sign up.
class frmLogin : public QDialog {
    Q_OBJECT
public:
    explicit frmLogin(Session& session, QWidget* parent = nullptr);

    // What exec() returns when the person chose other data ("Connect to a
    // household server…"): the program starts again on it.
    static constexpr int DataChosen = 2;
    // The password typed for the chosen server, for that start only.
    QString serverPassword;

    // The picked row (window-level values of the list).
    qint64 SelectedUserID = 0;
    QString SelectedUserName;

    void LoadUsers();
    // After a log out: nothing the last person typed is left, and the list
    // is read again (an account may be gone).
    void readyForNextPerson();

Q_SIGNALS:
    void loggedIn();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void pickUser();
    void validate();
    void newUser();
    void signUp();
    void showFrame(QGroupBox* frame);
    void chooseServer();

    Session& session_;
    QGroupBox* fLogOn;
    QGroupBox* fPassword;
    QGroupBox* fNewUser;
    QListWidget* lstUsers;
    QPushButton* cmdClose;
    QPushButton* cmdNewUser;
    QLineEdit* txtPass;
    QPushButton* cmdValidate;
    QLineEdit* txtUserName;
    QLineEdit* txtPassword;
    QPushButton* cmdSave;
    QPushButton* cmdServer;
};

} // namespace nw
