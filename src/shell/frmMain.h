#pragma once

#include <QMainWindow>

class QMdiArea;

namespace nw {

class Session;

// The frame of the program after login: every tool opens as a maximized
// child of its MDI area.
class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(Session& session, QWidget* parent = nullptr);

    QMdiArea* mdiArea() const { return mdi_; }
    Session& session() const { return session_; }

private:
    Session& session_;
    QMdiArea* mdi_;
};

} // namespace nw
