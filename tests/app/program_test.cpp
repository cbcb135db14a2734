// Runs the program itself without a display, each run with a temporary home, and reads its log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "tests/support/child_process.h"
#include "tests/app/temp_home.h"

namespace {

// The start and end of every service, in the order the program's start-up and shut-down give.
const std::vector<std::string> kAnnounced = {
    "Init Filesystem...", "Init GFX...",         "Init Input...",  "Init Audio...",
    "Init Network...",    "Destroy Network...",  "Destroy GFX...", "Destroy Audio...",
    "Destroy Input...",   "Destroy Filesystem...", "Destroy Console..."};

std::vector<std::string> Announced(const std::vector<std::string>& log) {
  std::vector<std::string> out;
  for (const std::string& line : log)
    if (line.rfind("Init ", 0) == 0 || line.rfind("Destroy ", 0) == 0) out.push_back(line);
  return out;
}

// A file's text with the high bytes of its UTF-16 characters dropped (enough for ASCII).
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::string text;
  for (char c; file.get(c);)
    if (c != '\0') text += c;
  return text;
}

std::vector<std::string> With(const apptest::TempHome& home, std::vector<std::string> extra) {
  std::vector<std::string> env = home.Environment();
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// Runs the program headless for a number of frames with the arguments (and more environment) and
// checks that it ended by itself with status 0.
void RunHeadless(const apptest::TempHome& home, const char* frames, const std::vector<std::string>& args = {},
                 const std::vector<std::string>& environment = {}) {
  std::vector<std::string> extra = {"ZUN_HEADLESS=1", std::string("ZUN_MAX_FRAMES=") + frames};
  extra.insert(extra.end(), environment.begin(), environment.end());
  child::Process program(ZUN_BINARY, With(home, extra), args);
  ASSERT_TRUE(program.IsStarted());
  int status = 0;
  ASSERT_TRUE(program.WaitForExit(child::kDeadline, status));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Program, HeadlessRunStopsAfterTheFrameLimit) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  ASSERT_NO_FATAL_FAILURE(RunHeadless(home, "30"));

  const std::vector<std::string> log = home.ReadLog("zun");
  EXPECT_EQ(Announced(log), kAnnounced);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "Destroy Console...");
  // The game session is made once, with the game layer's services (after the version line they
  // print) and before the network goes down.
  const auto version = std::find_if(log.begin(), log.end(), [](const std::string& line) {
    return line.rfind("Zun Version", 0) == 0;
  });
  const auto session = std::find(log.begin(), log.end(), "Game session created");
  const auto network = std::find(log.begin(), log.end(), "Destroy Network...");
  EXPECT_EQ(std::count(log.begin(), log.end(), "Game session created"), 1);
  EXPECT_LT(version, session);
  EXPECT_LT(session, network);
  // The configuration was written to the save folder, with the application's saved variables
  // and without the others.
  std::string config;
  for (const auto& entry : std::filesystem::directory_iterator(home.SaveFolder()))
    if (entry.path().extension() == ".cfg") config = ReadText(entry.path());
  ASSERT_FALSE(config.empty());
  EXPECT_NE(config.find("\"zq_scrollspeed\""), std::string::npos);
  EXPECT_NE(config.find("\"r_particlebounce\" value=\"0.3\""), std::string::npos);
  EXPECT_EQ(config.find("\"zq_novistest\""), std::string::npos);
}

TEST(Program, QuitSignalsStopItCleanly) {
  for (int signal : {SIGTERM, SIGINT}) {
    apptest::TempHome home;
    ASSERT_TRUE(home.IsValid());
    child::Process program(ZUN_BINARY, With(home, {"ZUN_HEADLESS=1"}));
    ASSERT_TRUE(program.IsStarted());
    ASSERT_TRUE(child::WaitUntilCatching(program.Pid(), signal, child::kDeadline));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let it run some frames
    ASSERT_TRUE(program.Signal(signal));
    int status = 0;
    ASSERT_TRUE(program.WaitForExit(child::kDeadline, status)) << signal;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Announced(home.ReadLog("zun")), kAnnounced) << signal;
  }
}

