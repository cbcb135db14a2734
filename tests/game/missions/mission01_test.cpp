// The first campaign mission (number 1) on a small crossing built in code: its start binds the
// named objects and the start list by name (case ignored) and copes with a map without the crash
// victim or his path; the guided flow from the squad's arrival to the freed person's transport,
// step by step; the hint timers and the commands that silence them; the result (a death, the
// burnt-out car, success held back by the achievement popup, persons of the start list who left);
// selection, command and crew hooks; and the save record, which keeps the start list.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/music.h"
#include "baselib/archive.h"
#include "baselib/devices.h"
#include "game/actions/action.h"
#include "game/actions/small_actions.h"
#include "game/objects/generic_object_flags.h"
#include "game/actors/path.h"
#include "game/actors/virtual_object.h"
#include "game/commands/command.h"
#include "game/mission_scripts/mission01.h"
#include "game/mission_scripts/mission_scripts.h"
#include "game/missions/mission_achievements.h"
#include "game/missions/mission_factory.h"
#include "game/objects/person_prototype.h"
#include "game/objects/vehicle_prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/record_versions.h"
#include "game/scene/weather.h"
#include "game/session/game.h"
#include "game/session/session_front_end.h"
#include "game/vehicles/vehicle.h"
#include "tests/game/missions/mission_script_fixture.h"
#include "tests/support/temp_tree.h"

namespace {

using missiontest::MissionFixture;
using missiontest::MissionScriptFixture;

// Records the hints and the result screens.
class Mission01HintHost final : public SessionHost {
 public:
  // The clock is a field that the tests move by hand, so timers run on test time, not real time:
  // it starts at 10.0 and Ticks() adds 0.05 for each tick it drives.
  double GetTimerSeconds() const override { return seconds; }
  void ShowMissionResult(int result) override { results.push_back(result); }
  void PlaySupervisorHint(const BLWString& textId, const BLWString& voiceFile) override {
    (void)voiceFile;
    // Just the text id is kept, as narrow text, so a test can compare the hints with a plain list
    // of strings; the voice file has no part in the comparison.
    hints.push_back(textId.ToNarrow().GetText());
  }
  double seconds = 10.0;
  std::vector<int> results;
  std::vector<std::string> hints;
};

// Achievements with a popup that the test shows or frees.
class Mission01Achievements final : public MissionAchievements {
 public:
  // The range check comes before the array read, so an index below 0 or from kCount up answers
  // false instead of reading outside the array.
  bool IsAchieved(int32_t index) const override { return index >= 0 && index < kCount && achieved[index]; }
  void Unlock(int32_t index) override {
    if (index >= 0 && index < kCount) achieved[index] = true;
    // Unlocks and popups go into the same list, so their order can be checked too: a fire put out
    // in time must leave "unlock:0" followed by "popup:0".
    calls.push_back("unlock:" + std::to_string(index));
  }
  void ShowPopup(int32_t index) override {
    // The popup stays up until a test sets popupShown back to false. The mission holds back its
    // success and the crossing cut-scene while it is up, so a test that forgets to free it sees
    // neither.
    popupShown = true;
    calls.push_back("popup:" + std::to_string(index));
  }
  bool IsPopupShown() const override { return popupShown; }
  bool achieved[kCount] = {};
  bool popupShown = false;
  std::vector<std::string> calls;
};

// kAbsent stands for an objective that was not added yet as well as for one that was removed
// again; both look the same in the mission's list.
enum class Mission01Objective { kAbsent, kOpen, kSolved };

// Holds the actors of the crossing and drives the mission through its callbacks directly. Most
// tests call BuildCrossing(), then Start() or StartInObjectivesPhase(), and then report action
// ends, timer expiries and camera arrivals by hand, so no actor has to carry out an order.
class Mission01Test : public MissionScriptFixture {
 protected:
  void SetUp() override {
    MissionFixture::SetUp();
    // The host and the achievements are in place before a mission is created, since the mission's
    // hints, results and unlocks are read back from these two objects.
    SetSessionHost(&hintHost);
    SetMissionAchievements(&achievements);
    // The savegames go to plain files.
    SetUpScripts({"Extinguish", "GetShears", "Heal", "LeadAway", "Cool"});
    // The music level is a global setting that outlives a test. Starting from 0 makes sure that a
    // later 0.1, 0.3 or 0.4 was set by the mission under test.
    zq_musiclevel.SetFloat(0.0f);
  }
  void TearDown() override {
    TearDownScripts(EMission01::kMissionNumber);
    // The achievements object is a member of this fixture, so its registered pointer has to go
    // before the fixture is destroyed.
    SetMissionAchievements(nullptr);
    MissionFixture::TearDown();
  }

  // An injury state of 1 at the mission's start puts a person on its start list. The two lives
  // used here, 400 and 500, lie below the mark of objective 06, which 700 still misses and 800
  // meets, so neither person counts as cared for at first.
  EPerson* AddInjured(const char* name, float life) {
    EPerson* person = AddPerson(name, PRT_CIVILIAN);
    person->mInjuryState = 1;
    person->mLife = life;
    return person;
  }

  // The crossing: the burning car with "o1" and a second injured person beside it, the crash's
  // three cars, the three squad vehicles, their firefighter, doctor and paramedic, the crash
  // victim with his path, two bystanders and the sound point.
  void BuildCrossing(bool withVictim = true) {
    // The capitals here and in "TV_CAR_SLICE" and "PANIC02" make the start test cover binding by
    // name with the case ignored.
    burning = AddVehicle("C1_Burning", 0, 0, 0);
    AddVehicle("tv_car_enter", 0, 0, 0);
    AddVehicle("tv_car_smash", 0, 0, 0);
    slice = AddVehicle("TV_CAR_SLICE", 0, 0, 0);
    // The start reads this position into wreckPosition, and after the swap the wreck must stand at
    // x = 120 again, so it has to be set before StartMission() runs.
    slice->mPosition = {120.0f, 240.0f, 5.0f};
    small = AddVehicle("RKLAmbulanceSmall", 21, 2, 1);
    ambulance = AddVehicle("RKLAmbulance", 24, 2, 1);
    engine = AddVehicle("RKLFiredepartment", 6, 4, 0);
    o1 = AddInjured("o1", 400.0f);
    second = AddInjured("passer-by", 500.0f);
    firefighter = AddPerson("ff", PRT_SQUAD);
    firefighter->AddCommand("Extinguish", true);
    // "LeadAway" and "Cool" are given so that the crew test can see them taken away again, while
    // "Extinguish" must stay.
    firefighter->AddCommand("LeadAway", true);
    firefighter->AddCommand("Cool", true);
    doctor = AddPerson("doc", PRT_SQUAD);
    doctor->AddCommand("Heal", true);
    // Doctor, paramedic and firefighter share the type PRT_SQUAD; the role flags set here are what
    // marks the first two.
    doctor->GetRole()->mIsDoctor = true;
    paramedic = AddPerson("para", PRT_SQUAD);
    paramedic->GetRole()->mIsParamedic = true;
    AddPerson("panic01", PRT_CIVILIAN);
    AddPerson("PANIC02", PRT_CIVILIAN);
    // Person and path are left out together. Both ids then stay -1, and the steps of the crash
    // that need the victim have to be skipped.
    if (withVictim) {
      AddPerson("tv_guy", PRT_CIVILIAN);
      // The path has the same name as the person who walks it: during the crossing the mission
      // sets his escape path to "tv_guy".
      Actor* path = scene_->CreatePath();
      path->SetName(BLString("tv_guy").ToWide());
    }
    Actor* sound = scene_->CreateVirtualObject();
    sound->SetName(BLString("cutscene_cross_sound1").ToWide());
  }

