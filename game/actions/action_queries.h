// Questions the movement actions ask about their owner's action list.
//
// Main thread only.
#pragma once

#include "baselib/blstring.h"
#include "game/actions/action.h"
#include "game/actions/action_list.h"
#include "game/objects/generic_object.h"

namespace action_queries {

// The obstacle's avoid flag (it avoids by itself, so a unit waits for it instead of planning
// around it). The game objects do not carry that flag yet: no obstacle avoids by itself.
inline bool AvoidsByItself(const EGenericObject& object) {
  (void)object;
  return false;
}

inline bool IsNamed(const EAction* action, const char* className) {
  return action != nullptr && className != nullptr && BLString(action->GetName()) == className;
}

// The action that comes after `action` in its owner's list. While `action` ends it has already
// left the list, and the list's head is the one that follows it.
inline const EAction* FollowingAction(const EAction& action) {
  const EGenericObject* owner = action.GetOwner();
  if (owner == nullptr) return nullptr;
  const EActionList& list = owner->GetActionList();
  for (int k = 0; k < list.GetCount(); ++k) {
    if (list.GetAt(k) == &action) return list.GetAt(k + 1);
  }
  return list.GetCurrent();
}

}  // namespace action_queries
