#include "core/Database.h"
#include "core/Schema.h"
#include "core/Session.h"

#include <vector>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace nw;

namespace {

QStringList columnsOf(Database& db, const QString& table) {
    QStringList names;
    // The table name goes inside double quotes as an identifier; it is not a bound parameter.
    auto st = db.prepare(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    while (st.next())
        names << st.value(1).toString();
    return names;
}

// Joins each schema object's CREATE text, ordered by name, into one stable snapshot that can be
// compared between two opens of the same file.
QString schemaText(Database& db) {
    QStringList parts;
    auto st = db.prepare(QStringLiteral("SELECT sql FROM sqlite_master ORDER BY name"));
    while (st.next())
        parts << st.value(0).toString();
    return parts.join(QLatin1Char('\n'));
}

// Reads the whole file as raw bytes so that a refused open can be shown to have written nothing.
QByteArray readFile(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

class tst_schema : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyTableAndColumnAsSpelled();
    void secondStartChangesNothing();
    void foreignFilesAreRefusedUntouched_data();
    void foreignFilesAreRefusedUntouched();
    void yesNoSortsTicksFirst();
    void fileIsPrivateAndDurable();
};

void tst_schema::everyTableAndColumnAsSpelled() {
    QTemporaryDir dir;
    auto db = openDataFile(dir.filePath(QStringLiteral("data.mdb")));
    // The names as older files spell them, misspellings included.
    const std::vector<std::pair<const char*, std::vector<const char*>>> expected{
        {"Users", {"ID", "Name", "Password"}},
        {"Reminders", {"ID", "UserID", "Date", "Time", "Reminder", "Period", "Type", "ToDoID"}},
        {"ToDo",
         {"ID", "UserID", "Name", "Description", "Status", "DueDate", "DueTime", "PercentCompleted",
          "HighPriority"}},
        {"Notes", {"ID", "UserID", "Note"}},
        {"AddressBook",
         {"ID", "UserID", "Name", "Address", "HomePhone", "BusinessPhone", "Mobile", "Fax", "Email",
          "WebSite", "Nickname", "BirthDay", "Aniversary"}},
        {"DailyDiary", {"UserID", "Date", "Entry", "Notes", "Rating"}},
        {"FreeFormFolder", {"ID", "UserID", "FolderName"}},
        {"FreeFormItems", {"ID", "UserID", "FolderID", "ItemName", "Entry"}},
        {"PublicDiary", {"ID", "UserID", "UserName", "Date", "Entry"}},
        {"Biography", {"UserID", "Entry"}},
        {"Ideas", {"UserID", "Entry"}},
        {"Thoughts", {"UserID", "Entry"}},
        {"Passwords", {"ID", "UserID", "Title", "Username", "Password", "Website", "Details"}},
        {"Expenses", {"ID", "UserID", "Date", "ExpenseList", "Total"}},
        {"Insurance",
         {"ID", "UserID", "Company", "Type", "MaturityDate", "Amount", "Plan", "Agent"}},
        {"PhotoAlbum", {"ID", "UserID", "Title", "Details", "Photo"}},
        {"Recepies", {"ID", "UserID", "Name", "CookingTime", "Ingradients", "Procedure"}},
        {"WWW", {"ID", "UserID", "Name", "URL", "Rating", "Details"}},
        {"Business", {"ID", "UserID", "Title", "Details"}},
        {"Intresting", {"ID", "UserID", "Title", "Details"}},
    };
    QStringList tables;
    for (const auto& [table, columns] : expected) {
        QStringList names;
        for (const char* c : columns)
            names << QString::fromLatin1(c);
        // Columns are compared as an ordered list, so a renamed, reordered, missing or extra
        // column fails.
        QCOMPARE(columnsOf(*db, QString::fromLatin1(table)), names);
        tables << QString::fromLatin1(table);
    }
    // Nothing more than those tables (besides SQLite's own).
    auto all = db->prepare(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'"));
    // Every table not prefixed with sqlite must be one of the expected names. Both lists are
    // sorted because sqlite_master's order is not part of the check.
    QStringList present;
    while (all.next())
        present << all.value(0).toString();
    present.sort();
    tables.sort();
    QCOMPARE(present, tables);
    // Right after creation, the version stored in the file must equal kVersion.
    QCOMPARE(schema::version(*db), schema::kVersion);

    // ID is numbered by the database.
    auto st = db->prepare(QStringLiteral("INSERT INTO Business (UserID, Title) VALUES (1, 'a')"));
    st.run();
    // The first insert into the empty Business table, made without an ID, must get ID 1, which
    // shows ID is assigned by the database.
    QCOMPARE(db->lastInsertId(), 1);
}

void tst_schema::secondStartChangesNothing() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.mdb"));
    QString before;
    {
        // The inner block ends this handle's life before the same file is opened a second time.
        auto db = openDataFile(path);
        db->prepare(QStringLiteral("INSERT INTO Users (Name, Password) VALUES ('Ann', 'p')")).run();
        before = schemaText(*db);
    }
    auto db = openDataFile(path);
    // Identical schema text and the surviving row show that the second open neither rebuilds nor
    // alters the tables.
    QCOMPARE(schemaText(*db), before);
    auto st = db->prepare(QStringLiteral("SELECT Name FROM Users"));
    QVERIFY(st.next());
    QCOMPARE(st.value(0).toString(), QStringLiteral("Ann"));
    QVERIFY(!st.next());
}

// Three kinds of foreign file: plain text, a SQLite database with an unrelated table, and one
// stamped with this program's application ID but a version one above kVersion.
void tst_schema::foreignFilesAreRefusedUntouched_data() {
    QTest::addColumn<QByteArray>("kind");
    QTest::newRow("text file") << QByteArray("text");
    QTest::newRow("another program's database") << QByteArray("other");
    QTest::newRow("newer Nookwell") << QByteArray("newer");
}

void tst_schema::foreignFilesAreRefusedUntouched() {
    QFETCH(QByteArray, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.mdb"));
    if (kind == "text") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Repeated lines give a file of several kilobytes whose content is not a SQLite database.
        f.write(QByteArray("Standard Jet DB\n").repeated(300));
    } else {
        auto db = Database::open(path);
        if (kind == "other") {
            db->execScript(QStringLiteral("CREATE TABLE accounts (id INTEGER, owner TEXT)"));
        } else {
            db->execScript(QStringLiteral("PRAGMA application_id = %1; PRAGMA user_version = %2;")
                               .arg(schema::kApplicationId)
                               .arg(schema::kVersion + 1));
        }
    }
    const QByteArray before = readFile(path);
    try {
        openDataFile(path);
        QFAIL("the file was accepted");
    } catch (const DbError& e) {
        // The error message must name the refused file's path.
        QVERIFY2(e.message().contains(path), qPrintable(e.message()));
    }
    // The bytes must be unchanged and no -wal file may appear. A normal open does leave one, as
    // the last test shows, so the refusal comes before anything is written.
    QCOMPARE(readFile(path), before);
    QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
}

void tst_schema::yesNoSortsTicksFirst() {
    QTemporaryDir dir;
    auto db = openDataFile(dir.filePath(QStringLiteral("data.mdb")));
    auto ins = db->prepare(QStringLiteral(
        "INSERT INTO ToDo (UserID, Name, DueDate, HighPriority) VALUES (1, ?, ?, ?)"));
    // The low-priority row has the earlier date and the high one the later date. An ascending sort
    // on HighPriority must still put the high one first, so yesNo(true) stores a value that sorts
    // below yesNo(false).
    ins.bindAll({QStringLiteral("low"), QStringLiteral("01/01/2026"), schema::yesNo(false)}).run();
    // reset lets the same prepared insert be bound and run a second time.
    ins.reset();
    ins.bindAll({QStringLiteral("high"), QStringLiteral("12/31/2026"), schema::yesNo(true)}).run();
    auto st =
        db->prepare(QStringLiteral("SELECT Name FROM ToDo ORDER BY HighPriority, DueDate ASC"));
    QVERIFY(st.next());
    QCOMPARE(st.value(0).toString(), QStringLiteral("high"));
    // Any other number is refused rather than sorting in the wrong place.
    auto bad = db->prepare(QStringLiteral("INSERT INTO ToDo (UserID, HighPriority) VALUES (1, 1)"));
    // The insert is plain SQL, so the refusal comes from the table's own definition and not from a
    // helper.
    QVERIFY_THROWS_EXCEPTION(DbError, bad.run());
}

void tst_schema::fileIsPrivateAndDurable() {
    QTemporaryDir dir;
    // The path names a subfolder that does not exist yet, so openDataFile must create it as well.
    const QString path = dir.filePath(QStringLiteral("sub/data.mdb"));
    auto db = openDataFile(path);
    // A -wal file exists right after opening, so WAL mode is already in effect.
    QVERIFY(QFile::exists(path + QStringLiteral("-wal")));
    for (const QString& file :
         QStringList{path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")})
        QCOMPARE(QFile::permissions(file) & 0x0077, QFileDevice::Permissions());
    auto mode = db->prepare(QStringLiteral("PRAGMA journal_mode"));
    QVERIFY(mode.next());
    QCOMPARE(mode.value(0).toString(), QStringLiteral("wal"));
    auto sync = db->prepare(QStringLiteral("PRAGMA synchronous"));
    QVERIFY(sync.next());
    QCOMPARE(sync.value(0).toInt(), 2); // FULL
}

QTEST_APPLESS_MAIN(tst_schema)
#include "tst_schema.moc"
