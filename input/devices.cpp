/*
 * Turns the back end's raw keyboard and mouse state into control reports, once per Poll.
 * BuildControls must run first, because the polls walk the controls it creates. Both devices
 * compare the new state with what they stored at the last poll and pass differences to Report,
 * which counts presses, runs the bindings and then the hard handler. The keyboard also fills a
 * small ring of key and character events for text entry. Mouse buttons arrive between polls
 * through SetButtonDown and SetButtonUp and wait in per-button queues until Poll takes them.
 */
#include "input/devices.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "baselib/console.h"
#include "input/backend.h"

namespace {

// Refuses speeds outside 1..100, read as an integer (text that is no number counts as 0) and as
// the float the mouse formulas use (so that 100.999 cannot divide by zero).
bool CheckMouseSpeed(BLCVar* /*var*/, int phase, const BLString& text) {
  // Only the phase before the change can refuse a value; the others pass.
  if (phase != kBLCVarAboutToChange) return true;
  const long long asInt = std::strtoll(text.GetText(), nullptr, 10);
  const double asFloat = std::strtod(text.GetText(), nullptr);
  // The float range is written as a negated "inside" test so that NaN, which fails every
  // comparison, is refused too. "0.5" fails as integer 0, and "100.999" passes as integer 100 but
  // fails as a float.
  if (asInt < 1 || asInt > 100 || !(asFloat >= 1.0 && asFloat <= 100.0)) {
    BLConsolePrint("?s_mousespeed: valid range 1..100\n");
    return false;
  }
  return true;
}

// The keys in control order, with their codes. Names are Windows-1252 ("\xDC" is Ü).
constexpr std::array<KeyboardKey, 95> kKeys = {{
    {"Escape", 89},   {"Return", 75},  {"Space", 94},   {"Up", 90},       {"Down", 91},
    {"Left", 92},     {"Right", 93},   {"Delete", 84},  {"Backspace", 70}, {"Tab", 71},
    {"Home", 85},     {"End", 86},     {"PgUp", 87},    {"PgDown", 88},   {"LCtrl", 66},
    {"RCtrl", 67},    {"LShift", 64},  {"RShift", 65},  {"LAlt", 68},     {"RAlt", 69},
    {"-", 97},        {"/", 198},      {"\\", 197},     {"=", 192},       {"1", 111},
    {"2", 112},       {"3", 113},      {"4", 114},      {"5", 115},       {"6", 116},
    {"7", 117},       {"8", 118},      {"9", 119},      {"0", 110},       {"F1", 172},
    {"F2", 173},      {"F3", 174},     {"F4", 175},     {"F5", 176},      {"F6", 177},
    {"F7", 178},      {"F8", 179},     {"F9", 180},     {"F10", 181},     {"F11", 182},
    {"F12", 183},     {",", 95},       {".", 96},       {"A", 127},       {"B", 128},
    {"C", 129},       {"D", 130},      {"E", 131},      {"F", 132},       {"G", 133},
    {"H", 134},       {"I", 135},      {"J", 136},      {"K", 137},       {"L", 138},
    {"M", 139},       {"N", 140},      {"O", 141},      {"P", 142},       {"Q", 143},
    {"R", 144},       {"S", 145},      {"T", 146},      {"U", 147},       {"V", 148},
    {"W", 149},       {"X", 150},      {"Y", 151},      {"Z", 152},       {"\xDC", 204},
    {"\xD6", 206},    {"\xC4", 207},   {"\xDF", 202},   {"<", 209},       {"Enter", 157},
    {"NP1", 160},     {"NP2", 161},    {"NP3", 162},    {"NP4", 163},     {"NP5", 164},
    {"NP6", 165},     {"NP7", 166},    {"NP8", 167},    {"NP9", 168},     {"NP0", 159},
    {"NP+", 156},     {"NP-", 155},    {"NP.", 158},    {"NP/", 153},     {"PrintScreen", 123},
}};

// The ends of the runs of consecutive codes in kKeys. TranslateKey computes characters from the
// distance to the start of a run, so renumbering a key inside one changes what it types.
constexpr int kCodeA = 127;
constexpr int kCodeZ = 152;
constexpr int kCode1 = 111;
constexpr int kCode9 = 119;
constexpr int kCode0 = 110;
constexpr int kCodeNP1 = 160;
constexpr int kCodeNP9 = 168;
constexpr int kCodeNP0 = 159;

// Gives -1 when there is no variable manager or no such variable, which ClampCursor takes as "no
// limit".
float ReadResolution(const char* name) {
  BLCVarManager* vars = BLCVarManager::Peek();
  const BLCVar* var = vars != nullptr ? vars->Find(name) : nullptr;
  return var != nullptr ? static_cast<float>(var->GetInt()) : -1.0f;
}

// The cursor coordinate kept within 0..limit (no upper limit while the resolution is unknown).
int ClampCursor(int value, const char* limitName) {
  if (value < 1) return 0;
  const float limit = ReadResolution(limitName);
  // The limit itself is a possible result: with a resolution of 800, both 800 and 900 give 800,
  // while 799 stays.
  if (limit >= 0.0f && static_cast<float>(value) >= limit) return static_cast<int>(limit);
  return value;
}

// A movement or wheel step as a whole number, kept within what the axes can report: a backend
// (or a damaged event) may hand over infinity, NaN or a value far beyond the int range, whose
// conversion would be undefined.
int ClampedMouseStep(float value) {
  constexpr float kMaxMouseStep = 1.0e6f;
  // This test has to come before the clamp, which would let NaN through to the cast.
  if (!std::isfinite(value)) return 0;
  // The cast cuts towards zero, so 0.9 becomes 0. The bound also leaves room for Poll to subtract
  // two steps: the difference is at most 2,000,000.
  return static_cast<int>(std::clamp(value, -kMaxMouseStep, kMaxMouseStep));
}

}  // namespace

