// The extended edition's third mission (number 15) on a small scene built in code: the start's
// named objects and their start steps, the opening's end with the objectives, the objectives
// and the result with the progress window, the timed hints and reminders, the music level, the
// reinforcements and crews, the rescues of the persons at risk, the cable car, the zones and the
// dives, and the save record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "baselib/filesystem.h"
#include "game/actions/action.h"
#include "game/actors/virtual_object.h"
#include "game/mission_scripts/mission_d03.h"
#include "game/missions/mission_factory.h"
#include "game/missions/mission_host.h"
#include "game/objects/actor.h"
#include "game/objects/fire_object.h"
#include "game/objects/generic_object_flags.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/session/game.h"
#include "game/vehicles/vehicle.h"
#include "tests/game/missions/mission_script_fixture.h"
#include "tests/support/temp_tree.h"

namespace {

using missiontest::MissionScriptFixture;

// Bits of the object flag word, kept unsigned because the higher one is bit 31. The tests below
// see kLock set on rope persons and on objects standing inside a closed site zone, and kBlocked
// set on a person linked by name to a plain object.
constexpr uint32_t kLock = 0x40000000;
constexpr uint32_t kBlocked = 0x80000000;

// Lets the mission's own logic run and keeps what it would show in vectors, in call order. A test
// can then count hints or look at the latest tram animation through back() without a sound system
// or a real model.
class RecordingD03 final : public EMissionD03 {
 public:
  // Hints stop here and are not passed on to the base class. The objective messages take another
  // way, through the mission host, so tests count those with missionHost.Messages and not with
  // Count.
  void PlayHint(const char* textId) override { hints.emplace_back(textId); }
  // Compares whole strings, so counting "HINT_M03D_01" does not pick up "HINT_M03D_SUPPLY_01" or
  // "HINT_M03D_OBJ_01A".
  int Count(const char* hint) const { return static_cast<int>(std::count(hints.begin(), hints.end(), hint)); }
  std::vector<std::string> hints;
  std::vector<std::string> animations;
  std::vector<float> positions;

 protected:
  void PlayTramAnimation(EGenericObject& tram, const char* name) override {
    (void)tram;
    animations.emplace_back(name);
  }
  void SetTramAnimationPosition(EGenericObject& tram, float position) override {
    (void)tram;
    positions.push_back(position);
  }
};

// Supplies a small scene with recording hosts. Objects have to be added before Start, since the
// mission looks its named objects up when it starts. Several tests start one mission after another
// on the same scene and the same hosts, so whatever the hosts have recorded carries over unless
// the test clears it.
class D03Test : public MissionScriptFixture {
 protected:
  // Calls the SetUp of MissionFixture directly and then puts in this class's own hosts, before the
  // scripts are set up. The two names are the commands prepared for the tests; Firefighter() gives
  // out the first of them.
  void SetUp() override {
    MissionFixture::SetUp();
    SetSessionHost(&host);
    SetMissionHost(&missionHost);
    SetUpScripts({"Extinguish", "GetShears"});
  }
  void TearDown() override {
    // The scripts go first, while the hosts are still installed. The mission host is a member of
    // this fixture, so its global pointer is cleared before the object it points to ends.
    TearDownScripts(EMissionD03::kMissionNumber);
    SetMissionHost(nullptr);
    MissionFixture::TearDown();
  }

  // Moves an object by hand. It leaves the scene grid while it still has its old box and enters
  // again with the new one, so the grid holds no entry for the old place. The box reaches 10 units
  // to each side: x = 100 gives 90 to 110. Without a grid only the box and the position change.
  static void Place(EGenericObject* object, float x, float y) {
    SceneGrid* grid = Actor::GetSceneGrid();
    if (grid != nullptr) grid->RemoveObject(object, true);
    object->SetBox({x - 10.0f, y - 10.0f, 0.0f}, {x + 10.0f, y + 10.0f, 50.0f});
    object->mPosition = {x, y, 0.0f};
    if (grid != nullptr) grid->AddObject(object);
  }
  // The default place, 5000, 5000, lies outside every zone the tests build, so a person added
  // without coordinates is not caught by a zone's lock.
  EPerson* Person(const char* name, int32_t role = PRT_CIVILIAN, float x = 5000.0f, float y = 5000.0f) {
    EPerson* person = AddPerson(name, role);
    Place(person, x, y);
    return person;
  }
  // No role flag marks a firefighter here: a squad member who has the "Extinguish" command is one.
  // The reinforcement test makes its firefighters the same way.
  EPerson* Firefighter(const char* name) {
    EPerson* person = Person(name, PRT_SQUAD);
    person->AddCommand("Extinguish", true);
    return person;
  }
  // Builds a square zone with its low corner at x0, y0, so AddZone("site1", 2000, 2000, 100)
  // covers 2000 to 2100 on both axes. The base lies at -100, below the ground on which Place sets
  // objects, so that things standing at height 0 fall inside.
  VirtualObject* AddZone(const char* name, float x0, float y0, float size) {
    auto* zone = static_cast<VirtualObject*>(scene_->AddActor(new VirtualObject(), false));
    zone->SetName(BLString(name).ToWide());
    zone->mPolygon->mRecordUndo = false;
    // The corners follow the edge in order round the square; another order would make the outline
    // cross itself.
    for (const eng::Vec3& p : {eng::Vec3{x0, y0, -100.0f}, eng::Vec3{x0 + size, y0, -100.0f},
                               eng::Vec3{x0 + size, y0 + size, -100.0f}, eng::Vec3{x0, y0 + size, -100.0f}})
      zone->mPolygon->AddPoint(p, false);
    zone->mHeight = 400.0f;
    // Comes last, after the points and the height are set, so that what the zone derives from them
    // is up to date.
    zone->Refresh();
    return zone;
  }
  // Ties fire and owner together in both directions: the fire names its owner, and the owner lists
  // the fire. The burning state is written directly, so a test decides at which moment a house
  // counts as burning without running the fire simulation.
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
  // The three persons at risk and the cable car with its trapped passenger.
  void AddPersonsAtRisk() {
    w01 = Person("W01", PRT_DROWNING, 100.0f, 100.0f);
    // Lower case on purpose, while the other two names are in capitals: the mission has to find
    // this person by a comparison that ignores case.
    w02 = Person("w02", PRT_CIVILIAN, 200.0f, 100.0f);
    w03 = Person("W03", PRT_CIVILIAN, 300.0f, 100.0f);
    trapped = Person("tram_person", PRT_CIVILIAN, 400.0f, 100.0f);
    // Type 0 makes the cable car a civil vehicle, which the first test asserts. It therefore does
    // not count among the squad vehicles whose arrival the mission waits for.
    tram = AddVehicle("tram", 0);
    Place(tram, 400.0f, 100.0f);
    // The passenger is tied to the car by name and not by pointer. The fall of the car later
    // empties this name and takes the person out of the scene.
    tram->mLinkName = BLWString(u"tram_person");
    tram->mLinkEnabled = true;
  }
  // The mission started (the session owns it); `opening` also ends its opening flight.
  RecordingD03* Start(bool opening = true) {
    // Not deleted by the test, as the session takes the mission over. Each call gives a mission
    // with fresh state, which is why the table tests call it once per row.
    auto* mission = new RecordingD03();
    mission->StartMission();
    mission->OnGameStarted();
    if (opening) {
      // The timer begins the opening flight and the end of the camera move finishes it. Both are
      // needed in this order: until the flight has ended the objectives are off and
      // UpdateObjectives returns 0.
      mission->OnTimer("Timer_CutSceneMissionStartStart", 1.0f);
      mission->OnCameraMoveFinished();
    }
    return mission;
  }
  // Builds the action record the mission's action handlers read. Slot 1 carries the target's id,
  // not a pointer, and stays unset without a target. The dive test adds the id of the dive point
  // in slot 3.
  static EActionInfo Info(EGenericObject* owner, EGenericObject* target) {
    EActionInfo info;
    info.owner = owner;
    if (target != nullptr) info.SetInt(1, target->GetId());
    return info;
  }

