/*
 * Keeps a registry of prototype files, sorted by kind, folder and file name, and owns the records
 * read from them. An entry normally starts as a bare name; its record is read at the first lookup,
 * which then resolves the children through the same lookup. File names are found through an index
 * of registry nodes that is rebuilt on demand, so code that adds or removes entries has to drop
 * it. Unloading deletes records but leaves their entries, so a later lookup reads the file again;
 * names in mPrecached are spared. Console commands start the rescans and re-saves.
 */
#include "game/objects/prototype_manager.h"

#include <string>

#include "baselib/binaryxml.h"
#include "baselib/command.h"
#include "baselib/console.h"
#include "baselib/filesystem.h"
#include "baselib/pathcheck.h"
#include "baselib/xml.h"
#include "game/objects/house_prototype.h"
#include "game/objects/person_prototype.h"
#include "game/objects/prototype.h"
#include "game/objects/vehicle_prototype.h"
#include "game/scene/scene_seams.h"
#include "game/objects/prototype_fire_child.h"

namespace {

PrototypeManager* gPrototypeManager = nullptr;
bool gDestroyed = false;

const BLWString& EmptyWide() {
  static const BLWString empty;
  return empty;
}

}  // namespace

// Makes the directory of the URL with every level above it that the writable tree lacks (the
// bundled data may hold the upper levels only in a mounted folder).
void PrototypeManager::MakeDirectory(const BLWString& url) {
  if (BLFileSystem::Exists(url.GetText(), true)) return;
  const int start = url.Find(u':') + 1;
  // For "mod:Prototypes/Houses/New/" the search starts after the colon and makes
  // "mod:Prototypes/", "mod:Prototypes/Houses/" and "mod:Prototypes/Houses/New/" in turn, since a
  // level needs the one above it. The call after the loop covers a URL without a slash at its end.
  for (int i = start + 1; i < url.GetLength(); ++i)
    if (url[i] == u'/') BLFileSystem::CreateDirectory(url.Left(i + 1).GetText());
  BLFileSystem::CreateDirectory(url.GetText());
}

namespace {

std::string Narrow(const BLWString& text) { return text.ToNarrow().GetText(); }

// The "genprototypes" console command.
bool GenPrototypesCommand(const BLString& /*args*/) {
  if (PrototypeManager* manager = PrototypeManager::Get()) manager->ScanForNewModels();
  return true;
}

// The commands that rescan and re-save every prototype. A rescan destroys every prototype, and
// the objects of a loaded map point at theirs, so they are refused while a map is loaded.
bool RescanAllowed(const char* command) {
  // Answers true only when there is a manager as well, which is why the commands below use Get()
  // without a check.
  if (!GetSceneApplication().IsMapLoaded()) return PrototypeManager::Get() != nullptr;
  BLConsolePrintf("?%s: not while a map is loaded (the prototypes in use would be destroyed)", command);
  return false;
}

bool LoadSavePrototypesCommand(const BLString& /*args*/) {
  if (!RescanAllowed("loadsaveprototypes")) return false;
  PrototypeManager::Get()->LoadSaveAll();
  return true;
}

bool ConvertPrototypesCommand(const BLString& /*args*/) {
  if (!RescanAllowed("convertprototypes")) return false;
  PrototypeManager::Get()->ConvertAll();
  return true;
}

bool ResetEditNotesCommand(const BLString& /*args*/) {
  if (!RescanAllowed("reset_editnotes")) return false;
  PrototypeManager::Get()->ResetEditingNotes();
  return true;
}

}  // namespace

// --- Record construction ---

Prototype* LoadPrototypeObject(int kind, const BLWString& folder, const BLWString& fileName) {
  // Builds a record from its file. Three kinds have their own class, the others share Prototype,
  // and a kind outside 0 to kKindCount - 1 gives null, which callers must expect.
  switch (kind) {
    case Prototype::PT_PERSON:
      return new PersonPrototype(folder, fileName);
    case Prototype::PT_VEHICLE:
      return new VehiclePrototype(folder, fileName);
    case Prototype::PT_OPEN_HOUSE:
      return new HousePrototype(folder, fileName);
    default:
      if (kind < 0 || kind >= PrototypeManager::kKindCount) return nullptr;
      return new Prototype(kind, folder, fileName, true);
  }
}

