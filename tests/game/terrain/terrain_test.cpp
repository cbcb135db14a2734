// The base terrain: sector meshes, the physics height field against them, the visibility pass
// with borrowed and mirrored textures, shader parameters and the loss of video resources.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "game/scene/terrain.h"
#include <btBulletDynamicsCommon.h>

#include "physics/physics_manager.h"
#include "tests/game/terrain/terrain_test_support.h"

using namespace floortex;
using terraintest::MakeKft;

namespace {

std::vector<uint16_t> FlatMap(int w, int h, uint16_t value) {
  return std::vector<uint16_t>(static_cast<size_t>(w * h), value);
}

class TerrainPhysics : public ::testing::Test {
 protected:
  TerrainPhysics() : physics(std::make_unique<PhysicsManager>(nullptr)), terrain(false, physics.get()) {}
  ~TerrainPhysics() override = default;

  // The first hit of a vertical ray at (x, y); -1e9 for none.
  float RayHeight(float x, float y) {
    PhysicsRayHit hit;
    if (!physics->RayCast({x, y, 5000.0f}, {x, y, -5000.0f}, hit)) return -1.0e9f;
    return hit.position.z;
  }
  float MeshHeight(float x, float y) {
    const int sx = std::min(15, static_cast<int>((x + 16384.0f) / 2048.0f));
    const int sy = std::min(15, static_cast<int>((y + 16384.0f) / 2048.0f));
    float h = -1.0e9f;
    EXPECT_TRUE(terrain.GetSector(sx, sy).GetSurfaceHeight(x, y, h));
    return h;
  }

