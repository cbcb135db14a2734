/*
 * Hands each mission hook to the observers it concerns and keeps the list intact while they run. A
 * hook works out the identifiers of the acting object and the target, and Walk then visits the
 * entries that pass its filter until one gives a deciding answer. Observers may add or remove
 * others from inside a call: mWalkDepth counts the running walks, removals only mark entries
 * meanwhile, and Purge deletes them when the outermost walk ends. Saving writes the live entries;
 * loading rebuilds them through the creator table.
 */
#include "game/freeplay/freeplay_observers.h"

#include <cstring>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "game/actions/action.h"
#include "game/freeplay/freeplay_observer.h"
#include "game/objects/generic_object.h"
#include "game/scene/escene.h"

namespace {

// The smallest stored observer: its type number, then the base record's type and watched object.
constexpr int64_t kFreeplayObserverMinBytes = 3 * 4;

// The comparison is exact and case-sensitive; a null class name matches nothing.
bool FreeplayIsAction(const char* className, const char* name) {
  return className != nullptr && std::strcmp(className, name) == 0;
}

// A null object gives -1. Hears keeps observers watching -1 out of the walks, so a hook without an
// object matches none of them by identifier.
int32_t FreeplayObjectId(const EGenericObject* object) { return object != nullptr ? object->GetId() : -1; }

// The object the observer's watched person is linked to: the person it is linked with, else the
// enterable house it stands in (-1 none).
int32_t FreeplayWatchedPartnerId(const EFreeplayObserver& observer) {
  const EGenericObject* watched = observer.GetWatchedObject();
  if (watched == nullptr) return -1;
  if (watched->GetPartnerId() != -1) return watched->GetPartnerId();
  return FreeplayObjectId(watched->GetOpenHouse());
}

// Whether an action end of the class, by the owner on the target, concerns the observer.
bool FreeplayHearsActionEnd(const EFreeplayObserver& observer, const char* className, int32_t ownerId,
                            int32_t targetId) {
  // The tests run from wide to narrow: types that hear every end, then the acting object's own
  // observers, then rules by action class. A class without a rule is not heard.
  const int32_t type = observer.GetType();
  const int32_t watched = observer.GetWatchedId();
  if (type == EFreeplayObserver::kTypeRailway || type == EFreeplayObserver::kTypeTumbledTree ||
      type == EFreeplayObserver::kTypeCarAccident || type == EFreeplayObserver::kTypeMeteorShower)
    return true;
  if (ownerId == watched) return true;
  // These two classes reach observers of any type, whoever acts and whatever the target is.
  if (FreeplayIsAction(className, "EActionUse") || FreeplayIsAction(className, "EActionCheckVictim")) return true;
  if (FreeplayIsAction(className, "EActionNegotiate")) {
    if (targetId == watched) return true;
    if (type == EFreeplayObserver::kTypeHostageTaking && targetId == observer.GetNegotiationPersonId()) return true;
    if (type == EFreeplayObserver::kTypeSuicideWindow && targetId == FreeplayWatchedPartnerId(observer)) return true;
    // A negotiation that matched no target above still reaches these two types, since they are not
    // bound to one person.
    return type == EFreeplayObserver::kTypePunchFest || type == EFreeplayObserver::kTypeDemonstration;
  }
  if (FreeplayIsAction(className, "EActionFightPerson")) return type == EFreeplayObserver::kTypePunchFest;
  if (FreeplayIsAction(className, "EActionUseEquipment"))
    return type == EFreeplayObserver::kTypeSuicideWindow && targetId == FreeplayWatchedPartnerId(observer);
  if (FreeplayIsAction(className, "EActionUnlinkPerson")) return targetId == watched;
  // A helicopter following an escaped prisoner.
  if (FreeplayIsAction(className, "EActionHeliFollow"))
    return type == EFreeplayObserver::kTypeJailbreak && targetId == watched;
  return false;
}

// Whether an action start concerns the observer.
bool FreeplayHearsActionStart(const EFreeplayObserver& observer, const char* className, int32_t ownerId,
                              int32_t targetId, bool tutorial) {
  // Narrower than the rule for ends: a negotiation or an arrest counts only when its target is the
  // watched object itself, with no look at partners or hostages.
  const int32_t watched = observer.GetWatchedId();
  if (observer.GetType() == EFreeplayObserver::kTypeRailway || ownerId == watched) return true;
  if (FreeplayIsAction(className, "EActionUse")) return true;
  if (FreeplayIsAction(className, "EActionNegotiate") || FreeplayIsAction(className, "EActionArrest"))
    return targetId == watched;
  if (FreeplayIsAction(className, "EActionHeliFollow"))
    return observer.GetType() == EFreeplayObserver::kTypeJailbreak && targetId == watched;
  return tutorial && FreeplayIsAction(className, "EActionMove");
}

int32_t FreeplayOwnerId(const EActionInfo* info) { return info != nullptr ? FreeplayObjectId(info->owner) : -1; }

// The target in slot 1: an object, or the identifier most actions report it by (a negotiation,
// an arrest, a use of equipment, an unlinking); -1 when the slot is empty.
int32_t FreeplayTargetId(const EActionInfo* info) {
  // The slot is tested for emptiness first, then for an object, and only then read as a number.
  if (info == nullptr || info->IsEmpty(1)) return -1;
  if (const EGenericObject* object = info->GetObject(1)) return object->GetId();
  return info->GetInt(1);
}

}  // namespace

