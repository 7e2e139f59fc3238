// The diaries' rules, without any window.
#include "data/StoredText.h"
#include "diaries/store/DailyDiaryStore.h"
#include "diaries/store/DiaryTemplates.h"
#include "diaries/store/FreeFormStore.h"
#include "diaries/store/PageStores.h"
#include "support/TempData.h"

#include <QTest>

using namespace nw;
using namespace Qt::StringLiterals;

namespace D = tbl::DailyDiary;
namespace T = tbl::DiaryTemplates;

using Marks = QMap<QDate, DayMark>;
// The alias keeps the comma of QMap<QDate, DayMark> out of the macro argument, and the declaration
// lets a data column carry the map into QFETCH.
Q_DECLARE_METATYPE(Marks)
namespace F = tbl::FreeFormFolder;
namespace I = tbl::FreeFormItems;

// QTest runs each private slot as a test, and a slot ending in _data supplies rows for the test of
// the same name. Every test builds its own TempData and logs users in itself, so no state passes
// from one test to the next.
class tst_stores : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dailyPages();
    void stepsBetweenDays();
    void aDayIsFoundInEveryFormOfItsDate();
    void monthMarks_data();
    void monthMarks();
    void marksFollowSavedAndDeletedPages();
    void templateForADay_data();
    void templateForADay();
    void templatesAreOnePerWeekday();
    void freeFormTreeHasNamesOnly();
    void renameNeverMakesARow();
    void folderGoesWithItsItemsOnly();
    void personalPageIsOnePerUser();
    void publicDiaryIsShared();
};

// Checks that ensurePage makes a day's row at most once, that a fresh page holds the new-page
// texts with rating 1, and that save makes a missing row itself.
void tst_stores::dailyPages() {
    nwtest::TempData data;
    data.logInAs(QStringLiteral("Ann"));
    const DailyDiaryStore store(data.session().data());
    const QDate day(2026, 12, 12);
    // Before any row exists, page gives an empty optional rather than a blank page.
    QVERIFY(!store.page(day));
    store.ensurePage(day);
    store.ensurePage(day); // once only
    QCOMPARE(nwtest::countRows(data.db(), QStringLiteral("DailyDiary")), 1);
    const DayPage fresh = *store.page(day);
    QCOMPARE(fresh.entry, DailyDiaryStore::newEntry());
    QCOMPARE(fresh.notes, DailyDiaryStore::newNotes());
    QCOMPARE(fresh.rating, 1);
    store.save(day, {QStringLiteral("{\\rtf1 x}"), QStringLiteral("n"), 2});
    store.save(QDate(2026, 12, 1), {QStringLiteral("first"), QString(), 0}); // made by the save
    QCOMPARE(store.page(day)->rating, 2);
    // This row is added straight through UserData with only a date, written zero-padded, so no
    // rating is stored for it.
    data.session().data().add(D::table, {{D::Date, QStringLiteral("12/02/2026")}});
    QCOMPARE(store.page(QDate(2026, 12, 2))->rating, -1); // none stored: none of the three
    QCOMPARE(store.page(QDate(2026, 12, 1))->entry, QStringLiteral("first"));
    // Three rows: the 12th from ensurePage, the 1st from save and the 2nd added directly.
    QCOMPARE(nwtest::countRows(data.db(), QStringLiteral("DailyDiary")), 3);
}

