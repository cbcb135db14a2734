// The prototype manager: the one registry of prototypes. Every prototype file under
// "mod:Prototypes" is registered by kind, folder and file name when the folders are scanned, and
// read only when something looks it up. The manager owns every loaded prototype, keeps a set of
// pre-cached prototypes loaded across maps, unloads what a new map does not use, and offers the
// editor's operations on prototypes and folders.
//
// Kinds and their directories under "mod:Prototypes": 0 plain object "Objects", 1 person
// "Persons", 2 plain house "Houses", 3 vehicle and 4 vehicle part "Vehicles", 5 enterable house
// and 6 enterable-house part "OpenHouses". Parts lie beside the vehicles and houses they belong
// to and are told apart by their file names.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "baselib/blstring.h"
#include "baselib/maptree.h"
#include "game/objects/prototype_child.h"

class Prototype;

// A new record of the kind that has read its file (defaults when it cannot be read); null for a
// kind without a record class.
Prototype* LoadPrototypeObject(int kind, const BLWString& folder, const BLWString& fileName);
// A new record of the kind with folder, display name and file name set, reading nothing; null
// for a kind without a record class.
Prototype* CreatePrototypeObject(int kind, const BLWString& folder, const BLWString& name, const BLWString& fileName);

class PrototypeManager : public PrototypeLookup {
 public:
  using EntryMap = BLMapTree<BLWString, Prototype*>;  // file name -> prototype (owned, null until read)
  using FolderMap = BLMapTree<BLWString, EntryMap*>;  // folder name -> entries (owned)
  using Registry = BLMapTree<int32_t, FolderMap*>;    // kind -> folders (owned)

  static constexpr int kKindCount = 7;

  // --- The one instance ---
  // Makes the instance when absent (and installs it as the children's lookup).
  static PrototypeManager* Create();
  static PrototypeManager* Get();
  // Deletes the instance; a second request does nothing.
  static void Destroy();

  // A manager of its own (tests); it becomes the children's lookup while it lives.
  PrototypeManager();
  ~PrototypeManager() override;
  PrototypeManager(const PrototypeManager&) = delete;
  PrototypeManager& operator=(const PrototypeManager&) = delete;

  // --- Lookup ---
  Prototype* GetPrototype(const BLWString& fileName) override;
  // `loadedNow` is true only when this call read the file.
  Prototype* FindPrototype(const BLWString& fileName, bool& loadedNow);
  int GetFolderCount(int kind) const;
  BLWString GetFolderName(int kind, int index) const;
  int GetPrototypeCount(int kind, const BLWString& folder) const;
  Prototype* GetPrototypeByIndex(int kind, const BLWString& folder, int index);
  const BLWString& GetPrototypeFileName(int kind, const BLWString& folder, int index) const;
  const BLWString& GetKindDirectory(int kind) const;
  // The lowest kind whose directory has that name (ignoring case); 0 when none.
  int GetKindOfDirectory(const BLWString& name) const;
  // Every entry's prototype (null for entries not read), kinds, folders and file names ascending.
  void ForEach(const std::function<void(Prototype*)>& function);
  // Saves every read prototype in the form zq_loadbinary selects; single failures are ignored.
  bool SaveAll();
  // With every file read at once: rescan and save all ("loadsaveprototypes"); the same, then
  // once more over the older ".yqp" files and once more over ".zqp" ("convertprototypes"); rescan,
  // clear every prototype's editing notes and save all ("reset_editnotes"). The callers make
  // sure no live object points at a prototype (the rescan destroys them all).
  void LoadSaveAll();
  void ConvertAll();
  void ResetEditingNotes();

  // --- Editing ---
  bool CreateFolder(int kind, const BLWString& folder);
  bool RemoveFolder(int kind, const BLWString& folder);
  Prototype* CreatePrototype(int kind, const BLWString& folder, const BLWString& fileName);
  bool DeletePrototype(Prototype* prototype, bool deleteFile);
  // Registers a file (the scan); a file name already in the folder is ignored.
  void AddEntry(int kind, const BLWString& folder, const BLWString& fileName);

