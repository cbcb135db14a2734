// A string-to-string map with the text form "key=value;key=value", used by the LAN queries and
// answers, the server description and the master-server texts. Sets come from a process-wide pool
// and go back to it when their handle ends. Keys are ordered byte by byte and compared exactly;
// neither keys nor values can hold "=", ";" or NUL (nothing is escaped). One thread uses a given
// set at a time.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "baselib/blstring.h"

class NetPropertySet;

struct NetPropertySetRelease {
  void operator()(NetPropertySet* set) const;
};
using NetPropertySetPtr = std::unique_ptr<NetPropertySet, NetPropertySetRelease>;

class NetPropertySet {
 public:
  // An empty set from the pool.
  static NetPropertySetPtr Acquire();

  NetPropertySet();
  ~NetPropertySet();

  // Replaces the pairs with those of `text`; false (and an empty set) when the text is not a
  // list of "key=value" joined by ";" with a key in every pair. Values may be empty.
  bool Parse(const char* text);
  // The pairs in key order joined by ";", no trailing ";"; "" for an empty set.
  BLString ToString() const;
  // False when the key or the value is empty or holds "=" or ";"; else stores the pair.
  bool Set(const char* key, const char* value);
  bool Get(const char* key, BLString& value) const;
  int Count() const { return static_cast<int>(mPairs.size()); }
  bool Remove(const char* key);
  void Clear() { mPairs.clear(); }
  // The same pairs, keys and values compared exactly.
  bool Equals(const NetPropertySet& other) const { return mPairs == other.mPairs; }
  // A new set from the pool with these pairs and this parser state.
  NetPropertySetPtr Clone() const;
  // Stores every pair of `other`, replacing the values of equal keys.
  void Merge(const NetPropertySet& other);
  // A new set with the pairs of `other` whose key is absent here or whose value differs; null
  // when there are none.
  NetPropertySetPtr Diff(const NetPropertySet& other) const;

 private:
  enum State { kReadingKey = 0, kReadingValue = 1, kError = 2 };
  void OnKeyCharacter(char c);
  void OnValueCharacter(char c);
  void ResetParser();

  std::map<std::string, std::string> mPairs;
  State mState = kReadingKey;
  // The handler of each parser state that reads characters.
  void (NetPropertySet::*mHandlers[2])(char) = {&NetPropertySet::OnKeyCharacter, &NetPropertySet::OnValueCharacter};
  std::string mKey;
  std::string mValue;
};
