// EMissionTutorial: the mission of factory number 20, the tutorial. It teaches, in a fixed order,
// moving, rotating and zooming the camera; the fire engine and its crew, the fire hose, the
// extinguishing of a burning house and the cooling of the house beside it; the lesson
// helicopter's landing; a traffic accident with the jaws of life, a casualty carried to a marker,
// a doctor's treatment and a paramedic carrying it into the helicopter; then a closing scene.
//
// The sequence is linear: each step is started by the previous step's named timer, by the end of
// a camera move, or by the player's deed, and every guard flag is only ever set, so that no step
// runs twice. The steps that wait for the player's deeds are entered through one operation each
// (OnFireEngineArrived ... OnParamedicAboard); the mission's selection, command and action hooks
// call them. The background scene (cranes, shuttles, dog, diver, shooting range) runs beside the
// lessons: StartBackground is where its loops begin. The tutorial never fails and never clears
// its input lock. Map objects are held by identifier (-1 absent) and looked up on every use.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/math.h"
#include "game/missions/mission.h"

class EGenericObject;
class EPerson;
class MissionRecord;

class EMissionTutorial : public EMission {
 public:
  static constexpr int32_t kMissionNumber = 20;
  static constexpr const char* kTuningFile = "tutorial.xml";
  // The camera lessons' threshold (units, degrees) and the yaw the zoom lesson turns to.
  static constexpr float kCameraLessonThreshold = 10.0f;
  static constexpr float kZoomLessonYaw = 270.0f;
  // The marker pulse: level bounds and change per second.
  static constexpr float kMarkerLow = 0.5f;
  static constexpr float kMarkerHigh = 0.9f;
  static constexpr float kMarkerRate = 0.3f;
  // Repeat hints start at this period and get this much added at their first expiry.
  static constexpr float kRepeatHintStart = 1.0f;
  static constexpr float kRepeatHintExtra = 20.0f;
  static constexpr float kRepeatHintExtendBelow = 3.0f;
  // The instruction box stands at half the screen width minus this.
  static constexpr float kInstructionOffset = 310.0f;

  // The tuning values in the order of the tuning file's table (and of the save data).
  enum Tuning : int {
    kMoveCameraXYTime,
    kRotateCameraTime,
    kMoveCameraZTime,
    kStartCutscene02Time,
    kStartCutscene03Time,
    kHint08Delay,
    kBurningHouseExtinguishTime,
    kCoolableHouseCoolingTime,
    kShooterMinInterval,
    kShooterIntervalFactor,
    kFinalCutsceneTime,
    kTuningCount
  };
  // The 17 progress flags, in save order.
  enum Progress : int {
    kFireEngineArrived,
    kHoseLessonStarted,
    kFirstHoseTaken,
    kSecondHoseLessonStarted,
    kSecondHoseTaken,
    kHeliArrived,
    kHeliSelected,
    kHeliLanded,
    kHeliEmptied,
    kJawsTaken,
    kCarCutOpen,
    kCasualtyLifted,
    kCasualtyUnloaded,
    kTreatmentStarted,
    kTreatmentThreeQuarters,
    kCasualtyLiftedByParamedic,
    kParamedicAboard,
    kProgressCount
  };
  // The 30 object ids, in the order of the save data.
  enum ObjectId : int {
    kDogLeader,
    kDog,
    kDogDigEffect,
    kCrane1,
    kCrane2,
    kStoneDestination1Left,
    kStoneDestination1Right,
    kStoneDestination2Left,
    kStoneDestination2Right,
    kBulldozer,
    kFireCar,
    kFireHouseBurning,
    kFireHouseCoolable,
    kDiver,
    kStreetCar,
    kStreetDummy,
    kStreetFireDepartment,
    kStreetHeli,
    kLandingMarker,
    kStreetMarker,
    kTecRescue1Car,
    kTecRescue2Car,
    kPoliceCar,
    kIntroHeliDest,
    kHeliRescue1Dest,
    kHeliRescue2Dest,
    kHeliSekDest,
    kHeliTecRescue1Dest,
    kHeliTecRescue2Dest,
    kHeliPoliceDest,
    kObjectIdCount
  };
  // The 6 helicopters with records and shuttle phases, in save order.
  enum Helicopter : int { kHeliRescue1, kHeliRescue2, kHeliSek, kHeliTecRescue1, kHeliTecRescue2, kHeliPolice, kHeliCount };
  // The four boarding counters, in save order.
  enum Boarding : int { kBoardRescue1, kBoardRescue2, kBoardPolice, kBoardSek, kBoardingCount };
  // The eight id lists, in save order.
  enum IdList : int {
    kCrane1StackA,
    kCrane1StackB,
    kCrane2StackA,
    kCrane2StackB,
    kFireEngineCrew,
    kStreetCrew,
    kHeliCrew,
    kReservedList,
    kIdListCount
  };
  // The three crew-record arrays, in save order.
  enum CrewArray : int { kCrewRescue1, kCrewRescue2, kCrewSek, kCrewArrayCount };

