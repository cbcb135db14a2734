// The front end's notice in guilab's window, driven by xdotool: the modal question over the demo
// screen (a picture is kept), a click behind it that reaches nothing, and a click on Cancel that
// closes it, after which the demo screen, the question's owner, logs the answer false and its own
// button takes clicks again. Pixels are read from the window: the brown demo page, the blue
// window of the question and its blue buttons.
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
