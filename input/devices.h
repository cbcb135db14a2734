// Input devices: the keyboard and the mouse. A device turns the back end's view of one physical
// device into controls (inputmgr.h) and reports every change of a control to its bindings and
// hard handler once per frame. The keyboard also queues key and character events for text entry:
// the characters are the text the system's keyboard layout typed when the back end reports it,
// else the keys translated with a fixed German table; the mouse also publishes the cursor
// position, the wheel step and the button states.
//
// Key codes are the game's own numbers (listed with the key table in devices.cpp); the back end
// maps the window system's keys onto them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "baselib/blstring.h"
#include "baselib/cvar.h"
#include "input/inputmgr.h"

// Mouse speed, 1 to 100 (saved). The axes report movement times 5 / (101 - speed).
extern BLCVar s_mousespeed;

// Device kinds.
inline constexpr int kInputDeviceGeneric = 0;
inline constexpr int kInputDeviceKeyboard = 1;
inline constexpr int kInputDeviceMouse = 2;

class InputDevice {
 public:
  InputDevice(InputManager& manager, InputBackend& backend, int kind);
  // Deletes the controls.
  virtual ~InputDevice();
  InputDevice(const InputDevice&) = delete;
  InputDevice& operator=(const InputDevice&) = delete;

  // Creates the device's controls and lists them with the manager.
  virtual bool BuildControls() { return true; }
  virtual void SetMode(int mode) { mMode = mode; }
  virtual bool Reset() {
    mResetFlag = false;
    return false;
  }
  virtual void ClearState() { mResetFlag = false; }
  // Reports the release of everything that is held.
  virtual void ReleaseAll() {}
  // Reads the back end and reports changes; once per frame.
  virtual bool Poll() { return true; }

  int GetId() const { return mId; }
  void SetId(int id) { mId = id; }
  const BLString& GetName() const { return mName; }
  int GetKind() const { return mKind; }
  int GetMode() const { return mMode; }
  int GetKeyCount() const { return mKeyCount; }
  int GetControlCount() const { return static_cast<int>(mControls.size()); }

  InputControl* GetControl(int index) const;
  InputControl* FindControlByName(const char* name) const;
  InputControl* FindControlByType(int type) const;
  // The next control of the type at or after `position`; `position` moves past it (to the end
  // when none is left).
  InputControl* FindNextControlByType(int& position, int type) const;
  void SetInvertBySerial(const char* context, const char* serialName, bool invert);
  void ToggleInvertBySerial(const char* context, const char* serialName);
  // Prints "name:<tab>"serial"" per control (console only).
  void ListControls() const;
  // ClearState, then Reset (the flag is not used).
  void ClearAndReset(bool flag);
  // The presses the device has reported since it was made: keys and buttons going down (a key
  // let go and pressed again between two polls counts too; repeats and movement do not). Code
  // that waits for any press compares two counts, which misses no press between two looks.
  uint32_t GetPressCount() const { return mPressCount; }

 protected:
  // Creates a control with the next index and lists it with the manager.
  InputControl* CreateControl(const BLString& name, const BLWString& displayId, int type, int code,
                              int maximum);
  // Reports a change: the bindings unless the mode is text only (mouse buttons: always), then
  // the hard handler.
  void Report(InputControl* control, float value, bool dispatchInEveryMode = false);

  InputManager& mManager;
  InputBackend& mBackend;
  int mKeyCount = 0;

 private:
  int mId = -1;
  BLString mName{"Generic"};
  int mKind;
  int mMode = 0;
  bool mResetFlag = false;
  uint32_t mPressCount = 0;
  std::vector<InputControl*> mControls;
};

// One entry of the keyboard's event queue.
struct KeyEvent {
  int32_t kind = 0;        // 0 key event, 1 character event
  int32_t keyCode = -1;    // the key's code (-1 in character events)
  char16_t character = 0;  // a UTF-16 character with a Windows-1252 byte (0 in key events)
  uint8_t down = 0;        // 1 press or repeat, 0 release
};

// Game key codes of the keys other subsystems test by code.
inline constexpr int kKeyLShift = 64;
inline constexpr int kKeyRShift = 65;
inline constexpr int kKeyLCtrl = 66;
inline constexpr int kKeyRCtrl = 67;
inline constexpr int kKeyLAlt = 68;
inline constexpr int kKeyRAlt = 69;
// Insert has no control of its own; the back end reports its state by this code.
inline constexpr int kKeyInsert = 83;

