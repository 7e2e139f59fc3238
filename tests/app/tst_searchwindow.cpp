// The search box and its results as a person uses them: typing, the pause
// before a search, the keyboard, and each kind of record opened where it
// lives.
#include "data/BackgroundSearch.h"
#include "data/StoredText.h"
#include "data/SearchIndex.h"
#include "data/Settings.h"
#include "diaries/store/DailyDiaryStore.h"
#include "diaries/store/PageStores.h"
#include "diaries/Registration.h"
#include "diaries/frmDailyDiary.h"
#include "kit/ToolRegistry.h"
#include "kit/WindowNames.h"
#include "organizers/Registration.h"
#include "reminders/Registration.h"
#include "safe/Registration.h"
#include "safe/frmExpences.h"
#include "shell/SearchResults.h"
#include "shell/frmMain.h"
#include "shell/frmSearch.h"
#include "support/TestSupport.h"
#include "tools/Registration.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>
#include <QTreeWidget>

using namespace nw;
using namespace nwtest;
using namespace Qt::StringLiterals;

namespace {

// Alice's daily page is saved on this day, and other dates come from it: Bob's shared entry is
// three days before (11/28/26) and the expense one day before (11/30/26). The clock below says
// 12/12/2026, so this day is never today, and unsavedWorkAsksFirst depends on telling the two
// apart.
const QDate kDay(2026, 12, 1);

// A whole running program with one record of each searchable kind, built fresh by each test so no
// state carries between tests. Members are built in declaration order, so the clock and locale are
// in force before the data and window exist, and the main window is destroyed first, before the
// tools and the data it uses.
struct Program {
    Program() {
        registerReminderTools(tools);
        registerDiaryTools(tools);
        registerOrganizerTools(tools);
        registerSafeTools(tools);
        registerOtherToolTools(tools);
        Settings::setShowTipsAtStartup(false);
        // Bob exists only to write the shared entry. Alice's id is the one her own records are
        // saved under below.
        bob = data.logInAs(u"Bob"_s);
        alice = data.logInAs(u"Alice"_s);
        const UserData mine(data.db(), alice);
        // The page holds "holiday" and "lake". Together with Bob's entry, "holi" therefore matches
        // exactly two records.
        DailyDiaryStore(mine).save(
            kDay, {u"{\\rtf1 A holiday lunch by the lake\\par}"_s, u"Enter Notes Here"_s, 1});
        PublicDiaryStore(UserData(data.db(), bob))
            .add(u"Bob"_s, kDay.addDays(-3), u"A holiday walk by the river"_s);
        namespace R = tbl::Recepies;
        // The id is kept so aListRecordOpensInItsEditor can check that the selected list row is
        // this recipe.
        recipe = mine.add(R::table, {{R::Name, u"Apple pie"_s}, {R::Procedure, u"Bake it"_s}});
        namespace F = tbl::FreeFormFolder;
        namespace I = tbl::FreeFormItems;
        // The folder's own name is searchable: "travel" finds the folder, not the item inside it.
        const qint64 folder = mine.add(F::table, {{F::FolderName, u"Travel"_s}});
        mine.add(I::table, {{I::FolderID, folder},
                            {I::ItemName, u"Alps"_s},
                            {I::Entry, u"{\\rtf1 A mountain walk\\par}"_s}});
        mine.savePage(tbl::Biography::table, {},
                      {{tbl::Biography::Entry, u"{\\rtf1 Born by the sea\\par}"_s}});
        namespace E = tbl::Expenses;
        mine.add(E::table, {{E::Date, forms::dateText(kDay.addDays(-1))},
                            {E::ExpenseList, u"Lantern~12#"_s},
                            {E::Total, u"12"_s}});
        // Rebuilt after all records are seeded, so the index holds every one of them. Tests that
        // tamper with the index tables do so after this point.
        search::rebuild(data.db());
        main = std::make_unique<frmMain>(data.session(), tools);
        main->show();
        main->activateWindow();
        // A failure here only warns. Tests that need keyboard focus then fail on their own checks.
        if (!QTest::qWaitForWindowActive(main.get()))
            qWarning("the main window never became active");
        // Both widgets belong to the main window, so these raw pointers stay valid only while main
        // lives.
        box = main->searchBox();
        results = main->searchResults();
    }

