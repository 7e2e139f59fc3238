/*
 * Runs the first dialog: pick a user and type the password, or sign up, or choose other data.
 * Three group boxes share one grid cell, and showFrame keeps exactly one of them visible.
 * LoadUsers reads the accounts and shows the list, or shows the sign-up frame when there are none.
 * Picking a user leads to the password frame. validate checks the throttle, unlocks the account,
 * hands the key to the session, emits loggedIn and accepts. chooseServer ends the dialog with
 * DataChosen instead.
 */
#include "login/frmLogin.h"

#include "desktop/Commands.h"
#include "desktop/Dialogs.h"
#include "data/LoginThrottle.h"
#include "data/Passwords.h"
#include "data/Session.h"
#include "desktop/WindowPlacement.h"
#include "login/frmServer.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace nw {

namespace {

// Sets the object name, and the accessible name only when one is given; it returns the same
// pointer, so a widget can be made and named in one expression.
template <class W> W* named(W* widget, const char* name, const QString& accessible = {}) {
    widget->setObjectName(QLatin1String(name));
    if (!accessible.isEmpty())
        widget->setAccessibleName(accessible);
    return widget;
}

// Enter belongs to the text boxes, never to a default button.
QPushButton* button(const char* name, const QString& caption) {
    // The button has no parent yet; it gets one when its layout is set on a widget.
    return makeButton(name, caption, nullptr);
}

QLineEdit* passwordBox(const char* name, const QString& accessible) {
    auto* edit = named(new QLineEdit, name, accessible);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QLabel* label(const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text);
    // The label is tied to its box as its buddy.
    l->setBuddy(buddy);
    return l;
}

} // namespace

