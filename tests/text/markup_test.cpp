// The markup of texts: the parser's released characters for each kind of code, and drawn text
// with palette colours, links and inserted key names.
#include <memory>

#include "input/fake_backend.h"
#include "input/inputmgr.h"
#include "tests/text/text_test_support.h"

namespace {

using texttest::TextFixture;

// What the parser releases for drawing: the characters with their colour index, link and
// inserted-text flag, as one text per run of equal properties: "c3|Hello", "L0:help|Click",
// "I|Name", "|plain".
std::vector<std::u16string> Runs(const std::u16string& text) {
  TextMarkupParser parser;
  parser.Reset();
  std::vector<std::u16string> runs;
  std::u16string current, label;
  auto flush = [&] {
    if (!current.empty()) runs.push_back(label + u"|" + current);
    current.clear();
  };
  for (char16_t c : text) {
    parser.Feed(c);
    if (!parser.CanDraw()) continue;
    for (int i = 0; i < parser.GetPendingCount(); ++i) {
      std::u16string l;
      if (parser.GetColorIndex() >= 0) {
        for (char ch : "c" + std::to_string(parser.GetColorIndex())) l += static_cast<char16_t>(ch);
      }
      if (parser.HasLink()) {
        l += u"L";
        l += static_cast<char16_t>(u'0' + parser.GetLinkKind());
        l += u":";
        l += parser.GetLinkText();
      }
      if (parser.IsInserted()) l += u"I";
      if (l != label) {
        flush();
        label = l;
      }
      current += parser.GetPending(i);
    }
    parser.ClearPending();
  }
  flush();
  return runs;
}

bool AnswerKeyNames(const char* name, BLWString& text) {
  if (std::string(name) != "Keyboard0.PgUp") return false;
  text = u"Page Up";
  return true;
}

TEST(TextMarkup, ReleasedCharacters) {
  TextManager::SetKeyNameLookup(&AnswerKeyNames);
  const std::u16string longLink(127, u'x');
  struct Case {
    std::u16string text;
    std::vector<std::u16string> runs;
  };
  const std::vector<Case> cases = {
      {u"plain", {u"|plain"}},
      {u"§(3)Hello§(-1) world", {u"c3|Hello", u"| world"}},
      {u"§(100)x", {u"|x"}},
      {u"§(-2)x", {u"|x"}},
      {u"§()x", {u"c0|x"}},  // no digits read as 0
      {u"§( 7)x", {u"c7|x"}},
      {u"a\\nb", {u"|a\nb"}},
      {u"a\\Nb", {u"|a\nb"}},
      {u"a\\qb", {u"|a\\qb"}},
      {u"a\\ b\\\\c", {u"|a b\\c"}},
      {u"§x", {u"|§x"}},
      {u"§§", {u"|§§"}},
      {u"§{help}Click§{}", {u"L0:help|Click"}},
      {u"§^tip^T§^^", {u"L1:tip|T"}},
      {u"§{a}x§{" + longLink + u"}y", {u"L0:a|xy"}},  // too long: the link stays
      {u"§[Name]", {u"I|Name"}},
      {u"§[Keyboard0.PgUp]!", {u"I|Page Up", u"|!"}},
      {u"\x1b§(3)\\n\x1b\x1cz", {u"|§(3)\\nz"}},
      {u"a\x1c" u"b", {u"|ab"}},
      {u"§(1\x01x", {u"|§(1x"}},  // a control character ends the code, which is then drawn
      {u"ab§", {u"|ab"}},          // held back to the end: never drawn
      {u"ab\\", {u"|ab"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    EXPECT_EQ(Runs(c.text), c.runs);
  }
  TextManager::SetKeyNameLookup(nullptr);
}

class MarkupDrawing : public TextFixture {
 protected:
  void SetUp() override {
    TextFixture::SetUp();
    WriteGridFont();
    // The default font: its own page texture, so inserted text is told apart by its batch.
    WriteGridFont("Fonts/default");
    Text().SetFont(u"base:Fonts/grid");
    Text().SetTextPixelHeight(10.0f);
    Text().SetColor(BLColor(200, 200, 200, 255));
    Text().SetPaletteColor(3, BLColor(255, 0, 0, 255));
  }
};

TEST_F(MarkupDrawing, PaletteColoursApplyToTheirGlyphs) {
  Text().DrawText(10, 20, 0, u"§(3)Hello§(-1) world§(3)!");
  const auto quads = texttest::AllQuads(DrawFrame());
  // "Hello" (5), " world" (the blank has no texels: 5), "!" is missing: code 0's glyph.
  ASSERT_EQ(quads.size(), 11u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(quads[static_cast<std::size_t>(i)].color, (eng::Color{255, 0, 0, 255}));
  for (int i = 5; i < 10; ++i) EXPECT_EQ(quads[static_cast<std::size_t>(i)].color, (eng::Color{200, 200, 200, 255}));
  EXPECT_EQ(quads[10].color, (eng::Color{255, 0, 0, 255}));
  // Glyphs advance 10 pixels; the blank too.
  EXPECT_EQ(quads[0].x, 10.0f);
  EXPECT_EQ(quads[4].x, 50.0f);
  EXPECT_EQ(quads[5].x, 70.0f);
  EXPECT_EQ(quads[0].y, 20.0f);

  // The palette is reset to zero; an index outside it changes nothing.
  Text().SetPaletteColor(100, BLColor(1, 1, 1, 1));
  Text().SetPaletteColor(-1, BLColor(1, 1, 1, 1));
  EXPECT_EQ(Text().GetPaletteColor(3), BLColor(255, 0, 0, 255));
  Text().ResetPalette();
  EXPECT_EQ(Text().GetPaletteColor(3), BLColor(0, 0, 0, 0));
}

TEST_F(MarkupDrawing, LinksCoverTheirGlyphsOnly) {
  Text().DrawText(0, 0, 0, u"See §{help}Click§{} here");
  ASSERT_EQ(Text().GetLinkCount(), 5);
  for (int i = 0; i < 5; ++i) {
    const TextLink& link = Text().GetLink(i);
    EXPECT_EQ(link.kind, 0);
    EXPECT_EQ(std::u16string(link.text), u"help");
    EXPECT_EQ(link.x, 40.0f + 10.0f * static_cast<float>(i));
    EXPECT_EQ(link.width, 8.0f);
    EXPECT_EQ(link.height, 10.0f);
  }
  EXPECT_EQ(std::u16string(Text().FindLink(45, 5, 0)), u"help");
  EXPECT_EQ(Text().FindLink(45, 5, 1), nullptr);  // another kind
  EXPECT_EQ(Text().FindLink(20, 5, 0), nullptr);  // "See"
  EXPECT_EQ(Text().FindLink(45, 11, 0), nullptr);

  // Switched off, nothing is recorded; the list is emptied on request.
  Text().ClearLinks();
  Text().DisableLinks();
  Text().DrawText(0, 0, 0, u"§{x}ab");
  EXPECT_EQ(Text().GetLinkCount(), 0);
  Text().EnableLinks();
  Text().DrawText(0, 0, 0, u"§^y^ab");
  EXPECT_EQ(Text().GetLinkCount(), 2);
  EXPECT_EQ(std::u16string(Text().FindLink(1, 1, 1)), u"y");
}

TEST_F(MarkupDrawing, TheTopmostLinkIsTheOneOfTheLowestLayer) {
  Text().DrawText(0, 0, 5, u"§{back}ab");
  Text().DrawText(0, 0, -3, u"§{front}ab");
  Text().DrawText(0, 0, -3, u"§{later}ab");
  Text().DrawText(0, 0, 9, u"§{behind}ab");
  EXPECT_EQ(std::u16string(Text().FindLink(4, 4, 0)), u"front");  // earliest of the lowest layer
}

TEST_F(MarkupDrawing, KeyNamesAreDrawnInTheDefaultFontWithoutCharSpacing) {
  TextManager::SetKeyNameLookup(&AnswerKeyNames);
  Text().SetCharSpacing(50.0f);  // 10 × (0.5 × 10) / 10 = 5 pixels
  Text().DrawText(0, 0, 0, u"a§[Keyboard0.PgUp]b");
  const auto& batches = DrawFrame();
  ASSERT_EQ(batches.size(), 2u);
  std::size_t inserted = 0, plain = 0;
  for (const auto& batch : batches) {
    if (batch.textureName == "base:Fonts/default.dds") inserted += texttest::Quads(batch).size();
    if (batch.textureName == "base:Fonts/grid.dds") plain += texttest::Quads(batch).size();
  }
  EXPECT_EQ(inserted, 6u);  // "Page Up" without its blank
  EXPECT_EQ(plain, 2u);
  // 'a' 10 + spacing 5; "Page Up" 7 × 10 without spacing; then 'b'.
  const auto quads = texttest::AllQuads(batches);
  float bx = -1;
  for (const auto& batch : batches)
    if (batch.textureName == "base:Fonts/grid.dds") bx = texttest::Quads(batch).back().x;
  EXPECT_EQ(bx, 85.0f);
  // Measuring agrees: 2 plain characters give one spacing.
  EXPECT_EQ(Text().GetTextWidth(u"a§[Keyboard0.PgUp]b"), 95.0f);

  // An unknown name is drawn as written, also in the default font.
  Text().DrawText(0, 0, 0, u"§[Name]");
  std::size_t unknown = 0;
  for (const auto& batch : DrawFrame())
    if (batch.textureName == "base:Fonts/default.dds") unknown += texttest::Quads(batch).size();
  EXPECT_EQ(unknown, 4u);
}

TEST_F(MarkupDrawing, KeyNamesFromTheInputManager) {
  ASSERT_TRUE(InitInput(false, std::make_unique<FakeInputBackend>()));
  TextManager::SetKeyNameLookup([](const char* name, BLWString& text) {
    const InputManager* input = InputManager::Get();
    if (input == nullptr) return false;
    std::optional<InputDisplayName> answer = input->LookupDisplayName(name);
    if (!answer) return false;
    text = answer->text;
    return true;
  });
  const std::optional<InputDisplayName> expected = InputManager::Get()->LookupDisplayName("Keyboard0.PgUp");
  ASSERT_TRUE(expected.has_value());
  const float width = Text().GetTextWidth(u"§[Keyboard0.PgUp]");
  EXPECT_EQ(width, 10.0f * static_cast<float>(expected->text.GetLength()));
  DeInitInput();
}

}  // namespace
