// The game with its HUD on the default map in a window of this process (ctest starts this test
// under zun_xvfb_run), a mission started on it and the drawn pointer (not the window's system
// pointer, so that the pictures show it): with the mouse resting in the middle of the window the
// camera stays; moved into the window's top-left corner, the camera scrolls forward and to the
// left and the pointer becomes the north-west arrow, its tip in the corner. The pictures stay in
// the test's build folder ("camera_edge_start.png", "camera_edge_corner.png").
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app_hooks.h"
#include "app/game_app.h"
#include "baselib/cvar.h"
#include "engine/events.h"
#include "engine/render/image.h"
#include "game/scene/camera_registry.h"
#include "game/session/game.h"
#include "gui/hud/hud_wiring.h"
#include "tests/app/default_mission_window.h"
#include "tests/app/drawn_frames.h"
#include "tests/app/in_process_game.h"
#include "tests/app/temp_home.h"
#include "ui/wiring.h"

namespace {

constexpr int kCameraEdgeWidth = 1024;
constexpr int kCameraEdgeHeight = 768;

// The scroll arrows' pale yellow (f0f0a0), which the lit map does not show in the corner.
bool CameraEdgeIsArrow(const eng::Color& c) {
  return std::abs(c.r - 240) < 24 && std::abs(c.g - 240) < 24 && std::abs(c.b - 160) < 30;
}

// The arrow lies in this corner of the window; its body has about a hundred pixels there.
constexpr int kCameraEdgeCorner = 32;
constexpr int kCameraEdgeArrowPixels = 30;

eng::Vec3 CameraEdgeLook(const EScene& scene) {
  const eng::Vec4 at = scene.mCamera->GetLookAtPoint();
  return {at.x, at.y, at.z};
}

TEST(CameraEdgeWindow, TheMouseInTheTopLeftCornerScrollsTheViewUnderTheNorthWestArrow) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under zun_xvfb_run";
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  ASSERT_TRUE(apptest::PrepareInProcessGame(home, kCameraEdgeWidth, kCameraEdgeHeight));
  // The drawn pointer, which the pictures show.
  BLCVar* hardwareCursor = BLCVarManager::GetInstance()->Find("ui_hardwarecursor");
  ASSERT_NE(hardwareCursor, nullptr);
  hardwareCursor->SetBool(false);
  setenv("ZUN_TEST_EXEC_MAP", "mission default/default", 1);
  InstallHudHooks(GetAppHooks());
  InstallUiHooks(GetAppHooks());

  GameApp app;
  setenv("ZUN_FRAME_STEP", apptest::kTickFrameStep, 1);
  ASSERT_TRUE(app.Init(LaunchMode::Game, "default")) << app.GetLastError();
  unsetenv("ZUN_FRAME_STEP");
  unsetenv("ZUN_TEST_EXEC_MAP");
  // The frames of the waits are undrawn but one a game second.
  const apptest::DrawnFrames drawn(20);
  // The pointer rests in the middle of the window.
  eng::PostEvent(eng::Event::Motion(kCameraEdgeWidth / 2, kCameraEdgeHeight / 2, 0, 0));
  Game* game = Game::Get();
  EScene* scene = EScene::Get();
  ASSERT_NE(game, nullptr);
  ASSERT_NE(scene, nullptr);
  // The mission runs, past its first second (which keeps the camera still).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (!(game->IsGameRunning() && game->GetMission() != nullptr && game->GetClock().gameTime > 1.5f)) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the mission never ran";
    ASSERT_TRUE(app.Run());
  }
  ASSERT_NE(scene->mCamera, nullptr);
  for (int frame = 0; frame < 10; ++frame) ASSERT_TRUE(app.Run());
  ASSERT_TRUE(apptest::RunUntilFadedIn(app));
  const eng::Vec3 start = CameraEdgeLook(*scene);
  EXPECT_EQ(game->GetEdgeScrollFlags(), 0);
  eng::Image before;
  std::string error;
  ASSERT_TRUE(apptest::TakeGamePicture(app, home, ZUN_TEST_OUTPUT, "camera_edge_start.png", before, error)) << error;
  // Resting in the middle, the view stays where it was.
  const eng::Vec3 rested = CameraEdgeLook(*scene);
  EXPECT_LT(std::hypot(rested.x - start.x, rested.y - start.y), 1.0f);

  // Into the top-left corner: the frames run until the view has scrolled a good way.
  eng::PostEvent(eng::Event::Motion(0, 0, -kCameraEdgeWidth / 2, -kCameraEdgeHeight / 2));
  const float yaw = scene->mCamera->GetOrientation().x * eng::kDegToRad;
  const eng::Vec3 forward{std::cos(yaw), std::sin(yaw), 0.0f};
  const eng::Vec3 leftward{-std::sin(yaw), std::cos(yaw), 0.0f};
  float ahead = 0.0f;
  float aside = 0.0f;
  const auto scrolled = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (ahead < 400.0f || aside < 400.0f) {
    ASSERT_LT(std::chrono::steady_clock::now(), scrolled) << "the view did not scroll: " << ahead << " ahead, " << aside << " aside";
    ASSERT_TRUE(app.Run());
    const eng::Vec3 at = CameraEdgeLook(*scene);
    ahead = (at.x - start.x) * forward.x + (at.y - start.y) * forward.y;
    aside = (at.x - start.x) * leftward.x + (at.y - start.y) * leftward.y;
  }
  EXPECT_EQ(game->GetEdgeScrollFlags() & 0x0F, 0x2 | 0x4);
  eng::Image after;
  ASSERT_TRUE(apptest::TakeGamePicture(app, home, ZUN_TEST_OUTPUT, "camera_edge_corner.png", after, error)) << error;
  const int arrowBefore = apptest::CountPixels(before, CameraEdgeIsArrow, 0, 0, kCameraEdgeCorner, kCameraEdgeCorner);
  const int arrowAfter = apptest::CountPixels(after, CameraEdgeIsArrow, 0, 0, kCameraEdgeCorner, kCameraEdgeCorner);
  std::printf("scrolled %.0f ahead and %.0f to the left; arrow pixels in the corner %d before, %d after\n", ahead, aside,
              arrowBefore, arrowAfter);
  EXPECT_LT(arrowBefore, kCameraEdgeArrowPixels / 3);
  EXPECT_GE(arrowAfter, kCameraEdgeArrowPixels);
  // The picture shows the moved view: much of the window changed.
  int changed = 0;
  for (int y = kCameraEdgeCorner; y < kCameraEdgeHeight; y += 4)
    for (int x = kCameraEdgeCorner; x < kCameraEdgeWidth; x += 4) {
      const eng::Color a = before.GetPixel(x, y);
      const eng::Color b = after.GetPixel(x, y);
      changed += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60;
    }
  EXPECT_GT(changed, (kCameraEdgeWidth / 4) * (kCameraEdgeHeight / 4) / 10);

  app.Shutdown();
  hardwareCursor->SetBool(true);
}

}  // namespace
