// EMissionD03: the extended edition's third mission, the rescues at the lake (factory number 15).
// Three persons are in acute danger: "W01" in the water, "W02" in the house "W02_Openhouse"
// (saved by a jump pad) and "W03" beside the burning "scientist_burn" houses; each must be
// rescued before the danger takes it. A cable car ("tram") hangs over the water with a person
// trapped inside and falls after a fixed time; persons whose names begin with "HE" wait for a
// rope rescue; divers bring up the drowned; the zones "site1" to "site3" stay closed until a
// pontoon is laid or "S01_DUMMY" is cleared away. Timed hints stop once the player has given
// their command, lost units are replaced, and with the three objectives solved the edition's
// progress window opens; the mission is won once the player closes it. A person at risk lost,
// or too many deaths, fail it.
//
// The named objects are found once at the start and held by identifier, looked up again on
// every use, so a missing object only skips the step that needs it. The saved progress is one
// record (State, visited by the save and the load alike); a load that fails part-way leaves the
// running mission as it was. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "baselib/blstring.h"
#include "game/missions/mission.h"
#include "game/actions/owned_effect.h"

struct EActionInfo;
class EVehicle;
class MissionRecord;

class EMissionD03 : public EMission {
 public:
  static constexpr int32_t kMissionNumber = 15;
  static constexpr const char* kTuningFile = "missiond03.xml";
  static constexpr const char* kSoundtrack = "3D";

  static constexpr const char* kObjective01 = "M03D_OBJECTIVE_01";
  static constexpr const char* kObjective02 = "M03D_OBJECTIVE_02";
  static constexpr const char* kObjective03 = "M03D_OBJECTIVE_03";

  // The progress window's page of this mission.
  static constexpr int32_t kProgressPage = 2;

  // Failure reasons.
  static constexpr int32_t kFailPersonAtRiskLost = 1;
  static constexpr int32_t kFailTooManyDeaths = 2;

  // The cut-scene states.
  enum Cutscene : int32_t {
    kSceneNone = 0,
    kSceneOpening = 1,
    kSceneW01Moving = 2,
    kSceneW01Holding = 3,
    kSceneW02Moving = 4,
    kSceneW02Holding = 5,
    kSceneW03Moving = 6,
    kSceneW03Holding = 7,
    kSceneTramMoving = 8,
    kSceneTramHolding = 9,
  };

  // The danger scenes, in the order of their stored times.
  enum Scene : int { kW01, kW02, kW03, kTram, kSceneCount };

  // The one-byte flags of the record, in their stored order.
  enum Flag : int {
    kHint00Played,
    kHint01Played,
    kHint02Played,
    kW01PickedUp,
    kScientistFireAttacked,
    kJumpPadUsed,
    kW02Jumped,
    kSpareFlag,
    kInstalled,
    kDummyPickedUp,
    kDogSent,
    kCraneLift,
    kShearsUsed,
    kRopeUsed,
    kAnyExtinguishing,
    kHint15Played,
    kHint16Played,
    kTramCut,
    kDiverPickedUp,
    kDive,
    // The vehicle reinforcement rows, in the order of their table.
    kWreckAnySquad,
    kWreck20,
    kWreck7,
    kWreck8,
    kWreckBoat,
    kWreckLoader,
    kWreck1,
    // The person reinforcement rows.
    kInjuredDoctors,
    kInjuredParamedics,
    kInjuredDog,
    kInjuredFirefighters,
    kInjuredDiver,
    kFlagCount
  };

  // The times of the record's seventh block, in their stored order.
  enum Time : int {
    kWS01Time,
    kWS02Time,
    kHint03Time,
    kHint04Time,
    kHint05Time,
    kHint06Time,
    kHint08Time,
    kHint09Time,
    kHint10Time,
    kHint11Time,
    kHint12Time,
    kHint13Time,
    kHint14Time,
    kHint17Time,
    kHint18Time,
    kHint19Time,
    kHint11Repeat,
    kHint12Repeat,
    kHint19Repeat,
    kTramFallsTime,
    kTramLoopAnimTime,
    kTramPlaySoundTime,
    kTimeCount
  };
  // The tuning keys of those times.
  static constexpr const char* kTimeKeys[kTimeCount] = {
      "WS01Time",          "WS02Time",          "Hint03Time",        "Hint04Time",       "Hint05Time",
      "Hint06Time",        "Hint08Time",        "Hint09Time",        "Hint10Time",       "Hint11Time",
      "Hint12Time",        "Hint13Time",        "Hint14Time",        "Hint17Time",       "Hint18Time",
      "Hint19Time",        "Hint11RepeatTimer", "Hint12RepeatTimer", "Hint19RepeatTimer", "TramFallsTimer",
      "TramLoopAnimTimer", "TramPlaySoundTimer"};

