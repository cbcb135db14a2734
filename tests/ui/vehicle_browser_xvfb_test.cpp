// The order menu and a vehicle browser in guilab's freeplay HUD ("guilab --hud freeplay"): an
// xdotool click on the fire department's button opens its browser with a row per vehicle (the
// unit's picture, price and owned count; a picture is kept), the wheel over the list scrolls it
// by one row, a press on a row shows its unit in the vehicle info window and its buy button, once
// the buy dialog confirms, buys one more of it with the mission's money. Pixels are read from
// the window; the log says what the browser's rows hold, which unit the info window shows and
// the money left.
#include "tests/ui/guilab_xvfb_fixture.h"

namespace {

// The order menu stands closed (all of it shown) at the lower left: its corner and the fire
// department's button centre.
constexpr int kMenuY = 768 - 160;
constexpr int kFireButton[2] = {6 + 35, kMenuY + 6 + 20};
// The browser's first row: its picture button, and a point on the picture's department plate.
constexpr int kFirstRow[2] = {16 + 6 + 46, 94 + 6 + 46};
constexpr int kFirstPlate[2] = {16 + 6 + 12, 94 + 6 + 12};
// The buy button among the action buttons (the shown vehicle info window's, at the same place),
// and the confirm button of the buy dialog it opens in the middle of the screen.
constexpr int kBuyButton[2] = {400 + 80, 176 + 14};
constexpr int kBuyConfirm[2] = {512 - 200 + 60 + 60, 384 - 120 + 184 + 16};

// The fire department's red plate of a unit picture.
bool BrowserFirePlate(const GuilabRgb& c) { return c.r > 120 && c.g < 90 && c.b < 90; }

class VehicleBrowserWindow : public GuilabWindowFixture {
 protected:
  void Click(int x, int y) {
    MoveTo(x, y);
    Xdotool("click 1");
  }
};

TEST_F(VehicleBrowserWindow, TheFireButtonOpensItsBrowserWhoseRowsScrollOpenTheInfoAndBuy) {
  ASSERT_NO_FATAL_FAILURE(Start("hud_browser", {"--hud", "freeplay", "--size", "1024x768"}));
  EXPECT_TRUE(LogShows("window CTrvOrderMenu open 1 asleep 0"));
  EXPECT_TRUE(LogShows("money 12345"));
  Click(kFireButton[0], kFireButton[1]);
  // The twelve fire department vehicles the order menu offers (the fire boat comes on its
  // transporter and has no row), two rows of them shown, one of each in the depot.
  EXPECT_TRUE(LogShows("browser Fire Dept shown 1 entries 12 first 0 selected -1 row 'DEKON "));
  EXPECT_TRUE(LogShows(" 1' row 'DLK "));
  EXPECT_TRUE(Eventually([&] { return BrowserFirePlate(Pixel(kFirstPlate[0], kFirstPlate[1])); }));
  KeepPicture("fire");
  // The wheel over the list moves it down by one row. On a busy machine a turn can reach the
  // program before the pointer's move does and be lost, so the wheel turns again, five seconds
  // apart (long enough for a turn that was taken to show), until the list has moved.
  MoveTo(kFirstRow[0], kFirstRow[1]);
  const std::string scrolled = "entries 12 first 1 selected -1 row 'DLK ";
  const auto scrollEnd = std::chrono::steady_clock::now() + child::kDeadline;
  bool moved = false;
  while (!moved && std::chrono::steady_clock::now() < scrollEnd) {
    Xdotool("click 5");
    const auto turnEnd = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!(moved = CountLines(scrolled) > 0) && std::chrono::steady_clock::now() < turnEnd)
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  EXPECT_TRUE(moved);
  // A press on the row shows its unit in the vehicle info window.
  Xdotool("click 1");
  EXPECT_TRUE(LogShows("vehicleinfo unit DLK"));
  EXPECT_TRUE(LogShows("first 1 selected 1 row 'DLK "));
  // Buying one more, confirmed in the buy dialog, takes its price from the money and counts it.
  Click(kBuyButton[0], kBuyButton[1]);
  Click(kBuyConfirm[0], kBuyConfirm[1]);
  EXPECT_TRUE(LogShows("money 6845"));
  EXPECT_TRUE(LogShows(" 2' row 'FIREPLANE "));
  KeepPicture("bought");
}

}  // namespace
