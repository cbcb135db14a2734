// The terrain in a window on a virtual display (ctest starts this program under zun_xvfb_run): the
// ground drawn by its host through the application's opaque-geometry hook, the floor tiles
// streamed as in a game and uploaded as DXT blocks at full size with their normal maps, and the
// sample map with boxes set down where the physics ground is. Pictures are saved beside the
// test's build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "baselib/cvar.h"
#include "baselib/devices.h"
#include "baselib/fsnative.h"
#include "engine/render/image.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "engine/render/technique.h"
#include "engine/render/texture.h"
#include "game/scene/terrain_host.h"
#include "game/scene/terrain_streamer.h"
#include "physics/physics_manager.h"
#include "tests/game/terrain/terrain_test_support.h"
#include "tests/support/window_test.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

// A box of the given half sizes standing on its bottom face (the model's origin), one colour.
std::shared_ptr<eng::Model> BoxModel(float hx, float hy, float hz, const float colour[3]) {
  auto model = std::make_shared<eng::Model>();
  model->SetName("box");
  eng::MeshData mesh;
  const eng::Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const eng::Vec3& n : normals) {
    // Two axes across the face, chosen so that the face winds counter-clockwise seen from out.
    const eng::Vec3 u = std::fabs(n.z) > 0.5f ? eng::Vec3{1, 0, 0} : eng::Vec3{0, 0, 1};
    const eng::Vec3 v = eng::Vec3{n.y * u.z - n.z * u.y, n.z * u.x - n.x * u.z, n.x * u.y - n.y * u.x};
    const uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
    for (int k = 0; k < 4; ++k) {
      const float su = (k == 1 || k == 2) ? 1.0f : -1.0f;
      const float sv = (k >= 2) ? 1.0f : -1.0f;
      eng::Vertex vertex;
      const eng::Vec3 p = n + u * su + v * sv;
      vertex.position = {p.x * hx, p.y * hy, p.z * hz + hz};
      vertex.normal = n;
      mesh.vertices.push_back(vertex);
    }
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.indices.push_back(first + i);
  }
  mesh.subMeshes.push_back({0, static_cast<int>(mesh.indices.size()), 0});
  mesh.ComputeBounds();
  model->GetMeshes().push_back(std::move(mesh));
  eng::Material material;
  material.name = "box";
  for (int k = 0; k < 3; ++k) material.baseColor[k] = colour[k];
  material.doubleSided = true;
  model->GetMaterials().push_back(std::move(material));
  model->UpdateBounds();
  return model;
}

class TerrainRender : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under zun_xvfb_run";
    UseWindow(kWidth, kHeight);
    start_shadowdetail.SetInt(2);
    if (BLCVar* detail = BLCVarManager::GetInstance()->Find("start_lightingdetail")) {
      previousDetail = detail->GetInt();
      detail->SetInt(4);  // floor tiles get their normal maps
    }
    ASSERT_NO_FATAL_FAILURE(StartRenderer());
    physics = std::make_unique<PhysicsManager>(nullptr);
    host = std::make_unique<TerrainHost>(&app.GetCallbacks().OnRenderHook, true, physics.get());
  }

  void TearDown() override {
    boxes.clear();
    host.reset();
    physics.reset();
    CloseWindow();
    if (BLCVar* detail = BLCVarManager::GetInstance()->Find("start_lightingdetail")) detail->SetInt(previousDetail);
  }

  void Look(const eng::Vec3& eye, const eng::Vec3& at) {
    const float position[4] = {0, 0, 0, 1};
    const float direction[4] = {-0.5f, 0.4f, -0.75f, 1};
    setup->GetTimeOfDay()->SetSunState(0.5f, position, direction, 0, 0, 0);
    setup->GetRendererNode()->SetSkyColor({120, 160, 215, 255});
    app.GetMainCamera().Set(eng::LookAtRotation(at - eye), eye);
  }

  // A frame as the application runs it: the visibility pass for the main view, the tiles, then
  // the picture.
  eng::Image GameFrame() {
    host->Update(&app.GetMainContext());
    host->FinishFrame();
    return Frame();
  }

  // The first ground under (x, y) in the physics world; -1e9 for none.
  float PhysicsGround(float x, float y) {
    PhysicsRayHit hit;
    if (!physics->RayCast({x, y, 5000.0f}, {x, y, -5000.0f}, hit)) return -1.0e9f;
    return hit.position.z;
  }

  FSDeviceLocal local;
  int previousDetail = 3;
  std::unique_ptr<PhysicsManager> physics;
  std::unique_ptr<TerrainHost> host;
  std::vector<std::unique_ptr<eng::ModelEntity>> boxes;
};

