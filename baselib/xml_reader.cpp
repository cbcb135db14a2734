// Reading XML: parsing text into nodes, from UTF-16 text or straight from the bytes of an 8-bit
// (Windows-1252) file, and decoding the bytes of a file into UTF-16 text.
//
// The parser is written once for both kinds of text (`Ch` is char16_t or unsigned char). An
// 8-bit text is parsed as it is: every byte below 0x80 is the same ASCII character in both, the
// markers the parser looks for are ASCII, and no byte from 0x80 on is or folds to an ASCII
// character, so the bytes compare with the markers directly. A byte is widened to its UTF-16
// character wherever the character itself matters (letters of names, end-tag names) and where a
// text is stored in a node. Both kinds give the same tree and the same errors.
//
// The parser works on a NUL-terminated text and never looks past the terminator: every
// look-ahead compares character by character and stops at the first mismatch, and a zero
// character never matches anything but the end of the text.
#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <functional>
#include <memory>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "baselib/codepage.h"
#include "baselib/error.h"
#include "baselib/xml.h"
#include "baselib/xml_charref.h"
#include "engine/heap.h"

const char16_t* NarrowTable();

// Where the platform blocks of one parse end. The end of a block is found by counting the
// occurrences of "IF>" (ignoring case) after its start: one preceded by a less-than sign opens a
// level, every other closes one, and the block ends at the occurrence that closes its own level.
// The occurrences from the first block on are listed once; with the running balance of opens
// and closes, the end of a block starting before occurrence k is the occurrence before the first
// later point where the balance drops below its value at k, found for every k in one pass. So
// every block end is answered in logarithmic time however the blocks nest.
template <class Ch>
struct BLXmlPlatformBlocks {
  bool built = false;
  const Ch* from = nullptr;       // where the listing starts
  std::vector<const Ch*> at;      // the occurrences
  std::vector<const Ch*> lastLess;  // the last '<' at or after `from` before each, or null
  std::vector<uint32_t> drop;     // for each k: first j > k with balance(j) < balance(k), or kNone
  static constexpr uint32_t kNone = UINT32_MAX;
};

// One running parse: where errors go, how deep the elements nest, where parsed nodes and texts
// are allocated, and the end tags of matching platform blocks, which the reader passes over as
// if they were not there.
struct BLXmlParseState {
  explicit BLXmlParseState(BLXmlDocument* doc) : document(doc) {
    if (doc != nullptr) {
      if (doc->mArena == nullptr) doc->mArena = new (std::nothrow) BLXmlArena();
      arena = doc->mArena;
    }
  }

  void Error(int code) const {
    if (document != nullptr) document->SetError(code);
  }
  bool PlatformBlocks() const { return document == nullptr || document->mPlatformBlocks; }

  // The UTF-16 character of a character of the text.
  static char16_t Wide(char16_t c) { return c; }
  char16_t Wide(unsigned char c) const { return narrow[c]; }

  // Copies n characters to `to` as UTF-16.
  static void Copy(char16_t* to, const char16_t* from, std::size_t n) { std::memcpy(to, from, n * sizeof(char16_t)); }
  void Copy(char16_t* to, const unsigned char* from, std::size_t n) const {
    for (std::size_t i = 0; i < n; ++i) to[i] = narrow[from[i]];
  }

  // Gives `s` the n characters at `text` (n > 0). Bytes of an 8-bit text are copied as they
  // are into the arena, terminated, and widened only when asked for (see
  // BLXmlString::BorrowNarrow).
  void Store(BLXmlString& s, const unsigned char* text, uint32_t n) {
    if (inPlace) {
      s.BorrowNarrow(text, n);  // shown where it stands in the text
      return;
    }
    if (arena != nullptr) {
      if (auto* block = static_cast<unsigned char*>(arena->Allocate(static_cast<std::size_t>(n) + 1))) {
        std::memcpy(block, text, n);
        block[n] = 0;
        s.BorrowNarrow(block, n);
        return;
      }
      arena->Touch();  // the text goes to the heap
    }
    StoreWide(s, text, n);
  }
  void Store(BLXmlString& s, const char16_t* text, uint32_t n) { StoreWide(s, text, n); }

  // Gives `s` the n characters at `text` (n > 0) as UTF-16: a terminated copy in the arena
  // that the string borrows, or without an arena a buffer of the string's own.
  template <class Ch>
  void StoreWide(BLXmlString& s, const Ch* text, uint32_t n) {
    if (arena != nullptr) {
      if (auto* copy = static_cast<char16_t*>(arena->Allocate((static_cast<std::size_t>(n) + 1) * sizeof(char16_t)))) {
        Copy(copy, text, n);
        copy[n] = 0;
        s.Borrow(copy, n);
        return;
      }
      arena->Touch();  // the text goes to the heap
    }
    if constexpr (sizeof(Ch) == 1) {
      if (scratch.size() < n) scratch.resize(n);
      Copy(scratch.data(), text, n);
      s.Reserve(n + 2);
      s.AppendN(scratch.data(), n);
    } else {
      s.Reserve(n + 2);  // AppendN then copies in place
      s.AppendN(text, n);
    }
  }

  // Gives `s` a name: names repeat, so each spelling is copied into the arena once per parse
  // and shared by every string that holds it.
  // `h` is the name's hash (NameHash over its characters as they stand in the text).
  template <class Ch>
  void StoreName(BLXmlString& s, const Ch* text, uint32_t n, uint32_t h) {
    if (arena == nullptr || n > kSharedNameLength) {
      StoreWide(s, text, n);
      return;
    }
    if (names.empty()) names.assign(kNameSlots, SharedName{});
    SharedName& slot = names[h & (kNameSlots - 1)];
    // One parse reads one kind of text, so a spelling compares with the first place it was read.
    if (slot.text != nullptr && slot.hash == h && slot.length == n && SameSpelling(static_cast<const Ch*>(slot.source), text, n)) {
      s.Borrow(slot.text, n);
      return;
    }
    StoreWide(s, text, n);
    if (s.IsBorrowed()) slot = SharedName{s.GetText(), text, n, h};  // the newest spelling keeps the slot
  }

  // Names are short: compared in place rather than through a call.
  template <class Ch>
  static bool SameSpelling(const Ch* a, const Ch* b, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }

  BLXmlPlatformBlocks<char16_t>& Blocks(const char16_t*) { return wideBlocks; }
  BLXmlPlatformBlocks<unsigned char>& Blocks(const unsigned char*) { return narrowBlocks; }

  BLXmlDocument* document;  // receives errors; null records nothing
  BLXmlArena* arena = nullptr;  // null: nodes and texts go to the engine heap
  // The 8-bit text lives in the arena and belongs to the parse: strings show their names and
  // texts where they stand, and a text whose entities or white space were read is rewritten
  // in place behind the reader.
  bool inPlace = false;
  const char16_t* narrow = NarrowTable();  // the character of every byte of an 8-bit text
  const bool* nameBytes = nullptr;  // which bytes may stand in a name, set by the reader
  const bool* nameStartBytes = nullptr;  // which bytes may start a name, set by the reader
  int depth = 0;            // elements open
  // The end tags of matching blocks ahead: (start of the tag, after it), a heap with the nearest
  // start in front. The reader only moves forward, so a start it has passed is dropped.
  std::vector<std::pair<const void*, const void*>> skips;
  static bool Later(const std::pair<const void*, const void*>& a, const std::pair<const void*, const void*>& b) {
    return std::less<const void*>()(b.first, a.first);
  }
  BLXmlPlatformBlocks<char16_t> wideBlocks;
  BLXmlPlatformBlocks<unsigned char> narrowBlocks;

  // The names copied into the arena by this parse, by hash (a slot holds the newest spelling).
  struct SharedName {
    const char16_t* text = nullptr;
    const void* source = nullptr;  // where the parse read it
    uint32_t length = 0;
    uint32_t hash = 0;
  };
  static constexpr uint32_t kNameSlots = 256;
  static constexpr uint32_t kSharedNameLength = 64;
  std::vector<SharedName> names;
  std::vector<char16_t> scratch;  // decoded texts on their way into the arena
  // Bytes the platform blocks of an 8-bit text may still be scanned for their ends one by one
  // before the reader lists the whole text once (see FindPlatformBlockEnd).
  std::size_t blockScanBudget = std::size_t{256} << 10;
};