  struct ShooterRecord {
    int32_t shooter = -1;
    int32_t visibleTarget = -1;
    int32_t target = -1;
  };
  struct CrewRecord {
    int32_t person = -1;
    eng::Vec4 home{0.0f, 0.0f, 0.0f, 1.0f};
  };
  struct HeliRecord {
    int32_t vehicle = -1;
    eng::Vec4 start{0.0f, 0.0f, 0.0f, 1.0f};
  };

  // The tuning file's key and default of each tuning value.
  static const char* TuningKey(Tuning which);
  static float TuningDefault(Tuning which);

  EMissionTutorial();
  // Shows the HUD windows' open and close buttons again and enables the navigator's buttons,
  // which the camera lessons put away.
  ~EMissionTutorial() override;

  void StartMission() override;
  void Tick() override;
  int32_t UpdateObjectives() override;
  BLWString GetFailReasonText() override;
  BLWString GetSupervisorFailText() override;
  BLWString GetSupervisorResultText(float personsRating, float damageRating, float timeRating, float totalRating,
                                    float minutes, int32_t points, int32_t medal) override;
  float GetRatingFactor() override { return 1.0f; }
  void OnTrigger(const char* triggerName, EGenericObject* object) override;
  void OnAfterCommand(const char* command, EGenericObject* unit, EGenericObject* target) override;
  bool IsOrderPlacementSpecial() override { return true; }
  void OnGameStarted() override;
  void OnTimer(const char* name, float seconds) override;
  void OnCameraMoveFinished() override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  // --- The hooks that carry the player's deeds into the lesson sequence ---
  // The fire engine's arrival at the end of "Fire_Car_Path" (answers 0).
  int32_t OnPathEnd(Actor* path, EGenericObject* object) override;
  // The crews of "Fire_Car" (two masked firefighters) and "Street_Fire_Department" (two firefighters);
  // the background's six helicopters come without one (their seats are for the crews they shuttle).
  void OnVehicleCreated(EGenericObject* vehicle, std::vector<BLString>& crew) override;
  // Always true; selecting what a lesson asks for advances it.
  bool IsSelectionAllowed(EGenericObject* unit) override;
  // Always true; deselecting the lesson helicopter before it landed unsolves its objective.
  bool IsDeselectionAllowed(EGenericObject* unit, int player) override;
  // Refuses what the lessons have not taught yet (names compared ignoring case).
  bool IsCommandAllowed(const char* command, EGenericObject* unit, EGenericObject* target) override;
  // Persons are offered the equipment a lesson asks for only; vehicles every command.
  bool IsCommandOffered(const char* command, EGenericObject* unit) override;
  int32_t OnActionStart(const char* className, EActionInfo* info) override;
  int32_t OnActionEnd(const char* className, EActionInfo* info) override;
  // Three quarters of the casualty's treatment done.
  void OnTreatmentProgress(EPerson* person) override;
  // The landing counts within this 3D distance of the landing marker, the unloading within this
  // distance (x and y) of the street marker.
  static constexpr float kLandingReach = 300.0f;
  static constexpr float kUnloadReach = 150.0f;

