/*
 * Turns a request into a book in two stages: the constructor reads only the lists of days,
 * folders, items, personal pages and public entries into an ordered plan, checks the target and
 * opens the format's writer with the title page. Each step() then reads one planned entry's text,
 * frames it and hands it to the writer. Part and folder headings are held in pending_ until the
 * next section with content, so a part with nothing written leaves no heading. finish() writes the
 * rest, adds a placeholder when no section was written and commits. An error, cancel() or
 * destruction before that discards the writer's file, and over_ marks the writer as settled so
 * that happens once.
 */
#include "diaries/export/Export.h"

#include "data/AppPaths.h"
#include "data/Clock.h"
#include "data/Tables.h"
#include "diaries/export/Book.h"
#include "diaries/export/BookWriter.h"
#include "diaries/store/DailyDiaryStore.h"
#include "diaries/store/FreeFormStore.h"
#include "diaries/store/PageStores.h"
#include "rtf/Rtf.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextDocument>

#include <algorithm>
#include <utility>

namespace nw::book {

namespace {

// The "nw::book" context is the one kFormats marks with QT_TRANSLATE_NOOP, so its filter strings
// are found again at run time.
QString tr(const char* text) {
    return QCoreApplication::translate("nw::book", text);
}

// A day with no valid date belongs only to an export open at both ends. A valid day must fall
// within each end that is set, ends included: with from = 1 March and no `to`, 1 March passes and
// 28 February does not.
bool inRange(const QDate& day, const Request& request) {
    if (!day.isValid())
        return request.from.isNull() && request.to.isNull();
    return (request.from.isNull() || day >= request.from) &&
           (request.to.isNull() || day <= request.to);
}

// Empty when both ends are null, which the title page takes to mean all days.
QString rangeText(const Request& request) {
    if (request.from.isValid() && request.to.isValid())
        return tr("From %1 to %2").arg(dayHeading(request.from), dayHeading(request.to));
    if (request.from.isValid())
        return tr("From %1").arg(dayHeading(request.from));
    if (request.to.isValid())
        return tr("Until %1").arg(dayHeading(request.to));
    return {};
}

// A page still holding the text a new page starts with: nobody's writing,
// whether stored plain or as the RTF a save made of it.
bool isPrompt(const QString& stored, const QString& prompt) {
    return stored == prompt || rtf::toPlainText(stored).trimmed() == prompt;
}

// Only the daily and public diaries are filtered by from/to, so only books holding them get a
// range line.
bool dated(What what) {
    return what == What::Daily || what == What::Public || what == What::All;
}

} // namespace

// One thing the book holds, in order: a part's heading, a day, an item.
struct Export::Entry {
    // Part and Folder carry only a heading; Day uses `day`; Folder, Item and Public use `id`; Page
    // uses `table` and `column`. Public keeps its writer's name in `title`.
    enum class Kind { Part, Day, Folder, Item, Page, Public } kind;
    QString title;
    QDate day;
    qint64 id = 0;
    const Table* table = nullptr;
    Column column = tbl::Biography::Entry;
};

Export::Export(UserData data, const QString& userName, Request request)
    : data_(data), request_(std::move(request)) {
    using Kind = Entry::Kind;
    const bool all = request_.what == What::All;
    // Part headings are planned only for an All book, so each part's heading sits just before its
    // own entries.
    const auto part = [&](What what) {
        if (all)
            plan_.append({Kind::Part, title(what), {}, 0});
    };
    if (request_.what == What::Daily || all) {
        part(What::Daily);
        QDate last;
        // Comparing with the previous day drops only adjacent repeats: days 1, 1, 2 plan as 1, 2.
        for (const QDate& day : DailyDiaryStore(data_).days())
            if (inRange(day, request_) && day != std::exchange(last, day)) // each day once
                plan_.append({Kind::Day, {}, day, 0});
    }
    if (request_.what == What::FreeForm || all) {
        part(What::FreeForm);
        const FreeFormTree tree = FreeFormStore(data_).tree();
        // With a folder filter, only the chosen folder is planned, and its heading is planned even
        // when it holds no items. Items are found by scanning the whole item list once per folder.
        for (const FreeFormTree::Folder& folder : tree.folders) {
            if (request_.folder && *request_.folder != folder.id)
                continue;
            plan_.append({Kind::Folder, folder.name, {}, folder.id});
            for (const FreeFormTree::Item& item : tree.items)
                if (item.folder == folder.id)
                    plan_.append({Kind::Item, item.name, {}, item.id});
        }
    }
    if (request_.what == What::Pages || all) {
        part(What::Pages);
        plan_.append({Kind::Page, tr("Biography"), {}, 0, &tbl::Biography::table,
                      tbl::Biography::Entry});
        plan_.append({Kind::Page, tr("Useful Ideas"), {}, 0, &tbl::Ideas::table,
                      tbl::Ideas::Entry});
        plan_.append({Kind::Page, tr("Cool Thoughts"), {}, 0, &tbl::Thoughts::table,
                      tbl::Thoughts::Entry});
    }
    if (request_.what == What::Public || all) {
        part(What::Public);
        QList<PublicEntry> entries = PublicDiaryStore(data_).list();
        QList<std::pair<QDate, PublicEntry>> kept;
        for (const PublicEntry& entry : entries) {
            // A missing date becomes an empty string, which is expected to parse as an invalid
            // date, so an undated entry passes inRange only when both ends are open.
            const QDate day = publicDiaryDateFromText(entry.date.value_or(QString()));
            if (inRange(day, request_))
                kept.append({day, entry});
        }
        // Oldest first; undated entries (older rows) after the dated ones.
        std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
            // Dated before undated, then by day. The sort is stable, so entries with equal keys
            // keep the store's order: (undated, 2 Mar, 1 Mar) becomes (1 Mar, 2 Mar, undated).
            if (a.first.isValid() != b.first.isValid())
                return a.first.isValid();
            return a.first < b.first;
        });
        for (const auto& [day, entry] : kept)
            plan_.append({Kind::Public, entry.user, day, entry.id});
    }

    // A book written over the data would take everybody's data with it.
    const QString target = QFileInfo(request_.output).canonicalFilePath();
    // canonicalFilePath() is empty for a file that does not exist, so a new target skips the
    // comparison. The target is also compared with the database's side files.
    const QString database = QFileInfo(AppPaths::databasePath()).canonicalFilePath();
    if (!target.isEmpty() && !database.isEmpty())
        for (const char* companion : {"", "-wal", "-shm", "-journal"})
            if (target == database + QLatin1String(companion))
                throw ExportError(tr("%1 holds Nookwell's data; please choose another file.")
                                      .arg(QDir::toNativeSeparators(request_.output)));
    // The writer is made only once the target has passed the check.
    writer_ = makeWriter(request_.format, request_.output);
    TitlePage page{title(request_.what), userName, dated(request_.what) ? rangeText(request_) : QString(),
                   tr("Exported on %1").arg(dayHeading(Clock::today()))};
    // When begin() throws, the constructor throws and the destructor never runs, so what begin()
    // opened is discarded here.
    try {
        writer_->begin(page);
    } catch (...) {
        writer_->discard();
        over_ = true;
        throw;
    }
}

