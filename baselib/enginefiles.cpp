#include "baselib/enginefiles.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>
#include <iterator>

#include "baselib/file.h"
#include "baselib/filesystem.h"

namespace {

// The folder every engine resource falls back to.
constexpr const char* kFallbackFolder = "base:basedata/";

BLWString Wide(const BLString& text) { return text.ToWide(); }

bool VfsExists(const BLString& url) { return BLFileSystem::Exists(Wide(url), true); }

BLFile* VfsOpen(const BLString& url, int mode) { return BLFileSystem::Open(Wide(url), mode, true, 0); }

// A name names a device when its last ':' stands at index 2 or later (a drive letter or a
// leading colon does not count).
bool HasDevice(const BLString& name) { return name.ReverseFind(':') >= 2; }

// The file name with its extension: everything after the last separator or device colon.
const char* FileNameOf(const BLString& name) {
  // The result points into the text of `name`, so it is valid only while that string lives
  // unchanged. A name ending in a separator gives an empty string.
  const char* text = name.GetText();
  const char* start = text;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '/' || *p == '\\' || *p == ':') start = p + 1;
  }
  return start;
}

// Folders and device are dropped: "lang:tex/a.dds" becomes "base:basedata/a.dds". Files of the
// same name from different folders therefore share one fallback.
BLString FallbackName(const BLString& name) {
  BLString url(kFallbackFolder);
  url.Append(FileNameOf(name));
  return url;
}

// "@tag:rest" is read as "rest".
BLString WithoutTag(const BLString& name) {
  if (name[0] == '@') {
    // Without a colon the '@' is part of an ordinary name and stays.
    const int colon = name.Find(':');
    if (colon >= 0) return name.Mid(colon + 1, name.GetLength());
  }
  return name;
}

eng::FileTime LocalTime(std::time_t now) {
  eng::FileTime time;
  std::tm local{};
  if (localtime_r(&now, &local) != nullptr) {
    // The C library counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1. If
    // the conversion fails, the default FileTime is returned.
    time.year = local.tm_year + 1900;
    time.month = local.tm_mon + 1;
    time.day = local.tm_mday;
    time.hour = local.tm_hour;
    time.minute = local.tm_min;
    time.second = local.tm_sec;
  }
  return time;
}

eng::FileTime LocalNow() { return LocalTime(std::time(nullptr)); }

// Compares from year down to second, with the ranges swapped so that b < a is tested; equal times
// answer false.
bool IsLater(const eng::FileTime& a, const eng::FileTime& b) {
  const int left[] = {a.year, a.month, a.day, a.hour, a.minute, a.second};
  const int right[] = {b.year, b.month, b.day, b.hour, b.minute, b.second};
  return std::lexicographical_compare(std::begin(right), std::end(right), std::begin(left), std::end(left));
}

// The time one second after `time` (local time, normalised by the C library).
eng::FileTime SecondAfter(const eng::FileTime& time) {
  std::tm local{};
  local.tm_year = time.year - 1900;
  local.tm_mon = time.month - 1;
  local.tm_mday = time.day;
  local.tm_hour = time.hour;
  local.tm_min = time.minute;
  // May become 60, which mktime carries over: 23:59:59 on 31 December turns into 00:00:00 on 1
  // January.
  local.tm_sec = time.second + 1;
  // Negative lets the C library work out whether daylight saving time applies.
  local.tm_isdst = -1;
  const std::time_t later = std::mktime(&local);
  return later == static_cast<std::time_t>(-1) ? time : LocalTime(later);
}

}  // namespace

// --- VVFileManager ------------------------------------------------------------------------

VVFileManager::VVFileManager() : mTime(LocalNow()) {}

const char* VVFileManager::GetName() const { return "VVFileManager"; }

void VVFileManager::RefreshTimeStamp() {
  // The stamp only ever moves forward, even within one second (or when the clock goes back), or
  // the engine would see no newer file.
  const eng::FileTime now = LocalNow();
  // With the stamp at 12:00:00, two refreshes within that second give 12:00:01 and 12:00:02, so
  // the stamp can run ahead of the clock.
  mTime = IsLater(now, mTime) ? now : SecondAfter(mTime);
}

// Succeeds for every name, whether or not such a file exists.
bool VVFileManager::GetTimeStamp(const char* /*name*/, eng::FileTime& time) {
  time = mTime;
  return true;
}

void VVFileManager::SetDataDirectory(int index, const char* path) {
  if (index < 0 || index >= kDataDirectoryCount) return;
  // Null empties the slot, which the searches then skip.
  mDirectories[index] = path != nullptr ? path : "";
}

const char* VVFileManager::GetDataDirectory(int index) const {
  if (index < 0 || index >= kDataDirectoryCount || mDirectories[index].IsEmpty()) return nullptr;
  return mDirectories[index].GetText();
}

BLString VVFileManager::Join(const BLString& directory, const char* name) {
  BLString url(directory);
  const int length = directory.GetLength();
  // "base:tex" and "a.dds" give "base:tex/a.dds"; an empty directory leaves the name alone,
  // without a leading '/'.
  if (length > 0 && directory[length - 1] != '/' && directory[length - 1] != '\\') url.Append("/");
  url.Append(name);
  return url;
}

