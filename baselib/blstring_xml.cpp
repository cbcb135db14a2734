// BLXmlString (wide text of the XML document model, engine heap) and BLStringRef.

#include <cstdint>
#include <cstring>
#include <utility>

#include "baselib/blstring.h"
#include "baselib/codepage.h"
#include "baselib/error.h"
#include "baselib/smallalloc.h"
#include "baselib/xml.h"
#include "engine/heap.h"

namespace {

// Buffers of the XML strings. A size whose byte count does not fit in 32 bits cannot be
// allocated and raises "Out of memory" like an exhausted heap.
char16_t* AllocWide(uint64_t count) {
  // The product is taken in 64 bits so that it cannot wrap. The largest count that passes is
  // 2147483647 units (4294967294 bytes), which is why callers may narrow an accepted count to a
  // 32-bit capacity.
  const uint64_t bytes = count * sizeof(char16_t);
  if (count == 0 || bytes > UINT32_MAX) BLThrowOutOfMemory(__FILE__, __LINE__);
  void* block = eng::HeapAlloc(static_cast<std::size_t>(bytes));
  if (block == nullptr) BLThrowOutOfMemory(__FILE__, __LINE__);
  return static_cast<char16_t*>(block);
}

// Case for XML names: the letters A to Z only.
char16_t FoldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 0x20) : c; }

// The character of a unit of a text: UTF-16 as it is, a Windows-1252 byte through the table.
char16_t CharOf(char16_t c, const char16_t*) { return c; }
char16_t CharOf(unsigned char c, const char16_t* table) { return table[c]; }

// Orders by the first differing folded character, else by length: "Ab" against "abc" matches for
// two characters and gives -1. Both sides are compared as UTF-16 values, so a text sorts alike
// whether it is held as bytes or widened. Letters outside A to Z keep their case: U+00C9 and
// U+00E9 differ.
template <class A, class B>
int CompareAsciiNoCase(const A* a, uint32_t lengthA, const B* b, uint32_t lengthB, const char16_t* table) {
  const uint32_t n = lengthA < lengthB ? lengthA : lengthB;
  for (uint32_t i = 0; i < n; ++i) {
    const int ca = FoldAscii(CharOf(a[i], table));
    const int cb = FoldAscii(CharOf(b[i], table));
    if (ca != cb) return ca - cb;
  }
  if (lengthA == lengthB) return 0;
  return lengthA < lengthB ? -1 : 1;
}

}  // namespace

const char16_t* NarrowTable();

// Compares two strings with text ignoring the case of A to Z. A text still held as bytes is
// compared through the code page without being widened: names are compared far more often than
// their characters are asked for.
int BLXmlString::CompareNoCase(const BLXmlString& a, const BLXmlString& b) {
  const char16_t* table = NarrowTable();
  // The bytes are read unsigned, as a signed char from 0x80 up would be a negative index. Each
  // cast pointer is used only when its string is narrow.
  const auto* bytesA = reinterpret_cast<const unsigned char*>(a.mBuffer);
  const auto* bytesB = reinterpret_cast<const unsigned char*>(b.mBuffer);
  if (a.IsNarrow()) {
    return b.IsNarrow() ? CompareAsciiNoCase(bytesA, a.mLength, bytesB, b.mLength, table)
                        : CompareAsciiNoCase(bytesA, a.mLength, b.mBuffer, b.mLength, table);
  }
  return b.IsNarrow() ? CompareAsciiNoCase(a.mBuffer, a.mLength, bytesB, b.mLength, table)
                      : CompareAsciiNoCase(a.mBuffer, a.mLength, b.mBuffer, b.mLength, table);
}

namespace {

}  // namespace

// =============================================================================================
// BLXmlString

BLXmlString::BLXmlString(const char* narrow) { AssignNarrow(narrow); }

BLXmlString::BLXmlString(const char16_t* wide) { AssignWide(wide); }

BLXmlString::BLXmlString(const BLXmlString& other) { Assign(other); }

// Takes the buffer whatever its kind and leaves the source empty, so that only one of the two can
// free it.
BLXmlString::BLXmlString(BLXmlString&& other) noexcept
    : mBuffer(std::exchange(other.mBuffer, nullptr)),
      mCapacity(std::exchange(other.mCapacity, 0)),
      mLength(std::exchange(other.mLength, 0)) {}

BLXmlString::~BLXmlString() { Release(); }

BLXmlString& BLXmlString::operator=(const BLXmlString& other) {
  Assign(other);
  return *this;
}

