/*
 * Turns the engine's window events into key, mouse and text state for the input devices to read.
 * OnEvent either takes a key change at once through Apply or queues it in mWaitingKeys, and
 * KeyboardPolled later moves on the queued changes that fit the next poll. State is held by
 * keyboard position and translated to key codes through kPositions. Motion, wheel steps and typed
 * text add up until the matching Take call empties them, while button changes are passed on
 * immediately. Events arrive only between Init and DeInit.
 */
#include "input/engine_backend.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/timer.h"
#include "input/devices.h"

namespace {

using eng::Scancode;

// Keyboard positions and the game's key codes of the German keys at those places.
constexpr std::pair<Scancode, int> kPositions[] = {
    {Scancode::Escape, 89},        {Scancode::Return, 75},       {Scancode::Space, 94},
    {Scancode::Up, 90},            {Scancode::Down, 91},         {Scancode::Left, 92},
    {Scancode::Right, 93},         {Scancode::Delete, 84},       {Scancode::Backspace, 70},
    {Scancode::Tab, 71},           {Scancode::Home, 85},         {Scancode::End, 86},
    {Scancode::PageUp, 87},        {Scancode::PageDown, 88},     {Scancode::LCtrl, 66},
    {Scancode::RCtrl, 67},         {Scancode::LShift, 64},       {Scancode::RShift, 65},
    {Scancode::LAlt, 68},          {Scancode::RAlt, 69},
    {Scancode::Slash, 97},         // "-"
    {Scancode::Backslash, 198},    // "/" on the "#" key (reported as either of two codes)
    {Scancode::NonUsHash, 198},
    {Scancode::Grave, 197},        // "\" on the "^" key
    {Scancode::RightBracket, 192}, // "=" on the "+" key
    {Scancode::Num1, 111},         {Scancode::Num2, 112},        {Scancode::Num3, 113},
    {Scancode::Num4, 114},         {Scancode::Num5, 115},        {Scancode::Num6, 116},
    {Scancode::Num7, 117},         {Scancode::Num8, 118},        {Scancode::Num9, 119},
    {Scancode::Num0, 110},
    {Scancode::F1, 172},           {Scancode::F2, 173},          {Scancode::F3, 174},
    {Scancode::F4, 175},           {Scancode::F5, 176},          {Scancode::F6, 177},
    {Scancode::F7, 178},           {Scancode::F8, 179},          {Scancode::F9, 180},
    {Scancode::F10, 181},          {Scancode::F11, 182},         {Scancode::F12, 183},
    {Scancode::Comma, 95},         {Scancode::Period, 96},
    {Scancode::A, 127},            {Scancode::B, 128},           {Scancode::C, 129},
    {Scancode::D, 130},            {Scancode::E, 131},           {Scancode::F, 132},
    {Scancode::G, 133},            {Scancode::H, 134},           {Scancode::I, 135},
    {Scancode::J, 136},            {Scancode::K, 137},           {Scancode::L, 138},
    {Scancode::M, 139},            {Scancode::N, 140},           {Scancode::O, 141},
    {Scancode::P, 142},            {Scancode::Q, 143},           {Scancode::R, 144},
    {Scancode::S, 145},            {Scancode::T, 146},           {Scancode::U, 147},
    {Scancode::V, 148},            {Scancode::W, 149},           {Scancode::X, 150},
    {Scancode::Z, 151},            // "Y" sits where US keyboards have "Z"
    {Scancode::Y, 152},            // and "Z" where they have "Y"
    {Scancode::LeftBracket, 204},  // Ü
    {Scancode::Semicolon, 206},    // Ö
    {Scancode::Apostrophe, 207},   // Ä
    {Scancode::Minus, 202},        // ß
    {Scancode::NonUsBackslash, 209},  // "<"
    {Scancode::KpEnter, 157},
    {Scancode::Kp1, 160},          {Scancode::Kp2, 161},         {Scancode::Kp3, 162},
    {Scancode::Kp4, 163},          {Scancode::Kp5, 164},         {Scancode::Kp6, 165},
    {Scancode::Kp7, 166},          {Scancode::Kp8, 167},         {Scancode::Kp9, 168},
    {Scancode::Kp0, 159},          {Scancode::KpPlus, 156},      {Scancode::KpMinus, 155},
    {Scancode::KpPeriod, 158},     {Scancode::KpDivide, 153},    {Scancode::PrintScreen, 123},
    {Scancode::Insert, 83},        // no control: read by code (kKeyInsert)
};

// Numbers the buttons as NotifyButton takes them; -1 marks a button that OnEvent does not pass on.
int ButtonIndex(eng::MouseButton button) {
  switch (button) {
    case eng::MouseButton::Left: return 0;
    case eng::MouseButton::Right: return 1;
    case eng::MouseButton::Middle: return 2;
    default: return -1;
  }
}

}  // namespace

