// EMission06: the sixth mission of the campaign (factory number 6), a demonstration on a square
// that turns into a riot. Hooligans among the demonstrators start the riot when the police go for
// them; once the first is arrested, demonstrators turn into fire raisers and throw molotov
// cocktails at the parked cars; once a fire raiser is taken, plunderers drive up in their van and
// raid a shop. The player takes the hooligans, the fire raisers and the plunderers away, puts out
// the fires and treats the injured. Too many burning houses, a death, or an escaped hooligan or
// plunderer fails the mission.
//
// This file holds the set-up (tuning, the lookup of the named map objects), the objectives, the
// failure order and the win, the texts, the hints, the reserves, the camera states and the save
// data; mission06_hooks.cpp the hooks the game calls; mission06_riot.cpp the riot's waves (the
// demonstration, the escalation, the fire raisers and the plunderers).
//
// Named objects are held by identifier and looked up on every use: an object that is gone, or
// was never on the map, only skips the step that needs it. The saved progress is one record
// (State::Visit, shared by the save and the load); a load that fails part-way leaves the running
// mission as it was. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "baselib/blstring.h"
#include "game/missions/mission.h"

class MissionRecord;
class EPerson;
class EVehicle;
struct EActionInfo;

class EMission06 : public EMission {
 public:
  static constexpr int32_t kMissionNumber = 6;
  static constexpr const char* kTuningFile = "mission06.xml";
  static constexpr const char* kSoundtrack = "6";
  static constexpr int32_t kAchievement = 2;
  static constexpr const char* kResistanceSound = "base:Audio/FX/misc/resistance_m06.wav";
  // From this archive version on the record ends with the seconds left of a cut-scene's camera
  // move under way (0 for none), so that a load finishes the move when the saved game would have.
  static constexpr int32_t kCameraMoveRecordVersion = 340;

  static constexpr const char* kObjective01 = "M06_OBJECTIVE_01";
  static constexpr const char* kObjective02 = "M06_OBJECTIVE_02";
  static constexpr const char* kObjective03 = "M06_OBJECTIVE_03";
  static constexpr const char* kObjective04 = "M06_OBJECTIVE_04";
  static constexpr const char* kObjective05 = "M06_OBJECTIVE_05";

  static constexpr int32_t kFailNone = 0;
  static constexpr int32_t kFailFires = 1;
  static constexpr int32_t kFailDeaths = 2;
  static constexpr int32_t kFailHooliganEscaped = 3;
  static constexpr int32_t kFailPlundererEscaped = 4;

  // Camera states.
  static constexpr int32_t kCameraFree = 0;
  static constexpr int32_t kCameraIntro = 1;
  static constexpr int32_t kCameraToGangster = 2;
  static constexpr int32_t kCameraGangsterEnded = 3;
  static constexpr int32_t kCameraToMolotov = 4;
  static constexpr int32_t kCameraMolotovEnded = 5;

  // Molotov cut-scene states.
  static constexpr int32_t kMolotovNotYet = 0;
  static constexpr int32_t kMolotovMoving = 1;
  static constexpr int32_t kMolotovHolding = 2;
  static constexpr int32_t kMolotovEnded = 3;

  // Vehicle types the mission sends or counts.
  static constexpr int32_t kTypeRW = 7;
  static constexpr int32_t kTypeSTW = 17;
  static constexpr int32_t kTypeNEF = 21;
  static constexpr int32_t kTypeRTW = 24;
  static constexpr int32_t kTypeGetawayCar = 28;

  // Equipment the tutorial hints watch.
  static constexpr uint32_t kEquipmentRoadblock = 16;
  static constexpr uint32_t kEquipmentFlashGrenade = 32;
  static constexpr uint32_t kEquipmentHandcuffs = 0x800000;

  // The reserve counters, in the tuning table's (and the record's) order.
  enum Supply : int {
    kSupplyDoctor,
    kSupplyParamedic,
    kSupplyFirefighter,
    kSupplyPolice,
    kSupplyDestroyedRTW,
    kSupplyDestroyedRW,
    kSupplyDestroyedSTW,
    kSupplyCount
  };

  // The 26 once-flags of the record's first group, in its order.
  enum Once : int {
    kHint00,
    kHint01,
    kHint02,
    kHint03,
    kHint04,
    kHint05,
    kUnused06,
    kUnused07,
    kUnused08,
    kRiotEscalated,  // also guards hint 10
    kHint11,
    kHint12,
    kHint13,
    kHint15,
    kHint16,
    kHint17,
    kHint18,
    kUnused17,
    kTutorial01,
    kTutorial02,
    kTutorial03,
    kTutorial04,
    kTutorial05,
    kTutorial06,
    kTutorial07,
    kTutorial08,
    kOnceCount
  };

  struct Thrower {
    int32_t fireRaiser = -1;
    int32_t car = -1;
  };

