/*
 * Changes an owner's position or placement through three small actions that finish in a single
 * update. Init stores the owner and the values, Update applies them, and the serializers write and
 * read the same values in the same order behind the base record. A missing owner is no error:
 * Update then changes nothing and still reports that it is finished.
 */
#include "game/actions/placement_actions.h"

#include "baselib/archive.h"
#include "game/actions/action_reading.h"
#include "game/objects/actor.h"
#include "game/objects/generic_object.h"

// ---------------------------------------------------------------------------------------------
// EActionSetInitialPosition

bool EActionSetInitialPosition::Init(EGenericObject* owner, const eng::Vec4& position) {
  SetOwner(owner);
  mPosition = position;
  return true;
}

EActionResult EActionSetInitialPosition::Update() {
  if (mOwner != nullptr) mOwner->mHiddenPosition = mPosition;
  return AR_FINISHED;
}

bool EActionSetInitialPosition::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  // Three components are written; the fourth one of mPosition is not part of the record.
  archive.WriteVec3(eng::Vec3{mPosition.x, mPosition.y, mPosition.z});
  return !archive.HasFailed();
}

bool EActionSetInitialPosition::SerializeFrom(BLArchive& archive) {
  return EAction::SerializeFrom(archive) && action_reading::ReadFinitePoint(archive, mPosition);
}

// ---------------------------------------------------------------------------------------------
// EActionSetPlacement

bool EActionSetPlacement::Init(EGenericObject* owner, uint32_t mode) {
  SetOwner(owner);
  mMode = mode;
  return true;
}

EActionResult EActionSetPlacement::Update() {
  // For an owner that is not a person the mode is ignored, and the action finishes all the same.
  if (mOwner != nullptr && mOwner->GetKind() == AK_PERSON) mOwner->SetPlacement(static_cast<int32_t>(mMode));
  return AR_FINISHED;
}

EActionInfo& EActionSetPlacement::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, static_cast<int32_t>(mMode));
  return out;
}

bool EActionSetPlacement::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteUInt32(mMode);
  return !archive.HasFailed();
}

bool EActionSetPlacement::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  uint32_t mode = 0;
  archive.ReadUInt32(mode);
  if (archive.HasFailed()) return false;
  mMode = mode;
  return true;
}

// ---------------------------------------------------------------------------------------------
// SetPositionAndRotationAndInterpolate

bool SetPositionAndRotationAndInterpolate::Init(EGenericObject* owner, const eng::Vec4& position,
                                                const eng::Mat3& rotation, bool interpolate) {
  SetOwner(owner);
  mPosition = position;
  mRotation = rotation;
  mInterpolate = interpolate;
  return true;
}

EActionResult SetPositionAndRotationAndInterpolate::Update() {
  if (mOwner == nullptr) return AR_FINISHED;
  const eng::Vec3 position{mPosition.x, mPosition.y, mPosition.z};
  // The flag chooses between a movement step to the target and setting the transform directly with
  // placement. Both receive the same position and rotation.
  if (mInterpolate) {
    mOwner->MoveStep(position, mRotation, true);
  } else {
    mOwner->SetTransformAndPlace(position, mRotation);
  }
  return AR_FINISHED;
}

bool SetPositionAndRotationAndInterpolate::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteVec3(eng::Vec3{mPosition.x, mPosition.y, mPosition.z});
  archive.WriteMat3(mRotation);
  archive.WriteBool(mInterpolate);
  return !archive.HasFailed();
}

bool SetPositionAndRotationAndInterpolate::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  eng::Vec4 position;
  eng::Mat3 rotation;
  bool interpolate = true;
  // The point and the matrix must both consist of finite numbers. The members are assigned only
  // after the last field was read, so a record that fails leaves position, rotation and flag as
  // they were.
  if (!action_reading::ReadFinitePoint(archive, position) || !action_reading::ReadFinite(archive, rotation)) return false;
  archive.ReadBool(interpolate);
  if (archive.HasFailed()) return false;
  mPosition = position;
  mRotation = rotation;
  mInterpolate = interpolate;
  return true;
}
