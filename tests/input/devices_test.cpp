#include "input/devices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "baselib/cvar.h"
#include "input_test_util.h"

namespace {

using Calls = std::vector<std::pair<std::string, float>>;

class KeyboardTest : public InputFixture {
 protected:
  void SetUp() override {
    InputFixture::SetUp();
    keyboard = input->GetKeyboard();
    ASSERT_NE(keyboard, nullptr);
    input->RegisterAction("A", &RecordAction<'A'>);
    input->RegisterAction("B", &RecordAction<'B'>);
    ASSERT_TRUE(input->Bind("Keyboard0.A", "A"));
    ASSERT_TRUE(input->Bind("Keyboard0.B", "B"));
  }

  std::vector<KeyEvent> TakeEvents() {
    std::vector<KeyEvent> out;
    KeyEvent event;
    while (keyboard->PopEvent(event)) out.push_back(event);
    return out;
  }

  KeyboardDevice* keyboard = nullptr;
};

bool SameEvent(const KeyEvent& a, const KeyEvent& b) {
  return a.kind == b.kind && a.keyCode == b.keyCode && a.character == b.character && a.down == b.down;
}

void ExpectEvents(const std::vector<KeyEvent>& got, const std::vector<KeyEvent>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(SameEvent(got[i], want[i])) << "kind " << got[i].kind << " key " << got[i].keyCode << " char "
                                            << static_cast<int>(got[i].character) << " down "
                                            << static_cast<int>(got[i].down);
  }
}

TEST_F(KeyboardTest, HeldKeyRepeatsAfterTheDelayThenEveryInterval) {
  input->SetMode(kInputModeBoth);
  const KeyEvent keyDown{0, keys::kA, 0, 1};
  const KeyEvent charDown{1, -1, u'a', 1};

  fake->SetKey(keys::kA, true);
  Frame(0.016f);
  EXPECT_EQ(TakeCalls(), (Calls{{"A", 1.0f}}));
  ExpectEvents(TakeEvents(), {keyDown, charDown});
  EXPECT_EQ(keyboard->GetRepeatKey(), keys::kA);

  // Frame times: the repeat timer starts at 0.4 and fires once it drops below zero.
  Frame(0.3f);   // 0.1 left
  Frame(0.09f);  // 0.01 left
  EXPECT_TRUE(TakeCalls().empty());
  EXPECT_EQ(keyboard->EventCount(), 0);
  Frame(0.02f);  // below zero: first repeat, 0.1 until the next
  EXPECT_EQ(TakeCalls(), (Calls{{"A", 0.5f}}));
  ExpectEvents(TakeEvents(), {keyDown, charDown});
  Frame(0.05f);
  EXPECT_TRUE(TakeCalls().empty());
  Frame(0.06f);
  EXPECT_EQ(TakeCalls(), (Calls{{"A", 0.5f}}));
  // A long frame still gives one repeat only.
  Frame(1.0f);
  EXPECT_EQ(TakeCalls(), (Calls{{"A", 0.5f}}));
  TakeEvents();

  fake->SetKey(keys::kA, false);
  Frame();
  EXPECT_EQ(TakeCalls(), (Calls{{"A", -1.0f}}));
  ExpectEvents(TakeEvents(), {KeyEvent{0, keys::kA, 0, 0}, KeyEvent{1, -1, u'a', 0}});
  EXPECT_EQ(keyboard->GetRepeatKey(), -1);
}

TEST_F(KeyboardTest, OnlyTheLastPressedKeyRepeats) {
  fake->SetKey(keys::kA, true);
  Frame(0.3f);
  fake->SetKey(keys::kB, true);
  Frame(0.2f);
  EXPECT_EQ(TakeCalls(), (Calls{{"A", 1.0f}, {"B", 1.0f}}));
  Frame(0.3f);
  Frame(0.2f);  // B's timer is below zero now; A stays down without repeating
  EXPECT_EQ(TakeCalls(), (Calls{{"B", 0.5f}}));
  EXPECT_EQ(keyboard->IsKeyDown(keys::kA), 1);
  // Releasing A does not stop B.
  fake->SetKey(keys::kA, false);
  Frame(0.2f);
  EXPECT_EQ(TakeCalls(), (Calls{{"A", -1.0f}, {"B", 0.5f}}));
}

