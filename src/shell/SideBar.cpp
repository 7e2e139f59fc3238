#include "shell/SideBar.h"

#include "data/Twips.h"
#include "shell/SideBarLayout.h"
#include "shell/SideBarStyle.h"
#include "shell/SideBarTools.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace nw {

namespace {

// Tool buttons: a large picture above its caption, a gap between buttons and
// a margin above the first; sized so a whole category fits a 768-pixel screen.
constexpr int kToolWidthTwips = 1605;
constexpr int kToolHeightTwips = 1020;
constexpr int kToolIconTwips = 600;
constexpr int kToolGapTwips = 105;
constexpr int kToolbarTopTwips = 120;
constexpr int kChevronTwips = 135;
// What a tool button's frame and padding take of its width.
constexpr int kCaptionMarginTwips = 90;

} // namespace

SideBar::SideBar(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette ground = palette();
    ground.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(ground);
    QFont font(QStringLiteral("Arial"), 9);
    font.setStyleHint(QFont::SansSerif);
    setFont(font);
    setStyleSheet(sideBarStyleSheet());
    setFixedWidth(twipsToPixels(kWidthTwips, logicalDpiX()));

    const auto categories = sideBarCategories();
    const QIcon chevron = sideBarChevron(px(kChevronTwips));
    for (int i = 0; i < kTabs; ++i) {
        auto* tab = new QPushButton(QString::fromLatin1(categories[i].caption), this);
        tab->setObjectName(QStringLiteral("cmdTab%1").arg(i));
        tab->setAccessibleName(tab->text());
        tab->setCheckable(true);
        tab->setIcon(chevron);
        tab->setIconSize(QSize(px(kChevronTwips), px(kChevronTwips)));
        tab->installEventFilter(this);
        // Checked marks the open category; kept by openCategory rather than an
        // exclusive group, which would let Tab reach only the checked button.
        connect(tab, &QPushButton::clicked, this, [this, i] { openCategory(i); });
        tabs_[i] = tab;

        auto* panel = new QScrollArea(this);
        panel->setObjectName(QStringLiteral("fHolder%1").arg(i));
        panel->setFrameShape(QFrame::NoFrame);
        panel->setFocusPolicy(Qt::NoFocus);
        panel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        panel->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        panel->setWidgetResizable(false);
        auto* track = new QWidget;
        track->setFocusPolicy(Qt::NoFocus);
        toolbars_[i] = makeToolbar(i);
        toolbars_[i]->setParent(track);
        toolbars_[i]->move(0, px(kToolbarTopTwips));
        panel->setWidget(track);
        panel->hide();
        panels_[i] = panel;
    }

    // Tab walks the bar top to bottom: each category button, then its tools.
    QWidget* previous = nullptr;
    for (int i = 0; i < kTabs; ++i) {
        QList<QWidget*> chain{tabs_[i]};
        for (auto* tool : toolbars_[i]->findChildren<QToolButton*>())
            chain.append(tool);
        for (QWidget* w : chain) {
            if (previous)
                setTabOrder(previous, w);
            previous = w;
        }
    }

    openCategory(0);
}

