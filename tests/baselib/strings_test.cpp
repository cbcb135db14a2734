/*
 * Exercises the narrow, wide, XML and reference string types through their public calls, checking
 * the resulting text and, where a growth rule applies, the exact capacity too. Table-driven cases
 * pass plain structs through gtest parameters; each struct has a PrintTo, so a failing row shows
 * its inputs. Many narrow cases are repeated on the wide type by converting the same text with
 * ToWide, so one table covers both. Capacities count the terminating zero, and null input is a
 * case of its own beside the empty string. Several groups pass a string its own buffer as the
 * source, which only works if the old text is read before it is overwritten or freed.
 */
#include "baselib/blstring.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>

#include "baselib/codepage.h"
#include "baselib/error.h"
#include "baselib/random.h"

namespace {

// Copies into a std::u16string so that EXPECT_EQ compares characters; comparing two char16_t
// pointers would compare addresses. The copy ends at the first zero unit.
std::u16string W(const BLWString& s) { return s.GetText(); }

// Printable form of a test text for case names: ASCII as it is, other bytes as \xNN.
std::string Escape(const char* text) {
  // Null gives the bare word without quotes, so it can't be confused with a text that reads
  // "null".
  if (text == nullptr) return "null";
  std::string out = "\"";
  for (const char* p = text; *p != 0; ++p) {
    // Where char is signed, 0xE4 is -28 and %02X would print it as FFFFFFE4. The unsigned value
    // gives \xE4, four characters plus the zero, which fits into hex.
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out + "\"";
}

// A narrow string with a given text and capacity (capacity > length).
BLString WithCapacity(const char* text, int capacity) {
  // The int constructor reserves that many characters plus the terminator, hence the minus one:
  // capacity 20 comes from BLString(19). The assignment below then keeps this buffer because the
  // text is shorter than the capacity. Constructing from the text directly would give length + 1
  // instead.
  BLString s(capacity - 1);
  s = text;
  return s;
}

// Keeps BLError report lines off the test output while a failure is provoked.
class QuietErrors : public ::testing::Test {
 protected:
  void SetUp() override {
    BLSetErrorReport([](const char*) {});
  }
  // gtest runs TearDown after a failed assertion as well, so the silent reporter doesn't stay
  // installed for the tests that follow.
  void TearDown() override { BLSetErrorReport(nullptr); }
};

// ---------------------------------------------------------------------------------------------
// Construction, copies and moves

TEST(BLStringConstruction, CapacitiesFollowTheTextExactly) {
  // Even the empty string reports capacity 1, for its terminator. Capacity 0 is kept for a string
  // built from null, which has no buffer at all.
  const BLString empty;
  EXPECT_EQ(empty.GetCapacity(), 1);
  EXPECT_EQ(empty.GetLength(), 0);
  EXPECT_TRUE(empty.IsEmpty());

  const BLString text("hello");
  EXPECT_EQ(text.GetCapacity(), 6);
  EXPECT_EQ(text.GetLength(), 5);
  EXPECT_STREQ(text.GetText(), "hello");

  const BLString reserved(10);
  EXPECT_EQ(reserved.GetCapacity(), 11);
  EXPECT_TRUE(reserved.IsEmpty());

  const BLString roomy = WithCapacity("ab", 20);
  const BLString copy(roomy);
  // A copy takes the capacity of its source, 20 here, not the 3 that "ab" needs.
  EXPECT_EQ(copy.GetCapacity(), 20);
  EXPECT_STREQ(copy.GetText(), "ab");
  EXPECT_NE(copy.GetText(), roomy.GetText());

  // Capacity counts 16-bit units and not bytes: five units plus the terminator are 6.
  const BLWString wide(u"h\u00e9llo");
  EXPECT_EQ(wide.GetCapacity(), 6);
  EXPECT_EQ(wide.GetLength(), 5);
  EXPECT_EQ(BLWString(7).GetCapacity(), 8);
}

TEST(BLStringConstruction, NullTextBehavesAsEmptyString) {
  // The cast picks the overload, since a plain nullptr would fit both the char and the char16_t
  // constructor. The result has no buffer, yet GetText still returns a readable empty text, and
  // comparison, search and hash treat it like "".
  BLString s(static_cast<const char*>(nullptr));
  EXPECT_EQ(s.GetCapacity(), 0);
  EXPECT_EQ(s.GetBuffer(), nullptr);
  EXPECT_EQ(s.GetLength(), 0);
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_TRUE(s == "");
  EXPECT_TRUE(s == BLString());
  EXPECT_STREQ(s.GetText(), "");
  EXPECT_EQ(s.Find('a'), -1);
  EXPECT_EQ(s.Hash(), BLString("").Hash());
  const BLString copy(s);
  EXPECT_TRUE(copy.IsEmpty());
  // Appending must cope with the missing buffer and allocate the first one: 3 characters plus the
  // terminator give 4.
  s.Append("abc");
  EXPECT_STREQ(s.GetText(), "abc");
  EXPECT_EQ(s.GetCapacity(), 4);

  BLWString w(static_cast<const char16_t*>(nullptr));
  EXPECT_EQ(w.GetCapacity(), 0);
  EXPECT_TRUE(w == u"");
  // Position 3 lies past the length of 0, so the insertion turns into an append.
  w.Insert(u"xy", 3);
  EXPECT_EQ(W(w), u"xy");
}

TEST(BLStringConstruction, MovesHandOverTheBuffer) {
  BLString a("first");
  const char* buffer = a.GetText();
  BLString b(std::move(a));
  // Equal addresses prove that the buffer itself changed hands; comparing the texts would pass for
  // a copy as well.
  EXPECT_EQ(b.GetText(), buffer);
  EXPECT_TRUE(a.IsEmpty());  // NOLINT(bugprone-use-after-move): moved-from strings stay usable
  a = "again";
  EXPECT_STREQ(a.GetText(), "again");

  BLString c("second");
  c = std::move(b);
  EXPECT_STREQ(c.GetText(), "first");

  BLWString w1(u"wide");
  BLWString w2(std::move(w1));
  EXPECT_EQ(W(w2), u"wide");
  EXPECT_TRUE(w1.IsEmpty());  // NOLINT(bugprone-use-after-move)
  w1 = std::move(w2);
  EXPECT_EQ(W(w1), u"wide");

  BLString s1("one");
  BLString s2("two");
  s1.Swap(s2);
  EXPECT_STREQ(s1.GetText(), "two");
  EXPECT_STREQ(s2.GetText(), "one");
}

TEST(BLStringConstruction, AssignKeepsALargerBufferAndGrowsToTheSourceCapacity) {
  BLString big = WithCapacity("abc", 30);
  // The source has capacity 3, so the larger buffer of 30 stays. In the opposite case below, the
  // target of capacity 2 grows to the source's 25 and not to the 7 that "longer" needs.
  big.Assign(BLString("xy"));
  EXPECT_STREQ(big.GetText(), "xy");
  EXPECT_EQ(big.GetCapacity(), 30);

  BLString small("q");
  small = WithCapacity("longer", 25);
  EXPECT_STREQ(small.GetText(), "longer");
  EXPECT_EQ(small.GetCapacity(), 25);

  // Assigning through a reference avoids the warning some compilers give for a plain
  // self-assignment.
  const BLString& smallAlias = small;
  small = smallAlias;  // self-assignment changes nothing
  EXPECT_STREQ(small.GetText(), "longer");

  // Text assignment keeps the buffer when the text is shorter than the capacity.
  BLString t = WithCapacity("", 8);
  // 7 characters are below the capacity of 8 and stay in place; 8 characters need 9 and
  // reallocate. Assigning null afterwards empties the text but keeps the 9.
  t = "1234567";
  EXPECT_EQ(t.GetCapacity(), 8);
  t = "12345678";
  EXPECT_EQ(t.GetCapacity(), 9);
  t = static_cast<const char*>(nullptr);
  EXPECT_STREQ(t.GetText(), "");
  EXPECT_EQ(t.GetCapacity(), 9);

  BLString self("abcdef");
  // The source points into the buffer being assigned, so the old buffer may not be freed or
  // overwritten before the tail has been read.
  self = self.GetText() + 2;  // text from the string's own buffer
  EXPECT_STREQ(self.GetText(), "cdef");
}

TEST(BLStringConstruction, ClearReservesExactly) {
  BLString s("some text");
  // Clear differs from assignment in that it also shrinks: "some text" had capacity 10, and
  // Clear(3) leaves exactly 4.
  s.Clear(3);
  EXPECT_EQ(s.GetCapacity(), 4);
  EXPECT_TRUE(s.IsEmpty());
  s.Clear(100);
  EXPECT_EQ(s.GetCapacity(), 101);
  s.Clear();
  EXPECT_EQ(s.GetCapacity(), 1);
}

TEST_F(QuietErrors, AnImpossibleBufferRaisesOutOfMemory) {
  BLString s("kept");
  try {
    // INT_MAX characters plus a terminator don't fit into an int. The request has to fail before
    // the old buffer is given up, because the text is expected to be intact afterwards.
    s.Clear(INT_MAX);
    FAIL() << "no error raised";
  } catch (const BLError& error) {
    EXPECT_EQ(error.GetCode(), kBLErrorOutOfMemory);
    EXPECT_STREQ(error.GetMessage(), "Out of memory");
  }
  EXPECT_STREQ(s.GetText(), "kept");
  BLWString w(u"kept");
  // Half of INT_MAX plus the terminator is 2^30 units, which at two bytes each is 2^31 bytes, one
  // more than an int holds. The wide limit is therefore reached at half the character count.
  EXPECT_THROW(w.Clear(INT_MAX / 2), BLError);
  EXPECT_EQ(W(w), u"kept");
}

// ---------------------------------------------------------------------------------------------
// Editing

struct AppendCase {
  const char* text;
  // Includes the terminator, so it must be above the length of the text, as WithCapacity requires.
  int capacity;
  const char* appended;
  const char* expected;
  int expectedCapacity;
};

void PrintTo(const AppendCase& c, std::ostream* os) {
  *os << Escape(c.text) << " (capacity " << c.capacity << ") + " << Escape(c.appended);
}

class BLStringAppend : public ::testing::TestWithParam<AppendCase> {};

// The buffer stays only while the new length plus 1 is below the capacity. "abc" with 11 takes
// "de" in place since 6 < 11. With capacity 6 the same append reaches the limit and gets a buffer
// of exactly 6 again, so the reported number doesn't change.
TEST_P(BLStringAppend, ReallocatesToExactlyTheNewLengthWhenFull) {
  const AppendCase& c = GetParam();
  BLString s = WithCapacity(c.text, c.capacity);
  s.Append(c.appended);
  EXPECT_STREQ(s.GetText(), c.expected);
  EXPECT_EQ(s.GetCapacity(), c.expectedCapacity);

  BLString t = WithCapacity(c.text, c.capacity);
  // The operator form needs a string object, so the null row is run with an empty string here.
  // Only the text is compared.
  t += BLString(c.appended != nullptr ? c.appended : "");
  EXPECT_STREQ(t.GetText(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BLStringAppend,
    ::testing::Values(AppendCase{"hello", 6, "x", "hellox", 7},   // full: no reserve
                      AppendCase{"", 1, "a", "a", 2},             // the default empty string
                      AppendCase{"abc", 11, "de", "abcde", 11},   // fits: stays
                      AppendCase{"abc", 6, "de", "abcde", 6},     // exactly full: reallocated, same size
                      AppendCase{"abc", 6, nullptr, "abc", 6},    // null changes nothing
                      AppendCase{"abc", 4, "", "abc", 4}));

TEST(BLStringEdit, AppendOwnTextAndConcatenation) {
  BLString s("ab");
  // "ab" has capacity 3 and needs 5, so the source lies in the very buffer that gets replaced. It
  // has to be copied before that buffer is freed.
  s.Append(s.GetText());
  EXPECT_STREQ(s.GetText(), "abab");
  // Here nothing is reallocated. The first character copied lands on the terminator of the source,
  // so the length must be taken before copying; looking for the zero while copying would never
  // find it.
  BLString roomy = WithCapacity("xy", 16);
  roomy.Append(roomy.GetText());
  EXPECT_STREQ(roomy.GetText(), "xyxy");

  const BLString a("foo");
  const BLString b("bar");
  EXPECT_STREQ((a + b).GetText(), "foobar");
  EXPECT_STREQ((a + "baz").GetText(), "foobaz");
  EXPECT_STREQ(("pre" + a).GetText(), "prefoo");
  BLString acc;
  for (int i = 0; i < 5; ++i) acc += "ab";
  EXPECT_STREQ(acc.GetText(), "ababababab");
  // Ten characters plus the terminator: repeated += leaves no visible reserve.
  EXPECT_EQ(acc.GetCapacity(), 11);

  const BLWString wa(u"\u00c4rger");
  EXPECT_EQ(W(wa + u"!"), u"\u00c4rger!");
  EXPECT_EQ(W(wa + BLWString(u"?")), u"\u00c4rger?");
}

struct InsertCase {
  const char* text;
  int capacity;
  const char* inserted;
  // Index of the character that the inserted text is placed in front of; the length or anything
  // above it means append.
  int position;
  const char* expected;
  int expectedCapacity;
};

void PrintTo(const InsertCase& c, std::ostream* os) {
  *os << Escape(c.inserted) << " into " << Escape(c.text) << " at " << c.position;
}

class BLStringInsert : public ::testing::TestWithParam<InsertCase> {};

// An insertion in front of existing characters reserves one more than an append does: "XY" into
// "hello" gives 9 at position 2 but 8 at position 5. A buffer that is already large enough, such
// as 32, keeps its size.
TEST_P(BLStringInsert, PlacesTheTextAndSizesTheBuffer) {
  const InsertCase& c = GetParam();
  BLString s = WithCapacity(c.text, c.capacity);
  s.Insert(c.inserted, c.position);
  EXPECT_STREQ(s.GetText(), c.expected);
  EXPECT_EQ(s.GetCapacity(), c.expectedCapacity);

  // The wide string repeats the case for its text only; its capacity isn't compared.
  BLWString w{BLString(c.text).ToWide()};
  w.Insert(BLString(c.inserted).ToWide(), c.position);
  EXPECT_EQ(W(w), W(BLString(c.expected).ToWide()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BLStringInsert,
    ::testing::Values(InsertCase{"hello", 6, "XY", 0, "XYhello", 9},   // front: length + 2 + 2
                      InsertCase{"hello", 6, "XY", 2, "heXYllo", 9},
                      InsertCase{"hello", 6, "XY", 4, "hellXYo", 9},
                      InsertCase{"hello", 6, "XY", 5, "helloXY", 8},   // at the length: appends
                      InsertCase{"hello", 6, "XY", 9, "helloXY", 8},   // past it: appends
                      InsertCase{"hello", 32, "XY", 1, "hXYello", 32}, // large buffer kept
                      InsertCase{"", 1, "abc", 0, "abc", 4}));

TEST(BLStringEdit, InsertOwnTextAndNull) {
  BLString s("abc");
  // The source is the buffer being edited. The result is "a" + "abc" + "bc"; if the tail were
  // shifted before the source was read, the inserted part would come out wrong.
  s.Insert(s.GetText(), 1);
  EXPECT_STREQ(s.GetText(), "aabcbc");
  s.Insert(static_cast<const char*>(nullptr), 2);
  EXPECT_STREQ(s.GetText(), "aabcbc");
}

struct DeleteCase {
  int position;
  // May reach past the end of the text; the deletion then stops at the end.
  int count;
  const char* expected;
  int expectedCapacity;
};

void PrintTo(const DeleteCase& c, std::ostream* os) { *os << "Delete(" << c.position << ", " << c.count << ")"; }

class BLStringDelete : public ::testing::TestWithParam<DeleteCase> {};

// A deletion that removes something leaves a capacity of the remaining length plus 2: "hlo" gives
// 5 and the empty rest gives 2. When nothing is removed, the buffer keeps its 6.
TEST_P(BLStringDelete, RemovesAndShrinks) {
  const DeleteCase& c = GetParam();
  BLString s("hello");
  s.Delete(c.position, c.count);
  EXPECT_STREQ(s.GetText(), c.expected);
  EXPECT_EQ(s.GetCapacity(), c.expectedCapacity);

  BLWString w(u"hello");
  w.Delete(c.position, c.count);
  EXPECT_EQ(W(w), W(BLString(c.expected).ToWide()));
}

INSTANTIATE_TEST_SUITE_P(Cases, BLStringDelete,
                         ::testing::Values(DeleteCase{1, 100, "h", 3},      // cut at the end
                                           DeleteCase{5, 1, "hello", 6},    // at the length: nothing
                                           DeleteCase{2, 0, "hello", 6},    // count 0: nothing
                                           DeleteCase{1, 2, "hlo", 5},
                                           DeleteCase{0, 5, "", 2},
                                           DeleteCase{4, 1, "hell", 6}));

struct SubstringCase {
  // Selects the call by name; anything other than "Mid" or "Left" runs Right.
  const char* operation;
  // Used by Mid only; the Left and Right rows leave it at 0.
  int position;
  int count;
  const char* expected;
};

void PrintTo(const SubstringCase& c, std::ostream* os) {
  *os << c.operation << "(" << c.position << ", " << c.count << ")";
}

class BLStringSubstring : public ::testing::TestWithParam<SubstringCase> {};

TEST_P(BLStringSubstring, CutsInsideTheText) {
  const SubstringCase& c = GetParam();
  const BLString s("hello");
  const BLWString w(u"hello");
  BLString narrow;
  BLWString wide;
  if (std::strcmp(c.operation, "Mid") == 0) {
    narrow = s.Mid(c.position, c.count);
    wide = w.Mid(c.position, c.count);
  } else if (std::strcmp(c.operation, "Left") == 0) {
    narrow = s.Left(c.count);
    wide = w.Left(c.count);
  } else {
    narrow = s.Right(c.count);
    wide = w.Right(c.count);
  }
  EXPECT_STREQ(narrow.GetText(), c.expected);
  // Cut texts get an exact buffer of their own, independent of the capacity of the source.
  EXPECT_EQ(narrow.GetCapacity(), narrow.GetLength() + 1);
  EXPECT_EQ(W(wide), W(BLString(c.expected).ToWide()));
}

// Mid(0, INT_MAX) requires the count to be cut to the text before room for the terminator is
// added, since INT_MAX + 1 overflows. A position at or past the length gives an empty string
// rather than an error.
INSTANTIATE_TEST_SUITE_P(Cases, BLStringSubstring,
                         ::testing::Values(SubstringCase{"Mid", 2, 10, "llo"},
                                           SubstringCase{"Mid", 7, 2, ""},
                                           SubstringCase{"Mid", 5, 1, ""},
                                           SubstringCase{"Mid", 1, 3, "ell"},
                                           SubstringCase{"Mid", 0, 0, ""},
                                           SubstringCase{"Mid", 0, INT_MAX, "hello"},
                                           SubstringCase{"Left", 0, 2, "he"},
                                           SubstringCase{"Left", 0, 10, "hello"},
                                           SubstringCase{"Left", 0, 0, ""},
                                           SubstringCase{"Right", 0, 0, ""},
                                           SubstringCase{"Right", 0, 3, "llo"},
                                           SubstringCase{"Right", 0, 10, "hello"}));

TEST(BLStringSearch, FindAndReplace) {
  BLString s("a/b/c");
  EXPECT_EQ(s.Find('/'), 1);
  EXPECT_EQ(s.ReverseFind('/'), 3);
  EXPECT_EQ(s.Find('x'), -1);
  EXPECT_EQ(s.ReverseFind('x'), -1);
  // The terminator isn't part of the searched text, unlike with strchr, which would return its
  // position.
  EXPECT_EQ(s.Find('\0'), -1);
  s.Replace('/', '\\');
  EXPECT_STREQ(s.GetText(), "a\\b\\c");

  BLWString w(u"x.y.z");
  EXPECT_EQ(w.Find(u'.'), 1);
  EXPECT_EQ(w.ReverseFind(u'.'), 3);
  EXPECT_EQ(w.Find(u'q'), -1);
  w.Replace(u'.', u'-');
  EXPECT_EQ(W(w), u"x-y-z");
  // The first argument is a set of characters, not a substring: x and z are replaced independently
  // of each other.
  w.ReplaceAny(u"xz", u'_');
  EXPECT_EQ(W(w), u"_-y-_");
  w.ReplaceAny(nullptr, u'!');
  EXPECT_EQ(W(w), u"_-y-_");
}

TEST(BLStringSearch, TrimTrailingAndSkipLeading) {
  BLWString w(u"  path//");
  // Trimming edits the string itself, so the capacity stays at 8 + 1 = 9. SkipLeading below
  // returns a new string and leaves this one as it was.
  w.TrimTrailing(u'/');
  EXPECT_EQ(W(w), u"  path");
  EXPECT_EQ(w.GetCapacity(), 9);  // in place
  EXPECT_EQ(W(w.SkipLeading(u' ')), u"path");
  EXPECT_EQ(W(w), u"  path");
  // With nothing but the trimmed character, the backward scan has to stop at the start of the
  // buffer.
  BLWString all(u"////");
  all.TrimTrailing(u'/');
  EXPECT_EQ(W(all), u"");
  EXPECT_EQ(W(BLWString(u"aaa").SkipLeading(u'a')), u"");
  EXPECT_EQ(W(BLWString(u"abc").SkipLeading(u'x')), u"abc");
}

// ---------------------------------------------------------------------------------------------
// Case and comparison

struct CompareCase {
  const char* a;
  const char* b;
  int sign;  // -1, 0, 1
};

void PrintTo(const CompareCase& c, std::ostream* os) { *os << Escape(c.a) << " vs " << Escape(c.b); }

class BLStringCompare : public ::testing::TestWithParam<CompareCase> {};

// The one sign in the row fixes the result of all six operators, against a string object as well
// as a raw pointer, so the operators can't disagree with each other.
TEST_P(BLStringCompare, IgnoresCaseInEveryOperator) {
  const CompareCase& c = GetParam();
  const BLString a(c.a);
  const BLString b(c.b);
  EXPECT_EQ(a == b, c.sign == 0);
  EXPECT_EQ(a != b, c.sign != 0);
  EXPECT_EQ(a < b, c.sign < 0);
  EXPECT_EQ(a <= b, c.sign <= 0);
  EXPECT_EQ(a > b, c.sign > 0);
  EXPECT_EQ(a >= b, c.sign >= 0);
  EXPECT_EQ(a == c.b, c.sign == 0);
  // The text stands on the left here, which needs an operator of its own besides the member-like
  // form.
  EXPECT_EQ(c.b == a, c.sign == 0);
  EXPECT_EQ(a < c.b, c.sign < 0);
  EXPECT_EQ(a > c.b, c.sign > 0);
  EXPECT_EQ(a <= c.b, c.sign <= 0);
  EXPECT_EQ(a >= c.b, c.sign >= 0);
  EXPECT_EQ(a != c.b, c.sign != 0);

  // The same text as UTF-16 compares alike.
  const BLWString wa = a.ToWide();
  // The narrow order must match the order of the UTF-16 units for the texts in the table, so both
  // strings go through ToWide and the checks are repeated.
  const BLWString wb = b.ToWide();
  EXPECT_EQ(wa == wb, c.sign == 0);
  EXPECT_EQ(wa < wb, c.sign < 0);
  EXPECT_EQ(wa > wb, c.sign > 0);
  EXPECT_EQ(wa <= wb.GetText(), c.sign <= 0);
  EXPECT_EQ(wa >= wb.GetText(), c.sign >= 0);
  EXPECT_EQ(wa != wb.GetText(), c.sign != 0);
}

// "_" is 0x5F, between "A" (0x41) and "a" (0x61), so its place depends on the direction of
// folding. The "z" row needs unsigned bytes: as a signed char, 0xE4 is -28 and would sort before
// every ASCII letter.
INSTANTIATE_TEST_SUITE_P(
    Cases, BLStringCompare,
    ::testing::Values(CompareCase{"Hello", "hELLO", 0}, CompareCase{"a", "B", -1},
                      CompareCase{"B", "a", 1}, CompareCase{"abc", "abcd", -1},
                      CompareCase{"", "", 0}, CompareCase{"", "a", -1},
                      CompareCase{"\xC4rger", "\xE4RGER", 0},    // Ä / ä
                      CompareCase{"\x8A" "koda", "\x9A" "KODA", 0},  // Š / š
                      CompareCase{"\x9F", "\xFF", 0},             // Ÿ / ÿ
                      CompareCase{"z", "\xE4", -1},               // ä sorts after the ASCII letters
                      CompareCase{"_", "a", -1}));                // folding goes to lower case

TEST(BLStringCase, MakeLowerAndUpperUseTheWindows1252Letters) {
  // The literal is split before "e" because a hex escape takes every hex digit that follows. The
  // byte D7 is the multiplication sign: it lies among the capital letters but has no partner, so
  // it must stay. The sharp s (DF) has no single-character capital and stays as well.
  BLString s("Gr\xFC\xDF" "e \xC4\xD6\xDC \x8A\x8C\x8E\x9F 1+x\xD7y");
  EXPECT_EQ(s.MakeUpper(), s.GetBuffer());
  EXPECT_STREQ(s.GetText(), "GR\xDC\xDF" "E \xC4\xD6\xDC \x8A\x8C\x8E\x9F 1+X\xD7Y");
  s.MakeLower();
  EXPECT_STREQ(s.GetText(), "gr\xFC\xDF" "e \xE4\xF6\xFC \x9A\x9C\x9E\xFF 1+x\xD7y");

  // Without a buffer there is nothing to convert, and the returned pointer is null.
  BLString none(static_cast<const char*>(nullptr));
  EXPECT_EQ(none.MakeLower(), nullptr);
}

TEST(BLStringCase, WideCaseCoversLatinGreekAndCyrillic) {
  BLWString w(u"Stra\u00dfe \u0141\u00f3d\u017a \u0391\u03b8\u03ae\u03bd\u03b1 \u041c\u043e\u0441\u043a\u0432\u0430 \u0401\u00ff");
  EXPECT_EQ(w.MakeUpper(), w.GetBuffer());
  // The partners aren't at one fixed distance: U+0430 and U+0410 are 0x20 apart, U+0451 and U+0401
  // are 0x50 apart, and U+00FF goes up to U+0178. One offset for a whole block would miss these.
  EXPECT_EQ(W(w), u"STRA\u00dfE \u0141\u00d3D\u0179 \u0391\u0398\u0389\u039d\u0391 \u041c\u041e\u0421\u041a\u0412\u0410 \u0401\u0178");
  w.MakeLower();
  EXPECT_EQ(W(w), u"stra\u00dfe \u0142\u00f3d\u017a \u03b1\u03b8\u03ae\u03bd\u03b1 \u043c\u043e\u0441\u043a\u0432\u0430 \u0451\u00ff");
  EXPECT_TRUE(BLWString(u"\u0416\u0423\u041a") == u"\u0436\u0443\u043a");
  EXPECT_TRUE(BLWString(u"\u0130") != u"i");  // the dotted I has no partner
}

TEST(BLStringCase, NarrowAndWideRulesAgreeOnEveryByte) {
  for (int b = 1; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const char16_t u = BLAnsiToWide(c);
    // The narrow rule must equal the wide rule wherever the partner has a Windows-1252 byte, and
    // must leave the byte alone otherwise. For example 8A is U+0160, its lower case U+0161 has the
    // byte 9A, so BLAnsiToLower has to give 9A.
    EXPECT_EQ(BLAnsiToWide(BLAnsiToLower(c)), BLWideHasAnsi(BLWideToLower(u)) ? BLWideToLower(u) : u) << b;
    EXPECT_EQ(BLAnsiToWide(BLAnsiToUpper(c)), BLWideHasAnsi(BLWideToUpper(u)) ? BLWideToUpper(u) : u) << b;
  }
}

TEST(BLStringHash, HashesTheExactCharacters) {
  const BLString lower("firetruck");
  const BLString upper("FIRETRUCK");
  // Strings that compare equal can have different hashes, so a table that looks up names without
  // regard to case can't rely on Hash unless the texts are folded first.
  EXPECT_TRUE(lower == upper);
  EXPECT_NE(lower.Hash(), upper.Hash());
  EXPECT_EQ(lower.Hash(), BLString("firetruck").Hash());

  // Rebuilds the hash by hand: a generator in its starting state mixes the characters, and the
  // next output is the hash.
  BLRandom expected(nullptr);
  expected.MixString("firetruck");
  EXPECT_EQ(lower.Hash(), expected.Next());

  // Bytes of 128 and above go in as negative values: E9 adds 2^32 - 23.
  BLRandom signedByte(nullptr);
  signedByte.Mix(static_cast<uint32_t>(-23));
  EXPECT_EQ(BLString("\xE9").Hash(), signedByte.Next());

  // Wide strings mix unsigned 16-bit units.
  BLRandom wide(nullptr);
  wide.Mix(0xE9);
  // The unit goes in as 233, whereas the narrow byte above goes in as -23, so the same letter
  // doesn't mix the same value in both string types.
  EXPECT_EQ(BLWString(u"\u00e9").Hash(), wide.Next());
  EXPECT_NE(BLWString(u"Abc").Hash(), BLWString(u"abc").Hash());
}

// ---------------------------------------------------------------------------------------------
// Conversion

TEST(BLStringConversion, AllBytesSurviveTheRoundTrip) {
  char all[256];
  // Zero is left out because it would end the text. Each byte b sits at index b - 1, and the
  // terminator takes the last place.
  for (int b = 1; b < 256; ++b) all[b - 1] = static_cast<char>(b);
  all[255] = 0;
  const BLString narrow(all);
  const BLWString wide = narrow.ToWide();
  ASSERT_EQ(wide.GetLength(), 255);
  EXPECT_EQ(wide.GetCapacity(), 256);
  for (int b = 1; b < 256; ++b) {
    const char16_t u = wide[b - 1];
    // Outside 0x80 to 0x9F, Windows-1252 and Unicode use the same numbers. The bytes in between
    // have their own mapping, which the Windows1252 cases check.
    if (b < 0x80 || b >= 0xA0) {
      EXPECT_EQ(u, b) << b;
    }
  }
  const BLString back = wide.ToNarrow();
  EXPECT_EQ(back.GetCapacity(), 256);
  // Comparing 256 bytes covers the terminator too.
  EXPECT_EQ(std::memcmp(back.GetText(), all, 256), 0);
}

struct CodeCase {
  unsigned char byte;
  char16_t unit;
};

void PrintTo(const CodeCase& c, std::ostream* os) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%02X <-> U+%04X", c.byte, static_cast<unsigned>(c.unit));
  *os << text;
}

class Windows1252 : public ::testing::TestWithParam<CodeCase> {};

TEST_P(Windows1252, MapsBothWays) {
  const CodeCase& c = GetParam();
  EXPECT_EQ(BLAnsiToWide(static_cast<char>(c.byte)), c.unit);
  EXPECT_EQ(static_cast<unsigned char>(BLWideToAnsi(c.unit)), c.byte);
}

// The bytes 81, 8D, 8F, 90 and 9D have no character in Windows-1252 and map to the control codes
// of the same number. Without this they would be lost when a text goes to wide and back.
INSTANTIATE_TEST_SUITE_P(Cases, Windows1252,
                         ::testing::Values(CodeCase{0x41, u'A'}, CodeCase{0x80, u'\u20ac'},
                                           CodeCase{0x81, u'\u0081'}, CodeCase{0x8D, u'\u008d'},
                                           CodeCase{0x8F, u'\u008f'}, CodeCase{0x90, u'\u0090'},
                                           CodeCase{0x9D, u'\u009d'}, CodeCase{0x85, u'\u2026'},
                                           CodeCase{0x8A, u'\u0160'}, CodeCase{0x99, u'\u2122'},
                                           CodeCase{0x9F, u'\u0178'}, CodeCase{0xA0, u'\u00a0'},
                                           CodeCase{0xE9, u'\u00e9'}, CodeCase{0xFF, u'\u00ff'}));

TEST(BLStringConversion, CharactersWithoutAByteBecomeQuestionMarks) {
  // U+0080 and U+009F are control characters that Windows-1252 has no byte for.
  const BLWString w(u"a\u0100\u4e2d\u0080\u009f\U0001F692b\xd800");
  // The 9 units become 8 characters: a, four units without a byte, one pair, b and a lone
  // surrogate. With the terminator the capacity is 9.
  const BLString n = w.ToNarrow();
  EXPECT_STREQ(n.GetText(), "a?????b?");  // a surrogate pair is one character
  EXPECT_EQ(n.GetCapacity(), 9);
  // The literal is split because "5" is a hex digit and would otherwise become part of the escape.
  EXPECT_STREQ(BLString(u"\u20ac5").GetText(), "\x80" "5");
  EXPECT_EQ(W(BLWString("\x80" "5")), u"\u20ac5");
  EXPECT_EQ(BLString(static_cast<const char16_t*>(nullptr)).GetCapacity(), 0);
  EXPECT_EQ(BLWString(static_cast<const char*>(nullptr)).GetCapacity(), 0);
}

// ---------------------------------------------------------------------------------------------
// Formatting

TEST(BLStringFormat, FromFormatSizesExactly) {
  const BLString s = BLString::FromFormat("%s-%03d-%.2f", "id", 7, 1.5);
  EXPECT_STREQ(s.GetText(), "id-007-1.50");
  // "id-007-1.50" has 11 characters, plus the terminator.
  EXPECT_EQ(s.GetCapacity(), 12);
  const BLString empty = BLString::FromFormat("%s", "");
  EXPECT_EQ(empty.GetCapacity(), 1);
}

TEST(BLStringFormat, FormatKeepsTheBufferUnlessTheTextDoesNotFit) {
  BLString s = WithCapacity("", 10);
  s.Format("%d", 123456789);  // length 9 < 10
  EXPECT_STREQ(s.GetText(), "123456789");
  EXPECT_EQ(s.GetCapacity(), 10);
  s.Format("%d", 1234567890);  // length 10: grows to 11
  EXPECT_EQ(s.GetCapacity(), 11);
  s.Format("%s", "x");  // never shrinks
  EXPECT_STREQ(s.GetText(), "x");
  EXPECT_EQ(s.GetCapacity(), 11);

  // The wide type follows the same limits: 9 digits fit into capacity 10, 10 digits need 11, and a
  // short text afterwards doesn't shrink it.
  BLWString w = BLWString(9);
  w.Format(u"%d", 123456789);
  EXPECT_EQ(w.GetCapacity(), 10);
  w.Format(u"%d", 1234567890);
  EXPECT_EQ(w.GetCapacity(), 11);
  w.Format(u"%s", u"x");
  EXPECT_EQ(w.GetCapacity(), 11);
}

TEST(BLStringFormat, LongTextsAreNeverCut) {
  const std::string longText(10000, 'q');
  // 10002 characters would not fit into a scratch buffer of modest fixed size. The last character
  // is checked as well, since a cut text would lose it.
  const BLString s = BLString::FromFormat("<%s>", longText.c_str());
  EXPECT_EQ(s.GetLength(), 10002);
  EXPECT_EQ(s.GetCapacity(), 10003);
  EXPECT_EQ(s[10001], '>');

  BLString f("short");
  f.Format("%s", longText.c_str());
  EXPECT_EQ(f.GetLength(), 10000);
  BLString g = WithCapacity("", 20000);
  g.Format("%s!", longText.c_str());
  EXPECT_EQ(g.GetLength(), 10001);
  // 10001 is below 20000, so the buffer is kept even for a long result.
  EXPECT_EQ(g.GetCapacity(), 20000);

  BLString assigned;
  assigned = longText.c_str();
  EXPECT_EQ(assigned.GetLength(), 10000);

  const std::u16string wideText(10000, u'\u00e9');
  const BLWString w = BLWString::FromFormat(u"%s|%d", wideText.c_str(), 5);
  EXPECT_EQ(w.GetLength(), 10002);
  EXPECT_EQ(w.GetCapacity(), 10003);
  EXPECT_EQ(w[9999], u'\u00e9');
  EXPECT_EQ(w[10001], u'5');
}

TEST(BLStringFormat, ArgumentsMayBeTheStringsOwnText) {
  BLString s("abc");
  // The arguments point into the buffer that Format is about to replace, so the result must be
  // complete before the old text is released.
  s.Format("%s-%s", s.GetText(), s.GetText());
  EXPECT_STREQ(s.GetText(), "abc-abc");
  BLString roomy = WithCapacity("xyz", 40);
  // With capacity 40 the buffer isn't replaced, which is the harder case: writing "[" straight
  // into it would overwrite the "x" before %s has read it.
  roomy.Format("[%s]", roomy.GetText());
  EXPECT_STREQ(roomy.GetText(), "[xyz]");
  BLWString w(u"ab");
  w.Format(u"%s%s", w.GetText(), w.GetText());
  EXPECT_EQ(W(w), u"abab");
}

struct WideFormatCase {
  const char* name;
  // Each row needs other argument types, so it carries a captureless lambda that makes the
  // variadic call. The call runs inside the test, not while the table is built.
  BLWString (*make)();
  const char16_t* expected;
};

void PrintTo(const WideFormatCase& c, std::ostream* os) { *os << c.name; }

class BLWStringFormat : public ::testing::TestWithParam<WideFormatCase> {};

TEST_P(BLWStringFormat, ProducesTheText) {
  const WideFormatCase& c = GetParam();
  EXPECT_EQ(W(c.make()), c.expected) << c.name;
}

// %s takes wide text, while %S and %hs take Windows-1252 text and convert it. A negative star
// width aligns left: -3 with 7 gives "7" and two spaces. Short integer sizes cut the value: 70000
// as %hd is 70000 - 65536 = 4464, and 300 as %hhu is 300 - 256 = 44. An unknown conversion is
// copied as it stands without using up an argument, so the %d after %q still gets 9.
INSTANTIATE_TEST_SUITE_P(
    Cases, BLWStringFormat,
    ::testing::Values(
        WideFormatCase{"wide s", [] { return BLWString::FromFormat(u"<%s>", u"\u0416x"); }, u"<\u0416x>"},
        WideFormatCase{"narrow S", [] { return BLWString::FromFormat(u"<%S>", "\x80\xE9"); }, u"<\u20ac\u00e9>"},
        WideFormatCase{"hs and ls", [] { return BLWString::FromFormat(u"%hs/%ls/%ws", "n", u"w", u"v"); }, u"n/w/v"},
        WideFormatCase{"width", [] { return BLWString::FromFormat(u"[%5s][%-4s][%2s]", u"ab", u"cd", u"long"); },
                       u"[   ab][cd  ][long]"},
        WideFormatCase{"precision", [] { return BLWString::FromFormat(u"[%.2s][%.*S]", u"abcdef", 3, "uvwxyz"); },
                       u"[ab][uvw]"},
        WideFormatCase{"star width", [] { return BLWString::FromFormat(u"[%*s][%*d]", 4, u"a", -3, 7); },
                       u"[   a][7  ]"},
        WideFormatCase{"characters", [] { return BLWString::FromFormat(u"%c%C%hc%lc", u'\u03a9', 0xE9, 0x80, u'\u00df'); },
                       u"\u03a9\u00e9\u20ac\u00df"},
        WideFormatCase{"integers",
                       [] { return BLWString::FromFormat(u"%d %+i %u %x %X %o %05d %ld %lld %zu %hd %hhu", -12, 3, 4000000000u,
                                                         255u, 255u, 8u, 42, -5L, -123456789012LL, static_cast<size_t>(77),
                                                         70000, 300); },
                       u"-12 +3 4000000000 ff FF 10 00042 -5 -123456789012 77 4464 44"},
        WideFormatCase{"floats", [] { return BLWString::FromFormat(u"%.2f %e %g %8.3f %Lf", 3.14159, 1.5, 0.25, -2.0, 1.25L); },
                       u"3.14 1.500000e+00 0.25   -2.000 1.250000"},
        WideFormatCase{"percent", [] { return BLWString::FromFormat(u"100%% %d%%", 5); }, u"100% 5%"},
        WideFormatCase{"null strings", [] { return BLWString::FromFormat(u"%s %S", static_cast<const char16_t*>(nullptr),
                                                                      static_cast<const char*>(nullptr)); },
                       u"(null) (null)"},
        WideFormatCase{"unknown and trailing", [] { return BLWString::FromFormat(u"%q %d %", 9); }, u"%q 9 %"},
        WideFormatCase{"n writes nothing", [] {
                         int count = 1234;
                         // %n must leave count alone but still use up its pointer argument;
                         // otherwise %d would read the pointer instead of the 5. The lambda
                         // returns "written" if count was changed.
                         BLWString r = BLWString::FromFormat(u"ab%ncd%d", &count, 5);
                         return count == 1234 ? r : BLWString(u"written");
                       },
                       u"abcd5"},
        WideFormatCase{"null format", [] { return BLWString::FromFormat(nullptr); }, u""}));

TEST(BLStringFormat, TextAssignmentGoesThroughTheFormatRules) {
  BLWString w(u"abcdef");
  w = u"xy";
  EXPECT_EQ(W(w), u"xy");
  // The capacity follows Format: "xy" fits, so the 7 from "abcdef" stays.
  EXPECT_EQ(w.GetCapacity(), 7);
  w = u"%s%d";  // text, not a format
  EXPECT_EQ(W(w), u"%s%d");
  w = static_cast<const char16_t*>(nullptr);
  EXPECT_EQ(W(w), u"");
  BLString n;
  n = "%s%d";
  EXPECT_STREQ(n.GetText(), "%s%d");
}

// ---------------------------------------------------------------------------------------------
// BLXmlString

TEST(BLXmlString, ConstructionAndAssignment) {
  // This type tells "no text" from "empty text": a new string has neither text nor buffer, so its
  // capacity is 0 and not 1.
  const BLXmlString none;
  EXPECT_FALSE(none.HasText());
  EXPECT_EQ(none.GetLength(), 0u);
  EXPECT_EQ(none.GetCapacity(), 0u);

  const BLXmlString narrow("\x80uro \xE9t\xE9");
  EXPECT_EQ(std::u16string(narrow.GetText()), u"\u20acuro \u00e9t\u00e9");
  EXPECT_EQ(narrow.GetLength(), 8u);

  BLXmlString wide(u"name");
  EXPECT_EQ(wide.GetLength(), 4u);
  const BLXmlString copy(wide);
  EXPECT_EQ(std::u16string(copy.GetText()), u"name");

  wide.Assign(none);  // an empty source leaves no text
  EXPECT_FALSE(wide.HasText());
  wide.AssignWide(u"");
  EXPECT_FALSE(wide.HasText());
  wide.AssignNarrow("abc");
  EXPECT_EQ(std::u16string(wide.GetText()), u"abc");
  wide = copy;
  EXPECT_EQ(std::u16string(wide.GetText()), u"name");
  // Assigning must notice that source and target are the same object, or it would release the text
  // it is about to copy.
  const BLXmlString& wideAlias = wide;
  wide = wideAlias;  // self-assignment
  EXPECT_EQ(std::u16string(wide.GetText()), u"name");
  BLXmlString moved(std::move(wide));
  EXPECT_EQ(std::u16string(moved.GetText()), u"name");
  EXPECT_FALSE(wide.HasText());  // NOLINT(bugprone-use-after-move)
}

// Append and AppendN reallocate when the capacity is below length + added + 2, and then take twice
// that sum: (0 + 3 + 2) * 2 = 10, later (8 + 1 + 2) * 2 = 22.
TEST(BLXmlString, AppendGrowsToTwiceTheNeed) {
  BLXmlString s;
  s.AppendN(u"abcdef", 3);  // 0 < 0 + 3 + 2: buffer of 10
  EXPECT_EQ(std::u16string(s.GetText()), u"abc");
  EXPECT_EQ(s.GetCapacity(), 10u);
  s.Append(u"defgh");  // 10 < 3 + 5 + 2? no: in place
  EXPECT_EQ(s.GetCapacity(), 10u);
  EXPECT_EQ(std::u16string(s.GetText()), u"abcdefgh");
  s.Append(u"i");  // 10 < 8 + 1 + 2: 22
  EXPECT_EQ(s.GetCapacity(), 22u);
  EXPECT_EQ(s.GetLength(), 9u);
  s.Append(static_cast<const char16_t*>(nullptr));
  EXPECT_EQ(s.GetLength(), 9u);
  // 9 + 9 + 2 = 20 fits into 22, so source and target share the buffer. The count is passed in, so
  // overwriting the old terminator doesn't matter.
  s.AppendN(s.GetText(), s.GetLength());  // its own text, in place
  EXPECT_EQ(std::u16string(s.GetText()), u"abcdefghiabcdefghi");
  // The need is 24, so the buffer grows to 48 while the source still points into the old one,
  // which may only be freed after the copy.
  s.AppendN(s.GetText(), 4);  // its own text, with reallocation: 22 < 18 + 4 + 2
  EXPECT_EQ(s.GetCapacity(), 48u);
  EXPECT_EQ(std::u16string(s.GetText()), u"abcdefghiabcdefghiabcd");
}

TEST(BLXmlString, ReaderOperationsGrowByDoubling) {
  BLXmlString s;
  s.AppendChar(u'a');
  EXPECT_EQ(s.GetCapacity(), 2u);
  s.AppendChar(u'b');
  EXPECT_EQ(s.GetCapacity(), 4u);
  s.AppendChar(u'c');
  // Capacity 4 holds three characters and the terminator, so the fourth character is the one that
  // doubles it.
  s.AppendChar(u'd');
  EXPECT_EQ(s.GetCapacity(), 8u);
  EXPECT_EQ(std::u16string(s.GetText()), u"abcd");

  BLXmlString other(u"efghijkl");
  s.Append(other);  // 8 < 4 + 8 + 1: twice the sum
  EXPECT_EQ(s.GetCapacity(), 24u);
  EXPECT_EQ(std::u16string(s.GetText()), u"abcdefghijkl");
  // 12 + 12 + 1 = 25 is just above 24, so the buffer is replaced by one of twice the sum, 48,
  // while the string is its own source.
  s.Append(s);
  EXPECT_EQ(s.GetLength(), 24u);
  EXPECT_EQ(s.GetCapacity(), 48u);
  s.Append(BLXmlString());
  EXPECT_EQ(s.GetLength(), 24u);
  s.AppendNarrow("\x80");
  EXPECT_EQ(s.GetText()[24], u'\u20ac');

  // Reserve drops the characters and allocates exactly the given number of units. What remains is
  // an empty text, so HasText is still true; Reserve(0) is the way to no text.
  s.Reserve(16);
  EXPECT_TRUE(s.HasText());
  EXPECT_EQ(s.GetLength(), 0u);
  EXPECT_EQ(s.GetCapacity(), 16u);
  s.Reserve(0);
  EXPECT_FALSE(s.HasText());
}

TEST(BLXmlString, FindAndCompare) {
  const BLXmlString s(u"a.b.c");
  EXPECT_EQ(s.Find(u'.', 0), 1);
  // The start index is included in the search; a start at the length or below 0 finds nothing.
  EXPECT_EQ(s.Find(u'.', 2), 3);
  EXPECT_EQ(s.Find(u'.', 4), -1);
  EXPECT_EQ(s.Find(u'a', 5), -1);
  EXPECT_EQ(s.Find(u'a', -1), -1);
  EXPECT_EQ(BLXmlString().Find(u'a', 0), -1);

  const BLXmlString upper(u"Element");
  const BLXmlString lower(u"eLEMENT");
  EXPECT_TRUE(upper.EqualsNoCase(lower));
  EXPECT_FALSE(upper.EqualsNoCase(BLXmlString(u"Elemen")));
  EXPECT_FALSE(BLXmlString(u"\u00c9").EqualsNoCase(BLXmlString(u"\u00e9")));  // A to Z only
  EXPECT_FALSE(BLXmlString().EqualsNoCase(BLXmlString()));                    // no text: never equal
  BLXmlString reserved;
  reserved.Reserve(4);
  // An empty text equals itself, while the two strings without text above don't. Having a text is
  // thus part of the comparison.
  EXPECT_TRUE(reserved.EqualsNoCase(reserved));

  EXPECT_TRUE(BLXmlString(u"a").LessNoCase(BLXmlString(u"B")));
  EXPECT_TRUE(BLXmlString(u"B").GreaterNoCase(BLXmlString(u"a")));
  EXPECT_TRUE(BLXmlString(u"ab").GreaterNoCase(BLXmlString(u"A")));
  EXPECT_FALSE(BLXmlString(u"a").LessNoCase(BLXmlString()));
  EXPECT_FALSE(BLXmlString().GreaterNoCase(BLXmlString(u"a")));
}

TEST_F(QuietErrors, XmlStringSizesBeyond32BitsFail) {
  BLXmlString s(u"kept");
  // Twice (4 + 2^31 + 2) is 2^32 + 12, which wraps to 12 in 32 bits. The size has to be checked
  // before anything is copied, since the source holds far fewer units than the count says.
  EXPECT_THROW(s.AppendN(s.GetText(), 0x80000000u), BLError);
  EXPECT_EQ(std::u16string(s.GetText()), u"kept");
  // 0x80000001 units are 2^32 + 2 bytes, which would wrap to 2 in 32 bits.
  EXPECT_THROW(s.Reserve(0x80000001u), BLError);
}

// ---------------------------------------------------------------------------------------------
// BLStringRef

TEST(BLStringRef, OwnedTextsAreCopiesAndBorrowedTextsAreNot) {
  char source[] = "Vehicle";
  BLStringRef ref;
  EXPECT_EQ(ref.GetText(), nullptr);

  ref.SetBorrowed(source);
  // The same address shows that nothing was copied, so the caller has to keep the text alive as
  // long as the reference uses it.
  EXPECT_EQ(ref.GetText(), source);
  EXPECT_FALSE(ref.IsOwned());

  const char* copy = ref.SetCopy(source);
  EXPECT_NE(copy, source);
  EXPECT_EQ(ref.GetText(), copy);
  EXPECT_TRUE(ref.IsOwned());
  // Changing the source proves that the copy no longer depends on it.
  source[0] = 'X';
  EXPECT_STREQ(ref.GetText(), "Vehicle");

  // The new copy has to be made before the old one is freed, because the argument is the old one.
  ref.SetCopy(ref.GetText());  // copying its own text
  EXPECT_STREQ(ref.GetText(), "Vehicle");

  BLStringRef owningCopy(ref);
  // An owned text is duplicated along with its ownership; if both objects held the same pointer,
  // both would free it. A borrowed text is copied as a pointer only, as shown below.
  EXPECT_TRUE(owningCopy.IsOwned());
  EXPECT_NE(owningCopy.GetText(), ref.GetText());
  BLStringRef borrowing;
  borrowing.SetBorrowed(source);
  BLStringRef borrowingCopy;
  borrowingCopy = borrowing;
  EXPECT_EQ(borrowingCopy.GetText(), source);
  EXPECT_FALSE(borrowingCopy.IsOwned());

  BLStringRef moved(std::move(owningCopy));
  EXPECT_TRUE(moved.IsOwned());
  // The source of the move must give up its pointer, otherwise its destructor would free the text
  // that now belongs to moved.
  EXPECT_EQ(owningCopy.GetText(), nullptr);  // NOLINT(bugprone-use-after-move)

  ref.SetBorrowed(source);  // frees the owned copy
  EXPECT_FALSE(ref.IsOwned());
  ref.SetCopy("again");
  ref.Release();
  EXPECT_EQ(ref.GetText(), nullptr);
  EXPECT_FALSE(ref.IsOwned());
  EXPECT_EQ(ref.SetCopy(nullptr), nullptr);
}

// Borrowing the text it owns keeps that text alive (and owned): freeing it would leave the
// reference pointing at freed memory.
TEST(BLStringRef, BorrowingItsOwnTextKeepsItAlive) {
  BLStringRef ref;
  const char* own = ref.SetCopy("Ladder truck");
  ref.SetBorrowed(own);
  EXPECT_EQ(ref.GetText(), own);
  EXPECT_STREQ(ref.GetText(), "Ladder truck");  // reads freed memory under the sanitizers if freed
  EXPECT_TRUE(ref.IsOwned());
  BLStringRef copy(ref);
  EXPECT_STREQ(copy.GetText(), "Ladder truck");
  // Because the text was still owned, Release is what ends its life; the copy has its own and
  // stays readable.
  ref.Release();
  EXPECT_EQ(ref.GetText(), nullptr);
  EXPECT_STREQ(copy.GetText(), "Ladder truck");
}

TEST(BLStringRef, ComparesIgnoringCase) {
  BLStringRef ref;
  ref.SetCopy("Engine");
  EXPECT_TRUE(ref == "ENGINE");
  EXPECT_FALSE(ref != "engine");
  EXPECT_TRUE(ref < "f");
  EXPECT_TRUE(ref > "D");
  EXPECT_TRUE(ref <= "engine");
  EXPECT_TRUE(ref >= "ENGINE");
  // A reference without text compares like the empty string, so it sorts before any other text.
  BLStringRef none;
  EXPECT_TRUE(none == "");
  EXPECT_TRUE(none < "a");
}

// ---------------------------------------------------------------------------------------------
// Repeated appending: the text and the capacity the rules give, whatever the string keeps
// behind them, and the remembered length after the buffer was handed out for writing.

TEST(BLStringGrowth, ManyAppendsGiveTheTextAndTheRuleCapacity) {
  // Five pieces against a step of seven: the two cycles share no factor, so over 400 rounds each
  // piece goes through both the pointer form and the string form. The empty piece checks that
  // appending nothing keeps text and capacity right.
  const char* pieces[] = {"a", "", "0123456789abcdef", "xy", "a longer piece of text of forty-one chars"};
  BLString s;
  BLWString w;
  std::string model;
  int capacity = s.GetCapacity();
  for (int i = 0; i < 400; ++i) {
    const char* piece = pieces[i % 5];
    if (i % 7 == 3) {
      s += BLString(piece);  // the string form appends the same way
    } else {
      s.Append(piece);
    }
    w.Append(BLString(piece).ToWide());
    model += piece;
    // Capacity rule: exactly length + 1 whenever that reached the capacity, else unchanged.
    const int needed = static_cast<int>(model.size()) + 1;
    // Reaching the capacity counts as full, as in the append cases above, so the expected value is
    // tracked with >= and never falls.
    if (needed >= capacity) capacity = needed;
    ASSERT_EQ(s.GetCapacity(), capacity) << i;
    ASSERT_EQ(s.GetLength(), static_cast<int>(model.size())) << i;
    ASSERT_EQ(w.GetLength(), static_cast<int>(model.size())) << i;
  }
  EXPECT_EQ(std::string(s.GetText()), model);
  EXPECT_EQ(BLString(w.GetText()).GetText(), model);

  // The string's own text appended to itself, once it has room behind its capacity.
  BLString twice(s);
  twice.Append(twice.GetText());
  EXPECT_EQ(std::string(twice.GetText()), model + model);
}

// Each row changes the text after its length has become known, then appends. A stale length of 13
// would put the "!" behind the zero written by the edit, where it can't be seen.
TEST(BLStringGrowth, WritingThroughTheBufferIsSeenByTheNextOperation) {
  struct Case {
    const char* what;
    void (*edit)(BLString&);
    const char* expected;  // after appending "!"
  };
  // The text is "appended text": a zero at index 3 leaves "app", and index 5 is the first "d", so
  // the index cut and the replacement by zero both leave "appen". Deleting 9 characters removes
  // "appended" and the space.
  const Case cases[] = {
      {"buffer cut", [](BLString& s) { s.GetBuffer()[3] = 0; }, "app!"},
      {"index cut", [](BLString& s) { s[5] = '\0'; }, "appen!"},
      {"cut by a swap", [](BLString& s) { BLString other("x"); s.Swap(other); }, "x!"},
      {"upper case", [](BLString& s) { s.MakeUpper(); }, "APPENDED TEXT!"},
      {"deleted", [](BLString& s) { s.Delete(0, 9); }, "text!"},
      {"inserted", [](BLString& s) { s.Insert(">", 0); }, ">appended text!"},
      {"formatted", [](BLString& s) { s.Format("%d", 42); }, "42!"},
      {"replaced by zero", [](BLString& s) { s.Replace('d', 0); }, "appen!"},
      {"cleared", [](BLString& s) { s.Clear(40); }, "!"},
      {"text assigned", [](BLString& s) { s = "ab"; }, "ab!"},
      {"lower case", [](BLString& s) { s.MakeLower()[0] = 0; }, "!"},
  };
  for (const Case& c : cases) {
    BLString s;
    s.Append("appended");
    s.Append(" text");  // the length is known now
    c.edit(s);
    s.Append("!");
    EXPECT_STREQ(s.GetText(), c.expected) << c.what;
    EXPECT_EQ(s.GetLength(), static_cast<int>(std::strlen(c.expected))) << c.what;
  }

  BLWString w;
  w.Append(u"wide text");
  w.GetBuffer()[4] = 0;
  w.Append(u"!");
  EXPECT_EQ(W(w), u"wide!");
  w.Append(u"\u00e4\u00e4");
  // The text is "wide!" plus two letters. The first zero falls on index 5, so the length goes back
  // from 7 to 5 and the "?" is placed there.
  w.ReplaceAny(u"\u00e4", 0);  // a zero written into the text ends it there
  w.Append(u"?");
  EXPECT_EQ(W(w), u"wide!?");
  // The move has to carry the right length along with the buffer, or the next append would write
  // to the wrong place.
  BLWString moved(std::move(w));
  moved.Append(u"+");
  EXPECT_EQ(W(moved), u"wide!?+");
  moved.Replace(u'!', 0);
  moved.Append(u"#");
  EXPECT_EQ(W(moved), u"wide#");
  EXPECT_EQ(moved.GetLength(), 5);
}

// Appending to a string that grew ahead of its capacity: the room behind the capacity is used
// in place, and texts taken from the string itself survive every growth.
TEST(BLStringGrowth, AppendingItsOwnTextWhileGrowing) {
  BLString s("ab");
  std::string model = "ab";
  for (int i = 0; i < 12; ++i) {
    s.Append(s);                      // the whole text, from its own buffer
    // The pointer reaches from the second character to the end, so the source ends exactly where
    // the new text begins and its length must be fixed before the terminator is overwritten.
    s.Append(s.GetBuffer() + 1);      // a tail of it (the length is counted again)
    model += model;
    model += model.substr(1);
    ASSERT_EQ(std::string(s.GetText()), model) << i;
    ASSERT_EQ(s.GetLength(), static_cast<int>(model.size())) << i;
    // A round takes length n to 4n - 1: 2, 7, 27, 107, 427, 1707, 6827. The loop therefore ends in
    // its sixth round; without the limit the text would grow about fourfold each time.
    if (model.size() > 4000) break;
  }
  BLString copy(s);  // a copy takes the capacity the rules give, not the block behind it
  EXPECT_EQ(copy.GetCapacity(), s.GetCapacity());
  EXPECT_EQ(std::string(copy.GetText()), model);
}

// A borrowed XML text is shown as it is and never written or freed; every change moves it into
// a buffer of the string's own. The borrowed texts lie on the stack here, so freeing one or
// writing into it would be caught by the sanitizers and by the unchanged source.
TEST(BLXmlString, BorrowedTextsAreNeverWrittenOrFreed) {
  struct Case {
    const char* what;
    void (*change)(BLXmlString&);
    // A null here is checked through HasText, because a std::u16string can't be built from a null
    // pointer.
    const char16_t* expected;  // nullptr: no text
  };
  // The rows that read from the string itself are the delicate ones: their source is the borrowed
  // text, which must still be readable while the own buffer is being filled.
  const Case cases[] = {
      {"kept", [](BLXmlString&) {}, u"name"},
      {"append", [](BLXmlString& s) { s.Append(u"s"); }, u"names"},
      {"append n", [](BLXmlString& s) { s.AppendN(s.GetText(), 2); }, u"namena"},
      {"append self", [](BLXmlString& s) { s.Append(s); }, u"namename"},
      {"append char", [](BLXmlString& s) { s.AppendChar(u'!'); }, u"name!"},
      {"assign shorter", [](BLXmlString& s) { s.AssignWide(u"x"); }, u"x"},
      {"assign its own tail", [](BLXmlString& s) { s.AssignWide(s.GetText() + 2); }, u"me"},
      {"assign narrow", [](BLXmlString& s) { s.AssignNarrow("ab"); }, u"ab"},
      {"reserve", [](BLXmlString& s) { s.Reserve(8); }, u""},
      {"release", [](BLXmlString& s) { s.Release(); }, nullptr},
      {"moved over", [](BLXmlString& s) { s = BLXmlString(u"other"); }, u"other"},
  };
  for (const Case& c : cases) {
    char16_t source[] = u"name";
    // Declared after source so that it is destroyed first; a borrowing string must not outlive the
    // text it shows.
    BLXmlString s;
    // The length is given without the terminator.
    s.Borrow(source, 4);
    ASSERT_TRUE(s.IsBorrowed());
    EXPECT_EQ(s.GetLength(), 4u);
    EXPECT_EQ(s.GetText(), source);
    c.change(s);
    EXPECT_EQ(std::u16string(source), u"name") << c.what;
    if (c.expected == nullptr) {
      EXPECT_FALSE(s.HasText()) << c.what;
    } else {
      EXPECT_EQ(std::u16string(s.GetText()), c.expected) << c.what;
      EXPECT_EQ(s.GetLength(), std::u16string(c.expected).size()) << c.what;
    }
    // Only the row that does nothing may still borrow. Any change, even to a shorter text that
    // would fit, must end the borrowing.
    if (std::string(c.what) != "kept") {
      EXPECT_FALSE(s.IsBorrowed()) << c.what;
    }
  }

  // Copies own their texts; a move carries the borrowed text along.
  char16_t source[] = u"shared";
  BLXmlString a;
  a.Borrow(source, 6);
  BLXmlString b;
  // Sharing works because no string writes to or frees a borrowed text, so the order in which they
  // are destroyed doesn't matter.
  b.Borrow(source, 6);  // several strings may show one text
  EXPECT_TRUE(a.EqualsNoCase(BLXmlString(u"SHARED")));
  EXPECT_TRUE(b.EqualsNoCase(a));
  const BLXmlString copy(a);
  EXPECT_FALSE(copy.IsBorrowed());
  EXPECT_NE(copy.GetText(), source);
  // Moving copies no characters, so the new string depends on source just as the old one did and
  // must not outlive it.
  BLXmlString moved(std::move(a));
  EXPECT_TRUE(moved.IsBorrowed());
  EXPECT_EQ(moved.GetText(), source);
}

}  // namespace
