/*
 * Tests the left side bar: four category buttons stacked with the open category's scrolling panel
 * between them, the tool buttons inside each panel, and the pure helpers behind the layout.
 * layoutSideBar, centredLeft and wrappedCaption are checked as functions on plain numbers, and
 * their rows trace worked heights. The other tests build a shown SideBar through shownBar and
 * inspect its real widgets by object name. checkStacked holds the shared rule: walking down the
 * bar, each button and the open panel begin where the one above ends, and the walk ends exactly at
 * the bar's height. Tool presses are observed through the toolChosen signal, whose first argument
 * names a window.
 */
#include "data/Twips.h"
#include "shell/SideBar.h"
#include "shell/SideBarLayout.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <memory>

using nw::SideBar;
using nw::SideBarLayout;
using Tops = std::array<int, SideBarLayout::kTabs>;

// Registers the array with the meta-type system, so QTest columns and QFETCH can carry it.
Q_DECLARE_METATYPE(Tops)

namespace {

// Four buttons of 300 each, so together the buttons take 1200 of the bar.
constexpr Tops kEven{300, 300, 300, 300};

// A shown bar of the given pixel height, as the main window holds it.
std::unique_ptr<SideBar> shownBar(int height = 700) {
    // Only the height is set; the width stays as SideBar chose it, which startsWithDiariesOpen
    // compares with kWidthTwips.
    auto bar = std::make_unique<SideBar>();
    bar->resize(bar->width(), height);
    bar->show();
    // A failed exposure only warns, and the checks then run on whatever geometry the bar has.
    if (!QTest::qWaitForWindowExposed(bar.get()))
        qWarning("side bar not exposed");
    return bar;
}

// Looks up cmdTab0 to cmdTab3 by name and yields null for a name that does not exist.
QPushButton* tab(const SideBar& bar, int i) {
    return bar.findChild<QPushButton*>(QStringLiteral("cmdTab%1").arg(i));
}

QScrollArea* holder(const SideBar& bar, int i) {
    return bar.findChild<QScrollArea*>(QStringLiteral("fHolder%1").arg(i));
}

// The toolbar of category i: the one widget its panel scrolls.
QWidget* toolbarOf(const SideBar& bar, int i) {
    // Only direct children of the scrolled widget are counted. Anything other than exactly one
    // gives null, which checkCentred catches with QVERIFY.
    const QList<QWidget*> inside =
        holder(bar, i)->widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    return inside.size() == 1 ? inside.first() : nullptr;
}

// Walks down the bar: buttons 0..open, the open panel, the other buttons,
// each starting where the one above ends.
void checkStacked(const SideBar& bar, int open) {
    int y = 0;
    for (int i = 0; i < SideBar::kTabs; ++i) {
        QCOMPARE(tab(bar, i)->y(), y);
        QCOMPARE(tab(bar, i)->width(), bar.width());
        y += tab(bar, i)->height();
        if (i == open) {
            QCOMPARE(holder(bar, i)->geometry().top(), y);
            y += holder(bar, i)->height();
        }
    }
    // Ending exactly at the bar's height means there is no gap at the bottom and nothing reaches
    // past it.
    QCOMPARE(y, bar.height());
}

int tabHeight(const SideBar& bar) {
    // The twips constant is converted at the bar's own vertical DPI, so the expectations follow
    // the screen.
    return nw::twipsToPixels(SideBar::kTabHeightTwips, bar.logicalDpiY());
}

QStringList visiblePanels(const SideBar& bar) {
    // Object names of the visible panels, in category order.
    QStringList names;
    for (int i = 0; i < SideBar::kTabs; ++i) {
        if (holder(bar, i)->isVisible())
            names << holder(bar, i)->objectName();
    }
    return names;
}

} // namespace

class tst_SideBar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void layout_data();
    void layout();
    void layoutFillsBar_data();
    void layoutFillsBar();
    void centredLeft();
    void stackedAtEverySize();

    void startsWithDiariesOpen();
    void clickingCategoryRestacks_data();
    void clickingCategoryRestacks();
    void resizeKeepsCategoryAndRefits();
    void toolButtonChoosesWindow_data();
    void toolButtonChoosesWindow();
    void shareMarketIsSwitchedOff();
    void keyboardReachesEveryButton();
    void wrappedCaption_data();
    void wrappedCaption();
    void captionsAreWholeAndReadInEveryPalette_data();
    void captionsAreWholeAndReadInEveryPalette();
};

