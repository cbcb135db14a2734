/*
 * Moves a turntable ladder in small steps of extension, pitch or yaw, one per Update, with mState
 * telling which movement is under way. Raising and lowering are separate actions that meet only in
 * the ladder module: its target, its basket person and flags such as mMoving and mRaised. The
 * first Update after an action is set up starts the motor loop, and when raising it also works out
 * the targets from the docked object. Lowering ends by taking the occupant out of the basket and
 * queueing its walk. The state and the targets go into the savegame, so a loaded action carries on
 * with the same movement.
 */
#include "game/actions/basket_actions.h"

#include <cmath>

#include "audio/soundsystem.h"
#include "baselib/archive.h"
#include "baselib/console.h"
#include "game/actions/action_list.h"
#include "game/actions/action_reading.h"
#include "game/actions/small_actions.h"
#include "game/actions/unit_action_support.h"
#include "game/objects/actor.h"
#include "game/objects/child_part.h"
#include "game/objects/object.h"
#include "game/objects/open_house.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/function_dlk.h"
#include "game/vehicles/vehicle.h"

namespace {

constexpr float kDegreesPerRadian = 57.29578f;
// The trace accuracy of the basket while it moves, and of the ladder's other parts.
constexpr int kBasketTraceAccuracy = 2;
constexpr int kLadderTraceAccuracy = 7;

// Gives 0 when there is no sound system. StopLoop takes 0 as nothing to stop, so callers need no
// check of their own.
int32_t StartLoop(const char16_t* sound, const eng::Vec3& at) {
  ESoundSystem* system = ESoundSystem::Get();
  return system != nullptr ? system->PlaySample3D(sound, at.x, at.y, at.z, true) : 0;
}

void StopLoop(int32_t handle) {
  if (handle == 0) return;
  if (ESoundSystem* system = ESoundSystem::Get()) system->StopSample(handle);
}

// One telescope step; false when the ladder did not move (at its maximum).
bool ExtendStep(EVehicleFunctionDLK& ladder, float step) {
  // The step is judged by the extension before and after it. Without this test, a first extension
  // beyond the ladder's maximum would hold the raising in its first state for ever.
  const float before = ladder.mExtension;
  ladder.Extend(step);
  return ladder.mExtension != before;
}

EOpenHouse* AsOpenHouse(EGenericObject* object) { return dynamic_cast<EOpenHouse*>(object); }

// Walks the person to its position moved away from the house by that share of their distance.
void WalkAwayFrom(EGenericObject& person, const EGenericObject& house, float share) {
  // The vector points from the house to the person, so adding a share of it lengthens the
  // distance: at 200 units and a share of 0.06 the goal lies 12 units further out. A height
  // difference is scaled in the same way.
  const eng::Vec3 away = person.mPosition + (person.mPosition - house.mPosition) * share;
  person.MoveToPoint(APM_APPEND, eng::Vec4{away.x, away.y, away.z, 1.0f}, false);
}

}  // namespace

// A vertical direction has no ground-plane part; the length test then keeps the zero vector
// instead of dividing by 0.
int LadderFlatYaw(const eng::Vec3& direction) {
  eng::Vec3 flat{direction.x, direction.y, 0.0f};
  const float length = flat.Length();
  if (length > 0.0f) flat = flat * (1.0f / length);
  int roll = 0, pitch = 0, yaw = 0;
  eng::DirectionToAngles(flat.x, flat.y, flat.z, roll, pitch, yaw);
  return yaw;
}

// The basket takes its own value, while the sections and the vehicle's child parts share the other
// one. Parts the ladder does not have are skipped.
void SetLadderTraceAccuracy(EVehicle& vehicle, EVehicleFunctionDLK& ladder, int basket, int others) {
  if (EObject* part = ladder.GetPart(EVehicleFunctionDLK::kBasket)) part->mTraceAccuracy = basket;
  for (int index = EVehicleFunctionDLK::kSection1; index <= EVehicleFunctionDLK::kSection4; ++index) {
    if (EObject* part = ladder.GetPart(index)) part->mTraceAccuracy = others;
  }
  for (auto* node = vehicle.mChildren.First(); node != nullptr; node = vehicle.mChildren.Next(node)) {
    if (node->mValue != nullptr) node->mValue->traceAccuracy = others;
  }
}

