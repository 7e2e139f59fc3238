/*
 * Drives the formatting toolbar through its widgets as a user would, with mouse clicks, key
 * presses, popup picks and right-click events, then checks the effect on the rich text box it
 * targets. Each test builds a fresh Page, which parents a ToolBar and a RichTextBox to one shown
 * host widget and usually makes the box the toolbar's target. Page's helpers select text, read the
 * format of a range and look toolbar parts up by object name. Palette, locale, clock and
 * colour-dialog answers come from support scopes that each test sets up before it acts.
 * Data-driven tests pair a _data method with a body that fetches its row by column name.
 */
#include "controls/ColorSwatch.h"
#include "controls/RichTextBox.h"
#include "controls/TextFormatting.h"
#include "controls/ToolBar.h"
#include "desktop/Clipboard.h"
#include "data/Twips.h"
#include "support/TestSupport.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QTest>

#include <QTextBlock>
#include <QTextList>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

#include <memory>

using nw::Clipboard;
using nw::ColorSwatch;
using nw::RichTextBox;
using nw::SelectionFormat;
using nw::TextFormatting;
using nw::ToolBar;

namespace {

// Object names of the eleven tool buttons in strip order, with separators left out.
// partsAreNamedAndAccessible matches them one by one, and the no-target test clicks every one but
// the date button.
const char* const kButtons[] = {"cut",    "copy", "paste",  "bold",  "italic", "underline",
                                "strike", "left", "center", "right", "date"};

// A host page: the toolbar above its box, as the diary pages have them.
struct Page {
    // Top-level window that owns both bar and box through Qt parenting, so they are destroyed with
    // the Page.
    QWidget host;
    ToolBar* bar;
    RichTextBox* box;

    // With target false the bar is built with no text box to act on, for the no-target checks;
    // otherwise it formats box from the start.
    explicit Page(bool target = true) {
        bar = new ToolBar(&host);
        box = new RichTextBox(&host);
        box->setObjectName(QStringLiteral("rtfPage"));
        // A fixed 10 pt default font gives unformatted text the size and family the sync and size
        // tests expect, such as 10 and DejaVu Sans.
        box->document()->setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        // The host is sized from the bar's own size: 40 px wider than the bar and 200 px taller,
        // which leaves room for the box.
        host.resize(bar->width() + 40, bar->height() + 200);
        bar->resize(host.width(), bar->height());
        // The box sits directly under the bar, full width and 200 px tall.
        box->setGeometry(0, bar->height(), host.width(), 200);
        if (target)
            bar->setTargetTextBox(box);
        host.show();
        // Clicks and grabs need a mapped window, so if the page never shows, qFatal aborts the
        // whole run.
        if (!QTest::qWaitForWindowExposed(&host))
            qFatal("the page did not show");
    }

    void html(const QString& text) { box->setHtml(text); }
    // Selects [start, end) in the box itself with the anchor at start, so the toolbar sees a real
    // selection change. Equal values leave just a caret.
    void select(int start, int end) {
        QTextCursor cursor = box->textCursor();
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        box->setTextCursor(cursor);
    }
    // Reads the format of [start, end) through a separate cursor on the document, so checking a
    // range never moves the box's own selection.
    SelectionFormat at(int start, int end) const {
        QTextCursor cursor(box->document());
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        return TextFormatting::read(cursor, Qt::black);
    }
    // These lookups go by object name under the bar. The menu is also found under the bar, and its
    // items under the menu.
    QToolButton* button(const char* name) const { return nwtest::find<QToolButton>(bar, name); }
    // A real left click on the button's centre, so disabled and read-only handling is exercised as
    // a user would meet it.
    void click(const char* name) const { QTest::mouseClick(button(name), Qt::LeftButton); }
    QComboBox* combo(const char* name) const { return nwtest::find<QComboBox>(bar, name); }
    ColorSwatch* swatch(const char* name) const { return nwtest::find<ColorSwatch>(bar, name); }
    QMenu* menu() const { return nwtest::find<QMenu>(bar, "mnuPOP"); }
    QAction* item(const char* name) const { return nwtest::find<QAction>(menu(), name); }
};

// Picks entry `index` of a combo box's list with the mouse.
void pick(QComboBox* combo, int index) {
    // The list has to be open before its entries can be clicked. scrollTo brings entries far down
    // the list into the viewport, such as index 7 of the sizes.
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    const QModelIndex entry = view->model()->index(index, 0);
    view->scrollTo(entry);
    // Clicking the centre of the entry's visual rect picks it as a mouse user would, rather than
    // just setting the combo's index.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(entry).center());
    // The popup closes asynchronously; waiting for it stops the next check from racing the pick.
    QTRY_VERIFY(!view->isVisible());
}

} // namespace

// QtTest runs each private slot as one test, in declaration order. A slot ending in _data supplies
// the rows for the slot of the same name without the suffix.
class tst_toolbar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void partsAreNamedAndAccessible();
    void picturesReadInEveryPalette_data();
    void picturesReadInEveryPalette();
    void textWithoutAColourFollowsThePalette();
    void styleButtonsFormatTheSelection_data();
    void styleButtonsFormatTheSelection();
    void alignmentButtons_data();
    void alignmentButtons();
    void syncShowsTheSelection_data();
    void syncShowsTheSelection();
    void sizeBoxAppliesEachKeystroke();
    void fontIsAppliedOnlyWhenPicked();
    void copyCutAndPaste();
    void foreColorDialog();
    void backColorDialogColoursTheBoxNotThePage();
    void dateListKeepsTheTextsOfCreation();
    void disabledToolbarLeavesTheBoxEditable();
    void rightClickMenu();
    void readOnlyBoxAndNoTargetChangeNothing();
    void layoutFollowsTheTwipsDesign_data();
    void layoutFollowsTheTwipsDesign();
    void looksRight();
};