namespace {

template <class Ch>
bool IsWhite(Ch c) { return c == u' ' || (c >= 0x09 && c <= 0x0D); }
// A byte by a table: one load and test where the reader passes over indentation.
constexpr struct WhiteByteTable {
  bool white[256];
} kWhiteBytes = [] {
  WhiteByteTable t{};
  for (int c : {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20}) t.white[c] = true;
  return t;
}();
template <>
bool IsWhite(unsigned char c) { return kWhiteBytes.white[c]; }

// Letters are the ASCII letters and the letters of the other scripts: every character from
// 0x80 on except the Latin-1 punctuation and signs, general and CJK punctuation, surrogates
// and the specials block. This is a fixed rule, independent of any locale.
bool IsLetter(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
  if (c < 0xC0) return c == 0xAA || c == 0xB5 || c == 0xBA;
  if (c == 0xD7 || c == 0xF7) return false;
  if (c >= 0x2000 && c <= 0x206F) return false;
  if (c >= 0x3000 && c <= 0x303F) return false;
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  if (c == 0xFEFF || c >= 0xFFF0) return false;
  return true;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsNameStart(char16_t c) { return IsLetter(c) || c == u'_'; }
bool IsNameChar(char16_t c) { return IsLetter(c) || IsDigit(c) || c == u'_' || c == u'-' || c == u':'; }

char16_t FoldReaderAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 0x20) : c; }

// Two characters compared through the case table (at least one is not ASCII).
[[gnu::noinline]] bool SameThroughCaseTable(char16_t a, char16_t b) { return BLWideToLower(a) == BLWideToLower(b); }

// Two ASCII characters compare without the case table, which folds them the same way. Kept
// inline: the markers and end tags compare character by character in the reader's hot loops.
[[gnu::always_inline]] inline bool SameIgnoringCase(char16_t a, char16_t b) {
  if (a == b) return true;
  if (a < 0x80 && b < 0x80) return FoldReaderAscii(a) == FoldReaderAscii(b);
  return SameThroughCaseTable(a, b);
}

// Null for a null position or one at the end of the text; otherwise the first position that is
// not white space (the end of the text after trailing white space).
template <class Ch>
const Ch* SkipWhiteSpace(const Ch* p) {
  if (p == nullptr || *p == 0) return nullptr;
  while (IsWhite(*p)) ++p;
  return p;
}

// Whether the marker (ASCII) starts at p: the first character compared ignoring case, the rest
// exactly or ignoring case. A byte of an 8-bit text compares as its own code: below 0x80 it is
// its character, from 0x80 on neither it nor its character is or folds to an ASCII one.
template <class Ch>
[[gnu::always_inline]] inline bool MarkerAt(const Ch* p, const char16_t* marker, bool ignoreCase) {
  if (p == nullptr || *p == 0 || !SameIgnoringCase(*p, *marker)) return false;
  for (int i = 1; marker[i] != 0; ++i) {
    if (p[i] == 0) return false;
    if (ignoreCase ? !SameIgnoringCase(p[i], marker[i]) : p[i] != marker[i]) return false;
  }
  return true;
}

template <class Ch>
void AssignRange(BLXmlParseState& state, BLXmlString& s, const Ch* begin, const Ch* end) {
  const auto n = static_cast<uint32_t>(end - begin);
  if (n == 0) {
    s.Release();
    return;
  }
  state.Store(s, begin, n);
}

// Whether the character of every byte of an 8-bit text (and so every ASCII character) may
// stand in a name (`inside`) and start one (`start`).
struct NameByteTables {
  bool inside[256];
  bool start[256];
};
[[gnu::always_inline]] inline const NameByteTables& NameBytes() {
  static const NameByteTables tables = [] {
    NameByteTables t{};
    const char16_t* narrow = NarrowTable();
    for (int b = 0; b < 256; ++b) {
      t.inside[b] = IsNameChar(narrow[b]);
      t.start[b] = IsNameStart(narrow[b]);
    }
    return t;
  }();
  return tables;
}

bool IsNameChar(const bool* nameBytes, unsigned char c) { return nameBytes[c]; }
bool IsNameChar(const bool* nameBytes, char16_t c) { return c < 0x80 ? nameBytes[c] : IsNameChar(c); }
bool IsNameStart(const bool* nameStartBytes, unsigned char c) { return nameStartBytes[c]; }
bool IsNameStart(const bool* nameStartBytes, char16_t c) { return c < 0x80 ? nameStartBytes[c] : IsNameStart(c); }

// The hash of a name by which a parse shares its spellings, one character at a time.
constexpr uint32_t kNameHashSeed = 2166136261u;
uint32_t NameHash(uint32_t h, uint32_t c) { return (h ^ c) * 16777619u; }

// Reads a name at p into `name`; the position after it, or null when no name starts there.
template <class Ch>
[[gnu::always_inline]] inline const Ch* ReadName(BLXmlParseState& state, const Ch* p, BLXmlString& name) {
  if (state.nameBytes == nullptr) {
    state.nameBytes = NameBytes().inside;
    state.nameStartBytes = NameBytes().start;
  }
  if (p == nullptr || !IsNameStart(state.nameStartBytes, *p)) {
    name.Release();
    return nullptr;
  }
  if constexpr (sizeof(Ch) == 1) {
    if (state.inPlace) {
      const Ch* q = p + 1;
      while (state.nameBytes[*q]) ++q;
      name.BorrowNarrow(p, static_cast<uint32_t>(q - p));
      return q;
    }
  }
  uint32_t h = NameHash(kNameHashSeed, *p);
  const Ch* q = p + 1;
  for (; IsNameChar(state.nameBytes, *q); ++q) h = NameHash(h, *q);
  state.StoreName(name, p, static_cast<uint32_t>(q - p), h);
  return q;
}

// Writes a character as one UTF-16 unit or a surrogate pair.
char16_t* PutCodePoint(char16_t* out, uint32_t code) {
  if (code <= 0xFFFF) {
    *out++ = static_cast<char16_t>(code);
    return out;
  }
  code -= 0x10000;
  *out++ = static_cast<char16_t>(0xD800 + (code >> 10));
  *out++ = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
  return out;
}

// Decodes the entity or character reference at the ampersand at p to `out`, which moves past
// what was written; an ampersand that starts neither stands for itself. Returns the position
// after what was read. A reference never yields more characters than it is long.
template <class Ch>
const Ch* ReadEntity(const Ch* p, char16_t*& out) {
  // The character after the ampersand tells which reference can stand there; every comparison
  // stops at the first mismatch, so none reads past the text's terminator.
  char16_t c = 0;
  int length = 0;
  switch (p[1]) {
    case u'#': {
      uint32_t code = 0;
      if (const Ch* q = BLXmlReadCharacterReference<Ch>(p, nullptr, code)) {
        out = PutCodePoint(out, code);
        return q;
      }
      break;
    }
    case u'a':
      if (p[2] == u'm' && p[3] == u'p' && p[4] == u';') {
        c = u'&';
        length = 5;
      } else if (p[2] == u'p' && p[3] == u'o' && p[4] == u's' && p[5] == u';') {
        c = u'\'';
        length = 6;
      }
      break;
    case u'l':
      if (p[2] == u't' && p[3] == u';') {
        c = u'<';
        length = 4;
      }
      break;
    case u'g':
      if (p[2] == u't' && p[3] == u';') {
        c = u'>';
        length = 4;
      }
      break;
    case u'q':
      if (p[2] == u'u' && p[3] == u'o' && p[4] == u't' && p[5] == u';') {
        c = u'"';
        length = 6;
      }
      break;
    default:
      break;
  }
  if (length != 0) {
    *out++ = c;
    return p + length;
  }
  *out++ = u'&';
  return p + 1;
}

// The Windows-1252 byte of a character, or -1 when it has none.
int NarrowByteOf(char16_t c, const char16_t* table) {
  if (c < 0x100 && table[c] == c) return c;
  for (int b = 0x80; b < 0xA0; ++b) {
    if (table[b] == c) return b;
  }
  return -1;
}

