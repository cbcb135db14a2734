// A freeplay game as a player starts and ends it, in a window on a virtual display (ctest starts
// this test under zun_xvfb_run): the main menu's freeplay button, a double click on the first
// map's thumbnail (the loading page: "freeplay_loading.png"), the start, Escape opening the quit
// dialog over the paused game ("freeplay_quit.png"), then its finish button and the question's
// OK showing the finished screen with the play time ("freeplay_finished.png"). Every wait has a
// deadline; the program is ended before the test ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/temp_home.h"
#include "tests/frontend/menu_window_shot.h"
#include "tests/support/program_window.h"

namespace freeplay_menu_xvfb_test {

using Shot = menutest::MenuShot;

std::string LogTail(const testsupport::ProgramWindow& program) {
  const std::vector<std::string> log = program.Log();
  std::string tail;
  for (size_t i = log.size() > 30 ? log.size() - 30 : 0; i < log.size(); ++i) tail += log[i] + "\n";
  return tail;
}

// The first log line holding the text, or "" when none does.
std::string FindLine(const testsupport::ProgramWindow& program, const std::string& text) {
  for (const std::string& line : program.Log())
    if (line.find(text) != std::string::npos) return line;
  return "";
}

bool HasLine(const testsupport::ProgramWindow& program, const std::string& text) {
  return !FindLine(program, text).empty();
}

// Waits until the log has the line or `timeout` has passed (or the program ended).
bool HasLineWithin(testsupport::ProgramWindow& program, const std::string& text, std::chrono::milliseconds timeout) {
  for (const auto end = std::chrono::steady_clock::now() + timeout;; std::this_thread::sleep_for(std::chrono::milliseconds(50))) {
    if (HasLine(program, text)) return true;
    if (std::chrono::steady_clock::now() >= end || !program.Process().IsRunning()) return false;
  }
}

// The quit dialog's log lines: opened and closed, its question asked, and the answer.
constexpr const char* kOpened = "CTrvFreeplayQuit: opened";
constexpr const char* kClosed = "CTrvFreeplayQuit: closed";
constexpr const char* kAsked = "CTrvFreeplayQuit: asked whether to finish";
constexpr const char* kConfirmed = "CTrvFreeplayQuit: the finish was confirmed";
constexpr const char* kCancelled = "CTrvFreeplayQuit: the finish was cancelled";

// The quit dialog's states in the order the log has them.
std::vector<std::string> QuitStates(const testsupport::ProgramWindow& program) {
  std::vector<std::string> states;
  for (const std::string& line : program.Log())
    for (const char* text : {kOpened, kClosed, kAsked, kConfirmed, kCancelled})
      if (line.find(text) != std::string::npos) states.emplace_back(text);
  return states;
}

std::string QuitState(const testsupport::ProgramWindow& program) {
  const std::vector<std::string> states = QuitStates(program);
  return states.empty() ? std::string() : states.back();
}

bool Red(const Shot& s, int x, int y) { return s.At(x, y)[0] > s.At(x, y)[1] + 40 && s.At(x, y)[0] > s.At(x, y)[2] + 40; }
bool Green(const Shot& s, int x, int y) { return s.At(x, y)[1] > s.At(x, y)[0] + 30 && s.At(x, y)[1] > s.At(x, y)[2] + 20; }

// In the 1024 x 768 window: the main menu's freeplay button; the loading page's start button;
// the quit dialog's Continue (green) and finish (red) buttons below it; the question's OK.
constexpr int kFreeplayX = 90, kFreeplayY = 320;
constexpr int kStartX = 800, kStartY = 634;
constexpr int kContinueX = 470, kContinueY = 414;
constexpr int kFinishX = 512, kFinishY = 452;
constexpr int kOkX = 417, kOkY = 449;
// The name entry's Next button.
constexpr int kNextX = 407, kNextY = 471;

TEST(FreeplayWindow, TheMenusMapStartsAndEscapeAndFinishLeadToTheFinishedScreenWithItsPlayTime) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  ASSERT_TRUE(home.WriteWindowedConfig(1024, 768));
  std::vector<std::string> environment = home.Environment();
  environment.push_back("ZUN_SKIP_INTRO=1");
  // The double click's two presses are measured on the game's clock (see DoubleClick).
  environment.push_back("ZUN_FRAME_STEP=0.05");
  testsupport::ProgramWindow program(ZUN_BINARY, environment, home.SaveFolder() / "zun.log");
  ASSERT_TRUE(program.Start());

  // The freeplay menu, then a double click on the first map's thumbnail.
  ASSERT_TRUE(program.RepeatUntil([&] { (void)menutest::Click(program, kFreeplayX, kFreeplayY); },
                                  [&] { return HasLine(program, "CTrvFreeplayMenu: opened"); }))
      << "the freeplay button never opened the freeplay menu\n" << LogTail(program);
  ASSERT_TRUE(program.RepeatUntil(
      [&, attempt = 0]() mutable {
        (void)menutest::DoubleClick(program, menutest::kFreeplayThumbX, menutest::kFreeplayThumbY,
                                    menutest::DoubleClickHold(attempt++));
      },
      // A loaded machine may take a while to begin the load a taken double click asked for: each
      // try waits a few seconds before the next, within a longer deadline.
      [&] { return HasLineWithin(program, "Loading Map 'mod:Maps/Pelan_fp1", std::chrono::seconds(3)); },
      3 * child::kDeadline))
      << "the thumbnail's double click never started the map\n" << LogTail(program);
  ASSERT_TRUE(child::WaitForLine(home.SaveFolder() / "zun.log", testsupport::kLoadingReadyLine, child::kDeadline,
                                 &program.Process()))
      << LogTail(program);
  Shot loading;
  ASSERT_TRUE(menutest::CaptureUntil(program, loading, [](const Shot&) { return true; }));
  EXPECT_TRUE(loading.Save("freeplay_loading.png"));
  ASSERT_TRUE(program.RepeatUntil([&] { (void)menutest::Click(program, kStartX, kStartY); },
                                  [&] { return HasLine(program, "Loading screen: the game begins"); }))
      << "the start button never began the game\n" << LogTail(program);

