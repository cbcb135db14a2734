// UIBox, the plain grouping container of layouts, and UIList, the scrolling list every list of
// the game derives from: a fixed number of rows over the items a derived list reports, a
// selected item, and scrolling with a prev and a next button or a slider. The rows derive from
// UIListElement, which remembers the item it shows; they are loaded from the layout's "element"
// tag, kept as a copy.
#pragma once

#include <memory>
#include <vector>

#include "ui/container.h"

class BLXmlElement;
class BLXmlNode;
class UIButton;
class UISlider;
class UIList;

// Whether `element` is one of the container's own children (pointers compared only, so a
// remembered child that was deleted meanwhile is never touched).
bool UIIsChildOf(const UIContainer& container, const UIElement* element);
// Reads an element from a layout tag without asking for an "id": its attributes and
// sub-elements, then its defaults and PostLoad.
bool UILoadFromTag(UIElement& element, const BLXmlElement* tag);
// A part an element makes from one of its tags: an element of the type made by the UI manager,
// added at the bottom of `parent` and loaded from the tag (with its required "id" when
// `withId`, else through UILoadFromTag); null, and nothing left behind, when a step fails.
UIElement* UIAddChildFromTag(UIContainer& parent, const char* typeName, const BLXmlElement* tag, bool withId);

class UIBox : public UIContainer {
 public:
  const char* GetTypeName() const override { return "UIBox"; }
};

class UIListElement : public UIContainer {
 public:
  // Stores the item and whether it is selected; derived rows fill their texts and images from
  // the item and call this.
  virtual void SetItem(UIList* list, int index, int row, bool selected);
  int GetItemIndex() const { return mItemIndex; }
  bool IsItemSelected() const { return mItemSelected; }

 private:
  int mItemIndex = -1;
  bool mItemSelected = false;
};

class UIList : public UIContainer {
 public:
  UIList();
  ~UIList() override;

  const char* GetTypeName() const override { return "UIList"; }
  // "canselect", "fixedknobsize", "enforceselection", "enforceSelectionInDisplay",
  // "contentTopEdge", "numDisplayElements", "elementHeight" on the list's own tag.
  bool ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) override;
  // "prev" and "next" (buttons), "slider" and the row template "element"; other tags are
  // children as in any container.
  bool ProcessSubElement(UILoadContext& context, const BLXmlElement* child) override;
  // Checks the template and the controls, sizes and places the rows and creates them.
  bool SetDefaults() override;
  // Refreshes without force, then draws as a container.
  int Draw(const UITransform& parent, int order) override;
  // Prev and next move the first visible item (taken); the slider's change sets it (passed on).
  bool HandleEvent(const UIEvent& event) override;
  // The rows and controls go with the children.
  void Clear() override;

  // The type name of the row element ("UITrvSaveGameListElement").
  virtual const char* GetElementType() = 0;
  // Whether a newly created row may be used.
  virtual bool AcceptElement(UIElement* /*element*/) { return true; }
  virtual int GetItemCount() = 0;

  // Brings first visible item, slider, selection and rows in line with the items; with force
  // every visible row is filled again.
  void Refresh(bool force);
  // Nothing (0) unless items can be selected; otherwise the index (not checked against the
  // count), scrolled into view with enforceSelectionInDisplay.
  int SetSelected(int index);
  void ClearSelection();
  // Fills the item's row at once when the item is visible.
  void UpdateElement(int index);
  void SetFirstVisible(int index);
  void Scroll(int delta);
  // A wheel notch over the list or one of its rows scrolls one item up or down; true when the
  // event was such a notch and is taken. Lists that scroll by the wheel call it first in their
  // event handling.
  bool ScrollByWheel(const UIEvent& event);
  // The HUD lists' form: every wheel event over the list or one of its rows is taken, a turn (a
  // value above 0) scrolls one item and the pointer's hover is found again over the moved rows.
  bool ScrollByWheelTurn(const UIEvent& event);

  int GetSelected() const { return mSelected; }
  int GetFirstVisible() const { return mFirstVisible; }
  int GetRowCount() const { return static_cast<int>(mRows.size()); }
  // Row `index` from the top; null when it is no longer a child of the list.
  UIListElement* GetRow(int index) const;
  UIButton* GetPrevButton() const;
  UIButton* GetNextButton() const;
  UISlider* GetSlider() const;
  bool CanSelect() const { return mCanSelect; }
  float GetElementHeight() const { return mElementHeight; }
  float GetContentTopEdge() const { return mContentTopEdge; }
  int GetNumDisplayElements() const { return mNumDisplayElements; }

 private:
  bool SetTemplate(const BLXmlElement* tag);
  void RefreshSelection(int count, int rows);

  float mElementHeight = -1.0f;
  float mContentTopEdge = -1.0e12f;
  int mNumDisplayElements = -1;
  UIButton* mPrev = nullptr;
  UIButton* mNext = nullptr;
  UISlider* mSlider = nullptr;
  bool mSliderGuard = false;
  bool mFixedKnobSize = false;
  std::vector<UIListElement*> mRows;
  int mFirstVisible = 0;
  bool mCanSelect = false;
  bool mEnforceSelection = false;
  bool mEnforceSelectionInDisplay = false;
  int mSelected = -1;
  std::unique_ptr<BLXmlNode> mTemplate;
};