// Walks the strip's actions, then checks the labels, lists and accessible text of the font and
// size combos and of the two colour swatches.
void tst_toolbar::partsAreNamedAndAccessible() {
    Page page;
    auto* strip = nwtest::find<QToolBar>(page.bar, "Toolbar1");
    const QList<QAction*> actions = strip->actions();
    QCOMPARE(actions.size(), 14);
    int named = 0;
    for (qsizetype i = 0; i < actions.size(); ++i) {
        // Counting from zero, the separators fall after paste, after strike and after right,
        // leaving 14 - 3 = 11 buttons, one for each entry of kButtons.
        const bool separator = i == 3 || i == 8 || i == 12; // positions 4, 9, 13
        QCOMPARE(actions[i]->isSeparator(), separator);
        if (separator)
            continue;
        QWidget* button = strip->widgetForAction(actions[i]);
        // named advances only on buttons, so a separator never uses up a name.
        QCOMPARE(button->objectName(), QLatin1String(kButtons[named++]));
        QVERIFY(!button->accessibleName().isEmpty());
        QCOMPARE(actions[i]->toolTip(), button->accessibleName());
        QVERIFY(button->focusPolicy() & Qt::TabFocus);
        QVERIFY(!actions[i]->icon().pixmap(16, 16).isNull());
    }
    QCOMPARE(page.button("bold")->toolTip(), QStringLiteral("Bold"));

    QCOMPARE(nwtest::find<QLabel>(page.bar, "lblFont")->text(), QStringLiteral("Font :"));
    QComboBox* fonts = page.combo("cboFont");
    QVERIFY(fonts->isEditable());
    // The combo must hold exactly the filtered list of installed families, in the same order.
    const QStringList families = TextFormatting::familyList(QFontDatabase::families());
    QCOMPARE(fonts->count(), families.size());
    QCOMPARE(fonts->itemText(0), families.value(0));
    QComboBox* sizes = page.combo("cboSize");
    // Read by what they are, their choice as their value.
    QCOMPARE(nwtest::spokenName(fonts), QStringLiteral("Font"));
    QCOMPARE(nwtest::spokenName(sizes), QStringLiteral("Font size"));
    // Screen readers get the current size as the value of a combo box role.
    QCOMPARE(QAccessible::queryAccessibleInterface(sizes)->text(QAccessible::Value),
             sizes->currentText());
    QCOMPARE(QAccessible::queryAccessibleInterface(sizes)->role(), QAccessible::ComboBox);
    QStringList entries;
    for (int i = 0; i < sizes->count(); ++i)
        entries << sizes->itemText(i);
    QCOMPARE(entries,
             QStringLiteral("8 9 10 11 12 14 16 18 20 22 24 26 28 36 40 48 60 72").split(u' '));
    QVERIFY(sizes->isEditable());
    QVERIFY(!sizes->accessibleName().isEmpty());

    ColorSwatch* fore = page.swatch("lblForeColor");
    QCOMPARE(fore->text(), QStringLiteral("A"));
    QVERIFY(fore->font().bold());
    QCOMPARE(fore->font().pointSize(), 12);
    QCOMPARE(fore->toolTip(), QStringLiteral("Foreground Color"));
    QCOMPARE(fore->accessibleName(), QStringLiteral("Foreground Color"));
    ColorSwatch* back = page.swatch("lblBackColor");
    QVERIFY(back->text().isEmpty());
    QCOMPARE(back->toolTip(), QStringLiteral("Background Color"));
    // Until a colour is chosen, the background swatch shows the application palette's Base colour.
    QCOMPARE(back->backColor(), QApplication::palette().color(QPalette::Base));
    QVERIFY(back->focusPolicy() & Qt::TabFocus);
}

void tst_toolbar::styleButtonsFormatTheSelection_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("tag");
    // Each row names a button, the Style value it toggles and the HTML tag that pre-styles the
    // first two letters.
    QTest::newRow("bold") << "bold" << int(TextFormatting::Style::Bold) << "b";
    QTest::newRow("italic") << "italic" << int(TextFormatting::Style::Italic) << "i";
    QTest::newRow("underline") << "underline" << int(TextFormatting::Style::Underline) << "u";
    QTest::newRow("strike") << "strike" << int(TextFormatting::Style::Strike) << "s";
}

void tst_toolbar::styleButtonsFormatTheSelection() {
    QFETCH(QString, button);
    QFETCH(int, style);
    QFETCH(QString, tag);
    const QByteArray name = button.toLatin1();
    // Maps the row's Style to the matching optional field of SelectionFormat. The return after the
    // switch is reached only for a value outside the four styles.
    const auto styled = [style](const SelectionFormat& f) {
        switch (TextFormatting::Style(style)) {
        case TextFormatting::Style::Bold:
            return f.bold;
        case TextFormatting::Style::Italic:
            return f.italic;
        case TextFormatting::Style::Underline:
            return f.underline;
        case TextFormatting::Style::Strike:
            return f.strike;
        }
        return std::optional<bool>();
    };
    Page page;
    // "ab" styled, "cd" plain: the selection "bc" is mixed.
    page.html(QStringLiteral("<%1>ab</%1>cdef").arg(tag));
    page.select(1, 3);
    // A selection that is only partly styled leaves the button up.
    QVERIFY(!page.button(name.constData())->isChecked());

    // The first click styles the whole selection, including the plain c, and leaves def at 3 to 6
    // untouched.
    page.click(name.constData());
    QCOMPARE(styled(page.at(1, 3)), std::optional(true)); // mixed: styled throughout
    QCOMPARE(styled(page.at(3, 6)), std::optional(false));
    QVERIFY(page.button(name.constData())->isChecked());

    // The second click clears the style from b and c only; a, at 0 to 1, keeps the tag's style.
    page.click(name.constData());
    QCOMPARE(styled(page.at(1, 3)), std::optional(false));
    QCOMPARE(styled(page.at(0, 1)), std::optional(true));
    QVERIFY(!page.button(name.constData())->isChecked());
}