// The counterpart for a new record: it takes a name as well, and CreatePrototype saves the result.
// The choice of class must match LoadPrototypeObject, or a saved record would come back as another
// class.
Prototype* CreatePrototypeObject(int kind, const BLWString& folder, const BLWString& name, const BLWString& fileName) {
  switch (kind) {
    case Prototype::PT_PERSON:
      return new PersonPrototype(folder, name, fileName);
    case Prototype::PT_VEHICLE:
      return new VehiclePrototype(folder, name, fileName);
    case Prototype::PT_OPEN_HOUSE:
      return new HousePrototype(folder, name, fileName);
    default:
      if (kind < 0 || kind >= PrototypeManager::kKindCount) return nullptr;
      return new Prototype(kind, folder, name, fileName);
  }
}

// --- The one instance ---

PrototypeManager* PrototypeManager::Create() {
  // The commands are function statics, so they are registered once even if the manager is
  // destroyed and created again. They reach the manager through Get() and hold no pointer to it.
  if (gPrototypeManager == nullptr) {
    static BLConsoleCommand genPrototypes("genprototypes", &GenPrototypesCommand);
    static BLConsoleCommand loadSave("loadsaveprototypes", &LoadSavePrototypesCommand);
    static BLConsoleCommand convert("convertprototypes", &ConvertPrototypesCommand);
    static BLConsoleCommand resetNotes("reset_editnotes", &ResetEditNotesCommand);
    gPrototypeManager = new PrototypeManager();
    gDestroyed = false;
  }
  return gPrototypeManager;
}

PrototypeManager* PrototypeManager::Get() { return gPrototypeManager; }

// Clears the global pointer before the delete, so Get answers null while the destructor runs. A
// second call does nothing, and Create can make a new instance afterwards.
void PrototypeManager::Destroy() {
  if (gDestroyed || gPrototypeManager == nullptr) return;
  gDestroyed = true;
  PrototypeManager* instance = gPrototypeManager;
  gPrototypeManager = nullptr;
  delete instance;
}

// Kinds 3 and 4 share a directory, as do 5 and 6, so the way from a directory back to a kind is
// not unique; see GetKindOfDirectory. Making itself the prototype lookup lets children resolve
// through this instance.
PrototypeManager::PrototypeManager() {
  mKindDirectories.Insert(0, BLWString(u"Objects"));
  mKindDirectories.Insert(1, BLWString(u"Persons"));
  mKindDirectories.Insert(2, BLWString(u"Houses"));
  mKindDirectories.Insert(3, BLWString(u"Vehicles"));
  mKindDirectories.Insert(4, BLWString(u"Vehicles"));
  mKindDirectories.Insert(5, BLWString(u"OpenHouses"));
  mKindDirectories.Insert(6, BLWString(u"OpenHouses"));
  SetPrototypeLookup(this);
}

// Retired records are not in the registry, so they are freed separately. The lookup is cleared
// only when it is still this instance, so that one set later is left alone.
PrototypeManager::~PrototypeManager() {
  DestroyAll();
  ReleaseRetired();
  if (GetPrototypeLookup() == this) SetPrototypeLookup(nullptr);
}

// --- Registry helpers ---

PrototypeManager::EntryMap* PrototypeManager::FindEntryMap(int kind, const BLWString& folder) const {
  FolderMap* const* folders = mRegistry.FindValue(kind);
  if (folders == nullptr) return nullptr;
  EntryMap* const* entries = (*folders)->FindValue(folder);
  return entries != nullptr ? *entries : nullptr;
}

// Unlike FindEntryMap, creates the kind and the folder when they are missing.
PrototypeManager::EntryMap* PrototypeManager::ObtainEntryMap(int kind, const BLWString& folder) {
  FolderMap** folders = mRegistry.FindValue(kind);
  if (folders == nullptr) folders = &mRegistry.Insert(kind, new FolderMap())->mValue;
  EntryMap** entries = (*folders)->FindValue(folder);
  if (entries == nullptr) {
    entries = &(*folders)->Insert(folder, new EntryMap())->mValue;
    DropNameIndex();
  }
  return *entries;
}

