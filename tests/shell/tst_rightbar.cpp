/*
 * Checks the right-hand bar of the main window and the two dialogs it opens, the quick help note
 * and the about box, with Qt Test. Frame builds a real window holding an MDI area with one
 * maximized tool window and the bar, then waits until that window is active, because the help
 * depends on which control holds the focus. Frame::quickHelp presses cmdShow and returns whatever
 * window the bar reports. UrlCatcher replaces the desktop link handler with a recorder, so the
 * link tests can read the opened addresses from a list. The pure layout functions frmHelp::place
 * and rightBarGeometry are tested apart from any window, using table-driven rows.
 */
#include "desktop/Desktop.h"
#include "desktop/HelpText.h"
#include "data/Twips.h"
#include "shell/BuildSettings.h"
#include "shell/RightBar.h"
#include "shell/frmAbout.h"
#include "shell/frmHelp.h"
#include "support/TestSupport.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace nw;

namespace {

// Set on rtfDailyDiary and also compared with the note's text, so the help that is set and the
// help that is expected cannot drift apart.
const QString kDiaryHelp = QStringLiteral(
    "Type Diary Contents Here. Nookwell provides basic Text formatting functions for Daily "
    "Diary. Use Toolbar to Format the Text as per your requirements.");

// A main window in miniature: an MDI area with one tool window, the bar
// on the right.
struct Frame {
    // The bar and area are built first, then the tool window's controls, then the sub-window, and
    // only then is main shown and activated, because the focus tests need a finished, active
    // window.
    explicit Frame(Database& db) {
        main.resize(900, 640);
        auto* layout = new QHBoxLayout(&main);
        layout->setContentsMargins(0, 0, 0, 0);
        area = new QMdiArea;
        // The bar receives the MDI area; the title check below shows the note taking its caption
        // from the active sub-window.
        bar = new RightBar(db, area);
        bar->setObjectName(QStringLiteral("RightBar1"));
        // With a fixed width for the bar and stretch 1 for the area, the area takes all remaining
        // width.
        bar->setFixedWidth(96);
        layout->addWidget(area, 1);
        layout->addWidget(bar);

        tool = new QWidget;
        tool->setWindowTitle(QStringLiteral("Daily Diary"));
        rtf = new QTextEdit;
        rtf->setObjectName(QStringLiteral("rtfDailyDiary"));
        setHelpText(rtf, kDiaryHelp);
        notes = new QLineEdit;
        notes->setObjectName(QStringLiteral("txtNotes"));
        blank = new QLineEdit;
        blank->setObjectName(QStringLiteral("txtBlank"));
        // Only blanks: the row "text of blanks" expects this to count as no help at all.
        setHelpText(blank, QStringLiteral("   "));
        // A composite control: the focus sits in a part, the help on the whole.
        calculator = new QWidget;
        calculator->setObjectName(QStringLiteral("Calculator1"));
        setHelpText(calculator, QStringLiteral("Use Calculator to do simple Calculations."));
        // The display is a child of the calculator, so the focus lands in the child while the help
        // text sits on the parent; quickHelpUsesTheCompositeControlsText expects the parent's
        // text.
        calculatorDisplay = new QLineEdit(calculator);
        new QVBoxLayout(calculator);
        calculator->layout()->addWidget(calculatorDisplay);
        auto* toolLayout = new QVBoxLayout(tool);
        for (QWidget* w : {static_cast<QWidget*>(rtf), static_cast<QWidget*>(notes),
                           static_cast<QWidget*>(blank), calculator})
            toolLayout->addWidget(w);
        // Maximized, so that the tool is the area's one active sub-window.
        area->addSubWindow(tool)->showMaximized();

        main.show();
        main.activateWindow();
        // Focus-based checks mean nothing until the window is active, so the run is aborted
        // instead.
        if (!QTest::qWaitForWindowActive(&main))
            qFatal("main window not active");
    }
    // A missing name aborts the whole run with qFatal rather than failing later on a null pointer.
    QPushButton* button(const char* name) const {
        auto* b = bar->findChild<QPushButton*>(QLatin1String(name));
        if (!b)
            qFatal("no button %s", name);
        return b;
    }
    // A real mouse click, not a direct call, so the focus change it causes is part of what is
    // tested. The result is null when the bar showed nothing.
    frmHelp* quickHelp() {
        QTest::mouseClick(button("cmdShow"), Qt::LeftButton);
        return bar->helpWindow();
    }

