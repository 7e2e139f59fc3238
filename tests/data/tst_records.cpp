#include "data/Database.h"
#include "data/Passwords.h"
#include "data/Records.h"
#include "data/SecondConnection.h"
#include "support/TempData.h"

#include <QTest>

#include <QThread>

#include <atomic>
#include <functional>
#include <thread>

using namespace nw;
using namespace Qt::StringLiterals;

namespace B = tbl::Business;
namespace I = tbl::Intresting;
namespace N = tbl::Notes;

namespace {

// A column of a row that should be there, as text: a missing row or value
// fails the comparison it is used in rather than ending the test program.
QString textOf(const std::optional<Record>& row, const Column& column) {
    if (!row)
        return QStringLiteral("<no row>");
    return row->text(column).value_or(QStringLiteral("<NULL>"));
}

QString textOf(const Record& row, const Column& column) {
    return row.text(column).value_or(QStringLiteral("<NULL>"));
}

} // namespace

class tst_records : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typedTextRoundTripsUnchanged();
    void newRowIdAndExactDelete();
    void rowsReadOneByOneReadAsLoadedAndCopyWhole();
    void otherUsersRowsNeverComeBack();
    void pageIsSavedOrInsertedOnce();
    void aListMatchesAnyOfItsValues();
    void onlyTheStartOfATextIsRead();
    void pageSaveNeverChangesItsOwner();
    void aChangeMadeElsewhereSinceReadingIsNotOverwritten();
    void readingAColumnTheRowLacksIsAnError();
    void nestedTransactionsCommitOrRollBackAsOne();
    void failedWritesAreReported();
    void publicEntriesAreSharedButNothingElse();
    void aRemovedAccountTakesNoMoreSaves();
    void twoComputersMakeOneNewPage();
    void anEmptySaveKeepsItsVersion();
    void aStatementHoldsOneCommand_data();
    void aStatementHoldsOneCommand();
    void aMovedFromStatementRefusesWork();
    void aSecondConnectionReadsTheSameDataOnly();
};

void tst_records::typedTextRoundTripsUnchanged() {
    nwtest::TempData data;
    data.logInAs(QStringLiteral("Ann"));
    const QString title = QStringLiteral("O'Brien said \"hi\"; DROP TABLE Users; --");
    QString details = QStringLiteral("line one\r\nline two\n\u00E9\u4E2D\U0001F600 ") + QChar(0) +
                      QStringLiteral("end");
    if (nwtest::onServer()) {
        // A server's text cannot hold a NUL: refused, never cut short there.
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 data.session().data().add(B::table, {{B::Details, details}}));
        QCOMPARE(nwtest::countRows(data.db(), QStringLiteral("Business")), 0);
        details.remove(QChar(0));
    }
    const qint64 id =
        data.session().data().add(B::table, {{B::Title, title}, {B::Details, details}});
    const auto row = data.session().data().load(B::table, id);
    QVERIFY(row);
    QCOMPARE(textOf(row, B::Title), title);
    QCOMPARE(textOf(row, B::Details), details);
    QCOMPARE(nwtest::countRows(data.db(), QStringLiteral("Users")), 1);
}

// A list reads its rows one at a time off the statement: each value as
// text, NULL and numbers alike, reads as a loaded row gives it, and a row
// kept past its turn keeps its own values.
void tst_records::rowsReadOneByOneReadAsLoadedAndCopyWhole() {
    nwtest::TempData data;
    data.logInAs(QStringLiteral("Ann"));
    const UserData rows = data.session().data();
    rows.save(I::table, 0, {{I::Title, 7}, {I::Details, QStringLiteral("seven")}});
    rows.save(I::table, 0, {{I::Title, 2.5}});
    rows.save(I::table, 0, {{I::Title, QStringLiteral("caf\u00e9")}, {I::Details, QString()}});
    QList<Record> kept;
    QStringList seen;
    rows.forEach(I::table, {I::Title, I::Details}, {}, {{I::ID}}, [&](const Record& r) {
        const auto loaded = rows.load(I::table, r.id());
        QVERIFY(loaded);
        QCOMPARE(r.text(I::Title), loaded->text(I::Title));
        QCOMPARE(r.text(I::Details), loaded->text(I::Details));
        QCOMPARE(r.isNull(I::Details), loaded->isNull(I::Details));
        seen << r.text(I::Title).value_or(QStringLiteral("<NULL>"));
        kept << r;
    });
    QCOMPARE(seen.size(), 3);
    QCOMPARE(kept.size(), 3);
    for (qsizetype i = 0; i < kept.size(); ++i) {
        QCOMPARE(kept.at(i).id(), qint64(i + 1));
        QCOMPARE(kept.at(i).text(I::Title).value_or(QStringLiteral("<NULL>")), seen.at(i));
    }
    QCOMPARE(kept.at(0).text(I::Details), std::optional<QString>(QStringLiteral("seven")));
    QVERIFY(!kept.at(1).text(I::Details));
}

