// DecalDisplay: draws the scene's decals on the graphics card. Each decal's mesh goes to a mesh
// buffer (the tangent in the vertex weights, which unskinned meshes leave unused), its colour and
// normal images from the TGA image cache go to device textures, and the decals whose visibility
// mask has the main view's bit are drawn over the opaque scene in the G-buffer with the technique
// "editor_decal" (library "shaders/editor_decal"), alpha-blended, lower layers first (the render
// order key -1649 - layer, higher keys first).
//
// It draws from the decals render hook (eng::kRenderHookDecals), which the renderer triggers
// once the opaque geometry is in the G-buffer.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/callback.h"
#include "engine/math.h"
#include "engine/render/mesh.h"
#include "game/scene/tile_compositor.h"

class EDecal;
namespace eng {
class ShaderLibrary;
class Technique;
class Texture;
}  // namespace eng

class DecalDisplay final : public eng::CallbackHandler {
 public:
  static constexpr const char* kLibraryName = "shaders/editor_decal";

  // `renderHook`: the application's render-hook callback (null: the owner calls Draw).
  explicit DecalDisplay(eng::Callback* renderHook);
  ~DecalDisplay() override;
  DecalDisplay(const DecalDisplay&) = delete;
  DecalDisplay& operator=(const DecalDisplay&) = delete;

  // Where the decals come from; the default lists the decal registry of the one scene.
  void SetSource(std::function<void(std::vector<const EDecal*>&)> source) { mSource = std::move(source); }

  // Draws the visible decals in view of `viewProjection` into the bound target; the number drawn
  // (0 without the device).
  int Draw(const eng::Mat4& viewProjection);
  void OnHandleCallback(eng::CallbackData& data) override;
  // Drops every device object.
  void ReleaseGpu();

  // The decals in the order they are drawn, those whose mask hides them left out.
  static std::vector<const EDecal*> DrawOrder(std::vector<const EDecal*> decals);

  struct Stats {
    int decalsDrawn = 0;  // by the last Draw
    int meshesBuilt = 0;  // by the last Draw
  };
  const Stats& GetStats() const { return mStats; }

 private:
  struct Mesh {
    uint64_t stamp = 0;
    std::unique_ptr<eng::MeshBuffer> buffer;
    bool seen = false;
  };
  struct Picture {
    std::weak_ptr<const TilePicture> source;
    std::unique_ptr<eng::Texture> texture;
  };

  const eng::Texture* TextureOf(const TilePictureRef& picture, bool srgb);
  bool EnsureTechnique();

  eng::Callback* mRenderHook;
  std::function<void(std::vector<const EDecal*>&)> mSource;
  std::map<const EDecal*, Mesh> mMeshes;
  std::map<const TilePicture*, Picture> mPictures;
  std::unique_ptr<eng::Texture> mWhite;
  std::unique_ptr<eng::Texture> mFlatNormal;
  std::shared_ptr<eng::Technique> mTechnique;
  bool mLibraryTried = false;
  eng::ShaderLibrary* mLibrary = nullptr;
  Stats mStats;
};
