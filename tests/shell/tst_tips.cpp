/*
 * Exercises the tip book and the tip window against small tip files written into a fresh temporary
 * data folder. Each TipBook or frmTip is handed a scripted random source from sequence(), so a
 * test can choose which line is drawn and check it in the book and in the window's lblTipText
 * label. Other cases cover empty and unreadable files, the startup setting that switches tips off,
 * the modal startup window against the single ownerless Quick Tips window, the check box that
 * writes the setting, and closing by keyboard. TempData points Settings at its own file, so each
 * test starts with the setting unset.
 */
#include "data/Settings.h"
#include "shell/TipBook.h"
#include "shell/frmTip.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace nw;

namespace {

// The settings key read and written by the tip window; the tests compare its stored text, "0" or
// "1".
const QString kSetting = QStringLiteral("Options/Show Tips at Startup");

// Writes the whole byte string to a file in the temporary folder and returns its path; a failed
// open or a short write aborts the whole run, since every later check would rest on a file that is
// not there.
QString writeFile(const nwtest::TempData& data, const QString& name, const QByteArray& bytes) {
    const QString path = data.path(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Five lines, each ending in a newline; the tests expect a count of 5, so the final newline adds
// no empty sixth line.
const QByteArray kFiveTips = "First tip\nSecond tip\nThird tip\nFourth tip\nFifth tip\n";

// Gives the numbers it was handed, in turn.
TipBook::Random sequence(QList<double> values) {
    // The index wraps with modulo, so a one-value list returns that value on every draw and a
    // longer list starts over after its last value.
    return [values, i = 0]() mutable { return values.at(i++ % values.size()); };
}

// Collects the visible top-level tip windows, used to prove that a call opened none.
QList<frmTip*> openTipWindows() {
    QList<frmTip*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* tip = qobject_cast<frmTip*>(w); tip && tip->isVisible())
            found << tip;
    return found;
}

} // namespace

class tst_tips : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void randomTipAmongTheLines_data();
    void randomTipAmongTheLines();
    void nextTipMayRepeat();
    void everyLineCountsEmptyOnesToo();
    void emptyFileGivesEmptyTip();
    void missingFileExplainsItself_data();
    void missingFileExplainsItself();
    void switchedOffShowsNothing();
    void startupTipIsModalAndOwned();
    void checkBoxWritesTheSetting();
    void okAndEscClose();
};

// Each row expects index = floor(r × 5) + 1 over the five lines, counted from 1: 0.1999 × 5 =
// 0.9995 still gives 1, 0.2 × 5 = 1.0 gives 2, and 0.9999 × 5 = 4.9995 gives 5.
void tst_tips::randomTipAmongTheLines_data() {
    QTest::addColumn<double>("r");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("tip");
    QTest::newRow("zero") << 0.0 << 1 << "First tip";
    QTest::newRow("just below a fifth") << 0.1999 << 1 << "First tip";
    QTest::newRow("a fifth") << 0.2 << 2 << "Second tip";
    QTest::newRow("middle") << 0.5 << 3 << "Third tip";
    QTest::newRow("almost one") << 0.9999 << 5 << "Fifth tip";
}

void tst_tips::randomTipAmongTheLines() {
    QFETCH(double, r);
    QFETCH(int, index);
    QFETCH(QString, tip);
    nwtest::TempData data;
    const QString path = writeFile(data, QStringLiteral("tips.txt"), kFiveTips);

    // The book and the window each get their own source with the same value, so both must land on
    // the same line.
    TipBook book(sequence({r}));
    QVERIFY(book.LoadTips(path));
    QCOMPARE(book.count(), 5);
    QCOMPARE(book.index(), index);
    QCOMPARE(book.currentTip(), tip);

    frmTip window(nullptr, path, sequence({r}));
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lblTipText"))->text(), tip);
}

