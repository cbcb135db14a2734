// Multi-image frames of both families (the framework's and the game's window backgrounds): runs,
// shared free length, the smallest frame, the centre bitmap's offsets, the contents and the
// pieces' type names; bitmap animations: finding the frames, the rates, passes and loops on the
// GUI clock, hiding and restarting, loading errors and the checked "nameformat". Headless, on
// the build tree's media; long series are copied into a temporary folder mounted as "base:".
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "baselib/xml.h"
#include "gui/window_bg.h"
#include "tests/ui/ui_layout_fixture.h"
#include "ui/bitmap_anim.h"
#include "ui/multi_image.h"

namespace {

namespace fs = std::filesystem;

// Gives each test one 1024 by 768 container to load snippets into, on top of the layout fixture's
// manager, media and console. The container's child count shows what survived a load, so a test
// that loads several elements in turn deletes each one before the next.
class UIFrameFixture : public UILayoutFixture {
 protected:
  void SetUp() override {
    UILayoutFixture::SetUp();
    // The registry is a singleton, so a factory registered by an earlier test of the same process
    // may still be in it. The look-up by name keeps a second registration from happening.
    BLFactoryRegistry* registry = BLFactoryRegistry::GetInstance();
    for (BLFactory* factory : {&UITrvWindowBGFactory(), &UITrvWindowBgBitmapFactory(),
                               &UITrvWindowBgCenterBitmapFactory(), &UITrvWindowBgContentsFactory()})
      if (registry->Find(factory->GetName().GetText()) == nullptr) registry->Register(factory);
    window = OpenContainer(0, 0, 1024, 768);
    // Whatever the set-up printed is dropped, so a test that expects an empty console sees the
    // lines of its own loads alone.
    console.Clear();
  }
  void TearDown() override {
    // The root is set in MakeSeries and nowhere else, so most tests skip this. The folder is
    // unmounted before it is removed, and the error_code overload keeps a failed removal from
    // throwing out of the tear-down.
    if (!mSeriesRoot.empty()) {
      BLFileSystem::Unmount(u"base:", mSeriesMount.GetText());
      std::error_code ignored;
      fs::remove_all(mSeriesRoot, ignored);
    }
    UILayoutFixture::TearDown();
  }

  // The element of the snippet's root tag ("UI" + tag) in the window, loaded; null (and deleted)
  // when loading fails.
  template <class T>
  T* LoadSnippet(const std::string& xml) {
    // The fixture keeps the document until it is itself destroyed, after TearDown, so the parsed
    // XML outlives every element made from it in the test.
    mDocuments.push_back(std::make_unique<BLXmlDocument>());
    BLXmlDocument& document = *mDocuments.back();
    // This has to come before Parse: by default the reader sorts out the platform blocks itself,
    // and the loader would find them already emptied.
    document.SetPlatformBlocks(false);
    document.Parse(BLWString(xml.c_str()).GetText());
    EXPECT_FALSE(document.HasError()) << xml;
    const BLXmlElement* root = document.FirstChildElement();
    if (root == nullptr) return nullptr;
    // The type name is "UI" put before the tag: "MultiImage" asks for "UIMultiImage" and
    // "TrvWindowBG" for "UITrvWindowBG". A tag with no such type gives null before anything is
    // added to the window.
    UIElement* element = manager->CreateElement((BLString("UI") + BLWString(root->GetValueText()).ToNarrow()).GetText());
    if (element == nullptr) return nullptr;
    // The element gets its parent before Load runs. A failed load must therefore also take it out
    // of the window again, and the tests of bad input check that by expecting a child count of 0.
    window->AddChildBack(element);
    if (!element->Load(root)) {
      UIDeleteElement(element);
      return nullptr;
    }
    // An element of a type other than T also gives null here, but it has loaded and stays in the
    // window.
    return dynamic_cast<T*>(element);
  }

