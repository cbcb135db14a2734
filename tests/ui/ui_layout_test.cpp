// GUI layout files: the loader's messages and outcomes (a fixture per message), defines and
// "call", style sheets, "if" blocks; static bitmaps and texts; the format of translated texts;
// and every layout the game ships.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "baselib/xml.h"
#include "gui/scroll_text.h"
#include "gui/simple_button.h"
#include "gui/window_bg.h"
#include "gui/blink_text.h"
#include "gui/trv_button.h"
#include "tests/support/file_bytes.h"
#include "gui/hud/ingame_elements.h"
#include "gui/hud/radar.h"
#include "tests/ui/ui_layout_fixture.h"
#include "tools/guilab/guilab_list.h"
#include "ui/button.h"
#include "ui/define.h"
#include "ui/static_elements.h"
#include "ui/text_format.h"

#ifndef ZUN_UI_SOURCE_MEDIA
#define ZUN_UI_SOURCE_MEDIA ""
#endif
#ifndef ZUN_GUILAB
#define ZUN_GUILAB ""
#endif

namespace {

// A registered type that is no GUI object.
class UILayoutForeign final : public BLNamedObject {};
// Lets the registry create an object that is not a GUI element. The loader finds and makes the
// type but has to refuse it as a child, which not_allowed.xml checks by this very name.
class UILayoutForeignFactory final : public BLFactory {
 public:
  UILayoutForeignFactory() : BLFactory("UITestForeign") {}
  BLNamedObject* Create() override { return new UILayoutForeign(); }
};

// The foreign type, and the game's widget types and the test list the gallery uses.
void UILayoutRegisterTestTypes() {
  // Static, because the registry is given its address and may use it long after this function has
  // returned.
  static UILayoutForeignFactory foreign;
  // This runs before each test while the registry lives on, hence the look-up before each
  // registration. The cast on the first entry gives the braced list a single element type, which a
  // range-for needs.
  BLFactoryRegistry* registry = BLFactoryRegistry::GetInstance();
  // --- frames and animations --- the window background family too.
  for (BLFactory* factory : {static_cast<BLFactory*>(&foreign), &UITrvScrollTextFactory(), &UITrvSimpleButtonFactory(),
                             &UITrvWindowBGFactory(), &UITrvWindowBgBitmapFactory(),
                             &UITrvWindowBgCenterBitmapFactory(), &UITrvWindowBgContentsFactory(),
                             &UITrvButtonFactory(), &UITrvBlinkTextFactory()})  // --- HUD base --- the last two
    if (registry->Find(factory->GetName().GetText()) == nullptr) registry->Register(factory);
  // The HUD's own types (the thermal-view page names its view).
  for (BLFactory* factory : TRVInterface::GetElementTypeFactories())
    if (registry->Find(factory->GetName().GetText()) == nullptr) registry->Register(factory);
  // Called for every test without a check here, so it has to bear being called again in the same
  // process.
  GuilabRegisterTestList();
}

// The layout fixture with the test's own registered types.
class UILayoutTestFixture : public UILayoutFixture {
 protected:
  void SetUp() override {
    UILayoutFixture::SetUp();
    UILayoutRegisterTestTypes();
  }
};

using UILayoutFiles = UILayoutTestFixture;
using UILayoutDefines = UILayoutTestFixture;
using UILayoutSheets = UILayoutTestFixture;
using UILayoutBitmaps = UILayoutTestFixture;
using UILayoutTexts = UILayoutTestFixture;
using UILayoutShipped = UILayoutTestFixture;

// ---------------------------------------------------------------------------------------------
// One fixture per message: the exact lines and what survives

TEST_F(UILayoutFiles, MessageTable) {
  // A row loads one file as a dialog or a page. The printed lines must match whole and in order,
  // and an empty list means that nothing may be printed. Loading with lines is a valid outcome, so
  // "loads" is separate from them.
  struct Case {
    std::string file;
    bool asPage;
    bool loads;
    std::vector<std::string> lines;
    std::vector<std::string> present;  // ids found after loading
    std::vector<std::string> absent;
  };
  const std::string L = "base:layouts/";
  // The file system's own line for a file it cannot open.
  const std::string kOpen = "?BLFileSystem::Open(\"" + L;
  // The rows follow one rule: an error on the root or its version fails the window, while an error
  // further down costs the element it occurs in, with its children, and the siblings ("kept")
  // still load. The same bad node shows both: 'Gizmo' inside a box removes "box" and "inner", but
  // directly under the dialog it fails the file.
  const Case cases[] = {
      {"ok.xml", false, true, {}, {"first", "second"}, {}},
      {"page_ok.xml", true, true, {}, {"kept"}, {}},
      {"missing.xml", false, false, {kOpen + "missing.xml\",BLFM_READ): Could not open", "?UIDialog: Could not load '" + L + "missing.xml'"}, {}, {}},
      {"missing.xml", true, false, {kOpen + "missing.xml\",BLFM_READ): Could not open", "?UIPage: Could not load '" + L + "missing.xml'"}, {}, {}},
      {"root_empty.xml", true, false, {"?UIPage(" + L + "root_empty.xml): missing child element"}, {}, {}},
      {"root_empty.xml", false, false, {"?UIDialog(" + L + "root_empty.xml): First XML element is not 'dialog'"}, {}, {}},
      {"root_wrong.xml", false, false, {"?UIDialog(" + L + "root_wrong.xml): First XML element is not 'dialog'"}, {}, {}},
      {"ok.xml", true, false, {"?UIPage(" + L + "ok.xml): First XML element is not 'page'"}, {}, {"first"}},
      {"no_version.xml", false, false, {"?UIDialog 'unversioned': Version undefined"}, {}, {}},
      {"version2.xml", false, false, {"?UIDialog 'future': Invalid version 2"}, {}, {}},
      {"no_id.xml", false, true, {"UIStaticBitmap: missing id"}, {"kept"}, {}},
      {"unknown_attribute.xml", false, true, {"?Unknown attribute 'colour' in UIStaticBitmap 'odd'"}, {"kept"}, {"odd"}},
      {"unknown_attribute_state.xml", false, true,
       {"?Unknown attribute 'colour' in UIButton 'odd'", "Context:", "   'normal'", "--------"}, {"kept"}, {"odd"}},
      {"unknown_attribute_root.xml", false, false, {"?Unknown attribute 'colour' in UIDialog 'holder'"}, {}, {"never"}},
      {"invalid_node.xml", false, true, {"?Invalid node 'normal' in UIStaticBitmap 'odd'"}, {"kept"}, {"odd"}},
      {"invalid_node_deep.xml", false, true,
       {"?Invalid node 'glow' in UIButton 'odd'", "Context:", "   'normal'", "--------"}, {"kept"}, {"odd"}},
      {"unregistered.xml", false, true, {"?Invalid node 'Gizmo' in UIBox 'box'"}, {"kept"}, {"box", "inner"}},
      {"unregistered_root.xml", false, false, {"?Invalid node 'Gizmo' in UIDialog 'holder'"}, {}, {}},
      {"not_allowed.xml", false, true, {"?UIDialog 'holder': Subelement UITestForeign not allowed"}, {"kept"}, {}},
      {"if_platforms.xml", false, true, {"?UIDialog 'holder': Invalid platform 'amiga' in tag 'if'"},
       {"onwin", "kept"}, {"onxbox", "onamiga"}},
      {"if_no_platform.xml", false, true, {"?UIBox 'box': Missing attribute 'platform' in tag 'if'"}, {"kept"},
       {"box", "inner"}},
      {"if_no_platform_root.xml", false, false, {"?UIDialog 'holder': Missing attribute 'platform' in tag 'if'"}, {},
       {}},
      {"bad_boolean.xml", false, true, {"!Invalid boolean value 'perhaps'"}, {"maybe"}, {}},
      {"define_before.xml", false, true, {"?Unknown define 'big' called in UIButton 'early'"}, {"late"}, {"early"}},
      {"define_recursive.xml", false, true,
       {"?Recursive UIDefine 'loop' detected", "?Recursive UIDefine 'ping' detected"}, {"kept"},
       {"direct", "indirect"}},
      {"define_no_id.xml", false, true, {"UIDefine: missing id"}, {"kept"}, {}},
      {"stylesheet_errors.xml", false, true,
       {"?UIStyleSheet: Missing attribute 'file'", kOpen + "missing_styles.xml\",BLFM_READ): Could not open",
        "?UIStyleSheet: Could not load '" + L + "missing_styles.xml'",
        "?UIStyleSheet(" + L + "styles_wrong_root.xml): First XML element is not 'stylesheet'",
        "?UIStyleSheet(" + L + "styles_v3.xml): Wrong version '3', expected 1",
        "?UIStyleSheet(" + L + "styles_unversioned.xml): No version defined"},
       {"kept"}, {}},
      {"text_no_font.xml", false, true, {"UIStaticText: No font defined for 'mute'"}, {"kept"}, {"mute"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + (c.asPage ? " as page" : " as dialog"));
    // The same dialog and page serve all rows, so each load must also clear what the row before
    // left behind; the checks for absent ids and for an empty window depend on it.
    console.Clear();
    const std::string name = L + c.file;
    // The cast gives both branches of the conditional one type, as a page and a dialog pointer do
    // not convert to each other.
    UIWindow* window = c.asPage ? static_cast<UIWindow*>(page) : dialog;
    const bool loaded = c.asPage ? page->LoadFromFile(name.c_str()) : dialog->LoadFromFile(name.c_str());
    EXPECT_EQ(loaded, c.loads);
    EXPECT_EQ(Printed(), c.lines);
    for (const std::string& id : c.present) EXPECT_NE(window->FindElement(id.c_str()), nullptr) << id;
    for (const std::string& id : c.absent) EXPECT_EQ(window->FindElement(id.c_str()), nullptr) << id;
    // A file that fails leaves its window empty.
    if (!c.loads) {
      EXPECT_EQ(window->GetChildCount(), 0);
    }
  }
}

// The layout's own "if": our platform's content is created, the XML reader's platform blocks
// do not swallow it, and the others are skipped.
TEST_F(UILayoutFiles, PlatformBlocksReachTheLoader) {
  ASSERT_TRUE(LoadDialog("if_platforms.xml"));
  EXPECT_NE(Find<UIStaticBitmap>("onwin"), nullptr);
  EXPECT_EQ(Find<UIStaticBitmap>("onxbox"), nullptr);
  // The file's order is the stacking order: "onwin" first, on top.
  EXPECT_EQ(dialog->GetFirstChild(), Find<UIElement>("onwin"));
  // A reader that does not switch the blocks off still drops our "win" (it keeps only
  // "WINDOWS"): the loader must use its own setting.
  BLXmlDocument plain;
  ASSERT_TRUE(plain.LoadFile("base:layouts/if_platforms.xml"));
  const BLXmlElement* first = plain.FirstChildElement()->FirstChildElement();
  // The first element under the root is still there; it is its contents that this reader has
  // dropped, so it has no child left.
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->FirstChildElement(), nullptr);
}

TEST_F(UILayoutFiles, InvalidBooleanLeavesTheElementAwake) {
  ASSERT_TRUE(LoadDialog("bad_boolean.xml"));
  UIStaticBitmap* maybe = Find<UIStaticBitmap>("maybe");
  ASSERT_NE(maybe, nullptr);
  // The attribute's value 'perhaps' is neither true nor false. It costs a warning line, checked in
  // the table above, and the element stays as it was, awake.
  EXPECT_FALSE(maybe->IsSleeping());
}

TEST_F(UILayoutFiles, ReloadingReplacesTheChildren) {
  ASSERT_TRUE(LoadDialog("ok.xml"));
  ASSERT_TRUE(LoadDialog("ok.xml"));
  // The file has two children, so 2 and not 4 shows that the second load emptied the dialog first.
  // The root's own attributes, width and id, are applied as well.
  EXPECT_EQ(dialog->GetChildCount(), 2);
  EXPECT_EQ(dialog->GetWidth(), 400.0f);
  EXPECT_EQ(dialog->GetId(), BLString("okdialog"));
}

// ---------------------------------------------------------------------------------------------
// Defines and style sheets

TEST_F(UILayoutDefines, CallsApplyPairsInOrder) {
  ASSERT_TRUE(LoadDialog("define_examples.xml"));
  EXPECT_TRUE(Printed().empty());
  struct Expect {
    const char* id;
    float width, height;
  };
  // The 300 is the width held by the define "big", which is checked further down. "both" and
  // "gaps" have to come out the same, and "empty" keeps its own 5 by 6.
  for (const Expect& e : {Expect{"plain", 300, 40}, Expect{"both", 300, 90}, Expect{"gaps", 300, 90},
                          Expect{"empty", 5, 6}}) {
    SCOPED_TRACE(e.id);
    UIButton* button = Find<UIButton>(e.id);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetWidth(), e.width);
    EXPECT_EQ(button->GetHeight(), e.height);
  }
  // Defines are not elements: they belong to the dialog's defines, not to its children.
  EXPECT_EQ(dialog->GetChildCount(), 4);
  UIDefine* big = dialog->FindDefine("BIG", false);
  ASSERT_NE(big, nullptr);
  ASSERT_NE(big->FindAttribute("width"), nullptr);
  EXPECT_EQ(*big->FindAttribute("width"), BLWString(u"300"));
  // The id names the define and is kept out of its pairs. Among them, a call would hand it on to
  // the calling element like any other attribute.
  EXPECT_EQ(big->FindAttribute("id"), nullptr);
}

