// The objectives window and the message ticker in guilab's freeplay HUD ("guilab --hud
// freeplay"): the key O reports three incidents at 14:05, so that the closed window peeks open
// with their timed rows and a long message starts through the ticker in its bottom strip. The
// ticker's text is caught in the middle of its scroll; a click on the open button opens the
// window fully, and a click on the first row queues the camera's flight to the incident.
// Pixels are read from the window; the log says what the window and the ticker hold.
#include "tests/ui/guilab_xvfb_fixture.h"

namespace {

// The window's corner (676 x 214, centred at the top); while peeking it stands at y -157.
constexpr int kObjWindowX = (1024 - 676) / 2;
constexpr int kObjPeekY = -157;
// The ticker's box in the bottom strip, and the open button beside it.
constexpr int kObjTickerTop = kObjPeekY + 196;
constexpr int kObjOpenButton[2] = {kObjWindowX + 604 + 32, kObjPeekY + 194 + 10};
// The first incident row of the open window.
constexpr int kObjFirstRow[2] = {kObjWindowX + 8 + 10 + 120, 114 + 5 + 8};

// The window's dark blue plate over the grey screen (141414).
bool ObjPlate(const GuilabRgb& c) { return c.b > c.r + 6 && c.b > 24; }
// Some of the ticker's yellow letters in its box.
bool ObjTickerTextIn(const GuilabCapture& picture) {
  for (int y = kObjTickerTop; y < kObjTickerTop + 16; ++y)
    for (int x = kObjWindowX + 8; x < kObjWindowX + 596; ++x) {
      const GuilabRgb c = picture.At(x, y);
      if (c.r > 150 && c.g > 120 && c.b + 60 < c.r) return true;
    }
  return false;
}

class ObjectivesWindow : public GuilabWindowFixture {};

TEST_F(ObjectivesWindow, IncidentsPeekTheWindowOpenTheTickerScrollsAndARowClickMovesTheCamera) {
  ASSERT_NO_FATAL_FAILURE(Start("hud_objectives", {"--hud", "freeplay", "--size", "1024x768"}));
  EXPECT_TRUE(LogShows("window CTrvObjectives open 1 asleep 0 shown 1"));
  MoveTo(600, 500);
  Xdotool("key o");
  // The newest incident first, each with the time of day it began.
  EXPECT_TRUE(LogShows("objectives entries 3 peek 1 y -157 sliding 0 row0 '14:05 "));
  EXPECT_TRUE(LogShows("row2 '14:05 "));
  EXPECT_TRUE(Eventually([&] { return ObjPlate(Pixel(kObjWindowX + 8, 20)); }));
  KeepPicture("peek");

  // The long message comes into the box and is still scrolling.
  EXPECT_TRUE(LogShows("ticker state 5 messages"));
  EXPECT_TRUE(LogShows("midscroll 1"));
  EXPECT_TRUE(Eventually([&] { return ObjTickerTextIn(Capture()); }));
  KeepPicture("ticker");

  // Opened fully, a press on the first row queues one camera move to its incident.
  MoveTo(kObjOpenButton[0], kObjOpenButton[1]);
  Xdotool("click 1");
  EXPECT_TRUE(LogShows("peek 0 y 0 sliding 0"));
  MoveTo(kObjFirstRow[0], kObjFirstRow[1]);
  Xdotool("click 1");
  EXPECT_TRUE(LogShows("moves 1"));
  KeepPicture("open");
}

}  // namespace
