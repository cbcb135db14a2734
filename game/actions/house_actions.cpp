// Entering and leaving enterable houses: the door, the walk through it, the arrival, and the
// house membership that follows.
#include "game/actions/house_actions.h"

#include <algorithm>
#include <cmath>

#include "audio/soundsystem.h"
#include "baselib/archive.h"
#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/stringtable.h"
#include "engine/timer.h"
#include "game/actions/action_list.h"
#include "game/actions/action_queries.h"
#include "game/actions/action_reading.h"
#include "game/actions/action_route.h"
#include "game/actions/return_actions.h"
#include "game/actions/unit_action_support.h"
#include "game/objects/open_house.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/function_dlk.h"
#include "game/vehicles/vehicle.h"

namespace house_actions {

namespace {
// Not owned. Null makes HintNow read the system clock.
const eng::Clock* gHintClock = nullptr;
// The application time each hint was last given; below 0: never.
double gDoorClosedHintAt = -1.0;
// Kept apart from the door hint's time, so that one hint does not hold the other back.
double gBurningHintAt = -1.0;
}  // namespace

// The pointer itself is kept, so the clock must outlive its use here or be replaced with null
// first. The remembered hint times stay; HintDue copes with a clock that reads earlier than
// before.
void SetHintClock(const eng::Clock* clock) { gHintClock = clock; }

void ResetHints() {
  gDoorClosedHintAt = -1.0;
  gBurningHintAt = -1.0;
}

bool IsOpenHouse(const EGenericObject* object) { return object != nullptr && object->GetKind() == AK_OPEN_HOUSE; }

// Ids of 0 and below mean no house. An object of another kind also gives null, so callers need a
// single test.
EOpenHouse* FindHouse(int32_t id) {
  EScene* scene = EScene::Get();
  return scene != nullptr && id > 0 ? dynamic_cast<EOpenHouse*>(scene->FindGenericObject(id)) : nullptr;
}

namespace {

double HintNow() { return (gHintClock != nullptr ? *gHintClock : eng::SystemClock()).Now(); }

// True (and the time remembered) when the hint may be given now: ten seconds after the last one,
// or at once when the clock went back.
bool HintDue(double& lastAt) {
  const double now = HintNow();
  // A hint given at 100 is held back at 105, due again from 110 on, and due at 60, as the clock
  // ran back. A held-back call leaves lastAt alone, so repeated tries do not lengthen the wait.
  if (lastAt >= 0.0 && now >= lastAt && now - lastAt < kHintInterval) return false;
  lastAt = now;
  return true;
}

// Without a string table the text id itself is shown. The voice is left out in multiplayer
// sessions, while the text goes to the given player in both cases.
void ShowHint(const char* textId, const char16_t* voice, int player) {
  const BLStringTable* table = BLStringTable::GetInstance();
  const BLWString text = table != nullptr ? table->Lookup(textId) : BLString(textId).ToWide();
  GetActionMessageTicker().AddMessageForPlayer(text, player, 1.0f, 1.0f, 1.0f);
  if (!GetSceneGameSession().IsMultiplayerSession()) {
    if (ESoundSystem* sounds = ESoundSystem::Get()) sounds->PlaySample2D(voice, false);
  }
}

}  // namespace

}  // namespace house_actions

