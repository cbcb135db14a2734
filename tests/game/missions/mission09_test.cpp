// The ninth campaign mission (number 9), the harbour under radioactive clouds, on a small map
// built in code: the start's scan and rain, the objectives with their toggles, failure before
// winning and the achievement, the result texts, the contamination counts, the reserves, the
// timers, the cloud routes and their contamination of persons, cars and civil groups, the crew's
// jump and the boats, the truck accident and the fires, and the save record.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "baselib/filesystem.h"
#include "game/actions/action.h"
#include "game/actors/spawn_point.h"
#include "game/actors/virtual_object.h"
#include "game/mission_scripts/mission09.h"
#include "game/missions/mission_achievements.h"
#include "game/missions/mission_factory.h"
#include "game/missions/objective_list.h"
#include "game/objects/prototype.h"
#include "game/actors/path.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/session/game.h"
#include "game/session/script_hud.h"
#include "game/vehicles/vehicle.h"
#include "tests/game/missions/mission_fixture.h"
#include "tests/game/missions/mission_script_fixture.h"
#include "tests/support/temp_tree.h"

namespace {

using missiontest::MissionFixture;
using missiontest::MissionScriptFixture;
using missiontest::NamedUnit;
using missiontest::RecordingAchievements;

// The HUD as the mission sees it: the windows it fades out, in order.
class FadeRecordingHud final : public ScriptHud {
 public:
  // Keeps the windows in call order and keeps repeats, so comparing the whole list checks which
  // windows were faded out, in what order and how often.
  std::vector<Window> fadedOut;
  void FadeOutWindow(Window window) override { fadedOut.push_back(window); }
};

// The mission with its random draws, the screen test and the free-position search in the test's
// hands.
class HarbourMission09 final : public EMission09 {
 public:
  // Scripted random values, handed out front first. Tests also read what is left over: a list that
  // is still full after a tick shows that the tick drew nothing, an empty one that it used up
  // every value.
  std::vector<int> draws;
  // The answer to every screen test, whatever object is asked about. Setting it to false holds
  // back the crew's jump.
  bool onScreen = true;
  bool TimerRunning(const char* name) const { return mTimers.IsRunning(name); }

 protected:
  int Random() override {
    // Without scripted values each draw is 0, so a test that does not care about chance still runs
    // the same way every time.
    if (draws.empty()) return 0;
    const int value = draws.front();
    // A used value is removed, so draws.size() is the number of draws not yet made.
    draws.erase(draws.begin());
    return value;
  }
  bool IsOnScreen(const EGenericObject& object) const override {
    (void)object;
    return onScreen;
  }
  // Accepts the point just as the caller passed it in, so a person is never refused for lack of
  // room and no test depends on the map's free space.
  bool FindFreePosition(const EGenericObject& person, eng::Vec3& point) const override {
    (void)person;
    (void)point;
    return true;
  }
};

// Holds the scene, the recording host and the helpers that build a small map. Units, zones and
// spawn points that the mission should sort at its start have to be added before Start() is
// called.
class Mission09Test : public MissionScriptFixture {
 protected:
  void SetUp() override {
    MissionFixture::SetUp();
    SetSessionHost(&host);
    SetUpScripts({"Extinguish", "GetShears"});
    SetMissionAchievements(&achievements);
  }
  void TearDown() override {
    // A test may have set a HUD that lives on its own stack, and a failed ASSERT leaves the test
    // before it resets the pointer. Clearing it here keeps the session from holding a pointer to a
    // destroyed object.
    SetScriptHud(nullptr);
    SetMissionAchievements(nullptr);
    TearDownScripts(EMission09::kMissionNumber);
    MissionFixture::TearDown();
  }

  // Moves an object to an exact spot with a box 20 wide, 20 deep and 50 high round it:
  // Place(docker, 100, 100) gives a box from 90 to 110 on both axes. The object leaves the grid
  // before its box changes and joins it again afterwards, so the grid files it under its new place
  // and a search round a cloud finds it there.
  static void Place(EGenericObject* object, float x, float y) {
    SceneGrid* grid = Actor::GetSceneGrid();
    if (grid != nullptr) grid->RemoveObject(object, true);
    object->SetBox({x - 10.0f, y - 10.0f, 0.0f}, {x + 10.0f, y + 10.0f, 50.0f});
    object->mPosition = {x, y, 0.0f};
    if (grid != nullptr) grid->AddObject(object);
  }
  // Adds a vehicle held in reserve, hidden and barred from deploying by itself, which the mission
  // may later send. Without a name it is called after its type, such as "waiting5".
  EVehicle* AddWaiting(int32_t type, const char* name = nullptr) {
    // The temporary string lives until the end of this whole statement, so its c_str() is valid
    // during the call. Moving the pointer into a variable of its own first would leave it
    // dangling.
    EVehicle* vehicle = AddVehicle(name != nullptr ? name : ("waiting" + std::to_string(type)).c_str(), type);
    vehicle->mNoAutoDeploy = true;
    vehicle->Hide();
    return vehicle;
  }
  // Any queued action counts as being sent, so the answer means something only for a vehicle whose
  // action list was empty before the step under test.
  static bool Dispatched(EVehicle& vehicle) { return vehicle.GetActionList().GetCount() > 0; }
  // In these tests a squad member becomes a hazmat firefighter by having the Extinguish command.
  // One without it, like "ff", is treated as ordinary squad.
  EPerson* AddHazmat(const char* name) {
    EPerson* person = AddPerson(name, PRT_SQUAD);
    person->AddCommand("Extinguish", true);
    return person;
  }
  SpawnPoint* AddSpawnPoint(const char* name) {
    auto* point = static_cast<SpawnPoint*>(scene_->AddActor(new SpawnPoint(), false));
    point->SetName(BLString(name).ToWide());
    // Starts switched off, so that a later true in mActive can only mean that the mission has
    // started this route segment.
    point->mActive = false;
    return point;
  }
  // A zone of the map over the rectangle.
  VirtualObject* AddZone(const char* name, float x0, float y0, float x1, float y1) {
    auto* zone = static_cast<VirtualObject*>(scene_->AddActor(new VirtualObject(), false));
    zone->SetName(BLString(name).ToWide());
    // Undo recording is switched off before the first corner goes in. The corners follow one
    // another round the rectangle, as a polygon needs, and Refresh runs once after the last.
    zone->mPolygon->mRecordUndo = false;
    for (const eng::Vec3& p : {eng::Vec3{x0, y0, 0}, eng::Vec3{x1, y0, 0}, eng::Vec3{x1, y1, 0}, eng::Vec3{x0, y1, 0}})
      zone->mPolygon->AddPoint(p, false);
    zone->Refresh();
    return zone;
  }
  // The path has a name and no points. That is enough here, because the tests report its end to
  // the mission themselves instead of letting anything drive along it.
  EPath* AddPath(const char* name) {
    auto* path = static_cast<EPath*>(scene_->AddActor(new EPath(), false));
    path->SetName(BLString(name).ToWide());
    return path;
  }
  // Gives each pass of a table-driven test a fresh map. The game goes before the scene and comes
  // back after it, and the host is set again once the new game exists. Units and missions must be
  // created anew after this call. The hint and message lists are emptied so counts start at 0, but
  // the recorded achievements are not touched.
  void NewScene() {
    game_.reset();
    scene_.reset();
    scene_ = std::make_unique<EScene>(false);
    game_ = std::make_unique<Game>();
    SetSessionHost(&host);
    host.hints.clear();
    host.messages.clear();
  }
  // The mission started with its intro ended: the crew has jumped, the cloud timers run.
  HarbourMission09* Start() {
    auto* mission = new HarbourMission09();
    mission->StartMission();
    // This call stands for the end of the intro's camera flight. Tests that look at the state
    // during the intro, or at the countdown to the jump, call StartMission alone instead.
    mission->OnCameraMoveFinished();
    return mission;
  }
  // Hints and messages are kept in two separate lists, and the name does not tell which one is
  // used: HINT_M09_07 arrives as a hint, HINT_M09_09 as a message. Looking in the wrong list gives
  // 0, which would make a check for "not played" pass for no reason.
  size_t Count(const std::string& hint) const { return std::count(host.hints.begin(), host.hints.end(), hint); }
  size_t Messages(const std::string& name) const {
    return std::count(host.messages.begin(), host.messages.end(), name);
  }
  // Builds the record that OnActionEnd receives. The second argument goes into integer slot 1,
  // which the treatment test uses for the patient's id; the other tests leave it at -1.
  static EActionInfo Info(EGenericObject* owner, int32_t first = -1) {
    EActionInfo info;
    info.owner = owner;
    info.SetInt(1, first);
    return info;
  }
  // Objectives 2 to 5 added and solved.
  static void AddAllObjectives(HarbourMission09& mission) {
    // Objectives 2 and 4 get 0 of 0, which counts as reached. Objective 3 is not added here
    // because the end of the intro in Start() does that, and with no crew on the map nobody is
    // left to rescue. Objective 5 is added without its skip mark, so the first check can already
    // solve it.
    EMission09::State& s = mission.GetState();
    mission.GetObjectives().AddWithCounts(EMission09::kObjective02, 0, 0);
    mission.GetObjectives().AddWithCounts(EMission09::kObjective04, 0, 0);
    mission.GetObjectives().Add(EMission09::kObjective05);
    // The flags are kept apart from the objective list, so both have to be set for the mission to
    // see an objective as added.
    for (bool& added : s.objectiveAdded) added = true;
  }

