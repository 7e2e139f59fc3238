#include "data/Schema.h"

#include "data/Database.h"

#include <optional>
#include <string_view>
#include <utility>

namespace nw {

namespace {

// Each step changes the layout of an older file into the next version's.
// A step that has shipped is never edited: files in use were made by it.
// A change is a new step at the end of kSteps, and kVersion its number.
// A step is written for SQLite; on a server its statements are mapped to
// the server's types (SchemaNaming::inOwnTypes), or, where SQLite's own kind of object
// has no counterpart, the step gives the server's statements itself.
struct Step {
    int version;
    std::span<const std::string_view> statements;
    std::span<const std::string_view> serverStatements = {};
};

// Version 1, as the first release wrote it. Yes/no columns keep -1 and 0
// only; AUTOINCREMENT: a new row's ID is always above every ID ever given,
// so the newest row is also the last in ID order.
constexpr std::string_view kVersion1[] = {
    R"(CREATE TABLE "Users" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT, "Name" TEXT, )"
    R"("Password" TEXT))",
    R"(CREATE TABLE "Reminders" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT, "UserID" INTEGER, )"
    R"("Date" TEXT, "Time" TEXT, "Reminder" TEXT, "Period" TEXT, "Type" INTEGER, )"
    R"("ToDoID" INTEGER))",
    R"(CREATE TABLE "ToDo" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT, "UserID" INTEGER, )"
    R"("Name" TEXT, "Description" TEXT, "Status" INTEGER, "DueDate" TEXT, "DueTime" TEXT, )"
    R"("PercentCompleted" TEXT, "HighPriority" INTEGER NOT NULL DEFAULT 0 )"
    R"(CHECK ("HighPriority" IN (0, -1))))",
    R"(CREATE TABLE "Notes" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT, "UserID" INTEGER, )"
    R"("Note" TEXT))",
    R"(CREATE TABLE "AddressBook" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT, "UserID" INTEGER, )"
    R"("Name" TEXT, "Address" TEXT, "HomePhone" TEXT, "BusinessPhone" TEXT, "Mobile" TEXT, )"
    R"("Fax" TEXT, "Email" TEXT, "WebSite" TEXT, "Nickname" TEXT, "BirthDay" TEXT, )"
    R"("Aniversary" TEXT))",
    R"(CREATE TABLE "DailyDiary" ("UserID" INTEGER, "Date" TEXT, "Entry" TEXT, "Notes" TEXT, )"
    R"("Rating" INTEGER))",
    R"(CREATE TABLE "FreeFormFolder" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT, )"
    R"("UserID" INTEGER, "FolderName" TEXT))",
    R"(CREATE TABLE "FreeFormItems" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT, )"
    R"("UserID" INTEGER, "FolderID" INTEGER, "ItemName" TEXT, "Entry" TEXT))",
    R"(CREATE TABLE "PublicDiary" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT, "UserID" INTEGER, )"
    R"("UserName" TEXT, "Date" DATETIME, "Entry" TEXT))",
    R"(CREATE TABLE "Biography" ("UserID" INTEGER, "Entry" TEXT))",
    R"(CREATE TABLE "Ideas" ("UserID" INTEGER, "Entry" TEXT))",
    R"(CREATE TABLE "Thoughts" ("UserID" INTEGER, "Entry" TEXT))",
    R"(CREATE TABLE "Passwords" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT, "UserID" INTEGER, )"
    R"("Title" TEXT, "Username" TEXT, "Password" TEXT, "Website" TEXT, "Details" TEXT))",
    R"(CREATE TABLE "Expenses" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT, "UserID" INTEGER, )"
    R"("Date" TEXT, "ExpenseList" TEXT, "Total" TEXT))",
    R"(CREATE TABLE "Insurance" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT, "UserID" INTEGER, )"
    R"("Company" TEXT, "Type" TEXT, "MaturityDate" TEXT, "Amount" TEXT, "Plan" TEXT, )"
    R"("Agent" TEXT))",
    R"(CREATE TABLE "PhotoAlbum" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT, "UserID" INTEGER, )"
    R"("Title" TEXT, "Details" TEXT, "Photo" BLOB))",
    R"(CREATE TABLE "Recepies" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT, "UserID" INTEGER, )"
    R"("Name" TEXT, "CookingTime" TEXT, "Ingradients" TEXT, "Procedure" TEXT))",
    R"(CREATE TABLE "WWW" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT, "UserID" INTEGER, )"
    R"("Name" TEXT, "URL" TEXT, "Rating" INTEGER, "Details" TEXT))",
    R"(CREATE TABLE "Business" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT, "UserID" INTEGER, )"
    R"("Title" TEXT, "Details" TEXT))",
    R"(CREATE TABLE "Intresting" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT, "UserID" INTEGER, )"
    R"("Title" TEXT, "Details" TEXT))",
    R"(CREATE INDEX "Reminders_UserDate" ON "Reminders" ("UserID", "Date"))",
    R"(CREATE INDEX "DailyDiary_UserDate" ON "DailyDiary" ("UserID", "Date"))",
};

// Every list of a user's rows asks for "UserID" = ?: an index on the owner
// of each table whose owner leads no index yet, so that one user's list
// does not read every user's rows. A folder's items are found by owner and
// folder together.
constexpr std::string_view kVersion2[] = {
    R"(CREATE INDEX "ToDo_User" ON "ToDo" ("UserID"))",
    R"(CREATE INDEX "Notes_User" ON "Notes" ("UserID"))",
    R"(CREATE INDEX "AddressBook_User" ON "AddressBook" ("UserID"))",
    R"(CREATE INDEX "FreeFormFolder_User" ON "FreeFormFolder" ("UserID"))",
    R"(CREATE INDEX "FreeFormItems_UserFolder" ON "FreeFormItems" ("UserID", "FolderID"))",
    R"(CREATE INDEX "PublicDiary_User" ON "PublicDiary" ("UserID"))",
    R"(CREATE INDEX "Biography_User" ON "Biography" ("UserID"))",
    R"(CREATE INDEX "Ideas_User" ON "Ideas" ("UserID"))",
    R"(CREATE INDEX "Thoughts_User" ON "Thoughts" ("UserID"))",
    R"(CREATE INDEX "Passwords_User" ON "Passwords" ("UserID"))",
    R"(CREATE INDEX "Expenses_User" ON "Expenses" ("UserID"))",
    R"(CREATE INDEX "Insurance_User" ON "Insurance" ("UserID"))",
    R"(CREATE INDEX "PhotoAlbum_User" ON "PhotoAlbum" ("UserID"))",
    R"(CREATE INDEX "Recepies_User" ON "Recepies" ("UserID"))",
    R"(CREATE INDEX "WWW_User" ON "WWW" ("UserID"))",
    R"(CREATE INDEX "Business_User" ON "Business" ("UserID"))",
    R"(CREATE INDEX "Intresting_User" ON "Intresting" ("UserID"))",
};

// Reminders due while the program was closed ring at the next login: the
// moment each user's reminders were last checked.
constexpr std::string_view kVersion3[] = {
    R"(ALTER TABLE "Users" ADD COLUMN "AlarmsChecked" TEXT)",
};

// Each user's vault key, wrapped under that user's password.
constexpr std::string_view kVersion4[] = {
    R"(ALTER TABLE "Users" ADD COLUMN "VaultKey" TEXT)",
};

// The full-text index of what the users wrote: the index itself (its rowid
// is the ID of its row in SearchRows), what each indexed row is, and
// whether the index has been filled from the rows that were there before.
constexpr std::string_view kVersion5[] = {
    R"(CREATE TABLE "SearchRows" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT, "UserID" INTEGER, )"
    R"("Source" TEXT, "RowKey" TEXT, "Date" TEXT))",
    R"(CREATE UNIQUE INDEX "SearchRows_Row" ON "SearchRows" ("Source", "RowKey", "UserID"))",
    R"(CREATE INDEX "SearchRows_User" ON "SearchRows" ("UserID"))",
    R"(CREATE VIRTUAL TABLE "SearchIndex" USING fts5("Title", "Body", )"
    R"(tokenize = 'unicode61 remove_diacritics 2', prefix = '2 3'))",
    R"(CREATE TABLE "SearchState" ("Built" INTEGER))",
};

// On a server the index is the server's own full-text search: the words
// of each row (found by the program as it finds them in a query) without
// accents, any case, each row's title and body beside them for snippets.
constexpr std::string_view kVersion5Server[] = {
    R"(CREATE TABLE "SearchRows" ("ID" BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, )"
    R"("UserID" BIGINT, "Source" TEXT, "RowKey" TEXT, "Date" TEXT))",
    R"(CREATE UNIQUE INDEX "SearchRows_Row" ON "SearchRows" ("Source", "RowKey", "UserID"))",
    R"(CREATE INDEX "SearchRows_User" ON "SearchRows" ("UserID"))",
    R"(CREATE EXTENSION IF NOT EXISTS unaccent)",
    R"(CREATE TEXT SEARCH CONFIGURATION "NookwellWords" (COPY = pg_catalog.simple))",
    R"(ALTER TEXT SEARCH CONFIGURATION "NookwellWords" ALTER MAPPING FOR asciiword, word, )"
    R"(numword, asciihword, hword, numhword, hword_asciipart, hword_part, hword_numpart )"
    R"(WITH unaccent, simple)",
    R"(CREATE TABLE "SearchIndex" ("ID" BIGINT PRIMARY KEY, "Title" TEXT, "Body" TEXT, )"
    R"("Words" TSVECTOR))",
    R"(CREATE INDEX "SearchIndex_Words" ON "SearchIndex" USING GIN ("Words"))",
    R"(CREATE TABLE "SearchState" ("Built" BIGINT))",
};

// Each row's version, raised by every change: a save on one computer can
// tell that another computer changed the row since it was read. A row
// starts at 1, so a page that was not there when it was read (0) differs.
constexpr std::string_view kVersion6[] = {
    R"(ALTER TABLE "Reminders" ADD COLUMN "RowVersion" INTEGER NOT NULL DEFAULT 1)",
    R"(ALTER TABLE "ToDo" ADD COLUMN "RowVersion" INTEGER NOT NULL DEFAULT 1)",
    R"(ALTER TABLE "Notes" ADD COLUMN "RowVersion" INTEGER NOT NULL DEFAULT 1)",
    R"(ALTER TABLE "AddressBook" ADD COLUMN "RowVersion" INTEGER NOT NULL DEFAULT 1)",
    R"(ALTER TABLE "DailyDiary" ADD COLUMN "RowVersion" INTEGER NOT NULL DEFAULT 1)",
    R"(ALTER TABLE "FreeFormFolder" ADD COLUMN "RowVersion" INTEGER NOT NULL DEFAULT 1)",
    R"(ALTER TABLE "FreeFormItems" ADD COLUMN "RowVersion" INTEGER NOT NULL DEFAULT 1)",
    R"(ALTER TABLE "PublicDiary" ADD COLUMN "RowVersion" INTEGER NOT NULL DEFAULT 1)",
    R"(ALTER TABLE "Biography" ADD COLUMN "RowVersion" INTEGER NOT NULL DEFAULT 1)",
    R"(ALTER TABLE "Ideas" ADD COLUMN "RowVersion" INTEGER NOT NULL DEFAULT 1)",
    R"(ALTER TABLE "Thoughts" ADD COLUMN "RowVersion" INTEGER NOT NULL DEFAULT 1)",
    R"(ALTER TABLE "Passwords" ADD COLUMN "RowVersion" INTEGER NOT NULL DEFAULT 1)",
    R"(ALTER TABLE "Expenses" ADD COLUMN "RowVersion" INTEGER NOT NULL DEFAULT 1)",
    R"(ALTER TABLE "Insurance" ADD COLUMN "RowVersion" INTEGER NOT NULL DEFAULT 1)",
    R"(ALTER TABLE "PhotoAlbum" ADD COLUMN "RowVersion" INTEGER NOT NULL DEFAULT 1)",
    R"(ALTER TABLE "Recepies" ADD COLUMN "RowVersion" INTEGER NOT NULL DEFAULT 1)",
    R"(ALTER TABLE "WWW" ADD COLUMN "RowVersion" INTEGER NOT NULL DEFAULT 1)",
    R"(ALTER TABLE "Business" ADD COLUMN "RowVersion" INTEGER NOT NULL DEFAULT 1)",
    R"(ALTER TABLE "Intresting" ADD COLUMN "RowVersion" INTEGER NOT NULL DEFAULT 1)",
};

// The index keeps the words alone, no second copy of the text (titles and
// snippets are made from the rows): made anew, empty, and filled from the
// rows at the next start. Each entry keeps a hash of the text it was
// indexed with, by which a save that changed nothing is told and a row's
// text read again is known to be the one indexed.
constexpr std::string_view kVersion7[] = {
    R"(DROP TABLE "SearchIndex")",
    R"(CREATE VIRTUAL TABLE "SearchIndex" USING fts5("Title", "Body", content='', )"
    R"(tokenize = 'unicode61 remove_diacritics 2', prefix = '2 3'))",
    R"(DELETE FROM "SearchRows")",
    R"(DELETE FROM "SearchState")",
    R"(ALTER TABLE "SearchRows" ADD COLUMN "Digest" INTEGER)",
};

// On a server the words stay where they are; the copy of the text beside
// them goes. Entries without a hash are indexed again when next saved.
constexpr std::string_view kVersion7Server[] = {
    R"(ALTER TABLE "SearchIndex" DROP COLUMN "Title", DROP COLUMN "Body")",
    R"(ALTER TABLE "SearchRows" ADD COLUMN "Digest" BIGINT)",
};

// What came from a calendar or address book file keeps the UID it had
// there (and what goes out gets one), so the same file imported again is
// known by it.
constexpr std::string_view kVersion8[] = {
    R"(ALTER TABLE "Reminders" ADD COLUMN "UID" TEXT)",
    R"(ALTER TABLE "ToDo" ADD COLUMN "UID" TEXT)",
    R"(ALTER TABLE "AddressBook" ADD COLUMN "UID" TEXT)",
};

// A snoozed alarm rings again at its own moment, on every computer of the
// household and after a restart; the reminder it came from goes on as if
// never snoozed. A new day's page may start from the user's template for
// its weekday (0: every day, 1 Monday … 7 Sunday).
constexpr std::string_view kVersion9[] = {
    R"(CREATE TABLE "Snoozes" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT, "UserID" INTEGER, )"
    R"("ReminderID" INTEGER, "Date" TEXT, "Time" TEXT, "Reminder" TEXT, )"
    R"("RowVersion" INTEGER NOT NULL DEFAULT 1))",
    R"(CREATE TABLE "DiaryTemplates" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT, )"
    R"("UserID" INTEGER, "Weekday" INTEGER, "Entry" TEXT, )"
    R"("RowVersion" INTEGER NOT NULL DEFAULT 1))",
    R"(CREATE INDEX "Snoozes_User" ON "Snoozes" ("UserID"))",
    R"(CREATE INDEX "DiaryTemplates_User" ON "DiaryTemplates" ("UserID", "Weekday"))",
};

// Run in this order from the file's version up, in the one transaction that
// opens the file.
constexpr Step kSteps[] = {
    {1, kVersion1}, {2, kVersion2}, {3, kVersion3}, {4, kVersion4}, {5, kVersion5, kVersion5Server},
    {6, kVersion6}, {7, kVersion7, kVersion7Server}, {8, kVersion8}, {9, kVersion9},
};

constexpr bool numberedUpToVersion() {
    int expected = 1;
    for (const Step& step : kSteps)
        if (step.version != expected++)
            return false;
    return expected - 1 == schema::kVersion;
}
static_assert(numberedUpToVersion(), "steps are numbered 1, 2, ... and the last is kVersion");

QString text(std::string_view sql) {
    return QString::fromLatin1(sql.data(), qsizetype(sql.size()));
}

QStringList statementsOf(const Step& step, const SchemaNaming& naming) {
    QStringList all;
    if (naming.takesServerStatements() && !step.serverStatements.empty()) {
        for (std::string_view sql : step.serverStatements)
            all << text(sql);
        return all;
    }
    for (std::string_view sql : step.statements)
        all << naming.inOwnTypes(text(sql));
    return all;
}

// The object a step's statement makes, or nothing for one that makes none.
std::optional<schema::SchemaObject> madeBy(std::string_view sql) {
    constexpr std::pair<std::string_view, const char*> kMakers[] = {
        {R"(CREATE TABLE ")", "table"},        {R"(CREATE INDEX ")", "index"},
        {R"(CREATE UNIQUE INDEX ")", "index"}, {R"(CREATE VIEW ")", "view"},
        {R"(CREATE TRIGGER ")", "trigger"},    {R"(CREATE VIRTUAL TABLE ")", "table"},
    };
    for (const auto& [start, type] : kMakers)
        if (sql.starts_with(start)) {
            sql.remove_prefix(start.size());
            return schema::SchemaObject{QString::fromLatin1(type),
                                        text(sql.substr(0, sql.find('"')))};
        }
    return std::nullopt;
}

// The version whose objects a file may hold: a file not yet marked as ours,
// or too new to open, is judged by the newest.
qint64 versionOf(const schema::FileFacts& facts) {
    return facts.appId == schema::kApplicationId && facts.version <= schema::kVersion
               ? facts.version
               : schema::kVersion;
}

} // namespace

namespace schema {

std::span<const Table> tables() {
    return tbl::kAll;
}

int version(Database& db) {
    return int(db.storedMarks().second);
}

bool isOurs(const SchemaObject& object, qint64 version) {
    const QString& name = object.name;
    const SchemaNaming* naming = object.naming;
    if (naming && naming->keepsMarksIn(object.type, name))
        return true;
    // SQLite's own bookkeeping, named exactly as SQLite names it.
    if (name == QLatin1String("sqlite_sequence") ||
        name.startsWith(QLatin1String("sqlite_autoindex_")) ||
        name.startsWith(QLatin1String("sqlite_stat")))
        return true;
    for (const Step& step : kSteps) {
        if (step.version > version)
            break;
        const auto statements =
            naming && naming->takesServerStatements() && !step.serverStatements.empty()
                ? step.serverStatements
                : step.statements;
        for (std::string_view sql : statements) {
            const auto made = madeBy(sql);
            if (made && made->type == object.type && made->name == name)
                return true;
            if (made && naming &&
                naming->comesWith(object.type, name, made->type, made->name, sql))
                return true;
        }
    }
    return false;
}

FileFacts readFacts(Database& db) {
    FileFacts facts;
    std::tie(facts.appId, facts.version) = db.storedMarks();
    const SchemaNaming& naming = db.schemaNaming();
    for (const auto& [type, name] : db.storedObjects())
        facts.objects << SchemaObject{type, name, &naming};
    return facts;
}

QString refusal(const FileFacts& facts) {
    QStringList foreign;
    for (const SchemaObject& object : facts.objects)
        if (!isOurs(object, versionOf(facts)))
            foreign << QStringLiteral("%1 \"%2\"").arg(object.type, object.name);
    if (facts.appId != 0 && facts.appId != kApplicationId)
        return QStringLiteral("it belongs to another program.");
    if (facts.appId == 0) {
        // A file that is not yet marked is adopted only when it is empty.
        if (!facts.objects.isEmpty() || facts.version != 0)
            return QStringLiteral("it holds another program's data (%1).")
                .arg(foreign.isEmpty() ? QStringLiteral("data version %1").arg(facts.version)
                                       : foreign.join(QStringLiteral(", ")));
        return {};
    }
    if (facts.version > kVersion)
        return QStringLiteral("it was written by a newer version of Nookwell (data version %1; "
                              "this program knows version %2 and older).")
            .arg(facts.version)
            .arg(kVersion);
    if (facts.version < 1)
        return QStringLiteral("its data version (%1) is not one any Nookwell writes; the file "
                              "may be damaged.")
            .arg(facts.version);
    if (!foreign.isEmpty())
        return QStringLiteral("it also holds another program's data (%1).")
            .arg(foreign.join(QStringLiteral(", ")));
    return {};
}

void prepare(Database& db) {
    // A step may rewrite or index every row of a large household's data.
    const LongWork longWork(db);
    // The version the file is at; throws for a file that is not ours.
    auto stored = [&db] {
        const FileFacts facts = readFacts(db);
        const QString refused = refusal(facts);
        if (!refused.isEmpty())
            throw DbError(db.path() + QStringLiteral(" cannot be used: ") + refused,
                          DbError::Kind::NotADatabase);
        return facts.appId == 0 ? 0 : facts.version;
    };
    const qint64 before = stored();

    db.settle();
    if (before == kVersion)
        return;

    Transaction tx(db);
    db.lockForUpgrade(kApplicationId);
    // Read again under the write lock: another copy of the program may have
    // upgraded the file in the meantime.
    const qint64 current = stored();
    for (const Step& step : kSteps)
        if (step.version > current)
            for (const QString& sql : statementsOf(step, db.schemaNaming()))
                db.execScript(sql);
    db.storeMarks(kApplicationId, kVersion);
    tx.commit();
}

} // namespace schema
} // namespace nw
