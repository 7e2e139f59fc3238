// A record list window filled with 10,000 rows, against a plain read of the
// same rows: the window should cost a small factor of the read.
// Run: build/bench/bench_recordlist
#include "core/DataFile.h"
#include "core/Session.h"
#include "safe/frmBusiness.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace nw;

class bench_recordlist : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        session_ =
            std::make_unique<Session>(openDataFile(dir_.filePath(QStringLiteral("data.mdb"))));
        const qint64 user =
            UserAccounts(session_->db()).add(QStringLiteral("Bench"), QStringLiteral("x"));
        session_->logIn(user, QStringLiteral("Bench"));
        Transaction tx(session_->db());
        for (int i = 0; i < 10000; ++i)
            session_->data().add(tbl::Business::table,
                                 {{tbl::Business::Title, QStringLiteral("Client %1").arg(i)},
                                  {tbl::Business::Details, QString(200, QLatin1Char('x'))}});
        tx.commit();
    }
    void plainRead() {
        QBENCHMARK {
            QCOMPARE(session_->data().list(tbl::Business::table).size(), 10000);
        }
    }
    void windowLoad() {
        QWidget owner;
        const ToolContext context{*session_, &owner, {}};
        frmBusiness window(context);
        window.resize(1000, 700);
        window.show();
        QBENCHMARK {
            window.LoadBusiness();
        }
        QCOMPARE(window.findChild<QAbstractItemView*>()->model()->rowCount(), 10000);
    }
    void windowOpenAndPaint() {
        QWidget owner;
        const ToolContext context{*session_, &owner, {}};
        QBENCHMARK {
            frmBusiness window(context);
            window.resize(1000, 700);
            window.show();
            QCoreApplication::processEvents();
        }
    }

private:
    QTemporaryDir dir_;
    std::unique_ptr<Session> session_;
};

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench_recordlist bench;
    return QTest::qExec(&bench, argc, argv);
}

#include "bench_recordlist.moc"
