// The mouse cursors: the software pointer and its hints, the hardware cursor's system cursors
// and its slow hint, the Shift hint, auto-hide, freezing, and the UI manager's cursor.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/window.h"
#include "input/devices.h"
#include "tests/ui/ui_media_fixture.h"
#include "ui/cursor.h"

// Shared by the whole program, so the fixture saves it in SetUp and writes it back in TearDown; a
// test that flips it does not affect the next one.
extern BLCVar ui_hardwarecursor;

namespace {

// The cursor pictures as "base:gui/Icons/cursor/", a headless window for the system pointer,
// and the UI manager's own cursor left out (each test makes the one it checks).
class UICursorFixture : public UIMediaFixture {
 protected:
  void SetUp() override {
    UIMediaFixture::SetUp();
    // Init fails when one of its icons cannot be found, so the pictures must be registered before
    // any cursor is made. Here "missing" is a picture that exists; the hardware test uses
    // "nothing" for one that does not.
    for (const char* name : {"cursor_default01", "missing", "cur_mouse-left", "cur_maus_all", "cur_mouse-right",
                             "cur_maus_shift", "cur_mouse01", "cur_mouse02", "cur_mouse03", "default", "cursor_ready01"})
      Picture(std::string("gui/Icons/cursor/") + name, 32, 32);
    eng::VideoConfig config;
    config.headless = true;
    config.width = 1024;
    config.height = 768;
    std::string error;
    window = eng::Window::Create(config, error);
    ASSERT_NE(window, nullptr);
    UISetCursorWindow(window.get());
    mPreviousHardware = ui_hardwarecursor.GetBool();
    // Drops whatever setup printed, so a test that reads the console sees lines from its own
    // calls.
    console.Clear();
  }
  void TearDown() override {
    // The cursor goes first, while the window it works on is still registered. The registered raw
    // pointer is then cleared before the window itself is destroyed, so it never dangles.
    cursor.reset();
    ShutdownUI();
    ui_hardwarecursor.SetBool(mPreviousHardware);
    UISetCursorWindow(nullptr);
    window.reset();
    UIMediaFixture::TearDown();
  }

  // One frame of the cursor alone.
  void Step(float seconds) {
    // Time moves before input is read and the cursor updates last, so one update sees the new time
    // and the new mouse position together. A step of 0 seconds takes in a mouse move without
    // advancing a fade or a delay.
    clock.Advance(seconds);
    UpdateInput();
    cursor->Update();
  }

  // The fixture keeps ownership; the returned pointer has the concrete type and lasts until the
  // next Make or TearDown. Init is left to the test, since its result is part of what is checked.
  template <class T>
  T* Make() {
    auto* made = new T();
    cursor.reset(made);
    return made;
  }

  std::unique_ptr<eng::Window> window;
  std::unique_ptr<UICursor> cursor;

