#pragma once

#include "shell/TipBook.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace nw {

// The tip of the day: a random line of the tips file, shown once after
// login and again on request, as long as "Show Tips at Startup" is on.
class frmTip : public QDialog {
    Q_OBJECT
public:
    // An empty path means the tips file shipped with the program.
    explicit frmTip(QWidget* owner = nullptr, const QString& tipsFile = {},
                    TipBook::Random random = {});

    // At the main window's first activation: modal, owned by `owner`.
    static void showAtStartup(QWidget* owner, const QString& tipsFile = {});
    // "Quick Tips": not modal and without an owner. Returns the window, or
    // nullptr when tips are switched off.
    static frmTip* showQuickTips(const QString& tipsFile = {});

    void ShowRandomTip();
    void DisplayCurrentTip();

    const TipBook& tips() const { return book_; }

private:
    void saveShowTips(bool show);

    TipBook book_;

    QLabel* lblTipText = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdNextTip = nullptr;
    QCheckBox* chkLoadTipsAtStartup = nullptr;
};

} // namespace nw