TEST_F(KeyboardTest, TapShorterThanAFrameIsSeenInTwoPolls) {
  fake->TapKey(keys::kA);
  Frame();
  EXPECT_EQ(TakeCalls(), (Calls{{"A", 1.0f}}));
  Frame();
  EXPECT_EQ(TakeCalls(), (Calls{{"A", -1.0f}}));
  Frame();
  EXPECT_TRUE(TakeCalls().empty());
}

// A key held at one poll, let go and pressed again before the next: its state alone looks held,
// but the keyboard reports the release and the new press (and counts the press), so that no
// press between two polls is lost.
TEST_F(KeyboardTest, AKeyLetGoAndPressedAgainBetweenTwoPollsIsReleasedAndPressedAgain) {
  input->SetMode(kInputModeBoth);
  const KeyEvent keyDown{0, keys::kA, 0, 1};
  const KeyEvent charDown{1, -1, u'a', 1};
  const KeyEvent keyUp{0, keys::kA, 0, 0};
  const KeyEvent charUp{1, -1, u'a', 0};
  EXPECT_EQ(keyboard->GetPressCount(), 0u);
  fake->SetKey(keys::kA, true);
  Frame();
  EXPECT_EQ(TakeCalls(), (Calls{{"A", 1.0f}}));
  TakeEvents();
  EXPECT_EQ(keyboard->GetPressCount(), 1u);

  // Let go and held down again.
  fake->SetKey(keys::kA, false);
  fake->SetKey(keys::kA, true);
  Frame();
  EXPECT_EQ(TakeCalls(), (Calls{{"A", -1.0f}, {"A", 1.0f}}));
  ExpectEvents(TakeEvents(), {keyUp, charUp, keyDown, charDown});
  EXPECT_EQ(keyboard->GetPressCount(), 2u);
  EXPECT_EQ(keyboard->IsKeyDown(keys::kA), 1);

  // Let go and tapped: the release and the press, then the release at the next poll.
  fake->SetKey(keys::kA, false);
  fake->TapKey(keys::kA);
  Frame();
  Frame();
  EXPECT_EQ(TakeCalls(), (Calls{{"A", -1.0f}, {"A", 1.0f}, {"A", -1.0f}}));
  EXPECT_EQ(keyboard->GetPressCount(), 3u);

  // A held key's repeats are no presses.
  fake->SetKey(keys::kB, true);
  Frame();
  Frame(0.5f);
  Frame(0.2f);
  EXPECT_EQ(TakeCalls(), (Calls{{"B", 1.0f}, {"B", 0.5f}, {"B", 0.5f}}));
  EXPECT_EQ(keyboard->GetPressCount(), 4u);
}

struct TranslationCase {
  int code;
  bool shift;
  char16_t character;
};

TEST(KeyTranslation, GermanLayoutTable) {
  const TranslationCase cases[] = {
      {127, false, u'a'},      {152, true, u'Z'},       {111, false, u'1'},      {113, true, u'\u00A7'},
      {112, true, u'"'},       {119, true, u')'},       {110, false, u'0'},      {110, true, u'='},
      {164, false, u'5'},      {164, true, u'5'},       {159, true, u'0'},       {204, false, u'\u00FC'},
      {204, true, u'\u00DC'},  {206, true, u'\u00D6'},  {207, false, u'\u00E4'}, {202, false, u'\u00DF'},
      {202, true, u'?'},       {209, false, u'<'},      {209, true, u'>'},       {97, false, u'-'},
      {97, true, u'_'},        {95, true, u';'},        {96, true, u':'},        {94, true, u' '},
      {158, true, u'.'},       {192, true, u'='},       {155, false, u'-'},      {156, true, u'+'},
      {89, false, 0},          {75, false, 0},          {157, false, 0},         {198, true, 0},
      {197, false, 0},         {153, false, 0},         {172, false, 0},         {123, false, 0},
      {64, false, 0},
  };
  for (const TranslationCase& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(static_cast<int>(TranslateKey(c.code, c.shift)), static_cast<int>(c.character)) << c.shift;
  }
  // Every key of the table has a code of its own.
  const auto& table = GetKeyboardKeys();
  for (size_t i = 0; i < table.size(); ++i)
    for (size_t j = i + 1; j < table.size(); ++j) EXPECT_NE(table[i].code, table[j].code) << table[i].name;
}