// next and previous skip to this user's nearest day that has a page, and give an empty optional at
// either end.
void tst_stores::stepsBetweenDays() {
    nwtest::TempData data;
    data.logInAs(QStringLiteral("Ann"));
    const DailyDiaryStore store(data.session().data());
    // The days span a year end. As MM/dd/yyyy text, "01/02/2003" sorts before "12/31/2002", so the
    // asserts below hold only if real dates are compared.
    for (const QDate& day : {QDate(2002, 12, 31), QDate(2003, 1, 2), QDate(2003, 1, 9)})
        store.ensurePage(day);
    // Another user's day never counts.
    DailyDiaryStore(UserData(data.db(), data.logInAs(QStringLiteral("Bob"))))
        .ensurePage(QDate(2003, 1, 5));
    // Bob's page on 5 January lies between the 2nd and the 9th, yet next from the 2nd still gives
    // the 9th.
    QCOMPARE(store.next(QDate(2002, 12, 31)), QDate(2003, 1, 2));
    QCOMPARE(store.next(QDate(2003, 1, 2)), QDate(2003, 1, 9));
    QCOMPARE(store.next(QDate(2003, 1, 3)), QDate(2003, 1, 9)); // a day without a page
    QCOMPARE(store.next(QDate(2003, 1, 9)), std::nullopt);
    QCOMPARE(store.previous(QDate(2003, 1, 2)), QDate(2002, 12, 31));
    QCOMPARE(store.previous(QDate(2002, 12, 31)), std::nullopt);
}

// Rows whose date is in the older unpadded form, such as "3/7/2026", must be found for their QDate
// and reused by ensurePage and save instead of gaining a padded twin.
void tst_stores::aDayIsFoundInEveryFormOfItsDate() {
    nwtest::TempData data;
    data.logInAs(QStringLiteral("Ann"));
    const UserData rows = data.session().data();
    const DailyDiaryStore store(rows);
    rows.add(D::table,
             {{D::Date, QStringLiteral("3/7/2026")}, {D::Entry, QStringLiteral("older")}});
    const QDate day(2026, 3, 7);
    QCOMPARE(store.page(day)->entry, QStringLiteral("older"));
    store.ensurePage(day); // it has its page already
    store.save(day, {QStringLiteral("rewritten"), QString(), 2});
    // One row remains, so ensurePage and save both used the unpadded row.
    QCOMPARE(nwtest::countRows(data.db(), QStringLiteral("DailyDiary")), 1);
    QCOMPARE(store.page(day)->entry, QStringLiteral("rewritten"));
    // A day without a row gets one in the written form.
    store.save(QDate(2026, 3, 8), {QStringLiteral("new"), QString(), 1});
    // The new row is found under the zero-padded form "03/08/2026".
    QVERIFY(rows.find(D::table, {{D::Date, QStringLiteral("03/08/2026")}}));

    // A day stored twice (a new page made beside an older form's row): the
    // writing is shown, and the save goes where it was read, in either
    // order the rows were made.
    for (const bool olderFirst : {true, false}) {
        // Each pass uses its own day, the 9th or the 10th, so rows from the first pass cannot
        // answer the second.
        const QDate twice(2026, 4, olderFirst ? 9 : 10);
        const QString older = olderFirst ? QStringLiteral("4/9/2026") : QStringLiteral("4/10/2026");
        const QString canonical = forms::dateText(twice);
        // The prompt row carries only the new page's entry, standing for a page made beside the
        // older row.
        const Fields prompt{{D::Date, canonical}, {D::Entry, DailyDiaryStore::newEntry()}};
        const Fields written{{D::Date, older}, {D::Entry, QStringLiteral("older writing")}};
        rows.add(D::table, olderFirst ? written : prompt);
        rows.add(D::table, olderFirst ? prompt : written);
        // The written row is shown over the untouched prompt, whichever was added first.
        QCOMPARE(store.page(twice)->entry, QStringLiteral("older writing"));
        store.save(twice, {QStringLiteral("more writing"), QString(), 2});
        QCOMPARE(store.page(twice)->entry, QStringLiteral("more writing"));
        // The prompt row still holds the new-page entry, so the save went to the older row it was
        // read from.
        QCOMPARE(rows.find(D::table, {{D::Date, canonical}})->text(D::Entry),
                 DailyDiaryStore::newEntry());
    }
}

