// EMissionD01: the extended edition's first mission, the chemical plant (factory number 13).
// Fires burn in the plant, persons lie injured, and everyone inside the chemical area
// ("chemicalArea") who wears no protective suit is contaminated. The player treats the injured,
// puts the fires out, decontaminates the contaminated and sends engineers to use the terminals of
// the three laboratories ("labor1" to "labor3" with "terminal1" to "terminal3"). Lost units are
// replaced through supply counters, and a fire-fighting plane can be called whenever it has
// recharged. With the four objectives solved the extended edition's progress window opens; once
// the player closes it the mission is won. Too many burning houses, too many dead, a laboratory or
// terminal lost, or a needed kind of unit used up fail it.
//
// The named objects are found once at the start and held by identifier, looked up again on
// every use, so a missing object only skips the step that needs it. The saved progress is one
// record (State, visited by the save and the load alike); a load that fails part-way leaves the
// running mission as it was. Main thread only.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "game/missions/mission.h"

struct EActionInfo;
class MissionRecord;

class EMissionD01 : public EMission {
 public:
  static constexpr int32_t kMissionNumber = 13;
  static constexpr const char* kTuningFile = "missiond01.xml";
  static constexpr const char* kSoundtrack = "1D";
  static constexpr const char* kCutscenePath = "cutscene";
  static constexpr const char* kChemicalArea = "chemicalArea";
  static constexpr const char* kLaboratoryPrefix = "labor";
  static constexpr const char* kTerminalPrefix = "terminal";

  static constexpr const char* kObjective01 = "M01D_OBJECTIVE_01";
  static constexpr const char* kObjective02 = "M01D_OBJECTIVE_02";
  static constexpr const char* kObjective03 = "M01D_OBJECTIVE_03";
  static constexpr const char* kObjective04 = "M01D_OBJECTIVE_04";

  // The progress window's page of this mission.
  static constexpr int32_t kProgressPage = 0;
  // Contamination kinds.
  static constexpr int kChemical = 1;

  // The timed hints' timers, in the order of the stored hint times.
  enum HintTime : int { kTime02, kTime07, kTime08, kTime13, kTime14, kTime15, kHintTimeCount };
  static constexpr const char* kHintTimerNames[kHintTimeCount] = {"Hint02Time", "Hint07Time", "Hint08Time",
                                                                  "Hint13Time", "Hint14Time", "Hint15Time"};
  static constexpr const char* kTimerFirePlane = "IsFirePlaneReadyTime";

  // The hints played once, in the order of the stored flags (kHintSpare is never played).
  enum Hint : int {
    kHint00,
    kHintSpare,
    kHint03,
    kHint04,
    kHint05,
    kHint06,
    kHint09,
    kHint10,
    kHint11,
    kHint12,
    kHint16,
    kHint17,
    kHint18,
    kHintCount
  };

  // The supply counters, in the order of the stored form: losses until a replacement is sent.
  enum Supply : int {
    kSupplyRTW,
    kSupplyLFKF,
    kSupplyTLF,
    kSupplyLPF,
    kSupplyDEKONP,
    kSupplyDoctors,
    kSupplyParamedicTeams,
    kSupplyFireFighter,
    kSupplyABCFireFighter,
    kSupplyEngineer,
    kSupplyCount
  };

  // The squad kinds counted at the start, the first that applies to a person.
  enum SquadKind : int { kSquadNone, kSquadFirefighter, kSquadHazmat, kSquadDoctor, kSquadParamedic, kSquadEngineer };

  // The fail reasons.
  static constexpr int32_t kFailLaboratory = 1;
  static constexpr int32_t kFailTerminal = 2;
  static constexpr int32_t kFailBurningHouses = 3;
  static constexpr int32_t kFailDeaths = 4;
  static constexpr int32_t kFailUnitsUsedUp = 5;

  // The cut-scene phases.
  static constexpr int32_t kPhaseNone = 0;
  static constexpr int32_t kPhaseIntro = 1;

