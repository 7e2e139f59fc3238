#pragma once

#include <QIcon>
#include <QString>

namespace nw {

// Look of the side bar: raised category headers, the open one in navy, and
// flat tool buttons that light up under the pointer. Fixed colours, since the
// bar's grey ground does not follow the palette either.
QString sideBarStyleSheet();

// Small chevron for a category button: pointing right when closed (off),
// down when open (on).
QIcon sideBarChevron(int size);

} // namespace nw
