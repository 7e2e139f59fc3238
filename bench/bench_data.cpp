// Data-layer speed: filling a large list, saving rows, the cipher, and the
// cost of a login hash. Run: build/bench/bench_data
#include "data/Passwords.h"
#include "data/Session.h"
#include "data/Tables.h"
#include "data/modCrypt.h"

#include <QTemporaryDir>
#include <QTest>

using namespace nw;

// All benchmarks share one temporary data file, filled once by initTestCase.
class bench_data : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        db_ = openDataFile(dir_.filePath(QStringLiteral("data.mdb")));
        user_ = UserAccounts(*db_).add(QStringLiteral("Bench"), QStringLiteral("x"));
        const UserData rows(*db_, user_);
        // The 20,000 inserts share one transaction, so setup commits once.
        Transaction tx(*db_);
        for (int i = 0; i < 20000; ++i)
            rows.add(tbl::Business::table,
                     {{tbl::Business::Title, QStringLiteral("Title %1").arg(i)},
                      {tbl::Business::Details, QString(200, QLatin1Char('x'))}});
        tx.commit();
    }
    void list20000Rows() {
        const UserData rows(*db_, user_);
        QBENCHMARK {
            QCOMPARE(rows.list(tbl::Business::table).size(), 20000);
        }
    }
    void saveOneRow() {
        const UserData rows(*db_, user_);
        QBENCHMARK {
            rows.save(tbl::Notes::table, 0, {{tbl::Notes::Note, QStringLiteral("n")}});
        }
    }
    void cipherLongText() {
        // The text is built outside the benchmark loop, so only Encrypt is timed.
        const QString text(100000, QLatin1Char('a'));
        QBENCHMARK {
            modCrypt::Encrypt(text, QStringLiteral("914256"));
        }
    }
    void loginHash() {
        QBENCHMARK {
            passwords::hash(QStringLiteral("correct horse"));
        }
    }

private:
    // dir_ is declared before db_, so the database object is destroyed before the temporary
    // directory is removed.
    QTemporaryDir dir_;
    std::unique_ptr<Database> db_;
    qint64 user_ = 0;
};

QTEST_APPLESS_MAIN(bench_data)
#include "bench_data.moc"
