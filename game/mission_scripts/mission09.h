// EMission09: the ninth mission of the base campaign (factory number 9), a harbour under rain
// where radioactive clouds drift along fixed routes. A ship's crew jumps into the water and is
// fished out by boats; clouds contaminate persons, stop civil cars (which let a person out) and
// make groups of civilians flee or freeze; a truck runs into a house, explodes and sets fires.
// The player decontaminates the contaminated, rescues the crew, treats the injured and puts the
// fires out; limits on deaths, burning houses and contaminated persons end the mission.
//
// Objects are held by identifier and looked up on use. The saved progress is one record
// (State::Visit, shared by the save and the load); a load that fails part-way leaves the running
// mission as it was. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "baselib/blstring.h"
#include "game/missions/mission.h"

class MissionRecord;
class EVehicle;
struct EActionInfo;

class EMission09 : public EMission {
 public:
  static constexpr int32_t kMissionNumber = 9;
  static constexpr const char* kTuningFile = "mission09.xml";
  static constexpr const char* kSoundtrack = "9";
  static constexpr int32_t kAchievement = 8;
  static constexpr float kUnitsPerMetre = 50.0f;
  static constexpr float kRainStartIntensity = 0.2f;
  static constexpr float kTruckCameraTime = 3.0f;
  static constexpr float kCrewJumpCountdown = 4.3f;
  static constexpr int kRoutes = 6;
  // The path segments of cloud routes 0 to 5.
  static constexpr int32_t kRouteSegments[kRoutes] = {5, 7, 9, 10, 10, 10};
  // The boat that picks persons out of the water ("FireFighters FMB").
  static constexpr int32_t kBoatType = 12;
  static constexpr int32_t kIntensiveCareType = 20;
  static constexpr const char* kTagBecomeVisible = "personBecomeVisible";
  // The flag a person leaving a car carries while it waits hidden.
  static constexpr uint32_t kLeavingCarFlag = 0x80000000u;

  static constexpr const char* kObjective02 = "M09_OBJECTIVE_02";
  static constexpr const char* kObjective03 = "M09_OBJECTIVE_03";
  static constexpr const char* kObjective04 = "M09_OBJECTIVE_04";
  static constexpr const char* kObjective05 = "M09_OBJECTIVE_05";

  enum FailReason : int32_t { kFailNone = 0, kFailDied = 1, kFailFires = 2, kFailRadiation = 3 };

  // Camera states of the intro and the truck cut-scene.
  enum CameraState : int32_t {
    kCameraNone = 0, kCameraIntro = 1, kCameraToTruck = 4, kCameraTruckDriving = 5, kCameraTruckDone = 6
  };

  // Supply counters, in the order of the stored form (not the file's).
  enum Supply : int {
    kSupplyNEF, kSupplyRTW, kSupplySTW, kSupplyTLF, kSupplyGTF, kSupplyFMB, kSupplyDEKONP, kSupplyABCFirefighter,
    kSupplyDoctor1, kSupplyDoctor2, kSupplyParamedic1, kSupplyParamedic2, kSupplyPolicemen, kSupplyCount
  };

  // A boat and the persons it has picked up and not yet unloaded.
  struct BoatLoad {
    int32_t boat = -1;
    int32_t persons = 0;
  };

  struct State {
    // Rain and timer delays.
    bool rainFinished = false;
    float rainStart = 0.0f;
    float rainCurrent = 0.0f;
    float rainDuration = 60.0f;
    float rainElapsed = 0.0f;
    float hint04Time = 10.0f;
    float hint08Time = 90.0f;
    float hint11Time = 90.0f;
    float sparkleHouseTime = 90.0f;
    float cloudStart[kRoutes] = {1.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f};
    // One-shot hints.
    bool newUnitDone = false;
    bool hint00 = false;
    bool hint01 = false;
    bool hint02 = false;
    bool hint03 = false;
    bool doctorRuleFired = false;
    int32_t hint05Count = 10;
    bool hint05 = false;
    int32_t hint06Count = 20;
    bool hint06 = false;
    bool hint07 = false;
    bool hint09 = false;
    bool hint10 = false;
    // A civil car let a person out (also hint 14); rules out the achievement.
    bool civilCarContaminated = false;
    int32_t hint15Count = 5;
    bool hint15 = false;
    int32_t hint16Count = 9;
    bool hint16 = false;
    int32_t supply[kSupplyCount] = {1, 1, 2, 2, 2, 1, 2, 4, 1, 2, 1, 2, 6};
    bool sent5 = false;
    bool sent17 = false;
    int32_t failReason = kFailNone;
    int32_t maxContaminated = 25;
    int32_t maxDeadCivilian = 5;
    int32_t maxDeadSquads = 5;
    int32_t maxBurningHouses = 10;
    // Objectives 2 to 5 added, and the mark that skips objective 5's first check.
    bool objectiveAdded[4] = {};
    bool objective5Skip = false;
    int32_t cameraState = kCameraNone;
    bool introStarted = false;
    bool spareFlag1 = false;
    float transitionTime = 3.0f;
    float waitingTime = 5.0f;
    bool spareFlag2 = false;
    bool truckCutsceneRunning = false;
    float truckCameraTime = kTruckCameraTime;
    bool truckPhase = false;
    float crashWaitTime = 2.0f;
    float explodeRadius = 300.0f;
    float dockworkerTime = 60.0f;
    float extinguishTime = 90.0f;
    float cameraSpeed = 3.0f;
    int32_t spareInt1 = 0;
    int32_t spareInt2 = 0;
    int32_t crewCount = 0;
    int32_t crewRescued = 0;
    int32_t contaminatedCount = 0;
    int32_t decontaminatedCount = 0;
    int32_t vehicleProbability = 30;
    // Half-size of a cloud's contamination square, in world units.
    float cloudRadius = 1200.0f;
    float lifeDrain = 2.0f;
    bool boatPicked = false;
    bool truckCrashed = false;
    bool spareFlag3 = false;
    bool truckReached = false;
    bool squadInTrigger = false;
    bool civilianTreated = false;
    bool extinguishGiven = false;
    bool someoneDecontaminated = false;
    int32_t contaminatedDeaths = 0;
    int32_t civilFlee = 60;
    bool routeFinished[kRoutes] = {};
    bool allRoutesFinished = false;
    bool achievementWindowClosed = false;
    bool achievementUnlockedHere = false;
    int32_t spareInt3 = 0;
    bool jumpDone = false;
    bool jumpArmed = false;
    float jumpCountdown = 0.0f;
    int32_t victim1 = -1;
    int32_t victim2 = -1;
    int32_t truck = -1;
    int32_t accidentHouse = -1;
    int32_t sparks = -1;
    int32_t sparkleHouse = -1;
    std::vector<BoatLoad> boats;
    std::vector<int32_t> clouds;
    std::vector<int32_t> testedCars;
    std::vector<int32_t> staticParticles;
    // Civil group number to its members.
    std::map<int32_t, std::vector<int32_t>> civilGroups;
    std::vector<int32_t> decontaminated;