  std::unique_ptr<PhysicsManager> physics;
  BaseTerrain terrain;
};

TEST_F(TerrainPhysics, Height20000LiesAtMinus782InTheMeshesAndInPhysics) {
  const auto map = FlatMap(257, 257, 20000);
  terrain.SetHeights(map.data(), 257, 257);
  ASSERT_NE(terrain.GetPhysicsObject(), nullptr);
  for (const auto& [x, y] : std::vector<std::pair<float, float>>{
           {0, 0}, {100, 100}, {-16000, -16000}, {16000, 15000}, {-3000.5f, 7777}, {2048, -2048}}) {
    EXPECT_NEAR(MeshHeight(x, y), -782.0f, 0.01f) << x << "," << y;
    EXPECT_NEAR(RayHeight(x, y), -782.0f, 0.05f) << x << "," << y;
  }
  for (const TerrainVertex& v : terrain.GetSector(3, 12).GetVertices()) {
    EXPECT_NEAR(v.position[2] + BaseTerrainSector::kObjectHeight, -782.0f, 0.001f);
    EXPECT_FLOAT_EQ(v.normal[2], 1.0f);
  }
  // Without a map the meshes count every sample as 20000 too.
  terrain.SetHeights(nullptr, 0, 0);
  EXPECT_NEAR(MeshHeight(500, -500), -782.0f, 0.01f);
}

TEST_F(TerrainPhysics, HeightFieldSplitsItsQuadsLikeTheMeshes) {
  // One raised sample at lattice vertex (129, 128), world (128, 0): it lies on the diagonal of
  // the quad from (0, 0) to (128, 128), so the quad's centre is raised by half in both.
  auto map = FlatMap(257, 257, 20000);
  map[static_cast<size_t>(128 * 257 + 129)] = 30000;
  terrain.SetHeights(map.data(), 257, 257);
  for (const auto& [x, y] : std::vector<std::pair<float, float>>{{64, 64}, {30, 40}, {100, 90}, {127, 1}, {192, 64}}) {
    const float mesh = MeshHeight(x, y);
    EXPECT_NEAR(RayHeight(x, y), mesh, 1.5f) << x << "," << y;
  }
  EXPECT_NEAR(MeshHeight(64, 64), -782.0f + 320.0f, 0.5f);
  // The other quad of that vertex's column, left of the diagonal's far end, stays flat.
  EXPECT_NEAR(RayHeight(-64, -64), -782.0f, 0.05f);
}

TEST_F(TerrainPhysics, RebuildingTheFieldReplacesTheOldOne) {
  auto map = FlatMap(33, 17, 20000);
  terrain.SetHeights(map.data(), 33, 17);
  const int before = physics->GetWorld()->getNumCollisionObjects();
  terrain.SetHeights(map.data(), 33, 17);
  EXPECT_EQ(physics->GetWorld()->getNumCollisionObjects(), before);
  // A flat map of another size is still at -782.
  EXPECT_NEAR(RayHeight(-9000, 4000), -782.0f, 0.05f);
  EXPECT_NEAR(MeshHeight(-9000, 4000), -782.0f, 0.01f);
}

// The meshes are built again only from heights that differ from those they were built from
// (a savegame's load hands the map's heights again): the same heights, even from another
// buffer, leave every mesh as it is; one changed sample, a changed size, no map at all, or a
// loss and restoration of the video resources build them again. The physics field follows every
// call.
TEST_F(TerrainPhysics, MeshesAreBuiltAgainOnlyFromOtherHeights) {
  const auto stamps = [this] {
    std::vector<uint32_t> all;
    for (int y = 0; y < BaseTerrain::kSectorsPerSide; ++y)
      for (int x = 0; x < BaseTerrain::kSectorsPerSide; ++x) all.push_back(terrain.GetSector(x, y).GetMeshStamp());
    return all;
  };
  auto map = FlatMap(65, 65, 20000);
  terrain.SetHeights(map.data(), 65, 65);
  const std::vector<uint32_t> built = stamps();
  const btCollisionObject* field = terrain.GetPhysicsObject();
  ASSERT_NE(field, nullptr);
  const auto copy = map;
  terrain.SetHeights(copy.data(), 65, 65);
  EXPECT_EQ(stamps(), built) << "the same heights built the meshes again";
  EXPECT_NEAR(RayHeight(3000, -3000), -782.0f, 0.05f);

  // One sample changed in place, in the buffer the terrain was handed before.
  map[static_cast<size_t>(32 * 65 + 32)] = 30000;
  terrain.SetHeights(map.data(), 65, 65);
  std::vector<uint32_t> now = stamps();
  for (size_t k = 0; k < now.size(); ++k) EXPECT_NE(now[k], built[k]) << "sector " << k;
  EXPECT_NEAR(MeshHeight(0, 0), -782.0f + 640.0f, 0.5f);
  EXPECT_NEAR(RayHeight(0, 0), -782.0f + 640.0f, 1.5f);

  // The same values as another size.
  const auto wide = FlatMap(65 * 5, 13, 20000);
  terrain.SetHeights(wide.data(), 65 * 5, 13);
  EXPECT_NE(stamps(), now);
  EXPECT_NEAR(MeshHeight(0, 0), -782.0f, 0.01f);
  now = stamps();
  terrain.SetHeights(nullptr, 0, 0);
  EXPECT_NE(stamps(), now);
  now = stamps();
  terrain.SetHeights(nullptr, 0, 0);
  EXPECT_EQ(stamps(), now);

  // Lost and restored video resources: the scene hands the same heights again, and the meshes,
  // emptied meanwhile, are built from them.
  terrain.SetHeights(map.data(), 65, 65);
  terrain.SetHeightRefresh([this, &map] { terrain.SetHeights(map.data(), 65, 65); });
  terrain.ReleaseDeviceResources();
  EXPECT_TRUE(terrain.GetSector(8, 8).GetVertices().empty());
  terrain.RestoreDeviceResources();
  ASSERT_EQ(terrain.GetSector(8, 8).GetVertices().size(), static_cast<size_t>(BaseTerrainSector::kVertexCount));
  EXPECT_NEAR(MeshHeight(0, 0), -782.0f + 640.0f, 0.5f);
  EXPECT_NEAR(MeshHeight(5000, 5000), -782.0f, 0.01f);
}

// Reliefs of several sizes (rolling hills over the whole sample range with a sample-to-sample
// jitter): vertical rays against the physics field hit the drawn mesh's surface within a unit,
// all over the map, edges included.
TEST_F(TerrainPhysics, MeshAndPhysicsAgreeOnReliefsOfAnySize) {
  for (const int n : {129, 256, 257, 1024}) {
    std::vector<uint16_t> map(static_cast<size_t>(n) * static_cast<size_t>(n));
    uint32_t seed = 12345u;
    for (int r = 0; r < n; ++r) {
      for (int c = 0; c < n; ++c) {
        seed = seed * 1664525u + 1013904223u;
        const float u = static_cast<float>(c) / static_cast<float>(n);
        const float v = static_cast<float>(r) / static_cast<float>(n);
        const float hills = 32768.0f + 24000.0f * std::sin(u * 19.0f) * std::cos(v * 13.0f);
        const float jitter = static_cast<float>(seed >> 20) - 2048.0f;
        map[static_cast<size_t>(r * n + c)] = static_cast<uint16_t>(std::clamp(hills + jitter * 4.0f, 0.0f, 65535.0f));
      }
    }
    terrain.SetHeights(map.data(), n, n);
    float worst = 0.0f;
    int rays = 0;
    for (float y = -16300.0f; y <= 16300.0f; y += 311.7f) {
      for (float x = -16300.0f; x <= 16300.0f; x += 287.3f) {
        const float mesh = MeshHeight(x, y);
        const float ray = RayHeight(x, y);
        ASSERT_GT(ray, -1.0e8f) << n << ": no ground at " << x << "," << y;
        worst = std::max(worst, std::fabs(mesh - ray));
        ++rays;
      }
    }
    EXPECT_LT(worst, 1.0f) << n << "x" << n << " relief, " << rays << " rays";
    // The map's corner samples sit on the terrain's corners in both.
    const float corner = static_cast<float>(map[0]) * BaseTerrainSector::kHeightScale + BaseTerrainSector::kObjectHeight;
    EXPECT_NEAR(MeshHeight(-16384.0f, 16384.0f), corner, 0.01f) << n;
  }
}

TEST(TerrainSampling, MapCornersOnTerrainCorners) {
  const struct {
    int line, samples, expected;
  } cases[] = {
      {0, 257, 0}, {256, 257, 256}, {128, 257, 128},   // one sample per lattice line
      {0, 129, 0}, {256, 129, 128}, {1, 129, 1},       // halves round up: 0.5 -> 1
      {256, 1024, 1023}, {255, 1024, 1019}, {1, 1024, 4},
      {256, 256, 255}, {128, 256, 128},                // 127.5 -> 128
      {0, 1, 0}, {256, 1, 0}, {300, 257, 256}, {-4, 257, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BaseTerrain::LatticeSample(c.line, c.samples), c.expected) << c.line << " of " << c.samples;
}

TEST(TerrainSectors, MeshLayoutNamesAndSlopes) {
  BaseTerrain terrain(false, nullptr);  // no physics world: the field is skipped
  EXPECT_EQ(terrain.GetPhysicsObject(), nullptr);
  const BaseTerrainSector& s = terrain.GetSector(3, 5);
  EXPECT_EQ(s.GetName(), "<baseterrain_mesh_3_5>");
  EXPECT_FLOAT_EQ(s.GetPosition().x, 3 * 2048.0f - 15360.0f);
  EXPECT_FLOAT_EQ(s.GetPosition().y, 5 * 2048.0f - 15360.0f);
  EXPECT_FLOAT_EQ(s.GetPosition().z, -2062.0f);
  ASSERT_EQ(s.GetIndices().size(), 1536u);
  EXPECT_EQ(std::vector<uint16_t>(s.GetIndices().begin(), s.GetIndices().begin() + 6),
            (std::vector<uint16_t>{1, 17, 0, 18, 17, 1}));
  EXPECT_EQ(s.GetLocalBoxMin().z, -10.0f);  // until the first build

  // A map rising towards +x (columns) : normals lean to -x, tangents along the slope.
  std::vector<uint16_t> map(64 * 64);
  for (int r = 0; r < 64; ++r)
    for (int c = 0; c < 64; ++c) map[static_cast<size_t>(r * 64 + c)] = static_cast<uint16_t>(10000 + 500 * c);
  terrain.SetHeights(map.data(), 64, 64);
  const BaseTerrainSector& t = terrain.GetSector(8, 8);
  ASSERT_EQ(t.GetVertices().size(), 289u);
  const TerrainVertex& v = t.GetVertices()[17 * 5 + 7];
  EXPECT_FLOAT_EQ(v.position[0], 7 * 128.0f - 1024.0f);
  EXPECT_FLOAT_EQ(v.position[1], 5 * 128.0f - 1024.0f);
  EXPECT_FLOAT_EQ(v.uv[0], 7.0f / 16.0f);
  EXPECT_FLOAT_EQ(v.uv[1], 1.0f - 5.0f / 16.0f);
  EXPECT_LT(v.normal[0], 0.0f);
  EXPECT_NEAR(v.normal[1], 0.0f, 1e-6);
  // n x (0, 1, 0) is the longer one here: (-n.z, 0, n.x).
  EXPECT_NEAR(v.tangent[1], 0.0f, 1e-6);
  EXPECT_LT(v.tangent[0], 0.0f);
  const int cx = (63 * (16 * 8 + 7) * 2 + 256) / 512;  // round(63 * 135 / 256)
  EXPECT_FLOAT_EQ(v.position[2], static_cast<float>(10000 + 500 * cx) * 0.064f);
  EXPECT_LT(t.GetLocalBoxMin().z, t.GetLocalBoxMax().z);
}

class TerrainDisplay : public terraintest::TerrainFiles {
 protected:
  // A game terrain over a floor file with the given tiles.
  std::unique_ptr<BaseTerrain> Game(const std::vector<int>& tiles) {
    Write("map.kft", MakeKft(tiles));
    auto t = std::make_unique<BaseTerrain>(false, nullptr);
    t->SetMode(TerrainMode::kGame);
    EXPECT_TRUE(t->LoadFloorTextures(Path("map.kft").c_str()));
    return t;
  }
  // Planes that keep sectors x0..x1, y0..y1 in view.
  static std::vector<eng::Vec4> View(int x0, int y0, int x1, int y1) {
    const float lx = static_cast<float>(x0 * 2048 - 16384) + 24.0f;
    const float hx = static_cast<float>((x1 + 1) * 2048 - 16384) - 24.0f;
    const float ly = static_cast<float>(y0 * 2048 - 16384) + 24.0f;
    const float hy = static_cast<float>((y1 + 1) * 2048 - 16384) - 24.0f;
    return {{1, 0, 0, -hx}, {-1, 0, 0, lx}, {0, 1, 0, -hy}, {0, -1, 0, ly}};
  }
  static int CountVisible(const BaseTerrain& t) {
    int n = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) n += t.GetSector(x, y).visible ? 1 : 0;
    return n;
  }
};

TEST_F(TerrainDisplay, TwentySevenVisibleSectorsLeaveOneBorrowing) {
  std::vector<int> tiles;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 9; ++x) tiles.push_back(y * 16 + x);
  auto t = Game(tiles);
  t->UpdateVisibility(View(0, 0, 8, 2));
  EXPECT_EQ(CountVisible(*t), 27);
  t->FinishPendingTiles();
  int own = 0;
  for (int tile : tiles) {
    const BaseTerrainSector& s = t->GetSector(tile % 16, tile / 16);
    own += s.diffuse != t->GetDefaultTexture() && !s.mirrorX && !s.mirrorY ? 1 : 0;
  }
  EXPECT_EQ(own, 26);
  // The last one asked for (8, 2) shows its left neighbour's texture mirrored in x.
  const BaseTerrainSector& borrowed = t->GetSector(8, 2);
  EXPECT_EQ(borrowed.diffuse, t->GetSector(7, 2).diffuse);
  EXPECT_TRUE(borrowed.mirrorX);
  EXPECT_FALSE(borrowed.mirrorY);
  EXPECT_EQ(borrowed.technique, "terrain_mirror_x");
  EXPECT_EQ(t->GetSector(7, 2).diffuse->GetData()[0], (2 * 16 + 7 + 1) & 0xFF);
  EXPECT_FALSE(t->GetStreamer().IsPaused());

