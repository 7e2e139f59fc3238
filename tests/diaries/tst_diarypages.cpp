// The daily diary and the personal pages, driven by objectName.
#include "controls/RichTextBox.h"
#include "data/StoredText.h"
#include "data/Tables.h"
#include "diaries/PageLayout.h"
#include "diaries/Registration.h"
#include "diaries/frmDailyDiary.h"
#include "diaries/frmPersonalPage.h"
#include "diaries/store/DailyDiaryStore.h"
#include "diaries/store/DiaryDays.h"
#include "diaries/store/DiaryTemplates.h"
#include "diaries/store/FreeFormStore.h"
#include "diaries/store/PageStores.h"
#include "kit/WindowNames.h"
#include "support/WindowFixture.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <memory>

using namespace nw;
using namespace Qt::StringLiterals;

namespace D = tbl::DailyDiary;

namespace {

// The fixed "today" every fixture starts from. The printout headings in later tests assert that it
// is a Saturday, and the template test depends on that.
const QDate kToday(2026, 12, 12);

// Fixture that hands WindowFixture kToday at 9:00 as its date-time and registers the diary tools
// in its constructor, before any window is opened by name. Its helpers reach the daily diary's
// widgets by objectName.
struct Diary : nwtest::WindowFixture {
    Diary() : WindowFixture(QDateTime(kToday, QTime(9, 0))) { registerDiaryTools(tools); }
    // Opens the daily diary by its registered window name at 900×700 and returns it typed. Tests
    // call it again to reopen the window and read back what was stored.
    frmDailyDiary* open() {
        return WindowFixture::open<frmDailyDiary>(windows::frmDailyDiary, {900, 700});
    }
    // The static_cast assumes the open window is the daily diary. Tests that open other windows by
    // name use page() only on their daily-diary branch.
    frmDailyDiary* page() const { return static_cast<frmDailyDiary*>(window.get()); }
    QTextEdit* text() { return get<QTextEdit>("rtfDailyDiary"); }
    // Writes a page row straight into the current user's DailyDiary table, bypassing the window.
    // The date goes through forms::dateText, the same text the tests later search by. The notes
    // are derived from the entry, so addPage(day, "March") stores notes "notes of March", which
    // lets a test check that entry and notes came from one row.
    void addPage(const QDate& day, const QString& entry, int rating = 2) {
        data.session().data().add(D::table,
                                  {{D::Date, forms::dateText(day)},
                                   {D::Entry, entry},
                                   {D::Notes, QString(QStringLiteral("notes of ") + entry)},
                                   {D::Rating, rating}});
    }
    // Counts the DailyDiary rows through the fixture's raw database handle rather than through the
    // window.
    int rows() { return nwtest::countRows(data.db(), QStringLiteral("DailyDiary")); }
};

// Returns the text of each paragraph in order. Tests compare printouts by content only, ignoring
// formatting. An inline image shows up as an object replacement character inside its block.
QStringList blocksOf(const QTextDocument& doc) {
    QStringList blocks;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        blocks << b.text();
    return blocks;
}

// The pictures the printout holds, as it would draw them.
QList<QImage> picturesOf(const QTextDocument& doc) {
    QList<QImage> pictures;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                pictures << doc.resource(QTextDocument::ImageResource,
                                         QUrl(it.fragment().charFormat().toImageFormat().name()))
                                .value<QImage>();
    return pictures;
}

} // namespace

// Each private slot is one test, and a slot ending in _data supplies that test's rows. Most tests
// build a fresh Diary fixture, so no state carries over between rows.
class tst_diarypages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void daysInDateOrder_data();
    void daysInDateOrder();
    void layouts();
    void firstOpeningMakesTodaysPageOnce();
    void dayWithoutAPage();
    void savingTwiceUpdatesOneRow();
    void onlyTheEntryEnablesSave();
    void nextAndPreviousFollowTheDates_data();
    void nextAndPreviousFollowTheDates();
    void calendarShowsTheClickedDay();
    void calendarMarksTheDaysWithPages_data();
    void calendarMarksTheDaysWithPages();
    void aNewPageStartsFromItsTemplate();
    void printoutIsTheDayAsShown();
    void printoutLeavesThePromptsOut_data();
    void printoutLeavesThePromptsOut();
    void personalPages_data();
    void personalPages();
    void leavingAPageWithChangesAsks_data();
    void leavingAPageWithChangesAsks();
    void aPageChangedElsewhereAsksBeforeItIsSaved_data();
    void aPageChangedElsewhereAsksBeforeItIsSaved();
};

// Each row gives the stored Date texts, the day being shown, and the neighbours expected on either
// side. An invalid QDate in the expected columns means there is no neighbour that way.
void tst_diarypages::daysInDateOrder_data() {
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QDate>("shown");
    QTest::addColumn<QDate>("next");     // invalid: none
    QTest::addColumn<QDate>("previous"); // invalid: none

    // The list includes a malformed value and an empty value, which pageDays must drop rather than
    // turn into days. The dates are out of text order across the year end, so sorting them as
    // strings would put "12/31/2002" after the January dates.
    QStringList pages;
    for (const char* text : {"12/31/2002", "01/02/2003", "01/05/2003", "01/09/2003", "garbage", ""})
        pages << QString::fromLatin1(text);
    QTest::newRow("between two days")
        << pages << QDate(2003, 1, 5) << QDate(2003, 1, 9) << QDate(2003, 1, 2);
    // Sorting by date puts the last day of the old year first. It therefore has no previous day,
    // and its next day is the first January page.
    QTest::newRow("across the year")
        << pages << QDate(2002, 12, 31) << QDate(2003, 1, 2) << QDate();
    QTest::newRow("last day") << pages << QDate(2003, 1, 9) << QDate() << QDate(2003, 1, 5);
    // A shown day with no page of its own still finds the nearest page on each side.
    QTest::newRow("a day without a page")
        << pages << QDate(2003, 1, 7) << QDate(2003, 1, 9) << QDate(2003, 1, 5);
    QTest::newRow("before them all")
        << pages << QDate(2001, 6, 1) << QDate(2002, 12, 31) << QDate();
    // With no stored days, both directions report none.
    QTest::newRow("no pages") << QStringList() << QDate(2003, 1, 7) << QDate() << QDate();
}