void tst_SideBar::layout_data() {
    // The inputs are the open index, the bar height, each button's height and the panel's current
    // height. The expected results are the button tops, the panel top and the panel height.
    QTest::addColumn<int>("open");
    QTest::addColumn<int>("barHeight");
    QTest::addColumn<Tops>("heights");
    QTest::addColumn<int>("currentPanel");
    QTest::addColumn<Tops>("tops");
    QTest::addColumn<int>("panelTop");
    QTest::addColumn<int>("panelHeight");

    // With 9000 and four buttons of 300, the panel gets 9000 − 1200 = 7800. It starts under button
    // 0 at 300, so buttons 1 to 3 follow at 300 + 7800 = 8100, 8400 and 8700.
    QTest::newRow("start: Diaries")
        << 0 << 9000 << kEven << 0 << Tops{0, 8100, 8400, 8700} << 300 << 7800;
    QTest::newRow("Organizers") << 1 << 9000 << kEven << 0 << Tops{0, 300, 8400, 8700} << 600
                                << 7800;
    QTest::newRow("Keep It Safe") << 2 << 9000 << kEven << 0 << Tops{0, 300, 600, 8700} << 900
                                  << 7800;
    QTest::newRow("Other Tools") << 3 << 9000 << kEven << 0 << Tops{0, 300, 600, 900} << 1200
                                 << 7800;
    // An exact fit of 1200 leaves a panel height of 0, and the current height of 500 is ignored.
    QTest::newRow("just the buttons")
        << 0 << 1200 << kEven << 500 << Tops{0, 300, 600, 900} << 300 << 0;
    // A bar of 900 is under 1200, so the panel keeps its current 2400. It starts at 900 below
    // buttons 0 to 2, and button 3 lands at 900 + 2400 = 3300, past the bar's end.
    QTest::newRow("too low: panel kept")
        << 2 << 900 << kEven << 2400 << Tops{0, 300, 600, 3300} << 900 << 2400;
    // The same case with a current height of 0: the panel stays empty and the buttons follow each
    // other 300 apart.
    QTest::newRow("too low, never sized")
        << 1 << 500 << kEven << 0 << Tops{0, 300, 600, 900} << 600 << 0;
    // The panel's share is n times its own button's height.
    QTest::newRow("taller own button")
        << 2 << 6000 << Tops{300, 300, 450, 300} << 0 << Tops{0, 300, 600, 5250} << 1050 << 4200;
}

void tst_SideBar::layout() {
    QFETCH(int, open);
    QFETCH(int, barHeight);
    QFETCH(Tops, heights);
    QFETCH(int, currentPanel);

    const SideBarLayout g = nw::layoutSideBar(open, barHeight, heights, currentPanel);
    // QTEST compares each value with the named column of the current row.
    QTEST(g.buttonTop, "tops");
    QTEST(g.panelTop, "panelTop");
    QTEST(g.panelHeight, "panelHeight");
}

void tst_SideBar::layoutFillsBar_data() {
    QTest::addColumn<int>("open");
    QTest::addColumn<int>("barHeight");
    for (int k = 0; k < SideBarLayout::kTabs; ++k) {
        // Heights at the exact minimum, one above it, a middle value and a large odd value, for
        // each of the four categories: 16 rows in all.
        for (const int h : {1200, 1201, 5000, 10515}) {
            QTest::addRow("k=%d H=%d", k, h) << k << h;
        }
    }
}

void tst_SideBar::layoutFillsBar() {
    QFETCH(int, open);
    QFETCH(int, barHeight);

    // Every height is at least 1200, so the panel must fill the rest of the bar and the current
    // height of 777 must make no difference.
    const SideBarLayout g = nw::layoutSideBar(open, barHeight, kEven, 777);
    // Walk down the bar: buttons 0..k, the panel, buttons k+1..3, without gap or overlap.
    int y = 0;
    for (int i = 0; i < SideBarLayout::kTabs; ++i) {
        QCOMPARE(g.buttonTop[i], y);
        y += kEven[i];
        if (i == open) {
            QCOMPARE(g.panelTop, y);
            y += g.panelHeight;
        }
    }
    QCOMPARE(y, barHeight);
}

