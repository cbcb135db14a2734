#include "game/missions/objective_list.h"

#include "baselib/archive.h"
#include "baselib/stringtable.h"
#include "game/missions/mission_record.h"

namespace {

BLWString ObjectiveTextOf(const char* id) {
  if (const BLStringTable* table = BLStringTable::GetInstance()) return table->Lookup(id);
  return BLWString(id);
}

// The smallest stored objective: the key's count, the solved flag and four empty texts.
constexpr int kSmallestStoredObjective = 4 + 1 + 4 * 4;

}  // namespace

void EObjectiveList::Add(const char* id) {
  if (id == nullptr || mObjectives.count(BLString(id)) != 0) return;
  EObjective objective;
  objective.id = id;
  objective.text = ObjectiveTextOf(id);
  mObjectives.emplace(objective.id, objective);
}

void EObjectiveList::Remove(const char* id) {
  if (id != nullptr) mObjectives.erase(BLString(id));
}

void EObjectiveList::SetSolved(const char* id, bool solved) {
  if (id == nullptr) return;
  auto found = mObjectives.find(BLString(id));
  if (found != mObjectives.end()) found->second.solved = solved;
}

bool EObjectiveList::IsSolved(const char* id) const {
  const EObjective* objective = Find(id);
  return objective == nullptr || objective->solved;
}

bool EObjectiveList::AllSolved() const {
  for (const auto& entry : mObjectives) {
    if (!entry.second.solved) return false;
  }
  return true;
}

const EObjective* EObjectiveList::Find(const char* id) const {
  if (id == nullptr) return nullptr;
  auto found = mObjectives.find(BLString(id));
  return found != mObjectives.end() ? &found->second : nullptr;
}

namespace {

// One objective's record, for the save and the load alike.
void VisitObjectiveRecord(MissionRecord& record, EObjective& objective) {
  record.Bool(objective.solved);
  record.String(objective.id);
  record.WString(objective.text);
  record.String(objective.unsolvedMessage);
  record.String(objective.solvedMessage);
}

}  // namespace

bool EObjectiveList::SerializeTo(BLArchive& archive) const {
  archive.WriteUInt32(static_cast<uint32_t>(mObjectives.size()));
  MissionRecord record(archive, false);
  for (const auto& entry : mObjectives) {
    BLString key = entry.first;
    EObjective objective = entry.second;
    record.String(key);
    VisitObjectiveRecord(record, objective);
  }
  return record.IsGood();
}

bool EObjectiveList::SerializeFrom(BLArchive& archive) {
  uint32_t count = 0;
  if (!ReadMissionCount(archive, count, kSmallestStoredObjective, "EObjectiveList::SerializeFrom", "objectives")) {
    return false;
  }
  MissionRecord record(archive, true);
  for (uint32_t i = 0; i < count; ++i) {
    BLString key;
    EObjective objective;
    record.String(key);
    VisitObjectiveRecord(record, objective);
    if (!record.IsGood()) return false;
    mObjectives.emplace(key, objective);
  }
  return true;
}
