// Helpers of the renderer tests: a file manager for the engine's loaders that reads plain files
// below a few folders (the repository's shaders, the generated models, temporary folders), and
// a scope that installs it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "engine/filestream.h"

namespace rendertest {

// Owns the open file. Close deletes the object, so a stream must be created with new and its
// pointer must not be used to reach it afterwards.
class DiskInStream final : public eng::FileInStream {
 public:
  DiskInStream(std::FILE* file, std::string name) : mFile(file), mName(std::move(name)) {
    // The size is measured once by seeking to the end; the stream then starts at byte 0 again.
    std::fseek(mFile, 0, SEEK_END);
    mSize = static_cast<int>(std::ftell(mFile));
    std::fseek(mFile, 0, SEEK_SET);
  }
  ~DiskInStream() override {
    if (mFile) std::fclose(mFile);
  }
  void Close() override { delete this; }
  int Read(void* buffer, int count) override {
    const int got = static_cast<int>(std::fread(buffer, 1, static_cast<std::size_t>(count), mFile));
    // Set by the read that reaches the last byte, not by the one after it: reading 10 bytes of a
    // 10-byte file already sets it.
    mEOF = GetPosition() >= mSize;
    return got;
  }
  int SetPosition(int offset, int origin) override {
    std::fseek(mFile, offset, origin == eng::kSeekSet ? SEEK_SET : origin == eng::kSeekCurrent ? SEEK_CUR : SEEK_END);
    return GetPosition();
  }
  int GetPosition() override { return static_cast<int>(std::ftell(mFile)); }
  int GetSize() override { return mSize; }
  const char* GetFileName() override { return mName.c_str(); }

 private:
  std::FILE* mFile;
  std::string mName;
  int mSize = 0;
};

class DiskFileManager final : public eng::FileStreamManager {
 public:
  const char* GetName() const override { return "DiskFileManager"; }
  eng::FileInStream* Open(const char* name) override {
    // Folders are tried in slot order and the first file that opens wins, so a lower slot hides
    // the same name in a later one.
    for (const std::string& path : Candidates(name))
      if (std::FILE* file = std::fopen(path.c_str(), "rb")) return new DiskInStream(file, path);
    return nullptr;
  }
  eng::FileOutStream* Create(const char*) override { return nullptr; }
  bool Exists(const char* name) override {
    eng::FileInStream* stream = Open(name);
    if (stream) stream->Close();
    return stream != nullptr;
  }
  bool GetTimeStamp(const char*, eng::FileTime&) override { return false; }
  int GetDataDirectoryCount() const override { return 8; }
  void SetDataDirectory(int index, const char* path) override {
    // A null path empties the slot, and empty slots are skipped in the search.
    if (index >= 0 && index < 8) mDirectories[index] = path ? path : "";
  }
  const char* GetDataDirectory(int index) const override {
    return index >= 0 && index < 8 && !mDirectories[index].empty() ? mDirectories[index].c_str() : nullptr;
  }

 private:
  std::vector<std::string> Candidates(const std::string& name) const {
    // A name that starts with a slash is taken as it is and bypasses the folders.
    if (!name.empty() && name[0] == '/') return {name};
    std::vector<std::string> out;
    // Folder and name are joined with nothing between them, so a slot's text has to end in a
    // slash: "media/" + "a.txt".
    for (const std::string& directory : mDirectories)
      if (!directory.empty()) out.push_back(directory + name);
    return out;
  }

  std::string mDirectories[8];
};

// Installs a disk file manager over the given folders for its lifetime.
class ScopedFiles {
 public:
  explicit ScopedFiles(const std::vector<std::string>& folders) {
    mPrevious = eng::GetFileStreamManager();
    // Installed before the folders are added, so that they land in this manager and not in the
    // previous one.
    eng::SetFileStreamManager(&mManager);
    for (const std::string& folder : folders) eng::AddDataDirectory(folder.c_str());
  }
  // Scopes that overlap must end in reverse order, or an older manager would be put back too
  // early.
  ~ScopedFiles() { eng::SetFileStreamManager(mPrevious); }
  ScopedFiles(const ScopedFiles&) = delete;
  ScopedFiles& operator=(const ScopedFiles&) = delete;

 private:
  DiskFileManager mManager;
  eng::FileStreamManager* mPrevious = nullptr;
};

// The repository's media folder (shaders) and the build tree's (generated models).
inline std::string SourceMedia() { return ZUN_SOURCE_MEDIA; }
inline std::string BuildMedia() { return ZUN_BUILD_MEDIA; }

}  // namespace rendertest
