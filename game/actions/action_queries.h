// Questions the movement actions ask about their owner's action list.
//
// Main thread only.
#pragma once

#include "baselib/blstring.h"
#include "game/actions/action.h"
#include "game/actions/action_list.h"
#include "game/objects/generic_object.h"

namespace action_queries {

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