    // Types as a person does, waits out the pause and the answer.
    void type(const QString& text) {
        // Selecting all first lets the typed text replace earlier text, so a test can call type()
        // more than once.
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        // Advancing the test clock by exactly the pause starts the search. QTRY_VERIFY then waits
        // until the search thread has answered.
        clock.advance(frmSearch::kPauseMs);
        QTRY_VERIFY(!results->searching());
    }
    // Reads each row's accessible text, the kind, author, date and snippet a screen reader would
    // speak, so one comparison checks both order and wording.
    QStringList spokenRows() const {
        const auto* list = find<QListView>(results, "lstResults");
        QStringList rows;
        for (int r = 0; r < list->model()->rowCount(); ++r)
            rows << list->model()->index(r, 0).data(Qt::AccessibleTextRole).toString();
        return rows;
    }
    QWidget* child() const { return main->activeChild(); }

    // The search pause runs on this clock: typingSearchesAfterAPause shows that advancing it, not
    // real waiting, starts a search.
    ClockScope clock{QDateTime(QDate(2026, 12, 12), QTime(9, 0))};
    // Fixes the date format, so kDay shows as "12/1/26" in the spoken rows.
    LocaleScope locale{QLocale(QLocale::English, QLocale::UnitedStates)};
    TempData data;
    ToolRegistry tools;
    qint64 alice = 0;
    qint64 bob = 0;
    qint64 recipe = 0;
    std::unique_ptr<frmMain> main;
    QLineEdit* box = nullptr;
    frmSearch* results = nullptr;
};

} // namespace

// Qt Test runs each private slot as a test case. Each _data slot supplies the rows for the slot of
// the same name.
class tst_searchwindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void snippetRuns_data();
    void snippetRuns();
    void typingSearchesAfterAPause();
    void ctrlFFromAToolWindow();
    void keyboardMovesBetweenBoxAndResults();
    void opensWhereTheRecordLives_data();
    void opensWhereTheRecordLives();
    void aListRecordOpensInItsEditor();
    void unsavedWorkAsksFirst();
    void aRecordGoneMeanwhileIsTold();
    void theClickedRowOpensWhileASearchIsPending();
    void aFailedSearchLeavesNothingToOpen();
    void rebuildFromTheMenu();
    void onlyTheAnswerForWhatIsTypedNowIsShown();
    void enterBeforeTheAnswerOpensIt();
    void wordsPastTheLimitAreTold();
};

// Each snippet carries match marks. Each shown value puts the text between the marks in brackets.
void tst_searchwindow::snippetRuns_data() {
    QTest::addColumn<QString>("snippet");
    QTest::addColumn<QString>("shown"); // bold runs in [ ]
    const QString s(search::kMatchStart);
    const QString e(search::kMatchEnd);
    QTest::newRow("no match") << u"plain text"_s << u"plain text"_s;
    QTest::newRow("two matches") << u"a "_s + s + u"holi"_s + e + u"day "_s + s + u"lunch"_s + e
                                 << u"a [holi]day [lunch]"_s;
    // A line end inside a snippet becomes a space: "one\n" followed by a marked "two" shows as
    // "one [two]".
    QTest::newRow("a line end") << u"one\n"_s + s + u"two"_s + e << u"one [two]"_s;
    // A mark that is never closed keeps the text bold to the end.
    QTest::newRow("an unclosed mark") << s + u"cut"_s << u"[cut]"_s;
}

void tst_searchwindow::snippetRuns() {
    QFETCH(QString, snippet);
    QFETCH(QString, shown);
    QString got;
    for (const SnippetRun& run : nw::snippetRuns(snippet))
        got += run.bold ? u"["_s + run.text + u"]"_s : run.text;
    QCOMPARE(got, shown);
}

void tst_searchwindow::typingSearchesAfterAPause() {
    Program p;
    QCOMPARE(p.box->accessibleName(), u"Search"_s);
    p.box->setFocus();
    QTest::keyClicks(p.box, u"holi"_s);
    QVERIFY(p.results->isVisible());
    // Results appear as soon as text is typed, but focus stays in the box.
    QVERIFY(p.box->hasFocus()); // the results never take the keyboard while typing
    QCOMPARE(p.results->resultCount(), 0);
    // One millisecond short of the pause, no search has run. The next millisecond starts it.
    p.clock.advance(frmSearch::kPauseMs - 1);
    QCOMPARE(p.results->resultCount(), 0);
    p.clock.advance(1);
    QVERIFY(p.results->searching()); // on its own thread: typing goes on meanwhile
    QTRY_VERIFY(!p.results->searching());
    // Equal ranks, newest first; a shared entry with its author.
    QCOMPARE(p.spokenRows(),
             (QStringList{u"A holiday lunch by the lake, Daily Diary, 12/1/26: A holiday lunch by "
                          u"the lake"_s,
                          u"A holiday walk by the river, Public Diary, by Bob, 11/28/26: A holiday "
                          u"walk by the river"_s}));
    QCOMPARE(find<QLabel>(p.results, "lblStatus")->text(), u"2 found."_s);
    // An empty list means the results window has no accessibility faults.
    QCOMPARE(accessibilityFaults(p.results), QStringList());

    p.type(u"zzz"_s);
    QCOMPARE(p.results->resultCount(), 0);
    // The typed text appears inside curly quotes.
    QCOMPARE(find<QLabel>(p.results, "lblStatus")->text(), u"Nothing found for \u201czzz\u201d."_s);
    p.box->clear();
    QVERIFY(!p.results->isVisible());
}

