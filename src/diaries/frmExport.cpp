/*
 * Turns the dialog's choices into a book::Request and hands it to book::exportBook. whatChosen
 * enables the day range and the folder list according to the kind of writing chosen. request reads
 * only the fields that are enabled, so disabled choices never reach the export. formatChosen keeps
 * the file's ending in step with the format, and browse picks the file. Export checks the request
 * and asks before replacing a file. It then runs the export behind a progress dialog with Cancel,
 * and closes the dialog only when the book was written.
 */
#include "diaries/frmExport.h"

#include "data/Clock.h"
#include "data/Session.h"
#include "desktop/Commands.h"
#include "desktop/Dialogs.h"
#include "diaries/store/DailyDiaryStore.h"
#include "diaries/store/FreeFormStore.h"
#include "kit/ToolContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace nw {

using book::Format;
using book::What;

namespace {

// A date box with a popup calendar, showing the locale's short date format.
QDateEdit* dateBox(const char* name, QWidget* parent) {
    auto* box = new QDateEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setCalendarPopup(true);
    // The locale's short form with the whole year: a diary spans decades.
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // A format of "M/d/yy" becomes "M/d/yyyy"; "dd.MM.yyyy" already holds "yyyy" and is kept as it
    // is.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    box->setDisplayFormat(format);
    return box;
}

} // namespace

frmExport::frmExport(const ToolContext& context, QWidget* parent)
    : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("frmExport"));
    setWindowTitle(tr("Export"));

    cboWhat = new QComboBox(this);
    cboWhat->setObjectName(QStringLiteral("cboWhat"));
    // Each item carries its What value as an int, which request and whatChosen cast back.
    const std::pair<What, QString> kinds[] = {
        {What::Daily, tr("Daily Diary")},         {What::FreeForm, tr("Free-Form Diary")},
        {What::Pages, tr("Personal Pages")},      {What::Public, tr("Public Diary")},
        {What::All, tr("All of My Writing")}};
    for (const auto& [what, caption] : kinds)
        cboWhat->addItem(caption, int(what));

    cboFolder = new QComboBox(this);
    cboFolder->setObjectName(QStringLiteral("cboFolder"));
    // "All Folders" carries no data; request reads a folder ID only from index 1 on.
    cboFolder->addItem(tr("All Folders"));
    // Every day by default: a range chosen by mistake would leave pages out
    // (of the public diary too, and its undated entries).
    chkAllDays = new QCheckBox(tr("&All days"), this);
    chkAllDays->setObjectName(QStringLiteral("chkAllDays"));
    chkAllDays->setChecked(true);
    dtpFrom = dateBox("dtpFrom", this);
    dtpTo = dateBox("dtpTo", this);
    const QDate today = Clock::today();
    dtpFrom->setDate(QDate(today.year(), 1, 1));
    dtpTo->setDate(today);
    // If the read fails, the user is told; the folder list holds only "All Folders", and the range
    // starts on 1 January.
    guarded(this, tr("Your diaries could not be read."), [this] {
        const UserData rows = context_.session.data();
        for (const FreeFormTree::Folder& folder : FreeFormStore(rows).tree().folders)
            cboFolder->addItem(folder.name, folder.id);
        // From the first day written, so the whole diary is the first offer.
        if (const QList<QDate> days = DailyDiaryStore(rows).days(); !days.isEmpty())
            dtpFrom->setDate(std::min(days.first(), dtpTo->date()));
    });

    cboFormat = new QComboBox(this);
    cboFormat->setObjectName(QStringLiteral("cboFormat"));
    const std::pair<Format, QString> formats[] = {{Format::Pdf, tr("PDF Book")},
                                                  {Format::Html, tr("Web Page (HTML)")},
                                                  {Format::Markdown, tr("Markdown")},
                                                  {Format::Text, tr("Plain Text")}};
    for (const auto& [format, caption] : formats)
        cboFormat->addItem(caption, int(format));

    txtFile = new QLineEdit(this);
    txtFile->setObjectName(QStringLiteral("txtFile"));
    txtFile->setMinimumWidth(360);
    const QString documents =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The default file goes in the documents folder, or the home folder when there is none, and is
    // named after the daily diary's export title.
    txtFile->setText(QDir(documents.isEmpty() ? QDir::homePath() : documents)
                         .filePath(book::Export::title(What::Daily) + QStringLiteral(".pdf")));
    cmdBrowse = makeButton("cmdBrowse", tr("&Browse…"), this);
    cmdExport = makeButton("cmdExport", tr("&Export"), this);
    cmdCancel = makeButton("cmdCancel", tr("Cancel"), this);
    cmdExport->setDefault(true);

    auto* form = new QFormLayout;
    form->addRow(captionFor(tr("&What :"), cboWhat, this), cboWhat);
    form->addRow(captionFor(tr("F&older :"), cboFolder, this), cboFolder);
    form->addRow(QString(), chkAllDays);
    form->addRow(captionFor(tr("&From :"), dtpFrom, this), dtpFrom);
    form->addRow(captionFor(tr("&To :"), dtpTo, this), dtpTo);
    form->addRow(captionFor(tr("Fo&rmat :"), cboFormat, this), cboFormat);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(txtFile, 1);
    fileRow->addWidget(cmdBrowse);
    form->addRow(captionFor(tr("File &name :"), txtFile, this), fileRow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdExport);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // The All days box drives the same handler as the kind, since both decide which date boxes are
    // enabled. The call after the connections sets the first state.
    connect(cboWhat, &QComboBox::currentIndexChanged, this, &frmExport::whatChosen);
    connect(cboFormat, &QComboBox::currentIndexChanged, this, &frmExport::formatChosen);
    connect(chkAllDays, &QCheckBox::toggled, this, &frmExport::whatChosen);
    connect(cmdBrowse, &QPushButton::clicked, this, &frmExport::browse);
    connect(txtFile, &QLineEdit::returnPressed, this, &frmExport::Export);
    connect(cmdExport, &QPushButton::clicked, this, &frmExport::Export);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    whatChosen();
    cboWhat->setFocus();
}

