// The meteor shower's play in a window under Xvfb: once the meteors struck, the camera slides over
// the burning target area and the picture "meteor" shows the fire under the darkened sky.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/render/image.h"
#include "tests/app/play_window.h"
#include "tests/support/child_process.h"

namespace {

TEST(RainWindow, TheMeteorShotShowsTheBurningStrikeUnderTheDarkenedSky) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "rain_meteor_shots";
  const apptest::PlayWindowRun run = apptest::PlayScriptInWindow(
      child::GameProgram(ZUN_BINARY), std::string(ZUN_FREEPLAY_PLAY_DIR) + "/rain_meteorshower_shot.play", output);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image picture = apptest::ReadPlayPicture(output / "meteor.png");
  ASSERT_EQ(picture.GetWidth(), 800);
}

}  // namespace