// Wraps the strings as QVariants, the form they take when read as column values, and builds the
// day list with pageDays. nextDay and previousDay return optionals; value_or(QDate()) maps "none"
// to the invalid date used in the data columns.
void tst_diarypages::daysInDateOrder() {
    QFETCH(QStringList, stored);
    QFETCH(QDate, shown);
    QFETCH(QDate, next);
    QFETCH(QDate, previous);
    QList<QVariant> values;
    for (const QString& s : stored)
        values << s;
    const QList<QDate> days = diary::pageDays(values);
    QCOMPARE(diary::nextDay(days, shown).value_or(QDate()), next);
    QCOMPARE(diary::previousDay(days, shown).value_or(QDate()), previous);
}

// Worked numbers for an 800×600 window: the title takes rows 0–33 and the toolbar 33–93. The
// details box takes the bottom 200, starting at 600−200=400, so the text gets 400−93=307.
void tst_diarypages::layouts() {
    // The text box fills what the title, toolbar and details leave.
    DailyDiaryLayout d = dailyDiaryLayout(QSize(800, 600), 33, 60, 200);
    QCOMPARE(d.title, QRect(0, 0, 800, 33));
    QCOMPARE(d.toolbar, QRect(0, 33, 800, 60));
    QCOMPARE(d.text, QRect(0, 93, 800, 307));
    QCOMPARE(d.details, QRect(0, 400, 800, 200));
    // Too low: nothing overlaps, the text box shrinks to nothing.
    d = dailyDiaryLayout(QSize(300, 150), 33, 60, 200);
    QCOMPARE(d.text.height(), 0);
    QCOMPARE(d.details.top(), 93);

    // The personal page keeps the toolbar's own 520 width. The text runs from 93 down, and the
    // last argument, 1, is taken off both sides: 800−1=799 wide and 600−93−1=506 high.
    const PersonalPageLayout p = personalPageLayout(QSize(800, 600), 33, QSize(520, 60), 1);
    QCOMPARE(p.title, QRect(0, 0, 800, 33));
    QCOMPARE(p.toolbar, QRect(0, 33, 520, 60));
    QCOMPARE(p.text, QRect(0, 93, 799, 506));
}

// Opening on a day with no page stores that day's page with the prompt texts as entry and notes
// and rating 1. The checks that follow show rating 1 as "Average Day" on a yellow label, and the
// date label with a two-digit year.
void tst_diarypages::firstOpeningMakesTodaysPageOnce() {
    Diary f;
    f.open();
    QCOMPARE(f.rows(), 1);
    const auto row =
        f.data.session().data().find(D::table, {{D::Date, QStringLiteral("12/12/2026")}});
    QVERIFY(row);
    QCOMPARE(*row->text(D::Entry), QStringLiteral("Type today's Contents Here"));
    QCOMPARE(*row->text(D::Notes), QStringLiteral("Enter Notes Here"));
    QCOMPARE(row->value(D::Rating).toInt(), 1);
    QCOMPARE(f.text()->toPlainText(), QStringLiteral("Type today's Contents Here"));
    QCOMPARE(f.get<QPlainTextEdit>("txtNotes")->toPlainText(), QStringLiteral("Enter Notes Here"));
    QCOMPARE(f.get<QComboBox>("cboRating")->currentText(), QStringLiteral("Average Day"));
    QCOMPARE(f.get<QLabel>("lblRatingValue")->palette().color(QPalette::Window),
             QColor(255, 255, 0));
    // Save is enabled even though the entry is only the prompt; compare the whitespace-only entry
    // in onlyTheEntryEnablesSave.
    QVERIFY(f.get<QPushButton>("cmdSave")->isEnabled());
    QCOMPARE(f.title(), QStringLiteral("Daily Diary"));
    QCOMPARE(f.get<QLabel>("lblDateValue")->text(), QStringLiteral("12/12/26"));

    // Reopening on the same day must find the stored page rather than add a second row.
    f.open(); // a second opening the same day
    QCOMPARE(f.rows(), 1);
}

// A day without a page shows "No Entry" in both boxes and rating index 0 on a red label, and
// nothing is stored until Save. Saving adds a row for that day next to the one made at opening. A
// separate UserData for the fixture's user then confirms exactly one row exists for that date.
void tst_diarypages::dayWithoutAPage() {
    Diary f;
    f.open();
    f.page()->setShownDate(QDate(2026, 11, 3));
    QCOMPARE(f.text()->toPlainText(), QStringLiteral("No Entry"));
    QCOMPARE(f.get<QPlainTextEdit>("txtNotes")->toPlainText(), QStringLiteral("No Entry"));
    QCOMPARE(f.get<QComboBox>("cboRating")->currentIndex(), 0);
    QCOMPARE(f.get<QLabel>("lblRatingValue")->palette().color(QPalette::Window), QColor(255, 0, 0));
    QVERIFY(f.get<QPushButton>("cmdSave")->isEnabled());
    f.get<QPushButton>("cmdSave")->click();
    QCOMPARE(f.rows(), 2);
    const auto row =
        f.data.session().data().find(D::table, {{D::Date, QStringLiteral("11/03/2026")}});
    QVERIFY(row);
    QCOMPARE(UserData(f.data.db(), f.user)
                 .listWhere(D::table, {{D::Date, QStringLiteral("11/03/2026")}})
                 .size(),
             1);
}

