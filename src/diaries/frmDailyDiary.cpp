#include "diaries/frmDailyDiary.h"

#include "controls/RichTextBox.h"
#include "kit/TitleLabel.h"
#include "controls/ToolBar.h"
#include "core/Clock.h"
#include "core/Database.h"
#include "core/Dialogs.h"
#include "core/Forms.h"
#include "core/HelpText.h"
#include "core/Session.h"
#include "diaries/DiaryDays.h"
#include "diaries/PageLayout.h"
#include "kit/WindowNames.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace nw {

namespace D = tbl::DailyDiary;

namespace {

const QString kNewEntry = QStringLiteral("Type today's Contents Here");
const QString kNewNotes = QStringLiteral("Enter Notes Here");
const QString kNoEntry = QStringLiteral("No Entry");

QColor ratingColour(int index) {
    switch (index) {
    case 0:
        return QColor(255, 0, 0);
    case 1:
        return QColor(255, 255, 0);
    case 2:
        return QColor(0, 255, 0);
    default:
        return QColor(255, 255, 128);
    }
}

QLabel* captionFor(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    QString name = text;
    buddy->setAccessibleName(name.remove(QLatin1Char(':')).remove(QLatin1Char('&')).trimmed());
    return label;
}

QPushButton* button(const char* name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAccessibleName(caption);
    b->setAutoDefault(false);
    return b;
}

} // namespace

frmDailyDiary::frmDailyDiary(const ToolContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
    setObjectName(QLatin1String(windows::frmDailyDiary));
    setWindowTitle(QStringLiteral("Daily Diary"));

    lblTitle = makeTitleLabel(QStringLiteral(" Daily Diary"), this);
    ToolBar1 = new ToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    rtfDailyDiary = new RichTextBox(this);
    rtfDailyDiary->setObjectName(QStringLiteral("rtfDailyDiary"));
    rtfDailyDiary->setAccessibleName(QStringLiteral("Diary entry"));
    setHelpText(rtfDailyDiary,
                QStringLiteral("Type Diary Contents Here. Nookwell provides basic Text formatting "
                               "functions for Daily Diary. Use Toolbar to Format the Text as per "
                               "your requirements."));
    buildDetails();
    setTabOrder(rtfDailyDiary, cboRating);

    connect(rtfDailyDiary, &QTextEdit::textChanged, this, &frmDailyDiary::textChanged);
    connect(cboRating, &QComboBox::currentIndexChanged, this, &frmDailyDiary::showRating);
    connect(MonthView1, &QCalendarWidget::clicked, this, &frmDailyDiary::setShownDate);
    connect(MonthView1, &QCalendarWidget::activated, this, &frmDailyDiary::setShownDate);
    connect(cmdSave, &QPushButton::clicked, this, &frmDailyDiary::Save);
    connect(cmdNextDay, &QPushButton::clicked, this, &frmDailyDiary::NextDay);
    connect(cmdPrevDay, &QPushButton::clicked, this, &frmDailyDiary::PreviousDay);

    // Load: today's page is made at once if it does not exist yet.
    ToolBar1->setTargetTextBox(rtfDailyDiary);
    const QDate today = Clock::today();
    guarded(this, QStringLiteral("Today's page could not be made."), [&] {
        const UserData data = context_.session.data();
        Transaction unit(context_.session.db());
        const Fields day{{D::Date, forms::dateText(today)}};
        if (!data.find(D::table, day))
            data.add(D::table,
                     day + Fields{{D::Rating, 1}, {D::Notes, kNewNotes}, {D::Entry, kNewEntry}});
        unit.commit();
    });
    setShownDate(today);
    setFocusProxy(rtfDailyDiary);
}

