// The program itself plays the attacking kinds' scripts of tests/freeplay/play/ headless on the
// demo map with the draws off, each as its own case: the rowdy arrested and driven away, the
// arsonist's fire put out and the arsonist, beaten down by the officer sent to arrest him, taken
// away by an ambulance, the rabid dog shot by the police, and a savage dogs' pack shot by the
// police before it reaches the person lying injured, each solved with its point; rabid dogs
// appearing at their hidden placeholder and going for the passers-by around it; rabid dogs shot
// by the police, the passers-by they infected cured by an emergency doctor and the one lying hurt
// healed and driven away, solved with its point; and a pack left alone, which mauls its injured
// target to death and fails.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/game/freeplay/freeplay_play_program.h"

namespace {

struct AttackPlay {
  const char* script;
  const char* kind;
  // How the play leaves the event: solved, failed, or still running (nullptr: only its start is
  // played).
  const char* end;
};

std::ostream& operator<<(std::ostream& out, const AttackPlay& play) { return out << play.script; }

class AttackPlayProgram : public ::testing::TestWithParam<AttackPlay> {};

TEST_P(AttackPlayProgram, TheKindStartsOnTheDemoMapAndEndsAsPlayed) {
  const AttackPlay& play = GetParam();
  FspRun run = FspPlay(play.script);
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play) << ::testing::PrintToString(run.errors);
  ASSERT_FALSE(run.play.empty());
  EXPECT_EQ(run.play.back(), "PLAY PASSED");
  const std::string started = std::string("started ") + play.kind;
  bool sawStart = false, sawSolved = false, sawFailed = false;
  for (const std::string& line : run.play) {
    sawStart = sawStart || line.find(started) != std::string::npos;
    sawSolved = sawSolved || line.find(std::string("solved ") + play.kind) != std::string::npos;
    sawFailed = sawFailed || line.find(std::string("failed ") + play.kind) != std::string::npos;
  }
  EXPECT_TRUE(sawStart) << started;
  const std::string end = play.end != nullptr ? play.end : "running";
  EXPECT_EQ(sawSolved, end == "solved") << play.kind << " ends " << end;
  EXPECT_EQ(sawFailed, end == "failed") << play.kind << " ends " << end;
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

INSTANTIATE_TEST_SUITE_P(Kinds, AttackPlayProgram,
                         ::testing::Values(AttackPlay{"attack_rowdy.play", "EFPRowdy", "solved"},
                                           AttackPlay{"attack_arsonist.play", "EFPArsonist", "solved"},
                                           AttackPlay{"attack_rabiddog.play", "EFPRabidDog", "solved"},
                                           AttackPlay{"attack_hydrophobia_started.play", "EFPHydrophobia", nullptr},
                                           AttackPlay{"attack_savagedogs.play", "EFPSavageDogs", "solved"},
                                           AttackPlay{"attack_savagedogs_kill.play", "EFPSavageDogs", "failed"},
                                           AttackPlay{"attack_hydrophobia.play", "EFPHydrophobia", "solved"},
                                           AttackPlay{"fp_animals.play", "EFPRabidDog", "solved"}),
                         [](const ::testing::TestParamInfo<AttackPlay>& kind) {
                           std::string name = kind.param.script;
                           const size_t from = name.rfind("attack_", 0) == 0 ? 7 : 0;
                           name = name.substr(from, name.find('.') - from);
                           std::string out;
                           for (char c : name)
                             if (c != '_') out += c;
                           return out;
                         });

}  // namespace
