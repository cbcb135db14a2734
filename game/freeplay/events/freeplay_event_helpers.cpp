#include "game/freeplay/events/freeplay_event_helpers.h"

#include <limits>

#include "baselib/console.h"
#include "game/actions/action_list.h"
#include "game/actions/small_actions.h"
#include "game/actors/path.h"
#include "game/commands/person_handle.h"
#include "game/freeplay/destruction_marker.h"
#include "game/freeplay/events/freeplay_event.h"
#include "game/freeplay/freeplay.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"

namespace fpevents {

int32_t DrawInRange(int32_t min, int32_t max, bool inclusive) {
  const int64_t span = static_cast<int64_t>(max) - static_cast<int64_t>(min) + (inclusive ? 1 : 0);
  if (span <= 0) return min;
  return static_cast<int32_t>(static_cast<int64_t>(min) + static_cast<int64_t>(BLRand15()) % span);
}

bool CheckRange(const BLWString& kind, const char* minKey, const char* maxKey, float min, float max) {
  if (!(max < min)) return true;
  BLConsolePrintf("?%s: %s below %s", kind.ToNarrow().GetText(), maxKey, minKey);
  return false;
}

EPath* FindNearestPathByPrefix(const char* prefix, const eng::Vec3& position) {
  return FindNearestPath(prefix, position, true);
}

bool ReadNameNumber(const BLWString& name, int32_t prefixLength, int32_t& number) {
  const int32_t length = name.GetLength();
  if (prefixLength < 0 || prefixLength >= length) return false;
  const char16_t* text = name.GetText();
  int64_t value = 0;
  for (int32_t i = prefixLength; i < length; ++i) {
    const char16_t c = text[i];
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + (c - u'0');
    if (value > std::numeric_limits<int32_t>::max()) return false;
  }
  number = static_cast<int32_t>(value);
  return true;
}

bool IsSlotNumber(const BLWString& kind, const BLWString& name, int32_t number, int32_t first, int32_t slots) {
  if (number >= first && static_cast<int64_t>(number) < static_cast<int64_t>(first) + slots) return true;
  BLConsolePrintf("?%s: %s names no slot", kind.ToNarrow().GetText(), name.ToNarrow().GetText());
  return false;
}

bool RemoveBody(EGenericObject& body) { return body.PushAction<EActionDeleteOwner>(APM_REPLACE) != nullptr; }

float DeadBodyCountdown() { return 0.9f * EDestructionMarker::Parameters().waitMin; }

TrackedPersonState CheckTrackedPerson(EFreeplayEvent& event, int32_t personId) {
  if (!event.IsActive()) return TrackedPersonState::kInactive;
  const EScene* scene = EScene::Get();
  auto* person = scene != nullptr ? dynamic_cast<EPerson*>(scene->FindPerson(personId)) : nullptr;
  if (person == nullptr) {
    event.Finish(true, true);
    return TrackedPersonState::kSolved;
  }
  if (person->GetInjuryState() != 3) return TrackedPersonState::kWaiting;
  const float countdown = event.GetCountdown();
  if (countdown < 0.0f) {
    event.SetCountdown(DeadBodyCountdown());
    return TrackedPersonState::kWaiting;
  }
  if (countdown != 0.0f) return TrackedPersonState::kWaiting;
  if (person->GetVehicleId() >= 0 || person->IsInContainer() || EGenericObject::IsObjectHidden(*person) ||
      Person(person).IsBeingTreated()) {
    return TrackedPersonState::kWaiting;
  }
  event.Finish(false, true);
  RemoveBody(*person);
  return TrackedPersonState::kLost;
}

bool CheckEventFires(EFreeplayEvent& event) {
  if (!event.IsActive()) return false;
  const EFreeplay* controller = EFreeplay::Running();
  if (controller == nullptr) return false;
  const int32_t number = event.GetEventId();
  if (controller->CountBurningObjects(number) > 0) return false;
  event.Finish(controller->IsFireEventSuccessful(number), true);
  return true;
}

}  // namespace fpevents
