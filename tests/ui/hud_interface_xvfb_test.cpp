// The whole in-game HUD in guilab's window ("guilab --hud freeplay|mission|multiplayer"): the
// windows stand in their start states (a picture of each start is kept), xdotool clicks on the
// navigator's close and open buttons slide it off to the right edge and back, one on its
// speed 2 button toggles that button, and in a match the alarm window counts the local
// player's turn down. In a mission the pause button shows the pause page with its captions
// over the HUD and a click resumes; the key A earns achievement 8, whose popup shows medal 09. Pixels are read from the window; the log says where each window stands
// once its slide ends, which speed button is toggled and what the alarm's countdown reads.
#include "tests/ui/guilab_xvfb_fixture.h"

namespace {

// The navigator's dark panel (its backdrop 101820), and the screen behind the HUD (141414).
bool HudNavigatorPanel(const GuilabRgb& c) { return c.b > c.r + 8 && c.b > 24 && c.b < 64; }
bool HudScreen(const GuilabRgb& c) { return c.r < 30 && c.g < 30 && c.b < 30 && c.b <= c.r + 4; }
// The top panel's closed tab at the top centre: its amber open button.
bool HudTopPanel(const GuilabRgb& c) { return c.r > 150 && c.g > 80 && c.b < 80; }
constexpr int kTopPanelTab[2] = {496, 22};

// The navigator's open and closed corners and the centres of its two buttons (relative).
constexpr int kNavigatorOpenX = 767;
constexpr int kNavigatorClosedX = 1001;
constexpr int kNavigatorY = 609;
constexpr int kOpenButton[2] = {11, 48};
constexpr int kCloseButton[2] = {11, 112};
constexpr int kSpeed2Button[2] = {165, 139};
// A point inside the navigator's panel that the closed navigator leaves.
constexpr int kPanelPoint[2] = {kNavigatorOpenX + 220, kNavigatorY + 86};

class HudInterfaceWindow : public GuilabWindowFixture {
 protected:
  void Click(int x, int y) {
    MoveTo(x, y);
    Xdotool("click 1");
  }
  static std::string NavigatorAt(int shown, int x) {
    return "window CTrvNavigator open 1 asleep 0 shown " + std::to_string(shown) + " sliding 0 x " + std::to_string(x);
  }
};

TEST_F(HudInterfaceWindow, FreeplayHudStandsInItsStartStateAndTheNavigatorSlidesOutAndBack) {
  ASSERT_NO_FATAL_FAILURE(Start("hud_freeplay", {"--hud", "freeplay", "--size", "1024x768"}));
  // The start states: the windows of a freeplay game open, the dialogs asleep.
  EXPECT_TRUE(LogShowsLine(NavigatorAt(1, kNavigatorOpenX)));
  EXPECT_TRUE(LogShows("window CTrvRadar open 1 asleep 0 shown 1"));
  EXPECT_TRUE(LogShows("window CTrvOrderMenu open 1 asleep 0"));
  EXPECT_TRUE(LogShows("window CTrvObjectives open 1 asleep 0 shown 1"));
  EXPECT_TRUE(LogShows("window CTrvPausePage open 1 asleep 1"));
  // The drone carrier can be ordered, so the thermal view stands awake, slid out.
  EXPECT_TRUE(LogShows("window CTrvThermalView open 1 asleep 0 shown 0"));
  EXPECT_TRUE(Eventually([&] { return HudNavigatorPanel(Pixel(kPanelPoint[0], kPanelPoint[1])); }));
  EXPECT_TRUE(HudTopPanel(Pixel(kTopPanelTab[0], kTopPanelTab[1])));
  KeepPicture("start");

  Click(kNavigatorOpenX + kCloseButton[0], kNavigatorY + kCloseButton[1]);
  EXPECT_TRUE(LogShowsLine(NavigatorAt(0, kNavigatorClosedX)));
  EXPECT_TRUE(Eventually([&] { return HudScreen(Pixel(kPanelPoint[0], kPanelPoint[1])); }));
  // The strip with the buttons stays at the right edge (below its buttons).
  EXPECT_TRUE(HudNavigatorPanel(Pixel(kNavigatorClosedX + 11, kNavigatorY + 154)));
  KeepPicture("navigator_closed");

  Click(kNavigatorClosedX + kOpenButton[0], kNavigatorY + kOpenButton[1]);
  // Open again where it started: the start's line comes a second time.
  EXPECT_TRUE(Eventually([&] { return CountLines(NavigatorAt(1, kNavigatorOpenX)) == 2; }));
  EXPECT_TRUE(Eventually([&] { return HudNavigatorPanel(Pixel(kPanelPoint[0], kPanelPoint[1])); }));
}

TEST_F(HudInterfaceWindow, MissionHudOpensTheObjectivesAndPutsTheOrderMenuAndThermalPageAway) {
  ASSERT_NO_FATAL_FAILURE(Start("hud_mission", {"--hud", "mission", "--size", "1024x768"}));
  EXPECT_TRUE(LogShowsLine(NavigatorAt(1, kNavigatorOpenX)));
  EXPECT_TRUE(LogShows("window CTrvObjectives open 1 asleep 0 shown 1"));
  EXPECT_TRUE(LogShows("window CTrvOrderMenu open 1 asleep 1"));
  EXPECT_TRUE(LogShows("window CTrvSupervisor open 1 asleep 1"));
  EXPECT_TRUE(LogShows("window CTrvThermalView open 1 asleep 1"));
  EXPECT_TRUE(Eventually([&] { return HudNavigatorPanel(Pixel(kPanelPoint[0], kPanelPoint[1])); }));
  EXPECT_TRUE(HudTopPanel(Pixel(kTopPanelTab[0], kTopPanelTab[1])));
  // Between the top panel and the navigator the screen is the game's (no map here).
  EXPECT_TRUE(HudScreen(Pixel(512, 400)));
  KeepPicture("start");
}

TEST_F(HudInterfaceWindow, TheNavigatorsSpeedTwoButtonTogglesWhenClicked) {
  ASSERT_NO_FATAL_FAILURE(Start("hud_navigator", {"--hud", "freeplay", "--size", "1024x768"}));
  EXPECT_TRUE(LogShowsLine(NavigatorAt(1, kNavigatorOpenX)));
  EXPECT_TRUE(LogShowsLine("navigator speed 1"));
  EXPECT_TRUE(Eventually([&] { return HudNavigatorPanel(Pixel(kPanelPoint[0], kPanelPoint[1])); }));
  const GuilabRgb before = Pixel(kNavigatorOpenX + kSpeed2Button[0] - 18, kNavigatorY + kSpeed2Button[1]);
  Click(kNavigatorOpenX + kSpeed2Button[0], kNavigatorY + kSpeed2Button[1]);
  EXPECT_TRUE(LogShowsLine("navigator speed 2"));
  // The toggled face is amber where the untoggled one was steel blue.
  EXPECT_TRUE(Eventually([&] {
    const GuilabRgb after = Pixel(kNavigatorOpenX + kSpeed2Button[0] - 18, kNavigatorY + kSpeed2Button[1]);
    return after.r > after.b + 40 && before.b > before.r;
  }));
  MoveTo(500, 400);
  KeepPicture("speed2");
}

TEST_F(HudInterfaceWindow, InAMatchTheAlarmCountsTheLocalPlayersTurnDown) {
  ASSERT_NO_FATAL_FAILURE(Start("hud_multiplayer", {"--hud", "multiplayer", "--size", "1024x768"}));
  EXPECT_TRUE(LogShowsLine("alarm 01m : 00s"));
  EXPECT_TRUE(LogShows("window CTrvMPAlarm open 1 asleep 0 shown 1 sliding 0 x 767"));
  // A second of the turn runs down.
  EXPECT_TRUE(LogShowsLine("alarm 00m : 59s"));
  KeepPicture("alarm");
}

// --- pause page and achievements ---
// The pause speed button's centre in the navigator (relative).
constexpr int kPauseButton[2] = {53, 139};

TEST_F(HudInterfaceWindow, ThePauseButtonShowsThePausePageOverTheHudAndAClickResumes) {
  ASSERT_NO_FATAL_FAILURE(Start("hud_pause", {"--hud", "mission", "--size", "1024x768"}));
  EXPECT_TRUE(LogShowsLine(NavigatorAt(1, kNavigatorOpenX)));
  EXPECT_TRUE(LogShowsLine("window CTrvPausePage open 1 asleep 1 captions 1"));
  EXPECT_TRUE(Eventually([&] { return HudNavigatorPanel(Pixel(kPanelPoint[0], kPanelPoint[1])); }));
  const GuilabRgb before = Pixel(kTopPanelTab[0], kTopPanelTab[1]);
  ASSERT_TRUE(HudTopPanel(before));
  Click(kNavigatorOpenX + kPauseButton[0], kNavigatorY + kPauseButton[1]);
  EXPECT_TRUE(LogShowsLine("window CTrvPausePage open 1 asleep 0 captions 1"));
  EXPECT_TRUE(LogShowsLine("navigator speed 0"));
  // The veil darkens the HUD: the top panel's tab is dimmer than before.
  EXPECT_TRUE(Eventually([&] { return Pixel(kTopPanelTab[0], kTopPanelTab[1]).r + 15 < before.r; }));
  // The captions stand in the middle of the screen: bright text on the veil.
  EXPECT_TRUE(Eventually([&] {
    const GuilabCapture picture = Capture();
    int bright = 0;
    for (int x = 440; x < 584; ++x)
      for (int y = 345; y < 395; ++y) {
        const GuilabRgb c = picture.At(x, y);
        if (c.r > 160 && c.g > 120) ++bright;
      }
    return bright > 40;
  }));
  MoveTo(700, 200);
  KeepPicture("paused");
  Click(300, 300);
  EXPECT_TRUE(Eventually([&] { return CountLines("window CTrvPausePage open 1 asleep 1 captions 1") == 2; }));
  EXPECT_TRUE(LogShowsLine("navigator speed 1"));
  EXPECT_TRUE(Eventually([&] { return HudTopPanel(Pixel(kTopPanelTab[0], kTopPanelTab[1])); }));
}

TEST_F(HudInterfaceWindow, TheAchievementKeyShowsMedalNineInThePopupAndPausesTheMission) {
  ASSERT_NO_FATAL_FAILURE(Start("hud_achievement", {"--hud", "mission", "--size", "1024x768"}));
  EXPECT_TRUE(LogShowsLine(NavigatorAt(1, kNavigatorOpenX)));
  EXPECT_TRUE(LogShowsLine("achievement none"));
  MoveTo(100, 300);
  Xdotool("key a");
  EXPECT_TRUE(LogShowsLine("achievement 8 picture achievement_09 paused 1"));
  // The medal lies left in the centred frame (440 x 176 at 292, 296): its bronze disc.
  EXPECT_TRUE(Eventually([&] {
    const GuilabRgb medal = Pixel(292 + 16 + 64, 296 + 24 + 100);
    return medal.r > 120 && medal.r > medal.b + 60;
  }));
  KeepPicture("medal");
}

}  // namespace