void tst_diarypages::savingTwiceUpdatesOneRow() {
    Diary f;
    f.open();
    f.text()->setPlainText(QStringLiteral("A good day"));
    QCOMPARE(f.title(), QStringLiteral("Daily Diary"));
    // Rating indexes map as 0 "Below Average", 1 "Average Day", 2 "Above Average", per the
    // tooltips checked in the calendar test. The accessible names are checked here, including
    // those of the calendar's own month arrows, found by Qt's internal objectNames.
    f.get<QComboBox>("cboRating")->setCurrentIndex(2);
    // The rating and the calendar's arrows are read by what they are.
    QCOMPARE(nwtest::spokenName(f.get<QComboBox>("cboRating")), QStringLiteral("Day's Rating"));
    QCOMPARE(nwtest::spokenName(f.get<QToolButton>("qt_calendar_prevmonth")),
             QStringLiteral("Previous month"));
    QCOMPARE(nwtest::spokenName(f.get<QToolButton>("qt_calendar_nextmonth")),
             QStringLiteral("Next month"));
    f.get<QPlainTextEdit>("txtNotes")->setPlainText(QStringLiteral("rain"));
    f.get<QPushButton>("cmdSave")->click();
    // After a save the title gains " - Saved", and further typing in the daily diary leaves it
    // there. Contrast personalPages, where typing takes it off.
    QCOMPARE(f.title(), QStringLiteral("Daily Diary - Saved"));
    // The saved title stays while the user goes on writing.
    QTest::keyClicks(f.text(), QStringLiteral("!"));
    QCOMPARE(f.title(), QStringLiteral("Daily Diary - Saved"));
    f.get<QPushButton>("cmdSave")->click();
    QCOMPARE(f.rows(), 1);
    const auto row =
        f.data.session().data().find(D::table, {{D::Date, QStringLiteral("12/12/2026")}});
    // The entry is stored as RTF, not plain text, while the notes are stored as typed. The row
    // count of 1 shows that the second save updated the same row.
    QVERIFY(row->text(D::Entry)->startsWith(QStringLiteral("{\\rtf1")));
    QCOMPARE(row->value(D::Rating).toInt(), 2);
    QCOMPARE(*row->text(D::Notes), QStringLiteral("rain"));
    // Reopened, the page reads back as written.
    f.open();
    QVERIFY(f.text()->toPlainText().contains(QStringLiteral("A good day")));
    QCOMPARE(f.get<QComboBox>("cboRating")->currentIndex(), 2);
    // Another day's title is plain again.
    f.page()->setShownDate(kToday.addDays(-1));
    QCOMPARE(f.title(), QStringLiteral("Daily Diary"));
}

// Only the entry decides whether Save is enabled. A whitespace-only entry disables it, and changes
// to the notes or rating alone do not enable it again.
void tst_diarypages::onlyTheEntryEnablesSave() {
    Diary f;
    f.open();
    f.text()->setPlainText(QStringLiteral("   \n\t"));
    QVERIFY(!f.get<QPushButton>("cmdSave")->isEnabled());
    f.get<QPlainTextEdit>("txtNotes")->setPlainText(QStringLiteral("a changed note"));
    f.get<QComboBox>("cboRating")->setCurrentIndex(2);
    QVERIFY(!f.get<QPushButton>("cmdSave")->isEnabled());
    // Calling Save() directly while the button is disabled writes nothing: the only row, found
    // with an empty filter, keeps its prompt notes.
    f.page()->Save();
    QCOMPARE(*f.data.session().data().find(D::table, {})->text(D::Notes),
             QStringLiteral("Enter Notes Here"));
    QTest::keyClicks(f.text(), QStringLiteral("x"));
    QVERIFY(f.get<QPushButton>("cmdSave")->isEnabled());
}

// The test fixture stores three pages across the year end and into March. Opening also adds
// today's page, so today is the last stop. Days without pages are skipped, and each end leaves the
// shown date where it is.
void tst_diarypages::nextAndPreviousFollowTheDates_data() {
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QDate>("to");
    QTest::newRow("next across the year")
        << QDate(2025, 12, 31) << "cmdNextDay" << QDate(2026, 1, 2);
    QTest::newRow("previous across the year")
        << QDate(2026, 1, 2) << "cmdPrevDay" << QDate(2025, 12, 31);
    QTest::newRow("next across months") << QDate(2026, 1, 2) << "cmdNextDay" << QDate(2026, 3, 9);
    QTest::newRow("next to today") << QDate(2026, 3, 9) << "cmdNextDay" << kToday;
    QTest::newRow("next at the last day stays") << kToday << "cmdNextDay" << kToday;
    QTest::newRow("previous at the first stays")
        << QDate(2025, 12, 31) << "cmdPrevDay" << QDate(2025, 12, 31);
    QTest::newRow("next from a day without a page")
        << QDate(2026, 2, 1) << "cmdNextDay" << QDate(2026, 3, 9);
    QTest::newRow("previous from a day without a page")
        << QDate(2026, 2, 1) << "cmdPrevDay" << QDate(2026, 1, 2);
}

