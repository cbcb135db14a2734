/*
 * Empties a zone of units for a scene and opens it to traffic again afterwards. MoveUnitsOutOfZone
 * closes the away zone's terrain class, then resettles the persons and vehicles found in it, and
 * ReopenZone sets the class back. The closure lives in the zone object and the route finder, not
 * here, so each successful closing needs a later ReopenZone with the same id.
 */
#include "game/mission_scripts/mission_zone_moves.h"

#include "baselib/console.h"
#include "engine/math.h"
#include "game/actors/virtual_object.h"
#include "game/objects/generic_object.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_seams.h"

namespace {

VirtualObject* FindZone(EScene& scene, int32_t id) {
  return id != -1 ? dynamic_cast<VirtualObject*>(scene.FindVirtualObject(id)) : nullptr;
}

// The route finder is told after each class change, so that its data follows the zone's new class.
void SetZoneClass(VirtualObject& zone, const char* terrainClass) {
  zone.AddTerrainClass(BLString(terrainClass));
  GetSceneRouteFinder().UpdateTerrainClass(&zone);
}

// The first free place for the object around `from`, the search growing through the radii.
bool FindPlaceAround(const EGenericObject& object, const eng::Vec3& from, eng::Vec3& place) {
  for (float radius : kZoneMoveRadii) {
    // Each round starts again at `from`, because the search writes its result into `point`.
    eng::Vec3 point = from;
    if (GetSceneRouteFinder().FindFreePosition(&object, point, radius, kZoneMoveClearance, 0)) {
      place = point;
      return true;
    }
  }
  return false;
}

}  // namespace

// Both zones must resolve before anything changes; otherwise the zone stays open and the untouched
// default result is returned.
MissionZoneMoves MoveUnitsOutOfZone(int32_t awayZoneId, int32_t targetZoneId, int32_t faceObjectId) {
  MissionZoneMoves moves;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return moves;
  VirtualObject* away = FindZone(*scene, awayZoneId);
  VirtualObject* target = FindZone(*scene, targetZoneId);
  if (away == nullptr || target == nullptr) return moves;
  SetZoneClass(*away, kZoneMoveClosedClass);

  const eng::Vec3 targetCentre = target->GetPolygon() != nullptr ? target->GetPolygon()->GetCenter() : eng::Vec3{};
  away->CheckObjects(AK_PERSON | AK_VEHICLE);
  // Setting a unit down changes the scene's grid: the found list is copied first.
  std::vector<int32_t> found;
  for (Actor* actor : away->GetFoundObjects())
    if (actor != nullptr) found.push_back(actor->GetId());

  // Units skipped by the tests below count neither as moved nor as kept.
  for (int32_t id : found) {
    EGenericObject* object = scene->FindGenericObject(id);
    if (object == nullptr) continue;
    EPerson* person = object->GetKind() == AK_PERSON ? ToPerson(object) : nullptr;
    eng::Vec3 from;
    if (person != nullptr) {
      if (person->GetInjuryState() >= 1 || person->GetRoleType() != PRT_SQUAD) continue;
      from = targetCentre;
    } else if (object->GetKind() == AK_VEHICLE) {
      if (object->IsWrecked() || object->GetVehicleFunctionType() == 0) continue;
      // Vehicles look for a place around where they stand, while persons gather around the target
      // zone's centre.
      from = object->mPosition;
    } else {
      continue;
    }
    // Orders are dropped before the search, so a unit that finds no place loses them too.
    object->ClearActions();
    eng::Vec3 place;
    if (!FindPlaceAround(*object, from, place)) {
      // Removing it would take the unit from the player unasked: it stays, and the zone opens
      // again when the scene is over.
      BLConsolePrintf("?MoveUnitsOutOfZone: no free place within %.0f for %s, it stays in the zone",
                      static_cast<double>(kZoneMoveRadii[2]), object->GetName().GetText());
      ++moves.kept;
      continue;
    }
    eng::Mat3 rotation = object->mRotation;
    if (person != nullptr) {
      const EGenericObject* face = faceObjectId != -1 ? scene->FindGenericObject(faceObjectId) : nullptr;
      if (face != nullptr) {
        // Height is left out so that the person turns without tilting: a face object at (300, 400)
        // seen from (300, 100) gives (0, 300, 0). A zero vector has no direction, so the old
        // rotation stays.
        const eng::Vec3 look{face->mPosition.x - place.x, face->mPosition.y - place.y, 0.0f};
        if (look.x != 0.0f || look.y != 0.0f) rotation = eng::LookAtRotation(look);
      }
    }
    object->SetTransformAndPlace(place, rotation);
    ++moves.moved;
  }
  return moves;
}

void ReopenZone(int32_t zoneId) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  if (VirtualObject* zone = FindZone(*scene, zoneId)) SetZoneClass(*zone, "Freely accessible");
}
