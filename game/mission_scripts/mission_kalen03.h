// EMissionKalen03: the third mission of the current edition's campaign (factory number 18).
// Four bombs at a drilling site must be defused by engineers before a countdown ends; four
// hidden extremists appear while the last bomb is being defused and, once provoked, shoot at the
// site's civil workers; a terrorist fires a rocket at an arriving convoy, which sets off a chain
// of crashes and fires; in the second phase the player treats the injured, puts out the camp and
// drilling fires and arrests the escaping terrorist. The derrick window shows the progress in
// five steps of 20 percent; the mission is won when every objective is solved in the second
// phase and the player closes the campaign progress window.
//
// The mission sorts the scene's objects by name once at its start (a rule table, first match
// wins) and holds them by identifier; every later use looks the object up again, so an object
// that is gone (or was never on the map) only skips the step that needs it. Its saved progress
// is one record (State, visited by the save and the load alike, in the stored order); a load that
// fails part-way leaves the running mission as it was. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "baselib/blstring.h"
#include "game/missions/mission.h"
#include "game/missions/mission_services.h"

class Actor;
class EPerson;
class MissionRecord;

class EMissionKalen03 : public EMission {
 public:
  static constexpr int32_t kMissionNumber = 18;
  static constexpr const char* kTuningFile = "missionzkq_03.xml";
  static constexpr const char* kSoundtrack = "Kalen_03";

  // The four prototypes whose persons are the site's civil workers.
  static constexpr const char* kCivilWorkerPrototypes[4] = {"Civil Worker 01", "Civil Worker 02",
                                                            "Civil Worker 02_a", "Civil Worker 03"};

  // Camera flights, in the order of the stored form (the fourth never gets a path; the fifth
  // flies to the bomb that goes off).
  enum Flight : int { kFlightStart, kFlightWheel, kFlightRocket, kFlightExplosion, kFlightBomb, kFlightCount };

  // Cut-scene stages.
  static constexpr int32_t kStageNone = 0;
  static constexpr int32_t kStageIntro = 1;
  static constexpr int32_t kStageBombFlight = 2;
  static constexpr int32_t kStageBombExplosion = 3;
  static constexpr int32_t kStageEscape = 5;
  static constexpr int32_t kStageRocket = 6;

  // The named timers created at the start, in the order they are added.
  enum Timer : int {
    kTimerHint02,
    kTimerHint03,
    kTimerHint04,
    kTimerHint05,
    kTimerHint10,
    kTimerHint11,
    kTimerHint12,
    kTimerHint16,
    kTimerCountdown,
    kTimerShowBombExplosion,
    kTimerBombDefuse,
    kTimerBombFail,
    kTimerAttackerStart,
    kTimerShooterIdle,
    kTimerShooterIdleCutscene,
    kTimerAction01,
    kTimerAction02,
    kTimerAction03,
    kTimerAction04,
    kTimerAction05,
    kTimerAction06,
    kTimerAction07,
    kTimerStartFire,
    kTimerActionWorker,
    kTimerCamShake,
    kTimerSoundConvoyHitWheel,
    kTimerSoundWheelOnGround,
    kTimerCameraWait,
    kTimerBlackBars,
    kTimerCameraWaitAfter,
    kTimerCount
  };
  static const char* const kTimerNames[kTimerCount];

  // Objectives.
  static constexpr const char* kObjective01 = "MX03_OBJECTIVE_01";
  static constexpr const char* kObjective02 = "MX03_OBJECTIVE_02";
  static constexpr const char* kObjective03 = "MX03_OBJECTIVE_03";
  static constexpr const char* kObjective05 = "MX03_OBJECTIVE_05";
  static constexpr const char* kObjective06 = "MX03_OBJECTIVE_06";

  // The achievement of a run without a shot on anyone and without a burning drilling fire.
  static constexpr int32_t kAchievement = 32;
  static constexpr int32_t kProgressStep = 20;
  static constexpr int kBombCount = 4;
  static constexpr int kExtremistCount = 4;
  static constexpr int kEffectListCount = 7;