QWidget* SideBar::makeToolbar(int category) {
    const SideBarCategory& info = sideBarCategories()[category];
    const QString name = QString::fromLatin1(info.toolbar);
    auto* bar = new QWidget;
    bar->setFont(font()); // measured below before the bar is placed
    bar->setObjectName(name);
    bar->setAccessibleName(QString::fromLatin1(info.caption));

    const int width = twipsToPixels(kToolWidthTwips, logicalDpiX());
    const int height = px(kToolHeightTwips);
    const int gap = px(kToolGapTwips);
    const int icon = px(kToolIconTwips);
    int y = 0;
    for (const SideBarTool& tool : info.tools) {
        if (y > 0)
            y += gap; // the spacer before this button
        auto* button = new QToolButton(bar);
        button->setObjectName(QStringLiteral("%1_%2").arg(name).arg(tool.index));
        const QString caption = QString::fromLatin1(tool.caption);
        button->setAccessibleName(caption);
        button->setToolTip(caption);
        // A wider font than the design's breaks a long caption in two, and
        // the button grows by a line, rather than cutting it short.
        const QFontMetrics metrics(button->font());
        const QString shown = wrappedCaption(
            caption, [&](const QString& text) { return metrics.horizontalAdvance(text); },
            width - px(kCaptionMarginTwips));
        button->setText(shown);
        const int lines = int(shown.count(QLatin1Char('\n')));
        button->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(tool.picture))));
        button->setIconSize(QSize(icon, icon));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::TabFocus);
        button->setCursor(Qt::PointingHandCursor);
        const int tall = height + lines * metrics.lineSpacing();
        button->setGeometry(0, y, width, tall);
        button->setEnabled(tool.enabled);
        button->installEventFilter(this);
        const QString window = QString::fromLatin1(tool.window);
        connect(button, &QToolButton::clicked, this, [this, window] {
            if (!window.isEmpty())
                Q_EMIT toolChosen(window);
        });
        y += tall;
    }
    bar->setFixedSize(width, y);
    return bar;
}

void SideBar::openCategory(int k) {
    if (k < 0 || k >= kTabs)
        return;
    for (int i = 0; i < kTabs; ++i)
        tabs_[i]->setChecked(i == k);
    layoutCategory(k);
}

void SideBar::layoutCategory(int k) {
    CurrentTab = qint16(k);
    for (int i = 0; i < kTabs; ++i) {
        // Only the others are hidden, so a focused tool keeps its focus on resize.
        if (i != k)
            panels_[i]->hide();
    }

    const qreal dpi = logicalDpiY();
    std::array<int, kTabs> heights;
    heights.fill(kTabHeightTwips);
    const SideBarLayout g =
        layoutSideBar(k, pixelsToTwips(height(), dpi), heights, panelHeightTwips_[k]);
    panelHeightTwips_[k] = g.panelHeight;

    // Edges are converted, not sizes, so neighbours meet without a seam.
    const auto span = [dpi](int top, int size) {
        const int y = twipsToPixels(top, dpi);
        return std::pair{y, twipsToPixels(top + size, dpi) - y};
    };
    for (int i = 0; i < kTabs; ++i) {
        const auto [y, h] = span(g.buttonTop[i], heights[i]);
        tabs_[i]->setGeometry(0, y, width(), h);
    }
    const auto [y, h] = span(g.panelTop, g.panelHeight);
    panels_[k]->setGeometry(0, y, width(), h);
    for (int i = 0; i < kTabs; ++i) {
        panels_[i]->resize(width(), panels_[i]->height());
        fitPanel(i);
    }
    panels_[k]->show();
}

// Sizes the panel's scrolling track and centres the toolbar across it; a panel
// too short for its toolbar scrolls instead of cutting buttons off.
void SideBar::fitPanel(int i) {
    QScrollArea* panel = panels_[i];
    QWidget* bar = toolbars_[i];
    const int margin = px(kToolbarTopTwips);
    const int needed = bar->y() + bar->height() + margin;
    const bool scrolls = needed > panel->height();
    panel->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    const int inner =
        panel->width() - (scrolls ? panel->verticalScrollBar()->sizeHint().width() : 0);
    panel->widget()->resize(inner, std::max(needed, panel->height()));
    bar->move(centredLeft(inner, bar->width()), bar->y());
}

int SideBar::px(int twips) const {
    return twipsToPixels(twips, logicalDpiY());
}

QSize SideBar::sizeHint() const {
    return {twipsToPixels(kWidthTwips, logicalDpiX()), px(10500)};
}

void SideBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutCategory(CurrentTab);
}

bool SideBar::eventFilter(QObject* watched, QEvent* event) {
    // Enter works like Space on every button of the bar.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (button && button->isEnabled() && !key->isAutoRepeat() &&
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            button->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace nw
