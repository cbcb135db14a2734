// Runs the program in a window on a virtual display (ctest starts this test under zun_xvfb_run)
// and closes the window the way a window manager does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/temp_home.h"
#include "tests/support/program_window.h"

namespace {

// Starts the program, waits until it is ready and shows its window, and closes it; the window's
// size is given back. The program must end cleanly.
void RunAndClose(const apptest::TempHome& home, x11::FoundWindow& window) {
  testsupport::ProgramWindow program(ZUN_BINARY, home.Environment(), home.SaveFolder() / "zun.log");
  ASSERT_TRUE(program.Start());
  window = program.Window();
  int status = 0;
  ASSERT_TRUE(program.CloseAndWait(status));
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ProgramWindow, ClosingTheWindowEndsTheProgramCleanly) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  ASSERT_TRUE(home.WriteWindowedConfig(1280, 720));
  x11::FoundWindow window;
  ASSERT_NO_FATAL_FAILURE(RunAndClose(home, window));
  EXPECT_EQ(window.width, 1280);
  EXPECT_EQ(window.height, 720);

  // The same start-up and shut-down as without a window.
  std::vector<std::string> announced;
  for (const std::string& line : home.ReadLog("zun"))
    if (line.rfind("Init ", 0) == 0 || line.rfind("Destroy ", 0) == 0) announced.push_back(line);
  EXPECT_EQ(announced, (std::vector<std::string>{
                           "Init Filesystem...", "Init GFX...", "Init Input...", "Init Audio...",
                           "Init Network...", "Destroy Network...", "Destroy GFX...",
                           "Destroy Audio...", "Destroy Input...", "Destroy Filesystem...",
                           "Destroy Console..."}));
}

TEST(ProgramWindow, AFirstStartWithoutConfigurationFillsTheScreen) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  x11::FoundWindow window;
  ASSERT_NO_FATAL_FAILURE(RunAndClose(home, window));
  // The virtual display's desktop (the test's screen of 1600 x 900).
  EXPECT_EQ(window.width, 1600);
  EXPECT_EQ(window.height, 900);
}

}  // namespace
