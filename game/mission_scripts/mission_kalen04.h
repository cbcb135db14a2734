// EMissionKalen04: the fourth mission of the current edition's campaign (factory number 19).
// On a drilling site persons lie trapped under objects ("BB" and "BA" persons, linked to the
// object over them) and are freed with cranes; injured persons must be cared for. Once enough are
// cared for, a cut-scene shows the ground breaking open beside the derrick: a magma pool erupts,
// magma objects start fires and the pool attacks its zone until units cool it. The mission is won
// during the magma phase once every objective is solved and the player closed the progress
// window; a dead civilian or squad member, lost ambulances, medics or cranes, too many fires or
// too many injuries fail it. The derrick window grows in four steps (25 + 25 + 20 + 30).
//
// The scene's objects are collected by name once at the start and held by identifier, looked up
// again on every use, so a missing object only skips the step that needs it. The picks of the
// trapped persons (and the magma phase's random draws) come from one generator per mission,
// seeded once when the mission starts. The saved progress is one record (State, visited by the
// save and the load alike); a load that fails part-way leaves the running mission as it was.
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "baselib/blstring.h"
#include "baselib/random.h"
#include "engine/math.h"
#include "game/missions/mission.h"
#include "game/missions/mission_services.h"

class MissionRecord;

class EMissionKalen04 : public EMission {
 public:
  static constexpr int32_t kMissionNumber = 19;
  static constexpr const char* kTuningFile = "missionzkq_04.xml";
  static constexpr const char* kSoundtrack = "Kalen_04";

  static constexpr const char* kObjective01 = "MX04_OBJECTIVE_01";
  static constexpr const char* kObjective02 = "MX04_OBJECTIVE_02";
  static constexpr const char* kObjective03 = "MX04_OBJECTIVE_03";
  static constexpr int32_t kAchievement = 33;

  // Camera flights, in the order of the stored form.
  enum Flight : int { kFlightCutscene, kFlightPlayerStart, kFlightMagmaPool, kFlightMagmaPoolGoto, kFlightCount };
  static constexpr const char* kFlightPaths[kFlightCount] = {"cutscene", "playerstartpos", "magmapool", "magmapool0"};

  // Cut-scene states.
  static constexpr int32_t kStateNone = 0;
  static constexpr int32_t kStateIntro = 1;
  static constexpr int32_t kStatePlayerStart = 2;
  static constexpr int32_t kStateMagmaPool = 3;
  static constexpr int32_t kStateMagmaPoolGoto = 4;

  // The twenty flags, in the order of the stored form.
  enum Flag : int {
    kFlagSquadInjuryHint,
    kFlagWreckHint,
    kFlagDogSent,
    kFlagCraneUsed,
    kFlagCivilianHealthHint,
    kFlagCoolingReminder,
    kFlagMagmaDestroyedHint,
    kFlagMagmaVehicleHint,
    kFlagMagmaInjuryHint,
    kFlagRopeLiftDone,
    kFlagFiresHint12,
    kFlagFiresHint13,
    kFlagProgressObjective3,
    kFlagProgressFewFires,
    kFlagProgressBBPerson,
    kFlagProgressObjective2,
    kFlagSupervisorObjective1,
    kFlagReserved17,
    kFlagSupervisorObjective3b,
    kFlagReserved19,
    kFlagCount
  };

  // The seven fail flags, in the order of the stored form (and of the reason they give).
  enum Fail : int {
    kFailCivilianDied,
    kFailSquadDied,
    kFailNoAmbulance,
    kFailNoMedic,
    kFailNoCrane,
    kFailTooManyFires,
    kFailTooManyInjuries,
    kFailCount
  };
  static constexpr int32_t kFailReasons[kFailCount] = {1, 2, 3, 4, 3, 5, 6};

  // The supply-request records the start (and a load) prepare: vehicle type, hint, threshold
  // (kKeepThreshold leaves the base value) and the vehicle type sent.
  static constexpr int32_t kKeepThreshold = -1000;
  struct SupplyRow {
    int32_t key;
    const char* hint;
    int32_t threshold;
    int32_t vehicleType;
  };
  static constexpr SupplyRow kSupplyRows[6] = {
      {8, "M04_tvkalen_hint_nachschub00", 2, 8},
      {200, "M04_tvkalen_hint_nachschub00", -1, 200},
      {7, "M04_tvkalen_hint_nachschub01", kKeepThreshold, 7},
      {24, "M04_tvkalen_hint_nachschub02", kKeepThreshold, 24},
      {22, "M04_tvkalen_hint_nachschub02", kKeepThreshold, 24},
      {1, "M04_tvkalen_hint_nachschub05", kKeepThreshold, 1},
  };