void tst_diarypages::nextAndPreviousFollowTheDates() {
    QFETCH(QDate, from);
    QFETCH(QString, button);
    QFETCH(QDate, to);
    Diary f;
    f.addPage(QDate(2026, 1, 2), QStringLiteral("second of January"));
    f.addPage(QDate(2025, 12, 31), QStringLiteral("new year's eve"));
    f.addPage(QDate(2026, 3, 9), QStringLiteral("March"));
    // Another user's page never counts.
    UserData(f.data.db(), UserAccounts(f.data.db()).add(QStringLiteral("Bob"), QStringLiteral("x")))
        .add(D::table, {{D::Date, QStringLiteral("02/01/2026")}});
    f.open();
    f.page()->setShownDate(from);
    // The button comes from the data row as its objectName.
    f.get<QPushButton>(button.toLatin1().constData())->click();
    QCOMPARE(f.page()->shownDate(), to);
    // For targets other than today, the window must show a stored page rather than "No Entry",
    // unless the button left the date unchanged.
    if (to != kToday)
        QVERIFY(f.text()->toPlainText() != QStringLiteral("No Entry") || from == to);
}

void tst_diarypages::calendarShowsTheClickedDay() {
    Diary f;
    f.addPage(QDate(2026, 12, 1), QStringLiteral("first of December"));
    f.open();
    auto* calendar = f.get<QCalendarWidget>("MonthView1");
    // The clicked signal is emitted directly rather than by a mouse click on a cell, so the test
    // exercises the window's handler only. The notes confirm the whole row was loaded.
    Q_EMIT calendar->clicked(QDate(2026, 12, 1));
    QCOMPARE(f.page()->shownDate(), QDate(2026, 12, 1));
    QCOMPARE(f.text()->toPlainText(), QStringLiteral("first of December"));
    QCOMPARE(f.get<QPlainTextEdit>("txtNotes")->toPlainText(),
             QStringLiteral("notes of first of December"));
}

// One row per palette; in the test, PaletteScope applies it for the rest of the run.
void tst_diarypages::calendarMarksTheDaysWithPages_data() {
    nwtest::addPaletteRows();
}

// Bold on a tint of the rating's colour, readable in either palette; only
// the shown month's days, following saves and pages deleted elsewhere.
void tst_diarypages::calendarMarksTheDaysWithPages() {
    QFETCH(QPalette, palette);
    const nwtest::PaletteScope scope(palette);
    Diary f;
    f.addPage(QDate(2026, 12, 1), u"first of December"_s, 2);
    f.addPage(QDate(2026, 12, 3), u"a bad day"_s, 0);
    f.addPage(QDate(2026, 11, 30), u"end of November"_s, 1);
    f.open();
    auto* calendar = f.get<QCalendarWidget>("MonthView1");
    QCOMPARE(calendar->selectedDate(), kToday);
    // mark reads the calendar's per-date text format. A day counts as marked only when it is bold
    // and also has a background brush.
    const auto mark = [&](const QDate& day) { return calendar->dateTextFormat(day); };
    const auto marked = [&](const QDate& day) {
        return mark(day).fontWeight() == QFont::Bold &&
               mark(day).hasProperty(QTextFormat::BackgroundBrush);
    };
    // Only the hue of the background is compared with the rating colour, so each palette may
    // lighten or darken the tint. The foreground must still reach a 4.5 contrast ratio against it,
    // and the tooltip names the rating.
    const auto checkMark = [&](const QDate& day, const QColor& rating, const QString& tip) {
        const QTextCharFormat format = mark(day);
        QVERIFY2(marked(day), qPrintable(day.toString()));
        QCOMPARE(format.background().color().hue(), rating.hue());
        QVERIFY(nwtest::contrastRatio(format.foreground().color(), format.background().color()) >=
                4.5);
        QCOMPARE(format.toolTip(), tip);
    };
    checkMark(QDate(2026, 12, 1), QColor(0, 255, 0), u"Has a page, rated Above Average"_s);
    checkMark(QDate(2026, 12, 3), QColor(255, 0, 0), u"Has a page, rated Below Average"_s);
    // Today's page was made at opening and holds only the prompt, so it is unmarked. The November
    // page stays unmarked while December is the current month, even though that day shows greyed
    // in the grid.
    QVERIFY(!marked(kToday));              // a new page nobody wrote on
    QVERIFY(!marked(QDate(2026, 11, 30))); // shown greyed, but November's
    // The day grid tells the chosen day's mark.
    auto* grid = calendar->findChild<QTableView*>(u"qt_calendar_calendarview"_s);
    QVERIFY(grid);
    calendar->setSelectedDate(QDate(2026, 12, 1));
    QCOMPARE(grid->accessibleDescription(), u"Has a page, rated Above Average"_s);

    // Writing on today's page and saving marks the day in yellow, the colour of the default rating
    // 1.
    Q_EMIT calendar->clicked(kToday);
    QTest::keyClicks(f.text(), u"Written"_s);
    f.get<QPushButton>("cmdSave")->click();
    checkMark(kToday, QColor(255, 255, 0), u"Has a page, rated Average Day"_s);
    // NOOKWELL_SCREENSHOTS=folder keeps a picture of the marks, to look at.
    if (const QString folder = qEnvironmentVariable("NOOKWELL_SCREENSHOTS"); !folder.isEmpty())
        f.page()->grab().save(QDir(folder).filePath(
            u"frmDailyDiary-marks-"_s + QLatin1String(QTest::currentDataTag()) + u".png"_s));

    // Paging the calendar re-marks it for the new month only: November's page gains its mark and
    // December's loses it, and paging back restores it.
    calendar->setCurrentPage(2026, 11);
    QVERIFY(marked(QDate(2026, 11, 30)));
    QVERIFY(!marked(QDate(2026, 12, 1)));
    calendar->setCurrentPage(2026, 12);
    QVERIFY(marked(QDate(2026, 12, 1)));

    // A page deleted elsewhere leaves as soon as the window is told.
    UserData(f.data.db(), f.user).removeWhere(D::table, {{D::Date, u"12/03/2026"_s}});
    f.changes.tell(D::table);
    QVERIFY(!marked(QDate(2026, 12, 3)));
    QVERIFY(marked(QDate(2026, 12, 1)));
}

