// Days written in other programs, into the daily diary: dated text and
// Markdown files, journal month files, and what becomes of days that have
// a page already.
#include "diaries/store/DailyDiaryStore.h"
#include "exchange/DiaryImport.h"
#include "rtf/Rtf.h"
#include "support/TempData.h"

#include <QDir>
#include <QImage>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

using namespace nw;
using namespace nw::exchange;

namespace {

// Creates the parent folders first, so nested names such as "2023/2023-12-31.md" can be written. A
// failed open records the failure and returns from this helper only, so the calling test carries
// on.
void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The stored page's entry as the diary shows it.
void readEntry(const DailyDiaryStore& store, const QDate& day, QTextDocument& doc) {
    // The failure message is the ISO day, so a missing page names the date it was looked for on.
    // The entry must be RTF before it is read into the document.
    const std::optional<DayPage> page = store.page(day);
    QVERIFY2(page, qPrintable(day.toString(Qt::ISODate)));
    QVERIFY(rtf::isRtf(page->entry));
    rtf::read(page->entry, doc);
}

// A missing page gives "(no page)" rather than failing here, so the caller's QCOMPARE shows which
// day is absent next to the text it expected.
QString entryText(const DailyDiaryStore& store, const QDate& day) {
    const std::optional<DayPage> page = store.page(day);
    return page ? rtf::toPlainText(page->entry) : QStringLiteral("(no page)");
}

// Turns plain text into the stored RTF form, so existing pages can be set up the way the diary
// itself saves them.
QString rtfOf(const QString& text) {
    QTextDocument doc;
    doc.setPlainText(text);
    return rtf::write(doc);
}

// An AskClash that warns and answers nothing. The clashes test shows that an empty answer cancels
// the whole import, so any test using never() fails at QVERIFY(report) if a clash is ever raised.
AskClash never() {
    return [](const QDate& day) {
        qWarning("asked about %s", qPrintable(day.toString(Qt::ISODate)));
        return std::optional<ClashAnswer>();
    };
}

// The one format the checked word must have. Plain means none of the others. Heading means bold
// and in a larger size than the word "body".
enum class Look { Plain, Bold, Italic, Underline, Strike, Bullet, Heading };

} // namespace

// Registers Look with the meta-type system, so it can be a column in addColumn and be read with
// QFETCH.
Q_DECLARE_METATYPE(Look)

class tst_diaryimport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formattingIsKept_data();
    void formattingIsKept();
    void aFolderOfMonthsAndDays();
    void longLinesOfMarksWithoutEnd();
    void markdownPictures();
    void clashes_data();
    void clashes();
    void cancelledProgressStoresNothing();
    void theNewPagePromptIsReplacedWithoutAsking();
    void anotherUsersPagesAreUntouched();
    void foldersWithoutDaysAreRefused_data();
    void foldersWithoutDaysAreRefused();
};

