/*
 * Declares the entry that registers the other tools with a registry.
 */
#pragma once

namespace nw {
class ToolRegistry;
void registerOtherToolTools(ToolRegistry& registry);
} // namespace nw
