/*
 * Keeps the user's logins: a list window whose rows show only titles, and an editor that seals the
 * password under the session's vault key before the kit stores the row and opens it again on load.
 * When the vault is locked, saving falls back on a password sealed at lock time through sealTyped,
 * or stores nothing secret. The list window adds CSV import and export to its popup menu; both
 * refuse a locked vault, and export also needs the login password typed again, checked against
 * LoginThrottle, and a warning accepted.
 */
#include "safe/frmPasswords.h"

#include "controls/SecretBox.h"
#include "data/Addresses.h"
#include "data/Database.h"
#include "data/LoginThrottle.h"
#include "data/Passwords.h"
#include "data/Session.h"
#include "data/Vault.h"
#include "desktop/Clipboard.h"
#include "desktop/Commands.h"
#include "desktop/Desktop.h"
#include "desktop/Dialogs.h"
#include "exchange/PasswordCsv.h"
#include "kit/ExchangeCommands.h"
#include "kit/WindowNames.h"

#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>

namespace nw {

namespace Pw = tbl::Passwords;

namespace {

// Only the title column is named in reads, and rowFor uses nothing else.
RecordListDesign passwordsList() {
    return {
        .name = windows::frmPasswords,
        .caption = QStringLiteral("Passwords"),
        .title = QStringLiteral(" Passwords"),
        .list = "lstPasswords",
        .menu = "mnuPasswords",
        .commands = {QStringLiteral("&New Entry"), QStringLiteral("&Edit Entry"),
                     QStringLiteral("&Delete")},
        .table = &Pw::table,
        .reads = {Pw::Title},
        .icon = QStringLiteral(":/icons/password.svg"),
        .help = QStringLiteral("Make a List of your Passwords so you dont have to remember them "
                               "all. Just remember your Diary Password and all others are "
                               "available in a Single Click. Right Click to Add/Edit/Delete "
                               "Passwords."),
    };
}

} // namespace

frmAddPwd::frmAddPwd(const ToolContext& context)
    : RecordEditor({"frmAddPwd", QStringLiteral("Passwords"), QSize(6525, 4950),
                    EditorDesign::Buttons::SaveOnly},
                   Pw::table, context),
      PasswordID(idText()) {
    cboTitle = addEditableCombo(
        "cboTitle", QStringLiteral("Title :"), Pw::Title,
        {QStringLiteral("Yahoo Mail"), QStringLiteral("Hotmail"), QStringLiteral("AOL"),
         QStringLiteral("ATM Password"), QStringLiteral("Car Door Keycode"),
         QStringLiteral("Luggage Combination"), QStringLiteral("ISP Login")});
    // The button pointers start null and are set inside these lambdas, so the connections further
    // down rely on addLine and addSecret having called them before they return.
    txtWebsite =
        addLine("txtWebsite", QStringLiteral("Website :"), Pw::Website, [this](QWidget* line) {
            cmdSiteGo = makeButton("cmdSiteGo", QStringLiteral(">>"), line);
            cmdSiteGo->setAccessibleDescription(QStringLiteral("Opens the website"));
            return cmdSiteGo;
        });
    txtWebsite->setText(QStringLiteral("http://"));
    txtUsername =
        addLine("txtUsername", QStringLiteral("Username :"), Pw::Username, [this](QWidget* line) {
            cmdUsernameCopy = makeButton("cmdUsernameCopy", QStringLiteral("Copy"), line);
            cmdUsernameCopy->setAccessibleDescription(QStringLiteral("Copies the user name"));
            return cmdUsernameCopy;
        });
    txtPass =
        addSecret("txtPass", QStringLiteral("Password :"), Pw::Password, [this](QWidget* line) {
            cmdPwdCopy = makeButton("cmdPwdCopy", QStringLiteral("Copy"), line);
            cmdPwdCopy->setAccessibleDescription(QStringLiteral("Copies the password"));
            return cmdPwdCopy;
        });
    txtDetails = addText("txtDetails", QStringLiteral("Other Details :"), Pw::Details);

    connect(cmdSiteGo, &QPushButton::clicked, this, &frmAddPwd::openSite);
    connect(cmdUsernameCopy, &QPushButton::clicked, this,
            [this] { Clipboard::setText(txtUsername->text()); });
    // The password in clear, but marked as a secret and taken away again.
    connect(cmdPwdCopy, &QPushButton::clicked, this, [this] {
        // An empty box puts nothing on the clipboard, so whatever is already there stays.
        if (!txtPass->text().isEmpty())
            Clipboard::setSecret(txtPass->text());
    });
}

void frmAddPwd::loadRecord(const Record& row) {
    // The kit keeps the stored (sealed) value to know whether the password
    // changed; the box then gets the clear text, or stays empty when the
    // value cannot be read, so that a save leaves it alone.
    RecordEditor::loadRecord(row);
    // Cleared first, so a password that cannot be read leaves the box empty rather than holding
    // the text of the previous record.
    txtPass->setText(QString());
    if (!row.contains(Pw::Password))
        return;
    // The clear text is set only when reveal gives a value; otherwise the user is told why and the
    // box stays empty.
    const auto clear = vault::reveal(context().session.vaultKey(), row.value(Pw::Password));
    if (clear) {
        txtPass->setText(*clear);
        return;
    }
    Dialogs::error(this, QStringLiteral("The password of \"%1\" cannot be read: the stored value "
                                        "is damaged, or your vault is locked. It is kept as it is "
                                        "unless you type a new password and save.")
                             .arg(row.text(Pw::Title).value_or(QString())));
}

Versioned<qint64> frmAddPwd::saveRecord(qint64 id, const Fields& fields, qint64 seen) {
    Fields sealed = fields;
    // Only the Password field is changed. With the vault open it is sealed now. When locked, the
    // text sealed at lock time is used if there is one; an empty box stores a null value; typed
    // text throws DbError, so the base save is never reached and nothing is written.
    for (Field& field : sealed) {
        if (field.column != Pw::Password)
            continue;
        const VaultKey* key = context().session.vaultKey();
        const QString clear = field.value.toString();
        if (key)
            field.value = key->seal(clear);
        else if (!sealedTyped_.isEmpty())
            field.value = sealedTyped_; // locked: sealed while the key was there
        else if (clear.isEmpty())
            field.value = QVariant(); // nothing secret to keep
        else
            throw DbError(QStringLiteral("Your password vault is locked, so no password can be "
                                         "saved in it."));
    }
    return RecordEditor::saveRecord(id, sealed, seen);
}

// Run while the key is still there, so saveRecord can store the typed password after the lock. An
// empty box leaves sealedTyped_ empty, which a later locked save turns into a null value.
void frmAddPwd::sealTyped(const VaultKey& key) {
    const QString clear = txtPass->text();
    sealedTyped_ = clear.isEmpty() ? QString() : key.seal(clear);
}

void frmAddPwd::openSite() {
    // An empty box, or the "http://" it starts with, names nothing to open.
    const QString address = txtWebsite->text();
    if (isBlankAddress(address))
        return;
    Desktop::openAddress(this, address);
}

frmPasswords::frmPasswords(const ToolContext& context)
    : RecordListWindow(passwordsList(), context) {
    LoadPasswords();
    // Import and export go into the list's popup menu, next to the kit's own commands.
    exchanging::addCommands(
        popupMenu(), this, [this] { importPasswords(); }, [this] { exportPasswords(); });
}

void frmPasswords::importPasswords() {
    const VaultKey* key = context().session.vaultKey();
    // Checked before any file is asked for; the key pointer is then captured for the import
    // callback.
    if (!key) {
        Dialogs::error(this, tr("Your password vault is locked, so no password can be imported "
                                "into it."));
        return;
    }
    exchanging::importFile(
        this, {tr("Import Passwords"), QString(), tr("CSV (*.csv);;All Files (*)")},
        tr("The passwords could not be imported; nothing was stored."),
        [this, key](const QString& path) {
            QByteArray bytes = exchange::readFile(path);
            // The file's bytes are zeroed when the lambda ends, whether importPasswords returns or
            // throws.
            const auto forget = qScopeGuard([&bytes] { bytes.fill('\0'); });
            return exchange::importPasswords(context().session.data(), *key, bytes,
                                             exchange::asking([this](int count) {
                                                 return exchanging::askAddDuplicates(this, count);
                                             }));
        },
        [this] { Load(); });
}

void frmPasswords::exportPasswords() {
    const VaultKey* key = context().session.vaultKey();
    if (!key) {
        Dialogs::error(this, tr("Your password vault is locked, so its passwords cannot be "
                                "exported."));
        return;
    }
    // The steps run in this order: open vault, password typed again, warning accepted, and only
    // then the choice of file, so cancelling any step writes nothing.
    if (!passwordConfirmed())
        return;
    if (Dialogs::message(this, QMessageBox::Warning,
                         tr("The file will hold every password of your vault in the clear: "
                            "anyone who can read the file can read them all.\n\nKeep it safe, "
                            "and delete it as soon as you are done with it."),
                         QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    exchanging::exportFile(
        this, {tr("Export Passwords"), QStringLiteral("passwords.csv"), tr("CSV (*.csv)")},
        tr("The passwords could not be exported."), [this, key](const QString& path) {
            exchange::exportPasswords(context().session.data(), *key, path);
        });
}

bool frmPasswords::passwordConfirmed() {
    const qint64 user = context().session.userId();
    // While LoginThrottle asks for a wait, the dialog is not even shown and the export stops.
    if (const QString wait = LoginThrottle::shared().waitText(user); !wait.isEmpty()) {
        Dialogs::message(this, QMessageBox::Warning, wait);
        return false;
    }
    bool typedOne = false;
    QString typed = QInputDialog::getText(
        this, QStringLiteral("Nookwell"),
        tr("Type your Nookwell password to export the passwords of your vault:"),
        QLineEdit::Password, QString(), &typedOne);
    // The typed password is overwritten with zeros on every way out of this method, cancel
    // included.
    const auto forget = qScopeGuard([&typed] { typed.fill(QChar(0)); });
    if (!typedOne)
        return false;
    bool right = false;
    // If the check throws, guarded shows the message and the export stops, without counting a
    // wrong try.
    if (!guarded(this, tr("The password could not be checked."),
                 [&] { right = Login(context().session.db()).check(user, typed); }))
        return false;
    if (!right) {
        // A wrong password counts as a failed login try, so repeated guesses here lead to the same
        // waits as at login.
        LoginThrottle::shared().failed(user);
        Dialogs::error(this, tr("That password is not right; nothing was exported."));
        return false;
    }
    LoginThrottle::shared().succeeded(user);
    return true;
}

RecordRow frmPasswords::rowFor(const Record& row) const {
    return {row.id(), {row.text(Pw::Title).value_or(QString())}};
}

} // namespace nw
