// Carriers setting persons down, the evacuation transport's unloading and the boat's landing.
#include "game/actions/unloading_actions.h"

#include <cmath>
#include <vector>

#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/rand15.h"
#include "baselib/stringtable.h"
#include "engine/entity.h"
#include "engine/timer.h"
#include "game/actions/action_reading.h"
#include "game/actions/boarding_actions.h"
#include "game/actions/return_actions.h"
#include "game/actors/ground_spot.h"
#include "game/actors/virtual_object.h"
#include "game/actors/waiting_point.h"
#include "game/missions/mission.h"
#include "game/objects/object.h"
#include "game/objects/person_prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "game/scene/terrain_class.h"
#include "game/vehicles/function_cannon.h"
#include "game/vehicles/function_transevac.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_function.h"

namespace unloading {

// The position in this list is the area number: CollectAreas stores the point of name i at index
// i, and AreaPoint reads it by the number from VehicleArea or PersonArea. The order must match the
// kArea constants.
const char* const kAreaNames[kAreaCount] = {
    "area_vehicle_amb", "area_vehicle_pol", "area_vehicle_tec", "area_vehicle_fir",
    "area_person_amb",  "area_person_pol",  "area_person_tec",  "area_person_fir",
};

// Types 20 to 24 are the ones that depend on the way out: type 22 goes to the ambulance area when
// placed at once and to the technical one when it drives out. A type outside the ranges, such as
// 19, gets kNoArea.
int VehicleArea(int32_t type, bool placedAtOnce) {
  if ((type >= 1 && type <= 4) || (type >= 100 && type <= 102)) return kAreaVehicleTec;
  if ((type >= 5 && type <= 13) || type == 200 || type == 201) return kAreaVehicleFir;
  if ((type >= 14 && type <= 18) || type == 300) return kAreaVehiclePol;
  if (type >= 20 && type <= 24) return placedAtOnce ? kAreaVehicleAmb : kAreaVehicleTec;
  return kNoArea;
}

// Only squad members with a role have an area; others, and behaviours outside 1 to 4, get kNoArea.
int PersonArea(const EPerson& person) {
  const PersonRoleInfo* role = person.GetRole();
  if (role == nullptr || person.GetRoleType() != PRT_SQUAD) return kNoArea;
  switch (role->GetBehaviour()) {
    case 1: return kAreaPersonFir;
    case 2: return kAreaPersonPol;
    case 3: return kAreaPersonAmb;
    case 4: return kAreaPersonTec;
    default: return kNoArea;
  }
}

// The ground is asked for from 100 above the point, so a point at height 40 is looked up from 140
// and may lie slightly under the surface. Without a scene the point keeps its own height.
float GroundBelow(const eng::Vec3& point) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return point.z;
  return scene->mGrid.GetGroundHeight(eng::Vec3{point.x, point.y, point.z + 100.0f});
}

// Gives the first virtual object near the position whose diver column is above 0. The grid has one
// shared result list, so the search is not made while someone else is using it; null can therefore
// also mean that no search was possible.
VirtualObject* FindDivingZoneAt(const eng::Vec3& position) {
  EScene* scene = EScene::Get();
  if (scene == nullptr || scene->mGrid.mResultsInUse) return nullptr;
  if (!scene->mGrid.FindObjects(position.x, position.y, position.z, kZoneSearchHalfSize, AK_VIRTUAL_OBJECT))
    return nullptr;
  for (Actor* actor : scene->mGrid.GetResults()) {
    auto* zone = dynamic_cast<VirtualObject*>(actor);
    if (zone != nullptr && zone->GetTerrainClass().GetColumn(TC_DIVER) > 0.0f) return zone;
  }
  return nullptr;
}

}  // namespace unloading

