// The diaries as a book in each format: what goes in, in which order, and
// that nothing half-written stays behind.
#include "data/AppPaths.h"
#include "diaries/export/Book.h"
#include "diaries/export/Export.h"
#include "diaries/store/DailyDiaryStore.h"
#include "diaries/store/FreeFormStore.h"
#include "diaries/store/PageStores.h"
#include "rtf/Rtf.h"
#include "support/TempData.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

using namespace nw;
using book::Format;
using book::What;

namespace {

// The three dates cross the new year, so date order can be told apart from month order: kDecember
// has the largest month number but must come first in every daily book.
const QDate kDecember(2025, 12, 30);
const QDate kJanuary2(2026, 1, 2);
const QDate kJanuary5(2026, 1, 5);

// A page with bold words, a bullet list and a picture, as the box stores it.
QString richPage() {
    // Builds a page as the editor would store it: a bold line, a two-point disc list and a 24×16
    // picture, written out as RTF. eachFormat looks for the picture at that size in every format.
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral("Bold words"), bold);
    // The new block gets a default character format, so the list text that follows is not bold.
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    cursor.insertList(QTextListFormat::ListDisc);
    cursor.insertText(QStringLiteral("First point"));
    // insertBlock() with no arguments keeps the current block format, so "Second point" stays in
    // the list.
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("Second point"));
    // The block format is default again, so the picture goes after the list and not into a third
    // point.
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    QImage picture(24, 16, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    rtf::insertImage(cursor, picture);
    return rtf::write(doc);
}

// Wraps plain text in RTF so that each store is given the same kind of text a saved page holds.
QString plain(const QString& text) {
    QTextDocument doc;
    doc.setPlainText(text);
    return rtf::write(doc);
}

// A PDF is turned back into text by the external pdftotext tool, which writes to standard output
// because the target is "-". simplified() folds line breaks and runs of spaces into one space, so
// a phrase the layout split over two lines still matches.
QString readText(const QString& path, Format format) {
    if (format == Format::Pdf) {
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
        if (!pdftotext.waitForFinished(60000) || pdftotext.exitCode() != 0)
            return QStringLiteral("<pdftotext failed: %1>").arg(pdftotext.errorString());
        return QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
    }
    QFile file(path);
    // An unreadable file gives an empty string.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

// init builds fresh data for Ann and Bob before each test, and cleanup throws it away, so no test
// sees files or pages another test left.
class tst_export : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void eachFormat_data();
    void eachFormat();
    void rangeAndKinds_data();
    void rangeAndKinds();
    void pageFrameKeepsTheFirstBullet();
    void bigPicturesFitThePage();
    void cancelLeavesNothing_data();
    void cancelLeavesNothing();
    void unwritableTargetIsReported();
    void theDataFileIsNeverATarget();
    void picturesNeverOverwriteWhatIsThere();
    void markdownKeepsTypedTextAsText();
    void pictureFileKeepsTheStoredBytes();

private:
    // Exports as Ann into folder_/book.<suffix> and returns that path. The success result of
    // exportBook is not checked; the tests read the file.
    QString exported(What what, Format format, QDate from = {}, QDate to = {});
    // The temporary database and folders for the current test; init recreates it and cleanup
    // resets it.
    std::unique_ptr<nwtest::TempData> data_;
    // The out folder. Listings of it must show only what an export wrote.
    QString folder_;
};

