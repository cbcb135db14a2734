/*
 * Converts characters between Windows-1252 and UTF-16, changes their case and compares texts
 * without regard to it. ToWide, ToAnsi, Lower and Upper hold the rules, and the two narrow case
 * tables are computed from them at compile time, so both widths follow one set of rules. The
 * public functions look up or call these and keep no changing state, so they need no setup and no
 * order of calls.
 */
#include "baselib/codepage.h"

#include <array>
#include <cstdint>

namespace {

// Characters of the bytes 0x80..0x9F. The five bytes without a character keep their own code.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

constexpr char16_t ToWide(unsigned char b) {
  return (b >= 0x80 && b <= 0x9F) ? kHighControls[b - 0x80] : static_cast<char16_t>(b);
}

// Returns the byte of a unit, or -1 when it has none.
constexpr int ToAnsi(char16_t c) {
  // U+0080 to U+009F must go through the table: U+0081 is found there and gives 0x81, while U+0080
  // is not found and gives -1, as byte 0x80 belongs to U+20AC.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] == c) return 0x80 + i;
  }
  return -1;
}

constexpr char16_t Lower(char16_t c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 0x20) : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 0x20);
  if (c >= 0x0100 && c <= 0x017F) {
    if (c == 0x0178) return 0x00FF;
    // Partners are neighbours here, but the capital is even in some ranges and odd in others:
    // U+0160 gives U+0161, and U+0139 gives U+013A. Codes outside these ranges, such as U+0130 and
    // U+0138, stay.
    const bool evenUpper = (c <= 0x012F) || (c >= 0x0132 && c <= 0x0137) || (c >= 0x014A && c <= 0x0177);
    const bool oddUpper = (c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E);
    if ((evenUpper && c % 2 == 0) || (oddUpper && c % 2 == 1)) return static_cast<char16_t>(c + 1);
    return c;
  }
  if (c >= 0x0386 && c <= 0x03AB) {
    if (c == 0x0386) return 0x03AC;
    if (c >= 0x0388 && c <= 0x038A) return static_cast<char16_t>(c + 0x25);
    if (c == 0x038C) return 0x03CC;
    if (c == 0x038E || c == 0x038F) return static_cast<char16_t>(c + 0x3F);
    // U+03A2 is left out because it is no letter; adding 0x20 would turn it into U+03C2, the final
    // sigma.
    if (c >= 0x0391 && c != 0x03A2) return static_cast<char16_t>(c + 0x20);
    return c;
  }
  if (c >= 0x0400 && c <= 0x040F) return static_cast<char16_t>(c + 0x50);
  if (c >= 0x0410 && c <= 0x042F) return static_cast<char16_t>(c + 0x20);
  return c;
}

constexpr char16_t Upper(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);
  if (c == 0x00FF) return 0x0178;
  if (c >= 0x0100 && c <= 0x017F) {
    const bool evenUpper = (c <= 0x012F) || (c >= 0x0132 && c <= 0x0137) || (c >= 0x014A && c <= 0x0177);
    const bool oddUpper = (c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E);
    if ((evenUpper && c % 2 == 1) || (oddUpper && c % 2 == 0 && c != 0x0178)) {
      return static_cast<char16_t>(c - 1);
    }
    return c;
  }
  if (c >= 0x03AC && c <= 0x03CE) {
    if (c == 0x03AC) return 0x0386;
    if (c >= 0x03AD && c <= 0x03AF) return static_cast<char16_t>(c - 0x25);
    if (c == 0x03CC) return 0x038C;
    if (c == 0x03CD || c == 0x03CE) return static_cast<char16_t>(c - 0x3F);
    // Must come before the range below, which would give U+03A2. Lowering the result gives U+03C3,
    // so a final sigma does not survive a trip through upper case.
    if (c == 0x03C2) return 0x03A3;  // final sigma
    if (c >= 0x03B1 && c <= 0x03CB) return static_cast<char16_t>(c - 0x20);
    return c;
  }
  if (c >= 0x0430 && c <= 0x044F) return static_cast<char16_t>(c - 0x20);
  if (c >= 0x0450 && c <= 0x045F) return static_cast<char16_t>(c - 0x50);
  return c;
}

// Narrow case tables: a byte changes case when its character does and the result has a byte.
template <char16_t (*Map)(char16_t)>
constexpr std::array<unsigned char, 256> MakeAnsiCaseTable() {
  std::array<unsigned char, 256> table{};
  for (int b = 0; b < 256; ++b) {
    // For the lower-case table, byte 0x8A widens to U+0160, lowers to U+0161 and narrows to 0x9A.
    const int mapped = ToAnsi(Map(ToWide(static_cast<unsigned char>(b))));
    table[static_cast<std::size_t>(b)] = static_cast<unsigned char>(mapped >= 0 ? mapped : b);
  }
  return table;
}

constexpr std::array<unsigned char, 256> kAnsiLower = MakeAnsiCaseTable<Lower>();
constexpr std::array<unsigned char, 256> kAnsiUpper = MakeAnsiCaseTable<Upper>();

static_assert(kAnsiLower[0x8A] == 0x9A && kAnsiUpper[0xFF] == 0x9F && kAnsiLower[0xC4] == 0xE4);
static_assert(kAnsiUpper[0xDF] == 0xDF && kAnsiLower[0xD7] == 0xD7);

}  // namespace

char16_t BLAnsiToWide(char c) { return ToWide(static_cast<unsigned char>(c)); }

// A returned '?' may also be a real question mark; BLWideHasAnsi tells the two apart.
char BLWideToAnsi(char16_t c) {
  const int b = ToAnsi(c);
  return static_cast<char>(b >= 0 ? b : '?');
}

bool BLWideHasAnsi(char16_t c) { return ToAnsi(c) >= 0; }

char BLAnsiToLower(char c) { return static_cast<char>(kAnsiLower[static_cast<unsigned char>(c)]); }
char BLAnsiToUpper(char c) { return static_cast<char>(kAnsiUpper[static_cast<unsigned char>(c)]); }
char16_t BLWideToLower(char16_t c) { return Lower(c); }
char16_t BLWideToUpper(char16_t c) { return Upper(c); }

int BLAnsiCompareNoCase(const char* a, const char* b) {
  if (a == nullptr) a = "";
  if (b == nullptr) b = "";
  for (;; ++a, ++b) {
    const int ca = kAnsiLower[static_cast<unsigned char>(*a)];
    const int cb = kAnsiLower[static_cast<unsigned char>(*b)];
    // Equal zeros mean that both texts ended. If one ends first, its 0 differs from the other's
    // character and it sorts before: "ab" against "ABC" gives 0 - 0x63.
    if (ca != cb || ca == 0) return ca - cb;
  }
}

// The order follows UTF-16 codes and can differ from the narrow one: U+20AC sorts after U+00E9
// here, but before it as byte 0x80 against 0xE9.
int BLWideCompareNoCase(const char16_t* a, const char16_t* b) {
  if (a == nullptr) a = u"";
  if (b == nullptr) b = u"";
  for (;; ++a, ++b) {
    const int ca = Lower(*a);
    const int cb = Lower(*b);
    if (ca != cb || ca == 0) return ca - cb;
  }
}

std::size_t BLWideLength(const char16_t* text) {
  if (text == nullptr) return 0;
  std::size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}
