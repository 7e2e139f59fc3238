#pragma once

#include "controls/ColorSwatch.h"
#include "controls/TextFormatting.h"
#include "controls/ToolBarLayout.h"

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTextCursor;
class QToolBar;

class QPushButton;

namespace nw {

class RichTextBox;

// The formatting toolbar of a rich-text page: a strip of buttons (cut, copy,
// paste; bold, italic, underline, strikethrough; left, center, right; the
// date list), the font and size boxes, the text and background colour
// swatches, and a right-click menu on its target box. It keeps its buttons
// and boxes in step with the target's selection. A host may put its own
// controls on the free area right of the swatches: they are enabled and
// disabled with the toolbar (QWidget::setEnabled, the `Enabled` property).
class ToolBar : public QWidget {
    Q_OBJECT
public:
    explicit ToolBar(QWidget* parent = nullptr);
    ~ToolBar() override;

    // The box the toolbar formats; nullptr until the host sets it. Every
    // operation does nothing without one.
    RichTextBox* TargetTextBox() const;
    void setTargetTextBox(RichTextBox* box);

    // Puts a control of the host (a "Save" button) on the free area.
    void addToFreeArea(QWidget* control);
    // The usual such control: a button named `name` ("cmdSave").
    QPushButton* addHostButton(const char* name, const QString& caption);

    // Sets the buttons, the boxes and the text-colour swatch to the
    // formatting of the target's selection. Runs by itself whenever the
    // selection or the text changes.
    void syncToSelection();

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QAction* addButton(const char* name, const QString& caption, bool checkable);
    void buildMenu();
    void layoutParts();

    // The target, when it may be changed (there, enabled, not read-only).
    RichTextBox* editableBox() const;
    // Runs one change on the target's cursor, then shows the result.
    template <class Fn> void edit(Fn&& change);

    void cut();
    void copy();
    void paste();
    void insertText(const QString& text);
    void toggle(TextFormatting::Style style);
    void align(Alignment alignment);
    void toggleBullets();
    void pickFont(const QString& family);
    void typeSize(const QString& text);
    void chooseForeColor();
    void chooseBackColor();

    QPointer<RichTextBox> RTB;
    QWidget* freeArea_ = nullptr;

    QToolBar* Toolbar1 = nullptr;
    QAction* cut_ = nullptr;
    QAction* copy_ = nullptr;
    QAction* paste_ = nullptr;
    QAction* bold_ = nullptr;
    QAction* italic_ = nullptr;
    QAction* underline_ = nullptr;
    QAction* strike_ = nullptr;
    QAction* left_ = nullptr;
    QAction* center_ = nullptr;
    QAction* right_ = nullptr;
    QAction* date_ = nullptr;
    QLabel* lblFont = nullptr;
    QComboBox* cboFont = nullptr;
    QComboBox* cboSize = nullptr;
    ColorSwatch* lblForeColor = nullptr;
    ColorSwatch* lblBackColor = nullptr;
    QMenu* mnuPOP = nullptr;
    // While a typed size is applied, the size box keeps what is typed.
    bool typingSize_ = false;
};

} // namespace nw