  // Collect what the mission sends out: messages, opened progress pages and dispatched vehicle
  // types. They live as long as the test, across all the missions it starts.
  missiontest::RecordingSessionHost host;
  missiontest::RecordingProgressHost missionHost;
  // Null until AddPersonsAtRisk has run. The scene holds the objects, so a pointer must not be
  // used after the mission or the test has removed its person.
  EPerson* w01 = nullptr;
  EPerson* w02 = nullptr;
  EPerson* w03 = nullptr;
  EPerson* trapped = nullptr;
  EVehicle* tram = nullptr;
};

// =============================================================================================
// Start and opening
// =============================================================================================

TEST_F(D03Test, TheStartFindsTheNamedObjectsDoesTheirStartStepsAndTheOpeningAddsTheObjectives) {
  AddPersonsAtRisk();
  // Two locks before the start and one after it: the test can tell a lock taken off from a count
  // that was cleared.
  w03->mLockCount = 2;
  EPerson* rope = Person("he01", PRT_CIVILIAN, 600.0f, 600.0f);
  // A placeholder person, which the start hides; W01 serves as the counterexample that stays
  // visible.
  EPerson* placeholder = Person("T0X_Person");
  EPerson* pinned = Person("pinned");
  // A plain object linked to a person by name makes the start block that person. The cable car has
  // the same kind of link, yet its passenger stays free, because only plain objects count for this
  // step.
  missiontest::NamedUnit* debris = AddUnit(AK_OBJECT, "debris", 800.0f, 800.0f);
  debris->mLinkName = BLWString(u"pinned");
  debris->mLinkEnabled = true;
  missiontest::NamedUnit* dummy = AddUnit(AK_OBJECT, "s01_dummy", 900.0f, 900.0f);
  // Two houses with the same name in different case must both be found, in scene order. The
  // "scientist_burn2" added next must be left out, which shows that the whole name is compared and
  // not its beginning.
  missiontest::NamedUnit* house1 = AddUnit(AK_HOUSE, "scientist_burn", 1000.0f, 1000.0f);
  missiontest::NamedUnit* house2 = AddUnit(AK_HOUSE, "SCIENTIST_BURN", 1100.0f, 1000.0f);
  AddUnit(AK_HOUSE, "scientist_burn2", 1200.0f, 1000.0f);
  missiontest::NamedUnit* openHouse = AddUnit(AK_OPEN_HOUSE, "W02_Openhouse", 1300.0f, 1000.0f);
  EVehicle* squad = AddVehicle("RW", 7);
  EVehicle* supply = AddVehicle("supply RW", 7);
  // Keeps the supply unit out of the arrival count. Of the three vehicles in the scene the tram is
  // civil and this one waits, so exactly one is expected to arrive.
  supply->mNoAutoDeploy = true;
  // Shares its name with the person W03. The mission has to keep the two apart by kind: the
  // person's id goes to w03 and the zone's id to w03Point.
  VirtualObject* point = AddZone("W03", 0.0f, 0.0f, 50.0f);
  VirtualObject* splash = AddZone("tram_splash", 100.0f, 0.0f, 50.0f);
  // Two zones for site 1, none for site 2 and one for site 3, so the lists can be seen to hold
  // several ids, to stay empty and to keep their own index.
  VirtualObject* site1 = AddZone("site1", 2000.0f, 2000.0f, 100.0f);
  VirtualObject* site1b = AddZone("Site1", 2200.0f, 2000.0f, 100.0f);
  VirtualObject* site3 = AddZone("site3", 2400.0f, 2000.0f, 100.0f);
  VirtualObject* ropeZone = AddZone("HE01", 550.0f, 550.0f, 100.0f);
  ASSERT_TRUE(tram->IsCivil());

  // Leaves the opening unplayed, so that the timers and the state before the objectives can be
  // checked first.
  RecordingD03* mission = Start(false);
  // A reference into the running mission, so the later checks see each change without fetching the
  // state again.
  const EMissionD03::State& s = mission->GetState();
  EXPECT_EQ(s.w01, w01->GetId());
  EXPECT_EQ(s.w02, w02->GetId()) << "names compare without case";
  EXPECT_EQ(s.w03, w03->GetId());
  EXPECT_EQ(w03->mLockCount, 1);
  EXPECT_EQ(w03->mJumpState, 1);
  EXPECT_EQ(s.ropePersons, std::vector<int32_t>{rope->GetId()});
  EXPECT_TRUE(rope->HasFlag(kLock));
  EXPECT_TRUE(placeholder->HasFlag(OF_HIDDEN));
  EXPECT_FALSE(w01->HasFlag(OF_HIDDEN));
  EXPECT_TRUE(pinned->HasFlag(kBlocked));
  EXPECT_FALSE(trapped->HasFlag(kBlocked)) << "the cable car is no plain object";
  EXPECT_EQ(s.dummy, dummy->GetId());
  EXPECT_EQ(s.burningHouses, (std::vector<int32_t>{house1->GetId(), house2->GetId()}));
  EXPECT_EQ(s.openHouse, openHouse->GetId());
  EXPECT_EQ(s.tram, tram->GetId());
  EXPECT_EQ(s.vehiclesToArrive, 1) << "the squad's vehicle; the supply unit waits to be sent";
  (void)squad;
  EXPECT_EQ(s.w03Point, point->GetId());
  EXPECT_EQ(s.tramSplash, splash->GetId());
  EXPECT_EQ(s.zones[0], (std::vector<int32_t>{site1->GetId(), site1b->GetId()}));
  EXPECT_TRUE(s.zones[1].empty());
  EXPECT_EQ(s.zones[2], std::vector<int32_t>{site3->GetId()});
  EXPECT_EQ(s.ropeZones, std::vector<int32_t>{ropeZone->GetId()});
  // The timers of the start with their defaults; hint 09 waits for an installation.
  ENamedTimers& timers = mission->GetTimers();
  for (const char* name : {"WS01Timer", "WS02Timer", "hint03Timer", "hint08Timer", "hint19Timer", "tramFallsTimer",
                           "tramAnimLoopsTimer", "tramPlaySoundTimer", "Timer_CutSceneMissionStartStart"})
    EXPECT_TRUE(timers.IsRunning(name)) << name;
  EXPECT_FALSE(timers.IsRunning("hint09Timer"));
  EXPECT_FLOAT_EQ(s.times[EMissionD03::kWS01Time], 420.0f);
  EXPECT_FLOAT_EQ(s.times[EMissionD03::kTramFallsTime], 100.0f);
  // These numbers are counted down by injuries: with 2 doctors the second injured doctor calls the
  // reinforcement, with 7 firefighters the seventh. The value 5 on the last line is the number of
  // deaths at which the mission fails.
  EXPECT_EQ(s.doctors, 2);
  EXPECT_EQ(s.firefighters, 7);
  EXPECT_EQ(s.failedNumDeadPersons, 5);
  // The opening: no objectives until its flight ends, then the injured noted.
  EXPECT_FALSE(s.objectivesOn);
  // The result is 0 while the mission goes on, 1 when it is won and 2 when it is lost.
  EXPECT_EQ(mission->UpdateObjectives(), 0);
  mission->OnTimer("Timer_CutSceneMissionStartStart", 2.0f);
  EXPECT_EQ(s.cutscene, EMissionD03::kSceneOpening);
  // Set while the flight is still running. The 4 noted afterwards proves that the injured are
  // counted at the end of the opening and not at its start.
  mission->SetCounter("Injured Persons", 4);
  mission->OnCameraMoveFinished();
  EXPECT_EQ(s.cutscene, EMissionD03::kSceneNone);
  EXPECT_TRUE(s.objectivesOn);
  EXPECT_EQ(s.injuredNoted, 4);
  EXPECT_EQ(mission->GetObjectives().GetCount(), 3);
  // A second end of a camera move does nothing more.
  mission->OnCameraMoveFinished();
  EXPECT_EQ(mission->GetObjectives().GetCount(), 3);
}

// =============================================================================================
// Objectives and result
// =============================================================================================

TEST_F(D03Test, ObjectiveOneFollowsTheInjuredAndTheProgressWindowOpensOnceUntilItIsClosed) {
  AddPersonsAtRisk();
  RecordingD03* mission = Start();
  EMissionD03::State& s = mission->GetState();
  const EObjectiveList& objectives = mission->GetObjectives();
  // One person still injured keeps objective 01 open; the next update, with the counter at 0,
  // solves it.
  mission->SetCounter("Injured Persons", 1);
  EXPECT_EQ(mission->UpdateObjectives(), 0);
  EXPECT_FALSE(objectives.IsSolved(EMissionD03::kObjective01));
  mission->SetCounter("Injured Persons", 0);
  mission->UpdateObjectives();
  EXPECT_TRUE(objectives.IsSolved(EMissionD03::kObjective01));
  EXPECT_EQ(missionHost.Messages("HINT_M03D_OBJ_01A"), 1);
  // A new injury takes it back, its treatment gives it again.
  mission->SetCounter("Person injuries", 1);
  mission->SetCounter("Injured Persons", 1);
  mission->UpdateObjectives();
  EXPECT_FALSE(objectives.IsSolved(EMissionD03::kObjective01));
  EXPECT_EQ(missionHost.Messages("HINT_M03D_OBJ_01B"), 1);
  mission->UpdateObjectives();
  EXPECT_EQ(missionHost.Messages("HINT_M03D_OBJ_01B"), 1) << "once per change";
  mission->SetCounter("Injured Persons", 0);
  mission->UpdateObjectives();
  EXPECT_TRUE(objectives.IsSolved(EMissionD03::kObjective01));
  EXPECT_EQ(missionHost.Messages("HINT_M03D_OBJ_01A"), 2);
  // The fires out and the three persons at risk rescued: the window opens once.
  EXPECT_EQ(missionHost.Messages("HINT_M03D_OBJ_02"), 1);
  // Two of three rescued leave objective 03 open; the third one solves it.
  s.rescued[0] = s.rescued[1] = true;
  mission->UpdateObjectives();
  EXPECT_FALSE(objectives.IsSolved(EMissionD03::kObjective03));
  s.rescued[2] = true;
  // Five updates stand for five ticks with everything solved. The window may open only once, and
  // the result stays 0 as long as it is open, so the player can read it before the mission ends.
  for (int tick = 0; tick < 5; ++tick) EXPECT_EQ(mission->UpdateObjectives(), 0);
  EXPECT_TRUE(objectives.IsSolved(EMissionD03::kObjective03));
  EXPECT_EQ(missionHost.Messages("HINT_M03D_OBJ_03"), 1);
  EXPECT_EQ(missionHost.progressPages, std::vector<int32_t>{EMissionD03::kProgressPage});
  EXPECT_FLOAT_EQ(mission->GetMusicLevel(), 0.5f);
  // Only closing the window turns the solved objectives into a won mission; the next update
  // returns 1.
  mission->OnOstrelProgressClosed();
  EXPECT_EQ(mission->UpdateObjectives(), 1);
  // A failure wins over the closed window.
  s.failReason = EMissionD03::kFailTooManyDeaths;
  EXPECT_EQ(mission->UpdateObjectives(), 2);
  EXPECT_FLOAT_EQ(mission->GetMusicLevel(), 0.4f);
}

TEST_F(D03Test, TheFailureTextsFollowTheReasonAndDeathsPlayHint16AndFail) {
  AddPersonsAtRisk();
  RecordingD03* mission = Start();
  EMissionD03::State& s = mission->GetState();
  struct Case {
    int32_t reason;
    const char* hint;
    const char* supervisor;
  };
  // Reasons 1 and 2 have texts of their own. The rows 0 and 3 stand just outside that range on
  // either side and must fall back to "UNKNOWN".
  for (const Case& c : {Case{0, "UNKNOWN", "UNKNOWN"}, Case{1, "HINT_M03D_FAIL01", "SUPERV_M03D_FAIL01"},
                        Case{2, "HINT_M03D_FAIL02", "SUPERV_M03D_FAIL02"}, Case{3, "UNKNOWN", "UNKNOWN"}}) {
    s.failReason = c.reason;
    EXPECT_EQ(std::string(mission->GetFailReasonText().ToNarrow().GetText()), c.hint) << c.reason;
    EXPECT_EQ(std::string(mission->GetSupervisorFailText().ToNarrow().GetText()), c.supervisor) << c.reason;
  }
  EXPECT_EQ(std::string(mission->GetSupervisorResultText(0, 0, 0, 0.2f, 0, 0, 0).ToNarrow().GetText()),
            "SUPERV_M03D_RES01");
  // The loop above left reason 3 behind; without the reset the first four deaths would not show a
  // reason of 0.
  s.failReason = 0;
  // An ordinary civilian and not one of the persons at risk, whose death could start a scene of
  // its own.
  EPerson* victim = Person("victim");
  // The counter is set before the handler is called, because the handler judges by the counter.
  // Hint 16 comes with the third death and is not repeated at the fourth and fifth; the fifth sets
  // the failure reason.
  for (int deaths = 1; deaths <= 5; ++deaths) {
    mission->SetCounter("Person deaths", deaths);
    mission->OnPersonDied(victim);
    EXPECT_EQ(mission->Count("HINT_M03D_16"), deaths >= 3 ? 1 : 0) << deaths;
    EXPECT_EQ(s.failReason, deaths >= 5 ? EMissionD03::kFailTooManyDeaths : 0) << deaths;
  }
}

// =============================================================================================
// Timed hints, reminders and the music
// =============================================================================================

TEST_F(D03Test, ACommandBeforeItsHintTimerSilencesTheHintForGood) {
  struct Case {
    const char* what;
    const char* command;
    const char* timer;
    const char* hint;
  };
  const Case cases[] = {
      {"W01 picked up by a diver", "PickUp", "hint03Timer", "HINT_M03D_03"},
      {"a scientist house attacked", "Extinguish", "hint04Timer", "HINT_M03D_04"},
      {"the jump pad used", "UseJumppad", "hint05Timer", "HINT_M03D_05"},
      {"a pontoon installed", "Install", "hint08Timer", "HINT_M03D_08"},
      {"the dummy picked up", "Pickup", "hint09Timer", "HINT_M03D_09"},
      {"the dog sent", "SendDog", "hint10Timer", "HINT_M03D_10"},
      {"a rope rescue", "LiftWithRope", "hint13Timer", "HINT_M03D_13"},
      {"any extinguishing", "Extinguish", "hint14Timer", "HINT_M03D_14"},
      {"the cable car cut", "UseShears", "hint17Timer", "HINT_M03D_17"},
      {"a diver's pick-up", "PickUp", "hint18Timer", "HINT_M03D_18"},
  };
  AddPersonsAtRisk();
  EPerson* diver = Person("diver", PRT_SQUAD);
  // Divers, doctors, paramedics and dog handlers are told apart by flags in their role, so this
  // one flag makes a squad member a diver for the mission.
  diver->GetRole()->mIsDiver = true;
  // Type 2 is the vehicle whose installation counts as the pontoon; the zone test uses the same
  // type to open site 2.
  EVehicle* bridge = AddVehicle("BLF", 2);
  EPerson* rope = Person("HE01");
  missiontest::NamedUnit* house = AddUnit(AK_HOUSE, "scientist_burn", 1000.0f, 1000.0f);
  missiontest::NamedUnit* openHouse = AddUnit(AK_OPEN_HOUSE, "W02_Openhouse", 1300.0f, 1000.0f);
  missiontest::NamedUnit* dummy = AddUnit(AK_OBJECT, "S01_DUMMY", 900.0f, 900.0f);
  // Each row runs twice, each time with a new mission, so no flag is left from the run before. The
  // run without the command proves that the timer does play its hint; otherwise a count of 0 in
  // the other run would say nothing.
  for (const Case& c : cases) {
    for (const bool commanded : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (commanded ? ", commanded" : ", not commanded"));
      RecordingD03* mission = Start();
      if (commanded) {
        // The diver with no target serves the rows that need nothing more, such as "SendDog". The
        // lines below replace the unit or the target where the row's command depends on it.
        EGenericObject* unit = diver;
        EGenericObject* target = nullptr;
        // Both rows give "PickUp" with a diver and W01, so one command silences hint 03 and hint
        // 18. The dummy's row uses "Pickup", a different string, and the comparisons here keep the
        // two apart.
        if (std::strcmp(c.timer, "hint03Timer") == 0 || std::strcmp(c.timer, "hint18Timer") == 0) target = w01;
        if (std::strcmp(c.command, "Extinguish") == 0) target = house;
        if (std::strcmp(c.command, "UseJumppad") == 0) target = openHouse;
        if (std::strcmp(c.command, "Install") == 0) unit = bridge;
        if (std::strcmp(c.command, "Pickup") == 0) target = dummy;
        if (std::strcmp(c.command, "LiftWithRope") == 0) target = rope;
        if (std::strcmp(c.command, "UseShears") == 0) target = tram;
        mission->OnAfterCommand(c.command, unit, target);
      }
      // The timer fires twice. Without a command the count must still be 1, since playing the hint
      // also silences it.
      mission->OnTimer(c.timer, 1.0f);
      mission->OnTimer(c.timer, 1.0f);
      EXPECT_EQ(mission->Count(c.hint), commanded ? 0 : 1);
    }
  }
}

