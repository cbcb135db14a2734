// The base library's string classes, used everywhere in place of standard strings:
//
//  BLString     8-bit text in Windows-1252 (buffer from the small-block allocator)
//  BLWString    UTF-16 text of char16_t (buffer from the small-block allocator)
//  BLXmlString  the growable wide string of the XML document model (engine heap)
//  BLStringRef  a C-string holder that borrows or owns its text
//
// Every comparison between strings ignores case (rules in baselib/codepage.h); hashing works on
// the exact characters. Conversions between the two widths use the fixed Windows-1252 table of
// baselib/codepage.h; a UTF-16 character without a byte becomes '?'.
//
// Buffer and capacity. The length is the position of the first zero (the string remembers it
// between its own operations and counts again after the buffer was handed out for writing). The
// capacity counts the terminator and is at least length + 1 whenever a buffer exists. A string
// made from a null pointer has no buffer and capacity 0 and behaves as the empty string (its
// GetText() and const char* conversion give ""; GetBuffer() gives null). The capacity (what
// GetCapacity answers and what the rules below read) follows these rules:
//  - construction from text, FromFormat, Left, Right, Mid and conversions: exactly length + 1;
//  - reserving construction from n, Clear(n): n + 1;
//  - Append: the capacity becomes exactly length + appended + 1 whenever that is at least the
//    capacity; the block behind it grows geometrically, so appending is linear overall;
//  - Insert before the end: at least length + inserted + 2;
//  - Delete: exactly remaining length + 2 (deleting shrinks the buffer);
//  - Assign, Format and assignment from text keep the buffer when the text fits and otherwise
//    reallocate (Assign to the source's capacity, Format and text assignment to length + 1).
// A failed allocation raises BLError "Out of memory" (code 1).
//
// Formatting is printf-style and has no length limit; it uses no shared buffer, so it is safe
// on several threads (each string still belongs to one thread). Narrow formats follow the C
// library's printf and are checked by the compiler; pass wide text converted (ToNarrow()).
//
// Wide formats (BLWString::Format, BLWString::FromFormat) take a char16_t format and use the
// conventions of the wide printf of the platform the data was written on:
//   %s  %ls  %ws   a wide string (const char16_t*)
//   %S  %hs        a narrow string (const char*), converted through Windows-1252
//   %c  %lc  %wc   a wide character (char16_t, passed as int)
//   %C  %hc        a narrow character (char, passed as int), converted through Windows-1252
// Width, precision and the '-' flag apply to strings and characters in UTF-16 units; a null
// string prints "(null)". Numbers (d i u o x X e E f F g G a A p, with hh h l ll L z j t) and
// "%%" behave as in printf. "%n" consumes its argument and writes nothing; any other conversion
// is copied to the output as written.
#pragma once

#include <concepts>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>

class BLWString;

class BLString {
 public:
  // Buffer of 1 character, empty text.
  BLString();
  // Buffer of exactly length + 1 characters; a null pointer gives the string without buffer.
  BLString(const char* text);  // NOLINT(google-explicit-constructor): text converts implicitly
  BLString(const BLString& other);
  BLString(BLString&& other) noexcept;
  // Empty text with room for n characters (capacity n + 1).
  explicit BLString(int reserve);
  // Converts UTF-16 text through Windows-1252; a null pointer gives the string without buffer.
  explicit BLString(const char16_t* wide);
  ~BLString();

  // New string formatted printf-style, capacity exactly length + 1.
  [[gnu::format(printf, 1, 2)]] static BLString FromFormat(const char* format, ...);
  [[gnu::format(printf, 1, 0)]] static BLString FromFormatV(const char* format, va_list args);

  // Drops the text and allocates exactly n + 1 characters; the text becomes empty.
  void Clear(int n = 0);
  int GetLength() const;
  int GetCapacity() const { return mCapacity; }
  // True when there is no buffer or the first character is zero.
  bool IsEmpty() const;
  // Copies another string (nothing when it is this one); reallocates to the other's capacity
  // only when this capacity is smaller.
  void Assign(const BLString& other);
  // printf into this string: keeps the buffer when the text is shorter than the capacity,
  // otherwise reallocates to length + 1. Never shrinks.
  [[gnu::format(printf, 2, 3)]] void Format(const char* format, ...);
  [[gnu::format(printf, 2, 0)]] void FormatV(const char* format, va_list args);
  // Appends; a null pointer changes nothing.
  void Append(const BLString& other);
  void Append(const char* text) { AppendN(text, text != nullptr ? static_cast<int>(std::strlen(text)) : 0); }
  // Inserts before `position`; at or past the length it appends. Null text changes nothing.
  void Insert(const BLString& other, int position);
  void Insert(const char* text, int position);
  // Removes up to `count` characters from `position`; nothing for a count of 0 or less or a
  // position at or past the length.
  void Delete(int position, int count);
  // Change case in place (Windows-1252 rules); return the buffer.
  char* MakeLower();
  char* MakeUpper();
  // Replaces every occurrence of one character by another.
  void Replace(char from, char to);
  // Index of the first / last occurrence in the text, -1 when absent.
  int Find(char c) const;
  int ReverseFind(char c) const;
  // Substrings; positions and counts outside the text give the empty string.
  BLString Mid(int position, int count) const;
  BLString Left(int count) const;
  BLString Right(int count) const;
  // 32-bit hash of the exact characters (BLRandom with the default table).
  uint32_t Hash() const;
  // Exchanges buffers with another string.
  void Swap(BLString& other) noexcept;
  // The text as UTF-16.
  BLWString ToWide() const;

