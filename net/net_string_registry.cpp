/*
 * Keeps the numbered list of network texts and a hash lookup over it, and writes or reads a text
 * either in full or as its number. Writing looks the text up first and registers it when it goes
 * out in full; reading registers a full text on arrival, unless a NetStringReadBack is alive. The
 * list and the lookup must change together, since the lookup holds only indices into the list. The
 * global instance is reached through a file-level pointer that the destructor resets.
 */
#include "net/net_string_registry.h"

#include <algorithm>
#include <cstring>

#include "baselib/archive.h"
#include "baselib/codepage.h"

namespace {

NetStringRegistry* gInstance = nullptr;

}  // namespace

NetStringRegistry::NetStringRegistry() = default;

NetStringRegistry::~NetStringRegistry() {
  // Uninstalled before its contents go, so that the installed table never refers to a destroyed
  // registry.
  if (&GetNetStringTable() == this) SetNetStringTable(nullptr);
  if (gInstance == this) gInstance = nullptr;
  Clear();
}

NetStringRegistry& NetStringRegistry::Create() {
  if (gInstance == nullptr) {
    gInstance = new NetStringRegistry();
    gInstance->Install();
  }
  return *gInstance;
}

NetStringRegistry* NetStringRegistry::Get() { return gInstance; }

void NetStringRegistry::Destroy() { delete gInstance; }

NetStringReadBack::NetStringReadBack() : mRegistry(NetStringRegistry::Get()) {
  if (mRegistry != nullptr) ++mRegistry->mReadBackDepth;
}

NetStringReadBack::~NetStringReadBack() {
  // The global instance may have gone meanwhile (only at the program's end).
  if (mRegistry != nullptr && mRegistry == NetStringRegistry::Get()) --mRegistry->mReadBackDepth;
}

void NetStringRegistry::Install() { SetNetStringTable(this); }

// Swapping with empty vectors also gives their memory back. mReadBackDepth stays, since a
// NetStringReadBack still alive will decrement it later.
void NetStringRegistry::Clear() {
  std::vector<int32_t>().swap(mLookup);
  std::vector<BLString>().swap(mStrings);
}

// 32-bit FNV-1a over the lowered bytes. The lowering must agree with BLAnsiCompareNoCase, or Find
// would miss texts that compare equal. The unsigned cast keeps bytes from 0x80 up from being
// sign-extended into the upper hash bits.
uint32_t NetStringRegistry::HashNoCase(const char* text) {
  uint32_t hash = 2166136261u;
  for (const char* c = text; *c != 0; ++c) {
    hash ^= static_cast<unsigned char>(BLAnsiToLower(*c));
    hash *= 16777619u;
  }
  return hash;
}

void NetStringRegistry::Index(int32_t index) {
  const auto file = [this](size_t k) {
    const size_t mask = mLookup.size() - 1;
    // The mask replaces a modulo and needs a power-of-two size, which starting at 64 and doubling
    // keeps.
    size_t slot = HashNoCase(mStrings[k].GetText()) & mask;
    while (mLookup[slot] >= 0) slot = (slot + 1) & mask;
    mLookup[slot] = static_cast<int32_t>(k);
  };
  // mStrings already contains the new text here. The first text (2 * 2 > 0) makes 64 slots; with
  // 32 texts, 66 > 64 doubles them to 128.
  if (2 * (mStrings.size() + 1) > mLookup.size()) {
    // Twice the slots (at least 64), and every earlier first registration filed again in order.
    mLookup.assign(std::max<size_t>(64, 2 * mLookup.size()), -1);
    // Duplicates also sit in mStrings, so Find keeps a later equal text from being filed beside
    // its first index.
    for (size_t k = 0; k < static_cast<size_t>(index); ++k)
      if (Find(mStrings[k].GetText()) < 0) file(k);
  }
  file(static_cast<size_t>(index));
}

// Adding "abc" twice to an empty table gives 0 and then 1, while Find keeps answering 0.
int NetStringRegistry::Add(const char* text) {
  const int index = GetCount();
  if (index >= kMaxStrings) return -1;
  const char* chars = text != nullptr ? text : "";
  const bool known = Find(chars) >= 0;
  mStrings.emplace_back(chars);
  if (!known) Index(index);
  return index;
}

int NetStringRegistry::Find(const char* text) const {
  // Without slots the mask would wrap round to the largest size_t and the probe would read outside
  // the vector.
  if (mLookup.empty()) return -1;
  const char* chars = text != nullptr ? text : "";
  const size_t mask = mLookup.size() - 1;
  // Stops at the first free slot. The growth rule keeps some slots free, and single entries are
  // never removed, so no probe chain is broken.
  for (size_t slot = HashNoCase(chars) & mask; mLookup[slot] >= 0; slot = (slot + 1) & mask) {
    const int32_t index = mLookup[slot];
    if (BLAnsiCompareNoCase(mStrings[static_cast<size_t>(index)].GetText(), chars) == 0) return index;
  }
  return -1;
}

const char* NetStringRegistry::GetString(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return mStrings[static_cast<size_t>(index)].GetText();
}

void NetStringRegistry::WriteString(BLArchive& archive, const BLString& text) { WriteString(archive, text.GetText()); }

void NetStringRegistry::WriteString(BLArchive& archive, const char* text) {
  const char* chars = text != nullptr ? text : "";
  const int index = Find(chars);
  if (index >= 0) {
    archive.WriteBool(false);
    archive.WriteInt32(index);
    return;
  }
  // A full table registers nothing more: the receiver, full too, does the same. Nor does a text
  // too long for the receiver's buffer, which drops the message instead of registering it.
  if (std::strlen(chars) < static_cast<size_t>(kMaxTextBytes)) Add(chars);
  WriteFullText(archive, BLString(chars));
}

void NetStringRegistry::WriteStringW(BLArchive& archive, const char16_t* text) {
  WriteString(archive, BLString(text != nullptr ? text : u""));
}

void NetStringRegistry::WriteStringW(BLArchive& archive, const BLWString& text) {
  WriteStringW(archive, text.GetText());
}

bool NetStringRegistry::ReadString(BLArchive& archive, BLString& text) {
  bool full = false;
  if (archive.ReadBool(full) == 0) return false;
  if (full) {
    BLString read;
    if (!ReadFullText(archive, read)) return false;
    // Registered only once the closing zero has been read, so a truncated text takes up no index.
    if (mReadBackDepth == 0) Add(read.GetText());
    text = read;
    return true;
  }
  int32_t index = 0;
  if (archive.ReadInt32(index) == 0) return false;
  // An index outside the table (negative ones too) leaves the target as it was.
  if (const char* known = GetString(index)) text = known;
  return true;
}

bool NetStringRegistry::ReadStringInto(BLArchive& archive, BLWString& text) {
  // Starts from the current text, because ReadString leaves its target alone for an unknown index.
  BLString narrow = text.ToNarrow();
  if (!ReadString(archive, narrow)) return false;
  text = narrow.ToWide();
  return true;
}
