// Routes in the running program under the route finder's debug view, on a virtual display (ctest
// starts this test under zun_xvfb_run), with the program's own route finder and router world:
// - "route_debug.png": a fire engine of the bundled prototypes, told to drive past a skip that
//   stands in its straight way, follows the route the search found; with "zq_rf_debug" on the
//   frame draws it in magenta from where the engine started to the goal.
// - "heli_fly_to.png": the TV helicopter flies to a point with the fly-to action (the engine
//   still stands on its way); its flight route shows in magenta at flight height.
// The actions are ticked here at the session's tick, a fixed number per frame, so the pictures
// come out alike each run; each is compared with its reference in reference/ (ZUN_UPDATE_REFERENCES=1
// writes them anew). Copies stay in the test's build folder. A program starts once per process,
// so this is one test.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>

#include "app/app_hooks.h"
#include "app/game_app.h"
#include "app/utility_engine.h"
#include "baselib/cvar.h"
#include "engine/render/image.h"
#include "game/actions/find_path.h"
#include "game/actions/fly_to.h"
#include "game/objects/prototype_manager.h"
#include "game/routefinder/route_finder.h"
#include "game/scene/scene_seams.h"
#include "tests/app/drawn_frames.h"
#include "tests/app/in_process_game.h"
#include "tests/app/temp_home.h"
#include "tests/game/routefinder/routefinder_test_support.h"
#include "tests/support/in_process_game_window.h"
#include "tests/support/reference_picture.h"

extern BLCVar zq_rf_debug;

namespace {

constexpr int kRoutePicturesWidth = 640;
constexpr int kRoutePicturesHeight = 480;

bool RoutePicturesIsMagenta(const eng::Color& c) { return c.r > 200 && c.g < 80 && c.b > 200; }

// Ticks the unit's actions once and runs a frame, until `done` holds; false after two minutes
// or when the unit's list ran empty first.
template <class Done>
bool RoutePicturesStepUntil(GameApp& app, EGenericObject& unit, Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline || !unit.HasActions()) return false;
    unit.TickActions();
    if (!app.Run()) return false;
  }
  return true;
}

// The unit's actions tick once more and the next frame is the picture: the route's debug lines
// are queued by the tick and drawn by that frame (every frame ends with an empty line queue).
bool RoutePicturesShot(GameApp& app, const apptest::TempHome& home, EGenericObject& unit, const char* name,
                       eng::Image& picture, std::string& error) {
  unit.TickActions();
  return apptest::TakeGamePicture(app, home, ZUN_TEST_OUTPUT, name, picture, error);
}

TEST(RoutePicturesProgram, ADrivenRouteAndAFlightShowUnderTheRouteDebugView) {
  apptest::TempHome home;
  GameApp app;
  ASSERT_NO_FATAL_FAILURE(testsupport::StartInProcessGame(home, app, kRoutePicturesWidth, kRoutePicturesHeight));
  // The frames of the drive and the flight are undrawn but one in twenty; the pictures' are drawn.
  const apptest::DrawnFrames drawn(20);
  EScene* scene = EScene::Get();
  ASSERT_NE(scene, nullptr);
  ASSERT_NE(dynamic_cast<ERouteFinder*>(&GetSceneRouteFinder()), nullptr);
  PrototypeManager* prototypes = PrototypeManager::Get();
  ASSERT_NE(prototypes, nullptr);

  // On level ground where the line of sight meets it: x forward, y left, z up.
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
  const eng::Mat3 facing = eng::RotationZ(std::atan2(-left.y, -left.x));  // facing right on screen

  // The frame's scene and route finder steps run while a game runs: stand in for its session.
  AppHooks& hooks = GetAppHooks();
  const auto gameExists = hooks.game.exists;
  hooks.game.exists = [] { return true; };
  zq_rf_debug.SetBool(true);
  const std::filesystem::path output(ZUN_TEST_OUTPUT);
  const std::string references = std::string(ZUN_SOURCE_DIR) + "/tests/game/routefinder/reference/";

  // The skip stands in the middle of the engine's straight way from left to right.
  const eng::Vec3 start = centre + left * 600.0f, goal = centre - left * 600.0f;
  EGenericObject* skip =
      routertest::PlacePrototypeObject(*scene, *prototypes, u"mod:Prototypes/Objects/Misc/skip01.zqp", centre, facing);
  EGenericObject* engine = routertest::PlacePrototypeObject(
      *scene, *prototypes, u"mod:Prototypes/Vehicles/Fire/fireengine01.zqp", start, facing);
  ASSERT_NE(skip, nullptr);
  ASSERT_NE(engine, nullptr);
  EActionFindPath* drive = engine->PushAction<EActionFindPath>(APM_APPEND, goal.x, goal.y, goal.z, 0u);
  ASSERT_NE(drive, nullptr);
  ASSERT_TRUE(RoutePicturesStepUntil(app, *engine, [&] { return drive->GetState() == EActionFindPath::kFollowing; }))
      << "the engine never found its route: state " << drive->GetState();
  for (int tick = 0; tick < 20; ++tick) {
    engine->TickActions();
    ASSERT_TRUE(app.Run());
  }
  eng::Image route;
  std::string error;
  ASSERT_TRUE(RoutePicturesShot(app, home, *engine, "route_debug.png", route, error)) << error;
  float sx = 0, sy = 0, gx = 0, gy = 0;
  ASSERT_TRUE(MainViewProject(start, sx, sy));
  ASSERT_TRUE(MainViewProject(goal, gx, gy));
  // Magenta between start and goal, and round the skip rather than through it.
  const int x0 = static_cast<int>(std::min(sx, gx)), x1 = static_cast<int>(std::max(sx, gx));
  const int y0 = static_cast<int>(std::min(sy, gy)) - 150, y1 = static_cast<int>(std::max(sy, gy)) + 150;
  EXPECT_GT(apptest::CountPixels(route, &RoutePicturesIsMagenta, x0, y0, x1, y1), 100);
  testsupport::ExpectMatchesReference(route, references + "route_debug.png", (output / "route_debug.png").string());
  engine->ClearActions();

  // The helicopter flies from below the start on screen to beyond the goal.
  EGenericObject* heli = routertest::PlacePrototypeObject(
      *scene, *prototypes, u"mod:Prototypes/Vehicles/Civil/tvheli01.zqp", start - forward * 900.0f, facing);
  ASSERT_NE(heli, nullptr);
  const eng::Vec3 to = goal - forward * 900.0f - left * 300.0f;
  EActionFlyTo* flight = heli->PushAction<EActionFlyTo>(APM_APPEND, to.x, to.y, to.z, false, 0.0f);
  ASSERT_NE(flight, nullptr);
  ASSERT_TRUE(RoutePicturesStepUntil(app, *heli, [&] { return flight->GetState() == EActionFlyTo::kFlying; }))
      << "the helicopter never took off: state " << flight->GetState();
  for (int tick = 0; tick < 20; ++tick) {
    heli->TickActions();
    ASSERT_TRUE(app.Run());
  }
  eng::Image flown;
  ASSERT_TRUE(RoutePicturesShot(app, home, *heli, "heli_fly_to.png", flown, error)) << error;
  EXPECT_GT(apptest::CountPixels(flown, &RoutePicturesIsMagenta, 0, 0, kRoutePicturesWidth, kRoutePicturesHeight), 100);
  testsupport::ExpectMatchesReference(flown, references + "heli_fly_to.png", (output / "heli_fly_to.png").string());

  zq_rf_debug.SetBool(false);
  hooks.game.exists = gameExists;
  app.Shutdown();
}

}  // namespace
