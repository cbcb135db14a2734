/*
 * Decides which actor kinds a trigger collects and which collected objects it reports. KindMask is
 * the coarse choice, where a squad bit collects the whole kind. Matches then narrows each
 * candidate by its civil flag, role and name.
 */
#include "game/missions/mission_triggers.h"

#include <cstring>

namespace mission_triggers {

namespace {

bool MissionTriggerNamesEqual(const char* a, const char* b) {
  return std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "") == 0;
}

bool MissionTriggerKindMatches(int32_t bits, const Candidate& candidate) {
  switch (candidate.kind) {
    case kObjectKind: return (bits & kObjects) != 0;
    // The squad bit admits only vehicles that are not civil; the plain vehicle bit admits both
    // sorts.
    case kVehicleKind: return (bits & kVehicles) != 0 || ((bits & kSquadVehicles) != 0 && !candidate.civil);
    case kPersonKind: return (bits & kPersons) != 0 || ((bits & kSquadPersons) != 0 && candidate.roleType == kSquadRole);
    default: return false;
  }
}

}  // namespace

uint32_t KindMask(int32_t filterBits) {
  uint32_t kinds = 0;
  if ((filterBits & kObjects) != 0) kinds |= kObjectKind;
  if ((filterBits & (kVehicles | kSquadVehicles)) != 0) kinds |= kVehicleKind;
  if ((filterBits & (kPersons | kSquadPersons)) != 0) kinds |= kPersonKind;
  if ((filterBits & kByName) != 0) kinds |= kObjectKind | kVehicleKind | kPersonKind;
  return kinds;
}

bool Matches(int32_t filterBits, const char* triggerName, const char* filterName, const Candidate& candidate) {
  // Has to come before the kind test, which knows no name bit and would reject every candidate
  // here.
  if (filterBits == kByName) return MissionTriggerNamesEqual(candidate.name, triggerName);
  if (!MissionTriggerKindMatches(filterBits, candidate)) return false;
  return (filterBits & kByName) == 0 || MissionTriggerNamesEqual(candidate.name, filterName);
}

}  // namespace mission_triggers
