/*
 * Carries out two kinds of movement order: a glide that steps the owner along a straight line each
 * tick, and a one-step change of the map path it follows. The glide takes its start pose, start
 * speed, direction and distance from the owner in its first Update, not in Init, because the owner
 * may still change while the action waits in the queue. The path action keeps only the path's
 * identifier and looks the path up again in Update. Both read their archive fields in the order
 * they wrote them, and assign this class's fields only after the last read has succeeded.
 */
#include "game/actions/point_actions.h"

#include <cmath>

#include "baselib/archive.h"
#include "game/actions/action_reading.h"
#include "game/actions/quaternion.h"
#include "game/actors/path.h"
#include "game/objects/generic_object.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"

namespace {

// The rotation with each column scaled to unit length (an interpolated quaternion is not
// normalised).
eng::Mat3 NormalizedColumns(const eng::Mat3& m) {
  // Only the lengths are corrected; the angles between the columns stay as the quaternion gave
  // them.
  return eng::Mat3::FromColumns(m.Column(0).Normalized(), m.Column(1).Normalized(), m.Column(2).Normalized());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// EActionMoveToPoint

bool EActionMoveToPoint::Init(EGenericObject* owner, const eng::Vec4& targetPosition, const eng::Mat3& targetRotation,
                              float endSpeed, float duration) {
  if (!SetOwner(owner)) return false;
  // w becomes 1 whatever the caller passed, which matches what a load restores from the three
  // stored floats.
  mTargetPosition = {targetPosition.x, targetPosition.y, targetPosition.z, 1.0f};
  QuaternionFromMatrix(mTargetOrientation, targetRotation);
  mEndSpeed = endSpeed;
  mDuration = duration;
  // Makes the next Update take the start values; an action that is initialised again therefore
  // starts from the owner's pose at that time.
  mNeedsStart = true;
  mElapsed = 0.0f;
  return true;
}

EActionResult EActionMoveToPoint::Update() {
  EGenericObject* owner = mOwner;
  if (owner == nullptr) return AR_FAILED;
  if (mNeedsStart) {
    mNeedsStart = false;
    mStartPosition = Point(owner->mPosition);
    QuaternionFromMatrix(mStartOrientation, owner->mRotation);
    mStartSpeed = owner->GetSpeed();
    const eng::Vec3 toTarget = Xyz(mTargetPosition) - owner->mPosition;
    mTotalDistance = toTarget.Length();
    mDirection = Point(toTarget.Normalized());
  }
  // Measured before this step moves the owner, so the distance test at the end sees where the
  // previous step arrived.
  const float travelled = (owner->mPosition - Xyz(mStartPosition)).Length();

  // Progress t, and the value e that ends the move once it exceeds the total distance.
  float t = 0.0f;
  float e = 0.0f;
  // With a duration of 1 and a tick of 0.25, t is 0.25, 0.5, 0.75 and 1 in the first four steps;
  // the fifth takes the else branch, keeps t at 1 and ends the move.
  if (mDuration > 0.0f) {
    if (mElapsed < mDuration) {
      mElapsed += GetSceneGameSession().GetTickLength();
      t = mElapsed / mDuration;
    } else {
      t = 1.0f;
      // Larger than the total distance, so the test at the end of the step finishes the move even
      // when the distance is 0.
      e = mTotalDistance + 1.0f;
    }
  } else if (mTotalDistance > 0.0f) {
    // With a distance of 10 and a steady speed of 4, the steps begin at 0, 4, 8 and 12 travelled;
    // the fourth is the first to exceed 10 and is the last one.
    t = travelled / mTotalDistance;
    e = travelled;
  } else {
    // The target is the start: there is no share of a distance of 0 to go. The one step puts
    // the owner into the target orientation at the end speed and ends the move.
    t = 1.0f;
    e = mTotalDistance + 1.0f;
  }
  mProgress = t;

  // A linear blend: from 2 to 6 at t = 0.5 the speed is 4. It is a distance per tick, so the step
  // is not scaled by the tick length.
  const float speed = mStartSpeed + (mEndSpeed - mStartSpeed) * t;
  // The step continues from where the owner is now, not from a point computed on the line, so a
  // displacement by other code is carried along and not undone.
  const eng::Vec3 position = owner->mPosition + Xyz(mDirection) * speed;
  eng::Vec4 orientation;
  QuaternionSlerp(orientation, mStartOrientation, mTargetOrientation, t);
  eng::Mat3 rotation;
  QuaternionToMatrix(orientation, rotation);
  rotation = NormalizedColumns(rotation);

  if (!owner->IsGroundBound()) owner->SetHeightOffset(position.z);
  owner->MoveStep(position, rotation, true);
  // The speed of this step alone; SetSpeed is called only in the last step, so a glide that is cut
  // short does not set the end speed.
  owner->mCurrentSpeed = speed;

  if (e > mTotalDistance) {
    owner->SetSpeed(mEndSpeed);
    return AR_FINISHED;
  }
  return AR_RUNNING;
}

EActionInfo& EActionMoveToPoint::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetFloat(1, mEndSpeed);
  return out;
}

bool EActionMoveToPoint::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteVec3(Xyz(mStartPosition));
  archive.WriteVec4(mStartOrientation);
  archive.WriteVec3(Xyz(mTargetPosition));
  archive.WriteVec4(mTargetOrientation);
  archive.WriteFloat(mStartSpeed);
  archive.WriteFloat(mEndSpeed);
  archive.WriteFloat(mTotalDistance);
  archive.WriteVec3(Xyz(mDirection));
  archive.WriteBool(mNeedsStart);
  archive.WriteFloat(mDuration);
  archive.WriteFloat(mElapsed);
  return !archive.HasFailed();
}

