// The virtual file system. Every file the game reads or writes is named by a device URL: a
// device name, a colon and a path ("base:gui/BaseWindow/BaseWindow.xml", "save:quicksave.ksv").
// A name without a device (or with its colon at index 0 or 1, which keeps drive-letter paths
// local) is a path of the default device, "local". Devices are objects registered by name;
// each can carry mounted prefixes, tried one level deep when a file is not found on the device
// itself. Opening gives a BLFile (baselib/file.h); listing a folder gives an FSFind.
//
// Failures answer false or null. Console lines are printed with their level character; the
// "Could not open" line only while s_debuglevel is at least 1, and read misses whose URL
// contains a pattern of fs_nomissingmsg print nothing.
//
// No locks: the registry, the mount lists and the handles belong to one thread at a time.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "baselib/list.h"

class BLFile;
class FSDevice;
class FSMapping;

// Modes of BLFileSystem::Open.
inline constexpr int BLFM_READ = 0;
inline constexpr int BLFM_WRITE = 1;
inline constexpr int BLFM_APPEND = 2;

// File flags: given to BLFileSystem::Open for writing, taken from the file's header for reading.
inline constexpr uint32_t BLFF_COMPRESSED = 1;
inline constexpr uint32_t BLFF_SCRAMBLED = 2;

// The name of a mode as messages print it ("BLFM_READ", ...; "?" for any other value).
const char* BLFileModeName(int mode);

// One mounted prefix of a device: a device path starting with `prefix` (compared without regard
// to case; the empty prefix matches every path) is retried as `target` + the rest of the path.
// The target is a URL of another device ("lang:") or a path of the default device ("../media/").
struct FSMount {
  BLWString prefix;
  BLWString target;
};

// One running folder listing. After every successful FindFirst / FindNext the caller reads the
// entry's name (without folder) and its directory flag. Device listings derive from it.
class FSFind {
 public:
  FSFind() = default;
  FSFind(const FSFind&) = delete;
  FSFind& operator=(const FSFind&) = delete;
  // Also deletes the sub-search.
  virtual ~FSFind();

  // The device's own listing; the base lists nothing.
  virtual bool FindFirst(const char16_t* pattern);
  virtual bool FindNext();

  const BLWString& GetName() const { return mEntryName; }
  bool IsDirectory() const { return mDirectory != 0; }

  // Set when the listing is exhausted.
  bool mDone = false;
  // The mount list the listing continues into, or null; and the next mount to try there.
  BLList<FSMount*>* mContinuation = nullptr;
  BLList<FSMount*>::Node* mNextMount = nullptr;
  // The device path the listing was started with.
  BLWString mPattern;
  // The listing of the mount target currently being walked (owned).
  FSFind* mSubSearch = nullptr;
  BLWString mEntryName;
  int mDirectory = 0;
};

// Base of all devices. The constructor registers the device under its name; the destructor
// removes that entry (when it is this device's) and frees the mounts. Paths given to the
// operations are device paths, without the device part.
class FSDevice {
 public:
  explicit FSDevice(const char16_t* name);
  FSDevice(const FSDevice&) = delete;
  FSDevice& operator=(const FSDevice&) = delete;
  virtual ~FSDevice();

  // Whether the file exists; the base prints a warning and answers false.
  virtual bool Exists(const char16_t* path);
  // Opens the file for `file` (mode BLFM_*): stores the handle in the file, clears its error
  // flag, sets its size and name; may change the flags (file flags, by reference).
  virtual bool Open(BLFile* file, const char16_t* path, int mode, uint32_t& flags) = 0;
  // Maps the whole open file into memory; null when the device cannot.
  virtual FSMapping* MapFile(BLFile* file);
  virtual bool Delete(const char16_t* path) = 0;
  // Closes the handle stored by Open and clears it.
  virtual void CloseHandle(BLFile* file) = 0;
  // Raw transfers on the handle stored by Open.
  virtual int Read(BLFile* file, void* buffer, int count) = 0;
  virtual int Write(BLFile* file, const void* buffer, int count) = 0;
  // Origins: 0 from the start, 1 from the end (end + offset), 2 from the current position.
  // Answers the new position of the stored bytes, or -1 when the seek is not possible.
  virtual int Seek(BLFile* file, int offset, int origin) = 0;
  // The physical name of an existing file.
  virtual bool TransformFilename(const char16_t* path, BLWString& out) = 0;
  // The file flags an open of this path in this mode will use.
  virtual uint32_t AdjustFlags(const char16_t* path, int mode, uint32_t flags) = 0;
  // The base prints a warning and answers null.
  virtual FSFind* FindFirst(const char16_t* pattern);
  // The operating-system name of the path, in a buffer of the device that the next call
  // overwrites.
  virtual const char16_t* GetNativePath(const char16_t* path) = 0;
  // The base answers false for these three.
  virtual bool CreateDirectory(const char16_t* path);
  virtual bool RemoveDirectory(const char16_t* path);
  virtual bool Copy(const char16_t* source, const char16_t* destination);

