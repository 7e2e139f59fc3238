// The diaries' rules, without any window.
#include "data/StoredText.h"
#include "diaries/store/DailyDiaryStore.h"
#include "diaries/store/FreeFormStore.h"
#include "diaries/store/PageStores.h"
#include "support/TempData.h"

#include <QTest>

using namespace nw;

namespace D = tbl::DailyDiary;
namespace F = tbl::FreeFormFolder;
namespace I = tbl::FreeFormItems;

class tst_stores : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dailyPages();
    void stepsBetweenDays();
    void freeFormTreeHasNamesOnly();
    void renameNeverMakesARow();
    void folderGoesWithItsItemsOnly();
    void personalPageIsOnePerUser();
    void publicDiaryIsShared();
};

void tst_stores::dailyPages() {
    nwtest::TempData data;
    data.logInAs(QStringLiteral("Ann"));
    const DailyDiaryStore store(data.session().data());
    const QDate day(2026, 12, 12);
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
    data.session().data().add(D::table, {{D::Date, QStringLiteral("12/02/2026")}});
    QCOMPARE(store.page(QDate(2026, 12, 2))->rating, -1); // none stored: none of the three
    QCOMPARE(store.page(QDate(2026, 12, 1))->entry, QStringLiteral("first"));
    QCOMPARE(nwtest::countRows(data.db(), QStringLiteral("DailyDiary")), 3);
}

void tst_stores::stepsBetweenDays() {
    nwtest::TempData data;
    data.logInAs(QStringLiteral("Ann"));
    const DailyDiaryStore store(data.session().data());
    for (const QDate& day : {QDate(2002, 12, 31), QDate(2003, 1, 2), QDate(2003, 1, 9)})
        store.ensurePage(day);
    // Another user's day never counts.
    DailyDiaryStore(UserData(data.db(), data.logInAs(QStringLiteral("Bob"))))
        .ensurePage(QDate(2003, 1, 5));
    QCOMPARE(store.next(QDate(2002, 12, 31)), QDate(2003, 1, 2));
    QCOMPARE(store.next(QDate(2003, 1, 2)), QDate(2003, 1, 9));
    QCOMPARE(store.next(QDate(2003, 1, 3)), QDate(2003, 1, 9)); // a day without a page
    QCOMPARE(store.next(QDate(2003, 1, 9)), std::nullopt);
    QCOMPARE(store.previous(QDate(2003, 1, 2)), QDate(2002, 12, 31));
    QCOMPARE(store.previous(QDate(2002, 12, 31)), std::nullopt);
}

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
    QCOMPARE(store.entry(rome + 100), std::nullopt);
}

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
        nwtest::RefusedWrites refused(data.db(), QStringLiteral("DELETE"),
                                      QStringLiteral("FreeFormItems"));
        QVERIFY_THROWS_EXCEPTION(DbError, store.removeFolder(trips));
        QCOMPARE(store.tree().folders.size(), 2);
    }
    store.removeFolder(trips);
    const FreeFormTree tree = store.tree();
    QCOMPARE(tree.folders.size(), 1);
    QCOMPARE(tree.items.size(), 1);
    QCOMPARE(tree.items.first().id, soup);
    QCOMPARE(nwtest::countRows(data.db(), QStringLiteral("FreeFormItems")), 2);
}

void tst_stores::personalPageIsOnePerUser() {
    nwtest::TempData data;
    data.logInAs(QStringLiteral("Ann"));
    const PersonalPageStore ann(data.session().data(), tbl::Ideas::table, tbl::Ideas::Entry);
    QCOMPARE(ann.load(), std::nullopt);
    ann.save(QStringLiteral("one"));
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
    const qint64 entry = ann.add(QStringLiteral("Ann"), QDate(2026, 12, 12), QStringLiteral("hi"));
    const PublicDiaryStore bob(UserData(data.db(), data.logInAs(QStringLiteral("Bob"))));
    const QList<PublicEntry> seen = bob.list();
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen.first().user, QStringLiteral("Ann"));
    QCOMPARE(seen.first().date, QStringLiteral("2026-12-12"));
    bob.save(entry, QStringLiteral("rewritten by Bob"));
    QCOMPARE(ann.text(entry), QStringLiteral("rewritten by Bob"));
    QCOMPARE(*UserData(data.db(), annId).loadPublic(entry)->text(tbl::PublicDiary::UserName),
             QStringLiteral("Ann")); // the author stays
    QVERIFY(bob.remove(entry));
    QVERIFY_THROWS_EXCEPTION(DbError, ann.save(entry, QStringLiteral("gone")));
    QCOMPARE(ann.text(entry), std::nullopt);
}

QTEST_GUILESS_MAIN(tst_stores)
#include "tst_stores.moc"
