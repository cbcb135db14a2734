// EMission08: the eighth mission of the base campaign (factory number 8), forest and house fires.
// Five large houses ("bighouse01" to "05") each hide a trapped person; when a house catches fire
// its person shows up at the window and must be brought out (jump pad, ladder basket, rope from
// the helicopter). Fire jumps on between the "firejump" houses unless the first fire is put out
// in time. The fire-fighting plane needs time to get ready again after every drop. Lost squad
// vehicles and injured units bring reserve vehicles after a tuned number of losses.
//
// Houses and persons are held by identifier and looked up on use. The saved progress is one
// record (State::Visit, shared by the save and the load); a load that fails part-way leaves the
// running mission as it was. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "baselib/blstring.h"
#include "game/missions/mission.h"

class MissionRecord;
struct EActionInfo;

class EMission08 : public EMission {
 public:
  static constexpr int32_t kMissionNumber = 8;
  static constexpr const char* kTuningFile = "mission08.xml";
  static constexpr const char* kSoundtrack = "8";
  static constexpr int32_t kAchievement = 11;
  static constexpr float kUnitsPerMetre = 50.0f;
  // The marker the start puts in a recorded house's second value.
  static constexpr int32_t kHouseMarker = -111;
  static constexpr int32_t kTouristStatus = 5;

  static constexpr const char* kObjective01 = "M08_OBJECTIVE_01";
  static constexpr const char* kObjective02 = "M08_OBJECTIVE_02";

  enum FailReason : int32_t { kFailNone = 0, kFailDied = 1, kFailFires = 2, kFailUnits = 3 };

  // Tuned times, in the order of the tuning table and of the stored form.
  enum Time : int { kHint04, kHint13, kHint14, kHint17, kPlaneReady, kFireJump, kTimeCount };
  // One-shot flags, in the order of the stored form.
  enum Once : int {
    kSquadInjuryHint, kFirstWreckHint, kHint02, kHint03, kJumpRescueSeen, kHint06, kHint08, kHint10, kHint11,
    kHint12, kHint15, kHint16, kPlaneUsed, kOnceCount
  };
  // Supply counters, in the order of the tuning table and of the stored form.
  enum Supply : int {
    kSupplyNEF, kSupplyRTW, kSupplyDLK, kSupplyLFKF, kSupplyRW, kSupplyTLF, kSupplyGTW, kSupplyGTF, kSupplyBH,
    kSupplyDoctor, kSupplyParamedic, kSupplyFirefighter, kSupplyPolice, kSupplyCount
  };
  // Reserve-sent flags of the vehicle types 21, 24 and 7.
  enum Sent : int { kSent21, kSent24, kSent7, kSentCount };
  // Unit kinds counted while present, in the order of the stored form.
  enum Unit : int { kFirefighters, kDoctors, kParamedics, kPolicemen, kUnitKinds };

  // A large house with the person trapped inside it.
  struct HouseRecord {
    int32_t person = -1;
    int32_t house = -1;
    BLWString name;
    bool firstFire = false;
  };

  struct State {
    float times[kTimeCount] = {30.0f, 90.0f, 60.0f, 180.0f, 30.0f, 60.0f};
    bool once[kOnceCount] = {};
    int32_t supply[kSupplyCount] = {1, 1, 1, 1, 2, 2, 2, 2, 1, 2, 2, 6, 5};
    bool sent[kSentCount] = {};
    int32_t failReason = kFailNone;
    int32_t cutsceneState = 0;
    float cameraSpeed = 5.0f;
    bool spare = false;
    bool coolUsed = false;
    int32_t hint11Houses = 3;
    int32_t hint12Houses = 5;
    int32_t hint16Deaths = 3;
    bool cuttingDone = false;
    bool ropeRescueDone = false;
    int32_t squadVehicles = 0;
    int32_t vehiclesArrived = 0;
    bool touristLed = false;
    // The defaults are those of the shipped tuning file: a mission without it is not lost at once.
    int32_t maxDeadCivilian = 5;
    int32_t maxDeadSquads = 3;
    int32_t maxBurntHouses = 5;
    int32_t injuredAtStart = 0;
    int32_t units[kUnitKinds] = {};
    int32_t diedInHouse = 0;
    bool planeReady = true;
    bool achievementWindowClosed = false;
    bool achievementShown = false;
    std::vector<HouseRecord> houses;

    // Names every stored field in order, for the save and the load alike.
    void Visit(MissionRecord& record);
  };

  EMission08();

  int32_t UpdateObjectives() override;
  BLWString GetFailReasonText() override;
  BLWString GetSupervisorFailText() override;
  BLWString GetSupervisorResultText(float personsRating, float damageRating, float timeRating, float totalRating,
                                    float minutes, int32_t points, int32_t medal) override;
  float GetRatingFactor() override { return 1.0f; }
  void OnCameraMoveFinished() override;
  int32_t OnActionStart(const char* className, EActionInfo* info) override;
  int32_t OnActionEnd(const char* className, EActionInfo* info) override;
  void OnAfterCommand(const char* command, EGenericObject* unit, EGenericObject* target) override;
  void OnTimer(const char* name, float seconds) override;
  void OnVehicleArrived(EGenericObject* vehicle) override;
  bool OnObjectIgnited(EGenericObject* object) override;
  bool OnObjectExtinguished(EGenericObject* object) override;
  bool IsFirePlaneReady() override { return mState.planeReady; }
  void OnAchievementsShown() override { mState.achievementWindowClosed = true; }
  void OnPersonDied(EPerson* person) override;
  void OnPersonInjured(EPerson* person) override;
  void OnPersonHealthBelow10(EPerson* person) override;
  void OnPersonFollow(EPerson* person, int32_t leaderId) override;
  void OnVehicleWrecked(EGenericObject* vehicle) override;
  void OnObjectExploded(EGenericObject* object) override;
  bool IsJumpPadHandled(EGenericObject* object, int32_t value) override;
  void StartMission() override;
  void OnGameStarted() override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  State& GetState() { return mState; }
  const State& GetState() const { return mState; }

 protected:
  // The particle effects of a "_sparks" object: started, stopped, and whether they still run.
  virtual void SetEffectsRunning(EGenericObject& object, bool running);
  virtual bool AreEffectsRunning(EGenericObject& object);
  // Sets every fire object of the object burning.
  virtual void IgniteAll(EGenericObject& object);
  virtual bool IsGermanLanguage() const;
  virtual int Random();
  // Whether the supervisor still has a message to give or is giving one.
  virtual bool IsSupervisorBusy() const;

 private:
  void ReadTuning();
  void ScanMap();
  void StartTimer(const char* name, float seconds);
  HouseRecord* FindRecordOfHouse(int32_t houseId);
  void OnHouseIgnited(EGenericObject& house);
  void FireJump(const BLWString& timerName);
  void Supply(int kind, const char* hint, int32_t vehicleType, int sentFlag);
  static void SetMusicLevel(float level);

  State mState;
  // False until the start or a load: the map's own fires are lit while it loads, before the
  // house records exist, and the start looks at them itself.
  bool mRunning = false;
};
