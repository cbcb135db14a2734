// EMissionKalen02: the second mission of the current edition's campaign (factory number 17).
// Game phase 0: fires burn at a digging site ("fire_digging", "fire_digging_generator") and in a
// camp ("fire_camp"), trees catch fire and flying sparks ("funkenflug" sets) light further
// targets. Too many burning digging or camp objects, too many injured civilians, a dead civilian
// or squad member, or the loss of the medical service fail the mission. Game phase 1 starts when
// few enough objects still burn: the ground shakes, the camera flies to a gas fountain and toxic
// clouds drift along their paths, contaminating the persons near them. Game phase 2 follows a
// tuned time later with two magma fountains setting their surroundings alight. The mission is
// won in game phase 2 once every objective is solved, at least one object caught fire in that
// phase, and the player closed the campaign progress window. The derrick window shows 0 %, 30 %
// (game phase 1), 70 % (the magma sequence) and 100 % (every fire out in game phase 2).
//
// The scene's objects are prepared by exact name once at the start; the clouds and spark sets are
// held by identifier and by name and looked up again on every use, so an object that is gone (or
// was never on the map) only skips the step that needs it. The saved progress is one record
// (State, visited by the save and the load alike); a load that fails part-way leaves the running
// mission as it was. Main thread only.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "baselib/blstring.h"
#include "game/missions/mission.h"

class Actor;
struct EActionInfo;
class ESceneCamera;
class MissionRecord;

class EMissionKalen02 : public EMission {
 public:
  static constexpr int32_t kMissionNumber = 17;
  static constexpr const char* kTuningFile = "missionzkq_02.xml";
  static constexpr const char* kSoundtrack = "Kalen_02";

  // Object names (ignoring case where the hooks compare them).
  static constexpr const char* kDiggingFire = "fire_digging";
  static constexpr const char* kDiggingGenerator = "fire_digging_generator";
  static constexpr const char* kCampFire = "fire_camp";
  static constexpr const char* kCampTree = "fire_02_tree_camp";
  static constexpr const char* kTruckWait = "truck_wait";
  static constexpr const char* kGasFountainEffect = "gasfountain01_pfx";

  // Numbered names ("gasfountain" + two digits + "_cloud", "funkenflug" + two digits) carry at
  // most two digits, so at most this many clouds and spark sets are made.
  static constexpr int32_t kMaxNumbered = 99;

  // Camera flights, in the order of the stored form.
  enum Flight : int {
    kFlightCutscene,
    kFlightToGasFountain,
    kFlightGasFountain,
    kFlightToFountains,
    kFlightFountains,
    kFlightCount
  };
  static constexpr const char* kFlightPaths[kFlightCount] = {"cutscene", "gasfountain01", "gasfountain0", "fountain01",
                                                             "fountain0"};

  // Cut-scene phases.
  static constexpr int32_t kPhaseNone = 0;
  static constexpr int32_t kPhaseIntro = 1;
  static constexpr int32_t kPhaseToGasFountain = 2;
  static constexpr int32_t kPhaseGasFountain = 3;
  static constexpr int32_t kPhaseToFountains = 4;
  static constexpr int32_t kPhaseFountains = 5;

  // The three camera shakes, in the order of the stored form.
  enum Shake : int { kShakeToGasFountain, kShakeGasFountain, kShakeLava, kShakeCount };

  // The failure limits, in the order of the stored form.
  enum Limit : int { kLimitDigging, kLimitCamp, kLimitCivilians, kLimitCount };

  // The lava times, in the order of the stored form.
  enum LavaTime : int { kLavaStart, kLavaFireEffect, kLavaBurnObjects, kLavaStop, kLavaSecondSound, kLavaTimeCount };

  static constexpr const char* kObjective01 = "MKalen_02_OBJECTIVE_01";
  static constexpr const char* kObjective02 = "MKalen_02_OBJECTIVE_02";
  static constexpr int32_t kAchievement = 31;
  static constexpr int kHintCount = 9;

  // Named timers.
  static constexpr const char* kTimerFirePlane = "IsFirePlaneReadyTime";
  static constexpr const char* kTimerHint04 = "HintTimer04";
  static constexpr const char* kTimerHint08 = "HintTimer08";

  // The supply-request records: vehicle function type, hint, threshold (kKeepThreshold leaves
  // the base start value) and the vehicle type sent.
  static constexpr int32_t kKeepThreshold = -1000;
  struct SupplyRow {
    int32_t key;
    const char* hint;
    int32_t threshold;
    int32_t vehicleType;
  };
  static constexpr SupplyRow kSupplyRows[6] = {
      {8, "M02_tvkalen_hint_nachschub00", 2, 8},  {200, "M02_tvkalen_hint_nachschub00", -1, 200},
      {7, "M02_tvkalen_hint_nachschub01", 0, 7},  {24, "M02_tvkalen_hint_nachschub02", 0, 24},
      {22, "M02_tvkalen_hint_nachschub02", 0, 24}, {201, "M02_tvkalen_hint_nachschub04", 0, 201},
  };

