/*
 * Builds a small calculator widget whose buttons and keystrokes drive a CalculatorEngine.
 * calculatorGeometry turns a fixed layout in twips into pixel rectangles for given DPI values, and
 * layoutParts applies them to the child widgets made in the constructor. Clicks and keys call
 * engine_, then always showDisplay(), because the read-only display is refreshed only by that
 * copy. An event filter on the display and on every key sends keystrokes to handleKey. It first
 * claims a shortcut override, then acts on the key press.
 */
#include "controls/Calculator.h"

#include "desktop/Clipboard.h"
#include "data/Twips.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

namespace nw {

namespace {

// All sizes and positions are in twips. calculatorGeometry converts them to pixels for the
// screen's DPI.
constexpr int kWidth = 2670;
constexpr int kHeight = 2820;
constexpr int kKeySize = 375;
constexpr int kWideKeyWidth = 615;
// Columns and rows start 480 twips apart, leaving 105 twips between 375-wide keys. The wide last
// column ends at 2040 + 615 = 2655, the display's right edge.
constexpr std::array<int, 5> kColumns{120, 600, 1080, 1560, 2040};
constexpr std::array<int, 4> kRows{840, 1320, 1800, 2280};

const QColor kNavy(0x00, 0x00, 0x80);
const QColor kLightYellow(0xFF, 0xFF, 0xC0);

// The key in `column` (0 to 4) of `row` (0 to 3); the last column is wider.
QRect keyRect(int column, int row) {
    // For example, keyRect(4, 0) is QRect(2040, 840, 615, 375), the Clear key.
    const int width = column == 4 ? kWideKeyWidth : kKeySize;
    return QRect(kColumns[size_t(column)], kRows[size_t(row)], width, kKeySize);
}

// Gives screen readers a word for the operation keys. Any other index gives an empty string.
QString operationName(int index) {
    switch (index) {
    case CalculatorEngine::Divide:
        return QStringLiteral("Divide");
    case CalculatorEngine::Multiply:
        return QStringLiteral("Multiply");
    case CalculatorEngine::Subtract:
        return QStringLiteral("Subtract");
    case CalculatorEngine::Add:
        return QStringLiteral("Add");
    }
    return {};
}

} // namespace

CalculatorGeometry calculatorGeometry(double dpiX, double dpiY) {
    // Each rectangle is converted with both DPI values, so horizontal and vertical DPI may differ.
    const auto px = [dpiX, dpiY](const QRect& twips) { return twipsToPixels(twips, dpiX, dpiY); };
    CalculatorGeometry g;
    g.size = QSize(twipsToPixels(kWidth, dpiX), twipsToPixels(kHeight, dpiY));
    // The title is drawn 2775 twips wide in the original layout, past the
    // control's right edge; it stops at the edge so its border shows.
    g.Label1 = px(QRect(0, 0, kWidth, 255));
    // The display ends at 2655 twips, in line with the right edge of the wide column.
    g.txtScreen = px(QRect(0, 360, 2655, 285));
    // Keys as on a pocket calculator: 7 8 9 at the top, 0 . = at the bottom.
    g.cmdKey[0] = px(keyRect(0, 3));
    // For example, digit 5 gives column (5-1)%3 = 1 and row 2-(4/3) = 1. Digit 9 gives column 2,
    // row 0, and digit 1 gives column 0, row 2.
    for (int digit = 1; digit <= 9; ++digit)
        g.cmdKey[size_t(digit)] = px(keyRect((digit - 1) % 3, 2 - (digit - 1) / 3));
    // The point key sits between 0 and = on the bottom row.
    g.cmdKey[CalculatorEngine::kPointKey] = px(keyRect(1, 3));
    g.cmdEqualto = px(keyRect(2, 3));
    // Each operation's index is used as its row in column 3.
    for (int op = 0; op < CalculatorEngine::kOperationCount; ++op)
        g.cmdOperation[size_t(op)] = px(keyRect(3, op));
    g.cmdClear = px(keyRect(4, 0));
    g.cmdCut = px(keyRect(4, 1));
    g.cmdCopy = px(keyRect(4, 2));
    g.cmdPaste = px(keyRect(4, 3));
    return g;
}

Calculator::Calculator(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Calculator"));
    setAccessibleName(QStringLiteral("Quick Calculator"));

    Label1 = new QLabel(QStringLiteral(" Quick Calculator"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QPalette title = Label1->palette();
    title.setColor(QPalette::Window, kNavy);
    title.setColor(QPalette::WindowText, Qt::white);
    Label1->setPalette(title);
    Label1->setAutoFillBackground(true);

    // Read-only, so typing changes nothing directly. Keys reach the engine through the event
    // filter, and the text comes only from showDisplay().
    txtScreen = new QLineEdit(QStringLiteral("0"), this);
    txtScreen->setObjectName(QStringLiteral("txtScreen"));
    txtScreen->setAccessibleName(QStringLiteral("Quick Calculator display"));
    txtScreen->setReadOnly(true);
    txtScreen->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette yellow = txtScreen->palette();
    yellow.setColor(QPalette::Base, kLightYellow);
    yellow.setColor(QPalette::Text, Qt::black);
    txtScreen->setPalette(yellow);

    // Created row by row, which is also the Tab order.
    const auto digit = [this](int index) {
        QPushButton* button =
            addKey(QStringLiteral("cmdKey%1").arg(index), CalculatorEngine::keyCaption(index));
        // Stored by index so that layoutParts can place each key from the same index in the
        // geometry.
        cmdKey[size_t(index)] = button;
        connect(button, &QPushButton::clicked, this, [this, index] {
            engine_.pressKey(index);
            showDisplay();
        });
    };
    const auto operation = [this](int index) {
        QPushButton* button = addKey(QStringLiteral("cmdOperation%1").arg(index),
                                     CalculatorEngine::operationCaption(index));
        // The caption is a symbol, so screen readers also get the operation's name.
        button->setAccessibleDescription(operationName(index));
        cmdOperation[size_t(index)] = button;
        connect(button, &QPushButton::clicked, this, [this, index] {
            engine_.pressOperation(index);
            showDisplay();
        });
    };
    digit(7);
    digit(8);
    digit(9);
    operation(CalculatorEngine::Divide);
    cmdClear = addKey(QStringLiteral("cmdClear"), QStringLiteral("Clear"));
    digit(4);
    digit(5);
    digit(6);
    operation(CalculatorEngine::Multiply);
    cmdCut = addKey(QStringLiteral("cmdCut"), QStringLiteral("Cut"));
    digit(1);
    digit(2);
    digit(3);
    operation(CalculatorEngine::Subtract);
    cmdCopy = addKey(QStringLiteral("cmdCopy"), QStringLiteral("Copy"));
    digit(0);
    digit(CalculatorEngine::kPointKey);
    // Valid only after digit(kPointKey) above has stored that button.
    cmdKey[CalculatorEngine::kPointKey]->setAccessibleDescription(QStringLiteral("Decimal point"));
    cmdEqualto = addKey(QStringLiteral("cmdEqualto"), QStringLiteral("="));
    cmdEqualto->setAccessibleDescription(QStringLiteral("Equals"));
    operation(CalculatorEngine::Add);
    cmdPaste = addKey(QStringLiteral("cmdPaste"), QStringLiteral("Paste"));

    connect(cmdEqualto, &QPushButton::clicked, this, [this] {
        engine_.pressEquals();
        showDisplay();
    });
    connect(cmdClear, &QPushButton::clicked, this, [this] {
        engine_.pressClear();
        showDisplay();
    });
    connect(cmdCut, &QPushButton::clicked, this, &Calculator::cut);
    connect(cmdCopy, &QPushButton::clicked, this, &Calculator::copy);
    connect(cmdPaste, &QPushButton::clicked, this, &Calculator::paste);

    // A host that focuses the calculator puts the focus on its display,
    // where typing works.
    setFocusProxy(txtScreen);
    // Each key gets the same filter in addKey, so typing works whether the display or a button has
    // the focus.
    txtScreen->installEventFilter(this);
    layoutParts();
}

QPushButton* Calculator::addKey(const QString& name, const QString& caption) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setAccessibleName(caption);
    // Enter means "=" here, not a click on the focused key.
    button->setAutoDefault(false);
    button->installEventFilter(this);
    return button;
}

void Calculator::layoutParts() {
    // Uses logical DPI, so the fixed size follows the screen's scaling.
    const CalculatorGeometry g = calculatorGeometry(logicalDpiX(), logicalDpiY());
    // The widget never grows or shrinks, because the layout is absolute.
    setFixedSize(g.size);
    Label1->setGeometry(g.Label1);
    txtScreen->setGeometry(g.txtScreen);
    for (size_t i = 0; i < cmdKey.size(); ++i)
        cmdKey[i]->setGeometry(g.cmdKey[i]);
    for (size_t i = 0; i < cmdOperation.size(); ++i)
        cmdOperation[i]->setGeometry(g.cmdOperation[i]);
    cmdEqualto->setGeometry(g.cmdEqualto);
    cmdClear->setGeometry(g.cmdClear);
    cmdCut->setGeometry(g.cmdCut);
    cmdCopy->setGeometry(g.cmdCopy);
    cmdPaste->setGeometry(g.cmdPaste);
}

bool Calculator::eventFilter(QObject* watched, QEvent* event) {
    // A key event arrives twice: first as ShortcutOverride, where handleKey only claims it, then
    // as KeyPress, where it acts. Each key therefore runs once.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        // Claiming the shortcut override keeps a host's Ctrl+C or Escape
        // from taking the key away while the calculator has the focus.
        const bool press = event->type() == QEvent::KeyPress;
        if (handleKey(static_cast<QKeyEvent*>(event), press)) {
            event->accept();
            return true;
        }
    }
    // Keys that are not claimed go on as usual.
    return QWidget::eventFilter(watched, event);
}

// With run false, handleKey only reports whether it would take the key, performing nothing.
bool Calculator::handleKey(const QKeyEvent* key, bool run) {
    const auto act = [run](auto&& action) {
        if (run)
            action();
        return true;
    };
    // Copy, cut and paste are checked before the modifier test below, so Ctrl+C reaches the
    // calculator while other Ctrl keys go to the host.
    if (key->matches(QKeySequence::Copy))
        return act([this] { copy(); });
    if (key->matches(QKeySequence::Cut))
        return act([this] { cut(); });
    if (key->matches(QKeySequence::Paste))
        return act([this] { paste(); });

    // Ctrl, Alt and Meta combinations belong to the host; Shift and the
    // keypad are needed to type + * and the keypad's digits.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    // Every engine action through here is followed by showDisplay().
    const auto press = [&](auto&& action) {
        return act([&] {
            action();
            showDisplay();
        });
    };
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return press([this] { engine_.pressEquals(); });
    case Qt::Key_Escape:
        return press([this] { engine_.pressClear(); });
    case Qt::Key_Backspace:
        return press([this] { engine_.backspace(); });
    default:
        break;
    }