namespace {

// Read anew on each call, so a changed variable takes effect at the next step. WalkStep divides by
// the result, hence the fallback of 20 for a missing, zero or negative rate.
float HouseTicksPerSecond() {
  const BLCVarManager* manager = BLCVarManager::Peek();
  const BLCVar* ticks = manager != nullptr ? manager->Find("zq_tickspersecond") : nullptr;
  const float rate = ticks != nullptr ? ticks->GetFloat() : 0.0f;
  return rate > 0.0f ? rate : 20.0f;
}

eng::Vec3 HouseXyz(const eng::Vec4& v) { return {v.x, v.y, v.z}; }
eng::Vec4 HousePoint(const eng::Vec3& v) { return {v.x, v.y, v.z, 1.0f}; }

bool IsHousePerson(const EGenericObject* object) { return object != nullptr && object->GetKind() == AK_PERSON; }

void HousePlace(EGenericObject& owner, const eng::Vec3& at) { owner.SetPositionVector(at); }

// Searches a free place near `at` for the owner standing there; the owner is put back where it
// was. The found place, or false.
bool HouseFreePlace(EGenericObject& owner, eng::Vec3& at, float radius, float clearance, int32_t flags) {
  // The owner has to stand at the tried place during the search, and its old position is restored
  // whether or not a place was found.
  const eng::Vec3 was = owner.mPosition;
  HousePlace(owner, at);
  eng::Vec3 found = at;
  const bool ok = GetSceneRouteFinder().FindFreePosition(&owner, found, radius, clearance, flags);
  HousePlace(owner, was);
  // The point changes only on success, so the next, wider search of a list starts from the same
  // place as the one before.
  if (ok) at = found;
  return ok;
}

// The searches of a list of (radius, clearance) pairs, the first that finds a place.
struct HouseSearch {
  float radius;
  float clearance;
};
// The pairs are tried in order and the first hit wins, so a list should run from the narrow search
// to the wide one to keep the person near the wanted point. When all fail, the point is unchanged.
bool HouseFreePlaceOf(EGenericObject& owner, eng::Vec3& at, std::initializer_list<HouseSearch> searches, int32_t flags) {
  for (const HouseSearch& search : searches)
    if (HouseFreePlace(owner, at, search.radius, search.clearance, flags)) return true;
  return false;
}

constexpr int32_t kInsideFlags = 0x400;
// Contains the bit of kInsideFlags and adds 0x2000.
constexpr int32_t kOutsideFlags = 0x2400;
constexpr std::initializer_list<HouseSearch> kInsideArrival = {{30.0f, 2.0f}, {100.0f, 3.0f}};
constexpr std::initializer_list<HouseSearch> kOutsideArrival = {{70.0f, 10.0f}, {140.0f, 15.0f}, {200.0f, 20.0f}};

// The person turns to face the point (about z; nothing under 0.01 away).
void HouseFace(EGenericObject& owner, const eng::Vec3& point) {
  const eng::Vec3 delta = point - owner.mPosition;
  if (delta.Length() < 0.01f) return;
  // The height is dropped so that the person turns without tilting towards a higher or lower
  // point.
  eng::Vec3 flat{delta.x, delta.y, 0.0f};
  // A point straight above or below gives no direction to turn to; the facing stays.
  if (flat.Length() <= 0.0f) return;
  owner.SetRotation(eng::LookAtRotation(flat));
}

// A null house takes the occupant out of the house it was in.
void HouseEnterOccupant(EGenericObject* object, EOpenHouse* house) {
  if (HouseOccupant* occupant = AsHouseOccupant(object)) occupant->SetOpenHouse(house);
}

EPerson* HouseFindPerson(int32_t id) {
  EScene* scene = EScene::Get();
  return scene != nullptr && id >= 0 ? dynamic_cast<EPerson*>(scene->FindPerson(id)) : nullptr;
}

// The owner's house follows its position (the person, whom it leads and carries, what it holds).
void HouseRederive(EGenericObject& owner) {
  if (auto* person = dynamic_cast<EPerson*>(&owner)) {
    person->UpdateOpenHouse();
  } else if (HouseOccupant* occupant = AsHouseOccupant(&owner)) {
    // When no enterable house lies below, the cast gives null and the membership is cleared.
    occupant->SetOpenHouse(dynamic_cast<EOpenHouse*>(owner.FindEnterableHouseBelow(false)));
  }
}

void HouseCloseWhenEmpty(EOpenHouse& house) {
  if (!house.HasPersonsInside() && !house.HasOthersInside()) house.CloseCutaway(true);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The shared walk

bool EActionHouseWalk::Start(EGenericObject* owner, EGenericObject* house) {
  // Nothing is changed when the owner is no person or the house is not an enterable one. The house
  // is remembered by id and looked up on every tick, so its removal fails the action instead of
  // leaving a dangling pointer.
  if (!IsHousePerson(owner) || !house_actions::IsOpenHouse(house)) return false;
  SetOwner(owner);
  mHouseId = house->GetId();
  mDoorOpening = false;
  mWalking = false;
  // The distance to the door is checked on the first tick, not here, since the owner may still
  // have to walk there when the action is queued.
  mFirstUpdate = true;
  mArrivalTries = 0;
  return true;
}

// Asked on every tick, also during the walk, so a door that closes in the meantime is opened again
// before the next step. False means wait.
bool EActionHouseWalk::DoorDone(EGenericObject& owner, EOpenHouse& house) {
  const int32_t door = house.GetEntranceDoorId();
  const int32_t state = house.GetDoorState(door);
  if (!mDoorOpening) {
    if (state == DS_OPEN || state == DS_ALWAYS_OPEN) return house.IsDoorIdle(door);
    if (state == DS_CLOSED) {
      unit_actions::PlayAnimation(owner, "opendoor");
      house.OpenDoor(door);
      // Marks the opening as under way, so that the animation and the door are not started again
      // on the following ticks.
      mDoorOpening = true;
    }
    // A door without a record (state 0) does not hold the person up.
    if (!mDoorOpening) return true;
  }
  // Both the person's animation and the door must have come to rest before the walk goes on.
  if (!owner.IsAnimationDone() || !house.IsDoorIdle(door)) return false;
  mDoorOpening = false;
  return true;
}

bool EActionHouseWalk::WalkStep(EGenericObject& owner, float reach) {
  const float tick = GetSceneGameSession().GetTickLength();
  const eng::Vec3 target = HouseXyz(mTarget);
  // At 20 ticks per second the bracket is 50. With speed 0.2, tick length 1 and factor 1 the step
  // is 10 long, and mCurrentSpeed below comes back to 10 / 50 = 0.2.
  const float d = owner.GetSpeed() * (1000.0f / HouseTicksPerSecond()) * tick *
                  GetSceneRouteFinder().GetSpeedFactor(&owner, owner.mPosition);
  const eng::Vec3 flat{target.x - owner.mPosition.x, target.y - owner.mPosition.y, 0.0f};
  const float remaining = flat.Length();
  eng::Vec3 next;
  if (d >= remaining) {
    // The last step lands exactly on the target, height included; the exact comparison below
    // relies on this. It also covers a remaining distance of 0, which has no direction to
    // normalize.
    next = target;
  } else {
    // Until the last step the height stays as it is, because the direction has no z part.
    next = owner.mPosition + flat.Normalized() * d;
  }
  owner.MoveStep(next, owner.mRotation, false);
  // The position is set outright after MoveStep, so the next tick measures from this point.
  owner.mPosition = next;
  owner.mCurrentSpeed = tick > 0.0f ? d / (tick * 50.0f) : 0.0f;
  if (reach <= 0.0f) return owner.mPosition.x == target.x && owner.mPosition.y == target.y && owner.mPosition.z == target.z;
  // Tested for each axis apart and without the height: with a reach of 0.1, being 0.09 off in both
  // x and y still counts as arrived.
  return std::fabs(owner.mPosition.x - target.x) <= reach && std::fabs(owner.mPosition.y - target.y) <= reach;
}

EActionResult EActionHouseWalk::RetryArrival(const char* line) {
  // With a limit of 3, two calls keep the action running and the third prints the line and fails.
  // The callers put the owner back on the target first, so the next tick goes straight to another
  // arrival.
  if (++mArrivalTries < house_actions::kArrivalRetries) return AR_RUNNING;
  BLConsolePrintf("%s", line);
  return AR_FAILED;
}

// Physics mode and the walking animation are left on when another walk follows, which avoids a
// stop between the two. An aborted walk is brought to rest whatever follows.
void EActionHouseWalk::OnEnd(bool aborted) {
  EGenericObject* owner = mOwner;
  if (owner == nullptr) return;
  if (!aborted) {
    // The membership update queued by the walk belongs to it: the step after it decides.
    const EAction* next = action_queries::FollowingAction(*this);
    if (action_queries::IsNamed(next, EActionUpdateEnteredHouse::kClassName)) next = action_queries::FollowingAction(*next);
    if (action_queries::IsNamed(next, "EActionFindPath") || action_queries::IsNamed(next, "EActionMove")) return;
  }
  owner->SetPhysicsMode(false);
  if (IsHousePerson(owner)) {
    owner->PlayIdleAnim();
    owner->mCurrentSpeed = 0.0f;
  }
}

EGenericObject* EActionHouseWalk::GetRouteHouse() const { return house_actions::FindHouse(mHouseId); }

EActionInfo& EActionHouseWalk::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mHouseId);
  return out;
}

