#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace nw {

// "Connect to a Household Server": the server this computer keeps its data
// on, tested before it is kept; or back to this computer's own data.
// Accepted once the choice is kept: the program then starts again on it.
class frmServer : public QDialog {
    Q_OBJECT
public:
    explicit frmServer(QWidget* parent = nullptr);

    // The password typed for the chosen server, for the next start only;
    // never kept.
    QString password() const;

private:
    bool test();
    void connectToServer();
    void useLocalData();

    QLineEdit* txtServer;
    QLineEdit* txtServerPassword;
    QLabel* lblStatus;
    QPushButton* cmdTest;
    QPushButton* cmdConnect;
    QPushButton* cmdLocal;
    QPushButton* cmdCancel;
};

} // namespace nw
