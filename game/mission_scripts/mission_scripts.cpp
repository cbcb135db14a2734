/*
 * Connects campaign numbers with mission classes. Each small function in the unnamed namespace
 * creates one mission object, and RegisterMissionScripts hands its address to the mission factory
 * under the number the class itself declares as kMissionNumber. No mission is created here; that
 * happens when a registered function is called. A new mission script needs its include, its
 * creating function and its registration, and its number must differ from the others.
 */
#include "game/mission_scripts/mission_scripts.h"

#include "game/freeplay/freeplay.h"
#include "game/mission_scripts/mission01.h"
#include "game/mission_scripts/mission02.h"
#include "game/mission_scripts/mission03.h"
#include "game/mission_scripts/mission_d01.h"
#include "game/mission_scripts/mission_d02.h"
#include "game/mission_scripts/mission_d03.h"
#include "game/mission_scripts/mission04.h"
#include "game/mission_scripts/mission05.h"
#include "game/mission_scripts/mission06.h"
#include "game/mission_scripts/mission07.h"
#include "game/mission_scripts/mission08.h"
#include "game/mission_scripts/mission09.h"
#include "game/mission_scripts/mission_kalen01.h"
#include "game/mission_scripts/mission_kalen02.h"
#include "game/mission_scripts/mission_kalen03.h"
#include "game/mission_scripts/mission_kalen04.h"
#include "game/mission_scripts/mission_sandbox.h"
#include "game/mission_scripts/mission_tutorial.h"
#include "game/missions/mission_factory.h"

namespace {

// These functions return a plain pointer to a new object and keep no reference to it, so the
// caller takes over the ownership. They exist because a constructor's address cannot be passed as
// a function pointer.
EMission* MakeSandboxMission() { return new EMissionSandbox(); }
EMission* MakeMission01() { return new EMission01(); }
EMission* MakeMission02() { return new EMission02(); }
EMission* MakeMission03() { return new EMission03(); }
EMission* MakeMission04() { return new EMission04(); }
EMission* MakeMission05() { return new EMission05(); }
EMission* MakeMission06() { return new EMission06(); }
EMission* MakeMission07() { return new EMission07(); }
EMission* MakeMission08() { return new EMission08(); }
EMission* MakeMission09() { return new EMission09(); }
EMission* MakeTutorialMission() { return new EMissionTutorial(); }
EMission* MakeMissionKalen01() { return new EMissionKalen01(); }
EMission* MakeMissionKalen02() { return new EMissionKalen02(); }
EMission* MakeMissionKalen03() { return new EMissionKalen03(); }
EMission* MakeMissionKalen04() { return new EMissionKalen04(); }
EMission* MakeMissionD01() { return new EMissionD01(); }
EMission* MakeMissionD02() { return new EMissionD02(); }
EMission* MakeMissionD03() { return new EMissionD03(); }

}  // namespace

void RegisterMissionScripts() {
  // The number is read from the class and not repeated here, so changing kMissionNumber in a
  // mission's header moves its registration with it.
  RegisterMissionCreator(EMissionSandbox::kMissionNumber, &MakeSandboxMission);
  RegisterMissionCreator(EMission01::kMissionNumber, &MakeMission01);
  RegisterMissionCreator(EMission02::kMissionNumber, &MakeMission02);
  RegisterMissionCreator(EMission03::kMissionNumber, &MakeMission03);
  RegisterMissionCreator(EMission04::kMissionNumber, &MakeMission04);
  RegisterMissionCreator(EMission05::kMissionNumber, &MakeMission05);
  RegisterMissionCreator(EMission06::kMissionNumber, &MakeMission06);
  RegisterMissionCreator(EMission07::kMissionNumber, &MakeMission07);
  RegisterMissionCreator(EMission08::kMissionNumber, &MakeMission08);
  RegisterMissionCreator(EMission09::kMissionNumber, &MakeMission09);
  RegisterMissionCreator(EMissionTutorial::kMissionNumber, &MakeTutorialMission);
  RegisterMissionCreator(EMissionKalen01::kMissionNumber, &MakeMissionKalen01);
  RegisterMissionCreator(EMissionKalen02::kMissionNumber, &MakeMissionKalen02);
  RegisterMissionCreator(EMissionKalen03::kMissionNumber, &MakeMissionKalen03);
  RegisterMissionCreator(EMissionKalen04::kMissionNumber, &MakeMissionKalen04);
  RegisterMissionCreator(EMissionD01::kMissionNumber, &MakeMissionD01);
  RegisterMissionCreator(EMissionD02::kMissionNumber, &MakeMissionD02);
  RegisterMissionCreator(EMissionD03::kMissionNumber, &MakeMissionD03);
  // Freeplay is registered by its own function, since it goes through no mission number in this
  // list.
  RegisterFreeplayController();
}