  BLString& operator=(const BLString& other);
  BLString& operator=(BLString&& other) noexcept;
  // Keeps the buffer when the text fits, else reallocates to length + 1; null gives "".
  BLString& operator=(const char* text);

  // Comparisons ignore case; this string is the left operand; null text counts as "".
  bool operator==(const BLString& other) const;
  bool operator==(const char* text) const;
  bool operator!=(const BLString& other) const;
  bool operator!=(const char* text) const;
  bool operator<(const BLString& other) const;
  bool operator<(const char* text) const;
  bool operator<=(const BLString& other) const;
  bool operator<=(const char* text) const;
  bool operator>(const BLString& other) const;
  bool operator>(const char* text) const;
  bool operator>=(const BLString& other) const;
  bool operator>=(const char* text) const;

  operator const char*() const { return GetText(); }  // NOLINT(google-explicit-constructor)
  // The writable buffer; null for the string without buffer.
  char* GetBuffer() {
    mLength = -1;  // the caller may change the text
    return mBuffer;
  }
  const char* GetText() const { return mBuffer != nullptr ? mBuffer : ""; }

  BLString operator+(const char* text) const;
  BLString& operator+=(const char* text) {
    Append(text);
    return *this;
  }
  BLString& operator+=(const BLString& other);

  // No bounds check.
  template <std::integral I>
  char operator[](I index) const {
    return GetText()[index];
  }
  template <std::integral I>
  char& operator[](I index) {
    mLength = -1;
    return mBuffer[index];
  }

 private:
  void SetText(const char* text, int length);
  void Reallocate(int capacity);
  // Appends n characters of a text (null: nothing). While the length is known and the block
  // has room, in place; the capacity follows the rule (length + 1 once it reaches it).
  void AppendN(const char* text, int n) {
    // The members are read once and written once: the characters written could otherwise be
    // taken to change them, and each would be read again after every write.
    const int length = mLength;
    if (text != nullptr && length >= 0 && n < mAllocated - length) {
      char* buffer = mBuffer;
      const int end = length + n;
      std::memmove(buffer + length, text, static_cast<std::size_t>(n));
      buffer[end] = 0;
      mLength = end;
      if (end + 1 > mCapacity) mCapacity = end + 1;
      return;
    }
    AppendSlow(text, n);
  }
  void AppendSlow(const char* text, int n);

  char* mBuffer = nullptr;
  int mCapacity = 0;
  int mAllocated = 0;  // size of the block, at least the capacity (appending grows it ahead)
  int mLength = -1;    // length of the text while known, else -1
};

// New string: the first operand's text followed by the second's.
BLString operator+(const BLString& a, const BLString& b);

class BLWString {
 public:
  BLWString();
  BLWString(const char16_t* text);  // NOLINT(google-explicit-constructor)
  BLWString(const BLWString& other);
  BLWString(BLWString&& other) noexcept;
  explicit BLWString(int reserve);
  // Converts Windows-1252 text; a null pointer gives the string without buffer.
  explicit BLWString(const char* narrow);
  ~BLWString();

  // Wide formatting: see the conventions at the top of this file.
  static BLWString FromFormat(const char16_t* format, ...);
  static BLWString FromFormatV(const char16_t* format, va_list args);

