// The fourth campaign mission (number 4), the winter rescue, on a small map built in code: its
// tuning with and without the file, the start's scan, the freeze countdown and its warnings,
// the reserves, the objectives with the achievement's wait, the snowbank clearing, the
// evacuation transports, the snowfall and the save record.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/devices.h"
#include "baselib/filesystem.h"
#include "game/actions/action.h"
#include "game/actors/path.h"
#include "game/actors/spawn_point.h"
#include "game/actors/virtual_object.h"
#include "game/mission_scripts/mission04.h"
#include "game/missions/mission_achievements.h"
#include "game/missions/mission_factory.h"
#include "game/objects/generic_object_flags.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/session/game.h"
#include "game/vehicles/vehicle.h"
#include "tests/game/missions/mission_fixture.h"
#include "tests/game/missions/mission_script_fixture.h"
#include "tests/support/temp_tree.h"

namespace {

using missiontest::MissionFixture;
using missiontest::MissionScriptFixture;
using missiontest::RecordingAchievements;

// Records the supervisor's hints and messages.
class Mission04Host final : public SessionHost {
 public:
  // The clock stands still at 10 seconds, so whatever reads the time through this host gets the
  // same value throughout a test.
  double GetTimerSeconds() const override { return 10.0; }
  void PlaySupervisorHint(const BLWString& textId, const BLWString& voiceFile) override {
    (void)voiceFile;
    hints.push_back(textId.ToNarrow().GetText());
  }
  // Messages go into the same list as hints, so Count() finds either kind by its name and the
  // tests need not know by which call a text was sent.
  void QueueSupervisorMessage(const BLWString& name) override { hints.push_back(name.ToNarrow().GetText()); }
  std::vector<std::string> hints;
};

// The mission with the scene's snowfall and the tick length in its own hands.
class SnowMission04 final : public EMission04 {
 public:
  // Stands in for the scene's own snowfall. The start copies it into snowStartIntensity, so a
  // change after Start() affects later readings but not the captured value.
  float sceneSnow = 0.8f;
  // The seconds that pass per update. Tests change it between calls to step over a time limit in
  // one go instead of looping.
  float tick = 1.0f;
  // The calls to SetSnowfall in order, as intensity and visibility. The last entry is the state
  // the scene would be left in, and the size shows whether an ended snowfall is still being
  // written.
  std::vector<std::pair<float, bool>> snowfall;

 protected:
  void SetSnowfall(float intensity, bool visible) override { snowfall.emplace_back(intensity, visible); }
  float GetSceneSnowfall() const override { return sceneSnow; }
  float GetTickSeconds() const override { return tick; }
  bool AreSoundsOn() const override { return soundsOn; }
  void PlayWolfSound(const char16_t* url, const eng::Vec3& position) override {
    (void)position;
    sounds.push_back(BLWString(url).ToNarrow().GetText());
  }
  // A constant result makes every choice the mission draws through this method repeatable, so a
  // test can name the exact sound file it expects.
  int Random() override { return 0; }

 public:
  bool soundsOn = false;
  std::vector<std::string> sounds;
};

// The mission scans the map when it starts, so a test first builds its persons, vehicles and
// zones, then calls Start(), and only then sends events straight to the mission's handlers.
// Results are read from three places: the mission's state, the hints recorded by the host and the
// unlocked achievements. Tests that loop over cases call NewMap() at the end of each round; the
// host and its hints outlive that call, so such tests clear the hints themselves.
class Mission04Test : public MissionScriptFixture {
 protected:
  void SetUp() override {
    MissionFixture::SetUp();
    SetSessionHost(&host);
    SetUpScripts({"Heal"});
    SetMissionAchievements(&achievements);
  }
  // The achievements pointer is withdrawn first because it points at a member of this fixture,
  // which must not stay registered once the fixture is gone. The base class comes last, mirroring
  // SetUp().
  void TearDown() override {
    SetMissionAchievements(nullptr);
    TearDownScripts(EMission04::kMissionNumber);
    MissionFixture::TearDown();
  }

  // The pointer to member lets one helper set any of the role flags. It has to be called before
  // Start() for the person to be in the unit counts taken there.
  EPerson* AddUnitPerson(const char* name, bool PersonRoleInfo::*kind) {
    EPerson* person = AddPerson(name, PRT_SQUAD);
    person->GetRole()->*kind = true;
    return person;
  }
  // The squad that keeps the mission from failing: one of each counted kind.
  void BuildSquad() {
    shooter = AddUnitPerson("police", &PersonRoleInfo::mIsShooter);
    sharpShooter = AddUnitPerson("sniper", &PersonRoleInfo::mIsSharpShooter);
    doctor = AddUnitPerson("doc", &PersonRoleInfo::mIsDoctor);
    paramedic = AddUnitPerson("para", &PersonRoleInfo::mIsParamedic);
    handler = AddUnitPerson("handler", &PersonRoleInfo::mIsDogLeader);
  }
  // Builds a reserve vehicle as the mission expects to find it: hidden and kept from deploying on
  // its own. The type is part of the name, so several reserves on one map stay distinct, and the
  // empty action list is what Dispatched() later relies on.
  EVehicle* AddWaiting(int32_t type) {
    EVehicle* vehicle = AddVehicle(("waiting" + std::to_string(type)).c_str(), type);
    vehicle->mNoAutoDeploy = true;
    vehicle->Hide();
    return vehicle;
  }
  // A new empty map and game in place of the present ones (the game takes the mission along).
  void NewMap() {
    // The game goes before the scene it works on, and the new pair is built in the opposite order.
    // The host is then set again for the new session. Pointers such as doctor or handler still
    // refer to the discarded map until BuildSquad() fills them again.
    game_.reset();
    scene_.reset();
    scene_ = std::make_unique<EScene>(false);
    game_ = std::make_unique<Game>();
    SetSessionHost(&host);
  }
  // A vehicle counts as sent as soon as it has an action queued. This holds only for vehicles that
  // had no actions beforehand, as those made by AddWaiting() or AddVehicle() in these tests.
  static bool Dispatched(EVehicle* vehicle) { return vehicle->GetActionList().GetCount() > 0; }

  // With throughIntro false the mission stays in its intro scene, where the objectives do not
  // exist yet. Otherwise the end of the camera flight is reported at once, and the mission is
  // ready for play when this returns.
  template <class Mission = SnowMission04>
  Mission* Start(bool throughIntro = true) {
    // The session owns the mission it is told of.
    auto* mission = new Mission();
    mission->StartMission();
    if (throughIntro) mission->OnCameraMoveFinished();
    return mission;
  }
  // Compares whole names, so "HINT_M04_01" does not also count a longer name that begins the same
  // way.
  size_t Count(const std::string& hint) const { return std::count(host.hints.begin(), host.hints.end(), hint); }

  // Moves an object without any path or action. It leaves the grid before its box changes and
  // enters again afterwards, so that the grid files it under its new place; changing the box while
  // it is still listed would leave it filed under the old one. The box is 20 wide and 50 high
  // around the point: at x 1100 it reaches from 1090 to 1110.
  static void Place(EGenericObject* object, float x, float y) {
    SceneGrid* grid = Actor::GetSceneGrid();
    if (grid != nullptr) grid->RemoveObject(object, true);
    object->SetBox({x - 10.0f, y - 10.0f, 0.0f}, {x + 10.0f, y + 10.0f, 50.0f});
    object->mPosition = {x, y, 0.0f};
    if (grid != nullptr) grid->AddObject(object);
  }
  // Makes a square zone whose lowest corner is (x0, y0). With 1000, 1000 and a size of 200 it
  // covers 1000 to 1200 on both axes, so a unit placed at 1100, 1100 stands in its middle. The
  // points start at -100, below the units' feet at 0, and Refresh() comes last, once points and
  // height are both set.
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

