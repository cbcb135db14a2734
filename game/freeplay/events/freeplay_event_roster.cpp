/*
 * Holds the fixed name tables of the freeplay kinds and turns a type name into an event object. A
 * name is resolved to a slot, its roster position or the extra last one for the tutorial, and
 * SetEventMaker and MakeEvent share the maker table indexed by that slot. MakeEvent tries the
 * entered maker, then the built kinds, then falls back to EFPPendingKind, whose Trigger starts
 * nothing.
 */
#include "game/freeplay/events/freeplay_event_roster.h"

#include <cstring>

#include "game/freeplay/events/event_kinds.h"
#include "game/freeplay/events/pending_kind.h"

// Returning 0 reports that nothing was started; place and object keep what the caller put in them.
int32_t EFPPendingKind::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)place;
  (void)object;
  (void)overBudget;
  return 0;
}

namespace fpevents {

// A name's position is also its slot in gMakers, so both move together. The array must stay full:
// a name too few would leave a null at the end, which the strcmp pass in FindMakerSlot would read.
const char* const kRoster[kRosterSize] = {
    "EFPEventCigarette", "EFPEventCigaretteNoHouses", "EFPRandomFire", "EFPRandomFireNoHouses",
    "EFPEventHeartAttack", "EFPEventFall", "EFPEventShock", "EFPEventFoodPoisoning",
    "EFPEventCirculatoryCollapse", "EFPEventStroke", "EFPEventFlashStrike", "EFPGasExplosion",
    "EFPPickpocketing", "EFPBecomingMurderer", "EFPRunningAmok", "EFPEventTrafficLightFailure",
    "EFPEventRailwayCrossingFailure", "EFPEventSuicideDrowning", "EFPEventCarAccident", "EFPCarAccidentNoWater",
    "EFPEventShopLifting", "EFPEventCarTheft", "EFPBomber", "EFPRowdy",
    "EFPHostageTaking", "EFPEarthquake", "EFPArsonist", "EFPRabidDog",
    "EFPEventCivilcarDefect", "EFPEventShortCircuit", "EFPDemonstration", "EFPBombExplosion",
    "EFPForestFire", "EFPRiotMob", "EFPPunchFest", "EFPBankRobbery",
    "EFPEventSuicideTrack", "EFPEventSuicideWindow", "EFPAnimalCadaver", "EFPHail",
    "EFPAmokDrive", "EFPTrafficJam", "EFPSaboteur", "EFPElectricShock",
    "EFPSniper", "EFPMissingPerson", "EFPRadioactiveCloud", "EFPZombie",
    "EFPSylvester", "EFPHomicide", "EFPJailbreak", "EFPSnowChaos",
    "EFPInjuredPersonAfterStorm", "EFPPlunder", "EFPTumbledTree", "EFPSwineFlu",
    "EFPChopperCrash", "EFPMissedPersonAfterStorm", "EFPSavageDogs", "EFPBrokenPowerLine",
    "EFPKillerBees", "EFPSmog", "EFPTrafficChaos", "EFPFluEpidemic",
    "EFPFreezingRain", "EFPHydrantDamaged", "EFPHydrantDamagedIcing", "EFPOverflowAfterRain",
    "EFPPneumonia", "EFPHitByDebris", "EFPCramp", "EFPSunStroke",
    "EFPHeatStroke", "EFPSlippedPerson", "EFPUnderCooling", "EFPFrostbite",
    "EFPCaveIceSkater", "EFPBlackout", "EFPHydrophobia", "EFPStormDisaster",
    "EFPTerroristAttack", "EFPTerrorists", "EMPKillerBees", "EFPForestFireMP",
    "EFPEventMassCarambolage", "EFPMeteorShower", "EFPSnowStormMP", "EFPAvalancheMP",
    "EFPChristmastreeBurn",
};

// Runs parallel to EventRef, so an entry added or moved here needs the same change in the enum.
// "EFPHostageTaking" stands at index 7, the value of kRefHostageTaking, while its roster position
// is 24.
const char* const kRefNames[kRefCount] = {
    "EFPEventSuicideDrowning", "EFPPickpocketing", "EFPBecomingMurderer", "EFPEventCarAccident",
    "EFPCarAccidentNoWater", "EFPBomber", "EFPRowdy", "EFPHostageTaking", "EFPEarthquake", "EFPArsonist",
    "EFPRabidDog", "EFPDemonstration", "EFPEventTrafficLightFailure", "EFPRiotMob", "EFPPunchFest",
    "EFPBankRobbery", "EFPEventSuicideTrack", "EFPEventSuicideWindow", "EFPEventRailwayCrossingFailure",
    "EFPRunningAmok", "EFPHail", "EFPSaboteur", "EFPElectricShock", "EFPSniper", "EFPHomicide",
    "EFPRadioactiveCloud", "EFPAnimalCadaver", "EFPJailbreak", "EFPPlunder", "EFPChopperCrash",
    "EFPMissedPersonAfterStorm", "EFPSavageDogs", "EFPBrokenPowerLine", "EFPKillerBees", "EFPSmog",
    "EFPTrafficChaos", "EFPFluEpidemic", "EFPSwineFlu", "EFPFreezingRain", "EFPHydrantDamaged",
    "EFPHydrantDamagedIcing", "EFPOverflowAfterRain", "EFPCaveIceSkater", "EFPTraining", "EFPBlackout",
    "EFPEventShopLifting", "EFPAmokDrive", "EFPHydrophobia", "EMPKillerBees",
};

// Exact, case-sensitive search. The result for an unknown or null name is one past the last entry,
// so test for it before indexing kRefNames.
EventRef FindEventRef(const char* typeName) {
  if (typeName == nullptr) return kRefCount;
  for (int32_t i = 0; i < kRefCount; ++i) {
    if (std::strcmp(kRefNames[i], typeName) == 0) return static_cast<EventRef>(i);
  }
  return kRefCount;
}

namespace {

// The entered makers, by roster position; the last slot is the tutorial's.
EventMaker gMakers[kRosterSize + 1] = {};

// Gives 0 to 88 for a roster name, 89 for the tutorial and -1 for null or an unknown name. A
// copied string "EFPHostageTaking" misses the address pass and still gets 24 from the text pass.
int32_t FindMakerSlot(const char* typeName) {
  if (typeName == nullptr) return -1;
  // The start-up makes its kinds by the roster's own names: found by address first.
  for (int32_t i = 0; i < kRosterSize; ++i) {
    if (kRoster[i] == typeName) return i;
  }
  if (std::strcmp(typeName, kTrainingKind) == 0) return kRosterSize;
  for (int32_t i = 0; i < kRosterSize; ++i) {
    if (std::strcmp(kRoster[i], typeName) == 0) return i;
  }
  return -1;
}

}  // namespace

bool SetEventMaker(const char* typeName, EventMaker maker) {
  const int32_t slot = FindMakerSlot(typeName);
  if (slot < 0) return false;
  // Overwrites an earlier maker without notice; a null empties the slot, which MakeEvent then
  // skips.
  gMakers[slot] = maker;
  return true;
}

// An entered maker (a test's) comes first, then the built kinds (event_kinds.h); a kind not built
// yet gets the stand-in of its name. The four kinds that take their name from the roster
// ("EFPEventCarAccident", "EFPSnowChaos", "EFPEventMassCarambolage", "EFPSnowStormMP") are made
// with the name passed on, as every maker is.
std::unique_ptr<EFreeplayEvent> MakeEvent(const char* typeName) {
  const int32_t slot = FindMakerSlot(typeName);
  if (slot >= 0 && gMakers[slot] != nullptr) {
    // A maker may decline by returning null; the search then goes on to the built kinds.
    if (std::unique_ptr<EFreeplayEvent> event = gMakers[slot](typeName)) return event;
  }
  if (slot >= 0 && slot <= kRosterSize) {
    if (std::unique_ptr<EFreeplayEvent> event = MakeBuiltKind(typeName)) return event;
  }
  // Names outside the roster end here too, so the caller gets an object and not a null.
  return std::make_unique<EFPPendingKind>(typeName);
}

}  // namespace fpevents