void tst_tips::nextTipMayRepeat() {
    nwtest::TempData data;
    const QString path = writeFile(data, QStringLiteral("tips.txt"), kFiveTips);
    frmTip window(nullptr, path, sequence({0.7, 0.7, 0.1}));
    auto* label = window.findChild<QLabel*>(QStringLiteral("lblTipText"));
    QCOMPARE(label->text(), QStringLiteral("Fourth tip"));
    auto* next = window.findChild<QPushButton*>(QStringLiteral("cmdNextTip"));
    next->click();
    QCOMPARE(label->text(), QStringLiteral("Fourth tip"));
    next->click();
    QCOMPARE(label->text(), QStringLiteral("First tip"));
}

void tst_tips::everyLineCountsEmptyOnesToo() {
    nwtest::TempData data;
    // Four lines with Windows line endings and no final newline: the blank second line and the
    // unterminated last line both count.
    const QString path = writeFile(data, QStringLiteral("tips.txt"), "One\r\n\r\nThree \r\nFour");
    TipBook book(sequence({0.3}));
    QVERIFY(book.LoadTips(path));
    QCOMPARE(book.count(), 4);
    QCOMPARE(book.currentTip(), QString()); // the empty second line
    book.ShowRandomTip();
    QCOMPARE(book.currentTip(), QString());
    TipBook last(sequence({0.8}));
    QVERIFY(last.LoadTips(path));
    QCOMPARE(last.currentTip(), QStringLiteral("Four"));
}

void tst_tips::emptyFileGivesEmptyTip() {
    nwtest::TempData data;
    // Records any message requested through Dialogs, so the last check can show that an empty file
    // raises none.
    nwtest::MessageAnswers messages;
    const QString path = writeFile(data, QStringLiteral("tips.txt"), "");
    // Built without a random source; with no lines there is nothing to draw.
    TipBook book;
    QVERIFY(book.LoadTips(path));
    QVERIFY(book.isEmpty());

    frmTip window(nullptr, path);
    auto* label = window.findChild<QLabel*>(QStringLiteral("lblTipText"));
    QCOMPARE(label->text(), QString());
    // Clicking Next on an empty book must keep the label empty.
    window.findChild<QPushButton*>(QStringLiteral("cmdNextTip"))->click();
    QCOMPARE(label->text(), QString());
    QVERIFY(messages.messages.isEmpty());
}

void tst_tips::missingFileExplainsItself_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("no such file") << QStringLiteral("absent.txt");
    QTest::newRow("a folder, not a file") << QStringLiteral("folder");
}

void tst_tips::missingFileExplainsItself() {
    QFETCH(QString, name);
    nwtest::TempData data;
    nwtest::MessageAnswers messages;
    // Made for every row, so the folder row has a directory to point at; the absent row simply
    // names nothing.
    QVERIFY(QDir(data.dir.path()).mkdir(QStringLiteral("folder")));
    const QString expected =
        QStringLiteral("That the TIPOFDAY.TXT file was not found? \r\n\r\nCreate a text file named "
                       "TIPOFDAY.TXT using NotePad with 1 tip per line. Then place it in the same "
                       "directory as the application. ");
    TipBook book;
    // Both a missing path and a directory make LoadTips fail, and the window then shows the help
    // text in its label instead of raising a message.
    QVERIFY(!book.LoadTips(data.path(name)));
    frmTip window(nullptr, data.path(name));
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lblTipText"))->text(), expected);
    QVERIFY(messages.messages.isEmpty());
}

