// The program in a window on a virtual display of its own (ctest starts this test under
// zun_xvfb_run) with its HUD, played by the scripts of play/ with a player's mouse: each
// "mouse click left X Y" posts the engine's mouse events at that pixel of the 800 x 600 window
// (the GUI's 1024 x 768 screen drawn at 0.78), so a button another window covers is not reached.
// The pictures stay in the build folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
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

// A look at a picture of the play: the pixels of a rectangle (in the 800 x 600 window, where the
// GUI's 1024 x 768 screen is drawn at 0.78) that pass a colour test, more than or fewer than a
// count.
struct HpxLook {
  const char* what;
  const char* picture;
  int left, top, right, bottom;
  bool (*colour)(const eng::Color&);
  bool more;
  int count;
};

bool HpxWhite(const eng::Color& c) { return c.r > 200 && c.g > 200 && c.b > 200; }
bool HpxOrange(const eng::Color& c) { return c.r > 190 && c.g > 90 && c.g < 200 && c.b < 90; }
bool HpxJacketRed(const eng::Color& c) { return c.r > 100 && c.g < 40 && c.b < 40; }
bool HpxHelmetYellow(const eng::Color& c) { return c.r > 180 && c.g > 140 && c.b < 60; }

// Plays play/NAME.play, then looks at its pictures.
void HpxPlayAndLook(const std::string& name, std::initializer_list<HpxLook> looks) {
  const std::filesystem::path shots = HpxPlay(name);
  for (const HpxLook& look : looks) {
    SCOPED_TRACE(look.what);
    const eng::Image picture = apptest::ReadPlayPicture(shots / (std::string(look.picture) + ".png"));
    ASSERT_EQ(picture.GetWidth(), 800);
    int count = 0;
    for (int y = look.top; y < look.bottom; ++y)
      for (int x = look.left; x < look.right; ++x)
        if (look.colour(picture.GetPixel(x, y))) ++count;
    if (look.more)
      EXPECT_GT(count, look.count);
    else
      EXPECT_LT(count, look.count);
  }
}

// The freeplay opens the panel by itself on its quests (the demo map's game sets none, and the
// page says so in a short line); its tabs turn it to the tips (a line across the page) and back;
// its tab's arrow closes and opens it.
TEST(HudPlayWindow, TheTopPanelOpensAndClosesWithItsQuestsAndTips) {
  HpxPlayAndLook("top_panel", {
      {"the quests page's line in the open panel", "opened", 160, 8, 300, 30, &HpxWhite, true, 40},
      {"no tips beyond the quests page's line", "opened", 330, 8, 520, 30, &HpxWhite, false, 5},
      {"the tips' letters across the tips page", "tips", 330, 8, 520, 30, &HpxWhite, true, 40},
      {"the quests page's line again", "quests", 160, 8, 300, 30, &HpxWhite, true, 40},
      {"no tips again on the quests page", "quests", 330, 8, 520, 30, &HpxWhite, false, 5},
      {"the quests page when it is opened again", "reopened", 160, 8, 300, 30, &HpxWhite, true, 40},
      {"no letters of the closed panel's pages", "closed", 466, 15, 595, 60, &HpxWhite, false, 5},
      {"the closed panel's tab with its arrow at the top edge", "closed", 375, 0, 425, 30, &HpxOrange, true, 100},
  });
}

TEST(HudPlayWindow, ABuyLowersTheVehicleInfoBudgetAtOnce) { HpxPlayAndLook("vehicle_budget", {}); }

TEST(HudPlayWindow, TheObjectivesRadarAndNavigatorClosedByMouseOpenAgainByMouse) {
  HpxPlayAndLook("objectives", {
      {"the closed window's open button in its strip at the top edge", "closed", 608, 0, 658, 15, &HpxOrange, true,
       100},
      {"no strip at the top edge once it is open", "reopened", 608, 0, 658, 15, &HpxOrange, false, 20},
      {"the open window's close button at its lower right", "reopened", 608, 152, 658, 167, &HpxOrange, true, 100},
  });
}

TEST(HudPlayWindow, AMissionStartShowsExactlyItsWindows) { HpxPlayAndLook("mission_start", {}); }

// The preview in the window's left part shows the firefighter's red jacket, and his yellow
// helmet, which a preview framed too low cuts off.
TEST(HudPlayWindow, TheUnitHelpShowsTheWholePerson) {
  HpxPlayAndLook("help_window", {
      {"the jacket", "help", 150, 190, 310, 395, &HpxJacketRed, true, 300},
      {"the helmet", "help", 150, 190, 310, 395, &HpxHelmetYellow, true, 30},
  });
}

}  // namespace
