#include "game/missions/objective_list.h"

#include "baselib/archive.h"
#include "baselib/console.h"
#include "baselib/stringtable.h"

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

bool EObjectiveList::SerializeTo(BLArchive& archive) const {
  archive.WriteUInt32(static_cast<uint32_t>(mObjectives.size()));
  for (const auto& entry : mObjectives) {
    const EObjective& objective = entry.second;
    archive.WriteString(entry.first);
    archive.WriteBool(objective.solved);
    archive.WriteString(objective.id);
    archive.WriteWString(objective.text);
    archive.WriteString(objective.unsolvedMessage);
    archive.WriteString(objective.solvedMessage);
  }
  return !archive.HasFailed();
}

bool EObjectiveList::SerializeFrom(BLArchive& archive) {
  uint32_t count = 0;
  if (archive.ReadUInt32(count) == 0) return false;
  if (count > static_cast<uint32_t>(archive.GetFileSize() / kSmallestStoredObjective)) {
    BLConsolePrintf("?EObjectiveList::SerializeFrom: %u objectives do not fit the file", count);
    archive.SetFailed();
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    BLString key;
    EObjective objective;
    archive.ReadString(key);
    archive.ReadBool(objective.solved);
    archive.ReadString(objective.id);
    archive.ReadWString(objective.text);
    archive.ReadString(objective.unsolvedMessage);
    archive.ReadString(objective.solvedMessage);
    if (archive.HasFailed()) return false;
    mObjectives.emplace(key, objective);
  }
  return true;
}
