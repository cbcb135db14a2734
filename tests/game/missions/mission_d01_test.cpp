// The extended edition's first mission (number 13) on a small scene built in code: the start's
// defaults, squad count, named objects and contamination; the objectives and the fail order; the
// terminals with their fires and explosions; the action checks; the fire plane's recharge; the
// supply counters; the progress window; and the save record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/devices.h"
#include "baselib/filesystem.h"
#include "game/actions/action.h"
#include "game/actors/virtual_object.h"
#include "game/mission_scripts/mission_d01.h"
#include "game/mission_scripts/mission_scripts.h"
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

// Keeps the text id of each hint in play order, repeats included, so that Count tells a hint
// played once from one played again. The override does not pass the call on to the mission class.
class RecordingD01 final : public EMissionD01 {
 public:
  void PlayHint(const char* textId) override { hints.emplace_back(textId); }
  int Count(const char* hint) const { return static_cast<int>(std::count(hints.begin(), hints.end(), hint)); }
  std::vector<std::string> hints;
};

// The squad kinds the tests make, by the commands that make them.
enum class Kind { kFirefighter, kMaskFirefighter, kHazmat, kDoctor, kParamedic, kEngineer, kCivilian };

// Builds a scene of persons, houses and objects, starts a mission on it and then calls the
// mission's hooks directly. The scene and the hosts live for a whole test while missions come and
// go within it, so a test that loops over cases has to reset what an earlier case left in them.
class D01Test : public MissionScriptFixture {
 protected:
  // The scripts come last, after both hosts are in place. The three commands named here are the
  // ones Add hands out to tell the squad kinds apart, so a kind that needs another command needs
  // it listed here too.
  void SetUp() override {
    MissionFixture::SetUp();
    SetSessionHost(&host);
    SetMissionHost(&missionHost);
    SetUpScripts({"Extinguish", "GetShears", "Repair"});
  }
  // The scripts go down first, and the mission host is unset before the base cleans up:
  // missionHost is a member of this fixture, and the global pointer must not outlast it.
  void TearDown() override {
    TearDownScripts(EMissionD01::kMissionNumber);
    SetMissionHost(nullptr);
    MissionFixture::TearDown();
  }

  // A person of the kind standing at the point (inside the scene grid).
  EPerson* Add(Kind kind, const char* name, float x = 5000.0f, float y = 5000.0f) {
    EPerson* person = AddPerson(name, kind == Kind::kCivilian ? PRT_CIVILIAN : PRT_SQUAD);
    switch (kind) {
      case Kind::kFirefighter:
        person->AddCommand("Extinguish", true);
        person->AddCommand("GetShears", true);
        break;
      // Differs from the plain firefighter by the fire resistance alone. That is enough for the
      // start to leave this person out of the firefighters' count, while an injury still draws on
      // the firefighters' supply counter.
      case Kind::kMaskFirefighter:
        person->AddCommand("Extinguish", true);
        person->AddCommand("GetShears", true);
        person->mResistance[IR_FIRE] = 5000.0f;
        break;
      // Has Extinguish but not GetShears; here that missing command is all that separates a hazmat
      // firefighter from a plain one.
      case Kind::kHazmat: person->AddCommand("Extinguish", true); break;
      case Kind::kDoctor: person->GetRole()->mIsDoctor = true; break;
      case Kind::kParamedic: person->GetRole()->mIsParamedic = true; break;
      case Kind::kEngineer: person->AddCommand("Repair", true); break;
      case Kind::kCivilian: break;
    }
    Place(person, x, y);
    return person;
  }
  // One of each kind the mission cannot do without, far from the chemical area.
  void AddSquad() {
    // All four stand at Add's default point (5000, 5000), clear of the zones the tests lay from
    // (0, 0). A start without one of these kinds would leave its count at 0, which by itself can
    // lose the mission with reason 5. A hazmat firefighter is not among the kinds required.
    Add(Kind::kFirefighter, "ff");
    Add(Kind::kDoctor, "doc");
    Add(Kind::kParamedic, "para");
    Add(Kind::kEngineer, "eng");
  }
  // The three laboratories and their terminals.
  void AddPlant() {
    // Names count from 1 and the arrays from 0: index 2 is "labor3" at (2000, -2000) with
    // "Terminal3" at (2000, -1800). Must run before the mission starts, as the start looks the
    // objects up by name. The negative y keeps the plant outside the chemical zones of the tests.
    for (int i = 0; i < 3; ++i) {
      labs[i] = AddUnit(AK_OPEN_HOUSE, BLString::FromFormat("labor%d", i + 1).GetText(), 1000.0f * i, -2000.0f);
      terminals[i] = AddUnit(AK_OBJECT, BLString::FromFormat("Terminal%d", i + 1).GetText(), 1000.0f * i, -1800.0f);
      terminals[i]->SetFlag(OF_USABLE);
    }
  }
  // Takes the object out of the grid before its box changes and puts it back afterwards, so the
  // grid files it under the new place. The box reaches 10 units to each side of the point and 50
  // up: x = 100 covers 90 to 110. Without a grid just the box and the position are set.
  static void Place(EGenericObject* object, float x, float y) {
    SceneGrid* grid = Actor::GetSceneGrid();
    if (grid != nullptr) grid->RemoveObject(object, true);
    object->SetBox({x - 10.0f, y - 10.0f, 0.0f}, {x + 10.0f, y + 10.0f, 50.0f});
    object->mPosition = {x, y, 0.0f};
    if (grid != nullptr) grid->AddObject(object);
  }
  // Makes a square whose corners run round it in order: for (0, 0) and size 1000 they are (0, 0),
  // (1000, 0), (1000, 1000) and (0, 1000). Refresh comes last, once the points and the height are
  // set.
  VirtualObject* AddZone(const char* name, float x0, float y0, float size) {
    auto* zone = static_cast<VirtualObject*>(scene_->AddActor(new VirtualObject(), false));
    zone->SetName(BLString(name).ToWide());
    zone->mPolygon->mRecordUndo = false;
    for (const eng::Vec3& p : {eng::Vec3{x0, y0, -100.0f}, eng::Vec3{x0 + size, y0, -100.0f},
                               eng::Vec3{x0 + size, y0 + size, -100.0f}, eng::Vec3{x0, y0 + size, -100.0f}})
      zone->mPolygon->AddPoint(p, false);
    zone->mHeight = 400.0f;
    zone->Refresh();
    return zone;
  }
  // A fire of the owner, burning or out.
  EFireObject* AddFire(EGenericObject* owner, bool burning) {
    // The fire is linked to its owner by hand in both directions, through mOwner and through the
    // owner's mFireObjects. It does not tell the mission anything: a test that wants the reaction
    // to an ignition calls OnObjectIgnited itself. Clearing mBurning later puts the fire out.
    auto* fire = new EFireObject(eng::Vec4{owner->mPosition.x, owner->mPosition.y, 0.0f, 1.0f}, 20.0f, 40.0f,
                                 "Standard");
    scene_->AddActor(fire, true);
    fire->mOwner = owner;
    fire->mEnergy = 1.0f;
    fire->mBurning = burning;
    owner->mFireObjects.push_back(fire);
    return fire;
  }
  // The mission started, its intro ended and its objectives made (the session owns it).
  RecordingD01* Start() {
    // The order matters: StartMission counts the squad and finds the named objects, the end of the
    // camera move closes the intro phase, and OnGameStarted then creates the objectives. Whatever
    // the mission is to count or find at the start must therefore be in the scene before this
    // call. Tests that loop call it anew for each case and go on with the pointer it returned
    // last.
    auto* mission = new RecordingD01();
    mission->StartMission();
    mission->OnCameraMoveFinished();
    mission->OnGameStarted();
    return mission;
  }
  // The target travels as its id in integer slot 1, not as a pointer; with a null target the slot
  // stays unset. The owner may be a person or a vehicle.
  static EActionInfo Info(EGenericObject* owner, EGenericObject* target) {
    EActionInfo info;
    info.owner = owner;
    if (target != nullptr) info.SetInt(1, target->GetId());
    return info;
  }

