/*
 * Answers small questions for the rescue commands through handles that may be invalid. The kind
 * tests rest on KindOf, which turns an invalid handle into kind 0, so callers need no validity
 * test first. HoseFarEnd builds on DragsLaidHose, while HoseDetached takes the hose record away
 * for the length of a scope. For diving, HasDivingArea walks the scene's whole list of virtual
 * objects and IsInDivingArea asks the grid around one point.
 */
#include "game/commands/rescue_terms.h"

#include "game/actors/firehose.h"
#include "game/commands/generic_object_handle.h"
#include "game/commands/person_handle.h"
#include "game/commands/vehicle_handle.h"
#include "game/missions/mission.h"
#include "game/objects/actor.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_function.h"

namespace rescue_terms {

namespace {
uint32_t KindOf(const GameObject& object) { return object.IsValid() ? object.GetType() : 0; }
}  // namespace

bool IsPersonObject(const GameObject& object) { return KindOf(object) == AK_PERSON; }
bool IsVehicleObject(const GameObject& object) { return KindOf(object) == AK_VEHICLE; }
bool IsOpenHouseObject(const GameObject& object) { return KindOf(object) == AK_OPEN_HOUSE; }

// Identifiers are compared, not handles, because two handles can stand for the same object.
bool ValidAndDifferent(const GameObject& caller, const GameObject& target) {
  return caller.IsValid() && target.IsValid() && caller.GetId() != target.GetId();
}

bool ValidAndSame(const GameObject& caller, const GameObject& target) {
  return caller.IsValid() && target.IsValid() && caller.GetId() == target.GetId();
}

// Compares whole values, not bits: gloves alone are not real equipment, but gloves together with
// anything else are.
bool IsRealEquipment(uint32_t equipment) {
  return equipment != EQUIP_NONE && equipment != static_cast<uint32_t>(EQUIP_REDIRECTSIGN) &&
         equipment != static_cast<uint32_t>(EQUIP_GLOVES);
}

int32_t MissionCounter(const char* name) {
  EMission* mission = RunningMission();
  return mission != nullptr ? mission->GetCounter(name) : 0;
}

bool IsAboard(const Person& person) { return person.GetVehicleId() != -1; }

int32_t HouseOf(const Person& person) { return person.GetOpenHouseId(); }

bool InHouseWithoutGroundEntrance(const Person& person) {
  return HouseOf(person) != -1 && !person.IsInHouseWithGroundEntrance();
}

bool DragsLaidHose(const GenericObject& unit) {
  return unit.IsValid() && unit.GetEquipment() == static_cast<uint32_t>(EQUIP_FIREHOSE) && unit.GetHoseId() > 0;
}

GenericObject HoseFarEnd(const GenericObject& unit) {
  if (!DragsLaidHose(unit)) return GenericObject();
  return unit.GetHoseConnection();
}

// A unit without an object leaves both pointers null, and the destructor then does nothing.
HoseDetached::HoseDetached(const GenericObject& unit) {
  mObject = unit.GetGenericObject();
  if (mObject == nullptr) return;
  mHose = mObject->mHose;
  mObject->mHose = nullptr;
}

HoseDetached::~HoseDetached() {
  // The unit may have gone meanwhile only if a push removed it, which none does; still look it up.
  if (mObject != nullptr) mObject->mHose = mHose;
}

bool IsHelicopter(const GameObject& object) {
  return IsVehicleObject(object) && Vehicle(object).HasCommand("FlyTo");
}

bool IsHeliLanded(const Vehicle& vehicle) {
  if (!vehicle.IsValid()) return false;
  const int32_t type = vehicle.GetVehicleType();
  if (type != VT_PHC && type != VT_RHC && type != VT_BH && type != VT_SEKHC) return false;
  const EVehicleFunction* module = vehicle.GetVehicle()->GetFunction();
  return module != nullptr && module->IsOnGround();
}

bool HasPersonOnRope(const Vehicle& vehicle) { return vehicle.HasRopeLoad(); }

// With a look that gives no rotation, target (100, 200, 0) and offset (0, 0, -50) give the hover
// point (100, 200, 50).
eng::Vec3 HoverPointFor(const eng::Vec3& target, const eng::Vec3& look, const eng::Vec3& offset) {
  return target - eng::LookAtRotation(look) * offset;
}

}  // namespace rescue_terms

namespace rescue_terms {

namespace {
// The square around a point in which diving areas are sought.
constexpr float kDivingAreaSearch = 1.0f;

// The polygon is required here because IsInDivingArea uses it without a test of its own.
bool IsDivingArea(const Actor* actor) {
  const VirtualTerrainValues* terrain = actor != nullptr ? actor->GetVirtualTerrain() : nullptr;
  return terrain != nullptr && terrain->diver > 0.0f && actor->GetPolygon() != nullptr;
}
}  // namespace

bool HasDivingArea() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return false;
  for (auto* node = scene->mVirtualObjects.First(); node != nullptr; node = scene->mVirtualObjects.Next(node))
    if (IsDivingArea(node->mValue)) return true;
  return false;
}

bool IsInDivingArea(const eng::Vec3& point) {
  EScene* scene = EScene::Get();
  // The grid hands out one shared result list. While another search is still reading it, the
  // answer is false, so that the list is not overwritten under that reader.
  if (scene == nullptr || scene->mGrid.mResultsInUse) return false;
  // The square only narrows down the candidates; the polygon test below decides.
  if (!scene->mGrid.FindObjects(point.x, point.y, point.z, kDivingAreaSearch, AK_VIRTUAL_OBJECT)) return false;
  for (const Actor* actor : scene->mGrid.GetResults())
    if (IsDivingArea(actor) && actor->GetPolygon()->Contains(point.x, point.y)) return true;
  return false;
}

}  // namespace rescue_terms