// Each row gives a year and month to ask for and the exact marks expected, against the pages set
// up in monthMarks.
void tst_stores::monthMarks_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<Marks>("marks");
    // page(r) builds a mark whose first field is true. March 4, which has notes but an empty
    // entry, is expected with false and its rating 2.
    const auto page = [](int rating) { return DayMark{true, rating}; };
    // Absent on purpose: February 28 and April 1 as other months, March 5 as an untouched new
    // page, March 6 as whitespace-only, and Bob's March 11. March 8 has no stored rating and is
    // expected with -1.
    QTest::newRow("each rating, notes only, an older date form; no new or blank page")
        << 2026 << 3 << Marks{{QDate(2026, 3, 1), page(0)}, {QDate(2026, 3, 2), page(1)},
                              {QDate(2026, 3, 3), page(2)}, {QDate(2026, 3, 4), DayMark{false, 2}},
                              {QDate(2026, 3, 7), page(1)}, {QDate(2026, 3, 8), page(-1)},
                              {QDate(2026, 3, 9), page(0)}, {QDate(2026, 3, 31), page(2)}};
    // Only April 1 is marked, so March 31 stays with March.
    QTest::newRow("the next month from its first day")
        << 2026 << 4 << Marks{{QDate(2026, 4, 1), page(2)}};
    QTest::newRow("a month without pages") << 2026 << 5 << Marks{};
    // Only the 2025 row shows, so the year is matched as well as the month.
    QTest::newRow("the same month a year before")
        << 2025 << 3 << Marks{{QDate(2025, 3, 10), page(1)}};
}

// One user's pages around March 2026, and another user's in it.
void tst_stores::monthMarks() {
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(Marks, marks);
    nwtest::TempData data;
    data.logInAs(QStringLiteral("Ann"));
    const UserData rows = data.session().data();
    const DailyDiaryStore store(rows);
    // The rating is a QVariant so that a null one stores no rating at all, as on March 8.
    const auto add = [&](const QString& date, const QString& entry, const QString& notes,
                         const QVariant& rating) {
        rows.add(D::table,
                 {{D::Date, date}, {D::Entry, entry}, {D::Notes, notes}, {D::Rating, rating}});
    };
    const QString rtf = QStringLiteral("{\\rtf1\\ansi a day}");
    // Rows on February 28 and April 1 sit just outside March to test its bounds.
    add(QStringLiteral("02/28/2026"), rtf, QString(), 1);
    add(QStringLiteral("03/01/2026"), rtf, QString(), 0);
    add(QStringLiteral("03/02/2026"), rtf, DailyDiaryStore::newNotes(), 1);
    add(QStringLiteral("03/03/2026"), rtf, QStringLiteral("and notes"), 2);
    add(QStringLiteral("03/04/2026"), QString(), QStringLiteral("notes only"), 2);
    store.ensurePage(QDate(2026, 3, 5)); // a new page nobody wrote on
    // The entry is only spaces and the notes differ from the new-notes text only by spacing and
    // case. The row is expected to stay unmarked.
    add(QStringLiteral("03/06/2026"), QStringLiteral("  "), QStringLiteral(" Enter Notes Here\n"),
        0);
    // The unpadded older form must still mark March 7.
    add(QStringLiteral("3/7/2026"), rtf, QString(), 1);
    add(QStringLiteral("03/08/2026"), rtf, QString(), QVariant());
    // Longer than what is read of it, starting as a new page does.
    add(QStringLiteral("03/09/2026"), DailyDiaryStore::newEntry() + QString(5000, QLatin1Char('!')),
        QString(), 0);
    add(QStringLiteral("03/31/2026"), rtf, QString(), 2);
    add(QStringLiteral("04/01/2026"), rtf, QString(), 2);
    add(QStringLiteral("03/10/2025"), rtf, QString(), 1);
    // Bob's row with rating 2 must not appear among Ann's marks.
    UserData(data.db(), data.logInAs(QStringLiteral("Bob")))
        .add(D::table, {{D::Date, QStringLiteral("03/11/2026")}, {D::Entry, rtf}, {D::Rating, 2}});
    QCOMPARE(store.marks(year, month), marks);
}

