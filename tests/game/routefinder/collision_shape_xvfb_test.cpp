// The debug drawing of the route finder's collision shapes in the game's window on a virtual
// display (ctest starts this test under zun_xvfb_run): a highlighted area with its class name and
// a highlighted turned box with its ground outline, drawn in front of the camera through the
// engine's lines and 3D texts, show up in a screenshot of the frame. A copy of the picture stays
// in the test's build folder. A program starts once per process, so this is one test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/renderer_setup.h"
#include "app/shell_services.h"
#include "app/utility_engine.h"
#include "engine/render/device.h"
#include "engine/render/image.h"
#include "game/routefinder/collision_shape.h"
#include "tests/app/in_process_game.h"
#include "tests/app/temp_home.h"
#include "tests/support/file_bytes.h"
#include "tests/support/in_process_game_window.h"
#include "tests/support/router_scene.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// The highlighted area's lines (255, 128, 128) and the highlighted box's edges (255, 0, 0).
bool IsPink(const eng::Color& c) { return c.r > 200 && c.g > 80 && c.g < 180 && c.b > 80 && c.b < 180; }
bool IsRed(const eng::Color& c) { return c.r > 180 && c.g < 60 && c.b < 60; }
bool IsYellow(const eng::Color& c) { return c.r > 180 && c.g > 180 && c.b < 80; }
bool IsWhite(const eng::Color& c) { return c.r > 200 && c.g > 200 && c.b > 200; }

TEST(CollisionShapeDebugDraw, AreaAndBoxShowInTheScreenshot) {
  apptest::TempHome home;
  GameApp app;
  ASSERT_NO_FATAL_FAILURE(testsupport::StartInProcessGame(home, app, kWidth, kHeight));

  // In front of the camera: x forward, y left, z up.
  const eng::Vec3 eye = app.GetMainCamera().GetPosition();
  const eng::Mat3 view = app.GetMainCamera().GetRotation();
  const eng::Vec3 forward = view.Column(0), left = view.Column(1), up = view.Column(2);
  const eng::Vec3 centre = eye + forward * 600.0f;

  routertest::RouterScene scene;
  const TerrainClass* meadow = scene.AddClass("Meadow", 1.0f);
  const eng::Vec3 areaCentre = centre + left * 170.0f - up * 60.0f;
  std::vector<eng::Vec3> points;
  for (const auto& [l, f] : {std::pair{-120.0f, -80.0f}, std::pair{120.0f, -80.0f}, std::pair{120.0f, 80.0f},
                             std::pair{-120.0f, 80.0f}}) {
    eng::Vec3 p = areaCentre + left * l + forward * f;
    p.z = areaCentre.z;
    points.push_back(p);
  }
  scene.AddArea(1, points, 120.0f, meadow);
  ECollisionVObject area(1);
  ECollisionBox box({60, 40, 40}, centre - left * 170.0f, view * eng::RotationZ(0.5f), {}, {}, -1, false);
  box.SetTerrainClass(meadow);

  for (int frame = 0; frame < 3; ++frame) {
    area.DebugDraw(true);
    box.DebugDraw(true);
    ASSERT_TRUE(app.Run());
  }
  area.DebugDraw(true);
  box.DebugDraw(true);
  TakeScreenshot(1.0f);
  ASSERT_TRUE(app.Run());
  eng::Vec3 middle = (points[0] + points[2]) * 0.5f;
  middle.z = (area.GetBoundsMin().z + area.GetBoundsMax().z) * 0.5f;
  float areaX = 0, areaY = 0, boxX = 0, boxY = 0;
  ASSERT_TRUE(MainViewProject(middle, areaX, areaY));
  ASSERT_TRUE(MainViewProject(box.GetBox().GetCentre(), boxX, boxY));
  app.Shutdown();

  const std::vector<std::filesystem::path> found = home.Pictures();
  ASSERT_EQ(found.size(), 1u);
  const auto bytes = testsupport::ReadFileBytes<std::vector<std::uint8_t>>(found.front()).value_or(std::vector<std::uint8_t>());
  eng::Image picture;
  std::string error;
  ASSERT_TRUE(picture.Decode(bytes.data(), bytes.size(), error)) << error;
  std::error_code ignored;
  std::filesystem::copy_file(found.front(), std::filesystem::path(ZUN_TEST_OUTPUT) / "collision_shape_debug_draw.png",
                             std::filesystem::copy_options::overwrite_existing, ignored);
  ASSERT_EQ(picture.GetWidth(), kWidth);

  const int ax = static_cast<int>(areaX), ay = static_cast<int>(areaY);
  const int bx = static_cast<int>(boxX), by = static_cast<int>(boxY);
  // The area's wide lines around its middle, its class name at the middle.
  EXPECT_GT(apptest::CountPixels(picture, &IsPink, ax - 160, ay - 160, ax + 160, ay + 160), 200);
  EXPECT_GT(apptest::CountPixels(picture, &IsWhite, ax - 40, ay - 15, ax + 60, ay + 20), 5);
  // The box's red edges and its yellow ground outline.
  EXPECT_GT(apptest::CountPixels(picture, &IsRed, bx - 150, by - 150, bx + 150, by + 150), 200);
  EXPECT_GT(apptest::CountPixels(picture, &IsYellow, bx - 150, by - 150, bx + 150, by + 150), 10);
  // Neither shape is drawn filled.
  EXPECT_EQ(apptest::CountPixels(picture, &IsRed, bx - 6, by - 6, bx + 6, by + 6), 0);
}

}  // namespace