void tst_searchwindow::ctrlFFromAToolWindow() {
    Program p;
    QWidget* diary = p.main->openTool(QLatin1String(windows::frmDailyDiary));
    QVERIFY(diary);
    // Focus only counts in the active window, so the main window is made active again after the
    // tool opens.
    p.main->activateWindow();
    auto* text = find<QTextEdit>(diary, "rtfDailyDiary");
    text->setFocus();
    QTRY_VERIFY(text->hasFocus());
    QTest::keyClick(text, Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(p.box->hasFocus());
}

void tst_searchwindow::keyboardMovesBetweenBoxAndResults() {
    Program p;
    p.type(u"holiday"_s);
    auto* list = find<QListView>(p.results, "lstResults");
    // Down from the box moves focus into the list on its first row.
    QTest::keyClick(p.box, Qt::Key_Down);
    QTRY_VERIFY(list->hasFocus());
    QCOMPARE(list->currentIndex().row(), 0);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentIndex().row(), 1);
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Up); // from the first row: back to typing
    QTRY_VERIFY(p.box->hasFocus());
    QTest::keyClick(p.box, Qt::Key_Down);
    QTRY_VERIFY(list->hasFocus());
    // Ctrl+F inside the list also returns focus to the box.
    QTest::keyClick(list, Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(p.box->hasFocus());
    // Escape hides the results but keeps the text, so Down can show them again.
    QTest::keyClick(p.box, Qt::Key_Escape);
    QVERIFY(!p.results->isVisible());
    QCOMPARE(p.box->text(), u"holiday"_s);
    // Back at work in the main window, the results go away.
    QTest::keyClick(p.box, Qt::Key_Down);
    QTRY_VERIFY(list->hasFocus());
    p.main->activateWindow();
    // Moving focus to another control in the main window hides the results.
    find<QWidget>(p.main.get(), "cmdTab1")->setFocus();
    QTRY_VERIFY(!p.results->isVisible());
}

// Each typed word matches exactly one record. The second column is the objectName of the window
// that should open for it.
void tst_searchwindow::opensWhereTheRecordLives_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("window");
    QTest::newRow("a day's page") << u"lake"_s << u"frmDailyDiary"_s;
    QTest::newRow("a free-form item") << u"mountain"_s << u"frmFreeForm"_s;
    QTest::newRow("a folder") << u"travel"_s << u"frmFreeForm"_s;
    QTest::newRow("a personal page") << u"born"_s << u"frmBiography"_s;
    QTest::newRow("a shared entry") << u"river"_s << u"frmPublicDiary"_s;
    QTest::newRow("a day's expenses") << u"lantern"_s << u"frmExpences"_s;
}

void tst_searchwindow::opensWhereTheRecordLives() {
    QFETCH(QString, typed);
    QFETCH(QString, window);
    Program p;
    p.type(typed);
    QCOMPARE(p.results->resultCount(), 1);
    // Return in the box, with no row chosen, opens the only result.
    QTest::keyClick(p.box, Qt::Key_Return);
    QVERIFY(!p.results->isVisible());
    QWidget* shown = p.child();
    QVERIFY(shown);
    QCOMPARE(shown->objectName(), window);
    if (window == u"frmDailyDiary"_s) {
        QCOMPARE(qobject_cast<frmDailyDiary*>(shown)->shownDate(), kDay);
        QVERIFY(find<QTextEdit>(shown, "rtfDailyDiary")->toPlainText().contains(u"lake"_s));
    } else if (window == u"frmFreeForm"_s) {
        auto* tree = find<QTreeWidget>(shown, "TreeView1");
        // "travel" selects the Travel folder. "mountain" selects the Alps item and shows its text.
        QCOMPARE(tree->currentItem()->text(0), typed == u"travel"_s ? u"Travel"_s : u"Alps"_s);
        if (typed == u"mountain"_s)
            QVERIFY(find<QTextEdit>(shown, "rtfFreeForm")
                        ->toPlainText()
                        .contains(typed, Qt::CaseInsensitive));
    } else if (window == u"frmBiography"_s) {
        QVERIFY(find<QTextEdit>(shown, "rtfBiography")->toPlainText().contains(u"Born"_s));
    } else if (window == u"frmPublicDiary"_s) {
        QCOMPARE(find<QPlainTextEdit>(shown, "rtfPublic")->toPlainText(),
                 u"A holiday walk by the river"_s);
        // Bob's entry is the only shared one, so it is row 0.
        QCOMPARE(find<QTreeView>(shown, "lstPublicList")->currentIndex().row(), 0);
    } else if (window == u"frmExpences"_s) {
        QCOMPARE(qobject_cast<frmExpences*>(shown)->shownDay(), kDay.addDays(-1));
    }
}

