// The mouse pointer and the hint icons beside it. The UI manager owns one cursor, made on
// activation: a UIHardwareCursor (the system pointer of the window, made from the same ".dds"
// pictures) when ui_hardwarecursor is on, else a UISoftwareCursor (a screen bitmap that follows
// the mouse). Both add hint icons as screen bitmaps: a mouse-button hint that fades in beside the
// pointer and a hint that asks for the Shift key.
//
// Positions are in the GUI's logical units (the mouse mapped as the UI manager maps it), and the
// bitmaps are drawn in the GUI's band of draw orders, so pointer and hints scale with the GUI.
#pragma once

#include <map>
#include <string>

#include "baselib/blstring.h"

class ScreenBitmap;
namespace eng {
class Window;
}

// Draw orders of the cursor's bitmaps: in front of every element.
inline constexpr int kUICursorSubstituteOrder = -39999;
inline constexpr int kUICursorPointerOrder = -39998;
inline constexpr int kUICursorHintOrder = -39997;  // hints 1..3: -39997, -39996, -39995
inline constexpr int kUICursorHardwareHintOrder = -30990;
inline constexpr int kUICursorShiftHintOrder = -39994;

inline constexpr float kUICursorAutoHideSeconds = 3.0f;
inline constexpr float kUICursorSoftwareHintFade = 0.25f;
inline constexpr float kUICursorShiftHintFadeIn = 0.5f;
inline constexpr int kUICursorReapplyFrames = 50;

// The window whose system pointer the hardware cursor drives (null: the application's window).
// Tests give a headless window.
void UISetCursorWindow(eng::Window* window);
eng::Window* UIGetCursorWindow();

// The Shift-key hint both kinds share: fades in over 0.5 s, hides at once on fade-out and
// while a Shift key is held.
struct UICursorShiftHint {
  ScreenBitmap* bitmap = nullptr;  // owned by the cursor
  bool fadingIn = false, fadingOut = false;
  float fadeTime = 0.0f;

  void Set(bool on);
  // One frame: placed at (x, y).
  void Update(float frameTime, float x, float y, bool shiftHeld);
};

class UICursor {
 public:
  UICursor() = default;
  UICursor(const UICursor&) = delete;
  UICursor& operator=(const UICursor&) = delete;
  virtual ~UICursor() = default;

  virtual bool DoShow() = 0;
  virtual bool DoHide() = 0;
  virtual bool IsSoftware() const = 0;
  // visible = DoShow; true.
  virtual bool Init();
  virtual void Release() {}
  virtual void SetPointerValid(bool /*valid*/) {}
  virtual void SetPosition(float x, float y) = 0;
  // `flag` is not used.
  virtual void GetPosition(float& x, float& y, bool flag = false) = 0;
  virtual void Update() = 0;
  virtual bool SetImage(const BLWString& name, int hotX, int hotY) = 0;
  virtual void Freeze() = 0;
  virtual void Unfreeze() = 0;
  // Type 0 none, 1..3 the hint icons; `value` tells requests of one type apart.
  virtual void SetHint(int type, int value) = 0;
  virtual void SetShiftHint(bool on) = 0;
  virtual void SetHintsEnabled(bool enabled) = 0;
  virtual void SetAutoHide(bool /*on*/) {}

  void Show();
  void Hide();
  bool IsVisible() const { return mVisible; }

 protected:
  bool mVisible = false;
};

class UISoftwareCursor : public UICursor {
 public:
  static constexpr const char16_t* kDefaultImage = u"base:gui/Icons/cursor/cursor_default01.dds";
  static constexpr const char16_t* kMissingImage = u"base:gui/Icons/cursor/missing.dds";

  UISoftwareCursor();
  ~UISoftwareCursor() override;