    QWidget main;
    QMdiArea* area = nullptr;
    RightBar* bar = nullptr;
    QWidget* tool = nullptr;
    QTextEdit* rtf = nullptr;
    QLineEdit* notes = nullptr;
    QLineEdit* blank = nullptr;
    QWidget* calculator = nullptr;
    QLineEdit* calculatorDisplay = nullptr;
};

struct UrlCatcher {
    UrlCatcher() {
        // Each opened URL is appended, and the handler returns true to report it as opened.
        Desktop::setHandler([this](const QUrl& url) {
            urls << url;
            return true;
        });
    }
    // Resetting to an empty handler stops later code from writing into a destroyed catcher.
    ~UrlCatcher() { Desktop::setHandler({}); }
    QList<QUrl> urls;
};

void click(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

} // namespace

class tst_rightbar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void quickHelpTellsAboutTheFocusedControl();
    void quickHelpUsesTheCompositeControlsText();
    void quickHelpShowsNothingWithoutText_data();
    void quickHelpShowsNothingWithoutText();
    void quickHelpClosesOnAClickOutside();
    void quickHelpPlaceIsInTheUpperLeftQuarter_data();
    void quickHelpPlaceIsInTheUpperLeftQuarter();
    void geometryKeepsTheLogoAtTheBottom_data();
    void geometryKeepsTheLogoAtTheBottom();
    void barLaysOutInPixels();
    void linksGoToTheBuildAddresses_data();
    void linksGoToTheBuildAddresses();
    void aboutBox();
};

void tst_rightbar::quickHelpTellsAboutTheFocusedControl() {
    nwtest::TempData data;
    Frame f(data.db());
    // rtf is focused first, so there is a control to describe after the button has taken the
    // focus.
    f.rtf->setFocus();
    // Reaching the button by keyboard takes the focus away from the text.
    f.button("cmdShow")->setFocus();
    QVERIFY(!f.rtf->hasFocus());

    frmHelp* help = f.quickHelp();
    QVERIFY(help);
    QVERIFY(help->isVisible());
    // The title joins a fixed prefix with the sub-window's title, which is "Daily Diary" here.
    QCOMPARE(help->findChild<QLabel*>(QStringLiteral("lblTitle"))->text(),
             QStringLiteral("Quick Help - Daily Diary"));
    QCOMPARE(help->findChild<QPlainTextEdit*>(QStringLiteral("txtHelp"))->toPlainText(),
             kDiaryHelp);

    // Somewhere in the upper-left quarter of the main window.
    const QRect frame = f.main.frameGeometry();
    // The +1 lets a point on the middle line count, because QRect::contains includes the edges.
    // For a frame 900 wide, the quarter is 451 wide, so x may go from left to left + 450.
    const QRect quarter(frame.topLeft(), QSize(frame.width() / 2 + 1, frame.height() / 2 + 1));
    QVERIFY2(quarter.contains(help->pos()),
             qPrintable(QStringLiteral("%1,%2").arg(help->pos().x()).arg(help->pos().y())));
    help->close();
}

void tst_rightbar::quickHelpUsesTheCompositeControlsText() {
    nwtest::TempData data;
    Frame f(data.db());
    // The focus goes into the inner display, which has no help text of its own.
    f.calculatorDisplay->setFocus();
    frmHelp* help = f.quickHelp();
    QVERIFY(help);
    QCOMPARE(nwtest::find<QPlainTextEdit>(help, "txtHelp")->toPlainText(),
             QStringLiteral("Use Calculator to do simple Calculations."));
    help->close();
}

// The rows cover a control with no help text, one whose text is only blanks, and no tool window at
// all. An empty focus name means no control inside the tool gets the focus.
void tst_rightbar::quickHelpShowsNothingWithoutText_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("closeTool");
    QTest::newRow("control without text") << QStringLiteral("txtNotes") << false;
    QTest::newRow("text of blanks") << QStringLiteral("txtBlank") << false;
    QTest::newRow("no tool window") << QString() << true;
}

void tst_rightbar::quickHelpShowsNothingWithoutText() {
    QFETCH(QString, focus);
    QFETCH(bool, closeTool);
    nwtest::TempData data;
    Frame f(data.db());
    f.rtf->setFocus(); // a control with text had the focus before
    if (!focus.isEmpty())
        f.tool->findChild<QWidget*>(focus)->setFocus();
    if (closeTool)
        f.area->closeAllSubWindows();

    // A null result means the bar showed nothing. The second check makes sure no frmHelp exists
    // among main's children, not even a hidden one.
    QVERIFY(!f.quickHelp());
    QVERIFY(!f.main.findChild<frmHelp*>());
}

