// The device "mod" and the data digest.
//
// "mod:" is how the game reads its data ("mod:Specs/metastrings.xml", "mod:Maps/..."): while a
// modification is active (zq_mod names its folder below fs_execdir + fs_modpath), every file is
// looked for first in that folder and then in the data tree. The data tree is the device "base"
// and, for reading and listing, the folders mounted on it (the base data in "../media/"); the
// language pack stays out of listings. Writing through "mod:" goes into the modification's
// folder, creating its sub-folders, or without one into the data tree. A folder listing merges
// the modification's entries with those of the data tree that it does not have (same name and
// kind, case ignored).
//
// The data digest hashes the contents of sets of data files a little per frame, so that two
// installations can compare their data: the multiplayer lobby compares three such values, and
// freeplay's score check hashes a set of its own. A file's value is the BLRandom hash of its
// bytes; a group's value is the 32-bit sum of its files' values (and of the lower groups'), so
// it does not depend on the order in which folders list their files.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "baselib/blstring.h"
#include "baselib/cvar.h"
#include "baselib/data_checksum.h"
#include "baselib/devices.h"
#include "baselib/list.h"
#include "baselib/random.h"

class BLFile;

// The folder holding one sub-folder per modification, relative to the executable's folder.
inline BLCVar fs_modpath("fs_modpath", u"../mods/", BLCVF_READONLY);
// The folder name of the active modification; empty for none.
inline BLCVar zq_mod("zq_mod", u"", BLCVF_READONLY);

// Whether a name can be the folder of a modification: one folder level that stays inside the
// mods folder (not empty, no separator, no ':', not "." or "..").
bool FSIsModFolderName(const char16_t* name);

// The listing of the "mod" device: the modification's folder first, then the data tree's
// folders, each entry once.
class FSFindMod : public FSFindLocal {
 public:
  FSFindMod() = default;
  ~FSFindMod() override = default;
  bool FindFirst(const char16_t* pattern) override;
  bool FindNext() override;

  // The operating-system pattern being listed ("undefined" before the first search) and the
  // device path given to FindFirst.
  const BLWString& GetCurrentPattern() const { return mCurrentPattern; }
  const BLWString& GetRequestedPattern() const { return mRequestedPattern; }
  bool InDataTreePhase() const { return mDataTreePhase; }

 private:
  // Takes entries of the data tree's folders until one that was not returned yet.
  bool NextFromDataTree(bool continuing);
  // Records the current entry; false when an entry of that name and kind was returned before.
  bool Record();

  BLWString mCurrentPattern{u"undefined"};
  BLWString mRequestedPattern;
  bool mDataTreePhase = false;
  std::vector<BLWString> mDataTreePatterns;
  size_t mNextDataTreePattern = 0;
  std::set<std::u16string> mReturned;  // "__DIR__" / "__FILE__" + the name in lower case
};

class FSDeviceMod : public FSDeviceBacked {
 public:
  // Registers as "mod"; the device registered as "base" now becomes the backing device.
  FSDeviceMod();
  // A digest still hashing may hold a file of this device: it is abandoned first.
  ~FSDeviceMod() override;

  // True when a modification is active: zq_mod names a valid folder.
  static bool IsActive();
  // fs_execdir + fs_modpath + zq_mod + "/".
  static BLWString GetModRoot();
  // The mod root + the path without one leading '/' or '\'.
  static BLWString GetModPath(const char16_t* path);

  bool Exists(const char16_t* path) override;
  // Active: in the modification's folder (writing creates the folders of the path below the
  // mod root); otherwise, or when that fails, in the data tree.
  bool Open(BLFile* file, const char16_t* path, int mode, uint32_t& flags) override;
  FSMapping* MapFile(BLFile* file) override;
  // Only files of the active modification can be deleted.
  bool Delete(const char16_t* path) override;
  // False: files of "mod:" have no one physical name.
  bool TransformFilename(const char16_t* path, BLWString& out) override;
  uint32_t AdjustFlags(const char16_t* path, int mode, uint32_t flags) override;
  FSFind* FindFirst(const char16_t* pattern) override;
  // The native name of the file the device reads for this path (the modification's copy when
  // it has one), as an absolute path.
  const char16_t* GetNativePath(const char16_t* path) override;
  bool CreateDirectory(const char16_t* path) override;
  bool RemoveDirectory(const char16_t* path) override;
  bool Copy(const char16_t* source, const char16_t* destination) override;

 private:
  // Opens a file of the active modification for writing; fails, saying why, when its folder
  // is missing or the file cannot be written.
  bool OpenInModification(BLFile* file, const char16_t* path, int mode, uint32_t& flags);
  BLWString mNativePath;
};

// What the data digest asks the rest of the game; a null hook answers false (does nothing).
struct DataDigestHooks {
  // The game session has a mission loaded.
  bool (*missionLoaded)() = nullptr;
  // The editor object exists.
  bool (*editorExists)() = nullptr;
  // Puts the front-end screen to sleep and stops its sound stream before GetValue completes
  // the digest at once.
  void (*suspendFrontEnd)() = nullptr;
};

// The digest of the game's data: the maps of the multiplayer modes and every prototype and
// data table, as peers compare them.
class DataDigest {
 public:
  // Reset, then queue the file sets (lists of the scanner, "groups"):
  //   group 0: "mod:Maps/" Pelan_fp1.zqm, Pelan_fp2.zqm, Pelan_fp3.zqm
  //   group 1: "mod:Maps/" Pelan_fpx.zqm
  //   group 2: "mod:Maps/" Kalen_fp.zqm
  //   group 0: "mod:Prototypes/" *.zqp (with sub-folders), "mod:Specs/" *.xml
  // Value 1 covers groups 0 and 1, value 2 all three. Answers true.
  static bool Start();
  // Once per frame: nothing when finished or while a mission is loaded and zq_gamespeed is above
  // 0.5; abandoned (values 0) while the editor exists; otherwise one step.
  static void Update();
  // Completes the digest at once (after the front end's suspend hook) and answers the value.
  static uint32_t GetValue(int group);
  // Closes the file being hashed and stops (the core shut-down, before the devices go).
  static void Abandon();
  // The scanner that does the reading.
  static DataChecksumScanner& GetScanner();
  static void SetHooks(const DataDigestHooks& hooks);
};
