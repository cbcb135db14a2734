// The program itself, headless with one tick a frame, plays the current edition's third campaign
// mission's start (play/kalen03_start.play) through ZUN_PLAY_SCRIPT: the mission starts on its
// map from its campaign entry, the derrick window opens at 0 %, the countdown and the bomb timer
// run, the convoy, the extremists and the effect objects wait hidden while the bombs are shown,
// and the intro flight plays to its end, after which the bombs' objective is there. Left alone
// (play/kalen03_lose.play) the countdown runs out, the bombs go off in a cut-scene and the mission
// fails with the bombs' reason; with the engineers at work (play/kalen03_defuse.play) the bombs
// are defused and the last one reveals the extremists; and play/kalen03_arrests.play: once their
// attack has begun the police arrest the four extremists and put them into the prisoner transport,
// and the fourth arrest starts the escape scene, whose convoy drives into the rocket scene's
// trigger; and play/kalen03_win.play wins it through both phases.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/missions/mission_play_run.h"

namespace {

const std::string kKalen03Script = std::string(ZUN_PLAY_DIR) + "/kalen03_start.play";

// Every hint a play's mission played is heard and every supervisor message seen: each has its
// voice or its clip (tools/soundgen/lang/missionzkq_03.txt, tools/videogen/clips.txt), no warning
// or failure line names one of them, and at least the given numbers of each were played.
void ExpectHintsHeardAndMessagesSeen(const missionplay::Run& run, size_t leastHints, size_t leastMessages) {
  auto logged = [&run](const std::string& text) {
    return std::any_of(run.log.begin(), run.log.end(),
                       [&text](const std::string& line) { return line.find(text) != std::string::npos; });
  };
  size_t hints = 0;
  size_t messages = 0;
  for (const std::string& event : missionplay::Events(run)) {
    if (event.rfind("hint ", 0) == 0) {
      ++hints;
      EXPECT_TRUE(logged("Supervisor voice lang:Audio/FX/Voices/Hints/" + event.substr(5) + ".wav plays"))
          << event << " is not heard";
    } else if (event.rfind("message ", 0) == 0) {
      ++messages;
      EXPECT_TRUE(logged("successfully opened video file 'lang:Supervisor/" + event.substr(8) + ".ogv'"))
          << event << " is not seen";
    }
  }
  EXPECT_GE(hints, leastHints);
  EXPECT_GE(messages, leastMessages);
  for (const std::string& line : run.log) {
    if (line.empty() || (line[0] != '?' && line[0] != '!')) continue;
    for (const char* name : {"M03_tvkalen_", "Voices/Hints/", "Supervisor/"})
      EXPECT_EQ(line.find(name), std::string::npos) << line;
  }
}

TEST(Kalen03PlayProgram, TheIntroFlightPlaysOverTheHiddenConvoyAndTheShownBombs) {
  const missionplay::Run run = missionplay::RunPlay(kKalen03Script);
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  EXPECT_EQ(missionplay::Events(run),
            (std::vector<std::string>{"cutscene on", "objective MX03_OBJECTIVE_01", "cutscene off"}));
}

// The engineers defuse the four bombs two by two: a hint for each of the first three, the
// extremists revealed while the last is being defused, and the bombs' objective solved.
TEST(Kalen03PlayProgram, TheEngineersDefuseTheBombsAndTheLastOneRevealsTheExtremists) {
  const missionplay::Run run = missionplay::RunPlay(std::string(ZUN_PLAY_DIR) + "/kalen03_defuse.play", 8000);
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  EXPECT_EQ(missionplay::Events(run),
            (std::vector<std::string>{"cutscene on", "objective MX03_OBJECTIVE_01", "cutscene off",
                                      "hint M03_tvkalen_hint20", "hint M03_tvkalen_hint20", "hint M03_tvkalen_hint20",
                                      "message M03_tvkalen_superv_obj02", "objective MX03_OBJECTIVE_02",
                                      "message M03_tvkalen_superv_obj01", "objective MX03_OBJECTIVE_01 solved"}))
      << "the Use orders silence the defusing hint 02";
  ExpectHintsHeardAndMessagesSeen(run, 3, 2);
}

// Nobody touches a bomb: the three timed hints play and are heard, the countdown's end flies to a
// bomb and the explosion's cut-scene ends in the failure, whose result screen takes the cinema bars
// away and shows the supervisor's message of that failure.
TEST(Kalen03PlayProgram, TheCountdownRunsOutAndTheBombsFailTheMissionAfterTheirCutScene) {
  const missionplay::Run run = missionplay::RunPlay(std::string(ZUN_PLAY_DIR) + "/kalen03_lose.play", 16000);
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  EXPECT_EQ(missionplay::Events(run),
            (std::vector<std::string>{"cutscene on", "objective MX03_OBJECTIVE_01", "cutscene off",
                                      "hint M03_tvkalen_hint02", "hint M03_tvkalen_hint03", "hint M03_tvkalen_hint04",
                                      "cutscene on", "result 2", "fail M03_tvkalen_fail08", "cutscene off"}));
  ExpectHintsHeardAndMessagesSeen(run, 3, 0);
  // The failure screen shows the supervisor's message of the bombs' failure.
  EXPECT_TRUE(std::any_of(run.log.begin(), run.log.end(), [](const std::string& line) {
    return line.find("successfully opened video file 'lang:Supervisor/M03_tvkalen_superv_fail05.ogv'") !=
           std::string::npos;
  }));
}

TEST(Kalen03PlayProgram, TheFourArrestsStartTheEscapeSceneAndTheConvoyDrivesIntoTheRocketScene) {
  const std::string script = std::string(ZUN_PLAY_DIR) + "/kalen03_arrests.play";
  const missionplay::Run first = missionplay::RunPlay(script, 16000);
  EXPECT_EQ(first.code, 0);
  ASSERT_FALSE(first.lines.empty());
  EXPECT_EQ(first.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(first);
  // The reveal, the attack, then the fourth arrest with the escape scene's cut-scene.
  const std::vector<std::string> order = {"objective MX03_OBJECTIVE_02", "objective MX03_OBJECTIVE_01 solved",
                                          "hint M03_tvkalen_hint07", "cutscene on",
                                          "objective MX03_OBJECTIVE_02 solved"};
  auto at = events.begin();
  for (const std::string& event : order) {
    at = std::find(at, events.end(), event);
    ASSERT_NE(at, events.end()) << event;
    ++at;
  }
  EXPECT_EQ(std::count(events.begin(), events.end(), "result 2"), 0);
  const missionplay::Run second = missionplay::RunPlay(script, 16000);
  EXPECT_EQ(second.code, 0);
  EXPECT_EQ(second.lines, first.lines);
}

// The whole mission won (play/kalen03_win.play): the bombs, the extremists with the drone's find
// and their arrests, the escape and rocket scenes, and in the second phase the terrorist's
// arrest, the fires and the injured, then the progress window's button; the same way twice. The
// hints of both phases are heard and the supervisor's messages seen.
TEST(Kalen03PlayProgram, TheMissionIsWonThroughBothPhasesAndTheProgressWindowTheSameWayTwice) {
  const std::string script = std::string(ZUN_PLAY_DIR) + "/kalen03_win.play";
  const missionplay::Run first = missionplay::RunPlay(script, 24000);
  EXPECT_EQ(first.code, 0);
  ASSERT_FALSE(first.lines.empty());
  EXPECT_EQ(first.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(first);
  EXPECT_TRUE(missionplay::InOrder(
      events, {"objective MX03_OBJECTIVE_02", "objective MX03_OBJECTIVE_01 solved", "hint M03_tvkalen_hint06",
               "hint M03_tvkalen_hint07", "objective MX03_OBJECTIVE_02 solved", "objective MX03_OBJECTIVE_05",
               "objective MX03_OBJECTIVE_06", "objective MX03_OBJECTIVE_06 solved", "objective MX03_OBJECTIVE_05 solved",
               "result 1"}));
  // The intro and the escape and rocket scenes: two cut-scenes, the second ending in phase two.
  EXPECT_EQ(std::count(events.begin(), events.end(), "cutscene on"), 2);
  const auto escape = std::find(events.begin(), events.end(), "objective MX03_OBJECTIVE_02 solved");
  ASSERT_NE(escape, events.end());
  ASSERT_NE(escape, events.begin());
  EXPECT_EQ(*(escape - 1), "cutscene on") << "the fourth arrest starts the escape scene";
  EXPECT_TRUE(missionplay::InOrder(std::vector<std::string>(escape, events.end()),
                                   {"cutscene off", "objective MX03_OBJECTIVE_06"}));
  // The drivers the crash left are cared for only in the second phase.
  const auto phaseTwo = std::find(events.begin(), events.end(), "objective MX03_OBJECTIVE_06");
  ASSERT_NE(phaseTwo, events.end());
  EXPECT_NE(std::find(phaseTwo, events.end(), "objective MX03_OBJECTIVE_03 solved"), events.end());
  EXPECT_EQ(std::count(events.begin(), events.end(), "result 2"), 0);
  EXPECT_EQ(std::count(events.begin(), events.end(), "hint M03_tvkalen_hint05"), 0) << "the drone was sent";
  EXPECT_EQ(events.back(), "result 1");
  ExpectHintsHeardAndMessagesSeen(first, 5, 3);
  // The same events in the same order. The moment the last fire goes out moves by a few tenths of
  // a second with the machine's load, so the clocks are not compared.
  const missionplay::Run second = missionplay::RunPlay(script, 24000);
  EXPECT_EQ(second.code, 0);
  EXPECT_EQ(missionplay::Events(second), events);
  ASSERT_FALSE(second.lines.empty());
  EXPECT_EQ(second.lines.back(), "PLAY PASSED");
}

}  // namespace