// Swaps instead of freeing: the old text passes to `other` and lives until that object is changed
// or destroyed. Moving a string to itself leaves it as it was.
BLXmlString& BLXmlString::operator=(BLXmlString&& other) noexcept {
  std::swap(mBuffer, other.mBuffer);
  std::swap(mCapacity, other.mCapacity);
  std::swap(mLength, other.mLength);
  return *this;
}

// mCapacity tells who owns the buffer: 0 means a borrowed text or none, kNarrow means bytes that
// are not owned, and another value means a heap block of that many units. The members are left as
// they are, so the caller must set them afterwards.
void BLXmlString::FreeBuffer() {
  if (mCapacity != 0 && mCapacity != kNarrow) eng::HeapFree(mBuffer);
}

void BLXmlString::Release() {
  FreeBuffer();
  mBuffer = nullptr;
  mCapacity = 0;
  mLength = 0;
}

// Changes the storage, not the text, which is why it can be const. The string must be narrow,
// since mBuffer is read as bytes. One byte becomes one unit, so mLength stays valid. The old bytes
// are not freed, as the string never owned them.
void BLXmlString::Widen() const {
  const auto* bytes = reinterpret_cast<const unsigned char*>(mBuffer);
  BLXmlArena* arena = BLXmlArena::OfText(bytes);
  const std::size_t count = static_cast<std::size_t>(mLength) + 1;
  auto* wide = static_cast<char16_t*>(arena->Allocate(count * sizeof(char16_t)));
  uint32_t capacity = 0;  // borrowed from the arena
  if (wide == nullptr) {
    // On the heap instead: the tree must then be visited before its arena goes.
    wide = AllocWide(count);
    // A capacity other than 0 makes FreeBuffer return this block to the heap later.
    capacity = mLength + 1;
    arena->Touch();
  }
  const char16_t* table = NarrowTable();
  for (uint32_t i = 0; i < mLength; ++i) wide[i] = table[bytes[i]];
  wide[mLength] = 0;
  mBuffer = wide;
  mCapacity = capacity;
}

int BLXmlString::Find(char16_t c, int start) const {
  if (IsNarrow()) Widen();
  const uint32_t length = GetLength();
  if (start < 0 || static_cast<uint32_t>(start) >= length) return -1;
  for (uint32_t i = static_cast<uint32_t>(start); i < length; ++i) {
    if (mBuffer[i] == c) return static_cast<int>(i);
  }
  return -1;
}

// A string without text equals nothing, not even another one without text. Lengths can be compared
// across the narrow and wide forms because a byte becomes exactly one unit.
bool BLXmlString::EqualsNoCase(const BLXmlString& other) const {
  if (!HasText() || !other.HasText() || mLength != other.mLength) return false;
  if (mBuffer == other.mBuffer) return true;  // names read by one parse share their texts
  return CompareNoCase(*this, other) == 0;
}

// When either side has no text, both this and LessNoCase give false, so two false answers do not
// prove that the texts are equal.
bool BLXmlString::GreaterNoCase(const BLXmlString& other) const {
  if (!HasText() || !other.HasText()) return false;
  return CompareNoCase(*this, other) > 0;
}

bool BLXmlString::LessNoCase(const BLXmlString& other) const {
  if (!HasText() || !other.HasText()) return false;
  return CompareNoCase(*this, other) < 0;
}

// `text` may point into this string's own buffer. A borrowed text has capacity 0, so it fails the
// size test below and is replaced by a new block, never written over.
void BLXmlString::SetText(const char16_t* text, uint32_t length) {
  if (text == nullptr || length == 0) {
    Release();
    return;
  }
  if (IsNarrow()) Release();  // the bytes shown are not written
  // Strictly less leaves room for the terminator: a capacity of 8 takes 7 units in place, while 8
  // units get a new block of 9.
  if (length < mCapacity) {
    std::memmove(mBuffer, text, static_cast<std::size_t>(length) * sizeof(char16_t));
  } else {
    // The old buffer is freed only after the copy, since `text` may lie in it. A length of
    // UINT32_MAX is rejected here, before length + 1 below could wrap to 0.
    char16_t* block = AllocWide(static_cast<uint64_t>(length) + 1);
    std::memcpy(block, text, static_cast<std::size_t>(length) * sizeof(char16_t));
    FreeBuffer();
    mBuffer = block;
    mCapacity = length + 1;
  }
  mLength = length;
  mBuffer[length] = 0;
}

