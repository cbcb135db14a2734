// Entities that show a model. They take part in the renderer's visibility tests through their
// element index and visible bitmask (bit 0: seen by the main view, bit 31: casts sun shadows)
// and play the model's animation clips.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/entity.h"
#include "engine/render/render_world.h"
#include "engine/render/skeleton.h"

namespace eng {

class Model;

inline constexpr std::uint32_t kVisibleInMainView = 0x1u;
inline constexpr std::uint32_t kVisibleInShadows = 0x80000000u;

class ModelEntity : public Entity {
 public:
  explicit ModelEntity(RenderWorld& world = GetRenderWorld());
  ~ModelEntity() override;

  int GetElementIndex() const { return mIndex; }

  void SetModel(std::shared_ptr<Model> model);
  Model* GetModel() const { return mModel.get(); }
  const std::shared_ptr<Model>& GetModelRef() const { return mModel; }
  bool HasMesh() const;

  void SetVisibleBitmask(std::uint32_t mask) { mVisibleMask = mask; }
  std::uint32_t GetVisibleBitmask() const { return mVisibleMask; }

  // Uniform scale of the model.
  void SetScale(float scale);
  float GetScale() const { return mScale; }

  void SetPosition(const Vec3& position) override;
  void SetOrientation(const Vec3& degrees) override;
  void SetRotationMatrix(const Mat3& rotation) override;

  // Model space into the world.
  Mat4 GetWorldMatrix() const;
  // The model's box in the world (a point box at the position without a model).
  const BoundingBox& GetWorldBoundingBox() const;

  // Plays the clip of that name from its start; false (nothing changes) when the model has no
  // such clip.
  bool SetAnimation(const std::string& clip, bool loop = true);
  void StopAnimation();
  bool IsAnimated() const { return mClip != nullptr; }
  // Advances the clip by `seconds` and recomputes the skinning matrices.
  void AdvanceAnimation(float seconds);
  float GetAnimationTime() const { return mTime; }
  // Animated even when not visible.
  void SetAlwaysAnimate(bool on) { mAlwaysAnimate = on; }
  bool GetAlwaysAnimate() const { return mAlwaysAnimate; }
  // The skinning matrices of the current pose (empty for unskinned models).
  const std::vector<Mat4>& GetSkinningMatrices() const { return mSkinning; }

 private:
  void UpdatePose();

  RenderWorld& mWorld;
  int mIndex;
  std::shared_ptr<Model> mModel;
  std::uint32_t mVisibleMask = 0xFFFFFFFFu;
  float mScale = 1.0f;
  mutable BoundingBox mWorldBox;
  mutable bool mBoxDirty = true;
  const AnimationClip* mClip = nullptr;
  bool mLoop = true;
  bool mAlwaysAnimate = false;
  float mTime = 0.0f;
  std::vector<JointPose> mPose;
  std::vector<Mat4> mSkinning;
};

}  // namespace eng
