// The physics entity's view of a model entity: bone lookup, bone poses in the world, custom bone
// transforms of the model entity's skeleton, the model's triangles and the result flag.
//
// Custom bone transforms are kept in the model entity's model space. The physics entity gives
// them in its own space, so the model entity has to stand where the physics entity stands:
// `FollowFrame` puts it there (after each simulation step), and bone poses in the world are
// computed in the physics entity's frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/model_entity.h"
#include "physics/physics_entity.h"

class ModelEntityPhysicsModel final : public PhysicsEntityModel {
 public:
  // `entity` shows the model; `frame` is the entity whose space the physics entity works in
  // (null: the model entity itself). Both must outlive this object.
  explicit ModelEntityPhysicsModel(eng::ModelEntity& entity, const eng::Entity* frame = nullptr);

  eng::ModelEntity& GetModelEntity() const { return mEntity; }
  // Puts the model entity at the frame entity's position and rotation.
  void FollowFrame();

  bool HasSkeleton() const override;
  int GetBoneIndexByName(const char* name) const override;
  bool GetMesh(const char*& name, const float*& vertices, uint32_t& vertexCount, const uint32_t*& indices,
               uint32_t& indexCount) const override;
  eng::Vec3 GetScaling() const override;

  bool HasAnimationResult() const override;
  void GetBoneWorldTransform(int bone, eng::Vec3& position, eng::Mat3& rotation) const override;
  eng::Vec3 GetCustomBoneTranslation(int bone) const override;
  void SetCustomBoneTranslation(int bone, const eng::Vec3& translation, int flags) override;
  eng::Quaternion GetCustomBoneRotation(int bone) const override;
  void SetCustomBoneRotation(int bone, const eng::Quaternion& rotation, int flags) override;
  void SetResultFlag(bool value) override;

 private:
  const eng::Entity& Frame() const { return mFrame != nullptr ? *mFrame : mEntity; }

  eng::ModelEntity& mEntity;
  const eng::Entity* mFrame;
  // The model's triangles in model space (skinned meshes in their bind pose), made on first use
  // for the model they were made of.
  mutable std::weak_ptr<eng::Model> mMeshModel;
  mutable std::string mMeshName;
  mutable std::vector<float> mVertices;
  mutable std::vector<uint32_t> mIndices;
};
