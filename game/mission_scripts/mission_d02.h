// EMissionD02: the extended edition's second mission, the harbour rescue (factory number 14).
// It rains over a harbour: persons named "S" drown in the water and must be picked up, fire boats
// (type 12) come in over the water on their own, drive to the landing stage ("landingstage") and
// unload their crew before the player may command them, rescue helicopters (type 22) land in two
// landing zones ("heli1", "heli2") that take one helicopter each, and fires burn on objects
// ("BM1", "BM2") and on a building called the hub ("hub"). Too many of the hub's fires burning,
// too many dead, or a loss after the replacement of its kind was already sent fail the mission;
// with both objectives solved the extended edition's progress window opens, and once the player
// closes it the mission is won.
//
// The named objects are found once at the start and held by identifier, looked up again on
// every use, so a missing object only skips the step that needs it. The saved progress is one
// record (State, visited by the save and the load alike); a load that fails part-way leaves the
// running mission as it was. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "baselib/blstring.h"
#include "game/missions/mission.h"

struct EActionInfo;
class MissionRecord;

class EMissionD02 : public EMission {
 public:
  static constexpr int32_t kMissionNumber = 14;
  static constexpr const char* kTuningFile = "missiond02.xml";
  static constexpr const char* kSoundtrack = "2D";
  static constexpr const char* kCutscenePath = "cutscene";

  // The map's names.
  static constexpr const char* kHub = "hub";
  static constexpr const char* kBM1 = "BM1";
  static constexpr const char* kBM2 = "BM2";
  static constexpr const char* kLandingStage = "landingstage";
  static constexpr const char* kLandingZone1 = "heli1";
  static constexpr const char* kLandingZone2 = "heli2";
  static constexpr const char* kDrowningName = "S";

  static constexpr const char* kObjective01 = "M02D_OBJECTIVE_01";
  static constexpr const char* kObjective02 = "M02D_OBJECTIVE_02";

  // The progress window's page of this mission.
  static constexpr int32_t kProgressPage = 1;

  // The vehicle types the mission tests and sends.
  static constexpr int32_t kTypeFLB = 10;
  static constexpr int32_t kTypeFireBoat = 12;
  static constexpr int32_t kTypeRescueHelicopter = 22;
  // The fire boats' crew, and the equipment their firefighters carry (the fire hose).
  static constexpr const char* kFireBoatCrewUnit = "FIREFIGHTER";
  static constexpr int32_t kFireBoatCrewSize = 4;
  static constexpr int32_t kFireBoatCrewEquipment = 0x100;
  // The kinds a landing zone's check collects (objects, vehicles and persons).
  static constexpr uint32_t kLandingZoneKinds = 26;
  // The share of the landing stage's radius by which a boat stops off its point.
  static constexpr float kLandingStageShare = 0.7f;
  // The flight value of the intro is given in metres: 50 units a metre.
  static constexpr float kUnitsPerMetre = 50.0f;

  // The timers.
  static constexpr const char* kTimerIntroStart = "Timer_CutSceneMissionStartStart";
  static constexpr const char* kTimerRainStops = "Timer_RainStopsAfterMissionStart";
  enum HintTimer : int { kHint01, kHint02, kHint03, kHint07, kHint08, kHint11, kHintTimerCount };
  static constexpr const char* kHintTimerNames[kHintTimerCount] = {"hint01Timer", "hint02Timer", "hint03Timer",
                                                                   "hint07Timer", "hint08Timer", "hint11Timer"};

  // The one-shot flags, in the order of the stored form.
  enum Flag : int {
    kWreckHintPlayed,
    kHelicopterSentToHub,
    kBoatTargetCooled,
    kDrowningPickedUp,
    kDrowningHintPlayed,
    kReservedFlag1,
    kReservedFlag2,
    kExtinguishOrdered,
    kCoolOrdered,
    kHint09Played,
    kHint10Played,
    kDrowningPickedUpAgain,
    kHint12Played,
    kHint13Played,
    kHint14Played,
    kHint15Played,
    kHint16Played,
    kFireBoatSupplySent,
    kHelicopterSupplySent,
    kFLBSupplySent,
    kReservedFlag3,
    kFlagCount
  };

  // The fail reasons.
  static constexpr int32_t kFailNone = 0;
  static constexpr int32_t kFailHub = 1;
  static constexpr int32_t kFailDeaths = 2;
  static constexpr int32_t kFailLosses = 3;

  // The cut-scene states.
  static constexpr int32_t kSceneNone = 0;
  static constexpr int32_t kSceneIntro = 1;

