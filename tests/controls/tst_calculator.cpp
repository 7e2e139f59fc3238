/*
 * Tests the calculator in two layers. First CalculatorEngine is driven directly through a
 * character key script, then the Calculator widget is driven by button clicks, key events and the
 * shared Clipboard. Helpers turn script characters into engine calls or button objectNames, and
 * `part()` maps an objectName to its rectangle in CalculatorGeometry. `init` empties the clipboard
 * before every test so clipboard checks start from a known state. The layout tests compare each
 * part's pixel rectangle with a table in twips at several DPIs, and with the live widget.
 */
#include "controls/Calculator.h"
#include "controls/CalculatorEngine.h"
#include "desktop/Clipboard.h"
#include "data/Twips.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using nw::Calculator;
using nw::CalculatorEngine;
using nw::CalculatorGeometry;
using nw::Clipboard;

namespace {

QLineEdit* screenOf(const nw::Calculator& calc) {
    return nwtest::find<QLineEdit>(&calc, "txtScreen");
}

// Error texts the engine shows on its display, shared by the tables below so a changed message
// needs one edit.
const QString kDivideByZero = QStringLiteral("Cannot divide by zero");
const QString kTooLarge = QStringLiteral("Result too large");

// A key script: digits and ".", the operations "/*-+", "=", "C" for Clear,
// "X" for Cut, "<" for Backspace, and "[text]" pastes text.
void press(CalculatorEngine& engine, const QString& keys) {
    // `i` is advanced inside the loop for "[...]", so this is an index loop rather than a
    // range-for.
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QChar c = keys[i];
        const qsizetype operation = QStringLiteral("/*-+").indexOf(c);
        // Pastes everything up to the next "]" and moves `i` onto it, so the loop's `++i` resumes
        // after the bracket. For example, "7[abc]" at i=1 finds end=5 and pastes mid(2, 3), which
        // is "abc".
        if (c == u'[') {
            const qsizetype end = keys.indexOf(u']', i);
            engine.paste(keys.mid(i + 1, end - i - 1));
            i = end;
        } else if (c.isDigit()) {
            engine.pressKey(c.digitValue());
        } else if (c == u'.') {
            // The point is pressed as a key with its own number rather than as a digit.
            engine.pressKey(CalculatorEngine::kPointKey);
        } else if (operation >= 0) {
            engine.pressOperation(int(operation));
        } else if (c == u'=') {
            engine.pressEquals();
        } else if (c == u'C') {
            engine.pressClear();
        } else if (c == u'X') {
            engine.cut();
        } else if (c == u'<') {
            engine.backspace();
        } else {
            // An unknown character aborts the run, so a mistyped table row fails loudly instead of
            // being skipped.
            qFatal("no key for %c", c.toLatin1());
        }
    }
}

// The objectName of the key a script character stands for.
QString keyName(QChar c) {
    const qsizetype operation = QStringLiteral("/*-+").indexOf(c);
    if (c.isDigit())
        return QStringLiteral("cmdKey%1").arg(c.digitValue());
    if (c == u'.')
        return QStringLiteral("cmdKey10");
    if (operation >= 0)
        return QStringLiteral("cmdOperation%1").arg(operation);
    if (c == u'=')
        return QStringLiteral("cmdEqualto");
    if (c == u'C')
        return QStringLiteral("cmdClear");
    if (c == u'X')
        return QStringLiteral("cmdCut");
    return {};
}

// Aborts on a missing objectName, so a renamed key stops the run with its name instead of crashing
// on a null pointer.
QPushButton* button(const Calculator& calc, const QString& name) {
    auto* b = calc.findChild<QPushButton*>(name);
    if (!b)
        qFatal("no key %s", qPrintable(name));
    return b;
}

void click(const Calculator& calc, const QString& name) {
    QTest::mouseClick(button(calc, name), Qt::LeftButton);
}

QString display(const Calculator& calc) {
    return nwtest::find<QLineEdit>(&calc, "txtScreen")->text();
}

// Sends a key script to `target`: characters as typed, "\n" Return,
// "\x1b" Escape, "\b" Backspace.
void type(QWidget* target, const QString& keys) {
    for (const QChar c : keys) {
        if (c == u'\n')
            QTest::keyClick(target, Qt::Key_Return);
        else if (c == u'\x1b')
            QTest::keyClick(target, Qt::Key_Escape);
        else if (c == u'\b')
            QTest::keyClick(target, Qt::Key_Backspace);
        else
            QTest::keyClick(target, c.toLatin1());
    }
}

