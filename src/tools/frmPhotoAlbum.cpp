/*
 * Implements the photo album: a list of titles beside a pane holding the selected photo and its
 * details, and an editor that takes a picture file through Browse. The list reads titles only.
 * recordChosen reads one entry's picture and details when that entry is selected, and showPhoto
 * puts them on the pane and enables Save As only while the bytes decode to an image. SaveAs writes
 * the shown image as BMP under a name built from the selected title.
 */
#include "tools/frmPhotoAlbum.h"

#include "controls/PictureField.h"
#include "desktop/Commands.h"
#include "desktop/Dialogs.h"
#include "desktop/HelpText.h"
#include "data/Session.h"
#include "data/Twips.h"
#include "kit/WindowNames.h"
#include "tools/PhotoFiles.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace nw {

namespace Ph = tbl::PhotoAlbum;

namespace {

RecordListDesign albumList() {
    return {
        .name = windows::frmPhotoAlbum,
        .caption = QStringLiteral("Photo Album"),
        .title = QStringLiteral(" Photo Album"),
        .list = "lstPhotoList",
        .menu = "mnuPhoto",
        .commands = {QStringLiteral("&Add"), QStringLiteral("&Edit"), QStringLiteral("&Delete")},
        .table = &Ph::table,
        .reads = {Ph::Title},
        .columns = {{QStringLiteral("Titles"), 100}},
        .help = QStringLiteral("Make your Own Photo Album. Keeps all Photos in one single database "
                               "for easy Handling. Right Click to Add/Edit/Delete Records."),
        // A click shows the photo; Edit is on the menu only.
        .doubleClickEdits = false,
        .listShare = 30,
        .reloadsAfterEditor = true,
    };
}

// Where pictures are looked for and written first: the user's pictures
// folder, or home when there is none.
QString picturesFolder() {
    // writableLocation can give an empty string or a folder that does not exist yet; isDir is then
    // false and the home folder is used.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

// The entry's title as a file name in the pictures folder.
QString bmpNameFor(const QString& title) {
    QString name = title.trimmed();
    // Path separators, characters Windows refuses in file names, and control characters each
    // become '_'; "Trip: 3/4", for example, becomes "Trip_ 3_4.bmp".
    for (QChar& c : name)
        if (QStringLiteral("/\\:*?\"<>|").contains(c) || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    // Only an empty or all-blank title gets "Photo.bmp"; a title made only of refused characters
    // becomes underscores.
    if (name.isEmpty())
        name = QStringLiteral("Photo");
    return QDir(picturesFolder()).filePath(name + QStringLiteral(".bmp"));
}

} // namespace

// PicID refers to the editor's id text, which validate reads to tell an existing entry from a new
// one.
frmAddPhoto::frmAddPhoto(const ToolContext& context)
    : RecordEditor({"frmAddPhoto", QStringLiteral("Add Photo"), QSize(6975, 4695),
                    EditorDesign::Buttons::SaveAboveClose, /*centred=*/false},
                   Ph::table, context),
      PicID(idText()) {
    addLine("txtTitle", QStringLiteral("Title :"), Ph::Title);
    addText("txtDetails", QStringLiteral("Details :"), Ph::Details);
    // The path names the file just chosen; it is empty for the stored one.
    txtPicPath = new QLineEdit(this);
    txtPicPath->setObjectName(QStringLiteral("txtPicPath"));
    txtPicPath->setReadOnly(true);
    // cmdBrowse is set only inside this callback, and the connect at the end of the constructor
    // needs it set, so addField must run the callback before that point.
    addField(QStringLiteral("Picture :"), txtPicPath, 0, [this](QWidget* line) {
        cmdBrowse = makeButton("cmdBrowse", QStringLiteral("&Browse"), line);
        return cmdBrowse;
    });
    // The preview is tied to the Photo column, so its bytes are the picture the editor keeps for
    // that column.
    imgPreview = addPicture("imgPreview", QString(), Ph::Photo);
    imgPreview->setAccessibleName(QStringLiteral("Preview"));
    // The size is given in twips and turned into pixels at the widget's logical DPI; at 96 DPI,
    // 2655 × 2535 twips is about 177 × 169 pixels.
    imgPreview->setFixedSize(twipsToPixels(2655, logicalDpiX()),
                             twipsToPixels(2535, logicalDpiY()));
    connect(cmdBrowse, &QPushButton::clicked, this, &frmAddPhoto::Browse);
}

void frmAddPhoto::Browse() {
    const QString path = Dialogs::openFileName(
        this, QStringLiteral("Open"), picturesFolder(),
        QStringLiteral("Bitmap Images (*.bmp);;GIF Images (*.gif);;JPG Images (*.jpg);;"
                       "JPEG Images (*.jpeg);;ICONS (*.ico);;CURSORS (*.cur)"));
    // A cancelled dialog gives an empty path, and the editor stays as it was.
    if (path.isEmpty())
        return;
    // An empty result means the preview now holds the file. On refusal the path box and the
    // previous picture stay unchanged.
    const QString problem = imgPreview->loadFile(path, photos::fileLimits());
    if (!problem.isEmpty()) {
        Dialogs::error(this, QStringLiteral("Nookwell cannot use %1 as a photo.\n\n%2")
                                 .arg(QDir::toNativeSeparators(path), problem));
        return;
    }
    txtPicPath->setText(QDir::toNativeSeparators(path));
    // The tooltip repeats the path, so a path too long for the box can still be read in full.
    txtPicPath->setToolTip(txtPicPath->text());
}

// An existing entry, with a non-empty PicID, may keep its stored picture. A new entry with no
// chosen file gets a warning, the focus moves to Browse, and nothing is saved.
bool frmAddPhoto::validate() {
    if (!PicID.isEmpty() || !imgPreview->bytes().isEmpty())
        return true;
    Dialogs::message(this, QMessageBox::Warning,
                     QStringLiteral("Please choose a picture for the photo with Browse."));
    cmdBrowse->setFocus();
    return false;
}

frmPhotoAlbum::frmPhotoAlbum(const ToolContext& context) : RecordListWindow(albumList(), context) {
    auto* pane = new QWidget;
    picPhoto = new PictureField(pane);
    picPhoto->setObjectName(QStringLiteral("picPhoto"));
    picPhoto->setStretched(false);
    picPhoto->setAccessibleName(QStringLiteral("Photo"));
    // A click gives it the focus, so the quick help tells what it is.
    picPhoto->setFocusPolicy(Qt::ClickFocus);
    setHelpText(picPhoto, QStringLiteral("Preview of your Photograph."));
    lblDetails = new QLabel(pane);
    lblDetails->setObjectName(QStringLiteral("lblDetails"));
    lblDetails->setTextFormat(Qt::PlainText);
    lblDetails->setWordWrap(true);
    lblDetails->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblDetails->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    lblDetails->setMargin(4);
    lblDetails->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(9.75);
    font.setBold(true);
    lblDetails->setFont(font);
    setHelpText(lblDetails, QStringLiteral("Details of your Photograph."));
    // Four fifths picture, one fifth details, whatever either holds.
    for (QWidget* part : {static_cast<QWidget*>(picPhoto), static_cast<QWidget*>(lblDetails)})
        part->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The stretch factors 8 and 2 share the pane's height because both widgets ignore their size
    // hints.
    layout->addWidget(picPhoto, 8);
    layout->addWidget(lblDetails, 2);
    setPane(pane);

    // Save As sits on the list's popup menu and starts disabled until showPhoto finds a picture to
    // save.
    mnuSave =
        addCommand(popupMenu(), "mnuSave", QStringLiteral("&Save As"), this, [this] { SaveAs(); });
    mnuSave->setEnabled(false);
    // showPhoto uses picPhoto, lblDetails and mnuSave, so all three are made before the rows are
    // loaded.
    LoadPhotos();
}

RecordRow frmPhotoAlbum::rowFor(const Record& row) const {
    return {row.id(), {row.text(Ph::Title).value_or(QString())}};
}

RecordEditor* frmPhotoAlbum::createEditor() {
    return new frmAddPhoto(context());
}

void frmPhotoAlbum::recordChosen(qint64 id) {
    // Only the selected entry's picture is ever read.
    std::optional<Record> row;
    // An id of 0 means nothing is selected. If the read throws inside guarded, row is never
    // assigned; that case and a record that no longer exists both clear the pane.
    if (id != 0)
        guarded(this, QStringLiteral("The photo could not be read."), [&] {
            row = context().session.data().load(Ph::table, id, {Ph::Photo, Ph::Details});
        });
    if (!row) {
        showPhoto({}, {});
        return;
    }
    // Missing details show as empty text rather than failing.
    showPhoto(row->value(Ph::Photo).toByteArray(), row->text(Ph::Details).value_or(QString()));
}

void frmPhotoAlbum::showPhoto(const QByteArray& photo, const QString& details) {
    picPhoto->setBytes(photo);
    lblDetails->setText(details);
    // Save As follows whether the bytes decode, not whether any bytes exist, so stored bytes that
    // are not a picture leave it disabled.
    mnuSave->setEnabled(!picPhoto->image().isNull());
}

void frmPhotoAlbum::SaveAs() {
    const QImage shown = picPhoto->image();
    if (shown.isNull())
        return;
    // The suggested file name comes from the first column of the view's current row, which holds
    // the title.
    const QString title = view()->currentIndex().siblingAtColumn(0).data().toString();
    const QString path = Dialogs::saveFileName(this, QStringLiteral("Save As"), bmpNameFor(title),
                                               QStringLiteral("BMP Files (*.bmp)"));
    if (path.isEmpty())
        return;
    QString problem;
    // The heading is built before the write so that a thrown error, caught by guarded, and a
    // returned reason share the same text. A returned reason is shown only when guarded reports
    // success, and it goes under the heading after a blank line.
    const QString failure =
        QStringLiteral("The picture could not be saved as %1.").arg(QDir::toNativeSeparators(path));
    if (guarded(this, failure, [&] { problem = photos::saveAsBmp(shown, path); }) &&
        !problem.isEmpty())
        Dialogs::error(this, failure + QStringLiteral("\n\n") + problem);
}

} // namespace nw
