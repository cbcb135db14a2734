#include "net/net_string_registry.h"

#include <cstring>

#include "baselib/archive.h"

namespace {

NetStringRegistry* gInstance = nullptr;

}  // namespace

NetStringRegistry::NetStringRegistry() = default;

NetStringRegistry::~NetStringRegistry() {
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

void NetStringRegistry::Clear() {
  mLookup.Clear();
  std::vector<BLString>().swap(mStrings);
}

int NetStringRegistry::Add(const char* text) {
  const int index = GetCount();
  if (index >= kMaxStrings) return -1;
  const BLString copy(text != nullptr ? text : "");
  if (mLookup.Find(copy) == nullptr) mLookup.Insert(copy, index);
  mStrings.push_back(copy);
  return index;
}

int NetStringRegistry::Find(const char* text) const {
  const auto* node = mLookup.Find(BLString(text != nullptr ? text : ""));
  return node != nullptr ? node->mValue : -1;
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
  BLString narrow = text.ToNarrow();
  if (!ReadString(archive, narrow)) return false;
  text = narrow.ToWide();
  return true;
}
