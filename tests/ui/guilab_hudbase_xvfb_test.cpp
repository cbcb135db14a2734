// The game's top panel in guilab's window, driven by xdotool: it stands closed, half open and
// open (a picture of each is kept), and a click on its open or close button slides it to the
// other end. Pixels are read from the window: the amber open and close buttons show where the
// panel's bottom edge is.
#include "tests/ui/guilab_xvfb_fixture.h"

namespace {

// The open and close buttons' amber face (its left end, clear of the white arrow).
bool GuilabHudAmber(const GuilabRgb& c) { return c.r > 150 && c.r > c.g + 40 && c.b < 90; }

// Where the buttons' left end stands in each state: the panel's y (−200, −150, 0) + 222.
constexpr int kGuilabHudButtonX = 492;
constexpr int kGuilabHudButtonY[3] = {22, 72, 222};

class GuilabHudBase : public GuilabWindowFixture {
 protected:
  void StartInState(int state) {
    const char* names[3] = {"hudbase_closed", "hudbase_halfopen", "hudbase_open"};
    Start(names[state], {"--demo", "hudbase", "--hud-state", std::to_string(state), "--size", "1024x768"});
  }
  // The buttons stand at the state's place and nowhere else.
  bool StandsIn(int state) {
    return Eventually([&] {
      for (int s = 0; s < 3; ++s)
        if (GuilabHudAmber(Pixel(kGuilabHudButtonX, kGuilabHudButtonY[s])) != (s == state)) return false;
      return true;
    });
  }
  void Click(int x, int y) {
    MoveTo(x, y);
    Xdotool("click 1");
  }
};

TEST_F(GuilabHudBase, ClosedPanelOpensOnAClickOfItsOpenButton) {
  ASSERT_NO_FATAL_FAILURE(StartInState(0));
  ASSERT_TRUE(StandsIn(0));
  // Below the panel: the dark screen.
  EXPECT_LT(Pixel(512, 300).r, 40);
  KeepPicture("closed");
  Click(512, kGuilabHudButtonY[0]);
  EXPECT_TRUE(LogShowsLine("event 2 from 'btnOpen'"));
  EXPECT_TRUE(LogShowsLine("panel state 2 y 0"));
  EXPECT_TRUE(StandsIn(2));
  KeepPicture("opened");
}

TEST_F(GuilabHudBase, HalfOpenPanelShowsItsTabRow) {
  ASSERT_NO_FATAL_FAILURE(StartInState(1));
  ASSERT_TRUE(StandsIn(1));
  // The tab row's first button (14 + 192, 158 − 150) over the strip.
  EXPECT_TRUE(Eventually([&] { return Pixel(262, 12).b > 110; }));
  KeepPicture("halfopen");
  Click(512, kGuilabHudButtonY[1]);
  EXPECT_TRUE(LogShowsLine("panel state 2 y 0"));
  EXPECT_TRUE(StandsIn(2));
}

TEST_F(GuilabHudBase, OpenPanelClosesOnAClickOfItsCloseButton) {
  ASSERT_NO_FATAL_FAILURE(StartInState(2));
  EXPECT_TRUE(LogShowsLine("panel state 2 y 0"));
  ASSERT_TRUE(StandsIn(2));
  KeepPicture("open");
  Click(512, kGuilabHudButtonY[2]);
  EXPECT_TRUE(LogShowsLine("event 2 from 'btnClose'"));
  EXPECT_TRUE(LogShowsLine("panel state 0 y -200"));
  EXPECT_TRUE(StandsIn(0));
}

}  // namespace
