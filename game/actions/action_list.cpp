#include "game/actions/action_list.h"

#include <vector>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "engine/profiling.h"
#include "game/actions/action_registry.h"
#include "game/missions/mission.h"
#include "game/objects/generic_object.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"

bool EActionList::sAnyListCleared = false;

namespace {

// The free entries shared by every list; the most recently freed is taken first. Once the pool
// is gone (program exit), entries are allocated and freed one by one.
struct EntryPool {
  std::vector<EActionList::Entry*> free;
  static inline bool destroyed = false;
  EntryPool() = default;
  EntryPool(const EntryPool&) = delete;
  EntryPool& operator=(const EntryPool&) = delete;
  ~EntryPool() {
    for (EActionList::Entry* entry : free) delete entry;
    free.clear();
    destroyed = true;
  }
};

EntryPool* GetPool() {
  if (EntryPool::destroyed) return nullptr;
  static EntryPool pool;
  return &pool;
}

bool ValidMode(int32_t mode) { return mode >= APM_APPEND && mode <= APM_ABORT_CURRENT; }

// An action read into a list belongs to that list's owner, whatever owner its record names: a
// record copied from another object, or a damaged one, must not leave the action holding an
// object that may go while the action lives on. The base's SetOwner only stores the owner (a
// class's own SetOwner starts work that the loaded record already carries).
void TakeOwnerOfRecord(EAction& action, EGenericObject* owner, const char* className) {
  const EGenericObject* named = action.GetOwner();
  if (named != nullptr && named != owner && owner != nullptr)
    BLConsolePrintf("!Action list: the record of %s names object %d; it belongs to object %d now", className,
                    named->GetId(), owner->GetId());
  action.EAction::SetOwner(owner);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and entries

EActionList::EActionList(EGenericObject* owner) : mOwner(owner) {
  static bool profiled = false;
  if (!profiled) {
    profiled = true;
    eng::GetProfiler().AddElement("Actions");
  }
}

EActionList::~EActionList() {
  mInUpdate = false;
  mClearPending = false;
  mStopMark = -1;
  Clear();
}

EActionList::Entry* EActionList::NewEntry(EAction* action) {
  Entry* entry = nullptr;
  EntryPool* pool = GetPool();
  if (pool != nullptr && !pool->free.empty()) {
    entry = pool->free.back();
    pool->free.pop_back();
  } else {
    entry = new Entry();
  }
  entry->action = action;
  entry->prev = entry->next = nullptr;
  return entry;
}

void EActionList::FreeEntry(Entry* entry) {
  entry->action = nullptr;
  entry->prev = entry->next = nullptr;
  if (EntryPool* pool = GetPool()) {
    pool->free.push_back(entry);
  } else {
    delete entry;
  }
}

int EActionList::GetPooledEntryCount() {
  EntryPool* pool = GetPool();
  return pool != nullptr ? static_cast<int>(pool->free.size()) : 0;
}

void EActionList::LinkBefore(Entry* entry, Entry* before) {
  if (before == nullptr) {
    entry->prev = mTail;
    entry->next = nullptr;
    if (mTail != nullptr) mTail->next = entry;
    mTail = entry;
    if (mHead == nullptr) mHead = entry;
  } else {
    entry->next = before;
    entry->prev = before->prev;
    if (before->prev != nullptr) before->prev->next = entry;
    before->prev = entry;
    if (mHead == before) mHead = entry;
  }
  ++mCount;
}

void EActionList::Unlink(Entry* entry) {
  if (entry->prev != nullptr) entry->prev->next = entry->next;
  if (entry->next != nullptr) entry->next->prev = entry->prev;
  if (mHead == entry) mHead = entry->next;
  if (mTail == entry) mTail = entry->prev;
  entry->prev = entry->next = nullptr;
  --mCount;
}

EActionList::Entry* EActionList::FindEntry(const EAction* action) const {
  for (Entry* entry = mHead; entry != nullptr; entry = entry->next)
    if (entry->action == action) return entry;
  return nullptr;
}

EAction* EActionList::GetAt(int index) const {
  Entry* entry = mHead;
  for (int k = 0; entry != nullptr && k < index; ++k) entry = entry->next;
  return index >= 0 && entry != nullptr ? entry->action : nullptr;
}

void EActionList::DestroyEntry(Entry* entry, bool endStarted) {
  EAction* action = entry->action;
  Unlink(entry);
  if (mStarted == entry) mStarted = nullptr;
  const bool stepping = entry == mStepping;
  if (stepping) {
    mSteppingGone = true;
    mStepping = nullptr;
  }
  FreeEntry(entry);
  if (endStarted && action->IsStarted()) action->OnEnd(false);
  // The action whose Update is running is destroyed when it has returned.
  if (stepping && mInUpdate) {
    mDoomed = action;
  } else {
    delete action;
  }
}

// ---------------------------------------------------------------------------------------------
// Mission hooks (skipped without a running mission: the base answers are 0)

int32_t EActionList::AskHook(int32_t (EMission::*hook)(const char*, EActionInfo*), EAction& action) {
  EMission* mission = RunningMission();
  if (mission == nullptr) return 0;
  EActionInfo info;
  return (mission->*hook)(action.GetName(), &action.GetInfo(info));
}

// ---------------------------------------------------------------------------------------------
// Insertion

EActionList::Entry* EActionList::Insert(EActionPushMode mode, EAction* action) {
  if (action == nullptr || !ValidMode(mode)) return nullptr;
  switch (mode) {
    case APM_APPEND:
      break;
    case APM_NEXT:
      if (mHead != nullptr) {
        Entry* entry = NewEntry(action);
        LinkBefore(entry, mHead);
        return entry;
      }
      break;
    case APM_NOW:
      if (mHead != nullptr) {
        Entry* entry = NewEntry(action);
        LinkBefore(entry, mHead->next);
        return entry;
      }
      break;
    case APM_APPEND_IF_BUSY: {
      if (mHead == nullptr) return nullptr;
      Entry* entry = NewEntry(action);
      LinkBefore(entry, mTail);
      return entry;
    }
    case APM_REPLACE:
      StopAll(true);
      if (mInUpdate) {
        // The running step ends first; its pending Clear keeps the new action and what
        // follows it.
        mClearPending = true;
        mStopMark = action->GetSerial();
      } else {
        Clear();
      }
      break;
    case APM_ABORT_CURRENT:
      if (mHead != nullptr) {
        Entry* current = mHead;
        EAction* currentAction = current->action;
        AskHook(&EMission::OnActionEnd, *currentAction);
        // The hook may have removed it already.
        if (mHead == current && current->action == currentAction) DestroyEntry(current, false);
        if (mHead != nullptr) {
          Entry* entry = NewEntry(action);
          LinkBefore(entry, mHead);
          return entry;
        }
      }
      break;
  }
  Entry* entry = NewEntry(action);
  LinkBefore(entry, nullptr);
  return entry;
}

// ---------------------------------------------------------------------------------------------
// The step

EActionResult EActionList::Update() {
  sAnyListCleared = false;
  if (mHead == nullptr) return AR_FINISHED;
  Entry* entry = mHead;
  EAction* action = entry->action;
  EActionResult result = AR_FINISHED;
  bool run = true;
  mStepping = entry;
  mSteppingGone = false;

  if (mStarted != entry) {
    const int32_t answer = AskHook(&EMission::OnActionStart, *action);
    if (answer == 0) {
      mStarted = entry;
    } else if (answer == 1) {
      mStarted = entry;
      run = false;
    } else if (answer == 2) {
      mStarted = nullptr;
      run = false;
      result = AR_FAILED;
    }
    // A clear of any list during the hook (or the head's removal) ends the step at once.
    if (sAnyListCleared || mSteppingGone) {
      mStepping = nullptr;
      return result;
    }
  }

  if (run) {
    mInUpdate = true;
    result = action->Update();
    mInUpdate = false;
    if (mSteppingGone) {
      // Removed from inside its own Update: it is destroyed now, and only a failure is still
      // handled (it stops the rest of the list).
      delete mDoomed;
      mDoomed = nullptr;
      action = nullptr;
    } else {
      action->SetStarted(true);
    }
  }

  switch (result) {
    case AR_FINISHED:
      if (action == nullptr) break;
      if (!run) {
        DestroyRemovedHead(entry, action);
      } else {
        const int32_t answer = AskHook(&EMission::OnActionEnd, *action);
        if (mSteppingGone) break;
        if (answer == 1) {
          mStarted = nullptr;
        } else {
          DestroyRemovedHead(entry, action);
        }
      }
      break;
    case AR_FAILED:
      if (StopAll(true)) Clear();
      mStarted = nullptr;
      break;
    case AR_DONE:
      if (action == nullptr) break;
      if (run) AskHook(&EMission::OnActionEnd, *action);
      if (!mSteppingGone) DestroyRemovedHead(entry, action);
      break;
    default:
      break;
  }

  mStepping = nullptr;
  if (mClearPending) Clear();
  sAnyListCleared = false;
  return result;
}

void EActionList::DestroyRemovedHead(Entry* entry, EAction* action) {
  // The stepped entry itself, wherever it now stands; OnEnd(false) whether or not it ran.
  Unlink(entry);
  mStarted = nullptr;
  mStepping = nullptr;
  mSteppingGone = true;
  FreeEntry(entry);
  action->OnEnd(false);
  delete action;
}

// ---------------------------------------------------------------------------------------------
// Stopping, clearing and removing

bool EActionList::StopAll(bool notify) {
  // The walk goes by serial: the hooks and OnEnd may change the list while it runs.
  std::vector<int32_t> serials;
  serials.reserve(static_cast<size_t>(mCount));
  for (Entry* entry = mHead; entry != nullptr; entry = entry->next) serials.push_back(entry->action->GetSerial());
  for (int32_t serial : serials) {
    Entry* entry = mHead;
    while (entry != nullptr && entry->action->GetSerial() != serial) entry = entry->next;
    if (entry == nullptr || !entry->action->IsStarted()) continue;
    EAction* action = entry->action;
    const int32_t answer = notify ? AskHook(&EMission::OnActionAbort, *action) : 0;
    action->OnEnd(notify);
    if (answer == 1) {
      // The actions from the head up to and including this one go; the rest stay queued.
      while (mHead != nullptr) {
        const bool last = mHead->action->GetSerial() == serial;
        DestroyEntry(mHead, false);
        if (last) break;
      }
      return false;
    }
  }
  return true;
}

void EActionList::Clear() {
  if (mInUpdate) {
    mClearPending = true;
    return;
  }
  if (mClearPending) BLConsoleDebugPrintf("Deferred actionlist clear");
  while (mHead != nullptr && mHead->action->GetSerial() != mStopMark) DestroyEntry(mHead, false);
  mStarted = nullptr;
  mClearPending = false;
  mStopMark = -1;
  sAnyListCleared = true;
}

void EActionList::RemoveCurrent() {
  if (mHead != nullptr) DestroyEntry(mHead, true);
}

void EActionList::RemoveSecond() {
  if (mHead != nullptr && mHead->next != nullptr) DestroyEntry(mHead->next, true);
}

void EActionList::RemoveLast() {
  if (mTail != nullptr) DestroyEntry(mTail, true);
}

void EActionList::RemoveAllButCurrent() {
  while (mCount > 1) RemoveLast();
}

void EActionList::Remove(EAction* action) {
  if (Entry* entry = FindEntry(action)) DestroyEntry(entry, false);
}

uint8_t EActionList::GetCurrentTypeId() const { return mHead != nullptr ? mHead->action->GetTypeId() : 0; }

// ---------------------------------------------------------------------------------------------
// Savegame record

bool EActionList::SerializeTo(BLArchive& archive) const {
  archive.WriteInt32(mCount);
  for (Entry* entry = mHead; entry != nullptr; entry = entry->next) {
    archive.WriteString(entry->action->GetName());
    entry->action->SerializeTo(archive);
  }
  // Only a started head is stored as started: an action put before it (APM_NEXT) has not been
  // reported to the start hook yet and must be after loading too.
  archive.WriteBool(IsHeadStarted());
  return !archive.HasFailed();
}

bool EActionList::SerializeFrom(BLArchive& archive) {
  int32_t count = 0;
  archive.ReadInt32(count);
  if (archive.HasFailed()) return false;
  if (count < 0 || count > kMaxStoredActions) {
    BLConsolePrintf("?Action list: stored count %d is out of range", count);
    archive.SetFailed();
    return false;
  }
  // Read whole before anything joins the list: a failed load leaves the list as it was.
  std::vector<std::unique_ptr<EAction>> loaded;
  for (int32_t k = 0; k < count; ++k) {
    BLString className;
    archive.ReadString(className);
    if (archive.HasFailed()) {
      BLConsolePrintf("?Action list: the record is cut short");
      return false;
    }
    std::unique_ptr<EAction> action(CreateActionByName(className.GetText()));
    if (action == nullptr) {
      BLConsolePrintf("?Action list: unknown action class \"%s\"", className.GetText());
      archive.SetFailed();
      return false;
    }
    if (!action->SerializeFrom(archive) || archive.HasFailed()) {
      BLConsolePrintf("?Action list: the record of %s is damaged", className.GetText());
      if (!archive.HasFailed()) archive.SetFailed();
      return false;
    }
    TakeOwnerOfRecord(*action, mOwner, className.GetText());
    loaded.push_back(std::move(action));
  }
  bool headStarted = false;
  archive.ReadBool(headStarted);
  if (archive.HasFailed()) {
    BLConsolePrintf("?Action list: the record is cut short");
    return false;
  }
  for (std::unique_ptr<EAction>& action : loaded) LinkBefore(NewEntry(action.release()), nullptr);
  if (headStarted && mHead != nullptr) mStarted = mHead;
  return true;
}

// ---------------------------------------------------------------------------------------------
// The push pattern and the recording record

bool EActionList::Refuses(const EGenericObject& owner, EActionPushMode mode, bool refusedWhileRagdoll) {
  if (refusedWhileRagdoll && owner.mRagdoll) return true;
  const EActionList& list = owner.GetActionList();
  return (mode == APM_REPLACE || mode == APM_ABORT_CURRENT) && list.mHead != nullptr &&
         !list.mHead->action->IsInterruptible();
}

EAction* EActionList::Push(EGenericObject& owner, EActionPushMode mode, bool refusedWhileRagdoll,
                           std::unique_ptr<EAction> action, Initializer init) {
  if (action == nullptr) return nullptr;
  if (Refuses(owner, mode, refusedWhileRagdoll)) return nullptr;
  EActionList& list = owner.GetActionList();
  EAction* queued = action.get();
  // Nothing queued (mode 3 on an empty list): the action is destroyed here, owned by nobody.
  if (list.Insert(mode, queued) == nullptr) return nullptr;
  action.release();
  if (init.call != nullptr && !init.call(init.context, *queued)) {
    list.Remove(queued);
    return nullptr;
  }
  // Init may have emptied the list (a clear of its own owner).
  if (list.FindEntry(queued) == nullptr) return nullptr;
  if (owner.mRecordActions && owner.mRecordStream != nullptr)
    WriteActionRecord(*owner.mRecordStream, *queued, mode, owner.GetId());
  return queued;
}

void EActionList::WriteActionRecord(BLArchive& archive, EAction& action, EActionPushMode mode, int32_t ownerId) {
  archive.WriteString("action");
  archive.WriteString(action.GetName());
  archive.WriteInt32(mode);
  archive.WriteInt32(ownerId);
  action.SerializeTo(archive);
}

bool EActionList::ReplayActionRecord(BLArchive& archive) {
  BLString className;
  int32_t mode = -1;
  int32_t ownerId = -1;
  archive.ReadString(className);
  archive.ReadInt32(mode);
  archive.ReadInt32(ownerId);
  if (archive.HasFailed()) {
    BLConsolePrintf("?Recorded action: the record is cut short");
    return false;
  }
  if (!ValidMode(mode)) {
    BLConsolePrintf("?Recorded action %s: unknown insert mode %d", className.GetText(), mode);
    archive.SetFailed();
    return false;
  }
  EScene* scene = EScene::Get();
  EGenericObject* object = scene != nullptr ? scene->FindGenericObject(ownerId) : nullptr;
  if (object == nullptr) {
    BLConsolePrintf("?Recorded action %s: no object %d", className.GetText(), ownerId);
    archive.SetFailed();
    return false;
  }
  std::unique_ptr<EAction> action(CreateActionByName(className.GetText()));
  if (action == nullptr) {
    BLConsolePrintf("?Recorded action: unknown action class \"%s\"", className.GetText());
    archive.SetFailed();
    return false;
  }
  if (!action->SerializeFrom(archive) || archive.HasFailed()) {
    BLConsolePrintf("?Recorded action %s: the record is cut short", className.GetText());
    if (!archive.HasFailed()) archive.SetFailed();
    return false;
  }
  TakeOwnerOfRecord(*action, object, className.GetText());
  if (object->GetActionList().Insert(static_cast<EActionPushMode>(mode), action.get()) != nullptr) action.release();
  return true;
}
