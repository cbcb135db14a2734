// The program itself, headless with one tick a frame, plays the fire kinds' scripts of
// tests/freeplay/play/ (fire_*.play) on the demo map with the draws off: each kind starts in the
// running game; a small random fire, the Christmas trees (10 December),
// an explosion, a cigarette fire and the forest fire left alone burn down and end failed; on
// Christmas Day the trees cannot start; lightning strikes something and runs, and so does a
// random fire that may take a house; a fire engine's crew with an extinguisher puts an
// explosion's fire out and solves it. The random fires (with and without houses), the cigarette
// fires and the forest fire are each put out by a fire engine's crew with extinguishers, played
// from one script shape, fire_putout_kind.play.in, written out for the kind: the event is solved
// once with the kind's point and never fails. The multiplayer maps' forest fire and avalanche
// (mp_*.play) are played to their ends as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/temp_home.h"
#include "tests/support/child_process.h"

namespace {

struct FireFpRun {
  int code = -1;
  std::vector<std::string> play;
};

// The program's play on the default map of the script file in the home, for at most the frames:
// its exit code and the player's lines. The plays wait in game time, and a frame of a busy
// machine takes long: the wait for the program's exit grows with the frames allowed.
FireFpRun FireFpPlayIn(const apptest::TempHome& home, const std::string& path, int frames) {
  EXPECT_TRUE(home.IsValid());
  std::vector<std::string> env = home.Environment();
  env.push_back("ZUN_HEADLESS=1");
  env.push_back("ZUN_FRAME_STEP=0.05");
  env.push_back("ZUN_MAX_FRAMES=" + std::to_string(frames));
  env.push_back("ZUN_PLAY_SCRIPT=" + path);
  child::Process program(child::GameProgram(ZUN_BINARY), env, {"-game", "default"});
  EXPECT_TRUE(program.IsStarted());
  FireFpRun run;
  int status = 0;
  EXPECT_TRUE(program.WaitForExit(std::min(frames / 1000, 18) * child::kDeadline, status));
  if (WIFEXITED(status)) run.code = WEXITSTATUS(status);
  for (const std::string& line : home.ReadLog("zun")) {
    if (line.rfind("PLAY ", 0) == 0 || line.rfind("[", 0) == 0) run.play.push_back(line);
  }
  return run;
}

// The program's play of a script of the play folder (ten game minutes at most).
FireFpRun FireFpPlay(const std::string& script) {
  apptest::TempHome home;
  return FireFpPlayIn(home, std::string(ZUN_FREEPLAY_PLAY_DIR) + "/" + script, 12000);
}

void FireFpExpectPassed(const char* script) {
  const FireFpRun run = FireFpPlay(script);
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play);
  ASSERT_FALSE(run.play.empty());
  EXPECT_EQ(run.play.back(), "PLAY PASSED") << ::testing::PrintToString(run.play);
}

TEST(FireEventsProgram, ASmallRandomFireLeftAloneBurnsOutAndFails) { FireFpExpectPassed("fire_burnout.play"); }

TEST(FireEventsProgram, ChristmasTreesBurnInDecemberAndFailLeftAlone) {
  FireFpExpectPassed("fire_christmastree.play");
}

TEST(FireEventsProgram, ChristmasTreesStayDarkOnChristmasDay) {
  const FireFpRun run = FireFpPlay("fire_christmastree_date.play");
  ASSERT_FALSE(run.play.empty());
  EXPECT_EQ(run.play.back().rfind("PLAY FAILED", 0), 0u) << run.play.back();
  EXPECT_NE(run.play.back().find("EFPChristmastreeBurn"), std::string::npos) << run.play.back();
}

TEST(FireEventsProgram, AnExplosionBurnsAPreparedSeat) { FireFpExpectPassed("fire_bomb.play"); }

TEST(FireEventsProgram, AFireEngineCrewPutsAnExplosionsFireOutAndSolvesIt) {
  FireFpExpectPassed("fire_bomb_putout.play");
}

TEST(FireEventsProgram, AForestFireBurnsTheWood) { FireFpExpectPassed("fire_forest.play"); }

// The multiplayer maps' disasters on the demo map (label fpmpdisaster), each within fifteen game
// minutes: the forest fire at its tree group put out by a fire engine's crew, its two casualties
// treated by the helicopter's doctor and driven off, solved with its point; the avalanche's four
// buried found by a rescue dog, treated and driven off, solved with its point; and the avalanche
// left alone, failed once a buried person dies.
void FireFpExpectMpDisasterPassed(const char* script) {
  apptest::TempHome home;
  const FireFpRun run = FireFpPlayIn(home, std::string(ZUN_FREEPLAY_PLAY_DIR) + "/" + script, 18000);
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play);
  ASSERT_FALSE(run.play.empty());
  EXPECT_EQ(run.play.back(), "PLAY PASSED") << ::testing::PrintToString(run.play);
}