TEST_F(KeyboardTest, TextEventsFollowShiftAndTheMode) {
  // Mode 0 queues nothing.
  fake->TapKey(keys::kA);
  Frame();
  Frame();
  EXPECT_EQ(keyboard->EventCount(), 0);
  EXPECT_EQ(TakeCalls(), (Calls{{"A", 1.0f}, {"A", -1.0f}}));

  keyboard->SetMode(kInputModeText);
  fake->SetKey(keys::kLShift, true);
  fake->TapKey(keys::k3);
  Frame();
  ExpectEvents(TakeEvents(), {KeyEvent{0, keys::kLShift, 0, 1}, KeyEvent{0, keys::k3, 0, 1},
                              KeyEvent{1, -1, u'\u00A7', 1}});
  Frame();
  ExpectEvents(TakeEvents(), {KeyEvent{0, keys::k3, 0, 0}, KeyEvent{1, -1, u'\u00A7', 0}});
  fake->TapKey(keys::kSharpS);
  fake->TapKey(keys::kNP5);
  Frame();
  ExpectEvents(TakeEvents(), {KeyEvent{0, keys::kSharpS, 0, 1}, KeyEvent{1, -1, u'?', 1},
                              KeyEvent{0, keys::kNP5, 0, 1}, KeyEvent{1, -1, u'5', 1}});
  fake->SetKey(keys::kLShift, false);
  Frame();
  TakeEvents();
  fake->TapKey(keys::kNP5);
  fake->TapKey(keys::kA);
  Frame();
  ExpectEvents(TakeEvents(), {KeyEvent{0, keys::kA, 0, 1}, KeyEvent{1, -1, u'a', 1},
                              KeyEvent{0, keys::kNP5, 0, 1}, KeyEvent{1, -1, u'5', 1}});
  // In text mode the bindings of keys do not run.
  EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(KeyboardTest, QueueHoldsSixteenEventsAndDropsTheRest) {
  input->SetMode(kInputModeBoth);
  // Ten letters: twenty events; the last four are dropped.
  for (int code = keys::kA; code < keys::kA + 10; ++code) fake->TapKey(code);
  Frame();
  EXPECT_EQ(keyboard->EventCount(), KeyboardDevice::kMaxEvents);
  KeyEvent event;
  ASSERT_TRUE(keyboard->PeekEvent(event));
  EXPECT_TRUE(SameEvent(event, KeyEvent{0, keys::kA, 0, 1}));
  EXPECT_EQ(keyboard->EventCount(), 16);
  std::vector<KeyEvent> events = TakeEvents();
  ASSERT_EQ(events.size(), 16u);
  EXPECT_TRUE(SameEvent(events[15], KeyEvent{1, -1, u'h', 1}));
  EXPECT_FALSE(keyboard->PopEvent(event));
  EXPECT_FALSE(keyboard->PeekEvent(event));

  // The queue works as a ring: the releases of the next frame come in order.
  Frame();
  events = TakeEvents();
  ASSERT_EQ(events.size(), 16u);
  EXPECT_TRUE(SameEvent(events[0], KeyEvent{0, keys::kA, 0, 0}));
  Frame();
  fake->TapKey(keys::kA);
  Frame();
  EXPECT_EQ(keyboard->EventCount(), 2);
  keyboard->FlushEvents();
  EXPECT_EQ(keyboard->EventCount(), 0);
}

TEST_F(KeyboardTest, ReleaseAllReleasesHeldKeysWithoutTextEvents) {
  input->SetMode(kInputModeBoth);
  fake->SetKey(keys::kA, true);
  fake->SetKey(keys::kB, true);
  Frame();
  TakeCalls();
  TakeEvents();
  input->ReleaseAll();
  EXPECT_EQ(TakeCalls(), (Calls{{"A", -1.0f}, {"B", -1.0f}}));
  EXPECT_EQ(keyboard->EventCount(), 0);
  EXPECT_EQ(keyboard->GetRepeatKey(), -1);
  EXPECT_EQ(keyboard->IsKeyDown(keys::kA), 0);
  // Still held on the device: the next poll sees a new press.
  Frame(1.0f);
  EXPECT_EQ(TakeCalls(), (Calls{{"A", 1.0f}, {"B", 1.0f}}));
}

// ---------------------------------------------------------------------------------------------
// Mouse

class MouseTest : public InputFixture {
 protected:
  void SetUp() override {
    InputFixture::SetUp();
    mouse = input->GetMouse();
    ASSERT_NE(mouse, nullptr);
    const char* controls[] = {"Mouse0.X0-", "Mouse0.X0+", "Mouse0.Y0-", "Mouse0.Y0+",
                              "Mouse0.Z0-", "Mouse0.Z0+", "Mouse0.Button0", "Mouse0.Button1",
                              "Mouse0.Button2"};
    InputAction handlers[] = {&RecordAction<'x'>, &RecordAction<'X'>, &RecordAction<'y'>,
                              &RecordAction<'Y'>, &RecordAction<'z'>, &RecordAction<'Z'>,
                              &RecordAction<'L'>, &RecordAction<'R'>, &RecordAction<'M'>};
    for (int i = 0; i < 9; ++i) {
      const std::string action = "Act" + std::to_string(i);
      input->RegisterAction(action.c_str(), handlers[i]);
      ASSERT_TRUE(input->Bind(controls[i], action.c_str()));
    }
    Frame();  // the first poll only takes the reference
    TakeCalls();
  }

  MouseDevice* mouse = nullptr;
};

struct SpeedCase {
  int speed;
  float factor;
};

TEST_F(MouseTest, AxesReportChangesOfMovementTimesTheSpeedFactor) {
  const SpeedCase cases[] = {{1, 0.05f}, {60, 5.0f / 41.0f}, {96, 1.0f}, {100, 5.0f}};
  for (const SpeedCase& c : cases) {
    SCOPED_TRACE(c.speed);
    ASSERT_TRUE(s_mousespeed.SetInt(c.speed));
    EXPECT_FLOAT_EQ(MouseDevice::GetSpeedFactor(), c.factor);
    // Steadily right by 10 and down by 4 a frame: reported once, then nothing.
    fake->MoveMouse(10, 4);
    Frame();
    Calls calls = TakeCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].first, "X");
    EXPECT_FLOAT_EQ(calls[0].second, 10.0f * c.factor);
    EXPECT_EQ(calls[1].first, "Y");
    EXPECT_FLOAT_EQ(calls[1].second, 4.0f * c.factor);
    fake->MoveMouse(10, 4);
    Frame();
    EXPECT_TRUE(TakeCalls().empty());
    // Slower to the right and now up: the changes of movement.
    fake->MoveMouse(6, -2);
    Frame();
    calls = TakeCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].first, "x");
    EXPECT_FLOAT_EQ(calls[0].second, 4.0f * c.factor);
    EXPECT_EQ(calls[1].first, "y");
    EXPECT_FLOAT_EQ(calls[1].second, 6.0f * c.factor);
    // At rest: the sums come back to zero.
    Frame();
    calls = TakeCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].first, "x");
    EXPECT_FLOAT_EQ(calls[0].second, 6.0f * c.factor);
    EXPECT_EQ(calls[1].first, "Y");
    EXPECT_FLOAT_EQ(calls[1].second, 2.0f * c.factor);
    EXPECT_EQ(mouse->GetLastMoveX(), 0);
  }
}

