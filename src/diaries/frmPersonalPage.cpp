/*
 * Implements the personal page shared by three windows that differ only in their
 * PersonalPageDesign: window name, caption, title, table, column, box name and help text. showPage
 * reads the user's single row through PersonalPageStore into the rich-text box and opens the edit
 * session with the page and version it read. Save writes the box back with the version the session
 * last saw, and only a Saved outcome marks the title saved and clears the document's modified
 * flag, which hasChanges reads. Layout is computed by personalPageLayout on every resize.
 */
#include "diaries/frmPersonalPage.h"

#include "controls/RichTextBox.h"
#include "controls/ToolBar.h"
#include "desktop/Dialogs.h"
#include "desktop/HelpText.h"
#include "data/Session.h"
#include "data/Twips.h"
#include "diaries/PageLayout.h"
#include "diaries/export/Book.h"
#include "diaries/store/PageStores.h"
#include "kit/TitleLabel.h"
#include "kit/WindowNames.h"

#include <QPushButton>
#include <QTextDocument>

namespace nw {

namespace {
// Margin around the parts, turned into pixels at the screen's horizontal DPI on each resize.
constexpr int kMarginTwips = 10;
}

PersonalPage::PersonalPage(const PersonalPageDesign& design, const ToolContext& context,
                           QWidget* parent)
    : PageWindow(parent), design_(design), context_(context),
      session_(this, [this] { showPage(); }) {
    setObjectName(QLatin1String(design.name));
    setWindowTitle(design.caption);
    lblTitle = makeTitleLabel(design.title, this);
    ToolBar1 = new ToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    cmdSave = ToolBar1->addHostButton("cmdSave", QStringLiteral("Save"));
    box_ = new RichTextBox(this);
    box_->setObjectName(QLatin1String(design.box));
    box_->setAccessibleName(design.caption.trimmed());
    setHelpText(box_, design.help);
    setFocusProxy(box_);

    // Load: the user's page, if there is one; otherwise the box stays empty.
    ToolBar1->setTargetTextBox(box_);
    showPage();
    // Marked unsaved right after loading, whether or not a page was read.
    lblTitle->setSaved(false);

    // Connected after the first load, so only later edits go through this; setSaved(false) above
    // covers the load itself.
    connect(box_, &QTextEdit::textChanged, this, [this] { lblTitle->setSaved(false); });
    connect(cmdSave, &QPushButton::clicked, this, &PersonalPage::Save);
}

void PersonalPage::showPage() {
    Versioned<std::optional<QString>> page;
    // On a failed read guarded tells the user, and neither the session nor the box changes.
    if (!guarded(this, QStringLiteral("The page could not be read."), [&] {
            page = PersonalPageStore(context_.session.data(), *design_.table, design_.entry).read();
        }))
        return; // what the box holds stays, and stays unsaved
    // No key: there is one page per user, so the session keeps only what was read and its version.
    session_.open({}, page);
    // An empty value means no row yet: the box keeps what it holds, empty on the first load.
    if (page.value)
        box_->setRtf(*page.value);
    // A fresh load counts as no changes, so leaving right after it asks nothing.
    box_->document()->setModified(false);
}

RecordShown PersonalPage::showRecord(const RecordRef& record) {
    // Any record of this page's table counts as shown, whatever its key, since the user has only
    // one row.
    return record.table == design_.table->text() ? RecordShown::Shown : RecordShown::Missing;
}

std::unique_ptr<QTextDocument> PersonalPage::printout() const {
    // Framing a clone with the heading leaves the box's own document untouched.
    std::unique_ptr<QTextDocument> doc(box_->document()->clone());
    book::Section section;
    section.heading = design_.caption.trimmed();
    book::frame(*doc, section);
    doc->setMetaInformation(QTextDocument::DocumentTitle, section.heading);
    return doc;
}

bool PersonalPage::Save() {
    // The box text is read once and used both for the session's bookkeeping and for the write;
    // seen is the version the session last read or saved.
    const QString entry = box_->rtf();
    const SaveOutcome outcome =
        session_.save(QStringLiteral("The page could not be saved."), entry, [&](qint64 seen) {
            return PersonalPageStore(context_.session.data(), *design_.table, design_.entry)
                .save(entry, seen);
        });
    // Any outcome other than Saved leaves the title and the modified flag as they were, so leaving
    // the window still asks.
    if (outcome != SaveOutcome::Saved)
        return false;
    lblTitle->setSaved(true);
    box_->document()->setModified(false);
    return true;
}

bool PersonalPage::hasChanges() const {
    return box_->document()->isModified();
}

void PersonalPage::forgetChanges() {
    box_->document()->setModified(false);
}

void PersonalPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The margin is converted here rather than once, so a change of DPI is picked up on the next
    // resize.
    const PersonalPageLayout g =
        personalPageLayout(size(), lblTitle->height(), ToolBar1->sizeHint(),
                           twipsToPixels(kMarginTwips, logicalDpiX()));
    lblTitle->setGeometry(g.title);
    ToolBar1->setGeometry(g.toolbar);
    box_->setGeometry(g.text);
}

// Caption and title differ only by the leading space the title carries.
frmBiography::frmBiography(const ToolContext& context)
    : PersonalPage({windows::frmBiography, QStringLiteral("Biography"),
                    QStringLiteral(" Biography"), &tbl::Biography::table, tbl::Biography::Entry,
                    "rtfBiography",
                    QStringLiteral("This AutoBiography Section. Write about yourself. Your Steps "
                                   "in Life, Achivements etc. Click on Save Button to Save.")},
                   context) {}

frmIdeas::frmIdeas(const ToolContext& context)
    : PersonalPage({windows::frmIdeas, QStringLiteral("Useful Ideas"),
                    QStringLiteral(" Useful Ideas"), &tbl::Ideas::table, tbl::Ideas::Entry,
                    "rtfIdeas", QStringLiteral("Enter any Useful Ideas in Sequention manner.")},
                   context) {}

frmThoughts::frmThoughts(const ToolContext& context)
    : PersonalPage({windows::frmThoughts, QStringLiteral(" Cool Thoughts"),
                    QStringLiteral(" Cool Thoughts"), &tbl::Thoughts::table, tbl::Thoughts::Entry,
                    "rtfThought",
                    QStringLiteral("Make a List of Cool Thoughts and Store them in the Diary.")},
                   context) {}

} // namespace nw
