// UISlider: a horizontal or vertical slider whose knob is the button itself. The knob moves
// along a track drawn from three parts and a background per button state; the value runs from
// 0 to 1 and changes send event 4.
#pragma once

#include "ui/button.h"

class UISlider : public UIGeneralButton {
 public:
  enum Part { kPartStart = 0, kPartMiddle = 1, kPartEnd = 2 };
  struct PartImage {
    ScreenBitmap* bitmap = nullptr;  // owned
    float width = -1.0f, height = -1.0f;
    BLString mask;
  };
  struct PartSet {
    ScreenBitmap* background = nullptr;  // owned
    PartImage parts[3];
    BLColor backgroundColor{0, 0, 0, 0};
  };

  UISlider();
  ~UISlider() override;

  const char* GetTypeName() const override { return "UISlider"; }
  // "extent", "minknobsize", "orientation", "knobWidth", "knobHeight"; inside a state tag
  // "background" and "backgroundcolor"; inside a state and a part tag "image", "width",
  // "height", "activationMask".
  bool ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) override;
  bool IsValidNode(const UILoadContext& context) override;
  bool SetDefaults() override;
  int Draw(const UITransform& parent, int order) override;
  void OnHidden() override;
  // Grabs the knob where it was hit, or moves its centre under the mouse; nothing while disabled.
  void OnLeftDown(float x, float y) override;
  void Drag(float x, float y) override;

  // Clamped to 0..1; a changed value is stored and, with `notify`, sends event 4.
  void SetValue(float value, bool notify);
  float GetValue() const { return mValue; }
  // The knob's length along the slider: max(minknobsize, extent × fraction).
  void SetKnobFraction(float fraction);
  float GetTravel() const;
  // The knob's centre in element coordinates.
  void GetKnobCentre(float& x, float& y) const;
  float GetExtent() const { return mExtent; }
  float GetKnobWidth() const { return mKnobWidth; }
  float GetKnobHeight() const { return mKnobHeight; }
  bool IsVertical() const { return mOrientation == 1; }
  PartSet& GetPartSet(int state) { return mSets[state]; }

 private:
  // The drag step: the value from the mouse along the slider plus the grab offset.
  void DragTo(float x, float y);
  // The point in element coordinates.
  void ToLocal(float& x, float& y) const;

  PartSet mSets[4];
  float mExtent = -1.0f;
  int mOrientation = 0;
  float mKnobWidth = -1.0f, mKnobHeight = -1.0f;
  float mLayoutKnobWidth = -1.0f, mLayoutKnobHeight = -1.0f;
  float mMinKnobSize = 8.0f;
  float mValue = 0.0f;
  float mGrabX = 0.0f, mGrabY = 0.0f;
};