 private:
  bool mPreviousHardware = true;
};

using UICursorSoftware = UICursorFixture;
using UICursorHardware = UICursorFixture;
using UICursorManager = UICursorFixture;

float UICursorAlpha(const ScreenBitmap* bitmap) { return bitmap->GetOpacity(); }

// ---------------------------------------------------------------------------------------------
// Software

TEST_F(UICursorSoftware, ThePointerFollowsTheMouseAndIsNotRemadeForTheSameImage) {
  auto* soft = Make<UISoftwareCursor>();
  ASSERT_TRUE(soft->Init());
  ASSERT_NE(soft->GetPointer(), nullptr);
  EXPECT_TRUE(soft->IsVisible());
  EXPECT_TRUE(soft->GetPointer()->IsVisible());
  EXPECT_EQ(soft->GetPointer()->GetLayer(), kUICursorPointerOrder);
  // One pointer: the window's own is hidden while the drawn one is in use.
  EXPECT_FALSE(window->IsCursorShown());
  MoveTo(300, 200);
  Step(0.016f);
  float x = 0, y = 0;
  soft->GetPointer()->GetPosition(x, y);
  EXPECT_FLOAT_EQ(x, 300.0f);
  EXPECT_FLOAT_EQ(y, 200.0f);

  // The two numbers are the hot spot, subtracted from the mouse position: with the mouse at 300,
  // 200 the picture lands at 297, 196. The count is 2 because Init already made the first pointer.
  EXPECT_TRUE(soft->SetImage(u"base:gui/Icons/cursor/cursor_ready01.dds", 3, 4));
  EXPECT_EQ(soft->GetPointerMadeCount(), 2);
  ScreenBitmap* pointer = soft->GetPointer();
  // Paths compare without regard to case, so this is the same image with the same hot spot:
  // SetImage returns false and the bitmap object stays the same.
  EXPECT_FALSE(soft->SetImage(u"BASE:gui/icons/cursor/CURSOR_READY01.dds", 3, 4));
  EXPECT_EQ(soft->GetPointerMadeCount(), 2);
  EXPECT_EQ(soft->GetPointer(), pointer);
  Step(0.016f);
  soft->GetPointer()->GetPosition(x, y);
  EXPECT_FLOAT_EQ(x, 297.0f);
  EXPECT_FLOAT_EQ(y, 196.0f);

  // An invalid pointer shows the substitute in its place.
  soft->SetPointerValid(false);
  // Hide followed by Show makes the cursor choose again which of the two bitmaps to display.
  soft->Hide();
  soft->Show();
  EXPECT_FALSE(soft->GetPointer()->IsVisible());
  EXPECT_TRUE(soft->GetSubstitute()->IsVisible());
  soft->Release();
  EXPECT_TRUE(window->IsCursorShown());
}

TEST_F(UICursorSoftware, AMissingIconFailsInitWithItsName) {
  RemovePicture("gui/Icons/cursor/cur_maus_all");
  auto* soft = Make<UISoftwareCursor>();
  EXPECT_FALSE(soft->Init());
  const std::vector<std::string> lines = console.Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "?Could not find software mouse cursor image 'base:gui/Icons/cursor/cur_maus_all.dds'");
}

TEST_F(UICursorSoftware, HintOneFadesInOverAQuarterSecondAndOut) {
  auto* soft = Make<UISoftwareCursor>();
  ASSERT_TRUE(soft->Init());
  // Disabled hints ignore the request.
  soft->SetHint(1, 0);
  EXPECT_EQ(soft->GetHintType(), 0);
  soft->SetHintsEnabled(true);
  MoveTo(100, 100);
  Step(0.0f);
  soft->SetHint(1, 0);
  ScreenBitmap* hint = soft->GetHintBitmap(1);
  EXPECT_TRUE(hint->IsVisible());
  EXPECT_FALSE(soft->GetHintBitmap(2)->IsVisible());
  struct Sample {
    float step;
    float alpha;
  };
  // Alpha rises by 4 a second: 0.4, then 0.8, then 1.2 held at 1.0.
  for (const Sample& s : {Sample{0.1f, 0.4f}, Sample{0.1f, 0.8f}, Sample{0.1f, 1.0f}}) {
    Step(s.step);
    EXPECT_NEAR(UICursorAlpha(hint), s.alpha, 0.02f);
  }
  // Beside the pointer, following it.
  MoveTo(200, 150);
  Step(0.016f);
  float x = 0, y = 0;
  hint->GetPosition(x, y);
  EXPECT_FLOAT_EQ(x, 215.0f);
  EXPECT_FLOAT_EQ(y, 150.0f);
  soft->SetHint(0, 0);
  // The fall starts from the held 1.0, not from 1.2, so the first step gives 0.6. The last step
  // stops at 0 instead of going negative.
  for (const Sample& s : {Sample{0.1f, 0.6f}, Sample{0.1f, 0.2f}, Sample{0.1f, 0.0f}}) {
    Step(s.step);
    EXPECT_NEAR(UICursorAlpha(hint), s.alpha, 0.02f);
  }
}

TEST_F(UICursorSoftware, HoldingShiftHidesTheShiftHint) {
  auto* soft = Make<UISoftwareCursor>();
  ASSERT_TRUE(soft->Init());
  soft->SetShiftHint(true);
  Step(0.25f);
  ScreenBitmap* shift = soft->GetShiftBitmap();
  EXPECT_TRUE(shift->IsVisible());
  // Half opacity, after the same quarter second that brings hint one to full.
  EXPECT_NEAR(UICursorAlpha(shift), 0.5f, 0.02f);
  fake->SetKey(kKeyRShift, true);
  Step(0.016f);
  EXPECT_FALSE(shift->IsVisible());
  fake->SetKey(kKeyRShift, false);
  // One frame sees the key released and a second follows it: letting go of Shift does not bring
  // the hint back.
  Step(0.016f);
  Step(0.016f);
  EXPECT_FALSE(shift->IsVisible());
}

