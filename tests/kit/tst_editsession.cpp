// An edit session's save: written at the version read; a change made
// elsewhere meanwhile is asked about, and each answer keeps what it says.
#include "data/Records.h"
#include "kit/EditSession.h"
#include "support/TestSupport.h"

#include <QTest>
#include <QWidget>

using namespace nw;

namespace {

// The failure text handed to every save; each critical message the session shows must begin with
// it, which is how errors are told apart from questions.
const QString kFailure = QStringLiteral("The entry could not be saved.");

// One stored row as a save sees it. A write naming another version than
// the row's is refused as a store refuses it.
struct Row {
    // A row starts as "stored" at version 1, the same values the session opens with, so a save
    // made before any change elsewhere names the current version.
    QString text = QStringLiteral("stored");
    qint64 version = 1;
    // Counts only writes that landed; a refused write throws before reaching the increment.
    int writes = 0;
};

// Chooses how the write stub fails before it checks versions; None lets the version check decide.
enum class Refusal {
    None,
    AtSameVersion, // refused naming the very version it wrote for
    Other,         // any other failure
};

} // namespace

// These declarations let QTest::addColumn and QFETCH carry the two enums through the data rows.
Q_DECLARE_METATYPE(Refusal)
Q_DECLARE_METATYPE(nw::SaveOutcome)

class tst_editsession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void answers_data();
    void answers();
    void questionAsItIs();
};

// Each row gives the changes made elsewhere, how the stub refuses, the hook's verdict and the
// queued answers, then what the save should return, store, leave loaded and count.
void tst_editsession::answers_data() {
    QTest::addColumn<int>("changesThere"); // before the save, and at each Keep Mine
    QTest::addColumn<Refusal>("refusal");
    QTest::addColumn<int>("matters"); // -1: no hook
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<SaveOutcome>("outcome");
    QTest::addColumn<int>("writes");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("loaded"); // what the session holds after
    QTest::addColumn<int>("rereads");
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("errors");

    // Answers are kept as plain ints in the rows and turned back into standard buttons when
    // queued.
    const int yes = QMessageBox::Yes;
    const int no = QMessageBox::No;
    const int cancel = QMessageBox::Cancel;
    const QString stored = QStringLiteral("stored");
    const QString mine = QStringLiteral("mine");
    const QString theirs = QStringLiteral("theirs");

    // Nothing changed elsewhere, so the first write at version 1 lands: one write and no question.
    QTest::newRow("saved") << 0 << Refusal::None << -1 << QList<int>{} << SaveOutcome::Saved << 1
                           << mine << mine << 0 << 0 << 0;
    // The change before the save makes the write at version 1 fail with the row at version 2; Yes
    // retries at 2 and lands.
    QTest::newRow("changed there, Keep Mine writes over it")
        << 1 << Refusal::None << -1 << QList<int>{yes} << SaveOutcome::Saved << 1 << mine << mine
        << 0 << 1 << 0;
    // Trace: the write at 1 fails and moves the row to 3 while asking; Yes retries at 2 and fails
    // again; the second Yes writes at 3. That gives two questions and one write.
    QTest::newRow("changed again meanwhile, asked anew")
        << 2 << Refusal::None << -1 << QList<int>{yes, yes} << SaveOutcome::Saved << 1 << mine
        << mine << 0 << 2 << 0;
    // No reads the row again through the reread callback, so the session holds "theirs" and the
    // row is not written.
    QTest::newRow("Take Theirs reads again, writes nothing")
        << 1 << Refusal::None << -1 << QList<int>{no} << SaveOutcome::TakeTheirs << 0 << theirs
        << theirs << 1 << 1 << 0;
    // The row keeps the change made elsewhere, while the session still holds what it loaded before
    // the save.
    QTest::newRow("Cancel keeps what was typed, writes nothing")
        << 1 << Refusal::None << -1 << QList<int>{cancel} << SaveOutcome::Cancelled << 0 << theirs
        << stored << 0 << 1 << 0;
    // A refusal naming the version just sent produces one error and no question, even though two
    // Yes answers are queued.
    QTest::newRow("refused at the same version: an error, once")
        << 0 << Refusal::AtSameVersion << -1 << QList<int>{yes, yes} << SaveOutcome::Failed << 0
        << stored << stored << 0 << 0 << 1;
    // A general database error is reported once; no retry and no question.
    QTest::newRow("another failure: an error")
        << 0 << Refusal::Other << -1 << QList<int>{} << SaveOutcome::Failed << 0 << stored
        << stored << 0 << 0 << 1;
    // The hook says the change does not matter, so after the failed write at 1 the session writes
    // again without asking.
    QTest::newRow("a change that does not matter: written without asking")
        << 1 << Refusal::None << 0 << QList<int>{} << SaveOutcome::Saved << 1 << mine << mine << 0
        << 0 << 0;
    // Same conflict, but the hook says it matters: the question comes, and Cancel leaves the row
    // as changed elsewhere.
    QTest::newRow("a change that matters: asked")
        << 1 << Refusal::None << 1 << QList<int>{cancel} << SaveOutcome::Cancelled << 0 << theirs
        << stored << 0 << 1 << 0;
}

