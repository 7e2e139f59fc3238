#pragma once

#include "images/ImageDecoder.h"

#include <QImage>
#include <QString>

// What the photo album takes in from picture files and writes out to them.
// No widgets.
namespace nw::photos {

// Every photo is kept whole in the data file, and read whole to be shown:
// a larger file is refused when it is chosen.
inline constexpr qint64 kMaxFileBytes = qint64(50) * 1024 * 1024;

// The decoder's limits for a picture file chosen for the album.
ImageLimits fileLimits();

// Writes `picture` to `path` as a BMP file, replacing a file of that name;
// when the write fails, a file that was there stays as it was. BMP keeps
// no transparency: see-through parts are written white. Returns why the
// file could not be written; empty when it was.
QString saveAsBmp(const QImage& picture, const QString& path);

} // namespace nw::photos
