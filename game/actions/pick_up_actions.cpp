// Picking objects up by hand, with the wheel loader's shovel or aboard a boat, and putting them
// down again.
#include "game/actions/pick_up_actions.h"

#include <cmath>
#include <vector>

#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/pathcheck.h"
#include "game/actions/action_list.h"
#include "game/actions/action_reading.h"
#include "game/actions/equipment_table.h"
#include "game/actions/small_actions.h"
#include "game/actions/unit_action_support.h"
#include "game/actions/unloading_actions.h"
#include "game/actors/waiting_point.h"
#include "game/missions/mission.h"
#include "game/objects/open_house.h"
#include "game/objects/prototype_child.h"
#include "game/objects/unit_voice.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_function.h"

namespace pick_up {

// The dot test refuses both a name without an extension and one whose only dot is its first
// character. The path check runs on the relative part before the folder goes in front, and the
// joined name is checked once more. For "Equipment/roadblock.MODEL" the dot is at index 19,
// Left(20) keeps it, and the result is "mod:Prototypes/Objects/Equipment/roadblock.zqp".
BLWString PutDownPrototypeName(const BLWString& modelName) {
  const int dot = modelName.ReverseFind(u'.');
  if (modelName.GetLength() == 0 || dot <= 0) return BLWString();
  BLWString relative = modelName.Left(dot + 1);
  relative.Append(u"zqp");
  if (!BLPathStaysInDevice(relative.GetText())) return BLWString();
  BLWString name(kPutDownFolder);
  name.Append(relative);
  return BLUrlStaysInDevice(name.GetText()) ? name : BLWString();
}

// A kind that the table does not know gives the same empty name as a kind without a model.
// EActionDrop::PutDownEquipment takes an empty name to mean that there is nothing to put down.
BLWString EquipmentModelName(int32_t equipment) {
  const equipment_kinds::EquipmentKind* kind = equipment_kinds::Find(static_cast<uint32_t>(equipment));
  if (kind == nullptr || kind->model == nullptr) return BLWString();
  BLString name("Equipment/");
  name.Append(kind->model);
  return name.ToWide();
}

}  // namespace pick_up

