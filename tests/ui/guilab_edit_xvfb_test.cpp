// guilab's gallery with the software cursor in a window on a virtual display, driven by xdotool:
// a click into the name field and a typed word show the word and the caret in the field, the
// drawn pointer follows the mouse, and over a button the mouse hint shows beside it. Pixels are
// read from the window and checked by colour; every wait polls against a deadline.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ui/guilab_xvfb_fixture.h"

namespace {

// The software cursor's mouse hint (ui/gui_textures.txt).
constexpr GuilabRgb kGuilabEditHint{0xf0, 0xd0, 0x20};

class GuilabEdit : public GuilabWindowFixture {
 protected:
  void SetUp() override {
    Start("edit", {"base:gui/test/gallery.xml", "--size", "1024x768", "--set", "ui_hardwarecursor=0"});
  }
  // How many pixels of the rectangle pass the test.
  int Count(int x0, int y0, int x1, int y1, const std::function<bool(const GuilabRgb&)>& test) {
    const GuilabCapture capture = Capture();
    int count = 0;
    for (int y = std::max(0, y0); y < std::min(capture.height, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(capture.width, x1); ++x)
        if (test(capture.At(x, y))) ++count;
    return count;
  }
};

bool GuilabEditBright(const GuilabRgb& c) { return c.r > 200 && c.g > 200 && c.b > 200; }

TEST_F(GuilabEdit, TypingIntoTheNameFieldAndThePointerWithItsHint) {
  // The name field (40, 644, 380 x 32): clicked, it takes the focus (pressed face) and a typed
  // word lands in it; a quote typed into the short field is refused.
  MoveTo(390, 660);
  Xdotool("click 1");
  ASSERT_TRUE(LogShows("event 2 from 'edit_name'"));
  Xdotool("type --delay 30 Wort");
  ASSERT_TRUE(LogShows("event 3 from 'edit_name' text 'Wort'"));
  // Bright text pixels after the prompt, inside the field; the pointer is far to the right.
  EXPECT_TRUE(Eventually([&] { return Count(50, 648, 300, 672, &GuilabEditBright) > 30; }));
  // The caret blinks: the field's bright pixels are the word alone, then the word and the caret.
  int fewest = 1 << 30, most = 0;
  EXPECT_TRUE(Eventually([&] {
    const int bright = Count(50, 648, 300, 672, &GuilabEditBright);
    fewest = std::min(fewest, bright);
    most = std::max(most, bright);
    return most - fewest >= 8;
  })) << "no blinking caret: " << fewest << " to " << most << " bright pixels";
  KeepPicture("typed");
  // The short field refuses the double quote.
  MoveTo(390, 704);
  Xdotool("click 1");
  ASSERT_TRUE(LogShows("event 2 from 'edit_short'"));
  Xdotool("type --delay 30 'a\"b'");
  EXPECT_TRUE(LogShows("event 3 from 'edit_short' text 'ab'"));
  EXPECT_EQ(CountLines("text 'a\""), 0);

  // The drawn pointer follows the mouse: its white arrow at the new position.
  MoveTo(600, 710);
  EXPECT_TRUE(Eventually([&] { return Count(600, 710, 610, 730, &GuilabEditBright) > 10; })) << "no pointer";
  // Over the "ok" button (40, 400, 160 x 40): the hint fades in beside the pointer.
  MoveTo(100, 410);
  EXPECT_TRUE(Eventually([&] {
    return Count(110, 405, 140, 430, [](const GuilabRgb& c) { return GuilabClose(c, kGuilabEditHint, 24); }) > 40;
  })) << "no hint beside the pointer";
  KeepPicture("hint");
}

}  // namespace
