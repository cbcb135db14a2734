/*
 * Gives an entity its model and turns clip time into a pose, joint matrices and morphed vertices.
 * Setters and time steps change the pose and mark derived data stale; the world box, the skinning
 * matrices and the morphed buffers are rebuilt when next asked for. A pose comes from a single
 * clip or from an animation configuration, which takes precedence while one is set. The frame
 * function at the end moves the animated entities of a world on, handing pose evaluation to worker
 * threads where a configuration wants it.
 */
#include "engine/render/model_entity.h"

#include <algorithm>
#include <cmath>

#include "engine/render/anim_config.h"
#include "engine/render/mesh.h"
#include "engine/render/model.h"
#include "engine/render/shader_set_pass.h"
#include "engine/threads.h"
#include "engine/render/visibility.h"

namespace eng {

// The table slot taken here is given back in the destructor, so the world must outlive the entity.
ModelEntity::ModelEntity(RenderWorld& world) : mWorld(world), mIndex(world.GetEntities().Add(this)) {}

ModelEntity::~ModelEntity() { mWorld.GetEntities().Remove(mIndex); }

// Everything tied to the old model goes with it: mClip points into the clip list of that model or
// of an added set, and custom bones and morph buffers are sized by its joints and meshes. A null
// model is allowed and leaves an empty pose.
void ModelEntity::SetModel(std::shared_ptr<Model> model) {
  mModel = std::move(model);
  mAddedSets.clear();
  mClip = nullptr;
  mAnimConfig.reset();
  mMorphWeights.clear();
  mMorphBuffers.clear();
  mCustom.clear();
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

// Cached until the position, rotation, scale or model changes. Animation doesn't mark it dirty,
// because the model's bounds don't follow the pose. Without a model the box shrinks to the
// entity's position.
const BoundingBox& ModelEntity::GetWorldBoundingBox() const {
  if (mBoxDirty) {
    mWorldBox = mModel ? TransformBox(GetWorldMatrix(), mModel->GetBounds()) : BoundingBox{GetPosition(), GetPosition()};
    mBoxDirty = false;
  }
  return mWorldBox;
}

// A skinned model counts even with no clips of its own, since added sets can supply them.
bool ModelEntity::HasAnimationConfig() const {
  return mModel != nullptr && (mModel->IsSkinned() || !mModel->GetAnimations().empty());
}

int ModelEntity::GetSequenceSetCount() const {
  return HasAnimationConfig() ? 1 + static_cast<int>(mAddedSets.size()) : 0;
}

// Index 0 is the model itself and added sets follow, so index 2 reads mAddedSets[1]. An index out
// of range gives null.
const Model* ModelEntity::GetSequenceSet(int index) const {
  if (index < 0 || index >= GetSequenceSetCount()) return nullptr;
  return index == 0 ? mModel.get() : mAddedSets[static_cast<std::size_t>(index - 1)].get();
}

bool ModelEntity::AddSequenceSet(std::shared_ptr<const Model> set) {
  if (!HasAnimationConfig() || set == nullptr) return false;
  // Holding the set also keeps its clips alive while mClip points at one of them.
  mAddedSets.push_back(std::move(set));
  return true;
}

// The model's own clips win over those of the same name in added sets. An unknown name returns
// false and leaves the current clip playing; a known one restarts at 0, even if it was already
// running.
bool ModelEntity::SetAnimation(const std::string& clip, bool loop) {
  const AnimationClip* found = mModel ? mModel->FindAnimation(clip) : nullptr;
  // Then the added sets, in the order they were added.
  for (std::size_t i = 0; found == nullptr && i < mAddedSets.size(); ++i) found = mAddedSets[i]->FindAnimation(clip);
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
  if (mAnimConfig) {
    mAnimConfig->Advance(seconds);
    EvaluateAnimConfig();
    return;
  }
  if (!mClip) return;
  mTime += seconds;
  if (mClip->duration > 0.0f) {
    // With a duration of 2, a step from 1.5 by 1 wraps to 0.5. A negative step from 0.5 by -1
    // gives -0.5, as fmod keeps the sign, and adding the duration makes it 1.5. Without looping,
    // the time stops at the duration and the last pose holds.
    if (mLoop) {
      mTime = std::fmod(mTime, mClip->duration);
      if (mTime < 0.0f) mTime += mClip->duration;
    } else if (mTime > mClip->duration) {
      mTime = mClip->duration;
    }
  } else {
    // A clip without length stays at its start; fmod by zero would give NaN.
    mTime = 0.0f;
  }
  UpdatePose();
}

void ModelEntity::UpdatePose() {
  mMatricesDirty = true;
  if (!mModel || !mModel->IsSkinned()) {
    mPose.clear();
    return;
  }
  if (mAnimConfig && mAnimConfig->GetKind() == AnimConfig::Kind::Skeletal) {
    // Evaluate also delivers morph weights, which are dropped here so that mMorphWeights stays as
    // EvaluateAnimConfig left it.
    std::vector<float> unused;
    mAnimConfig->Evaluate(mPose, unused);
    return;
  }
  // The rest pose comes first, so that nothing of the previous pose is left beneath the clip's
  // samples.
  mModel->GetSkeleton().GetRestPose(mPose);
  if (mClip) mClip->Sample(mTime, mPose);
}

void ModelEntity::SetAnimConfig(std::shared_ptr<AnimConfig> config) {
  mAnimConfig = std::move(config);
  // The clip isn't restored later: removing the configuration shows the rest pose unless
  // SetAnimation has chosen a clip in the meantime.
  if (mAnimConfig) mClip = nullptr;
  mMorphWeights.clear();
  mMorphDirty = true;
  if (mAnimConfig) {
    EvaluateAnimConfig();
  } else {
    UpdatePose();
  }
}

// Runs on worker threads too, through EvaluateTask, so it should touch nothing but this entity and
// its configuration. A model without a skeleton keeps the weights alone and an empty pose.
void ModelEntity::EvaluateAnimConfig() {
  if (!mAnimConfig) return;
  mAnimConfig->Evaluate(mPose, mMorphWeights);
  if (!HasSkeletalResult()) mPose.clear();
  mMatricesDirty = true;
  mMorphDirty = true;
}

void ModelEntity::GetMorphedVertices(int mesh, std::vector<Vertex>& out) const {
  out.clear();
  if (!mModel || mesh < 0 || mesh >= static_cast<int>(mModel->GetMeshes().size())) return;
  const MeshData& data = mModel->GetMeshes()[static_cast<std::size_t>(mesh)];
  out = data.vertices;
  // Targets and weights may differ in number; the surplus on either side is ignored. Offsets add
  // up by weight: an offset of 2 at weight 0.5 moves the vertex by 1.
  const std::size_t targets = std::min(data.morphTargets.size(), mMorphWeights.size());
  bool moved = false;
  for (std::size_t t = 0; t < targets; ++t) {
    const float w = mMorphWeights[t];
    if (w == 0.0f) continue;
    const MorphTarget& target = data.morphTargets[t];
    for (std::size_t v = 0; v < out.size() && v < target.positions.size(); ++v) out[v].position += target.positions[v] * w;
    for (std::size_t v = 0; v < out.size() && v < target.normals.size(); ++v) out[v].normal += target.normals[v] * w;
    moved = true;
  }
  // Summed normals lose unit length, while untouched vertices can keep theirs as loaded.
  if (moved)
    for (Vertex& v : out) v.normal = v.normal.Normalized();
}

const MeshBuffer* ModelEntity::GetDrawBuffer(int mesh) {
  if (!mModel) return nullptr;
  const bool morphed = mesh >= 0 && mesh < static_cast<int>(mModel->GetMeshes().size()) &&
                       !mModel->GetMeshes()[static_cast<std::size_t>(mesh)].morphTargets.empty() &&
                       std::any_of(mMorphWeights.begin(), mMorphWeights.end(), [](float w) { return w != 0.0f; });
  // The model's buffer is shared by the entities that use it, so morphed vertices go into a buffer
  // of this entity's own. Bad mesh indices also take this way out, before mMorphBuffers is
  // indexed.
  if (!morphed) return mModel->GetMeshBuffer(mesh);
  if (mMorphBuffers.size() != mModel->GetMeshes().size()) {
    mMorphBuffers.clear();
    mMorphBuffers.resize(mModel->GetMeshes().size());
    mMorphDirty = true;
  }
  auto& buffer = mMorphBuffers[static_cast<std::size_t>(mesh)];
  if (!buffer || mMorphDirty) {
    std::vector<Vertex> vertices;
    GetMorphedVertices(mesh, vertices);
    const MeshData& data = mModel->GetMeshes()[static_cast<std::size_t>(mesh)];
    if (!buffer) {
      buffer = std::make_unique<MeshBuffer>();
      buffer->Create(vertices.data(), static_cast<int>(vertices.size()), data.indices.data(),
                     static_cast<int>(data.indices.size()), BufferUsage::Dynamic);
    } else {
      buffer->Update(vertices.data(), static_cast<int>(vertices.size()), data.indices.data(),
                     static_cast<int>(data.indices.size()));
    }
    // Every mesh of the entity shares the weights: the flag clears once the last one is made.
    if (mesh + 1 == static_cast<int>(mModel->GetMeshes().size())) mMorphDirty = false;
  }
  return buffer.get();
}

// Works from the pose and custom bones on first use after a change. mJoints keeps the joints in
// model space for GetBoneModelMatrix, while mSkinning is a copy with the inverse bind applied, for
// drawing.
void ModelEntity::EnsureMatrices() const {
  if (!mMatricesDirty) return;
  mMatricesDirty = false;
  if (!HasSkeletalResult()) {
    mJoints.clear();
    mSkinning.clear();
    return;
  }
  const Skeleton& skeleton = mModel->GetSkeleton();
  skeleton.ComputeJointMatrices(mPose, mCustom, mJoints);
  mSkinning = mJoints;
  skeleton.ApplyInverseBind(mSkinning);
}

const std::vector<Mat4>& ModelEntity::GetSkinningMatrices() const {
  EnsureMatrices();
  return mSkinning;
}

bool ModelEntity::HasSkeletalResult() const { return mModel && mModel->IsSkinned(); }

bool ModelEntity::IsBone(int bone) const {
  return HasSkeletalResult() && bone >= 0 && bone < mModel->GetSkeleton().GetJointCount();
}

// The override lives beside the pose, not in it, so it survives new poses until it is cleared or
// the model changes. Translation and rotation carry separate flags, so setting one leaves the
// other as it was.
bool ModelEntity::SetCustomBoneTranslation(int bone, const Vec3& translation, int flags) {
  if (!IsBone(bone)) return false;
  mCustom.resize(mModel->GetSkeleton().joints.size());
  CustomBoneTransform& custom = mCustom[static_cast<std::size_t>(bone)];
  custom.translation = translation;
  custom.translationFlags = flags;
  custom.hasTranslation = true;
  mMatricesDirty = true;
  return true;
}

Vec3 ModelEntity::GetCustomBoneTranslation(int bone) const {
  // mCustom stays empty until a first override is set, so a valid bone can still lie beyond its
  // end.
  if (!IsBone(bone) || static_cast<std::size_t>(bone) >= mCustom.size()) return Vec3{};
  return mCustom[static_cast<std::size_t>(bone)].translation;
}

bool ModelEntity::SetCustomBoneRotation(int bone, const Quaternion& rotation, int flags) {
  if (!IsBone(bone)) return false;
  mCustom.resize(mModel->GetSkeleton().joints.size());
  CustomBoneTransform& custom = mCustom[static_cast<std::size_t>(bone)];
  custom.rotation = rotation;
  custom.rotationFlags = flags;
  custom.hasRotation = true;
  mMatricesDirty = true;
  return true;
}

Quaternion ModelEntity::GetCustomBoneRotation(int bone) const {
  if (!IsBone(bone) || static_cast<std::size_t>(bone) >= mCustom.size()) return Quaternion{};
  return mCustom[static_cast<std::size_t>(bone)].rotation;
}

void ModelEntity::ClearCustomBoneTransforms() {
  if (mCustom.empty()) return;
  mCustom.clear();
  mMatricesDirty = true;
}

Mat4 ModelEntity::GetBoneModelMatrix(int bone) const {
  if (!IsBone(bone)) return Mat4::Identity();
  EnsureMatrices();
  return static_cast<std::size_t>(bone) < mJoints.size() ? mJoints[static_cast<std::size_t>(bone)] : Mat4::Identity();
}

namespace {

// Evaluates a share of the frame's threaded animation configurations.
class EvaluateTask final : public Task {
 public:
  std::vector<ModelEntity*> entities;
  void Run() override {
    for (ModelEntity* entity : entities) entity->EvaluateAnimConfig();
  }
};

}  // namespace

// Returns how many entities were moved on. With no collector, those that always animate or are
// drawn transparently still advance; the rest keep their time.
int AdvanceAnimations(RenderWorld& world, const VisibilityCollector* visible, float seconds) {
  ElementTable<ModelEntity>& entities = world.GetEntities();
  ThreadPool& pool = WorkerThreads();
  const int threads = pool.GetThreadCount();
  std::vector<ModelEntity*> threaded;
  int advanced = 0;
  const ShaderSetPass* pass = GetShaderSetPass();
  const auto drawnTransparently = [pass](const ModelEntity* entity) {
    if (pass == nullptr) return false;
    const std::vector<ModelEntity*>& transparent = pass->GetTransparent();
    // A linear search, reached last in the test below, after the cheaper checks have failed.
    return std::find(transparent.begin(), transparent.end(), entity) != transparent.end();
  };
  for (int i = 0; i < entities.GetCount(); ++i) {
    ModelEntity* entity = entities.Get(i);
    if (!entity || !entity->IsAnimated()) continue;
    if (!entity->GetAlwaysAnimate() && !(visible && visible->IsEntityVisible(*entity)) && !drawnTransparently(entity))
      continue;
    AnimConfig* config = entity->GetAnimConfig();
    // Without worker threads the entity is evaluated at once in the other branch, which also keeps
    // the share count below from being zero.
    if (config != nullptr && threads > 0 && config->WantsThread()) {
      // Time moves on here; the pose is evaluated on the workers below.
      config->Advance(seconds);
      threaded.push_back(entity);
    } else {
      entity->AdvanceAnimation(seconds);
    }
    ++advanced;
  }
  if (!threaded.empty()) {
    const std::size_t shares = std::min<std::size_t>(static_cast<std::size_t>(threads), threaded.size());
    std::vector<EvaluateTask> tasks(shares);
    // Dealt out in turn: five entities on two threads make shares of 0, 2, 4 and 1, 3. An entity
    // sits in one share, so no two workers write the same pose.
    for (std::size_t i = 0; i < threaded.size(); ++i) tasks[i % shares].entities.push_back(threaded[i]);
    for (EvaluateTask& task : tasks) pool.Schedule(task);
    // The tasks are local, so all must finish before this returns; callers then find the poses
    // complete.
    for (EvaluateTask& task : tasks) pool.Wait(task);
  }
  return advanced;
}

}  // namespace eng