// Follows the same order as FreeplayTargetId, but looks a bare identifier up in the scene, so it
// can give null where that function still gives a number.
EGenericObject* FreeplayTargetObject(const EActionInfo* info) {
  if (info == nullptr || info->IsEmpty(1)) return nullptr;
  if (EGenericObject* object = info->GetObject(1)) return object;
  return EScene::Get() != nullptr ? EScene::Get()->FindGenericObject(info->GetInt(1)) : nullptr;
}

EFreeplayObservers::~EFreeplayObservers() { Clear(); }

void EFreeplayObservers::Add(EFreeplayObserver* observer) {
  if (observer != nullptr) mEntries.push_back(Entry{observer, false});
}

bool EFreeplayObservers::HasType(int32_t type) const { return FindByType(type) != nullptr; }

// Entries marked as removed are skipped, so a type dropped during a walk is reported as gone
// although its observer is not deleted yet.
EFreeplayObserver* EFreeplayObservers::FindByType(int32_t type) const {
  for (const Entry& entry : mEntries) {
    if (!entry.removed && entry.observer->GetType() == type) return entry.observer;
  }
  return nullptr;
}

// With n = 1 and observers of the type watching 12, -1 and 30, the first counts as 0, the second
// is passed over and the third is returned. A negative n finds nothing.
EFreeplayObserver* EFreeplayObservers::FindWatchingByType(int32_t type, int32_t n) const {
  int32_t seen = 0;
  for (const Entry& entry : mEntries) {
    if (entry.removed || entry.observer->GetType() != type || entry.observer->GetWatchedId() == -1) continue;
    if (seen++ == n) return entry.observer;
  }
  return nullptr;
}

void EFreeplayObservers::RemoveByType(int32_t type) {
  for (auto it = mEntries.begin(); it != mEntries.end(); ++it) {
    if (!it->removed && it->observer->GetType() == type) {
      // The return must follow at once: outside a walk Drop erases the entry, and stepping the
      // iterator on would then be invalid.
      Drop(it);
      return;
    }
  }
}

void EFreeplayObservers::Clear() {
  for (auto it = mEntries.begin(); it != mEntries.end();) {
    // The successor is taken first because Drop may erase the current entry. Entries already
    // marked are left to Purge.
    auto next = std::next(it);
    if (!it->removed) Drop(it);
    it = next;
  }
}

size_t EFreeplayObservers::Size() const {
  size_t count = 0;
  for (const Entry& entry : mEntries) count += entry.removed ? 0 : 1;
  return count;
}

// During a walk the entry stays in the list with its mark, so the iterators held by running walks
// remain valid and an observer is not deleted inside its own call.
void EFreeplayObservers::Drop(Entries::iterator entry) {
  entry->removed = true;
  if (mWalkDepth > 0) return;
  delete entry->observer;
  mEntries.erase(entry);
}

// An inner walk that ends inside an outer one deletes nothing: the depth goes from 2 to 1 and this
// returns. Only the step from 1 to 0 lets the deletion run.
void EFreeplayObservers::Purge() {
  if (mWalkDepth > 0) return;
  for (auto it = mEntries.begin(); it != mEntries.end();) {
    if (it->removed) {
      // The destructor may reach the list again (an observer ending another): unlink first.
      EFreeplayObserver* observer = it->observer;
      it = mEntries.erase(it);
      delete observer;
    } else {
      ++it;
    }
  }
}

