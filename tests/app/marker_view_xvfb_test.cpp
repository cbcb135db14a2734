// The destruction markers' view test in the running program on the freeplay tests' base map
// ("Tests/fp_base"), shown in this process once in a window (ctest starts this program under
// zun_xvfb_run) and once with ZUN_HEADLESS=1. Positions are laid out from the main view the
// frame used (its position, axes and field of view): on the view axis, and 0.19 and 0.21 of the
// screen's width or height beyond each edge, where the markers' margin of a fifth of the screen
// lies between them, and one behind the camera. Both runs answer the same table: the real
// window's projection and the headless one agree on the margin.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "app/game_app.h"
#include "game/freeplay/destruction_marker.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "tests/app/headless_game.h"
#include "tests/app/in_process_game.h"
#include "tests/app/temp_home.h"

namespace {

constexpr int kMarkerViewWidth = 1024;
constexpr int kMarkerViewHeight = 768;

struct MarkerViewCase {
  const char* name;
  float across;  // screen widths beyond the left (negative) or right (positive) edge
  float down;    // screen heights beyond the top (negative) or bottom (positive) edge
  bool behind;   // behind the camera
  bool inView;
};

const MarkerViewCase kMarkerViewCases[] = {
    {"middle", 0.0f, 0.0f, false, true},
    {"0.19 left", -0.19f, 0.0f, false, true},
    {"0.21 left", -0.21f, 0.0f, false, false},
    {"0.19 right", 0.19f, 0.0f, false, true},
    {"0.21 right", 0.21f, 0.0f, false, false},
    {"0.19 above", 0.0f, -0.19f, false, true},
    {"0.21 above", 0.0f, -0.21f, false, false},
    {"0.19 below", 0.0f, 0.19f, false, true},
    {"0.21 below", 0.0f, 0.21f, false, false},
    {"behind", 0.0f, 0.0f, true, false},
};

// The world point 3000 units in front of the view whose screen position lies `beyond` of the
// screen past an edge along one axis: the screen's half extent spans tan(fov / 2) of the depth,
// so the edge plus `beyond` of the whole screen is (1 + 2 * beyond) of it.
eng::Vec3 MarkerViewPoint(const SceneMainView& view, const MarkerViewCase& c) {
  const float depth = 3000.0f;
  const eng::Vec3 forward = view.rotation.Column(0);
  const eng::Vec3 left = view.rotation.Column(1);
  const eng::Vec3 up = view.rotation.Column(2);
  const auto share = [](float beyond) { return beyond == 0.0f ? 0.0f : std::copysign(1.0f + 2.0f * std::fabs(beyond), beyond); };
  const float halfX = std::tan(0.5f * view.fovX * eng::kDegToRad);
  const float halfY = std::tan(0.5f * view.fovY * eng::kDegToRad);
  // Right is minus left; down is minus up.
  const eng::Vec3 aside = left * (-share(c.across) * halfX) + up * (-share(c.down) * halfY);
  return view.position + (forward * (c.behind ? -1.0f : 1.0f) + aside) * depth;
}

void ExpectTheMarkerMarginTable(bool headless) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  ASSERT_TRUE(apptest::PrepareInProcessGame(home, kMarkerViewWidth, kMarkerViewHeight));
  if (headless) apptest::PrepareHeadlessGame(home);

  GameApp app;
  ASSERT_TRUE(app.Init(LaunchMode::Game, "Tests/fp_base")) << app.GetLastError();
  ASSERT_NE(EScene::Get(), nullptr);
  ASSERT_GT(EScene::Get()->GetGenericObjectCount(), 0) << "the base map was not loaded";
  for (int frame = 0; frame < 5; ++frame) ASSERT_TRUE(app.Run());
  SceneMainView view;
  ASSERT_TRUE(GetSceneApplication().GetMainView(view));
  float width = 0.0f, height = 0.0f;
  GetSceneApplication().GetScreenSize(width, height);
  EXPECT_EQ(width, static_cast<float>(kMarkerViewWidth));
  EXPECT_EQ(height, static_cast<float>(kMarkerViewHeight));
  for (const MarkerViewCase& c : kMarkerViewCases) {
    const eng::Vec3 at = MarkerViewPoint(view, c);
    EXPECT_EQ(EDestructionMarker::IsPositionInView(eng::Vec4{at.x, at.y, at.z, 1.0f}), c.inView)
        << c.name << (headless ? " (headless)" : " (window)");
  }
  app.Shutdown();
}

TEST(MarkerView, InTheWindowMarkersJustInsideAndOutsideTheMarginsAnswerByTheTable) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under zun_xvfb_run";
  ExpectTheMarkerMarginTable(false);
}

TEST(MarkerView, HeadlessMarkersJustInsideAndOutsideTheMarginsAnswerByTheSameTable) {
  ExpectTheMarkerMarginTable(true);
}

}  // namespace
