// The freeplay weather on the default map (ctest starts this program under zun_xvfb_run): the
// game starts with the default map in a window of this process, as "zun -game default" does, and
// the application's weather service, which read the shipped climate at start-up, enters "fair",
// "snowstorm" and "thunderstorm" in turn, each blended in fully. The pictures stay in the test's
// build folder ("default_map_weather_fair.png", "default_map_snowstorm.png",
// "default_map_thunderstorm.png"): the snowstorm's white haze and flakes brighten the view, the
// thunderstorm's grey fog and rain darken it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/game_app.h"
#include "engine/render/image.h"
#include "game/freeplay/weather_manager.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/scene/weather.h"
#include "tests/app/in_process_game.h"
#include "tests/app/temp_home.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// A tick counter the test moves, standing in for a game session while the weather is set.
class WsTicks final : public SceneGameSession {
 public:
  int64_t GetTicksSinceStart() const override { return ticks; }
  int64_t ticks = 0;
};

// The weather enters the state and is blended in fully (the clock's ticks jump past its change).
void EnterFully(EWeatherManager& weather, const char16_t* state) {
  SceneGameSession* previous = &GetSceneGameSession();
  WsTicks clock;
  SetSceneGameSession(&clock);
  weather.SetStateByName(state, 30.0f);
  clock.ticks = 1000000;
  weather.Update();
  SetSceneGameSession(previous);
}

double MeanBrightness(const eng::Image& image) {
  double sum = 0.0;
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x) {
      const eng::Color c = image.GetPixel(x, y);
      sum += c.r + c.g + c.b;
    }
  return sum / (static_cast<double>(image.GetWidth()) * image.GetHeight());
}

void RunFrames(GameApp& app, int frames) {
  for (int frame = 0; frame < frames; ++frame) ASSERT_TRUE(app.Run());
}

TEST(WeatherStates, TheDefaultMapInSnowstormAndThunderstorm) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under zun_xvfb_run";
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  ASSERT_TRUE(apptest::PrepareInProcessGame(home, kWidth, kHeight));

  GameApp app;
  ASSERT_TRUE(app.Init(LaunchMode::Game, "default")) << app.GetLastError();
  EScene* scene = EScene::Get();
  ASSERT_NE(scene, nullptr);
  ASSERT_GT(scene->GetGenericObjectCount(), 0) << "the default map was not loaded";
  EWeatherManager* weather = EWeatherManager::Get();
  ASSERT_NE(weather, nullptr) << "the game services make the weather";
  ASSERT_NE(weather->FindState(u"snowstorm"), nullptr) << "the shipped climate was read at start-up";
  scene->SetTimeOfDay(12, 0, 0);

  std::string error;
  EnterFully(*weather, u"fair");
  ASSERT_NO_FATAL_FAILURE(RunFrames(app, 20));
  eng::Image fair;
  ASSERT_TRUE(apptest::TakeGamePicture(app, home, ZUN_TEST_OUTPUT, "default_map_weather_fair.png", fair, error)) << error;

  EnterFully(*weather, u"snowstorm");
  EXPECT_TRUE(scene->mSnow->IsVisible());
  EXPECT_TRUE(scene->mFog->IsEnabled());
  ASSERT_NO_FATAL_FAILURE(RunFrames(app, 40));
  eng::Image snow;
  ASSERT_TRUE(apptest::TakeGamePicture(app, home, ZUN_TEST_OUTPUT, "default_map_snowstorm.png", snow, error)) << error;

  EnterFully(*weather, u"thunderstorm");
  EXPECT_TRUE(scene->mRain->IsVisible());
  EXPECT_FALSE(scene->mSnow->IsVisible());
  EXPECT_TRUE(scene->mFlash->IsEnabled());
  ASSERT_NO_FATAL_FAILURE(RunFrames(app, 40));
  eng::Image storm;
  ASSERT_TRUE(apptest::TakeGamePicture(app, home, ZUN_TEST_OUTPUT, "default_map_thunderstorm.png", storm, error)) << error;

  const double fairLight = MeanBrightness(fair);
  EXPECT_GT(MeanBrightness(snow), fairLight + 10.0) << "the snowstorm's haze does not show";
  EXPECT_NE(MeanBrightness(storm), fairLight) << "the thunderstorm does not show";
  app.Shutdown();
}

}  // namespace