// Exists calls back into this method; with mSubstituting set, that inner call only strips the tag,
// which ends the recursion.
BLString VVFileManager::PrepareName(const char* name) {
  BLString prepared(name != nullptr ? name : "");
  if (!mSubstituting) {
    // The existence tests of the substitution must not substitute themselves.
    mSubstituting = true;
    // `text` and `colour` point into `prepared`, so it may be reassigned only after their last
    // use.
    const char* text = prepared.GetText();
    const char* colour = std::strstr(text, "_c.dds");
    int exists = -1;  // not tested yet
    // Looks the file up at most once per call, and only for names with one of the suffixes. The
    // lookup includes the fallback folder, so a file found there prevents substitution.
    auto missing = [&]() {
      if (exists < 0) exists = Exists(text) ? 1 : 0;
      return exists == 0;
    };
    if (colour != nullptr && missing()) {
      // "tex/wall_c.dds" becomes "tex/wall.dds", keeping folder, device and tag. Whether the
      // replacement exists is not tested here.
      BLString replaced = prepared.Left(static_cast<int>(colour - text));
      replaced.Append(".dds");
      prepared = replaced;
    } else if (std::strstr(text, "_n.dds") != nullptr && missing()) {
      prepared = "NoNormals.dds";
    } else if (std::strstr(text, "_s.dds") != nullptr && missing()) {
      prepared = "_black.tga";
    }
    mSubstituting = false;
  }
  return WithoutTag(prepared);
}

bool VVFileManager::ExistsPrepared(const BLString& name) {
  if (HasDevice(name)) {
    if (VfsExists(name)) return true;
  } else {
    for (const BLString& directory : mDirectories) {
      if (!directory.IsEmpty() && VfsExists(Join(directory, name))) return true;
    }
  }
  // Reached by device names too, matching the order in which Open searches.
  return VfsExists(FallbackName(name));
}

bool VVFileManager::Exists(const char* name) { return ExistsPrepared(PrepareName(name)); }

eng::FileInStream* VVFileManager::Open(const char* name) {
  const BLString prepared = PrepareName(name);
  // Stays the prepared name when a data directory supplies the file; only the fallback changes the
  // name given to the stream.
  BLString opened = prepared;
  BLFile* file = nullptr;
  if (HasDevice(prepared)) {
    file = VfsOpen(prepared, BLFM_READ);
  } else {
    for (const BLString& directory : mDirectories) {
      if (directory.IsEmpty()) continue;
      const BLString url = Join(directory, prepared);
      if (VfsExists(url)) file = VfsOpen(url, BLFM_READ);
      // An open that fails leaves `file` null, and the next directory gets its turn.
      if (file != nullptr) break;
    }
  }
  if (file == nullptr) {
    opened = FallbackName(prepared);
    file = VfsOpen(opened, BLFM_READ);
  }
  if (file == nullptr) return nullptr;
  return new VVFileInStream(file, opened);
}

// Uses neither substitution nor the fallback folder, so a new "_c.dds" file is written under its
// own name. Without a device, the first directory in slot order that opens for writing receives
// it.
eng::FileOutStream* VVFileManager::Create(const char* name) {
  const BLString prepared = WithoutTag(BLString(name != nullptr ? name : ""));
  BLFile* file = nullptr;
  if (HasDevice(prepared)) {
    file = VfsOpen(prepared, BLFM_WRITE);
  } else {
    for (const BLString& directory : mDirectories) {
      if (directory.IsEmpty()) continue;
      file = VfsOpen(Join(directory, prepared), BLFM_WRITE);
      if (file != nullptr) break;
    }
  }
  if (file == nullptr) return nullptr;
  return new VVFileOutStream(file, prepared);
}

// --- Streams ------------------------------------------------------------------------------

VVFileInStream::VVFileInStream(BLFile* file, const BLString& name) : mFile(file), mName(name) {}

VVFileInStream::~VVFileInStream() { BLFileSystem::Close(mFile); }

void VVFileInStream::Close() {
  BLFileSystem::Close(mFile);
  mName = "";
  // The stream must come from `new`, as Open makes it, and the caller's pointer is dead after this
  // call.
  delete this;
}

int VVFileInStream::Read(void* buffer, int count) {
  if (mFile == nullptr) return -1;
  const int n = mFile->Read(buffer, count);
  // Set as soon as the position reaches the size: reading exactly 100 bytes of a 100-byte file
  // already reports the end.
  mEOF = mFile->GetPosition() >= mFile->GetSize();
  return n;
}

int VVFileInStream::SetPosition(int offset, int origin) {
  if (mFile == nullptr) return -1;
  // The engine's offset from the end is negated for the file: -16 becomes Seek(16, 1), the last 16
  // bytes. INT_MIN has no positive int counterpart and is refused.
  switch (origin) {
    case eng::kSeekSet: return mFile->Seek(offset, 0);
    case eng::kSeekCurrent: return mFile->Seek(offset, 2);
    // The file's origin 1 counts back from the end.
    case eng::kSeekEnd: return offset == INT_MIN ? -1 : mFile->Seek(-offset, 1);
    default: return -1;
  }
}

int VVFileInStream::GetPosition() { return mFile != nullptr ? mFile->GetPosition() : -1; }

int VVFileInStream::GetSize() { return mFile != nullptr ? mFile->GetSize() : -1; }

VVFileOutStream::VVFileOutStream(BLFile* file, const BLString& name) : mFile(file), mName(name) {}

VVFileOutStream::~VVFileOutStream() { BLFileSystem::Close(mFile); }

// Deletes the stream as the reading side does, so nothing may be written through it afterwards.
void VVFileOutStream::Close() {
  BLFileSystem::Close(mFile);
  mName = "";
  delete this;
}

int VVFileOutStream::Write(const void* buffer, int count) {
  return mFile != nullptr ? mFile->Write(buffer, count) : -1;
}
