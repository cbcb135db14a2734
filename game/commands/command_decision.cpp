#include "game/commands/command_decision.h"

#include "game/commands/object_handle.h"

namespace {
eng::Vec4 gCursorPosition{0.0f, 0.0f, 0.0f, 1.0f};
}

CommandDecisionKey CommandDecisionKey::Of(const GameObject& caller, const GameObject& target, int32_t childId) {
  CommandDecisionKey key;
  key.callerId = caller.IsValid() ? caller.GetId() : -1;
  key.targetId = target.IsValid() ? target.GetId() : -1;
  key.childId = childId;
  const eng::Vec4 at = GetCursorPosition();
  key.position = {at.x, at.y, at.z};
  return key;
}

bool CommandDecisionKey::operator==(const CommandDecisionKey& other) const {
  return callerId == other.callerId && targetId == other.targetId && childId == other.childId &&
         position.x == other.position.x && position.y == other.position.y && position.z == other.position.z;
}

eng::Vec4 GetCursorPosition() { return gCursorPosition; }
void SetCursorPosition(const eng::Vec4& position) { gCursorPosition = position; }

// --- Fire-fighting commands ---
namespace {
bool gCommandPanelObjectUnderCursor = false;
}
bool IsCommandPanelObjectUnderCursor() { return gCommandPanelObjectUnderCursor; }
void SetCommandPanelObjectUnderCursor(bool on) { gCommandPanelObjectUnderCursor = on; }