// ---------------------------------------------------------------------------------------------
// EActionEnterHouse

uint8_t EActionEnterHouse::StaticTypeId() {
  static uint8_t id = 0;
  static bool cached = false;
  return FindActionTypeIdOnce(kClassName, id, cached);
}
uint8_t EActionEnterHouse::GetTypeId() const { return StaticTypeId(); }

bool EActionEnterHouse::Init(EGenericObject* owner, EGenericObject* house) { return Start(owner, house); }

// The form is tested first because it says what args.object is. An object of the wrong type
// becomes null in the cast, and Start refuses it.
bool EActionEnterHouse::InitRouteStep(EGenericObject* owner, const EActionRouteArgs& args) {
  return args.form == EActionRouteArgs::kHouse && Init(owner, dynamic_cast<EGenericObject*>(args.object));
}

// Goes through its stages across ticks: reach check, refusal, door, start of the walk, steps,
// arrival. The stages before the steps are passed again each tick, with flags guarding the parts
// that must run once.
EActionResult EActionEnterHouse::Update() {
  EOpenHouse* house = house_actions::FindHouse(mHouseId);
  EGenericObject* owner = mOwner;
  if (house == nullptr || owner == nullptr) return AR_FAILED;
  if (mFirstUpdate) {
    owner->SetPhysicsMode(true);
    const eng::Vec4 outside = house->GetEntrancePosition(true);
    if (owner->GetEdgeDistance2DToXY(outside.x, outside.y) > house_actions::kEnterReach) {
      BLConsolePrintf("?ActionEnterHouse: Entrance door is too far away to enter house at %.0f/%.0f",
                      static_cast<double>(outside.x), static_cast<double>(outside.y));
      return AR_FAILED;
    }
    mFirstUpdate = false;
  }
  auto* person = dynamic_cast<EPerson*>(owner);
  // A person in a vehicle goes this way before the lock, the fire and the entrance door are looked
  // at; none of them holds up an entry from the basket.
  if (person != nullptr && person->GetVehicle() != nullptr) return FromBasket(*owner, *house);
  // Asked again on each tick, so a house that is locked or catches fire during the walk still
  // turns the person away.
  if (Refused(*owner, *house)) return AR_FAILED;
  if (!DoorDone(*owner, *house)) return AR_RUNNING;
  if (!mWalking) {
    const eng::Vec3 inside = HouseXyz(house->GetEntrancePosition(false));
    HouseFace(*owner, inside);
    // The turned person must fit where it stands; otherwise it keeps its old facing.
    eng::Vec3 here = owner->mPosition;
    if (GetSceneRouteFinder().FindFreePosition(owner, here, 10.0f, 0.5f, kInsideFlags)) HousePlace(*owner, here);
    eng::Vec3 target = inside;
    if (!HouseFreePlaceOf(*owner, target, {{30.0f, 0.5f}, {100.0f, 2.0f}}, kInsideFlags)) return AR_FAILED;
    mTarget = HousePoint(target);
    // Queued once, at the start of the walk, with the walk's goal as the place to be. OnEnd looks
    // past this action when it decides whether the person walks on.
    owner->PushAction<EActionUpdateEnteredHouse>(APM_NOW, mTarget, static_cast<EGenericObject*>(house));
    owner->UpdateMoveAnim(false);
    // Saved with the action, so a loaded walk goes on to the stored target and does not queue the
    // membership update a second time.
    mWalking = true;
  }
  // A reach of 0 asks for the exact target, which the last step of WalkStep sets.
  if (!WalkStep(*owner, 0.0f)) return AR_RUNNING;
  return Arrive(*owner, *house);
}

