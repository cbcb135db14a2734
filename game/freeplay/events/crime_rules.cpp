/*
 * Decides whether a passer-by can be drawn into an event and takes a dead offender through to the
 * end of that event. The tests build on one another: the civilian test adds a prototype check to
 * the free-person test, which ends with a search for a carrier. The dead-offender check keeps its
 * progress in the event's countdown, so it has to be called again each tick with the same event.
 */
#include "game/freeplay/events/crime_rules.h"

#include "game/actions/action_list.h"
#include "game/actions/small_actions.h"
#include "game/actors/path.h"
#include "game/freeplay/events/freeplay_event.h"
#include "game/freeplay/events/freeplay_event_helpers.h"
#include "game/freeplay/freeplay.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"

namespace fpcrime {

const char* EscapePathPrefix(bool multiplayer) { return multiplayer ? kAmokPathPrefix : kEscapePathPrefix; }

// The link is stored on the carrier, so the person list is searched for one that names this id.
// Without a scene nobody counts as carried.
bool IsCarried(const EPerson& person) {
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return false;
  const int32_t id = person.GetId();
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    const auto* carrier = static_cast<const EGenericObject*>(node->mValue);
    if (carrier != nullptr && carrier != &person && carrier->GetCarriedPersonID() == id) return true;
  }
  return false;
}

bool IsMarkedForRemoval(const EGenericObject& object) { return object.HasAction(EActionDeleteOwner::kClassName); }

bool IsFreeCivilian(const EFreeplayEvent& event, const EPerson& person) {
  return EFreeplayEvent::IsCivilianPrototype(&person) && IsFreePerson(event, person);
}

bool IsFreePerson(const EFreeplayEvent& event, const EPerson& person) {
  if (person.GetInjuryState() != 0 || person.GetRoleType() != PRT_CIVILIAN) return false;
  const eng::Vec3& p = person.mPosition;
  if (!event.IsValidPosition(eng::Point(p), false)) return false;
  if (person.GetVehicleId() != -1 || person.IsLinked()) return false;
  return !IsCarried(person);
}

EPath* FindEscapePath(const char* prefix, const eng::Vec3& position) {
  return fpevents::FindNearestPathByPrefix(prefix, position);
}

int32_t TakeNumberWithoutActivation(EFreeplayEvent& event) {
  // An event that already has a number keeps it, so a second call uses up no further one.
  if (event.GetEventId() < 0) {
    if (EFreeplay* controller = EFreeplay::Running()) event.SetEventId(controller->TakeEventNumber());
  }
  return event.GetEventId();
}

void TagWithEvent(const EFreeplayEvent& event, EGenericObject& object) { object.mEventType = event.GetEventId(); }

OffenderState CheckDeadOffender(EFreeplayEvent& event, EPerson& offender, int32_t& offenderId) {
  if (offender.GetInjuryState() != 3) return OffenderState::kAlive;
  const float countdown = event.GetCountdown();
  // A negative countdown means none is running yet. Above 0.0 it still runs; at 0.0 the body
  // checks below repeat each tick until the body lies free.
  if (countdown < 0.0f) {
    event.SetCountdown(fpevents::DeadBodyCountdown());
    return OffenderState::kCounting;
  }
  if (countdown != 0.0f) return OffenderState::kCounting;
  if (offender.GetVehicleId() != -1 || IsCarried(offender) || EGenericObject::IsObjectHidden(offender) ||
      offender.IsLinked()) {
    return OffenderState::kWaiting;
  }
  event.Finish(false, true);
  offenderId = -1;
  if (offender.IsInterruptible()) fpevents::RemoveBody(offender);
  return OffenderState::kRemoved;
}

}  // namespace fpcrime
