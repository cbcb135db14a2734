// TerrainDisplay: shows a BaseTerrain through the engine's renderer. Every sector becomes a
// model entity whose mesh is the sector's mesh and whose colour picture is the floor texture the
// sector shows (decoded from its DXT5 data), mirrored as its technique says. Pictures are shared
// between sectors that show the same texture and decoded again only after a new upload.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "game/scene/terrain.h"

namespace eng {
class Image;
class Model;
class ModelEntity;
}  // namespace eng

class TerrainDisplay {
 public:
  // `pictureSize`: the side of the decoded pictures (1024 is the full texture).
  explicit TerrainDisplay(int pictureSize = 256);
  ~TerrainDisplay();
  TerrainDisplay(const TerrainDisplay&) = delete;
  TerrainDisplay& operator=(const TerrainDisplay&) = delete;

  // Brings every sector's entity up to date with the terrain (call after the visibility pass
  // and the uploads).
  void Update(const BaseTerrain& terrain);
  const eng::ModelEntity* GetEntity(int x, int y) const;

 private:
  struct Shown {
    const FloorTexture* texture = nullptr;
    int uploads = -1;
    bool mirrorX = false;
    bool mirrorY = false;
    uint32_t meshStamp = 0;
  };
  std::shared_ptr<const eng::Image> Picture(const FloorTextureRef& texture);

  int mPictureSize;
  std::vector<std::unique_ptr<eng::ModelEntity>> mEntities;
  std::vector<Shown> mShown;
  struct Cached {
    int uploads;
    std::shared_ptr<const eng::Image> image;
  };
  std::map<const FloorTexture*, Cached> mPictures;
};
