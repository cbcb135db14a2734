/*
 * This code keeps the command cursor state in two plain globals, and each setter overwrites the
 * last value, so commands must read it before the next issue.
 */
#include "game/commands/command_cursor.h"

namespace {
eng::Vec4 gCursorPosition{0.0f, 0.0f, 0.0f, 1.0f};
bool gCommandPanelObjectUnderCursor = false;
}  // namespace

eng::Vec4 GetCursorPosition() { return gCursorPosition; }
void SetCursorPosition(const eng::Vec4& position) { gCursorPosition = position; }

bool IsCommandPanelObjectUnderCursor() { return gCommandPanelObjectUnderCursor; }
void SetCommandPanelObjectUnderCursor(bool on) { gCommandPanelObjectUnderCursor = on; }
