#pragma once

#include "kit/Agenda.h"

#include <QDate>
#include <QWidget>

class QLabel;
class QSvgWidget;
class QTreeWidget;

namespace nw {

class Timer;
class ToolRegistry;
struct ToolContext;

// The welcome page: the first child window after login. Given the tools'
// context, it shows the user's day under the greeting (AgendaLine): each
// line opens its record in its window.
class frmBase : public QWidget {
    Q_OBJECT
public:
    explicit frmBase(const QString& userName, QWidget* parent = nullptr);
    frmBase(const QString& userName, const ToolContext& context, const ToolRegistry& tools,
            QWidget* parent = nullptr);

    static QString greeting(const QString& userName);
    // The red of an overdue task on a list of this ground (readable on a
    // light and on a dark one).
    static QColor overdueColour(const QColor& ground);

    // Reads the day again: now when the page is on show, else when it
    // shows next. A failing read says so in place of the list.
    void Read();
    // Opens the record of the chosen line in its window (Enter, a double click).
    void openChosen();

    // What the page shows of the day: the lines as read, and the message
    // shown instead of them (empty while the lines are shown).
    const QList<AgendaLine>& lines() const { return lines_; }
    QString message() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void readNow();
    void fill(const RecordRef& chosen);
    void colourLines();
    // Takes the clock's day when it is another; true then.
    bool newDay();

    QString userName_;
    const ToolContext* context_ = nullptr;
    const ToolRegistry* tools_ = nullptr;
    QDate day_;
    QList<AgendaLine> lines_;
    bool failed_ = false;

    QLabel* lblWelCome;
    QSvgWidget* Image1;
    QWidget* fraToday = nullptr;
    QLabel* lblToday = nullptr;
    QTreeWidget* lstToday = nullptr;
    QLabel* lblNothing = nullptr;
    Timer* tmrDay = nullptr;
};

} // namespace nw
