/*
 * Keeps the stack of layout tags being read, prints it for log messages, and converts between the
 * selectable states' names and their numbers 0 to 3.
 */
#include "ui/load_context.h"

#include <strings.h>

#include "baselib/console.h"

UILoadContext::UILoadContext(std::initializer_list<const char*> tags) {
  for (const char* tag : tags) mTags.emplace_back(tag);
}

const char* UILoadContext::Tag(int index) const {
  // Innermost asks for index -1 on an empty stack and gets the empty string from here.
  if (index < 0 || index >= Depth()) return "";
  return mTags[static_cast<std::size_t>(index)].GetText();
}

void UILoadContext::Log(int skipInner) const {
  BLConsolePrintf("Context:");
  for (int i = 0; i < Depth() - skipInner; ++i) BLConsolePrintf("   '%s'", Tag(i));
  BLConsolePrintf("--------");
}

namespace {
// The position in the array is the state number, so the order is fixed.
const char* const kUIStateNames[4] = {"disabled", "normal", "highlighted", "pressed"};
}  // namespace

int UIStateFromName(const char* name) {
  if (name == nullptr) return -1;
  for (int state = 0; state < 4; ++state)
    if (strcasecmp(name, kUIStateNames[state]) == 0) return state;
  return -1;
}

const char* UIStateName(int state) { return state >= 0 && state < 4 ? kUIStateNames[state] : "unknown"; }