TEST_F(D03Test, AReminderRepeatsUntilItsCommandAndTheMusicCalmsOnlyWhenNobodyIsBelowHalfHealth) {
  // The scene needs an object with a linked person, because only lifting such an object with the
  // crane ends the reminder of hint 11.
  AddPersonsAtRisk();
  EPerson* ff = Firefighter("ff");
  EPerson* pinned = Person("pinned");
  missiontest::NamedUnit* debris = AddUnit(AK_OBJECT, "debris", 800.0f, 800.0f);
  debris->mLinkName = BLWString(u"pinned");
  debris->mLinkEnabled = true;
  (void)pinned;
  RecordingD03* mission = Start();
  const EMissionD03::State& s = mission->GetState();
  mission->OnTimer("hint11Timer", 1.0f);
  EXPECT_EQ(mission->Count("HINT_M03D_11"), 1);
  EXPECT_FALSE(s.flags[EMissionD03::kCraneLift]) << "a hint with a reminder keeps its flag clear";
  EXPECT_TRUE(mission->GetTimers().IsRunning("hint11RepeatTimer"));
  // One play by the first timer and three by the repeat timer give the 4 expected next.
  for (int i = 0; i < 3; ++i) mission->OnTimer("hint11RepeatTimer", 120.0f);
  EXPECT_EQ(mission->Count("HINT_M03D_11"), 4);
  // A crane lift on a plain object with no linked person is not the command.
  missiontest::NamedUnit* crate = AddUnit(AK_OBJECT, "crate", 700.0f, 700.0f);
  mission->OnAfterCommand("LiftWithCrane", ff, crate);
  mission->OnTimer("hint11RepeatTimer", 120.0f);
  EXPECT_EQ(mission->Count("HINT_M03D_11"), 5);
  // This object has a linked person, so now the lift counts: the next tick of the repeat timer
  // leaves the count at 5.
  mission->OnAfterCommand("LiftWithCrane", ff, debris);
  mission->OnTimer("hint11RepeatTimer", 120.0f);
  EXPECT_EQ(mission->Count("HINT_M03D_11"), 5);
  // Shears on the cable car are not the shears hint's command; on anything else they are.
  mission->OnAfterCommand("UseShears", ff, tram);
  // The first timer and one repeat give 2, although shears were already used on the cable car.
  // After their use on the debris the next repeat adds nothing.
  mission->OnTimer("hint12Timer", 1.0f);
  mission->OnTimer("hint12RepeatTimer", 1.0f);
  EXPECT_EQ(mission->Count("HINT_M03D_12"), 2);
  mission->OnAfterCommand("UseShears", ff, debris);
  mission->OnTimer("hint12RepeatTimer", 1.0f);
  EXPECT_EQ(mission->Count("HINT_M03D_12"), 2);
  // Hint 06 sets the music; hint 15 once with 0.2, which falls to 0 once nobody is below half.
  mission->OnTimer("hint06Timer", 1.0f);
  EXPECT_FLOAT_EQ(mission->GetMusicLevel(), 0.3f);
  // For the mission 400 is below half health and 500, set further down, is not. The update in
  // between, still at 400, must leave the music at 0.2.
  w01->mHealth = 400.0f;
  mission->OnPersonHealthBelow10(w01);
  // A second report for the same person must not play the hint again.
  mission->OnPersonHealthBelow10(w01);
  EXPECT_EQ(mission->Count("HINT_M03D_15"), 1);
  EXPECT_FLOAT_EQ(mission->GetMusicLevel(), 0.2f);
  mission->UpdateObjectives();
  EXPECT_FLOAT_EQ(mission->GetMusicLevel(), 0.2f);
  w01->mHealth = 500.0f;
  mission->UpdateObjectives();
  EXPECT_FLOAT_EQ(mission->GetMusicLevel(), 0.0f);
}

