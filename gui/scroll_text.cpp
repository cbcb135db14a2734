/*
 * Shows a growing list of wrapped text lines in a clipped window with a slider that is awake only
 * while there is something to scroll. Loading builds the parts: a text window holding a content
 * box, the slider, and an XML template from which each later line is loaded. AddLine stacks a line
 * at the bottom of the content box and compares the total height with the window's. The
 * difference, mOverflow, ties everything together: the slider's value times mOverflow is how far
 * the content box is shifted up. Loading must succeed before lines can be added, as AddLine drops
 * its text while a part is absent.
 */
#include "gui/scroll_text.h"

#include <strings.h>

#include <algorithm>

#include "baselib/console.h"
#include "baselib/xml.h"
#include "ui/list.h"
#include "ui/manager.h"
#include "ui/slider.h"
#include "ui/static_elements.h"
#include "ui/text_format.h"
#include "ui/values.h"

UITrvScrollText::UITrvScrollText() = default;
UITrvScrollText::~UITrvScrollText() = default;

BLFactory& UITrvScrollTextFactory() {
  // Built on the first call and shared by later ones, so the reference stays valid after the
  // return.
  static UIElementFactory<UITrvScrollText> factory("UITrvScrollText");
  return factory;
}

// ---------------------------------------------------------------------------------------------
// Parts, resolved on use: a part deleted from outside is no longer found among the children.

UIBox* UITrvScrollText::GetTextWindow() const { return UIIsChildOf(*this, mTextWindow) ? mTextWindow : nullptr; }
UISlider* UITrvScrollText::GetSlider() const { return UIIsChildOf(*this, mSlider) ? mSlider : nullptr; }
// Asks for the window first: once that is gone, the content counts as gone too.
UIBox* UITrvScrollText::GetContent() const {
  UIBox* window = GetTextWindow();
  return window != nullptr && UIIsChildOf(*window, mContent) ? mContent : nullptr;
}
// Null for an index out of range and also for a line deleted from outside that mLines still lists,
// so loops over the lines must skip nulls.
UIStaticText* UITrvScrollText::GetLine(int index) const {
  UIBox* content = GetContent();
  if (content == nullptr || index < 0 || index >= GetLineCount()) return nullptr;
  UIStaticText* line = mLines[static_cast<std::size_t>(index)];
  return UIIsChildOf(*content, line) ? line : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Loading

bool UITrvScrollText::ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) {
  // The three attributes below are taken only with an empty context; otherwise they go to the base
  // class unread.
  if (!context.IsEmpty()) return UIContainer::ProcessAttribute(context, name, value);
  if (strcasecmp(name, "fixedknobsize") == 0)
    mFixedKnobSize = UIParseBool(value);
  else if (strcasecmp(name, "maxnumlines") == 0)
    mMaxLines = UIParseInt(value);
  else if (strcasecmp(name, "linespace") == 0)
    mLineSpace = UIParseFloat(value);
  else
    return UIContainer::ProcessAttribute(context, name, value);
  return true;
}

