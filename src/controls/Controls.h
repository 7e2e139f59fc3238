#pragma once

// Shared controls (rich-text toolbar, calculator) live in this library.
namespace nw::controls {
inline constexpr const char* kLibrary = "controls";
}