// Each row is one file in the day folder, the word to look for in the imported page, the format it
// must carry, and the page's whole plain text.
void tst_diaryimport::formattingIsKept_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("word");
    QTest::addColumn<Look>("look");
    QTest::addColumn<QString>("text");

    const auto md = [](const char* row, const char* content, const char* word, Look look,
                       const char* text) {
        // Every Markdown row uses the same date, 2024-03-15, because that is the day
        // formattingIsKept reads back.
        QTest::newRow(row) << QStringLiteral("2024-03-15.md") << QByteArray(content)
                           << QString::fromUtf8(word) << look << QString::fromUtf8(text);
    };
    md("md bold", "Some **strong** words\n", "strong", Look::Bold, "Some strong words");
    md("md italic", "_slanted_ body\n", "slanted", Look::Italic, "slanted body");
    md("md list", "- one\n- two\n", "two", Look::Bullet, "one\ntwo");
    md("md heading", "# Trip\n\nbody text\n", "Trip", Look::Heading, "Trip\nbody text");
    md("md plain", "just body\n", "body", Look::Plain, "just body");
    // The longer ".markdown" ending is read as Markdown too, and a file with no final line end
    // still imports.
    QTest::newRow("markdown ending")
        << QStringLiteral("2024-03-15.markdown") << QByteArray("**firm** body")
        << QStringLiteral("firm") << Look::Bold << QStringLiteral("firm body");
    // A .txt day file is not Markdown. The stars stay as typed, the word stays plain and the blank
    // line between paragraphs is kept.
    QTest::newRow("text keeps marks as typed")
        << QStringLiteral("2024-03-15.txt") << QByteArray("**stays**\n\nbody\n")
        << QStringLiteral("stays") << Look::Plain << QStringLiteral("**stays**\n\nbody");
    // An upper-case ending is still accepted. CRLF becomes a single line break, and the leading
    // empty line and the trailing line end are dropped, so "\r\none\r\n\r\ntwo\r\n" reads as
    // "one\n\ntwo".
    QTest::newRow("text's line ends")
        << QStringLiteral("2024-03-15.TXT") << QByteArray("\r\none\r\n\r\ntwo\r\n")
        << QStringLiteral("two") << Look::Plain << QStringLiteral("one\n\ntwo");
    // The byte 0xE9 is not valid UTF-8 on its own. It is read as Latin-1 and becomes é.
    QTest::newRow("text in Latin-1")
        << QStringLiteral("2024-03-15.txt") << QByteArray("caf\xe9 body") << QStringLiteral("body")
        << Look::Plain << QStringLiteral("caf\u00e9 body");

    // A journal's month file: the day's text in txt2tags.
    const auto month = [](const char* row, const char* text, const char* word, Look look,
                          const char* shown) {
        // The file name gives the year and month and the key gives the day, so "15:" in
        // 2024-03.txt is 2024-03-15. The text sits inside a quoted string, so the "\\n" in these
        // rows reaches the file as a backslash-n escape and shows as a line break.
        QTest::newRow(row) << QStringLiteral("2024-03.txt")
                           << (QByteArray("15: {text: \"") + text + "\"}\n")
                           << QString::fromUtf8(word) << look << QString::fromUtf8(shown);
    };
    month("journal bold", "**firm** body", "firm", Look::Bold, "firm body");
    // In txt2tags, "//" marks italic, "__" marks underline and "--" marks strike-out, where
    // Markdown would use other marks.
    month("journal italic", "//soft// body", "soft", Look::Italic, "soft body");
    month("journal underline", "__under__ body", "under", Look::Underline, "under body");
    month("journal strike", "--gone-- body", "gone", Look::Strike, "gone body");
    // Lines starting with "- " become a disc-bullet list. formattingIsKept checks the disc style.
    month("journal list", "- one\\n- two", "two", Look::Bullet, "one\ntwo");
    month("journal heading", "= Trip =\\nbody", "Trip", Look::Heading, "Trip\nbody");
    // A second-level title, written with double equals signs, is a heading just like the first
    // level.
    month("journal second title", "== Part ==\\nbody", "Part", Look::Heading, "Part\nbody");
    // Link markup is not turned into a link. The brackets and the address stay in the text as
    // typed.
    month("journal link", "[Site http://example.org] body", "example", Look::Plain,
          "[Site http://example.org] body");
    // Two addresses on one line must not be read as one marked span. The word between them stays
    // plain.
    month("journal addresses", "see http://a.org and http://b.org", "and", Look::Plain,
          "see http://a.org and http://b.org");
    // Marks with a space just inside them are not formatting, so the stars stay and "b" stays
    // plain.
    month("journal blank inside marks", "a ** b ** c", "b", Look::Plain, "a ** b ** c");
    // A line made only of equals signs is no heading. It is kept as text, and the next line is
    // plain.
    month("journal rule", "====================\\nbody", "body", Look::Plain,
          "====================\nbody");
    // The marks around "y" are removed, and the formatting ends there: the "z" after it must stay
    // plain.
    month("journal bold in a line", "x **y** z", "z", Look::Plain, "x y z");
}

