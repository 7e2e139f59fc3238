#pragma once

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>

class QTextCursor;

namespace nw::rtf::detail {

enum class PictKind { Unknown, Png, Jpeg, Dib, DeviceBitmap, Metafile };

// What a \pict group says about its picture.
struct Pict {
    PictKind kind = PictKind::Unknown;
    int width = 0; // \picw, \pich: pixels for bitmaps, HIMETRIC for metafiles
    int height = 0;
    int goalWidth = 0; // \picwgoal, \pichgoal: twips
    int goalHeight = 0;
    int scaleX = 100;
    int scaleY = 100;
    int bitsPerPixel = 0;
    int widthBytes = 0;
    QByteArray data;
};

// The picture drawn, or a null image for kinds we cannot draw and for data
// that does not decode.
QImage decode(const Pict& pict);
// Shown for a picture we keep but cannot draw.
QImage placeholder();
// The size the picture takes in the text, in pixels at 96 dpi.
QSizeF displaySize(const Pict& pict, const QImage& decoded);

// A {\pict\pngblip ...} group for an image shown at `size`.
QByteArray pngGroup(const QImage& image, QSizeF size);
// `group` with \bin data turned into hex and characters above 127 escaped,
// so it can go into 7-bit RTF as it is; groups the input left open are
// closed. `bytes`: the characters are bytes in the document's code page
// rather than Unicode.
QByteArray toSevenBit(QStringView group, bool bytes);

// Inserts a picture at the cursor: `shown` becomes an image resource of the
// document (named after `raw`, so equal pictures share one), `raw` the group
// the writer writes back.
void insertPicture(QTextCursor& cursor, const QImage& shown, QSizeF size, const QByteArray& raw);

} // namespace nw::rtf::detail