namespace {

// Negative ids, such as the initial -1 of a target, give null without a search. An object can
// disappear between two updates, so callers look it up again by id and test for null instead of
// keeping a pointer.
EGenericObject* PickUpObject(int32_t id) {
  const EScene* scene = EScene::Get();
  return scene != nullptr && id >= 0 ? scene->FindGenericObject(id) : nullptr;
}

bool PickUpIsWheelLoader(const EGenericObject* object) {
  return object != nullptr && object->GetKind() == AK_VEHICLE &&
         object->GetVehicleTypeId() == pick_up::kWheelLoaderType;
}

// The height difference counts in the distance between the centres, while the radii are flat.
// Centres 300 apart with radii 40 and 80 give 180, which is within a person's reach of 200.
// Overlapping objects give a negative value, which passes as near.
float PickUpEdgeDistance(const EGenericObject& a, const EGenericObject& b) {
  return (a.mPosition - b.mPosition).Length() - a.GetRadius2D() - b.GetRadius2D();
}

float PickUpBoxHeight(const EGenericObject& object) { return object.GetBoxMax().z - object.GetBoxMin().z; }

// The target's height: an object placed freely (mode 0) stands at its stored height offset.
float PickUpHeight(const EGenericObject& object) {
  return object.mPlacement == EGenericObject::kPlaceNone ? object.mHeightOffset : object.mPosition.z;
}

// Near enough to reach: the edge distance below the reach and the two heights no farther apart
// than both boxes are high.
bool PickUpWithin(const EGenericObject& owner, const EGenericObject& target, float reach) {
  if (PickUpEdgeDistance(owner, target) >= reach) return false;
  const float height = std::fabs(owner.mPosition.z - PickUpHeight(target));
  // Box heights of 180 and 60 allow a height difference of anything below 240, so a target on
  // another level is refused even when its edge is near.
  return height < PickUpBoxHeight(owner) + PickUpBoxHeight(target);
}

float PickUpGameTime() { return GetSceneGameSession().GetGameTime(); }

// Hidden now, removed from the scene once the tick is over.
void PickUpRemoveFromScene(EGenericObject& object) {
  object.Hide();
  object.OnRemove();
  if (EScene* scene = EScene::Get()) scene->RemoveActorAfterTick(object.GetId());
}

// True for an empty list or an interruptible current action. UpdatePerson asks this before it
// replaces what a picked-up person is doing.
bool PickUpTakesAction(const EGenericObject& unit) {
  const EAction* head = unit.GetActionList().GetCurrent();
  return head == nullptr || head->IsInterruptible();
}

// Every enterable house that uses the pad as its jump pad.
std::vector<EOpenHouse*> PickUpHousesUsing(const EGenericObject& pad) {
  std::vector<EOpenHouse*> houses;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return houses;
  for (auto* node = scene->mOpenHouses.First(); node != nullptr; node = scene->mOpenHouses.Next(node)) {
    Actor* actor = node->mValue;
    // The kind test must stay in front of the static_cast, which checks nothing itself.
    if (actor == nullptr || actor->GetKind() != AK_OPEN_HOUSE) continue;
    auto* house = static_cast<EOpenHouse*>(actor);
    if (house->mJumppadId == pad.GetId()) houses.push_back(house);
  }
  return houses;
}

// The mission hears that the object linked to the load is free; the link is undone.
void PickUpFreeLinked(EGenericObject& load) {
  EGenericObject* linked = load.FindLinkedObject();
  if (linked == nullptr) return;
  linked->ClearBlocked();
  if (EMission* mission = RunningMission()) mission->OnPickedUp(linked);
  // TakeWithShovel tests this flag before it calls here, so clearing it keeps the same linked
  // object from being reported again. When no linked object is found, the early return leaves the
  // flag as it was.
  load.mLinkEnabled = false;
}

// Stops what the object was doing and where it was going.
void PickUpStop(EGenericObject& object) {
  object.ClearActions();
  object.SetPath(nullptr, true, 0.0f, false);
}

// TakeAboard gives the dummy passenger this name, and PutDown finds it again by the name alone,
// ignoring case. The two places have to keep using the same constant.
bool PickUpIsDummy(const EGenericObject& person) {
  const char* name = person.GetName().GetText();
  return name != nullptr && BLAnsiCompareNoCase(name, unloading::kPickUpDummyName) == 0;
}

// A free place for the object near the point (the point takes it).
bool PickUpFreePlace(const EGenericObject& object, eng::Vec3& point, float radius, float clearance) {
  // The point is both the start of the search and its result. Callers that try again with a larger
  // radius first set it back to their own spot, so that the second search does not depend on what
  // the first left in it.
  return GetSceneRouteFinder().FindFreePosition(&object, point, radius, clearance, 0);
}

// The ground height at or below the point lifted by 100.
float PickUpGround(const eng::Vec3& at) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return at.z;
  return scene->mGrid.GetGroundHeight({at.x, at.y, at.z + 100.0f});
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// EActionPickUp

bool EActionPickUp::Init(EGenericObject* owner, EGenericObject* target) {
  SetOwner(owner);
  if (owner == nullptr || target == nullptr) return false;
  if (owner->GetKind() == AK_PERSON) {
    // A person needs free hands in both senses, with no attached object and no carried person. A
    // vehicle's load is not tested here; for persons, TakeAboard relies on AddTransported to
    // refuse.
    if (!owner->mAttachedObjects.empty() || owner->GetCarriedPersonID() != -1) return false;
  } else if (owner->GetKind() != AK_VEHICLE) {
    return false;
  }
  if (target->mIsJumpPad && target->GetActionList().GetCount() != 0) return false;
  if (EPerson* person = ToPerson(target); person != nullptr && person->mContaminated[pick_up::kBiologicalContamination])
    return false;
  if (PickUpIsWheelLoader(owner)) SetInterruptible(false);
  mTargetId = target->GetId();
  mPhase = 0;
  mStartTime = 0.0f;
  // The kind of target is worked out in the first Update, not here. Until then the three flags
  // below are false and OnEnd does not treat the target as a jump pad.
  mClassifyPending = true;
  mJumpPad = mRoadblock = mBarrierTape = false;
  mAnimationTime = -1.0f;
  return true;
}

bool EActionPickUp::InitWithArgs(EGenericObject* owner, const EActionInfo& args) {
  return Init(owner, args.GetObject(1));
}

// Classifies the target once, restores a loaded animation time, then hands over to the vehicle,
// jump pad or person path. The flags are kept in members because the later phases run on when the
// target is already gone. The order of the tests lets at most one flag be true: a jump pad wins
// over a roadblock, and a roadblock over a barrier tape.
EActionResult EActionPickUp::Update() {
  EGenericObject* target = PickUpObject(mTargetId);
  if (mClassifyPending) {
    mClassifyPending = false;
    if (target == nullptr) return AR_FAILED;
    mJumpPad = target->mIsJumpPad;
    mRoadblock = !mJumpPad && target->mIsRoadBlock;
    mBarrierTape = !mJumpPad && !mRoadblock && target->mIsBarrierTape;
  }
  if (mAnimationTime >= 0.0f && target != nullptr) {
    // A loaded record: the target's animation plays on from where it was saved.
    target->SetAnimationTime(mAnimationTime - 0.01f, false);
    // Back to -1, so the saved time is applied a single time. Otherwise each update would set the
    // animation back to the same place and it could not reach its end.
    mAnimationTime = -1.0f;
  }
  if (EVehicle* vehicle = ToVehicle(mOwner)) return UpdateVehicle(*vehicle, target);
  EPerson* person = ToPerson(mOwner);
  if (person == nullptr) return AR_RUNNING;
  if (mJumpPad) return UpdateJumpPad(*person, target);
  return UpdatePerson(*person, target);
}

// Phase 0 waits for reach and starts bending down, phase 1 waits for that animation and takes the
// target, phase 2 waits until the person has risen. Phase 2 is handled before the null test
// because the target may have been removed by then. Out of reach the action keeps running without
// advancing, in phase 1 as well as in phase 0.
EActionResult EActionPickUp::UpdatePerson(EPerson& owner, EGenericObject* target) {
  if (mPhase == 2) {
    if (!owner.IsAnimationDone()) return AR_RUNNING;
    // The lasting mode of placed equipment ends once the roadblock or tape is in the hands; it
    // outlives an unforced cancel, so this one is forced.
    if (owner.HasCommand("PickUseRoadblockPosition") && owner.IsCommandEnabled("PickUp") &&
        !owner.IsCommandEnabled("MoveTo"))
      owner.CancelCommandModes(true);
    return AR_FINISHED;
  }
  if (target == nullptr) return AR_FAILED;
  if (!PickUpWithin(owner, *target, pick_up::kPersonReach)) return AR_RUNNING;
  if (mPhase == 0) {
    unit_actions::PlayAnimation(owner, "putobj03");
    mPhase = 1;
    return AR_RUNNING;
  }
  if (!owner.IsAnimationDone()) return AR_RUNNING;
  if (mRoadblock || mBarrierTape) {
    owner.SetEquipment(mRoadblock ? pick_up::kRoadblockEquipment : pick_up::kBarrierTapeEquipment);
    PickUpRemoveFromScene(*target);
  } else if (target->GetKind() == AK_PERSON) {
    target->Hide();
    // With an action at the head that cannot be interrupted no wait is pushed, and the deletion is
    // queued behind what the list still holds. Otherwise the wait replaces the list's work and the
    // deletion follows it.
    if (PickUpTakesAction(*target)) target->PushAction<EActionWait>(APM_REPLACE, pick_up::kPersonVanishSeconds);
    target->PushAction<EActionDeleteOwner>(APM_APPEND);
    unit_actions::PlayAnimation(owner, "putobj03_b");
    mPhase = 2;
    return AR_RUNNING;
  } else {
    // Being carried is recorded twice, in the owner's list of attached objects and in the object's
    // container. EActionDrop::PutDown undoes both, so a change here needs its counterpart there.
    owner.AttachObject(target);
    target->SetContainer(&owner, true);
  }
  PlayUnitReasonResponse(owner, pick_up::kPushVoice);
  unit_actions::PlayAnimation(owner, "putobj03_b");
  mPhase = 2;
  return AR_RUNNING;
}

// The pad packs itself up in phase 0, the person bends down in phase 1 once the pad's animation is
// done, takes it in phase 2 and rises in phase 3. Phase 3 comes before the null test since the pad
// has been taken out of the scene by then. Moving out of reach in the earlier phases holds the
// action where it is.
EActionResult EActionPickUp::UpdateJumpPad(EPerson& owner, EGenericObject* target) {
  if (mPhase == 3) return owner.IsAnimationDone() ? AR_FINISHED : AR_RUNNING;
  if (target == nullptr) return AR_FAILED;
  if (!PickUpWithin(owner, *target, pick_up::kPadReach)) return AR_RUNNING;
  switch (mPhase) {
    case 0:
      unit_actions::PlayAnimation(*target, "packup");
      unit_actions::PlaySoundAt(pick_up::kPadSound, target->mPosition);
      // The houses still know the pad by its id at this point and only change state.
      // RemovePickedObject sets both the id and the state to 0 when the pad is really taken.
      for (EOpenHouse* house : PickUpHousesUsing(*target)) house->mJumppadPlaced = pick_up::kPadPackingState;
      mPhase = 1;
      return AR_RUNNING;
    case 1:
      if (!target->IsAnimationDone()) return AR_RUNNING;
      unit_actions::PlayAnimation(owner, "putobj03");
      mPhase = 2;
      return AR_RUNNING;
    default:
      if (!owner.IsAnimationDone()) return AR_RUNNING;
      owner.SetEquipment(pick_up::kJumpPadEquipment);
      RemovePickedObject(*target);
      PlayUnitReasonResponse(owner, pick_up::kPushVoice);
      unit_actions::PlayAnimation(owner, "putobj03_b");
      mPhase = 3;
      return AR_RUNNING;
  }
}

// Used by the normal course and by OnEnd after an abort. The houses are found through the pad's id
// and released before the pad leaves the scene, so none of them keeps the id of a removed object.
void EActionPickUp::RemovePickedObject(EGenericObject& pad) {
  pad.Hide();
  for (EOpenHouse* house : PickUpHousesUsing(pad)) {
    house->mJumppadId = 0;
    house->mJumppadPlaced = 0;
  }
  PickUpRemoveFromScene(pad);
}

EActionResult EActionPickUp::UpdateVehicle(EVehicle& owner, EGenericObject* target) {
  if (target == nullptr) return AR_FAILED;
  // Unlike a person, a vehicle does not wait for the target to come near: beyond 150 the action
  // finishes without taking anything. The test is repeated on each update, so it also ends a
  // shovel pick-up whose target has moved away.
  if (PickUpEdgeDistance(owner, *target) > pick_up::kVehicleReach) return AR_FINISHED;
  if (owner.GetVehicleTypeId() == pick_up::kWheelLoaderType) return TakeWithShovel(owner, *target);
  return TakeAboard(owner, *target);
}

EActionResult EActionPickUp::TakeWithShovel(EVehicle& loader, EGenericObject& target) {
  switch (mPhase) {
    case 0:
      unit_actions::PlayAnimation(loader, "pickup");
      unit_actions::PlaySoundAt(pick_up::kShovelSound, loader.mPosition);
      mStartTime = PickUpGameTime();
      mPhase = 1;
      return AR_RUNNING;
    case 1:
      // This update only moves on to phase 2; the object is attached in the next one. Started at
      // game time 10.0, an update at 10.9 is past the 0.8 seconds and the following update takes
      // the load.
      if (PickUpGameTime() - mStartTime > pick_up::kShovelUpSeconds) mPhase = 2;
      return AR_RUNNING;
    default:
      loader.AttachObject(&target);
      // The load does not count as recoverable while it is in the shovel. LayDown sets the flag
      // again when it puts the object down.
      target.ClearFlag(OF_RECOVERABLE);
      if (target.mLinkEnabled) PickUpFreeLinked(target);
      target.Hide();
      mPhase = 0;
      return AR_FINISHED;
  }
}

EActionResult EActionPickUp::TakeAboard(EVehicle& vehicle, EGenericObject& target) {
  if (EPerson* person = ToPerson(&target)) {
    if (person->IsInContainer()) return AR_FAILED;
    if (!vehicle.AddTransported(person)) return AR_FINISHED;
    // The role changes only after a seat was given. A drowning person that finds the vehicle full
    // returns above and keeps its role, its actions and its path.
    if (person->GetRoleType() == pick_up::kDrowningRole) person->SetRole(pick_up::kCivilianRole, false);
    PickUpStop(*person);
    person->SetPathNameW(BLWString());
    return AR_FINISHED;
  }
  target.Hide();
  unit_actions::PlayAnimation(target, "none");
  PickUpStop(target);
  // The object is attached before the dummy is made. If the scene, the prototype or the dummy
  // itself cannot be had, the object stays aboard and the action still counts as finished.
  vehicle.AttachObject(&target);
  if (vehicle.GetVehicleTypeId() != pick_up::kFireBoatType) return AR_FINISHED;
  // The fished-up object rides as a dummy passenger, which goes ashore with it.
  EScene* scene = EScene::Get();
  PrototypeLookup* prototypes = GetPrototypeLookup();
  Prototype* prototype = prototypes != nullptr ? prototypes->GetPrototype(BLWString(pick_up::kDummyPrototype)) : nullptr;
  if (scene == nullptr || prototype == nullptr) return AR_FINISHED;
  EPerson* dummy = ToPerson(dynamic_cast<EGenericObject*>(scene->AddObjectFromPrototype(prototype, -1)));
  if (dummy == nullptr) return AR_FINISHED;
  dummy->SetName(BLString(unloading::kPickUpDummyName).ToWide());
  // Without a seat the dummy would be left standing in the scene as a person of its own, so it is
  // taken out again.
  if (!vehicle.AddTransported(dummy)) PickUpRemoveFromScene(*dummy);
  return AR_FINISHED;
}

void EActionPickUp::OnEnd(bool aborted) {
  if (PickUpIsWheelLoader(mOwner)) unit_actions::PlayAnimation(*mOwner, "none");
  // Nothing is completed when no update has classified the target, when it is no jump pad, or from
  // phase 2 on. Phases 0 and 1 are those in which the pad is packing or about to.
  if (!aborted || mClassifyPending || !mJumpPad || mPhase > 1) return;
  // Aborted before the person bent down: the pad is taken up all the same.
  if (EGenericObject* pad = PickUpObject(mTargetId)) RemovePickedObject(*pad);
  if (EPerson* person = ToPerson(mOwner)) person->SetEquipment(pick_up::kJumpPadEquipment);
}

EActionInfo& EActionPickUp::GetInfo(EActionInfo& out) {
  out.Clear();
  out.owner = mOwner;
  out.SetInt(1, mTargetId);
  out.SetInt(2, mPhase);
  return out;
}

// SerializeFrom reads these fields in exactly this order. The barrier tape flag stands after the
// optional time, so a wrong decision about the time would shift everything read after it.
bool EActionPickUp::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mTargetId);
  archive.WriteInt32(mPhase);
  archive.WriteFloat(mStartTime);
  archive.WriteBool(mJumpPad);
  archive.WriteBool(mRoadblock);
  archive.WriteBool(mClassifyPending);
  // From kTimeFlagVersion on, whether the time follows is written down, so that the reader never
  // has to guess it from a target that may not be loaded yet; older forms (recordings) keep
  // their rule, and the forms without a version (the network's) carry no time.
  const EGenericObject* target = PickUpObject(mTargetId);
  if (archive.GetVersion() >= pick_up::kTimeFlagVersion) archive.WriteBool(target != nullptr);
  // With a target present, version 292 writes the flag and the time, version 280 the time without
  // a flag, and version 270 neither. With no target, version 292 writes a false flag and nothing
  // more.
  if (target != nullptr && archive.GetVersion() >= pick_up::kTimeVersion) archive.WriteFloat(target->GetAnimationTime());
  archive.WriteBool(mBarrierTape);
  return !archive.HasFailed();
}