namespace {

// A negative id, the mark for no person, gives null without a search, as does a missing scene.
EPerson* UnloadFindPerson(int32_t id) {
  const EScene* scene = EScene::Get();
  return id >= 0 && scene != nullptr ? dynamic_cast<EPerson*>(scene->FindPerson(id)) : nullptr;
}

// The stored name is set together with the animation, so code that asks for the current animation
// name sees the new one.
void UnloadPlay(EGenericObject& object, const char* name, bool blend, bool now) {
  object.mAnimationName = BLString(name);
  object.SetAnimation(object.mAnimationName, blend, now, false);
}

// The person leaves its carrier.
void UnloadRelease(EGenericObject& carrier, EPerson& person) {
  // Both sides of the link are undone: the carrier's hold on the person and the person's
  // container.
  carrier.DetachObject(&person);
  person.SetContainer(nullptr, false);
}

// The first free place near the point; the point as the search left it when there is none.
bool UnloadFreePlace(const EGenericObject& object, eng::Vec3& point, float radius, float clearance, int32_t flags) {
  return GetSceneRouteFinder().FindFreePosition(&object, point, radius, clearance, flags);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// EActionUnloadPerson

bool EActionUnloadPerson::SetOwner(EGenericObject* owner) {
  // The person's id is taken once, here, and Update goes by it from then on. The owner stays set
  // even when it carries nobody and this returns false.
  EAction::SetOwner(owner);
  if (owner == nullptr || owner->GetCarriedPersonID() == -1) return false;
  mPersonId = owner->GetCarriedPersonID();
  mState = 0;
  return true;
}

bool EActionUnloadPerson::InitWithArgs(EGenericObject* owner, const EActionInfo& args) {
  (void)args;
  return SetOwner(owner);
}

// What the owner can do decides the way of laying down, tested in this order on each update. A
// diver still in the water does not match the first test; if it has neither animation, the action
// keeps running until the diver is out of the water.
EActionResult EActionUnloadPerson::Update() {
  EGenericObject* owner = mOwner;
  EPerson* person = UnloadFindPerson(mPersonId);
  if (owner == nullptr || person == nullptr) return AR_FAILED;
  if (owner->HasCommand("Dive") && !owner->mInWater) return UpdateDiver(*owner, *person);
  if (owner->HasAnimation("putinjuredup")) return UpdateRescuer(*owner, *person);
  if (owner->HasAnimation("paramedicput")) return UpdateParamedic(*owner, *person);
  return AR_RUNNING;
}

// Everything happens in a single update without a laying-down animation, and mState is not used.
EActionResult EActionUnloadPerson::UpdateDiver(EGenericObject& owner, EPerson& person) {
  UnloadRelease(owner, person);
  owner.PlayIdleAnim();
  // The place lies ahead of the carried person's own position, along the diver's forward axis, and
  // is then brought down to the ground.
  eng::Vec3 drop = person.mPosition + owner.mRotation * eng::Vec3{unloading::kDiverDropAhead, 0.0f, 0.0f};
  drop.z = unloading::GroundBelow(drop);
  // Finding no place is only logged: the person is released already and is laid down at the point
  // in any case.
  if (!UnloadFreePlace(person, drop, unloading::kDropSearchRadius, unloading::kDropClearance, 0))
    BLConsolePrintf("?UnloadPerson: Diver: Not enough space.");
  person.SetTransformAndPlace(drop, person.mRotation);
  person.PlayLyingAnim();
  boarding::RefreshInfoBar(owner);
  // The diver's remaining orders end with the laying down.
  return AR_FAILED;
}

// State 0 checks the place and starts both animations; state 1 waits for them. Both checks come
// before any change, so a refusal leaves the person carried and the action can be ordered again
// elsewhere.
EActionResult EActionUnloadPerson::UpdateRescuer(EGenericObject& owner, EPerson& person) {
  if (mState == 0) {
    // The person may only be laid down in the house it is registered in, so it cannot end up in
    // another one through a wall or over an edge.
    if (owner.FindObjectBelow(person.mPosition, false) != person.GetOpenHouse()) {
      BLConsolePrintf("?drop position is not in the same house");
      return AR_FAILED;
    }
    if (GetSceneRouteFinder().HasCollision(&person, person.mPosition, person.mRotation, unloading::kDropTestFlags,
                                           unloading::kDropTestMargin)) {
      BLConsolePrintf("?drop position is blocked");
      return AR_FAILED;
    }
    UnloadPlay(owner, "putinjuredup", true, false);
    UnloadPlay(person, "putinjuredup02", true, false);
    // Only injuries from IR_FIRE to IR_ENERGY, both included, leave a blood spot, so the test
    // depends on the order of that enumeration.
    if (person.mBloodPuddle && person.mInjuryReason >= IR_FIRE && person.mInjuryReason <= IR_ENERGY) {
      if (EScene* scene = EScene::Get()) {
        auto* spot = new EBloodSpot();
        spot->Init(&person, person.mPosition.x, person.mPosition.y, person.mPosition.z, 1.0f, 32.0f, 60.0f, false);
        scene->AddSpot(spot);
      }
    }
    mState = 1;
    return AR_RUNNING;
  }
  if (mState != 1) return AR_RUNNING;
  // The two animations may differ in length. A person that is done first changes to its lying pose
  // but stays attached until the owner's animation has ended too.
  if (person.IsAnimationDone()) {
    if (person.mInjuryState == 2 || person.mInjuryState == 3)
      UnloadPlay(person, "unconscious01", true, false);
    else
      person.PlayLyingAnim();
  }
  if (!owner.IsAnimationDone()) return AR_RUNNING;
  UnloadRelease(owner, person);
  boarding::RefreshInfoBar(owner);
  return AR_FINISHED;
}

// State 0 starts the laying down, state 1 puts the patient on the ground once that animation is
// over, and state 2 waits for the team to get up.
EActionResult EActionUnloadPerson::UpdateParamedic(EGenericObject& owner, EPerson& person) {
  switch (mState) {
    case 0:
      UnloadPlay(owner, "paramedicput", false, false);
      mState = 1;
      return AR_RUNNING;
    case 1: {
      if (!owner.IsAnimationDone()) return AR_RUNNING;
      eng::Vec3 drop = owner.mPosition;
      drop.z = unloading::GroundBelow(drop);
      // Without a free place nothing has been changed yet: the patient stays with the team, and
      // the action still ends as finished through state 2.
      if (!UnloadFreePlace(person, drop, unloading::kDropSearchRadius, unloading::kDropClearance, 0)) {
        BLConsolePrintf("?no free position found to unload person");
        mState = 2;
        return AR_RUNNING;
      }
      // The team was the carrying variant of its prototype while it held the patient.
      boarding::RestoreStretcherPrototype(owner);
      // Starts after the prototype has been restored, so the team gets up as its normal variant.
      UnloadPlay(owner, "paramedicget", false, true);
      if (person.mInjuryState == 2 || person.mInjuryState == 3)
        UnloadPlay(person, "unconscious03", false, true);
      else
        person.PlayLyingAnim();
      UnloadRelease(owner, person);
      // Placed after the release, so the person is no longer bound to the team when it gets its
      // own position and the team's heading.
      person.SetTransformAndPlace(drop, owner.mRotation);
      mState = 2;
      return AR_RUNNING;
    }
    case 2:
      // After a failed search no new animation was started, so this wait is over at the next
      // update.
      if (!owner.IsAnimationDone()) return AR_RUNNING;
      owner.PlayIdleAnim();
      boarding::RefreshInfoBar(owner);
      return AR_FINISHED;
    default:
      return AR_RUNNING;
  }
}

EActionInfo& EActionUnloadPerson::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mPersonId);
  return out;
}

