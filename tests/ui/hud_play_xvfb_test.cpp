// The HUD of "zun -game default" as a player meets it, in a window on a virtual display of its own
// (ctest starts this test under zun_xvfb_run), driven by play scripts whose keys and pointer go
// through the engine's events (tests/ui/play):
// - hud_tooltip.play: the "2x" button's tooltip at 1024 x 768; its letters stand apart.
// - hud_speed_keys.play: Shift+2 doubles the game's pace and Shift+1 brings it back.
// - hud_wide_pause.play: at 1920 x 1080 the pause veil darkens the bands beside the logical
//   screen too, and a click in a band reaches the pause page's click catcher.
// - hud_wide_edges.play: at 1920 x 1080 the windows placed at a screen edge stand at the
//   window's edges, in the bands.
// - hud_wide_quit.play: at 1920 x 1080 clicks in a band while the freeplay's modal pause dialog
//   shows change nothing (a selected car gets no order); its "Continue" goes on with the game.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "tests/app/play_window.h"

namespace {

std::filesystem::path HudPlayOutput(const char* name) { return std::filesystem::path(ZUN_TEST_OUTPUT) / name; }

// Plays the script of tests/ui/play in a window of the size.
apptest::PlayWindowRun HudPlayInWindow(const char* script, const std::filesystem::path& output, int width, int height) {
  return apptest::PlayScriptInWindow(child::GameProgram(ZUN_BINARY), std::string(ZUN_HUD_PLAY_DIR) + "/" + script, output,
                                     4 * child::kDeadline, apptest::kPlayDrawInterval, 4000, width, height);
}

// Plays the script in a window of the size into the build folder's `folder`; the run must end by
// itself with 0. `picture` is the play's shot of that name.
void HudPlayShot(const char* script, const char* folder, const char* shot, int width, int height,
                 eng::Image& picture) {
  const std::filesystem::path output = HudPlayOutput(folder);
  const apptest::PlayWindowRun run = HudPlayInWindow(script, output, width, height);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  picture = apptest::ReadPlayPicture(output / (std::string(shot) + ".png"));
  ASSERT_EQ(picture.GetWidth(), width);
  ASSERT_EQ(picture.GetHeight(), height);
}

// The pixels of the rectangle [left, right) x [top, bottom) that pass the colour test.
int HudPlayCount(const eng::Image& picture, int left, int top, int right, int bottom,
                 bool (*colour)(const eng::Color&)) {
  int count = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      if (colour(picture.GetPixel(x, y))) ++count;
  return count;
}

bool HudPlayInk(const eng::Color& c) { return c.r > 150 && c.g > 150 && c.b > 150; }

// The runs of columns with ink in the rows [top, bottom) between left and right: one run a glyph
// when no two glyphs touch.
std::vector<std::pair<int, int>> HudPlayInkRuns(const eng::Image& picture, int left, int right, int top, int bottom) {
  std::vector<std::pair<int, int>> runs;
  bool inside = false;
  for (int x = left; x < right; ++x) {
    bool ink = false;
    for (int y = top; y < bottom && !ink; ++y) ink = HudPlayInk(picture.GetPixel(x, y));
    if (ink && !inside) runs.emplace_back(x, x);
    if (ink) runs.back().second = x;
    inside = ink;
  }
  return runs;
}

// The tooltip's box stands at the window's lower right corner (moved in from beyond it); its white
// text is the only ink in the bottom rows there.
TEST(HudPlay, ATooltipsLettersStandApartAndItsSpaceShows) {
  eng::Image picture;
  ASSERT_NO_FATAL_FAILURE(HudPlayShot("hud_tooltip.play", "hud_tooltip_shots", "tooltip", 1024, 768, picture));
  // "Double speed": eleven letters in the rows below the mouse cursor's arrow (which ends in row
  // 752 left of column 930), from its tip at column 930 to the window's edge.
  const std::vector<std::pair<int, int>> runs = HudPlayInkRuns(picture, 930, 1024, 753, 768);
  ASSERT_EQ(runs.size(), 11u) << "letters touching or missing";
  int widest = 0, widestAt = -1;
  for (size_t i = 1; i < runs.size(); ++i) {
    const int gap = runs[i].first - runs[i - 1].second - 1;
    EXPECT_GE(gap, 1) << "between letters " << i - 1 << " and " << i;
    if (gap > widest) {
      widest = gap;
      widestAt = static_cast<int>(i);
    }
  }
  // The space between "Double" and "speed" is the widest gap, wider than any letter gap.
  EXPECT_EQ(widestAt, 6);
  EXPECT_GE(widest, 3);
}

// The freeplay clock of the play's report lines ("[01:00.0] freeplay 06:23 score ..."), in
// minutes of the day.
std::vector<int> HudPlayReportedClocks(const std::string& log) {
  std::vector<int> clocks;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t at = line.find("] freeplay ");
    int hour = 0, minute = 0;
    if (at != std::string::npos && std::sscanf(line.c_str() + at + 11, "%d:%d", &hour, &minute) == 2)
      clocks.push_back(hour * 60 + minute);
  }
  return clocks;
}

