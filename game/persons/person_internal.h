// Small helpers the person's source files share: the game's random fraction, the running
// freeplay, the network client test, whether a person's current action may be replaced, and
// persons by identifier.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "baselib/cvar.h"
#include "baselib/rand15.h"
#include "game/actions/action.h"
#include "game/objects/prototype_models.h"
#include "game/objects/person_prototype.h"
#include "game/persons/person.h"
#include "game/scene/scene_seams.h"

class EMission;

namespace personimpl {

// rand()/32767: a uniform fraction in [0, 1].
inline float RandomFloat() { return static_cast<float>(BLRand15()) / static_cast<float>(kBLRand15Max); }

inline bool FreeplayRuns() { return GetSceneFreeplay().IsRunning(); }

// Whether this program is a client of a multiplayer game (the host decides for it).
inline bool IsNetClient() {
  const SceneGameSession& session = GetSceneGameSession();
  return session.IsMultiplayerSession() && IsClientSession(session);
}

// Whether the object's current action may be replaced: it has none, or an interruptible one.
inline bool MayReplace(const EGenericObject& object) {
  const EAction* head = object.GetActionList().GetCurrent();
  return head == nullptr || head->IsInterruptible();
}

EPerson* FindScenePerson(int32_t id);

inline const PersonPrototype* PersonPrototypeOf(const Prototype* prototype) {
  return prototype != nullptr && prototype->GetType() == Prototype::PT_PERSON
             ? static_cast<const PersonPrototype*>(prototype)
             : nullptr;
}

// The value of a boolean console variable (false when there is none).
inline bool ConsoleFlag(const char* name) {
  const BLCVarManager* manager = BLCVarManager::Peek();
  const BLCVar* variable = manager != nullptr ? manager->Find(name) : nullptr;
  return variable != nullptr && variable->GetBool();
}

// Takes an entity of the person's (equipment, held model) out of the engine.
inline void ReleaseEntity(eng::Entity*& entity) {
  if (entity == nullptr) return;
  if (PrototypeModelHost* host = GetPrototypeModelHost()) host->RemoveEntity(entity);
  entity = nullptr;
}

}  // namespace personimpl