  // These outlive the single missions of a test. missionHost gathers messages, progress pages and
  // dispatched vehicles over all of them, which is why the supply test empties its list between
  // cases.
  missiontest::RecordingSessionHost host;
  missiontest::RecordingProgressHost missionHost;
  // Null until AddPlant has run.
  missiontest::NamedUnit* labs[3] = {};
  missiontest::NamedUnit* terminals[3] = {};
};

// =============================================================================================
// Start
// =============================================================================================

TEST_F(D01Test, WithoutTheTuningFileTheStartKeepsTheDefaultsCountsTheSquadAndFindsThePlant) {
  AddPlant();
  Add(Kind::kFirefighter, "ff1");
  Add(Kind::kFirefighter, "ff2");
  Add(Kind::kMaskFirefighter, "mask");  // counted as none of the kinds
  Add(Kind::kHazmat, "abc");
  Add(Kind::kDoctor, "doc");
  Add(Kind::kParamedic, "para1");
  Add(Kind::kParamedic, "para2");
  Add(Kind::kEngineer, "eng");
  Add(Kind::kCivilian, "walker");
  // Usable and named like the others, so the number 4 alone keeps it out of the terminals found.
  AddUnit(AK_OBJECT, "terminal4", 0, 0)->SetFlag(OF_USABLE);
  // The start's steps are called one by one here instead of through Start, because the state is
  // checked between them.
  auto* mission = new RecordingD01();
  mission->StartMission();
  // A State straight from its constructor serves as the reference for the arrays of hint times and
  // supplies; the single values are compared with literals.
  const EMissionD01::State defaults;
  // A reference to the live state, so the checks further down see what the later hooks change
  // without fetching it again.
  const EMissionD01::State& s = mission->GetState();
  EXPECT_EQ(s.burningHousesLimit, 12);
  EXPECT_EQ(s.deadCiviliansLimit, 4);
  EXPECT_EQ(s.deadSquadLimit, 4);
  for (int i = 0; i < EMissionD01::kHintTimeCount; ++i) EXPECT_FLOAT_EQ(s.hintTimes[i], defaults.hintTimes[i]) << i;
  EXPECT_FLOAT_EQ(s.firePlaneRecharge, 50.0f);
  for (int i = 0; i < EMissionD01::kSupplyCount; ++i) EXPECT_EQ(s.supply[i], defaults.supply[i]) << i;
  EXPECT_EQ(s.hint10Threshold, 7);
  EXPECT_EQ(s.hint11Threshold, 10);
  EXPECT_EQ(s.hint17Threshold, 2);
  EXPECT_FLOAT_EQ(s.terminalUseTime, 20.0f);
  EXPECT_FLOAT_EQ(s.introCameraSpeed, 10.0f);
  EXPECT_TRUE(s.firePlaneReady);
  // The first kind that applies.
  EXPECT_EQ(s.firefighters, 2);
  // Four persons here have the Extinguish command, yet the two counts add up to 3: the one with
  // the mask goes into neither.
  EXPECT_EQ(s.hazmatFirefighters, 1);
  EXPECT_EQ(s.doctors, 1);
  EXPECT_EQ(s.paramedics, 2);
  EXPECT_EQ(s.engineers, 1);
  // Named objects: case-blind names, only "1" to "3".
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(s.laboratories[i], labs[i]->GetId()) << i;
    EXPECT_EQ(s.terminals[i], terminals[i]->GetId()) << i;
  }
  EXPECT_EQ(s.terminalsFound, 3);
  // No zone of that name was added, and -1 stands for an area not found.
  EXPECT_EQ(s.chemicalArea, -1);
  // Timers: the hints' run, the plane's waits, hint 08's comes later.
  ENamedTimers& timers = mission->GetTimers();
  for (const char* name : {"Hint02Time", "Hint07Time", "Hint13Time", "Hint14Time", "Hint15Time"})
    EXPECT_TRUE(timers.IsRunning(name)) << name;
  // The plane starts out ready, so its recharge timer has nothing to wait for until the plane is
  // called.
  EXPECT_FALSE(timers.IsRunning("IsFirePlaneReadyTime"));
  EXPECT_FALSE(timers.IsRunning("Hint08Time"));
  // The intro, then the objectives.
  EXPECT_EQ(s.cutscenePhase, EMissionD01::kPhaseIntro);
  // UpdateObjectives gives 0 while the mission goes on, 1 when it is won and 2 when it is lost. A
  // list of objectives still empty must not pass for one with everything solved.
  EXPECT_EQ(mission->UpdateObjectives(), 0) << "no result before the objectives";
  mission->OnCameraMoveFinished();
  EXPECT_EQ(s.cutscenePhase, EMissionD01::kPhaseNone);
  // Set before OnGameStarted, because the number of injured at that moment is what ends up in
  // injuredAtStart.
  mission->SetCounter("Injured Persons", 2);
  mission->OnGameStarted();
  EXPECT_TRUE(s.objectivesCreated);
  EXPECT_EQ(s.injuredAtStart, 2);
  EXPECT_EQ(mission->GetObjectives().GetCount(), 4);
}

