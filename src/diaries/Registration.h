/*
 * Declares the entry point that registers the diary tools.
 */
#pragma once

namespace nw {
class ToolRegistry;
void registerDiaryTools(ToolRegistry& registry);
} // namespace nw
