// The script functions on triggers, zones and paths found by name, and the name search they share.
#include <algorithm>
#include <cmath>
#include <vector>

#include "baselib/codepage.h"
#include "game/actors/path.h"
#include "game/actors/trigger.h"
#include "game/actors/virtual_object.h"
#include "game/commands/game_script.h"
#include "game/commands/generic_object_handle.h"
#include "game/commands/handle_list.h"
#include "game/commands/named_actors.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_grid.h"
#include "game/scene/terrain_class.h"
#include "game/vehicles/vehicle.h"

// ---------------------------------------------------------------------------------------------
// Names

NamedActors::NamedActors(ActorRegistry EScene::*registry, const char* name) {
  const EScene* scene = EScene::Get();
  // Returning early sets no registry, which is how a missing scene or name comes to match nothing
  // in Each, Any and First.
  if (scene == nullptr || name == nullptr || name[0] == '\0') return;
  // Points into the scene itself, so a NamedActors must not outlive it; the functions here use it
  // as a temporary within one statement.
  mRegistry = &(scene->*registry);
  mName = BLWString(name);
}

bool NamedActors::Matches(const Actor* actor) const {
  return actor != nullptr && BLWideCompareNoCase(actor->GetWideName().GetText(), mName.GetText()) == 0;
}

Actor* NamedActors::First() const {
  Actor* found = nullptr;
  // Returning true ends the walk at the first match, which identifier order makes the lowest
  // identifier. found stays null when nothing matched.
  Any([&found](Actor& actor) {
    found = &actor;
    return true;
  });
  return found;
}