  // Turning away from column 0 frees slots: (8, 2) gets its own texture and the plain look.
  t->UpdateVisibility(View(1, 0, 8, 2));
  t->FinishPendingTiles();
  EXPECT_EQ(borrowed.technique, "terrain");
  EXPECT_FALSE(borrowed.mirrorX);
  EXPECT_EQ(borrowed.diffuse->GetData()[0], (2 * 16 + 8 + 1) & 0xFF);
  EXPECT_EQ(t->GetSector(0, 0).diffuse, t->GetDefaultTexture());  // out of view: its slot is free
}

// A view of 27 sectors jumps to another one earlier in scan order (and back, and sideways):
// the sectors that left the view free their slots before the new ones ask, so in the very pass
// of the jump 26 sectors hold their own tile and the 27th borrows; none shows the default.
TEST_F(TerrainDisplay, AViewJumpKeepsEveryVisibleTileBound) {
  std::vector<int> tiles;
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) tiles.push_back(y * 16 + x);
  auto t = Game(tiles);
  const std::vector<std::vector<eng::Vec4>> views = {View(0, 6, 8, 8), View(0, 0, 8, 2), View(0, 3, 8, 5),
                                                     View(0, 0, 8, 2), View(0, 6, 8, 8)};
  for (size_t v = 0; v < views.size(); ++v) {
    t->UpdateVisibility(views[v]);
    ASSERT_EQ(CountVisible(*t), 27);
    int own = 0;
    int borrowed = 0;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        const BaseTerrainSector& s = t->GetSector(x, y);
        if (!s.visible) continue;
        EXPECT_NE(s.diffuse, t->GetDefaultTexture()) << "view " << v << ": " << x << "," << y;
        const FloorTile& tile = t->GetStreamer().GetTile(y * 16 + x);
        if (tile.slot != nullptr && s.diffuse == tile.slot->diffuse) ++own; else ++borrowed;
      }
    }
    EXPECT_EQ(own, 26) << "view " << v;
    EXPECT_EQ(borrowed, 1) << "view " << v;
    t->FinishPendingTiles();
  }
}