void tst_records::newRowIdAndExactDelete() {
    nwtest::TempData data;
    data.logInAs(QStringLiteral("Ann"));
    const UserData rows = data.session().data();
    QList<qint64> ids;
    for (int i = 0; i < 3; ++i)
        ids << rows.save(I::table, 0, {{I::Title, i}});
    QCOMPARE(ids, (QList<qint64>{1, 2, 3}));
    QVERIFY(rows.remove(I::table, 2));
    QVERIFY(!rows.remove(I::table, 2));
    QList<qint64> left;
    for (const Record& r : rows.list(I::table))
        left << r.id();
    QCOMPARE(left, (QList<qint64>{1, 3}));
    // A deleted row's ID is never handed out again.
    QCOMPARE(rows.add(I::table, {}), 4);
    // A null column stays distinguishable from an empty text.
    QVERIFY(!rows.load(I::table, 4)->text(I::Details));
}

void tst_records::otherUsersRowsNeverComeBack() {
    nwtest::TempData data;
    const qint64 ann = UserAccounts(data.db()).add(QStringLiteral("Ann"), QStringLiteral("x"));
    const qint64 bob = UserAccounts(data.db()).add(QStringLiteral("Bob"), QStringLiteral("y"));
    const UserData annRows(data.db(), ann);
    const UserData bobRows(data.db(), bob);
    const qint64 annId = annRows.add(N::table, {{N::Note, QStringLiteral("Ann's")}});
    bobRows.add(N::table, {{N::Note, QStringLiteral("Bob's")}});
    bobRows.add(tbl::PublicDiary::table, {{tbl::PublicDiary::Entry, QStringLiteral("for all")}});

    QCOMPARE(bobRows.list(N::table).size(), 1);
    QCOMPARE(textOf(bobRows.list(N::table).value(0), N::Note), QStringLiteral("Bob's"));
    QVERIFY(!bobRows.load(N::table, annId));
    QVERIFY(!bobRows.remove(N::table, annId));
    QVERIFY_THROWS_EXCEPTION(DbError,
                             bobRows.save(N::table, annId, {{N::Note, QStringLiteral("taken")}}));
    QCOMPARE(textOf(annRows.load(N::table, annId), N::Note), QStringLiteral("Ann's"));
    // The owner of a new row is always the user, whatever the fields say.
    const qint64 sneaky = bobRows.add(N::table, {{N::UserID, ann}});
    QCOMPARE(annRows.list(N::table).size(), 1);
    QVERIFY(bobRows.load(N::table, sneaky));
    // Nor does an edit hand a row to someone else.
    bobRows.save(N::table, sneaky, {{N::UserID, ann}, {N::Note, QStringLiteral("mine")}});
    QCOMPARE(textOf(bobRows.load(N::table, sneaky), N::Note), QStringLiteral("mine"));
    QCOMPARE(annRows.list(N::table).size(), 1);
    // One column of the user's rows (the days a diary steps through).
    QCOMPARE(annRows.values(N::table, N::Note), QList<QVariant>{QStringLiteral("Ann's")});
    QCOMPARE(bobRows.values(N::table, N::Note).size(), 2);
    QVERIFY(!bobRows.values(N::table, N::Note).contains(QStringLiteral("Ann's")));
    // The public diary is the one table read across users.
    QCOMPARE(annRows.listPublic().size(), 1);
    QCOMPARE(annRows.list(tbl::PublicDiary::table).size(), 0);
}

