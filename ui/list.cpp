/*
 * Turns a layout tag into a scrolling list: a fixed set of row elements that shows a moving window
 * over the items a derived list counts. Attributes and sub-tags are read first, because
 * SetDefaults needs the template and the controls before it can create the rows. From then on
 * buttons, slider and wheel move the first visible item, and Refresh, which runs at the start of
 * each Draw, clamps it and brings slider, selection and rows in line. Rows and controls live among
 * the container's children; the pointers kept beside them are looked up in the child list before
 * use.
 */
#include "ui/list.h"

#include <strings.h>

#include <algorithm>
#include <cmath>

#include "baselib/console.h"
#include "baselib/xml.h"
#include "ui/button.h"
#include "ui/manager.h"
#include "ui/slider.h"
#include "ui/values.h"

bool UIIsChildOf(const UIContainer& container, const UIElement* element) {
  if (element == nullptr) return false;
  for (int i = 0; i < container.GetChildCount(); ++i)
    if (container.GetChild(i) == element) return true;
  return false;
}

// The chain stops at the first step that fails, so PostLoad runs only after the tag and the
// defaults were accepted. The new context is empty, which makes the tag's attributes count as the
// element's own.
bool UILoadFromTag(UIElement& element, const BLXmlElement* tag) {
  if (tag == nullptr) return false;
  UILoadContext context;
  return element.ProcessElement(context, tag) && element.SetDefaults() && element.PostLoad();
}

UIElement* UIAddChildFromTag(UIContainer& parent, const char* typeName, const BLXmlElement* tag, bool withId) {
  UIManager* manager = UIManager::Get();
  UIElement* element = manager != nullptr ? manager->CreateElement(typeName) : nullptr;
  if (element == nullptr) return nullptr;
  // Attached before loading, so the element already has its parent while it reads the tag. On
  // failure UIDeleteElement takes it out of the parent again.
  parent.AddChildBack(element);
  if (!(withId ? element->Load(tag) : UILoadFromTag(*element, tag))) {
    UIDeleteElement(element);
    return nullptr;
  }
  return element;
}

// ---------------------------------------------------------------------------------------------
// UIListElement

void UIListElement::SetItem(UIList* /*list*/, int index, int /*row*/, bool selected) {
  mItemIndex = index;
  mItemSelected = selected;
}

// ---------------------------------------------------------------------------------------------
// UIList: loading

UIList::UIList() = default;
// Defined where baselib/xml.h is included: destroying mTemplate needs the complete BLXmlNode,
// which the header just forward declares.
UIList::~UIList() = default;

bool UIList::ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) {
  // Attributes inside a nested tag are left to the container; the names below count at depth 0, in
  // any mix of upper and lower case.
  if (!context.IsEmpty()) return UIContainer::ProcessAttribute(context, name, value);
  auto is = [name](const char* attribute) { return strcasecmp(name, attribute) == 0; };
  if (is("canselect"))
    mCanSelect = UIParseBool(value);
  else if (is("fixedknobsize"))
    mFixedKnobSize = UIParseBool(value);
  else if (is("enforceselection"))
    mEnforceSelection = UIParseBool(value);
  else if (is("enforceSelectionInDisplay"))
    mEnforceSelectionInDisplay = UIParseBool(value);
  else if (is("contentTopEdge"))
    mContentTopEdge = UIParseFloat(value);
  else if (is("numDisplayElements"))
    mNumDisplayElements = UIParseInt(value);
  else if (is("elementHeight"))
    mElementHeight = UIParseFloat(value);
  else
    return UIContainer::ProcessAttribute(context, name, value);
  return true;
}

bool UIList::SetTemplate(const BLXmlElement* tag) {
  if (mTemplate != nullptr) BLConsolePrintf("!UIList::ProcessSubElement(): duplicate tag 'element'");
  // SetDefaults loads each row from this copy later on. A second 'element' tag replaces the copy
  // but keeps the height already found.
  mTemplate.reset(tag->Clone());
  // A height already set wins: with elementHeight 20 and a template height of 30 the rows stand 20
  // apart, and the template's value is not even checked.
  if (mElementHeight >= 1.0f) return true;
  const char16_t* height = tag->Attribute("height");
  if (height == nullptr) {
    BLConsolePrintf("?UIList::ProcessSubElement(): missing attribute 'height' for tag 'element'");
    return false;
  }
  const float value = UIParseFloat(height);
  if (value < 1.0f) {
    BLConsolePrintf("?UIList::ProcessSubElement(): invalid element height '%s'", BLWString(height).ToNarrow().GetText());
    return false;
  }
  mElementHeight = value;
  return true;
}