// Looks up the digit and point keys by index, then the operations, then the fixed parts. An
// unknown name aborts, as in `button()`.
QRect part(const CalculatorGeometry& g, const QString& name) {
    for (int i = 0; i < CalculatorEngine::kKeyCount; ++i) {
        if (name == QStringLiteral("cmdKey%1").arg(i))
            return g.cmdKey[size_t(i)];
    }
    for (int i = 0; i < CalculatorEngine::kOperationCount; ++i) {
        if (name == QStringLiteral("cmdOperation%1").arg(i))
            return g.cmdOperation[size_t(i)];
    }
    const std::pair<const char*, QRect> named[] = {
        {"Label1", g.Label1},     {"txtScreen", g.txtScreen}, {"cmdEqualto", g.cmdEqualto},
        {"cmdClear", g.cmdClear}, {"cmdCut", g.cmdCut},       {"cmdCopy", g.cmdCopy},
        {"cmdPaste", g.cmdPaste},
    };
    for (const auto& [n, rect] : named) {
        if (name == QLatin1String(n))
            return rect;
    }
    qFatal("no part %s", qPrintable(name));
}

// Lists all 20 keys: 11 number keys (digits 0 to 9 and the point as 10), 4 operations and 5
// commands. Tests that must reach every key use this list.
const QStringList kKeyNames = [] {
    QStringList names;
    for (int i = 0; i <= 10; ++i)
        names << QStringLiteral("cmdKey%1").arg(i);
    for (int i = 0; i <= 3; ++i)
        names << QStringLiteral("cmdOperation%1").arg(i);
    names << QStringLiteral("cmdEqualto") << QStringLiteral("cmdClear") << QStringLiteral("cmdCut")
          << QStringLiteral("cmdCopy") << QStringLiteral("cmdPaste");
    return names;
}();

} // namespace

class tst_calculator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();

    // The engine
    void keySequences_data();
    void keySequences();
    void errorsDropTheCalculation_data();
    void errorsDropTheCalculation();
    void cutLeavesTheCalculationAlone();
    void pasteReadsTheLocaleSeparator();

    // The control
    void startsAsANewCalculator();
    void clicksDriveTheCalculator_data();
    void clicksDriveTheCalculator();
    void copyCutAndPasteUseTheClipboard();
    void keyboard_data();
    void keyboard();
    void keypadAndModifiers();
    void localeDecimalSeparatorKey();
    void clipboardKeys();
    void calculatorKeysWinOverHostShortcuts();
    void keysHaveCaptionsAndAccessibleNames_data();
    void keysHaveCaptionsAndAccessibleNames();
    void everyKeyIsReachableByTab();
    void outputIsReadOnly();
    void layoutFollowsTheTwipsTable_data();
    void layoutFollowsTheTwipsTable();
    void controlIsPlacedInPixels();
};

// Runs before each test function, so a clipboard left over from an earlier test cannot make a
// paste or copy check pass by chance.
void tst_calculator::init() {
    Clipboard::setText(QString());
}

