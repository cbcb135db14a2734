// The UI manager's frame step, focus, tab navigation, pages, tooltips and deletions; the action
// dispatcher; the mapping of the logical screen into the window.
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/overlay/overlay.h"
#include "tests/ui/ui_tree_fixture.h"
#include "ui/action_dispatcher.h"

namespace {

using UIManagerSteps = UITreeFixture;
using UIDispatcher = UITreeFixture;

// A root element that refuses to leave: its Close does nothing.
class UIManagerStubborn : public UITreeQuad {
 public:
  // Leaves the element attached to its parent, so whoever calls this must cope with a root child
  // that is still there afterwards.
  void Close() override { ++closes; }
  int closes = 0;
};

// Deletes another element of the tree during its update.
class UIManagerDeleter : public UITreeQuad {
 public:
  // The request is made in the middle of the tree's update, when the victim may still be waiting
  // for its own turn. Clearing the pointer afterwards keeps the next frame from deleting the same
  // element twice.
  void Update() override {
    UITreeQuad::Update();
    if (victim != nullptr) UIDeleteElement(victim);
    victim = nullptr;
  }
  UIElement* victim = nullptr;
};

// A context that counts what reaches it.
class UIManagerCountingContext final : public ActionContext {
 public:
  explicit UIManagerCountingContext(const char* name) : ActionContext(name, "count") {}
  // Records id and value in the order of arrival, so a test can check both how often the context
  // was reached and with what.
  void HandleAction(int id, float value) override { handled.emplace_back(id, value); }
  std::vector<std::pair<int, float>> handled;
};

// Two separate functions, so that a second registration of the same id differs from the first in
// its handler as well as in its name.
void UIManagerNoAction(float) {}
void UIManagerOtherAction(float) {}

// ---------------------------------------------------------------------------------------------
// Mouse and focus

TEST_F(UIManagerSteps, ASecondAndAThirdQuickPressAreDoubleClicks) {
  UIContainer* window = OpenContainer(0, 0, 1024, 768);
  auto* button = new UITreeButton();
  button->SetRect(0, 0, 100, 100);
  window->AddChildBack(button);
  MoveTo(10, 10);
  Frame(0.05f);  // the first press comes 0.1 s after the start: no earlier press to pair with
  // Extra waiting time before each press. Together with the release frame and the press frame of
  // 0.05 s each, the second and third presses come 0.2 s after the one before, the fourth 0.6 s
  // after.
  const float gaps[] = {0.0f, 0.1f, 0.1f, 0.5f};
  for (float gap : gaps) {
    if (gap > 0.0f) clock.Advance(gap);
    Button(0, true);
    Frame(0.05f);
    Button(0, false);
    Frame(0.05f);
  }
  // Each press reports "left" first, and a quick one adds "double". The third press pairs with the
  // second although that one was already part of a double click; the fourth comes too late and
  // stays single.
  const std::vector<std::string> expected = {"left", "up", "left", "double", "up", "left", "double", "up",
                                             "left", "up"};
  EXPECT_EQ(button->calls, expected);
}

TEST_F(UIManagerSteps, DrawingIsSkippedWhileTheWindowAsksForIt) {
  UIContainer* window = OpenContainer(0, 0, 1024, 768);
  auto* quad = new UITreeQuad();
  quad->SetRect(0, 0, 10, 10);
  window->AddChildBack(quad);
  UIManager::SetDrawSkipQuery([] { return true; });  // full screen without the keyboard focus
  Frame();
  EXPECT_EQ(quad->draws, 0);
  EXPECT_EQ(quad->updates, 1) << "the tree still updates";
  UIManager::SetDrawSkipQuery([] { return false; });
  Frame();
  // One draw after two frames: the skipped frame is not made up for later.
  EXPECT_EQ(quad->draws, 1);
}

TEST_F(UIManagerSteps, PointsOffTheLogicalScreenHitNothing) {
  UIContainer* window = OpenContainer(0, 0, 1024, 768);
  auto* button = new UITreeButton();
  button->SetRect(0, 0, 1024, 768);
  window->AddChildBack(button);
  // The screen is half open, 0 <= x < 1024 and 0 <= y < 768, so 1024 and 768 themselves are
  // already outside. The button covers the whole screen, which leaves the screen's bounds as the
  // reason for a miss.
  const float points[][2] = {{1024, 10}, {10, 768}, {-1, 10}, {10, -0.5f}};
  for (const auto& p : points) {
    // Each round first takes the focus again; otherwise the checks after the first point would
    // pass without testing anything.
    manager->UpdateHover(10, 10);
    ASSERT_EQ(manager->GetFocus(), button);
    manager->UpdateHover(p[0], p[1]);
    EXPECT_EQ(manager->GetFocus(), nullptr) << p[0] << ", " << p[1];
    EXPECT_EQ(manager->GetElementUnderCursor(), nullptr);
  }
  manager->UpdateHover(1023.9f, 767.9f);
  EXPECT_EQ(manager->GetFocus(), button);
}

TEST_F(UIManagerSteps, TabNavigationFollowsTheSelectionPriorities) {
  UIContainer* window = OpenContainer(0, 0, 1024, 768);
  struct Entry {
    const char* id;
    int priority;
  };
  // The order of adding differs from the order of the priorities, and two entries share priority
  // 5, which shows how ties are settled. The entry with kNoPriority must not turn up in either
  // direction.
  const Entry entries[] = {{"top5", 5}, {"under5", 5}, {"one", 1}, {"unset", UISelectable::kNoPriority}, {"nine", 9}};
  for (const Entry& e : entries) {
    auto* button = new UITreeButton();
    button->SetId(e.id);
    button->SetRect(0, 0, 10, 10);
    button->SetSelectionPriority(e.priority);
    window->AddChildBack(button);
  }
  auto focusId = [this] { return std::string(manager->GetFocus() != nullptr ? manager->GetFocus()->GetId().GetText() : "-"); };
  std::vector<std::string> forward;
  for (int i = 0; i < 5; ++i) {
    manager->OnAction(kUIActionNextControl, 1.0f);
    forward.push_back(focusId());
  }
  // Without a focus the search starts at the lowest priority. It then goes to the next strictly
  // higher one, so from "top5" it jumps to "nine" and passes over "under5"; after 9 it wraps round
  // to 1. Among equals the first one found wins.
  EXPECT_EQ(forward, (std::vector<std::string>{"one", "top5", "nine", "one", "top5"}));
  std::vector<std::string> backward;
  for (int i = 0; i < 4; ++i) {
    manager->OnAction(kUIActionPrevControl, 1.0f);
    backward.push_back(focusId());
  }
  // Starts from "top5", where the forward steps ended: 5 goes down to 1, wraps to 9, then reaches
  // the pair with priority 5, this time at "under5", and then 1 again.
  EXPECT_EQ(backward, (std::vector<std::string>{"one", "nine", "under5", "one"}))
      << "backwards, equal priorities keep the last found";
  manager->OnAction(kUIActionNextControl, 0.0f);  // a release moves nothing
  EXPECT_EQ(focusId(), "one");
}

TEST_F(UIManagerSteps, OpeningAPageClosesTheOpenPages) {
  UITreePage first, second;
  UITreeDialog dialog;
  first.Open(nullptr);
  dialog.Open(nullptr);
  // The page has its child here, so the count of zero further down shows a deletion and not a
  // child that was never made.
  EXPECT_EQ(first.GetChildCount(), 1);
  second.Open(nullptr);
  EXPECT_EQ(first.GetParent(), nullptr);
  EXPECT_EQ(first.GetChildCount(), 0) << "a closed page deletes its children";
  EXPECT_EQ(second.GetParent(), &manager->GetRoot());
  EXPECT_EQ(dialog.GetParent(), &manager->GetRoot()) << "dialogs stay open";
  EXPECT_EQ(manager->GetRoot().GetFirstPage(), &second);
  UITreePage broken;
  // Loading has to succeed before the open page is closed. With the order reversed, a failed load
  // would leave the user without a page.
  broken.loads = false;
  broken.Open(nullptr);
  EXPECT_EQ(broken.GetParent(), nullptr);
  EXPECT_EQ(second.GetParent(), &manager->GetRoot()) << "a page that fails to load replaces nothing";
  EXPECT_TRUE(manager->IsCursorShown());
  second.Close();
  dialog.Close();
  EXPECT_FALSE(manager->IsCursorShown()) << "with the root empty the cursor is hidden";
}

// ---------------------------------------------------------------------------------------------
// Tooltips

TEST(UITooltip, LongTextsWrapAt450AndBoxesStayOnScreen) {
  struct Case {
    float cursorX, cursorY, textWidth;
    float x, y, width, height;
    bool wrapped;
  };
  // Stands in for measuring the height of wrapped text: 60 units for a positive width. With a
  // margin of 3 above and below, this gives the 66 expected in the wrapped case.
  auto wrapped = [](float width, void*) { return width > 0 ? 60.0f : 0.0f; };
  // Position is cursor + 24 - 3 and size is text + 2 * 3: 100 gives 121, 200 gives 206, and a line
  // of 20 gives 26. At the right and bottom the box is pushed back to 1024 - 206 = 818 and 768 -
  // 26 = 742; at the left, -50 + 21 = -29 becomes 0.
  const Case cases[] = {
      {100, 100, 200, 121, 121, 206, 26, false},   // one line, offset 24 less margin 3
      {100, 100, 444, 121, 121, 450, 26, false},   // exactly the maximum with its margins
      {100, 100, 445, 121, 121, 450, 66, true},    // one unit more: wrapped into 450
      {1000, 760, 200, 818, 742, 206, 26, false},  // moved back inside at the right and bottom
      {-50, -50, 10, 0, 0, 16, 26, false},         // never left of or above the screen
  };
  for (const Case& c : cases) {
    const UITooltipBox box = UILayoutTooltip(c.cursorX, c.cursorY, 24, 24, 3, c.textWidth, 20, wrapped, nullptr);
    EXPECT_FLOAT_EQ(box.x, c.x) << c.textWidth;
    EXPECT_FLOAT_EQ(box.y, c.y) << c.textWidth;
    EXPECT_FLOAT_EQ(box.width, c.width) << c.textWidth;
    EXPECT_FLOAT_EQ(box.height, c.height) << c.textWidth;
    EXPECT_EQ(box.wrapped, c.wrapped) << c.textWidth;
  }
}

TEST(UITooltip, FadeStepsTowardTheTarget) {
  // The step is the elapsed time divided by the fade time: 0.004 / 0.01 = 0.4. The replacement for
  // 0 also avoids a division by zero.
  EXPECT_FLOAT_EQ(UIStepTooltipFade(0, 1, 0.004f, 0.0f), 0.4f) << "fade time 0 counts as 0.01 s";
  // 0.9 + 0.5 / 0.8 would be 1.525; the step stops at the target instead of passing it.
  EXPECT_FLOAT_EQ(UIStepTooltipFade(0.9f, 1, 0.5f, 0.8f), 1.0f);
  EXPECT_FLOAT_EQ(UIStepTooltipFade(0.5f, 0, 0.4f, 0.8f), 0.0f);
  EXPECT_FLOAT_EQ(UIStepTooltipFade(0.5f, 0.5f, 0.4f, 0.8f), 0.5f);
}

// ---------------------------------------------------------------------------------------------
// Deletion and deactivation

TEST_F(UIManagerSteps, DeleteElementClearsTheManagersPointers) {
  UIContainer* window = OpenContainer(0, 0, 1024, 768);
  auto* button = new UITreeButton();
  button->SetRect(0, 0, 100, 100);
  window->AddChildBack(button);
  // Hovering fills two of the manager's pointers, focus and element under the cursor, and the text
  // input below fills the third. A deletion that forgot one of them would leave it dangling.
  manager->UpdateHover(10, 10);
  manager->BeginTextInput(button);
  ASSERT_EQ(manager->GetFocus(), button);
  ASSERT_EQ(manager->GetElementUnderCursor(), button);
  manager->DeleteElement(button);
  EXPECT_EQ(manager->GetFocus(), nullptr);
  EXPECT_EQ(manager->GetElementUnderCursor(), nullptr);
  EXPECT_EQ(manager->GetTextInputElement(), nullptr);
  EXPECT_EQ(window->GetChildCount(), 0) << "the deleted element left its container";
  // The point lies inside the deleted button's old rectangle, so a leftover pointer would be used
  // by this frame.
  MoveTo(20, 20);
  Frame();  // nothing reaches the deleted button
}

TEST_F(UIManagerSteps, ADeletionDuringTheUpdateWaitsForTheEndOfTheStep) {
  UIContainer* window = OpenContainer(0, 0, 1024, 768);
  auto* deleter = new UIManagerDeleter();
  auto* victim = new UITreeQuad();
  window->AddChildBack(deleter);
  window->AddChildBack(victim);  // after the deleter in the update snapshot
  deleter->victim = victim;
  Frame();  // under AddressSanitizer a freed victim in the snapshot would be reported here
  EXPECT_EQ(window->GetChildCount(), 1);
  EXPECT_FALSE(manager->IsDeletionPending(victim));
  // A further frame over the smaller tree; the deleter's own pointer is null by now, so it asks
  // for nothing more.
  Frame();
}

TEST_F(UIManagerSteps, DeactivateClosesWhatWasOpenEvenWhenCloseRefuses) {
  auto* stubborn = new UIManagerStubborn();
  UITreeDialog dialog;
  stubborn->Open(nullptr);
  dialog.Open(nullptr);
  UIManagerCountingContext game("game");
  // Must be active before Activate, because that is the context the manager remembers and brings
  // back in Deactivate.
  ActionDispatcher::Get()->SetActiveContext(&game);
  manager->Activate();
  EXPECT_EQ(ActionDispatcher::Get()->GetActiveContext(), GetUIContext());
  manager->Deactivate();
  // Close is tried once; the element ignores it, and Deactivate then takes it out of the root
  // itself.
  EXPECT_EQ(stubborn->closes, 1);
  EXPECT_EQ(manager->GetRoot().GetChildCount(), 0);
  EXPECT_EQ(stubborn->GetParent(), nullptr);
  EXPECT_EQ(dialog.GetChildCount(), 0);
  EXPECT_FALSE(manager->IsActive());
  EXPECT_EQ(ActionDispatcher::Get()->GetActiveContext(), &game) << "the remembered context is active again";
  // Deactivate detached the element without deleting it, so it still has to be deleted here.
  UIDeleteElement(stubborn);
}

// ---------------------------------------------------------------------------------------------
// The action dispatcher

TEST_F(UIDispatcher, EdgeCases) {
  ActionDispatcher* dispatcher = ActionDispatcher::Get();
  ASSERT_NE(dispatcher, nullptr);
  dispatcher->Add(77, "first", &UIManagerNoAction);
  dispatcher->Add(77, "second", &UIManagerOtherAction);
  // The first registration of an id wins; the second changes nothing and leaves a console line.
  EXPECT_STREQ(dispatcher->GetActionName(77), "first");
  EXPECT_TRUE(console.Printed("!ActionDispatcher::Add(): Action ID 77(\"second\") already registered as \"first\""));
  dispatcher->Add(78, "nothing", nullptr);
  EXPECT_FALSE(dispatcher->HasAction(78));

  manager->Deactivate();
  // Deactivating the manager may bring another context back, so whatever is active now is switched
  // off too.
  dispatcher->DeactivateContext(dispatcher->GetActiveContext());
  console.Clear();
  dispatcher->Execute(77, 1.0f);  // no active context: nothing, silently
  EXPECT_TRUE(console.Lines().empty());
  // An unknown id is reported even without an active context, unlike the known id 77 above.
  dispatcher->Execute(79, 1.0f);
  EXPECT_TRUE(console.Printed("?ActionDispatcher::Execute(): unknown action 79"));

  {
    UIManagerCountingContext counting("Counting");
    // Context names are compared without regard to case. The twin is turned away, and the lookup
    // keeps returning the first context.
    UIManagerCountingContext twin("COUNTING");
    EXPECT_TRUE(console.Printed("!ActionDispatcher::RegisterContext(): context \"COUNTING\" already registered"));
    EXPECT_EQ(dispatcher->FindContext("counting"), &counting);
    dispatcher->SetActiveContext(&counting);
    // Activating a context also switches the input manager to the context's second constructor
    // argument.
    EXPECT_EQ(InputManager::Get()->GetContext(), BLString("count"));
    dispatcher->Execute(77, 0.5f);
    ASSERT_EQ(counting.handled.size(), 1u);
    EXPECT_EQ(counting.handled[0].first, 77);
  }
  EXPECT_EQ(dispatcher->GetActiveContext(), nullptr) << "destroying the active context leaves none active";
  // Must not reach the context destroyed at the end of the block.
  dispatcher->Execute(77, 1.0f);
  EXPECT_EQ(dispatcher->FindContext("counting"), nullptr);
}

TEST_F(UIDispatcher, NavigationActionsReachTheUIContext) {
  manager->RegisterNavigationActions();
  UIContainer* window = OpenContainer(0, 0, 1024, 768);
  auto* button = new UITreeButton();
  button->SetRect(0, 0, 10, 10);
  button->SetSelectionPriority(3);
  window->AddChildBack(button);
  // Hands the actions registered so far to the input manager, so it has to follow
  // RegisterNavigationActions. The handler found by name then leads through the dispatcher to the
  // UI context, which moves the focus.
  ActionDispatcher::Get()->RegisterWithInput();
  InputAction handler = InputManager::Get()->GetActionHandler("next_control");
  ASSERT_NE(handler, nullptr);
  handler(1.0f);
  EXPECT_EQ(manager->GetFocus(), button);
}

// ---------------------------------------------------------------------------------------------
// The logical screen in the window

TEST_F(UIManagerSteps, TheMouseIsMappedBackIntoTheLogicalScreen) {
  struct Case {
    int windowWidth, windowHeight;
    float px, py, x, y;
  };
  // The scale is the smaller of width / 1024 and height / 768. For 1600x900 it is 1.171875, so the
  // picture is 1200 wide with bars of 200, and x = (800 - 200) / 1.171875 = 512. For 800x1200 it
  // is 0.78125 with bars of 300, and y = (600 - 300) / 0.78125 = 384.
  const Case cases[] = {
      {1600, 900, 800, 450, 512, 384},  // wider: bars left and right
      {1600, 900, 200, 0, 0, 0},
      {1024, 768, 10, 20, 10, 20},
      {800, 1200, 400, 600, 512, 384},  // taller: bars above and below
  };
  for (const Case& c : cases) {
    SetWindow(c.windowWidth, c.windowHeight);
    MoveTo(static_cast<int>(c.px), static_cast<int>(c.py));
    UpdateInput();
    float x = -1, y = -1;
    manager->GetMousePosition(x, y);
    EXPECT_FLOAT_EQ(x, c.x) << c.windowWidth << "x" << c.windowHeight;
    EXPECT_FLOAT_EQ(y, c.y) << c.windowWidth << "x" << c.windowHeight;
  }
  const eng::OverlayTransform mapping = eng::GuiScreenMapping(1600, 900);
  EXPECT_FLOAT_EQ(mapping.scale, 900.0f / 768.0f);
  EXPECT_FLOAT_EQ(mapping.offsetX, 200.0f);
  EXPECT_FLOAT_EQ(mapping.offsetY, 0.0f);
}

TEST(UIOverlayBand, OnlyTheGuiLayersAreScaledIntoTheWindow) {
  eng::RecordingOverlay overlay;
  overlay.Begin(1600, 900);
  overlay.SetTransform(eng::GuiScreenMapping(1600, 900));
  overlay.DrawSolidQuad(0, 0, 1024, 768, eng::Color{255, 0, 0, 255}, eng::OverlayState{});
  // Back to the identity before the plain layer, whose quad must keep its window coordinates.
  overlay.SetTransform(eng::OverlayTransform{});
  overlay.SetLayer(5);
  overlay.DrawSolidQuad(0, 0, 10, 10, eng::Color{0, 255, 0, 255}, eng::OverlayState{});
  overlay.End();
  ASSERT_EQ(overlay.GetBatches().size(), 2u);
  const auto& gui = overlay.GetBatches()[0].vertices;
  // Vertex 0 is the upper left corner and vertex 5 the lower right one: 200 + 1024 * 1.171875 =
  // 1400 and 768 * 1.171875 = 900.
  EXPECT_FLOAT_EQ(gui[0].x, 200.0f);
  EXPECT_FLOAT_EQ(gui[5].x, 1400.0f);
  EXPECT_FLOAT_EQ(gui[5].y, 900.0f);
  const auto& plain = overlay.GetBatches()[1].vertices;
  EXPECT_FLOAT_EQ(plain[5].x, 10.0f);
  // These four values place the lower end of the GUI band between -40001 and -30000 and its upper
  // end between -10000 and -1000.
  EXPECT_TRUE(eng::IsGuiLayer(-30000));
  EXPECT_TRUE(eng::IsGuiLayer(-10000));
  EXPECT_FALSE(eng::IsGuiLayer(-1000));
  EXPECT_FALSE(eng::IsGuiLayer(-40001));
}

}  // namespace
