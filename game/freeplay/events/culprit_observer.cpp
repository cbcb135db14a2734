// The shared base of the culprit observers: the done flag in the record, the event of the kind
// by its type name, the announcement once.
#include "game/freeplay/events/culprit_observer.h"

#include "baselib/archive.h"
#include "game/freeplay/events/crime_rules.h"
#include "game/freeplay/events/freeplay_event.h"
#include "game/freeplay/freeplay.h"
#include "game/persons/person.h"

namespace fpevents {

// The null test stands first because everything after it dereferences the person. A vehicle
// identifier of -1 means no vehicle, and an injury state above 0 already ends the availability.
bool IsAvailablePerson(const EPerson* person) {
  return person != nullptr && !fpcrime::IsCarried(*person) && person->GetVehicleId() == -1 &&
         person->GetOpenHouse() == nullptr && !person->IsInContainer() && !person->IsLinked() &&
         person->GetInjuryState() <= 0 && !person->IsHidden() && !EGenericObject::IsObjectHidden(*person);
}

}  // namespace fpevents

bool EFPCulpritObserver::SerializeTo(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeTo(archive)) return false;
  archive.WriteBool(mDone);
  return !archive.HasFailed();
}

// The order mirrors SerializeTo: the base record, then the flag. The flag goes through a local, so
// a failed read leaves mDone as it was.
bool EFPCulpritObserver::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeFrom(archive)) return false;
  bool done = false;
  archive.ReadBool(done);
  if (archive.HasFailed()) return false;
  mDone = done;
  return true;
}

// Looked up anew on each call; null when the watched object is gone or is not a person, so callers
// must test it.
EPerson* EFPCulpritObserver::Person() const { return dynamic_cast<EPerson*>(GetWatchedObject()); }

EFreeplayEvent* EFPCulpritObserver::Event() const {
  EFreeplay* controller = EFreeplay::Running();
  return controller != nullptr ? controller->FindEventByType(mEventType) : nullptr;
}

void EFPCulpritObserver::FailEvent() {
  if (EFreeplayEvent* event = Event()) event->Finish(false, true);
}

// The IsActive test is what makes a repeated call do nothing.
void EFPCulpritObserver::Announce(const eng::Vec3& at, EGenericObject* object) {
  EFreeplay* controller = EFreeplay::Running();
  EFreeplayEvent* event = Event();
  if (controller == nullptr || event == nullptr || event->IsActive()) return;
  controller->AnnounceEvent(*event, eng::Point(at), object);
}

bool EFPCulpritObserver::IsOwn(const EActionInfo* info) const {
  return info != nullptr && info->owner != nullptr && info->owner->GetId() == mWatchedId;
}

// The whole "or" is the condition of the choice. Example: a person without actions but still on a
// path gives 0 when pathCounts is true and 1 when it is false.
int32_t EFPCulpritObserver::FollowWhileBusy(bool pathCounts) const {
  if (mDone) return 1;
  const EPerson* person = Person();
  if (!fpevents::IsAvailablePerson(person)) return 1;
  return person->HasActions() || (pathCounts && person->mPath != nullptr) ? 0 : 1;
}
