/*
 * Stores conditions in two forms: a versioned stream block for maps and an archive form without
 * version numbers. In both, a record is read into a fresh object and assigned only on success,
 * whereas the list is cleared first and filled as it goes, so a failed list read can leave it
 * partly filled. The stream block runs both groups together and sorts records again by their group
 * field; the archive keeps the groups apart and also carries test outcomes. Each reader must
 * follow its writer's field order exactly.
 */
#include "game/actors/conditions.h"

#include "baselib/archive.h"
#include "baselib/console.h"
#include "baselib/file.h"
#include "baselib/mapstream.h"
#include "engine/profiling.h"
#include "game/actors/stream_bytes.h"
#include "game/scene/record_versions.h"

// ---------------------------------------------------------------------------------------------
// One record

bool Condition::WriteToStream(BLFile* file) const {
  const uint8_t extraFlag = mExtraFlag ? 1 : 0;
  // The chain stops at the first failed write and fixes the field order. The unmet flag is left
  // out, so a record read from a map starts with it false.
  return WriteStreamUInt32(file, RecordVersion::kCondition) && WriteStreamString(file, mName) &&
         WriteStreamInt32(file, mOperator) && WriteStreamWString(file, mSubject) &&
         WriteStreamInt32(file, mSubjectKind) && WriteStreamInt32(file, mReference) &&
         WriteStreamInt32(file, mGroup) && WriteStreamString(file, mExtraText) &&
         WriteStreamBytes(file, &extraFlag, 1);
}

bool Condition::ReadFromStream(BLFile* file) {
  uint32_t version = 0;
  if (!ReadStreamUInt32(file, version) || version > RecordVersion::kCondition) return false;
  // Read into a fresh record (the defaults of what older versions lack), kept only when whole.
  Condition read;
  uint8_t extraFlag = 0;
  // Here a version too old for the field makes the test true, which skips the read and keeps ok
  // set. A version 257 record, for example, has a group but no name.
  bool ok = version < kNameVersion || ReadStreamString(file, read.mName);
  ok = ok && ReadStreamInt32(file, read.mOperator);
  if (ok && version >= kWideSubjectVersion) {
    ok = ReadStreamWString(file, read.mSubject);
  } else if (ok) {
    // Records before version 260 hold the subject as a narrow string, which has to be widened to
    // fit the field.
    BLString narrow;
    ok = ReadStreamString(file, narrow);
    read.mSubject = narrow.ToWide();
  }
  ok = ok && ReadStreamInt32(file, read.mSubjectKind) && ReadStreamInt32(file, read.mReference);
  // Without a stored group the record keeps the default, all-of, and Add files it there.
  if (ok && version >= kGroupVersion) ok = ReadStreamInt32(file, read.mGroup);
  if (ok && version >= kExtraVersion) ok = ReadStreamString(file, read.mExtraText) && ReadStreamBytes(file, &extraFlag, 1);
  if (!ok) return false;
  read.mExtraFlag = extraFlag != 0;
  *this = read;
  return true;
}

// No version goes in with the record, so a field added or moved here needs the same change in
// SerializeFrom.
bool Condition::SerializeTo(BLArchive& archive) {
  archive.WriteString(mName);
  archive.WriteInt32(mOperator);
  archive.WriteWString(mSubject);
  archive.WriteInt32(mSubjectKind);
  archive.WriteInt32(mReference);
  archive.WriteInt32(mGroup);
  archive.WriteString(mExtraText);
  archive.WriteBool(mUnmet);
  archive.WriteBool(mExtraFlag);
  return !archive.HasFailed();
}

bool Condition::SerializeFrom(BLArchive& archive) {
  Condition read;
  archive.ReadString(read.mName);
  archive.ReadInt32(read.mOperator);
  archive.ReadWString(read.mSubject);
  archive.ReadInt32(read.mSubjectKind);
  archive.ReadInt32(read.mReference);
  archive.ReadInt32(read.mGroup);
  archive.ReadString(read.mExtraText);
  archive.ReadBool(read.mUnmet);
  archive.ReadBool(read.mExtraFlag);
  // The single reads are not checked; the archive's failure state covers them all before anything
  // is assigned.
  if (archive.HasFailed()) return false;
  *this = read;
  return true;
}

