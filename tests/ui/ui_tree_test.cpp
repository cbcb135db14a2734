// The element tree: transforms and clipping, layout values, animations and stacking.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "tests/ui/ui_tree_fixture.h"
#include "ui/values.h"

namespace {

using UITransforms = UITreeFixture;
using UIAnimations = UITreeFixture;
using UIStacking = UITreeFixture;

// GetPosition writes both coordinates through references, so this keeps x and drops y, letting a
// check read the drawn left edge in one expression.
float UITreeBitmapX(const ScreenBitmap& bitmap) {
  float x = 0, y = 0;
  bitmap.GetPosition(x, y);
  return x;
}
// The drawn size is what remains after clipping, so a quad cut by its container reports less than
// the width it was given.
float UITreeBitmapWidth(const ScreenBitmap& bitmap) {
  float w = 0, h = 0;
  bitmap.GetDrawSize(w, h);
  return w;
}

// ---------------------------------------------------------------------------------------------
// Transforms

TEST_F(UITransforms, ChildrenAreClippedToTheirContainer) {
  UIContainer* box = OpenContainer(100, 100, 200, 100);
  auto* inside = new UITreeQuad();
  inside->SetRect(0, 0, 100, 50);
  inside->SetX(150, false, true);  // offset 150: reaches 50 past the right edge
  auto* outside = new UITreeQuad();
  outside->SetRect(0, 0, 40, 40);
  outside->SetX(250, false, true);
  box->AddChildBack(inside);
  box->AddChildBack(outside);
  // The box covers x 100 to 300. The inside quad starts at 100 + 150 = 250 and would end at 350,
  // so the 50 units up to 300 are left. The outside quad starts at 350, past the edge. The
  // positions exist only once a frame has drawn the quads.
  Frame();
  ASSERT_TRUE(inside->bitmap->IsVisible());
  EXPECT_FLOAT_EQ(UITreeBitmapX(*inside->bitmap), 250.0f);
  EXPECT_FLOAT_EQ(UITreeBitmapWidth(*inside->bitmap), 50.0f);
  EXPECT_FALSE(outside->bitmap->IsVisible()) << "a quad wholly outside its container is hidden";
}

TEST_F(UITransforms, AChildOutsideItsParentIsNotHit) {
  UIContainer* box = OpenContainer(100, 100, 100, 100);
  auto* child = new UITreeButton();
  child->SetRect(0, 0, 100, 100);
  // The box covers x 100 to 200 and the child 150 to 250. The point 160 lies in both, while 220
  // lies in the child alone, so the second hover tells clipping by the parent from a plain
  // rectangle test.
  child->SetX(50, false, true);  // half of it lies right of the box
  box->AddChildBack(child);
  // UpdateHover is called directly and no frame runs first, so the hit test works from the tree's
  // rectangles and not from anything drawn.
  manager->UpdateHover(160, 150);
  EXPECT_EQ(manager->GetFocus(), child);
  manager->UpdateHover(220, 150);  // inside the child's own rectangle, outside the box
  EXPECT_EQ(manager->GetFocus(), nullptr);
  EXPECT_EQ(manager->GetElementUnderCursor(), nullptr);
  // A point inside the box but outside every child hits nothing either.
  manager->UpdateHover(110, 150);
  EXPECT_EQ(manager->GetElementUnderCursor(), nullptr);
}

TEST_F(UITransforms, AZeroWidthContainerTellsOnHiddenOnce) {
  UIContainer* box = OpenContainer(0, 0, 200, 200);
  auto* quad = new UITreeQuad();
  quad->SetRect(0, 0, 10, 10);
  box->AddChildBack(quad);
  Frame();
  EXPECT_TRUE(quad->bitmap->IsVisible());
  box->SetWidth(0);
  // Three frames at zero width must give one OnHidden call. The notice marks the change from drawn
  // to not drawn and is not repeated while the element stays hidden.
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(quad->hidden, 1);
  EXPECT_FALSE(quad->bitmap->IsVisible());
  // A frame at full width draws the quad again, which makes the next collapse count as a new
  // change: hidden goes from 1 to 2.
  box->SetWidth(200);
  Frame();
  box->SetWidth(0);
  Frame();
  EXPECT_EQ(quad->hidden, 2) << "hidden again once after being drawn again";
}

TEST_F(UITransforms, UnsetSizeCoversMoreThanAnyWindow) {
  UITreeQuad quad;
  EXPECT_TRUE(quad.SetDefaults());
  // The defaults are 2000 units more than the fixture's window on each axis: 1024 + 2000 and 768 +
  // 2000. A size that was set beforehand is kept, as the 5 x 6 quad shows.
  EXPECT_EQ(quad.GetWidth(), 3024.0f);
  EXPECT_EQ(quad.GetHeight(), 2768.0f);
  UITreeQuad sized;
  sized.SetSize(5, 6);
  sized.SetDefaults();
  EXPECT_EQ(sized.GetWidth(), 5.0f);
  EXPECT_EQ(sized.GetHeight(), 6.0f);
}

// In a 1920 x 1080 window the logical screen (1024 units at 1.40625) leaves bands of 170.67
// units beside it. A window kept to a screen edge moves into the band beside that edge, what it
// holds with it, and the logical screen that clips them moves as far; on the axis without bands
// nothing moves.
TEST_F(UITransforms, AWindowKeptToAScreenEdgeStandsAtTheWindowsEdgeAndIsClippedThere) {
  SetWindow(1920, 1080);
  // The scale 1.40625 is 1080 / 768, so the height fits exactly. The width is 1920 / 1.40625 =
  // 1365.33 units, of which 341.33 lie outside the logical 1024, half on each side.
  const float side = (1920.0f / 1.40625f - 1024.0f) / 2.0f;
  struct Case {
    const char* name;
    int edgeX, edgeY;
    float x;
    float drawnX, drawnWidth;
  };
  // A window at 1000 that is 200 wide would end at 1200, so the clip at 1024 leaves 24. Kept to
  // the right edge, both the window and the clip move by 170.67, to 1170.67 and 1194.67, and again
  // 24 units remain.
  const Case cases[] = {
      {"no edge", kUIEdgeNone, kUIEdgeNone, 824.0f, 824.0f, 200.0f},
      {"the right edge", kUIEdgeMax, kUIEdgeNone, 824.0f, 824.0f + side, 200.0f},
      {"the left edge", kUIEdgeMin, kUIEdgeNone, 0.0f, -side, 200.0f},
      {"the bottom edge, where no band lies", kUIEdgeNone, kUIEdgeMax, 824.0f, 824.0f, 200.0f},
      {"slid partly off the logical screen", kUIEdgeNone, kUIEdgeNone, 1000.0f, 1000.0f, 24.0f},
      {"slid partly off the window's right edge", kUIEdgeMax, kUIEdgeNone, 1000.0f, 1000.0f + side, 24.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UIContainer* window = OpenContainer(c.x, 300, 200, 100);
    window->SetScreenEdges(c.edgeX, c.edgeY);
    auto* quad = new UITreeQuad();
    quad->SetRect(0, 0, 200, 100);
    window->AddChildBack(quad);
    Frame();
    ASSERT_TRUE(quad->bitmap->IsVisible());
    float x = 0.0f, y = 0.0f;
    quad->bitmap->GetPosition(x, y);
    EXPECT_NEAR(x, c.drawnX, 0.01f);
    EXPECT_NEAR(y, 300.0f, 0.01f);
    EXPECT_NEAR(UITreeBitmapWidth(*quad->bitmap), c.drawnWidth, 0.01f);
    // Each case's window is closed and then deleted before the next one opens, so no earlier
    // window is left to overlap it.
    window->Close();
    delete window;
  }
  // A button of a window kept to the right edge is hit where it is drawn, in the band.
  UIContainer* window = OpenContainer(824, 300, 200, 100);
  window->SetScreenEdges(kUIEdgeMax, kUIEdgeNone);
  auto* button = new UITreeButton();
  button->SetRect(0, 0, 200, 100);
  window->AddChildBack(button);
  Frame();
  // The button is drawn from 994.67 to 1194.67, so 1100 hits it although it lies beyond the
  // logical 1024. The point 900 would be inside the unmoved rectangle, 824 to 1024, and has to
  // miss.
  manager->UpdateHover(1100.0f, 350.0f);
  EXPECT_EQ(manager->GetFocus(), button);
  manager->UpdateHover(900.0f, 350.0f);
  EXPECT_EQ(manager->GetFocus(), nullptr);
}

TEST_F(UITransforms, XIsAnAnchorOnTheScreenAndAnOffsetInsideASmallerParent) {
  struct Case {
    float parentWidth, parentHeight;
    float anchor, offset;
  };
  // The same x="100" goes to a different field depending on the parent's size: the anchor when the
  // parent is as large as the screen, the offset when it is smaller. The child therefore has to be
  // added to its parent before the attribute is processed.
  for (const Case& c : {Case{1024, 768, 100, 0}, Case{300, 200, 0, 100}}) {
    UIContainer parent;
    parent.SetRect(0, 0, c.parentWidth, c.parentHeight);
    auto* child = new UITreeQuad();
    parent.AddChildBack(child);
    ASSERT_TRUE(child->ProcessAttribute(UILoadContext(), "x", u"100"));
    EXPECT_EQ(child->GetTransform().mAnchorX, c.anchor) << c.parentWidth;
    EXPECT_EQ(child->GetTransform().mOffsetX, c.offset) << c.parentWidth;
  }
}

TEST_F(UITransforms, AlignmentWords) {
  struct Case {
    const char16_t* word;
    int alignment;
    float x, width;  // inside a 300 wide parent, for an element 100 wide
  };
  // With 300 units for an element of 100, the right alignment starts at 300 - 100 = 200 and the
  // centre at (300 - 100) / 2 = 100. Fit ignores the element's own width and takes all 300. A word
  // that is not known is read as centre.
  const Case cases[] = {
      {u"fit", kUIAlignFit, 0, 300},    {u"Left", kUIAlignMin, 0, 100},  {u"min", kUIAlignMin, 0, 100},
      {u"right", kUIAlignMax, 200, 100}, {u"middle", kUIAlignCenter, 100, 100},
      {u"sideways", kUIAlignCenter, 100, 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UIParseAlignment(c.word), c.alignment);
    UIContainer parent;
    parent.SetRect(0, 0, 300, 200);
    // The parent stands at 10, so the absolute left edge includes the parent's position. The check
    // subtracts 10 to get back to x inside the parent.
    parent.SetPosition(10, 10);
    auto* child = new UITreeQuad();
    parent.AddChildBack(child);
    child->SetSize(100, 50);
    ASSERT_TRUE(child->ProcessAttribute(UILoadContext(), "adjustToParent", u"true"));
    ASSERT_TRUE(child->ProcessAttribute(UILoadContext(), "alignH", c.word));
    child->SetDefaults();
    UITransform absolute;
    child->GetAbsoluteTransform(absolute);
    EXPECT_FLOAT_EQ(absolute.GetAbsoluteLeft() - 10.0f, c.x) << BLWString(c.word).ToNarrow().GetText();
    EXPECT_FLOAT_EQ(child->GetWidth(), c.width) << BLWString(c.word).ToNarrow().GetText();
  }
  EXPECT_STREQ(UIAlignmentName(kUIAlignFit), "fit");
  // The value 7 is named "center" too, the same answer an unknown word gets from the parser.
  EXPECT_STREQ(UIAlignmentName(7), "center");
}

TEST_F(UITransforms, ValueForms) {
  // Parsing stops at the unit, so "12.5px" gives 12.5, and text without a number gives 0.
  EXPECT_FLOAT_EQ(UIParseFloat(u"12.5px"), 12.5f);
  EXPECT_FLOAT_EQ(UIParseFloat(u"none"), 0.0f);
  EXPECT_TRUE(UIParseBool(u"Yes"));
  EXPECT_FALSE(UIParseBool(u"off"));
  console.Clear();
  UITreeQuad quad;
  // An unreadable boolean is still an accepted attribute: the call answers true, the value counts
  // as false and a line is printed. The console was cleared before so that the line can come from
  // here alone.
  ASSERT_TRUE(quad.ProcessAttribute(UILoadContext(), "sleeping", u"maybe"));
  EXPECT_FALSE(quad.IsSleeping());
  EXPECT_TRUE(console.Printed("!Invalid boolean value 'maybe'"));
  // The form is red, green and blue in hexadecimal with an optional alpha after the colon: ff is
  // 255, 80 is 128, 00 is 0 and 7f is 127. Without the alpha part the colour is opaque.
  const BLColor color = UIParseColor(u"ff8000:7f");
  EXPECT_EQ(color, BLColor(255, 128, 0, 127));
  EXPECT_EQ(UIParseColor(u"0000ff"), BLColor(0, 0, 255, 255));
}

// ---------------------------------------------------------------------------------------------
// Animations

TEST_F(UIAnimations, FadesClampTheirEndsAndNeedADuration) {
  UITreeQuad quad;
  // The arguments are from, to, duration and delay, the times in milliseconds. With no duration
  // neither end is applied: the alpha stays at 255 even though the fade would start from 0.
  quad.StartFade(0, 1, 0, 0);
  EXPECT_FALSE(quad.IsFading());
  EXPECT_EQ(quad.GetColor().a, 255) << "no duration: the colour does not change";

  quad.StartFade(1.5f, -2.0f, 500, 0);  // from 1 to 0 in 0.5 s
  EXPECT_EQ(quad.GetColor().a, 255);
  clock.Advance(0.25f);
  quad.Update();
  // After 250 of 500 ms the alpha is half of 255, that is 127.5, hence the tolerance of 1 for
  // either rounding.
  EXPECT_NEAR(quad.GetColor().a, 127, 1);
  EXPECT_TRUE(quad.IsFading());
  clock.Advance(0.25f);
  quad.Update();
  EXPECT_EQ(quad.GetColor().a, 0);
  EXPECT_FALSE(quad.IsFading());
}

TEST_F(UIAnimations, SlidesEndAtTheirTargetAndWaitForTheirDelay) {
  UITreeQuad quad;
  // A slide whose start and target are equal does not run, but it still puts the element at its
  // target. The slide without a duration below lands at once too.
  quad.StartSlide(40, 40, 100, 0);
  EXPECT_FALSE(quad.IsSliding());
  EXPECT_EQ(quad.GetTransform().mOffsetX, 40.0f);
  quad.StartSlide(100, 100, 0, 0);
  EXPECT_EQ(quad.GetTransform().mOffsetX, 100.0f);

  quad.StartSlide(0, 100, 100, 50);  // 100 units in 100 ms after 50 ms
  clock.Advance(0.05f);
  quad.Update();
  EXPECT_EQ(quad.GetTransform().mOffsetX, 0.0f) << "the delay is used up first";
  // The 50 ms delay is gone, so these 50 ms are half of the 100 ms slide and give 50 of 100 units.
  // The following 200 ms are far more than the slide has left.
  clock.Advance(0.05f);
  quad.Update();
  EXPECT_NEAR(quad.GetTransform().mOffsetX, 50.0f, 0.01f);
  clock.Advance(0.2f);
  quad.Update();
  EXPECT_EQ(quad.GetTransform().mOffsetX, 100.0f) << "an overshoot stops at the target";
  EXPECT_FALSE(quad.IsSliding());
}

TEST_F(UIAnimations, SizeChangesRestoreTheOffsetAtTheEnd) {
  UITreeQuad quad;
  quad.SetRect(0, 0, 10, 10);
  quad.GetTransform().mOffsetX = 7;
  quad.StartWidthChange(10, 110, 100, 0, false);
  clock.Advance(0.05f);
  quad.Update();
  // Half of the 100 ms has passed, so the width is 10 + 100 / 2 = 60. The next step brings the
  // total to 110 ms, and the width stops at 110 instead of growing past it.
  EXPECT_NEAR(quad.GetWidth(), 60.0f, 0.01f);
  clock.Advance(0.06f);
  quad.Update();
  EXPECT_EQ(quad.GetWidth(), 110.0f);
  EXPECT_EQ(quad.GetTransform().mOffsetX, 7.0f);
  EXPECT_FALSE(quad.IsResizing());
}

TEST_F(UIAnimations, ASleepingElementAnimatesButIsNeitherDrawnNorHit) {
  UIContainer* box = OpenContainer(0, 0, 1024, 768);
  auto* quad = new UITreeQuad();
  quad->SetRect(0, 0, 100, 100);
  box->AddChildBack(quad);
  quad->Sleep();
  // Sleep calls OnHidden at once, before any frame has run and although the quad was never drawn.
  EXPECT_EQ(quad->hidden, 1);
  quad->StartFade(1, 0, 100, 0);
  Frame(0.05f);
  EXPECT_EQ(quad->updates, 1);
  EXPECT_NEAR(quad->GetColor().a, 127, 1);
  EXPECT_EQ(quad->draws, 0);
  manager->UpdateHover(50, 50);
  EXPECT_EQ(manager->GetElementUnderCursor(), nullptr);
  quad->WakeUp();
  // The 100 ms fade has run its time by the end of this frame, yet the quad is drawn and hit
  // again. Being awake decides that, not the alpha.
  Frame(0.05f);
  EXPECT_EQ(quad->draws, 1);
  manager->UpdateHover(50, 50);
  EXPECT_EQ(manager->GetElementUnderCursor(), quad);
}

// ---------------------------------------------------------------------------------------------
// Stacking

TEST_F(UIStacking, TheEarlierOverlappingSiblingIsOnTopAndTakesTheClick) {
  UIContainer* window = OpenContainer(0, 0, 1024, 768);
  auto* first = new UITreeButton();
  auto* second = new UITreeButton();
  for (UITreeButton* button : {first, second}) {
    button->SetRect(0, 0, 100, 40);
    window->AddChildBack(button);  // the layout's order: the first one on top
  }
  // The first button covers x 0 to 100 and the second 50 to 150, so the click at 75 lies in both
  // and stacking alone decides who gets it.
  second->SetX(50, false, true);
  Frame();
  // The lower order is the one on top. The first button gets the very first order, which shows
  // that the plain container around it uses none for itself.
  EXPECT_EQ(first->drawnOrder, kUIFirstOrder);
  EXPECT_EQ(second->drawnOrder, kUIFirstOrder + 1);
  MoveTo(75, 20);
  // The cursor and the button are set on the back end before the frame, because the devices are
  // polled at its start and the GUI's step then acts on what they report.
  Button(0, true);
  Frame();
  EXPECT_EQ(manager->GetFocus(), first);
  EXPECT_EQ(first->calls, std::vector<std::string>{"left"});
  EXPECT_TRUE(second->calls.empty());
  UIEvent event;
  event.code = kUIEventClick;
  // The test button consumes an event only when it is itself the sender, so the true answer from
  // SendEvent shows that the event reached the first button.
  event.sender = first;
  EXPECT_TRUE(manager->SendEvent(event));
  // The focus highlighted it first (a state change, event 9).
  EXPECT_EQ(first->events, (std::vector<int>{kUIEventStateChanged, kUIEventClick}));

  // Open on an element that has siblings puts it above them.
  auto* opened = new UITreeButton();
  opened->SetRect(0, 0, 100, 40);
  opened->Open(window);
  EXPECT_EQ(window->GetFirstChild(), opened);
  // The button was still held down from the click above. Releasing it and running a frame lets the
  // manager see the release while the elements still exist.
  Button(0, false);
  Frame();
}

}  // namespace
