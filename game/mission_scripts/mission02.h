// EMission02: the second mission of the base campaign (factory number 2), a chain of incidents
// in a town district. The fire brigade's vehicles may neither extinguish nor cool and its
// firefighters may not cool; persons wait on roofs, hang from a station building, houses are to
// be evacuated before they burn and persons named "ill" fall sick one after another. The
// objectives are met while no person is contaminated, no person is injured and the two library
// houses have been reached; too many losses of units, lives or vehicles fail the mission.
//
// The mission binds its named map objects once at its start from one table of (registry, name,
// member, start action) rows, walking each registry once; a name on several rows binds every
// one. It holds them by identifier: every later use looks the object up again, so an object
// that is gone (or was never on the map) only skips the step that needs it.
//
// Its saved progress is one record (State, visited by the save and the load alike), every
// member in the order of the stored form; a load that fails part-way leaves the running mission
// as it was. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math.h"
#include "game/missions/mission.h"

class Actor;
class EPerson;
class EVehicle;
class MissionRecord;

class EMission02 : public EMission {
 public:
  static constexpr int32_t kMissionNumber = 2;
  static constexpr const char* kTuningFile = "mission02.xml";
  static constexpr const char* kIntroFlight = "cutscene";
  static constexpr const char* kIllName = "ill";

  // Timers started at the start.
  static constexpr const char* kTimerHint03 = "Timer_Hint03";
  static constexpr const char* kTimerHint09 = "Timer_Hint09";
  static constexpr const char* kTimerHint14 = "Timer_Hint14";
  static constexpr const char* kTimerHint24 = "Timer_Hint24";
  static constexpr const char* kTimerCatMeows = "Timer_CatMeowsTimer";
  static constexpr const char* kTimerBecomeIll = "Timer_PersonBecomeIllTimer";

  // Objectives.
  static constexpr const char* kObjective01 = "M02_OBJECTIVE_01";
  static constexpr const char* kObjective02 = "M02_OBJECTIVE_02";
  static constexpr const char* kObjective03 = "M02_OBJECTIVE_03";

  // Failure reasons.
  static constexpr int32_t kFailNone = 0;
  static constexpr int32_t kFailUnits = 1;
  static constexpr int32_t kFailDeaths = 2;
  static constexpr int32_t kFailVehicles = 3;

  // The cut-scene phases: none pending, the intro flight, the camera moving to station 1 or 2
  // or to the exploding house, station scene 1 or 2 ended, the final scene ended (the
  // mission-finished timer running), the exploding-house scene ended.
  static constexpr int32_t kSceneNone = 0;
  static constexpr int32_t kSceneIntro = 1;
  static constexpr int32_t kSceneStation1Moving = 2;
  static constexpr int32_t kSceneStation2Moving = 3;
  static constexpr int32_t kSceneHouseMoving = 4;
  static constexpr int32_t kSceneStation1Ended = 5;
  static constexpr int32_t kSceneStation2Ended = 6;
  static constexpr int32_t kSceneFinalEnded = 7;
  static constexpr int32_t kSceneHouseEnded = 8;