Export::~Export() {
    if (!over_)
        writer_->discard();
}

int Export::total() const {
    return int(plan_.size());
}

bool Export::step() {
    // done_ advances only after a successful write, so done() counts entries handled. A failure
    // discards the book before it propagates.
    if (over_ || done_ >= plan_.size())
        return false;
    try {
        writeEntry(plan_.at(done_));
    } catch (...) {
        cancel();
        throw;
    }
    ++done_;
    // True while entries remain: a plan of three returns true, true, false.
    return done_ < plan_.size();
}

void Export::writeEntry(const Entry& entry) {
    using Kind = Entry::Kind;
    QTextDocument doc;
    Section section;
    QString body;
    switch (entry.kind) {
    case Kind::Part:
    case Kind::Folder:
        // Goes out with what follows it, so no page ends with it. A part
        // with nothing written in it leaves no heading.
        if (entry.kind == Kind::Part)
            pending_.clear();
        pending_.append({entry.title, entry.kind == Kind::Part ? 1 : 2});
        return;
    case Kind::Day: {
        // Texts are read now rather than when planned. A day gone since then adds no section and
        // is not counted in sections_.
        const std::optional<DayPage> page = DailyDiaryStore(data_).page(entry.day);
        if (!page)
            return; // gone since the list was read
        section.heading = dayHeading(entry.day);
        section.detail = ratingLine(page->rating);
        // Notes still equal to a new page's notes are left out, and so is an entry still holding
        // the new-page prompt. The day's heading and rating still go out.
        if (page->notes.trimmed() != DailyDiaryStore::newNotes())
            section.notes = page->notes.trimmed();
        if (!isPrompt(page->entry, DailyDiaryStore::newEntry()))
            body = page->entry;
        break;
    }
    case Kind::Item: {
        const std::optional<QString> text = FreeFormStore(data_).entry(entry.id);
        if (!text)
            return;
        section.heading = entry.title;
        // Level 3 puts an item under its folder's level-2 heading.
        section.level = 3;
        if (!isPrompt(*text, FreeFormStore::newEntry()))
            body = *text;
        break;
    }
    case Kind::Page: {
        const std::optional<QString> text =
            PersonalPageStore(data_, *entry.table, entry.column).load();
        if (!text)
            return; // never written
        section.heading = entry.title;
        body = *text;
        break;
    }
    case Kind::Public: {
        const std::optional<QString> text = PublicDiaryStore(data_).text(entry.id);
        if (!text)
            return;
        section.heading = entry.day.isValid() ? dayHeading(entry.day) : tr("Undated");
        section.detail = tr("Written by %1").arg(entry.title);
        // The public diary holds plain text, whatever it looks like.
        if (*text != PublicDiaryStore::newEntry())
            doc.setPlainText(*text);
        break;
    }
    }
    // With an empty body the section is only its frame, so a day that has just the prompt still
    // prints its heading and rating.
    if (!body.isEmpty())
        rtf::read(body, doc);
    frame(doc, section);
    // The part and folder headings that wait for it go above it.
    for (qsizetype i = pending_.size() - 1; i >= 0; --i)
        headingAbove(doc, pending_.at(i).first, pending_.at(i).second);
    pending_.clear();
    writer_->add(doc);
    ++sections_;
}

