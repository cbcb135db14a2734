// The test list of guilab, the gallery layout and the GUI tests: a UIList ("UITestList", layout
// tag "TestList") over a number of items given by its attribute "items" or by SetItemCount.
// Its rows ("UITestListElement") write "Item N" into their child "label", tint their child
// "swatch" with the item's colour and wake their child "selection" while their item is selected; the mouse wheel over the list scrolls it by one item
// (as the game's lists do).
#pragma once

#include "baselib/color.h"
#include "ui/list.h"

// The colour of item N: red 20 + 10 N (up to item 23), green 200, blue 60.
BLColor GuilabTestListItemColour(int index);

class GuilabTestListRow : public UIListElement {
 public:
  void SetItem(UIList* list, int index, int row, bool selected) override;
  // How often SetItem ran.
  int GetFillCount() const { return mFills; }

 private:
  int mFills = 0;
};

class GuilabTestList : public UIList {
 public:
  bool ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) override;
  bool HandleEvent(const UIEvent& event) override;
  const char* GetElementType() override { return "UITestListElement"; }
  int GetItemCount() override { return mItems; }
  void SetItemCount(int items) { mItems = items; }

 private:
  int mItems = 0;
};

// Registers "UITestList" and "UITestListElement" when they are missing.
void GuilabRegisterTestList();
