// Fonts: ".fnt" and ".def" files, page probing, broken and missing files, text heights and the
// font console commands.
#include "baselib/command.h"
#include "tests/text/text_test_support.h"

namespace {

using texttest::DefBytes;
using texttest::DefRecord;
using texttest::FntChar;
using texttest::FntText;
using texttest::TextFixture;

using FontTest = TextFixture;

TEST_F(FontTest, FntGlyphsAdvanceSixPixelsFurtherAtEveryHeight) {
  std::string fnt = FntText(10, {
                                            FntChar{65, 1, 2, 8, 12, 1, -2, 7},
                                            FntChar{32, 0, 0, 0, 0, 0, 0, 2},
                                            FntChar{65, 30, 30, 3, 3, 0, 0, 99},   // again: ignored
                                            FntChar{-5, 0, 0, 4, 4, 0, 0, 1},      // negative: skipped
                                            FntChar{66, 0, 0, 4, 4, 0, 0, 1, 3},   // page 3 of 1: skipped
                                            FntChar{70000, 0, 0, 4, 4, 0, 0, 1},  // beyond 16 bits
                                        });
  // A char without an id is skipped too.
  fnt.insert(fnt.find("</chars>"), "<char x=\"1\" width=\"50\" height=\"50\"/>");
  WriteMedia("Fonts/f.fnt", fnt);
  Font* font = Text().GetFont(u"base:Fonts/f");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetPageCount(), 1);
  EXPECT_EQ(font->GetPageName(0), u"base:Fonts/f");
  EXPECT_EQ(font->GetGlyphCount(), 2);
  const Glyph* a = font->Find(u'A');
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->x, 1.0f);
  EXPECT_EQ(a->y, 2.0f);
  EXPECT_EQ(a->width, 8.0f);
  EXPECT_EQ(a->height, 12.0f);
  EXPECT_EQ(a->xOffset, 1.0f);
  EXPECT_EQ(a->yOffset, -2.0f);
  EXPECT_EQ(a->xAdvance, 13.0f);
  EXPECT_FALSE(a->scalable);
  for (float h : {1.0f, 16.0f, 64.0f}) EXPECT_EQ(Font::Advance(*a, h), 13.0f);
  // The line height is the larger of lineHeight and every glyph's height.
  EXPECT_EQ(font->GetLineHeight(), 12.0f);
  EXPECT_EQ(font->GetSpaceAdvance(), 8.0f);
  EXPECT_EQ(font->Find(u'B'), nullptr);
}

TEST_F(FontTest, IdeographicSpaceGivesTheSpaceAdvance) {
  WriteMedia("Fonts/cjk.fnt", FntText(20, {FntChar{12288, 0, 0, 0, 0, 0, 0, 14}}));
  Font* font = Text().GetFont(u"base:Fonts/cjk");
  EXPECT_EQ(font->GetSpaceAdvance(), 20.0f);
  EXPECT_EQ(font->GetLineHeight(), 20.0f);
  ASSERT_NE(font->Find(u'\u3000'), nullptr);
  EXPECT_EQ(font->Find(u'\u3000')->code, 0x3000);
  EXPECT_EQ(font->Find(u'\u3001'), nullptr);
  EXPECT_EQ(font->Find(u' '), nullptr);
}

TEST_F(FontTest, DefGlyphsScaleWithTheTextHeight) {
  std::string bytes = DefBytes({
      DefRecord{u'A', 10, 20, 30, 60},  // 20 × 40
      DefRecord{32, 0, 0, 6, 40},
      DefRecord{u'A', 0, 0, 1, 1},  // again: ignored
      DefRecord{u'Z', 0, 0, 4, 0},  // no height
  });
  bytes += "xyz";  // a record cut short ends the file
  WriteMedia("Fonts/d.def", bytes);
  Font* font = Text().GetFont(u"base:Fonts/d");
  ASSERT_EQ(font->GetGlyphCount(), 3);
  const Glyph* a = font->Find(u'A');
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->scalable);
  EXPECT_EQ(a->x, 10.0f);
  EXPECT_EQ(a->y, 20.0f);
  EXPECT_EQ(a->width, 20.0f);
  EXPECT_EQ(a->height, 40.0f);
  EXPECT_EQ(a->xAdvance, 20.0f);
  EXPECT_EQ(a->page, 0);
  EXPECT_EQ(Font::Advance(*a, 40.0f), 20.0f);
  EXPECT_EQ(Font::Advance(*a, 10.0f), 5.0f);
  // A glyph without height advances by nothing instead of dividing by zero.
  EXPECT_EQ(Font::Advance(*font->Find(u'Z'), 10.0f), 0.0f);
  EXPECT_EQ(font->GetLineHeight(), 40.0f);
  EXPECT_EQ(font->GetSpaceAdvance(), 6.0f);
}

