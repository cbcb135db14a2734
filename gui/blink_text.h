// UITrvBlinkText: a static text that can pulse between its normal colour and a blink colour,
// for a limited time or without end. The navigator and the transport menu switch it.
#pragma once

#include "baselib/color.h"
#include "ui/static_elements.h"

class BLFactory;

class UITrvBlinkText : public UIStaticText {
 public:
  const char* GetTypeName() const override { return "UITrvBlinkText"; }
  // "blinkcolor" (a layout colour) and "blinking" (a boolean); the rest as a static text.
  bool ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) override;
  // Advances the blink by the smoothed frame time and tints the text, then draws it.
  int Draw(const UITransform& parent, int order) override;

  // Nothing when the flag already has that value. On: the current text colour becomes the
  // normal colour and the blink lasts `duration` seconds (0 or less: without end). Off: the
  // text colour goes back to the normal colour.
  void SetBlinking(bool on, float duration);
  bool IsBlinking() const { return mBlinking; }
  void SetBlinkColor(const BLColor& color) { mBlinkColor = color; }
  const BLColor& GetBlinkColor() const { return mBlinkColor; }
  const BLColor& GetNormalColor() const { return mNormalColor; }
  float GetRemainingTime() const { return mRemaining; }

  // The blinking colour at phase f in 0..1: normal + (blink − normal) × f per channel.
  static BLColor MixBlinkColor(const BLColor& normal, const BLColor& blink, float f);

 private:
  BLColor mBlinkColor{255, 255, 255, 255};
  BLColor mNormalColor{255, 255, 255, 255};
  bool mBlinking = false;
  float mRemaining = 0.0f;
};

// The factory of "UITrvBlinkText" (registered by the in-game interface, or by a test).
BLFactory& UITrvBlinkTextFactory();
