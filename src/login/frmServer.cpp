/*
 * Lets the person choose where this computer's data lives: on a household server, or in the local
 * file. test checks the address and password and reports in lblStatus whether they can be used.
 * connectToServer tests, keeps the address, may remember the password, and accepts. moveLocalData
 * tests, asks, copies the local data to the server while showing progress, then goes on through
 * connectToServer. useLocalData keeps an empty choice and accepts. password() gives the login
 * dialog the server password for this start.
 */
#include "login/frmServer.h"

#include "desktop/Commands.h"
#include "data/DataChoice.h"
#include "data/DataFile.h"
#include "data/Database.h"
#include "desktop/Dialogs.h"
#include "data/MoveData.h"
#include "data/ServerAddress.h"
#include "data/Settings.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace nw {

// local_ may be null, and then the move button is hidden.
frmServer::frmServer(Database* local, QWidget* parent) : QDialog(parent), local_(local) {
    setObjectName(QStringLiteral("frmServer"));
    setWindowTitle(QStringLiteral("Connect to a Household Server"));

    auto* intro = new QLabel(QStringLiteral(
        "Keep this computer's data on the household's server, shared by every computer of "
        "the home. The server's address comes from whoever made it (scripts/server prints it)."));
    intro->setWordWrap(true);

    txtServer = new QLineEdit;
    txtServer->setObjectName(QStringLiteral("txtServer"));
    txtServer->setAccessibleName(QStringLiteral("Server address"));
    txtServer->setPlaceholderText(QStringLiteral("postgresql://nookwell@homeserver/nookwell"));
    // The box starts with the server kept in the settings.
    txtServer->setText(Settings::householdServer());
    txtServerPassword = new QLineEdit;
    txtServerPassword->setObjectName(QStringLiteral("txtServerPassword"));
    txtServerPassword->setAccessibleName(QStringLiteral("Password"));
    txtServerPassword->setEchoMode(QLineEdit::Password);
    txtServerPassword->setPlaceholderText(QStringLiteral("when the address has none"));
    chkRememberPassword = new QCheckBox(tr("&Remember the password on this computer"));
    chkRememberPassword->setObjectName(QStringLiteral("chkRememberPassword"));
    chkRememberPassword->setAccessibleName(tr("Remember the password on this computer"));
    chkRememberPassword->setAccessibleDescription(
        tr("Kept in the PostgreSQL password file (~/.pgpass), readable by you only, so "
           "Nookwell does not ask for it at every start."));
    // The tooltip repeats the accessible description, so the mouse shows what a screen reader
    // says.
    chkRememberPassword->setToolTip(chkRememberPassword->accessibleDescription());

    lblStatus = new QLabel;
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    // The message can be selected, so a connection error can be copied.
    lblStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblStatus->setMinimumHeight(48);
    lblStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Enter belongs to the boxes: the address moves on, the password
    // connects.
    cmdTest = makeButton("cmdTest", QStringLiteral("&Test"), this);
    cmdConnect = makeButton("cmdConnect", QStringLiteral("C&onnect"), this);
    cmdLocal = makeButton("cmdLocal", QStringLiteral("Use This Computer's &Data"), this);
    cmdCancel = makeButton("cmdCancel", QStringLiteral("Cancel"), this);
    cmdMove =
        makeButton("cmdMove", QStringLiteral("&Move this computer's data to the server"), this);
    cmdMove->setVisible(local_ != nullptr);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Server address:"), txtServer);
    form->addRow(QStringLiteral("&Password:"), txtServerPassword);
    form->addRow(QString(), chkRememberPassword);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdLocal);
    buttons->addStretch();
    buttons->addWidget(cmdTest);
    buttons->addWidget(cmdConnect);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(lblStatus);
    layout->addWidget(cmdMove, 0, Qt::AlignLeft);
    layout->addLayout(buttons);
    // The dialog is 560 pixels wide and as tall as its layout asks.
    resize(560, sizeHint().height());
    txtServer->setFocus();

    connect(txtServer, &QLineEdit::returnPressed, this, [this] { txtServerPassword->setFocus(); });
    connect(txtServerPassword, &QLineEdit::returnPressed, this, &frmServer::connectToServer);
    // The button ignores what test returns; the status label already says it.
    connect(cmdTest, &QPushButton::clicked, this, [this] { test(); });
    connect(cmdConnect, &QPushButton::clicked, this, &frmServer::connectToServer);
    connect(cmdLocal, &QPushButton::clicked, this, &frmServer::useLocalData);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdMove, &QPushButton::clicked, this, &frmServer::moveLocalData);
}