// Three situations have to be kept apart: with no file the defaults stay, a key in the file sets
// its value, and a key missing from a file that was opened gives 0 instead of the default. A key
// newly read by the mission therefore has to go into the shipped file as well.
TEST_F(D01Test, TheShippedTuningFileNamesEveryKeyAndAMissingKeyOfAnOpenedFileReadsZero) {
  AddSquad();
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"the shipped file", testsupport::ReadBytes(std::string(ZUN_SOURCE_DIR) + "/media/Tables/missions/missiond01.xml")},
      {"a file of two keys",
       "<missioninfo><UseTerminalTimeDuration value=\"7.5\"/><SupplyCounterEngineer value=\"3\"/></missioninfo>"},
  };
  // The shipped text comes from the source tree at run time; an empty string here means it could
  // not be read, and the first case would then prove nothing.
  ASSERT_FALSE(cases[0].text.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const testsupport::fs::path folder = testsupport::MakeTempFolder("zun-missiond01");
    ASSERT_FALSE(folder.empty());
    const testsupport::fs::path data = folder / "data";
    // The mission asks for the file below the "base:" device, so the folders under data must match
    // the path it looks up, whatever the file's place in the source tree.
    testsupport::WriteBytes(data / "specs" / "missions" / "missiond01.xml", c.text);
    {
      // The inner block ends the device's life before the temporary folder under it is removed.
      FSDeviceBase base;
      ASSERT_TRUE(BLFileSystem::Mount(u"base:", testsupport::U16(data.string() + "/").c_str()));
      auto* mission = new RecordingD01();
      mission->StartMission();
      const EMissionD01::State defaults;
      const EMissionD01::State& s = mission->GetState();
      // Tells the cases apart by address. This works because the loop variable is a reference into
      // the array; a copy would never be equal to the first element.
      if (&c == &cases[0]) {
        // Every key is read: the values the map is sized for, the others as the defaults.
        EXPECT_EQ(s.burningHousesLimit, 5);
        EXPECT_EQ(s.hint10Threshold, 3);
        EXPECT_EQ(s.hint11Threshold, 4);
        EXPECT_EQ(s.deadCiviliansLimit, defaults.deadCiviliansLimit);
        EXPECT_EQ(s.deadSquadLimit, defaults.deadSquadLimit);
        EXPECT_EQ(s.hint17Threshold, defaults.hint17Threshold);
        for (int i = 0; i < EMissionD01::kHintTimeCount; ++i) EXPECT_FLOAT_EQ(s.hintTimes[i], defaults.hintTimes[i]) << i;
        for (int i = 0; i < EMissionD01::kSupplyCount; ++i) EXPECT_EQ(s.supply[i], defaults.supply[i]) << i;
        EXPECT_FLOAT_EQ(s.firePlaneRecharge, defaults.firePlaneRecharge);
        EXPECT_FLOAT_EQ(s.introCameraSpeed, defaults.introCameraSpeed);
        EXPECT_FLOAT_EQ(s.terminalUseTime, defaults.terminalUseTime);
      } else {
        EXPECT_FLOAT_EQ(s.terminalUseTime, 7.5f);
        EXPECT_EQ(s.supply[EMissionD01::kSupplyEngineer], 3);
        // With no file this limit would be 12 and the recharge below 50 s; the opened file lacks
        // both keys, so both read 0.
        EXPECT_EQ(s.burningHousesLimit, 0);
        EXPECT_FLOAT_EQ(s.firePlaneRecharge, 0.0f);
      }
    }
    testsupport::RemoveTree(folder);
  }
}

TEST_F(D01Test, EveryoneButHazmatFirefightersInTheChemicalAreaIsContaminatedOnceAndCounted) {
  AddSquad();
  AddZone("chemicalArea", 0.0f, 0.0f, 1000.0f);
  // Worker, second and abc stand inside the square from 0 to 1000, the fourth person at 3000
  // outside it. Of the three inside, the hazmat firefighter is spared, which leaves a count of 2.
  EPerson* worker = Add(Kind::kCivilian, "worker", 100.0f, 100.0f);
  EPerson* second = Add(Kind::kCivilian, "second", 300.0f, 200.0f);
  EPerson* abc = Add(Kind::kHazmat, "abc", 500.0f, 500.0f);
  EPerson* outside = Add(Kind::kCivilian, "outside", 3000.0f, 3000.0f);
  RecordingD01* mission = Start();
  const EMissionD01::State& s = mission->GetState();
  // No tick has run yet: those already in the area are contaminated by the start itself, and later
  // arrivals by the ticks.
  EXPECT_TRUE(worker->mContaminated[EMissionD01::kChemical]);
  EXPECT_TRUE(second->mContaminated[EMissionD01::kChemical]);
  EXPECT_FALSE(abc->IsContaminated());
  EXPECT_FALSE(outside->IsContaminated());
  EXPECT_EQ(s.contaminated, 2);
  EXPECT_EQ(mission->Count("HINT_M01D_03"), 0) << "civilians only";
  // Ticks contaminate nobody twice; a firefighter walking in is, with hint 03 once.
  for (int i = 0; i < 3; ++i) mission->Tick();
  EXPECT_EQ(s.contaminated, 2);
  // Added after the start and already inside the area, which stands for walking in: the next tick
  // has to find this person.
  EPerson* ff = Add(Kind::kFirefighter, "ff_in", 200.0f, 600.0f);
  mission->Tick();
  EXPECT_TRUE(ff->mContaminated[EMissionD01::kChemical]);
  EXPECT_EQ(s.contaminated, 3);
  EXPECT_EQ(mission->Count("HINT_M01D_03"), 1);
  EPerson* ff2 = Add(Kind::kFirefighter, "ff_in2", 250.0f, 650.0f);
  mission->Tick();
  EXPECT_TRUE(ff2->mContaminated[EMissionD01::kChemical]);
  EXPECT_EQ(mission->Count("HINT_M01D_03"), 1) << "once";
  // A person already chemically contaminated given another kind is not counted again.
  EXPECT_EQ(s.contaminated, 4);
  // This second kind matters again below, where both kinds are taken off and just one of them may
  // count.
  worker->Contaminate(2);
  EXPECT_EQ(s.contaminated, 4);
  // Objective 3 follows the decontaminations of the chemical kind.
  EXPECT_EQ(mission->UpdateObjectives(), 0);
  // Four are contaminated and none is treated so far. The objective is solved once the two counts
  // match, which with nobody contaminated is the case from the beginning.
  EXPECT_FALSE(mission->GetObjectives().IsSolved(EMissionD01::kObjective03));
  // Each person is taken out of the area first and then treated for both kinds. That makes eight
  // calls, of which the four for the chemical kind count, so decontaminated ends at 4 and not at
  // 8.
  for (EPerson* person : {worker, second, ff, ff2}) {
    Place(person, 3000.0f, 3000.0f);
    person->Decontaminate(2);
    person->Decontaminate(EMissionD01::kChemical);
  }
  EXPECT_EQ(s.decontaminated, 4);
  EXPECT_TRUE(s.hint02Done);
  mission->UpdateObjectives();
  EXPECT_TRUE(mission->GetObjectives().IsSolved(EMissionD01::kObjective03));
  EXPECT_EQ(missionHost.Messages("HINT_M01D_OBJ_03A"), 1);
}