  // The mission's saved progress and tuning, in the order of the stored form.
  struct State {
    // 1.
    bool once[kOnceCount] = {};
    // 2.
    int32_t supply[kSupplyCount] = {};
    int32_t failReason = kFailNone;
    int32_t burningBuildingsLimit = 3;
    int32_t civilDeathLimit = 1;
    int32_t squadDeathLimit = 1;
    // 3.
    bool objective2Added = false;
    bool objective3Added = false;
    bool objective4Added = false;
    bool objective4Solved = false;
    bool objective5Added = false;
    bool objective5Solved = false;
    bool hooliganEscaped = false;
    bool plundererEscaped = false;
    // 4.
    int32_t cameraState = kCameraFree;
    // 5.
    bool plundererCutsceneStarted = false;
    bool objective3Pending = false;
    bool plunderersOut = false;
    bool vanSent = false;
    // 6.
    float cutscene01TransitionTime = 8.0f;
    float cutscene01WaitingTime = 3.0f;
    float molotovTransitionTime = 2.0f;
    float molotovWaitingTime = 5.0f;
    float introCameraSpeed = 5.0f;
    // 7.
    int32_t molotovState = kMolotovNotYet;
    int32_t hooligansTaken = 0;
    int32_t fireRaisersTaken = 0;
    int32_t plunderersAtStart = 0;
    int32_t hooligansAtStart = 0;
    int32_t plunderersTaken = 0;
    int32_t maxHooligans = 2;
    int32_t maxFireRaisers = 2;
    // 8.
    bool unused8a = false;
    bool fireRaisersStarted = false;
    bool unused8b = false;
    // 9.
    float fireRaiserWaitTime = 10.0f;
    int32_t burningCars = 0;
    float plundererInHouseTime = 0.0f;
    int32_t shopTrips = 0;
    int32_t maxPlunderOperations = 24;
    int32_t plunderOperationsForHint17 = 6;
    // 10.
    bool plunderersFled = false;
    bool plunderersInShop = false;
    bool roadblockFetched = false;
    bool plunderPhaseStarted = false;
    // 11.
    float molotovStrength = 10000.0f;
    int32_t plunderersHeadingForVan = 0;
    // 12. World units where the tuning gives metres.
    float throwDistance = 16.0f * 50.0f;
    float hint13HealthPercent = 50.0f;
    float fistFightDistance = 25.0f * 50.0f;
    float flashRadius = 6.0f * 50.0f;
    // 13.
    bool flashGrenadeFetched = false;
    bool handcuffsFetched = false;
    bool vanFlightArmed = false;
    bool vanFled = false;
    // 14.
    int32_t burningCarsForHint14 = 4;
    float vanFleeingTime = 20.0f;
    bool resistanceStarted = false;
    float vanSpeed = 5.0f;
    // 15.
    bool achievementPossible = true;
    bool injurySinceCheck = false;
    // 16.
    int32_t van = -1;
    int32_t shop = -1;
    int32_t resistanceSound = -1;
    int32_t excludedFire = -1;
    int32_t flashTarget = -1;
    int32_t firstWaveToArrive = 0;
    // 17.
    std::vector<int32_t> hooligans;
    std::vector<int32_t> demonstrators;
    std::vector<int32_t> signDemonstrators;
    std::vector<int32_t> molotovCars;
    std::vector<int32_t> plunderers;
    std::vector<int32_t> unusedList;
    std::vector<int32_t> fireRaisers;
    // 18.
    std::vector<Thrower> throwers;
    // From kCameraMoveRecordVersion on: the seconds left of the camera move under way.
    float cameraMoveLeft = 0.0f;

    // Names every stored field in order, for the save and the load alike.
    void Visit(MissionRecord& record);
  };

  EMission06();
  ~EMission06() override;

  void StartMission() override;
  void OnGameStarted() override;
  void Tick() override;
  int32_t UpdateObjectives() override;
  BLWString GetFailReasonText() override;
  BLWString GetSupervisorFailText() override;
  BLWString GetSupervisorResultText(float personsRating, float damageRating, float timeRating, float totalRating,
                                    float minutes, int32_t points, int32_t medal) override;
  float GetRatingFactor() override { return 1.0f; }
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  // Camera flights, cut-scenes, timers and triggers.
  void OnCameraMoveFinished() override;
  bool OnCutsceneEnd() override;
  void OnTimer(const char* name, float seconds) override;
  void OnTrigger(const char* triggerName, EGenericObject* object) override;

  // Actions and tags (OnActionStart answers 0).
  int32_t OnActionStart(const char* className, EActionInfo* info) override;
  int32_t OnActionEnd(const char* className, EActionInfo* info) override;
  int32_t OnActionAbort(const char* className, EActionInfo* info) override;
  int32_t OnTag(EGenericObject* unit, const char* tag) override;
  // The hooligans' and plunderers' escape paths set their escaped flags; answers 0.
  int32_t OnPathEnd(Actor* path, EGenericObject* object) override;

