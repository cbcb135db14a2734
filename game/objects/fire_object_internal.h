// Small helpers the fire object's source files share (the heat model, the effects, the stored
// forms, the editing and the smut patch). Not for use outside the fire library.
#pragma once

#include "baselib/cvar.h"
#include "engine/math.h"
#include "game/objects/fire_object.h"
#include "game/scene/game_running.h"
#include "game/scene/scene_seams.h"

namespace fireobj {

// The actor as a fire object, null for anything else.
inline EFireObject* AsFire(Actor* actor) {
  return actor != nullptr && actor->GetKind() == AK_FIRE_OBJECT ? static_cast<EFireObject*>(actor) : nullptr;
}

// A console variable's value by name, `fallback` when it does not exist.
inline float CvarFloat(const char* name, float fallback) {
  const BLCVarManager* manager = BLCVarManager::Peek();
  const BLCVar* variable = manager != nullptr ? manager->Find(name) : nullptr;
  return variable != nullptr ? variable->GetFloat() : fallback;
}

// A game runs for the fire objects when a session exists, and also in the program outside the
// editor (until the game session exists, the scene's frame runs the fire turn there).
inline bool GameRuns() { return IsGameRunning(); }

}  // namespace fireobj
