/*
 * Builds the formatting bar for a diary page's RichTextBox. It holds a QToolBar of clipboard,
 * style, alignment and date buttons, a font and a size combo box, foreground and background
 * swatches, a free area for the host's own controls, and a popup menu that repeats the commands.
 * Nothing acts until setTargetTextBox names a box. From then on, the box's selection, cursor and
 * text signals and its mouse releases call syncToSelection, which reads the selection through
 * TextFormatting::read and sets the buttons, combos and swatch to match. Every change to the text
 * runs through edit, which refuses a missing, disabled or read-only box, applies the change as one
 * undo step and syncs again.
 */
#include "controls/ToolBar.h"
#include "controls/InkedIcon.h"
#include "controls/NamedComboBox.h"

#include "controls/ContextMenu.h"
#include "controls/RichTextBox.h"
#include "desktop/Clipboard.h"
#include "data/Clock.h"
#include "desktop/Commands.h"
#include "desktop/Dialogs.h"
#include "data/Twips.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace nw {

namespace {

const QStringList& fontSizes() {
    // The sizes offered in the size list, in points. Any other storable size can still be typed.
    static const QStringList sizes{
        QStringLiteral("8"),  QStringLiteral("9"),  QStringLiteral("10"), QStringLiteral("11"),
        QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16"), QStringLiteral("18"),
        QStringLiteral("20"), QStringLiteral("22"), QStringLiteral("24"), QStringLiteral("26"),
        QStringLiteral("28"), QStringLiteral("36"), QStringLiteral("40"), QStringLiteral("48"),
        QStringLiteral("60"), QStringLiteral("72")};
    return sizes;
}

} // namespace

// ToolBar