// =============================================================================================
// Objectives and failure
// =============================================================================================

TEST_F(D01Test, TheFirstFailureThatAppliesGivesTheReason) {
  // The function brings about the failure in a mission already started; reason 0 means that the
  // mission goes on.
  struct Case {
    const char* what;
    std::function<void(RecordingD01&)> make;
    int32_t reason;
  };
  const Case cases[] = {
      {"nothing", [](RecordingD01&) {}, 0},
      {"laboratory lost", [](RecordingD01& m) { m.GetState().laboratoryLost = true; }, 1},
      {"laboratory before terminal",
       [](RecordingD01& m) {
         // Both flags are set at once, so the result shows the order of the checks: the
         // laboratory's reason 1 wins over the terminal's 2.
         m.GetState().laboratoryLost = true;
         m.GetState().terminalLost = true;
       },
       1},
      {"terminal lost", [](RecordingD01& m) { m.GetState().terminalLost = true; }, 2},
      {"burning houses at the limit", [](RecordingD01& m) { m.SetCounter("Burning Houses", 12); }, 3},
      {"burning houses below it", [](RecordingD01& m) { m.SetCounter("Burning Houses", 11); }, 0},
      {"four dead civilians", [](RecordingD01& m) { m.SetCounter("Civil deaths", 4); }, 4},
      {"four dead squad members", [](RecordingD01& m) { m.SetCounter("Squad deaths", 4); }, 4},
      {"three dead squad members", [](RecordingD01& m) { m.SetCounter("Squad deaths", 3); }, 0},
      {"no firefighters", [](RecordingD01& m) { m.GetState().firefighters = 0; }, 5},
      {"no doctors", [](RecordingD01& m) { m.GetState().doctors = 0; }, 5},
      {"no paramedics", [](RecordingD01& m) { m.GetState().paramedics = 0; }, 5},
      {"no engineers, terminals left", [](RecordingD01& m) { m.GetState().engineers = 0; }, 5},
      {"no engineers, every terminal used",
       [](RecordingD01& m) {
         // Engineers are needed just as long as terminals are left to use. With the plant in place
         // this makes 3 used of 3 found, and having no engineer is no longer a failure.
         m.GetState().engineers = 0;
         m.GetState().terminalsUsed = m.GetState().terminalsFound;
       },
       0},
  };
  AddSquad();
  // Needed for the two cases without engineers: three terminals are found and none is used, so at
  // first there is work left for an engineer.
  AddPlant();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh mission for each case, so that neither flags nor counters carry over: the four dead
    // civilians of one case would otherwise fail the cases after it.
    RecordingD01* mission = Start();
    c.make(*mission);
    EXPECT_EQ(mission->UpdateObjectives(), c.reason == 0 ? 0 : 2);
    EXPECT_EQ(mission->GetState().failReason, c.reason);
    const std::string text = mission->GetFailReasonText().ToNarrow().GetText();
    const std::string superv = mission->GetSupervisorFailText().ToNarrow().GetText();
    if (c.reason == 0) {
      EXPECT_EQ(text, "UNKNOWN");
      EXPECT_EQ(superv, "UNKNOWN");
    } else {
      // The texts are compared by their ids, whose last digit is the reason: reason 3 gives
      // "HINT_M01D_FAIL03" and "SUPERV_M01D_FAIL03".
      EXPECT_EQ(text, "HINT_M01D_FAIL0" + std::to_string(c.reason));
      EXPECT_EQ(superv, "SUPERV_M01D_FAIL0" + std::to_string(c.reason));
    }
  }
}

TEST_F(D01Test, TheLastDoctorCountedAtStartInjuredFailsOnTheNextTickWhateverReplacementCame) {
  AddPlant();
  // The members of AddSquad made one by one, since the test needs the doctor's pointer and must
  // have exactly one doctor when the mission starts.
  Add(Kind::kFirefighter, "ff");
  Add(Kind::kParamedic, "para");
  Add(Kind::kEngineer, "eng");
  EPerson* doctor = Add(Kind::kDoctor, "doc");
  RecordingD01* mission = Start();
  EXPECT_EQ(mission->UpdateObjectives(), 0);
  // A replacement doctor arrives after the count; the counted one is hurt.
  Add(Kind::kDoctor, "replacement");
  // The count goes from 1 to 0 although a healthy doctor stands in the scene: injuries lower the
  // number taken at the start, and persons who arrive later do not raise it.
  mission->OnPersonInjured(doctor);
  EXPECT_EQ(mission->GetState().doctors, 0);
  EXPECT_EQ(mission->Count("HINT_M01D_00"), 1);
  EXPECT_EQ(mission->UpdateObjectives(), 2);
  EXPECT_EQ(mission->GetState().failReason, EMissionD01::kFailUnitsUsedUp);
}

