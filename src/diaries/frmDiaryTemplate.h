#pragma once

#include "kit/EditSession.h"
#include "kit/Leavable.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QPushButton;

namespace nw {

class RichTextBox;
class ToolBar;
struct ToolContext;

// Daily Diary → Template…: the page a new day starts from, for all days or
// for one weekday, written in the pages' own rich-text box. Choosing
// another day, Escape or the title bar's close button with unsaved changes
// asks whether to save them; "Close" gives them up. A template saved empty
// is no template.
class frmDiaryTemplate : public QDialog, public Leavable {
    Q_OBJECT
public:
    explicit frmDiaryTemplate(const ToolContext& context, QWidget* parent = nullptr);
    ~frmDiaryTemplate() override;

    // The template shown: DiaryTemplateStore::kEveryDay, or 1 Monday … 7 Sunday.
    int weekday() const { return session_.key(); }
    // Shows the template of `weekday`, leaving the one shown first; false
    // when the user stays with it (or it cannot be read).
    bool showWeekday(int weekday);
    // False when nothing was written (the user has been told why).
    bool Save();

    bool leave(Leaving how) override;
    QString unsavedText() const override;

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    class Page;

    bool load(int weekday);
    void finish();

    const ToolContext& context_;
    // The template on show by its weekday, as read (none: no row yet).
    EditSession<int, std::optional<QString>> session_;
    Page* page_;
    QComboBox* cboWeekday;
    ToolBar* ToolBar1;
    RichTextBox* rtfTemplate;
    QPushButton* cmdSave;
    QPushButton* cmdClose;
    bool finishing_ = false;
};

} // namespace nw