  // --- The steps the player's deeds enter (each runs once; its guard is tested first) ---
  // The fire engine reached the end of "Fire_Car_Path".
  void OnFireEngineArrived();
  // A firefighter of the fire-engine crew was selected in the firefighter lesson.
  void OnFirefighterSelected();
  // The second firefighter took a fire hose.
  void OnSecondHoseTaken();
  // The lesson helicopter reached the end of its path; was selected; landed at the marker.
  void OnLessonHeliArrived();
  void OnLessonHeliSelected();
  void OnLessonHeliLanded();
  // The lesson helicopter's crew is out; the jaws of life were taken; used on the car.
  void OnLessonHeliEmptied();
  void OnJawsTaken();
  void OnCarCutOpen();
  // The firefighter for the casualty was chosen; lifted it; put it down at the street marker.
  void OnCasualtyFirefighterChosen();
  void OnCasualtyLifted();
  void OnCasualtyUnloaded();
  // A doctor was chosen; the treatment passed three quarters; a paramedic was chosen.
  void OnDoctorChosen();
  void OnTreatmentThreeQuarters();
  void OnParamedicChosen();
  // The paramedic lifted the casualty; entered the helicopter with it.
  void OnParamedicLifted();
  void OnParamedicAboard();

  // --- Read access for the hooks and the tests ---
  float GetTuning(Tuning which) const { return m.tuning[which]; }
  bool GetProgress(Progress which) const { return m.progress[which]; }
  int32_t GetObjectId(ObjectId which) const { return m.ids[which]; }
  const std::vector<int32_t>& GetIdList(IdList which) const { return m.lists[which]; }
  const std::vector<ShooterRecord>& GetShooters() const { return m.shooters; }
  const std::vector<CrewRecord>& GetCrew(CrewArray which) const { return m.crews[which]; }
  const HeliRecord& GetHeliRecord(Helicopter which) const { return m.helis[which]; }
  int32_t GetCutsceneStep() const { return m.cutsceneStep; }
  bool IsFinished() const { return m.finished; }
  bool IsMoveWatchOn() const { return m.moveWatch; }
  bool IsRotateWatchOn() const { return m.rotateWatch; }
  bool IsZoomWatchOn() const { return m.zoomWatch; }
  bool IsBurningHouseAssistOn() const { return m.burningHouseAssist; }
  bool IsNoticeHandled() const { return m.noticeHandled; }
  bool IsIntroStarted() const { return m.introStarted; }
  bool IsMarkerPulseRising() const { return mMarkerRising; }
  int32_t GetPoliceCrewCount() const { return m.policeCrewCount; }
  const eng::Vec4& GetRememberedPosition() const { return m.cameraPosition; }
  const eng::Vec4& GetRememberedRotation() const { return m.cameraRotation; }
  // Pulsing and the flags the tests and the next steps set.
  void SetLandingMarkerPulsing(bool on) { m.landingMarkerPulsing = on; }
  void SetStreetMarkerPulsing(bool on) { m.streetMarkerPulsing = on; }
  void SetExtinguishingStarted(bool on) { m.extinguishingStarted = on; }
  void SetFinished(bool on) { m.finished = on; }
  bool IsHoseOffered() const { return m.hoseOffered; }
  bool IsShearsOffered() const { return m.shearsOffered; }

  // --- The lesson sequence's own steps (public for the hooks that follow) ---
  void StartIntro();
  void StartCameraLessons();
  void ReturnCamera();
  void StartRotateLesson();
  void StartFireCutscene();
  void EndFireCutscene();
  void IgniteHouse();
  void StartAccidentCutscene();
  void StartAccidentScene();
  void EndAccidentCutscene();
  void StartFinalCutscene();
  void StartFinalFade();
  // Where the background scene's loops start (the first tick): the cranes.
  void StartBackground();