TEST_F(D01Test, AllSolvedOpensTheProgressWindowOnceAndClosingItWins) {
  AddSquad();
  AddPlant();
  RecordingD01* mission = Start();
  // One injured person and one burning house hold objectives 1 and 2 open, and the unused
  // terminals hold objective 4.
  mission->SetCounter("Injured Persons", 1);
  mission->SetCounter("Burning Houses", 1);
  EXPECT_EQ(mission->UpdateObjectives(), 0);
  EObjectiveList& objectives = mission->GetObjectives();
  EXPECT_FALSE(objectives.IsSolved(EMissionD01::kObjective01));
  EXPECT_FALSE(objectives.IsSolved(EMissionD01::kObjective02));
  EXPECT_TRUE(objectives.IsSolved(EMissionD01::kObjective03)) << "nobody contaminated";
  EXPECT_FALSE(objectives.IsSolved(EMissionD01::kObjective04));
  // Care, fires out and the terminals used.
  mission->SetCounter("Injured Persons", 0);
  mission->SetCounter("Burning Houses", 0);
  // The hook accepts a null user: what counts is which terminal was used.
  for (int i = 0; i < 3; ++i) mission->OnObjectUsed(nullptr, terminals[i]);
  // With everything solved the result stays 0, since the win waits for the progress window to be
  // closed. Five updates in a row also show that the window is not opened again on each of them.
  for (int tick = 0; tick < 5; ++tick) EXPECT_EQ(mission->UpdateObjectives(), 0) << tick;
  EXPECT_TRUE(objectives.AllSolved());
  EXPECT_EQ(missionHost.progressPages, std::vector<int32_t>{EMissionD01::kProgressPage}) << "opened once";
  for (const char* message : {"HINT_M01D_OBJ_01A", "HINT_M01D_OBJ_02", "HINT_M01D_OBJ_03A", "HINT_M01D_OBJ_04"})
    EXPECT_EQ(missionHost.Messages(message), 1) << message;
  // An injury takes objective 1 back until it is cared for again.
  mission->SetCounter("Injured Persons", 1);
  mission->UpdateObjectives();
  EXPECT_FALSE(objectives.IsSolved(EMissionD01::kObjective01));
  EXPECT_EQ(missionHost.Messages("HINT_M01D_OBJ_01B"), 1);
  mission->SetCounter("Injured Persons", 0);
  mission->UpdateObjectives();
  // The answer to the window opened earlier. The objectives are all solved again by now, and both
  // together turn the result into 1.
  mission->OnOstrelProgressClosed();
  EXPECT_EQ(mission->UpdateObjectives(), 1);
}

TEST_F(D01Test, TheSupervisorResultFollowsTheRatingAndTheBurntHouses) {
  AddSquad();
  RecordingD01* mission = Start();
  // A null text means that neither of the mission's own texts applies and the general one is
  // given.
  struct Case {
    float rating;
    int32_t burnt;
    const char* text;
  };
  // The bands compare in double precision: a single-precision 0.9 lies just below 0.9.
  const Case cases[] = {{0.7f, 4, "SUPERV_M01D_RES02"}, {0.5f, 3, nullptr},  {0.95f, 4, "SUPERV_M01D_RES01"},
                        {0.91f, 0, "SUPERV_M01D_RES01"}, {0.9f, 0, nullptr}, {0.8f, 10, nullptr}};
  // The rating comes in as an argument and the burnt houses through the mission's counter; the
  // other arguments stay 0. Example: 0.91 with 0 burnt gives RES01, but 0.9f, which is about
  // 0.89999998, misses that band and gets the general text.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rating << " with " << c.burnt << " burnt");
    mission->SetCounter("Burnt Houses", c.burnt);
    const std::string text =
        mission->GetSupervisorResultText(0.0f, 0.0f, 0.0f, c.rating, 0.0f, 0, 0).ToNarrow().GetText();
    if (c.text != nullptr) {
      EXPECT_EQ(text, c.text);
    } else {
      // rfind with position 0 tests for the beginning of the text, so any of the general results
      // will do.
      EXPECT_EQ(text.rfind("SUPERV_RES0", 0), 0u) << text;
    }
  }
}

// =============================================================================================
// Terminals, fires and explosions
// =============================================================================================

TEST_F(D01Test, ABurningTerminalCannotBeUsedAndComesBackWhenItsFireIsUsedUpUnburnt) {
  AddSquad();
  AddPlant();
  EPerson* engineer = Add(Kind::kEngineer, "eng2");
  RecordingD01* mission = Start();
  const EMissionD01::State& s = mission->GetState();
  // A use of a sound terminal lasts the terminal use time.
  float duration = 3.0f;
  EActionInfo use = Info(engineer, terminals[0]);
  // Slot 3 carries the address of the action's duration, and the mission writes through it: 3.0
  // becomes the terminal use time, 20 by default. The variable has to live as long as the info is
  // in use.
  use.SetPointer(3, &duration);
  // A result of 0 lets the action start and 1 refuses it.
  EXPECT_EQ(mission->OnActionStart("EActionUse", &use), 0);
  EXPECT_FLOAT_EQ(duration, s.terminalUseTime);
  // On fire: the Usable flag goes, hint 18 once; a use is refused, hint 06 once.
  EFireObject* fire = AddFire(terminals[0], true);
  // Reported twice on purpose, as the hint may come just once. The fire was added before, so that
  // the terminal already burns when the mission hears of it.
  mission->OnObjectIgnited(terminals[0]);
  mission->OnObjectIgnited(terminals[0]);
  EXPECT_FALSE(terminals[0]->HasFlag(OF_USABLE));
  EXPECT_EQ(mission->Count("HINT_M01D_18"), 1);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(mission->OnActionStart("EActionUse", &use), 1) << i;
  EXPECT_EQ(mission->Count("HINT_M01D_06"), 1);
  // Calls the hook past the refusal above: the count of used terminals does not rely on the action
  // having been stopped at its start.
  mission->OnObjectUsed(engineer, terminals[0]);
  EXPECT_EQ(s.terminalsUsed, 0) << "a burning terminal is not used";
  // The fire used up without burning it out: usable again.
  fire->mBurning = false;
  // More than a question: besides answering true, the call gives the terminal its Usable flag
  // back. The fire has to be out before it is made.
  EXPECT_TRUE(mission->IsDestructionAllowed(terminals[0]));
  EXPECT_TRUE(terminals[0]->HasFlag(OF_USABLE));
  EXPECT_EQ(mission->OnActionStart("EActionUse", &use), 0);
  // Burnt out: it stays unusable.
  terminals[1]->ClearFlag(OF_USABLE);
  // Object state 4 marks the burnt-out terminal. The flag is cleared by hand, so if the call below
  // restored it the check would notice.
  terminals[1]->mObjectState = 4;
  EXPECT_TRUE(mission->IsDestructionAllowed(terminals[1]));
  EXPECT_FALSE(terminals[1]->HasFlag(OF_USABLE));
  // Used: counted once, then no longer usable, and its fire going out does not change that.
  mission->OnObjectUsed(engineer, terminals[0]);
  mission->OnObjectUsed(engineer, terminals[0]);
  EXPECT_EQ(s.terminalsUsed, 1);
  EXPECT_TRUE(s.terminalUsed[0]);
  EXPECT_FALSE(terminals[0]->HasFlag(OF_USABLE));
  // Called for its side effect alone; the used mark has to keep the flag from coming back.
  mission->IsDestructionAllowed(terminals[0]);
  EXPECT_FALSE(terminals[0]->HasFlag(OF_USABLE));
  // An object of another name is no terminal.
  missiontest::NamedUnit* other = AddUnit(AK_OBJECT, "crate", 0, 0);
  mission->OnObjectUsed(engineer, other);
  EXPECT_EQ(s.terminalsUsed, 1);
}