  missiontest::RecordingHintHost host;
  RecordingAchievements achievements;
};

// --- Start, tuning and names -------------------------------------------------------------------

TEST_F(Mission09Test, TheStartSortsThePersonsFindsTheAccidentAndStartsTheRainAndTheIntro) {
  // The three crew members differ in case and ending on purpose: "schiff01", "SCHIFF02" and
  // "schiffkoch" all count, which gives a crew of 3. A number is not needed.
  EPerson* crew1 = AddPerson("schiff01", PRT_CIVILIAN);
  AddZone("schiffsprung01", 400.0f, -100.0f, 600.0f, 100.0f);
  AddPerson("SCHIFF02", PRT_CIVILIAN);
  AddPerson("schiffkoch", PRT_CIVILIAN);
  EPerson* victim = AddPerson("lkw_opfer2", PRT_CIVILIAN);
  // Two people with the same number, written in different case, must land in one group. "civil12"
  // must open group 12, so the number has to be read with all its digits and not as 1.
  EPerson* civil3a = AddPerson("civil3", PRT_CIVILIAN);
  EPerson* civil3b = AddPerson("Civil3", PRT_CIVILIAN);
  EPerson* civil12 = AddPerson("civil12", PRT_CIVILIAN);
  // A squad member with a civil name must open no group 4. That is why the test expects exactly
  // two groups, 3 and 12.
  EPerson* squadCivil = AddPerson("civil4", PRT_SQUAD);
  EPerson* civilNoNumber = AddPerson("civilian", PRT_CIVILIAN);
  EPerson* docker = AddPerson("docker", PRT_CIVILIAN);
  EVehicle* truck = AddVehicle("Unfall LKW", 0);
  NamedUnit* house = MissionFixture::AddUnit(AK_HOUSE, "unfallhouse", 0.0f, 0.0f);
  NamedUnit* sparkleHouse = MissionFixture::AddUnit(AK_OBJECT, "sparks01", 100.0f, 0.0f);
  FadeRecordingHud hud;
  SetScriptHud(&hud);
  // Start() is not used here because the test checks the state between the mission's start and the
  // end of the intro.
  HarbourMission09* mission = new HarbourMission09();
  mission->StartMission();
  const EMission09::State& s = mission->GetState();
  EXPECT_EQ(s.crewCount, 3);
  EXPECT_EQ(s.victim2, victim->GetId());
  EXPECT_EQ(s.truck, truck->GetId());
  EXPECT_EQ(s.accidentHouse, house->GetId());
  EXPECT_EQ(s.sparkleHouse, sparkleHouse->GetId()) << "a sparks01 that is no particle object";
  // An ASSERT, because at(3) and at(12) below would throw if the groups were missing.
  ASSERT_EQ(s.civilGroups.size(), 2u);
  EXPECT_EQ(s.civilGroups.at(3), (std::vector<int32_t>{civil3a->GetId(), civil3b->GetId()}));
  EXPECT_EQ(s.civilGroups.at(12), std::vector<int32_t>{civil12->GetId()});
  // A civil name without a number is read as an ordinary person, not past its end.
  for (EPerson* other : {civilNoNumber, docker}) {
    EXPECT_EQ(other->mMessagePool, BLString("M09MsgGroup"));
    EXPECT_FALSE(other->mUseDefaultMessagePool);
  }
  EXPECT_TRUE(squadCivil->mMessagePool.IsEmpty()) << "squad members keep their pool";
  EXPECT_TRUE(crew1->mMessagePool.IsEmpty());
  EXPECT_FLOAT_EQ(s.rainStart, 0.2f);
  EXPECT_FLOAT_EQ(scene_->mRain->GetIntensity(), 0.2f);
  EXPECT_EQ(s.cameraState, EMission09::kCameraIntro);
  EXPECT_TRUE(s.introStarted);
  EXPECT_FLOAT_EQ(s.cloudRadius, 1200.0f) << "without the file the default stays";

  EXPECT_TRUE(hud.fadedOut.empty()) << "the panels stay while the intro flies";
  mission->OnCameraMoveFinished();
  SetScriptHud(nullptr);
  EXPECT_EQ(s.cameraState, EMission09::kCameraNone);
  // The intro's end fades out the order menu's two browsers, once.
  EXPECT_EQ(hud.fadedOut, (std::vector<ScriptHud::Window>{ScriptHud::kAmbulanceBrowser, ScriptHud::kFireBrowser}));
  ASSERT_NE(mission->GetObjectives().Find(EMission09::kObjective03), nullptr);
  EXPECT_EQ(mission->GetObjectives().Find(EMission09::kObjective03)->target, 3);
  EXPECT_TRUE(s.jumpDone);
  for (const char* timer : {"Cloud00StartTime", "Cloud03StartTime", "Cloud05StartTime", "Hint11Time"})
    EXPECT_TRUE(mission->TimerRunning(timer)) << timer;
  EXPECT_TRUE(crew1->GetActionList().GetCount() > 0) << "the crew jumps at the intro's end";
}

// The file has to be written and its folder mounted before Start(), since the values are read
// while the mission starts. It holds three keys only, so the test can tell a converted value, a
// plain one and a missing one apart: a radius of 10 metres becomes 10 * 50 = 500 units.
TEST_F(Mission09Test, AnOpenedTuningFileReadsEveryKeyAndTheCloudRadiusInMetres) {
  const testsupport::fs::path folder = testsupport::MakeTempFolder("zun-mission09");
  ASSERT_FALSE(folder.empty());
  testsupport::WriteBytes(folder / "data" / "specs" / "missions" / "mission09.xml",
                          "<missioninfo><CloudContaminationRadius value=\"10\"/><MaxDeadSquads value=\"3\"/>"
                          "<Cloud03StartTime value=\"2.5\"/></missioninfo>");
  FSDeviceBase base;
  ASSERT_TRUE(BLFileSystem::Mount(u"base:", testsupport::U16((folder / "data").string() + "/").c_str()));
  HarbourMission09* mission = Start();
  const EMission09::State& s = mission->GetState();
  EXPECT_FLOAT_EQ(s.cloudRadius, 500.0f) << "metres times 50";
  EXPECT_EQ(s.maxDeadSquads, 3);
  EXPECT_FLOAT_EQ(s.cloudStart[3], 2.5f);
  EXPECT_EQ(s.maxDeadCivilian, 0) << "a key missing from an opened file reads 0";
  // The missing key makes the limit for dead civilians 0, and a limit counts as reached when the
  // deaths equal it. With 0 deaths against 0 the mission is therefore lost at the first check.
  // Anyone who writes such a file must give every limit.
  EXPECT_EQ(mission->UpdateObjectives(), 2);
  EXPECT_EQ(mission->GetFailReasonText(), BLWString(u"TOO_MANY_DIED"));
  testsupport::RemoveTree(folder);
}

// Paths are named like "wp2_8" and spawn points like "wp3_sp10", in any case. The flag says which
// form is expected, and the other form is refused: "wp2_sp1" is no path and "wp2_1" no spawn
// point. A missing route digit, a route above 5 or a missing segment number is refused too.
TEST_F(Mission09Test, RouteNamesAreReadOnlyForRoutesZeroToFiveWithASegmentNumber) {
  struct Case {
    const char16_t* name;
    bool spawnPoint;
    bool valid;
    int route, segment;
  };
  const Case cases[] = {
      {u"wp2_8", false, true, 2, 8},     {u"WP0_5", false, true, 0, 5},  {u"wp3_sp10", true, true, 3, 10},
      {u"wp7_1", false, false, 0, 0},    {u"wp", false, false, 0, 0},   {u"wp2_", false, false, 0, 0},
      {u"wp2_sp1", false, false, 0, 0},  {u"wp2_1", true, false, 0, 0}, {u"contAuto1", false, false, 0, 0},
      {u"wpx_1", false, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(BLWString(c.name).ToNarrow().GetText());
    // Both start at -1, so a parser that says yes without writing them cannot pass for route 0,
    // which "WP0_5" expects.
    int route = -1, segment = -1;
    EXPECT_EQ(EMission09::ParseRouteName(c.name, c.spawnPoint, route, segment), c.valid);
    if (c.valid) {
      EXPECT_EQ(route, c.route);
      EXPECT_EQ(segment, c.segment);
    }
  }
}

// --- Objectives, failure and winning ------------------------------------------------------------

TEST_F(Mission09Test, TheFailuresComeInTheirOrderAndBeatAWinInTheSameTick) {
  // The numbers are the counters just before the check. The first row is over all three kinds of
  // limit and must still report the deaths; the third stays at 4 dead, one below the limit of 5,
  // so the 10 burning houses come first; the last stays at 9 houses so that only the contamination
  // is left.
  struct Case {
    const char* what;
    int32_t civil, squad, houses, contaminated;
    int32_t reason;
    const char* text;
    const char* supervisor;
  };
  const Case cases[] = {
      {"five civilians dead", 5, 0, 10, 25, 1, "TOO_MANY_DIED", "SUPERV_M09_FAIL01"},
      {"five squad members dead", 0, 5, 0, 0, 1, "TOO_MANY_DIED", "SUPERV_M09_FAIL01"},
      {"ten houses burning", 4, 4, 10, 25, 2, "TOO_MANY_FIRES", "SUPERV_M09_FAIL02"},
      {"25 contaminated", 4, 4, 9, 25, 3, "RADIATION_OUT_OF_CONTROL", "SUPERV_M09_FAIL03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewScene();
    HarbourMission09* mission = Start();
    AddAllObjectives(*mission);
    // A contaminated civil car rules out the achievement, so no open achievement window can hold
    // back the win. A result of 2 then really shows that losing is decided before winning.
    mission->GetState().civilCarContaminated = true;
    mission->SetCounter("Civil deaths", c.civil);
    mission->SetCounter("Squad deaths", c.squad);
    mission->SetCounter("Burning Houses", c.houses);
    mission->SetCounter("Contaminated Persons", c.contaminated);
    EXPECT_EQ(mission->UpdateObjectives(), 2) << "every objective solved, yet lost";
    EXPECT_EQ(mission->GetState().failReason, c.reason);
    EXPECT_EQ(mission->GetFailReasonText(), BLString(c.text).ToWide());
    EXPECT_EQ(mission->GetSupervisorFailText(), BLString(c.supervisor).ToWide());
  }
}

// The win is held back in one case only, when the achievement is earned in this very mission. The
// check then returns 0 and opens one window, goes on returning 0 without a second window, and
// returns 1 after OnAchievementsShown. If the achievement was already held or a civil car was hit,
// the first check wins.
TEST_F(Mission09Test, WinningNeedsAllFourObjectivesAndWaitsForTheAchievementUnlessACarWasHit) {
  struct Case {
    const char* what;
    bool heldBefore;
    bool carHit;
    bool waits;
  };
  const Case cases[] = {
      {"achievement held from before", true, false, false},
      {"achievement earned now", false, false, true},
      {"a civil car was contaminated", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewScene();
    // NewScene does not reset the achievements, so without these lines an unlock or a window from
    // the pass before would count in this one.
    achievements.unlocked.clear();
    achievements.popups.clear();
    if (c.heldBefore) achievements.unlocked.push_back(EMission09::kAchievement);
    HarbourMission09* mission = Start();
    EXPECT_EQ(mission->UpdateObjectives(), 0) << "objectives 2, 4 and 5 not yet added";
    AddAllObjectives(*mission);
    mission->GetState().civilCarContaminated = c.carHit;
    if (c.waits) {
      EXPECT_EQ(mission->UpdateObjectives(), 0);
      EXPECT_EQ(achievements.popups, std::vector<int32_t>{EMission09::kAchievement});
      EXPECT_EQ(mission->UpdateObjectives(), 0) << "until the window is closed";
      EXPECT_EQ(achievements.popups.size(), 1u);
      mission->OnAchievementsShown();
    }
    EXPECT_EQ(mission->UpdateObjectives(), 1);
    EXPECT_EQ(achievements.popups.size(), c.waits ? 1u : 0u);
  }
}

TEST_F(Mission09Test, TheObjectivesToggleWithTheirMessagesAndObjectiveFiveSkipsItsFirstCheck) {
  HarbourMission09* mission = Start();
  EMission09::State& s = mission->GetState();
  // No fire is counted yet when permission to ignite is asked, and this is what the skip mark is
  // for: objective 5 would otherwise be solved the moment it is added. The first check only clears
  // the mark, the second sees 0 burning objects and solves it, and 2 burning objects open it
  // again.
  mission->SetCounter("Burning Objects", 0);
  EXPECT_TRUE(mission->IsIgnitionAllowed(nullptr, nullptr));
  ASSERT_NE(mission->GetObjectives().Find(EMission09::kObjective05), nullptr);
  EXPECT_TRUE(s.objective5Skip);
  mission->UpdateObjectives();
  EXPECT_FALSE(mission->GetObjectives().IsSolved(EMission09::kObjective05)) << "the first check only clears the mark";
  EXPECT_FALSE(s.objective5Skip);
  mission->UpdateObjectives();
  EXPECT_TRUE(mission->GetObjectives().IsSolved(EMission09::kObjective05));
  mission->SetCounter("Burning Objects", 2);
  mission->UpdateObjectives();
  EXPECT_FALSE(mission->GetObjectives().IsSolved(EMission09::kObjective05));
  EXPECT_EQ(Messages("HINT_M09_OBJ_05"), 1u);
  mission->IsIgnitionAllowed(nullptr, nullptr);
  EXPECT_FALSE(s.objective5Skip) << "added once";

  // Objective 3: solved when the whole crew is rescued, never unsolved.
  s.crewCount = 2;
  s.crewRescued = 2;
  mission->UpdateObjectives();
  EXPECT_TRUE(mission->GetObjectives().IsSolved(EMission09::kObjective03));
  EXPECT_EQ(Messages("HINT_M09_OBJ_02b"), 1u);
  // Now 2 of 3 are rescued, which would not be enough to solve the objective, yet it stays solved.
  // Objectives 4 and 5 behave differently and open again.
  s.crewCount = 3;
  mission->UpdateObjectives();
  EXPECT_TRUE(mission->GetObjectives().IsSolved(EMission09::kObjective03));

  // Objective 4 after the crash: follows the injured, both ways.
  mission->GetObjectives().AddWithCounts(EMission09::kObjective04, 0, 0);
  // Index 2 belongs to objective 4. The flag has to go with the entry added above, or the mission
  // would not treat the objective as added.
  s.objectiveAdded[2] = true;
  // The people already cared for are all injuries so far minus those still injured: 3 - 1 = 2 of
  // 3. With nobody injured it is 3 of 3 and solved, and one new injured person opens it again. A
  // message comes only when the state changes, so three checks give two messages.
  mission->SetCounter("Person injuries", 3);
  mission->SetCounter("Injured Persons", 1);
  mission->UpdateObjectives();
  EXPECT_EQ(mission->GetObjectives().Find(EMission09::kObjective04)->current, 2);
  EXPECT_EQ(mission->GetObjectives().Find(EMission09::kObjective04)->target, 3);
  mission->SetCounter("Injured Persons", 0);
  mission->UpdateObjectives();
  EXPECT_TRUE(mission->GetObjectives().IsSolved(EMission09::kObjective04));
  mission->SetCounter("Injured Persons", 1);
  mission->UpdateObjectives();
  EXPECT_FALSE(mission->GetObjectives().IsSolved(EMission09::kObjective04));
  EXPECT_EQ(Messages("HINT_M09_OBJ_04a"), 1u);
  EXPECT_EQ(Messages("HINT_M09_OBJ_04b"), 1u);
}

// A high rating is looked at first, so 0.9 gets the first text despite 30 contaminated. The second
// text needs a rating of at most 0.5 together with more than 15 contaminated; the last two rows
// miss it by one person and by 0.01 and fall back to the base text.
TEST_F(Mission09Test, TheResultTextFollowsTheRatingAndTheContaminatedCount) {
  HarbourMission09* mission = Start();
  struct Case {
    float rating;
    int32_t contaminated;
    const char* text;  // null: the base comment
  };
  const Case cases[] = {
      {0.9f, 30, "SUPERV_M09_RES01"}, {0.5f, 16, "SUPERV_M09_RES02"}, {0.5f, 15, nullptr}, {0.51f, 16, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rating) + " " + std::to_string(c.contaminated));
    mission->GetState().contaminatedCount = c.contaminated;
    // The counter is held at 0 while the mission's own count changes, which shows that the text
    // follows contaminatedCount and not the counter.
    mission->SetCounter("Contaminated Persons", 0);
    const BLWString text = mission->GetSupervisorResultText(0, 0, 0, c.rating, 0, 0, 0);
    if (c.text != nullptr) {
      EXPECT_EQ(text, BLString(c.text).ToWide());
    } else {
      EXPECT_NE(text, BLWString(u"SUPERV_M09_RES01"));
      EXPECT_NE(text, BLWString(u"SUPERV_M09_RES02"));
      EXPECT_FALSE(text.IsEmpty());
    }
  }
}

// --- Contamination counts -------------------------------------------------------------------------

TEST_F(Mission09Test, ContaminationCountsFollowTheAtomicKindAndARecontaminationLowersTheCurrent) {
  EPerson* docker = AddPerson("docker", PRT_CIVILIAN);
  EPerson* unit = AddPerson("ff", PRT_SQUAD);
  EPerson* crew = AddPerson("schiff01", PRT_CIVILIAN);
  HarbourMission09* mission = Start();
  const EMission09::State& s = mission->GetState();

  // Kind 0 is the atomic contamination and kind 1 the chemical one. Only kind 0 moves the two
  // counts: contaminatedCount is the target and decontaminatedCount the progress of objective 2.
  crew->Contaminate(0);
  EXPECT_EQ(s.contaminatedCount, 1);
  EXPECT_EQ(Messages("HINT_M09_OBJ_01a"), 1u);
  EXPECT_EQ(Count("HINT_M09_07"), 0u) << "the crew does not count for the hint";
  docker->Contaminate(1);
  EXPECT_EQ(s.contaminatedCount, 1) << "a chemical contamination counts nothing";
  EXPECT_EQ(Count("HINT_M09_07"), 1u) << "but gives the hint, which follows any kind";
  EXPECT_TRUE(mission->TimerRunning("Hint08Time"));
  // Removing the chemical kind must not list the docker as decontaminated. If it did, the atomic
  // contamination on the next line would be taken for a repeat and the count would stay at 1
  // instead of rising to 2.
  docker->Decontaminate(1);
  docker->Contaminate(0);
  EXPECT_EQ(s.contaminatedCount, 2);
  EXPECT_EQ(Count("HINT_M09_07"), 1u);
  unit->Contaminate(0);
  EXPECT_EQ(Messages("HINT_M09_09"), 1u);
  EXPECT_EQ(s.contaminatedCount, 3);

  docker->Decontaminate(0);
  EXPECT_EQ(s.decontaminatedCount, 1);
  // The docker is in the decontaminated list, so he is not counted as a new case. The target stays
  // at 3 and the progress drops from 1 to 0, which keeps one person from raising the target twice.
  docker->Contaminate(0);
  EXPECT_EQ(s.contaminatedCount, 3) << "counted once in the target";
  EXPECT_EQ(s.decontaminatedCount, 0) << "the current falls instead";
  docker->Decontaminate(0);
  crew->Decontaminate(0);
  EXPECT_EQ(s.decontaminatedCount, 2);
  EXPECT_EQ(s.decontaminated, (std::vector<int32_t>{docker->GetId(), crew->GetId()}));
  // Decontaminated twice counts twice and is listed once.
  docker->Contaminate(0);
  docker->Decontaminate(0);
  EXPECT_EQ(s.decontaminatedCount, 2);
  // Called directly, without a new contamination in between, to show that the count and the list
  // are kept apart: the count goes from 2 to 3 while the list stays at two ids.
  mission->OnPersonDecontaminated(docker, 0);
  EXPECT_EQ(s.decontaminatedCount, 3);
  EXPECT_EQ(s.decontaminated.size(), 2u);
  mission->UpdateObjectives();
  EXPECT_EQ(mission->GetObjectives().Find(EMission09::kObjective02)->current, 3);
  EXPECT_EQ(mission->GetObjectives().Find(EMission09::kObjective02)->target, 3);
  EXPECT_TRUE(mission->GetObjectives().IsSolved(EMission09::kObjective02));
  // The unit was still contaminated although the count already stood at 3 of 3, so this makes it 4
  // against a target of 3. The objective opens again, because it is solved only while both numbers
  // are equal.
  unit->Decontaminate(0);
  mission->UpdateObjectives();
  EXPECT_FALSE(mission->GetObjectives().IsSolved(EMission09::kObjective02));
  EXPECT_EQ(Messages("HINT_M09_OBJ_01c"), 1u);
}

// --- Reserves -----------------------------------------------------------------------------------

TEST_F(Mission09Test, HazmatInjuriesAndDecontaminationWrecksShareTheTypeFiveReserve) {
  EVehicle* reserve5 = AddWaiting(5);
  AddWaiting(5, "second five");
  std::vector<EPerson*> hazmat;
  for (int i = 0; i < 4; ++i) hazmat.push_back(AddHazmat(("abc" + std::to_string(i)).c_str()));
  EVehicle* dekon1 = AddVehicle("dekon1", 5);
  EVehicle* dekon2 = AddVehicle("dekon2", 5);
  HarbourMission09* mission = Start();
  for (int i = 0; i < 3; ++i) mission->OnPersonInjured(hazmat[i]);
  EXPECT_FALSE(Dispatched(*reserve5));
  mission->OnPersonInjured(hazmat[3]);
  EXPECT_TRUE(Dispatched(*reserve5)) << "the fourth injured hazmat firefighter";
  EXPECT_EQ(Count("HINT_M09_SUPPLY_07"), 1u);
  EXPECT_EQ(Count("HINT_M09_00"), 1u);
  mission->OnVehicleWrecked(dekon1);
  mission->OnVehicleWrecked(dekon2);
  EXPECT_EQ(Count("HINT_M09_SUPPLY_03"), 0u) << "the type-5 reserve went already";
  EXPECT_EQ(Count("HINT_M09_01"), 1u);
}

TEST_F(Mission09Test, WrecksInjuriesAndArrivalsBringTheirReservesAndHints) {
  // Each row gives the type that is wrecked, how many wrecks it takes, the hint and the type that
  // is sent. The sent type is usually the same one again, but for type 12 it is type 13.
  struct Case {
    int32_t type;
    int wrecks;
    const char* hint;
    int32_t sent;
  };
  const Case cases[] = {
      {21, 1, "HINT_M09_SUPPLY_01", 21}, {24, 1, "HINT_M09_SUPPLY_02", 24}, {5, 2, "HINT_M09_SUPPLY_03", 5},
      {17, 2, "HINT_M09_SUPPLY_04", 17}, {8, 2, "HINT_M09_SUPPLY_05", 8},   {200, 2, "HINT_M09_SUPPLY_06", 200},
      {12, 1, "HINT_M09_SUPPLY_11", 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    NewScene();
    EVehicle* reserve = AddWaiting(c.sent);
    std::vector<EVehicle*> wrecks;
    // One vehicle more than needed is built. The loop below checks before each wreck that the
    // reserve still waits, and the spare one is wrecked last to show that the hint is not
    // repeated.
    for (int i = 0; i <= c.wrecks; ++i) wrecks.push_back(AddVehicle(("squad" + std::to_string(i)).c_str(), c.type));
    HarbourMission09* mission = Start();
    for (int i = 0; i < c.wrecks; ++i) {
      EXPECT_FALSE(Dispatched(*reserve)) << "after " << i;
      mission->OnVehicleWrecked(wrecks[static_cast<size_t>(i)]);
    }
    EXPECT_TRUE(Dispatched(*reserve));
    EXPECT_EQ(Count(c.hint), 1u);
    mission->OnVehicleWrecked(wrecks.back());
    EXPECT_EQ(Count(c.hint), 1u) << "once";
  }

  // The doctor rule: one doctor and one paramedic bring the helicopter; supply arrivals hint.
  NewScene();
  EPerson* doctor = AddPerson("doc", PRT_SQUAD);
  // The role flags, not the names, make these two a doctor and a paramedic. One injured doctor
  // alone is not enough; the helicopter of type 22 leaves when both kinds have been hit.
  doctor->GetRole()->mIsDoctor = true;
  EPerson* paramedic = AddPerson("para", PRT_SQUAD);
  paramedic->GetRole()->mIsParamedic = true;
  EVehicle* heli = AddWaiting(22);
  EVehicle* brand = AddWaiting(8, "brand");
  EVehicle* other = AddWaiting(24);
  HarbourMission09* mission = Start();
  mission->OnPersonInjured(doctor);
  EXPECT_FALSE(Dispatched(*heli));
  mission->OnPersonInjured(paramedic);
  EXPECT_TRUE(Dispatched(*heli));
  EXPECT_EQ(Count("HINT_M09_SUPPLY_08"), 1u);
  mission->OnPersonInjured(doctor);
  EXPECT_EQ(Count("HINT_M09_SUPPLY_08"), 1u);
  // Two rounds of arrivals give two hints, both from the vehicle not named "brand". Unlike the
  // supply hints above, this one repeats with each such arrival.
  for (int i = 0; i < 2; ++i) {
    mission->OnVehicleArrived(other);
    mission->OnVehicleArrived(brand);
  }
  EXPECT_EQ(Count("HINT_M09_SUPPLY_10"), 2u) << "every arrival not named brand";
}

// --- Timers and cloud routes ------------------------------------------------------------------------

TEST_F(Mission09Test, CloudTimersStartTheirRoutesAndTheRoutesRunSegmentBySegment) {
  // A timer such as "Cloud03StartTime" switches on the first spawn point of its route, "wp3_sp1".
  // The one for route 0 is on the map so that a bad timer name wrongly read as route 0 would show.
  SpawnPoint* route3 = AddSpawnPoint("wp3_sp1");
  SpawnPoint* route2next = AddSpawnPoint("wp2_sp9");
  SpawnPoint* route0 = AddSpawnPoint("wp0_sp1");
  NamedUnit* staticCloud = MissionFixture::AddUnit(AK_OBJECT, "radiation", 0.0f, 0.0f);
  HarbourMission09* mission = Start();
  EMission09::State& s = mission->GetState();
  s.staticParticles.push_back(staticCloud->GetId());
  // The seventh character names the route: one outside 0 to 5 or none is no route.
  for (const char* name : {"Cloud09StartTime", "Cloud0", "cloud0x"}) mission->OnTimer(name, 0.0f);
  EXPECT_FALSE(route0->mActive);
  mission->OnTimer("Cloud03StartTime", 6.0f);
  EXPECT_TRUE(route3->mActive);

  // A spawn point places one cloud, named "wp", and switches itself off.
  NamedUnit* cloud = MissionFixture::AddUnit(AK_OBJECT, "cloud", 0.0f, 0.0f);
  // The new name "wp" marks the object as a cloud from here on. The point switches off after one
  // object, so a route never has two clouds starting from the same timer.
  mission->OnObjectSpawned(cloud, route3, u"wp3_1");
  EXPECT_FALSE(route3->mActive);
  EXPECT_EQ(cloud->GetWideName(), BLWString(u"wp"));
  EXPECT_EQ(s.clouds, std::vector<int32_t>{cloud->GetId()});
  NamedUnit* car = MissionFixture::AddUnit(AK_OBJECT, "car", 0.0f, 0.0f);
  mission->OnObjectSpawned(car, route0, u"traffic");
  EXPECT_EQ(s.clouds.size(), 1u) << "another path's object is no cloud";

  // The end of segment 8 starts segment 9 by switching on "wp2_sp9". When a route's last segment
  // ends there is no next point and the route is marked finished instead. The last segments
  // differ: 5 for route 0, 7 for route 1, 9 for route 2 and 10 for routes 3 to 5.
  EXPECT_EQ(mission->OnPathEnd(AddPath("wp2_8"), cloud), 0);
  EXPECT_TRUE(route2next->mActive);
  EXPECT_EQ(Count("HINT_M09_02"), 1u);
  mission->OnPathEnd(AddPath("wp2_9"), cloud);
  EXPECT_TRUE(s.routeFinished[2]);
  mission->OnPathEnd(AddPath("wp0_4"), cloud);
  EXPECT_FALSE(s.routeFinished[0]);
  mission->OnPathEnd(AddPath("wp0_5"), cloud);
  EXPECT_TRUE(s.routeFinished[0]);
  for (const char* ignored : {"wp7_1", "wp", "wp1_"}) mission->OnPathEnd(AddPath(ignored), cloud);
  EXPECT_EQ(Count("HINT_M09_02"), 1u);
  for (const char* last : {"wp1_7", "wp3_10", "wp4_10"}) mission->OnPathEnd(AddPath(last), cloud);
  // Five of the six routes are done at this point, so the mark for all of them must still be off.
  // Route 5 completes the set on the next call.
  EXPECT_FALSE(s.allRoutesFinished);
  mission->OnPathEnd(AddPath("wp5_10"), cloud);
  EXPECT_TRUE(s.allRoutesFinished);
  EXPECT_EQ(Count("HINT_M09_03"), 1u);
  // Cloud objects of the test are no particle objects: the tick ends there and they stay.
  mission->Tick();
  EXPECT_FALSE(s.allRoutesFinished);
  EXPECT_TRUE(s.staticParticles.empty());
  EXPECT_EQ(s.clouds.size(), 1u);
  EXPECT_FALSE(mission->TimerRunning("Hint04Time"));
}

TEST_F(Mission09Test, TheRainFadesOverItsDurationInGameTime) {
  HarbourMission09* mission = Start();
  const EMission09::State& s = mission->GetState();
  // The game runs 20 ticks a second, so this is 30 of the 60 seconds, and the rain has gone from
  // 0.2 to 0.2 * (1 - 30 / 60) = 0.1. The second loop adds 31 seconds, one more than needed, so
  // rounding in the summed time cannot leave the rain unfinished.
  for (int i = 0; i < 20 * 30; ++i) mission->Tick();
  EXPECT_NEAR(s.rainCurrent, 0.1f, 1e-3f) << "half the minute, half the rain";
  EXPECT_NEAR(scene_->mRain->GetIntensity(), 0.1f, 1e-3f);
  EXPECT_FALSE(s.rainFinished);
  for (int i = 0; i < 20 * 31; ++i) mission->Tick();
  EXPECT_TRUE(s.rainFinished);
  EXPECT_FLOAT_EQ(scene_->mRain->GetIntensity(), 0.0f);
}

TEST_F(Mission09Test, TheCrewJumpsOnlyWhileOnScreenAfterItsCountdownAndBecomesDrowning) {
  EPerson* crew = AddPerson("schiff01", PRT_CIVILIAN);
  AddZone("schiffsprung01", 200.0f, -100.0f, 400.0f, 100.0f);
  auto* mission = new HarbourMission09();
  // The end of the intro is left out on purpose, since it makes the crew jump at once and the
  // countdown could not be seen.
  mission->StartMission();
  EMission09::State& s = mission->GetState();
  mission->onScreen = false;
  // Ten seconds off screen must not even arm the countdown. The rain does not advance either,
  // because the tick stops at the crew check until the jump is done.
  for (int i = 0; i < 200; ++i) mission->Tick();
  EXPECT_FALSE(s.jumpArmed);
  EXPECT_FLOAT_EQ(s.rainElapsed, 0.0f) << "the tick ends at the crew check";
  mission->onScreen = true;
  // 86 ticks at 20 a second are 4.3 seconds. The two single ticks further down carry the countdown
  // past its end without tying the test to the exact tick.
  for (int i = 0; i < 86; ++i) mission->Tick();
  EXPECT_TRUE(s.jumpArmed);
  EXPECT_FALSE(s.jumpDone) << "4.3 s not yet over";
  mission->Tick();
  mission->Tick();
  EXPECT_TRUE(s.jumpDone);
  EXPECT_TRUE(crew->HasAction("EActionJump"));
  EActionInfo jump = Info(crew);
  EXPECT_EQ(mission->OnActionEnd("EActionJump", &jump), 1);
  EXPECT_EQ(crew->GetRoleType(), PRT_DROWNING);
  EXPECT_FLOAT_EQ(crew->mHealth, 0.7f * crew->mMaxHealth);
  // Added after the start and of the squad, so not one of the crew. His jump gets the same answer
  // 1, but his role must not change to drowning.
  EPerson* unit = AddPerson("ff", PRT_SQUAD);
  EActionInfo other = Info(unit);
  EXPECT_EQ(mission->OnActionEnd("EActionJump", &other), 1) << "any jump is kept";
  EXPECT_EQ(unit->GetRoleType(), PRT_SQUAD);
}

TEST_F(Mission09Test, ABoatCountsThePersonsItUnloads) {
  EVehicle* boat = AddVehicle("FMB", EMission09::kBoatType);
  EVehicle* truck = AddVehicle("other", 8);
  HarbourMission09* mission = Start();
  EMission09::State& s = mission->GetState();
  EActionInfo pick = Info(boat);
  EActionInfo drop = Info(boat);
  EActionInfo other = Info(truck);
  // Two pick-ups by the boat and one by a vehicle of another type. Only the boat's are counted, so
  // the drop brings 2 rescued and not 3. The drop also empties the boat's count, which is why a
  // second one adds nothing.
  mission->OnActionEnd("EActionPickUp", &pick);
  mission->OnActionEnd("EActionPickUp", &pick);
  mission->OnActionEnd("EActionPickUp", &other);
  EXPECT_TRUE(s.boatPicked);
  EXPECT_EQ(mission->OnActionEnd("EActionDrop", &drop), 0);
  EXPECT_EQ(s.crewRescued, 2);
  mission->OnActionEnd("EActionDrop", &drop);
  EXPECT_EQ(s.crewRescued, 2) << "unloaded once";
  mission->OnTimer("Hint11Time", 90.0f);
  EXPECT_EQ(Count("HINT_M09_11"), 0u);
}

// --- Cloud contamination -------------------------------------------------------------------------

TEST_F(Mission09Test, ACloudContaminatesPersonsOnceSparesHazmatAndMakesACivilGroupReactOnce) {
  EPerson* docker = AddPerson("docker", PRT_CIVILIAN);
  EPerson* hazmat = AddHazmat("abc");
  EPerson* far = AddPerson("far", PRT_CIVILIAN);
  EPerson* fleer = AddPerson("civil1", PRT_CIVILIAN);
  EPerson* stayer = AddPerson("civil1", PRT_CIVILIAN);
  EPerson* exempt = AddPerson("civil1", PRT_CIVILIAN);
  // The cloud at the origin stands inside this zone, while the three group members wait at 8000,
  // far beyond its radius of 600. They react because the cloud enters their zone, not because it
  // touches them.
  AddZone("civil_reaction_1", -300.0f, -300.0f, 300.0f, 300.0f);
  NamedUnit* cloud = MissionFixture::AddUnit(AK_OBJECT, "wp", 0.0f, 0.0f);
  Place(docker, 100.0f, 100.0f);
  Place(hazmat, -100.0f, 100.0f);
  Place(far, 9000.0f, 9000.0f);
  for (EPerson* member : {fleer, stayer, exempt}) Place(member, 8000.0f, 0.0f);
  Place(cloud, 0.0f, 0.0f);
  // This terrain class exempts the third member: he neither flees nor draws a random number.
  exempt->mTerrainClass = 4;
  HarbourMission09* mission = Start();
  EMission09::State& s = mission->GetState();
  s.cloudRadius = 600.0f;
  s.lifeDrain = -1.0f;
  s.clouds.push_back(cloud->GetId());
  docker->SetPathByNameW(u"nowhere", true, 0.0f);
  // A draw is raised by one before it is compared with 60, so 10 counts as 11 and the first member
  // flees, while 80 counts as 81 and the second stops. The values are set after Start() so that
  // nothing in the start can use them up.
  mission->draws = {10, 80};
  mission->Tick();
  EXPECT_TRUE(docker->mContaminated[0]);
  EXPECT_FLOAT_EQ(docker->mContamLifeDrain, 0.0f) << "a negative drain counts as 0";
  EXPECT_EQ(docker->mPath, nullptr);
  EXPECT_FALSE(hazmat->IsContaminated());
  EXPECT_FALSE(far->IsContaminated());
  EXPECT_EQ(s.contaminatedCount, 1);
  EXPECT_TRUE(fleer->GetRole()->IsEscaping()) << "draw 11 is below 60: flees";
  EXPECT_FALSE(stayer->GetRole()->IsEscaping()) << "draw 81: stops";
  EXPECT_FALSE(exempt->GetRole()->IsEscaping());
  EXPECT_TRUE(s.civilGroups[1].empty());
  EXPECT_TRUE(mission->draws.empty()) << "the exempt member draws nothing";
  // A second tick: nobody twice, the group is gone.
  mission->draws = {0, 0};
  mission->Tick();
  EXPECT_EQ(s.contaminatedCount, 1);
  EXPECT_EQ(mission->draws.size(), 2u);
}

// Both cars are within the cloud's reach and drive on the same road, and both get the same draw of
// 10. The ordinary car is put on the list of tested cars, while the left one loses its path and
// lets a person out.
TEST_F(Mission09Test, TheCarTestListsOrdinaryCarsAndStopsALeftCarThatLetsAPersonOut) {
  EVehicle* ordinary = AddVehicle("car", 0);
  EVehicle* left = AddVehicle("Left1", 0);
  left->GetPrototype()->mName = BLWString(u"Left civil car");
  NamedUnit* cloud = MissionFixture::AddUnit(AK_OBJECT, "wp", 0.0f, 0.0f);
  Place(ordinary, 100.0f, 0.0f);
  Place(left, -100.0f, 0.0f);
  Place(cloud, 0.0f, 0.0f);
  EPath* road = AddPath("contAuto1");
  HarbourMission09* mission = Start();
  EMission09::State& s = mission->GetState();
  s.clouds.push_back(cloud->GetId());
  for (EVehicle* car : {ordinary, left}) car->mPath = road;
  // Taken before the tick, so that exactly one new person can be checked no matter how many the
  // map already had.
  const int persons = scene_->mPersons.GetCount();
  mission->draws = {10, 10, 2};  // ordinary, left, the prototype of the person who leaves
  mission->Tick();
  EXPECT_EQ(s.testedCars, std::vector<int32_t>{ordinary->GetId()});
  EXPECT_EQ(left->mPath, nullptr) << "the car stops";
  EXPECT_TRUE(s.civilCarContaminated);
  EXPECT_EQ(Count("HINT_M09_14"), 1u);
  ASSERT_EQ(scene_->mPersons.GetCount(), persons + 1);
  EPerson* leaving = nullptr;
  // The new person has no name known to the test, so the flag for leaving a car is what finds him.
  // He stays hidden until the action's tag arrives, which shows him and removes the flag.
  for (auto* node = scene_->mPersons.First(); node != nullptr; node = scene_->mPersons.Next(node))
    if (EPerson* person = ToPerson(node->mValue); person != nullptr && person->HasFlag(EMission09::kLeavingCarFlag))
      leaving = person;
  ASSERT_NE(leaving, nullptr);
  EXPECT_TRUE(leaving->IsHidden());
  EXPECT_TRUE(leaving->HasAction("EActionTag"));
  EXPECT_EQ(mission->OnTag(leaving, EMission09::kTagBecomeVisible), 1);
  EXPECT_FALSE(leaving->IsHidden());
  EXPECT_FALSE(leaving->HasFlag(EMission09::kLeavingCarFlag));

  // The listed car is tested again only after the end of a car route.
  mission->draws = {0};
  mission->Tick();
  EXPECT_EQ(mission->draws.size(), 1u) << "a listed car draws nothing";
  // The road is called "contAuto1", which is no cloud route, so its end takes the other way
  // through OnPathEnd: it empties the list, and the cars can be tested again on their next round.
  mission->OnPathEnd(road, ordinary);
  EXPECT_TRUE(s.testedCars.empty());
}

// --- Truck accident and fires ------------------------------------------------------------------------

TEST_F(Mission09Test, TheTrucksCollisionsFollowTheirRulesAndTheHouseCrashExplodesAndIgnites) {
  EVehicle* truck = AddVehicle("unfall lkw", 0);
  EVehicle* car = AddVehicle("car", 0);
  EPerson* worker = AddPerson("worker", PRT_CIVILIAN);
  NamedUnit* house = MissionFixture::AddUnit(AK_HOUSE, "unfallhouse", 0.0f, 0.0f);
  NamedUnit* crate = MissionFixture::AddUnit(AK_OBJECT, "crate", 0.0f, 0.0f);
  NamedUnit* radiation = MissionFixture::AddUnit(AK_OBJECT, "Contam2_m09", 0.0f, 0.0f);
  HarbourMission09* mission = Start();
  EMission09::State& s = mission->GetState();
  // The answer 1 lets the mover go on and 0 leaves the collision to the default handling. The rows
  // show the order of the rules: radiation passes whoever moves, then a mover other than the truck
  // gets 0, then a step above 0 passes, even against a car that would give 0 at step 0.
  struct Case {
    const char* what;
    EGenericObject* mover;
    EGenericObject* obstacle;
    int32_t step;
    int32_t answer;
  };
  const Case cases[] = {
      {"the radiation passes", car, radiation, 0, 1},     {"the radiation moving passes", radiation, car, 0, 1},
      {"another mover", car, house, 0, 0},                {"a step", truck, car, 1, 1},
      {"a plain object", truck, crate, 0, 1},             {"no obstacle", truck, nullptr, 0, 0},
      {"a vehicle", truck, car, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(mission->OnMoveCollision(c.mover, c.obstacle, c.step), c.answer);
  }
  EXPECT_FALSE(s.truckCrashed);
  EXPECT_EQ(mission->OnMoveCollision(truck, worker, 0), 1) << "a person is pushed aside";
  EXPECT_GE(worker->GetInjuryState(), 1);
  // Only the truck hitting this house sets the crash mark; the same house hit by a car in the
  // table did not. From now on the truck loses its special rules, so the crate that gave 1 before
  // gives 0, while the radiation still passes.
  EXPECT_EQ(mission->OnMoveCollision(truck, house, 0), 0);
  EXPECT_TRUE(s.truckCrashed);
  EXPECT_TRUE(mission->TimerRunning("LKWIsCrashed_WaitAWhile_Time"));
  EXPECT_EQ(mission->OnMoveCollision(truck, crate, 0), 0) << "after the crash: default handling";
  EXPECT_EQ(mission->OnMoveCollision(car, radiation, 0), 1);

  // The crash itself only starts this timer. Objective 4, the three follow-up timers and the end
  // of the camera scene come when it runs out.
  mission->OnTimer("LKWIsCrashed_WaitAWhile_Time", 2.0f);
  EXPECT_EQ(s.cameraState, EMission09::kCameraTruckDone);
  EXPECT_NE(mission->GetObjectives().Find(EMission09::kObjective04), nullptr);
  EXPECT_TRUE(s.objectiveAdded[2]);
  for (const char* timer :
       {"NoInjuredDockworkerThreaded_Time", "NoExtinguishCommandGiven_Time", "SparkleHouseStartsBurning_Time"})
    EXPECT_TRUE(mission->TimerRunning(timer)) << timer;
  EXPECT_EQ(Messages("HINT_M09_OBJ_03"), 1u);
}

TEST_F(Mission09Test, TheHarbourTriggerTakesSquadUnitsAndTheCutsceneFollowsTheTruck) {
  EVehicle* truck = AddVehicle("unfall lkw", 0);
  EPerson* civilian = AddPerson("walker", PRT_CIVILIAN);
  EPerson* unit = AddPerson("ff", PRT_SQUAD);
  HarbourMission09* mission = Start();
  EMission09::State& s = mission->GetState();
  // Each of these two calls is right in one half only: the right trigger with a civilian, then a
  // squad member at another trigger. Neither may start the truck's scene.
  mission->OnTrigger("hafentrigger", civilian);
  mission->OnTrigger("other", unit);
  EXPECT_FALSE(s.squadInTrigger);
  mission->OnTrigger("HafenTrigger", unit);
  EXPECT_TRUE(s.squadInTrigger);
  mission->Tick();
  EXPECT_TRUE(s.truckPhase);
  EXPECT_TRUE(s.truckCutsceneRunning);
  EXPECT_EQ(s.cameraState, EMission09::kCameraToTruck);
  mission->OnAfterCommand("extinguish", nullptr, nullptr);
  EXPECT_TRUE(s.extinguishGiven);
  // The truck's path must exist before the camera arrives. The same callback that ended the intro
  // in Start() now moves the scene on, because its effect depends on cameraState.
  AddPath("lkwPfad");
  mission->OnCameraMoveFinished();
  EXPECT_EQ(s.cameraState, EMission09::kCameraTruckDriving);
  (void)truck;
}

TEST_F(Mission09Test, TheFirstFireSendsTheBrandVehiclesOncePerMissionObject) {
  // All three have the same type, so the name decides who goes, and case does not matter.
  EVehicle* brand1 = AddWaiting(8, "brand");
  EVehicle* brand2 = AddWaiting(8, "BRAND");
  EVehicle* other = AddWaiting(8, "supply");
  HarbourMission09* mission = Start();
  EXPECT_TRUE(mission->IsIgnitionAllowed(nullptr, nullptr));
  EXPECT_TRUE(Dispatched(*brand1));
  EXPECT_TRUE(Dispatched(*brand2));
  EXPECT_FALSE(Dispatched(*other));
  // The action from the first fire has to go, or the check after the second fire would find it and
  // could not tell the two apart.
  brand1->ClearActions();
  mission->IsIgnitionAllowed(nullptr, nullptr);
  EXPECT_FALSE(Dispatched(*brand1)) << "once per mission object";

  const testsupport::fs::path folder = testsupport::MakeTempFolder("zun-mission09");
  ASSERT_FALSE(folder.empty());
  const std::string file = (folder / "save").string();
  ASSERT_TRUE(Save(*mission, file));
  // The mark for having sent the vehicles is not part of the save record, so a newly created
  // mission starts without it even after loading. The list of brand1 was empty until here, so an
  // action found below comes from the loaded mission.
  auto* loaded = static_cast<EMission09*>(CreateMission(EMission09::kMissionNumber));
  ASSERT_NE(loaded, nullptr);
  ASSERT_TRUE(Load(*loaded, file));
  loaded->IsIgnitionAllowed(nullptr, nullptr);
  EXPECT_TRUE(Dispatched(*brand1)) << "again once the game is loaded";
  testsupport::RemoveTree(folder);
}

TEST_F(Mission09Test, TheTimedHintsPlayOnlyWhileTheirTaskIsUndone) {
  struct Case {
    const char* timer;
    const char* hint;
    // Points to the flag in the state that says the task is done, so one loop can set a different
    // flag for each row.
    bool EMission09::State::*done;
  };
  const Case cases[] = {
      {"Hint08Time", "HINT_M09_08", &EMission09::State::someoneDecontaminated},
      {"Hint11Time", "HINT_M09_11", &EMission09::State::boatPicked},
      {"NoInjuredDockworkerThreaded_Time", "HINT_M09_12", &EMission09::State::civilianTreated},
      {"NoExtinguishCommandGiven_Time", "HINT_M09_13", &EMission09::State::extinguishGiven},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timer);
    NewScene();
    HarbourMission09* mission = Start();
    mission->OnTimer(c.timer, 1.0f);
    EXPECT_EQ(Count(c.hint), 1u);
    mission->GetState().*c.done = true;
    mission->OnTimer(c.timer, 1.0f);
    EXPECT_EQ(Count(c.hint), 1u) << "done: no hint";
  }
  // This mission runs in the scene of the last pass, whose hint list is not cleared. That does no
  // harm here, as the count is for a hint that none of the rows plays.
  HarbourMission09* mission = Start();
  mission->OnTimer("hint04time", 10.0f);
  EXPECT_EQ(Count("HINT_M09_04"), 1u) << "names compare ignoring case";
}

TEST_F(Mission09Test, LeadersTreatmentTransportAndTheBurningHousesFollowTheirRules) {
  EPerson* member = AddPerson("civil5", PRT_CIVILIAN);
  EPerson* other = AddPerson("civil5", PRT_CIVILIAN);
  EPerson* patient = AddPerson("docker", PRT_CIVILIAN);
  EVehicle* itw = AddVehicle("ITW", EMission09::kIntensiveCareType, 0, 1);
  EVehicle* rtw = AddVehicle("RTW", 24, 0, 1);
  NamedUnit* house = MissionFixture::AddUnit(AK_HOUSE, "unfallhouse", 0.0f, 0.0f);
  NamedUnit* shed = MissionFixture::AddUnit(AK_HOUSE, "shed", 0.0f, 0.0f);
  HarbourMission09* mission = Start();
  EMission09::State& s = mission->GetState();

  // Led away by a unit, a person leaves his group; following nobody (0) changes nothing.
  mission->OnPersonFollow(member, 0);
  EXPECT_EQ(s.civilGroups[5].size(), 2u);
  mission->OnPersonFollow(member, -1);
  EXPECT_EQ(s.civilGroups[5], std::vector<int32_t>{other->GetId()});

  // The treatment of an injured civilian counts only in the truck phase.
  patient->Injure(0, true, -1);
  EActionInfo treat = Info(nullptr, patient->GetId());
  mission->OnActionEnd("EActionTreatPerson", &treat);
  EXPECT_FALSE(s.civilianTreated);
  // The same record is sent twice, once before and once after this line, so the truck phase is the
  // only thing that differs.
  s.truckPhase = true;
  mission->OnActionEnd("EActionTreatPerson", &treat);
  EXPECT_TRUE(s.civilianTreated);

  // The intensive-care ambulance goes home with the last injured; another ambulance stays.
  mission->SetCounter("Injured Persons", 1);
  mission->OnPersonTransported(itw, patient);
  EXPECT_FALSE(itw->HasAction("EActionReturnToBase")) << "someone is still injured";
  mission->SetCounter("Injured Persons", 0);
  mission->OnPersonTransported(rtw, patient);
  EXPECT_FALSE(rtw->HasAction("EActionReturnToBase"));
  mission->OnPersonTransported(itw, patient);
  EXPECT_TRUE(itw->HasAction("EActionReturnToBase"));

  // Any object may burn out; the burning houses bring their hints once, one a tick.
  EXPECT_TRUE(mission->IsDestructionAllowed(house));
  EXPECT_TRUE(mission->IsDestructionAllowed(shed));
  // Nine houses are enough for both hints and still one below the ten that lose the mission. The
  // first tick plays hint 15, the second hint 16 and the third nothing new.
  mission->SetCounter("Burning Houses", 9);
  mission->Tick();
  EXPECT_EQ(Count("HINT_M09_15"), 1u);
  EXPECT_EQ(Count("HINT_M09_16"), 0u);
  mission->Tick();
  mission->Tick();
  EXPECT_EQ(Count("HINT_M09_15"), 1u);
  EXPECT_EQ(Count("HINT_M09_16"), 1u);
}

// --- Save data -------------------------------------------------------------------------------------

TEST_F(Mission09Test, ASaveLoadsAndSavesAgainToTheSameBytesAndBadCountsFail) {
  HarbourMission09* mission = Start();
  EMission09::State& s = mission->GetState();
  // Each list gets different ids and sizes, and group 7 is left empty, so a mix-up between lists
  // or a dropped empty group would show after loading.
  s.boats.push_back({77, 2});
  s.clouds = {5, 6};
  s.testedCars = {9};
  s.staticParticles = {11};
  s.civilGroups[2] = {21, 22};
  s.civilGroups[7] = {};
  s.decontaminated = {31};
  s.contaminatedCount = 4;
  s.routeFinished[4] = true;
  s.jumpCountdown = 1.5f;
  s.hint15 = true;
  s.cloudRadius = 700.0f;
  const testsupport::fs::path folder = testsupport::MakeTempFolder("zun-mission09");
  ASSERT_FALSE(folder.empty());
  const std::string first = (folder / "first").string();
  const std::string again = (folder / "again").string();
  ASSERT_TRUE(Save(*mission, first));
  auto* loaded = static_cast<EMission09*>(CreateMission(EMission09::kMissionNumber));
  ASSERT_NE(loaded, nullptr);
  ASSERT_TRUE(Load(*loaded, first));
  const EMission09::State& l = loaded->GetState();
  ASSERT_EQ(l.boats.size(), 1u);
  EXPECT_EQ(l.boats[0].boat, 77);
  EXPECT_EQ(l.boats[0].persons, 2);
  EXPECT_EQ(l.clouds, (std::vector<int32_t>{5, 6}));
  EXPECT_EQ(l.civilGroups.size(), 2u);
  EXPECT_EQ(l.civilGroups.at(2), (std::vector<int32_t>{21, 22}));
  EXPECT_EQ(l.decontaminated, std::vector<int32_t>{31});
  EXPECT_TRUE(l.routeFinished[4]);
  EXPECT_TRUE(l.hint15);
  EXPECT_FLOAT_EQ(l.cloudRadius, 700.0f);
  ASSERT_TRUE(Save(*loaded, again));
  // Comparing the bytes of both saves also covers the saved fields that are not checked one by one
  // above.
  EXPECT_EQ(testsupport::ReadBytes(first), testsupport::ReadBytes(again));

  // A record cut short, or one whose civil group count the file cannot hold, fails and leaves
  // the mission as it was.
  const std::string bytes = testsupport::ReadBytes(first);
  // The record ends with the list of decontaminated people, its count and then the single id 31.
  // Cutting four bytes removes the id while the count still promises one.
  testsupport::WriteBytes(folder / "cut", bytes.substr(0, bytes.size() - 4));
  // The file holds 4 here, so a 9 after the failed load shows that nothing was copied into the
  // mission before the whole record had been read.
  loaded->GetState().contaminatedCount = 9;
  EXPECT_FALSE(Load(*loaded, (folder / "cut").string()));
  EXPECT_EQ(loaded->GetState().contaminatedCount, 9);
  // The group count stands 4 (decontaminated list) + 4 (its count) + 20 (the two groups) bytes
  // before the end.
  std::string huge = bytes;
  // Counted back from the end: 8 bytes for the decontaminated list, 24 for the groups and 4 for
  // the group count itself, 36 in all. Group 2 takes 16 bytes, its number, its count and two ids,
  // and the empty group 7 takes 8. Changing the groups or the list set above moves this position.
  const size_t at = huge.size() - 8 - 24 - 4;
  huge[at] = '\xff';
  huge[at + 1] = '\xff';
  huge[at + 2] = '\xff';
  // With the lowest byte first the four bytes make 2147483647, the largest positive 32-bit number.
  // The count is therefore not refused for being negative but for being more than the file can
  // hold.
  huge[at + 3] = '\x7f';
  testsupport::WriteBytes(folder / "huge", huge);
  EXPECT_FALSE(Load(*loaded, (folder / "huge").string()));
  EXPECT_EQ(loaded->GetState().contaminatedCount, 9);
  testsupport::RemoveTree(folder);
}

}  // namespace
