// The object lights of the running game (ctest starts this program under zun_xvfb_run): the game
// starts with the default map in a window of this process, as "zun -game default" does, and the
// map's clock is set to dusk with the fire engine's blue lights on. The picture from the start
// view is compared with the same view once the blue lights and then every object's lights are
// switched off: the lit one is brighter where the lights are (the fire engine's blue lights and
// headlights, the street lamps and the houses' windows). The pictures stay in the test's build
// folder: "default_map_dusk.png", "default_map_night.png" (the same view at 23:00),
// "default_map_dusk_no_blue_lights.png" and "default_map_dusk_dark.png" (every light off), and
// the showcase pictures of docs/screenshots: the start view at noon and the view from above the
// zebra crossing at noon and at dusk. At night the field in front of the houses lies in the
// dark (the fire lights only its surroundings), and at noon the far ground fades into the sky.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/shell_services.h"
#include "engine/render/image.h"
#include "game/scene/camera_registry.h"
#include "game/scene/light.h"
#include "game/scene/light_description.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"
#include "tests/app/drawn_frames.h"
#include "tests/app/in_process_game.h"
#include "tests/app/temp_home.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

int Sum(const eng::Color& c) { return c.r + c.g + c.b; }

// The pixels of the rectangle [x0, x1) x [y0, y1) that are brighter in `lit` than in `dark` by
// more than 60 (the three channels summed).
int LitPixels(const eng::Image& lit, const eng::Image& dark, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(lit.GetHeight(), y1); ++y)
    for (int x = std::max(0, x0); x < std::min(lit.GetWidth(), x1); ++x)
      n += Sum(lit.GetPixel(x, y)) > Sum(dark.GetPixel(x, y)) + 60;
  return n;
}

// The mean colour of the rectangle (the part inside the picture).
eng::Color MeanColor(const eng::Image& image, int x0, int y0, int x1, int y1) {
  long sum[3] = {0, 0, 0};
  long n = 0;
  for (int y = std::max(0, y0); y < std::min(image.GetHeight(), y1); ++y)
    for (int x = std::max(0, x0); x < std::min(image.GetWidth(), x1); ++x, ++n) {
      const eng::Color c = image.GetPixel(x, y);
      sum[0] += c.r, sum[1] += c.g, sum[2] += c.b;
    }
  const auto mean = [n](long channel) { return static_cast<std::uint8_t>(n > 0 ? channel / n : 0); };
  return eng::Color{mean(sum[0]), mean(sum[1]), mean(sum[2]), 255};
}

// The mean brightness (the three channels summed) of the rectangle.
double MeanBrightness(const eng::Image& image, int x0, int y0, int x1, int y1) {
  return Sum(MeanColor(image, x0, y0, x1, y1));
}

// The screen rectangle around a world point, `half` pixels each way.
struct Box {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
Box Around(const eng::Vec3& world, int half) {
  float x = 0.0f, y = 0.0f;
  EXPECT_TRUE(GetSceneApplication().ProjectToScreen(world, x, y));
  const int cx = static_cast<int>(x), cy = static_cast<int>(y);
  return {cx - half, cy - half, cx + half, cy + half};
}

void RunFrames(GameApp& app, int frames) {
  for (int frame = 0; frame < frames; ++frame) ASSERT_TRUE(app.Run());
}

// Frames until the vehicle's blue lights flash at their brightest (their flashing follows the
// running time), within a deadline.
void RunUntilBlueLightsPeak(GameApp& app, const EGenericObject& vehicle) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (true) {
    ASSERT_TRUE(app.Run());
    int brightest = 0;
    for (const ELight* light : vehicle.GetLights())
      if (light->GetDescription() != nullptr && light->GetDescription()->lightType == LT_BLUELIGHT && light->IsLit())
        brightest = std::max(brightest, light->GetAlpha());
    if (brightest >= 230) return;
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the blue lights never flashed";
  }
}