TEST_F(TerrainDisplay, BorrowedTexturesAlternateTheirMirroring) {
  // Only tile (1, 0) has data; every sector is visible.
  auto t = Game({1});
  t->UpdateVisibility({});
  EXPECT_EQ(CountVisible(*t), 256);
  const FloorTextureRef own = t->GetSector(1, 0).diffuse;
  ASSERT_NE(own, t->GetDefaultTexture());
  // Row 0 borrows along the row; every other row along its column from row 0.
  const std::vector<std::tuple<int, int, const char*>> cases = {
      {1, 0, "terrain"},           {0, 0, "terrain_mirror_x"}, {2, 0, "terrain_mirror_x"},
      {3, 0, "terrain"},           {15, 0, "terrain"},         {14, 0, "terrain_mirror_x"},
      {1, 1, "terrain_mirror_y"},  {1, 2, "terrain"},          {0, 1, "terrain_mirror_xy"},
      {0, 2, "terrain_mirror_x"},  {2, 15, "terrain_mirror_xy"}, {3, 7, "terrain_mirror_y"},
  };
  for (const auto& [x, y, technique] : cases) {
    const BaseTerrainSector& s = t->GetSector(x, y);
    EXPECT_EQ(s.technique, technique) << x << "," << y;
    EXPECT_EQ(s.diffuse, own) << x << "," << y;
    EXPECT_FALSE(s.noOwnTexture);
  }
}