void tst_searchwindow::aListRecordOpensInItsEditor() {
    Program p;
    // The callback runs inside the modal editor: it reads the name and closes the editor with
    // Escape.
    ModalAnswers modal;
    QString name;
    modal.then([&name](QWidget* editor) {
        name = find<QLineEdit>(editor, "txtName")->text();
        QTest::keyClick(editor, Qt::Key_Escape);
    });
    p.type(u"apple"_s);
    QTest::keyClick(p.box, Qt::Key_Return);
    QTRY_COMPARE(modal.answered(), 1);
    QCOMPARE(name, u"Apple pie"_s);
    // After the editor closes, the recipe list stays open with the found recipe selected.
    QCOMPARE(p.child()->objectName(), u"frmRecepies"_s);
    const QModelIndexList selected =
        find<QAbstractItemView>(p.child(), "lstRecepies")->selectionModel()->selectedIndexes();
    QVERIFY(!selected.isEmpty());
    QCOMPARE(selected.first().data(Qt::UserRole).toLongLong(), p.recipe);
}

void tst_searchwindow::unsavedWorkAsksFirst() {
    Program p;
    QWidget* diary = p.main->openTool(QLatin1String(windows::frmDailyDiary));
    auto* text = find<QTextEdit>(diary, "rtfDailyDiary");
    text->setFocus();
    QTest::keyClicks(text, u"Typed today"_s);
    {
        // Each MessageAnswers lives only inside its braces, so Cancel answers only the question
        // raised by this search.
        MessageAnswers answers(QMessageBox::Cancel);
        p.type(u"lake"_s);
        QTest::keyClick(p.box, Qt::Key_Return);
        // Exactly one question is asked before the typed page is left.
        QCOMPARE(answers.messages.size(), 1);
    }
    // Cancel: the page stays on today with what was typed.
    QCOMPARE(p.child(), diary);
    // 12/12/2026 is the test clock's today.
    QCOMPARE(qobject_cast<frmDailyDiary*>(diary)->shownDate(), QDate(2026, 12, 12));
    QVERIFY(text->toPlainText().contains(u"Typed today"_s));
    {
        // With Save, the page moves to kDay, and today's typing is found stored afterwards.
        MessageAnswers answers(QMessageBox::Save);
        p.type(u"lake"_s);
        QTest::keyClick(p.box, Qt::Key_Return);
    }
    QCOMPARE(qobject_cast<frmDailyDiary*>(diary)->shownDate(), kDay);
    const auto today = DailyDiaryStore(p.data.session().data()).page(QDate(2026, 12, 12));
    QVERIFY(today && today->entry.contains(u"Typed today"_s));
}

// The recipe's row is deleted straight in the database while the index still lists it. Opening the
// result then shows one message.
void tst_searchwindow::aRecordGoneMeanwhileIsTold() {
    Program p;
    p.type(u"apple"_s);
    // Removed behind the index's back, as a damaged file might have it.
    auto st = p.data.db().prepare(u"DELETE FROM \"Recepies\""_s);
    st.run();
    MessageAnswers answers;
    QTest::keyClick(p.box, Qt::Key_Return);
    QCOMPARE(answers.texts(), QStringList{u"That record is no longer there."_s});
}

