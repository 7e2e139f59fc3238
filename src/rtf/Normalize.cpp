// Keeping a document to what the writer stores. The subset is defined once,
// by the writer: normalizing is writing and reading back, so what the box
// shows after a paste is exactly what the next save keeps.
#include "images/ImageDecoder.h"
#include "rtf/Pictures.h"
#include "rtf/Rtf.h"
#include "rtf/Writer.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

namespace nw::rtf {

namespace {

// Pasted HTML, whose pictures come through the one decoder: those it
// carries itself (data URLs) and local files. QTextDocument alone would
// read whatever file a link names, whole, and style sheets too.
class PastedHtml : public QTextDocument {
protected:
    // Only image resources load; any other type, such as a style sheet, gives nothing. Only data
    // URLs and local files are decoded, other schemes give nothing, and every picture goes through
    // the shared decoder.
    QVariant loadResource(int type, const QUrl& name) override {
        if (type != QTextDocument::ImageResource)
            return {};
        DecodedImage picture;
        if (name.scheme() == QLatin1String("data"))
            picture = decodeImage(dataUrlBytes(name));
        else if (name.isLocalFile())
            picture = decodeImageFile(name.toLocalFile());
        if (!picture.ok())
            return {};
        // Caching under the same name lets later lookups find the image without decoding it again.
        addResource(type, name, picture.image);
        return picture.image;
    }

private:
    // data:[type][;base64],data
    static QByteArray dataUrlBytes(const QUrl& url) {
        // The path is taken fully encoded so percent escapes survive until only the payload is
        // decoded. For "image/png;base64,…" the part before the comma ends with ";base64", so the
        // payload is base64-decoded; for "text/plain,a%20b" it becomes "a b".
        const QByteArray path = url.path(QUrl::FullyEncoded).toLatin1();
        const qsizetype comma = path.indexOf(',');
        if (comma < 0)
            return {};
        const QByteArray data = QByteArray::fromPercentEncoding(path.sliced(comma + 1));
        // The type is compared in lower case, so ";BASE64" also counts.
        return path.first(comma).toLower().endsWith(";base64") ? QByteArray::fromBase64(data)
                                                               : data;
    }
};

// Only these three styles count as bullets; decimal, letter and roman styles count as numbered
// lists.
bool isBulletStyle(QTextListFormat::Style style) {
    return style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
           style == QTextListFormat::ListSquare;
}

// Recurses through nested frames. Each child adds Table when it is a QTextTable and Frame
// otherwise; the frame passed in is not counted itself.
Losses frameLosses(const QTextFrame* frame) {
    Losses losses;
    const QList<QTextFrame*> children = frame->childFrames();
    for (const QTextFrame* child : children) {
        losses |= qobject_cast<const QTextTable*>(child) ? Loss::Table : Loss::Frame;
        losses |= frameLosses(child);
    }
    return losses;
}

// A missing property and an explicit 0 both count as unset, so a zero margin is no loss.
bool hasNonZero(const QTextFormat& f, int property) {
    return f.hasProperty(property) && f.doubleProperty(property) != 0.0;
}

Losses blockLosses(const QTextBlock& block) {
    Losses losses;
    const QTextBlockFormat f = block.blockFormat();
    // Line height counts only when it is set and is not single height.
    if (hasNonZero(f, QTextFormat::BlockIndent) || hasNonZero(f, QTextFormat::TextIndent) ||
        hasNonZero(f, QTextFormat::BlockLeftMargin) ||
        hasNonZero(f, QTextFormat::BlockRightMargin) ||
        hasNonZero(f, QTextFormat::BlockTopMargin) ||
        hasNonZero(f, QTextFormat::BlockBottomMargin) ||
        (f.hasProperty(QTextFormat::LineHeightType) &&
         f.lineHeightType() != QTextBlockFormat::SingleHeight) ||
        f.background().style() != Qt::NoBrush ||
        f.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth) ||
        f.marker() != QTextBlockFormat::MarkerType::NoMarker)
        losses |= Loss::ParagraphFormat;
    // A bullet list deeper than one level is reported as a paragraph loss, not a list loss.
    if (const QTextList* list = block.textList()) {
        if (!isBulletStyle(list->format().style()))
            losses |= Loss::NumberedList;
        else if (list->format().indent() > 1)
            losses |= Loss::ParagraphFormat;
    }
    return losses;
}

Losses charLosses(const QTextDocument& doc, const QTextFragment& frag) {
    Losses losses;
    const QTextCharFormat f = frag.charFormat();
    // A picture is lost only when it has neither a stored raw group nor an image that imageOf can
    // find. Image fragments are checked for nothing else.
    if (f.isImageFormat()) {
        const QTextImageFormat image = f.toImageFormat();
        if (image.property(kRawGroupProperty).toByteArray().isEmpty() &&
            detail::imageOf(doc, image).isNull())
            losses |= Loss::Picture;
        return losses;
    }
    if (f.objectType() != QTextFormat::NoObject ||
        frag.text().contains(QChar::ObjectReplacementCharacter))
        losses |= Loss::Object;
    const auto underline = f.underlineStyle();
    const bool solidColours =
        (f.foreground().style() == Qt::NoBrush || f.foreground().style() == Qt::SolidPattern) &&
        (f.background().style() == Qt::NoBrush || f.background().style() == Qt::SolidPattern);
    // Letter spacing counts only when it differs from the neutral value, 100 for percentage
    // spacing and 0 otherwise. Stretch 0 and 100 are both neutral, underline may be none or
    // single, and brushes must be none or solid.
    if ((f.verticalAlignment() != QTextCharFormat::AlignNormal &&
         f.verticalAlignment() != QTextCharFormat::AlignBaseline) ||
        f.isAnchor() || !f.anchorHref().isEmpty() || f.fontOverline() ||
        f.fontCapitalization() != QFont::MixedCase || hasNonZero(f, QTextFormat::FontWordSpacing) ||
        (f.hasProperty(QTextFormat::FontLetterSpacing) &&
         f.fontLetterSpacing() !=
             (f.fontLetterSpacingType() == QFont::PercentageSpacing ? 100.0 : 0.0)) ||
        (f.hasProperty(QTextFormat::FontStretch) && f.fontStretch() != 0 &&
         f.fontStretch() != 100) ||
        f.textOutline().style() != Qt::NoPen || !f.toolTip().isEmpty() ||
        (underline != QTextCharFormat::NoUnderline &&
         underline != QTextCharFormat::SingleUnderline) ||
        !solidColours)
        losses |= Loss::CharacterFormat;
    return losses;
}

// Object replacement characters are removed first, so an image's placeholder character alone does
// not count as text. An image counts only if it can be found.
bool hasStorableContent(const QTextDocument& doc) {
    QString text = doc.toPlainText();
    text.remove(QChar::ObjectReplacementCharacter);
    if (!text.trimmed().isEmpty())
        return true;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isImageFormat() && !detail::imageOf(doc, f.toImageFormat()).isNull())
                return true;
        }
    }
    return false;
}

} // namespace