TEST_F(TerrainDisplay, WithoutATexturedNeighbourInViewTheDefaultsStay) {
  auto t = Game({1});
  t->UpdateVisibility(View(5, 5, 6, 6));
  EXPECT_EQ(CountVisible(*t), 4);
  for (int y = 5; y <= 6; ++y) {
    for (int x = 5; x <= 6; ++x) {
      EXPECT_EQ(t->GetSector(x, y).diffuse, t->GetDefaultTexture());
      EXPECT_EQ(t->GetSector(x, y).normal, t->GetNeutralNormal());
      EXPECT_EQ(t->GetSector(x, y).technique, "terrain");
    }
  }
  // A failed load leaves every sector with the defaults.
  EXPECT_FALSE(t->LoadFloorTextures(Path("missing.kft").c_str()));
  t->UpdateVisibility({});
  EXPECT_EQ(t->GetSector(1, 0).diffuse, t->GetDefaultTexture());
}

TEST_F(TerrainDisplay, LostVideoResourcesComeBack) {
  auto t = Game({0, 1});
  t->UpdateVisibility(View(0, 0, 1, 0));
  t->FinishPendingTiles();
  const std::vector<uint8_t> before = t->GetSector(1, 0).diffuse->GetData();
  t->ReleaseDeviceResources();
  EXPECT_TRUE(t->GetSector(1, 0).GetVertices().empty());
  EXPECT_EQ(t->GetSector(1, 0).diffuse, t->GetDefaultTexture());
  EXPECT_EQ(t->GetStreamer().GetSlot(0).diffuse, nullptr);
  int refreshed = 0;
  t->SetHeightRefresh([&] { ++refreshed; });
  t->RestoreDeviceResources();
  EXPECT_EQ(refreshed, 1);
  EXPECT_EQ(t->GetSector(1, 0).GetVertices().size(), 289u);
  // One frame later the game shows the same tiles again.
  t->UpdateVisibility(View(0, 0, 1, 0));
  t->FinishPendingTiles();
  EXPECT_EQ(t->GetSector(1, 0).diffuse->GetData(), before);

  // The editor reloads its file.
  BaseTerrain editor(false, nullptr);
  editor.SetMode(TerrainMode::kEditor);
  ASSERT_TRUE(editor.LoadFloorTextures(Path("map.kft").c_str()));
  EXPECT_EQ(editor.GetSector(1, 0).diffuse->GetData()[5], 2);
  editor.ReleaseDeviceResources();
  EXPECT_EQ(editor.GetSector(1, 0).diffuse, editor.GetDefaultTexture());
  editor.RestoreDeviceResources();
  ASSERT_NE(editor.GetSector(1, 0).diffuse, editor.GetDefaultTexture());
  EXPECT_EQ(editor.GetSector(1, 0).diffuse->GetData()[5], 2);
  EXPECT_EQ(editor.GetSector(5, 5).diffuse, editor.GetDefaultTexture());
}