TEST(DefaultMapLights, AtDuskTheLightsOfTheMapShine) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under zun_xvfb_run";
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  ASSERT_TRUE(apptest::PrepareInProcessGame(home, kWidth, kHeight));

  GameApp app;
  setenv("ZUN_FRAME_STEP", apptest::kTickFrameStep, 1);
  ASSERT_TRUE(app.Init(LaunchMode::Game, "default")) << app.GetLastError();
  unsetenv("ZUN_FRAME_STEP");
  // The frames between the pictures are undrawn but one a game second.
  const apptest::DrawnFrames drawn(20);
  EScene* scene = EScene::Get();
  ASSERT_NE(scene, nullptr);
  ASSERT_GT(scene->GetGenericObjectCount(), 0) << "the default map was not loaded";

  // The fire engine with its blue lights on; every object with lights.
  EVehicle* engine = nullptr;
  std::vector<EGenericObject*> lit;
  for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
    auto* object = dynamic_cast<EGenericObject*>(node->mValue);
    if (object == nullptr || object->GetLights().empty()) continue;
    lit.push_back(object);
    if (object->GetName() == "fire engine") engine = ToVehicle(object);
  }
  ASSERT_NE(engine, nullptr) << "the fire engine has no lights";
  engine->SetBlueLights(true);
  EXPECT_GE(lit.size(), 3u) << "the fire engine, the cars, the street lamps and the houses' windows";

  scene->SetTimeOfDay(20, 30, 0);
  ASSERT_NO_FATAL_FAILURE(RunFrames(app, 20));
  ASSERT_NO_FATAL_FAILURE(RunUntilBlueLightsPeak(app, *engine));
  eng::Image dusk;
  std::string error;
  ASSERT_TRUE(apptest::TakeGamePicture(app, home, ZUN_TEST_OUTPUT, "default_map_dusk.png", dusk, error)) << error;
  EXPECT_EQ(dusk.GetWidth(), kWidth);
  const Box engineBox = Around(engine->mPosition + eng::Vec3{0.0f, 0.0f, 150.0f}, 90);
  // A window of the middle house and the pool of light under the right-hand street lamp.
  const Box windowBox = Around(eng::Vec3{-200.0f, 394.0f, 1280.0f + 390.0f}, 40);
  const Box poolBox = Around(eng::Vec3{1300.0f, -650.0f, 1280.0f}, 40);

  scene->SetTimeOfDay(23, 0, 0);
  ASSERT_NO_FATAL_FAILURE(RunFrames(app, 10));
  ASSERT_NO_FATAL_FAILURE(RunUntilBlueLightsPeak(app, *engine));
  eng::Image night;
  ASSERT_TRUE(apptest::TakeGamePicture(app, home, ZUN_TEST_OUTPUT, "default_map_night.png", night, error)) << error;
  // The open field in front of the houses, far from the fire and the street lamps, and the
  // pavement in front of the burning house.
  const Box fieldBox = Around(eng::Vec3{300.0f, -2700.0f, 1280.0f}, 60);
  const Box byTheFireBox = Around(eng::Vec3{-1300.0f, -150.0f, 1280.0f}, 25);

  // The showcase pictures: the start view at noon, and the view from above the zebra crossing
  // at noon and at dusk ("default_map_noon.png", "default_map_crossing_noon.png",
  // "default_map_crossing_dusk.png"); then the start view again.
  ASSERT_NE(scene->mCamera, nullptr);
  const eng::Vec3 startPosition = scene->mCamera->GetPositionRef();
  const eng::Vec3 startAngles = scene->mCamera->GetOrientation();
  scene->SetTimeOfDay(12, 0, 0);
  ASSERT_NO_FATAL_FAILURE(RunFrames(app, 10));
  eng::Image showcase;
  ASSERT_TRUE(apptest::TakeGamePicture(app, home, ZUN_TEST_OUTPUT, "default_map_noon.png", showcase, error)) << error;
  // At night the field lies in the dark: the fire's light fades within its surroundings instead
  // of lighting the whole view, while the ground beside the burning house still takes it.
  const double fieldAtNight = MeanBrightness(night, fieldBox.x0, fieldBox.y0, fieldBox.x1, fieldBox.y1);
  const double fieldAtNoon = MeanBrightness(showcase, fieldBox.x0, fieldBox.y0, fieldBox.x1, fieldBox.y1);
  const double byTheFire = MeanBrightness(night, byTheFireBox.x0, byTheFireBox.y0, byTheFireBox.x1, byTheFireBox.y1);
  EXPECT_LT(fieldAtNight, 0.2 * fieldAtNoon) << "the field is bright at night";
  EXPECT_GT(byTheFire, 3.0 * fieldAtNight) << "the fire does not light the ground beside it";
  // By day the far ground fades into the sky: beside the houses, the ground just below the
  // horizon (the map's far edge, near the top of the start view over the ground the objects
  // stand on) takes nearly the colour of the sky just above it, instead of ending at a line.
  double seam = 0.0;
  for (const int x0 : {0, kWidth - 30}) {
    const eng::Color sky = MeanColor(showcase, x0, 0, x0 + 30, 6);
    const eng::Color far = MeanColor(showcase, x0, 14, x0 + 30, 24);
    seam = std::max(seam, static_cast<double>(std::abs(sky.r - far.r) + std::abs(sky.g - far.g) + std::abs(sky.b - far.b)));
  }
  EXPECT_LT(seam, 24.0) << "the ground ends at a line below the sky";
  scene->mCamera->SetPosition(-650.0f, -1750.0f, 2650.0f);
  scene->mCamera->SetOrientation(90.0f, 45.0f, 0.0f);
  ASSERT_NO_FATAL_FAILURE(RunFrames(app, 10));
  ASSERT_TRUE(apptest::TakeGamePicture(app, home, ZUN_TEST_OUTPUT, "default_map_crossing_noon.png", showcase, error)) << error;
  scene->SetTimeOfDay(20, 30, 0);
  ASSERT_NO_FATAL_FAILURE(RunFrames(app, 10));
  ASSERT_TRUE(apptest::TakeGamePicture(app, home, ZUN_TEST_OUTPUT, "default_map_crossing_dusk.png", showcase, error)) << error;
  scene->mCamera->SetPosition(startPosition);
  scene->mCamera->SetOrientation(startAngles);

  // The same view at dusk with the blue lights off, then with every object's lights off.
  scene->SetTimeOfDay(20, 30, 0);
  engine->SetBlueLights(false);
  ASSERT_NO_FATAL_FAILURE(RunFrames(app, 10));
  eng::Image withoutBlue;
  ASSERT_TRUE(apptest::TakeGamePicture(app, home, ZUN_TEST_OUTPUT, "default_map_dusk_no_blue_lights.png", withoutBlue, error)) << error;
  for (EGenericObject* object : lit) object->SwitchAllLightsOff();
  ASSERT_NO_FATAL_FAILURE(RunFrames(app, 10));
  eng::Image dark;
  ASSERT_TRUE(apptest::TakeGamePicture(app, home, ZUN_TEST_OUTPUT, "default_map_dusk_dark.png", dark, error)) << error;

  // The lights brighten the view around the fire engine (its blue lights and headlights) and
  // elsewhere in the street (lamps, houses, the cars' lights).
  const int atEngine = LitPixels(dusk, dark, engineBox.x0, engineBox.y0, engineBox.x1, engineBox.y1);
  const int everywhere = LitPixels(dusk, dark, 0, 0, kWidth, kHeight);
  EXPECT_GT(atEngine, 40) << "the fire engine's lights do not show";
  EXPECT_GT(LitPixels(dusk, withoutBlue, engineBox.x0, engineBox.y0, engineBox.x1, engineBox.y1), 40)
      << "the fire engine's blue lights do not show";
  EXPECT_GT(LitPixels(dusk, dark, windowBox.x0, windowBox.y0, windowBox.x1, windowBox.y1), 300)
      << "the house window's light does not show";
  EXPECT_GT(LitPixels(dusk, dark, poolBox.x0, poolBox.y0, poolBox.x1, poolBox.y1), 300)
      << "the street lamp's light does not show";
  EXPECT_GT(everywhere, atEngine + 400) << "the map's other lights do not show";

  app.Shutdown();
}

}  // namespace
