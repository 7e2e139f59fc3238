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

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* lblWelCome;
    QSvgWidget* Image1;
};

} // namespace nw
