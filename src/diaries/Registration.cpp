/*
 * Registers the diary windows and dialogs with a tool registry, tells the search index how to read
 * each diary table, and ties each table to the window that shows its rows. registerDiaryTools
 * first adds the search kinds through teachSearch, then the window and dialog factories, then the
 * table-to-window links. Each search kind pairs a table with an optional key column, the columns
 * it reads and a function that turns a row into searchable text.
 */
#include "diaries/Registration.h"

#include "diaries/frmDailyDiary.h"
#include "diaries/frmDiaryTemplate.h"
#include "diaries/frmExport.h"
#include "diaries/frmFreeForm.h"
#include "diaries/frmImport.h"
#include "diaries/frmPersonalPage.h"
#include "diaries/frmPublicDiary.h"
#include "kit/ToolRegistry.h"
#include "kit/WindowNames.h"

#include "rtf/Rtf.h"
#include "data/StoredText.h"
#include "data/SearchIndex.h"
#include "diaries/store/DailyDiaryStore.h"
#include "diaries/store/PageStores.h"

namespace nw {

namespace {

// What the search index finds of the diaries: the text of each page, never
// its formatting; a page's start-up text is no text of the user's.
void teachSearch() {
    namespace D = tbl::DailyDiary;
    // Daily diary rows are keyed by their Date column; the entry is reduced to plain text before
    // it is compared with the store's new-entry text, so only an untouched entry is dropped.
    search::addKind({&D::table, D::Date, {D::Entry, D::Notes}, [](const Record& row) {
                         QString entry = rtf::toPlainText(row.text(D::Entry).value_or(QString()));
                         if (entry == DailyDiaryStore::newEntry())
                             entry.clear();
                         // Notes are stored as plain text and compared as they are; a day where
                         // neither the entry nor the notes were touched yields just "\n" with its
                         // date.
                         QString notes = row.text(D::Notes).value_or(QString());
                         if (notes == DailyDiaryStore::newNotes())
                             notes.clear();
                         // The entry and the notes are searched as one text, joined by a newline,
                         // and the row's date is parsed from its Date column text.
                         return search::Text{
                             {},
                             entry + QLatin1Char('\n') + notes,
                             forms::dateFromText(row.text(D::Date).value_or(QString()))};
                     }});
    namespace I = tbl::FreeFormItems;
    // Free-form items are keyed by ID and give their name and their plain entry text, with no
    // date.
    search::addKind({&I::table, I::ID, {I::ItemName, I::Entry}, [](const Record& row) {
                         return search::Text{
                             row.text(I::ItemName).value_or(QString()),
                             rtf::toPlainText(row.text(I::Entry).value_or(QString())),
                             {}};
                     }});
    namespace F = tbl::FreeFormFolder;
    // Folders give only their name: they have no body text or date.
    search::addKind({&F::table, F::ID, {F::FolderName}, [](const Record& row) {
                         return search::Text{row.text(F::FolderName).value_or(QString()), {}, {}};
                     }});
    const auto page = [](const Table& table, const Column& entry, const QString& title) {
        // These tables have no key column (std::nullopt). entry and title are captured by copy
        // because the kind outlives this call and its reference parameters.
        search::addKind({&table, std::nullopt, {entry}, [entry, title](const Record& row) {
                             return search::Text{
                                 title, rtf::toPlainText(row.text(entry).value_or(QString())), {}};
                         }});
    };
    // Each single-page table is searched under its own fixed title.
    page(tbl::Biography::table, tbl::Biography::Entry, QStringLiteral("Biography"));
    page(tbl::Ideas::table, tbl::Ideas::Entry, QStringLiteral("Useful Ideas"));
    page(tbl::Thoughts::table, tbl::Thoughts::Entry, QStringLiteral("Cool Thoughts"));
    namespace P = tbl::PublicDiary;
    // Built as a named Kind rather than in place so that shared can be set before it is added; its
    // date is parsed with publicDiaryDateFromText, not forms::dateFromText.
    search::Kind publicDiary{
        &P::table, P::ID, {P::Entry, P::Date}, [](const Record& row) {
            return search::Text{{},
                                rtf::toPlainText(row.text(P::Entry).value_or(QString())),
                                publicDiaryDateFromText(row.text(P::Date).value_or(QString()))};
        }};
    // Only the public diary's kind is marked shared.
    publicDiary.shared = true;
    search::addKind(std::move(publicDiary));
}

} // namespace

void registerDiaryTools(ToolRegistry& registry) {
    // Search kinds are added before any window or dialog is registered.
    teachSearch();
    registry.add(windows::frmDailyDiary,
                 [](const ToolContext& context) { return new frmDailyDiary(context); });
    registry.add(windows::frmFreeForm,
                 [](const ToolContext& context) { return new frmFreeForm(context); });
    // Biography is a diary; Useful Ideas and Cool Thoughts sit with the other
    // tools on the side bar but are pages of the same kind.
    registry.add(windows::frmBiography,
                 [](const ToolContext& context) { return new frmBiography(context); });
    registry.add(windows::frmIdeas,
                 [](const ToolContext& context) { return new frmIdeas(context); });
    registry.add(windows::frmThoughts,
                 [](const ToolContext& context) { return new frmThoughts(context); });
    registry.add(windows::frmPublicDiary,
                 [](const ToolContext& context) { return new frmPublicDiary(context); });
    // Dialog factories also take a parent widget; the window factories above take only the
    // context.
    registry.addDialog(windows::frmExport, [](const ToolContext& context, QWidget* parent) {
        return new frmExport(context, parent);
    });
    registry.addDialog(windows::frmImport, [](const ToolContext& context, QWidget* parent) {
        return new frmImport(context, parent);
    });
    // Opened from the daily diary's own toolbar; registered so that the
    // frame could offer it too.
    registry.addDialog(windows::frmDiaryTemplate, [](const ToolContext& context, QWidget* parent) {
        return new frmDiaryTemplate(context, parent);
    });
    // Both free-form tables lead to the one frmFreeForm window; each other table has a window of
    // its own.
    registry.showsRowsOf(tbl::DailyDiary::table, windows::frmDailyDiary);
    registry.showsRowsOf(tbl::FreeFormItems::table, windows::frmFreeForm);
    registry.showsRowsOf(tbl::FreeFormFolder::table, windows::frmFreeForm);
    registry.showsRowsOf(tbl::Biography::table, windows::frmBiography);
    registry.showsRowsOf(tbl::Ideas::table, windows::frmIdeas);
    registry.showsRowsOf(tbl::Thoughts::table, windows::frmThoughts);
    registry.showsRowsOf(tbl::PublicDiary::table, windows::frmPublicDiary);
}

} // namespace nw