// An identifier of 0 still hears hooks; only -1 shuts an observer out.
bool EFreeplayObservers::Hears(const Entry& entry) { return !entry.removed && entry.observer->GetWatchedId() != -1; }

// The depth is raised before the first visit, so no entry is erased while the loop holds
// iterators. A stopped walk leaves by break and not by return, so that the depth is lowered and
// the list purged on that path too.
template <typename Visit>
void EFreeplayObservers::Walk(Visit visit) {
  ++mWalkDepth;
  for (auto it = mEntries.begin(); it != mEntries.end();) {
    auto next = std::next(it);
    if (Hears(*it) && visit(*it->observer)) break;
    it = next;
  }
  --mWalkDepth;
  Purge();
}

// Has its own loop because Walk would pass over observers watching -1, and those need their tick
// as well. The mark replaces deletion here, as Update may have changed the list.
void EFreeplayObservers::UpdateObservers() {
  ++mWalkDepth;
  for (auto it = mEntries.begin(); it != mEntries.end();) {
    auto next = std::next(it);
    if (!it->removed && it->observer->Update() == 1) it->removed = true;
    it = next;
  }
  --mWalkDepth;
  Purge();
}

int32_t EFreeplayObservers::OnActionEnd(const char* className, EActionInfo* info) {
  // Both identifiers are worked out once, before any observer runs, so all of them are judged by
  // the same values.
  const int32_t owner = FreeplayOwnerId(info);
  const int32_t target = FreeplayTargetId(info);
  int32_t answer = 0;
  Walk([&](EFreeplayObserver& observer) {
    if (!FreeplayHearsActionEnd(observer, className, owner, target)) return false;
    // The answer of the last observer asked is kept. Since a non-zero one stops the walk, the
    // result is either that first non-zero answer or 0.
    answer = observer.OnActionEnd(className, info);
    return answer != 0;
  });
  return answer;
}

int32_t EFreeplayObservers::OnActionStart(const char* className, EActionInfo* info, bool tutorial) {
  const int32_t owner = FreeplayOwnerId(info);
  const int32_t target = FreeplayTargetId(info);
  int32_t answer = 0;
  Walk([&](EFreeplayObserver& observer) {
    if (!FreeplayHearsActionStart(observer, className, owner, target, tutorial)) return false;
    answer = observer.OnActionStart(className, info);
    return answer != 0;
  });
  return answer;
}

int32_t EFreeplayObservers::OnActionAbort(const char* className, EActionInfo* info) {
  const int32_t owner = FreeplayOwnerId(info);
  int32_t answer = 0;
  Walk([&](EFreeplayObserver& observer) {
    // Without an owner the identifier is -1, which no visited observer watches, so the answer is
    // 0.
    if (observer.GetWatchedId() != owner) return false;
    answer = observer.OnActionAbort(className, info);
    return answer != 0;
  });
  return answer;
}

int32_t EFreeplayObservers::OnPathEnd(Actor* path, EGenericObject* object) {
  const int32_t id = FreeplayObjectId(object);
  int32_t answer = 0;
  Walk([&](EFreeplayObserver& observer) {
    if (observer.GetWatchedId() != id) return false;
    answer = observer.OnPathEnd(path, object);
    return answer != 0;
  });
  return answer;
}

void EFreeplayObservers::OnBulldozed(EGenericObject* vehicle, EGenericObject* object) {
  Walk([&](EFreeplayObserver& observer) {
    observer.OnBulldozed(vehicle, object);
    return false;
  });
}

bool EFreeplayObservers::IsBulldozeAllowed(EGenericObject* vehicle, EGenericObject* object) {
  // Starts as true, so an empty list, or one where no entry hears hooks, allows the action.
  bool allowed = true;
  Walk([&](EFreeplayObserver& observer) {
    allowed = observer.IsBulldozeAllowed(vehicle, object);
    return !allowed;
  });
  return allowed;
}

