// Models: meshes with materials, and for animated models a skeleton with animation clips. They
// are read from glTF 2.0 binary files; the name the game data uses ("x.MODEL") is loaded from
// the file of the same path ending in ".glb". Models are converted into game units and axes on
// loading: the file's up axis (+y) becomes +z and the file's front (+z) becomes +x.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/mesh.h"
#include "engine/render/skeleton.h"

namespace eng {

class Image;
class Texture;

// A skinned model's bounds reach this share of its bind pose's size beyond it on every side, for
// the limbs its clips swing out.
inline constexpr float kSkinnedBoundsMargin = 0.25f;

struct Material {
  std::string name;
  float baseColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  std::shared_ptr<const Image> baseColorImage;  // may be absent
  float specular = 0.2f;                        // 0 to 1
  float gloss = 0.3f;                           // 0 (broad highlight) to 1 (sharp)
  bool doubleSided = false;
  // Set by the game's model set-up: the highlight's exponent (0: the gloss above holds) and a
  // factor on the specular intensity.
  float specExponent = 0.0f;
  float specMultiplier = 1.0f;
  // 0 none; kAlphaTest cuts pixels whose alpha lies below the threshold (a negative threshold
  // keeps the default of one half).
  int transparencyMode = 0;
  float alphaThreshold = -1.0f;

  static constexpr int kAlphaTest = 4;

  // What the G-buffer pass uses: the intensity with its factor, the gloss that gives the
  // exponent, the alpha below which pixels are cut.
  float EffectiveSpecular() const;
  float EffectiveGloss() const;
  float EffectiveAlphaThreshold() const;
};

class Model {
 public:
  Model();
  ~Model();
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;

  // Reads a glTF binary. False (model unchanged) with the reason in `error` for broken or
  // hostile data: every accessor is checked against its buffer before it is read.
  bool LoadGltf(const std::uint8_t* data, std::size_t size, const std::string& name, std::string& error);

  const std::string& GetName() const { return mName; }
  void SetName(std::string name) { mName = std::move(name); }
  std::vector<MeshData>& GetMeshes() { return mMeshes; }
  const std::vector<MeshData>& GetMeshes() const { return mMeshes; }
  std::vector<Material>& GetMaterials() { return mMaterials; }
  const std::vector<Material>& GetMaterials() const { return mMaterials; }
  Skeleton& GetSkeleton() { return mSkeleton; }
  const Skeleton& GetSkeleton() const { return mSkeleton; }
  std::vector<AnimationClip>& GetAnimations() { return mAnimations; }
  const std::vector<AnimationClip>& GetAnimations() const { return mAnimations; }
  const AnimationClip* FindAnimation(const std::string& name) const;
  bool IsSkinned() const { return !mSkeleton.joints.empty(); }
  // The type of the model's clips as a sequence set: 2 skeletal (skinned), 1 vertex animation.
  int GetSequenceType() const { return IsSkinned() ? 2 : 1; }
  int GetTriangleCount() const;

  // The box around the model in its own space (for skinned models the bind pose, grown by a
  // margin for the movements of its clips).
  const BoundingBox& GetBounds() const { return mBounds; }
  // Recomputes the box from the meshes (call after changing them by hand).
  void UpdateBounds();

  // The device copies of the meshes and textures, made on first use (absent without the
  // device).
  const MeshBuffer* GetMeshBuffer(int mesh);
  const Texture* GetBaseColorTexture(int material);
  // Drops the device copies (before the device goes away).
  void ReleaseGpu();

 private:
  std::string mName;
  std::vector<MeshData> mMeshes;
  std::vector<Material> mMaterials;
  Skeleton mSkeleton;
  std::vector<AnimationClip> mAnimations;
  BoundingBox mBounds;
  std::vector<std::unique_ptr<MeshBuffer>> mBuffers;
  std::vector<std::unique_ptr<Texture>> mTextures;
};

// Loads a model by the name the data gives ("models/x.MODEL" reads "models/x.glb"), through the
// engine's file-stream manager. Loaded models are shared while held. Null (reported) when the
// file is missing or broken.
std::shared_ptr<Model> LoadModel(const std::string& name);

// While one lives, every model that was held when it was made stays loaded, held or not: a
// savegame's load clears the scene (the entities, the last holders of most models, go) and
// builds it again from the same prototypes, which then find their models without reading and
// parsing the files again. What nobody took up again goes when it ends. Main thread only, as
// the models' loads are.
class ModelKeep {
 public:
  ModelKeep();
  ~ModelKeep();
  ModelKeep(const ModelKeep&) = delete;
  ModelKeep& operator=(const ModelKeep&) = delete;

 private:
  std::vector<std::shared_ptr<Model>> mKept;
};

// Loads a sequence set: a model whose clips entities of a model with the same bones can play
// ("x.anim" reads "x.glb", shared like models). Null when it cannot be loaded.
std::shared_ptr<Model> LoadSequenceSet(const std::string& name);
// Replaces how sequence sets are loaded (tests; null restores the file loader).
void SetSequenceSetLoader(std::function<std::shared_ptr<Model>(const std::string&)> loader);

// The axis change from glTF files into game space.
Mat4 GltfToGameAxes();

}  // namespace eng
