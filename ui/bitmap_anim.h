// UIBitmapAnim: a static bitmap that steps through a numbered series of pictures at a given
// rate, once, a number of times or endlessly. The series is named by a printf-like "nameformat"
// holding exactly one integer conversion ("base:gui/anim/frame%02d.dds"); it may start at 0 or
// at 1 and ends at the first missing number.
#pragma once

#include <vector>

#include "baselib/blstring.h"
#include "ui/static_elements.h"

class ScreenBitmap;

// A name format split around its one integer conversion: the text before and after it (with
// "%%" already made "%") and the conversion itself ("%03d").
struct UIBitmapAnimNameFormat {
  BLWString prefix;
  BLString conversion;
  BLWString suffix;
  // The file name of frame `index`.
  BLWString Name(int index) const;
};
// False for anything but exactly one conversion of "d", "i", "u", "o", "x" or "X" with optional
// flags ("-+ #0") and a width of up to three digits; "%%" stands for "%".
bool UIBitmapAnimParseNameFormat(const char16_t* format, UIBitmapAnimNameFormat& out);

class UIBitmapAnim : public UIStaticBitmap {
 public:
  // The longest series read from one name format.
  static constexpr int kMaxFrames = 999;

  UIBitmapAnim() = default;
  ~UIBitmapAnim() override;

  const char* GetTypeName() const override { return "UIBitmapAnim"; }
  // "nameformat" (loads the frames; an unusable format fails the element with
  // "?%s '%s': Invalid nameformat '%s'"), "fps", "duration", "autoreset", "loop", "maxloops".
  bool ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) override;
  // Fails without frames or without a positive "fps" or "duration"; derives the other one.
  bool SetDefaults() override;
  // Back to frame 0 with every loop left, playing from now.
  void ResetAnimation() override;
  // Steps by the application time elapsed since the last step, then draws the current frame.
  int Draw(const UITransform& parent, int order) override;
  // Stops playing; the next drawing restarts unless the animation has finished.
  void OnHidden() override;

  int GetFrameCount() const { return static_cast<int>(mFrames.size()); }
  ScreenBitmap* GetFrame(int index) const;
  int GetCurrentFrame() const { return mCurrent; }
  float GetFps() const { return mFps; }
  float GetDuration() const { return mDuration; }
  bool IsPlaying() const { return mPlaying; }
  bool IsFinished() const { return mFinished; }
  bool IsLooping() const { return mLoop; }
  bool GetAutoReset() const { return mAutoReset; }
  int GetMaxLoops() const { return mMaxLoops; }
  int GetLoopsLeft() const { return mLoopsLeft; }

 private:
  void LoadFrames(const UIBitmapAnimNameFormat& format);
  void ReleaseFrames();
  void ShowFrame(int index);

  std::vector<ScreenBitmap*> mFrames;  // owned
  int mCurrent = 0;
  float mFps = -1.0f;
  float mDuration = -1.0f;
  float mLastStep = 0.0f;
  bool mPlaying = false;
  bool mAutoReset = false;
  bool mLoop = true;
  bool mFinished = false;
  int mMaxLoops = -1;
  int mLoopsLeft = -1;
};