// The modified flag is saved and restored so that writing and reading back does not mark the
// document as changed.
void normalize(QTextDocument& doc) {
    const bool modified = doc.isModified();
    read(write(doc), doc);
    doc.setModified(modified);
}

// The default font is copied so unstyled pasted text matches the box. The paste then goes through
// write and insert, so the cursor receives only what the writer keeps. Returns false for
// whitespace-only HTML or HTML whose pictures all failed to load.
bool insertHtml(QTextCursor& cursor, const QString& html) {
    PastedHtml pasted;
    pasted.setDefaultFont(cursor.document()->defaultFont());
    pasted.setHtml(html);
    if (!hasStorableContent(pasted))
        return false;
    return insert(cursor, write(pasted)).rtf;
}

bool insertImage(QTextCursor& cursor, const QImage& image) {
    if (image.isNull())
        return false;
    // The edit block makes the insertion a single undo step.
    cursor.beginEditBlock();
    // The raw group is a PNG at the image's own pixel size, and it is stored as the picture's
    // data.
    detail::insertPicture(cursor, image, image.size(), detail::pngGroup(image, image.size()));
    cursor.endEditBlock();
    return true;
}

// The result is the union of frame, paragraph and character losses over the whole document.
Losses findLosses(const QTextDocument& doc) {
    Losses losses = frameLosses(doc.rootFrame());
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        losses |= blockLosses(b);
        for (auto it = b.begin(); !it.atEnd(); ++it)
            losses |= charLosses(doc, it.fragment());
    }
    return losses;
}

} // namespace nw::rtf