// Two squad vehicles are awaited, the civil tram not being one of them. The mission counts
// arrivals and not vehicles: the same vehicle reported twice brings the count from 2 to 0 and
// plays the hint. A third report neither repeats the hint nor takes the count below 0.
TEST_F(D03Test, HintTwoPlaysWhenTheLastSquadVehicleArrives) {
  AddPersonsAtRisk();
  AddVehicle("RW", 7);
  EVehicle* second = AddVehicle("TLF", 8);
  RecordingD03* mission = Start();
  mission->OnVehicleArrived(second);
  EXPECT_EQ(mission->Count("HINT_M03D_02"), 0);
  mission->OnVehicleArrived(second);
  EXPECT_EQ(mission->Count("HINT_M03D_02"), 1);
  mission->OnVehicleArrived(second);
  EXPECT_EQ(mission->Count("HINT_M03D_02"), 1);
  EXPECT_EQ(mission->GetState().vehiclesToArrive, 0);
}

// =============================================================================================
// Reinforcements and crews
// =============================================================================================

TEST_F(D03Test, InjuredSquadMembersCallTheirReinforcementWhenTheCounterPassesFromOneToZero) {
  struct Case {
    const char* what;
    // Turns a plain squad member into one of the row's kind, in the way the mission recognises
    // that kind. The lambdas capture nothing, so they convert to this function pointer.
    void (*make)(EPerson&);
    int calls;  // the injury that calls (0 for the first)
    const char* hint;
    int32_t type;
  };
  const Case cases[] = {
      {"firefighters", [](EPerson& p) { p.AddCommand("Extinguish", true); }, 7, "HINT_M03D_SUPPLY_10", 7},
      {"doctors", [](EPerson& p) { p.GetRole()->mIsDoctor = true; }, 2, "HINT_M03D_SUPPLY_07", 21},
      {"paramedics", [](EPerson& p) { p.GetRole()->mIsParamedic = true; }, 2, "HINT_M03D_SUPPLY_08", 24},
      {"dog handlers", [](EPerson& p) { p.GetRole()->mIsDogLeader = true; }, 1, "HINT_M03D_SUPPLY_09", 23},
      {"divers", [](EPerson& p) { p.GetRole()->mIsDiver = true; }, 1, "HINT_M03D_SUPPLY_11", 7},
  };
  AddPersonsAtRisk();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The host outlives each mission, so the calls of the row before have to be cleared or the
    // size checks below would count them too.
    missionHost.dispatched.clear();
    RecordingD03* mission = Start();
    // Runs two injuries past the one that calls. For the firefighters that is 1 to 9: the seventh
    // calls, and the eighth and ninth must not, so a count at or below zero does not call again.
    for (int injury = 1; injury <= c.calls + 2; ++injury) {
      // A new person for each injury, named after the row and the number, such as "doctors2", so
      // no one is injured twice.
      EPerson* person = Person(BLString::FromFormat("%s%d", c.what, injury).GetText(), PRT_SQUAD);
      c.make(*person);
      mission->OnPersonInjured(person);
      EXPECT_EQ(mission->Count(c.hint), injury >= c.calls ? 1 : 0) << injury;
      EXPECT_EQ(static_cast<int>(missionHost.dispatched.size()), injury >= c.calls ? 1 : 0) << injury;
    }
    ASSERT_FALSE(missionHost.dispatched.empty());
    EXPECT_EQ(missionHost.dispatched[0], c.type);
    EXPECT_EQ(mission->Count("HINT_M03D_00"), 1) << "the first squad member hurt";
    // Firefighters and divers both get a vehicle of type 7. This flag is what tells the two calls
    // apart, and the crew of the next such vehicle depends on it.
    EXPECT_EQ(mission->GetState().diverCrewWanted, std::strcmp(c.what, "divers") == 0);
  }
}