PrototypeManager::EntryMap::Node* PrototypeManager::FindEntryNode(int kind, const BLWString& folder, int index) const {
  const EntryMap* entries = FindEntryMap(kind, folder);
  if (entries == nullptr || index < 0) return nullptr;
  EntryMap::Node* node = entries->First();
  for (int i = 0; node != nullptr && i < index; ++i) node = entries->Next(node);
  return node;
}

// An entry node does not know its folder, so the folders of the kind are searched for the one
// whose node for this file name is this very node; comparing the name alone could pick a
// same-named file in another folder.
Prototype* PrototypeManager::ReadEntry(int kind, EntryMap::Node* entry) {
  FolderMap* const* folders = mRegistry.FindValue(kind);
  BLWString folder;
  if (folders != nullptr)
    for (FolderMap::Node* f = (*folders)->First(); f != nullptr; f = (*folders)->Next(f))
      if (f->mValue->Find(entry->mKey) == entry) folder = f->mKey;
  Prototype* prototype = LoadPrototypeObject(kind, folder, entry->mKey);
  if (prototype == nullptr) {
    BLConsolePrintf("?Prototype not compatible: %s", Narrow(entry->mKey).c_str());
    return nullptr;
  }
  // Stored before the children resolve, so that a child naming this prototype (or one being
  // read further up) finds it and the recursion ends.
  entry->mValue = prototype;
  prototype->ResolveChildren();
  return prototype;
}

// --- Lookup ---

Prototype* PrototypeManager::GetPrototype(const BLWString& fileName) {
  bool loadedNow = false;
  return FindPrototype(fileName, loadedNow);
}

// The index keeps the first entry in registry order when a file name occurs more than once. It
// stores node addresses, so it must be dropped whenever entries or folders are added or removed; a
// change of an entry's record leaves it valid.
const PrototypeManager::NameIndexEntry* PrototypeManager::FindByName(const BLWString& fileName) {
  if (!mNameIndexValid) {
    mNameIndex.Clear();
    for (Registry::Node* kind = mRegistry.First(); kind != nullptr; kind = mRegistry.Next(kind)) {
      FolderMap* folders = kind->mValue;
      for (FolderMap::Node* folder = folders->First(); folder != nullptr; folder = folders->Next(folder))
        for (EntryMap::Node* entry = folder->mValue->First(); entry != nullptr; entry = folder->mValue->Next(entry))
          if (mNameIndex.Find(entry->mKey) == nullptr) mNameIndex.Insert(entry->mKey, NameIndexEntry{kind, folder, entry});
    }
    mNameIndexValid = true;
  }
  const auto* found = mNameIndex.Find(fileName);
  return found != nullptr ? &found->mValue : nullptr;
}

// Sets loadedNow to true only when this call read the record, which PrecacheSinglePrototype relies
// on. A name that is not registered, or a record that cannot be made, is logged and gives null.
Prototype* PrototypeManager::FindPrototype(const BLWString& fileName, bool& loadedNow) {
  loadedNow = false;
  const NameIndexEntry* found = FindByName(fileName);
  if (found == nullptr) {
    BLConsolePrintf("?Prototype not found: %s", Narrow(fileName).c_str());
    return nullptr;
  }
  EntryMap::Node* entry = found->entry;
  if (entry->mValue != nullptr) return entry->mValue;
  Prototype* prototype = LoadPrototypeObject(found->kind->mKey, found->folder->mKey, entry->mKey);
  if (prototype == nullptr) {
    BLConsolePrintf("?Prototype not compatible: %s", Narrow(fileName).c_str());
    return nullptr;
  }
  // Stored before the children resolve, as in ReadEntry: ResolveChildren comes back here through
  // the lookup, and a child that leads back to this prototype then gets the stored record instead
  // of reading it again without end.
  entry->mValue = prototype;
  prototype->ResolveChildren();
  loadedNow = true;
  return prototype;
}

int PrototypeManager::GetFolderCount(int kind) const {
  FolderMap* const* folders = mRegistry.FindValue(kind);
  return folders != nullptr ? (*folders)->GetCount() : 0;
}