void tst_records::pageIsSavedOrInsertedOnce() {
    nwtest::TempData data;
    data.logInAs(QStringLiteral("Ann"));
    const UserData rows = data.session().data();
    namespace D = tbl::DailyDiary;
    const Fields today{{D::Date, QStringLiteral("12/12/2026")}};
    rows.savePage(D::table, today, {{D::Notes, QStringLiteral("first")}});
    rows.savePage(D::table, today, {{D::Notes, QStringLiteral("second")}});
    rows.savePage(D::table, {{D::Date, QStringLiteral("12/13/2026")}},
                  {{D::Notes, QStringLiteral("next day")}});
    QCOMPARE(nwtest::countRows(data.db(), QStringLiteral("DailyDiary")), 2);
    QCOMPARE(textOf(rows.find(D::table, today), D::Notes), QStringLiteral("second"));

    namespace Bio = tbl::Biography;
    rows.savePage(Bio::table, {}, {{Bio::Entry, QStringLiteral("{\\rtf1 me}")}});
    rows.savePage(Bio::table, {}, {{Bio::Entry, QStringLiteral("{\\rtf1 me again}")}});
    QCOMPARE(nwtest::countRows(data.db(), QStringLiteral("Biography")), 1);
}

// A day stored in more than one form: any form finds it, a page saved
// where none is made takes the first, none matches an empty list.
void tst_records::aListMatchesAnyOfItsValues() {
    nwtest::TempData data;
    data.logInAs(QStringLiteral("Ann"));
    const UserData rows = data.session().data();
    namespace D = tbl::DailyDiary;
    rows.add(D::table, {{D::Date, QStringLiteral("3/7/2026")}, {D::Notes, QStringLiteral("old")}});
    rows.add(D::table,
             {{D::Date, QStringLiteral("03/09/2026")}, {D::Notes, QStringLiteral("new")}});
    UserData(data.db(), data.logInAs(QStringLiteral("Bob")))
        .add(D::table,
             {{D::Date, QStringLiteral("03/07/2026")}, {D::Notes, QStringLiteral("Bob")}});
    const auto notes = [&](const QVariant& dates) {
        QStringList found;
        rows.forEach(D::table, {D::Notes}, {{D::Date, dates}}, {{D::Notes}},
                     [&](const Record& row) { found << textOf(row, D::Notes); });
        return found;
    };
    QCOMPARE(notes(QVariantList{u"03/07/2026"_s, u"3/7/2026"_s, u"03/09/2026"_s}),
             (QStringList{u"new"_s, u"old"_s}));
    QCOMPARE(notes(QVariantList{u"03/07/2026"_s, u"3/7/2026"_s}), QStringList{u"old"_s});
    QCOMPARE(notes(QVariantList{}), QStringList{});
    QCOMPARE(notes(u"03/07/2026"_s), QStringList{}); // Bob's
    const QVariantList march8{u"03/08/2026"_s, u"3/8/2026"_s};
    rows.savePage(D::table, {{D::Date, march8}}, {{D::Notes, QStringLiteral("made")}});
    rows.savePage(D::table, {{D::Date, march8}}, {{D::Notes, QStringLiteral("saved again")}});
    QCOMPARE(textOf(rows.find(D::table, {{D::Date, u"03/08/2026"_s}}), D::Notes), u"saved again"_s);
    QCOMPARE(rows.updateWhere(D::table, {{D::Date, QVariantList{u"3/7/2026"_s}}}, {{D::Rating, 2}}),
             1);
    QCOMPARE(nwtest::countRows(data.db(), QStringLiteral("DailyDiary")), 4);
}

void tst_records::onlyTheStartOfATextIsRead() {
    nwtest::TempData data;
    data.logInAs(QStringLiteral("Ann"));
    const UserData rows = data.session().data();
    namespace D = tbl::DailyDiary;
    const QString entry = u"Ünïcode first, "_s + QString(10000, QLatin1Char('x'));
    rows.add(D::table, {{D::Date, u"03/07/2026"_s}, {D::Entry, entry}, {D::Notes, u"short"_s}});
    rows.add(D::table, {{D::Date, u"03/08/2026"_s}});
    QStringList read;
    rows.forEach(D::table, {D::Date}, {{D::Entry, 14}, {D::Notes, 14}}, {}, {{D::Date}},
                 [&](const Record& row) {
                     read << textOf(row, D::Entry) + QLatin1Char('|') + textOf(row, D::Notes);
                 });
    QCOMPARE(read, (QStringList{u"Ünïcode first,|short"_s, u"<NULL>|<NULL>"_s}));
    // The whole of a column and its start at once is a mistake of ours.
    QVERIFY_THROWS_EXCEPTION(SchemaError, rows.forEach(D::table, {D::Entry}, {{D::Entry, 5}}, {},
                                                       {}, [](const Record&) {}));
}