  // --- The background scene ---
  // The shooting range: each idle shooter waits "Shooter_MinShootInterval" + factor x its index,
  // then shoots at its visible target with the range of kShotRange.
  static constexpr float kShotRange = 9000.0f;
  void UpdateShooters();
  // Every shot of the range is refused; a listed shooter's targets are made whole again and the
  // visible one plays its hit.
  bool IsShotAllowed(EGenericObject* shooter, EGenericObject* target, const eng::Vec4* position) override;
  // "takeNextStone" runs the crane cycle of the unit that ran it; every tag answers 1.
  int32_t OnTag(EGenericObject* unit, const char* tag) override;
  // One crane cycle: the first stone of the stack the crane takes from is lifted, dropped on free
  // ground by the drop destination (within kStoneSearchRadius) and put on the other stack; an
  // emptied stack flips the crane's direction. Any other id does nothing.
  static constexpr float kStoneSearchRadius = 400.0f;
  void MoveNextStone(int32_t craneId);
  bool GetCraneDirection(int crane) const { return crane == 1 ? m.crane1Direction : m.crane2Direction; }
  // The ends of the background's paths: the rescue dog digs and takes another of its five paths
  // (never the last one again), the bulldozer picks up or lays down and drives back, the diver
  // dives and swims back.
  void OnBackgroundPathEnd(const char* pathName);
  int32_t GetLastDogPath() const { return m.lastDogPath; }
  // The helicopter shuttles, one step each: true when the helicopter is missing or its crew was
  // sent walking, false when the helicopter was given new actions (a flight). The two rescue
  // helicopters' crews only pretend to board (OnActionStart ends their boarding at once and puts
  // them back home); the special-unit helicopter's crew boards and is set down at the far end.
  bool RunRescueHeli1();
  bool RunRescueHeli2();
  bool RunSekHeli();
  // The car-and-helicopter loops: with driveIn the car follows its in-path; without it (the end of
  // that path) its passengers walk over to the helicopter and the car drives out and waits.
  void RunTecCar1(bool driveIn);
  void RunTecCar2(bool driveIn);
  void RunPoliceCar(bool driveIn);
  // A loop helicopter's flight end: at the destination its passengers are seated back in the car
  // and it flies home (false); home again, the car drives in (true). True for a missing one.
  bool OnTecHeli1FlightEnd();
  bool OnTecHeli2FlightEnd();
  bool OnPoliceHeliFlightEnd();
  bool GetShuttlePhase(Helicopter which) const { return m.shuttlePhase[which]; }
  int32_t GetBoardingCount(Boarding which) const { return m.boarding[which]; }