// "holi" has answered and "day" is typed before the next pause ends, so the list still shows the
// two "holi" rows.
void tst_searchwindow::theClickedRowOpensWhileASearchIsPending() {
    Program p;
    p.type(u"holi"_s);
    QTest::keyClicks(p.box, u"day"_s); // the pause has not ended
    auto* list = find<QListView>(p.results, "lstResults");
    // Row 1 is Bob's shared entry: equal ranks put the newer daily page first.
    const QRect row = list->visualRect(list->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
    QCOMPARE(p.child()->objectName(), u"frmPublicDiary"_s);
}

void tst_searchwindow::aFailedSearchLeavesNothingToOpen() {
    Program p;
    p.type(u"apple"_s);
    QCOMPARE(p.results->resultCount(), 1);
    // Dropping this table makes the next search fail. The failure leaves no results, so Return
    // opens nothing and the active child keeps its objectName.
    p.data.db().execScript(u"DROP TABLE \"SearchState\";"_s);
    p.type(u"holiday"_s);
    QCOMPARE(p.results->resultCount(), 0);
    QTest::keyClick(p.box, Qt::Key_Return);
    QCOMPARE(p.child()->objectName(), u"frmBase"_s);
}

void tst_searchwindow::rebuildFromTheMenu() {
    Program p;
    // The index's rows forgotten: nothing it holds is found.
    p.data.db().execScript(u"DELETE FROM \"SearchRows\";"_s);
    p.type(u"apple"_s);
    QCOMPARE(p.results->resultCount(), 0);
    find<QAction>(p.results, "mnuRebuild")->trigger();
    QTRY_COMPARE(p.results->resultCount(), 1);
}

void tst_searchwindow::onlyTheAnswerForWhatIsTypedNowIsShown() {
    Program p;
    auto* background = p.results->findChild<BackgroundSearch*>();
    QVERIFY(background);
    // The spy catches the background answer for "apple", which comes after more text has been
    // typed.
    QSignalSpy answered(background, &BackgroundSearch::answered);
    p.box->setFocus();
    QTest::keyClicks(p.box, u"apple"_s);
    p.clock.advance(frmSearch::kPauseMs);
    QVERIFY(p.results->searching());
    // More is typed before the answer comes: it is not shown.
    QTest::keyClicks(p.box, u"x"_s);
    QVERIFY(answered.wait());
    // The answer is for "apple" while the box says "applex", so it is dropped.
    QCOMPARE(p.results->resultCount(), 0);
    // A new pause searches "applex", which the status reports as not found.
    p.clock.advance(frmSearch::kPauseMs);
    QTRY_VERIFY(!p.results->searching());
    QCOMPARE(find<QLabel>(p.results, "lblStatus")->text(),
             u"Nothing found for \u201capplex\u201d."_s);
}

void tst_searchwindow::enterBeforeTheAnswerOpensIt() {
    Program p;
    p.box->setFocus();
    QTest::keyClicks(p.box, u"mountain"_s);
    // Return before the pause searches at once and opens the only result when the answer comes.
    QTest::keyClick(p.box, Qt::Key_Return); // no pause: searched at once
    QTRY_VERIFY(p.child() && p.child()->objectName() == u"frmFreeForm"_s);
    QVERIFY(!p.results->isVisible());

    // Put away with Escape before the answer came: nothing opens then.
    QVERIFY(p.main->openTool(QLatin1String(windows::frmDailyDiary)));
    p.box->setFocus();
    p.box->clear();
    QTest::keyClicks(p.box, u"mountain"_s);
    QTest::keyClick(p.box, Qt::Key_Return);
    QTest::keyClick(p.box, Qt::Key_Escape);
    QTRY_VERIFY(!p.results->searching());
    // Gives a late answer time to open a window before the check.
    QTest::qWait(50);
    QCOMPARE(p.child()->objectName(), QLatin1String(windows::frmDailyDiary));
}

void tst_searchwindow::wordsPastTheLimitAreTold() {
    Program p;
    QStringList words{u"holiday"_s};
    // The loop adds kMostWords + 4 copies of "h", so there are kMostWords + 5 words but only two
    // different ones, and no notice follows "2 found.".
    for (int i = 1; i < search::kMostWords + 5; ++i)
        words << u"h"_s;
    p.type(words.join(u' ')); // one word again and again: nothing is left out
    QCOMPARE(find<QLabel>(p.results, "lblStatus")->text(), u"2 found."_s);
    words.clear();
    // This loop adds kMostWords + 1 different words (w1, w2, …), one past the limit. The expected
    // text names 32, the limit as this test reads it.
    for (int i = 1; i <= search::kMostWords + 1; ++i)
        words << u"w%1"_s.arg(i);
    p.type(words.join(u' '));
    QVERIFY(find<QLabel>(p.results, "lblStatus")
                ->text()
                .endsWith(u" Only the first 32 different words were looked for."_s));
}

// QTEST_MAIN creates the application and runs every slot. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_searchwindow)
#include "tst_searchwindow.moc"
