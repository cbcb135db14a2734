// EMission07: the seventh mission of the base campaign (factory number 7), a guided fire-fighting
// mission at two big towers and two bridges covered in ice. The heat of a burning fire point
// melts the ice of its part; tutorial hints explain the vehicles and equipment as the player first
// uses them, and lost doctors, paramedics, police officers, firefighters or ambulances bring
// reserve units. The mission is won with every fire out and every injured person treated, and lost
// when a part of the first tower burns down or too many persons die.
//
// Named objects are held by identifier and looked up on use: an object that is gone only skips the
// step that needs it. The saved progress is one record (State::Visit, shared by the save and the
// load); a load that fails part-way leaves the running mission as it was. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "baselib/blstring.h"
#include "game/missions/mission.h"

class Actor;
class MissionRecord;
struct EActionInfo;

class EMission07 : public EMission {
 public:
  static constexpr int32_t kMissionNumber = 7;
  static constexpr const char* kTuningFile = "mission07.xml";
  static constexpr const char* kSoundtrack = "7";
  static constexpr int32_t kAchievement = 1;
  // World units per metre of the intro camera's speed.
  static constexpr float kUnitsPerMetre = 50.0f;
  // The equipment bit of the megaphone.
  static constexpr uint32_t kMegaphoneBit = 0x4000u;
  // The burn state of an object that has burned down.
  static constexpr int32_t kBurnedDown = 4;

  static constexpr const char* kObjective01 = "M07_OBJECTIVE_01";
  static constexpr const char* kObjective02 = "M07_OBJECTIVE_02";

  // Vehicle types the mission looks at or sends.
  static constexpr int32_t kTypeLadder = 6;
  static constexpr int32_t kTypeFirefighters = 7;
  static constexpr int32_t kTypeCannon = 8;
  static constexpr int32_t kTypePoliceVan = 17;
  static constexpr int32_t kTypeDoctor = 21;
  static constexpr int32_t kTypeAmbulance = 24;

  enum FailReason : int32_t { kFailNone = 0, kFailTowerDown = 1, kFailDeaths = 2 };
  enum Cutscene : int32_t { kSceneNone = 0, kSceneIntro = 1 };

  // The named objects, in the order of the stored form.
  enum Object : int {
    kSegment, kFirePoint1, kFirePoint2, kFirePoint3, kFirePoint4, kBridge1, kBridge2,
    kTower1Part1, kTower1Part2, kTower1Part3, kTower2Part1, kTower2Part2, kTower2Part3, kObjectCount
  };
  // The ice lists, in the order of the members.
  enum Ice : int { kIceT1P1, kIceT1P2, kIceT2P1, kIceT2P2, kIceBridge1, kIceBridge2, kIceCount };
  // One-shot flags, in the order of the stored form (the gaps are kept for the stored form).
  enum Once : int {
    kSquadHurtHint, kDoctorHurtHint, kVehicleDamagedHint, kFirstSquadCasualtyHint, kFirstWreckHint,
    kWalkwayFireHint, kTower2TopFireHint, kReserved8, kReserved9, kReserved10, kCivilianHurtHint,
    kFirstCivilianCasualtyHint, kLowLifeHint, kEmptyingDone, kMegaphoneDone, kTowerTopFireSeen,
    kCannonVehicleHint, kCannonOnTowerHint, kLadderHint, kReserved20, kReserved21, kReserved22,
    kReserved23, kReserved24, kReignitionHint, kOnceCount
  };
  // Reserve counts, in the order of the tuning keys and of the stored form.
  enum Reserve : int { kDoctors, kParamedics, kPolicemen, kFirefighters, kAmbulances, kReserveCount };