void tst_toolbar::alignmentButtons_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("alignment");
    QTest::newRow("left") << "left" << int(nw::Alignment::Left);
    QTest::newRow("center") << "center" << int(nw::Alignment::Center);
    QTest::newRow("right") << "right" << int(nw::Alignment::Right);
}

void tst_toolbar::alignmentButtons() {
    QFETCH(QString, button);
    QFETCH(int, alignment);
    Page page;
    // Positions: one is 0 to 3, two is 4 to 7 and six is 8 to 11, because each paragraph break
    // takes one position. The first two paragraphs are justified, which no button stands for; six
    // has the default alignment.
    page.html(QStringLiteral("<p align=justify>one</p><p align=justify>two</p><p>six</p>"));
    // The range 1 to 5 crosses into the second paragraph, so the click must align both justified
    // paragraphs.
    page.select(1, 5);
    for (const char* name : {"left", "center", "right"})
        QVERIFY(!page.button(name)->isChecked());
    page.click(button.toLatin1().constData());
    // Range 0 to 7 covers both paragraphs, so finding the one expected alignment there shows that
    // both were changed.
    QCOMPARE(page.at(0, 7).alignment, std::optional(nw::Alignment(alignment)));
    // Exactly the clicked button is pressed; the three act as a group.
    for (const char* name : {"left", "center", "right"})
        QCOMPARE(page.button(name)->isChecked(), button == QLatin1String(name));
    // Moving into the other paragraph shows its own alignment.
    page.select(9, 9);
    // six keeps the default alignment, which shows as left.
    QCOMPARE(page.button("left")->isChecked(), true);
    page.select(0, 10);
    // After a left click all three paragraphs are left-aligned and the range is not mixed, so the
    // none-pressed check runs only for center and right.
    if (alignment != int(nw::Alignment::Left)) {
        for (const char* name : {"left", "center", "right"})
            QVERIFY(!page.button(name)->isChecked()); // mixed: none pressed
    }
}

void tst_toolbar::syncShowsTheSelection_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("font");
    QTest::addColumn<QColor>("colour");
    // Big, at 0 to 3, is bold 14 pt red serif. small, at 3 to 8, is unformatted, so it takes the
    // page's 10 pt sans default in black.
    const QString mixed = QStringLiteral("<b><span style=\"font-size:14pt; font-family:'DejaVu "
                                         "Serif'; color:#ff0000\">Big</span></b>"
                                         "small");
    const QColor black(Qt::black);
    // cursor only puts the caret at 1 inside Big and expects Big's format. plain part reads 4 to
    // 8. mixed spans 1 to 5 across both runs, so size and font show empty text and bold is up.
    QTest::newRow("uniform") << mixed << 0 << 3 << true << "14"
                             << "DejaVu Serif" << QColor(255, 0, 0);
    QTest::newRow("cursor only") << mixed << 1 << 1 << true << "14"
                                 << "DejaVu Serif" << QColor(255, 0, 0);
    QTest::newRow("plain part") << mixed << 4 << 8 << false << "10"
                                << "DejaVu Sans" << black;
    QTest::newRow("mixed") << mixed << 1 << 5 << false << ""
                           << "" << black;
    // Mixed reds show black too.
    QTest::newRow("two reds")
        << QStringLiteral(
               "<span style='color:#ff0000'>a</span><span style='color:#c00000'>b</span>")
        << 0 << 2 << false << "10"
        << "DejaVu Sans" << black;
}

void tst_toolbar::syncShowsTheSelection() {
    QFETCH(QString, html);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(bool, bold);
    QFETCH(QString, size);
    QFETCH(QString, font);
    QFETCH(QColor, colour);
    Page page;
    page.html(html);
    page.select(0, 0);
    // A distinct colour is set before the real selection. A sync that wrote nothing would then
    // leave (1, 2, 3) behind instead of passing by chance.
    page.swatch("lblForeColor")->setForeColor(QColor(1, 2, 3)); // something else first
    page.select(start, end);
    QCOMPARE(page.button("bold")->isChecked(), bold);
    QCOMPARE(page.combo("cboSize")->currentText(), size);
    QCOMPARE(page.combo("cboFont")->currentText(), font);
    QCOMPARE(page.swatch("lblForeColor")->foreColor(), colour);
}

void tst_toolbar::sizeBoxAppliesEachKeystroke() {
    Page page;
    page.html(QStringLiteral("hello world"));
    page.select(0, 5);
    // Keystrokes go straight to the editable combo's line edit; selectAll makes the first key
    // replace the shown size.
    QLineEdit* edit = page.combo("cboSize")->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, '1');
    // After one key the text 1 is already a valid size, so it is applied at once: 1 pt.
    QCOMPARE(page.at(0, 5).size, std::optional<double>(1));
    QTest::keyClick(edit, '4');
    QCOMPARE(page.at(0, 5).size, std::optional<double>(14));
    QCOMPARE(edit->text(), QStringLiteral("14")); // what is typed stays as typed
    // Not a size, or out of range: the text keeps its size.
    QTest::keyClick(edit, 'x');
    QCOMPARE(page.at(0, 5).size, std::optional<double>(14));
    QCOMPARE(edit->text(), QStringLiteral("14x"));
    // A decimal point half typed is not taken back from under the fingers.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("10."));
    QCOMPARE(edit->text(), QStringLiteral("10."));
    QTest::keyClick(edit, '5');
    QCOMPARE(page.at(0, 5).size, std::optional<double>(10.5));
    edit->selectAll();
    // Each prefix (2, then 20, then 200) is applied as it is typed. The final 2000 is refused,
    // which leaves the last accepted size in place.
    QTest::keyClicks(edit, QStringLiteral("2000"));
    QCOMPARE(page.at(0, 5).size, std::optional<double>(200)); // "200" was on the way
    edit->selectAll();
    // A lone 0 is refused as well, so the size stays 200.
    QTest::keyClick(edit, '0');
    QCOMPARE(page.at(0, 5).size, std::optional<double>(200));
    // Only the selection changes.
    QCOMPARE(page.at(6, 11).size, std::optional<double>(10));

    // A size picked from the list.
    pick(page.combo("cboSize"), 7); // "18"
    QCOMPARE(page.at(0, 5).size, std::optional<double>(18));
    // And the box follows the selection again.
    page.select(6, 8);
    // The range 6 to 8 lies in world, still at the 10 pt default. The combo shows 10 there, not
    // the size last typed or picked.
    QCOMPARE(page.combo("cboSize")->currentText(), QStringLiteral("10"));
}