// An English, US default locale keeps day headings and rating words such as "Above Average" the
// same on every machine.
void tst_export::init() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    data_ = std::make_unique<nwtest::TempData>();
    // Another user's writing and the vault are never part of a book.
    const UserData bob(data_->db(), data_->logInAs(QStringLiteral("Bob")));
    // Bob's private day falls on the same date as one of Ann's. A book that keyed pages by date
    // alone would pick it up.
    DailyDiaryStore(bob).save(kJanuary2, {plain(QStringLiteral("BobsPrivateDay")), {}, 1});
    PersonalPageStore(bob, tbl::Biography::table, tbl::Biography::Entry)
        .save(plain(QStringLiteral("BobsBiography")));
    // The public diary holds plain text, even text that looks like RTF.
    PublicDiaryStore(bob).add(QStringLiteral("Bob"), kJanuary2, QStringLiteral("SharedHello"));
    // This entry is not RTF. It must come out word for word, braces and backslashes included.
    PublicDiaryStore(bob).add(QStringLiteral("Bob"), kJanuary5, QStringLiteral("{\\rtf1 \\b Not bold}"));

    const UserData ann(data_->db(), data_->logInAs(QStringLiteral("Ann")));
    const DailyDiaryStore days(ann);
    // The notes are the store's start-up text. Only the entry and the rating (2) are Ann's writing
    // here.
    days.save(kJanuary2, {plain(QStringLiteral("New year begins")), DailyDiaryStore::newNotes(), 2});
    // The rich page has empty notes and rating 0.
    days.save(kDecember, {richPage(), QString(), 0});
    // The reverse of the January 2 page: the entry is the untouched start-up text and only the
    // notes were written.
    days.save(kJanuary5, {DailyDiaryStore::newEntry(), QStringLiteral("Only notes today"), 1});
    // Only the rating set and saved: the start-up text, saved as RTF.
    days.save(QDate(2025, 6, 1), {plain(DailyDiaryStore::newEntry()), DailyDiaryStore::newNotes(), 2});
    const FreeFormStore freeForm(ann);
    // The id addFolder returns is the parent the items below are added under.
    const qint64 travel = freeForm.addFolder(QStringLiteral("Travel"));
    freeForm.addItem(travel, QStringLiteral("Lisbon"), plain(QStringLiteral("TramTwentyEight")));
    // Markdown-looking text typed by the user. markdownKeepsTypedTextAsText checks that it is
    // escaped, not rendered.
    freeForm.addItem(travel, QStringLiteral("Typed"),
                     plain(QStringLiteral("# not a heading, *nor* <b>bold</b>\n1. no list")));
    // Ann's Ideas page, which the "pages" row finds under "Useful Ideas".
    PersonalPageStore(ann, tbl::Ideas::table, tbl::Ideas::Entry)
        .save(plain(QStringLiteral("AnnsIdea")));
    // A vault row whose title and details both contain "Vault", so any leak of it shows up in the
    // absence checks.
    ann.add(tbl::Passwords::table, {{tbl::Passwords::Title, QStringLiteral("VaultTitle")},
                                    {tbl::Passwords::Details, QStringLiteral("VaultDetails")}});
    // folder_ lies inside the temporary data directory. theDataFileIsNeverATarget relies on that
    // when it reaches the database through "..".
    folder_ = data_->path(QStringLiteral("out"));
    QDir().mkpath(folder_);
}

// Resetting data_ deletes the temporary data. Setting the C locale back keeps the English default
// from reaching other tests.
void tst_export::cleanup() {
    data_.reset();
    QLocale::setDefault(QLocale::c());
}

QString tst_export::exported(What what, Format format, QDate from, QDate to) {
    book::Request request;
    request.what = what;
    request.format = format;
    request.from = from;
    request.to = to;
    // The suffix comes from Export::suffix. The Markdown checks look for book_files next to this
    // file, named from its base name "book".
    request.output = folder_ + QStringLiteral("/book.") + book::Export::suffix(format);
    book::exportBook(data_->session().data(), QStringLiteral("Ann Example"), request);
    return request.output;
}

// An empty string in the bold or bullet column skips that check. pdftotext gives no markup, so the
// PDF row checks neither, and plain text shows bullets as "•".
void tst_export::eachFormat_data() {
    QTest::addColumn<Format>("format");
    QTest::addColumn<QString>("bold");
    QTest::addColumn<QString>("bullet");
    QTest::newRow("pdf") << Format::Pdf << QString() << QString();
    QTest::newRow("html") << Format::Html << QStringLiteral("font-weight:700;\">Bold words")
                          << QStringLiteral("<li");
    QTest::newRow("markdown") << Format::Markdown << QStringLiteral("**Bold words**")
                              << QStringLiteral("- First point");
    QTest::newRow("text") << Format::Text << QString() << QStringLiteral("• First point");
}