bool EActionMoveToPoint::SerializeFrom(BLArchive& archive) {
  using action_reading::ReadFinite;
  using action_reading::ReadFinitePoint;
  if (!EAction::SerializeFrom(archive)) return false;
  eng::Vec4 startPosition, startOrientation, targetPosition, targetOrientation, direction;
  float startSpeed = 0.0f, endSpeed = 0.0f, totalDistance = 0.0f, duration = 0.0f, elapsed = 0.0f;
  bool needsStart = false;
  if (!ReadFinitePoint(archive, startPosition) || !ReadFinite(archive, startOrientation) ||
      !ReadFinitePoint(archive, targetPosition) || !ReadFinite(archive, targetOrientation) ||
      !ReadFinite(archive, startSpeed) || !ReadFinite(archive, endSpeed) || !ReadFinite(archive, totalDistance) ||
      !ReadFinitePoint(archive, direction))
    return false;
  // A failed read of the flag is caught by HasFailed in the next condition, before any field is
  // assigned.
  archive.ReadBool(needsStart);
  if (archive.HasFailed() || !ReadFinite(archive, duration) || !ReadFinite(archive, elapsed)) return false;
  mStartPosition = startPosition;
  mStartOrientation = startOrientation;
  mTargetPosition = targetPosition;
  mTargetOrientation = targetOrientation;
  mStartSpeed = startSpeed;
  mEndSpeed = endSpeed;
  mTotalDistance = totalDistance;
  mDirection = direction;
  mNeedsStart = needsStart;
  mDuration = duration;
  mElapsed = elapsed;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionUsePath

bool EActionUsePath::Init(EGenericObject* owner, const char* pathName, float speed, bool laneFlag) {
  if (!SetOwner(owner)) return false;
  if (pathName == nullptr) {
    // The other fields can keep their old values, since Update does not use them when this flag is
    // set.
    mClearPath = true;
    return true;
  }
  const EScene* scene = EScene::Get();
  const Actor* path = scene != nullptr ? scene->FindPathByCString(pathName) : nullptr;
  // The name is resolved once, here; Update searches by identifier only.
  mPathId = path != nullptr ? path->GetId() : -1;
  mLaneFlag = laneFlag;
  mSpeed = speed;
  // The flag defaults to true, so without this line a newly created action would take the path
  // away instead of assigning it.
  mClearPath = false;
  return true;
}

bool EActionUsePath::Init(EGenericObject* owner, EPath* path, bool laneFlag, float speed) {
  if (!SetOwner(owner)) return false;
  if (path == nullptr) {
    mClearPath = true;
    return true;
  }
  mPathId = path->GetId();
  mLaneFlag = laneFlag;
  mSpeed = speed;
  mClearPath = false;
  return true;
}

EActionResult EActionUsePath::Update() {
  EGenericObject* owner = mOwner;
  if (owner == nullptr) return AR_FINISHED;
  if (mClearPath) {
    owner->SetPath(nullptr, true, 0.0f, false);
    return AR_FINISHED;
  }
  const EScene* scene = EScene::Get();
  Actor* found = scene != nullptr ? scene->FindPath(mPathId) : nullptr;
  // The cast is unchecked and relies on FindPath returning nothing but EPath objects.
  if (found != nullptr) owner->SetPath(static_cast<EPath*>(found), mLaneFlag, mSpeed, false);
  return AR_FINISHED;
}

EActionInfo& EActionUsePath::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mPathId);
  out.SetInt(2, mLaneFlag ? 1 : 0);
  out.SetInt(3, mClearPath ? 1 : 0);
  return out;
}

bool EActionUsePath::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mPathId);
  archive.WriteBool(mLaneFlag);
  archive.WriteFloat(mSpeed);
  archive.WriteBool(mClearPath);
  return !archive.HasFailed();
}

bool EActionUsePath::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t pathId = -1;
  bool laneFlag = true;
  float speed = 0.0f;
  bool clearPath = true;
  archive.ReadInt32(pathId);
  archive.ReadBool(laneFlag);
  // The speed is checked for being finite as well as present, so a NaN or infinity cannot reach
  // SetPath from a record.
  if (archive.HasFailed() || !action_reading::ReadFinite(archive, speed)) return false;
  archive.ReadBool(clearPath);
  if (archive.HasFailed()) return false;
  mPathId = pathId;
  mLaneFlag = laneFlag;
  mSpeed = speed;
  mClearPath = clearPath;
  return true;
}
