// The running game's full frame step (ctest starts this program under zun_xvfb_run): the game
// starts with the default map in a window of this process and no game session, as "zun -game
// default" does. Test units (a car driving along a map path and two firefighters), a
// lake, rain and dusk are added; the application's frame step runs the scene's update, its
// overlays and visual pass, and ticks the objects: a firefighter's wait ends and the car takes
// its path. The picture ("scene_frame.png" in the test's build folder) shows them together.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_hooks.h"
#include "app/game_app.h"
#include "app/shell_services.h"
#include "engine/render/image.h"
#include "game/actions/small_actions.h"
#include "game/actors/liquid.h"
#include "game/actors/path.h"
#include "game/objects/prototype_manager.h"
#include "game/persons/person.h"
#include "game/scene/camera_registry.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/scene/weather.h"
#include "game/vehicles/vehicle.h"
#include "tests/app/drawn_frames.h"
#include "tests/app/in_process_game.h"
#include "tests/app/temp_home.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr float kGround = 1280.0f;  // the default map's flat ground

TEST(SceneFrameWindow, TheDefaultMapRunsItsFullFrameWithoutASession) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under zun_xvfb_run";
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  ASSERT_TRUE(apptest::PrepareInProcessGame(home, kWidth, kHeight));

  GameApp app;
  ASSERT_TRUE(app.Init(LaunchMode::Game, "default")) << app.GetLastError();
  // The frames before the picture are undrawn but one in twenty.
  const apptest::DrawnFrames drawn(20);
  ASSERT_FALSE(GetSceneGameSession().Exists());
  EScene* scene = EScene::Get();
  ASSERT_NE(scene, nullptr);
  ASSERT_GT(scene->GetGenericObjectCount(), 0) << "the default map was not loaded";
  PrototypeManager* prototypes = PrototypeManager::Get();
  ASSERT_NE(prototypes, nullptr);
  Prototype* firefighter = prototypes->GetPrototype(BLWString(u"mod:Prototypes/Persons/Squad/ff01.zqp"));
  Prototype* engine = prototypes->GetPrototype(BLWString(u"mod:Prototypes/Vehicles/Civil/car01.zqp"));
  ASSERT_NE(firefighter, nullptr);
  ASSERT_NE(engine, nullptr);

  ESceneCamera* camera = scene->mCamera;
  ASSERT_NE(camera, nullptr);
  camera->SetOrientation(90.0f, 50.0f, 0.0f);
  camera->SetPosition(eng::Vec3{600.0f, 1400.0f, kGround} - camera->GetRotationMatrix().Column(0) * 2600.0f);

  // A path across the view and a car driving along it.
  auto* path = static_cast<EPath*>(scene->CreatePath());
  ASSERT_NE(path, nullptr);
  path->SetName(BLWString(u"frame_test_path"));
  path->mCollisionMode = EPath::kIgnore;
  Polygon points;
  points.mRecordUndo = false;
  for (float x : {-600.0f, 600.0f, 1800.0f}) points.AddPoint(x, 1200.0f, kGround, false);
  path->SetPoints(points);
  auto* car = static_cast<EGenericObject*>(scene->AddObjectFromPrototype(engine, -1));
  ASSERT_NE(car, nullptr);
  car->mPosition = {-600.0f, 1200.0f, kGround};
  car->PushTransform();
  ASSERT_TRUE(car->SetPath(path, true, 400.0f, true));
  car->StartPathMotion();

  // Two firefighters; one waits for 0.3 s of game time, which only ticks of a length bring to an
  // end (the application's clock gives the ticks of a map shown without a game session theirs).
  std::vector<EPerson*> units;
  for (float x : {300.0f, 900.0f}) {
    auto* unit = new EPerson(firefighter);
    unit->mPosition = {x, 1600.0f, kGround};
    scene->AddActor(unit, false);
    unit->PushTransform();
    unit->mPlayerUnit = true;
    units.push_back(unit);
  }
  ASSERT_NE(units[0]->PushAction<EActionWait>(APM_APPEND, 0.3f), nullptr);
  ASSERT_EQ(units[0]->GetActionList().GetCount(), 1);

  // A lake in front of them.
  auto* lake = static_cast<Liquid*>(scene->CreateLiquid());
  ASSERT_NE(lake, nullptr);
  lake->SetType(Liquid::kSea);
  Polygon outline;
  outline.mRecordUndo = false;
  for (const eng::Vec3& p : {eng::Vec3{200.0f, 1750.0f, kGround + 5.0f}, eng::Vec3{1000.0f, 1750.0f, kGround + 5.0f},
                             eng::Vec3{1000.0f, 2150.0f, kGround + 5.0f}, eng::Vec3{200.0f, 2150.0f, kGround + 5.0f}})
    outline.AddPoint(p, false);
  lake->SetOutline(outline, true);

  // Rain at dusk.
  scene->mRain->SetIntensity(1.0f);
  scene->SetTimeOfDay(19, 45, 0);

  // The frames run; the wait ends only when the objects tick, and the car drives off along its
  // path.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  int frames = 0;
  while (units[0]->GetActionList().GetCount() != 0) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the wait did not end: the objects do not tick";
    ASSERT_TRUE(app.Run());
    ++frames;
  }
  EXPECT_GT(frames, 1);
  // The car's tick pushed its move along the path.
  EXPECT_NE(car->GetActionList().GetCount(), 0) << "the car took no step along its path";
  for (int frame = 0; frame < 30; ++frame) ASSERT_TRUE(app.Run());
  // The frame step kept the scene's frame state: the objects' step clock runs.
  EXPECT_TRUE(scene->mFrameState.started);

  eng::Image picture;
  std::string error;
  ASSERT_TRUE(apptest::TakeGamePicture(app, home, ZUN_TEST_OUTPUT, "scene_frame.png", picture, error)) << error;
  EXPECT_EQ(picture.GetWidth(), kWidth);

  app.Shutdown();
}

}  // namespace