void tst_export::eachFormat() {
    QFETCH(Format, format);
    QFETCH(QString, bold);
    QFETCH(QString, bullet);
    const QString path = exported(What::Daily, format);
    const QString text = readText(path, format);
    // Each day under its date, in date order, across the new year.
    qsizetype at = 0;
    for (const QString& expected :
         {QStringLiteral("Ann Example"), book::dayHeading(kDecember), QStringLiteral("Bold words"),
          QStringLiteral("Second point"), book::dayHeading(kJanuary2),
          QStringLiteral("Above Average"), QStringLiteral("New year begins"),
          book::dayHeading(kJanuary5), QStringLiteral("Only notes today")}) {
        const qsizetype found = text.indexOf(expected, at);
        QVERIFY2(found >= 0, qPrintable(expected + QStringLiteral(" missing or out of order in:\n") + text));
        at = found + expected.size();
    }
    if (!bold.isEmpty())
        QVERIFY2(text.contains(bold), qPrintable(text));
    if (!bullet.isEmpty())
        QVERIFY2(text.contains(bullet), qPrintable(text));
    // A new page's start-up texts are nobody's writing.
    QVERIFY(!text.contains(DailyDiaryStore::newEntry()));
    QVERIFY(!text.contains(DailyDiaryStore::newNotes()));
    // TramTwentyEight is Ann's own free-form writing, but a What::Daily book must leave it out
    // just like Bob's day and the vault.
    for (const char* foreign : {"BobsPrivateDay", "Vault", "TramTwentyEight"})
        QVERIFY2(!text.contains(QLatin1String(foreign)), foreign);

    // The picture is in the book.
    switch (format) {
    case Format::Pdf: {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("%PDF"));
        // The PDF must contain an image object and embedded font files.
        QVERIFY(bytes.contains("/Subtype /Image"));
        QVERIFY(bytes.contains("/FontFile")); // fonts embedded
        break;
    }
    case Format::Html:
        // HTML keeps the picture inside the file as a base64 PNG data URL.
        QVERIFY(text.contains(QLatin1String("<img src=\"data:image/png;base64,")));
        break;
    case Format::Markdown: {
        // Markdown writes the picture as a separate file in book_files and links it by a relative
        // path. Reading the file back must give the original 24×16 size.
        const QStringList pictures =
            QDir(folder_ + QStringLiteral("/book_files")).entryList(QDir::Files);
        QCOMPARE(pictures.size(), 1);
        QVERIFY(text.contains(QStringLiteral("](book_files/") + pictures.first() + QLatin1Char(')')));
        QImage back(folder_ + QStringLiteral("/book_files/") + pictures.first());
        QCOMPARE(back.size(), QSize(24, 16));
        break;
    }
    case Format::Text:
        // Plain text must not keep the U+FFFC placeholder that marks the picture in the document.
        QVERIFY(!text.contains(QChar::ObjectReplacementCharacter));
        break;
    }
    // A diary is private: the new book is its owner's alone.
    QCOMPARE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    // Nothing else is left in the folder.
    QStringList left = QDir(folder_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    left.removeAll(QStringLiteral("book_files"));
    QCOMPARE(left, QStringList{QFileInfo(path).fileName()});
}