// ---------------------------------------------------------------------------------------------
// The list

void Conditions::Clear() {
  // Only the records go; the two group results keep their values.
  mAllOf.clear();
  mAnyOf.clear();
}

// Takes ownership and ignores null. Only the any-of value selects that group: any other number,
// such as 2, lands in all-of.
void Conditions::Add(std::unique_ptr<Condition> condition) {
  if (condition == nullptr) return;
  (condition->mGroup != Condition::kAnyOf ? mAllOf : mAnyOf).push_back(std::move(condition));
}

bool Conditions::WriteToStream(BLFile* file) const {
  if (!WriteStreamUInt32(file, RecordVersion::kConditionList)) return false;
  // One count covers both groups: 2 any-of and 3 all-of records are written as 5, and the reader
  // separates them through Add.
  if (!WriteStreamUInt32(file, static_cast<uint32_t>(mAnyOf.size() + mAllOf.size()))) return false;
  for (const auto& condition : mAnyOf)
    if (!condition->WriteToStream(file)) return false;
  for (const auto& condition : mAllOf)
    if (!condition->WriteToStream(file)) return false;
  return true;
}

bool Conditions::ReadFromStream(BLFile* file) {
  eng::ProfileScope scope("Conditions");
  // Clearing comes before the version check, so a refused block leaves an empty list, not the
  // previous one.
  Clear();
  uint32_t version = 0, count = 0;
  if (!ReadStreamUInt32(file, version) || version > RecordVersion::kConditionList) return false;
  if (!ReadStreamUInt32(file, count)) return false;
  // A count the rest of the block cannot hold fails before any record is made.
  const int64_t left = static_cast<int64_t>(file->GetSize()) - file->GetPosition();
  // The 64-bit product cannot overflow for any 32-bit count. With 100 bytes left, 4 records (84
  // bytes) pass and 5 (105 bytes) are refused.
  if (static_cast<int64_t>(count) * kLeastRecordBytes > left) return false;
  for (uint32_t i = 0; i < count; ++i) {
    auto condition = std::make_unique<Condition>();
    if (!condition->ReadFromStream(file)) return false;
    Add(std::move(condition));
  }
  return true;
}

bool Conditions::ReadMapBlock(BLFile* file, uint32_t mapVersion) {
  Clear();
  // Older maps succeed with an empty list, and nothing is read from the file.
  if (mapVersion < kFirstMapVersion) return true;
  if (ReadFromStream(file)) return true;
  BLConsolePrintf("?Load conditions failed");
  return false;
}

bool Conditions::SerializeTo(BLArchive& archive) {
  archive.WriteUInt32(static_cast<uint32_t>(mAnyOf.size()));
  for (const auto& condition : mAnyOf)
    if (!condition->SerializeTo(archive)) return false;
  archive.WriteUInt32(static_cast<uint32_t>(mAllOf.size()));
  for (const auto& condition : mAllOf)
    if (!condition->SerializeTo(archive)) return false;
  archive.WriteBool(mAllOfResult);
  archive.WriteBool(mAnyOfResult);
  return !archive.HasFailed();
}

bool Conditions::SerializeFrom(BLArchive& archive) {
  Clear();
  // Each group's records go back into that group, whatever their group fields say.
  for (auto* group : {&mAnyOf, &mAllOf}) {
    uint32_t count = 0;
    archive.ReadUInt32(count);
    // Checked before the loop, so that a count from a failed read never drives it.
    if (archive.HasFailed()) return false;
    // Each record takes bytes of its own, so a damaged count ends at the archive's end.
    for (uint32_t i = 0; i < count; ++i) {
      auto condition = std::make_unique<Condition>();
      if (!condition->SerializeFrom(archive)) return false;
      group->push_back(std::move(condition));
    }
  }
  // Read into locals so that a failure here leaves the old results in place, although the groups
  // have been replaced by then.
  bool allOf = false, anyOf = false;
  archive.ReadBool(allOf);
  archive.ReadBool(anyOf);
  if (archive.HasFailed()) return false;
  mAllOfResult = allOf;
  mAnyOfResult = anyOf;
  return true;
}
