// The mission factory: which creator makes the mission of a campaign mission number, and which
// makes the freeplay controller. Each mission class and the freeplay controller register their
// own creator; a number without one makes no mission. The creator only constructs: the session
// makes the new object its running mission. Main thread only.
#pragma once

#include <cstdint>

class EMission;

using MissionCreator = EMission* (*)();

// Numbers 0 to 20 are the campaign's missions (0 the sandbox, 20 the tutorial).
inline constexpr int32_t kMissionNumberCount = 21;

// Registers (or with null removes) the creator of a mission number; numbers outside 0 to 20 are
// refused (false).
bool RegisterMissionCreator(int32_t number, MissionCreator creator);
// The creator of the number; null outside the table or without one.
MissionCreator FindMissionCreator(int32_t number);
// A new mission of the number, or null.
EMission* CreateMission(int32_t number);
// The freeplay controller's creator takes the start kind (0 endless, 1 challenge, 2 the quest
// campaign, 3 and 4 multiplayer) and answers null for a kind it does not play.
using FreeplayCreator = EMission* (*)(int32_t startKind);
// The freeplay controller's creator (null removes it) and a new controller of the start kind
// (null without a creator or for a kind it refuses).
void RegisterFreeplayCreator(FreeplayCreator creator);
EMission* CreateFreeplayController(int32_t startKind);
