// EFreeplayObservers: the freeplay controller's list of observers. It owns them, steps them once
// per tick in list order (creation or load order), hands the controller's mission hooks on to the
// observers they concern, and writes and reads the observer block of the controller's record.
//
// Walks take the next entry before calling into an observer, so an observer appended during a
// walk is reached in the same walk unless it was appended by the last one. An observer taken out
// while a walk runs (RemoveByType from an event or from its own Update) is unlinked at once (no
// longer found or asked) and deleted once no call into it is running. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>

#include "engine/math.h"

class Actor;
class BLArchive;
class EFreeplayObserver;
class EGenericObject;
struct EActionInfo;

class EFreeplayObservers {
 public:
  EFreeplayObservers() = default;
  ~EFreeplayObservers();
  EFreeplayObservers(const EFreeplayObservers&) = delete;
  EFreeplayObservers& operator=(const EFreeplayObservers&) = delete;

  // Appends the observer; the list owns it from then on (null is ignored).
  void Add(EFreeplayObserver* observer);
  // Whether an observer of the type is in the list.
  bool HasType(int32_t type) const;
  // Takes the first observer of the type out and deletes it; nothing without one.
  void RemoveByType(int32_t type);
  // Deletes every observer without asking it.
  void Clear();
  // The observers in the list.
  size_t Size() const;
  // The first observer of the type, null without one.
  EFreeplayObserver* FindByType(int32_t type) const;
  // The n-th (from 0) observer of the type that watches an object (identifier not -1), in list
  // order; null when there are fewer.
  EFreeplayObserver* FindWatchingByType(int32_t type, int32_t n) const;

  // Calls every observer's Update in list order; one that answers exactly 1 is deleted.
  void UpdateObservers();

  // The hooks, handed on to the observers they concern (observers watching -1 hear none).
  // Action ends: types 4, 30, 40 and 43 hear all; the others by the delivery rules of the
  // action's class. First non-zero answer.
  int32_t OnActionEnd(const char* className, EActionInfo* info);
  // Action starts: type 4 and the acting object's observers hear all; the others hear uses,
  // negotiations and arrests of their object, and moves while `tutorial` is set.
  int32_t OnActionStart(const char* className, EActionInfo* info, bool tutorial);
  // Aborts and path ends: the observers of the acting object. First non-zero answer.
  int32_t OnActionAbort(const char* className, EActionInfo* info);
  int32_t OnPathEnd(Actor* path, EGenericObject* object);
  // Every observer hears these; the permissions answer false as soon as one says false.
  void OnBulldozed(EGenericObject* vehicle, EGenericObject* object);
  bool IsBulldozeAllowed(EGenericObject* vehicle, EGenericObject* object);
  int32_t OnMoveCollision(EGenericObject* mover, EGenericObject* obstacle, int32_t step);
  void OnCollision(EGenericObject* first, EGenericObject* second, const eng::Vec4& point, const eng::Vec4& normal,
                   float force);
  bool IsShotAllowed(EGenericObject* shooter, EGenericObject* target, const eng::Vec4* position);
  // Type 4 and the observers of the object.
  void OnTrigger(const char* triggerName, EGenericObject* object);
  bool IsCommandAllowed(const char* command, EGenericObject* unit, EGenericObject* target);
  void OnObjectUsed(EGenericObject* user, EGenericObject* object);

  // The observer block: count, then per observer its type and its own record.
  bool SerializeTo(BLArchive& archive);
  // Deletes the observers, then reads the block. An unknown type, a refused count or a refused
  // record fails the whole load with a "?EFreeplay::SerializeFrom: ..." line; the observers read
  // before it stay in the list.
  bool SerializeFrom(BLArchive& archive);
  // Deletes this list's observers and takes over the other's in their order (the other is left
  // empty). Not during a walk of the other list.
  void TakeFrom(EFreeplayObservers& other);

 private:
  struct Entry {
    EFreeplayObserver* observer = nullptr;
    // Taken out during a walk; deleted once no walk runs.
    bool removed = false;
  };
  using Entries = std::list<Entry>;

  // Whether the entry takes part in hooks: not taken out, watching something other than -1.
  static bool Hears(const Entry& entry);
  // Walks the entries that hear hooks, first to last; `visit` answers true to stop the walk.
  template <typename Visit>
  void Walk(Visit visit);
  // Marks the entry as taken out; deletes it at once when no walk runs.
  void Drop(Entries::iterator entry);
  // Deletes the entries taken out, once the outermost walk has ended.
  void Purge();

  Entries mEntries;
  int32_t mWalkDepth = 0;
};

// The target in slot 1 of an action's report: the object, or the object of the identifier most
// actions report it by (a shot, a bomb planted, a use of equipment); null when the slot is empty
// or the scene holds no such object.
EGenericObject* FreeplayTargetObject(const EActionInfo* info);