  // The mission's saved progress, in the order of the stored form.
  struct State {
    int32_t chosenBB = -1;
    std::vector<int32_t> chosenBA;
    std::vector<int32_t> magmaObjects;
    int32_t magmaZone = -1;
    int32_t magmaPool = -1;
    std::vector<int32_t> heldBack;
    int32_t earthCrack = -1;
    std::vector<int32_t> coolingUnits;
    std::vector<int32_t> eruption[5];
    std::vector<int32_t> lowEffects;
    std::vector<int32_t> highEffects;
    std::vector<float> magmaCooldowns;
    bool flags[kFlagCount] = {};
    std::vector<int32_t> runaway;
    float runawayStart = 0.0f;
    float runawayMin = 0.0f;
    float runawayMax = 1.0f;
    int32_t injuredFirefighters = 0;
    int32_t supplyInjuredFirefighters = 0;
    int32_t burningLess = 0;
    int32_t burningMany = 0;
    bool objective3Added = false;
    bool medicSupplySent = false;
    float coolingTime = 0.0f;
    float aggressiveToWeak = 0.0f;
    float unattendedTime = 0.0f;
    float weakToAggressive = 0.0f;
    float reserved = 0.0f;
    float magmaCoolingTime = 0.0f;
    float poolStartAction = 0.0f;
    bool success = false;
    int32_t progress = 0;
    int32_t transportToStartPool = 0;
    bool magmaPhase = false;
    bool poolAggressive = false;
    int32_t injuredAtObjectiveStart = 0;
    int32_t trappedTotal = 0;
    int32_t trappedRemaining = 0;
    int32_t burningForProgress = 0;
    bool achievementPossible = true;
    int32_t achievementMaxBurning = 0;
    int32_t failReason = 0;
    bool failed[kFailCount] = {};
    int32_t failMaxBurning = 1000;
    int32_t failMaxInjured = 0;
    EMissionCameraFlight flights[kFlightCount];
    int32_t cutsceneState = kStateNone;
    float shakeStart = 0.0f;
    float shakeDuration = 0.1f;
    float shakePower = 20.0f;

    // Names every stored field in order, for the save and the load alike.
    void Visit(MissionRecord& record);
  };

  EMissionKalen04();

  void StartMission() override;
  void Tick() override;
  int32_t UpdateObjectives() override;
  BLWString GetFailReasonText() override;
  BLWString GetSupervisorFailText() override;
  BLWString GetSupervisorResultText(float personsRating, float damageRating, float timeRating, float totalRating,
                                    float minutes, int32_t points, int32_t medal) override;
  void OnKalenProgressClosed() override { mState.success = true; }
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  // The intro's flights and the magma cut-scene's, by the cut-scene state.
  void OnCameraMoveFinished() override;
  void OnTimer(const char* name, float seconds) override;

  // Reminders, supply and casualties.
  void OnAfterCommand(const char* command, EGenericObject* unit, EGenericObject* target) override;
  void OnVehicleArrived(EGenericObject* vehicle) override;
  void OnUnloaded(EGenericObject* vehicle, EGenericObject* unloaded) override;
  // Adds objective 3 on the first fire and tests the fire limit; always true.
  bool IsIgnitionAllowed(EGenericObject* object, Actor* fireObject) override;
  // Counts the loss towards its supply record; empty label.
  BLString GetVehicleLabel(EGenericObject* vehicle) override;
  void OnPersonDied(EPerson* person) override;
  void OnPersonInjured(EPerson* person) override;
  void OnPersonHealthBelow15(EPerson* person) override;
  void OnVehicleWrecked(EGenericObject* vehicle) override;
  // A lifted object frees the person linked to it (shown only when it is one of the chosen).
  void OnLiftedWithCrane(EGenericObject* object) override;
  // The hints, thresholds and vehicle types of the supply table: at the start once the tuning
  // file was read, and again after a load (hints are not stored).
  void SetSupplyHints() override { RegisterSupplyHints(); }

  // The start's steps.
  void CollectMapObjects();
  void ChooseTrappedPersons();
  void AddObjectives();
  void RegisterSupplyHints();

