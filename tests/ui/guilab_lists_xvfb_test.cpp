// guilab's lists demonstration in a window on a virtual display, driven by xdotool: clicks on
// next and turns of the wheel scroll the list of 20 items, a dragged slider shows the items from
// 8, the list of 3 items does not move, and the scroll text filled by the space bar shows its
// newest line at the bottom. Each row's swatch is tinted with its item's colour (red 20 + 10 N),
// so the pictures tell which items the rows show.
#include "tests/ui/guilab_xvfb_fixture.h"

namespace {

// The layout's places (media/gui/test/lists.xml): rows of 50 from y 96 (the long list) and 400
// (the short one), their swatches 40 x 40 at x 70, 5 below the row's top; the controls at x 364.
constexpr int kListsSwatchX = 90;
constexpr int kListsLongTop = 96;
constexpr int kListsShortTop = 400;
constexpr GuilabRgb kListsBackdrop{0x18, 0x20, 0x28};
constexpr GuilabRgb kListsKnob{0xc0, 0xc8, 0xd0};
constexpr GuilabRgb kListsRow{0x28, 0x38, 0x48};

class GuilabLists : public GuilabWindowFixture {
 protected:
  void SetUp() override { StartDemo("lists"); }

  // The item a row's swatch shows, -1 when the pixel is no swatch.
  static int ItemAt(const GuilabCapture& picture, int top, int row) {
    const GuilabRgb c = picture.At(kListsSwatchX, top + 50 * row + 25);
    if (std::abs(c.g - 200) > 6 || std::abs(c.b - 60) > 6 || c.r < 14) return -1;
    return (c.r - 20 + 5) / 10;
  }
  // Waits until the long list's rows show the items from `first` on.
  bool ShowsFrom(int first) {
    const bool ok = Eventually([&] {
      const GuilabCapture picture = Capture();
      for (int row = 0; row < 5; ++row)
        if (ItemAt(picture, kListsLongTop, row) != first + row) return false;
      return true;
    });
    if (!ok) ADD_FAILURE() << "row 0 shows " << ItemAt(Capture(), kListsLongTop, 0) << ", not " << first;
    return ok;
  }
};

TEST_F(GuilabLists, NextWheelSliderAndTheScrollText) {
  ASSERT_TRUE(ShowsFrom(0));

  // Next (364, 314, 32 x 32) scrolls by one item.
  MoveTo(380, 330);
  Xdotool("click 1");
  EXPECT_TRUE(LogShowsLine("list 'long' first 1"));
  EXPECT_TRUE(ShowsFrom(1));

  // The wheel over a row: two steps down, one up.
  MoveTo(200, kListsLongTop + 120);
  Xdotool("click 5");
  EXPECT_TRUE(LogShowsLine("list 'long' first 2"));
  Xdotool("click 5");
  EXPECT_TRUE(LogShowsLine("list 'long' first 3"));
  Xdotool("click 4");
  EXPECT_TRUE(Eventually([&] { return CountLines("list 'long' first 2") == 2; }));
  EXPECT_TRUE(ShowsFrom(2));

  // The slider's knob (186 long, a quarter of it the knob) grabbed at its centre and dragged to
  // item 8's place, 8/15 of its travel: the list shows from floor(8 + 0.5) = 8, with half an
  // item (4.6 pixels) to either side, so a pixel of rounding in the grab does not change it.
  const float knob = 186.0f / 4.0f, travel = 186.0f - knob;
  const int grabY = static_cast<int>(128.0f + knob / 2.0f + travel * 2.0f / 15.0f);
  const int middleY = static_cast<int>(128.0f + knob / 2.0f + travel * 8.0f / 15.0f);
  MoveTo(380, grabY);
  ASSERT_TRUE(PixelBecomes(380, grabY, kListsKnob));
  Xdotool("mousedown 1");
  // The drag starts once the press is taken: a loaded program may read the press after the
  // first moves, and would grab the knob lower.
  ASSERT_TRUE(LogShowsLine("slider 'long' held 1"));
  for (int y = grabY + 10; y < middleY; y += 10) MoveTo(380, y);
  MoveTo(380, middleY);
  EXPECT_TRUE(LogShowsLine("list 'long' first 8"));
  Xdotool("mouseup 1");
  EXPECT_TRUE(LogShowsLine("slider 'long' held 0"));
  EXPECT_TRUE(ShowsFrom(8));
  EXPECT_TRUE(PixelBecomes(380, middleY, kListsKnob));
  KeepPicture("slider");

  // The short list: 3 items in 5 rows, its slider asleep; next does not move it.
  MoveTo(380, kListsShortTop + 234);
  Xdotool("click 1");
  // The space bar adds lines to the scroll text, one per press.
  for (int line = 1; line <= 16; ++line) {
    Xdotool("keydown space");
    EXPECT_TRUE(LogShowsLine("notes lines " + std::to_string(line)));
    Xdotool("keyup space");
  }
  const GuilabCapture shortList = Capture();
  for (int row = 0; row < 3; ++row) EXPECT_EQ(ItemAt(shortList, kListsShortTop, row), row) << row;
  EXPECT_TRUE(GuilabClose(Pixel(kListsSwatchX, kListsShortTop + 175), kListsBackdrop));
  EXPECT_TRUE(GuilabClose(Pixel(380, kListsShortTop + 125), kListsBackdrop));

  // The scroll text (480, 96, 300 x 250 with its slider at x 780): the lines overflow, so the
  // knob sits at the bottom of the track and the newest (yellow) line is in the window's lowest
  // band.
  EXPECT_TRUE(PixelBecomes(796, kListsLongTop + 245, kListsKnob));
  const GuilabCapture picture = Capture();
  auto yellowRows = [&](int y0, int y1) {
    int rows = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 484; x < 700; ++x) {
        const GuilabRgb c = picture.At(x, y);
        if (c.r > 180 && c.g > 160 && c.b < 120) {
          ++rows;
          break;
        }
      }
    return rows;
  };
  EXPECT_GT(yellowRows(kListsLongTop + 226, kListsLongTop + 250), 3);
  // Exactly one line per press, none for the key's repeats.
  EXPECT_EQ(CountLines("notes lines 17"), 0);
  EXPECT_TRUE(GuilabClose(picture.At(778, kListsLongTop + 248), kListsRow));
  KeepPicture("notes");
}

}  // namespace