TEST_F(D03Test, EachWreckRowCallsOnceEvenWithNoVehicleWaiting) {
  struct Case {
    int32_t type;
    const char* hint;  // null: no row of its own
    // The type sent, which is not always the type lost: a wrecked 12 brings a 13, and a wrecked
    // 100 brings a 101. Rows without a hint do not read this value; for them the list has to stay
    // empty.
    int32_t dispatched;
  };
  const Case cases[] = {{20, "HINT_M03D_SUPPLY_01", 20}, {7, "HINT_M03D_SUPPLY_02", 7},
                        {8, "HINT_M03D_SUPPLY_03", 8},   {12, "HINT_M03D_SUPPLY_04", 13},
                        {13, nullptr, 0},                {100, "HINT_M03D_SUPPLY_05", 101},
                        {101, nullptr, 0},               {1, "HINT_M03D_SUPPLY_06", 1},
                        {24, nullptr, 0}};
  AddPersonsAtRisk();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    missionHost.dispatched.clear();
    RecordingD03* mission = Start();
    // Two vehicles of the same type are lost one after the other. The second must bring neither a
    // further hint nor a further vehicle, so every count below stays at 1.
    EVehicle* first = AddVehicle("first", c.type);
    EVehicle* second = AddVehicle("second", c.type);
    mission->OnVehicleWrecked(first);
    mission->OnVehicleWrecked(second);
    EXPECT_EQ(mission->Count("HINT_M03D_01"), 1) << "the first squad vehicle lost";
    if (c.hint != nullptr) {
      EXPECT_EQ(mission->Count(c.hint), 1);
      EXPECT_EQ(missionHost.dispatched, std::vector<int32_t>{c.dispatched});
    } else {
      EXPECT_TRUE(missionHost.dispatched.empty()) << "an empty carrier calls nothing";
    }
  }
}

TEST_F(D03Test, NewRescueVehiclesGetTheirCrewByTheDiverRule) {
  // The rows combine the two things that decide the crew of a type 7 vehicle, its own crew seats
  // and a wanted diver. Each row starts from a single "FIREFIGHTER". With neither, one more
  // firefighter and a diver are added; with the seats alone the list stays as given. A wanted
  // diver replaces the list, by one diver if there are seats and by nothing if there are none.
  struct Case {
    const char* what;
    int32_t type;
    int32_t transports;  // the prototype's own crew seats: the crew flag
    bool diverWanted;
    std::vector<std::string> crew;
    // A type 7 vehicle uses the wish up, even where its crew list ends empty. Type 8 leaves both
    // the list and the wish alone, so the wish waits for the next vehicle that fits.
    bool wantedAfter;
  };
  const std::vector<std::string> given = {"FIREFIGHTER"};
  const Case cases[] = {
      {"no flag", 7, 0, false, {"FIREFIGHTER", "FIREFIGHTER", "DIVER"}, false},
      {"crew flag", 7, 2, false, given, false},
      {"diver wanted, no flag", 7, 0, true, {}, false},
      {"diver wanted, crew flag", 7, 2, true, {"DIVER"}, false},
      {"another type", 8, 0, true, given, true},
  };
  AddPersonsAtRisk();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingD03* mission = Start();
    mission->GetState().diverCrewWanted = c.diverWanted;
    EVehicle* vehicle = AddVehicle("new", c.type, 2, c.transports);
    // Passed by reference and changed in place by the mission, so the same vector is read again
    // afterwards.
    std::vector<BLString> crew = {BLString("FIREFIGHTER")};
    mission->OnVehicleCreated(vehicle, crew);
    std::vector<std::string> names;
    for (const BLString& name : crew) names.emplace_back(name.GetText());
    EXPECT_EQ(names, c.crew);
    EXPECT_EQ(mission->GetState().diverCrewWanted, c.wantedAfter);
  }
}