  // Escape: the quit dialog over the paused game, its finish button red below Continue.
  std::string error;
  // Escape toggles the dialog: a press a loaded game takes late must not be followed by one that
  // closes it again, so Escape is pressed only while the log says the dialog is not up.
  const auto escape = [&] {
    const std::string state = QuitState(program);
    if ((state.empty() || state == kClosed) && x11::Focus(program.Window(), error))
      (void)std::system("xdotool key --delay 50 Escape");
  };
  Shot quit;
  ASSERT_TRUE(program.RepeatUntil(escape, [&] {
    return HasLineWithin(program, kOpened, std::chrono::milliseconds(4000)) && QuitState(program) == kOpened &&
           menutest::CaptureUntil(program, quit,
                                  [](const Shot& s) { return Red(s, kFinishX, kFinishY) && Green(s, kContinueX, kContinueY); },
                                  std::chrono::milliseconds(1500));
  })) << "Escape never opened the quit dialog\n" << LogTail(program);
  EXPECT_TRUE(quit.Save("freeplay_quit.png"));

  // Finish, and OK to the question: the finished screen with the game's play time. Each step
  // follows the dialog's logged state and waits for the game to answer before the next, so that
  // a press the loaded game takes late is not taken for one it missed: with the dialog closed,
  // Escape opens it; with it open (or its question cancelled), Finish asks; with the question
  // asked, OK (held longer each time) confirms.
  {
    const auto end = std::chrono::steady_clock::now() + 3 * child::kDeadline;
    int attempt = 0;
    while (!HasLine(program, kConfirmed)) {
      ASSERT_TRUE(std::chrono::steady_clock::now() < end && program.Process().IsRunning())
          << "the finish and its question were never confirmed\n" << LogTail(program);
      const size_t before = QuitStates(program).size();
      const std::string state = QuitState(program);
      if (state.empty() || state == kClosed) {
        if (x11::Focus(program.Window(), error)) (void)std::system("xdotool key --delay 50 Escape");
      } else if (state == kAsked) {
        (void)menutest::Click(program, kOkX, kOkY, menutest::DoubleClickHold(attempt++));
      } else {
        (void)menutest::Click(program, kFinishX, kFinishY);
      }
      for (const auto wait = std::chrono::steady_clock::now() + std::chrono::seconds(4);
           QuitStates(program).size() == before && std::chrono::steady_clock::now() < wait;)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  // The finished screen ends the game first: on a loaded machine that takes the longest.
  ASSERT_TRUE(HasLineWithin(program, "Freeplay finished screen: play time",
                            std::chrono::duration_cast<std::chrono::milliseconds>(2 * child::kDeadline)))
      << "the confirmed finish never showed the finished screen\n" << LogTail(program);
  const std::string line = FindLine(program, "Freeplay finished screen: play time");
  EXPECT_TRUE(std::regex_search(line, std::regex("play time [0-9]{2,}:[0-5][0-9]:[0-5][0-9], [0-9]+ points"))) << line;
  Shot finished;
  ASSERT_TRUE(menutest::CaptureUntil(program, finished, [](const Shot& s) { return Green(s, 512, 468); }))
      << "the finished screen's Continue never showed\n" << LogTail(program);
  EXPECT_TRUE(finished.Save("freeplay_finished.png"));

  // Continue: the points enter the empty list, so the name entry opens; a name typed and Next
  // (the endless game publishes nothing) lead to the local list.
  ASSERT_TRUE(program.RepeatUntil([&] { (void)menutest::Click(program, 512, 468); },
                                  [&] { return HasLine(program, "CTrvNewHighscore: opened"); }))
      << "the finished screen's Continue never opened the name entry\n" << LogTail(program);
  const auto nameAndNext = [&] {
    if (x11::Focus(program.Window(), error)) (void)std::system("xdotool type --delay 50 Ann");
    (void)menutest::Click(program, kNextX, kNextY);
  };
  ASSERT_TRUE(program.RepeatUntil(nameAndNext, [&] { return HasLine(program, "CTrvShowLocalHighscore: opened"); }))
      << "a name and Next in the name entry never showed the local list\n" << LogTail(program);
  // The list's first row, the new entry, in the highlight colour (yellow).
  const auto firstRowYellow = [](const Shot& s) {
    int yellow = 0;
    for (int y = 236; y < 262; y += 2)
      for (int x = 214; x < 810; x += 2) {
        const auto* p = s.At(x, y);
        yellow += p[0] > 200 && p[1] > 160 && p[2] < 110 ? 1 : 0;
      }
    return yellow >= 20;
  };
  Shot local;
  ASSERT_TRUE(menutest::CaptureUntil(program, local, firstRowYellow)) << "the local list's new row never showed";
  EXPECT_TRUE(local.Save("freeplay_local_highscore.png"));

  int status = 0;
  ASSERT_TRUE(program.CloseAndWait(status));
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace freeplay_menu_xvfb_test