  // `count` copies of a small picture named "base:series/f0000.dds" on, numbered from `first`.
  void MakeSeries(int first, int count) {
    // The process id in the name keeps two test programs running at once out of each other's
    // folder. The member is set before the folder is made, so TearDown clears up even when a later
    // step throws.
    mSeriesRoot = fs::temp_directory_path() / ("zun_uiframe_" + std::to_string(::getpid()));
    fs::create_directories(mSeriesRoot / "series");
    const fs::path picture = fs::path(ZUN_UI_BUILD_MEDIA) / "gui/test/anim_zero/frame00.dds";
    for (int i = first; i < first + count; ++i) {
      char name[32];
      // Four digits with leading zeros, so 1 becomes "f0001.dds" and 1000 becomes "f1000.dds". The
      // tests' name format has to use the same "%04d".
      std::snprintf(name, sizeof name, "f%04d.dds", i);
      fs::copy_file(picture, mSeriesRoot / "series" / name, fs::copy_options::overwrite_existing);
    }
    // The text is kept in a member because TearDown needs the same path again to unmount it.
    mSeriesMount = BLWString((mSeriesRoot.string() + "/").c_str());
    // This joins the folders the layout fixture has already mounted as "base:". A failing ASSERT
    // returns from this helper only; the calling test goes on with the failure recorded.
    ASSERT_TRUE(BLFileSystem::Mount(u"base:", mSeriesMount.GetText()));
  }

  // One draw after `seconds` of the GUI's clock.
  void DrawAfter(UIElement* element, float seconds) {
    // The clock moves first, so the draw sees the whole step at once. With 0 seconds this is a
    // plain draw at the present time.
    clock.Advance(seconds);
    element->Draw(window->GetTransform(), 0);
  }

  UIContainer* window = nullptr;

 private:
  std::vector<std::unique_ptr<BLXmlDocument>> mDocuments;
  fs::path mSeriesRoot;
  BLWString mSeriesMount;
};

using UIMultiImages = UIFrameFixture;
using UIBitmapAnims = UIFrameFixture;

// ---------------------------------------------------------------------------------------------
// Multi-image frames

// A piece tag of the given size; `amount` < 0 leaves the amount out.
std::string UIFramePiece(const char* kind, int width, int height, int amount = -1) {
  std::string xml = std::string("<") + kind + " image=\"base:gui/white4x4.dds\" width=\"" + std::to_string(width) +
                    "\" height=\"" + std::to_string(height) + "\"";
  // An amount of 0 is written out, so an explicit 0 and a missing amount stay two different
  // inputs. They behave differently: see the fleshes in the column test.
  if (amount >= 0) xml += " amount=\"" + std::to_string(amount) + "\"";
  return xml + " />";
}

// The size goes in as ready-made attributes, such as width="200" height="50", because some tests
// need frames smaller than their own pieces.
std::string UIFrameSnippet(const std::string& tag, const std::string& runs, const std::string& size = "") {
  return "<" + tag + " id=\"frame\" x=\"100\" y=\"100\" " + size + ">" + runs + "</" + tag + ">";
}

// The tests expect positions counted from the frame's corner: the frame is placed at 100,100, yet
// a piece after a 30-wide bone is expected at 30, not at 130.
float UIFrameX(const UIElement* piece) { return piece->GetTransform().GetAbsoluteLeft(); }
float UIFrameY(const UIElement* piece) { return piece->GetTransform().GetAbsoluteTop(); }

// Each test of this class runs once per family. The parameter is the XML tag of the frame, and
// LoadFrame puts it around the same runs, so both families must lay out alike.
class UIMultiImageFamilies : public UIFrameFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  UIMultiImage* LoadFrame(const std::string& runs, const std::string& size = "") {
    return LoadSnippet<UIMultiImage>(UIFrameSnippet(GetParam(), runs, size));
  }
};

TEST_P(UIMultiImageFamilies, ATopRowSharesItsFreeLengthAndNeverShrinksBelowItsBones) {
  const std::string row = "<topRow>" + UIFramePiece("bone", 30, 20) + UIFramePiece("flesh", 10, 20, 100) +
                          UIFramePiece("bone", 30, 20) + "</topRow>";
  UIMultiImage* frame = LoadFrame(row, "width=\"200\" height=\"50\"");
  ASSERT_NE(frame, nullptr) << console.Lines().size();
  const std::vector<UIMultiImageBitmap*> top = frame->GetRun(UIMultiImage::kTopRow);
  ASSERT_EQ(top.size(), 3u);
  EXPECT_EQ(frame->GetFrameWidth(), 200.0f);
  // The bones take 30 + 30 of the 200, which leaves 140 for the only flesh. The pieces then start
  // at 0, 30 and 30 + 140 = 170.
  EXPECT_EQ(top[1]->GetWidth(), 140.0f);
  EXPECT_EQ(UIFrameX(top[1]), 30.0f);
  EXPECT_EQ(UIFrameX(top[2]), 170.0f);
  // The element covers the laid-out frame.
  EXPECT_EQ(frame->GetWidth(), 200.0f);

  // 40 is less than the two bones need, so the frame stops at 60. The flesh shrinks to 0 and the
  // second bone follows the first at 30; bones are neither squeezed nor overlapped.
  frame->Layout(40.0f, 50.0f);
  EXPECT_EQ(frame->GetFrameWidth(), 60.0f);
  EXPECT_EQ(top[1]->GetWidth(), 0.0f);
  EXPECT_EQ(UIFrameX(top[2]), 30.0f);
}