void tst_rightbar::quickHelpClosesOnAClickOutside() {
    nwtest::TempData data;
    Frame f(data.db());
    f.rtf->setFocus();
    // QPointer becomes null when the note is deleted, so the checks below prove it is destroyed,
    // not merely hidden.
    QPointer<frmHelp> help = f.quickHelp();
    QVERIFY(help && help->isVisible());

    // The click outside goes to the note first, as the platform does for a popup.
    QTest::mouseClick(help, Qt::LeftButton, {}, QPoint(-20, help->height() + 20));
    QTRY_VERIFY(!help);

    // A second request opens it again.
    QPointer<frmHelp> again = f.quickHelp();
    QVERIFY(again && again->isVisible());

    // Another window taking the activation ends it as well.
    QWidget other;
    other.show();
    other.activateWindow();
    QTRY_VERIFY(!again);
}

void tst_rightbar::quickHelpPlaceIsInTheUpperLeftQuarter_data() {
    // The ratios r1 and r2 in [0, 1) choose a point in the upper-left quarter of the rectangle. An
    // 800×600 rectangle at (100, 50) has a 400×300 quarter, so the middle row lands at (300, 200).
    QTest::addColumn<double>("r1");
    QTest::addColumn<double>("r2");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("corner") << 0.0 << 0.0 << QPoint(100, 50);
    QTest::newRow("middle") << 0.5 << 0.5 << QPoint(100 + 200, 50 + 150);
    // 0.999 × 400 = 399.6 and 0.999 × 300 = 299.7 give 399 and 299: the fraction is dropped, not
    // rounded, so the point stays inside the quarter.
    QTest::newRow("almost one") << 0.999 << 0.999 << QPoint(100 + 399, 50 + 299);
}

void tst_rightbar::quickHelpPlaceIsInTheUpperLeftQuarter() {
    QFETCH(double, r1);
    QFETCH(double, r2);
    QFETCH(QPoint, expected);
    QCOMPARE(frmHelp::place(QRect(100, 50, 800, 600), r1, r2), expected);
}

void tst_rightbar::geometryKeepsTheLogoAtTheBottom_data() {
    // The rows are shorter, larger and narrower-taller than the usual size used on the next lines.
    QTest::addColumn<QSize>("bar");
    QTest::newRow("short") << QSize(1440, 6000);
    QTest::newRow("wide") << QSize(2000, 9000);
    QTest::newRow("narrow and tall") << QSize(1200, 14000);
}

void tst_rightbar::geometryKeepsTheLogoAtTheBottom() {
    QFETCH(QSize, bar);
    // The reference layout that every other size is compared with.
    const RightBarGeometry usual = rightBarGeometry(QSize(1440, 10500));
    const RightBarGeometry g = rightBarGeometry(bar);
    // The background fills the bar and the logo frame sits across its bottom,
    // keeping its height.
    QCOMPARE(g.Image3, QRect(QPoint(0, 0), bar));
    // bottom() is top + height − 1, so the frame's last row is the bar's last row.
    QCOMPARE(g.fLogo.bottom(), bar.height() - 1);
    QCOMPARE(g.fLogo.width(), bar.width());
    QCOMPARE(g.fLogo.height(), usual.fLogo.height());
    // Image4 is checked in the logo frame's own coordinates, so it must lie inside the frame.
    QVERIFY(QRect(QPoint(0, 0), g.fLogo.size()).contains(g.Image4));
    // Nothing else moves with the size.
    QCOMPARE(g.Image2, usual.Image2);
    QCOMPARE(g.Image1, usual.Image1);
    QCOMPARE(g.cmdShow, usual.cmdShow);
    QCOMPARE(g.cmdTips, usual.cmdTips);
    QCOMPARE(g.cmdBackup, usual.cmdBackup);
    QCOMPARE(g.cmdContact, usual.cmdContact);
    // The buttons stand in one column, top to bottom, inside the bar.
    const QList<QRect> column{g.cmdShow, g.cmdTips, g.cmdBackup, g.cmdContact};
    // The loop starts at 1, so each button is compared with the first for x and width, and with
    // the one above it for order. The test top > bottom forbids overlap but allows buttons to
    // touch.
    for (qsizetype i = 1; i < column.size(); ++i) {
        QCOMPARE(column[i].x(), column[0].x());
        QCOMPARE(column[i].width(), column[0].width());
        QVERIFY(column[i].top() > column[i - 1].bottom());
    }
    // The buttons do not move with the size, so checking the last one against the usual rectangle
    // covers every row.
    QVERIFY(QRect(0, 0, 1440, 10500).contains(g.cmdContact));
}