TEST_F(TerrainRender, HillsWithStreamedFloorTilesRender) {
  // Rolling hills around a valley through the origin.
  const int n = 257;
  const std::vector<uint16_t> heights = terraintest::HeightsOver(n, [](float x, float y) {
    return 20000.0f + 6000.0f * std::sin(x / 1400.0f) * std::cos(y / 1700.0f) + std::fabs(x) * 0.6f;
  });
  const std::string floor = rendertest::BuildMedia() + "maps/sample_terrain.kft";
  ASSERT_TRUE(host->SetMap(heights, n, n, FSWideFromNative(floor.c_str()).c_str())) << floor;
  BaseTerrain& terrain = host->GetTerrain();
  terrain.UpdateVisibility({});  // everything in view
  terrain.FinishPendingTiles();
  EXPECT_EQ(terrain.GetSector(8, 8).technique, "terrain");
  EXPECT_EQ(terrain.GetSector(5, 8).technique, "terrain");  // two away from its donor (7, 8)
  EXPECT_EQ(terrain.GetSector(6, 8).technique, "terrain_mirror_x");
  EXPECT_EQ(terrain.GetSector(9, 8).technique, "terrain_mirror_x");

  Look({-2600, -3400, 2400}, {300, 600, -700});
  GameFrame();
  const eng::Image image = GameFrame();
  ASSERT_TRUE(image.SavePng(ZUN_TEST_OUTPUT "/terrain.png"));
  const TerrainDisplay& display = host->GetDisplay();
  EXPECT_GT(display.GetStats().sectorsDrawn, 8);
  // The own tile in view is on the card at full size, as DXT blocks, with a DXT normal map.
  const BaseTerrainSector& own = terrain.GetSector(8, 8);
  const eng::Texture* diffuse = display.FindTexture(own.diffuse.get());
  ASSERT_NE(diffuse, nullptr);
  EXPECT_EQ(diffuse->GetWidth(), 1024);
  EXPECT_EQ(diffuse->GetFormat(), eng::TextureFormat::Dxt5);
  EXPECT_TRUE(diffuse->IsUploadedCompressed() || !eng::IsS3tcUploadAvailable());
  ASSERT_NE(own.normal, terrain.GetNeutralNormal());
  const eng::Texture* normal = display.FindTexture(own.normal.get());
  ASSERT_NE(normal, nullptr);
  EXPECT_EQ(normal->GetFormat(), eng::TextureFormat::Dxt1);
  ASSERT_NE(display.FindTechnique("terrain_mirror_xy"), nullptr);
  EXPECT_TRUE(display.FindTechnique("terrain")->IsUsable());

  // The lower half of the picture is ground: green meadow, not sky.
  int greenish = 0;
  for (int y = kHeight / 2; y < kHeight; y += 8) {
    for (int x = 0; x < kWidth; x += 8) {
      const eng::Color c = image.GetPixel(x, y);
      greenish += (c.g > c.b && c.g >= c.r) ? 1 : 0;
    }
  }
  EXPECT_GT(greenish, (kWidth / 8) * (kHeight / 16) / 2) << "see " << ZUN_TEST_OUTPUT "/terrain.png";

  // Close up over the gravel track, for the eye: the tiles at their full 1024 texels.
  Look({60, -260, -520}, {260, 60, -760});
  GameFrame();
  ASSERT_TRUE(GameFrame().SavePng(ZUN_TEST_OUTPUT "/terrain_close.png"));
}