bool EActionUnloadPerson::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mPersonId);
  archive.WriteUInt32(mState);
  return !archive.HasFailed();
}

bool EActionUnloadPerson::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t personId = -1;
  uint32_t state = 0;
  archive.ReadInt32(personId);
  archive.ReadUInt32(state);
  if (archive.HasFailed()) return false;
  // The ways of laying down use the states 0 to 2 only. A higher value marks the whole archive as
  // failed, and the fields are written only after this test.
  if (state > 2) {
    archive.SetFailed();
    return false;
  }
  mPersonId = personId;
  mState = state;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionUnloadTransEvac

namespace {

// Null for an owner that is null, no vehicle, or a vehicle with another function. Update relies on
// this to fail on a wrong owner.
EVehicleFunctionTransEvac* TransEvacModule(EGenericObject* owner) {
  auto* vehicle = dynamic_cast<EVehicle*>(owner);
  if (vehicle == nullptr || vehicle->GetFunctionType() != VT_TRANS_EVAC) return nullptr;
  return dynamic_cast<EVehicleFunctionTransEvac*>(vehicle->GetFunction());
}

eng::Vec3 TransEvacXYZ(const eng::Vec4& point) { return eng::Vec3{point.x, point.y, point.z}; }

// A unit of the transport stands on the point: raised, fitted to the ground by its placement.
void TransEvacSet(EGenericObject& unit, eng::Vec3 point, const eng::Mat3& rotation) {
  point.z += 150.0f;
  unit.SetTransformAndPlace(point, rotation);
}

void TransEvacShowCompanion(const EGenericObject& person) {
  // The test for 0 is needed here, since UnloadFindPerson turns away only negative ids.
  if (person.mCompanionID <= 0) return;
  if (EPerson* companion = UnloadFindPerson(person.mCompanionID)) companion->Show();
}

}  // namespace

// Accepts any vehicle; whether it really is a transport is decided in Update.
bool EActionUnloadTransEvac::SetOwner(EGenericObject* owner) {
  EAction::SetOwner(owner);
  return dynamic_cast<EVehicle*>(owner) != nullptr;
}

bool EActionUnloadTransEvac::InitWithArgs(EGenericObject* owner, const EActionInfo& args) {
  (void)args;
  return SetOwner(owner);
}