void BLXmlString::AssignNarrow(const char* narrow) {
  if (narrow == nullptr || *narrow == 0) {
    Release();
    return;
  }
  const std::size_t length = std::strlen(narrow);
  if (length >= UINT32_MAX) BLThrowOutOfMemory(__FILE__, __LINE__);
  // Filled before the old text is released, so a failed allocation leaves the string unchanged.
  // "abc" gives length 3 and capacity 4.
  char16_t* block = AllocWide(static_cast<uint64_t>(length) + 1);
  for (std::size_t i = 0; i < length; ++i) block[i] = BLAnsiToWide(narrow[i]);
  block[length] = 0;
  Release();
  mBuffer = block;
  mCapacity = static_cast<uint32_t>(length + 1);
  mLength = static_cast<uint32_t>(length);
}

void BLXmlString::AssignWide(const char16_t* wide) {
  const std::size_t length = BLWideLength(wide);
  if (length >= UINT32_MAX) BLThrowOutOfMemory(__FILE__, __LINE__);
  SetText(wide, static_cast<uint32_t>(length));
}

void BLXmlString::Assign(const BLXmlString& other) {
  if (this == &other) return;
  if (!other.HasText()) {
    Release();
    return;
  }
  SetText(other.GetText(), other.GetLength());
}

// `capacity` counts units including the terminator and must exceed the current length. A new block
// is always taken, which is also how a borrowed text becomes a writable one.
void BLXmlString::Grow(uint64_t capacity) {
  if (IsNarrow()) Widen();
  char16_t* block = AllocWide(capacity);
  const uint32_t length = GetLength();
  if (length > 0) std::memcpy(block, mBuffer, static_cast<std::size_t>(length) * sizeof(char16_t));
  block[length] = 0;
  FreeBuffer();
  mBuffer = block;
  mCapacity = static_cast<uint32_t>(capacity);
  mLength = length;
}

void BLXmlString::AppendN(const char16_t* text, uint32_t n) {
  if (text == nullptr) return;
  if (IsNarrow()) Widen();
  const uint32_t length = GetLength();
  // Leaves room for the terminator and one spare unit. Length 3 plus 4 new units needs 9, so a
  // smaller buffer is replaced by one of 18. A borrowed text, at capacity 0, is always replaced.
  const uint64_t needed = static_cast<uint64_t>(length) + n + 2;
  if (mCapacity < needed) {
    // The new characters may lie in the old buffer: copy them before it is freed.
    char16_t* block = AllocWide(needed * 2);
    if (length > 0) std::memcpy(block, mBuffer, static_cast<std::size_t>(length) * sizeof(char16_t));
    if (n > 0) std::memcpy(block + length, text, static_cast<std::size_t>(n) * sizeof(char16_t));
    FreeBuffer();
    mBuffer = block;
    mCapacity = static_cast<uint32_t>(needed * 2);
  } else if (n > 0) {
    std::memmove(mBuffer + length, text, static_cast<std::size_t>(n) * sizeof(char16_t));
  }
  mLength = length + n;
  mBuffer[mLength] = 0;
}

void BLXmlString::Append(const char16_t* text) {
  const std::size_t n = BLWideLength(text);
  if (n >= UINT32_MAX) BLThrowOutOfMemory(__FILE__, __LINE__);
  AppendN(text, static_cast<uint32_t>(n));
}

void BLXmlString::Append(const BLXmlString& other) {
  const uint32_t added = other.GetLength();
  if (added == 0) return;
  if (IsNarrow()) Widen();
  if (other.IsNarrow()) other.Widen();
  const uint32_t length = GetLength();
  const uint64_t sum = static_cast<uint64_t>(length) + added;
  if (mCapacity < sum + 1) {
    // Grow first: when `other` is this string, its text moves with the buffer.
    Grow(sum * 2);
  }
  // other.mBuffer is read only now, after a possible Grow. Appending "abc" to itself in a full
  // buffer gives a sum of 6 and a block of 12, then copies the first 3 units to offset 3.
  std::memmove(mBuffer + length, other.mBuffer, static_cast<std::size_t>(added) * sizeof(char16_t));
  mLength = static_cast<uint32_t>(sum);
  mBuffer[mLength] = 0;
}

void BLXmlString::AppendNarrow(const char* narrow) {
  const BLXmlString converted(narrow);
  Append(converted);
}