// =============================================================================================
// Rescues
// =============================================================================================

TEST_F(D03Test, PersonsAtRiskAreRescuedInTransportSeatsAtTheEndOfTheReturnAndByTheJump) {
  AddPersonsAtRisk();
  EVehicle* boat = AddVehicle("FMB", 12, 2, 2);
  EVehicle* other = AddVehicle("RTW", 24, 2, 2);
  RecordingD03* mission = Start();
  const EMissionD03::State& s = mission->GetState();
  // An empty vehicle's return rescues nobody; the boat with W01 aboard does.
  EActionInfo info = Info(other, nullptr);
  mission->OnActionEnd("EActionReturnToBase", &info);
  EXPECT_FALSE(s.rescued[EMissionD03::kW01]);
  ASSERT_TRUE(boat->AddTransported(w01));
  // The other vehicle is still empty, so this must rescue nobody, even though W01 now sits in the
  // boat.
  mission->OnActionEnd("EActionGoHome", &info);
  info = Info(boat, nullptr);
  // The return ends twice with W01 aboard, but his rescue counts once; the hint count of 1 would
  // otherwise be 2.
  mission->OnActionEnd("EActionReturnToBase", &info);
  mission->OnActionEnd("EActionReturnToBase", &info);
  EXPECT_TRUE(s.rescued[EMissionD03::kW01]);
  EXPECT_EQ(mission->Count("HINT_M03D_07"), 1);
  // W03 entering a vehicle that already holds him in its transport seats.
  ASSERT_TRUE(other->AddTransported(w03));
  info = Info(w03, other);
  mission->OnActionEnd("EActionEnterCar", &info);
  EXPECT_TRUE(s.rescued[EMissionD03::kW03]);
  // Somebody else's jump is not W02's.
  info = Info(w03, nullptr);
  mission->OnActionEnd("EActionJumpOnPad", &info);
  EXPECT_FALSE(s.rescued[EMissionD03::kW02]);
  info = Info(w02, nullptr);
  mission->OnActionEnd("EActionJumpOnPad", &info);
  EXPECT_TRUE(s.rescued[EMissionD03::kW02]);
  EXPECT_TRUE(s.flags[EMissionD03::kW02Jumped]);
  // One hint for each of the three rescues. The jump of W03 in between added none, as he had been
  // rescued before.
  EXPECT_EQ(mission->Count("HINT_M03D_07"), 3);
  // Rescued before its danger time, W01 has no scene.
  mission->OnTimer("WS01Timer", 420.0f);
  EXPECT_EQ(s.cutscene, EMissionD03::kSceneNone);
}

// =============================================================================================
// Danger scenes and the cable car
// =============================================================================================

TEST_F(D03Test, ALostPersonAtRiskFailsTheMissionAtTheEndOfItsScene) {
  // Both scenes take the same course: a timer starts the camera move, the end of the move starts a
  // hold, and the end of the hold sets the failure.
  struct Case {
    const char* what;
    const char* start;
    int32_t moving;
    const char* hold;
  };
  const Case cases[] = {{"W01 drowns", "WS01Timer", EMissionD03::kSceneW01Moving, "timer_cutscene_W01"},
                        {"W02 falls", "WS02Timer", EMissionD03::kSceneW02Moving, "timer_cutscene_W02"}};
  AddPersonsAtRisk();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingD03* mission = Start();
    const EMissionD03::State& s = mission->GetState();
    mission->OnTimer(c.start, 1.0f);
    EXPECT_EQ(s.cutscene, c.moving);
    mission->OnCameraMoveFinished();
    // Relies on the holding state following directly after the moving state in the enumeration; a
    // value put between them would break this check.
    EXPECT_EQ(s.cutscene, c.moving + 1);
    EXPECT_TRUE(mission->GetTimers().IsRunning(c.hold));
    // The mission is still undecided during the hold, so the player sees the scene to its end
    // before the result becomes 2.
    EXPECT_EQ(mission->UpdateObjectives(), 0);
    mission->OnTimer(c.hold, 1.0f);
    EXPECT_EQ(s.cutscene, EMissionD03::kSceneNone);
    EXPECT_EQ(mission->UpdateObjectives(), 2);
    EXPECT_EQ(s.failReason, EMissionD03::kFailPersonAtRiskLost);
  }
}

TEST_F(D03Test, TheW03SceneStartsAtTheIgnitionAfterTheLastScientistHouseCaughtFireAndAtHisDeath) {
  AddPersonsAtRisk();
  missiontest::NamedUnit* house1 = AddUnit(AK_HOUSE, "scientist_burn", 1000.0f, 1000.0f);
  missiontest::NamedUnit* house2 = AddUnit(AK_HOUSE, "scientist_burn", 1200.0f, 1000.0f);
  AddFire(house1, true);
  // Not burning yet. The scene must wait until all the houses burn, and this fire is the last one
  // missing.
  EFireObject* second = AddFire(house2, false);
  RecordingD03* mission = Start();
  const EMissionD03::State& s = mission->GetState();
  // The ignition that lights the last house is asked before its fire burns.
  EXPECT_TRUE(mission->IsIgnitionAllowed(house2, second));
  EXPECT_EQ(s.cutscene, EMissionD03::kSceneNone);
  second->mBurning = true;
  ASSERT_TRUE(house2->IsBurning());
  // The house asked about is one that burns already and no fire is passed: any further ignition
  // serves as the moment to notice that every house is alight. The answer stays true, so the
  // mission observes here without refusing.
  EXPECT_TRUE(mission->IsIgnitionAllowed(house1, nullptr));
  EXPECT_EQ(s.cutscene, EMissionD03::kSceneW03Moving);
  mission->OnCameraMoveFinished();
  EXPECT_EQ(s.cutscene, EMissionD03::kSceneW03Holding);
  // The camera's arrival gives him the action that lets him die; the failure itself waits for the
  // end of the hold.
  EXPECT_TRUE(w03->HasAction("EActionBecomeDead"));
  mission->OnTimer("timer_cutscene_W03", 1.0f);
  EXPECT_EQ(s.failReason, EMissionD03::kFailPersonAtRiskLost);
  // His death starts the scene again; his person gone, its arrival skips him.
  mission->OnPersonDied(w03);
  EXPECT_EQ(s.cutscene, EMissionD03::kSceneW03Moving);
  // The mission keeps his id, so after the removal its lookup finds nobody. The scene must still
  // go on to the hold.
  scene_->RemoveActor(w03);
  mission->OnCameraMoveFinished();
  EXPECT_EQ(s.cutscene, EMissionD03::kSceneW03Holding);
}