  // The rain states.
  static constexpr int32_t kRainNone = 0;
  static constexpr int32_t kRainFadingIn = 1;
  static constexpr int32_t kRainFull = 2;
  static constexpr int32_t kRainFadingOut = 3;
  // A fade of no length lasts this long instead.
  static constexpr float kShortestRainFade = 0.1f;

  // The mission's saved progress, in the order of the stored form.
  struct State {
    // 1.
    bool flags[kFlagCount] = {};
    // 2.
    int32_t failReason = kFailNone;
    bool objectivesAdded = false;
    // 3.
    int32_t injuredAtObjectiveStart = 0;
    int32_t maxPersonsKilled = 1;
    int32_t burningHubFiresForAbort = 2;
    // 4.
    float rainFadeIn = 10.0f;
    float rainFadeOut = 10.0f;
    float rainFadeStart = 0.0f;
    int32_t rainState = kRainNone;
    bool reserved = false;
    // 5.
    int32_t cutsceneState = kSceneNone;
    bool introRunning = false;
    // 6.
    float introCameraSpeed = 5.0f;
    float introWait = 2.0f;
    float rainStopsAfter = 120.0f;
    // 7.
    int32_t hub = -1;
    std::vector<int32_t> bm1;
    std::vector<int32_t> bm2;
    int32_t landingStage = -1;
    int32_t landingZone1 = -1;
    int32_t landingZone2 = -1;
    // 8.
    int32_t wreckedHelicopters = 0;
    int32_t wreckedFLBs = 0;
    int32_t helicoptersAtStart = 0;
    int32_t flbsAtStart = 0;

    // Names every stored field in order, for the save and the load alike.
    void Visit(MissionRecord& record);
  };

  EMissionD02();

  void StartMission() override;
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
  // The landing zones: a rescue helicopter may not land in a zone that holds another one.
  bool IsCommandAllowed(const char* command, EGenericObject* unit, EGenericObject* target) override;
  void OnTimer(const char* name, float seconds) override;
  bool IsIgnitionAllowed(EGenericObject* object, Actor* fireObject) override;
  void OnOstrelProgressClosed() override { mProgressClosed = true; }
  void OnPersonDied(EPerson* person) override;
  void OnVehicleHit(EGenericObject* vehicle, float value, int32_t kind) override;
  void OnPersonHealthBelow20(EPerson* person) override;
  void OnTreatmentProgress(EPerson* person) override;
  void OnVehicleWrecked(EGenericObject* vehicle) override;
  void OnPersonTransported(EGenericObject* vehicle, EPerson* person) override;
  // A fire boat's crew: four firefighters, none for a supply unit.
  void OnVehicleCreated(EGenericObject* vehicle, std::vector<BLString>& crew) override;
  void OnVehicleCrewCreated(EPerson* person, EGenericObject* vehicle) override;
  // Arriving units are not announced person by person.
  void OnVehicleArrived(EGenericObject* vehicle) override { (void)vehicle; }
  bool IsVehicleFunctionFlag() override { return true; }
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  void StartIntroFlight();
  void EndIntro();
  void AddObjectives();
  void UpdateRain();

  // The burning fires of the hub (0 without a hub).
  int32_t CountBurningHubFires() const;
  // The landing zone (1 or 2) whose box holds the point, bounds included; 0 for neither.
  int LandingZoneAt(const eng::Vec4& point) const;

  State& GetState() { return mState; }
  const State& GetState() const { return mState; }
  float GetHintTime(int timer) const { return mHintTimes[timer]; }
  int32_t GetFLBLossesForSupply() const { return mFLBLossesForSupply; }
  bool IsProgressClosed() const { return mProgressClosed; }
  bool IsProgressWindowOpened() const { return mProgressWindowOpened; }

 private:
  void ReadTuning();
  void CountVehicles();
  void FindNamedObjects();
  void StartTimers();
  void StartIntro();
  void StartTimer(const char* name, float seconds);
  // Plays the hint once, by its flag.
  void PlayHintOnce(int flag, const char* textId);

  State mState;
  // The lengths of the timed hints' timers ("Hint01Time" ... "Hint11Time"); read at the start
  // only. "Hint05Time" is read and not used.
  float mHintTimes[kHintTimerCount] = {20.0f, 45.0f, 90.0f, 120.0f, 150.0f, 180.0f};
  float mHint05Time = 150.0f;
  // The FLB losses that send a replacement; not stored (a load keeps the constructor's value).
  int32_t mFLBLossesForSupply = 2;
  // Set by the progress window's continue button; not stored.
  bool mProgressClosed = false;
  // The progress window has been opened by this mission object; not stored.
  bool mProgressWindowOpened = false;
};
