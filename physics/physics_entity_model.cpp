/*
 * Forwards the physics entity's calls to a model entity, brings bone poses into the world and
 * flattens the model's meshes into one triangle list. World poses are built on the frame entity
 * when one is given, so FollowFrame has to run after the frame moves, or the shown model and the
 * computed poses drift apart. The triangle list is built lazily in mutable members, so the const
 * GetMesh writes state and must not run on two threads at once.
 */
#include "physics/physics_entity_model.h"

#include <cmath>
#include <limits>

#include "engine/render/model.h"

// The physics entity writes its custom bone transforms with its own flag values; they are the
// engine's.
static_assert(kBoneReplace == eng::kBoneModifyReplace);
static_assert(kBoneObjectSpace == eng::kBoneModifyObjectSpace);

namespace {

// The rotation of a frame whose axes may be scaled.
eng::Mat3 Orthonormal(const eng::Mat3& m) {
  eng::Mat3 r = m;
  for (int c = 0; c < 3; ++c) {
    // Dividing by the column length removes scale but not shear: a column (3, 0, 4) has length 5
    // and becomes (0.6, 0, 0.8). A zero column stays zero instead of turning into NaN.
    const float length = std::sqrt(r(0, c) * r(0, c) + r(1, c) * r(1, c) + r(2, c) * r(2, c));
    if (length > 0.0f)
      for (int row = 0; row < 3; ++row) r(row, c) /= length;
  }
  return r;
}

}  // namespace

ModelEntityPhysicsModel::ModelEntityPhysicsModel(eng::ModelEntity& entity, const eng::Entity* frame)
    : mEntity(entity), mFrame(frame) {}

void ModelEntityPhysicsModel::FollowFrame() {
  if (mFrame == nullptr) return;
  mEntity.SetPosition(mFrame->GetPosition());
  mEntity.SetRotationMatrix(mFrame->GetRotationMatrix());
}

bool ModelEntityPhysicsModel::HasSkeleton() const {
  return mEntity.GetModel() != nullptr && mEntity.GetModel()->IsSkinned();
}

int ModelEntityPhysicsModel::GetBoneIndexByName(const char* name) const {
  if (name == nullptr || !HasSkeleton()) return -1;
  return mEntity.GetModel()->GetSkeleton().FindJoint(name);
}

bool ModelEntityPhysicsModel::GetMesh(const char*& name, const float*& vertices, uint32_t& vertexCount,
                                      const uint32_t*& indices, uint32_t& indexCount) const {
  const std::shared_ptr<eng::Model>& held = mEntity.GetModelRef();
  const eng::Model* model = held.get();
  if (model == nullptr) return false;
  // An expired weak pointer locks to null, which cannot equal the held model, so a new model at a
  // reused address is not mistaken for the old one.
  if (mMeshModel.lock() != held) {
    mMeshModel = held;
    mMeshName = model->GetName();
    mVertices.clear();
    mIndices.clear();
    // Skinned meshes keep the file's space: their vertices go through the rest pose.
    std::vector<eng::Mat4> skinning;
    if (model->IsSkinned()) {
      std::vector<eng::JointPose> pose;
      model->GetSkeleton().GetRestPose(pose);
      model->GetSkeleton().ComputeSkinningMatrices(pose, skinning);
    }
    for (const eng::MeshData& mesh : model->GetMeshes()) {
      const std::size_t base = mVertices.size() / 3;
      if (!mesh.IsValid() || base + mesh.vertices.size() > std::numeric_limits<uint32_t>::max()) continue;
      for (const eng::Vertex& v : mesh.vertices) {
        eng::Vec3 p = v.position;
        if (mesh.skinned && !skinning.empty()) {
          eng::Vec3 sum;
          float total = 0.0f;
          for (int i = 0; i < 4; ++i) {
            if (v.weights[i] <= 0.0f || v.joints[i] >= skinning.size()) continue;
            sum += skinning[v.joints[i]].TransformPoint(v.position) * v.weights[i];
            total += v.weights[i];
          }
          // The total only tells whether some joint counted; a vertex without a usable weight
          // follows the skeleton's root instead of collapsing to the origin.
          p = total > 0.0f ? sum : model->GetSkeleton().root.TransformPoint(v.position);
        }
        mVertices.insert(mVertices.end(), {p.x, p.y, p.z});
      }
      // Indices count from their own mesh: after a first mesh of 4 vertices, index 2 of the second
      // becomes 6.
      for (uint32_t index : mesh.indices) mIndices.push_back(static_cast<uint32_t>(base) + index);
    }
  }
  // An unusable result stays cached too, so asking again for the same model does not rebuild it.
  if (mIndices.size() < 3 || mVertices.empty()) return false;
  // The pointers lead into the cache and hold until a call meets another model or this object is
  // destroyed.
  name = mMeshName.c_str();
  vertices = mVertices.data();
  vertexCount = static_cast<uint32_t>(mVertices.size() / 3);
  indices = mIndices.data();
  indexCount = static_cast<uint32_t>(mIndices.size());
  return true;
}

eng::Vec3 ModelEntityPhysicsModel::GetScaling() const {
  const float scale = mEntity.GetScale();
  return {scale, scale, scale};
}

bool ModelEntityPhysicsModel::HasAnimationResult() const { return mEntity.HasSkeletalResult(); }

void ModelEntityPhysicsModel::GetBoneWorldTransform(int bone, eng::Vec3& position, eng::Mat3& rotation) const {
  const eng::Entity& frame = Frame();
  const eng::Mat4 bonePose = mEntity.GetBoneModelMatrix(bone);
  // Applied from right to left: bone pose, scale, then frame. With scale 2, an unrotated frame at
  // (10, 0, 0) and a bone at (1, 0, 0), the position is (12, 0, 0).
  const eng::Mat4 world = eng::Mat4::FromRotationTranslation(frame.GetRotationMatrix(), frame.GetPosition()) *
                          eng::ScaleMatrix(GetScaling()) * bonePose;
  position = world.Translation();
  // The model's scale is left out and the bone's own scale divided away, since the caller expects
  // a rotation.
  rotation = frame.GetRotationMatrix() * Orthonormal(bonePose.Rotation());
}

eng::Vec3 ModelEntityPhysicsModel::GetCustomBoneTranslation(int bone) const {
  return mEntity.GetCustomBoneTranslation(bone);
}

void ModelEntityPhysicsModel::SetCustomBoneTranslation(int bone, const eng::Vec3& translation, int flags) {
  mEntity.SetCustomBoneTranslation(bone, translation, flags);
}

eng::Quaternion ModelEntityPhysicsModel::GetCustomBoneRotation(int bone) const {
  return mEntity.GetCustomBoneRotation(bone);
}

void ModelEntityPhysicsModel::SetCustomBoneRotation(int bone, const eng::Quaternion& rotation, int flags) {
  mEntity.SetCustomBoneRotation(bone, rotation, flags);
}

void ModelEntityPhysicsModel::SetResultFlag(bool value) { mEntity.SetResultFlag(value); }