  // The cut-scenes' names.
  static constexpr const char* kStationCameraPoints[2] = {"09_cutscene01", "09_cutscene02"};
  static constexpr const char* kTimerStationWaiting[2] = {"Cutscene_Station9_01_WaitingTimer",
                                                          "Cutscene_Station9_02_WaitingTimer"};
  static constexpr const char* kTimerStationPersonVisible[2] = {"Cutscene_Station9_01_PersonWillBeVisibleTimer",
                                                                "Cutscene_Station9_02_PersonWillBeVisibleTimer"};
  static constexpr const char* kStationSootChild = "explodsmut";
  static constexpr const char16_t* kStationExplosionSound = u"mod:Audio/FX/destruction/Explosion02.wav";
  static constexpr const char* kHouseCameraPoint = "08_cutscene01";
  static constexpr const char* kTimerHouseWaiting = "Cutscene_ExplodingHouse_WaitingTimer";
  static constexpr const char* kTimerHouseFadeOut = "Cutscene_ExplodingHouse_FadeOutBarTimer";
  static constexpr const char16_t* kHouseExplosionSound = u"mod:Audio/FX/destruction/explosion03.wav";
  static constexpr const char* kBarricadeClass = "Barricade";
  static constexpr const char* kFinalCameraPoint = "outro01";
  static constexpr const char* kConvoyPath = "convoypath01";
  static constexpr const char* kTimerMissionFinished = "Timer_MissionFinishedTimer";
  // The final scene ends at the latest this long after it began, however few convoy vehicles
  // arrive.
  static constexpr const char* kTimerFinalTimeout = "Timer_FinalCutsceneTimeout";
  static constexpr float kFinalTimeoutSeconds = 60.0f;
  // The black screen held when the convoy is complete.
  static constexpr float kFinalBlackScreenSeconds = 3.0f;
  // The house blast: its force, radius, falloff and shape.
  static constexpr float kHouseBlastForce = 100000.0f;
  static constexpr float kHouseBlastRadius = 800.0f;
  static constexpr int32_t kHouseBlastForceType = 1;
  static constexpr int32_t kHouseBlastType = 1;

  // The vehicle types the mission counts, in the order of their counts.
  static constexpr int32_t kVehicleTypes[8] = {21, 24, 6, 7, 16, 17, 4, 102};
  static constexpr int32_t kTurntableLadderType = 6;
  // The archive version from which the record ends with the bound turntable ladder.
  static constexpr int32_t kLadderVersion = 306;

  // The 65 bound identifiers, in the order of the stored form.
  enum Bound : int {
    kCat,
    kInjured04,
    kHanging1,
    kHanging2,
    kCatHouse,
    kBuilding04,
    kRescuePoint1,
    kRescuePoint2,
    kBurningHouse,
    kBank,
    kSparksHouse04b,
    kRoofHouse1,
    kRoofHouse2,
    kLibrary2,
    kLibrary,
    kExplodingBefore,
    kExplodingAfter,
    kStation1,
    kStation2,
    kEvacHouse1,
    kEvacHouse2,
    kEvacHouse3,
    kEvacHouse5,
    kIllnessStopHouse,
    kSparksSource01,
    kSparksSource03,
    kSparksSource04,
    kSparksSource06,
    kSparksSource07,
    kSparksSource09,
    kSparksSource10,
    kSparksTarget01,
    kSparksTarget03,
    kSparksTarget06,
    kSparksTarget09,
    kSparksTarget10,
    kCatTree,
    kStationExplosion1,
    kStationExplosion2,
    kSparksEffect01_1,
    kSparksEffect01_2,
    kSparksEffect03,
    kSparksEffect04,
    kSparksEffect06,
    kSparksEffect07,
    kSparksEffect08,
    kSparksEffect09,
    kSparksEffect10_1,
    kSparksEffect10_2,
    kGlassBefore,
    kGlassAfter,
    kHouseExplosion1,
    kHouseExplosion2,
    kHouseExplosion3,
    kHouseExplosion4,
    kHouseExplosion5,
    kSparksSourceObject08a,
    kSparksTargetObject07b,
    kSparksTargetObject08b,
    kEvacSpawn1,
    kEvacSpawn2,
    kEvacSpawn3,
    kEvacSpawn5,
    kConvoySpawn,
    kBarricade,
    kBoundCount
  };

