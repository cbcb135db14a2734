/*
 * Turns scene objects over a number of ticks. EActionTurnTo turns its owner about z towards a
 * point or another object, either at once or as a timed blend between two orientations;
 * EActionRotateTarget turns an object found by id through three angles spread over a duration.
 * Init only stores the request, and Update does the work, advancing by the session's tick length.
 * The first Update of EActionTurnTo fixes the target point and scales the turn time, and the later
 * ones rely on that. Its OnEnd switches off the physics mode that the first Update switched on,
 * unless the next action moves the unit on.
 */
#include "game/actions/turn_actions.h"

#include <algorithm>
#include <cmath>

#include "baselib/archive.h"
#include "game/actions/action_queries.h"
#include "game/actions/action_reading.h"
#include "game/actions/quaternion.h"
#include "game/objects/actor.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"

namespace {

bool IsVehicle(const EGenericObject& object) { return object.GetKind() == AK_VEHICLE; }

// The helicopters whose timed turns start and end gently: all but the special-forces helicopter
// (301), which turns evenly.
bool TurnsEased(const EGenericObject& object) {
  if (!IsVehicle(object)) return false;
  const int type = object.GetVehicleTypeId();
  return IsHelicopterType(type) && type != 301;
}

// Collision flag: moving units do not count.
constexpr int kIgnoreMovingUnits = 0x2;

}  // namespace

// ---------------------------------------------------------------------------------------------
// EActionTurnTo

bool EActionTurnTo::Init(EGenericObject* owner, EGenericObject* target, float turnTime) {
  if (!SetOwner(owner) || target == nullptr) return false;
  // A provisional point: the first Update reads the target's position again, because a queued turn
  // may start long after this.
  mTargetPoint = {target->mPosition.x, target->mPosition.y, target->mPosition.z, 1.0f};
  mTargetId = target->GetId();
  // Until the first Update this is the time for a half turn; after it, the time for the actual
  // angle.
  mTurnTime = turnTime;
  mElapsed = 0.0f;
  return true;
}

bool EActionTurnTo::InitToPoint(EGenericObject* owner, float x, float y, float z, float turnTime) {
  if (!SetOwner(owner)) return false;
  mTargetPoint = {x, y, z, 1.0f};
  // The id -1 marks a fixed point, for which the first Update skips the lookup.
  mTargetId = -1;
  mTurnTime = turnTime;
  mElapsed = 0.0f;
  return true;
}

