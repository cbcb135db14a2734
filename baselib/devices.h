// The disk and system devices of the virtual file system:
//  "local"  FSDeviceLocal, the disk itself and the default device;
//  "base"   FSDeviceBase, the data tree (the language pack first, then fs_execdir + fs_basepath);
//  "lang"   FSDeviceLang, the language pack (save folder, language folder, fallback "any");
//  "save"   FSDeviceSave, the player's save folder.
// Only "local" touches the operating system; the others compose a disk path from console
// variables and hand it to "local". "base", "lang" and "save" ignore one leading '/' or '\'.
//
// Names on disk resolve without regard to case, with '/' and '\' both separators (see
// baselib/fsnative.h), so data written for a case-blind file system finds its files.
//
// System folders: the application-data folder is $XDG_DATA_HOME/zun (default
// ~/.local/share/zun) and the save folder lies below it in fs_savesubfolder; the pictures folder
// is XDG_PICTURES_DIR from the environment or from user-dirs.dirs (default ~/Pictures). Both are
// taken from the environment when the devices are created, so tests point them at temporary
// folders by setting XDG_DATA_HOME, HOME, XDG_CONFIG_HOME or XDG_PICTURES_DIR.
#pragma once

#include <cstddef>
#include <string>

#include "baselib/filesystem.h"

// A memory mapping of a whole open file (header included). Deleting it unmaps the view.
class FSMapping {
 public:
  FSMapping(void* data, size_t size) : mData(data), mSize(size) {}
  FSMapping(const FSMapping&) = delete;
  FSMapping& operator=(const FSMapping&) = delete;
  virtual ~FSMapping();
  void* GetData() const { return mData; }
  size_t GetSize() const { return mSize; }

 private:
  void* mData;
  size_t mSize;
};

// A listing of the local device: the entries of one folder that match the name part of the
// pattern ('*' and '?', case ignored, "*.*" lists everything), in name order, "." and ".."
// included when they match.
class FSFindLocal : public FSFind {
 public:
  FSFindLocal() = default;
  ~FSFindLocal() override;
  bool FindFirst(const char16_t* pattern) override;
  bool FindNext() override;

 private:
  struct Listing;
  bool Take();
  Listing* mListing = nullptr;
};

// A device whose open files live on another device: the handle of an opened file belongs to
// HandleDevice() (the backing device unless a device says otherwise), and closing, reading,
// writing and seeking go there. Without that device they close nothing, transfer nothing and
// answer -1 for a seek.
class FSDeviceBacked : public FSDevice {
 public:
  using FSDevice::FSDevice;

  void CloseHandle(BLFile* file) override;
  int Read(BLFile* file, void* buffer, int count) override;
  int Write(BLFile* file, const void* buffer, int count) override;
  int Seek(BLFile* file, int offset, int origin) override;

 protected:
  // The device that holds the handles of this device's open files.
  virtual FSDevice* HandleDevice() const { return mBacking; }
};

class FSDeviceLocal : public FSDevice {
 public:
  FSDeviceLocal();
  // Closes a file its flag query kept open for the read that follows.
  ~FSDeviceLocal() override;

  // True for a readable file; folders answer false.
  bool Exists(const char16_t* path) override;
  bool Open(BLFile* file, const char16_t* path, int mode, uint32_t& flags) override;
  FSMapping* MapFile(BLFile* file) override;
  bool Delete(const char16_t* path) override;
  void CloseHandle(BLFile* file) override;
  int Read(BLFile* file, void* buffer, int count) override;
  int Write(BLFile* file, const void* buffer, int count) override;
  int Seek(BLFile* file, int offset, int origin) override;
  bool TransformFilename(const char16_t* path, BLWString& out) override;
  uint32_t AdjustFlags(const char16_t* path, int mode, uint32_t flags) override;
  FSFind* FindFirst(const char16_t* pattern) override;
  const char16_t* GetNativePath(const char16_t* path) override;
  // One folder level; false when it exists already or cannot be made.
  bool CreateDirectory(const char16_t* path) override;
  // An empty folder.
  bool RemoveDirectory(const char16_t* path) override;
  // Copies the file, replacing an existing destination only once the copy is complete.
  bool Copy(const char16_t* source, const char16_t* destination) override;
};

// Whether the last flag query of this thread (FSDeviceLocal::AdjustFlags for a read) found the
// file `path` of `device` and keeps it for the open that follows: a plain file answers flags 0,
// as a missing one does, and this tells the two apart without a second lookup.
bool FSFlagQueryFound(const FSDevice* device, const char16_t* path);

class FSDeviceBase : public FSDeviceBacked {
 public:
  FSDeviceBase();
  ~FSDeviceBase() override;

