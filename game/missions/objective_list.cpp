/*
 * The map holds plain pointers, and this code deletes each objective itself before its node goes.
 * Setters look an objective up by id, change it and, for the counts, rebuild its text; a change of
 * the solved flag passes a message name on to the supervisor. During a walk a node can outlast its
 * objective, so loops that read an objective test for null first. A load fills local copies and
 * enters an objective only once its whole record has been read.
 */
#include "game/missions/objective_list.h"

#include "baselib/archive.h"
#include "baselib/stringtable.h"
#include "game/missions/mission_record.h"
#include "game/missions/supervisor.h"

namespace {

BLWString ObjectiveTextOf(const BLString& id) {
  if (const BLStringTable* table = BLStringTable::GetInstance()) return table->Lookup(id.GetText());
  return BLWString(id.GetText());
}

// The smallest stored objective: the key's count, the solved flag and four empty texts.
constexpr int kSmallestStoredObjective = 4 + 1 + 4 * 4;

// An objective without a message name stays silent, and without a supervisor instance the message
// is dropped, not kept for later.
void QueueObjectiveMessage(const BLString& name) {
  if (name.IsEmpty()) return;
  if (ESupervisor* supervisor = ESupervisor::Get()) supervisor->QueueMessage(BLWString(name.GetText()));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// EObjective
// ---------------------------------------------------------------------------------------------

EObjective::EObjective(const char* objectiveId) : id(objectiveId != nullptr ? objectiveId : "") {
  text = ObjectiveTextOf(id);
}

// Copies the text character by character and never hands it to a formatter. With the counts 2 and
// 5, "%d of %i, %d%" gives "2 of 5, %d%": the third "%d" finds `filled` at 2 and is copied as it
// stands.
BLWString FormatObjectiveText(const BLWString& text, int32_t first, int32_t second) {
  const char16_t* p = text.GetText();
  BLWString out;
  int filled = 0;
  while (p != nullptr && *p != 0) {
    // At the last character p[1] is the terminator, so a closing '%' falls through to the plain
    // copy.
    if (p[0] == u'%' && (p[1] == u'd' || p[1] == u'i') && filled < 2) {
      out += BLWString(BLString::FromFormat("%d", static_cast<int>(filled == 0 ? first : second)).GetText());
      ++filled;
      p += 2;
      continue;
    }
    const char16_t one[2] = {*p, 0};
    out += one;
    ++p;
  }
  return out;
}

// Starts again from the table's text, because `text` has already lost the placeholders that an
// earlier call filled.
void EObjective::UpdateText() { text = FormatObjectiveText(ObjectiveTextOf(id), current, target); }

void EObjective::SetSolved(bool flag) {
  if (flag == solved) return;
  solved = flag;
  // `solved` is the new state here, so it picks the message of the state just entered.
  QueueObjectiveMessage(solved ? solvedMessage : unsolvedMessage);
}

void EObjective::SetUnsolvedMessage(const char* name) { unsolvedMessage = name != nullptr ? name : ""; }

void EObjective::SetSolvedMessage(const char* name) { solvedMessage = name != nullptr ? name : ""; }

namespace {

// One objective's stored fields, for the save and the load alike.
struct ObjectiveStoredFields {
  bool solved = false;
  BLString id;
  BLWString text;
  BLString unsolvedMessage;
  BLString solvedMessage;

  // The order of these calls is the stored layout for both directions; changing it on its own
  // makes existing saves read wrongly.
  void Visit(MissionRecord& record) {
    record.Bool(solved);
    record.String(id);
    record.WString(text);
    record.String(unsolvedMessage);
    record.String(solvedMessage);
  }
};

}  // namespace

bool EObjective::SerializeTo(BLArchive& archive) const {
  // Filled by position, so this order must match the member order of ObjectiveStoredFields.
  ObjectiveStoredFields fields{solved, id, text, unsolvedMessage, solvedMessage};
  MissionRecord record(archive, false);
  fields.Visit(record);
  return record.IsGood();
}

bool EObjective::SerializeFrom(BLArchive& archive) {
  ObjectiveStoredFields fields;
  MissionRecord record(archive, true);
  fields.Visit(record);
  // Up to here only the local copy was written, which keeps the objective unchanged when the read
  // fails.
  if (!record.IsGood()) return false;
  solved = fields.solved;
  id = fields.id;
  // The text comes back as last shown; the counts are not touched, and the next UpdateText
  // rebuilds the text from whatever they hold then.
  text = fields.text;
  unsolvedMessage = fields.unsolvedMessage;
  solvedMessage = fields.solvedMessage;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EObjectiveList
// ---------------------------------------------------------------------------------------------

EObjectiveList::~EObjectiveList() { Clear(); }

// Const because only the map is read; the objective behind the pointer can still be changed. Null
// stands both for an unknown id and for a node whose objective is gone.
EObjective* EObjectiveList::FindMutable(const char* id) const {
  if (id == nullptr) return nullptr;
  EObjective* const* found = mObjectives.FindValue(BLString(id));
  return found != nullptr ? *found : nullptr;
}

const EObjective* EObjectiveList::Find(const char* id) const { return FindMutable(id); }

EObjective* EObjectiveList::Add(const char* id) {
  if (id == nullptr || FindMutable(id) != nullptr) return nullptr;
  auto* objective = new EObjective(id);
  // The map owns the objective only once Insert has succeeded, so a throw must delete it here or
  // it would leak.
  try {
    mObjectives.Insert(objective->id, objective);
  } catch (...) {
    delete objective;
    throw;
  }
  return objective;
}

EObjective* EObjectiveList::AddWithCounts(const char* id, int32_t current, int32_t target) {
  EObjective* objective = Add(id);
  if (objective == nullptr) return nullptr;
  objective->current = current;
  objective->target = target;
  objective->UpdateText();
  return objective;
}

void EObjectiveList::Remove(const char* id) {
  if (id == nullptr) return;
  auto* node = mObjectives.Find(BLString(id));
  if (node == nullptr) return;
  // Deleted and nulled before RemoveNode, since during a walk the node stays in place and must not
  // keep a dangling pointer.
  delete node->mValue;
  node->mValue = nullptr;
  mObjectives.RemoveNode(node);
}

// Like the setters after it, this ignores an id that is not listed.
void EObjectiveList::SetSolved(const char* id, bool solved) {
  if (EObjective* objective = FindMutable(id)) objective->SetSolved(solved);
}

void EObjectiveList::SetCurrent(const char* id, int32_t count) {
  if (EObjective* objective = FindMutable(id)) {
    objective->current = count;
    objective->UpdateText();
  }
}

void EObjectiveList::SetTarget(const char* id, int32_t count) {
  if (EObjective* objective = FindMutable(id)) {
    objective->target = count;
    objective->UpdateText();
  }
}

void EObjectiveList::SetSolvedMessage(const char* id, const char* name) {
  if (EObjective* objective = FindMutable(id)) objective->SetSolvedMessage(name);
}

void EObjectiveList::SetUnsolvedMessage(const char* id, const char* name) {
  if (EObjective* objective = FindMutable(id)) objective->SetUnsolvedMessage(name);
}

bool EObjectiveList::IsSolved(const char* id) const {
  const EObjective* objective = Find(id);
  return objective == nullptr || objective->solved;
}

bool EObjectiveList::AllSolved() const {
  for (auto* node = mObjectives.First(); node != nullptr; node = mObjectives.Next(node)) {
    if (node->mValue != nullptr && !node->mValue->solved) return false;
  }
  return true;
}

void EObjectiveList::Clear() {
  if (mObjectives.GetIterationDepth() > 0) {
    // Inside a walk every node stays, marked, until the walk ends.
    for (auto* node = mObjectives.First(); node != nullptr;) {
      // Taken before the removal, so that the step does not start from a removed node.
      auto* next = mObjectives.Next(node);
      delete node->mValue;
      node->mValue = nullptr;
      mObjectives.RemoveNode(node);
      node = next;
    }
    return;
  }
  // Outside a walk the nodes can go at once, but the objectives must be deleted first, while the
  // map still leads to them.
  for (auto* node = mObjectives.First(); node != nullptr; node = mObjectives.Next(node)) {
    delete node->mValue;
    node->mValue = nullptr;
  }
  mObjectives.Clear();
}

void EObjectiveList::ForEach(Visitor& visitor) {
  // While this is set, removed nodes are only marked, so `node` is still good for Next after the
  // visitor removes the objective it was given.
  mObjectives.SetIterating(true);
  try {
    for (auto* node = mObjectives.First(); node != nullptr; node = mObjectives.Next(node)) {
      if (node->mValue != nullptr && !visitor.Visit(*node->mValue)) break;
    }
  } catch (...) {
    // Reset on this path too, or the map would treat later removals as made inside a walk.
    mObjectives.SetIterating(false);
    throw;
  }
  mObjectives.SetIterating(false);
}

bool EObjectiveList::SerializeTo(BLArchive& archive) const {
  archive.WriteUInt32(static_cast<uint32_t>(mObjectives.GetCount()));
  for (auto* node = mObjectives.First(); node != nullptr; node = mObjectives.Next(node)) {
    archive.WriteString(node->mKey);
    // A node without an objective has no record to write, so it fails the save.
    if (node->mValue == nullptr || !node->mValue->SerializeTo(archive)) return false;
  }
  return !archive.HasFailed();
}

// A failed read keeps the objectives entered before the failure. Reading into a separate list and
// calling TakeFrom on success avoids a half-filled one.
bool EObjectiveList::SerializeFrom(BLArchive& archive) {
  uint32_t count = 0;
  if (!ReadMissionCount(archive, count, kSmallestStoredObjective, "EObjectiveList::SerializeFrom", "objectives")) {
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    BLString key;
    MissionRecord keyRecord(archive, true);
    keyRecord.String(key);
    if (!keyRecord.IsGood()) return false;
    auto* objective = new EObjective(key.GetText());
    // Read before the duplicate test, because a duplicate's record must be consumed too for the
    // archive to stand at the next key.
    if (!objective->SerializeFrom(archive)) {
      delete objective;
      return false;
    }
    // A duplicate id from the file is destroyed; the first one stays.
    if (FindMutable(key.GetText()) != nullptr) {
      delete objective;
      continue;
    }
    try {
      mObjectives.Insert(key, objective);
    } catch (...) {
      delete objective;
      throw;
    }
  }
  return true;
}

void EObjectiveList::TakeFrom(EObjectiveList& other) {
  for (auto* node = other.mObjectives.First(); node != nullptr; node = other.mObjectives.Next(node)) {
    // A skipped objective still belongs to `other`, whose Clear below deletes it.
    if (node->mValue == nullptr || FindMutable(node->mKey.GetText()) != nullptr) continue;
    // The pointer in `other` is nulled only after the insert, so a throw here leaves the objective
    // with its old owner.
    mObjectives.Insert(node->mKey, node->mValue);
    // Owned here from now on.
    node->mValue = nullptr;
  }
  other.Clear();
}