  // The mission's saved progress and tuning.
  struct State {
    int32_t objects[kObjectCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::vector<int32_t> ice[kIceCount];
    float hintTutorial01Time = 15.0f;
    float hint13Time = 360.0f;
    bool once[kOnceCount] = {};
    int32_t reserve[kReserveCount] = {1, 2, 2, 3, 1};
    bool objectivesAdded = false;
    int32_t failReason = kFailNone;  // not stored
    int32_t injuredAtStart = 0;
    int32_t deathLimit = 1;
    int32_t cutsceneState = kSceneNone;
    bool introRunning = false;
    float introWait = 2.0f;
    float introCameraSpeed = 5.0f;
    int32_t vehiclesAtStart = 0;
    int32_t vehicleArrivals = 0;
    float cannonRange = 1000.0f;
    std::vector<int32_t> burned;
    float achievementTime = 60.0f;

    // Names every stored field in order, for the save and the load alike.
    void Visit(MissionRecord& record);
  };

  EMission07();

  void Tick() override;
  int32_t UpdateObjectives() override;
  BLWString GetFailReasonText() override;
  BLWString GetSupervisorFailText() override;
  BLWString GetSupervisorResultText(float personsRating, float damageRating, float timeRating, float totalRating,
                                    float minutes, int32_t points, int32_t medal) override;
  float GetRatingFactor() override { return 1.0f; }
  void OnCameraMoveFinished() override;
  int32_t OnActionEnd(const char* className, EActionInfo* info) override;
  void OnAfterCommand(const char* command, EGenericObject* unit, EGenericObject* target) override;
  bool IsCommandAllowed(const char* command, EGenericObject* unit, EGenericObject* target) override;
  void OnTimer(const char* name, float seconds) override;
  void OnVehicleArrived(EGenericObject* vehicle) override;
  bool IsIgnitionAllowed(EGenericObject* object, Actor* fireObject) override;
  bool IsSelectionAllowed(EGenericObject* unit) override;
  void OnPersonInjured(EPerson* person) override;
  void OnInjuryAdded(EPerson* person, int32_t cause) override;
  void OnPersonHealthBelow15(EPerson* person) override;
  void OnVehicleWrecked(EGenericObject* vehicle) override;
  void OnVehicleDamaged(EGenericObject* vehicle) override;
  float GetWaterRange() override { return mState.cannonRange; }
  bool IsSpecialWaterMode() override { return true; }
  bool IsRouterFlagSet() override { return true; }
  bool IsOrderPlacementSpecial() override { return true; }
  void StartMission() override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  // The name of the tower segment the tuning file names ("bigtower1_part" and its number); empty
  // without the file.
  const BLString& GetSegmentName() const { return mSegmentName; }

  // Which list a plain object's name puts it on at the start.
  enum class NameKind {
    kNone, kTower1Part1, kTower1Part2, kTower1Part3, kTower2Part1, kTower2Part2, kTower2Part3,
    kBridge1, kBridge2, kIceT1P1, kIceT1P2, kIceT2P1, kIceT2P2, kIceBridge1, kIceBridge2
  };
  static NameKind ClassifyName(const char* name);
  // The fire point (1 to 4) a fire object's name makes it: the name without its last character
  // ends in "walk"; 0 for any other name.
  static int FirePointNumber(const char* name);

  // Melts the ice of the part that owns the fire object (when it has an ice list).
  void MeltIceAt(Actor& fireObject);

  State& GetState() { return mState; }
  const State& GetState() const { return mState; }

 protected:
  virtual bool IsGermanLanguage() const;
  virtual float GetGameClock() const;
  // Plays the "melt" clip of a piece of ice.
  virtual void PlayMelt(EGenericObject& ice);

 private:
  void ReadTuning();
  void ScanObjects();
  void MeltBurningIce();
  void StartTimer(const char* name, float seconds);
  void BeginIntro();
  void StartIntroFlight();
  void EndIntro();
  void AddObjectives();
  void PlayHintOnce(int flag, const char* hint);
  // The burn state of a tower 1 part; a part that is not on the map counts as not burned down and
  // is reported once.
  bool IsTower1PartBurnedDown(int part);
  // The ice list of the part whose object is `owner`; -1 when the owner has none.
  int IceListOf(int32_t owner) const;
  bool IsTowerOrBridgePart(int32_t id) const;
  static void SetMusicLevel(float level);

  State mState;
  BLString mSegmentName;
  bool mMissingPartReported = false;
};
