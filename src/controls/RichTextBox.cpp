#include "controls/RichTextBox.h"

#include "images/ImageDecoder.h"
#include "rtf/Rtf.h"
#include "desktop/Dialogs.h"

#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace nw {

namespace {

// RTF on the clipboard, as word processors and we put it there.
const QStringList& rtfFormats() {
    static const QStringList formats{QStringLiteral("text/rtf"), QStringLiteral("application/rtf"),
                                     QStringLiteral("text/richtext")};
    return formats;
}

QString rtfFormatOf(const QMimeData* source) {
    for (const QString& format : rtfFormats()) {
        if (source->hasFormat(format))
            return format;
    }
    return {};
}

// Picture bytes another program put on the clipboard ("image/png"...).
QStringList pictureFormats(const QMimeData* source) {
    QStringList formats = source->formats();
    formats.removeIf([](const QString& f) { return !f.startsWith(QLatin1String("image/")); });
    return formats;
}

// The picture on the clipboard. Bytes another program offers are decoded
// here, not by Qt behind imageData(), and when they are damaged nothing is
// taken; a picture copied within the program is already an image.
DecodedImage clipboardPicture(const QMimeData* source) {
    DecodedImage picture;
    const QStringList formats = pictureFormats(source);
    for (const QString& format : formats) {
        picture = decodeImage(source->data(format));
        if (picture.ok())
            return picture;
    }
    if (formats.isEmpty() && source->hasImage())
        picture.image = qvariant_cast<QImage>(source->imageData());
    return picture;
}

// Local files that are pictures (a copy from a file manager), and why the
// ones that look like pictures could not be read.
struct PictureFiles {
    QList<QImage> pictures;
    QStringList errors;
};

PictureFiles pictureFiles(const QMimeData* source) {
    PictureFiles found;
    const QList<QUrl> urls = source->urls();
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        const DecodedImage picture = decodeImageFile(path);
        if (picture.ok())
            found.pictures << picture.image;
        else if (!imageFormatOf(path).isEmpty())
            found.errors << u'\u201c' + QFileInfo(path).fileName() + QStringLiteral("\u201d: ") +
                                picture.error;
    }
    return found;
}

} // namespace

RichTextBox::RichTextBox(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(true);
}

void RichTextBox::setRtf(const QString& text) {
    rtf::read(text, *document());
}

QString RichTextBox::rtf() const {
    return rtf::write(*document());
}

bool RichTextBox::canInsertFromMimeData(const QMimeData* source) const {
    if (!rtfFormatOf(source).isEmpty() || source->hasHtml() || source->hasImage() ||
        !pictureFormats(source).isEmpty() || source->hasText())
        return true;
    // Asked again and again while dragging: look at the files' headers only.
    const QList<QUrl> urls = source->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) {
        return url.isLocalFile() && !imageFormatOf(url.toLocalFile()).isEmpty();
    });
}

qsizetype RichTextBox::pastedSize(const QMimeData* source) {
    if (const QString format = rtfFormatOf(source); !format.isEmpty())
        return source->data(format).size();
    if (source->hasHtml())
        return source->html().size();
    return source->hasText() ? source->text().size() : 0;
}

void RichTextBox::insertFromMimeData(const QMimeData* source) {
    if (isReadOnly())
        return;
    // Laying out a book's worth of text would stall the program for long;
    // a stored page of any size still opens.
    if (pastedSize(source) > kMaxPaste) {
        QTimer::singleShot(0, this, [this] {
            Dialogs::error(this, QStringLiteral("There is too much text to paste at once (more "
                                                "than %1 MB). Paste it in smaller parts.")
                                     .arg(kMaxPaste / (1024 * 1024)));
        });
        return;
    }
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    bool done = false;
    if (const QString format = rtfFormatOf(source); !format.isEmpty())
        done = rtf::insertBytes(cursor, source->data(format)).rtf;
    // A copied picture often comes with HTML that only links to it.
    if (!done && source->hasHtml())
        done = rtf::insertHtml(cursor, source->html());
    // Why pictures offered could not be taken: the clipboard's when nothing
    // took its place, each picture file's.
    QStringList refused;
    if (!done) {
        const DecodedImage picture = clipboardPicture(source);
        done = rtf::insertImage(cursor, picture.image);
        if (!picture.error.isEmpty())
            refused << picture.error;
    }
    if (!done) {
        const PictureFiles files = pictureFiles(source);
        for (const QImage& picture : files.pictures)
            done = rtf::insertImage(cursor, picture) || done;
        if (done || !files.errors.isEmpty())
            refused = files.errors;
    }
    if (!done && source->hasText())
        cursor.insertText(source->text());
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
    // Told once the paste or drop is over, not from inside it.
    if (!refused.isEmpty())
        QTimer::singleShot(0, this,
                           [this, text = refused.join(u'\n')] { Dialogs::error(this, text); });
}

QMimeData* RichTextBox::createMimeDataFromSelection() const {
    // QTextEdit's own mime data lists a fixed set of formats, so its formats
    // go into a plain QMimeData that can list RTF too.
    const std::unique_ptr<QMimeData> base(QTextEdit::createMimeDataFromSelection());
    auto* mime = new QMimeData;
    const QStringList formats = base->formats();
    for (const QString& format : formats)
        mime->setData(format, base->data(format));
    // Our own RTF keeps pictures and formatting between the diary's pages.
    mime->setData(rtfFormats().constFirst(), rtf::writeSelection(textCursor()).toLatin1());
    return mime;
}

} // namespace nw