TEST_F(UICursorSoftware, AutoHideAfterThreeSecondsAndBackOnMovement) {
  auto* soft = Make<UISoftwareCursor>();
  ASSERT_TRUE(soft->Init());
  MoveTo(100, 100);
  Step(0.016f);
  soft->SetAutoHide(true);
  // 29 steps make 2.9 seconds, just short of the limit. The two steps after the check reach 3.1,
  // so the result does not hang on rounding at exactly 3.0.
  for (int i = 0; i < 29; ++i) Step(0.1f);
  EXPECT_TRUE(soft->IsVisible());
  Step(0.1f);
  Step(0.1f);
  EXPECT_FALSE(soft->IsVisible());
  EXPECT_FALSE(soft->GetPointer()->IsVisible());
  // A single unit of movement is enough to bring the pointer back.
  MoveTo(101, 100);
  Step(0.016f);
  EXPECT_TRUE(soft->IsVisible());
  EXPECT_TRUE(soft->GetPointer()->IsVisible());

  // Frozen, the pointer stays.
  soft->Freeze();
  MoveTo(400, 300);
  Step(0.016f);
  float x = 0, y = 0;
  soft->GetPosition(x, y);
  EXPECT_FLOAT_EQ(x, 101.0f);
}

// ---------------------------------------------------------------------------------------------
// Hardware

TEST_F(UICursorHardware, SystemCursorsFromThePicturesCachedByName) {
  auto* hard = Make<UIHardwareCursor>();
  ASSERT_TRUE(hard->Init());
  EXPECT_TRUE(window->IsCursorShown());
  Step(0.016f);
  // The first update loads the default.
  ASSERT_NE(hard->GetDefaultHandle(), 0);
  EXPECT_EQ(window->GetCursor(), hard->GetDefaultHandle());
  EXPECT_TRUE(hard->SetImage(u"base:gui/Icons/cursor/cursor_ready01.dds", 2, 2));
  const int ready = window->GetCursor();
  EXPECT_NE(ready, hard->GetDefaultHandle());
  EXPECT_TRUE(hard->SetImage(u"base:gui/Icons/cursor/default.dds", 0, 0));
  EXPECT_TRUE(hard->SetImage(u"base:gui/Icons/Cursor/CURSOR_READY01.dds", 2, 2));
  EXPECT_EQ(window->GetCursor(), ready);
  // Two entries for four requests: the default picture shares the handle loaded by the first
  // update, and the differently cased path finds the existing entry.
  EXPECT_EQ(hard->GetCachedCount(), 2);
  EXPECT_EQ(window->GetCursorCount(), 2);
  // A picture that does not exist falls back to the default.
  EXPECT_TRUE(hard->SetImage(u"base:gui/Icons/cursor/nothing.dds", 0, 0));
  EXPECT_EQ(window->GetCursor(), hard->GetDefaultHandle());

  hard->Hide();
  EXPECT_FALSE(window->IsCursorShown());
  hard->Show();
  EXPECT_TRUE(window->IsCursorShown());
  hard->Release();
  EXPECT_EQ(window->GetCursorCount(), 0);
  EXPECT_EQ(window->GetCursor(), 0);
}