  // Arrivals, arrests and transports.
  void OnVehicleArrived(EGenericObject* vehicle) override;
  // A person may be arrested by command exactly when named "rf".
  bool IsCommandTargetSpecial(int32_t targetId) override;
  // A hurt person brought off the map counts as taken.
  void OnUnloaded(EGenericObject* vehicle, EGenericObject* unloaded) override;
  // An unhurt person put into a transport seat counts as taken.
  void OnPersonTransported(EGenericObject* vehicle, EPerson* person) override;
  // The police cannot send the plunderers' van back.
  bool MayRedirect(EGenericObject* officer, EGenericObject* vehicle) override;
  void OnGangsterCaught(EPerson* gangster, int32_t value) override;

  // Fires and explosions (both answer true).
  bool IsExplosionAllowed(EGenericObject* object) override;
  bool IsIgnitionAllowed(EGenericObject* object, Actor* fireObject) override;
  bool IsSelectionAllowed(EGenericObject* unit) override;
  bool IsOrderPlacementSpecial() override { return true; }

  // The flash grenade and the gangsters' fist fights.
  void OnFlashExplosion(EGenericObject* object, float x, float y, float z) override;
  float GetFlashRange() override { return mState.flashRadius; }
  float GetPersonRoleRange() override { return mState.fistFightDistance; }

  // Damage, the reserves and the lists.
  void OnPersonInjured(EPerson* person) override;
  void OnInjuryAdded(EPerson* person, int32_t cause) override;
  void OnPersonHit(EPerson* person, EGenericObject* source, int32_t type) override;
  void OnPersonDied(EPerson* person) override;
  void OnVehicleWrecked(EGenericObject* vehicle) override;
  void OnVehicleDamaged(EGenericObject* vehicle) override;

  // The start's steps.
  bool ReadTuning();
  void FindMapObjects();
  void BeginIntro();

  // The riot's waves (mission06_riot.cpp).
  void StartDemonstration(EPerson& person, int32_t stagger);
  void StartResistanceSound();
  // After a load the stored handle only says the chant was playing: the loop starts anew.
  void RestartResistanceSound();
  void StopResistanceSound();
  bool IsChantRestartPending() const { return mChantRestartPending; }
  void EscalateRiot();
  void StirDemonstrators(EPerson& centre);
  void DisperseDemonstrators();
  void StartFireRaisers();
  void UpdateMolotovThrowers();
  void SendPlunderVan();
  // "driveToShop" on the van: on to the target point, or, there, the plunderers out and in.
  void DriveToShop();
  void EnterShop();
  // The shop trips: "enterHouse" (in, out with loot, to the van) and "putObjectIntoCar".
  void EnterHouse(EPerson& plunderer);
  void PutLootIntoCar(EPerson& plunderer);
  // A flash grenade thrown by a unit near the plunderers, once they are at the shop.
  void OnFlashThrown(EGenericObject& thrower);
  void PlunderersFlee(int32_t exceptedId);
  void VanFlees();
  void UpdatePlunderersReturning();
  // The nearest hooligan (or, none within 300 units, demonstrator) to the point, -1 for none;
  // `distance` gets its distance.
  int32_t FindNearestRioter(const eng::Vec3& point, float& distance) const;
  // A hooligan arrested (start) or shot: the riot's escalation steps.
  void OnHooliganArrestStarted(EPerson& hooligan);
  void OnHooliganShot(EPerson& hooligan);
  void BeginMolotovCutscene();
  // "beforeMolotov": 0 holds the thrower (the cut-scene camera is on its way), 1 lets it throw.
  int32_t OnBeforeMolotov(EPerson& thrower);
  // A fire raiser's throw ended: its marker shows, hint 15 and objective 2 come with the first.
  void OnMolotovThrown(EGenericObject& thrower);
  // A person got into a car while the plunderers flee: the van's flight.
  void OnPlundererBoarded();
  void EndMolotovCutscene();
  void EndPlundererCutscene();
  // The camera move of the state the record was saved in, started again after a load.
  void ResumeCameraMove();
  bool IsCameraResumePending() const { return mCameraResumePending; }

  State& GetState() { return mState; }
  const State& GetState() const { return mState; }

 private:
  void StartTimer(const char* name, float seconds);
  void PlayHintOnce(int flag, const char* hint);
  void SetMusicLevel(float level);
  // A reserve counter's step: active while above 0; the event that brings it to 0 plays the hint,
  // sends the vehicle type and switches the partner off (-1). True when it sent one.
  bool SupplyStep(int supply, const char* hint, int32_t vehicleType, int partner);
  void UpdateObjective4();
  void UpdateObjective5();

  State mState;
  // A loaded record whose chant was playing; the next tick starts the loop anew. Not stored.
  bool mChantRestartPending = false;
  // A loaded record saved while a camera move of a cut-scene was under way: the scene does not
  // keep the move, so the next tick starts it again and its end comes as it would have. Not
  // stored.
  bool mCameraResumePending = false;
  // The seconds the plunderer or molotov cut-scene's camera move has run (the tick adds). Not
  // stored: the record keeps what is left of it.
  float mCameraMoveElapsed = 0.0f;
};
