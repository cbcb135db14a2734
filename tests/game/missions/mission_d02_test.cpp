// The extended edition's second mission (number 14) on a small harbour built in code: the
// start's defaults, counts and named objects and the shipped tuning file; the rain's fade; the
// landing zones; the fire boats' crews and their way to the landing stage; the losses with their
// replacements; the deaths; the objectives, the hub's fires and the progress window; the timed
// hints; and the save record.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/devices.h"
#include "baselib/filesystem.h"
#include "game/actions/action.h"
#include "game/actions/action_list.h"
#include "game/actions/move_action.h"
#include "game/actors/virtual_object.h"
#include "game/actors/waiting_point.h"
#include "game/mission_scripts/mission_d02.h"
#include "game/mission_scripts/mission_scripts.h"
#include "game/missions/mission_factory.h"
#include "game/missions/mission_host.h"
#include "game/objects/actor.h"
#include "game/objects/fire_object.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/weather.h"
#include "game/session/game.h"
#include "game/vehicles/vehicle.h"
#include "tests/game/missions/mission_script_fixture.h"
#include "tests/support/temp_tree.h"

namespace {

using missiontest::MissionScriptFixture;

// The mission under test with its hint output captured. The override doesn't call the base, so a
// hint's count here is how often the mission asked for it; the rest of the mission runs as it is.
class RecordingD02 final : public EMissionD02 {
 public:
  void PlayHint(const char* textId) override { hints.emplace_back(textId); }
  int Count(const char* hint) const { return static_cast<int>(std::count(hints.begin(), hints.end(), hint)); }
  std::vector<std::string> hints;
};

// Builders for a small harbour plus two recording hosts. The mission looks up its objects by name
// inside StartMission, so what it must find has to be added before Start; vehicles added later are
// left out of its start counts.
class D02Test : public MissionScriptFixture {
 protected:
  // The hosts are installed before the scripts are set up. The four names are the commands the
  // tests hand to OnAfterCommand or put on a person.
  void SetUp() override {
    MissionFixture::SetUp();
    SetSessionHost(&host);
    SetMissionHost(&missionHost);
    SetUpScripts({"Extinguish", "Cool", "PickUp", "FlyToLanding"});
  }
  // The scripts go first, and the mission host is unset because it points at a member of this
  // fixture and would dangle once the test object is gone.
  void TearDown() override {
    TearDownScripts(EMissionD02::kMissionNumber);
    SetMissionHost(nullptr);
    MissionFixture::TearDown();
  }

  // Puts a box 20 by 20 and 50 high around the point: (50, 50) covers 40 to 60 on both axes. The
  // object leaves the grid before its box changes and joins again afterwards, so the grid doesn't
  // hold it under its old place.
  static void Place(EGenericObject* object, float x, float y) {
    SceneGrid* grid = Actor::GetSceneGrid();
    if (grid != nullptr) grid->RemoveObject(object, true);
    object->SetBox({x - 10.0f, y - 10.0f, 0.0f}, {x + 10.0f, y + 10.0f, 50.0f});
    object->mPosition = {x, y, 0.0f};
    if (grid != nullptr) grid->AddObject(object);
  }
  // A landing zone over the square from (x0, y0), from z 0 to its height.
  VirtualObject* AddZone(const char* name, float x0, float y0, float size) {
    // A size of 100 at (0, 0) gives the bounds 0 to 100 on x and y and 0 to 400 on z, which the
    // landing cases probe at their edges.
    auto* zone = static_cast<VirtualObject*>(scene_->AddActor(new VirtualObject(), false));
    zone->SetName(BLString(name).ToWide());
    zone->mPolygon->mRecordUndo = false;
    for (const eng::Vec3& p : {eng::Vec3{x0, y0, 0.0f}, eng::Vec3{x0 + size, y0, 0.0f},
                               eng::Vec3{x0 + size, y0 + size, 0.0f}, eng::Vec3{x0, y0 + size, 0.0f}})
      zone->mPolygon->AddPoint(p, false);
    zone->mHeight = 400.0f;
    // Comes last, once the corners and the height are both set.
    zone->Refresh();
    return zone;
  }
  // The direction and the radius matter: the fire boat test derives the boat's target from them, a
  // part of the radius along +y from the stage.
  WaitingPoint* AddLandingStage(float x, float y) {
    auto* stage = static_cast<WaitingPoint*>(scene_->AddActor(new WaitingPoint(), false));
    stage->SetName(BLString(EMissionD02::kLandingStage).ToWide());
    stage->mPosition = {x, y, 0.0f, 1.0f};
    stage->mDirection = {0.0f, 1.0f, 0.0f, 1.0f};
    stage->mRadius = 200.0f;
    return stage;
  }
  // Links the fire both ways by hand: the fire knows its owner and the owner lists the fire. Tests
  // later light a fire by setting mBurning through the owner's list, which is what
  // CountBurningHubFires answers to.
  EFireObject* AddFire(EGenericObject* owner, bool burning) {
    auto* fire = new EFireObject(eng::Vec4{owner->mPosition.x, owner->mPosition.y, 0.0f, 1.0f}, 20.0f, 40.0f,
                                 "Standard");
    scene_->AddActor(fire, true);
    fire->mOwner = owner;
    fire->mEnergy = 1.0f;
    fire->mBurning = burning;
    owner->mFireObjects.push_back(fire);
    return fire;
  }
  EVehicle* Vehicle(const char* name, int32_t type, float x, float y) {
    EVehicle* vehicle = AddVehicle(name, type, 4, 2);
    Place(vehicle, x, y);
    return vehicle;
  }
  // The mission started, its intro flight begun and ended (the session owns it).
  RecordingD02* Start() {
    // The order matters. OnCameraMoveFinished ends the intro only if the intro timer came first;
    // without that call the objectives would not be added and UpdateObjectives would have nothing
    // to judge.
    auto* mission = new RecordingD02();
    mission->StartMission();
    mission->OnTimer(EMissionD02::kTimerIntroStart, 0.0f);
    mission->OnCameraMoveFinished();
    return mission;
  }
  // Simulation ticks of the session on this test's own clock (1/20 s a frame); how many ran.
  int Ticks(int ticks) {
    // Taken before the first Update, which runs no tick because the tick time has just been
    // zeroed. Each loop step then adds 0.05 s and runs one, so Ticks(1) gives 1; the rain test
    // asserts this before it relies on it.
    const int32_t before = game_->GetTickCount();
    game_->SetTickTime(0.0f);
    game_->Update(true);
    for (int i = 0; i < ticks; ++i) {
      host.seconds += 0.05;
      game_->Update(true);
    }
    return game_->GetTickCount() - before;
  }
  // IsCommandAllowed takes no target point, so the point has to reach the session first through a
  // command. Without a session this does nothing.
  static void Aim(float x, float y, float z) {
    if (Game* game = Game::Get()) game->OnRemoteCommand(eng::Vec4{x, y, z, 1.0f}, 0);
  }