void tst_records::pageSaveNeverChangesItsOwner() {
    nwtest::TempData data;
    const qint64 ann = UserAccounts(data.db()).add(QStringLiteral("Ann"), QStringLiteral("x"));
    const qint64 bob = UserAccounts(data.db()).add(QStringLiteral("Bob"), QStringLiteral("y"));
    namespace Bio = tbl::Biography;
    const UserData bobRows(data.db(), bob);
    bobRows.savePage(Bio::table, {}, {{Bio::Entry, QStringLiteral("Bob's life")}});
    // A second save that names another owner changes the text, not the owner.
    bobRows.savePage(Bio::table, {}, {{Bio::UserID, ann}, {Bio::Entry, QStringLiteral("moved?")}});
    QVERIFY(!UserData(data.db(), ann).find(Bio::table, {}));
    QCOMPARE(textOf(bobRows.find(Bio::table, {}), Bio::Entry), QStringLiteral("moved?"));
    QCOMPARE(nwtest::countRows(data.db(), QStringLiteral("Biography")), 1);
}

void tst_records::aChangeMadeElsewhereSinceReadingIsNotOverwritten() {
    nwtest::TempData data;
    const qint64 ann = data.logInAs(QStringLiteral("Ann"));
    const UserData here = data.session().data();
    const auto db = data.anotherComputer();
    const UserData there(*db, ann);
    const auto refusedAt = [](qint64 expected, const std::function<void()>& save) {
        try {
            save();
        } catch (const RowChanged& changed) {
            return changed.now() == expected;
        } catch (const DbError&) {
        }
        return false;
    };

    // A record: read at 1, changed there (any write raises the version),
    // then refused here until saved with the version it has now.
    const qint64 id = here.add(B::table, {{B::Title, QStringLiteral("draft")}});
    qint64 seen = here.load(B::table, id, {B::Title})->version();
    QCOMPARE(seen, 1);
    QCOMPARE(there.updateWhere(B::table, {{B::ID, id}}, {{B::Details, QStringLiteral("theirs")}}),
             1);
    QVERIFY(refusedAt(2, [&] {
        seen = here.save(B::table, id, {{B::Title, QStringLiteral("mine")}}, seen).version;
    }));
    QCOMPARE(textOf(here.load(B::table, id), B::Title), QStringLiteral("draft"));
    seen = 2; // "Keep Mine"
    seen = here.save(B::table, id, {{B::Title, QStringLiteral("mine")}}, seen).version;
    QCOMPARE(seen, 3);
    QCOMPARE(here.load(B::table, id)->version(), 3);
    // Saved again from the same window: its own save is no change elsewhere.
    seen = here.save(B::table, id, {{B::Title, QStringLiteral("mine, twice")}}, seen).version;
    // A record deleted there is gone, not changed.
    QVERIFY(there.remove(B::table, id));
    QVERIFY_THROWS_EXCEPTION(DbError, here.save(B::table, id, {{B::Title, 1}}, seen));
    QVERIFY(!refusedAt(seen, [&] { here.save(B::table, id, {{B::Title, 1}}, seen); }));

    // A page: not there when read (0), made there meanwhile.
    namespace D = tbl::DailyDiary;
    const Fields day{{D::Date, QStringLiteral("12/13/2026")}};
    qint64 page = 0;
    there.savePage(D::table, day, {{D::Notes, QStringLiteral("theirs")}});
    QVERIFY(refusedAt(1, [&] {
        page = here.savePage(D::table, day, {{D::Notes, QStringLiteral("mine")}}, page);
    }));
    page = 1;
    page = here.savePage(D::table, day, {{D::Notes, QStringLiteral("mine")}}, page);
    QCOMPARE(page, 2);
    page = here.savePage(D::table, day, {}, page); // nothing written, nothing raised
    QCOMPARE(page, 2);
    QCOMPARE(textOf(there.find(D::table, day), D::Notes), QStringLiteral("mine"));
    QCOMPARE(nwtest::countRows(*db, QStringLiteral("DailyDiary")), 1);
    // Deleted there: the save makes it again, with what was typed here.
    there.removeWhere(D::table, day);
    page = here.savePage(D::table, day, {{D::Notes, QStringLiteral("mine again")}}, page);
    QCOMPARE(page, 1);
    QCOMPARE(textOf(there.find(D::table, day), D::Notes), QStringLiteral("mine again"));

    // The public diary: anybody's entry, rewritten by another user there.
    const qint64 entry = here.add(tbl::PublicDiary::table, {{tbl::PublicDiary::Entry, 1}});
    qint64 shown = here.loadPublic(entry, {tbl::PublicDiary::Entry})->version();
    UserData(*db, UserAccounts(*db).add(QStringLiteral("Bob"), QStringLiteral("y")))
        .savePublic(entry, QStringLiteral("Bob's"));
    QVERIFY(refusedAt(2, [&] { shown = here.savePublic(entry, QStringLiteral("Ann's"), shown); }));
    // Without a version read (a program's own write) nothing is asked.
    here.savePublic(entry, QStringLiteral("Ann's"));
    QCOMPARE(textOf(there.loadPublic(entry), tbl::PublicDiary::Entry), QStringLiteral("Ann's"));
}

