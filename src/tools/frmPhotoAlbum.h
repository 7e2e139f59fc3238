#pragma once

#include "kit/RecordEditor.h"
#include "kit/RecordList.h"

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;

namespace nw {

class PictureField;

// One photo: title, details and the picture file chosen with "Browse",
// kept byte for byte. An edit keeps the stored picture unless another is
// chosen; a new entry needs one.
class frmAddPhoto : public RecordEditor {
    Q_OBJECT
public:
    explicit frmAddPhoto(const ToolContext& context);
    QString& PicID;

    // Asks for a picture file and shows it; a file that is no picture the
    // album takes is refused with the reason, and the editor keeps its own.
    void Browse();

protected:
    bool validate() override;

private:
    QLineEdit* txtPicPath = nullptr;
    QPushButton* cmdBrowse = nullptr;
    PictureField* imgPreview = nullptr;
};

// The titles beside the photo and details of the selected entry, shown at
// the picture's own size. The list reads no picture: only the selected
// entry's is read, when it is selected.
class frmPhotoAlbum : public RecordListWindow {
    Q_OBJECT
public:
    explicit frmPhotoAlbum(const ToolContext& context);
    void LoadPhotos() { Load(); }
    // Writes the photo on show to a BMP file the user names.
    void SaveAs();

protected:
    RecordRow rowFor(const Record& row) const override;
    RecordEditor* createEditor() override;
    void recordChosen(qint64 id) override;

private:
    void showPhoto(const QByteArray& photo, const QString& details);

    PictureField* picPhoto = nullptr;
    QLabel* lblDetails = nullptr;
    QAction* mnuSave = nullptr;
};

} // namespace nw
