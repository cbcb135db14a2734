// The character-reference grammar of our XML files, in one place for the reader and the writer:
// "&#x", one to six hexadecimal digits, ";", naming a character from 1 to 0x10FFFF.
#pragma once

#include <cstdint>

inline int BLXmlHexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// The character reference at p (which stands on the '&'), reading no further than `end` (null:
// the text ends at its first zero): its code and the position after the ';', or null when there
// is none. `Ch` is char16_t for text, or unsigned char for 8-bit text (the grammar is ASCII).
template <class Ch>
inline const Ch* BLXmlReadCharacterReference(const Ch* p, const Ch* end, uint32_t& code) {
  auto at = [&](const Ch* q) -> char16_t { return (end != nullptr && q >= end) ? u'\0' : static_cast<char16_t>(*q); };
  if (at(p) != u'&' || at(p + 1) != u'#' || at(p + 2) != u'x') return nullptr;
  const Ch* q = p + 3;
  uint32_t value = 0;
  int digits = 0;
  for (int d = BLXmlHexValue(at(q)); d >= 0 && digits <= 6; d = BLXmlHexValue(at(q))) {
    value = value * 16 + static_cast<uint32_t>(d);
    ++digits;
    ++q;
  }
  if (digits < 1 || digits > 6 || at(q) != u';' || value < 1 || value > 0x10FFFF) return nullptr;
  code = value;
  return q + 1;
}