// Each row gives a key script, the text the display should show and the engine's Output. Some rows
// trace the rules. "2+3*" shows 5 because pressing "*" applies the pending "+". "2+3*4=" gives
// (2+3)*4 = 20, so there is no precedence. In "3+=" the display's 3 becomes the second operand,
// giving 6.
void tst_calculator::keySequences_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("output");

    // 1e200 times 1e200 is 1e400, beyond the largest double, which gives the "too large" rows.
    const QString big = QStringLiteral("1") + QString(200, u'0'); // 1e200
    // clang-format off
    QTest::newRow("new calculator") << "" << "0" << 0.0;
    QTest::newRow("first key replaces the 0") << "55" << "55" << 55.0;
    QTest::newRow("leading zeros kept") << "00" << "00" << 0.0;
    // A display that cannot be read as a number keeps its text, but Output reads it as 0.
    QTest::newRow("two points kept as typed") << "1..2" << "1..2" << 0.0;
    QTest::newRow("point first") << ".5" << ".5" << 0.5;
    QTest::newRow("first operand not rewritten") << "02+" << "02" << 2.0;
    QTest::newRow("running result shown") << "2+3*" << "5" << 5.0;
    QTest::newRow("left to right") << "2+3*4=" << "20" << 20.0;
    QTest::newRow("display is the second operand") << "3+=" << "6" << 6.0;
    QTest::newRow("operation twice") << "5++" << "10" << 10.0;
    QTest::newRow("running 0 is an operand") << "5-5-3=" << "-3" << -3.0;
    QTest::newRow("first operand 0") << "0-5=" << "-5" << -5.0;
    QTest::newRow("times zero") << "9*0=" << "0" << 0.0;
    QTest::newRow("zero divided") << "0/5=" << "0" << 0.0;
    QTest::newRow("one third") << "1/3=" << "0.333333333333333" << 0.333333333333333;
    QTest::newRow("cents stay exact") << "0.1+0.2=" << "0.3" << 0.3;
    // 0.1+0.2 is rounded to the shown "0.3", and subtracting 0.3 then gives exactly 0 rather than
    // a tiny leftover.
    QTest::newRow("result carried as shown") << "0.1+0.2-0.3=" << "0" << 0.0;
    QTest::newRow("amounts add up") << "19.99+5.01+0.07=" << "25.07" << 25.07;
    // 1/3 carries on as the shown 15-digit 0.333333333333333, and times 3 gives 0.999999999999999,
    // not 1.
    QTest::newRow("thirds carried as shown") << "1/3*3=" << "0.999999999999999" << 0.999999999999999;
    QTest::newRow("= reads the display") << "05=" << "5" << 5.0;
    QTest::newRow("= on an unreadable display") << "1..2=" << "0" << 0.0;
    QTest::newRow("= on a new calculator") << "=" << "0" << 0.0;
    QTest::newRow("unreadable second operand skipped") << "5+1..2=" << "5" << 5.0;
    QTest::newRow("digit after = starts anew") << "2+3=4" << "4" << 4.0;
    QTest::newRow("result goes on") << "2+3=+4=" << "9" << 9.0;
    QTest::newRow("= forgets the operand") << "2+3=4=" << "4" << 4.0;
    QTest::newRow("large written with exponent") << "100000000000000000000=" << "1e+20" << 1e20;
    QTest::newRow("small written with exponent") << "1/100000000000000000000=" << "1e-20" << 1e-20;
    QTest::newRow("divide by zero") << "8/0=" << kDivideByZero << 0.0;
    QTest::newRow("divide by zero on an operation") << "8/0+" << kDivideByZero << 0.0;
    QTest::newRow("digit after an error") << "8/0=7" << "7" << 7.0;
    QTest::newRow("error drops the pending operation") << "8/0+3=" << "3" << 3.0;
    QTest::newRow("operation after an error") << "8/0=+2=" << "2" << 2.0;
    QTest::newRow("too large") << QString(big + u'*' + big + u'=') << kTooLarge << 0.0;
    QTest::newRow("digit after too large") << QString(big + u'*' + big + u"=4") << "4" << 4.0;
    QTest::newRow("clear") << "5+3C" << "0" << 0.0;
    QTest::newRow("clear drops the operation") << "5+3C2=" << "2" << 2.0;
    // Cut empties the display but leaves typing going on, so the next 3 is appended to the "0" and
    // shows "03".
    QTest::newRow("cut keeps typing") << "12X3" << "03" << 3.0;
    QTest::newRow("cut keeps the operation") << "5+3X=" << "5" << 5.0;
    QTest::newRow("paste") << "[42]" << "42" << 42.0;
    QTest::newRow("paste in the number form") << "[ 2.50\n]" << "2.5" << 2.5;
    QTest::newRow("paste with exponent") << "[1e3]" << "1000" << 1000.0;
    QTest::newRow("paste a negative") << "[-4]+1=" << "-3" << -3.0;
    // 12 is replaced by the pasted "-4". Backspace leaves a bare "-", and the next digit then
    // starts a fresh number, giving "5".
    QTest::newRow("backspace to a bare minus") << "12[-4]<5" << "5" << 5.0;
    QTest::newRow("paste no number refused") << "7[abc]" << "7" << 7.0;
    QTest::newRow("paste empty refused") << "7[]" << "7" << 7.0;
    QTest::newRow("paste infinity refused") << "7[inf]" << "7" << 7.0;
    QTest::newRow("paste too large to show refused") << "7[1.7976931348623157e308]" << "7" << 7.0;
    // The refused paste leaves the display 2 as the second operand, so 2+2 gives 4.
    QTest::newRow("refused paste keeps operand") << "2+[abc]=" << "4" << 4.0;
    QTest::newRow("paste keeps typing") << "12[42]3" << "423" << 423.0;
    QTest::newRow("backspace") << "123<" << "12" << 12.0;
    QTest::newRow("backspace to nothing") << "1<5" << "5" << 5.0;
    QTest::newRow("backspace leaves results") << "2+3=<" << "5" << 5.0;
    QTest::newRow("backspace leaves errors") << "8/0=<" << kDivideByZero << 0.0;
    // clang-format on
}

