// The unit info bar in guilab's freeplay HUD ("guilab --hud freeplay"): a selected ambulance
// with two of its crew on board and a civilian it transports. The bar stands open at the bottom
// centre with the vehicle's name and its seat icons; an xdotool click on the first seat makes
// that passenger leave, the key Q opens the command popup menu at the mouse, and the key E
// selects a doctor treating a patient, whose ECG then runs in the bar. Pixels are read from the
// window; the log says what the bar shows. The key F selects a firefighter, whose help the bar's
// help button opens; the key N asks a modal notice question.
#include <cstdlib>

#include "tests/ui/guilab_xvfb_fixture.h"

namespace {

// The bar's open corner (centred, 383 x 213 at the bottom) and the centre of passenger seat 0.
constexpr int kBarX = 320;
constexpr int kBarY = 555;
constexpr int kSeat0[2] = {kBarX + 130 + 17, kBarY + 58 + 4 + 15};

// The bar's dark panel (its background 101820) and a seat's blue plate.
bool InfoPanel(const GuilabRgb& c) { return c.b > c.r + 8 && c.b > 20 && c.b < 64; }
bool SeatPlate(const GuilabRgb& c) { return c.b > c.r + 20 && c.b > 60; }
// The popup's command buttons (their dark blue pictures) over the grey screen (141414).
bool OverScreen(const GuilabRgb& c) { return c.b > c.r + 20 && c.b > 50; }

// The ECG's box (120 x 72 at the second portrait's place) and its trace: some green texel on a
// row of it (the strip's flat line lies on the box's middle row).
constexpr int kEcgX = kBarX + 130;
constexpr int kEcgY = kBarY + 58 + 4;
bool EcgTraceIn(const GuilabCapture& picture) {
  for (int y = kEcgY + 30; y < kEcgY + 42; ++y)
    for (int x = kEcgX + 2; x < kEcgX + 118; ++x) {
      const GuilabRgb c = picture.At(x, y);
      if (c.g > 150 && c.g > c.r + 80 && c.g > c.b + 60) return true;
    }
  return false;
}

class UnitInfoBarWindow : public GuilabWindowFixture {};

TEST_F(UnitInfoBarWindow, SelectedVehicleShowsItsSeatsASeatClickUnloadsAndQOpensThePopup) {
  ASSERT_NO_FATAL_FAILURE(Start("hud_infobar", {"--hud", "freeplay", "--size", "1024x768"}));
  EXPECT_TRUE(LogShows("infobar object 1 passengers 4 transported 2"));
  EXPECT_TRUE(LogShows("actions 0 line Ambulance"));
  EXPECT_TRUE(Eventually([&] { return InfoPanel(Pixel(kBarX + 360, kBarY + 200)); }));
  EXPECT_TRUE(Eventually([&] { return SeatPlate(Pixel(kSeat0[0] - 12, kSeat0[1] - 10)); }));
  KeepPicture("selected");

  // The first passenger leaves the ambulance.
  MoveTo(kSeat0[0], kSeat0[1]);
  Xdotool("click 1");
  EXPECT_TRUE(LogShows("actions 1 line Ambulance"));

  // Q opens the popup menu beside the mouse with the ambulance's two commands.
  MoveTo(600, 300);
  Xdotool("key q");
  EXPECT_TRUE(LogShows("popup shown 2"));
  EXPECT_FALSE(OverScreen(Pixel(500, 420)));
  EXPECT_TRUE(Eventually([&] { return OverScreen(Pixel(600 - 44 + 8, 300 + 8)); }));
  KeepPicture("popup");

  // E selects the doctor beside the ambulance: the bar shows his patient and the heartbeat strip
  // runs in the ECG's box, green over the dark panel.
  MoveTo(200, 200);
  Xdotool("key e");
  EXPECT_TRUE(LogShows("ecg beat victim"));
  EXPECT_TRUE(Eventually([&] { return EcgTraceIn(Capture()); }));
  KeepPicture("ecg");
}

// --- unit help --- The info bar's help button (bar corner + (8, 6), 30 x 22), and the help
// window's box centred on the screen (680 x 440) with its next page and close buttons.
constexpr int kHelpButton[2] = {kBarX + 8 + 15, kBarY + 6 + 11};
constexpr int kHelpBoxX = (1024 - 680) / 2;
constexpr int kHelpBoxY = (768 - 440) / 2;
constexpr int kHelpNext[2] = {kHelpBoxX + 388 + 40, kHelpBoxY + 392 + 14};
constexpr int kHelpClose[2] = {kHelpBoxX + 560 + 50, kHelpBoxY + 392 + 14};

// The help window's dark box (its background 101820).
bool HelpBox(const GuilabRgb& c) { return c.b > c.r + 8 && c.b < 64; }

// The preview's rectangle in the box (200 x 250 at 20, 80). Its camera for a turning person
// stands 200 units away at 45 above the feet with a 30 degree view: the picture shows him from
// his boots at the bottom edge up to his hips at the top.
constexpr int kHelpPreviewX = kHelpBoxX + 20;
constexpr int kHelpPreviewY = kHelpBoxY + 80;
// Whether some texel of the preview's rows [top, bottom) differs from the box's background.
bool HelpPreviewShowsModel(const GuilabCapture& picture, int top, int bottom) {
  for (int y = kHelpPreviewY + top; y < kHelpPreviewY + bottom; ++y)
    for (int x = kHelpPreviewX; x < kHelpPreviewX + 200; x += 2) {
      const GuilabRgb c = picture.At(x, y);
      if (std::abs(c.r - 0x10) + std::abs(c.g - 0x18) + std::abs(c.b - 0x20) > 24) return true;
    }
  return false;
}

TEST_F(UnitInfoBarWindow, TheHelpButtonExplainsTheSelectedFirefighterPageByPageAndNAsksAModalQuestion) {
  ASSERT_NO_FATAL_FAILURE(Start("hud_helptext", {"--hud", "freeplay", "--size", "1024x768"}));
  EXPECT_TRUE(LogShows("helptext closed"));
  // F selects the firefighter beside the ambulance; the bar's help button explains him.
  MoveTo(200, 200);
  Xdotool("key f");
  MoveTo(kHelpButton[0], kHelpButton[1]);
  Xdotool("click 1");
  EXPECT_TRUE(LogShows("helptext page 1 of 3 mode 0"));
  EXPECT_TRUE(Eventually([&] { return HelpBox(Pixel(kHelpBoxX + 10, kHelpBoxY + 430)); }));
  // The turning firefighter stands upright in the preview: his legs and hips reach its upper
  // part, his boots its lower part.
  EXPECT_TRUE(Eventually([&] {
    const GuilabCapture picture = Capture();
    return HelpPreviewShowsModel(picture, 10, 60) && HelpPreviewShowsModel(picture, 200, 240);
  }));
  KeepPicture("helptext");
  MoveTo(kHelpNext[0], kHelpNext[1]);
  Xdotool("click 1");
  EXPECT_TRUE(LogShows("helptext page 2 of 3 mode 0"));
  KeepPicture("helptext_page2");
  MoveTo(kHelpClose[0], kHelpClose[1]);
  Xdotool("click 1");
  EXPECT_TRUE(LogShows("helptext closed"));
  // N asks a modal question: the screen darkens around its box.
  MoveTo(200, 200);
  Xdotool("key n");
  EXPECT_TRUE(LogShows("notice shown modal 1 cancel 1"));
  // Its box (400 x 160, dark blue) stands in the middle of the screen.
  EXPECT_TRUE(Eventually([&] { return HelpBox(Pixel(512 - 190, 384 - 70)); }));
  KeepPicture("notice");
}

}  // namespace
