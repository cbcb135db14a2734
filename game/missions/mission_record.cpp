/*
 * Moves mission fields between variables and an archive in either direction, with the reading flag
 * choosing the side, so one list of calls serves both save and load. Float and string reads go
 * through a local and reach the caller's variable only when they succeeded. Vectors store a count
 * and then pass each element through the scalar calls; on load the count is tested before memory
 * is reserved for it.
 */
#include "game/missions/mission_record.h"

#include <cmath>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "game/missions/mission_info.h"

bool MissionRecord::IsGood() const { return !mArchive.HasFailed(); }

void MissionRecord::Int(int32_t& value) {
  if (mReading) {
    mArchive.ReadInt32(value);
  } else {
    mArchive.WriteInt32(value);
  }
}

void MissionRecord::UInt(uint32_t& value) {
  if (mReading) {
    mArchive.ReadUInt32(value);
  } else {
    mArchive.WriteUInt32(value);
  }
}

void MissionRecord::Long(int32_t& value) {
  if (mReading) {
    mArchive.ReadLong(value);
  } else {
    mArchive.WriteLong(value);
  }
}

void MissionRecord::Bool(bool& value) {
  if (mReading) {
    mArchive.ReadBool(value);
  } else {
    mArchive.WriteBool(value);
  }
}

void MissionRecord::Float(float& value) {
  if (!mReading) {
    mArchive.WriteFloat(value);
    return;
  }
  float read = 0.0f;
  if (mArchive.ReadFloat(read) == 0) return;
  // A NaN compares false with everything and would slip through later range tests, so it fails the
  // archive here and IsGood then reports the whole record as bad.
  if (!std::isfinite(read)) {
    BLConsolePrintf("?Mission record: a stored value is not a finite number");
    mArchive.SetFailed();
    return;
  }
  value = read;
}

void MissionRecord::String(BLString& value) {
  if (!mReading) {
    mArchive.WriteString(value);
    return;
  }
  BLString read;
  mArchive.ReadString(read);
  if (!mArchive.HasFailed()) value = read;
}

void MissionRecord::WString(BLWString& value) {
  if (!mReading) {
    mArchive.WriteWString(value);
    return;
  }
  BLWString read;
  mArchive.ReadWString(read);
  if (!mArchive.HasFailed()) value = read;
}

bool ReadMissionCount(BLArchive& archive, uint32_t& count, int smallestEntry, const char* reader, const char* what) {
  if (archive.ReadUInt32(count) == 0) return false;
  // Dividing avoids the overflow that count * smallestEntry could have. With GetFileSize() at 100
  // and 4-byte entries, a count of 25 passes and 26 fails. smallestEntry must not be 0.
  if (count > static_cast<uint32_t>(archive.GetFileSize() / smallestEntry)) {
    BLConsolePrintf("?%s: %u %s do not fit the file", reader, count, what);
    archive.SetFailed();
    return false;
  }
  return true;
}

template <class T>
void MissionRecord::Vector(std::vector<T>& values, int unit, const char* what) {
  if (!mReading) {
    mArchive.WriteUInt32(static_cast<uint32_t>(values.size()));
    // Scalar takes a plain reference, which neither a const element nor the proxy of a
    // vector<bool> can bind to, hence the copy.
    for (T value : values) Scalar(value);
    return;
  }
  values.clear();
  uint32_t count = 0;
  if (!ReadMissionCount(mArchive, count, unit, "Mission record", what)) return;
  values.reserve(count);
  // The failure test runs before each element, so a damaged record ends the loop early and leaves
  // the vector partly filled; check IsGood before using it.
  for (uint32_t i = 0; i < count && !mArchive.HasFailed(); ++i) {
    T value{};
    Scalar(value);
    values.push_back(value);
  }
}

void MissionRecord::IntVector(std::vector<int32_t>& values) { Vector(values, 4, "numbers"); }

void MissionRecord::BoolVector(std::vector<bool>& values) { Vector(values, 1, "flags"); }

bool ReadMissionTuning(EMissionInfo& info, const char* fileName, std::initializer_list<MissionTuning> table) {
  if (!info.IsOpen() && !info.Open(fileName)) {
    BLConsolePrintf("?Mission tuning file %s not found", fileName != nullptr ? fileName : "");
    return false;
  }
  for (const MissionTuning& row : table) {
    if (row.intValue != nullptr) *row.intValue = info.GetInt(row.key);
    if (row.floatValue != nullptr) *row.floatValue = info.GetFloat(row.key);
  }
  return true;
}