void tst_records::readingAColumnTheRowLacksIsAnError() {
    nwtest::TempData data;
    data.logInAs(QStringLiteral("Ann"));
    const UserData rows = data.session().data();
    const qint64 id = rows.add(B::table, {{B::Title, QStringLiteral("t")}});
    const std::optional<Record> stored = rows.load(B::table, id);
    QVERIFY(stored);
    const Record& row = *stored;
    // A column of another table: a mistake in our code, never an empty box.
    QVERIFY_THROWS_EXCEPTION(SchemaError, row.text(tbl::Notes::Note));
    QVERIFY_THROWS_EXCEPTION(SchemaError, rows.add(B::table, {{I::Title, QStringLiteral("x")}}));
    QVERIFY_THROWS_EXCEPTION(SchemaError, rows.list(tbl::Users::table));
}

void tst_records::nestedTransactionsCommitOrRollBackAsOne() {
    nwtest::TempData data;
    data.logInAs(QStringLiteral("Ann"));
    const UserData rows = data.session().data();
    namespace T = tbl::ToDo;
    namespace R = tbl::Reminders;
    // A task and its reminder: the second step fails, neither is kept.
    try {
        Transaction unit(data.db());
        rows.add(T::table, {{T::Name, QStringLiteral("task")}});
        {
            Transaction inner(data.db());
            rows.add(R::table, {{R::Reminder, QStringLiteral("ring")}});
            data.db().prepare(QStringLiteral("INSERT INTO nowhere VALUES (1)")).run();
            inner.commit();
        }
        unit.commit();
        QFAIL("the broken step did not fail");
    } catch (const DbError&) {
    }
    QCOMPARE(nwtest::countRows(data.db(), QStringLiteral("ToDo")), 0);
    QCOMPARE(nwtest::countRows(data.db(), QStringLiteral("Reminders")), 0);

    // An inner unit that fails alone leaves the outer one's work.
    {
        Transaction unit(data.db());
        rows.add(T::table, {{T::Name, QStringLiteral("kept")}});
        {
            Transaction inner(data.db());
            rows.add(R::table, {{R::Reminder, QStringLiteral("dropped")}});
        } // not committed
        // savePage opens a transaction of its own, here nested.
        rows.savePage(tbl::Ideas::table, {}, {{tbl::Ideas::Entry, QStringLiteral("idea")}});
        unit.commit();
    }
    QCOMPARE(nwtest::countRows(data.db(), QStringLiteral("ToDo")), 1);
    QCOMPARE(nwtest::countRows(data.db(), QStringLiteral("Reminders")), 0);
    QCOMPARE(nwtest::countRows(data.db(), QStringLiteral("Ideas")), 1);
    // And the connection is back to normal: a plain save still works.
    rows.add(R::table, {{R::Reminder, QStringLiteral("later")}});
    QCOMPARE(nwtest::countRows(data.db(), QStringLiteral("Reminders")), 1);
}

void tst_records::failedWritesAreReported() {
    nwtest::TempData data;
    data.logInAs(QStringLiteral("Ann"));
    const UserData rows = data.session().data();
    // A row to change that is gone.
    QVERIFY_THROWS_EXCEPTION(DbError, rows.save(B::table, 999, {{B::Title, QStringLiteral("x")}}));
    // A value the column refuses.
    QVERIFY_THROWS_EXCEPTION(DbError, rows.add(tbl::ToDo::table, {{tbl::ToDo::HighPriority, 5}}));
    QCOMPARE(rows.list(tbl::ToDo::table, {{tbl::ToDo::HighPriority}, {tbl::ToDo::DueDate}}).size(),
             0);
}

