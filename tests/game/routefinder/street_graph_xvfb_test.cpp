// The street graph's debug drawing in the game's window on a virtual display (ctest starts this
// test under zun_xvfb_run): two level-crossing streets of the class "Freely accessible" and one
// street of another class, laid out in front of the camera, show red and orange edges, white
// node posts and, with `zq_rf_showstreetpos` on, the nodes' labels. A copy of the picture stays
// in the test's build folder. A program starts once per process, so this is one test.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/renderer_setup.h"
#include "app/shell_services.h"
#include "app/utility_engine.h"
#include "baselib/cvar.h"
#include "engine/render/device.h"
#include "engine/render/image.h"
#include "game/routefinder/street_graph.h"
#include "tests/app/in_process_game.h"
#include "tests/app/temp_home.h"
#include "tests/support/file_bytes.h"
#include "tests/support/router_scene.h"
#include "tests/support/in_process_game_window.h"

extern BLCVar zq_rf_showstreetpos;

namespace {

constexpr int kStreetGraphWidth = 640;
constexpr int kStreetGraphHeight = 480;

bool StreetGraphIsRed(const eng::Color& c) { return c.r > 180 && c.g < 60 && c.b < 60; }
bool IsOrange(const eng::Color& c) { return c.r > 180 && c.g > 110 && c.g < 200 && c.b < 60; }
bool StreetGraphIsWhite(const eng::Color& c) { return c.r > 200 && c.g > 200 && c.b > 200; }

TEST(StreetGraphDebugDraw, EdgesPostsAndLabelsShowInTheScreenshot) {
  apptest::TempHome home;
  GameApp app;
  ASSERT_NO_FATAL_FAILURE(testsupport::StartInProcessGame(home, app, kStreetGraphWidth, kStreetGraphHeight));

  // In front of the camera: x forward, y left, z up. The streets lie on level ground at 0 where
  // the line of sight meets it (the camera looks down).
  const eng::Vec3 eye = app.GetMainCamera().GetPosition();
  const eng::Mat3 view = app.GetMainCamera().GetRotation();
  eng::Vec3 forward = view.Column(0), left = view.Column(1);
  forward.z = 0.0f;
  left.z = 0.0f;
  forward = forward * (1.0f / forward.Length());
  left = left * (1.0f / left.Length());
  const eng::Vec3 sight = view.Column(0);
  ASSERT_LT(sight.z, -0.1f) << "the camera looks down";
  const eng::Vec3 centre = eye + sight * (eye.z / -sight.z);
  auto at = [&](float l, float f) { return centre + left * (3.0f * l) + forward * (3.0f * f); };

  routertest::RouterScene scene;
  scene.terrain = [](float, float) { return -500.0f; };  // far below: the nodes are not lifted
  const TerrainClass* road = scene.AddClass("Freely accessible", 1.0f);
  const TerrainClass* track = scene.AddClass("Track", 1.0f);
  scene.AddStreet(1, {at(300, -100), at(-200, -100)}, 0, road);  // 1,500 long: two pieces
  scene.AddStreet(2, {at(0, -250), at(0, 150)}, 0, road);
  scene.AddStreet(3, {at(0, 150), at(250, 250)}, 0, track);
  ERouterStreetGraph graph;
  for (int32_t id = 1; id <= 3; ++id) graph.AddStreet(id, true);
  EXPECT_EQ(graph.GetNodeCount(), 8);  // both long streets split in two, one crossing

  zq_rf_showstreetpos.SetBool(true);
  for (int frame = 0; frame < 3; ++frame) {
    graph.DebugDraw();
    ASSERT_TRUE(app.Run());
  }
  graph.DebugDraw();
  TakeScreenshot(1.0f);
  ASSERT_TRUE(app.Run());
  zq_rf_showstreetpos.SetBool(false);
  float cx = 0, cy = 0, tx = 0, ty = 0;
  ASSERT_TRUE(MainViewProject(at(0, -100), cx, cy));
  ASSERT_TRUE(MainViewProject(at(125, 200), tx, ty));
  app.Shutdown();

  const std::vector<std::filesystem::path> found = home.Pictures();
  ASSERT_EQ(found.size(), 1u);
  const auto bytes = testsupport::ReadFileBytes<std::vector<std::uint8_t>>(found.front()).value_or(std::vector<std::uint8_t>());
  eng::Image picture;
  std::string error;
  ASSERT_TRUE(picture.Decode(bytes.data(), bytes.size(), error)) << error;
  std::error_code ignored;
  std::filesystem::copy_file(found.front(), std::filesystem::path(ZUN_TEST_OUTPUT) / "street_graph_debug_draw.png",
                             std::filesystem::copy_options::overwrite_existing, ignored);
  ASSERT_EQ(picture.GetWidth(), kStreetGraphWidth);

  const int x = static_cast<int>(cx), y = static_cast<int>(cy);
  // The crossing: red edges around it, its post and label in white.
  EXPECT_GT(apptest::CountPixels(picture, &StreetGraphIsRed, x - 120, y - 60, x + 120, y + 60), 100);
  EXPECT_GT(apptest::CountPixels(picture, &StreetGraphIsWhite, x - 20, y - 80, x + 120, y + 10), 10);
  // The track street in orange.
  const int ox = static_cast<int>(tx), oy = static_cast<int>(ty);
  EXPECT_GT(apptest::CountPixels(picture, &IsOrange, ox - 40, oy - 40, ox + 40, oy + 40), 20);
}

}  // namespace
