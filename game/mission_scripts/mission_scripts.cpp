#include "game/mission_scripts/mission_scripts.h"

#include "game/freeplay/freeplay.h"
#include "game/mission_scripts/mission_sandbox.h"
#include "game/missions/mission_factory.h"

namespace {

EMission* MakeSandboxMission() { return new EMissionSandbox(); }

}  // namespace

void RegisterMissionScripts() {
  RegisterMissionCreator(EMissionSandbox::kMissionNumber, &MakeSandboxMission);
  RegisterFreeplayController();
}