// The first byte at or after p that is `a`, `b` or the zero that ends the text. The text lies in
// a block of an arena, which is aligned to its page size: whole aligned groups of sixteen bytes
// are read, which never leave the block.
[[gnu::always_inline]] inline const unsigned char* FindByteOrEnd(const unsigned char* p, unsigned char a, unsigned char b) {
#if defined(__SSE2__)
  const auto* group = reinterpret_cast<const unsigned char*>(reinterpret_cast<uintptr_t>(p) & ~uintptr_t{15});
  const __m128i va = _mm_set1_epi8(static_cast<char>(a));
  const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
  const __m128i zero = _mm_setzero_si128();
  auto matches = [&](const unsigned char* at) {
    const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(at));
    return static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb)), _mm_cmpeq_epi8(v, zero))));
  };
  unsigned mask = matches(group) & (~0u << (p - group));
  while (mask == 0) {
    group += 16;
    mask = matches(group);
  }
  return group + __builtin_ctz(mask);
#else
  while (*p != 0 && *p != a && *p != b) ++p;
  return p;
#endif
}

// The bytes a text decoded in place stops at: the ampersand, and white space where it is
// condensed.
struct TextByteTables {
  unsigned char plain[256];
  unsigned char condensed[256];
};
constexpr TextByteTables kTextBytes = [] {
  TextByteTables t{};
  t.plain[static_cast<unsigned char>('&')] = 1;
  t.condensed[static_cast<unsigned char>('&')] = 1;
  for (int c : {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20}) t.condensed[c] = 1;
  return t;
}();

// Reads text from p up to the end marker (ASCII) or the end of the text, decoding entities,
// into `out`. With `condense`, leading white space is skipped, every run of white space between
// two other characters becomes one blank and trailing white space is dropped. Returns the
// position of the marker, or of the end of the text.
//
// The end is found first: no marker character occurs inside an entity, so the marker ends the
// text wherever it stands. The decoded text is never longer than the characters it came from,
// so it is decoded into a scratch buffer of that size and then stored once; a text without
// entities or white space to condense is stored straight from the input.
template <class Ch>
const Ch* ReadText(BLXmlParseState& state, const Ch* p, BLXmlString& out, bool condense, const char16_t* end,
                   bool ignoreCase) {
  if (out.HasText()) out.Release();
  if (condense) {
    while (IsWhite(*p)) ++p;
  }
  // The marker's first character in both cases, to test most positions without a lookup.
  const char16_t first = end[0];
  const char16_t firstOther = (first | 0x20) >= u'a' && (first | 0x20) <= u'z' ? static_cast<char16_t>(first ^ 0x20) : first;
  const Ch* stop = p;
  bool plain = true;  // no entity and no white space to condense
  bool scanned = false;
  if constexpr (sizeof(Ch) == 1) {
    if (state.inPlace && end[1] == 0 && first == firstOther) {
      // A one-character marker without case, sixteen bytes at a time.
      stop = FindByteOrEnd(p, static_cast<unsigned char>(first), '&');
      if (*stop == u'&') {
        plain = false;
        stop = FindByteOrEnd(stop, static_cast<unsigned char>(first), static_cast<unsigned char>(first));
      } else if (condense) {
        for (const Ch* q = p; q != stop; ++q) {
          if (IsWhite(*q) && (*q != u' ' || IsWhite(q[1]) || q[1] == first)) {
            plain = false;
            break;
          }
        }
      }
      scanned = true;
    }
  }
  if (scanned) {
  } else if (end[1] == 0 && first == firstOther) {
    // A one-character marker without case.
    if (condense) {
      for (; *stop != 0 && *stop != first; ++stop) {
        if (*stop == u'&' || (IsWhite(*stop) && (*stop != u' ' || IsWhite(stop[1]) || stop[1] == first))) plain = false;
      }
    } else {
      for (; *stop != 0 && *stop != first; ++stop) {
        if (*stop == u'&') plain = false;
      }
    }
  } else {
    bool entity = false;
    if constexpr (sizeof(Ch) == 1) {
      if (state.inPlace && first == firstOther) {
        // A marker whose first character has no case (the end of a comment): its first
        // character and the ampersands are found sixteen bytes at a time.
        for (;;) {
          stop = FindByteOrEnd(stop, static_cast<unsigned char>(first), '&');
          if (*stop == 0 || (*stop == first && MarkerAt(stop, end, ignoreCase))) break;
          entity |= *stop == u'&';
          ++stop;
        }
      }
    }
    while (*stop != 0 && !((*stop == first || *stop == firstOther) && MarkerAt(stop, end, ignoreCase))) {
      entity |= *stop == u'&';
      ++stop;
    }
    plain = !entity && !condense;
  }
  const auto room = static_cast<std::size_t>(stop - p);
  if (room == 0) return stop;
  if (plain) {
    // Single blanks between words stay as they are; a trailing blank is dropped below.
    const Ch* last = stop;
    if (condense && IsWhite(last[-1])) --last;
    if (last != p) state.Store(out, p, static_cast<uint32_t>(last - p));
    return stop;
  }
  bool blankPending = false;
  std::size_t prefix = 0;  // characters already decoded in place
  if constexpr (sizeof(Ch) == 1) {
    if (state.inPlace) {
      // Decoded over the text itself (the result is never longer), as long as every character
      // has a byte.
      // Runs of bytes that stay as they are move in one loop; a run of white space becomes
      // one blank when another character follows it (the text's leading white space was
      // skipped above, and trailing white space is dropped).
      auto* const to = const_cast<unsigned char*>(p);
      unsigned char* o = to;
      const unsigned char* const special = condense ? kTextBytes.condensed : kTextBytes.plain;
      while (p < stop) {
#if defined(__SSE2__)
        // Sixteen bytes at a time while none of them ends the run: an ampersand, or in a
        // condensed text any byte up to the blank (white space, and the control bytes, which
        // the loop below copies) except a blank followed by a byte that is not. The group lies
        // before the text's end, and o never passes p, so each group is read whole before
        // anything is written over it.
        const __m128i ampersand = _mm_set1_epi8('&');
        const __m128i blank = _mm_set1_epi8(' ');
        while (stop - p >= 17) {
          const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
          __m128i ends = _mm_cmpeq_epi8(v, ampersand);
          if (condense) {
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
            const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(v, blank), v);
            const __m128i nextLow = _mm_cmpeq_epi8(_mm_min_epu8(next, blank), next);
            const __m128i blanks = _mm_cmpeq_epi8(v, blank);
            ends = _mm_or_si128(ends, _mm_or_si128(_mm_andnot_si128(blanks, low), _mm_and_si128(blanks, nextLow)));
          }
          const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(ends));
          if (mask != 0) {
            const int n = __builtin_ctz(mask);
            for (int i = 0; i < n; ++i) o[i] = p[i];
            o += n;
            p += n;
            break;
          }
          _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v);
          o += 16;
          p += 16;
        }
#endif
        while (p < stop && special[*p] == 0) *o++ = *p++;
        if (p == stop) break;
        if (*p != '&') {
          do {
            ++p;
          } while (p < stop && IsWhite(*p));
          if (p != stop) *o++ = ' ';
          continue;
        }
        char16_t decoded[2];
        char16_t* d = decoded;
        const unsigned char* q = ReadEntity(p, d);
        const int byte = d - decoded == 1 ? NarrowByteOf(decoded[0], state.narrow) : -1;
        if (byte < 0) break;  // read as UTF-16 from here
        *o++ = static_cast<unsigned char>(byte);
        p = q;
      }
      // A text node that might be blank goes on as UTF-16, where the reader can tell.
      if (p == stop) {
        if (o == to) return stop;
        if (!(condense && IsWhite(*to))) {
          out.BorrowNarrow(to, static_cast<uint32_t>(o - to));
          return stop;
        }
      }
      prefix = static_cast<std::size_t>(o - to);
      if (state.scratch.size() < room) state.scratch.resize(room);
      state.Copy(state.scratch.data(), to, prefix);
    }
  }
  if (state.scratch.size() < room) state.scratch.resize(room);
  char16_t* const begin = state.scratch.data();
  char16_t* o = begin + prefix;
  while (p < stop) {
    if (condense && IsWhite(*p)) {
      blankPending = true;
      ++p;
      continue;
    }
    if (blankPending) {
      *o++ = u' ';
      blankPending = false;
    }
    if (*p == u'&') {
      p = ReadEntity(p, o);
      continue;
    }
    const Ch* run = p;
    if (condense) {
      do {
        ++p;
      } while (p < stop && *p != u'&' && !IsWhite(*p));
    } else {
      do {
        ++p;
      } while (p < stop && *p != u'&');
    }
    state.Copy(o, run, static_cast<std::size_t>(p - run));
    o += p - run;
  }
  // Nothing but white space: no text, as when nothing was read.
  if (o != begin) state.Store(out, begin, static_cast<uint32_t>(o - begin));
  return stop;
}

