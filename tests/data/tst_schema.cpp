#include "data/Database.h"
#include "data/Schema.h"
#include "data/Session.h"

#include <string_view>
#include <vector>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <unistd.h>

using namespace nw;

namespace {

QStringList columnsOf(Database& db, const QString& table) {
    QStringList names;
    auto st = db.prepare(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    while (st.next())
        names << st.value(1).toString();
    return names;
}

QString schemaText(Database& db) {
    QStringList parts;
    auto st = db.prepare(QStringLiteral("SELECT sql FROM sqlite_master ORDER BY name"));
    while (st.next())
        parts << st.value(0).toString();
    return parts.join(QLatin1Char('\n'));
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Every row a statement returns, one text a row.
QStringList rowsOf(Database& db, const QString& sql, const QVariantList& values = {}) {
    QStringList rows;
    auto st = db.prepare(sql);
    st.bindAll(values);
    while (st.next()) {
        QStringList row;
        for (int c = 0; c < st.columnCount(); ++c) {
            const QVariant v = st.value(c);
            row << (v.isNull() ? QStringLiteral("NULL")
                    : v.typeId() == QMetaType::QByteArray
                        ? QString::fromLatin1(v.toByteArray().toHex())
                        : v.toString());
        }
        rows << row.join(QLatin1Char('|'));
    }
    return rows;
}

// The layout of a file as SQLite describes it: its objects, each table's
// columns and indexes, and each index's columns.
QStringList layoutOf(Database& db) {
    QStringList layout;
    const QStringList objects = rowsOf(
        db, QStringLiteral("SELECT type, name, tbl_name FROM sqlite_master ORDER BY type, name"));
    for (const QString& object : objects) {
        layout << object;
        const QString type = object.section(QLatin1Char('|'), 0, 0);
        const QVariantList name{object.section(QLatin1Char('|'), 1, 1)};
        const QString prefix = QStringLiteral("  ");
        if (type == QLatin1String("table")) {
            for (const QString& column :
                 rowsOf(db,
                        QStringLiteral("SELECT cid, name, type, \"notnull\", dflt_value, pk "
                                       "FROM pragma_table_info(?) ORDER BY cid"),
                        name))
                layout << prefix + column;
            for (const QString& index :
                 rowsOf(db,
                        QStringLiteral("SELECT name, \"unique\", origin, partial "
                                       "FROM pragma_index_list(?) ORDER BY name"),
                        name))
                layout << prefix + index;
        } else if (type == QLatin1String("index")) {
            for (const QString& column :
                 rowsOf(db,
                        QStringLiteral("SELECT seqno, cid, name FROM pragma_index_info(?) "
                                       "ORDER BY seqno"),
                        name))
                layout << prefix + column;
        }
    }
    return layout;
}

// Every row of every table, the numbering of IDs included.
QStringList contentsOf(Database& db) {
    QStringList contents;
    QStringList tables{QStringLiteral("sqlite_sequence")};
    for (const Table& table : schema::tables())
        tables << table.text();
    for (const QString& table : tables) {
        const bool present =
            !rowsOf(db, QStringLiteral("SELECT name FROM sqlite_master WHERE name = '%1'").arg(table))
                 .isEmpty();
        if (!present)
            continue; // made by a later version than the file's
        for (const QString& row :
             rowsOf(db, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table)))
            contents << table + QLatin1Char('|') + row;
    }
    return contents;
}

// A data file as version 1 wrote it (see tests/samples/schema/README.md).
void copyVersion1(const QString& path) {
    const QString sample = QStringLiteral(NOOKWELL_SCHEMA_SAMPLES "/v1.mdb");
    if (!QFile::copy(sample, path))
        qFatal("cannot copy %s", qPrintable(sample));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

class tst_schema : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyTableAndColumnAsSpelled();
    void perUserListsUseAnIndex();
    void secondStartChangesNothing();
    void version1FileIsUpgraded();
    void version6IndexLeavesWithItsText();
    void failedStepLeavesTheFileAsItWas();
    void foreignFilesAreRefusedUntouched_data();
    void foreignFilesAreRefusedUntouched();
    void fileInUseByAnotherProgram();
    void readOnlyFolderIsNamed();
    void yesNoSortsTicksFirst();
    void fileIsPrivateAndDurable();
};

void tst_schema::everyTableAndColumnAsSpelled() {
    QTemporaryDir dir;
    auto db = openDataFile(dir.filePath(QStringLiteral("data.mdb")));
    // The names as older files spell them, misspellings included.
    const std::vector<std::pair<const char*, std::vector<const char*>>> expected{
        {"Users", {"ID", "Name", "Password", "AlarmsChecked", "VaultKey"}},
        {"Reminders",
         {"ID", "UserID", "Date", "Time", "Reminder", "Period", "Type", "ToDoID", "RowVersion",
          "UID"}},
        {"ToDo",
         {"ID", "UserID", "Name", "Description", "Status", "DueDate", "DueTime", "PercentCompleted",
          "HighPriority", "RowVersion", "UID"}},
        {"Notes", {"ID", "UserID", "Note", "RowVersion"}},
        {"AddressBook",
         {"ID", "UserID", "Name", "Address", "HomePhone", "BusinessPhone", "Mobile", "Fax", "Email",
          "WebSite", "Nickname", "BirthDay", "Aniversary", "RowVersion", "UID"}},
        {"DailyDiary", {"UserID", "Date", "Entry", "Notes", "Rating", "RowVersion"}},
        {"FreeFormFolder", {"ID", "UserID", "FolderName", "RowVersion"}},
        {"FreeFormItems", {"ID", "UserID", "FolderID", "ItemName", "Entry", "RowVersion"}},
        {"PublicDiary", {"ID", "UserID", "UserName", "Date", "Entry", "RowVersion"}},
        {"Biography", {"UserID", "Entry", "RowVersion"}},
        {"Ideas", {"UserID", "Entry", "RowVersion"}},
        {"Thoughts", {"UserID", "Entry", "RowVersion"}},
        {"Passwords",
         {"ID", "UserID", "Title", "Username", "Password", "Website", "Details", "RowVersion"}},
        {"Expenses", {"ID", "UserID", "Date", "ExpenseList", "Total", "RowVersion"}},
        {"Insurance",
         {"ID", "UserID", "Company", "Type", "MaturityDate", "Amount", "Plan", "Agent",
          "RowVersion"}},
        {"PhotoAlbum", {"ID", "UserID", "Title", "Details", "Photo", "RowVersion"}},
        {"Recepies",
         {"ID", "UserID", "Name", "CookingTime", "Ingradients", "Procedure", "RowVersion"}},
        {"WWW", {"ID", "UserID", "Name", "URL", "Rating", "Details", "RowVersion"}},
        {"Business", {"ID", "UserID", "Title", "Details", "RowVersion"}},
        {"Intresting", {"ID", "UserID", "Title", "Details", "RowVersion"}},
        {"Snoozes", {"ID", "UserID", "ReminderID", "Date", "Time", "Reminder", "RowVersion"}},
        {"DiaryTemplates", {"ID", "UserID", "Weekday", "Entry", "RowVersion"}},
    };
    QStringList tables;
    for (const auto& [table, columns] : expected) {
        QStringList names;
        for (const char* c : columns)
            names << QString::fromLatin1(c);
        QCOMPARE(columnsOf(*db, QString::fromLatin1(table)), names);
        tables << QString::fromLatin1(table);
    }
    // Nothing more than those tables (besides SQLite's own).
    auto all = db->prepare(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'"));
    QStringList present;
    QStringList searchTables;
    while (all.next()) {
        const QString name = all.value(0).toString();
        (name.startsWith(QLatin1String("Search")) ? searchTables : present) << name;
    }
    present.sort();
    tables.sort();
    QCOMPARE(present, tables);
    // Beside them, the search index and what it keeps its data in.
    searchTables.sort();
    QCOMPARE(searchTables.join(QLatin1Char(' ')),
             QStringLiteral("SearchIndex SearchIndex_config SearchIndex_data "
                            "SearchIndex_docsize SearchIndex_idx SearchRows SearchState"));
    QCOMPARE(schema::version(*db), schema::kVersion);

    // ID is numbered by the database.
    auto st = db->prepare(QStringLiteral("INSERT INTO Business (UserID, Title) VALUES (1, 'a')"));
    st.run();
    QCOMPARE(db->lastInsertId(), 1);

    // The declarations every statement is built from match the file, kind
    // by kind: type, not null, default, part of the key.
    const auto declaredAs = [](ColumnKind kind) {
        switch (kind) {
        case ColumnKind::AutoNumber:
            return QStringLiteral("INTEGER|0|NULL|1");
        case ColumnKind::Text:
            return QStringLiteral("TEXT|0|NULL|0");
        case ColumnKind::Long:
        case ColumnKind::Short:
            return QStringLiteral("INTEGER|0|NULL|0");
        case ColumnKind::YesNo:
            return QStringLiteral("INTEGER|1|0|0");
        case ColumnKind::Bytes:
            return QStringLiteral("BLOB|0|NULL|0");
        case ColumnKind::DateValue:
            return QStringLiteral("DATETIME|0|NULL|0");
        case ColumnKind::Version:
            return QStringLiteral("INTEGER|1|1|0");
        }
        return QString();
    };
    QStringList declaredTables;
    QStringList numbered;
    for (const Table& table : schema::tables()) {
        QStringList declared;
        for (const Column& column : table.columns)
            declared << column.text() + QLatin1Char('|') + declaredAs(column.kind);
        QCOMPARE(rowsOf(*db,
                        QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk "
                                       "FROM pragma_table_info(?) ORDER BY cid"),
                        {table.text()}),
                 declared);
        declaredTables << table.text();
        if (table.hasId()) {
            // An AutoNumber never gives an ID twice: SQLite keeps the
            // highest one given.
            db->execScript(QStringLiteral("INSERT INTO \"%1\" DEFAULT VALUES").arg(table.text()));
            numbered << table.text();
        }
    }
    declaredTables.sort();
    QCOMPARE(present, declaredTables);
    numbered.sort();
    QCOMPARE(rowsOf(*db, QStringLiteral("SELECT name FROM sqlite_sequence ORDER BY name")),
             numbered);
}

void tst_schema::perUserListsUseAnIndex() {
    QTemporaryDir dir;
    auto db = openDataFile(dir.filePath(QStringLiteral("data.mdb")));
    // A lookup and what the index must serve of it.
    QList<std::pair<QString, QString>> lookups;
    for (const Table& table : schema::tables())
        if (table.perUser())
            lookups.append(
                {QStringLiteral("SELECT * FROM \"%1\" WHERE \"UserID\" = ?").arg(table.text()),
                 QStringLiteral("(UserID=?")});
    lookups.append({QStringLiteral("SELECT * FROM FreeFormItems WHERE UserID = ? AND FolderID = ?"),
                    QStringLiteral("(UserID=? AND FolderID=?)")});
    for (const auto& [sql, served] : lookups) {
        const QStringList plan = rowsOf(*db, QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
        const QString shown = sql + QStringLiteral(": ") + plan.join(QStringLiteral("; "));
        QVERIFY2(plan.size() == 1 && plan.first().contains(QStringLiteral(" USING INDEX ")) &&
                     plan.first().contains(served),
                 qPrintable(shown));
    }
}

void tst_schema::secondStartChangesNothing() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.mdb"));
    QString before;
    {
        auto db = openDataFile(path);
        db->prepare(QStringLiteral("INSERT INTO Users (Name, Password) VALUES ('Ann', 'p')")).run();
        before = schemaText(*db);
    }
    auto db = openDataFile(path);
    QCOMPARE(schemaText(*db), before);
    auto st = db->prepare(QStringLiteral("SELECT Name FROM Users"));
    QVERIFY(st.next());
    QCOMPARE(st.value(0).toString(), QStringLiteral("Ann"));
    QVERIFY(!st.next());
}

void tst_schema::version1FileIsUpgraded() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.mdb"));
    copyVersion1(path);
    QStringList before;
    {
        auto db = Database::open(path, false);
        QCOMPARE(schema::version(*db), 1);
        before = contentsOf(*db);
    }
    // Ann and her rows, as the sample was made.
    QVERIFY(!before.filter(QRegularExpression(QStringLiteral("^Users\\|1\\|Ann\\|"))).isEmpty());
    for (const QString& row : {
             QStringLiteral("DailyDiary|1|03/14/2024|{\\rtf1\\ansi A quiet day by the river.\\par}|"
                            "Bring the blue notebook.|4"),
             QStringLiteral("Business|1|1|Quarterly review|Figures due on Friday."),
             QStringLiteral("FreeFormFolder|1|1|Garden"),
             QStringLiteral(
                 "FreeFormItems|1|1|1|Seeds to buy|{\\rtf1\\ansi Tomatoes, basil.\\par}"),
         })
        QVERIFY2(before.contains(row), qPrintable(row));

    auto db = openDataFile(path);
    QCOMPARE(schema::version(*db), schema::kVersion);
    // Every row as it was; a user's row gains the columns later versions
    // keep per user, empty until used, every other row its version, 1, and
    // the rows a calendar or address book file may hold an empty UID.
    QStringList expected = before;
    for (QString& row : expected)
        if (row.startsWith(QLatin1String("Users|")))
            row += QStringLiteral("|NULL|NULL");
        else if (row.startsWith(QLatin1String("Reminders|")) ||
                 row.startsWith(QLatin1String("ToDo|")) ||
                 row.startsWith(QLatin1String("AddressBook|")))
            row += QStringLiteral("|1|NULL");
        else if (!row.startsWith(QLatin1String("sqlite_sequence|")))
            row += QStringLiteral("|1");
    QCOMPARE(contentsOf(*db), expected);
    auto fresh = openDataFile(dir.filePath(QStringLiteral("fresh.mdb")));
    QCOMPARE(layoutOf(*db), layoutOf(*fresh));
}

void tst_schema::version6IndexLeavesWithItsText() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.mdb"));
    const QString secret = QStringLiteral("kept under the quince tree");
    {
        // A file as version 6 left it: an index that keeps its own copy of
        // each text, filled, and entries without a hash.
        auto db = openDataFile(path);
        db->execScript(
            QStringLiteral(R"(DROP TABLE "SearchIndex"; )"
                           R"(CREATE VIRTUAL TABLE "SearchIndex" USING fts5("Title", "Body", )"
                           R"(tokenize = 'unicode61 remove_diacritics 2', prefix = '2 3'); )"
                           R"(ALTER TABLE "SearchRows" DROP COLUMN "Digest"; )"
                           R"(ALTER TABLE "Reminders" DROP COLUMN "UID"; )"
                           R"(ALTER TABLE "ToDo" DROP COLUMN "UID"; )"
                           R"(ALTER TABLE "AddressBook" DROP COLUMN "UID"; )"
                           R"(DROP TABLE "Snoozes"; DROP TABLE "DiaryTemplates"; )"
                           R"(INSERT INTO "Users" ("Name", "Password") VALUES ('Ann', 'p'); )"
                           R"(INSERT INTO "Notes" ("UserID", "Note") VALUES (1, 'Plans'); )"
                           R"(INSERT INTO "SearchRows" ("UserID", "Source", "RowKey", "Date") )"
                           R"(VALUES (1, 'Notes', '1', ''); )"
                           R"(INSERT INTO "SearchState" ("Built") VALUES (1); )"
                           R"(PRAGMA user_version = 6;)"));
        db
            ->prepare(QStringLiteral(
                R"(INSERT INTO "SearchIndex" (rowid, "Title", "Body") VALUES (1, 'Plans', ?))"))
            .bind(1, secret)
            .run();
        db->checkpoint();
        QVERIFY(readFile(path).contains(secret.toUtf8()));
    }
    {
        auto db = openDataFile(path);
        QCOMPARE(schema::version(*db), schema::kVersion);
        // Made anew without a copy of the text, empty until the next start
        // fills it from the rows; the rows themselves as they were.
        QCOMPARE(rowsOf(*db, QStringLiteral("SELECT COUNT(*) FROM \"SearchIndex\"")),
                 QStringList{QStringLiteral("0")});
        QCOMPARE(rowsOf(*db, QStringLiteral("SELECT COUNT(*) FROM \"SearchRows\"")),
                 QStringList{QStringLiteral("0")});
        QCOMPARE(rowsOf(*db, QStringLiteral("SELECT COUNT(*) FROM \"SearchState\"")),
                 QStringList{QStringLiteral("0")});
        QCOMPARE(rowsOf(*db, QStringLiteral("SELECT \"Note\" FROM \"Notes\"")),
                 QStringList{QStringLiteral("Plans")});
        auto fresh = openDataFile(dir.filePath(QStringLiteral("fresh.mdb")));
        QCOMPARE(layoutOf(*db), layoutOf(*fresh));
    }
    // The old copy of the text is gone from the file's bytes.
    QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
    QVERIFY(!readFile(path).contains(secret.toUtf8()));
}

