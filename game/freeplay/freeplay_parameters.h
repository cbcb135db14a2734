// The freeplay parameter files: the settings the controller reads from "mod:Specs/" (the general
// file in a reset pass, then the map's, the start kind's and the player count's files in overlay
// passes that change only what they name). The controller (EFreeplay::LoadEventParameters and its
// section readers) owns one of each record below; this header holds the records, their defaults
// and the names of the keys.
#pragma once

#include <cstdint>
#include <map>

#include "baselib/blstring.h"

namespace fpparams {

// The general file, read in every reset pass.
inline constexpr const char16_t* kGeneralFile = u"mod:Specs/freeplayparameters.xml";

// The score keys: the points each event kind earns when solved, in their reading order.
enum ScoreKey : int32_t {
  kScoreForestFire, kScoreBombExplosion, kScoreCarAccidentNoWater, kScoreEventMassCarambolage, kScoreRiotMob,
  kScorePunchFest, kScoreRandomFire, kScoreRandomFireNoHouses, kScoreCigarette, kScoreCigaretteNoHouses,
  kScoreHeartAttack, kScoreFall, kScoreShock, kScoreCirculatoryCollapse, kScoreFoodPoisoning, kScoreStroke,
  kScoreFlashStrike, kScoreShopLifting, kScoreCarTheft, kScorePickpocketing, kScoreTrafficLightFailure,
  kScoreRailwayCrossingFailure, kScoreSuicideDrowning, kScoreCarAccident, kScoreBomber, kScoreRowdy,
  kScoreHostageTaking, kScoreArsonist, kScoreRabidDog, kScoreDemonstration, kScoreBankRobbery,
  kScoreSuicideTrack, kScoreSuicideWindow, kScoreGasExplosion, kScoreRunningAmok, kScoreBecomingMurderer,
  kScoreEarthquake, kScoreCivilcarDefect, kScoreShortCircuit, kScoreAnimalCadaver, kScoreHail,
  kScoreAmokDrive, kScoreTrafficJam, kScoreHydrantDamaged, kScoreSaboteur, kScoreElectricShock, kScoreSniper,
  kScoreMissingPerson, kScoreHomicide, kScoreRadioactiveCloud, kScoreZombie, kScoreSylvester, kScoreJailbreak,
  kScoreSnowChaos, kScoreInjuredPersonAfterStorm, kScorePlunder, kScoreTumbledTree, kScoreSwineFlue,
  kScoreChopperCrash, kScoreMissingaPersonAfterSnowStorm, kScoreSavageDogs, kScoreBrokenPowerLine,
  kScoreKillerBees, kScoreSmog, kScoreCaveIceSkater, kScoreOverflowAfterRain, kScoreTrafficChaos, kScoreCramp,
  kScoreSunStroke, kScoreHeatStroke, kScoreSlippedPerson, kScoreUnderCooling, kScoreFrostbite,
  kScorePneumonia, kScoreHitByDebris, kScoreFluEpidemic, kScoreFreezingRain, kScoreHydrantDamagedIcing,
  kScoreTraining, kScoreBlackout, kScoreHydrophobia, kScoreStormDisaster, kScoreTerroristAttack,
  kScoreTerrorist, kScoreMPKillerBees, kScoreForestFireMP, kScoreMeteorShower, kScoreSnowStormMP,
  kScoreAvalancheMP, kScoreChristmasTreeBurn, kScoreKeyCount
};
// The element names of the score keys, by ScoreKey, spelled as the files spell them.
extern const char* const kScoreKeyNames[kScoreKeyCount];
// The score key of an element name (exact spelling), kScoreKeyCount for none.
ScoreKey FindScoreKey(const char* name);
// The default points of a score key: 1, and 0 for the training and the blackout.
int32_t DefaultScore(ScoreKey key);

// The 21 kinds of scored deeds of "IndividualScore" (SceneGameSession::ECS_AGILITY to
// ECS_CIVIL_DESTROYED).
inline constexpr int32_t kScoreKindCount = 21;

}  // namespace fpparams

// The global keys of the parameter files (those the scheduler reads are FreeplayScheduleSettings,
// freeplay.h). Default values are the general file's defaults; times in seconds unless noted.
struct FreeplaySettings {
  // 0 seeds the controller's generator from the clock.
  int32_t seed = 0;
  float buyFactor = 10.0f;
  float sellFactor = 0.5f;
  // The speed of the freeplay clock.
  float timeSpeedFactor = 1.0f;
  int32_t startBudget = 100000;
  int32_t maxBudget = 200000;
  int32_t earnings = 10000;
  int32_t injuredSavedReward = 10;
  int32_t civilInjuredPenalty = 500;
  // The time of day at the start ("StartTime", hour and minute).
  int32_t startHour = 6;
  int32_t startMinute = 0;
  float squadPriceGrowth = 5.0f;
  float initialScorePerMinute = 100.0f;
  float innocentPersonWoundedPermanentPenalty = 50.0f;
  float innocentPersonKilledPermanentPenalty = 75.0f;
  float innocentVehicleShotPermanentPenalty = 50.0f;
  float regeneratePermanentPenaltyPerMinute = 0.0f;
  float maxScoreStepPerMinute = 1.0f;
  int32_t cheatPenaltyMinSpawnsBlockedPerMinute = 1000;
  int32_t cheatPenaltyMaxSpawnsBlockedPerMinute = 10000;
  float cheatPenaltyMinTrafficJamRatio = 1.0f;
  float cheatPenalityScaling = 0.0f;
  int32_t maxParkingSpace = 30;
  float firePlaneTimeOut = 120.0f;
  // Multiplayer.
  float timeActivePlayerSwitchMP = 30.0f;
  // The points of each event kind when solved, by fpparams::ScoreKey.
  int32_t scores[fpparams::kScoreKeyCount];
  // Metres.
  float contaminationRange = 10.0f;
  // Handed to each railway observer.
  float trainCycle = 25.0f;

  FreeplaySettings();
};

// "IndividualScore": the points of one deed of each score kind, the score threshold of each star
// and the stars a medal needs.
struct FreeplayScoring {
  int32_t points[fpparams::kScoreKindCount];
  double starThresholds[fpparams::kScoreKindCount];
  int32_t medalStars = 3;

  // Every deed 1 point, star i at i × 1000.0, a medal at 3 stars.
  FreeplayScoring();
};

// "Rating": the upper rating limit of the difficulty, the margin above it at which a challenge
// is lost, its growth with time and the named rating factors.
struct FreeplayRating {
  float upperLimit = 200.0f;
  float challengeAbortRatingDifference = 100.0f;
  float timeFactor = 0.0f;
  std::map<BLString, float> factors;
};
