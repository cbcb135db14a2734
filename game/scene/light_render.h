// The drawing of the light batcher's batches: a step of the deferred renderer after the light
// accumulation that adds every batch's triangles to the lit scene, tested against the scene's
// depth, with the batch's effect ("fakelight", "fakelight_window", "light_corona") and texture.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/deferred_renderer.h"
#include "engine/render/mesh.h"
#include "engine/render/postprocess.h"
#include "engine/render/texture.h"

class LightBatcher;
namespace eng {
class Technique;
}

class LightGeometryPass final : public eng::RendererComponent {
 public:
  // After the light accumulation, just before the depth fog (which then fogs the glows too).
  static constexpr float kPriority = eng::kDepthFogPriority - 1.0f;

  // The batcher must outlive the pass; it is built by the scene's update before rendering.
  explicit LightGeometryPass(LightBatcher& batcher);
  ~LightGeometryPass() override;

  // Batches drawn by the last frame.
  int GetDrawnBatchCount() const { return mDrawn; }

 protected:
  void OnAttach() override;
  void Render() override;

 private:
  struct DrawBatch {
    std::unique_ptr<eng::MeshBuffer> mesh;
    std::unique_ptr<eng::Texture> texture;
    std::shared_ptr<eng::Technique> technique;
  };
  DrawBatch& Prepare(const std::string& texture, const std::string& effect);

  LightBatcher& mBatcher;
  std::map<std::string, DrawBatch> mBatches;  // by texture name in lower case
  std::vector<eng::Vertex> mScratch;
  int mDrawn = 0;
};