// Null, or an object that is no vehicle, fails the first cast and gives null, so callers may pass
// an owner they have not checked.
EVehicleFunctionDLK* FindTurntableLadder(EGenericObject* vehicle) {
  auto* owner = dynamic_cast<EVehicle*>(vehicle);
  if (owner == nullptr || owner->GetFunctionType() != VT_DLK) return nullptr;
  return dynamic_cast<EVehicleFunctionDLK*>(owner->GetFunction());
}

// ---------------------------------------------------------------------------------------------
// EActionBasketUp

EActionBasketUp::~EActionBasketUp() { StopLoop(mSound); }

// The docked object is not looked at yet. mStartPending leaves that to the first Update, and the
// default targets stay in force if the ladder has no target by then.
bool EActionBasketUp::SetOwner(EGenericObject* owner) {
  mState = 0;
  mStartPending = true;
  mTargetElevation = kDefaultElevation;
  mTargetAngle = kDefaultAngle;
  mTargetExtension = kDefaultExtension;
  mFirstExtension = kFirstExtension;
  mSound = 0;
  return EAction::SetOwner(owner);
}

// Turns the line from the turntable to a point above the approach point into the three targets
// that Update steps towards. A missing turntable part is replaced by the vehicle's position, and a
// missing basket by the turntable's.
void EActionBasketUp::AimAtDockedObject(EVehicle& vehicle, EVehicleFunctionDLK& ladder, EGenericObject& docked) {
  eng::Vec4 approach;
  docked.GetApproachPoint(approach, &vehicle, kApproachMode, nullptr);
  const eng::Vec3 target{approach.x, approach.y, approach.z + kTargetRaise};
  // The basket is traced coarsely while it moves, the ladder's other parts in full.
  SetLadderTraceAccuracy(vehicle, ladder, kBasketTraceAccuracy, kLadderTraceAccuracy);
  const EObject* turntable = ladder.GetPart(EVehicleFunctionDLK::kBase);
  const EObject* basket = ladder.GetPart(EVehicleFunctionDLK::kBasket);
  const eng::Vec3 base = turntable != nullptr ? turntable->mPosition : vehicle.mPosition;
  const eng::Vec3 tip = basket != nullptr ? basket->mPosition : base;
  const eng::Vec3 v = target - base;
  const float d = v.Length();
  const float h = (base - tip).Length();
  // The present reach is the turntable-to-basket distance less kBasketReach, and the extension has
  // to cover the rest. With d = 300 and h = 100 that is 300 - (100 - 40) = 240.
  const float wanted = d - (h - kBasketReach);
  if (d > 0.0f) {
    // Rounding can push the quotient just past 1 or -1, where acos has no result, hence the clamp.
    // Raising is negative: a target level with the turntable gives 90 - 90 = 0, one with v.z / d =
    // 0.5 gives 60 - 90 = -30. At distance 0 the default elevation stays.
    const float cosine = std::fmax(-1.0f, std::fmin(1.0f, v.z / d));
    mTargetElevation = std::acos(cosine) * kDegreesPerRadian - 90.0f;
  }
  const eng::Vec3 forward = vehicle.mRotation * eng::Vec3{1.0f, 0.0f, 0.0f};
  // Both yaws are differences from the same axis, so the raw result can exceed half a turn. Yaws
  // of 170 and -170 give 340, which becomes -20, and the ladder turns the short way round.
  float angle = static_cast<float>(LadderFlatYaw(v) - LadderFlatYaw(forward));
  if (angle > 180.0f) angle -= 360.0f;
  if (angle < -180.0f) angle += 360.0f;
  mTargetAngle = angle;
  // The result can lie below the first extension or even below 0. State 3 then adds nothing, and
  // the ladder keeps the length it already has.
  mTargetExtension = std::fmin(wanted, ladder.GetMaxExtension());
}

