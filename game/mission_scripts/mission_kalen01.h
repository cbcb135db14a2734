// EMissionKalen01: the first mission of the current edition's campaign (factory number 16).
// Part one: fires on a drilling platform and in a camp, a ship's crew drowning in the sea and
// injured persons; the platform may burn only for a tuned time, too many camp fires may not
// burn at once and no squad member, crew member or hotel guest may die. Part two begins when the
// fires are out: a flight to a hotel and a cut-scene there, after which the hotel's injured
// guests ("s2" objects) are shown and further objects catch fire. The derrick window shows the
// progress in percent (30 + 25 + 25 + 20); the mission is won when both objectives are solved in
// part two and the player closes the campaign progress window.
//
// The mission classifies the scene's objects by name once at its start and holds them by
// identifier; every later use looks the object up again, so an object that is gone (or was never
// on the map) only skips the step that needs it. Its saved progress is one record (State,
// visited by the save and the load alike); a load that fails part-way leaves the running mission
// as it was. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "baselib/blstring.h"
#include "game/missions/mission.h"
#include "game/mission_scripts/mission_zone_moves.h"
#include "game/missions/mission_services.h"

class Actor;
class EPerson;
class ESceneCamera;
class MissionRecord;

class EMissionKalen01 : public EMission {
 public:
  static constexpr int32_t kMissionNumber = 16;
  static constexpr const char* kTuningFile = "missionzkq_01.xml";
  static constexpr const char* kSoundtrack = "Kalen_01";
  static constexpr const char* kDefaultSound = "mod:Audio/FX/destruction/cologne01.wav";
  static constexpr const char* kFireDronePrototype = "mod:Prototypes/Vehicles/Fire Department/fwdf.zqp";

  // Object names.
  static constexpr const char* kDrillingFire = "fire_drilling";
  static constexpr const char* kCampFire = "fire_camp";
  static constexpr const char* kPlatform = "ifburnloose";
  static constexpr const char* kShipCrew = "ship_crew";
  static constexpr const char* kHotelAnimation = "hotel_ani";
  static constexpr const char* kSceneTwoFire = "scene2_burn";
  static constexpr const char* kTeleportAway = "teleport_away";
  static constexpr const char* kTeleportTo = "teleport_to";
  static constexpr const char* kFirstWave = "w1";
  static constexpr const char* kSecondWave = "w2";
  static constexpr const char* kSmokerAmbient = "smokerambient";

  // Camera flights, in the order of the stored form.
  enum Flight : int { kFlightCutscene, kFlightAction, kFlightAction1, kFlightPlatform, kFlightCount };
  static constexpr const char* kFlightPaths[kFlightCount] = {"cutscene", "action", "action1", "ifburnloose"};

  // Cut-scene phases.
  static constexpr int32_t kPhaseNone = 0;
  static constexpr int32_t kPhaseIntro = 1;
  static constexpr int32_t kPhaseToHotel = 2;
  static constexpr int32_t kPhaseHotel = 3;
  static constexpr int32_t kPhasePlatform = 4;

  // The 28 named timers, in the order they are added.
  enum Timer : int {
    kTimerNewUnit,
    kTimerHint02,
    kTimerHint05,
    kTimerPlatformBurning,
    kTimerPlatformWait,
    kTimerHint07,
    kTimerHint08,
    kTimerStopBlackSmoke,
    kTimerShowCutscene,
    kTimerHotelAction1,
    kTimerHotelAction2,
    kTimerHotelAction3,
    kTimerHotelAction4,
    kTimerAction01,
    kTimerAction02,
    kTimerAction03,
    kTimerAction04,
    kTimerAction05,
    kTimerCameraShake,
    kTimerSound1,
    kTimerSound2,
    kTimerSound3,
    kTimerSound4,
    kTimerHint11,
    kTimerSmoker1,
    kTimerSmoker2,
    kTimerSmoker3,
    kTimerSmoker4,
    kTimerCount
  };
  static const char* const kTimerNames[kTimerCount];

  // Objectives.
  static constexpr const char* kObjective01 = "MX01_OBJECTIVE_01";
  static constexpr const char* kObjective02 = "MX01_OBJECTIVE_02";

  // Failure flags (index 0 to 7) and the reason each reports.
  static constexpr int kFailFlagCount = 8;
  static constexpr int32_t kFailReasons[kFailFlagCount] = {1, 2, 3, 34, 4, 5, 6, 7};
  static constexpr int kFailPlatform = 0;
  static constexpr int kFailCampFires = 1;
  static constexpr int kFailShipCrew = 2;
  static constexpr int kFailGuest = 3;
  static constexpr int kFailSquad = 4;
  static constexpr int kFailUnused = 5;
  static constexpr int kFailNoParamedic = 6;
  static constexpr int kFailNoDoctor = 7;

  // The achievement of a clean run.
  static constexpr int32_t kAchievement = 30;