// Update calls this each time, so the points follow the zones of the present scene and need not be
// stored. Afterwards each of the areas has a point, its own or the fallback.
void EActionUnloadTransEvac::CollectAreas(const eng::Vec4& fallback) {
  mAreaFound.fill(false);
  EScene* scene = EScene::Get();
  if (scene != nullptr) {
    for (auto* node = scene->mVirtualObjects.First(); node != nullptr; node = scene->mVirtualObjects.Next(node)) {
      Actor* zone = node->mValue;
      if (zone == nullptr) continue;
      const char* name = zone->GetName().GetText();
      for (int area = 0; area < unloading::kAreaCount; ++area) {
        if (name == nullptr || BLAnsiCompareNoCase(name, unloading::kAreaNames[area]) != 0) continue;
        // A second zone of the same name wins over the first.
        // The zone's point: the centre of its outline, on its floor.
        const eng::Vec4 centre = zone->GetCenter();
        mAreaPoints[area] = eng::Vec4{centre.x, centre.y, zone->GetBoxMin().z, 1.0f};
        mAreaFound[area] = true;
      }
    }
  }
  // A map without an area would put its units at the world's origin: they stand in front of
  // the door instead.
  for (int area = 0; area < unloading::kAreaCount; ++area) {
    if (mAreaFound[area]) continue;
    mAreaPoints[area] = fallback;
    if (!mMissingLogged)
      BLConsolePrintf("!UnloadTransEvac: the map has no \"%s\"; its units stay at the transport",
                      unloading::kAreaNames[area]);
  }
  // Set after the first pass even if nothing was missing, so the messages come once per action and
  // not on each update.
  mMissingLogged = true;
}

// On false the point is left untouched. The callers count on that: they fill in a default first
// and ignore the result.
bool EActionUnloadTransEvac::AreaPoint(int area, eng::Vec4& point) const {
  if (area < 0 || area >= unloading::kAreaCount) return false;
  point = mAreaPoints[area];
  return true;
}

EGenericObject* EActionUnloadTransEvac::GetDoorObject() const {
  const EScene* scene = EScene::Get();
  return mDoorObjectId >= 0 && scene != nullptr ? scene->FindGenericObject(mDoorObjectId) : nullptr;
}

// Vehicles leave before persons, lowest slot first, until no more than kUnitsThroughDoor units
// remain and no helicopter is left. With three units over that number and no helicopter, three are
// placed. A helicopter in a later slot also brings out the vehicles in the slots before it.
void EActionUnloadTransEvac::PlaceAtOnce(EVehicle& owner, const eng::Mat3& rotation, const eng::Vec4& door) {
  EVehicleFunctionTransEvac* module = TransEvacModule(&owner);
  int helicopters = 0;
  for (int slot = 0; slot < EVehicleFunctionTransEvac::kVehicleSlots; ++slot) {
    EVehicle* vehicle = module->GetVehicle(slot);
    if (vehicle != nullptr && vehicle->IsHelicopter()) ++helicopters;
  }
  // A unit without an area stands where the one before it stood; the first such unit stands in
  // front of the door (not at the world's origin).
  eng::Vec4 point = door;
  while (module->CountVehicles() + module->CountPersons() > kUnitsThroughDoor || helicopters > 0) {
    EVehicle* vehicle = nullptr;
    for (int slot = 0; slot < EVehicleFunctionTransEvac::kVehicleSlots && vehicle == nullptr; ++slot)
      vehicle = module->GetVehicle(slot);
    if (vehicle != nullptr) {
      vehicle->Show();
      // For a type without an area, point keeps the value of the previous pass.
      AreaPoint(unloading::VehicleArea(vehicle->GetFunctionType(), true), point);
      eng::Vec3 at = TransEvacXYZ(point);
      at.z = unloading::GroundBelow(at);
      // The result is ignored: without a free place the vehicle is still put at the point the
      // search left.
      UnloadFreePlace(*vehicle, at, 450.0f, 50.0f, 0x4000);
      TransEvacSet(*vehicle, at, rotation);
      const int32_t type = vehicle->GetFunctionType();
      // The cannon is a part with a rotation of its own, so it is turned along with the vehicle.
      if (type == 8 || type == 10 || type == 11) {
        auto* cannon = dynamic_cast<EVehicleFunctionCannon*>(vehicle->GetFunction());
        if (cannon != nullptr && cannon->GetCannon() != nullptr) cannon->GetCannon()->SetRotation(rotation);
      }
      if (vehicle->IsHelicopter()) --helicopters;
      // The slot must be emptied in each pass; otherwise the search would find the same vehicle
      // again and the loop would not end.
      module->RemoveVehicle(vehicle);
      continue;
    }
    EPerson* person = nullptr;
    for (int slot = 0; slot < EVehicleFunctionTransEvac::kPersonSlots && person == nullptr; ++slot)
      person = module->GetPerson(slot);
    // Nothing left but a helicopter count that no slot holds any more.
    if (person == nullptr) break;
    person->Show();
    AreaPoint(unloading::PersonArea(*person), point);
    eng::Vec3 at = TransEvacXYZ(point);
    UnloadFreePlace(*person, at, 250.0f, 50.0f, 0);
    TransEvacSet(*person, at, rotation);
    TransEvacShowCompanion(*person);
    module->RemovePerson(person);
  }
  // The door starts to open after the surplus units are out; state 1 waits for it.
  owner.OpenDoor(kSpecialDoor, kDoorOpenSeconds, nullptr);
}