  // The registries the start walks, in its order.
  enum class Registry { kPersons, kOpenHouses, kHouses, kObjects, kSpawnPoints, kVirtualObjects };
  // What the start does to a bound object.
  enum class AtStart {
    kNone,
    // An EActionNOP replaces the actions of a free person (the cat).
    kHold,
    // Appended to the roof-person list; jump state 1.
    kRoofPerson,
    kHide,
    // Hidden and marked blocked (the hanging persons).
    kHideBlocked,
    // Hidden; one less injured at start (the house explosion's victims).
    kHideVictim,
    kHideModel,
    kHideAndHideModel,
    kStopEffects,
    // Writes its identifier into the roof-person record of that name.
    kRoofHouse,
    kSceneOne,
    // Appended to the scene-two list and hidden.
    kSceneTwo,
  };
  struct Binding {
    Registry registry;
    const char* name;
    // An index of Bound, kVictim1/kVictim2 (the two victims), or -1 (bound through a list).
    int member;
    AtStart atStart;
    // The roof person a roof house belongs to (kRoofHouse only).
    const char* roofPerson = nullptr;
  };
  static constexpr int kVictim1 = 1000;
  static constexpr int kVictim2 = 1001;
  // The binding table, in its order.
  static const std::vector<Binding>& Bindings();

  struct RoofPerson {
    int32_t personId = -1;
    BLWString name;
    int32_t houseId = -1;
  };
  struct IllPerson {
    int32_t personId = -1;
    bool infected = false;
  };

  // The mission's saved progress and tuning, in the order of the stored form.
  struct State {
    // 1. Hints 03, 04, 09, 10, 13, 14, 24.
    float hintTimes[7] = {30.0f, 120.0f, 90.0f, 30.0f, 60.0f, 75.0f, 90.0f};
    // 2-7.
    float jumperWaitingTimes[2] = {20.0f, 20.0f};
    float hangingRescueTime = 30.0f;
    float hangingFallDownTime = 60.0f;
    float catMeowInterval = 50.0f;
    float minContaminationTime = 30.0f;
    float maxContaminationTime = 60.0f;
    // Sparks 01, 03, 04, 06, 07, 08, 09, 10.
    float sparkTimes[8] = {10.0f, 10.0f, 10.0f, 10.0f, 10.0f, 10.0f, 10.0f, 10.0f};
    float missionFinishedTime = 3.0f;
    // 8. New-unit announcement; hints 00, 01, 05, 06, 07, 08, 15 played; heal-contaminated seen;
    // evacuation-fire music; enclosed-person music.
    bool flags[11] = {};
    // 9. Police, doctor, paramedic, firefighter, RTW, DLK, RW, PHC, ASF, BH.
    int32_t supplyCounts[10] = {3, 2, 2, 3, 2, 1, 2, 1, 2, 1};
    // 10-11.
    bool ambulanceSent = false;
    int32_t failureReason = 0;
    // 12. Doctors, paramedics, policemen, firefighters.
    int32_t ableCounts[4] = {};
    // 13.
    int32_t civilianDeathLimit = 5;
    int32_t squadDeathLimit = 4;
    // 14. By type, in the order of kVehicleTypes.
    int32_t vehicleCounts[8] = {};
    // 15-16.
    int32_t cutscenePhase = 0;
    float introCameraSpeed = 5.0f;
    float stationTransitionTime = 4.0f;
    float stationWaitingTime = 3.0f;
    float stationPersonVisibleTime = 3.0f;
    float finalTransitionTime = 4.0f;
    // 17.
    bool finalCutsceneStarted = false;
    bool missionFinished = false;
    // 18.
    float explodingTransitionTime = 4.0f;
    float explodingWaitingTime = 4.0f;
    float explodingBlackScreenTime = 2.0f;
    // 19.
    bool hint19Pending = false;
    bool hint20Pending = false;
    // 20.
    int32_t bound[kBoundCount];
    // 21.
    std::vector<int32_t> sceneOne;
    std::vector<int32_t> sceneTwo;
    // 22.
    int32_t victims[2] = {-1, -1};
    // 23.
    int32_t civilianInjuryHintThreshold = 6;
    int32_t civilianDeathHintThreshold = 3;
    // 24.
    int32_t injuredAtStart = 0;
    // 25. Jaws fetched; roof person flown out; library on fire; cat rescued; ladder at the
    // building; hanging persons 1, 2 saved; evacuation ordered for houses 1, 2, 3, 5.
    bool incidentFlags[11] = {};
    // 26-27. Evacuees out of houses 1, 2, 3, 5; persons per house.
    int32_t evacuees[4] = {};
    int32_t personsPerEvacHouse = 0;
    // 28-31.
    bool hint04TimerStarted = false;
    int32_t contaminatedKnown = 0;
    int32_t convoyArrived = 0;
    int32_t convoyHintCount = 1;
    int32_t convoyEndCount = 6;
    // 32-33.
    float illLifeDrain = 2.0f;
    bool contaminationChanged = false;
    // 34-35.
    std::vector<RoofPerson> roofPersons;
    std::vector<IllPerson> illPersons;
    // 36. Cat lost; building-04 fire handled; station cut-scenes 1, 2 started; evacuation houses
    // 1, 2, 3, 5 burning; illness stopped by "s1_08_before", by "bank"; sparks 01a, 03a, 04a,
    // 06a, 07a, 09a, 10a, 08a started; house explosion started.
    bool eventFlags[19] = {};
    // After the stored rows, from kLadderVersion on: the turntable ladder a firefighter entered
    // the basket of (-1 until then).
    int32_t ladderId = -1;