  // The mission's saved progress, in the order of the stored form.
  struct State {
    int32_t failReason = 0;
    bool objectivesOn = false;
    bool rescued[3] = {};
    int32_t injuredNoted = 0;
    int32_t failedNumDeadPersons = 5;
    int32_t cutscene = kSceneNone;
    float openingCamSpeed = 5.0f;
    float openingWait = 2.0f;
    float transition[kSceneCount] = {1.0f, 1.0f, 1.0f, 1.0f};
    float duration[kSceneCount] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool flags[kFlagCount] = {};
    int32_t vehiclesToArrive = 0;
    int32_t hint16Deaths = 3;
    float times[kTimeCount] = {420.0f, 280.0f, 120.0f, 180.0f, 300.0f, 60.0f, 45.0f, 90.0f,
                               240.0f, 300.0f, 330.0f, 90.0f,  210.0f, 60.0f, 250.0f, 170.0f,
                               120.0f, 120.0f, 90.0f,  100.0f, 60.0f,  10.0f};
    int32_t doctors = 2;
    int32_t paramedics = 2;
    int32_t firefighters = 7;
    bool diverCrewWanted = false;
    int32_t w01 = -1;
    int32_t w02 = -1;
    int32_t w03 = -1;
    std::vector<int32_t> burningHouses;
    int32_t openHouse = -1;
    int32_t w03Point = -1;
    int32_t dummy = -1;
    std::vector<int32_t> ropePersons;
    int32_t tram = -1;
    int32_t tramSplash = -1;
    std::vector<int32_t> zones[3];
    std::vector<int32_t> ropeZones;
    bool tramFallen = false;
    bool tramDoorOpen = false;
    bool tramAltModel = false;
    bool tramCutting = false;

    // Names every stored field in order, for the save and the load alike. The four transition
    // times are stored twice; a load keeps the second copy.
    void Visit(MissionRecord& record);
  };

  EMissionD03();
  ~EMissionD03() override;

  void StartMission() override;
  void OnGameStarted() override;
  int32_t UpdateObjectives() override;
  BLWString GetFailReasonText() override;
  BLWString GetSupervisorFailText() override;
  BLWString GetSupervisorResultText(float personsRating, float damageRating, float timeRating, float totalRating,
                                    float minutes, int32_t points, int32_t medal) override;
  float GetRatingFactor() override { return 1.0f; }
  void OnTrigger(const char* triggerName, EGenericObject* object) override {
    (void)triggerName;
    (void)object;
  }
  void OnCameraMoveFinished() override;
  int32_t OnActionStart(const char* className, EActionInfo* info) override;
  int32_t OnActionEnd(const char* className, EActionInfo* info) override;
  int32_t OnActionAbort(const char* className, EActionInfo* info) override;
  void OnBeforeCommand(const char* command, EGenericObject* unit, EGenericObject* target) override;
  void OnAfterCommand(const char* command, EGenericObject* unit, EGenericObject* target) override;
  bool IsCommandAllowed(const char* command, EGenericObject* unit, EGenericObject* target) override;
  void OnTimer(const char* name, float seconds) override;
  void OnVehicleArrived(EGenericObject* vehicle) override;
  bool IsIgnitionAllowed(EGenericObject* object, Actor* fireObject) override;
  bool IsDestructionAllowed(EGenericObject* object) override {
    (void)object;
    return true;
  }
  void OnOstrelProgressClosed() override { mProgressClosed = true; }
  void OnPersonDied(EPerson* person) override;
  void OnPersonInjured(EPerson* person) override;
  void OnInjuryAdded(EPerson* person, int32_t cause) override {
    (void)person;
    (void)cause;
  }
  void OnPersonHealthBelow10(EPerson* person) override;
  bool IsBulldozeAllowed(EGenericObject* vehicle, EGenericObject* object) override;
  void OnVehicleWrecked(EGenericObject* vehicle) override;
  void OnVehicleCreated(EGenericObject* vehicle, std::vector<BLString>& crew) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  State& GetState() { return mState; }
  const State& GetState() const { return mState; }
  bool IsProgressClosed() const { return mProgressClosed; }
  bool IsProgressWindowOpened() const { return mProgressWindowOpened; }
  // The music level the mission set last (-1 before it set one).
  float GetMusicLevel() const { return mMusicLevel; }
  float GetTramSoundTime(int which) const { return which == 0 ? mTramSound : mTramSound2; }

  // The objective set-up at the end of the opening flight.
  void AddObjectives();
  // The zone lists (0 to 2 for "site1" to "site3").
  void CloseZones(int list);
  void ReleaseZones(int list);
  // Every rope person inside a rope zone gets the lock bit, the others lose it.
  void UpdateRopePersons();

 protected:
  // The cable car's animations: one played from its start, or the current one put at a share of
  // its length.
  virtual void PlayTramAnimation(EGenericObject& tram, const char* name);
  virtual void SetTramAnimationPosition(EGenericObject& tram, float position);

 private:
  void ReadTuning();
  void FindNamedObjects();
  void StartTimers();
  void SetMusicLevel(float level);
  // Plays the hint once: nothing when the flag is already set.
  void PlayHintOnce(int flag, const char* textId);
  // One of the reinforcement counters: true when it passed from 1 to 0 now.
  bool CountDown(int32_t& counter);
  void OnHintTimer(const char* name);
  void RescueFromVehicle(const EVehicle& vehicle);

  // The scenes and the cable car (mission_d03_scenes.cpp).
  void BeginScene(const char* cameraPoint, float transition, int32_t state);
  void EndScene();
  void StartOpeningFlight();
  void StartW01Scene();
  void StartW02Scene();
  void StartW03Scene();
  void StartTramFall();
  void OnSceneArrival();
  bool OnSceneTimer(const char* name);
  void TramSway();
  void TramCreak();
  void SetTramModel(bool alternative);
  void OnDiveEnd(const EActionInfo& info);
  EGenericObject* FindTram() const;

  State mState;
  // Read from the tuning file by the start; a load keeps the constructor's values.
  float mTramSound = 2.0f;
  float mTramSound2 = 3.5f;
  // Set by the progress window's continue button; not stored.
  bool mProgressClosed = false;
  // The progress window has been opened by this mission object; not stored.
  bool mProgressWindowOpened = false;
  float mMusicLevel = -1.0f;
  // The whirl at the splash point, stopped at the end of the cable car's scene; not stored.
  OwnedEffect mWhirl{"whirl01_m05"};
};