void tst_schema::failedStepLeavesTheFileAsItWas() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.mdb"));
    copyVersion1(path);
    QStringList before;
    {
        auto db = Database::open(path, false);
        before = layoutOf(*db) + contentsOf(*db);
    }
    {
        auto db = Database::open(path, false);
        // A view of this connection alone hides the table Business, so the
        // upgrade fails at Business's index, after making the indexes before it.
        db->execScript(QStringLiteral("CREATE TEMP VIEW \"Business\" AS SELECT 1 AS \"UserID\""));
        try {
            schema::prepare(*db);
            QFAIL("the upgrade went through");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("views may not be indexed")),
                     qPrintable(e.message()));
        }
    }
    {
        auto db = Database::open(path, false);
        QCOMPARE(schema::version(*db), 1);
        QCOMPARE(layoutOf(*db) + contentsOf(*db), before);
    }
    // Nothing is left in the way of the next start.
    QCOMPARE(schema::version(*openDataFile(path)), schema::kVersion);
}

// Makes one kind of file at `path`, as another program or a crash left it.
using Maker = std::function<void(const QString& path)>;
Q_DECLARE_METATYPE(Maker)

namespace {

void sqlScript(const QString& path, const QString& script) {
    auto db = Database::open(path);
    db->execScript(script);
}

// Leaves `path` (and its journal) as a writer killed half-way would: the
// writer keeps its connection open while its files are copied, with the
// log's shared-memory index (as a crash leaves it) or without (as a copy
// of the files to another computer does).
void crashCopy(const QString& path, const QString& setup, const QString& pending,
               bool withIndex = false) {
    QTemporaryDir scratch;
    const QString live = scratch.filePath(QStringLiteral("live.db"));
    auto db = Database::open(live);
    db->execScript(setup);
    db->execScript(pending);
    for (const char* suffix : {"", "-wal", "-journal", "-shm"})
        if ((withIndex || suffix != std::string_view("-shm")) &&
            QFile::exists(live + QLatin1String(suffix)))
            QFile::copy(live + QLatin1String(suffix), path + QLatin1String(suffix));
}

const QString kWalWriter =
    QStringLiteral("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;");

// Every file and journal in the folder, with its bytes.
QMap<QString, QByteArray> snapshot(const QString& folder) {
    QMap<QString, QByteArray> files;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
        files.insert(f.fileName(), readFile(f.absoluteFilePath()));
    return files;
}

bool isRoot() {
    return ::geteuid() == 0;
}

} // namespace

