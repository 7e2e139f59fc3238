/*
 * Runs the dialog that chooses where this computer's data lives. An address and password are
 * tested with datachoice::check, and only an address that passes is stored with datachoice::keep
 * before the dialog is accepted. "Use This Computer's Data" stores an empty address instead. The
 * password is never handed to keep; it stays in its field, where password() reads it once the
 * dialog has closed. Both Test and Connect show check's message in lblStatus.
 */
#include "core/frmServer.h"

#include "core/Commands.h"
#include "core/DataChoice.h"
#include "core/Dialogs.h"
#include "core/PgDatabase.h"
#include "core/Settings.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace nw {

frmServer::frmServer(QWidget* parent) : QDialog(parent) {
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
    // Starts from the address already stored, so reopening the dialog shows the current choice.
    txtServer->setText(Settings::householdServer());
    txtServerPassword = new QLineEdit;
    txtServerPassword->setObjectName(QStringLiteral("txtServerPassword"));
    txtServerPassword->setAccessibleName(QStringLiteral("Password"));
    txtServerPassword->setEchoMode(QLineEdit::Password);
    txtServerPassword->setPlaceholderText(QStringLiteral("when the address has none"));

    lblStatus = new QLabel;
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    lblStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblStatus->setMinimumHeight(48);
    lblStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Enter belongs to the boxes: the address moves on, the password
    // connects.
    cmdTest = makeButton("cmdTest", QStringLiteral("&Test"), this);
    cmdConnect = makeButton("cmdConnect", QStringLiteral("C&onnect"), this);
    cmdLocal = makeButton("cmdLocal", QStringLiteral("Use This Computer's &Data"), this);
    cmdCancel = makeButton("cmdCancel", QStringLiteral("Cancel"), this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Server address:"), txtServer);
    form->addRow(QStringLiteral("&Password:"), txtServerPassword);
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
    layout->addLayout(buttons);
    // Width 560; the height is whatever the layout prefers.
    resize(560, sizeHint().height());
    txtServer->setFocus();

    // Enter in the address moves on to the password instead of connecting, and Enter in the
    // password connects.
    connect(txtServer, &QLineEdit::returnPressed, this, [this] { txtServerPassword->setFocus(); });
    connect(txtServerPassword, &QLineEdit::returnPressed, this, &frmServer::connectToServer);
    connect(cmdTest, &QPushButton::clicked, this, [this] { test(); });
    connect(cmdConnect, &QPushButton::clicked, this, &frmServer::connectToServer);
    connect(cmdLocal, &QPushButton::clicked, this, &frmServer::useLocalData);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString frmServer::password() const {
    return txtServerPassword->text();
}

// check runs on this thread and holds up the event loop until it returns, so the label is
// repainted at once to show "Connecting…" during the wait. Returns whether check found the server
// usable.
bool frmServer::test() {
    lblStatus->setText(QStringLiteral("Connecting…"));
    lblStatus->repaint();
    const datachoice::ServerCheck found =
        datachoice::check(txtServer->text().trimmed(), txtServerPassword->text());
    lblStatus->setText(found.message);
    return found.usable;
}

// Tests again even after Test was pressed, so the address kept is one that has just passed. The
// same trimmed text goes to both check and keep.
void frmServer::connectToServer() {
    if (!test())
        return;
    if (!datachoice::keep(txtServer->text().trimmed())) {
        Dialogs::error(this, QStringLiteral("The server could not be kept in this computer's "
                                            "settings; nothing was changed."));
        return;
    }
    accept();
}

// The password is cleared so that password() gives nothing when local data is chosen. An empty
// address is kept.
void frmServer::useLocalData() {
    txtServerPassword->clear();
    if (!datachoice::keep({})) {
        Dialogs::error(this, QStringLiteral("The choice could not be kept in this computer's "
                                            "settings; nothing was changed."));
        return;
    }
    accept();
}

} // namespace nw
