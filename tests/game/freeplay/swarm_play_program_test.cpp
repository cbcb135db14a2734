// The program itself plays the scripts of the kinds set loose along prepared paths
// (tests/freeplay/play/swarm_*.play) headless on the demo map with the draws off, each as its own
// case: the prisoners of a jailbreak found by the police drone, caught and driven off before the
// time runs out, and a prisoner who reaches the end of his escape path, which loses the
// jailbreak; the walkers stung by a killer bee swarm, alone and in the multiplayer form, treated
// and taken away once the swarms have passed, which solves the event with its point; and, on the
// killer bees' own test map, the swarm that stings a civilian and leaves the map at its path's
// end, which ends its observer while the event waits for the rescue.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/game/freeplay/freeplay_play_program.h"

namespace {

// How the play leaves the event: solved, failed, or still open once the swarm has left.
enum class SwarmEnd { kSolved, kFailed, kOpen };

struct SwarmPlay {
  const char* script;
  const char* kind;
  SwarmEnd end;
};

std::ostream& operator<<(std::ostream& out, const SwarmPlay& play) { return out << play.script; }

class SwarmPlayProgram : public ::testing::TestWithParam<SwarmPlay> {};

TEST_P(SwarmPlayProgram, TheKindStartsOnTheDemoMapAndEndsAsPlayed) {
  const SwarmPlay& play = GetParam();
  FspRun run = FspPlay(play.script);
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play) << ::testing::PrintToString(run.errors);
  ASSERT_FALSE(run.play.empty());
  EXPECT_EQ(run.play.back(), "PLAY PASSED");
  bool sawStart = false, sawSolved = false, sawFailed = false;
  for (const std::string& line : run.play) {
    sawStart = sawStart || line.find(std::string("started ") + play.kind) != std::string::npos;
    sawSolved = sawSolved || line.find(std::string("solved ") + play.kind) != std::string::npos;
    sawFailed = sawFailed || line.find(std::string("failed ") + play.kind) != std::string::npos;
  }
  EXPECT_TRUE(sawStart) << play.kind;
  EXPECT_EQ(sawSolved, play.end == SwarmEnd::kSolved) << play.kind;
  EXPECT_EQ(sawFailed, play.end == SwarmEnd::kFailed) << play.kind;
  // A test map has no loading picture of its own: the loading screen's look-ups of the plain
  // freeplay picture are its only reports.
  std::vector<std::string> errors;
  for (const std::string& line : run.errors) {
    const bool loadingPicture = line.rfind("?BLFileSystem::Open(\"base:gui/loading/bg_", 0) == 0 ||
                                line.rfind("?BLFileSystem::Open(\"base:basedata/bg_", 0) == 0;
    if (!(loadingPicture && std::string(play.script).rfind("fp_", 0) == 0)) errors.push_back(line);
  }
  EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SwarmPlayProgram,
                         ::testing::Values(SwarmPlay{"swarm_jailbreak.play", "EFPJailbreak", SwarmEnd::kSolved},
                                           SwarmPlay{"swarm_jailbreak_escape.play", "EFPJailbreak", SwarmEnd::kFailed},
                                           SwarmPlay{"swarm_killerbees.play", "EFPKillerBees", SwarmEnd::kSolved},
                                           SwarmPlay{"swarm_mpkillerbees.play", "EMPKillerBees", SwarmEnd::kSolved},
                                           SwarmPlay{"fp_bees.play", "EFPKillerBees", SwarmEnd::kOpen}),
                         [](const ::testing::TestParamInfo<SwarmPlay>& kind) {
                           std::string name = kind.param.script;
                           const size_t from = name.find('_') + 1;
                           name = name.substr(from, name.find('.') - from);
                           std::string out;
                           for (char c : name)
                             if (c != '_') out += c;
                           return out;
                         });

}  // namespace
