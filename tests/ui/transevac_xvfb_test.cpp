// The transport and evacuation menu and the quest box in guilab's whole HUD: in a campaign
// mission the key V opens the menu for mission 1 with its presets over the mission's picture,
// and an xdotool press on the first squad row loads one more vehicle; in a freeplay game the
// key V opens the top panel on the freeplay controller's three quests. Pictures are kept; the
// log says what the menu holds and how many quest rows stand.
#include "tests/ui/guilab_xvfb_fixture.h"

namespace {

// The first squad row's picture button: the panel at (112, 44), the list at (24, 96) in it,
// the button at (6, 5), 96 x 72, in the row.
constexpr int kFirstRowX = 112 + 24 + 6 + 48;
constexpr int kFirstRowY = 44 + 96 + 5 + 36;
// The middle of the fourth vehicle slot: the panel at (112, 44), the slot at (684, 122), 90 x 70.
constexpr int kFourthSlotX = 112 + 684 + 45;
constexpr int kFourthSlotY = 44 + 122 + 35;
// The first quest's buy button in the open top panel: the panel at (192, 0), the box at
// (16, 14) (its page at (14, 12), the box at (2, 2) in it), the button at (540, 5), 40 x 12; an
// amber plate.
constexpr int kFirstBuyX = 192 + 16 + 540 + 6;
constexpr int kFirstBuyY = 14 + 5 + 6;
bool TransevacBuyButton(const GuilabRgb& c) { return c.r > 150 && c.b < 110 && c.r > c.b + 60; }
// A point of the menu's plate (dark blue).
bool TransevacPlate(const GuilabRgb& c) { return c.b > c.r && c.b < 90 && c.r < 60; }

class TransevacWindow : public GuilabWindowFixture {};

TEST_F(TransevacWindow, TheMenuShowsMissionOnesPresetsAndARowPressLoadsAVehicle) {
  ASSERT_NO_FATAL_FAILURE(Start("transevac_menu", {"--hud", "mission", "--size", "1024x768"}));
  Xdotool("key v");
  // Mission 1's presets: two fire engines and an ambulance, four firefighters, two paramedics
  // and a doctor from a budget of 40,000.
  ASSERT_TRUE(LogShows("transevac shown 1 mission 1 vehicles 3 persons 7"));
  EXPECT_TRUE(LogShows("department Fire Dept"));
  EXPECT_TRUE(Eventually([&] { return TransevacPlate(Pixel(112 + 780, 44 + 660)); }));
  KeepPicture("presets");
  MoveTo(kFirstRowX, kFirstRowY);
  Xdotool("click 1");
  EXPECT_TRUE(LogShows("transevac shown 1 mission 1 vehicles 4 persons 7"));
  // The fourth vehicle slot shows the loaded unit's picture in place of the dark empty slot.
  EXPECT_TRUE(Eventually([&] { return Pixel(kFourthSlotX, kFourthSlotY).r > 100; }));
  KeepPicture("row_pressed");
}

TEST_F(TransevacWindow, TheTopPanelShowsTheFreeplayQuests) {
  ASSERT_NO_FATAL_FAILURE(Start("transevac_quests", {"--hud", "freeplay", "--size", "1024x768"}));
  Xdotool("key v");
  EXPECT_TRUE(LogShows("quests panel 2 rows 3"));
  // The first quest's buy button stands where the open panel puts it.
  EXPECT_TRUE(Eventually([&] { return TransevacBuyButton(Pixel(kFirstBuyX, kFirstBuyY)); }));
  KeepPicture("quests");
}

}  // namespace
