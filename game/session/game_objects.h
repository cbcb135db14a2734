// The named category counters of the per-tick object pass (Game::UpdateObjects): their names,
// in the order the pass writes them into the running mission, and their indices. Missions,
// freeplay events, objectives and scripts read them by these names.
#pragma once

#include <array>
#include <cstdint>

namespace session_counters {

enum Counter : int {
  kObjects, kPersons, kHouses, kVehicles, kSquadVehicles,
  kBurningObjects, kBurntObjects, kBurningHouses, kBurntHouses, kBurntVehicles, kSmokingVehicles, kBurningVehicles,
  kCivils, kSquads, kAnimals, kGangsters, kGangstersNotInCar,
  kDrowning,
  kInjuredCivils, kInjuredSquads, kInjuredGangsters, kInjuredPersons, kInjuredPersonsNotInCar, kInjuredPersonsBlocked,
  kContaminatedPersons, kContaminatedCivils, kContaminatedAnimals, kContaminatedGangsters, kContaminatedSquads,
  kDeadCivils, kDeadSquads, kDeadGangsters, kDeadPersons, kDeadAnimals,
  kVehiclesShouldMove, kVehiclesMoving,
  // The flag counters: every object with the flag, then the eligible ones ("nb").
  kFlagAllFirst,
  kCoolableAll = kFlagAllFirst + 5,
  kHiddenAll = kFlagAllFirst + 11,
  kFlagNbFirst = kFlagAllFirst + 21,
  kCoolableNb = kFlagNbFirst + 5,
  kHiddenNb = kFlagNbFirst + 11,
  kFreeTFMB = kFlagNbFirst + 21,
  kFreeFMB, kEmptyTRL, kEmptyRL,
  kCoolableObjects, kExtinguishableObjects,
  kWoundedSquads, kAccessibleHouses, kFreeRescueDogs, kCarWithEnclosedPerson, kCutableObjects, kLockedHouses,
  kFreeHoseConnections, kAskablePersons, kFreeDLKs, kRepairableCars, kHousesForJumppad,
  kInstalledJumppads, kInstalledRoadblocks, kAreaLights, kPickableAnimal, kInstalledBarriertape,
  kCount
};
static_assert(kCount == 100, "one hundred category counters");

// The object flags behind the 21 flag counters, in counter order (the coolable slot's counters
// are constants, the hidden slot's eligible counter is always 0).
extern const std::array<uint32_t, 21> kFlagBits;
// The counter names, in the order they are written.
extern const std::array<const char*, kCount> kNames;

}  // namespace session_counters
