/*
 * Keeps the list of installed modifications and changes the active one by writing zq_mod and then
 * having the dependent subsystems load their data again. ScanMods has to fill the list before
 * Switch or the console command can find anything. An entry with an empty folder stands for the
 * standard game, and lookup, switching and the command all rely on that mark. The reload hooks are
 * kept apart from the manager, so they can be set before it exists and outlive it.
 */
#include "baselib/modmanager.h"

#include "baselib/command.h"
#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/enginefiles.h"
#include "baselib/filesystem.h"
#include "baselib/moddevice.h"
#include "baselib/stringtable.h"
#include "baselib/xml.h"
#include "engine/filestream.h"

namespace {

BLModManager* gManager = nullptr;
BLModReloadHooks gHooks;

// Its destructor runs at program exit. If the manager was destroyed earlier, the pointer is null
// and the delete does nothing.
struct ModManagerExitGuard {
  ~ModManagerExitGuard() { BLModManager::DestroyInstance(); }
};

const char16_t* ManagerCvarText(const BLCVar& var) { return var.GetWString().GetText(); }

// The program's version from the application's variables (2.0 when they do not exist).
int VersionPart(const char* name, int fallback) {
  BLCVarManager* manager = BLCVarManager::Peek();
  const BLCVar* var = manager != nullptr ? manager->Find(name) : nullptr;
  return var != nullptr ? var->GetInt() : fallback;
}
int VersionMajor() { return VersionPart("zq_ver_major", 2); }
int VersionMinor() { return VersionPart("zq_ver_minor", 0); }

BLWString LookupText(const char* id) {
  const BLStringTable* table = BLStringTable::GetInstance();
  // Without a string table the id itself is shown as the text.
  return table != nullptr ? table->Lookup(id) : BLWString(id);
}

// Fills the description of a modification from its information file.
void ReadInfoFile(BLModInfo& info) {
  const BLWString url =
      BLWString::FromFormat(u"%s%s%s/zqmod.info", ManagerCvarText(fs_execdir), ManagerCvarText(fs_modpath), info.folder.GetText());
  // The program's version is filled in before the file is read, so it remains on both early
  // returns and wherever "major" or "minor" is absent.
  info.major = VersionMajor();
  info.minor = VersionMinor();
  BLXmlDocument doc(url.GetText());
  if (!doc.LoadFile()) {
    // A modification without a readable information file is still listed, under its folder name.
    info.name = info.folder;
    info.author = u"unknown";
    info.comment = u"";
    return;
  }
  const BLXmlElement* root = doc.FirstChildElement();
  const BLXmlElement* mod = root != nullptr ? root->FirstChildElement("mod") : nullptr;
  if (mod == nullptr) return;  // name, author and comment stay empty
  const char16_t* name = mod->Attribute("name");
  const char16_t* author = mod->Attribute("author");
  const char16_t* comment = mod->Attribute("comment");
  // Only a missing attribute is replaced; one that is present but empty stays empty.
  info.name = name != nullptr ? name : info.folder.GetText();
  info.author = author != nullptr ? author : u"unknown";
  info.comment = comment != nullptr ? comment : u"";
  int value = 0;
  if (mod->Attribute("major", &value) != nullptr) info.major = value;
  if (mod->Attribute("minor", &value) != nullptr) info.minor = value;
}

// The first argument without the double quotes that keep blanks in it.
BLString Unquoted(const BLString& arg) {
  const int length = arg.GetLength();
  // The length test keeps a single quote character from counting as both the opening and the
  // closing one. For "my mod" in quotes the length is 8, and Mid(1, 6) gives the name without
  // them.
  if (length >= 2 && arg[0] == '"' && arg[length - 1] == '"') return arg.Mid(1, length - 2);
  return arg;
}

bool CmdSwitchMod(const BLString& args) {
  const BLCmdArgs parsed(args);
  if (parsed.GetCount() == 0) {
    BLConsolePrint("?usage: switchmod <modification name>");
    return false;
  }
  const BLString name = Unquoted(parsed.GetArg(0));
  BLModManager* manager = BLModManager::GetInstance();
  // The lookup is by folder only and comes before Switch, because Switch treats an unknown name as
  // a request for the standard game. A mistyped name here leaves the active modification alone.
  const BLModInfo* mod = manager != nullptr ? manager->FindByFolder(name.ToWide()) : nullptr;
  // An empty name would match the standard game's entry, so that entry is refused as well.
  if (mod == nullptr || mod->folder.IsEmpty()) {
    BLConsolePrint("?switchmod: unknown modification '%s'", name.GetText());
    return false;
  }
  manager->Switch(name.ToWide());
  BLConsolePrint("Mod switched to %s", name.GetText());
  return true;
}

BLConsoleCommand gCmdSwitchMod("switchmod", CmdSwitchMod);

}  // namespace

BLModManager* BLModManager::CreateInstance() {
  // Created on the first call and kept until exit, so it also covers a manager created again after
  // DestroyInstance.
  static ModManagerExitGuard guard;
  if (gManager == nullptr) gManager = new BLModManager();
  return gManager;
}

BLModManager* BLModManager::GetInstance() { return gManager; }

void BLModManager::DestroyInstance() {
  BLModManager* manager = gManager;
  // Cleared before the delete, so GetInstance already answers null while the destructor runs.
  gManager = nullptr;
  delete manager;
}

void BLModManager::SetReloadHooks(const BLModReloadHooks& hooks) { gHooks = hooks; }

const BLModReloadHooks& BLModManager::GetReloadHooks() { return gHooks; }

BLModManager::~BLModManager() { Clear(); }

