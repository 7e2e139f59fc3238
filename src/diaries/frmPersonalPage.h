#pragma once

#include "data/Tables.h"
#include "kit/EditSession.h"
#include "kit/PageWindow.h"
#include "kit/Printable.h"
#include "kit/ShowRecord.h"
#include "kit/ToolContext.h"

#include <QWidget>

#include <optional>
#include <variant>

class QPushButton;

namespace nw {

class RichTextBox;
class TitleLabel;
class ToolBar;

// What sets one personal page apart from the others.
struct PersonalPageDesign {
    const char* name;   // "frmBiography"
    QString caption;    // window caption
    QString title;      // " Biography"; " - Saved" follows a save
    const Table* table; // one row per user
    Column entry;
    const char* box; // "rtfBiography"
    QString help;
};

// A personal page: one rich-text page per user, saved with "Save" on the
// toolbar. The row is made by the first save. Leaving it with unsaved
// changes asks whether to save them.
class PersonalPage : public PageWindow, public ShowsRecords, public Printable {
    Q_OBJECT
public:
    PersonalPage(const PersonalPageDesign& design, const ToolContext& context,
                 QWidget* parent = nullptr);

    // False when the write failed (the user is told).
    bool Save();

    // The page is the record.
    RecordShown showRecord(const RecordRef& record) override;

    // The page as shown under its title.
    std::unique_ptr<QTextDocument> printout() const override;

protected:
    bool hasChanges() const override;
    bool saveChanges() override { return Save(); }
    void forgetChanges() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Reads the page into the box; a failed read leaves the box as it was.
    void showPage();

    PersonalPageDesign design_;
    const ToolContext& context_;
    // The user's one page (no key), as read: none until its first save.
    EditSession<std::monostate, std::optional<QString>> session_;
    TitleLabel* lblTitle;
    ToolBar* ToolBar1;
    QPushButton* cmdSave;
    RichTextBox* box_;
};

// The user's life story.
class frmBiography : public PersonalPage {
    Q_OBJECT
public:
    explicit frmBiography(const ToolContext& context);
};

// A list of useful ideas.
class frmIdeas : public PersonalPage {
    Q_OBJECT
public:
    explicit frmIdeas(const ToolContext& context);
};

// A list of cool thoughts.
class frmThoughts : public PersonalPage {
    Q_OBJECT
public:
    explicit frmThoughts(const ToolContext& context);
};

} // namespace nw