// CheckMouseSpeed keeps the value at 100 or below, which GetSpeedFactor needs for its divisor.
BLCVar s_mousespeed("s_mousespeed", 60, BLCVF_SAVE, &CheckMouseSpeed);

const std::array<KeyboardKey, 95>& GetKeyboardKeys() { return kKeys; }

char16_t TranslateKey(int code, bool shift) {
  // Letters are found by distance: code 129 is 2 past A and gives 'c', or 'C' with Shift.
  if (code >= kCodeA && code <= kCodeZ) return static_cast<char16_t>((shift ? u'A' : u'a') + (code - kCodeA));
  if (code >= kCode1 && code <= kCode9) {
    // Entry n belongs to digit n + 1, so Shift with 7 (code 117) reads entry 6, the slash.
    static constexpr char16_t kShifted[] = u"!\"\u00A7$%&/()";
    return shift ? kShifted[code - kCode1] : static_cast<char16_t>(u'1' + (code - kCode1));
  }
  // The number pad digits ignore Shift.
  if (code >= kCodeNP1 && code <= kCodeNP9) return static_cast<char16_t>(u'1' + (code - kCodeNP1));
  switch (code) {
    case kCode0: return shift ? u'=' : u'0';
    case kCodeNP0: return u'0';
    case 204: return shift ? u'\u00DC' : u'\u00FC';  // Ü
    case 206: return shift ? u'\u00D6' : u'\u00F6';  // Ö
    case 207: return shift ? u'\u00C4' : u'\u00E4';  // Ä
    case 202: return shift ? u'?' : u'\u00DF';       // ß
    case 209: return shift ? u'>' : u'<';
    case 97: return shift ? u'_' : u'-';
    case 95: return shift ? u';' : u',';
    case 96: return shift ? u':' : u'.';
    case 94: return u' ';
    case 158: return u'.';  // NP.
    case 192: return u'=';
    case 155: return u'-';  // NP-
    case 156: return u'+';  // NP+
    // Zero tells TextEvents to queue no character event, as for Escape or the arrow keys.
    default: return 0;
  }
}

