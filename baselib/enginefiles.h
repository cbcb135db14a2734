// The engine's file-stream manager on top of the virtual file system: every file the engine
// loads (textures, shaders, models, fonts) is looked up through the program's devices and
// mounts. Two additions of the game's own:
//  - a missing texture variant is replaced: "x_c.dds" by "x.dds", any missing "_n.dds" normal
//    map by "NoNormals.dds" and any missing "_s.dds" map by "_black.tga";
//  - a name found nowhere else is looked for as "base:basedata/" + its file name.
// Names of the form "@tag:rest" are read as "rest". A name whose last ':' stands at index 2 or
// later names a device and is used as it is; other names are looked for in the engine's data
// directories, in slot order.
//
// The application start-up creates the manager, installs it with eng::SetFileStreamManager and
// fills the data directories. Main thread only.
#pragma once

#include "baselib/blstring.h"
#include "engine/filestream.h"

class BLFile;

class VVFileManager : public eng::FileStreamManager {
 public:
  static constexpr int kDataDirectoryCount = 8;

  // Takes the current local time as the time stamp of every file.
  VVFileManager();
  ~VVFileManager() override = default;

  // "VVFileManager".
  const char* GetName() const override;
  eng::FileInStream* Open(const char* name) override;
  eng::FileOutStream* Create(const char* name) override;
  bool Exists(const char* name) override;
  // Every file reports the manager's time stamp; always true.
  bool GetTimeStamp(const char* name, eng::FileTime& time) override;
  int GetDataDirectoryCount() const override { return kDataDirectoryCount; }
  // Null stores the empty text (a free slot); an index outside the slots is ignored.
  void SetDataDirectory(int index, const char* path) override;
  const char* GetDataDirectory(int index) const override;

  // Sets the time stamp to the current local time. After a change of the modification every
  // file then reports a newer time, so the engine reloads every resource it asks about.
  void RefreshTimeStamp();
  const eng::FileTime& GetTime() const { return mTime; }

  // The name a request is looked up under: the texture substitution, then the "@tag:" prefix
  // removed.
  BLString PrepareName(const char* name);

 private:
  bool ExistsPrepared(const BLString& name);
  // The directory and the name joined with one '/' between them.
  static BLString Join(const BLString& directory, const char* name);

  BLString mDirectories[kDataDirectoryCount];
  eng::FileTime mTime;
  // Set while a substitution tests whether the original name exists, so that the test does not
  // substitute again.
  bool mSubstituting = false;
};

class VVFileInStream : public eng::FileInStream {
 public:
  // Takes over the open file.
  VVFileInStream(BLFile* file, const BLString& name);
  // Closes the file when it is still open.
  ~VVFileInStream() override;

  void Close() override;
  int Read(void* buffer, int count) override;
  // Engine origins: kSeekSet, kSeekCurrent, kSeekEnd (end + offset).
  int SetPosition(int offset, int origin) override;
  int GetPosition() override;
  int GetSize() override;
  const char* GetFileName() override { return mName.GetText(); }

 private:
  BLFile* mFile;
  BLString mName;
};

class VVFileOutStream : public eng::FileOutStream {
 public:
  VVFileOutStream(BLFile* file, const BLString& name);
  ~VVFileOutStream() override;

  void Close() override;
  int Write(const void* buffer, int count) override;
  void Flush() override {}
  const char* GetFileName() override { return mName.GetText(); }

 private:
  BLFile* mFile;
  BLString mName;
};