  // A camera flight: its camera points' base name, a skip switch (a set switch suppresses the
  // flight; the mission never sets it), a second flag that is only stored, and the speed in
  // metres per second.
  struct FlightRecord {
    BLString path;
    bool skip = false;
    bool second = false;
    float speed = 1.0f;
  };

  // A set of flying sparks: the source object's name, its effect object ("_pfx") and the target
  // it sets alight ("_target"); active while the source burns.
  struct SparkRecord {
    BLString name;
    BLString effect;
    BLString target;
    bool active = false;
  };

  // A gas cloud: its object and the path it drifts along (-1: none).
  struct CloudEntry {
    int32_t objectId = -1;
    int32_t pathId = -1;
    bool operator==(const CloudEntry&) const = default;
  };

  struct CameraShake {
    float duration = 5.0f;
    float strength = 20.0f;
    float start = 0.0f;
    bool active = false;
  };

  // The mission's saved progress, in the order of the stored form.
  struct State {
    // 1.
    int32_t stepThreshold = 1;
    int32_t gamePhase = 0;
    float magmaStartTime = 0.0f;
    // 2.
    int32_t burningDigging = 0;
    int32_t burningCamp = 0;
    int32_t injuredFirefighters = 0;
    int32_t injuredDoctors = 0;
    int32_t injuredParamedics = 0;
    // 3-4.
    CameraShake shakes[kShakeCount];
    bool firePlaneReady = true;
    float firePlaneTime = 30.0f;
    // 5-6.
    FlightRecord flights[kFlightCount];
    int32_t cutscenePhase = kPhaseNone;
    // 7.
    int32_t failureReason = 0;
    int32_t failLimits[kLimitCount] = {};
    bool civilianDied = false;
    bool squadMemberDied = false;
    bool medicMissing = false;
    bool ambulanceLost = false;
    // 8.
    float lavaTimes[kLavaTimeCount] = {};
    // 9. The contamination range in world units.
    float cloudDistance = 1200.0f;
    float cloudDelay = 0.0f;
    float contaminationLifeDrain = 1.0f;
    float contaminatedLifeFactor = 1.0f;
    // 10-12.
    std::vector<CloudEntry> clouds;
    std::vector<int32_t> contaminated;
    bool contaminationMessageArmed = false;
    int32_t contaminatedCount = 0;
    // 13.
    bool objective2Added = false;
    int32_t injuredCivilians = 0;
    bool contaminatedDelivered = false;
    bool objective2MessageGiven = false;
    bool achievementBlocked = false;
    bool campIgnited = false;
    bool diggingIgnited = false;
    bool ignitionInGamePhase2 = false;
    // 14-15.
    bool hintPlayed[kHintCount] = {};
    float hint04Time = 0.0f;
    float sparkTime = 5.0f;
    // 16-17.
    std::vector<SparkRecord> sparks;
    bool success = false;

    // Names every stored field in order, for the save and the load alike.
    void Visit(MissionRecord& record);
  };

  EMissionKalen02();