void tst_tips::switchedOffShowsNothing() {
    nwtest::TempData data;
    const QString path = writeFile(data, QStringLiteral("tips.txt"), kFiveTips);
    // Stored as text, the same way the check box writes it.
    Settings::setValue(kSetting, QStringLiteral("0"));

    QVERIFY(!frmTip::showQuickTips(path));
    QVERIFY(openTipWindows().isEmpty());

    // A modal window would still be open when the timer fires.
    QWidget owner;
    owner.show();
    // Stays false unless showAtStartup opened a modal window and ran its loop; if it opened none,
    // it returns at once and processEvents fires the timer with no modal window active.
    bool shown = false;
    QTimer::singleShot(0, &owner, [&shown] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shown = true;
            modal->close();
        }
    });
    frmTip::showAtStartup(&owner, path);
    QCoreApplication::processEvents();
    QVERIFY(!shown);
    // Declining to show must not write the setting back.
    QCOMPARE(Settings::value(kSetting).toString(), QStringLiteral("0"));
}

void tst_tips::startupTipIsModalAndOwned() {
    nwtest::TempData data;
    const QString path = writeFile(data, QStringLiteral("tips.txt"), kFiveTips);
    QWidget owner;
    owner.show();
    QString title;
    QWidget* parent = nullptr;
    // Queued before showAtStartup, whose modal loop runs it: the callback records the window's
    // title and parent, then closes it with Esc, which lets the call return.
    QTimer::singleShot(0, &owner, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            title = modal->windowTitle();
            parent = modal->parentWidget();
            QTest::keyClick(modal, Qt::Key_Escape);
        }
    });
    frmTip::showAtStartup(&owner, path);
    QCOMPARE(title, QStringLiteral("Tip of the Day"));
    QCOMPARE(parent, &owner);

    // "Quick Tips": not modal, no owner.
    QPointer<frmTip> quick = frmTip::showQuickTips(path);
    QVERIFY(quick);
    QVERIFY(quick->isVisible());
    QVERIFY(!quick->isModal());
    QVERIFY(!quick->parentWidget());
    QCOMPARE(frmTip::showQuickTips(path), quick.data()); // no second window
    quick->close();
    // QTRY_VERIFY keeps processing events until the guarded pointer clears, that is until the
    // closed window object has been destroyed.
    QTRY_VERIFY(!quick);
}

void tst_tips::checkBoxWritesTheSetting() {
    nwtest::TempData data;
    // The fresh settings file has no value yet, so the check box's start state and the later "1"
    // come from the window itself.
    QVERIFY(!Settings::value(kSetting).isValid());
    // No tips file is written here; only the check box and the controls' names are under test.
    frmTip window(nullptr, data.path(QStringLiteral("tips.txt")));
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* box = window.findChild<QCheckBox*>(QStringLiteral("chkLoadTipsAtStartup"));
    QVERIFY(box->isChecked());
    // The tip is read as itself; every control has a name.
    const QStringList faults = nwtest::accessibilityFaults(&window);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    QCOMPARE(Settings::value(kSetting).toString(), QStringLiteral("1"));

    // Clicked near the left edge at mid height, where the box's indicator is drawn, rather than at
    // the widget's centre.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    QVERIFY(!box->isChecked());
    QCOMPARE(Settings::value(kSetting).toString(), QStringLiteral("0"));
    QVERIFY(!Settings::showTipsAtStartup());

    // The mnemonic clicks the box the way a mouse does (animated).
    QTest::keyClick(window.windowHandle(), Qt::Key_S, Qt::AltModifier);
    // Polled because the animated click toggles the box only after a short delay.
    QTRY_VERIFY(box->isChecked());
    QCOMPARE(Settings::value(kSetting).toString(), QStringLiteral("1"));
}

void tst_tips::okAndEscClose() {
    nwtest::TempData data;
    // Each key gets a fresh window; focus is put on the check box first, so the key reaches the
    // window from a control that is not a button.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        frmTip window(nullptr, data.path(QStringLiteral("tips.txt")));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.findChild<QCheckBox*>(QStringLiteral("chkLoadTipsAtStartup"))->setFocus();
        // Falls back to the window itself when no widget holds focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget()
                                                    : static_cast<QWidget*>(&window),
                        key);
        QVERIFY(!window.isVisible());
    }
}

QTEST_MAIN(tst_tips)
#include "tst_tips.moc"