    // Names every stored field in order, for the save and the load alike.
    void Visit(MissionRecord& record);
  };

  EMission09();

  void Tick() override;
  int32_t UpdateObjectives() override;
  BLWString GetFailReasonText() override;
  BLWString GetSupervisorFailText() override;
  BLWString GetSupervisorResultText(float personsRating, float damageRating, float timeRating, float totalRating,
                                    float minutes, int32_t points, int32_t medal) override;
  float GetRatingFactor() override { return 1.0f; }
  void StartMission() override;
  void OnCameraMoveFinished() override;
  bool OnCutsceneEnd() override;
  void OnTimer(const char* name, float seconds) override;
  void OnTrigger(const char* triggerName, EGenericObject* object) override;
  int32_t OnMoveCollision(EGenericObject* mover, EGenericObject* obstacle, int32_t step) override;
  void OnAfterCommand(const char* command, EGenericObject* unit, EGenericObject* target) override;
  int32_t OnPathEnd(Actor* path, EGenericObject* object) override;
  int32_t OnActionEnd(const char* className, EActionInfo* info) override;
  int32_t OnTag(EGenericObject* unit, const char* tag) override;
  void OnObjectSpawned(EGenericObject* object, Actor* spawnPoint, const char16_t* pathName) override;
  void OnPersonFollow(EPerson* person, int32_t leaderId) override;
  void OnVehicleArrived(EGenericObject* vehicle) override;
  bool IsIgnitionAllowed(EGenericObject* object, Actor* fireObject) override;
  bool IsDestructionAllowed(EGenericObject* object) override;
  void OnAchievementsShown() override { mState.achievementWindowClosed = true; }
  void OnPersonDied(EPerson* person) override;
  void OnPersonInjured(EPerson* person) override;
  void OnVehicleWrecked(EGenericObject* vehicle) override;
  void OnPersonTransported(EGenericObject* vehicle, EPerson* person) override;
  void OnPersonContaminated(EPerson* person, int32_t kind) override;
  void OnPersonDecontaminated(EPerson* person, int32_t kind) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  State& GetState() { return mState; }
  const State& GetState() const { return mState; }

  // The route number of a cloud path or spawn point name ("wp<N>_<M>", "wp<N>_sp<M>") and its
  // segment number; false for a name outside routes 0 to 5 or without a segment number.
  static bool ParseRouteName(const char16_t* name, bool spawnPoint, int& route, int& segment);

 protected:
  virtual bool IsGermanLanguage() const;
  virtual int Random();
  // Whether the first crew member's position lies on the screen.
  virtual bool IsOnScreen(const EGenericObject& object) const;
  // A free spot for a person near the point; false (the point kept) when none is found.
  virtual bool FindFreePosition(const EGenericObject& person, eng::Vec3& point) const;

 private:
  void ReadTuning();
  void ScanMap();
  void StartTimer(const char* name, float seconds);
  void EndIntro();
  void MakeCrewJump();
  bool UpdateCrewJump();
  void UpdateRain();
  bool UpdateRoutesFinished();
  void UpdateClouds();
  void ContaminateAround(const EGenericObject& cloud);
  void TestCar(int32_t carId);
  void LetPersonOutOfCar(EVehicle& car);
  void StartTruckCutscene();
  void EndTruckCutscene();
  void ExplodeAround(EGenericObject& object);
  void IgniteSparkleHouse();
  void UpdateBurningHints();
  void ActivateSpawnPoint(int route, int segment, bool active);
  void PlayHintOnce(bool& flag, const char* hint);
  void Supply(int kind, const char* hint, int32_t vehicleType, bool* sentFlag);
  static void SetMusicLevel(float level);

  State mState;
  // Whether the "brand" reserve vehicles went at the first fire since this object was made or
  // loaded; not saved.
  bool mBrandDispatched = false;
};