// Daily Diary → Template…: a template saved for all days and one for
// Saturdays; a new page starts from its day's, shown and not stored.
void tst_diarypages::aNewPageStartsFromItsTemplate() {
    Diary f;
    const QDate friday(2026, 12, 11);
    // ensurePage stores an unwritten page for Friday before opening. Later in the test it shows
    // the all-days template, which shows that an unwritten page displays its day's template.
    DailyDiaryStore(f.data.session().data()).ensurePage(friday);
    f.open(); // on Saturday
    // With no template saved yet, today's page shows the store's new-entry prompt.
    QCOMPARE(f.text()->toPlainText(), DailyDiaryStore::newEntry());
    auto* cmdTemplate = f.get<QPushButton>("cmdTemplate");
    QCOMPARE(nwtest::spokenName(cmdTemplate), u"Template…"_s);
    // then() queues a handler that runs on the next modal dialog; answered() counts how many were
    // handled.
    nwtest::ModalAnswers modal;
    modal.then([&](QWidget* dialog) {
        QCOMPARE(dialog->objectName(), u"frmDiaryTemplate"_s);
        QVERIFY(nwtest::accessibilityFaults(dialog).isEmpty());
        auto* day = nwtest::find<QComboBox>(dialog, "cboWeekday");
        auto* box = nwtest::find<QTextEdit>(dialog, "rtfTemplate");
        auto* save = nwtest::find<QPushButton>(dialog, "cmdSave");
        // The dialog opens on index 0, "All days". The check after the switch shows that index 6
        // is Saturday.
        QCOMPARE(day->currentText(), u"All days"_s);
        QTest::keyClicks(box, u"Every day"_s);
        save->click();
        // Another day with unsaved changes asks first; Cancel stays.
        QTest::keyClicks(box, u" and more"_s);
        {
            nwtest::MessageAnswers answers(QMessageBox::Cancel);
            day->setCurrentIndex(6);
            QCOMPARE(answers.texts(), QStringList{u"Save changes?"_s});
        }
        QCOMPARE(day->currentIndex(), 0);
        QCOMPARE(box->toPlainText(), u"Every day and more"_s);
        {
            nwtest::MessageAnswers answers(QMessageBox::Discard);
            day->setCurrentIndex(6);
        }
        QCOMPARE(day->currentText(), u"Saturday"_s);
        QVERIFY(box->toPlainText().isEmpty());
        QTest::keyClicks(box, u"Saturday market"_s);
        save->click();
        nwtest::find<QPushButton>(dialog, "cmdClose")->click();
    });
    cmdTemplate->click();
    QCOMPARE(modal.answered(), 1);

    const DailyDiaryStore store(f.data.session().data());
    // Once the dialog closes, today's unwritten page shows Saturday's template at once. The store
    // still holds newEntry(), and the calendar leaves the day unmarked.
    QCOMPARE(f.text()->toPlainText(), u"Saturday market"_s);
    QCOMPARE(store.page(kToday)->entry, DailyDiaryStore::newEntry()); // not stored
    auto* calendar = f.get<QCalendarWidget>("MonthView1");
    QVERIFY(!calendar->dateTextFormat(kToday).hasProperty(QTextFormat::BackgroundBrush));
    // Untouched, it is no writing of the user's: no question on leaving,
    // nothing of it printed.
    QCOMPARE(blocksOf(*f.page()->printout()),
             (QStringList{u"Saturday, December 12, 2026"_s, u"Day's Rating: Average Day"_s}));
    // Friday has no template of its own and falls back to the all-days one.
    f.page()->setShownDate(friday);
    QCOMPARE(f.text()->toPlainText(), u"Every day"_s);
    // A day with no stored page shows "No Entry", never a template.
    f.page()->setShownDate(QDate(2026, 12, 10));
    QCOMPARE(f.text()->toPlainText(), u"No Entry"_s); // a day without a page says so
    // A written page is the page, template or not.
    f.addPage(QDate(2026, 12, 5), u"Saturday of my own"_s, 2);
    f.page()->setShownDate(QDate(2026, 12, 5));
    QCOMPARE(f.text()->toPlainText(), u"Saturday of my own"_s);
    // Saved, the page is the template as the user left it.
    f.page()->setShownDate(kToday);
    f.get<QPushButton>("cmdSave")->click();
    QVERIFY(store.page(kToday)->entry.startsWith(u"{\\rtf1"_s));
    QVERIFY(calendar->dateTextFormat(kToday).hasProperty(QTextFormat::BackgroundBrush));
    // Another user's templates are not Ann's.
    const qint64 bob = UserAccounts(f.data.db()).add(u"Bob"_s, u"x"_s);
    QCOMPARE(DiaryTemplateStore(UserData(f.data.db(), bob)).forDay(kToday), std::nullopt);
}