TEST_F(UILayoutSheets, SheetIncludedTwiceInNestedContainersLoadsOnce) {
  ASSERT_TRUE(LoadDialog("stylesheet_nested.xml"));
  EXPECT_TRUE(Printed().empty());
  // Counted over all three containers together, since the point is one sheet in the whole tree,
  // wherever it hangs. Unlike defines, sheets are found among the children.
  int sheets = 0;
  for (UIContainer* container : {static_cast<UIContainer*>(dialog), Find<UIContainer>("box"), Find<UIContainer>("inner")}) {
    ASSERT_NE(container, nullptr);
    for (int i = 0; i < container->GetChildCount(); ++i)
      if (UIStyleSheet* sheet = container->GetChild(i)->AsStyleSheet()) {
        ++sheets;
        // A sheet has no id of its own in the layout; it gets one made from its file name, and the
        // angle brackets set it apart from ordinary ids.
        EXPECT_EQ(sheet->GetId(), BLString("<stylesheet 'base:layouts/styles_common.xml'>"));
        EXPECT_EQ(sheet->GetVersion(), 1);
      }
  }
  EXPECT_EQ(sheets, 1);
  // The innermost element calls the sheet's define through its ancestors.
  UIStaticBitmap* square = Find<UIStaticBitmap>("square");
  ASSERT_NE(square, nullptr);
  // The 32 by 32 comes from the define in the sheet. It would be missing if skipping the second
  // include also cut the inner container off from the first.
  EXPECT_EQ(square->GetWidth(), 32.0f);
  EXPECT_EQ(square->GetHeight(), 32.0f);
}

