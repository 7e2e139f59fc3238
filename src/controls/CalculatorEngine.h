#pragma once

#include <QString>

namespace nw {

// The quick calculator's state and arithmetic, without widgets. It
// evaluates strictly from left to right with one pending operation at a
// time: "2" "+" "3" "*" "4" "=" gives 20.
//
// The display is read with nw::forms::moneyFromText and results are written
// with nw::forms::moneyText (up to 15 significant digits, "." as the decimal
// point). The running result carried on is the one shown, as on a paper
// tape, so sums of amounts stay exact to the cent: 0.1 + 0.2 - 0.3 is 0.
//
// Keys add to the display as typed, without checks ("00", "1..2"). A
// display that does not read as a number (also an error text) counts as no
// number at all: Output is 0, an operation key skips it, and "=" with no
// first operand shows 0.
class CalculatorEngine {
public:
    // Indexes of the key arrays: cmdKey 0 to 9 are the digits, 10 the point;
    // cmdOperation 0 "/", 1 "*", 2 "-", 3 "+".
    static constexpr int kKeyCount = 11;
    static constexpr int kPointKey = 10;
    static constexpr int kOperationCount = 4;
    enum Operation { Divide = 0, Multiply = 1, Subtract = 2, Add = 3 };

    static QString keyCaption(int index);       // "0".."9", "."; empty out of range
    static QString operationCaption(int index); // "/", "*", "-", "+"; empty out of range

    // Shown instead of a result; the calculation is dropped as by "Clear".
    static QString divideByZeroText();
    static QString overflowText();

    CalculatorEngine() = default;

    // A digit or the point: starts a new number or extends the one typed.
    void pressKey(int index);
    // An operation: completes the pending one and shows its result.
    void pressOperation(int index);
    // "=": completes the pending operation and forgets the first operand.
    void pressEquals();
    // "Clear": everything back to a new calculator.
    void pressClear();
    // Deletes the last character typed; a result or an error is left alone.
    void backspace();
    // "Cut": the display's text, which becomes "0". Nothing else changes, so
    // a following digit is appended to that "0".
    QString cut();
    // "Paste": shows the number `text` holds in the program's number form.
    // A text that is no number (or none that can be shown) is refused:
    // returns false and the display stays as it was.
    bool paste(const QString& text);

    const QString& display() const { return display_; }
    // The display read as a number; 0 when it does not read as one.
    double Output() const;

    double Accumulator() const { return accumulator_; }
    // Whether Accumulator holds a first operand (or running result); 0 is
    // a real operand, so this cannot be told from the value.
    bool holdsOperand() const { return holdsOperand_; }
    // The caption of the operation waiting for its second operand; empty
    // after "=", "Clear" and an error.
    const QString& PendingOperation() const { return pending_; }
    bool StartNewNumber() const { return startNew_; }

private:
    // The operation-key steps; false when they ended in an error.
    bool operate(const QString& caption);
    void fail(const QString& message);
    void reset();

    double accumulator_ = 0;
    bool holdsOperand_ = false;
    QString pending_;
    bool startNew_ = true;
    QString display_ = QStringLiteral("0");
};

} // namespace nw