// Reads into locals and copies them to the members only once everything was read, so a broken
// record does not leave this class's fields half changed.
bool EActionPickUp::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t target = -1;
  int32_t phase = 0;
  float start = 0.0f;
  bool pad = false, roadblock = false, pending = true, tape = false;
  float time = -1.0f;
  archive.ReadInt32(target);
  if (!action_reading::ReadPhase(archive, phase, kLastPhase) || !action_reading::ReadFinite(archive, start)) return false;
  archive.ReadBool(pad);
  archive.ReadBool(roadblock);
  archive.ReadBool(pending);
  if (archive.HasFailed()) return false;
  bool hasTime = false;
  if (archive.GetVersion() >= pick_up::kTimeFlagVersion) {
    archive.ReadBool(hasTime);
  } else if (archive.GetVersion() >= pick_up::kTimeVersion) {
    // Older records carry the time whenever the target existed when they were written.
    hasTime = PickUpObject(target) != nullptr;
  }
  if (hasTime && !action_reading::ReadFinite(archive, time)) return false;
  archive.ReadBool(tape);
  if (archive.HasFailed()) return false;
  mTargetId = target;
  mPhase = phase;
  mStartTime = start;
  mJumpPad = pad;
  mRoadblock = roadblock;
  mClassifyPending = pending;
  mBarrierTape = tape;
  // Below 0 means "no time" to Update, so a negative stored time is raised to 0: -0.5 becomes 0
  // and is still applied.
  mAnimationTime = hasTime ? std::fmax(time, 0.0f) : -1.0f;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionDrop

bool EActionDrop::SetOwner(EGenericObject* owner) {
  // The base class takes the owner and the counters are reset before the kind is examined, so this
  // also happens for an owner that is then refused.
  EAction::SetOwner(owner);
  mDropped = 0;
  mPhase = 0;
  mStartTime = 0.0f;
  if (owner == nullptr) return false;
  if (owner->GetKind() == AK_PERSON) return true;
  if (owner->GetKind() != AK_VEHICLE) return false;
  const int type = owner->GetVehicleTypeId();
  if (type == pick_up::kWheelLoaderType) SetInterruptible(false);
  return type == pick_up::kWheelLoaderType || type == pick_up::kFireBoatType;
}

bool EActionDrop::InitWithArgs(EGenericObject* owner, const EActionInfo& args) {
  (void)args;
  return Init(owner);
}

// A person or the fire boat puts everything down in a single update. The wheel loader needs
// several, because LayDown returns false while the shovel is moving. Each later update walks the
// list from the start again, and objects already laid down are no longer on it.
EActionResult EActionDrop::Update() {
  if (mOwner == nullptr) return AR_FAILED;
  EVehicle* vehicle = ToVehicle(mOwner);
  eng::Vec3 point = mOwner->mPosition;
  if (vehicle != nullptr && vehicle->GetVehicleTypeId() == pick_up::kFireBoatType) {
    const EVehicleFunction* function = vehicle->GetFunction();
    const auto* landing = function != nullptr ? dynamic_cast<const WaitingPoint*>(function->FindLandingPoint()) : nullptr;
    // A fire boat without a landing point finishes at once and keeps its load.
    if (landing == nullptr) return AR_FINISHED;
    const eng::Vec3 direction{landing->mDirection.x, landing->mDirection.y, landing->mDirection.z};
    // The spot lies short of the landing point, against its direction. With a radius of 100 and
    // the direction (1, 0, 0) it is 80 units back along x.
    point = eng::Vec3{landing->mPosition.x, landing->mPosition.y, landing->mPosition.z} -
            direction * (0.8f * landing->mRadius);
    point.z += 50.0f;
  }
  // A copy: putting an object down changes the owner's list.
  const std::vector<int32_t> attached(mOwner->mAttachedObjects.begin(), mOwner->mAttachedObjects.end());
  for (int32_t id : attached) {
    EGenericObject* object = PickUpObject(id);
    if (object == nullptr) continue;
    if (vehicle != nullptr && vehicle->GetVehicleTypeId() == pick_up::kWheelLoaderType) {
      EActionResult result = AR_RUNNING;
      if (!LayDown(*vehicle, *object, result)) return result;
    } else if (!PutDown(*mOwner, *object, point)) {
      // Stops at the first object without room. Those before it stay put down and were counted;
      // this one and the rest stay with the owner, and a person keeps its equipment.
      return AR_FINISHED;
    }
    ++mDropped;
  }
  if (vehicle != nullptr) return AR_FINISHED;
  if (EPerson* person = ToPerson(mOwner)) PutDownEquipment(*person);
  return AR_FINISHED;
}

