/*
 * Edits the template a new diary day starts from: one for all days and one for each weekday. The
 * toolbar and rich-text box sit in a nested Page, so leaving the template asks to save or give up
 * changes through PageWindow's own rule. The EditSession, keyed by weekday, holds the row as read,
 * and its callback reads that weekday again. Picking a weekday goes through showWeekday, which
 * leaves the shown template before loading the next. Close, Escape and the title bar's close
 * button all pass through leave, and finish marks the dialog's own done call.
 */
#include "diaries/frmDiaryTemplate.h"

#include "controls/NamedComboBox.h"
#include "controls/RichTextBox.h"
#include "controls/ToolBar.h"
#include "data/Session.h"
#include "desktop/Commands.h"
#include "desktop/Dialogs.h"
#include "diaries/store/DiaryTemplates.h"
#include "kit/PageWindow.h"
#include "kit/RecordChanges.h"
#include "kit/ToolContext.h"
#include "kit/WindowNames.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace nw {

// The toolbar and the box: a page whose leaving asks as every page's does.
class frmDiaryTemplate::Page : public PageWindow {
public:
    // Page reads the box and calls Save through dialog_; it is a child widget of the dialog, so it
    // never outlives it.
    explicit Page(frmDiaryTemplate* dialog) : PageWindow(dialog), dialog_(dialog) {}

protected:
    // Only typing since the last load or save counts, because both of them clear the document's
    // modified flag.
    bool hasChanges() const override { return dialog_->rtfTemplate->document()->isModified(); }
    bool saveChanges() override { return dialog_->Save(); }
    void forgetChanges() override { dialog_->rtfTemplate->document()->setModified(false); }

private:
    frmDiaryTemplate* dialog_;
};

frmDiaryTemplate::frmDiaryTemplate(const ToolContext& context, QWidget* parent)
    : QDialog(parent), context_(context), session_(this, [this] { load(session_.key()); }) {
    setObjectName(QLatin1String(windows::frmDiaryTemplate));
    setWindowTitle(tr("Daily Diary Template"));

    cboWeekday = new NamedComboBox(this);
    cboWeekday->setObjectName(QStringLiteral("cboWeekday"));
    // A combo index and a weekday key are used as one another: index 0 is all days, and 1 to 7 are
    // Qt::Monday to Qt::Sunday.
    cboWeekday->addItem(tr("All days"));
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
        cboWeekday->addItem(QLocale().dayName(day, QLocale::LongFormat));
    auto* lblHint = new QLabel(
        tr("A new day's page starts from the template of its weekday, or else from the one "
           "for all days. An empty template is none."),
        this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setWordWrap(true);

    page_ = new Page(this);
    page_->setObjectName(QStringLiteral("fTemplate"));
    ToolBar1 = new ToolBar(page_);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    rtfTemplate = new RichTextBox(page_);
    rtfTemplate->setObjectName(QStringLiteral("rtfTemplate"));
    rtfTemplate->setAccessibleName(tr("Template"));
    ToolBar1->setTargetTextBox(rtfTemplate);
    ToolBar1->setFixedSize(ToolBar1->sizeHint());
    auto* pageLayout = new QVBoxLayout(page_);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(ToolBar1);
    pageLayout->addWidget(rtfTemplate, 1);
    page_->setFocusProxy(rtfTemplate);

    cmdSave = makeButton("cmdSave", tr("&Save"), this);
    cmdClose = makeButton("cmdClose", tr("&Close"), this);
    cmdSave->setEnabled(false);

    auto* dayRow = new QHBoxLayout;
    dayRow->addWidget(captionFor(tr("&Day :"), cboWeekday, this));
    dayRow->addWidget(cboWeekday);
    dayRow->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(dayRow);
    layout->addWidget(lblHint);
    layout->addWidget(page_, 1);
    layout->addLayout(buttons);
    // The dialog is wide enough for the fixed-size toolbar plus 24 pixels, and never narrower than
    // 640; a 700-pixel toolbar gives 724.
    resize(std::max(ToolBar1->width() + 24, 640), 480);
    setTabOrder(cboWeekday, rtfTemplate);
    setTabOrder(rtfTemplate, cmdSave);
    setTabOrder(cmdSave, cmdClose);

    // Save is enabled only while the text differs from what was loaded or saved.
    connect(rtfTemplate->document(), &QTextDocument::modificationChanged, cmdSave,
            &QPushButton::setEnabled);
    // When the move is refused or the read fails, the combo goes back to the session's weekday;
    // the blocker keeps that reset from calling showWeekday again.
    connect(cboWeekday, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!showWeekday(index)) {
            const QSignalBlocker still(cboWeekday);
            cboWeekday->setCurrentIndex(session_.key());
        }
    });
    connect(cmdSave, &QPushButton::clicked, this, &frmDiaryTemplate::Save);
    connect(cmdClose, &QPushButton::clicked, this, [this] { leave(Leaving::Own); });

    load(DiaryTemplateStore::kEveryDay);
    rtfTemplate->setFocus();
}

