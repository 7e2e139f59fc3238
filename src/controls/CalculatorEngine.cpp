#include "controls/CalculatorEngine.h"

#include "data/StoredText.h"

#include <cmath>
#include <optional>

namespace nw {

namespace {

std::optional<double> read(const QString& text) {
    return forms::moneyFromText(text);
}

// `value` as it is written, read back: what the display shows is what is
// carried on. nullopt when it cannot be shown (infinite, not a number, or
// so close to the largest double that rounding goes past it).
std::optional<double> asShown(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    return read(forms::moneyText(value));
}

} // namespace

QString CalculatorEngine::keyCaption(int index) {
    if (index >= 0 && index <= 9)
        return QString::number(index);
    if (index == kPointKey)
        return QStringLiteral(".");
    return {};
}

QString CalculatorEngine::operationCaption(int index) {
    switch (index) {
    case Divide:
        return QStringLiteral("/");
    case Multiply:
        return QStringLiteral("*");
    case Subtract:
        return QStringLiteral("-");
    case Add:
        return QStringLiteral("+");
    }
    return {};
}

QString CalculatorEngine::divideByZeroText() {
    return QStringLiteral("Cannot divide by zero");
}

QString CalculatorEngine::overflowText() {
    return QStringLiteral("Result too large");
}

void CalculatorEngine::pressKey(int index) {
    const QString caption = keyCaption(index);
    if (caption.isEmpty())
        return;
    if (startNew_) {
        display_ = caption;
        startNew_ = false;
    } else {
        display_ += caption;
    }
}

void CalculatorEngine::pressOperation(int index) {
    const QString caption = operationCaption(index);
    if (!caption.isEmpty())
        operate(caption);
}

void CalculatorEngine::pressEquals() {
    // As an operation key whose own operation is never used, then the first
    // operand is forgotten so the next operation starts from the result.
    if (!operate(operationCaption(Divide)))
        return;
    display_ = forms::moneyText(accumulator_);
    reset();
}

void CalculatorEngine::pressClear() {
    reset();
    display_ = QStringLiteral("0");
}

void CalculatorEngine::backspace() {
    if (startNew_)
        return;
    display_.chop(1);
    if (display_.isEmpty() || display_ == QLatin1String("-")) {
        display_ = QStringLiteral("0");
        startNew_ = true;
    }
}

QString CalculatorEngine::cut() {
    QString text = display_;
    display_ = QStringLiteral("0");
    return text;
}

bool CalculatorEngine::paste(const QString& text) {
    const std::optional<double> value = read(text);
    if (!value || !asShown(*value))
        return false;
    display_ = forms::moneyText(*value);
    return true;
}

double CalculatorEngine::Output() const {
    return read(display_).value_or(0);
}

bool CalculatorEngine::operate(const QString& caption) {
    const std::optional<double> value = read(display_);
    if (!holdsOperand_) {
        // The display becomes the first operand; it is not rewritten.
        if (value) {
            accumulator_ = *value;
            holdsOperand_ = true;
        }
        pending_ = caption;
        startNew_ = true;
        return true;
    }
    if (value) {
        const double v = *value;
        double result = v; // nothing pending (not reached): the value itself
        if (pending_ == QLatin1String("/")) {
            if (v == 0) {
                fail(divideByZeroText());
                return false;
            }
            result = accumulator_ / v;
        } else if (pending_ == QLatin1String("*")) {
            result = accumulator_ * v;
        } else if (pending_ == QLatin1String("-")) {
            result = accumulator_ - v;
        } else if (pending_ == QLatin1String("+")) {
            result = accumulator_ + v;
        }
        const std::optional<double> shown = asShown(result);
        if (!shown) {
            fail(overflowText());
            return false;
        }
        accumulator_ = *shown;
    }
    display_ = forms::moneyText(accumulator_);
    pending_ = caption;
    startNew_ = true;
    return true;
}

void CalculatorEngine::fail(const QString& message) {
    reset();
    display_ = message;
}

void CalculatorEngine::reset() {
    accumulator_ = 0;
    holdsOperand_ = false;
    pending_.clear();
    startNew_ = true;
}

} // namespace nw