TEST(FireEventsProgram, TheMultiplayerForestFireIsPutOutAndItsCasualtiesTakenAway) {
  FireFpExpectMpDisasterPassed("mp_forestfire.play");
}

TEST(FireEventsProgram, AnAvalanchesBuriedAreFoundByADogTreatedAndDrivenOff) {
  FireFpExpectMpDisasterPassed("mp_avalanche.play");
}

TEST(FireEventsProgram, AnAvalancheLeftAloneFailsWhenABuriedPersonDies) {
  FireFpExpectMpDisasterPassed("mp_avalanche_dies.play");
}

TEST(FireEventsProgram, ACigaretteSetsAnObjectNearAPasserByAlight) { FireFpExpectPassed("fire_cigarette.play"); }

TEST(FireEventsProgram, LightningStrikesSomethingOnTheMap) { FireFpExpectPassed("fire_flashstrike.play"); }

TEST(FireEventsProgram, ARandomFireStartsOnTheMap) { FireFpExpectPassed("fire_randomfire.play"); }

// Two fire engines' crews put out both Christmas trees (two extinguishers a tree, one tree after
// the other): solved with the kind's points, and the achievement 34 unlocked with its popup.
TEST(FireEventsProgram, TwoCrewsPutOutBothChristmasTreesAndSolveIt) {
  FireFpExpectPassed("fire_christmastree_putout.play");
}

// Lightning sets one object alight and strikes no person (seed 6); the crew of a fire engine
// ordered to what the event tagged puts it out with four extinguishers and solves the event with
// its points.
TEST(FireEventsProgram, AFireEngineCrewPutsOutWhatLightningSetAlight) {
  FireFpExpectPassed("fire_flashstrike_putout.play");
}

// A kind put out by a fire engine's crew, and the seed that draws a place the crew reaches.
struct FirePutOutCase {
  const char* kind;
  int seed;
};

void PrintTo(const FirePutOutCase& value, std::ostream* out) { *out << value.kind; }

// The lines of the transcript that contain the text.
int FireFpCountLines(const std::vector<std::string>& lines, const std::string& text) {
  int count = 0;
  for (const std::string& line : lines) {
    if (line.find(text) != std::string::npos) ++count;
  }
  return count;
}

class FirePutOut : public ::testing::TestWithParam<FirePutOutCase> {};

TEST_P(FirePutOut, AFireEngineCrewPutsOutEveryTaggedFireAndSolvesTheEvent) {
  const FirePutOutCase& param = GetParam();
  const std::string kind = param.kind;
  std::ifstream file(std::string(ZUN_FREEPLAY_PLAY_DIR) + "/fire_putout_kind.play.in");
  std::stringstream shape;
  shape << file.rdbuf();
  std::string script = shape.str();
  ASSERT_NE(script.find("trigger KIND"), std::string::npos) << "the script shape";
  ASSERT_NE(script.find("seed SEED"), std::string::npos) << "the script shape";
  for (size_t at = script.find("KIND"); at != std::string::npos; at = script.find("KIND", at + kind.size()))
    script.replace(at, 4, kind);
  const std::string seed = std::to_string(param.seed);
  for (size_t at = script.find("SEED"); at != std::string::npos; at = script.find("SEED", at + seed.size()))
    script.replace(at, 4, seed);
  apptest::TempHome home;
  const std::filesystem::path path = home.Root() / "fire_putout.play";
  {
    std::ofstream out(path);
    out << script;
    ASSERT_TRUE(out.good());
  }
  // The waits of the shape add up to about 30 game minutes.
  const FireFpRun run = FireFpPlayIn(home, path.string(), 40000);
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play);
  ASSERT_FALSE(run.play.empty());
  EXPECT_EQ(run.play.back(), "PLAY PASSED") << ::testing::PrintToString(run.play);
  EXPECT_EQ(FireFpCountLines(run.play, "] started " + kind + " nr "), 1) << ::testing::PrintToString(run.play);
  EXPECT_EQ(FireFpCountLines(run.play, "] solved " + kind + " nr 0 points 1"), 1) << ::testing::PrintToString(run.play);
  EXPECT_EQ(FireFpCountLines(run.play, "] failed EF"), 0) << ::testing::PrintToString(run.play);
}

// Seed 2 (with houses allowed and without) sets random fires where the crew reaches them; seeds 2
// and 1 drop the cigarettes (with houses and without) where the crew reaches them before what
// they set alight burns down.
INSTANTIATE_TEST_SUITE_P(Kinds, FirePutOut,
                         ::testing::Values(FirePutOutCase{"EFPRandomFire", 2}, FirePutOutCase{"EFPRandomFireNoHouses", 2},
                                           FirePutOutCase{"EFPEventCigarette", 2},
                                           FirePutOutCase{"EFPEventCigaretteNoHouses", 1},
                                           FirePutOutCase{"EFPForestFire", 5}),
                         [](const ::testing::TestParamInfo<FirePutOutCase>& param) {
                           return std::string(param.param.kind);
                         });

}  // namespace