bool UIList::ProcessSubElement(UILoadContext& context, const BLXmlElement* child) {
  if (!context.IsEmpty()) return UIContainer::ProcessSubElement(context, child);
  const BLString tag = BLWString(child->GetValueText()).ToNarrow();
  if (strcasecmp(tag.GetText(), "element") == 0) return SetTemplate(child);
  const bool prev = strcasecmp(tag.GetText(), "prev") == 0;
  const bool next = strcasecmp(tag.GetText(), "next") == 0;
  if (prev || next) {
    // A failed load and an element of another type both end as null here, and either one fails the
    // list's loading.
    auto* button = dynamic_cast<UIButton*>(UIAddChildFromTag(*this, "UIButton", child, false));
    if (button == nullptr) return false;
    (prev ? mPrev : mNext) = button;
    return true;
  }
  if (strcasecmp(tag.GetText(), "slider") == 0) {
    mSlider = dynamic_cast<UISlider*>(UIAddChildFromTag(*this, "UISlider", child, false));
    return mSlider != nullptr;
  }
  return UIContainer::ProcessSubElement(context, child);
}

bool UIList::SetDefaults() {
  // Both enforcing options imply a selectable list; without mCanSelect, RefreshSelection would
  // reset the selection to -1 each time.
  if (mEnforceSelection || mEnforceSelectionInDisplay) mCanSelect = true;
  if (mTemplate == nullptr || mTemplate->Type() != BLXmlNode::ELEMENT) {
    BLConsolePrintf("?UIList::SetDefaults(): missing tag 'element'");
    return false;
  }
  // A list needs either a slider or both buttons; with a slider the buttons are optional.
  if (GetSlider() == nullptr && GetPrevButton() == nullptr) {
    BLConsolePrintf("?UIList::SetDefaults(): missing tag 'prev'");
    return false;
  }
  if (GetSlider() == nullptr && GetNextButton() == nullptr) {
    BLConsolePrintf("?UIList::SetDefaults(): missing tag 'next'");
    return false;
  }
  // Without a usable count the rows are those that fit whole: a list 250 high with elements of 60
  // gets floor(4.17) = 4.
  if (mNumDisplayElements < 1) {
    // A height below 1 never came through the template; the division stays defined.
    const float rows = mElementHeight >= 1.0f ? std::floor(GetHeight() / mElementHeight) : 0.0f;
    // The range is tested before the cast, since converting a float that does not fit an int is
    // undefined.
    mNumDisplayElements = rows >= 1.0f && rows < 100000.0f ? static_cast<int>(rows) : 0;
    if (mNumDisplayElements < 1) {
      // An information line, without a level character.
      BLConsolePrintf("UIList::SetDefaults(): Not enough space for elements.");
      return false;
    }
  }
  mRows.assign(static_cast<std::size_t>(mNumDisplayElements), nullptr);
  // The default of -1.0e12 marks an edge the layout did not set. The rows are then centred: 4 rows
  // of 60 in a height of 250 start at (250 - 240) * 0.5 = 5.
  if (mContentTopEdge < -1.0e11f)
    mContentTopEdge = (GetHeight() - mElementHeight * static_cast<float>(mNumDisplayElements)) * 0.5f;

  // The cast relies on the ELEMENT type test above.
  const auto* rowTemplate = static_cast<const BLXmlElement*>(mTemplate.get());
  UIManager* manager = UIManager::Get();
  for (int i = 0; i < mNumDisplayElements; ++i) {
    const char* type = GetElementType();
    UIElement* created = manager != nullptr && type != nullptr ? manager->CreateElement(type) : nullptr;
    if (created == nullptr) return false;
    auto* row = dynamic_cast<UIListElement*>(created);
    if (row == nullptr || !AcceptElement(created)) {
      // The row is not a child yet, so it has to be deleted here. Once AddChildBack has run it
      // stays among the children, and a failed load returns without deleting it.
      UIDeleteElement(created);
      return false;
    }
    AddChildBack(row);
    if (!UILoadFromTag(*row, rowTemplate)) return false;
    // The template's own top stays an offset within the row's slot.
    row->SetTop(mContentTopEdge + static_cast<float>(i) * mElementHeight, row->GetTransform().mOffsetY);
    mRows[static_cast<std::size_t>(i)] = row;
  }
  return UIContainer::SetDefaults();
}

