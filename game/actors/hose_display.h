// HoseDisplay: draws the strips of every live fire hose into the G-buffer. Each visible strip
// (40 vertices of position, u, v and colour) becomes a mesh of the renderer's layout whose
// normal faces the camera side of the ribbon and whose tangent runs across it (+u), and is
// drawn with the technique "InitialPass_Diff_Nrm_Spec" (library "shaders/initialpass") and the
// hose's colour, normal and specular textures, repeated along the hose.
//
// It draws from the opaque-geometry render hook it registers with; Draw can also be called
// directly while a G-buffer is bound.
#pragma once

#include <memory>
#include <vector>

#include "engine/callback.h"
#include "engine/math.h"
#include "engine/render/mesh.h"

struct HoseStrip;

namespace eng {
class ShaderLibrary;
class Technique;
class Texture;
}  // namespace eng

class HoseDisplay final : public eng::CallbackHandler {
 public:
  static constexpr const char* kLibraryName = "shaders/initialpass";

  // Registers with the render hook (null: drawn only through Draw).
  explicit HoseDisplay(eng::Callback* renderHook = nullptr);
  ~HoseDisplay() override;
  HoseDisplay(const HoseDisplay&) = delete;
  HoseDisplay& operator=(const HoseDisplay&) = delete;

  // Draws every visible live strip; answers how many were drawn (0 without the device).
  int Draw(const eng::Mat4& viewProjection);
  // How many strips the last Draw drew.
  int GetDrawnCount() const { return mDrawn; }
  // Drops the device objects.
  void ReleaseGpu();

  // The renderer's vertices of a strip (normal and tangent from its ribbon) and the strip's
  // triangle list.
  static void BuildMesh(const HoseStrip& strip, std::vector<eng::Vertex>& vertices);
  static const std::vector<std::uint32_t>& StripIndices();

  void OnHandleCallback(eng::CallbackData& data) override;

 private:
  struct Buffer {
    const HoseStrip* strip = nullptr;
    uint32_t revision = 0;
    std::unique_ptr<eng::MeshBuffer> mesh;
  };
  bool Prepare();
  eng::Texture* Texture(int slot);

  eng::Callback* mRenderHook;
  std::vector<Buffer> mBuffers;
  std::vector<eng::Vertex> mScratch;
  int mDrawn = 0;
  bool mTried = false;
  eng::ShaderLibrary* mLibrary = nullptr;
  std::shared_ptr<eng::Technique> mTechnique;
  std::shared_ptr<eng::Texture> mTextures[3];
};
