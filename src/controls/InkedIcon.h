#pragma once

#include <QByteArray>
#include <QIcon>
#include <QString>

class QPalette;

namespace nw {

// Our pictures draw their lines in two inks: black (#1a1a1a) and a dark
// blue (#1f3f78). On a dark palette both would vanish, so they are drawn
// in the palette's button text and a light blue there; the other colours
// of a picture are its own. Returns the SVG with the inks of `palette`.
QByteArray inkedSvg(const QByteArray& svg, const QPalette& palette);

// One of our SVG pictures drawn on a palette's background (a toolbar, a
// list): inked from the application's palette whenever it is painted, so
// it follows a change of desktop theme without being made again.
QIcon inkedIcon(const QString& path);

} // namespace nw
