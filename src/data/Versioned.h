#pragma once

#include <QtGlobal>

namespace nw {

// A value as read together with the version of the row it came from, for a
// later save that names that version. Version 0: no row when it was read.
template <typename T>
struct Versioned {
    T value{};
    qint64 version = 0;
};

} // namespace nw
