#pragma once

#include <QWidget>

class QLabel;
class QSvgWidget;

namespace nw {

// The welcome page: the first child window after login.
class frmBase : public QWidget {
    Q_OBJECT
public:
    explicit frmBase(const QString& userName, QWidget* parent = nullptr);

    static QString greeting(const QString& userName);

    QLabel* lblWelCome;
    QSvgWidget* Image1;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace nw
