// The program itself, headless with one tick a frame, plays the technical incidents' scripts of
// tests/freeplay/play/ on the demo map with the draws off: a crossing's failed traffic lights,
// a live electric box and a burst hydrant are each repaired by an engineer of a technical
// vehicle, and the fires of a short circuit and a gas explosion are put out by a fire engine's
// crew; the event is solved with its points, without a "?" line. On the railway's test map two
// railway lines close and open their crossings, across a save as without one.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "tests/app/temp_home.h"
#include "tests/support/child_process.h"

namespace {

struct TechRun {
  int code = -1;
  std::vector<std::string> play;
  std::vector<std::string> errors;
};

// The program's play of the script: its exit code, the player's lines and the error lines. A
// spawn point that finds its path blocked by the arriving squad vehicle says so with a "?" line
// and tries again later; that line is the map's traffic, not the incident's, and is left out.
TechRun TechPlayFile(const std::string& path, int maxFrames = 12000) {
  apptest::TempHome home;
  EXPECT_TRUE(home.IsValid());
  std::vector<std::string> env = home.Environment();
  env.push_back("ZUN_HEADLESS=1");
  env.push_back("ZUN_FRAME_STEP=0.05");
  env.push_back("ZUN_MAX_FRAMES=" + std::to_string(maxFrames));
  env.push_back("ZUN_PLAY_SCRIPT=" + path);
  child::Process program(child::GameProgram(ZUN_BINARY), env, {"-game", "default"});
  EXPECT_TRUE(program.IsStarted());
  TechRun run;
  int status = 0;
  // The play ends by itself, at the latest at its frame limit: the wait only guards against a hung
  // program, and allows the whole limit at 75 ms a frame (a long play, a tow of four game
  // minutes, on a machine busy twice over), within the test's own timeout.
  EXPECT_TRUE(program.WaitForExit(15 * child::kDeadline, status));
  if (WIFEXITED(status)) run.code = WEXITSTATUS(status);
  for (const std::string& line : home.ReadLog("zun")) {
    if (line.rfind("PLAY ", 0) == 0 || line.rfind("[", 0) == 0) run.play.push_back(line);
    if (line.rfind("?", 0) == 0 && line.rfind("?SpawnPoint ", 0) != 0) run.errors.push_back(line);
  }
  return run;
}

TechRun TechPlay(const std::string& script, int maxFrames = 12000) {
  return TechPlayFile(std::string(ZUN_FREEPLAY_PLAY_DIR) + "/" + script, maxFrames);
}

// Whether a line of the play reads "solved KIND ... points N" with N above 0.
bool TechSolvedWithPoints(const TechRun& run, const std::string& kind) {
  for (const std::string& line : run.play) {
    const size_t at = line.find("solved " + kind + " ");
    const size_t points = line.find(" points ");
    if (at != std::string::npos && points != std::string::npos && std::stoi(line.substr(points + 8)) > 0) return true;
  }
  return false;
}

TEST(FreeplayTechnicalProgram, AFailedCrossingIsRepairedByAnEngineer) {
  const TechRun run = TechPlay("tech_trafficlight.play");
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play);
  EXPECT_TRUE(TechSolvedWithPoints(run, "EFPEventTrafficLightFailure")) << ::testing::PrintToString(run.play);
  EXPECT_TRUE(run.errors.empty()) << ::testing::PrintToString(run.errors);
}

// The hazards' test map: the burning factory contaminates the civilians in its trigger, the failed
// crossing lets cars crash until the engineer repairs it (solved with its point), and an earthquake
// spreads its fires and injuries.
// The factory burns for eleven game minutes: the play takes some 16000 frames. A test map has no
// loading picture of its own; the loading page's look-ups for one are left out.
TEST(FreeplayTechnicalProgram, TheHazardsOfTheirTestMapArePlayedThrough) {
  const TechRun run = TechPlay("fp_hazard.play", 24000);
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play);
  EXPECT_TRUE(TechSolvedWithPoints(run, "EFPEventTrafficLightFailure")) << ::testing::PrintToString(run.play);
  ASSERT_FALSE(run.play.empty());
  EXPECT_EQ(run.play.back(), "PLAY PASSED");
  std::vector<std::string> errors;
  for (const std::string& line : run.errors) {
    if (line.find("/bg_") == std::string::npos) errors.push_back(line);
  }
  EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
}

TEST(FreeplayTechnicalProgram, ALiveElectricBoxIsRepairedByAnEngineer) {
  const TechRun run = TechPlay("tech_electricshock.play");
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play);
  EXPECT_TRUE(TechSolvedWithPoints(run, "EFPElectricShock")) << ::testing::PrintToString(run.play);
  EXPECT_TRUE(run.errors.empty()) << ::testing::PrintToString(run.errors);
}