  bool Exists(const char16_t* path) override;
  bool Open(BLFile* file, const char16_t* path, int mode, uint32_t& flags) override;
  FSMapping* MapFile(BLFile* file) override;
  bool Delete(const char16_t* path) override;
  bool TransformFilename(const char16_t* path, BLWString& out) override;
  uint32_t AdjustFlags(const char16_t* path, int mode, uint32_t flags) override;
  FSFind* FindFirst(const char16_t* pattern) override;
  const char16_t* GetNativePath(const char16_t* path) override;
  bool CreateDirectory(const char16_t* path) override;
  bool RemoveDirectory(const char16_t* path) override;
  bool Copy(const char16_t* source, const char16_t* destination) override;

 protected:
  // The handles of the data tree's files are the local device's.
  FSDevice* HandleDevice() const override;
};

class FSDeviceLang : public FSDeviceBacked {
 public:
  // Binds the default device as backing device; fills s_language with the first language
  // folder when it is empty.
  FSDeviceLang();
  ~FSDeviceLang() override = default;

  bool Exists(const char16_t* path) override;
  bool Open(BLFile* file, const char16_t* path, int mode, uint32_t& flags) override;
  bool Delete(const char16_t* path) override;
  bool TransformFilename(const char16_t* path, BLWString& out) override;
  uint32_t AdjustFlags(const char16_t* path, int mode, uint32_t flags) override;
  FSFind* FindFirst(const char16_t* pattern) override;
  const char16_t* GetNativePath(const char16_t* path) override;
  bool CreateDirectory(const char16_t* path) override;
  bool RemoveDirectory(const char16_t* path) override;
  bool Copy(const char16_t* source, const char16_t* destination) override;
};

class FSDeviceSave : public FSDeviceBacked {
 public:
  // Binds the default device as backing device; creates the save folder and sets fs_savepath
  // and fs_screenshotpath (see FSSetupSaveFolder) unless the program chose them already.
  FSDeviceSave();
  ~FSDeviceSave() override;

  bool Exists(const char16_t* path) override;
  // Writing and appending create the missing folders of the path below the save folder.
  bool Open(BLFile* file, const char16_t* path, int mode, uint32_t& flags) override;
  bool Delete(const char16_t* path) override;
  bool TransformFilename(const char16_t* path, BLWString& out) override;
  uint32_t AdjustFlags(const char16_t* path, int mode, uint32_t flags) override;
  FSFind* FindFirst(const char16_t* pattern) override;
  const char16_t* GetNativePath(const char16_t* path) override;
  bool CreateDirectory(const char16_t* path) override;
  bool RemoveDirectory(const char16_t* path) override;
  bool Copy(const char16_t* source, const char16_t* destination) override;
};

// The user's application-data folder of the game ($XDG_DATA_HOME/zun or ~/.local/share/zun);
// false when neither variable gives an absolute folder.
bool FSGetAppDataFolder(BLWString& out);
// The application-data folder + "/" + fs_savesubfolder ("%s/%s"); false when the
// application-data folder is unknown.
bool GetSaveFolder(BLWString& out);
// The user's pictures folder; false when it is unknown.
bool FSGetPicturesFolder(BLWString& out);
// Creates the save folder and sets fs_savepath (with a trailing '/'): the folder of
// GetSaveFolder when it exists or can be created, else fs_execdir + "../save/" when that exists
// or can be created, else fs_execdir. Sets fs_screenshotpath when the pictures folder is known.
void FSSetupSaveFolder();

// Creates, through `device`, each missing folder level of the folder part of `path` below
// `root` (which ends with '/'): for "a/b/c.xml" the folders root + "a" and root + "a/b".
// '/' and '\' both separate; a leading separator is not a level.
void FSCreateFolderLevels(FSDevice* device, const BLWString& root, const char16_t* path);
// Creates every missing folder level of a native path; true when the folder exists afterwards.
bool FSMakeNativeFolders(const std::string& path);
// Deletes the temporary files that replacing writes killed midway left below a native folder
// (its sub-folders included); answers how many. Only for a folder no other process writes.
int FSRemoveStaleTemporaries(const std::string& folder);
// Whether a local path (names resolved without regard to case) is an existing folder.
bool FSIsNativeFolder(const char16_t* path);

// Core start-up of the file system: creates "local", "base", "lang" and "save" in this order
// (each registers itself; "local" becomes the default device), then mounts "base:" onto
// "../media/", "base" onto "../media" and "base:" onto "lang:". Does nothing when they exist.
void FSCreateCoreDevices();
// Deletes "save", "lang", "base" and "local" in this order.
void FSDestroyCoreDevices();