  // Needs the crossing to be built already, because StartMission() looks up its objects by name.
  // It can hand back null after a failed check, as EXPECT does not stop the test, so callers
  // assert on the result themselves.
  EMission01* Start() {
    auto* mission = static_cast<EMission01*>(CreateMission(EMission01::kMissionNumber));
    EXPECT_NE(mission, nullptr);
    if (mission != nullptr) mission->StartMission();
    return mission;
  }
  // The start, then the intro flight's end, which opens the objectives.
  EMission01* StartInObjectivesPhase() {
    // The intro timer starts the camera flight (cut-scene state 1), and the reported arrival puts
    // the state back to 0 and sets objectivesPhase. Before that the mission gives no result, not
    // even with a dead person counted.
    EMission01* mission = Start();
    mission->OnTimer(EMission01::kTimerIntro, 2.0f);
    mission->OnCameraMoveFinished();
    return mission;
  }

  // Simulation ticks of the session (1/20 s each) on this test's clock; answers how many ran.
  int Ticks(int ticks) {
    const int32_t before = game_->GetTickCount();
    // The first Update() after the tick time is set to 0 is the baseline; each turn of the loop
    // then moves the clock by 0.05 s and updates once, which gives one tick. Ticks(20) therefore
    // covers one second and answers 20. A smaller answer means that the session did not run all
    // the ticks.
    game_->SetTickTime(0.0f);
    game_->Update(true);
    for (int i = 0; i < ticks; ++i) {
      hintHost.seconds += 0.05;
      game_->Update(true);
    }
    return game_->GetTickCount() - before;
  }

  // Each pair is a slot number and its integer value. As the tests use them, slot 1 holds the id
  // of the target, slot 2 the equipment fetched by "EActionGetEquipment" and slot 3 the equipment
  // used by "EActionUseEquipment"; the acting unit is the owner.
  static EActionInfo Info(EGenericObject* owner, std::initializer_list<std::pair<int, int32_t>> slots = {}) {
    EActionInfo info;
    info.owner = owner;
    for (const auto& [slot, value] : slots) info.SetInt(slot, value);
    return info;
  }
  // Taking the info by value lets callers pass a temporary, while the mission's callback wants a
  // pointer. That pointer is good just for the length of the call.
  static void End(EMission01* mission, const char* className, EActionInfo info) {
    mission->OnActionEnd(className, &info);
  }
  static Mission01Objective StateOf(EMission01* mission, const char* id) {
    // Find() answers null for an id that is not in the list, which must be told apart from an open
    // objective before its solved flag is read.
    const EObjective* objective = mission->GetObjectives().Find(id);
    if (objective == nullptr) return Mission01Objective::kAbsent;
    return objective->solved ? Mission01Objective::kSolved : Mission01Objective::kOpen;
  }
  std::vector<std::string> TakeHints() {
    std::vector<std::string> hints;
    // The swap hands out the hints and empties the host's list in one go, so the next call returns
    // just what was played since. Calling it without using the result drops the hints of the
    // preparation.
    hints.swap(hintHost.hints);
    return hints;
  }


