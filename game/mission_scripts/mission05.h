// EMission05: the fifth mission of the campaign (factory number 5), a harbour under rain. A cargo
// ship sinks and the persons on board jump into the water, a second ship runs out of control
// into a fire-fighting boat and a high-rise, two parts of the high-rise burn with persons
// trapped inside, cars lie sunk in the harbour and a whirlpool pulls drifting persons, divers and
// boats under. The player rescues the ship's persons and the drowning, cares for the injured and
// fetches the persons out of the high-rise (the sunken cars are a task that is not required).
// Losing every diver, too many deaths or every multi-purpose boat fails the mission.
//
// This file holds the set-up (tuning, the lookup of the named map objects), the objectives, the
// timed hints, the cut-scenes, the rain fade, the sunken cars, the damage hooks with their three
// reserve counters and the save data; mission05_incidents.cpp the incidents (the sinking, the
// jumps, the whirlpool's path ends, the collision and the high-rise fire).
//
// Named objects are held by identifier and looked up on every use: an object that is gone, or
// was never on the map, only skips the step that needs it. The saved progress is one record
// (State::Visit, shared by the save and the load); a load that fails part-way leaves the running
// mission as it was. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "baselib/blstring.h"
#include "game/actions/owned_effect.h"
#include "game/missions/mission.h"

class MissionRecord;
class EPerson;
class EVehicle;
struct EActionInfo;

class EMission05 : public EMission {
 public:
  static constexpr int32_t kMissionNumber = 5;
  static constexpr const char* kTuningFile = "mission05.xml";
  static constexpr const char* kSoundtrack = "5";
  static constexpr int32_t kAchievement = 5;

  static constexpr const char* kObjective01 = "M05_OBJECTIVE_01";
  static constexpr const char* kObjective03 = "M05_OBJECTIVE_03";
  static constexpr const char* kObjective04 = "M05_OBJECTIVE_04";
  static constexpr const char* kObjective05 = "M05_OBJECTIVE_05";
  static constexpr const char* kObjective06 = "M05_OBJECTIVE_06";
  static constexpr const char* kObjective07 = "M05_OBJECTIVE_07";

  static constexpr int32_t kFailNone = 0;
  static constexpr int32_t kFailDivers = 1;
  static constexpr int32_t kFailDeaths = 2;
  static constexpr int32_t kFailBoats = 3;

  // Cut-scene states.
  static constexpr int32_t kSceneNone = 0;
  static constexpr int32_t kSceneIntro = 1;
  static constexpr int32_t kSceneShipMove = 3;
  static constexpr int32_t kSceneAfterShip = 4;

  // Vehicle types the mission tests or sends.
  static constexpr int32_t kTypeCrane = 1;
  static constexpr int32_t kTypeBLF = 2;
  static constexpr int32_t kTypeRW = 7;
  static constexpr int32_t kTypeFLB = 10;
  static constexpr int32_t kTypeFMB = 12;
  static constexpr int32_t kTypeTFMB = 13;
  static constexpr int32_t kTypeRopeHelicopter = 102;

  // The once-only flags, in the order of the stored form.
  enum Once : int {
    kNewUnitHintsDone,
    kSquadInjuryHintDone,
    kFirstWreckHintDone,
    kJumpHintDone,
    kWhirlpoolTriggerHintDone,
    kBoatDriftHintDone,
    kBoatCaptureHintDone,
    kHighriseBInjuryHintDone,
    kHighriseDeathsHintDone,
    kDiverSupplySent,
    kOnceCount
  };

  struct SunkenCar {
    int32_t id = -1;
    BLWString name;
    int32_t effect = -1;
    bool ashore = false;
  };
  struct ShipPerson {
    int32_t id = -1;
    BLWString name;
  };
  struct HighrisePerson {
    int32_t person = -1;
    int32_t house = -1;
  };