void tst_records::publicEntriesAreSharedButNothingElse() {
    nwtest::TempData data;
    namespace P = tbl::PublicDiary;
    const qint64 ann = UserAccounts(data.db()).add(QStringLiteral("Ann"), QStringLiteral("x"));
    const qint64 bob = UserAccounts(data.db()).add(QStringLiteral("Bob"), QStringLiteral("y"));
    const UserData annRows(data.db(), ann);
    const UserData bobRows(data.db(), bob);
    // Same IDs in two tables: only the public one may be touched by Bob.
    const qint64 note = annRows.add(N::table, {{N::Note, QStringLiteral("Ann's note")}});
    const qint64 entry = annRows.add(P::table, {{P::UserName, QStringLiteral("Ann")},
                                                {P::Date, QStringLiteral("2026-12-12")},
                                                {P::Entry, QStringLiteral("Type Here")}});
    const qint64 kept = annRows.add(P::table, {{P::Entry, QStringLiteral("kept")}});
    QCOMPARE(note, entry);

    // Another user rewrites the text; author and date stay as written.
    bobRows.savePublic(entry, QStringLiteral("Bob's words, O'Brien's too"));
    const std::optional<Record> row = bobRows.loadPublic(entry);
    QCOMPARE(textOf(row, P::Entry), QStringLiteral("Bob's words, O'Brien's too"));
    QCOMPARE(row->value(P::UserID).toLongLong(), ann);
    QCOMPARE(textOf(row, P::UserName), QStringLiteral("Ann"));
    QCOMPARE(textOf(row, P::Date), QStringLiteral("2026-12-12"));
    // An empty text is a text, not a failure.
    bobRows.savePublic(entry, QString());
    QCOMPARE(textOf(bobRows.loadPublic(entry), P::Entry), QString());
    QCOMPARE(textOf(bobRows.loadPublic(kept), P::Entry), QStringLiteral("kept"));

    // And deletes it: exactly that row, once.
    QVERIFY(bobRows.removePublic(entry));
    QVERIFY(!bobRows.removePublic(entry));
    QVERIFY(!bobRows.loadPublic(entry));
    QCOMPARE(bobRows.listPublic().size(), 1);
    QVERIFY_THROWS_EXCEPTION(DbError, bobRows.savePublic(entry, QStringLiteral("lost")));
    QCOMPARE(nwtest::countRows(data.db(), QStringLiteral("PublicDiary")), 1);

    // Nothing else became shared: Ann's note with the same ID is hers alone.
    QVERIFY(!bobRows.load(N::table, note));
    QVERIFY(!bobRows.remove(N::table, note));
    QCOMPARE(textOf(annRows.load(N::table, note), N::Note), QStringLiteral("Ann's note"));
}


// The account is removed on one computer while the other still shows it:
// each of the other's writes is refused as such, and writes nothing nobody
// could ever see or delete again.
void tst_records::aRemovedAccountTakesNoMoreSaves() {
    namespace D = tbl::DailyDiary;
    nwtest::TempData data;
    const qint64 ann = Login(data.db()).signUp(QStringLiteral("Ann"), QStringLiteral("pw"));
    const qint64 bob = UserAccounts(data.db()).add(QStringLiteral("Bob"), QStringLiteral("x"));
    data.session().logIn(ann, QStringLiteral("Ann"));
    const UserData here = data.session().data();
    // What this computer read before the removal: a note of Ann's.
    const qint64 note = here.add(N::table, {{N::Note, QStringLiteral("read here")}});
    UserData(data.db(), bob).add(N::table, {{N::Note, QStringLiteral("Bob's")}});

    const auto otherComputer = data.anotherComputer();
    QVERIFY(Login(*otherComputer).removeAccount(ann, QStringLiteral("pw")));
    const QList<std::pair<const char*, std::function<void()>>> writes{
        {"page save",
         [&] {
             here.savePage(D::table, {{D::Date, QStringLiteral("12/14/2026")}},
                           {{D::Notes, QStringLiteral("orphan")}});
         }},
        {"note add", [&] { here.add(N::table, {{N::Note, QStringLiteral("orphan")}}); }},
        {"new record", [&] { here.save(N::table, 0, {{N::Note, QStringLiteral("orphan")}}); }},
        {"record save",
         [&] {
             here.save(N::table, note, {{N::Note, QStringLiteral("orphan")}}, qint64(1));
         }},
        {"update",
         [&] { here.updateWhere(N::table, {{N::ID, note}}, {{N::Note, QStringLiteral("orphan")}}); }},
        {"public entry",
         [&] {
             here.add(tbl::PublicDiary::table,
                      {{tbl::PublicDiary::Entry, QStringLiteral("orphan")}});
         }},
    };
    for (const auto& [name, write] : writes) {
        std::optional<DbError::Kind> refused;
        try {
            write();
        } catch (const DbError& e) {
            refused = e.kind();
        }
        QVERIFY2(refused == DbError::Kind::AccountGone, name);
    }
    for (const char* table : {"Notes", "DailyDiary", "PublicDiary", "SearchRows"}) {
        auto st = data.db().prepare(
            QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"UserID\" = ?").arg(QLatin1String(table)));
        st.bind(1, ann);
        QVERIFY(st.next());
        QVERIFY2(st.value(0).toInt() == 0, table);
    }
    // Bob's rows, and his saves, are untouched.
    UserData(data.db(), bob).add(N::table, {{N::Note, QStringLiteral("still Bob's")}});
    QCOMPARE(nwtest::countRows(data.db(), QStringLiteral("Notes")), 2);
}

