#include "controls/RichTextBox.h"

#include "controls/rtf/Rtf.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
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

// Local files that are pictures (a copy from a file manager).
QList<QImage> pictureFiles(const QMimeData* source) {
    QList<QImage> pictures;
    if (!source->hasUrls())
        return pictures;
    const QList<QUrl> urls = source->urls();
    for (const QUrl& url : urls) {
        if (!url.isLocalFile() || !QFileInfo(url.toLocalFile()).isFile())
            continue;
        QImageReader reader(url.toLocalFile());
        const QImage image = reader.read();
        if (!image.isNull())
            pictures << image;
    }
    return pictures;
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
        source->hasText())
        return true;
    // Asked again and again while dragging: look at the files' headers only.
    const QList<QUrl> urls = source->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) {
        return url.isLocalFile() && !QImageReader::imageFormat(url.toLocalFile()).isEmpty();
    });
}

void RichTextBox::insertFromMimeData(const QMimeData* source) {
    if (isReadOnly())
        return;
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    bool done = false;
    if (const QString format = rtfFormatOf(source); !format.isEmpty())
        done = rtf::insertBytes(cursor, source->data(format)).rtf;
    // A copied picture often comes with HTML that only links to it.
    if (!done && source->hasHtml())
        done = rtf::insertHtml(cursor, source->html());
    if (!done && source->hasImage())
        done = rtf::insertImage(cursor, qvariant_cast<QImage>(source->imageData()));
    if (!done) {
        const QList<QImage> pictures = pictureFiles(source);
        for (const QImage& picture : pictures)
            done = rtf::insertImage(cursor, picture) || done;
    }
    if (!done && source->hasText())
        cursor.insertText(source->text());
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

QMimeData* RichTextBox::createMimeDataFromSelection() const {
    // QTextEdit's own mime data lists a fixed set of formats, so its formats
    // go into a plain QMimeData that can list RTF too.
    const std::unique_ptr<QMimeData> base(QTextEdit::createMimeDataFromSelection());
    auto* data = new QMimeData;
    const QStringList formats = base->formats();
    for (const QString& format : formats)
        data->setData(format, base->data(format));
    // Our own RTF keeps pictures and formatting between the diary's pages.
    data->setData(rtfFormats().constFirst(), rtf::writeSelection(textCursor()).toLatin1());
    return data;
}

} // namespace nw
