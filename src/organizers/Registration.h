/*
 * Declares the hook that adds the organizer windows to a tool registry.
 */
#pragma once

namespace nw {
class ToolRegistry;
void registerOrganizerTools(ToolRegistry& registry);
} // namespace nw