// Each row gives a book kind, an optional date range and texts that must or must not appear. A
// null from and to means no range.
void tst_export::rangeAndKinds_data() {
    QTest::addColumn<What>("what");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    const QStringList foreign{QStringLiteral("BobsPrivateDay"), QStringLiteral("BobsBiography"),
                              QStringLiteral("Vault")};
    QTest::newRow("january only")
        << What::Daily << QDate(2026, 1, 1) << QDate(2026, 1, 31)
        << QStringList{QStringLiteral("New year begins"), QStringLiteral("Only notes today")}
        << foreign + QStringList{QStringLiteral("Bold words")};
    // Both ends of the range count: December 30 and January 2 are in, and January 5, one day past
    // the end, is out.
    QTest::newRow("both ends are in")
        << What::Daily << kDecember << kJanuary2
        << QStringList{QStringLiteral("Bold words"), QStringLiteral("New year begins")}
        << QStringList{QStringLiteral("Only notes today")};
    // With no page in range the book still says so in words, and the PDF must still be a book.
    QTest::newRow("no pages in range") << What::Daily << QDate(2030, 1, 1) << QDate(2030, 2, 1)
                                       << QStringList{QStringLiteral("Nothing has been written")}
                                       << QStringList{QStringLiteral("Bold words")};
    // Parts with nothing in them leave no heading behind.
    QTest::newRow("all, in a range without pages")
        << What::All << QDate(2030, 1, 1) << QDate(2030, 2, 1)
        << QStringList{QStringLiteral("Free-Form Diary"), QStringLiteral("TramTwentyEight")}
        << QStringList{QStringLiteral("Daily Diary"), QStringLiteral("Public Diary"),
                       QStringLiteral("Nothing has been written")};
    QTest::newRow("free-form")
        << What::FreeForm << QDate() << QDate()
        << QStringList{QStringLiteral("Travel"), QStringLiteral("Lisbon"), QStringLiteral("TramTwentyEight")}
        << foreign + QStringList{QStringLiteral("Bold words")};
    QTest::newRow("pages") << What::Pages << QDate() << QDate()
                           << QStringList{QStringLiteral("Useful Ideas"), QStringLiteral("AnnsIdea")}
                           << foreign;
    // The public diary shows Bob's posts with their author, unlike his private pages, which stay
    // in the foreign list.
    QTest::newRow("public diary is everybody's")
        << What::Public << QDate() << QDate()
        << QStringList{QStringLiteral("SharedHello"), QStringLiteral("Written by Bob"),
                       QStringLiteral("{\\rtf1 \\b Not bold}")}
        << foreign;
    QTest::newRow("all")
        << What::All << QDate() << QDate()
        << QStringList{QStringLiteral("Daily Diary"), QStringLiteral("Bold words"),
                       QStringLiteral("Free-Form Diary"), QStringLiteral("TramTwentyEight"),
                       QStringLiteral("AnnsIdea"), QStringLiteral("Public Diary"),
                       QStringLiteral("SharedHello")}
        << foreign;
}

// Each row is exported twice, as text and as PDF. The two files have different suffixes, so
// neither overwrites the other.
void tst_export::rangeAndKinds() {
    QFETCH(What, what);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    // Plain text shows what is in; the PDF must be a valid book even when empty.
    for (Format format : {Format::Text, Format::Pdf}) {
        const QString text = readText(exported(what, format, from, to), format);
        for (const QString& expected : present)
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in:\n") + text));
        for (const QString& unexpected : absent)
            QVERIFY2(!text.contains(unexpected), qPrintable(unexpected));
    }
}

// The page begins with a list item. framing must put the heading and detail before it without
// pulling "first" out of its list.
void tst_export::pageFrameKeepsTheFirstBullet() {
    QTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.createList(QTextListFormat::ListDisc); // the page starts with a bullet
    cursor.insertText(QStringLiteral("first"));
    // Each block is written as an optional "* " when it is in a list, then the heading level, then
    // ":" and the text. The notes "a\nb" become a "Notes" line and one block per line.
    book::frame(doc, {QStringLiteral("Heading"), 2, QStringLiteral("Detail"), QStringLiteral("a\nb")});
    QStringList blocks;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        blocks << QStringLiteral("%1%2:%3")
                      .arg(block.textList() ? QStringLiteral("* ") : QString())
                      .arg(block.blockFormat().headingLevel())
                      .arg(block.text());
    QCOMPARE(blocks.join(QLatin1Char('|')),
             QStringLiteral("2:Heading|0:Detail|* 0:first|0:Notes|0:a|0:b"));
}

// 2000×1000 comes out 640×320, keeping its 2:1 shape, while the 40×30 picture keeps its size. The
// sizes are read only after frame has been applied.
void tst_export::bigPicturesFitThePage() {
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QImage wide(2000, 1000, QImage::Format_RGB32);
    wide.fill(Qt::red);
    QImage small(40, 30, QImage::Format_RGB32);
    small.fill(Qt::blue);
    rtf::insertImage(cursor, wide);
    rtf::insertImage(cursor, small);
    book::frame(doc, {QStringLiteral("Day"), 2, {}, {}});
    QList<QSizeF> sizes;
    // The callback only records each picture's size, in document order.
    book::changePictures(doc, [&sizes](QTextImageFormat& image) {
        sizes << QSizeF(image.width(), image.height());
        return false;
    });
    QCOMPARE(sizes, (QList<QSizeF>{QSizeF(640, 320), QSizeF(40, 30)}));
}

