#pragma once

#include "kit/RecordEditor.h"
#include "kit/RecordList.h"
#include "kit/VaultSecret.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace nw {

class SecretBox;

// One login: title, web address, user name, the password and notes. The
// password is sealed under the user's vault key; the rest is kept as typed.
class frmAddPwd : public RecordEditor, public HoldsVaultSecret {
    Q_OBJECT
public:
    explicit frmAddPwd(const ToolContext& context);
    QString& PasswordID;

    void sealTyped(const VaultKey& key) override;
    void forgetSealed() override { sealedTyped_.clear(); }

protected:
    void loadRecord(const Record& row) override;
    Versioned<qint64> saveRecord(qint64 id, const Fields& fields, qint64 seen) override;

private:
    void openSite();

    QComboBox* cboTitle = nullptr;
    QLineEdit* txtWebsite = nullptr;
    QLineEdit* txtUsername = nullptr;
    SecretBox* txtPass = nullptr;
    QPlainTextEdit* txtDetails = nullptr;
    QPushButton* cmdSiteGo = nullptr;
    QPushButton* cmdUsernameCopy = nullptr;
    QPushButton* cmdPwdCopy = nullptr;
    // The typed password, sealed when the program locked; empty otherwise.
    QString sealedTyped_;
};

// The user's logins as a list of icons; the passwords are never read for it.
class frmPasswords : public RecordListWindow {
    Q_OBJECT
public:
    explicit frmPasswords(const ToolContext& context);
    void LoadPasswords() { Load(); }

    // The vault stays off paper: even the list of sites is nobody's business.
    bool canPrint() const override { return false; }
    std::unique_ptr<QTextDocument> printout() const override { return nullptr; }

protected:
    RecordRow rowFor(const Record& row) const override;
    RecordEditor* createEditor() override { return new frmAddPwd(context()); }

private:
    // A CSV file of another password manager into the vault, each password
    // sealed as it is stored; and the vault out in the clear, once the
    // user proved the password again and was warned.
    void importPasswords();
    void exportPasswords();
    // The login password asked again and checked, wrong tries counted as
    // the login counts them.
    bool passwordConfirmed();
};

} // namespace nw