// Checks both the display text and Output, since the two can differ, as with an unreadable
// display.
void tst_calculator::keySequences() {
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(double, output);
    CalculatorEngine engine;
    press(engine, keys);
    QCOMPARE(engine.display(), shown);
    QCOMPARE(engine.Output(), output);
}

void tst_calculator::errorsDropTheCalculation_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    // 1e300 squared is 1e600, which overflows a double both at "=" and when a following operation
    // applies the pending one.
    const QString big = QStringLiteral("1") + QString(300, u'0'); // 1e300
    QTest::newRow("divide by zero") << "6+2/0=" << kDivideByZero;
    QTest::newRow("divide by zero point zero") << "6/0.0-" << kDivideByZero;
    QTest::newRow("overflow") << QString(big + u'*' + big + u'=') << kTooLarge;
    QTest::newRow("overflow on an operation") << QString(big + u'*' + big + u'+') << kTooLarge;
    QTest::newRow("clear") << "6+2C" << QStringLiteral("0");
}

// After an error, or Clear, the engine must be fully reset: a zero accumulator, no held operand,
// no pending operation and a fresh number on the next digit.
void tst_calculator::errorsDropTheCalculation() {
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    CalculatorEngine engine;
    press(engine, keys);
    QCOMPARE(engine.display(), shown);
    QCOMPARE(engine.Accumulator(), 0.0);
    QVERIFY(!engine.holdsOperand());
    QVERIFY(engine.PendingOperation().isEmpty());
    QVERIFY(engine.StartNewNumber());
}

// Cut returns the typed "2.5" and shows "0", but keeps 4 and the pending "*". StartNewNumber stays
// false, so further digits are appended to the "0".
void tst_calculator::cutLeavesTheCalculationAlone() {
    CalculatorEngine engine;
    press(engine, QStringLiteral("4*2.5"));
    QCOMPARE(engine.cut(), QStringLiteral("2.5"));
    QCOMPARE(engine.display(), QStringLiteral("0"));
    QCOMPARE(engine.Accumulator(), 4.0);
    QVERIFY(engine.holdsOperand());
    QCOMPARE(engine.PendingOperation(), QStringLiteral("*"));
    QVERIFY(!engine.StartNewNumber());
}

// Under a German locale, "," is the decimal separator. "2,5" is accepted and shown with ".", and
// 2.5*2 gives 5. "2,5,0" is refused and the display keeps 5. The locale is restored when `german`
// goes out of scope.
void tst_calculator::pasteReadsTheLocaleSeparator() {
    nwtest::LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    CalculatorEngine engine;
    QVERIFY(engine.paste(QStringLiteral("2,5")));
    QCOMPARE(engine.display(), QStringLiteral("2.5"));
    press(engine, QStringLiteral("*2="));
    QCOMPARE(engine.display(), QStringLiteral("5"));
    QVERIFY(!engine.paste(QStringLiteral("2,5,0")));
    QCOMPARE(engine.display(), QStringLiteral("5"));
}

void tst_calculator::startsAsANewCalculator() {
    Calculator calc;
    QCOMPARE(display(calc), QStringLiteral("0"));
    QCOMPARE(calc.Output(), 0.0);
    click(calc, QStringLiteral("cmdKey5"));
    QCOMPARE(display(calc), QStringLiteral("5"));
}

void tst_calculator::clicksDriveTheCalculator_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("output");
    // Each script character is clicked as the button `keyName` gives it, so only characters that
    // have a button ("<" and "[" have none) may appear here.
    QTest::newRow("all digits") << "1234567890"
                                << "1234567890" << 1234567890.0;
    QTest::newRow("point") << "2.75"
                           << "2.75" << 2.75;
    QTest::newRow("left to right") << "2+3*4="
                                   << "20" << 20.0;
    QTest::newRow("each operation") << "9/3-1*5+.5="
                                    << "10.5" << 10.5;
    QTest::newRow("running 0 is an operand") << "5-5-3="
                                             << "-3" << -3.0;
    QTest::newRow("divide by zero") << "8/0=" << kDivideByZero << 0.0;
    QTest::newRow("clear") << "8/2C"
                           << "0" << 0.0;
    QTest::newRow("cut keeps typing") << "12X3"
                                      << "03" << 3.0;
}