TEST_F(D03Test, TheCableCarSwaysIsCutOpenAndFallsWithAPersonStillLinked) {
  AddPersonsAtRisk();
  EPerson* ff = Firefighter("ff");
  ff->SetEquipment(2);
  RecordingD03* mission = Start();
  EMissionD03::State& s = mission->GetState();
  // The shears command takes the alternative model; a sway tick while cutting does nothing.
  mission->OnBeforeCommand("UseShears", ff, tram);
  EXPECT_TRUE(s.tramAltModel);
  EActionInfo info = Info(ff, tram);
  // A return of 0 lets the action start; after the fall the same call returns 2, which refuses it.
  EXPECT_EQ(mission->OnActionStart("EActionUseEquipment", &info), 0);
  EXPECT_TRUE(s.tramCutting);
  // A sway now would also switch the model back to the normal one under the firefighter's hands,
  // so the tick is skipped while the cut lasts.
  mission->OnTimer("tramAnimLoopsTimer", 60.0f);
  EXPECT_TRUE(mission->animations.empty());
  EXPECT_TRUE(s.tramAltModel);
  // An aborted cut, then a sway: back to the normal model, door closed.
  mission->OnActionAbort("EActionUseEquipment", &info);
  // The abort ends only the cutting. The alternative model stays until the next sway tick puts the
  // normal one back.
  EXPECT_FALSE(s.tramCutting);
  mission->OnTimer("tramAnimLoopsTimer", 60.0f);
  EXPECT_FALSE(s.tramAltModel);
  EXPECT_EQ(mission->animations, std::vector<std::string>{"doorclosedsway"});
  // A finished cut opens the door.
  mission->OnActionEnd("EActionUseEquipment", &info);
  EXPECT_TRUE(s.tramDoorOpen);
  mission->OnTimer("tramAnimLoopsTimer", 60.0f);
  EXPECT_EQ(mission->animations.back(), "dooropensway");
  // The fall with the passenger still linked: a death that raises objective 01's target.
  mission->SetCounter("Injured Persons", 0);
  // Taken before the fall, because the number goes up by one and the passenger's object is
  // removed; afterwards the id is the only valid way to ask for him.
  const int32_t noted = s.injuredNoted;
  const int32_t trappedId = trapped->GetId();
  // The timer marks the car as fallen at once and sends the camera. The fall animation and the
  // passenger's death wait until the camera has arrived.
  mission->OnTimer("tramFallsTimer", 100.0f);
  EXPECT_TRUE(s.tramFallen);
  EXPECT_EQ(s.cutscene, EMissionD03::kSceneTramMoving);
  mission->OnCameraMoveFinished();
  EXPECT_EQ(s.cutscene, EMissionD03::kSceneTramHolding);
  EXPECT_EQ(mission->animations.back(), "dooropenfall");
  EXPECT_EQ(s.injuredNoted, noted + 1);
  EXPECT_TRUE(tram->mLinkName.IsEmpty());
  EXPECT_EQ(scene_->FindPerson(trappedId), nullptr);
  // After the fall the jaws are refused and swaying has stopped.
  EXPECT_EQ(mission->OnActionStart("EActionUseEquipment", &info), 2);
  EXPECT_FALSE(mission->IsCommandAllowed("UseShears", ff, tram));
  // Only the number of animations matters: a tick after the fall must add none, or the fallen car
  // would sway.
  const size_t played = mission->animations.size();
  mission->OnTimer("tramAnimLoopsTimer", 60.0f);
  EXPECT_EQ(mission->animations.size(), played);
  mission->OnTimer("timer_cutscene_tram", 1.0f);
  EXPECT_EQ(s.cutscene, EMissionD03::kSceneNone);
  EXPECT_EQ(s.failReason, 0) << "the cable car's scene fails nothing";
}

// =============================================================================================
// Zones and dives
// =============================================================================================

TEST_F(D03Test, TheZonesCloseAtTheStartAndOpenByThePontoonAndTheBulldozer) {
  // The places are chosen by zone. Each crate stands inside one site zone. The zone HE01 covers
  // 3000 to 3100 inside site 2, which reaches to 3200; the rope person at 3050 stands in both,
  // while crate2 at 3150 stands in site 2 only.
  AddPersonsAtRisk();
  VirtualObject* site1 = AddZone("site1", 2000.0f, 2000.0f, 200.0f);
  VirtualObject* site2 = AddZone("site2", 3000.0f, 2000.0f, 200.0f);
  AddZone("site3", 4000.0f, 2000.0f, 200.0f);
  AddZone("HE01", 3000.0f, 2000.0f, 100.0f);
  missiontest::NamedUnit* crate1 = AddUnit(AK_OBJECT, "crate1", 2100.0f, 2100.0f);
  missiontest::NamedUnit* crate2 = AddUnit(AK_OBJECT, "crate2", 3150.0f, 2150.0f);
  missiontest::NamedUnit* crate3 = AddUnit(AK_OBJECT, "crate3", 4100.0f, 2100.0f);
  EPerson* rope = Person("HE01", PRT_CIVILIAN, 3050.0f, 2050.0f);
  // Set beforehand so that the start can be seen to take it off while it puts the lock on.
  rope->SetFlag(kBlocked);
  missiontest::NamedUnit* dummy = AddUnit(AK_OBJECT, "S01_DUMMY", 6000.0f, 6000.0f);
  EVehicle* bridge = AddVehicle("BLF", 2);
  EVehicle* crane = AddVehicle("BKF", 1);
  RecordingD03* mission = Start();
  for (EGenericObject* object : {static_cast<EGenericObject*>(crate1), static_cast<EGenericObject*>(crate2),
                                 static_cast<EGenericObject*>(crate3)})
    EXPECT_TRUE(object->HasFlag(kLock)) << object->GetName().GetText();
  EXPECT_TRUE(rope->HasFlag(kLock));
  EXPECT_FALSE(rope->HasFlag(kBlocked));
  // Another vehicle's installation starts hint 09's timer and opens nothing.
  EActionInfo info = Info(crane, nullptr);
  mission->OnActionEnd("EActionInstall", &info);
  EXPECT_TRUE(mission->GetTimers().IsRunning("hint09Timer"));
  EXPECT_TRUE(crate2->HasFlag(kLock));
  // The pontoon releases zone 2; the rope person stays locked inside his rope zone.
  const int32_t site2Id = site2->GetId();
  info = Info(bridge, nullptr);
  mission->OnActionEnd("EActionInstall", &info);
  EXPECT_FALSE(crate2->HasFlag(kLock));
  EXPECT_TRUE(crate1->HasFlag(kLock));
  EXPECT_EQ(scene_->FindVirtualObject(site2Id), nullptr);
  // Site 2 is open, but he still stands in his own rope zone, which keeps its lock on him.
  EXPECT_TRUE(rope->HasFlag(kLock));
  EXPECT_TRUE(mission->GetTimers().IsRunning("hint09Timer"));
  // Moved out of the rope zone, the rope person loses the lock at the next rope let-down.
  Place(rope, 5000.0f, 5000.0f);
  mission->OnActionEnd("EActionLetDownOnRope", &info);
  EXPECT_FALSE(rope->HasFlag(kLock));
  // The bulldozer on the dummy releases zones 1 and 3; on anything else nothing.
  EXPECT_TRUE(mission->IsBulldozeAllowed(bridge, crate1));
  EXPECT_TRUE(crate1->HasFlag(kLock));
  const int32_t site1Id = site1->GetId();
  EXPECT_TRUE(mission->IsBulldozeAllowed(bridge, dummy));
  EXPECT_FALSE(crate1->HasFlag(kLock));
  EXPECT_FALSE(crate3->HasFlag(kLock));
  EXPECT_EQ(scene_->FindVirtualObject(site1Id), nullptr);
}

