/*
 * Drives the shared event queue and checks both what listeners receive and which key and mouse
 * state is left behind. The fixture tests pump the queue and then read a Recorder registered as
 * listener. The queue, the listener list and the frame limit outlive a single test, so the fixture
 * resets them. PumpMessages returns false when a quit is reached, whether it was posted, raised by
 * a signal or caused by the frame limit.
 */
#include "engine/events.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

class Recorder : public eng::EventListener {
 public:
  // Stores a copy, so the events can still be inspected after the pump has returned.
  void OnEvent(const eng::Event& event) override { events.push_back(event); }
  std::vector<eng::Event> events;
};

class EngineEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::ClearEvents();
    // A limit of 0 means no limit, so a count left by another test cannot end this one.
    eng::SetFrameLimit(0);
    eng::AddEventListener(&recorder);
  }
  void TearDown() override {
    // The listener list refers to `recorder` by address, so it has to be taken out before the
    // fixture is destroyed.
    eng::RemoveEventListener(&recorder);
    eng::ClearEvents();
  }
  Recorder recorder;
};

TEST_F(EngineEvents, PumpDispatchesInOrderAndTracksInputState) {
  eng::PostEvent(eng::Event::Key(eng::Scancode::A, true, eng::kModShift));
  eng::PostEvent(eng::Event::Motion(10, 20, 3, -4));
  eng::PostEvent(eng::Event::Button(eng::MouseButton::Right, true, 11, 21));
  eng::PostEvent(eng::Event::Wheel(0.0f, -1.5f));
  eng::PostEvent(eng::Event::Text("ä"));
  EXPECT_TRUE(eng::PumpMessages());
  ASSERT_EQ(recorder.events.size(), 5u);
  EXPECT_EQ(recorder.events[0].type, eng::EventType::KeyDown);
  EXPECT_EQ(recorder.events[0].modifiers, eng::kModShift);
  EXPECT_EQ(recorder.events[1].dx, 3);
  EXPECT_EQ(recorder.events[1].dy, -4);
  EXPECT_EQ(recorder.events[2].button, eng::MouseButton::Right);
  EXPECT_FLOAT_EQ(recorder.events[3].wheelY, -1.5f);
  EXPECT_EQ(std::string(recorder.events[4].text), "ä");
  EXPECT_TRUE(eng::IsKeyDown(eng::Scancode::A));
  EXPECT_FALSE(eng::IsKeyDown(eng::Scancode::B));
  int x = 0, y = 0;
  eng::GetMousePosition(x, y);
  // The position comes from the button event at (11, 21), which came after the motion to (10, 20).
  EXPECT_EQ(x, 11);
  EXPECT_EQ(y, 21);

  eng::PostEvent(eng::Event::Key(eng::Scancode::A, false));
  EXPECT_TRUE(eng::PumpMessages());
  EXPECT_FALSE(eng::IsKeyDown(eng::Scancode::A));
  // Losing the focus forgets held keys: their release would go to another window.
  eng::PostEvent(eng::Event::Key(eng::Scancode::LShift, true));
  eng::PostEvent(eng::Event::Of(eng::EventType::FocusLost));
  EXPECT_TRUE(eng::PumpMessages());
  EXPECT_FALSE(eng::IsKeyDown(eng::Scancode::LShift));
  // A scancode beyond the valid range reads as not held.
  EXPECT_FALSE(eng::IsKeyDown(static_cast<eng::Scancode>(eng::kScancodeCount + 5)));
}

TEST_F(EngineEvents, QuitStopsThePumpAndLeavesLaterEventsQueued) {
  eng::PostEvent(eng::Event::Key(eng::Scancode::Escape, true));
  eng::PostEvent(eng::Event::Of(eng::EventType::Quit));
  // Queued behind the quit: the first pump delivers two events and leaves Space unpressed, the
  // second delivers it as the third.
  eng::PostEvent(eng::Event::Key(eng::Scancode::Space, true));
  EXPECT_FALSE(eng::PumpMessages());
  ASSERT_EQ(recorder.events.size(), 2u);
  EXPECT_EQ(recorder.events[1].type, eng::EventType::Quit);
  EXPECT_FALSE(eng::IsKeyDown(eng::Scancode::Space));
  EXPECT_TRUE(eng::PumpMessages());
  ASSERT_EQ(recorder.events.size(), 3u);
  EXPECT_EQ(recorder.events[2].scancode, eng::Scancode::Space);
}

TEST_F(EngineEvents, FrameLimitEndsTheLastFrameWithAQuit) {
  eng::SetFrameLimit(3);
  EXPECT_TRUE(eng::PumpMessages());
  EXPECT_TRUE(eng::PumpMessages());
  EXPECT_FALSE(eng::PumpMessages());
  EXPECT_EQ(eng::GetPumpedFrames(), 3);
  EXPECT_FALSE(eng::PumpMessages());  // and stays over the limit
  eng::SetFrameLimit(0);
  EXPECT_TRUE(eng::PumpMessages());
}

TEST_F(EngineEvents, QuitSignalsBecomeAQuitRequest) {
  eng::InstallQuitSignalHandlers();
  for (int sig : {SIGTERM, SIGINT}) {
    recorder.events.clear();
    // raise() returns after the handler has run on this thread, so the request is already pending
    // when the pump starts.
    ASSERT_EQ(std::raise(sig), 0);
    EXPECT_FALSE(eng::PumpMessages()) << sig;
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].type, eng::EventType::Quit);
    EXPECT_TRUE(eng::PumpMessages());  // one signal, one quit
  }
  eng::RemoveQuitSignalHandlers();
  struct sigaction current {};
  // With a null new action, sigaction only reads the current one.
  sigaction(SIGTERM, nullptr, &current);
  EXPECT_EQ(current.sa_handler, SIG_DFL);
}

TEST_F(EngineEvents, ListenersMayLeaveWhileEventsAreDispatched) {
  // Listeners are called in the order recorder, remover, later. On FocusGained the remover drops
  // itself and `later` before `later` has its turn, so FocusLost reaches the recorder alone.
  struct SelfRemover : eng::EventListener {
    void OnEvent(const eng::Event&) override {
      ++calls;
      eng::RemoveEventListener(this);
      eng::RemoveEventListener(other);
    }
    eng::EventListener* other = nullptr;
    int calls = 0;
  } remover;
  Recorder later;
  remover.other = &later;
  eng::AddEventListener(&remover);
  eng::AddEventListener(&remover);  // twice has no effect
  eng::AddEventListener(&later);
  eng::PostEvent(eng::Event::Of(eng::EventType::FocusGained));
  eng::PostEvent(eng::Event::Of(eng::EventType::FocusLost));
  EXPECT_TRUE(eng::PumpMessages());
  EXPECT_EQ(remover.calls, 1);
  EXPECT_TRUE(later.events.empty());
  EXPECT_EQ(recorder.events.size(), 2u);
}

TEST(EngineEventBuilders, TextIsCutAtACharacterBoundary) {
  // 30 + 3 = 33 bytes: the limit leaves room for one byte of the last character, so it is dropped
  // whole.
  std::string text(30, 'a');
  text += "€";  // three bytes that would straddle the 31-byte limit
  const eng::Event e = eng::Event::Text(text.c_str());
  EXPECT_EQ(std::string(e.text), std::string(30, 'a'));
  EXPECT_EQ(std::string(eng::Event::Text(nullptr).text), "");
}

}  // namespace
