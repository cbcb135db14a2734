/*
 * Implements a narrow and a UTF-16 string class on one shared template, so both follow the same
 * rules for buffers, capacity and length. Each mutating method wraps the string's four members in
 * a temporary Core, which edits the buffer and writes the new pointer and sizes straight back
 * through references. The text is zero-terminated, and a cached length of -1 means it has to be
 * counted again. Substring functions build new strings and leave the source alone, while
 * conversions between the widths go through the constructor of the target class. Comparisons
 * ignore case.
 */
#include "baselib/blstring.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>

#include "baselib/array.h"
#include "baselib/codepage.h"
#include "baselib/error.h"
#include "baselib/random.h"
#include "baselib/smallalloc.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Character helpers for both widths.

int Len(const char* s) { return s != nullptr ? static_cast<int>(std::strlen(s)) : 0; }
int Len(const char16_t* s) { return static_cast<int>(BLWideLength(s)); }

// These overloads let the templates below be written once and pick the right function by character
// type.
char ToLower(char c) { return BLAnsiToLower(c); }
char16_t ToLower(char16_t c) { return BLWideToLower(c); }
char ToUpper(char c) { return BLAnsiToUpper(c); }
char16_t ToUpper(char16_t c) { return BLWideToUpper(c); }

int CompareNoCase(const char* a, const char* b) { return BLAnsiCompareNoCase(a, b); }
int CompareNoCase(const char16_t* a, const char16_t* b) { return BLWideCompareNoCase(a, b); }

// String buffers come from the small-block allocator, sized in bytes. A failure (or a size that
// cannot be expressed) raises "Out of memory" with the array's source path and line: the
// buffer is the character array of the string.
template <class C>
C* AllocChars(int64_t count) {
  // The count is 64-bit so that callers can add a terminator to an int without overflow. The limit
  // applies to bytes: a char16_t block may hold at most INT_MAX / 2 characters.
  if (count <= 0 || count > INT_MAX / static_cast<int64_t>(sizeof(C))) {
    BLThrowOutOfMemory(kBLArraySource, kBLArraySetSizeLine);
  }
  void* block = BLSmallAlloc(static_cast<int>(count * static_cast<int64_t>(sizeof(C))));
  if (block == nullptr) BLThrowOutOfMemory(kBLArraySource, kBLArraySetSizeLine);
  return static_cast<C*>(block);
}

// The allocator is told the block's size when it is freed, so count must be the number of
// characters it was allocated with. For a string that is `allocated`, since the capacity can be
// smaller.
template <class C>
void FreeChars(C* block, int count) {
  if (block != nullptr && count > 0) BLSmallFree(block, count * static_cast<int>(sizeof(C)));
}

// memmove rather than memcpy, because source and target may lie in the same buffer. The test on n
// lets callers pass a null pointer together with a zero count.
template <class C>
void CopyChars(C* to, const C* from, int n) {
  if (n > 0) std::memmove(to, from, static_cast<std::size_t>(n) * sizeof(C));
}

// The operations shared by BLString and BLWString, on a string's buffer and capacity. A new
// buffer is always filled before the old one is freed, so a text taken from this string's own
// buffer stays valid while it is copied.
//
// Besides the capacity the rules speak of, a string keeps the size of its block (`allocated`,
// at least the capacity) and its length while it is known (`length`, -1 once writable access
// to the buffer was handed out). Only appending uses the room between the two: it sets the
// capacity as the rules say but grows the block geometrically, so repeated appends copy each
// character a bounded number of times instead of once per append.
// Bytes a growing block adds beyond twice its size. Blocks of exactly twice the size end up a
// multiple of 4 KiB apart when the heap places them side by side, and copying between addresses
// that far apart stalls the processor's loads behind its stores (4 KiB aliasing): the text of a
// few kilobytes then took three times as long to build as a standard string's.
// Smaller blocks, whose copies are short, grow to exactly twice their size.
constexpr int64_t kGrowthSlack = 1024;
// Compared with twice the old size in bytes. A char block of 2048 doubles to 4096, reaches the
// limit and becomes 5120; one of 1024 becomes exactly 2048.
constexpr int64_t kGrowthSlackFrom = 4096;

