// The unit info bar in guilab's freeplay HUD ("guilab --hud freeplay"): a selected ambulance
// with two of its crew on board and a civilian it transports. The bar stands open at the bottom
// centre with the vehicle's name and its seat icons; an xdotool click on the first seat makes
// that passenger leave, and the key Q opens the command popup menu at the mouse. Pixels are read
// from the window; the log says what the bar shows.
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
}

}  // namespace