void Export::flushHeadings() {
    // When the held list starts with a part's heading, nothing was written in that part, so the
    // part and all its folder headings are dropped. Otherwise each held folder heading goes out
    // alone.
    if (!pending_.isEmpty() && pending_.first().second == 1)
        pending_.clear(); // an empty part
    for (const auto& [text, level] : std::exchange(pending_, {})) {
        QTextDocument doc;
        heading(doc, text, level);
        writer_->add(doc);
    }
}

void Export::finish() {
    if (over_)
        return;
    try {
        // Runs whatever step() has not yet written. When the caller already stepped to the end,
        // the first call returns false at once.
        while (step()) {
        }
        flushHeadings(); // an empty folder last, never an empty part
        // A book with no section still gets a line of text.
        if (sections_ == 0) {
            QTextDocument doc;
            doc.setPlainText(tr("Nothing has been written here yet."));
            writer_->add(doc);
        }
        writer_->commit();
    } catch (...) {
        cancel();
        throw;
    }
    // Set only after commit(), so the destructor does not discard a book that is in place.
    over_ = true;
}

void Export::cancel() {
    if (over_)
        return;
    over_ = true;
    writer_->discard();
}

// All, and any value not listed, gives the general title.
QString Export::title(What what) {
    switch (what) {
    case What::Daily:
        return tr("Daily Diary");
    case What::FreeForm:
        return tr("Free-Form Diary");
    case What::Pages:
        return tr("Personal Pages");
    case What::Public:
        return tr("Public Diary");
    case What::All:
        break;
    }
    return tr("My Writing");
}

namespace {

// Each format's file ending (also its name on the command line) and the
// file dialog's filter for it.
struct FormatName {
    Format format;
    const char* suffix;
    const char* filter;
};
// Each row is a format, its suffix (also its command-line name) and its dialog filter. Row order
// matters: nameOf falls back to the fourth row.
constexpr FormatName kFormats[] = {
    {Format::Pdf, "pdf", QT_TRANSLATE_NOOP("nw::book", "PDF (*.pdf)")},
    {Format::Html, "html", QT_TRANSLATE_NOOP("nw::book", "Web page (*.html *.htm)")},
    {Format::Markdown, "md", QT_TRANSLATE_NOOP("nw::book", "Markdown (*.md)")},
    {Format::Text, "txt", QT_TRANSLATE_NOOP("nw::book", "Plain text (*.txt)")}};

const FormatName& nameOf(Format format) {
    for (const FormatName& name : kFormats)
        if (name.format == format)
            return name;
    // An unlisted format is treated as plain text.
    return kFormats[3];
}

} // namespace

QString Export::suffix(Format format) {
    return QLatin1String(nameOf(format).suffix);
}

QString Export::filter(Format format) {
    return tr(nameOf(format).filter);
}

// Only the exact suffixes match, case-sensitively: "htm" gives none even though the HTML filter
// lists *.htm.
std::optional<Format> Export::formatOf(const QString& suffix) {
    for (const FormatName& name : kFormats)
        if (suffix == QLatin1String(name.suffix))
            return name.format;
    return std::nullopt;
}

// progress hears (0, total) before anything is written, then (done, total) after each step. A
// false answer cancels and returns false. Exceptions propagate, and `book`'s destructor discards
// the unfinished file.
bool exportBook(UserData data, const QString& userName, const Request& request,
                const Progress& progress) {
    Export book(data, userName, request);
    if (progress && !progress(0, book.total())) {
        book.cancel();
        return false;
    }
    while (book.step())
        if (progress && !progress(book.done(), book.total())) {
            book.cancel();
            return false;
        }
    book.finish();
    return true;
}

} // namespace nw::book