  // The one-shot hint flags in their stored order (hint 07 has none: the attack plays it once;
  // the flags of 03, 04, 06, 10 and 14 are kept and stored but never asked).
  enum Hint : int {
    kHint00,
    kHint01,
    kHint02,
    kHint03,
    kHint04,
    kHint05,
    kHint06,
    kHintSpare,
    kHint08,
    kHint09,
    kHint10,
    kHint11,  // also: the crane was used
    kHint12Timer,
    kHint12Health,
    kHint14,
    kHint15,
    kHint16,
    kHint17,
    kHint18,
    kHint19,
    kHintCount
  };

  // The supply-request hints: vehicle function type, hint, threshold (kKeepThreshold leaves the
  // base start value) and the vehicle type dispatched (kKeepThreshold: the key's own).
  static constexpr int32_t kKeepThreshold = -1000;
  struct SupplyRow {
    int32_t key;
    const char* hint;
    int32_t threshold;
    int32_t vehicleType;
  };
  static constexpr SupplyRow kSupplyRows[6] = {
      {8, "M03_tvkalen_hint_nachschub_00", 2, kKeepThreshold},
      {200, "M03_tvkalen_hint_nachschub_00", -1, kKeepThreshold},
      {7, "M03_tvkalen_hint_nachschub_01", kKeepThreshold, kKeepThreshold},
      {24, "M03_tvkalen_hint_nachschub_02", kKeepThreshold, kKeepThreshold},
      {22, "M03_tvkalen_hint_nachschub_02", kKeepThreshold, 24},
      {1, "M03_tvkalen_hint_nachschub_03", kKeepThreshold, kKeepThreshold},
  };

  struct ExtremistRecord {
    int32_t personId = -1;
    float timer = 0.0f;
    int32_t pathId = -1;
    // Not stored: a loaded extremist has not reached its path's end.
    bool reachedPathEnd = false;
  };

  struct SavedRate {
    int32_t personId = -1;
    float rate = 0.0f;
  };

  // The tuning values that only set timers and flights (not stored; the timers and flights keep
  // what they gave).
  struct Tuning {
    float hint10Time = 0.0f;
    float bombShowExplosionTime = 0.0f;
    float startCameraSpeed = 0.0f;
    float wheelCameraSpeed = 0.0f;
    float rocketCameraSpeed = 0.0f;
    float showShooterTime = 0.0f;
    float waitAfterTime = 0.0f;
    float effects[kEffectListCount] = {};
    float startBurning = 0.0f;
    float actionWorkerFleeTime = 0.0f;
    float soundConvoyHitWheel = 0.0f;
    float soundWheelOnGround = 0.0f;
    float camShakeStartTime = 0.0f;
  };