EActionResult EActionBasketUp::Update() {
  auto* vehicle = dynamic_cast<EVehicle*>(mOwner);
  EVehicleFunctionDLK* ladder = FindTurntableLadder(mOwner);
  if (vehicle == nullptr || ladder == nullptr) return AR_FAILED;
  if (mStartPending) {
    mStartPending = false;
    if (EGenericObject* docked = ladder->GetTarget()) AimAtDockedObject(*vehicle, *ladder, *docked);
    // A loaded action may already have its loop running while the start is still pending. Stopping
    // it first keeps a single loop per action.
    StopLoop(mSound);
    mSound = StartLoop(kSound, vehicle->mPosition);
  }
  switch (mState) {
    case 0:
      ladder->mMoving = true;
      // A ladder that goes no further out (its maximum is reached) counts as extended.
      if (ladder->mExtension < mFirstExtension && ExtendStep(*ladder, kExtendStep)) break;
      mState = 1;
      break;
    case 1:
      // Pitch goes down to raise the ladder. A target at or above the present pitch needs no step,
      // so this state never lowers it.
      if (ladder->mPitch > mTargetElevation) ladder->Pitch(-kElevateStep);
      else mState = 2;
      break;
    case 2:
      // The sign of the target picks the direction of the turn, and a target of 0 belongs to the
      // second branch. The yaw stops at the first step that reaches or passes the target: from 0
      // towards 45 it ends at 46.
      if (mTargetAngle > 0.0f && ladder->mYaw < mTargetAngle) ladder->Yaw(kRotateStep);
      else if (!(mTargetAngle > 0.0f) && ladder->mYaw > mTargetAngle) ladder->Yaw(-kRotateStep);
      else mState = 3;
      break;
    case 3:
      if (ladder->mExtension < mTargetExtension && ExtendStep(*ladder, kExtendStep)) break;
      mState = 4;
      // The house is told only when someone stands in the basket; an empty basket leaves its
      // window flag and cutaway alone.
      if (EOpenHouse* house = AsOpenHouse(ladder->GetTarget()); house != nullptr && ladder->GetBasketPerson() != nullptr) {
        house->mBasketAtWindow = true;
        house->UpdateCutaway();
      }
      ladder->mMoving = false;
      ladder->mRaised = true;
      break;
    case 4: return AR_FINISHED;
    default: return AR_FAILED;
  }
  return AR_RUNNING;
}

EActionInfo& EActionBasketUp::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mState);
  return out;
}

bool EActionBasketUp::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mState);
  archive.WriteBool(mStartPending);
  archive.WriteFloat(mTargetElevation);
  archive.WriteFloat(mTargetAngle);
  archive.WriteFloat(mTargetExtension);
  archive.WriteFloat(mFirstExtension);
  // Whether the basket's motor sounds (1) or not (0), never its handle.
  archive.WriteInt32(mSound > 0 ? 1 : 0);
  return !archive.HasFailed();
}