TEST_P(UIMultiImageFamilies, FleshesShareByTheirAmountsAndAFleshWithoutAmountKeepsItsSize) {
  struct Case {
    int first, second;         // amounts
    float firstW, secondW;     // their widths in a 100-wide frame between two 10-wide bones
  };
  // The two bones leave 100 - 20 = 80. Amounts 100 and 300 split it as 80 × 100/400 = 20 and 80 ×
  // 300/400 = 60. A flesh with amount 0 keeps its own 7, and these are not taken off the free
  // length first: the other flesh gets the full 80, not 73.
  const Case cases[] = {{100, 300, 20.0f, 60.0f}, {100, 100, 40.0f, 40.0f}, {100, 0, 80.0f, 7.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + "/" + std::to_string(c.second));
    const std::string row = "<bottomRow>" + UIFramePiece("bone", 10, 10) + UIFramePiece("flesh", 7, 10, c.first) +
                            UIFramePiece("flesh", 7, 10, c.second) + UIFramePiece("bone", 10, 10) + "</bottomRow>";
    UIMultiImage* frame = LoadFrame(row, "width=\"100\" height=\"40\"");
    ASSERT_NE(frame, nullptr);
    const std::vector<UIMultiImageBitmap*> bottom = frame->GetRun(UIMultiImage::kBottomRow);
    ASSERT_EQ(bottom.size(), 4u);
    EXPECT_EQ(bottom[1]->GetWidth(), c.firstW);
    EXPECT_EQ(bottom[2]->GetWidth(), c.secondW);
    EXPECT_EQ(UIFrameX(bottom[2]), 10.0f + c.firstW);
    // The bottom row sits on the frame's lower edge.
    EXPECT_EQ(UIFrameY(bottom[0]), 30.0f);
    // All cases load into the same window, so the frame of this case goes before the next one
    // comes.
    UIDeleteElement(frame);
  }
  // A negative amount counts as none.
  UIMultiImage* frame =
      LoadFrame("<topRow>" + UIFramePiece("flesh", 5, 5, 0) + "</topRow>", "width=\"50\" height=\"20\"");
  ASSERT_NE(frame, nullptr);
  // UIFramePiece takes a negative amount as "leave it out" and cannot write one, so the setter is
  // called directly. It has to store 0 for -3, which keeps negative shares out of the division of
  // the free length.
  frame->GetRun(UIMultiImage::kTopRow)[0]->SetAmount(-3.0f);
  EXPECT_EQ(frame->GetRun(UIMultiImage::kTopRow)[0]->GetAmount(), 0.0f);
}

