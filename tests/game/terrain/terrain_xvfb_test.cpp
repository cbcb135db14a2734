// The terrain in a window on a virtual display (ctest starts this program under xvfb-run): a
// map with hills, the sample floor file streamed as in a game (four tiles around the origin,
// every other visible sector borrowing a mirrored neighbour), drawn by the deferred renderer
// and saved as a picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/engine_app.h"
#include "app/renderer_setup.h"
#include "baselib/devices.h"
#include "baselib/fsnative.h"
#include "engine/render/image.h"
#include "engine/render/model_entity.h"
#include "game/scene/terrain_display.h"
#include "tests/render/render_test_support.h"
#include "tests/support/window_test.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

class TerrainRender : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under xvfb-run";
    UseWindow(kWidth, kHeight);
    start_shadowdetail.SetInt(2);
    ASSERT_NO_FATAL_FAILURE(StartRenderer());
  }

  void TearDown() override {
    display.reset();
    CloseWindow();
  }

  std::unique_ptr<TerrainDisplay> display;
};

TEST_F(TerrainRender, HillsWithStreamedFloorTilesRender) {
  FSDeviceLocal local;
  BaseTerrain terrain(true, nullptr);
  terrain.SetMode(TerrainMode::kGame);
  // Rolling hills around a valley through the origin.
  const int n = 257;
  std::vector<uint16_t> heights(static_cast<size_t>(n * n));
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      const float x = static_cast<float>(c) / 256.0f * 32768.0f - 16384.0f;
      const float y = 16384.0f - static_cast<float>(r) / 256.0f * 32768.0f;
      const float h = 20000.0f + 6000.0f * std::sin(x / 1400.0f) * std::cos(y / 1700.0f) + std::fabs(x) * 0.6f;
      heights[static_cast<size_t>(r * n + c)] = static_cast<uint16_t>(std::clamp(h, 0.0f, 65535.0f));
    }
  }
  terrain.SetHeights(heights.data(), n, n);
  const std::string floor = rendertest::BuildMedia() + "maps/sample_terrain.kft";
  ASSERT_TRUE(terrain.LoadFloorTextures(FSWideFromNative(floor.c_str()).c_str())) << floor;
  terrain.UpdateVisibility({});  // everything in view
  terrain.FinishPendingTiles();
  EXPECT_EQ(terrain.GetSector(8, 8).technique, "terrain");
  EXPECT_EQ(terrain.GetSector(5, 8).technique, "terrain");  // two away from its donor (7, 8)
  EXPECT_EQ(terrain.GetSector(6, 8).technique, "terrain_mirror_x");
  EXPECT_EQ(terrain.GetSector(9, 8).technique, "terrain_mirror_x");

  display = std::make_unique<TerrainDisplay>(256);
  display->Update(terrain);
  ASSERT_NE(display->GetEntity(8, 8), nullptr);
  EXPECT_TRUE(display->GetEntity(8, 8)->HasMesh());

  const float position[4] = {0, 0, 0, 1};
  const float direction[4] = {-0.5f, 0.4f, -0.75f, 1};
  setup->GetTimeOfDay()->SetSunState(0.5f, position, direction, 0, 0, 0);
  setup->GetRendererNode()->SetSkyColor({120, 160, 215, 255});
  const eng::Vec3 eye{-2600, -3400, 2400};
  app.GetMainCamera().Set(eng::LookAtRotation(eng::Vec3{300, 600, -700} - eye), eye);
  Frame();
  const eng::Image image = Frame();
  ASSERT_TRUE(image.SavePng(ZUN_TEST_OUTPUT "/terrain.png"));
  // The middle of the picture is ground: green meadow, not sky.
  int greenish = 0;
  for (int y = kHeight / 2; y < kHeight; y += 8) {
    for (int x = 0; x < kWidth; x += 8) {
      const eng::Color c = image.GetPixel(x, y);
      greenish += (c.g > c.b && c.g >= c.r) ? 1 : 0;
    }
  }
  EXPECT_GT(greenish, (kWidth / 8) * (kHeight / 16) / 2) << "see " << ZUN_TEST_OUTPUT "/terrain.png";
}

}  // namespace