// Holds references, not copies, so a Core can be a temporary made for a single call and its
// changes still land in the string. It is built with a brace list in field order: buffer,
// capacity, allocated, length. The last three are all int, so the compiler would not notice if two
// were swapped. While there is a buffer, its terminated text fits in the capacity, and the
// capacity never exceeds `allocated`.
template <class C>
struct Core {
  C*& buffer;
  int& capacity;
  int& allocated;
  int& length;

  // Counts the text once and keeps the result. From then on the stored value is used, so a caller
  // holding a writable pointer must finish changing the text's length before calling a method that
  // gets here.
  int Length() {
    if (length < 0) length = buffer != nullptr ? Len(buffer) : 0;
    return length;
  }

  // Takes ownership of a block and frees the old one, so anything still needed from the old buffer
  // must be copied first. The length becomes unknown; callers that know it set it after this call,
  // not before.
  void Adopt(C* block, int blockCapacity) {
    FreeChars(buffer, allocated);
    buffer = block;
    capacity = blockCapacity;
    allocated = blockCapacity;
    length = -1;
  }

  // Makes an empty string with room for n characters and the terminator. It allocates even when
  // the present buffer is large enough, so the capacity ends at exactly n + 1. The old block is
  // given up only once the new one exists, so a failed allocation leaves the string as it was.
  void Clear(int n) {
    if (n < 0) n = 0;
    C* block = AllocChars<C>(static_cast<int64_t>(n) + 1);
    block[0] = 0;
    Adopt(block, n + 1);
    length = 0;
  }

  // Keeps the buffer when the text is shorter than the capacity, else exactly length + 1.
  void SetText(const C* text, int n) {
    // Strictly less, because the terminator needs a place too: with capacity 4, a text of 3
    // characters stays in the buffer and one of 4 gets a new block of 5.
    if (n < capacity) {
      CopyChars(buffer, text, n);
      buffer[n] = 0;
      length = n;
      return;
    }
    C* block = AllocChars<C>(static_cast<int64_t>(n) + 1);
    CopyChars(block, text, n);
    block[n] = 0;
    Adopt(block, n + 1);
    length = n;
  }

  // Copies the other string's capacity as well as its text. If this capacity is 4 and the other
  // string holds "ab" with capacity 10, the new block has 10 characters, although 3 would do. A
  // larger capacity here is kept.
  void Assign(const C* otherBuffer, int otherCapacity) {
    if (otherBuffer == buffer) return;
    // The other string has no buffer. This one keeps its own, emptied, so its capacity stays
    // available.
    if (otherBuffer == nullptr) {
      if (buffer != nullptr) buffer[0] = 0;
      length = -1;
      return;
    }
    const int n = Len(otherBuffer);
    if (capacity < otherCapacity) {
      C* block = AllocChars<C>(otherCapacity);
      CopyChars(block, otherBuffer, n + 1);
      Adopt(block, otherCapacity);
    } else {
      // This fits without a further check: the other text and its terminator lie within
      // otherCapacity, which is no larger than the capacity here.
      CopyChars(buffer, otherBuffer, n + 1);
    }
    length = n;
  }

  void Append(const C* text) {
    if (text != nullptr) Append(text, Len(text));
  }

  void Append(const C* text, int added) {
    if (text == nullptr) return;
    // The length has to be read before anything is written, because it marks where the added text
    // goes. It also counts the text if writable access had left the length unknown.
    const int used = Length();
    const int64_t needed = static_cast<int64_t>(used) + added + 1;
    // A string without a block has `allocated` 0, and needed is at least 1 even for an empty text,
    // so it gets a buffer here. Example from an empty string with a block of 1: appending 5 chars
    // needs 6, doubling gives 2, so room becomes 6 and is rounded up to 8. The capacity is set to
    // 6, and the next 2 chars fit without a new block.
    if (needed > allocated) {
      // Twice the block, or what the text needs when that is more; the text may lie in the
      // old block, so it is copied before the old block is freed.
      // The small-block allocator hands out whole multiples of 8 bytes: the block uses them.
      int64_t room = 2 * static_cast<int64_t>(allocated);
      if (room * static_cast<int64_t>(sizeof(C)) >= kGrowthSlackFrom) room += kGrowthSlack / static_cast<int64_t>(sizeof(C));
      if (room < needed) room = needed;
      // Works in bytes, then converts back to characters: 5 char16_t are 10 bytes, rounded up to
      // 16, which makes 8 characters.
      room = (room * static_cast<int64_t>(sizeof(C)) + 7) / 8 * 8 / static_cast<int64_t>(sizeof(C));
      // Near the size limit the generous figure is dropped for the exact one. If even that is too
      // large, AllocChars raises the error while the old block is still in place.
      if (room > INT_MAX / static_cast<int64_t>(sizeof(C))) room = needed;
      C* block = AllocChars<C>(room);
      CopyChars(block, buffer, used);
      CopyChars(block + used, text, added);
      block[used + added] = 0;
      // Not done through Adopt, which would set the capacity to the size of the whole block. Here
      // the two must differ.
      FreeChars(buffer, allocated);
      buffer = block;
      allocated = static_cast<int>(room);
    } else {
      CopyChars(buffer + used, text, added);
      buffer[used + added] = 0;
    }
    // The capacity follows the text and not the larger block, so a later Assign from this string
    // does not reserve the spare room as well. A capacity that is already larger stays.
    if (needed >= capacity) capacity = static_cast<int>(needed);
    length = used + added;
  }