ToolBar::ToolBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ToolBar1"));

    // The buttons sit in their own QToolBar, which layoutParts places along with the other parts
    // instead of a layout doing it.
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setAccessibleName(QStringLiteral("Formatting"));
    Toolbar1->setMovable(false);
    Toolbar1->setFloatable(false);
    Toolbar1->setIconSize(QSize(16, 16));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonIconOnly);

    cut_ = addButton("cut", QStringLiteral("Cut"), false);
    copy_ = addButton("copy", QStringLiteral("Copy"), false);
    paste_ = addButton("paste", QStringLiteral("Paste"), false);
    Toolbar1->addSeparator();
    // The style and alignment buttons are checkable so that syncToSelection can show the
    // selection's state on them.
    bold_ = addButton("bold", QStringLiteral("Bold"), true);
    italic_ = addButton("italic", QStringLiteral("Italic"), true);
    underline_ = addButton("underline", QStringLiteral("Underline"), true);
    strike_ = addButton("strike", QStringLiteral("Strikethrough"), true);
    Toolbar1->addSeparator();
    left_ = addButton("left", QStringLiteral("Align Left"), true);
    center_ = addButton("center", QStringLiteral("Align Center"), true);
    right_ = addButton("right", QStringLiteral("Align Right"), true);
    Toolbar1->addSeparator();
    date_ = addButton("date", QStringLiteral("Insert Date or Time"), false);

    connect(cut_, &QAction::triggered, this, [this] { cut(); });
    connect(copy_, &QAction::triggered, this, [this] { copy(); });
    connect(paste_, &QAction::triggered, this, [this] { paste(); });
    connect(bold_, &QAction::triggered, this, [this] { toggle(TextFormatting::Style::Bold); });
    connect(italic_, &QAction::triggered, this, [this] { toggle(TextFormatting::Style::Italic); });
    connect(underline_, &QAction::triggered, this,
            [this] { toggle(TextFormatting::Style::Underline); });
    connect(strike_, &QAction::triggered, this, [this] { toggle(TextFormatting::Style::Strike); });
    connect(left_, &QAction::triggered, this, [this] { align(Alignment::Left); });
    connect(center_, &QAction::triggered, this, [this] { align(Alignment::Center); });
    connect(right_, &QAction::triggered, this, [this] { align(Alignment::Right); });

    // The date list holds the texts of the moment the page was opened; the
    // button itself only opens it.
    auto* dates = new QMenu(this);
    const QStringList texts = TextFormatting::dateTexts(Clock::now());
    for (const QString& text : texts) {
        // A literal & in a date text is doubled so the menu shows it instead of taking it as a
        // mnemonic. The text that gets inserted is the original one.
        QAction* entry = dates->addAction(QString(text).replace(u'&', QStringLiteral("&&")));
        connect(entry, &QAction::triggered, this, [this, text] { insertText(text); });
    }
    // If the action's widget is not a QToolButton, the date button gets no menu.
    if (auto* button = qobject_cast<QToolButton*>(Toolbar1->widgetForAction(date_))) {
        button->setMenu(dates);
        button->setPopupMode(QToolButton::InstantPopup);
    }

    lblFont = new QLabel(QStringLiteral("Font :"), this);
    lblFont->setObjectName(QStringLiteral("lblFont"));

    cboFont = new NamedComboBox(this);
    cboFont->setObjectName(QStringLiteral("cboFont"));
    cboFont->setAccessibleName(QStringLiteral("Font"));
    cboFont->setEditable(true);
    cboFont->lineEdit()->setAccessibleName(cboFont->accessibleName()); // typed into
    // NoInsert keeps typed names out of the list, so the list holds only the system's families.
    cboFont->setInsertPolicy(QComboBox::NoInsert);
    // familyList strips foundries, drops duplicates and sorts the names, so each family shows
    // once.
    cboFont->addItems(TextFormatting::familyList(QFontDatabase::families()));
    cboFont->setCurrentIndex(0);
    lblFont->setBuddy(cboFont);
    // Only a font picked from the list is applied; typing a name is not.
    connect(cboFont, &QComboBox::activated, this,
            [this](int index) { pickFont(cboFont->itemText(index)); });
    connect(cboFont->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        // A typed name is matched case-insensitively against whole entries, so "arial" picks
        // "Arial" but "Ari" picks nothing.
        const int index = cboFont->findText(cboFont->currentText().trimmed(), Qt::MatchFixedString);
        if (index >= 0)
            pickFont(cboFont->itemText(index));
    });

    cboSize = new NamedComboBox(this);
    cboSize->setObjectName(QStringLiteral("cboSize"));
    cboSize->setAccessibleName(QStringLiteral("Font size"));
    cboSize->setToolTip(QStringLiteral("Font Size"));
    cboSize->setEditable(true);
    cboSize->lineEdit()->setAccessibleName(cboSize->accessibleName());
    cboSize->setInsertPolicy(QComboBox::NoInsert);
    cboSize->setCompleter(nullptr); // "1" stays 1, not completed to 10
    cboSize->addItems(fontSizes());
    // Shown until a box is attached and syncToSelection puts the selection's size there.
    cboSize->setEditText(QStringLiteral("10"));
    // Each keystroke applies what the box holds.
    connect(cboSize->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& text) { typeSize(text); });
    // Picking from the list applies a size the same way typing does. While typing, the text after
    // each keystroke is applied when it is a storable size, so typing "12" sets 1 point and then
    // 12, and a stray letter changes nothing.
    connect(cboSize, &QComboBox::activated, this,
            [this](int index) { typeSize(cboSize->itemText(index)); });

    lblForeColor = new ColorSwatch(this);
    lblForeColor->setObjectName(QStringLiteral("lblForeColor"));
    lblForeColor->setText(QStringLiteral("A"));
    lblForeColor->setFont(QFont(QStringLiteral("Tahoma"), 12, QFont::Bold));
    lblForeColor->setToolTip(QStringLiteral("Foreground Color"));
    lblForeColor->setAccessibleName(QStringLiteral("Foreground Color"));
    // The foreground swatch changes the selected text, while the background swatch only recolours
    // the box.
    connect(lblForeColor, &QAbstractButton::clicked, this, [this] { chooseForeColor(); });

    lblBackColor = new ColorSwatch(this);
    lblBackColor->setObjectName(QStringLiteral("lblBackColor"));
    lblBackColor->setToolTip(QStringLiteral("Background Color"));
    lblBackColor->setAccessibleName(QStringLiteral("Background Color"));
    connect(lblBackColor, &QAbstractButton::clicked, this, [this] { chooseBackColor(); });

    freeArea_ = new QWidget(this);
    freeArea_->setObjectName(QStringLiteral("freeArea"));
    auto* freeLayout = new QHBoxLayout(freeArea_);
    freeLayout->setContentsMargins(0, 0, 0, 0);
    // Host controls added later line up from the left and are centred vertically.
    freeLayout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // The popup menu must exist before setTargetTextBox attaches it to a box.
    buildMenu();
    // The first size comes from sizeHint and layoutParts places the parts for it. Later sizes are
    // handled in resizeEvent.
    resize(sizeHint());
    layoutParts();
}