TEST_F(D01Test, ExplosionsLoseALaboratoryOnlyWithItsTerminalUnusedAndATerminalOnlyUnused) {
  struct Case {
    const char* what;
    bool useTerminal;
    bool explodeTerminal;
    int32_t reason;
  };
  const Case cases[] = {
      {"an unused terminal explodes", false, true, EMissionD01::kFailTerminal},
      {"a used terminal explodes", true, true, 0},
      {"a laboratory explodes with its terminal Usable", false, false, EMissionD01::kFailLaboratory},
      {"a laboratory explodes after its terminal was used", true, false, 0},
  };
  AddSquad();
  AddPlant();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The terminals belong to the fixture and keep their flags from case to case. The second case
    // uses terminals[1], which clears its flag, and without this reset the third case would find
    // no usable terminal and lose no laboratory.
    for (missiontest::NamedUnit* terminal : terminals) terminal->SetFlag(OF_USABLE);
    RecordingD01* mission = Start();
    if (c.useTerminal) mission->OnObjectUsed(nullptr, terminals[1]);
    // Laboratory and terminal belong together by number: index 1 is "labor2" with "Terminal2". The
    // same explosion of the laboratory is a loss with reason 1 before that terminal is used and
    // harmless to the result afterwards.
    mission->OnObjectExploded(c.explodeTerminal ? static_cast<EGenericObject*>(terminals[1]) : labs[1]);
    mission->OnObjectExploded(AddUnit(AK_OBJECT, "barrel", 0, 0));  // no part of the plant
    EXPECT_EQ(mission->UpdateObjectives(), c.reason == 0 ? 0 : 2);
    EXPECT_EQ(mission->GetState().failReason, c.reason);
  }
}

TEST_F(D01Test, AnEngineerIsKeptOutOfABurningLaboratoryWithOneHint) {
  AddSquad();
  AddPlant();
  EPerson* engineer = Add(Kind::kEngineer, "eng2");
  EPerson* firefighter = Add(Kind::kFirefighter, "ff2");
  RecordingD01* mission = Start();
  EActionInfo enter = Info(engineer, labs[0]);
  EXPECT_EQ(mission->OnActionStart("EActionEnterHouse", &enter), 0) << "not burning";
  AddFire(labs[0], true);
  mission->OnObjectIgnited(labs[0]);
  EXPECT_EQ(mission->Count("HINT_M01D_09"), 1);
  // Refused on every try, but the hint comes with the first one alone.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(mission->OnActionStart("EActionEnterHouse", &enter), 1) << i;
  EXPECT_EQ(mission->Count("HINT_M01D_05"), 1);
  EActionInfo firefighterEnters = Info(firefighter, labs[0]);
  EXPECT_EQ(mission->OnActionStart("EActionEnterHouse", &firefighterEnters), 0) << "firefighters go in";
  // Of the same kind as the laboratories and burning as well, so the name is all that lets the
  // engineer in.
  missiontest::NamedUnit* house = AddUnit(AK_OPEN_HOUSE, "office", 0, 0);
  AddFire(house, true);
  EActionInfo office = Info(engineer, house);
  EXPECT_EQ(mission->OnActionStart("EActionEnterHouse", &office), 0) << "no laboratory";
  // The order into a laboratory stops reminder 07/08.
  EXPECT_FALSE(mission->GetState().hint0708Done);
  // The refused attempts above have not stopped the reminder, and an order into another house does
  // not either. The order into labs[2] does, though it is neither the first laboratory nor the
  // burning one.
  mission->OnAfterCommand("EnterHouse", engineer, house);
  EXPECT_FALSE(mission->GetState().hint0708Done);
  mission->OnAfterCommand("EnterHouse", engineer, labs[2]);
  EXPECT_TRUE(mission->GetState().hint0708Done);
}

// =============================================================================================
// Timers, fire plane and supply
// =============================================================================================

TEST_F(D01Test, TheFirePlaneIsReadyAgainOnlyAfterItsRechargeTime) {
  AddSquad();
  RecordingD01* mission = Start();
  const EMissionD01::State& s = mission->GetState();
  EXPECT_TRUE(mission->IsFirePlaneReady());
  // The mission learns of the call from the command's name; neither an actor nor a target is
  // needed.
  mission->OnAfterCommand("PickSendFirePlanePosition", nullptr, nullptr);
  EXPECT_FALSE(mission->IsFirePlaneReady());
  EXPECT_TRUE(s.hint14Done);
  // 50 s at 20 ticks a second.
  const int ticks = static_cast<int>(s.firePlaneRecharge * 20.0f);
  // 50 s make 1000 ticks. After 998 the plane is still out; the second call comes then, and 4 more
  // ticks bring the total to 1002. Had that call restarted the recharge, nearly 1000 ticks would
  // still be missing. The margin of two ticks on either side leaves room for rounding in the
  // timer.
  for (int i = 0; i < ticks - 2; ++i) mission->Tick();
  EXPECT_FALSE(mission->IsFirePlaneReady());
  mission->OnAfterCommand("PickSendFirePlanePosition", nullptr, nullptr);
  for (int i = 0; i < 4; ++i) mission->Tick();
  EXPECT_TRUE(mission->IsFirePlaneReady()) << "a call while recharging does not restart it";
  EXPECT_EQ(mission->Count("HINT_FIREFIGHTINGPLANE_ON"), 1);
}

TEST_F(D01Test, TimedHintsPlayUnlessTheirConditionWasMetAndHint08FollowsHint07) {
  struct Case {
    const char* timer;
    const char* hint;
    // A pointer to the flag in State that silences the hint, so one loop can set a different flag
    // for each case. Hints 07 and 08 share theirs.
    bool EMissionD01::State::*done;
  };
  const Case cases[] = {
      {"Hint02Time", "HINT_M01D_02", &EMissionD01::State::hint02Done},
      {"Hint07Time", "HINT_M01D_07", &EMissionD01::State::hint0708Done},
      {"Hint08Time", "HINT_M01D_08", &EMissionD01::State::hint0708Done},
      {"Hint13Time", "HINT_M01D_13", &EMissionD01::State::hint13Done},
      {"Hint14Time", "HINT_M01D_14", &EMissionD01::State::hint14Done},
      {"Hint15Time", "HINT_M01D_15", &EMissionD01::State::hint15Done},
  };
  AddSquad();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timer);
    RecordingD01* mission = Start();
    // The timer's event is delivered by hand rather than by ticking through the wait. The first
    // one plays the hint; with the flag set, the second leaves the count at 1.
    mission->OnTimer(c.timer, 1.0f);
    EXPECT_EQ(mission->Count(c.hint), 1);
    mission->GetState().*c.done = true;
    mission->OnTimer(c.timer, 1.0f);
    EXPECT_EQ(mission->Count(c.hint), 1);
  }
  RecordingD01* mission = Start();
  // At the start just the timer of hint 07 runs; when it goes off it starts the one of hint 08, so
  // the second reminder waits for the first.
  mission->OnTimer("Hint07Time", 60.0f);
  EXPECT_TRUE(mission->GetTimers().IsRunning("Hint08Time"));
}

