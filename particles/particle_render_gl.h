// The drawing of particle layers and water-jet streams on the deferred renderer: a step after
// the light accumulation that adds every shown layer's quads (and every visible stream) to the
// lit scene, tested against the scene's depth and sorted by render order. Soft particles fade
// where they meet the scene's depth. Layers come from the ParticleMeshRenderObjects alive, the
// streams from the WaterJetStreamMeshes alive.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/deferred_renderer.h"
#include "engine/render/mesh.h"
#include "engine/render/postprocess.h"
#include "engine/render/texture.h"
#include "particles/waterjet.h"

namespace eng {
class ShaderProgram;
class Technique;
}

// A water-jet stream as the pass draws it; listed while it exists.
class WaterJetStreamMesh final : public WaterJetMesh {
 public:
  WaterJetStreamMesh();
  ~WaterJetStreamMesh() override;
  WaterJetStreamMesh(const WaterJetStreamMesh&) = delete;
  WaterJetStreamMesh& operator=(const WaterJetStreamMesh&) = delete;
  static const std::vector<WaterJetStreamMesh*>& GetLiveMeshes();

  void Upload(const WaterJetVertex* vertices, int vertexCount, int primitiveCount) override;
  void SetVisibleBitmask(uint32_t mask) override { mMask = mask; }

  const std::vector<WaterJetVertex>& GetVertices() const { return mVertices; }
  int GetPrimitiveCount() const { return mPrimitives; }
  uint32_t GetVisibleBitmask() const { return mMask; }
  uint64_t GetSerial() const { return mSerial; }
  uint32_t GetRevision() const { return mRevision; }

 private:
  std::vector<WaterJetVertex> mVertices;
  int mPrimitives = 0;
  uint32_t mMask = 0;
  uint64_t mSerial;
  uint32_t mRevision = 0;
};

class ParticleRenderPass final : public eng::RendererComponent {
 public:
  // After the light geometry, before the depth fog.
  static constexpr float kPriority = eng::kDepthFogPriority - 0.5f;

  ParticleRenderPass();
  ~ParticleRenderPass() override;

  // Layers and streams drawn by the last frame.
  int GetDrawnCount() const { return mDrawn; }
  // While a haze pass takes the haze layers, this pass leaves them out.
  void SetHazeLayersTaken(bool taken) { mHazeTaken = taken; }
  bool AreHazeLayersTaken() const { return mHazeTaken; }
  // While the deferred particle pass takes the lit layers (lighting type 2 on the deferred
  // renderer, in the lit vertex layout, not additive), this pass leaves them out.
  void SetLitLayersTaken(bool taken) { mLitTaken = taken; }
  bool AreLitLayersTaken() const { return mLitTaken; }
  // Lights the shader takes per layer.
  static constexpr int kMaxLights = 8;
  // How the water stream is shaded: its colour times this tint and opacity, lit by the ambient
  // light and the sun, with a little of the sun glinting off it.
  static constexpr float kWaterTint[4] = {0.52f, 0.64f, 0.78f, 0.5f};
  static constexpr float kWaterGlint = 0.06f;
  // Soft particles fade over this many world units in front of the scene behind them.
  static constexpr float kSoftRange = 60.0f;

 protected:
  void OnAttach() override;
  void Render() override;

 private:
  struct GpuMesh {
    std::unique_ptr<eng::MeshBuffer> mesh;
    uint32_t revision = 0;
    int indexCount = 0;
    bool used = false;
  };
  // A light of the scene as the particle shader takes it.
  struct SceneLight {
    eng::Vec3 position;
    eng::Vec3 color;
    float radius = 0.0f;
  };
  eng::Technique* GetTechnique(const std::string& name, const std::string& params);
  eng::Texture* GetTexture(const std::string& name, bool streak);
  // The enabled point and spot lights of the renderer's world.
  void GatherLights();
  // Sets the lights that reach the box (at most kMaxLights, the nearest first).
  void SetLights(const eng::ShaderProgram& program, const eng::BoundingBox& box);

  std::map<uint64_t, GpuMesh> mLayerMeshes;
  std::map<uint64_t, GpuMesh> mStreamMeshes;
  std::map<std::string, std::shared_ptr<eng::Technique>> mTechniques;
  std::map<std::string, std::shared_ptr<eng::Texture>> mTextures;
  std::vector<SceneLight> mSceneLights;
  std::vector<std::pair<float, int>> mNearLights;
  std::vector<eng::Vertex> mScratch;
  std::vector<uint32_t> mIndices;
  int mDrawn = 0;
  bool mHazeTaken = false;
  bool mLitTaken = false;
};