  Mission01HintHost hintHost;
  Mission01Achievements achievements;
  // These stay null until BuildCrossing() fills them. They are plain pointers to actors of the
  // scene, so a test that removes an actor has to clear its pointer, as the start list test does
  // with "second".
  EVehicle* burning = nullptr;
  EVehicle* slice = nullptr;
  EVehicle* small = nullptr;
  EVehicle* ambulance = nullptr;
  EVehicle* engine = nullptr;
  EPerson* o1 = nullptr;
  EPerson* second = nullptr;
  EPerson* firefighter = nullptr;
  EPerson* doctor = nullptr;
  EPerson* paramedic = nullptr;
};

// Pins what StartMission() leaves behind: ids bound by name, cars hidden or smoking, the two
// person lists, the running timers and the default tuning values. The intro is then played to its
// end to show when the objectives open.
TEST_F(Mission01Test, StartBindsTheNamedObjectsTheStartListAndItsTimers) {
  BuildCrossing();
  EMission01* mission = Start();
  ASSERT_NE(mission, nullptr);
  const EMission01::State& s = mission->GetState();
  EXPECT_EQ(s.burningCarId, burning->GetId()) << "names compare ignoring case";
  EXPECT_EQ(s.sliceCarId, slice->GetId());
  EXPECT_EQ(s.ambulanceId, ambulance->GetId());
  EXPECT_EQ(s.injuredId, o1->GetId());
  // An id of -1 means that no object of that name was found, so a misspelt name in the mission or
  // in BuildCrossing() shows up here.
  for (int32_t id : {s.enterCarId, s.smashCarId, s.ambulanceSmallId, s.fireEngineId, s.crossSoundId, s.victimId,
                     s.victimPathId})
    EXPECT_NE(id, -1);
  EXPECT_TRUE(burning->IsSmokingVehicle()) << "the burning car is marked destroyed";
  EXPECT_TRUE(slice->IsHidden());
  EXPECT_TRUE(scene_->FindVehicleByName("tv_car_smash")->IsHidden());
  EXPECT_FLOAT_EQ(s.wreckPosition[0], 120.0f);
  EXPECT_FLOAT_EQ(s.wreckPosition[1], 240.0f);
  // Three squad vehicles stand on the crossing, and the first two hints wait until each of them
  // has reported its arrival.
  EXPECT_EQ(s.squadToArrive, 3);
  EXPECT_EQ(s.startInjuredIds, (std::vector<int32_t>{o1->GetId(), second->GetId()}));
  // The list holds just "panic01" and "PANIC02"; the injured "passer-by" is a civilian too but is
  // not among them.
  ASSERT_EQ(s.panicIds.size(), 2u) << "o1 and tv_guy are never panic persons";
  for (const char* timer : {"Timer_Hint04", "Timer_Achievement", "Timer_Cutscene01Activate"})
    EXPECT_TRUE(mission->GetTimers().IsRunning(timer)) << timer;
  EXPECT_FALSE(mission->GetTimers().IsRunning("Timer_Hint07")) << "the third timed hint is never scheduled";
  EXPECT_FLOAT_EQ(s.hint04Time, 180.0f) << "without its tuning file the defaults stay";
  EXPECT_FLOAT_EQ(s.fades[0].duration, 90.0f);
  EXPECT_FLOAT_EQ(s.fades[0].current, s.fades[0].start) << "the weather stands at its start";
  EXPECT_FALSE(s.objectivesPhase);
  EXPECT_EQ(mission->GetVehicleLabel(burning).GetText(), std::string("carburns01b"));
  EXPECT_TRUE(mission->IsOrderPlacementSpecial());
  // The intro flight opens the objectives with the injured counted then.
  mission->SetCounter("Injured Persons", 2);
  mission->OnTimer(EMission01::kTimerIntro, 2.0f);
  EXPECT_EQ(s.cutsceneState, 1);
  // The answer of UpdateObjectives() is the mission's result: 0 while it runs on, 1 for success
  // and 2 for failure.
  EXPECT_EQ(mission->UpdateObjectives(), 0);
  mission->OnCameraMoveFinished();
  EXPECT_EQ(s.cutsceneState, 0);
  EXPECT_TRUE(s.objectivesPhase);
  EXPECT_EQ(s.injuredAtObjective01, 2);
  EXPECT_EQ(StateOf(mission, "M01_OBJECTIVE_01"), Mission01Objective::kOpen);
}

// A map without the crash victim or his path keeps both unbound; the crash steps that need them
// are skipped and the mission still runs through its flow and its save.
TEST_F(Mission01Test, AMapWithoutTheVictimOrHisPathKeepsThemUnboundAndRunsOn) {
  BuildCrossing(false);
  EMission01* mission = StartInObjectivesPhase();
  ASSERT_NE(mission, nullptr);
  EXPECT_EQ(mission->GetState().victimId, -1);
  EXPECT_EQ(mission->GetState().victimPathId, -1);
  // Setting the flag by hand stands for a crossing that has run to its end, so OnCutsceneEnd() can
  // be checked without playing the camera moves. Nobody carries the jaws of life, so it opens
  // objective 04.
  mission->GetState().crossingEnded = true;
  EXPECT_TRUE(mission->OnCutsceneEnd());
  EXPECT_EQ(StateOf(mission, "M01_OBJECTIVE_04"), Mission01Objective::kOpen);
  // One second of the session with the victim's ids at -1 shows that the mission's tick copes with
  // unbound objects; the save after it does the same for the record.
  EXPECT_EQ(Ticks(20), 20);
  const testsupport::fs::path folder = testsupport::MakeTempFolder("zun-mission01");
  EXPECT_TRUE(Save(*mission, (folder / "save").string()));
  testsupport::RemoveTree(folder);
}

// The guided flow, one action after the other: each step names the hints it plays and the
// objectives it leaves.
TEST_F(Mission01Test, TheGuidedFlowLeadsFromTheArrivalsToTheFreedPersonsTransport) {
  BuildCrossing();
  EMission01* mission = Start();
  ASSERT_NE(mission, nullptr);
  // The hints are the complete list for the step, so an empty list means that none may play. The
  // objectives are just the ones worth checking; others are not looked at.
  struct Step {
    const char* label;
    std::function<void()> act;
    std::vector<std::string> hints;
    std::vector<std::pair<const char*, Mission01Objective>> objectives;
  };
  // The steps build on each other's state and cannot be reordered or dropped: the fire going out,
  // for example, solves objective 03, which the hose step has opened. The lambdas capture by
  // reference and run later, in the loop below.
  const std::vector<Step> steps = {
      {"two of three vehicles arrive", [&] { for (EVehicle* v : {small, ambulance}) End(mission, "EActionUnitArrived", Info(v)); },
       {}, {}},
      {"the last one arrives",
       [&] { End(mission, "EActionUnitArrived", Info(engine)); },
       {"HINT_M01_TUTORIAL_01", "HINT_M01_TUTORIAL_02"}, {}},
      {"the intro flight ends",
       [&] {
         mission->OnTimer(EMission01::kTimerIntro, 2.0f);
         mission->OnCameraMoveFinished();
       },
       {}, {{"M01_OBJECTIVE_01", Mission01Objective::kOpen}}},
      {"the firefighter leaves the emptied car",
       [&] { End(mission, "EActionLeaveCar", Info(firefighter)); },
       {"HINT_M01_TUTORIAL_03"}, {{"M01_OBJECTIVE_01", Mission01Objective::kAbsent}, {"M01_OBJECTIVE_02", Mission01Objective::kOpen}}},
      {"a hose instead of the extinguisher",
       [&] { End(mission, "EActionGetEquipment", Info(firefighter, {{2, EMission01::kHose}})); },
       {"HINT_M01_TUTORIAL_04"}, {{"M01_OBJECTIVE_02", Mission01Objective::kOpen}, {"M01_OBJECTIVE_03", Mission01Objective::kOpen}}},
      {"the extinguisher",
       [&] { End(mission, "EActionGetEquipment", Info(firefighter, {{2, EMission01::kExtinguisher}})); },
       {}, {{"M01_OBJECTIVE_02", Mission01Objective::kAbsent}, {"M01_OBJECTIVE_03", Mission01Objective::kOpen}}},
      {"extinguishing the car starts",
       [&] {
         // OnActionStart() takes a pointer, so the info needs a name here; End() does this for the
         // action ends.
         EActionInfo info = Info(firefighter, {{1, burning->GetId()}});
         mission->OnActionStart("EActionExtinguish", &info);
       },
       {"HINT_M01_TUTORIAL_05"}, {{"M01_OBJECTIVE_06", Mission01Objective::kOpen}}},
      {"the fire goes out", [&] { EXPECT_TRUE(mission->IsDestructionAllowed(burning)); }, {},
       {{"M01_OBJECTIVE_03", Mission01Objective::kSolved}}},
      {"o1 is treated",
       [&] {
         // Both values matter: a person must be treated and have enough life to count as cared
         // for. With 900 he is well above the mark. The popup freed below is the one that
         // achievement 0 raised when the fire went out.
         o1->mTreated = true;
         o1->mLife = 900.0f;
         achievements.popupShown = false;
         EXPECT_EQ(mission->UpdateObjectives(), 0);
       },
       {"HINT_M01_TUTORIAL_06"}, {{"M01_OBJECTIVE_07", Mission01Objective::kOpen}}},
      {"the paramedic lifts o1",
       [&] { End(mission, "EActionLiftPerson", Info(paramedic, {{1, o1->GetId()}})); },
       {"HINT_M01_TUTORIAL_07"}, {}},
      {"o1 is carried into the ambulance",
       [&] {
         // He is really put aboard before the mission is told, since the later
         // "EActionReturnToBase" names just the ambulance and not its passenger. A failing ASSERT
         // leaves this lambda, not the whole test.
         ASSERT_TRUE(ambulance->AddTransported(o1));
         mission->OnPersonTransported(ambulance, o1);
       },
       {"HINT_M01_TUTORIAL_08"}, {}},
      {"the ambulance returns with o1",
       [&] { End(mission, "EActionReturnToBase", Info(ambulance)); },
       {}, {{"M01_OBJECTIVE_06", Mission01Objective::kAbsent}, {"M01_OBJECTIVE_07", Mission01Objective::kAbsent}}},
      {"the crossing cut-scene ends",
       [&] {
         // The flag is what OnCutsceneEnd() looks at; without it the end of a cut-scene changes
         // nothing. The camera states that normally set it are played in the crossing test further
         // down.
         mission->GetState().crossingEnded = true;
         mission->OnCutsceneEnd();
       },
       {"HINT_M01_TUTORIAL_09"}, {{"M01_OBJECTIVE_04", Mission01Objective::kOpen}}},
      {"the jaws of life before the wreck swap", [&] {
         // carReplaced is still false, so fetching the jaws neither solves objective 04 nor opens
         // objective 05. The next step repeats the same action with the flag set and gets both.
         End(mission, "EActionGetEquipment", Info(firefighter, {{2, EMission01::kJaws}}));
       },
       {}, {{"M01_OBJECTIVE_04", Mission01Objective::kOpen}, {"M01_OBJECTIVE_05", Mission01Objective::kAbsent}}},
      {"the jaws of life after the wreck swap",
       [&] {
         mission->GetState().carReplaced = true;
         End(mission, "EActionGetEquipment", Info(firefighter, {{2, EMission01::kJaws}}));
       },
       {"HINT_M01_TUTORIAL_10"}, {{"M01_OBJECTIVE_04", Mission01Objective::kSolved}, {"M01_OBJECTIVE_05", Mission01Objective::kOpen}}},
      {"the wreck is cut open",
       [&] { End(mission, "EActionUseEquipment", Info(firefighter, {{1, slice->GetId()}, {3, EMission01::kJaws}})); },
       {"HINT_M01_TUTORIAL_11"}, {{"M01_OBJECTIVE_05", Mission01Objective::kSolved}, {"M01_OBJECTIVE_08", Mission01Objective::kOpen}}},
      {"the ambulance returns with the freed person",
       [&] { End(mission, "EActionReturnToBase", Info(ambulance)); }, {},
       {{"M01_OBJECTIVE_08", Mission01Objective::kSolved}}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.label);
    step.act();
    // Taking the hints also clears them, so a hint that comes one step too early or too late fails
    // at the step where it played.
    EXPECT_EQ(TakeHints(), step.hints);
    for (const auto& [id, state] : step.objectives) EXPECT_EQ(StateOf(mission, id), state) << id;
  }
  const EMission01::State& s = mission->GetState();
  EXPECT_TRUE(s.objective01Solved);
  EXPECT_TRUE(s.fireOut);
  EXPECT_TRUE(s.injuredDelivered);
  EXPECT_TRUE(s.objective08Added);
  // Just the first two calls are compared, because the list goes on growing: the mission's own
  // achievement 12 is added below.
  EXPECT_EQ((std::vector<std::string>(achievements.calls.begin(), achievements.calls.begin() + 2)),
            (std::vector<std::string>{"unlock:0", "popup:0"}))
      << "the fire out in time earns achievement 0";
  // The whole mission: achievement 12 with its popup, success once the popup is free.
  achievements.popupShown = false;
  // With everything done, this update unlocks achievement 12 and shows its popup, which sets
  // popupShown again, so the answer is still 0. Once the popup is freed the next update answers 1.
  // Checking the result before raising the popup would end the mission too early.
  EXPECT_EQ(mission->UpdateObjectives(), 0) << "success waits for the popup";
  EXPECT_TRUE(achievements.achieved[EMission01::kMissionAchievement]);
  EXPECT_EQ(achievements.calls.back(), "popup:12");
  achievements.popupShown = false;
  EXPECT_EQ(mission->UpdateObjectives(), 1);
  // Success sets the music to 0.4; a failure sets it to 0.3.
  EXPECT_FLOAT_EQ(zq_musiclevel.GetFloat(), 0.4f);
}

// Follows the highlights from the arriving vehicles to the firefighter, the doctor and "o1", and
// on to the shears phase. IsSelectionAllowed() is more than a question here: selecting a
// highlighted unit also takes its highlight away.
TEST_F(Mission01Test, HighlightsFollowTheStepsAndTheSelection) {
  BuildCrossing();
  EMission01* mission = StartInObjectivesPhase();
  ASSERT_NE(mission, nullptr);
  for (EVehicle* v : {small, ambulance, engine}) End(mission, "EActionUnitArrived", Info(v));
  for (EVehicle* v : {small, ambulance, engine}) EXPECT_TRUE(v->mTutorialHighlight);
  End(mission, "EActionLeaveCar", Info(firefighter));
  for (EVehicle* v : {small, ambulance, engine}) EXPECT_FALSE(v->mTutorialHighlight) << "emptied";
  EXPECT_TRUE(firefighter->mTutorialHighlight);
  EXPECT_TRUE(mission->IsExtinguisherPhase());
  // A null selection, with nothing selected, has to be accepted.
  EXPECT_TRUE(mission->IsSelectionAllowed(nullptr));
  End(mission, "EActionGetEquipment", Info(firefighter, {{2, EMission01::kExtinguisher}}));
  EXPECT_FALSE(firefighter->mTutorialHighlight);
  EXPECT_FALSE(mission->IsExtinguisherPhase());
  EActionInfo extinguish = Info(firefighter, {{1, burning->GetId()}});
  mission->OnActionStart("EActionExtinguish", &extinguish);
  // This has to be checked before the doctor is passed to IsSelectionAllowed() below, since that
  // call switches his highlight off.
  EXPECT_TRUE(doctor->mTutorialHighlight);
  EXPECT_TRUE(o1->mTutorialHighlight);
  EXPECT_TRUE(mission->IsSelectionAllowed(doctor));
  EXPECT_FALSE(doctor->mTutorialHighlight) << "a selected doctor loses his highlight";
  // The command's target loses the highlight here; the doctor has lost his own at the selection.
  mission->OnAfterCommand("Heal", doctor, o1);
  EXPECT_FALSE(o1->mTutorialHighlight);
  // The shears phase: firefighters glow until one is selected; "GetShears" ends the phase.
  mission->GetState().crossingEnded = true;
  mission->OnCutsceneEnd();
  EXPECT_TRUE(mission->IsShearsPhase());
  EXPECT_TRUE(firefighter->mTutorialHighlight);
  // Called for its side effect on the highlight; the answer does not matter at this point.
  mission->IsSelectionAllowed(firefighter);
  EXPECT_FALSE(firefighter->mTutorialHighlight);
  mission->OnAfterCommand("GetShears", firefighter, nullptr);
  EXPECT_FALSE(mission->IsShearsPhase());
  // The paramedic's step is not reached by this route, so its flag and highlight are set by hand.
  // Selecting him must clear both, or the highlight would still be pending.
  mission->GetState().paramedicHighlightPending = true;
  paramedic->SetTutorialHighlight(true);
  mission->IsSelectionAllowed(paramedic);
  EXPECT_FALSE(paramedic->mTutorialHighlight);
  EXPECT_FALSE(mission->GetState().paramedicHighlightPending);
  EXPECT_EQ(Ticks(2), 2) << "the blinking step of the tick runs after a selection";
}

// With the jaws of life already carried at the end of the crossing, objective 04 is skipped.
TEST_F(Mission01Test, JawsOfLifeCarriedAtTheCrossingsEndSkipObjective04) {
  BuildCrossing();
  EMission01* mission = StartInObjectivesPhase();
  ASSERT_NE(mission, nullptr);
  // The jaws are put straight into the firefighter's hands without an "EActionGetEquipment", so
  // the mission has to notice them by looking at the person's equipment when the crossing ends.
  firefighter->mEquipment = EQUIP_JAWS;
  mission->GetState().crossingEnded = true;
  EXPECT_TRUE(mission->OnCutsceneEnd());
  EXPECT_FALSE(mission->GetState().crossingEnded) << "the flag is consumed";
  EXPECT_EQ(TakeHints(), std::vector<std::string>{"HINT_M01_TUTORIAL_10"});
  EXPECT_EQ(StateOf(mission, "M01_OBJECTIVE_04"), Mission01Objective::kAbsent);
  EXPECT_EQ(StateOf(mission, "M01_OBJECTIVE_05"), Mission01Objective::kOpen);
  EXPECT_TRUE(mission->IsObjective05Reached());
  EXPECT_TRUE(slice->mTutorialHighlight);
  // The reminder for cutting the wreck starts together with objective 05, whichever way that
  // objective was reached.
  EXPECT_TRUE(mission->GetTimers().IsRunning("Timer_Hint05"));
  // A second end of a cut-scene without the crossing changes nothing.
  EXPECT_TRUE(mission->OnCutsceneEnd());
  EXPECT_TRUE(TakeHints().empty());
}

// Fires each hint timer by name twice, without waiting for it. The first firing must give exactly
// the case's hints and music level, and the second must give nothing, also where the first one was
// silent.
TEST_F(Mission01Test, TimedHintsPlayOnceAndOnlyWhileTheirStepIsOpen) {
  struct Case {
    const char* label;
    // Brings the mission into the state of the case after the objectives phase has begun, such as
    // an open objective or a command already given.
    std::function<void(EMission01*)> before;
    const char* timer;
    std::vector<std::string> hints;
    // The level expected after the first firing. Hint 04 raises it to 0.1 when it plays; in the
    // other cases it stays at the 0 set just before.
    float music;
  };
  const auto addObjective03 = [](EMission01* m) { m->GetObjectives().Add("M01_OBJECTIVE_03"); };
  const Case cases[] = {
      {"hint 04 before objective 03", [](EMission01*) {}, "Timer_Hint04", {}, 0.0f},
      {"hint 04 with objective 03 open", addObjective03, "Timer_Hint04", {"HINT_M01_04"}, 0.1f},
      {"hint 04 after an Extinguish",
       [&](EMission01* m) {
         addObjective03(m);
         m->OnAfterCommand("Extinguish", firefighter, nullptr);
       },
       "Timer_Hint04", {}, 0.0f},
      {"hint 04 after the fire is out",
       [&](EMission01* m) {
         addObjective03(m);
         m->GetObjectives().SetSolved("M01_OBJECTIVE_03", true);
       },
       "Timer_Hint04", {}, 0.0f},
      {"hint 05", [](EMission01*) {}, "timer_hint05", {"HINT_M01_05"}, 0.0f},
      {"hint 05 after UseShears", [&](EMission01* m) { m->OnAfterCommand("UseShears", firefighter, nullptr); },
       "Timer_Hint05", {}, 0.0f},
      {"hint 05 after the wreck was cut", [](EMission01* m) { m->GetState().shearsUsed = true; }, "Timer_Hint05", {},
       0.0f},
      {"hint 07 with injured persons", [](EMission01* m) { m->SetCounter("Injured Persons", 1); }, "Timer_Hint07",
       {"HINT_M01_07"}, 0.0f},
      {"hint 07 without injured persons", [](EMission01*) {}, "Timer_Hint07", {}, 0.0f},
  };
  BuildCrossing();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case gets a new mission on the same crossing. With a shared one, a hint played in an
    // earlier case would count as played and stay silent in the next.
    EMission01* mission = StartInObjectivesPhase();
    ASSERT_NE(mission, nullptr);
    zq_musiclevel.SetFloat(0.0f);
    TakeHints();
    c.before(mission);
    mission->OnTimer(c.timer, 1.0f);
    EXPECT_EQ(TakeHints(), c.hints);
    EXPECT_FLOAT_EQ(zq_musiclevel.GetFloat(), c.music);
    mission->OnTimer(c.timer, 1.0f);
    EXPECT_TRUE(TakeHints().empty()) << "each timed hint plays once";
  }
}