bool UITrvScrollText::ProcessSubElement(UILoadContext& context, const BLXmlElement* child) {
  if (!context.IsEmpty()) return UIContainer::ProcessSubElement(context, child);
  const BLString tag = BLWString(child->GetValueText()).ToNarrow();
  if (strcasecmp(tag.GetText(), "textwindow") == 0) {
    auto* window = dynamic_cast<UIBox*>(UIAddChildFromTag(*this, "UIBox", child, true));
    if (window == nullptr) return false;
    UIManager* manager = UIManager::Get();
    UIElement* created = manager != nullptr ? manager->CreateElement("UIBox") : nullptr;
    auto* content = dynamic_cast<UIBox*>(created);
    if (content == nullptr) {
      // A half-built pair is not kept: both boxes are deleted, and the members are set only once
      // both exist.
      UIDeleteElement(created);
      UIDeleteElement(window);
      return false;
    }
    content->SetId("boxTextContent");
    // As wide as the window but without height; AddLine raises the height as lines arrive.
    content->SetRect(0.0f, 0.0f, window->GetWidth(), 0.0f);
    // On top of whatever the layout put into the text window (a background).
    window->AddChild(content);
    content->SetPosition(0.0f, 0.0f);
    mTextWindow = window;
    mContent = content;
    return true;
  }
  if (strcasecmp(tag.GetText(), "texttemplate") == 0) {
    if (mTemplate != nullptr)
      BLConsolePrintf("UITrvScrollText('%s'): multiple texttemplates defined", GetId().GetText());
    const BLXmlNode* first = child->FirstChild();
    // Keeps an own copy, because AddLine loads from it long after the layout was read. A first
    // child that is no element leaves the template null, which SetDefaults then reports as
    // missing.
    mTemplate.reset(first != nullptr && first->Type() == BLXmlNode::ELEMENT ? first->Clone() : nullptr);
    return true;
  }
  if (strcasecmp(tag.GetText(), "slider") == 0) {
    mSlider = dynamic_cast<UISlider*>(UIAddChildFromTag(*this, "UISlider", child, true));
    return mSlider != nullptr;
  }
  return UIContainer::ProcessSubElement(context, child);
}

bool UITrvScrollText::SetDefaults() {
  const char* missing = nullptr;
  if (GetTextWindow() == nullptr || GetContent() == nullptr)
    missing = "textwindow";
  else if (mTemplate == nullptr)
    missing = "texttemplate";
  else if (GetSlider() == nullptr)
    missing = "slider";
  if (missing != nullptr) {
    BLConsolePrintf("UITrvScrollText('%s'): '%s' missing", GetId().GetText(), missing);
    return false;
  }
  // There are no lines yet, so nothing can scroll; AddLine wakes the slider when needed.
  mSlider->Sleep();
  return UIContainer::SetDefaults();
}

// ---------------------------------------------------------------------------------------------
// Lines

void UITrvScrollText::LayoutLines() {
  float y = 0.0f;
  for (int i = 0; i < GetLineCount(); ++i) {
    UIStaticText* line = GetLine(i);
    if (line == nullptr) continue;
    if (y != 0.0f) y += mLineSpace;
    line->SetY(y, false, false);
    y += line->GetWrappedHeight();
  }
  mContentHeight = y;
}

void UITrvScrollText::AddLine(const BLWString& text, const BLColor& colour) {
  UIBox* window = GetTextWindow();
  UIBox* content = GetContent();
  UISlider* slider = GetSlider();
  UIManager* manager = UIManager::Get();
  if (window == nullptr || content == nullptr || slider == nullptr || mTemplate == nullptr || manager == nullptr)
    return;
  // Lines deleted from outside are forgotten first.
  mLines.erase(std::remove_if(mLines.begin(), mLines.end(),
                              [content](UIStaticText* line) { return !UIIsChildOf(*content, line); }),
               mLines.end());

  UIElement* created = manager->CreateElement("UIStaticText");
  auto* line = dynamic_cast<UIStaticText*>(created);
  if (line == nullptr) {
    UIDeleteElement(created);
    return;
  }
  content->AddChildBack(line);
  // The cast holds because ProcessSubElement stores nothing but element nodes as the template.
  if (!line->Load(static_cast<const BLXmlElement*>(mTemplate.get()))) {
    // A line that failed to load is deleted, not only detached.
    UIDeleteElement(line);
    return;
  }
  float height = 0.0f;
  int count = 0;
  line->SetWrappedText(text, height, count);
  line->SetTextColor(colour);
  // The line is as high as its wrapped block, so no part of it is clipped away.
  if (height > line->GetHeight()) line->SetHeight(height);

  // At the limit the oldest line goes (the text keeps maximum - 1 lines before the new one
  // arrives); only when there is one, so a limit of 1 keeps just the newest line.
  if (mMaxLines > 0 && !mLines.empty() && GetLineCount() >= mMaxLines - 1) {
    UIStaticText* oldest = mLines.front();
    mLines.erase(mLines.begin());
    UIDeleteElement(oldest);
    // Moves the remaining lines up and recomputes mContentHeight, from which the new line's
    // position is taken below.
    LayoutLines();
  }

  float y = mContentHeight;
  if (mContentHeight != 0.0f) y += mLineSpace;
  line->SetY(y, false, false);
  mLines.push_back(line);
  mContentHeight = y + line->GetWrappedHeight();
  content->SetHeight(mContentHeight);

  const float windowHeight = window->GetHeight();
  mOverflow = mContentHeight - windowHeight;
  if (mOverflow < 0.0f) {
    if (!slider->IsSleeping()) slider->Sleep();
    // Lines that fit start at the top, wherever an earlier overflow had scrolled the content.
    content->SetY(0.0f, false, false);
    return;
  }
  slider->WakeUp();
  // The knob shows the visible share: a window of 100 over content of 300 gives one third. An
  // exact fit has an overflow of 0 and gets a full knob.
  if (!mFixedKnobSize) slider->SetKnobFraction(mOverflow > 0.0f ? windowHeight / mContentHeight : 1.0f);
  // Jumps to the end so the newest line is visible, even if the player had scrolled up.
  ScrollTo(1.0f);
}