void tst_export::cancelLeavesNothing_data() {
    QTest::addColumn<Format>("format");
    QTest::newRow("pdf") << Format::Pdf;
    QTest::newRow("html") << Format::Html;
    QTest::newRow("markdown") << Format::Markdown;
    QTest::newRow("text") << Format::Text;
}

// A file already at the target must survive each kind of unfinished export byte for byte, and no
// other file may remain.
void tst_export::cancelLeavesNothing() {
    QFETCH(Format, format);
    const QString target = folder_ + QStringLiteral("/book.") + book::Export::suffix(format);
    {
        QFile earlier(target);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier book");
    }
    book::Request request;
    request.format = format;
    request.output = target;
    // In the first pass the export is cancelled after one step. In the second pass the Export
    // object is simply destroyed after one step.
    for (int way = 0; way < 2; ++way) {
        book::Export book(data_->session().data(), QStringLiteral("Ann"), request);
        // The default request gives 4 steps for Ann's data.
        QCOMPARE(book.total(), 4);
        QVERIFY(book.step()); // the day with the picture
        if (way == 0)
            book.cancel(); // else: dropped unfinished
    }
    // Cancel in the progress the dialog shows, after the first day.
    QVERIFY(!book::exportBook(data_->session().data(), QStringLiteral("Ann"), request,
                              [](int done, int) { return done < 1; }));
    QCOMPARE(QDir(folder_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("book.") + book::Export::suffix(format)});
    QFile earlier(target);
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("an earlier book"));
}

// The first target has a file where its folder should be. The Export constructor must throw an
// ExportError whose message names that path.
void tst_export::unwritableTargetIsReported() {
    // A folder that is a file: nothing can be made in it, root or not.
    QFile blocker(folder_ + QStringLiteral("/notafolder"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    book::Request request;
    request.output = blocker.fileName() + QStringLiteral("/book.pdf");
    try {
        book::Export book(data_->session().data(), QStringLiteral("Ann"), request);
        QFAIL("no error");
    } catch (const book::ExportError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("notafolder/book.pdf")), qPrintable(e.message()));
    }
    // The pictures' folder of a Markdown book taken by a file.
    QFile taken(folder_ + QStringLiteral("/book_files"));
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.close();
    request.format = Format::Markdown;
    request.output = folder_ + QStringLiteral("/book.md");
    QVERIFY_THROWS_EXCEPTION(book::ExportError,
                             book::exportBook(data_->session().data(), QStringLiteral("Ann"), request));
    QVERIFY(!QFile::exists(request.output));
}

