#include "shell/frmMain.h"

#include <QIcon>
#include <QMdiArea>

namespace nw {

frmMain::frmMain(Session& session, QWidget* parent) : QMainWindow(parent), session_(session) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Nookwell 1.00"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/nookwell.svg")));
    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(mdi_);
}

} // namespace nw