void tst_SideBar::centredLeft() {
    // (1815 − 1605) / 2 = 105. Equal widths give 0, and a difference of one also gives 0 under
    // integer division.
    QCOMPARE(nw::centredLeft(1815, 1605), 105);
    QCOMPARE(nw::centredLeft(1605, 1605), 0);
    QCOMPARE(nw::centredLeft(1606, 1605), 0);
}

void tst_SideBar::stackedAtEverySize() {
    // One bar is reused for every category and size, so each resize starts from the state the
    // previous one left.
    const auto bar = shownBar();
    for (int k = 0; k < SideBar::kTabs; ++k) {
        bar->openCategory(k);
        for (int height : {300, 451, 700, 1000}) {
            bar->resize(bar->width(), height);
            checkStacked(*bar, k);
        }
    }
}

void tst_SideBar::startsWithDiariesOpen() {
    const auto bar = shownBar();
    const int h = tabHeight(*bar);
    const int H = bar->height();

    // CurrentTab is a qint16, so the expected value is cast to the same type for QCOMPARE.
    QCOMPARE(bar->CurrentTab, qint16(0));
    QCOMPARE(bar->width(), nw::twipsToPixels(SideBar::kWidthTwips, bar->logicalDpiX()));
    checkStacked(*bar, 0);
    QCOMPARE(tab(*bar, 0)->height(), h);
    // The open panel gets all of the bar except the four button heights.
    QCOMPARE(holder(*bar, 0)->height(), H - 4 * h);
    QCOMPARE(visiblePanels(*bar), QStringList{QStringLiteral("fHolder0")});
    QCOMPARE(tab(*bar, 0)->text(), QStringLiteral("Diaries"));
    QCOMPARE(tab(*bar, 3)->text(), QStringLiteral("Other Tools"));
}

void tst_SideBar::clickingCategoryRestacks_data() {
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("open");
    // Each row starts from a different category, so every click is a real change, including the
    // click back to Diaries.
    QTest::newRow("Diaries again") << 3 << 0;
    QTest::newRow("Organizers") << 0 << 1;
    QTest::newRow("Keep It Safe") << 3 << 2;
    QTest::newRow("Other Tools") << 0 << 3;
}

void tst_SideBar::clickingCategoryRestacks() {
    QFETCH(int, before);
    QFETCH(int, open);
    const auto bar = shownBar();
    bar->openCategory(before);

    QTest::mouseClick(tab(*bar, open), Qt::LeftButton);

    QCOMPARE(bar->CurrentTab, qint16(open));
    checkStacked(*bar, open);
    // Only the open category's button may be checked.
    for (int i = 0; i < SideBar::kTabs; ++i)
        QCOMPARE(tab(*bar, i)->isChecked(), i == open);
    QCOMPARE(visiblePanels(*bar), QStringList{QStringLiteral("fHolder%1").arg(open)});
}

void tst_SideBar::resizeKeepsCategoryAndRefits() {
    const auto bar = shownBar();
    const int h = tabHeight(*bar);
    bar->openCategory(3);

    // Every toolbar sits in the middle of its panel, margins equal within a pixel.
    const auto checkCentred = [&] {
        for (int i = 0; i < SideBar::kTabs; ++i) {
            const QWidget* toolbar = toolbarOf(*bar, i);
            QVERIFY(toolbar);
            QCOMPARE(holder(*bar, i)->width(), bar->width());
            // right() is x + width − 1, so the extra −1 gives the right margin; allowing one pixel
            // of difference absorbs an odd leftover.
            const int right = toolbar->parentWidget()->width() - toolbar->geometry().right() - 1;
            QVERIFY(toolbar->x() >= 0);
            QVERIFY2(qAbs(toolbar->x() - right) <= 1, qPrintable(toolbar->objectName()));
        }
    };

    // At 560 the toolbar fits, so no vertical scroll bar may appear.
    bar->resize(bar->width(), 560);
    QCOMPARE(bar->CurrentTab, qint16(3));
    checkStacked(*bar, 3);
    QVERIFY(holder(*bar, 3)->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff);
    checkCentred();

    // Too short for its toolbar: the panel scrolls rather than cutting buttons off.
    bar->resize(bar->width(), 300);
    checkStacked(*bar, 3);
    QVERIFY(holder(*bar, 3)->verticalScrollBar()->isVisible());
    // The scrolled content is taller than the toolbar's bottom edge, so every button can be
    // scrolled into view.
    QVERIFY(holder(*bar, 3)->widget()->height() > toolbarOf(*bar, 3)->geometry().bottom());
    checkCentred();

    // Lower than the four buttons: the panel keeps its height, the bar stays usable.
    bar->resize(bar->width(), 3 * h);
    // The panel keeps the 300 − 4h it had at a height of 300. Button 3 still sits below buttons 0
    // to 2, at 3h, with the panel under it.
    QCOMPARE(holder(*bar, 3)->height(), 300 - 4 * h);
    QCOMPARE(tab(*bar, 3)->y(), 3 * h);
}