void tst_toolbar::picturesReadInEveryPalette_data() {
    // Rows come from the support library, one palette per row, fetched below as palette.
    nwtest::addPaletteRows();
}

// Each picture stands out from its button: the lightest and darkest of its
// pixels lie far apart, whatever the palette.
void tst_toolbar::picturesReadInEveryPalette() {
    QFETCH(QPalette, palette);
    // Set up before the Page, so the buttons are created and drawn under the row's palette.
    const nwtest::PaletteScope scope(palette);
    Page page;
    const QList<QAction*> actions =
        page.bar->findChild<QToolBar*>(QStringLiteral("Toolbar1"))->actions();
    int pictures = 0;
    for (QAction* action : actions) {
        // Separators and actions without an icon are not pictures and are not counted.
        if (action->isSeparator() || action->icon().isNull())
            continue;
        QWidget* button = page.bar->findChild<QToolBar*>()->widgetForAction(action);
        const QImage shot = button->grab().toImage();
        // A 14 by 14 square around the middle of the grabbed button keeps the button's frame and
        // edges out of the measure.
        const QRect middle(shot.width() / 2 - 7, shot.height() / 2 - 7, 14, 14);
        int lightest = 0;
        int darkest = 255;
        for (int y = middle.top(); y <= middle.bottom(); ++y)
            for (int x = middle.left(); x <= middle.right(); ++x) {
                // qGray gives the pixel's grey level from 0 to 255; the loop keeps the highest and
                // lowest values in the square.
                const int l = qGray(shot.pixel(x, y));
                lightest = std::max(lightest, l);
                darkest = std::min(darkest, l);
            }
        // A spread of at least 90 grey levels passes. On failure the message names the action and
        // the spread it found.
        QVERIFY2(lightest - darkest >= 90,
                 qPrintable(action->text() + QStringLiteral(": %1").arg(lightest - darkest)));
        ++pictures;
    }
    // All eleven buttons must have been measured, so a missing icon fails here instead of slipping
    // past the continue.
    QCOMPARE(pictures, 11);
}

// A page written under a dark desktop reads the same under a light one:
// text that names no colour is drawn in the palette's and stored without.
void tst_toolbar::textWithoutAColourFollowsThePalette() {
    // The dark palette is active while the page is built, loaded and typed into.
    const nwtest::PaletteScope scope(nwtest::darkPalette());
    Page page;
    // The colour table has one entry, red, which \cf1 uses for the word red. The plain text before
    // it and the text after \cf0 name no table colour.
    page.box->setRtf(QStringLiteral("{\\rtf1\\ansi plain {\\colortbl;\\red255\\green0\\blue0;}"
                                    "\\cf1 red\\cf0 \\par}"));
    page.box->moveCursor(QTextCursor::End);
    // Text typed at the end, after \cf0, carries no colour either.
    QTest::keyClicks(page.box, QStringLiteral(" typed"));
    page.select(0, 5);
    // plain, at 0 to 5, shows the dark palette's Text colour in the swatch rather than a stored
    // colour.
    QCOMPARE(page.bar->findChild<ColorSwatch*>(QStringLiteral("lblForeColor"))->foreColor(),
             nwtest::darkPalette().color(QPalette::Text));
    const QString stored = page.box->rtf();
    // One colour named: the red; the plain and the typed text name none.
    QVERIFY2(stored.contains(QStringLiteral("\\red255\\green0\\blue0")), qPrintable(stored));
    QVERIFY2(!stored.contains(QStringLiteral("\\red238")), qPrintable(stored));
    // Only the red word switches to table colour 1.
    QCOMPARE(stored.count(QStringLiteral("\\cf1")), 1);
}