TEST_P(UIMultiImageFamilies, ColumnsStartBelowTheRowsEndsAndTheFrameFitsTheirBones) {
  const std::string columns = "<leftColumn>" + UIFramePiece("bone", 12, 15) + UIFramePiece("flesh", 12, 5) +
                              "</leftColumn><rightColumn>" + UIFramePiece("flesh", 8, 5) + "</rightColumn>";
  // Without a top row the columns start at the top.
  UIMultiImage* bare = LoadFrame(columns, "width=\"100\" height=\"100\"");
  ASSERT_NE(bare, nullptr);
  const std::vector<UIMultiImageBitmap*> left = bare->GetRun(UIMultiImage::kLeftColumn);
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(UIFrameY(left[0]), 0.0f);
  EXPECT_EQ(UIFrameY(left[1]), 15.0f);
  // These fleshes have no amount attribute and still stretch, 100 - 15 = 85 here, unlike the
  // explicit 0 in the test before. A missing amount therefore must not be read as 0.
  EXPECT_EQ(left[1]->GetHeight(), 85.0f);
  const UIMultiImageBitmap* right = bare->GetRun(UIMultiImage::kRightColumn)[0];
  // The right column is set against the right edge by its own width, 100 - 8 = 92. With no bones
  // and no rows its flesh takes the full height of 100.
  EXPECT_EQ(UIFrameX(right), 92.0f);
  EXPECT_EQ(right->GetHeight(), 100.0f);

  // With rows: the left column between the first pieces' heights, the right one between the
  // last pieces'; the smallest height adds those to the column's bones.
  const std::string rows = "<topRow>" + UIFramePiece("bone", 12, 20) + UIFramePiece("flesh", 5, 20) +
                           UIFramePiece("bone", 8, 10) + "</topRow><bottomRow>" + UIFramePiece("bone", 12, 6) +
                           UIFramePiece("bone", 8, 4) + "</bottomRow>";
  UIMultiImage* framed = LoadFrame(rows + columns, "width=\"10\" height=\"10\"");
  ASSERT_NE(framed, nullptr);
  // The frame asks for 10 by 10 and is held at its bones. Both rows need 12 + 8 = 20; the 5-wide
  // flesh in the top row does not count. For the height the left column decides, as the right one
  // needs only 10 + 4 = 14.
  EXPECT_EQ(framed->GetSmallestWidth(), 20.0f);
  EXPECT_EQ(framed->GetSmallestHeight(), 41.0f);  // 15 + 20 + 6
  EXPECT_EQ(framed->GetFrameHeight(), 41.0f);
  framed->Layout(80.0f, 100.0f);
  const std::vector<UIMultiImageBitmap*> framedLeft = framed->GetRun(UIMultiImage::kLeftColumn);
  EXPECT_EQ(UIFrameY(framedLeft[0]), 20.0f);
  // The left column runs from the first top piece (20 high) to the first bottom piece (6 high).
  // Its bone takes another 15, so the flesh gets 59.
  EXPECT_EQ(framedLeft[1]->GetHeight(), 100.0f - 20.0f - 6.0f - 15.0f);
  const UIMultiImageBitmap* framedRight = framed->GetRun(UIMultiImage::kRightColumn)[0];
  // The right column goes by the last pieces instead, 10 high at the top and 4 at the bottom, so
  // it starts higher than the left one and its flesh is 86 high.
  EXPECT_EQ(UIFrameY(framedRight), 10.0f);
  EXPECT_EQ(framedRight->GetHeight(), 100.0f - 10.0f - 4.0f);
}

TEST_P(UIMultiImageFamilies, TheCentreTakesItsUnsetOffsetsFromTheRowsAndTheContentsGetTheirSize) {
  const std::string rows = "<topRow>" + UIFramePiece("bone", 30, 20) + UIFramePiece("flesh", 5, 20) +
                           "</topRow><bottomRow>" + UIFramePiece("bone", 9, 6) + UIFramePiece("flesh", 5, 8) +
                           "</bottomRow>";
  // Top from the first top piece's height, left from its width as a bone; bottom from the last
  // bottom piece's height, right 0 as it is flesh; a given offset stays.
  UIMultiImage* frame = LoadFrame(rows + "<background image=\"base:gui/white4x4.dds\" rightOffset=\"3\" />" +
                                      "<contents leftOffset=\"5\" rightOffset=\"7\" topOffset=\"2\" bottomOffset=\"4\" />",
                                  "width=\"100\" height=\"60\"");
  ASSERT_NE(frame, nullptr);
  UIMultiImageCenterBitmap* center = frame->GetCenter();
  ASSERT_NE(center, nullptr);
  EXPECT_EQ(center->offsets.top, 20.0f);
  EXPECT_EQ(center->offsets.left, 30.0f);
  EXPECT_EQ(center->offsets.bottom, 8.0f);
  EXPECT_EQ(center->offsets.right, 3.0f);
  EXPECT_EQ(UIFrameX(center), 30.0f);
  EXPECT_EQ(UIFrameY(center), 20.0f);
  // The offsets are taken off the frame on both sides: 100 - 30 - 3 = 67 wide and 60 - 20 - 8 = 32
  // high.
  EXPECT_EQ(center->GetWidth(), 67.0f);
  EXPECT_EQ(center->GetHeight(), 32.0f);

  UIMultiImageContents* contents = frame->GetContents();
  ASSERT_NE(contents, nullptr);
  // The contents use their own four offsets, not those of the centre: 100 - 5 - 7 = 88 and 60 - 2
  // - 4 = 54.
  EXPECT_EQ(frame->GetContentsWidth(), 88.0f);
  EXPECT_EQ(frame->GetContentsHeight(), 54.0f);
  // This goes the other way, from the contents to the frame: the offsets are added back, 150 + 12
  // = 162 and 70 + 6 = 76, and the contents end up with just the size asked for.
  frame->SetContentsSize(150.0f, 70.0f);
  EXPECT_EQ(frame->GetFrameWidth(), 162.0f);
  EXPECT_EQ(frame->GetFrameHeight(), 76.0f);
  EXPECT_EQ(contents->GetWidth(), 150.0f);
  EXPECT_EQ(contents->GetHeight(), 70.0f);
  EXPECT_EQ(UIFrameX(contents), 5.0f);
  // The contents lie over every piece.
  EXPECT_EQ(frame->GetFirstChild(), contents);
}

