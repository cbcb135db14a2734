// The program itself plays the epidemic scripts of tests/freeplay/play/ headless on the demo map
// with the draws off, each as its own case: the radioactive cloud drifting off the map and
// solved; the flu's and the swine flu's patients contaminated and announced; a flu patient cured
// by a doctor, which solves the epidemic, and an untreated one dying, which fails it; the swine
// flu's sick cured one after the other; the smog's coughing passers-by announced once its fog is
// complete and the weather back after it, and the smog solved once they are cured and its crash
// cleared; the hail storm in heavy rain announced with its injured, and solved once they are
// carried off and its wreck towed; the cadavers laid out contaminated out of view, and carried
// off by a hazmat firefighter; none writes a "?" line but the tow truck's door line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/freeplay/freeplay_play_program.h"

namespace {

// The tow truck's model lacks the door its load opens by type: the line it writes then.
constexpr const char* kTowDoorReport = "?no door found for animation with door-type 3";

// The script passes, and its transcript holds the lines in this order; `letThrough` is a "?" line
// the script may write.
void EpidemicPlayShows(const char* script, const std::vector<std::string>& expected, int maxFrames,
                       const char* letThrough = nullptr) {
  FspRun run = FspPlay(script, kFspPlayDeadline, maxFrames);
  if (letThrough != nullptr) std::erase(run.errors, std::string(letThrough));
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play) << ::testing::PrintToString(run.errors);
  ASSERT_FALSE(run.play.empty());
  EXPECT_EQ(run.play.back(), "PLAY PASSED");
  size_t next = 0;
  for (const std::string& line : run.play)
    if (next < expected.size() && line.find(expected[next]) != std::string::npos) ++next;
  EXPECT_EQ(next, expected.size()) << ::testing::PrintToString(run.play);
  EXPECT_TRUE(run.errors.empty()) << ::testing::PrintToString(run.errors);
}

// The cloud drifts along its path and leaves the map at its end: solved with the kind's point.
TEST(EpidemicPlayProgram, TheRadioactiveCloudDriftsOffTheMapAndTheEventIsSolved) {
  EpidemicPlayShows("epi_cloud.play",
                    {"] started EFPRadioactiveCloud nr ", "] solved EFPRadioactiveCloud nr 0 points 1"}, 26000);
}

// The flu falls on an unnamed passer-by, who is contaminated; the event is announced.
TEST(EpidemicPlayProgram, TheFlusPatientIsContaminatedAndTheEventAnnounced) {
  EpidemicPlayShows("epi_flu.play", {"] started EFPFluEpidemic nr 0", "PLAY PASSED"}, 6000);
}

// An emergency doctor cures the flu's patient before it spreads: solved with the kind's point.
TEST(EpidemicPlayProgram, ADoctorCuresTheFlusPatientAndTheEpidemicIsSolved) {
  EpidemicPlayShows("epi_flu_cured.play",
                    {"] started EFPFluEpidemic nr 0", "] solved EFPFluEpidemic nr 0 points 1", "score 101", "PLAY PASSED"},
                    12000);
}

// Nobody treats the flu's patient: the infection wears him down until he dies, and the death
// fails the epidemic; the play checks the body lies on the map and the score stays.
TEST(EpidemicPlayProgram, AnUntreatedFluPatientDiesAndTheEpidemicFails) {
  EpidemicPlayShows("epi_flu_dies.play", {"] started EFPFluEpidemic nr 0", "] failed EFPFluEpidemic nr 0", "PLAY PASSED"},
                    24000);
}

TEST(EpidemicPlayProgram, TheSwineFlusPatientIsContaminatedAndTheEventAnnounced) {
  EpidemicPlayShows("epi_swineflu.play", {"] started EFPSwineFlu nr 0", "PLAY PASSED"}, 2000);
}

// The swine flu spreads to passers-by near the sick; one emergency doctor treats them and the
// first patient, which cures and immunises each, and the outbreak is solved with its point.
TEST(EpidemicPlayProgram, ADoctorCuresTheSwineFlusSickAndTheOutbreakIsSolved) {
  EpidemicPlayShows("epi_swineflu_cured.play",
                    {"] started EFPSwineFlu nr 0", "] solved EFPSwineFlu nr 0 points 1", "score 101", "PLAY PASSED"},
                    6000);
}

// "weather heavy rain" gives the hail its weight; its storm starts hidden and is announced
// with its injured lying on the map.
TEST(EpidemicPlayProgram, TheHailStormInHeavyRainIsAnnouncedWithItsInjured) {
  EpidemicPlayShows("epi_hail.play", {"] started EFPHail nr 0", "weather heavy rain", "PLAY PASSED"}, 2000);
}

// The storm's four injured are treated by two doctors and carried off one after the other by
// ambulances, and its broken-down car, burnt out to a wreck, is towed away: solved with the
// kind's point. The tow truck's door line alone is let through.
TEST(EpidemicPlayProgram, TheHailsInjuredAreCarriedOffAndItsWreckTowedAndTheStormIsSolved) {
  EpidemicPlayShows("epi_hail_solved.play",
                    {"] started EFPHail nr 0", "] solved EFPHail nr 0 points 1", "score 101", "PLAY PASSED"}, 16000,
                    kTowDoorReport);
}

// The fog comes hidden; once complete its passers-by cough and the event is announced; after the
// full fog the weather is fair again while the coughing persons still wait.
TEST(EpidemicPlayProgram, TheSmogsPassersByCoughOnceTheFogIsCompleteAndTheWeatherComesBack) {
  EpidemicPlayShows("epi_smog.play", {"] started EFPSmog nr 0", "weather fair", "PLAY PASSED"}, 6000);
}

// The smog's coughing persons are cured by a doctor and the driver trapped in the car crash it
// staged is cut free, treated and carried off: solved with the kind's point.
TEST(EpidemicPlayProgram, TheSmogsCoughersAreCuredAndItsCrashClearedAndTheSmogIsSolved) {
  EpidemicPlayShows("epi_smog_solved.play",
                    {"] started EFPSmog nr 0", "] solved EFPSmog nr 0 points 1", "score 101", "PLAY PASSED"}, 8000);
}

TEST(EpidemicPlayProgram, TheCadaversOutOfViewAreLaidOutContaminated) {
  EpidemicPlayShows("epi_cadaver.play", {"] started EFPAnimalCadaver nr 0", "PLAY PASSED"}, 2000);
}

// A hazmat firefighter of a decontamination truck carries off one cadaver after the other: with
// nothing contaminated of the event left it is solved with its point.
TEST(EpidemicPlayProgram, AHazmatFirefighterCarriesOffTheCadaversAndTheEventIsSolved) {
  EpidemicPlayShows("epi_cadaver_solved.play",
                    {"] started EFPAnimalCadaver nr 0", "] solved EFPAnimalCadaver nr 0 points 1", "score 101",
                     "PLAY PASSED"},
                    6000);
}

}  // namespace
