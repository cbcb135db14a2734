/*
 * Tests whether a text equals or begins with a mission name, narrow or wide, through one template
 * that folds case. Equals reads the character at name.length only after the prefix matched, which
 * proves that the text reaches that far.
 */
#include "game/missions/mission_names.h"

#include "baselib/codepage.h"

namespace mission_names {

namespace {

// Compares the first `length` characters of the text with the name; the text must have them.
template <typename Char, typename Lower>
bool MissionNamePrefixMatches(const Char* text, const Char* name, std::size_t length, Lower lower) {
  if (text == nullptr) return false;
  for (std::size_t i = 0; i < length; ++i) {
    // The zero test comes first and ends the loop at the text's end: "WR" against "WR1" fails at
    // index 2 and nothing behind the terminator is read.
    if (text[i] == 0 || lower(text[i]) != lower(name[i])) return false;
  }
  return true;
}

bool MissionNameNarrowPrefix(const char* text, const MissionName& name) {
  return MissionNamePrefixMatches(text, name.narrow, name.length, BLAnsiToLower);
}

bool MissionNameWidePrefix(const char16_t* text, const MissionName& name) {
  return MissionNamePrefixMatches(text, name.wide, name.length, BLWideToLower);
}

}  // namespace

bool Equals(const MissionName& name, const char* text) {
  return MissionNameNarrowPrefix(text, name) && text[name.length] == 0;
}

bool Equals(const MissionName& name, const char16_t* text) {
  return MissionNameWidePrefix(text, name) && text[name.length] == 0;
}

bool HasPrefix(const char* text, const MissionName& prefix) { return MissionNameNarrowPrefix(text, prefix); }

bool HasPrefix(const char16_t* text, const MissionName& prefix) { return MissionNameWidePrefix(text, prefix); }

}  // namespace mission_names