// The search for a place comes before the phases and runs on every update, so the shovel does not
// start to move without room and the action ends if the room disappears meanwhile. Phase 0 starts
// the animation, phase 1 waits out 1.2 seconds and phase 2 lays the object down.
bool EActionDrop::LayDown(EVehicle& loader, EGenericObject& object, EActionResult& result) {
  const eng::Vec4 side = loader.GetSideAxis();
  // The gap between the two edges is 50. A load of radius 60 beside a loader of radius 140 is
  // tried at 60 + 140 + 50 = 250 from the loader's centre.
  const float reach = object.GetRadius2D() + loader.GetRadius2D() + 50.0f;
  eng::Vec3 spot = loader.mPosition + eng::Vec3{side.x, side.y, side.z} * reach;
  spot.z = PickUpGround(spot);
  if (object.mPlacement != EGenericObject::kPlaceCustom) {
    object.SetHeightOffset(0.0f);
    object.SetPlacement(EGenericObject::kPlaceGroundCorners);
  }
  eng::Vec3 free = spot;
  if (!PickUpFreePlace(object, free, object.GetRadius2D(), 8.0f)) {
    free = spot;
    if (!PickUpFreePlace(object, free, 2.0f * object.GetRadius2D(), 8.0f)) {
      result = AR_FINISHED;
      return false;
    }
  }
  switch (mPhase) {
    case 0:
      unit_actions::PlayAnimation(loader, "none");
      unit_actions::PlayAnimation(loader, "laydown");
      unit_actions::PlaySoundAt(pick_up::kShovelSound, loader.mPosition);
      mStartTime = PickUpGameTime();
      mPhase = 1;
      result = AR_RUNNING;
      return false;
    case 1:
      if (PickUpGameTime() - mStartTime > pick_up::kShovelDownSeconds) mPhase = 2;
      result = AR_RUNNING;
      return false;
    default:
      break;
  }
  object.SetFlag(OF_RECOVERABLE);
  free.z = PickUpGround(free) + 50.0f;
  object.SetRotation(loader.mRotation);
  object.Show();
  // An object of terrain class 0 would count as no obstacle to itself in the search.
  const bool classless = object.mTerrainClass == 0;
  if (classless) object.mTerrainClass = 2;
  const bool found = PickUpFreePlace(object, free, object.GetRadius2D(), 8.0f) ||
                     PickUpFreePlace(object, free, 2.0f * object.GetRadius2D(), 8.0f);
  // Restored before the result is looked at, so the borrowed class does not stay on the object in
  // either case.
  if (classless) object.mTerrainClass = 0;
  if (!found) {
    object.Hide();
    result = AR_FINISHED;
    return false;
  }
  // Detached only now that a place is certain. On the failure path above the object is hidden
  // again and remains in the shovel.
  loader.DetachObject(&object);
  object.SetHeightOffset(0.0f);
  object.SetPlacement(EGenericObject::kPlaceBoxEdges);
  object.SetTransformAndPlace(free, loader.mRotation);
  unit_actions::PlaySoundAt(pick_up::kDropSound, object.mPosition);
  // The next object in the list begins with its own lowering of the shovel, possibly in this same
  // update.
  mPhase = 0;
  return true;
}