ToolBar::~ToolBar() = default;

QAction* ToolBar::addButton(const char* name, const QString& caption, bool checkable) {
    QAction* action = Toolbar1->addAction(
        inkedIcon(QStringLiteral(":/icons/tb-") + QLatin1String(name) + QStringLiteral(".svg")),
        caption);
    action->setCheckable(checkable);
    action->setToolTip(caption);
    if (QWidget* button = Toolbar1->widgetForAction(action)) {
        button->setObjectName(QLatin1String(name));
        button->setAccessibleName(caption);
        button->setFocusPolicy(Qt::TabFocus); // reachable with Tab, clicks leave the focus
    }
    return action;
}

void ToolBar::buildMenu() {
    mnuPOP = new QMenu(this);
    mnuPOP->setObjectName(QStringLiteral("mnuPOP"));
    // Each menu entry is made by addCommand, with this bar as the receiver of its work.
    const auto item = [this](const char* name, const QString& caption, auto work) {
        addCommand(mnuPOP, name, caption, this, work);
    };
    item("mnuCut", QStringLiteral("C&ut"), [this] { cut(); });
    item("mnuCopy", QStringLiteral("&Copy"), [this] { copy(); });
    item("mnuPaste", QStringLiteral("&Paste"), [this] { paste(); });
    mnuPOP->addSeparator();
    item("mnuBold", QStringLiteral("&Bold"), [this] { toggle(TextFormatting::Style::Bold); });
    item("mnuItalic", QStringLiteral("&Italic"), [this] { toggle(TextFormatting::Style::Italic); });
    item("mnuUnderline", QStringLiteral("&Underline"),
         [this] { toggle(TextFormatting::Style::Underline); });
    item("mnuStrike", QStringLiteral("&Strikethrough"),
         [this] { toggle(TextFormatting::Style::Strike); });
    mnuPOP->addSeparator();
    item("mnuLeft", QStringLiteral("Align Left"), [this] { align(Alignment::Left); });
    item("mnuCenter", QStringLiteral("Align Center"), [this] { align(Alignment::Center); });
    item("mnuRight", QStringLiteral("Align Right"), [this] { align(Alignment::Right); });
    mnuPOP->addSeparator();
    // Bullets exist only in this menu, with no toolbar button of their own.
    item("mnuBullets", QStringLiteral("Bullets"), [this] { toggleBullets(); });
}

RichTextBox* ToolBar::TargetTextBox() const {
    return RTB;
}

void ToolBar::setTargetTextBox(RichTextBox* box) {
    // Setting the same box again changes nothing, so signals are not connected twice and the menu
    // is not attached twice.
    if (box == RTB)
        return;
    if (RTB) {
        // Removes every connection from the old box to this bar, along with the viewport filter
        // and the popup menu, so the old box no longer drives the bar.
        disconnect(RTB, nullptr, this, nullptr);
        RTB->viewport()->removeEventFilter(this);
        contextMenu::detach(RTB);
    }
    RTB = box;
    // With no box, the commands return early because edit, copy and syncToSelection check RTB.
    if (!box)
        return;
    connect(box, &QTextEdit::selectionChanged, this, [this] { syncToSelection(); });
    connect(box, &QTextEdit::cursorPositionChanged, this, [this] { syncToSelection(); });
    // Formatting changes too (undo, a page loaded into the box).
    connect(box, &QTextEdit::textChanged, this, [this] { syncToSelection(); });
    // Mouse releases in the viewport resync the bar as well (see eventFilter).
    box->viewport()->installEventFilter(this);
    // From the keyboard the menu opens at the text cursor; a disabled
    // toolbar has no menu either.
    contextMenu::attach(
        box, mnuPOP,
        [this] { return RTB->viewport()->mapToGlobal(RTB->cursorRect().bottomLeft()); },
        [this] { return isEnabled(); });
    // Brings the buttons and combos in line with the new box straight away.
    syncToSelection();
}