TEST_F(MouseTest, WheelReportsEachStepTimes120) {
  s_mousespeed.SetInt(96);
  fake->TurnWheel(1.0f);
  Frame();
  EXPECT_EQ(TakeCalls(), (Calls{{"Z", 120.0f}}));
  EXPECT_EQ(mouse->GetWheelStep(), 120);
  Frame();
  EXPECT_TRUE(TakeCalls().empty());
  EXPECT_EQ(mouse->GetWheelStep(), 0);
  fake->TurnWheel(-1.0f);
  Frame();
  EXPECT_EQ(TakeCalls(), (Calls{{"z", 120.0f}}));
  // The next step in the same direction is reported again.
  fake->TurnWheel(-2.0f);
  Frame();
  EXPECT_EQ(TakeCalls(), (Calls{{"z", 240.0f}}));
  s_mousespeed.SetInt(60);
  fake->TurnWheel(1.0f);
  Frame();
  Calls calls = TakeCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FLOAT_EQ(calls[0].second, 120.0f * 5.0f / 41.0f);
}

// Wheel steps no wheel turns (a damaged event, a backend's overflow) are kept within the range
// the axes report instead of reaching an undefined float-to-int conversion.
TEST_F(MouseTest, WheelStepsBeyondTheIntRangeAreClamped) {
  s_mousespeed.SetInt(96);
  const struct {
    float turn;
    int step;
  } cases[] = {{1.2e11f, 1000000}, {-1.0e11f, -1000000}, {std::numeric_limits<float>::infinity(), 0},
               {std::numeric_limits<float>::quiet_NaN(), 0}, {2.0f, 240}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.turn);
    fake->TurnWheel(c.turn);
    Frame();
    EXPECT_EQ(mouse->GetWheelStep(), c.step);
    TakeCalls();
    Frame();  // the wheel rests again
    TakeCalls();
  }
}

