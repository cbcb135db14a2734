// EFreeplay: the freeplay controller, the mission the game session runs in a freeplay game. This
// is its core: the observer list it owns, steps every tick (single player and host) and tells of
// the mission hooks, the event instances it keeps (one per kind) with their identifier counter
// and their booked ends, the tutorial flag, and a record of the base mission followed by the
// observer block. The factory makes it as the freeplay controller (RegisterFreeplayController).
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/freeplay/freeplay_observers.h"
#include "game/missions/mission.h"

class EFreeplayEvent;
class EFreeplayObserver;

class EFreeplay : public EMission {
 public:
  EFreeplay();
  ~EFreeplay() override;

  // The running mission when it is the freeplay controller, else null.
  static EFreeplay* Running();

  // One tick: the base tick, then (single player or host) the observers.
  void Tick() override;

  // The hooks the observers hear: each calls the base hook, then hands it on to the list.
  int32_t OnActionEnd(const char* className, EActionInfo* info) override;
  int32_t OnActionStart(const char* className, EActionInfo* info) override;
  int32_t OnActionAbort(const char* className, EActionInfo* info) override;
  int32_t OnPathEnd(Actor* path, EGenericObject* object) override;
  void OnBulldozed(EGenericObject* vehicle, EGenericObject* object) override;
  bool IsBulldozeAllowed(EGenericObject* vehicle, EGenericObject* object) override;
  int32_t OnMoveCollision(EGenericObject* mover, EGenericObject* obstacle, int32_t step) override;
  void OnCollision(EGenericObject* first, EGenericObject* second, const eng::Vec4& point, const eng::Vec4& normal,
                   float force) override;
  bool IsShotAllowed(EGenericObject* shooter, EGenericObject* target, const eng::Vec4* position) override;
  void OnTrigger(const char* triggerName, EGenericObject* object) override;
  bool IsCommandAllowed(const char* command, EGenericObject* unit, EGenericObject* target) override;
  void OnObjectUsed(EGenericObject* user, EGenericObject* object) override;

  // The base record, then the observer block.
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  // --- Observers ---
  // Appends the observer; the controller owns it from then on.
  void AddObserver(EFreeplayObserver* observer) { mObservers.Add(observer); }
  // Takes the first observer of the type out (nothing without one).
  void RemoveObserverByType(int32_t type) { mObservers.RemoveByType(type); }
  bool HasObserverOfType(int32_t type) const { return mObservers.HasType(type); }
  void UpdateObservers() { mObservers.UpdateObservers(); }
  EFreeplayObservers& GetObservers() { return mObservers; }

  // --- Events ---
  // Keeps the event instance of a kind (the controller owns it); null is ignored.
  void AddEvent(EFreeplayEvent* event);
  // The instance of the kind by its type name, or by its instance identifier; null without one.
  EFreeplayEvent* FindEventByType(const char* typeName) const;
  EFreeplayEvent* FindEventById(int32_t eventId) const;
  // The next event identifier (counted up).
  int32_t TakeEventNumber() { return mNextEventNumber++; }
  // Makes a running event known: activates it.
  void AnnounceEvent(EFreeplayEvent& event, const eng::Vec4& position, EGenericObject* object);
  // Books the end an event reports through EFreeplayEvent::Finish.
  virtual void OnEventFinished(EFreeplayEvent& event, bool success, bool announce);

  // The end last booked for an event kind.
  struct EventEnd {
    bool finished = false;
    bool success = false;
    bool announced = false;
  };
  EventEnd GetLastEnd(const EFreeplayEvent& event) const;

  // The tutorial flag: while set, every observer hears the starts of "EActionMove".
  bool IsTutorial() const { return mTutorial; }
  void SetTutorial(bool on) { mTutorial = on; }

 private:
  struct EventSlot {
    std::unique_ptr<EFreeplayEvent> event;
    EventEnd lastEnd;
  };

  EFreeplayObservers mObservers;
  std::vector<EventSlot> mEvents;
  int32_t mNextEventNumber = 0;
  bool mTutorial = false;
};

// Registers the controller's creator with the mission factory (calling it again changes nothing).
void RegisterFreeplayController();
