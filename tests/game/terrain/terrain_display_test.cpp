// The terrain's display, headless: one mesh buffer per sector with the sector's vertices (the
// tangent in the weights, texture coordinates unmirrored), every shown floor texture copied at
// its full size as DXT blocks, replaced in place after a new upload, shared between the sectors
// that show it; meshes rebuilt when heights change, nothing kept while vertices are gone.
#include <gtest/gtest.h>

#include "engine/render/texture.h"
#include "game/scene/terrain_display.h"
#include "tests/game/terrain/terrain_test_support.h"

using namespace floortex;

namespace {

class TerrainGpu : public terraintest::TerrainFiles {};

TEST_F(TerrainGpu, MeshesAndFullSizeTexturesFollowTheSectors) {
  Write("map.kft", terraintest::MakeKft({1}));
  BaseTerrain terrain(false, nullptr);
  terrain.SetMode(TerrainMode::kGame);
  ASSERT_TRUE(terrain.LoadFloorTextures(Path("map.kft").c_str()));
  std::vector<uint16_t> slope(64 * 64);
  for (int r = 0; r < 64; ++r)
    for (int c = 0; c < 64; ++c) slope[static_cast<size_t>(r * 64 + c)] = static_cast<uint16_t>(10000 + 300 * c);
  terrain.SetHeights(slope.data(), 64, 64);
  terrain.UpdateVisibility({});
  terrain.FinishPendingTiles();
  ::TerrainDisplay display;
  display.Update(terrain);
  EXPECT_EQ(display.GetStats().meshesBuilt, 256);

  // The mesh: the sector's vertices with the tangent carried in the weights.
  eng::MeshData mesh;
  ::TerrainDisplay::BuildMeshData(terrain.GetSector(0, 0), mesh);
  ASSERT_EQ(mesh.vertices.size(), 289u);
  EXPECT_EQ(mesh.indices.size(), 1536u);
  const TerrainVertex& source = terrain.GetSector(0, 0).GetVertices()[40];
  EXPECT_FLOAT_EQ(mesh.vertices[40].position.z, source.position[2]);
  EXPECT_FLOAT_EQ(mesh.vertices[40].normal.x, source.normal[0]);
  EXPECT_FLOAT_EQ(mesh.vertices[40].texCoord.x, source.uv[0]);  // the technique mirrors, not the mesh
  for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(mesh.vertices[40].weights[k], source.tangent[k]);
  EXPECT_FLOAT_EQ(mesh.vertices[40].weights[3], 0.0f);
  ASSERT_NE(display.GetMesh(1, 0), nullptr);
  EXPECT_EQ(display.GetMesh(1, 0)->GetIndexCount(), 1536);

  // Own tile (1, 0) and the borrowing sector (0, 0) share one device texture of 1024 x 1024
  // DXT5 blocks, the file's bytes unchanged; the normal map is DXT1.
  const BaseTerrainSector& own = terrain.GetSector(1, 0);
  const BaseTerrainSector& mirrored = terrain.GetSector(0, 0);
  ASSERT_EQ(own.diffuse, mirrored.diffuse);
  EXPECT_EQ(mirrored.technique, "terrain_mirror_x");
  const eng::Texture* diffuse = display.FindTexture(own.diffuse.get());
  ASSERT_NE(diffuse, nullptr);
  EXPECT_EQ(diffuse->GetWidth(), kTextureSize);
  EXPECT_EQ(diffuse->GetFormat(), eng::TextureFormat::Dxt5);
  ASSERT_NE(diffuse->GetKeptBlocks(), nullptr);
  EXPECT_EQ(diffuse->GetKeptBlocks()->levels[0], own.diffuse->GetData());
  EXPECT_EQ(diffuse->GetKeptBlocks()->levels[0][0], 2);  // tile 1's diffuse bytes
  if (own.normal != terrain.GetNeutralNormal()) {
    const eng::Texture* normal = display.FindTexture(own.normal.get());
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(normal->GetFormat(), eng::TextureFormat::Dxt1);
    EXPECT_EQ(normal->GetKeptBlocks()->levels[0][0], 3);
  }
  // Every texture a sector shows has its device copy (the neutral normal map as a picture).
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      EXPECT_NE(display.FindTexture(terrain.GetSector(x, y).diffuse.get()), nullptr) << x << "," << y;
      EXPECT_NE(display.FindTexture(terrain.GetSector(x, y).normal.get()), nullptr) << x << "," << y;
    }
  }

  // Nothing changed: nothing is built or uploaded again.
  display.Update(terrain);
  EXPECT_EQ(display.GetStats().meshesBuilt, 0);
  EXPECT_EQ(display.GetStats().texturesUploaded, 0);

  // A new upload of the same floor texture replaces the device copy's blocks in place.
  std::vector<uint8_t> other(own.diffuse->GetDataSize(), 0x5A);
  own.diffuse->Upload(other.data());
  display.Update(terrain);
  EXPECT_EQ(display.GetStats().texturesUploaded, 1);
  EXPECT_EQ(display.FindTexture(own.diffuse.get()), diffuse);
  EXPECT_EQ(diffuse->GetKeptBlocks()->levels[0][100], 0x5A);

  // New heights rebuild every mesh; without vertices there is no mesh to draw.
  terrain.SetHeights(nullptr, 0, 0);
  display.Update(terrain);
  EXPECT_EQ(display.GetStats().meshesBuilt, 256);
  terrain.ReleaseDeviceResources();
  display.Update(terrain);
  EXPECT_EQ(display.GetMesh(1, 0), nullptr);
  // Every sector shows the default texture now: one texel of plain earth.
  const eng::Texture* earth = display.FindTexture(terrain.GetDefaultTexture().get());
  ASSERT_NE(earth, nullptr);
  EXPECT_EQ(earth->GetFormat(), eng::TextureFormat::RGBA8);
  // Drawing without the device draws nothing.
  EXPECT_EQ(display.Draw(terrain, eng::Mat4::Identity()), 0);
}

TEST(TerrainGpuTexture, CompressedLevelsAreReplacedOnlyByTheirExactSize) {
  eng::Texture texture("t");
  eng::CompressedImage image;
  image.format = eng::TextureFormat::Dxt1;
  image.width = 8;
  image.height = 8;
  image.levels.emplace_back(eng::CompressedLevelSize(eng::TextureFormat::Dxt1, 8, 8), 1);
  image.levels.emplace_back(eng::CompressedLevelSize(eng::TextureFormat::Dxt1, 4, 4), 2);
  ASSERT_TRUE(texture.CreateCompressed(image));
  const std::vector<uint8_t> level0(32, 7);
  const std::vector<uint8_t> level1(8, 9);
  const struct {
    int level;
    const std::vector<uint8_t>* data;
    size_t size;
    bool ok;
  } cases[] = {
      {0, &level0, 32, true}, {1, &level1, 8, true}, {0, &level0, 31, false},
      {1, &level0, 32, false}, {2, &level1, 8, false}, {-1, &level1, 8, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(texture.UpdateCompressedLevel(c.level, c.data->data(), c.size), c.ok) << c.level << " " << c.size;
  }
  EXPECT_EQ(texture.GetKeptBlocks()->levels[0], level0);
  EXPECT_EQ(texture.GetKeptBlocks()->levels[1], level1);
  eng::Texture plain("p");
  ASSERT_TRUE(plain.Create2D(4, 4, eng::TextureFormat::RGBA8));
  EXPECT_FALSE(plain.UpdateCompressedLevel(0, level1.data(), 8));
}

}  // namespace