void tst_toolbar::fontIsAppliedOnlyWhenPicked() {
    Page page;
    page.html(QStringLiteral("hello world"));
    QComboBox* fonts = page.combo("cboFont");
    // Two families are needed, so that one different from the text's own can be picked.
    if (fonts->count() < 2)
        QSKIP("needs two fonts");
    const QString before = *page.at(0, 5).family;
    // Uses entry 0 unless that is already the text's family; in that case it uses entry 1.
    const int other = fonts->itemText(0) == before ? 1 : 0;
    const QString family = fonts->itemText(other);

    page.select(0, 5);
    fonts->lineEdit()->setFocus();
    fonts->lineEdit()->selectAll();
    QTest::keyClicks(fonts->lineEdit(), family);
    QCOMPARE(*page.at(0, 5).family, before); // typing applies nothing

    pick(fonts, other);
    QCOMPARE(*page.at(0, 5).family, family);
    // world, outside the selection, keeps the old family.
    QCOMPARE(*page.at(6, 11).family, before);
    QCOMPARE(fonts->currentText(), family);

    // Enter on a listed name is a pick from the keyboard; any other name is
    // nothing.
    page.select(6, 11);
    fonts->lineEdit()->selectAll();
    QTest::keyClicks(fonts->lineEdit(), QStringLiteral("No Such Font 123"));
    // By default, Return in an editable QComboBox adds an unknown name to the list. The count
    // check below shows the name was neither applied nor added.
    QTest::keyClick(fonts->lineEdit(), Qt::Key_Return);
    QCOMPARE(*page.at(6, 11).family, before);
    QCOMPARE(fonts->count(), TextFormatting::familyList(QFontDatabase::families()).size());
    fonts->lineEdit()->selectAll();
    QTest::keyClicks(fonts->lineEdit(), family);
    QTest::keyClick(fonts->lineEdit(), Qt::Key_Return);
    QCOMPARE(*page.at(6, 11).family, family);
    // One pick, one step to undo.
    page.box->undo();
    QCOMPARE(*page.at(6, 11).family, before);

    // A page loaded anew while text is selected (a day without a page):
    // the box has no cursor for a moment, which the toolbar survives.
    page.select(0, 5);
    // setPlainText swaps the whole document while a selection exists. Afterwards the combo shows
    // the family at position 0 of the new text.
    page.box->setPlainText(QStringLiteral("replaced while selected"));
    QCOMPARE(fonts->currentText(), *page.at(0, 0).family);

    // A family this computer lacks is shown as the page's, in italics.
    page.html(QStringLiteral("<span style=\"font-family:'Lost Font 77'\">gone</span> here"));
    page.select(1, 2);
    // The missing family is shown by its own name, not by a fallback family.
    QCOMPARE(fonts->currentText(), QStringLiteral("Lost Font 77"));
    QVERIFY(fonts->lineEdit()->font().italic());
    page.select(7, 8);
    // At 7 to 8 the selection is inside here, whose family is installed, so the italics go away.
    QVERIFY(!fonts->lineEdit()->font().italic());
}

void tst_toolbar::copyCutAndPaste() {
    Page page;
    page.html(QStringLiteral("<b>Hello</b> world"));

    // Nothing selected: the clipboard keeps what the user had.
    Clipboard::setText(QStringLiteral("kept"));
    page.select(2, 2);
    page.click("copy");
    QCOMPARE(Clipboard::text(), QStringLiteral("kept"));
    page.click("cut");
    QCOMPARE(Clipboard::text(), QStringLiteral("kept"));
    // With no selection, cut deletes nothing either.
    QCOMPARE(page.box->toPlainText(), QStringLiteral("Hello world"));

    page.select(0, 5);
    page.click("copy");
    QCOMPARE(Clipboard::text(), QStringLiteral("Hello"));
    QCOMPARE(page.box->toPlainText(), QStringLiteral("Hello world"));

    page.select(5, 11);
    // Cut takes the space and world, positions 5 to 11, leaving Hello.
    page.click("cut");
    QCOMPARE(Clipboard::text(), QStringLiteral(" world"));
    QCOMPARE(page.box->toPlainText(), QStringLiteral("Hello"));

    // Paste replaces the selection with the clipboard's plain text.
    page.select(0, 1);
    page.click("paste");
    // Worked example: with H selected in Hello, the six clipboard characters replace it, giving a
    // space, world, then ello.
    QCOMPARE(page.box->toPlainText(), QStringLiteral(" worldello"));

    // Nothing on the clipboard: the selection stays.
    Clipboard::setText(QString());
    page.select(0, 6);
    page.click("paste");
    QCOMPARE(page.box->toPlainText(), QStringLiteral(" worldello"));
    // The selection stays exactly as made: still the first six characters.
    QCOMPARE(page.box->textCursor().selectedText(), QStringLiteral(" world"));
}

void tst_toolbar::foreColorDialog() {
    Page page;
    page.html(QStringLiteral("<span style='color:#0000ff'>blue</span><span "
                             "style='color:#00ff00'>green</span>"));
    // blue is 0 to 4 and green is 4 to 9. The range 2 to 6 takes ue and gr, two different colours,
    // so the swatch shows black.
    page.select(2, 6);
    ColorSwatch* fore = page.swatch("lblForeColor");
    QCOMPARE(fore->foreColor(), QColor(Qt::black)); // mixed
    {
        // Cancelled: nothing changes, not even to the swatch's black.
        nwtest::ColorAnswer cancel(std::nullopt);
        QTest::mouseClick(fore, Qt::LeftButton);
        QCOMPARE(cancel.requests.size(), 1);
        // The dialog opens on the swatch's current colour, which is black for the mixed range.
        QCOMPARE(cancel.requests[0].initial, QColor(Qt::black));
        QCOMPARE(page.at(0, 4).colour, std::optional(QColor(0, 0, 255)));
        QCOMPARE(page.at(4, 9).colour, std::optional(QColor(0, 255, 0)));
        QCOMPARE(fore->foreColor(), QColor(Qt::black));
    }
    {
        nwtest::ColorAnswer red(QColor(200, 0, 0));
        fore->setFocus();
        QTest::keyClick(fore, Qt::Key_Space); // the keyboard reaches it too
        QCOMPARE(red.requests.size(), 1);
        // Only 2 to 6 turns red. bl and een keep their colours, and the swatch now shows the
        // chosen colour.
        QCOMPARE(page.at(2, 6).colour, std::optional(QColor(200, 0, 0)));
        QCOMPARE(page.at(0, 2).colour, std::optional(QColor(0, 0, 255)));
        QCOMPARE(page.at(6, 9).colour, std::optional(QColor(0, 255, 0)));
        QCOMPARE(fore->foreColor(), QColor(200, 0, 0));
    }
}