namespace {

// The terrain column that makes a zone "active" for HasActiveZone: divers may go in.
constexpr int kScriptZoneDiverColumn = 7;
// The vehicle function types that count as squad units in a zone.
constexpr int32_t kScriptFirstSquadFunctionType = 1;
// Both ends are included: types 1 and 24 count, while 0, 102 and 200 do not.
constexpr int32_t kScriptLastSquadFunctionType = 24;
// Grown onto half of each path segment for the square searched around it.
constexpr float kScriptPathSearchMargin = 200.0f;

Trigger* ScriptFirstTrigger(const char* name) {
  // The kind is checked before the static_cast, which by itself would accept an actor of another
  // kind.
  return static_cast<Trigger*>(Actor::AsKind(NamedActors(&EScene::mTriggers, name).First(), AK_TRIGGER));
}

VirtualObject* ScriptFirstZone(const char* name) {
  return static_cast<VirtualObject*>(Actor::AsKind(NamedActors(&EScene::mVirtualObjects, name).First(),
                                                   AK_VIRTUAL_OBJECT));
}

bool ScriptIsSquadPerson(const EGenericObject& object) {
  return object.GetKind() == AK_PERSON && object.GetRoleType() == PRT_SQUAD && !EGenericObject::IsObjectHidden(object);
}

bool ScriptIsCivilianPerson(const EGenericObject& object, bool injuredOnly) {
  // The injury test has no upper bound, so with injuredOnly a dead civilian (state 3) still
  // counts.
  return object.GetKind() == AK_PERSON && object.GetRoleType() == PRT_CIVILIAN &&
         !EGenericObject::IsObjectHidden(object) && (!injuredOnly || object.GetInjuryState() >= 1);
}

// Calls test(object) for each game object of the found list; true as soon as one answers true.
template <class Test>
bool ScriptAnyFound(const std::vector<Actor*>& found, Test test) {
  for (Actor* actor : found) {
    const EGenericObject* object = AsGameObject(actor);
    if (object != nullptr && test(*object)) return true;
  }
  return false;
}

// Fills the list from the found lists of every area of the name, each refreshed with the kinds.
template <class Area>
bool ScriptFillFromAreas(ActorRegistry EScene::*registry, uint32_t areaKind, const char* name,
                         GenericObjectList& list, uint32_t kinds) {
  bool first = true;
  const int matched = NamedActors(registry, name).Each([&](Actor& actor) {
    auto* area = static_cast<Area*>(Actor::AsKind(&actor, areaKind));
    if (area == nullptr) return;
    // Clearing waits for the first area of the right kind, so a name without a match leaves the
    // caller's list as it was. A matching area that holds nothing still empties the list, and the
    // answer is true.
    if (first) list.Clear();
    first = false;
    // Must come before the found list is read, which would otherwise hold the result of an earlier
    // check, perhaps made with other kinds.
    area->CheckObjects(kinds);
    for (Actor* object : area->GetFoundObjects()) list.Add(GenericObject(GameObject(object)));
  });
  return matched > 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Triggers and zones

bool GameScript::EnableTriggerByName(const char* name) {
  return NamedActors(&EScene::mTriggers, name).Each([](Actor& actor) {
    if (auto* trigger = static_cast<Trigger*>(Actor::AsKind(&actor, AK_TRIGGER))) trigger->mActive = true;
  }) > 0;
}

bool GameScript::DisableTriggerByName(const char* name) {
  return NamedActors(&EScene::mTriggers, name).Each([](Actor& actor) {
    if (auto* trigger = static_cast<Trigger*>(Actor::AsKind(&actor, AK_TRIGGER))) trigger->mActive = false;
  }) > 0;
}

bool GameScript::IsPointInTrigger(const char* name, float x, float y) {
  return NamedActors(&EScene::mTriggers, name).Any([x, y](Actor& actor) {
    auto* trigger = static_cast<Trigger*>(Actor::AsKind(&actor, AK_TRIGGER));
    // A trigger without a polygon holds no point. mActive is not looked at, so a disabled trigger
    // still answers.
    return trigger != nullptr && trigger->mPolygon != nullptr && trigger->mPolygon->Contains(x, y);
  });
}

void GameScript::PlaceTriggerLights(const char* triggerName, const char* objectName, float spacing) {
  // Null is replaced before the widening. The string is built once outside the walk and outlives
  // it, which the capture by reference relies on.
  const BLWString lightName(objectName != nullptr ? objectName : "");
  NamedActors(&EScene::mTriggers, triggerName).Each([&lightName, spacing](Actor& actor) {
    if (auto* trigger = static_cast<Trigger*>(Actor::AsKind(&actor, AK_TRIGGER)))
      trigger->CreateAreaLights(lightName, spacing);
  });
}

bool GameScript::IsSquadUnitInTrigger(const char* name, uint32_t kinds) {
  Trigger* trigger = ScriptFirstTrigger(name);
  if (trigger == nullptr) return false;
  trigger->CheckObjects(kinds);
  return ScriptAnyFound(trigger->GetFoundObjects(), [](const EGenericObject& object) {
    // Vehicles are judged by IsCivil alone: neither the hidden flag bit nor the function type
    // matters, whereas IsSquadUnitInZone goes by a range of types.
    return (object.GetKind() == AK_VEHICLE && !object.IsCivil()) || ScriptIsSquadPerson(object);
  });
}

bool GameScript::IsCivilianInTrigger(const char* name, uint32_t kinds, bool injuredOnly) {
  Trigger* trigger = ScriptFirstTrigger(name);
  if (trigger == nullptr) return false;
  trigger->CheckObjects(kinds);
  return ScriptAnyFound(trigger->GetFoundObjects(), [injuredOnly](const EGenericObject& object) {
    if (object.GetKind() == AK_VEHICLE) {
      const auto* vehicle = dynamic_cast<const EVehicle*>(&object);
      // injuredOnly has no effect on vehicles. The capacity counts seats, not passengers, so an
      // empty squad vehicle with one transport seat answers true.
      return object.IsCivil() || (vehicle != nullptr && vehicle->mTransportCapacity >= 1);
    }
    return ScriptIsCivilianPerson(object, injuredOnly);
  });
}

bool GameScript::IsSquadUnitInZone(const char* name) {
  VirtualObject* zone = ScriptFirstZone(name);
  if (zone == nullptr) return false;
  zone->CheckObjects(kQueryKinds);
  return ScriptAnyFound(zone->GetFoundObjects(), [](const EGenericObject& object) {
    const int32_t type = object.GetVehicleFunctionType();
    return (object.GetKind() == AK_VEHICLE && type >= kScriptFirstSquadFunctionType &&
            type <= kScriptLastSquadFunctionType) ||
           ScriptIsSquadPerson(object);
  });
}

bool GameScript::IsCivilianInZone(const char* name) {
  VirtualObject* zone = ScriptFirstZone(name);
  if (zone == nullptr) return false;
  zone->CheckObjects(kQueryKinds);
  return ScriptAnyFound(zone->GetFoundObjects(), [](const EGenericObject& object) {
    // Narrower than the trigger query: a squad vehicle with transport seats does not count.
    // Persons count whether injured or not.
    return (object.GetKind() == AK_VEHICLE && object.IsCivil()) || ScriptIsCivilianPerson(object, false);
  });
}

bool GameScript::IsBurningInZone(const char* name) {
  VirtualObject* zone = ScriptFirstZone(name);
  if (zone == nullptr) return false;
  zone->CheckObjects(kQueryKinds);
  return ScriptAnyFound(zone->GetFoundObjects(), [](const EGenericObject& object) { return object.IsBurning(); });
}

bool GameScript::HasActiveZone() {
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return false;
  for (auto* node = scene->mVirtualObjects.First(); node != nullptr; node = scene->mVirtualObjects.Next(node)) {
    const auto* zone = static_cast<const VirtualObject*>(Actor::AsKind(node->mValue, AK_VIRTUAL_OBJECT));
    // The terrain column alone decides, not an enabled flag or the objects inside; the first zone
    // above 0 ends the search.
    if (zone != nullptr && zone->GetTerrainClass().GetColumn(kScriptZoneDiverColumn) > 0.0f) return true;
  }
  return false;
}

bool GameScript::GetObjectsInTrigger(const char* name, GenericObjectList& list, uint32_t kinds) {
  return ScriptFillFromAreas<Trigger>(&EScene::mTriggers, AK_TRIGGER, name, list, kinds);
}

bool GameScript::GetObjectsInZone(const char* name, GenericObjectList& list, uint32_t kinds) {
  return ScriptFillFromAreas<VirtualObject>(&EScene::mVirtualObjects, AK_VIRTUAL_OBJECT, name, list, kinds);
}

// ---------------------------------------------------------------------------------------------
// Paths

bool GameScript::GetObjectsAlongPath(const char* pathName, GenericObjectList& list) {
  auto* path = static_cast<EPath*>(Actor::AsKind(NamedActors(&EScene::mPaths, pathName).First(), AK_PATH));
  if (path == nullptr) return false;
  // Needs no null check, since the path found above proves that there is a scene.
  EScene* scene = EScene::Get();
  const Polygon* points = path->GetPointList();
  // Identifiers, so that an object removed before the list is filled is simply not found.
  std::vector<int32_t> collected;
  const int count = points != nullptr ? points->GetPointCount() : 0;
  SceneGrid& grid = scene->mGrid;
  // Four points give three segments; a single point or a missing point list gives none, so nothing
  // is collected and the answer is still true.
  for (int i = 0; i + 1 < count; ++i) {
    const eng::Vec3 a = points->GetPoint(i)->Position();
    const eng::Vec3 b = points->GetPoint(i + 1)->Position();
    const eng::Vec3 centre = (a + b) * 0.5f;
    // For a segment from (0, 0, 0) to (600, 0, 0) the centre is (300, 0, 0) and the radius 300 +
    // 200 = 500, so the square spans x from -200 to 800 and y from -500 to 500. Long segments thus
    // also catch objects far to the side.
    const float radius = (b - a).Length() * 0.5f + kScriptPathSearchMargin;
    if (!grid.FindObjects(centre.x, centre.y, centre.z, radius, kQueryKinds)) continue;
    // The results belong to the grid and are walked in place, so they are marked in use for the
    // length of the loop. An early exit added to the loop must clear the mark too.
    grid.mResultsInUse = true;
    for (Actor* actor : grid.GetResults()) {
      const EGenericObject* object = AsGameObject(actor);
      if (object == nullptr || (object->GetKind() == AK_OBJECT && !object->mPhysicsMode)) continue;
      // Squares of neighbouring segments overlap, since each reaches past the ends of its segment,
      // so the same object can turn up more than once.
      if (std::find(collected.begin(), collected.end(), object->GetId()) == collected.end())
        collected.push_back(object->GetId());
    }
    grid.mResultsInUse = false;
  }
  // True says that the path exists, not that objects were found: the list keeps its old contents
  // here, so a caller must not take them for a fresh result.
  if (collected.empty()) return true;
  // The last collected first.
  list.Clear();
  // Identifiers collected as 7, 3, 9 are added as 9, 3, 7.
  for (auto it = collected.rbegin(); it != collected.rend(); ++it)
    list.Add(GenericObject(AsGameObject(scene->FindActor(*it))));
  return true;
}
