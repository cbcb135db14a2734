// The program itself, headless, on the demo map as a player who leaves it to itself would see it:
// an hour at the highest speed with the draws on keeps the town within fixed bounds (the play
// checks the persons, the vehicles and the resident size every five game minutes and reaches the
// full hour); the play's seed chooses the scheduler's draws (the same seed draws the same events,
// another seed others); the start maps of a game without a named map have the sites of the built
// kinds; and a play that is cut off by the frame limit, or that never begins because no map is
// loaded, fails with exit code 1 instead of passing unnoticed.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/game/freeplay/freeplay_play_program.h"

namespace {

// The frames of an hour at three ticks a frame, with room for the start.
constexpr int kDemoHourFrames = 24000 + 2000;

TEST(FreeplayDemoProgram, AnHourAtTheHighestSpeedWithTheDrawsOnKeepsTheTownWithinItsBounds) {
  const FspRun run = FspPlay("town_hour.play", kFspPlayDeadline, kDemoHourFrames);
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play) << ::testing::PrintToString(run.errors);
  ASSERT_FALSE(run.play.empty());
  EXPECT_EQ(run.play.back(), "PLAY PASSED");
  // Twelve checks of five minutes each: the last report comes at the full hour, no tick lost.
  int reports = 0;
  std::string last;
  for (const std::string& line : run.play) {
    if (line.find("] freeplay ") == std::string::npos) continue;
    ++reports;
    last = line;
  }
  EXPECT_EQ(reports, 13);
  EXPECT_EQ(last.rfind("[60:00.", 0), 0u) << last;
}

// The events a play of twenty game minutes at the highest speed with the draws on starts, in
// order ("started KIND" of the transcript, without the clock), under the seed.
std::vector<std::string> DemoDrawnEvents(int seed) {
  apptest::TempHome home;
  const std::filesystem::path path = home.Root() / "draws.play";
  {
    std::ofstream script(path);
    script << "seed " << seed << "\nfreeplay 0 Pelan_fp1.zqm\ndraws on\nconsole set zq_gamespeed 3\nrun 400\n";
  }
  const FspRun run = FspPlayIn(home, path.string(), kFspPlayDeadline, 8000 + 2000);
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play);
  std::vector<std::string> started;
  for (const std::string& line : run.play) {
    const size_t at = line.find("] started ");
    if (at != std::string::npos) started.push_back(line.substr(at + 2));
  }
  return started;
}

TEST(FreeplayDemoProgram, ThePlaysSeedChoosesTheSchedulersDraws) {
  const std::vector<std::string> first = DemoDrawnEvents(3);
  const std::vector<std::string> again = DemoDrawnEvents(3);
  const std::vector<std::string> other = DemoDrawnEvents(4);
  ASSERT_GE(first.size(), 2u) << "the draws start events within twenty minutes";
  EXPECT_EQ(first, again) << "the same seed draws the same";
  EXPECT_NE(first, other) << "another seed draws otherwise";
}