  // The mission's saved progress, in the order of the stored form.
  struct State {
    // 1.
    std::vector<int32_t> waves[3];
    std::vector<int32_t> convoy;
    std::vector<int32_t> sceneOne;
    std::vector<int32_t> sceneTwo;
    std::vector<int32_t> sceneTwoBurn;
    // 2.
    std::vector<ExtremistRecord> extremists;
    // 3.
    std::vector<int32_t> campFires;
    std::vector<int32_t> drillingFires;
    std::vector<int32_t> civilWorkers;
    int32_t teleportAwayId = -1;
    int32_t teleportToId = -1;
    std::vector<int32_t> wheelZones[2];
    // 4.
    std::vector<SavedRate> savedRates;
    // 5.
    int32_t bombs[kBombCount] = {-1, -1, -1, -1};
    int32_t engineers[2] = {-1, -1};
    int32_t droneTargetId = -1;
    int32_t spareId = -1;
    int32_t startCutsceneTriggerId = -1;
    int32_t escapeTriggerId = -1;
    int32_t terroristId = -1;
    int32_t terroristPathId = -1;
    int32_t rocketId = -1;
    int32_t rocketPathId = -1;
    int32_t launcherId = -1;
    // 6.
    std::vector<int32_t> rocketTrail;
    std::vector<int32_t> rocketTrail2;
    std::vector<int32_t> rocketTargetExplosion;
    std::vector<int32_t> wheelBefore;
    std::vector<int32_t> wheelAction;
    std::vector<int32_t> wheelAfter;
    int32_t houseId = -1;
    std::vector<int32_t> carAction;
    std::vector<int32_t> carAfter;
    std::vector<int32_t> treeBefore;
    std::vector<int32_t> treeAction;
    std::vector<int32_t> actionWorkers;
    std::vector<int32_t> rocketDebris;
    std::vector<int32_t> effects[kEffectListCount];
    // 7. Tuning values that the scripted sequences read later.
    float shooterIdle = 0.0f;
    float shooterAiming = 0.0f;
    float slowMotionSpeed = 1.0f;
    float sceneTwoSlowMotionSpeed = 1.0f;
    float blackScreen = 0.0f;
    float wheelDelay = 0.0f;
    float houseDelay = 0.0f;
    float hint02Time = 90.0f;
    float hint03Time = 240.0f;
    float hint04Time = 480.0f;
    float hint05Time = 60.0f;
    int32_t hint09InjuredWorkers = 2;
    float hint11Time = 240.0f;
    float hint12Time = 30.0f;
    float hint16Time = 150.0f;
    int32_t hint17CampFires = 10;
    int32_t hint19DrillingFires = 10;
    float bombPartFailTime = 600.0f;
    float bombDefuseTime = 30.0f;
    float attackerStartTime = 0.0f;
    float attackInterval = 3.0f;
    float countdown = 0.0f;
    float shooterIdleTime = 0.0f;
    // 8.
    bool hints[kHintCount] = {};
    bool spareFlags[5] = {};
    bool objective3ProgressGiven = false;
    bool objective5ProgressGiven = false;
    bool objective3bPlayed = false;
    bool objective3cPlayed = false;
    bool success = false;
    bool revealed = false;
    bool attackStarted = false;
    bool convoyReleased = false;
    bool secondPhaseBegun = false;
    bool phaseTwo = false;
    // 9.
    int32_t failReason = -1;
    int32_t bombsDefused = 0;
    int32_t injuredWorkers = 0;
    int32_t numKilledAttacker = 0;
    int32_t extremistsHandled = 0;
    float damageAgainstWorker = 100.0f;
    bool objective3Added = false;
    bool civilianDied = false;
    bool squadDied = false;
    bool achievementEligible = true;
    int32_t blockedConvoyPosition = -1;
    int32_t progress = 0;
    bool objective5Added = false;
    bool bombFailure = false;
    int32_t maxBurningCampFires = 15;
    int32_t maxBurningDrillingFires = 15;
    bool failCampFires = false;     // reason 5
    bool failDrillingFires = false;  // reason 6
    bool failNoMedic = false;        // reason 4
    bool failTransports = false;     // reason 3
    bool failEscaped = false;        // reason 10
    bool terroristInVehicle = true;
    int32_t failedInjuredWorker = 0;
    int32_t spareInt = 1;
    int32_t failedInjuredCivil = 1;
    bool ambulanceReplacementSent = false;
    int32_t injuredFirefighters = 0;
    // 10.
    EMissionCameraFlight flights[kFlightCount];
    // 11.
    int32_t stage = kStageNone;
    float shakeDuration = 4.0f;
    float shakeStrength = 20.0f;
    // Not stored: a hint 20 waits for the end of "BombDefuseTimer".
    bool hint20Pending = false;

    // Names every stored field in order, for the save and the load alike.
    void Visit(MissionRecord& record);
  };

  EMissionKalen03();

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
  bool LooksAlongCameraPath() override { return mState.stage != kStageIntro; }
  bool IsExplosionAllowed(EGenericObject* object) override {
    (void)object;
    return true;
  }
  bool IsIgnitionAllowed(EGenericObject* object, Actor* fireObject) override;
  bool IsDestructionAllowed(EGenericObject* object) override {
    (void)object;
    return true;
  }
  BLString GetVehicleLabel(EGenericObject* vehicle) override;
  bool IsShowAllowed(int32_t objectId) override;
  bool IsPersonAttractable(EPerson* person) override;
  void OnPersonDied(EPerson* person) override;
  void OnPersonInjured(EPerson* person) override;
  void OnPersonHit(EPerson* person, EGenericObject* source, int32_t type) override;
  void OnPersonHealthBelow15(EPerson* person) override;
  void OnVehicleWrecked(EGenericObject* vehicle) override;
  void OnVehicleArrived(EGenericObject* vehicle) override;
  void OnLiftedWithCrane(EGenericObject* object) override;
  bool IsUseSpecial() override { return true; }
  // The bombs, the extremists and the drone.
  void OnTimer(const char* name, float seconds) override;
  bool IsCommandAllowed(const char* command, EGenericObject* unit, EGenericObject* target) override;
  void OnAfterCommand(const char* command, EGenericObject* unit, EGenericObject* target) override;
  int32_t OnActionStart(const char* className, EActionInfo* info) override;
  int32_t OnActionEnd(const char* className, EActionInfo* info) override;
  int32_t OnTag(EGenericObject* unit, const char* tag) override;
  void OnObjectUsed(EGenericObject* user, EGenericObject* object) override;
  int32_t OnPathEnd(Actor* path, EGenericObject* object) override;
  void OnPersonTransported(EGenericObject* vehicle, EPerson* person) override;
  void OnGangsterFound(EPerson* person) override;
  void OnGangsterSearchEnd() override { mState.droneTargetId = -1; }
  // The convoy and the scenes.
  int32_t OnMoveCollision(EGenericObject* mover, EGenericObject* obstacle, int32_t step) override;
  void OnTrigger(const char* triggerName, EGenericObject* object) override;
  void OnCollision(EGenericObject* first, EGenericObject* second, const eng::Vec4& point, const eng::Vec4& normal,
                   float force) override;
  void OnGameStarted() override {}
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // The hints, thresholds and types of the supply table, at the start and again after a load.
  void SetSupplyHints() override;