// The printout is the day as the window shows it, typed and unsaved, in
// the export's frame: the day, its rating, the text, the notes.
void tst_diarypages::printoutIsTheDayAsShown() {
    // The window mixes a stored entry, typed text, a pasted picture, a changed rating and two-line
    // notes. The printout must hold all of it unsaved, with each line of the notes as its own
    // block after a "Notes" heading.
    Diary f;
    f.addPage(kToday, QStringLiteral("Stored words"), 2);
    f.open();
    f.text()->moveCursor(QTextCursor::End);
    QTest::keyClicks(f.text(), QStringLiteral(" and typed ones"));
    // The 40×30 red image goes in through insertFromMimeData, the same path a paste takes.
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QMimeData pasted;
    pasted.setImageData(picture);
    qobject_cast<RichTextBox*>(f.text())->insertFromMimeData(&pasted);
    f.get<QComboBox>("cboRating")->setCurrentIndex(0);
    f.get<QPlainTextEdit>("txtNotes")->setPlainText(QStringLiteral("rain\nthen sun"));
    // The HTML is captured before printing so the test can later prove printout() left the
    // window's document unchanged.
    const QString shown = f.text()->toHtml();

    const std::unique_ptr<QTextDocument> doc = f.page()->printout();
    QVERIFY(doc);
    const QString object(QChar::ObjectReplacementCharacter);
    // The pasted picture sits at the end of the text block as an object replacement character.
    // picturesOf then finds its resource carried into the printout with the same size and colour.
    QCOMPARE(blocksOf(*doc),
             QStringList({u"Saturday, December 12, 2026"_s, u"Day's Rating: Below Average"_s,
                          u"Stored words and typed ones"_s + object, u"Notes"_s, u"rain"_s,
                          u"then sun"_s}));
    const QList<QImage> pictures = picturesOf(*doc);
    QCOMPARE(pictures.size(), 1);
    QCOMPARE(pictures.first().size(), picture.size());
    QCOMPARE(pictures.first().pixelColor(5, 5), QColor(Qt::red));
    // The window itself is left as it was.
    QCOMPARE(f.text()->toHtml(), shown);
}

// What the window shows for a new page, or a day without one, is no writing
// of the user's: the printout leaves it out, as the export does.
void tst_diarypages::printoutLeavesThePromptsOut_data() {
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QStringList>("blocks");
    // A new page keeps rating 1, "Average Day"; a day without a page shows index 0, "Below
    // Average". In both cases only the heading and rating are printed.
    QTest::newRow("a new page") << kToday
                                << QStringList{u"Saturday, December 12, 2026"_s,
                                               u"Day's Rating: Average Day"_s};
    QTest::newRow("a day without a page")
        << QDate(2026, 11, 3)
        << QStringList{u"Tuesday, November 3, 2026"_s, u"Day's Rating: Below Average"_s};
}

void tst_diarypages::printoutLeavesThePromptsOut() {
    QFETCH(QDate, day);
    QFETCH(QStringList, blocks);
    Diary f;
    f.open();
    f.page()->setShownDate(day);
    QCOMPARE(blocksOf(*f.page()->printout()), blocks);
    // Once the user writes, it is theirs.
    f.text()->setPlainText(u"Mine"_s);
    QCOMPARE(blocksOf(*f.page()->printout()), blocks + QStringList{u"Mine"_s});
}

// Columns are window name, text box objectName, window title (with a leading space) and table
// name. The printout uses the title trimmed.
void tst_diarypages::personalPages_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("table");
    QTest::newRow("Biography") << "frmBiography"
                               << "rtfBiography"
                               << " Biography"
                               << "Biography";
    QTest::newRow("Useful Ideas") << "frmIdeas"
                                  << "rtfIdeas"
                                  << " Useful Ideas"
                                  << "Ideas";
    QTest::newRow("Cool Thoughts") << "frmThoughts"
                                   << "rtfThought"
                                   << " Cool Thoughts"
                                   << "Thoughts";
}

void tst_diarypages::personalPages() {
    QFETCH(QString, window);
    QFETCH(QString, box);
    QFETCH(QString, title);
    QFETCH(QString, table);
    Diary f;
    const auto text = [&] { return f.get<QTextEdit>(box.toLatin1().constData()); };
    const auto save = [&] { f.get<QPushButton>("cmdSave")->click(); };
    // The name-based open of the base fixture is used because these windows are not daily diaries.
    f.WindowFixture::open(window.toLatin1().constData());
    QVERIFY(text()->toPlainText().isEmpty()); // never saved: empty
    QCOMPARE(f.title(), title);
    text()->setPlainText(QStringLiteral("Ann's page"));
    save();
    QCOMPARE(f.title(), title + QStringLiteral(" - Saved"));
    // Saving unchanged text still reports " - Saved".
    save(); // unchanged: saved again
    QCOMPARE(f.title(), title + QStringLiteral(" - Saved"));
    text()->moveCursor(QTextCursor::End);
    // On a personal page, typing takes " - Saved" off the title, unlike the daily diary.
    QTest::keyClicks(text(), QStringLiteral("!"));
    QCOMPARE(f.title(), title);
    // Printed under its name, as typed.
    QCOMPARE(blocksOf(*qobject_cast<PersonalPage*>(f.window.get())->printout()),
             QStringList({title.trimmed(), QStringLiteral("Ann's page!")}));
    save();
    // Saving again updates the same row rather than adding one.
    QCOMPARE(nwtest::countRows(f.data.db(), table), 1);
    // Another user sees an empty page of their own and makes a second row.
    const qint64 bob = UserAccounts(f.data.db()).add(QStringLiteral("Bob"), QStringLiteral("x"));
    // logIn switches the session's user, and reopening shows that user's own empty page. Saving it
    // adds a second row, and switching back shows the first user's text again.
    f.data.session().logIn(bob, QStringLiteral("Bob"));
    f.WindowFixture::open(window.toLatin1().constData());
    QVERIFY(text()->toPlainText().isEmpty());
    text()->setPlainText(QStringLiteral("Bob's page"));
    save();
    QCOMPARE(nwtest::countRows(f.data.db(), table), 2);
    f.data.session().logIn(f.user, QStringLiteral("Ann"));
    f.WindowFixture::open(window.toLatin1().constData());
    QCOMPARE(text()->toPlainText(), QStringLiteral("Ann's page!"));
}