TEST(TerrainShaders, ParametersAndTechniques) {
  BaseTerrain t(false, nullptr);
  EXPECT_EQ(t.GetShaderParameters(), "specexp=0.0000;specmul=1.0000");
  t.SetSpecular(12.5f, 0.25f);  // stored; applied at once only in the editor
  EXPECT_EQ(t.GetShaderParameters(), "specexp=0.0000;specmul=1.0000");
  t.ApplyShaderParameters();
  EXPECT_EQ(t.GetShaderParameters(), "specexp=12.5000;specmul=0.2500");
  t.SetMode(TerrainMode::kEditor);
  t.SetSpecular(3.0f, 2.0f);
  EXPECT_EQ(t.GetShaderParameters(), "specexp=3.0000;specmul=2.0000");
  t.GetSector(2, 2).technique = "terrain_mirror_y";
  t.GetSector(2, 2).mirrorY = true;
  t.ApplyShaderParameters();
  EXPECT_EQ(t.GetSector(2, 2).technique, "terrain");
  EXPECT_FALSE(t.GetSector(2, 2).mirrorY);
  t.SetSectorMasks();
  EXPECT_EQ(t.GetSector(15, 15).visibleMask, 1u);
  // The editor's pause while the decal tools are active collects marks without rebuilding.
  t.AssignTileTextures(true);
  EXPECT_TRUE(t.GetStreamer().IsPaused());
  t.MarkTilesDirty({0, 0, 0}, {10, 10, 0});
  EXPECT_TRUE(t.GetStreamer().IsTileDirty(8 * 16 + 8));
  t.AssignTileTextures(false);
  EXPECT_FALSE(t.GetStreamer().IsPaused());
  EXPECT_FALSE(t.GetStreamer().IsTileDirty(8 * 16 + 8));
  EXPECT_NE(t.GetStreamer().GetTile(8 * 16 + 8).flags & FloorTile::kRebuild, 0);
}

}  // namespace
