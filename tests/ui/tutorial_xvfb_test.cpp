// The tutorial pages and the voice calibration window in guilab's mission HUD ("guilab --hud
// mission"), driven by xdotool: the key T shows a mission script's tutorial message with its
// voice, centred over the overlay that dims the screen, and fading out once the voice has ended;
// a right click on the abort button closes it and right-presses the probe button behind it. The
// key K opens the calibration window, whose bar the made-up recording fills to about one half;
// the key J records through the real device, which may be missing, and the program goes on.
// Pictures of the message and of the calibration window are kept.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/ui/guilab_xvfb_fixture.h"

namespace {

// The message box's plate (its slate blue) and the bar's green.
bool TutorialPlate(const GuilabRgb& c) { return c.b > c.r + 6 && c.b < 80 && c.r < 50; }
bool TutorialBarGreen(const GuilabRgb& c) { return c.g > 120 && c.g > c.r + 60 && c.g > c.b + 60; }

class TutorialWindow : public GuilabWindowFixture {
 protected:
  // The abort button's centre as guilab logged it (the last message's).
  bool AbortCentre(int& x, int& y) {
    bool found = false;
    Eventually([&] {
      for (const std::string& line : child::ReadLines(mLog))
        if (std::sscanf(line.c_str(), "tutorial abort x %d y %d", &x, &y) == 2) found = true;
      return found;
    });
    return found;
  }
};

TEST_F(TutorialWindow, TheMessageSpeaksCentredOverTheDimmedScreenFadesAndItsAbortPressReachesTheButtonBehind) {
  ASSERT_NO_FATAL_FAILURE(Start("tutorial_message", {"--hud", "mission", "--size", "1024x768"}));
  ASSERT_TRUE(LogShowsLine("tutorial message open 0 voice 0 alpha 0.0"));
  MoveTo(100, 300);
  // The top panel's tab (its amber open button) before the overlay.
  ASSERT_TRUE(Eventually([&] { return Pixel(496, 22).r > 150; }));
  const GuilabRgb before = Pixel(496, 22);
  Xdotool("key t");
  EXPECT_TRUE(LogShowsLine("tutorial message open 1 voice 1 alpha 1.0"));
  EXPECT_TRUE(LogShowsLine("tutorial overlay open 1 awake 1"));
  // The overlay dims the HUD; the box stands in the middle of the screen, its plate left of the
  // text.
  EXPECT_TRUE(Eventually([&] { return Pixel(496, 22).r + 15 < before.r; }));
  EXPECT_TRUE(Eventually([&] { return TutorialPlate(Pixel(284, 384)); })) << Pixel(284, 384).b;
  KeepPicture("message");
  // The voice ends (2.5 s), then the message fades out over half a second.
  EXPECT_TRUE(LogShowsLine("tutorial message open 1 voice 0 alpha 0.5"));
  // Closed a second time (the first line of the log is the closed message before any key). A
  // look for any closed line found that first one, and the next key press could come while the
  // message was still fading out on a busy machine, showing it again without a close between.
  EXPECT_TRUE(Eventually([&] { return CountLines("tutorial message open 0 voice 0 alpha 0.0") == 2; }));

  // Again; this time a right click on its abort button.
  Xdotool("key t");
  EXPECT_TRUE(Eventually([&] { return CountLines("tutorial message open 1 voice 1 alpha 1.0") == 2; }));
  int x = 0, y = 0;
  ASSERT_TRUE(AbortCentre(x, y));
  MoveTo(x, y);
  Xdotool("click 3");
  EXPECT_TRUE(LogShowsLine("probe pressed 1"));
  // Closed three times now: before the first message, after its fade and after the abort.
  EXPECT_TRUE(Eventually([&] { return CountLines("tutorial message open 0 voice 0 alpha 0.0") == 3; }));
}

TEST_F(TutorialWindow, TheCalibrationBarFillsToAboutHalfFromTheRecordingAndTheRealDeviceFailsQuietly) {
  ASSERT_NO_FATAL_FAILURE(Start("tutorial_calibration", {"--hud", "mission", "--size", "1024x768"}));
  ASSERT_TRUE(LogShowsLine("calibration open 0 progress 0.00 width 0"));
  MoveTo(100, 300);
  Xdotool("key k");
  EXPECT_TRUE(LogShowsLine("calibration capture 1"));
  EXPECT_TRUE(LogShows("calibration open 1 progress 0.4"));
  // The bar (200 wide at 412, 414 on the screen) is green in its left half and empty beyond.
  EXPECT_TRUE(Eventually([&] { return TutorialBarGreen(Pixel(412 + 60, 424)); }));
  EXPECT_FALSE(TutorialBarGreen(Pixel(412 + 160, 424)));
  KeepPicture("calibration");
  // The real recording device: whether the machine has one or not, the program answers.
  Xdotool("key j");
  EXPECT_TRUE(Eventually([&] { return CountLines("calibration capture ") == 2; }));
  EXPECT_TRUE(mProcess.IsRunning());
}

}  // namespace