void tst_SideBar::toolButtonChoosesWindow_data() {
    // Each row gives the category to open, the tool's object name, its expected caption and
    // accessible name, and the window name the signal must carry.
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("window");
    QTest::newRow("Daily Diary") << 0 << "Toolbar2_1"
                                 << "Daily Diary"
                                 << "frmDailyDiary";
    QTest::newRow("Biography") << 0 << "Toolbar2_7"
                               << "Biography"
                               << "frmBiography";
    QTest::newRow("Alarm / Events") << 1 << "Toolbar1_7"
                                    << "Alarm / Events"
                                    << "frmEvents";
    QTest::newRow("Business Data") << 2 << "Toolbar3_3"
                                   << "Business Data"
                                   << "frmBusiness";
    QTest::newRow("Photo Gallary") << 3 << "Toolbar4_5"
                                   << "Photo Gallary"
                                   << "frmPhotoAlbum";
    QTest::newRow("Intresting Things") << 3 << "Toolbar4_11"
                                       << "Intresting Things"
                                       << "frmIntresting";
}

void tst_SideBar::toolButtonChoosesWindow() {
    QFETCH(int, category);
    QFETCH(QString, button);
    QFETCH(QString, window);
    const auto bar = shownBar();
    bar->openCategory(category);
    auto* tool = bar->findChild<QToolButton*>(button);
    QVERIFY(tool);
    QVERIFY(tool->isVisible());
    // The caption also serves as the accessible name.
    QTEST(tool->text(), "caption");
    QTEST(tool->accessibleName(), "caption");
    // The spy is created after the category is opened, so only the click below is counted.
    QSignalSpy chosen(bar.get(), &SideBar::toolChosen);

    QTest::mouseClick(tool, Qt::LeftButton);

    QCOMPARE(chosen.count(), 1);
    // The first argument of the only emission is the window name, read back as a string.
    QCOMPARE(chosen.at(0).at(0).toString(), window);
}

void tst_SideBar::shareMarketIsSwitchedOff() {
    const auto bar = shownBar();
    bar->openCategory(2);
    auto* share = bar->findChild<QToolButton*>(QStringLiteral("Toolbar3_9"));
    QVERIFY(share);
    QCOMPARE(share->text(), QStringLiteral("Share Market"));
    // Disabled: neither the mouse click nor Return below may emit toolChosen.
    QVERIFY(!share->isEnabled());
    QSignalSpy chosen(bar.get(), &SideBar::toolChosen);

    QTest::mouseClick(share, Qt::LeftButton);
    QTest::keyClick(share, Qt::Key_Return);

    QCOMPARE(chosen.count(), 0);
}

