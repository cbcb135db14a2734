// MoveTo's route in the running game, in a window on a virtual display (ctest starts this program
// under zun_xvfb_run): the default mission runs on the default map in a window of this process;
// with "zq_rf_debug 1" a firefighter beside the fire engine is told MoveTo a point on the ground
// as the session's issue loop tells it, and while he walks the frame draws his route in magenta
// between him and the point. The picture stays in the test's build folder ("move_route.png").
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>

#include "app/game_app.h"
#include "baselib/cvar.h"
#include "engine/events.h"
#include "engine/render/image.h"
#include "game/commands/command.h"
#include "game/commands/command_cursor.h"
#include "game/persons/person.h"
#include "game/scene/scene_seams.h"
#include "game/session/game.h"
#include "tests/app/default_mission_window.h"
#include "tests/app/drawn_frames.h"
#include "tests/app/in_process_game.h"
#include "tests/app/temp_home.h"

extern BLCVar zq_rf_debug;

namespace {

constexpr int kMoveShotWidth = 1024;
constexpr int kMoveShotHeight = 768;

bool MoveShotIsMagenta(const eng::Color& c) { return c.r > 200 && c.g < 80 && c.b > 200; }

TEST(MoveRouteWindow, MoveToDrawsTheWalkersRouteUnderTheRouteFindersDebugView) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under zun_xvfb_run";
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  ASSERT_TRUE(apptest::PrepareInProcessGame(home, kMoveShotWidth, kMoveShotHeight));
  GameApp app;
  setenv("ZUN_FRAME_STEP", apptest::kDrawnFrameStep, 1);
  ASSERT_TRUE(apptest::StartDefaultMission(app, kMoveShotWidth, kMoveShotHeight));
  unsetenv("ZUN_FRAME_STEP");
  // The walk's frames are undrawn but one in twenty; the picture's frame is drawn.
  const apptest::DrawnFrames drawn(20);
  Game* game = Game::Get();
  EScene* scene = EScene::Get();
  EGenericObject* engine = apptest::FindNamedObject(*scene, "fire engine");
  ASSERT_NE(engine, nullptr);
  EPerson* firefighter = apptest::TakeNearestNamedUnit(*scene, "firefighter", *engine);
  ASSERT_NE(firefighter, nullptr);

  // The walk leads away from the engine and sideways, so that the route has length on screen.
  const eng::Vec3 at = firefighter->mPosition;
  eng::Vec3 away{at.x - engine->mPosition.x, at.y - engine->mPosition.y, 0.0f};
  const float length = std::hypot(away.x, away.y);
  away = length > 1.0f ? eng::Vec3{away.x / length, away.y / length, 0.0f} : eng::Vec3{1.0f, 0.0f, 0.0f};
  const eng::Vec3 side{-away.y, away.x, 0.0f};
  eng::Vec3 goal = at + away * 300.0f + side * 700.0f;
  goal.z = scene->mGrid.GetTerrainHeight(goal.x, goal.y);

  // The view centres on the firefighter, as the unit jump key does.
  ASSERT_TRUE(game->JumpToNextUnit(firefighter->GetId()));
  for (int frame = 0; frame < 20; ++frame) ASSERT_TRUE(app.Run());
  ASSERT_TRUE(apptest::RunUntilFadedIn(app));

  // MoveTo as the session's issue loop gives it: the clicked point, the target test, the push.
  ECommand* moveTo = ECommandRegistry::Find("MoveTo");
  ASSERT_NE(moveTo, nullptr);
  SetCursorPosition({goal.x, goal.y, goal.z, 1.0f});
  ASSERT_TRUE(moveTo->CheckTargetFiltered(firefighter, nullptr, 0));
  moveTo->PushActionsDispatch(firefighter, nullptr, 0);
  zq_rf_debug.SetBool(true);
  // Until he is well on his way.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (std::hypot(firefighter->mPosition.x - at.x, firefighter->mPosition.y - at.y) < 80.0f) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the firefighter never set off";
    ASSERT_TRUE(firefighter->HasActions()) << "the walk ended where it began";
    ASSERT_TRUE(app.Run());
  }
  eng::Image picture;
  std::string error;
  const bool taken = apptest::TakeGamePicture(app, home, ZUN_TEST_OUTPUT, "move_route.png", picture, error);
  zq_rf_debug.SetBool(false);
  ASSERT_TRUE(taken) << error;

  // The magenta route lies in the box round the walker and the point.
  float wx = 0.0f, wy = 0.0f, gx = 0.0f, gy = 0.0f;
  ASSERT_TRUE(GetSceneApplication().ProjectToScreen(firefighter->mPosition, wx, wy));
  ASSERT_TRUE(GetSceneApplication().ProjectToScreen(goal, gx, gy));
  const int x0 = static_cast<int>(std::min(wx, gx)) - 20, x1 = static_cast<int>(std::max(wx, gx)) + 20;
  const int y0 = static_cast<int>(std::min(wy, gy)) - 20, y1 = static_cast<int>(std::max(wy, gy)) + 20;
  EXPECT_GT(apptest::CountPixels(picture, &MoveShotIsMagenta, x0, y0, x1, y1), 30)
      << "walker on screen " << wx << " " << wy << ", goal " << gx << " " << gy;
  // The walk ends at the point.
  deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (firefighter->HasActions()) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the walk never ended";
    ASSERT_TRUE(app.Run());
  }
  EXPECT_LT(std::hypot(firefighter->mPosition.x - goal.x, firefighter->mPosition.y - goal.y), 150.0f)
      << "stopped at " << firefighter->mPosition.x << " " << firefighter->mPosition.y;
  app.Shutdown();
}

}  // namespace
