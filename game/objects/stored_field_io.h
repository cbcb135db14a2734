// Field readers and writers shared by the stored forms of objects, persons and vehicles: the
// bounded reader of a map-stream record, the capped counts of savegame and delta archives, and
// the writer of a network delta's changed flags.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "baselib/archive.h"
#include "baselib/file.h"
#include "baselib/mapstream.h"
#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/objects/actor.h"

// The bounded reader of one record: each read fails the record once a field cannot be had, and
// every later read gives a default while Ok() stays false.
class StoredRecordIn {
 public:
  // `maxListEntries` caps every list count, far above what any prototype or map holds, so a
  // damaged count cannot make the reader loop for long before the bytes run out.
  StoredRecordIn(BLFile* file, uint32_t maxListEntries) : mFile(file), mMaxListEntries(maxListEntries) {}

  bool Ok() const { return mOk; }
  void Fail() { mOk = false; }
  BLFile* File() const { return mFile; }

  uint32_t U32() {
    uint32_t v = 0;
    if (mOk && !ReadStreamUInt32(mFile, v)) mOk = false;
    return v;
  }
  int32_t I32() {
    int32_t v = 0;
    if (mOk && !ReadStreamInt32(mFile, v)) mOk = false;
    return v;
  }
  // A float as stored, finite or not (the caller's own rule decides).
  float RawF32() { return std::bit_cast<float>(U32()); }
  // A float the object keeps: it must be finite.
  float F32() {
    const float v = RawF32();
    if (!std::isfinite(v)) mOk = false;
    return mOk ? v : 0.0f;
  }
  uint8_t Byte() {
    uint8_t v = 0;
    if (mOk && mFile->Read(&v, 1) != 1) mOk = false;
    return v;
  }
  BLString Str() {
    BLString text;
    if (mOk && !ReadStreamString(mFile, text)) mOk = false;
    return text;
  }
  BLWString WStr() {
    BLWString text;
    if (mOk && !ReadStreamWString(mFile, text)) mOk = false;
    return text;
  }
  eng::Mat3 Matrix() {
    eng::Mat3 m;
    if (mOk && !ReadStreamMatrix(mFile, m)) mOk = false;
    return m;
  }
  // Passes over `bytes` bytes the file must still hold.
  void Skip(uint32_t bytes) {
    if (!mOk) return;
    const int64_t left = static_cast<int64_t>(mFile->GetSize()) - mFile->GetPosition();
    if (static_cast<int64_t>(bytes) > left) {
      mOk = false;
      return;
    }
    // Origin 2: from the current position.
    if (mFile->Seek(static_cast<int>(bytes), 2) < 0) mOk = false;
  }
  // A list count whose entries take at least `entrySize` bytes each.
  uint32_t Count(uint32_t entrySize) {
    const uint32_t n = U32();
    if (!mOk) return 0;
    const int64_t left = static_cast<int64_t>(mFile->GetSize()) - mFile->GetPosition();
    if (n > mMaxListEntries || static_cast<int64_t>(n) * entrySize > left) {
      mOk = false;
      return 0;
    }
    return n;
  }

 private:
  BLFile* mFile;
  uint32_t mMaxListEntries;
  bool mOk = true;
};

// A count read from an archive: within 0..cap, else the archive fails and the count is 0.
inline int32_t ReadCappedCount(BLArchive& archive, int32_t cap) {
  int32_t n = 0;
  archive.ReadInt32(n);
  if (archive.HasFailed()) return 0;
  if (n < 0 || n > cap) {
    archive.SetFailed();
    return 0;
  }
  return n;
}

// The same for counts stored unsigned.
inline uint32_t ReadCappedCount(BLArchive& archive, uint32_t cap) {
  uint32_t n = 0;
  archive.ReadUInt32(n);
  if (archive.HasFailed()) return 0;
  if (n > cap) {
    archive.SetFailed();
    return 0;
  }
  return n;
}

// The writer of one network delta: in DM_ASK it only rates the changes, in DM_WRITE it writes
// each item's changed flag and says whether the value follows.
struct DeltaItemWriter {
  BLArchive& archive;
  int mode;
  int level = 0;
  bool written = false;

  bool Item(bool changed, int itemLevel) {
    if (changed) level = std::max(level, itemLevel);
    if (mode != DM_WRITE) return false;
    CountDeltaField(changed);
    archive.WriteBool(changed);
    if (changed) written = true;
    return changed;
  }
};