// ---------------------------------------------------------------------------------------------
// InputDevice

InputDevice::InputDevice(InputManager& manager, InputBackend& backend, int kind)
    : mManager(manager), mBackend(backend), mKind(kind) {}

// The device owns its controls, so pointers obtained from CreateControl, GetControl or the Find
// methods end with it.
InputDevice::~InputDevice() {
  for (InputControl* control : mControls) delete control;
}

// The order of the calls fixes each control's index, which GetControl and the search methods work
// by. The returned pointer stays the device's property.
InputControl* InputDevice::CreateControl(const BLString& name, const BLWString& displayId, int type, int code,
                                         int maximum) {
  auto* control = new InputControl(name, displayId, type, code, maximum);
  mControls.push_back(control);
  mManager.AddControl(control);
  return control;
}

void InputDevice::Report(InputControl* control, float value, bool dispatchInEveryMode) {
  if (control == nullptr) return;
  const int type = control->GetType();
  // A press is reported as exactly 1, a repeat as 0.5 and a release as -1. The type test is needed
  // because an axis can also report exactly 1: at speed 96 the factor is 5 / 5, so a movement of
  // one pixel does.
  if (value == 1.0f && (type == kInputKey || type == kInputMouseButton)) ++mPressCount;
  // Text mode holds back only the bindings; the press has been counted by now and the hard handler
  // still runs.
  if (mMode != kInputModeText || dispatchInEveryMode) control->Dispatch(value);
  control->RunHardHandler(value);
}

InputControl* InputDevice::GetControl(int index) const {
  if (index < 0 || index >= GetControlCount()) return nullptr;
  return mControls[static_cast<size_t>(index)];
}

InputControl* InputDevice::FindControlByName(const char* name) const {
  const BLString wanted(name);
  for (InputControl* control : mControls)
    if (control->GetName() == wanted) return control;
  return nullptr;
}

InputControl* InputDevice::FindControlByType(int type) const {
  for (InputControl* control : mControls)
    if (control->GetType() == type) return control;
  return nullptr;
}

// Lets a caller walk through all controls of a type by passing the same variable again. In the
// mouse's list the six axes come first, so a search for buttons from 0 returns index 6 and leaves
// 7 behind; after the third button the position is 9 and further calls return null.
InputControl* InputDevice::FindNextControlByType(int& position, int type) const {
  if (position < 0) position = 0;
  for (; position < GetControlCount(); ++position) {
    InputControl* control = mControls[static_cast<size_t>(position)];
    if (control->GetType() == type) {
      ++position;
      return control;
    }
  }
  return nullptr;
}

// Acts on the first control with this serial name only; an unknown name changes nothing.
void InputDevice::SetInvertBySerial(const char* context, const char* serialName, bool invert) {
  const BLString wanted(serialName);
  for (InputControl* control : mControls)
    if (control->GetSerialName() == wanted) {
      mManager.SetInvert(control, context, invert);
      return;
    }
}

void InputDevice::ToggleInvertBySerial(const char* context, const char* serialName) {
  const BLString wanted(serialName);
  for (InputControl* control : mControls)
    if (control->GetSerialName() == wanted) {
      mManager.ToggleInvert(control, context);
      return;
    }
}

void InputDevice::ListControls() const {
  for (InputControl* control : mControls)
    BLConsolePrint("%s:\t\"%s\"\n", control->GetName().GetText(), control->GetSerialName().GetText());
}

void InputDevice::ClearAndReset(bool /*flag*/) {
  ClearState();
  Reset();
}

// ---------------------------------------------------------------------------------------------
// KeyboardDevice

KeyboardDevice::KeyboardDevice(InputManager& manager, InputBackend& backend)
    : InputDevice(manager, backend, kInputDeviceKeyboard) {}