bool EActionDrop::PutDown(EGenericObject& owner, EGenericObject& object, const eng::Vec3& point) {
  // The place is found before the object leaves the owner: without room it stays carried instead
  // of being lost hidden.
  eng::Vec3 free = point;
  if (!PickUpFreePlace(object, free, 100.0f, 0.5f)) {
    free = point;
    if (!PickUpFreePlace(object, free, 200.0f, 0.5f)) return false;
  }
  owner.DetachObject(&object);
  // Only a container link to this owner is undone; an object that names another container keeps
  // it.
  if (object.mContainerID == owner.GetId()) object.SetContainer(nullptr, false);
  object.SetTransform(free, eng::Mat3::Identity());
  object.Show();
  EVehicle* vehicle = ToVehicle(&owner);
  if (vehicle == nullptr || !object.HasFlag(OF_FLOTSAM)) return true;
  object.ClearFlag(OF_FLOTSAM);
  // A copy, because the loop takes passengers out of their seats. All dummies aboard leave with
  // the first flotsam object put down.
  const std::vector<int32_t> seats = vehicle->GetTransported();
  for (int32_t id : seats) {
    EPerson* passenger = ToPerson(PickUpObject(id));
    if (passenger == nullptr || !PickUpIsDummy(*passenger)) continue;
    vehicle->RemoveTransported(passenger);
    PickUpRemoveFromScene(*passenger);
  }
  return true;
}

