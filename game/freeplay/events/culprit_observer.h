// What the observers of the street incidents and of the armed culprits share: the done flag at
// the head of their records, the controller's event of their kind looked up by its type name on
// use, and the event announced once. They keep identifiers only and look every object up on
// use. Main thread only.
#pragma once

#include <cstdint>

#include "game/freeplay/freeplay_observer.h"

class EFreeplayEvent;
class EGenericObject;
class EPerson;

namespace fpevents {
// A person such an observer still follows: present, not carried, in no vehicle or house, not
// linked (arrested or led), uninjured and shown.
bool IsAvailablePerson(const EPerson* person);
}  // namespace fpevents

class EFPCulpritObserver : public EFreeplayObserver {
 public:
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  bool IsDone() const { return mDone; }

 protected:
  EFPCulpritObserver(int32_t type, int32_t watchedId, const char* eventType)
      : EFreeplayObserver(type, watchedId), mEventType(eventType) {}
  EFPCulpritObserver(int32_t type, const char* eventType) : EFreeplayObserver(type), mEventType(eventType) {}
  EPerson* Person() const;
  EFreeplayEvent* Event() const;
  // The event finished as failed with announcement.
  void FailEvent();
  // The event announced at the position (nothing when it is running already).
  void Announce(const eng::Vec3& at, EGenericObject* object);
  // Whether the action's report names the watched object as its actor.
  bool IsOwn(const EActionInfo* info) const;
  // 1 when done; 0 while the person is available and still busy; else 1.
  int32_t FollowWhileBusy(bool pathCounts) const;

  const char* mEventType;
  bool mDone = false;
};