  // Its seconds are the clock that Ticks moves on by hand.
  missiontest::RecordingSessionHost host;
  // Records the vehicles sent, the messages and the pages of the progress window, so the tests can
  // check what the mission asked of its host.
  missiontest::RecordingProgressHost missionHost;
};

// =============================================================================================
// Start
// =============================================================================================

TEST_F(D02Test, TheStartCountsTheVehiclesFindsTheHarbourAndRunsTheIntroToTheObjectives) {
  // Mixed case on purpose, here and in the names below: the lookups must find "Hub", "bm1" and
  // "heli2" however they are written.
  EGenericObject* hub = AddUnit(AK_OBJECT, "Hub", 0, 0);
  EGenericObject* bm1 = AddUnit(AK_OBJECT, "bm1", 100, 0);
  EGenericObject* bm1b = AddUnit(AK_OBJECT, "BM1", 200, 0);
  EGenericObject* bm2 = AddUnit(AK_OBJECT, "BM2", 300, 0);
  // Belongs to neither list. The exact comparisons of bm1 and bm2 below would fail if it were
  // taken in.
  AddUnit(AK_OBJECT, "BM3", 400, 0);
  VirtualObject* zone1 = AddZone("HELI1", 0, 0, 100);
  VirtualObject* zone2 = AddZone("heli2", 200, 0, 100);
  WaitingPoint* stage = AddLandingStage(0, 500);
  // "s" is the whole name and must become a drowning person; "Sam" merely begins with the letter
  // and must stay a civilian.
  EPerson* drowning = AddPerson("s", PRT_CIVILIAN);
  EPerson* walker = AddPerson("Sam", PRT_CIVILIAN);
  EVehicle* boat = Vehicle("FMB", EMissionD02::kTypeFireBoat, 1000, 1000);
  EVehicle* flb = Vehicle("FLB", EMissionD02::kTypeFLB, 1200, 1000);
  Vehicle("RHC 1", EMissionD02::kTypeRescueHelicopter, 1400, 1000);
  Vehicle("RHC 2", EMissionD02::kTypeRescueHelicopter, 1600, 1000);
  // Checked before the start, so that the boat being held afterwards is known to be the mission's
  // doing.
  ASSERT_TRUE(boat->IsControllable());
  auto* mission = new RecordingD02();
  // Called directly and not through Start, so the state between the start and the end of the intro
  // flight can be looked at.
  mission->StartMission();
  const EMissionD02::State& s = mission->GetState();
  // The constructor's values without a tuning file.
  EXPECT_EQ(s.maxPersonsKilled, 1);
  EXPECT_EQ(s.burningHubFiresForAbort, 2);
  EXPECT_FLOAT_EQ(s.introCameraSpeed, 5.0f);
  EXPECT_FLOAT_EQ(s.introWait, 2.0f);
  EXPECT_FLOAT_EQ(s.rainStopsAfter, 120.0f);
  EXPECT_FLOAT_EQ(s.rainFadeOut, 10.0f);
  EXPECT_EQ(mission->GetFLBLossesForSupply(), 2);
  // In the order of the hint timers 01, 02, 03, 07, 08 and 11: the first is 20 s, the last 180 s.
  const float times[] = {20.0f, 45.0f, 90.0f, 120.0f, 150.0f, 180.0f};
  for (int i = 0; i < EMissionD02::kHintTimerCount; ++i) EXPECT_FLOAT_EQ(mission->GetHintTime(i), times[i]) << i;
  // Step 3: the counts and the fire boat held.
  EXPECT_EQ(s.helicoptersAtStart, 2);
  EXPECT_EQ(s.flbsAtStart, 1);
  EXPECT_FALSE(boat->IsControllable());
  EXPECT_TRUE(flb->IsControllable());
  // Step 4: "S" drowns, names compared without case.
  EXPECT_EQ(drowning->GetRoleType(), PRT_DROWNING);
  EXPECT_EQ(walker->GetRoleType(), PRT_CIVILIAN);
  // Step 5.
  EXPECT_EQ(s.hub, hub->GetId());
  // The order counts too: the ids stand in the order in which the units were added.
  EXPECT_EQ(s.bm1, (std::vector<int32_t>{bm1->GetId(), bm1b->GetId()}));
  EXPECT_EQ(s.bm2, (std::vector<int32_t>{bm2->GetId()}));
  EXPECT_EQ(s.landingZone1, zone1->GetId());
  EXPECT_EQ(s.landingZone2, zone2->GetId());
  EXPECT_EQ(s.landingStage, stage->GetId());
  // Step 6: the rain full.
  EXPECT_EQ(s.rainState, EMissionD02::kRainFull);
  ASSERT_NE(scene_->mRain, nullptr);
  EXPECT_FLOAT_EQ(scene_->mRain->GetIntensity(), 1.0f);
  // Steps 7 and 8: the seven timers, the intro waiting for its flight.
  ENamedTimers& timers = mission->GetTimers();
  for (const char* name : {"Timer_RainStopsAfterMissionStart", "hint01Timer", "hint02Timer", "hint03Timer",
                           "hint07Timer", "hint08Timer", "hint11Timer", "Timer_CutSceneMissionStartStart"})
    EXPECT_TRUE(timers.IsRunning(name)) << name;
  EXPECT_TRUE(s.introRunning);
  EXPECT_EQ(s.cutsceneState, EMissionD02::kSceneNone);
  // A camera move before the flight ends nothing.
  mission->OnCameraMoveFinished();
  EXPECT_TRUE(s.introRunning);
  // UpdateObjectives answers 0 while the mission runs, 1 when it is won and 2 when it has failed.
  // With no objectives added yet the empty list must not count as a win.
  EXPECT_EQ(mission->UpdateObjectives(), 0);
  EXPECT_EQ(mission->GetObjectives().GetCount(), 0);
  mission->OnTimer(EMissionD02::kTimerIntroStart, 0.0f);
  EXPECT_EQ(s.cutsceneState, EMissionD02::kSceneIntro);
  // Set while the flight is under way. The 3 found afterwards shows that the injured are counted
  // when the flight ends and not when the mission starts.
  mission->SetCounter("Injured Persons", 3);
  mission->OnCameraMoveFinished();
  EXPECT_FALSE(s.introRunning);
  EXPECT_EQ(s.cutsceneState, EMissionD02::kSceneNone);
  EXPECT_TRUE(s.objectivesAdded);
  EXPECT_EQ(s.injuredAtObjectiveStart, 3);
  EXPECT_NE(mission->GetObjectives().Find(EMissionD02::kObjective01), nullptr);
  EXPECT_NE(mission->GetObjectives().Find(EMissionD02::kObjective02), nullptr);
  EXPECT_TRUE(mission->IsVehicleFunctionFlag());
}

// Tells two kinds of absence apart. With no file the constructor's values stand, as the start test
// shows; with a file that opens, a key it lacks gives 0 and not the constructor's value.
TEST_F(D02Test, TheShippedTuningFileNamesEveryKeyAndAMissingKeyOfAnOpenedFileReadsZero) {
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"the shipped file", testsupport::ReadBytes(std::string(ZUN_SOURCE_DIR) + "/media/Tables/missions/missiond02.xml")},
      {"a file of two keys",
       "<missioninfo><TimeStopRaining value=\"4.5\"/><NumDestroyedFLBsToTriggerSupplyUnit value=\"3\"/></missioninfo>"},
  };
  ASSERT_FALSE(cases[0].text.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const testsupport::fs::path folder = testsupport::MakeTempFolder("zun-missiond02");
    ASSERT_FALSE(folder.empty());
    const testsupport::fs::path data = folder / "data";
    // The path below the mounted folder has to match the one the mission asks for, since
    // StartMission finds the file through the base: mount.
    testsupport::WriteBytes(data / "specs" / "missions" / "missiond02.xml", c.text);
    {
      // Lives just for this block, so the device is gone before the folder under it is removed.
      FSDeviceBase base;
      ASSERT_TRUE(BLFileSystem::Mount(u"base:", testsupport::U16(data.string() + "/").c_str()));
      auto* mission = new RecordingD02();
      mission->StartMission();
      const EMissionD02::State& s = mission->GetState();
      // Tells the cases apart by address. This works because the loop binds by reference; a copy
      // would have an address of its own and both cases would take the other branch.
      if (&c == &cases[0]) {
        EXPECT_EQ(s.maxPersonsKilled, 1);
        EXPECT_EQ(s.burningHubFiresForAbort, 2);
        EXPECT_EQ(mission->GetFLBLossesForSupply(), 2);
        EXPECT_FLOAT_EQ(s.rainStopsAfter, 120.0f);
        EXPECT_FLOAT_EQ(s.rainFadeIn, 10.0f);
        EXPECT_FLOAT_EQ(s.rainFadeOut, 10.0f);
        EXPECT_FLOAT_EQ(s.introCameraSpeed, 5.0f);
        EXPECT_FLOAT_EQ(s.introWait, 2.0f);
        EXPECT_FLOAT_EQ(mission->GetHintTime(EMissionD02::kHint01), 20.0f);
        EXPECT_FLOAT_EQ(mission->GetHintTime(EMissionD02::kHint11), 180.0f);
      } else {
        // TimeStopRaining sets the length of the fade, not the time until the rain stops: that
        // one, rainStopsAfter, stays without a key here and reads 0.
        EXPECT_FLOAT_EQ(s.rainFadeOut, 4.5f);
        EXPECT_EQ(mission->GetFLBLossesForSupply(), 3);
        // The constructor's value is 1. The file opened but doesn't name the key, so 0 replaces
        // it.
        EXPECT_EQ(s.maxPersonsKilled, 0);
        EXPECT_FLOAT_EQ(s.rainStopsAfter, 0.0f);
        EXPECT_FLOAT_EQ(mission->GetHintTime(EMissionD02::kHint03), 0.0f);
        // Not stored: after a load the FLB losses for a replacement are the constructor's 2.
        const std::string file = (folder / "save").string();
        ASSERT_TRUE(Save(*mission, file));
        auto* loaded = static_cast<EMissionD02*>(CreateMission(EMissionD02::kMissionNumber));
        ASSERT_NE(loaded, nullptr);
        ASSERT_TRUE(Load(*loaded, file));
        EXPECT_EQ(loaded->GetFLBLossesForSupply(), 2);
        // The constructor's length is 10, so 4.5 can only have come out of the record, unlike the
        // losses checked above.
        EXPECT_FLOAT_EQ(loaded->GetState().rainFadeOut, 4.5f);
      }
    }
    testsupport::RemoveTree(folder);
  }
}