void tst_diaryimport::formattingIsKept() {
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, word);
    QFETCH(Look, look);
    QFETCH(QString, text);
    nwtest::TempData data;
    data.logInAs(QStringLiteral("Ann"));
    const QString folder = data.path(QStringLiteral("days"));
    write(QDir(folder).filePath(file), content);

    const std::optional<Report> report =
        importDiaryFolder(data.session().data(), folder, never(), {});
    QVERIFY(report);
    // An empty lines list means nothing was reported as dropped or skipped. On failure the message
    // prints the whole report.
    QVERIFY2(report->lines.isEmpty(), qPrintable(report->text()));
    QCOMPARE(report->imported, 1);
    const DailyDiaryStore store(data.session().data());
    QTextDocument doc;
    readEntry(store, QDate(2024, 3, 15), doc);
    QCOMPARE(doc.toPlainText(), text);
    const QTextCursor found = doc.find(word);
    QVERIFY(!found.isNull());
    const QTextCharFormat format = found.charFormat();
    // Any weight above Medium counts as bold. Heading rows must be bold as well as larger.
    const bool bold = format.fontWeight() > QFont::Medium;
    QCOMPARE(bold, look == Look::Bold || look == Look::Heading);
    QCOMPARE(format.fontItalic(), look == Look::Italic);
    QCOMPARE(format.fontUnderline(), look == Look::Underline);
    QCOMPARE(format.fontStrikeOut(), look == Look::Strike);
    // The list is looked up on the block that holds the found word, so in "one\ntwo" the second
    // item is the one checked.
    const QTextList* list = found.block().textList();
    QCOMPARE(list != nullptr, look == Look::Bullet);
    if (list)
        QCOMPARE(list->format().style(), QTextListFormat::ListDisc);
    // For heading rows the title's point size must exceed that of "body", a word every heading row
    // contains.
    if (look == Look::Heading)
        QVERIFY(format.fontPointSize() >
                doc.find(QStringLiteral("body")).charFormat().fontPointSize());
}

// 2024-02.txt holds the 28th inline and the 29th as a block literal. It also holds 30 (no such day
// in 2024), 27 (tags but no text) and "lunch" (not a day), and each of these is skipped by its own
// name. 2024-03.txt is malformed and 2024-13.txt has no month, so each is skipped as a whole file.
void tst_diaryimport::aFolderOfMonthsAndDays() {
    nwtest::TempData data;
    data.logInAs(QStringLiteral("Ann"));
    const QDir folder(data.path(QStringLiteral("journal")));
    write(folder.filePath(QStringLiteral("2024-02.txt")),
          "28: {text: \"Leap eve\"}\n29:\n  text: |\n    Leap day\n30: {text: \"Never\"}\n"
          "27: {Tags: {walk: null}}\nlunch: {text: \"x\"}\n");
    write(folder.filePath(QStringLiteral("2024-03.txt")), "15: {text: [unclosed\n");
    write(folder.filePath(QStringLiteral("2024-13.txt")), "1: {text: \"No month\"}\n");
    write(folder.filePath(QStringLiteral("2024-04.txt")), "1: {text: \"April\"}\n");
    write(folder.filePath(QStringLiteral("2024-04-01.md")), "**Also** April\n");
    write(folder.filePath(QStringLiteral("2024-02-30.txt")), "Never either\n");
    // One level down is read; deeper, and other names, are not.
    write(folder.filePath(QStringLiteral("2023/2023-12-31.md")), "New year's eve\n");
    // Files too deep, undated names and other endings are passed over without a word: they are not
    // in the skipped list below.
    write(folder.filePath(QStringLiteral("a/b/2022-01-01.txt")), "too deep\n");
    write(folder.filePath(QStringLiteral("notes.txt")), "not a day\n");
    write(folder.filePath(QStringLiteral("2024-05-01.doc")), "not a page\n");

    const std::optional<Report> report =
        importDiaryFolder(data.session().data(), folder.path(), never(), {});
    QVERIFY(report);
    const DailyDiaryStore store(data.session().data());
    // The days come back in date order. March 15 is absent because its month file was refused.
    QCOMPARE(store.days(), (QList<QDate>{QDate(2023, 12, 31), QDate(2024, 2, 28),
                                         QDate(2024, 2, 29), QDate(2024, 4, 1)}));
    QCOMPARE(entryText(store, QDate(2024, 2, 29)), QStringLiteral("Leap day"));
    // The same day from two files: one page, both texts, nothing asked.
    QCOMPARE(entryText(store, QDate(2024, 4, 1)), QStringLiteral("April\n\nAlso April"));
    const std::optional<DayPage> page = store.page(QDate(2024, 2, 28));
    // A page made by the import has rating 1 and empty notes.
    QCOMPARE(page->rating, 1);
    QCOMPARE(page->notes, QString());

    // Five texts land on four days, since two of them share April 1. No day lost anything on the
    // way in, so changed stays 0.
    QCOMPARE(report->imported, 4);
    QCOMPARE(report->changed, 0);
    // Bad days inside a month file are named by date or key, while refused files are named by file
    // name. That makes 3 + 3 = 6 skipped.
    const QStringList expected{QStringLiteral("2024-02-30"),  QStringLiteral("2024-02-27"),
                               QStringLiteral("lunch"),       QStringLiteral("2024-03.txt"),
                               QStringLiteral("2024-13.txt"), QStringLiteral("2024-02-30.txt")};
    QCOMPARE(report->skipped, int(expected.size()));
    for (const QString& name : expected)
        QVERIFY2(report->text().contains(name), qPrintable(name + u'\n' + report->text()));
}