  const BLWString& GetName() const { return mName; }
  BLList<FSMount*>& GetMounts() { return mMounts; }
  FSDevice* GetBackingDevice() const { return mBacking; }

 protected:
  BLList<FSMount*> mMounts;  // owned, in the order added
  BLWString mName;
  FSDevice* mBacking = nullptr;
};

// The file system. Its registry and default device are shared by the whole program, so every
// operation is a class function; the one instance holds the CD-ROM data root.
class BLFileSystem {
 public:
  BLFileSystem() = default;
  BLFileSystem(const BLFileSystem&) = delete;
  BLFileSystem& operator=(const BLFileSystem&) = delete;
  ~BLFileSystem() = default;

  // The one instance, created on first use; Peek answers it without creating it.
  static BLFileSystem* GetInstance();
  static BLFileSystem* Peek();
  static void DestroyInstance();

  // The device a URL names: the default device for a URL without a colon (or with it at index
  // 0 or 1); the registered device before the colon; for an unknown name an error line and the
  // default device, which then gets the whole URL as its path.
  static FSDevice* DeviceFromFilename(const char16_t* url);
  static FSDevice* GetDevice(const char16_t* name);
  // The device registered as "local", or null.
  static FSDevice* GetDefaultDevice();
  static bool RegisterDevice(FSDevice* device);
  static bool UnregisterDevice(FSDevice* device);

  // Appends a mount to the URL's device: the path part of `url` (with '\' turned into '/') is
  // the prefix, `target` is stored as given.
  static bool Mount(const char16_t* url, const char16_t* target);
  // Removes the first mount of the URL's device with this prefix and target (ignoring case).
  static bool Unmount(const char16_t* url, const char16_t* target);

  static bool Exists(const char16_t* url, bool tryMounts = true);
  static bool Delete(const char16_t* url, bool tryMounts = true);
  // Opens a file; null on failure. Mounts are tried one level deep, and only for reading: a
  // write goes to the one place its device names or fails with a message. A mapped URL is
  // always opened with tryMounts off. `flags` matter for writing only; a read takes them from
  // the file's header.
  static BLFile* Open(const char16_t* url, int mode, bool tryMounts = true, uint32_t flags = 0);
  // Opens a file for writing that replaces the old one only when it is complete: the data goes
  // to a temporary file in the same folder, which BLFile::Commit flushes and renames over the
  // old file. Closed without Commit, or after a failure, the old file is left as it was.
  static BLFile* OpenForReplace(const char16_t* url, bool tryMounts = true, uint32_t flags = 0);
  // Closes and deletes the file and clears the pointer; null does nothing.
  static void Close(BLFile*& file);

  // Lists the device's entries, then those of each matching mount target in mount order.
  // Duplicates and the entries "." and ".." are not removed.
  static FSFind* FindFirst(const char16_t* pattern, bool tryMounts = true);
  static bool FindNext(FSFind* find);
  static void FindClose(FSFind* find);

  // The physical name of an existing file, else the empty string. No mounts are tried.
  static BLWString TransformFilename(const char16_t* url);
  // The same, else the first existing file a mount of the URL's device maps it to (the data
  // is mounted as "base:", which the device alone does not see).
  static BLWString TransformFilenameWithMounts(const char16_t* url);
  // The operating-system name of the URL's path, or null when there is no device. The text
  // lives in a buffer of the device that the next call overwrites.
  static const char16_t* GetNativePath(const char16_t* url);
  static bool CreateDirectory(const char16_t* url);
  static bool RemoveDirectory(const char16_t* url);
  static bool Copy(const char16_t* source, const char16_t* destination);

  // Looks for the data on a CD-ROM drive. There are no such drives here: the root is cleared
  // and the answer is false.
  bool FindCDRoot(const char16_t* path);
  const BLWString& GetCDRoot() const { return mCDRoot; }

 private:
  static BLFile* OpenFile(const char16_t* url, int mode, bool tryMounts, uint32_t flags,
                          bool replace);

  BLWString mCDRoot;
};