// =============================================================================================
// Rain
// =============================================================================================

TEST_F(D02Test, TheRainFadesOutOverItsLengthAfterItsTimerAndALengthOfNoneLastsATenthOfASecond) {
  struct Case {
    // A fade of 10 s is 200 ticks: 100 ticks reach the middle and 120 more make 220, past the end.
    // A length of 0 becomes a tenth of a second, or 2 ticks, so 1 and then 4 more go past it as
    // well.
    float length;
    int ticksToHalf;  // ticks of 1/20 s to about half the fade
    int ticksToEnd;   // further ticks until it has surely ended
  };
  for (const Case c : {Case{10.0f, 100, 120}, Case{0.0f, 1, 4}}) {
    SCOPED_TRACE(c.length);
    RecordingD02* mission = Start();
    EMissionD02::State& s = mission->GetState();
    // Set after the start, straight in the state, so no tuning file is needed and the length is in
    // place before the fade begins.
    s.rainFadeOut = c.length;
    ASSERT_EQ(Ticks(1), 1);
    EXPECT_FLOAT_EQ(scene_->mRain->GetIntensity(), 1.0f) << "full until the timer";
    // The timer's event is given by hand, so the test needn't run through the 120 s before it.
    mission->OnTimer(EMissionD02::kTimerRainStops, 0.0f);
    EXPECT_EQ(s.rainState, EMissionD02::kRainFadingOut);
    Ticks(c.ticksToHalf);
    const float half = scene_->mRain->GetIntensity();
    if (c.length > 0.0f) {
      // One tick changes the intensity by 1/200, or 0.005, so the tolerance of 0.02 allows about 4
      // ticks either way.
      EXPECT_NEAR(half, 0.5f, 0.02f);
      EXPECT_EQ(s.rainState, EMissionD02::kRainFadingOut);
    } else {
      // The length of 0 has been replaced in the state itself, which keeps the fade from dividing
      // its elapsed time by nothing.
      EXPECT_FLOAT_EQ(s.rainFadeOut, EMissionD02::kShortestRainFade);
    }
    Ticks(c.ticksToEnd);
    EXPECT_EQ(s.rainState, EMissionD02::kRainNone);
    EXPECT_FLOAT_EQ(scene_->mRain->GetIntensity(), 0.0f);
    // Over: later ticks leave the rain alone.
    scene_->mRain->SetIntensity(0.3f);
    Ticks(2);
    EXPECT_FLOAT_EQ(scene_->mRain->GetIntensity(), 0.3f);
    // The session owns the mission, so this ends it, and neither mission nor s may be used
    // afterwards. The next case starts with a new one.
    Game::Get()->SetMission(nullptr);
  }
}

