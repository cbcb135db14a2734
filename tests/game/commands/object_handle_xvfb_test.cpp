// A handle's debug box in a window on a virtual display (ctest starts this program under
// zun_xvfb_run): the game starts with the default map in a window of this process, as
// "zun -game default" does, the camera looks at a house, and the house's handle draws its turned
// box in red with the corner numbers. The picture with the box has many more pure red pixels than
// the same view without it; it is kept as "handle_draw_box.png" in the test's build folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/app_hooks.h"
#include "app/game_app.h"
#include "app/shell_services.h"
#include "engine/render/image.h"
#include "game/commands/generic_object_handle.h"
#include "game/objects/generic_object.h"
#include "game/scene/camera_registry.h"
#include "game/scene/escene.h"
#include "tests/app/drawn_frames.h"
#include "tests/app/in_process_game.h"
#include "tests/app/temp_home.h"

namespace {

constexpr int kHandleShotWidth = 800;
constexpr int kHandleShotHeight = 600;

// The box's red: what neither the map's roofs nor its ground show.
bool IsBoxRed(const eng::Color& c) { return c.r > 200 && c.g < 60 && c.b < 60; }

int CountBoxRed(const eng::Image& picture) {
  return apptest::CountPixels(picture, &IsBoxRed, 0, 0, picture.GetWidth(), picture.GetHeight());
}

TEST(HandleWindow, AHousesHandleDrawsItsTurnedBoxInRedOverTheDefaultMap) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under zun_xvfb_run";
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  ASSERT_TRUE(apptest::PrepareInProcessGame(home, kHandleShotWidth, kHandleShotHeight));

  GameApp app;
  ASSERT_TRUE(app.Init(LaunchMode::Game, "default")) << app.GetLastError();
  // The frames after the view's move are undrawn; the pictures' are drawn.
  const apptest::DrawnFrames drawn(20);
  EScene* scene = EScene::Get();
  ASSERT_NE(scene, nullptr);
  EGenericObject* house = nullptr;
  for (ActorRegistry* registry : {&scene->mHouses, &scene->mOpenHouses}) {
    for (auto* node = registry->First(); node != nullptr && house == nullptr; node = registry->Next(node))
      house = AsGameObject(node->mValue);
  }
  ASSERT_NE(house, nullptr) << "the default map has no house";
  GenericObject handle(house);
  ASSERT_TRUE(handle.IsValid());

  // The camera looks down at the house from the south-west.
  ESceneCamera* camera = scene->mCamera;
  ASSERT_NE(camera, nullptr);
  camera->SetOrientation(45.0f, 40.0f, 0.0f);
  const eng::Vec3 target = house->mPosition;
  camera->SetPosition(target - camera->GetRotationMatrix().Column(0) * (house->GetRadius() * 3.0f + 600.0f));
  for (int frame = 0; frame < 10; ++frame) ASSERT_TRUE(app.Run());

  eng::Image plain;
  std::string error;
  ASSERT_TRUE(apptest::TakeGamePicture(app, home, ZUN_TEST_OUTPUT, "handle_no_box.png", plain, error)) << error;
  handle.DrawBox(255, 0, 0);
  eng::Image boxed;
  ASSERT_TRUE(apptest::TakeGamePicture(app, home, ZUN_TEST_OUTPUT, "handle_draw_box.png", boxed, error)) << error;
  EXPECT_EQ(boxed.GetWidth(), kHandleShotWidth);
  const int before = CountBoxRed(plain);
  const int after = CountBoxRed(boxed);
  EXPECT_GT(after, before + 200) << "red pixels without the box " << before << ", with it " << after;
  app.Shutdown();
}

}  // namespace