TEST(HudPlay, ShiftTwoDoublesTheGamesPaceAndShiftOneBringsItBack) {
  const std::filesystem::path output = HudPlayOutput("hud_speed_shots");
  const apptest::PlayWindowRun run = HudPlayInWindow("hud_speed_keys.play", output, 1024, 768);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const std::vector<int> clocks = HudPlayReportedClocks(run.logTail);
  ASSERT_EQ(clocks.size(), 3u) << run.logTail;
  // The game starts at 06:00; a minute of play moves the clock by some twenty minutes.
  const int normal = clocks[0] - 6 * 60;
  const int doubled = clocks[1] - clocks[0];
  const int again = clocks[2] - clocks[1];
  ASSERT_GT(normal, 10) << run.logTail;
  EXPECT_NEAR(doubled, 2 * normal, 2) << run.logTail;
  EXPECT_NEAR(again, normal, 2) << run.logTail;
}

// The mean brightness (0 to 765) of the rectangle.
double HudPlayBrightness(const eng::Image& picture, int left, int top, int right, int bottom) {
  double sum = 0.0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const eng::Color c = picture.GetPixel(x, y);
      sum += c.r + c.g + c.b;
    }
  return sum / ((right - left) * (bottom - top));
}

TEST(HudPlay, AtSixteenToNineThePauseVeilCoversTheBandsAndABandClickReachesItsCatcher) {
  const std::filesystem::path output = HudPlayOutput("hud_wide_shots");
  const apptest::PlayWindowRun run = HudPlayInWindow("hud_wide_pause.play", output, 1920, 1080);
  ASSERT_TRUE(run.exited) << run.logTail;
  // The play waits for the clock to go on after the click in the band: the pause page took it.
  EXPECT_EQ(run.code, 0) << run.logTail;
  const eng::Image playing = apptest::ReadPlayPicture(output / "playing.png");
  const eng::Image paused = apptest::ReadPlayPicture(output / "paused.png");
  ASSERT_EQ(playing.GetWidth(), 1920);
  ASSERT_EQ(paused.GetWidth(), 1920);
  ASSERT_EQ(paused.GetHeight(), 1080);
  // The logical screen is 1440 pixels wide in the middle; the bands are 240 pixels each. Each
  // band and the middle are darker paused than playing (the paused game stands still, so the
  // scene is the same).
  struct Area {
    const char* name;
    int left, right;
  };
  for (const Area& area : {Area{"left band", 0, 240}, Area{"middle", 700, 1220}, Area{"right band", 1680, 1920}}) {
    const double before = HudPlayBrightness(playing, area.left, 300, area.right, 600);
    const double after = HudPlayBrightness(paused, area.left, 300, area.right, 600);
    EXPECT_LT(after, 0.8 * before) << area.name << ": " << before << " -> " << after;
  }
}

bool HudPlayMapGreen(const eng::Color& c) { return c.g > 150 && c.r < 150 && c.b < 150; }
bool HudPlayButtonBlue(const eng::Color& c) { return c.b > 150 && c.r < 90; }
bool HudPlayButtonRed(const eng::Color& c) { return c.r > 150 && c.g < 90 && c.b < 90; }

// At 1920 x 1080 the logical screen is 1440 pixels wide in the middle (1024 units at 1.40625),
// with bands of 240 pixels beside it. The windows placed at a screen edge stand at the window's
// edge, in the bands: the radar's map at the top right, the navigator's menu button at the lower
// right, the order menu's "Relief" button at the lower left. At the logical screen's edges they
// would stand 240 pixels further in, and the bands there would show the world.
TEST(HudPlay, AtSixteenToNineTheEdgeWindowsSitAtTheWindowsEdges) {
  eng::Image picture;
  ASSERT_NO_FATAL_FAILURE(HudPlayShot("hud_wide_edges.play", "hud_edges_shots", "wide", 1920, 1080, picture));
  struct Look {
    const char* what;
    int left, top, right, bottom;
    bool (*colour)(const eng::Color&);
    int atLeast;
  };
  const Look looks[] = {
      {"the radar's map in the right band", 1690, 40, 1900, 340, &HudPlayMapGreen, 8000},
      {"the navigator's menu button in the right band", 1830, 866, 1900, 890, &HudPlayButtonRed, 400},
      {"the order menu's relief button in the left band", 112, 925, 205, 980, &HudPlayButtonBlue, 2000},
  };
  for (const Look& look : looks)
    EXPECT_GE(HudPlayCount(picture, look.left, look.top, look.right, look.bottom, look.colour), look.atLeast)
        << look.what;
}

bool HudPlayContinueGreen(const eng::Color& c) { return c.g > 90 && c.g > c.r + 40 && c.g > c.b + 30; }
bool HudPlayFrameRim(const eng::Color& c) { return c.b > 170 && c.g > 120 && c.r > 80 && c.r < c.b - 40; }

// The play checks that the band's clicks leave the modal pause dialog, the paused game and the
// selected car as they were; the picture shows the dialog's box in the middle, in the window
// frame of the game's dialogs.
TEST(HudPlay, AtSixteenToNineABandClickDuringTheFreeplaysModalDialogChangesNothing) {
  eng::Image picture;
  ASSERT_NO_FATAL_FAILURE(HudPlayShot("hud_wide_quit.play", "hud_quit_shots", "quit", 1920, 1080, picture));
  // The dialog's green "Continue" button (the box at 332, 289 of the logical screen, the button
  // at 120, 109 in it: pixels 877 to 1046 across, 560 to 604 down).
  EXPECT_GT(HudPlayCount(picture, 890, 566, 1030, 598, &HudPlayContinueGreen), 2000);
  // The box's window frame: its pale blue left rim, 4 units (5.6 pixels) wide from pixel 707.
  EXPECT_GT(HudPlayCount(picture, 708, 500, 712, 620, &HudPlayFrameRim), 400);
}

}  // namespace
