#pragma once

#include <QImage>
#include <QString>

class QTextDocument;
class QTextImageFormat;

namespace nw::rtf::detail {

// write(), also telling whether anything but blanks went out.
QString write(const QTextDocument& doc, bool* wroteContent);

// The picture a document shows for an image format: its resource, or null
// when the document has no data for it.
QImage imageOf(const QTextDocument& doc, const QTextImageFormat& format);

} // namespace nw::rtf::detail
