#pragma once

#include "controls/PictureBox.h"
#include "shell/frmHelp.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

class QFrame;
class QLabel;
class QMdiArea;
class QPushButton;

namespace nw {

class Database;

// Where the right bar's parts go, in twips, for a bar of the given size.
// Only the background and the logo frame follow the size; everything else
// keeps its place. `Image4` is relative to `fLogo`.
struct RightBarGeometry {
    QRect Image3, Image2, Image1, cmdShow, cmdTips, cmdBackup, cmdContact, lblUser, fLogo, Image4;
};
RightBarGeometry rightBarGeometry(const QSize& barTwips);

// The bar on the main window's right edge: quick help for the focused
// control of the open tool, the tips, the backup and the maker's links.
class RightBar : public QWidget {
    Q_OBJECT
public:
    RightBar(Database& db, QMdiArea* area, QWidget* parent = nullptr);

    // "Quick Help": the open help window, or nullptr when there is nothing
    // to tell about the focused control.
    frmHelp* QuickHelp();
    void QuickTips();
    void BackupDatabase();
    void ContactUs();
    void OpenWebSite();
    // Who is logged in, under the buttons.
    void setUserName(const QString& name);

    // The quick help window while it is open.
    frmHelp* helpWindow() const { return help_; }
    // The tips file "Quick Tips" reads; tests use one of their own.
    void setTipsFile(const QString& path) { tipsFile_ = path; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutParts();
    // The control whose help text counts: the one that has, or last had,
    // the focus in the active child window.
    QWidget* focusedControl() const;

    Database& db_;
    QPointer<QMdiArea> area_;
    QPointer<QWidget> lastFocus_;
    QPointer<frmHelp> help_;
    QString tipsFile_;

    PictureBox* Image3 = nullptr;
    PictureBox* Image2 = nullptr;
    PictureBox* Image1 = nullptr;
    QPushButton* cmdShow = nullptr;
    QPushButton* cmdTips = nullptr;
    QPushButton* cmdBackup = nullptr;
    QPushButton* cmdContact = nullptr;
    QLabel* lblUser = nullptr;
    QFrame* fLogo = nullptr;
    PictureBox* Image4 = nullptr;
};

} // namespace nw