  void Clear(int n = 0);
  int GetLength() const;
  int GetCapacity() const { return mCapacity; }
  bool IsEmpty() const;
  void Assign(const BLWString& other);
  void Format(const char16_t* format, ...);
  void FormatV(const char16_t* format, va_list args);
  void Append(const BLWString& other);
  void Append(const char16_t* text);
  void Insert(const BLWString& other, int position);
  void Insert(const char16_t* text, int position);
  void Delete(int position, int count);
  void Replace(char16_t from, char16_t to);
  // Replaces every character that occurs in the zero-terminated set.
  void ReplaceAny(const char16_t* set, char16_t to);
  int Find(char16_t c) const;
  int ReverseFind(char16_t c) const;
  BLWString Mid(int position, int count) const;
  BLWString Left(int count) const;
  BLWString Right(int count) const;
  char16_t* MakeLower();
  char16_t* MakeUpper();
  uint32_t Hash() const;
  // Removes every trailing occurrence of the character in place.
  void TrimTrailing(char16_t c);
  // New string without the leading occurrences of the character.
  BLWString SkipLeading(char16_t c) const;
  // The text as Windows-1252; characters without a byte become '?'.
  BLString ToNarrow() const;

  BLWString& operator=(const BLWString& other);
  BLWString& operator=(BLWString&& other) noexcept;
  BLWString& operator=(const char16_t* text);

  bool operator==(const BLWString& other) const;
  bool operator==(const char16_t* text) const;
  bool operator!=(const BLWString& other) const;
  bool operator!=(const char16_t* text) const;
  bool operator<(const BLWString& other) const;
  bool operator<(const char16_t* text) const;
  bool operator<=(const BLWString& other) const;
  bool operator<=(const char16_t* text) const;
  bool operator>(const BLWString& other) const;
  bool operator>(const char16_t* text) const;
  bool operator>=(const BLWString& other) const;
  bool operator>=(const char16_t* text) const;

  operator const char16_t*() const { return GetText(); }  // NOLINT(google-explicit-constructor)
  char16_t* GetBuffer() {
    mLength = -1;  // the caller may change the text
    return mBuffer;
  }
  const char16_t* GetText() const { return mBuffer != nullptr ? mBuffer : u""; }

  BLWString operator+(const char16_t* text) const;
  BLWString& operator+=(const char16_t* text);
  BLWString& operator+=(const BLWString& other);

  template <std::integral I>
  char16_t operator[](I index) const {
    return GetText()[index];
  }
  template <std::integral I>
  char16_t& operator[](I index) {
    mLength = -1;
    return mBuffer[index];
  }

 private:
  void SetText(const char16_t* text, int length);
  void Reallocate(int capacity);

  char16_t* mBuffer = nullptr;
  int mCapacity = 0;
  int mAllocated = 0;  // size of the block, at least the capacity (appending grows it ahead)
  int mLength = -1;    // length of the text while known, else -1
};

BLWString operator+(const BLWString& a, const BLWString& b);

// Growable UTF-16 string of the XML document model, on the engine heap. Without a buffer there
// is no text (distinct from an empty text with a buffer); a parsed document's strings may borrow
// their texts from its arena (see Borrow). Case is ignored for the letters A to Z only, as XML
// names are compared.
class BLXmlString {
 public:
  BLXmlString() = default;
  // Converts Windows-1252 text; one character per byte.
  explicit BLXmlString(const char* narrow);
  explicit BLXmlString(const char16_t* wide);
  BLXmlString(const BLXmlString& other);
  BLXmlString(BLXmlString&& other) noexcept;
  ~BLXmlString();

  BLXmlString& operator=(const BLXmlString& other);
  BLXmlString& operator=(BLXmlString&& other) noexcept;

  // Characters in use; 0 when there is no text.
  uint32_t GetLength() const { return mBuffer != nullptr ? mLength : 0; }
  uint32_t GetCapacity() const { return mCapacity == kNarrow ? 0 : mCapacity; }
  bool HasText() const { return mBuffer != nullptr; }
  // The text; "" when there is none.
  const char16_t* GetText() const {
    if (mCapacity == kNarrow) [[unlikely]]
      Widen();
    return mBuffer != nullptr ? mBuffer : u"";
  }

  // Index of the character at or after `start`; -1 when start is not below the length (a
  // negative start included) or the character is absent.
  int Find(char16_t c, int start) const;
  // True only when both have text, the lengths are equal and the texts match ignoring case.
  bool EqualsNoCase(const BLXmlString& other) const;
  // Ordering ignoring case; false when either has no text.
  bool GreaterNoCase(const BLXmlString& other) const;
  bool LessNoCase(const BLXmlString& other) const;

  // Replace the text; null or empty text leaves the string without text.
  void AssignNarrow(const char* narrow);
  void AssignWide(const char16_t* wide);
  void Assign(const BLXmlString& other);