// Unregisters the listener if that has not happened yet, so the engine keeps no pointer to a
// destroyed object.
EngineInputBackend::~EngineInputBackend() { DeInit(); }

// Each position appears once in the table, so the first match is the only one. The reverse does
// not hold: code 198 has two positions.
int EngineInputBackend::KeyCodeOf(Scancode code) {
  for (const auto& [position, keyCode] : kPositions)
    if (position == code) return keyCode;
  return -1;
}

bool EngineInputBackend::Init() {
  // A second call while running keeps the held keys and the collected input.
  if (mInitialized) return true;
  // Gives the cursor a starting position; IsCursorKnown still waits for a mouse event.
  eng::GetMousePosition(mCursorX, mCursorY);
  mScancodeDown.reset();
  mChangedThisPoll.reset();
  mKeyChangedThisPoll = false;
  mWaitingKeys.clear();
  mTapped.fill(false);
  mMotionX = mMotionY = 0;
  mWheel = 0.0f;
  mTyped.clear();
  // Registered last, so that the first event meets cleared state.
  eng::AddEventListener(this);
  mInitialized = true;
  return true;
}

void EngineInputBackend::DeInit() {
  if (!mInitialized) return;
  eng::RemoveEventListener(this);
  mInitialized = false;
}

// Scans the whole table because one code can belong to several positions: 198 counts as down while
// either Backslash or NonUsHash is held.
bool EngineInputBackend::IsKeyDown(int keyCode) const {
  if (keyCode < 0 || keyCode >= static_cast<int>(mTapped.size())) return false;
  for (const auto& [position, code] : kPositions)
    if (code == keyCode && mScancodeDown.test(static_cast<size_t>(position))) return true;
  return false;
}

// Tells of a press since the last KeyboardPolled, even if the key is no longer held.
bool EngineInputBackend::WasKeyPressed(int keyCode) const {
  return keyCode >= 0 && keyCode < static_cast<int>(mTapped.size()) && mTapped[static_cast<size_t>(keyCode)];
}

// Closes one poll and prepares the next. For A down, up and down again within one poll, the first
// press is seen at once, the release is applied here, and the second press waits for the following
// call, because A has then already changed. The loop stops at the first change that does not fit,
// so no later one overtakes it.
void EngineInputBackend::KeyboardPolled() {
  mTapped.fill(false);
  mChangedThisPoll.reset();
  mKeyChangedThisPoll = false;
  // The waiting changes in order, as far as they fit the coming poll.
  while (!mWaitingKeys.empty() && FitsThisPoll(mWaitingKeys.front())) {
    Apply(mWaitingKeys.front());
    mWaitingKeys.pop_front();
  }
}

bool EngineInputBackend::IsModifier(eng::Scancode code) {
  return code == Scancode::LShift || code == Scancode::RShift || code == Scancode::LCtrl || code == Scancode::RCtrl ||
         code == Scancode::LAlt || code == Scancode::RAlt;
}

bool EngineInputBackend::FitsThisPoll(const KeyChange& change) const {
  // A second change of the same key would hide the first from the poll.
  if (mChangedThisPoll.test(static_cast<size_t>(change.code))) return false;
  // A modifier let go after another key changed: that key is seen with the modifier still held.
  return change.down || !IsModifier(change.code) || !mKeyChangedThisPoll;
}

void EngineInputBackend::Apply(const KeyChange& change) {
  const auto index = static_cast<size_t>(change.code);
  // Returning before the marks are set leaves the key free to change in this poll.
  if (mScancodeDown.test(index) == change.down) return;  // no change: a release of a key not held
  mScancodeDown.set(index, change.down);
  mChangedThisPoll.set(index);
  // Set for keys without a key code too, so they also hold back a modifier's release.
  if (!IsModifier(change.code)) mKeyChangedThisPoll = true;
  if (!change.down) return;
  const int code = KeyCodeOf(change.code);
  // The codes in kPositions all lie below 256, the size of mTapped.
  if (code >= 0) mTapped[static_cast<size_t>(code)] = true;
}

