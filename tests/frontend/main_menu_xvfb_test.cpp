// The game as a newcomer starts it, in a window on a virtual display (ctest starts this test under
// zun_xvfb_run): the first intro video's picture, clicks that skip the intro videos, the main
// menu that follows in the predecessor edition's blue look, the edition switch that turns its
// frame and background violet, and "quit" with OK that ends the program with status 0. Every
// wait has a deadline; the program is ended before the test ends.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/image.h"
#include "tests/app/temp_home.h"
#include "tests/support/intro_pictures.h"
#include "tests/frontend/menu_window_shot.h"
#include "tests/support/program_window.h"

namespace {

using Clock = std::chrono::steady_clock;
using menutest::CaptureUntil;
using menutest::Click;

int CountLines(const std::vector<std::string>& log, const std::string& text) {
  return testsupport::CountLinesWith(log, text);
}

// A capture of the window.
struct Shot : menutest::MenuShot {
  // Pixels of the intro videos' test pattern.
  int Bars() const { return testsupport::VideoBarPixels(rgb); }
};

// Points of the shipped main menu's layout in a 1024 × 768 window (the GUI's own size): the
// background inside the screen's frame, the upper panel's face right of its buttons, the
// freeplay button left of its caption, the edition switch (its face left of its caption), "quit",
// the notice's face and its OK button.
constexpr int kBackgroundX = 600, kBackgroundY = 100;
constexpr int kPanelX = 352, kPanelY = 280;
constexpr int kFreeplayX = 90, kFreeplayY = 320;
constexpr int kSwitchX = 830, kSwitchY = 680;
constexpr int kSwitchFaceX = 716;
constexpr int kQuitX = 200, kQuitY = 650;
constexpr int kNoticeX = 700, kNoticeY = 300;
constexpr int kNoticeOkX = 417, kNoticeOkY = 449;

TEST(MainMenuWindow, TheIntroLeadsToTheMainMenuWhoseSwitchAndQuitWork) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  ASSERT_TRUE(home.WriteWindowedConfig(1024, 768));
  std::vector<std::string> environment = home.Environment();
  environment.push_back("ZUN_SKIP_INTRO=0");
  testsupport::ProgramWindow program(ZUN_BINARY, environment, home.SaveFolder() / "zun.log");
  ASSERT_TRUE(program.Start());
  const auto log = home.SaveFolder() / "zun.log";

  // The intro videos: the first one's picture, then a click on each video that still plays.
  const char* const videos[] = {"PlayFullscreenVideo(): playing '../media/video/lvx_",
                                "PlayFullscreenVideo(): playing 'lang:video/publisher_",
                                "PlayFullscreenVideo(): playing '../media/video/intro_ostrel_"};
  bool barsSeen = false;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(videos[i]);
    const std::string line = videos[i];
    ASSERT_TRUE(child::WaitForLines(
        log, [&](const std::vector<std::string>& lines) { return CountLines(lines, line) >= 1; }, child::kDeadline,
        &program.Process()))
        << "the video never started";
    const auto ended = [&] { return CountLines(program.Log(), "frames decoded") >= i + 1; };
    if (!barsSeen) {
      Shot shot;
      barsSeen = CaptureUntil(program, shot, [&](const Shot& s) { return s.Bars() >= 2000 || ended(); }) &&
                 shot.Bars() >= 2000;
      if (barsSeen) {
        EXPECT_TRUE(shot.Save("main_menu_intro.png"));
      }
    }
    if (!ended()) {
      std::string error;
      ASSERT_TRUE(x11::Focus(program.Window(), error)) << error;
      ASSERT_TRUE(Click(program, 512, 384));
    }
    ASSERT_TRUE(child::WaitForLines(
        log, [&](const std::vector<std::string>& lines) { return CountLines(lines, "frames decoded") >= i + 1; },
        child::kDeadline, &program.Process()))
        << "the video never ended";
  }
  EXPECT_TRUE(barsSeen) << "no video picture in the window";
  EXPECT_GE(CountLines(program.Log(), "PlayFullscreenVideo(): skipped"), 1) << "no click skipped a video";

  // The main menu settles in the blue look: the same colours at its points in two captures a
  // moment apart (the switch, which blinks while the campaign has no progress, only violet).
  Shot menu;
  std::vector<std::uint8_t> before;
  const int points[][2] = {{kBackgroundX, kBackgroundY}, {kPanelX, kPanelY}, {kFreeplayX, kFreeplayY}};
  const auto sample = [&](const Shot& s) {
    std::vector<std::uint8_t> values;
    for (const auto& p : points) values.insert(values.end(), s.At(p[0], p[1]), s.At(p[0], p[1]) + 3);
    return values;
  };
  const bool settled = CaptureUntil(program, menu, [&](const Shot& s) {
    if (!s.Blue(kBackgroundX, kBackgroundY) || !s.Blue(kPanelX, kPanelY) || !s.Blue(kFreeplayX, kFreeplayY) ||
        !s.Violet(kSwitchFaceX, kSwitchY))
      return false;
    std::vector<std::uint8_t> now = sample(s);
    const bool same = now == before;
    before = std::move(now);
    if (!same) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return same;
  });
  if (!menu.rgb.empty()) {
    EXPECT_TRUE(menu.Save("main_menu.png"));
  }
  ASSERT_TRUE(settled) << "the main menu never settled in the blue look (its switch to the violet edition)";

  // The edition switch: the upper panel's frame and the background turn violet.
  std::string error;
  ASSERT_TRUE(x11::Focus(program.Window(), error)) << error;
  ASSERT_TRUE(Click(program, kSwitchX, kSwitchY));
  Shot kalen;
  const bool violet = CaptureUntil(program, kalen, [&](const Shot& s) {
    return s.Violet(kPanelX, kPanelY) && s.Violet(kBackgroundX, kBackgroundY) && s.Blue(kSwitchFaceX, kSwitchY);
  });
  if (!kalen.rgb.empty()) {
    EXPECT_TRUE(kalen.Save("main_menu_kalen.png"));
  }
  ASSERT_TRUE(violet) << "the switch left the look as it was";

  // "quit", then OK of the question: the program ends with status 0.
  ASSERT_TRUE(Click(program, kQuitX, kQuitY));
  Shot question;
  ASSERT_TRUE(CaptureUntil(program, question, [&](const Shot& s) { return s.Blue(kNoticeX, kNoticeY); }))
      << "the quit question never showed";
  EXPECT_TRUE(question.Save("main_menu_quit.png"));
  ASSERT_TRUE(Click(program, kNoticeOkX, kNoticeOkY));
  int status = 0;
  ASSERT_TRUE(program.Process().WaitForExit(child::kDeadline, status)) << "OK did not end the program";
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
