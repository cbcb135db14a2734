// The two dialog kinds game screens derive from. UINonModalDialog takes part in hovering,
// navigation and clicks like any container; UIModalDialog claims the whole screen while open: it
// may cover everything behind it with a background, and the hover search, the sensitive-area
// search and keyboard navigation all end at it.
#pragma once

#include "baselib/color.h"
#include "ui/container.h"

class ScreenBitmap;

class UINonModalDialog : public UIDialog {
 public:
  const char* GetTypeName() const override { return "UINonModalDialog"; }
};

class UIModalDialog : public UIDialog {
 public:
  ~UIModalDialog() override;
  const char* GetTypeName() const override { return "UIModalDialog"; }
  // "bgimage" (failing with "?UIDialog: Could not create background image ..."), "bgcolor".
  bool ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) override;
  void Clear() override;
  int FindNextTabStop(int current, int& best, UISelectable*& result) override;
  int FindPrevTabStop(int current, int& best, UISelectable*& result) override;
  // The children, then the background over the whole logical screen at the next order.
  int Draw(const UITransform& parent, int order) override;
  void OnHidden() override;
  // Always true: nothing behind the dialog is hovered.
  bool HitTest(float x, float y, const UITransform& parent, UIElement** result) override;
  // Always true: the plain area stands for "none" so nothing behind is entered.
  bool FindSensitiveArea(float x, float y, const UITransform& parent, bool blocked,
                         UISensitiveArea** result) override;

  ScreenBitmap* GetBackground() const { return mBackground; }
  const BLColor& GetBackgroundColor() const { return mBackgroundColor; }

 private:
  void ReleaseBackground();
  ScreenBitmap* mBackground = nullptr;
  BLColor mBackgroundColor{255, 255, 255, 255};
};
