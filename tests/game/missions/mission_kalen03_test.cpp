// The current edition's third campaign mission (number 18) on a small scene built in code: the
// tuning with and without its file, the rule table that sorts the scene's objects by name, the
// convoy's order, the objectives and progress steps, the failure reasons (held back during a
// cut-scene) and their texts, the result texts, the scoring hooks and the save record.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "baselib/archive.h"
#include "baselib/devices.h"
#include "baselib/filesystem.h"
#include "game/actions/bomb_actions.h"
#include "game/actions/small_actions.h"
#include "game/actions/use_action.h"
#include "game/actors/virtual_object.h"
#include "game/mission_scripts/mission_kalen03.h"
#include "game/missions/mission_achievements.h"
#include "game/missions/mission_factory.h"
#include "game/missions/mission_services.h"
#include "game/objects/generic_object_flags.h"
#include "game/objects/person_prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/persons/role_gangster.h"
#include "game/scene/escene.h"
#include "game/scene/record_versions.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "tests/game/missions/mission_fixture.h"
#include "tests/game/missions/mission_script_fixture.h"
#include "tests/support/temp_tree.h"

namespace {

using missiontest::MissionFixture;
using missiontest::MissionScriptFixture;

// The mission with its hints and supervisor messages recorded.
class RecordingKalen03 final : public EMissionKalen03 {
 public:
  // The hint goes only into the list and the base's PlayHint is not called. Repeats are kept, so
  // HintCount can tell a hint that was requested once from one requested twice.
  void PlayHint(const char* textId) override { hints.emplace_back(textId); }
  int HintCount(const std::string& id) const {
    int count = 0;
    for (const std::string& hint : hints) count += hint == id ? 1 : 0;
    return count;
  }
  std::vector<std::string> hints;
};

// A person that records the injuries it is given.
class RecordingPerson final : public EPerson {
 public:
  explicit RecordingPerson(PersonPrototype* prototype) : EPerson(prototype) {}
  // The base's AddInjury is not called, so a recorded hit leaves the person itself unchanged. That
  // lets one worker take two shots in a row and show two entries.
  void AddInjury(int32_t reason, float damage, int32_t injurer, bool collapse) override {
    injuries.push_back({reason, damage, injurer, collapse});
  }
  struct Injury {
    int32_t reason;
    float damage;
    int32_t injurer;
    bool collapse;
  };
  std::vector<Injury> injuries;
};

// A plain object whose fire the test switches.
class BurningUnit final : public missiontest::NamedUnit {
 public:
  // Not burning until the test says so. The flag can be switched after the mission has started,
  // which shows whether the mission asks for the fire again or keeps an older answer.
  BurningUnit() : NamedUnit(AK_OBJECT) {}
  bool IsBurning() const override { return burning; }
  bool burning = false;
};

// Fixture for the tests that need a scene. A test adds its objects first and calls Start after
// that, because the mission sorts the scene's objects by name as it starts. MountTuning, where
// used, also has to come before Start. The events of the game, such as timers, triggers and the
// end of a camera flight, are then passed to the mission by direct calls, so no real time has to
// elapse.
class Kalen03Test : public MissionScriptFixture {
 protected:
  void SetUp() override {
    MissionFixture::SetUp();
    SetSessionHost(&host);
    // The two commands that tell squad members apart here: a test gives "Repair" to a person to
    // make an engineer and "Extinguish" to make a firefighter.
    SetUpScripts({"Repair", "Extinguish"});
    SetMissionAchievements(&achievements);
  }
  void TearDown() override {
    // The recorder is a member of this fixture and dies with it, so the global pointer to it is
    // cleared before anything else is taken down.
    SetMissionAchievements(nullptr);
    TearDownScripts(EMissionKalen03::kMissionNumber);
    // The game speed is global and outlives the mission. A test that stops in the middle of a slow
    // motion scene would otherwise hand its speed to the next test.
    zq_gamespeed.SetFloat(1.0f);
    // The file device goes before the folder it was mounted on is removed. The folder is empty
    // text in tests that used neither a tuning file nor a save, and then there is nothing to
    // remove.
    base.reset();
    if (!folder.empty()) testsupport::RemoveTree(folder);
    MissionFixture::TearDown();
  }

  // A person of the class and the role made from a prototype of the name, such as a worker's.
  template <class Person = EPerson>
  Person* AddPrototypedPerson(const char* name, int32_t role, const char* prototypeName = "test") {
    // The prototype's name, not the person's own, decides who counts as a civil worker: "gazer"
    // made from "Civil Worker 02_a" is one, "civil" made from "Civil Worker 04" is not.
    auto prototype = std::make_unique<PersonPrototype>(BLWString(u"Persons"), BLString(prototypeName).ToWide(),
                                                       BLWString(u"test.zqp"));
    // The role is set before the person is constructed from the prototype, so the constructor
    // already sees the final value.
    prototype->mRole = role;
    auto* person = static_cast<Person*>(scene_->AddActor(new Person(prototype.get()), false));
    person->SetName(BLString(name).ToWide());
    // The person was built from the raw pointer, so the prototype is kept alive in the fixture's
    // list. Moving the unique_ptr changes the owner, not the address, and the pointer stays valid.
    prototypes.push_back(std::move(prototype));
    return person;
  }
  BurningUnit* AddBurning(const char* name, bool burning) {
    auto* unit = static_cast<BurningUnit*>(scene_->AddActor(new BurningUnit(), false));
    // The name is set here, before the test calls Start, since the mission finds its fires by
    // their names.
    unit->SetName(BLString(name).ToWide());
    unit->burning = burning;
    return unit;
  }

  RecordingKalen03* Start() {
    // The session owns the mission it is told of.
    auto* mission = new RecordingKalen03();
    // What the tests read later, such as the lists, the tuning values and the running timers, is
    // filled in by this call. A mission that has only been constructed has collected nothing from
    // the scene.
    mission->StartMission();
    return mission;
  }
  // Mounts a data folder with a tuning file of the text; WriteTuning replaces the text.
  void MountTuning(const std::string& text) {
    // TempFile may already have made the folder. It is made at most once per test, so TearDown has
    // a single folder to remove.
    if (folder.empty()) folder = testsupport::MakeTempFolder("zun-kalen03");
    // An ASSERT leaves only this helper, not the test that called it. After a failure here the
    // test goes on without the tuning file, and the checks that follow may fail as a consequence.
    ASSERT_FALSE(folder.empty());
    WriteTuning(text);
    base = std::make_unique<FSDeviceBase>();
    ASSERT_TRUE(BLFileSystem::Mount(u"base:", testsupport::U16((folder / "data").string() + "/").c_str()));
  }
  // The text is read when a mission starts. A test can therefore write a second text into the
  // mounted folder and call Start again, without a new mount, to get a mission with the new
  // values.
  void WriteTuning(const std::string& text) {
    testsupport::WriteBytes(folder / "data" / "specs" / "missions" / EMissionKalen03::kTuningFile, text);
  }
  // Read from the source tree, so the tests run with the values the game ships. Some checks depend
  // on them, such as the two arrests that start the attack, and a change to the file can show up
  // there.
  static std::string ShippedTuning() {
    return testsupport::ReadBytes(std::string(ZUN_SOURCE_DIR) + "/media/Tables/missions/" +
                                  EMissionKalen03::kTuningFile);
  }
  // Gives a path only. The file comes into being when the caller writes it, and no mount is
  // needed, so the save test works without a tuning file.
  std::string TempFile(const char* name) {
    if (folder.empty()) folder = testsupport::MakeTempFolder("zun-kalen03");
    return (folder / name).string();
  }

  // The intro is a camera flight, and the report that the flight has finished is what ends it.
  // Until then UpdateObjectives holds back failures, so most tests of the running mission call
  // this right after Start.
  static void EndIntro(EMissionKalen03& mission) {
    mission.OnCameraMoveFinished();
    ASSERT_EQ(mission.GetState().stage, EMissionKalen03::kStageNone);
  }