    // Keys without text, such as arrows, are left to the host.
    const QString text = key->text();
    if (text.isEmpty())
        return false;
    // The keypad's separator counts as the point whether it sends "." or ",".
    const bool keypadSeparator = (key->modifiers() & Qt::KeypadModifier) &&
                                 (key->key() == Qt::Key_Period || key->key() == Qt::Key_Comma);
    // "." is accepted in every locale, and so is the locale's own decimal point, such as "," where
    // that is the point.
    if (text == QLatin1String(".") || text == QLocale().decimalPoint() || keypadSeparator)
        return press([this] { engine_.pressKey(CalculatorEngine::kPointKey); });
    if (text == QLatin1String("="))
        return press([this] { engine_.pressEquals(); });
    // Digits are matched against the keys' own captions, so typed and clicked digits reach the
    // same pressKey.
    for (int i = 0; i <= 9; ++i) {
        if (text == CalculatorEngine::keyCaption(i))
            return press([this, i] { engine_.pressKey(i); });
    }
    // Operations are matched by caption too. Shift is allowed above, so a shifted + or * still
    // matches.
    for (int i = 0; i < CalculatorEngine::kOperationCount; ++i) {
        if (text == CalculatorEngine::operationCaption(i))
            return press([this, i] { engine_.pressOperation(i); });
    }
    return false;
}

void Calculator::copy() {
    Clipboard::setText(engine_.display());
}

void Calculator::cut() {
    // The text returned by engine_.cut() goes to the clipboard, and the display is redrawn because
    // the cut changes it.
    Clipboard::setText(engine_.cut());
    showDisplay();
}

void Calculator::paste() {
    // When the engine refuses the clipboard text, the only sign is a beep.
    if (!engine_.paste(Clipboard::text()))
        QApplication::beep(); // not a number: the display stays as it was
    showDisplay();
}

void Calculator::showDisplay() {
    txtScreen->setText(engine_.display());
}

} // namespace nw