frmLogin::frmLogin(Session& session, QWidget* parent)
    : QDialog(parent,
              Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      session_(session) {
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Log In"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/nookwell.svg")));

    fLogOn = named(new QGroupBox(QStringLiteral("User Log In")), "fLogOn");
    lstUsers = named(new QListWidget, "lstUsers", QStringLiteral("Users"));
    // Users show as a static grid of 48-pixel icons with their names wrapped below them.
    lstUsers->setViewMode(QListView::IconMode);
    lstUsers->setIconSize(QSize(48, 48));
    lstUsers->setGridSize(QSize(110, 84));
    lstUsers->setResizeMode(QListView::Adjust);
    lstUsers->setMovement(QListView::Static);
    lstUsers->setWordWrap(true);
    cmdClose = button("cmdClose", QStringLiteral("Close"));
    cmdNewUser = button("cmdNewUser", QStringLiteral("New User"));
    {
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(cmdClose);
        buttons->addWidget(cmdNewUser);
        auto* layout = new QVBoxLayout(fLogOn);
        layout->addWidget(lstUsers);
        layout->addLayout(buttons);
    }

    fPassword = named(new QGroupBox(QStringLiteral("Log In")), "fPassword");
    txtPass = passwordBox("txtPass", QStringLiteral("Password"));
    cmdValidate = button("cmdValidate", QStringLiteral("Validate"));
    {
        auto* layout = new QGridLayout(fPassword);
        layout->setRowStretch(0, 1);
        layout->addWidget(label(QStringLiteral("Password :"), txtPass), 1, 0);
        layout->addWidget(txtPass, 1, 1);
        layout->addWidget(cmdValidate, 2, 1, Qt::AlignRight);
        layout->setRowStretch(3, 1);
    }

    fNewUser = named(new QGroupBox(QStringLiteral("New User")), "fNewUser");
    txtUserName = named(new QLineEdit, "txtUserName", QStringLiteral("Your Full Name"));
    txtPassword = passwordBox("txtPassword", QStringLiteral("Desired Password"));
    cmdSave = button("cmdSave", QStringLiteral("Sign Up"));
    {
        auto* layout = new QGridLayout(fNewUser);
        layout->setRowStretch(0, 1);
        layout->addWidget(label(QStringLiteral("Your Full Name :"), txtUserName), 1, 0);
        layout->addWidget(txtUserName, 1, 1);
        layout->addWidget(label(QStringLiteral("Desired Password :"), txtPassword), 2, 0);
        layout->addWidget(txtPassword, 2, 1);
        layout->addWidget(cmdSave, 3, 1, Qt::AlignRight);
        layout->setRowStretch(4, 1);
    }

    // Below every frame: a computer joining a household sees it before
    // anybody has signed up here.
    cmdServer = button("cmdServer", QStringLiteral("&Connect to a household server…"));
    cmdServer->setFlat(true);

    // The three frames share one place; exactly one is visible.
    auto* layout = new QGridLayout(this);
    // All three frames sit in cell 0,0; showFrame decides which one shows.
    layout->addWidget(fLogOn, 0, 0);
    layout->addWidget(fPassword, 0, 0);
    layout->addWidget(fNewUser, 0, 0);
    layout->addWidget(cmdServer, 1, 0, Qt::AlignLeft);
    setFixedSize(380, 330);
    centreOnScreen(this);

    // Activating an item opens the password frame for it; the row picked is read in pickUser.
    connect(lstUsers, &QListWidget::itemActivated, this, [this] { pickUser(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdNewUser, &QPushButton::clicked, this, &frmLogin::newUser);
    connect(cmdValidate, &QPushButton::clicked, this, &frmLogin::validate);
    connect(txtPass, &QLineEdit::returnPressed, this, &frmLogin::validate);
    connect(txtUserName, &QLineEdit::returnPressed, this, [this] { txtPassword->setFocus(); });
    connect(txtPassword, &QLineEdit::returnPressed, this, &frmLogin::signUp);
    connect(cmdSave, &QPushButton::clicked, this, &frmLogin::signUp);
    connect(cmdServer, &QPushButton::clicked, this, &frmLogin::chooseServer);

    // The users are read last, once every frame and box exists.
    LoadUsers();
}

void frmLogin::chooseServer() {
    Database& db = session_.db();
    // The local database is passed only when the data in use is not shared, and frmServer offers
    // its move button only then.
    frmServer dialog(db.isShared() ? nullptr : &db, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    serverPassword = dialog.password();
    // exec() returns DataChosen (2), and serverPassword holds the password for that start.
    done(DataChosen);
}

void frmLogin::showFrame(QGroupBox* frame) {
    for (QGroupBox* f : {fLogOn, fPassword, fNewUser})
        f->setVisible(f == frame);
}

void frmLogin::LoadUsers() {
    QList<UserAccount> users;
    // guarded returns false when the read failed.
    const bool read = guarded(this, QStringLiteral("The list of users could not be read."),
                              [&] { users = Login(session_.db()).users(); });
    if (!read) {
        // One frame, never all three at once; "New User" stays at hand.
        showFrame(fLogOn);
        cmdNewUser->setFocus();
        return;
    }
    // The list is cleared before it is filled, so that calling this again (after a sign-up or a
    // log out) does not show anybody twice.
    lstUsers->clear();
    const QIcon icon(QStringLiteral(":/icons/user.svg"));
    for (const UserAccount& user : users) {
        auto* item = new QListWidgetItem(icon, user.name, lstUsers);
        // The account's ID rides in the item's UserRole, where pickUser reads it back.
        item->setData(Qt::UserRole, user.id);
    }
    // No accounts yet: the person goes straight to signing up.
    if (users.isEmpty()) {
        showFrame(fNewUser);
        txtUserName->setFocus();
    } else {
        showFrame(fLogOn);
        lstUsers->setCurrentRow(0);
        lstUsers->setFocus();
    }
}

void frmLogin::readyForNextPerson() {
    for (QLineEdit* box : {txtUserName, txtPassword, txtPass})
        box->clear();
    // No earlier pick carries over to the next person.
    SelectedUserID = 0;
    SelectedUserName.clear();
    LoadUsers();
}

void frmLogin::pickUser() {
    QListWidgetItem* item = lstUsers->currentItem();
    if (!item)
        return; // a double click on empty space picks nobody
    SelectedUserName = item->text();
    SelectedUserID = item->data(Qt::UserRole).toLongLong();
    showFrame(fPassword);
    txtPass->setFocus();
}

void frmLogin::validate() {
    // Wrong passwords in a row: the next try waits, and says so.
    if (const QString wait = LoginThrottle::shared().waitText(SelectedUserID); !wait.isEmpty()) {
        txtPass->clear();
        Dialogs::message(this, QMessageBox::Warning, wait);
        return;
    }
    const QString typed = txtPass->text();
    std::optional<Unlocked> opened;
    if (!guarded(this, QStringLiteral("The password could not be checked."),
                 [&] { opened = Login(session_.db()).unlock(SelectedUserID, typed); }))
        return;
    // The typed password is cleared before any question or error is shown.
    txtPass->clear();
    if (opened) {
        // Only a damaged vault key is asked about; if the renewal fails, the log-in still goes on
        // with the key that unlock returned.
        if (opened->keyDamaged &&
            Dialogs::message(this, QMessageBox::Warning,
                             QStringLiteral("Your password vault cannot be opened: its key is "
                                            "damaged. Everything else opens as usual.\n\n"
                                            "Start a new, empty vault? The passwords saved so far "
                                            "stay as they are, but cannot be read."),
                             QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
            guarded(this, QStringLiteral("A new vault could not be made."),
                    [&] { opened->key = Login(session_.db()).renewKey(SelectedUserID, typed); });
        // A success clears this user's count of failures in the throttle.
        LoginThrottle::shared().succeeded(SelectedUserID);
        // The key is moved into the session; opened is not read after this.
        session_.logIn(SelectedUserID, SelectedUserName, std::move(opened->key));
        Q_EMIT loggedIn();
        accept();
        return;
    }
    // A wrong password adds to the throttle's count and sends the person back to the list of
    // users.
    LoginThrottle::shared().failed(SelectedUserID);
    Dialogs::error(this, QStringLiteral("Invalid Password !"));
    showFrame(fLogOn);
    lstUsers->setFocus();
}

void frmLogin::newUser() {
    showFrame(fNewUser);
    txtUserName->setFocus();
}

void frmLogin::signUp() {
    // Both boxes must hold text; the check is on the text as typed, with nothing trimmed.
    if (txtUserName->text().isEmpty() || txtPassword->text().isEmpty()) {
        Dialogs::error(this, QStringLiteral("Please fill all the Details"));
        return;
    }
    if (guarded(this, QStringLiteral("You could not be signed up; nothing was saved."),
                [&] { Login(session_.db()).signUp(txtUserName->text(), txtPassword->text()); })) {
        // The next person must not find this password waiting in the box.
        txtPassword->clear();
        // The list is read again, so the new account appears and the log-on frame shows with the
        // first row picked.
        LoadUsers();
    }
}

void frmLogin::keyPressEvent(QKeyEvent* event) {
    // Escape would close the window and so end the program; it does nothing.
    if (event->key() == Qt::Key_Escape) {
        // The key press is accepted here, so QDialog never rejects the dialog on Escape.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace nw