  // The cut-scenes: the intro ends with the objectives; the magma cut-scene's first flight ends
  // in the eruption, its second in the magma phase with an aggressive pool.
  void EndIntro();
  void StartMagmaCutscene();
  void StartEruption();
  void EndMagmaCutscene();
  // The magma work of one tick: the aggressive pool's damage (only outside cut-scenes), the
  // cooling, and the next run-away worker's release timer.
  void UpdateMagmaPool();
  // Fewer than two units cooling the pool: a calm pool flares up after "TimeMagmapoolWeakToAggressiv"
  // seconds; two or more cooling without a break calm an aggressive pool after
  // "TimeMagmapoolAggressivToWeak". At most one unit that stopped cooling leaves the list a tick.
  void UpdateCooling();
  // Everything the aggressive pool does in its zone in one tick.
  void UpdateAggressivePool();
  // The low effects whose particles ended start again.
  void RestartLowEffects();
  // One worker of the run-away list, picked by the mission's generator, starts to flee.
  void ReleaseRunaway();
  // A flare: one high effect whose particles ended, picked by the mission's generator in up to
  // 100 tries, starts again.
  void StartHighEffect();
  // The high effect the flare would start (-1 when 100 tries found none).
  int32_t PickHighEffect();
  // Shows the pool's ambient polygon with the hot or the cold loop, or hides it.
  void SetMagmaPoolSound(bool hot, bool visible);
  // The camera's shake offset at the application time (none before the shake started).
  eng::Vec3 ShakeOffsetAt(double now) const;

  // Hooks of the magma phase.
  void OnCameraUpdate(ESceneCamera* camera) override;
  // A unit that starts to cool the pool joins the cooling units; always 0.
  int32_t OnActionStart(const char* className, EActionInfo* info) override;
  // Always true; the first destroyed magma object of an aggressive pool plays a hint.
  bool IsDestructionAllowed(EGenericObject* object) override;
  // The held-back vehicles stay hidden until the magma phase runs outside cut-scenes.
  bool IsShowAllowed(int32_t objectId) override;
  // For the drone-scan sign: 1 calm, 3 aggressive for the magma objects and what stands in the
  // zone (0 for persons in an aggressive zone and for everything else).
  int32_t GetEntryPointState(int32_t id) override;
  // Flights to the pool keep 1200 units away.
  bool OverrideFlightTarget(EGenericObject* object, float& tolerance) override;
  // The pool takes commands that would refuse it.
  bool IsCommandTargetAllowed(EGenericObject* unit, EGenericObject* target, int32_t value) override;

  // The fail reason of the set fail flags: the last set one in table order wins.
  int32_t CurrentFailReason() const;
  // The trapped persons still blocked: counter "Injured Persons Blocked" and the chosen persons
  // still hidden under their debris (which the counter does not see).
  int32_t GetTrappedCount();
  // Counter "Injured Persons" and the chosen persons still hidden under their debris.
  int32_t GetInjuredCount();
  // "Burning Objects" + "Burning Houses"; all fires add "Burning Vehicles".
  int32_t GetFireCount();
  int32_t GetAllFireCount();

  // The mission's generator, seeded from the tick count at the start unless seeded before.
  void SeedRandom(uint32_t seed) {
    mRandom.Seed(seed);
    mRandomSeeded = true;
  }
  BLRandom& GetRandom() { return mRandom; }
  State& GetState() { return mState; }
  const State& GetState() const { return mState; }
  float GetIgniteCooldown() const { return mIgniteCooldown; }

 private:
  bool ReadTuning();
  void SeedRandomOnce();
  int32_t CountHiddenTrapped() const;
  void StartFlight(int flight, bool withCutscene);
  void AddProgress(int32_t points);
  void PlayHintOnce(int flag, const char* hint);
  // The eruption's timers, the flare and the run-away release (false: not one of them).
  bool OnEruptionTimer(const char* name);
  // Puts the magma pool into the scene grid (and, in the magma phase, gives it trace detail 2).
  void EnterPoolIntoGrid();

  // The tuned lengths of the timers the start adds (not stored: the timers keep their own).
  struct Tuning {
    float watchDrillTower = 1.0f;
    float randomEffect = 0.0f;
    float sendDog = 0.0f;
    float usingCrane = 0.0f;
    float coolingAfterCutscene = 0.0f;
    float liftWithRope = 0.0f;
    float startFountain = 0.0f;
    float waitAfterCameraPath = 0.0f;
    float particle[5] = {};
    float actionSound[4] = {0.0f, 1.0f, 2.0f, 3.0f};
  };

  State mState;
  Tuning mTuning;
  // The magma objects' re-ignition countdown (not stored; tuned at the start, 10 s otherwise).
  float mIgniteCooldown = 10.0f;
  // The trapped-person candidates of the start (not stored).
  std::vector<int32_t> mCandidatesBB;
  std::vector<int32_t> mCandidatesBA;
  BLRandom mRandom;
  bool mRandomSeeded = false;
  // The zone's contents and what the units cool or extinguish, this tick (kept to spare their
  // allocations each tick).
  std::vector<Actor*> mZoneContents;
  std::vector<int32_t> mTendedTargets;
  bool mProgressWindowOpened = false;
};
