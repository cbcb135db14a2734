// Translated texts as formats for the GUI: the base library's typed formatter under the names the
// screens use (baselib/text_format.h holds the rules: only "%d", "%i", "%u" and "%s" with typed
// arguments; everything else stays literal).
#pragma once

#include <initializer_list>

#include "baselib/text_format.h"

using UIFormatArg = BLFormatArg;

inline BLWString UIFormatText(const char16_t* format, std::initializer_list<UIFormatArg> args) {
  return BLFormatText(format, args);
}

// The text of a string-table identifier, or the identifier itself (no table, no entry).
inline BLWString UILookupText(const BLWString& id) { return BLLookupText(id); }
