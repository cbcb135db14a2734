// The roster of the freeplay event kinds: the 89 type names in their fixed order (the order the
// kinds read their parameters in, the scheduler walks its candidates in and their records follow
// one another in a savegame), the kinds the controller addresses directly, and the maker of each
// kind's object. The tutorial kind "EFPTraining" is a direct reference only, never in the list.
#pragma once

#include <cstdint>
#include <memory>

class EFreeplayEvent;

namespace fpevents {

inline constexpr int32_t kRosterSize = 89;
inline constexpr const char* kTrainingKind = "EFPTraining";

// The type names, in roster order.
extern const char* const kRoster[kRosterSize];

// The kinds the controller keeps a direct reference to (48 of the list, and the tutorial).
enum EventRef : int32_t {
  kRefSuicideDrowning, kRefPickpocketing, kRefBecomingMurderer, kRefCarAccident, kRefCarAccidentNoWater,
  kRefBomber, kRefRowdy, kRefHostageTaking, kRefEarthquake, kRefArsonist, kRefRabidDog, kRefDemonstration,
  kRefTrafficLightFailure, kRefRiotMob, kRefPunchFest, kRefBankRobbery, kRefSuicideTrack, kRefSuicideWindow,
  kRefRailwayCrossingFailure, kRefRunningAmok, kRefHail, kRefSaboteur, kRefElectricShock, kRefSniper,
  kRefHomicide, kRefRadioactiveCloud, kRefAnimalCadaver, kRefJailbreak, kRefPlunder, kRefChopperCrash,
  kRefMissedPersonAfterStorm, kRefSavageDogs, kRefBrokenPowerLine, kRefKillerBees, kRefSmog, kRefTrafficChaos,
  kRefFluEpidemic, kRefSwineFlu, kRefFreezingRain, kRefHydrantDamaged, kRefHydrantDamagedIcing,
  kRefOverflowAfterRain, kRefCaveIceSkater, kRefTraining, kRefBlackout, kRefShopLifting, kRefAmokDrive,
  kRefHydrophobia, kRefKillerBeesMP, kRefCount
};
// The type name of each direct reference, by EventRef.
extern const char* const kRefNames[kRefCount];

// The direct reference of a type name, kRefCount for none.
EventRef FindEventRef(const char* typeName);

// How the object of a kind is made, given its roster name.
using EventMaker = std::unique_ptr<EFreeplayEvent> (*)(const char* typeName);
// Enters the maker of a roster kind or of the tutorial (null puts the stand-in back); false, and
// nothing entered, for any other name. Objects are only ever made for the roster's names.
bool SetEventMaker(const char* typeName, EventMaker maker);
// A new object of the kind of the type name: its entered maker's, else a built kind's
// (event_kinds.h), else an EFPPendingKind of that name. The four kinds whose constructors take
// their name are handed the roster's.
std::unique_ptr<EFreeplayEvent> MakeEvent(const char* typeName);

}  // namespace fpevents
