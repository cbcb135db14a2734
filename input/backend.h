// Where the input devices get their raw input from. The keyboard and mouse devices never talk to
// the window system themselves: they ask a back end for the state of a key by the game's key
// code, for the cursor position, for the mouse movement and wheel since the last frame and for
// the time, and they are told about mouse button presses and releases as they happen.
//
// `EngineInputBackend` (engine_backend.h) reads the engine's window events; `FakeInputBackend`
// (fake_backend.h) is driven by hand, for tests.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

class MouseDevice;

// Appends the characters of UTF-8 text that the game's narrow text (Windows-1252) can hold, as
// UTF-16 units; other characters and control characters are dropped.
void AppendTypedText(std::u16string& out, const char* utf8);

class InputBackend {
 public:
  InputBackend() = default;
  virtual ~InputBackend() = default;
  InputBackend(const InputBackend&) = delete;
  InputBackend& operator=(const InputBackend&) = delete;

  // Starts and stops delivering input. The input manager calls them when it is created and
  // destroyed.
  virtual bool Init() = 0;
  virtual void DeInit() = 0;
  // True between Init and DeInit; the input manager polls nothing while it is false.
  virtual bool IsInitialized() const = 0;

  // Keyboard: whether the key with the game's key code is down in this frame. A key that went
  // down and up again since the last `KeyboardPolled` counts as down, so that a tap shorter than
  // a frame is seen once.
  virtual bool IsKeyDown(int keyCode) const = 0;
  // Whether the key went down (a press, not a repeat) since the last `KeyboardPolled`: a key
  // that was down at the last poll and is pressed again after a release in between shows this
  // way, where its state alone would look held.
  virtual bool WasKeyPressed(int keyCode) const = 0;
  // The keyboard has read every key of this frame.
  virtual void KeyboardPolled() = 0;

  // Mouse: the cursor position in window pixels.
  virtual void GetCursorPosition(int& x, int& y) const = 0;
  // Whether the cursor position is the pointer's: false until the first pointer event of a back
  // end that reports (0, 0) before it.
  virtual bool IsCursorKnown() const { return true; }
  // The movement in pixels and the wheel steps (positive away from the user) since the previous
  // call; both start again at zero.
  virtual void TakeMouseMotion(int& dx, int& dy, float& wheel) = 0;

  // Typed text. A back end that reports the characters the system's keyboard layout makes of the
  // keys answers true; the keyboard then queues those characters for text entry instead of
  // translating key positions with its fixed table.
  virtual bool HasTypedText() const { return false; }
  // The characters typed since the previous call, oldest first; the back end starts collecting
  // afresh. `text` is replaced (its storage is reused).
  virtual void TakeTypedText(std::u16string& text) { text.clear(); }

  // A millisecond tick count that only moves forwards.
  virtual uint32_t GetTickCount() const = 0;

  // The mouse device that receives button presses and releases (null: nobody).
  void AttachMouse(MouseDevice* mouse) { mMouse = mouse; }
  void DetachMouse(MouseDevice* mouse) {
    if (mMouse == mouse) mMouse = nullptr;
  }
  MouseDevice* GetAttachedMouse() const { return mMouse; }

 protected:
  // Hands a button change (0 left, 1 right, 2 middle) to the attached mouse.
  void NotifyButton(int button, bool down);

 private:
  MouseDevice* mMouse = nullptr;
};
