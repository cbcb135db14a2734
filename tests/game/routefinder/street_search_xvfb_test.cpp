// The street search in the running program on a virtual display (ctest starts this test under
// zun_xvfb_run): an L-shaped street actor in the program's scene enters the car-street graph, a
// skip (a box with a box area) stands beside it, and a vehicle's street search runs in the
// route finder's frame step. With "zq_rf_debug" on, the frame draws the street graph in red,
// the skip's box and its cyan box area, and the found route in yellow. A copy of the picture
// stays in the test's build folder. A program starts once per process, so this is one test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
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
#include "game/actors/street.h"
#include "game/objects/prototype_manager.h"
#include "game/routefinder/route_finder.h"
#include "game/routefinder/router_target.h"
#include "game/routefinder/street_search.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_seams.h"
#include "tests/app/in_process_game.h"
#include "tests/app/temp_home.h"
#include "tests/game/routefinder/routefinder_test_support.h"
#include "tests/support/in_process_game_window.h"

extern BLCVar zq_rf_debug;

namespace {

constexpr int kStreetSearchWidth = 640;
constexpr int kStreetSearchHeight = 480;

bool StreetSearchIsYellow(const eng::Color& c) { return c.r > 200 && c.g > 200 && c.b < 80; }
bool StreetSearchIsRed(const eng::Color& c) { return c.r > 180 && c.g < 60 && c.b < 60; }
bool StreetSearchIsCyan(const eng::Color& c) { return c.r < 80 && c.g > 180 && c.b > 180; }

TEST(StreetSearchProgram, TheFrameDrawsTheGraphBoxesAreasAndTheRoute) {
  apptest::TempHome home;
  GameApp app;
  ASSERT_NO_FATAL_FAILURE(testsupport::StartInProcessGame(home, app, kStreetSearchWidth, kStreetSearchHeight));

  EScene* scene = EScene::Get();
  ASSERT_NE(scene, nullptr);
  auto* routeFinder = dynamic_cast<ERouteFinder*>(&GetSceneRouteFinder());
  ASSERT_NE(routeFinder, nullptr);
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
  auto at = [&](float l, float f) { return centre + left * (3.0f * l) + forward * (3.0f * f); };

  // The street: 900 along one leg, 1,050 along the other (cut into two pieces).
  auto* street = dynamic_cast<Street*>(scene->AddActor(new Street(), false));
  ASSERT_NE(street, nullptr);
  if (street == nullptr) return;
  street->mCenter->mRecordUndo = false;
  street->mCenter->Clear();
  for (const eng::Vec3& p : {at(150, -100), at(-150, -100), at(-150, 250)}) street->mCenter->AddPoint(p, false);
  street->FillMissingWidths();
  routeFinder->UpdateStreet(street, true);
  const ERouterStreetGraph* graph = routeFinder->GetEnvironment().GetStreetGraph(ST_CARSTREET);
  ASSERT_NE(graph, nullptr);
  EXPECT_EQ(graph->GetNodeCount(), 4);

  const eng::Mat3 facing = eng::RotationZ(std::atan2(forward.y, forward.x));
  const eng::Vec3 skipAt = at(60, 60);
  EGenericObject* skip =
      routertest::PlacePrototypeObject(*scene, *prototypes, u"mod:Prototypes/Objects/Misc/skip01.zqp", skipAt, facing);
  ASSERT_NE(skip, nullptr);

  // A vehicle at the first leg's start searches to the second leg's end.
  auto* vehicle = dynamic_cast<EGenericObject*>(scene->AddActor(new EGenericObject(AK_VEHICLE), false));
  ASSERT_NE(vehicle, nullptr);
  if (vehicle == nullptr) return;
  vehicle->mTerrainClass = TC_CAR;
  vehicle->SetTransform(at(140, -100), facing);
  const eng::Vec3 goal = at(-150, 240);
  const EPointTarget target({goal.x, goal.y, goal.z, 1.0f});
  routeFinder->StartStreetSearch(vehicle, {vehicle->mPosition, vehicle->mRotation}, &target,
                                 ERouterStreetSearch::kExactEnds, ST_CARSTREET, 0);

  // The frame's scene and route finder steps run while a game runs: stand in for its session.
  AppHooks& hooks = GetAppHooks();
  const auto gameExists = hooks.game.exists;
  hooks.game.exists = [] { return true; };
  zq_rf_debug.SetBool(true);
  for (int frame = 0; frame < 3; ++frame) ASSERT_TRUE(app.Run());
  const ERouterSearch* search = routeFinder->FindSearch(vehicle);
  ASSERT_NE(search, nullptr);
  if (search != nullptr) {
    EXPECT_EQ(search->GetState(), ERouterSearch::kSuccess) << "the frame ran the search";
  }
  TakeScreenshot(1.0f);
  ASSERT_TRUE(app.Run());
  zq_rf_debug.SetBool(false);
  hooks.game.exists = gameExists;
  float sx = 0, sy = 0, cx = 0, cy = 0, ex = 0, ey = 0;
  ASSERT_TRUE(MainViewProject(skipAt, sx, sy));
  ASSERT_TRUE(MainViewProject(at(-150, -100), cx, cy));
  ASSERT_TRUE(MainViewProject(at(0, -100), ex, ey));
  app.Shutdown();

  eng::Image picture;
  std::string error;
  ASSERT_TRUE(apptest::LoadScreenshot(home, std::filesystem::path(ZUN_TEST_OUTPUT) / "street_search.png", picture,
                                      error))
      << error;
  ASSERT_EQ(picture.GetWidth(), kStreetSearchWidth);
  // The route in yellow, round the street's corner.
  const int x = static_cast<int>(cx), y = static_cast<int>(cy);
  EXPECT_GT(apptest::CountPixels(picture, &StreetSearchIsYellow, x - 150, y - 150, x + 150, y + 150), 30);
  // The street's edges in red along the first leg (a street without a class is freely accessible).
  const int u = static_cast<int>(ex), v = static_cast<int>(ey);
  EXPECT_GT(apptest::CountPixels(picture, &StreetSearchIsRed, u - 80, v - 60, u + 80, v + 60), 10);
  // The skip's box area in cyan.
  const int a = static_cast<int>(sx), b = static_cast<int>(sy);
  EXPECT_GT(apptest::CountPixels(picture, &StreetSearchIsCyan, a - 120, b - 120, a + 120, b + 120), 20);
}

}  // namespace
