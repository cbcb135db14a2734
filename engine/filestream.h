// The engine's file access. Every loader of the engine (textures, shaders, fonts, models and the
// rest) reads and writes its files through one replaceable file-stream manager, so that the
// program can route engine requests through its own file system. The program installs its
// manager with `SetFileStreamManager` before anything is loaded; without one, engine loaders
// find no files.
//
// The engine keeps a short list of data directories and hands them to the manager, which
// combines them with relative names as it sees fit. `AddDataDirectory` stores each directory
// with a trailing '/', so a manager may append a name directly.
//
// Main thread only: the manager serves one request at a time.
#pragma once

#include <string>

namespace eng {

// Seek origins of `FileInStream::SetPosition`, with the C library's meaning.
inline constexpr int kSeekSet = 0;      // offset from the start
inline constexpr int kSeekCurrent = 1;  // offset from the current position
inline constexpr int kSeekEnd = 2;      // end + offset (offsets at or below 0 stay inside)

// Local date and time of a file, as the engine compares them to find modified resources.
struct FileTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;

  bool operator==(const FileTime&) const = default;
};

// A file opened for reading.
class FileInStream {
 public:
  FileInStream() = default;
  FileInStream(const FileInStream&) = delete;
  FileInStream& operator=(const FileInStream&) = delete;
  // Closes the file when it is still open.
  virtual ~FileInStream() = default;

  // Closes the file and deletes the stream.
  virtual void Close() = 0;
  // Reads up to `count` bytes; answers the bytes read, or -1 when no file is open. Sets the
  // end-of-file flag once the position reaches the size.
  virtual int Read(void* buffer, int count) = 0;
  // Moves to a position (origins above); answers the new position, or -1.
  virtual int SetPosition(int offset, int origin) = 0;
  virtual int GetPosition() = 0;
  virtual int GetSize() = 0;
  virtual const char* GetFileName() = 0;

  bool IsEOF() const { return mEOF; }

 protected:
  bool mEOF = false;
};

// A file opened for writing.
class FileOutStream {
 public:
  FileOutStream() = default;
  FileOutStream(const FileOutStream&) = delete;
  FileOutStream& operator=(const FileOutStream&) = delete;
  // Closes the file when it is still open.
  virtual ~FileOutStream() = default;

  // Closes the file and deletes the stream.
  virtual void Close() = 0;
  // Writes `count` bytes; answers the bytes written, or -1 when no file is open.
  virtual int Write(const void* buffer, int count) = 0;
  virtual void Flush() = 0;
  virtual const char* GetFileName() = 0;
};

class FileStreamManager {
 public:
  FileStreamManager() = default;
  FileStreamManager(const FileStreamManager&) = delete;
  FileStreamManager& operator=(const FileStreamManager&) = delete;
  virtual ~FileStreamManager() = default;

  virtual const char* GetName() const = 0;
  // A stream of the file, or null when it cannot be opened.
  virtual FileInStream* Open(const char* name) = 0;
  // A new (or emptied) file, or null when it cannot be created.
  virtual FileOutStream* Create(const char* name) = 0;
  virtual bool Exists(const char* name) = 0;
  // The time of the file's last change; false when it is unknown.
  virtual bool GetTimeStamp(const char* name, FileTime& time) = 0;

  // The data directory slots; a free slot answers null.
  virtual int GetDataDirectoryCount() const = 0;
  virtual void SetDataDirectory(int index, const char* path) = 0;
  virtual const char* GetDataDirectory(int index) const = 0;
};

namespace detail {
inline FileStreamManager* gFileStreamManager = nullptr;
}  // namespace detail

// The installed manager, or null.
inline FileStreamManager* GetFileStreamManager() { return detail::gFileStreamManager; }
// Installs a manager (null removes it). The caller keeps ownership.
inline void SetFileStreamManager(FileStreamManager* manager) { detail::gFileStreamManager = manager; }

// Empties every data directory slot of the installed manager.
inline void RemoveAllDataDirectories() {
  FileStreamManager* manager = GetFileStreamManager();
  if (manager == nullptr) return;
  for (int i = 0; i < manager->GetDataDirectoryCount(); ++i) manager->SetDataDirectory(i, nullptr);
}

// Puts a directory into the first free slot of the installed manager, with a trailing '/';
// false when there is no manager, no free slot or no directory.
inline bool AddDataDirectory(const char* path) {
  FileStreamManager* manager = GetFileStreamManager();
  if (manager == nullptr || path == nullptr || path[0] == '\0') return false;
  std::string directory(path);
  if (directory.back() != '/' && directory.back() != '\\') directory += '/';
  for (int i = 0; i < manager->GetDataDirectoryCount(); ++i) {
    const char* used = manager->GetDataDirectory(i);
    if (used == nullptr || used[0] == '\0') {
      manager->SetDataDirectory(i, directory.c_str());
      return true;
    }
  }
  return false;
}

}  // namespace eng