TEST(Program, SecondInstanceEndsAtOnceAndLeavesTheFirstsLogAlone) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  const std::vector<std::string> env = With(home, {"ZUN_HEADLESS=1"});
  child::Process first(ZUN_BINARY, env);
  ASSERT_TRUE(first.IsStarted());
  ASSERT_TRUE(child::WaitUntilCatching(first.Pid(), SIGTERM, child::kDeadline));

  child::Process second(ZUN_BINARY, env);
  ASSERT_TRUE(second.IsStarted());
  int status = 0;
  ASSERT_TRUE(second.WaitForExit(child::kDeadline, status));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 255);  // -1

  ASSERT_TRUE(first.Signal(SIGTERM));
  ASSERT_TRUE(first.WaitForExit(child::kDeadline, status));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Announced(home.ReadLog("zun")), kAnnounced);
}

}  // namespace

// --- The default map ---
// "zun -game default" reads the default map the build makes (it lives in a folder of its own
// name) into the scene, and the ground takes the map's heights; its traffic lights find their
// stop lines. The start and the first minute of game time (600 frames of 0.1 s, two ticks each,
// whatever the machine's speed) log no error: no line begins with "?".
TEST(Program, GameDefaultLoadsTheDefaultMap) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  ASSERT_NO_FATAL_FAILURE(RunHeadless(home, "600", {"-game", "default"}, {"ZUN_FRAME_STEP=0.1"}));
  const std::vector<std::string> log = home.ReadLog("zun");
  const auto has = [&log](const std::string& text) {
    for (const std::string& line : log)
      if (line.find(text) != std::string::npos) return true;
    return false;
  };
  // The map places its bundled objects (houses, trees, a crate), so the scene is not empty.
  int actors = -1;
  const std::string prefix = "Map mod:/maps/default/default.zqm: ";
  for (const std::string& line : log)
    if (const size_t at = line.find(prefix); at != std::string::npos) actors = std::atoi(line.c_str() + at + prefix.size());
  EXPECT_GT(actors, 0);
  EXPECT_TRUE(has("Ground of mod:/maps/default.zqm: 513 x 513 heights"));
  EXPECT_FALSE(has("?Load scene failed"));
  // The traffic lights at the crossing find the stop lines the map gives them.
  EXPECT_FALSE(has("No virtual object"));
  std::string errors;
  for (const std::string& line : log)
    if (!line.empty() && line[0] == '?') errors += line + "\n";
  EXPECT_EQ(errors, "");
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "Destroy Console...");
}

// "switchmod" while the default map runs: the prototypes and the fire materials are read anew
// from the modification, and the map's objects, fire objects and spawn points find theirs again,
// so the burning map runs on for 300 frames (a read of the replaced data ends the program under
// the sanitizers). The test modification lies in the mods folder beside the program's folder
// under a name of this process, for the run only.
TEST(Program, SwitchOfModificationOnTheDefaultMapRunsOn) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  const apptest::TempModification modification(
      ZUN_BINARY, std::filesystem::path(ZUN_TEST_FIXTURES) / "mods" / "testmod", "switchtest");

  const std::string command = "ZUN_TEST_EXEC_MAP=switchmod " + modification.Name();
  child::Process program(ZUN_BINARY, With(home, {"ZUN_HEADLESS=1", "ZUN_MAX_FRAMES=300", command}),
                         {"-game", "default"});
  ASSERT_TRUE(program.IsStarted());
  int status = 0;
  ASSERT_TRUE(program.WaitForExit(child::kDeadline * 4, status));
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::vector<std::string> log = home.ReadLog("zun");
  const auto has = [&log](const std::string& text) {
    for (const std::string& line : log)
      if (line.find(text) != std::string::npos) return true;
    return false;
  };
  // The console's answer to the command is not logged; the scene's reload is.
  EXPECT_TRUE(has("Scene: prototypes found again for "));
  EXPECT_FALSE(has("?Prototype not found"));
  EXPECT_EQ(log.empty() ? "" : log.back(), "Destroy Console...");
}