// Marks are read from the stored rows on each call, so a save or a removal shows in the next call.
void tst_stores::marksFollowSavedAndDeletedPages() {
    nwtest::TempData data;
    data.logInAs(QStringLiteral("Ann"));
    const UserData rows = data.session().data();
    const DailyDiaryStore store(rows);
    const QDate day(2026, 3, 5);
    store.ensurePage(day);
    // A page from ensurePage alone gives no mark.
    QCOMPARE(store.marks(2026, 3), Marks{});
    // A written entry with the prompt notes is marked with the saved rating 2, and a later save of
    // rating 0 changes the mark.
    store.save(day, {QStringLiteral("{\\rtf1 written}"), DailyDiaryStore::newNotes(), 2});
    QCOMPARE(store.marks(2026, 3), (Marks{{day, DayMark{true, 2}}}));
    store.save(day, {QStringLiteral("{\\rtf1 written}"), DailyDiaryStore::newNotes(), 0});
    QCOMPARE(store.marks(2026, 3), (Marks{{day, DayMark{true, 0}}}));
    // Removing the row by its written date form leaves March with no marks.
    rows.removeWhere(D::table, {{D::Date, forms::dateText(day)}});
    QCOMPARE(store.marks(2026, 3), Marks{});
}

// Weekday numbers follow QDate::dayOfWeek, 1 for Monday to 7 for Sunday, and 0 acts as the
// all-days template in these rows.
void tst_stores::templateForADay_data() {
    // Each template "user weekday text"; the day asked about is a Monday.
    QTest::addColumn<QStringList>("templates");
    QTest::addColumn<QString>("expected"); // empty: none, the new page's prompt
    QTest::newRow("the weekday's own before all days")
        << QStringList{u"Ann 0 every"_s, u"Ann 1 monday"_s, u"Ann 2 tuesday"_s} << u"monday"_s;
    QTest::newRow("all days when the weekday has none")
        << QStringList{u"Ann 0 every"_s, u"Ann 2 tuesday"_s, u"Ann 7 sunday"_s} << u"every"_s;
    QTest::newRow("none") << QStringList{u"Ann 2 tuesday"_s} << QString();
    QTest::newRow("another user's never")
        << QStringList{u"Bob 0 every"_s, u"Bob 1 monday"_s} << QString();
    QTest::newRow("another user's weekday does not beat mine")
        << QStringList{u"Bob 1 monday"_s, u"Ann 0 every"_s} << u"every"_s;
    // "Ann 1 " splits into "Ann", "1" and "", so Monday's template is empty text, which must count
    // as none and let the all-days template win.
    QTest::newRow("an empty one is none")
        << QStringList{u"Ann 1 "_s, u"Ann 0 every"_s} << u"every"_s;
}

void tst_stores::templateForADay() {
    QFETCH(QStringList, templates);
    QFETCH(QString, expected);
    nwtest::TempData data;
    // logInAs returns each user's id, and that id picks whose store a template is saved through.
    const QHash<QString, qint64> users{{u"Ann"_s, data.logInAs(u"Ann"_s)},
                                       {u"Bob"_s, data.logInAs(u"Bob"_s)}};
    for (const QString& t : templates) {
        const QStringList parts = t.split(QLatin1Char(' '));
        DiaryTemplateStore(UserData(data.db(), users.value(parts.at(0))))
            .save(parts.at(1).toInt(), parts.at(2));
    }
    const DiaryTemplateStore ann(UserData(data.db(), users.value(u"Ann"_s)));
    const std::optional<QString> chosen = ann.forDay(QDate(2026, 3, 2));
    // Both checks are needed. An empty optional and an optional holding an empty string would give
    // the same value_or result.
    QCOMPARE(chosen.value_or(QString()), expected);
    QCOMPARE(chosen.has_value(), !expected.isEmpty());
}

