#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace nw {

class PictureBox;

// The about box, opened from the tray menu. Its pictures and the web
// address lead to the maker's pages.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* owner = nullptr);

    // Shows the box modally over `owner`.
    static void showFor(QWidget* owner);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openAddress(const char* address);

    PictureBox* Image1 = nullptr;
    QLabel* lblProduct = nullptr;
    PictureBox* Image2 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* cmdOK = nullptr;
};

} // namespace nw