    State();
    // Names every stored field in order, for the save and the load alike.
    void Visit(MissionRecord& record);
  };

  // One row of the sparks table: the source whose fire is watched and the name of its fire
  // object (null: any, while the source is not burning), the one or two effect objects showing
  // the sparks, the timer (its duration is sparkTimes at the row's index), the target and the
  // name of its fire object to ignite (null: its last fire object), and the started flag.
  struct SparksRow {
    int source;
    const char* sourceFire;
    int effects[2];
    const char* timer;
    int target;
    const char* targetFire;
    int startedFlag;
  };
  static constexpr int kSparksRows = 8;
  static const SparksRow (&SparksTable())[kSparksRows];

  // Indices into flags, incidentFlags and eventFlags the rules read.
  static constexpr int kNewUnitAnnounced = 0;
  static constexpr int kHint00Played = 1;
  static constexpr int kHint01Played = 2;
  static constexpr int kHint05Played = 3;
  static constexpr int kHint06Played = 4;
  static constexpr int kHint07Played = 5;
  static constexpr int kHint08Played = 6;
  static constexpr int kHint15Played = 7;
  static constexpr int kHealContaminatedSeen = 8;
  static constexpr int kEvacuationMusicRaised = 9;
  static constexpr int kEnclosedMusicRaised = 10;
  static constexpr int kJawsFetched = 0;
  static constexpr int kRoofPersonFlownOut = 1;
  static constexpr int kLibraryOnFire = 2;
  static constexpr int kCatRescued = 3;
  static constexpr int kLadderAtBuilding04 = 4;
  static constexpr int kHangingSaved1 = 5;
  static constexpr int kEvacuationOrdered1 = 7;
  static constexpr int kCatLost = 0;
  static constexpr int kBuilding04Handled = 1;
  static constexpr int kEvacHouseBurning1 = 4;
  static constexpr int kIllnessStoppedByHouse = 8;
  static constexpr int kIllnessStoppedByBank = 9;
  static constexpr int kStationSceneStarted1 = 2;
  static constexpr int kHouseExplosionStarted = 18;

  // Indices into supplyCounts, ableCounts and vehicleCounts.
  enum Supply : int { kSupplyPolice, kSupplyDoctor, kSupplyParamedic, kSupplyFirefighter, kSupplyRTW, kSupplyDLK,
                      kSupplyRW, kSupplyPHC, kSupplyASF, kSupplyBH };
  enum Able : int { kAbleDoctors, kAbleParamedics, kAblePolicemen, kAbleFirefighters };

