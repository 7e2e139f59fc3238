/*
 * Shows and edits one day's diary page: a rich-text entry, plain notes and a rating, beside a
 * month calendar whose days are tinted by the pages and notes they hold. session_ keeps the day on
 * show and the version read for it. showPage() loads through it, Save() writes back through it,
 * and setShownDate() asks leave() before another day replaces unsaved work. Whether Save is
 * enabled records whether the entry holds any text, and hasChanges() joins that with the editors'
 * modified flags and the rating read at load. Changes made to the diary or template tables outside
 * the window arrive through RecordChanges and refresh the calendar's marks and, when it is
 * untouched, the page.
 */
#include "diaries/frmDailyDiary.h"

#include "controls/MonthView.h"
#include "controls/NamedComboBox.h"
#include "controls/RichTextBox.h"
#include "controls/ToolBar.h"
#include "data/Clock.h"
#include "data/Session.h"
#include "data/StoredText.h"
#include "desktop/Commands.h"
#include "desktop/Dialogs.h"
#include "desktop/HelpText.h"
#include "diaries/DayRating.h"
#include "diaries/PageLayout.h"
#include "diaries/export/Book.h"
#include "diaries/frmDiaryTemplate.h"
#include "diaries/store/DailyDiaryStore.h"
#include "diaries/store/DiaryTemplates.h"
#include "kit/RecordChanges.h"
#include "kit/TitleLabel.h"
#include "kit/WindowNames.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QVBoxLayout>

