/*
 * Keeps the one current MissionHost behind a pointer it does not own and never leaves null.
 */
#include "game/missions/mission_host.h"

namespace {

MissionHost gDefaultMissionHost;
MissionHost* gMissionHost = &gDefaultMissionHost;

}  // namespace

void SetMissionHost(MissionHost* host) { gMissionHost = host != nullptr ? host : &gDefaultMissionHost; }

MissionHost& GetMissionHost() { return *gMissionHost; }