  // Appends n characters: when the capacity is below length + n + 2 the buffer is reallocated
  // to 2 * (length + n + 2). A null text changes nothing.
  void AppendN(const char16_t* text, uint32_t n);
  void Append(const char16_t* text);
  // Appends another string: when the capacity is below the sum of both lengths + 1 the buffer
  // is reallocated to twice that sum.
  void Append(const BLXmlString& other);
  // Appends Windows-1252 text, converted first.
  void AppendNarrow(const char* narrow);
  // Appends one character: when length + 1 reaches the capacity the buffer is reallocated to
  // twice the capacity; a string without text gets a buffer of 2 characters.
  void AppendChar(char16_t c);
  // Drops the text and allocates a buffer of n characters (none for n = 0).
  void Reserve(uint32_t n);
  // Frees the buffer; the string has no text.
  void Release();

  // For the XML reader: shows `length` characters (length > 0) of a terminated text that
  // belongs to a document's arena, which outlives the string; several strings may show the
  // same text. The string never writes or frees such a text (its capacity is 0 while it shows
  // one): any change first moves the text into a buffer of its own.
  void Borrow(const char16_t* text, uint32_t length) {
    if (mCapacity != 0 && mCapacity != kNarrow) FreeBuffer();
    mBuffer = const_cast<char16_t*>(text);  // never written: a capacity of 0 reallocates first
    mCapacity = 0;
    mLength = length;
  }
  bool IsBorrowed() const { return mBuffer != nullptr && (mCapacity == 0 || mCapacity == kNarrow); }
  // For the XML reader: shows `length` Windows-1252 bytes (length > 0) in a document's arena (a
  // BLXmlArena, found from the text's address with BLXmlArena::OfText; the bytes need no
  // terminator, and may be part of the file the document was read from). The text is widened
  // into the same arena the first time its characters are asked for (GetText or any change);
  // comparisons read the bytes as they are. Until then it costs one byte a character.
  void BorrowNarrow(const unsigned char* text, uint32_t length) {
    if (mCapacity != 0 && mCapacity != kNarrow) FreeBuffer();
    // Never read as characters: every reader widens first.
    mBuffer = reinterpret_cast<char16_t*>(const_cast<unsigned char*>(text));
    mCapacity = kNarrow;
    mLength = length;
  }
  // Whether the text is still held as bytes.
  bool IsNarrow() const { return mCapacity == kNarrow; }
  // The bytes of a text held as bytes (GetLength of them, not terminated); null otherwise.
  const unsigned char* NarrowBytes() const {
    return IsNarrow() ? reinterpret_cast<const unsigned char*>(mBuffer) : nullptr;
  }

 private:
  static constexpr uint32_t kNarrow = UINT32_MAX;  // the capacity of a text held as bytes

  // Replaces bytes shown by BorrowNarrow with their characters (a text of the arena borrowed).
  void Widen() const;
  // Ordering of two strings with text, ignoring the case of A to Z.
  static int CompareNoCase(const BLXmlString& a, const BLXmlString& b);
  // Moves the text into a new buffer of `capacity` characters (capacity > length).
  void Grow(uint64_t capacity);
  void SetText(const char16_t* text, uint32_t length);
  // Frees the buffer unless it is borrowed.
  void FreeBuffer();

  // Widening a text held as bytes changes the first two without changing the text.
  mutable char16_t* mBuffer = nullptr;
  mutable uint32_t mCapacity = 0;  // 0 with a buffer: the text is borrowed; kNarrow: bytes
  uint32_t mLength = 0;
};

// A C string that is either borrowed (the caller keeps it alive) or owned (a copy held in the
// small-block allocator, freed on release). Copying an owning reference copies the text.
class BLStringRef {
 public:
  BLStringRef() = default;
  BLStringRef(const BLStringRef& other);
  BLStringRef(BLStringRef&& other) noexcept;
  ~BLStringRef();
  BLStringRef& operator=(const BLStringRef& other);
  BLStringRef& operator=(BLStringRef&& other) noexcept;

  // Frees an owned text, copies the new one and owns the copy; returns it (null for null).
  const char* SetCopy(const char* text);
  // Frees an owned text and keeps the given pointer without owning it. Given the text it owns,
  // it keeps that text owned (freeing it would leave the pointer dangling).
  void SetBorrowed(const char* text);
  // Frees an owned text; the reference is then empty (null, not owned).
  void Release();

  const char* GetText() const { return mText; }
  bool IsOwned() const { return mOwned; }

  // Comparisons against a C string, ignoring case; null counts as "".
  bool operator==(const char* text) const;
  bool operator!=(const char* text) const;
  bool operator<(const char* text) const;
  bool operator>(const char* text) const;
  bool operator<=(const char* text) const;
  bool operator>=(const char* text) const;

 private:
  const char* mText = nullptr;
  bool mOwned = false;
};
