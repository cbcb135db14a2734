// guilab's buttons demonstration in a window on a virtual display, driven by xdotool as a player
// would: hovering shows the highlighted face and the tooltip, a click shows the pressed face and
// logs the click, dragging a slider's knob moves it, and an open modal dialog dims the screen and
// keeps clicks from the buttons behind it. Pixels are read from the window and checked by colour;
// every wait polls against a deadline.
#include "tests/ui/guilab_xvfb_fixture.h"

namespace {

// The demo's colours (ui/gui_textures.txt) and its grey backdrop.
constexpr GuilabRgb kGuilabNormal{0x20, 0x40, 0xc0};
constexpr GuilabRgb kGuilabHighlighted{0x20, 0xc0, 0x40};
constexpr GuilabRgb kGuilabPressed{0xc0, 0x20, 0x20};
constexpr GuilabRgb kGuilabKnob{0xe0, 0xe0, 0xe0};
constexpr GuilabRgb kGuilabBackdrop{100, 100, 100};

// The colour dimmed by black at alpha 0x80.
GuilabRgb GuilabDimmed(const GuilabRgb& c) {
  auto dim = [](int v) { return v * (255 - 0x80) / 255; };
  return GuilabRgb{dim(c.r), dim(c.g), dim(c.b)};
}

class GuilabButtons : public GuilabWindowFixture {
 protected:
  void SetUp() override { StartDemo("buttons"); }
};

TEST_F(GuilabButtons, HoverClickDragAndTheModalDialog) {
  // Over "ok" (64, 64, 160 x 48): the highlighted face, and the tooltip's dark box below right
  // of the cursor (its corner at the cursor + 24 - 3) over the face.
  MoveTo(100, 80);
  ASSERT_TRUE(PixelBecomes(70, 70, kGuilabHighlighted));
  EXPECT_TRUE(Eventually([&] {
    const GuilabRgb tip = Pixel(123, 103);
    return tip.g >= 0 && tip.g < kGuilabHighlighted.g / 2;
  })) << "no tooltip over the face";
  KeepPicture("hover");

  // Pressed: the pressed face and event 0; released: the click, event 2 with the left button.
  Xdotool("mousedown 1");
  EXPECT_TRUE(PixelBecomes(70, 70, kGuilabPressed));
  EXPECT_TRUE(LogShows("event 0 from 'ok'"));
  Xdotool("mouseup 1");
  EXPECT_TRUE(LogShows("event 2 from 'ok' button 0"));
  EXPECT_TRUE(PixelBecomes(70, 70, kGuilabHighlighted));

  // The horizontal slider (480, 64, 320 x 24) with its knob at the start (centre x 492): dragged
  // to x 640, the knob follows and the value changes.
  MoveTo(492, 76);
  ASSERT_TRUE(PixelBecomes(492, 76, kGuilabKnob));
  Xdotool("mousedown 1");
  // The drag starts once the press is taken, or a loaded program grabs the knob off its centre.
  ASSERT_TRUE(LogShows("event 0 from 'volume'"));
  for (int x = 520; x <= 640; x += 40) MoveTo(x, 76);
  EXPECT_TRUE(PixelBecomes(640, 76, kGuilabKnob));
  Xdotool("mouseup 1");
  EXPECT_TRUE(LogShows("event 4 from 'volume' value 0.500"));
  EXPECT_FALSE(GuilabClose(Pixel(492, 76), kGuilabKnob));

  // "open" (64, 384) opens the modal dialog: the screen behind it is dimmed.
  MoveTo(100, 400);
  ASSERT_TRUE(PixelBecomes(70, 390, kGuilabHighlighted));
  Xdotool("click 1");
  EXPECT_TRUE(LogShows("event 5 from"));
  EXPECT_TRUE(PixelBecomes(900, 700, GuilabDimmed(kGuilabBackdrop)));
  // A click on "ok" behind it reaches nothing; once the dialog's own close button shows its
  // highlighted face, the click behind has been handled.
  const int okEvents = CountLines("from 'ok'");
  MoveTo(100, 80);
  Xdotool("click 1");
  MoveTo(500, 380);
  EXPECT_TRUE(PixelBecomes(440, 366, kGuilabHighlighted));
  EXPECT_EQ(CountLines("from 'ok'"), okEvents);
  EXPECT_TRUE(GuilabClose(Pixel(70, 70), GuilabDimmed(kGuilabNormal), 8));
  KeepPicture("modal");
  // Closed, the screen is bright again.
  Xdotool("click 1");
  EXPECT_TRUE(LogShows("event 2 from 'close' button 0"));
  EXPECT_TRUE(PixelBecomes(900, 700, kGuilabBackdrop));
}

}  // namespace