EActionResult EActionTurnTo::Update() {
  EGenericObject* owner = mOwner;
  if (owner == nullptr) return AR_FAILED;
  const bool vehicle = IsVehicle(*owner);
  // Runs once, when the turn really begins, with the positions of that moment. The flag is stored
  // in the record because a second run would scale mTurnTime again.
  if (mNeedsStart) {
    mNeedsStart = false;
    owner->SetPhysicsMode(true);
    owner->mCurrentSpeed = 0.0f;
    if (mTargetId != -1) {
      const EScene* scene = EScene::Get();
      const EGenericObject* target = scene != nullptr ? scene->FindGenericObject(mTargetId) : nullptr;
      // A missing target fails the turn only here. Afterwards the point is fixed, and a target
      // that moves or vanishes no longer matters.
      if (target == nullptr) return AR_FAILED;
      mTargetPoint = {target->mPosition.x, target->mPosition.y, target->mPosition.z, 1.0f};
    }
    const eng::Vec3 d = Xyz(mTargetPoint) - owner->mPosition;
    // So close to the point there is no useful heading, so the unit keeps the one it has.
    if (d.Length() < kReachedDistance) return AR_FINISHED;
    if (mTurnTime > 0.0f) {
      QuaternionFromMatrixCopy(mStartOrientation, owner->mRotation);
      const eng::Mat3 facing = eng::RotationZ(std::atan2(d.y, d.x));
      QuaternionFromMatrix(mTargetOrientation, facing);
      const float ownerAngle = eng::MatrixToEuler(owner->mRotation).x;
      const float targetAngle = eng::MatrixToEuler(facing).x;
      // A time of 2 and an angle of 90 degrees give 90 * 2 / 180 = 1 second. A unit that already
      // faces the target gets 0 and takes the immediate branch below.
      mTurnTime = std::fabs(eng::AngleDifference(ownerAngle, targetAngle)) * mTurnTime / 180.0f;
    }
    if (vehicle) owner->EndGroundAlignment();
  }

  // Written as a negation so that NaN lands here too; the timed part below divides by mTurnTime.
  if (!(mTurnTime > 0.0f)) {
    // At once: the heading is set directly.
    const eng::Vec3 d = Xyz(mTargetPoint) - owner->mPosition;
    const eng::Mat3 kept = owner->mRotation;
    owner->SetRotation(eng::RotationZ(std::atan2(d.y, d.x)));
    if (!vehicle) return AR_FINISHED;
    eng::Vec3 free = owner->mPosition;
    // The new heading is already set when the search for room runs. If a vehicle finds none, it
    // gets its old rotation back, and the action still counts as finished.
    if (GetSceneRouteFinder().FindFreePosition(owner, free, kFreePositionRadius, kFreePositionMargin, 0)) {
      owner->SetPositionVector(free);
    } else {
      owner->SetRotation(kept);
    }
    owner->SettleOnGround();
    return AR_FINISHED;
  }

  // Keeps t at 1 or below in the last step, so the blend does not run past the target.
  mElapsed = std::min(mElapsed, mTurnTime);
  float t = mElapsed / mTurnTime;
  // Slow at both ends: t = 0.25 becomes 0.125 and t = 0.75 becomes 0.875. The two halves meet at
  // 0.5.
  if (TurnsEased(*owner)) t = t < 0.5f ? 2.0f * t * t : 1.0f - (2.0f - 2.0f * t) * (2.0f - 2.0f * t) / 2.0f;
  eng::Vec4 orientation;
  QuaternionSlerp(orientation, mStartOrientation, mTargetOrientation, t);
  eng::Mat3 rotation;
  QuaternionToMatrix(orientation, rotation);

  const SceneRouteFinder& routeFinder = GetSceneRouteFinder();
  // Both returns come before mElapsed grows, so a turn that is held up tries the same rotation on
  // the next tick instead of jumping ahead.
  if (routeFinder.HasCollision(owner, owner->mPosition, rotation, 0, 0.0f)) {
    // A static obstacle ends the turn where it is; moving units only hold it up this tick.
    if (routeFinder.HasCollision(owner, owner->mPosition, rotation, kIgnoreMovingUnits, 0.0f)) return AR_FINISHED;
    return AR_RUNNING;
  }
  owner->MoveStep(owner->mPosition, rotation, true);
  // The turn ends with the step that reached the target heading (t = 1). Ending in the step
  // whose tick carried the time past the turn time would leave the unit short of the target by
  // up to one tick's share whenever the turn time is not a whole number of ticks.
  const bool reached = mElapsed >= mTurnTime;
  // With a turn time of 1 and a tick of 0.4 the steps show 0, 0.4, 0.8 and 1, where the last is
  // 1.2 cut by the limit above.
  mElapsed += GetSceneGameSession().GetTickLength();
  if (reached) {
    if (vehicle) owner->SettleOnGround();
    owner->mMoveStepped = false;
    return AR_FINISHED;
  }
  return AR_RUNNING;
}

void EActionTurnTo::OnEnd(bool aborted) {
  EGenericObject* owner = mOwner;
  if (owner == nullptr) return;
  // If the turn ended normally and one of these actions follows, physics mode stays on and no idle
  // animation cuts in between turn and movement. An aborted turn resets both whatever follows.
  if (!aborted) {
    const EAction* next = action_queries::FollowingAction(*this);
    for (const char* movesOn : {"EActionFindPath", "EActionMove", "EActionLeaveHouse", "EActionEnterHouse"}) {
      if (action_queries::IsNamed(next, movesOn)) return;
    }
  }
  owner->SetPhysicsMode(false);
  owner->PlayIdleAnim();
}

EActionInfo& EActionTurnTo::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetFloat(1, mTargetPoint.x);
  out.SetFloat(2, mTargetPoint.y);
  out.SetFloat(3, mTargetPoint.z);
  out.SetInt(4, mTargetId);
  return out;
}

// Stores the scaled turn time together with mNeedsStart and the elapsed time, so a turn saved
// halfway goes on from there.
bool EActionTurnTo::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteVec3(Xyz(mTargetPoint));
  archive.WriteInt32(mTargetId);
  archive.WriteBool(mNeedsStart);
  archive.WriteVec4(mStartOrientation);
  archive.WriteVec4(mTargetOrientation);
  archive.WriteFloat(mTurnTime);
  archive.WriteFloat(mElapsed);
  return !archive.HasFailed();
}