TEST_F(MouseTest, FirstPollAndLongFrames) {
  s_mousespeed.SetInt(96);
  // A second-long frame scales the movement by its length.
  fake->MoveMouse(10, 0);
  fake->AdvanceTicks(1984);
  Frame();  // 2000 ms since the previous poll
  EXPECT_EQ(mouse->GetElapsedMilliseconds(), 2000);
  EXPECT_EQ(TakeCalls(), (Calls{{"X", 20.0f}}));
  EXPECT_EQ(mouse->GetLastMoveX(), 20);
}

TEST_F(MouseTest, ClickShorterThanAFrameIsSeenInTwoPolls) {
  fake->SetButton(0, true);
  fake->SetButton(0, false);
  Frame();
  EXPECT_EQ(TakeCalls(), (Calls{{"L", 1.0f}}));
  EXPECT_TRUE(mouse->IsButtonDown(0));
  Frame();
  EXPECT_EQ(TakeCalls(), (Calls{{"L", -1.0f}}));
  EXPECT_FALSE(mouse->IsButtonDown(0));
  Frame();
  EXPECT_TRUE(TakeCalls().empty());

  // Held, then let go and pressed again within one frame: the release and the new press each
  // get their poll, and the button ends down as it is.
  fake->SetButton(1, true);
  Frame();
  fake->SetButton(1, false);
  fake->SetButton(1, true);
  Frame();
  Frame();
  EXPECT_EQ(TakeCalls(), (Calls{{"R", 1.0f}, {"R", -1.0f}, {"R", 1.0f}}));
  EXPECT_TRUE(mouse->IsButtonDown(1));

  // A release while up and a press while down change nothing; unknown buttons are ignored.
  fake->SetButton(2, false);
  fake->SetButton(1, true);
  fake->SetButton(3, true);
  mouse->SetButtonDown(-1);
  Frame();
  EXPECT_TRUE(TakeCalls().empty());

  // Two whole clicks in one frame are both reported, one change per poll.
  fake->SetButton(2, true);
  fake->SetButton(2, false);
  fake->SetButton(2, true);
  fake->SetButton(2, false);
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(TakeCalls(), (Calls{{"M", 1.0f}, {"M", -1.0f}, {"M", 1.0f}, {"M", -1.0f}}));
  // Every press counts: left once, right twice, middle twice.
  EXPECT_EQ(mouse->GetPressCount(), 5u);
}