void tst_schema::foreignFilesAreRefusedUntouched_data() {
    QTest::addColumn<Maker>("make");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("reason");  // in the message of a refused file
    QTest::addColumn<QString>("notSaid"); // a reason that would be wrong

    const QString notOurs = QStringLiteral("not a Nookwell database");
    QTest::newRow("text file") << Maker([](const QString& p) {
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray("Standard Jet DB\n").repeated(300));
    }) << false << QStringLiteral("not a database file")
                               << QString();
    QTest::newRow("another program's table") << Maker([](const QString& p) {
        sqlScript(p, QStringLiteral("CREATE TABLE accounts (id INTEGER, owner TEXT)"));
    }) << false << QStringLiteral("another program's data")
                                             << QString();
    QTest::newRow("only a view") << Maker([](const QString& p) {
        sqlScript(p, QStringLiteral("CREATE VIEW v AS SELECT 1"));
    }) << false << QStringLiteral("view \"v\"")
                                 << QString();
    QTest::newRow("a table named like SQLite's own") << Maker([](const QString& p) {
        sqlScript(p, QStringLiteral("CREATE TABLE sqliteXdata (x)"));
    }) << false << QStringLiteral("sqliteXdata") << QString();
    QTest::newRow("another program's mark") << Maker([](const QString& p) {
        sqlScript(p, QStringLiteral("PRAGMA application_id = 1234"));
    }) << false << QStringLiteral("belongs to another program")
                                            << QString();
    QTest::newRow("newer Nookwell") << Maker([](const QString& p) {
        sqlScript(p, QStringLiteral("PRAGMA application_id = %1; PRAGMA user_version = %2;")
                         .arg(schema::kApplicationId)
                         .arg(schema::kVersion + 1));
    }) << false << QStringLiteral("newer version")
                                    << QString();
    QTest::newRow("newer Nookwell with an unsaved WAL") << Maker([](const QString& p) {
        crashCopy(p, kWalWriter + QStringLiteral("CREATE TABLE Users (ID)"),
                  QStringLiteral("PRAGMA application_id = %1; PRAGMA user_version = %2;")
                      .arg(schema::kApplicationId)
                      .arg(schema::kVersion + 1));
    }) << false << QStringLiteral("newer version") << QString();
    QTest::newRow("newer Nookwell crashed with an unsaved WAL") << Maker([](const QString& p) {
        crashCopy(p, kWalWriter + QStringLiteral("CREATE TABLE Users (ID)"),
                  QStringLiteral("PRAGMA application_id = %1; PRAGMA user_version = %2;")
                      .arg(schema::kApplicationId)
                      .arg(schema::kVersion + 1),
                  true);
    }) << false << QStringLiteral("newer version") << QString();
    QTest::newRow("another program crashed with a WAL") << Maker([](const QString& p) {
        crashCopy(p, kWalWriter + QStringLiteral("CREATE TABLE Users (ID)"),
                  QStringLiteral("CREATE TABLE accounts (id)"), true);
    }) << false << QStringLiteral("accounts") << QString();
    QTest::newRow("another program's WAL database") << Maker([](const QString& p) {
        crashCopy(p, kWalWriter + QStringLiteral("CREATE TABLE accounts (id)"),
                  QStringLiteral("INSERT INTO accounts VALUES (1)"));
    }) << false << QStringLiteral("accounts") << QString();
    QTest::newRow("beside a leftover rollback journal") << Maker([](const QString& p) {
        crashCopy(p,
                  QStringLiteral("PRAGMA journal_mode = DELETE; PRAGMA cache_size = 2;"
                                 "CREATE TABLE accounts (id, body);"),
                  QStringLiteral("BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                 "FROM n WHERE i < 400) INSERT INTO accounts SELECT i, "
                                 "randomblob(300) FROM n;"));
        if (!QFile::exists(p + QStringLiteral("-journal")))
            qWarning("no journal was left behind");
    }) << false << QStringLiteral("accounts") << QString();
    QTest::newRow("version 1 with an index of a later version") << Maker([](const QString& p) {
        copyVersion1(p);
        sqlScript(p, QStringLiteral("CREATE INDEX \"Business_User\" ON Business (UserID)"));
    }) << false << QStringLiteral("index \"Business_User\"") << QString();
    QTest::newRow("data version -1") << Maker([](const QString& p) {
        { auto db = openDataFile(p); }
        sqlScript(p, QStringLiteral("PRAGMA user_version = -1"));
    }) << false << QStringLiteral("may be damaged")
                                     << QStringLiteral("already exists");
    QTest::newRow("dangling link")
        << Maker([](const QString& p) { QFile::link(p + QStringLiteral(".gone"), p); }) << false
        << QStringLiteral("which does not exist") << notOurs;

    QTest::newRow("empty file") << Maker([](const QString& p) {
        QFile f(p);
        f.open(QIODevice::WriteOnly);
    }) << true << QString() << QString();
    const auto ourOwnCrashed = [](bool withIndex) {
        return Maker([withIndex](const QString& p) {
            QTemporaryDir scratch;
            const QString live = scratch.filePath(QStringLiteral("live.db"));
            auto db = openDataFile(live);
            db->execScript(QStringLiteral("PRAGMA wal_autocheckpoint = 0;"
                                          "INSERT INTO Users (Name) VALUES ('Ann')"));
            for (const char* suffix : {"", "-wal", "-shm"})
                if (withIndex || suffix != std::string_view("-shm"))
                    QFile::copy(live + QLatin1String(suffix), p + QLatin1String(suffix));
        });
    };
    QTest::newRow("our own after a crash") << ourOwnCrashed(false) << true << QString() << QString();
    QTest::newRow("our own after a crash, with the log's index")
        << ourOwnCrashed(true) << true << QString() << QString();
    QTest::newRow("journal open to others") << Maker([](const QString& p) {
        { auto db = openDataFile(p); }
        QFile f(p + QStringLiteral("-wal"));
        f.open(QIODevice::WriteOnly);
        f.setPermissions(QFileDevice::Permissions(0x6666));
    }) << true << QString() << QString();
    if (isRoot()) {
        // Only root can hand a file to another user.
        QTest::newRow("journal of another user") << Maker([](const QString& p) {
            { auto db = openDataFile(p); }
            QFile f(p + QStringLiteral("-wal"));
            f.open(QIODevice::WriteOnly);
            if (::chown(QFile::encodeName(f.fileName()).constData(), 65534, 65534) != 0)
                qWarning("chown failed");
        }) << false << QStringLiteral("another user")
                                                 << QString();
    }
}

