#pragma once

#include "diaries/store/DailyDiaryStore.h"
#include "kit/EditSession.h"
#include "kit/PageWindow.h"
#include "kit/Printable.h"
#include "kit/ShowRecord.h"
#include "kit/ToolContext.h"

#include <QDate>
#include <QMap>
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
// of the day. It opens on today, making today's page if there is none; a
// new page shows the user's template for its day if there is one. The
// calendar marks the month's days that have writing, by their rating.
// Leaving a page with unsaved changes (another day, another tool, closing)
// asks whether to save them.
class frmDailyDiary : public PageWindow, public ShowsRecords, public Printable {
    Q_OBJECT
public:
    explicit frmDailyDiary(const ToolContext& context, QWidget* parent = nullptr);

    // The day shown: every change loads that day's page; Save writes to it.
    QDate shownDate() const { return session_.key(); }
    void setShownDate(const QDate& day);

    // False when nothing was written (a blank page, or a failed write,
    // which the user is told of).
    bool Save();
    void NextDay();
    void PreviousDay();

    // The page of the record's day.
    RecordShown showRecord(const RecordRef& record) override;

    // The day as shown, framed as the export frames it: the date, the
    // rating, the text, the notes; a new page's prompts are left out.
    std::unique_ptr<QTextDocument> printout() const override;

protected:
    bool hasChanges() const override;
    bool saveChanges() override { return Save(); }
    void forgetChanges() override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildDetails();
    void showRating(int index);
    void textChanged();
    // Reads and shows the page of `day`; false (told) when it cannot be read.
    bool showPage(const QDate& day);
    // Reads the marks of the month the calendar shows, and shows them.
    void showMarks();
    void paintMarks();
    static QString markText(const DayMark& mark);
    void describeDay();
    void editTemplates();
    void templatesChanged();

    const ToolContext& context_;
    // The day on show and its page as read (version 0: no page).
    EditSession<QDate, std::optional<DayPage>> session_;
    int loadedRating_ = -1;
    // The page on show started from a template, not from what is stored.
    bool fromTemplate_ = false;
    // The marked days of the month the calendar shows.
    QMap<QDate, DayMark> marks_;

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
    QPushButton* cmdTemplate;
    QCalendarWidget* MonthView1 = nullptr;
};

} // namespace nw