TEST_P(UIMultiImageFamilies, PiecesAreMadeByTheFrameFamilysOwnTypeNames) {
  // The game's frame type ends in a capital "BG" while its pieces begin with "UITrvWindowBg". The
  // comparisons below are case-sensitive and depend on that difference.
  const bool game = std::string(GetParam()) == "TrvWindowBG";
  UIMultiImage* frame = LoadFrame("<topRow>" + UIFramePiece("bone", 4, 4) + "</topRow><leftColumn>" +
                                      UIFramePiece("flesh", 4, 4) + "</leftColumn>" +
                                      "<background image=\"base:gui/white4x4.dds\" /><contents />",
                                  "width=\"20\" height=\"20\"");
  ASSERT_NE(frame, nullptr);
  EXPECT_STREQ(frame->GetTypeName(), game ? "UITrvWindowBG" : "UIMultiImage");
  // One top piece, one left piece, the centre and the contents: the runs add no element of their
  // own between the frame and its pieces.
  ASSERT_EQ(frame->GetChildCount(), 4);
  for (int i = 0; i < frame->GetChildCount(); ++i) {
    const std::string type = frame->GetChild(i)->GetTypeNameOrClass();
    // rfind with position 0 can match only at the start, so this asks whether the type name begins
    // with the family's prefix.
    EXPECT_EQ(type.rfind(game ? "UITrvWindowBg" : "UIMultiImage", 0), 0u) << type;
  }
  EXPECT_STREQ(frame->GetRun(UIMultiImage::kTopRow)[0]->GetTypeNameOrClass(),
               game ? "UITrvWindowBgBitmap" : "UIMultiImageBitmap");
  EXPECT_STREQ(frame->GetCenter()->GetTypeNameOrClass(), game ? "UITrvWindowBgCenterBitmap" : "UIMultiImageCenterBitmap");
  EXPECT_STREQ(frame->GetContents()->GetTypeNameOrClass(), game ? "UITrvWindowBgContents" : "UIMultiImageContents");
  // Bones keep their picture's size, fleshes stretch it; both snap.
  EXPECT_EQ(frame->GetRun(UIMultiImage::kTopRow)[0]->GetKind(), UIMultiImageBitmap::kBone);
  // The kind comes from the tag, "bone" or "flesh", in either family.
  EXPECT_EQ(frame->GetRun(UIMultiImage::kLeftColumn)[0]->GetKind(), UIMultiImageBitmap::kFlesh);
}