// Puts an object made from the module's dummy door where the owner's first child stands. On an
// early return no id is stored. The id is the only link to the object, and OnEnd uses it to take
// the object out of the scene.
void EActionUnloadTransEvac::MakeDoorObject(EVehicle& owner) {
  EVehicleFunctionTransEvac* module = TransEvacModule(&owner);
  EScene* scene = EScene::Get();
  if (module == nullptr || module->GetDummyDoor() == nullptr || scene == nullptr) return;
  auto* door = static_cast<EObject*>(scene->AddActor(new EObject(module->GetDummyDoor()), false));
  if (door == nullptr) return;
  door->SetPlacement(EGenericObject::kPlaceNone);
  auto* first = owner.mChildren.First();
  if (first != nullptr && first->mValue != nullptr && first->mValue->entity != nullptr) {
    const eng::Entity& entity = *first->mValue->entity;
    door->SetTransformNoGrid(entity.GetPosition(), entity.GetRotationMatrix());
    door->SetHeightOffset(entity.GetPosition().z);
  }
  mDoorObjectId = door->GetId();
}

// The states run in order: 0 places the surplus units, 1 waits for the door, 2 sends out vehicles,
// 3 sends out persons, 4 closes the door and 5 waits until it is shut. A state does one step per
// update, and mTimer measures the time since the last one.
EActionResult EActionUnloadTransEvac::Update() {
  auto* owner = dynamic_cast<EVehicle*>(mOwner);
  EVehicleFunctionTransEvac* module = TransEvacModule(mOwner);
  if (owner == nullptr || module == nullptr) return AR_FAILED;
  // The owner's own position is the starting value, in case the approach point does not fill it
  // in.
  eng::Vec4 door{owner->mPosition.x, owner->mPosition.y, owner->mPosition.z, 1.0f};
  owner->GetApproachPoint(door, nullptr, kDoorApproach, nullptr);
  CollectAreas(door);
  // The units leave with the transport's rotation plus a half turn.
  const eng::Mat3 rotation = owner->mRotation * eng::EulerToMatrix(eng::Vec3{180.0f, 0.0f, 0.0f});
  switch (mState) {
    case 0:
      PlaceAtOnce(*owner, rotation, door);
      mState = 1;
      break;
    case 1:
      if (mTimer > kDoorOpenSeconds) {
        mState = 2;
        // The timer starts full, so the first vehicle leaves at the next update instead of after
        // another wait.
        mTimer = kUnitSeconds;
        MakeDoorObject(*owner);
      }
      break;
    case 2: {
      if (mTimer < kUnitSeconds) break;
      EVehicle* vehicle = nullptr;
      for (int slot = 0; slot < EVehicleFunctionTransEvac::kVehicleSlots && vehicle == nullptr; ++slot)
        vehicle = module->GetVehicle(slot);
      // With the vehicles gone the timer is filled again, and the first person follows without a
      // pause.
      if (vehicle == nullptr) {
        mTimer = kUnitSeconds;
        mState = 3;
        break;
      }
      // The vehicle starts its own radius further out than the exit point, so a large one gets
      // more distance from the door than a small one.
      const eng::Vec3 offset = rotation * eng::Vec3{vehicle->GetRadius2D(), 0.0f, 0.0f};
      vehicle->Show();
      eng::Vec4 exit;
      owner->GetApproachPoint(exit, vehicle, kDoorApproach, nullptr);
      eng::Vec3 start = TransEvacXYZ(exit) + offset;
      start.z = unloading::GroundBelow(start);
      UnloadFreePlace(*vehicle, start, 150.0f, 0.5f, 0);
      TransEvacSet(*vehicle, start, rotation);
      // Taken after the placement, so a vehicle without an area is ordered to the place where it
      // already stands.
      eng::Vec4 target{vehicle->mPosition.x, vehicle->mPosition.y, vehicle->mPosition.z, 1.0f};
      AreaPoint(unloading::VehicleArea(vehicle->GetFunctionType(), false), target);
      module->RemoveVehicle(vehicle);
      vehicle->MoveTo(APM_REPLACE, target);
      mTimer = 0.0f;
      break;
    }
    // Works like state 2, one person per kUnitSeconds, but the start is the exit point itself,
    // without an offset or a ground lookup.
    case 3: {
      if (mTimer < kUnitSeconds) break;
      EPerson* person = nullptr;
      for (int slot = 0; slot < EVehicleFunctionTransEvac::kPersonSlots && person == nullptr; ++slot)
        person = module->GetPerson(slot);
      if (person == nullptr) {
        mState = 4;
        mTimer = 0.0f;
        break;
      }
      person->Show();
      eng::Vec4 exit;
      owner->GetApproachPoint(exit, person, kDoorApproach, nullptr);
      eng::Vec3 start = TransEvacXYZ(exit);
      UnloadFreePlace(*person, start, 150.0f, 0.5f, 0);
      TransEvacSet(*person, start, rotation);
      eng::Vec4 target{person->mPosition.x, person->mPosition.y, person->mPosition.z, 1.0f};
      AreaPoint(unloading::PersonArea(*person), target);
      module->RemovePerson(person);
      person->MoveTo(APM_REPLACE, target);
      // A companion is only made visible; it gets no place and no move order here.
      TransEvacShowCompanion(*person);
      mTimer = 0.0f;
      break;
    }
    case 4:
      // State 3 has already waited kUnitSeconds after the last person before it found the slots
      // empty, so the door begins to close about two such intervals after that person left.
      if (mTimer > kUnitSeconds) {
        // The door object is hidden as the door closes, but it stays in the scene until OnEnd.
        if (EGenericObject* object = GetDoorObject()) object->Hide();
        owner->CloseDoor(kSpecialDoor, kDoorCloseSeconds, nullptr);
        mTimer = 0.0f;
        mState = 5;
      }
      break;
    case 5:
      if (mTimer > kDoorCloseSeconds) return AR_FINISHED;
      break;
    default:
      break;
  }
  // Counted after the switch, so a timer set to 0 in one update already holds one tick in the
  // next.
  mTimer += GetSceneGameSession().GetTickLength();
  return AR_RUNNING;
}