// Each block creates a mission of its own, but the crossing, the achievements and the host are
// shared. What a block changes there has to be put back before the next one relies on it.
TEST_F(Mission01Test, TheResultFailsOnADeathOrTheBurntOutCarAndSucceedsWhenThePopupIsFree) {
  BuildCrossing();
  {
    SCOPED_TRACE("nothing before the objectives phase or during a cut-scene");
    EMission01* mission = Start();
    // The death is counted from the very start, so the three answers of 0 that follow come from
    // the phase and the cut-scene state alone. Only with objectivesPhase set and the state back at
    // 0 does the same counter give 2.
    mission->SetCounter("Dead Persons", 1);
    EXPECT_EQ(mission->UpdateObjectives(), 0);
    mission->OnTimer(EMission01::kTimerIntro, 2.0f);
    EXPECT_EQ(mission->UpdateObjectives(), 0);
    mission->OnCameraMoveFinished();
    mission->GetState().cutsceneState = 3;
    EXPECT_EQ(mission->UpdateObjectives(), 0);
    mission->GetState().cutsceneState = 0;
    EXPECT_EQ(mission->UpdateObjectives(), 2);
  }
  {
    SCOPED_TRACE("a death");
    EMission01* mission = StartInObjectivesPhase();
    mission->SetCounter("Dead Persons", 1);
    EXPECT_EQ(mission->UpdateObjectives(), 2);
    // The reason follows the cause: "TOO_MANY_DIED" for a death and "FAIL_M01_01" for the
    // burnt-out car, each with its own supervisor text. Before any failure it reads "UNKNOWN".
    EXPECT_EQ(mission->GetFailReasonText().ToNarrow().GetText(), std::string("TOO_MANY_DIED"));
    EXPECT_EQ(mission->GetSupervisorFailText().ToNarrow().GetText(), std::string("SUPERV_M01_FAIL02"));
    EXPECT_FLOAT_EQ(zq_musiclevel.GetFloat(), 0.3f);
  }
  {
    SCOPED_TRACE("the burnt-out car, after its fail time");
    zq_musiclevel.SetFloat(0.0f);
    EMission01* mission = StartInObjectivesPhase();
    EXPECT_EQ(mission->GetFailReasonText().ToNarrow().GetText(), std::string("UNKNOWN"));
    mission->OnVehicleWrecked(engine);
    EXPECT_FALSE(mission->GetTimers().IsRunning("Timer_MissionFail01Timer")) << "only the burning car";
    mission->OnVehicleWrecked(burning);
    EXPECT_TRUE(mission->GetTimers().IsRunning("Timer_MissionFail01Timer"));
    EXPECT_EQ(Ticks(30), 30);
    EXPECT_TRUE(hintHost.results.empty()) << "1.5 s of the 2 s";
    // 12 more ticks bring the time to 42 × 0.05 = 2.1 s, just past the fail time of 2 s. The
    // result must have been shown exactly once by then.
    Ticks(12);
    ASSERT_EQ(hintHost.results, std::vector<int>{2});
    EXPECT_EQ(mission->GetFailReasonText().ToNarrow().GetText(), std::string("FAIL_M01_01"));
    EXPECT_EQ(mission->GetSupervisorFailText().ToNarrow().GetText(), std::string("SUPERV_M01_FAIL01"));
    EXPECT_FLOAT_EQ(zq_musiclevel.GetFloat(), 0.3f);
    // The shown result and the session's state after it are cleared, so the following blocks do
    // not inherit the failure.
    hintHost.results.clear();
    game_->Resume();
  }
  {
    SCOPED_TRACE("a wrecked car's fire going out is no longer a success");
    EMission01* mission = StartInObjectivesPhase();
    mission->GetObjectives().Add("M01_OBJECTIVE_03");
    burning->mWreck = true;
    // The answer is true either way; what counts is the side effect. For the burning car this call
    // normally solves objective 03 and notes the fire as out, but a car that is already a wreck
    // leaves the objective open.
    EXPECT_TRUE(mission->IsDestructionAllowed(burning));
    EXPECT_EQ(StateOf(mission, "M01_OBJECTIVE_03"), Mission01Objective::kOpen);
    // The car is shared with the next block, which cools it and needs it to be no wreck.
    burning->mWreck = false;
  }
  {
    SCOPED_TRACE("the car cooled until its smoke is gone");
    // Assigning a new value empties the calls and frees the popup while the registered address
    // stays the same, so the mission keeps talking to this object.
    achievements = Mission01Achievements();
    EMission01* mission = StartInObjectivesPhase();
    mission->GetObjectives().Add("M01_OBJECTIVE_03");
    ASSERT_TRUE(burning->IsSmokingVehicle());
    // Negative damage repairs the car a little each turn until its smoke is gone. The limit of
    // 1000 turns ends the loop even if the smoke stays, and the check below then fails instead of
    // the test hanging.
    for (int turn = 0; turn < 1000 && burning->IsSmokingVehicle(); ++turn) burning->Damage(-1.0f);
    EXPECT_FALSE(burning->IsSmokingVehicle());
    EXPECT_EQ(StateOf(mission, "M01_OBJECTIVE_03"), Mission01Objective::kSolved);
    EXPECT_TRUE(mission->GetState().fireOut);
    EXPECT_EQ(achievements.calls, (std::vector<std::string>{"unlock:0", "popup:0"}));
  }
  {
    SCOPED_TRACE("the achievement window of the fire closes after its time");
    achievements = Mission01Achievements();
    EMission01* mission = StartInObjectivesPhase();
    // Once this timer has expired, putting the fire out still counts for the mission but earns no
    // achievement. The block before has the same outcome without the expiry and gets achievement
    // 0.
    mission->OnTimer("Timer_Achievement", 30.0f);
    mission->IsDestructionAllowed(burning);
    EXPECT_TRUE(achievements.calls.empty());
    EXPECT_TRUE(mission->GetState().fireOut);
  }
  {
    SCOPED_TRACE("success texts by the rating");
    EMission01* mission = StartInObjectivesPhase();
    // The best text needs a rating of at least 0.9: 0.9 itself still gives it and 0.89 does not,
    // with all other arguments alike.
    EXPECT_EQ(mission->GetSupervisorResultText(1, 1, 1, 0.9f, 3, 100, 1).ToNarrow().GetText(),
              std::string("SUPERV_M01_RES01"));
    EXPECT_NE(mission->GetSupervisorResultText(1, 1, 1, 0.89f, 3, 100, 1).ToNarrow().GetText(),
              std::string("SUPERV_M01_RES01"));
    EXPECT_FLOAT_EQ(mission->GetRatingFactor(), 1.0f);
  }
}