// =============================================================================================
// Landing zones
// =============================================================================================

TEST_F(D02Test, ARescueHelicopterMayNotLandInAZoneThatHoldsAnotherOne) {
  // The first helicopter stands in heli1. In heli2 there is just a boat, which shows that a zone
  // counts as taken by another helicopter and not by any vehicle.
  AddZone("heli1", 0, 0, 100);
  AddZone("heli2", 1000, 0, 100);
  EVehicle* first = Vehicle("RHC 1", EMissionD02::kTypeRescueHelicopter, 50, 50);
  EVehicle* second = Vehicle("RHC 2", EMissionD02::kTypeRescueHelicopter, -3000, -3000);
  EVehicle* boat = Vehicle("FLB", EMissionD02::kTypeFLB, 1050, 50);
  RecordingD02* mission = Start();
  struct Case {
    const char* what;
    EGenericObject* unit;
    const char* command;
    eng::Vec4 point;
    bool allowed;
  };
  // The bounds belong to the zone: (0, 0, 0) and (100, 100, 400) are refused, while x 100.5 or z
  // 401 is already outside and allowed. The rule also needs the landing command, a rescue
  // helicopter and a different helicopter in the zone, and the last cases drop these one at a
  // time.
  const Case cases[] = {
      {"into the zone holding the first", second, "FlyToLanding", {20, 20, 0, 1}, false},
      {"onto the zone's corner", second, "FlyToLanding", {0, 0, 0, 1}, false},
      {"onto the zone's far bound", second, "FlyToLanding", {100, 100, 400, 1}, false},
      {"just outside the bound", second, "FlyToLanding", {100.5f, 50, 0, 1}, true},
      {"above the zone's box", second, "FlyToLanding", {50, 50, 401, 1}, true},
      {"outside both zones", second, "FlyToLanding", {500, 500, 0, 1}, true},
      {"into the zone holding only itself", first, "FlyToLanding", {50, 50, 0, 1}, true},
      {"into the zone holding a boat", second, "FlyToLanding", {1050, 50, 0, 1}, true},
      {"another command", second, "FlyTo", {20, 20, 0, 1}, true},
      {"another vehicle", boat, "FlyToLanding", {20, 20, 0, 1}, true},
  };
  for (const Case& c : cases) {
    // Must come before the question, which is answered for the point last given to the session.
    Aim(c.point.x, c.point.y, c.point.z);
    EXPECT_EQ(mission->IsCommandAllowed(c.command, c.unit, nullptr), c.allowed) << c.what;
  }
  // With the first gone from the zone, the second may land there.
  Place(first, -2000, -2000);
  Aim(20, 20, 0);
  EXPECT_TRUE(mission->IsCommandAllowed("FlyToLanding", second, nullptr));
}

// =============================================================================================
// Fire boats
// =============================================================================================

TEST_F(D02Test, AFireBoatGetsFourFirefightersAndStaysHeldUntilItHasEmptiedAtTheLandingStage) {
  // The stage faces +y from (500, 0), so the boats at y 800 and 1800 lie straight out in front of
  // it.
  AddLandingStage(500, 0);
  EVehicle* boat = Vehicle("FMB", EMissionD02::kTypeFireBoat, 500, 800);
  EVehicle* supply = Vehicle("supply FMB", EMissionD02::kTypeFireBoat, 500, 1800);
  // Marks a boat held back as a replacement: hidden and not deployed by itself. Its crew must come
  // out empty, without even the diver that was in the list.
  supply->mNoAutoDeploy = true;
  supply->Hide();
  EVehicle* flb = Vehicle("FLB", EMissionD02::kTypeFLB, 900, 800);
  RecordingD02* mission = Start();
  // Crews.
  struct Crew {
    EVehicle* vehicle;
    std::vector<std::string> expected;
  };
  const std::vector<std::string> four(EMissionD02::kFireBoatCrewSize, EMissionD02::kFireBoatCrewUnit);
  // The crew list is passed in with one diver and changed in place. The fire boat's is replaced,
  // not added to, the supply boat's is emptied and the FLB's is left as it was.
  for (const Crew& c : {Crew{boat, four}, Crew{supply, {}}, Crew{flb, {"DIVER"}}}) {
    std::vector<BLString> crew{BLString("DIVER")};
    mission->OnVehicleCreated(c.vehicle, crew);
    std::vector<std::string> names;
    for (const BLString& name : crew) names.emplace_back(name.GetText());
    EXPECT_EQ(names, c.expected) << c.vehicle->GetName().GetText();
  }
  // Its firefighters carry the hose; others keep their equipment.
  EPerson* firefighter = AddPerson("ff", PRT_SQUAD);
  // The command is what makes a firefighter here. The medic has the same role but lacks the
  // command, so the equipment must not change for the medic.
  firefighter->AddCommand("Extinguish", true);
  EPerson* medic = AddPerson("medic", PRT_SQUAD);
  mission->OnVehicleCrewCreated(firefighter, boat);
  mission->OnVehicleCrewCreated(medic, boat);
  EXPECT_EQ(firefighter->GetEquipment(), EMissionD02::kFireBoatCrewEquipment);
  EXPECT_NE(medic->GetEquipment(), EMissionD02::kFireBoatCrewEquipment);
  // Arrived: it drives to the landing stage and empties there, still held.
  ASSERT_FALSE(boat->IsControllable());
  // Emptied first, so that the two actions counted below are those the mission adds on arrival.
  boat->mActionList.Clear();
  EActionInfo info;
  info.owner = boat;
  // The action is told apart by its name and the boat by the info's owner; the same info serves
  // for the later ends, with the owner changed for the FLB.
  EXPECT_EQ(mission->OnActionEnd("EActionUnitArrived", &info), 0);
  ASSERT_EQ(boat->mActionList.GetCount(), 2);
  EXPECT_STREQ(boat->mActionList.GetAt(0)->GetName(), "EActionMove");
  EXPECT_STREQ(boat->mActionList.GetAt(1)->GetName(), "EActionEmptyBoat");
  const auto* move = dynamic_cast<const EActionMove*>(boat->mActionList.GetAt(0));
  ASSERT_NE(move, nullptr);
  // The stage is at (500, 0) with direction +y and radius 200, so the target is x 500 and y 0 +
  // 0.7 * 200 = 140.
  EXPECT_NEAR(move->GetTarget().x, 500.0f, 0.01f);
  EXPECT_NEAR(move->GetTarget().y, 0.7f * 200.0f, 0.01f) << "seven tenths of the stage's radius out";
  EXPECT_FALSE(boat->IsControllable());
  // Other ends change nothing; the emptying frees it.
  mission->OnActionEnd("EActionMove", &info);
  EXPECT_FALSE(boat->IsControllable());
  mission->OnActionEnd("EActionEmptyBoat", &info);
  EXPECT_TRUE(boat->IsControllable());
  // Another type's arrival is left alone.
  flb->mActionList.Clear();
  info.owner = flb;
  mission->OnActionEnd("EActionUnitArrived", &info);
  EXPECT_EQ(flb->mActionList.GetCount(), 0);
}