// ---------------------------------------------------------------------------------------------
// Static bitmaps

TEST_F(UILayoutBitmaps, MissingPictureWarnsOnceAndALaterOneShows) {
  auto* bitmap = new UIStaticBitmap();
  dialog->AddChildBack(bitmap);
  // The attribute itself is accepted although the picture does not exist. A missing picture is a
  // warning, with "!" in front, and not a loading error.
  EXPECT_TRUE(bitmap->ProcessAttribute(UILoadContext(), "image", u"base:gui/no_such_picture.dds"));
  bitmap->SetRect(0, 0, 40, 30);
  ASSERT_TRUE(bitmap->SetDefaults());
  // Exactly one line after both the attribute and SetDefaults, so the second step may not repeat
  // the warning of the first.
  EXPECT_EQ(console.Count("!UIStaticBitmap::SetBitmap: failed to load 'base:gui/no_such_picture.dds'"), 1);
  EXPECT_EQ(bitmap->GetBitmap(), nullptr);
  // Draw takes the next free layer and returns the one after those it used. Without a picture it
  // uses none, so 7 comes back as 7.
  EXPECT_EQ(bitmap->Draw(manager->GetRoot().GetTransform(), 7), 7);

  ASSERT_TRUE(bitmap->SetBitmap(u"base:gui/white4x4.dds", false));
  ScreenBitmap* shown = bitmap->GetBitmap();
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(bitmap->OwnsBitmap());
  // With a picture one layer is used: the bitmap lies on 7 and the next element would get 8.
  EXPECT_EQ(bitmap->Draw(manager->GetRoot().GetTransform(), 7), 8);
  EXPECT_TRUE(shown->IsVisible());
  EXPECT_EQ(shown->GetLayer(), 7);
  // The same name in other letters keeps the object.
  EXPECT_TRUE(bitmap->SetBitmap(u"BASE:GUI/White4x4.DDS", false));
  EXPECT_EQ(bitmap->GetBitmap(), shown);
  // Sleeping hides it, waking shows it.
  bitmap->Sleep();
  EXPECT_FALSE(shown->IsVisible());
  bitmap->WakeUp();
  EXPECT_TRUE(shown->IsVisible());
}

