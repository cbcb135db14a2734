// The program itself plays the traffic scripts of tests/freeplay/play/ headless on the demo map
// with the draws off, each as its own case: a car accident, its kind without water setups and a
// mass carambolage each cleared by the squads (the trapped driver cut free, treated and driven
// off, the crashed car towed away), and a traffic chaos whose crossing stays clear while its
// lights fail; on the jam's test map a jam whose queue an officer redirects; each ends solved with
// its kind's points and without an error line. There too a jam that nobody clears is lost after
// its countdown.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "tests/game/freeplay/freeplay_play_program.h"

namespace {

struct TrafficPlay {
  const char* script;
  const char* kind;
};

// The tow truck's prototype has no loading door, so its loading names the missing door; the
// tow itself goes on (the car is loaded up and taken away).
bool TrafficIsTowDoorReport(const std::string& line) {
  return line == "?no door found for animation with door-type 3";
}

// Whether the line says the loading page found no picture of the map's own: the test maps have
// none, and the page shows its plain background.
bool TrafficIsMissingLoadingPicture(const std::string& line) {
  return line.rfind("?BLFileSystem::Open(\"base:", 0) == 0 && line.find("/bg_") != std::string::npos;
}

class TrafficPlayProgram : public ::testing::TestWithParam<TrafficPlay> {};

TEST_P(TrafficPlayProgram, TheIncidentIsHandledAndSolvedWithItsPoints) {
  const TrafficPlay& play = GetParam();
  FspRun run = FspPlay(play.script);
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play) << ::testing::PrintToString(run.errors);
  ASSERT_FALSE(run.play.empty());
  EXPECT_EQ(run.play.back(), "PLAY PASSED");
  bool solved = false;
  for (const std::string& line : run.play)
    solved = solved || line.find("solved " + std::string(play.kind) + " nr 0 points 1") != std::string::npos;
  EXPECT_TRUE(solved) << play.kind << " " << ::testing::PrintToString(run.play);
  std::vector<std::string> errors;
  for (const std::string& line : run.errors)
    if (!TrafficIsTowDoorReport(line) && !TrafficIsMissingLoadingPicture(line)) errors.push_back(line);
  EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TrafficPlayProgram,
                         ::testing::Values(TrafficPlay{"traffic_caraccident.play", "EFPEventCarAccident"},
                                           TrafficPlay{"traffic_caraccidentnowater.play", "EFPCarAccidentNoWater"},
                                           TrafficPlay{"traffic_masscarambolage.play", "EFPEventMassCarambolage"},
                                           TrafficPlay{"traffic_trafficchaos.play", "EFPTrafficChaos"},
                                           TrafficPlay{"traffic_trafficjam.play", "EFPTrafficJam"}),
                         [](const ::testing::TestParamInfo<TrafficPlay>& kind) {
                           std::string name;
                           const std::string script = kind.param.script;
                           bool upper = true;
                           for (char c : script.substr(8, script.find('.') - 8)) {
                             name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
                             upper = false;
                           }
                           return name;
                         });

// The cars queue up behind the broken-down car of the jam's test map; the jam starts at the front
// of the queue, and as nobody redirects the traffic it is lost once its countdown has run out,
// not before (the play checks it still open ten seconds earlier), and the score stays.
TEST(TrafficJamPlay, AJamLeftAloneIsLostAfterItsCountdown) {
  FspRun run = FspPlay("traffic_trafficjam_lost.play");
  std::erase_if(run.errors, TrafficIsMissingLoadingPicture);
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play) << ::testing::PrintToString(run.errors);
  ASSERT_FALSE(run.play.empty());
  EXPECT_EQ(run.play.back(), "PLAY PASSED");
  for (const char* end : {"started EFPTrafficJam nr 0", "failed EFPTrafficJam nr 0"}) {
    bool seen = false;
    for (const std::string& line : run.play) seen = seen || line.find(end) != std::string::npos;
    EXPECT_TRUE(seen) << end << " " << ::testing::PrintToString(run.play);
  }
  for (const std::string& line : run.play) EXPECT_EQ(line.find("solved EFPTrafficJam"), std::string::npos) << line;
  EXPECT_TRUE(run.errors.empty()) << ::testing::PrintToString(run.errors);
}

}  // namespace
