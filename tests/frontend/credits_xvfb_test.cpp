// The credits in the running game, in a window on a virtual display (ctest starts this test under
// zun_xvfb_run): the main menu's credits button opens the credits, whose text is drawn in the
// right panel and moves up while the screen is open; the back button brings the main menu back.
// Every wait has a deadline; the program is ended before the test ends.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/image.h"
#include "tests/app/temp_home.h"
#include "tests/frontend/menu_window_shot.h"
#include "tests/support/program_window.h"

namespace credits_xvfb_test {

using Clock = std::chrono::steady_clock;
using menutest::CaptureUntil;
using menutest::Click;

// A capture of the window.
struct Shot : menutest::MenuShot {
  // The highest row of the credits panel's text column with white text on it, or -1.
  int TopTextRow() const {
    for (int y = kPanelTop; y < kPanelBottom; ++y)
      for (int x = kTextLeft; x < kTextRight; ++x)
        if (White(x, y)) return y;
    return -1;
  }

  // The shipped credits layout in a 1024 × 768 window: the right panel's text column, inside its
  // border and above the place of the main menu's edition switch.
  static constexpr int kPanelTop = 50, kPanelBottom = 630, kTextLeft = 430, kTextRight = 954;
};

// The main menu's upper panel right of its buttons, its credits button and its edition switch
// (which the credits cover); the credits' back button and a point of its right panel's face.
constexpr int kMenuPanelX = 352, kMenuPanelY = 280;
constexpr int kSwitchX = 830, kSwitchY = 680;
constexpr int kCreditsX = 200, kCreditsY = 594;
constexpr int kBackX = 200, kBackY = 630;
constexpr int kFaceX = 960, kFaceY = 700;

TEST(CreditsWindow, TheCreditsButtonShowsTheCreditsMovingUpAndBackReturnsToTheMenu) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  ASSERT_TRUE(home.WriteWindowedConfig(1024, 768));
  std::vector<std::string> environment = home.Environment();
  environment.push_back("ZUN_SKIP_INTRO=1");
  testsupport::ProgramWindow program(ZUN_BINARY, environment, home.SaveFolder() / "zun.log");
  ASSERT_TRUE(program.Start());

  Shot menu;
  ASSERT_TRUE(CaptureUntil(program, menu, [](const Shot& s) { return s.Blue(kMenuPanelX, kMenuPanelY); }))
      << "the main menu never showed";
  EXPECT_TRUE(menu.Save("credits_main_menu.png"));

  // The credits button (repeated until the menu has taken the press).
  std::string error;
  ASSERT_TRUE(x11::Focus(program.Window(), error)) << error;
  Shot first;
  const auto credits = [](const Shot& s) {
    return !s.Violet(kSwitchX, kSwitchY) && s.Blue(kFaceX, kFaceY) && s.TopTextRow() >= 0;
  };
  bool shown = false;
  for (int attempt = 0; attempt < 5 && !shown; ++attempt) {
    ASSERT_TRUE(Click(program, kCreditsX, kCreditsY));
    shown = CaptureUntil(program, first, credits, std::chrono::seconds(4));
  }
  ASSERT_TRUE(shown) << "the credits never showed their text";
  EXPECT_TRUE(first.Save("credits.png"));
  const int row = first.TopTextRow();
  EXPECT_LT(row, Shot::kPanelBottom);

  // About two seconds later (20 units a second) the text stands 36 or more units higher.
  Shot later;
  ASSERT_TRUE(CaptureUntil(program, later, [&](const Shot& s) {
    const int now = s.TopTextRow();
    return now >= 0 && now <= row - 36;
  })) << "the text did not move up from row " << row;
  EXPECT_TRUE(later.Save("credits_later.png"));

  // Back: the credits leave and the main menu comes in again.
  ASSERT_TRUE(Click(program, kBackX, kBackY));
  Shot back;
  ASSERT_TRUE(CaptureUntil(program, back, [](const Shot& s) {
    return s.Blue(kMenuPanelX, kMenuPanelY) && s.Violet(kSwitchX, kSwitchY) && s.TopTextRow() < 0;
  })) << "the main menu did not come back";
  EXPECT_TRUE(back.Save("credits_back.png"));
}

}  // namespace credits_xvfb_test
