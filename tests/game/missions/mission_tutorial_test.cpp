// The tutorial mission in the running game session over a small map made in code: its set-up of
// the map's units, the camera lessons' checks and the yaw turn of the zoom lesson, the marker
// pulse, the repeat hints, the timer names, the finish step and the save data.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/devices.h"
#include "baselib/filesystem.h"
#include "baselib/rand15.h"
#include "game/actions/action.h"
#include "game/actions/anim_actions.h"
#include "game/actions/boarding_actions.h"
#include "game/actions/crane_actions.h"
#include "game/actions/firearm_actions.h"
#include "game/actions/fly_to.h"
#include "game/actions/small_actions.h"
#include "game/actions/unloading_actions.h"
#include "game/actions/visibility_actions.h"
#include "game/actors/liquid.h"
#include "game/actors/virtual_object.h"
#include "game/commands/command.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission_factory.h"
#include "game/mission_scripts/mission_scripts.h"
#include "game/mission_scripts/mission_tutorial.h"
#include "game/objects/generic_object_flags.h"
#include "game/objects/house.h"
#include "game/objects/person_prototype.h"
#include "game/objects/vehicle_prototype.h"
#include "game/persons/person.h"
#include "game/scene/camera_registry.h"
#include "game/scene/record_versions.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/session/command_panel.h"
#include "game/session/game.h"
#include "game/session/script_hud.h"
#include "game/session/multiplayer_front_end.h"
#include "game/vehicles/vehicle.h"
#include "tests/game/missions/mission_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_tree.h"

namespace missiontest {
namespace {

using Strings = std::vector<std::string>;

// Answers the mission's questions to the session from plain fields, so a test decides what time it
// is and whether the supervisor is speaking. Hints and messages go into separate lists as narrow
// strings, which lets a test compare them with literals and count repeats.
class TutorialSessionHost final : public SessionHost {
 public:
  // This is the clock that RunTicks moves on by 0.05 for each frame. Nothing here reads real time,
  // so a wait of 60 s in a test costs only 1200 updates.
  double GetTimerSeconds() const override { return seconds; }
  void ShowMissionResult(int result) override { results.push_back(result); }
  void PlaySupervisorHint(const BLWString& textId, const BLWString& voiceFile) override {
    (void)voiceFile;
    // Just the text id is kept. A hint with another voice file but the same text therefore counts
    // as a repetition of the same hint.
    hints.push_back(textId.ToNarrow().GetText());
  }
  void QueueSupervisorMessage(const BLWString& name) override { messages.push_back(name.ToNarrow().GetText()); }
  // While this answers true, a repeat hint that falls due must stay silent. The repeat-hint tests
  // switch it on and off in the middle of a run.
  bool IsSupervisorHintPlaying() const override { return talking; }
  double seconds = 10.0;
  bool talking = false;
  std::vector<int> results;
  Strings hints;
  Strings messages;
};

// Records the lesson HUD calls; the notice answers as set.
class TutorialHud final : public ScriptHud {
 public:
  void OpenLessonWindow(LessonWindow window, float seconds) override {
    // Each call becomes one string, so a single list keeps the order across different kinds of
    // call. std::to_string writes a float with six decimals: window 2 for 2.5 seconds reads
    // "open:2:2.500000".
    calls.push_back("open:" + std::to_string(window) + ":" + std::to_string(seconds));
  }
  void SetLessonWindowButtonAwake(LessonWindow window, const char* button, bool awake) override {
    // The window number stands between the state and the button name, for example
    // "sleep:2:btnOpen", which the timer-name test looks for literally. Changing this format means
    // changing that search too.
    calls.push_back(std::string(awake ? "wake:" : "sleep:") + std::to_string(window) + ":" + button);
  }
  void SetNavigatorButtonsEnabled(bool enabled) override { calls.push_back(enabled ? "nav:on" : "nav:off"); }
  // The mission picks up the answer in its tick, not through a callback. Setting `accepted`
  // therefore has an effect at the next RunTicks and not at once.
  bool GetTutorialNoticeResult() const override { return accepted; }
  void ShowTutorialNotice(const char* textId) override { calls.push_back(std::string("notice:") + textId); }
  bool accepted = false;
  Strings calls;
};

// Answers whether the player accepted the notice in the menu. The finish step reads it to choose
// between asking for the mission's end and staying in the session.
class TutorialFrontEnd final : public MultiplayerFrontEnd {
 public:
  bool IsMenuNoticeAccepted() const override { return accepted; }
  bool accepted = false;
};

// Puts the tutorial into a running session with recording hosts, and offers builders for the named
// units its set-up looks for. Units have to be added before Start, because the mission binds them
// by name while it starts; one that isn't there leaves its id at -1.
class TutorialMission : public MissionFixture {
 protected:
  void SetUp() override {
    // The base set-up comes first, so that the host, HUD and front end installed below are the
    // ones in force during the test.
    MissionFixture::SetUp();
    SetSessionHost(&session);
    SetScriptHud(&hud);
    SetMultiplayerFrontEnd(&frontEnd);
    EPerson::RegisterClass();
    EVehicle::RegisterClass();
    Liquid::RegisterClass();
    // Makes the tutorial known to the mission factory. Start depends on it, since it obtains the
    // mission through CreateMission and not through a constructor.
    RegisterMissionScripts();
  }
  void TearDown() override {
    // The session goes first, while the HUD, the front end and the session host are still
    // installed, so a mission that is destroyed with it can still reach them.
    game_.reset();
    // A null creator takes the tutorial's entry out of the factory again, so the registration
    // doesn't reach into the next test.
    RegisterMissionCreator(EMissionTutorial::kMissionNumber, nullptr);
    // The global pointers refer to members of this fixture and must be cleared before those
    // members are destroyed, or they would dangle.
    SetMultiplayerFrontEnd(nullptr);
    SetScriptHud(nullptr);
    MissionFixture::TearDown();
  }

  // Builds a vehicle from a prototype of its own, so seats and commands can differ from one
  // vehicle to the next. The scene receives the actor; the returned pointer is for the test to
  // look at and not to delete.
  EVehicle* AddVehicle(const char* name, int32_t passengers = 0, std::vector<const char*> commands = {}) {
    auto prototype = std::make_unique<VehiclePrototype>(BLWString(u"Vehicles"), BLWString(u"test"),
                                                        BLWString(u"test.zqp"));
    prototype->mNumPassengers = passengers;
    auto* vehicle = static_cast<EVehicle*>(scene_->AddActor(new EVehicle(prototype.get()), false));
    vehicle->SetName(BLString(name).ToWide());
    for (const char* command : commands) {
      // A command must be in the registry before a unit gets it by name. The look-up first keeps a
      // name used by several vehicles, such as "MoveTo", from being registered twice.
      if (ECommandRegistry::Find(command) == nullptr) registeredCommands.push_back(std::make_unique<ECommand>(command));
      vehicle->AddCommand(command, true);
    }
    vehicle->mPosition = {100.0f, 200.0f, 0.0f};
    // The vehicle was constructed with the raw address of this prototype. Moving the unique_ptr
    // hands over ownership without moving the object, so that address stays valid for as long as
    // the fixture lives.
    vehiclePrototypes.push_back(std::move(prototype));
    return vehicle;
  }
  EPerson* AddPerson(const char* name) {
    auto prototype =
        std::make_unique<PersonPrototype>(BLWString(u"Persons"), BLWString(u"test"), BLWString(u"test.zqp"));
    // Ordinary persons here have role 1. The set-up test makes its doctor from a prototype with
    // role 2, and the doctor's special treatment there depends on that difference.
    prototype->mRole = 1;
    auto* person = static_cast<EPerson*>(scene_->AddActor(new EPerson(prototype.get()), false));
    person->SetName(BLString(name).ToWide());
    personPrototypes.push_back(std::move(prototype));
    return person;
  }
  // May return null when the scene creates no liquid, so callers assert on the result before they
  // use it.
  Liquid* AddLiquid(const char* name) {
    auto* liquid = static_cast<Liquid*>(scene_->CreateLiquid());
    if (liquid != nullptr) liquid->SetName(BLString(name).ToWide());
    return liquid;
  }
  // The tutorial made by the factory as the session's running mission, started.
  EMissionTutorial* Start() {
    // The factory call also makes the mission the session's current one, and the session owns it.
    // A second Start in the same test replaces the first mission, and pointers to the earlier one
    // must not be used afterwards.
    auto* mission = static_cast<EMissionTutorial*>(CreateMission(EMissionTutorial::kMissionNumber));
    // An EXPECT and not an ASSERT, because gtest's ASSERT macros return without a value and so
    // can't stand in a function that returns a pointer. That is why the call below is guarded
    // against null.
    EXPECT_NE(mission, nullptr);
    EXPECT_EQ(game_->GetMission(), mission);
    if (mission != nullptr) mission->StartMission();
    return mission;
  }
  // Simulation ticks on the tutorial's session clock (one 1/20 s frame each).
  int RunTicks(int ticks) {
    const int32_t before = game_->GetTickCount();
    game_->SetTickTime(0.0f);
    // One update runs before the clock is moved. From there on each update in the loop sees
    // exactly 0.05 s more than the one before it, whatever happened to the clock between two
    // calls.
    game_->Update(true);
    for (int i = 0; i < ticks; ++i) {
      session.seconds += 0.05;
      game_->Update(true);
    }
    // Measured with the session's own tick counter and not taken from `ticks`, so the result says
    // how many ticks were really simulated.
    return game_->GetTickCount() - before;
  }
  ESceneCamera& Camera() { return *scene_->mCamera; }
  void PlaceCamera(float x, float y, float z, float yaw) {
    Camera().SetPosition(x, y, z);
    Camera().SetOrientation(yaw, 45.0f, 0.0f);
  }
  // Seconds of simulation ticks.
  void RunSeconds(float seconds) { RunTicks(static_cast<int>(seconds * 20.0f + 0.5f)); }
  int Count(const Strings& list, const std::string& text) {
    // Compares whole entries. "SUPERV_TUTORIAL_13" would not count "SUPERV_TUTORIAL_13B".
    return static_cast<int>(std::count(list.begin(), list.end(), text));
  }
  // The mission after its intro flight (the first tick starts it, its end is step 1 of the
  // cut-scenes).
  EMissionTutorial* StartAfterIntro() {
    EMissionTutorial* mission = Start();
    RunTicks(1);
    EXPECT_TRUE(mission->IsIntroStarted());
    EXPECT_EQ(mission->GetCutsceneStep(), 1);
    // Called directly, so the test need not wait for the camera to fly its whole way. The step
    // must be 1 at this point: at step 0 the same call does nothing.
    mission->OnCameraMoveFinished();
    EXPECT_EQ(mission->GetCutsceneStep(), 0);
    EXPECT_TRUE(mission->GetTimers().IsRunning("Timer_SMAICTF"));
    EXPECT_FALSE(mission->GetCameraController()->IsActive());
    return mission;
  }
  // The mission with the camera-move lesson running (the first timer fired by its name).
  EMissionTutorial* StartMoveLesson() {
    EMissionTutorial* mission = StartAfterIntro();
    // The camera is placed before the timer fires, because the lesson remembers where the camera
    // stands when it begins. The lesson tests measure from these values: 1000 and 2000 for the
    // move, height 1500 for the zoom, yaw 180 for the rotation.
    PlaceCamera(1000.0f, 2000.0f, 1500.0f, 180.0f);
    mission->OnTimer("Timer_O02", 20.0f);
    return mission;
  }

