#include "game/scene/terrain_display.h"

#include <squish.h>

#include <algorithm>

#include "engine/render/image.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"

TerrainDisplay::TerrainDisplay(int pictureSize)
    : mPictureSize(std::clamp(pictureSize, 4, floortex::kTextureSize)), mShown(BaseTerrain::kSectorCount) {}

TerrainDisplay::~TerrainDisplay() = default;

const eng::ModelEntity* TerrainDisplay::GetEntity(int x, int y) const {
  const size_t i = static_cast<size_t>(y * BaseTerrain::kSectorsPerSide + x);
  return i < mEntities.size() ? mEntities[i].get() : nullptr;
}

std::shared_ptr<const eng::Image> TerrainDisplay::Picture(const FloorTextureRef& texture) {
  if (!texture) return nullptr;
  auto found = mPictures.find(texture.get());
  if (found != mPictures.end() && found->second.uploads == texture->GetUploadCount()) return found->second.image;
  auto image = std::make_shared<eng::Image>(mPictureSize, mPictureSize);
  const std::vector<uint8_t>& data = texture->GetData();
  const int w = texture->GetWidth();
  if (texture->GetFormat() == FloorTextureFormat::BGRA8 && data.size() >= static_cast<size_t>(w) * w * 4 && w > 0) {
    for (int y = 0; y < mPictureSize; ++y) {
      for (int x = 0; x < mPictureSize; ++x) {
        const uint8_t* p = &data[(static_cast<size_t>(y * w / mPictureSize) * w + static_cast<size_t>(x * w / mPictureSize)) * 4];
        image->SetPixel(x, y, eng::Color{p[2], p[1], p[0], 255});
      }
    }
  } else if (texture->GetFormat() == FloorTextureFormat::DXT5 && data.size() == texture->GetDataSize()) {
    // Decode the blocks the picture samples from, a texel per picture pixel.
    const int blocks = w / 4;
    const int step = w / mPictureSize;
    uint8_t rgba[64];
    for (int y = 0; y < mPictureSize; ++y) {
      for (int x = 0; x < mPictureSize; ++x) {
        const int tx = x * step;
        const int ty = y * step;
        squish::Decompress(rgba, &data[static_cast<size_t>((ty / 4) * blocks + tx / 4) * 16], squish::kDxt5);
        const uint8_t* p = &rgba[((ty % 4) * 4 + tx % 4) * 4];
        image->SetPixel(x, y, eng::Color{p[0], p[1], p[2], 255});
      }
    }
  }
  mPictures[texture.get()] = Cached{texture->GetUploadCount(), image};
  return image;
}

void TerrainDisplay::Update(const BaseTerrain& terrain) {
  if (mEntities.empty()) {
    for (int i = 0; i < BaseTerrain::kSectorCount; ++i) mEntities.push_back(std::make_unique<eng::ModelEntity>());
  }
  for (int y = 0; y < BaseTerrain::kSectorsPerSide; ++y) {
    for (int x = 0; x < BaseTerrain::kSectorsPerSide; ++x) {
      const BaseTerrainSector& sector = terrain.GetSector(x, y);
      const size_t index = static_cast<size_t>(y * BaseTerrain::kSectorsPerSide + x);
      Shown& shown = mShown[index];
      const FloorTexture* texture = sector.diffuse.get();
      const int uploads = texture != nullptr ? texture->GetUploadCount() : -1;
      const std::vector<TerrainVertex>& vertices = sector.GetVertices();
      if (shown.texture == texture && shown.uploads == uploads && shown.mirrorX == sector.mirrorX &&
          shown.mirrorY == sector.mirrorY && shown.meshStamp == sector.GetMeshStamp() && mEntities[index]->HasMesh()) {
        continue;
      }
      if (vertices.empty()) {  // no vertices while video resources are lost: nothing to draw
        mEntities[index]->SetModel(nullptr);
        shown = Shown{};
        continue;
      }
      auto model = std::make_shared<eng::Model>();
      model->SetName(sector.GetName());
      eng::MeshData mesh;
      mesh.vertices.reserve(vertices.size());
      for (const TerrainVertex& v : vertices) {
        eng::Vertex out;
        out.position = {v.position[0], v.position[1], v.position[2]};
        out.normal = {v.normal[0], v.normal[1], v.normal[2]};
        // The mirror techniques turn the texture around inside the sector.
        out.texCoord = {sector.mirrorX ? 1.0f - v.uv[0] : v.uv[0], sector.mirrorY ? 1.0f - v.uv[1] : v.uv[1]};
        mesh.vertices.push_back(out);
      }
      mesh.indices.assign(sector.GetIndices().begin(), sector.GetIndices().end());
      mesh.subMeshes.push_back({0, static_cast<int>(mesh.indices.size()), 0});
      mesh.ComputeBounds();
      model->GetMeshes().push_back(std::move(mesh));
      eng::Material material;
      material.name = sector.technique;
      material.baseColorImage = Picture(sector.diffuse);
      material.specular = 0.05f;
      model->GetMaterials().push_back(std::move(material));
      model->UpdateBounds();
      mEntities[index]->SetModel(model);
      mEntities[index]->SetPosition(sector.GetPosition());
      shown = Shown{texture, uploads, sector.mirrorX, sector.mirrorY, sector.GetMeshStamp()};
    }
  }
}