// Whether the end tag of the name of `length` characters at `name` in the text ("</" name ">",
// ignoring case) starts at p.
template <class Ch>
bool EndTagAt(const BLXmlParseState& state, const Ch* p, const Ch* name, uint32_t length) {
  if (p[0] != u'<' || p[1] != u'/') return false;
  // Most end tags repeat the start tag's characters exactly: those are passed over without the
  // case table. The text's terminator differs from every name character, so this stops there.
  uint32_t i = 0;
  while (i < length && p[2 + i] == name[i]) ++i;
  for (; i < length; ++i) {
    if (p[2 + i] == 0 || !SameIgnoringCase(state.Wide(p[2 + i]), state.Wide(name[i]))) return false;
  }
  return p[2 + length] == u'>';
}

// Whether the name of `length` characters at `name` in the text starts with the ASCII prefix,
// ignoring case.
template <class Ch>
bool StartsWithAscii(const BLXmlParseState& state, const Ch* name, uint32_t length, const char16_t* prefix) {
  for (uint32_t i = 0; prefix[i] != 0; ++i) {
    if (i >= length || !SameIgnoringCase(state.Wide(name[i]), prefix[i])) return false;
  }
  return true;
}

// Whether the text after an attribute's name is ="WINDOWS (the letters ignoring case).
template <class Ch>
bool NamesWindows(const Ch* p) {
  return p[0] == u'=' && p[1] == u'"' && MarkerAt(p + 2, u"WINDOWS", true);
}

// Finds the end of a platform block whose content starts at `start`: the occurrences of "IF>"
// (ignoring case) are counted, one preceded by a less-than sign opening a level and every other
// closing one. On success `tagStart` is the start of the end tag and `after` the position after
// it.
template <class Ch>
bool FindPlatformBlockEnd(const Ch* start, const Ch*& tagStart, const Ch*& after) {
  int depth = 1;
  const Ch* s = start;
  for (;;) {
    while (*s != 0 && !MarkerAt(s, u"IF>", true)) ++s;
    if (*s == 0) return false;
    if (s > start && s[-1] == u'<') {
      ++depth;
    } else if (--depth == 0) {
      tagStart = s;
      for (const Ch* b = s; b > start;) {
        if (*--b == u'<') {
          tagStart = b;
          break;
        }
      }
      after = s + 3;
      return true;
    }
    s += 3;
  }
}

// The end of a text; the next greater-than sign at or after p before the end, or the end; the
// last less-than sign in [from, to), or null.
const unsigned char* TextEnd(const unsigned char* p) { return p + std::strlen(reinterpret_cast<const char*>(p)); }
const char16_t* TextEnd(const char16_t* p) { return p + BLWideLength(p); }
// The next "IF>" (ignoring case) that starts at or after p and ends before `end`; `end` when
// there is none.
template <class Ch>
const Ch* NextIfCloseByChar(const Ch* p, const Ch* end) {
  for (; end - p >= 3; ++p) {
    if ((p[0] | 0x20) == u'i' && (p[1] | 0x20) == u'f' && p[2] == u'>') return p;
  }
  return end;
}
const char16_t* NextIfClose(const char16_t* p, const char16_t* end) { return NextIfCloseByChar(p, end); }
const unsigned char* NextIfClose(const unsigned char* p, const unsigned char* end) {
#if defined(__SSE2__)
  // Sixteen places at a time: a greater-than sign two on with an F before it; the I is looked
  // at only there.
  const __m128i greater = _mm_set1_epi8('>');
  const __m128i f = _mm_set1_epi8('f');
  const __m128i lower = _mm_set1_epi8(0x20);
  while (end - p >= 18) {
    const __m128i third = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpeq_epi8(third, greater), _mm_cmpeq_epi8(_mm_or_si128(second, lower), f))));
    while (mask != 0) {
      const int i = __builtin_ctz(mask);
      if ((p[i] | 0x20) == 'i') return p + i;
      mask &= mask - 1;
    }
    p += 16;
  }
#endif
  return NextIfCloseByChar(p, end);
}
const unsigned char* LastLess(const unsigned char* from, const unsigned char* to) {
  return static_cast<const unsigned char*>(memrchr(from, '<', static_cast<std::size_t>(to - from)));
}
const char16_t* LastLess(const char16_t* from, const char16_t* to) {
  while (to > from) {
    if (*--to == u'<') return to;
  }
  return nullptr;
}

// Lists the "IF>" occurrences from `from` on and the balance drops (see BLXmlPlatformBlocks).
// The occurrences are found from the greater-than signs (the marker cannot overlap itself), and
// the last less-than sign before each is looked for back to the occurrence before.
template <class Ch>
void BuildPlatformBlocks(BLXmlPlatformBlocks<Ch>& blocks, const Ch* from) {
  blocks.built = true;
  blocks.from = from;
  std::vector<int8_t> step;  // +1 opening, -1 closing
  const Ch* lastLess = nullptr;
  const Ch* searched = from;  // the less-than signs before this are known
  const Ch* const end = TextEnd(from);
  // The marker cannot overlap itself: the next one starts after the last.
  for (const Ch* s = NextIfClose(from, end); s != end; s = NextIfClose(s + 3, end)) {
    if (const Ch* less = LastLess(searched, s)) lastLess = less;
    searched = s + 3;
    blocks.at.push_back(s);
    blocks.lastLess.push_back(lastLess);
    step.push_back(s > from && s[-1] == u'<' ? 1 : -1);
  }
  // balance[i]: opens minus closes of the occurrences before i.
  const std::size_t n = blocks.at.size();
  std::vector<int32_t> balance(n + 1, 0);
  for (std::size_t i = 0; i < n; ++i) balance[i + 1] = balance[i] + step[i];
  // Next strictly smaller balance to the right, with a stack of candidates.
  blocks.drop.assign(n, BLXmlPlatformBlocks<Ch>::kNone);
  std::vector<uint32_t> stack;
  for (std::size_t i = n + 1; i-- > 0;) {
    while (!stack.empty() && balance[stack.back()] >= balance[i]) stack.pop_back();
    if (i < n && !stack.empty()) blocks.drop[i] = stack.back();
    stack.push_back(static_cast<uint32_t>(i));
  }
}

// FindPlatformBlockEnd over an 8-bit text in an arena block, from the greater-than signs ahead
// (sixteen bytes at a time): 1 with the end found, 0 when the text ends first, -1 when more than
// `budget` bytes would be passed, which then drops to 0. The scanned bytes are taken from the
// budget. Each "IF>" ends at a greater-than sign and no two overlap, so these are the
// occurrences the scan character by character finds.
int ScanPlatformBlockEnd(std::size_t& budget, const unsigned char* start, const unsigned char*& tagStart,
                         const unsigned char*& after) {
  int depth = 1;
  for (const unsigned char* g = start;; ++g) {
    g = FindByteOrEnd(g, '>', '>');
    const auto scanned = static_cast<std::size_t>(g - start);
    if (scanned > budget) {
      budget = 0;
      return -1;
    }
    if (*g == 0) {
      budget -= scanned;
      return 0;
    }
    if (scanned < 2 || (g[-2] | 0x20) != 'i' || (g[-1] | 0x20) != 'f') continue;
    const unsigned char* const s = g - 2;
    if (s > start && s[-1] == u'<') {
      ++depth;
    } else if (--depth == 0) {
      const unsigned char* less = LastLess(start, s);
      tagStart = less != nullptr ? less : s;
      after = s + 3;
      budget -= scanned;
      return 1;
    }
  }
}