  // Inserts before the character at position; a negative position means the start, and one at or
  // past the end appends. Anything but an append builds a new block, which also allows text to
  // point into this string's own buffer. Inserting "XY" at 2 into "abcd" copies "ab", "XY" and
  // "cd", and the capacity becomes at least 4 + 2 + 2 = 8.
  void Insert(const C* text, int position) {
    if (text == nullptr) return;
    const int used = Length();
    if (position >= used) {
      Append(text);
      return;
    }
    if (position < 0) position = 0;
    const int added = Len(text);
    // The built text has room for length + added + 1 characters, so capacity one more.
    const int64_t built = static_cast<int64_t>(used) + added + 2;
    const int64_t newCapacity = capacity < built ? built : capacity;
    C* block = AllocChars<C>(newCapacity);
    CopyChars(block, buffer, position);
    CopyChars(block + position, text, added);
    CopyChars(block + position + added, buffer + position, used - position);
    block[used + added] = 0;
    Adopt(block, static_cast<int>(newCapacity));
    length = used + added;
  }

  // Removes up to count characters from position on. Deleting 3 at position 1 from "abcdef" leaves
  // 3: "a" is copied, then "ef" from index 4, into a block of 5. A call that removes nothing
  // returns early and keeps the buffer and its capacity.
  void Delete(int position, int count) {
    const int used = Length();
    if (count <= 0 || position >= used) return;
    // Only the position is moved; count is not reduced by the part before the start, so Delete(-2,
    // 3) removes the first three characters.
    if (position < 0) position = 0;
    // Compares with the rest of the text instead of adding position and count, so a very large
    // count meaning "to the end" cannot overflow.
    if (count > used - position) count = used - position;
    const int remaining = used - count;
    // Room for remaining + 1 characters: the buffer follows the shorter text down.
    C* block = AllocChars<C>(static_cast<int64_t>(remaining) + 2);
    CopyChars(block, buffer, position);
    CopyChars(block + position, buffer + position + count, used - position - count);
    block[remaining] = 0;
    Adopt(block, remaining + 2);
    length = remaining;
  }

  C* MakeLower() {
    length = -1;  // the caller gets the writable buffer
    if (buffer != nullptr) {
      for (C* p = buffer; *p != 0; ++p) *p = ToLower(*p);
    }
    return buffer;
  }

  C* MakeUpper() {
    // Forgotten for the same reason as in MakeLower: the returned pointer lets the caller shorten
    // the text.
    length = -1;
    if (buffer != nullptr) {
      for (C* p = buffer; *p != 0; ++p) *p = ToUpper(*p);
    }
    return buffer;
  }

  // Works in place and keeps the buffer. A zero in `from` is refused, as it would match only the
  // terminator.
  void Replace(C from, C to) {
    if (buffer == nullptr || from == 0) return;
    if (to == 0) length = -1;  // the first replaced character ends the text
    // With a zero in `to` the loop still runs to the old end, because it tests the character after
    // the one just written. Replacing ',' by zero in "a,b,c" leaves three terminated pieces in the
    // buffer, and the string itself reads "a".
    for (C* p = buffer; *p != 0; ++p) {
      if (*p == from) *p = to;
    }
  }

