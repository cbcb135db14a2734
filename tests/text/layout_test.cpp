// Laying text out: one-line widths, word wrapping into a string and measuring, drawing into the
// page bitmaps by layer, clipping and rotation, and text that lasts exactly one frame.
#include <cmath>

#include "tests/text/text_test_support.h"

namespace {

using texttest::TextFixture;

// The grid font: every character advances 10 pixels, text height 10.
class LayoutTest : public TextFixture {
 protected:
  void SetUp() override {
    TextFixture::SetUp();
    WriteGridFont();
    Text().SetFont(u"base:Fonts/grid");
    Text().SetTextPixelHeight(10.0f);
  }

  std::u16string Wrap(const std::u16string& text, float width, float* height = nullptr, int* lines = nullptr) {
    BLWString out;
    float h = -1;
    int n = -1;
    Text().WrapText(text.c_str(), width, out, h, n);
    if (height) *height = h;
    if (lines) *lines = n;
    return std::u16string(out.GetText());
  }
};

TEST_F(LayoutTest, OneLineWidths) {
  struct Case {
    std::u16string text;
    float spacing;
    float width;
  };
  const std::vector<Case> cases = {
      {u"", 0, 0},
      {u"abc", 0, 30},
      {u"abc", 50, 40},        // two gaps of 5 pixels
      {u"a", 50, 10},          // one character has no gap
      {u"§(3)ab§(-1)", 0, 20},  // markup takes no room
      {u"a b", 0, 30},
      {u"a\nb", 0, 30},  // a new line is a character like others here (code 0's glyph)
      {u"ab", -100, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    Text().SetCharSpacing(c.spacing);
    EXPECT_FLOAT_EQ(Text().GetTextWidth(c.text.c_str()), c.width);
  }
  // Relative height does not change ".fnt" advances.
  Text().SetCharSpacing(0);
  Text().SetTextHeight(3.0f);
  EXPECT_FLOAT_EQ(Text().GetTextWidth(u"abc"), 30.0f);
}

TEST_F(LayoutTest, WrappingIntoAString) {
  struct Case {
    std::u16string text;
    float width;
    std::u16string wrapped;
    int lines;
  };
  const std::vector<Case> cases = {
      {u"ab cd", 1000, u"ab cd", 1},
      {u"abc def", 55, u"abc \ndef", 2},
      // A word wider than the line breaks at the character that overflows.
      {u"abcdefgh", 55, u"abcde\nfgh", 2},
      {u"abcdefghijkl", 55, u"abcde\nfghij\nkl", 3},
      // A blank that does not fit starts the next line; the source keeps it.
      {u"abcde fg", 55, u"abcde \nfg", 2},
      {u"ab cdef", 55, u"ab \ncdef", 2},
      {u"ab cd ef", 55, u"ab cd \nef", 2},
      // Given new lines stay as they are and add no second break.
      {u"ab\ncd", 1000, u"ab\ncd", 2},
      {u"ab\\ncd", 1000, u"ab\\ncd", 2},
      {u"abc\ndefgh ij", 55, u"abc\ndefgh \nij", 3},
      // Markup is kept and takes no room.
      {u"§(3)abc§(-1) def", 55, u"§(3)abc§(-1) \ndef", 2},
      {u"§{link}abc§{} def", 55, u"§{link}abc§{} \ndef", 2},
      {u"", 100, u"", 0},
      // Lines narrower than one character take one character each instead of never ending.
      {u"abc", 5, u"a\nb\nc", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    float height = -1;
    int lines = -1;
    EXPECT_EQ(Wrap(c.text, c.width, &height, &lines), c.wrapped);
    EXPECT_EQ(lines, c.lines);
    EXPECT_FLOAT_EQ(height, 10.0f * static_cast<float>(c.lines));
  }
}

TEST_F(LayoutTest, MeasuringWithLineSpacing) {
  float height = -1;
  int lines = -1;
  Text().MeasureWrappedText(u"abc def ghi", 55, height, lines);
  EXPECT_EQ(lines, 3);
  EXPECT_FLOAT_EQ(height, 30.0f);
  Text().SetLineSpacing(50.0f);  // 5 pixels between lines, none after the last
  Text().MeasureWrappedText(u"abc def ghi", 55, height, lines);
  EXPECT_FLOAT_EQ(height, 3 * 15.0f - 5.0f);
  Text().MeasureWrappedText(u"", 55, height, lines);
  EXPECT_EQ(lines, 0);
  EXPECT_FLOAT_EQ(height, 0.0f);
  // Wrapping into a string ignores the line spacing.
  float wrappedHeight = -1;
  Wrap(u"abc def ghi", 55, &wrappedHeight);
  EXPECT_FLOAT_EQ(wrappedHeight, 30.0f);

  // Char spacing counts: 5 + 4 × 3 gaps of "abcd" would exceed 50.
  Text().SetLineSpacing(0);
  Text().SetCharSpacing(30.0f);  // 3 pixels
  EXPECT_EQ(Wrap(u"abcd", 50), u"abcd");
  EXPECT_EQ(Wrap(u"abcd", 49), u"abc\nd");

  // Without a font nothing is measured.
  TextManager::Destroy();
  TextManager::Create();
  Text().MeasureWrappedText(u"abc", 55, height, lines);
  EXPECT_EQ(lines, 0);
  EXPECT_EQ(height, 0.0f);
  EXPECT_EQ(Text().GetTextWidth(u"abc"), 0.0f);
}

TEST_F(LayoutTest, WrappedDrawingPlacesWordsOnLines) {
  Text().DrawWrappedText(u"abc def  gh", 0, 100, 200, 55, 0, 0, 1024, 768);
  const auto quads = texttest::AllQuads(DrawFrame());
  ASSERT_EQ(quads.size(), 8u);
  const float expected[8][2] = {{100, 200}, {110, 200}, {120, 200}, {100, 210},
                                {110, 210}, {120, 210}, {100, 220}, {110, 220}};
  for (std::size_t i = 0; i < quads.size(); ++i) {
    EXPECT_EQ(quads[i].x, expected[i][0]) << i;
    EXPECT_EQ(quads[i].y, expected[i][1]) << i;
  }

  // A clip height below -1e11 means the screen: nothing is cut.
  Text().DrawWrappedText(u"abc", 0, 0, 0, 1000, 0, 0, -2e11f, -2e11f);
  EXPECT_EQ(texttest::AllQuads(DrawFrame()).size(), 3u);
}

TEST_F(LayoutTest, AWordBeyondTheBufferLosesItsEnd) {
  const std::u16string word(1100, u'a');
  Text().DrawWrappedText(word.c_str(), 0, 0, 0, 1e6f, 0, 0, 1e6f, 1e6f);
  EXPECT_EQ(texttest::AllQuads(DrawFrame()).size(), 1024u);
}

TEST_F(LayoutTest, AnOverlongWordKeepsTheTextAfterIt) {
  // 1100 letters: the word keeps its first 1024, the blank still ends it, and what follows is
  // laid out as usual.
  const std::u16string text = std::u16string(1100, u'a') + u" bc de";
  Text().DrawWrappedText(text.c_str(), 0, 0, 0, 1e6f, 0, 0, 1e6f, 1e6f);
  const auto quads = texttest::AllQuads(DrawFrame());
  ASSERT_EQ(quads.size(), 1024u + 4u);
  // "bc" starts after the kept word and its blank, "de" after another blank (10 pixels each).
  EXPECT_EQ(quads[1024].x, 1025.0f * 10.0f);
  EXPECT_EQ(quads[1026].x, 1028.0f * 10.0f);
  float height = 0.0f;
  int lines = 0;
  Text().MeasureWrappedText(text.c_str(), 1e6f, height, lines);
  EXPECT_EQ(lines, 1);
  // Wrapped into a string the text keeps all it had, the words after the long one included.
  const std::u16string wrapped = Wrap(text, 1e6f);
  EXPECT_EQ(wrapped.substr(wrapped.size() - 6), u" bc de");
  // Within a narrow width the long word is broken line by line (each line's part leaves the
  // word), so every letter shows, and the rest still follows.
  Text().DrawWrappedText(text.c_str(), 0, 0, 0, 100, 0, 0, 1e6f, 1e6f);
  EXPECT_EQ(texttest::AllQuads(DrawFrame()).size(), 1100u + 4u);
}

TEST_F(LayoutTest, NewLinesAndClippedLines) {
  Text().SetLineSpacing(20.0f);  // 2 pixels
  Text().DrawText(5, 5, 0, 0, 0, 0, 1024, 30, u"ab\ncd\nef\ngh");
  const auto quads = texttest::AllQuads(DrawFrame());
  // Lines at 5, 17, 29 (cut at 30) and 41 (outside: skipped).
  ASSERT_EQ(quads.size(), 6u);
  EXPECT_EQ(quads[2].x, 5.0f);
  EXPECT_EQ(quads[2].y, 17.0f);
  EXPECT_EQ(quads[4].y, 29.0f);
  EXPECT_EQ(quads[4].height, 1.0f);
}

TEST_F(LayoutTest, ClippingCutsSourceAndDestination) {
  // The clip rectangle begins inside the first glyph and ends inside the second.
  Text().DrawText(0, 0, 0, 0, 3.4f, 0, 10.2f, 100, u"ab");
  const auto& batches = DrawFrame();
  ASSERT_EQ(batches.size(), 1u);
  const auto quads = texttest::Quads(batches[0]);
  ASSERT_EQ(quads.size(), 2u);
  // Left edge floor(3.4) = 3: 'a' keeps 5 of its 8 texels; right edge ceil(13.6) = 14: 'b' keeps 4.
  EXPECT_EQ(quads[0].x, 3.0f);
  EXPECT_EQ(quads[0].width, 5.0f);
  EXPECT_EQ(quads[1].x, 10.0f);
  EXPECT_EQ(quads[1].width, 4.0f);
  // Texture coordinates follow: 'a' starts 3 texels in (0.5 texel offset of the page bitmap).
  EXPECT_FLOAT_EQ(batches[0].vertices[0].u, 3.5f / 64.0f);
}

TEST_F(LayoutTest, RotatedTextMovesEachGlyphAboutTheStart) {
  Text().DrawText(100, 100, 0, 90.0f, 0, 0, 1024, 768, u"abc");
  const auto quads = texttest::AllQuads(DrawFrame());
  ASSERT_EQ(quads.size(), 3u);
  // Turned counter-clockwise: the line runs upwards; the glyph boxes stay upright.
  EXPECT_EQ(quads[1].x, 100.0f);
  EXPECT_EQ(quads[1].y, 90.0f);
  EXPECT_EQ(quads[2].y, 80.0f);
  EXPECT_EQ(quads[2].width, 8.0f);
}

TEST_F(LayoutTest, SnappingRoundsStartPositions) {
  Text().DrawText(10.6f, 20.4f, 0, u"a");
  auto quads = texttest::AllQuads(DrawFrame());
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].x, 11.0f);
  EXPECT_EQ(quads[0].y, 20.0f);
  // Without snapping the position is still rounded when the quad is made.
  Text().DisableSnap();
  Text().SetCharSpacing(4.0f);  // 0.4 pixels
  Text().DrawText(10.6f, 20.4f, 0, u"aaa");
  quads = texttest::AllQuads(DrawFrame());
  ASSERT_EQ(quads.size(), 3u);
  EXPECT_EQ(quads[1].x, 21.0f);  // 10.6 + 10.4
  EXPECT_EQ(quads[2].x, 31.0f);  // 10.6 + 20.8
}

TEST_F(LayoutTest, OneDrawPerPageAndLayerInLayerOrder) {
  WriteMedia("gui/panel.dds", texttest::DdsBytes(4, 4));
  ScreenBitmap* panel = Bitmaps().CreateBitmap(u"base:gui/panel", 1, 2);
  ASSERT_NE(panel, nullptr);
  panel->SetLayer(1);
  panel->SetVisible(true);
  Text().DrawText(0, 0, 3, u"behind the panel");
  Text().DrawText(0, 20, -1, u"on top");
  Text().DrawText(0, 40, 3, u"more behind");
  const auto& batches = DrawFrame();
  ASSERT_EQ(batches.size(), 3u);
  EXPECT_EQ(batches[0].layer, 3);
  EXPECT_EQ(batches[0].textureName, "base:Fonts/grid.dds");
  EXPECT_EQ(texttest::Quads(batches[0]).size(), 24u);  // both texts of layer 3, blanks excluded
  EXPECT_EQ(batches[0].state.flags, eng::kOverlayFiltering);
  EXPECT_EQ(batches[1].textureName, "base:gui/panel.dds");
  EXPECT_EQ(batches[2].layer, -1);
  EXPECT_EQ(texttest::Quads(batches[2]).size(), 5u);
}

TEST_F(LayoutTest, TextLastsOneFrame) {
  Text().DrawText(0, 0, 0, u"frame one");
  EXPECT_EQ(texttest::AllQuads(DrawFrame()).size(), 8u);
  // Nothing drawn in the next frame: nothing shows.
  EXPECT_TRUE(DrawFrame().empty());
  // Drawn again, it shows again; the page sets are reused, not made anew.
  const int bitmaps = Bitmaps().GetBitmapCount();
  Text().DrawText(0, 0, 0, u"frame three");
  EXPECT_EQ(texttest::AllQuads(DrawFrame()).size(), 10u);
  EXPECT_EQ(Bitmaps().GetBitmapCount(), bitmaps);
  // Two layers in one frame use two page sets; the next frame takes them from the spares.
  Text().DrawText(0, 0, 0, u"a");
  Text().DrawText(0, 0, 1, u"b");
  DrawFrame();
  const int twoLayers = Bitmaps().GetBitmapCount();
  Text().DrawText(0, 0, 7, u"a");
  Text().DrawText(0, 0, 8, u"b");
  EXPECT_EQ(texttest::AllQuads(DrawFrame()).size(), 2u);
  EXPECT_EQ(Bitmaps().GetBitmapCount(), twoLayers);
}

// A frame whose overlay is not drawn (Scroll Lock, a skipped rendering) ends with EndFrame
// only: its text is dropped, so the next shown frame draws its own text once.
TEST_F(LayoutTest, TextOfFramesNotShownIsDropped) {
  struct Case {
    const char* what;
    int framesNotShown;
  } cases[] = {{"overlay hidden for 50 frames", 50}, {"one skipped rendering", 1}, {"every frame shown", 0}};
  for (const Case& c : cases) {
    for (int frame = 0; frame < c.framesNotShown; ++frame) {
      Text().DrawText(0, 0, 0, u"hidden");
      Text().DrawWrappedText(u"hidden too", 0, 0, 20, 1000, 0, 0, 1e6f, 1e6f);
      Text().EndFrame();
    }
    Text().DrawText(0, 0, 0, u"shown");
    EXPECT_EQ(texttest::AllQuads(DrawFrame()).size(), 5u) << c.what;
    Text().EndFrame();
    // Nothing drawn in the next frame: nothing shows.
    EXPECT_TRUE(DrawFrame().empty()) << c.what;
    Text().EndFrame();
  }
}

}  // namespace