// A ground picture lands where its pixels say: the 1024 x 1024 picture lies on the four tiles
// round the origin at 4 world units a pixel, its column 0 at x = -2048 and its top row at
// y = 2048 (north up). Two marked squares in two different tiles, written through the editor's
// import and the floor file as the tools make them, are seen at their ground spots in the game's
// streamed drawing, and not where a picture turned upside down or flipped left to right in its
// tile or across the tiles would put them.
TEST_F(TerrainRender, MarkedPixelsOfTheGroundPictureLandAtTheirGroundSpots) {
  constexpr int kSide = 1024;
  struct Mark {
    int column, row;  // the square's first pixel, row counted from the picture's top
    uint8_t blue, green, red;
  };
  const Mark marks[] = {{600, 200, 20, 20, 230}, {200, 700, 230, 40, 20}};
  constexpr int kMarkSide = 32;
  std::string tga = terraintest::TgaHeader(2, kSide, kSide, 32, 0, 0, 0, 0, true);
  tga.reserve(tga.size() + static_cast<size_t>(kSide) * kSide * 4);
  for (int row = 0; row < kSide; ++row) {
    for (int column = 0; column < kSide; ++column) {
      uint8_t pixel[4] = {128, 128, 128, 255};
      for (const Mark& m : marks) {
        if (column >= m.column && column < m.column + kMarkSide && row >= m.row && row < m.row + kMarkSide) {
          pixel[0] = m.blue;
          pixel[1] = m.green;
          pixel[2] = m.red;
        }
      }
      tga.append(reinterpret_cast<const char*>(pixel), 4);
    }
  }
  const std::string picture = ZUN_TEST_OUTPUT "/marked_ground.tga";
  const std::string floor = ZUN_TEST_OUTPUT "/marked_ground.kft";
  {
    std::ofstream out(picture, std::ios::binary);
    out.write(tga.data(), static_cast<std::streamsize>(tga.size()));
    ASSERT_TRUE(out.good()) << picture;
  }
  {
    TerrainTextureStreamer editor(false);
    editor.SetMode(TerrainMode::kEditor);
    ASSERT_TRUE(editor.ImportBaseTexture(FSWideFromNative(picture.c_str()).c_str()));
    ASSERT_TRUE(editor.SaveFloorTextures(FSWideFromNative(floor.c_str()).c_str()));
  }
  const int n = 257;
  const std::vector<uint16_t> heights = terraintest::HeightsOver(n, [](float, float) { return 20000.0f; });
  ASSERT_TRUE(host->SetMap(heights, n, n, FSWideFromNative(floor.c_str()).c_str())) << floor;
  BaseTerrain& terrain = host->GetTerrain();
  float ground = 0.0f;
  ASSERT_TRUE(terrain.GetSector(8, 8).GetSurfaceHeight(0.0f, 0.0f, ground));

  Look({-400, -2600, ground + 3800}, {-400, 200, ground});
  GameFrame();
  const eng::Image image = GameFrame();
  ASSERT_TRUE(image.SavePng(ZUN_TEST_OUTPUT "/marked_ground.png"));
  // The colour of the ground drawn at a world spot: which mark's colour, or none.
  const auto markAt = [&](float x, float y) -> int {
    int px = 0, py = 0;
    Project({x, y, ground}, px, py);
    EXPECT_TRUE(px >= 0 && py >= 0 && px < kWidth && py < kHeight) << x << "," << y << " out of the picture";
    if (px < 0 || py < 0 || px >= kWidth || py >= kHeight) return -1;
    const eng::Color c = image.GetPixel(px, py);
    if (c.r > c.g + 60 && c.r > c.b + 60) return 0;
    if (c.b > c.g + 60 && c.b > c.r + 60) return 1;
    return -1;
  };
  for (int i = 0; i < 2; ++i) {
    const Mark& m = marks[i];
    const float x = -2048.0f + 4.0f * (static_cast<float>(m.column) + kMarkSide / 2.0f);
    const float y = 2048.0f - 4.0f * (static_cast<float>(m.row) + kMarkSide / 2.0f);
    // Where a tile turned upside down, flipped left to right, or the whole picture so, puts it.
    const float tileY = y >= 0.0f ? 0.0f : -2048.0f;
    const float tileX = x >= 0.0f ? 0.0f : -2048.0f;
    EXPECT_EQ(markAt(x, y), i) << "mark " << i << " not at " << x << "," << y << "; see "
                               << ZUN_TEST_OUTPUT "/marked_ground.png";
    EXPECT_NE(markAt(x, 2.0f * tileY + 2048.0f - y), i) << "mark " << i << " upside down in its tile";
    EXPECT_NE(markAt(2.0f * tileX + 2048.0f - x, y), i) << "mark " << i << " flipped in its tile";
    EXPECT_NE(markAt(x, -y), i) << "mark " << i << " upside down across the tiles";
  }
}