// Marks that never close are looked for once a line, not once a mark:
// else this page would take hours.
void tst_diaryimport::longLinesOfMarksWithoutEnd() {
    // The chunk is 19 bytes long, so 200000 copies make about 3.8 MB on one line, each copy
    // opening five marks that never close.
    nwtest::TempData data;
    data.logInAs(QStringLiteral("Ann"));
    const QDir folder(data.path(QStringLiteral("journal")));
    const QByteArray line = QByteArray("**x //x __x --x [x ").repeated(200000);
    write(folder.filePath(QStringLiteral("2024-03.txt")), "15: {text: \"" + line + "\"}\n");
    const auto report = importDiaryFolder(data.session().data(), folder.path(), never(), {});
    QVERIFY(report);
    // Every mark stays as typed. Only the trailing space of the last chunk goes, which is why the
    // expected text is the trimmed line.
    QCOMPARE(entryText(DailyDiaryStore(data.session().data()), QDate(2024, 3, 15)),
             QString::fromLatin1(line.trimmed()));
}

void tst_diaryimport::markdownPictures() {
    nwtest::TempData data;
    data.logInAs(QStringLiteral("Ann"));
    const QDir folder(data.path(QStringLiteral("days")));
    // An 8×6 picture saved under pics/. The Markdown path is relative to the day file's folder.
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::red);
    write(folder.filePath(QStringLiteral("2024-03-15.md")), "![a](pics/red.png) red\n");
    QVERIFY(folder.mkpath(QStringLiteral("pics")));
    QVERIFY(picture.save(folder.filePath(QStringLiteral("pics/red.png"))));
    // Only pictures, read by the picture decoder: never another file whole,
    // nor a picture outside the folder.
    const QString outside = data.path(QStringLiteral("outside.png"));
    QVERIFY(picture.save(outside));
    // Five references that must all be dropped: a file that does not exist, a day file that is not
    // a picture, a device, an absolute path outside the folder, and "../" climbing out of it.
    write(folder.filePath(QStringLiteral("2024-03-16.md")),
          "![b](missing.png) ![c](2024-03-15.md) ![d](/dev/zero) ![e](" + outside.toUtf8() +
              ") ![f](../outside.png) gone\n");

    const std::optional<Report> report =
        importDiaryFolder(data.session().data(), folder.path(), never(), {});
    QVERIFY(report);
    // The 15th counts as imported. The 16th lost its pictures, so it counts as changed instead,
    // and the first report line names its file.
    QCOMPARE(report->imported, 1);
    QCOMPARE(report->changed, 1);
    QVERIFY(report->lines.first().contains(QStringLiteral("2024-03-16.md")));
    const DailyDiaryStore store(data.session().data());
    QTextDocument doc;
    readEntry(store, QDate(2024, 3, 15), doc);
    QTextCursor cursor(&doc);
    // The picture is the first character. A cursor's char format is that of the character before
    // it, so the cursor moves one step before checking.
    cursor.movePosition(QTextCursor::NextCharacter);
    QVERIFY(cursor.charFormat().isImageFormat());
    // Only "gone" is left on the 16th. The text is trimmed because the spaces between the dropped
    // pictures may remain.
    QCOMPARE(entryText(store, QDate(2024, 3, 16)).trimmed(), QStringLiteral("gone"));
}

