/*
 * Declares the entry point that registers the safe windows.
 */
#pragma once

namespace nw {
class ToolRegistry;
void registerSafeTools(ToolRegistry& registry);
} // namespace nw