TEST_P(UIMultiImageFamilies, BadPiecesFailTheFrame) {
  struct Case {
    std::string runs;
    std::string line;  // the line the loader writes
  };
  // In turn: an unknown tag in a run, a run inside a run, an unknown run, and a piece calling a
  // define that does not exist. One bad piece is enough to lose the whole frame.
  const Case cases[] = {
      {"<topRow><skin /></topRow>", "?Invalid node 'skin'"},
      {"<topRow><bottomRow>" + UIFramePiece("bone", 4, 4) + "</bottomRow></topRow>", "?Invalid node 'bottomRow'"},
      {"<middleRow>" + UIFramePiece("bone", 4, 4) + "</middleRow>", "?Invalid node 'middleRow'"},
      {"<topRow><bone call=\"nothing\" /></topRow>", "?Unknown define 'nothing'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.runs);
    console.Clear();
    EXPECT_EQ(LoadFrame(c.runs, "width=\"20\" height=\"20\""), nullptr);
    const std::vector<std::string> lines = console.Lines();
    ASSERT_FALSE(lines.empty());
    // The beginning of the first line is all that is compared, since the loader's lines go on to
    // name the element and its type, which differ between the families.
    EXPECT_EQ(lines.front().rfind(c.line, 0), 0u) << lines.front();
  }
  // LoadSnippet deletes each frame that fails, so none of the four cases may leave a child behind.
  EXPECT_EQ(window->GetChildCount(), 0);
}

// The values are the tags as a layout writes them, without the "UI" of the type names.
INSTANTIATE_TEST_SUITE_P(BothFamilies, UIMultiImageFamilies, ::testing::Values("MultiImage", "TrvWindowBG"));

TEST_F(UIMultiImages, AllFiveFrameworkTypesAreRegisteredByTheManager) {
  for (const char* type : {"UIMultiImage", "UIMultiImageContents", "UIMultiImageCenterBitmap", "UIMultiImageBitmap",
                           "UIBitmapAnim"}) {
    // These elements never get a parent, so the test has to delete each one itself.
    UIElement* element = manager->CreateElement(type);
    ASSERT_NE(element, nullptr) << type;
    EXPECT_STREQ(element->GetTypeNameOrClass(), type);
    UIDeleteElement(element);
  }
}

// ---------------------------------------------------------------------------------------------
// Bitmap animations

std::string UIAnimSnippet(const std::string& attributes) {
  // Neither a name format nor a rate is filled in, so the failure cases can leave out either of
  // them.
  return "<BitmapAnim id=\"anim\" x=\"10\" y=\"10\" width=\"32\" height=\"32\" " + attributes + " />";
}

TEST_F(UIBitmapAnims, TheSeriesStartsAtZeroOrOneAndEndsAtTheFirstGap) {
  struct Case {
    const char* format;
    int frames;
  };
  // Numbering may begin at 0 or at 1. In the third folder the count is that of the run before its
  // first missing number.
  const Case cases[] = {{"base:gui/test/anim/frame%02d.dds", 8},
                        {"base:gui/test/anim_zero/frame%02d.dds", 9},
                        {"base:gui/test/anim_gap/frame%02d.dds", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    auto* anim = LoadSnippet<UIBitmapAnim>(UIAnimSnippet(std::string("fps=\"4\" nameformat=\"") + c.format + "\""));
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->GetFrameCount(), c.frames);
    // Each frame its own picture, the first one shown.
    EXPECT_NE(anim->GetFrame(0), anim->GetFrame(1));
    EXPECT_EQ(anim->GetBitmap(), anim->GetFrame(0));
    UIDeleteElement(anim);
  }
  // The end of a series is found by meeting a number without a file. That is the normal case and
  // must not print anything.
  EXPECT_TRUE(console.Lines().empty());
}

TEST_F(UIBitmapAnims, TheRateGivesTheDurationAndTheDurationTheRate) {
  MakeSeries(1, 10);
  struct Case {
    const char* attributes;
    float fps, duration;
  };
  // With ten frames, 5 per second last 10 / 5 = 2 seconds, and half a second needs 10 / 0.5 = 20
  // per second. When both are given the rate wins: the 9 is dropped and the duration is 2 again.
  const Case cases[] = {{"fps=\"5\"", 5.0f, 2.0f}, {"duration=\"0.5\"", 20.0f, 0.5f}, {"fps=\"5\" duration=\"9\"", 5.0f, 2.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    auto* anim = LoadSnippet<UIBitmapAnim>(UIAnimSnippet(std::string("nameformat=\"base:series/f%04d.dds\" ") + c.attributes));
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->GetFrameCount(), 10);
    EXPECT_FLOAT_EQ(anim->GetFps(), c.fps);
    EXPECT_FLOAT_EQ(anim->GetDuration(), c.duration);
    UIDeleteElement(anim);
  }
}

TEST_F(UIBitmapAnims, PassesLoopsAndTheLastFrame) {
  // Three frames at 4 per second, a draw every quarter second: the frames shown after each.
  struct Case {
    const char* attributes;
    std::vector<int> shown;
    bool finished;
  };
  // One draw is one step, 0.25 × 4 = 1. With two loops the fifth draw shows the last frame of the
  // second pass, and the sixth stays on 2 instead of going back to 0. loop="false" means a single
  // pass, even next to maxloops="3".
  const Case cases[] = {
      {"", {1, 2, 0, 1, 2, 0, 1, 2}, false},
      {"maxloops=\"2\"", {1, 2, 0, 1, 2, 2, 2, 2}, true},
      {"loop=\"false\"", {1, 2, 2, 2, 2, 2, 2, 2}, true},
      {"loop=\"false\" maxloops=\"3\"", {1, 2, 2, 2, 2, 2, 2, 2}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    auto* anim = LoadSnippet<UIBitmapAnim>(
        UIAnimSnippet(std::string("nameformat=\"base:gui/test/anim_gap/frame%02d.dds\" fps=\"4\" ") + c.attributes));
    ASSERT_NE(anim, nullptr);
    // The first draw starts playing without a step.
    DrawAfter(anim, 5.0f);
    // Had the 5 seconds before this draw counted, they would be 20 steps and the frame 20 mod 3 =
    // 2. Time runs from the first draw, so the frame is still 0.
    EXPECT_TRUE(anim->IsPlaying());
    EXPECT_EQ(anim->GetCurrentFrame(), 0);
    std::vector<int> shown;
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
      DrawAfter(anim, 0.25f);
      shown.push_back(anim->GetCurrentFrame());
      EXPECT_EQ(anim->GetBitmap(), anim->GetFrame(anim->GetCurrentFrame()));
    }
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(anim->IsFinished(), c.finished);
    UIDeleteElement(anim);
  }
}

TEST_F(UIBitmapAnims, ALongPauseLandsOnTheSameFrameAsItsRemainder) {
  auto* anim = LoadSnippet<UIBitmapAnim>(UIAnimSnippet("nameformat=\"base:gui/test/anim/frame%02d.dds\" fps=\"4\""));
  ASSERT_NE(anim, nullptr);
  DrawAfter(anim, 0.0f);
  // 4 × 1000000.75 steps; 3 past whole passes of 8.
  DrawAfter(anim, 1000000.75f);
  // 4000003 is 500000 × 8 + 3. Both this number and 1000000.75 can be held exactly by a float, so
  // the expected 3 does not hang on rounding.
  EXPECT_EQ(anim->GetCurrentFrame(), 3);
  EXPECT_FALSE(anim->IsFinished());
}

TEST_F(UIBitmapAnims, HidingRestartsAPlayingAnimationButNeverReplaysAFinishedOne) {
  // loop="no" is taken as false, the same as "false" in the test of passes.
  auto* anim = LoadSnippet<UIBitmapAnim>(UIAnimSnippet("nameformat=\"base:gui/test/anim_gap/frame%02d.dds\" fps=\"4\" loop=\"no\""));
  ASSERT_NE(anim, nullptr);
  DrawAfter(anim, 0.0f);
  DrawAfter(anim, 0.25f);
  EXPECT_EQ(anim->GetCurrentFrame(), 1);
  // Hiding stops the animation, so the next draw counts as a first one again: it shows frame 0 and
  // swallows its 0.25 seconds. Without the restart it would show frame 2.
  anim->OnHidden();
  EXPECT_FALSE(anim->IsPlaying());
  DrawAfter(anim, 0.25f);
  EXPECT_EQ(anim->GetCurrentFrame(), 0);

  // Ten seconds are 40 steps, far past the single pass; the animation holds its last frame.
  DrawAfter(anim, 10.0f);
  ASSERT_TRUE(anim->IsFinished());
  EXPECT_EQ(anim->GetCurrentFrame(), 2);
  // For a finished animation hiding is no restart. The four draws that follow would otherwise
  // begin the pass anew and leave frame 2.
  anim->OnHidden();
  for (int i = 0; i < 4; ++i) {
    DrawAfter(anim, 0.25f);
    EXPECT_EQ(anim->GetCurrentFrame(), 2);
    EXPECT_EQ(anim->GetBitmap(), anim->GetFrame(2));
  }
  EXPECT_TRUE(anim->IsFinished());

  // The manager's reset restarts it from the first frame.
  manager->ResetAnimations();
  EXPECT_FALSE(anim->IsFinished());
  EXPECT_EQ(anim->GetCurrentFrame(), 0);
  EXPECT_EQ(anim->GetBitmap(), anim->GetFrame(0));
  // Unlike the draw after hiding, the first draw after the reset already takes a step, so the time
  // since the reset counts.
  DrawAfter(anim, 0.25f);
  EXPECT_EQ(anim->GetCurrentFrame(), 1);
}

TEST_F(UIBitmapAnims, LoadingFailsWithoutFramesOrRateAndOnABadNameFormat) {
  struct Case {
    std::string attributes;
    std::string line;  // the line written, empty for none
  };
  const std::string bad = "?UIBitmapAnim 'anim': Invalid nameformat '";
  // The first four fail without a line: no files, no format, no rate, and a rate and duration that
  // are not positive. The others have a usable rate and fail on the format alone: no conversion, a
  // wrong one, two of them, a precision, a length modifier, a width of 1000 and a lone "%" at the
  // end.
  const Case cases[] = {
      {"fps=\"4\" nameformat=\"base:gui/test/none/frame%02d.dds\"", ""},
      {"fps=\"4\"", ""},
      {"nameformat=\"base:gui/test/anim/frame%02d.dds\"", ""},
      {"nameformat=\"base:gui/test/anim/frame%02d.dds\" fps=\"0\" duration=\"-1\"", ""},
      {"fps=\"4\" nameformat=\"base:gui/test/anim/frame01.dds\"", bad + "base:gui/test/anim/frame01.dds'"},
      {"fps=\"4\" nameformat=\"%s.dds\"", bad + "%s.dds'"},
      {"fps=\"4\" nameformat=\"%d%d.dds\"", bad + "%d%d.dds'"},
      {"fps=\"4\" nameformat=\"f%.3d.dds\"", bad + "f%.3d.dds'"},
      {"fps=\"4\" nameformat=\"f%ld.dds\"", bad + "f%ld.dds'"},
      {"fps=\"4\" nameformat=\"f%1000d.dds\"", bad + "f%1000d.dds'"},
      {"fps=\"4\" nameformat=\"f%d.dds%\"", bad + "f%d.dds%'"},
      {"fps=\"4\" nameformat=\"f%n.dds\"", bad + "f%n.dds'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    console.Clear();
    EXPECT_EQ(LoadSnippet<UIBitmapAnim>(UIAnimSnippet(c.attributes)), nullptr);
    const std::vector<std::string> lines = console.Lines();
    if (c.line.empty()) {
      // The streamed lines.front() is evaluated only when the expectation fails, and then there is
      // a line to read.
      EXPECT_TRUE(lines.empty()) << lines.front();
    } else {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0], c.line);
    }
  }
  EXPECT_EQ(window->GetChildCount(), 0);
}

