// Transform push and visual interpolation of a game object: the logical transform goes out to
// the entity and everything hanging on the object, and the entity is carried smoothly from one
// movement step to the next (position along the step, orientation by the shorter arc).
#include <algorithm>
#include <cmath>

#include "engine/entity.h"
#include "engine/render/mesh_objects.h"
#include "game/objects/child_part.h"
#include "game/objects/generic_object.h"
#include "game/objects/quaternion.h"
#include "physics/physics_entity.h"
#include "game/objects/prototype.h"
#include "game/scene/scene_seams.h"
#include "particles/particle_effect.h"

namespace {

using objquat::Quat;
using objquat::Slerp;
using objquat::ToMatrix;
using objquat::ToQuat;

float RotationDifference(const eng::Mat3& a, const eng::Mat3& b) {
  float sum = 0.0f;
  for (int k = 0; k < 9; ++k) sum += std::fabs(a.m[k] - b.m[k]);
  return sum;
}

}  // namespace

// ------------------------------------------------------------------------------------------
// Transform push
// ------------------------------------------------------------------------------------------

void EGenericObject::PushTransform() {
  // While the physics simulates the bodies it moves the entity; the object reads it back.
  const bool simulated = !mPhysicsBodies && mPhysicsDriven && !mPhysicsResting;
  if (!simulated) ShowEntityAt(mPosition, mRotation);
  // Bodies that do not simulate (kinematic or resting) follow the object.
  eng::Entity* bodies = mPhysicsEntity;
  if (!simulated && bodies != nullptr && bodies != mEntity) {
    bodies->SetPosition(mPosition);
    bodies->SetRotationMatrix(mRotation);
  }
  GetSceneRouteFinder().UpdateObject(this);
  UpdateBounds();
  PlaceLights();
  // The children and the fire objects with their own offsets, then the blob shadow.
  RefreshChildren();
  UpdateShadowEntity();
  PlaceBlobShadow();
}

void EGenericObject::ShowEntityAt(const eng::Vec3& position, const eng::Mat3& rotation) {
  if (mEntity == nullptr) return;
  if (IsParticlePrototype()) {
    if (ParticleEffect* effect = GetParticleEffect()) {
      effect->SetPosition(position);
      effect->SetRotationMatrix(rotation);
    }
  }
  mEntity->SetPosition(position);
  mEntity->SetRotationMatrix(rotation);
}

void EGenericObject::UpdateChildPositions(const eng::Vec3& displacement) {
  (void)displacement;
  if (mEntity == nullptr) return;
  const eng::Vec3 position = mEntity->GetPosition();
  const eng::Mat3 rotation = mEntity->GetRotationMatrix();
  for (auto* node = mChildren.First(); node != nullptr; node = mChildren.Next(node)) {
    EChildPart& part = *node->mValue;
    if (part.entity == nullptr) continue;
    part.entity->SetPosition(position + rotation * eng::Vec3{part.offset.x, part.offset.y, part.offset.z});
    part.entity->SetRotationMatrix(rotation * part.localRotation);
  }
  for (auto& ring : mRingObjects)
    if (ring != nullptr) ring->SetPosition(position + eng::Vec3{0.0f, 0.0f, kRingLift});
}

// ------------------------------------------------------------------------------------------
// Visual interpolation
// ------------------------------------------------------------------------------------------

void EGenericObject::Interpolate(float frameTime) {
  if (!mInterpolating || mPhysicsDriven || mEntity == nullptr) return;
  const float tick = GetSceneGameSession().GetTickInterval();
  if (tick > 0.0f) mInterpolation += frameTime / tick;
  float f = std::min(mInterpolation, 2.0f);
  const eng::Vec3 before = mEntity->GetPosition();
  eng::Vec3 displacement;
  bool moved = false;
  if (!(before == mPosition)) {
    const eng::Vec3 at = mPreviousPosition + mMoveDirection * (f * mMoveDistance);
    mEntity->SetPosition(at);
    displacement = at - before;
    moved = true;
  }
  if (RotationDifference(mRotation, mEntity->GetRotationMatrix()) > 0.001f) {
    f = std::min(f, 1.0f);
    mEntity->SetRotationMatrix(ToMatrix(Slerp(ToQuat(mStartOrientation), ToQuat(mTargetOrientation), f)));
    moved = true;
  }
  if (mInterpolation > 2.0f || (mStepWithoutMove && mInterpolation >= 1.0f)) {
    // The step is over: the entity shows the logical transform.
    mMoveDistance = 0.0f;
    mPreviousPosition = mPosition;
    mStartOrientation = mRotation;
    mTargetOrientation = mRotation;
    mInterpolation = 0.0f;
    mInterpolating = false;
    mEntity->SetPosition(mPosition);
    mEntity->SetRotationMatrix(mRotation);
    displacement = {};
  } else if (!moved) {
    return;
  }
  UpdateChildPositions(displacement);
}
