// The program's particle host: what the particle system asks of the game around it. The frame
// time and the visual time scale come from the application, the view test from the main render
// context's frustum, traces (bouncing particles) from the physics world's ray cast, lights from
// the render world (the deferred renderer lights the scene with them), and one mesh render
// object per layer, which the renderer's particle pass draws.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/camera.h"
#include "engine/render/mesh_objects.h"
#include "particles/particle_host.h"
#include "particles/particle_render.h"

class PhysicsManager;
namespace eng {
class Texture;
}

class AppParticleHost final : public ParticleHost {
 public:
  float GetFrameTime() override;
  float GetTimeScale() override;
  // Inside the main view's frustum (everything counts as inside while there is no view).
  bool IsBoxVisible(const eng::BoundingBox& box) override;
  // The physics world's closest hit on the segment; nothing is hit without a world, while a
  // threaded step owns it, or when both masks are 0.
  bool TraceLine(const eng::Vec3& start, const eng::Vec3& end, uint32_t firstMask, uint32_t secondMask,
                 eng::Vec3& normal) override;
  // A point light of the render world.
  ParticleLight* CreateLight(const ParticleLightSetup& setup) override;
  ParticleRenderObject* CreateRenderObject(ParticleLayer& layer) override;
  // The renderer is a deferred one: layers of lighting type 2 are lit by the scene's lights.
  bool HasDeferredRenderer() override;
  // Haze layers go to the renderer's haze effect when it exists and draws: each layer's quads
  // become a triangle mesh of its own (made again when the layer's vertices change).
  bool HasHazePass() override;
  void AddToHazePass(ParticleLayer& layer) override;
  // Haze meshes kept (one per haze layer alive).
  int GetHazeMeshCount() const { return static_cast<int>(mHazeMeshes.size()); }
  // Lit layers (lighting type 2) that are not additive go to the renderer's deferred particle
  // pass when it exists and draws: each layer's quads become a triangle mesh of its own with the layer's picture (made
  // again when the layer's vertices change), lit there by the scene's lights.
  void AddToDeferredPass(ParticleLayer& layer) override;
  // Lit meshes kept (one per lit layer alive).
  int GetLitMeshCount() const { return static_cast<int>(mLitMeshes.size()); }
  // Lets go of every mesh and picture made for the passes (the particle system's shut-down: the
  // meshes leave the engine's mesh list while it still exists).
  void ReleaseMeshes();

  // The main camera's rotation, its frustum and the screen size, read from the application
  // each frame before the layers fill their quads.
  void UpdateView();
  // The same given directly (tests; the frustum may be null for none).
  void SetView(const eng::Mat3& cameraRotation, const eng::Frustum* frustum, int width, int height);
  const ParticleView& GetView() const { return mView; }

  // The physics world traced (null: the global manager's).
  void SetPhysics(PhysicsManager* physics) { mPhysics = physics; }

 private:
  PhysicsManager* Physics() const;
  // A layer's quads as a triangle mesh for a pass that draws mesh objects.
  struct LayerMesh {
    std::shared_ptr<eng::VertexMeshBuffer> mesh;
    std::unique_ptr<eng::MeshBufferObject> object;
    uint32_t revision = 0;
  };
  // Forgets the meshes of layers that are gone.
  static void PruneMeshes(std::map<uint64_t, LayerMesh>& meshes);
  // The mesh of a layer's render object, its triangles made again from the quads when the
  // object's vertices changed; null when the quads cannot be copied.
  static const eng::MeshBufferObject* UpdateMesh(LayerMesh& entry, const ParticleMeshRenderObject& object,
                                                 const eng::VertexDescriptor& layout, size_t vertexSize);
  // The picture of a lit layer (a soft round sprite when it cannot be read).
  std::shared_ptr<eng::Texture> LitTexture(const std::string& name);

  ParticleView mView;
  eng::Frustum mFrustum;
  bool mHasFrustum = false;
  PhysicsManager* mPhysics = nullptr;
  std::map<uint64_t, LayerMesh> mHazeMeshes;
  std::map<uint64_t, LayerMesh> mLitMeshes;
  std::map<std::string, std::shared_ptr<eng::Texture>> mLitTextures;
};