  // --- Memory ---
  bool PrecacheSinglePrototype(const BLWString& fileName);
  // GetPrototype, the prototype and its children then kept as the pre-cached ones are.
  Prototype* GetKeptPrototype(const BLWString& fileName) override;
  bool PrecachePrototypes(const BLWString& listFile);
  // Frees the prototypes read so far that are neither pre-cached nor named in `keep` (the purge:
  // nor named at all), except those reachable through the child lists of one that stays.
  void PurgeUnkept();
  void UnloadUnused(const std::vector<BLWString>& keep);
  void ClearPrototypes(const std::vector<BLWString>& reuse);
  void DestroyAll();
  // --- Reloading (a switch of modification) ---
  // Registers the folders anew for the data now visible and has the holders look their
  // prototypes up again: every prototype read so far is retired (kept, not destroyed), the
  // folders are scanned, then `rebind` runs, in which each holder finds its prototype again by
  // file name (GetPrototype reads the new file). The retired prototypes stay alive until
  // ReleaseRetired, since what was made from them (an object's lights, doors and playing
  // animations) describes itself by them until it is made again.
  void Reload(const std::function<void()>& rebind);
  // Destroys the retired prototypes; the scene calls it once its objects are gone.
  void ReleaseRetired();
  size_t GetRetiredCount() const { return mRetired.size(); }
  bool IsPrototypeFileCompatible(const BLWString& fileName) const;
  bool IsPrecached(const BLWString& fileName) const { return mPrecached.Find(fileName) != nullptr; }

  // --- Scanning the folders ---
  bool ScanFolders();
  // "genprototypes": writes a prototype for every model under "mod:Models/" that none uses.
  void ScanForNewModels();
  static void ListSubfolders(const BLWString& directory, const BLWString& pattern, std::vector<BLWString>& out);
  static void ListFiles(const BLWString& directory, const BLWString& pattern, std::vector<BLWString>& out);
  static void CollectModelFiles(std::vector<BLWString>& list, const BLWString& directory);
  bool ScanKindFolder(int kind, const BLWString& directory);
  bool ScanPartFolder(int kind, const BLWString& folder, const BLWString& directory, const BLWString& pattern);
  bool ScanVehicleParts(const BLWString& directory);
  bool ScanVehiclePrototypes(const BLWString& directory);
  bool ScanOpenHouseParts(const BLWString& directory);
  bool ScanOpenHouses(const BLWString& directory);

  // Makes a directory of the data devices with the levels above it that are missing.
  static void MakeDirectory(const BLWString& url);

  const Registry& GetRegistry() const { return mRegistry; }

  BLMapTree<int32_t, BLWString> mKindDirectories;
  Registry mRegistry;
  BLMapTree<BLWString, uint8_t> mPrecached;
  bool mLoadAll = false;
  BLWString mExtension{u".zqp"};

 private:
  void RescanAndSaveAll();
  EntryMap* ObtainEntryMap(int kind, const BLWString& folder);
  EntryMap* FindEntryMap(int kind, const BLWString& folder) const;
  EntryMap::Node* FindEntryNode(int kind, const BLWString& folder, int index) const;
  // Where each file name is registered: the first entry of that name in the order of kinds and
  // folders (the one a walk over them finds first). Made on the first lookup after the registry
  // changed (every change goes through the manager's functions, which drop it), so that a lookup
  // by name is one search rather than one per folder of every kind: a map's or savegame's
  // load looks up hundreds of names.
  struct NameIndexEntry {
    Registry::Node* kind = nullptr;
    FolderMap::Node* folder = nullptr;
    EntryMap::Node* entry = nullptr;
  };
  const NameIndexEntry* FindByName(const BLWString& fileName);
  void DropNameIndex() { mNameIndexValid = false; }
  BLMapTree<BLWString, NameIndexEntry> mNameIndex;
  bool mNameIndexValid = false;
  // Reads the entry's record, stores it, then resolves its children; null when the kind has no
  // record class.
  Prototype* ReadEntry(int kind, EntryMap::Node* entry);
  // Adds the file names of the children's prototypes to the pre-cached set, and follows the plain
  // children of prototypes newly added there.
  void KeepChildren(const std::vector<PrototypeChild*>& children, bool plainOnly);
  bool AddPrecached(const BLWString& fileName);

  std::vector<Prototype*> mRetired;  // owned: read before the last reload
};
