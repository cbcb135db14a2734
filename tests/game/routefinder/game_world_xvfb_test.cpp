// The game's router world in the running program on a virtual display (ctest starts this test
// under zun_xvfb_run): bundled objects placed in the program's scene enter its route finder with
// the shapes their prototypes give (the roadworks' four counted geoms, the skip's box and its box
// area; the seat, without geoms, none), and with "zq_rf_debug" on the frame draws them: the
// boxes' white edges and class names and the skip's cyan box area show in a screenshot. A
// copy of the picture stays in the test's build folder. A program starts once per process, so
// this is one test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_hooks.h"
#include "app/game_app.h"
#include "app/renderer_setup.h"
#include "app/shell_services.h"
#include "app/utility_engine.h"
#include "baselib/cvar.h"
#include "engine/render/device.h"
#include "engine/render/image.h"
#include "game/objects/prototype_manager.h"
#include "game/routefinder/route_finder.h"
#include "game/scene/scene_seams.h"
#include "tests/app/in_process_game.h"
#include "tests/app/temp_home.h"
#include "tests/game/routefinder/routefinder_test_support.h"
#include "tests/support/in_process_game_window.h"

extern BLCVar zq_rf_debug;

namespace {

constexpr int kGameWorldWidth = 640;
constexpr int kGameWorldHeight = 480;

bool IsCyan(const eng::Color& c) { return c.r < 80 && c.g > 180 && c.b > 180; }
bool GameWorldIsWhite(const eng::Color& c) { return c.r > 200 && c.g > 200 && c.b > 200; }

TEST(GameRouterWorldProgram, BundledObjectsRegisterTheirShapesAndTheFrameDrawsThem) {
  apptest::TempHome home;
  GameApp app;
  ASSERT_NO_FATAL_FAILURE(testsupport::StartInProcessGame(home, app, kGameWorldWidth, kGameWorldHeight));

  EScene* scene = EScene::Get();
  ASSERT_NE(scene, nullptr);
  auto* routeFinder = dynamic_cast<ERouteFinder*>(&GetSceneRouteFinder());
  ASSERT_NE(routeFinder, nullptr) << "the program installs its route finder with the scene";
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
  const eng::Mat3 facing = eng::RotationZ(std::atan2(forward.y, forward.x));

  auto place = [&](const char16_t* file, const eng::Vec3& at) {
    return routertest::PlacePrototypeObject(*scene, *prototypes, file, at, facing);
  };
  const eng::Vec3 skipAt = centre + left * 350.0f;
  const eng::Vec3 roadworksAt = centre - left * 350.0f;
  EGenericObject* skip = place(u"mod:Prototypes/Objects/Misc/skip01.zqp", skipAt);
  EGenericObject* roadworks = place(u"mod:Prototypes/Objects/Street/roadworks.zqp", roadworksAt);
  EGenericObject* seat = place(u"mod:Prototypes/Objects/Street/bench_seat.zqp", centre + forward * 400.0f);
  ASSERT_NE(skip, nullptr);
  ASSERT_NE(roadworks, nullptr);
  ASSERT_NE(seat, nullptr);

  const ERouterEnvironment& environment = routeFinder->GetEnvironment();
  EXPECT_EQ(environment.GetShapeCount(skip->GetId()), 1);
  EXPECT_EQ(environment.GetShapeCount(roadworks->GetId()), 4);
  EXPECT_EQ(environment.GetShapeCount(seat->GetId()), 0);
  EXPECT_NE(environment.GetBoxArea(skip->GetId()), nullptr);
  EXPECT_TRUE(skip->mInRouteFinder);
  EXPECT_TRUE(skip->mBoundsFromRouter);
  // The roadworks stand in the skip's way there, not here.
  EXPECT_TRUE(skip->TestCollisionAt(roadworksAt, facing));
  EXPECT_FALSE(skip->TestCollisionAt(centre - forward * 600.0f, facing));

  // The frame's scene and route finder steps run while a game runs: stand in for its session.
  AppHooks& hooks = GetAppHooks();
  const auto gameExists = hooks.game.exists;
  hooks.game.exists = [] { return true; };
  zq_rf_debug.SetBool(true);
  for (int frame = 0; frame < 3; ++frame) ASSERT_TRUE(app.Run());
  TakeScreenshot(1.0f);
  ASSERT_TRUE(app.Run());
  zq_rf_debug.SetBool(false);
  hooks.game.exists = gameExists;
  float sx = 0, sy = 0, rx = 0, ry = 0;
  ASSERT_TRUE(MainViewProject(skipAt, sx, sy));
  ASSERT_TRUE(MainViewProject(roadworksAt, rx, ry));
  app.Shutdown();

  eng::Image picture;
  std::string error;
  ASSERT_TRUE(apptest::LoadScreenshot(home, std::filesystem::path(ZUN_TEST_OUTPUT) / "game_router_world.png", picture,
                                      error))
      << error;
  ASSERT_EQ(picture.GetWidth(), kGameWorldWidth);

  const int x = static_cast<int>(sx), y = static_cast<int>(sy);
  EXPECT_GT(apptest::CountPixels(picture, &IsCyan, x - 120, y - 120, x + 120, y + 120), 20);
  EXPECT_GT(apptest::CountPixels(picture, &GameWorldIsWhite, x - 120, y - 120, x + 120, y + 120), 20);
  const int u = static_cast<int>(rx), v = static_cast<int>(ry);
  EXPECT_GT(apptest::CountPixels(picture, &GameWorldIsWhite, u - 120, v - 120, u + 120, v + 120), 20);
  EXPECT_EQ(apptest::CountPixels(picture, &IsCyan, u - 60, v - 60, u + 60, v + 60), 0);
}

}  // namespace