EActionResult EActionEnterHouse::FromBasket(EGenericObject& owner, EOpenHouse& house) {
  // Update comes here only after its cast to EPerson succeeded, which this static cast relies on.
  auto& person = static_cast<EPerson&>(owner);
  auto* vehicle = dynamic_cast<EVehicle*>(person.GetVehicle());
  auto* ladder = vehicle != nullptr ? dynamic_cast<EVehicleFunctionDLK*>(vehicle->GetFunction()) : nullptr;
  // Nobody steps out while the ladder moves; the action waits and tries again on the next tick.
  if (ladder != nullptr && ladder->mMoving) return AR_RUNNING;
  const eng::Vec4 inside = house.GetEntrancePosition(false);
  const eng::Vec3 was = owner.mPosition;
  eng::Vec3 found = HouseXyz(inside);
  if (!HouseFreePlaceOf(owner, found, kInsideArrival, kInsideFlags)) {
    // With no free place the person stays where it was and the action still finishes. The queued
    // registration then takes effect only if that place is within kUpdateReach of the point behind
    // the door.
    owner.PushAction<EActionUpdateEnteredHouse>(APM_NOW, inside, static_cast<EGenericObject*>(&house));
    HousePlace(owner, was);
    HouseRederive(owner);
    return AR_FINISHED;
  }
  // The house takes the person in where it is placed: the free place found may lie farther from
  // the point behind the door than the registration's reach (a narrow upper floor), which would
  // fail the entry of a person already standing inside and end its fetching of the one waiting.
  owner.PushAction<EActionUpdateEnteredHouse>(APM_NOW, eng::Vec4{found.x, found.y, found.z, 1.0f},
                                              static_cast<EGenericObject*>(&house));
  HousePlace(owner, found);
  owner.SetPlacement(EGenericObject::kPlaceCustom);
  // Set at once, so the membership already holds when the cutaway is updated below. The queued
  // registration repeats it and also sees to a held object.
  person.SetOpenHouse(&house);
  // Without this the person would still count as riding, and its next entry would be taken for one
  // from the basket.
  person.SetVehicleId(-1);
  if (EPerson* companion = HouseFindPerson(person.mCompanionID)) {
    companion->SetRotation(owner.mRotation);
    const eng::Vec4 offset = companion->GetAnchorOffset();
    // The offset is turned with the owner, so the companion keeps its place relative to the
    // person. Without rotation, an offset of (30, 0, 0) puts it 30 further along x than the place
    // found.
    companion->SetPositionVector(found + owner.mRotation * eng::Vec3{offset.x, offset.y, offset.z});
    companion->SetPlacement(EGenericObject::kPlaceCustom);
    companion->SetOpenHouse(&house);
  } else if (EPerson* carried = HouseFindPerson(person.GetCarriedPersonID())) {
    // Reached only without a companion. The carried person gets the membership; its position is
    // not set here.
    carried->SetOpenHouse(&house);
  }
  if (ladder != nullptr) ladder->mBasketPersonId = -1;
  house.UpdateCutaway();
  return AR_FINISHED;
}

