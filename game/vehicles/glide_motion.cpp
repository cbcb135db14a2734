// The glide of a carried model: a straight line at a blended speed, the rotation turned by slerp.
#include "game/vehicles/glide_motion.h"

#include <cmath>

#include "baselib/archive.h"
#include "game/objects/generic_object.h"
#include "game/objects/quaternion.h"
#include "game/scene/scene_seams.h"

namespace {

// The glide keeps its rotations as Vec4, the form the archive stores, and changes them to
// quaternions for the slerp.
objquat::Quat ToQuat(const eng::Vec4& v) { return {v.x, v.y, v.z, v.w}; }
eng::Vec4 FromQuat(const objquat::Quat& q) { return {q.x, q.y, q.z, q.w}; }

}  // namespace

// This records the goal and moves nothing. The start pose and speed are taken at the first Step,
// from wherever the object is then; another call starts a new glide.
void EGlideMotion::Init(const eng::Vec3& targetPos, const eng::Mat3& targetRot, float endSpeed, float duration) {
  mTargetPos = Point(targetPos);
  mTargetRot = FromQuat(objquat::ToQuat(targetRot));
  mEndSpeed = endSpeed;
  mDuration = duration;
  mElapsed = 0.0f;
  mArmed = true;
}

bool EGlideMotion::Step(EGenericObject& object) {
  if (mArmed) {
    mArmed = false;
    object.Show();
    mStartPos = Point(object.mPosition);
    mStartRot = FromQuat(objquat::ToQuat(object.mRotation));
    mStartSpeed = object.GetSpeed();
    const eng::Vec3 way = Xyz(mTargetPos) - object.mPosition;
    const float length = way.Length();
    // An object already at its target ends the glide unmoved. This also keeps the division below
    // from a length near zero.
    if (length < kArrivedDistance) return false;
    mDistance = length;
    mDirection = Point(way / length);
  }
  // The distance is measured before this tick's move, so the end is noticed one call after the
  // line has been passed.
  float travelled = (object.mPosition - Xyz(mStartPos)).Length();
  float t = 0.0f;
  if (mDuration > 0.0f) {
    // With a duration, time drives the blend; otherwise the share of the way covered does.
    if (mElapsed < mDuration) {
      mElapsed += TickLength();
      t = mElapsed / mDuration;
    } else {
      t = 1.0f;
      // When the time is up, the distance is set past the end so that the test below finishes the
      // glide, wherever the object is.
      travelled = mDistance + 1.0f;
    }
  } else {
    t = mDistance > 0.0f ? travelled / mDistance : 1.0f;
  }
  // A step past the target must not turn beyond the target rotation.
  const float blend = t > 1.0f ? 1.0f : t;
  object.Show();
  // With a start speed of 0, an end speed of 4 and 0.5 of 2 seconds gone, the blend is 0.25 and
  // the speed 1. The rotation is then a quarter of the way round.
  const float speed = mStartSpeed + (mEndSpeed - mStartSpeed) * blend;
  // The speed is added without the tick length, so it is a distance per call.
  const eng::Vec3 position = object.mPosition + Xyz(mDirection) * speed;
  const eng::Mat3 rotation = objquat::ToMatrix(objquat::Slerp(ToQuat(mStartRot), ToQuat(mTargetRot), blend));
  if (object.mPlacement == EGenericObject::kPlaceNone) object.mHeightOffset = position.z;
  object.MoveStep(position, rotation, true);
  if (travelled > mDistance) {
    object.SetSpeed(mEndSpeed);
    return false;
  }
  return true;
}

bool EGlideMotion::SerializeTo(BLArchive& archive) {
  // The running state is stored too, so a glide can go on from the middle. SerializeFrom reads the
  // same order.
  archive.WriteVec3(Xyz(mStartPos));
  archive.WriteVec4(mStartRot);
  archive.WriteVec3(Xyz(mTargetPos));
  archive.WriteVec4(mTargetRot);
  archive.WriteFloat(mStartSpeed);
  archive.WriteFloat(mEndSpeed);
  archive.WriteFloat(mDistance);
  archive.WriteVec3(Xyz(mDirection));
  archive.WriteBool(mArmed);
  archive.WriteFloat(mDuration);
  archive.WriteFloat(mElapsed);
  return !archive.HasFailed();
}

bool EGlideMotion::SerializeFrom(BLArchive& archive) {
  eng::Vec3 startPos, targetPos, direction;
  eng::Vec4 startRot, targetRot;
  float startSpeed = 0.0f, endSpeed = 0.0f, distance = 0.0f, duration = 0.0f, elapsed = 0.0f;
  bool armed = false;
  archive.ReadVec3(startPos);
  archive.ReadVec4(startRot);
  archive.ReadVec3(targetPos);
  archive.ReadVec4(targetRot);
  archive.ReadFloat(startSpeed);
  archive.ReadFloat(endSpeed);
  archive.ReadFloat(distance);
  archive.ReadVec3(direction);
  archive.ReadBool(armed);
  archive.ReadFloat(duration);
  archive.ReadFloat(elapsed);
  if (archive.HasFailed()) return false;
  // A damaged record must not make the object leave for infinity.
  for (float value : {startSpeed, endSpeed, distance, duration, elapsed, startPos.x, startPos.y, startPos.z,
                      targetPos.x, targetPos.y, targetPos.z, direction.x, direction.y, direction.z})
    if (!std::isfinite(value)) return false;
  // The members change once the record is complete and these numbers are finite; a refused one
  // leaves the glide as it was.
  mStartPos = Point(startPos);
  mStartRot = startRot;
  mTargetPos = Point(targetPos);
  mTargetRot = targetRot;
  mStartSpeed = startSpeed;
  mEndSpeed = endSpeed;
  mDistance = distance;
  mDirection = Point(direction);
  mArmed = armed;
  mDuration = duration;
  mElapsed = elapsed;
  return true;
}