  // The mission's saved progress and tuning, in the order of the stored form.
  struct State {
    // 1. Map objects.
    int32_t sinkingShip = -1;
    int32_t hintTrigger = -1;
    int32_t collidingShip = -1;
    int32_t highriseA3 = -1;
    int32_t highriseA2 = -1;
    int32_t highriseB3 = -1;
    int32_t highriseB2 = -1;
    int32_t whirlpool = -1;
    int32_t jump[3] = {-1, -1, -1};
    // 2. Hint times (seconds).
    float hint02Time = 60.0f;
    float hint03Time = 90.0f;
    float hint04Time = 10.0f;
    float hint05Time = 30.0f;
    float hint06Time = 45.0f;
    float cargoSinkingTime = 360.0f;
    float hint16Time = 30.0f;
    float hint17Time = 120.0f;
    float hint18aTime = 90.0f;
    float hint18bTime = 60.0f;
    // 3.
    bool once[kOnceCount] = {};
    // 4. Losses before a reserve is sent.
    int32_t supplyFLB = 1;
    int32_t supplyFMB = 1;
    int32_t supplyDiver = 1;
    // 5.
    bool objectivesCreated = false;
    bool drowningClosed = false;
    int32_t failReason = kFailNone;
    bool craneObjectiveAdded = false;
    int32_t cutsceneState = kSceneNone;
    // 6.
    float introCameraSpeed = 3.0f;
    bool shipCutsceneStarted = false;
    float shipTransitionTime = 5.0f;
    float shipWaitingTime = 12.0f;
    // 7. The player's actions.
    bool unitDived = false;
    int32_t reserved = 0;
    bool craneLiftedCar = false;
    bool shipPersonRopeLifted = false;
    bool jawsUsed = false;
    bool shipSinking = false;
    bool shipSunk = false;
    // 8. Counts.
    int32_t shipPersonsAtStart = 0;
    int32_t highrisePersonsAtStart = 0;
    int32_t personsToRescue = 0;
    float shipSinkingSpeed = 20.0f;
    int32_t personsLost = 0;
    int32_t highrisePersonsLost = 0;
    // 9. Drift.
    float drowningPathSpeed = 1.0f;
    float whirlPathSpeed = 35.0f;
    float whirlPathAcceleration = 0.6f;
    float capturedBoatPathSpeed = 14.0f;
    float capturedBoatPathAcceleration = 0.2f;
    // 10.
    int32_t injuredAtObjectives = 0;
    bool flbExtinguishing = false;
    bool ropeRescue = false;
    int32_t lastRopeLifted = -1;
    bool highriseA3BurnedDown = false;
    bool highriseB3BurnedDown = false;
    bool installationStarted = false;
    // 11. Failure counters.
    int32_t fmbInService = 0;
    int32_t diversUnhurt = 0;
    int32_t diversAlive = 0;
    int32_t civilDeathLimit = 8;
    int32_t squadDeathLimit = 3;
    // 12. Sunken cars.
    int32_t sunkenCarsAtStart = 0;
    int32_t carsAshore = 0;
    int32_t carsOpened = 0;
    int32_t carDives = 0;
    bool diveHintSuppressed = false;
    // 13. Whirlpool.
    float outerRadiusFMB = 1500.0f;
    float innerRadiusFMB = 750.0f;
    float driftSpeedFMB = 1.0f;
    float sinkingSpeedFMB = 14.0f;
    // 14. Incidents.
    bool jumpPhaseStarted = false;
    bool explosionDone = false;
    bool achievementClosed = false;
    bool achievementUnlocked = false;
    int32_t evacuatedPerson = -1;
    bool collisionBoatRecorded = false;
    bool collisionHappened = false;
    int32_t collisionBoat = -1;
    // 15. Rain.
    bool rainFinished = false;
    float rainStart = 0.0f;
    float rainIntensity = 0.0f;
    float rainDuration = 60.0f;
    float rainElapsed = 0.0f;
    // 16.
    int32_t diversLostInWhirlpool = 0;
    bool shipEffectsStopped = false;
    bool highriseB3WaveStarted = false;
    bool highriseA3WaveStarted = false;
    float sinkingRotationSpeed = 0.5f;
    float sinkingPitchSpeed = 2.0f;
    // Whether the two splash effects ran when the game was saved (the effects themselves are
    // not stored: a load makes them again).
    bool capturedSplashRunning = false;
    bool collisionSplashRunning = false;
    // 17. Lists.
    std::vector<SunkenCar> sunkenCars;
    std::vector<ShipPerson> shipPersons;
    std::vector<HighrisePerson> highrisePersons;
    std::vector<int32_t> triggeredDrowning;
    std::vector<int32_t> unloadedBoats;
    std::vector<int32_t> divers;
    std::vector<int32_t> caughtBoats;
    std::vector<int32_t> explosionObjects;
    std::vector<int32_t> shipEffects;

    // Names every stored field in order, for the save and the load alike.
    void Visit(MissionRecord& record);
  };

  EMission05();
  ~EMission05() override;

  void StartMission() override;
  void Tick() override;
  int32_t UpdateObjectives() override;
  BLWString GetFailReasonText() override;
  BLWString GetSupervisorFailText() override;
  BLWString GetSupervisorResultText(float personsRating, float damageRating, float timeRating, float totalRating,
                                    float minutes, int32_t points, int32_t medal) override;
  float GetRatingFactor() override { return 1.0f; }
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  // Triggers, cut-scenes and timers.
  void OnTrigger(const char* triggerName, EGenericObject* object) override;
  void OnCameraMoveFinished() override;
  bool OnCutsceneEnd() override;
  void OnTimer(const char* name, float seconds) override;

  // The player's actions and the incidents' action hooks; both always answer 0.
  int32_t OnActionStart(const char* className, EActionInfo* info) override;
  int32_t OnActionEnd(const char* className, EActionInfo* info) override;
  void OnAfterCommand(const char* command, EGenericObject* unit, EGenericObject* target) override;

