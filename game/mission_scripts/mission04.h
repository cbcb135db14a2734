// EMission04: the fourth mission of the base campaign (factory number 4), a winter rescue.
// Persons lie buried in snow ("Versch" persons, found only by the rescue dog), sit on roofs
// ("pOnHouse", "T") or wander in the cold ("Unnamed" civilians); everybody on the endangered
// list freezes when the half-hour countdown ends. Snowbanks block the roads until the wheel
// loader clears them, and the units behind them cannot be selected until then. Civilians are
// put into evacuation transports, which leave once the last one is aboard and come back later.
// Lost doctors and paramedics, police officers or the dog handler bring reserve units. Snow
// falls at the start and fades out over a tuned time. Wolves roam the forest in packs, and a
// civilian who walks into a trap trigger draws a wolf out of its spawn point.
//
// Named objects are held by identifier and looked up on use: an object that is gone only skips
// the step that needs it. The saved progress is one record (State::Visit, shared by the save
// and the load); a load that fails part-way leaves the running mission as it was. Main thread
// only.
#pragma once

#include <cstdint>
#include <vector>

#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/missions/mission.h"

class Actor;
class EVehicle;
class MissionRecord;
struct EActionInfo;

class EMission04 : public EMission {
 public:
  static constexpr int32_t kMissionNumber = 4;
  static constexpr const char* kTuningFile = "mission04.xml";
  static constexpr const char* kSoundtrack = "4";
  static constexpr int32_t kAchievement = 6;
  // The bit that makes an object unselectable while its zone is blocked.
  static constexpr uint32_t kBlockedBit = 0x40000000u;
  // World units per metre of the tuning file's radii and speeds.
  static constexpr float kUnitsPerMetre = 50.0f;

  static constexpr const char* kObjective01 = "M04_OBJECTIVE_01";
  static constexpr const char* kObjective03 = "M04_OBJECTIVE_03";

  // Vehicle types the mission looks at or sends.
  static constexpr int32_t kTypeWheelLoader = 100;
  static constexpr int32_t kTypeLowLoader = 101;
  static constexpr int32_t kTypeEvacuation = 300;
  static constexpr int32_t kTypeMedicalReserve = 22;
  static constexpr int32_t kTypePoliceReserve = 14;
  static constexpr int32_t kTypeDogReserve = 23;

  enum FailReason : int32_t { kFailNone = 0, kFailFrozen = 1, kFailUnits = 2, kFailCivilians = 3 };
  // 0 none, 1 intro flight, 3 camera moving to a wolf, 4 wolf cut-scene over.
  enum Cutscene : int32_t { kSceneNone = 0, kSceneIntro = 1, kSceneToWolf = 3, kSceneWolfOver = 4 };

  // Freeze and hint times, in the order of the stored form.
  enum Time : int {
    kFreezeWarning1, kFreezeWarning2, kFreezeWarning3, kFreezeLimit, kHint07, kHint08Delay, kHint10,
    kHint11Delay, kHint14, kTimeCount
  };
  // One-shot flags, in the order of the stored form.
  enum Once : int {
    kNewUnitHintDone, kWolfBiteHintDone, kFirstSquadCasualtyHintDone, kFreezeWarning1Done,
    kFreezeWarning2Done, kFreezeWarning3Done, kTransportsSent, kDogAttackedHintDone, kDogDigHintDone,
    kReservedFlag, kCivilianAttackedHintDone, kFirstCivilianCasualtyHintDone, kCasualtyCountHintDone,
    kMedicalReserveSent, kPoliceReserveSent, kDogReserveSent, kOnceCount
  };
  // Reserve thresholds, in the order of the tuning keys and of the stored form.
  enum Reserve : int {
    kDoctor1, kDoctor2, kParamedic1, kParamedic2, kShooter1, kShooter2, kSharpShooter1, kSharpShooter2,
    kReserveCount
  };
  // Unit counts, in the order of the role tests and of the stored form.
  enum Unit : int { kShooters, kSharpShooters, kDoctors, kParamedics, kDogHandlers, kUnitKinds };

