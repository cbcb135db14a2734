#include "input/engine_backend.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "baselib/command.h"
#include "engine/events.h"
#include "input/devices.h"
#include "input/inputmgr.h"
#include "input_test_util.h"

namespace {

using EngineBackendCalls = std::vector<std::pair<std::string, float>>;
using eng::Event;
using eng::MouseButton;
using eng::Scancode;

TEST(EngineKeyPositions, EveryKeyHasAPlaceOnTheGermanKeyboard) {
  const struct {
    Scancode position;
    int code;
  } cases[] = {
      {Scancode::A, 127},         {Scancode::W, 149},          {Scancode::Z, 151},
      {Scancode::Y, 152},         {Scancode::Minus, 202},      {Scancode::Slash, 97},
      {Scancode::Grave, 197},     {Scancode::Backslash, 198},  {Scancode::NonUsHash, 198},
      {Scancode::RightBracket, 192}, {Scancode::LeftBracket, 204}, {Scancode::Semicolon, 206},
      {Scancode::Apostrophe, 207}, {Scancode::NonUsBackslash, 209}, {Scancode::Return, 75},
      {Scancode::KpEnter, 157},   {Scancode::Num0, 110},       {Scancode::Kp0, 159},
      {Scancode::PageUp, 87},     {Scancode::PrintScreen, 123}, {Scancode::RAlt, 69},
      {Scancode::CapsLock, -1},   {Scancode::Equals, -1},      {Scancode::LGui, -1},
      {Scancode::Unknown, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(EngineInputBackend::KeyCodeOf(c.position), c.code) << static_cast<int>(c.position);

  std::set<int> reached;
  for (int position = 0; position < eng::kScancodeCount; ++position) {
    const int code = EngineInputBackend::KeyCodeOf(static_cast<Scancode>(position));
    if (code >= 0) reached.insert(code);
  }
  for (const KeyboardKey& key : GetKeyboardKeys()) EXPECT_EQ(reached.count(key.code), 1u) << key.name;
  // Insert has a code but no control: the weather reads its state from the back end.
  EXPECT_EQ(EngineInputBackend::KeyCodeOf(Scancode::Insert), kKeyInsert);
  EXPECT_EQ(reached.size(), GetKeyboardKeys().size() + 1);
}

// The input manager on the engine's own events, as the game runs it.
class EngineInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::ClearEvents();
    eng::SetFrameLimit(0);
    mPreviousConsole = BLGetConsole();
    BLSetConsole(&console);
    InputCalls().clear();
    ASSERT_TRUE(InitInput());
    input = InputManager::Get();
    ASSERT_NE(input, nullptr);
    s_mousespeed.SetInt(96);
    Frame();  // the mouse takes its reference
  }
  void TearDown() override {
    DeInitInput();
    s_mousespeed.SetInt(60);
    eng::ClearEvents();
    BLSetConsole(mPreviousConsole);
  }

  // One frame of the game: the window's events, then the input step.
  void Frame() {
    ASSERT_TRUE(eng::PumpMessages());
    ASSERT_TRUE(UpdateInput());
  }
  EngineBackendCalls TakeCalls() {
    EngineBackendCalls calls = std::move(InputCalls());
    InputCalls().clear();
    return calls;
  }

  InputRecordingConsole console;
  InputManager* input = nullptr;

 private:
  BLConsole* mPreviousConsole = nullptr;
};

TEST_F(EngineInputTest, KeyBoundWithTheConsoleRunsItsAction) {
  input->RegisterAction("Fire", &RecordAction<'F'>);
  ASSERT_TRUE(BLCommandRegistry::GetInstance()->Execute("bind Fire Keyboard0.Space Keyboard0.Z"));

  // A tap within one frame: the press in this frame, the release in the next.
  eng::PostEvent(Event::Key(Scancode::Space, true));
  eng::PostEvent(Event::Key(Scancode::Space, false));
  Frame();
  EXPECT_EQ(TakeCalls(), (EngineBackendCalls{{"F", 1.0f}}));
  Frame();
  EXPECT_EQ(TakeCalls(), (EngineBackendCalls{{"F", -1.0f}}));

  // Held, then let go and pressed again within one frame: the release in that frame, the new
  // press in the next (a frame sees a key change once), and the release after it a frame later.
  eng::PostEvent(Event::Key(Scancode::Space, true));
  Frame();
  eng::PostEvent(Event::Key(Scancode::Space, false));
  eng::PostEvent(Event::Key(Scancode::Space, true));
  Frame();
  EXPECT_EQ(TakeCalls(), (EngineBackendCalls{{"F", 1.0f}, {"F", -1.0f}}));
  eng::PostEvent(Event::Key(Scancode::Space, false));
  Frame();
  EXPECT_EQ(TakeCalls(), (EngineBackendCalls{{"F", 1.0f}}));
  Frame();
  EXPECT_EQ(TakeCalls(), (EngineBackendCalls{{"F", -1.0f}}));

  // A chord typed at once (Shift down, Space down, Space up, Shift up before one frame): Space
  // goes down with Shift, is let go while Shift is still held, and Shift goes last.
  input->RegisterAction("Shift", &RecordAction<'S'>);
  ASSERT_TRUE(input->Bind("Keyboard0.LShift", "Shift"));
  for (const auto& [code, down] : {std::pair{Scancode::LShift, true}, std::pair{Scancode::Space, true},
                                   std::pair{Scancode::Space, false}, std::pair{Scancode::LShift, false}})
    eng::PostEvent(Event::Key(code, down));
  Frame();
  EXPECT_EQ(TakeCalls(), (EngineBackendCalls{{"S", 1.0f}, {"F", 1.0f}}));
  Frame();
  EXPECT_EQ(TakeCalls(), (EngineBackendCalls{{"F", -1.0f}}));
  Frame();
  EXPECT_EQ(TakeCalls(), (EngineBackendCalls{{"S", -1.0f}}));

  // German Z is where US keyboards have Y.
  eng::PostEvent(Event::Key(Scancode::Y, true));
  Frame();
  // The system's own key repeats are not presses.
  eng::PostEvent(Event::Key(Scancode::Y, true, 0, true));
  Frame();
  eng::PostEvent(Event::Key(Scancode::Y, false));
  Frame();
  EXPECT_EQ(TakeCalls(), (EngineBackendCalls{{"F", 1.0f}, {"F", -1.0f}}));
}

TEST_F(EngineInputTest, KeysHeldWhenTheFocusGoesAreReleased) {
  input->RegisterAction("Fire", &RecordAction<'F'>);
  ASSERT_TRUE(input->Bind("Keyboard0./", "Fire"));
  eng::PostEvent(Event::Key(Scancode::NonUsHash, true));
  Frame();
  eng::PostEvent(Event::Of(eng::EventType::FocusLost));
  Frame();
  EXPECT_EQ(TakeCalls(), (EngineBackendCalls{{"F", 1.0f}, {"F", -1.0f}}));
  EXPECT_EQ(input->GetKeyboard()->IsKeyDown(198), 0);
}

TEST_F(EngineInputTest, MouseMotionWheelAndButtonsFromEvents) {
  input->RegisterAction("Right", &RecordAction<'X'>);
  input->RegisterAction("Up", &RecordAction<'y'>);
  input->RegisterAction("Wheel", &RecordAction<'Z'>);
  input->RegisterAction("Menu", &RecordAction<'R'>);
  input->RegisterAction("Middle", &RecordAction<'M'>);
  ASSERT_TRUE(input->Bind("Mouse0.X0+", "Right"));
  ASSERT_TRUE(input->Bind("Mouse0.Y0-", "Up"));
  ASSERT_TRUE(input->Bind("Mouse0.Z0+", "Wheel"));
  ASSERT_TRUE(input->Bind("Mouse0.Button1", "Menu"));
  ASSERT_TRUE(input->Bind("Mouse0.Button2", "Middle"));

  // Before the pointer's first event in the window its position (0, 0) is no position.
  Frame();
  EXPECT_FALSE(input->GetMouse()->IsCursorKnown());
  eng::PostEvent(Event::Motion(110, 50, 10, -2));
  eng::PostEvent(Event::Motion(115, 47, 5, -3));
  eng::PostEvent(Event::Wheel(0.0f, 1.0f));
  eng::PostEvent(Event::Button(MouseButton::Right, true, 115, 47));
  eng::PostEvent(Event::Button(MouseButton::Right, false, 116, 48));
  eng::PostEvent(Event::Button(MouseButton::X1, true, 116, 48));
  Frame();
  EXPECT_EQ(TakeCalls(), (EngineBackendCalls{{"X", 15.0f}, {"y", 5.0f}, {"Z", 120.0f}, {"R", 1.0f}}));
  EXPECT_EQ(input->GetMouse()->GetCursorX(), 116);
  EXPECT_EQ(input->GetMouse()->GetCursorY(), 48);
  EXPECT_TRUE(input->GetMouse()->IsCursorKnown());
  eng::PostEvent(Event::Button(MouseButton::Middle, true, 116, 48));
  Frame();
  EXPECT_EQ(TakeCalls(), (EngineBackendCalls{{"R", -1.0f}, {"M", 1.0f}}));
  EXPECT_TRUE(input->GetMouse()->IsButtonDown(2));
}

TEST_F(EngineInputTest, NoEventsReachTheDevicesAfterShutDown) {
  input->RegisterAction("Fire", &RecordAction<'F'>);
  ASSERT_TRUE(input->Bind("Mouse0.Button0", "Fire"));
  DeInitInput();
  eng::PostEvent(Event::Button(MouseButton::Left, true, 1, 1));
  eng::PostEvent(Event::Key(Scancode::A, true));
  Frame();
  EXPECT_TRUE(TakeCalls().empty());
  // A fresh manager starts clean.
  ASSERT_TRUE(InitInput());
  input = InputManager::Get();
  EXPECT_FALSE(input->HasAction("Fire"));
  Frame();
  EXPECT_FALSE(input->GetMouse()->IsButtonDown(0));
}

}  // namespace
