// The login of a user with a vault: the password is proved by opening the
// vault key, so it should cost one Argon2id derivation (the first row) and
// only a few milliseconds more (the second). The sign-up derives twice.
// Run: build/bench/bench_login
#include "data/DataFile.h"
#include "data/Passwords.h"
#include "data/Session.h"
#include "data/Vault.h"

#include <QTemporaryDir>
#include <QTest>

using namespace nw;

class bench_login : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        session_ =
            std::make_unique<Session>(openDataFile(dir_.filePath(QStringLiteral("data.mdb"))));
        user_ = Login(session_->db()).signUp(QStringLiteral("Bench"), kPassword);
        wrapped_ = VaultKey::generate()->wrap(kPassword);
    }

    void oneDerivation() {
        QBENCHMARK {
            QVERIFY(VaultKey::unwrap(wrapped_, kPassword));
        }
    }

    void loginWithTheVault() {
        QBENCHMARK {
            QVERIFY(Login(session_->db()).unlock(user_, kPassword));
        }
    }

    void wrongPassword() {
        QBENCHMARK {
            QVERIFY(!Login(session_->db()).unlock(user_, QStringLiteral("wrong")));
        }
    }

private:
    const QString kPassword = QStringLiteral("correct horse battery");
    QTemporaryDir dir_;
    std::unique_ptr<Session> session_;
    qint64 user_ = 0;
    QString wrapped_;
};

QTEST_GUILESS_MAIN(bench_login)
#include "bench_login.moc"