TEST_F(D01Test, TheActionChecksMarkTheChainsawAndRopeHintsDone) {
  AddSquad();
  EPerson* cutter = Add(Kind::kFirefighter, "cutter");
  EPerson* victim = Add(Kind::kCivilian, "victim");
  // Type 102 passes as a rope helicopter below and type 22 does not.
  EVehicle* heli = AddVehicle("heli", 102);
  EVehicle* other = AddVehicle("rhc", 22);
  missiontest::NamedUnit* fence = AddUnit(AK_OBJECT, "fence", 0, 0);
  RecordingD01* mission = Start();
  EMissionD01::State& s = mission->GetState();
  EActionInfo cut = Info(cutter, fence);
  cutter->mEquipment = EQUIP_CHAINSAW;
  // Allowed with or without the Cutable flag: the mission merely watches this action to learn
  // whether its hint is still needed.
  EXPECT_EQ(mission->OnActionStart("EActionUseEquipment", &cut), 0);
  EXPECT_FALSE(s.hint13Done) << "not cutable";
  fence->SetFlag(OF_CUTABLE);
  EXPECT_EQ(mission->OnActionStart("EActionUseEquipment", &cut), 0);
  EXPECT_TRUE(s.hint13Done);
  EActionInfo lift = Info(heli, victim);
  mission->OnActionStart("EActionLiftWithRope", &lift);
  EXPECT_FALSE(s.hint15Done) << "not injured";
  victim->mInjuryState = 1;
  // The victim is injured by now, so the vehicle's type is the one condition not met.
  EActionInfo wrongLift = Info(other, victim);
  mission->OnActionStart("EActionLiftWithRope", &wrongLift);
  EXPECT_FALSE(s.hint15Done) << "not a rope helicopter";
  EXPECT_EQ(mission->OnActionStart("EActionLiftWithRope", &lift), 0);
  EXPECT_TRUE(s.hint15Done);
}

TEST_F(D01Test, TheSupplyCountersSendEachReplacementOnce) {
  // The losses repeat the default supply numbers, and the vehicle is the type sent once that many
  // are lost.
  struct PersonCase {
    Kind kind;
    int supply;
    int losses;
    int32_t vehicle;
    const char* hint;
  };
  const PersonCase persons[] = {
      {Kind::kDoctor, EMissionD01::kSupplyDoctors, 2, 21, "HINT_M01D_SUPPLY_06"},
      {Kind::kParamedic, EMissionD01::kSupplyParamedicTeams, 2, 24, "HINT_M01D_SUPPLY_07"},
      {Kind::kFirefighter, EMissionD01::kSupplyFireFighter, 5, 7, "HINT_M01D_SUPPLY_08"},
      {Kind::kMaskFirefighter, EMissionD01::kSupplyFireFighter, 5, 7, "HINT_M01D_SUPPLY_08"},
      {Kind::kHazmat, EMissionD01::kSupplyABCFireFighter, 2, 5, "HINT_M01D_SUPPLY_09"},
      {Kind::kEngineer, EMissionD01::kSupplyEngineer, 2, 3, "HINT_M01D_SUPPLY_10"},
  };
  AddSquad();
  for (const PersonCase& c : persons) {
    SCOPED_TRACE(c.hint);
    // The host's list runs on across missions, unlike the counters, which begin anew with each
    // Start.
    missionHost.dispatched.clear();
    RecordingD01* mission = Start();
    EXPECT_EQ(mission->GetState().supply[c.supply], c.losses);
    // Added after the start, so the counts taken there do not include this person. One person
    // reported injured again and again stands in for several losses.
    EPerson* person = Add(c.kind, "lost");
    // Two reports more than needed: with 5 losses, reports 1 to 4 send nothing, the fifth sends
    // the vehicle, and 6 and 7 must not send another.
    for (int i = 1; i <= c.losses + 2; ++i) {
      mission->OnPersonInjured(person);
      EXPECT_EQ(missionHost.Dispatched(c.vehicle), i >= c.losses ? 1 : 0) << i;
    }
    EXPECT_EQ(mission->Count(c.hint), 1);
    // The checks in the loop look at one type; this one makes sure that nothing of another type
    // was sent.
    EXPECT_EQ(missionHost.dispatched.size(), 1u);
  }
  struct VehicleCase {
    int32_t type;
    int losses;
    const char* hint;
  };
  const VehicleCase vehicles[] = {{24, 2, "HINT_M01D_SUPPLY_01"},
                                  {201, 1, "HINT_M01D_SUPPLY_02"},
                                  {8, 2, "HINT_M01D_SUPPLY_03"},
                                  {11, 2, "HINT_M01D_SUPPLY_04"},
                                  {5, 1, "HINT_M01D_SUPPLY_05"}};
  for (const VehicleCase& c : vehicles) {
    SCOPED_TRACE(c.hint);
    missionHost.dispatched.clear();
    RecordingD01* mission = Start();
    EVehicle* vehicle = AddVehicle("wreck", c.type);
    for (int i = 1; i <= c.losses + 2; ++i) {
      // Here the vehicle sent is of the wreck's own type, and the losses needed are 1 or 2
      // depending on it.
      mission->OnVehicleWrecked(vehicle);
      EXPECT_EQ(missionHost.Dispatched(c.type), i >= c.losses ? 1 : 0) << i;
    }
    EXPECT_EQ(mission->Count(c.hint), 1);
    // Hint 12 belongs to wrecks in general: it comes once for a mission, whatever the type and
    // however many there are.
    EXPECT_EQ(mission->Count("HINT_M01D_12"), 1);
  }
  // The ambulance and the decontamination pairs share their sent flag.
  missionHost.dispatched.clear();
  RecordingD01* mission = Start();
  EPerson* paramedic = Add(Kind::kParamedic, "p");
  // Two injured paramedics use up their supply of 2 and send the ambulance. The three wrecks that
  // follow exceed the ambulance's own limit of 2 but find the replacement already sent, so neither
  // a second vehicle nor its hint comes.
  mission->OnPersonInjured(paramedic);
  mission->OnPersonInjured(paramedic);
  EVehicle* ambulance = AddVehicle("rtw", 24);
  for (int i = 0; i < 3; ++i) mission->OnVehicleWrecked(ambulance);
  EXPECT_EQ(missionHost.Dispatched(24), 1);
  EXPECT_EQ(mission->Count("HINT_M01D_SUPPLY_01"), 0);
}