void UIList::Clear() {
  // The list's own pointers are dropped before the children go, so GetRowCount is already 0 and no
  // control is found while the container clears.
  mRows.clear();
  mPrev = mNext = nullptr;
  mSlider = nullptr;
  UIContainer::Clear();
}

// ---------------------------------------------------------------------------------------------
// UIList: controls

UIListElement* UIList::GetRow(int index) const {
  if (index < 0 || index >= GetRowCount()) return nullptr;
  UIListElement* row = mRows[static_cast<std::size_t>(index)];
  return UIIsChildOf(*this, row) ? row : nullptr;
}
UIButton* UIList::GetPrevButton() const { return UIIsChildOf(*this, mPrev) ? mPrev : nullptr; }
UIButton* UIList::GetNextButton() const { return UIIsChildOf(*this, mNext) ? mNext : nullptr; }
UISlider* UIList::GetSlider() const { return UIIsChildOf(*this, mSlider) ? mSlider : nullptr; }

void UIList::RefreshSelection(int count, int rows) {
  // Has to come before the clamp: with no items the upper bound would be -1, below the lower one,
  // which std::clamp does not allow.
  if (!mCanSelect || count <= 0) {
    mSelected = -1;
    return;
  }
  // With 10 items, 4 rows and first visible item 3, enforceSelectionInDisplay allows 3 to 6. A
  // selection of 8 then becomes 6 when a selection is enforced and -1 otherwise; an enforced list
  // also turns -1 into the lowest allowed item.
  const int low = mEnforceSelectionInDisplay ? mFirstVisible : 0;
  // Never past the last item, even when the rows outnumber the items.
  const int high = std::min(mEnforceSelectionInDisplay ? mFirstVisible + rows - 1 : count - 1, count - 1);
  if (mEnforceSelection)
    mSelected = std::clamp(mSelected, low, high);
  else if (mSelected < low || mSelected > high)
    mSelected = -1;
}

void UIList::Refresh(bool force) {
  const int count = std::max(0, GetItemCount());
  const int rows = GetRowCount();
  // The end is clamped before the start: 3 items in 5 rows give -2 here, which the next line lifts
  // to 0.
  if (mFirstVisible + rows > count) mFirstVisible = count - rows;
  if (mFirstVisible < 0) mFirstVisible = 0;

  float fraction = 1.0f, position = 0.0f, tolerance = 0.0001f;
  // With 20 items, 5 rows and first visible item 6, 15 items are hidden, the knob covers 0.25 and
  // stands at 6 / 15 = 0.4. The tolerance is half an item's step, so a knob dragged to a value
  // that still rounds to item 6 is not pulled back.
  if (rows < count) {
    const float hidden = static_cast<float>(count - rows);
    fraction = static_cast<float>(rows) / static_cast<float>(count);
    position = static_cast<float>(mFirstVisible) / hidden;
    tolerance = 0.5f / hidden;
  }
  if (UISlider* slider = GetSlider()) {
    if (count > mNumDisplayElements) {
      if (slider->IsSleeping()) slider->WakeUp();
    } else if (!slider->IsSleeping()) {
      slider->Sleep();
    }
    if (!mFixedKnobSize) slider->SetKnobFraction(fraction);
    if (std::fabs(slider->GetValue() - position) > tolerance) {
      // The slider's change event comes back to this list: the guard keeps it from moving the
      // list again.
      mSliderGuard = true;
      slider->SetValue(position, true);
      mSliderGuard = false;
    }
  }

  // Runs after the first visible item is clamped, which bounds the selection, and before the rows,
  // which compare themselves with it.
  RefreshSelection(count, rows);

  for (int j = 0; j < rows; ++j) {
    UIListElement* row = GetRow(j);
    if (row == nullptr) continue;
    const int item = mFirstVisible + j;
    if (item < count) {
      const bool selected = item == mSelected;
      // A row is filled again when its item or its selected flag differs. An item whose content
      // alone changed needs force or UpdateElement. Overrides of SetItem must call the base
      // method, or the stored index stays behind and the row is filled at each draw.
      if (force || row->GetItemIndex() != item || row->IsItemSelected() != selected) row->SetItem(this, item, j, selected);
      if (row->IsSleeping()) row->WakeUp();
    } else if (!row->IsSleeping()) {
      row->Sleep();
    }
  }
}

