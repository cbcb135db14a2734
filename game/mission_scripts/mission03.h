// EMission03: the third mission of the base campaign (factory number 3). A gap splits the map:
// the right-hand part ("rechts_" objects) stays locked until a bridge spans the gap, a gas pipe
// leaks with a looping sound, a car blocks an area whose objects stay locked, a person waits in
// a cable-car cabin and a hotel burns. The player lifts the linked recoverable objects with the
// crane, puts out every fire and cares for every injured person; running out of a unit kind that
// is still needed, or too many deaths, fails the mission. Reserve vehicles waiting off the map
// come after tuned numbers of injuries or wrecks of each kind.
//
// Named objects are held by identifier and looked up on use: an object that is gone (or was
// never on the map) only skips the step that needs it. The saved progress is one record
// (State::Visit, shared by the save and the load); a load that fails part-way leaves the running
// mission as it was. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math.h"
#include "game/missions/mission.h"

class MissionRecord;
struct EActionInfo;

class EMission03 : public EMission {
 public:
  static constexpr int32_t kMissionNumber = 3;
  static constexpr const char* kTuningFile = "mission03.xml";
  static constexpr const char* kSoundtrack = "3";
  static constexpr const char16_t* kGasSound = u"mod:Audio/FX/destruction/gas_m03.wav";
  // The prefix of the right-hand part's names.
  static constexpr const char* kRightPrefix = "rechts_";
  static constexpr const char* kBlockedArea = "ign_area_block";
  // The bit that locks an object against selection, commands (but a helicopter's) and the crane.
  static constexpr uint32_t kLockBit = 0x40000000u;
  // The archive version from which the record holds the blocked-area list.
  static constexpr int32_t kBlockedAreaVersion = 288;

  static constexpr const char* kObjective01 = "M03_OBJECTIVE_01";
  static constexpr const char* kObjective02 = "M03_OBJECTIVE_02";
  static constexpr const char* kObjective03 = "M03_OBJECTIVE_03";

  static constexpr int32_t kFailNone = 0;
  static constexpr int32_t kFailUnits = 1;
  static constexpr int32_t kFailDeaths = 2;

  // The deaths from which a result below 0.9 gets the mission's own comment (not the limit).
  static constexpr int32_t kResultDeathComment = 5;

  // Hint times, in the order of the stored form.
  enum Hint : int {
    kHint02, kHint03, kHint04, kHint05, kHint07, kHint08, kHint09, kHint10, kHint11, kHint12, kHint13,
    kHint17, kHint17b, kHint19, kHint20, kHint21, kHintCount
  };
  // Once-flags, in the order of the stored form.
  enum Once : int {
    kNewUnitMessageDone, kFirstInjuryHintDone, kFirstWreckHintDone, kHint02Done, kHint03Done, kHint04Done,
    kHint05Done, kGasAreaHintDone, kHint07Done, kHint08Done, kHint09Done, kHint10Done, kHint11Done, kHint12Done,
    kHint13Done, kHint17Done, kPowerAreaHintDone, kHint19Done, kHint20Done, kHint21Done, kOnceCount
  };
  // Supply counts, in the order of the tuning keys and of the stored form.
  enum Supply : int {
    kSupplyEngineer, kSupplyDogLeader, kSupplyFirefighters, kSupplyDoctor, kSupplyParamedic, kSupplyTLF,
    kSupplyRW, kSupplyBLF, kSupplyBKF, kSupplyRTW, kSupplyCount
  };
  // Unit counts by kind.
  enum Unit : int { kDoctors, kParamedics, kDogLeaders, kFirefighters, kEngineers, kUnitKinds };

  // The mission's saved progress and tuning, in the order of the stored form.
  struct State {
    bool objectivesReady = false;
    int32_t blockingCar = -1;
    int32_t gasSwitch = -1;
    int32_t gasPipe = -1;
    // The looping gas sound's handle (0: not playing). Stored, but a loaded value only tells
    // that the loop was playing: handles do not outlive the running game.
    int32_t gasSound = 0;
    int32_t powerSwitch = -1;
    int32_t sparks = -1;
    int32_t cabinHouse = -1;
    int32_t cabinPerson = -1;
    std::vector<int32_t> rightHand;
    std::vector<int32_t> blockedArea;
    int32_t collapseModel = -1;
    int32_t burningHotel = -1;
    int32_t ruin = -1;
    std::vector<int32_t> introDust;
    std::vector<int32_t> debris;
    std::vector<int32_t> dust;
    std::vector<int32_t> pieces[3];
    std::vector<int32_t> waves[5];
    float hintTimes[kHintCount] = {180.0f, 120.0f, 60.0f, 60.0f, 90.0f, 60.0f, 240.0f, 260.0f,
                                   60.0f,  240.0f, 60.0f, 300.0f, 120.0f, 360.0f, 60.0f, 230.0f};
    float cabinCountdown = 360.0f;
    float minDustRestart = 20.0f;
    float maxDustRestart = 30.0f;
    bool once[kOnceCount] = {};
    // "SupplyCounterRTW" alone defaults to 2.
    int32_t supply[kSupplyCount] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
    int32_t failReason = kFailNone;
    int32_t deathLimit = 6;
    int32_t initialInjured = 0;
    // 0 none, 1 intro flight, 2 cabin camera, 3 cabin camera back, 4 hotel camera.
    int32_t cutsceneState = 0;
    bool introRunning = false;
    float introWaitOnStart = 2.0f;
    float introCamSpeed = 5.0f;
    bool cabinCutsceneRunning = false;
    float cabinTransitionTime = 1.0f;
    float cabinDropTime = 2.0f;
    float cabinDuration = 5.0f;
    bool hotelCutsceneRunning = false;
    float hotelTransitionTime = 1.0f;
    float hotelEndBlackTime = 3.0f;
    float hotelPhaseTimes[5] = {0.5f, 0.5f, 1.0f, 3.0f, 2.0f};
    float useTimeGas = 10.0f;
    float useTimePower = 10.0f;
    bool gasOff = false;
    bool powerOff = false;
    bool personJumped = false;
    float cabinInjureEnergy = 0.15f;
    int32_t linkedTotal = 0;
    int32_t linkedLeft = 0;
    int32_t units[kUnitKinds] = {};
    int32_t fireEngines = 0;