// The lock is looked at before the fire, so a locked burning house gives at most the door hint.
// The refusal itself does not depend on whether a hint is shown.
bool EActionEnterHouse::Refused(EGenericObject& owner, EOpenHouse& house) {
  if (house.IsEntranceLocked()) {
    const bool hasTicker = GetSceneGameSession().Exists();
    // HintDue stands last because it records the time when it answers true; asked earlier, a hint
    // that is then not shown would use up the interval.
    if (hasTicker && (owner.GetEquipment() & house_actions::kFireAxe) == 0 && owner.IsLocalPlayerUnit() &&
        house_actions::HintDue(house_actions::gDoorClosedHintAt))
      house_actions::ShowHint(house_actions::kDoorClosedText, house_actions::kDoorClosedVoice, owner.GetPlayer());
    return true;
  }
  auto* person = dynamic_cast<EPerson*>(&owner);
  // Fire keeps out only squad persons who are neither hazmat firefighters nor firefighters with a
  // mask. Other persons and non-person owners pass.
  if (house.IsBurning() && person != nullptr && person->GetRoleType() == PRT_SQUAD &&
      !person->IsHazmatFirefighter() && !person->IsFirefighterWithMask()) {
    if (house_actions::HintDue(house_actions::gBurningHintAt))
      house_actions::ShowHint(house_actions::kBurningText, house_actions::kBurningVoice, owner.GetPlayer());
    return true;
  }
  return false;
}