// The sample map: its 256 x 256 heights and floor file, read as the application reads them, and
// boxes set down at the physics ground. Each box's bottom lies on the drawn surface within a
// unit, and the picture shows them standing on the ground.
TEST_F(TerrainRender, SampleMapBoxesRestOnTheDrawnGround) {
  std::vector<uint16_t> heights;
  int width = 0;
  int height = 0;
  std::string error;
  const std::string base = rendertest::BuildMedia() + "maps/sample256";
  ASSERT_TRUE(TerrainHost::ReadHeightMap(FSWideFromNative((base + ".heights").c_str()).c_str(), heights, width, height, error))
      << error;
  ASSERT_EQ(width, 256);
  ASSERT_EQ(height, 256);
  ASSERT_TRUE(host->SetMap(heights, width, height, FSWideFromNative((base + ".kft").c_str()).c_str()));

  const float red[3] = {0.85f, 0.2f, 0.15f};
  const float yellow[3] = {0.95f, 0.8f, 0.2f};
  auto crate = BoxModel(60.0f, 60.0f, 60.0f, red);
  auto pallet = BoxModel(90.0f, 45.0f, 25.0f, yellow);
  const std::vector<std::pair<float, float>> spots = {
      {-900, -300}, {-500, 500}, {0, 0}, {400, -650}, {800, 300}, {1300, 900}, {-1400, 1100}, {1700, -500}};
  BaseTerrain& terrain = host->GetTerrain();
  for (size_t i = 0; i < spots.size(); ++i) {
    const auto [x, y] = spots[i];
    const float ground = PhysicsGround(x, y);
    ASSERT_GT(ground, -1.0e8f) << x << "," << y;
    const BaseTerrainSector& sector =
        terrain.GetSector(static_cast<int>((x + 16384.0f) / 2048.0f), static_cast<int>((y + 16384.0f) / 2048.0f));
    float drawn = 0.0f;
    ASSERT_TRUE(sector.GetSurfaceHeight(x, y, drawn));
    EXPECT_NEAR(drawn, ground, 1.0f) << "box " << i << " at " << x << "," << y;
    auto entity = std::make_unique<eng::ModelEntity>();
    entity->SetModel(i % 2 == 0 ? crate : pallet);
    entity->SetPosition({x, y, ground});
    entity->SetOrientation({static_cast<float>(i) * 23.0f, 0.0f, 0.0f});
    boxes.push_back(std::move(entity));
  }

  Look({-2300, -2600, 900}, {200, 300, -600});
  GameFrame();
  const eng::Image image = GameFrame();
  ASSERT_TRUE(image.SavePng(ZUN_TEST_OUTPUT "/sample256_boxes.png"));
  EXPECT_GT(host->GetDisplay().GetStats().sectorsDrawn, 4);
  // Every box in view shows its colour at the middle of its front, and just below a box's
  // bottom lies ground, not sky.
  int seen = 0;
  for (size_t i = 0; i < boxes.size(); ++i) {
    const eng::Vec3 at = boxes[i]->GetPosition();
    int px = 0, py = 0;
    Project({at.x, at.y, at.z + 20.0f}, px, py);
    if (px < 2 || py < 2 || px >= kWidth - 2 || py >= kHeight - 6) continue;
    const eng::Color c = image.GetPixel(px, py);
    if (c.r > c.b + 40) ++seen;
    int gx = 0, gy = 0;
    Project({at.x, at.y, at.z - 2.0f}, gx, gy);
    const eng::Color below = image.GetPixel(gx, std::min(kHeight - 1, gy + 3));
    EXPECT_FALSE(below.b > below.g && below.b > below.r) << "sky under box " << i;
  }
  EXPECT_GE(seen, 4) << "see " << ZUN_TEST_OUTPUT "/sample256_boxes.png";
}

}  // namespace
