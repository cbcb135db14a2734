// EActionList: every game object's queue of actions, head first; the head is the current
// action. Commands, missions, other actions and the object itself put actions in through push
// operations with an insert mode (EGenericObject::PushAction, which follows Push below); the
// object's per-tick update calls Update, which reports the head to the running mission when it
// becomes current, steps it and removes it when it ends. The list owns its actions.
//
// Re-entrancy is the design point: an action's Update and the mission's hooks may insert into,
// clear or stop this list or any other. A Clear asked for while the list steps its head is
// deferred to the end of the step (keeping the action named by the stop mark and everything
// behind it); a clear of any list while the start hook runs ends the step at once. An action is
// never destroyed while its own Update or start hook runs: a removal from inside them unlinks it
// at once and destroys it when the step returns to the list.
//
// Entries come from one pool shared by all lists (the most recently freed is taken first).
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "game/actions/action.h"

class BLArchive;
class EGenericObject;
class EMission;

enum EActionPushMode : int32_t {
  APM_APPEND = 0,          // after the last action
  APM_NEXT = 1,            // before the current one, which waits behind it untold
  APM_NOW = 2,             // right after the current one
  APM_APPEND_IF_BUSY = 3,  // before the last one; nothing on an empty list
  APM_REPLACE = 4,         // stop all with notification, clear, append
  APM_ABORT_CURRENT = 5,   // end the current one (its end hook told), then before the new head
};

class EActionList {
 public:
  // One queued action.
  struct Entry {
    EAction* action = nullptr;
    Entry* prev = nullptr;
    Entry* next = nullptr;
  };

  // The argument of Push that runs the class's Init on the queued action.
  struct Initializer {
    bool (*call)(void* context, EAction& action) = nullptr;
    void* context = nullptr;
  };

  // The largest count a stored list may give.
  static constexpr int32_t kMaxStoredActions = 1 << 16;

  explicit EActionList(EGenericObject* owner);
  // Clear, then the entries go back to the pool.
  ~EActionList();
  EActionList(const EActionList&) = delete;
  EActionList& operator=(const EActionList&) = delete;

  // Queues the action by the mode and takes it over; null (the action still the caller's) when
  // nothing was queued: mode 3 on an empty list, or an unknown mode.
  Entry* Insert(EActionPushMode mode, EAction* action);
  // One step of the head; AR_FINISHED for an empty list.
  EActionResult Update();
  // Walks the started actions from the head: with notify each is reported to the abort hook,
  // then told OnEnd(notify). An abort answer of 1 stops the walk: the actions from the head up
  // to that one are destroyed and false is answered. True when the walk reached the end
  // (nothing destroyed).
  bool StopAll(bool notify);
  // Destroys the queued actions without OnEnd (deferred while the head is stepped).
  void Clear();
  // Removals: OnEnd(false) for a started action, which is then destroyed.
  void RemoveCurrent();
  void RemoveSecond();
  void RemoveLast();
  void RemoveAllButCurrent();
  // Removes and destroys that action without OnEnd; nothing when it is not queued here.
  void Remove(EAction* action);

  // The head's type id, 0 for an empty list.
  uint8_t GetCurrentTypeId() const;
  EAction* GetCurrent() const { return mHead != nullptr ? mHead->action : nullptr; }
  // The action at the index from the head, or null.
  EAction* GetAt(int index) const;
  int GetCount() const { return mCount; }
  bool IsEmpty() const { return mCount == 0; }
  EGenericObject* GetOwner() const { return mOwner; }
  // Whether the head has been reported to the start hook and runs.
  bool IsHeadStarted() const { return mStarted != nullptr && mStarted == mHead; }
  bool IsClearPending() const { return mClearPending; }

  // The list's part of the owner's savegame record: count, per action its class name and record,
  // whether the head had started. Loading appends, each action owned by this list's owner; an
  // unknown class name, a count out of range or a short record fails the load with a message.
  bool SerializeTo(BLArchive& archive) const;
  bool SerializeFrom(BLArchive& archive);

  // The push pattern every push operation follows: refuse while the owner lies as a ragdoll
  // (when the class asks for it); refuse modes 4 and 5 while the current action may not be
  // interrupted; queue; run Init (a failed Init removes the action again); append the "action"
  // record when the owner is recorded. Answers the queued action, or null (the action is
  // destroyed) when it was refused, nothing was queued or Init failed.
  static EAction* Push(EGenericObject& owner, EActionPushMode mode, bool refusedWhileRagdoll,
                       std::unique_ptr<EAction> action, Initializer init);
  // Push's refusals alone, which a push operation asks before it makes its action.
  static bool Refuses(const EGenericObject& owner, EActionPushMode mode, bool refusedWhileRagdoll);

  // A recorded "action" record after its tag (class name, mode, owner's identifier, the action's
  // record) is read, checked and its action queued, owned by the object with that identifier, in
  // its list by the recorded mode and without Init. A record naming an unknown class,
  // a missing object or a mode out of range, or cut short, stops the replay: false, with a
  // message, and nothing queued.
  static bool ReplayActionRecord(BLArchive& archive);
  // The record Push writes for a recorded owner ("action" and the fields above).
  static void WriteActionRecord(BLArchive& archive, EAction& action, EActionPushMode mode, int32_t ownerId);

  // Whether any list ran a Clear since the last step began (process-wide).
  static bool WasAnyListCleared() { return sAnyListCleared; }
  // Entries waiting in the shared pool (what the tests watch).
  static int GetPooledEntryCount();

 private:
  Entry* NewEntry(EAction* action);
  static void FreeEntry(Entry* entry);
  void LinkBefore(Entry* entry, Entry* before);  // before null: at the end
  void Unlink(Entry* entry);
  // Unlinks the entry, optionally tells a started action OnEnd(false), destroys the action
  // (later, when it is the one being stepped) and frees the entry.
  void DestroyEntry(Entry* entry, bool endStarted);
  // Update's removal of the stepped entry after it ended: OnEnd(false) whether or not it ran.
  void DestroyRemovedHead(Entry* entry, EAction* action);
  Entry* FindEntry(const EAction* action) const;
  // One of the running mission's action hooks about the action; 0 without a mission.
  static int32_t AskHook(int32_t (EMission::*hook)(const char*, EActionInfo*), EAction& action);

  EGenericObject* mOwner = nullptr;
  Entry* mHead = nullptr;
  Entry* mTail = nullptr;
  int mCount = 0;
  Entry* mStarted = nullptr;     // the entry reported to the start hook and running
  bool mInUpdate = false;        // the head's Update runs
  bool mClearPending = false;    // a Clear was asked for during it
  int32_t mStopMark = -1;        // serial of the first action a pending Clear keeps
  Entry* mStepping = nullptr;    // the entry whose start hook or Update runs
  bool mSteppingGone = false;    // it left the list meanwhile
  EAction* mDoomed = nullptr;    // its action, destroyed when the step returns

  static bool sAnyListCleared;
};
