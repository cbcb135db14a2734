// The weather pass: a component of the deferred renderer with a render context of its own that
// follows the main view (the G-buffer's camera, field of view, size and clip planes), drawn after
// the light accumulation and before the depth fog. Each frame it collects the meshes of the
// visible weather effects (rain, hail, meteors, snow, sand storm, then the crosshair mesh when one
// is set and visible) and draws them over the lit scene, tested against its depth.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/deferred_renderer.h"
#include "engine/render/mesh.h"
#include "game/scene/weather_mesh.h"

class EWeatherMeshEffect;
namespace eng {
class ShaderLibrary;
class Technique;
class Texture;
}  // namespace eng

class EWeatherComponent final : public eng::RendererComponent {
 public:
  static constexpr float kPriority = 10002570.0f;
  static constexpr int kEffects = 5;

  // The effects in drawing order: rain, hail, meteors, snow, sand storm. They must outlive the
  // component, or be taken out with SetEffects({}) first.
  explicit EWeatherComponent(const std::array<const EWeatherMeshEffect*, kEffects>& effects);
  ~EWeatherComponent() override;

  void SetEffects(const std::array<const EWeatherMeshEffect*, kEffects>& effects) { mEffects = effects; }
  // The scene's crosshair mesh (null: none).
  void SetCrosshair(const WeatherMesh* crosshair) { mCrosshair = crosshair; }

  // Empties the collection and appends the mesh of every visible effect, then the crosshair;
  // answers the count. The collection keeps its storage from frame to frame.
  int CollectVisible();
  const std::vector<const WeatherMesh*>& GetCollection() const { return mCollection; }
  // Meshes drawn by the last frame.
  int GetDrawnCount() const { return mDrawn; }

 protected:
  void OnAttach() override;
  void OnDetach() override;
  void Render() override;

 private:
  struct DeviceMesh {
    std::unique_ptr<eng::MeshBuffer> buffer;
    std::shared_ptr<eng::Texture> textures[2];
    std::shared_ptr<eng::Technique> technique;
  };
  // Copies the context values of the renderer's reference context.
  void FollowReferenceContext();
  DeviceMesh& Prepare(const WeatherMesh& mesh);
  bool Upload(const WeatherMesh& mesh, DeviceMesh& device, int& vertices);

  std::array<const EWeatherMeshEffect*, kEffects> mEffects;
  const WeatherMesh* mCrosshair = nullptr;
  std::vector<const WeatherMesh*> mCollection;
  std::vector<DeviceMesh> mDevice;  // by the mesh's place in the collection's sources
  std::vector<const WeatherMesh*> mDeviceOwners;
  std::vector<eng::Vertex> mScratch;
  eng::ShaderLibrary* mLibrary = nullptr;
  bool mLibraryTried = false;
  int mDrawn = 0;
};