// Output is also read through the Qt property system, so the property and the method must agree.
void tst_calculator::clicksDriveTheCalculator() {
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(double, output);
    Calculator calc;
    for (const QChar c : keys)
        click(calc, keyName(c));
    QCOMPARE(display(calc), shown);
    QCOMPARE(calc.Output(), output);
    QCOMPARE(calc.property("Output").toDouble(), output);
}

// Copy leaves the display alone. Cut replaces whatever the clipboard held and shows "0". Paste of
// "42" is taken. Paste of "abc" or of nothing is refused, and a refused paste leaves both the
// display and the clipboard as they were.
void tst_calculator::copyCutAndPasteUseTheClipboard() {
    Calculator calc;
    for (const QChar c : QStringLiteral("12.5"))
        click(calc, keyName(c));

    click(calc, QStringLiteral("cmdCopy"));
    QCOMPARE(Clipboard::text(), QStringLiteral("12.5"));
    QCOMPARE(display(calc), QStringLiteral("12.5"));

    Clipboard::setText(QStringLiteral("elsewhere"));
    click(calc, QStringLiteral("cmdCut"));
    QCOMPARE(Clipboard::text(), QStringLiteral("12.5"));
    QCOMPARE(display(calc), QStringLiteral("0"));

    Clipboard::setText(QStringLiteral("42"));
    click(calc, QStringLiteral("cmdPaste"));
    QCOMPARE(display(calc), QStringLiteral("42"));
    QCOMPARE(calc.Output(), 42.0);

    Clipboard::setText(QStringLiteral("abc"));
    click(calc, QStringLiteral("cmdPaste"));
    QCOMPARE(display(calc), QStringLiteral("42"));
    QCOMPARE(Clipboard::text(), QStringLiteral("abc"));

    Clipboard::setText(QString());
    click(calc, QStringLiteral("cmdPaste"));
    QCOMPARE(display(calc), QStringLiteral("42"));

    // A result goes to the clipboard as it is shown.
    for (const QChar c : QStringLiteral("+.1="))
        click(calc, keyName(c));
    click(calc, QStringLiteral("cmdCopy"));
    QCOMPARE(Clipboard::text(), QStringLiteral("42.1"));
}

// The focus column names the widget that receives the keys, to show that typing works with the
// display or with any key focused. With cmdKey7 focused, Return must act as "=" and give 8, not
// click the 7.
void tst_calculator::keyboard_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::newRow("display: digits") << "txtScreen"
                                     << "1234567890"
                                     << "1234567890";
    QTest::newRow("display: all operations") << "txtScreen"
                                             << "9/3-1*5+.5="
                                             << "10.5";
    QTest::newRow("display: Return") << "txtScreen"
                                     << "12+3\n"
                                     << "15";
    QTest::newRow("display: Escape") << "txtScreen"
                                     << "8-5\x1b"
                                     << "0";
    QTest::newRow("display: Escape drops the operation") << "txtScreen"
                                                         << "8-5\x1b"
                                                            "4\n"
                                                         << "4";
    QTest::newRow("display: Backspace") << "txtScreen"
                                        << "123\b"
                                        << "12";
    QTest::newRow("display: divide by zero") << "txtScreen"
                                             << "9/0\n"
                                             << kDivideByZero;
    QTest::newRow("display: letters ignored") << "txtScreen"
                                              << "1a2x"
                                              << "12";
    QTest::newRow("key: typing") << "cmdKey7"
                                 << "2*3="
                                 << "6";
    QTest::newRow("key: Return is =, not a click") << "cmdKey7"
                                                   << "4+4\n"
                                                   << "8";
    QTest::newRow("key: Escape") << "cmdPaste"
                                 << "42\x1b"
                                 << "0";
    QTest::newRow("key: Backspace") << "cmdOperation3"
                                    << "42\b"
                                    << "4";
}

void tst_calculator::keyboard() {
    QFETCH(QString, focus);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    Calculator calc;
    // The focus widget is looked up by objectName, and QVERIFY stops a row whose name does not
    // exist.
    auto* target = calc.findChild<QWidget*>(focus);
    QVERIFY(target);
    type(target, keys);
    QCOMPARE(display(calc), shown);
}

