/*
 * Draws or drives the mouse pointer and the hint icons beside it, in two variants behind one
 * interface. Show and Hide in the base class guard the shared visible flag and leave the real work
 * to each variant's DoShow and DoHide. A cursor is set up by Init, then Update runs once per
 * frame: it reads the mouse, moves the bitmaps and advances the fades that SetHint and
 * SetShiftHint only start. The software variant keeps its own position and rebuilds its pointer
 * bitmap when it is gone, while the hardware variant caches system cursors in the window and reads
 * the position on demand.
 */
#include "ui/cursor.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "app/bitmap_manager.h"
#include "app/engine_app.h"
#include "baselib/console.h"
#include "engine/overlay/overlay.h"
#include "engine/overlay/texture_loader.h"
#include "engine/render/files.h"
#include "engine/render/image.h"
#include "engine/window.h"
#include "input/devices.h"
#include "input/inputmgr.h"
#include "ui/bitmaps.h"
#include "ui/manager.h"
#include "ui/time.h"

namespace {

eng::Window* gUICursorWindow = nullptr;

constexpr const char16_t* kUISoftwareHintImages[3] = {u"base:gui/Icons/cursor/cur_mouse-left.dds",
                                                     u"base:gui/Icons/cursor/cur_maus_all.dds",
                                                     u"base:gui/Icons/cursor/cur_mouse-right.dds"};
constexpr const char16_t* kUIHardwareHintImages[3] = {u"base:gui/Icons/cursor/cur_mouse01.dds",
                                                     u"base:gui/Icons/cursor/cur_mouse03.dds",
                                                     u"base:gui/Icons/cursor/cur_mouse02.dds"};
constexpr const char16_t* kUIShiftHintImage = u"base:gui/Icons/cursor/cur_maus_shift.dds";

MouseDevice* UICursorMouse() {
  InputManager* input = InputManager::Get();
  return input != nullptr ? input->GetMouse() : nullptr;
}

bool UICursorShiftHeld() {
  InputManager* input = InputManager::Get();
  KeyboardDevice* keyboard = input != nullptr ? input->GetKeyboard() : nullptr;
  return keyboard != nullptr && (keyboard->IsKeyDown(kKeyLShift) != 0 || keyboard->IsKeyDown(kKeyRShift) != 0);
}

// The mouse in logical units, as the UI manager maps it.
void UICursorMousePosition(float& x, float& y) {
  if (UIManager* manager = UIManager::Get()) {
    manager->GetMousePosition(x, y);
    return;
  }
  // Without a UI manager there is no mapping, so the device's own coordinates are passed on, or
  // 0,0 without a mouse.
  MouseDevice* mouse = UICursorMouse();
  x = mouse != nullptr ? static_cast<float>(mouse->GetCursorX()) : 0.0f;
  y = mouse != nullptr ? static_cast<float>(mouse->GetCursorY()) : 0.0f;
}

// A cursor bitmap of the picture, hidden; null (logged) when it cannot be made.
ScreenBitmap* UICursorBitmap(const BLWString& name, int order) {
  ScreenBitmap* bitmap = UICreateElementBitmap(name);
  if (bitmap == nullptr) {
    BLConsolePrintf("?Could not find software mouse cursor image '%s'", name.ToNarrow().GetText());
    return nullptr;
  }
  // Lower orders lie in front, so the order decides which cursor bitmap covers another.
  bitmap->SetLayer(order);
  return bitmap;
}

// The Shift hint's offset from the pointer by the hot spot of the pointer's picture.
void UICursorShiftOffset(int hotX, int hotY, float& x, float& y) {
  struct Entry {
    int hx, hy;
    float ox, oy;
  };
  // Both hot spot numbers must match exactly: (3, 24) gives (16, -16), to the right of and above
  // the picture's corner. A pair not listed, such as (0, 0), leaves the offset at zero.
  static constexpr Entry kOffsets[] = {{1, 2, 16, 16},   {3, 24, 16, -16},  {2, 12, 28, 0},
                                       {22, 2, -25, 16}, {20, 22, -25, -16}, {25, 13, -30, 0},
                                       {13, 2, -2, 27},  {13, 29, -2, -20}};
  x = y = 0.0f;
  for (const Entry& e : kOffsets)
    if (e.hx == hotX && e.hy == hotY) {
      x = e.ox;
      y = e.oy;
      return;
    }
}

}  // namespace