// Runs the same way for an aborted unloading, so the door object does not stay behind. The id is
// cleared first, and a second call finds nothing to remove.
void EActionUnloadTransEvac::OnEnd(bool aborted) {
  (void)aborted;
  EGenericObject* door = GetDoorObject();
  mDoorObjectId = -1;
  if (door == nullptr) return;
  if (EScene* scene = EScene::Get()) scene->RemoveActor(door);
}

bool EActionUnloadTransEvac::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(static_cast<int32_t>(mState));
  archive.WriteFloat(mTimer);
  // A door object that has gone in the meantime is stored as -1 instead of an id that leads
  // nowhere.
  archive.WriteInt32(GetDoorObject() != nullptr ? mDoorObjectId : -1);
  return !archive.HasFailed();
}

bool EActionUnloadTransEvac::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t state = 0;
  float timer = 0.0f;
  int32_t door = -1;
  archive.ReadInt32(state);
  if (!action_reading::ReadFinite(archive, timer)) return false;
  archive.ReadInt32(door);
  if (archive.HasFailed()) return false;
  // Only states up to kLastState are accepted; others mark the archive as failed before a field is
  // changed.
  if (state < 0 || state > static_cast<int32_t>(kLastState)) {
    archive.SetFailed();
    return false;
  }
  mState = static_cast<uint32_t>(state);
  mTimer = timer;
  const EScene* scene = EScene::Get();
  // The id is kept only if the scene already knows the object, so the scene's objects have to be
  // loaded before this action.
  mDoorObjectId = door >= 0 && scene != nullptr && scene->FindGenericObject(door) != nullptr ? door : -1;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionEmptyBoat

namespace {

// These three are shared by all boats: a hint given for one boat also holds back the hint for the
// next.
const eng::Clock* gLandingHintClock = nullptr;
bool gLandingHintPlayed = false;
double gLastLandingHint = 0.0;

const eng::Clock& LandingHintClock() { return gLandingHintClock != nullptr ? *gLandingHintClock : eng::SystemClock(); }

// Dividing by 32767 lets the share reach 1 itself.
float BoatRandomShare() { return static_cast<float>(BLRand15()) / 32767.0f; }

// The person stands on the place: ashore, shown, idle or lying, out of step with the others.
void BoatPutAshore(EVehicle& boat, EPerson& person, const eng::Vec3& place) {
  // The person is taken off the boat and detached before it gets its position, so the new place is
  // no longer tied to the boat.
  boat.RemoveTransported(&person);
  person.SetAttachedTo(nullptr);
  person.Show();
  person.SetPositionVector(place);
  if (person.mInjuryState < 1)
    person.PlayIdleAnim();
  else
    person.PlayLyingAnim();
  person.SetAnimationPosition(BoatRandomShare());
}

// Both ways ashore call this before they look for a place, so no height offset from the ride is
// carried over.
void BoatPrepare(EPerson& person) {
  person.mHeightOffset = 0.0f;
  person.mPlacement = EGenericObject::kPlaceCustom;
}

// The person carried by a passenger goes ashore beside it.
void BoatLandCarried(EVehicle& boat, EPerson& passenger, EPerson& carried) {
  boat.RemoveTransported(&carried);
  // Done before the stretcher test, so a patient that gets hidden does not remain in the route
  // finder either.
  GetSceneRouteFinder().RemoveObject(&carried);
  // A patient of a stretcher team is part of the team's carrying model.
  if (passenger.HasAnimation("paramedicget") || passenger.HasAnimation("paramedicput")) {
    carried.Hide();
    return;
  }
  // The passenger's own placement must be settled first, since the carried person's position is
  // derived from it.
  passenger.ApplyPlacement();
  const auto* prototype = dynamic_cast<const PersonPrototype*>(carried.GetPrototype());
  const bool kid = prototype != nullptr && prototype->mGender == 2;
  // The offset is turned by the passenger's rotation, so the person lies on the same side
  // whichever way the passenger faces. Children use an offset with a height part.
  const eng::Vec3 offset = kid ? eng::Vec3{unloading::kKidOffsetX, 0.0f, unloading::kKidOffsetZ}
                               : eng::Vec3{unloading::kCarriedOffset, 0.0f, 0.0f};
  const eng::Vec3 at = passenger.mPosition + passenger.mRotation * offset;
  carried.SetTransform(at, passenger.mRotation);
  carried.mHeightOffset = passenger.mPosition.z;
  carried.ApplyPlacement();
  UnloadPlay(carried, "idleinjured02", false, false);
}

}  // namespace

// The clock is not owned and must live as long as it is set; null goes back to the system clock.
// Clearing the mark lets the next hint play at once, since times of two clocks cannot be compared.
void EActionEmptyBoat::SetHintClock(const eng::Clock* clock) {
  gLandingHintClock = clock;
  gLandingHintPlayed = false;
}

// For a waiting point the place is moved from its position against its direction, by kLandingShare
// of its radius. Any other actor has radius 0 here and gives its centre. The height is then looked
// up from 2000 above.
eng::Vec3 EActionEmptyBoat::LandingPlace(const Actor& landingPoint) {
  const eng::Vec4 centre = landingPoint.GetCenter();
  eng::Vec3 place{centre.x, centre.y, centre.z};
  float radius = 0.0f;
  eng::Vec3 direction{1.0f, 0.0f, 0.0f};
  if (const auto* point = dynamic_cast<const WaitingPoint*>(&landingPoint)) {
    place = eng::Vec3{point->mPosition.x, point->mPosition.y, point->mPosition.z};
    radius = point->mRadius;
    direction = eng::Vec3{point->mDirection.x, point->mDirection.y, point->mDirection.z};
  }
  place = place - direction * (unloading::kLandingShare * radius);
  place.z += 2000.0f;
  if (EScene* scene = EScene::Get()) place.z = scene->mGrid.GetGroundHeight(place);
  return place;
}

// Returns false when there is no free place; the person then stays aboard, though its flag,
// placement and heading have already been changed.
bool EActionEmptyBoat::PlaceAtLandingStage(Actor* landingPoint, EVehicle& boat, EPerson* person) {
  if (landingPoint == nullptr || person == nullptr) return false;
  person->ClearFlag(OF_FLOTSAM);
  BoatPrepare(*person);
  // Dividing by 32768 keeps the angle just below a full turn, so the heading 0 does not come up
  // twice.
  const float angle = static_cast<float>(BLRand15()) / 32768.0f * 6.2831853f;
  person->SetRotation(eng::RotationZ(angle));
  eng::Vec3 place = LandingPlace(*landingPoint);
  if (UnloadFreePlace(*person, place, unloading::kLandingSearchRadius, unloading::kLandingClearance, 0)) {
    BoatPutAshore(boat, *person, place);
    return true;
  }
  if (EMission* mission = RunningMission()) {
    const double now = LandingHintClock().Now();
    // The hint plays the first time, then again only after kLandingHintInterval. A time before the
    // last hint means that the clock started over, and without this test the hint could stay
    // silent for long.
    if (!gLandingHintPlayed || now - gLastLandingHint > unloading::kLandingHintInterval || now < gLastLandingHint) {
      gLandingHintPlayed = true;
      gLastLandingHint = now;
      mission->PlayHint(unloading::kNoLandingPlace);
    }
  }
  BLConsolePrintf("?no free position found to leave boat");
  return false;
}