// A bitmap somebody else owns is shown but never released by the element; an owned one is
// released when the element goes.
TEST_F(UILayoutBitmaps, OnlyOwnedBitmapsAreReleased) {
  BitmapManager* bitmaps = BitmapManager::Get();
  ScreenBitmap* foreign = bitmaps->CreateBitmap(u"base:gui/white4x4.dds");
  ASSERT_NE(foreign, nullptr);
  // Taken after the foreign bitmap was made, so it is part of the number and its release by
  // mistake would show as one less.
  const int before = bitmaps->GetBitmapCount();
  auto* shows = new UIStaticBitmap();
  shows->SetBitmapObject(foreign, false);
  // The object is already shown, and setting it again with the other flag must not turn a borrowed
  // bitmap into an owned one.
  shows->SetBitmapObject(foreign, true);
  EXPECT_FALSE(shows->OwnsBitmap());
  UIDeleteElement(shows);
  EXPECT_EQ(bitmaps->GetBitmapCount(), before);
  // The bitmap outlives the element but is hidden when it goes; otherwise it would stay on screen
  // with nobody drawing it.
  EXPECT_FALSE(foreign->IsVisible());
  auto* owns = new UIStaticBitmap();
  ASSERT_TRUE(owns->SetBitmap(u"base:gui/white4x4.dds", false));
  EXPECT_EQ(bitmaps->GetBitmapCount(), before + 1);
  // Handing the element its own bitmap must neither release it nor make it a borrowed one. In the
  // latter case the count below would stay at before + 1.
  owns->SetBitmapObject(owns->GetBitmap(), false);
  EXPECT_TRUE(owns->OwnsBitmap());
  UIDeleteElement(owns);
  EXPECT_EQ(bitmaps->GetBitmapCount(), before);
  // The element never owned this one, so the test that created it has to release it.
  bitmaps->ReleaseBitmap(foreign);
}