// Reading empties the sums, so each movement is handed out once: events of 3 and 4 pixels give 7,
// and the next call gives 0.
void EngineInputBackend::TakeMouseMotion(int& dx, int& dy, float& wheel) {
  dx = mMotionX;
  dy = mMotionY;
  wheel = mWheel;
  mMotionX = mMotionY = 0;
  mWheel = 0.0f;
}

void EngineInputBackend::TakeTypedText(std::u16string& text) {
  // Cleared before the swap, or the caller's old text would end up in mTyped and come back with
  // the next call.
  text.clear();
  text.swap(mTyped);
}

// Rounds to the nearest millisecond: 0.0166 s gives 17.
uint32_t EngineInputBackend::GetTickCount() const {
  // Milliseconds; the count wraps like any 32-bit tick count, and differences stay right.
  return static_cast<uint32_t>(static_cast<uint64_t>(std::llround(eng::SystemClock().Now() * 1000.0)));
}

void EngineInputBackend::OnEvent(const eng::Event& event) {
  switch (event.type) {
    case eng::EventType::KeyDown:
    case eng::EventType::KeyUp: {
      if (event.repeat) break;  // the keyboard repeats keys itself
      // The bitsets' test() throws for an index beyond their size.
      if (static_cast<size_t>(event.scancode) >= mScancodeDown.size()) break;
      const KeyChange change{event.scancode, event.type == eng::EventType::KeyDown};
      // A modifier pressed again right after its release, which still waits, was never seen let
      // go: it stays held (the next chord of a tool's typing keeps its Shift or Ctrl).
      if (change.down && IsModifier(change.code) && !mWaitingKeys.empty() &&
          mWaitingKeys.back().code == change.code && !mWaitingKeys.back().down) {
        // Dropping the waiting release cancels the pair, so neither change reaches Apply. This
        // works only for the newest waiting change; if another key changed in between, both stay
        // queued in order.
        mWaitingKeys.pop_back();
        break;
      }
      // While anything waits, a new change must queue behind it even if it would fit, or the order
      // would be lost.
      if (mWaitingKeys.empty() && FitsThisPoll(change)) {
        Apply(change);
        break;
      }
      if (mWaitingKeys.size() >= kMaxWaitingKeys) {
        // Applied without asking FitsThisPoll. The poll may miss a short state, but the change is
        // not lost, so a key whose release was queued does not stay down.
        Apply(mWaitingKeys.front());
        mWaitingKeys.pop_front();
      }
      mWaitingKeys.push_back(change);
      break;
    }
    case eng::EventType::TextInput:
      if (mTyped.size() < kMaxTypedText) {
        AppendTypedText(mTyped, event.text);
        // The event's text is added whole and then cut: 250 units plus 10 make 260, of which 256
        // stay.
        if (mTyped.size() > kMaxTypedText) mTyped.resize(kMaxTypedText);
      }
      break;
    case eng::EventType::FocusLost:
      // Keys let go in another window never report their release here.
      mScancodeDown.reset();
      // A press left waiting would otherwise go down at a later poll, with its release possibly
      // lost to the other window.
      mWaitingKeys.clear();
      break;
    case eng::EventType::MouseMotion:
      mCursorX = event.x;
      mCursorY = event.y;
      mCursorKnown = true;
      mMotionX += event.dx;
      mMotionY += event.dy;
      break;
    case eng::EventType::MouseButtonDown:
    case eng::EventType::MouseButtonUp: {
      // The position is updated before NotifyButton, so whoever handles the click reads the place
      // where it happened.
      mCursorX = event.x;
      mCursorY = event.y;
      mCursorKnown = true;
      const int button = ButtonIndex(event.button);
      if (button >= 0) NotifyButton(button, event.type == eng::EventType::MouseButtonDown);
      break;
    }
    case eng::EventType::MouseWheel:
      // One NaN or infinity would spoil the sum until the next TakeMouseMotion.
      if (std::isfinite(event.wheelY)) mWheel += event.wheelY;
      break;
    default:
      break;
  }
}
