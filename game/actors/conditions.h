// Map conditions: named tests on a mission counter or on a flag of the triggers of a name,
// sorted into an all-of group and an any-of group. A map file carries them in a block after its
// scene block and a savegame in its archive; the one `Conditions` list holds them for the whole
// program. The list is carried data: loading a map replaces it, saving writes it unchanged.
// Nothing here evaluates the tests.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "baselib/blstring.h"
#include "baselib/singleton.h"
#include "game/scene/serializable.h"

class BLArchive;
class BLFile;

class Condition : public ESerializable {
 public:
  // Operators, left operand on the left, the reference value on the right.
  static constexpr int32_t kAlwaysMet = 0;  // the unmet flag stays false
  static constexpr int32_t kNeverMet = 5;   // the unmet flag becomes true
  // Subject kinds.
  static constexpr int32_t kMissionCounter = 0;
  static constexpr int32_t kTriggers = 1;
  // Groups.
  static constexpr int32_t kAnyOf = 0;
  static constexpr int32_t kAllOf = 1;
  // The map-record versions that added the group, the name, the extra fields and the wide subject.
  static constexpr uint32_t kGroupVersion = 257;
  static constexpr uint32_t kNameVersion = 258;
  static constexpr uint32_t kExtraVersion = 259;
  static constexpr uint32_t kWideSubjectVersion = 260;

  // The archive form: name, operator, subject, subject kind, reference value, group, extra text,
  // unmet flag, extra flag.
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // One record of the map block; a version above 260 or a short record fails and changes nothing.
  bool WriteToStream(BLFile* file) const;
  bool ReadFromStream(BLFile* file);

  BLString mName;
  int32_t mOperator = 0;
  BLWString mSubject;  // the counter's name (kind 0) or the triggers' name (kind 1)
  int32_t mSubjectKind = kMissionCounter;
  int32_t mReference = 0;
  int32_t mGroup = kAllOf;
  bool mUnmet = false;  // the last test's negated outcome
  bool mExtraFlag = false;
  BLString mExtraText;
};

class Conditions : public ESerializable, public BLSingleton<Conditions> {
 public:
  // The map versions from which a map file carries the block.
  static constexpr uint32_t kFirstMapVersion = 258;
  // The least bytes of one stored record (version, operator, an empty narrow subject, subject
  // kind, reference value).
  static constexpr int kLeastRecordBytes = 21;

  Conditions() = default;
  ~Conditions() override = default;
  Conditions(const Conditions&) = delete;
  Conditions& operator=(const Conditions&) = delete;

  // Deletes every record of both groups.
  void Clear();

  // The map-file block: version 256, the count, the any-of records, then the all-of records.
  bool WriteToStream(BLFile* file) const;
  // Clears first, then reads; a block version above 256, a count the bytes left cannot hold or a
  // failing record fails (the records read before it stay).
  bool ReadFromStream(BLFile* file);

  // What the map file's reader and writer call. Every map load starts from an empty list,
  // whatever its version; only maps from version 258 on carry the block ("?Load conditions
  // failed" when it cannot be read).
  bool ReadMapBlock(BLFile* file, uint32_t mapVersion);
  bool WriteMapBlock(BLFile* file) const { return WriteToStream(file); }

  // The archive form: the any-of count and records, the all-of count and records, the all-of
  // result, the any-of result.
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  const std::vector<std::unique_ptr<Condition>>& GetAllOf() const { return mAllOf; }
  const std::vector<std::unique_ptr<Condition>>& GetAnyOf() const { return mAnyOf; }
  // Appends the record to the group its group field names.
  void Add(std::unique_ptr<Condition> condition);

  bool mAnyOfResult = false;
  bool mAllOfResult = false;

 private:
  std::vector<std::unique_ptr<Condition>> mAllOf;
  std::vector<std::unique_ptr<Condition>> mAnyOf;
};
