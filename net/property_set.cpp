/*
 * Parses "key=value" text one character at a time into an ordered map and writes the map back as
 * text. Parse calls the handler that belongs to the current parser state, and the handlers collect
 * mKey and mValue until a pair is complete. Clone and Diff build their results in sets taken from
 * the shared pool, whose handles give them back through NetPropertySetRelease.
 */
#include "net/property_set.h"

#include <cstring>

#include "net/net_pool.h"

namespace {

// Never destroyed: sets held by static objects may go back to it during exit.
NetObjectPool<NetPropertySet>& PropertySetPool() {
  static auto* pool = new NetObjectPool<NetPropertySet>(NetPoolFill::kPropertySets);
  return *pool;
}

// ToString writes keys and values as they are, so a stored "=" or ";" would give a text that Parse
// refuses or splits elsewhere.
bool IsStorable(const char* text) {
  return text != nullptr && *text != '\0' && std::strpbrk(text, "=;") == nullptr;
}

}  // namespace

void NetPropertySetRelease::operator()(NetPropertySet* set) const { PropertySetPool().Release(set); }

NetPropertySetPtr NetPropertySet::Acquire() { return NetPropertySetPtr(PropertySetPool().Acquire()); }

NetPropertySet::NetPropertySet() = default;

NetPropertySet::~NetPropertySet() = default;

void NetPropertySet::ResetParser() {
  mState = kReadingKey;
  mKey.clear();
  mValue.clear();
}

void NetPropertySet::OnKeyCharacter(char c) {
  if (c == '\0' || c == ';') {
    mState = kError;  // a key without "="
  } else if (c == '=') {
    mState = mKey.empty() ? kError : kReadingValue;
  } else {
    mKey += c;
  }
}

void NetPropertySet::OnValueCharacter(char c) {
  if (c == '\0' || c == ';') {
    // A later pair replaces an earlier one with the same key: "a=1;a=2" leaves a with 2.
    mPairs[mKey] = mValue;
    mKey.clear();
    mValue.clear();
    mState = kReadingKey;
  } else if (c == '=') {
    mState = kError;
  } else {
    mValue += c;
  }
}

bool NetPropertySet::Parse(const char* text) {
  mPairs.clear();
  ResetParser();
  if (text == nullptr) text = "";
  // The test for kError also keeps the index inside mHandlers, which has no entry for that state.
  for (const char* c = text; *c != '\0' && mState != kError; ++c) (this->*mHandlers[mState])(*c);
  // The closing NUL stores the last pair, which has no ";" after it. "a=1" ends in the value state
  // and succeeds; "a=1;" and the empty text end in the key state and fail.
  if (mState != kError) (this->*mHandlers[mState])('\0');
  if (mState == kError) {
    mPairs.clear();
    return false;
  }
  return true;
}

BLString NetPropertySet::ToString() const {
  std::string text;
  for (const auto& [key, value] : mPairs) {
    if (!text.empty()) text += ';';
    text += key;
    text += '=';
    text += value;
  }
  return BLString(text.c_str());
}

bool NetPropertySet::Set(const char* key, const char* value) {
  if (!IsStorable(key) || !IsStorable(value)) return false;
  mPairs[key] = value;
  return true;
}

bool NetPropertySet::Get(const char* key, BLString& value) const {
  if (key == nullptr) return false;
  const auto found = mPairs.find(key);
  if (found == mPairs.end()) return false;
  value = found->second.c_str();
  return true;
}

bool NetPropertySet::Remove(const char* key) { return key != nullptr && mPairs.erase(key) > 0; }

NetPropertySetPtr NetPropertySet::Clone() const {
  NetPropertySetPtr copy = Acquire();
  copy->mPairs = mPairs;
  copy->mState = mState;
  copy->mKey = mKey;
  copy->mValue = mValue;
  return copy;
}

void NetPropertySet::Merge(const NetPropertySet& other) {
  for (const auto& [key, value] : other.mPairs) mPairs[key] = value;
}

// The comparison runs one way, so keys found only here are not reported. With a=1;b=2 here and
// b=3;c=4 in the other set, the result is b=3;c=4.
NetPropertySetPtr NetPropertySet::Diff(const NetPropertySet& other) const {
  NetPropertySetPtr changed = Acquire();
  for (const auto& [key, value] : other.mPairs) {
    const auto mine = mPairs.find(key);
    if (mine == mPairs.end() || mine->second != value) changed->mPairs[key] = value;
  }
  if (changed->mPairs.empty()) return nullptr;
  return changed;
}
