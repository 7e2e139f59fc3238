#include <QTest>
class tst_events : public QObject {
    Q_OBJECT
};
QTEST_MAIN(tst_events)
#include "tst_events.moc"