BLWString PrototypeManager::GetFolderName(int kind, int index) const {
  FolderMap* const* folders = mRegistry.FindValue(kind);
  if (folders == nullptr || index < 0) return BLWString();
  FolderMap::Node* node = (*folders)->First();
  for (int i = 0; node != nullptr && i < index; ++i) node = (*folders)->Next(node);
  return node != nullptr ? node->mKey : BLWString();
}

int PrototypeManager::GetPrototypeCount(int kind, const BLWString& folder) const {
  const EntryMap* entries = FindEntryMap(kind, folder);
  return entries != nullptr ? entries->GetCount() : 0;
}

Prototype* PrototypeManager::GetPrototypeByIndex(int kind, const BLWString& folder, int index) {
  EntryMap::Node* entry = FindEntryNode(kind, folder, index);
  if (entry == nullptr) return nullptr;
  if (entry->mValue != nullptr) return entry->mValue;
  return ReadEntry(kind, entry);
}

const BLWString& PrototypeManager::GetPrototypeFileName(int kind, const BLWString& folder, int index) const {
  EntryMap::Node* entry = FindEntryNode(kind, folder, index);
  return entry != nullptr ? entry->mKey : EmptyWide();
}

const BLWString& PrototypeManager::GetKindDirectory(int kind) const {
  const BLWString* directory = mKindDirectories.FindValue(kind);
  return directory != nullptr ? *directory : EmptyWide();
}

// The first match in map order is the answer, so a directory shared by two kinds gives one of
// them. An unknown name gives 0, the same as "Objects".
int PrototypeManager::GetKindOfDirectory(const BLWString& name) const {
  for (auto* node = mKindDirectories.First(); node != nullptr; node = mKindDirectories.Next(node))
    if (node->mValue == name) return node->mKey;
  return 0;
}

// Entries not yet read are passed as null, so the function has to check. It must not add or remove
// entries, since the loops stand on their nodes.
void PrototypeManager::ForEach(const std::function<void(Prototype*)>& function) {
  for (Registry::Node* kind = mRegistry.First(); kind != nullptr; kind = mRegistry.Next(kind))
    for (FolderMap::Node* folder = kind->mValue->First(); folder != nullptr; folder = kind->mValue->Next(folder))
      for (EntryMap::Node* entry = folder->mValue->First(); entry != nullptr; entry = folder->mValue->Next(entry))
        function(entry->mValue);
}

bool PrototypeManager::SaveAll() {
  ForEach([](Prototype* prototype) {
    if (prototype != nullptr) prototype->Save();
  });
  return true;
}

void PrototypeManager::RescanAndSaveAll() {
  ScanFolders();
  SaveAll();
}

// While mLoadAll is set, AddEntry reads the files at once. Without it the entries would hold null
// and SaveAll would have nothing to write for them.
void PrototypeManager::LoadSaveAll() {
  mLoadAll = true;
  RescanAndSaveAll();
  mLoadAll = false;
}

void PrototypeManager::ConvertAll() {
  mLoadAll = true;
  // First of three passes, run with the ending in force; the next uses ".yqp", and the last runs
  // with ".zqp" set again, which is also what the field is left at.
  RescanAndSaveAll();
  // The older format family's files, written again under the name ending ".zqp".
  mExtension = u".yqp";
  RescanAndSaveAll();
  mExtension = u".zqp";
  RescanAndSaveAll();
  mLoadAll = false;
}

void PrototypeManager::ResetEditingNotes() {
  mLoadAll = true;
  ScanFolders();
  ForEach([](Prototype* prototype) {
    if (prototype != nullptr) prototype->mEditingNotes = 0;
  });
  SaveAll();
  mLoadAll = false;
}

// --- Editing ---

bool PrototypeManager::CreateFolder(int kind, const BLWString& folder) {
  // ObtainEntryMap is not used here, because a new folder has to be told from a known one: a known
  // one gives false and no directory is made.
  FolderMap** folders = mRegistry.FindValue(kind);
  if (folders == nullptr) folders = &mRegistry.Insert(kind, new FolderMap())->mValue;
  if ((*folders)->Find(folder) != nullptr) return false;
  // Part kinds keep their files in the folders of the vehicles and houses they belong to.
  if (kind != 4 && kind != 6) {
    MakeDirectory(BLWString(u"mod:Prototypes/") + GetKindDirectory(kind) + u"/" + folder + u"/");
  }
  (*folders)->Insert(folder, new EntryMap());
  DropNameIndex();
  return true;
}

