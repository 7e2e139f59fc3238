#pragma once

#include "controls/CalculatorEngine.h"

#include <QRect>
#include <QSize>
#include <QWidget>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QKeyEvent;

namespace nw {

// Where the calculator's parts go, in pixels, at the given logical DPI.
struct CalculatorGeometry {
    QSize size;
    QRect Label1, txtScreen;
    std::array<QRect, CalculatorEngine::kKeyCount> cmdKey;
    std::array<QRect, CalculatorEngine::kOperationCount> cmdOperation;
    QRect cmdEqualto, cmdClear, cmdCut, cmdCopy, cmdPaste;
};
CalculatorGeometry calculatorGeometry(double dpiX, double dpiY);

// The quick calculator: a small four-function calculator to embed in a
// window. It keeps its own state, talks only to the clipboard and tells its
// host nothing; the host may read Output.
//
// While any of its parts has the focus, the keyboard works too: digits, the
// point (or the locale's decimal separator), + - * /, Enter or "=", Escape
// for "Clear", Backspace, and Ctrl+C / Ctrl+X / Ctrl+V for Copy, Cut, Paste.
class Calculator : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double Output READ Output)
public:
    explicit Calculator(QWidget* parent = nullptr);

    // The display read as a number; 0 when it is not one.
    double Output() const { return engine_.Output(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* addKey(const QString& name, const QString& caption);
    void layoutParts();
    // Runs the action the key stands for; false for a key that is not ours.
    bool handleKey(const QKeyEvent* key, bool run);
    void copy();
    void cut();
    void paste();
    void showDisplay();

    CalculatorEngine engine_;

    QLabel* Label1;
    QLineEdit* txtScreen;
    std::array<QPushButton*, CalculatorEngine::kKeyCount> cmdKey;
    std::array<QPushButton*, CalculatorEngine::kOperationCount> cmdOperation;
    QPushButton* cmdEqualto;
    QPushButton* cmdClear;
    QPushButton* cmdCut;
    QPushButton* cmdCopy;
    QPushButton* cmdPaste;
};

} // namespace nw
