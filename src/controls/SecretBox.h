#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace nw {

// A secret typed or shown masked, with a toggle that shows it while it is
// pressed down. The text leaves the box only through text() and, when
// shown, as a secret copied to the clipboard.
class SecretBox : public QWidget {
    Q_OBJECT
public:
    explicit SecretBox(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    QLineEdit* lineEdit() const { return edit_; }
    QToolButton* showButton() const { return show_; }
    bool isShown() const;

Q_SIGNALS:
    void textEdited(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void copyOut(bool cut);

    QLineEdit* edit_;
    QToolButton* show_;
};

} // namespace nw