void ToolBar::addToFreeArea(QWidget* control) {
    // freeArea_ has the QHBoxLayout made in the constructor, so added controls line up left to
    // right.
    freeArea_->layout()->addWidget(control);
}

QPushButton* ToolBar::addHostButton(const char* name, const QString& caption) {
    // makeButton builds the button as a child of the free area.
    QPushButton* button = makeButton(name, caption, freeArea_);
    addToFreeArea(button);
    return button;
}

QSize ToolBar::sizeHint() const {
    // The design size depends only on the widget's logical DPI.
    return toolBarDesignSize(logicalDpiX(), logicalDpiY());
}

void ToolBar::syncToSelection() {
    if (!RTB)
        return;
    const SelectionFormat f =
        TextFormatting::read(RTB->textCursor(), RTB->palette().color(QPalette::Text));
    // A mixed value shows as unchecked.
    bold_->setChecked(f.bold.value_or(false));
    italic_->setChecked(f.italic.value_or(false));
    underline_->setChecked(f.underline.value_or(false));
    strike_->setChecked(f.strike.value_or(false));
    // Justified text and mixed alignment leave all three alignment buttons unchecked, since the
    // bar has no justify button.
    left_->setChecked(f.alignment == Alignment::Left);
    center_->setChecked(f.alignment == Alignment::Center);
    right_->setChecked(f.alignment == Alignment::Right);
    // While typeSize is applying a typed size, the text being typed is left as it is. A mixed size
    // shows an empty box.
    if (!typingSize_)
        cboSize->setEditText(f.size ? TextFormatting::sizeText(*f.size) : QString());
    // A family this computer lacks stays the page's, in italics.
    const QString family = f.family.value_or(QString());
    // A mixed family shows an empty box.
    cboFont->setEditText(family);
    QFont shown = cboFont->lineEdit()->font();
    // Pages may name a family with its foundry, as the list once did.
    const QString known = TextFormatting::familyList({family}).value(0);
    // Italic only when a family is named and, once its foundry is stripped, the list has no
    // case-insensitive match for it.
    shown.setItalic(!family.isEmpty() && cboFont->findText(known, Qt::MatchFixedString) < 0);
    cboFont->lineEdit()->setFont(shown);
    // A mixed colour shows as black on the swatch.
    lblForeColor->setForeColor(f.colour.value_or(QColor(Qt::black)));
}

RichTextBox* ToolBar::editableBox() const {
    // Returns null for no box, a disabled box or a read-only box, so edits and foreground colour
    // choices are skipped in each of these cases.
    return RTB && RTB->isEnabled() && !RTB->isReadOnly() ? RTB.data() : nullptr;
}

template <class Fn> void ToolBar::edit(Fn&& change) {
    RichTextBox* box = editableBox();
    if (!box)
        return;
    // The change runs inside guarded, with this message for when it cannot be made.
    guarded(this, QStringLiteral("The text could not be changed."), [&] {
        QTextCursor cursor = box->textCursor();
        // The edit block makes each toolbar change a single undo step.
        cursor.beginEditBlock();
        change(cursor);
        cursor.endEditBlock();
        // Writing the cursor back keeps the new selection and the format set for what is typed
        // next.
        box->setTextCursor(cursor);
        box->ensureCursorVisible();
    });
    // Syncs even when no change was made, so the bar shows the text as it now is.
    syncToSelection();
}

void ToolBar::copy() {
    if (!RTB || !RTB->textCursor().hasSelection())
        return; // the clipboard keeps what it has
    // Only plain text goes to the clipboard, so pictures are dropped and formatting is lost.
    Clipboard::setText(TextFormatting::plainText(RTB->textCursor()));
}

void ToolBar::cut() {
    // A read-only or disabled box cuts nothing, and nothing is copied either.
    if (!editableBox() || !RTB->textCursor().hasSelection())
        return;
    // Copies before removing, since the selection is gone afterwards.
    copy();
    edit([](QTextCursor& cursor) { cursor.removeSelectedText(); });
}

void ToolBar::paste() {
    // Only plain text is taken from the clipboard, and it replaces the selection through
    // insertText.
    const QString text = Clipboard::text();
    if (!text.isEmpty()) // nothing to paste keeps the selection as it is
        insertText(text);
}

