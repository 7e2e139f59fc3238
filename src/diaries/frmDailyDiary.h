#pragma once

#include "kit/ToolContext.h"
#include "kit/WayOut.h"

#include <QDate>
#include <QWidget>

class QCalendarWidget;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace nw {

class RichTextBox;
class TitleLabel;
class ToolBar;

// The daily diary: one page per user and day, with its notes and a rating
// of the day. It opens on today, making today's page if there is none.
// Leaving a page with unsaved changes (another day, another tool, closing)
// asks whether to save them.
class frmDailyDiary : public QWidget, public Leavable {
    Q_OBJECT
public:
    explicit frmDailyDiary(const ToolContext& context, QWidget* parent = nullptr);

    // The day shown: every change loads that day's page; Save writes to it.
    QDate shownDate() const { return shown_; }
    void setShownDate(const QDate& day);

    // False when nothing was written (a blank page, or a failed write,
    // which the user is told of).
    bool Save();
    void NextDay();
    void PreviousDay();

    bool isModified() const;
    bool leave(Leaving how) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildDetails();
    void showRating(int index);
    void textChanged();
    void markUnchanged();

    const ToolContext& context_;
    QDate shown_;
    int loadedRating_ = -1;

    TitleLabel* lblTitle;
    ToolBar* ToolBar1;
    RichTextBox* rtfDailyDiary;
    QGroupBox* fDetails;
    QLabel* lblDateValue;
    QComboBox* cboRating;
    QLabel* lblRatingValue;
    QPlainTextEdit* txtNotes;
    QPushButton* cmdPrevDay;
    QPushButton* cmdNextDay;
    QPushButton* cmdSave;
    QCalendarWidget* MonthView1;
};

} // namespace nw