TEST_F(UIBitmapAnims, TheNameFormatTakesOneIntegerWithFlagsAndWidth) {
  struct Case {
    const char16_t* format;
    int index;
    const char16_t* name;
  };
  // "%%" becomes a single "%" and takes no number. The bar in the third format makes the padding
  // visible: 5 in a left-aligned width of 3 is followed by two spaces. 255 as "%x" gives "ff".
  const Case cases[] = {{u"f%03d.dds", 7, u"f007.dds"},
                        {u"100%%_%d.dds", 12, u"100%_12.dds"},
                        {u"%-3i|", 5, u"5  |"},
                        {u"x%x/%%", 255, u"xff/%"},
                        {u"f%u", 0, u"f0"}};
  for (const Case& c : cases) {
    UIBitmapAnimNameFormat format;
    ASSERT_TRUE(UIBitmapAnimParseNameFormat(c.format, format)) << BLWString(c.format).ToNarrow().GetText();
    EXPECT_EQ(format.Name(c.index), BLWString(c.name)) << format.Name(c.index).ToNarrow().GetText();
  }
  UIBitmapAnimNameFormat format;
  // A null format is refused rather than read. "%%" is refused too, as it has no place for the
  // number and each frame would get the same name.
  EXPECT_FALSE(UIBitmapAnimParseNameFormat(nullptr, format));
  EXPECT_FALSE(UIBitmapAnimParseNameFormat(u"%%", format));
}

TEST_F(UIBitmapAnims, ASeriesStopsAt999Frames) {
  // Numbers 0 to 1000 without a gap, so it is the limit that ends the series and not a missing
  // file.
  MakeSeries(0, 1001);
  auto* anim = LoadSnippet<UIBitmapAnim>(UIAnimSnippet("nameformat=\"base:series/f%04d.dds\" fps=\"30\""));
  ASSERT_NE(anim, nullptr);
  EXPECT_EQ(anim->GetFrameCount(), UIBitmapAnim::kMaxFrames);
  // The limit is pinned as a number as well. If it is raised, the series above must grow with it,
  // or the files will run out before the limit is reached.
  EXPECT_EQ(UIBitmapAnim::kMaxFrames, 999);
}

}  // namespace