    // Names every stored field in order, for the save and the load alike.
    void Visit(MissionRecord& record);
  };

  EMission03();

  void Tick() override;
  void StartMission() override;
  void OnGameStarted() override {}
  int32_t UpdateObjectives() override;
  BLWString GetFailReasonText() override;
  BLWString GetSupervisorFailText() override;
  BLWString GetSupervisorResultText(float personsRating, float damageRating, float timeRating, float totalRating,
                                    float minutes, int32_t points, int32_t medal) override;
  float GetRatingFactor() override { return 1.0f; }
  void OnPersonInjured(EPerson* person) override;
  void OnVehicleWrecked(EGenericObject* vehicle) override;
  void OnVehicleArrived(EGenericObject* vehicle) override;
  void OnLiftedWithCrane(EGenericObject* object) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  // Hints, hazards and cut-scenes (mission03_scenes.cpp).
  void OnTimer(const char* name, float seconds) override;
  void OnAfterCommand(const char* command, EGenericObject* unit, EGenericObject* target) override;
  void OnTrigger(const char* triggerName, EGenericObject* object) override;
  int32_t OnActionStart(const char* className, EActionInfo* info) override;
  int32_t OnActionEnd(const char* className, EActionInfo* info) override;
  void OnObjectUsed(EGenericObject* user, EGenericObject* object) override;
  void OnCraneLiftEnd(EGenericObject* object) override;
  void OnPullEnd(EGenericObject* object) override;
  // The fire model reports the burn states by these: half burnt is the hotel's warning, burnt
  // down its collapse.
  void OnObjectDestroyed(EGenericObject* object) override;
  void OnObjectExploded(EGenericObject* object) override;
  void OnCameraMoveFinished() override;
  void OnLetterboxEnd() override;
  bool OnCutsceneEnd() override;

  // The hotel's collapse: started when the burning hotel burns down.
  void StartHotelCutscene();

  // The three objectives with their counts (at the end of the intro).
  void AddObjectives();
  // Stops the looping gas sound (when the gas is switched off).
  void StopGasSound();

  State& GetState() { return mState; }
  const State& GetState() const { return mState; }

 protected:
  // The looping 3D gas sound at the position: its handle (0 when none started); and its stop.
  virtual int32_t PlayGasLoop(const eng::Vec3& position);
  virtual void StopSound(int32_t handle);
  // A one-shot sound: at a position, or everywhere (no position).
  virtual void PlayOnce(const char16_t* url, const eng::Vec3* position);

 private:
  void ReadTuning();
  void ScanVehicles();
  void ScanPersons();
  void ScanHouses();
  void ScanObjects();
  void ScanBlockedArea();
  void PutCabinPersonInHouse();
  void StartTimers();
  // The intro cut-scene: the cinema bars and the intro dust, then after a wait the flight
  // through the "cutscene" camera points; its end adds the objectives.
  void BeginIntroCutscene();
  void EndIntroCutscene();
  // The timers of the hints and the cut-scenes; false for a name that is none of them.
  bool OnHintTimer(const char* name);
  bool OnSceneTimer(const char* name);
  void StartCabinCutscene();
  void DropCabin();
  // The hotel's collapse phases 1 to 5 and the ruin under the black screen.
  void HotelPhase(int phase);
  void ShowRuin();
  void SwitchGasOff();
  void SwitchPowerOff();
  void ReleaseBlockedArea();
  void ReleaseRightHand();
  void StartTimer(const char* name, float seconds);
  void StartEffectsOf(const std::vector<int32_t>& ids);
  // Starts the gas loop at the gas pipe and keeps its handle.
  void StartGasSound();
  // A supply count that is above 0 counts down one; at 0 the hint plays and the type is sent.
  bool CountDown(int supply, const char* hint, int32_t vehicleType);
  static void SetMusicLevel(float level);

  // The collapse has run and its black screen brings the ruin: the burning hotel is hidden and
  // no longer collapsing (the ruin step then lets the hotel go).
  bool IsRuinPending() const;

  State mState;
};
