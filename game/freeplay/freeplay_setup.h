// What the freeplay start-up (EFreeplay::Setup, freeplay_setup.cpp) chooses by map and start
// kind, and the local date the freeplay game reads (the date-bound events ask it), which tests
// and the scripted player replace. Main thread only.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>

#include "baselib/blstring.h"

// The soundtrack of the map: "F01" for "Pelan_fp1.zqm" and any map not listed, "F02", "F03",
// and "F04" for "Pelan_fpx.zqm" and "Kalen_fp.zqm" (names compared ignoring case).
const char* FreeplaySoundtrackForMap(const BLWString& mapName);
// The tips category of the start kind: "CAMPAIGN_TIPS" (2), "MULTIPLAY_TIPS" (3, 4),
// "FREEPLAY_TIPS" (0, 1 and any other).
const char* FreeplayTipsForStartKind(int32_t startKind);
// The allowance file of the map and start kind: "mod:Specs/freeplaybase_mapN.xml" (kinds 0 to 2)
// or "..._mapN_mp.xml" (3, 4); empty for a map without a number.
BLWString FreeplayAllowanceFile(const BLWString& mapName, int32_t startKind);

// The local date and time (std::tm as localtime_r fills it). The default source reads the
// system clock; a source set here answers instead (null puts the default back).
using FreeplayDateSource = std::function<std::tm()>;
void SetFreeplayDateSource(FreeplayDateSource source);
std::tm FreeplayLocalDate();

// The seed of the scheduler's draws of the freeplay games started from now on when their
// parameters give no "Seed" of their own (the scripted player's "seed" sets it, so that a play's
// seed chooses its events); ClearFreeplayStartSeed puts back the seed from the session's timer.
void SetFreeplayStartSeed(uint32_t seed);
void ClearFreeplayStartSeed();
