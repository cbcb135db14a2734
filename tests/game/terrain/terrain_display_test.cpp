// The terrain's entities for the renderer, headless: one per sector with the sector's mesh and
// floor picture, texture coordinates turned for mirrored sectors, rebuilt when heights or the
// shown texture change.
#include <gtest/gtest.h>

#include "engine/render/image.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "game/scene/terrain_display.h"
#include "tests/game/terrain/terrain_test_support.h"

namespace {

class TerrainEntities : public terraintest::TerrainFiles {};

TEST_F(TerrainEntities, FollowTheSectors) {
  Write("map.kft", terraintest::MakeKft({1}));
  BaseTerrain terrain(false, nullptr);
  terrain.SetMode(TerrainMode::kGame);
  ASSERT_TRUE(terrain.LoadFloorTextures(Path("map.kft").c_str()));
  terrain.SetHeights(nullptr, 0, 0);
  terrain.UpdateVisibility({});
  terrain.FinishPendingTiles();
  TerrainDisplay display(64);
  display.Update(terrain);
  const eng::ModelEntity* own = display.GetEntity(1, 0);
  const eng::ModelEntity* mirrored = display.GetEntity(0, 0);
  ASSERT_NE(own, nullptr);
  ASSERT_TRUE(own->HasMesh());
  const eng::MeshData& a = own->GetModel()->GetMeshes()[0];
  const eng::MeshData& b = mirrored->GetModel()->GetMeshes()[0];
  ASSERT_EQ(a.vertices.size(), 289u);
  EXPECT_EQ(a.indices.size(), 1536u);
  EXPECT_FLOAT_EQ(a.vertices[3].texCoord.x, 3.0f / 16.0f);
  EXPECT_FLOAT_EQ(b.vertices[3].texCoord.x, 1.0f - 3.0f / 16.0f);  // mirrored in x
  EXPECT_FLOAT_EQ(a.vertices[3].texCoord.y, b.vertices[3].texCoord.y);
  // Both show the same decoded picture; the tile's bytes are 2 in every block.
  const auto& picture = own->GetModel()->GetMaterials()[0].baseColorImage;
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture, mirrored->GetModel()->GetMaterials()[0].baseColorImage);
  EXPECT_EQ(picture->GetWidth(), 64);
  // Unchanged sectors keep their models; new heights replace them.
  const eng::Model* before = own->GetModel();
  display.Update(terrain);
  EXPECT_EQ(own->GetModel(), before);
  std::vector<uint16_t> map(16 * 16, 30000);
  terrain.SetHeights(map.data(), 16, 16);
  display.Update(terrain);
  EXPECT_NE(own->GetModel(), before);
  EXPECT_NEAR(own->GetModel()->GetMeshes()[0].vertices[0].position.z, 30000 * 0.064f, 0.01f);
  // Without vertices a sector draws nothing.
  terrain.ReleaseDeviceResources();
  display.Update(terrain);
  EXPECT_FALSE(own->HasMesh());
}

}  // namespace
