// UISelectable: the base of every element the mouse and the keyboard can focus and press, and
// UISensitiveArea: an element the UI manager tells about the mouse entering, moving over and
// leaving it. Here they carry their state, selection priority and tooltip, the keyboard
// navigation rule, and the operations the UI manager calls; the button classes fill the press
// and release behaviour.
#pragma once

#include <climits>
#include <vector>

#include "baselib/blstring.h"
#include "ui/element.h"

enum UISelectableState : int {
  kUIStateDisabled = 0,
  kUIStateNormal = 1,
  kUIStateHighlighted = 2,
  kUIStatePressed = 3,
};

// A hit mask record: without bit data it accepts every point of the element.
struct UIHitMask {
  const unsigned char* bits = nullptr;
  int bitWidth = 0, bitHeight = 0;
  int stride = 0;  // bytes per row
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;  // element-local
};

class UISelectable : public UIElement {
 public:
  static constexpr int kNoPriority = INT_MIN;

  const char* GetTypeName() const override { return "UISelectable"; }
  UISelectable* AsSelectable() override { return this; }
  int Draw(const UITransform& /*parent*/, int order) override { return order; }
  // "selectionpriority", "enable", "tooltip", "hotspot" on the element's own tag;
  // "activationMask" inside a state tag other than "normal".
  bool ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) override;
  // The four state tags, one level deep.
  bool IsValidNode(const UILoadContext& context) override;
  // A mask record without bit data per named state mask, then the element's defaults.
  bool SetDefaults() override;
  // Outside the rectangle: no hit; the current state's masks (else the normal state's) decide
  // before the element's own test.
  bool HitTest(float x, float y, const UITransform& parent, UIElement** result) override;
  // Next control: current < priority < best (ties keep the first found); previous control:
  // best <= priority < current (ties keep the last found). Disabled elements and those without
  // a priority are skipped.
  int FindNextTabStop(int current, int& best, UISelectable*& result) override;
  int FindPrevTabStop(int current, int& best, UISelectable*& result) override;
  void ResetState() override {
    UIElement::ResetState();
    mState = kUIStateNormal;
  }

  int GetState() const { return mState; }
  bool IsDisabled() const { return mState == kUIStateDisabled; }
  bool IsPressed() const { return mState == kUIStatePressed; }
  int GetSelectionPriority() const { return mPriority; }
  void SetSelectionPriority(int priority) { mPriority = priority; }
  const BLWString& GetTooltip() const { return mTooltip; }
  void SetTooltip(const BLWString& tooltip) { mTooltip = tooltip; }

  // State changes, each between OnStateChanging and OnStateChanged(old).
  void Enable();
  void Disable();
  void Highlight();
  void Unhighlight();
  // Pressing and releasing by button (0 left, 1 right, 2 middle): a left press passes a normal
  // element through highlighted to pressed and sends event 0; right and middle send 7 and 8. A
  // release makes the element highlighted (unless it is, or is disabled) and sends event 2 with
  // the button.
  virtual void DoPress(int button);
  virtual void DoRelease(int button);

  // The state's hit mask name and records (state 0..3).
  const BLString& GetMaskName(int state) const { return mMasks[state].name; }
  void SetMaskName(int state, const BLString& name) { mMasks[state].name = name; }
  const std::vector<UIHitMask>& GetMasks(int state) const { return mMasks[state].records; }
  // Adds a record without bit data over the element-local rectangle to the state's masks.
  bool AddActivationMask(int state, float x, float y, float width, float height);

  // Slots of the button classes. OnStateChanged sends event 9.
  virtual void OnStateChanging() {}
  virtual void OnStateChanged(int oldState);
  // The mouse handlers do nothing while disabled; otherwise Press / Release with the button
  // (double click: event 1).
  virtual void OnDoubleClick(float x, float y);
  virtual void OnLeftDown(float x, float y);
  virtual void OnLeftUp(float x, float y);
  virtual void OnMiddleDown(float x, float y);
  virtual void OnMiddleUp(float x, float y);
  virtual void OnRightDown(float x, float y);
  virtual void OnRightUp(float x, float y);
  virtual void Press(int /*button*/) {}
  virtual void Release(int /*button*/) {}
  virtual void Drag(float /*x*/, float /*y*/) {}
  virtual void OnChar(char16_t /*character*/) {}
  virtual void OnKeyDown(int /*key*/) {}
  virtual void OnKeyUp(int /*key*/) {}
  virtual void OnOtherPressed(UISelectable* /*pressed*/) {}
  // The button filter lets blinking and unfiltered general buttons through.
  virtual bool IsBlinking() const { return false; }
  virtual bool IsUnfiltered() const { return false; }

 protected:
  void ChangeState(int state);
  // The state without the hooks.
  void SetStateQuietly(int state) { mState = state; }
  // Sends the event with this element as sender through the UI manager.
  void SendUIEvent(int code, int button = 0);

 private:
  struct MaskEntry {
    BLString name;
    std::vector<UIHitMask> records;
  };
  int mPriority = kNoPriority;
  int mState = kUIStateNormal;
  BLWString mTooltip;
  MaskEntry mMasks[4];
};

class UISensitiveArea : public UIElement {
 public:
  const char* GetTypeName() const override { return "UISensitiveArea"; }
  UISensitiveArea* AsSensitiveArea() override { return this; }
  // The plain kind draws nothing.
  int Draw(const UITransform& /*parent*/, int order) override { return order; }
  // No hit while PassesHitTest.
  bool HitTest(float x, float y, const UITransform& parent, UIElement** result) override;
  // The point test (the stop flag cleared when IgnoresStopFlag); inside, the area reports itself.
  bool FindSensitiveArea(float x, float y, const UITransform& parent, bool blocked,
                         UISensitiveArea** result) override;
  virtual bool IgnoresStopFlag() { return false; }
  virtual bool PassesHitTest() { return true; }
  virtual void OnMouseEnter(float /*x*/, float /*y*/) {}
  virtual void OnMouseLeave() {}
  virtual void OnMouseMove(float /*x*/, float /*y*/) {}

  // The framework's one plain area (a modal dialog hands it out as the area under the mouse).
  static UISensitiveArea& GetPlain();
};