void ToolBar::insertText(const QString& text) {
    // text is captured by reference, which is valid because edit runs the change before it
    // returns.
    edit([&text](QTextCursor& cursor) { cursor.insertText(text); });
}

void ToolBar::toggle(TextFormatting::Style style) {
    // TextFormatting::toggle reads the selection inside the edit, so on or off is decided on the
    // cursor that is being changed.
    edit([style](QTextCursor& cursor) { TextFormatting::toggle(cursor, style); });
}

void ToolBar::align(Alignment alignment) {
    edit([alignment](QTextCursor& cursor) { TextFormatting::setAlignment(cursor, alignment); });
}

void ToolBar::toggleBullets() {
    edit([](QTextCursor& cursor) { TextFormatting::toggleBullets(cursor); });
}

void ToolBar::pickFont(const QString& family) {
    // Enter on a listed name comes here more than once; the font the text
    // has already is no change.
    if (RTB && TextFormatting::read(RTB->textCursor(), Qt::black).family == family)
        return;
    // A mixed selection reads as nullopt, which never equals family, so it gets the family set.
    edit([&family](QTextCursor& cursor) { TextFormatting::setFamily(cursor, family); });
}

void ToolBar::typeSize(const QString& text) {
    // Parsed in the current locale's notation, since sizeFromText defaults to QLocale().
    const std::optional<double> points = TextFormatting::sizeFromText(text);
    if (!points)
        return; // not a size: the text keeps its size
    // Held true only during the edit and restored on return, so syncToSelection leaves the size
    // box alone while this size is applied.
    const QScopedValueRollback<bool> typing(typingSize_, true);
    edit([&points](QTextCursor& cursor) { TextFormatting::setSize(cursor, *points); });
}

void ToolBar::chooseForeColor() {
    if (!editableBox())
        return;
    // The dialog opens at the swatch's current colour.
    const std::optional<QColor> chosen = Dialogs::color(this, lblForeColor->foreColor());
    if (!chosen)
        return; // cancelled: nothing changes
    // The swatch shows the chosen colour before the text takes it.
    lblForeColor->setForeColor(*chosen);
    edit([&chosen](QTextCursor& cursor) { TextFormatting::setColour(cursor, *chosen); });
}

void ToolBar::chooseBackColor() {
    // Needs only a box, not an editable one, since the page's text is not changed.
    if (!RTB)
        return;
    const std::optional<QColor> chosen = Dialogs::color(this, lblBackColor->backColor());
    if (!chosen)
        return;
    // The foreground swatch takes the background colour too, so its letter shows on the box's
    // colour.
    lblForeColor->setBackColor(*chosen);
    lblBackColor->setBackColor(*chosen);
    // The box's own colour, not the page's: it is not saved with the text.
    QPalette pal = RTB->palette();
    pal.setColor(QPalette::Base, *chosen);
    // Only the Base role changes, so the text colour and the other palette roles stay.
    RTB->setPalette(pal);
}

bool ToolBar::eventFilter(QObject* watched, QEvent* event) {
    // A mouse release in the viewport resyncs the bar. The event is then handed to the base class
    // filter instead of being consumed here.
    if (RTB && watched == RTB->viewport() && event->type() == QEvent::MouseButtonRelease)
        syncToSelection();
    return QWidget::eventFilter(watched, event);
}

void ToolBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Every resize places the parts again.
    layoutParts();
}

void ToolBar::layoutParts() {
    // toolBarGeometry works out each part's rectangle from the bar's size, the font combo's
    // height, the font label's width and the DPI.
    const ToolBarGeometry g =
        toolBarGeometry(size(), cboFont->sizeHint().height(), lblFont->sizeHint().width(),
                        logicalDpiX(), logicalDpiY());
    Toolbar1->setGeometry(g.Toolbar1);
    lblFont->setGeometry(g.lblFont);
    cboFont->setGeometry(g.cboFont);
    cboSize->setGeometry(g.cboSize);
    lblForeColor->setGeometry(g.lblForeColor);
    lblBackColor->setGeometry(g.lblBackColor);
    freeArea_->setGeometry(g.freeArea);
}

} // namespace nw