  struct DogTeam {
    int32_t dog = -1;
    int32_t handler = -1;
  };
  // A wolf that roams around its home position.
  struct RoamingWolf {
    eng::Vec3 home{0.0f, 0.0f, 0.0f};
    BLWString name;
    bool returning = false;
    float coolDown = 0.0f;
    int32_t wolf = -1;
  };
  // A wolf that came out of a spawn point after its victim.
  struct TrapWolf {
    int32_t target = -1;
    int32_t spawnPoint = -1;
    int32_t wolf = -1;
    eng::Vec3 position{0.0f, 0.0f, 0.0f};
    bool returning = false;
    float coolDown = 0.0f;
  };
  // An object that cannot be selected until its zone is opened.
  struct BlockedObject {
    int32_t object = -1;
    BLWString zone;
  };

  // The mission's saved progress and tuning, in the order of the stored form.
  struct State {
    float times[kTimeCount] = {30.0f, 800.0f, 1200.0f, 1800.0f, 60.0f, 45.0f, 120.0f, 60.0f, 240.0f};
    bool once[kOnceCount] = {};
    int32_t reserve[kReserveCount] = {1, 2, 1, 2, 3, 3, 5, 5};
    int32_t failReason = kFailNone;
    int32_t cutsceneState = kSceneNone;
    float introCameraSpeed = 3.0f;
    float cameraMoveTime = 3.0f;
    float wolfWaitTime = 2.0f;
    bool wolfCutscenePlayed = false;
    int32_t wolfSpawnPoints[5] = {-1, -1, -1, -1, -1};
    bool snowbankCleared = false;
    bool dogReleased = false;
    int32_t buriedFound = 0;
    int32_t buriedOnMap = 0;
    int32_t civilianCasualties = 0;
    int32_t casualtyHintCount = 5;
    int32_t civilianDeathLimit = 8;
    int32_t units[kUnitKinds] = {};
    bool frozen = false;
    int32_t everEndangered = 0;
    int32_t everToRescue = 0;
    // In world units (the tuning file gives metres).
    float wolfAttackRadius = 300.0f;
    float sharpShooterRange = 250.0f;
    float barkRadius = 300.0f;
    float wolfHurtFactor = 0.15f;
    float shotPower = 700.0f;
    float deadWolfFadeTime = 5.0f;
    int32_t civiliansToEvacuate = 0;
    bool trapTriggersUsed[5] = {};
    float freezeCountdown = 0.0f;
    bool achievementWindowClosed = false;
    bool achievementUnlockedHere = false;
    bool snowfallOver = false;
    float snowStartIntensity = 0.0f;
    float snowIntensity = 0.0f;
    float snowDuration = 90.0f;
    float snowElapsed = 0.0f;
    std::vector<DogTeam> dogTeams;
    std::vector<RoamingWolf> roamingWolves;
    std::vector<TrapWolf> trapWolves;
    std::vector<BlockedObject> blocked;
    std::vector<int32_t> endangered;
    std::vector<int32_t> toRescue;

    // Names every stored field in order, for the save and the load alike.
    void Visit(MissionRecord& record);
  };

  EMission04();

  void Tick() override;
  int32_t UpdateObjectives() override;
  BLWString GetFailReasonText() override;
  BLWString GetSupervisorFailText() override;
  BLWString GetSupervisorResultText(float personsRating, float damageRating, float timeRating, float totalRating,
                                    float minutes, int32_t points, int32_t medal) override;
  float GetRatingFactor() override { return 1.0f; }
  void OnTrigger(const char* triggerName, EGenericObject* object) override;
  int32_t OnPathEnd(Actor* path, EGenericObject* object) override;
  void OnCameraMoveFinished() override;
  int32_t OnActionStart(const char* className, EActionInfo* info) override;
  int32_t OnActionEnd(const char* className, EActionInfo* info) override;
  bool OnCutsceneEnd() override;
  void OnTimer(const char* name, float seconds) override;
  void OnVehicleArrived(EGenericObject* vehicle) override;
  void OnPersonSpawned(EGenericObject* person, const char16_t* pathName) override;
  void OnPersonCaught(EPerson* person) override;
  float GetShotHitValue(EGenericObject* shooter, EPerson* person) override;
  float GetCommandRange(int32_t unitId, int32_t targetId) override;
  void OnUnloaded(EGenericObject* vehicle, EGenericObject* unloaded) override;
  void OnFollowerPutInCar(EPerson* follower) override;
  void OnAchievementsShown() override;
  void OnRopeLetDown(EGenericObject* object) override;
  void OnPersonDied(EPerson* person) override;
  void OnPersonInjured(EPerson* person) override;
  void OnInjuryAdded(EPerson* person, int32_t cause) override;
  void OnBulldozed(EGenericObject* vehicle, EGenericObject* object) override;
  bool IsBulldozeAllowed(EGenericObject* vehicle, EGenericObject* object) override;
  void OnLowLoaderUnloaded(EGenericObject* vehicle) override;
  void StartMission() override;
  void OnGameStarted() override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  // Whether the radar marks the person: neither an animal nor a squad member, not injured, in no
  // vehicle and not hidden.
  bool IsRadarMarked(EPerson* person) const;