int UIList::SetSelected(int index) {
  if (!mCanSelect) return 0;
  mSelected = index;
  if (mEnforceSelectionInDisplay) {
    const int rows = GetRowCount();
    // Scrolls as little as possible: with 4 rows from item 3, index 1 makes item 1 the first,
    // while index 9 makes it 9 - 4 + 1 = 6, so 9 is the last row. The rows themselves change at
    // the next Refresh.
    if (index < mFirstVisible)
      mFirstVisible = index;
    else if (index >= mFirstVisible + rows)
      mFirstVisible = index - rows + 1;
  }
  return index;
}

void UIList::ClearSelection() {
  if (!mEnforceSelection) mSelected = -1;
}

void UIList::UpdateElement(int index) {
  const int j = index - mFirstVisible;
  if (index < 0 || j < 0 || j >= GetRowCount()) return;
  if (UIListElement* row = GetRow(j)) row->SetItem(this, index, j, index == mSelected);
}

void UIList::SetFirstVisible(int index) {
  // Out-of-range values are accepted, since Refresh clamps them.
  mFirstVisible = index;
  Refresh(false);
}

void UIList::Scroll(int delta) {
  mFirstVisible += delta;
  Refresh(false);
}

bool UIList::ScrollByWheel(const UIEvent& event) {
  if (event.code != kUIEventWheelUp && event.code != kUIEventWheelDown) return false;
  // The walk up the parents accepts senders nested deep inside a row. Without a sender the loop
  // does not run and the event is not taken.
  for (const UIElement* element = event.sender; element != nullptr; element = element->GetParent()) {
    if (element != this) continue;
    Scroll(event.code == kUIEventWheelUp ? -1 : 1);
    return true;
  }
  return false;
}

bool UIList::ScrollByWheelTurn(const UIEvent& event) {
  if (event.code != kUIEventWheelUp && event.code != kUIEventWheelDown) return false;
  for (const UIElement* element = event.sender; element != nullptr; element = element->GetParent()) {
    if (element != this) continue;
    if (event.value > 0.0f) {
      Scroll(event.code == kUIEventWheelUp ? -1 : 1);
      if (UIManager* manager = UIManager::Get()) manager->RefreshHover();
    }
    // A wheel event with value 0 is taken as well, but moves nothing.
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// UIList: drawing and events

int UIList::Draw(const UITransform& parent, int order) {
  // Events may have left the first visible item out of range, so it is clamped and the rows
  // refilled before they are drawn.
  Refresh(false);
  return UIContainer::Draw(parent, order);
}

bool UIList::HandleEvent(const UIEvent& event) {
  // The getters return null for a control the list lacks; without this test an event with no
  // sender would match a missing button.
  if (event.sender != nullptr) {
    if (event.code == kUIEventPressed && event.sender == GetPrevButton()) {
      // The next draw clamps the position.
      --mFirstVisible;
      return true;
    }
    if (event.code == kUIEventPressed && event.sender == GetNextButton()) {
      ++mFirstVisible;
      return true;
    }
    if (event.code == kUIEventValueChanged && !mSliderGuard && event.sender == GetSlider()) {
      const int hidden = GetItemCount() - GetRowCount();
      // Reverses the position computed in Refresh, rounding to the nearest item: 0.4 with 15
      // hidden items gives floor(6.5) = 6. The next Refresh clamps the result.
      mFirstVisible = static_cast<int>(std::floor(mSlider->GetValue() * static_cast<float>(hidden) + 0.5f));
    }
  }
  return UIContainer::HandleEvent(event);
}
