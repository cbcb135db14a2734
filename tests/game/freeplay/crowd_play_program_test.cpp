// The program itself plays the crowd scripts of tests/freeplay/play/ headless on the demo map with
// the draws off, each as its own case: a demonstration, a riot and a brawl each gather at their
// site and are announced, and a plunder's crowd gathers at its plunderer and is announced; the
// police talk to a demonstration's leader, calming him, arrest him and drive him away, which
// solves it; a plunder's truck stops, its
// plunderers load and flee, with a policeman sent after the first of them, and left alone one of
// them escapes, which loses it; a riot whose rioters set upon the police sent to arrest them is
// fought down, so that its crowd is gone and it waits for its hurt; and the same riot solved once
// a doctor and three ambulances have taken its hurt away; a brawl solved once its four hurt have
// been flown and driven away. Then a riot lost to the death of its untreated hurt, and the crowd
// kinds' plays on their test maps.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "tests/game/freeplay/freeplay_play_program.h"

namespace {

struct CrowdPlay {
  const char* script;
  const char* expected;  // a line of the play's transcript
};

class CrowdPlayProgram : public ::testing::TestWithParam<CrowdPlay> {};

TEST_P(CrowdPlayProgram, TheKindGathersOnTheDemoMapAndIsAnnouncedOrSolved) {
  const CrowdPlay& play = GetParam();
  FspRun run = FspPlay(play.script);
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play) << ::testing::PrintToString(run.errors);
  ASSERT_FALSE(run.play.empty());
  EXPECT_EQ(run.play.back(), "PLAY PASSED");
  bool seen = false;
  for (const std::string& line : run.play) seen = seen || line.find(play.expected) != std::string::npos;
  EXPECT_TRUE(seen) << play.expected;
  EXPECT_TRUE(run.errors.empty()) << ::testing::PrintToString(run.errors);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CrowdPlayProgram,
                         ::testing::Values(CrowdPlay{"crowd_demonstration_started.play", "started EFPDemonstration"},
                                           CrowdPlay{"crowd_riotmob_started.play", "started EFPRiotMob"},
                                           CrowdPlay{"crowd_punchfest_started.play", "started EFPPunchFest"},
                                           CrowdPlay{"crowd_plunder_started.play", "started EFPPlunder"},
                                           CrowdPlay{"crowd_demonstration.play", "solved EFPDemonstration"},
                                           CrowdPlay{"crowd_plunder.play", "started EFPPlunder"},
                                           CrowdPlay{"crowd_riotmob_fought.play", "started EFPRiotMob"},
                                           CrowdPlay{"crowd_riotmob_solved.play", "solved EFPRiotMob"},
                                           CrowdPlay{"crowd_plunder_escaped.play", "failed EFPPlunder"},
                                           CrowdPlay{"crowd_punchfest_solved.play", "solved EFPPunchFest"}),
                         [](const ::testing::TestParamInfo<CrowdPlay>& kind) {
                           const std::string script = kind.param.script;
                           std::string name;
                           bool upper = true;
                           for (char c : script.substr(6, script.find('.') - 6)) {
                             if (c == '_') {
                               upper = true;
                               continue;
                             }
                             name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
                             upper = false;
                           }
                           return name;
                         });

// A riot whose hurt nobody sees to: once the crowd is beaten down, the first of its hurt to die
// loses the riot at once. Dying takes about seven game minutes, so the play runs past the usual
// ten-minute frame limit; it is cut off by its own limit, which fails it, well before that.
TEST(CrowdRiotLost, TheFirstDeathOfItsHurtFailsTheRiotWithoutPoints) {
  FspRun run = FspPlay("crowd_riotmob_failed.play", kFspPlayDeadline, 16000);
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play) << ::testing::PrintToString(run.errors);
  ASSERT_FALSE(run.play.empty());
  EXPECT_EQ(run.play.back(), "PLAY PASSED");
  int failed = 0;
  for (const std::string& line : run.play) {
    EXPECT_EQ(line.find("solved EFPRiotMob"), std::string::npos) << line;
    if (line.find("] failed EFPRiotMob nr 0") != std::string::npos) ++failed;
  }
  EXPECT_EQ(failed, 1) << ::testing::PrintToString(run.play);
  EXPECT_TRUE(run.errors.empty()) << ::testing::PrintToString(run.errors);
}

// Whether the line says the loading page found no picture of the map's own: the test maps have
// none, and the page shows its plain background.
bool CrowdIsMissingLoadingPicture(const std::string& line) {
  return line.rfind("?BLFileSystem::Open(\"base:", 0) == 0 && line.find("/bg_") != std::string::npos;
}

// The crowd kinds on their test maps: on the crowd map a riot gathers in its zone, breaks out and
// sets the patrol car parked by it alight with its incendiaries, and a brawl starts its fights and
// goes on while an officer talks to one of its brawlers; a demonstration grown past ten throws
// molotovs that set a litter bin alight, which firefighters put out, and calmed by talk it is
// provoked into a riot by a water cannon's jet, its leader dazed by a flash grenade, arrested from
// behind the crowd and driven away, which sends its crowd home and solves it; the same riot with a
// second rioter arrested and driven away before the leader, and its hurt one taken to hospital
// before it is solved; a riot's rioter is arrested unhurt once a flash grenade has gone off among
// the rioters, and led to a patrol car; a riot whose three rioters are arrested while they fight an
// officer is over with the last arrest (nobody out there takes their places) and solved; on the
// plunder map the truck stops by the plunderer with its door open, is announced, and the
// plunderers flee from it, after which the truck shuts its door and drives on; the patrol on the
// escape path arrests two of them and puts them into its car (the play checks the car loaded), the
// others get past it until one gets away, which loses the plunder; with two more officers waiting
// further along the path and a second car ordered for them, all four are arrested and driven away,
// which solves it.
TEST(CrowdTestMapPlays, TheRiotBurnsTheSquadCarTheBrawlIsTalkedToAndThePlunderGetsAway) {
  const struct {
    const char* script;
    std::vector<std::string> ends;
  } plays[] = {
      {"fp_crowd_riot.play", {"started EFPRiotMob", "started EFPPunchFest"}},
      {"fp_crowd_demo.play", {"started EFPDemonstration", "solved EFPDemonstration nr 0 points 1"}},
      {"fp_crowd_demo_arrests.play", {"started EFPDemonstration", "solved EFPDemonstration nr 0 points 1"}},
      {"fp_crowd_riot_arrest.play", {"started EFPRiotMob"}},
      {"fp_crowd_riot_all_arrested.play", {"started EFPRiotMob", "solved EFPRiotMob nr 0 points 1"}},
      {"fp_plunder.play", {"started EFPPlunder", "failed EFPPlunder"}},
      {"fp_plunder_solved.play", {"started EFPPlunder", "solved EFPPlunder nr 0 points 1"}},
  };
  for (const auto& play : plays) {
    SCOPED_TRACE(play.script);
    FspRun run = FspPlay(play.script);
    std::erase_if(run.errors, CrowdIsMissingLoadingPicture);
    EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play) << ::testing::PrintToString(run.errors);
    ASSERT_FALSE(run.play.empty());
    EXPECT_EQ(run.play.back(), "PLAY PASSED");
    for (const std::string& end : play.ends) {
      bool seen = false;
      for (const std::string& line : run.play) seen = seen || line.find(end) != std::string::npos;
      EXPECT_TRUE(seen) << end;
    }
    EXPECT_TRUE(run.errors.empty()) << ::testing::PrintToString(run.errors);
  }
}

}  // namespace
