// The extended edition's first mission in a window on a virtual display (ctest starts this test
// under zun_xvfb_run) plays play/missiond01_chemical_shot.play: once the intro has ended, the
// picture "chemical", taken with the camera over the contaminated workers of the chemical area,
// shows their orange chemical markers, and the picture "squad", taken over the squad at the
// entry, where nobody is contaminated, shows next to none of that orange.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/render/image.h"
#include "tests/app/play_window.h"

namespace missiond01_play_xvfb_test {

// The chemical marker's orange (0.98, 0.5, 0.1), lit as the overlay draws it.
bool MarkerOrange(const eng::Color& c) {
  return c.r >= 200 && c.g >= 90 && c.g <= 160 && c.b <= 70 && c.r > c.g + 70;
}

// The scene between the HUD's windows (the objectives window above, the ticker, the radar and
// the game-speed window at the sides and below), where the HUD's own orange buttons do not stand.
int CountOrange(const eng::Image& picture) {
  int count = 0;
  for (int y = 170; y < 430 && y < picture.GetHeight(); ++y)
    for (int x = 0; x < 600 && x < picture.GetWidth(); ++x)
      if (MarkerOrange(picture.GetPixel(x, y))) ++count;
  return count;
}

TEST(MissionD01PlayWindow, TheContaminatedWorkersShowTheirChemicalMarkers) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "missiond01_shots";
  const apptest::PlayWindowRun run = apptest::PlayScriptInWindow(
      child::GameProgram(ZUN_BINARY), std::string(ZUN_PLAY_DIR) + "/missiond01_chemical_shot.play", output,
      8 * child::kDeadline, apptest::kPlayDrawInterval, 4000);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image chemical = apptest::ReadPlayPicture(output / "chemical.png");
  const eng::Image squad = apptest::ReadPlayPicture(output / "squad.png");
  ASSERT_EQ(chemical.GetWidth(), 800);
  ASSERT_EQ(chemical.GetHeight(), 600);
  ASSERT_EQ(squad.GetWidth(), 800);
  const int markers = CountOrange(chemical);
  const int none = CountOrange(squad);
  // Three markers, each a ring of some 14 pixels across.
  EXPECT_GT(markers, 120) << "the contaminated workers show no chemical marker";
  EXPECT_GT(markers, none * 5 + 60) << "the squad's picture shows as much orange (" << none << ")";
  EXPECT_LT(markers, 3000) << "more orange than three markers";
}

}  // namespace missiond01_play_xvfb_test