  int Find(C c) const {
    if (buffer == nullptr || c == 0) return -1;
    for (int i = 0; buffer[i] != 0; ++i) {
      if (buffer[i] == c) return i;
    }
    return -1;
  }

  int ReverseFind(C c) const {
    if (c == 0) return -1;
    // A const method cannot use Length(), which stores its result, so an unknown length is counted
    // here and not kept.
    const int used = length >= 0 ? length : (buffer != nullptr ? Len(buffer) : 0);
    for (int i = used - 1; i >= 0; --i) {
      if (buffer[i] == c) return i;
    }
    return -1;
  }
};

// A new string holding n characters of text, capacity exactly n + 1.
template <class S, class C>
S MakeRange(const C* text, int n) {
  // The int constructor reserves n characters plus the terminator, so the copy below always fits.
  // n must not be negative, and text must have n readable characters.
  S result(n);
  CopyChars(result.GetBuffer(), text, n);
  result.GetBuffer()[n] = 0;
  return result;
}

// A negative position is moved to 0 without shortening count. Position 4 and count 10 on "abcdef"
// give n = 2 and the result "ef"; a position at or past the end gives an empty string.
template <class S, class C>
S Mid(const C* text, int length, int position, int count) {
  if (position < 0) position = 0;
  if (position >= length || count <= 0) return S();
  // The copy holds what lies inside the text; a count reaching past the end reserves no more.
  const int n = count < length - position ? count : length - position;
  return MakeRange<S>(text + position, n);
}

template <class S, class C>
S Left(const C* text, int length, int count) {
  if (count <= 0) return S();
  return MakeRange<S>(text, count < length ? count : length);
}

// The start is counted back from the end: 2 characters of "abcdef" start at 6 - 2 = 4. Limiting n
// to the length first keeps the start from falling before the text.
template <class S, class C>
S Right(const C* text, int length, int count) {
  if (count < 1) return S();
  const int n = count < length ? count : length;
  return MakeRange<S>(text + length - n, n);
}

// UTF-16 to Windows-1252: one byte per character, a surrogate pair being one character.
int NarrowLength(const char16_t* text) {
  // Must recognise surrogate pairs exactly as ConvertToNarrow does, since this count sizes the
  // buffer that function fills. "a", one pair and "b" count as 3 and come out as "a?b".
  int n = 0;
  for (const char16_t* p = text; *p != 0; ++p, ++n) {
    // Reading p[1] stays inside the text, because p is not at the terminator. Half a pair on its
    // own is not skipped and counts as one character.
    if (*p >= 0xD800 && *p <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) ++p;
  }
  return n;
}

// Writes without a limit: out must have room for NarrowLength(text) + 1 bytes.
void ConvertToNarrow(const char16_t* text, char* out) {
  for (const char16_t* p = text; *p != 0; ++p) {
    if (*p >= 0xD800 && *p <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
      *out++ = '?';
      ++p;
    } else {
      *out++ = BLWideToAnsi(*p);
    }
  }
  *out = 0;
}

}  // namespace

// =============================================================================================
// BLString

BLString::BLString() { Core<char>{mBuffer, mCapacity, mAllocated, mLength}.Clear(0); }

// A null text allocates nothing, unlike an empty one, which gets a block holding just the
// terminator.
BLString::BLString(const char* text) {
  if (text != nullptr) Core<char>{mBuffer, mCapacity, mAllocated, mLength}.SetText(text, Len(text));
}

BLString::BLString(const BLString& other) {
  Core<char>{mBuffer, mCapacity, mAllocated, mLength}.Assign(other.mBuffer, other.mCapacity);
}

// Takes over the block and leaves the other string without one: capacity 0, length unknown. Its
// destructor then has nothing to free, and appending to it allocates afresh.
BLString::BLString(BLString&& other) noexcept
    : mBuffer(std::exchange(other.mBuffer, nullptr)),
      mCapacity(std::exchange(other.mCapacity, 0)),
      mAllocated(std::exchange(other.mAllocated, 0)),
      mLength(std::exchange(other.mLength, -1)) {}

BLString::BLString(int reserve) { Core<char>{mBuffer, mCapacity, mAllocated, mLength}.Clear(reserve); }