// FindPlatformBlockEnd through the listing of the running parse. Blocks of an 8-bit text in
// the arena are first scanned one by one, as long as they have passed fewer bytes than the
// parse's budget: most blocks are short, and a text that has only such blocks is never listed.
// Past the budget (blocks inside blocks, or long ones) the text is listed once, which keeps the
// reading linear.
template <class Ch>
bool FindPlatformBlockEnd(BLXmlParseState& state, const Ch* start, const Ch*& tagStart, const Ch*& after) {
  BLXmlPlatformBlocks<Ch>& blocks = state.Blocks(start);
  if constexpr (sizeof(Ch) == 1) {
    if (!blocks.built && state.inPlace && state.blockScanBudget > 0) {
      const int found = ScanPlatformBlockEnd(state.blockScanBudget, start, tagStart, after);
      if (found >= 0) return found == 1;
    }
  }
  if (!blocks.built) BuildPlatformBlocks(blocks, start);
  if (start < blocks.from) return FindPlatformBlockEnd(start, tagStart, after);
  const auto first = static_cast<std::size_t>(std::lower_bound(blocks.at.begin(), blocks.at.end(), start) - blocks.at.begin());
  if (first >= blocks.at.size() || blocks.drop[first] == BLXmlPlatformBlocks<Ch>::kNone) return false;
  const std::size_t closing = blocks.drop[first] - 1;
  const Ch* s = blocks.at[closing];
  const Ch* less = blocks.lastLess[closing];
  tagStart = less != nullptr && less >= start ? less : s;
  after = s + 3;
  return true;
}

// Where a platform block's end tag registered at p ends, or null.
template <class Ch>
const Ch* SkippedTagEnd(BLXmlParseState& state, const Ch* p) {
  auto& skips = state.skips;
  if (skips.empty()) return nullptr;
  const void* const at = p;
  while (!skips.empty() && std::less<const void*>()(skips.front().first, at)) {
    std::pop_heap(skips.begin(), skips.end(), BLXmlParseState::Later);
    skips.pop_back();
  }
  if (skips.empty() || skips.front().first != at) return nullptr;
  const void* after = skips.front().second;
  std::pop_heap(skips.begin(), skips.end(), BLXmlParseState::Later);
  skips.pop_back();
  return static_cast<const Ch*>(after);
}

// The attribute names of the element being read, to find a repeated name: the list itself
// while it is short, an index by name hash once it is long, so that an element with very many
// attributes is read in linear time.
class AttributeNames {
 public:
  BLXmlAttribute* Find(const BLXmlAttributeSet& set, const BLXmlString& name) {
    if (!mIndexed) {
      if (++mLookups <= kListLookups) {
        // Names of one parse share their texts: only names of the same length and another
        // text can still be the same ignoring case.
        const uint32_t length = name.GetLength();
        const unsigned char* bytes = name.NarrowBytes();
        for (BLXmlAttribute* a = set.First(); a != nullptr; a = a->Next()) {
          const BLXmlString& other = a->NameString();
          if (other.GetLength() != length) continue;
          // Names shown in an 8-bit text whose first letters differ are not the same.
          const unsigned char* otherBytes = other.NarrowBytes();
          if (bytes != nullptr && otherBytes != nullptr && bytes[0] < 0x80 && otherBytes[0] < 0x80 &&
              (bytes[0] | 0x20) != (otherBytes[0] | 0x20)) {
            continue;
          }
          if (other.EqualsNoCase(name)) return a;
        }
        return nullptr;
      }
      mIndex = std::make_unique<std::unordered_multimap<uint32_t, BLXmlAttribute*>>();
      for (BLXmlAttribute* a = set.First(); a != nullptr; a = a->Next()) mIndex->emplace(Hash(a->NameString()), a);
      mIndexed = true;
    }
    const auto range = mIndex->equal_range(Hash(name));
    for (auto it = range.first; it != range.second; ++it) {
      if (it->second->NameString().EqualsNoCase(name)) return it->second;
    }
    return nullptr;
  }

  void Added(BLXmlAttribute* attribute) {
    if (mIndexed) mIndex->emplace(Hash(attribute->NameString()), attribute);
  }

  // A summary of the names read so far, which rules most new names out before Find: two names
  // the same ignoring case have the same length and, shown as 8-bit bytes whose first and last
  // bytes are ASCII, the same first and last bytes with the case bit set; the three pick one bit
  // of 64 by a multiplicative hash. Any other name marks every key as seen.
  static uint64_t Key(const BLXmlString& name) {
    const unsigned char* bytes = name.NarrowBytes();
    const uint32_t length = name.GetLength();
    return bytes == nullptr || length == 0 ? ~uint64_t{0} : KeyOfBytes(bytes, length);
  }
  // The key of a name shown as `length` bytes (length > 0).
  static uint64_t KeyOfBytes(const unsigned char* bytes, uint32_t length) {
    const uint32_t first = bytes[0];
    const uint32_t last = bytes[length - 1];
    if ((first | last) >= 0x80) return ~uint64_t{0};
    const uint32_t h = (((first | 0x20u) << 8) | (last | 0x20u)) ^ (length << 16);
    return uint64_t{1} << ((h * 2654435761u) >> 26);
  }
  void Seen(uint64_t key) { mSeen |= key; }
  bool MayRepeat(uint64_t key) const { return (mSeen & key) != 0; }

 private:
  static constexpr int kListLookups = 16;

  // Hash of a name with the letters A to Z folded, as names compare.
  static uint32_t Hash(const BLXmlString& name) {
    uint32_t h = 2166136261u;
    const char16_t* t = name.GetText();
    for (uint32_t i = 0; i < name.GetLength(); ++i) {
      const char16_t c = (t[i] >= u'A' && t[i] <= u'Z') ? static_cast<char16_t>(t[i] + 0x20) : t[i];
      h = (h ^ c) * 16777619u;
    }
    return h;
  }

  uint64_t mSeen = 0;
  int mLookups = 0;
  bool mIndexed = false;
  // Made only for an element with many attributes: most have a few.
  std::unique_ptr<std::unordered_multimap<uint32_t, BLXmlAttribute*>> mIndex;
};

}  // namespace

// Creates the node at a less-than sign and runs the parses of the node kinds, for both kinds of
// text; friend of the node classes.
struct BLXmlParser {
  // A new node or attribute of the running parse: in the document's arena, else on the heap.
  template <class T>
  static T* Make(BLXmlParseState& state) {
    if (state.arena == nullptr) return new T();
    T* made = new (*state.arena) T();
    if (made != nullptr) made->mInArena = true;
    return made;
  }

  // Links a parsed node as the last child of `parent` (LinkEndChild without the call).
  static void LinkLast(BLXmlNode* parent, BLXmlNode* node) {
    if (!node->mInArena) parent->TouchArena();
    BLXmlNode* const last = parent->mLastChild;
    node->mParent = parent;
    node->mPrev = last;
    node->mNext = nullptr;
    if (last != nullptr) {
      last->mNext = node;
    } else {
      parent->mFirstChild = node;
    }
    parent->mLastChild = node;
  }

  // Whether a name may start with the character (a byte by the table of the bytes).
  static bool StartsName(unsigned char c) { return NameBytes().start[c]; }
  static bool StartsName(char16_t c) { return IsNameStart(c); }

  template <class Ch>
  static BLXmlNode* Identify(BLXmlParseState& state, const Ch* p) {
    if (p == nullptr || *p != u'<') p = SkipWhiteSpace(p);  // callers stand on the sign
    if (p == nullptr || *p != u'<') return nullptr;
    BLXmlNode* node = nullptr;
    if (p[1] == u'?' && MarkerAt(p, u"<?xml", false)) {
      node = Make<BLXmlDeclaration>(state);
    } else if (StartsName(p[1])) {
      node = Make<BLXmlElement>(state);
    } else if (MarkerAt(p, u"<!--", true)) {
      node = Make<BLXmlComment>(state);
    } else {
      node = Make<BLXmlUnknown>(state);
    }
    if (node == nullptr) state.Error(kBLXmlErrorOutOfMemory);
    return node;
  }