// Objective 06 counts the start list: a person who left the scene counts as cared for, a present
// one only once treated above the mark; its target grows with every new injury.
TEST_F(Mission01Test, StartListPersonsWhoLeftTheSceneCountAsCaredFor) {
  // Walks objective 06 through its count, from nobody cared for to both persons of the start list,
  // one by having left the scene and one by treatment.
  BuildCrossing();
  EMission01* mission = Start();
  ASSERT_NE(mission, nullptr);
  mission->SetCounter("Injured Persons", 2);
  mission->OnTimer(EMission01::kTimerIntro, 2.0f);
  mission->OnCameraMoveFinished();
  mission->GetObjectives().AddWithCounts("M01_OBJECTIVE_06", 0, 2);
  // The objective is added by hand with 0 of 2, so the flag that tells the mission about it has to
  // be set as well.
  mission->GetState().objective06Added = true;
  mission->SetCounter("Person injuries", 1);
  EXPECT_EQ(mission->UpdateObjectives(), 0);
  const EObjective* objective = mission->GetObjectives().Find("M01_OBJECTIVE_06");
  ASSERT_NE(objective, nullptr);
  EXPECT_EQ(objective->current, 0);
  // The target is the two injured counted when the objectives opened plus the one new injury: 2 +
  // 1 = 3.
  EXPECT_EQ(objective->target, 3);
  scene_->RemoveActor(second);
  // The actor has left the scene, so the pointer is cleared and cannot be used by mistake. His id
  // is still on the start list, and that missing person is the 1 counted below.
  second = nullptr;
  o1->mTreated = true;
  o1->mLife = 700.0f;
  EXPECT_EQ(mission->UpdateObjectives(), 0);
  EXPECT_EQ(objective->current, 1) << "o1 is treated but below the mark";
  EXPECT_FALSE(objective->solved);
  // 700 was not enough and 800 is, so the mark lies above 700 and at most at 800. With "second"
  // gone from the scene the count reaches 2, and the objective is solved.
  o1->mLife = 800.0f;
  EXPECT_EQ(mission->UpdateObjectives(), 0);
  EXPECT_EQ(objective->current, 2);
  EXPECT_TRUE(objective->solved);
}