// Meant to run once: a second call would append the 95 controls again and double the key count.
// The table order becomes the control order, and "Escape" gives the control "Keyboard0.Escape"
// with the display id "ID_INPUTCODE_KEY_Escape".
bool KeyboardDevice::BuildControls() {
  for (const KeyboardKey& key : kKeys) {
    CreateControl(BLString::FromFormat("Keyboard0.%s", key.name),
                  BLWString::FromFormat(u"ID_INPUTCODE_KEY_%S", key.name), kInputKey, key.code, 0);
    ++mKeyCount;
  }
  return true;
}

// Answers from the stored states, not from the back end. While Poll runs, keys it has not reached
// yet still show the previous poll's state.
uint8_t KeyboardDevice::IsKeyDown(int keyCode) const {
  if (keyCode < 0 || keyCode >= static_cast<int>(mKeyStates.size())) return 0;
  return mKeyStates[static_cast<size_t>(keyCode)];
}

void KeyboardDevice::QueueEvent(const KeyEvent& event) {
  if (mEventCount >= kMaxEvents) return;  // a full queue drops the new event
  // The write position wraps round the ring: with the first event at 14 and three waiting, the new
  // one goes to 17 % 16 = 1.
  mEvents[static_cast<size_t>((mFirstEvent + mEventCount) % kMaxEvents)] = event;
  ++mEventCount;
}

bool KeyboardDevice::PopEvent(KeyEvent& event) {
  if (mEventCount == 0) return false;
  event = mEvents[static_cast<size_t>(mFirstEvent)];
  // The start may rest at any slot, which is why FlushEvents can empty the queue by resetting the
  // count alone.
  mFirstEvent = (mFirstEvent + 1) % kMaxEvents;
  --mEventCount;
  return true;
}

bool KeyboardDevice::PeekEvent(KeyEvent& event) const {
  if (mEventCount == 0) return false;
  event = mEvents[static_cast<size_t>(mFirstEvent)];
  return true;
}

// Queues what one key change means for text entry: the key event first, then its character if the
// fixed table has one. Shift with A gives key event 127 and then the character 'A'. With the
// table, a release queues a character event as well, marked as not down.
void KeyboardDevice::TextEvents(int keyCode, bool down) {
  const uint8_t isDown = down ? 1 : 0;
  if (mBackend.HasTypedText()) {
    // The characters come from the system's layout (TypedTextEvents), not from the key.
    QueueEvent(KeyEvent{0, keyCode, 0, isDown});
    return;
  }
  // Correct for the current poll only because Poll has already stored the modifiers' new states.
  const bool shift = IsKeyDown(kKeyLShift) != 0 || IsKeyDown(kKeyRShift) != 0;
  const char16_t character = TranslateKey(keyCode, shift);
  QueueEvent(KeyEvent{0, keyCode, 0, isDown});
  if (character != 0) QueueEvent(KeyEvent{1, -1, character, isDown});
}

