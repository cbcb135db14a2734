// The program itself, headless with one tick a frame, plays the scripts of play/ through
// ZUN_PLAY_SCRIPT: the sandbox script passes, prints its transcript and exits 0, twice with the
// same transcript, and saved and loaded halfway (with the transcript of the play without the save
// and load); the sandbox is played to its achievement with its own units; a failing script exits
// 1 with its failing line, a refused one with its line; a mission started over the command
// line's map brings its HUD back; without a window the shots are logged and skipped, and a click
// reaches the GUI.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/temp_home.h"
#include "tests/support/child_process.h"

namespace {

struct PlayRun {
  int code = -1;
  std::vector<std::string> lines;
  std::vector<std::string> log;
};

// A play starts the program, loads the sandbox and plays some thousand frames under the
// sanitizers; on a machine busy with other builds that takes longer than a plain start, so a run
// gets twice the usual deadline (two runs still fit the test's time-out).
constexpr std::chrono::seconds kPlayDeadline = 2 * child::kDeadline;

// Runs the program on the default map with the play script; its exit code and printed lines.
PlayRun RunPlayScript(const std::string& script) {
  apptest::TempHome home;
  EXPECT_TRUE(home.IsValid());
  std::vector<std::string> env = home.Environment();
  env.push_back("ZUN_HEADLESS=1");
  env.push_back("ZUN_FRAME_STEP=0.05");
  env.push_back("ZUN_MAX_FRAMES=4000");
  env.push_back("ZUN_PLAY_SCRIPT=" + script);
  PlayRun run;
  child::Process program(child::GameProgram(ZUN_BINARY), env, {"-game", "default"});
  EXPECT_TRUE(program.IsStarted());
  int status = 0;
  EXPECT_TRUE(program.WaitForExit(kPlayDeadline, status));
  if (WIFEXITED(status)) run.code = WEXITSTATUS(status);
  static const std::regex transcriptLine(R"(^\[\d\d:\d\d\.\d\] .*|^PLAY .*|^\?Play .*)");
  run.log = home.ReadLog("zun");
  for (const std::string& line : run.log)
    if (std::regex_match(line, transcriptLine)) run.lines.push_back(line);
  return run;
}

std::string PlayWrite(const std::string& name, const std::string& text) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
  std::ofstream(path) << text;
  return path.string();
}

TEST(MissionPlayProgram, TheSandboxScriptPassesWithOneTranscriptTwice) {
  const std::string script = std::string(ZUN_PLAY_DIR) + "/sandbox_program.play";
  const PlayRun first = RunPlayScript(script);
  EXPECT_EQ(first.code, 0);
  ASSERT_FALSE(first.lines.empty());
  EXPECT_EQ(first.lines.back(), "PLAY PASSED");
  // The sandbox's objectives once it runs, then each camera key ends the cut scene before and
  // begins its own.
  std::vector<std::string> expected;
  for (int objective = 1; objective <= 5; ++objective)
    expected.push_back("objective M03_OBJECTIVE_0" + std::to_string(objective));
  for (int point = 1; point <= 5; ++point) {
    expected.push_back("cutscene on");
    expected.push_back("cutscene off");
  }
  expected.push_back("hint HINT_M01_04");
  expected.push_back("achievement 0");
  std::vector<std::string> events;
  for (const std::string& line : first.lines)
    if (line.size() > 10 && line[0] == '[') events.push_back(line.substr(10));
  EXPECT_EQ(events, expected);
  const PlayRun second = RunPlayScript(script);
  EXPECT_EQ(second.lines, first.lines);
}

// The sandbox script with a save and a load of that savegame halfway (after the camera keys,
// before the hint, the explosions and the shears) gives the transcript of the play without them.
TEST(MissionPlayProgram, ASaveAndLoadHalfwayLeavesTheTranscriptAsItWas) {
  const std::string script = std::string(ZUN_PLAY_DIR) + "/sandbox_program.play";
  std::ifstream file(script);
  std::stringstream text;
  text << file.rdbuf();
  std::string halfway = text.str();
  const std::string hint = "key Shift+Ctrl+F6\n";
  const size_t at = halfway.find(hint);
  ASSERT_NE(at, std::string::npos);
  halfway.insert(at, "save half\nload half\n");
  const PlayRun plain = RunPlayScript(script);
  const PlayRun reloaded = RunPlayScript(PlayWrite("zun_play_halfway.play", halfway));
  EXPECT_EQ(reloaded.code, 0);
  ASSERT_FALSE(plain.lines.empty());
  EXPECT_EQ(plain.lines.back(), "PLAY PASSED");
  EXPECT_EQ(reloaded.lines, plain.lines);
}

