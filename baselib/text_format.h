// Translated texts as formats. A string table (a mod's, or a translation) must never drive the
// C library's printf: BLFormatText substitutes only the conversions "%d", "%i", "%u" and "%s",
// with optional flags ("-", "0", "+", " ") and a width, each with the next typed argument.
// A conversion whose argument is missing or of the other kind ("%s" given a number), and every
// other "%" sequence ("%n", "%x", "%.2f"), stays in the text as written; "%%" gives "%".
#pragma once

#include <cstdint>
#include <initializer_list>

#include "baselib/blstring.h"

// One argument: a number (for "%d", "%i", "%u") or a text (for "%s").
class BLFormatArg {
 public:
  BLFormatArg(int value) : mNumber(value), mIsNumber(true) {}            // NOLINT(google-explicit-constructor)
  BLFormatArg(long long value) : mNumber(value), mIsNumber(true) {}      // NOLINT(google-explicit-constructor)
  BLFormatArg(unsigned value) : mNumber(value), mIsNumber(true) {}       // NOLINT(google-explicit-constructor)
  BLFormatArg(const char16_t* text) : mText(text != nullptr ? text : u"") {}  // NOLINT(google-explicit-constructor)
  BLFormatArg(const BLWString& text) : mText(text) {}                    // NOLINT(google-explicit-constructor)

  bool IsNumber() const { return mIsNumber; }
  long long GetNumber() const { return mNumber; }
  const BLWString& GetText() const { return mText; }

 private:
  long long mNumber = 0;
  BLWString mText;
  bool mIsNumber = false;
};

BLWString BLFormatText(const char16_t* format, std::initializer_list<BLFormatArg> args);

// The text of a string-table identifier, or the identifier itself (no table, no entry).
BLWString BLLookupText(const BLWString& id);
