// The program itself plays the attacking kinds' scripts of tests/freeplay/play/ headless on the
// demo map with the draws off, each as its own case: the rowdy arrested and driven away, the
// arsonist's fire put out and the arsonist, beaten down by the officer sent to arrest him, taken
// away by an ambulance, and the rabid dog shot by the police; each is solved with its point.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/game/freeplay/freeplay_play_program.h"

namespace {

struct AttackPlay {
  const char* script;
  const char* kind;
  bool solved;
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
  const std::string ended = std::string(play.solved ? "solved " : "failed ") + play.kind;
  bool sawStart = false, sawEnd = false;
  for (const std::string& line : run.play) {
    sawStart = sawStart || line.find(started) != std::string::npos;
    sawEnd = sawEnd || line.find(ended) != std::string::npos;
  }
  EXPECT_TRUE(sawStart) << started;
  EXPECT_TRUE(sawEnd) << ended;
  EXPECT_TRUE(run.errors.empty()) << ::testing::PrintToString(run.errors);
}

INSTANTIATE_TEST_SUITE_P(Kinds, AttackPlayProgram,
                         ::testing::Values(AttackPlay{"attack_rowdy.play", "EFPRowdy", true},
                                           AttackPlay{"attack_arsonist.play", "EFPArsonist", true},
                                           AttackPlay{"attack_rabiddog.play", "EFPRabidDog", true}),
                         [](const ::testing::TestParamInfo<AttackPlay>& kind) {
                           std::string name = kind.param.script;
                           name = name.substr(7, name.find('.') - 7);
                           std::string out;
                           for (char c : name)
                             if (c != '_') out += c;
                           return out;
                         });

}  // namespace