BLString::BLString(const char16_t* wide) {
  if (wide == nullptr) return;
  // Measures first, so the buffer is large enough before the conversion writes into it.
  Clear(NarrowLength(wide));
  ConvertToNarrow(wide, mBuffer);
  // Left to be counted from the converted bytes when it is next needed.
  mLength = -1;
}

BLString::~BLString() { FreeChars(mBuffer, mAllocated); }

BLString BLString::FromFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  BLString result = FromFormatV(format, args);
  va_end(args);
  return result;
}

BLString BLString::FromFormatV(const char* format, va_list args) {
  // The cast picks the char constructor, since a bare nullptr would fit the char16_t one equally
  // well. The string starts without a block, so none is allocated just to be replaced by the
  // formatted text.
  BLString result(static_cast<const char*>(nullptr));
  result.FormatV(format, args);
  return result;
}

void BLString::Clear(int n) { Core<char>{mBuffer, mCapacity, mAllocated, mLength}.Clear(n); }

// Does not store a counted length, so while it is unknown each call walks the whole text.
int BLString::GetLength() const { return mLength >= 0 ? mLength : Len(mBuffer); }

// Looks at the first character only, so it needs no count even when the length is unknown.
bool BLString::IsEmpty() const { return mCapacity <= 0 || mBuffer == nullptr || mBuffer[0] == 0; }

void BLString::Assign(const BLString& other) {
  if (this != &other) Core<char>{mBuffer, mCapacity, mAllocated, mLength}.Assign(other.mBuffer, other.mCapacity);
}

void BLString::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

// The result is complete before this string's buffer is touched, so the arguments may include this
// string's own text. A null format or a formatting error leaves an empty string.
void BLString::FormatV(const char* format, va_list args) {
  if (format == nullptr) {
    SetText("", 0);
    return;
  }
  // Short results go through a buffer on the stack; longer ones are formatted a second time
  // straight into a buffer of their full length, so nothing is ever cut.
  char local[256];
  va_list again;
  // The first vsnprintf uses up args, so the second pass needs its own copy, taken beforehand.
  va_copy(again, args);
  // Returns the full length even when the output was cut. 255 characters still fit in the local
  // buffer with their terminator; 256 or more take the second pass.
  const int length = std::vsnprintf(local, sizeof local, format, args);
  if (length < 0) {
    SetText("", 0);
  } else if (length < static_cast<int>(sizeof local)) {
    SetText(local, length);
  } else {
    char* block = AllocChars<char>(static_cast<int64_t>(length) + 1);
    std::vsnprintf(block, static_cast<std::size_t>(length) + 1, format, again);
    // Follows the rule of SetText: a text that fits keeps the present buffer and capacity, and the
    // temporary block goes back. Otherwise the block itself becomes the buffer, which saves a
    // copy.
    if (length < mCapacity) {
      CopyChars(mBuffer, block, length + 1);
      FreeChars(block, length + 1);
    } else {
      Core<char>{mBuffer, mCapacity, mAllocated, mLength}.Adopt(block, length + 1);
    }
    // Set last, because Adopt has just marked the length as unknown.
    mLength = length;
  }
  va_end(again);
}

void BLString::Append(const BLString& other) { AppendN(other.GetText(), other.GetLength()); }
// The caller supplies the count, so the text is not measured again and need not end after n
// characters.
void BLString::AppendSlow(const char* text, int n) {
  Core<char>{mBuffer, mCapacity, mAllocated, mLength}.Append(text, n);
}

void BLString::Insert(const BLString& other, int position) {
  Core<char>{mBuffer, mCapacity, mAllocated, mLength}.Insert(other.GetText(), position);
}
void BLString::Insert(const char* text, int position) {
  Core<char>{mBuffer, mCapacity, mAllocated, mLength}.Insert(text, position);
}

void BLString::Delete(int position, int count) {
  Core<char>{mBuffer, mCapacity, mAllocated, mLength}.Delete(position, count);
}

char* BLString::MakeLower() { return Core<char>{mBuffer, mCapacity, mAllocated, mLength}.MakeLower(); }
char* BLString::MakeUpper() { return Core<char>{mBuffer, mCapacity, mAllocated, mLength}.MakeUpper(); }
void BLString::Replace(char from, char to) {
  Core<char>{mBuffer, mCapacity, mAllocated, mLength}.Replace(from, to);
}

