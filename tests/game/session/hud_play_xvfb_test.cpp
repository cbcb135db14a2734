// The program in a window on a virtual display of its own (ctest starts this test under
// zun_xvfb_run) with its HUD, played by the scripts of play/ with a player's mouse: each
// "click at X Y" posts the engine's mouse events at that point of the 1024 x 768 GUI screen, so
// a button another window covers is not reached. The pictures stay in the build folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/render/image.h"
#include "tests/app/play_window.h"

namespace {

// Plays play/NAME.play into the folder NAME_shots of the build folder; the run must end by
// itself with 0 (a play cut off by its frame limit or failing a step ends otherwise).
std::filesystem::path HpxPlay(const std::string& name) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / (name + "_shots");
  const apptest::PlayWindowRun run = apptest::PlayScriptInWindow(
      child::GameProgram(ZUN_BINARY), std::string(ZUN_HUD_PLAY_DIR) + "/" + name + ".play", output, 8 * child::kDeadline);
  EXPECT_TRUE(run.exited) << run.logTail;
  EXPECT_EQ(run.code, 0) << run.logTail;
  return output;
}

// The pixels of the rectangle (in the 800 x 600 picture) that pass the test.
int HpxCount(const eng::Image& picture, int left, int top, int right, int bottom,
             const std::function<bool(const eng::Color&)>& test) {
  int count = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      if (test(picture.GetPixel(x, y))) ++count;
  return count;
}

bool HpxWhite(const eng::Color& c) { return c.r > 200 && c.g > 200 && c.b > 200; }
bool HpxOrange(const eng::Color& c) { return c.r > 190 && c.g > 90 && c.g < 200 && c.b < 90; }

TEST(HudPlayWindow, TheTopPanelOpensAndClosesWithItsQuestsAndTips) {
  const std::filesystem::path shots = HpxPlay("top_panel");
  // The tips' first lines stand in the right box of the open panel (the GUI's 1024 x 768 screen
  // drawn at 0.78 in the 800 x 600 window): white letters there while it is open, none closed.
  for (const char* name : {"opened", "reopened"}) {
    SCOPED_TRACE(name);
    const eng::Image picture = apptest::ReadPlayPicture(shots / (std::string(name) + ".png"));
    ASSERT_EQ(picture.GetWidth(), 800);
    EXPECT_GT(HpxCount(picture, 466, 15, 595, 60, &HpxWhite), 40);
  }
  const eng::Image closed = apptest::ReadPlayPicture(shots / "closed.png");
  ASSERT_EQ(closed.GetWidth(), 800);
  EXPECT_LT(HpxCount(closed, 466, 15, 595, 60, &HpxWhite), 5);
  // Closed, the tab's arrow button is all that is left of it at the top edge.
  EXPECT_GT(HpxCount(closed, 375, 0, 425, 30, &HpxOrange), 100);
}

TEST(HudPlayWindow, ABuyLowersTheVehicleInfoBudgetAtOnce) {
  HpxPlay("vehicle_budget");
}

TEST(HudPlayWindow, TheObjectivesWindowClosedByMouseOpensAgainByMouse) {
  const std::filesystem::path shots = HpxPlay("objectives");
  // Closed, the window's open button (orange) stands in its strip at the top edge, right of the
  // top panel's tab; open again, its close button at the window's lower right.
  const eng::Image closed = apptest::ReadPlayPicture(shots / "closed.png");
  ASSERT_EQ(closed.GetWidth(), 800);
  EXPECT_GT(HpxCount(closed, 608, 0, 658, 15, &HpxOrange), 100);
  const eng::Image reopened = apptest::ReadPlayPicture(shots / "reopened.png");
  ASSERT_EQ(reopened.GetWidth(), 800);
  EXPECT_LT(HpxCount(reopened, 608, 0, 658, 15, &HpxOrange), 20);
  EXPECT_GT(HpxCount(reopened, 608, 152, 658, 167, &HpxOrange), 100);
}

TEST(HudPlayWindow, AMissionStartShowsExactlyItsWindows) {
  HpxPlay("mission_start");
}

TEST(HudPlayWindow, TheUnitHelpShowsTheWholePerson) {
  const std::filesystem::path shots = HpxPlay("help_window");
  const eng::Image picture = apptest::ReadPlayPicture(shots / "help.png");
  ASSERT_EQ(picture.GetWidth(), 800);
  // The preview in the window's left part: the firefighter's red jacket, and his yellow helmet,
  // which a preview framed too low cuts off.
  const auto red = [](const eng::Color& c) { return c.r > 100 && c.g < 40 && c.b < 40; };
  const auto yellow = [](const eng::Color& c) { return c.r > 180 && c.g > 140 && c.b < 60; };
  EXPECT_GT(HpxCount(picture, 150, 190, 310, 395, red), 300);
  EXPECT_GT(HpxCount(picture, 150, 190, 310, 395, yellow), 30);
}

}  // namespace