TEST_F(UILayoutBitmaps, NamesLeavingTheirDeviceAreRefused) {
  auto* bitmap = new UIStaticBitmap();
  dialog->AddChildBack(bitmap);
  // An absolute path without a device, a path that climbs out of "base:" with "..", and a drive
  // path with backslashes. Each has to end in false, no bitmap and one warning.
  for (const char16_t* name : {u"/etc/hostname", u"base:../../gui/white4x4.dds", u"C:\\gui\\white4x4.dds"}) {
    console.Clear();
    EXPECT_FALSE(bitmap->SetBitmap(name, true));
    EXPECT_EQ(bitmap->GetBitmap(), nullptr);
    EXPECT_EQ(console.Count("!UIStaticBitmap::SetBitmap: failed to load"), 1);
  }
}

TEST_F(UILayoutBitmaps, SizesFromThePicture) {
  struct Case {
    // Up to two pairs of attribute name and value; a null name marks an unused pair.
    const char16_t* attributes[2][2];
    float width, height, imageWidth, imageHeight;
  };
  // The picture is 8 by 8, as the first row shows. An explicit image width of 50 is kept when the
  // picture arrives later, and only the height comes from the picture. A width of 30 given after
  // the image stretches the picture to 30. Without a picture the image size follows the element's
  // size.
  const Case cases[] = {
      {{{u"image", u"base:gui/demo/knob.dds"}, {nullptr, nullptr}}, 8, 8, 8, 8},
      {{{u"imagewidth", u"50"}, {u"image", u"base:gui/demo/knob.dds"}}, 50, 8, 50, 8},
      {{{u"image", u"base:gui/demo/knob.dds"}, {u"width", u"30"}}, 30, 8, 30, 8},
      {{{u"width", u"12"}, {u"height", u"9"}}, 12, 9, 12, 9},
  };
  for (const Case& c : cases) {
    auto* bitmap = new UIStaticBitmap();
    dialog->AddChildBack(bitmap);
    for (const auto& attribute : c.attributes) {
      if (attribute[0] == nullptr) continue;
      ASSERT_TRUE(bitmap->ProcessAttribute(UILoadContext(), BLWString(attribute[0]).ToNarrow().GetText(), attribute[1]));
    }
    // Called after all attributes, as it fills in the sizes that none of them has set.
    ASSERT_TRUE(bitmap->SetDefaults());
    EXPECT_EQ(bitmap->GetWidth(), c.width);
    EXPECT_EQ(bitmap->GetHeight(), c.height);
    EXPECT_EQ(bitmap->GetImageWidth(), c.imageWidth);
    EXPECT_EQ(bitmap->GetImageHeight(), c.imageHeight);
    // The last row names no picture and has no bitmap to measure. For the others the bitmap itself
    // must have the image size, not just the element.
    if (ScreenBitmap* shown = bitmap->GetBitmap()) {
      float w = 0, h = 0;
      shown->GetSize(w, h);
      EXPECT_EQ(w, c.imageWidth);
      EXPECT_EQ(h, c.imageHeight);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Static texts

TEST(UILayoutTextLines, BackslashNBreaksOnlyBeforeALineFeed) {
  struct Case {
    const char16_t* text;
    std::vector<std::u16string> lines;
  };
  // In these literals "\\n" is a backslash and an n, and "\n" a real line feed. The pair breaks
  // the line only if a line feed comes somewhere after it: "A\\nB\nC" gives three lines, while in
  // "one\ntwo\\nthree" the line feed came earlier and the pair stays text. An empty text is one
  // empty line, and a line feed at the end adds one.
  const Case cases[] = {
      {u"A\nB", {u"A", u"B"}},
      {u"A\\nB\nC", {u"A", u"B", u"C"}},
      {u"A\\nB", {u"A\\nB"}},
      {u"one\ntwo\\nthree", {u"one", u"two\\nthree"}},
      {u"", {u""}},
      {u"tail\n", {u"tail", u""}},
      {u"A\\x\nB", {u"A\\x", u"B"}},
  };
  for (const Case& c : cases) {
    std::vector<std::u16string> got;
    for (const BLWString& line : UIStaticTextSplitLines(c.text)) got.emplace_back(line.GetText());
    EXPECT_EQ(got, c.lines) << BLWString(c.text).ToNarrow().GetText();
  }
}

TEST(UILayoutTextLines, FirstLineOffsets) {
  // Three lines of 20 with a spacing of 2 take 3 × 22 = 66; the spacing counts for the last line
  // too. Of the height of 100, 34 are left: all of it goes above the text for 2, half of it for 1,
  // and nothing for 0 or for the unknown value 3.
  EXPECT_FLOAT_EQ(UIStaticTextFirstLineY(2, 100, 20, 2, 3), 34.0f);
  EXPECT_FLOAT_EQ(UIStaticTextFirstLineY(1, 100, 20, 2, 3), 17.0f);
  EXPECT_FLOAT_EQ(UIStaticTextFirstLineY(0, 100, 20, 2, 3), 0.0f);
  EXPECT_FLOAT_EQ(UIStaticTextFirstLineY(3, 100, 20, 2, 3), 0.0f);
}

TEST_F(UILayoutTexts, MissingIdShowsTheIdAndKnownIdsTheirText) {
  // The table made here is a singleton and is destroyed by the fixture's TearDown, so no strings
  // reach the next test.
  BLStringTable* strings = BLStringTable::CreateInstance();
  ASSERT_TRUE(strings->AddFile("base:Specs/Strings/gui.xml"));
  UIStaticText text;
  text.SetTextId(u"ID_NOT_IN_ANY_TABLE");
  EXPECT_EQ(text.GetText(), BLWString(u"ID_NOT_IN_ANY_TABLE"));
  text.SetTextId(u"ID_GUI_TEST_TITLE");
  EXPECT_NE(text.GetText(), BLWString(u"ID_GUI_TEST_TITLE"));
  EXPECT_EQ(text.GetTextId(), BLWString(u"ID_GUI_TEST_TITLE"));
  text.SetText(u"plain");
  // A text set directly replaces the id too, so the element no longer claims to show a translated
  // text.
  EXPECT_TRUE(text.GetTextId().IsEmpty());
}

TEST_F(UILayoutTexts, TextIdWithArgument) {
  BLStringTable* strings = BLStringTable::CreateInstance();
  ASSERT_TRUE(strings->AddFile("base:Specs/Strings/gui.xml"));
  UIStaticText text;
  // "Level %s of the gallery" with the argument's text in place of "%s".
  text.SetTextIdWithArgument(u"ID_GUI_TEST_LEVEL", u"ID_GUI_TEST_LEVEL_NAME");
  // Both parameters are looked up: the first gives the sentence, the second the word "Gallery"
  // that goes into it.
  EXPECT_EQ(text.GetText(), BLWString(u"Level Gallery of the gallery"));
  // Without "%" the text stays as it is.
  text.SetTextIdWithArgument(u"ID_GUI_TEST_TITLE", u"ID_GUI_TEST_LEVEL_NAME");
  EXPECT_EQ(text.GetText(), BLWString(strings->Lookup(u"ID_GUI_TEST_TITLE")));
  // A "%" at the very end is replaced alone.
  text.SetTextIdWithArgument(u"ends in %", u"ID_GUI_TEST_LEVEL_NAME");
  // The first parameter is no known id, so it stands for its own text. The "%" is its last
  // character with no letter behind it, and just that one character may be replaced.
  EXPECT_EQ(text.GetText(), BLWString(u"ends in Gallery"));
}

// An unset height is the font's line height at the text height (it was 1 pixel, the relative
// height taken as pixels, and clipped the text away); an unset width is measured at that height.
TEST_F(UILayoutTexts, UnsetSizesAreMeasuredAtTheTextHeight) {
  auto* text = new UIStaticText();
  dialog->AddChildBack(text);
  text->SetFont(u"base:Fonts/default");
  text->SetText(u"Measured");
  // A factor on the font's line height and not a size in pixels: a font line of 20 would give a
  // height of 30.
  text->SetTextHeight(1.5f);
  ASSERT_TRUE(text->SetDefaults());
  TextManager* texts = TextManager::Get();
  Font* font = texts->SetFont(u"base:Fonts/default");
  ASSERT_NE(font, nullptr);
  // A line height of a few pixels would let a wrong, tiny result look right, so the font has to be
  // clearly taller first.
  ASSERT_GT(font->GetLineHeight(), 4.0f);
  EXPECT_FLOAT_EQ(text->GetHeight(), font->GetLineHeight() * 1.5f);
  // The text manager measures with its current font, height and spacing, shared by all texts. They
  // are set here so that the comparison does not depend on what was measured last.
  texts->SetTextHeight(1.5f);
  texts->SetCharSpacing(0.0f);
  EXPECT_FLOAT_EQ(text->GetWidth(), texts->GetTextWidth(u"Measured"));
  EXPECT_GT(text->GetWidth(), 20.0f);
}

TEST_F(UILayoutTexts, MultiLineDrawing) {
  auto* text = new UIStaticText();
  dialog->SetRect(0, 0, 1024, 768);
  dialog->Open(nullptr);
  dialog->AddChildBack(text);
  text->SetFont(u"base:Fonts/default");
  text->SetRect(0, 0, 400, 200);
  text->SetText(u"A\nB");
  const UITransform& screen = manager->GetRoot().GetTransform();
  // Both lines go on the same layer: from 3 the next free one is 4, not 5.
  EXPECT_EQ(text->Draw(screen, 3), 4);
  std::vector<std::string> lines;
  for (const BLWString& line : text->GetDrawnLines()) lines.emplace_back(line.ToNarrow().GetText());
  EXPECT_EQ(lines, (std::vector<std::string>{"A", "B"}));
  EXPECT_GT(text->GetVisibleHeight(), 0.0f);
  // Single-line mode hands the whole text over in one call.
  text->SetSingleLine(true);
  text->Draw(screen, 3);
  // The list records drawing line by line, so it is empty here although the text was drawn. It
  // must also be cleared of the "A" and "B" from the draw before.
  EXPECT_TRUE(text->GetDrawnLines().empty());
  // A text of one line is drawn in one call as well.
  text->SetSingleLine(false);
  text->SetText(u"Short");
  text->Draw(screen, 3);
  EXPECT_TRUE(text->GetDrawnLines().empty());
  dialog->Close();
}

TEST_F(UILayoutTexts, WrappedTextReportsLines) {
  auto* text = new UIStaticText();
  dialog->AddChildBack(text);
  text->SetFont(u"base:Fonts/default");
  text->SetRect(0, 0, 60, 100);
  float height = 0.0f;
  int lines = 0;
  // The height and the number of lines come back through the last two parameters. The line feeds
  // are put into the text itself, which the search further down finds, and the element is switched
  // to single-line mode.
  text->SetWrappedText(u"many words that never fit on one short line", height, lines);
  EXPECT_GT(lines, 2);
  EXPECT_GT(height, 0.0f);
  EXPECT_TRUE(text->IsSingleLine());
  EXPECT_NE(text->GetText().Find(u'\n'), -1);
  // Put back by hand, because SetWrappedText has just switched it on. SetWrappedTextCount must
  // find the same number of lines for the same width but leave this mode alone.
  text->SetSingleLine(false);
  EXPECT_EQ(text->SetWrappedTextCount(u"many words that never fit on one short line"), lines);
  EXPECT_FALSE(text->IsSingleLine());
}

// ---------------------------------------------------------------------------------------------
// Translated texts as formats

TEST(UILayoutFormat, OnlyOurConversionsWithTypedArguments) {
  struct Case {
    const char16_t* format;
    std::vector<UIFormatArg> args;
    const char16_t* expected;
  };
  // A conversion that is not supported, has no argument left or does not fit the argument's type
  // is copied as it stands. "%n" uses up no argument, so in "%n%d" the 4 goes to "%d". The sign
  // counts towards the width: -12 as "%05d" is "-0012". -1 as "%u" is 2^32 - 1 = 4294967295.
  const Case cases[] = {
      {u"%02d:%02d", {5, 7}, u"05:07"},
      {u"%d points", {}, u"%d points"},
      {u"%d of %d", {3}, u"3 of %d"},
      {u"%n%d", {4}, u"%n4"},
      {u"%s", {12}, u"%s"},
      {u"%d", {u"text"}, u"%d"},
      {u"%s earned %i", {u"Team", -42}, u"Team earned -42"},
      {u"[%-5s][%5s]", {u"ab", u"cd"}, u"[ab   ][   cd]"},
      {u"%u", {-1}, u"4294967295"},
      {u"%+d %05d", {3, -12}, u"+3 -0012"},
      {u"100%%", {}, u"100%"},
      {u"%x %.2f %p", {1, 2, 3}, u"%x %.2f %p"},
      {u"%99999d", {1}, u"%99999d"},
      {u"ends %", {}, u"ends %"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(BLWString(c.format).ToNarrow().GetText());
    BLWString got;
    // The arguments are passed as a braced list, whose length is fixed in the source, so each
    // count is written out. The last branch takes exactly three; a row with four would need a
    // branch of its own.
    switch (c.args.size()) {
      case 0: got = UIFormatText(c.format, {}); break;
      case 1: got = UIFormatText(c.format, {c.args[0]}); break;
      case 2: got = UIFormatText(c.format, {c.args[0], c.args[1]}); break;
      default: got = UIFormatText(c.format, {c.args[0], c.args[1], c.args[2]}); break;
    }
    EXPECT_EQ(got, BLWString(c.expected)) << got.ToNarrow().GetText();
  }
}

// ---------------------------------------------------------------------------------------------
// Every layout the game ships loads without an error line

TEST_F(UILayoutShipped, EveryLayoutLoadsWithoutErrors) {
  namespace fs = std::filesystem;
  // The walk goes over the source media, but each layout is then loaded by its "base:" name. A
  // file that has not reached the mounted media therefore fails here.
  const fs::path root = fs::path(ZUN_UI_SOURCE_MEDIA) / "gui";
  ASSERT_TRUE(fs::is_directory(root)) << root;
  BLStringTable::CreateInstance()->LoadMetaList("base:Specs/metastrings.xml");
  int windows = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".xml") continue;
    // The path below the root becomes the name: "test/gallery.xml" turns into
    // "base:gui/test/gallery.xml", with forward slashes on any platform.
    const std::string name = "base:gui/" + fs::relative(entry.path(), root).generic_string();
    SCOPED_TRACE(name);
    BLXmlDocument document;
    // This document serves only to read the root tag, which decides how the file is loaded; the
    // window below reads the file again for itself.
    document.SetPlatformBlocks(false);
    ASSERT_TRUE(document.LoadFile(name.c_str()));
    const BLXmlElement* rootElement = document.FirstChildElement();
    ASSERT_NE(rootElement, nullptr);
    const std::string tag = BLWString(rootElement->GetValueText()).ToNarrow().GetText();
    if (tag == "stylesheet") continue;  // read by the layouts that include it
    console.Clear();
    ASSERT_TRUE(tag == "dialog" || tag == "page") << tag;
    bool loaded = false;
    if (name == TRVInterface::Radar::kLayoutFile) {
      // The radar's layout carries its icon kinds, which only the radar reads.
      auto* radar = new TRVInterface::Radar();
      loaded = radar->LoadFromFile(name.c_str());
      UIDeleteElement(radar);
    } else {
      // One page and one dialog take all files in turn, since each load replaces the children of
      // the one before.
      loaded = tag == "page" ? page->LoadFromFile(name.c_str()) : dialog->LoadFromFile(name.c_str());
    }
    EXPECT_TRUE(loaded);
    // Lines that begin with "?" count as errors. Warnings with "!" and lines without a mark do not
    // fail the test.
    for (const std::string& line : Printed()) EXPECT_NE(line.rfind('?', 0), 0u) << line;
    ++windows;
  }
  // Without this, a folder with no layouts in it would pass with nothing tested.
  EXPECT_GT(windows, 0);
}

// guilab prints the gallery's tree headless exactly as the golden file has it (regenerate with
// "ZUN_HEADLESS=1 bin/guilab --dump base:gui/test/gallery.xml" after a deliberate change).
TEST(UILayoutGallery, DumpMatchesTheGoldenFile) {
  // The quotes keep a program path with spaces in one piece. Leak detection is off because a leak
  // report would change the exit status checked below, and the error output is dropped so that the
  // dump alone reaches the pipe.
  const std::string command = std::string("ZUN_HEADLESS=1 ASAN_OPTIONS=detect_leaks=0 '") + ZUN_GUILAB +
                              "' --dump base:gui/test/gallery.xml 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string dump;
  char buffer[4096];
  // Appended by length, so zero bytes would survive. The loop ends when fread returns 0, and the
  // pipe has to be read to its end before pclose, or the program could fail while writing.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) dump.append(buffer, n);
  // pclose waits for the program and returns its status; 0 means that it ran and ended normally
  // with exit code 0.
  const int status = pclose(pipe);
  EXPECT_EQ(status, 0);
  const std::optional<std::string> golden =
      testsupport::ReadFileBytes(std::filesystem::path(ZUN_UI_TEST_DIR) / "layouts" / "gallery_dump.txt");
  ASSERT_TRUE(golden.has_value());
  // Compared byte for byte, so spaces and line ends count as well.
  EXPECT_EQ(dump, *golden);
}

}  // namespace