// One key of the keyboard: its name after "Keyboard0." (Windows-1252) and its key code.
struct KeyboardKey {
  const char* name;
  int code;
};
// The 95 keys in control order.
const std::array<KeyboardKey, 95>& GetKeyboardKeys();
// The character a key gives with or without Shift (German layout); 0 when it has none. The
// keyboard uses it only when its back end reports no typed text.
char16_t TranslateKey(int keyCode, bool shift);

class KeyboardDevice : public InputDevice {
 public:
  static constexpr int kMaxEvents = 16;
  static constexpr float kRepeatDelay = 0.4f;
  static constexpr float kRepeatInterval = 0.1f;

  KeyboardDevice(InputManager& manager, InputBackend& backend);

  // One control per key, "Keyboard0.<name>".
  bool BuildControls() override;
  void ReleaseAll() override;
  bool Poll() override;

  // The key's state as the last poll recorded it (1 down).
  uint8_t IsKeyDown(int keyCode) const;
  int GetRepeatKey() const { return mRepeatKey; }

  int EventCount() const { return mEventCount; }
  // The oldest event, removed (false when the queue is empty).
  bool PopEvent(KeyEvent& event);
  // The oldest event, kept.
  bool PeekEvent(KeyEvent& event) const;
  void FlushEvents() { mEventCount = 0; }

 private:
  void QueueEvent(const KeyEvent& event);
  void TextEvents(int keyCode, bool down);
  // Queues the typed characters of this frame as character events (typed-text back ends).
  void TypedTextEvents();

  std::array<uint8_t, 256> mKeyStates{};
  int mRepeatKey = -1;
  float mRepeatTimer = 0.0f;
  std::array<KeyEvent, kMaxEvents> mEvents{};
  int mFirstEvent = 0;
  int mEventCount = 0;
  std::u16string mTyped;  // this frame's typed text (storage reused from frame to frame)
};

class MouseDevice : public InputDevice {
 public:
  static constexpr int kMaxButtons = 8;
  // Button changes kept per button until the polls have taken them.
  static constexpr int kMaxPendingChanges = 8;

  MouseDevice(InputManager& manager, InputBackend& backend);
  ~MouseDevice() override;

  // The axis directions and the three buttons.
  bool BuildControls() override;
  void ReleaseAll() override;
  bool Poll() override;

  // A button (0 left, 1 right, 2 middle; others are ignored) went down or up. Changes reach the
  // handlers with the next polls, at most one change per button and poll, so a click shorter
  // than a frame is reported as a press in one poll and a release in the next.
  void SetButtonDown(int button);
  void SetButtonUp(int button);

  int GetCursorX() const { return mCursorX; }
  int GetCursorY() const { return mCursorY; }
  // Whether the back end knows where the pointer is (not before its first event in the window).
  bool IsCursorKnown() const;
  bool IsButtonDown(int button) const {
    return button >= 0 && button < kMaxButtons && mButtonDown[static_cast<size_t>(button)] != 0;
  }
  int GetLastMoveX() const { return mLastMoveX; }
  int GetLastMoveY() const { return mLastMoveY; }
  int GetWheelStep() const { return mLastWheel; }
  int GetElapsedMilliseconds() const { return mElapsedMs; }

  // 5 / (101 - s_mousespeed).
  static float GetSpeedFactor();

 private:
  enum Role { kRoleXNeg, kRoleXPos, kRoleYNeg, kRoleYPos, kRoleZNeg, kRoleZPos, kRoleCount };

  void ReportAxis(int delta, Role negative, Role positive, float factor);
  void QueueButtonChange(int button, bool down);

  int mCursorX = 0;
  int mCursorY = 0;
  int mLastMoveX = 0;
  int mLastMoveY = 0;
  int mLastWheel = 0;
  std::array<uint8_t, kMaxButtons> mButtonDown{};
  std::array<InputControl*, kRoleCount> mAxes{};
  std::array<InputControl*, kMaxButtons> mButtons{};
  int mElapsedMs = 0;
  uint32_t mLastTick = 0;
  bool mPolledOnce = false;
  // Pending button changes (1 down, 0 up), oldest first.
  struct Pending {
    std::array<uint8_t, kMaxPendingChanges> changes{};
    int count = 0;
  };
  std::array<Pending, 3> mPending{};
};
