#pragma once

// Diary pages are stored as RTF. This library reads RTF into a
// QTextDocument and writes a QTextDocument back, keeping what the rich-text
// box can format: font family and size, bold, italic, underline,
// strikethrough, text and highlight colours, alignment, bullets, line
// breaks, tabs and pictures. Pictures that cannot be drawn (metafiles,
// embedded objects) are carried through unchanged.

#include <QByteArray>
#include <QFlags>
#include <QString>
#include <QTextFormat>

class QImage;
class QTextCursor;
class QTextImageFormat;
class QTextDocument;

namespace nw::rtf {

// What went wrong while reading. The document still holds everything that
// could be made of the input; none of these stops the reader.
enum class ReadProblem : unsigned {
    UnclosedGroup = 1u << 0,   // the input ended inside a group (truncated)
    ExtraCloseBrace = 1u << 1, // a '}' with no group open, or data after the end
    TooDeep = 1u << 2,         // groups nested past kMaxDepth; their content is dropped
    TruncatedData = 1u << 3,   // a \bin, \' or control word runs past the end
    BadPicture = 1u << 4,      // picture data that does not decode (kept as it was)
};
Q_DECLARE_FLAGS(ReadProblems, ReadProblem)

struct ReadResult {
    bool rtf = false; // false: the text was taken as plain text
    ReadProblems problems;
    bool ok() const { return !problems; }
};

// Deeper groups are read as skipped: no real page comes near this.
constexpr int kMaxDepth = 1000;

// A picture or object read from RTF keeps its original group (7-bit RTF, as
// a QByteArray) in this property of its QTextImageFormat; the writer puts it
// back unchanged.
constexpr int kRawGroupProperty = QTextFormat::UserProperty + 0x5254;

// True when `text` starts with "{\rtf"; anything else is plain text.
bool isRtf(QStringView text);

// Replaces the document's content with `text`: RTF, or plain text when it is
// not RTF. Pictures become image resources of the document.
ReadResult read(QStringView text, QTextDocument& doc);
// The same for RTF kept as bytes (a file, the clipboard): bytes above 127
// are characters in the document's code page. Bytes that are not RTF are
// UTF-8, or Western when they are not valid UTF-8.
ReadResult readBytes(QByteArrayView data, QTextDocument& doc);

// The text read() would give the document, as its toPlainText() has it,
// without building one: pictures and objects give nothing (not even the
// document's object mark). For the search index and a page's first line.
QString toPlainText(QStringView text);
QString toPlainTextBytes(QByteArrayView data);

// Inserts RTF at the cursor, as a paste does: the first paragraph joins the
// cursor's paragraph and a final paragraph mark adds no empty line.
ReadResult insert(QTextCursor& cursor, QStringView rtf);
ReadResult insertBytes(QTextCursor& cursor, QByteArrayView rtf);

// The document as 7-bit RTF that a RichEdit control reads: font and colour
// tables, one \par per paragraph. Formatting outside the list above is left
// out; tables and frames come out as plain paragraphs, numbered lists as
// their numbers typed before the text.
QString write(const QTextDocument& doc);
// The cursor's selection, with its pictures (for the clipboard).
QString writeSelection(const QTextCursor& cursor);

// Reduces the document to what write() stores, so what is shown is what
// will be saved. Text is kept; pictures are dropped only when the document
// has no data for them.
void normalize(QTextDocument& doc);

// Inserts HTML (a paste from another program) reduced to what write()
// stores. Returns false when nothing of it could be kept.
bool insertHtml(QTextCursor& cursor, const QString& html);
// Inserts a picture, stored as PNG. Returns false for a null image.
bool insertImage(QTextCursor& cursor, const QImage& image);

// A picture as a file: the PNG or JPEG bytes the page stored, as they
// were, or the shown picture as PNG when the page holds another kind
// (a bitmap, a metafile's stand-in). Empty data when there is no picture.
struct PictureFile {
    QByteArray data;
    QByteArray mimeType; // "image/png", "image/jpeg"
    QString suffix;      // "png", "jpg"
};
PictureFile pictureFile(const QTextDocument& doc, const QTextImageFormat& format);

// Content that write() would drop or change.
enum class Loss : unsigned {
    CharacterFormat = 1u << 0, // super/subscript, links, overline, spacing, ...
    ParagraphFormat = 1u << 1, // indents, margins, line height, rules, backgrounds
    Table = 1u << 2,           // tables come out as plain paragraphs
    Frame = 1u << 3,           // frames come out as plain paragraphs
    NumberedList = 1u << 4,    // numbers become typed text
    Picture = 1u << 5,         // a picture whose data the document does not hold
    Object = 1u << 6,          // an embedded object of a kind the writer does not know
};
Q_DECLARE_FLAGS(Losses, Loss)

// What write() cannot store of this document; empty after normalize().
Losses findLosses(const QTextDocument& doc);

} // namespace nw::rtf

Q_DECLARE_OPERATORS_FOR_FLAGS(nw::rtf::ReadProblems)
Q_DECLARE_OPERATORS_FOR_FLAGS(nw::rtf::Losses)