// Every way off a page with unsaved changes asks first: Save writes them,
// Don't Save drops them, Cancel stays with them.
void tst_diarypages::leavingAPageWithChangesAsks_data() {
    // Ten window-and-way pairs, each with three answers, make 30 rows. Only Save stores the
    // typing, and only Cancel keeps the user on the page.
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("stays");
    const QList<std::tuple<const char*, const char*>> ways{
        {"frmDailyDiary", "Next"},  {"frmDailyDiary", "Previous"},   {"frmDailyDiary", "calendar"},
        {"frmDailyDiary", "close"}, {"frmFreeForm", "another item"}, {"frmFreeForm", "a folder"},
        {"frmFreeForm", "close"},   {"frmBiography", "close"},       {"frmIdeas", "close"},
        {"frmThoughts", "close"},
    };
    for (const auto& [window, way] : ways) {
        QTest::addRow("%s, %s, Save", window, way)
            << window << way << int(QMessageBox::Save) << true << false;
        QTest::addRow("%s, %s, Don't Save", window, way)
            << window << way << int(QMessageBox::Discard) << false << false;
        QTest::addRow("%s, %s, Cancel", window, way)
            << window << way << int(QMessageBox::Cancel) << false << true;
    }
}

void tst_diarypages::leavingAPageWithChangesAsks() {
    QFETCH(QString, window);
    QFETCH(QString, way);
    QFETCH(int, answer);
    QFETCH(bool, stored);
    QFETCH(bool, stays);
    Diary f;
    const QDate before(2026, 12, 10);
    f.addPage(before, QStringLiteral("tenth"));
    f.addPage(QDate(2026, 12, 11), QStringLiteral("eleventh"));
    namespace F = tbl::FreeFormFolder;
    namespace I = tbl::FreeFormItems;
    // The free-form data is one folder with two items. Moving to the other item, or to the folder
    // itself, counts as leaving Rome.
    const UserData data = f.data.session().data();
    const qint64 folder = data.add(F::table, {{F::FolderName, QStringLiteral("Trips")}});
    const qint64 rome =
        data.add(I::table, {{I::FolderID, folder}, {I::ItemName, QStringLiteral("Rome")}});
    data.add(I::table, {{I::FolderID, folder}, {I::ItemName, QStringLiteral("Oslo")}});
    f.WindowFixture::open(window.toLatin1().constData());

    QTextEdit* box = nullptr;
    // The tree exists only for the free-form window. node takes the first exact match searched
    // through every level, and first() requires that one exists.
    QTreeWidget* tree =
        window == QLatin1String("frmFreeForm") ? f.get<QTreeWidget>("TreeView1") : nullptr;
    const auto node = [&](const QString& name) {
        return tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive).first();
    };
    // The daily diary is shown on the 11th. From there, Previous and the calendar click lead to
    // the 10th's page, and Next leads to today's page made at opening.
    if (window == QLatin1String("frmDailyDiary")) {
        f.page()->setShownDate(QDate(2026, 12, 11));
        box = f.text();
    } else if (tree) {
        tree->setCurrentItem(node(QStringLiteral("Rome")));
        box = f.get<QTextEdit>("rtfFreeForm");
    } else {
        // A personal page has a single QTextEdit, found by type.
        box = f.window->findChild<QTextEdit*>();
    }
    box->moveCursor(QTextCursor::End);
    QTest::keyClicks(box, QStringLiteral(" typed"));

    nwtest::MessageAnswers answers{QMessageBox::StandardButton(answer)};
    if (way == QLatin1String("Next"))
        f.get<QPushButton>("cmdNextDay")->click();
    else if (way == QLatin1String("Previous"))
        f.get<QPushButton>("cmdPrevDay")->click();
    else if (way == QLatin1String("calendar"))
        Q_EMIT f.get<QCalendarWidget>("MonthView1")->clicked(before);
    else if (way == QLatin1String("another item"))
        tree->setCurrentItem(node(QStringLiteral("Oslo")));
    else if (way == QLatin1String("a folder"))
        tree->setCurrentItem(node(QStringLiteral("Trips")));
    else
        QCOMPARE(f.window->close(), !stays);
    QCOMPARE(answers.texts(), QStringList{QStringLiteral("Save changes?")});

    // What is stored: the page of the 11th, the item Rome, or the page.
    QString text;
    if (window == QLatin1String("frmDailyDiary"))
        text = DailyDiaryStore(data).page(QDate(2026, 12, 11))->entry;
    else if (tree)
        text = *FreeFormStore(data).entry(rome);
    else
        text = PersonalPageStore(data,
                                 window == QLatin1String("frmBiography") ? tbl::Biography::table
                                 : window == QLatin1String("frmIdeas")   ? tbl::Ideas::table
                                                                         : tbl::Thoughts::table,
                                 window == QLatin1String("frmBiography") ? tbl::Biography::Entry
                                 : window == QLatin1String("frmIdeas")   ? tbl::Ideas::Entry
                                                                         : tbl::Thoughts::Entry)
                   .load()
                   .value_or(QString());
    QCOMPARE(text.contains(QStringLiteral("typed")), stored);
    // Cancel: still there, with what was typed.
    if (stays) {
        QVERIFY(box->toPlainText().endsWith(QStringLiteral(" typed")));
        if (window == QLatin1String("frmDailyDiary"))
            QCOMPARE(f.page()->shownDate(), QDate(2026, 12, 11));
        if (tree)
            QCOMPARE(tree->currentItem(), node(QStringLiteral("Rome")));
    }
    // Left once, the page asks no more.
    if (!stays && way != QLatin1String("close"))
        QVERIFY(f.window->close());
    QCOMPARE(answers.messages.size(), 1);
}