// Finds the model of the equipment, turns its name into a prototype and adds a new object 50 units
// along the person's first axis, turned by 90 degrees. The equipment is cleared last, so each
// early return leaves it in the person's hands.
void EActionDrop::PutDownEquipment(EPerson& person) {
  const BLWString model = pick_up::EquipmentModelName(static_cast<int32_t>(person.GetEquipment()));
  if (model.GetLength() == 0) return;
  // A name that would leave its device puts nothing down (and the equipment stays in the hands).
  const BLWString file = pick_up::PutDownPrototypeName(model);
  EScene* scene = EScene::Get();
  PrototypeLookup* prototypes = GetPrototypeLookup();
  Prototype* prototype = file.GetLength() != 0 && prototypes != nullptr ? prototypes->GetPrototype(file) : nullptr;
  if (scene == nullptr || prototype == nullptr) return;
  auto* object = dynamic_cast<EGenericObject*>(scene->AddObjectFromPrototype(prototype, -1));
  if (object == nullptr) return;
  const eng::Mat3 rotation = person.mRotation * eng::EulerToMatrix({0.0f, 0.0f, 90.0f});
  eng::Vec3 at = person.mPosition + person.mRotation.Column(0) * 50.0f;
  at.z = PickUpGround(at);
  PickUpFreePlace(*object, at, 100.0f, 0.5f);
  object->SetTransform(at, rotation);
  object->Show();
  person.ClearEquipment();
}