bool EActionTurnTo::SerializeFrom(BLArchive& archive) {
  using action_reading::ReadFinite;
  if (!EAction::SerializeFrom(archive)) return false;
  eng::Vec4 targetPoint, startOrientation, targetOrientation;
  int32_t targetId = -1;
  bool needsStart = true;
  float turnTime = 0.0f, elapsed = 0.0f;
  // Reads go into locals first; a value that is refused ends the load before any member of this
  // class changes.
  if (!action_reading::ReadFinitePoint(archive, targetPoint)) return false;
  archive.ReadInt32(targetId);
  archive.ReadBool(needsStart);
  if (archive.HasFailed() || !ReadFinite(archive, startOrientation) || !ReadFinite(archive, targetOrientation) ||
      !ReadFinite(archive, turnTime) || !ReadFinite(archive, elapsed))
    return false;
  mTargetPoint = targetPoint;
  mTargetId = targetId;
  mNeedsStart = needsStart;
  mStartOrientation = startOrientation;
  mTargetOrientation = targetOrientation;
  mTurnTime = turnTime;
  mElapsed = elapsed;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionRotateTarget

bool EActionRotateTarget::Init(EGenericObject* owner, EGenericObject* target, float angle1, float angle2, float angle3,
                               float duration) {
  // The duration must be above 0 because Update divides by it; the negated test refuses NaN as
  // well.
  if (!SetOwner(owner) || target == nullptr || !(duration > 0.0f)) return false;
  mTargetId = target->GetId();
  mAngle1 = angle1;
  mAngle2 = angle2;
  mAngle3 = angle3;
  mDuration = duration;
  mRemaining = duration;
  return true;
}

EActionResult EActionRotateTarget::Update() {
  // A stored duration of 0 or less has no share to turn by: the action is over.
  if (mRemaining <= 0.0f || !(mDuration > 0.0f)) return AR_FINISHED;
  const EScene* scene = EScene::Get();
  EGenericObject* target = scene != nullptr ? scene->FindGenericObject(mTargetId) : nullptr;
  if (target == nullptr) return AR_FAILED;
  float step = GetSceneGameSession().GetTickLength();
  // The last step is cut to what is left so that the shares add up to 1. A duration of 1 with a
  // tick of 0.4 gives 0.4, 0.4 and 0.2, so 90 degrees come as 36, 36 and 18. The negative
  // remainder makes the next Update finish.
  if (step > mRemaining) {
    step = mRemaining;
    mRemaining = -0.1f;
  } else {
    mRemaining -= step;
  }
  const float f = step / mDuration;
  // The second angle goes into the first slot, the one EActionTurnTo reads as the heading.
  const eng::Mat3 turn = eng::EulerToMatrix({f * mAngle2, f * mAngle1, f * mAngle3});
  // Multiplying from the left turns about the scene's axes, not about the object's own.
  target->SetRotation(turn * target->mRotation);
  return AR_RUNNING;
}

EActionInfo& EActionRotateTarget::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mTargetId);
  return out;
}

bool EActionRotateTarget::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mTargetId);
  archive.WriteFloat(mDuration);
  archive.WriteFloat(mRemaining);
  archive.WriteFloat(mAngle1);
  archive.WriteFloat(mAngle2);
  archive.WriteFloat(mAngle3);
  return !archive.HasFailed();
}

// Reads the fields in the order SerializeTo writes them. The remaining time comes with the
// duration, so a loaded rotation makes only the part still due.
bool EActionRotateTarget::SerializeFrom(BLArchive& archive) {
  using action_reading::ReadFinite;
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t targetId = -1;
  float duration = 0.0f, remaining = 0.0f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
  archive.ReadInt32(targetId);
  if (archive.HasFailed() || !ReadFinite(archive, duration) || !ReadFinite(archive, remaining) ||
      !ReadFinite(archive, a1) || !ReadFinite(archive, a2) || !ReadFinite(archive, a3))
    return false;
  mTargetId = targetId;
  mDuration = duration;
  mRemaining = remaining;
  mAngle1 = a1;
  mAngle2 = a2;
  mAngle3 = a3;
  return true;
}
