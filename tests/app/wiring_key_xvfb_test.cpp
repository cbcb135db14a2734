// Runs the program in a window on a virtual display (ctest starts this test under zun_xvfb_run),
// binds a key to a named action through the test-only lines of ZUN_TEST_EXEC_MAP, presses the
// key with xdotool as a player would, and reads the action's line in the log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/app/temp_home.h"
#include "tests/support/program_window.h"

namespace {

bool Contains(const std::vector<std::string>& log, const std::string& line) {
  for (const std::string& l : log)
    if (l == line) return true;
  return false;
}

TEST(ProgramKeys, KeyPressedInTheWindowReachesTheBoundAction) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  ASSERT_TRUE(home.WriteWindowedConfig(1280, 720));
  std::vector<std::string> env = home.Environment();
  // J: a key the game binds to nothing (the developer sequence's letters are bound hard). It is
  // bound once the map is shown: the game session's default bindings, set when it starts, replace
  // every binding made before.
  env.push_back("ZUN_TEST_EXEC_MAP=bind TestEcho Keyboard0.J");
  testsupport::ProgramWindow program(ZUN_BINARY, env, home.SaveFolder() / "zun.log", {"-game", "default"});
  ASSERT_TRUE(program.Start());

  // Focus the window and type "j" through the X server's test extension until the action has
  // seen the press and the release (the first presses may come before the window has the focus
  // or before the program runs its frames).
  const std::string key = "xdotool key --delay 100 j";
  std::string error;
  const bool reached = program.RepeatUntil(
      [&] {
        if (x11::Focus(program.Window(), error)) (void)std::system(key.c_str());
      },
      [&] {
        const std::vector<std::string> log = program.Log();
        return Contains(log, "TestEcho 1") && Contains(log, "TestEcho -1");
      });

  int status = 0;
  ASSERT_TRUE(program.CloseAndWait(status));
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(reached) << "the key never reached the action (focus: " << error << ")";
}

}  // namespace