// Looks for a place around the point reached, then before the door, and otherwise tries again on
// later ticks. Only the first counts as entering: a person put back outside has failed.
EActionResult EActionEnterHouse::Arrive(EGenericObject& owner, EOpenHouse& house) {
  eng::Vec3 found = owner.mPosition;
  if (HouseFreePlaceOf(owner, found, kInsideArrival, kInsideFlags)) {
    HousePlace(owner, found);
    return AR_FINISHED;
  }
  if (mArrivalTries == 0) BLConsolePrintf("?ActionEnterHouse: No free position found behind entrance door.");
  eng::Vec3 before = HouseXyz(house.GetEntrancePosition(true));
  HousePlace(owner, before);
  if (HouseFreePlaceOf(owner, before, kInsideArrival, kInsideFlags)) {
    HousePlace(owner, before);
    owner.mPlacementPending = true;
    owner.ApplyPlacement();
    // The person stands outside again, so its membership is worked out from the new position
    // instead of being taken from the attempted entry.
    HouseRederive(owner);
    return AR_FAILED;
  }
  // Back on the exact target, so that WalkStep reports arrival at once on the next tick and the
  // search is repeated.
  HousePlace(owner, HouseXyz(mTarget));
  return RetryArrival("?ActionEnterHouse: No free position found before house.");
}

// The order of the fields is the record's format and differs from that of EActionLeaveHouse. The
// arrival tries are not saved; a loaded action starts counting from 0.
bool EActionEnterHouse::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mHouseId);
  archive.WriteBool(mDoorOpening);
  archive.WriteBool(mFirstUpdate);
  archive.WriteBool(mWalking);
  archive.WriteVec3(HouseXyz(mTarget));
  return !archive.HasFailed();
}

bool EActionEnterHouse::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t house = -1;
  bool opening = false, first = true, walking = false;
  eng::Vec3 target;
  archive.ReadInt32(house);
  archive.ReadBool(opening);
  archive.ReadBool(first);
  archive.ReadBool(walking);
  // Checked before any member of this class is assigned, so a cut record or a rejected target
  // leaves them as they were.
  if (!action_reading::ReadFinite(archive, target) || archive.HasFailed()) return false;
  mHouseId = house;
  mDoorOpening = opening;
  mFirstUpdate = first;
  mWalking = walking;
  mTarget = HousePoint(target);
  mArrivalTries = 0;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionLeaveHouse

uint8_t EActionLeaveHouse::StaticTypeId() {
  static uint8_t id = 0;
  static bool cached = false;
  return FindActionTypeIdOnce(kClassName, id, cached);
}
uint8_t EActionLeaveHouse::GetTypeId() const { return StaticTypeId(); }

bool EActionLeaveHouse::Init(EGenericObject* owner, EGenericObject* house) {
  if (!Start(owner, house)) return false;
  mExitOnly = false;
  return true;
}

