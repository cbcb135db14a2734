// The context of layout reading: the stack of enclosing sub-tags an element accepted (a button's
// state tag, a slider's part tag inside it). Attributes at depth 0 belong to the element's own
// tag; deeper ones are stored by the element per sub-tag. Also the names of the selectable
// states as layout tags use them.
#pragma once

#include <vector>

#include "baselib/blstring.h"

class UILoadContext {
 public:
  UILoadContext() = default;
  // The tags from the outermost on.
  UILoadContext(std::initializer_list<const char*> tags);

  int Depth() const { return static_cast<int>(mTags.size()); }
  bool IsEmpty() const { return mTags.empty(); }
  // Tag `index` counted from the outermost (0); "" outside the stack.
  const char* Tag(int index) const;
  const char* Innermost() const { return Tag(Depth() - 1); }
  void Push(const char* tag) { mTags.emplace_back(tag); }
  void Pop() {
    if (!mTags.empty()) mTags.pop_back();
  }
  // Logs "Context:", one line "   '%s'" per tag from the outermost, leaving out the innermost
  // `skipInner` tags, then "--------".
  void Log(int skipInner) const;

 private:
  std::vector<BLString> mTags;
};

// 0 "disabled", 1 "normal", 2 "highlighted", 3 "pressed" (case ignored); -1 for other names.
int UIStateFromName(const char* name);
// The layout name of a state; "unknown" for other values.
const char* UIStateName(int state);