// Two computers make the same new day's page at once: the second waits
// for the first and then writes over its page, it makes no second one.
void tst_records::twoComputersMakeOneNewPage() {
    namespace D = tbl::DailyDiary;
    nwtest::TempData data;
    const qint64 ann = data.logInAs(QStringLiteral("Ann"));
    const Fields day{{D::Date, QStringLiteral("12/14/2026")}};
    const auto secondDb = data.anotherComputer();
    const UserData first = data.session().data();
    const UserData second(*secondDb, ann);

    std::atomic<bool> done = false;
    QString failure;
    bool waited = !nwtest::onServer(); // a file's write lock lets one at a time in
    std::thread other;
    {
        Transaction unit(data.db());
        first.savePage(D::table, day, {{D::Notes, QStringLiteral("first")}});
        other = std::thread([&] {
            try {
                second.savePage(D::table, day, {{D::Notes, QStringLiteral("second")}});
            } catch (const std::exception& e) {
                failure = QString::fromUtf8(e.what());
            }
            done = true;
        });
        if (nwtest::onServer()) {
            // The second has begun its save and waits for the first's page.
            auto waiting = data.db().prepare(
                QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = "
                               "current_database() AND wait_event_type = 'Lock'"));
            for (;;) {
                waiting.next();
                const int count = waiting.value(0).toInt();
                waiting.reset();
                waited = count > 0;
                if (waited || done)
                    break;
                QThread::msleep(5);
            }
        }
        unit.commit();
    }
    other.join();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY(waited);
    QCOMPARE(nwtest::countRows(data.db(), QStringLiteral("DailyDiary")), 1);
    QCOMPARE(textOf(first.find(D::table, day), D::Notes), QStringLiteral("second"));
}

// A save that writes no field changes nothing: the row keeps its version,
// and so does the window that saved.
void tst_records::anEmptySaveKeepsItsVersion() {
    namespace D = tbl::DailyDiary;
    nwtest::TempData data;
    data.logInAs(QStringLiteral("Ann"));
    const UserData rows = data.session().data();
    const qint64 id = rows.add(B::table, {{B::Title, QStringLiteral("t")}});
    qint64 seen = 1;
    seen = rows.save(B::table, id, {}, seen).version;
    QCOMPARE(seen, 1);
    QCOMPARE(rows.load(B::table, id)->version(), 1);
    seen = rows.save(B::table, id, {{B::Title, QStringLiteral("u")}}, seen).version;
    QCOMPARE(seen, 2);

    const Fields day{{D::Date, QStringLiteral("12/14/2026")}};
    qint64 page = 0;
    page = rows.savePage(D::table, day, {{D::Notes, QStringLiteral("n")}}, page);
    QCOMPARE(page, 1);
    page = rows.savePage(D::table, day, {}, page);
    QCOMPARE(page, 1);
    QCOMPARE(rows.find(D::table, day)->version(), 1);
}


