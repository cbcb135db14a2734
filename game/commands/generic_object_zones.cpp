// The generic object handle's tests against the map's named triggers, zones and paths.
#include <algorithm>
#include <cmath>
#include <vector>

#include "game/actors/path.h"
#include "game/actors/trigger.h"
#include "game/actors/virtual_object.h"
#include "game/commands/game_script.h"
#include "game/commands/generic_object_handle.h"
#include "game/commands/named_actors.h"
#include "game/objects/generic_object.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"

namespace {

bool ZonesListsObject(const std::vector<Actor*>& found, const EGenericObject* object) {
  return std::find(found.begin(), found.end(), object) != found.end();
}

// The path's direction flag: 1 for a Backward path, 0 for a Forward one (Loops and PingPongs
// have neither).
bool ZonesStartsOnPointOrderLane(bool objectForward, int32_t pathType) {
  return (objectForward && pathType == EPath::kForward) || (!objectForward && pathType == EPath::kBackward);
}

// Every area (trigger or zone) of the name, each refreshed with the kinds, until one lists the
// object.
template <class Area>
bool ZonesAnyAreaLists(ActorRegistry EScene::*registry, uint32_t areaKind, const char* name,
                       const EGenericObject* object, uint32_t kinds) {
  return NamedActors(registry, name).Any([areaKind, object, kinds](Actor& actor) {
    auto* area = static_cast<Area*>(Actor::AsKind(&actor, areaKind));
    if (area == nullptr) return false;
    area->CheckObjects(kinds);
    return ZonesListsObject(area->GetFoundObjects(), object);
  });
}

}  // namespace

bool GenericObject::IsInTrigger(const char* triggerName) const {
  return IsValid() && ZonesAnyAreaLists<Trigger>(&EScene::mTriggers, AK_TRIGGER, triggerName, mGenericObject,
                                                 GameScript::kQueryKinds);
}

bool GenericObject::WasInTrigger(const char* triggerName) const {
  if (!IsValid()) return false;
  const auto* trigger =
      static_cast<const Trigger*>(Actor::AsKind(NamedActors(&EScene::mTriggers, triggerName).First(), AK_TRIGGER));
  return trigger != nullptr && ZonesListsObject(trigger->GetFoundObjects(), mGenericObject);
}

bool GenericObject::IsInTriggerObject(const GameObject* trigger) const {
  // The base test: a handle of any type that names a trigger still in the scene.
  if (!IsValid() || trigger == nullptr || !trigger->GameObject::IsValid()) return false;
  auto* area = static_cast<Trigger*>(Actor::AsKind(trigger->mObject, AK_TRIGGER));
  if (area == nullptr) return false;
  area->CheckObjects(GameScript::kQueryKinds);
  return ZonesListsObject(area->GetFoundObjects(), mGenericObject);
}

bool GenericObject::IsInZone(const char* zoneName) const {
  return IsValid() && ZonesAnyAreaLists<VirtualObject>(&EScene::mVirtualObjects, AK_VIRTUAL_OBJECT, zoneName,
                                                       mGenericObject, mGenericObject->GetKind());
}

bool GenericObject::IsNearPathStart(const char* pathName, float distance) const {
  if (!IsValid()) return false;
  auto* path = static_cast<EPath*>(Actor::AsKind(NamedActors(&EScene::mPaths, pathName).First(), AK_PATH));
  if (path == nullptr) return false;
  const Polygon* lane = ZonesStartsOnPointOrderLane(IsPathForward(), path->mType) ? path->GetPointList()
                                                                                  : path->GetOtherPointList();
  // A lane without points has no start to be near.
  const PolygonPoint* start = lane != nullptr ? lane->GetPoint(0) : nullptr;
  if (start == nullptr) return false;
  const eng::Vec3 at = GetPosition();
  const eng::Vec3 first = start->Position();
  return std::hypot(first.x - at.x, first.y - at.y) <= distance;
}