  // Bytewise, case-sensitive order of the objects' narrow names (the convoy's order).
  static bool CompareByName(int32_t first, int32_t second);
  // Adds to the progress and shows it in the derrick window.
  void AddProgress(int32_t percent);
  // Plays the hint text once (its flag set).
  void PlayHintOnce(Hint flag, const char* textId);
  bool IsCivilWorker(const EPerson& person) const;
  bool IsProgressWindowOpened() const { return mProgressWindowOpened; }
  // The extremist's record, or null for a person who has none.
  ExtremistRecord* FindExtremist(int32_t personId);
  // The attack on the workers (every extremist activated, once) and the activation of one.
  void StartAttack(EPerson* person);
  void ActivateExtremist(EPerson* person);
  // Before phase 2: the music calms down once no extremist is left free and healthy.
  void UpdateCalmMusic();
  // Three bombs defused and a remembered engineer busy with nothing but a use: the extremists
  // come out of hiding (once).
  void CheckRevealExtremists();
  // The countdown's end with bombs left: the flight to the nearest armed, shown bomb in slow
  // motion, then its explosion at normal speed, then the failure.
  void StartBombFailScene();
  // One step of the repeating countdown timer.
  void StepCountdown(float seconds);
  int32_t BombIndex(int32_t objectId) const;
  // The extremists' ambush before the attack and their attack on the workers after it, each
  // tick. An extremist acts at most every attack interval.
  void UpdateAmbush();
  void UpdateAttack();
  // The extremist's person once its interval has passed and it is healthy, free and on foot.
  EPerson* GetReadyExtremist(ExtremistRecord& extremist);
  // A healthy squad member (or the role's current target) in sight range, in the same house and
  // with nothing between: the first of the grid search.
  EPerson* FindVisibleTarget(EPerson& person);
  // The healthy civil worker nearest by edge distance (the role's current target counts 0).
  EPerson* FindNearestWorker(EPerson& person);
  // Four extremists handled: the flight to the rocket, the terrorist and launcher shown, the
  // units in the rocket's zone moved out of it.
  void StartEscapeScene();
  // The convoy's lead vehicle in the trigger: the terrorist fires at it.
  void StartRocketScene();
  // The letterbox's end: back to the site, the terrorist flees, phase 2 begins.
  void EndRocketScene();
  void StartSecondPhase();
  // The convoy's position of the vehicle, -1 for none.
  int32_t ConvoyPosition(const EGenericObject* object) const;

  State& GetState() { return mState; }
  const State& GetState() const { return mState; }
  const Tuning& GetTuning() const { return mTuning; }

 private:
  void ReadTuning();
  void AddTimers();
  void CollectMapObjects();
  void CollectObject(Actor& actor);
  void AddExtremist(EPerson& person);
  void EndIntro();
  void RevealExtremists();
  void StartBombExplosionScene();
  void EndBombCutscene();
  void HideAgain(EPerson& person);
  void ShowConvoy();
  void TeleportUnits();
  void StartWheelScene();
  int32_t CountBurning(const std::vector<int32_t>& ids) const;

  State mState;
  Tuning mTuning;
  bool mProgressWindowOpened = false;
};
