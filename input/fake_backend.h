// An input back end driven by hand: tests (and tools without a window) set key states, move the
// mouse, turn the wheel, click buttons and advance the clock, then let the devices poll.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "input/backend.h"

class FakeInputBackend : public InputBackend {
 public:
  bool Init() override {
    mInitialized = true;
    return true;
  }
  void DeInit() override { mInitialized = false; }
  bool IsInitialized() const override { return mInitialized; }
  // Lets a test switch polling off and on again without destroying anything.
  void SetInitialized(bool initialized) { mInitialized = initialized; }

  bool IsKeyDown(int keyCode) const override;
  bool WasKeyPressed(int keyCode) const override;
  void KeyboardPolled() override;

  void GetCursorPosition(int& x, int& y) const override {
    x = mCursorX;
    y = mCursorY;
  }
  void TakeMouseMotion(int& dx, int& dy, float& wheel) override;

  uint32_t GetTickCount() const override { return mTicks; }

  // Holds a key down or lets it go (by the game's key code).
  void SetKey(int keyCode, bool down);
  // Presses and releases a key before the next poll: the keyboard sees it down once.
  void TapKey(int keyCode);

  // Moves the cursor to a position (no movement is reported for it).
  void SetCursor(int x, int y) {
    mCursorX = x;
    mCursorY = y;
  }
  // Moves the mouse by a number of pixels: the cursor follows and the movement is reported.
  void MoveMouse(int dx, int dy);
  // Turns the wheel by a number of steps.
  void TurnWheel(float steps) { mWheel += steps; }
  // Presses or releases a mouse button (0 left, 1 right, 2 middle) as the window system would.
  void SetButton(int button, bool down) { NotifyButton(button, down); }

  // Typed text: off by default, so the keyboard translates key positions with its own table; on,
  // the keyboard takes the characters given to TypeText instead.
  void SetTypedText(bool on) { mTypedTextOn = on; }
  bool HasTypedText() const override { return mTypedTextOn; }
  // Text the system typed (UTF-8), as a text event of the window system would bring it.
  void TypeText(const char* utf8) { AppendTypedText(mTyped, utf8); }
  void TakeTypedText(std::u16string& text) override {
    text.clear();
    text.swap(mTyped);
  }

  void SetTicks(uint32_t ticks) { mTicks = ticks; }
  void AdvanceTicks(uint32_t milliseconds) { mTicks += milliseconds; }

 private:
  bool mInitialized = false;
  std::array<bool, 256> mDown{};
  std::array<bool, 256> mTapped{};
  int mCursorX = 0;
  int mCursorY = 0;
  int mMotionX = 0;
  int mMotionY = 0;
  float mWheel = 0.0f;
  uint32_t mTicks = 0;
  bool mTypedTextOn = false;
  std::u16string mTyped;
};