TEST_F(FontTest, PagesAreProbedDefBeforeFnt) {
  // Numbered ".def" pages 0 and 1 (2 is missing, 3 is never looked at).
  WriteMedia("Fonts/multi0.def", DefBytes({DefRecord{u'a', 0, 0, 4, 8}}));
  WriteMedia("Fonts/multi1.def", DefBytes({DefRecord{u'b', 0, 0, 4, 8}, DefRecord{u'a', 9, 9, 10, 10}}));
  WriteMedia("Fonts/multi3.def", DefBytes({DefRecord{u'c', 0, 0, 4, 8}}));
  Font* multi = Text().GetFont(u"base:Fonts/multi");
  ASSERT_EQ(multi->GetPageCount(), 2);
  EXPECT_EQ(multi->GetPageName(0), u"base:Fonts/multi0");
  EXPECT_EQ(multi->GetPageName(1), u"base:Fonts/multi1");
  EXPECT_EQ(multi->Find(u'a')->page, 0);
  EXPECT_EQ(multi->Find(u'b')->page, 1);
  EXPECT_EQ(multi->Find(u'c'), nullptr);

  // Both kinds present: one page, read from its ".fnt" first.
  WriteMedia("Fonts/both.def", DefBytes({DefRecord{u'd', 0, 0, 4, 8}}));
  WriteMedia("Fonts/both.fnt", FntText(8, {FntChar{u'f', 0, 0, 4, 8, 0, 0, 1}}));
  Font* both = Text().GetFont(u"base:Fonts/both");
  EXPECT_EQ(both->GetPageCount(), 1);
  EXPECT_NE(both->Find(u'f'), nullptr);
  EXPECT_EQ(both->Find(u'd'), nullptr);

  // Numbered ".fnt" pages.
  WriteMedia("Fonts/paged0.fnt", FntText(8, {FntChar{u'p', 0, 0, 4, 8, 0, 0, 1, 0}}));
  WriteMedia("Fonts/paged1.fnt", FntText(8, {FntChar{u'q', 0, 0, 4, 8, 0, 0, 1, 1}}));
  Font* paged = Text().GetFont(u"base:Fonts/paged");
  ASSERT_EQ(paged->GetPageCount(), 2);
  EXPECT_EQ(paged->Find(u'q')->page, 1);

  // Fonts are found again without regard to case.
  EXPECT_EQ(Text().GetFont(u"BASE:fonts/PAGED"), paged);
  EXPECT_EQ(Text().GetFontCount(), 3);
}

// Selecting a font finds the first font of its name whatever the case, whether it is the font
// selected already or another one.
TEST_F(FontTest, SelectingAFontFindsItWhateverTheCurrentFont) {
  WriteMedia("Fonts/one.fnt", FntText(8, {FntChar{u'a', 0, 0, 4, 8, 0, 0, 1}}));
  WriteMedia("Fonts/two.fnt", FntText(8, {FntChar{u'b', 0, 0, 4, 8, 0, 0, 1}}));
  Font* one = Text().SetFont(u"base:Fonts/one");
  Font* two = Text().SetFont(u"base:Fonts/two");
  ASSERT_NE(one, two);
  const struct {
    const char16_t* name;
    Font* expected;
  } kSelections[] = {{u"base:Fonts/two", two},  {u"base:Fonts/one", one}, {u"base:Fonts/one", one},
                     {u"BASE:FONTS/ONE", one},  {u"base:Fonts/two", two}, {u"base:fonts/TWO", two},
                     {u"base:Fonts/one", one},  {u"base:Fonts/on", nullptr}};
  for (const auto& selection : kSelections) {
    Font* selected = Text().SetFont(selection.name);
    if (selection.expected != nullptr) {
      EXPECT_EQ(selected, selection.expected) << BLWString(selection.name).ToNarrow().GetText();
    } else {
      EXPECT_TRUE(selected != one && selected != two);  // a font of its own, loaded now
    }
    EXPECT_EQ(Text().GetCurrentFont(), selected);
  }
  EXPECT_EQ(Text().GetFontCount(), 3);
}