void tst_toolbar::backColorDialogColoursTheBoxNotThePage() {
    Page page;
    page.html(QStringLiteral("text"));
    // The stored text before any background change, compared at the end.
    const QString stored = page.box->rtf();
    ColorSwatch* fore = page.swatch("lblForeColor");
    ColorSwatch* back = page.swatch("lblBackColor");
    // The swatch starts at the Base colour, as partsAreNamedAndAccessible checks.
    const QColor base = back->backColor();
    {
        nwtest::ColorAnswer cancel(std::nullopt);
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(cancel.requests.size(), 1);
        QCOMPARE(cancel.requests[0].initial, base);
        QCOMPARE(back->backColor(), base);
        QCOMPARE(page.box->palette().color(QPalette::Base), base);
    }
    const QColor yellow(0xFF, 0xFF, 0xC0);
    nwtest::ColorAnswer answer(yellow);
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(back->backColor(), yellow);
    // Both swatches take the chosen background, not only the one that was clicked.
    QCOMPARE(fore->backColor(), yellow);
    // What changes is the box's Base palette role, which fills its background.
    QCOMPARE(page.box->palette().color(QPalette::Base), yellow);
    QCOMPARE(page.box->rtf(), stored); // not part of the page
    // It starts from its own colour next time.
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(answer.requests.last().initial, yellow);
}