namespace nw {

namespace {

// Filled into both editors for a day with no page. printout() recognises it and leaves it out.
const QString kNoEntry = QStringLiteral("No Entry");

} // namespace

frmDailyDiary::frmDailyDiary(const ToolContext& context, QWidget* parent)
    : PageWindow(parent), context_(context), session_(this, [this] { showPage(session_.key()); }) {
    setObjectName(QLatin1String(windows::frmDailyDiary));
    setWindowTitle(QStringLiteral("Daily Diary"));

    lblTitle = makeTitleLabel(QStringLiteral(" Daily Diary"), this);
    ToolBar1 = new ToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    cmdTemplate = ToolBar1->addHostButton("cmdTemplate", tr("&Template…"));
    cmdTemplate->setToolTip(tr("The page a new day starts from"));
    rtfDailyDiary = new RichTextBox(this);
    rtfDailyDiary->setObjectName(QStringLiteral("rtfDailyDiary"));
    rtfDailyDiary->setAccessibleName(QStringLiteral("Diary entry"));
    setHelpText(rtfDailyDiary,
                QStringLiteral("Type Diary Contents Here. Nookwell provides basic Text formatting "
                               "functions for Daily Diary. Use Toolbar to Format the Text as per "
                               "your requirements."));
    buildDetails();
    // The program's today, which the calendar would not know of itself.
    MonthView1->setSelectedDate(Clock::today());
    setTabOrder(rtfDailyDiary, cboRating);

    connect(rtfDailyDiary, &QTextEdit::textChanged, this, &frmDailyDiary::textChanged);
    // Only the colour swatch follows the combo; the choice counts as a change through
    // hasChanges().
    connect(cboRating, &QComboBox::currentIndexChanged, this, &frmDailyDiary::showRating);
    connect(MonthView1, &QCalendarWidget::clicked, this, &frmDailyDiary::setShownDate);
    // Both clicks and activation (Enter or a double-click) open the chosen day.
    connect(MonthView1, &QCalendarWidget::activated, this, &frmDailyDiary::setShownDate);
    connect(cmdSave, &QPushButton::clicked, this, &frmDailyDiary::Save);
    connect(cmdNextDay, &QPushButton::clicked, this, &frmDailyDiary::NextDay);
    connect(cmdPrevDay, &QPushButton::clicked, this, &frmDailyDiary::PreviousDay);
    connect(cmdTemplate, &QPushButton::clicked, this, &frmDailyDiary::editTemplates);
    // A new month shown needs that month's marks read.
    connect(MonthView1, &QCalendarWidget::currentPageChanged, this, [this] { showMarks(); });
    connect(MonthView1, &QCalendarWidget::selectionChanged, this, &frmDailyDiary::describeDay);
    // Pages written behind the window (an import): the page on show is read
    // again unless it has changes of its own, which its save then weighs.
    // The calendar's marks follow at once either way.
    if (context_.changes)
        connect(context_.changes, &RecordChanges::changed, this, [this](const QString& table) {
            if (table == tbl::DailyDiary::table.text()) {
                showMarks();
                // Marks are refreshed at once; the page is read again only when the user has
                // nothing unsaved on it.
                if (session_.key().isValid() && !hasChanges())
                    showPage(session_.key());
            } else if (table == tbl::DiaryTemplates::table.text()) {
                templatesChanged();
            }
        });

    // Load: today's page is made at once if it does not exist yet.
    ToolBar1->setTargetTextBox(rtfDailyDiary);
    const QDate today = Clock::today();
    // A failure is reported, and the window still goes on to show today.
    guarded(this, QStringLiteral("Today's page could not be made."),
            [&] { DailyDiaryStore(context_.session.data()).ensurePage(today); });
    // No day is on show yet, so nothing is asked before today is shown.
    setShownDate(today);
    showMarks();
    setFocusProxy(rtfDailyDiary);
}

void frmDailyDiary::buildDetails() {
    fDetails = new QGroupBox(QStringLiteral("Details"), this);
    fDetails->setObjectName(QStringLiteral("fDetails"));

    lblDateValue = new QLabel(fDetails);
    lblDateValue->setObjectName(QStringLiteral("lblDateValue"));
    lblDateValue->setFrameShape(QFrame::Box);
    lblDateValue->setTextFormat(Qt::PlainText);
    // Wide enough for a sample date text, so the label does not resize between days.
    lblDateValue->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")));
    cboRating = new NamedComboBox(fDetails);
    cboRating->setObjectName(QStringLiteral("cboRating"));
    cboRating->setAccessibleName(QStringLiteral("Day's Rating"));
    cboRating->addItems(dayRating::names());
    setHelpText(cboRating, QStringLiteral("Rate today's Day. Just to remember how was Today's Day. "
                                          "There are three Ratings for the day."));
    lblRatingValue = new QLabel(fDetails);
    lblRatingValue->setObjectName(QStringLiteral("lblRatingValue"));
    lblRatingValue->setFrameShape(QFrame::Box);
    // A square swatch as tall as the rating combo.
    lblRatingValue->setFixedSize(cboRating->sizeHint().height(), cboRating->sizeHint().height());
    lblRatingValue->setAutoFillBackground(true);
    lblRatingValue->setAccessibleName(QStringLiteral("Rating colour"));
    // Paints the swatch before any page is loaded.
    showRating(-1);
    txtNotes = new QPlainTextEdit(fDetails);
    txtNotes->setObjectName(QStringLiteral("txtNotes"));
    txtNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtNotes->setTabChangesFocus(true);
    setHelpText(
        txtNotes,
        QStringLiteral("Any Footnotes for the diary. Points to remember. Mistakes done etc."));
    cmdPrevDay = makeButton("cmdPrevDay", QStringLiteral("<< Previous"), fDetails);
    cmdNextDay = makeButton("cmdNextDay", QStringLiteral("Next >>"), fDetails);
    cmdSave = makeButton("cmdSave", QStringLiteral("Save"), fDetails);
    // Off until the entry holds text; see textChanged().
    cmdSave->setEnabled(false);
    MonthView1 = makeMonthView(fDetails, QStringLiteral("Calendar"));

    auto* fields = new QGridLayout;
    // The date label shows a value: the bus reads the date itself.
    fields->addWidget(new QLabel(QStringLiteral("Date :"), fDetails), 0, 0);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(lblDateValue);
    dateRow->addSpacing(16);
    dateRow->addWidget(captionFor(QStringLiteral("Day's Rating :"), cboRating, fDetails));
    dateRow->addWidget(cboRating);
    dateRow->addWidget(lblRatingValue);
    dateRow->addStretch(1);
    fields->addLayout(dateRow, 0, 1);
    auto* notesCaption = captionFor(QStringLiteral("Notes :"), txtNotes, fDetails);
    notesCaption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    fields->addWidget(notesCaption, 1, 0);
    fields->addWidget(txtNotes, 1, 1);
    fields->setColumnStretch(1, 1);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdPrevDay);
    buttons->addWidget(cmdNextDay);
    buttons->addStretch(1);
    buttons->addWidget(cmdSave);

    auto* layout = new QHBoxLayout(fDetails);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);
    layout->addWidget(MonthView1);
    // Fixed, so resizeEvent can take its height as given.
    fDetails->setFixedHeight(fDetails->sizeHint().height());
}

void frmDailyDiary::setShownDate(const QDate& day) {
    // An invalid date is ignored.
    if (!day.isValid())
        return;
    // The page on show is left first: its changes are saved or dropped as
    // the user says, or the day stays.
    if (session_.key().isValid() && !leave(Leaving::Window)) {
        MonthView1->setSelectedDate(session_.key());
        return;
    }
    // A page that cannot be read sends the calendar back to the day still on show: clicking 5 May
    // while 3 May is shown reselects 3 May. On the first load there is no such day, and the
    // calendar stays where it is.
    if (!showPage(day) && session_.key().isValid())
        MonthView1->setSelectedDate(session_.key());
}

