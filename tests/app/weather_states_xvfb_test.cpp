// The freeplay weather on the default map (ctest starts this program under zun_xvfb_run): the
// game starts with the default map in a window of this process, as "zun -game default" does, and
// the application's weather service, which read the shipped climate at start-up, enters "fair",
// "snowstorm" and "thunderstorm" in turn, each blended in fully. The pictures stay in the test's
// build folder ("default_map_weather_fair.png", "default_map_snowstorm.png",
// "default_map_thunderstorm.png"): the snowstorm's white haze and flakes and the thunderstorm's
// grey fog and rain each change a good part of the fair view.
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
#include "tests/app/drawn_frames.h"
#include "tests/app/in_process_game.h"
#include "tests/app/temp_home.h"

namespace {

// The checks compare shares of the picture, which do not depend on its size; the software
// renderer's cost does (1024x768 drew 2.6 times the pixels for the same shares).
constexpr int kWeatherShotWidth = 640;
constexpr int kWeatherShotHeight = 480;

// A tick counter the test moves, standing in for a game session while the weather is set.
class WsTicks final : public SceneGameSession {
 public:
  int64_t GetTicksSinceStart() const override { return ticks; }
  int64_t ticks = 0;
};

// The weather enters the state and is blended in fully: the clock's ticks jump to the state's last
// tick, past its change (every shipped state changes in less time than it lasts) and before its
// end, which would draw the next state.
void EnterWeatherFully(EWeatherManager& weather, const char16_t* state) {
  SceneGameSession* previous = &GetSceneGameSession();
  WsTicks clock;
  SetSceneGameSession(&clock);
  weather.SetStateByName(state, 30.0f);
  clock.ticks = weather.GetStartTick() + weather.GetDuration() - 1;
  weather.Update();
  SetSceneGameSession(previous);
}

// The share of pixels whose three channels, summed, differ between the pictures by more than 45.
double WeatherChangedShare(const eng::Image& a, const eng::Image& b) {
  long changed = 0;
  for (int y = 0; y < a.GetHeight(); ++y)
    for (int x = 0; x < a.GetWidth(); ++x) {
      const eng::Color p = a.GetPixel(x, y);
      const eng::Color q = b.GetPixel(x, y);
      changed += std::abs((p.r + p.g + p.b) - (q.r + q.g + q.b)) > 45;
    }
  return static_cast<double>(changed) / (static_cast<double>(a.GetWidth()) * a.GetHeight());
}

void RunWeatherFrames(GameApp& app, int frames) {
  for (int frame = 0; frame < frames; ++frame) ASSERT_TRUE(app.Run());
}

TEST(WeatherStates, TheDefaultMapInSnowstormAndThunderstorm) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under zun_xvfb_run";
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  ASSERT_TRUE(apptest::PrepareInProcessGame(home, kWeatherShotWidth, kWeatherShotHeight));

  GameApp app;
  setenv("ZUN_FRAME_STEP", apptest::kDrawnFrameStep, 1);
  ASSERT_TRUE(app.Init(LaunchMode::Game, "default")) << app.GetLastError();
  unsetenv("ZUN_FRAME_STEP");
  // The frames while the snow and the rain fill the view are undrawn but one in twenty.
  const apptest::DrawnFrames drawn(20);
  EScene* scene = EScene::Get();
  ASSERT_NE(scene, nullptr);
  ASSERT_GT(scene->GetGenericObjectCount(), 0) << "the default map was not loaded";
  EWeatherManager* weather = EWeatherManager::Get();
  ASSERT_NE(weather, nullptr) << "the game services make the weather";
  ASSERT_NE(weather->FindState(u"snowstorm"), nullptr) << "the shipped climate was read at start-up";
  scene->SetTimeOfDay(12, 0, 0);

  std::string error;
  EnterWeatherFully(*weather, u"fair");
  ASSERT_NO_FATAL_FAILURE(RunWeatherFrames(app, 20));
  eng::Image fair;
  ASSERT_TRUE(apptest::TakeGamePicture(app, home, ZUN_TEST_OUTPUT, "default_map_weather_fair.png", fair, error)) << error;

  EnterWeatherFully(*weather, u"snowstorm");
  EXPECT_TRUE(scene->mSnow->IsVisible());
  EXPECT_TRUE(scene->mFog->IsEnabled());
  ASSERT_NO_FATAL_FAILURE(RunWeatherFrames(app, 40));
  eng::Image snow;
  ASSERT_TRUE(apptest::TakeGamePicture(app, home, ZUN_TEST_OUTPUT, "default_map_snowstorm.png", snow, error)) << error;

  EnterWeatherFully(*weather, u"thunderstorm");
  EXPECT_TRUE(scene->mRain->IsVisible());
  EXPECT_FALSE(scene->mSnow->IsVisible());
  EXPECT_TRUE(scene->mFlash->IsEnabled());
  ASSERT_NO_FATAL_FAILURE(RunWeatherFrames(app, 40));
  eng::Image storm;
  ASSERT_TRUE(apptest::TakeGamePicture(app, home, ZUN_TEST_OUTPUT, "default_map_thunderstorm.png", storm, error)) << error;

  ASSERT_EQ(snow.GetWidth(), fair.GetWidth());
  ASSERT_EQ(storm.GetWidth(), fair.GetWidth());
  EXPECT_GT(WeatherChangedShare(fair, snow), 0.05) << "the snowstorm does not show";
  EXPECT_GT(WeatherChangedShare(fair, storm), 0.05) << "the thunderstorm does not show";
  app.Shutdown();
}

}  // namespace