void tst_diaryimport::clashes_data() {
    // Each answer is a Clash value, plus 10 to apply it to every later clash. A negative answer
    // cancels.
    QTest::addColumn<QList<int>>("answers"); // Clash, +10 for all; -1 cancels
    // asked is how many clashes are put to the user. A "for all" answer stops the asking after the
    // first.
    QTest::addColumn<int>("asked");
    QTest::addColumn<QString>("page15");
    QTest::addColumn<QString>("page16");
    QTest::addColumn<int>("skipped"); // -1: cancelled, nothing stored

    // ask decodes an answer with given % 10 and given >= 10, so this scheme holds only while each
    // Clash value is below 10.
    constexpr int append = int(Clash::Append), skip = int(Clash::Skip),
                  replace = int(Clash::Replace), forAll = 10;
    const QString old15 = QStringLiteral("old 15"), old16 = QStringLiteral("old 16");
    // Append keeps the old text and adds the new text after a blank line.
    QTest::newRow("append") << QList<int>{append, append} << 2 << QStringLiteral("old 15\n\nnew 15")
                            << QStringLiteral("old 16\n\nnew 16") << 0;
    QTest::newRow("skip") << QList<int>{skip, skip} << 2 << old15 << old16 << 2;
    QTest::newRow("replace") << QList<int>{replace, replace} << 2 << QStringLiteral("new 15")
                             << QStringLiteral("new 16") << 0;
    // Each day takes its own answer: the 15th is replaced and the 16th skipped, so one file is
    // skipped.
    QTest::newRow("each its own") << QList<int>{replace, skip} << 2 << QStringLiteral("new 15")
                                  << old16 << 1;
    QTest::newRow("append for all")
        << QList<int>{append + forAll} << 1 << QStringLiteral("old 15\n\nnew 15")
        << QStringLiteral("old 16\n\nnew 16") << 0;
    QTest::newRow("skip for all") << QList<int>{skip + forAll} << 1 << old15 << old16 << 2;
    // Cancelling stores nothing at all, not even the 14th, which had no clash.
    QTest::newRow("cancel first") << QList<int>{-1} << 1 << old15 << old16 << -1;
    // Replace was already answered for the 15th, but a cancel on the 16th undoes it: the 15th
    // keeps its old text.
    QTest::newRow("cancel second") << QList<int>{replace, -1} << 2 << old15 << old16 << -1;
}