TEST_F(UICursorHardware, HintVisibleTwoSecondsAfterTheRequestAndEightyPercentAQuarterLater) {
  auto* hard = Make<UIHardwareCursor>();
  ASSERT_TRUE(hard->Init());
  hard->SetHintsEnabled(true);
  MoveTo(300, 200);
  Step(0.0f);
  hard->SetHint(1, 7);
  ScreenBitmap* hint = hard->GetHintBitmap(1);
  EXPECT_TRUE(hint->IsVisible());
  float x = 0, y = 0;
  hint->GetPosition(x, y);
  EXPECT_FLOAT_EQ(x, 320.0f);
  EXPECT_FLOAT_EQ(y, 220.0f);
  // The values fit a counter that climbs from -8 by 4 a second, with its positive part drawn at
  // 0.8. It reaches zero at 2 seconds; at 2.05 alpha is about 0.16, at 2.2 about 0.64 and at 2.25
  // the full 0.8.
  for (int i = 0; i < 19; ++i) Step(0.1f);
  EXPECT_FLOAT_EQ(UICursorAlpha(hint), 0.0f);
  Step(0.15f);
  EXPECT_GT(UICursorAlpha(hint), 0.0f);
  Step(0.15f);
  EXPECT_LT(UICursorAlpha(hint), 0.75f);
  Step(0.05f);
  EXPECT_NEAR(UICursorAlpha(hint), 0.8f, 0.01f);
  // The same request again changes nothing; a clear fades out over a quarter second.
  hard->SetHint(1, 7);
  Step(0.1f);
  EXPECT_NEAR(UICursorAlpha(hint), 0.8f, 0.01f);
  hard->SetHint(0, 0);
  Step(0.125f);
  EXPECT_NEAR(UICursorAlpha(hint), 0.4f, 0.01f);
  Step(0.125f);
  EXPECT_FLOAT_EQ(UICursorAlpha(hint), 0.0f);
  // Once faded out the counter is back at its starting value, below zero by the whole delay.
  EXPECT_FLOAT_EQ(hard->GetHintAlpha(), -8.0f);
}

TEST_F(UICursorHardware, AFrozenCursorReportsTheSamePositionAndSetPositionMovesThePointer) {
  auto* hard = Make<UIHardwareCursor>();
  ASSERT_TRUE(hard->Init());
  MoveTo(120, 80);
  Step(0.016f);
  hard->Freeze();
  MoveTo(500, 400);
  Step(0.016f);
  float x = 0, y = 0;
  hard->GetPosition(x, y);
  EXPECT_FLOAT_EQ(x, 120.0f);
  EXPECT_FLOAT_EQ(y, 80.0f);
  hard->Unfreeze();
  // No step is needed: the live position is reported as soon as the freeze ends.
  hard->GetPosition(x, y);
  EXPECT_FLOAT_EQ(x, 500.0f);

  // Logical units become window pixels: a 2048 x 1536 window doubles them.
  SetWindow(2048, 1536);
  hard->SetPosition(100.0f, 50.0f);
  int px = 0, py = 0;
  window->GetWarpedPointer(px, py);
  EXPECT_EQ(px, 200);
  EXPECT_EQ(py, 100);
}

// ---------------------------------------------------------------------------------------------
// The UI manager's cursor

TEST_F(UICursorManager, MadeOnActivationByTheVariableAndHiddenWhileTheRootIsEmpty) {
  struct Case {
    bool hardware;
    bool software;
  };
  for (const Case& c : {Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(c.hardware);
    // The kind of cursor is chosen in Activate, so the manager must be deactivated before the
    // variable changes.
    manager->Deactivate();
    EXPECT_EQ(manager->GetCursor(), nullptr);
    ui_hardwarecursor.SetBool(c.hardware);
    manager->Activate();
    UICursor* made = manager->GetCursor();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->IsSoftware(), c.software);
    EXPECT_FALSE(made->IsVisible());
    UIContainer* box = OpenContainer(0, 0, 100, 100);
    EXPECT_TRUE(made->IsVisible());
    box->Close();
    EXPECT_FALSE(made->IsVisible());
    UIDeleteElement(box);
  }
  // The software pointer follows the mouse through the frame step, in logical units.
  UIContainer* box = OpenContainer(0, 0, 100, 100);
  // The loop's last case leaves a software cursor active, which the cast below relies on. MoveTo
  // takes window pixels, so 600, 400 in a window of twice the logical size becomes 300, 200.
  SetWindow(2048, 1536);
  MoveTo(600, 400);
  // Frame drives the manager's cursor; Step would use the fixture's own, which is null in this
  // test.
  Frame();
  auto* soft = dynamic_cast<UISoftwareCursor*>(manager->GetCursor());
  ASSERT_NE(soft, nullptr);
  float x = 0, y = 0;
  soft->GetPointer()->GetPosition(x, y);
  EXPECT_FLOAT_EQ(x, 300.0f);
  EXPECT_FLOAT_EQ(y, 200.0f);
  UIDeleteElement(box);
}

}  // namespace
