// Window and input events. The window's back end turns the system's events into these, and
// `PumpMessages` hands them to the registered listeners once per frame. Keys are identified by
// their position on the keyboard (USB HID usage numbers), whatever the keyboard layout.
#pragma once

#include <cstdint>

namespace eng {

enum class Scancode : std::uint16_t {
  Unknown = 0,
  A = 4, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num1 = 30, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9, Num0,
  Return = 40, Escape, Backspace, Tab, Space,
  Minus = 45, Equals, LeftBracket, RightBracket, Backslash, NonUsHash, Semicolon, Apostrophe,
  Grave, Comma, Period, Slash,
  CapsLock = 57,
  F1 = 58, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  PrintScreen = 70, ScrollLock, Pause, Insert, Home, PageUp, Delete, End, PageDown,
  Right = 79, Left, Down, Up,
  NumLockClear = 83, KpDivide, KpMultiply, KpMinus, KpPlus, KpEnter,
  Kp1 = 89, Kp2, Kp3, Kp4, Kp5, Kp6, Kp7, Kp8, Kp9, Kp0, KpPeriod,
  NonUsBackslash = 100, Application,
  LCtrl = 224, LShift, LAlt, LGui, RCtrl, RShift, RAlt, RGui,
};

// Scancodes are below this value.
inline constexpr int kScancodeCount = 512;

enum class MouseButton : std::uint8_t { None = 0, Left = 1, Middle = 2, Right = 3, X1 = 4, X2 = 5 };

// Modifier keys held while a key event happened (bit set).
enum KeyModifier : std::uint16_t {
  kModShift = 0x1,
  kModCtrl = 0x2,
  kModAlt = 0x4,
  kModGui = 0x8,
  kModCapsLock = 0x10,
  kModNumLock = 0x20,
};

enum class EventType : std::uint8_t {
  Quit,             // the window was closed or the program was asked to stop
  KeyDown,          // scancode, modifiers, repeat
  KeyUp,            // scancode, modifiers
  TextInput,        // text (UTF-8)
  MouseMotion,      // x, y (window pixels), dx, dy (relative motion)
  MouseButtonDown,  // button, x, y, clicks
  MouseButtonUp,    // button, x, y, clicks
  MouseWheel,       // wheelX, wheelY (positive: away from the user / to the right)
  FocusGained,
  FocusLost,
  Resized,          // width, height: the new size of the window's drawing area
};

struct Event {
  EventType type = EventType::Quit;
  Scancode scancode = Scancode::Unknown;
  bool repeat = false;
  std::uint16_t modifiers = 0;
  MouseButton button = MouseButton::None;
  int clicks = 0;
  int x = 0, y = 0;
  int dx = 0, dy = 0;
  float wheelX = 0.0f, wheelY = 0.0f;
  int width = 0, height = 0;
  char text[32] = {};  // NUL-terminated

  // Builders for the common events.
  static Event Key(Scancode code, bool down, std::uint16_t modifiers = 0, bool repeat = false);
  static Event Text(const char* utf8);
  static Event Motion(int x, int y, int dx, int dy);
  static Event Button(MouseButton button, bool down, int x, int y, int clicks = 1);
  static Event Wheel(float wheelX, float wheelY);
  static Event Resize(int width, int height);
  static Event Of(EventType type);
};

// Receives the events that `PumpMessages` dispatches.
class EventListener {
 public:
  virtual ~EventListener() = default;
  virtual void OnEvent(const Event& event) = 0;
};

// Listeners are called in the order they were added; adding one twice has no effect.
void AddEventListener(EventListener* listener);
void RemoveEventListener(EventListener* listener);

// Appends an event to the queue behind those that the system has delivered so far.
void PostEvent(const Event& event);

// Dispatches every waiting event to the listeners in order. When the event just dispatched is a
// quit request, returns false at once; the later events stay queued for the next pump. Returns
// true once the queue is empty. A quit signal (SIGINT, SIGTERM) and the frame limit (see
// `SetFrameLimit`) also arrive here as a quit request. Each call counts as one frame.
bool PumpMessages();

// Key and mouse state as the events dispatched so far left it.
bool IsKeyDown(Scancode code);
void GetMousePosition(int& x, int& y);
// Forgets held keys and buttons (for example when the window loses the focus).
void ResetInputState();

// Limits the program to `frames` further calls of `PumpMessages`: the last of them (and any
// later one) reports a quit request, so that frame is the last. 0 removes the limit. Restarts
// the frame count. The environment variable ZUN_MAX_FRAMES sets it when the engine starts.
void SetFrameLimit(long frames);
// The calls of `PumpMessages` since the last `SetFrameLimit` or `ClearEvents`.
long GetPumpedFrames();

// SIGINT and SIGTERM set a flag that the next pump turns into a quit request. The handlers do
// nothing else. `RemoveQuitSignalHandlers` restores the previous handlers.
void InstallQuitSignalHandlers();
void RemoveQuitSignalHandlers();

// Empties the queue and forgets the input state, the frame count and a pending quit signal.
void ClearEvents();

// Where system events come from: the window's back end installs one while it exists.
class EventSource {
 public:
  virtual ~EventSource() = default;
  // Appends every event that the system has delivered since the last call.
  virtual void Poll(void (*post)(const Event&)) = 0;
};
void SetEventSource(EventSource* source);

}  // namespace eng