  // Parses the node at p by its type; the position after it, or null.
  static const char16_t* ParseNode(BLXmlParseState& state, BLXmlNode* node, const char16_t* p) {
    return node->ParseIn(state, p);
  }
  static const unsigned char* ParseNode(BLXmlParseState& state, BLXmlNode* node, const unsigned char* p) {
    switch (node->mType) {
      case BLXmlNode::ELEMENT:
        return ParseElement(state, static_cast<BLXmlElement*>(node), p);
      case BLXmlNode::COMMENT:
        return ParseComment(state, node, p);
      case BLXmlNode::UNKNOWN:
        return ParseUnknown(state, node, p);
      case BLXmlNode::TEXT:
        return ParseText(state, node, p);
      case BLXmlNode::DECLARATION:
        return ParseDeclaration(state, node, p);
      case BLXmlNode::DOCUMENT:
        return ParseDocument(state, static_cast<BLXmlDocument*>(node), p);
    }
    return nullptr;
  }

  // Parses a new node below `parent` (so that its errors reach the document) without linking
  // it.
  template <class Ch>
  static const Ch* ParseBelow(BLXmlParseState& state, BLXmlNode* parent, BLXmlNode* node, const Ch* p) {
    node->mParent = parent;
    const Ch* q = ParseNode(state, node, p);
    node->mParent = nullptr;
    return q;
  }

  // Parses the node that Identify made as the last child of `parent`; the node is linked also
  // when its parse failed.
  template <class Ch>
  static const Ch* ParseChild(BLXmlParseState& state, BLXmlNode* parent, BLXmlNode* node, const Ch* p) {
    const Ch* q = ParseBelow(state, parent, node, p);
    LinkLast(parent, node);
    return q;
  }

  template <class Ch>
  [[gnu::always_inline]] static inline const Ch* ParseAttribute(BLXmlParseState& state, BLXmlAttribute* attribute,
                                                                const Ch* p, bool* windows);
  template <class Ch>
  static const Ch* ParseDocument(BLXmlParseState& state, BLXmlDocument* document, const Ch* p);
  template <class Ch>
  static const Ch* ParseElement(BLXmlParseState& state, BLXmlElement* element, const Ch* p);
  template <class Ch>
  static const Ch* ReadContent(BLXmlParseState& state, BLXmlElement* element, const Ch* p);
  template <class Ch>
  static const Ch* ParseText(BLXmlParseState& state, BLXmlNode* text, const Ch* p);
  template <class Ch>
  static const Ch* ParseComment(BLXmlParseState& state, BLXmlNode* comment, const Ch* p);
  template <class Ch>
  static const Ch* ParseUnknown(BLXmlParseState& state, BLXmlNode* unknown, const Ch* p);
  static const unsigned char* ParseDeclaration(BLXmlParseState& state, BLXmlNode* declaration,
                                               const unsigned char* p);
};

const char16_t* BLXmlNode::Parse(const char16_t* p) {
  if (p == nullptr) return nullptr;
  BLXmlParseState state(GetDocument());
  return ParseIn(state, p);
}

const char16_t* BLXmlAttribute::Parse(const char16_t* p, bool* windows) {
  if (p == nullptr) return nullptr;
  TouchArena();  // the texts read go to the heap
  BLXmlParseState state(nullptr);
  return ParseIn(state, p, windows);
}

const char16_t* BLXmlAttribute::ParseIn(BLXmlParseState& state, const char16_t* p, bool* windows) {
  return BLXmlParser::ParseAttribute(state, this, p, windows);
}

template <class Ch>
const Ch* BLXmlParser::ParseAttribute(BLXmlParseState& state, BLXmlAttribute* attribute, const Ch* p,
                                      bool* windows) {
  if (p != nullptr && IsWhite(*p)) p = SkipWhiteSpace(p);
  if (p == nullptr || *p == 0) return nullptr;
  const Ch* q = ReadName(state, p, attribute->mName);
  if (q == nullptr) {
    state.Error(kBLXmlErrorReadingAttributes);
    return nullptr;
  }
  if (windows != nullptr) *windows = NamesWindows(q);
  // Most attributes read name="value" without white space: the passes over white space are
  // taken only where there is some (they give the same position where there is none).
  if (*q != u'=') q = SkipWhiteSpace(q);
  if (q == nullptr || *q != u'=') {
    state.Error(kBLXmlErrorReadingAttributes);
    return nullptr;
  }
  ++q;
  if (*q != u'"' && *q != u'\'') q = SkipWhiteSpace(q);
  if (q == nullptr || *q == 0) {
    state.Error(kBLXmlErrorReadingAttributes);
    return nullptr;
  }
  if constexpr (sizeof(Ch) == 1) {
    if (state.inPlace && (*q == u'\'' || *q == u'"')) {
      // Most values hold no entity: shown where they stand, found sixteen bytes at a time.
      const unsigned char* stop = FindByteOrEnd(q + 1, *q, '&');
      if (*stop == *q) {
        if (stop != q + 1) {
          attribute->mValue.BorrowNarrow(q + 1, static_cast<uint32_t>(stop - (q + 1)));
        } else if (attribute->mValue.HasText()) {
          attribute->mValue.Release();
        }
        return stop + 1;
      }
    }
  }
  if (*q == u'\'' || *q == u'"') {
    const char16_t quote[2] = {static_cast<char16_t>(*q), 0};
    q = ReadText(state, q + 1, attribute->mValue, false, quote, false);
    if (*q == 0) {  // the value never ends
      state.Error(kBLXmlErrorReadingAttributes);
      return nullptr;
    }
    return q + 1;
  }
  const Ch* start = q;
  while (*q != 0 && !IsWhite(*q) && *q != u'/' && *q != u'>') ++q;
  AssignRange(state, attribute->mValue, start, q);
  return q;
}

const char16_t* BLXmlDocument::Parse(const char16_t* text) {
  if (text == nullptr || *text == 0) {
    SetError(kBLXmlErrorDocumentEmpty);
    return nullptr;
  }
  BLXmlParseState state(this);
  return ParseIn(state, text);
}

const char16_t* BLXmlDocument::ParseIn(BLXmlParseState& state, const char16_t* p) {
  return BLXmlParser::ParseDocument(state, this, p);
}

template <class Ch>
const Ch* BLXmlParser::ParseDocument(BLXmlParseState& state, BLXmlDocument* document, const Ch* p) {
  p = SkipWhiteSpace(p);
  while (p != nullptr && *p == u'<') {
    if (const Ch* skipped = state.skips.empty() ? nullptr : SkippedTagEnd(state, p)) {
      p = SkipWhiteSpace(skipped);
      continue;
    }
    BLXmlNode* node = Identify(state, p);
    if (node == nullptr) return nullptr;
    p = ParseChild(state, document, node, p);
    if (p == nullptr) return nullptr;
    p = SkipWhiteSpace(p);
  }
  // Text that does not begin with a less-than sign ends the document; the rest is ignored.
  return p;
}

const char16_t* BLXmlElement::ParseIn(BLXmlParseState& state, const char16_t* p) {
  return BLXmlParser::ParseElement(state, this, p);
}