TEST(MissionPlayProgram, TheSandboxSavedAndLoadedHalfwayPlaysOnToItsEnd) {
  const PlayRun run = RunPlayScript(std::string(ZUN_PLAY_DIR) + "/sandbox_saved.play");
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
}

// The sandbox played to the success it reports with its own units on its own map: both
// firefighters ride the fire engine east, get out, and one fetches its shears, which unlocks
// achievement 0; its result stays 0 (the sandbox never ends by itself). A play cut off by the
// frame limit ends without "PLAY PASSED".
TEST(MissionPlayProgram, TheSandboxIsPlayedToItsAchievementWithItsOwnUnits) {
  const PlayRun run = RunPlayScript(std::string(ZUN_PLAY_DIR) + "/sandbox_units.play");
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  std::vector<std::string> events;
  for (const std::string& line : run.lines)
    if (line.size() > 10 && line[0] == '[' && line.find("] objective ") == std::string::npos)
      events.push_back(line.substr(10));
  EXPECT_EQ(events, std::vector<std::string>{"achievement 0"});
}

TEST(MissionPlayProgram, AFailingOrRefusedScriptEndsWithOneAndItsLine) {
  const PlayRun failing =
      RunPlayScript(PlayWrite("zun_play_failing.play", "mission sandbox\nrun 1\nexpect rain == 0.9\n"));
  EXPECT_EQ(failing.code, 1);
  ASSERT_FALSE(failing.lines.empty());
  EXPECT_EQ(failing.lines.back(), "PLAY FAILED line 3: expect rain == 0.9 (rain is 0.5000)");
  const PlayRun unreadable =
      RunPlayScript(PlayWrite("zun_play_unreadable.play", "mission sandbox\nload nothing_saved_here\n"));
  EXPECT_EQ(unreadable.code, 1);
  ASSERT_FALSE(unreadable.lines.empty());
  EXPECT_EQ(unreadable.lines.back(),
            "PLAY FAILED line 2: load nothing_saved_here (the savegame nothing_saved_here was not read)");
  const PlayRun refused = RunPlayScript(PlayWrite("zun_play_refused.play", "mission sandbox\nfly 3\n"));
  EXPECT_EQ(refused.code, 1);
  EXPECT_EQ(refused.lines, (std::vector<std::string>{"?Play script refused: line 2: fly 3"}));
}

// The command line's map hides the HUD under its loading page; a mission started from the
// console over that map hides it again for its own load, and its show brings back the in-game
// page and the windows the first hide put away.
TEST(MissionPlayProgram, AMissionStartedOverTheCommandLinesMapShowsItsHud) {
  const PlayRun run = RunPlayScript(PlayWrite("zun_play_hud_over_map.play",
                                              "mission sandbox\nrun 1\nexpect gui awake.page == 1\n"
                                              "expect gui awake.toppanel == 1\nexpect gui shown.commandpanel == 1\n"
                                              "expect gui shown.navigator == 1\n"));
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
}

// Headless there is no window to take a picture from: each shot is logged and skipped, and the
// rain script still passes. A click goes to the GUI, which names the window that is not open.
TEST(MissionPlayProgram, ShotsAreSkippedWithoutAWindowAndClicksReachTheGui) {
  const PlayRun shots = RunPlayScript(std::string(ZUN_PLAY_DIR) + "/sandbox_rain_shot.play");
  EXPECT_EQ(shots.code, 0);
  ASSERT_FALSE(shots.lines.empty());
  EXPECT_EQ(shots.lines.back(), "PLAY PASSED");
  for (const char* name : {"dry", "rain"}) {
    const std::string skipped = std::string("Play: shot ") + name + " skipped (no window)";
    EXPECT_NE(std::find_if(shots.log.begin(), shots.log.end(),
                           [&](const std::string& line) { return line.find(skipped) != std::string::npos; }),
              shots.log.end())
        << skipped;
  }
  const PlayRun click =
      RunPlayScript(PlayWrite("zun_play_click.play", "mission sandbox\nclick NoSuchWindow btnOk\n"));
  EXPECT_EQ(click.code, 1);
  ASSERT_FALSE(click.lines.empty());
  EXPECT_EQ(click.lines.back(),
            "PLAY FAILED line 2: click NoSuchWindow btnOk (the window NoSuchWindow is not open)");
}

}  // namespace
