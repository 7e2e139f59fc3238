#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

class QLabel;
class QPlainTextEdit;

namespace nw {

// The quick help note: a small yellow window without a frame that goes
// away at the next click outside it.
class frmHelp : public QWidget {
    Q_OBJECT
public:
    explicit frmHelp(QWidget* owner = nullptr);

    void setHelp(const QString& caption, const QString& text);

    // The window's top-left corner for r1, r2 in [0, 1): somewhere in the
    // upper-left quarter of `owner` (its frame, in screen coordinates).
    static QPoint place(const QRect& owner, double r1, double r2);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* lblTitle = nullptr;
    QPlainTextEdit* txtHelp = nullptr;
};

} // namespace nw