void tst_rightbar::barLaysOutInPixels() {
    nwtest::TempData data;
    QMdiArea area;
    RightBar bar(data.db(), &area);
    bar.resize(96, 700);
    bar.show();
    auto* logo = nwtest::find<QFrame>(&bar, "fLogo");
    // A bar 700 high has its last row at 699.
    QCOMPARE(logo->geometry().bottom(), 699);
    QCOMPARE(logo->width(), 96);
    QCOMPARE(nwtest::find<QWidget>(&bar, "Image3")->geometry(), bar.rect());
    // At 96 dpi a twip is a fifteenth of a pixel.
    auto* show = nwtest::find<QPushButton>(&bar, "cmdShow");
    auto* backup = nwtest::find<QPushButton>(&bar, "cmdBackup");
    // Exact pixel rectangles are checked only when both logical DPIs are 96; on other screens only
    // the containment check below runs.
    if (qFuzzyCompare(bar.logicalDpiX(), 96.0) && qFuzzyCompare(bar.logicalDpiY(), 96.0)) {
        QCOMPARE(show->geometry(), QRect(8, 208, 81, 25));
        QCOMPARE(backup->geometry(), QRect(8, 304, 81, 25));
    }
    QVERIFY(bar.rect().contains(show->geometry()));
    QCOMPARE(backup->text(), QStringLiteral("Backup "));
}

void tst_rightbar::linksGoToTheBuildAddresses_data() {
    // window chooses the host widget and control the object to click. The addresses come from the
    // build settings macros, so the expectations follow the build.
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QUrl>("expected");
    const QUrl site(QStringLiteral(NOOKWELL_WEB_SITE));
    QTest::newRow("Contact Us") << "RightBar"
                                << "cmdContact"
                                << QUrl(QStringLiteral("mailto:" NOOKWELL_SUPPORT_MAIL));
    QTest::newRow("logo") << "RightBar"
                          << "Image4" << site;
    QTest::newRow("product picture") << "frmAbout"
                                     << "Image1" << QUrl(QStringLiteral(NOOKWELL_PRODUCT_PAGE));
    QTest::newRow("maker picture") << "frmAbout"
                                   << "Image2" << site;
    QTest::newRow("web address") << "frmAbout"
                                 << "Label2" << site;
}

void tst_rightbar::linksGoToTheBuildAddresses() {
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QUrl, expected);
    nwtest::TempData data;
    // Collects any message boxes; a working link must raise none.
    nwtest::MessageAnswers messages;
    UrlCatcher catcher;
    QMdiArea area;
    RightBar bar(data.db(), &area);
    bar.resize(96, 700);
    frmAbout about;
    QWidget* host = window == QLatin1String("RightBar") ? static_cast<QWidget*>(&bar) : &about;
    host->show();
    // The host must pass the accessibility checks before any click; on failure the faults are
    // printed one per line.
    const QStringList faults = nwtest::accessibilityFaults(host);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    auto* target = host->findChild<QWidget*>(control);
    QVERIFY(target);
    click(target);
    // Exactly one URL, so a single click opens the link exactly once.
    QCOMPARE(catcher.urls, QList<QUrl>{expected});
    QVERIFY(messages.messages.isEmpty());

    // The same link by keyboard.
    if (target->focusPolicy() & Qt::TabFocus) {
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Space);
        QCOMPARE(catcher.urls.size(), 2);
        QCOMPARE(catcher.urls.last(), expected);
    }
}

void tst_rightbar::aboutBox() {
    frmAbout about;
    QCOMPARE(about.windowTitle(), QStringLiteral("About MyApp"));
    QCOMPARE(about.findChild<QLabel*>(QStringLiteral("Label2"))->text(),
             QStringLiteral(NOOKWELL_WEB_SITE));
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    // Escape must reject the dialog. It is then shown again so that Return can be checked to
    // accept it, with result() read after each key.
    QTest::keyClick(&about, Qt::Key_Escape);
    QVERIFY(!about.isVisible());
    QCOMPARE(about.result(), int(QDialog::Rejected));

    about.show();
    QTest::keyClick(&about, Qt::Key_Return);
    QVERIFY(!about.isVisible());
    QCOMPARE(about.result(), int(QDialog::Accepted));
}

QTEST_MAIN(tst_rightbar)
#include "tst_rightbar.moc"