// The start maps a freeplay game loads when no map is named, "freeplay.zqm" for a game of one
// player and "multiplayer.zqm" for a multiplayer one, have the sites of the built kinds: a play on
// each, started in its own mode, starts the kinds that need a site of their own (the shop, the
// crossing's lights, the railway gates, the gas main, a house, the forest, a window, the escape
// paths and getaway car, the rails, the water, the bomb's places) one after another. On a bare
// street none of them starts, only the earthquake.
TEST(FreeplayDemoProgram, EveryStartMapHasTheSitesOfTheBuiltKinds) {
  struct Map {
    const char* file;
    int startKind;
  };
  const Map maps[] = {{"freeplay.zqm", 0}, {"multiplayer.zqm", 3}};
  const char* const announced[] = {"EFPEventShopLifting",  "EFPEventTrafficLightFailure", "EFPEventRailwayCrossingFailure",
                                   "EFPGasExplosion",      "EFPEventShortCircuit",        "EFPForestFire",
                                   "EFPEventSuicideWindow", "EFPMissingPerson"};
  const char* const hidden[] = {"EFPEventCarTheft", "EFPPickpocketing", "EFPEventSuicideTrack", "EFPEventSuicideDrowning",
                                "EFPBomber"};
  for (const Map& map : maps) {
    apptest::TempHome home;
    const std::filesystem::path path = home.Root() / "sites.play";
    {
      std::ofstream script(path);
      script << "seed 7\nfreeplay " << map.startKind << " " << map.file << "\ndraws off\nrun 5\n";
      for (const char* kind : announced) script << "trigger " << kind << " within 30\n";
      for (const char* kind : hidden) script << "trigger " << kind << " hidden within 30\n";
      script << "run 1\nreport\n";
    }
    const FspRun run = FspPlayIn(home, path.string(), kFspPlayDeadline, 2000);
    EXPECT_EQ(run.code, 0) << map.file << ::testing::PrintToString(run.play);
    ASSERT_FALSE(run.play.empty()) << map.file;
    EXPECT_EQ(run.play.back(), "PLAY PASSED") << map.file;
  }
}

// How the program ended with the environment and arguments, and the lines of its log that begin
// with "PLAY ".
struct DemoEnd {
  bool exited = false;
  int code = -1;
  std::vector<std::string> play;
};

DemoEnd DemoRunCutOff(const std::string& script, int maxFrames, const std::vector<std::string>& args) {
  apptest::TempHome home;
  EXPECT_TRUE(home.IsValid());
  const std::filesystem::path path = home.Root() / "cut.play";
  {
    std::ofstream file(path);
    file << script;
  }
  std::vector<std::string> env = home.Environment();
  env.push_back("ZUN_HEADLESS=1");
  env.push_back("ZUN_FRAME_STEP=0.05");
  env.push_back("ZUN_MAX_FRAMES=" + std::to_string(maxFrames));
  env.push_back("ZUN_PLAY_SCRIPT=" + path.string());
  child::Process program(child::GameProgram(ZUN_BINARY), env, args);
  EXPECT_TRUE(program.IsStarted());
  DemoEnd end;
  int status = 0;
  EXPECT_TRUE(program.WaitForExit(kFspPlayDeadline, status));
  end.exited = WIFEXITED(status);
  if (end.exited) end.code = WEXITSTATUS(status);
  for (const std::string& line : home.ReadLog("zun"))
    if (line.rfind("PLAY ", 0) == 0) end.play.push_back(line);
  return end;
}

TEST(FreeplayDemoProgram, APlayCutOffByTheFrameLimitOrNeverBegunFails) {
  struct Row {
    const char* what;
    const char* script;
    int frames;
    std::vector<std::string> args;
    const char* failure;
  };
  const Row rows[] = {
      // Ten game minutes asked, two hundred frames (ten seconds) allowed.
      {"cut off", "freeplay 0 Pelan_fp1.zqm\nrun 600\nexpect score == 100\n", 200, {"-game", "default"},
       "PLAY FAILED the program stopped (its frame limit or a quit) before the play ended, at line 2: run 600"},
      // The main menu: no map is loaded, the play never begins.
      {"never begun", "freeplay 0 Pelan_fp1.zqm\nrun 1\n", 100, {},
       "PLAY FAILED the play never began: no map was loaded before the program stopped"},
  };
  for (const Row& row : rows) {
    const DemoEnd end = DemoRunCutOff(row.script, row.frames, row.args);
    EXPECT_TRUE(end.exited) << row.what;
    EXPECT_EQ(end.code, 1) << row.what << ::testing::PrintToString(end.play);
    ASSERT_FALSE(end.play.empty()) << row.what;
    EXPECT_EQ(end.play.back(), row.failure) << row.what;
  }
}

}  // namespace