  void StartMission() override;
  void Tick() override;
  int32_t UpdateObjectives() override;
  BLWString GetFailReasonText() override;
  BLWString GetSupervisorFailText() override;
  BLWString GetSupervisorResultText(float personsRating, float damageRating, float timeRating, float totalRating,
                                    float minutes, int32_t points, int32_t medal) override;
  float GetRatingFactor() override { return 1.0f; }
  void OnKalenProgressClosed() override { mState.success = true; }
  void OnGameStarted() override;
  void OnCameraMoveFinished() override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // Counts the civilians' injuries, replaces injured firefighters and medical staff, and takes
  // objective 2 back (an injury tick never solves it).
  void OnPersonInjured(EPerson* person) override;
  void OnPersonDied(EPerson* person) override;
  // Counts the digging site's and the camp's fires and lights the spark sets.
  bool IsIgnitionAllowed(EGenericObject* object, Actor* fireObject) override;
  // Counts the fires going out and puts the spark sets out.
  bool IsDestructionAllowed(EGenericObject* object) override;
  void OnTimer(const char* name, float seconds) override;
  // The cut-scenes by their phase: the intro's end, the gas fountain and its clouds, the magma
  // fountains.
  bool LooksAlongCameraPath() override { return mState.cutscenePhase != kPhaseIntro; }
  // The first active camera shake moves the camera while a flight runs.
  void OnCameraUpdate(ESceneCamera* camera) override;
  // A gas cloud at its path's end leaves (answer 1: the path follower removes it).
  int32_t OnPathEnd(Actor* path, EGenericObject* object) override;
  // A contaminated person delivered by a vehicle.
  void OnUnloaded(EGenericObject* vehicle, EGenericObject* unloaded) override;
  void OnPersonHealthBelow15(EPerson* person) override;
  void OnVehicleWrecked(EGenericObject* vehicle) override;
  // Counts a replacement request for the wrecked vehicle's type; empty label.
  BLString GetVehicleLabel(EGenericObject* vehicle) override;
  void OnVehicleArrived(EGenericObject* vehicle) override;
  // Civil vehicles wait at "truck_wait".
  void OnTrigger(const char* triggerName, EGenericObject* object) override;
  bool IsFirePlaneReady() override { return mState.firePlaneReady; }
  void OnAfterCommand(const char* command, EGenericObject* unit, EGenericObject* target) override;
  bool IsJumpPadHandled(EGenericObject* object, int32_t value) override {
    (void)object;
    (void)value;
    return true;
  }
  int32_t OnActionEnd(const char* className, EActionInfo* info) override {
    (void)className;
    (void)info;
    return 0;
  }
  bool OnCutsceneEnd() override { return true; }
  void OnInjuryAdded(EPerson* person, int32_t cause) override {
    (void)person;
    (void)cause;
  }
  // The contamination of one tick of game phase 1: the persons in each cloud's square, unhurt
  // and not in protective suits, are injured with cause 7.
  void ContaminateNearClouds();
  // The persons the scene grid lists in the cells under each cloud's square, cloud by cloud in
  // list order (a person near two clouds comes twice); what the contamination looks at.
  void CollectCloudContacts(std::vector<int32_t>& persons) const;
  // The index of the cloud entry whose object carries the cloud number (1 up), -1: none.
  int FindCloudEntryByNumber(int number) const;
  // The hints, thresholds and vehicle types of the supply table: at the start once the tuning
  // file was read, and again after a load (hints are not stored).
  void SetSupplyHints() override;

  // The reason of the first failure that applies (0: none), in the order of the failure table.
  int32_t CurrentFailureReason() const;
  // Plays "M02_tvkalen_hint<nn>" (0 to 8) once.
  void PlayHintOnce(int number);
  // "gasfountain" + the entry's number (index + 1, at least two digits) + "_cloud".
  static BLString CloudName(int index);
  // "gasfountain" + the path number (at least two digits) + "_cloud_path".
  static BLString CloudPathName(int number);
  // "funkenflug" + the set's number (at least two digits).
  static BLString SparkSetName(int number);
  // The derrick window's percentage (shown again each tick).
  int32_t GetProgress() const { return mDerrickProgress; }
  bool IsProgressWindowOpened() const { return mProgressWindowOpened; }
  float GetTruckWaitTime() { return GetTrafficHold().GetHoldTime(); }
  bool IsInjuredThisTick() const { return mInjuredThisTick; }
  void SetInjuredThisTick(bool on) { mInjuredThisTick = on; }

  State& GetState() { return mState; }
  const State& GetState() const { return mState; }

 private:
  // Reads the tuning and prepares the scene; false when the file cannot be opened.
  bool ReadTuningAndPrepare();
  void PrepareObjects(int32_t cloudPaths);
  void PrepareObject(Actor& actor, int32_t cloudPaths);
  void MakeSparkRecords(int32_t sparkSets);
  void StartFlight(int flight, bool opensCutscene);
  void LeaveCutscene();
  void SetProgress(int32_t percent);
  // The derrick percentage a loaded game stands at (the window's value is not stored).
  int32_t ProgressOfState() const;

  void StartGamePhaseOne();
  void StartGasFountain();
  void StartCloud(size_t entry);
  void StartMagmaSequence();
  void OnLavaTimer(const char* name);
  // The plain objects of the scene whose narrow name is exactly one of the names.
  template <class Visit>
  void ForObjectsNamed(std::initializer_list<const char*> names, Visit visit);
  void StartShake(int shake, const char* timer);
  void PlaySample2D(const char* url);
  void LightSparks(const char* name);
  // A spark set's timer: its target catches fire; false for any other name.
  bool OnSparkTimer(const char* name);
  void PutOutSparks(const char* name);

  State mState;
  // An injury happened since the last objective update (not stored; set again by a load).
  bool mInjuredThisTick = true;
  // Supply hints are set only once the start has read its tuning file (and after a load).
  bool mSupplyHintsDue = false;
  bool mProgressWindowOpened = false;
};