// Whether a line of the play holds the text.
bool TechPlayHas(const TechRun& run, const std::string& text) {
  for (const std::string& line : run.play) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

// A house set alight by a short circuit: the start's supervisor voice and clip are found (no "?"
// line), and the event lasts while the house burns.
TEST(FreeplayTechnicalProgram, AShortCircuitSetsAHouseAlightAndLastsWhileItBurns) {
  const TechRun run = TechPlay("tech_shortcircuit.play");
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play);
  EXPECT_TRUE(TechPlayHas(run, "started EFPEventShortCircuit")) << ::testing::PrintToString(run.play);
  EXPECT_FALSE(TechPlayHas(run, "failed EFPEventShortCircuit")) << ::testing::PrintToString(run.play);
  EXPECT_TRUE(run.errors.empty()) << ::testing::PrintToString(run.errors);
}

// The hidden gas main's explosion catches the crates around it; left to burn, they burn down
// and the event ends failed once nothing of it burns any more.
TEST(FreeplayTechnicalProgram, AGasExplosionLeftToBurnEndsFailedWhenItsFiresAreOut) {
  const TechRun run = TechPlay("tech_gasexplosion.play");
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play);
  EXPECT_TRUE(TechPlayHas(run, "failed EFPGasExplosion")) << ::testing::PrintToString(run.play);
  EXPECT_TRUE(run.errors.empty()) << ::testing::PrintToString(run.errors);
}

// A civil car of the spawner's traffic breaks down and smokes; left alone its wreck burns and
// the event ends failed.
TEST(FreeplayTechnicalProgram, ADrivingCivilCarBreaksDownAndItsWreckBurnsWhenLeftAlone) {
  const TechRun run = TechPlay("tech_cardefect.play");
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play);
  EXPECT_TRUE(TechPlayHas(run, "started EFPEventCivilcarDefect")) << ::testing::PrintToString(run.play);
  EXPECT_TRUE(TechPlayHas(run, "failed EFPEventCivilcarDefect")) << ::testing::PrintToString(run.play);
  EXPECT_TRUE(run.errors.empty()) << ::testing::PrintToString(run.errors);
}

// A hydrant bursts: its zone floods and its fountain runs; an engineer of a technical vehicle
// shuts it off, the puddle drains and the event is solved with its points.
TEST(FreeplayTechnicalProgram, ABurstHydrantIsShutOffByAnEngineer) {
  const TechRun run = TechPlay("tech_hydrant.play");
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play);
  EXPECT_TRUE(TechSolvedWithPoints(run, "EFPHydrantDamaged")) << ::testing::PrintToString(run.play);
  EXPECT_TRUE(run.errors.empty()) << ::testing::PrintToString(run.errors);
}

// The icing variant of the burst, under its own name: shut off likewise and solved with its points.
TEST(FreeplayTechnicalProgram, AnIcedBurstHydrantIsShutOffByAnEngineer) {
  const TechRun run = TechPlay("tech_hydrant_icing.play");
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play);
  EXPECT_TRUE(TechSolvedWithPoints(run, "EFPHydrantDamagedIcing")) << ::testing::PrintToString(run.play);
  EXPECT_TRUE(run.errors.empty()) << ::testing::PrintToString(run.errors);
}

// A railway crossing fails (its gates stay open, its warning lights blink): an engineer of a
// technical vehicle repairs the gate and the event is solved with its points.
TEST(FreeplayTechnicalProgram, AFailedRailwayGateIsRepairedByAnEngineer) {
  const TechRun run = TechPlay("tech_railway.play");
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play);
  EXPECT_TRUE(TechSolvedWithPoints(run, "EFPEventRailwayCrossingFailure")) << ::testing::PrintToString(run.play);
  EXPECT_TRUE(run.errors.empty()) << ::testing::PrintToString(run.errors);
}

// The error lines of the run but those of a vehicle door that its model lacks: the fire engine
// and the tow truck open doors by type for their crews and loads, which their generated models
// do not have; the game says so and goes on.
std::vector<std::string> TechErrorsBesidesDoors(const TechRun& run) {
  std::vector<std::string> errors;
  for (const std::string& line : run.errors) {
    if (line.rfind("?no door found for animation with door-type ", 0) != 0) errors.push_back(line);
  }
  return errors;
}

// A car of the traffic breaks down: a firefighter puts its smoke out, a tow truck loads the wreck
// up and drives it home, and the event is solved with its points.
TEST(FreeplayTechnicalProgram, ABrokenDownCarIsPutOutAndTowedAway) {
  const TechRun run = TechPlay("tech_cardefect_towed.play");
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play);
  EXPECT_TRUE(TechSolvedWithPoints(run, "EFPEventCivilcarDefect")) << ::testing::PrintToString(run.play);
  EXPECT_TRUE(TechErrorsBesidesDoors(run).empty()) << ::testing::PrintToString(run.errors);
}

// A technical incident that sets something alight, put out by a fire engine's crew of four, each
// with an extinguisher on its own side of the fire: with nothing tagged burning and not all of
// it burnt down, the event is solved with its points.
struct TechPutOut {
  const char* script;
  const char* kind;
};

