/*
 * Turns UTF-16 text into plain values, with a fallback instead of an error: a null pointer reads
 * like an empty text. The number readers go through a wchar_t copy for the C conversions, and the
 * word readers compare against lists of lower-case words.
 */
#include "ui/values.h"

#include <cwchar>
#include <string>

#include "baselib/console.h"

namespace {

// The text as wchar_t for the C wide-string conversions.
std::wstring UIValuesWide(const char16_t* text) {
  std::wstring out;
  if (text == nullptr) return out;
  for (; *text != 0; ++text) out.push_back(static_cast<wchar_t>(*text));
  return out;
}

// Only the text is folded, and only A to Z, so `word` has to be in lower case. A text shorter than
// the word fails at its terminator, before the loop could read past it.
bool UIValuesEqualNoCase(const char16_t* text, const char* word) {
  if (text == nullptr) return false;
  for (; *word != 0; ++text, ++word) {
    char16_t c = *text;
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != static_cast<char16_t>(*word)) return false;
  }
  return *text == 0;
}

}  // namespace

float UIParseFloat(const char16_t* text) {
  const std::wstring wide = UIValuesWide(text);
  return std::wcstof(wide.c_str(), nullptr);
}

int UIParseInt(const char16_t* text) {
  const std::wstring wide = UIValuesWide(text);
  const long value = std::wcstol(wide.c_str(), nullptr, 10);
  // Where `long` has 64 bits, 3000000000 arrives unchanged and is held to 2147483647 here; where
  // it has 32 bits, wcstol has already limited it.
  if (value > 2147483647L) return 2147483647;
  if (value < -2147483647L - 1) return -2147483647 - 1;
  return static_cast<int>(value);
}

bool UIParseBool(const char16_t* text) {
  for (const char* word : {"true", "yes", "on", "1"})
    if (UIValuesEqualNoCase(text, word)) return true;
  for (const char* word : {"false", "no", "off", "0"})
    if (UIValuesEqualNoCase(text, word)) return false;
  BLConsolePrintf("!Invalid boolean value '%s'", BLWString(text != nullptr ? text : u"").ToNarrow().GetText());
  return false;
}

int UIParseAlignment(const char16_t* text) {
  for (const char* word : {"min", "left", "top"})
    if (UIValuesEqualNoCase(text, word)) return kUIAlignMin;
  for (const char* word : {"max", "right", "bottom"})
    if (UIValuesEqualNoCase(text, word)) return kUIAlignMax;
  if (UIValuesEqualNoCase(text, "fit")) return kUIAlignFit;
  // "center" and "middle" need no list: they end here together with unknown words and null.
  return kUIAlignCenter;
}

const char* UIAlignmentName(int alignment) {
  switch (alignment) {
    case kUIAlignMin: return "min";
    case kUIAlignMax: return "max";
    case kUIAlignFit: return "fit";
    default: return "center";
  }
}

BLColor UIParseColor(const char16_t* text) {
  BLColor color;
  color.FromHexString(text != nullptr ? text : u"");
  return color;
}
