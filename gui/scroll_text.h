// UITrvScrollText: a scrolling column of text lines (tips, the supervisor's texts, briefings).
// Each line is a UIStaticText loaded from the layout's "texttemplate"; lines stack downwards
// inside a content box in the "textwindow", the newest line is scrolled into view, and the
// "slider" and the mouse wheel scroll the rest.
#pragma once

#include <memory>
#include <vector>

#include "baselib/blstring.h"
#include "baselib/color.h"
#include "ui/container.h"

class BLFactory;
class BLXmlNode;
class UIBox;
class UISlider;
class UIStaticText;

class UITrvScrollText : public UIContainer {
 public:
  UITrvScrollText();
  ~UITrvScrollText() override;

  const char* GetTypeName() const override { return "UITrvScrollText"; }
  // "fixedknobsize", "maxnumlines", "linespace" on the own tag.
  bool ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) override;
  // "textwindow", "texttemplate" and "slider"; other tags are children.
  bool ProcessSubElement(UILoadContext& context, const BLXmlElement* child) override;
  // Fails, naming the part, without the text window, the template or the slider; the slider
  // sleeps until the lines overflow.
  bool SetDefaults() override;
  // Places the content by the slider while the lines overflow.
  int Draw(const UITransform& parent, int order) override;
  // Takes the wheel over the scroll text (scrolling by 0.05 when it can); the rest goes to the
  // children.
  bool HandleEvent(const UIEvent& event) override;
  // Deletes every line (the text window, content box and slider stay).
  void Clear() override;

  // Appends a line, dropping the oldest when "maxnumlines" is reached, and shows the newest.
  void AddLine(const BLWString& text, const BLColor& colour);
  // The text of a string-table identifier in opaque white.
  void AddTextId(const BLWString& id);
  // 0 the top, 1 the bottom.
  void ScrollTo(float position);
  bool CanScroll() const { return mOverflow > 0.0f; }

  int GetLineCount() const { return static_cast<int>(mLines.size()); }
  // Line `index` from the oldest; null when it is gone.
  UIStaticText* GetLine(int index) const;
  float GetContentHeight() const { return mContentHeight; }
  float GetOverflow() const { return mOverflow; }
  UIBox* GetTextWindow() const;
  UIBox* GetContent() const;
  UISlider* GetSlider() const;

 private:
  // Stacks the lines from the top again.
  void LayoutLines();

  UIBox* mTextWindow = nullptr;
  UISlider* mSlider = nullptr;
  UIBox* mContent = nullptr;
  std::unique_ptr<BLXmlNode> mTemplate;
  std::vector<UIStaticText*> mLines;
  bool mFixedKnobSize = false;
  int mMaxLines = 0;
  float mLineSpace = 4.0f;
  float mContentHeight = 0.0f;
  float mOverflow = 0.0f;
};

// The factory of "UITrvScrollText" (registered by the in-game interface, or by a test).
BLFactory& UITrvScrollTextFactory();