  missiontest::RecordingSessionHost host;
  missiontest::RecordingAchievements achievements;
  std::unique_ptr<FSDeviceBase> base;
  // Empty means that no folder was made. Both makers and TearDown go by that.
  testsupport::fs::path folder;
};

// --- Tuning and start -----------------------------------------------------------------------

TEST_F(Kalen03Test, WithoutItsTuningFileTheDefaultsStandAndTheWorkerLimitFailsOnceTheIntroEnds) {
  RecordingKalen03* mission = Start();
  const EMissionKalen03::State& s = mission->GetState();
  EXPECT_TRUE(Printed("missionzkq_03.xml")) << "the missing file is reported";
  EXPECT_FLOAT_EQ(s.countdown, 600.0f);
  EXPECT_FLOAT_EQ(s.bombDefuseTime, 30.0f);
  EXPECT_FLOAT_EQ(s.damageAgainstWorker, 100.0f);
  // Without the file the limit is 0, and the count of injured workers starts at 0 as well. The
  // comparison 0 >= 0 already holds, which is why the mission fails below with nobody hurt.
  EXPECT_EQ(s.failedInjuredWorker, 0);
  EXPECT_EQ(s.stage, EMissionKalen03::kStageIntro);
  EXPECT_EQ(s.failReason, -1);
  EXPECT_STREQ(s.flights[EMissionKalen03::kFlightStart].path.GetText(), "start");
  EXPECT_STREQ(s.flights[EMissionKalen03::kFlightWheel].path.GetText(), "wheel");
  EXPECT_STREQ(s.flights[EMissionKalen03::kFlightRocket].path.GetText(), "rocket");
  EXPECT_TRUE(s.flights[EMissionKalen03::kFlightExplosion].path.IsEmpty());
  EXPECT_FLOAT_EQ(s.flights[EMissionKalen03::kFlightExplosion].value1, 1.0f);
  ENamedTimers& timers = mission->GetTimers();
  // Checks the whole table of timer names, so a timer that starts too early is noticed as well as
  // one that is missing. Five of them run after the start.
  for (int i = 0; i < EMissionKalen03::kTimerCount; ++i) {
    const char* name = EMissionKalen03::kTimerNames[i];
    const bool started = i == EMissionKalen03::kTimerHint02 || i == EMissionKalen03::kTimerHint03 ||
                         i == EMissionKalen03::kTimerHint04 || i == EMissionKalen03::kTimerCountdown ||
                         i == EMissionKalen03::kTimerBombFail;
    EXPECT_EQ(timers.IsRunning(name), started) << name;
  }
  // Adding 0 seconds leaves a timer as it is and returns its time, which makes AddTime usable as a
  // plain read. The 600 s equal the countdown's default above.
  EXPECT_FLOAT_EQ(timers.AddTime("bombfail", 0.0f), 600.0f);
  EXPECT_FLOAT_EQ(timers.AddTime("camerawait", 0.0f), 0.0f) << "a key without a default gives 0 s";
  EXPECT_FLOAT_EQ(timers.AddTime("blackbars", 0.0f), 1.0f);
  // During the intro the failure waits; after it, 0 injured workers reach a limit of 0.
  EXPECT_EQ(mission->UpdateObjectives(), 0);
  EndIntro(*mission);
  EXPECT_NE(mission->GetObjectives().Find(EMissionKalen03::kObjective01), nullptr);
  // UpdateObjectives answers 0 while the mission goes on, 1 when it is won and 2 when it is lost.
  // The tests below rely on these three values.
  EXPECT_EQ(mission->UpdateObjectives(), 2);
  EXPECT_EQ(s.failReason, 9);
  EXPECT_EQ(mission->GetFailReasonText().ToNarrow(), BLString("M03_tvkalen_fail09"));
}

TEST_F(Kalen03Test, TheShippedTuningFileKeepsTheMissionRunningAndAMissingKeyReadsZero) {
  MountTuning(ShippedTuning());
  RecordingKalen03* mission = Start();
  const EMissionKalen03::State& s = mission->GetState();
  EXPECT_GT(s.failedInjuredWorker, 0);
  EXPECT_GT(s.failedInjuredCivil, 0);
  EndIntro(*mission);
  // Updated three times with the intro over, so a failure that needs more than one update to come
  // through would still be seen.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(mission->UpdateObjectives(), 0);
  EXPECT_EQ(s.failReason, -1);
  EXPECT_GT(mission->GetTimers().AddTime("blackbars", 0.0f), 1.0f);
  // A file with one key: the others read 0, not their defaults.
  WriteTuning("<missioninfo><BombPartFailTime value=\"120\"/><CutSceneScene2_blackscreen value=\"5\"/>"
              "</missioninfo>");
  // A new mission is needed to pick up the replaced text. From here on the test works with this
  // one.
  RecordingKalen03* partial = Start();
  const EMissionKalen03::State& p = partial->GetState();
  EXPECT_FLOAT_EQ(p.countdown, 120.0f);
  EXPECT_FLOAT_EQ(p.bombDefuseTime, 0.0f);
  EXPECT_EQ(p.failedInjuredCivil, 0);
  // The time is derived from another key: the file gives 5 for the black screen, and 5 - 2 = 3 s
  // are left for the bars.
  EXPECT_FLOAT_EQ(partial->GetTimers().AddTime("blackbars", 0.0f), 3.0f) << "black screen - 2";
  EndIntro(*partial);
  EXPECT_EQ(partial->UpdateObjectives(), 2);
  EXPECT_EQ(p.failReason, 9) << "reason 9 overrides reason 7 before phase 2";
  // The reason is worked out anew on each update and not frozen at the first failure: the same
  // mission goes from 9 to 7 once the phase changes.
  partial->GetState().phaseTwo = true;
  partial->UpdateObjectives();
  EXPECT_EQ(p.failReason, 7) << "in phase 2 the worker limit of 0 gives way to the civil limit";
}

TEST_F(Kalen03Test, TheSupplyTableSetsHintsThresholdsAndTheTransportsAmbulance) {
  struct Case {
    // The key is what is asked for and vehicleType is what comes. They are equal in five of the
    // six cases, while key 22 is answered with type 24 and shares its hint.
    int32_t key;
    const char* hint;
    int32_t threshold;  // 0: the base's own
    int32_t vehicleType;
  };
  const Case cases[] = {
      {8, "M03_tvkalen_hint_nachschub_00", 2, 8},   {200, "M03_tvkalen_hint_nachschub_00", -1, 200},
      {7, "M03_tvkalen_hint_nachschub_01", 0, 7},   {24, "M03_tvkalen_hint_nachschub_02", 0, 24},
      {22, "M03_tvkalen_hint_nachschub_02", 0, 24}, {1, "M03_tvkalen_hint_nachschub_03", 0, 1},
  };
  RecordingKalen03* mission = Start();
  for (const Case& c : cases) {
    const EMissionSupplyRequest* found = nullptr;
    // The first request with the key wins and later ones are passed over. The null check further
    // down guards the reads of found.
    for (const EMissionSupplyRequest& request : mission->GetSupplyRequests())
      if (request.key == c.key && found == nullptr) found = &request;
    ASSERT_NE(found, nullptr) << c.key;
    EXPECT_EQ(found->hint.ToNarrow(), BLString(c.hint)) << c.key;
    if (c.threshold != 0) {
      EXPECT_EQ(found->threshold, c.threshold) << c.key;
    }
    EXPECT_EQ(found->vehicleType, c.vehicleType) << c.key;
  }
  // A lost vehicle gets no label of its own.
  auto* lost = AddUnit(AK_VEHICLE, "lf", 0, 0);
  EXPECT_TRUE(mission->GetVehicleLabel(lost).IsEmpty());
  EXPECT_TRUE(mission->GetVehicleLabel(nullptr).IsEmpty());
}

// --- Collection -----------------------------------------------------------------------------

TEST_F(Kalen03Test, TheRuleTableSortsTheObjectsAndTheConvoyComesInByteOrder) {
  // The three are added in the order 10, 02, 01, so a convoy that simply kept the scene's order
  // would fail the comparison below. A capital 'K' is 75 and a small 'k' 107, which puts
  // "Konvoi01" at the front in a bytewise sort.
  auto* konvoi10 = AddUnit(AK_VEHICLE, "konvoi10", 0, 0);
  auto* konvoi02 = AddUnit(AK_VEHICLE, "konvoi02", 0, 0);
  auto* capital = AddUnit(AK_VEHICLE, "Konvoi01", 0, 0);
  auto* bomb2 = AddUnit(AK_OBJECT, "BOMB02", 0, 0);
  // Switched off beforehand, so that the check for true further down can only pass if the mission
  // itself makes the bomb selectable.
  bomb2->mSelectable = false;
  auto* bomb5 = AddUnit(AK_OBJECT, "bomb05", 0, 0);
  auto* effect = AddUnit(AK_OBJECT, "bomb02_pfx02", 0, 0);
  auto* longEffect = AddUnit(AK_OBJECT, "bomb002_pfx01", 0, 0);
  // This name meets two rules at once. The object is expected both in the list of burning things
  // and in the general list of scene two, so the sorting must not stop at the first match.
  auto* burnShort = AddUnit(AK_OBJECT, "s2_scene2_burn", 0, 0);
  auto* wave3 = AddUnit(AK_VEHICLE, "W3", 0, 0);
  // The fire names may stand anywhere inside an object's name, here after "tent_". The next object
  // has the same part in capitals and must stay out, although bombs, waves and zones are matched
  // regardless of case.
  auto* camp = AddUnit(AK_OBJECT, "tent_obj_fire_camp_1", 0, 0);
  auto* notCamp = AddUnit(AK_OBJECT, "OBJ_FIRE_CAMP_2", 0, 0);
  auto* drilling = AddUnit(AK_OBJECT, "obj_fire_drilling07", 0, 0);
  auto* sceneOne = AddUnit(AK_OBJECT, "S1_crates", 0, 0);
  auto* wheelAction = AddUnit(AK_OBJECT, "wheel_action", 0, 0);
  auto* effect3 = AddUnit(AK_OBJECT, "action03", 0, 0);
  auto* actionWorker = AddUnit(AK_OBJECT, "Action_Worker_2", 0, 0);
  EPerson* engineer1 = AddPerson("e1", PRT_SQUAD);
  EPerson* engineer2 = AddPerson("e2", PRT_SQUAD);
  EPerson* engineer3 = AddPerson("e3", PRT_SQUAD);
  // What makes these three engineers is the command, not the name or the role. Only the first two
  // get a place in the mission's record, in the order in which they were added.
  for (EPerson* engineer : {engineer1, engineer2, engineer3}) engineer->AddCommand("Repair", true);
  EPerson* extremist = AddPerson("extremist03", PRT_GANGSTER);
  EPerson* worker = AddPrototypedPerson("gazer", PRT_CIVILIAN, "Civil Worker 02_a");
  EPerson* notWorker = AddPrototypedPerson("civil", PRT_CIVILIAN, "Civil Worker 04");
  EPerson* injured = AddPerson("s2_driver", PRT_CIVILIAN);
  // The rate at which the injured person loses life. The mission has to store 2.5 and set it to 0
  // while the person is hidden, otherwise the injury would go on before the scene shows the
  // person.
  injured->mInjuredLifeDrain = 2.5f;
  EPerson* terrorist = AddPerson("cutscene_terrorist", PRT_GANGSTER);
  Actor* away = scene_->CreateVirtualObject();
  away->SetName(BLString("TELEPORT_AWAY").ToWide());
  Actor* wheelZone = scene_->CreateVirtualObject();
  wheelZone->SetName(BLString("b_wheel_s2").ToWide());

  RecordingKalen03* mission = Start();
  const EMissionKalen03::State& s = mission->GetState();
  EXPECT_EQ(s.convoy, (std::vector<int32_t>{capital->GetId(), konvoi02->GetId(), konvoi10->GetId()}))
      << "bytewise: capitals first, then 02 before 10";
  for (auto* vehicle : {konvoi10, konvoi02, capital}) EXPECT_TRUE(vehicle->IsHidden());
  EXPECT_EQ(s.bombs[1], bomb2->GetId()) << "names compare ignoring case";
  EXPECT_TRUE(bomb2->mSelectable);
  for (int32_t id : s.bombs) EXPECT_NE(id, bomb5->GetId()) << "no fifth bomb";
  EXPECT_FALSE(bomb5->IsHidden());
  EXPECT_TRUE(effect->IsHidden()) << "a 12-character effect name";
  EXPECT_FALSE(longEffect->IsHidden()) << "13 characters are no effect name";
  EXPECT_EQ(s.sceneTwoBurn, std::vector<int32_t>{burnShort->GetId()});
  EXPECT_EQ(s.waves[2], std::vector<int32_t>{wave3->GetId()});
  EXPECT_EQ(s.campFires, std::vector<int32_t>{camp->GetId()}) << "the fire names are case-sensitive parts";
  (void)notCamp;
  EXPECT_EQ(s.drillingFires, std::vector<int32_t>{drilling->GetId()});
  EXPECT_EQ(s.sceneOne, std::vector<int32_t>{sceneOne->GetId()});
  EXPECT_EQ(s.wheelAction, std::vector<int32_t>{wheelAction->GetId()});
  EXPECT_TRUE(wheelAction->IsHidden());
  EXPECT_EQ(s.effects[2], std::vector<int32_t>{effect3->GetId()});
  EXPECT_TRUE(effect3->IsHidden());
  EXPECT_EQ(s.actionWorkers, std::vector<int32_t>{actionWorker->GetId()});
  EXPECT_EQ(s.engineers[0], engineer1->GetId());
  EXPECT_EQ(s.engineers[1], engineer2->GetId()) << "the third engineer is ignored";
  ASSERT_EQ(s.extremists.size(), 1u);
  // The list is filled from the front whatever number the name carries: "extremist03" is entry 0
  // when it is the only one.
  EXPECT_EQ(s.extremists[0].personId, extremist->GetId());
  EXPECT_EQ(s.extremists[0].pathId, -1);
  EXPECT_TRUE(extremist->IsHidden());
  // Being hidden and carrying the flag are two separate things. Both are set at the start, and the
  // reveal later clears the flag while the person stays hidden until the attack.
  EXPECT_NE(extremist->GetFlags() & OF_HIDDEN, 0u);
  EXPECT_EQ(s.civilWorkers, std::vector<int32_t>{worker->GetId()});
  (void)notWorker;
  EXPECT_TRUE(mission->IsPersonAttractable(worker));
  EXPECT_FALSE(mission->IsPersonAttractable(notWorker));
  // The third engineer has no place in the mission's record but is still attractable, so this
  // answer does not depend on that record.
  EXPECT_TRUE(mission->IsPersonAttractable(engineer3));
  EXPECT_FALSE(mission->IsPersonAttractable(extremist));
  EXPECT_EQ(s.sceneTwo, (std::vector<int32_t>{burnShort->GetId(), injured->GetId()}));
  EXPECT_TRUE(injured->IsHidden());
  EXPECT_FLOAT_EQ(injured->mInjuredLifeDrain, 0.0f);
  ASSERT_EQ(s.savedRates.size(), 1u);
  EXPECT_FLOAT_EQ(s.savedRates[0].rate, 2.5f);
  EXPECT_EQ(s.terroristId, terrorist->GetId());
  EXPECT_TRUE(terrorist->IsHidden());
  // He was added as a gangster. The mission changes his role at the start, so from then on he
  // counts as a civilian and not as one of the extremists.
  EXPECT_EQ(terrorist->GetRoleType(), PRT_CIVILIAN);
  EXPECT_EQ(s.teleportAwayId, away->GetId());
  EXPECT_EQ(s.wheelZones[1], std::vector<int32_t>{wheelZone->GetId()});
}

// --- Objectives, failures and texts ---------------------------------------------------------

TEST_F(Kalen03Test, FailuresWaitForTheCutSceneAndLaterReasonsOverrideEarlierOnes) {
  // The shipped limits are needed here. With the defaults the worker limit of 0 would be reached
  // at once, and reason 9 would cover most of the reasons under test.
  MountTuning(ShippedTuning());
  struct Case {
    const char* what;
    // Lambdas without captures convert to this function pointer. They get the state as a parameter
    // because each case runs on a fresh mission.
    void (*set)(EMissionKalen03::State&);
    int32_t reason;
    const char* supervisorText;
  };
  // The combined cases fix the order of precedence: squad (2) over civilian (1), no medics (4)
  // over squad (2), workers (9) over camp fires (5), escape (10) over civilian (1), and the bombs
  // (8) over the escape (10). The supervisor's texts are not numbered like the reasons. Reasons 2,
  // 3 and 4 share one text, 5 and 6 another.
  const Case cases[] = {
      {"civilian", [](EMissionKalen03::State& s) { s.civilianDied = true; }, 1, "M03_tvkalen_superv_fail01"},
      {"squad over civilian",
       [](EMissionKalen03::State& s) {
         s.civilianDied = true;
         s.squadDied = true;
       },
       2, "M03_tvkalen_superv_fail02"},
      {"transports", [](EMissionKalen03::State& s) { s.failTransports = true; }, 3, "M03_tvkalen_superv_fail02"},
      {"medics over squad",
       [](EMissionKalen03::State& s) {
         s.squadDied = true;
         s.failNoMedic = true;
       },
       4, "M03_tvkalen_superv_fail02"},
      {"camp fires", [](EMissionKalen03::State& s) { s.failCampFires = true; }, 5, "M03_tvkalen_superv_fail03"},
      {"drilling fires", [](EMissionKalen03::State& s) { s.failDrillingFires = true; }, 6,
       "M03_tvkalen_superv_fail03"},
      {"workers in phase 2",
       [](EMissionKalen03::State& s) {
         s.phaseTwo = true;
         s.injuredWorkers = s.failedInjuredCivil;
       },
       7, "M03_tvkalen_superv_fail04"},
      {"workers before phase 2",
       [](EMissionKalen03::State& s) {
         s.failCampFires = true;
         s.injuredWorkers = s.failedInjuredWorker;
       },
       9, "M03_tvkalen_superv_fail07"},
      {"escape over everything",
       [](EMissionKalen03::State& s) {
         s.civilianDied = true;
         s.failEscaped = true;
       },
       10, "M03_tvkalen_superv_fail06"},
      {"bomb failure",
       [](EMissionKalen03::State& s) {
         s.bombFailure = true;
         s.failEscaped = true;
       },
       8, "M03_tvkalen_superv_fail05"},
  };
  for (const Case& c : cases) {
    RecordingKalen03* mission = Start();
    EMissionKalen03::State& s = mission->GetState();
    c.set(s);
    EXPECT_EQ(mission->UpdateObjectives(), 0) << c.what << ": held during the intro";
    // The reason is already known while the failure is held back. Only the return value waits, so
    // the text can be asked for before the mission ends.
    EXPECT_EQ(s.failReason, c.reason) << c.what;
    s.stage = EMissionKalen03::kStageRocket;
    EXPECT_EQ(mission->UpdateObjectives(), 0) << c.what << ": held during a later cut-scene";
    // The three holds are tried one at a time. The stage goes back to none before the popup is
    // switched on, so the popup alone has to hold the failure.
    s.stage = EMissionKalen03::kStageNone;
    achievements.popup = true;
    EXPECT_EQ(mission->UpdateObjectives(), 0) << c.what << ": held while the popup shows";
    achievements.popup = false;
    EXPECT_EQ(mission->UpdateObjectives(), 2) << c.what;
    char failText[32];
    // Two digits with a leading zero, so reason 9 gives "fail09" and reason 10 gives "fail10".
    std::snprintf(failText, sizeof(failText), "M03_tvkalen_fail%02d", c.reason);
    EXPECT_EQ(mission->GetFailReasonText().ToNarrow(), BLString(failText)) << c.what;
    EXPECT_EQ(mission->GetSupervisorFailText().ToNarrow(), BLString(c.supervisorText)) << c.what;
  }
  RecordingKalen03* mission = Start();
  // The valid reasons are 1 to 10. These three lie just outside at both ends, with -1 being the
  // value of a mission that has not failed.
  for (int32_t reason : {-1, 0, 11}) {
    mission->GetState().failReason = reason;
    EXPECT_EQ(mission->GetFailReasonText().ToNarrow(), BLString("UNKNOWN")) << reason;
    EXPECT_EQ(mission->GetSupervisorFailText().ToNarrow(), BLString("UNKNOWN")) << reason;
  }
}

TEST_F(Kalen03Test, TheResultTextCountsTheBurningFiresAndComparesTheRatingInDoublePrecision) {
  std::vector<BurningUnit*> camp;
  for (int i = 0; i < 10; ++i) {
    char name[32];
    // Gives the names obj_fire_camp01 to obj_fire_camp10. The part "obj_fire_camp" sorts them into
    // the mission's list of camp fires.
    std::snprintf(name, sizeof(name), "obj_fire_camp%02d", i + 1);
    camp.push_back(AddBurning(name, true));
  }
  RecordingKalen03* mission = Start();
  // Varies only the rating and keeps the other figures at 1. The narrow text is a temporary, so it
  // is copied into a std::string before it goes away.
  auto text = [&](float rating) {
    return std::string(mission->GetSupervisorResultText(1, 1, 1, rating, 1, 1, 1).ToNarrow().GetText());
  };
  EXPECT_EQ(text(1.0f), "M03_tvkalen_superv_end02") << "ten burning camp fires, whatever the rating";
  // Put out after the mission has started. The next text already reflects nine fires, so they are
  // counted at the moment of asking.
  camp[0]->burning = false;
  EXPECT_EQ(text(0.95f), "M03_tvkalen_superv_end01") << "nine are not enough";
  // The float 0.9 is about 0.89999998 once widened to double and so misses a limit of 0.9 in
  // double precision. A comparison in float would find the two equal and return the other text.
  EXPECT_NE(text(0.9f), "M03_tvkalen_superv_end01") << "a float 0.9 lies below 0.9";
  // rfind with position 0 can match only at the beginning, so this checks that the text id starts
  // with "SUPERV_RES" without fixing the rest of it.
  EXPECT_EQ(text(0.9f).rfind("SUPERV_RES", 0), 0u);
  EXPECT_FLOAT_EQ(mission->GetRatingFactor(), 1.0f);
  EXPECT_TRUE(mission->IsUseSpecial());
}

TEST_F(Kalen03Test, ObjectiveThreeFollowsTheInjuredAndTheFiveProgressStepsMakeOneHundred) {
  MountTuning(ShippedTuning());
  RecordingKalen03* mission = Start();
  EndIntro(*mission);
  EMissionKalen03::State& s = mission->GetState();
  EObjectiveList& objectives = mission->GetObjectives();
  mission->UpdateObjectives();
  EXPECT_EQ(objectives.Find(EMissionKalen03::kObjective03), nullptr) << "nobody injured yet";
  // Three persons were injured in total and two of them still are. The objective shows the
  // difference, 3 - 2 = 1 cared for out of 3.
  mission->SetCounter("Person injuries", 3);
  mission->SetCounter("Injured Persons", 2);
  mission->UpdateObjectives();
  const EObjective* three = objectives.Find(EMissionKalen03::kObjective03);
  ASSERT_NE(three, nullptr);
  EXPECT_TRUE(s.objective3Added);
  mission->UpdateObjectives();
  EXPECT_EQ(objectives.Find(EMissionKalen03::kObjective03)->current, 1);
  EXPECT_EQ(objectives.Find(EMissionKalen03::kObjective03)->target, 3);
  EXPECT_EQ(s.progress, 0);
  // All cared for: solved, +20 once; new injured take it back and give no second step.
  mission->SetCounter("Injured Persons", 0);
  mission->UpdateObjectives();
  EXPECT_TRUE(objectives.IsSolved(EMissionKalen03::kObjective03));
  EXPECT_TRUE(s.objective3bPlayed);
  EXPECT_EQ(s.progress, 20);
  // A new case after the objective was solved. The solved mark goes away and the flag of the
  // solved message is cleared with it, so that message can be played again, while the 20 points
  // already given stay.
  mission->SetCounter("Injured Persons", 1);
  mission->UpdateObjectives();
  EXPECT_FALSE(objectives.IsSolved(EMissionKalen03::kObjective03));
  EXPECT_TRUE(s.objective3cPlayed);
  EXPECT_FALSE(s.objective3bPlayed);
  mission->SetCounter("Injured Persons", 0);
  // Solved a second time. The progress must not move, or repeated injuries could push the sum past
  // 100.
  mission->UpdateObjectives();
  EXPECT_EQ(s.progress, 20);
  // Phase 2 with no fire: objective 5 solved, +20 once.
  s.phaseTwo = true;
  // The scene holds no burning object, so the objective is solved by the first update. The second
  // update shows that the step is counted once.
  mission->GetObjectives().Add(EMissionKalen03::kObjective05);
  mission->UpdateObjectives();
  mission->UpdateObjectives();
  EXPECT_TRUE(objectives.IsSolved(EMissionKalen03::kObjective05));
  EXPECT_EQ(s.progress, 40);
  // Derived from the counter: 3 injuries so far plus 6 make 9.
  EXPECT_EQ(objectives.Find(EMissionKalen03::kObjective03)->target, 9) << "+ 6 in phase 2";
  // The attack and the other steps of the scripted sequences bring the rest.
  mission->StartAttack(nullptr);
  EXPECT_EQ(s.progress, 60);
  EXPECT_EQ(mission->HintCount("M03_tvkalen_hint07"), 1);
  mission->StartAttack(nullptr);
  EXPECT_EQ(s.progress, 60) << "the attack starts once";
  // These two calls take the place of the steps that the reveal of the extremists and the end of
  // the rocket scene bring. With objectives 3 and 5 and the attack that makes 5 * 20 = 100.
  mission->AddProgress(EMissionKalen03::kProgressStep);
  mission->AddProgress(EMissionKalen03::kProgressStep);
  EXPECT_EQ(s.progress, 100);
  // Every objective solved in phase 2: the achievement, then the progress window, then the win.
  for (const char* id : {EMissionKalen03::kObjective01})
    mission->GetObjectives().SetSolved(id, true);
  // The win comes in stages. While the achievement's popup shows, the progress window stays
  // closed. The next update opens the window but still answers 0, and only closing the window lets
  // the update after it report the win.
  achievements.popup = true;
  EXPECT_EQ(mission->UpdateObjectives(), 0);
  EXPECT_EQ(achievements.unlocked, std::vector<int32_t>{EMissionKalen03::kAchievement});
  EXPECT_FALSE(mission->IsProgressWindowOpened());
  achievements.popup = false;
  EXPECT_EQ(mission->UpdateObjectives(), 0);
  EXPECT_TRUE(mission->IsProgressWindowOpened());
  mission->OnKalenProgressClosed();
  EXPECT_EQ(mission->UpdateObjectives(), 1);
}

// --- Scoring hooks --------------------------------------------------------------------------

TEST_F(Kalen03Test, AShotOnACivilWorkerPlaysHintEightOnceAndInjuresWithTheTunedDamage) {
  auto* worker = AddPrototypedPerson<RecordingPerson>("worker01", PRT_CIVILIAN, "Civil Worker 01");
  auto* other = AddPrototypedPerson<RecordingPerson>("passer", PRT_CIVILIAN);
  auto* shooter = AddUnit(AK_PERSON, "shooter", 0, 0);
  RecordingKalen03* mission = Start();
  // Differs from the default of 100, so the recorded damage proves that the mission reads the
  // tuned value at the time of the hit.
  mission->GetState().damageAgainstWorker = 42.0f;
  // The first call is a shot without an attacker, the second a hit of kind 1 with one. Kind 2
  // together with an attacker is what the mission treats as a shot, so neither call has any
  // effect.
  mission->OnPersonHit(worker, nullptr, 2);
  mission->OnPersonHit(worker, shooter, 1);
  EXPECT_TRUE(worker->injuries.empty()) << "only a shot with an attacker counts";
  EXPECT_TRUE(mission->GetState().achievementEligible);
  mission->OnPersonHit(other, shooter, 2);
  EXPECT_TRUE(other->injuries.empty());
  EXPECT_FALSE(mission->GetState().achievementEligible) << "any shot ends the clean run";
  // Two shots on the same worker: the injury is given each time, the hint only for the first.
  mission->OnPersonHit(worker, shooter, 2);
  mission->OnPersonHit(worker, shooter, 2);
  EXPECT_EQ(mission->HintCount("M03_tvkalen_hint08"), 1);
  ASSERT_EQ(worker->injuries.size(), 2u);
  EXPECT_EQ(worker->injuries[0].reason, 2);
  EXPECT_FLOAT_EQ(worker->injuries[0].damage, 42.0f);
  // The shooter is not passed on. The injury carries -1 as its injurer.
  EXPECT_EQ(worker->injuries[0].injurer, -1);
  EXPECT_TRUE(worker->injuries[0].collapse);
}

TEST_F(Kalen03Test, WaveVehiclesWaitForTheirPhaseAndOutsideACutSceneTakeOneMoreRequest) {
  auto* wave2 = AddUnit(AK_VEHICLE, "w2", 0, 0);
  auto* wave3 = AddUnit(AK_VEHICLE, "w3", 0, 0);
  auto* other = AddUnit(AK_VEHICLE, "lf", 0, 0);
  // Wave 2 depends on the reveal and wave 3 on the second phase, independently of each other: the
  // last case has wave 3 due while wave 2 is not. A running cut-scene holds both back.
  struct Case {
    bool revealed;
    bool secondPhase;
    int32_t stage;
    bool wave2Due;
    bool wave3Due;
  };
  const Case cases[] = {
      {false, false, EMissionKalen03::kStageNone, false, false},
      {true, false, EMissionKalen03::kStageNone, true, false},
      {true, true, EMissionKalen03::kStageRocket, false, false},
      {true, true, EMissionKalen03::kStageNone, true, true},
      {false, true, EMissionKalen03::kStageNone, false, true},
  };
  for (const Case& c : cases) {
    RecordingKalen03* mission = Start();
    EMissionKalen03::State& s = mission->GetState();
    s.revealed = c.revealed;
    s.secondPhaseBegun = c.secondPhase;
    s.stage = c.stage;
    for (auto [vehicle, due] : {std::pair{wave2, c.wave2Due}, std::pair{wave3, c.wave3Due}}) {
      // The two vehicles stay in the scene for all five rounds. A wait left over from an earlier
      // round would look like one given in this round.
      vehicle->ClearActions();
      // The first request is refused even when the wave is due, but then it puts a wait on the
      // vehicle, and the second request is granted. When the wave is not due the vehicle gets no
      // wait and the second request is refused too.
      EXPECT_FALSE(mission->IsShowAllowed(vehicle->GetId())) << vehicle->GetName().GetText();
      EXPECT_EQ(vehicle->HasAction("EActionWait"), due) << vehicle->GetName().GetText() << " gets its wait";
      EXPECT_EQ(mission->IsShowAllowed(vehicle->GetId()), due) << "the next request";
    }
    // A vehicle that belongs to no wave is let through at the first request, also during the
    // cut-scene case.
    EXPECT_TRUE(mission->IsShowAllowed(other->GetId()));
  }
}

TEST_F(Kalen03Test, InjuriesCountWorkersAndSendTheReplacementAmbulanceOnce) {
  MountTuning(ShippedTuning());
  auto* worker1 = AddPrototypedPerson("worker01", PRT_CIVILIAN, "Civil Worker 01");
  auto* worker2 = AddPrototypedPerson("worker02", PRT_CIVILIAN, "Civil Worker 03");
  auto* firefighter = AddPerson("ff", PRT_SQUAD);
  firefighter->AddCommand("Extinguish", true);
  RecordingKalen03* mission = Start();
  EMissionKalen03::State& s = mission->GetState();
  // The mission's own counter of injured persons is set by hand, because the injuries here are
  // only reported to the mission and not inflicted.
  mission->SetCounter("Injured Persons", 1);
  mission->OnPersonInjured(worker1);
  EXPECT_EQ(s.injuredWorkers, 1);
  EXPECT_EQ(mission->HintCount("M03_tvkalen_hint09"), 0);
  EXPECT_TRUE(s.ambulanceReplacementSent) << "no doctor and no paramedic on the map";
  EXPECT_EQ(mission->HintCount("M03_tvkalen_hint_nachschub_05"), 1);
  // The first injury without medics only sends the replacement. The failure is kept for the
  // second, by which time the one replacement has been used up.
  EXPECT_FALSE(s.failNoMedic);
  mission->OnPersonInjured(worker2);
  EXPECT_EQ(mission->HintCount("M03_tvkalen_hint09"), 1) << "at Hint09NumInjuredWorker";
  EXPECT_TRUE(s.failNoMedic) << "the second time without medics fails";
  mission->OnPersonInjured(firefighter);
  EXPECT_EQ(mission->HintCount("M03_tvkalen_hint00"), 1);
  EXPECT_EQ(s.injuredFirefighters, 1);
  mission->OnPersonInjured(firefighter);
  EXPECT_EQ(mission->HintCount("M03_tvkalen_hint00"), 1) << "the first injured squad member only";
  // While the bombs go off injuries are not counted.
  s.bombFailure = true;
  mission->OnPersonInjured(worker1);
  // Still 2 after a third report, since the worker's new injury came during the bomb failure.
  EXPECT_EQ(s.injuredWorkers, 2);
}

// --- Bombs and the extremists --------------------------------------------------------------

TEST_F(Kalen03Test, BombsDefusedWithinASecondPlayTheHintAgainAndTheFourthEndsTheCountdown) {
  MountTuning(ShippedTuning());
  std::vector<missiontest::NamedUnit*> bombs;
  for (const char* name : {"bomb01", "bomb02", "bomb03", "bomb04"}) bombs.push_back(AddUnit(AK_OBJECT, name, 0, 0));
  auto* notBomb = AddUnit(AK_OBJECT, "bomb05", 0, 0);
  RecordingKalen03* mission = Start();
  EndIntro(*mission);
  EMissionKalen03::State& s = mission->GetState();
  for (auto* bomb : bombs) EXPECT_TRUE(bomb->HasAction("EActionBomb")) << "armed at the intro's end";
  // The timer reports one second, which is taken off the shipped 600 s.
  mission->OnTimer("Timer_Countdown", 1.0f);
  EXPECT_FLOAT_EQ(s.countdown, 599.0f);
  // Its name resembles that of a bomb, but the mission knows only bomb01 to bomb04. Using it must
  // not count.
  mission->OnObjectUsed(nullptr, notBomb);
  EXPECT_EQ(s.bombsDefused, 0);
  mission->OnObjectUsed(nullptr, bombs[0]);
  mission->OnObjectUsed(nullptr, bombs[1]);
  // The use that defused the bomb also hid it, and a hidden bomb is ignored. Without that the
  // count could reach four with bombs still armed.
  mission->OnObjectUsed(nullptr, bombs[1]);
  EXPECT_EQ(s.bombsDefused, 2) << "a hidden bomb is not defused twice";
  EXPECT_TRUE(bombs[0]->IsHidden());
  // The first defusal plays the hint and starts the timer. The second falls within that second and
  // is only remembered as pending. The timer's end plays it once more and clears the mark, so a
  // further end plays nothing.
  EXPECT_EQ(mission->HintCount("M03_tvkalen_hint20"), 1) << "at once for the first";
  EXPECT_TRUE(s.hint20Pending);
  mission->OnTimer("BombDefuseTimer", 1.0f);
  EXPECT_EQ(mission->HintCount("M03_tvkalen_hint20"), 2) << "again when the timer ends";
  mission->OnTimer("BombDefuseTimer", 1.0f);
  EXPECT_EQ(mission->HintCount("M03_tvkalen_hint20"), 2);
  EXPECT_EQ(mission->GetObjectives().Find(EMissionKalen03::kObjective01)->current, 2);
  // During the bomb flight nothing is defused.
  s.stage = EMissionKalen03::kStageBombFlight;
  mission->OnObjectUsed(nullptr, bombs[2]);
  EXPECT_EQ(s.bombsDefused, 2);
  s.stage = EMissionKalen03::kStageNone;
  mission->OnObjectUsed(nullptr, bombs[2]);
  mission->OnObjectUsed(nullptr, bombs[3]);
  EXPECT_TRUE(mission->GetObjectives().IsSolved(EMissionKalen03::kObjective01));
  // The tick after the fourth bomb removes the timer instead of taking off another second, so the
  // countdown stays at 599.
  mission->OnTimer("Timer_Countdown", 1.0f);
  EXPECT_FALSE(mission->GetTimers().IsRunning("Timer_Countdown")) << "removed once all are defused";
  EXPECT_FLOAT_EQ(s.countdown, 599.0f);
  // The failure timer may still fire after the last bomb is defused. It then has to look at the
  // count and do nothing.
  mission->OnTimer("bombfail", 600.0f);
  EXPECT_EQ(s.stage, EMissionKalen03::kStageNone) << "no failure with every bomb defused";
  EXPECT_FALSE(s.bombFailure);
}

// The reveal needs three bombs defused and one of the two recorded engineers busy with the last
// one, with no further order queued. The test first breaks one condition after the other and only
// then meets them all.
TEST_F(Kalen03Test, AnEngineerBusyOnlyWithTheLastBombRevealsTheExtremistsAndAThirdEngineerDoesNot) {
  MountTuning(ShippedTuning());
  std::vector<missiontest::NamedUnit*> bombs;
  for (const char* name : {"bomb01", "bomb02", "bomb03", "bomb04"}) bombs.push_back(AddUnit(AK_OBJECT, name, 0, 0));
  std::vector<EPerson*> engineers;
  for (const char* name : {"engineer01", "engineer02", "engineer03"}) {
    engineers.push_back(AddPerson(name, PRT_SQUAD));
    engineers.back()->AddCommand("Repair", true);
  }
  EPerson* extremist = AddPerson("extremist01", PRT_GANGSTER);
  RecordingKalen03* mission = Start();
  EndIntro(*mission);
  EMissionKalen03::State& s = mission->GetState();
  // The use starting on a bomb: its duration becomes the tuned one, then the reveal is checked.
  auto startUse = [&](EPerson* engineer, missiontest::NamedUnit* bomb) {
    engineer->ClearActions();
    auto* use = engineer->PushAction<EActionUse>(APM_APPEND, bomb, 5.0f);
    // EXPECT with a return by hand, because an ASSERT can only be used where nothing is returned
    // and this lambda gives back the action. The cast below keeps the deduced return type the same
    // on both ways out.
    EXPECT_NE(use, nullptr);
    if (use == nullptr) return static_cast<EActionUse*>(nullptr);
    EActionInfo info;
    use->GetInfo(info);
    EXPECT_EQ(mission->OnActionStart("EActionUse", &info), 0);
    return use;
  };
  EActionUse* first = startUse(engineers[0], bombs[0]);
  ASSERT_NE(first, nullptr);
  // The action was made with 5 s. Its start made the mission replace that with the tuned time for
  // defusing.
  EXPECT_FLOAT_EQ(first->GetDuration(), s.bombDefuseTime);
  EXPECT_FALSE(mission->IsCommandAllowed("Use", engineers[1], bombs[0])) << "one engineer to a bomb";
  EXPECT_TRUE(mission->IsCommandAllowed("Use", engineers[1], bombs[1]));
  // The first engineer has to be idle before the three bombs are used up. Otherwise he would still
  // be at work when the count reaches three, and the check for no reveal would not test what it
  // says.
  engineers[0]->ClearActions();
  for (int i = 0; i < 3; ++i) mission->OnObjectUsed(engineers[0], bombs[i]);
  EXPECT_FALSE(s.revealed) << "three defused, but no engineer busy";
  struct Case {
    int engineer;
    bool moreActions;
    bool reveals;
  };
  // The reveal cannot be taken back, so the case that causes it has to come last. Engineer index 2
  // is the third engineer, who is not in the mission's record.
  for (const Case& c : {Case{2, false, false}, Case{0, true, false}, Case{1, false, true}}) {
    if (c.moreActions) {
      // A use with another order queued behind it.
      EPerson* engineer = engineers[c.engineer];
      // startUse cannot be used here, since it reports the start straight away. The second order
      // has to be in the list before the mission is told, or the engineer would look busy with the
      // bomb alone.
      engineer->ClearActions();
      auto* use = engineer->PushAction<EActionUse>(APM_APPEND, bombs[3], 5.0f);
      ASSERT_NE(use, nullptr);
      engineer->PushAction<EActionWait>(APM_APPEND, 1.0f);
      EActionInfo info;
      use->GetInfo(info);
      mission->OnActionStart("EActionUse", &info);
    } else {
      startUse(engineers[c.engineer], bombs[3]);
    }
    EXPECT_EQ(s.revealed, c.reveals) << "engineer " << c.engineer + 1;
    // Leaves the engineer idle again, so that the next case is judged by its own engineer only.
    engineers[c.engineer]->ClearActions();
  }
  EXPECT_NE(mission->GetObjectives().Find(EMissionKalen03::kObjective02), nullptr);
  EXPECT_EQ(s.progress, EMissionKalen03::kProgressStep);
  // Still out of sight after the reveal, although the hidden flag is gone. The attack's timer
  // below is what shows them.
  EXPECT_TRUE(extremist->IsHidden()) << "revealed extremists stay hidden until they act";
  EXPECT_EQ(extremist->GetFlags() & OF_HIDDEN, 0u);
  EXPECT_TRUE(mission->GetTimers().IsRunning("TimeAttackerStartAttack"));
  EXPECT_TRUE(mission->GetTimers().IsRunning("Hint05SendSEKDrone"));
  // The attack's timer activates every extremist.
  mission->OnTimer("TimeAttackerStartAttack", 120.0f);
  EXPECT_TRUE(s.attackStarted);
  EXPECT_FALSE(extremist->IsHidden());
  EXPECT_EQ(s.progress, 2 * EMissionKalen03::kProgressStep);
}

TEST_F(Kalen03Test, TheCountdownsEndFliesToTheNearestArmedShownBombInSlowMotionAndFailsWithReasonEight) {
  MountTuning(ShippedTuning());
  auto* hidden = AddUnit(AK_OBJECT, "bomb01", 0, 0);
  auto* nearest = AddUnit(AK_OBJECT, "bomb02", 300, 0);
  auto* unarmed = AddUnit(AK_OBJECT, "bomb03", 100, 0);
  auto* far = AddUnit(AK_OBJECT, "bomb04", 900, 0);
  // Along the x axis the hidden bomb at 0 and the unarmed one at 100 both come before bomb02 at
  // 300. A search that forgot either condition would pick one of them, and the flight's value
  // would not be 300.
  const float places[][2] = {{0, 0}, {300, 0}, {100, 0}, {900, 0}};
  int i = 0;
  for (auto* bomb : {hidden, nearest, unarmed, far}) {
    bomb->mPosition = {places[i][0], places[i][1], 0.0f};
    ++i;
  }
  RecordingKalen03* mission = Start();
  EndIntro(*mission);
  EMissionKalen03::State& s = mission->GetState();
  // This has to follow EndIntro, because the end of the intro is what arms the bombs. Clearing the
  // actions before that would leave the bomb armed after all.
  hidden->Hide();
  unarmed->ClearActions();
  mission->OnTimer("bombfail", 600.0f);
  EXPECT_EQ(s.stage, EMissionKalen03::kStageBombFlight);
  EXPECT_STREQ(s.flights[EMissionKalen03::kFlightBomb].path.GetText(), "bomb02");
  EXPECT_FLOAT_EQ(s.flights[EMissionKalen03::kFlightBomb].value1, 300.0f);
  EXPECT_TRUE(s.bombFailure);
  EXPECT_FLOAT_EQ(zq_gamespeed.GetFloat(), s.slowMotionSpeed);
  EXPECT_LT(s.slowMotionSpeed, 1.0f) << "the shipped file slows the flight down";
  // The bombs' failure follows the general rule for cut-scenes: the reason 8 is set at once, but
  // the result waits until both the flight and the explosion are over.
  EXPECT_EQ(mission->UpdateObjectives(), 0) << "held during the flight";
  EXPECT_EQ(s.failReason, 8);
  mission->OnCameraMoveFinished();
  EXPECT_EQ(s.stage, EMissionKalen03::kStageBombExplosion);
  EXPECT_FLOAT_EQ(zq_gamespeed.GetFloat(), 1.0f) << "the explosion at normal speed";
  EXPECT_TRUE(mission->GetTimers().IsRunning("showbombexplosiontimer"));
  EXPECT_TRUE(nearest->HasAction("EActionBomb"));
  // The explosion must not arm a bomb that was not armed before it.
  EXPECT_FALSE(unarmed->HasAction("EActionBomb"));
  EXPECT_EQ(mission->UpdateObjectives(), 0);
  // The end of this timer takes the stage back to none, which releases the failure that was held
  // since the flight began.
  mission->OnTimer("showbombexplosiontimer", 6.0f);
  EXPECT_EQ(s.stage, EMissionKalen03::kStageNone);
  EXPECT_EQ(mission->UpdateObjectives(), 2);
  EXPECT_EQ(mission->GetFailReasonText().ToNarrow(), BLString("M03_tvkalen_fail08"));
  EXPECT_EQ(mission->GetSupervisorFailText().ToNarrow(), BLString("M03_tvkalen_superv_fail05"));
  // Injuries during it count for nothing.
  EPerson* worker = AddPrototypedPerson("worker", PRT_CIVILIAN, "Civil Worker 01");
  mission->OnPersonInjured(worker);
  EXPECT_EQ(s.injuredWorkers, 0);
  (void)far;
}

TEST_F(Kalen03Test, AnExtremistSeesSquadMembersInRangeAndItsTargetButNoOtherCivilian) {
  EPerson* extremist = AddPerson("extremist01", PRT_GANGSTER);
  EPerson* candidate = AddPerson("candidate", PRT_SQUAD);
  EPerson* civilian = AddPerson("civilian", PRT_CIVILIAN);
  RecordingKalen03* mission = Start();
  auto* role = dynamic_cast<PersonRoleGangster*>(extremist->GetRole());
  ASSERT_NE(role, nullptr);
  role->mReactionRange = 20.0f;  // 1000 units: the grid's cells around a square of 900, 990 at the most
  extremist->SetPosition(0.0f, 0.0f, 0.0f);
  // Far outside the range, so the first cases are decided by the candidate alone.
  civilian->SetPosition(5000.0f, 5000.0f, 0.0f);
  struct Case {
    const char* what;
    float x, y;
    bool seen;
  };
  // The distance for (700, 700) is about 989.9 and within 1000. For (710, 710) it is about 1004.1,
  // too far although both coordinates would fit the square. The last case is under 1000 at 995,
  // but it lies past the 990 that the searched cells reach at most.
  const Case cases[] = {
      {"near", 300.0f, 0.0f, true},
      {"inside the square and the range", 700.0f, 700.0f, true},
      {"inside the square, beyond the range", 710.0f, 710.0f, false},
      {"just beyond the range", 995.0f, 0.0f, false},
  };
  for (const Case& c : cases) {
    candidate->SetPosition(c.x, c.y, 0.0f);
    EXPECT_EQ(mission->FindVisibleTarget(*extremist) == candidate, c.seen) << c.what;
  }
  // A civilian is seen only as the role's current target.
  candidate->SetPosition(5000.0f, -5000.0f, 0.0f);
  // Close enough to be seen and with the squad member moved away, so nothing but his role decides
  // that he is passed over.
  civilian->SetPosition(200.0f, 0.0f, 0.0f);
  EXPECT_EQ(mission->FindVisibleTarget(*extremist), nullptr);
  // With his id as the role's target the same civilian in the same place is found. The mission
  // compares ids here, and -1 below means no target.
  role->mTargetId = civilian->GetId();
  EXPECT_EQ(mission->FindVisibleTarget(*extremist), civilian);
  // An injured squad member is no target.
  role->mTargetId = -1;
  candidate->SetPosition(200.0f, 100.0f, 0.0f);
  candidate->mInjuryState = 1;
  EXPECT_EQ(mission->FindVisibleTarget(*extremist), nullptr);
}

TEST_F(Kalen03Test, AnExtremistActsOnlyOnceItsAttackIntervalHasPassed) {
  EPerson* extremist = AddPerson("extremist01", PRT_GANGSTER);
  RecordingKalen03* mission = Start();
  EMissionKalen03::State& s = mission->GetState();
  ASSERT_EQ(s.extremists.size(), 1u);
  // A reference into the mission's list, so that resetting the timer below reaches the mission's
  // own record and not a copy.
  EMissionKalen03::ExtremistRecord& record = s.extremists[0];
  int ready = 0;
  int firstReady = -1;
  for (int tick = 0; tick < 100; ++tick) {
    // The question itself advances the record's timer by one tick, so it is asked exactly once per
    // round of the loop.
    if (mission->GetReadyExtremist(record) == nullptr) continue;
    ++ready;
    if (firstReady < 0) firstReady = tick;
    record.timer = 0.0f;  // an extremist that acted starts its interval again
  }
  // 0.05 s a tick: not before 3 s have passed, and then once in the 100 ticks.
  EXPECT_GE((firstReady + 1) * 0.05f, 3.0f - 1e-3f);
  // 3 s at 0.05 s a tick are 60 ticks, which is index 59, or 60 if the float sum falls just short.
  // After the reset another 60 ticks would be needed, and fewer than that are left of the 100.
  EXPECT_LE(firstReady, 60);
  EXPECT_EQ(ready, 1);
  extremist->mInjuryState = 1;
  // Well past the interval of 3 s, so only the injury can be what holds the extremist back.
  record.timer = 10.0f;
  EXPECT_EQ(mission->GetReadyExtremist(record), nullptr) << "an injured extremist does nothing";
}

TEST_F(Kalen03Test, ArrestsStartTheAttackAtTheTunedCountAndTheFourthTheEscapeSceneOutsideACutScene) {
  MountTuning(ShippedTuning());
  // Two rounds with the same four arrests. They differ only in the stage at the moment of the
  // fourth one.
  for (bool duringBombFlight : {false, true}) {
    std::vector<EPerson*> extremists;
    for (int i = 0; i < 4; ++i) {
      char name[32];
      std::snprintf(name, sizeof(name), "extremist%02d", i + 1);
      extremists.push_back(AddPerson(name, PRT_GANGSTER));
    }
    RecordingKalen03* mission = Start();
    EndIntro(*mission);
    EMissionKalen03::State& s = mission->GetState();
    // The expectations below are counted out for this value. If the shipped file changes, the test
    // stops here and not at a less obvious check.
    ASSERT_EQ(s.numKilledAttacker, 2) << "the shipped file";
    mission->OnPersonTransported(nullptr, extremists[0]);
    EXPECT_FALSE(s.attackStarted);
    mission->OnPersonTransported(nullptr, extremists[1]);
    EXPECT_TRUE(s.attackStarted) << "the second arrest starts the attack";
    mission->OnPersonTransported(nullptr, extremists[2]);
    // Set after the third arrest, so that the first three run the same way in both rounds and only
    // the fourth meets the cut-scene.
    if (duringBombFlight) s.stage = EMissionKalen03::kStageBombFlight;
    mission->OnPersonTransported(nullptr, extremists[3]);
    EXPECT_EQ(s.extremistsHandled, 4);
    // An arrested extremist is taken off the list, also when the escape scene is left out.
    EXPECT_TRUE(s.extremists.empty());
    EXPECT_EQ(s.stage, duringBombFlight ? EMissionKalen03::kStageBombFlight : EMissionKalen03::kStageEscape)
        << (duringBombFlight ? "no escape scene during the bomb flight" : "the escape scene");
    // The next round's map has its own extremists.
    for (EPerson* extremist : extremists) extremist->SetName(BLWString(u"arrested"));
  }
}

// --- Convoy and the scenes ------------------------------------------------------------------

TEST_F(Kalen03Test, TheConvoysJamIsRegisteredAgainstAnOutsiderAndClearedWhenItsVehiclesMeet) {
  std::vector<missiontest::NamedUnit*> convoy;
  for (const char* name : {"konvoi01", "konvoi02", "konvoi03", "konvoi04"}) convoy.push_back(AddUnit(AK_VEHICLE, name, 0, 0));
  auto* outsider = AddUnit(AK_VEHICLE, "truck", 0, 0);
  RecordingKalen03* mission = Start();
  EMissionKalen03::State& s = mission->GetState();
  ENamedTimers& timers = mission->GetTimers();
  // A snapshot of which convoy vehicles are following their path, in convoy order.
  auto modes = [&]() {
    std::vector<bool> on;
    for (auto* vehicle : convoy) on.push_back(vehicle->mPathFlag);
    return on;
  };
  // Switched off by hand, so a true below was set by the collision and not left over from the
  // start.
  for (auto* vehicle : convoy) vehicle->mPathFlag = false;
  // The lead vehicle against an outsider only starts the hint's timer.
  EXPECT_EQ(mission->OnMoveCollision(convoy[0], outsider, 0), 0);
  EXPECT_EQ(s.blockedConvoyPosition, -1);
  EXPECT_TRUE(timers.IsRunning("Hint10BlockedConvoi"));
  // Two outsiders meeting drop the timer.
  mission->OnMoveCollision(outsider, outsider, 0);
  EXPECT_FALSE(timers.IsRunning("Hint10BlockedConvoi"));
  // Vehicle 3 (position 2) stopped by the outsider: the jam, the vehicles before it drive on.
  EXPECT_EQ(mission->OnMoveCollision(convoy[2], outsider, 0), 0);
  // Positions count from 0, so the third vehicle is 2. A value of -1 means that there is no jam.
  EXPECT_EQ(s.blockedConvoyPosition, 2);
  EXPECT_EQ(modes(), (std::vector<bool>{true, true, false, false}));
  // While jammed, vehicles that are not the pair at the jam change nothing.
  mission->OnMoveCollision(convoy[3], convoy[2], 0);
  EXPECT_EQ(s.blockedConvoyPosition, 2);
  // Vehicles 3 and 2 meet (either order): the jam clears and only vehicle 2 stops following.
  EXPECT_EQ(mission->OnMoveCollision(convoy[1], convoy[2], 0), 0);
  EXPECT_EQ(s.blockedConvoyPosition, -1);
  EXPECT_EQ(modes(), (std::vector<bool>{true, false, false, false}));
}

// The scene is a chain in which each end starts the next part: the first wait, the camera flight,
// the wait after it, the black bars. The test passes the events in that order. It runs once with
// and once without the terrorist, because the end of the scene must not depend on him.
TEST_F(Kalen03Test, TheRocketScenesEndRestoresTheGameSpeedAndBeginsPhaseTwoWithOrWithoutTheTerrorist) {
  MountTuning(ShippedTuning());
  for (bool withTerrorist : {true, false}) {
    EPerson* terrorist = withTerrorist ? AddPerson("cutscene_terrorist", PRT_GANGSTER) : nullptr;
    EPerson* injured = AddPerson(withTerrorist ? "s2_driver01" : "s2_driver02", PRT_CIVILIAN);
    // The rate is negative and still has to be stored when the person is hidden. When the person
    // is shown again it is limited to 0 and does not come back as -2.
    injured->mInjuredLifeDrain = -2.0f;
    RecordingKalen03* mission = Start();
    EndIntro(*mission);
    EMissionKalen03::State& s = mission->GetState();
    EXPECT_TRUE(injured->IsHidden());
    // The flight to the wheel runs in slow motion.
    mission->OnTimer("camerawait", 3.0f);
    EXPECT_EQ(s.stage, EMissionKalen03::kStageRocket);
    EXPECT_FLOAT_EQ(zq_gamespeed.GetFloat(), s.sceneTwoSlowMotionSpeed);
    EXPECT_LT(s.sceneTwoSlowMotionSpeed, 1.0f);
    mission->OnCameraMoveFinished();
    EXPECT_TRUE(mission->GetTimers().IsRunning("camerawaitafter"));
    mission->OnTimer("camerawaitafter", 4.0f);
    EXPECT_TRUE(mission->GetTimers().IsRunning("blackbars"));
    // Taken just before the scene's end, so the check measures that one step and not what came
    // before it.
    const int32_t progress = s.progress;
    mission->OnTimer("blackbars", 12.0f);
    EXPECT_EQ(s.stage, EMissionKalen03::kStageNone) << (withTerrorist ? "with" : "without") << " the terrorist";
    EXPECT_FLOAT_EQ(zq_gamespeed.GetFloat(), 1.0f) << "the slow motion ends with the scene";
    EXPECT_TRUE(s.phaseTwo);
    EXPECT_TRUE(s.secondPhaseBegun);
    EXPECT_EQ(s.progress, progress + EMissionKalen03::kProgressStep);
    EXPECT_NE(mission->GetObjectives().Find(EMissionKalen03::kObjective06), nullptr);
    // Without a terrorist there is nobody for this timer to act on, so it is not started. The call
    // further down fires it regardless, to show that the handler copes with that too.
    EXPECT_EQ(mission->GetTimers().IsRunning("RocketShooterIdleTime"), withTerrorist);
    EXPECT_TRUE(mission->GetTimers().IsRunning("Hint16StartExtinguish"));
    EXPECT_FALSE(injured->IsHidden()) << "the scene's injured appear";
    EXPECT_FLOAT_EQ(injured->mInjuredLifeDrain, 0.0f) << "a negative saved rate comes back as 0";
    // The terrorist's timer acts only on a terrorist that is there.
    mission->OnTimer("RocketShooterIdleTime", 5.0f);
    EXPECT_EQ(mission->HintCount("M03_tvkalen_hint14"), withTerrorist ? 1 : 0);
    // The next round's map has no terrorist.
    if (terrorist != nullptr) terrorist->SetName(BLWString(u"bystander"));
    // The next round expects slow motion to be switched on by its own scene, so it starts at
    // normal speed.
    zq_gamespeed.SetFloat(1.0f);
  }
}

// The lead vehicle stops at the big wheel inside the trigger, which reports it on every tick: the
// scene starts once, and the terrorist's shot is not replaced after the shooter's timer fired.
TEST_F(Kalen03Test, TheLeadVehicleStayingInTheTriggerStartsTheRocketSceneOnceAndTheShotGoesOn) {
  MountTuning(ShippedTuning());
  auto* lead = AddUnit(AK_VEHICLE, "konvoi01", 0, 0);
  auto* second = AddUnit(AK_VEHICLE, "konvoi02", 0, 0);
  EPerson* terrorist = AddPerson("cutscene_terrorist", PRT_GANGSTER);
  RecordingKalen03* mission = Start();
  EndIntro(*mission);
  EMissionKalen03::State& s = mission->GetState();
  ENamedTimers& timers = mission->GetTimers();
  s.stage = EMissionKalen03::kStageEscape;
  // Another convoy vehicle in the trigger starts nothing.
  mission->OnTrigger("startcutscene", second);
  EXPECT_FALSE(timers.IsRunning("camerawait"));
  EXPECT_EQ(terrorist->FindAction("EActionShootRocket"), nullptr);
  mission->OnTrigger("startcutscene", lead);
  ASSERT_TRUE(timers.IsRunning("camerawait"));
  // Kept to compare by address later. A scene started a second time would put a new action in the
  // list, and a name check alone would not notice.
  const EAction* shot = terrorist->FindAction("EActionShootRocket");
  ASSERT_NE(shot, nullptr);
  // The terrorist is still waiting and the shot is queued behind it. This is the moment in which a
  // repeated start could replace the shot.
  ASSERT_TRUE(terrorist->IsCurrentAction("EActionWait"));
  // The trigger keeps reporting the lead vehicle: while the timer runs, and after it fired.
  mission->OnTrigger("startcutscene", lead);
  // A one-shot timer stops as it fires.
  timers.Stop("camerawait");
  // The event is passed by hand and not by the timers, which is why the timer had to be stopped by
  // hand as well. Otherwise the check that it is not running again would fail.
  mission->OnTimer("camerawait", 3.0f);
  ASSERT_EQ(s.stage, EMissionKalen03::kStageRocket);
  for (int tick = 0; tick < 3; ++tick) mission->OnTrigger("startcutscene", lead);
  EXPECT_FALSE(timers.IsRunning("camerawait")) << "the flight to the wheel is not started again";
  EXPECT_EQ(s.stage, EMissionKalen03::kStageRocket);
  EXPECT_EQ(terrorist->FindAction("EActionShootRocket"), shot) << "the shot in the terrorist's list stays";
  std::vector<std::string> queued;
  for (int i = 0; i < terrorist->GetActionCount(); ++i) queued.emplace_back(terrorist->GetActionList().GetAt(i)->GetName());
  // The full list in order. An entry that appeared twice or had been swapped would show here even
  // if the shot itself were unchanged.
  EXPECT_EQ(queued, (std::vector<std::string>{"EActionWait", "EActionShootRocket", "EActionTag", "EActionNOP"}));
  zq_gamespeed.SetFloat(1.0f);
}

// --- Save -----------------------------------------------------------------------------------

TEST_F(Kalen03Test, ASaveRoundTripsToIdenticalBytesAndTheExtremistsPathEndFlagsReadBackFalse) {
  AddUnit(AK_VEHICLE, "konvoi01", 0, 0);
  AddUnit(AK_OBJECT, "bomb03", 0, 0);
  AddPerson("extremist01", PRT_GANGSTER);
  AddPerson("extremist02", PRT_GANGSTER);
  EPerson* injured = AddPerson("s2_injured", PRT_CIVILIAN);
  injured->mInjuredLifeDrain = 1.25f;
  RecordingKalen03* mission = Start();
  EMissionKalen03::State& s = mission->GetState();
  // Set for both extremists, so reading back false shows that the value was not carried over. The
  // saved bytes must still be equal after a second save, which means that what is written does not
  // depend on these flags.
  s.extremists[0].reachedPathEnd = true;
  s.extremists[1].reachedPathEnd = true;
  // Only the second record gets a time, so a mix-up of the two records on loading would be
  // noticed.
  s.extremists[1].timer = 2.5f;
  s.hints[EMissionKalen03::kHint17] = true;
  s.hint20Pending = true;
  s.failTransports = true;
  s.progress = 60;
  s.countdown = 321.5f;
  s.blockedConvoyPosition = 3;
  s.flights[EMissionKalen03::kFlightBomb].path = BLString("bomb03");
  s.stage = EMissionKalen03::kStageEscape;
  const std::string first = TempFile("first");
  const std::string again = TempFile("again");
  ASSERT_TRUE(Save(*mission, first));

  // Made by its number through the factory, without StartMission. What the loaded mission knows
  // therefore comes from the record or is set up after the load.
  auto* loaded = static_cast<EMissionKalen03*>(CreateMission(EMissionKalen03::kMissionNumber));
  ASSERT_NE(loaded, nullptr);
  ASSERT_TRUE(Load(*loaded, first));
  const EMissionKalen03::State& l = loaded->GetState();
  EXPECT_EQ(l.convoy.size(), 1u);
  // The index is the bomb's number less one, and -1 marks a bomb that the scene does not have.
  EXPECT_NE(l.bombs[2], -1);
  ASSERT_EQ(l.extremists.size(), 2u);
  for (const EMissionKalen03::ExtremistRecord& extremist : l.extremists) EXPECT_FALSE(extremist.reachedPathEnd);
  EXPECT_FLOAT_EQ(l.extremists[1].timer, 2.5f);
  ASSERT_EQ(l.savedRates.size(), 1u);
  EXPECT_FLOAT_EQ(l.savedRates[0].rate, 1.25f);
  EXPECT_TRUE(l.hints[EMissionKalen03::kHint17]);
  EXPECT_FALSE(l.hint20Pending) << "not stored";
  EXPECT_TRUE(l.failTransports);
  EXPECT_EQ(l.progress, 60);
  EXPECT_FLOAT_EQ(l.countdown, 321.5f);
  EXPECT_EQ(l.blockedConvoyPosition, 3);
  EXPECT_STREQ(l.flights[EMissionKalen03::kFlightBomb].path.GetText(), "bomb03");
  EXPECT_EQ(l.stage, EMissionKalen03::kStageEscape);
  EXPECT_EQ(loaded->GetSupplyHint(22).ToNarrow(), BLString("M03_tvkalen_hint_nachschub_02")) << "set after a load";
  // Saving the loaded mission again compares the whole record at once. A stored field that has no
  // check of its own above would still show up as a difference in the bytes.
  ASSERT_TRUE(Save(*loaded, again));
  EXPECT_EQ(testsupport::ReadBytes(first), testsupport::ReadBytes(again));

  // A cut record fails and leaves the mission as it was.
  const std::string bytes = testsupport::ReadBytes(first);
  const std::string cut = TempFile("cut");
  {
    // Opened in its own block and closed before the load, so the shortened bytes are on the disk
    // when the mission reads them.
    std::FILE* file = std::fopen(cut.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // Six bytes are missing at the end, so reading gets through most of the record before it
    // fails. That is the hard case for leaving the mission untouched.
    std::fwrite(bytes.data(), 1, bytes.size() - 6, file);
    std::fclose(file);
  }
  // The file holds 60. If a failed load had already written its values into the mission, the 80
  // would be gone.
  loaded->GetState().progress = 80;
  EXPECT_FALSE(Load(*loaded, cut));
  EXPECT_EQ(loaded->GetState().progress, 80);
  EXPECT_EQ(loaded->GetState().extremists.size(), 2u);
}

}  // namespace

namespace {

// Every text the mission names is in the shipped string tables, once, and the game loads the
// mission's table.
TEST(Kalen03Data, EveryTextIdOfTheMissionIsInTheShippedStringTables) {
  const std::string list = testsupport::ReadBytes(std::string(ZUN_SOURCE_DIR) + "/media/Tables/metastrings.xml");
  EXPECT_NE(list.find("<file name=\"mod:Specs/Strings/missionzkq_03.xml\" />"), std::string::npos)
      << "the strings list names the mission's table";
  // The three tables are joined into one text, so an id that stands in two different tables counts
  // as a duplicate just like one that stands twice in the same table.
  const std::string strings =
      testsupport::ReadBytes(std::string(ZUN_SOURCE_DIR) + "/media/Tables/Strings/missionzkq_03.xml") +
      testsupport::ReadBytes(std::string(ZUN_SOURCE_DIR) + "/media/Tables/Strings/campaign.xml") +
      testsupport::ReadBytes(std::string(ZUN_SOURCE_DIR) + "/media/Tables/Strings/missions_common.xml");
  std::vector<std::string> ids = {"ID_18",
                                  "M18_TIPS",
                                  EMissionKalen03::kObjective01,
                                  EMissionKalen03::kObjective02,
                                  EMissionKalen03::kObjective03,
                                  EMissionKalen03::kObjective05,
                                  EMissionKalen03::kObjective06,
                                  "HINT_M11_SUPPLY_06",
                                  "M03_tvkalen_hint_nachschub_04",
                                  "M03_tvkalen_hint_nachschub_05",
                                  "M03_tvkalen_superv_obj01",
                                  "M03_tvkalen_superv_obj02",
                                  "M03_tvkalen_superv_obj03",
                                  "M03_tvkalen_superv_obj03b",
                                  "M03_tvkalen_superv_obj03c",
                                  "M03_tvkalen_superv_end01",
                                  "M03_tvkalen_superv_end02"};
  for (int i = 0; i <= 20; ++i) {
    // There is no hint with this number. The numbering goes from 12 straight to 14.
    if (i == 13) continue;
    char id[32];
    std::snprintf(id, sizeof(id), "M03_tvkalen_hint%02d", i);
    ids.emplace_back(id);
  }
  for (const EMissionKalen03::SupplyRow& row : EMissionKalen03::kSupplyRows) ids.emplace_back(row.hint);
  // Not started, and no scene is needed: the two texts below depend on the fail reason alone.
  RecordingKalen03 mission;
  // Asking the mission itself keeps the list in step with its texts. Ids that several reasons
  // share are simply looked up more than once.
  for (int32_t reason = 1; reason <= 10; ++reason) {
    mission.GetState().failReason = reason;
    ids.emplace_back(mission.GetFailReasonText().ToNarrow().GetText());
    ids.emplace_back(mission.GetSupervisorFailText().ToNarrow().GetText());
  }
  for (const std::string& id : ids) {
    // The closing quote belongs to the search text. Without it the id ending in "obj03" would also
    // be found in "obj03b" and "obj03c" and be reported as a duplicate.
    const std::string entry = "<string name=\"" + id + "\">";
    const size_t first = strings.find(entry);
    // EXPECT and not ASSERT, so one run names all the missing ids and not just the first.
    EXPECT_NE(first, std::string::npos) << id;
    if (first != std::string::npos) {
      EXPECT_EQ(strings.find(entry, first + 1), std::string::npos) << id << " twice";
    }
  }
}

// A vehicle on a map path drives to the path's first point before it follows the path. The convoy
// must stand behind that point: with the point ahead of the whole convoy's far end, every vehicle
// drove backwards into the one behind it, the convoy jammed, and the lead vehicle never reached the
// trigger of the rocket scene.
TEST(Kalen03Data, TheConvoyStandsBehindItsRoadsStartAndDrivesOntoIt) {
  const std::string map =
      testsupport::ReadBytes(std::string(ZUN_SOURCE_DIR) + "/tools/maps/missions/missionzkq_03.xml");
  const auto attribute = [](const std::string& text, const std::string& name) {
    // The leading space ties the key to the start of an attribute's name. A search for x=" alone
    // would also hit any longer name that ends in x. An attribute that is missing gives an empty
    // string.
    const std::string key = " " + name + "=\"";
    const size_t at = text.find(key);
    if (at == std::string::npos) return std::string();
    const size_t from = at + key.size();
    return text.substr(from, text.find('"', from) - from);
  };
  const size_t path = map.find("name=\"konvoi_road\"");
  ASSERT_NE(path, std::string::npos);
  // Cut off at the end of this actor, so points of later paths in the map cannot get into the
  // road.
  const std::string points = map.substr(path, map.find("</Actor>", path) - path);
  std::vector<std::pair<double, double>> road;
  for (size_t at = points.find("<Point "); at != std::string::npos; at = points.find("<Point ", at + 1)) {
    const std::string point = points.substr(at, points.find('>', at) - at);
    // std::stod throws on an empty string, so a point without one of its coordinates ends the test
    // as a failure and is not read as 0.
    road.emplace_back(std::stod(attribute(point, "x")), std::stod(attribute(point, "y")));
  }
  ASSERT_GE(road.size(), 2u);
  // The direction of the road at its start, taken from the first two points. This is why at least
  // two are required.
  const double dx = road[1].first - road[0].first;
  const double dy = road[1].second - road[0].second;
  int vehicles = 0;
  for (size_t at = map.find("<Object "); at != std::string::npos; at = map.find("<Object ", at + 1)) {
    const std::string line = map.substr(at, map.find('>', at) - at);
    if (attribute(line, "path") != "konvoi_road") continue;
    ++vehicles;
    // The dot product of the vehicle's offset from the first point with the road's direction. Only
    // the sign matters, so nothing is normalised. With a road from (0, 0) to (10, 0), a vehicle at
    // (-5, 3) gives -50 and stands behind the start, one at (2, 0) gives 20 and stands past it.
    const double ahead = (std::stod(attribute(line, "x")) - road[0].first) * dx +
                         (std::stod(attribute(line, "y")) - road[0].second) * dy;
    EXPECT_LE(ahead, 0.0) << attribute(line, "name") << " stands past the road's first point";
  }
  // Guards the loop above. If the path were renamed in the map's objects, no vehicle would match
  // and the test would pass without having checked anything.
  EXPECT_EQ(vehicles, 6);
}

}  // namespace