  // Progress steps in percent.
  static constexpr int32_t kStepPartOne = 30;
  static constexpr int32_t kStepObjective1 = 25;
  static constexpr int32_t kStepObjective2 = 25;
  static constexpr int32_t kStepNoDrowning = 20;

  // The supply-request hints and thresholds: vehicle function type (its own vehicle type), hint,
  // and threshold (kKeepThreshold leaves the base start value).
  static constexpr int32_t kKeepThreshold = -1000;
  struct SupplyRow {
    int32_t key;
    const char* hint;
    int32_t threshold;
  };
  static constexpr SupplyRow kSupplyRows[7] = {
      {10, "M01_tvkalen_hint_nachschub00", 2},  {13, "M01_tvkalen_hint_nachschub01", kKeepThreshold},
      {12, "M01_tvkalen_hint_nachschub01", -1}, {8, "M01_tvkalen_hint_nachschub03", 2},
      {24, "M01_tvkalen_hint_nachschub05", 2},  {22, "M01_tvkalen_hint_nachschub05", -1},
      {1, "M04_tvkalen_hint_nachschub05", kKeepThreshold},
  };

  struct FrozenGuest {
    int32_t personId = -1;
    float lifeLossRate = 0.0f;
  };

  // The tuning, read at the start and not saved (the timers and flights keep what it gave).
  struct Tuning {
    float hintNewUnit = 0.0f;
    float hint02 = 0.0f;
    float hint05 = 0.0f;
    float hint07 = 0.0f;
    float hint08 = 0.0f;
    float hint11 = 0.0f;
    float cssStartSpeed = 50.0f;
    float cssEndSpeed = 200.0f;
    float cshStartSpeed = 50.0f;
    float cshEndSpeed = 200.0f;
    float showCutsceneTime = 5.0f;
    float startAnimation[4] = {};
    float actionEffect[5] = {};
    float gotoStartSpeed = 0.0f;
    float gotoEndSpeed = 100.0f;
    float shakeStart = 0.0f;
    float actionSound[4] = {};
    float blackSmokeEnd = 0.0f;
    float blackSmoke[4] = {};
    float csbdpStartSpeed = 10.0f;
    float csbdpEndSpeed = 50.0f;
    float csbdpWait = 3.0f;
  };

  // The mission's saved progress, in the order of the stored form.
  struct State {
    // 1.
    std::vector<int32_t> secondWave;
    std::vector<int32_t> drillingFires;
    std::vector<int32_t> firstWave;
    int32_t platformId = -1;
    std::vector<int32_t> shipCrew;
    std::vector<int32_t> campFires;
    int32_t teleportAwayId = -1;
    int32_t teleportToId = -1;
    std::vector<int32_t> sceneOne;
    std::vector<int32_t> sceneTwo;
    int32_t hotelAnimations[4] = {-1, -1, -1, -1};
    std::vector<int32_t> sceneTwoFires;
    // 2.
    std::vector<FrozenGuest> frozenGuests;
    // 3.
    std::vector<int32_t> effects[5];
    std::vector<int32_t> smokers[4];
    // 4.
    bool newUnitHintPlayed = false;
    bool newUnitPageShown = false;
    bool hintPlayed[12] = {};
    // 5.
    int32_t campFireHintThreshold = 0;
    // 6.
    bool objective2ProgressGiven = false;
    bool noDrowningProgressGiven = false;
    bool objective1ProgressGiven = false;
    bool unusedProgressFlag = false;
    bool objective2MessagePlayed = false;
    bool objective2LostMessagePlayed = false;
    // 7.
    bool success = false;
    bool failed[kFailFlagCount] = {};
    // 8.
    int32_t failureReason = -1;
    bool partTwoReached = false;
    bool smokeTimersStarted = false;
    int32_t progress = 0;
    int32_t campFireLimit = 0;
    float platformTime = 0.0f;
    int32_t injuredFirefighters = 0;
    bool reserveAmbulanceSent = false;
    // 9.
    EMissionCameraFlight flights[kFlightCount];
    // 10.
    int32_t cutscenePhase = kPhaseNone;
    // 11.
    BLString soundFiles[4] = {BLString(kDefaultSound), BLString(kDefaultSound), BLString(kDefaultSound),
                              BLString(kDefaultSound)};

    // Names every stored field in order, for the save and the load alike.
    void Visit(MissionRecord& record);
  };

  EMissionKalen01();