// Saves carry the version last read. A stale version is refused, and one row is kept per weekday.
void tst_stores::templatesAreOnePerWeekday() {
    nwtest::TempData data;
    data.logInAs(QStringLiteral("Ann"));
    const DiaryTemplateStore store(data.session().data());
    // An unsaved weekday reads with version 0, and a save passing 0 makes the row and returns its
    // version.
    QCOMPARE(store.read(3).version, 0);
    const qint64 first = store.save(3, u"one"_s, 0);
    // Saving with the version returned by the first save rewrites the same row. Afterwards there
    // are two rows: one for weekday 3 and one for every day.
    store.save(3, u"two"_s, first);
    store.save(DiaryTemplateStore::kEveryDay, u"every"_s);
    QCOMPARE(nwtest::countRows(data.db(), u"DiaryTemplates"_s), 2);
    QCOMPARE(store.read(3).value, u"two"_s);
    // A save over a version another computer has moved on from is refused.
    QVERIFY_THROWS_EXCEPTION(RowChanged, store.save(3, u"three"_s, first));
    store.remove(3);
    // After the removal, weekday 3 has no text, and forDay falls back to the all-days template.
    QCOMPARE(store.read(3).value, std::nullopt);
    QCOMPARE(store.forDay(QDate(2026, 3, 4)), u"every"_s); // a Wednesday
}

// tree gives ids, folder links and names, while the page text is read separately through entry.
void tst_stores::freeFormTreeHasNamesOnly() {
    nwtest::TempData data;
    data.logInAs(QStringLiteral("Ann"));
    const FreeFormStore store(data.session().data());
    const qint64 trips = store.addFolder(QStringLiteral("Trips"));
    const qint64 rome = store.addItem(trips, QStringLiteral("Rome"), QStringLiteral("page"));
    const FreeFormTree tree = store.tree();
    QCOMPARE(tree.folders.size(), 1);
    QCOMPARE(tree.folders.first().name, QStringLiteral("Trips"));
    QCOMPARE(tree.items.size(), 1);
    QCOMPARE(tree.items.first().id, rome);
    QCOMPARE(tree.items.first().folder, trips);
    QCOMPARE(tree.items.first().name, QStringLiteral("Rome"));
    QCOMPARE(store.entry(rome), QStringLiteral("page"));
    store.saveEntry(rome, QStringLiteral("new page"));
    QCOMPARE(store.entry(rome), QStringLiteral("new page"));
    // No row has that id in this fresh database, so entry gives an empty optional.
    QCOMPARE(store.entry(rome + 100), std::nullopt);
}

// Renaming a missing id throws DbError and must not insert a row. The counts below show that only
// the rows made by addFolder and addItem exist.
void tst_stores::renameNeverMakesARow() {
    nwtest::TempData data;
    data.logInAs(QStringLiteral("Ann"));
    const FreeFormStore store(data.session().data());
    const qint64 trips = store.addFolder(QStringLiteral("Trips"));
    const qint64 rome = store.addItem(trips, QStringLiteral("Rome"), {});
    store.renameFolder(trips, QStringLiteral("Travels"));
    store.renameItem(rome, QStringLiteral("Roma"));
    QVERIFY_THROWS_EXCEPTION(DbError, store.renameItem(0, QStringLiteral("stray")));
    QVERIFY_THROWS_EXCEPTION(DbError, store.renameFolder(0, QStringLiteral("stray")));
    // A row that is gone is not made again either.
    QVERIFY_THROWS_EXCEPTION(DbError, store.renameItem(rome + 1, QStringLiteral("stray")));
    QCOMPARE(nwtest::countRows(data.db(), QStringLiteral("FreeFormItems")), 1);
    QCOMPARE(nwtest::countRows(data.db(), QStringLiteral("FreeFormFolder")), 1);
    QCOMPARE(store.tree().items.first().name, QStringLiteral("Roma"));
}