  // The incidents' names.
  static constexpr const char* kTimerHint04 = "Timer_Hint04";
  static constexpr const char* kTimerHint10 = "Timer_Hint10";
  static constexpr const char* kTimerHint13 = "Timer_Hint13";
  static constexpr const char* kTimerHangingRescue[2] = {"Timer_HangingPerson01Rescue", "Timer_HangingPerson02Rescue"};
  static constexpr const char* kTimerHangingFallDown[2] = {"Timer_HangingPerson01FallDown",
                                                           "Timer_HangingPerson02FallDown"};
  static constexpr const char16_t* kMeowSound = u"mod:Audio/FX/misc/meow_m02.wav";
  static constexpr const char* kCatEscapePath = "02_escapeway";
  static constexpr const char* kTagBecomeInjured = "becomeInjured";
  static constexpr const char* kTagBecomeDead = "becomeDead";
  static constexpr const char* kTagCatRescued = "catRescued";
  static constexpr const char* kTagEvacueeInjured = "evakPerson_becomeInjured";
  static constexpr const char* kEvacEscapePaths[4] = {"evak01_escape", "evak02_escape", "evak03_escape",
                                                      "evak05_escape"};
  // The achievement of the rescued cat.
  static constexpr int32_t kCatAchievement = 3;

  EMission02();

  void Tick() override;
  void StartMission() override;
  void OnGameStarted() override { AddObjectives(); }
  int32_t UpdateObjectives() override;
  BLWString GetFailReasonText() override;
  BLWString GetSupervisorFailText() override;
  BLWString GetSupervisorResultText(float personsRating, float damageRating, float timeRating, float totalRating,
                                    float minutes, int32_t points, int32_t medal) override;
  float GetRatingFactor() override { return 1.0f; }
  bool OverrideCommandCheck(bool& result, EGenericObject* target) override;
  void OnAfterCommand(const char* command, EGenericObject* unit, EGenericObject* target) override;
  bool IsCommandAllowed(const char* command, EGenericObject* unit, EGenericObject* target) override;
  bool IsCommandOffered(const char* command, EGenericObject* unit) override;
  void OnVehicleCrewCreated(EPerson* person, EGenericObject* vehicle) override;
  int32_t OnActionAbort(const char* className, EActionInfo* info) override;
  bool IsIgnitionAllowed(EGenericObject* object, Actor* fireObject) override;
  int32_t OnActionStart(const char* className, EActionInfo* info) override;
  int32_t OnActionEnd(const char* className, EActionInfo* info) override;
  int32_t OnTag(EGenericObject* unit, const char* tag) override;
  void OnTimer(const char* name, float seconds) override;
  void OnObjectExploded(EGenericObject* object) override;
  void OnPersonSpawned(EGenericObject* person, const char16_t* pathName) override;
  void OnPersonInjured(EPerson* person) override;
  void OnPersonDied(EPerson* person) override;
  void OnPersonHealthBelow10(EPerson* person) override;
  void OnPersonContaminated(EPerson* person, int32_t kind) override;
  void OnVehicleWrecked(EGenericObject* vehicle) override;
  void OnCameraMoveFinished() override;
  bool OnCutsceneEnd() override;
  void OnVehicleSpawned(EGenericObject* vehicle, const char16_t* pathName) override;
  // "MISSION02": the name under which the actions know this mission (an evacuation may target
  // a plain house in it).
  const char* GetCampaignMissionName() const override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  // The three objectives with their counts.
  void AddObjectives();

  // The person stands on the house: the physics bodies under it (from 50 above to 50 below)
  // meet the house or enterable house of that identifier before any other.
  bool IsPersonOnHouse(int32_t personId, int32_t houseId) const;
  // The next ill person falls sick (one from the front or the back of the list) and the illness
  // timer's period grows.
  void InfectNextIllPerson();
  // An evacuation ordered by the unit: a vehicle stops what it queued and the spawn point of the
  // house starts sending its evacuees.
  void ReleaseEvacuees(int32_t unitId, int32_t spawnPointId);
  // An evacuation house burns before its evacuation was ordered: its spawn point opens.
  void OpenEvacuationSpawn(int32_t spawnPointId);
  // A person out of evacuation house `slot` (0 to 3): it escapes when the evacuation was
  // ordered, else it runs out and becomes injured where it arrives.
  void OnEvacueeSpawned(EPerson* person, int slot, bool ordered);
  // The first fire object of the object with that name, energy left and not burning, is
  // marked burning and ignited: true when there was one (false for a missing object).
  bool IgniteNamedFire(EGenericObject* object, const char* name);
  // The last fire object of the object with energy left and not burning is ignited.
  void IgniteLastFire(EGenericObject* object);