TEST_F(FontTest, MissingAndBrokenFontsLoadWithoutGlyphs) {
  Font* missing = Text().GetFont(u"base:Fonts/nothing");
  EXPECT_EQ(missing->GetPageCount(), 0);
  EXPECT_EQ(missing->GetGlyphCount(), 0);
  EXPECT_FALSE(console_.Printed("Could not open font"));
  // All-zero glyph for every character.
  EXPECT_EQ(missing->Lookup(u'x').width, 0.0f);

  // A ".fnt" that is no XML, and no ".def" beside it.
  WriteMedia("Fonts/broken.fnt", "<font><chars><char id=\"65\"");
  Font* broken = Text().GetFont(u"base:Fonts/broken");
  EXPECT_EQ(broken->GetGlyphCount(), 0);
  EXPECT_TRUE(console_.Printed("?Could not open font 'base:Fonts/broken.def' or 'base:Fonts/broken.fnt'"));

  // A ".fnt" without "chars" counts as unread: the ".def" page is read instead.
  WriteMedia("Fonts/nochars.fnt", "<font><common lineHeight=\"99\"/></font>");
  WriteMedia("Fonts/nochars.def", DefBytes({DefRecord{u'k', 0, 0, 3, 5}}));
  WriteMedia("Fonts/nochars0.def", DefBytes({}));
  Font* nochars = Text().GetFont(u"base:Fonts/nochars");
  EXPECT_EQ(nochars->GetGlyphCount(), 1);
  EXPECT_EQ(nochars->GetLineHeight(), 5.0f);

  // Drawing and measuring with a font without glyphs do nothing.
  Text().SetFont(u"base:Fonts/broken");
  EXPECT_EQ(Text().GetTextWidth(u"abc"), 0.0f);
  Text().DrawText(0, 0, 0, u"abc");
  EXPECT_TRUE(DrawFrame().empty());
}

TEST_F(FontTest, MissingCharactersUseCodeZeroThenTheRootGlyph) {
  WriteMedia("Fonts/zero.fnt", FntText(10, {FntChar{0, 5, 5, 3, 3, 0, 0, 0}, FntChar{u'a', 0, 0, 3, 3, 0, 0, 1}}));
  WriteMedia("Fonts/nozero.fnt", FntText(10, {FntChar{u'm', 0, 0, 3, 3, 0, 0, 2}}));
  Font* zero = Text().GetFont(u"base:Fonts/zero");
  EXPECT_EQ(zero->Lookup(u'q').code, 0);
  EXPECT_EQ(zero->Lookup(u'a').code, u'a');
  Font* nozero = Text().GetFont(u"base:Fonts/nozero");
  EXPECT_EQ(nozero->Lookup(u'q').code, u'm');
}

TEST_F(FontTest, TextHeights) {
  WriteGridFont();
  EXPECT_EQ(Text().GetTextHeight(), 1.0f);  // no font yet
  Text().SetFont(u"base:Fonts/grid");
  EXPECT_EQ(Text().GetTextHeight(), 16.0f);  // the initial pixel height
  Text().SetTextHeight(2.0f);
  EXPECT_EQ(Text().GetTextHeight(), 20.0f);  // twice the line height
  Text().SetTextPixelHeight(7.0f);
  EXPECT_EQ(Text().GetTextHeight(), 7.0f);
  Text().SetTextHeight(-1.0f);
  EXPECT_EQ(Text().GetTextHeight(), 1.0f);
}

TEST_F(FontTest, PrecacheAndUncacheCommands) {
  WriteGridFont();
  BLCommandRegistry* commands = BLCommandRegistry::GetInstance();
  EXPECT_FALSE(commands->Execute("PrecacheFont"));
  EXPECT_TRUE(console_.Printed("?Usage: PrecacheFont [FontName]"));
  EXPECT_FALSE(commands->Execute("PrecacheFont base:Fonts/grid base:Fonts/grid"));

  ASSERT_TRUE(commands->Execute("PrecacheFont base:Fonts/grid"));
  Font* grid = Text().GetCurrentFont();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->GetName(), u"base:Fonts/grid");
  EXPECT_TRUE(grid->IsPrecached());
  EXPECT_EQ(Bitmaps().GetPrecachedCount(), 1);  // the page texture stays loaded

  // A frame of text leaves a spare page set behind, which UncacheFonts releases.
  Text().DrawText(0, 0, 0, u"ab");
  DrawFrame();
  DrawFrame();
  EXPECT_EQ(grid->GetSparePageSets(), 1);
  const int bitmaps = Bitmaps().GetBitmapCount();
  EXPECT_FALSE(commands->Execute("UncacheFonts now"));
  EXPECT_TRUE(console_.Printed("?Usage: UncacheFonts"));
  ASSERT_TRUE(commands->Execute("UncacheFonts"));
  EXPECT_EQ(grid->GetSparePageSets(), 0);
  EXPECT_FALSE(grid->IsPrecached());
  EXPECT_LT(Bitmaps().GetBitmapCount(), bitmaps);
}

}  // namespace
