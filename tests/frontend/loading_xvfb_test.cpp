// The loading page in a window on a virtual display (ctest starts this test under zun_xvfb_run):
// with "zun -game default/default" the page shows with its bar part filled while the map loads,
// then its start buttons blink with the map's clock standing still; a click on the start button
// closes the page and the clock runs on. The freeplay menu's first map starts behind it too. The
// clock is read through a key bound to the test's clock action (the log's "TestClock" lines).
// Every wait has a deadline; the program is ended before the test ends.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/temp_home.h"
#include "tests/frontend/menu_window_shot.h"
#include "tests/support/program_window.h"

namespace loading_xvfb_test {

// A capture of the window with the page's colours.
struct Shot : menutest::MenuShot {
  // The bar's blue and its track's dark blue (the shipped layout's colours).
  bool Bar(int x, int y) const { return At(x, y)[0] < 120 && At(x, y)[1] > 130 && At(x, y)[2] > 190; }
  bool Track(int x, int y) const { return At(x, y)[0] < 50 && At(x, y)[1] < 70 && At(x, y)[2] > 50 && At(x, y)[2] < 100; }
  // The start button's face: grey while disabled; while it blinks it wears its bright blue
  // highlighted face (the normal face is a darker blue), the mouse being elsewhere.
  bool Grey(int x, int y) const { return std::abs(At(x, y)[0] - At(x, y)[2]) < 30; }
  bool Blinking(int x, int y) const { return At(x, y)[2] >= 170 && At(x, y)[0] < 120; }
};

// The page's panel stands at the lower right of the 1024 x 768 window: its bar runs from x 624
// to 976 on the rows 570 to 590, its start button fills (670, 612) to (930, 656).
constexpr int kBarRow = 580, kBarLeft = 628, kBarRight = 972;
constexpr int kButtonX = 800, kButtonY = 634;
constexpr int kFaceX = 688, kFaceY = 643;

bool PartFilled(const Shot& s) { return s.Bar(kBarLeft, kBarRow) && s.Track(kBarRight, kBarRow); }

// The clock values the log has printed so far.
std::vector<std::string> ClockLines(const testsupport::ProgramWindow& program) {
  std::vector<std::string> values;
  const std::string mark = "TestClock ";
  for (const std::string& line : program.Log())
    if (const size_t at = line.find(mark); at != std::string::npos) values.push_back(line.substr(at + mark.size()));
  return values;
}

// The log's last lines, for a failure's message.
std::string LogTail(const testsupport::ProgramWindow& program) {
  const std::vector<std::string> log = program.Log();
  std::string tail;
  for (size_t i = log.size() > 30 ? log.size() - 30 : 0; i < log.size(); ++i) tail += log[i] + "\n";
  return tail;
}

bool HasLine(const testsupport::ProgramWindow& program, const std::string& text) {
  for (const std::string& line : program.Log())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

TEST(LoadingWindow, TheMapLoadsBehindThePageWhoseStartButtonBeginsTheGame) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  ASSERT_TRUE(home.WriteWindowedConfig(1024, 768));
  std::vector<std::string> environment = home.Environment();
  environment.push_back("ZUN_SKIP_INTRO=1");
  environment.push_back("ZUN_TEST_EXEC_MAP=bind TestClock Keyboard0.K");
  testsupport::ProgramWindow program(ZUN_BINARY, environment, home.SaveFolder() / "zun.log", {"-game", "default/default"});
  ASSERT_TRUE(program.Start(true));

  // While the map loads the bar is part filled.
  Shot loading;
  const bool partFilled = menutest::CaptureUntil(program, loading, PartFilled);
  if (!partFilled && loading.width > 0) loading.Save("loading_progress_missed.png");
  ASSERT_TRUE(partFilled) << "no frame showed the bar part filled (the last: loading_progress_missed.png)\n"
                          << LogTail(program);
  EXPECT_TRUE(loading.Save("loading_progress.png"));

  // While loading the start button is off (grey).
  EXPECT_TRUE(loading.Grey(kFaceX, kFaceY));
  // Loaded: the start buttons blink.
  Shot ready;
  const bool blinked = menutest::CaptureUntil(program, ready, [&](const Shot& s) { return s.Blinking(kFaceX, kFaceY); });
  if (!blinked && ready.width > 0) ready.Save("loading_ready_missed.png");
  ASSERT_TRUE(blinked) << "the start button never blinked (the last: loading_ready_missed.png)\n" << LogTail(program);
  EXPECT_TRUE(ready.Save("loading_ready.png"));
  EXPECT_TRUE(HasLine(program, testsupport::kLoadingReadyLine));
  EXPECT_FALSE(HasLine(program, "Loading screen: the game begins"));

  // The game stands still behind the page: the clock reads the same over a few seconds.
  std::string error;
  const auto pressClock = [&] {
    if (x11::Focus(program.Window(), error)) (void)std::system("xdotool key --delay 50 k");
  };
  ASSERT_TRUE(program.RepeatUntil(pressClock, [&] { return ClockLines(program).size() >= 6; }))
      << "the clock key printed nothing";
  const std::vector<std::string> paused = ClockLines(program);
  EXPECT_EQ(std::set<std::string>(paused.begin(), paused.end()).size(), 1u) << "the clock ran behind the page";

  // A click on the start button begins the game (repeated until the page has taken it).
  ASSERT_TRUE(program.RepeatUntil([&] { (void)menutest::Click(program, kButtonX, kButtonY); },
                                  [&] { return HasLine(program, "Loading screen: the game begins"); }))
      << "the click never began the game";
  EXPECT_TRUE(HasLine(program, testsupport::kLoadingClosedLine));

  // The clock runs on.
  const std::string stood = paused.back();
  ASSERT_TRUE(program.RepeatUntil(pressClock, [&] { return ClockLines(program).back() != stood; }))
      << "the clock stood at " << stood << " after the start";
  Shot running;
  // The page is gone: the map shows where the bar was.
  ASSERT_TRUE(menutest::CaptureUntil(program, running, [](const Shot& s) { return !s.Bar(kBarLeft, kBarRow) && !s.Bar(kBarRight, kBarRow); }));
  EXPECT_TRUE(running.Save("loading_begun.png"));

  int status = 0;
  ASSERT_TRUE(program.CloseAndWait(status));
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The freeplay menu's first map starts behind the loading page, whose start
// button (once on) begins the game: the page goes and the HUD of the running game is up.
TEST(LoadingWindow, TheMainMenusFreeplayLoadsBehindThePageAndItsStartBeginsTheGame) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  ASSERT_TRUE(home.WriteWindowedConfig(1024, 768));
  std::vector<std::string> environment = home.Environment();
  environment.push_back("ZUN_SKIP_INTRO=1");
  // The thumbnail's double click is measured on the game's clock (see DoubleClick).
  environment.push_back("ZUN_FRAME_STEP=0.05");
  testsupport::ProgramWindow program(ZUN_BINARY, environment, home.SaveFolder() / "zun.log");
  ASSERT_TRUE(program.Start());
  // The main menu's freeplay button (left of its caption) opens the freeplay menu, whose first
  // map's thumbnail, double-clicked, starts the map loading.
  constexpr int kFreeplayX = 90, kFreeplayY = 320;
  ASSERT_TRUE(program.RepeatUntil([&] { (void)menutest::Click(program, kFreeplayX, kFreeplayY); },
                                  [&] { return HasLine(program, "CTrvFreeplayMenu: opened"); }))
      << "the freeplay button never opened the freeplay menu\n" << LogTail(program);
  ASSERT_TRUE(program.RepeatUntil([&, attempt = 0]() mutable {
        (void)menutest::DoubleClick(program, menutest::kFreeplayThumbX, menutest::kFreeplayThumbY,
                                    menutest::DoubleClickHold(attempt++));
      },
      // A loaded machine may take a while to begin the load a taken double click asked for: each
      // try waits a few seconds for it before the next, within a longer deadline.
      [&] {
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);;
             std::this_thread::sleep_for(std::chrono::milliseconds(50))) {
          if (HasLine(program, "Loading Map 'mod:Maps/Pelan_fp1")) return true;
          if (std::chrono::steady_clock::now() >= end || !program.Process().IsRunning()) return false;
        }
      },
      3 * child::kDeadline))
      << "the map's thumbnail never started the game\n" << LogTail(program);
  Shot ready;
  const bool blinked = menutest::CaptureUntil(program, ready, [&](const Shot& s) {
    return s.Blinking(kFaceX, kFaceY) && HasLine(program, testsupport::kLoadingReadyLine);
  });
  if (!blinked && ready.width > 0) ready.Save("loading_freeplay_missed.png");
  ASSERT_TRUE(blinked) << "the freeplay game's start button never came on\n" << LogTail(program);
  EXPECT_TRUE(ready.Save("loading_freeplay_ready.png"));
  // The freeplay game's loading text went with the start.
  ASSERT_TRUE(program.RepeatUntil([&] { (void)menutest::Click(program, kButtonX, kButtonY); },
                                  [&] { return HasLine(program, "Loading screen: the game begins"); }))
      << "the start button never began the game";
  Shot running;
  ASSERT_TRUE(menutest::CaptureUntil(program, running, [](const Shot& s) { return !s.Bar(kBarLeft, kBarRow) && !s.Bar(kBarRight, kBarRow); }));
  EXPECT_TRUE(running.Save("loading_freeplay_begun.png"));
  int status = 0;
  ASSERT_TRUE(program.CloseAndWait(status));
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace loading_xvfb_test
