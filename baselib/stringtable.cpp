// String tables loaded from XML files named in a meta list.
#include "baselib/stringtable.h"

#include <cstring>

#include "baselib/codepage.h"
#include "baselib/command.h"
#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/pathcheck.h"
#include "baselib/xml.h"

namespace {

BLStringTable* gStringTable = nullptr;

// With no table there is nothing to reload, which counts as success.
bool ReloadStrings() { return gStringTable == nullptr || gStringTable->Reload(); }

// Deletes the table at program exit unless it was destroyed before.
struct StringTableExitGuard {
  ~StringTableExitGuard() { BLStringTable::DestroyInstance(); }
};

// The length test keeps name + n - 4 from pointing before the start of a short name; ".xml" alone
// passes.
bool EndsWithXml(const char* name) {
  const std::size_t n = std::strlen(name);
  return n >= 4 && BLAnsiCompareNoCase(name + n - 4, ".xml") == 0;
}

}  // namespace

BLStringTable* BLStringTable::CreateInstance() {
  // Constructed on the first call only, so the exit cleanup is registered once however often the
  // table is destroyed and created again.
  static StringTableExitGuard guard;
  if (gStringTable == nullptr) {
    gStringTable = new BLStringTable();
    BLSetReloadStringsHook(&ReloadStrings);
  }
  return gStringTable;
}

BLStringTable* BLStringTable::GetInstance() { return gStringTable; }

void BLStringTable::DestroyInstance() {
  if (gStringTable == nullptr) return;
  // The hook goes first: until the delete has finished, gStringTable still points to the table,
  // and ReloadStrings would use it.
  BLSetReloadStringsHook(nullptr);
  delete gStringTable;
  gStringTable = nullptr;
}

BLStringTable::~BLStringTable() = default;

const BLWString* BLStringTable::Find(const BLWString& id) const { return mTable.FindValue(id); }

const BLWString* BLStringTable::Find(const char* id) const { return Find(BLWString(id)); }

// A text found here belongs to the table, so the pointer must not be kept across Clear, Reload or
// DestroyInstance.
const char16_t* BLStringTable::Lookup(const char16_t* id) const {
  if (id == nullptr) return u"";
  const BLWString* text = Find(BLWString(id));
  return text != nullptr ? text->GetText() : id;
}

// Answers by value, so the result does not depend on the table's lifetime.
BLWString BLStringTable::Lookup(const char* id) const {
  const BLWString wide(id);
  const BLWString* text = Find(wide);
  return text != nullptr ? *text : wide;
}

bool BLStringTable::LoadMetaList(const char* fileName) {
  BLConsolePrintf("Loading strings meta list...");
  BLXmlDocument doc(fileName);
  if (!doc.LoadFile()) {
    // Without the list no text is loaded: every text shows as its name.
    BLConsolePrintf("?Could not read the string list %s: no text is loaded", fileName);
    return false;
  }
  const BLXmlElement* root = doc.FirstChildElement();
  // A list without a root element was still read, so this is success with nothing loaded.
  if (root == nullptr) return true;
  for (const BLXmlElement* file = root->FirstChildElement("file"); file != nullptr;
       file = file->NextSiblingElement("file")) {
    const char16_t* name = file->Attribute("name");
    if (name == nullptr) continue;
    const BLString narrow = BLWString(name).ToNarrow();
    // The list comes with the data (a modification may bring its own): its names stay on
    // their devices.
    if (!BLUrlStaysInDevice(name)) {
      BLConsolePrintf("?Failed to load %s", narrow.GetText());
      continue;
    }
    // A failed file is only reported: the loop goes on, and the result stays true.
    if (AddFile(narrow.GetText())) {
      BLConsolePrintf("Loaded %s", narrow.GetText());
    } else {
      BLConsolePrintf("?Failed to load %s", narrow.GetText());
    }
  }
  return true;
}

bool BLStringTable::AddFile(const char* fileName) {
  if (fileName == nullptr) return false;
  // A name without the ".xml" ending counts as success without being opened.
  const bool ok = !EndsWithXml(fileName) || LoadFile(fileName);
  // Remembered even when loading failed, so that Reload tries the file again.
  mFiles.AddTail(BLString(fileName));
  return ok;
}

bool BLStringTable::LoadFile(const char* fileName) {
  BLXmlDocument doc(fileName);
  if (!doc.LoadFile()) return false;
  const BLXmlElement* strings = doc.FirstChildElement("strings");
  // A document without a "strings" element adds nothing but still counts as loaded.
  if (strings != nullptr) {
    for (const BLXmlElement* entry = strings->FirstChildElement("string"); entry != nullptr;
         entry = entry->NextSiblingElement("string")) {
      const char16_t* id = entry->Attribute("name");
      if (id == nullptr) continue;
      const BLXmlNode* content = entry->FirstChild();
      if (content != nullptr && content->Type() != BLXmlNode::TEXT) continue;
      const BLWString key(id);
      if (mTable.Find(key) != nullptr) continue;  // the first definition wins
      mTable.Insert(key, BLWString(content != nullptr ? content->GetValueText() : u""));
    }
  }
  // Lists the whole merged table, including entries from files loaded earlier.
  if (s_debug.GetBool()) {
    for (auto* node = mTable.First(); node != nullptr; node = mTable.Next(node)) {
      BLConsoleDebugLogPrintf("%s=%s", node->mKey.ToNarrow().GetText(), node->mValue.ToNarrow().GetText());
    }
  }
  return true;
}

bool BLStringTable::Reload() {
  // Works from a copy, because Clear empties mFiles and AddFile fills it again; keeping the order
  // keeps which file's definition wins.
  const BLList<BLString> files(mFiles);
  // The table must be empty first: LoadFile skips identifiers already present, so changed texts
  // would otherwise never replace the old ones. A file that now fails to load therefore loses its
  // texts.
  Clear();
  bool ok = true;
  for (const auto* file = files.GetHead(); file != nullptr; file = file->GetNext()) {
    if (!AddFile(file->mValue.GetText())) ok = false;
  }
  return ok;
}

void BLStringTable::Clear() {
  mTable.Clear();
  mFiles.RemoveAll();
}
