// A mission's cut-scene in the running game (ctest starts this program under zun_xvfb_run): the
// game starts with the default map in a window of this process, a mission takes the session, adds
// four camera points over the map and starts its camera flight through them inside
// BeginCutscene. A picture during the flight shows the black cinema bars at the top and the
// bottom of the screen over the map; one after EndLetterbox shows them gone. Then, on the game
// camera's clock held still, the bars half way in, and the screen black while the bars closed
// to black hold, half way through the fade back and after it. The pictures stay in the test's
// build folder ("mission_cutscene_bars.png", "mission_cutscene_no_bars.png",
// "game_camera_half_bars.png", "game_camera_black_hold.png", "game_camera_fade.png",
// "game_camera_after_fade.png").
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/game_app.h"
#include "engine/render/image.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission.h"
#include "game/missions/mission_services.h"
#include "game/scene/camera_registry.h"
#include "game/scene/escene.h"
#include "game/session/game.h"
#include "game/session/session_game_camera.h"
#include "tests/app/in_process_game.h"
#include "tests/app/temp_home.h"

namespace {

constexpr int kCutsceneWidth = 1024;
constexpr int kCutsceneHeight = 768;
// The full bars at 768 lines.
constexpr int kCutsceneBar = 128;

class CutsceneMission final : public EMission {
 public:
  void OnLetterboxEnd() override { ++letterboxEnds; }
  int letterboxEnds = 0;
};

bool IsCutsceneBlack(const eng::Color& c) { return c.r < 8 && c.g < 8 && c.b < 8; }

// The mean of r, g and b over the rows from y0 up to y1.
double CutsceneMeanBrightness(const eng::Image& image, int y0, int y1) {
  double sum = 0.0;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < image.GetWidth(); ++x) {
      const eng::Color c = image.GetPixel(x, y);
      sum += (c.r + c.g + c.b) / 3.0;
    }
  return sum / (static_cast<double>(y1 - y0) * image.GetWidth());
}

// The session's game camera host whose clock the test may hold and step.
class CutsceneCameraClock final : public SessionGameCameraHost {
 public:
  double GetAppTime() const override { return held ? now : SessionGameCameraHost::GetAppTime(); }
  void Hold() {
    now = SessionGameCameraHost::GetAppTime();
    held = true;
  }
  bool held = false;
  double now = 0.0;
};

// Frames until the condition holds; false when the frame fails or 600 frames pass.
template <typename Condition>
bool RunCutsceneFramesUntil(GameApp& app, Condition condition) {
  for (int frame = 0; frame < 600; ++frame) {
    if (condition()) return true;
    if (!app.Run()) return false;
  }
  return condition();
}