  // Arrivals, boats and spawns.
  void OnVehicleArrived(EGenericObject* vehicle) override;
  void OnBoatUnloaded(EGenericObject* vehicle) override;
  // A plain object keeps class value 0; everything else is the spawn point's business.
  bool IsSpawnBlocked(Actor* spawnPoint, Prototype* prototype, int32_t& column) override;
  // The achievement popup closed: the end check passes from now on.
  void OnAchievementsShown() override { mState.achievementClosed = true; }

  // Damage and reserves.
  void OnPersonDied(EPerson* person) override;
  void OnPersonInjured(EPerson* person) override;
  void OnVehicleWrecked(EGenericObject* vehicle) override;
  // Always true (the high-rise's injury waves start here).
  bool IsIgnitionAllowed(EGenericObject* object, Actor* fireObject) override;

  // Incidents: the jumps and the high-rise waves' tags, the drift and whirlpool path ends, the
  // colliding ship's moves and the high-rise parts burned down.
  int32_t OnTag(EGenericObject* unit, const char* tag) override;
  int32_t OnPathEnd(Actor* path, EGenericObject* object) override;
  int32_t OnMoveCollision(EGenericObject* mover, EGenericObject* obstacle, int32_t step) override;
  void OnObjectBurnedDown(EGenericObject* object) override { OnObjectExploded(object); }
  void OnObjectExploded(EGenericObject* object) override;

  // The start's steps.
  bool ReadTuning();
  void FindMapObjects();
  void StartTimers();
  void BeginIntro();
  void EndIntro();
  void CreateObjectives();
  // The ship cut-scene: its start at the trigger and its end when the hold timer runs out.
  void BeginShipCutscene();
  void EndShipCutscene();
  // One tick of the rain's fade (nothing once it finished).
  void UpdateRain();
  // The end check of the success chain: true when the mission may end won now.
  bool EndCheck();

  // Incidents, called from the tick, the timers and the hooks above.
  void StartShipSinking();
  // The tick's incident steps: the sinking ship (with its jump phase) and the collision boat.
  void UpdateIncidents();
  void UpdateShipSinking();
  // The whirlpool pulls and captures the unloaded boats and the divers; the caught boats sink.
  void UpdateWhirlpoolBoats();
  void UpdateWhirlpoolDivers();
  void UpdateCaughtBoats();
  void UpdateCollisionBoat();
  // Whether the person stands on the sinking ship (within its footprint).
  bool StandsOnShip(const EGenericObject& person) const;
  void JumpIntoWater(EPerson& person);
  // The end of the whirlpool's path: the person dies, booked by role as lost.
  void DrownInWhirlpool(EPerson& person);
  // Ignites the last fire object of the object that can still burn and does not.
  static void IgniteOneFireObject(EGenericObject* object);
  void OnCollisionTimer();
  void OnExplosionTrigger();
  // The persons aboard a boat that went down: their deaths booked by role, then removed.
  void BookCasualties(EVehicle& boat);
  void StartHighriseInjuryWave(int32_t house);
  void StartHighriseDeathWave(int32_t house);
  bool IsHighrisePerson(int32_t id) const;
  bool IsShipPerson(int32_t id) const;
  // The rope, evacuation, pick-up and jump bookkeeping of the action hooks.
  int32_t OnIncidentActionStart(const char* className, EActionInfo& info);
  void OnIncidentActionEnd(const char* className, EActionInfo& info);

  // The persons the mission removed or hurt since the last objective update; the objective
  // update reads and resets it. Not stored: 0 at construction and after a load.
  int32_t GetRemovalCorrection() const { return mRemovalCorrection; }
  void AddRemovalCorrection(int32_t count) { mRemovalCorrection += count; }
  // The water-splash effects started by jumps (not stored).
  void AddWaterSplash(std::unique_ptr<OwnedEffect> effect) { mWaterSplashes.push_back(std::move(effect)); }
  size_t GetWaterSplashCount() const { return mWaterSplashes.size(); }

  State& GetState() { return mState; }
  const State& GetState() const { return mState; }
  OwnedEffect& GetCapturedSplash() { return mCapturedSplash; }
  OwnedEffect& GetCollisionSplash() { return mCollisionSplash; }

 private:
  void StartTimer(const char* name, float seconds);
  void PlayHintOnce(int flag, const char* hint);
  void DiverSupplyStep();
  void SetMusicLevel(float level);
  // The splash effects as the flags of a loaded record ask: made again at the whirlpool's
  // centre and at the collision boat.
  void RestoreSplashEffects();

  // After a load in a cut-scene the cut-scene begins again and the camera move or flight it
  // waits for is played again (a savegame keeps neither), so that its end still arrives and the
  // timers it paused run again after it; the resumption runs in the first tick.
  void ResumeCameraMove();

  State mState;
  int32_t mRemovalCorrection = 0;
  bool mCameraMoveToResume = false;  // not stored: set by a load in a cut-scene
  OwnedEffect mCapturedSplash{"splash"};
  OwnedEffect mCollisionSplash{"splash"};
  std::vector<std::unique_ptr<OwnedEffect>> mWaterSplashes;
};