void UITrvScrollText::AddTextId(const BLWString& id) { AddLine(UILookupText(id), BLColor(255, 255, 255, 255)); }

// The window, content box, slider and template stay, so lines can be added again at once.
void UITrvScrollText::Clear() {
  UIBox* content = GetContent();
  std::vector<UIStaticText*> lines;
  // Emptying the member before the deletions means it never holds a pointer to a deleted line.
  lines.swap(mLines);
  for (UIStaticText* line : lines)
    if (content != nullptr && UIIsChildOf(*content, line)) UIDeleteElement(line);
  mContentHeight = 0.0f;
  mOverflow = 0.0f;
  if (content != nullptr) {
    content->SetHeight(0.0f);
    content->SetY(0.0f, false, false);
  }
  if (UISlider* slider = GetSlider(); slider != nullptr && !slider->IsSleeping()) slider->Sleep();
}

// Takes 0 (top) to 1 (end) and does not clamp; HandleEvent does that before calling. With an
// overflow of 200, position 0.5 puts the content at -100.
void UITrvScrollText::ScrollTo(float position) {
  if (UISlider* slider = GetSlider()) slider->SetValue(position, true);
  if (UIBox* content = GetContent()) content->SetY(-position * mOverflow, false, false);
}

// ---------------------------------------------------------------------------------------------
// Drawing and events

int UITrvScrollText::Draw(const UITransform& parent, int order) {
  // Reads the slider on every draw, so a dragged knob moves the text without an event of its own.
  // Text that fits is left at the top.
  if (mOverflow > 0.0f)
    if (UISlider* slider = GetSlider())
      if (UIBox* content = GetContent()) content->SetY(-slider->GetValue() * mOverflow, false, false);
  return UIContainer::Draw(parent, order);
}

bool UITrvScrollText::HandleEvent(const UIEvent& event) {
  const bool wheel = event.code == kUIEventWheelUp || event.code == kUIEventWheelDown;
  if (wheel && event.sender != nullptr && (event.sender == this || ContainsElement(event.sender))) {
    UISlider* slider = GetSlider();
    if (CanScroll() && slider != nullptr) {
      // One wheel notch moves a twentieth of the overflow, so 10 units when that is 200.
      const float step = event.code == kUIEventWheelUp ? -0.05f : 0.05f;
      ScrollTo(std::clamp(slider->GetValue() + step, 0.0f, 1.0f));
    }
    // A wheel event over this element is used up even when nothing can scroll, so it does not
    // reach the base class.
    return true;
  }
  return UIContainer::HandleEvent(event);
}
