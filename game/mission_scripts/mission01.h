// EMission01: the first mission of the base campaign (factory number 1), a guided first
// operation at a crossing. A civil car burns and the person "o1" lies injured beside it; the
// player's three vehicles drive in from their start entry points, their crews get out, a
// firefighter takes an extinguisher and puts the fire out, a doctor treats the injured, a
// paramedic carries "o1" into the ambulance and the ambulance drives back to base. Then a crash
// at the crossing traps a person in a wreck: a firefighter fetches the jaws of life, cuts the
// wreck open and the freed person is driven away. Every step is led by a tutorial hint, an
// objective, a pulsing highlight on the objects to use and a blinking command button.
//
// The mission binds its named map objects once at its start (exact names, case ignored) and
// holds them by identifier; every later use looks them up again, so an object that is gone (or
// was never on the map) only skips the step that needs it.
//
// Its saved progress is one record (State, visited by the save and the load alike): what the
// base record does not hold, in the order of the stored form, followed by the list of persons
// injured at the start, so that a loaded game still knows whom objective 06 waits for. A load
// that fails part-way leaves the running mission as it was.
//
// The scripted scenes (intro flight, crossing crash, panic, explosion, weather fade) share the
// cut-scene state; the objective update waits while it is not 0. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "game/actions/owned_effect.h"
#include "game/missions/mission.h"

class CommandPanel;
class EPerson;
class EVehicle;
class MissionRecord;

class EMission01 : public EMission {
 public:
  static constexpr int32_t kMissionNumber = 1;
  static constexpr const char* kTuningFile = "mission01.xml";

  // The names the mission binds at its start.
  static constexpr const char* kBurningCar = "c1_burning";
  static constexpr const char* kEnterCar = "tv_car_enter";
  static constexpr const char* kSmashCar = "tv_car_smash";
  static constexpr const char* kSliceCar = "tv_car_slice";
  static constexpr const char* kAmbulanceSmall = "RKLAmbulanceSmall";
  static constexpr const char* kAmbulance = "RKLAmbulance";
  static constexpr const char* kFireEngine = "RKLFiredepartment";
  static constexpr const char* kInjured = "o1";
  static constexpr const char* kCrossSound = "cutscene_cross_sound1";
  static constexpr const char* kVictim = "tv_guy";
  static constexpr const char* kPanicPrefix = "panic";
  static constexpr const char* kIntroFlight = "cutscene";
  // The name of the effect that burning vehicles show in this mission.
  static constexpr const char* kVehicleLabel = "carburns01b";

  // Timers.
  static constexpr const char* kTimerHint04 = "Timer_Hint04";
  static constexpr const char* kTimerHint05 = "Timer_Hint05";
  static constexpr const char* kTimerHint07 = "Timer_Hint07";
  static constexpr const char* kTimerAchievement = "Timer_Achievement";
  static constexpr const char* kTimerIntro = "Timer_Cutscene01Activate";
  static constexpr const char* kTimerFail = "Timer_MissionFail01Timer";
  static constexpr const char* kTimerExplosion = "Timer_Cutscene_Explosion";
  static constexpr const char* kTimerDust = "Cutscene02_DustEffects";
  static constexpr const char* kTimerReplaceCar = "Cutscene02_ReplaceCar";

  // The scripted scenes' camera points and their sounds and effects.
  static constexpr const char* kExplosionPoint = "cutscene_explosion";
  static constexpr const char* kSquadBlocker = "squadblocker";
  static constexpr const char16_t* kCrossSoundFile = u"mod:Audio/FX/destruction/cologne01.wav";
  static constexpr const char16_t* kImpactSoundFile = u"mod:Audio/FX/destruction/klonk02.wav";
  static constexpr const char* kDebrisEffect = "m01_debris";
  static constexpr const char* kDustEffect = "dustcloud";
  static constexpr const char* kImpactEffect = "m01_carimpact";
  static constexpr const char* kCrashAnimation = "kreuzfall";

  // Cut-scene states: none, the intro flight, the crossing camera on its way to the points
  // "cutscene_cross_1" (3) to "cutscene_cross_6" (8), the explosion camera moving and arrived.
  static constexpr int32_t kSceneNone = 0;
  static constexpr int32_t kSceneIntro = 1;
  static constexpr int32_t kSceneCrossFirst = 3;
  static constexpr int32_t kSceneCrossLast = 8;
  static constexpr int32_t kSceneExplosionMoving = 9;
  static constexpr int32_t kSceneExplosionShown = 10;

  // Objectives.
  static constexpr const char* kObjective01 = "M01_OBJECTIVE_01";
  static constexpr const char* kObjective02 = "M01_OBJECTIVE_02";
  static constexpr const char* kObjective03 = "M01_OBJECTIVE_03";
  static constexpr const char* kObjective04 = "M01_OBJECTIVE_04";
  static constexpr const char* kObjective05 = "M01_OBJECTIVE_05";
  static constexpr const char* kObjective06 = "M01_OBJECTIVE_06";
  static constexpr const char* kObjective07 = "M01_OBJECTIVE_07";
  static constexpr const char* kObjective08 = "M01_OBJECTIVE_08";

