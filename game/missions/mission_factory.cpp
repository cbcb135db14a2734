/*
 * Creates missions through a table of function pointers indexed by mission number, with a separate
 * slot for freeplay. Both start out null, so creators must be registered before anything can be
 * made.
 */
#include "game/missions/mission_factory.h"

#include <array>

#include "game/missions/mission.h"

namespace {

std::array<MissionCreator, kMissionNumberCount> gMissionCreators{};
FreeplayCreator gFreeplayCreator = nullptr;

}  // namespace

bool RegisterMissionCreator(int32_t number, MissionCreator creator) {
  if (number < 0 || number >= kMissionNumberCount) return false;
  // A later registration for the same number replaces the earlier one.
  gMissionCreators[static_cast<size_t>(number)] = creator;
  return true;
}

MissionCreator FindMissionCreator(int32_t number) {
  if (number < 0 || number >= kMissionNumberCount) return nullptr;
  return gMissionCreators[static_cast<size_t>(number)];
}

EMission* CreateMission(int32_t number) {
  const MissionCreator creator = FindMissionCreator(number);
  EMission* mission = creator != nullptr ? creator() : nullptr;
  // The number is set after construction, so it takes the place of an index the constructor chose.
  if (mission != nullptr) mission->SetMissionIndex(number);
  return mission;
}

void RegisterFreeplayCreator(FreeplayCreator creator) { gFreeplayCreator = creator; }

EMission* CreateFreeplayController(int32_t startKind) {
  return gFreeplayCreator != nullptr ? gFreeplayCreator(startKind) : nullptr;
}