// A page written on another computer since it was shown is not saved over
// unasked: Keep Mine writes what is here, Take Theirs shows theirs, Cancel
// keeps typing. A rename of the free-form item is no change of its page.
void tst_diarypages::aPageChangedElsewhereAsksBeforeItIsSaved_data() {
    // Three windows with three answers each, plus one free-form row where the other computer only
    // renames the item.
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("rename");
    QTest::addColumn<int>("answer");
    for (const char* window : {"frmDailyDiary", "frmFreeForm", "frmBiography"}) {
        QTest::addRow("%s, Keep Mine", window) << window << false << int(QMessageBox::Yes);
        QTest::addRow("%s, Take Theirs", window) << window << false << int(QMessageBox::No);
        QTest::addRow("%s, Cancel", window) << window << false << int(QMessageBox::Cancel);
    }
    QTest::newRow("frmFreeForm, renamed") << "frmFreeForm" << true << int(QMessageBox::Cancel);
}

void tst_diarypages::aPageChangedElsewhereAsksBeforeItIsSaved() {
    QFETCH(QString, window);
    QFETCH(bool, rename);
    QFETCH(int, answer);
    Diary f;
    const QDate day(2026, 12, 11);
    f.addPage(day, QStringLiteral("eleventh"));
    namespace I = tbl::FreeFormItems;
    namespace Bio = tbl::Biography;
    const UserData data = f.data.session().data();
    // The folder is added with no fields only to give Rome a FolderID.
    const qint64 rome = data.add(I::table, {{I::FolderID, data.add(tbl::FreeFormFolder::table, {})},
                                            {I::ItemName, QStringLiteral("Rome")}});
    f.WindowFixture::open(window.toLatin1().constData());
    // anotherComputer gives a second handle on the same data. Writes made through it as the same
    // user happen after the window has shown the page.
    const auto otherComputer = f.data.anotherComputer();
    const UserData there(*otherComputer, f.user);
    QTextEdit* box = nullptr;
    std::function<QString()> stored;
    if (window == QLatin1String("frmDailyDiary")) {
        f.page()->setShownDate(day);
        box = f.text();
        // Rewrites that day's entry from the other handle, keyed by its Date.
        there.savePage(D::table, {{D::Date, forms::dateText(day)}}, {{D::Entry, u"theirs"_s}});
        stored = [&] { return DailyDiaryStore(data).page(day)->entry; };
    } else if (window == QLatin1String("frmFreeForm")) {
        auto* tree = f.get<QTreeWidget>("TreeView1");
        tree->setCurrentItem(tree->findItems(u"Rome"_s, Qt::MatchRecursive).first());
        box = f.get<QTextEdit>("rtfFreeForm");
        // In the rename row only ItemName changes, so saving must not count it as a change to the
        // page's text.
        there.save(I::table, rome,
                   {rename ? Field{I::ItemName, u"Roma"_s} : Field{I::Entry, u"theirs"_s}});
        stored = [&] { return *FreeFormStore(data).entry(rome); };
    } else {
        box = f.window->findChild<QTextEdit*>();
        // Not there when it was shown: made there meanwhile.
        there.savePage(Bio::table, {}, {{Bio::Entry, u"theirs"_s}});
        stored = [&] { return *PersonalPageStore(data, Bio::table, Bio::Entry).load(); };
    }
    box->moveCursor(QTextCursor::End);
    QTest::keyClicks(box, u" typed"_s);

    nwtest::MessageAnswers answers{QMessageBox::StandardButton(answer)};
    f.get<QPushButton>("cmdSave")->click();
    // Rename: no question is asked and the typed text is stored.
    if (rename) {
        QCOMPARE(answers.texts(), QStringList());
        QVERIFY(stored().contains(u"typed"_s));
        return;
    }
    QCOMPARE(answers.messages.size(), 1);
    QVERIFY(
        answers.texts().value(0).startsWith(u"Changed on another computer since you opened it"_s));
    // buttonTexts pairs each button with its label: Keep Mine comes first and Take Theirs second.
    const auto buttons = answers.messages.value(0).buttonTexts;
    QCOMPARE(buttons.value(0).second, u"&Keep Mine"_s);
    QCOMPARE(buttons.value(1).second, u"&Take Theirs"_s);
    // Yes (Keep Mine) stores the typing and keeps the box. No (Take Theirs) stores nothing new and
    // replaces the box with theirs. Cancel leaves theirs stored and the box still typed and
    // modified.
    switch (answer) {
    case QMessageBox::Yes:
        QVERIFY(stored().contains(u"typed"_s));
        QVERIFY(box->toPlainText().endsWith(u" typed"_s));
        break;
    case QMessageBox::No:
        QVERIFY(stored().contains(u"theirs"_s));
        QCOMPARE(box->toPlainText(), u"theirs"_s);
        break;
    default:
        QVERIFY(stored().contains(u"theirs"_s));
        QVERIFY(box->toPlainText().endsWith(u" typed"_s));
        QVERIFY(box->document()->isModified());
        break;
    }
    // Now that the user has seen theirs (or kept theirs off), a save asks no more.
    if (answer != QMessageBox::Cancel) {
        QTest::keyClicks(box, u"!"_s);
        f.get<QPushButton>("cmdSave")->click();
        QCOMPARE(answers.messages.size(), 1);
        QVERIFY(stored().contains(u"!"_s));
    }
}

// QTEST_MAIN supplies main(), creates the application object and runs every private slot, with
// each test repeated once per row of its _data slot.
QTEST_MAIN(tst_diarypages)
#include "tst_diarypages.moc"