void tst_toolbar::dateListKeepsTheTextsOfCreation() {
    // The list texts are formatted in a German locale, and the expected texts are built through
    // QLocale() under the same scope.
    nwtest::LocaleScope german(QLocale(QStringLiteral("de_DE")));
    const QDateTime opened(QDate(2026, 3, 7), QTime(14, 5, 9));
    // The clock is pinned to the opening time while the Page, and so the toolbar, is built.
    nwtest::ClockScope clock(opened);
    Page page;
    // Moving the clock on after construction shows that the list keeps the texts made when the
    // toolbar was built.
    clock.set(opened.addSecs(3600)); // an hour later
    page.html(QStringLiteral("at: X"));

    QToolButton* date = page.button("date");
    QMenu* list = date->menu();
    QVERIFY(list);
    QStringList shown;
    for (QAction* entry : list->actions())
        shown << entry->text();
    // The expected texts come from the same formatter, given the opening time, in the same order
    // as the menu.
    const QStringList expected = TextFormatting::dateTexts(opened, QLocale());
    QCOMPARE(shown, expected);

    // The button itself opens the list and inserts nothing.
    QTimer::singleShot(50, [] {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    // X, at 4 to 5, is selected so that the first inserted entry replaces it.
    page.select(4, 5);
    QTest::mouseClick(date, Qt::LeftButton);
    QCOMPARE(page.box->toPlainText(), QStringLiteral("at: X"));

    // The short time is the time the page was opened.
    list->actions().at(5)->trigger();
    QCOMPARE(page.box->toPlainText(), QStringLiteral("at: 14:05"));
    // Entry 4 goes in after the time, because the caret ends after the inserted text with nothing
    // selected.
    list->actions().at(4)->trigger();
    QCOMPARE(page.box->toPlainText(), QStringLiteral("at: 14:0507/03/2026"));
}

void tst_toolbar::disabledToolbarLeavesTheBoxEditable() {
    Page page;
    auto* save = new QPushButton(QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("cmdSave"));
    // addToFreeArea places the button in a container that is itself a child of the bar, so the
    // button is the bar's grandchild.
    page.bar->addToFreeArea(save);
    QCOMPARE(save->parentWidget()->parentWidget(), page.bar);
    // Waits for the added button to show, since that may not happen immediately.
    QTRY_VERIFY(save->isVisible());

    // Disabling the bar disables every widget below it, the added button included. The box is a
    // sibling under host, so it stays usable.
    page.bar->setEnabled(false);
    QVERIFY(!save->isEnabled());
    QVERIFY(!page.combo("cboFont")->isEnabled());
    QVERIFY(!page.button("bold")->isEnabled());
    QVERIFY(!page.swatch("lblForeColor")->isEnabled());
    QVERIFY(page.box->isEnabled());
    QVERIFY(!page.box->isReadOnly());
    page.box->setFocus();
    QTest::keyClicks(page.box, QStringLiteral("typed"));
    QCOMPARE(page.box->toPlainText(), QStringLiteral("typed"));
    // The formatting menu goes with the toolbar.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            page.box->viewport()->mapToGlobal(QPoint(5, 5)));
    // A right click is sent straight to the box's viewport; with the bar disabled the formatting
    // menu must not appear.
    QApplication::sendEvent(page.box->viewport(), &event);
    QVERIFY(!page.menu()->isVisible());

    // Re-enabling the bar enables its children again.
    page.bar->setEnabled(true);
    QVERIFY(save->isEnabled());
    QVERIFY(page.button("bold")->isEnabled());
}

void tst_toolbar::rightClickMenu() {
    Page page;
    QStringList captions;
    // Separators are recorded as - so the whole layout compares as one list; & marks each
    // caption's keyboard mnemonic.
    for (QAction* action : page.menu()->actions())
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(captions,
             QStringList({QStringLiteral("C&ut"), QStringLiteral("&Copy"), QStringLiteral("&Paste"),
                          QStringLiteral("-"), QStringLiteral("&Bold"), QStringLiteral("&Italic"),
                          QStringLiteral("&Underline"), QStringLiteral("&Strikethrough"),
                          QStringLiteral("-"), QStringLiteral("Align Left"),
                          QStringLiteral("Align Center"), QStringLiteral("Align Right"),
                          QStringLiteral("-"), QStringLiteral("Bullets")}));

    page.box->setPlainText(QStringLiteral("one\ntwo"));
    // A caret with no selection at 1, between o and n.
    page.select(1, 1);
    const QPoint at(10, 10);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, page.box->viewport()->mapToGlobal(at));
    QApplication::sendEvent(page.box->viewport(), &event);
    // The event pops the menu up; the wait lets it show before it is closed.
    QTRY_VERIFY(page.menu()->isVisible());
    page.menu()->close();
    QCOMPARE(page.box->textCursor().position(), 1); // the selection is kept

    // The items act as the buttons do; Bullets has no button.
    page.item("mnuBold")->trigger();
    // With no selection, the item switches bold on for the next typed text and presses the bold
    // button.
    QVERIFY(page.button("bold")->isChecked());
    QTest::keyClicks(page.box, QStringLiteral("B"));
    QCOMPARE(page.at(1, 2).bold, std::optional(true));
    // B went in at the caret, position 1.
    QCOMPARE(page.box->toPlainText(), QStringLiteral("oBne\ntwo"));
    // 0 to 6 covers oBne, the paragraph break and t, so it touches both paragraphs.
    page.select(0, 6);
    page.item("mnuCenter")->trigger();
    QCOMPARE(page.at(0, 8).alignment, std::optional(nw::Alignment::Center));
    page.item("mnuBullets")->trigger();
    QCOMPARE(page.at(0, 8).bullet, std::optional(true));
    // The first paragraph now belongs to a list with disc bullets.
    QCOMPARE(page.box->document()->begin().textList()->format().style(), QTextListFormat::ListDisc);
    page.item("mnuBullets")->trigger();
    // A second trigger takes the bullets off again.
    QCOMPARE(page.at(0, 8).bullet, std::optional(false));
    page.item("mnuCopy")->trigger();
    // Copying 0 to 6 gives the paragraph break as a newline.
    QCOMPARE(Clipboard::text(), QStringLiteral("oBne\nt"));
}

void tst_toolbar::readOnlyBoxAndNoTargetChangeNothing() {
    {
        Page page;
        page.html(QStringLiteral("<b>fixed</b> text"));
        page.box->setReadOnly(true);
        page.select(0, 5);
        const QString before = page.box->rtf();
        // The answer is ready in case a dialog is requested; none may be.
        nwtest::ColorAnswer red(QColor(Qt::red));
        // Style, alignment and cut are all clicked on the read-only box.
        for (const char* name : {"bold", "italic", "center", "cut"})
            page.click(name);
        QTest::mouseClick(page.swatch("lblForeColor"), Qt::LeftButton);
        Clipboard::setText(QStringLiteral("pasted"));
        page.click("paste");
        // The stored text is unchanged after all of them, paste included.
        QCOMPARE(page.box->rtf(), before);
        QVERIFY(red.requests.isEmpty());
        page.click("copy"); // reading is fine
        // The selection 0 to 5 is fixed, and copy may still read it.
        QCOMPARE(Clipboard::text(), QStringLiteral("fixed"));
    }
    {
        // false: the bar starts with no box to act on.
        Page page(false);
        QVERIFY(!page.bar->TargetTextBox());
        nwtest::ColorAnswer red(QColor(Qt::red));
        Clipboard::setText(QStringLiteral("kept"));
        // date is left out because its click opens a popup that would wait to be closed.
        for (const char* name : kButtons) {
            if (qstrcmp(name, "date") != 0)
                page.click(name);
        }
        QTest::mouseClick(page.swatch("lblForeColor"), Qt::LeftButton);
        QTest::mouseClick(page.swatch("lblBackColor"), Qt::LeftButton);
        for (QAction* action : page.menu()->actions())
            action->trigger();
        // No dialog was requested, the clipboard still holds kept, and the box is still empty.
        QVERIFY(red.requests.isEmpty());
        QCOMPARE(Clipboard::text(), QStringLiteral("kept"));
        QCOMPARE(page.box->toPlainText(), QString());
        // Set later, the target is formatted from then on.
        page.bar->setTargetTextBox(page.box);
        QCOMPARE(page.bar->TargetTextBox(), page.box);
        page.box->setPlainText(QStringLiteral("now"));
        page.select(0, 3);
        page.click("bold");
        QCOMPARE(page.at(0, 3).bold, std::optional(true));
        // A box that is no longer the target is left alone.
        RichTextBox other;
        // other is never shown or filled; it only takes the target away from page.box.
        page.bar->setTargetTextBox(&other);
        page.select(0, 3);
        page.click("bold");
        // Still true: if the click had reached page.box, this second bold click would have cleared
        // it, as styleButtonsFormatTheSelection shows.
        QCOMPARE(page.at(0, 3).bold, std::optional(true));
    }
}

void tst_toolbar::layoutFollowsTheTwipsDesign_data() {
    QTest::addColumn<double>("dpi");
    QTest::addColumn<int>("rowHeight");
    QTest::addColumn<int>("labelWidth");
    QTest::addColumn<int>("shift"); // twips the row moves right for a wide label
    // At 96 dpi a pixel is 15 twips, since a twip is 1/1440 inch. The label starts at 120 twips =
    // 8 px and is 29 px wide; with a 3 px gap, 8 + 29 + 3 = 40 px, exactly the combo's designed
    // 600 twips, so there is no shift.
    QTest::newRow("96 dpi") << 96.0 << 21 << 29 << 0;
    // At 144 dpi the 40 px combo is taller than a 315-twip row, so the row takes the combo's
    // height.
    QTest::newRow("144 dpi, tall boxes") << 144.0 << 40 << 40 << 0;
    // At 15 twips per pixel, the 11 px push from a 40 px label is 165 twips.
    QTest::newRow("wide label") << 96.0 << 21 << 40 << 165; // 8 + 40 + 3 - 40 = 11 px
}

void tst_toolbar::layoutFollowsTheTwipsDesign() {
    QFETCH(double, dpi);
    QFETCH(int, rowHeight);
    QFETCH(int, labelWidth);
    QFETCH(int, shift);
    // px converts twips at the row's dpi, so every expected rectangle is written in design twips.
    const auto px = [dpi](int twips) { return nw::twipsToPixels(twips, dpi); };
    const QSize design = nw::toolBarDesignSize(dpi, dpi);
    QCOMPARE(design, QSize(px(7815), px(900)));
    const nw::ToolBarGeometry g = nw::toolBarGeometry(design, rowHeight, labelWidth, dpi, dpi);
    // The row is the taller of the combo's own height and 315 twips.
    const int row = std::max(rowHeight, px(315));
    QCOMPARE(g.Toolbar1, QRect(0, 0, px(7815), px(360)));
    QCOMPARE(g.lblFont.topLeft(), QPoint(px(120), px(480)));
    QVERIFY(g.lblFont.width() >= labelWidth);
    // The font combo, size box and swatches all move right by shift; the label stays at 120 twips.
    QCOMPARE(g.cboFont, QRect(px(600 + shift), px(480), px(2535), row));
    QCOMPARE(g.cboSize, QRect(px(3240 + shift), px(480), px(735), row));
    // Swatches are 315 twips square and centred in the row. At 96 dpi with a 21 px row the offset
    // is (21 - 21) / 2 = 0.
    const int swatchTop = px(480) + (row - px(315)) / 2;
    QCOMPARE(g.lblForeColor, QRect(px(4080 + shift), swatchTop, px(315), px(315)));
    QCOMPARE(g.lblBackColor, QRect(px(4560 + shift), swatchTop, px(315), px(315)));
    // The free area: right of the swatches to the edge, inside the control,
    // below the strip, centred on the row.
    QCOMPARE(g.freeArea.left(), g.lblBackColor.right() + 1 + px(120));
    QCOMPARE(g.freeArea.right(), design.width() - 1);
    QVERIFY(g.freeArea.top() >= g.Toolbar1.bottom() + 1);
    QVERIFY(g.freeArea.bottom() <= design.height() - 1);
    // Centred on the row to within one pixel, allowing for rounding.
    QVERIFY(qAbs(g.freeArea.center().y() - g.cboFont.center().y()) <= 1);
    QVERIFY(g.freeArea.height() >= row);
    // Wider than designed: only the strip and the free area grow.
    const nw::ToolBarGeometry wide =
        nw::toolBarGeometry(design + QSize(300, 0), rowHeight, labelWidth, dpi, dpi);
    // 300 px of extra width goes entirely to the strip.
    QCOMPARE(wide.Toolbar1.width(), design.width() + 300);
    QCOMPARE(wide.freeArea.width(), g.freeArea.width() + 300);
    // The fixed parts keep their place.
    QCOMPARE(wide.cboFont, g.cboFont);
}

void tst_toolbar::looksRight() {
    Page page;
    auto* save = new QPushButton(QStringLiteral("Save"));
    page.bar->addToFreeArea(save);
    page.html(QStringLiteral("<p align=center><b><span style='font-size:16pt; color:#800000'>A "
                             "day at the sea</span></b></p><p>We left early and <i>walked</i> "
                             "along the <u>shore</u>; the <s>rain</s> sun stayed all day.</p>"
                             "<ul><li>shells</li><li>a kite</li></ul>"));
    QTRY_VERIFY(save->isVisible());
    // 3 to 6 lies in the bold, centred heading, so bold and center must show as pressed in the
    // grab.
    page.select(3, 6);
    nwtest::ColorAnswer answer(QColor(0xFF, 0xFF, 0xC0));
    // The answered colour becomes the background of both the box and the swatch.
    QTest::mouseClick(page.swatch("lblBackColor"), Qt::LeftButton);

    // The parts sit where the design puts them.
    const nw::ToolBarGeometry g =
        nw::toolBarGeometry(page.bar->size(), page.combo("cboFont")->sizeHint().height(),
                            nwtest::find<QLabel>(page.bar, "lblFont")->sizeHint().width(),
                            page.bar->logicalDpiX(), page.bar->logicalDpiY());
    QCOMPARE(page.combo("cboSize")->geometry(), g.cboSize);
    QCOMPARE(page.swatch("lblBackColor")->geometry(), g.lblBackColor);
    // The button's geometry is relative to the free-area container, so it is moved by the area's
    // top-left corner into bar coordinates.
    const QRect saveAt = save->geometry().translated(g.freeArea.topLeft());
    QVERIFY2(g.freeArea.contains(saveAt), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                         .arg(saveAt.x())
                                                         .arg(saveAt.y())
                                                         .arg(saveAt.width())
                                                         .arg(saveAt.height())));

    const QImage shot = page.host.grab().toImage();
    QVERIFY(!shot.isNull());
    // The swatch's centre is in bar coordinates. The bar sits at the host's origin, so the same
    // point indexes the host grab.
    const QPoint swatch = page.swatch("lblBackColor")->geometry().center();
    QCOMPARE(QColor(shot.pixel(swatch)), QColor(0xFF, 0xFF, 0xC0));
    QVERIFY(page.button("bold")->isChecked());
    QVERIFY(page.button("center")->isChecked());
    // Set NOOKWELL_GRAB_DIR to look at it.
    const QString dir = qEnvironmentVariable("NOOKWELL_GRAB_DIR");
    // If the variable is unset, nothing is written.
    if (!dir.isEmpty())
        QVERIFY(shot.save(QDir(dir).filePath(QStringLiteral("toolbar.png"))));
}

// QTEST_MAIN creates the QApplication the widgets need and runs every slot.
QTEST_MAIN(tst_toolbar)
#include "tst_toolbar.moc"