template <class Ch>
const Ch* BLXmlParser::ParseElement(BLXmlParseState& state, BLXmlElement* element, const Ch* p) {
  if (state.depth >= kBLXmlMaxDepth) {
    state.Error(kBLXmlErrorParsingElement);
    return nullptr;
  }
  struct DepthGuard {
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
    int& depth;
  } guard(state.depth);

  BLXmlString& name = element->mValue;
  if (p == nullptr || *p != u'<') p = SkipWhiteSpace(p);
  if (p == nullptr || *p != u'<') {
    state.Error(kBLXmlErrorParsingElement);
    return nullptr;
  }
  ++p;
  if (IsWhite(*p)) p = SkipWhiteSpace(p);
  const Ch* const nameAt = p;
  p = ReadName(state, p, name);
  if (p == nullptr || *p == 0) {
    state.Error(kBLXmlErrorReadingElementName);
    return nullptr;
  }
  const auto nameLength = static_cast<uint32_t>(p - nameAt);

  bool firstAttribute = true;
  AttributeNames names;
  for (;;) {
    p = SkipWhiteSpace(p);
    if (p == nullptr || *p == 0) {  // the start tag never ends
      state.Error(kBLXmlErrorReadingAttributes);
      return nullptr;
    }
    if (*p == u'/') {
      if (p[1] == u'>') return p + 2;
      state.Error(kBLXmlErrorEmptyTag);
      return nullptr;
    }
    if (*p == u'>') {
      p = ReadContent(state, element, p + 1);
      if (p == nullptr) return nullptr;
      if (EndTagAt(state, p, nameAt, nameLength)) return p + 2 + nameLength + 1;
      state.Error(kBLXmlErrorReadingEndTag);
      return nullptr;
    }

    auto* attribute = Make<BLXmlAttribute>(state);
    if (attribute == nullptr) {
      state.Error(kBLXmlErrorOutOfMemory);
      return nullptr;
    }
    bool windows = false;
    const Ch* const attributeAt = p;  // its name, after white space
    // Only the first attribute of an element named IF... can make it a platform block.
    // (An ASCII first character other than I rules the name out at once.)
    const bool candidate = firstAttribute && state.PlatformBlocks() && !(*nameAt < 0x80 && (*nameAt | 0x20) != u'i') &&
                           StartsWithAscii(state, nameAt, nameLength, u"IF");
    const Ch* q = ParseAttribute(state, attribute, p, candidate ? &windows : nullptr);
    if (q == nullptr) {
      delete attribute;
      state.Error(kBLXmlErrorParsingElement);
      return nullptr;
    }
    const bool platformBlock = candidate && StartsWithAscii(state, attributeAt, attribute->mName.GetLength(), u"platform");
    firstAttribute = false;
    uint64_t key = 0;
    if constexpr (sizeof(Ch) == 1) {
      // Read in place, the name is shown where it starts, at attributeAt.
      key = state.inPlace ? AttributeNames::KeyOfBytes(attributeAt, attribute->mName.GetLength())
                          : AttributeNames::Key(attribute->mName);
    } else {
      key = AttributeNames::Key(attribute->mName);
    }
    BLXmlAttribute* existing = names.MayRepeat(key) ? names.Find(element->mAttributes, attribute->mName) : nullptr;
    names.Seen(key);
    if (existing != nullptr) {
      existing->mValue = static_cast<BLXmlString&&>(attribute->mValue);
      delete attribute;
    } else {
      element->mAttributes.Add(attribute);
      names.Added(attribute);
    }
    p = q;

    if (platformBlock) {
      const Ch* tagStart = nullptr;
      const Ch* after = nullptr;
      // A block closed in its start tag has no content: this is how a saved document writes
      // every block it read.
      const Ch* close = SkipWhiteSpace(p);
      if (close != nullptr && close[0] == u'/' && close[1] == u'>') return close + 2;
      if (windows) {
        // The block's content follows as siblings of this element; its end tag is passed over.
        if (*p != u'>') {
          state.Error(kBLXmlErrorEmptyTag);
          return nullptr;
        }
        if (!FindPlatformBlockEnd(state, p + 1, tagStart, after)) {
          state.Error(kBLXmlErrorParsingElement);
          return nullptr;
        }
        state.skips.emplace_back(tagStart, after);
        std::push_heap(state.skips.begin(), state.skips.end(), BLXmlParseState::Later);
        return p + 1;
      }
      // Another platform: the content is dropped.
      if (!FindPlatformBlockEnd(state, p, tagStart, after)) {
        state.Error(kBLXmlErrorParsingElement);
        return nullptr;
      }
      return after;
    }
  }
}

const char16_t* BLXmlElement::ReadContent(BLXmlParseState& state, const char16_t* p) {
  return BLXmlParser::ReadContent(state, this, p);
}

template <class Ch>
const Ch* BLXmlParser::ReadContent(BLXmlParseState& state, BLXmlElement* element, const Ch* p) {
  for (;;) {
    const Ch* q = SkipWhiteSpace(p);
    if (q == nullptr || *q == 0) {
      // A failed child, or the text ends before the end tag.
      state.Error(kBLXmlErrorReadingElementValue);
      return nullptr;
    }
    if (*q == u'<') {
      if (const Ch* skipped = state.skips.empty() ? nullptr : SkippedTagEnd(state, q)) {
        p = skipped;
        continue;
      }
      if (q[1] == u'/') return q;
      if (StartsName(q[1])) {
        // An element, as Identify tells it (a name never starts with '?'), parsed without the
        // turn through the node kinds.
        auto* child = Make<BLXmlElement>(state);
        if (child == nullptr) {
          state.Error(kBLXmlErrorOutOfMemory);
          return nullptr;
        }
        child->mParent = element;
        p = ParseElement(state, child, q);
        LinkLast(element, child);
      } else {
        BLXmlNode* node = Identify(state, q);
        if (node == nullptr) return nullptr;
        p = ParseChild(state, element, node, q);
      }
      if (p == nullptr) {
        state.Error(kBLXmlErrorReadingElementValue);
        return nullptr;
      }
      continue;
    }
    auto* text = Make<BLXmlText>(state);
    if (text == nullptr) {
      state.Error(kBLXmlErrorOutOfMemory);
      return nullptr;
    }
    p = ParseBelow(state, element, text, q);
    // A text still held as bytes was stored straight from the input after its leading white
    // space: it starts with a character that is not white.
    if (!text->mValue.IsNarrow() && text->Blank()) {
      delete text;
    } else {
      LinkLast(element, text);
    }
  }
}

const char16_t* BLXmlText::ParseIn(BLXmlParseState& state, const char16_t* p) {
  return BLXmlParser::ParseText(state, this, p);
}

template <class Ch>
const Ch* BLXmlParser::ParseText(BLXmlParseState& state, BLXmlNode* text, const Ch* p) {
  return ReadText(state, p, text->mValue, true, u"<", false);
}

const char16_t* BLXmlComment::ParseIn(BLXmlParseState& state, const char16_t* p) {
  return BLXmlParser::ParseComment(state, this, p);
}

template <class Ch>
const Ch* BLXmlParser::ParseComment(BLXmlParseState& state, BLXmlNode* comment, const Ch* p) {
  if (p == nullptr || *p != u'<') p = SkipWhiteSpace(p);
  if (!MarkerAt(p, u"<!--", true)) {
    state.Error(kBLXmlErrorParsingComment);
    return nullptr;
  }
  p = ReadText(state, p + 4, comment->mValue, false, u"-->", true);
  if (*p == 0) {  // the comment never ends
    state.Error(kBLXmlErrorParsingComment);
    return nullptr;
  }
  return p + 3;
}

const char16_t* BLXmlUnknown::ParseIn(BLXmlParseState& state, const char16_t* p) {
  return BLXmlParser::ParseUnknown(state, this, p);
}

template <class Ch>
const Ch* BLXmlParser::ParseUnknown(BLXmlParseState& state, BLXmlNode* unknown, const Ch* p) {
  p = SkipWhiteSpace(p);
  if (p == nullptr || *p != u'<') {
    state.Error(kBLXmlErrorParsingUnknown);
    return nullptr;
  }
  const Ch* start = ++p;
  while (*p != 0 && *p != u'>') ++p;
  AssignRange(state, unknown->mValue, start, p);
  if (*p == 0) {  // the tag never ends
    state.Error(kBLXmlErrorParsingUnknown);
    return nullptr;
  }
  return p + 1;
}