TEST_F(MouseTest, ReleaseAllBringsAxesBackAndReleasesButtons) {
  s_mousespeed.SetInt(96);
  fake->MoveMouse(5, -3);
  fake->TurnWheel(1.0f);
  fake->SetButton(0, true);
  Frame();
  TakeCalls();
  input->ReleaseAll();
  EXPECT_EQ(TakeCalls(), (Calls{{"x", 5.0f}, {"Y", 3.0f}, {"z", 120.0f}, {"L", -1.0f}}));
  EXPECT_FALSE(mouse->IsButtonDown(0));
  EXPECT_EQ(mouse->GetLastMoveX(), 0);
  EXPECT_EQ(mouse->GetWheelStep(), 0);

  // In text mode the release of a button from ReleaseAll does not reach its binding.
  fake->SetButton(0, true);
  Frame();
  TakeCalls();
  input->SetMode(kInputModeText);
  input->ReleaseAll();
  EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(MouseTest, CursorStaysOnTheScreen) {
  BLCVar xres("r_xres", 800);
  BLCVar yres("r_yres", 600);
  const struct {
    int x, y, wantX, wantY;
  } cases[] = {{-5, 10, 0, 10}, {0, 0, 0, 0}, {799, 599, 799, 599}, {800, 600, 800, 600}, {4000, -1, 800, 0}};
  for (const auto& c : cases) {
    fake->SetCursor(c.x, c.y);
    Frame();
    EXPECT_EQ(mouse->GetCursorX(), c.wantX) << c.x;
    EXPECT_EQ(mouse->GetCursorY(), c.wantY) << c.y;
  }
}

TEST_F(MouseTest, MouseSpeedAcceptsOneToHundredOnly) {
  struct {
    const char* text;
    bool accepted;
  } cases[] = {{"1", true}, {"100", true}, {"42", true},    {"0", false},      {"101", false},
               {"-3", false}, {"abc", false}, {"100.999", false}, {"nan", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    s_mousespeed.SetInt(50);
    console.Take();
    EXPECT_EQ(s_mousespeed.SetString(c.text), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(std::string(s_mousespeed.GetString()), c.text);
    } else {
      EXPECT_EQ(s_mousespeed.GetInt(), 50);
      EXPECT_EQ(console.Take(), (std::vector<std::string>{"?s_mousespeed: valid range 1..100\n"}));
    }
    EXPECT_TRUE(std::isfinite(MouseDevice::GetSpeedFactor()));
  }
  EXPECT_FALSE(s_mousespeed.SetInt(0));
  EXPECT_FALSE(s_mousespeed.SetFloat(100.5f));
  EXPECT_TRUE(s_mousespeed.HasFlags(BLCVF_SAVE));
}

TEST_F(MouseTest, DeviceLookupsByTypeAndIndex) {
  EXPECT_EQ(mouse->GetKind(), kInputDeviceMouse);
  EXPECT_EQ(input->GetKeyboard()->GetKind(), kInputDeviceKeyboard);
  EXPECT_EQ(mouse->GetControl(6), input->FindControl("Mouse0.Button0"));
  EXPECT_EQ(mouse->GetControl(9), nullptr);
  EXPECT_EQ(mouse->GetControl(-1), nullptr);
  EXPECT_EQ(mouse->FindControlByType(kInputAxisYPositive), input->FindControl("Mouse0.Y0+"));
  int position = 0;
  std::vector<std::string> buttons;
  while (InputControl* control = mouse->FindNextControlByType(position, kInputMouseButton))
    buttons.emplace_back(control->GetName());
  EXPECT_EQ(buttons, (std::vector<std::string>{"Mouse0.Button0", "Mouse0.Button1", "Mouse0.Button2"}));
  EXPECT_EQ(position, 9);
  console.Take();
  mouse->ListControls();
  std::vector<std::string> lines = console.Take();
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0], "Mouse0.X0-:\t\"\"\n");
}

}  // namespace
