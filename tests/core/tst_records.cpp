/*
 * Exercises the per-user record store reached through UserData. Values must read back exactly as
 * written, row IDs come from the database and are not reused, and one user's rows stay out of
 * reach of another. Bad table, column or ordering names end in a DbError. Each test builds its own
 * temporary data with nwtest::TempData, and most log in a user so that session().data() returns
 * that user's UserData. countRows checks the raw table from outside UserData.
 */
#include "core/Records.h"
#include "support/TestSupport.h"

#include <QTest>

using namespace nw;

class tst_records : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typedTextRoundTripsUnchanged();
    void newRowIdAndExactDelete();
    void otherUsersRowsNeverComeBack();
    void pageIsSavedOrInsertedOnce();
    void failedWritesAreReported();
};

void tst_records::typedTextRoundTripsUnchanged() {
    nwtest::TempData data;
    data.logInAs(QStringLiteral("Ann"));
    // The title mixes quotes, a semicolon and SQL keywords, and the details hold CRLF, accented,
    // CJK and astral characters and an embedded NUL. An exact round trip shows the text is stored
    // as data and is not cut short at the NUL.
    const QString title = QStringLiteral("O'Brien said \"hi\"; DROP TABLE Users; --");
    const QString details = QStringLiteral("line one\r\nline two\n\u00E9\u4E2D\U0001F600 ") +
                            QChar(0) + QStringLiteral("end");
    const qint64 id = data.session().data().add(
        QStringLiteral("Business"),
        {{QStringLiteral("Title"), title}, {QStringLiteral("Details"), details}});
    const auto row = data.session().data().load(QStringLiteral("Business"), id);
    QVERIFY(row);
    QCOMPARE(*row->text(QStringLiteral("title")), title); // column names are case-blind
    QCOMPARE(*row->text(QStringLiteral("DETAILS")), details);
    // Users still holding its single row shows that the title's DROP TABLE text was never run as
    // SQL.
    QCOMPARE(nwtest::countRows(data.db(), QStringLiteral("Users")), 1);
}

void tst_records::newRowIdAndExactDelete() {
    nwtest::TempData data;
    data.logInAs(QStringLiteral("Ann"));
    const UserData rows = data.session().data();
    QList<qint64> ids;
    for (int i = 0; i < 3; ++i)
        ids << rows.save(QStringLiteral("Intresting"), 0, {{QStringLiteral("Title"), i}});
    QCOMPARE(ids, (QList<qint64>{1, 2, 3}));
    QVERIFY(rows.remove(QStringLiteral("Intresting"), 2));
    // A second remove of the same ID returns false, so remove reports whether a row was actually
    // deleted.
    QVERIFY(!rows.remove(QStringLiteral("Intresting"), 2));
    QList<qint64> left;
    for (const Record& r : rows.list(QStringLiteral("Intresting")))
        left << r.id();
    QCOMPARE(left, (QList<qint64>{1, 3}));
    // A deleted row's ID is never handed out again.
    QCOMPARE(rows.add(QStringLiteral("Intresting"), {}), 4);
    // A null column stays distinguishable from an empty text.
    QVERIFY(!rows.load(QStringLiteral("Intresting"), 4)->text(QStringLiteral("Details")));
}