QString frmServer::password() const {
    // A password typed in the box wins; otherwise the one written in the address is used. The
    // result is empty when the address cannot be parsed or holds no password.
    if (!txtServerPassword->text().isEmpty())
        return txtServerPassword->text();
    const auto address = parseServer(txtServer->text().trimmed());
    return address ? address->password : QString();
}

bool frmServer::test() {
    lblStatus->setText(QStringLiteral("Connecting…"));
    // The label is repainted at once, so "Connecting…" is on screen while the check blocks.
    lblStatus->repaint();
    const datachoice::ServerCheck found =
        datachoice::check(txtServer->text().trimmed(), txtServerPassword->text());
    lblStatus->setText(found.message);
    return found.usable;
}

void frmServer::connectToServer() {
    if (!test())
        return;
    // The choice is kept only after a test has passed; if it cannot be kept, the dialog stays
    // open.
    if (!datachoice::keep(txtServer->text().trimmed())) {
        Dialogs::error(this, QStringLiteral("The server could not be kept in this computer's "
                                            "settings; nothing was changed."));
        return;
    }
    // The choice is kept: a password that cannot be is said, and this
    // start still hands it on.
    if (chkRememberPassword->isChecked() && !password().isEmpty()) {
        const QString failure =
            datachoice::rememberPassword(txtServer->text().trimmed(), password());
        if (!failure.isEmpty())
            Dialogs::message(this, QMessageBox::Warning,
                             tr("The password could not be remembered on this computer; "
                                "Nookwell will ask for it at its next start.\n\n") +
                                 failure);
    }
    // Once accepted, the caller reads password() to use for this start.
    accept();
}

void frmServer::moveLocalData() {
    // The address is tested before the question, so a bad address is reported and nothing is
    // asked.
    if (!local_ || !test())
        return;
    if (Dialogs::message(this, QMessageBox::Question,
                         QStringLiteral("Copy every user's data of this computer to the server? "
                                        "This computer's own file stays as it is."),
                         QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    QProgressDialog progress(QStringLiteral("Moving this computer's data to the server…"),
                             QStringLiteral("Cancel"), 0, 100, this);
    progress.setWindowTitle(QStringLiteral("Nookwell"));
    progress.setWindowModality(Qt::WindowModal);
    // The progress window blocks only its parent, and shows only when the move takes longer than
    // half a second.
    progress.setMinimumDuration(500);
    const bool moved = guarded(this, QStringLiteral("Nothing was moved to the server."), [&] {
        auto server = openServer(txtServer->text().trimmed(), txtServerPassword->text());
        moveToServer(*local_, *server, [&progress](qint64 done, qint64 total) {
            // The maximum is held to at most 1,000,000,000, so that it fits an int.
            progress.setMaximum(int(std::min<qint64>(total, 1'000'000'000)));
            progress.setValue(int(std::min(done, total)));
            // Events are handled here, so the progress paints and a press of Cancel is seen; the
            // callback returns false once Cancel was pressed.
            QCoreApplication::processEvents();
            return !progress.wasCanceled();
        });
    });
    // The progress window is closed before any message appears.
    progress.reset();
    if (!moved)
        return;
    Dialogs::information(this, QStringLiteral("Everything of this computer is now on the server. "
                                              "Nookwell starts again on it."));
    // The same path as Connect: test again, keep the address, and accept.
    connectToServer();
}

void frmServer::useLocalData() {
    // The box is cleared, so no password typed there is handed on when the local data is chosen.
    txtServerPassword->clear();
    // An empty address is kept as the choice of this computer's own data.
    if (!datachoice::keep({})) {
        Dialogs::error(this, QStringLiteral("The choice could not be kept in this computer's "
                                            "settings; nothing was changed."));
        return;
    }
    accept();
}

} // namespace nw
