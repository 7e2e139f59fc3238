#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace nw {

class Database;

// "Connect to a Household Server": the server this computer keeps its data
// on, tested before it is kept; or back to this computer's own data.
// Accepted once the choice is kept: the program then starts again on it.
class frmServer : public QDialog {
    Q_OBJECT
public:
    // `local`: the data this program runs on, when it is data.mdb; it can
    // then be moved to the server.
    explicit frmServer(Database* local, QWidget* parent = nullptr);

    // The password for the chosen server, for the next start: the one typed
    // in the Password box, else the one the address holds. Never kept in
    // the settings; in libpq's password file when the user asks for that.
    QString password() const;

private:
    bool test();
    void connectToServer();
    void useLocalData();
    void moveLocalData();

    QLineEdit* txtServer;
    QLineEdit* txtServerPassword;
    QCheckBox* chkRememberPassword;
    QLabel* lblStatus;
    QPushButton* cmdTest;
    QPushButton* cmdConnect;
    QPushButton* cmdLocal;
    QPushButton* cmdCancel;
    QPushButton* cmdMove;
    Database* local_;
};

} // namespace nw
