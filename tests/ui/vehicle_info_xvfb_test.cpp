// The vehicle info window and the earning dialog in guilab's freeplay HUD ("guilab --hud
// freeplay"): an xdotool press on a fire department browser row opens the vehicle info window
// with the unit's default crew, a click on a chosen crew member removes it and one on the crew
// type adds one again, the confirm button places the order (it waits for its target), and the
// earning key shows the day's earning. The log tells the crew count, the waiting orders and the
// earning's text; pictures are kept.
#include "tests/ui/guilab_xvfb_fixture.h"

namespace {

// The order menu's fire department button, the browser's first row (DEKON: two seats, two
// firefighters by default).
constexpr int kInfoFireButton[2] = {6 + 35, 768 - 160 + 6 + 20};
constexpr int kInfoFirstRow[2] = {16 + 6 + 46, 94 + 6 + 46};
constexpr int kInfoRowPlate[2] = {16 + 6 + 12, 94 + 6 + 12};
// The window's first crew type, its second chosen crew seat and its confirm button.
constexpr int kInfoCrewType[2] = {16 + 24, 118 + 24};
constexpr int kInfoSecondSeat[2] = {16 + 52 + 24, 174 + 24};
constexpr int kInfoConfirm[2] = {400 + 80, 248 + 14};
// A point on the first crew type's red plate.
constexpr int kInfoCrewPlate[2] = {16 + 6, 118 + 6};

bool InfoFirePlate(const GuilabRgb& c) { return c.r > 110 && c.g < 80 && c.b < 80; }

class VehicleInfoWindow : public GuilabWindowFixture {
 protected:
  void Click(int x, int y) {
    MoveTo(x, y);
    Xdotool("click 1");
  }
};

TEST_F(VehicleInfoWindow, ARowOpensTheInfoWhoseCrewAndConfirmPlaceTheOrderAndAKeyShowsTheEarning) {
  ASSERT_NO_FATAL_FAILURE(Start("hud_vehicleinfo", {"--hud", "freeplay", "--size", "1024x768"}));
  EXPECT_TRUE(LogShows("money 12345"));
  Click(kInfoFireButton[0], kInfoFireButton[1]);
  EXPECT_TRUE(LogShows("browser Fire Dept shown 1 entries 12 first 0 selected -1 row 'DEKON "));
  // The browser has slid in when the first row's picture stands at its place.
  EXPECT_TRUE(Eventually([&] { return InfoFirePlate(Pixel(kInfoRowPlate[0], kInfoRowPlate[1])); }));
  Click(kInfoFirstRow[0], kInfoFirstRow[1]);
  EXPECT_TRUE(LogShows("vehicleinfo unit DEKON crew 2"));
  EXPECT_TRUE(Eventually([&] { return InfoFirePlate(Pixel(kInfoCrewPlate[0], kInfoCrewPlate[1])); }));
  KeepPicture("crew");
  // A chosen firefighter leaves; a click on the crew type brings one back.
  Click(kInfoSecondSeat[0], kInfoSecondSeat[1]);
  EXPECT_TRUE(LogShows("vehicleinfo unit DEKON crew 1"));
  Click(kInfoCrewType[0], kInfoCrewType[1]);
  EXPECT_TRUE(LogShows("vehicleinfo unit DEKON crew 2"));
  // Confirming places the order, which waits for its target position.
  Click(kInfoConfirm[0], kInfoConfirm[1]);
  EXPECT_TRUE(LogShows("orders pending 1 last DEKON crew 2"));
  // The earning key: the day's 10,000 arrive and the dialog tells them.
  MoveTo(900, 700);
  Xdotool("key m");
  EXPECT_TRUE(LogShows("earning '"));
  EXPECT_TRUE(LogShows("money 22345"));
  KeepPicture("earning");
}

}  // namespace
