#pragma once

#include <QWidget>

#include <array>

class QAbstractButton;
class QPushButton;
class QScrollArea;

namespace nw {

// The navigation bar on the main window's left edge: four category buttons
// stacked like an accordion; the open category's panel, with one large button
// per tool, takes all the height the buttons leave free.
class SideBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTabs = 4;
    static constexpr int kWidthTwips = 1815;
    static constexpr int kTabHeightTwips = 300;

    explicit SideBar(QWidget* parent = nullptr);

    // Index of the open category, 0 ("Diaries") to 3 ("Other Tools").
    qint16 CurrentTab = 0;

    // Opens category k, as a click on cmdTab(k) does; other values are ignored.
    void openCategory(int k);

    QSize sizeHint() const override;

Q_SIGNALS:
    // The window class name of the chosen tool, e.g. "frmDailyDiary".
    void toolChosen(const QString& window);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* cmdTab(int i) const { return tabs_.at(i); }
    QScrollArea* fHolder(int i) const { return panels_.at(i); }
    QWidget* toolbar(int i) const { return toolbars_.at(i); }

    QWidget* makeToolbar(int category);
    void layoutCategory(int k);
    void fitPanel(int i);
    int px(int twips) const;

    std::array<QPushButton*, kTabs> tabs_{};
    std::array<QScrollArea*, kTabs> panels_{};
    std::array<QWidget*, kTabs> toolbars_{};
    std::array<int, kTabs> panelHeightTwips_{};
};

} // namespace nw