void tst_schema::foreignFilesAreRefusedUntouched() {
    QFETCH(Maker, make);
    QFETCH(bool, accepted);
    QFETCH(QString, reason);
    QFETCH(QString, notSaid);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.mdb"));
    make(path);
    const auto before = snapshot(dir.path());
    try {
        auto db = openDataFile(path);
        QVERIFY2(accepted, "the file was accepted");
        // Accepted files are ours now: marked, complete and private.
        QCOMPARE(schema::version(*db), schema::kVersion);
        for (const QString& file : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
            QCOMPARE(QFile::permissions(dir.filePath(file)) & 0x0077, QFileDevice::Permissions());
        UserAccounts(*db).add(QStringLiteral("Bob"), QStringLiteral("x"));
    } catch (const DbError& e) {
        QVERIFY2(!accepted, qPrintable(e.message()));
        QVERIFY2(e.message().contains(path), qPrintable(e.message()));
        QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
        if (!notSaid.isEmpty())
            QVERIFY2(!e.message().contains(notSaid), qPrintable(e.message()));
        QCOMPARE(snapshot(dir.path()), before);
    }
}

void tst_schema::fileInUseByAnotherProgram() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.mdb"));
    { auto db = openDataFile(path); }
    auto other = Database::open(path, false);
    other->execScript(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;"));
    try {
        openDataFile(path);
        QFAIL("a locked file was opened");
    } catch (const DbError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("in use by another program")),
                 qPrintable(e.message()));
    }
}