void tst_editsession::answers() {
    QFETCH(int, changesThere);
    QFETCH(Refusal, refusal);
    QFETCH(int, matters);
    QFETCH(QList<int>, answers);
    QFETCH(SaveOutcome, outcome);
    QFETCH(int, writes);
    QFETCH(QString, stored);
    QFETCH(QString, loaded);
    QFETCH(int, rereads);
    QFETCH(int, questions);
    QFETCH(int, errors);

    QWidget window;
    Row row;
    int reread = 0;
    // The reread callback reopens key 7 from the row as it stands now and counts each reread. It
    // captures the session by reference, so it may run only after the session has been built.
    EditSession<qint64, QString> session(&window, [&] {
        ++reread;
        session.open(7, {row.text, row.version});
    });
    // Opens at the row's starting text and version, before any change elsewhere.
    session.open(7, {row.text, row.version});

    // Each call to changeThere uses up one pending change, turning the row into "theirs" at the
    // next version; once none are left it does nothing.
    int changesLeft = changesThere;
    const auto changeThere = [&] {
        if (changesLeft == 0)
            return;
        --changesLeft;
        row.text = QStringLiteral("theirs");
        ++row.version;
    };
    // The first change lands before the save, so the version the session holds is already behind.
    changeThere();

    // The row's answers are queued in order for the questions the save may ask.
    nwtest::MessageAnswers asked(QMessageBox::Cancel);
    for (int answer : std::as_const(answers))
        asked.setNextAnswer(QMessageBox::StandardButton(answer));

    const QString typed = QStringLiteral("mine");
    int attempts = 0;
    // The write stub returns the new version, which the session must keep for the next save. Five
    // attempts is the cap: a session that kept retrying would end with an error rather than loop.
    const auto write = [&](qint64 seen) -> qint64 {
        if (++attempts > 5)
            throw DbError(QStringLiteral("round and round"));
        if (refusal == Refusal::AtSameVersion)
            throw RowChanged(seen);
        if (refusal == Refusal::Other)
            throw DbError(QStringLiteral("disk full"));
        // A stale version reports the row's current version and, before throwing, makes the next
        // pending change. The row can therefore move again while the user is answering.
        if (seen != row.version) {
            const qint64 now = row.version;
            changeThere(); // while the user answers
            throw RowChanged(now);
        }
        row.text = typed;
        ++row.writes;
        return ++row.version;
    };
    // A negative value passes an empty hook, meaning no hook at all; otherwise the hook reports
    // whether the change matters.
    const EditSessionBase::Matters hook =
        matters < 0 ? EditSessionBase::Matters{} : [matters] { return matters == 1; };

    QCOMPARE(session.save(kFailure, typed, write, hook), outcome);

    QCOMPARE(row.writes, writes);
    QCOMPARE(row.text, stored);
    QCOMPARE(session.loaded(), loaded);
    QCOMPARE(session.key(), qint64(7));
    QCOMPARE(reread, rereads);
    // Only outcomes that wrote or reread must leave the session at the row's current version;
    // Cancel and Failed are not checked.
    if (outcome == SaveOutcome::Saved || outcome == SaveOutcome::TakeTheirs)
        QCOMPARE(session.version(), row.version); // the next save names it
    int questionsAsked = 0;
    int errorsTold = 0;
    // A critical icon marks an error, which must begin with the failure text; any other icon
    // counts as a question.
    for (const MessageRequest& m : std::as_const(asked.messages)) {
        if (m.icon == QMessageBox::Critical) {
            QVERIFY(m.text.startsWith(kFailure));
            ++errorsTold;
        } else {
            ++questionsAsked;
        }
    }
    QCOMPARE(questionsAsked, questions);
    QCOMPARE(errorsTold, errors);
}

// Each answer maps to one result: nothing queued gives Cancel, Yes gives KeepMine and No gives
// TakeTheirs.
void tst_editsession::questionAsItIs() {
    QWidget window;
    nwtest::MessageAnswers asked(QMessageBox::Cancel);
    QCOMPARE(askChangedElsewhere(&window), ChangedAnswer::Cancel);
    asked.setNextAnswer(QMessageBox::Yes);
    QCOMPARE(askChangedElsewhere(&window), ChangedAnswer::KeepMine);
    asked.setNextAnswer(QMessageBox::No);
    QCOMPARE(askChangedElsewhere(&window), ChangedAnswer::TakeTheirs);

    // Each call showed exactly one message; the first is checked for parent, icon, text, buttons
    // and relabelled button texts.
    QCOMPARE(asked.messages.size(), 3);
    const MessageRequest& m = asked.messages.first();
    QCOMPARE(m.parent, &window);
    QCOMPARE(m.icon, QMessageBox::Warning);
    QCOMPARE(m.text, QStringLiteral("Changed on another computer since you opened it\n\n"
                                    "Keep Mine saves what is here over that change; Take Theirs "
                                    "shows what was saved there."));
    QCOMPARE(m.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    const QList<QPair<QMessageBox::StandardButton, QString>> texts{
        {QMessageBox::Yes, QStringLiteral("&Keep Mine")},
        {QMessageBox::No, QStringLiteral("&Take Theirs")}};
    QCOMPARE(m.buttonTexts, texts);
}

QTEST_MAIN(tst_editsession)
#include "tst_editsession.moc"