void tst_records::otherUsersRowsNeverComeBack() {
    nwtest::TempData data;
    // Users are added directly through UserAccounts without a login, and each gets a UserData
    // bound to its own ID.
    const qint32 ann = UserAccounts(data.db()).add(QStringLiteral("Ann"), QStringLiteral("x"));
    const qint32 bob = UserAccounts(data.db()).add(QStringLiteral("Bob"), QStringLiteral("y"));
    const UserData annRows(data.db(), ann);
    const UserData bobRows(data.db(), bob);
    const qint64 annId =
        annRows.add(QStringLiteral("Notes"), {{QStringLiteral("Note"), QStringLiteral("Ann's")}});
    bobRows.add(QStringLiteral("Notes"), {{QStringLiteral("Note"), QStringLiteral("Bob's")}});
    bobRows.add(QStringLiteral("PublicDiary"),
                {{QStringLiteral("Entry"), QStringLiteral("for all")}});

    QCOMPARE(bobRows.list(QStringLiteral("Notes")).size(), 1);
    QCOMPARE(*bobRows.list(QStringLiteral("Notes")).first().text(QStringLiteral("Note")),
             QStringLiteral("Bob's"));
    // Bob's UserData cannot reach Ann's row by its ID: load yields nothing, remove returns false
    // and save throws. Ann's note must then still read unchanged.
    QVERIFY(!bobRows.load(QStringLiteral("Notes"), annId));
    QVERIFY(!bobRows.remove(QStringLiteral("Notes"), annId));
    QVERIFY_THROWS_EXCEPTION(DbError,
                             bobRows.save(QStringLiteral("Notes"), annId,
                                          {{QStringLiteral("Note"), QStringLiteral("taken")}}));
    QCOMPARE(*annRows.load(QStringLiteral("Notes"), annId)->text(QStringLiteral("Note")),
             QStringLiteral("Ann's"));
    // The owner of a new row is always the user, whatever the fields say.
    const qint64 sneaky = bobRows.add(QStringLiteral("Notes"), {{QStringLiteral("UserID"), ann}});
    // Ann still has exactly one note, and Bob can load the row himself, so the UserID field he
    // passed did not hand the row to Ann.
    QCOMPARE(annRows.list(QStringLiteral("Notes")).size(), 1);
    QVERIFY(bobRows.load(QStringLiteral("Notes"), sneaky));
    // The public diary is the one table read across users.
    QCOMPARE(annRows.listShared(QStringLiteral("PublicDiary")).size(), 1);
    // list stays limited to the caller's own rows even on PublicDiary, so Ann sees Bob's entry
    // only through listShared.
    QCOMPARE(annRows.list(QStringLiteral("PublicDiary")).size(), 0);
}

void tst_records::pageIsSavedOrInsertedOnce() {
    nwtest::TempData data;
    data.logInAs(QStringLiteral("Ann"));
    const UserData rows = data.session().data();
    const Fields today{{QStringLiteral("Date"), QStringLiteral("12/12/2026")}};
    // savePage matches a page on the key fields given. A second call with the same Date updates
    // that page, and a different Date inserts another, so two rows remain, with the later text
    // kept.
    rows.savePage(QStringLiteral("DailyDiary"), today,
                  {{QStringLiteral("Notes"), QStringLiteral("first")}});
    rows.savePage(QStringLiteral("DailyDiary"), today,
                  {{QStringLiteral("Notes"), QStringLiteral("second")}});
    rows.savePage(QStringLiteral("DailyDiary"),
                  {{QStringLiteral("Date"), QStringLiteral("12/13/2026")}},
                  {{QStringLiteral("Notes"), QStringLiteral("next day")}});
    QCOMPARE(nwtest::countRows(data.db(), QStringLiteral("DailyDiary")), 2);
    QCOMPARE(*rows.find(QStringLiteral("DailyDiary"), today)->text(QStringLiteral("Notes")),
             QStringLiteral("second"));

    // With no key fields, the table holds a single page, so a second save overwrites it and
    // Biography keeps one row.
    rows.savePage(QStringLiteral("Biography"), {},
                  {{QStringLiteral("Entry"), QStringLiteral("{\\rtf1 me}")}});
    rows.savePage(QStringLiteral("Biography"), {},
                  {{QStringLiteral("Entry"), QStringLiteral("{\\rtf1 me again}")}});
    QCOMPARE(nwtest::countRows(data.db(), QStringLiteral("Biography")), 1);
}

void tst_records::failedWritesAreReported() {
    nwtest::TempData data;
    data.logInAs(QStringLiteral("Ann"));
    const UserData rows = data.session().data();
    // An unknown column, a table name carrying extra SQL, an ordering with a trailing comment and
    // the Users table are all refused with DbError.
    QVERIFY_THROWS_EXCEPTION(DbError,
                             rows.add(QStringLiteral("Business"), {{QStringLiteral("Nope"), 1}}));
    QVERIFY_THROWS_EXCEPTION(DbError, rows.list(QStringLiteral("Business; DROP TABLE Users")));
    QVERIFY_THROWS_EXCEPTION(DbError,
                             rows.list(QStringLiteral("Business"), QStringLiteral("Title; --")));
    QVERIFY_THROWS_EXCEPTION(DbError, rows.list(QStringLiteral("Users")));
    QCOMPARE(rows.list(QStringLiteral("ToDo"), QStringLiteral("HighPriority, DueDate ASC")).size(),
             0);
}

// QTEST_APPLESS_MAIN runs the tests without creating an application object.
QTEST_APPLESS_MAIN(tst_records)
#include "tst_records.moc"
