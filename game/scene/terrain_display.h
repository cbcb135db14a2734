// TerrainDisplay: draws a BaseTerrain on the graphics card. Every sector's mesh goes to a mesh
// buffer (the sector's tangent in the vertex weights), every floor texture a sector shows goes to
// a device texture at its full size, DXT blocks uploaded as they are through the engine's
// compressed-texture path, and the visible sectors are drawn into the G-buffer with the
// sector's technique ("terrain", "terrain_mirror_x", "terrain_mirror_y", "terrain_mirror_xy",
// from the library "shaders/terrain") and the terrain's shader parameters.
//
// Update runs on the main thread after the visibility pass and the tile uploads; Draw runs
// while the G-buffer is the target (the application's opaque-geometry render hook).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/render/mesh.h"
#include "game/scene/terrain.h"

namespace eng {
class ShaderLibrary;
class Technique;
class Texture;
}  // namespace eng

class TerrainDisplay {
 public:
  static constexpr const char* kLibraryName = "shaders/terrain";

  TerrainDisplay();
  ~TerrainDisplay();
  TerrainDisplay(const TerrainDisplay&) = delete;
  TerrainDisplay& operator=(const TerrainDisplay&) = delete;

  // Brings meshes, device textures and techniques up to date with the terrain.
  void Update(const BaseTerrain& terrain);
  // Draws the sectors in view of `viewProjection` into the bound target; the number drawn (0
  // without the device).
  int Draw(const BaseTerrain& terrain, const eng::Mat4& viewProjection);
  // Drops every device object (before the device goes away, or on its loss).
  void ReleaseGpu();

  // What Update and Draw did, for tests and benchmarks.
  struct Stats {
    int meshesBuilt = 0;      // by the last Update
    int texturesUploaded = 0; // by the last Update
    int sectorsDrawn = 0;     // by the last Draw
  };
  const Stats& GetStats() const { return mStats; }
  // The device copy of a floor texture, or null when it has none (yet).
  const eng::Texture* FindTexture(const FloorTexture* texture) const;
  // The mesh buffer of a sector, or null.
  const eng::MeshBuffer* GetMesh(int x, int y) const;
  // The technique a sector was last drawn with (its name and parameters).
  const eng::Technique* FindTechnique(const std::string& name) const;

  // The mesh a sector's buffer holds: position, normal, texture coordinates (unmirrored: the
  // techniques mirror) and the tangent in the weights.
  static void BuildMeshData(const BaseTerrainSector& sector, eng::MeshData& out);

 private:
  struct Mirror {
    std::weak_ptr<FloorTexture> source;
    int uploads = -1;
    std::unique_ptr<eng::Texture> texture;
  };
  struct SectorMesh {
    std::unique_ptr<eng::MeshBuffer> buffer;
    uint32_t stamp = 0;
    bool built = false;
  };

  eng::Texture* Mirrored(const FloorTextureRef& texture);
  void UpdateTechniques(const std::string& parameters);

  std::vector<SectorMesh> mMeshes;
  std::map<const FloorTexture*, Mirror> mMirrors;
  std::map<std::string, std::shared_ptr<eng::Technique>> mTechniques;
  std::string mParameters;
  bool mLibraryTried = false;
  eng::ShaderLibrary* mLibrary = nullptr;  // one holder of the terrain's library
  Stats mStats;
};