bool PrototypeManager::RemoveFolder(int /*kind*/, const BLWString& /*folder*/) { return false; }

// A file name already in the folder gives null and leaves the existing entry alone. Otherwise the
// record is registered before it is saved; the manager owns it and the caller just borrows the
// pointer.
Prototype* PrototypeManager::CreatePrototype(int kind, const BLWString& folder, const BLWString& fileName) {
  EntryMap* entries = ObtainEntryMap(kind, folder);
  if (entries->Find(fileName) != nullptr) return nullptr;
  const BLWString name = BLWPath(fileName).GetName();
  Prototype* prototype = CreatePrototypeObject(kind, folder, name, fileName);
  entries->Insert(fileName, prototype);
  DropNameIndex();
  if (prototype != nullptr) prototype->Save();
  return prototype;
}

// Finds the entry by the record's kind, folder and file name. The file is deleted first because
// its name is taken from the record, which is gone afterwards; the pointer the caller passed must
// not be used again.
bool PrototypeManager::DeletePrototype(Prototype* prototype, bool deleteFile) {
  if (prototype == nullptr) return false;
  EntryMap* entries = FindEntryMap(prototype->mKind, prototype->mFolder);
  if (entries == nullptr) return false;
  EntryMap::Node* entry = entries->Find(prototype->mFileName);
  if (entry == nullptr) return false;
  if (deleteFile && entry->mValue != nullptr) BLFileSystem::Delete(entry->mValue->mFileName.GetText(), true);
  delete entry->mValue;
  entry->mValue = nullptr;
  entries->RemoveNode(entry);
  DropNameIndex();
  return true;
}

// A file already registered is left as it is, record included. With mLoadAll set the record is
// read here, but this method does not resolve its children, unlike FindPrototype and ReadEntry.
void PrototypeManager::AddEntry(int kind, const BLWString& folder, const BLWString& fileName) {
  EntryMap* entries = ObtainEntryMap(kind, folder);
  if (entries->Find(fileName) != nullptr) return;
  entries->Insert(fileName, mLoadAll ? LoadPrototypeObject(kind, folder, fileName) : nullptr);
  DropNameIndex();
}

// --- Memory ---

bool PrototypeManager::AddPrecached(const BLWString& fileName) {
  if (mPrecached.Find(fileName) != nullptr) return false;
  mPrecached.Insert(fileName, 1);
  return true;
}

// Keeps the prototypes of resolved children and then follows their own children, from the second
// level on plain ones only. With plainOnly false, a wheel in the list passed is kept, but a wheel
// among the children of a child's prototype is not.
void PrototypeManager::KeepChildren(const std::vector<PrototypeChild*>& children, bool plainOnly) {
  for (const PrototypeChild* child : children) {
    if (child == nullptr || child->mPrototype == nullptr) continue;
    if (plainOnly && child->mType != PCT_CHILD) continue;
    // Only a name newly kept is followed: a child naming its own prototype or an ancestor would
    // otherwise be followed for ever.
    if (AddPrecached(child->mPrototype->mFileName)) KeepChildren(child->mPrototype->mChildren, true);
  }
}

Prototype* PrototypeManager::GetKeptPrototype(const BLWString& fileName) {
  Prototype* prototype = GetPrototype(fileName);
  if (prototype != nullptr && AddPrecached(prototype->mFileName)) KeepChildren(prototype->mChildren, false);
  return prototype;
}

// True only when this call read the record. False stands both for a failed lookup and for a
// prototype that was in memory already.
bool PrototypeManager::PrecacheSinglePrototype(const BLWString& fileName) {
  bool loadedNow = false;
  Prototype* prototype = FindPrototype(fileName, loadedNow);
  if (prototype == nullptr) {
    BLConsolePrintf("Precaching of prototype %s failed.", Narrow(fileName).c_str());
    return false;
  }
  if (!loadedNow) return false;
  KeepChildren(prototype->mChildren, false);
  // A vehicle keeps its parts; an enterable house its doors, walls and ceiling (the ceiling
  // prototype's own children are not followed).
  if (const auto* vehicle = dynamic_cast<const VehiclePrototype*>(prototype)) {
    KeepChildren(vehicle->mWheels, false);
    KeepChildren(vehicle->mDoors, false);
    KeepChildren(vehicle->mSuperstructures, false);
  } else if (const auto* house = dynamic_cast<const HousePrototype*>(prototype)) {
    KeepChildren(house->mDoors, false);
    KeepChildren(house->mWalls, false);
    if (house->mCeiling != nullptr && house->mCeiling->mPrototype != nullptr)
      AddPrecached(house->mCeiling->mPrototype->mFileName);
  }
  BLConsolePrintf("Prototype %s precached", Narrow(fileName).c_str());
  AddPrecached(fileName);
  return true;
}