  // Shows the drawn pointer and hides the window's system pointer.
  bool DoShow() override;
  bool DoHide() override;
  bool IsSoftware() const override { return true; }
  bool Init() override;
  // Releases the pointer bitmap; the window's system pointer shows again.
  void Release() override;
  void SetPointerValid(bool valid) override { mPointerValid = valid; }
  void SetPosition(float x, float y) override {
    mX = x;
    mY = y;
  }
  void GetPosition(float& x, float& y, bool flag = false) override;
  void Update() override;
  // False, changing nothing, when the name is shown already (case ignored).
  bool SetImage(const BLWString& name, int hotX, int hotY) override;
  void Freeze() override { mFrozen = true; }
  void Unfreeze() override { mFrozen = false; }
  void SetHint(int type, int value) override;
  void SetShiftHint(bool on) override { mShift.Set(on); }
  void SetHintsEnabled(bool enabled) override { mHintsEnabled = enabled; }
  void SetAutoHide(bool on) override;

  ScreenBitmap* GetPointer() const { return mPointer; }
  ScreenBitmap* GetSubstitute() const { return mSubstitute; }
  ScreenBitmap* GetHintBitmap(int type) const { return type >= 1 && type <= 3 ? mHints[type - 1] : nullptr; }
  ScreenBitmap* GetShiftBitmap() const { return mShift.bitmap; }
  const BLWString& GetImageName() const { return mImage; }
  int GetHintType() const { return mHintType; }
  // How often the pointer bitmap was made.
  int GetPointerMadeCount() const { return mPointerMade; }

 private:
  void MakePointer();
  void PlacePointer();

  float mX = 0.0f, mY = 0.0f;
  BLWString mImage{kDefaultImage};
  ScreenBitmap* mPointer = nullptr;
  ScreenBitmap* mSubstitute = nullptr;
  ScreenBitmap* mHints[3] = {nullptr, nullptr, nullptr};
  UICursorShiftHint mShift;
  int mHotX = 0, mHotY = 0;
  bool mPointerValid = true;
  bool mFrozen = false;
  bool mAutoHide = false;
  float mLastX = 0.0f, mLastY = 0.0f;
  float mIdle = 0.0f;
  float mHintFade = 0.0f;
  int mHintType = 0;
  bool mHintsEnabled = false;
  int mPointerMade = 0;
};

class UIHardwareCursor : public UICursor {
 public:
  static constexpr const char16_t* kDefaultImage = u"base:gui/Icons/cursor/default.dds";

  UIHardwareCursor();
  ~UIHardwareCursor() override;

  bool DoShow() override;
  bool DoHide() override;
  bool IsSoftware() const override { return false; }
  // Makes the hint bitmaps, then shows.
  bool Init() override;
  // Destroys every system cursor made.
  void Release() override;
  // Moves the system pointer.
  void SetPosition(float x, float y) override;
  void GetPosition(float& x, float& y, bool flag = false) override;
  void Update() override;
  // The system cursor of the picture (made once per name and hot spot), else the default one;
  // true.
  bool SetImage(const BLWString& name, int hotX, int hotY) override;
  void Freeze() override;
  void Unfreeze() override { mFrozen = false; }
  void SetHint(int type, int value) override;
  void SetShiftHint(bool on) override { mShift.Set(on); }
  void SetHintsEnabled(bool enabled) override { mHintsEnabled = enabled; }

  // The window's cursor number shown now (0: the system's arrow).
  int GetHandle() const { return mCurrent; }
  int GetDefaultHandle() const { return mDefault; }
  int GetCachedCount() const { return static_cast<int>(mCache.size()); }
  ScreenBitmap* GetHintBitmap(int type) const { return type >= 1 && type <= 3 ? mHints[type - 1] : nullptr; }
  ScreenBitmap* GetShiftBitmap() const { return mShift.bitmap; }
  float GetHintAlpha() const { return mHintAlpha; }

 private:
  int MakeSystemCursor(const BLWString& name, int hotX, int hotY);

  int mCurrent = 0;
  int mDefault = 0;
  std::map<std::string, int> mCache;  // lower-case name and hot spot -> the window's cursor
  int mHotX = 0, mHotY = 0;
  bool mFrozen = false;
  float mFrozenX = 0.0f, mFrozenY = 0.0f;
  int mCountdown = 0;
  UICursorShiftHint mShift;
  int mHintType = 0;
  bool mHintsEnabled = false;
  float mHintAlpha = -8.0f;
  float mHintRate = 0.0f;
  int mLastHintValue = -1;
  ScreenBitmap* mHints[3] = {nullptr, nullptr, nullptr};
};
