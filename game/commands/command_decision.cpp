/*
 * Builds and compares the keys that tie a stored target-test decision to one unit, target, child
 * and cursor point.
 */
#include "game/commands/command_decision.h"

#include "game/commands/command_cursor.h"
#include "game/commands/object_handle.h"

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
  // Positions compare exactly, without tolerance: a cursor at x 10.0 and one at 10.001 give
  // different keys.
  return callerId == other.callerId && targetId == other.targetId && childId == other.childId &&
         position.x == other.position.x && position.y == other.position.y && position.z == other.position.z;
}