  // The mission's saved progress, in the order of the stored form.
  struct State {
    bool objectivesCreated = false;
    int32_t failReason = 0;
    bool laboratoryLost = false;
    bool terminalLost = false;
    int32_t burningHousesLimit = 12;
    int32_t deadCiviliansLimit = 4;
    int32_t deadSquadLimit = 4;
    float hintTimes[kHintTimeCount] = {120.0f, 60.0f, 90.0f, 120.0f, 90.0f, 150.0f};
    float firePlaneRecharge = 50.0f;
    bool hintPlayed[kHintCount] = {};
    int32_t supply[kSupplyCount] = {2, 1, 2, 2, 1, 2, 2, 5, 2, 2};
    bool ambulanceSupplyDone = false;
    bool decontaminationSupplyDone = false;
    bool hint02Done = false;
    bool hint13Done = false;
    bool hint14Done = false;
    bool hint15Done = false;
    bool hint0708Done = false;
    bool firePlaneReady = true;
    int32_t hint10Threshold = 7;
    int32_t hint11Threshold = 10;
    int32_t hint17Threshold = 2;
    float terminalUseTime = 20.0f;
    int32_t terminalsFound = 0;
    int32_t terminalsUsed = 0;
    int32_t injuredAtStart = 0;
    int32_t contaminated = 0;
    int32_t decontaminated = 0;
    int32_t firefighters = 0;
    int32_t engineers = 0;
    int32_t hazmatFirefighters = 0;
    int32_t doctors = 0;
    int32_t paramedics = 0;
    bool terminalUsed[3] = {};
    int32_t laboratories[3] = {-1, -1, -1};
    int32_t terminals[3] = {-1, -1, -1};
    int32_t chemicalArea = -1;
    int32_t cutscenePhase = kPhaseNone;
    float introCameraSpeed = 10.0f;

    // Names every stored field in order, for the save and the load alike.
    void Visit(MissionRecord& record);
  };

  EMissionD01();

  void StartMission() override;
  void OnGameStarted() override;
  void Tick() override;
  int32_t UpdateObjectives() override;
  BLWString GetFailReasonText() override;
  BLWString GetSupervisorFailText() override;
  BLWString GetSupervisorResultText(float personsRating, float damageRating, float timeRating, float totalRating,
                                    float minutes, int32_t points, int32_t medal) override;
  float GetRatingFactor() override { return 1.0f; }
  void OnCameraMoveFinished() override;
  void OnOstrelProgressClosed() override { mProgressClosed = true; }
  void OnTimer(const char* name, float seconds) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  // Keeps engineers out of burning laboratories and off burning terminals, gives the terminals
  // their use time and marks the timed hints' conditions as met.
  int32_t OnActionStart(const char* className, EActionInfo* info) override;
  int32_t OnActionEnd(const char* className, EActionInfo* info) override {
    (void)className;
    (void)info;
    return 0;
  }
  void OnAfterCommand(const char* command, EGenericObject* unit, EGenericObject* target) override;
  bool IsFirePlaneReady() override { return mState.firePlaneReady; }

  // Terminals, fires and explosions.
  void OnObjectUsed(EGenericObject* user, EGenericObject* object) override;
  bool OnObjectIgnited(EGenericObject* object) override;
  // Always true; a terminal whose fire went out unburnt gets its Usable flag back.
  bool IsDestructionAllowed(EGenericObject* object) override;
  void OnObjectExploded(EGenericObject* object) override;

  // Losses, supply and contamination.
  void OnPersonInjured(EPerson* person) override;
  void OnPersonDied(EPerson* person) override;
  void OnVehicleWrecked(EGenericObject* vehicle) override;
  void OnPersonHealthBelow10(EPerson* person) override;
  void OnPersonContaminated(EPerson* person, int32_t kind) override;
  void OnPersonDecontaminated(EPerson* person, int32_t kind) override;

  // Contaminates everyone inside the chemical area who wears no protective suit and is not yet
  // chemically contaminated.
  void ContaminateChemicalArea();
  // The first squad kind that applies to the person.
  static SquadKind SquadKindOf(const EPerson& person);
  // The terminal's index (0 to 2) among the found terminals, -1 when it is none of them.
  int TerminalIndex(int32_t objectId) const;

  State& GetState() { return mState; }
  const State& GetState() const { return mState; }
  bool IsProgressClosed() const { return mProgressClosed; }
  bool IsProgressWindowOpened() const { return mProgressWindowOpened; }

 private:
  void ReadTuning();
  void CountSquad();
  void FindNamedObjects();
  void AddHintTimers();
  void StartIntro();
  void PlayHintOnce(int hint, const char* textId);
  int32_t CurrentFailReason();
  // Counts one loss against the counter; true when it ran out now (the replacement is due).
  bool CountLoss(int supply);

  State mState;
  // Set by the progress window's continue button; not stored.
  bool mProgressClosed = false;
  // The progress window has been opened by this mission object; not stored.
  bool mProgressWindowOpened = false;
};