// =============================================================================================
// Losses and deaths
// =============================================================================================

TEST_F(D02Test, ALossAfterTheReplacementOfItsKindWasSentFailsTheMission) {
  // One row is a number of wrecks of one type and what must follow from it. The dispatch and the
  // failure are separate steps: the loss that sends the replacement doesn't fail the mission, a
  // later one does.
  struct Case {
    const char* what;
    int32_t type;
    int32_t atStart;  // of the type on the map at the start
    int wrecks;
    int dispatched;
    int32_t reason;
    const char* hint;
  };
  // A fire boat is replaced at its first loss, helicopters once all that stood there at the start
  // are lost, FLBs at the second loss. For FLBs the failure also waits until more are lost than
  // stood there at the start: with 1 the third fails, but with 3 the third is still borne and the
  // fourth fails.
  const Case cases[] = {
      {"a fire boat: the first sends one", EMissionD02::kTypeFireBoat, 1, 1, 1, 0, "HINT_M02D_SUPPLY_01"},
      {"a fire boat: the second fails", EMissionD02::kTypeFireBoat, 1, 2, 1, 3, "HINT_M02D_SUPPLY_01"},
      {"one of two helicopters", EMissionD02::kTypeRescueHelicopter, 2, 1, 0, 0, nullptr},
      {"both helicopters send one", EMissionD02::kTypeRescueHelicopter, 2, 2, 1, 0, "HINT_M02D_SUPPLY_02"},
      {"the third helicopter fails", EMissionD02::kTypeRescueHelicopter, 2, 3, 1, 3, "HINT_M02D_SUPPLY_02"},
      {"one FLB of one", EMissionD02::kTypeFLB, 1, 1, 0, 0, nullptr},
      {"two FLBs send one", EMissionD02::kTypeFLB, 1, 2, 1, 0, "HINT_M02D_SUPPLY_03"},
      {"three FLBs of one fail", EMissionD02::kTypeFLB, 1, 3, 1, 3, "HINT_M02D_SUPPLY_03"},
      {"three FLBs of three do not", EMissionD02::kTypeFLB, 3, 3, 1, 0, "HINT_M02D_SUPPLY_03"},
      {"four FLBs of three fail", EMissionD02::kTypeFLB, 3, 4, 1, 3, "HINT_M02D_SUPPLY_03"},
      {"any other vehicle", 5, 1, 3, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first atStart ones stand on the map at the start, the rest (replacements) come later.
    std::vector<EVehicle*> vehicles;
    // Sets the vehicles in a row, 100 apart, and keeps them so they can be wrecked and removed by
    // index.
    const auto add = [&](int i) {
      vehicles.push_back(Vehicle(BLString::FromFormat("v%d", i).GetText(), c.type, 100.0f * i, 3000.0f));
    };
    for (int i = 0; i < c.atStart; ++i) add(i);
    RecordingD02* mission = Start();
    // Added after the start, so they don't raise the mission's start counts, just as a replacement
    // wouldn't.
    for (int i = c.atStart; i < c.wrecks; ++i) add(i);
    // Forgets whatever was sent before, so the count below comes from the wrecks alone.
    missionHost.dispatched.clear();
    for (int i = 0; i < c.wrecks; ++i) mission->OnVehicleWrecked(vehicles[static_cast<size_t>(i)]);
    EXPECT_EQ(static_cast<int>(missionHost.dispatched.size()), c.dispatched);
    if (c.dispatched > 0) {
      EXPECT_EQ(missionHost.dispatched[0], c.type);
    }
    EXPECT_EQ(mission->GetState().failReason, c.reason);
    // A failure is noted at once in failReason, and the next UpdateObjectives reports it as 2.
    EXPECT_EQ(mission->UpdateObjectives(), c.reason != 0 ? 2 : 0);
    if (c.hint != nullptr) {
      // Still 1 in the rows where another wreck follows the dispatch.
      EXPECT_EQ(mission->Count(c.hint), 1);
    }
    EXPECT_EQ(mission->Count("HINT_M02D_00"), 1) << "the first wreck's hint, once";
    Game::Get()->SetMission(nullptr);
    // The vehicles must leave the scene as well, or the next case's start would count them.
    for (EVehicle* vehicle : vehicles) scene_->RemoveActor(vehicle);
  }
}

// The limit is reached, not passed: with 1 the first death fails. Squad members and civilians are
// added together, while gangsters and animals don't count.
TEST_F(D02Test, WithTheDefaultLimitTheFirstDeathOfASquadMemberOrCivilianFails) {
  struct Case {
    const char* counter;
    int32_t reason;
  };
  for (const Case c : {Case{"Squad deaths", 2}, Case{"Civil deaths", 2}, Case{"Gangster deaths", 0},
                       Case{"Animal deaths", 0}}) {
    SCOPED_TRACE(c.counter);
    RecordingD02* mission = Start();
    EPerson* person = AddPerson("dead", PRT_CIVILIAN);
    // The counter is raised before the call because the mission judges by the counters. The person
    // handed over is a civilian in each row, yet the gangster and animal rows don't fail.
    mission->AddToCounter(c.counter, 1);
    mission->OnPersonDied(person);
    EXPECT_EQ(mission->GetState().failReason, c.reason);
    EXPECT_EQ(mission->UpdateObjectives(), c.reason != 0 ? 2 : 0);
    if (c.reason != 0) {
      EXPECT_EQ(mission->GetFailReasonText(), BLWString(u"HINT_M02D_FAIL02"));
      EXPECT_EQ(mission->GetSupervisorFailText(), BLWString(u"SUPERV_M02D_FAIL02"));
    }
    Game::Get()->SetMission(nullptr);
    scene_->RemoveActor(person);
  }
  // A higher limit lets the first death pass.
  RecordingD02* mission = Start();
  // Limit 2: one civilian makes 1, still below it, and one squad member then makes 1 + 1 = 2,
  // which fails. Both calls pass no person, which the mission has to accept.
  mission->GetState().maxPersonsKilled = 2;
  mission->AddToCounter("Civil deaths", 1);
  mission->OnPersonDied(nullptr);
  EXPECT_EQ(mission->GetState().failReason, 0);
  mission->AddToCounter("Squad deaths", 1);
  mission->OnPersonDied(nullptr);
  EXPECT_EQ(mission->GetState().failReason, 2);
}

TEST_F(D02Test, TheTextsFollowTheReasonAndTheRating) {
  RecordingD02* mission = Start();
  // The reasons 1 to 3 have texts of their own. 0 and 4 lie just outside on either side and must
  // give the fallback and not read past the known ones.
  const struct {
    int32_t reason;
    const char16_t* fail;
    const char16_t* supervisor;
  } reasons[] = {{0, u"UNKNOWN", u"UNKNOWN"},
                 {1, u"HINT_M02D_FAIL01", u"SUPERV_M02D_FAIL01"},
                 {2, u"HINT_M02D_FAIL02", u"SUPERV_M02D_FAIL02"},
                 {3, u"HINT_M02D_FAIL03", u"SUPERV_M02D_FAIL03"},
                 {4, u"UNKNOWN", u"UNKNOWN"}};
  for (const auto& r : reasons) {
    mission->GetState().failReason = r.reason;
    EXPECT_EQ(mission->GetFailReasonText(), BLWString(r.fail)) << r.reason;
    EXPECT_EQ(mission->GetSupervisorFailText(), BLWString(r.supervisor)) << r.reason;
  }
  // 0.9 itself already earns the mission's own comment; 0.89 goes to the base class.
  EXPECT_EQ(mission->GetSupervisorResultText(0, 0, 0, 0.9f, 0, 0, 0), BLWString(u"SUPERV_M02D_RES01"));
  EXPECT_EQ(mission->GetSupervisorResultText(0, 0, 0, 1.0f, 0, 0, 0), BLWString(u"SUPERV_M02D_RES01"));
  const BLWString lower = mission->GetSupervisorResultText(0, 0, 0, 0.89f, 0, 0, 0);
  EXPECT_NE(lower, BLWString(u"SUPERV_M02D_RES01"));
  // Finding the prefix at position 0 means the text starts with it. The exact base text is left
  // open, since the base class chooses it.
  EXPECT_EQ(std::string(lower.ToNarrow().GetText()).rfind("SUPERV_RES", 0), 0u) << "the base comment";
}

// =============================================================================================
// Objectives, the hub and the progress window
// =============================================================================================

TEST_F(D02Test, TheObjectivesSolveOnceTheProgressWindowOpensOnceAndClosingItWins) {
  EGenericObject* hub = AddUnit(AK_OBJECT, "hub", 0, 0);
  // Both fires exist but don't burn, so the hub's count starts at 0 and can be raised one by one
  // to the limit of 2.
  AddFire(hub, false);
  AddFire(hub, false);
  RecordingD02* mission = Start();
  EObjectiveList& objectives = mission->GetObjectives();
  // The counters are set by hand after the start, so injuredAtObjectiveStart is 0 and the target
  // of 2 below comes from these values.
  mission->SetCounter("Burning Objects", 1);
  mission->SetCounter("Injured Persons", 2);
  mission->SetCounter("Person injuries", 2);
  EXPECT_EQ(mission->UpdateObjectives(), 0);
  EXPECT_FALSE(objectives.IsSolved(EMissionD02::kObjective01));
  EXPECT_FALSE(objectives.IsSolved(EMissionD02::kObjective02));
  // Objective 2 once solved stays solved when a new fire starts.
  mission->SetCounter("Burning Objects", 0);
  EXPECT_EQ(mission->UpdateObjectives(), 0);
  EXPECT_TRUE(objectives.IsSolved(EMissionD02::kObjective02));
  // A different counter from the one just cleared. The objective must neither reopen nor send its
  // message a second time.
  mission->SetCounter("Burning Houses", 1);
  EXPECT_EQ(mission->UpdateObjectives(), 0);
  EXPECT_TRUE(objectives.IsSolved(EMissionD02::kObjective02));
  EXPECT_EQ(missionHost.Messages("HINT_M02D_OBJ_02"), 1);
  // Objective 1: the injured less the dead counted, one of two cared for.
  mission->SetCounter("Injured Persons", 1);
  mission->UpdateObjectives();
  ASSERT_NE(objectives.Find(EMissionD02::kObjective01), nullptr);
  // Two injuries with one person still injured give 2 - 1 = 1 cared for out of 2.
  EXPECT_EQ(objectives.Find(EMissionD02::kObjective01)->current, 1);
  EXPECT_EQ(objectives.Find(EMissionD02::kObjective01)->target, 2);
  EXPECT_TRUE(missionHost.progressPages.empty());
  mission->SetCounter("Injured Persons", 0);
  // One hub fire burning is below the limit.
  hub->mFireObjects[0]->mBurning = true;
  EXPECT_EQ(mission->UpdateObjectives(), 0);
  EXPECT_TRUE(objectives.IsSolved(EMissionD02::kObjective01));
  EXPECT_EQ(missionHost.Messages("HINT_M02D_OBJ_01"), 1);
  // All solved: the window opens once at the mission's page, whatever the ticks.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(mission->UpdateObjectives(), 0);
  EXPECT_EQ(missionHost.progressPages, (std::vector<int32_t>{EMissionD02::kProgressPage}));
  // This is what turns the next answer into 1.
  mission->OnOstrelProgressClosed();
  EXPECT_EQ(mission->UpdateObjectives(), 1);
  // A second burning fire of the hub fails, before the win.
  hub->mFireObjects[1]->mBurning = true;
  EXPECT_EQ(mission->CountBurningHubFires(), 2);
  EXPECT_EQ(mission->UpdateObjectives(), 2);
  EXPECT_EQ(mission->GetState().failReason, EMissionD02::kFailHub);
}

TEST_F(D02Test, WithoutAHubOnTheMapItsFiresNeverFailTheMissionEvenAtALimitOfNone) {
  RecordingD02* mission = Start();
  // With a limit of 0 a count of 0 would already reach it. The missing hub, kept as id -1, has to
  // rule the check out before the numbers are compared.
  mission->GetState().burningHubFiresForAbort = 0;
  // Keeps objective 2 open, so the mission is plainly still running.
  mission->SetCounter("Burning Objects", 1);
  EXPECT_EQ(mission->GetState().hub, -1);
  EXPECT_EQ(mission->CountBurningHubFires(), 0);
  EXPECT_EQ(mission->UpdateObjectives(), 0);
  EXPECT_EQ(mission->GetState().failReason, 0);
}

// =============================================================================================
// Hints
// =============================================================================================

TEST_F(D02Test, TimedHintsPlayUnlessTheirCommandWasGivenAndOtherHintsPlayOnce) {
  EGenericObject* hub = AddUnit(AK_OBJECT, "hub", 0, 0);
  EGenericObject* bm1 = AddUnit(AK_OBJECT, "BM1", 200, 0);
  EGenericObject* bm2 = AddUnit(AK_OBJECT, "BM2", 400, 0);
  EGenericObject* drowning = AddUnit(AK_PERSON, "S", 600, 0);
  EPerson* firefighter = AddPerson("ff", PRT_SQUAD);
  struct Case {
    const char* timer;
    const char* hint;
    const char* command;  // the command given before the timer, or null
    EGenericObject* target;
    bool plays;
  };
  // A hint is held back when the command and the target both match. FlyToLanding at the hub
  // silences hint 01 but at BM1 it doesn't, and cooling BM1 doesn't silence hint 07 as
  // extinguishing it does. The timers 02 and 11 don't play the hints of their numbers at all.
  const Case cases[] = {
      {"hint01Timer", "HINT_M02D_01", nullptr, nullptr, true},
      {"hint01Timer", "HINT_M02D_01", "FlyToLanding", hub, false},
      {"hint01Timer", "HINT_M02D_01", "FlyToLanding", bm1, true},
      {"hint03Timer", "HINT_M02D_03", nullptr, nullptr, true},
      {"hint03Timer", "HINT_M02D_03", "PickUp", drowning, false},
      {"hint07Timer", "HINT_M02D_07", "Extinguish", bm1, false},
      {"hint07Timer", "HINT_M02D_07", "Cool", bm1, true},
      {"hint08Timer", "HINT_M02D_08", "Cool", hub, false},
      // The first cooling of a boat target takes the first match only.
      {"hint08Timer", "HINT_M02D_08", "Cool", bm2, true},
      {"hint02Timer", "HINT_M02D_02", nullptr, nullptr, false},
      {"hint11Timer", "HINT_M02D_11", nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.timer) + " after " + (c.command != nullptr ? c.command : "nothing"));
    RecordingD02* mission = Start();
    // Given before the timer, since the mission has to remember the command until the timer asks
    // for it.
    if (c.command != nullptr) mission->OnAfterCommand(c.command, firefighter, c.target);
    mission->OnTimer(c.timer, 0.0f);
    // The second firing shows that a hint already played is not repeated.
    mission->OnTimer(c.timer, 0.0f);
    EXPECT_EQ(mission->Count(c.hint), c.plays ? 1 : 0);
    Game::Get()->SetMission(nullptr);
  }
  RecordingD02* mission = Start();
  // Ignitions of the stores, hits on the boats, treatment and low health: once each.
  for (int i = 0; i < 2; ++i) {
    // The question also serves as the notice that something is about to burn: the answer stays
    // true both times while the hint plays once.
    EXPECT_TRUE(mission->IsIgnitionAllowed(bm1, nullptr));
    EXPECT_TRUE(mission->IsIgnitionAllowed(bm2, nullptr));
    EXPECT_TRUE(mission->IsIgnitionAllowed(hub, nullptr));
    mission->OnTreatmentProgress(nullptr);
  }
  EVehicle* flb = Vehicle("FLB", EMissionD02::kTypeFLB, 0, 2000);
  EVehicle* boat = Vehicle("FMB", EMissionD02::kTypeFireBoat, 0, 2500);
  // The same boat and damage as below with another kind, so the hint is seen to depend on the last
  // argument.
  mission->OnVehicleHit(flb, 10.0f, 2);
  EXPECT_EQ(mission->Count("HINT_M02D_09"), 0) << "another kind of hit";
  for (int i = 0; i < 2; ++i) {
    mission->OnVehicleHit(flb, 10.0f, 1);
    mission->OnVehicleHit(boat, 10.0f, 1);
  }
  EPerson* swimmer = AddPerson("swimmer", PRT_CIVILIAN);
  mission->OnPersonHealthBelow20(swimmer);
  EXPECT_EQ(mission->Count("HINT_M02D_04"), 0) << "not drowning";
  // The role is all that changes between the silent call above and the next one, which plays the
  // hint.
  swimmer->SetRole(PRT_DROWNING, true);
  mission->OnPersonHealthBelow20(swimmer);
  mission->OnPersonHealthBelow20(swimmer);
  for (const char* hint : {"HINT_M02D_15", "HINT_M02D_16", "HINT_M02D_14", "HINT_M02D_09", "HINT_M02D_10",
                           "HINT_M02D_04"})
    EXPECT_EQ(mission->Count(hint), 1) << hint;
  // A fire boat down to its last free seat, then the water empty.
  mission->SetCounter("Drowning", 1);
  EVehicle* small = AddVehicle("small FMB", EMissionD02::kTypeFireBoat, 1, 1);
  mission->OnPersonTransported(small, swimmer);
  EXPECT_EQ(mission->Count("HINT_M02D_12"), 1);
  EXPECT_EQ(mission->Count("HINT_M02D_13"), 0);
  // The first FLB call still has one person drowning and the second has none. Both stay silent, so
  // the empty water alone is not enough.
  mission->OnPersonTransported(flb, swimmer);
  mission->SetCounter("Drowning", 0);
  mission->OnPersonTransported(flb, swimmer);
  EXPECT_EQ(mission->Count("HINT_M02D_13"), 0) << "told by fire boats only";
  mission->OnPersonTransported(small, swimmer);
  // Repeated with the same boat and an empty sea: neither hint may play again, though both
  // conditions still hold.
  mission->OnPersonTransported(small, swimmer);
  EXPECT_EQ(mission->Count("HINT_M02D_12"), 1);
  EXPECT_EQ(mission->Count("HINT_M02D_13"), 1);
}