void tst_schema::readOnlyFolderIsNamed() {
    if (isRoot())
        QSKIP("root writes into read-only folders");
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("ro"));
    QDir().mkpath(folder);
    { auto db = openDataFile(folder + QStringLiteral("/data.mdb")); }
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    try {
        openDataFile(folder + QStringLiteral("/data.mdb"));
        QFAIL("opened in a read-only folder");
    } catch (const DbError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("read-only")), qPrintable(e.message()));
    }
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void tst_schema::yesNoSortsTicksFirst() {
    QTemporaryDir dir;
    auto db = openDataFile(dir.filePath(QStringLiteral("data.mdb")));
    auto ins = db->prepare(QStringLiteral(
        "INSERT INTO ToDo (UserID, Name, DueDate, HighPriority) VALUES (1, ?, ?, ?)"));
    ins.bindAll({QStringLiteral("low"), QStringLiteral("01/01/2026"), schema::yesNo(false)}).run();
    ins.reset();
    ins.bindAll({QStringLiteral("high"), QStringLiteral("12/31/2026"), schema::yesNo(true)}).run();
    auto st =
        db->prepare(QStringLiteral("SELECT Name FROM ToDo ORDER BY HighPriority, DueDate ASC"));
    QVERIFY(st.next());
    QCOMPARE(st.value(0).toString(), QStringLiteral("high"));
    // Any other number is refused rather than sorting in the wrong place.
    auto bad = db->prepare(QStringLiteral("INSERT INTO ToDo (UserID, HighPriority) VALUES (1, 1)"));
    QVERIFY_THROWS_EXCEPTION(DbError, bad.run());
}

void tst_schema::fileIsPrivateAndDurable() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sub/data.mdb"));
    auto db = openDataFile(path);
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