int BLString::Find(char c) const {
  // Core holds non-const references, which cannot bind to the members inside a const method. It
  // gets local copies instead, and Find changes none of them.
  char* buffer = mBuffer;
  int capacity = mCapacity;
  int allocated = mAllocated;
  int length = mLength;
  return Core<char>{buffer, capacity, allocated, length}.Find(c);
}

int BLString::ReverseFind(char c) const {
  char* buffer = mBuffer;
  int capacity = mCapacity;
  int allocated = mAllocated;
  int length = mLength;
  return Core<char>{buffer, capacity, allocated, length}.ReverseFind(c);
}

// The leading :: is needed to reach the template, as the plain name would find this method itself.
BLString BLString::Mid(int position, int count) const {
  return ::Mid<BLString>(GetText(), GetLength(), position, count);
}
BLString BLString::Left(int count) const { return ::Left<BLString>(GetText(), GetLength(), count); }
BLString BLString::Right(int count) const { return ::Right<BLString>(GetText(), GetLength(), count); }

// The hash is the first value drawn from a generator made for this call, after the text has been
// mixed into it.
uint32_t BLString::Hash() const {
  BLRandom random(nullptr);
  random.MixString(GetText());
  return random.Next();
}

void BLString::Swap(BLString& other) noexcept {
  std::swap(mBuffer, other.mBuffer);
  std::swap(mCapacity, other.mCapacity);
  std::swap(mAllocated, other.mAllocated);
  std::swap(mLength, other.mLength);
}

BLWString BLString::ToWide() const { return BLWString(GetText()); }

void BLString::SetText(const char* text, int length) {
  Core<char>{mBuffer, mCapacity, mAllocated, mLength}.SetText(text, length);
}

BLString& BLString::operator=(const BLString& other) {
  Assign(other);
  return *this;
}

// Exchanges the contents instead of freeing: the old block moves to the other string and is
// released when that one is cleared or destroyed.
BLString& BLString::operator=(BLString&& other) noexcept {
  Swap(other);
  return *this;
}

BLString& BLString::operator=(const char* text) {
  // Assigning null empties the string but leaves it with a buffer, unlike constructing from null.
  if (text == nullptr) text = "";
  SetText(text, Len(text));
  return *this;
}

// The twelve operators share one case-blind comparison, so ordering and equality agree: "ABC"
// equals "abc", and neither is less than the other.
bool BLString::operator==(const BLString& other) const { return CompareNoCase(GetText(), other.GetText()) == 0; }
bool BLString::operator==(const char* text) const { return CompareNoCase(GetText(), text) == 0; }
bool BLString::operator!=(const BLString& other) const { return CompareNoCase(GetText(), other.GetText()) != 0; }
bool BLString::operator!=(const char* text) const { return CompareNoCase(GetText(), text) != 0; }
bool BLString::operator<(const BLString& other) const { return CompareNoCase(GetText(), other.GetText()) < 0; }
bool BLString::operator<(const char* text) const { return CompareNoCase(GetText(), text) < 0; }
bool BLString::operator<=(const BLString& other) const { return CompareNoCase(GetText(), other.GetText()) <= 0; }
bool BLString::operator<=(const char* text) const { return CompareNoCase(GetText(), text) <= 0; }
bool BLString::operator>(const BLString& other) const { return CompareNoCase(GetText(), other.GetText()) > 0; }
bool BLString::operator>(const char* text) const { return CompareNoCase(GetText(), text) > 0; }
bool BLString::operator>=(const BLString& other) const { return CompareNoCase(GetText(), other.GetText()) >= 0; }
bool BLString::operator>=(const char* text) const { return CompareNoCase(GetText(), text) >= 0; }

BLString BLString::operator+(const char* text) const {
  // The copy also takes over this string's capacity, so room reserved here is there for the
  // append.
  BLString result(*this);
  result.Append(text);
  return result;
}

BLString& BLString::operator+=(const BLString& other) {
  Append(other);
  return *this;
}

BLString operator+(const BLString& a, const BLString& b) {
  BLString result(a);
  result.Append(b);
  return result;
}

// =============================================================================================
// BLWString

BLWString::BLWString() { Core<char16_t>{mBuffer, mCapacity, mAllocated, mLength}.Clear(0); }