// =============================================================================================
// Save data
// =============================================================================================

TEST_F(D02Test, ASaveRoundTripsAndTheFLBLossesForSupplyComeBackAsTwo) {
  EGenericObject* bm1 = AddUnit(AK_OBJECT, "BM1", 200, 0);
  EGenericObject* bm2 = AddUnit(AK_OBJECT, "BM2", 400, 0);
  AddZone("heli2", 0, 0, 100);
  RecordingD02* mission = Start();
  EMissionD02::State& s = mission->GetState();
  // The values below differ from what a new mission holds, and most differ from each other, so a
  // field that is skipped or swapped in the record shows up.
  s.flags[EMissionD02::kHint13Played] = true;
  s.flags[EMissionD02::kFLBSupplySent] = true;
  s.failReason = 3;
  s.injuredAtObjectiveStart = 4;
  s.maxPersonsKilled = 5;
  s.burningHubFiresForAbort = 6;
  s.rainFadeOut = 7.5f;
  s.rainFadeStart = 33.0f;
  s.rainState = EMissionD02::kRainFadingOut;
  s.introCameraSpeed = 8.0f;
  s.rainStopsAfter = 99.0f;
  s.wreckedFLBs = 2;
  s.flbsAtStart = 1;
  // Closes the window on the saved mission, so the loaded one reporting it open shows that this is
  // not in the record.
  mission->OnOstrelProgressClosed();
  const testsupport::fs::path folder = testsupport::MakeTempFolder("zun-missiond02");
  ASSERT_FALSE(folder.empty());
  const std::string file = (folder / "save").string();
  ASSERT_TRUE(Save(*mission, file));
  // The loaded mission takes the session's place: the saved one goes.
  const EMissionD02::State saved = s;

  auto* loaded = static_cast<EMissionD02*>(CreateMission(EMissionD02::kMissionNumber));
  ASSERT_NE(loaded, nullptr);
  ASSERT_TRUE(Load(*loaded, file));
  const EMissionD02::State& l = loaded->GetState();
  for (int i = 0; i < EMissionD02::kFlagCount; ++i) EXPECT_EQ(l.flags[i], saved.flags[i]) << i;
  EXPECT_EQ(l.failReason, 3);
  EXPECT_TRUE(l.objectivesAdded);
  EXPECT_EQ(l.injuredAtObjectiveStart, 4);
  EXPECT_EQ(l.maxPersonsKilled, 5);
  EXPECT_EQ(l.burningHubFiresForAbort, 6);
  EXPECT_FLOAT_EQ(l.rainFadeOut, 7.5f);
  EXPECT_FLOAT_EQ(l.rainFadeStart, 33.0f);
  EXPECT_EQ(l.rainState, EMissionD02::kRainFadingOut);
  EXPECT_FLOAT_EQ(l.introCameraSpeed, 8.0f);
  EXPECT_FLOAT_EQ(l.rainStopsAfter, 99.0f);
  EXPECT_EQ(l.bm1, (std::vector<int32_t>{bm1->GetId()}));
  EXPECT_EQ(l.bm2, (std::vector<int32_t>{bm2->GetId()}));
  EXPECT_EQ(l.landingZone2, saved.landingZone2);
  // Without this the comparison above would also hold if both missions had found no zone and kept
  // a negative id.
  EXPECT_GE(l.landingZone2, 0);
  EXPECT_EQ(l.wreckedFLBs, 2);
  EXPECT_EQ(l.flbsAtStart, 1);
  // Not stored: the FLB threshold is the constructor's, the window not closed.
  EXPECT_EQ(loaded->GetFLBLossesForSupply(), 2);
  EXPECT_FALSE(loaded->IsProgressClosed());
  // Saved again, the record is the same bytes.
  const std::string again = (folder / "again").string();
  ASSERT_TRUE(Save(*loaded, again));
  // Whatever the record holds must have been read back, or the second file would differ. The
  // closed window differs between the two missions and still leaves the bytes equal.
  EXPECT_EQ(testsupport::ReadBytes(file), testsupport::ReadBytes(again));
  testsupport::RemoveTree(folder);
}

