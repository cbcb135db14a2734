// The second G-buffer pass of the deferred renderer: each frame it draws the entities handed to
// it (the game objects flagged for it) into a G-buffer of its own, lights that with the visible
// dynamic lights of the scene into its own accumulation texture ("defpfx-accum"), and blends the
// lit result over the renderer's accumulated light. The haze borrows its accumulation texture
// as the copy of the scene. The particle layers lit by the scene's lights (lighting type 2) come
// as meshes of their own: their coloured, faded quads add up in the G-buffer without writing
// depth, and the blend adds their lit light to the scene (a G-buffer that holds surfaces as well
// replaces the light behind them, as the surfaces' blend does). The collections are emptied by every frame (by the
// pass and at the application's end of the frame), so whatever is to be drawn is handed in again
// each frame; a frame that hands in nothing skips the whole pass.
//
// The fill runs in the pass's own context (priority 10002550); on this renderer the light
// accumulation writes the whole accumulation buffer, so the blend runs in a second context just
// after it (priority 10002553) instead of inside the fill.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/deferred_renderer.h"
#include "engine/render/texture.h"

namespace eng {
class Light;
class MeshBufferObject;
}  // namespace eng

class DeferredParticlePass final : public eng::RendererComponent {
 public:
  static constexpr float kFillPriority = 10002550.0f;
  static constexpr float kBlendPriority = 10002553.0f;
  static constexpr int kEntityCapacity = 256;
  static constexpr int kMeshCapacity = 1024;
  // The render-order filters of the collected meshes, drawn in this order (a mesh whose order
  // has neither bit is not drawn).
  static constexpr int kMeshOrderFirst = 128;
  static constexpr int kMeshOrderSecond = 0x10000;

  DeferredParticlePass();
  ~DeferredParticlePass() override;

  void AddEntity(eng::ModelEntity* entity);
  void AddMesh(const eng::MeshBufferObject* mesh);
  // A lit particle layer's mesh: positions, normals, texture coordinates and colours, the
  // picture in its channel 0.
  void AddParticleMesh(const eng::MeshBufferObject* mesh);
  const std::vector<eng::ModelEntity*>& GetEntities() const { return mEntities; }
  const std::vector<const eng::MeshBufferObject*>& GetMeshes() const { return mMeshes; }
  const std::vector<const eng::MeshBufferObject*>& GetParticleMeshes() const { return mParticles; }
  // Nothing was handed in for this frame.
  bool IsEmpty() const { return mEntities.empty() && mMeshes.empty() && mParticles.empty(); }
  // Empties the collections (the application's end of every frame, drawn or skipped).
  void Clear();

  // The pass's frame: fill, relight and (in the blend context) blend; then the collections are
  // emptied. Headless, or with nothing handed in, only the emptying is done.
  void Render() override;
  // Adds every visible dynamic light into the bound target from the pass's G-buffer; answers
  // how many were drawn.
  int RelightVisibleLights();
  // Whether a light is relit: it exists, is dynamic (enabled and not part of the static scene),
  // its radius and its multiplier are above 0.0001, and it is directional or seen by the main
  // view (`visible`).
  static bool ShouldRelight(const eng::Light* light, bool visible);

  int GetWidth() const { return mWidth; }
  int GetHeight() const { return mHeight; }
  float GetDownscale() const { return mDownscale; }
  eng::Texture& GetAccumulationTexture() { return mAccumulation; }
  eng::RenderContext& GetBlendContext() { return mBlendContext; }
  // The gather techniques' parameter text: "gScreenResolution=%d,%d;".
  static std::string ScreenResolutionParams(int width, int height);
  const std::string& GetGatherParams() const { return mGatherParams; }
  // Lights relit by the last frame.
  int GetRelitCount() const { return mRelit; }

 protected:
  void OnAttach() override;
  void OnDetach() override;

 private:
  class BlendLoop final : public eng::RenderLoop {
   public:
    explicit BlendLoop(DeferredParticlePass& owner) : mOwner(owner) {}
    void Render(eng::RenderContext& context) override;

   private:
    DeferredParticlePass& mOwner;
  };
  void Blend();
  void FillParticles();

  int mWidth = 0;
  int mHeight = 0;
  float mDownscale = 1.0f;
  std::vector<eng::ModelEntity*> mEntities;
  std::vector<const eng::MeshBufferObject*> mMeshes;
  std::vector<const eng::MeshBufferObject*> mParticles;
  eng::RenderContext mBlendContext{"deferred particle blend"};
  BlendLoop mBlendLoop{*this};
  eng::Texture mAccumulation{"defpfx-accum"};
  eng::Texture mDiffuse{"defpfx-diffuse"};
  eng::Texture mNormal{"defpfx-normal"};
  eng::Texture mDepth{"defpfx-depth"};
  eng::RenderTarget mFillTarget;
  eng::RenderTarget mLightTarget;
  eng::RenderTarget mDepthTarget;
  std::string mGatherParams;
  bool mDrawnThisFrame = false;
  int mRelit = 0;
};
