// The program in a window on a virtual display of its own (ctest starts this test under
// zun_xvfb_run) with its HUD, played by the scripts of play/ with a player's mouse: each
// "click at X Y" posts the engine's mouse events at that point of the 1024 x 768 GUI screen, so
// a button another window covers is not reached. The pictures stay in the build folder.
#include <gtest/gtest.h>

#include <filesystem>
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

TEST(HudPlayWindow, TheTopPanelOpensAndClosesWithItsQuestsAndTips) {
  const std::filesystem::path shots = HpxPlay("top_panel");
  (void)shots;
}

TEST(HudPlayWindow, ABuyLowersTheVehicleInfoBudgetAtOnce) {
  const std::filesystem::path shots = HpxPlay("vehicle_budget");
  (void)shots;
}

TEST(HudPlayWindow, TheObjectivesWindowClosedByMouseOpensAgainByMouse) {
  const std::filesystem::path shots = HpxPlay("objectives");
  (void)shots;
}

}  // namespace
