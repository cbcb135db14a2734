// Narrow text is Windows-1252 and wide text is UTF-16 throughout the game. This file holds the
// one fixed conversion table between them and the case rules that the string classes use, so
// that nothing depends on the C locale of the process.
//
// Conversion:
//  - Every byte maps to one UTF-16 unit. The 27 bytes of 0x80..0x9F that Windows-1252 assigns
//    map to their characters (0x80 -> U+20AC and so on); the five bytes it leaves undefined
//    (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control characters of the same code (U+0081 ...),
//    so that all 256 bytes survive a round trip through wide text.
//  - A UTF-16 unit without a byte becomes '?'.
//
// Case (used by MakeLower/MakeUpper and by every comparison that ignores case):
//  - wide: ASCII, Latin-1 (U+00C0..U+00DE <-> U+00E0..U+00FE without the multiplication and
//    division signs), Latin Extended-A (U+0100..U+017F pairs, Y with diaeresis U+0178 <-> U+00FF;
//    the Turkish dotted and dotless I have no partner), Greek U+0386..U+03CE, and Cyrillic
//    U+0400..U+045F. The sharp s and the micro sign have no single-character partner and stay.
//  - narrow: the same rules seen through the Windows-1252 table, so that a byte and its
//    UTF-16 character always change case alike (0x8A <-> 0x9A, 0x8C <-> 0x9C, 0x8E <-> 0x9E,
//    0x9F <-> 0xFF beside ASCII and Latin-1).
//  - Comparisons ignoring case lower-case both sides character by character and compare the
//    results as unsigned values; "a" sorts before "B".
#pragma once

#include <cstddef>

// The UTF-16 unit of a Windows-1252 byte.
char16_t BLAnsiToWide(char c);
// The Windows-1252 byte of a UTF-16 unit, or '?' when it has none.
char BLWideToAnsi(char16_t c);
// True when the UTF-16 unit has a Windows-1252 byte.
bool BLWideHasAnsi(char16_t c);

char BLAnsiToLower(char c);
char BLAnsiToUpper(char c);
char16_t BLWideToLower(char16_t c);
char16_t BLWideToUpper(char16_t c);

// Case-insensitive comparison: negative, zero or positive as a sorts before, with or after b.
// A null pointer counts as the empty text.
int BLAnsiCompareNoCase(const char* a, const char* b);
int BLWideCompareNoCase(const char16_t* a, const char16_t* b);

// Number of units before the terminator; 0 for a null pointer.
std::size_t BLWideLength(const char16_t* text);