void tst_diaryimport::clashes() {
    QFETCH(QList<int>, answers);
    QFETCH(int, asked);
    QFETCH(QString, page15);
    QFETCH(QString, page16);
    QFETCH(int, skipped);
    nwtest::TempData data;
    data.logInAs(QStringLiteral("Ann"));
    const DailyDiaryStore store(data.session().data());
    // Existing pages for the 15th and 16th, with notes "mine" and rating 2, so clashes arise on
    // those two days only.
    for (int day : {15, 16})
        store.save(QDate(2024, 3, day),
                   {rtfOf(QStringLiteral("old %1").arg(day)), QStringLiteral("mine"), 2});
    const QDir folder(data.path(QStringLiteral("days")));
    for (int day : {14, 15, 16})
        write(folder.filePath(QStringLiteral("2024-03-%1.txt").arg(day)),
              QStringLiteral("new %1\n").arg(day).toUtf8());

    QList<QDate> askedDays;
    const AskClash ask = [&](const QDate& day) -> std::optional<ClashAnswer> {
        // A question beyond the answers list gets -2, which cancels. The askedDays check then
        // shows the extra question.
        const int given = answers.value(askedDays.size(), -2);
        askedDays << day;
        if (given < 0)
            return std::nullopt;
        // For example, Append plus 10 becomes {Append, true}, and the 16th is then never asked
        // about.
        return ClashAnswer{Clash(given % 10), given >= 10};
    };
    const std::optional<Report> report =
        importDiaryFolder(data.session().data(), folder.path(), ask, {});

    // Clashes are asked in date order. The 14th has no page, so it is never asked about.
    QCOMPARE(askedDays, (QList<QDate>{QDate(2024, 3, 15), QDate(2024, 3, 16)}).first(asked));
    QCOMPARE(entryText(store, QDate(2024, 3, 15)), page15);
    QCOMPARE(entryText(store, QDate(2024, 3, 16)), page16);
    if (skipped < 0) {
        QVERIFY(!report);
        QVERIFY(!store.page(QDate(2024, 3, 14)));
        return;
    }
    QVERIFY(report);
    QCOMPARE(report->skipped, skipped);
    // Three files were found, so every file not skipped counts as imported.
    QCOMPARE(report->imported, 3 - skipped);
    QCOMPARE(entryText(store, QDate(2024, 3, 14)), QStringLiteral("new 14"));
    // The import brings text only: the notes and rating stay.
    for (int day : {15, 16}) {
        const DayPage page = *store.page(QDate(2024, 3, day));
        QCOMPARE(page.notes, QStringLiteral("mine"));
        QCOMPARE(page.rating, 2);
    }
}

// The progress callback receives done and total. Returning false stops the import.
void tst_diaryimport::cancelledProgressStoresNothing() {
    nwtest::TempData data;
    data.logInAs(QStringLiteral("Ann"));
    const QDir folder(data.path(QStringLiteral("days")));
    write(folder.filePath(QStringLiteral("2024-01-05.txt")), "a");
    // Unquoted text values are accepted in a month file.
    write(folder.filePath(QStringLiteral("2024-02.txt")), "1: {text: b}\n3: {text: c}\n");
    write(folder.filePath(QStringLiteral("2024-03-01.md")), "d");
    // The days of the calendar the files cover: one, February's 29, one.
    const QList<std::pair<int, int>> expected{{0, 31}, {1, 31},  {2, 31},
                                              {3, 31}, {30, 31}, {31, 31}};

    // Stopped anywhere, even at the end: nothing stored.
    for (qsizetype stopAt = 1; stopAt < expected.size(); ++stopAt) {
        // The callback says yes to the first stopAt calls and no to the next. With stopAt 5, the
        // final (31, 31) call is the one refused.
        int call = 0;
        const auto report = importDiaryFolder(data.session().data(), folder.path(), never(),
                                              [&](int, int) { return call++ < stopAt; });
        QVERIFY(!report);
        // Exactly one refused call is made: the import stops at the first false.
        QCOMPARE(call, stopAt + 1);
        // No rows in the table means a stop at any point, even after the last day, leaves the
        // diary as it was.
        QCOMPARE(nwtest::countRows(data.db(), QStringLiteral("DailyDiary")), 0);
    }
    QList<std::pair<int, int>> calls;
    const auto report =
        importDiaryFolder(data.session().data(), folder.path(), never(), [&](int done, int total) {
            calls << std::pair{done, total};
            return true;
        });
    QVERIFY(report);
    // Four pages result: the 5th of January, the 1st and 3rd of February, and the 1st of March.
    QCOMPARE(report->imported, 4);
    QCOMPARE(calls, expected);
}

