/*
 * Registers a creator that makes a new sandbox mission under that mission's number, and then
 * registers the freeplay controller.
 */
#include "game/missions/scripts/mission_scripts.h"

#include "game/freeplay/freeplay.h"
#include "game/missions/mission_factory.h"
#include "game/missions/scripts/mission_sandbox.h"

namespace {

EMission* MakeSandboxMission() { return new EMissionSandbox(); }

}  // namespace

void RegisterMissionScripts() {
  RegisterMissionCreator(EMissionSandbox::kMissionNumber, &MakeSandboxMission);
  RegisterFreeplayController();
}