void tst_SideBar::keyboardReachesEveryButton() {
    const auto bar = shownBar();
    // The window is activated so that key clicks reach the focus widget.
    bar->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(bar.get()));
    tab(*bar, 0)->setFocus();

    // Tab walks down the bar, through the open category's tools only.
    for (const char* next : {"Toolbar2_1", "Toolbar2_3", "Toolbar2_5", "Toolbar2_7", "cmdTab1",
                             "cmdTab2", "cmdTab3"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QLatin1String(next));
    }

    // Space on tab 1 and Return on tab 2 both open their category.
    QTest::keyClick(tab(*bar, 1), Qt::Key_Space);
    QCOMPARE(bar->CurrentTab, qint16(1));
    QTest::keyClick(tab(*bar, 2), Qt::Key_Return);
    QCOMPARE(bar->CurrentTab, qint16(2));

    QSignalSpy chosen(bar.get(), &SideBar::toolChosen);
    // Enter and Space both choose a tool, each emitting the name of its own window.
    QTest::keyClick(bar->findChild<QToolButton*>(QStringLiteral("Toolbar3_1")), Qt::Key_Enter);
    QTest::keyClick(bar->findChild<QToolButton*>(QStringLiteral("Toolbar3_5")), Qt::Key_Space);
    QCOMPARE(chosen.count(), 2);
    QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("frmPasswords"));
    QCOMPARE(chosen.at(1).at(0).toString(), QStringLiteral("frmExpences"));
}

void tst_SideBar::wrappedCaption_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("room");
    QTest::addColumn<QString>("shown");
    // 11 characters × 7 = 77, equal to the room, so the caption fits unchanged.
    QTest::newRow("fits") << "Daily Diary" << 77 << "Daily Diary";
    // 15 × 7 = 105 is over 80. The only space gives lines of 63 and 35.
    QTest::newRow("one space") << "Free-Form Diary" << 80 << "Free-Form\nDiary";
    // 16 × 7 = 112 is over 70. Breaking after "Keep" gives a widest line of 77, after "It" 56, and
    // after "Safe" 84. The break with the narrowest widest line wins, even though 56 is not the
    // only width under 70.
    QTest::newRow("narrowest break") << "Keep It Safe Now" << 70 << "Keep It\nSafe Now";
    // 140 is over 50, but with no space to break at, the caption stays whole.
    QTest::newRow("no space to break at") << "Supercalifragilistic" << 50 << "Supercalifragilistic";
}

void tst_SideBar::wrappedCaption() {
    QFETCH(QString, caption);
    QFETCH(int, room);
    // Seven units a character.
    QTEST(nw::wrappedCaption(
              caption, [](const QString& t) { return int(t.size()) * 7; }, room),
          "shown");
}

void tst_SideBar::captionsAreWholeAndReadInEveryPalette_data() {
    // One row for each palette that the support code provides.
    nwtest::addPaletteRows();
}

// Each caption fits its button, line by line, in the font it is drawn in,
// and reads on the bar's grey (4.5:1); the buttons do not overlap.
void tst_SideBar::captionsAreWholeAndReadInEveryPalette() {
    QFETCH(QPalette, palette);
    // The scope object applies the palette for as long as the test runs.
    const nwtest::PaletteScope scope(palette);
    const auto bar = shownBar();
    int buttons = 0;
    for (int k = 0; k < SideBar::kTabs; ++k) {
        bar->openCategory(k);
        QList<QToolButton*> tools = bar->findChildren<QToolButton*>();
        // Tools of closed categories are hidden and dropped. The rest are sorted by y, so
        // neighbours in the list are neighbours on screen.
        tools.removeIf([](QToolButton* t) { return !t->isVisible(); });
        std::sort(tools.begin(), tools.end(),
                  [](QToolButton* a, QToolButton* b) { return a->y() < b->y(); });
        for (qsizetype i = 0; i < tools.size(); ++i) {
            QToolButton* tool = tools.at(i);
            const QFontMetrics metrics(tool->font());
            // Each line of a wrapped caption is measured on its own against the button's width.
            for (const QString& line : tool->text().split(QLatin1Char('\n')))
                QVERIFY2(metrics.horizontalAdvance(line) <= tool->width(),
                         qPrintable(tool->accessibleName()));
            if (i > 0)
                QVERIFY(tools.at(i - 1)->geometry().bottom() < tool->y());
            // Disabled buttons are exempt from the contrast check.
            if (tool->isEnabled())
                QVERIFY2(nwtest::contrastRatio(tool->palette().color(QPalette::ButtonText),
                                               QColor(128, 128, 128)) >= 4.5,
                         qPrintable(tool->palette().color(QPalette::ButtonText).name()));
            ++buttons;
        }
    }
    QCOMPARE(buttons, 19); // every tool of the four categories
}

QTEST_MAIN(tst_SideBar)
#include "tst_sidebar.moc"