TEST_F(D02Test, ACutRecordFailsTheLoadAndChangesNothing) {
  RecordingD02* mission = Start();
  // A mark inside the record. If a failed load let part of it through, the 1 could show up in the
  // loaded mission.
  mission->GetState().wreckedHelicopters = 1;
  const testsupport::fs::path folder = testsupport::MakeTempFolder("zun-missiond02");
  ASSERT_FALSE(folder.empty());
  const std::string file = (folder / "save").string();
  ASSERT_TRUE(Save(*mission, file));
  std::string bytes = testsupport::ReadBytes(file);
  // Makes sure that taking 6 bytes off the size below can't go under zero.
  ASSERT_GT(bytes.size(), 8u);
  bytes.resize(bytes.size() - 6);
  testsupport::WriteBytes(folder / "cut", bytes);
  auto* loaded = static_cast<EMissionD02*>(CreateMission(EMissionD02::kMissionNumber));
  ASSERT_NE(loaded, nullptr);
  // A mark in the receiving mission. The 9 staying, and the helicopter count staying 0, show that
  // a load which fails partway leaves the state as it was.
  loaded->GetState().wreckedFLBs = 9;
  EXPECT_FALSE(Load(*loaded, (folder / "cut").string()));
  EXPECT_EQ(loaded->GetState().wreckedFLBs, 9);
  EXPECT_EQ(loaded->GetState().wreckedHelicopters, 0);
  testsupport::RemoveTree(folder);
}

}  // namespace
