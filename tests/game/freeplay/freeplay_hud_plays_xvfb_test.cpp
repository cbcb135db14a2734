// The program in a window on a virtual display of its own plays the demo map as a player does,
// driven by the mouse alone (the plays' mouse steps): units are ordered from the HUD's order
// menu, selected by clicks, given commands by the command panel's buttons and by right clicks.
// hud_fire_crew.play: a fire engine ordered to a burning house, its crew out, one firefighter
// with an extinguisher sent to the house and one with a hose, the house put out and its event
// solved. hud_police_arrest.play: a patrol car bought after a pickpocket's theft is announced, its
// crew out, one policeman with the handcuffs arresting the fleeing thief by a right click, the
// thief put into the car and the car sent home: the event ends solved. hud_med_rescue.play: an
// emergency doctor's car and an ambulance ordered to a heart attack's patient, the doctor
// treating it, the paramedics carrying it aboard and the ambulance driving it home, the event
// solved. hud_tech_tow.play: a broken-down car's smoke put out by a fire engine's firefighter,
// the wreck loaded up by a tow truck ordered to it and taken home, and a roadside tree felled by
// another firefighter with the engine's chainsaw: the event ends solved. hud_water_diver.play:
// a fire engine ordered with two divers in place of its firefighters to a passer-by drowning in
// the lake, a diver swimming out and bringing the person ashore, an emergency doctor treating it
// and an ambulance carrying it away: the event ends solved. hud_heights_ladder.play: a turntable
// ladder ordered to the small house, sent by a right click on the house to save the person waving
// at its upper window, whose basket brings the person down and lets it go outside. fp_tutorial.play:
// the freeplay tutorial's pages confirmed one after another, the accident looked at, the
// tutorial's vehicle chosen from the locked fire page scrolled down to it, ordered and driven in:
// the tutorial ends. A play passes by the
// player's own verdict; one cut off by its frame limit ends without it and fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/app/play_window.h"

namespace {

struct HudPlay {
  const char* name;  // the script in tests/freeplay/play/, without ".play"
  int frames;        // the frame limit: 0.05 s each, at the game speed the play sets
};

class FreeplayHudPlay : public ::testing::TestWithParam<HudPlay> {};

TEST_P(FreeplayHudPlay, PlaysToItsEnd) {
  const std::string name = GetParam().name;
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / (name + "_shots");
  const apptest::PlayWindowRun run = apptest::PlayScriptInWindow(
      child::GameProgram(ZUN_BINARY), std::string(ZUN_FREEPLAY_PLAY_DIR) + "/" + name + ".play", output,
      20 * child::kDeadline, apptest::kPlayDrawInterval, GetParam().frames);
  ASSERT_TRUE(run.exited) << run.logTail;
  EXPECT_EQ(run.code, 0) << run.logTail;
  // The player's own verdict: a play cut off by the frame limit ends the program without it.
  EXPECT_NE(run.logTail.find("PLAY PASSED"), std::string::npos) << run.logTail;
}

INSTANTIATE_TEST_SUITE_P(Plays, FreeplayHudPlay,
                         ::testing::Values(HudPlay{"hud_fire_crew", 12000}, HudPlay{"hud_police_arrest", 6000},
                                           HudPlay{"hud_med_rescue", 4000}, HudPlay{"hud_speed_saveload", 400},
                                           HudPlay{"hud_tech_tow", 12000}, HudPlay{"hud_water_diver", 9000},
                                           HudPlay{"hud_heights_ladder", 8000}, HudPlay{"fp_tutorial", 3000}),
                         [](const ::testing::TestParamInfo<HudPlay>& play) { return std::string(play.param.name); });

}  // namespace
