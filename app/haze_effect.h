// The haze post-effect: particle layers marked as haze do not draw themselves; their meshes are
// handed to the haze, which copies the lit scene into a texture and then draws those meshes over
// the scene with "hazeparticle", which samples the copy through the animated distortion map
// "base:textures/hazemap.tga". The copy is the deferred particle pass's accumulation texture
// when that pass exists, else a target of its own ("temp-scene-accum").
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/deferred_renderer.h"
#include "engine/render/texture.h"

namespace eng {
class MeshBufferObject;
class Technique;
}  // namespace eng

class DeferredParticlePass;

class HazeEffect final : public eng::RendererComponent {
 public:
  static constexpr float kPriority = 10002560.0f;
  static constexpr int kMeshCapacity = 512;
  static constexpr const char* kHazeMap = "base:textures/hazemap.tga";

  // `particlePass` (may be null) lends its accumulation texture as the scene copy.
  explicit HazeEffect(DeferredParticlePass* particlePass);
  ~HazeEffect() override;

  // A haze mesh to draw this frame.
  void AddMesh(const eng::MeshBufferObject* mesh);
  const std::vector<const eng::MeshBufferObject*>& GetMeshes() const { return mMeshes; }
  // Empties the collection (the application's end of every frame, drawn or skipped).
  void ClearMeshes() { mMeshes.clear(); }
  // Makes "hazeparticle" again with the current r_haze_distort and r_haze_speed.
  void RebuildTechnique();
  // "screenResolution=%d,%d;hazeFactorSpeed=%.6f,%.6f;"
  static std::string TechniqueParams(int width, int height, float distort, float speed);
  const std::string& GetTechniqueParams() const { return mParams; }
  int GetRebuildCount() const { return mRebuilds; }
  // The copy of the lit scene (the particle pass's texture or the haze's own).
  eng::Texture* GetSceneCopy() const { return mSceneCopy; }
  bool UsesOwnSceneCopy() const { return mSceneCopy == &mOwnCopy; }
  int GetWidth() const { return mWidth; }
  int GetHeight() const { return mHeight; }
  // Meshes drawn by the last frame.
  int GetDrawnCount() const { return mDrawn; }
  // The haze's frame: the scene copied, the stencil cleared, the meshes drawn (with the device),
  // then the collection emptied.
  void Render() override;


 protected:
  void OnAttach() override;
  void OnDetach() override;

 private:
  DeferredParticlePass* mParticlePass;
  int mWidth = 0;
  int mHeight = 0;
  std::vector<const eng::MeshBufferObject*> mMeshes;
  std::shared_ptr<eng::Technique> mHazeTechnique;
  std::shared_ptr<eng::Technique> mCopyTechnique;
  std::shared_ptr<eng::Texture> mHazeMap;
  eng::Texture mOwnCopy{"temp-scene-accum"};
  eng::Texture* mSceneCopy = nullptr;
  eng::RenderTarget mCopyTarget;
  std::string mParams;
  int mRebuilds = 0;
  int mDrawn = 0;
};