bool frmDailyDiary::showPage(const QDate& day) {
    Versioned<std::optional<DayPage>> read;
    std::optional<QString> start;
    // A page that cannot be read leaves the page on show as it was.
    if (!guarded(this, QStringLiteral("The page of this day could not be read."), [&] {
            const UserData rows = context_.session.data();
            read = DailyDiaryStore(rows).readPage(day);
            // A new page starts from the user's template for the day, if
            // there is one: shown, not stored, until the user saves.
            if (read.value && read.value->entry == DailyDiaryStore::newEntry())
                start = DiaryTemplateStore(rows).forDay(day);
        }))
        return false;
    // The session is pointed at the new day before the editors are filled.
    session_.open(day, read);
    const std::optional<DayPage>& page = session_.loaded();
    lblDateValue->setText(QLocale().toString(day, QLocale::ShortFormat));
    // Read again by printout() to leave an untouched template out.
    fromTemplate_ = start.has_value();
    if (page) {
        // A template replaces the stored new-page prompt in the editor only; the store keeps the
        // prompt until a save.
        rtfDailyDiary->setRtf(start.value_or(page->entry));
        txtNotes->setPlainText(page->notes);
        // A rating outside the list keeps the one selected.
        if (page->rating >= 0 && page->rating < cboRating->count())
            cboRating->setCurrentIndex(page->rating);
    } else {
        rtfDailyDiary->setPlainText(kNoEntry);
        txtNotes->setPlainText(kNoEntry);
        cboRating->setCurrentIndex(0);
    }
    showRating(cboRating->currentIndex());
    lblTitle->setCaption(QStringLiteral("Daily Diary"));
    // Last, after the texts and rating are set, so the page as loaded counts as unchanged.
    forgetChanges();
    return true;
}

void frmDailyDiary::forgetChanges() {
    rtfDailyDiary->document()->setModified(false);
    txtNotes->document()->setModified(false);
    // The rating hasChanges() compares against.
    loadedRating_ = cboRating->currentIndex();
}

// The editors' flags count only while Save is enabled: a blank entry reports no changes even if
// edited.
bool frmDailyDiary::hasChanges() const {
    // A blank page is never saved, so there is nothing to ask about.
    return cmdSave->isEnabled() &&
           (rtfDailyDiary->document()->isModified() || txtNotes->document()->isModified() ||
            cboRating->currentIndex() != loadedRating_);
}

void frmDailyDiary::showRating(int index) {
    // With auto-filled background, the palette's Window colour is the swatch.
    QPalette colours = lblRatingValue->palette();
    colours.setColor(QPalette::Window, dayRating::colour(index));
    lblRatingValue->setPalette(colours);
}

void frmDailyDiary::showMarks() {
    QMap<QDate, DayMark> marks;
    // Without its marks the calendar still moves between the days.
    if (!guarded(this, tr("The days of this month could not be read."), [&] {
            marks = DailyDiaryStore(context_.session.data())
                        .marks(MonthView1->yearShown(), MonthView1->monthShown());
        }))
        return;
    marks_ = marks;
    paintMarks();
}

void frmDailyDiary::paintMarks() {
    // A null date clears every date's format, so days marked in the month shown before lose their
    // tint.
    MonthView1->setDateTextFormat(QDate(), QTextCharFormat()); // the last month's go
    const QPalette colours = MonthView1->palette();
    for (auto it = marks_.cbegin(); it != marks_.cend(); ++it)
        MonthView1->setDateTextFormat(it.key(),
                                      dayRating::markFormat(it->rating, colours, markText(*it)));
    // The description of the selected day is redone with the new marks.
    describeDay();
}

QString frmDailyDiary::markText(const DayMark& mark) {
    const QString rating = dayRating::name(mark.rating);
    // An empty rating name gives a mark with no rating. `page` decides between a written page and
    // notes only.
    if (rating.isEmpty())
        return mark.page ? tr("Has a page") : tr("Has notes");
    return mark.page ? tr("Has a page, rated %1").arg(rating)
                     : tr("Has notes, rated %1").arg(rating);
}

void frmDailyDiary::describeDay() {
    // Keys move the calendar's choice without opening the day: the bus
    // hears of its mark on the day grid, which has the focus.
    auto* grid = MonthView1->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    if (!grid)
        return;
    const auto mark = marks_.constFind(MonthView1->selectedDate());
    // A day with no mark gets an empty description.
    grid->setAccessibleDescription(mark == marks_.cend() ? QString() : markText(*mark));
}

void frmDailyDiary::editTemplates() {
    // Modal, with the context's owner as parent when there is one. Templates are checked again
    // however the dialog closes.
    frmDiaryTemplate dialog(context_, context_.owner ? context_.owner : this);
    dialog.exec();
    templatesChanged();
}