void tst_diaryimport::theNewPagePromptIsReplacedWithoutAsking() {
    nwtest::TempData data;
    data.logInAs(QStringLiteral("Ann"));
    const DailyDiaryStore store(data.session().data());
    const QDate day(2024, 3, 15);
    // Makes a page nobody has written in yet. It is not a clash: never() would cancel the import
    // if it were asked about.
    store.ensurePage(day);
    const QDir folder(data.path(QStringLiteral("days")));
    write(folder.filePath(QStringLiteral("2024-03-15.txt")), "written elsewhere");
    const auto report = importDiaryFolder(data.session().data(), folder.path(), never(), {});
    QVERIFY(report);
    QCOMPARE(report->imported, 1);
    const DayPage page = *store.page(day);
    QCOMPARE(rtf::toPlainText(page.entry), QStringLiteral("written elsewhere"));
    QCOMPARE(page.notes, QString()); // no prompt left behind
    // The page ends up as the import makes any new page, with empty notes and rating 1.
    QCOMPARE(page.rating, 1);
}

void tst_diaryimport::anotherUsersPagesAreUntouched() {
    nwtest::TempData data;
    // logInAs returns the user's id. It is used later to open Bob's store while Ann is logged in.
    const qint64 bob = data.logInAs(QStringLiteral("Bob"));
    const DailyDiaryStore bobs(data.session().data());
    const QString bobsEntry = rtfOf(QStringLiteral("Bob's day"));
    bobs.save(QDate(2024, 3, 15), {bobsEntry, QStringLiteral("b"), 0});
    data.logInAs(QStringLiteral("Ann"));
    const QDir folder(data.path(QStringLiteral("days")));
    write(folder.filePath(QStringLiteral("2024-03-15.txt")), "Ann's day");
    // Ann has no page that day: nothing to ask.
    const auto report = importDiaryFolder(data.session().data(), folder.path(), never(), {});
    QVERIFY(report);
    QCOMPARE(entryText(DailyDiaryStore(data.session().data()), QDate(2024, 3, 15)),
             QStringLiteral("Ann's day"));
    // Bob's page is read through his own UserData, and its entry must match the saved RTF byte for
    // byte.
    const DayPage page = *DailyDiaryStore(UserData(data.db(), bob)).page(QDate(2024, 3, 15));
    QCOMPARE(page.entry, bobsEntry);
    QCOMPARE(page.notes, QStringLiteral("b"));
    QCOMPARE(page.rating, 0);
}

// A path that does not exist, a path that is a file, and a folder holding only undated files.
void tst_diaryimport::foldersWithoutDaysAreRefused_data() {
    QTest::addColumn<QString>("folder");
    QTest::newRow("missing") << QStringLiteral("nowhere");
    QTest::newRow("a file") << QStringLiteral("2024-03-15.txt");
    QTest::newRow("no dated files") << QStringLiteral("undated");
}

void tst_diaryimport::foldersWithoutDaysAreRefused() {
    QFETCH(QString, folder);
    nwtest::TempData data;
    data.logInAs(QStringLiteral("Ann"));
    // A dated file sits in the data root, but the root is never the folder imported, so it must
    // not rescue any row.
    write(data.path(QStringLiteral("2024-03-15.txt")), "a day, but no folder");
    write(data.path(QStringLiteral("undated/notes.txt")), "no day");
    try {
        importDiaryFolder(data.session().data(), data.path(folder), never(), {});
        QFAIL("no error");
    } catch (const ExchangeError& e) {
        // The error names the folder in the platform's own separators, so it is compared against
        // the native form.
        QVERIFY2(e.message().contains(QDir::toNativeSeparators(data.path(folder))),
                 qPrintable(e.message()));
    }
    // A refused folder stores no diary row at all.
    QCOMPARE(nwtest::countRows(data.db(), QStringLiteral("DailyDiary")), 0);
}

QTEST_MAIN(tst_diaryimport)
#include "tst_diaryimport.moc"