bool EActionLeaveHouse::InitRouteStep(EGenericObject* owner, const EActionRouteArgs& args) {
  return args.form == EActionRouteArgs::kHouse && Init(owner, dynamic_cast<EGenericObject*>(args.object));
}

// Follows the stages of entering with the sides swapped: the reach is measured to the point behind
// the door and the goal lies outside. Neither lock nor fire is asked about.
EActionResult EActionLeaveHouse::Update() {
  EOpenHouse* house = house_actions::FindHouse(mHouseId);
  EGenericObject* owner = mOwner;
  if (house == nullptr || owner == nullptr) return AR_FAILED;
  if (mFirstUpdate) {
    owner->SetPhysicsMode(true);
    const eng::Vec4 inside = house->GetEntrancePosition(false);
    if (owner->GetEdgeDistance2DToXY(inside.x, inside.y) > house_actions::kLeaveReach) {
      BLConsolePrintf("?ActionLeaveHouse: Entrance door is too far away to leave house");
      return AR_FAILED;
    }
    mFirstUpdate = false;
  }
  // Without a ground entrance there is no door to walk through. The owner's membership ends at
  // once, its position stays, and the cutaway closes if nobody else is inside.
  if (!house->HasGroundEntrance()) {
    HouseEnterOccupant(owner, nullptr);
    HouseCloseWhenEmpty(*house);
    return AR_FINISHED;
  }
  if (!DoorDone(*owner, *house)) return AR_RUNNING;
  // In this mode the action ends once the door is open, and the owner does not walk. Init clears
  // the flag; a loaded record may set it.
  if (mExitOnly) return AR_FINISHED;
  if (!mWalking) {
    eng::Vec3 target = HouseXyz(house->GetEntrancePosition(true));
    HouseFace(*owner, target);
    if (!HouseFreePlaceOf(*owner, target, kOutsideArrival, kOutsideFlags)) return AR_FAILED;
    mTarget = HousePoint(target);
    // The null house tells the registration that the person goes out.
    owner->PushAction<EActionUpdateEnteredHouse>(APM_NOW, mTarget, static_cast<EGenericObject*>(nullptr));
    owner->UpdateMoveAnim(false);
    mWalking = true;
  }
  if (!WalkStep(*owner, 0.1f)) return AR_RUNNING;
  return Arrive(*owner, *house);
}

// The mirror of entering: first a place around the point reached, then one behind the door, then a
// retry. Being put back inside counts as a failure.
EActionResult EActionLeaveHouse::Arrive(EGenericObject& owner, EOpenHouse& house) {
  eng::Vec3 found = owner.mPosition;
  if (HouseFreePlaceOf(owner, found, kOutsideArrival, kOutsideFlags)) {
    HousePlace(owner, found);
    return AR_FINISHED;
  }
  if (mArrivalTries == 0) BLConsolePrintf("?ActionLeaveHouse: No free position found in front of entrance door.");
  eng::Vec3 behind = HouseXyz(house.GetEntrancePosition(false));
  HousePlace(owner, behind);
  if (HouseFreePlaceOf(owner, behind, kInsideArrival, kInsideFlags)) {
    HousePlace(owner, behind);
    owner.mPlacementPending = true;
    owner.ApplyPlacement();
    HouseRederive(owner);
    return AR_FAILED;
  }
  HousePlace(owner, HouseXyz(mTarget));
  return RetryArrival("?ActionLeaveHouse: No free position found inside house.");
}

bool EActionLeaveHouse::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mHouseId);
  archive.WriteBool(mDoorOpening);
  archive.WriteBool(mExitOnly);
  archive.WriteBool(mWalking);
  archive.WriteVec3(HouseXyz(mTarget));
  archive.WriteBool(mFirstUpdate);
  return !archive.HasFailed();
}