  // The two objectives, added or given their new counts.
  void AddObjectives();
  // Opens a blocking zone (its ground becomes freely accessible) and releases its objects.
  void OpenZone(const char16_t* zone);
  void ReleaseBlockedObjects(const char16_t* zone);

  // Wolves (mission04_wolves.cpp): the roaming wolves registered at the start, the trap wolves
  // when their spawn point makes them; the two steps of every tick; the wolf cut-scene for the
  // first trap wolf.
  void AddRoamingWolf(EPerson& wolf);
  void UpdateRoamingWolves();
  void UpdateTrapWolves();
  void StartWolfCutscene(int trap);
  void EndWolfCutscene();
  // A person the wolves may attack.
  bool IsWolfVictim(const EPerson& person) const;
  // The shared howl timers of the roaming and of the trap wolves: members of the mission (a new
  // game starts with fresh ones), not stored.
  float GetRoamingHowlTimer() const { return mRoamingHowlTimer; }
  float GetTrapHowlTimer() const { return mTrapHowlTimer; }

  State& GetState() { return mState; }
  const State& GetState() const { return mState; }

 protected:
  // The snowfall's intensity and visibility on the scene (the weather pass draws it).
  virtual void SetSnowfall(float intensity, bool visible);
  virtual float GetSceneSnowfall() const;
  virtual float GetTickSeconds() const;
  virtual bool IsGermanLanguage() const;
  // Whether the sound registry plays sounds now, the wolves' 3D sounds and their random draws.
  virtual bool AreSoundsOn() const;
  virtual void PlayWolfSound(const char16_t* url, const eng::Vec3& position);
  virtual int Random();

 private:
  void ReadTuning();
  void ScanPersons();
  void ScanZones();
  void ScanSpawnPoints();
  void ScanObjects();
  void SetWheelLoaderEffects();
  void StartTimers();
  void BeginIntro();
  void EndIntro();
  void StartTimer(const char* name, float seconds);
  void UpdateEvacuation();
  void UpdateSnowfall();
  void SendTransportHome(EVehicle& vehicle);
  void CountCasualty(EPerson& person);
  void CheckReserves(EPerson& person);
  static void SetMusicLevel(float level);
  // The last civilian, the last squad member that is no dog and the last rescue dog among the
  // victims near the wolf (-1: none).
  struct Victims {
    int32_t civilian = -1;
    int32_t squad = -1;
    int32_t dog = -1;
  };
  Victims FindVictims(EPerson& wolf) const;
  void AttackVictim(EPerson& wolf, EPerson& victim);
  // The dog's handler calls it back (or the dog runs to the handler's vehicle), and the wolf
  // attacks it.
  void DefendDog(EPerson& wolf, EPerson& dog, bool trap);
  bool BarkAtVehicles(EPerson& wolf);
  void Howl(float& timer, EPerson& wolf);
  // The safe zone sends the wolf home, with its whole pack.
  void SendWolvesHome(int32_t wolfId);

  State mState;
  float mRoamingHowlTimer = 0.0f;
  float mTrapHowlTimer = 0.0f;
};