void tst_records::aStatementHoldsOneCommand_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("refused");
    QTest::newRow("one") << QStringLiteral("INSERT INTO \"Ideas\" (\"Entry\") VALUES (?)") << false;
    QTest::newRow("closing semicolon")
        << QStringLiteral("INSERT INTO \"Ideas\" (\"Entry\") VALUES (?); ") << false;
    QTest::newRow("comments after")
        << QStringLiteral("INSERT INTO \"Ideas\" (\"Entry\") VALUES (?); -- done\n/* really */ ;")
        << false;
    QTest::newRow("semicolon in text")
        << QStringLiteral("INSERT INTO \"Ideas\" (\"Entry\") VALUES ('a; DELETE FROM \"Ideas\"')") << false;
    QTest::newRow("semicolon in a comment")
        << QStringLiteral("INSERT INTO \"Ideas\" (\"Entry\") VALUES (?) -- a; DELETE FROM \"Ideas\"") << false;
    QTest::newRow("second after text")
        << QStringLiteral("INSERT INTO \"Ideas\" (\"Entry\") VALUES ('it''s'); DELETE FROM \"Ideas\"") << true;
    QTest::newRow("second statement")
        << QStringLiteral("INSERT INTO \"Ideas\" (\"Entry\") VALUES (?); DELETE FROM \"Ideas\"") << true;
    QTest::newRow("second after comment")
        << QStringLiteral("INSERT INTO \"Ideas\" (\"Entry\") VALUES (?); /* x */ DELETE FROM \"Ideas\"")
        << true;
    QTest::newRow("second without blanks")
        << QStringLiteral("INSERT INTO \"Ideas\" (\"Entry\") VALUES (?);DELETE FROM \"Ideas\"") << true;
}

void tst_records::aStatementHoldsOneCommand() {
    QFETCH(QString, sql);
    QFETCH(bool, refused);
    nwtest::TempData data;
    data.logInAs(QStringLiteral("Ann"));
    data.db().prepare(QStringLiteral("INSERT INTO \"Ideas\" (\"Entry\") VALUES ('kept')")).run();
    const auto write = [&] {
        auto st = data.db().prepare(sql);
        if (sql.contains(QLatin1Char('?')))
            st.bind(1, QStringLiteral("new"));
        st.run();
    };
    if (!refused) {
        write();
        QCOMPARE(nwtest::countRows(data.db(), QStringLiteral("Ideas")), 2);
        return;
    }
    // Refused at once, the same way on every backend, and nothing of it ran.
    try {
        write();
        QFAIL("a second command was taken");
    } catch (const DbError& e) {
        QVERIFY2(e.message().startsWith(QLatin1String("A statement may hold one command only")),
                 qPrintable(e.message()));
    }
    QCOMPARE(nwtest::countRows(data.db(), QStringLiteral("Ideas")), 1);
}

void tst_records::aMovedFromStatementRefusesWork() {
    nwtest::TempData data;
    Statement first = data.db().prepare(QStringLiteral("SELECT 1"));
    Statement second(std::move(first));
    QVERIFY(second.next());
    QCOMPARE(second.value(0).toLongLong(), 1);
    const std::vector<std::pair<const char*, std::function<void()>>> uses{
        {"next", [&] { first.next(); }},
        {"run", [&] { first.run(); }},
        {"reset", [&] { first.reset(); }},
        {"bind", [&] { first.bind(1, 1); }},
        {"bindAll", [&] { first.bindAll({1}); }},
        {"columnCount", [&] { first.columnCount(); }},
        {"columnName", [&] { first.columnName(0); }},
        {"value", [&] { first.value(0); }},
    };
    for (const auto& [name, use] : uses) {
        try {
            use();
            QFAIL(name);
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(QLatin1String("moved away")), name);
        }
    }
}

void tst_records::aSecondConnectionReadsTheSameDataOnly() {
    nwtest::TempData data;
    QCOMPARE(data.db().isShared(), nwtest::onServer());
    data.db().prepare(QStringLiteral("INSERT INTO \"Ideas\" (\"Entry\") VALUES ('mine')")).run();
    const auto reader = secondConnection(data.db())();
    QCOMPARE(reader->isShared(), data.db().isShared());
    QCOMPARE(nwtest::countRows(*reader, QStringLiteral("Ideas")), 1);
    QVERIFY_THROWS_EXCEPTION(
        DbError,
        reader->prepare(QStringLiteral("INSERT INTO \"Ideas\" (\"Entry\") VALUES ('x')")).run());
    QCOMPARE(nwtest::countRows(data.db(), QStringLiteral("Ideas")), 1);
}

QTEST_GUILESS_MAIN(tst_records)
#include "tst_records.moc"