bool KeyboardDevice::Poll() {
  const float dt = mManager.GetFrameTime();
  const int count = GetControlCount();
  // The modifiers first: a key pressed or let go with Shift, Ctrl or Alt in the same poll sees
  // them as they now are, whatever the order of the controls.
  auto isModifier = [](int code) { return code >= kKeyLShift && code <= kKeyRAlt; };
  // Two passes over the controls: with 95 keys, steps 0 to 94 handle the modifiers and steps 95 to
  // 189 all the others.
  for (int step = 0; step < 2 * count; ++step) {
    InputControl* control = GetControl(step % count);
    const int code = control->GetCode();
    // The code indexes mKeyStates, so one outside 0..255 is passed over.
    if (code < 0 || code >= static_cast<int>(mKeyStates.size())) continue;
    if (isModifier(code) != (step < count)) continue;
    const bool down = mBackend.IsKeyDown(code);
    const bool wasDown = mKeyStates[static_cast<size_t>(code)] != 0;
    // Let go and pressed again since the last poll: the release, then the new press.
    const bool pressedAgain = wasDown && mBackend.WasKeyPressed(code);
    // A key held at the last poll, let go and pressed again gets -1 and then 1 in the same poll.
    // Without this the state would read as held throughout and the second press would be lost.
    if (pressedAgain) {
      Report(control, -1.0f);
      if (GetMode() != kInputModeActions) TextEvents(code, false);
    }
    if (down && (!wasDown || pressedAgain)) {
      Report(control, 1.0f);
      if (GetMode() != kInputModeActions) TextEvents(code, true);
      // The latest key pressed takes over the repeat; a key held from before stops repeating and
      // does not resume when the newer one is let go.
      mRepeatKey = code;
      mRepeatTimer = kRepeatDelay;
    } else if (down && code == mRepeatKey) {
      mRepeatTimer -= dt;
      // The timer is set afresh rather than topped up, so a poll reports at most one repeat
      // however long the frame was. At 0.25 s a frame, the delay goes from 0.4 to 0.15 to -0.1,
      // and the first repeat comes in the second poll after the press.
      if (mRepeatTimer < 0.0f) {
        mRepeatTimer = kRepeatInterval;
        Report(control, 0.5f);
        if (GetMode() != kInputModeActions) TextEvents(code, true);
      }
    } else if (!down && wasDown) {
      Report(control, -1.0f);
      if (GetMode() != kInputModeActions) TextEvents(code, false);
      if (code == mRepeatKey) mRepeatKey = -1;
    }
    // Stored after the reports, so a handler called from them that asks IsKeyDown for this key
    // still gets its previous state.
    mKeyStates[static_cast<size_t>(code)] = down ? 1 : 0;
  }
  // Runs after the key loop, so typed characters stand behind all key events of this poll in the
  // queue.
  TypedTextEvents();
  // Has to come last: it starts a new period for WasKeyPressed and for taps shorter than a frame,
  // so a key read after it would miss them.
  mBackend.KeyboardPolled();
  return true;
}

void KeyboardDevice::TypedTextEvents() {
  if (!mBackend.HasTypedText()) return;
  // Taken in every mode, so text typed while only actions run never shows up later.
  mBackend.TakeTypedText(mTyped);
  if (GetMode() == kInputModeActions) return;
  // Typed characters come as presses only; no release event follows them.
  for (const char16_t character : mTyped) QueueEvent(KeyEvent{1, -1, character, 1});
}

// Reports -1 for each key stored as down and queues no text events. A key that is physically still
// held counts as newly pressed at the next poll, because its stored state is now up.
void KeyboardDevice::ReleaseAll() {
  const int count = GetControlCount();
  for (int index = 0; index < count; ++index) {
    InputControl* control = GetControl(index);
    const int code = control->GetCode();
    if (code < 0 || code >= static_cast<int>(mKeyStates.size())) continue;
    if (mKeyStates[static_cast<size_t>(code)] == 0) continue;
    // Cleared before the report, so a handler that asks sees the key as up.
    mKeyStates[static_cast<size_t>(code)] = 0;
    Report(control, -1.0f);
  }
  mRepeatKey = -1;
  mRepeatTimer = 0.0f;
}

// ---------------------------------------------------------------------------------------------
// MouseDevice

MouseDevice::MouseDevice(InputManager& manager, InputBackend& backend)
    : InputDevice(manager, backend, kInputDeviceMouse) {
  // From here on button changes may arrive, even before BuildControls; they only wait in mPending
  // until a poll.
  mBackend.AttachMouse(this);
}

// Uses the back end, which must therefore outlive the device. Detaching does nothing if another
// mouse has been attached meanwhile.
MouseDevice::~MouseDevice() { mBackend.DetachMouse(this); }