book::Request frmExport::request() const {
    book::Request request;
    request.what = What(cboWhat->currentData().toInt());
    request.format = Format(cboFormat->currentData().toInt());
    // Spaces at the ends are dropped, native separators become "/", and "." and ".." parts are
    // resolved.
    request.output = QDir::cleanPath(QDir::fromNativeSeparators(txtFile->text().trimmed()));
    // The dates are set only when the boxes are enabled, that is, for a dated kind with All days
    // unchecked. Otherwise from and to stay invalid, and Export skips its order check.
    if (dtpFrom->isEnabled()) {
        request.from = dtpFrom->date();
        request.to = dtpTo->date();
    }
    // A folder is sent only for the free-form diary and only when a real folder, not "All
    // Folders", is chosen.
    if (cboFolder->isEnabled() && cboFolder->currentIndex() > 0)
        request.folder = cboFolder->currentData().toLongLong();
    return request;
}

void frmExport::whatChosen() {
    const What what = What(cboWhat->currentData().toInt());
    // The daily diary, the public diary and everything are the dated kinds; the free-form diary
    // and the personal pages take no range.
    const bool dated = what == What::Daily || what == What::Public || what == What::All;
    chkAllDays->setEnabled(dated);
    dtpFrom->setEnabled(dated && !chkAllDays->isChecked());
    dtpTo->setEnabled(dated && !chkAllDays->isChecked());
    // With no folders there is nothing to narrow down, so the list stays disabled.
    cboFolder->setEnabled(what == What::FreeForm && cboFolder->count() > 1);
}

// Only an ending that belongs to one of the four formats, or "htm", is replaced. For example,
// "Diary.htm" with Markdown chosen loses "htm" and takes the Markdown suffix, while "Diary.doc"
// stays as it is.
void frmExport::formatChosen() {
    // The file's ending follows the format when it is one of ours.
    const QString suffix = book::Export::suffix(Format(cboFormat->currentData().toInt()));
    QString file = txtFile->text();
    // The ending is compared in lower case. chop counts characters, so "Diary.PDF" is replaced as
    // well.
    const QString ending = QFileInfo(file).suffix().toLower();
    for (Format format : {Format::Pdf, Format::Html, Format::Markdown, Format::Text})
        if (ending == book::Export::suffix(format) || ending == QLatin1String("htm")) {
            file.chop(ending.size());
            txtFile->setText(file + suffix);
            return;
        }
}

// The save dialog opens on the current name with the chosen format's filter; cancelling returns an
// empty name and keeps the old text.
void frmExport::browse() {
    const Format format = Format(cboFormat->currentData().toInt());
    const QString chosen = Dialogs::saveFileName(this, tr("Export"), txtFile->text(),
                                                 book::Export::filter(format));
    if (!chosen.isEmpty())
        txtFile->setText(QDir::toNativeSeparators(chosen));
}

// Each refusal warns the user, puts focus on the field at fault and returns false, and the dialog
// stays open.
bool frmExport::Export() {
    const book::Request request = this->request();
    const auto refuse = [this](const QString& why, QWidget* field) {
        Dialogs::message(this, QMessageBox::Warning, why);
        field->setFocus();
        return false;
    };
    if (txtFile->text().trimmed().isEmpty())
        return refuse(tr("Please choose the file to write."), txtFile);
    // Both dates are valid only when the date boxes are enabled.
    if (request.from.isValid() && request.to.isValid() && request.from > request.to)
        return refuse(tr("The first day comes after the last one."), dtpFrom);
    const QFileInfo target(request.output);
    const QString where = QDir::toNativeSeparators(target.absoluteFilePath());
    if (target.isDir())
        return refuse(tr("%1 is a folder. Please choose a file name.").arg(where), txtFile);
    // Declining to replace the file returns false without a message.
    if (target.exists() &&
        Dialogs::message(this, QMessageBox::Question,
                         tr("%1 already exists. Do you want to replace it?").arg(where),
                         QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return false;

    // Only an export that takes a while shows its progress; the window
    // answers meanwhile.
    QProgressDialog progress(tr("Exporting your writing…"), tr("Cancel"), 0, 0, this);
    progress.setObjectName(QStringLiteral("exportProgress"));
    progress.setWindowTitle(tr("Export"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    bool written = false;
    // An exception is reported and leaves ran false; a false return from exportBook leaves written
    // false.
    const bool ran = guarded(this, tr("The export could not be written."), [&] {
        written = book::exportBook(context_.session.data(), context_.session.userName(), request,
                                   [&progress](int done, int total) {
                                       progress.setMaximum(total);
                                       progress.setValue(done);
                                       return !progress.wasCanceled();
                                   });
    });
    progress.close();
    if (!ran || !written)
        return false; // told, or cancelled: every choice stays for another try
    Dialogs::information(this, tr("Your writing was exported to %1.").arg(where));
    // The dialog closes only after a successful write and the message that says where it went.
    accept();
    return true;
}

} // namespace nw
