#include "engine/render/model_entity.h"

#include <cmath>

#include "engine/render/model.h"

namespace eng {

ModelEntity::ModelEntity(RenderWorld& world) : mWorld(world), mIndex(world.GetEntities().Add(this)) {}

ModelEntity::~ModelEntity() { mWorld.GetEntities().Remove(mIndex); }

void ModelEntity::SetModel(std::shared_ptr<Model> model) {
  mModel = std::move(model);
  mClip = nullptr;
  mTime = 0.0f;
  mBoxDirty = true;
  UpdatePose();
}

bool ModelEntity::HasMesh() const { return mModel && !mModel->GetMeshes().empty(); }

void ModelEntity::SetScale(float scale) {
  mScale = scale;
  mBoxDirty = true;
}

void ModelEntity::SetPosition(const Vec3& position) {
  Entity::SetPosition(position);
  mBoxDirty = true;
}

void ModelEntity::SetOrientation(const Vec3& degrees) {
  Entity::SetOrientation(degrees);
  mBoxDirty = true;
}

void ModelEntity::SetRotationMatrix(const Mat3& rotation) {
  Entity::SetRotationMatrix(rotation);
  mBoxDirty = true;
}

Mat4 ModelEntity::GetWorldMatrix() const {
  return Mat4::FromRotationTranslation(GetRotationMatrix(), GetPosition()) * ScaleMatrix({mScale, mScale, mScale});
}

const BoundingBox& ModelEntity::GetWorldBoundingBox() const {
  if (mBoxDirty) {
    mWorldBox = mModel ? TransformBox(GetWorldMatrix(), mModel->GetBounds()) : BoundingBox{GetPosition(), GetPosition()};
    mBoxDirty = false;
  }
  return mWorldBox;
}

bool ModelEntity::SetAnimation(const std::string& clip, bool loop) {
  const AnimationClip* found = mModel ? mModel->FindAnimation(clip) : nullptr;
  if (!found) return false;
  mClip = found;
  mLoop = loop;
  mTime = 0.0f;
  UpdatePose();
  return true;
}

void ModelEntity::StopAnimation() {
  mClip = nullptr;
  mTime = 0.0f;
  UpdatePose();
}

void ModelEntity::AdvanceAnimation(float seconds) {
  if (!mClip) return;
  mTime += seconds;
  if (mClip->duration > 0.0f) {
    if (mLoop) {
      mTime = std::fmod(mTime, mClip->duration);
      if (mTime < 0.0f) mTime += mClip->duration;
    } else if (mTime > mClip->duration) {
      mTime = mClip->duration;
    }
  } else {
    mTime = 0.0f;
  }
  UpdatePose();
}

void ModelEntity::UpdatePose() {
  if (!mModel || !mModel->IsSkinned()) {
    mSkinning.clear();
    return;
  }
  const Skeleton& skeleton = mModel->GetSkeleton();
  skeleton.GetRestPose(mPose);
  if (mClip) mClip->Sample(mTime, mPose);
  skeleton.ComputeSkinningMatrices(mPose, mSkinning);
}

}  // namespace eng