void BLXmlString::AppendChar(char16_t c) {
  if (IsNarrow()) Widen();
  if (mBuffer == nullptr) {
    // Two units hold the character and the terminator.
    Grow(2);
  } else if (static_cast<uint64_t>(mLength) + 1 >= mCapacity) {
    // A borrowed text (capacity 0) moves into a buffer of its own first.
    const uint64_t doubled = static_cast<uint64_t>(mCapacity) * 2;
    // Capacity 2 with length 1 doubles to 4. A borrowed text of length 5 doubles to 0, which is
    // too small, so it gets 2 * 6 = 12 units.
    Grow(doubled > static_cast<uint64_t>(mLength) + 1 ? doubled : 2 * (static_cast<uint64_t>(mLength) + 1));
  }
  mBuffer[mLength++] = c;
  mBuffer[mLength] = 0;
}

// Discards the current text. `n` includes the terminator: after Reserve(16), SetText can store 15
// units without a new block. Reserve(0) leaves no buffer at all.
void BLXmlString::Reserve(uint32_t n) {
  Release();
  if (n == 0) return;
  mBuffer = AllocWide(n);
  mCapacity = n;
  mLength = 0;
  mBuffer[0] = 0;
}

// =============================================================================================
// BLStringRef

BLStringRef::BLStringRef(const BLStringRef& other) {
  // An owned text is duplicated and a borrowed one is shared, so a copy of a borrowing reference
  // needs the same text to outlive it too.
  if (other.mOwned) {
    SetCopy(other.mText);
  } else {
    SetBorrowed(other.mText);
  }
}

BLStringRef::BLStringRef(BLStringRef&& other) noexcept
    : mText(std::exchange(other.mText, nullptr)), mOwned(std::exchange(other.mOwned, false)) {}

BLStringRef::~BLStringRef() { Release(); }

BLStringRef& BLStringRef::operator=(const BLStringRef& other) {
  if (this == &other) return *this;
  if (other.mOwned) {
    SetCopy(other.mText);
  } else {
    // When `other` borrows the very text owned here, SetBorrowed keeps it owned and the assignment
    // changes nothing.
    SetBorrowed(other.mText);
  }
  return *this;
}

BLStringRef& BLStringRef::operator=(BLStringRef&& other) noexcept {
  std::swap(mText, other.mText);
  std::swap(mOwned, other.mOwned);
  return *this;
}

const char* BLStringRef::SetCopy(const char* text) {
  if (text == nullptr) {
    Release();
    return nullptr;
  }
  const std::size_t size = std::strlen(text) + 1;
  if (size > static_cast<std::size_t>(INT32_MAX)) BLThrowOutOfMemory(__FILE__, __LINE__);
  // Copy before releasing: the new text may be the one owned now.
  char* copy = static_cast<char*>(BLSmallAlloc(static_cast<int>(size)));
  if (copy == nullptr) BLThrowOutOfMemory(__FILE__, __LINE__);
  std::memcpy(copy, text, size);
  Release();
  mText = copy;
  mOwned = true;
  return copy;
}

void BLStringRef::SetBorrowed(const char* text) {
  if (text == mText && !mOwned) return;
  if (text == mText && text != nullptr) {
    // Borrowing the text it owns: the text stays, still owned, rather than being freed under
    // the pointer kept.
    return;
  }
  Release();
  mText = text;
  mOwned = false;
}

void BLStringRef::Release() {
  if (mOwned && mText != nullptr) {
    // The size is measured again and must match the one allocated in SetCopy, so an owned text
    // must not change its length.
    BLSmallFree(const_cast<char*>(mText), static_cast<int>(std::strlen(mText) + 1));
  }
  mText = nullptr;
  mOwned = false;
}

// A null text on either side counts as empty, so a reference without text equals "". Case follows
// the Windows-1252 table here: the bytes 0xC4 and 0xE4 are equal, unlike in BLXmlString.
bool BLStringRef::operator==(const char* text) const { return BLAnsiCompareNoCase(mText, text) == 0; }
bool BLStringRef::operator!=(const char* text) const { return BLAnsiCompareNoCase(mText, text) != 0; }
bool BLStringRef::operator<(const char* text) const { return BLAnsiCompareNoCase(mText, text) < 0; }
bool BLStringRef::operator>(const char* text) const { return BLAnsiCompareNoCase(mText, text) > 0; }
bool BLStringRef::operator<=(const char* text) const { return BLAnsiCompareNoCase(mText, text) <= 0; }
bool BLStringRef::operator>=(const char* text) const { return BLAnsiCompareNoCase(mText, text) >= 0; }