  void StartMission() override;
  void Tick() override;
  int32_t UpdateObjectives() override;
  BLWString GetFailReasonText() override;
  BLWString GetSupervisorFailText() override;
  BLWString GetSupervisorResultText(float personsRating, float damageRating, float timeRating, float totalRating,
                                    float minutes, int32_t points, int32_t medal) override;
  float GetRatingFactor() override { return 1.0f; }
  void OnKalenProgressClosed() override { mState.success = true; }
  void OnCameraMoveFinished() override;
  void OnCameraUpdate(ESceneCamera* camera) override;
  void OnTimer(const char* name, float seconds) override;
  void OnAfterCommand(const char* command, EGenericObject* unit, EGenericObject* target) override;
  void OnVehicleArrived(EGenericObject* vehicle) override;
  bool IsIgnitionAllowed(EGenericObject* object, Actor* fireObject) override;
  bool IsDestructionAllowed(EGenericObject* object) override;
  BLString GetVehicleLabel(EGenericObject* vehicle) override;
  bool IsShowAllowed(int32_t objectId) override;
  void OnPersonDied(EPerson* person) override;
  void OnPersonInjured(EPerson* person) override;
  void OnPersonHealthBelow15(EPerson* person) override;
  void OnVehicleWrecked(EGenericObject* vehicle) override;
  void OnGameStarted() override {}
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // The hints and thresholds of the supply table, at the start and again after a load.
  void SetSupplyHints() override;

  // The reason of the first set failure flag in flag order, 0 when none is set.
  int32_t CurrentFailureReason() const;
  // Adds to the progress and shows it in the derrick window.
  void AddProgress(int32_t percent);
  // Plays the hint of the number (0 to 11) once: "M01_tvkalen_hint<nn>" and its flag.
  void PlayHintOnce(int number);
  // The platform caught fire at least once (its first ignition plays hint 04).
  bool PlatformEverIgnited() const { return mState.hintPlayed[kHintPlatformIgnited]; }
  static constexpr int kHintSquadInjured = 0;
  static constexpr int kHintWreck = 1;
  static constexpr int kHintDrillingFire = 2;
  static constexpr int kHintExtinguish = 3;
  static constexpr int kHintPlatformIgnited = 4;
  static constexpr int kHintShipDropWater = 5;
  static constexpr int kHintShipCrewHealth = 6;
  static constexpr int kHintLiftWithCrane = 7;
  static constexpr int kHintPull = 8;
  static constexpr int kHintGuestHealth = 9;
  static constexpr int kHintCampFires = 10;
  static constexpr int kHintBlackSmoke = 11;
  // Every fifth injured firefighter brings a fire engine of this type.
  static constexpr int32_t kFirefighterSupplyType = 7;
  static constexpr int32_t kFirefighterSupplyEvery = 5;
  // The ambulance type of the reserve ambulance and of the combined ambulance rule with type 22.
  static constexpr int32_t kAmbulanceType = 24;
  static constexpr int32_t kAmbulanceTypeB = 22;
  // The vehicle type whose first wreck plays hint 01.
  static constexpr int32_t kWreckHintType = 2;
  bool IsProgressWindowOpened() const { return mProgressWindowOpened; }

  State& GetState() { return mState; }
  const State& GetState() const { return mState; }
  const Tuning& GetTuning() const { return mTuning; }
  // The shake's values (not saved: a loaded game shakes with the construction values).
  float GetShakeDuration() const { return mShakeDuration; }
  float GetShakeStrength() const { return mShakeStrength; }
  double GetShakeStart() const { return mShakeStart; }
  // The shake's camera offset at the application time (none once the duration has passed).
  eng::Vec3 ShakeOffsetAt(double now) const;
  // What the hotel set-up did with the units in the hotel's zone (for the console and tests).
  const MissionZoneMoves& GetLastZoneMoves() const { return mLastZoneMoves; }

 protected:
  // Opens the unit help text window on the prototype (the new fire drone's page).
  virtual void ShowUnitHelp(const char* prototype);

 private:
  void ReadTuning();
  void AddTimers();
  void SetFlights();
  void ClassifyObjects();
  void ClassifyObject(Actor& actor);
  void LeaveCutscene();
  // Sequences of the cut-scenes: the flight to the hotel (once part one's fires are out), the
  // hotel cut-scene, the start of part two and the platform cut-scene.
  void StartHotelFlight();
  void StartHotelCutscene();
  void StartPartTwo();
  void StartPlatformCutscene();
  void StartShake();
  void OnHotelAnimation(int index);
  void OnSmokerTimer(int index);
  void OnFireOut(EGenericObject* object);
  void OnCampFireIgnited();
  void OnIgnition(EGenericObject* object);
  void TakeUpEarlyIgnitions();
  // Plays the hint text by identifier once, under the flag.
  void PlayFlaggedHint(bool& flag, const char* textId);
  int32_t FindFrozenGuest(int32_t personId) const;

  State mState;
  Tuning mTuning;
  double mShakeStart = 0.0;
  // Set when the hotel's shake starts: no offsets before it.
  bool mShakeStarted = false;
  float mShakeDuration = 0.1f;
  float mShakeStrength = 20.0f;
  MissionZoneMoves mLastZoneMoves;
  // Set by the start and by a load. The fires of the map light while it loads, before the
  // mission has its lists and tuning: their objects wait here and are taken up at the start.
  bool mStarted = false;
  std::vector<int32_t> mIgnitedBeforeStart;
  bool mProgressWindowOpened = false;
};
