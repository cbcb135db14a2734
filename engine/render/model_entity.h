// Entities that show a model. They take part in the renderer's visibility tests through their
// element index and visible bitmask (bit 0: seen by the main view, bit 31: casts sun shadows)
// and play the model's animation clips. Bones of skinned models may carry custom transforms
// (ragdolls write theirs) that the skinning uses in place of the clip's pose.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/entity.h"
#include "engine/render/render_world.h"
#include "engine/render/skeleton.h"

namespace eng {

class AnimConfig;
class MeshBuffer;
class Model;
class ShaderSet;
class VisibilityCollector;
struct Vertex;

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
  // An entity kept out of the visibility test counts as seen by every view its bitmask names,
  // wherever its box lies.
  void SetVisibilityTested(bool tested) { mVisibilityTested = tested; }
  bool IsVisibilityTested() const { return mVisibilityTested; }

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
  bool IsAnimated() const { return mClip != nullptr || mAnimConfig != nullptr; }
  // Advances the clip by `seconds` and recomputes the skinning matrices.
  void AdvanceAnimation(float seconds);
  float GetAnimationTime() const { return mTime; }
  // Animated even when not visible.
  void SetAlwaysAnimate(bool on) { mAlwaysAnimate = on; }
  bool GetAlwaysAnimate() const { return mAlwaysAnimate; }
  // The skinning matrices of the current pose, custom bone transforms included (empty for
  // unskinned models).
  const std::vector<Mat4>& GetSkinningMatrices() const;

  // ---- sequence sets ----
  // The animation configuration: the model's own clips are set 0, sets added later follow. A
  // model without a skeleton and without clips has none.
  bool HasAnimationConfig() const;
  int GetSequenceSetCount() const;
  const Model* GetSequenceSet(int index) const;
  // Adds a set whose clips the entity can then play; false (nothing added) without an
  // animation configuration.
  bool AddSequenceSet(std::shared_ptr<const Model> set);

  // ---- animation configuration ----
  // What the entity plays in place of a single clip (skeletal mixer, vertex animation or morph
  // targets); null returns to the clip (or the rest pose). A new model drops it.
  void SetAnimConfig(std::shared_ptr<AnimConfig> config);
  AnimConfig* GetAnimConfig() const { return mAnimConfig.get(); }
  const std::shared_ptr<AnimConfig>& GetAnimConfigRef() const { return mAnimConfig; }
  // Evaluates the configuration into the pose and the morph weights (the animation step does it
  // after moving the configuration on; it may run on a worker thread).
  void EvaluateAnimConfig();
  // The morph weights now, one per morph target (empty when none applies).
  const std::vector<float>& GetMorphWeights() const { return mMorphWeights; }
  // The vertices of a mesh with the morph weights applied (the model's own without weights).
  void GetMorphedVertices(int mesh, std::vector<Vertex>& out) const;
  // The buffer to draw a mesh from: the model's, or the entity's morphed copy while morph
  // weights apply to it.
  const MeshBuffer* GetDrawBuffer(int mesh);

  // ---- shader set ----
  // The entity's own techniques per surface in place of the model's; null: the model's own.
  void SetShaderSet(std::shared_ptr<ShaderSet> set) { mShaderSet = std::move(set); }
  const std::shared_ptr<ShaderSet>& GetShaderSet() const { return mShaderSet; }

  // ---- final skeletal result ----
  // A skinned model always has a pose (the rest pose without a clip) that custom bone
  // transforms can change.
  bool HasSkeletalResult() const;
  // Custom bone transforms (flags kBoneModifyReplace, kBoneModifyObjectSpace). Setting answers
  // false and changes nothing for a bone the skeleton does not have; reading a bone without a
  // value answers zero (no turn). A new model drops them.
  bool SetCustomBoneTranslation(int bone, const Vec3& translation, int flags);
  Vec3 GetCustomBoneTranslation(int bone) const;
  bool SetCustomBoneRotation(int bone, const Quaternion& rotation, int flags);
  Quaternion GetCustomBoneRotation(int bone) const;
  bool HasCustomBoneTransforms() const { return !mCustom.empty(); }
  // Back to the clip's pose for every bone.
  void ClearCustomBoneTransforms();
  // The bone's frame in model space in the current pose (identity for a bone the skeleton does
  // not have).
  Mat4 GetBoneModelMatrix(int bone) const;
  // A boolean of the skeletal result that game code raises and clears; the engine only keeps it.
  void SetResultFlag(bool value) { mResultFlag = value; }
  bool GetResultFlag() const { return mResultFlag; }

 private:
  void UpdatePose();
  // Recomputes the joint and skinning matrices when the pose or a custom transform changed.
  void EnsureMatrices() const;
  bool IsBone(int bone) const;

  RenderWorld& mWorld;
  int mIndex;
  std::shared_ptr<Model> mModel;
  std::vector<std::shared_ptr<const Model>> mAddedSets;  // dropped with a new model
  std::uint32_t mVisibleMask = 0xFFFFFFFFu;
  bool mVisibilityTested = true;
  float mScale = 1.0f;
  mutable BoundingBox mWorldBox;
  mutable bool mBoxDirty = true;
  const AnimationClip* mClip = nullptr;
  bool mLoop = true;
  bool mAlwaysAnimate = false;
  float mTime = 0.0f;
  std::vector<JointPose> mPose;
  std::vector<CustomBoneTransform> mCustom;  // empty, or one per joint
  bool mResultFlag = false;
  std::shared_ptr<AnimConfig> mAnimConfig;
  std::shared_ptr<ShaderSet> mShaderSet;
  std::vector<float> mMorphWeights;
  bool mMorphDirty = false;
  std::vector<std::unique_ptr<MeshBuffer>> mMorphBuffers;  // per mesh, made when first morphed
  mutable bool mMatricesDirty = false;
  mutable std::vector<Mat4> mJoints;    // model space
  mutable std::vector<Mat4> mSkinning;  // joint matrix × inverse bind matrix
};

// The animation step of a frame: every animated entity of the world that animates always, that
// `visible` reports as seen by the main view, or that the shader-set pass draws transparently this
// frame (out of the main view: a fading person), advances its clip by `seconds`. Without a
// collector only the always-animated and the transparently drawn ones advance. Answers how many advanced. Configurations
// whose controls ask for it are evaluated on the worker pool when it has threads.
int AdvanceAnimations(RenderWorld& world, const VisibilityCollector* visible, float seconds);

}  // namespace eng
