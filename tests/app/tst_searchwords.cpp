// The words of a removed or rewritten row leave data.mdb: its tables, its
// full-text index, its write-ahead log, the file once the program ends, and
// every backup made of it. Read as bytes, the way anyone holding the file
// could read them.
#include "data/Backup.h"
#include "data/DataFile.h"
#include "data/Database.h"
#include "data/Records.h"
#include "data/SearchIndex.h"
#include "diaries/store/DailyDiaryStore.h"
#include "diaries/Registration.h"
#include "kit/ToolRegistry.h"
#include "organizers/Registration.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace nw;
using namespace Qt::StringLiterals;

namespace {

// Shares no beginning with any other word written here, so the index keeps
// it whole (it stores a word as the part that differs from the one before).
const QString kWord = u"zyxquorblent"_s;
const QDate kDay(2026, 12, 1);

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Where the word is readable: "data.mdb", "data.mdb-wal", both or neither.
QStringList holdersOf(const QString& path) {
    QStringList holders;
    for (const QString& file : QStringList{path, path + u"-wal"_s})
        if (bytesOf(file).contains(kWord.toUtf8()))
            holders << QFileInfo(file).fileName();
    return holders;
}

struct File {
    File() {
        ToolRegistry registry;
        registerDiaryTools(registry);
        registerOrganizerTools(registry);
        db = openDataFile(path());
        user = UserAccounts(*db).add(u"Alice"_s, u"x"_s);
        search::rebuild(*db);
        // Other pages around it, as a diary has.
        for (int d = 1; d <= 20; ++d)
            DailyDiaryStore(UserData(*db, user))
                .save(kDay.addDays(-d),
                      {u"{\\rtf1 A walk by the lake, day %1\\par}"_s.arg(d), QString(), 1});
    }
    QString path() const { return dir.filePath(u"data.mdb"_s); }
    UserData rows() const { return UserData(*db, user); }

    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    qint64 user = 0;
};

} // namespace

class tst_searchwords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void leaveWithTheRow_data();
    void leaveWithTheRow();
    void leaveEveryBackup();
};

void tst_searchwords::leaveWithTheRow_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("a page saved with other words") << u"page"_s;
    QTest::newRow("a note deleted") << u"note"_s;
    QTest::newRow("a note rewritten") << u"rewrite"_s;
}

void tst_searchwords::leaveWithTheRow() {
    QFETCH(QString, how);
    File file;
    const UserData rows = file.rows();
    namespace N = tbl::Notes;
    const auto write = [&](const QString& words) {
        DailyDiaryStore(rows).save(kDay, {u"{\\rtf1 "_s + words + u"\\par}"_s, QString(), 1});
    };
    qint64 note = 0;
    if (how == u"page"_s)
        write(u"Lunch at the "_s + kWord + u" by the lake"_s);
    else
        note = rows.add(N::table, {{N::Note, QString(u"Buy bread at "_s + kWord)}});
    // Written, the word is there to be read: the check below can see it.
    QVERIFY(!holdersOf(file.path()).isEmpty());
    QCOMPARE(search::find(*file.db, file.user, kWord).size(), 1);

    if (how == u"page"_s)
        write(u"Lunch at home by the lake"_s);
    else if (how == u"note"_s)
        QVERIFY(rows.remove(N::table, note));
    else
        rows.save(N::table, note, {{N::Note, u"Buy bread at the market"_s}});
    QCOMPARE(holdersOf(file.path()), QStringList());
    QVERIFY(search::find(*file.db, file.user, kWord).isEmpty());
    QCOMPARE(search::find(*file.db, file.user, u"lake"_s).size(), how == u"page"_s ? 21 : 20);

    // A few more saves add to the index without bringing anything back,
    // and the program's end leaves the file alone, without a log.
    for (int i = 0; i < 3; ++i)
        write(u"Lunch at home by the lake, take %1"_s.arg(i));
    file.db.reset();
    QVERIFY(!QFile::exists(file.path() + u"-wal"_s));
    QCOMPARE(holdersOf(file.path()), QStringList());
}

void tst_searchwords::leaveEveryBackup() {
    File file;
    namespace N = tbl::Notes;
    const qint64 note = file.rows().add(N::table, {{N::Note, QString(u"Buy bread at "_s + kWord)}});
    // Taken out of the index as an older version of the program did,
    // without merging it: the word stays in the index's pages.
    auto entry = file.db->prepare(u"SELECT \"ID\" FROM \"SearchRows\" WHERE \"Source\" = 'Notes' "
                                  u"AND \"RowKey\" = ?"_s);
    entry.bind(1, QString::number(note));
    QVERIFY(entry.next());
    const qint64 id = entry.value(0).toLongLong();
    entry.reset(); // a statement still reading would hold the log
    {
        Transaction tx(*file.db);
        file.db->prepare(u"DELETE FROM \"Notes\""_s).run();
        file.db
            ->prepare(u"INSERT INTO \"SearchIndex\" (\"SearchIndex\", rowid, \"Title\", "
                      u"\"Body\") VALUES ('delete', ?, ?, '')"_s)
            .bindAll({id, QString(u"Buy bread at "_s + kWord)})
            .run();
        file.db->prepare(u"DELETE FROM \"SearchRows\" WHERE \"ID\" = ?"_s).bind(1, id).run();
        tx.commit();
    }
    file.db->checkpoint();
    QCOMPARE(holdersOf(file.path()), QStringList{u"data.mdb"_s});

    const QString target = file.dir.filePath(u"Backup.mdb"_s);
    Backup backup(*file.db, target);
    QVERIFY2(backup.run(), qPrintable(backup.errorString()));
    QVERIFY(bytesOf(target).size() > 0);
    QVERIFY(!bytesOf(target).contains(kWord.toUtf8()));
    // The copy still finds what is there.
    auto copy = Database::open(target, false);
    QCOMPARE(search::find(*copy, file.user, u"lake"_s).size(), 20);
}

QTEST_MAIN(tst_searchwords)
#include "tst_searchwords.moc"