void frmDailyDiary::buildDetails() {
    fDetails = new QGroupBox(QStringLiteral("Details"), this);
    fDetails->setObjectName(QStringLiteral("fDetails"));

    lblDateValue = new QLabel(fDetails);
    lblDateValue->setObjectName(QStringLiteral("lblDateValue"));
    lblDateValue->setFrameShape(QFrame::Box);
    lblDateValue->setTextFormat(Qt::PlainText);
    lblDateValue->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")));
    cboRating = new QComboBox(fDetails);
    cboRating->setObjectName(QStringLiteral("cboRating"));
    cboRating->addItems({QStringLiteral("Below Average"), QStringLiteral("Average Day"),
                         QStringLiteral("Above Average")});
    setHelpText(cboRating, QStringLiteral("Rate today's Day. Just to remember how was Today's Day. "
                                          "There are three Ratings for the day."));
    lblRatingValue = new QLabel(fDetails);
    lblRatingValue->setObjectName(QStringLiteral("lblRatingValue"));
    lblRatingValue->setFrameShape(QFrame::Box);
    lblRatingValue->setFixedSize(cboRating->sizeHint().height(), cboRating->sizeHint().height());
    lblRatingValue->setAutoFillBackground(true);
    lblRatingValue->setAccessibleName(QStringLiteral("Rating colour"));
    showRating(-1);
    txtNotes = new QPlainTextEdit(fDetails);
    txtNotes->setObjectName(QStringLiteral("txtNotes"));
    txtNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtNotes->setTabChangesFocus(true);
    setHelpText(
        txtNotes,
        QStringLiteral("Any Footnotes for the diary. Points to remember. Mistakes done etc."));
    cmdPrevDay = button("cmdPrevDay", QStringLiteral("<< Previous"), fDetails);
    cmdNextDay = button("cmdNextDay", QStringLiteral("Next >>"), fDetails);
    cmdSave = button("cmdSave", QStringLiteral("Save"), fDetails);
    cmdSave->setEnabled(false);
    MonthView1 = new QCalendarWidget(fDetails);
    MonthView1->setObjectName(QStringLiteral("MonthView1"));
    MonthView1->setAccessibleName(QStringLiteral("Calendar"));
    MonthView1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);

    auto* fields = new QGridLayout;
    fields->addWidget(captionFor(QStringLiteral("Date :"), lblDateValue, fDetails), 0, 0);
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
    fDetails->setFixedHeight(fDetails->sizeHint().height());
}

void frmDailyDiary::setShownDate(const QDate& day) {
    if (!day.isValid())
        return;
    shown_ = day;
    lblDateValue->setText(QLocale().toString(day, QLocale::ShortFormat));
    loadPage();
}

void frmDailyDiary::loadPage() {
    std::optional<Record> row;
    // A page that cannot be read leaves the boxes as they were.
    if (!guarded(this, QStringLiteral("The page of this day could not be read."), [&] {
            row = context_.session.data().find(D::table, {{D::Date, forms::dateText(shown_)}});
        }))
        return;
    if (row) {
        rtfDailyDiary->setRtf(row->text(D::Entry).value_or(QString()));
        txtNotes->setPlainText(row->text(D::Notes).value_or(QString()));
        const int rating = int(row->value(D::Rating).toLongLong());
        // A rating outside the list keeps the one selected.
        if (rating >= 0 && rating < cboRating->count())
            cboRating->setCurrentIndex(rating);
    } else {
        rtfDailyDiary->setPlainText(kNoEntry);
        txtNotes->setPlainText(kNoEntry);
        cboRating->setCurrentIndex(0);
    }
    showRating(cboRating->currentIndex());
    lblTitle->setText(QStringLiteral("Daily Diary"));
}

void frmDailyDiary::showRating(int index) {
    QPalette colours = lblRatingValue->palette();
    colours.setColor(QPalette::Window, ratingColour(index));
    lblRatingValue->setPalette(colours);
}

void frmDailyDiary::textChanged() {
    // Only the entry decides: a page whose text is blank is not saved.
    cmdSave->setEnabled(!rtfDailyDiary->toPlainText().trimmed().isEmpty());
}

void frmDailyDiary::Save() {
    if (!cmdSave->isEnabled())
        return;
    const QString entry = rtfDailyDiary->rtf();
    const bool saved = guarded(this, QStringLiteral("The page could not be saved."), [&] {
        context_.session.data().savePage(D::table, {{D::Date, forms::dateText(shown_)}},
                                         {{D::Entry, entry},
                                          {D::Rating, cboRating->currentIndex()},
                                          {D::Notes, txtNotes->toPlainText()}});
    });
    if (saved)
        lblTitle->setText(QStringLiteral("Daily Diary - Saved"));
}

QList<QDate> frmDailyDiary::pageDays() const {
    QList<QVariant> stored;
    guarded(const_cast<frmDailyDiary*>(this), QStringLiteral("The list of days could not be read."),
            [&] { stored = context_.session.data().values(D::table, D::Date); });
    return diary::pageDays(stored);
}

void frmDailyDiary::NextDay() {
    if (const auto day = diary::nextDay(pageDays(), shown_))
        setShownDate(*day);
}

void frmDailyDiary::PreviousDay() {
    if (const auto day = diary::previousDay(pageDays(), shown_))
        setShownDate(*day);
}

void frmDailyDiary::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const DailyDiaryLayout g = dailyDiaryLayout(size(), lblTitle->height(),
                                                ToolBar1->sizeHint().height(), fDetails->height());
    lblTitle->setGeometry(g.title);
    ToolBar1->setGeometry(g.toolbar);
    rtfDailyDiary->setGeometry(g.text);
    fDetails->setGeometry(g.details);
}

} // namespace nw