// The whole landing takes one update, and every path ends as finished, also when somebody has to
// stay aboard. Passengers go first, with those they carry and their dogs, and then the remaining
// transported persons.
EActionResult EActionEmptyBoat::Update() {
  auto* boat = dynamic_cast<EVehicle*>(mOwner);
  if (boat == nullptr || boat->GetFunctionType() != VT_FMB || boat->GetFunction() == nullptr) return AR_FINISHED;
  Actor* landing = boat->GetFunction()->FindLandingPoint();
  if (landing == nullptr) return AR_FINISHED;
  const eng::Vec3 place0 = LandingPlace(*landing);
  // A copy, because RemovePassenger changes the boat's seats while this loop runs.
  const std::vector<int32_t> passengers = boat->GetPassengers();
  for (int32_t id : passengers) {
    // A free seat holds 0.
    EPerson* passenger = id > 0 ? UnloadFindPerson(id) : nullptr;
    if (passenger == nullptr) continue;
    BoatPrepare(*passenger);
    // The search changes its point, so each passenger starts again from the untouched landing
    // place.
    eng::Vec3 place = place0;
    // One passenger without a place ends the landing: those already ashore stay there, while this
    // one, the later ones and the transported persons remain aboard.
    if (!UnloadFreePlace(*passenger, place, unloading::kLandingSearchRadius, unloading::kLandingClearance, 0)) {
      const BLStringTable* table = BLStringTable::GetInstance();
      const BLWString text =
          table != nullptr ? table->Lookup(unloading::kNoLandingPlace) : BLString(unloading::kNoLandingPlace).ToWide();
      GetActionMessageTicker().AddMessageForPlayer(text, boat->GetPlayer(), 1.0f, 1.0f, 1.0f);
      BLConsolePrintf("?no free position found to leave boat");
      return AR_FINISHED;
    }
    boat->RemovePassenger(passenger);
    passenger->SetAttachedTo(nullptr);
    passenger->Show();
    passenger->SetPositionVector(place);
    BLConsolePrintf("EmptyBoat: Removed Passenger.");
    if (passenger->mInjuryState > 0) {
      passenger->PlayLyingAnim();
      // An injured passenger only lies down; carried persons and dogs are not looked at for it.
      continue;
    }
    if (EPerson* carried = UnloadFindPerson(passenger->GetCarriedPersonID()))
      BoatLandCarried(*boat, *passenger, *carried);
    // A dog handler takes its dog along: a transported person that can bark is landed and linked
    // with the handler in both directions.
    if (passenger->HasCommand("CallDog")) {
      const std::vector<int32_t> transported = boat->GetTransported();
      for (int32_t dogId : transported) {
        EPerson* dog = dogId > 0 ? UnloadFindPerson(dogId) : nullptr;
        if (dog == nullptr || !dog->HasAnimation("bark")) continue;
        // A dog without a place stays in the transported list and gets another try in the last
        // loop.
        if (!PlaceAtLandingStage(landing, *boat, dog)) continue;
        dog->SetLinked(true, passenger);
        passenger->SetCompanion(dog->GetId());
      }
    }
    passenger->PlayIdleAnim();
    passenger->SetAnimationPosition(BoatRandomShare());
  }
  // Read again, since the carried persons and dogs landed above are no longer in the list.
  const std::vector<int32_t> transported = boat->GetTransported();
  for (int32_t id : transported) {
    EPerson* person = id > 0 ? UnloadFindPerson(id) : nullptr;
    const char* name = person != nullptr ? person->GetName().GetText() : nullptr;
    // The pick-up dummy is recognised by its name and stays aboard.
    if (person == nullptr || (name != nullptr && BLAnsiCompareNoCase(name, unloading::kPickUpDummyName) == 0)) continue;
    // The mission is told once per person and before the placement, so also when no free place is
    // found.
    if (EMission* mission = RunningMission()) mission->OnBoatEmptied(boat);
    PlaceAtLandingStage(landing, *boat, person);
  }
  return AR_FINISHED;
}