TEST_F(D01Test, DeathsAndLowHealthPlayTheirHintsOnce) {
  AddSquad();
  RecordingD01* mission = Start();
  EPerson* victim = Add(Kind::kCivilian, "victim");
  // The counter is set by hand, as the mission is told of a death but reads the number from it.
  // The default threshold is 2: one death stays silent, the second plays the hint, and a further
  // report does not repeat it.
  mission->SetCounter("Person deaths", 1);
  mission->OnPersonDied(victim);
  EXPECT_EQ(mission->Count("HINT_M01D_17"), 0);
  mission->SetCounter("Person deaths", 2);
  mission->OnPersonDied(victim);
  mission->OnPersonDied(victim);
  EXPECT_EQ(mission->Count("HINT_M01D_17"), 1);
  mission->OnPersonHealthBelow10(victim);
  mission->OnPersonHealthBelow10(victim);
  EXPECT_EQ(mission->Count("HINT_M01D_16"), 1);
  // The reason has to be set before the report, for it decides that hint 04 is played.
  victim->mInjuryReason = IR_CHEMICAL;
  mission->OnPersonInjured(victim);
  mission->OnPersonInjured(victim);
  EXPECT_EQ(mission->Count("HINT_M01D_04"), 1);
  EXPECT_EQ(mission->Count("HINT_M01D_00"), 0) << "a civilian";
  // Many burning houses: hints 10 and 11 once each.
  mission->SetCounter("Burning Houses", 10);
  mission->Tick();
  mission->Tick();
  EXPECT_EQ(mission->Count("HINT_M01D_10"), 1);
  EXPECT_EQ(mission->Count("HINT_M01D_11"), 1);
}

// =============================================================================================
// Save and load
// =============================================================================================

TEST_F(D01Test, ASaveRoundTripsWithoutTheProgressWindowAndACutRecordChangesNothing) {
  AddSquad();
  AddPlant();
  // Gives the area a real id, so that the loaded value can be told from the -1 of an area not
  // found.
  AddZone("chemicalArea", 0.0f, 0.0f, 100.0f);
  RecordingD01* mission = Start();
  EMissionD01::State& s = mission->GetState();
  // The values below are chosen to differ from those of a mission just made, such as 9 for a
  // threshold of 2 and 7.5 for a use time of 20. A field left out of the record would come back
  // with its default and be noticed.
  s.failReason = 3;
  s.terminalLost = true;
  s.hintTimes[EMissionD01::kTime13] = 33.0f;
  s.hintPlayed[EMissionD01::kHint18] = true;
  s.supply[EMissionD01::kSupplyEngineer] = 1;
  s.decontaminationSupplyDone = true;
  s.firePlaneReady = false;
  s.hint17Threshold = 9;
  s.terminalUseTime = 7.5f;
  s.terminalUsed[2] = true;
  s.contaminated = 6;
  s.decontaminated = 4;
  s.paramedics = 3;
  s.cutscenePhase = 1;
  s.introCameraSpeed = 12.0f;
  mission->OnOstrelProgressClosed();
  const testsupport::fs::path folder = testsupport::MakeTempFolder("zun-missiond01");
  ASSERT_FALSE(folder.empty());
  const std::string first = (folder / "first").string();
  const std::string again = (folder / "again").string();
  ASSERT_TRUE(Save(*mission, first));
  // A copy and not a reference: another mission is created next, and the ids are still needed for
  // comparison after that.
  const EMissionD01::State saved = s;

  // Made by number through the factory, as a plain EMissionD01 and not the recording class. It is
  // not started, so what its state holds afterwards comes from the record.
  auto* loaded = static_cast<EMissionD01*>(CreateMission(EMissionD01::kMissionNumber));
  ASSERT_NE(loaded, nullptr);
  ASSERT_TRUE(Load(*loaded, first));
  const EMissionD01::State& l = loaded->GetState();
  EXPECT_EQ(l.failReason, 3);
  EXPECT_TRUE(l.terminalLost);
  EXPECT_FLOAT_EQ(l.hintTimes[EMissionD01::kTime13], 33.0f);
  EXPECT_TRUE(l.hintPlayed[EMissionD01::kHint18]);
  EXPECT_EQ(l.supply[EMissionD01::kSupplyEngineer], 1);
  EXPECT_TRUE(l.decontaminationSupplyDone);
  EXPECT_FALSE(l.firePlaneReady);
  EXPECT_EQ(l.hint17Threshold, 9);
  EXPECT_FLOAT_EQ(l.terminalUseTime, 7.5f);
  EXPECT_TRUE(l.terminalUsed[2]);
  EXPECT_EQ(l.contaminated, 6);
  EXPECT_EQ(l.decontaminated, 4);
  EXPECT_EQ(l.paramedics, 3);
  EXPECT_EQ(l.engineers, saved.engineers);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(l.laboratories[i], saved.laboratories[i]);
    EXPECT_EQ(l.terminals[i], saved.terminals[i]);
  }
  EXPECT_EQ(l.chemicalArea, saved.chemicalArea);
  EXPECT_GE(l.chemicalArea, 0);
  EXPECT_EQ(l.cutscenePhase, 1);
  EXPECT_FLOAT_EQ(l.introCameraSpeed, 12.0f);
  EXPECT_FALSE(loaded->IsProgressClosed()) << "the progress window's answer is not stored";
  ASSERT_TRUE(Save(*loaded, again));
  // Saving the loaded mission must give the same bytes. This also covers stored fields that have
  // no check of their own above.
  EXPECT_EQ(testsupport::ReadBytes(first), testsupport::ReadBytes(again));

  const std::string bytes = testsupport::ReadBytes(first);
  const std::string cut = (folder / "cut").string();
  {
    std::FILE* out = std::fopen(cut.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    // Six bytes short, so that the record breaks off at its very end, after nearly all of it could
    // be read.
    std::fwrite(bytes.data(), 1, bytes.size() - 6, out);
    std::fclose(out);
  }
  // Neither the 6 in the record nor a default: if the failed load had already copied what it read,
  // the 11 would be gone. A load has to read the whole record before it changes the state.
  loaded->GetState().contaminated = 11;
  EXPECT_FALSE(Load(*loaded, cut));
  EXPECT_EQ(loaded->GetState().contaminated, 11);
  testsupport::RemoveTree(folder);
}

}  // namespace
