// EFreeplay: the freeplay controller, the mission the game session runs in a freeplay game. This
// is its core: the observer list it owns, steps every tick (single player and host) and tells of
// the mission hooks, the event instances it keeps (one per kind) with their identifier counter
// and their booked ends, the tutorial flag, and a record of the base mission followed by the
// observer block. The factory makes it as the freeplay controller (RegisterFreeplayController).
// It also keeps the destruction markers (EDestructionMarkerQueue), checks them each tick before
// the observers and stores them between the base record and the observer block; the clean-up
// settings they read come from the element "cleanup" of the freeplay parameter file.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/freeplay/destruction_marker.h"
#include "game/freeplay/destruction_marker_queue.h"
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

  // One tick: the base tick, then (single player or host) the destruction markers and the
  // observers.
  void Tick() override;
  // Play begins: from now on destruction markers are accepted.
  void OnGameStarted() override;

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

  // The base record, the destruction marker block, then the observer block. A load keeps the
  // markers it reads and ends with markers accepted.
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

  // --- Destruction markers ---
  // Queues the marker once play has begun (the controller owns it then); deletes it before.
  void AddDestructionMarker(EDestructionMarker* marker) { mMarkers.Add(marker); }
  void EnableDestructionMarkers() { mMarkers.SetAccepting(true); }
  // The per-tick walk over the due markers, oldest first.
  void UpdateDestructionMarkers() { mMarkers.Update(); }
  EDestructionMarkerQueue& GetDestructionMarkers() { return mMarkers; }
  // The clean-up settings the markers read.
  const CleanupParameters& GetCleanupParameters() const { return mCleanup; }
  CleanupParameters& GetCleanupParameters() { return mCleanup; }
  // Reads the element "cleanup" of a freeplay parameter file; `reset` first brings back the
  // defaults (the general file), otherwise only what the file holds changes. False when the
  // file cannot be read.
  bool LoadCleanupParameters(const char16_t* url, bool reset);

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

  // --- Lose delay ---
  // Seconds a game that has lost control still runs before it ends; counts down each tick while
  // above 0. A bomb that goes off sets it (not stored: it is over in moments).
  void SetLoseDelay(float seconds) { mLoseDelay = seconds; }
  float GetLoseDelay() const { return mLoseDelay; }
  // Whether a game that has lost control may end now.
  bool IsLoseDelayOver() const { return mLoseDelay <= 0.0f; }
  // --- end of lose delay ---

  // The tutorial flag: while set, every observer hears the starts of "EActionMove".
  bool IsTutorial() const { return mTutorial; }
  void SetTutorial(bool on) { mTutorial = on; }

 private:
  struct EventSlot {
    std::unique_ptr<EFreeplayEvent> event;
    EventEnd lastEnd;
  };

  EFreeplayObservers mObservers;
  EDestructionMarkerQueue mMarkers;
  CleanupParameters mCleanup;
  std::vector<EventSlot> mEvents;
  int32_t mNextEventNumber = 0;
  bool mTutorial = false;
  float mLoseDelay = 0.0f;
};

// Registers the controller's creator with the mission factory (calling it again changes nothing).
void RegisterFreeplayController();
