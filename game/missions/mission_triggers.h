// The per-object decision of the mission's trigger report: which kinds a trigger's filter bits
// collect, and whether a collected object is reported to the mission's OnTrigger. Kept apart from
// the scene walk (the mission host's ReportTriggers) so that it holds without a map.
#pragma once

#include <cstdint>

namespace mission_triggers {

// Filter bits of a trigger.
constexpr int32_t kObjects = 1 << 0;
constexpr int32_t kVehicles = 1 << 1;
constexpr int32_t kPersons = 1 << 2;
constexpr int32_t kByName = 1 << 3;
constexpr int32_t kSquadVehicles = 1 << 4;
constexpr int32_t kSquadPersons = 1 << 5;

// Actor kinds the trigger collects.
constexpr uint32_t kObjectKind = 0x2;
constexpr uint32_t kVehicleKind = 0x8;
constexpr uint32_t kPersonKind = 0x10;

// The squad role's type.
constexpr int32_t kSquadRole = 2;

// One collected object as the decision sees it.
struct Candidate {
  uint32_t kind = 0;
  // Vehicles: EVehicle::IsCivil.
  bool civil = false;
  // Persons: the role type (2 squad).
  int32_t roleType = 0;
  const char* name = nullptr;
};

// The kinds to collect: bit 0 objects, bit 1 and 4 vehicles, bit 2 and 5 persons, bit 3 all three.
uint32_t KindMask(int32_t filterBits);

// Whether the object is reported. Filter bits of exactly 8 match the object named as the trigger;
// otherwise a kind match, and with bit 3 also the filter name. Names compare exactly; a null name
// equals the empty one.
bool Matches(int32_t filterBits, const char* triggerName, const char* filterName, const Candidate& candidate);

}  // namespace mission_triggers