// Keypad keys act like the main keys: 7.5*2 followed by keypad Enter gives 15. Ctrl+3 and Alt+3
// must not type, and Space on the focused cmdKey9 clicks it. After a result, the 9 starts a new
// number.
void tst_calculator::keypadAndModifiers() {
    Calculator calc;
    QWidget* screen = screenOf(calc);
    QTest::keyClick(screen, Qt::Key_7, Qt::KeypadModifier);
    QTest::keyClick(screen, Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClick(screen, Qt::Key_5, Qt::KeypadModifier);
    QTest::keyClick(screen, Qt::Key_Asterisk, Qt::KeypadModifier);
    QTest::keyClick(screen, Qt::Key_2, Qt::KeypadModifier);
    QTest::keyClick(screen, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(display(calc), QStringLiteral("15"));

    // Ctrl and Alt combinations are the host's.
    QTest::keyClick(screen, Qt::Key_3, Qt::ControlModifier);
    QTest::keyClick(screen, Qt::Key_3, Qt::AltModifier);
    QCOMPARE(display(calc), QStringLiteral("15"));

    // Space on a focused key presses that key.
    QTest::keyClick(button(calc, QStringLiteral("cmdKey9")), Qt::Key_Space);
    QCOMPARE(display(calc), QStringLiteral("9"));
}

// In German both "," and "." enter a decimal point, so 1,5+1.5 gives 3. In US English, "," typed
// on the main keys is ignored and "1,5" shows "15", while the keypad comma still adds a point.
void tst_calculator::localeDecimalSeparatorKey() {
    {
        nwtest::LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
        Calculator calc;
        type(screenOf(calc), QStringLiteral("1,5+1.5\n"));
        QCOMPARE(display(calc), QStringLiteral("3"));
    }
    {
        // Where "," is not the decimal separator it is no key at all.
        nwtest::LocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
        Calculator calc;
        type(screenOf(calc), QStringLiteral("1,5"));
        QCOMPARE(display(calc), QStringLiteral("15"));
        QTest::keyClick(screenOf(calc), Qt::Key_Comma, Qt::KeypadModifier);
        QCOMPARE(display(calc), QStringLiteral("15."));
    }
}

// Ctrl+C copies from the display. Ctrl+X works with a key focused rather than the display, and
// still cuts the display. Ctrl+V pastes a number and refuses text that is not one.
void tst_calculator::clipboardKeys() {
    Calculator calc;
    QWidget* screen = screenOf(calc);
    type(screen, QStringLiteral("7.25"));

    QTest::keyClick(screen, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(Clipboard::text(), QStringLiteral("7.25"));
    QCOMPARE(display(calc), QStringLiteral("7.25"));

    Clipboard::setText(QString());
    QTest::keyClick(button(calc, QStringLiteral("cmdKey1")), Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(Clipboard::text(), QStringLiteral("7.25"));
    QCOMPARE(display(calc), QStringLiteral("0"));

    Clipboard::setText(QStringLiteral("19.5"));
    QTest::keyClick(screen, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(display(calc), QStringLiteral("19.5"));

    Clipboard::setText(QStringLiteral("nineteen"));
    QTest::keyClick(screen, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(display(calc), QStringLiteral("19.5"));
}

// The host window carries its own actions for Copy and Escape. The spies must stay at zero, which
// shows the calculator takes these keys first. The test is skipped when the window cannot become
// active, because shortcut handling depends on it.
void tst_calculator::calculatorKeysWinOverHostShortcuts() {
    QWidget host;
    auto* calc = new Calculator(&host);
    auto* hostCopy = new QAction(&host);
    hostCopy->setShortcut(QKeySequence::Copy);
    auto* hostEscape = new QAction(&host);
    hostEscape->setShortcut(Qt::Key_Escape);
    host.addAction(hostCopy);
    host.addAction(hostEscape);
    QSignalSpy copies(hostCopy, &QAction::triggered);
    QSignalSpy escapes(hostEscape, &QAction::triggered);
    host.show();
    host.activateWindow();
    if (!QTest::qWaitForWindowActive(&host))
        QSKIP("the window could not be made active");
    screenOf(*calc)->setFocus();
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(screenOf(*calc)));

    type(screenOf(*calc), QStringLiteral("64"));
    QTest::keyClick(screenOf(*calc), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(Clipboard::text(), QStringLiteral("64"));
    QTest::keyClick(screenOf(*calc), Qt::Key_Escape);
    QCOMPARE(display(*calc), QStringLiteral("0"));
    QCOMPARE(copies.count(), 0);
    QCOMPARE(escapes.count(), 0);
}

// Rows for the ten digit keys, then one for the point, each operation and each command, with the
// caption each must show.
void tst_calculator::keysHaveCaptionsAndAccessibleNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    for (int i = 0; i <= 9; ++i)
        QTest::newRow(qPrintable(QString::number(i)))
            << QStringLiteral("cmdKey%1").arg(i) << QString::number(i);
    const char* const named[][2] = {
        {"cmdKey10", "."},      {"cmdOperation0", "/"}, {"cmdOperation1", "*"},
        {"cmdOperation2", "-"}, {"cmdOperation3", "+"}, {"cmdEqualto", "="},
        {"cmdClear", "Clear"},  {"cmdCut", "Cut"},      {"cmdCopy", "Copy"},
        {"cmdPaste", "Paste"},
    };
    for (const auto& [name, caption] : named)
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(caption);
}

// Each key's accessible name must equal its caption, the key must be reachable by Tab, and it must
// not be autoDefault, so a focused key does not turn into a default button that Return would
// press.
void tst_calculator::keysHaveCaptionsAndAccessibleNames() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    Calculator calc;
    QPushButton* key = button(calc, name);
    QCOMPARE(key->text(), caption);
    QCOMPARE(key->accessibleName(), caption);
    QVERIFY(key->isEnabled());
    QVERIFY(key->focusPolicy() & Qt::TabFocus);
    QVERIFY(!key->autoDefault());
}

// Checks the display's look (read-only, right-aligned, its base colour) and the title's colours.
// It then walks the whole Tab order once.
void tst_calculator::everyKeyIsReachableByTab() {
    Calculator calc;
    auto* screen = nwtest::find<QLineEdit>(&calc, "txtScreen");
    QVERIFY(screen->isReadOnly());
    QVERIFY(!screen->accessibleName().isEmpty());
    QVERIFY(screen->alignment() & Qt::AlignRight);
    QCOMPARE(screen->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xC0));
    QVERIFY(screen->focusPolicy() & Qt::TabFocus);
    QCOMPARE(calc.focusProxy(), screen);

    auto* title = nwtest::find<QLabel>(&calc, "Label1");
    QCOMPARE(title->text(), QStringLiteral(" Quick Calculator"));
    QCOMPARE(title->palette().color(QPalette::WindowText), QColor(Qt::white));
    QCOMPARE(title->palette().color(QPalette::Window), QColor(0, 0, 0x80));

    QStringList reached;
    // Follows the focus chain from the control around to itself, keeping only widgets that accept
    // Tab, to get the order Tab visits them in.
    for (QWidget* w = calc.nextInFocusChain(); w != &calc; w = w->nextInFocusChain()) {
        if (w->focusPolicy() & Qt::TabFocus)
            reached << w->objectName();
    }
    // The display comes first in the Tab order. The later checks then confirm the row order:
    // cmdKey7 before cmdClear at the end of row one, cmdClear before cmdKey4 starting row two, and
    // cmdKey0 before cmdPaste on the last row.
    QCOMPARE(reached.value(0), QStringLiteral("txtScreen"));
    for (const QString& name : kKeyNames)
        QVERIFY2(reached.contains(name), qPrintable(name));
    // Row by row, left to right.
    QVERIFY(reached.indexOf(QStringLiteral("cmdKey7")) <
            reached.indexOf(QStringLiteral("cmdClear")));
    QVERIFY(reached.indexOf(QStringLiteral("cmdClear")) <
            reached.indexOf(QStringLiteral("cmdKey4")));
    QVERIFY(reached.indexOf(QStringLiteral("cmdKey0")) <
            reached.indexOf(QStringLiteral("cmdPaste")));
}

// Output must be a read-only double property. Reading it twice after "3+" gives 3 both times, and
// the later 3+4 still gives 7, so reading has no side effect.
void tst_calculator::outputIsReadOnly() {
    const QMetaObject& meta = Calculator::staticMetaObject;
    const QMetaProperty output = meta.property(meta.indexOfProperty("Output"));
    QVERIFY(output.isValid());
    QVERIFY(output.isReadable());
    QVERIFY(!output.isWritable());
    QCOMPARE(output.metaType(), QMetaType::fromType<double>());

    Calculator calc;
    type(screenOf(calc), QStringLiteral("3+"));
    QCOMPARE(calc.Output(), 3.0);
    QCOMPARE(calc.Output(), 3.0);
    type(screenOf(calc), QStringLiteral("4\n"));
    QCOMPARE(calc.Output(), 7.0); // reading did not take the 3 away
}

// Columns start every 480 twips from 120 and rows every 480 from 840. Keys are 375 twips square,
// except the last column, which is 615 wide. For example, cmdKey9 is at (1080, 840), and cmdCut is
// at (2040, 1320) with width 615.
void tst_calculator::layoutFollowsTheTwipsTable_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    const int columns[] = {120, 600, 1080, 1560, 2040};
    const int rows[] = {840, 1320, 1800, 2280};
    const char* const keys[4][5] = {
        {"cmdKey7", "cmdKey8", "cmdKey9", "cmdOperation0", "cmdClear"},
        {"cmdKey4", "cmdKey5", "cmdKey6", "cmdOperation1", "cmdCut"},
        {"cmdKey1", "cmdKey2", "cmdKey3", "cmdOperation2", "cmdCopy"},
        {"cmdKey0", "cmdKey10", "cmdEqualto", "cmdOperation3", "cmdPaste"},
    };
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 5; ++c) {
            const int width = c == 4 ? 615 : 375;
            QTest::newRow(keys[r][c])
                << QString::fromLatin1(keys[r][c]) << QRect(columns[c], rows[r], width, 375);
        }
    }
    QTest::newRow("txtScreen") << QStringLiteral("txtScreen") << QRect(0, 360, 2655, 285);
    // The title stops at the control's edge.
    QTest::newRow("Label1") << QStringLiteral("Label1") << QRect(0, 0, 2670, 255);
}