frmDiaryTemplate::~frmDiaryTemplate() = default;

// A failed read is told and returns false, and the session, combo and box keep what they showed.
bool frmDiaryTemplate::load(int weekday) {
    Versioned<std::optional<QString>> read;
    if (!guarded(this, tr("The template could not be read."),
                 [&] { read = DiaryTemplateStore(context_.session.data()).read(weekday); }))
        return false;
    session_.open(weekday, read);
    {
        const QSignalBlocker quiet(cboWeekday);
        cboWeekday->setCurrentIndex(weekday);
    }
    if (read.value)
        rtfTemplate->setRtf(*read.value);
    else
        rtfTemplate->clear();
    // Whatever filling the box did to the modified flag, it is cleared here, so a fresh load is no
    // change.
    rtfTemplate->document()->setModified(false);
    return true;
}

bool frmDiaryTemplate::showWeekday(int weekday) {
    // An index outside all days to Sunday changes nothing; choosing the weekday already shown is
    // not a move.
    if (weekday < DiaryTemplateStore::kEveryDay || weekday > Qt::Sunday)
        return false;
    if (weekday == session_.key())
        return true;
    // What is typed for one day is saved or given up before another shows.
    return page_->leave(Leaving::Window) && load(weekday);
}

bool frmDiaryTemplate::Save() {
    const int weekday = session_.key();
    const QString failure = tr("The template could not be saved.");
    const DiaryTemplateStore store(context_.session.data());
    // A template with only whitespace is not stored: its row is removed, and the session reopens
    // on no value.
    if (rtfTemplate->toPlainText().trimmed().isEmpty()) {
        if (!guarded(this, failure, [&] { store.remove(weekday); }))
            return false;
        session_.open(weekday, {});
    } else {
        const QString entry = rtfTemplate->rtf();
        // The session hands the store the version it read along with the text; any outcome other
        // than Saved leaves the flag set and returns false.
        if (session_.save(failure, entry, [&](qint64 seen) {
                return store.save(weekday, entry, seen);
            }) != SaveOutcome::Saved)
            return false;
    }
    rtfTemplate->document()->setModified(false);
    // Other windows learn of the change only when a change notifier is present.
    if (context_.changes)
        context_.changes->tell(tbl::DiaryTemplates::table);
    return true;
}

bool frmDiaryTemplate::leave(Leaving how) {
    // A hidden dialog has nothing to leave, so the answer is yes.
    if (!isVisible())
        return true;
    if (!page_->leave(how))
        return false;
    finish();
    return true;
}

QString frmDiaryTemplate::unsavedText() const {
    return page_->unsavedText();
}

void frmDiaryTemplate::finish() {
    // If done sends a close event, closeEvent sees finishing_ and accepts it without asking a
    // second time.
    finishing_ = true;
    done(QDialog::Rejected);
    finishing_ = false;
}

void frmDiaryTemplate::reject() {
    // Escape: a way out like any other.
    leave(Leaving::Window);
}

void frmDiaryTemplate::closeEvent(QCloseEvent* event) {
    if (finishing_ || leave(Leaving::Window))
        event->accept();
    else
        event->ignore();
}

} // namespace nw
