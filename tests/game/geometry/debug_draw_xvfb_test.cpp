// The debug drawing of polygons and oriented boxes in the game's window on a virtual display
// (ctest starts this test under zun_xvfb_run): a polygon with its point markers and index labels
// and a turned box, drawn in front of the camera through the engine's 3D lines and messages,
// show up in a screenshot of the frame. A copy of the picture stays in the test's build folder.
// A program starts once per process, so this is one test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/app_hooks.h"
#include "app/game_app.h"
#include "app/renderer_setup.h"
#include "app/shell_services.h"
#include "app/utility_engine.h"
#include "baselib/system.h"
#include "engine/events.h"
#include "engine/render/device.h"
#include "engine/render/image.h"
#include "game/scene/oriented_box.h"
#include "game/scene/polygon.h"
#include "tests/app/in_process_game.h"
#include "tests/app/temp_home.h"
#include "tests/support/file_bytes.h"
#include "tests/support/in_process_game_window.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

bool IsGreen(const eng::Color& c) { return c.g > 180 && c.r < 90 && c.b < 90; }
bool IsMagenta(const eng::Color& c) { return c.r > 180 && c.b > 180 && c.g < 90; }
bool IsBlue(const eng::Color& c) { return c.b > 180 && c.r < 150 && c.g < 150; }
bool IsWhite(const eng::Color& c) { return c.r > 200 && c.g > 200 && c.b > 200; }

TEST(GeometryDebugDraw, PolygonMarkersLabelsAndTurnedBoxShowInTheScreenshot) {
  apptest::TempHome home;
  GameApp app;
  ASSERT_NO_FATAL_FAILURE(testsupport::StartInProcessGame(home, app, kWidth, kHeight));

  // In front of the camera, across its view: x forward, y left, z up.
  const eng::Vec3 eye = app.GetMainCamera().GetPosition();
  const eng::Mat3 view = app.GetMainCamera().GetRotation();
  const eng::Vec3 forward = view.Column(0), left = view.Column(1), up = view.Column(2);
  const eng::Vec3 centre = eye + forward * 500.0f;
  Polygon polygon;
  polygon.mRecordUndo = false;
  polygon.mColor = {0, 255, 0, 255};
  for (const auto& [l, u] : {std::pair{220.0f, -100.0f}, std::pair{20.0f, -100.0f}, std::pair{20.0f, 110.0f},
                             std::pair{220.0f, 110.0f}})
    polygon.AddPoint(centre + left * l + up * u, false);
  polygon.SetPointSelected(polygon.GetPoint(2), true);
  const OrientedBox box({60, 40, 40}, centre - left * 160.0f,
                        view * eng::Mat3{{0.8660254f, -0.5f, 0, 0.5f, 0.8660254f, 0, 0, 0, 1}});

  for (int frame = 0; frame < 3; ++frame) {
    polygon.DebugDraw(true);
    box.DebugDraw(255, 0, 255, 2.0f);
    ASSERT_TRUE(app.Run());
  }
  polygon.DebugDraw(true);
  box.DebugDraw(255, 0, 255, 2.0f);
  TakeScreenshot(1.0f);
  ASSERT_TRUE(app.Run());
  // Where the points and the box landed.
  std::vector<std::pair<float, float>> points;
  for (int i = 0; i < 4; ++i) {
    float x = 0, y = 0;
    ASSERT_TRUE(MainViewProject(polygon.GetPoint(i)->Position(), x, y));
    points.emplace_back(x, y);
  }
  float boxX = 0, boxY = 0;
  ASSERT_TRUE(MainViewProject(box.GetCentre(), boxX, boxY));
  app.Shutdown();

  eng::Image picture;
  std::string error;
  const std::filesystem::path keep = std::filesystem::path(ZUN_TEST_OUTPUT) / "geometry_debug_draw.png";
  ASSERT_TRUE(apptest::LoadScreenshot(home, keep, picture, error)) << error;
  ASSERT_EQ(picture.GetWidth(), kWidth);

  // The green edges between the points, the blue marker of the selected point, white markers
  // and index labels at the others, and the magenta box around its centre.
  const int ax = static_cast<int>(points[0].first), ay = static_cast<int>(points[0].second);
  const int cx = static_cast<int>(points[2].first), cy = static_cast<int>(points[2].second);
  const int midX = (ax + static_cast<int>(points[1].first)) / 2;
  EXPECT_GT(apptest::CountPixels(picture, &IsGreen, midX - 10, ay - 4, midX + 10, ay + 4), 3);
  EXPECT_GT(apptest::CountPixels(picture, &IsBlue, cx - 25, cy - 25, cx + 25, cy + 25), 50);
  // Inside the blue marker of the selected point only its label "2" is white.
  EXPECT_GT(apptest::CountPixels(picture, &IsWhite, cx, cy, cx + 14, cy + 18), 5);
  for (int i : {0, 1, 3}) {
    SCOPED_TRACE(i);
    const int px = static_cast<int>(points[static_cast<size_t>(i)].first);
    const int py = static_cast<int>(points[static_cast<size_t>(i)].second);
    EXPECT_GT(apptest::CountPixels(picture, &IsWhite, px - 30, py - 30, px + 30, py + 30), 20);
  }
  EXPECT_GT(apptest::CountPixels(picture, &IsMagenta, static_cast<int>(boxX) - 120, static_cast<int>(boxY) - 120,
                  static_cast<int>(boxX) + 120, static_cast<int>(boxY) + 120), 100);
  EXPECT_EQ(apptest::CountPixels(picture, &IsMagenta, static_cast<int>(boxX) - 8, static_cast<int>(boxY) - 8,
                  static_cast<int>(boxX) + 8, static_cast<int>(boxY) + 8), 0);  // only the edges
}

}  // namespace
