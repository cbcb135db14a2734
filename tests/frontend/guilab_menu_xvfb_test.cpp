// The front end's notice in guilab's window, driven by xdotool: the modal question over the demo
// screen (a picture is kept), a click behind it that reaches nothing, and a click on Cancel that
// closes it, after which the demo screen, the question's owner, logs the answer false and its own
// button takes clicks again. Pixels are read from the window: the brown demo page, the blue
// window of the question and its blue buttons. The mods menu over the test mods: the later
// mod's greyed row refuses a double click, one on the classic mod switches to it (the log). The
// name entry of a new highscore: a typed name and Enter show the local table, the new row yellow.
#include "tests/ui/guilab_xvfb_fixture.h"

namespace {

bool GuilabMenuBrown(const GuilabRgb& c) { return c.r > c.b + 40 && c.r > 70; }
bool GuilabMenuBlue(const GuilabRgb& c) { return c.b > c.r + 20; }

// The notice's window (460 x 220, centred: its corner at (282, 274)) between its text and its
// buttons, the left end of its Cancel button (250, 158 inside) and the demo screen's button.
constexpr int kWindowX = 312, kWindowY = 424;
constexpr int kCancelX = 545, kCancelY = 449;
constexpr int kBehindX = 60, kBehindY = 617;

using GuilabMenu = GuilabWindowFixture;

TEST_F(GuilabMenu, AModalQuestionOverADemoScreenClosesOnCancelAndItsOwnerReadsFalse) {
  ASSERT_NO_FATAL_FAILURE(Start("menu_notice", {"--menu", "notice", "--size", "1024x768"}));
  ASSERT_TRUE(Eventually([&] { return GuilabMenuBlue(Pixel(kWindowX, kWindowY)); })) << "the question's window";
  EXPECT_TRUE(GuilabMenuBrown(Pixel(100, 100))) << "the demo screen behind it";
  EXPECT_TRUE(GuilabMenuBlue(Pixel(kCancelX, kCancelY))) << "the Cancel button";
  KeepPicture("question");
  // The modal question takes the click behind it.
  ClickAt(kBehindX, kBehindY);
  ClickAt(kCancelX, kCancelY);
  EXPECT_TRUE(LogShowsLine("answer for 'GuilabMenuScreen': false"));
  EXPECT_TRUE(Eventually([&] { return GuilabMenuBrown(Pixel(kWindowX, kWindowY)); })) << "the question is gone";
  KeepPicture("answered");
  // Without the question the demo screen's button takes clicks: only the second one arrived.
  ClickAt(kBehindX, kBehindY);
  EXPECT_TRUE(LogShowsLine("event 2 from 'btnBehind'"));
  EXPECT_EQ(CountLines("event 2 from 'btnBehind'"), 1);
  EXPECT_EQ(CountLines("answer for 'GuilabMenuScreen': false"), 1);
}

}  // namespace

namespace {

// The mods menu over the two test mods: the window (its corner at (152, 124)) lists the
// standard game, the classic mod (made with 1.5) and the later one (made for 2.1) in rows of 60
// from (182, 184). The later row lies under its disabled button's grey veil.
constexpr int kClassicRowX = 420, kClassicRowY = 274;
constexpr int kLaterRowX = 420, kLaterRowY = 334;

bool GuilabModsGrey(const GuilabRgb& c) {
  return std::abs(c.r - c.g) < 12 && std::abs(c.g - c.b) < 12 && c.r > 35 && c.r < 110;
}

using GuilabModsMenu = GuilabWindowFixture;

TEST_F(GuilabModsMenu, TheLaterModIsGreyedAndADoubleClickOnTheOtherSwitchesToIt) {
  const std::string mods = std::string(ZUN_SOURCE_DIR) + "/tests/fixtures/modsmenu";
  ASSERT_NO_FATAL_FAILURE(Start("menu_mods", {"--menu", "mods", "--mods", mods, "--size", "1024x768"}));
  ASSERT_TRUE(Eventually([&] { return GuilabModsGrey(Pixel(kLaterRowX, kLaterRowY)); })) << "the later mod's row";
  EXPECT_TRUE(GuilabMenuBlue(Pixel(kClassicRowX, kClassicRowY))) << "the classic mod's row";
  KeepPicture("rows");
  // The greyed row takes no double click.
  MoveTo(kLaterRowX, kLaterRowY);
  Xdotool("click --repeat 2 --delay 80 1");
  MoveTo(kClassicRowX, kClassicRowY);
  Xdotool("click --repeat 2 --delay 80 1");
  EXPECT_TRUE(LogShowsLine("zq_mod 'classic'"));
  EXPECT_TRUE(LogShowsLine("mods menu closed"));
  EXPECT_EQ(CountLines("zq_mod '"), 1);
}

}  // namespace

namespace {

// The name entry of a new freeplay challenge highscore over three rows of a fresh save folder:
// a name typed and Enter (nothing is sent without a ranking service) show the local table
// (700 x 480, centred: its corner at (162, 144)) with the new entry (5000 points after 9000 and 6000) as the third of four rows,
// its name in the highlight colour. Rows of 30 start 90 below the table's top; names 110 from
// its left.
constexpr int kNameLeft = 272, kNameRight = 480;
constexpr int kRowTop = 234, kRowHeight = 30;

bool GuilabHighlightYellow(const GuilabRgb& c) { return c.r > 200 && c.g > 150 && c.b < 120; }

using GuilabNewHighscore = GuilabWindowFixture;

TEST_F(GuilabNewHighscore, ATypedNameAndEnterShowTheLocalTableWithTheNewRowHighlighted) {
  const std::filesystem::path saves = std::filesystem::path(ZUN_SHOT_DIR) / "guilab_newhighscore_saves";
  std::filesystem::remove_all(saves);
  std::filesystem::create_directories(saves);
  ASSERT_NO_FATAL_FAILURE(
      Start("newhighscore", {"--menu", "newhighscore", "--saves", saves.string(), "--size", "1024x768"}));
  KeepPicture("entry");
  Xdotool("type --delay 60 Xavier");
  Xdotool("key Return");
  EXPECT_TRUE(LogShowsLine("local table: 4 rows, highlighted 3 'Xavier'"));
  // The highlighted row's name is drawn yellow; the rows above and below it are not.
  const auto yellowInRow = [&](const GuilabCapture& capture, int row) {
    for (int y = kRowTop + row * kRowHeight + 4; y < kRowTop + (row + 1) * kRowHeight - 4; ++y)
      for (int x = kNameLeft; x < kNameRight; ++x)
        if (GuilabHighlightYellow(capture.At(x, y))) return true;
    return false;
  };
  EXPECT_TRUE(Eventually([&] { return yellowInRow(Capture(), 2); })) << "the new row";
  const GuilabCapture table = Capture();
  EXPECT_FALSE(yellowInRow(table, 1));
  EXPECT_FALSE(yellowInRow(table, 3));
  KeepPicture("table");
  // The entry went into the save folder's list.
  EXPECT_TRUE(std::filesystem::exists(saves / "highscores3ch.xml"));
  std::filesystem::remove_all(saves);
}

}  // namespace
