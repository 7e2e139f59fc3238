/*
 * Declares the entry point that adds the reminders tools to a ToolRegistry.
 */
#pragma once

namespace nw {
class ToolRegistry;
void registerReminderTools(ToolRegistry& registry);
} // namespace nw