void UISetCursorWindow(eng::Window* window) { gUICursorWindow = window; }

eng::Window* UIGetCursorWindow() {
  // A window set explicitly wins over the application's; the result is null when neither exists,
  // so callers check it.
  if (gUICursorWindow != nullptr) return gUICursorWindow;
  return gApp != nullptr ? gApp->GetWindow() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Shift hint

void UICursorShiftHint::Set(bool on) {
  // Only records the request; the bitmap changes at the next Update. A fade-out starts with no
  // time left, so that Update hides the bitmap at once.
  fadingIn = on;
  fadingOut = !on;
  fadeTime = on ? kUICursorShiftHintFadeIn : 0.0f;
}

void UICursorShiftHint::Update(float frameTime, float x, float y, bool shiftHeld) {
  if (bitmap == nullptr) return;
  // An idle hidden hint has nothing to do. A visible one goes on, because it must still follow the
  // pointer and react to Shift.
  if (!bitmap->IsVisible() && !fadingIn && !fadingOut) return;
  if (shiftHeld) {
    bitmap->SetVisible(false);
    // With the time at zero, a running fade-in ends at the first update after the key is released,
    // and the bitmap stays hidden until Set(true) starts another.
    fadeTime = 0.0f;
    return;
  }
  bitmap->SetPosition(x, y);
  if (!fadingIn && !fadingOut) return;
  fadeTime -= frameTime;
  if (fadeTime <= 0.0f) {
    if (fadingOut) {
      bitmap->SetVisible(false);
      fadeTime = 0.0f;
    } else {
      bitmap->SetTransparency(2, 1.0f);
    }
    fadingIn = fadingOut = false;
    return;
  }
  // Maps the half second that remains to 1..0. With 0.4 s left t is 0.8, so a fade-in sets 0.2.
  const float t = fadeTime * 2.0f;
  bitmap->SetTransparency(2, fadingIn ? 1.0f - t : t);
  bitmap->SetVisible(true);
}

// ---------------------------------------------------------------------------------------------
// UICursor

bool UICursor::Init() {
  mVisible = DoShow();
  return true;
}

void UICursor::Show() {
  // DoShow may fail, which leaves the flag false, so a later Show tries again.
  if (!mVisible) mVisible = DoShow();
}

void UICursor::Hide() {
  if (mVisible) mVisible = !DoHide();
}

// ---------------------------------------------------------------------------------------------
// UISoftwareCursor

UISoftwareCursor::UISoftwareCursor() = default;

UISoftwareCursor::~UISoftwareCursor() {
  UIReleaseElementBitmap(mPointer);
  UIReleaseElementBitmap(mSubstitute);
  for (ScreenBitmap*& hint : mHints) UIReleaseElementBitmap(hint);
  UIReleaseElementBitmap(mShift.bitmap);
}

// Can be called again after a failure: bitmaps already made are kept and just the absent ones are
// tried. The pointer is made while the cursor still counts as hidden, so it first appears in
// DoShow at the end.
bool UISoftwareCursor::Init() {
  mX = eng::kGuiScreenWidth / 2.0f;
  mY = eng::kGuiScreenHeight / 2.0f;
  MakePointer();
  if (mSubstitute != nullptr) mSubstitute->SetVisible(false);
  bool complete = true;
  for (int i = 0; i < 3; ++i) {
    // Creation stands apart from the test below, so one missing picture does not stop the others
    // from being tried and logged.
    if (mHints[i] == nullptr) mHints[i] = UICursorBitmap(kUISoftwareHintImages[i], kUICursorHintOrder + i);
    complete = complete && mHints[i] != nullptr;
  }
  if (mShift.bitmap == nullptr) mShift.bitmap = UICursorBitmap(kUIShiftHintImage, kUICursorShiftHintOrder);
  complete = complete && mShift.bitmap != nullptr;
  if (!complete) return false;
  for (ScreenBitmap* bitmap : {mHints[0], mHints[1], mHints[2], mShift.bitmap}) {
    bitmap->SetVisible(false);
    bitmap->SetTransparency(2, 0.0f);
  }
  mVisible = DoShow();
  return true;
}

// Fills whichever of the two bitmaps is null and leaves an existing one alone. Update calls it
// each frame, so a pointer that was released or could not be made is tried again, and it takes up
// the current position and visibility.
void UISoftwareCursor::MakePointer() {
  if (mPointer == nullptr) {
    mPointer = UICursorBitmap(mImage, kUICursorPointerOrder);
    if (mPointer != nullptr) {
      ++mPointerMade;
      mPointer->SetTransparency(2, 1.0f);
      mPointer->SetPosition(mX - static_cast<float>(mHotX), mY - static_cast<float>(mHotY));
      mPointer->SetVisible(mVisible && mPointerValid);
    }
  }
  if (mSubstitute == nullptr) {
    mSubstitute = UICursorBitmap(kMissingImage, kUICursorSubstituteOrder);
    if (mSubstitute != nullptr) {
      mSubstitute->SetTransparency(2, 1.0f);
      mSubstitute->SetPosition(mX - static_cast<float>(mHotX), mY - static_cast<float>(mHotY));
    }
  }
}

// The system pointer comes back when the drawn one goes.
void UISoftwareCursor::Release() {
  UIReleaseElementBitmap(mPointer);
  if (eng::Window* window = UIGetCursorWindow()) window->ShowCursor(true);
}

// The drawn pointer replaces the system one: two pointers would show over the window otherwise.
bool UISoftwareCursor::DoShow() {
  // The window's pointer is hidden even if no bitmap exists yet. Pointer and substitute are then
  // shown as alternatives, chosen by mPointerValid.
  if (eng::Window* window = UIGetCursorWindow()) window->ShowCursor(false);
  if (mPointer != nullptr) mPointer->SetVisible(mPointerValid);
  if (mSubstitute != nullptr) mSubstitute->SetVisible(!mPointerValid);
  return true;
}

// The system pointer is not brought back here, so a hidden cursor shows no pointer at all; Release
// is what returns it.
bool UISoftwareCursor::DoHide() {
  for (ScreenBitmap* bitmap : {mPointer, mSubstitute, mHints[0], mHints[1], mHints[2], mShift.bitmap})
    if (bitmap != nullptr) bitmap->SetVisible(false);
  return true;
}

void UISoftwareCursor::GetPosition(float& x, float& y, bool /*flag*/) {
  x = mX;
  y = mY;
}

bool UISoftwareCursor::SetImage(const BLWString& name, int hotX, int hotY) {
  if (strcasecmp(name.ToNarrow().GetText(), mImage.ToNarrow().GetText()) == 0) return false;
  // The old bitmap must go first, because MakePointer builds only into a null mPointer. It also
  // reads the name and hot spot, so those are stored before the call.
  UIReleaseElementBitmap(mPointer);
  mImage = name;
  mHotX = hotX;
  mHotY = hotY;
  MakePointer();
  return true;
}

void UISoftwareCursor::SetAutoHide(bool on) {
  mAutoHide = on;
  // Starts from the present position with no idle time, so the full three seconds pass before the
  // pointer hides.
  mLastX = mX;
  mLastY = mY;
  mIdle = 0.0f;
}

void UISoftwareCursor::SetHint(int type, int /*value*/) {
  if (!mHintsEnabled || type == mHintType) return;
  // The fade restarts when a hint appears from none or goes away to none. Switching between two
  // hints keeps the fade time, so the new icon takes over at the present strength.
  if (mHintType == 0) mHintFade = 0.0f;
  if (type == 0) {
    mHintFade = 0.0f;
  } else if (type >= 1 && type <= 3) {
    for (int i = 0; i < 3; ++i)
      if (mHints[i] != nullptr) mHints[i]->SetVisible(i == type - 1 && mVisible);
  }
  mHintType = type;
  SetShiftHint(false);
}

void UISoftwareCursor::PlacePointer() {
  // The hot spot is the pixel that points, so the picture's corner lies that far left of and above
  // the position.
  const float left = mX - static_cast<float>(mHotX), top = mY - static_cast<float>(mHotY);
  if (mPointer != nullptr) mPointer->SetPosition(left, top);
  if (!mPointerValid && mSubstitute != nullptr) mSubstitute->SetPosition(left, top);
}

void UISoftwareCursor::Update() {
  // While frozen, the position, fades and idle time all stand still.
  if (mFrozen || UICursorMouse() == nullptr) return;
  MakePointer();
  if (mPointer == nullptr) return;
  // Overwrites what SetPosition stored, so a position set by hand lasts only until the next update
  // that is not frozen.
  UICursorMousePosition(mX, mY);
  const float frameTime = UIGetFrameTimes().frameTime;
  // Must come before the visibility test below, since movement is what shows a hidden pointer
  // again. Idle time grows only while the pointer is visible.
  if (mAutoHide) {
    if (mX != mLastX || mY != mLastY) {
      Show();
      mIdle = 0.0f;
    } else if (mVisible) {
      mIdle += frameTime;
      if (mIdle >= kUICursorAutoHideSeconds) Hide();
    }
    mLastX = mX;
    mLastY = mY;
  }
  if (!mVisible) return;
  PlacePointer();
  const float hx = static_cast<float>(mHotX), hy = static_cast<float>(mHotY);
  if (mHintsEnabled) {
    // The time stops at 0.25 s, where f reaches 1. After 0.1 s f is 0.4, so a hint coming in has
    // alpha 0.4 and one going out 0.6.
    mHintFade = std::min(kUICursorSoftwareHintFade, mHintFade + frameTime);
    const float f = std::min(1.0f, mHintFade * 4.0f);
    const float alpha = mHintType != 0 ? f : 1.0f - f;
    const float offsets[3][2] = {{15.0f, 0.0f}, {10.0f, -20.0f}, {30.0f, 0.0f}};
    for (int i = 0; i < 3; ++i) {
      if (mHints[i] == nullptr) continue;
      // All three icons get the same alpha; SetHint has decided which one is visible.
      mHints[i]->SetTransparency(2, alpha);
      mHints[i]->SetPosition(mX - hx + offsets[i][0], mY - hy + offsets[i][1]);
    }
  }
  float ox = 0.0f, oy = 0.0f;
  UICursorShiftOffset(mHotX, mHotY, ox, oy);
  mShift.Update(frameTime, mX - hx + ox, mY - hy + oy, UICursorShiftHeld());
}

// ---------------------------------------------------------------------------------------------
// UIHardwareCursor

UIHardwareCursor::UIHardwareCursor() = default;

UIHardwareCursor::~UIHardwareCursor() {
  // Release covers the system cursors alone, so the hint bitmaps are freed separately.
  Release();
  for (ScreenBitmap*& hint : mHints) UIReleaseElementBitmap(hint);
  UIReleaseElementBitmap(mShift.bitmap);
}

bool UIHardwareCursor::Init() {
  bool complete = true;
  for (int i = 0; i < 3; ++i) {
    if (mHints[i] == nullptr) mHints[i] = UICursorBitmap(kUIHardwareHintImages[i], kUICursorHardwareHintOrder);
    complete = complete && mHints[i] != nullptr;
  }
  if (mShift.bitmap == nullptr) mShift.bitmap = UICursorBitmap(kUIShiftHintImage, kUICursorShiftHintOrder);
  complete = complete && mShift.bitmap != nullptr;
  // Leaves before the base class shows anything, so a cursor with incomplete hints stays hidden.
  if (!complete) return false;
  for (ScreenBitmap* bitmap : {mHints[0], mHints[1], mHints[2], mShift.bitmap}) bitmap->SetTransparency(2, 0.0f);
  return UICursor::Init();
}

void UIHardwareCursor::Release() {
  eng::Window* window = UIGetCursorWindow();
  if (window != nullptr) {
    // The window goes back to cursor 0 first, so it is not using a cursor that is about to be
    // destroyed.
    if (mCurrent != 0) window->SetCursor(0);
    for (const auto& [name, cursor] : mCache) window->DestroyCursor(cursor);
  }
  mCache.clear();
  // A zero default makes Update build the default cursor again when its countdown next runs out.
  mCurrent = mDefault = 0;
}

bool UIHardwareCursor::DoShow() {
  MouseDevice* mouse = UICursorMouse();
  // Reported as failure, so the cursor still counts as hidden and a later Show can succeed.
  if (mouse == nullptr) return false;
  mouse->ClearState();
  if (eng::Window* window = UIGetCursorWindow()) window->ShowCursor(true);
  return true;
}

bool UIHardwareCursor::DoHide() {
  for (ScreenBitmap* hint : mHints)
    if (hint != nullptr) hint->SetVisible(false);
  if (mShift.bitmap != nullptr) mShift.bitmap->SetVisible(false);
  // Forgetting the type lets the same hint be requested again after the cursor returns; SetHint
  // would otherwise drop it as a repeat.
  mHintType = 0;
  mHintAlpha = 0.0f;
  mHintRate = 0.0f;
  mLastHintValue = 0;
  MouseDevice* mouse = UICursorMouse();
  if (mouse == nullptr) return true;
  mouse->ClearState();
  if (eng::Window* window = UIGetCursorWindow()) window->ShowCursor(false);
  return true;
}

int UIHardwareCursor::MakeSystemCursor(const BLWString& name, int hotX, int hotY) {
  eng::Window* window = UIGetCursorWindow();
  if (window == nullptr) return 0;
  std::string key = name.ToNarrow().GetText();
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // The hot spot is part of the system cursor, so one picture with two hot spots needs two
  // entries. A key looks like "base:gui/icons/cursor/default.dds@0,0".
  key += "@" + std::to_string(hotX) + "," + std::to_string(hotY);
  const auto found = mCache.find(key);
  if (found != mCache.end()) return found->second;
  std::vector<std::uint8_t> bytes;
  std::string error;
  eng::Image image;
  const std::string file = name.ToNarrow().GetText();
  // Failures return 0 and are not cached, so the next request reads the file again.
  if (!eng::ReadEngineFile(file, bytes, error) || !eng::DecodeTextureImage(bytes.data(), bytes.size(), image, error))
    return 0;
  const int cursor = window->CreateCursor(image.GetWidth(), image.GetHeight(), image.GetPixels(), hotX, hotY);
  if (cursor != 0) mCache[key] = cursor;
  return cursor;
}

bool UIHardwareCursor::SetImage(const BLWString& name, int hotX, int hotY) {
  int chosen = MakeSystemCursor(name, hotX, hotY);
  // Falls back to the default cursor; if that has not been made either, the window keeps what it
  // has.
  if (chosen == 0) chosen = mDefault;
  if (chosen != 0 && chosen != mCurrent) {
    mCurrent = chosen;
    if (eng::Window* window = UIGetCursorWindow()) window->SetCursor(chosen);
  }
  mHotX = hotX;
  mHotY = hotY;
  return true;
}

void UIHardwareCursor::SetPosition(float x, float y) {
  eng::Window* window = UIGetCursorWindow();
  UIManager* manager = UIManager::Get();
  if (window == nullptr) return;
  float width = static_cast<float>(window->GetWidth()), height = static_cast<float>(window->GetHeight());
  if (manager != nullptr) manager->GetWindowSize(width, height);
  const eng::OverlayTransform mapping = eng::GuiScreenMapping(width, height);
  // Turns logical units into window pixels, rounded to the nearest. With scale 1.5 and offset 100,
  // x = 200 becomes 400.
  window->WarpPointer(static_cast<int>(std::lround(x * mapping.scale + mapping.offsetX)),
                      static_cast<int>(std::lround(y * mapping.scale + mapping.offsetY)));
}

void UIHardwareCursor::GetPosition(float& x, float& y, bool /*flag*/) {
  if (mFrozen) {
    x = mFrozenX;
    y = mFrozenY;
    return;
  }
  UICursorMousePosition(x, y);
}

void UIHardwareCursor::Freeze() {
  // The position must be read before the flag is set, since GetPosition returns the stored values
  // once frozen. A second Freeze therefore keeps the first position.
  GetPosition(mFrozenX, mFrozenY);
  mFrozen = true;
}

void UIHardwareCursor::SetHint(int type, int value) {
  if (!mHintsEnabled) return;
  // The same type with a new value counts as a new request and moves the icon to the pointer;
  // repeating type 0 does nothing.
  if (type == mHintType && (type == 0 || value == mLastHintValue)) return;
  mLastHintValue = value;
  mHintRate = -4.0f;
  if (type >= 1 && type <= 3) {
    float x = 0.0f, y = 0.0f;
    GetPosition(x, y);
    for (int i = 0; i < 3; ++i) {
      if (mHints[i] == nullptr) continue;
      mHints[i]->SetVisible(i == type - 1);
      if (i == type - 1) mHints[i]->SetPosition(x + 20.0f, y + 20.0f);
    }
    // From the resting alpha of -8, a rate of 4 per second needs 2 s to reach zero and 0.25 s more
    // to become opaque, so the negative range acts as a delay.
    mHintRate = 4.0f;
  }
  mHintType = type;
  SetShiftHint(false);
}

void UIHardwareCursor::Update() {
  // The countdown starts at 0, so this block runs on the first update and then on every 50th.
  if (--mCountdown <= 0) {
    if (mDefault == 0) {
      SetImage(kDefaultImage, 0, 0);
      mDefault = mCurrent;
    }
    if (mVisible)
      if (eng::Window* window = UIGetCursorWindow()) window->ShowCursor(true);
    mCountdown = kUICursorReapplyFrames;
  }
  const float frameTime = UIGetFrameTimes().frameTime;
  float x = 0.0f, y = 0.0f;
  GetPosition(x, y);
  if (mHintsEnabled && mHintRate != 0.0f) {
    const bool wasPositive = mHintAlpha > 0.0f;
    mHintAlpha += frameTime * mHintRate;
    if (mHintRate < 0.0f && mHintAlpha <= 0.0f) {
      // Back to the resting value, so the next hint waits its delay again.
      mHintAlpha = -8.0f;
      mHintRate = 0.0f;
    } else if (mHintRate > 0.0f && mHintAlpha >= 1.0f) {
      mHintAlpha = 1.0f;
      mHintRate = 0.0f;
    }
    const float a = std::clamp(mHintAlpha, 0.0f, 1.0f);
    for (int i = 0; i < 3; ++i)
      if (mHints[i] != nullptr) mHints[i]->SetTransparency(2, i == 0 ? a * 0.8f : a);
    // The mouse may have moved during the delay, so the icon is placed anew in the frame it starts
    // to show. After that it stays put and does not follow the pointer.
    if (!wasPositive && mHintAlpha > 0.0f && mHintType >= 1 && mHintType <= 3 && mHints[mHintType - 1] != nullptr)
      mHints[mHintType - 1]->SetPosition(x + 20.0f, y + 20.0f);
  }
  // Keeps the Shift hint on the screen near the edges: a pointer at (10, 10) is taken as (52, 42),
  // which puts the hint at (24, 24).
  const float cx = std::clamp(x, 52.0f, eng::kGuiScreenWidth - 52.0f);
  const float cy = std::clamp(y, 42.0f, eng::kGuiScreenHeight - 42.0f);
  mShift.Update(frameTime, cx - 28.0f, cy - 18.0f, UICursorShiftHeld());
}
