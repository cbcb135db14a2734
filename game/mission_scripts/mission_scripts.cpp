#include "game/mission_scripts/mission_scripts.h"

#include "game/freeplay/freeplay.h"
#include "game/mission_scripts/mission_sandbox.h"
#include "game/mission_scripts/mission_tutorial.h"
#include "game/missions/mission_factory.h"

namespace {

EMission* MakeSandboxMission() { return new EMissionSandbox(); }
EMission* MakeTutorialMission() { return new EMissionTutorial(); }

}  // namespace

void RegisterMissionScripts() {
  RegisterMissionCreator(EMissionSandbox::kMissionNumber, &MakeSandboxMission);
  RegisterMissionCreator(EMissionTutorial::kMissionNumber, &MakeTutorialMission);
  RegisterFreeplayController();
}
