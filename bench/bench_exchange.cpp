// Imports as a person's largest files make them, each next to its floor
// in the same run:
//   10,000 contacts (vCard 3.0) and 10,000 events (iCalendar): items per
//   second, against the same rows written by a plain SQLite INSERT in one
//   transaction (no parsing, no search index);
//   3,653 days of Markdown files: days per second, against reading each
//   file into a QTextDocument and writing its RTF (no database).
// Run: build/bench/bench_exchange
#include "data/DataFile.h"
#include "data/Database.h"
#include "data/Session.h"
#include "exchange/Calendar.h"
#include "exchange/Contacts.h"
#include "exchange/DiaryImport.h"
#include "rtf/Rtf.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextDocument>

#include <sqlite3.h>

#include <cstdio>

using namespace nw;

namespace {

// Number of contacts and of events, each imported against its floor.
constexpr int kItems = 10000;
// Ten years of days, one Markdown file each.
constexpr int kDays = 3653;

// Converts a count and milliseconds to items per second: 10,000 in 2,500 ms gives 4,000/s. Zero
// milliseconds gives 0 instead of dividing by zero.
double perSecond(int items, qint64 ms) {
    return ms > 0 ? items * 1000.0 / double(ms) : 0;
}

// The floor: `rows` rows of `columns` texts into `table`, one prepared
// INSERT in one transaction.
qint64 plainInsert(const QString& path, const char* sql, int columns, int rows) {
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    QElapsedTimer timer;
    // The timer starts after the open, so only the transaction and inserts are timed.
    timer.start();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    for (int r = 0; r < rows; ++r) {
        // Parameter 1 is the UserID, always 99; the text columns are bound from parameter 2.
        sqlite3_bind_int64(st, 1, 99);
        for (int c = 0; c < columns; ++c) {
            // Each value differs by row and column: row 2, column 1 gives "value 63".
            const QByteArray text = QByteArray("value ") + QByteArray::number(r * 31 + c);
            // SQLITE_TRANSIENT makes SQLite copy the text, since `text` is destroyed at the end of
            // each iteration.
            sqlite3_bind_text(st, c + 2, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        sqlite3_step(st);
        // Reset lets the one prepared statement run again for the next row.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // Read after COMMIT, so writing the transaction is counted and closing is not.
    const qint64 ms = timer.elapsed();
    sqlite3_close(db);
    return ms;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.mdb"));
    Session session(openDataFile(path));
    session.logIn(UserAccounts(session.db()).add(QStringLiteral("Bench"), QStringLiteral("x")),
                  QStringLiteral("Bench"));
    const UserData data = session.data();
    const exchange::AskDuplicates add = exchange::answer(exchange::Duplicates::Add);

    QByteArray cards;
    // The vCard text is built before the timer starts, so only parsing and storing are measured.
    for (int i = 0; i < kItems; ++i)
        cards += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Person " + QByteArray::number(i) +
                 "\r\nTEL;TYPE=CELL:555-" + QByteArray::number(1000 + i) + "\r\nEMAIL:p" +
                 QByteArray::number(i) +
                 "@example.org\r\nBDAY:--10-09\r\nADR;TYPE=HOME:;;1 Main St;Town;;12345;\r\n"
                 "END:VCARD\r\n";
    QElapsedTimer timer;
    timer.start();
    exchange::importContacts(data, cards, add);
    const qint64 contactsMs = timer.elapsed();

    QByteArray events = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Bench//EN\r\n";
    // Start dates cycle through the 365 days of 2030 at 09:30: i = 5 gives 20300106T093000. Every
    // fourth event repeats weekly with an interval of 2.
    for (int i = 0; i < kItems; ++i)
        events += "BEGIN:VEVENT\r\nUID:e" + QByteArray::number(i) + "@bench\r\nDTSTART:2030" +
                  QDate(2030, 1, 1).addDays(i % 365).toString(QStringLiteral("MMdd")).toLatin1() +
                  "T093000\r\nSUMMARY:Event " + QByteArray::number(i) +
                  (i % 4 == 0 ? "\r\nRRULE:FREQ=WEEKLY;INTERVAL=2" : "") + "\r\nEND:VEVENT\r\n";
    events += "END:VCALENDAR\r\n";
    timer.restart();
    exchange::importCalendar(data, events, add);
    const qint64 eventsMs = timer.elapsed();

    // The program's own write path alone: the same rows through UserData,
    // search index included, no parsing.
    namespace A = tbl::AddressBook;
    // The same 10,000 contacts go into the same data file through UserData::add, in one
    // transaction, beside the rows already imported.
    timer.restart();
    {
        Transaction unit(session.db());
        for (int i = 0; i < kItems; ++i)
            data.add(A::table, {{A::Name, QStringLiteral("Person %1").arg(i)},
                                {A::Mobile, QStringLiteral("555-%1").arg(1000 + i)},
                                {A::Email, QStringLiteral("p%1@example.org").arg(i)},
                                {A::BirthDay, QStringLiteral("9/12")},
                                {A::Address, QStringLiteral("1 Main St\nTown\n12345")}});
        unit.commit();
    }
    const qint64 contactsRows = timer.elapsed();

    // The floor tables live in their own file, created and closed here so each plainInsert reopens
    // them fresh.
    const QString floorPath = dir.filePath(QStringLiteral("floor.db"));
    {
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(floorPath).constData(), &db);
        sqlite3_exec(db,
                     "CREATE TABLE c (ID INTEGER PRIMARY KEY, UserID INTEGER, Name TEXT, Mobile "
                     "TEXT, Email TEXT, BirthDay TEXT, Address TEXT, UID TEXT);"
                     "CREATE TABLE r (ID INTEGER PRIMARY KEY, UserID INTEGER, Date TEXT, Time "
                     "TEXT, Reminder TEXT, Period TEXT, UID TEXT);",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    // Six text columns after UserID, matching the seven placeholders.
    const qint64 contactsFloor =
        plainInsert(floorPath,
                    "INSERT INTO c (UserID, Name, Mobile, Email, BirthDay, Address, UID) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?)",
                    6, kItems);
    // Five text columns after UserID for the event rows.
    const qint64 eventsFloor =
        plainInsert(floorPath,
                    "INSERT INTO r (UserID, Date, Time, Reminder, Period, UID) "
                    "VALUES (?, ?, ?, ?, ?, ?)",
                    5, kItems);

    const QString folder = dir.filePath(QStringLiteral("days"));
    QDir().mkpath(folder);
    QList<QByteArray> texts;
    // Day d has d % 3 + 1 paragraphs and is named by its ISO date counted from 2015-01-01: d = 31
    // gives 2015-02-01.md.
    for (int d = 0; d < kDays; ++d) {
        QByteArray text = "# Day " + QByteArray::number(d) + "\n\n";
        for (int p = 0; p <= d % 3; ++p)
            text += "Walked **" + QByteArray::number(d % 97) +
                    "** miles by the *river* and "
                    "wrote it down.\n\n- bread\n- tea\n\n";
        // The texts are kept in memory so the floor converts the same content without reading
        // files.
        texts << text;
        QFile file(QDir(folder).filePath(QDate(2015, 1, 1).addDays(d).toString(Qt::ISODate) +
                                         QStringLiteral(".md")));
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
    }
    timer.restart();
    exchange::importDiaryFolder(data, folder, exchange::answer(exchange::Clash::Append), {});
    const qint64 daysMs = timer.elapsed();
    timer.restart();
    // The floor turns each text into RTF through QTextDocument, with no file reads and no
    // database.
    for (const QByteArray& text : std::as_const(texts)) {
        QTextDocument doc;
        doc.setMarkdown(QString::fromUtf8(text));
        const QString rtf = rtf::write(doc);
        Q_UNUSED(rtf)
    }
    const qint64 daysFloor = timer.elapsed();

    // Header for the two rate columns.
    std::printf("%-34s %12s %12s\n", "", "Nookwell", "floor");
    std::printf("%-34s %10.0f/s %10.0f/s   (floor: plain SQLite INSERT)\n",
                "10,000 contacts (vCard 3.0)", perSecond(kItems, contactsMs),
                perSecond(kItems, contactsFloor));
    // This row reuses the import's rate and compares it with the UserData::add timing rather than
    // raw SQLite.
    std::printf("%-34s %10.0f/s %10.0f/s   (floor: the same rows through UserData::add)\n",
                "10,000 contacts (vCard 3.0)", perSecond(kItems, contactsMs),
                perSecond(kItems, contactsRows));
    std::printf("%-34s %10.0f/s %10.0f/s   (floor: plain SQLite INSERT)\n",
                "10,000 events (iCalendar)", perSecond(kItems, eventsMs),
                perSecond(kItems, eventsFloor));
    std::printf("%-34s %10.0f/s %10.0f/s   (floor: Markdown to RTF, no database)\n",
                "3,653 Markdown days", perSecond(kDays, daysMs), perSecond(kDays, daysFloor));
    return 0;
}