TEST_F(Mission01Test, NewCrewsLoseTheirExtraCommandsAndDoctorsSearchNearby) {
  BuildCrossing();
  EMission01* mission = Start();
  ASSERT_NE(mission, nullptr);
  mission->OnVehicleCrewCreated(firefighter, engine);
  mission->OnVehicleCrewCreated(doctor, small);
  // A call without a person must be harmless.
  mission->OnVehicleCrewCreated(nullptr, small);
  EXPECT_TRUE(firefighter->HasCommand("Extinguish"));
  EXPECT_FALSE(firefighter->HasCommand("LeadAway"));
  EXPECT_FALSE(firefighter->HasCommand("Cool"));
  EXPECT_FLOAT_EQ(doctor->mVictimSearchRange, EMission01::kDoctorSearchRadius);
  // The wider or narrower search is the doctor's alone; the firefighter's range must not take the
  // doctor's value.
  EXPECT_FLOAT_EQ(firefighter->mVictimSearchRange, 1333.0f);
}

// A save in the objectives phase keeps the start list: after the load objective 06 still waits
// for o1, and the loaded mission saves the same bytes again. A cut record fails the load and
// leaves the running mission as it was.
TEST_F(Mission01Test, ASaveInTheObjectivesPhaseLoadsWithItsStartListAndSavesAgainAlike) {
  BuildCrossing();
  EMission01* mission = StartInObjectivesPhase();
  ASSERT_NE(mission, nullptr);
  // Playing on to the start of the extinguishing gives the record something to prove: the flags of
  // the steps taken, an open objective 06 and the filled person lists.
  for (EVehicle* v : {small, ambulance, engine}) End(mission, "EActionUnitArrived", Info(v));
  End(mission, "EActionLeaveCar", Info(firefighter));
  End(mission, "EActionGetEquipment", Info(firefighter, {{2, EMission01::kExtinguisher}}));
  EActionInfo extinguish = Info(firefighter, {{1, burning->GetId()}});
  mission->OnActionStart("EActionExtinguish", &extinguish);
  ASSERT_EQ(StateOf(mission, "M01_OBJECTIVE_06"), Mission01Objective::kOpen);
  const testsupport::fs::path folder = testsupport::MakeTempFolder("zun-mission01");
  const std::string first = (folder / "first").string();
  const std::string again = (folder / "again").string();
  // The effect and the fade's own value are set alike, as they would be in the middle of a fade.
  // Saving must neither reset the rain to its start nor jump to its end.
  scene_->mRain->SetIntensity(0.8f);
  mission->GetState().fades[0].current = 0.8f;
  ASSERT_TRUE(Save(*mission, first));
  EXPECT_FLOAT_EQ(scene_->mRain->GetIntensity(), 0.8f) << "a save keeps the weather where the fade stands";

  EMission01* loaded = static_cast<EMission01*>(CreateMission(EMission01::kMissionNumber));
  ASSERT_NE(loaded, nullptr);
  // The loaded mission was created but not started, so what it knows afterwards, bound ids
  // included, comes from the record.
  ASSERT_TRUE(Load(*loaded, first));
  const EMission01::State& s = loaded->GetState();
  EXPECT_EQ(s.startInjuredIds, (std::vector<int32_t>{o1->GetId(), second->GetId()}));
  EXPECT_TRUE(s.objectivesPhase);
  EXPECT_FLOAT_EQ(s.fades[0].current, 0.8f);
  EXPECT_TRUE(s.tutorial05);
  EXPECT_TRUE(s.extinguisherTaken);
  EXPECT_EQ(s.injuredId, o1->GetId());
  EXPECT_EQ(s.panicIds.size(), 2u);
  EXPECT_EQ(loaded->UpdateObjectives(), 0);
  EXPECT_EQ(StateOf(loaded, "M01_OBJECTIVE_06"), Mission01Objective::kOpen) << "nobody is cared for yet";
  ASSERT_TRUE(Save(*loaded, again));
  // Comparing bytes covers every field of the record at once: a value that the load drops or the
  // save writes differently shows up without a check of its own.
  EXPECT_EQ(testsupport::ReadBytes(first), testsupport::ReadBytes(again));

  // A record cut short of its start list.
  const std::string bytes = testsupport::ReadBytes(first);
  const std::string cut = (folder / "cut").string();
  {
    std::FILE* file = std::fopen(cut.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // Leaves out the last four bytes, the size of one int32_t id. The file is closed at the end of
    // the block, so the cut record is fully written before Load() opens it.
    std::fwrite(bytes.data(), 1, bytes.size() - 4, file);
    std::fclose(file);
  }
  // 12 differs from the default of 180 that a started mission has, so a load that fills in fields
  // before it notices the cut would be caught.
  loaded->GetState().hint04Time = 12.0f;
  EXPECT_FALSE(Load(*loaded, cut));
  EXPECT_FLOAT_EQ(loaded->GetState().hint04Time, 12.0f) << "a failed load changes nothing";
  EXPECT_EQ(loaded->GetState().startInjuredIds.size(), 2u);
  testsupport::RemoveTree(folder);
}


// The scripted scenes: the crossing crash, the panic of the bystanders, the explosion of the
// burning car and the weather's fade-out.
// The front end's mouse cursor: shown or hidden, as the mission last asked.
class Mission01CursorFrontEnd final : public SessionFrontEnd {
 public:
  // Keeps each request in order, so {false, true} shows that the cursor was hidden once and
  // brought back once, with no extra calls between.
  void ShowMouseCursor(bool shown) override { cursor.push_back(shown); }
  std::vector<bool> cursor;
};

// Adds camera points, a cursor recorder and look-ups by name to the mission's fixture. The tests
// play the cut-scenes by reporting camera arrivals and timer expiries themselves, in the order in
// which the session would.
class Mission01ScenesTest : public Mission01Test {
 protected:
  void SetUp() override {
    Mission01Test::SetUp();
    SetSessionFrontEnd(&frontEnd);
  }
  void TearDown() override {
    // The front end is a member of this class, so it is unregistered before it is destroyed.
    SetSessionFrontEnd(nullptr);
    Mission01Test::TearDown();
  }
  Mission01CursorFrontEnd frontEnd;
  // The crossing with its camera points and the squad blocker, in the objectives phase with the
  // fire out and "o1" delivered.
  EMission01* StartAtTheCrossing() {
    BuildCrossing();
    // The six crossing points belong to the states 3 to 8, point n to state n + 2; the last name
    // is the camera of the car's explosion. A missing point does not stop a scene: its move
    // arrives at once.
    for (const char* name : {"cutscene_cross_1", "cutscene_cross_2", "cutscene_cross_3", "cutscene_cross_4",
                             "cutscene_cross_5", "cutscene_cross_6", "cutscene_explosion"})
      scene_->AddCameraPoint(BLString(name), eng::Vec4{0.0f, 0.0f, 500.0f, 1.0f}, eng::Vec4{0.0f, 0.0f, 0.0f, 0.0f});
    Actor* blocker = scene_->CreateVirtualObject();
    blocker->SetName(BLString("squadblocker").ToWide());
    EMission01* mission = StartInObjectivesPhase();
    // Fire out, "o1" delivered and no popup on the screen are the conditions for the crossing.
    // Setting them by hand saves playing the whole guided flow, and a test can take one away
    // again.
    mission->GetState().fireOut = true;
    mission->GetState().injuredDelivered = true;
    achievements.popupShown = false;
    return mission;
  }
  EPerson* Person(const char* name) const {
    for (auto* node = scene_->mPersons.First(); node != nullptr; node = scene_->mPersons.Next(node)) {
      auto* person = ToPerson(node->mValue);
      // The case counts here, unlike in Vehicle(), so "PANIC02" has to be written as it was
      // created.
      if (person != nullptr && std::strcmp(person->GetName().GetText(), name) == 0) return person;
    }
    return nullptr;
  }
  EVehicle* Vehicle(const char* name) const {
    for (auto* node = scene_->mVehicles.First(); node != nullptr; node = scene_->mVehicles.Next(node)) {
      auto* vehicle = ToVehicle(node->mValue);
      if (vehicle != nullptr && BLAnsiCompareNoCase(vehicle->GetName().GetText(), name) == 0) return vehicle;
    }
    return nullptr;
  }
};

TEST_F(Mission01ScenesTest, TheCrossingWaitsForAFreeMomentThenRunsItsStatesToTheEnd) {
  EMission01* mission = StartAtTheCrossing();
  ASSERT_NE(mission, nullptr);
  EMission01::State& s = mission->GetState();
  for (int i = 0; i < 6; ++i) {
    // Different values for each step (holds of 1 to 6 s, moves of 10 to 15 s) reveal a wrong
    // index: the hold of state 5 uses entry 2 and must last 3 s.
    s.crossDurations[i] = 1.0f + static_cast<float>(i);
    s.crossTransitionTimes[i] = 10.0f + static_cast<float>(i);
  }
  // Another cut-scene, the popup or an unfinished step: nothing changes.
  s.cutsceneState = EMission01::kSceneExplosionMoving;
  EXPECT_FALSE(mission->TryStartCrossing());
  s.cutsceneState = EMission01::kSceneNone;
  achievements.popupShown = true;
  EXPECT_FALSE(mission->TryStartCrossing());
  achievements.popupShown = false;
  s.injuredDelivered = false;
  EXPECT_FALSE(mission->TryStartCrossing());
  EXPECT_FALSE(s.crossingStarted);
  EXPECT_EQ(s.cutsceneState, 0);
  s.injuredDelivered = true;
  EXPECT_TRUE(frontEnd.cursor.empty());
  ASSERT_TRUE(mission->TryStartCrossing());
  EXPECT_TRUE(s.crossingStarted);
  EXPECT_EQ(s.cutsceneState, 3);
  EXPECT_EQ(frontEnd.cursor, std::vector<bool>{false}) << "the cursor goes away for the scene";
  EXPECT_FALSE(mission->TryStartCrossing()) << "the crossing runs once";
  // The start has queued the first camera move, and the refused second start has not added
  // another.
  EXPECT_EQ(scene_->mCameraMoves.GetCount(), 1);

  EPerson* victim = Person("tv_guy");
  EVehicle* enter = Vehicle("tv_car_enter");
  EVehicle* smash = Vehicle("tv_car_smash");
  ASSERT_NE(victim, nullptr);
  ASSERT_NE(enter, nullptr);
  ASSERT_NE(smash, nullptr);
  // The check runs after the camera has arrived for this state and before its hold expires, so it
  // sees what the arrival itself has changed.
  struct Row {
    int32_t state;
    std::function<void()> arrivalCheck;
  };
  const std::vector<Row> rows = {
      {3, [] {}},
      {4, [] {}},
      {5, [&] { EXPECT_EQ(victim->mEscapePath, BLWString(u"tv_guy")) << "he walks his path"; }},
      {6, [] {}},
      {7,
       [&] {
         // The crash happens at this arrival: the driving car gives way to the smashed one, and
         // the victim is hurt, hidden and tied to the still hidden slice car, where the jaws of
         // life will find him later. The dust and swap timers start here too.
         EXPECT_TRUE(enter->IsHidden());
         EXPECT_FALSE(smash->IsHidden());
         EXPECT_GE(victim->GetInjuryState(), 1);
         EXPECT_TRUE(victim->IsHidden()) << "trapped inside the wreck";
         EXPECT_EQ(enter->GetPassengerCount(), 0);
         EXPECT_EQ(slice->mEnclosedPerson, BLWString(u"tv_guy"));
         EXPECT_TRUE(slice->HasFlag(OF_FLAG_0));
         EXPECT_EQ(slice->FindLinkedObjectInScene(), victim) << "the wreck holds him";
         EXPECT_TRUE(mission->GetTimers().IsRunning(EMission01::kTimerDust));
         EXPECT_TRUE(mission->GetTimers().IsRunning(EMission01::kTimerReplaceCar));
       }},
      {8, [] {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("state " + std::to_string(row.state));
    ASSERT_EQ(s.cutsceneState, row.state);
    // State 3 holds on "cutscene_cross_1" with duration 0, and state 8 on "cutscene_cross_6" with
    // duration 5. The timer must not run before the arrival, or the hold would be used up while
    // the camera still moves.
    const std::string hold = "cutscene_cross_" + std::to_string(row.state - 2);
    EXPECT_FALSE(mission->GetTimers().IsRunning(hold.c_str()));
    mission->OnCameraMoveFinished();
    row.arrivalCheck();
    EXPECT_TRUE(mission->GetTimers().IsRunning(hold.c_str()));
    // Adding 0 reads the timer's time without changing it.
    EXPECT_FLOAT_EQ(mission->GetTimers().AddTime(hold.c_str(), 0.0f), s.crossDurations[row.state - 3]);
    EXPECT_EQ(s.cutsceneState, row.state) << "the hold keeps the state";
    // Set back to 0 before each expiry, so the 0.5 can be pinned to the end of state 6 and does
    // not carry over into the next rows.
    zq_musiclevel.SetFloat(0.0f);
    mission->OnTimer(hold.c_str(), s.crossDurations[row.state - 3]);
    EXPECT_FLOAT_EQ(zq_musiclevel.GetFloat(), row.state == 6 ? 0.5f : 0.0f) << "music 0.5 at the fourth expiry";
    // The hold of state 8 is the last one and leads back to state 0, which is checked after the
    // loop.
    if (row.state < 8) {
      EXPECT_EQ(s.cutsceneState, row.state + 1);
    }
  }
  EXPECT_EQ(s.cutsceneState, 0);
  EXPECT_TRUE(s.crossingEnded);
  EXPECT_EQ(frontEnd.cursor, (std::vector<bool>{false, true})) << "and comes back at its end";
  // The blocker must be gone from the scene when the crossing is over.
  EXPECT_EQ(scene_->FindVirtualObjectByName("squadblocker"), nullptr);
  // The wreck swap.
  mission->OnTimer(EMission01::kTimerReplaceCar, s.carReplaceTime);
  EXPECT_TRUE(smash->IsHidden());
  EXPECT_FALSE(slice->IsHidden());
  EXPECT_FLOAT_EQ(slice->mPosition.x, 120.0f);
  EXPECT_TRUE(s.carReplaced);
  // The end's hint: the jaws of life step.
  TakeHints();
  EXPECT_TRUE(mission->OnCutsceneEnd());
  EXPECT_EQ(TakeHints(), (std::vector<std::string>{"HINT_M01_TUTORIAL_09"}));
  EXPECT_FALSE(s.crossingEnded);
}

TEST_F(Mission01ScenesTest, MissingCrashObjectsOrCameraPointsSkipTheirStepsAndTheSceneStillEnds) {
  BuildCrossing(false);
  EMission01* mission = StartInObjectivesPhase();
  ASSERT_NE(mission, nullptr);
  EMission01::State& s = mission->GetState();
  s.fireOut = true;
  s.injuredDelivered = true;
  achievements.popupShown = false;
  // No camera points: each move arrives at once.
  ASSERT_TRUE(mission->TryStartCrossing());
  EXPECT_EQ(s.cutsceneState, 3);
  for (int32_t state = 3; state <= 8; ++state) {
    // No camera arrival is reported in this loop: without camera points each move ends at once and
    // its hold is already running. Firing the six holds is enough to bring the scene to its end.
    const std::string hold = "cutscene_cross_" + std::to_string(state - 2);
    EXPECT_TRUE(mission->GetTimers().IsRunning(hold.c_str())) << hold;
    mission->OnTimer(hold.c_str(), 1.0f);
  }
  EXPECT_EQ(s.cutsceneState, 0);
  EXPECT_TRUE(s.crossingEnded);
  EXPECT_FALSE(slice->HasFlag(OF_FLAG_0)) << "no victim, nobody trapped";
  // The bystanders' panic hangs on the dust timer and not on the victim, so it starts without him
  // too.
  mission->OnTimer(EMission01::kTimerDust, 3.0f);
  EXPECT_TRUE(s.panicStarted);
}

TEST_F(Mission01ScenesTest, PanicPersonsTurnWaitAndEachFleesAlongItsOwnPath) {
  EMission01* mission = StartAtTheCrossing();
  ASSERT_NE(mission, nullptr);
  EPerson* calm = Person("panic01");
  EPerson* busy = Person("PANIC02");
  ASSERT_NE(calm, nullptr);
  ASSERT_NE(busy, nullptr);
  auto* work = busy->PushAction<EActionWait>(APM_REPLACE, 30.0f);
  ASSERT_NE(work, nullptr);
  // An action that cannot be interrupted makes this person busy, which is what separates him from
  // the calm one in the checks below.
  work->SetInterruptible(false);
  mission->OnTimer(EMission01::kTimerDust, 3.0f);
  EMission01::State& s = mission->GetState();
  EXPECT_TRUE(s.panicStarted);
  EXPECT_TRUE(calm->GetActionList().GetCount() >= 2);
  EXPECT_TRUE(calm->HasAction("EActionTurnTo")) << "a free person turns to the wreck";
  EXPECT_TRUE(calm->HasAction("EActionWait"));
  EXPECT_FALSE(busy->HasAction("EActionTurnTo")) << "a busy person does not turn";
  // The two actions are his own work and the wait put behind it.
  EXPECT_EQ(busy->GetActionList().GetCount(), 2) << "but waits after its action";
  // The wait's end of somebody else does nothing.
  End(mission, "EActionWait", Info(firefighter));
  EXPECT_FALSE(s.panicEscapePending);
  // One panic person's finished wait is enough for the whole group. The callback just sets the
  // flag, and the next tick hands out the escape paths, each named after its person, and clears
  // the waits, even the busy person's 30 s one.
  End(mission, "EActionWait", Info(calm));
  EXPECT_TRUE(s.panicEscapePending);
  EXPECT_EQ(Ticks(1), 1);
  EXPECT_FALSE(s.panicEscapePending);
  EXPECT_EQ(calm->mEscapePath, BLWString(u"panic01"));
  EXPECT_EQ(busy->mEscapePath, BLWString(u"PANIC02"));
  EXPECT_FALSE(busy->HasAction("EActionWait")) << "the escape clears the waits";
}

TEST_F(Mission01ScenesTest, TheBurningCarExplodesOnlyWhenTheExplosionCameraHasArrived) {
  EMission01* mission = StartAtTheCrossing();
  ASSERT_NE(mission, nullptr);
  EMission01::State& s = mission->GetState();
  // The shared start has put the fire out; the explosion needs a car that still burns.
  s.fireOut = false;
  EXPECT_TRUE(mission->IsExplosionAllowed(engine)) << "other objects explode as ever";
  // The first request is refused but starts the scene: state 9 while the camera travels and state
  // 10 once it has arrived. The mission then blows the car up itself, so later requests have to
  // stay refused or the car would explode twice.
  EXPECT_FALSE(mission->IsExplosionAllowed(burning));
  EXPECT_TRUE(s.explosionStarted);
  EXPECT_EQ(s.cutsceneState, 9);
  EXPECT_EQ(scene_->mCameraMoves.GetCount(), 1);
  EXPECT_EQ(frontEnd.cursor, std::vector<bool>{false}) << "no cursor during the scene";
  EXPECT_FALSE(mission->IsExplosionAllowed(burning)) << "refused while the camera moves";
  EXPECT_EQ(scene_->mCameraMoves.GetCount(), 1) << "and started once";
  mission->OnCameraMoveFinished();
  EXPECT_EQ(s.cutsceneState, 10);
  EXPECT_TRUE(burning->IsWrecked()) << "the mission blew it up";
  EXPECT_TRUE(mission->GetTimers().IsRunning(EMission01::kTimerExplosion));
  EXPECT_TRUE(mission->GetTimers().IsRunning(EMission01::kTimerFail)) << "the burnt-out car fails the mission";
  EXPECT_EQ(mission->UpdateObjectives(), 0) << "no result during the scene";
  // The scene ends with this timer. Until then a result is held back, although the fail timer is
  // already running.
  mission->OnTimer(EMission01::kTimerExplosion, s.explosionTime);
  EXPECT_EQ(s.cutsceneState, 0);
  EXPECT_EQ(frontEnd.cursor, (std::vector<bool>{false, true})) << "the cursor is back";
  EXPECT_FALSE(mission->IsExplosionAllowed(burning)) << "refused afterwards";
  EXPECT_EQ(s.cutsceneState, 0) << "without a second scene";
}

TEST_F(Mission01ScenesTest, WeatherFadesFallLinearlyEndAtZeroAndADurationOfZeroLeavesTheEffect) {
  BuildCrossing();
  scene_->mRain = std::make_unique<EWeatherRain>();
  // The effects and their intensities have to exist before Start(), which takes them as the
  // starting values of the fades: 0.8 for the rain, 0 for the storm and 0.6 for the lightning.
  scene_->mRain->SetIntensity(0.8f);
  scene_->mStorm = std::make_unique<EWeatherSandStorm>();
  scene_->mStorm->SetIntensity(0.0f);
  scene_->mFlash = std::make_unique<EWeatherLightning>();
  scene_->mFlash->SetIntensity(0.6f);
  EMission01* mission = Start();
  ASSERT_NE(mission, nullptr);
  EMission01::State& s = mission->GetState();
  // Set after the start, which fills in the default durations. A fade of no length must end
  // without dividing by it and without touching its effect.
  s.fades[2].duration = 0.0f;
  EXPECT_EQ(Ticks(1), 1);
  EXPECT_TRUE(s.fades[1].done) << "a storm starting at 0 ends at the first tick";
  EXPECT_TRUE(s.fades[2].done) << "a duration of 0 ends at once";
  EXPECT_FLOAT_EQ(scene_->mFlash->GetIntensity(), 0.6f) << "and leaves the effect as it is";
  EXPECT_FALSE(s.fades[0].done);
  // Half way: half the intensity.
  EXPECT_EQ(Ticks(899), 899);
  EXPECT_NEAR(scene_->mRain->GetIntensity(), 0.4f, 0.01f);
  EXPECT_NEAR(s.fades[0].current, 0.4f, 0.01f);
  // 1801 ticks are 90.05 s, just past the full duration, so the fade has ended and the rain is at
  // exactly 0.
  EXPECT_EQ(Ticks(901), 901);
  EXPECT_TRUE(s.fades[0].done);
  EXPECT_FLOAT_EQ(scene_->mRain->GetIntensity(), 0.0f);
  // A value set from outside after the end must stay; a fade that still wrote each tick would pull
  // it back to 0.
  scene_->mRain->SetIntensity(0.5f);
  EXPECT_EQ(Ticks(5), 5);
  EXPECT_FLOAT_EQ(scene_->mRain->GetIntensity(), 0.5f) << "an ended fade stops";
  // A division of zero by a zero duration would give NaN, which compares false with everything and
  // could slip through other checks, so it is looked for in each fade.
  for (const EMission01::Fade& fade : s.fades) {
    EXPECT_FALSE(std::isnan(fade.current));
    EXPECT_FALSE(std::isnan(fade.elapsed));
  }
}

}  // namespace