bool EActionBasketUp::SerializeFrom(BLArchive& archive) {
  using action_reading::ReadFinite;
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t state = 0, sound = 0;
  bool startPending = true;
  float elevation = 0.0f, angle = 0.0f, extension = 0.0f, first = 0.0f;
  archive.ReadInt32(state);
  archive.ReadBool(startPending);
  if (archive.HasFailed() || !ReadFinite(archive, elevation) || !ReadFinite(archive, angle) ||
      !ReadFinite(archive, extension) || !ReadFinite(archive, first))
    return false;
  archive.ReadInt32(sound);
  if (archive.HasFailed()) return false;
  // Members are set only after every read has succeeded, so a broken archive leaves this class's
  // fields and its running loop as they were.
  mState = state;
  mStartPending = startPending;
  mTargetElevation = elevation;
  mTargetAngle = angle;
  mTargetExtension = extension;
  mFirstExtension = first;
  StopLoop(mSound);
  mSound = 0;
  if (sound != 0 && mOwner != nullptr) mSound = StartLoop(kSound, mOwner->mPosition);
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionBasketDown

EActionBasketDown::~EActionBasketDown() { StopLoop(mSound); }

bool EActionBasketDown::Init(EGenericObject* owner, float x, float y, float z) {
  if (!SetOwner(owner)) return false;
  mState = 0;
  mSound = 0;
  mStartPending = true;
  mExitPoint = {x, y, z, 1.0f};
  return true;
}

// A person who sits in no vehicle, or in something that is not an EVehicle, gives null.
EVehicle* EActionBasketDown::FindVehicle() const {
  if (mOwner == nullptr) return nullptr;
  if (auto* person = dynamic_cast<EPerson*>(mOwner)) return dynamic_cast<EVehicle*>(person->GetVehicle());
  return dynamic_cast<EVehicle*>(mOwner);
}

// AR_RUNNING here means that the basket was empty. Update tests only for AR_FAILED, so an empty
// basket and a successful exit both lead on to state 4.
EActionResult EActionBasketDown::SetOccupantDown(EVehicle& vehicle, EVehicleFunctionDLK& ladder) {
  EPerson* occupant = ladder.GetBasketPerson();
  if (occupant == nullptr) return AR_RUNNING;
  eng::Vec4 exit;
  vehicle.GetApproachPoint(exit, occupant, kExitApproachMode, nullptr);
  eng::Vec3 free{exit.x, exit.y, exit.z};
  // The search comes before any change to the occupant, so on failure the person still belongs to
  // the basket and the vehicle.
  if (!GetSceneRouteFinder().FindFreePosition(occupant, free, kExitRadius, kExitClearance, 0)) {
    BLConsolePrintf("?no position found to remove person from DLK");
    return AR_FAILED;
  }
  occupant->SetPlacement(EGenericObject::kPlaceCustom);
  occupant->SetPositionVector(free);
  occupant->SetVehicleId(-1);
  // The exit point counts only when the occupant itself owns the action. With the vehicle as owner
  // it is not used.
  if (occupant == mOwner) occupant->MoveToPoint(APM_APPEND, mExitPoint, false);
  EScene* scene = EScene::Get();
  EPerson* led = occupant->mCompanionID != -1 && scene != nullptr ? ToPerson(scene->FindPerson(occupant->mCompanionID))
                                                                  : nullptr;
  if (led != nullptr) {
    const eng::Vec4 offset = led->GetAnchorOffset();
    led->SetRotation(occupant->mRotation);
    // The led person's anchor offset is turned with the occupant's rotation, which keeps it at the
    // same side of the occupant at the new spot.
    led->SetPositionVector(free + occupant->mRotation * eng::Vec3{offset.x, offset.y, offset.z});
    led->SetPlacement(EGenericObject::kPlaceCustom);
    if (led->IsSelected()) led->PlaceSelectionRing(free + eng::Vec3{0.0f, 0.0f, kMarkerHeight});
    EActionInfo unlink;
    unlink.SetObject(1, led);
    unit_actions::PushActionByName(*occupant, "EActionUnlinkPerson", APM_APPEND, unlink);
  }
  ladder.SetBasketPerson(nullptr);
  // The walks are appended last, after any walk to the exit point and the unlinking. The led
  // person gets the larger share: 200 units from the docked object it goes 20 further out, the
  // occupant 12.
  if (EGenericObject* docked = ladder.GetTarget()) {
    WalkAwayFrom(*occupant, *docked, kOccupantAway);
    if (led != nullptr) WalkAwayFrom(*led, *docked, kLedAway);
  }
  return AR_FINISHED;
}

EActionResult EActionBasketDown::Update() {
  EVehicle* vehicle = FindVehicle();
  EVehicleFunctionDLK* ladder = FindTurntableLadder(vehicle);
  // A missing ladder counts as finished here, whereas EActionBasketUp fails. A person owner who is
  // no longer in the vehicle therefore ends the action normally.
  if (vehicle == nullptr || ladder == nullptr) return AR_FINISHED;
  if (mStartPending) {
    StopLoop(mSound);
    mSound = StartLoop(kSound, vehicle->mPosition);
    mStartPending = false;
  }
  switch (mState) {
    case 0: {
      EGenericObject* docked = ladder->GetTarget();
      if (EOpenHouse* house = AsOpenHouse(docked)) house->mBasketAtWindow = false;
      ladder->mMoving = true;
      ladder->mRaised = false;
      ladder->mCannonInUse = false;
      EPerson* occupant = ladder->GetBasketPerson();
      // Only a vehicle-owned action quiets the occupant. If the occupant owned it, replacing
      // actions would hit the queue this one runs in.
      if (docked == nullptr && occupant != nullptr && mOwner == vehicle) {
        occupant->PlayIdleAnim();
        if (occupant->IsInterruptible()) occupant->PushAction<EActionWait>(APM_REPLACE, 0.0f);
      }
      if (occupant != nullptr) occupant->SetOpenHouse(nullptr);
      if (ladder->mExtension > kTurnExtension) ladder->Extend(-EActionBasketUp::kExtendStep);
      else mState = 1;
      break;
    }
    case 1: {
      // An angle off the 2-degree grid would step past 0 for ever: within a step of 0 it is
      // set to 0.
      const float angle = ladder->mYaw;
      // From 45 the yaw falls by 2 to 1, the next tick takes off the last 1, and the tick after
      // that sees exactly 0 and moves on.
      if (angle > EActionBasketUp::kRotateStep) ladder->Yaw(-EActionBasketUp::kRotateStep);
      else if (angle < -EActionBasketUp::kRotateStep) ladder->Yaw(EActionBasketUp::kRotateStep);
      else if (angle != 0.0f) ladder->Yaw(-angle);
      else mState = 2;
      break;
    }
    case 2:
      if (ladder->mPitch < 0.0f) ladder->Pitch(EActionBasketUp::kElevateStep);
      else mState = 3;
      break;
    case 3: {
      // The occupant is let out only once the ladder is fully drawn in; until then each tick ends
      // here.
      if (ladder->mExtension > 0.0f) {
        ladder->Extend(-EActionBasketUp::kExtendStep);
        break;
      }
      ladder->mMoving = false;
      const EActionResult down = SetOccupantDown(*vehicle, *ladder);
      if (down == AR_FAILED) return AR_FAILED;
      mState = 4;
      break;
    }
    case 4: return AR_FINISHED;
    default: return AR_FAILED;
  }
  return AR_RUNNING;
}

bool EActionBasketDown::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  // The order differs from EActionBasketUp: the sound mark comes before the start flag.
  // SerializeFrom must read in this same order.
  archive.WriteInt32(mState);
  // Whether the basket's motor sounds (1) or not (0), never its handle.
  archive.WriteInt32(mSound > 0 ? 1 : 0);
  archive.WriteBool(mStartPending);
  archive.WriteVec3(eng::Vec3{mExitPoint.x, mExitPoint.y, mExitPoint.z});
  return !archive.HasFailed();
}

bool EActionBasketDown::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t state = 0, sound = 0;
  bool startPending = true;
  archive.ReadInt32(state);
  archive.ReadInt32(sound);
  archive.ReadBool(startPending);
  eng::Vec4 exit;
  if (archive.HasFailed() || !action_reading::ReadFinitePoint(archive, exit)) return false;
  mState = state;
  mStartPending = startPending;
  mExitPoint = exit;
  StopLoop(mSound);
  mSound = 0;
  if (sound != 0 && mOwner != nullptr) {
    EVehicle* vehicle = FindVehicle();
    // If the vehicle cannot be found while loading, the loop plays at the owner's position
    // instead.
    mSound = StartLoop(kSound, vehicle != nullptr ? vehicle->mPosition : mOwner->mPosition);
  }
  return true;
}