// False when the list cannot be loaded or has no root element. Single entries that fail are logged
// and do not change the answer.
bool PrototypeManager::PrecachePrototypes(const BLWString& listFile) {
  BLXmlDocument document;
  if (!document.LoadFile(listFile.GetText())) return false;
  const BLXmlElement* root = document.FirstChildElement();
  if (root == nullptr) return false;
  BLConsolePrintf("!Precaching prototypes");
  for (const BLXmlElement* element = root->FirstChildElement("prototype"); element != nullptr;
       element = element->NextSiblingElement("prototype")) {
    const char16_t* path = element->Attribute("filepath");
    if (path == nullptr || path[0] == u'\0') continue;
    const BLWString fileName = BLWString(u"mod:Prototypes/") + path;
    // A list entry never leaves the prototypes' device; a refused one counts as a failed
    // pre-cache.
    if (!BLPathStaysInDevice(path)) {
      BLConsolePrintf("Precaching of prototype %s failed.", Narrow(fileName).c_str());
      continue;
    }
    PrecacheSinglePrototype(fileName);
  }
  return true;
}

void PrototypeManager::PurgeUnkept() { UnloadUnused({}); }

// Works in three steps: mark the records to stay, spread the mark to the prototypes they reach,
// delete the rest. The entries themselves remain, so a freed prototype is read again when it is
// looked up, and the name index stays valid throughout. Pointers held elsewhere to a freed record
// become invalid.
void PrototypeManager::UnloadUnused(const std::vector<BLWString>& keep) {
  BLMapTree<BLWString, uint8_t> kept;
  for (const BLWString& name : keep)
    if (kept.Find(name) == nullptr) kept.Insert(name, 1);
  // A prototype that stays holds its children's prototypes by address (a vehicle its doors and
  // wheels, a carrier the vehicle it carries, and theirs in turn): every prototype reachable from
  // one that stays stays too, or a unit made of it later reads a freed one.
  std::vector<const Prototype*> open;
  for (Registry::Node* kind = mRegistry.First(); kind != nullptr; kind = mRegistry.Next(kind))
    for (FolderMap::Node* folder = kind->mValue->First(); folder != nullptr; folder = kind->mValue->Next(folder))
      for (EntryMap::Node* entry = folder->mValue->First(); entry != nullptr; entry = folder->mValue->Next(entry)) {
        if (entry->mValue == nullptr) continue;
        if (mPrecached.Find(entry->mKey) != nullptr || kept.Find(entry->mKey) != nullptr) {
          if (kept.Find(entry->mKey) == nullptr) kept.Insert(entry->mKey, 1);
          open.push_back(entry->mValue);
        }
      }
  std::vector<BLWString> children;
  // A name is marked before its record is pushed, so prototypes that name one another in a circle
  // do not keep the loop going. With A kept, A naming B and B naming A: B is marked and pushed,
  // then A is found marked and the list runs empty.
  while (!open.empty()) {
    const Prototype* prototype = open.back();
    open.pop_back();
    children.clear();
    prototype->CollectChildPrototypes(children);
    for (const BLWString& name : children) {
      if (kept.Find(name) != nullptr) continue;
      kept.Insert(name, 1);
      const NameIndexEntry* found = FindByName(name);
      if (found != nullptr && found->entry->mValue != nullptr) open.push_back(found->entry->mValue);
    }
  }
  for (Registry::Node* kind = mRegistry.First(); kind != nullptr; kind = mRegistry.Next(kind))
    for (FolderMap::Node* folder = kind->mValue->First(); folder != nullptr; folder = kind->mValue->Next(folder))
      for (EntryMap::Node* entry = folder->mValue->First(); entry != nullptr; entry = folder->mValue->Next(entry))
        if (entry->mValue != nullptr && kept.Find(entry->mKey) == nullptr) {
          delete entry->mValue;
          entry->mValue = nullptr;
        }
  // The engine keeps models and textures only while something holds them, so dropping the
  // prototypes (and their persistent models) already frees what the new map does not use.
}

