// The configuration file of the persistent console variables, kept in the XML document model.
#include "baselib/config.h"

#include <filesystem>
#include <system_error>

#include "baselib/console.h"
#include "baselib/devices.h"
#include "baselib/filesystem.h"
#include "baselib/xml.h"

namespace {

// Copies a file named by a URL or, without a device that knows it, by its operating-system name.
bool KeepCopy(const BLWString& from, const BLWString& to) {
  if (BLFileSystem::Copy(from.GetText(), to.GetText())) return true;
  std::error_code error;
  return std::filesystem::copy_file(from.ToNarrow().GetText(), to.ToNarrow().GetText(),
                                    std::filesystem::copy_options::overwrite_existing, error) &&
         !error;
}

}  // namespace

BLWString BLConfigFilePath() {
  // The actual save folder chosen at start-up; before that, the application-data one.
  BLWString folder(fs_savepath.GetWString());
  folder.TrimTrailing(u'/');
  if (folder.IsEmpty() && !GetSaveFolder(folder)) return BLWString();
  if (folder.IsEmpty()) return BLWString();
  return BLWString::FromFormat(u"%s/%s.cfg", folder.GetText(), s_modulename.GetWString().GetText());
}

BLXmlConfigStore* BLGetConfigFileStore() {
  static BLXmlConfigStore store;
  return &store;
}

BLWString BLXmlConfigStore::GetPath() const { return mPath.IsEmpty() ? BLConfigFilePath() : mPath; }

bool BLXmlConfigStore::Read(BLList<BLConfigEntry>& entries) {
  entries.RemoveAll();
  const BLWString path = GetPath();
  if (path.IsEmpty()) return false;
  // No file yet (the first start) is no error: the variables keep their defaults.
  if (!BLFileSystem::Exists(path.GetText(), true)) return false;
  BLXmlDocument doc(path.GetText());
  if (!doc.LoadFile()) {
    // The defaults are written over it at exit: a copy keeps what it held.
    const BLWString copy = path + BLWString(u".damaged");
    if (!KeepCopy(path, copy)) {
      BLConsolePrintf("!Could not read the configuration \"%s\": the settings start from their defaults (no copy "
                      "could be kept)",
                      path.ToNarrow().GetText());
      return false;
    }
    BLConsolePrintf("!Could not read the configuration \"%s\": the settings start from their defaults, the file is "
                    "kept as \"%s\"",
                    path.ToNarrow().GetText(), copy.ToNarrow().GetText());
    return false;
  }
  const BLXmlNode* root = doc.FirstChildElement("config");
  if (root == nullptr) root = &doc;
  for (const BLXmlElement* var = root->FirstChildElement("var"); var != nullptr; var = var->NextSiblingElement("var")) {
    const char16_t* name = var->Attribute("name");
    if (name == nullptr) continue;
    const char16_t* value = var->Attribute("value");
    entries.AddTail(BLConfigEntry{BLWString(name), BLWString(value != nullptr ? value : u"")});
  }
  return true;
}

bool BLXmlConfigStore::Write(const BLList<BLConfigEntry>& entries) {
  const BLWString path = GetPath();
  const bool written = !path.IsEmpty() && WriteTo(path, entries);
  // A full or read-only save folder must not lose the player's settings silently.
  if (!written) {
    BLConsolePrintf("?The configuration could not be saved to \"%s\"",
                    path.IsEmpty() ? "(no save folder)" : path.ToNarrow().GetText());
  }
  return written;
}

bool BLXmlConfigStore::WriteTo(const BLWString& path, const BLList<BLConfigEntry>& entries) {
  BLXmlDocument doc;
  if (doc.LinkEndChild(new BLXmlDeclaration("1.0", "", "")) == nullptr) return false;
  auto* root = static_cast<BLXmlElement*>(doc.LinkEndChild(new BLXmlElement("config")));
  if (root == nullptr) return false;
  for (const auto* entry = entries.GetHead(); entry != nullptr; entry = entry->GetNext()) {
    auto* var = static_cast<BLXmlElement*>(root->LinkEndChild(new BLXmlElement("var")));
    if (var == nullptr) return false;
    var->SetAttribute(u"name", entry->mValue.name.GetText());
    var->SetAttribute(u"value", entry->mValue.value.GetText());
  }
  if (doc.HasError()) return false;  // an attribute could not be allocated
  return doc.SaveFile(path.GetText());
}