void tst_stores::folderGoesWithItsItemsOnly() {
    nwtest::TempData data;
    data.logInAs(QStringLiteral("Ann"));
    const FreeFormStore store(data.session().data());
    const qint64 trips = store.addFolder(QStringLiteral("Trips"));
    const qint64 recipes = store.addFolder(QStringLiteral("Recipes"));
    store.addItem(trips, QStringLiteral("Rome"), {});
    store.addItem(trips, QStringLiteral("Oslo"), {});
    const qint64 soup = store.addItem(recipes, QStringLiteral("Soup"), {});
    // Bob's item that happens to carry the same folder number stays.
    UserData(data.db(), data.logInAs(QStringLiteral("Bob")))
        .add(I::table, {{I::FolderID, trips}, {I::ItemName, QStringLiteral("Bob's")}});
    // A failing delete takes nothing: the folder and its items stay together.
    {
        // While refused is in scope, DELETE on FreeFormItems fails. removeFolder then throws, and
        // both folders remain, so the folder's own removal is not kept either.
        nwtest::RefusedWrites refused(data.db(), QStringLiteral("DELETE"),
                                      QStringLiteral("FreeFormItems"));
        QVERIFY_THROWS_EXCEPTION(DbError, store.removeFolder(trips));
        QCOMPARE(store.tree().folders.size(), 2);
    }
    // Outside the scope, the same removal goes through.
    store.removeFolder(trips);
    const FreeFormTree tree = store.tree();
    QCOMPARE(tree.folders.size(), 1);
    QCOMPARE(tree.items.size(), 1);
    QCOMPARE(tree.items.first().id, soup);
    // Two item rows remain, Soup and Bob's. Bob's item shares the folder number but belongs to
    // another user.
    QCOMPARE(nwtest::countRows(data.db(), QStringLiteral("FreeFormItems")), 2);
}

void tst_stores::personalPageIsOnePerUser() {
    nwtest::TempData data;
    data.logInAs(QStringLiteral("Ann"));
    // The store is given a table and its text column, and keeps one row per user there.
    const PersonalPageStore ann(data.session().data(), tbl::Ideas::table, tbl::Ideas::Entry);
    QCOMPARE(ann.load(), std::nullopt);
    ann.save(QStringLiteral("one"));
    // A second save rewrites Ann's row; the count of two below holds one row for each user.
    ann.save(QStringLiteral("two"));
    QCOMPARE(ann.load(), QStringLiteral("two"));
    const PersonalPageStore bob(UserData(data.db(), data.logInAs(QStringLiteral("Bob"))),
                                tbl::Ideas::table, tbl::Ideas::Entry);
    QCOMPARE(bob.load(), std::nullopt);
    bob.save(QStringLiteral("Bob's"));
    QCOMPARE(ann.load(), QStringLiteral("two"));
    QCOMPARE(nwtest::countRows(data.db(), QStringLiteral("Ideas")), 2);
}

void tst_stores::publicDiaryIsShared() {
    nwtest::TempData data;
    const qint64 annId = data.logInAs(QStringLiteral("Ann"));
    const PublicDiaryStore ann(data.session().data());
    // add takes the author's name and the date and returns the new entry's id.
    const qint64 entry = ann.add(QStringLiteral("Ann"), QDate(2026, 12, 12), QStringLiteral("hi"));
    const PublicDiaryStore bob(UserData(data.db(), data.logInAs(QStringLiteral("Bob"))));
    const QList<PublicEntry> seen = bob.list();
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen.first().user, QStringLiteral("Ann"));
    // Listed dates come back as ISO text, unlike the daily diary's MM/dd/yyyy form.
    QCOMPARE(seen.first().date, QStringLiteral("2026-12-12"));
    bob.save(entry, QStringLiteral("rewritten by Bob"));
    QCOMPARE(ann.text(entry), QStringLiteral("rewritten by Bob"));
    // After Bob's rewrite, the row's UserName is still Ann's.
    QCOMPARE(*UserData(data.db(), annId).loadPublic(entry)->text(tbl::PublicDiary::UserName),
             QStringLiteral("Ann")); // the author stays
    // remove reports true when a row was taken away.
    QVERIFY(bob.remove(entry));
    // Saving to a removed entry throws instead of making it again, and text gives an empty
    // optional.
    QVERIFY_THROWS_EXCEPTION(DbError, ann.save(entry, QStringLiteral("gone")));
    QCOMPARE(ann.text(entry), std::nullopt);
}

// This runs the tests without a GUI application, and the moc include supplies the Q_OBJECT code
// for a class defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_stores)
#include "tst_stores.moc"
