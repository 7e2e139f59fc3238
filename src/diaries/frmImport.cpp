/*
 * Runs the import dialog: the user types a folder or browses to one, and Import checks it, then
 * hands it to exchange::importDiaryFolder with two callbacks. askClash answers for a day that
 * already has a page, and the progress callback feeds a progress dialog and reports Cancel back. A
 * failure caught by guarded, or a run that returns no report, makes Import return false and leaves
 * the dialog open with the folder still typed. On success the daily diary table is announced
 * through the context's change notices when there are any, the report is shown and the dialog is
 * accepted.
 */
#include "diaries/frmImport.h"

#include "data/Session.h"
#include "data/Tables.h"
#include "desktop/Commands.h"
#include "desktop/Dialogs.h"
#include "kit/ExchangeCommands.h"
#include "kit/RecordChanges.h"
#include "kit/ToolContext.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace nw {

frmImport::frmImport(const ToolContext& context, QWidget* parent)
    : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(tr("Import"));

    auto* lblAbout = new QLabel(
        tr("Days written in another program become pages of your daily diary. Choose a folder "
           "of text or Markdown files named by their day (2024-03-15.txt, 2024-03-15.md), or "
           "the data folder of a RedNotebook journal (2024-03.txt)."),
        this);
    lblAbout->setObjectName(QStringLiteral("lblAbout"));
    lblAbout->setWordWrap(true);
    txtFolder = new QLineEdit(this);
    txtFolder->setObjectName(QStringLiteral("txtFolder"));
    txtFolder->setMinimumWidth(360);
    cmdBrowse = makeButton("cmdBrowse", tr("&Browse…"), this);
    cmdImport = makeButton("cmdImport", tr("&Import"), this);
    cmdCancel = makeButton("cmdCancel", tr("Cancel"), this);
    cmdImport->setDefault(true);

    auto* form = new QFormLayout;
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(txtFolder, 1);
    folderRow->addWidget(cmdBrowse);
    form->addRow(captionFor(tr("&Folder :"), txtFolder, this), folderRow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdImport);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblAbout);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // Enter in the folder box runs the same Import as the button; Cancel rejects the dialog
    // without reading anything.
    connect(cmdBrowse, &QPushButton::clicked, this, &frmImport::browse);
    connect(txtFolder, &QLineEdit::returnPressed, this, &frmImport::Import);
    connect(cmdImport, &QPushButton::clicked, this, &frmImport::Import);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    txtFolder->setFocus();
}

// Trims what was typed, turns native separators into '/' and cleans the path, so a path typed with
// a trailing separator and one without give the same folder. Blank input gives an empty string,
// which Import and browse both read as no folder chosen.
QString frmImport::folder() const {
    const QString typed = txtFolder->text().trimmed();
    return typed.isEmpty() ? QString() : QDir::cleanPath(QDir::fromNativeSeparators(typed));
}

// Starts the chooser at the typed folder, else at the documents location, else at the home folder
// when no documents location is known.
void frmImport::browse() {
    QString proposed = folder();
    if (proposed.isEmpty()) {
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        proposed = documents.isEmpty() ? QDir::homePath() : documents;
    }
    const QString chosen = Dialogs::folderName(this, tr("Import"), proposed);
    // An empty result means the chooser was dismissed: what was typed stays.
    if (!chosen.isEmpty())
        txtFolder->setText(QDir::toNativeSeparators(chosen));
}

// Asks about one day that already has a page. Yes maps to Append, No to Skip and Discard to
// Replace; any other result, such as Cancel or closing the box, gives nullopt.
std::optional<exchange::ClashAnswer> frmImport::askClash(const QDate& day) {
    MessageRequest request;
    request.parent = this;
    request.icon = QMessageBox::Question;
    request.title = QStringLiteral("Nookwell");
    request.text = tr("%1 has a page in your daily diary already.\n\n"
                      "Add the imported text after it, skip this day, or replace the page's "
                      "text with it?")
                       .arg(QLocale().toString(day, QLocale::LongFormat));
    request.buttons =
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Discard | QMessageBox::Cancel;
    request.buttonTexts = {{QMessageBox::Yes, tr("&Append")},
                           {QMessageBox::No, tr("&Skip")},
                           {QMessageBox::Discard, tr("&Replace")}};
    bool forAll = false;
    request.checkBox = tr("&Do the same for every other day that has a page");
    // The message box writes the checkbox's state through this pointer, so forAll must live until
    // Dialogs::message returns, which it does as a local here.
    request.checked = &forAll;
    exchange::Clash choice;
    switch (Dialogs::message(request)) {
    case QMessageBox::Yes:
        choice = exchange::Clash::Append;
        break;
    case QMessageBox::No:
        choice = exchange::Clash::Skip;
        break;
    case QMessageBox::Discard:
        choice = exchange::Clash::Replace;
        break;
    default:
        return std::nullopt;
    }
    // The checkbox state goes back with the choice as the answer's second member.
    return exchange::ClashAnswer{choice, forAll};
}

bool frmImport::Import() {
    const QString folder = this->folder();
    // Each refusal warns, puts the focus back in the folder box and returns false, so Import's
    // result reads as nothing stored.
    const auto refuse = [this](const QString& why) {
        Dialogs::message(this, QMessageBox::Warning, why);
        txtFolder->setFocus();
        return false;
    };
    if (folder.isEmpty())
        return refuse(tr("Please choose the folder to import."));
    // A path that does not exist, or names a file, is refused before anything is read.
    if (!QFileInfo(folder).isDir())
        return refuse(tr("%1 is no folder. Please choose the folder that holds the days.")
                          .arg(QDir::toNativeSeparators(folder)));

    // Only an import that takes a while shows its progress.
    QProgressDialog progress(tr("Importing the days…"), tr("Cancel"), 0, 0, this);
    progress.setObjectName(QStringLiteral("importProgress"));
    progress.setWindowTitle(tr("Import"));
    progress.setWindowModality(Qt::WindowModal);
    // The dialog appears only if the run lasts past 500 ms; a range of 0 to 0 shows a busy bar
    // until the first progress call sets the total.
    progress.setMinimumDuration(500);
    // Neither auto-close nor auto-reset, so reaching the maximum does not hide or reset the dialog
    // while the run still reads wasCanceled; close follows the run.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    std::optional<exchange::Report> report;
    const bool ran = guarded(this, tr("The days could not be imported."), [&] {
        report = exchange::importDiaryFolder(
            context_.session.data(), folder, [this](const QDate& day) { return askClash(day); },
            [&progress](int done, int total) {
                // Each call sets the total before the count, e.g. (3, 40) shows 3 of 40; returning
                // false once Cancel was pressed tells the importer to stop.
                progress.setMaximum(total);
                progress.setValue(done);
                return !progress.wasCanceled();
            });
    });
    // Closed in every case: finished, failed or cancelled.
    progress.close();
    if (!ran)
        return false; // told; the folder stays for another try
    // A run that returned without a report was cancelled.
    if (!report) {
        Dialogs::information(this, tr("The import was cancelled: no day was imported."));
        return false;
    }
    // An open daily diary shows the new pages.
    if (context_.changes)
        context_.changes->tell(tbl::DailyDiary::table);
    exchanging::showReport(this, report->lines, report->summary());
    accept();
    return true;
}

} // namespace nw