  Mission04Host host;
  RecordingAchievements achievements;
  EPerson* shooter = nullptr;
  EPerson* sharpShooter = nullptr;
  EPerson* doctor = nullptr;
  EPerson* paramedic = nullptr;
  EPerson* handler = nullptr;
};

// --- Tuning ------------------------------------------------------------------------------------

TEST_F(Mission04Test, WithoutItsFileTheDefaultsStayAndAnOpenedFileWithoutAKeyReadsZero) {
  // The squad is built once for both halves of the test. The second Start() replaces the first
  // mission on the same map, so the difference between the two sets of values comes from the
  // tuning file alone.
  BuildSquad();
  {
    SnowMission04* mission = Start();
    const EMission04::State& s = mission->GetState();
    EXPECT_FLOAT_EQ(s.times[EMission04::kFreezeLimit], 1800.0f);
    EXPECT_FLOAT_EQ(s.freezeCountdown, 1800.0f);
    EXPECT_FLOAT_EQ(s.times[EMission04::kHint14], 240.0f);
    EXPECT_EQ(s.reserve[EMission04::kDoctor2], 2);
    EXPECT_EQ(s.reserve[EMission04::kSharpShooter2], 5);
    EXPECT_EQ(s.civilianDeathLimit, 8);
    EXPECT_FLOAT_EQ(s.wolfAttackRadius, 300.0f);
    EXPECT_FLOAT_EQ(s.sharpShooterRange, 250.0f);
    EXPECT_FLOAT_EQ(s.snowDuration, 90.0f);
    // The two kinds of shooter are told apart in both queries: the plain shooter has a hit value
    // but no command range, the sharp shooter a range of 250 but a hit value of 0.
    EXPECT_FLOAT_EQ(mission->GetShotHitValue(shooter, paramedic), 700.0f);
    EXPECT_FLOAT_EQ(mission->GetShotHitValue(sharpShooter, paramedic), 0.0f);
    EXPECT_FLOAT_EQ(mission->GetCommandRange(sharpShooter->GetId(), doctor->GetId()), 250.0f);
    EXPECT_FLOAT_EQ(mission->GetCommandRange(shooter->GetId(), doctor->GetId()), 0.0f);
  }
  const testsupport::fs::path folder = testsupport::MakeTempFolder("zun-mission04");
  ASSERT_FALSE(folder.empty());
  const testsupport::fs::path data = folder / "data";
  // Only three keys are given. Every other value checked below belongs to a key that is absent,
  // which shows that an opened file overrides the defaults even where it says nothing.
  testsupport::WriteBytes(data / "specs" / "missions" / "mission04.xml",
                          "<missioninfo><CountdownPersonsFreezePart4 value=\"100\"/>"
                          "<AttackRadiusWolf value=\"2\"/><SupplyCountDoctor1 value=\"1\"/></missioninfo>");
  FSDeviceBase base;
  // The mount has to be in place before the second mission is made, or it would run on its
  // defaults again. The trailing slash makes the folder a prefix for the paths looked up beneath
  // it.
  ASSERT_TRUE(BLFileSystem::Mount(u"base:", testsupport::U16(data.string() + "/").c_str()));
  EVehicle* medical = AddWaiting(EMission04::kTypeMedicalReserve);
  SnowMission04* mission = Start();
  const EMission04::State& s = mission->GetState();
  EXPECT_FLOAT_EQ(s.freezeCountdown, 100.0f);
  EXPECT_FLOAT_EQ(s.wolfAttackRadius, 100.0f) << "metres times 50";
  EXPECT_FLOAT_EQ(s.sharpShooterRange, 0.0f) << "a missing radius reads 0";
  EXPECT_EQ(s.reserve[EMission04::kDoctor2], 0);
  EXPECT_EQ(s.civilianDeathLimit, 0);
  // With the limit read as 0 a single casualty is enough; under the default of 2 the same call
  // would leave the vehicle waiting, as the case "one doctor" in the reserve test shows.
  mission->OnPersonInjured(doctor);
  EXPECT_TRUE(Dispatched(medical)) << "without SupplyCountDoctor2 the first doctor casualty sends the reserve";
  EXPECT_EQ(Count("HINT_M04_SUPPLY_01"), 1u);
  // A snowfall duration of 0 ends the snow at the first tick, with one line.
  mission->Tick();
  // The second tick proves that the snowfall is ended once: without the snowfallOver flag the zero
  // duration would be met, and logged, on each tick.
  mission->Tick();
  EXPECT_TRUE(s.snowfallOver);
  ASSERT_FALSE(mission->snowfall.empty());
  EXPECT_FLOAT_EQ(mission->snowfall.back().first, 0.0f);
  EXPECT_FALSE(mission->snowfall.back().second);
  int lines = 0;
  // The console collects other lines too, so the test counts those holding the message instead of
  // comparing the whole log.
  for (const std::string& line : console_.Lines())
    if (line.find("?EMission04: the snowfall duration") != std::string::npos) ++lines;
  EXPECT_EQ(lines, 1);
  testsupport::RemoveTree(folder);
}

// --- Start -------------------------------------------------------------------------------------

TEST_F(Mission04Test, TheStartCountsUnitsListsTheEndangeredBlocksZonesAndKeepsPullingForSnowbanks) {
  BuildSquad();
  // Doctor and paramedic at once counts as a doctor only: the first matching role.
  EPerson* both = AddUnitPerson("doc-para", &PersonRoleInfo::mIsDoctor);
  both->GetRole()->mIsParamedic = true;
  // The dog carries a role flag of its own and adds to none of the five unit counts. The start
  // raises its resistance instead, which is checked below.
  EPerson* dog = AddPerson("dog", PRT_SQUAD);
  dog->GetRole()->mIsRescueDog = true;
  // These civilians differ only in name, and the name decides what the start does with them.
  // "Verschuettet1" is hidden, counted as buried and endangered; "pOnHouse" and "t" are endangered
  // but visible; "Unnamed" is merely to be rescued. The lower-case "t" stands for the "T" that
  // other tests use.
  EPerson* buried = AddPerson("Verschuettet1", PRT_CIVILIAN);
  EPerson* roof = AddPerson("pOnHouse", PRT_CIVILIAN);
  EPerson* t = AddPerson("t", PRT_CIVILIAN);
  EPerson* unnamed = AddPerson("Unnamed", PRT_CIVILIAN);
  EPerson* squadUnnamed = AddPerson("Unnamed", PRT_SQUAD);
  EPerson* wolf = AddPerson("WR2", PRT_ANIMAL);
  VirtualObject* zone = AddZone("noSelection02", 1000.0f, 1000.0f, 200.0f);
  EVehicle* stuck = AddVehicle("stuck", 5);
  // Both units are moved into the zone, which spans 1000 to 1200, before the start looks for its
  // contents. The doctor stays outside as the counterexample.
  Place(stuck, 1100.0f, 1100.0f);
  Place(handler, 1050.0f, 1050.0f);
  EGenericObject* snowbank = AddUnit(AK_OBJECT, "Snowbank01", 0.0f, 500.0f);
  EGenericObject* crate = AddUnit(AK_OBJECT, "crate", 0.0f, 600.0f);
  // Snowbank and crate begin with the same flags, so the difference after the start can only come
  // from the name.
  for (EGenericObject* object : {snowbank, crate}) object->SetFlag(OF_PULLABLE | OF_CARRYABLE);
  // The number in the name picks the slot: ws3 goes to index 3 - 1 = 2, whatever the case of its
  // letters. WS6 is not among the mission's own points and stays active.
  auto* ws3 = static_cast<SpawnPoint*>(scene_->AddActor(new SpawnPoint(), false));
  ws3->SetName(BLWString(u"ws3"));
  auto* other = static_cast<SpawnPoint*>(scene_->AddActor(new SpawnPoint(), false));
  other->SetName(BLWString(u"WS6"));

  // The intro is left running here, so the test can look at the state before and after the camera
  // flight ends.
  SnowMission04* mission = Start(false);
  const EMission04::State& s = mission->GetState();
  EXPECT_EQ(s.units[EMission04::kDoctors], 2);
  EXPECT_EQ(s.units[EMission04::kParamedics], 1);
  EXPECT_EQ(s.units[EMission04::kShooters], 1);
  EXPECT_EQ(s.units[EMission04::kSharpShooters], 1);
  EXPECT_EQ(s.units[EMission04::kDogHandlers], 1);
  EXPECT_FLOAT_EQ(dog->mResistance[IR_ENERGY], 100000.0f);
  EXPECT_TRUE(buried->HasFlag(OF_HIDDEN));
  EXPECT_FALSE(roof->HasFlag(OF_HIDDEN));
  // The comparison includes the order, which follows the order in which the persons were added to
  // the map.
  EXPECT_EQ(s.endangered, (std::vector<int32_t>{buried->GetId(), roof->GetId(), t->GetId()}));
  EXPECT_EQ(s.toRescue, (std::vector<int32_t>{buried->GetId(), roof->GetId(), t->GetId(), unnamed->GetId()}))
      << "a squad member named Unnamed is no civilian to rescue";
  (void)squadUnnamed;
  EXPECT_EQ(s.buriedOnMap, 1);
  EXPECT_EQ(s.everEndangered, 3);
  EXPECT_EQ(s.everToRescue, 4);
  // One fewer than the four to rescue, so the evacuation count is not simply the length of that
  // list.
  EXPECT_EQ(s.civiliansToEvacuate, 3);
  ASSERT_EQ(s.roamingWolves.size(), 1u);
  EXPECT_EQ(s.roamingWolves[0].wolf, wolf->GetId());
  // The zone's units are locked against selection and listed by the zone's name.
  EXPECT_TRUE(stuck->HasFlag(EMission04::kBlockedBit));
  EXPECT_TRUE(handler->HasFlag(EMission04::kBlockedBit));
  EXPECT_FALSE(doctor->HasFlag(EMission04::kBlockedBit));
  EXPECT_EQ(s.blocked.size(), 2u);
  for (const EMission04::BlockedObject& entry : s.blocked) EXPECT_EQ(entry.zone, zone->GetWideName());
  EXPECT_FALSE(ws3->mActive);
  EXPECT_TRUE(other->mActive);
  EXPECT_EQ(s.wolfSpawnPoints[2], ws3->GetId());
  // An entry of -1 marks a trap whose spawn point is not on this map; no object was named for the
  // first one.
  EXPECT_EQ(s.wolfSpawnPoints[0], -1);
  EXPECT_TRUE(snowbank->HasFlag(OF_PULLABLE) && snowbank->HasFlag(OF_CARRYABLE));
  EXPECT_FALSE(crate->HasFlag(OF_PULLABLE) || crate->HasFlag(OF_CARRYABLE));
  for (const char* timer : {"Timer_Hint03", "Timer_Hint04", "Timer_Hint05", "Timer_Hint06", "Timer_Hint07",
                            "Timer_Hint10", "Timer_Hint14", "Timer_Countdown"})
    EXPECT_TRUE(mission->GetTimers().IsRunning(timer)) << timer;
  EXPECT_EQ(s.cutsceneState, EMission04::kSceneIntro);
  EXPECT_FLOAT_EQ(s.snowStartIntensity, 0.8f);
  EXPECT_EQ(mission->GetObjectives().Find(EMission04::kObjective01), nullptr) << "the objectives come with the intro's end";
  mission->OnCameraMoveFinished();
  EXPECT_EQ(s.cutsceneState, EMission04::kSceneNone);
  ASSERT_NE(mission->GetObjectives().Find(EMission04::kObjective01), nullptr);
  EXPECT_NE(mission->GetObjectives().Find(EMission04::kObjective03), nullptr);
}

// --- Freeze countdown ----------------------------------------------------------------------------

TEST_F(Mission04Test, FreezeWarningsAndTheLimitActOnlyOnANonEmptyListAndNeverRepeat) {
  struct Case {
    const char* what;
    bool endangered;  // a stranded person on the map
  };
  for (const Case& c : {Case{"empty list", false}, Case{"a person listed", true}}) {
    // The host outlives NewMap(), so hints from the previous case would otherwise be counted
    // again.
    SCOPED_TRACE(c.what);
    host.hints.clear();
    BuildSquad();
    EPerson* roof = c.endangered ? AddPerson("T", PRT_CIVILIAN) : nullptr;
    SnowMission04* mission = Start();
    const EMission04::State& s = mission->GetState();
    for (const char* timer : {"Timer_Hint03", "Timer_Hint04", "Timer_Hint05"}) {
      // Each warning timer fires twice. With somebody listed the hint must still appear once, and
      // with nobody listed not at all.
      mission->OnTimer(timer, 1.0f);
      mission->OnTimer(timer, 1.0f);
    }
    EXPECT_EQ(Count("HINT_M04_03"), c.endangered ? 1u : 0u);
    EXPECT_EQ(Count("HINT_M04_04"), c.endangered ? 1u : 0u);
    EXPECT_EQ(Count("HINT_M04_05"), c.endangered ? 1u : 0u);
    // The flags are set in both cases. A warning that found the list empty is thus used up and
    // does not come back for a casualty who joins later.
    EXPECT_TRUE(s.once[EMission04::kFreezeWarning1Done] && s.once[EMission04::kFreezeWarning3Done]);
    // This timer is the freeze limit itself. It looks at the list at the moment it fires, so the
    // mission is lost with one person listed and goes on with none.
    mission->OnTimer("Timer_Hint06", 1.0f);
    EXPECT_EQ(s.frozen, c.endangered);
    if (c.endangered) {
      // UpdateObjectives() answers 0 while the mission goes on, 1 when it is won and 2 when it is
      // lost. The two texts below are read after it has returned 2.
      EXPECT_EQ(mission->UpdateObjectives(), 2);
      EXPECT_EQ(mission->GetFailReasonText(), BLWString(u"M04_TOO_MANY_FROSTBITTEN"));
      EXPECT_EQ(mission->GetSupervisorFailText(), BLWString(u"SUPERV_M04_FAIL01"));
      (void)roof;
    } else {
      // A casualty after the limit joins the list without any risk of freezing.
      mission->OnPersonInjured(AddPerson("firefighter", PRT_SQUAD));
      EXPECT_FALSE(s.frozen);
      EXPECT_EQ(s.endangered.size(), 1u);
      EXPECT_EQ(mission->UpdateObjectives(), 0) << "the list holds somebody: not won, not failed";
    }
    // The countdown on the navigator falls by the period and stops at 0.
    mission->GetState().freezeCountdown = 1.5f;
    // From 1.5 the first call leaves 0.5 and the second would give -0.5, which is held at 0.
    mission->OnTimer("Timer_Countdown", 1.0f);
    mission->OnTimer("Timer_Countdown", 1.0f);
    EXPECT_FLOAT_EQ(s.freezeCountdown, 0.0f);
    NewMap();
  }
}

// --- Reserves ----------------------------------------------------------------------------------

TEST_F(Mission04Test, CasualtiesSendEachReserveOnceByItsLimits) {
  // The expected columns show the default limits. Doctors and paramedics share the medical
  // reserve, which leaves at the second casualty of either kind; the police reserve leaves at the
  // third officer and the dog team at the first handler.
  struct Case {
    const char* what;
    std::vector<std::string> casualties;  // "doc", "para", "police", "sniper", "handler"
    bool medical;
    bool police;
    bool dogTeam;
  };
  const Case cases[] = {
      {"one doctor", {"doc"}, false, false, false},
      {"two doctors", {"doc", "doc2"}, true, false, false},
      {"a doctor and a paramedic", {"doc", "para"}, true, false, false},
      {"two paramedics", {"para", "para2"}, true, false, false},
      {"two police officers", {"police", "police2"}, false, false, false},
      {"three police officers", {"police", "police2", "police3"}, false, true, false},
      {"the dog handler", {"handler"}, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host.hints.clear();
    // The squad is larger than any case needs, so a case can name up to three officers or two of
    // the medical kinds. The names are those used in the casualty lists.
    BuildSquad();
    AddUnitPerson("doc2", &PersonRoleInfo::mIsDoctor);
    AddUnitPerson("para2", &PersonRoleInfo::mIsParamedic);
    AddUnitPerson("police2", &PersonRoleInfo::mIsShooter);
    AddUnitPerson("police3", &PersonRoleInfo::mIsShooter);
    EVehicle* medical = AddWaiting(EMission04::kTypeMedicalReserve);
    EVehicle* police = AddWaiting(EMission04::kTypePoliceReserve);
    EVehicle* dogTeam = AddWaiting(EMission04::kTypeDogReserve);
    SnowMission04* mission = Start();
    for (const std::string& name : c.casualties) {
      // The persons are looked up by name because the cases are plain data, made before any map
      // exists. The assertion catches a misspelt name before the mission is handed a null pointer.
      EPerson* person = ToPerson(scene_->FindPersonByName(name.c_str()));
      ASSERT_NE(person, nullptr) << name;
      mission->OnPersonInjured(person);
    }
    EXPECT_EQ(Dispatched(medical), c.medical);
    EXPECT_EQ(Count("HINT_M04_SUPPLY_01"), c.medical ? 1u : 0u);
    EXPECT_EQ(Dispatched(police), c.police);
    EXPECT_EQ(Count("HINT_M04_SUPPLY_02"), c.police ? 1u : 0u);
    EXPECT_EQ(Dispatched(dogTeam), c.dogTeam);
    EXPECT_EQ(Count("HINT_M04_SUPPLY_03"), c.dogTeam ? 1u : 0u);
    EXPECT_EQ(Count("HINT_M04_01"), 1u) << "the first squad casualty";
    // The first casualty gets hint 1 and each further one hint 2, so three officers give one and
    // two.
    EXPECT_EQ(Count("HINT_M04_02"), c.casualties.size() - 1);
    // A reserve is sent once.
    for (const std::string& name : c.casualties) mission->OnPersonInjured(ToPerson(scene_->FindPersonByName(name.c_str())));
    // Reporting the same persons again may carry a count over a limit that was not reached in the
    // first round, as with one doctor reported twice. The check therefore allows one dispatch and
    // rules out a second.
    EXPECT_LE(Count("HINT_M04_SUPPLY_01"), 1u);
    EXPECT_LE(Count("HINT_M04_SUPPLY_02"), 1u);
    EXPECT_LE(Count("HINT_M04_SUPPLY_03"), 1u);
    NewMap();
  }
}

// --- Objectives --------------------------------------------------------------------------------

TEST_F(Mission04Test, RescueObjectiveTurnsUnsolvedForALaterCasualtyAndAPerfectRunWaitsForTheAchievement) {
  BuildSquad();
  // He is the only person to rescue on this map, so delivering him empties both lists and makes
  // the run perfect.
  EPerson* buried = AddPerson("Verschuettet", PRT_CIVILIAN);
  EVehicle* ambulance = AddVehicle("ambulance", 24, 0, 2);
  SnowMission04* mission = Start();
  const EMission04::State& s = mission->GetState();
  EXPECT_EQ(mission->UpdateObjectives(), 0);
  EXPECT_FALSE(mission->GetObjectives().IsSolved(EMission04::kObjective01));
  mission->OnPersonCaught(buried);
  // Catching a squad member goes through the same handler and must leave the number of found
  // persons alone.
  mission->OnPersonCaught(doctor);
  EXPECT_EQ(s.buriedFound, 1) << "only a Versch person counts as found";
  // Unloading from the ambulance is what takes a person off both lists; being caught alone does
  // not.
  mission->OnUnloaded(ambulance, buried);
  EXPECT_TRUE(s.endangered.empty() && s.toRescue.empty());
  // A perfect run: achievement 6 is unlocked and the mission waits for its window.
  EXPECT_EQ(mission->UpdateObjectives(), 0);
  EXPECT_EQ(Count("HINT_M04_OBJ_01"), 1u);
  EXPECT_TRUE(mission->GetObjectives().IsSolved(EMission04::kObjective03));
  EXPECT_EQ(achievements.unlocked, std::vector<int32_t>{EMission04::kAchievement});
  EXPECT_EQ(achievements.popups, std::vector<int32_t>{EMission04::kAchievement});
  EXPECT_EQ(mission->UpdateObjectives(), 0) << "the window is still open";
  mission->OnAchievementsShown();
  EXPECT_EQ(mission->UpdateObjectives(), 1);
  // A squad casualty after the list emptied puts the objective back until he is delivered.
  EPerson* hurt = AddPerson("firefighter", PRT_SQUAD);
  // The casualty was on neither list at the start. His injury raises everToRescue from 1 to 2 and
  // takes back the solved state of objective 3, so the win is no longer final while the mission
  // still runs.
  mission->OnPersonInjured(hurt);
  EXPECT_EQ(mission->UpdateObjectives(), 0);
  EXPECT_FALSE(mission->GetObjectives().IsSolved(EMission04::kObjective03));
  EXPECT_EQ(s.everToRescue, 2);
  mission->OnUnloaded(ambulance, hurt);
  // The win comes at once this time, since the achievement has already been unlocked and there is
  // no second window to wait for.
  EXPECT_EQ(mission->UpdateObjectives(), 1);
  EXPECT_TRUE(mission->GetObjectives().IsSolved(EMission04::kObjective03));
  EXPECT_EQ(achievements.unlocked.size(), 1u);
}

TEST_F(Mission04Test, APerfectRunEndsAtOnceWhenTheAchievementWasHeldAndFailuresFollowTheirOrder) {
  struct Case {
    const char* what;
    int unit;  // the unit count brought to 0, or -1
    int civilDeaths;
    int32_t result;
    const char16_t* reason;
  };
  const Case cases[] = {
      {"achievement held from an earlier game", -1, 0, 1, u"UNKNOWN"},
      {"no sharp shooter left", EMission04::kSharpShooters, 0, 2, u"TOO_MANY_UNITS_INJURED"},
      {"no dog handler, nothing buried", EMission04::kDogHandlers, 0, 1, u"UNKNOWN"},
      {"civilian deaths at the limit", -1, 8, 2, u"TOO_MANY_DIED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Listing the achievement beforehand removes the wait of the previous test. It is set anew for
    // each case, because the recorder is kept across maps.
    achievements.unlocked = {EMission04::kAchievement};
    BuildSquad();
    SnowMission04* mission = Start();
    // The count is changed after Start(), since the start counts the persons on the map and would
    // overwrite an earlier value. Nobody needs rescue here, so a case that does not fail is won at
    // its first update.
    if (c.unit >= 0) mission->GetState().units[c.unit] = 0;
    // The default limit is 8, and reaching it is already a failure.
    if (c.civilDeaths > 0) mission->AddToCounter("Civil deaths", c.civilDeaths);
    EXPECT_EQ(mission->UpdateObjectives(), c.result);
    EXPECT_EQ(mission->GetFailReasonText(), BLWString(c.reason));
    EXPECT_EQ(achievements.unlocked.size(), 1u) << "nothing unlocked again";
    NewMap();
  }
}

// --- Snowbanks ---------------------------------------------------------------------------------

TEST_F(Mission04Test, ClearingASnowbankFreesItsZonesAndTheirUnitsAndKeepsTheSnowbank) {
  struct Case {
    const char* snowbank;
    std::vector<int> freedZones;  // indexes of noSelection01..03
  };
  // The pairs overlap: the first snowbank opens zones 1 and 2, the second only zone 1, the fourth
  // zone 3, and the seventh none although it is still cleared. The changing case of the names
  // shows that letters are compared without regard to it.
  for (const Case& c : {Case{"snowbank01", {0, 1}}, Case{"SNOWBANK02", {0}}, Case{"snowbank04", {2}},
                        Case{"snowbank07", {}}}) {
    SCOPED_TRACE(c.snowbank);
    BuildSquad();
    EPerson* units[3] = {};
    for (int i = 0; i < 3; ++i) {
      // The zones lie 1000 apart and are 200 wide, so each holds one unit. For i = 2 the zone
      // spans 3000 to 3200 and the unit stands at 3100.
      const float x = 1000.0f + 1000.0f * static_cast<float>(i);
      AddZone(("noSelection0" + std::to_string(i + 1)).c_str(), x, 1000.0f, 200.0f);
      units[i] = AddPerson(("stuck" + std::to_string(i)).c_str(), PRT_SQUAD);
      Place(units[i], x + 100.0f, 1100.0f);
    }
    EGenericObject* snowbank = AddUnit(AK_OBJECT, c.snowbank, 0.0f, 500.0f);
    EGenericObject* tree = AddUnit(AK_OBJECT, "tree", 0.0f, 700.0f);
    SnowMission04* mission = Start();
    const EMission04::State& s = mission->GetState();
    ASSERT_EQ(s.blocked.size(), 3u);
    // This notice alone clears nothing. The work is done by the question that follows, as the
    // unchanged flag below shows.
    mission->OnBulldozed(nullptr, snowbank);
    EXPECT_TRUE(mission->IsBulldozeAllowed(nullptr, tree)) << "anything else is flattened its own way";
    EXPECT_FALSE(s.snowbankCleared);
    // This question has a side effect: asked about a snowbank it frees the zones, marks the
    // snowbank as cleared and then refuses, so that the object is not flattened. A caller cannot
    // ask it merely to find out.
    EXPECT_FALSE(mission->IsBulldozeAllowed(nullptr, snowbank));
    EXPECT_TRUE(s.snowbankCleared);
    EXPECT_EQ(snowbank->mTerrainClass, 10);
    EXPECT_NE(scene_->FindGenericObject(snowbank->GetId()), nullptr) << "the snowbank stays";
    for (int i = 0; i < 3; ++i) {
      const bool freed = std::find(c.freedZones.begin(), c.freedZones.end(), i) != c.freedZones.end();
      EXPECT_EQ(units[i]->HasFlag(EMission04::kBlockedBit), !freed) << i;
    }
    // Freed units also leave the list. After the first snowbank 3 - 2 = 1 entry remains.
    EXPECT_EQ(s.blocked.size(), 3u - c.freedZones.size());
    // Hints 7 and 8 stay silent once a snowbank is cleared.
    host.hints.clear();
    mission->OnTimer("Timer_Hint07", 1.0f);
    EXPECT_EQ(Count("HINT_M04_07"), 0u);
    NewMap();
  }
}

TEST_F(Mission04Test, ReleasingAZoneKeepsEntriesOfObjectsThatAreGone) {
  BuildSquad();
  AddZone("noSelection03", 1000.0f, 1000.0f, 200.0f);
  EPerson* kept = AddPerson("kept", PRT_SQUAD);
  EPerson* gone = AddPerson("gone", PRT_SQUAD);
  Place(kept, 1100.0f, 1100.0f);
  Place(gone, 1120.0f, 1100.0f);
  SnowMission04* mission = Start();
  // The id is taken while the person still exists; after RemoveActor() the pointer must not be
  // used.
  const int32_t goneId = gone->GetId();
  scene_->RemoveActor(gone);
  // The name is given in capitals although the zone was made as "noSelection03", and its entries
  // are found all the same.
  mission->ReleaseBlockedObjects(u"NOSELECTION03");
  EXPECT_FALSE(kept->HasFlag(EMission04::kBlockedBit));
  ASSERT_EQ(mission->GetState().blocked.size(), 1u);
  EXPECT_EQ(mission->GetState().blocked[0].object, goneId);
  // No entry belongs to this zone, so the call changes nothing, not even the leftover entry of the
  // missing person.
  mission->ReleaseBlockedObjects(u"noSelection01");
  EXPECT_EQ(mission->GetState().blocked.size(), 1u);
}

// --- Evacuation and snowfall -------------------------------------------------------------------

TEST_F(Mission04Test, TheTransportsLeaveOnceTheLastCivilianIsAboardAndTheSnowFadesOut) {
  BuildSquad();
  EPerson* roof = AddPerson("pOnHouse", PRT_CIVILIAN);
  EPerson* walker = AddPerson("Unnamed", PRT_CIVILIAN);
  EPerson* casualty = AddPerson("Unnamed", PRT_CIVILIAN);
  EVehicle* loaded = AddVehicle("bus", EMission04::kTypeEvacuation, 0, 4);
  EVehicle* empty = AddVehicle("bus2", EMission04::kTypeEvacuation, 0, 4);
  SnowMission04* mission = Start();
  // The scene's snow is set to 0 after the start has taken its 0.8. The fade checked below can
  // therefore only come from the captured value, not from the scene's present one.
  mission->sceneSnow = 0.0f;
  const EMission04::State& s = mission->GetState();
  EXPECT_EQ(s.civiliansToEvacuate, 3);
  // A civilian casualty no longer waits for the transport; a squad member of the name counts not.
  mission->OnPersonInjured(casualty);
  mission->OnPersonInjured(AddPerson("Unnamed", PRT_SQUAD));
  EXPECT_EQ(s.civiliansToEvacuate, 2);
  ASSERT_TRUE(loaded->AddTransported(roof));
  // The test plays both parts of boarding: it puts the person into the vehicle and then tells the
  // mission. The mission counts by the notice, so the count goes from 2 to 1 here and to 0 with
  // the walker.
  mission->OnFollowerPutInCar(roof);
  mission->Tick();
  EXPECT_FALSE(Dispatched(loaded)) << "one civilian is still out";
  ASSERT_TRUE(loaded->AddTransported(walker));
  mission->OnFollowerPutInCar(walker);
  mission->Tick();
  EXPECT_TRUE(Dispatched(loaded));
  // Home, the redeployment's wait, back into view where it left, and the drive to its place.
  std::vector<std::string> queued;
  const EActionList& list = loaded->GetActionList();
  for (int k = 0; k < list.GetCount(); ++k) queued.push_back(list.GetAt(k)->GetName());
  // The order matters: the vehicle must be home before it waits, and visible again before it can
  // drive back to its place.
  EXPECT_EQ(queued, (std::vector<std::string>{"EActionReturnToBase", "EActionWait", "EActionShowIfNotColliding",
                                              "EActionFindPath"}));
  EXPECT_FALSE(Dispatched(empty)) << "an empty transport stays";
  // Once the transports have gone the count rests at -1 instead of 0, together with the flag
  // checked next.
  EXPECT_EQ(s.civiliansToEvacuate, -1);
  EXPECT_TRUE(s.once[EMission04::kTransportsSent]);
  // The snow fades out linearly over its duration (90 s by default) from the start's 0.8.
  EXPECT_NEAR(s.snowIntensity, 0.8f * 88.0f / 90.0f, 1e-4f);
  EXPECT_FALSE(s.snowfallOver);
  // A step longer than the 88 seconds that remain must end the snowfall cleanly, with a last call
  // that hides it.
  mission->tick = 100.0f;
  mission->Tick();
  EXPECT_TRUE(s.snowfallOver);
  ASSERT_FALSE(mission->snowfall.empty());
  EXPECT_FALSE(mission->snowfall.back().second);
  const size_t calls = mission->snowfall.size();
  mission->Tick();
  EXPECT_EQ(mission->snowfall.size(), calls) << "an ended snowfall is left alone";
}

// --- Dog teams ---------------------------------------------------------------------------------

TEST_F(Mission04Test, TheHandlerTakesTheDogOutOfHisVehicleAndItsHintsEndWhenHeReleasesIt) {
  BuildSquad();
  EPerson* dog = AddPerson("dog", PRT_SQUAD);
  dog->GetRole()->mIsRescueDog = true;
  EVehicle* dogCar = AddVehicle("dogcar", EMission04::kTypeDogReserve, 1, 1);
  EVehicle* emptyCar = AddVehicle("emptycar", 5, 1, 1);
  ASSERT_TRUE(dogCar->AddTransported(dog));
  SnowMission04* mission = Start();
  const EMission04::State& s = mission->GetState();
  EActionInfo info;
  info.owner = handler;
  // The event carries the person as its owner and the vehicle left by him in slot 1. The first
  // vehicle transports nobody, so there is no dog to pair with the handler.
  info.SetInt(1, emptyCar->GetId());
  mission->OnActionEnd("EActionLeaveCar", &info);
  EXPECT_TRUE(s.dogTeams.empty()) << "a vehicle that transports nobody adds no pair";
  info.SetInt(1, dogCar->GetId());
  mission->OnActionEnd("EActionLeaveCar", &info);
  ASSERT_EQ(s.dogTeams.size(), 1u);
  EXPECT_EQ(s.dogTeams[0].dog, dog->GetId());
  // Leaving the same vehicle again must not list the pair twice.
  mission->OnActionEnd("EActionLeaveCar", &info);
  EXPECT_EQ(s.dogTeams.size(), 1u);
  // The handler's injury takes the dog's resistance to bites.
  mission->OnPersonInjured(handler);
  EXPECT_FLOAT_EQ(dog->mResistance[IR_ENERGY], 0.0f);
  host.hints.clear();
  mission->OnTimer("Timer_Hint10", 1.0f);
  EXPECT_EQ(Count("HINT_M04_10"), 1u);
  // The info still names the handler as owner. Releasing the dog ends the series, which is why the
  // hint 11 timer stays silent although hint 10 was shown just before.
  mission->OnActionEnd("EActionUnlinkPerson", &info);
  mission->OnTimer("Timer_Hint11", 1.0f);
  EXPECT_EQ(Count("HINT_M04_11"), 0u);
  EActionInfo dig;
  dig.owner = dog;
  mission->OnActionEnd("EActionDogDig", &dig);
  // Digging twice gives the hint once.
  mission->OnActionEnd("EActionDogDig", &dig);
  EXPECT_EQ(Count("HINT_M04_12"), 1u);
}

// --- Wolves ------------------------------------------------------------------------------------

TEST_F(Mission04Test, APackAttacksTogetherAndOnlyAVictimTheTestAccepts) {
  struct Case {
    const char* what;
    int role;  // of the person near the first wolf
    bool injured;
    bool attacked;
  };
  for (const Case& c : {Case{"a civilian", PRT_CIVILIAN, false, true}, Case{"a squad member", PRT_SQUAD, false, true},
                        Case{"an injured civilian", PRT_CIVILIAN, true, false}}) {
    SCOPED_TRACE(c.what);
    BuildSquad();
    EPerson* first = AddPerson("WR1", PRT_ANIMAL);
    EPerson* second = AddPerson("WR1", PRT_ANIMAL);
    EPerson* other = AddPerson("WR2", PRT_ANIMAL);
    // The default attack radius is 300. The victim at (3100, 3000) is 100 away from the first
    // wolf, 400 from the second and 500 from the third, so only the first can find it by itself.
    // The second shares the name WR1 and joins in; the third, WR2, does not.
    Place(first, 3000.0f, 3000.0f);
    Place(second, 3500.0f, 3000.0f);
    Place(other, 3100.0f, 3500.0f);
    EPerson* victim = AddPerson("walker", c.role);
    Place(victim, 3100.0f, 3000.0f);
    if (c.injured) victim->mInjuryState = 1;
    // The rest of the squad is moved far away, because an unhurt squad member is a victim too and
    // would spoil the case with the injured civilian.
    for (EPerson* person : {shooter, sharpShooter, doctor, paramedic, handler}) Place(person, -3000.0f, -3000.0f);
    SnowMission04* mission = Start();
    ASSERT_EQ(mission->GetState().roamingWolves.size(), 3u);
    EXPECT_EQ(mission->IsWolfVictim(*victim), !c.injured);
    mission->UpdateRoamingWolves();
    EXPECT_EQ(first->HasAction("EActionWolfAttack"), c.attacked);
    EXPECT_EQ(second->HasAction("EActionWolfAttack"), c.attacked) << "the pack goes along, though far away";
    EXPECT_FALSE(other->HasAction("EActionWolfAttack")) << "another pack out of reach is not drawn in";
    NewMap();
  }
}

TEST_F(Mission04Test, TrapsFireOnceForAnUnhurtCivilianAndTheSafeZoneAndDangerAreaKeepTheFreezeList) {
  BuildSquad();
  auto* ws2 = static_cast<SpawnPoint*>(scene_->AddActor(new SpawnPoint(), false));
  ws2->SetName(BLWString(u"WS2"));
  EPerson* walker = AddPerson("Unnamed", PRT_CIVILIAN);
  EPerson* hurt = AddPerson("hurt", PRT_CIVILIAN);
  hurt->mInjuryState = 1;
  EPerson* roof = AddPerson("T", PRT_CIVILIAN);
  SnowMission04* mission = Start();
  const EMission04::State& s = mission->GetState();
  EXPECT_FALSE(ws2->mActive);
  mission->OnTrigger("TW2", hurt);
  mission->OnTrigger("TW2", doctor);
  EXPECT_TRUE(s.trapWolves.empty()) << "neither an injured civilian nor a squad member fires a trap";
  // The trigger's name counts in either case, and the second firing by the same person adds no
  // further entry.
  mission->OnTrigger("tw2", walker);
  mission->OnTrigger("TW2", walker);
  ASSERT_EQ(s.trapWolves.size(), 1u);
  EXPECT_TRUE(ws2->mActive);
  EXPECT_EQ(s.trapWolves[0].target, walker->GetId());
  EXPECT_EQ(s.trapWolves[0].spawnPoint, ws2->GetId());
  // The spawn point's wolf takes the entry and starts the cut-scene; a non-animal changes nothing.
  EPerson* stranger = AddPerson("stranger", PRT_CIVILIAN);
  // This person is reported on another path and is no animal, so the waiting entry keeps its -1
  // for a wolf yet to come.
  mission->OnPersonSpawned(stranger, u"WP1");
  EXPECT_EQ(s.trapWolves[0].wolf, -1);
  EPerson* wolf = AddPerson("WP2", PRT_ANIMAL);
  mission->OnPersonSpawned(wolf, u"WP2");
  EXPECT_EQ(s.trapWolves[0].wolf, wolf->GetId());
  // The point is switched off again as soon as its wolf has appeared, so one firing of the trap
  // lets out one wolf.
  EXPECT_FALSE(ws2->mActive);
  EXPECT_TRUE(wolf->HasFlag(OF_SHOOTABLE));
  EXPECT_TRUE(s.wolfCutscenePlayed) << "the first registration plays the wolf cut-scene (from the stranger's WP1)";
  // A dead trap wolf re-arms its spawn point with an entry that has no victim.
  mission->OnPersonDied(wolf);
  ASSERT_EQ(s.trapWolves.size(), 1u);
  EXPECT_EQ(s.trapWolves[0].wolf, -1);
  EXPECT_EQ(s.trapWolves[0].target, -1);
  EXPECT_EQ(s.trapWolves[0].spawnPoint, ws2->GetId());
  EXPECT_TRUE(ws2->mActive);
  // The safe zone takes a person off the freeze list; the danger area puts a civilian on it once.
  ASSERT_EQ(s.endangered, std::vector<int32_t>{roof->GetId()});
  mission->OnTrigger("nowolf", roof);
  EXPECT_TRUE(s.endangered.empty());
  mission->OnTrigger("dangerousAreaBegins", walker);
  // The repeated trigger shows that the walker is listed only once.
  mission->OnTrigger("dangerousAreaBegins", walker);
  mission->OnTrigger("dangerousAreaBegins", doctor);
  EXPECT_EQ(s.endangered, std::vector<int32_t>{walker->GetId()}) << "an unhurt squad member is not endangered";
}

TEST_F(Mission04Test, AnAttackedDogIsCalledBackByItsHandlerOrRunsToHisVehicle) {
  struct Case {
    const char* what;
    bool handlerInVehicle;
  };
  for (const Case& c : {Case{"the handler stands unhurt nearby", false}, Case{"the handler sits hurt in his car", true}}) {
    SCOPED_TRACE(c.what);
    BuildSquad();
    EPerson* dog = AddPerson("dog", PRT_SQUAD);
    dog->GetRole()->mIsRescueDog = true;
    EPerson* wolf = AddPerson("WR1", PRT_ANIMAL);
    EVehicle* car = AddVehicle("dogcar", EMission04::kTypeDogReserve, 1, 1);
    // The dog is 100 from the wolf and within its radius of 300. The handler, 600 away, and the
    // vehicle, 1000 away, are outside it, so the dog is the one attacked.
    Place(wolf, 3000.0f, 3000.0f);
    Place(dog, 3100.0f, 3000.0f);
    Place(handler, 3600.0f, 3000.0f);
    Place(car, 2000.0f, 3000.0f);
    for (EPerson* person : {shooter, sharpShooter, doctor, paramedic}) Place(person, -3000.0f, -3000.0f);
    SnowMission04* mission = Start();
    // The pair is written straight into the state, in place of the handler leaving a vehicle with
    // the dog. Without it the mission could not tell whom to call.
    mission->GetState().dogTeams.push_back({dog->GetId(), handler->GetId()});
    if (c.handlerInVehicle) {
      // Injured and seated, the handler cannot call the dog. This is set after Start(), so he is
      // still counted as a healthy member of the squad there.
      handler->mInjuryState = 1;
      handler->SetVehicleId(car->GetId());
    }
    mission->UpdateRoamingWolves();
    EXPECT_TRUE(wolf->HasAction("EActionWolfAttack"));
    EXPECT_TRUE(wolf->HasAction("EActionWait")) << "the wolf waits after biting the dog";
    EXPECT_EQ(handler->HasAction("EActionCallDog"), !c.handlerInVehicle);
    // The dog gets an action of its own only when it has to run to the vehicle; otherwise the
    // handler acts and the dog has nothing queued yet.
    EXPECT_EQ(dog->HasActions(), c.handlerInVehicle);
    NewMap();
  }
}

TEST_F(Mission04Test, ASafeZoneSendsThePackHomeForThreeSecondsAndATrapWolfGoesForItsVictimAtThePathEnd) {
  BuildSquad();
  EPerson* first = AddPerson("WR1", PRT_ANIMAL);
  EPerson* second = AddPerson("WR1", PRT_ANIMAL);
  Place(first, 3000.0f, 3000.0f);
  Place(second, 3600.0f, 3000.0f);
  for (EPerson* person : {shooter, sharpShooter, doctor, paramedic, handler}) Place(person, -3000.0f, -3000.0f);
  SnowMission04* mission = Start();
  const EMission04::State& s = mission->GetState();
  // Only the first wolf touches the zone, and the second stands 600 away from it. It is the shared
  // name that sends both home.
  mission->OnTrigger("NOWOLF", first);
  ASSERT_EQ(s.roamingWolves.size(), 2u);
  EXPECT_TRUE(s.roamingWolves[0].returning && s.roamingWolves[1].returning) << "the whole pack goes home";
  EXPECT_TRUE(second->HasActions());
  // On its way home a victim comes near: ignored until the cool-down has passed.
  first->ClearActions();
  EPerson* walker = AddPerson("walker", PRT_CIVILIAN);
  Place(walker, 3100.0f, 3000.0f);
  mission->tick = 1.0f;
  mission->UpdateRoamingWolves();
  EXPECT_FALSE(first->HasAction("EActionWolfAttack"));
  // The first update used up 1 of the 3 seconds, and 2.5 more go past the rest. The wolf is
  // released and attacks within this same update.
  mission->tick = 2.5f;
  mission->UpdateRoamingWolves();
  EXPECT_FALSE(s.roamingWolves[0].returning);
  EXPECT_TRUE(first->HasAction("EActionWolfAttack"));

  // A trap wolf at the end of its path goes for the civilian who fired the trap.
  auto* ws1 = static_cast<SpawnPoint*>(scene_->AddActor(new SpawnPoint(), false));
  ws1->SetName(BLWString(u"WS1"));
  // The spawn point was added after the start had looked for them, so its id is entered by hand in
  // slot 0, the one for trap 1.
  mission->GetState().wolfSpawnPoints[0] = ws1->GetId();
  mission->OnTrigger("TW1", walker);
  EPerson* trapWolf = AddPerson("trapwolf", PRT_ANIMAL);
  Place(trapWolf, 3300.0f, 3000.0f);
  // The path's name links the wolf to its trap: "wp1" belongs to the entry made by TW1, again
  // without regard to case.
  mission->OnPersonSpawned(trapWolf, u"wp1");
  ASSERT_EQ(s.trapWolves.size(), 1u);
  EXPECT_EQ(s.trapWolves[0].wolf, trapWolf->GetId());
  auto* path = static_cast<EPath*>(scene_->AddActor(new EPath(), false));
  path->SetName(BLWString(u"WP1"));
  auto* other = static_cast<EPath*>(scene_->AddActor(new EPath(), false));
  other->SetName(BLWString(u"road"));
  // The answer is 0 for both paths, so it cannot tell them apart. The stored position does: it
  // stays at 0 here and becomes the wolf's own 3300 at the end of WP1.
  EXPECT_EQ(mission->OnPathEnd(other, trapWolf), 0);
  EXPECT_FLOAT_EQ(s.trapWolves[0].position.x, 0.0f) << "another path's end is none of the trap's";
  EXPECT_EQ(mission->OnPathEnd(path, trapWolf), 0);
  EXPECT_FLOAT_EQ(s.trapWolves[0].position.x, 3300.0f);
  EXPECT_TRUE(trapWolf->HasAction("EActionWolfAttack"));
  EXPECT_TRUE(trapWolf->HasAction("EActionWait"));
}

TEST_F(Mission04Test, HowlTimersBelongToTheMissionAndStayBelowZeroWhileSoundsAreOff) {
  BuildSquad();
  for (float x : {3000.0f, 3500.0f, 4000.0f}) Place(AddPerson("WR3", PRT_ANIMAL), x, 3000.0f);
  SnowMission04* mission = Start();
  mission->tick = 0.05f;
  mission->UpdateRoamingWolves();
  // Three wolves times 0.05 seconds gives 0.15 in a single update. The timer runs faster the more
  // wolves can howl.
  EXPECT_FLOAT_EQ(mission->GetRoamingHowlTimer(), -0.15f) << "each eligible wolf lowers the shared timer";
  EXPECT_TRUE(mission->sounds.empty());
  mission->soundsOn = true;
  mission->UpdateRoamingWolves();
  // One sound for three wolves: the first howl sets the shared timer up again, so the others find
  // it above zero in the same update.
  ASSERT_EQ(mission->sounds.size(), 1u);
  EXPECT_EQ(mission->sounds[0], "mod:Audio/FX/Animals/wolf04.WAV");
  EXPECT_GT(mission->GetRoamingHowlTimer(), 14.0f);
  // Making a new mission puts it in the session in place of the old one, so the earlier pointer is
  // not used after this.
  auto* fresh = new SnowMission04();
  EXPECT_FLOAT_EQ(fresh->GetRoamingHowlTimer(), 0.0f) << "a new game does not inherit the timers";
  EXPECT_FLOAT_EQ(fresh->GetTrapHowlTimer(), 0.0f);
}

// --- Save data ---------------------------------------------------------------------------------

TEST_F(Mission04Test, ASaveDuringTheIntroRoundTripsAndTheFlightEndResumesAfterTheLoad) {
  BuildSquad();
  AddPerson("Verschuettet", PRT_CIVILIAN);
  AddZone("noSelection01", 1000.0f, 1000.0f, 200.0f);
  Place(handler, 1100.0f, 1100.0f);
  // Saving in the middle of the intro is the point of the test: the loaded mission must know that
  // a flight is still under way and react to its end.
  SnowMission04* mission = Start(false);
  EMission04::State& s = mission->GetState();
  // The lists are filled with made-up entries whose numbers differ, so that fields swapped or
  // skipped in the record would show up.
  s.dogTeams.push_back({41, 42});
  s.trapWolves.push_back({1, 2, 3, {4.0f, 5.0f, 6.0f}, true, 7.5f});
  s.roamingWolves.push_back({{1.0f, 2.0f, 3.0f}, BLWString(u"WR1"), true, 2.5f, 99});
  s.once[EMission04::kReservedFlag] = true;
  // Chosen to differ from the 0.8 of the scene, so that the value seen after loading must come
  // from the record.
  s.snowStartIntensity = 0.6f;
  const testsupport::fs::path folder = testsupport::MakeTempFolder("zun-mission04");
  ASSERT_FALSE(folder.empty());
  const std::string first = (folder / "first").string();
  const std::string again = (folder / "again").string();
  ASSERT_TRUE(Save(*mission, first));
  // A copy, not a reference: the next mission replaces this one, and its state goes with it.
  const std::vector<int32_t> endangered = s.endangered;
  EXPECT_EQ(endangered.size(), 1u);

  // The session's next mission takes the place of this one.
  auto* loaded = new SnowMission04();
  ASSERT_TRUE(Load(*loaded, first));
  const EMission04::State& l = loaded->GetState();
  EXPECT_EQ(l.cutsceneState, EMission04::kSceneIntro);
  ASSERT_EQ(l.blocked.size(), 1u);
  EXPECT_EQ(l.blocked[0].zone, BLWString(u"noSelection01"));
  EXPECT_EQ(l.trapWolves.size(), 1u);
  EXPECT_FLOAT_EQ(l.trapWolves[0].coolDown, 7.5f);
  ASSERT_EQ(l.roamingWolves.size(), 1u);
  EXPECT_EQ(l.roamingWolves[0].name, BLWString(u"WR1"));
  EXPECT_EQ(l.dogTeams[0].handler, 42);
  EXPECT_TRUE(l.once[EMission04::kReservedFlag]);
  EXPECT_EQ(l.endangered, endangered);
  ASSERT_FALSE(loaded->snowfall.empty());
  EXPECT_FLOAT_EQ(loaded->snowfall.back().first, 0.6f) << "the start's intensity is given back at once";
  ASSERT_TRUE(Save(*loaded, again));
  // Saving the loaded mission again and comparing the bytes also covers the saved fields that have
  // no check of their own above.
  EXPECT_EQ(testsupport::ReadBytes(first), testsupport::ReadBytes(again));
  // The flight's end is reported to the loaded mission, which sets up its objectives just as an
  // uninterrupted start would.
  loaded->OnCameraMoveFinished();
  EXPECT_EQ(l.cutsceneState, EMission04::kSceneNone);
  EXPECT_NE(loaded->GetObjectives().Find(EMission04::kObjective01), nullptr);

  // A record cut short, or with a count larger than the file, fails and changes nothing.
  const std::string bytes = testsupport::ReadBytes(first);
  // The last four bytes are dropped, so the record is sound until its very end and the failure
  // comes late in reading.
  testsupport::WriteBytes(folder / "cut", bytes.substr(0, bytes.size() - 4));
  // This value differs from the saved one. If the failed load wrote its fields as it read them,
  // the 9 would be gone.
  loaded->GetState().buriedFound = 9;
  EXPECT_FALSE(Load(*loaded, (folder / "cut").string()));
  EXPECT_EQ(loaded->GetState().buriedFound, 9);
  testsupport::RemoveTree(folder);
}

}  // namespace