void EActionDrop::OnEnd(bool aborted) {
  if (!aborted || !PickUpIsWheelLoader(mOwner)) return;
  unit_actions::PlayAnimation(*mOwner, "pickup");
  unit_actions::PlaySoundAt(pick_up::kShovelSound, mOwner->mPosition);
  // Starting the raising animation just before its end makes the shovel appear up without a
  // visible movement: at a length of 1.5 it begins at 1.4.
  mOwner->SetAnimationTime(mOwner->GetAnimationLength() - 0.1f, true);
}

EActionInfo& EActionDrop::GetInfo(EActionInfo& out) {
  out.Clear();
  out.owner = mOwner;
  out.SetInt(1, mDropped);
  return out;
}

bool EActionDrop::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mDropped);
  archive.WriteInt32(mPhase);
  archive.WriteFloat(mStartTime);
  return !archive.HasFailed();
}

bool EActionDrop::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t dropped = 0;
  int32_t phase = 0;
  float start = 0.0f;
  archive.ReadInt32(dropped);
  if (archive.HasFailed() || dropped < 0) {
    // A negative count was read without an error, so the archive is marked as failed here to let
    // later reads and the caller see it.
    archive.SetFailed();
    return false;
  }
  if (!action_reading::ReadPhase(archive, phase, kLastPhase) || !action_reading::ReadFinite(archive, start)) return false;
  mDropped = dropped;
  mPhase = phase;
  mStartTime = start;
  return true;
}