void tst_calculator::layoutFollowsTheTwipsTable() {
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    // The right and bottom edges are converted from twips on their own rather than through width
    // and height, so a part's size may differ by rounding while its edges still line up with the
    // table.
    for (const double dpi : {96.0, 144.0}) {
        const QRect px = part(nw::calculatorGeometry(dpi, dpi), name);
        QCOMPARE(px.left(), nw::twipsToPixels(twips.left(), dpi));
        QCOMPARE(px.top(), nw::twipsToPixels(twips.top(), dpi));
        QCOMPARE(px.x() + px.width(), nw::twipsToPixels(twips.x() + twips.width(), dpi));
        QCOMPARE(px.y() + px.height(), nw::twipsToPixels(twips.y() + twips.height(), dpi));
    }
    // Twice the DPI, twice the pixels (up to rounding).
    const QRect at96 = part(nw::calculatorGeometry(96, 96), name);
    const QRect at192 = part(nw::calculatorGeometry(192, 192), name);
    // At 192 DPI every rectangle must be exactly twice the 96 DPI one, both position and size.
    QCOMPARE(at192, QRect(at96.topLeft() * 2, at96.size() * 2));
}

// The control is 2670 by 2820 twips converted on each axis, with its minimum and maximum sizes
// equal, so it cannot be resized. Every part must sit where `calculatorGeometry` puts it and lie
// inside the control.
void tst_calculator::controlIsPlacedInPixels() {
    Calculator calc;
    const double dpiX = calc.logicalDpiX();
    const double dpiY = calc.logicalDpiY();
    QCOMPARE(calc.size(), QSize(nw::twipsToPixels(2670, dpiX), nw::twipsToPixels(2820, dpiY)));
    QCOMPARE(calc.minimumSize(), calc.maximumSize());

    const CalculatorGeometry g = nw::calculatorGeometry(dpiX, dpiY);
    QStringList parts = kKeyNames;
    parts << QStringLiteral("Label1") << QStringLiteral("txtScreen");
    for (const QString& name : parts) {
        auto* w = calc.findChild<QWidget*>(name);
        QVERIFY2(w, qPrintable(name));
        QCOMPARE(w->geometry(), part(g, name));
        QVERIFY2(calc.rect().contains(w->geometry()), qPrintable(name));
    }
    // No key covers another, and all sit below the display.
    for (const QString& a : kKeyNames) {
        const QRect ra = button(calc, a)->geometry();
        QVERIFY(ra.top() > screenOf(calc)->geometry().bottom());
        for (const QString& b : kKeyNames) {
            if (a != b)
                QVERIFY2(!ra.intersects(button(calc, b)->geometry()), qPrintable(a + u' ' + b));
        }
    }
}

QTEST_MAIN(tst_calculator)
#include "tst_calculator.moc"