  // Declared ahead of the commands, so it is constructed before them and destroyed after them:
  // members are destroyed in reverse order of declaration.
  ECommandRegistry commandRegistry;
  std::vector<std::unique_ptr<ECommand>> registeredCommands;
  TutorialSessionHost session;
  TutorialHud hud;
  TutorialFrontEnd frontEnd;
  // Owns what the vehicles refer to by raw pointer. An entry must not be dropped while its vehicle
  // is still in the scene; the same holds for the persons' prototypes below.
  std::vector<std::unique_ptr<VehiclePrototype>> vehiclePrototypes;
  std::vector<std::unique_ptr<PersonPrototype>> personPrototypes;
};

// The lesson triggers: a unit acting, with the action's target id in its first slot.
EActionInfo ActionInfo(EGenericObject* owner, int32_t target, int32_t second = 0, int32_t third = 0) {
  EActionInfo info;
  info.owner = owner;
  // The numbered slots begin at 1. Tests pass -1 here for an action without a target object, such
  // as a flight to a point on the ground.
  info.SetInt(1, target);
  info.SetInt(2, second);
  info.SetInt(3, third);
  return info;
}

// Adds the units the lessons react to: firefighters, houses and markers with a box. Most of its
// tests call the mission's hooks directly instead of running ticks, so the units only do what the
// test says.
class TutorialTriggers : public TutorialMission {
 protected:
  // The commands the lessons give back or add, known as in the game.
  void SetUp() override {
    TutorialMission::SetUp();
    for (const char* command : {"EmptyCar", "MoveTo"}) {
      // "EmptyCar" and "MoveTo" are given to units by the mission itself during the lessons. No
      // vehicle of the test need carry them, so nothing else would make sure that they are
      // registered.
      if (ECommandRegistry::Find(command) == nullptr) registeredCommands.push_back(std::make_unique<ECommand>(command));
    }
  }
  // A player's firefighter (it has the firefighter's commands).
  EPerson* AddFirefighter(const char* name) {
    EPerson* person = AddPerson(name);
    for (const char* command : {"Extinguish", "GetShears"}) {
      if (ECommandRegistry::Find(command) == nullptr) registeredCommands.push_back(std::make_unique<ECommand>(command));
      person->AddCommand(command, true);
    }
    // Selectable stands for belonging to the player. Start takes persons outside a vehicle away
    // from the player again, so a firefighter added before Start loses this flag unless the test
    // sets it once more.
    person->mSelectable = true;
    return person;
  }
  EGenericObject* AddHouse(const char* name) {
    EHouse::RegisterClass();
    auto* house = static_cast<EGenericObject*>(scene_->AddActor(new EHouse(), false));
    house->SetName(BLString(name).ToWide());
    return house;
  }
  // Takes the bare number and pads it to two digits, so 5 asks for "TUT_OBJECTIVE_05".
  bool Solved(EMissionTutorial* mission, int number) {
    char id[32];
    std::snprintf(id, sizeof(id), "TUT_OBJECTIVE_%02d", number);
    return mission->GetObjectives().IsSolved(id);
  }
  bool Added(EMissionTutorial* mission, int number) {
    char id[32];
    std::snprintf(id, sizeof(id), "TUT_OBJECTIVE_%02d", number);
    // True as soon as the objective is in the list, solved or not. A step that opens the next
    // objective is checked with this and not with Solved.
    return mission->GetObjectives().Find(id) != nullptr;
  }
  Liquid* AddMarker(const char* name, float x, float y) {
    Liquid* marker = AddLiquid(name);
    // The box reaches 10 units to each side, which puts its middle exactly at (x, y). The distance
    // tests for the landing and for the casualty count from that point.
    if (marker != nullptr) marker->SetBox({x - 10.0f, y - 10.0f, 0.0f}, {x + 10.0f, y + 10.0f, 0.0f});
    return marker;
  }
};

// The selection hook does two things in one call: it answers whether the unit may be selected and
// it moves the lesson on. The test selects, deselects and selects again, to show that objective 12
// follows the selection until the landing and is fixed afterwards.
TEST_F(TutorialTriggers, SelectingTheLessonHeliSolvesItsObjectiveAndDeselectingBeforeTheLandingUnsolvesIt) {
  EVehicle* heli = AddVehicle("Street_Heli");
  EMissionTutorial* mission = Start();
  ASSERT_NE(mission, nullptr);
  // A selection of nothing is allowed and needs no lesson to be running.
  EXPECT_TRUE(mission->IsSelectionAllowed(nullptr));
  mission->OnLessonHeliArrived();
  EXPECT_TRUE(mission->IsSelectionAllowed(heli));
  EXPECT_TRUE(Solved(mission, 12));
  EXPECT_TRUE(Added(mission, 13));
  EXPECT_TRUE(mission->GetProgress(EMissionTutorial::kHeliSelected));
  EXPECT_TRUE(mission->GetTimers().IsRunning("Timer_RepeatHint18"));
  // The deselection is granted, but it takes the solved mark back, because the helicopter has not
  // landed yet.
  EXPECT_TRUE(mission->IsDeselectionAllowed(heli, 0));
  EXPECT_FALSE(Solved(mission, 12));
  EXPECT_TRUE(mission->IsSelectionAllowed(heli));
  EXPECT_TRUE(Solved(mission, 12));
  // The helicopter was selected twice by now. The hint belongs to the first selection, so
  // selecting again solves the objective without repeating it.
  EXPECT_EQ(Count(session.hints, "SUPERV_TUTORIAL_18"), 1);
  // Once landed, a deselection leaves the objective solved.
  mission->OnLessonHeliLanded();
  EXPECT_TRUE(mission->IsDeselectionAllowed(heli, 0));
  EXPECT_TRUE(Solved(mission, 12));
}

// Selecting the fire engine after its arrival solves objective 5 and opens 6. The firefighter is
// selected while his own lesson isn't running, so his selection must leave the hose lesson
// unstarted.
TEST_F(TutorialTriggers, SelectingTheFireEngineAndAFirefighterAdvancesTheirLessonsOnce) {
  EVehicle* fireCar = AddVehicle("Fire_Car");
  EPerson* firefighter = AddFirefighter("ff");
  EMissionTutorial* mission = Start();
  ASSERT_NE(mission, nullptr);
  mission->OnFireEngineArrived();
  EXPECT_TRUE(mission->IsSelectionAllowed(fireCar));
  EXPECT_TRUE(Solved(mission, 5));
  EXPECT_TRUE(Added(mission, 6));
  // Outside the firefighter lesson a selection only switches the highlight off.
  firefighter->SetTutorialHighlight(true);
  EXPECT_TRUE(mission->IsSelectionAllowed(firefighter));
  EXPECT_FALSE(mission->GetProgress(EMissionTutorial::kHoseLessonStarted));
  EXPECT_FALSE(mission->IsHoseOffered());
}

// Walks through the command rules in two states, before and after the burning house is first
// extinguished, and then checks which commands are offered at all. Allowed and offered are
// separate questions: the first judges a command with its target, the second depends on the unit
// alone.
TEST_F(TutorialTriggers, CommandRulesFollowTheLessons) {
  EVehicle* heli = AddVehicle("Street_Heli");
  EVehicle* fireCar = AddVehicle("Fire_Car");
  EGenericObject* burningHouse = AddHouse("Fire_House_Burning");
  EGenericObject* coolable = AddHouse("Fire_House_Coolable");
  EPerson* other = AddPerson("other");
  EPerson* player = AddFirefighter("player_ff");
  EPerson* scripted = AddFirefighter("scripted_ff");
  // A unit without the player's flag is driven by the script. It may extinguish any target before
  // the lock, which its row with the target `other` shows.
  scripted->mSelectable = false;
  EPerson* gloved = AddFirefighter("gloved");
  gloved->SetEquipment(EQUIP_GLOVES);
  EPerson* hose = AddFirefighter("hose");
  hose->SetEquipment(EQUIP_FIREHOSE);
  EPerson* civilian = AddPerson("civilian");
  EMissionTutorial* mission = Start();
  ASSERT_NE(mission, nullptr);
  // Start has taken the persons from the player, so the flag is set again. Otherwise this
  // firefighter would be judged like the scripted one, and the refused rows would not test the
  // player's rules.
  player->mSelectable = true;
  struct Row {
    const char* command;
    EGenericObject* unit;
    EGenericObject* target;
    bool allowed;
  };
  // The spellings "cool" and "EXTINGUISH" are deliberate. A command without a rule, such as
  // "MoveTo", is allowed, so a comparison that minded the case would let both through and these
  // rows would fail.
  const Row before[] = {
      {"Cool", player, coolable, true},          {"cool", player, burningHouse, false},
      {"Lift", gloved, other, true},             {"Lift", hose, other, false},
      {"Lift", civilian, other, true},           {"Extinguish", player, burningHouse, true},
      {"EXTINGUISH", player, other, false},      {"Extinguish", scripted, other, true},
      {"Extinguish", nullptr, other, false},     {"FlyToLanding", fireCar, nullptr, false},
      {"FlyToLanding", heli, nullptr, true},     {"MoveTo", player, other, true},
  };
  for (const Row& row : before)
    EXPECT_EQ(mission->IsCommandAllowed(row.command, row.unit, row.target), row.allowed) << row.command;
  // The first extinguishing of the burning house locks "Extinguish" for everyone.
  player->SetControllable(true, false);
  // The lock is triggered by the start of the action on the burning house, not by the permission
  // check: the rows above asked for the same command and locked nothing.
  EActionInfo info = ActionInfo(player, burningHouse->GetId());
  EXPECT_EQ(mission->OnActionStart("EActionExtinguish", &info), 0);
  EXPECT_TRUE(mission->GetTimers().IsRunning("GTNTAFHBTETBH"));
  EXPECT_FALSE(player->mSelectable);
  // Both targets are tried with both units. The scripted firefighter could extinguish `other` a
  // moment ago and is refused now, so the lock goes beyond the player and beyond the burning
  // house.
  for (EGenericObject* target : {burningHouse, static_cast<EGenericObject*>(other)}) {
    EXPECT_FALSE(mission->IsCommandAllowed("Extinguish", scripted, target));
    EXPECT_FALSE(mission->IsCommandAllowed("Extinguish", player, target));
  }
  // Offered commands: persons by the lesson switches, vehicles everything.
  struct Offer {
    const char* command;
    EGenericObject* unit;
    bool offered;
  };
  // "GetExtinguisher" stands here twice: a person isn't offered it while the lesson keeps it
  // switched off, but the fire engine is. The lower-case "getgloves" checks that names match in
  // any case, and without a unit not even "MoveTo" is offered.
  const Offer offers[] = {{"GetFirehose", player, false}, {"GetShears", player, false},
                          {"GetExtinguisher", player, false}, {"GetJumppad", player, false},
                          {"GetChainsaw", player, false}, {"getgloves", player, false},
                          {"MoveTo", player, true}, {"GetExtinguisher", fireCar, true},
                          {"MoveTo", nullptr, false}};
  for (const Offer& row : offers)
    EXPECT_EQ(mission->IsCommandOffered(row.command, row.unit), row.offered) << row.command;
}

// Together with the command table above this covers three cases: with no landing object on the map
// the flight is allowed, with a landing that has no polygon it is refused, and with a polygon the
// target point decides.
TEST_F(TutorialTriggers, FlyToLandingFollowsTheLandingPolygon) {
  EVehicle* heli = AddVehicle("Street_Heli");
  VirtualObject::RegisterClass();
  auto* landing = static_cast<VirtualObject*>(scene_->CreateVirtualObject());
  ASSERT_NE(landing, nullptr);
  landing->SetName(BLWString(u"player_heli_landing"));
  EMissionTutorial* mission = Start();
  ASSERT_NE(mission, nullptr);
  // The hook receives no position. It reads the target point from the command panel, so that point
  // has to be set before each question.
  game_->GetCommandPanel().SetTargetPosition(eng::Vec4{50.0f, 50.0f, 0.0f, 1.0f});
  EXPECT_FALSE(mission->IsCommandAllowed("FlyToLanding", heli, nullptr)) << "a landing without a polygon refuses";
  Polygon square;
  square.AddPoint(0.0f, 0.0f, 0.0f, false);
  square.AddPoint(100.0f, 0.0f, 0.0f, false);
  square.AddPoint(100.0f, 100.0f, 0.0f, false);
  square.AddPoint(0.0f, 100.0f, 0.0f, false);
  landing->SetPolygon(square);
  ASSERT_NE(landing->GetPolygon(), nullptr);
  // The last two points lie on the left and right edges of the square. They are compared with the
  // polygon's own answer, so the rule for points on the border is left to Polygon and not fixed a
  // second time here.
  for (const eng::Vec4& point : {eng::Vec4{50.0f, 50.0f, 0.0f, 1.0f}, eng::Vec4{150.0f, 50.0f, 0.0f, 1.0f},
                                 eng::Vec4{0.0f, 50.0f, 0.0f, 1.0f}, eng::Vec4{100.0f, 50.0f, 0.0f, 1.0f}}) {
    game_->GetCommandPanel().SetTargetPosition(point);
    EXPECT_EQ(mission->IsCommandAllowed("FlyToLanding", heli, nullptr), landing->GetPolygon()->Contains(point.x, point.y))
        << point.x;
  }
  // These two expect literal answers. Without them the loop above would also pass if the polygon
  // gave the same answer for every point.
  game_->GetCommandPanel().SetTargetPosition(eng::Vec4{50.0f, 50.0f, 0.0f, 1.0f});
  EXPECT_TRUE(mission->IsCommandAllowed("FlyToLanding", heli, nullptr));
  game_->GetCommandPanel().SetTargetPosition(eng::Vec4{150.0f, 50.0f, 0.0f, 1.0f});
  EXPECT_FALSE(mission->IsCommandAllowed("FlyToLanding", heli, nullptr));
}

// The same action, a finished flight, means different things as the lesson goes on: first the
// arrival, then a landing that may miss, then the landing that counts, and after that nothing
// more.
TEST_F(TutorialTriggers, TheLandingCountsUpTo300UnitsFromTheMarkerAndMayBeRetried) {
  EVehicle* heli = AddVehicle("Street_Heli", 0, {"FlyTo", "FlyToLanding"});
  Liquid* marker = AddMarker("Heli_Landemarkierung", 1000.0f, 1000.0f);
  ASSERT_NE(marker, nullptr);
  EMissionTutorial* mission = Start();
  ASSERT_NE(mission, nullptr);
  EActionInfo info = ActionInfo(heli, -1);
  // The end of the approach flight makes it selectable.
  EXPECT_EQ(mission->OnActionEnd("EActionFlyTo", &info), 0);
  EXPECT_TRUE(mission->GetProgress(EMissionTutorial::kHeliArrived));
  EXPECT_TRUE(heli->mSelectable);
  // The selection is made for its side effect; its answer doesn't matter here. It brings the
  // lesson to the point where a landing is expected.
  mission->IsSelectionAllowed(heli);
  // 300.5 units beside the marker is just outside the limit, so the flight's end is ignored and
  // the lesson waits for another try.
  heli->mPosition = {1000.0f, 1000.0f + 300.5f, 0.0f};
  EXPECT_EQ(mission->OnActionEnd("EActionFlyTo", &info), 0);
  EXPECT_FALSE(mission->GetProgress(EMissionTutorial::kHeliLanded));
  // Exactly 300 units from the marker is accepted, so the limit itself still counts as landed.
  heli->mPosition = {1000.0f, 1000.0f, 300.0f};
  EXPECT_EQ(mission->OnActionEnd("EActionFlyTo", &info), 0);
  EXPECT_TRUE(mission->GetProgress(EMissionTutorial::kHeliLanded));
  EXPECT_TRUE(Solved(mission, 13));
  // The landing swaps the commands: the helicopter can no longer be sent to the landing place and
  // can be emptied instead, which is the next thing the lesson asks for.
  EXPECT_FALSE(heli->HasCommand("FlyToLanding"));
  EXPECT_TRUE(heli->HasCommand("EmptyCar"));
  EXPECT_EQ(Count(session.hints, "SUPERV_TUTORIAL_19"), 1);
  EXPECT_EQ(mission->OnActionEnd("EActionFlyTo", &info), 0);
  EXPECT_EQ(Count(session.hints, "SUPERV_TUTORIAL_19"), 1) << "a second landing does nothing";
}

TEST_F(TutorialTriggers, TheLastCrewMemberLeavingTheFireEngineStartsTheFireLesson) {
  // Starts with a meaningless entry to show that the hook replaces the list it receives and
  // doesn't append to it.
  std::vector<BLString> crew{BLString("X")};
  EVehicle* fireCar = AddVehicle("Fire_Car", 2);
  EVehicle* street = AddVehicle("Street_Fire_Department");
  EMissionTutorial* mission = Start();
  ASSERT_NE(mission, nullptr);
  mission->OnVehicleCreated(fireCar, crew);
  EXPECT_EQ(crew, (std::vector<BLString>{BLString("FIREFIGHTERMASK"), BLString("FIREFIGHTERMASK")}));
  mission->OnVehicleCreated(street, crew);
  // This vehicle was built with no passenger seats and still gets two entries, so the number of
  // crew names doesn't come from the seats of the prototype.
  EXPECT_EQ(crew, (std::vector<BLString>{BLString("FIREFIGHTER"), BLString("FIREFIGHTER")}));
  EPerson* first = AddFirefighter("first");
  EPerson* second = AddFirefighter("second");
  for (EPerson* person : {first, second}) {
    person->AddCommand("MoveTo", true);
    ASSERT_TRUE(fireCar->AddPassenger(person));
  }
  // The order inside the loop matters. The action starts while the person is still aboard and ends
  // once he is out. After the first one leaves, a passenger remains and "FFLC" stays off; after
  // the second the engine is empty and the timer starts.
  for (EPerson* person : {first, second}) {
    EActionInfo info = ActionInfo(person, fireCar->GetId());
    EXPECT_EQ(mission->OnActionStart("EActionLeaveCar", &info), 0);
    // Leaving takes the firefighter out of the player's hands: he can't be moved or selected, and
    // his resistance is raised to 999999, until the lesson gives him back.
    EXPECT_FALSE(person->HasCommand("MoveTo"));
    EXPECT_FALSE(person->mSelectable);
    EXPECT_FLOAT_EQ(person->mResistance[1], 999999.0f);
    ASSERT_TRUE(fireCar->RemovePassenger(person));
    EXPECT_EQ(mission->OnActionEnd("EActionLeaveCar", &info), 0);
    EXPECT_EQ(mission->GetTimers().IsRunning("FFLC"), person == second) << person->GetName().GetText();
  }
  // The crew list keeps the order in which they left, and each person stands in it once although
  // both the start and the end of his action were reported.
  EXPECT_EQ(mission->GetIdList(EMissionTutorial::kFireEngineCrew),
            (std::vector<int32_t>{first->GetId(), second->GetId()}));
}

TEST_F(TutorialTriggers, TheCasualtyCountsUnloadedWithin150UnitsAndAnEarlyTreatmentHintsOnce) {
  EVehicle* heli = AddVehicle("Street_Heli");
  EPerson* dummy = AddPerson("Street_Dummy");
  Liquid* marker = AddMarker("Street_Marker", 500.0f, 500.0f);
  ASSERT_NE(marker, nullptr);
  EPerson* carrier = AddFirefighter("carrier");
  EMissionTutorial* mission = Start();
  ASSERT_NE(mission, nullptr);
  (void)heli;
  // The lesson steps are run through by hand in their order, selected, landed, emptied, tool
  // taken, car cut open, so that lifting the casualty counts when it is reported below.
  mission->OnLessonHeliSelected();
  mission->OnLessonHeliLanded();
  mission->OnLessonHeliEmptied();
  mission->OnJawsTaken();
  mission->OnCarCutOpen();
  EActionInfo lift = ActionInfo(carrier, dummy->GetId());
  mission->OnActionEnd("EActionLiftPerson", &lift);
  ASSERT_TRUE(mission->GetProgress(EMissionTutorial::kCasualtyLifted));
  EXPECT_TRUE(carrier->HasCommand("MoveTo"));
  // A treatment before the unloading advances nothing.
  EActionInfo treat = ActionInfo(carrier, dummy->GetId());
  mission->OnActionStart("EActionTreatPerson", &treat);
  EXPECT_FALSE(mission->GetProgress(EMissionTutorial::kTreatmentStarted));
  EActionInfo unload = ActionInfo(carrier, dummy->GetId());
  // 150.5 units to the side is beyond the limit, and the street marker stays in use for a second
  // try.
  carrier->mPosition = {500.0f + 150.5f, 500.0f, 0.0f};
  mission->OnActionEnd("EActionUnloadPerson", &unload);
  EXPECT_FALSE(mission->GetProgress(EMissionTutorial::kCasualtyUnloaded)) << "too far";
  // Exactly 150 units to the side is accepted even at a height of 900, so only the horizontal
  // distance to the marker counts.
  carrier->mPosition = {500.0f + 150.0f, 500.0f, 900.0f};
  mission->OnActionEnd("EActionUnloadPerson", &unload);
  EXPECT_TRUE(mission->GetProgress(EMissionTutorial::kCasualtyUnloaded));
  // The marker has done its work, and its id goes back to -1, the value for an object that isn't
  // there.
  EXPECT_EQ(mission->GetObjectId(EMissionTutorial::kStreetMarker), -1);
  EXPECT_TRUE(Solved(mission, 19));
  // The treatment begun before the unloading ends now: its hint plays once.
  mission->OnActionEnd("EActionTreatPerson", &treat);
  mission->OnActionStart("EActionTreatPerson", &treat);
  mission->OnActionEnd("EActionTreatPerson", &treat);
  EXPECT_EQ(Count(session.hints, "SUPERV_TUTORIAL_25"), 1);
  mission->OnTreatmentProgress(dummy);
  EXPECT_TRUE(mission->GetProgress(EMissionTutorial::kTreatmentThreeQuarters));
}

// --- Set-up ------------------------------------------------------------------------------------

TEST_F(TutorialMission, TheSetUpBindsTheMapsUnitsAndTakesThemFromThePlayer) {
  // The two light commands and "MoveTo" are to be taken away by the set-up, while "Extinguish" is
  // there to show that the rest of the list is kept.
  EVehicle* fireCar = AddVehicle("Fire_Car", 0, {"LightOn", "LightOff", "MoveTo", "Extinguish"});
  EVehicle* streetHeli = AddVehicle("Street_Heli", 0, {"MoveTo", "FlyTo", "EmptyCar"});
  EVehicle* boat = AddVehicle("Zx_Large_Boat");
  EVehicle* plane = AddVehicle("Fire_Plane");
  plane->SetFunctionType(9);
  plane->Hide();
  // Capacities change and keep who sits inside.
  EVehicle* sek = AddVehicle("Heli_SEK_A", 2);
  EVehicle* tec = AddVehicle("Heli_Tec_Rescue1", 1);
  EVehicle* police = AddVehicle("Heli_Police", 1);
  EVehicle* policeCar = AddVehicle("Police_Car", 3);
  std::vector<EPerson*> seated;
  // The police car stands in the list twice and so receives two persons. That gives the police
  // crew count of 2 below and makes seated[3] the first of them.
  for (EVehicle* vehicle : {sek, tec, police, policeCar, policeCar}) {
    EPerson* person = AddPerson("seated");
    ASSERT_TRUE(vehicle->AddPassenger(person));
    seated.push_back(person);
  }
  // Shooters: one with both targets, one without its visible target.
  EPerson* shooter = AddPerson("SS1");
  EPerson* target = AddPerson("SS1_Target");
  EPerson* visible = AddPerson("SS1_Target_Visible");
  // "SP2" has a target but no visible one, so it must not appear in the shooter list. The list is
  // expected to hold just one record.
  AddPerson("SP2");
  AddPerson("SP2_Target");
  EPerson* walker = AddPerson("Zx_Diver");
  // A doctor (of the lesson helicopter's crew) idles for ever: no idle animation, and no patient
  // of his own choosing before the lesson hands him the casualty.
  if (ECommandRegistry::Find("Heal") == nullptr) registeredCommands.push_back(std::make_unique<ECommand>("Heal"));
  auto doctorPrototype =
      std::make_unique<PersonPrototype>(BLWString(u"Persons"), BLWString(u"doctor"), BLWString(u"doctor.zqp"));
  doctorPrototype->mRole = 2;
  doctorPrototype->mCommands.emplace_back("Heal");
  auto* doctor = static_cast<EPerson*>(scene_->AddActor(new EPerson(doctorPrototype.get()), false));
  personPrototypes.push_back(std::move(doctorPrototype));
  ASSERT_TRUE(doctor->IsDoctor());
  Liquid* landing = AddLiquid("Heli_Landemarkierung");
  ASSERT_NE(landing, nullptr);
  // Active and at level 0.8 before the start, so that the hidden state and the level of 0.5
  // checked at the end can only come from the set-up.
  landing->SetActive(true);
  landing->SetLevel(0.8f);

  ASSERT_NE(scene_->FindPersonByName("SS1_Target"), nullptr);
  EMissionTutorial* mission = Start();
  ASSERT_NE(mission, nullptr);
  // Every vehicle and every person outside a vehicle is the script's.
  for (EVehicle* vehicle : {fireCar, streetHeli, boat, plane, sek, tec, police, policeCar})
    EXPECT_FALSE(vehicle->mSelectable) << vehicle->GetName().GetText();
  EXPECT_FALSE(walker->mSelectable);
  // The doctor's clocks are set so far below zero that he doesn't reach his idle time within the
  // lesson. The walker's check after this shows that other persons keep their normal clock.
  EXPECT_EQ(doctor->mIdleClock, -999999.0f);
  EXPECT_EQ(doctor->mIdleTime, -999999.0f);
  EXPECT_NE(walker->mIdleTime, -999999.0f);
  EXPECT_FALSE(plane->IsHidden()) << "the fire plane is shown";
  struct CommandRow {
    EVehicle* vehicle;
    const char* command;
    bool kept;
  };
  // "EmptyCar" stays on the street helicopter although "MoveTo" and "FlyTo" go.
  for (const CommandRow& row : {CommandRow{fireCar, "LightOn", false}, CommandRow{fireCar, "LightOff", false},
                                CommandRow{fireCar, "MoveTo", false}, CommandRow{fireCar, "Extinguish", true},
                                CommandRow{streetHeli, "MoveTo", false}, CommandRow{streetHeli, "FlyTo", false},
                                CommandRow{streetHeli, "EmptyCar", true}})
    EXPECT_EQ(row.vehicle->HasCommand(row.command), row.kept) << row.vehicle->GetName().GetText() << " " << row.command;
  struct CapacityRow {
    EVehicle* vehicle;
    int32_t capacity;
    int32_t occupants;
  };
  for (const CapacityRow& row : {CapacityRow{sek, 8, 1}, CapacityRow{tec, 2, 1}, CapacityRow{police, 6, 1}}) {
    // The capacity is read as free seats plus taken ones. For the first row 2 seats become 8 with
    // one person aboard, so 7 free and 1 taken must add up to 8.
    EXPECT_EQ(row.vehicle->GetFreePassengerSeats() + row.vehicle->GetPassengerCount(), row.capacity)
        << row.vehicle->GetName().GetText();
    EXPECT_EQ(row.vehicle->GetPassengerCount(), row.occupants) << row.vehicle->GetName().GetText();
  }
  EXPECT_EQ(mission->GetPoliceCrewCount(), 2);
  EXPECT_FALSE(seated[3]->mSelectable) << "the police car's crew";
  EXPECT_EQ(mission->GetObjectId(EMissionTutorial::kFireCar), fireCar->GetId());
  EXPECT_EQ(mission->GetObjectId(EMissionTutorial::kStreetHeli), streetHeli->GetId());
  EXPECT_EQ(mission->GetHeliRecord(EMissionTutorial::kHeliSek).vehicle, sek->GetId());
  // The test adds no street car. The set-up must go on without it and leave the id at -1 instead
  // of failing.
  EXPECT_EQ(mission->GetObjectId(EMissionTutorial::kStreetCar), -1) << "absent objects keep -1";
  // The shooter record is shooter, visible target, target; none without a visible target.
  ASSERT_EQ(mission->GetShooters().size(), 1u);
  EXPECT_EQ(mission->GetShooters()[0].shooter, shooter->GetId());
  EXPECT_EQ(mission->GetShooters()[0].visibleTarget, visible->GetId());
  EXPECT_EQ(mission->GetShooters()[0].target, target->GetId());
  EXPECT_TRUE((visible->mFlags & OF_SHOOTABLE) != 0);
  // The marker is hidden at level 0.5; the input stays locked.
  EXPECT_FALSE(landing->IsActive());
  EXPECT_FLOAT_EQ(landing->GetLevel(), 0.5f);
  EXPECT_TRUE(mission->IsInputLocked());
  EXPECT_FALSE(Printed("?Tried to remove")) << "a command a unit lacks is no error";
}

TEST_F(TutorialMission, TuningKeysMissingFromTheFileStoreZeroAndNoFileKeepsTheDefaults) {
  {
    // No file system is mounted yet, so the mission finds no tuning file and each value must equal
    // its built-in default.
    EMissionTutorial* mission = Start();
    ASSERT_NE(mission, nullptr);
    for (int i = 0; i < EMissionTutorial::kTuningCount; ++i) {
      const auto which = static_cast<EMissionTutorial::Tuning>(i);
      EXPECT_FLOAT_EQ(mission->GetTuning(which), EMissionTutorial::TuningDefault(which))
          << EMissionTutorial::TuningKey(which);
    }
  }
  const std::filesystem::path folder = testsupport::MakeTempFolder("zun-tutorial");
  ASSERT_FALSE(folder.empty());
  const std::filesystem::path data = folder / "data";
  // The file names just one key. That separates two cases that look alike: without a file the
  // defaults hold, but with a file the keys it leaves out become 0.
  testsupport::WriteBytes(data / "specs" / "missions" / "tutorial.xml",
                          "<missioninfo><ObjectiveRotateCameraTime value=\"3.5\"/></missioninfo>");
  FSDeviceLocal device;
  FSDeviceBase base;
  ASSERT_TRUE(BLFileSystem::Mount(u"base:", testsupport::U16(data.string() + "/").c_str()));
  // A mission reads its tuning when it starts, so the new file needs a new mission. This one takes
  // the place of the one started above.
  EMissionTutorial* mission = Start();
  ASSERT_NE(mission, nullptr);
  EXPECT_FLOAT_EQ(mission->GetTuning(EMissionTutorial::kRotateCameraTime), 3.5f);
  EXPECT_FLOAT_EQ(mission->GetTuning(EMissionTutorial::kMoveCameraXYTime), 0.0f) << "a missing key stores 0";
  EXPECT_FLOAT_EQ(mission->GetTuning(EMissionTutorial::kFinalCutsceneTime), 0.0f);
  testsupport::RemoveTree(folder);
}

// --- Camera lessons ----------------------------------------------------------------------------
// The mission's own tick runs here without the session's frame, whose camera control would place
// the camera again before the lesson looks at it.


TEST_F(TutorialMission, TheCameraMoveLessonNeedsMoreThanTenUnitsInXOrY) {
  struct Row {
    float dx;
    float dy;
    bool solved;
  };
  // In the first row the camera moves 10 in X and 10 in Y, about 14.1 in a straight line, and the
  // lesson stays open. Each axis is judged by itself and must pass 10, not just reach it; the last
  // row shows that the direction doesn't matter.
  for (const Row& row : {Row{10.0f, 10.0f, false}, Row{10.5f, 0.0f, true}, Row{0.0f, 10.5f, true},
                         Row{-10.5f, 0.0f, true}}) {
    // Each row needs a lesson of its own, because a solved one switches its watch off and would
    // not look at the camera again.
    EMissionTutorial* mission = StartMoveLesson();
    ASSERT_TRUE(mission->IsMoveWatchOn());
    EXPECT_TRUE(mission->GetObjectives().IsSolved("TUT_OBJECTIVE_01"));
    Camera().SetPosition(1000.0f + row.dx, 2000.0f + row.dy, 1500.0f);
    mission->Tick();
    EXPECT_EQ(mission->GetObjectives().IsSolved("TUT_OBJECTIVE_02"), row.solved) << row.dx << " " << row.dy;
    EXPECT_EQ(mission->GetTimers().IsRunning("Timer_O03"), row.solved);
    // The watch ends with the solution. If it stayed on, later ticks would go on starting
    // "Timer_O03".
    EXPECT_EQ(mission->IsMoveWatchOn(), !row.solved);
  }
}

TEST_F(TutorialMission, TheRotationLessonStartsTheZoomLessonAfterMoreThanTenDegrees) {
  EMissionTutorial* mission = StartMoveLesson();
  mission->StartRotateLesson();
  ASSERT_TRUE(mission->IsRotateWatchOn());
  // The rotation lesson allows permission 2 and withdraws 0, which the move lesson had granted, so
  // the player can use only what is being taught.
  EXPECT_TRUE(game_->GetCameraPermission(2));
  EXPECT_FALSE(game_->GetCameraPermission(0));
  // The lesson began at yaw 180, so 190 is a turn of exactly 10 degrees and not enough. 190.5 is
  // the first value tried beyond the limit.
  Camera().SetOrientation(190.0f, 45.0f, 0.0f);
  mission->Tick();
  EXPECT_FALSE(mission->GetObjectives().IsSolved("TUT_OBJECTIVE_03")) << "exactly 10 degrees";
  Camera().SetOrientation(190.5f, 45.0f, 0.0f);
  mission->Tick();
  EXPECT_TRUE(mission->GetObjectives().IsSolved("TUT_OBJECTIVE_03"));
  EXPECT_TRUE(mission->GetTimers().IsRunning("Timer_O04"));
}

TEST_F(TutorialMission, TheZoomLessonTurnsTheCameraToYaw270AroundItsLookAtPoint) {
  struct Row {
    float yaw;
    float expected;  // after one tick
  };
  // 80 counts as 440: max(2 x 170, 10) / 20 = 17 down; 273: max(6, 10) / 20 = 0.5; 270.2 does
  // not pass 270.
  for (const Row& row : {Row{80.0f, 423.0f}, Row{273.0f, 272.5f}, Row{267.0f, 267.5f}, Row{270.2f, 270.0f}}) {
    EMissionTutorial* mission = StartMoveLesson();
    PlaceCamera(1000.0f, 2000.0f, 1500.0f, row.yaw);
    // Taken before the turn and compared after it. The camera has to move around this point while
    // it turns; a turn on the spot would shift what the player is looking at.
    const eng::Vec4 lookAt = Camera().GetLookAtPoint();
    mission->OnTimer("Timer_O04", 7.0f);
    ASSERT_TRUE(mission->IsZoomWatchOn());
    mission->Tick();
    float yaw = Camera().GetOrientation().x;
    // Brings the measured yaw back to the scale of the table: after the first row the camera may
    // report 63, which is compared as 423.
    if (yaw < 90.0f) yaw += 360.0f;
    EXPECT_NEAR(yaw, row.expected, 0.01f) << row.yaw;
    const eng::Vec4 after = Camera().GetLookAtPoint();
    EXPECT_NEAR(after.x, lookAt.x, 0.5f);
    EXPECT_NEAR(after.y, lookAt.y, 0.5f);
    EXPECT_FALSE(mission->GetObjectives().IsSolved("TUT_OBJECTIVE_04")) << "the turn alone is no zoom";
  }
  // A height change of more than 10 solves it.
  EMissionTutorial* mission = StartMoveLesson();
  mission->OnTimer("Timer_O04", 7.0f);
  // From 1500 down to 1489 is a change of 11, just over the limit of 10. The position in X and Y
  // stays the same, so the height alone solves the objective.
  Camera().SetPosition(1000.0f, 2000.0f, 1489.0f);
  mission->Tick();
  EXPECT_TRUE(mission->GetObjectives().IsSolved("TUT_OBJECTIVE_04"));
  EXPECT_TRUE(mission->GetTimers().IsRunning("Timer_CS02"));
}

// --- Marker pulse ------------------------------------------------------------------------------

TEST_F(TutorialMission, TheMarkersPulseBetweenHalfAndNineTenthsAndTheLandingMarkerGoesFirst) {
  Liquid* landing = AddLiquid("Heli_Landemarkierung");
  Liquid* street = AddLiquid("Street_Marker");
  ASSERT_NE(landing, nullptr);
  ASSERT_NE(street, nullptr);
  EMissionTutorial* mission = Start();
  // Both pulses are switched on at once on purpose. The checks at the end show that the landing
  // marker takes the tick for itself and the street marker stays hidden at 0.5.
  mission->SetLandingMarkerPulsing(true);
  mission->SetStreetMarkerPulsing(true);
  float low = 1.0f;
  float high = 0.0f;
  bool turned = false;
  // 200 ticks are 10 seconds, enough for the level to reach the top and turn. The limits are
  // checked after each tick, so one step beyond 0.5 or 0.9 is caught where it happens.
  for (int tick = 0; tick < 200; ++tick) {
    RunTicks(1);
    low = std::min(low, landing->GetLevel());
    high = std::max(high, landing->GetLevel());
    if (!mission->IsMarkerPulseRising()) turned = true;
    ASSERT_GE(landing->GetLevel(), 0.5f - 1e-5f);
    ASSERT_LE(landing->GetLevel(), 0.9f + 1e-5f);
  }
  EXPECT_TRUE(turned);
  EXPECT_NEAR(high, 0.9f, 1e-4f);
  EXPECT_NEAR(low, 0.5f, 0.02f);
  EXPECT_TRUE(landing->IsActive()) << "shown while it pulses";
  EXPECT_FALSE(street->IsActive()) << "only the landing marker moves";
  EXPECT_FLOAT_EQ(street->GetLevel(), 0.5f);
}

// --- Repeat hints and timers -------------------------------------------------------------------

TEST_F(TutorialMission, ARepeatHintComesAbout21SecondsAfterItsStepAndWaitsForTheSupervisor) {
  EMissionTutorial* mission = StartMoveLesson();
  // The lesson itself has given the hint once. The counts of 2 and 3 below include this first
  // time.
  ASSERT_EQ(Count(session.hints, "SUPERV_TUTORIAL_04"), 1);
  // The first expiry (1 s) lengthens the period by 20 s: the repeat comes 22 s after the step.
  RunSeconds(21.5f);
  EXPECT_EQ(Count(session.hints, "SUPERV_TUTORIAL_04"), 1) << "not yet";
  RunSeconds(1.0f);
  EXPECT_EQ(Count(session.hints, "SUPERV_TUTORIAL_04"), 2);
  // While the supervisor talks nothing plays; once quiet the next expiry plays.
  session.talking = true;
  RunSeconds(60.0f);
  EXPECT_EQ(Count(session.hints, "SUPERV_TUTORIAL_04"), 2);
  session.talking = false;
  // The timer now repeats every 21 s, so a stretch of 21.5 s contains at least one expiry wherever
  // the 60 s of talking ended within the period.
  RunSeconds(21.5f);
  EXPECT_EQ(Count(session.hints, "SUPERV_TUTORIAL_04"), 3);
  // Solved: the next expiry stops the timer silently.
  mission->GetObjectives().SetSolved("TUT_OBJECTIVE_02", true);
  RunSeconds(22.0f);
  EXPECT_EQ(Count(session.hints, "SUPERV_TUTORIAL_04"), 3);
  EXPECT_FALSE(mission->GetTimers().IsRunning("Timer_RepeatHint04"));
}

TEST_F(TutorialMission, ABusySupervisorKeepsTheOneSecondPeriodAndASolvedObjectiveStopsSilently) {
  EMissionTutorial* mission = StartMoveLesson();
  // The supervisor is already talking when the first 1 s expiry comes. In the test before this one
  // he was quiet then, so the period was lengthened at once.
  session.talking = true;
  // Every 1 s expiry while the supervisor talks tries again a second later.
  RunSeconds(30.0f);
  session.talking = false;
  RunSeconds(1.1f);
  EXPECT_EQ(Count(session.hints, "SUPERV_TUTORIAL_04"), 1) << "the first free expiry only lengthens";
  // The free expiry came at most 1 s after he went quiet, and the period has been 21 s since then.
  // The repeat is due after 22 s at the latest, and 1.1 s plus 21 s have passed here.
  RunSeconds(21.0f);
  EXPECT_EQ(Count(session.hints, "SUPERV_TUTORIAL_04"), 2) << "21 s after the supervisor went quiet";
  // Solved before the next expiry: it stops there without a word.
  mission->GetObjectives().SetSolved("TUT_OBJECTIVE_02", true);
  RunSeconds(22.0f);
  EXPECT_FALSE(mission->GetTimers().IsRunning("Timer_RepeatHint04"));
  EXPECT_EQ(Count(session.hints, "SUPERV_TUTORIAL_04"), 2);
}

TEST_F(TutorialMission, TheHoseRepeatHintStopsOnceExtinguishingStarted) {
  EMissionTutorial* mission = Start();
  // The objective and the timer are made by hand, so the hint's rule can be tested without playing
  // through the hose lesson first.
  mission->GetObjectives().Add("TUT_OBJECTIVE_09");
  mission->GetTimers().Add("Timer_RepeatHint13", 0, 21.0f);
  mission->GetTimers().Restart("Timer_RepeatHint13");
  mission->OnTimer("Timer_RepeatHint13", 21.0f);
  EXPECT_EQ(Count(session.hints, "SUPERV_TUTORIAL_13B"), 1) << "open and not extinguishing: it plays";
  mission->SetExtinguishingStarted(true);
  mission->OnTimer("Timer_RepeatHint13", 21.0f);
  EXPECT_FALSE(mission->GetTimers().IsRunning("Timer_RepeatHint13"));
  // The objective is still open, so it was the extinguishing flag that stopped the timer and not a
  // solved objective.
  EXPECT_FALSE(mission->GetObjectives().IsSolved("TUT_OBJECTIVE_09"));
  EXPECT_EQ(Count(session.hints, "SUPERV_TUTORIAL_13B"), 1);
}

TEST_F(TutorialMission, TimerNamesMatchIgnoringCaseAndAMoveEndAtStepZeroDoesNothing) {
  EMissionTutorial* mission = Start();
  // The timer name is written in lower case on purpose. It must start the same lesson as
  // "Timer_O02".
  mission->OnTimer("timer_o02", 20.0f);
  EXPECT_TRUE(mission->IsMoveWatchOn()) << "step 5 ran";
  EXPECT_TRUE(mission->GetObjectives().IsSolved("TUT_OBJECTIVE_01"));
  EXPECT_TRUE(game_->GetCameraPermission(0));
  EXPECT_NE(std::find(hud.calls.begin(), hud.calls.end(), "sleep:2:btnOpen"), hud.calls.end());
  // The intro flight is cut-scene step 1; its end runs step 2 of the sequence.
  mission->StartIntro();
  EXPECT_EQ(mission->GetCutsceneStep(), 1);
  EXPECT_TRUE(mission->GetCameraController()->IsActive());
  mission->OnCameraMoveFinished();
  EXPECT_EQ(mission->GetCutsceneStep(), 0);
  EXPECT_EQ(Count(session.messages, "SUPERV_TUTORIAL_01"), 1);
  EXPECT_TRUE(mission->GetTimers().IsRunning("Timer_SMAICTF"));
  EXPECT_FALSE(game_->GetCameraPermission(0)) << "all camera input off";
  // The counts are taken once the sequence is back at step 0. A stray second end of a camera move
  // must not add an objective, a message or a HUD call, which the comparisons below check.
  const int objectives = mission->GetObjectives().GetCount();
  const size_t messages = session.messages.size();
  const size_t hudCalls = hud.calls.size();
  mission->OnCameraMoveFinished();
  EXPECT_EQ(mission->GetCutsceneStep(), 0);
  EXPECT_EQ(mission->GetObjectives().GetCount(), objectives);
  EXPECT_EQ(session.messages.size(), messages);
  EXPECT_EQ(hud.calls.size(), hudCalls);
}

TEST_F(TutorialMission, TheNoticeConfirmedPlaysTheSecondMessageAndLeadsToTheCameraLessons) {
  EMissionTutorial* mission = Start();
  RunTicks(2);
  EXPECT_FALSE(mission->IsNoticeHandled());
  hud.accepted = true;
  RunTicks(1);
  EXPECT_TRUE(mission->IsNoticeHandled());
  EXPECT_EQ(Count(session.messages, "SUPERV_TUTORIAL_02"), 1);
  // Two timers run one after the other, 7 s and then 2 s. The extra 0.2 s leaves room for the
  // ticks in which the second one is started and fires.
  RunSeconds(7.0f + 2.0f + 0.2f);
  EXPECT_TRUE(mission->GetObjectives().Find("TUT_OBJECTIVE_01") != nullptr) << "Timer_HBB, then Timer_ECI";
  EXPECT_EQ(Count(session.hints, "SUPERV_TUTORIAL_03"), 1);
  EXPECT_NE(std::find(hud.calls.begin(), hud.calls.end(), "nav:off"), hud.calls.end());
  EXPECT_EQ(Count(session.messages, "SUPERV_TUTORIAL_02"), 1) << "once";
}

// --- The end -----------------------------------------------------------------------------------

TEST_F(TutorialMission, TheFinishStepEndsTheMissionAfterTheStepWhenTheMenuNoticeWasAccepted) {
  for (const bool accepted : {false, true}) {
    EMissionTutorial* mission = Start();
    frontEnd.accepted = accepted;
    // Zero means that the mission goes on. Once the finish flag is set the same call returns 1,
    // whatever was answered in the menu.
    EXPECT_EQ(mission->UpdateObjectives(), 0);
    mission->SetFinished(true);
    EXPECT_EQ(mission->UpdateObjectives(), 1) << "success in every case";
    EXPECT_EQ(mission->IsEndRequested(), accepted);
    // UpdateObjectives only notes that the end is wanted. Ending the mission there would delete
    // the object whose method is still running, so the session carries it out in its own step
    // below.
    EXPECT_EQ(game_->GetMission(), mission) << "still alive inside its step";
    game_->CheckMissionResult();
    if (accepted) {
      EXPECT_EQ(game_->GetMission(), nullptr);
      EXPECT_TRUE(Printed("Loading Map 'mod:Maps/default/default.zqm'"));
    } else {
      EXPECT_EQ(game_->GetMission(), mission);
    }
  }
}

TEST_F(TutorialMission, TheClosingTimersSetTheFinishFlag) {
  EMissionTutorial* mission = Start();
  mission->OnTimer("Timer_FCS", 8.0f);
  EXPECT_EQ(Count(session.messages, "SUPERV_TUTORIAL_29"), 1);
  EXPECT_TRUE(mission->GetTimers().IsRunning("Timer_OEOFCS"));
  // The closing runs over a chain of timers. After 15.2 s the first has fired and started
  // "Timer_MC", and 5.2 s later that one sets the flag. The two fractions leave room for the tick
  // in which each one fires.
  RunSeconds(15.2f);
  EXPECT_TRUE(mission->GetTimers().IsRunning("Timer_MC"));
  EXPECT_FALSE(mission->IsFinished());
  RunSeconds(5.2f);
  EXPECT_TRUE(mission->IsFinished());
}

// --- Save data ---------------------------------------------------------------------------------

TEST_F(TutorialMission, ASaveInTheZoomLessonLoadsBackWithTheInputLocked) {
  const std::filesystem::path folder = testsupport::MakeTempFolder("zun-tutorialsave");
  ASSERT_FALSE(folder.empty());
  FSDeviceLocal device;
  const std::string file = (folder / "tutorial.sav").string();
  EVehicle* fireCar = AddVehicle("Fire_Car");
  AddPerson("SS1");
  AddPerson("SS1_Target");
  AddPerson("SS1_Target_Visible");
  EMissionTutorial* mission = StartMoveLesson();
  mission->OnTimer("Timer_O04", 7.0f);
  // Fires the timer with its own name before the save is written. After loading, the assist at the
  // burning house must be off.
  mission->OnTimer("BHET", 4.0f);
  mission->SetLandingMarkerPulsing(true);
  // The lock is off while the record is written, yet the loaded mission must report it on. So
  // loading sets the lock itself and does not bring back the saved state.
  mission->SetInputLock(false);
  {
    BLArchive out;
    ASSERT_TRUE(out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE));
    // Writer and reader must be given the same record version, since the layout of the record
    // depends on it. The reading side below sets the same value.
    out.SetVersion(static_cast<int32_t>(RecordVersion::kSceneArchive));
    ASSERT_TRUE(mission->SerializeTo(out));
    ASSERT_TRUE(out.Close());
  }
  // The new mission is not started. What it knows after loading must come from the record, because
  // no set-up has looked for the map's units. Creating it also replaces the saved mission in the
  // session, so `mission` is not used from here on.
  EMissionTutorial* loaded = static_cast<EMissionTutorial*>(CreateMission(EMissionTutorial::kMissionNumber));
  ASSERT_NE(loaded, nullptr);
  EXPECT_FALSE(loaded->IsInputLocked());
  {
    BLArchive in;
    ASSERT_TRUE(in.OpenRead(file.c_str(), nullptr, nullptr, BLFM_READ, false));
    in.SetVersion(static_cast<int32_t>(RecordVersion::kSceneArchive));
    const bool read = loaded->SerializeFrom(in);
    // Prints the console's complaints when the read fails, before the assertion ends the test.
    // Otherwise only a bare false would be seen.
    for (const std::string& line : console_.Lines())
      if (!read && line.rfind("?", 0) == 0) ADD_FAILURE() << line;
    ASSERT_TRUE(read);
  }
  EXPECT_TRUE(loaded->IsInputLocked());
  EXPECT_TRUE(loaded->IsZoomWatchOn());
  EXPECT_FALSE(loaded->IsBurningHouseAssistOn()) << "the assist does not resume";
  EXPECT_TRUE(loaded->IsMarkerPulseRising());
  // The record stores ids, and the units are still in the same scene, so the id found after
  // loading must be that of the very same vehicle.
  EXPECT_EQ(loaded->GetObjectId(EMissionTutorial::kFireCar), fireCar->GetId());
  EXPECT_EQ(loaded->GetShooters().size(), 1u);
  EXPECT_EQ(loaded->GetRememberedPosition().z, 1500.0f);
  EXPECT_TRUE(loaded->GetObjectives().Find("TUT_OBJECTIVE_04") != nullptr);
  EXPECT_TRUE(loaded->GetTimers().IsRunning("Timer_RepeatHint06"));
  // A record cut short fails and leaves the mission as it was.
  {
    const std::string cut = (folder / "cut.sav").string();
    std::FILE* source = std::fopen(file.c_str(), "rb");
    ASSERT_NE(source, nullptr);
    std::vector<char> bytes(1 << 16);
    const size_t size = std::fread(bytes.data(), 1, bytes.size(), source);
    std::fclose(source);
    std::FILE* target = std::fopen(cut.c_str(), "wb");
    ASSERT_NE(target, nullptr);
    // Twenty bytes are left off the end, so much of the record can still be read before it fails.
    // A loader that applied values as it went would have changed the mission by then.
    std::fwrite(bytes.data(), 1, size - 20, target);
    std::fclose(target);
    EMissionTutorial* fresh = static_cast<EMissionTutorial*>(CreateMission(EMissionTutorial::kMissionNumber));
    BLArchive in;
    ASSERT_TRUE(in.OpenRead(cut.c_str(), nullptr, nullptr, BLFM_READ, false));
    in.SetVersion(static_cast<int32_t>(RecordVersion::kSceneArchive));
    EXPECT_FALSE(fresh->SerializeFrom(in));
    // In the complete record this watch is on and the fire engine's id is set. Finding both at
    // their starting values shows that nothing of the cut record was taken over.
    EXPECT_FALSE(fresh->IsZoomWatchOn());
    EXPECT_EQ(fresh->GetObjectId(EMissionTutorial::kFireCar), -1);
    EXPECT_EQ(fresh->GetObjectives().GetCount(), 0);
  }
  testsupport::RemoveTree(folder);
}

// --- The background scene ------------------------------------------------------------------------

// The action at the index of the unit's list, as its class, or null.
template <class Action>
const Action* ActionAt(const EGenericObject& unit, int index) {
  // Gives null for an action of another class as well as for a null entry, so a test for null
  // checks the place in the list and the class together.
  return dynamic_cast<const Action*>(unit.mActionList.GetAt(index));
}

TEST_F(TutorialMission, ShootersWaitByTheirIndexShootFarAndNoShotOfTheRangeHurts) {
  std::vector<EPerson*> shooters, targets, visibles;
  for (const char* name : {"SS1", "SP2", "SS3"}) {
    // The names share a stem, and the set-up joins the three persons of a record by it. Both
    // stems, SS and SP, are used, because both have to be recognised.
    shooters.push_back(AddPerson(name));
    targets.push_back(AddPerson((std::string(name) + "_Target").c_str()));
    visibles.push_back(AddPerson((std::string(name) + "_Target_Visible").c_str()));
  }
  EMissionTutorial* mission = Start();
  ASSERT_NE(mission, nullptr);
  ASSERT_EQ(mission->GetShooters().size(), 3u);
  mission->UpdateShooters();
  // The wait grows by 1.1 s with the shooter's index, 8.0, 9.1 and 10.2, so the shooters don't
  // fire all at the same moment.
  const float waits[] = {8.0f, 9.1f, 10.2f};
  for (size_t i = 0; i < shooters.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(shooters[i]->mActionList.GetCount(), 2);
    const auto* wait = ActionAt<EActionWait>(*shooters[i], 0);
    const auto* shot = ActionAt<EActionShoot>(*shooters[i], 1);
    ASSERT_NE(wait, nullptr);
    ASSERT_NE(shot, nullptr);
    EXPECT_NEAR(wait->GetDuration(), waits[i], 1e-4f);
    EXPECT_EQ(shot->GetTargetId(), visibles[i]->GetId());
    EXPECT_EQ(shot->GetRange(), EMissionTutorial::kShotRange);
  }
  // A shooter still busy gets no new wait.
  mission->UpdateShooters();
  for (EPerson* shooter : shooters) EXPECT_EQ(shooter->mActionList.GetCount(), 2);

  // A shot of a listed shooter at any target makes its targets whole and plays the hit, and is
  // refused; without a position, or by another shooter, nothing happens.
  for (EPerson* person : {visibles[1], targets[1]}) {
    // Set well below the maximum, so that the full values after the shot can only come from the
    // mission's answer to it.
    person->mHealth = 10.0f;
    person->mLife = 20.0f;
  }
  targets[1]->PushAction<EActionWait>(APM_APPEND, 100.0f);
  const eng::Vec4 at{1.0f, 2.0f, 3.0f, 1.0f};
  EXPECT_FALSE(mission->IsShotAllowed(shooters[1], nullptr, nullptr));
  // Here a target is named as the shooter. It isn't listed as one, so the shot is refused and, as
  // the next checks show, nobody is healed.
  EXPECT_FALSE(mission->IsShotAllowed(targets[0], visibles[1], &at));
  EXPECT_EQ(visibles[1]->mHealth, 10.0f);
  EXPECT_TRUE(visibles[1]->mActionList.IsEmpty());
  // The second shooter hits the third one's target, but it is his own pair that is healed and
  // plays the hit. The record is chosen by who shoots, not by who is hit.
  EXPECT_FALSE(mission->IsShotAllowed(shooters[1], targets[2], &at));
  for (EPerson* person : {visibles[1], targets[1]}) {
    EXPECT_EQ(person->mHealth, person->mMaxHealth);
    EXPECT_EQ(person->mLife, person->mMaxLife);
  }
  ASSERT_EQ(visibles[1]->mActionList.GetCount(), 3);
  const auto* hit = ActionAt<EActionSwitchAnim>(*visibles[1], 0);
  const auto* hold = ActionAt<EActionWait>(*visibles[1], 1);
  const auto* stand = ActionAt<EActionSwitchAnim>(*visibles[1], 2);
  ASSERT_NE(hit, nullptr);
  ASSERT_NE(hold, nullptr);
  ASSERT_NE(stand, nullptr);
  EXPECT_EQ(hit->GetAnimation(), BLString("hit"));
  EXPECT_TRUE(hit->WaitsForEnd());
  EXPECT_EQ(hold->GetDuration(), 2.0f);
  EXPECT_EQ(stand->GetAnimation(), BLString("stand"));
  // The hidden target waits 3 s next to what it does now.
  ASSERT_EQ(targets[1]->mActionList.GetCount(), 2);
  // The hidden target was already waiting 100 s. Counting the waits of exactly 3 s finds the new
  // one without fixing whether it stands before or after the old one.
  int holds = 0;
  for (int i = 0; i < 2; ++i)
    if (const auto* wait = ActionAt<EActionWait>(*targets[1], i)) holds += wait->GetDuration() == 3.0f ? 1 : 0;
  EXPECT_EQ(holds, 1);
  EXPECT_TRUE(visibles[0]->mActionList.IsEmpty());
}

// A route finder whose free-position search answers as set: a place moved by `moveBy`, or none;
// the scene's while it lives.
class StoneRouteFinder final : public SceneRouteFinder {
 public:
  // Installs itself as the scene's finder on construction and removes itself on destruction, so
  // the object's scope in a test is the time it is in use.
  StoneRouteFinder() { SetSceneRouteFinder(this); }
  ~StoneRouteFinder() override { SetSceneRouteFinder(nullptr); }
  // A copy would clear the scene's finder when it is destroyed, although the installed object
  // still lives, so copying is ruled out.
  StoneRouteFinder(const StoneRouteFinder&) = delete;
  StoneRouteFinder& operator=(const StoneRouteFinder&) = delete;
  bool FindFreePosition(const EGenericObject*, eng::Vec3& point, float radius, float, int32_t flags) const override {
    // Records what the mission asked for, so a test can check the radius and the flags as well as
    // the resulting place.
    asked.push_back({radius, static_cast<float>(flags)});
    if (!free) {
      point.x += 999.0f;  // a search that gives up may leave the point anywhere
      return false;
    }
    point.x += moveBy;
    return true;
  }
  bool free = true;
  float moveBy = 0.0f;
  // The interface makes the search const, so this list has to be mutable for the calls to be
  // noted.
  mutable std::vector<std::pair<float, float>> asked;
};

TEST_F(TutorialMission, CranesMoveTheirStonesOneByOneAndTurnWhenAStackEmpties) {
  EVehicle* crane1 = AddVehicle("Zq_Crane1");
  EVehicle* crane2 = AddVehicle("Zq_Crane2");
  std::vector<int32_t> stones;
  // Two stones carry the same name on purpose. The first crane's stack must collect both, in the
  // order in which they were added.
  for (const char* name : {"Zq_Stone1", "Zq_Stone1", "Zq_Stone2"}) {
    auto* stone = static_cast<EGenericObject*>(scene_->AddActor(new EGenericObject(AK_OBJECT), false));
    stone->SetName(BLString(name).ToWide());
    stones.push_back(stone->GetId());
  }
  VirtualObject::RegisterClass();
  std::vector<eng::Vec4> centres;
  float x = 0.0f;
  for (const char* name : {"Zq_Stone_Destination1_Left", "Zq_Stone_Destination1_Right", "Zq_Stone_Destination2_Left",
                           "Zq_Stone_Destination2_Right"}) {
    auto* destination = static_cast<VirtualObject*>(scene_->CreateVirtualObject());
    ASSERT_NE(destination, nullptr);
    destination->SetName(BLString(name).ToWide());
    Polygon square;
    for (const auto& [dx, dy] : {std::pair{0.0f, 0.0f}, {100.0f, 0.0f}, {100.0f, 100.0f}, {0.0f, 100.0f}})
      square.AddPoint(x + dx, 1000.0f + dy, 0.0f, false);
    destination->SetPolygon(square);
    centres.push_back(destination->GetCenter());
    // The destinations lie 1000 apart and are 100 wide, so a drop at the wrong one is off by far
    // more than the tolerance of 0.01.
    x += 1000.0f;
  }
  StoneRouteFinder finder;
  EMissionTutorial* mission = Start();
  ASSERT_NE(mission, nullptr);
  using Lists = EMissionTutorial;
  ASSERT_EQ(mission->GetIdList(Lists::kCrane1StackA), (std::vector<int32_t>{stones[0], stones[1]}));
  ASSERT_EQ(mission->GetIdList(Lists::kCrane2StackA), (std::vector<int32_t>{stones[2]}));

  // The second crane's one stone: lifted, dropped by the left destination after its pause, and
  // the stack empty turns the crane at once.
  mission->MoveNextStone(crane2->GetId());
  ASSERT_EQ(crane2->mActionList.GetCount(), 5);
  EXPECT_NE(ActionAt<EActionLiftWithCrane>(*crane2, 0), nullptr);
  // The second crane pauses 2 s after lifting and the first one 1 s, which the cycles below check.
  const auto* pause = ActionAt<EActionWait>(*crane2, 1);
  const auto* drop = ActionAt<EActionDropWithCrane>(*crane2, 2);
  ASSERT_NE(pause, nullptr);
  ASSERT_NE(drop, nullptr);
  EXPECT_EQ(pause->GetDuration(), 2.0f);
  EXPECT_NEAR(drop->GetDropPoint().x, centres[2].x, 0.01f);
  EXPECT_NEAR(drop->GetDropPoint().y, centres[2].y, 0.01f);
  ASSERT_NE(ActionAt<EActionWait>(*crane2, 3), nullptr);
  ASSERT_NE(ActionAt<EActionTag>(*crane2, 4), nullptr);
  EActionInfo tag;
  // ActionAt gives a const pointer, while GetInfo is called on an action that isn't const. The
  // list belongs to the crane and is not const itself, so the cast is allowed.
  const_cast<EActionTag*>(ActionAt<EActionTag>(*crane2, 4))->GetInfo(tag);
  EXPECT_STREQ(static_cast<const char*>(tag.GetPointer(1)), "takeNextStone");
  ASSERT_FALSE(finder.asked.empty());
  EXPECT_EQ(finder.asked.back(), (std::pair<float, float>{400.0f, static_cast<float>(0x2000)}));
  // The stone changes stacks as soon as the move is ordered, not when the crane has set it down.
  // It was the only one, so the stack is empty at once and the direction turns within the same
  // call.
  EXPECT_TRUE(mission->GetIdList(Lists::kCrane2StackA).empty());
  EXPECT_EQ(mission->GetIdList(Lists::kCrane2StackB), (std::vector<int32_t>{stones[2]}));
  EXPECT_FALSE(mission->GetCraneDirection(2));

  // The first crane: two cycles take both stones over in their order, the second turns it; its
  // tag runs the next cycle, which takes from the other stack to the right destination. Without
  // a free place the drop is the ground point; a free place found is taken.
  struct Cycle {
    bool free;
    float moveBy;
    const char* how;
  };
  const Cycle cycles[] = {{true, 0.0f, "free at the ground point"}, {false, 0.0f, "no free place"}, {true, 60.0f, "moved"}};
  // The first cycle moves stone 0 and leaves one behind, so the direction holds. The second moves
  // stone 1, the stack is empty and the crane turns. The third takes stone 0 back, so only stone 1
  // is left on this side.
  const std::vector<int32_t> stackB[] = {{stones[0]}, {stones[0], stones[1]}, {stones[1]}};
  const bool direction[] = {true, false, false};
  // In the second cycle the search fails after pushing the point 999 to the side. The drop must
  // still be at the centre, so a point from a failed search is thrown away. In the third the
  // search succeeds and its shift of 60 is used.
  const float dropX[] = {centres[0].x, centres[0].x, centres[1].x + 60.0f};
  for (size_t i = 0; i < std::size(cycles); ++i) {
    SCOPED_TRACE(cycles[i].how);
    finder.free = cycles[i].free;
    finder.moveBy = cycles[i].moveBy;
    // Emptied by hand, because the actions don't run in this test. The indices below would
    // otherwise point into the previous cycle.
    crane1->mActionList.Clear();
    if (i < 2) {
      mission->MoveNextStone(crane1->GetId());
    } else {
      EXPECT_EQ(mission->OnTag(crane1, "takeNextStone"), 1);
    }
    const auto* cycleDrop = ActionAt<EActionDropWithCrane>(*crane1, 2);
    ASSERT_NE(cycleDrop, nullptr);
    EXPECT_NEAR(cycleDrop->GetDropPoint().x, dropX[i], 0.01f);
    EXPECT_EQ(ActionAt<EActionWait>(*crane1, 1)->GetDuration(), 1.0f);
    EXPECT_EQ(mission->GetIdList(Lists::kCrane1StackB), stackB[i]);
    EXPECT_EQ(mission->GetCraneDirection(1), direction[i]);
  }
  // Any other unit's tag, and a tag without a unit, change nothing.
  crane1->mActionList.Clear();
  EXPECT_EQ(mission->OnTag(crane2, "someOtherTag"), 1);
  EXPECT_EQ(mission->OnTag(nullptr, "takeNextStone"), 1);
  // The id belongs to a stone and not to a crane, so the call finds nothing to move.
  mission->MoveNextStone(stones[0]);
  EXPECT_TRUE(crane1->mActionList.IsEmpty());
  EXPECT_EQ(mission->GetIdList(Lists::kCrane1StackB), stackB[2]);
}

// The rescue dog never takes its last path again (the first pick after the set-up, where it runs
// on its first path, is never that one) and its handler sends it on; the bulldozer and the diver
// turn at their paths' ends.
TEST_F(TutorialMission, TheDogTakesAnotherPathEveryTimeAndTheBulldozerAndTheDiverTurnAtTheirEnds) {
  EPerson* dog = AddPerson("Zq_Rescue_Dog");
  EPerson* leader = AddPerson("Zq_Rescue_Dog_Leader");
  EVehicle* bulldozer = AddVehicle("Zq_Bulldozer");
  EPerson* diver = AddPerson("Zx_Diver");
  VirtualObject::RegisterClass();
  const auto pathNamed = [&](const char* name) {
    auto* path = static_cast<VirtualObject*>(scene_->CreateVirtualObject());
    if (path != nullptr) path->SetName(BLString(name).ToWide());
    return path;
  };
  Actor* dogPath = pathNamed("zq_rescue_dog_PATH3");
  ASSERT_NE(dogPath, nullptr);
  EMissionTutorial* mission = Start();
  ASSERT_NE(mission, nullptr);
  EXPECT_EQ(mission->GetLastDogPath(), 0);
  // A fixed seed makes the thousand picks the same in each run, so the counts below can't fail by
  // chance.
  BLSeedRand15(7);
  std::vector<int> used(5, 0);
  for (int pick = 0; pick < 1000; ++pick) {
    const int32_t before = mission->GetLastDogPath();
    // The last pick's actions are cleared, so the list holds those of one path end only when the
    // dig is examined after the loop.
    dog->mActionList.Clear();
    EXPECT_EQ(mission->OnPathEnd(dogPath, dog), 0);
    const int32_t after = mission->GetLastDogPath();
    ASSERT_GE(after, 0);
    ASSERT_LT(after, 5);
    ASSERT_NE(after, before) << "pick " << pick;
    ++used[static_cast<size_t>(after)];
  }
  // An even spread over five paths would give about 200 each. The limit of 100 leaves room for
  // chance and still catches a path that is hardly chosen.
  for (int count : used) EXPECT_GT(count, 100);
  // The dig: a wait of 8 s, the tag that ends the dig, then (after the walk to the handler) the
  // tag that sends the dog on.
  const auto* dig = ActionAt<EActionWait>(*dog, 0);
  ASSERT_NE(dig, nullptr);
  EXPECT_EQ(dig->GetDuration(), 8.0f);
  EXPECT_NE(ActionAt<EActionTag>(*dog, 1), nullptr);
  EXPECT_NE(ActionAt<EActionTag>(*dog, dog->mActionList.GetCount() - 1), nullptr);
  EXPECT_EQ(mission->OnTag(dog, "sendDog"), 1);
  ASSERT_EQ(leader->mActionList.GetCount(), 4);
  EXPECT_EQ(ActionAt<EActionWait>(*leader, 0)->GetDuration(), 2.0f);
  EXPECT_EQ(ActionAt<EActionSwitchAnim>(*leader, 1)->GetAnimation(), BLString("senddog"));
  // The sending animation does not hold up the list; the wait after it decides how long it is seen
  // before "Idle" follows.
  EXPECT_FALSE(ActionAt<EActionSwitchAnim>(*leader, 1)->WaitsForEnd());
  EXPECT_EQ(ActionAt<EActionSwitchAnim>(*leader, 3)->GetAnimation(), BLString("Idle"));
  ASSERT_EQ(dog->mActionList.GetCount(), 1);
  EXPECT_EQ(ActionAt<EActionWait>(*dog, 0)->GetDuration(), 3.0f);

  struct End {
    const char* path;
    EGenericObject* unit;
    const char* animation;  // null: a dive
  };
  // The second path is written in capitals to show that path names match in any case. Each of the
  // two paths has its own animation, raising the blade at one end and lowering it at the other.
  const End ends[] = {{"Zq_Bulldozer_Path1", bulldozer, "pickup"},
                      {"ZQ_BULLDOZER_PATH2", bulldozer, "laydown"},
                      {"Zx_Diver_Path1", diver, nullptr}};
  for (const End& end : ends) {
    SCOPED_TRACE(end.path);
    end.unit->mActionList.Clear();
    // No unit is passed along. The mission has to find the bulldozer or the diver from the name of
    // the path.
    EXPECT_EQ(mission->OnPathEnd(pathNamed(end.path), nullptr), 0);
    if (end.animation != nullptr) {
      ASSERT_EQ(end.unit->mActionList.GetCount(), 2);
      EXPECT_EQ(ActionAt<EActionSwitchAnim>(*end.unit, 0)->GetAnimation(), BLString(end.animation));
      EXPECT_EQ(ActionAt<EActionWait>(*end.unit, 1)->GetDuration(), 5.0f);
    } else {
      ASSERT_EQ(end.unit->mActionList.GetCount(), 1);
      EXPECT_NE(ActionAt<EActionDive>(*end.unit, 0), nullptr);
    }
  }
  // A dive still running refuses the next one; other paths' ends change nothing.
  EXPECT_EQ(mission->OnPathEnd(pathNamed("Zx_Diver_Path2"), nullptr), 0);
  EXPECT_EQ(diver->mActionList.GetCount(), 1);
  bulldozer->mActionList.Clear();
  EXPECT_EQ(mission->OnPathEnd(pathNamed("Somebody_Path1"), nullptr), 0);
  EXPECT_TRUE(bulldozer->mActionList.IsEmpty());
}

// A step's first push replaces the list; when the unit's current action may not be interrupted
// that push alone is refused, and the step's following pushes still queue behind the held action.
TEST_F(TutorialMission, ARefusedReplacingPushLeavesTheFollowingPushesOfTheStep) {
  EPerson* dog = AddPerson("Zq_Rescue_Dog");
  EPerson* leader = AddPerson("Zq_Rescue_Dog_Leader");
  VirtualObject::RegisterClass();
  auto* dogPath = static_cast<VirtualObject*>(scene_->CreateVirtualObject());
  ASSERT_NE(dogPath, nullptr);
  dogPath->SetName(u"zq_rescue_dog_PATH2");
  EMissionTutorial* mission = Start();
  ASSERT_NE(mission, nullptr);
  BLSeedRand15(11);
  // The held action heads the list; what each step pushes follows it, without the refused wait.
  const auto hold = [](EPerson& unit) {
    unit.mActionList.Clear();
    EAction* held = unit.PushAction<EActionTag>(APM_APPEND, "held");
    ASSERT_NE(held, nullptr);
    held->SetInterruptible(false);
  };
  const auto tagAt = [](const EPerson& unit, int index) {
    auto* tag = const_cast<EActionTag*>(ActionAt<EActionTag>(unit, index));
    // Returns a readable text instead of failing, so a wrong action shows up in the comparison as
    // "(no tag)" together with the expected name.
    if (tag == nullptr) return std::string("(no tag)");
    EActionInfo info;
    const auto* text = static_cast<const char*>(tag->GetInfo(info).GetPointer(1));
    return text != nullptr ? std::string(text) : std::string();
  };
  struct Step {
    const char* what;
    EPerson* held;
    std::function<void()> run;
    EPerson* unit;
    // A "?" marks a place that must be filled but whose class is left open. It stands for the
    // dog's walk back.
    std::vector<std::string> classes;  // the unit's list after the step, head first
  };
  const Step steps[] = {
      {"the dog at its path's end, held: no dig wait, the tags and the walk back follow", dog,
       [&] { EXPECT_EQ(mission->OnPathEnd(dogPath, dog), 0); }, dog,
       {"EActionTag", "EActionTag", "?", "EActionTag"}},
      {"the handler sent on while held: no wait first, the sending animation, wait and idle follow", leader,
       [&] { EXPECT_EQ(mission->OnTag(dog, "sendDog"), 1); }, leader,
       {"EActionTag", "EActionSwitchAnim", "EActionWait", "EActionSwitchAnim"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    dog->mActionList.Clear();
    leader->mActionList.Clear();
    hold(*step.held);
    step.run();
    // The length is checked before the classes. It fails if the refused first push was queued
    // after all or if the pushes behind it were dropped as well.
    ASSERT_EQ(step.unit->mActionList.GetCount(), static_cast<int32_t>(step.classes.size()));
    EXPECT_EQ(tagAt(*step.unit, 0), "held");
    for (size_t i = 0; i < step.classes.size(); ++i) {
      if (step.classes[i] == "?") continue;
      const EAction* action = step.unit->mActionList.GetAt(static_cast<int>(i));
      ASSERT_NE(action, nullptr) << i;
      EXPECT_EQ(std::string(action->GetName()), step.classes[i]) << i;
    }
  }
  // The dog's own step: the tag that ends the dig follows the held one, the sending tag is last.
  dog->mActionList.Clear();
  hold(*dog);
  EXPECT_EQ(mission->OnPathEnd(dogPath, dog), 0);
  // The second entry is the tag and not the dig's wait, so the dig ends as soon as the held action
  // is over.
  EXPECT_EQ(tagAt(*dog, 1), "endDogDig");
  EXPECT_EQ(tagAt(*dog, dog->mActionList.GetCount() - 1), "sendDog");
  // The dog is sent on with the handler: its own wait is refused while it is held.
  leader->mActionList.Clear();
  hold(*dog);
  EXPECT_EQ(mission->OnTag(dog, "sendDog"), 1);
  // For the dog this step consists of one replacing push. It is refused, so only the held action
  // remains, while the handler, who is free, gets all four of his.
  EXPECT_EQ(dog->mActionList.GetCount(), 1);
  EXPECT_EQ(leader->mActionList.GetCount(), 4);
}

// The helicopter shuttles: a rescue helicopter's crew pretends to board, one by one, and the
// helicopter takes off at the third; back home after its flight, the crew walks again.
TEST_F(TutorialMission, RescueHelicoptersTakeOffAfterTheirWholeCrewPretendedToBoardAndCycle) {
  EVehicle* heli = AddVehicle("Heli_Rescue1");
  heli->mPosition = {500.0f, 600.0f, 0.0f};
  std::vector<EPerson*> crew;
  for (const char* name : {"Heli_Rescue1_Crew1", "Heli_Rescue1_Crew2", "Heli_Rescue1_Crew3"}) {
    crew.push_back(AddPerson(name));
    // The three stand at X 100, 200 and 300. Each has a home of his own, so putting a person back
    // at a wrong one would be noticed.
    crew.back()->mPosition = {100.0f * static_cast<float>(crew.size()), 50.0f, 0.0f};
  }
  auto* dest = static_cast<EGenericObject*>(scene_->AddActor(new EGenericObject(AK_OBJECT), false));
  dest->SetName(u"Heli_Rescue1_Dest");
  dest->mPosition = {9000.0f, 4000.0f, 0.0f};
  EMissionTutorial* mission = Start();
  ASSERT_NE(mission, nullptr);
  ASSERT_EQ(mission->GetCrew(EMissionTutorial::kCrewRescue1).size(), 3u);
  using M = EMissionTutorial;

  // The first step sends the crew: a wait of 1 s, shown, (the walk,) the boarding, hidden again.
  EXPECT_TRUE(mission->RunRescueHeli1());
  // The phase tells which half of the cycle is running. For this helicopter it is true from the
  // crew's walk until the flight out ends, false on the way home and true again once it is back.
  EXPECT_TRUE(mission->GetShuttlePhase(M::kHeliRescue1));
  for (EPerson* person : crew) {
    const auto* wait = ActionAt<EActionWait>(*person, 0);
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->GetDuration(), 1.0f);
    EXPECT_NE(ActionAt<EActionShowHide>(*person, 1), nullptr);
    EXPECT_NE(ActionAt<EActionShowHide>(*person, person->mActionList.GetCount() - 1), nullptr);
  }
  // Each pretended boarding ends at once (answer 1) and puts the person back home; the third
  // sends the helicopter to the ground below its destination and the counter starts again.
  for (size_t i = 0; i < crew.size(); ++i) {
    SCOPED_TRACE(i);
    // Moved next to the helicopter, as if he had walked there, so that the return to his home
    // place can be seen.
    crew[i]->mPosition = {480.0f, 600.0f, 0.0f};
    EActionInfo boarding = ActionInfo(crew[i], heli->GetId());
    // The answer 1 stops the boarding as it starts, so nobody sits in the helicopter. The mission
    // counts the attempts instead.
    EXPECT_EQ(mission->OnActionStart("EActionEnterCar", &boarding), 1);
    EXPECT_NEAR(crew[i]->mPosition.x, 100.0f * static_cast<float>(i + 1), 0.01f) << "back home";
    // After the first two attempts the count is 1 and 2 and the helicopter stays. The third makes
    // the crew complete, which sends it off and sets the count back to 0, as checked after the
    // loop.
    if (i + 1 < crew.size()) {
      EXPECT_TRUE(heli->mActionList.IsEmpty());
      EXPECT_EQ(mission->GetBoardingCount(M::kBoardRescue1), static_cast<int32_t>(i + 1));
    }
  }
  ASSERT_EQ(heli->mActionList.GetCount(), 1);
  EXPECT_NE(ActionAt<EActionFlyTo>(*heli, 0), nullptr);
  EXPECT_EQ(mission->GetBoardingCount(M::kBoardRescue1), 0);

  // The flight out ends: a pause of 11 s and the flight home (answer 1: new actions); the start
  // position becomes the ground point below it.
  heli->mActionList.Clear();
  EActionInfo flight = ActionInfo(heli, -1);
  EXPECT_EQ(mission->OnActionEnd("EActionFlyTo", &flight), 1);
  EXPECT_FALSE(mission->GetShuttlePhase(M::kHeliRescue1));
  ASSERT_EQ(heli->mActionList.GetCount(), 2);
  EXPECT_EQ(ActionAt<EActionWait>(*heli, 0)->GetDuration(), 11.0f);
  EXPECT_NE(ActionAt<EActionFlyTo>(*heli, 1), nullptr);
  EXPECT_NEAR(mission->GetHeliRecord(M::kHeliRescue1).start.x, 500.0f, 0.01f);
  // Home again: the crew walks anew (answer 0), the helicopter gets nothing.
  for (EPerson* person : crew) person->mActionList.Clear();
  heli->mActionList.Clear();
  // The answer is 0 this time, because the helicopter itself receives no new action. Only the crew
  // is set going for the next cycle.
  EXPECT_EQ(mission->OnActionEnd("EActionFlyTo", &flight), 0);
  EXPECT_TRUE(mission->GetShuttlePhase(M::kHeliRescue1));
  EXPECT_TRUE(heli->mActionList.IsEmpty());
  for (EPerson* person : crew) EXPECT_NE(ActionAt<EActionWait>(*person, 0), nullptr);
  // Another unit's flight is none of the background's.
  EActionInfo other = ActionInfo(crew[0], -1);
  EXPECT_EQ(mission->OnActionEnd("EActionFlyTo", &other), 0);
}

// The car-and-helicopter loops: the car's crew walks over to the helicopter at the end of its
// in-path, the technical helicopter flies at every boarding (the second replacing the first),
// the police one when the whole police crew is aboard, and at the far end the crew is seated back
// in its car; a car without its helicopter drives out and waits, unloading nobody.
TEST_F(TutorialMission, LoopCarsBringTheirCrewsAndTheHelicoptersSeatThemBackInTheCars) {
  VirtualObject::RegisterClass();
  const auto pathNamed = [&](const char* name) {
    auto* path = static_cast<VirtualObject*>(scene_->CreateVirtualObject());
    if (path != nullptr) path->SetName(BLString(name).ToWide());
    return path;
  };
  EVehicle* car = AddVehicle("Tec_Rescue1_Car", 2);
  EVehicle* heli = AddVehicle("Heli_Tec_Rescue1", 2);
  // The map has a police car but no police helicopter, so that the loop with a missing partner can
  // be checked at the end.
  EVehicle* policeCar = AddVehicle("Police_Car", 2);
  std::vector<EPerson*> engineers = {AddPerson("engineer1"), AddPerson("engineer2")};
  for (EPerson* person : engineers) ASSERT_TRUE(car->AddPassenger(person));
  EPerson* officer = AddPerson("officer1");
  ASSERT_TRUE(policeCar->AddPassenger(officer));
  auto* dest = static_cast<EGenericObject*>(scene_->AddActor(new EGenericObject(AK_OBJECT), false));
  dest->SetName(u"Heli_Tec_Rescue1_Dest");
  EMissionTutorial* mission = Start();
  ASSERT_NE(mission, nullptr);
  using M = EMissionTutorial;
  EXPECT_EQ(mission->GetPoliceCrewCount(), 1);

  // The end of the in-path (names ignoring case): the crew leaves, walks over and boards; the car
  // drives out and waits 5 s.
  EXPECT_EQ(mission->OnPathEnd(pathNamed("TEC_RESCUE1_PATH_IN"), car), 0);
  // Leaving comes first in each list. The crew is still seated when the path ends, and the walk
  // can only begin outside the car.
  for (EPerson* person : engineers) {
    EXPECT_NE(ActionAt<EActionLeaveCar>(*person, 0), nullptr);
    EXPECT_FALSE(person->mSelectable);
  }
  ASSERT_NE(ActionAt<EActionWait>(*car, 0), nullptr);
  EXPECT_EQ(ActionAt<EActionWait>(*car, 0)->GetDuration(), 5.0f);
  // Two boardings: a flight at each, the second replacing the first.
  for (int boarding = 0; boarding < 2; ++boarding) {
    EActionInfo info = ActionInfo(engineers[static_cast<size_t>(boarding)], heli->GetId());
    EXPECT_EQ(mission->OnActionEnd("EActionEnterCar", &info), 0);
    // One action after both rounds: the second boarding replaces the flight ordered by the first
    // and doesn't queue another behind it.
    ASSERT_EQ(heli->mActionList.GetCount(), 1);
    EXPECT_NE(ActionAt<EActionFlyTo>(*heli, 0), nullptr);
  }
  // At the destination the crew is seated back in the car; home again the car drives in.
  for (EPerson* person : engineers) {
    // The boarding actions were only reported and never run, so the crew is moved from the car to
    // the helicopter by hand before the flight ends.
    car->RemovePassenger(person);
    ASSERT_TRUE(heli->AddPassenger(person));
  }
  heli->mActionList.Clear();
  EActionInfo flight = ActionInfo(heli, -1);
  EXPECT_EQ(mission->OnActionEnd("EActionFlyTo", &flight), 1);
  EXPECT_EQ(heli->GetPassengerCount(), 0);
  EXPECT_EQ(car->GetPassengerCount(), 2);
  // Here true means the way home, while the rescue helicopter's phase is false on that way. The
  // phase can only be read together with the helicopter it belongs to.
  EXPECT_TRUE(mission->GetShuttlePhase(M::kHeliTecRescue1));
  ASSERT_EQ(heli->mActionList.GetCount(), 2);
  EXPECT_EQ(ActionAt<EActionWait>(*heli, 0)->GetDuration(), 11.0f);
  EXPECT_EQ(mission->OnActionEnd("EActionFlyTo", &flight), 0);
  EXPECT_FALSE(mission->GetShuttlePhase(M::kHeliTecRescue1));

  // The police car has no helicopter on this map: it drives out and waits 10 s with its officer.
  EXPECT_EQ(mission->OnPathEnd(pathNamed("Police_Path_In"), nullptr), 0);
  ASSERT_NE(ActionAt<EActionWait>(*policeCar, 0), nullptr);
  EXPECT_EQ(ActionAt<EActionWait>(*policeCar, 0)->GetDuration(), 10.0f);
  // With no helicopter to walk to, the officer gets no orders and keeps his seat while the car
  // drives on.
  EXPECT_TRUE(officer->mActionList.IsEmpty());
  EXPECT_EQ(policeCar->GetPassengerCount(), 1);
  EXPECT_TRUE(mission->OnPoliceHeliFlightEnd()) << "a missing helicopter";
}

// The special-unit helicopter: on the first step it is empty and flies home; home again its crew
// walks over after 30 s and boards for real; when all are aboard it flies out, and at the far end
// they get out and wait hidden at home. A save in the middle of the cycle loads it back.
TEST_F(TutorialMission, TheSpecialUnitHelicopterSetsItsCrewDownAndTheCycleSurvivesASave) {
  EVehicle* heli = AddVehicle("Heli_SEK", 8);
  std::vector<EPerson*> crew = {AddPerson("Heli_SEK_Crew1"), AddPerson("Heli_SEK_Crew2")};
  crew[0]->mPosition = {10.0f, 20.0f, 0.0f};
  auto* dest = static_cast<EGenericObject*>(scene_->AddActor(new EGenericObject(AK_OBJECT), false));
  dest->SetName(u"Heli_SEK_Dest");
  EMissionTutorial* mission = Start();
  ASSERT_NE(mission, nullptr);
  using M = EMissionTutorial;
  // The answer tells whether the crew was sent. On the first step the helicopter is treated as
  // being at the far end, so it has to come home first and the crew isn't called yet.
  EXPECT_FALSE(mission->RunSekHeli()) << "the first step flies home";
  EXPECT_TRUE(mission->GetShuttlePhase(M::kHeliSek));
  ASSERT_EQ(heli->mActionList.GetCount(), 2);
  heli->mActionList.Clear();
  EXPECT_TRUE(mission->RunSekHeli());
  ASSERT_NE(ActionAt<EActionWait>(*crew[0], 0), nullptr);
  EXPECT_EQ(ActionAt<EActionWait>(*crew[0], 0)->GetDuration(), 30.0f);
  EXPECT_EQ(ActionAt<EActionShowHide>(*crew[0], crew[0]->mActionList.GetCount() - 1), nullptr) << "no hide";
  EActionInfo first = ActionInfo(crew[0], heli->GetId());
  // This crew really boards, so the end of the action is what counts. The rescue crews only
  // pretend and are counted at its start.
  EXPECT_EQ(mission->OnActionEnd("EActionEnterCar", &first), 0);
  EXPECT_TRUE(heli->mActionList.IsEmpty());
  EXPECT_EQ(mission->GetBoardingCount(M::kBoardSek), 1);

  // Saved with one of two aboard and loaded: the counter and the phase come back, and the second
  // boarding sends the loaded mission's helicopter out.
  const std::filesystem::path folder = testsupport::MakeTempFolder("zun-tutorialsek");
  ASSERT_FALSE(folder.empty());
  FSDeviceLocal device;
  const std::string file = (folder / "sek.sav").string();
  {
    BLArchive out;
    ASSERT_TRUE(out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE));
    out.SetVersion(static_cast<int32_t>(RecordVersion::kSceneArchive));
    ASSERT_TRUE(mission->SerializeTo(out));
    ASSERT_TRUE(out.Close());
  }
  // Not started, as in the other save test. The crew, the count and the phase must all come from
  // the record, or the second boarding below could not complete the crew.
  auto* loaded = static_cast<EMissionTutorial*>(CreateMission(EMissionTutorial::kMissionNumber));
  ASSERT_NE(loaded, nullptr);
  {
    BLArchive in;
    ASSERT_TRUE(in.OpenRead(file.c_str(), nullptr, nullptr, BLFM_READ, false));
    in.SetVersion(static_cast<int32_t>(RecordVersion::kSceneArchive));
    ASSERT_TRUE(loaded->SerializeFrom(in));
  }
  testsupport::RemoveTree(folder);
  EXPECT_EQ(loaded->GetBoardingCount(M::kBoardSek), 1);
  EXPECT_FALSE(loaded->GetShuttlePhase(M::kHeliSek));
  EActionInfo second = ActionInfo(crew[1], heli->GetId());
  // The loaded count of 1 plus this boarding makes 2, the size of the crew, so the helicopter
  // leaves. Had the count been lost, it would still be waiting.
  EXPECT_EQ(loaded->OnActionEnd("EActionEnterCar", &second), 0);
  ASSERT_EQ(heli->mActionList.GetCount(), 1);
  EXPECT_NE(ActionAt<EActionFlyTo>(*heli, 0), nullptr);
  EXPECT_EQ(loaded->GetBoardingCount(M::kBoardSek), 0);
  // At the far end both get out and wait hidden at home; the helicopter flies home.
  for (EPerson* person : crew) ASSERT_TRUE(heli->AddPassenger(person));
  crew[0]->mPosition = {900.0f, 900.0f, 0.0f};
  heli->mActionList.Clear();
  EActionInfo flight = ActionInfo(heli, -1);
  EXPECT_EQ(loaded->OnActionEnd("EActionFlyTo", &flight), 1);
  EXPECT_EQ(heli->GetPassengerCount(), 0);
  EXPECT_TRUE(crew[0]->IsHidden());
  // While a person is hidden, the place where he will be shown again is kept apart from his
  // position, so the check reads that one.
  EXPECT_NEAR(crew[0]->mHiddenPosition.x, 10.0f, 0.01f) << "hidden at home, shown there again";
  EXPECT_EQ(heli->mActionList.GetCount(), 2);
}

// --- Data ----------------------------------------------------------------------------------------

TEST(TutorialData, EveryTextAndTuningKeyTheTutorialNamesIsShipped) {
  const std::filesystem::path tables = std::filesystem::path(ZUN_SOURCE_DIR) / "media/Tables";
  const std::string metastrings = testsupport::ReadBytes((tables / "metastrings.xml").string());
  EXPECT_NE(metastrings.find("mod:Specs/Strings/tutorial.xml"), std::string::npos);
  // The two files are searched as one text, because an id may be defined in either of them.
  const std::string strings = testsupport::ReadBytes((tables / "Strings/tutorial.xml").string()) +
                              testsupport::ReadBytes((tables / "Strings/campaign.xml").string());
  std::vector<std::string> ids = {"SUPERV_TUTORIAL_13A", "SUPERV_TUTORIAL_13B", "TUTORIAL_NOTICE", "ID_20", "M20_TIPS"};
  char id[32];
  for (int number = 1; number <= 24; ++number) {
    std::snprintf(id, sizeof(id), "TUT_OBJECTIVE_%02d", number);
    ids.push_back(id);
  }
  for (int number = 1; number <= 29; ++number) {
    std::snprintf(id, sizeof(id), "SUPERV_TUTORIAL_%02d", number);
    // Number 13 is left out, because that hint exists as the two variants 13A and 13B, which are
    // in the list above.
    if (number != 13) ids.push_back(id);
  }
  for (const std::string& name : ids)
    EXPECT_NE(strings.find("<string name=\"" + name + "\">"), std::string::npos) << name;
  const std::string tuning = testsupport::ReadBytes((tables / "missions/tutorial.xml").string());
  for (int i = 0; i < EMissionTutorial::kTuningCount; ++i) {
    const char* key = EMissionTutorial::TuningKey(static_cast<EMissionTutorial::Tuning>(i));
    // The opening bracket and " value=" enclose the key, so a longer key that merely contains this
    // one doesn't pass for it. A key that isn't found matters: once a file is there, its value
    // would be read as 0.
    EXPECT_NE(tuning.find(std::string("<") + key + " value="), std::string::npos) << key;
  }
}

}  // namespace
}  // namespace missiontest