  // Achievements: the fire put out in time, and the whole mission.
  static constexpr int32_t kFireAchievement = 0;
  static constexpr int32_t kMissionAchievement = 12;

  // Equipment bits the flow reacts to.
  static constexpr uint32_t kExtinguisher = 1;
  static constexpr uint32_t kJaws = 2;
  static constexpr uint32_t kHose = 256;

  // A person counts as cared for above this health ratio (life / maximum life).
  static constexpr float kCaredForRatio = 0.75f;
  // The radius within which a doctor of this mission looks for injured persons by himself.
  static constexpr float kDoctorSearchRadius = 200.0f;
  // The vehicle function type of the ambulance that drives the injured away.
  static constexpr int32_t kAmbulanceType = 24;

  // Failure reasons.
  static constexpr int32_t kFailTimer = 1;
  static constexpr int32_t kFailDeath = 2;

  // One weather effect's fade-out: done, the intensity at the start, the current one, the time
  // it takes and the time gone.
  struct Fade {
    bool done = false;
    float start = 0.0f;
    float current = 0.0f;
    float duration = 0.0f;
    float elapsed = 0.0f;
  };

  // The mission's saved progress and tuning, in the order of the stored form.
  struct State {
    bool objectivesPhase = false;
    // Rain, sand storm, lightning.
    Fade fades[3];
    int32_t burningCarId = -1;
    int32_t enterCarId = -1;
    int32_t smashCarId = -1;
    int32_t sliceCarId = -1;
    int32_t ambulanceSmallId = -1;
    int32_t ambulanceId = -1;
    int32_t fireEngineId = -1;
    int32_t injuredId = -1;
    int32_t crossSoundId = -1;
    std::vector<int32_t> panicIds;
    float hint04Time = 180.0f;
    float hint05Time = 240.0f;
    float hint07Time = 240.0f;
    // Never set or used; kept in the stored form.
    float reservedTime = 0.0f;
    float achievementTime = 30.0f;
    bool extinguishGiven = false;
    bool shearsHintDone = false;
    // "HINT_M01_07" played (its timer is never started), and a spare flag.
    bool hint07Played = false;
    bool spareFlag = false;
    bool failTimerRanOut = false;
    bool firstHintsGiven = false;
    bool tutorial02 = false;
    bool tutorial03 = false;
    bool extinguisherTaken = false;
    bool tutorial05 = false;
    bool tutorial06 = false;
    bool tutorial07 = false;
    bool tutorial08 = false;
    bool tutorial09 = false;
    int32_t failureReason = 0;
    float failTime = 2.0f;
    bool achievementPossible = true;
    int32_t cutsceneState = 0;
    bool introRunning = false;
    float introActivateTime = 2.0f;
    float introCameraSpeed = 5.0f;
    float introWaitingTime = 3.0f;
    float explosionTime = 5.0f;
    float explosionTransitionTime = 5.0f;
    bool explosionStarted = false;
    float crossTransitionTimes[6] = {5.0f, 5.0f, 5.0f, 5.0f, 5.0f, 5.0f};
    float crossDurations[6] = {3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f};
    float dustEffectsTime = 3.0f;
    float carReplaceTime = 4.0f;
    bool crossingStarted = false;
    bool crossingEnded = false;
    int32_t injuredAtObjective01 = 0;
    bool objective01Solved = false;
    // Small ambulance, ambulance, fire engine.
    bool emptied[3] = {false, false, false};
    bool objective03Added = false;
    bool objective06Added = false;
    bool objective07Added = false;
    bool objective08Added = false;
    bool shearsUsed = false;
    bool treatmentStarted = false;
    bool paramedicHighlightPending = false;
    int32_t squadToArrive = 0;
    int32_t victimId = -1;
    int32_t victimPathId = -1;
    bool carReplaced = false;
    bool panicStarted = false;
    float wreckPosition[3] = {0.0f, 0.0f, 0.0f};
    float stopPanicAfter = 4.0f;
    bool panicEscapePending = false;
    bool injuredDelivered = false;
    bool fireOut = false;
    // The persons injured at the start, stored after the rest.
    std::vector<int32_t> startInjuredIds;

    // Names every stored field in order, for the save and the load alike.
    void Visit(MissionRecord& record);
  };

  EMission01();