TEST_F(D03Test, ADiveRemovesItsPointAndOnlyTheFirstMatchingSplashMarker) {
  AddPersonsAtRisk();
  EPerson* diver = Person("diver", PRT_SQUAD);
  // The start of his name ties him to his marker: "D01_victim" belongs to "D01Splash" in any case
  // of letters. The marker of "D02" and the shortened "D01Splas" are there as near misses that
  // must remain.
  EPerson* drowned = Person("D01_victim");
  VirtualObject* aimed = AddZone("dive point", 6000.0f, 6000.0f, 50.0f);
  missiontest::NamedUnit* other = AddUnit(AK_OBJECT, "D02Splash", 10.0f, 10.0f);
  missiontest::NamedUnit* first = AddUnit(AK_OBJECT, "d01SPLASH", 20.0f, 10.0f);
  missiontest::NamedUnit* second = AddUnit(AK_OBJECT, "D01Splash", 30.0f, 10.0f);
  missiontest::NamedUnit* near = AddUnit(AK_OBJECT, "D01Splas", 40.0f, 10.0f);
  RecordingD03* mission = Start();
  const int32_t aimedId = aimed->GetId();
  // All ids are noted before the dive, since it removes some of the objects and their pointers
  // could no longer be asked.
  const int32_t ids[] = {other->GetId(), first->GetId(), second->GetId(), near->GetId()};
  EActionInfo info = Info(diver, drowned);
  info.SetInt(3, aimedId);
  mission->OnActionEnd("EActionDive", &info);
  EXPECT_EQ(scene_->FindVirtualObject(aimedId), nullptr);
  EXPECT_NE(scene_->FindGenericObject(ids[0]), nullptr) << "another person's marker";
  const bool firstGone = scene_->FindGenericObject(ids[1]) == nullptr;
  const bool secondGone = scene_->FindGenericObject(ids[2]) == nullptr;
  // Exactly one of the two may be gone. The test leaves open which one, as that depends on the
  // order in which the scene is searched.
  EXPECT_NE(firstGone, secondGone) << "one of the two matching markers";
  EXPECT_NE(scene_->FindGenericObject(ids[3]), nullptr);
}

// =============================================================================================
// Save data
// =============================================================================================

TEST_F(D03Test, TheRecordWritesTheTransitionTimesTwiceALoadKeepsTheSecondAndAFallenCarLiesAtItsEnd) {
  AddPersonsAtRisk();
  RecordingD03* mission = Start();
  EMissionD03::State& s = mission->GetState();
  // All different and all exact as binary floats, so their bytes form a pattern that can be
  // searched for in the record.
  const float transitions[] = {1.25f, 2.5f, 3.75f, 4.125f};
  for (int i = 0; i < EMissionD03::kSceneCount; ++i) s.transition[i] = transitions[i];
  s.failReason = 1;
  s.rescued[2] = true;
  s.flags[EMissionD03::kInjuredDiver] = true;
  s.flags[EMissionD03::kSpareFlag] = true;
  s.times[EMissionD03::kTramPlaySoundTime] = 12.5f;
  s.firefighters = 3;
  s.diverCrewWanted = true;
  // These ids belong to no object in the scene; the lists are saved and loaded as plain numbers.
  s.ropeZones = {7, 8};
  s.tramFallen = true;
  s.tramCutting = true;
  const testsupport::fs::path folder = testsupport::MakeTempFolder("zun-missiond03");
  ASSERT_FALSE(folder.empty());
  const std::string file = (folder / "record").string();
  ASSERT_TRUE(Save(*mission, file));
  // The four times stand twice, one copy after the other.
  std::string bytes = testsupport::ReadBytes(file);
  std::string copy;
  // Lays the four floats end to end as they stand in memory, 16 bytes in all, to search for them
  // as one block.
  for (float time : transitions) copy.append(reinterpret_cast<const char*>(&time), sizeof time);
  const size_t at = bytes.find(copy);
  ASSERT_NE(at, std::string::npos) << "the times are written as plain floats";
  const size_t again = bytes.find(copy, at + 1);
  ASSERT_NE(again, std::string::npos) << "the second copy";
  // Searching on from the second place must find nothing, so the block stands in the record
  // exactly twice.
  EXPECT_EQ(bytes.find(copy, again + 1), std::string::npos);
  // Spoil the first copy: the load keeps the second.
  const float spoilt = 99.0f;
  // Only the first copy is overwritten, with a value none of the times has. If the load kept that
  // copy, each time would come back as 99.
  for (int i = 0; i < EMissionD03::kSceneCount; ++i)
    std::memcpy(&bytes[at + static_cast<size_t>(i) * sizeof(float)], &spoilt, sizeof spoilt);
  testsupport::WriteBytes(file, bytes);

  // This mission is not started before the load, so the ids of W01 and the tram checked below can
  // only come from the record.
  auto* loaded = new RecordingD03();
  ASSERT_TRUE(Load(*loaded, file));
  const EMissionD03::State& l = loaded->GetState();
  for (int i = 0; i < EMissionD03::kSceneCount; ++i) EXPECT_FLOAT_EQ(l.transition[i], transitions[i]) << i;
  EXPECT_EQ(l.failReason, 1);
  EXPECT_TRUE(l.rescued[2]);
  EXPECT_TRUE(l.flags[EMissionD03::kInjuredDiver]);
  EXPECT_TRUE(l.flags[EMissionD03::kSpareFlag]);
  EXPECT_FLOAT_EQ(l.times[EMissionD03::kTramPlaySoundTime], 12.5f);
  EXPECT_EQ(l.firefighters, 3);
  EXPECT_TRUE(l.diverCrewWanted);
  EXPECT_EQ(l.ropeZones, (std::vector<int32_t>{7, 8}));
  EXPECT_EQ(l.w01, w01->GetId());
  EXPECT_EQ(l.tram, tram->GetId());
  EXPECT_TRUE(l.tramFallen);
  EXPECT_TRUE(l.tramCutting);
  // With the car fallen, the load sets its animation to position 1, the end, so it lies where the
  // fall left it and does not fall again.
  EXPECT_EQ(loaded->positions, std::vector<float>{1.0f});
  EXPECT_FALSE(loaded->IsProgressClosed());
  // A cut record changes nothing.
  auto* cut = new RecordingD03();
  cut->GetState().firefighters = 42;
  // Six bytes are missing at the end, so most of the record can still be read before the load
  // fails. The 42 set beforehand and the empty position list show that nothing read up to then has
  // been applied.
  testsupport::WriteBytes(file, bytes.substr(0, bytes.size() - 6));
  EXPECT_FALSE(Load(*cut, file));
  EXPECT_EQ(cut->GetState().firefighters, 42);
  EXPECT_TRUE(cut->positions.empty());
  testsupport::RemoveTree(folder);
}

}  // namespace