bool MouseDevice::BuildControls() {
  const char* const kDevice = "Mouse0";
  static constexpr struct {
    char letter;
    char sign;
    int type;
    const char16_t* displayId;
  } kAxes[] = {
      {'X', '-', kInputAxisXNegative, u"ID_INPUTCODE_AXIS_X-"},
      {'X', '+', kInputAxisXPositive, u"ID_INPUTCODE_AXIS_X+"},
      {'Y', '-', kInputAxisYNegative, u"ID_INPUTCODE_AXIS_Y-"},
      {'Y', '+', kInputAxisYPositive, u"ID_INPUTCODE_AXIS_Y+"},
      {'Z', '-', kInputAxisZNegative, u"ID_INPUTCODE_AXIS_Z-"},
      {'Z', '+', kInputAxisZPositive, u"ID_INPUTCODE_AXIS_Z+"},
  };
  for (const auto& axis : kAxes) {
    // Gives names such as "Mouse0.X0-" and "Mouse0.X0+"; each direction is a control of its own.
    const BLString name = axis.sign == '-' ? BLString::FromFormat("%s.%c%i-", kDevice, axis.letter, 0)
                                           : BLString::FromFormat("%s.%c%i+", kDevice, axis.letter, 0);
    CreateControl(name, BLWString(axis.displayId), axis.type, -1, INT_MAX);
  }
  static const char* const kButtonNames[] = {"LEFT", "RIGHT", "MIDDLE"};
  for (int button = 0; button < 3; ++button)
    CreateControl(BLString::FromFormat("%s.Button%i", kDevice, button),
                  BLWString::FromFormat(u"ID_INPUTCODE_BUTTON_%S", kButtonNames[button]), kInputMouseButton, 0, 0);

  // Controls by role, from their types.
  static constexpr int kRoleTypes[kRoleCount] = {kInputAxisXNegative, kInputAxisXPositive, kInputAxisYNegative,
                                                 kInputAxisYPositive, kInputAxisZNegative, kInputAxisZPositive};
  // kRoleTypes must keep the order of the Role enum, because the role is the index into both
  // arrays.
  for (int role = 0; role < kRoleCount; ++role) mAxes[static_cast<size_t>(role)] = FindControlByType(kRoleTypes[role]);
  int position = 0;
  // Fills the first three entries in left, right, middle order; the other five become null.
  for (auto& button : mButtons) button = FindNextControlByType(position, kInputMouseButton);
  return true;
}

// Grows steeply towards the top: speed 1 gives 0.05, 60 about 0.12, 96 gives 1 and 100 gives 5.
float MouseDevice::GetSpeedFactor() { return 5.0f / (101.0f - s_mousespeed.GetFloat()); }

void MouseDevice::SetButtonDown(int button) { QueueButtonChange(button, true); }

void MouseDevice::SetButtonUp(int button) { QueueButtonChange(button, false); }

void MouseDevice::QueueButtonChange(int button, bool down) {
  // mPending has three entries, so higher button numbers stop here although mButtonDown has room
  // for eight.
  if (button < 0 || button >= static_cast<int>(mPending.size())) return;
  Pending& pending = mPending[static_cast<size_t>(button)];
  if (pending.count >= kMaxPendingChanges) return;
  pending.changes[static_cast<size_t>(pending.count++)] = down ? 1 : 0;
}

// The sign of the delta picks the control and the value is always positive: -4 at factor 1 reports
// 4 on the negative direction. A delta of zero reports nothing.
void MouseDevice::ReportAxis(int delta, Role negative, Role positive, float factor) {
  if (delta == 0) return;
  const float magnitude = std::fabs(static_cast<float>(delta) * factor);
  Report(mAxes[static_cast<size_t>(delta < 0 ? negative : positive)], magnitude);
}

bool MouseDevice::IsCursorKnown() const { return mBackend.IsCursorKnown(); }

