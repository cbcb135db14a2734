// Two tools every mission uses for its own data.
//
// MissionRecord: one description of a mission's saved fields, visited by both the save and the
// load, so that the two orders cannot drift apart. A mission writes one function that names its
// fields in order (record.Int(mStep); record.Bool(mHintPlayed); record.IntVector(mIds); ...) and
// calls it from its SerializeTo and its SerializeFrom after the base record. Reads are bounded:
// a vector count larger than the bytes left, or a float that is not finite, fails the archive.
//
// MissionTuning: a mission's tuning table, (key, member, int or float) rows read in order from
// its tuning file through EMissionInfo. A key missing from an opened file reads as 0; a file that
// cannot be opened keeps every default and prints one "?Mission tuning file %s not found" line.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "baselib/blstring.h"

class BLArchive;
class EMissionInfo;

class MissionRecord {
 public:
  MissionRecord(BLArchive& archive, bool reading) : mArchive(archive), mReading(reading) {}

  bool IsReading() const { return mReading; }
  BLArchive& GetArchive() { return mArchive; }
  // True while every field went through.
  bool IsGood() const;

  void Int(int32_t& value);
  void UInt(uint32_t& value);
  // A 32-bit integer stored with the archive's "long" tag.
  void Long(int32_t& value);
  void Bool(bool& value);
  // A stored float must be finite.
  void Float(float& value);
  void String(BLString& value);
  void WString(BLWString& value);
  // uint32 count, then each element (int32, or one bool each).
  void IntVector(std::vector<int32_t>& values);
  void BoolVector(std::vector<bool>& values);

 private:
  void Scalar(int32_t& value) { Int(value); }
  void Scalar(bool& value) { Bool(value); }
  template <class T>
  void Vector(std::vector<T>& values, int unit, const char* what);

  BLArchive& mArchive;
  bool mReading;
};

struct MissionTuning {
  const char* key;
  int32_t* intValue;
  float* floatValue;

  static MissionTuning Int(const char* key, int32_t& value) { return {key, &value, nullptr}; }
  static MissionTuning Float(const char* key, float& value) { return {key, nullptr, &value}; }
};

// Reads a uint32 count of entries of at least `smallestEntry` bytes each; a count the file cannot
// hold fails the archive with the line "?<reader>: <count> <what> do not fit the file".
bool ReadMissionCount(BLArchive& archive, uint32_t& count, int smallestEntry, const char* reader, const char* what);

// Opens the file (a reader already open is read as it is) and reads the rows in order; false
// (defaults kept, one error line) when the file cannot be opened.
bool ReadMissionTuning(EMissionInfo& info, const char* fileName, std::initializer_list<MissionTuning> table);

// The load of a mission whose own state is one record (a type with Visit(MissionRecord&)): the
// base record and the state are read aside and put in place only once both were read, so that a
// load failing part-way leaves the running mission as it was.
template <class Mission, class State>
bool ReadMissionStateAside(Mission& mission, BLArchive& archive, State& state) {
  typename Mission::BaseRecord base;
  if (!Mission::ReadBaseRecord(archive, base)) return false;
  State loaded;
  MissionRecord record(archive, true);
  loaded.Visit(record);
  if (!record.IsGood()) return false;
  mission.TakeBaseRecord(base);
  state = std::move(loaded);
  return true;
}