void frmDailyDiary::templatesChanged() {
    // A new page nobody has written on yet shows the template as it is now.
    const std::optional<DayPage>& page = session_.loaded();
    // Both flags are checked: hasChanges() is false whenever Save is disabled, yet the entry may
    // still have been edited.
    if (session_.key().isValid() && page && page->entry == DailyDiaryStore::newEntry() &&
        !hasChanges() && !rtfDailyDiary->document()->isModified())
        showPage(session_.key());
}

void frmDailyDiary::changeEvent(QEvent* event) {
    PageWindow::changeEvent(event);
    // MonthView1 can be null, since palette changes may arrive before buildDetails() has run.
    if (event->type() == QEvent::PaletteChange && MonthView1)
        paintMarks(); // the tints are made over the palette's base
}

void frmDailyDiary::textChanged() {
    // Only the entry decides: a page whose text is blank is not saved.
    cmdSave->setEnabled(!rtfDailyDiary->toPlainText().trimmed().isEmpty());
}

bool frmDailyDiary::Save() {
    // A disabled Save is a blank entry, which is never written.
    if (!cmdSave->isEnabled())
        return false;
    const DayPage page{rtfDailyDiary->rtf(), txtNotes->toPlainText(), cboRating->currentIndex()};
    const SaveOutcome outcome =
        session_.save(QStringLiteral("The page could not be saved."), page, [&](qint64 seen) {
            return DailyDiaryStore(context_.session.data()).save(session_.key(), page, seen);
        });
    if (outcome != SaveOutcome::Saved)
        return false;
    lblTitle->setSaved(true);
    forgetChanges();
    // The entry is now the user's own writing, no longer an untouched template.
    fromTemplate_ = false;
    // A first save gives the day a mark.
    showMarks();
    return true;
}

std::unique_ptr<QTextDocument> frmDailyDiary::printout() const {
    // The prompts of a new page (or of a day that could not be made) are
    // no writing of the user's: left out, as the export leaves them out.
    const bool noPage = !session_.loaded();
    const QString entry = rtfDailyDiary->toPlainText();
    // So is a template the page started from and nobody has written on.
    const bool prompt = entry == DailyDiaryStore::newEntry() || (noPage && entry == kNoEntry) ||
                        (fromTemplate_ && !rtfDailyDiary->document()->isModified());
    std::unique_ptr<QTextDocument> doc;
    if (prompt) {
        doc = std::make_unique<QTextDocument>();
        // The empty document keeps the editor's font, so the frame matches a printed entry.
        doc->setDefaultFont(rtfDailyDiary->document()->defaultFont());
    } else {
        doc.reset(rtfDailyDiary->document()->clone()); // its pictures come along
    }
    book::Section section;
    section.heading = book::dayHeading(shownDate());
    section.detail = book::ratingLine(cboRating->currentIndex());
    const QString notes = txtNotes->toPlainText().trimmed();
    // Notes are dropped when they are the new-page notes, or the kNoEntry filler.
    if (notes != DailyDiaryStore::newNotes() && !(noPage && notes == kNoEntry))
        section.notes = notes;
    book::frame(*doc, section);
    // The day's heading also becomes the document's title.
    doc->setMetaInformation(QTextDocument::DocumentTitle, section.heading);
    return doc;
}

RecordShown frmDailyDiary::showRecord(const RecordRef& record) {
    // Records of other tables, and keys that do not parse as dates, are Missing. Stayed means the
    // user kept the page on show or the day could not be read.
    if (record.table != tbl::DailyDiary::table.text())
        return RecordShown::Missing;
    const QDate day = forms::dateFromText(record.key);
    if (!day.isValid())
        return RecordShown::Missing;
    setShownDate(day);
    return session_.key() == day ? RecordShown::Shown : RecordShown::Stayed;
}

void frmDailyDiary::NextDay() {
    std::optional<QDate> day;
    // Nothing happens when the list cannot be read or there is no next day.
    if (guarded(this, QStringLiteral("The list of days could not be read."),
                [&] { day = DailyDiaryStore(context_.session.data()).next(session_.key()); }) &&
        day)
        setShownDate(*day);
}

void frmDailyDiary::PreviousDay() {
    std::optional<QDate> day;
    if (guarded(this, QStringLiteral("The list of days could not be read."),
                [&] { day = DailyDiaryStore(context_.session.data()).previous(session_.key()); }) &&
        day)
        setShownDate(*day);
}

void frmDailyDiary::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Places the title, toolbar, editor and details box from the window size and the heights of
    // the fixed parts.
    const DailyDiaryLayout g = dailyDiaryLayout(size(), lblTitle->height(),
                                                ToolBar1->sizeHint().height(), fDetails->height());
    lblTitle->setGeometry(g.title);
    ToolBar1->setGeometry(g.toolbar);
    rtfDailyDiary->setGeometry(g.text);
    fDetails->setGeometry(g.details);
}

} // namespace nw
