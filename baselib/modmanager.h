// Modifications: folders below the mods folder (fs_execdir + fs_modpath) whose files override
// the game's data through the device "mod". BLModManager lists the installed modifications with
// the descriptions from their information files ("zqmod.info"), switches the active one
// (zq_mod) and then reloads the data that depends on it. The first entry always stands for the
// standard game; the console command "switchmod" switches by folder name.
//
// Information file: an XML document whose first element (of any name) holds a "mod" element
// with the attributes "name", "author", "comment", "major" and "minor".
//
// Main thread only.
#pragma once

#include "baselib/blstring.h"
#include "baselib/list.h"

struct BLModInfo {
  BLWString folder;   // below the mods folder; empty for the standard game
  BLWString name;     // display name
  BLWString author;
  BLWString icon;     // URL of the icon image
  BLWString comment;
  int major = 0;
  int minor = 0;
};

// What a switch of the modification reloads, in this order. Each subsystem sets its hook while
// it exists; a null hook is skipped.
struct BLModReloadHooks {
  // The prototype manager rescans its folders.
  void (*rescanPrototypes)() = nullptr;
  // The scene reloads its material definitions (url "mod:/Specs/materials.xml").
  void (*reloadMaterials)(const char16_t* url) = nullptr;
  // The terrain classes are emptied and loaded again (url "mod:Specs/terrain.xml").
  void (*reloadTerrainClasses)(const char16_t* url) = nullptr;
  // The editor loads its default map.
  void (*reloadEditorMap)() = nullptr;
  // The game session resets to its default map and reloads its catalogues and string tables.
  void (*reloadGameSession)() = nullptr;
  // The unit catalogue reloads.
  void (*reloadUnitCatalogue)() = nullptr;
  // The game session's voice responses reload their two files ("mod:/Specs/audiocommands.xml",
  // "mod:/Specs/audioscreams.xml").
  void (*reloadVoiceResponses)(const char16_t* commandsUrl, const char16_t* screamsUrl) = nullptr;
  // The transport menu reloads its table.
  void (*reloadTransportMenu)() = nullptr;
  // The engine reloads every texture it has loaded whose file reports a newer time (called
  // after the file-stream manager's time stamp was refreshed).
  void (*reloadTextures)() = nullptr;
};

class BLModManager {
 public:
  // The one manager, created if absent. A static guard deletes it at program exit unless
  // DestroyInstance did before.
  static BLModManager* CreateInstance();
  // The manager, or null.
  static BLModManager* GetInstance();
  static void DestroyInstance();

  static void SetReloadHooks(const BLModReloadHooks& hooks);
  static const BLModReloadHooks& GetReloadHooks();

  BLModManager() = default;
  BLModManager(const BLModManager&) = delete;
  BLModManager& operator=(const BLModManager&) = delete;
  ~BLModManager();

  // Appends the standard game, then every modification folder (not "CVS", not beginning with
  // '.', and a plain folder name) in listing order, printing "mod found: %s" for each.
  void ScanMods();
  // Deletes every entry.
  void Clear();
  // Clear, then ScanMods.
  void Rescan();
  // Activates the first entry whose folder or display name equals the name (case ignored); no
  // match or the standard game deactivates the modification. Answers ReloadResources, or false
  // when nothing was active and nothing is.
  bool Switch(const BLWString& name);
  // Reloads what depends on the data after a switch; answers the restart of the data digest.
  bool ReloadResources();

  const BLList<BLModInfo*>& GetMods() const { return mMods; }
  // The first entry whose folder equals the name (case ignored), or null.
  const BLModInfo* FindByFolder(const BLWString& folder) const;

 private:
  BLList<BLModInfo*> mMods;  // owned
};
