#pragma once

#include <QComboBox>

namespace nw {

// A combo box the accessibility bus reads by its accessible name ("Font",
// "Day's Rating"), its choice as its value. Qt's own reads a combo box on
// Linux as its current text alone, so a list of sizes says only "10".
class NamedComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit NamedComboBox(QWidget* parent = nullptr);
};

} // namespace nw
