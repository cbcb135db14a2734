#include "baselib/devices.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/file.h"
#include "baselib/fsnative.h"

namespace {

// --- Native helpers -----------------------------------------------------------------------

// The handle a local open stores in the BLFile.
struct LocalHandle {
  int fd = -1;
  // A file opened for reading: its size when it was opened and the read pointer, so that a
  // read that reaches that size stops without asking once more only to be told it ended.
  off_t end = -1;
  off_t at = 0;
  // The bytes read ahead (by the open, then by the small reads) and not yet given out:
  // [aheadAt, aheadEnd) of `ahead`, which end where the file's read pointer stands.
  std::unique_ptr<char[]> ahead;
  int aheadAt = 0;
  int aheadEnd = 0;
  std::string temp;    // for a replacing write: the temporary file written
  std::string target;  // and the file it replaces on close
  // A file opened for writing: the bytes written and not yet handed to the system. They follow
  // the system's file pointer; `at` is where the writer stands, after them. Small writes gather
  // here, so that writing a map is not one system call per field.
  std::unique_ptr<char[]> pending;
  size_t pendingSize = 0;
};

// Gathered writes reach the system in pieces of this size; a larger write goes straight through.
constexpr size_t kWriteGather = 64 * 1024;

LocalHandle* HandleOf(BLFile* file) { return static_cast<LocalHandle*>(file->mHandle); }

std::string Resolved(const char16_t* path) {
  std::string out;
  FSResolvePath(FSNativeFromWide(path), out);
  return out;
}

BLWString Wide(const std::string& native) { return BLWString(FSWideFromNative(native.c_str()).c_str()); }

bool IsFolder(const std::string& path) {
  struct stat st {};
  return stat(path.empty() ? "." : path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The path the case-blind lookup gives for a native path whose open failed; `missing` when the
// open failed for want of the name, which then needs no second look as written.
std::string ResolvedAfterMiss(const std::string& native, bool missing) {
  std::string out;
  if (missing)
    FSResolveMissingPath(native, out);
  else
    FSResolvePath(native, out);
  return out;
}

// Opens an existing regular file for reading; `size`, when given, receives its size. `missing`,
// when given, tells whether a failure was for want of the name.
int OpenRegular(const std::string& path, off_t* size = nullptr, bool* missing = nullptr) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (missing != nullptr) *missing = fd < 0 && errno == ENOENT;
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  if (size != nullptr) *size = st.st_size;
  return fd;
}

// How much of a file an open for reading reads at once: a file no longer than this is read
// whole by the open, its size known from the read, so that a small file costs an open, one read
// and a close.
constexpr int kReadAhead = 16 * 1024;

// Opens an existing regular file for reading and reads its first bytes (up to kReadAhead) into
// `ahead`; `count` receives how many. A read that comes back short of kReadAhead reached the
// end of the file, which is then known to be regular (a folder fails the read) and that long;
// otherwise the file is asked for its kind and size.
int OpenReadingAhead(const std::string& path, off_t& size, std::unique_ptr<char[]>& ahead, int& count,
                     bool* missing = nullptr) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (missing != nullptr) *missing = fd < 0 && errno == ENOENT;
  if (fd < 0) return -1;
  if (ahead == nullptr) ahead = std::make_unique_for_overwrite<char[]>(kReadAhead);
  ssize_t n = -1;
  do {
    n = read(fd, ahead.get(), kReadAhead);
  } while (n < 0 && errno == EINTR);
  bool regular = n > 0 && n < kReadAhead;
  size = n;
  if (n == 0 || n == kReadAhead) {
    struct stat st {};
    regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    size = st.st_size;
  }
  if (!regular) {
    close(fd);
    return -1;
  }
  count = static_cast<int>(n);
  return fd;
}

// OpenReadingAhead by a game path, resolved as OpenForReading resolves it.
int OpenForReadingAhead(const char16_t* path, off_t& size, std::unique_ptr<char[]>& ahead, int& count) {
  std::string native = FSNativeFromWide(path);
  std::replace(native.begin(), native.end(), '\\', '/');
  bool missing = false;
  int fd = native.empty() ? -1 : OpenReadingAhead(native, size, ahead, count, &missing);
  if (fd < 0) {
    const std::string resolved = ResolvedAfterMiss(native, missing);
    if (resolved != native) fd = OpenReadingAhead(resolved, size, ahead, count);
  }
  return fd;
}

// Opens an existing regular file for reading by its game path. The path as written is tried
// first, and only when that names no regular file is it resolved (the case-insensitive lookup,
// which costs a system call per part of the path); the file found is the one the resolved
// path names either way, since the resolution keeps a path that exists as it is.
int OpenForReading(const char16_t* path, off_t* size = nullptr) {
  std::string native = FSNativeFromWide(path);
  std::replace(native.begin(), native.end(), '\\', '/');
  bool missing = false;
  int fd = native.empty() ? -1 : OpenRegular(native, size, &missing);
  if (fd < 0) {
    const std::string resolved = ResolvedAfterMiss(native, missing);
    if (resolved != native) fd = OpenRegular(resolved, size);
  }
  return fd;
}

int ReadFull(int fd, void* buffer, int count) {
  int done = 0;
  auto* bytes = static_cast<char*>(buffer);
  while (done < count) {
    const ssize_t n = read(fd, bytes + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return done > 0 ? done : -1;
    if (n == 0) break;
    done += static_cast<int>(n);
  }
  return done;
}

bool WriteFull(int fd, const void* buffer, int count) {
  int done = 0;
  const auto* bytes = static_cast<const char*>(buffer);
  while (done < count) {
    const ssize_t n = write(fd, bytes + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<int>(n);
  }
  return true;
}

// Hands the gathered writes to the system. False when the system refused them (the bytes are
// dropped: the file is in error from then on).
bool FlushPending(LocalHandle& handle) {
  if (handle.pendingSize == 0) return true;
  const bool ok = WriteFull(handle.fd, handle.pending.get(), static_cast<int>(handle.pendingSize));
  handle.pendingSize = 0;
  return ok;
}

// Flags of the header at the start of the first `count` bytes of a file; 0 when there is none.
bool ParseHeader(const char* bytes, int count, uint32_t& flags, int32_t& size) {
  if (count >= kBLFileHeaderSize && BLParseFileHeader(reinterpret_cast<const uint8_t*>(bytes), flags, size)) return true;
  flags = 0;
  size = 0;
  return false;
}

// A read open asks the device for the file's flags first and opens it right after. The file
// the flags were read from is kept with the bytes read ahead for that open on the same thread,
// so that a read resolves its path once, opens the file once and reads its first bytes once.
// Any other flag query or open drops it.
struct PendingRead {
  ~PendingRead() { Drop(); }
  void Drop() {
    if (fd >= 0) close(fd);
    fd = -1;
    device = nullptr;
    path.clear();
    aheadCount = 0;
  }
  bool Matches(const void* owner, const char16_t* name) const {
    return fd >= 0 && device == owner && name != nullptr && path == name;
  }

  const void* device = nullptr;
  std::u16string path;
  int fd = -1;
  off_t fileSize = 0;
  bool headered = false;
  uint32_t flags = 0;
  int32_t storedSize = 0;
  std::unique_ptr<char[]> ahead;  // the first bytes of the file
  int aheadCount = 0;
};

thread_local PendingRead tPendingRead;

void SyncFolderOf(const std::string& path) {
  const std::string folder = FSFolderOf(path);
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// The temporary file of a replacing write is the target's name, this suffix and six characters.
constexpr const char kTemporarySuffix[] = ".tmp.";
constexpr size_t kTemporaryUniqueLength = 6;

// A new temporary file beside `target`, with the permissions of the file it will replace.
int CreateTemporary(const std::string& target, std::string& temp) {
  std::string name = target + kTemporarySuffix + std::string(kTemporaryUniqueLength, 'X');
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back(0);
  const int fd = mkostemp(buffer.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  temp = buffer.data();
  struct stat st {};
  fchmod(fd, stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
  FSForgetCachedFolder(temp);
  return fd;
}

bool ReportsErrors() { return s_debuglevel.GetInt() >= 1; }

// --- Path composition of the data devices -------------------------------------------------

BLWString DropLeadingSeparator(const char16_t* path) {
  if (path == nullptr) return BLWString(u"");
  if (path[0] == u'/' || path[0] == u'\\') ++path;
  return BLWString(path);
}

BLWString Concat(std::initializer_list<const char16_t*> parts) {
  BLWString out(u"");
  for (const char16_t* part : parts) out.Append(part);
  return out;
}

const char16_t* Text(const BLCVar& var) { return var.GetWString().GetText(); }

BLWString PathB(const BLWString& p) { return Concat({Text(fs_execdir), Text(fs_basepath), p}); }
BLWString Pathb(const BLWString& p) { return Concat({Text(fs_basepath), p}); }
BLWString PathS(const BLWString& p) { return Concat({Text(fs_savepath), p}); }
BLWString PathL(const BLWString& p) {
  return Concat({Text(fs_basepath), Text(fs_langpath), Text(s_language), u"/", p});
}
BLWString PathA(const BLWString& p) {
  return Concat({Text(fs_basepath), Text(fs_langpath), u"any/", p});
}

// Byte for byte (BLWString's own comparison ignores case, and names on disk do not).
bool SameText(const BLWString& a, const BLWString& b) {
  return std::u16string_view(a.GetText()) == std::u16string_view(b.GetText());
}

FSDevice* gCoreLocal = nullptr;
FSDevice* gCoreBase = nullptr;
FSDevice* gCoreLang = nullptr;
FSDevice* gCoreSave = nullptr;
bool gSaveFolderChosen = false;  // FSSetupSaveFolder ran and no save device ended since

}  // namespace

// --- FSMapping and FSFindLocal ------------------------------------------------------------

FSMapping::~FSMapping() {
  if (mData != nullptr) munmap(mData, mSize);
}

struct FSFindLocal::Listing {
  struct Entry {
    std::string name;
    std::string folded;
    bool directory;
  };
  std::vector<Entry> entries;
  size_t next = 0;
};

FSFindLocal::~FSFindLocal() { delete mListing; }

bool FSFindLocal::FindFirst(const char16_t* pattern) {
  delete mListing;
  mListing = new Listing();
  const std::string native = FSNativeFromWide(pattern);
  const size_t slash = native.rfind('/');
  const std::string folderPart = slash == std::string::npos ? std::string() : native.substr(0, slash + 1);
  const std::string namePattern = slash == std::string::npos ? native : native.substr(slash + 1);
  if (namePattern.empty()) return false;
  // Folders whose names differ only in case are one folder, as on a case-blind system: the
  // listing holds the entries of each, a name found in an earlier one only once.
  const std::vector<std::string> folders =
      folderPart.empty() ? std::vector<std::string>{std::string()} : FSResolveFolders(folderPart);
  std::set<std::string> seen;
  for (const std::string& folder : folders) {
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) continue;
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (!FSMatchPattern(namePattern, name) || !seen.insert(name).second) continue;
      std::string full = folder;
      if (!full.empty() && full.back() != '/') full += '/';
      full += name;
      mListing->entries.push_back({name, FSFoldCase(name), IsFolder(full)});
    }
    closedir(dir);
  }
  if (folders.empty()) return false;
  std::sort(mListing->entries.begin(), mListing->entries.end(),
            [](const Listing::Entry& a, const Listing::Entry& b) {
              return a.folded != b.folded ? a.folded < b.folded : a.name < b.name;
            });
  return Take();
}

bool FSFindLocal::FindNext() { return mListing != nullptr && Take(); }

bool FSFindLocal::Take() {
  if (mListing->next >= mListing->entries.size()) return false;
  const Listing::Entry& entry = mListing->entries[mListing->next++];
  mEntryName = Wide(entry.name);
  mDirectory = entry.directory ? 1 : 0;
  return true;
}

// --- FSDeviceLocal ------------------------------------------------------------------------

FSDeviceLocal::FSDeviceLocal() : FSDevice(u"local") {}

FSDeviceLocal::~FSDeviceLocal() {
  if (tPendingRead.device == this) tPendingRead.Drop();
}

bool FSDeviceLocal::Exists(const char16_t* path) {
  const int fd = OpenForReading(path);
  if (fd < 0) return false;
  close(fd);
  return true;
}

bool FSDeviceLocal::Open(BLFile* file, const char16_t* path, int mode, uint32_t& flags) {
  if (file == nullptr) return false;
  auto* handle = new LocalHandle();
  if (mode == BLFM_READ) {
    off_t bytes = 0;
    bool headered = false;
    int32_t storedSize = 0;
    if (tPendingRead.Matches(this, path)) {
      // The file the flag query opened, already past its header.
      handle->fd = std::exchange(tPendingRead.fd, -1);
      bytes = tPendingRead.fileSize;
      headered = tPendingRead.headered;
      flags = tPendingRead.flags;
      storedSize = tPendingRead.storedSize;
      handle->ahead = std::move(tPendingRead.ahead);
      handle->aheadEnd = tPendingRead.aheadCount;
      tPendingRead.Drop();
    } else {
      tPendingRead.Drop();
      handle->fd = OpenForReadingAhead(path, bytes, handle->ahead, handle->aheadEnd);
      if (handle->fd >= 0 && bytes <= INT_MAX) headered = ParseHeader(handle->ahead.get(), handle->aheadEnd, flags, storedSize);
    }
    handle->end = bytes;
    handle->at = headered ? kBLFileHeaderSize : 0;
    handle->aheadAt = static_cast<int>(handle->at);
    if (handle->fd < 0 || bytes > INT_MAX) {
      if (handle->fd >= 0) close(handle->fd);
      delete handle;
      file->mError = true;
      return false;
    }
    // Read-ahead advice only pays for a file longer than one read.
    if (bytes > kBLFileChunkSize) posix_fadvise(handle->fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    const int fileSize = static_cast<int>(bytes);
    int size = fileSize;
    bool plausible = true;
    if (headered) {
      size = (flags & BLFF_COMPRESSED) != 0 ? storedSize : fileSize - kBLFileHeaderSize;
      // The inflated size is only a claim of the file: it is held to what its stored bytes can
      // give before anything is allocated for it.
      if ((flags & BLFF_COMPRESSED) != 0)
        plausible = BLInflatedSizeIsPlausible(storedSize, fileSize - kBLFileHeaderSize);
    }
    if (size < 0 || !plausible) {  // a header that cannot be right
      close(handle->fd);
      delete handle;
      file->mError = true;
      return false;
    }
    file->mName = path;
    file->mSize = size;
  } else {
    tPendingRead.Drop();
    std::string native;
    const bool exists = FSResolvePath(FSNativeFromWide(path), native);
    const bool headered = (flags & (BLFF_COMPRESSED | BLFF_SCRAMBLED)) != 0;
    if (mode == BLFM_APPEND && exists && headered) {
      // Appending to a compressed or scrambled file would break it: refused, file untouched.
      delete handle;
      file->mError = true;
      return false;
    }
    if (mode == BLFM_WRITE && file->IsReplacing()) {
      handle->fd = CreateTemporary(native, handle->temp);
      handle->target = native;
    } else if (mode == BLFM_WRITE) {
      handle->fd = open(native.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } else {
      handle->fd = open(native.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    }
    if (handle->fd < 0) {
      if (ReportsErrors()) {
        BLConsolePrintf("?FSDeviceLocal: could not create file %s (error %08x)!",
                        BLWString(path).ToNarrow().GetText(), static_cast<unsigned>(errno));
      }
      delete handle;
      file->mError = true;
      return false;
    }
    FSForgetCachedFolder(native);
    bool ok = true;
    if (headered && (mode == BLFM_WRITE || !exists)) {
      uint8_t header[kBLFileHeaderSize];
      BLMakeFileHeader(header, flags, 0);
      ok = WriteFull(handle->fd, header, kBLFileHeaderSize);
      handle->at = kBLFileHeaderSize;
    }
    if (ok && mode == BLFM_APPEND) {
      const off_t end = lseek(handle->fd, 0, SEEK_END);
      ok = end >= 0;
      if (ok) handle->at = end;
    }
    if (!ok) {
      close(handle->fd);
      if (!handle->temp.empty()) unlink(handle->temp.c_str());
      delete handle;
      file->mError = true;
      return false;
    }
    file->mSize = 0;
  }
  file->mPosition = 0;
  file->mHandle = handle;
  file->mError = false;
  return true;
}

FSMapping* FSDeviceLocal::MapFile(BLFile* file) {
  LocalHandle* handle = file != nullptr ? HandleOf(file) : nullptr;
  if (handle == nullptr || handle->fd < 0) return nullptr;
  if (!FlushPending(*handle)) {
    file->mError = true;
    return nullptr;
  }
  struct stat st {};
  if (fstat(handle->fd, &st) != 0 || st.st_size <= 0) return nullptr;
  const bool readOnly = file->GetMode() == BLFM_READ;
  void* data = mmap(nullptr, static_cast<size_t>(st.st_size),
                    readOnly ? PROT_READ : PROT_READ | PROT_WRITE, MAP_SHARED, handle->fd, 0);
  if (data == MAP_FAILED) return nullptr;
  return new FSMapping(data, static_cast<size_t>(st.st_size));
}

bool FSDeviceLocal::Delete(const char16_t* path) {
  const std::string native = Resolved(path);
  if (!Exists(path)) return false;
  const bool ok = unlink(native.c_str()) == 0;
  FSForgetCachedFolder(native);
  return ok;
}

void FSDeviceLocal::CloseHandle(BLFile* file) {
  if (file == nullptr) return;
  LocalHandle* handle = HandleOf(file);
  if (handle == nullptr) return;
  if (handle->fd >= 0 && !FlushPending(*handle)) file->mError = true;
  if (!handle->temp.empty()) {
    // A replacing write: the old file goes only when the new one was committed, is complete
    // and on disk. Closing without a commit (an error, an exception unwinding the writer)
    // drops the temporary file and leaves the old one as it was.
    bool ok = file->IsCommitting() && !file->mError && fsync(handle->fd) == 0;
    if (close(handle->fd) != 0) ok = false;
    if (ok && rename(handle->temp.c_str(), handle->target.c_str()) != 0) ok = false;
    if (ok) {
      SyncFolderOf(handle->target);
    } else {
      unlink(handle->temp.c_str());
      file->mError = true;
    }
    FSForgetCachedFolder(handle->target);
  } else if (handle->fd >= 0 && close(handle->fd) != 0 && file->GetMode() != BLFM_READ) {
    file->mError = true;
  }
  delete handle;
  file->mHandle = nullptr;
}

int FSDeviceLocal::Read(BLFile* file, void* buffer, int count) {
  LocalHandle* handle = HandleOf(file);
  if (handle == nullptr || file->GetMode() == BLFM_WRITE || file->mError) {
    file->mError = true;
    return 0;
  }
  if (count <= 0) return 0;
  // An appended file reads what was written before.
  if (!FlushPending(*handle)) {
    file->mError = true;
    return 0;
  }
  auto* bytes = static_cast<char*>(buffer);
  int done = 0;
  if (handle->aheadAt < handle->aheadEnd) {
    // The bytes the open read first.
    done = std::min(count, handle->aheadEnd - handle->aheadAt);
    std::memcpy(bytes, handle->ahead.get() + handle->aheadAt, static_cast<size_t>(done));
    handle->aheadAt += done;
    handle->at += done;
    if (handle->end >= 0 && handle->at >= handle->end) return done;  // the whole file was read ahead
  }
  // A file opened for reading gives its small reads from bytes read ahead a piece at a time (a
  // map's reader asks for a few bytes per field): nothing else moves its system pointer.
  while (done < count && count - done < kReadAhead && file->GetMode() == BLFM_READ && handle->end >= 0) {
    const off_t left = handle->end - handle->at;
    if (left <= 0) return done;  // the end the file had when opened
    if (handle->ahead == nullptr) handle->ahead = std::make_unique_for_overwrite<char[]>(kReadAhead);
    ssize_t n = -1;
    do {
      n = read(handle->fd, handle->ahead.get(), static_cast<size_t>(std::min<off_t>(left, kReadAhead)));
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
      if (done > 0) return done;
      file->mError = true;
      return 0;
    }
    if (n == 0) return done;
    const int give = std::min(count - done, static_cast<int>(n));
    std::memcpy(bytes + done, handle->ahead.get(), static_cast<size_t>(give));
    handle->aheadAt = give;
    handle->aheadEnd = static_cast<int>(n);
    handle->at += give;
    done += give;
  }
  while (done < count) {
    const ssize_t n = read(handle->fd, bytes + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (done > 0) break;
      file->mError = true;
      return 0;
    }
    if (n == 0) break;
    done += static_cast<int>(n);
    handle->at += n;
    if (handle->end >= 0 && handle->at >= handle->end) break;  // the end the file had when opened
  }
  return done;
}

int FSDeviceLocal::Write(BLFile* file, const void* buffer, int count) {
  LocalHandle* handle = HandleOf(file);
  const int mode = file->GetMode();
  if (handle == nullptr || (mode != BLFM_WRITE && mode != BLFM_APPEND) || file->mError) {
    file->mError = true;
    return 0;
  }
  if (count <= 0) return 0;
  const size_t size = static_cast<size_t>(count);
  // Most writes are small and fit the gathered bytes: those only copy.
  if (handle->pending == nullptr || handle->pendingSize + size > kWriteGather) {
    if (handle->pendingSize + size > kWriteGather && !FlushPending(*handle)) {
      file->mError = true;
      return 0;
    }
    if (size >= kWriteGather) {
      if (!WriteFull(handle->fd, buffer, count)) {
        file->mError = true;
        return 0;
      }
      handle->at += count;
      return count;
    }
    if (handle->pending == nullptr) handle->pending = std::make_unique_for_overwrite<char[]>(kWriteGather);
  }
  char* at = handle->pending.get() + handle->pendingSize;
  // A saved field of four bytes, the commonest write, is copied without a call.
  if (size == 4) {
    std::memcpy(at, buffer, 4);
  } else {
    std::memcpy(at, buffer, size);
  }
  handle->pendingSize += size;
  handle->at += count;
  return count;
}

int FSDeviceLocal::Seek(BLFile* file, int offset, int origin) {
  LocalHandle* handle = file != nullptr ? HandleOf(file) : nullptr;
  if (handle == nullptr) return -1;
  // The gathered writes land where they were written before the pointer moves.
  if (!FlushPending(*handle)) {
    file->mError = true;
    return -1;
  }
  int whence = SEEK_SET;
  switch (origin) {
    case 0: whence = SEEK_SET; break;
    case 1: whence = SEEK_END; break;
    case 2: whence = SEEK_CUR; break;
    default: return -1;
  }
  // The system's read pointer stands after the bytes read ahead: a move from the current place
  // starts from the place the reader is at.
  off_t target = offset;
  if (whence == SEEK_CUR) {
    whence = SEEK_SET;
    target += handle->at;
  }
  handle->ahead.reset();
  handle->aheadAt = 0;
  handle->aheadEnd = 0;
  const off_t result = lseek(handle->fd, target, whence);
  if (result >= 0) handle->at = result;
  if (result < 0 || result > INT_MAX) return -1;
  return static_cast<int>(result);
}

bool FSDeviceLocal::TransformFilename(const char16_t* path, BLWString& out) {
  if (!Exists(path)) return false;
  out = Wide(Resolved(path));
  return true;
}

bool FSFlagQueryFound(const FSDevice* device, const char16_t* path) { return tPendingRead.Matches(device, path); }

uint32_t FSDeviceLocal::AdjustFlags(const char16_t* path, int mode, uint32_t flags) {
  tPendingRead.Drop();
  if (mode != BLFM_READ) return flags;
  off_t bytes = 0;
  PendingRead& pending = tPendingRead;
  const int fd = OpenForReadingAhead(path, bytes, pending.ahead, pending.aheadCount);
  if (fd < 0) return 0;
  pending.headered = ParseHeader(pending.ahead.get(), pending.aheadCount, pending.flags, pending.storedSize);
  pending.fd = fd;
  pending.fileSize = bytes;
  pending.device = this;
  pending.path = path != nullptr ? path : u"";
  return pending.flags;
}

FSFind* FSDeviceLocal::FindFirst(const char16_t* pattern) {
  auto* find = new FSFindLocal();
  if (find->FindFirst(pattern)) return find;
  delete find;
  return nullptr;
}

const char16_t* FSDeviceLocal::GetNativePath(const char16_t* path) {
  static BLWString buffer(1024);
  buffer = Wide(Resolved(path));
  return buffer.GetText();
}

bool FSDeviceLocal::CreateDirectory(const char16_t* path) {
  std::string native = Resolved(path);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  if (native.empty()) return false;
  const bool ok = mkdir(native.c_str(), 0777) == 0;
  FSForgetCachedFolder(native);
  return ok;
}

bool FSDeviceLocal::RemoveDirectory(const char16_t* path) {
  std::string native = Resolved(path);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  const bool ok = !native.empty() && rmdir(native.c_str()) == 0;
  FSForgetCachedFolder(native);
  return ok;
}

bool FSDeviceLocal::Copy(const char16_t* source, const char16_t* destination) {
  const int in = OpenRegular(Resolved(source));
  if (in < 0) return false;
  const std::string target = Resolved(destination);
  std::string temp;
  const int out = CreateTemporary(target, temp);
  if (out < 0) {
    close(in);
    return false;
  }
  std::vector<char> buffer(kBLFileChunkSize);
  bool ok = true;
  for (;;) {
    const int n = ReadFull(in, buffer.data(), kBLFileChunkSize);
    if (n < 0) ok = false;
    if (n <= 0) break;
    if (!WriteFull(out, buffer.data(), n)) {
      ok = false;
      break;
    }
  }
  close(in);
  if (fsync(out) != 0) ok = false;
  if (close(out) != 0) ok = false;
  if (ok && rename(temp.c_str(), target.c_str()) != 0) ok = false;
  if (!ok) unlink(temp.c_str());
  FSForgetCachedFolder(target);
  return ok;
}

// --- Stale temporary files ----------------------------------------------------------------

namespace {

bool IsTemporaryName(const std::string& name) {
  const size_t suffix = sizeof(kTemporarySuffix) - 1;
  if (name.size() <= suffix + kTemporaryUniqueLength) return false;
  const size_t at = name.size() - kTemporaryUniqueLength - suffix;
  if (name.compare(at, suffix, kTemporarySuffix) != 0) return false;
  for (size_t i = name.size() - kTemporaryUniqueLength; i < name.size(); ++i) {
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

int RemoveTemporariesIn(const std::string& folder, int depth) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return 0;
  int removed = 0;
  std::vector<std::string> folders;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string full = folder + "/" + name;
    struct stat st {};
    if (lstat(full.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      folders.push_back(full);
    } else if (S_ISREG(st.st_mode) && IsTemporaryName(name) && unlink(full.c_str()) == 0) {
      ++removed;
    }
  }
  closedir(dir);
  if (depth > 0) {
    for (const std::string& sub : folders) removed += RemoveTemporariesIn(sub, depth - 1);
  }
  return removed;
}

}  // namespace

int FSRemoveStaleTemporaries(const std::string& folder) {
  std::string root = folder;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  if (root.empty()) return 0;
  const int removed = RemoveTemporariesIn(root, 8);
  FSClearNameCache();
  return removed;
}

// --- Folder levels ------------------------------------------------------------------------

void FSCreateFolderLevels(FSDevice* device, const BLWString& root, const char16_t* path) {
  if (device == nullptr || path == nullptr) return;
  const BLWString p(path);
  for (int i = 1; i < p.GetLength(); ++i) {
    if (p[i] != u'/' && p[i] != u'\\') continue;
    BLWString folder(root);
    folder.Append(p.Left(i));
    device->CreateDirectory(folder);
  }
}

bool FSIsNativeFolder(const char16_t* path) {
  std::string resolved;
  FSResolvePath(FSNativeFromWide(path), resolved);
  return !resolved.empty() && IsFolder(resolved);
}

// --- FSDeviceBacked -----------------------------------------------------------------------

void FSDeviceBacked::CloseHandle(BLFile* file) {
  if (FSDevice* device = HandleDevice()) device->CloseHandle(file);
}

int FSDeviceBacked::Read(BLFile* file, void* buffer, int count) {
  FSDevice* device = HandleDevice();
  return device != nullptr ? device->Read(file, buffer, count) : 0;
}

int FSDeviceBacked::Write(BLFile* file, const void* buffer, int count) {
  FSDevice* device = HandleDevice();
  return device != nullptr ? device->Write(file, buffer, count) : 0;
}

int FSDeviceBacked::Seek(BLFile* file, int offset, int origin) {
  FSDevice* device = HandleDevice();
  return device != nullptr ? device->Seek(file, offset, origin) : -1;
}

// --- FSDeviceBase -------------------------------------------------------------------------

namespace {

FSDevice* LocalDevice() { return BLFileSystem::GetDefaultDevice(); }
FSDevice* LangDevice() { return BLFileSystem::GetDevice(u"lang"); }

bool LangHas(const BLWString& p) {
  FSDevice* lang = LangDevice();
  return lang != nullptr && lang->Exists(p);
}

// A read open asks the base device for the file's flags and opens it right after
// (BLFileSystem::OpenFile). Most of the data tree's files are in neither of the first two places
// a base path is looked for (the language folders, the data folder) but in a mount's folder, and
// each of those lookups of a missing name walks its folders on disk. The places the flag query
// found the file missing are kept for the open that follows on the same thread, so that the open
// does not look for it there again; any other call of a base device drops them, so they never
// outlive that one open.
struct PendingBaseMiss {
  void Drop() {
    device = nullptr;
    path.clear();
  }
  bool Matches(const void* owner, const char16_t* name) const {
    return device != nullptr && device == owner && name != nullptr && path == name;
  }

  const void* device = nullptr;
  std::u16string path;
  bool dataMissing = false;  // the data folder has no such file either
};

thread_local PendingBaseMiss tBaseMiss;

const char16_t* CopyToBuffer(BLWString& buffer, const char16_t* text) {
  buffer = text != nullptr ? text : u"";
  return buffer.GetText();
}

}  // namespace

FSDeviceBase::FSDeviceBase() : FSDeviceBacked(u"base") {}

FSDeviceBase::~FSDeviceBase() {
  if (tBaseMiss.device == this) tBaseMiss.Drop();
}

bool FSDeviceBase::Exists(const char16_t* path) {
  tBaseMiss.Drop();
  const BLWString p = DropLeadingSeparator(path);
  if (LangHas(p)) return true;
  FSDevice* local = LocalDevice();
  return local != nullptr && local->Exists(PathB(p));
}

bool FSDeviceBase::Open(BLFile* file, const char16_t* path, int mode, uint32_t& flags) {
  // The flag query of this read found the file in no language folder.
  const bool notInLang = mode == BLFM_READ && tBaseMiss.Matches(this, path);
  const bool dataMissing = notInLang && tBaseMiss.dataMissing;
  tBaseMiss.Drop();
  const BLWString p = DropLeadingSeparator(path);
  FSDevice* local = LocalDevice();
  if (mode != BLFM_WRITE && !notInLang && LangHas(p)) return LangDevice()->Open(file, p, mode, flags);
  if (local == nullptr) return false;
  const BLWString b = PathB(p);
  if (mode == BLFM_READ && (dataMissing || (!FSFlagQueryFound(local, b) && !local->Exists(b)))) return false;
  return local->Open(file, b, mode, flags);
}

FSMapping* FSDeviceBase::MapFile(BLFile* file) {
  FSDevice* local = LocalDevice();
  return local != nullptr ? local->MapFile(file) : nullptr;
}

bool FSDeviceBase::Delete(const char16_t* path) {
  tBaseMiss.Drop();
  const BLWString p = DropLeadingSeparator(path);
  if (LangHas(p)) return LangDevice()->Delete(p);
  FSDevice* local = LocalDevice();
  const BLWString b = Pathb(p);
  return local != nullptr && local->Exists(b) && local->Delete(b);
}

FSDevice* FSDeviceBase::HandleDevice() const { return LocalDevice(); }

bool FSDeviceBase::TransformFilename(const char16_t* path, BLWString& out) {
  tBaseMiss.Drop();
  const BLWString p = DropLeadingSeparator(path);
  if (LangHas(p)) return LangDevice()->TransformFilename(p, out);
  FSDevice* local = LocalDevice();
  return local != nullptr && local->TransformFilename(PathB(p), out);
}

uint32_t FSDeviceBase::AdjustFlags(const char16_t* path, int mode, uint32_t flags) {
  tBaseMiss.Drop();
  const BLWString p = DropLeadingSeparator(path);
  if (LangHas(p)) return LangDevice()->AdjustFlags(p, mode, flags);
  FSDevice* local = LocalDevice();
  if (local == nullptr) return flags;
  const BLWString b = PathB(p);
  const uint32_t adjusted = local->AdjustFlags(b, mode, flags);
  if (mode == BLFM_READ && path != nullptr) {
    tBaseMiss.device = this;
    tBaseMiss.path = path;
    // The local device tells a missing file from a plain one (both flags 0) by the file it keeps
    // for the open; another default device is asked again by the open.
    tBaseMiss.dataMissing = adjusted == 0 && dynamic_cast<FSDeviceLocal*>(local) != nullptr &&
                            !FSFlagQueryFound(local, b);
  }
  return adjusted;
}

FSFind* FSDeviceBase::FindFirst(const char16_t* pattern) {
  tBaseMiss.Drop();
  FSDevice* local = LocalDevice();
  return local != nullptr ? local->FindFirst(Pathb(DropLeadingSeparator(pattern))) : nullptr;
}

const char16_t* FSDeviceBase::GetNativePath(const char16_t* path) {
  tBaseMiss.Drop();
  static BLWString buffer(1024);
  const BLWString p = DropLeadingSeparator(path);
  if (LangHas(p)) return CopyToBuffer(buffer, LangDevice()->GetNativePath(p));
  FSDevice* local = LocalDevice();
  return CopyToBuffer(buffer, local != nullptr ? local->GetNativePath(PathB(p)) : nullptr);
}

bool FSDeviceBase::CreateDirectory(const char16_t* path) {
  tBaseMiss.Drop();
  FSDevice* local = LocalDevice();
  return local != nullptr && local->CreateDirectory(Pathb(DropLeadingSeparator(path)));
}

bool FSDeviceBase::RemoveDirectory(const char16_t* path) {
  tBaseMiss.Drop();
  FSDevice* local = LocalDevice();
  return local != nullptr && local->RemoveDirectory(Pathb(DropLeadingSeparator(path)));
}

bool FSDeviceBase::Copy(const char16_t* source, const char16_t* destination) {
  tBaseMiss.Drop();
  FSDevice* local = LocalDevice();
  return local != nullptr && local->Copy(Pathb(DropLeadingSeparator(source)),
                                         Pathb(DropLeadingSeparator(destination)));
}

// --- FSDeviceLang -------------------------------------------------------------------------

FSDeviceLang::FSDeviceLang() : FSDeviceBacked(u"lang") {
  mBacking = BLFileSystem::GetDefaultDevice();
  if (mBacking == nullptr || !s_language.GetWString().IsEmpty()) return;
  const BLWString pattern = Concat({Text(fs_basepath), Text(fs_langpath), u"*"});
  FSFind* find = mBacking->FindFirst(pattern);
  for (bool more = find != nullptr; more; more = find->FindNext()) {
    if (find->IsDirectory() && find->GetName()[0] != u'.') {
      s_language.SetWString(find->GetName());
      break;
    }
  }
  delete find;
}

bool FSDeviceLang::Exists(const char16_t* path) {
  if (mBacking == nullptr) return false;
  const BLWString p = DropLeadingSeparator(path);
  if (mBacking->Exists(PathS(p))) return true;
  // With the language "any" the language's folder is the shared one: one lookup answers both.
  const BLWString l = PathL(p);
  if (mBacking->Exists(l)) return true;
  const BLWString a = PathA(p);
  return !SameText(a, l) && mBacking->Exists(a);
}

bool FSDeviceLang::Open(BLFile* file, const char16_t* path, int mode, uint32_t& flags) {
  if (mBacking == nullptr) return false;
  const BLWString p = DropLeadingSeparator(path);
  BLWString chosen = PathS(p);
  if (!mBacking->Exists(chosen)) {
    chosen = PathL(p);
    if (!mBacking->Exists(chosen)) chosen = PathA(p);
  }
  return mBacking->Open(file, chosen, mode, flags);
}

bool FSDeviceLang::Delete(const char16_t* path) {
  if (mBacking == nullptr) return false;
  const BLWString l = PathL(DropLeadingSeparator(path));
  return mBacking->Exists(l) && mBacking->Delete(l);
}

bool FSDeviceLang::TransformFilename(const char16_t* path, BLWString& out) {
  if (mBacking == nullptr) return false;
  const BLWString p = DropLeadingSeparator(path);
  if (mBacking->TransformFilename(PathS(p), out)) return true;
  const BLWString l = PathL(p);
  if (mBacking->TransformFilename(l, out)) return true;
  const BLWString a = PathA(p);
  return !SameText(a, l) && mBacking->TransformFilename(a, out);
}

uint32_t FSDeviceLang::AdjustFlags(const char16_t* path, int mode, uint32_t flags) {
  if (mBacking == nullptr) return 0;
  return mBacking->AdjustFlags(PathL(DropLeadingSeparator(path)), mode, flags);
}

FSFind* FSDeviceLang::FindFirst(const char16_t* pattern) {
  if (mBacking == nullptr) return nullptr;
  const BLWString p = DropLeadingSeparator(pattern);
  FSFind* find = mBacking->FindFirst(PathL(p));
  return find != nullptr ? find : mBacking->FindFirst(PathA(p));
}

const char16_t* FSDeviceLang::GetNativePath(const char16_t* path) {
  static BLWString buffer(1024);
  if (mBacking == nullptr) return nullptr;
  return CopyToBuffer(buffer, mBacking->GetNativePath(PathL(DropLeadingSeparator(path))));
}

bool FSDeviceLang::CreateDirectory(const char16_t* path) {
  return mBacking != nullptr && mBacking->CreateDirectory(PathL(DropLeadingSeparator(path)));
}

bool FSDeviceLang::RemoveDirectory(const char16_t* path) {
  return mBacking != nullptr && mBacking->RemoveDirectory(PathL(DropLeadingSeparator(path)));
}

bool FSDeviceLang::Copy(const char16_t* source, const char16_t* destination) {
  return mBacking != nullptr && mBacking->Copy(Concat({Text(fs_basepath), source}),
                                               Concat({Text(fs_basepath), destination}));
}

// --- FSDeviceSave -------------------------------------------------------------------------

FSDeviceSave::FSDeviceSave() : FSDeviceBacked(u"save") {
  mBacking = BLFileSystem::GetDefaultDevice();
  // The program chooses its save folder once at start-up (the log and the lock live there
  // too); a save device made without that choice makes it now.
  if (!gSaveFolderChosen) FSSetupSaveFolder();
}

FSDeviceSave::~FSDeviceSave() {
  gSaveFolderChosen = false;
  FSSetCaseExactRoot(std::string());
}

bool FSDeviceSave::Exists(const char16_t* path) {
  return mBacking != nullptr && mBacking->Exists(PathS(DropLeadingSeparator(path)));
}

bool FSDeviceSave::Open(BLFile* file, const char16_t* path, int mode, uint32_t& flags) {
  if (mBacking == nullptr) return false;
  const BLWString p = DropLeadingSeparator(path);
  if (mode != BLFM_READ) {
    // Missing folders of the path are made below the save folder, so the file lands where it
    // was asked for or the open fails.
    FSCreateFolderLevels(mBacking, fs_savepath.GetWString(), p.GetText());
  }
  return mBacking->Open(file, PathS(p), mode, flags);
}

bool FSDeviceSave::Delete(const char16_t* path) {
  if (mBacking == nullptr) return false;
  const BLWString s = PathS(DropLeadingSeparator(path));
  return mBacking->Exists(s) && mBacking->Delete(s);
}

bool FSDeviceSave::TransformFilename(const char16_t* path, BLWString& out) {
  return mBacking != nullptr && mBacking->TransformFilename(PathS(DropLeadingSeparator(path)), out);
}

uint32_t FSDeviceSave::AdjustFlags(const char16_t* path, int mode, uint32_t flags) {
  if (mBacking == nullptr) return 0;
  return mBacking->AdjustFlags(PathS(DropLeadingSeparator(path)), mode, flags);
}

FSFind* FSDeviceSave::FindFirst(const char16_t* pattern) {
  return mBacking != nullptr ? mBacking->FindFirst(PathS(DropLeadingSeparator(pattern))) : nullptr;
}

const char16_t* FSDeviceSave::GetNativePath(const char16_t* path) {
  static BLWString buffer(1024);
  if (mBacking == nullptr) return nullptr;
  return CopyToBuffer(buffer, mBacking->GetNativePath(PathS(DropLeadingSeparator(path))));
}

bool FSDeviceSave::CreateDirectory(const char16_t* path) {
  return mBacking != nullptr && mBacking->CreateDirectory(PathS(DropLeadingSeparator(path)));
}

bool FSDeviceSave::RemoveDirectory(const char16_t* path) {
  return mBacking != nullptr && mBacking->RemoveDirectory(PathS(DropLeadingSeparator(path)));
}

bool FSDeviceSave::Copy(const char16_t* source, const char16_t* destination) {
  return mBacking != nullptr && mBacking->Copy(PathS(DropLeadingSeparator(source)),
                                               PathS(DropLeadingSeparator(destination)));
}

// --- System folders -----------------------------------------------------------------------

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

bool IsAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

}  // namespace

bool FSMakeNativeFolders(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    const std::string level = path.substr(0, i);
    if (!IsFolder(level)) {
      std::string resolved;
      FSResolvePath(level, resolved);
      if (!IsFolder(resolved)) mkdir(resolved.c_str(), 0777);
    }
  }
  std::string resolved;
  FSResolvePath(path, resolved);
  return IsFolder(resolved);
}

namespace {

std::string WithTrailingSlash(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

}  // namespace

bool FSGetAppDataFolder(BLWString& out) {
  std::string base = Environment("XDG_DATA_HOME");
  if (!IsAbsolute(base)) {
    const std::string home = Environment("HOME");
    if (!IsAbsolute(home)) return false;
    base = home + "/.local/share";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  out = Wide(base + "/zun");
  return true;
}

bool GetSaveFolder(BLWString& out) {
  BLWString appData;
  if (!FSGetAppDataFolder(appData)) return false;
  out = Concat({appData, u"/", Text(fs_savesubfolder)});
  return true;
}

bool FSGetPicturesFolder(BLWString& out) {
  const std::string direct = Environment("XDG_PICTURES_DIR");
  if (IsAbsolute(direct)) {
    out = Wide(direct);
    return true;
  }
  const std::string home = Environment("HOME");
  if (!IsAbsolute(home)) return false;
  std::string config = Environment("XDG_CONFIG_HOME");
  if (!IsAbsolute(config)) config = home + "/.config";
  std::ifstream dirs(config + "/user-dirs.dirs");
  std::string line;
  while (std::getline(dirs, line)) {
    const std::string key = "XDG_PICTURES_DIR=";
    if (line.compare(0, key.size(), key) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
    // "$HOME/" alone means the folder is switched off.
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    if (IsAbsolute(value) && value != home) {
      out = Wide(value);
      return true;
    }
    break;
  }
  out = Wide(home + "/Pictures");
  return true;
}

void FSSetupSaveFolder() {
  std::string chosen;
  BLWString appData;
  if (FSGetAppDataFolder(appData)) {
    BLWString sub(fs_savesubfolder.GetWString());
    sub.Replace(u'\\', u'/');
    const std::string folder =
        WithTrailingSlash(FSNativeFromWide(Concat({appData, u"/", sub})));
    if (FSMakeNativeFolders(folder)) chosen = folder;
  }
  if (chosen.empty()) {
    // No usable save folder: one beside the installation, never the root of the file system.
    const std::string fallback =
        WithTrailingSlash(FSNativeFromWide(Concat({Text(fs_execdir), u"../save/"})));
    chosen = FSMakeNativeFolders(fallback) ? fallback : WithTrailingSlash(FSNativeFromWide(Text(fs_execdir)));
    if (chosen.empty()) chosen = "./";
  }
  fs_savepath.SetWString(Wide(chosen));
  FSSetCaseExactRoot(chosen);
  gSaveFolderChosen = true;
  BLWString pictures;
  if (FSGetPicturesFolder(pictures)) fs_screenshotpath.SetWString(pictures);
}

// --- Core start-up ------------------------------------------------------------------------

void FSCreateCoreDevices() {
  if (gCoreLocal != nullptr) return;
  gCoreLocal = new FSDeviceLocal();
  gCoreBase = new FSDeviceBase();
  gCoreLang = new FSDeviceLang();
  gCoreSave = new FSDeviceSave();
  // Only an absolute folder: a relative one would name another folder once the current one
  // changes.
  const std::string program = FSNativeFromWide(Text(fs_execdir));
  FSSetCaseExactProgramRoot(!program.empty() && program[0] == '/' ? program : std::string());
  BLFileSystem::Mount(u"base:", u"../media/");
  BLFileSystem::Mount(u"base", u"../media");
  BLFileSystem::Mount(u"base:", u"lang:");
}

void FSDestroyCoreDevices() {
  delete gCoreSave;
  delete gCoreLang;
  delete gCoreBase;
  delete gCoreLocal;
  gCoreSave = gCoreLang = gCoreBase = gCoreLocal = nullptr;
  FSSetCaseExactProgramRoot(std::string());
}