// A declaration in 8-bit text is read by the UTF-16 reader from its text widened up to its
// first greater-than sign: a declaration read without error never looked further (only a quoted
// value passes over a greater-than sign, and one cut there fails). Any other declaration is
// read again from the whole rest of the text widened, which gives its error exactly.
const unsigned char* BLXmlParser::ParseDeclaration(BLXmlParseState& state, BLXmlNode* declaration,
                                                   const unsigned char* p) {
  auto widened = [&](const unsigned char* end) {
    std::vector<char16_t> wide(static_cast<std::size_t>(end - p) + 1, 0);
    state.Copy(wide.data(), p, static_cast<std::size_t>(end - p));
    return wide;
  };
  const unsigned char* end = p;
  while (*end != 0 && *end != u'>') ++end;
  if (*end == u'>') {
    const std::vector<char16_t> head = widened(end + 1);
    BLXmlParseState quiet(nullptr);
    quiet.arena = state.arena;
    if (const char16_t* q = declaration->ParseIn(quiet, head.data())) return p + (q - head.data());
    while (*end != 0) ++end;
  }
  const std::vector<char16_t> rest = widened(end);
  const char16_t* q = declaration->ParseIn(state, rest.data());
  return q != nullptr ? p + (q - rest.data()) : nullptr;
}

const char16_t* BLXmlDeclaration::ParseIn(BLXmlParseState& state, const char16_t* p) {
  p = SkipWhiteSpace(p);
  if (!MarkerAt(p, u"<?xml", false)) {
    state.Error(kBLXmlErrorParsingDeclaration);
    return nullptr;
  }
  p += 5;
  mVersion.Release();
  mEncoding.Release();
  mStandalone.Release();
  struct Field {
    const char16_t* keyword;
    BLXmlString* value;
  };
  const Field fields[] = {{u"version", &mVersion}, {u"encoding", &mEncoding}, {u"standalone", &mStandalone}};
  while (p != nullptr && *p != 0) {
    if (*p == u'>') return p + 1;
    p = SkipWhiteSpace(p);
    if (p == nullptr || *p == 0) break;
    bool keyword = false;
    for (const Field& field : fields) {
      if (!MarkerAt(p, field.keyword, false)) continue;
      // Errors of the keyword's attribute are not recorded as attribute errors.
      BLXmlAttribute attribute;
      BLXmlParseState quiet(nullptr);
      p = BLXmlParser::ParseAttribute(quiet, &attribute, p, nullptr);
      if (p != nullptr) {
        // Into the arena of the parse, where there is one, like every other text read.
        const BLXmlString& value = attribute.ValueString();
        if (state.arena != nullptr && value.GetLength() > 0) {
          state.Store(*field.value, value.GetText(), value.GetLength());
        } else {
          field.value->Assign(value);
        }
      }
      keyword = true;
      break;
    }
    if (!keyword) {
      while (*p != 0 && !IsWhite(*p) && *p != u'>') ++p;
    }
  }
  // The declaration never ends, or a keyword's value could not be read.
  state.Error(kBLXmlErrorParsingDeclaration);
  return nullptr;
}

// The UTF-16 character of every Windows-1252 byte.
const char16_t* NarrowTable() {
  static const auto table = [] {
    struct Table {
      char16_t c[256];
    } t{};
    for (int b = 0; b < 256; ++b) t.c[b] = BLAnsiToWide(static_cast<char>(b));
    return t;
  }();
  return table.c;
}

namespace {

enum class Encoding { kNarrow, kLittleEndian, kBigEndian };

// The encoding of the bytes of an XML file and where its text starts (after a byte-order mark).
Encoding DetectEncoding(const uint8_t* data, std::size_t size, std::size_t& start) {
  start = 0;
  if (size < 2) return Encoding::kNarrow;
  const uint8_t b0 = data[0];
  const uint8_t b1 = data[1];
  if (b0 == 0xFF && b1 == 0xFE) {
    start = 2;
    return Encoding::kLittleEndian;
  }
  if (b0 == 0xFE && b1 == 0xFF) {
    start = 2;
    return Encoding::kBigEndian;
  }
  if (size % 2 == 0 && b0 != 0 && b1 == 0) return Encoding::kLittleEndian;  // no mark: the first character is below 0x100
  if (size % 2 == 0 && b0 == 0 && b1 != 0) return Encoding::kBigEndian;
  return Encoding::kNarrow;
}

}  // namespace

void BLXmlDocument::DecodeBytes(const uint8_t* data, std::size_t size, BLXmlString& text) {
  text.Release();
  if (data == nullptr || size == 0) return;
  std::size_t start = 0;
  const Encoding kind = DetectEncoding(data, size, start);

  // The characters are counted first and widened in one pass into a buffer of that size.
  std::size_t count = 0;
  const uint8_t* bytes = data + start;
  if (kind == Encoding::kNarrow) {
    const void* zero = std::memchr(data, 0, size);
    count = zero != nullptr ? static_cast<std::size_t>(static_cast<const uint8_t*>(zero) - data) : size;
  } else {
    // A dangling last byte of a UTF-16 file is dropped.
    const std::size_t units = (size - start) / 2;
    while (count < units && (bytes[2 * count] | bytes[2 * count + 1]) != 0) ++count;
  }
  if (count == 0) return;
  if (count >= UINT32_MAX - 2) BLThrowOutOfMemory(__FILE__, __LINE__);
  // Widened in chunks straight after the count; the string is sized once.
  text.Reserve(static_cast<uint32_t>(count + 2));
  constexpr std::size_t kChunk = 2048;
  char16_t chunk[kChunk];
  const char16_t* table = NarrowTable();
  for (std::size_t i = 0; i < count;) {
    const std::size_t n = count - i < kChunk ? count - i : kChunk;
    if (kind == Encoding::kNarrow) {
      for (std::size_t k = 0; k < n; ++k) chunk[k] = table[data[i + k]];
    } else if (kind == Encoding::kLittleEndian) {
      for (std::size_t k = 0; k < n; ++k) {
        chunk[k] = static_cast<char16_t>(bytes[2 * (i + k)] | (bytes[2 * (i + k) + 1] << 8));
      }
    } else {
      for (std::size_t k = 0; k < n; ++k) {
        chunk[k] = static_cast<char16_t>(bytes[2 * (i + k) + 1] | (bytes[2 * (i + k)] << 8));
      }
    }
    text.AppendN(chunk, static_cast<uint32_t>(n));
    i += n;
  }
}

bool BLXmlDocument::IsNarrowText(const uint8_t* head, std::size_t size) {
  std::size_t start = 0;
  return DetectEncoding(head, size, start) == Encoding::kNarrow;
}

// 8-bit text is parsed from its bytes up to the first zero byte, where the text ends: in the
// arena, where the tree's strings show the names and texts as they stand in the file (a text
// whose entities or white space are read is rewritten there, behind the reader, when its
// characters fit in bytes). UTF-16 text is parsed from its decoded form; both give the same
// tree.
bool BLXmlDocument::LoadText(const uint8_t* data, std::size_t size, uint8_t* writable, bool inArena) {
  // Nothing of the tree is left, so the arena starts afresh (a text read into it stays).
  if (!inArena) DropTree();
  std::size_t start = 0;
  if (data == nullptr || size == 0 || DetectEncoding(data, size, start) != Encoding::kNarrow) {
    BLXmlString text;
    DecodeBytes(data, size, text);
    Parse(text.GetText());
    return !mError;
  }
  const void* zero = std::memchr(data, 0, size);
  const std::size_t count = zero != nullptr ? static_cast<std::size_t>(static_cast<const uint8_t*>(zero) - data) : size;
  if (count == 0) {
    SetError(kBLXmlErrorDocumentEmpty);
    return false;
  }
  if (!inArena) {
    if (mArena == nullptr) mArena = new (std::nothrow) BLXmlArena();
    if (mArena != nullptr) {
      if (auto* copy = static_cast<uint8_t*>(mArena->AllocateText(count + 1))) {
        std::memcpy(copy, data, count);
        writable = copy;
        inArena = true;
      }
    }
  }
  unsigned char* bytes = writable;
  if (writable != nullptr) {
    writable[count] = 0;
  } else {
    bytes = static_cast<unsigned char*>(eng::HeapAlloc(count + 1));
    if (bytes == nullptr) {
      SetError(kBLXmlErrorOutOfMemory);
      return false;
    }
    std::memcpy(bytes, data, count);
    bytes[count] = 0;
  }
  BLXmlParseState state(this);
  state.inPlace = inArena && state.arena != nullptr;
  BLXmlParser::ParseDocument<unsigned char>(state, this, bytes);
  if (writable == nullptr) eng::HeapFree(bytes);
  return !mError;
}