  void Tick() override;
  int32_t UpdateObjectives() override;
  BLWString GetFailReasonText() override;
  BLWString GetSupervisorFailText() override;
  BLWString GetSupervisorResultText(float personsRating, float damageRating, float timeRating, float totalRating,
                                    float minutes, int32_t points, int32_t medal) override;
  float GetRatingFactor() override { return 1.0f; }
  void OnCameraMoveFinished() override;
  int32_t OnPathEnd(Actor* path, EGenericObject* object) override;
  // Holds back the burning car's explosion until the explosion camera has arrived.
  bool IsExplosionAllowed(EGenericObject* object) override;
  int32_t OnActionStart(const char* className, EActionInfo* info) override;
  int32_t OnActionEnd(const char* className, EActionInfo* info) override;
  bool OnCutsceneEnd() override;
  void OnAfterCommand(const char* command, EGenericObject* unit, EGenericObject* target) override;
  void OnTimer(const char* name, float seconds) override;
  void OnVehicleArrived(EGenericObject* vehicle) override { (void)vehicle; }
  void OnVehicleSpawned(EGenericObject* vehicle, const char16_t* pathName) override {
    (void)vehicle;
    (void)pathName;
  }
  // The burning car's fire going out (either way its fire can end) solves objective 03 and,
  // within the achievement's time, unlocks achievement 0.
  bool IsDestructionAllowed(EGenericObject* object) override;
  void OnVehicleExtinguished(EGenericObject* vehicle) override;
  bool IsSelectionAllowed(EGenericObject* unit) override;
  BLString GetVehicleLabel(EGenericObject* vehicle) override;
  void OnPersonInjured(EPerson* person) override { (void)person; }
  void OnVehicleWrecked(EGenericObject* vehicle) override;
  void OnPersonTransported(EGenericObject* vehicle, EPerson* person) override;
  void OnVehicleCrewCreated(EPerson* person, EGenericObject* vehicle) override;
  bool IsOrderPlacementSpecial() override { return true; }
  void StartMission() override;
  void OnGameStarted() override {}
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  // The saved progress (the scripted scenes set their parts of it).
  State& GetState() { return mState; }
  const State& GetState() const { return mState; }
  // The phases that make a command button blink while a unit is selected (not saved).
  bool IsExtinguisherPhase() const { return mExtinguisherPhase; }
  bool IsShearsPhase() const { return mShearsPhase; }
  bool IsObjective05Reached() const { return mObjective05Reached; }

  // The end of the intro flight: objective 01 is added, the "Injured Persons" counter noted as
  // the base of objective 06's target, and the objective update begins.
  void OpenObjectives();

  // The crossing cut-scene starts once the fire is out and "o1" delivered, while no other
  // cut-scene runs and no achievement popup shows; answers whether it started.
  bool TryStartCrossing();
  // The camera point of crossing state 3 to 8 ("cutscene_cross_1" .. "_6").
  static BLString CrossingPoint(int32_t state);
  // The hold timer's name of crossing state 3 to 8 (the camera point's name).
  static bool IsCrossingHoldTimer(const char* name, int32_t& state);
  // One fade step of the weather (rain, storm, flash) by the tick length in seconds.
  void FadeWeather(float seconds);

 private:
  // The start's bindings.
  void BindPersons();
  void BindVehicles();
  // The intro flight over the camera points "cutscene1", "cutscene2", ...
  void StartIntroFlight();
  // The crossing's steps: a camera arrival, a hold timer's end, the crash, the wreck swap, the
  // dust, and the end.
  void OnCrossingArrived(int32_t state);
  void OnCrossingHoldEnded(int32_t state);
  void Crash();
  void ReplaceCar();
  void DustEffects();
  void EndCrossing();
  // The explosion cut-scene.
  void StartExplosionScene();
  void EndExplosionScene();
  // The panic of the bystanders "panic*": start, the wait's end, the escape.
  void StartPanic();
  void EscapePanic();
  void PlayEffect(OwnedEffect& slot, const eng::Vec3& at);
  void UpdateBlinking(CommandPanel& panel);
  // Moves the camera to the named point; without such a point, the arrival follows at once.
  void MoveCamera(const BLString& point, float seconds);

  // The flow's steps on action ends.
  void OnUnitArrived();
  void OnLeftCar(EGenericObject* unit);
  void OnEquipmentTaken(EGenericObject* unit, uint32_t equipment);
  void OnWreckCut();
  void OnPersonLifted(EGenericObject* unit, int32_t personId);
  void OnReturnedToBase(EGenericObject* unit);
  void OnExtinguishStarted(int32_t targetId);
  void PlayTutorial(bool& played, const char* textId);
  void OnBurningCarPutOut();

  // Highlights (the pulsing tutorial glow).
  void Highlight(int32_t id, bool on);
  template <class Predicate>
  void HighlightPersons(Predicate predicate, bool on);
  // Both blinking indices of the command panel to -1.
  static void StopBlinking();
  static void SetMusicLevel(float level);

  bool IsBurningCar(const EGenericObject* object) const;
  EVehicle* FindVehicle(int32_t id) const;
  EPerson* FindPerson(int32_t id) const;

  State mState;
  // Not saved.
  bool mObjective05Reached = false;
  bool mExtinguisherPhase = false;
  bool mShearsPhase = false;
  bool mBlinkExtinguisher = false;
  bool mBlinkShears = false;
  bool mSelectionHappened = false;
  float mWreckW = 1.0f;
  // The crossing's and the explosion's one-shot effects (remade on use).
  OwnedEffect mDebris{kDebrisEffect};
  OwnedEffect mDust{kDustEffect};
  OwnedEffect mImpact{kImpactEffect};
};
