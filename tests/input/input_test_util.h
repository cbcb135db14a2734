// Helpers of the input tests: a console that keeps its lines, recording action handlers, and a
// fixture that starts the input manager on the hand-driven back end.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "baselib/console.h"
#include "input/devices.h"
#include "input/fake_backend.h"
#include "input/inputmgr.h"
#include "tests/support/recording_console.h"

class InputRecordingConsole : public testsupport::RecordingConsole {
 public:
  // Every non-empty line printed since the last Take, oldest first.
  std::vector<std::string> Take() {
    std::vector<std::string> out = Lines();
    Clear();
    return out;
  }
  bool Printed(const std::string& text) {
    for (const std::string& line : Take())
      if (line == text) return true;
    return false;
  }
};

// Calls of the recording handlers: (handler name, value).
inline std::vector<std::pair<std::string, float>>& InputCalls() {
  static std::vector<std::pair<std::string, float>> calls;
  return calls;
}

template <char Name>
void RecordAction(float value) {
  InputCalls().emplace_back(std::string(1, Name), value);
}

// Game key codes used by the tests.
namespace keys {
inline constexpr int kA = 127;
inline constexpr int kB = 128;
inline constexpr int k1 = 111;
inline constexpr int k2 = 112;
inline constexpr int k3 = 113;
inline constexpr int kSharpS = 202;
inline constexpr int kNP5 = 164;
inline constexpr int kPgUp = 87;
inline constexpr int kPrintScreen = 123;
inline constexpr int kLShift = 64;
}  // namespace keys

// Starts the input manager on a FakeInputBackend with a console that keeps its lines. The frame
// time is whatever `frameTime` holds when the devices poll.
class InputFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    mPreviousConsole = BLGetConsole();
    BLSetConsole(&console);
    InputCalls().clear();
    auto backend = std::make_unique<FakeInputBackend>();
    fake = backend.get();
    ASSERT_TRUE(InitInput(false, std::move(backend)));
    input = InputManager::Get();
    ASSERT_NE(input, nullptr);
    input->SetFrameTimeSource([this] { return frameTime; });
    s_mousespeed.SetInt(60);
    console.Take();
  }

  void TearDown() override {
    DeInitInput();
    s_mousespeed.SetInt(60);
    BLSetConsole(mPreviousConsole);
  }

  // One frame: the devices poll once.
  void Frame(float seconds = 0.016f) {
    frameTime = seconds;
    fake->AdvanceTicks(static_cast<uint32_t>(seconds * 1000.0f));
    UpdateInput();
  }

  // The recorded calls since the last look, then forgotten.
  std::vector<std::pair<std::string, float>> TakeCalls() {
    auto calls = std::move(InputCalls());
    InputCalls().clear();
    return calls;
  }

  using Calls = std::vector<std::pair<std::string, float>>;

  InputRecordingConsole console;
  FakeInputBackend* fake = nullptr;
  InputManager* input = nullptr;
  float frameTime = 0.016f;

 private:
  BLConsole* mPreviousConsole = nullptr;
};