// The database, its -wal companion, and the same database reached through out/.. must all be
// refused with an ExportError, and the database bytes must stay unchanged.
void tst_export::theDataFileIsNeverATarget() {
    if (nwtest::onServer())
        return; // no data file here: the server keeps the data
    // Pointing the data directory at the temporary data tells the export which files are the
    // database's.
    AppPaths::setDataDir(data_->dir.path());
    const QString database = data_->path(QStringLiteral("data.mdb"));
    QFile file(database);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    book::Request request;
    request.format = Format::Text;
    for (const QString& target : QStringList{database, database + QStringLiteral("-wal"),
                                  folder_ + QStringLiteral("/../data.mdb")}) {
        request.output = target;
        QVERIFY_THROWS_EXCEPTION(book::ExportError, book::exportBook(data_->session().data(),
                                                                     QStringLiteral("Ann"), request));
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

// The pictures' folder may hold the user's own files and links: nothing
// there is written over or through, and the book links what it wrote.
void tst_export::picturesNeverOverwriteWhatIsThere() {
    const QString pictures = folder_ + QStringLiteral("/book_files");
    QVERIFY(QDir().mkpath(pictures));
    const QString outside = data_->path(QStringLiteral("outside.png"));
    {
        QFile victim(outside);
        QVERIFY(victim.open(QIODevice::WriteOnly));
        victim.write("somebody else's");
    }
    // Learn the picture's name, then take it and its next name.
    const QString first = readText(exported(What::Daily, Format::Markdown), Format::Markdown);
    const QString name = QDir(pictures).entryList(QDir::Files).value(0);
    QVERIFY(first.contains(QStringLiteral("](book_files/") + name));
    QVERIFY(QFile::remove(pictures + QLatin1Char('/') + name));
    {
        QFile mine(pictures + QLatin1Char('/') + name);
        QVERIFY(mine.open(QIODevice::WriteOnly));
        mine.write("my own photo");
    }
    const QString second = QString(name).replace(QStringLiteral(".png"), QStringLiteral("-2.png"));
    QVERIFY(QFile::link(outside, pictures + QLatin1Char('/') + second));

    // With both names taken, the next free one is the "-3" form. For example, book_files/x.png and
    // x-2.png are skipped and x-3.png is written and linked.
    const QString text = readText(exported(What::Daily, Format::Markdown), Format::Markdown);
    const QString third = QString(name).replace(QStringLiteral(".png"), QStringLiteral("-3.png"));
    QVERIFY2(text.contains(QStringLiteral("](book_files/") + third), qPrintable(text));
    QCOMPARE(QImage(pictures + QLatin1Char('/') + third).size(), QSize(24, 16));
    QFile mine(pictures + QLatin1Char('/') + name);
    QVERIFY(mine.open(QIODevice::ReadOnly));
    QCOMPARE(mine.readAll(), QByteArray("my own photo"));
    QFile victim(outside);
    QVERIFY(victim.open(QIODevice::ReadOnly));
    QCOMPARE(victim.readAll(), QByteArray("somebody else's"));

    // A target that is a link: the pictures go beside the file it names.
    const QString elsewhere = data_->path(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(elsewhere));
    // linked.md is a link to elsewhere/real.md, which does not exist yet. The pictures must go
    // into real_files beside the real file.
    QVERIFY(QFile::link(elsewhere + QStringLiteral("/real.md"), folder_ + QStringLiteral("/linked.md")));
    book::Request request;
    request.format = Format::Markdown;
    request.output = folder_ + QStringLiteral("/linked.md");
    book::exportBook(data_->session().data(), QStringLiteral("Ann"), request);
    QCOMPARE(QDir(elsewhere + QStringLiteral("/real_files")).entryList(QDir::Files).size(), 1);
}

// Typed #, *, < and > are escaped, and so is the dot of "1." at a line start. The item's title
// still becomes a level-3 heading.
void tst_export::markdownKeepsTypedTextAsText() {
    const QString text = readText(exported(What::FreeForm, Format::Markdown), Format::Markdown);
    QVERIFY2(text.contains(QStringLiteral("\\# not a heading, \\*nor\\* \\<b\\>bold\\</b\\>")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("\n1\\. no list")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("### Typed"))); // our own heading stays one
}

// A photo goes into a book as the JPEG it was stored as, not re-encoded;
// stored bytes that are no whole picture give the shown picture as PNG.
void tst_export::pictureFileKeepsTheStoredBytes() {
    // A 24×16 JPEG is encoded and then stored in RTF as a hex \jpegblip picture. Its full bytes
    // must come back unchanged, while a 20-byte cut of them must come back as a PNG that can be
    // decoded.
    QImage photo(24, 16, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(photo.save(&buffer, "JPEG"));
    for (const auto& [name, data, mime] :
         {std::tuple{"whole", jpeg, QByteArray("image/jpeg")},
          std::tuple{"cut short", jpeg.left(20), QByteArray("image/png")}}) {
        QTextDocument doc;
        rtf::read(QStringLiteral("{\\rtf1 {\\pict\\jpegblip\\picw24\\pich16 %1}}")
                      .arg(QLatin1String(data.toHex())),
                  doc);
        std::optional<rtf::PictureFile> file;
        // The document holds one picture, so the callback runs once and file holds that picture's
        // stored file.
        book::changePictures(doc, [&](QTextImageFormat& image) {
            file = rtf::pictureFile(doc, image);
            return false;
        });
        QVERIFY2(file, name);
        QCOMPARE(file->mimeType, mime);
        if (mime == "image/jpeg")
            QCOMPARE(file->data, jpeg);
        else
            QVERIFY(!QImage::fromData(file->data, "PNG").isNull());
    }
}

// QTEST_MAIN supplies main() and runs every private slot above as a test.
QTEST_MAIN(tst_export)
#include "tst_export.moc"
