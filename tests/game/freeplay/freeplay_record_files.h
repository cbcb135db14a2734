// The freeplay controller's record written to and read from a file, as a savegame's body holds
// it, for the freeplay tests' save, load and damaged-record cases.
#pragma once

#include <cstddef>
#include <string>

#include "baselib/archive.h"
#include "baselib/filesystem.h"
#include "game/freeplay/events/freeplay_event.h"
#include "game/freeplay/freeplay.h"

namespace freeplaytest {

// The archive version the freeplay tests write and read.
inline constexpr int kFreeplayRecordVersion = 293;

// Writes the controller's record to a file; false when the file or the record fails.
inline bool SaveFreeplayRecord(EFreeplay& freeplay, const std::string& file) {
  BLArchive out;
  if (!out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE)) return false;
  out.SetVersion(kFreeplayRecordVersion);
  const bool saved = freeplay.SerializeTo(out);
  return out.Close() && saved;
}

// Reads the controller's record from a file; false when the file or the record fails.
inline bool LoadFreeplayRecord(EFreeplay& freeplay, const std::string& file) {
  BLArchive in;
  if (!in.OpenRead(file.c_str(), nullptr, nullptr, BLFM_READ, false)) return false;
  in.SetVersion(kFreeplayRecordVersion);
  return freeplay.SerializeFrom(in);
}

// Where the record's blocks begin: the marker block after the base record, the observer block
// after the marker block and the roster's records. Written to `file` to be measured.
inline size_t MarkerBlockOffset(EFreeplay& freeplay, const std::string& file) {
  BLArchive out;
  if (!out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE)) return 0;
  out.SetVersion(kFreeplayRecordVersion);
  freeplay.EMission::SerializeTo(out);
  out.Close();
  BLArchive in;
  if (!in.OpenRead(file.c_str(), nullptr, nullptr, BLFM_READ, false)) return 0;
  return static_cast<size_t>(in.GetFileSize());
}

inline size_t ObserverBlockOffset(EFreeplay& freeplay, const std::string& file) {
  BLArchive out;
  if (!out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE)) return 0;
  out.SetVersion(kFreeplayRecordVersion);
  freeplay.EMission::SerializeTo(out);
  freeplay.GetDestructionMarkers().SerializeTo(out);
  out.WriteInt32(freeplay.GetEventCount());
  for (int32_t i = 0; i < freeplay.GetEventCount(); ++i) freeplay.GetEvent(i)->SerializeTo(out);
  out.Close();
  BLArchive in;
  if (!in.OpenRead(file.c_str(), nullptr, nullptr, BLFM_READ, false)) return 0;
  return static_cast<size_t>(in.GetFileSize());
}

}  // namespace freeplaytest
