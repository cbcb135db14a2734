// The program itself plays the terror scripts of tests/freeplay/play/ headless on the demo map
// with the draws off, each as its own case: a bomb attack whose blast site a fire engine's crew
// puts out and whose three hidden terrorists a search drone uncovers one by one for the police to
// arrest, solved with its point; a bomb threat whose four bombs an engineer defuses before the
// countdown ends and whose four terrorists, uncovered the same way, the police arrest and drive
// away, solved with its point; and a bomb threat left alone, whose bombs go off at the
// end of the countdown and hurt the passers-by around them, one of whom dies, which fails it.
// None writes a "?" line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/freeplay/freeplay_play_program.h"

namespace {

struct TerrorPlay {
  const char* script;
  const char* kind;
  const char* end;  // the booked end after the start: "solved KIND nr 0 points 1" or "failed KIND nr 0"
  int maxFrames;
};

class TerrorPlayProgram : public ::testing::TestWithParam<TerrorPlay> {};

TEST_P(TerrorPlayProgram, TheKindStartsOnTheDemoMapAndEndsAsPlayed) {
  const TerrorPlay& play = GetParam();
  const FspRun run = FspPlay(play.script, 12 * child::kDeadline, play.maxFrames);
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play) << ::testing::PrintToString(run.errors);
  ASSERT_FALSE(run.play.empty());
  EXPECT_EQ(run.play.back(), "PLAY PASSED");
  const std::vector<std::string> expected{std::string("] started ") + play.kind + " nr 0", std::string("] ") + play.end};
  size_t next = 0;
  for (const std::string& line : run.play)
    if (next < expected.size() && line.find(expected[next]) != std::string::npos) ++next;
  EXPECT_EQ(next, expected.size()) << "started, then " << play.end << ": " << ::testing::PrintToString(run.play);
  EXPECT_TRUE(run.errors.empty()) << ::testing::PrintToString(run.errors);
}

// The threat left alone runs its three minutes and the nine minutes its casualty takes to die:
// the play gets thirteen game minutes of frames.
INSTANTIATE_TEST_SUITE_P(
    Plays, TerrorPlayProgram,
    ::testing::Values(TerrorPlay{"terror_attack.play", "EFPTerroristAttack", "solved EFPTerroristAttack nr 0 points 1", 12000},
                      TerrorPlay{"terror_threat.play", "EFPTerrorists", "solved EFPTerrorists nr 0 points 1", 16000},
                      TerrorPlay{"terror_threat_explodes.play", "EFPTerrorists", "failed EFPTerrorists nr 0", 16000}),
    [](const ::testing::TestParamInfo<TerrorPlay>& play) {
      // "terror_threat_explodes.play" gives "ThreatExplodes".
      const std::string script = play.param.script;
      std::string name;
      bool upper = true;
      for (char c : script.substr(7, script.size() - 7 - 5)) {
        if (c == '_') {
          upper = true;
          continue;
        }
        name += upper ? static_cast<char>(c - 'a' + 'A') : c;
        upper = false;
      }
      return name;
    });

}  // namespace