// The list holds plain pointers, so the entries are deleted before it is emptied. Pointers
// obtained from GetMods or FindByFolder are invalid afterwards, and also after a Rescan.
void BLModManager::Clear() {
  for (auto* node = mMods.GetHead(); node != nullptr; node = node->GetNext()) delete node->mValue;
  mMods.RemoveAll();
}

void BLModManager::Rescan() {
  // ScanMods only appends, so without this step every entry would be listed twice.
  Clear();
  ScanMods();
}

void BLModManager::ScanMods() {
  // The folder stays empty, which marks this entry as the standard game. Being first in the list,
  // it also wins when a modification has the same display name.
  auto* standard = new BLModInfo();
  standard->name = LookupText("ID_ZUNMOD_NAME");
  standard->author = LookupText("ID_ZUNMOD_AUTHOR");
  standard->comment = LookupText("ID_ZUNMOD_COMMENT");
  standard->icon = u"mod:UI/Game/MainMenu/mm_icon_modoriginal.dds";
  standard->major = VersionMajor();
  standard->minor = VersionMinor();
  mMods.AddTail(standard);

  // The names are collected first and the search is closed before any information file is opened.
  BLList<BLWString> folders;
  const BLWString pattern = BLWString::FromFormat(u"%s%s*.*", ManagerCvarText(fs_execdir), ManagerCvarText(fs_modpath));
  FSFind* find = BLFileSystem::FindFirst(pattern, true);
  // A null search skips the loop, which leaves the standard game as the only entry.
  for (bool more = find != nullptr; more; more = BLFileSystem::FindNext(find)) {
    const BLWString& name = find->GetName();
    // The test for a leading dot also removes the "." and ".." entries of a folder listing.
    if (!find->IsDirectory() || name[0] == u'.' || name == u"CVS") continue;
    if (!FSIsModFolderName(name)) {
      // A folder name the file system would read as a path (a '\' or ':' in it) could reach
      // outside the mods folder.
      BLConsolePrintf("!Ignored modification folder '%s': not a plain folder name",
                      name.ToNarrow().GetText());
      continue;
    }
    folders.AddTail(name);
  }
  BLFileSystem::FindClose(find);

  for (auto* node = folders.GetHead(); node != nullptr; node = node->GetNext()) {
    auto* info = new BLModInfo();
    info->folder = node->mValue;
    ReadInfoFile(*info);
    // The URL goes through "base:" and not "mod:", because the icon has to be found while its
    // modification is not active. With the default fs_modpath, the folder "alpha" gives
    // "base:../../mods/alpha/zqmod.dds".
    info->icon = BLWString::FromFormat(u"base:../%s%s/zqmod.dds", ManagerCvarText(fs_modpath), info->folder.GetText());
    mMods.AddTail(info);
    BLConsolePrintf("mod found: %s", info->folder.ToNarrow().GetText());
  }
}

const BLModInfo* BLModManager::FindByFolder(const BLWString& folder) const {
  for (auto* node = mMods.GetHead(); node != nullptr; node = node->GetNext()) {
    // An empty name finds the standard game, so callers that want a real modification also have to
    // test the folder.
    if (node->mValue->folder == folder) return node->mValue;
  }
  return nullptr;
}

bool BLModManager::Switch(const BLWString& name) {
  const BLModInfo* match = nullptr;
  for (auto* node = mMods.GetHead(); node != nullptr && match == nullptr; node = node->GetNext()) {
    if (node->mValue->folder == name || node->mValue->name == name) match = node->mValue;
  }
  if (match != nullptr && !match->folder.IsEmpty()) {
    // The entry's folder is stored and not the name passed in, since that may be a display name
    // and GetModRoot builds its path from zq_mod.
    zq_mod.SetWString(match->folder);
  } else {
    // With nothing active there is nothing to undo, so the costly reload is skipped. Choosing the
    // modification that is already active does reload everything.
    if (zq_mod.GetWString().IsEmpty()) return false;
    zq_mod.SetWString(u"");
  }
  return ReloadResources();
}

// Has to run after zq_mod is set, because the URLs given to the hooks are resolved through "mod:"
// at the time of reading.
bool BLModManager::ReloadResources() {
  if (gHooks.rescanPrototypes != nullptr) gHooks.rescanPrototypes();
  if (gHooks.reloadMaterials != nullptr) gHooks.reloadMaterials(u"mod:/Specs/materials.xml");
  if (gHooks.reloadTerrainClasses != nullptr) gHooks.reloadTerrainClasses(u"mod:Specs/terrain.xml");
  if (gHooks.reloadEditorMap != nullptr) gHooks.reloadEditorMap();
  if (gHooks.reloadGameSession != nullptr) gHooks.reloadGameSession();
  if (gHooks.reloadUnitCatalogue != nullptr) gHooks.reloadUnitCatalogue();
  if (gHooks.reloadVoiceResponses != nullptr)
    gHooks.reloadVoiceResponses(u"mod:/Specs/audiocommands.xml", u"mod:/Specs/audioscreams.xml");
  if (gHooks.reloadTransportMenu != nullptr) gHooks.reloadTransportMenu();
  if (eng::FileStreamManager* files = eng::GetFileStreamManager()) {
    // Every file now reports a newer time, so the engine reloads every texture it holds.
    if (auto* manager = dynamic_cast<VVFileManager*>(files)) manager->RefreshTimeStamp();
    if (gHooks.reloadTextures != nullptr) gHooks.reloadTextures();
  }
  // The earlier digest values describe the data before the switch, so hashing starts over from an
  // empty scanner.
  return DataDigest::Start();
}