// A case reads as its kind in the test's listing.
void PrintTo(const TechPutOut& putOut, std::ostream* out) { *out << putOut.kind; }

class FreeplayTechnicalPutOut : public ::testing::TestWithParam<TechPutOut> {};

TEST_P(FreeplayTechnicalPutOut, TheFireEnginesCrewPutsTheFiresOutSolvingTheEvent) {
  const TechRun run = TechPlay(GetParam().script);
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play);
  ASSERT_FALSE(run.play.empty());
  EXPECT_EQ(run.play.back(), "PLAY PASSED");
  EXPECT_TRUE(TechSolvedWithPoints(run, GetParam().kind)) << ::testing::PrintToString(run.play);
  EXPECT_TRUE(TechErrorsBesidesDoors(run).empty()) << ::testing::PrintToString(run.errors);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FreeplayTechnicalPutOut,
                         ::testing::Values(TechPutOut{"tech_shortcircuit_putout.play", "EFPEventShortCircuit"},
                                           TechPutOut{"tech_gasexplosion_putout.play", "EFPGasExplosion"}),
                         [](const ::testing::TestParamInfo<TechPutOut>& param) {
                           return std::string(param.param.kind);
                         });

// The error lines of a run on a test map but those of its loading page, whose map has no
// background picture of its own.
std::vector<std::string> TechErrorsBesidesLoadingPage(const TechRun& run) {
  std::vector<std::string> errors;
  for (const std::string& line : run.errors) {
    if (line.find("/bg_") == std::string::npos) errors.push_back(line);
  }
  return errors;
}

// The report lines ("[clock] ...") of the run.
std::vector<std::string> TechReports(const TechRun& run) {
  std::vector<std::string> reports;
  for (const std::string& line : run.play)
    if (line.rfind("[", 0) == 0) reports.push_back(line);
  return reports;
}

// The technical incidents' test map: the hydrant closed, the live box made safe and its shocked
// civilian treated, the broken power line switched off, the missing person found by a rescue dog,
// a felled tree lifted off a burning car that is then put out, and the helicopter's crash in
// flames, one after another without a "?" line but the loading page's, the vehicle doors' and the
// helicopter crash's supervisor clip, which is not shipped.
TEST(FreeplayTechnicalProgram, TheTechnicalIncidentsOfTheirTestMapArePlayedThrough) {
  const TechRun run = TechPlay("fp_technical.play", 24000);
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play);
  ASSERT_FALSE(run.play.empty());
  EXPECT_EQ(run.play.back(), "PLAY PASSED");
  for (const char* kind : {"EFPHydrantDamaged", "EFPBrokenPowerLine"})
    EXPECT_TRUE(TechSolvedWithPoints(run, kind)) << kind << ::testing::PrintToString(run.play);
  for (const char* kind : {"EFPElectricShock", "EFPMissingPerson", "EFPTumbledTree",
                           "EFPChopperCrash"})
    EXPECT_TRUE(TechPlayHas(run, std::string("started ") + kind)) << kind << ::testing::PrintToString(run.play);
  TechRun onTestMap = run;
  onTestMap.errors.clear();
  for (const std::string& line : TechErrorsBesidesLoadingPage(run)) {
    if (line.find("ID_SUPERV_EVENT_56") == std::string::npos) onTestMap.errors.push_back(line);
  }
  EXPECT_TRUE(TechErrorsBesidesDoors(onTestMap).empty()) << ::testing::PrintToString(run.errors);
}

// Two railway lines on their test map: both trains run on their cycle, the gates of both
// crossings of each line close before the train and open after it, twice; saved and loaded while
// the gates are down, they come back down and the play ends as the play without the save does.
TEST(FreeplayTechnicalProgram, TwoRailwayLinesCloseAndOpenTheirCrossingsAcrossASave) {
  const std::string script = std::string(ZUN_FREEPLAY_PLAY_DIR) + "/fp_railway.play";
  const TechRun run = TechPlayFile(script);
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play);
  ASSERT_FALSE(run.play.empty());
  EXPECT_EQ(run.play.back(), "PLAY PASSED");
  EXPECT_TRUE(TechErrorsBesidesLoadingPage(run).empty()) << ::testing::PrintToString(run.errors);

  // The same play without the save and load.
  apptest::TempHome scratch;
  std::ifstream in(script);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* line : {"save fp_railway\n", "load fp_railway\n"}) {
    const size_t at = text.find(line);
    ASSERT_NE(at, std::string::npos) << line;
    text.erase(at, std::strlen(line));
  }
  const std::filesystem::path plain = scratch.Root() / "fp_railway_plain.play";
  std::ofstream(plain) << text;
  const TechRun without = TechPlayFile(plain.string());
  EXPECT_EQ(without.code, 0) << ::testing::PrintToString(without.play);
  EXPECT_FALSE(TechReports(run).empty());
  EXPECT_EQ(TechReports(run), TechReports(without));
}

}  // namespace
