#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace nw {

// A secret typed or shown masked, with a toggle that shows it while it is
// pressed down. The text never leaves the box but through text().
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

private:
    QLineEdit* edit_;
    QToolButton* show_;
};

} // namespace nw