BLWString::BLWString(const char16_t* text) {
  if (text != nullptr) Core<char16_t>{mBuffer, mCapacity, mAllocated, mLength}.SetText(text, Len(text));
}

BLWString::BLWString(const BLWString& other) {
  Core<char16_t>{mBuffer, mCapacity, mAllocated, mLength}.Assign(other.mBuffer, other.mCapacity);
}

BLWString::BLWString(BLWString&& other) noexcept
    : mBuffer(std::exchange(other.mBuffer, nullptr)),
      mCapacity(std::exchange(other.mCapacity, 0)),
      mAllocated(std::exchange(other.mAllocated, 0)),
      mLength(std::exchange(other.mLength, -1)) {}

BLWString::BLWString(int reserve) { Core<char16_t>{mBuffer, mCapacity, mAllocated, mLength}.Clear(reserve); }

// Each byte becomes exactly one char16_t, so the length is known before converting and can be
// stored at once, unlike in the opposite direction.
BLWString::BLWString(const char* narrow) {
  if (narrow == nullptr) return;
  const int length = Len(narrow);
  Clear(length);
  for (int i = 0; i < length; ++i) mBuffer[i] = BLAnsiToWide(narrow[i]);
  mBuffer[length] = 0;
  mLength = length;
}

BLWString::~BLWString() { FreeChars(mBuffer, mAllocated); }

void BLWString::Clear(int n) { Core<char16_t>{mBuffer, mCapacity, mAllocated, mLength}.Clear(n); }

int BLWString::GetLength() const { return mLength >= 0 ? mLength : Len(mBuffer); }

bool BLWString::IsEmpty() const { return mCapacity <= 0 || mBuffer == nullptr || mBuffer[0] == 0; }

void BLWString::Assign(const BLWString& other) {
  if (this != &other) Core<char16_t>{mBuffer, mCapacity, mAllocated, mLength}.Assign(other.mBuffer, other.mCapacity);
}

void BLWString::Append(const BLWString& other) {
  // Passes only the pointer, so the other text is counted again. Appending a string to itself
  // works, as the old block is freed only after both parts are copied.
  Core<char16_t>{mBuffer, mCapacity, mAllocated, mLength}.Append(other.GetText());
}
void BLWString::Append(const char16_t* text) {
  Core<char16_t>{mBuffer, mCapacity, mAllocated, mLength}.Append(text);
}

void BLWString::Insert(const BLWString& other, int position) {
  Core<char16_t>{mBuffer, mCapacity, mAllocated, mLength}.Insert(other.GetText(), position);
}
void BLWString::Insert(const char16_t* text, int position) {
  Core<char16_t>{mBuffer, mCapacity, mAllocated, mLength}.Insert(text, position);
}

void BLWString::Delete(int position, int count) {
  Core<char16_t>{mBuffer, mCapacity, mAllocated, mLength}.Delete(position, count);
}

void BLWString::Replace(char16_t from, char16_t to) {
  Core<char16_t>{mBuffer, mCapacity, mAllocated, mLength}.Replace(from, to);
}

// Replaces each character that occurs in set, in place: with the set "/:" and '_', "a/b:c" becomes
// "a_b_c". The set ends at its terminator, so a zero can never be searched for.
void BLWString::ReplaceAny(const char16_t* set, char16_t to) {
  if (mBuffer == nullptr || set == nullptr) return;
  mLength = -1;  // a zero in the set would cut the text
  for (char16_t* p = mBuffer; *p != 0; ++p) {
    for (const char16_t* s = set; *s != 0; ++s) {
      if (*p == *s) {
        *p = to;
        break;
      }
    }
  }
}

int BLWString::Find(char16_t c) const {
  char16_t* buffer = mBuffer;
  int capacity = mCapacity;
  int allocated = mAllocated;
  int length = mLength;
  return Core<char16_t>{buffer, capacity, allocated, length}.Find(c);
}

int BLWString::ReverseFind(char16_t c) const {
  char16_t* buffer = mBuffer;
  int capacity = mCapacity;
  int allocated = mAllocated;
  int length = mLength;
  return Core<char16_t>{buffer, capacity, allocated, length}.ReverseFind(c);
}