int32_t EFreeplayObservers::OnMoveCollision(EGenericObject* mover, EGenericObject* obstacle, int32_t step) {
  int32_t answer = 0;
  Walk([&](EFreeplayObserver& observer) {
    answer = observer.OnMoveCollision(mover, obstacle, step);
    return answer != 0;
  });
  return answer;
}

void EFreeplayObservers::OnCollision(EGenericObject* first, EGenericObject* second, const eng::Vec4& point,
                                     const eng::Vec4& normal, float force) {
  Walk([&](EFreeplayObserver& observer) {
    observer.OnCollision(first, second, point, normal, force);
    return false;
  });
}

bool EFreeplayObservers::IsShotAllowed(EGenericObject* shooter, EGenericObject* target, const eng::Vec4* position) {
  bool allowed = true;
  Walk([&](EFreeplayObserver& observer) {
    allowed = observer.IsShotAllowed(shooter, target, position);
    return !allowed;
  });
  return allowed;
}

void EFreeplayObservers::OnTrigger(const char* triggerName, EGenericObject* object) {
  const int32_t id = FreeplayObjectId(object);
  Walk([&](EFreeplayObserver& observer) {
    // A trigger without an object has identifier -1 and therefore reaches only observers of the
    // railway type.
    if (observer.GetType() == EFreeplayObserver::kTypeRailway || observer.GetWatchedId() == id)
      observer.OnTrigger(triggerName, object);
    return false;
  });
}

bool EFreeplayObservers::IsCommandAllowed(const char* command, EGenericObject* unit, EGenericObject* target) {
  bool allowed = true;
  Walk([&](EFreeplayObserver& observer) {
    allowed = observer.IsCommandAllowed(command, unit, target);
    return !allowed;
  });
  return allowed;
}

void EFreeplayObservers::OnObjectUsed(EGenericObject* user, EGenericObject* object) {
  Walk([&](EFreeplayObserver& observer) {
    observer.OnObjectUsed(user, object);
    return false;
  });
}

bool EFreeplayObservers::SerializeTo(BLArchive& archive) {
  // Size leaves out marked entries just as the loop below does; the stored count would otherwise
  // not match the records that follow.
  archive.WriteInt32(static_cast<int32_t>(Size()));
  for (const Entry& entry : mEntries) {
    if (entry.removed) continue;
    // The type goes ahead of the record because the loader needs it to choose a creator before it
    // can read the rest.
    archive.WriteInt32(entry.observer->GetType());
    if (!entry.observer->SerializeTo(archive)) return false;
  }
  return !archive.HasFailed();
}

bool EFreeplayObservers::SerializeFrom(BLArchive& archive) {
  Clear();
  int32_t count = 0;
  archive.ReadInt32(count);
  // The count is checked against what the archive can hold at 12 bytes per observer: with 30 bytes
  // left, 30 / 12 gives 2 and a count of 3 is refused before anything is created.
  if (archive.HasFailed() || count < 0 || count > archive.GetBytesLeft() / kFreeplayObserverMinBytes) {
    BLConsolePrintf("?EFreeplay::SerializeFrom: observer count %d refused", static_cast<int>(count));
    archive.SetFailed();
    return false;
  }
  for (int32_t i = 0; i < count; ++i) {
    int32_t type = -1;
    archive.ReadInt32(type);
    EFreeplayObserver* observer = archive.HasFailed() ? nullptr : CreateFreeplayObserverForLoad(type);
    if (observer == nullptr) {
      BLConsolePrintf("?%s: unknown observer type found", "EFreeplay::SerializeFrom");
      archive.SetFailed();
      return false;
    }
    // Until Add runs, this function owns the new observer, so a refused record must delete it
    // here.
    if (!observer->SerializeFrom(archive) || archive.HasFailed()) {
      delete observer;
      BLConsolePrintf("?EFreeplay::SerializeFrom: the record of observer %d (type %d) is refused",
                      static_cast<int>(i), static_cast<int>(type));
      archive.SetFailed();
      return false;
    }
    Add(observer);
  }
  return true;
}

void EFreeplayObservers::TakeFrom(EFreeplayObservers& other) {
  // Without this test Clear would delete the very observers that are to be taken over.
  if (&other == this) return;
  Clear();
  // The other list's marked entries are deleted first so that they do not move along. The splice
  // then moves the nodes themselves, without copying an entry.
  other.Purge();
  mEntries.splice(mEntries.end(), other.mEntries);
}