void RunMissionCutscene() {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  ASSERT_TRUE(apptest::PrepareInProcessGame(home, kCutsceneWidth, kCutsceneHeight));

  GameApp app;
  // The game shuts down while its window's context is there, on every way out of the test.
  struct CutsceneShutdownGuard {
    GameApp& app;
    ~CutsceneShutdownGuard() { app.Shutdown(); }
  } shutdownGuard{app};
  ASSERT_TRUE(app.Init(LaunchMode::Game, "default")) << app.GetLastError();
  EScene* scene = EScene::Get();
  ASSERT_NE(scene, nullptr);
  ASSERT_GT(scene->GetGenericObjectCount(), 0) << "the default map was not loaded";
  Game* game = Game::Get();
  ASSERT_NE(game, nullptr);

  // The game camera's clock, installed over the session's until the test ends.
  CutsceneCameraClock clock;
  SetGameCameraHost(&clock);
  struct CutsceneClockGuard {
    ~CutsceneClockGuard() { InstallSessionGameCameraHost(true); }
  } clockGuard;

  // The mission takes the session (the session owns it from here).
  auto* mission = new CutsceneMission();
  ASSERT_EQ(game->GetMission(), mission);
  ASSERT_NE(mission->GetCameraController(), nullptr);

  // Four camera points around the houses of the start view, each looking at them.
  const struct {
    eng::Vec4 position;
    eng::Vec4 angles;
  } points[] = {
      {{-2500.0f, -4000.0f, 2500.0f, 1.0f}, {70.0f, 25.0f, 0.0f, 1.0f}},
      {{0.0f, -4600.0f, 2800.0f, 1.0f}, {90.0f, 27.0f, 0.0f, 1.0f}},
      {{2500.0f, -4000.0f, 2500.0f, 1.0f}, {110.0f, 25.0f, 0.0f, 1.0f}},
      {{3500.0f, -2000.0f, 2600.0f, 1.0f}, {140.0f, 30.0f, 0.0f, 1.0f}},
  };
  for (int i = 0; i < 4; ++i)
    ASSERT_NE(scene->AddCameraPoint(BLString::FromFormat("missionflight%d", i + 1), points[i].position,
                                    points[i].angles),
              nullptr);

  const eng::Vec3 before = scene->mCamera->GetPositionRef();
  EMissionCameraFlight flight;
  flight.path = "missionflight";
  flight.value1 = 20.0f;  // 1000 world units
  flight.value2 = 20.0f;
  flight.Start(true);
  EXPECT_TRUE(scene->IsCameraFlightRunning());
  GameCamera* camera = mission->GetCameraController();
  EXPECT_TRUE(camera->AreBarsSlidingIn());

  // The bars slide in over the default second and the flight takes the camera from where it
  // stood; then the picture shows both. The two run on different clocks, so the test waits for
  // both: the bars by the engine timer, whose first frame counts the whole start-up, so that
  // they are in after the program's first frame; the flight by the frame time, which is 0 on
  // that first frame (it measures from itself).
  ASSERT_TRUE(RunCutsceneFramesUntil(app, [&] {
    return camera->GetBarHeight() >= kCutsceneBar && (scene->mCamera->GetPositionRef() - before).Length() > 100.0f;
  })) << "bars " << camera->GetBarHeight() << ", the camera moved "
      << (scene->mCamera->GetPositionRef() - before).Length();
  EXPECT_TRUE(scene->IsCameraFlightRunning());
  eng::Image bars;
  std::string error;
  ASSERT_TRUE(apptest::TakeGamePicture(app, home, ZUN_TEST_OUTPUT, "mission_cutscene_bars.png", bars, error)) << error;
  ASSERT_EQ(bars.GetWidth(), kCutsceneWidth);
  ASSERT_EQ(bars.GetHeight(), kCutsceneHeight);
  const int barArea = kCutsceneWidth * (kCutsceneBar - 4);
  EXPECT_GE(apptest::CountPixels(bars, IsCutsceneBlack, 0, 0, kCutsceneWidth, kCutsceneBar - 4), barArea * 99 / 100);
  EXPECT_GE(apptest::CountPixels(bars, IsCutsceneBlack, 0, kCutsceneHeight - kCutsceneBar + 4, kCutsceneWidth,
                                 kCutsceneHeight),
            barArea * 99 / 100);
  // Between the bars the map shows.
  const int middleArea = kCutsceneWidth * 200;
  EXPECT_LT(apptest::CountPixels(bars, IsCutsceneBlack, 0, 284, kCutsceneWidth, 484), middleArea / 2);

  // Out again: the bars go, and the picture has none.
  mission->EndLetterbox(0.5f);
  ASSERT_TRUE(RunCutsceneFramesUntil(app, [&] { return !camera->AreBarsSlidingOut(); }));
  EXPECT_EQ(camera->GetBarHeight(), 0);
  eng::Image clear;
  ASSERT_TRUE(apptest::TakeGamePicture(app, home, ZUN_TEST_OUTPUT, "mission_cutscene_no_bars.png", clear, error))
      << error;
  EXPECT_LT(apptest::CountPixels(clear, IsCutsceneBlack, 0, 0, kCutsceneWidth, kCutsceneBar - 4), barArea / 2);
  EXPECT_LT(apptest::CountPixels(clear, IsCutsceneBlack, 0, kCutsceneHeight - kCutsceneBar + 4, kCutsceneWidth,
                                 kCutsceneHeight),
            barArea / 2);
  // The letterbox hook belongs to the close to black.
  EXPECT_EQ(mission->letterboxEnds, 0);

  // Half way in: the clock stands still in the middle of a 2 s slide.
  clock.Hold();
  camera->ShowLetterbox(2.0f);
  clock.now += 1.0;
  ASSERT_TRUE(RunCutsceneFramesUntil(app, [&] { return camera->GetBarHeight() == kCutsceneBar / 2; }));
  eng::Image half;
  ASSERT_TRUE(apptest::TakeGamePicture(app, home, ZUN_TEST_OUTPUT, "game_camera_half_bars.png", half, error))
      << error;
  const int halfArea = kCutsceneWidth * (kCutsceneBar / 2 - 4);
  EXPECT_GE(apptest::CountPixels(half, IsCutsceneBlack, 0, 0, kCutsceneWidth, kCutsceneBar / 2 - 4),
            halfArea * 99 / 100);
  EXPECT_GE(apptest::CountPixels(half, IsCutsceneBlack, 0, kCutsceneHeight - kCutsceneBar / 2 + 4, kCutsceneWidth,
                                 kCutsceneHeight),
            halfArea * 99 / 100);
  // Below the half bar, where the full one would reach, the map shows.
  EXPECT_LT(apptest::CountPixels(half, IsCutsceneBlack, 0, kCutsceneBar / 2 + 4, kCutsceneWidth, kCutsceneBar - 4),
            halfArea / 2);
  clock.now += 1.0;
  ASSERT_TRUE(RunCutsceneFramesUntil(app, [&] { return !camera->AreBarsSlidingIn(); }));

  // Closed to black over 1 s, held 4 s: the hook when the bars meet, then a black screen.
  camera->StartLetterbox(1.0f, true, 4.0f);
  clock.now += 1.0;
  ASSERT_TRUE(RunCutsceneFramesUntil(app, [&] { return mission->letterboxEnds > 0; }));
  EXPECT_EQ(camera->GetBarHeight(), kCutsceneHeight / 2);
  clock.now += 2.0;
  eng::Image hold;
  ASSERT_TRUE(apptest::TakeGamePicture(app, home, ZUN_TEST_OUTPUT, "game_camera_black_hold.png", hold, error))
      << error;
  const int screenArea = kCutsceneWidth * kCutsceneHeight;
  EXPECT_GE(apptest::CountPixels(hold, IsCutsceneBlack, 0, 0, kCutsceneWidth, kCutsceneHeight), screenArea * 99 / 100);
  // The fade back over the last 1.5 s: half way the black texture dims the scene by half; then
  // the scene again.
  clock.now += 2.75;
  ASSERT_TRUE(RunCutsceneFramesUntil(app, [&] { return camera->IsBlackShown(); }));
  EXPECT_EQ(camera->GetBarHeight(), 0);
  eng::Image fading;
  ASSERT_TRUE(apptest::TakeGamePicture(app, home, ZUN_TEST_OUTPUT, "game_camera_fade.png", fading, error)) << error;
  clock.now += 1.0;
  ASSERT_TRUE(RunCutsceneFramesUntil(app, [&] { return !camera->AreBarsSlidingOut(); }));
  EXPECT_FALSE(camera->IsBlackShown());
  eng::Image after;
  ASSERT_TRUE(apptest::TakeGamePicture(app, home, ZUN_TEST_OUTPUT, "game_camera_after_fade.png", after, error))
      << error;
  const double dimmed = CutsceneMeanBrightness(fading, 0, kCutsceneHeight);
  const double bright = CutsceneMeanBrightness(after, 0, kCutsceneHeight);
  EXPECT_GT(bright, 40.0);
  EXPECT_LT(dimmed, bright * 0.75);
  EXPECT_GT(dimmed, bright * 0.25);
  EXPECT_EQ(mission->letterboxEnds, 1);
  clock.held = false;

  game->EndMission();
  EXPECT_EQ(game->GetMission(), nullptr);
}

TEST(MissionCutsceneWindow, TheCinemaBarsFrameTheCameraFlightAndGoAfterEndLetterbox) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under zun_xvfb_run";
  RunMissionCutscene();
}

}  // namespace
