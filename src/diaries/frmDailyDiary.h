#pragma once

#include "kit/ToolContext.h"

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
class ToolBar;

// The daily diary: one page per user and day, with its notes and a rating
// of the day. It opens on today, making today's page if there is none.
class frmDailyDiary : public QWidget {
    Q_OBJECT
public:
    explicit frmDailyDiary(const ToolContext& context, QWidget* parent = nullptr);

    // The day shown: every change loads that day's page; Save writes to it.
    QDate shownDate() const { return shown_; }
    void setShownDate(const QDate& day);

    void Save();
    void NextDay();
    void PreviousDay();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildDetails();
    void loadPage();
    void showRating(int index);
    void textChanged();
    QList<QDate> pageDays() const;

    const ToolContext& context_;
    QDate shown_;

    QLabel* lblTitle;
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
