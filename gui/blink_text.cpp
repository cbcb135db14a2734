/*
 * Drives a text whose colour swings between a stored normal colour and a blink colour while a flag
 * is set. A layout attribute or SetBlinking sets the flag; Draw does the rest, counting the time
 * down, rewriting the text colour and handing over to the static text's drawing. The countdown
 * therefore moves on only when Draw runs.
 */
#include "gui/blink_text.h"

#include <cmath>
#include <strings.h>

#include <cstring>

#include "ui/manager.h"
#include "ui/time.h"
#include "ui/values.h"

bool UITrvBlinkText::ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) {
  if (context.IsEmpty()) {
    if (strcasecmp(name, "blinkcolor") == 0) {
      mBlinkColor = UIParseColor(value);
      return true;
    }
    if (strcasecmp(name, "blinking") == 0) {
      // Switched on from a layout: the normal colour is the text's white and no time is set,
      // so the text blinks without end.
      mBlinking = UIParseBool(value);
      mRemaining = 0.0f;
      return true;
    }
  }
  return UIStaticText::ProcessAttribute(context, name, value);
}

void UITrvBlinkText::SetBlinking(bool on, float duration) {
  // A second "on" while blinking would otherwise store the momentary mixed colour as the normal
  // one. It also leaves the running duration unchanged.
  if (on == mBlinking) return;
  mBlinking = on;
  if (on) {
    mNormalColor = GetTextColor();
    mRemaining = duration;
  } else {
    SetTextColor(mNormalColor);
  }
}

BLColor UITrvBlinkText::MixBlinkColor(const BLColor& normal, const BLColor& blink, float f) {
  const auto mix = [f](uint8_t from, uint8_t to) {
    // Channels become fractions for the colour's constructor: from 255 to 0 at f = 0.25 gives
    // 0.75.
    const float a = static_cast<float>(from) / 255.0f;
    const float b = static_cast<float>(to) / 255.0f;
    return a + (b - a) * f;
  };
  return BLColor(mix(normal.r, blink.r), mix(normal.g, blink.g), mix(normal.b, blink.b), mix(normal.a, blink.a));
}

int UITrvBlinkText::Draw(const UITransform& parent, int order) {
  if (mBlinking) {
    const UIFrameTimes times = UIGetFrameTimes();
    // A remaining time of 0 or less when the frame starts blinks without end.
    if (mRemaining > 0.0f) {
      mRemaining -= times.smoothedFrameTime;
      // The frame that uses up the time restores the normal colour and skips the tint below.
      if (mRemaining <= 0.0f) {
        mBlinking = false;
        SetTextColor(mNormalColor);
      }
    }
    if (mBlinking) {
      // Shifts the sine from -1..1 to 0..1; a full swing takes 2π/5, about 1.26 of running time.
      const float f = std::sin(5.0f * times.smoothedRunningTime) * 0.5f + 0.5f;
      SetTextColor(MixBlinkColor(mNormalColor, mBlinkColor, f));
    }
  }
  return UIStaticText::Draw(parent, order);
}

BLFactory& UITrvBlinkTextFactory() {
  static UIElementFactory<UITrvBlinkText> factory("UITrvBlinkText");
  return factory;
}