  // The cut-scenes (mission02_scenes.cpp): `station` is 0 or 1 for station building 1 or 2.
  void EndIntroFlight();
  void StartStationCutscene(int station);
  void BlowUpStation(int station);
  void EndStationCutscene(int station);
  // The person-visible timer of the station: rescue point, soot child, hanging person.
  void ShowHangingPerson(int station);
  void StartStationCutscene1() { StartStationCutscene(0); }
  void StartStationCutscene2() { StartStationCutscene(1); }
  void BlowUpStation1() { BlowUpStation(0); }
  void BlowUpStation2() { BlowUpStation(1); }
  void EndStationCutscene1() { EndStationCutscene(0); }
  void EndStationCutscene2() { EndStationCutscene(1); }
  void StartExplodingHouseCutscene();
  // The five explosions with their sound, and the blast on persons and vehicles near the house.
  void BlowUpHouse();
  // Behind the black screen: the ruin, glass, scene lists, victims and the barricade.
  void SwapExplodedHouse();
  void EndExplodingHouseCutscene();
  // The final cut-scene with the convoy.
  void StartFinalCutscene();
  void FinishConvoyCutscene();

  // The turntable ladder bound by a firefighter entering its basket (-1 until then).
  int32_t GetLadderId() const { return mState.ladderId; }

  State& GetState() { return mState; }
  const State& GetState() const { return mState; }

 protected:
  // The meow of the cat in its tree, a 3D sound at its position.
  virtual void PlayMeow(const eng::Vec3& position);
  // A 3D sound of the cut-scenes (the explosions) at a position.
  virtual void PlaySceneSound(const char16_t* sample, const eng::Vec3& position);

 private:
  void ReadTuning();
  void BindVehicles();
  void BindPersons();
  // One registry's names of the binding table.
  void BindRegistry(Registry registry);
  void Bind(const Binding& row, Actor& actor);
  void StartTimers();
  void StartIntroFlight();
  // A bound house's evacuation slot (0 to 3), or -1.
  int EvacuationSlot(const EGenericObject* target) const;
  static void SetMusicLevel(float level);

  // Incidents (mission02_incidents.cpp).
  EGenericObject* FindBound(int member) const;
  int RoofHouseSlot(int32_t id) const;
  int RescuePointSlot(int32_t id) const;
  bool AnyEvacuationOrdered() const;
  bool RescueCat(EGenericObject* owner);
  bool RescueHangingPerson(EGenericObject* owner, int slot);
  void LoseCat();
  void ReleaseJump(EPerson& person);
  void RoofHouseCaughtFire(int32_t houseId);
  void RoofHouseExploded(int32_t houseId);
  void Building04CaughtFire();
  void Building04Exploded();
  void EvacuationHouseCaughtFire(int slot);
  void MeowCat();
  void HangingPersonFalls(int slot);
  void TagBecomeInjured(EGenericObject* unit);
  void TagBecomeDead(EGenericObject* unit);
  void TagCatRescued();
  void TagEvacueeInjured(EGenericObject* unit);
  void PlayHintOnce(int flag, const char* hint, float musicLevel);

  // Fire spread and cut-scenes (mission02_scenes.cpp).
  // The sparks and scene cases of an ignition query.
  void CheckSceneIgnition(EGenericObject& object, const Actor* fireObject);
  // A timer of the sparks or the cut-scenes: true when the name was one of theirs.
  bool OnSceneTimer(const char* name);
  void StartSparks(int row);
  void SparksExpired(int row);
  void PlayCameraPoint(const char* point, float seconds);
  void SupplyPerson(EPerson& person);
  void SupplyVehicle(int32_t type);

  State mState;
};