// Goes by names alone: unlike UnloadUnused it does not follow children, so the list has to name
// child prototypes that must stay. The number logged counts the entries kept, including those not
// read.
void PrototypeManager::ClearPrototypes(const std::vector<BLWString>& reuse) {
  int reused = 0;
  for (Registry::Node* kind = mRegistry.First(); kind != nullptr; kind = mRegistry.Next(kind))
    for (FolderMap::Node* folder = kind->mValue->First(); folder != nullptr; folder = kind->mValue->Next(folder))
      for (EntryMap::Node* entry = folder->mValue->First(); entry != nullptr; entry = folder->mValue->Next(entry)) {
        bool keep = mPrecached.Find(entry->mKey) != nullptr;
        for (const BLWString& name : reuse) keep = keep || name == entry->mKey;
        if (keep) {
          ++reused;
          continue;
        }
        delete entry->mValue;
        entry->mValue = nullptr;
      }
  BLConsolePrintf("ClearPrototypes: reusing %i prototypes", reused);
}

// Frees from the inside out: records, then entry maps, then folder maps, since each level is
// reached through the one above. Between the deletes and Clear the registry holds dead pointers,
// so nothing may look a prototype up in that time. Precached names and retired records are
// untouched.
void PrototypeManager::DestroyAll() {
  for (Registry::Node* kind = mRegistry.First(); kind != nullptr; kind = mRegistry.Next(kind)) {
    for (FolderMap::Node* folder = kind->mValue->First(); folder != nullptr; folder = kind->mValue->Next(folder)) {
      for (EntryMap::Node* entry = folder->mValue->First(); entry != nullptr; entry = folder->mValue->Next(entry)) {
        delete entry->mValue;
        entry->mValue = nullptr;
      }
      delete folder->mValue;
    }
    delete kind->mValue;
  }
  mRegistry.Clear();
  DropNameIndex();
}

// Swaps the records while objects still point at them: the old ones move to mRetired and stay
// alive while rebind points their users at the new ones. ReleaseRetired must be called later, once
// nothing uses the old records; until then both sets take memory.
void PrototypeManager::Reload(const std::function<void()>& rebind) {
  ForEach([this](Prototype* prototype) {
    if (prototype != nullptr) mRetired.push_back(prototype);
  });
  // The entries give up their prototypes before the registry is emptied by the scan.
  for (Registry::Node* kind = mRegistry.First(); kind != nullptr; kind = mRegistry.Next(kind))
    for (FolderMap::Node* folder = kind->mValue->First(); folder != nullptr; folder = kind->mValue->Next(folder))
      for (EntryMap::Node* entry = folder->mValue->First(); entry != nullptr; entry = folder->mValue->Next(entry))
        entry->mValue = nullptr;
  ScanFolders();
  if (rebind) rebind();
}

// The list is emptied before the deletes, so that a second call, even one made while a record is
// being destroyed, does not free it again.
void PrototypeManager::ReleaseRetired() {
  std::vector<Prototype*> retired;
  retired.swap(mRetired);
  for (Prototype* prototype : retired) delete prototype;
}

// Looks at the ".zqp" file beside the one named. A file that cannot be loaded, or has no root or
// no Version, counts as compatible; just a version above kFileVersion gives false.
bool PrototypeManager::IsPrototypeFileCompatible(const BLWString& fileName) const {
  // The extension of the last path component is replaced, so a dot in a folder name is harmless.
  const BLWString binaryName = ReplaceExtension(fileName, u".zqp");
  BLBinaryXmlDocument document;
  if (!document.LoadFile(binaryName.GetText())) return true;
  const BLBinaryXmlElement* root = document.FirstChildElement();
  if (root == nullptr) return true;
  int version = 0;
  if (!root->QueryIntAttribute("Version", &version)) return true;
  return version <= Prototype::kFileVersion;
}