bool EActionLeaveHouse::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t house = -1;
  bool opening = false, exitOnly = false, walking = false, first = true;
  eng::Vec3 target;
  archive.ReadInt32(house);
  archive.ReadBool(opening);
  archive.ReadBool(exitOnly);
  archive.ReadBool(walking);
  // The target lies in the middle of this record, so it is checked before the last flag is read.
  // The members are assigned only after both checks.
  if (!action_reading::ReadFinite(archive, target)) return false;
  archive.ReadBool(first);
  if (archive.HasFailed()) return false;
  mHouseId = house;
  mDoorOpening = opening;
  mExitOnly = exitOnly;
  mWalking = walking;
  mTarget = HousePoint(target);
  mFirstUpdate = first;
  mArrivalTries = 0;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionUpdateEnteredHouse

bool EActionUpdateEnteredHouse::Init(EGenericObject* owner, const eng::Vec4& position, EGenericObject* house) {
  if (!IsHousePerson(owner)) return false;
  SetOwner(owner);
  // 0 stands for being outside; Update looks up a house only for ids above 0.
  mHouseId = house != nullptr ? house->GetId() : 0;
  mPosition = {position.x, position.y, position.z, 1.0f};
  return true;
}

EActionResult EActionUpdateEnteredHouse::Update() {
  EGenericObject* owner = mOwner;
  if (owner == nullptr) return AR_FAILED;
  EOpenHouse* house = mHouseId > 0 ? house_actions::FindHouse(mHouseId) : nullptr;
  // Ties the change of house to having really arrived: an owner that ended up elsewhere keeps its
  // membership, and the action fails.
  if (owner->GetEdgeDistance2DToXY(mPosition.x, mPosition.y) > house_actions::kUpdateReach) {
    BLConsolePrintf("?ActionUpdateEnteredHouse: Owner is to far away from desired position.");
    return AR_FAILED;
  }
  HouseEnterOccupant(owner, house);
  // The companion and the carried person change house together with the owner, without a distance
  // check of their own.
  HouseEnterOccupant(HouseFindPerson(owner->mCompanionID), house);
  HouseEnterOccupant(HouseFindPerson(owner->GetCarriedPersonID()), house);
  EScene* scene = EScene::Get();
  EGenericObject* held =
      scene != nullptr && owner->mHeldObjectID >= 0 ? scene->FindGenericObject(owner->mHeldObjectID) : nullptr;
  if (held != nullptr) {
    if (house == nullptr) {
      EGenericObject* old = held->mOwnerHouseID >= 0 ? scene->FindGenericObject(held->mOwnerHouseID) : nullptr;
      if (old != nullptr) {
        // Every copy of the id is removed, should it stand in the list more than once.
        auto& owned = old->mOwnedObjectIDs;
        owned.erase(std::remove(owned.begin(), owned.end(), held->GetId()), owned.end());
      }
      held->mOwnerHouseID = -1;
      return AR_FINISHED;
    }
    held->mOwnerHouseID = house->GetId();
    // The list grows by half its size when full.
    auto& owned = house->mOwnedObjectIDs;
    // A full list of 8 gets room for 8 + 4 + 1 = 13. The added 1 makes an empty list grow too,
    // where half the size is 0.
    if (owned.size() == owned.capacity()) owned.reserve(owned.size() + owned.size() / 2 + 1);
    owned.push_back(held->GetId());
  }
  // Only an entry refreshes the cutaway here; when leaving, the house is null and there is nothing
  // to update.
  if (house != nullptr) house->UpdateCutaway();
  return AR_FINISHED;
}

EActionInfo& EActionUpdateEnteredHouse::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mHouseId);
  out.SetFloat(2, mPosition.x);
  out.SetFloat(3, mPosition.y);
  return out;
}

bool EActionUpdateEnteredHouse::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mHouseId);
  archive.WriteVec3(HouseXyz(mPosition));
  return !archive.HasFailed();
}

// The stored house id may be 0, which stands for outside, so it is taken over without a check.
bool EActionUpdateEnteredHouse::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t house = 0;
  eng::Vec3 position;
  archive.ReadInt32(house);
  if (!action_reading::ReadFinite(archive, position) || archive.HasFailed()) return false;
  mHouseId = house;
  mPosition = HousePoint(position);
  return true;
}