bool MouseDevice::Poll() {
  const uint32_t now = mBackend.GetTickCount();
  // The unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
  // ms. The first poll has no earlier tick and takes 0.
  mElapsedMs = mPolledOnce ? static_cast<int>(now - mLastTick) : 0;
  mLastTick = now;

  int x = 0, y = 0;
  mBackend.GetCursorPosition(x, y);
  mCursorX = ClampCursor(x, "r_xres");
  mCursorY = ClampCursor(y, "r_yres");

  int dx = 0, dy = 0;
  float wheel = 0.0f;
  // Called in the first poll too, because taking the motion is what sets the back end's sums back
  // to zero.
  mBackend.TakeMouseMotion(dx, dy, wheel);
  if (!mPolledOnce) dx = dy = 0;  // the first poll only takes its reference
  mPolledOnce = true;

  // A long frame scales the movement up; a normal one leaves it as it is.
  const float scale = std::max(static_cast<float>(mElapsedMs) / 1000.0f, 1.0f);
  // With 4 pixels, a frame of 2.5 s gives 10 and one of 16 ms gives 4.
  const int moveX = ClampedMouseStep(scale * static_cast<float>(dx));
  const int moveY = ClampedMouseStep(scale * static_cast<float>(dy));
  const int wheelStep = ClampedMouseStep(120.0f * wheel);

  const float factor = GetSpeedFactor();
  // X and Y report the change against the previous poll's movement, so the signed reports add up
  // to the latest movement. Movements of 5, 8 and 0 report 5 and 3 on the positive control, then 8
  // on the negative one, which brings the sum back to zero.
  ReportAxis(moveX - mLastMoveX, kRoleXNeg, kRoleXPos, factor);
  ReportAxis(moveY - mLastMoveY, kRoleYNeg, kRoleYPos, factor);
  ReportAxis(wheelStep, kRoleZNeg, kRoleZPos, factor);
  // Kept as the reference for the next poll and for ReleaseAll.
  mLastMoveX = moveX;
  mLastMoveY = moveY;
  mLastWheel = wheelStep;

  // At most one change per button and poll; changes that change nothing are passed over.
  for (size_t button = 0; button < mPending.size(); ++button) {
    Pending& pending = mPending[button];
    int taken = 0;
    bool changed = false;
    // Stops after the first change that alters the state. With down and up both waiting on a
    // released button, this poll reports the press and the next one the release.
    while (taken < pending.count && !changed) {
      const bool down = pending.changes[static_cast<size_t>(taken++)] != 0;
      // Already in that state, such as a second down in a row: the entry is used up without a
      // report.
      if (down == (mButtonDown[button] != 0)) continue;
      mButtonDown[button] = down ? 1 : 0;
      changed = true;
      Report(mButtons[button], down ? 1.0f : -1.0f, true);
    }
    for (int i = taken; i < pending.count; ++i)
      pending.changes[static_cast<size_t>(i - taken)] = pending.changes[static_cast<size_t>(i)];
    // The entries not taken have just moved to the front, so the oldest is again at index 0.
    pending.count -= taken;
  }
  return true;
}

void MouseDevice::ReleaseAll() {
  const float factor = GetSpeedFactor();
  // The reports that bring each axis's sum back to zero.
  ReportAxis(-mLastMoveX, kRoleXNeg, kRoleXPos, factor);
  ReportAxis(-mLastMoveY, kRoleYNeg, kRoleYPos, factor);
  ReportAxis(-mLastWheel, kRoleZNeg, kRoleZPos, factor);
  for (size_t button = 0; button < mButtonDown.size(); ++button) {
    if (mButtonDown[button] == 0) continue;
    mButtonDown[button] = 0;
    // Entries without a control are null, and their state is cleared without a report.
    if (mButtons[button] != nullptr) Report(mButtons[button], -1.0f);
  }
  // The X and Y sums are back at zero now, so the next poll must measure its difference from zero
  // as well.
  mLastMoveX = 0;
  mLastMoveY = 0;
  mLastWheel = 0;
}
