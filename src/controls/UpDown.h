#pragma once

#include <QWidget>

class QLineEdit;

namespace nw {

// Steps the whole number in a text box by one within a range: two small
// arrow buttons beside the box, and the Up and Down keys in the box itself.
// The box keeps whatever else is typed into it.
class UpDown : public QWidget {
    Q_OBJECT
public:
    UpDown(QLineEdit* buddy, int minimum, int maximum, QWidget* parent = nullptr);

    // The number the box starts with (0 when it starts with no digit),
    // moved by `steps` and held within the range.
    void stepBy(int steps);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* buddy_;
    int minimum_;
    int maximum_;
};

} // namespace nw