 private:
  // Start of a named timer: ENamedTimers::Add then Restart; one-shot mode 1, repeating mode 0.
  void StartOneShot(const char* name, float seconds);
  void StartRepeatHint(const char* number);
  // The instruction box with the text at half the screen width minus 310, y unchanged; hidden.
  void ShowInstruction(const char* textId);
  void HideInstruction();
  // The four camera switches and the motion speeds: all off; the switches as given.
  void CameraInputOff();
  void SetCameraSwitches(bool scroll, bool zoom, bool rotate, bool entry);
  // Opens the navigator, the info bar and the objectives window after a lesson cut-scene.
  void OpenHudAfterCutscene();
  // The repeat-hint rule for a timer whose name begins with "Timer_RepeatHint".
  void RepeatHint(const char* name, float seconds);
  // Objectives "TUT_OBJECTIVE_<first>" to "_<last>" removed.
  void RemoveObjectives(int first, int last);
  // The tick's camera lessons, burning-house assist and marker pulse.
  void TickCameraLessons();
  void TickBurningHouse();
  void TickMarkerPulse();
  // The background's cases of the action hooks: a flight of one of the six helicopters ended, a
  // boarding of one of them started or ended (-1: not theirs, else the hook's answer).
  int32_t OnBackgroundFlightEnd(const EGenericObject* owner);
  int32_t OnBackgroundBoardingStart(EPerson* person, int32_t vehicleId);
  void OnBackgroundBoardingEnd(int32_t vehicleId);
  // One step of a rescue helicopter or of a car-and-helicopter loop, by its helicopter.
  bool RunRescueHeli(Helicopter which);
  void RunLoopCar(Helicopter which, bool driveIn);
  bool OnLoopHeliFlightEnd(Helicopter which);
  // The crew of a shuttle helicopter waits, shows itself, walks to the helicopter and enters it
  // (then hides again when `hide`).
  void SendCrew(CrewArray crew, EGenericObject* heli, float wait, bool hide);
  // The helicopter waits and flies to the ground point below its start position, which becomes
  // its new start position; a flight to the ground point below a destination object.
  void FlyHome(Helicopter which, EGenericObject* heli, float heading);
  void FlyToDestination(EGenericObject* heli, ObjectId destination);
  // The lesson cases of the action hooks.
  void OnLeaveCarStarted(EPerson* person, int32_t vehicleId);
  void OnLeaveCarEnded(int32_t vehicleId);
  void OnEquipmentTaken(EPerson* person, uint32_t equipment);
  void OnFirstHoseTaken(EPerson* taker);
  void OnCasualtyUnloadedBy(EPerson* person);
  // At the treatment's start the doctors stay selectable; at its end they stop being so.
  void OnTreatmentStarted(bool keepSelectable);
  // Every person of the list other than `keep` stops being selectable.
  void SetOthersUnselectable(IdList list, const EGenericObject* keep);
  // Every person of the list passing the test selectable (and highlighted) or not.
  template <typename Test>
  void SetListSelectableIf(IdList list, Test test, bool selectable, bool highlighted, bool controllable);
  // Every person of the list selectable (and highlighted) or not.
  void SetListSelectable(IdList list, bool selectable, bool highlighted);
  // A supervisor message whose text the instruction box shows instead.
  static void QueueMessageNoText(const char* name);
  // The supervisor is queuing or presenting a message.
  static bool IsSupervisorBusy();

  // Everything the save data holds (and the burning-house assist), so that a load reads it
  // aside and takes it only when the whole record was read.
  struct State {
    // Lesson switches.
    bool finished = false;
    bool moveWatch = false;
    bool rotateWatch = false;
    bool zoomWatch = false;
    bool firefighterChosen = false;
    bool doctorChosen = false;
    bool paramedicChosen = false;
    std::array<float, kTuningCount> tuning{};
    std::array<bool, kProgressCount> progress{};
    int32_t cutsceneStep = 0;
    float introCameraSpeed = 0.0f;
    std::array<float, 6> transitionTimes{};
    int32_t lastDogPath = -1;
    bool crane1Direction = true;
    bool crane2Direction = true;
    bool fireEngineSelected = false;
    bool fireEngineEmptied = false;
    bool firefighterLesson = false;
    bool extinguishingStarted = false;
    bool coolingStarted = false;
    bool heliSelectedOnce = false;
    bool landingMarkerPulsing = false;
    bool streetMarkerPulsing = false;
    bool reservedFlag = false;
    eng::Vec4 cameraPosition{0.0f, 0.0f, 0.0f, 1.0f};
    eng::Vec4 cameraRotation{0.0f, 0.0f, 0.0f, 1.0f};
    eng::Vec4 cameraReturn{0.0f, 0.0f, 0.0f, 1.0f};
    int32_t policeCrewCount = 0;
    bool introStarted = false;
    std::array<int32_t, kBoardingCount> boarding{};
    std::array<bool, kHeliCount> shuttlePhase{};
    bool blinkHose = false;
    bool noticeHandled = false;
    bool extinguishLock = false;
    bool burningHouseAssist = false;  // not stored
    bool hoseOffered = false;
    bool shearsOffered = false;
    std::array<int32_t, kObjectIdCount> ids{};
    std::array<HeliRecord, kHeliCount> helis{};
    std::array<std::vector<int32_t>, kIdListCount> lists;
    std::vector<ShooterRecord> shooters;
    std::array<std::vector<CrewRecord>, kCrewArrayCount> crews;
  };
  // The save data in its order, for the save and the load.
  static void Record(MissionRecord& record, State& state);

  State m;
  // The marker pulse's direction: upwards at the start and after a load (not stored).
  bool mMarkerRising = true;
};