BLWString BLWString::Mid(int position, int count) const {
  return ::Mid<BLWString>(GetText(), GetLength(), position, count);
}
BLWString BLWString::Left(int count) const { return ::Left<BLWString>(GetText(), GetLength(), count); }
BLWString BLWString::Right(int count) const { return ::Right<BLWString>(GetText(), GetLength(), count); }

char16_t* BLWString::MakeLower() { return Core<char16_t>{mBuffer, mCapacity, mAllocated, mLength}.MakeLower(); }
char16_t* BLWString::MakeUpper() { return Core<char16_t>{mBuffer, mCapacity, mAllocated, mLength}.MakeUpper(); }

uint32_t BLWString::Hash() const {
  BLRandom random(nullptr);
  random.MixString(GetText());
  return random.Next();
}

// Shortens the text in place and keeps the buffer and capacity, where Delete would allocate a
// smaller block. Trimming '.' from "ab.." takes the length from 4 to 2; a text made only of c ends
// up empty.
void BLWString::TrimTrailing(char16_t c) {
  if (mBuffer == nullptr || c == 0) return;
  int length = GetLength();
  while (length > 0 && mBuffer[length - 1] == c) --length;
  mBuffer[length] = 0;
  mLength = length;
}

// Returns a new string and leaves this one unchanged. The test for a zero c matters: such a search
// would match the terminator and run past the end, while any other c stops there at the latest.
BLWString BLWString::SkipLeading(char16_t c) const {
  const char16_t* text = GetText();
  if (c != 0) {
    while (*text == c) ++text;
  }
  return MakeRange<BLWString>(text, Len(text));
}

BLString BLWString::ToNarrow() const { return BLString(GetText()); }

void BLWString::SetText(const char16_t* text, int length) {
  Core<char16_t>{mBuffer, mCapacity, mAllocated, mLength}.SetText(text, length);
}

BLWString& BLWString::operator=(const BLWString& other) {
  Assign(other);
  return *this;
}

// Swaps the four members, so the other string ends up owning this one's former block.
BLWString& BLWString::operator=(BLWString&& other) noexcept {
  std::swap(mBuffer, other.mBuffer);
  std::swap(mCapacity, other.mCapacity);
  std::swap(mAllocated, other.mAllocated);
  std::swap(mLength, other.mLength);
  return *this;
}

BLWString& BLWString::operator=(const char16_t* text) {
  // As with the narrow class, null counts as an empty text here, and a present buffer is kept.
  if (text == nullptr) text = u"";
  SetText(text, Len(text));
  return *this;
}

bool BLWString::operator==(const BLWString& other) const { return CompareNoCase(GetText(), other.GetText()) == 0; }
bool BLWString::operator==(const char16_t* text) const { return CompareNoCase(GetText(), text) == 0; }
bool BLWString::operator!=(const BLWString& other) const { return CompareNoCase(GetText(), other.GetText()) != 0; }
bool BLWString::operator!=(const char16_t* text) const { return CompareNoCase(GetText(), text) != 0; }
bool BLWString::operator<(const BLWString& other) const { return CompareNoCase(GetText(), other.GetText()) < 0; }
bool BLWString::operator<(const char16_t* text) const { return CompareNoCase(GetText(), text) < 0; }
bool BLWString::operator<=(const BLWString& other) const { return CompareNoCase(GetText(), other.GetText()) <= 0; }
bool BLWString::operator<=(const char16_t* text) const { return CompareNoCase(GetText(), text) <= 0; }
bool BLWString::operator>(const BLWString& other) const { return CompareNoCase(GetText(), other.GetText()) > 0; }
bool BLWString::operator>(const char16_t* text) const { return CompareNoCase(GetText(), text) > 0; }
bool BLWString::operator>=(const BLWString& other) const { return CompareNoCase(GetText(), other.GetText()) >= 0; }
bool BLWString::operator>=(const char16_t* text) const { return CompareNoCase(GetText(), text) >= 0; }

BLWString BLWString::operator+(const char16_t* text) const {
  BLWString result(*this);
  result.Append(text);
  return result;
}

BLWString& BLWString::operator+=(const char16_t* text) {
  Append(text);
  return *this;
}

BLWString& BLWString::operator+=(const BLWString& other) {
  Append(other);
  return *this;
}

BLWString operator+(const BLWString& a, const BLWString& b) {
  BLWString result(a);
  result.Append(b);
  return result;
}
