// The second campaign mission (number 2) on a small town built in code: its tuning with and
// without its file, the binding table (a name on several rows, the roof persons' houses, the
// hidden victims, names the map lacks), the vehicles' and firefighters' removed commands, the
// objectives' counts and messages, the failure reasons (a count stepping past 0 included), the
// result texts, the command rules and the save record with its roof and ill lists; then the
// rescue incidents: the cat, the roof persons (their houses found by a stand-in physics trace),
// the hanging persons, the evacuation houses, the illness and the reinforcements.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "audio/music.h"
#include "baselib/archive.h"
#include "baselib/cvar.h"
#include "baselib/devices.h"
#include "baselib/filesystem.h"
#include "baselib/rand15.h"
#include "engine/render/model_entity.h"
#include "game/actions/action.h"
#include "game/actions/small_actions.h"
#include "game/actors/path.h"
#include "game/actors/spawn_point.h"
#include "game/actors/virtual_object.h"
#include "game/commands/command.h"
#include "game/missions/mission_achievements.h"
#include "game/mission_scripts/mission02.h"
#include "game/mission_scripts/mission_scripts.h"
#include "game/missions/mission_factory.h"
#include "game/objects/fire_object.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/objects/generic_object_flags.h"
#include "game/objects/person_prototype.h"
#include "game/objects/vehicle_prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_seams.h"
#include "game/session/game.h"
#include "game/vehicles/vehicle.h"
#include "tests/game/missions/mission_script_fixture.h"
#include "tests/support/temp_tree.h"

namespace {

using missiontest::MissionFixture;
using missiontest::MissionScriptFixture;

// Records the supervisor's hints and messages.
class Mission02Host final : public SessionHost {
 public:
  double GetTimerSeconds() const override { return 10.0; }
  void PlaySupervisorHint(const BLWString& textId, const BLWString& voiceFile) override {
    (void)voiceFile;
    hints.push_back(textId.ToNarrow().GetText());
  }
  std::vector<std::string> hints;
};

// The mission with its timer expiries recorded.
class TimedMission02 final : public EMission02 {
 public:
  void OnTimer(const char* name, float seconds) override {
    (void)seconds;
    fired.emplace_back(name);
  }
  std::vector<std::string> fired;
};

// The mission with the times of the cat's meows recorded.
class MeowingMission02 final : public EMission02 {
 public:
  std::vector<eng::Vec3> meows;

 protected:
  void PlayMeow(const eng::Vec3& position) override { meows.push_back(position); }
};

// The physics trace's stand-in: every body whose square (x0, y0)..(x1, y1) holds the trace's
// start, in the order added (nearest first).
class SquareTraceWorld final : public SceneWorld {
 public:
  struct Body {
    const eng::Entity* entity;
    float x0, y0, x1, y1;
  };
  size_t TracePhysicsEntities(const eng::Vec3& start, const eng::Vec3& end,
                              std::vector<const eng::Entity*>& entities) override {
    (void)end;
    entities.clear();
    for (const Body& body : bodies)
      if (start.x >= body.x0 && start.x <= body.x1 && start.y >= body.y0 && start.y <= body.y1)
        entities.push_back(body.entity);
    return entities.size();
  }
  std::vector<Body> bodies;
};

class Mission02Test : public MissionScriptFixture {
 protected:
  void SetUp() override {
    MissionFixture::SetUp();
    SetSessionHost(&host);
    SpawnPoint::RegisterClass();
    SetUpScripts({"Extinguish", "Cool", "Heal", "UseRoadBlock", "GetFirehose", "Evacuate", "UseJumppad"});
  }
  void TearDown() override {
    SetSceneWorld(nullptr);
    SetMissionAchievements(nullptr);
    for (EGenericObject* object : traced) object->mEntity = nullptr;
    TearDownScripts(EMission02::kMissionNumber);
    MissionFixture::TearDown();
  }

  EPerson* AddInjured(const char* name) {
    EPerson* person = AddPerson(name, PRT_CIVILIAN);
    person->mInjuryState = 1;
    return person;
  }

  // The town: one vehicle of each counted type (the turntable ladder type 6 among them) but
  // those left out, one unit of each role, two persons injured before the start and the two
  // hidden victims, the roof persons, the "ill" persons (one already biologically contaminated)
  // and the houses and objects of the binding table's examples.
  void BuildTown(std::initializer_list<int32_t> leaveOut = {}) {
    for (int32_t type : EMission02::kVehicleTypes) {
      if (std::find(leaveOut.begin(), leaveOut.end(), type) != leaveOut.end()) continue;
      EVehicle* vehicle = AddVehicle(("vehicle" + std::to_string(type)).c_str(), type);
      vehicle->AddCommand("Extinguish", true);
      vehicle->AddCommand("Cool", true);
      if (type == EMission02::kTurntableLadderType) ladder = vehicle;
    }
    doctor = AddPerson("doc", PRT_SQUAD);
    doctor->GetRole()->mIsDoctor = true;
    doctor->AddCommand("Heal", true);
    paramedic = AddPerson("para", PRT_SQUAD);
    paramedic->GetRole()->mIsParamedic = true;
    policeman = AddPerson("cop", PRT_SQUAD);
    policeman->AddCommand("UseRoadBlock", true);
    firefighter = AddPerson("ff", PRT_SQUAD);
    firefighter->AddCommand("Extinguish", true);
    firefighter->AddCommand("Cool", true);
    AddInjured("passer-by 1");
    AddInjured("passer-by 2");
    victim1 = AddInjured("S2_08_Victim01");
    victim2 = AddInjured("s2_victim02");
    roof1 = AddPerson("06_persononroof01", PRT_CIVILIAN);
    roof2 = AddPerson("06_persononroof02", PRT_CIVILIAN);
    ill = AddPerson("ill", PRT_CIVILIAN);
    ill->mContaminated[2] = true;
    AddPerson("ILL", PRT_CIVILIAN);
    cat = AddPerson("02_cat", 5);
    hanging = AddPerson("09_hangingperson01", PRT_CIVILIAN);
    building04 = AddUnit(AK_OPEN_HOUSE, "04_building", 0, 0);
    AddUnit(AK_OPEN_HOUSE, "09_oh01_dlkandjumppad", 40, 0);
    roofHouse1 = AddUnit(AK_HOUSE, "Sparks09b_House", 100, 0);
    roofHouse2 = AddUnit(AK_HOUSE, "sparks01b_house", 200, 0);
    evac1 = AddUnit(AK_HOUSE, "evak01", 300, 0);
    evac2 = AddUnit(AK_HOUSE, "sparks04a_evak02", 400, 0);
    otherHouse = AddUnit(AK_HOUSE, "maxlib", 500, 0);
    before = AddUnit(AK_HOUSE, "s1_08_before", 600, 0);
    after = AddUnit(AK_HOUSE, "s2_08_after", 700, 0);
    sceneOne = AddUnit(AK_OBJECT, "s1", 800, 0);
    sceneTwo = AddUnit(AK_OBJECT, "s2", 900, 0);
    block = AddUnit(AK_OBJECT, "s2_08_block02", 1000, 0);
    Actor* spawn = scene_->CreateSpawnPoint();
    spawn->SetName(BLString("convoy01").ToWide());
    spawnId = spawn->GetId();
    Actor* barricade = scene_->CreateVirtualObject();
    barricade->SetName(BLString("s2_08_tobarricade").ToWide());
    barricadeId = barricade->GetId();
  }

  EMission02* Start() {
    auto* mission = static_cast<EMission02*>(CreateMission(EMission02::kMissionNumber));
    EXPECT_NE(mission, nullptr);
    if (mission != nullptr) {
      mission->StartMission();
      mission->OnGameStarted();
    }
    return mission;
  }

  std::vector<std::string> TakeHints() {
    std::vector<std::string> hints;
    hints.swap(host.hints);
    return hints;
  }

  // The incidents' places beside the town: the cat's house and tree, the second rescue point and
  // hanging person, the other evacuation houses with their spawn points, the bank.
  void BuildIncidents() {
    catHouse = AddUnit(AK_OPEN_HOUSE, "02_op_dlkonly", -1000, 0);
    tree = AddUnit(AK_OBJECT, "02_tree", -1100, 0);
    rescuePoint1 = dynamic_cast<EGenericObject*>(scene_->FindObjectByName("09_oh01_dlkandjumppad"));
    AddUnit(AK_OPEN_HOUSE, "09_oh02_dlkandjumppad", 60, 0);
    hanging2 = AddPerson("09_hangingperson02", PRT_CIVILIAN);
    AddUnit(AK_HOUSE, "evak03", 1100, 0);
    AddUnit(AK_HOUSE, "evak05", 1200, 0);
    bank = AddUnit(AK_OPEN_HOUSE, "bank", 1300, 0);
    for (const char* name : {"evak01_spawn", "evak02_spawn", "evak03_spawn", "evak05_spawn"}) {
      auto* spawn = static_cast<SpawnPoint*>(scene_->CreateSpawnPoint());
      spawn->SetName(BLString(name).ToWide());
      spawn->mActive = false;
      evacSpawns.push_back(spawn);
    }
    SetSceneWorld(&world);
    SetMissionAchievements(&achievements);
  }
  // A body of the object for the trace, over its 20-unit square.
  void Trace(EGenericObject* object, float x, float y) {
    entities.push_back(std::make_unique<eng::ModelEntity>());
    object->mEntity = entities.back().get();
    traced.push_back(object);
    world.bodies.push_back({object->mEntity, x - 10.0f, y - 10.0f, x + 10.0f, y + 10.0f});
  }
  // A mission of the class (the session owns it), started as the campaign starts it.
  template <class Mission>
  Mission* StartAs() {
    auto* mission = new Mission();
    mission->StartMission();
    mission->OnGameStarted();
    return mission;
  }
  static std::vector<std::string> Queue(const EGenericObject& object) {
    std::vector<std::string> names;
    const EActionList& list = const_cast<EGenericObject&>(object).GetActionList();
    for (int i = 0; i < list.GetCount(); ++i) names.emplace_back(list.GetAt(i)->GetName());
    return names;
  }
  static EActionInfo Info(EGenericObject* owner, EGenericObject* target) {
    EActionInfo info;
    info.owner = owner;
    info.SetObject(1, target);
    return info;
  }
  // A hidden vehicle of the type waiting to be sent in as a reinforcement.
  EVehicle* AddWaiting(int32_t type) {
    EVehicle* vehicle = AddVehicle(("waiting" + std::to_string(type)).c_str(), type);
    vehicle->mNoAutoDeploy = true;
    vehicle->Hide();
    return vehicle;
  }
  static bool Dispatched(const EVehicle& vehicle) {
    return const_cast<EVehicle&>(vehicle).GetActionList().GetCount() > 0;
  }
  size_t Count(const std::string& hint) const { return std::count(host.hints.begin(), host.hints.end(), hint); }

  Mission02Host host;
  SquareTraceWorld world;
  missiontest::RecordingAchievements achievements;
  std::vector<std::unique_ptr<eng::ModelEntity>> entities;
  std::vector<EGenericObject*> traced;
  EGenericObject* catHouse = nullptr;
  EGenericObject* tree = nullptr;
  EGenericObject* rescuePoint1 = nullptr;
  EGenericObject* bank = nullptr;
  EPerson* hanging2 = nullptr;
  std::vector<SpawnPoint*> evacSpawns;
  EVehicle* ladder = nullptr;
  EPerson* doctor = nullptr;
  EPerson* paramedic = nullptr;
  EPerson* policeman = nullptr;
  EPerson* firefighter = nullptr;
  EPerson* victim1 = nullptr;
  EPerson* victim2 = nullptr;
  EPerson* roof1 = nullptr;
  EPerson* roof2 = nullptr;
  EPerson* ill = nullptr;
  EPerson* cat = nullptr;
  EPerson* hanging = nullptr;
  EGenericObject* building04 = nullptr;
  EGenericObject* roofHouse1 = nullptr;
  EGenericObject* roofHouse2 = nullptr;
  EGenericObject* evac1 = nullptr;
  EGenericObject* evac2 = nullptr;
  EGenericObject* otherHouse = nullptr;
  EGenericObject* before = nullptr;
  EGenericObject* after = nullptr;
  EGenericObject* sceneOne = nullptr;
  EGenericObject* sceneTwo = nullptr;
  EGenericObject* block = nullptr;
  int32_t spawnId = -1;
  int32_t barricadeId = -1;
};

// --- Tuning and set-up -------------------------------------------------------------------------

TEST_F(Mission02Test, WithoutItsFileTheDefaultsStayAndAFileLackingAKeyFiresItsTimerAtOnce) {
  BuildTown();
  {
    EMission02* mission = Start();
    ASSERT_NE(mission, nullptr);
    const EMission02::State& s = mission->GetState();
    EXPECT_FLOAT_EQ(s.hintTimes[0], 30.0f);
    EXPECT_EQ(s.civilianDeathLimit, 5);
    EXPECT_EQ(s.squadDeathLimit, 4);
    EXPECT_FLOAT_EQ(s.illLifeDrain, 2.0f);
    EXPECT_EQ(s.supplyCounts[9], 1);
    for (const char* timer : {"Timer_Hint03", "Timer_Hint09", "Timer_Hint14", "Timer_Hint24", "Timer_CatMeowsTimer",
                              "Timer_PersonBecomeIllTimer"})
      EXPECT_TRUE(mission->GetTimers().IsRunning(timer)) << timer;
    EXPECT_EQ(s.cutscenePhase, EMission02::kSceneIntro) << "the intro flight runs";
    EXPECT_EQ(scene_->GetTimeOfDay().hour, 11);
    EXPECT_EQ(scene_->GetTimeSpeed(), 12);
  }
  const testsupport::fs::path folder = testsupport::MakeTempFolder("zun-mission02");
  ASSERT_FALSE(folder.empty());
  const testsupport::fs::path data = folder / "data";
  testsupport::WriteBytes(data / "specs" / "missions" / "mission02.xml",
                          "<missioninfo><Hint09Time value=\"90\"/><Hint14Time value=\"75\"/>"
                          "<Hint24Time value=\"90\"/><CatMeowsTimeInterval value=\"50\"/>"
                          "<MinContaminationTime value=\"30\"/><MaxDeadCivilianToMissionFail value=\"7\"/>"
                          "<IllPersonContaminationLifeDrain value=\"-3\"/></missioninfo>");
  FSDeviceBase base;
  ASSERT_TRUE(BLFileSystem::Mount(u"base:", testsupport::U16(data.string() + "/").c_str()));
  // The session owns the mission it is told of.
  auto* mission = new TimedMission02();
  mission->StartMission();
  EXPECT_FLOAT_EQ(mission->GetState().hintTimes[0], 0.0f) << "a missing key stores 0";
  EXPECT_EQ(mission->GetState().civilianDeathLimit, 7);
  EXPECT_EQ(mission->GetState().squadDeathLimit, 0);
  EXPECT_FLOAT_EQ(ill->mContamLifeDrain, 0.0f) << "the ill persons' life drain is at least 0";
  ENamedTimers& timers = mission->GetTimers();
  EXPECT_FLOAT_EQ(timers.AddTime("Timer_Hint03", 0.0f), 0.0f);
  EXPECT_FLOAT_EQ(timers.AddTime("Timer_Hint09", 0.0f), 90.0f);
  // The intro flight holds the timers; once they run again (the cut-scene's end resumes them),
  // the hint without a time fires at the first step.
  timers.Update(*mission, 1);
  EXPECT_TRUE(mission->fired.empty());
  for (const char* timer : {"Timer_Hint03", "Timer_Hint09", "Timer_Hint14", "Timer_Hint24", "Timer_CatMeowsTimer",
                            "Timer_PersonBecomeIllTimer"})
    EXPECT_TRUE(timers.Resume(timer)) << timer;
  timers.Update(*mission, 1);
  EXPECT_EQ(mission->fired, std::vector<std::string>{"Timer_Hint03"});
  testsupport::RemoveTree(folder);
}

TEST_F(Mission02Test, TheBindingTableBindsEveryRowOfANameAndDoesItsStartSteps) {
  BuildTown();
  EMission02* mission = Start();
  ASSERT_NE(mission, nullptr);
  const EMission02::State& s = mission->GetState();
  // A name on several rows binds every one; names compare ignoring case.
  EXPECT_EQ(s.bound[EMission02::kRoofHouse1], roofHouse1->GetId());
  EXPECT_EQ(s.bound[EMission02::kSparksTarget09], roofHouse1->GetId());
  EXPECT_EQ(s.bound[EMission02::kRoofHouse2], roofHouse2->GetId());
  EXPECT_EQ(s.bound[EMission02::kSparksTarget01], roofHouse2->GetId());
  EXPECT_EQ(s.bound[EMission02::kEvacHouse2], evac2->GetId());
  EXPECT_EQ(s.bound[EMission02::kSparksSource04], evac2->GetId());
  EXPECT_EQ(s.bound[EMission02::kExplodingBefore], before->GetId());
  EXPECT_EQ(s.bound[EMission02::kIllnessStopHouse], before->GetId());
  EXPECT_EQ(s.bound[EMission02::kConvoySpawn], spawnId);
  EXPECT_EQ(s.bound[EMission02::kBarricade], barricadeId);
  EXPECT_EQ(s.bound[EMission02::kCat], cat->GetId());
  EXPECT_EQ(s.bound[EMission02::kStation1], -1) << "a name the map lacks stays unbound";
  // The roof persons get their houses from the roof houses.
  ASSERT_EQ(s.roofPersons.size(), 2u);
  EXPECT_EQ(s.roofPersons[0].personId, roof1->GetId());
  EXPECT_EQ(s.roofPersons[0].houseId, roofHouse1->GetId());
  EXPECT_EQ(s.roofPersons[1].personId, roof2->GetId());
  EXPECT_EQ(s.roofPersons[1].houseId, roofHouse2->GetId());
  // The victims are hidden and come off the injured at the start.
  EXPECT_EQ(s.victims[0], victim1->GetId());
  EXPECT_EQ(s.victims[1], victim2->GetId());
  EXPECT_TRUE(victim1->IsHidden());
  EXPECT_EQ(s.injuredAtStart, 2);
  EXPECT_TRUE(hanging->IsHidden());
  EXPECT_NE(hanging->GetFlags() & OF_BLOCKED, 0u);
  EXPECT_TRUE(cat->IsCurrentAction("EActionNOP")) << "the cat waits in its tree";
  EXPECT_TRUE(after->IsHidden());
  EXPECT_FALSE(before->IsHidden());
  EXPECT_EQ(s.sceneOne, std::vector<int32_t>{sceneOne->GetId()});
  EXPECT_EQ(s.sceneTwo, (std::vector<int32_t>{sceneTwo->GetId(), block->GetId()}));
  EXPECT_FALSE(sceneOne->IsHidden());
  EXPECT_TRUE(sceneTwo->IsHidden());
  EXPECT_TRUE(block->IsHidden());
  // The ladder is bound by its first action, not at the start.
  for (int32_t id : s.bound) EXPECT_NE(id, ladder->GetId());
  // Counts of roles, vehicles, the contaminated and the ill.
  for (int32_t able : s.ableCounts) EXPECT_EQ(able, 1);
  for (int32_t count : s.vehicleCounts) EXPECT_EQ(count, 1);
  EXPECT_EQ(s.contaminatedKnown, 1);
  ASSERT_EQ(s.illPersons.size(), 2u);
  EXPECT_EQ(s.illPersons[0].personId, ill->GetId());
  EXPECT_TRUE(s.illPersons[0].infected);
  EXPECT_FALSE(s.illPersons[1].infected);
  EXPECT_FLOAT_EQ(ill->mContamLifeDrain, 2.0f);
}

TEST_F(Mission02Test, FireVehiclesLoseExtinguishAndCoolAndFirefightersLoseCool) {
  BuildTown();
  EMission02* mission = Start();
  ASSERT_NE(mission, nullptr);
  for (auto* node = scene_->mVehicles.First(); node != nullptr; node = scene_->mVehicles.Next(node)) {
    const EVehicle* vehicle = ToVehicle(node->mValue);
    const int32_t type = vehicle->GetFunctionType();
    const bool fireVehicle = type == 6 || type == 7 || type == 8;
    EXPECT_EQ(vehicle->HasCommand("Extinguish"), !fireVehicle) << type;
    EXPECT_EQ(vehicle->HasCommand("Cool"), !fireVehicle) << type;
  }
  EXPECT_FALSE(firefighter->HasCommand("Cool"));
  EXPECT_TRUE(firefighter->HasCommand("Extinguish"));
  EPerson* crew = AddPerson("new crew", PRT_SQUAD);
  crew->AddCommand("Extinguish", true);
  crew->AddCommand("Cool", true);
  EPerson* medic = AddPerson("new medic", PRT_SQUAD);
  medic->AddCommand("Cool", true);
  mission->OnVehicleCrewCreated(crew, ladder);
  mission->OnVehicleCrewCreated(medic, ladder);
  EXPECT_FALSE(crew->HasCommand("Cool"));
  EXPECT_TRUE(medic->HasCommand("Cool")) << "only firefighters lose it";
}

// --- Objectives ---------------------------------------------------------------------------------

TEST_F(Mission02Test, ObjectiveTwoCountsInjuriesBeforeAndDuringPlayAndFollowsTheInjured) {
  BuildTown();
  EMission02* mission = Start();
  ASSERT_NE(mission, nullptr);
  const EObjective* objective = mission->GetObjectives().Find(EMission02::kObjective02);
  ASSERT_NE(objective, nullptr);
  ASSERT_NE(mission->GetObjectives().Find(EMission02::kObjective01), nullptr);
  ASSERT_NE(mission->GetObjectives().Find(EMission02::kObjective03), nullptr);
  struct Row {
    int32_t injuries;
    int32_t injured;
    int32_t current;
    int32_t target;
    bool solved;
  };
  // Two injured at the start (the hidden victims not counted) and the injuries of play.
  for (const Row& row : {Row{0, 2, 0, 2, false}, Row{1, 3, 0, 3, false}, Row{1, 0, 3, 3, true},
                         Row{2, 1, 3, 4, false}, Row{2, 5, 0, 4, false}}) {
    mission->SetCounter("Person injuries", row.injuries);
    mission->SetCounter("Injured Persons", row.injured);
    mission->UpdateObjectives();
    EXPECT_EQ(objective->current, row.current) << row.injuries << " " << row.injured;
    EXPECT_EQ(objective->target, row.target) << row.injuries << " " << row.injured;
    EXPECT_EQ(objective->solved, row.solved) << row.injuries << " " << row.injured;
  }
}

TEST_F(Mission02Test, ObjectiveOneSkipsOneUpdateAfterAChangeAndObjectiveThreeWaitsForTheLibraries) {
  BuildTown();
  EMission02* mission = Start();
  ASSERT_NE(mission, nullptr);
  const EObjective* first = mission->GetObjectives().Find(EMission02::kObjective01);
  const EObjective* third = mission->GetObjectives().Find(EMission02::kObjective03);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(third, nullptr);
  mission->SetCounter("Contaminated Persons", 1);
  mission->UpdateObjectives();
  EXPECT_FALSE(first->solved);
  EXPECT_EQ(first->target, 1);
  EXPECT_EQ(first->current, 0);
  mission->SetCounter("Contaminated Persons", 0);
  mission->GetState().contaminationChanged = true;
  mission->UpdateObjectives();
  EXPECT_FALSE(first->solved) << "the update after a change is skipped";
  EXPECT_FALSE(mission->GetState().contaminationChanged);
  mission->UpdateObjectives();
  EXPECT_TRUE(first->solved);
  EXPECT_EQ(first->current, 1);
  mission->SetCounter("Contaminated Persons", 1);
  mission->UpdateObjectives();
  EXPECT_FALSE(first->solved) << "a new contamination opens it again";

  EXPECT_FALSE(third->solved);
  mission->GetState().incidentFlags[EMission02::kLibraryOnFire] = true;
  mission->UpdateObjectives();
  EXPECT_TRUE(third->solved);
}

// --- Failure and result ---------------------------------------------------------------------------

TEST_F(Mission02Test, TooManyLossesFailWithTheirReasonAndACountPastZeroFailsToo) {
  struct Row {
    const char* label;
    const char* counter;
    int32_t value;
    int vehicleSlot;
    int ableSlot;
    int32_t result;
    int32_t reason;
  };
  const Row rows[] = {
      {"four civilian deaths", "Civil deaths", 4, -1, -1, 0, 0},
      {"the fifth", "Civil deaths", 5, -1, -1, 2, EMission02::kFailDeaths},
      {"three squad deaths", "Squad deaths", 3, -1, -1, 0, 0},
      {"four squad deaths", "Squad deaths", 4, -1, -1, 2, EMission02::kFailDeaths},
      {"a vehicle count from 1 to -1 in one tick", nullptr, 0, 7, -1, 2, EMission02::kFailVehicles},
      {"the last ambulance wrecked", nullptr, 0, 1, -1, 2, EMission02::kFailVehicles},
      {"the last doctor injured", nullptr, 0, -1, 0, 2, EMission02::kFailUnits},
      {"two firefighters injured from 1", nullptr, 0, -1, 3, 2, EMission02::kFailUnits},
  };
  BuildTown();
  for (const Row& row : rows) {
    EMission02* mission = Start();
    ASSERT_NE(mission, nullptr);
    if (row.counter != nullptr) mission->SetCounter(row.counter, row.value);
    EMission02::State& s = mission->GetState();
    if (row.vehicleSlot == 7) s.vehicleCounts[7] = -1;
    if (row.vehicleSlot == 1) s.vehicleCounts[1] = 0;
    if (row.ableSlot == 0) s.ableCounts[0] = 0;
    if (row.ableSlot == 3) s.ableCounts[3] = -1;
    EXPECT_EQ(mission->UpdateObjectives(), row.result) << row.label;
    EXPECT_EQ(s.failureReason, row.reason) << row.label;
  }
}

TEST_F(Mission02Test, AMapWithoutAHeavyRecoveryVehicleFailsAtTheFirstUpdate) {
  BuildTown({102});
  EMission02* mission = Start();
  ASSERT_NE(mission, nullptr);
  EXPECT_EQ(mission->UpdateObjectives(), 2);
  EXPECT_EQ(mission->GetState().failureReason, EMission02::kFailVehicles);
  EXPECT_EQ(mission->GetFailReasonText().ToNarrow(), BLString("TOO_MANY_SQUAD_VEHICLES_DESTROYED"));
  EXPECT_EQ(mission->GetSupervisorFailText().ToNarrow(), BLString("SUPERV_M02_FAIL02"));
}

TEST_F(Mission02Test, TheResultTextsFollowTheReasonTheDeathsAndTheRating) {
  BuildTown();
  EMission02* mission = Start();
  ASSERT_NE(mission, nullptr);
  struct Reason {
    int32_t reason;
    const char* failText;
    const char* supervisorText;
  };
  for (const Reason& row : {Reason{0, "UNKNOWN", "UNKNOWN"}, Reason{1, "TOO_MANY_UNITS_INJURED", "SUPERV_M02_FAIL01"},
                            Reason{2, "TOO_MANY_DIED", "SUPERV_M02_FAIL01"},
                            Reason{3, "TOO_MANY_SQUAD_VEHICLES_DESTROYED", "SUPERV_M02_FAIL02"},
                            Reason{4, "UNKNOWN", "UNKNOWN"}}) {
    mission->GetState().failureReason = row.reason;
    EXPECT_EQ(mission->GetFailReasonText().ToNarrow(), BLString(row.failText)) << row.reason;
    EXPECT_EQ(mission->GetSupervisorFailText().ToNarrow(), BLString(row.supervisorText)) << row.reason;
  }
  struct Result {
    int32_t deaths;
    float rating;
    bool comment;
    const char* text;
  };
  for (const Result& row : {Result{3, 1.0f, false, "SUPERV_M02_RES02"}, Result{5, 0.2f, false, "SUPERV_M02_RES02"},
                            Result{2, 0.9f, false, "SUPERV_M02_RES01"}, Result{0, 0.5f, true, nullptr}}) {
    mission->SetCounter("Person deaths", row.deaths);
    const BLString text = mission->GetSupervisorResultText(0, 0, 0, row.rating, 0, 0, 0).ToNarrow();
    if (row.comment) {
      // The general comment of the rating (its wording is drawn from a few).
      EXPECT_NE(text, BLString("SUPERV_M02_RES01"));
      EXPECT_NE(text, BLString("SUPERV_M02_RES02"));
      EXPECT_FALSE(text.IsEmpty());
    } else {
      EXPECT_EQ(text, BLString(row.text)) << row.deaths << " " << row.rating;
    }
  }
  EXPECT_FLOAT_EQ(mission->GetRatingFactor(), 1.0f);
}

// --- Command rules --------------------------------------------------------------------------------

TEST_F(Mission02Test, EvacuateTargetsAnEvacuationHouseOnceAndOnlyBeforeItBurns) {
  BuildTown();
  EMission02* mission = Start();
  ASSERT_NE(mission, nullptr);
  EMission02::State& s = mission->GetState();
  struct Row {
    const char* label;
    EGenericObject* target;
    bool result;
  };
  const auto check = [&](const Row& row) {
    bool result = !row.result;
    EXPECT_TRUE(mission->OverrideCommandCheck(result, row.target)) << row.label;
    EXPECT_EQ(result, row.result) << row.label;
  };
  for (const Row& row : {Row{"evacuation house 1", evac1, true}, Row{"evacuation house 2", evac2, true},
                         Row{"any other house", otherHouse, false}, Row{"no target", nullptr, false}})
    check(row);
  s.incidentFlags[EMission02::kEvacuationOrdered1] = true;
  check({"house 1 twice", evac1, false});
  s.eventFlags[EMission02::kEvacHouseBurning1 + 1] = true;
  check({"house 2 after it caught fire", evac2, false});
}

TEST_F(Mission02Test, TheFirehoseIsNotOfferedJumpPadsAvoidBuilding04AndHealingTheContaminatedIsNoted) {
  BuildTown();
  EMission02* mission = Start();
  ASSERT_NE(mission, nullptr);
  EXPECT_FALSE(mission->IsCommandOffered("getfirehose", firefighter));
  EXPECT_TRUE(mission->IsCommandOffered("Extinguish", firefighter));
  EGenericObject* avoid = AddUnit(AK_OPEN_HOUSE, "AvoidJumpPad", 2000, 0);
  struct Row {
    const char* command;
    EGenericObject* target;
    bool allowed;
  };
  for (const Row& row : {Row{"UseJumppad", building04, false}, Row{"usejumppad", avoid, false},
                         Row{"UseJumppad", evac1, true}, Row{"UseJumppad", nullptr, true},
                         Row{"Evacuate", building04, true}})
    EXPECT_EQ(mission->IsCommandAllowed(row.command, firefighter, row.target), row.allowed) << row.command;
  bool& seen = mission->GetState().flags[EMission02::kHealContaminatedSeen];
  mission->OnAfterCommand("Heal", doctor, victim1);
  EXPECT_FALSE(seen) << "a person who is not contaminated";
  mission->OnAfterCommand("Evacuate", doctor, ill);
  EXPECT_FALSE(seen) << "another command";
  mission->OnAfterCommand("Heal", doctor, ill);
  EXPECT_TRUE(seen);
}

// --- Save data ------------------------------------------------------------------------------------

TEST_F(Mission02Test, ASaveWithRoofAndIllRecordsLoadsAndSavesAgainToIdenticalBytes) {
  BuildTown();
  EMission02* mission = Start();
  ASSERT_NE(mission, nullptr);
  EMission02::State& s = mission->GetState();
  s.incidentFlags[EMission02::kEvacuationOrdered1 + 2] = true;
  s.eventFlags[18] = true;
  s.evacuees[3] = 4;
  s.illLifeDrain = 1.5f;
  s.roofPersons[1].name = BLWString(u"06_persononroof02 \u00e4");
  const testsupport::fs::path folder = testsupport::MakeTempFolder("zun-mission02");
  ASSERT_FALSE(folder.empty());
  const std::string first = (folder / "first").string();
  const std::string again = (folder / "again").string();
  ASSERT_TRUE(Save(*mission, first));
  // The session's next mission takes the place of this one.
  const EMission02::State saved = s;

  auto* loaded = static_cast<EMission02*>(CreateMission(EMission02::kMissionNumber));
  ASSERT_NE(loaded, nullptr);
  ASSERT_TRUE(Load(*loaded, first));
  const EMission02::State& l = loaded->GetState();
  ASSERT_EQ(l.roofPersons.size(), 2u);
  EXPECT_EQ(l.roofPersons[0].houseId, roofHouse1->GetId());
  EXPECT_EQ(l.roofPersons[1].name.ToNarrow(), saved.roofPersons[1].name.ToNarrow());
  ASSERT_EQ(l.illPersons.size(), 2u);
  EXPECT_TRUE(l.illPersons[0].infected);
  EXPECT_EQ(l.sceneTwo.size(), 2u);
  EXPECT_EQ(l.bound[EMission02::kSparksTarget09], roofHouse1->GetId());
  EXPECT_EQ(l.evacuees[3], 4);
  EXPECT_TRUE(l.eventFlags[18]);
  EXPECT_FLOAT_EQ(l.illLifeDrain, 1.5f);
  ASSERT_TRUE(Save(*loaded, again));
  EXPECT_EQ(testsupport::ReadBytes(first), testsupport::ReadBytes(again));

  // A record cut short of its last flags fails and leaves the running mission as it was.
  const std::string bytes = testsupport::ReadBytes(first);
  const std::string cut = (folder / "cut").string();
  {
    std::FILE* file = std::fopen(cut.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size() - 4, file);
    std::fclose(file);
  }
  loaded->GetState().evacuees[3] = 9;
  EXPECT_FALSE(Load(*loaded, cut));
  EXPECT_EQ(loaded->GetState().evacuees[3], 9);
  EXPECT_EQ(loaded->GetState().roofPersons.size(), 2u);
  testsupport::RemoveTree(folder);
}

// --- The cat -----------------------------------------------------------------------------------

TEST_F(Mission02Test, TheCatMeowsWithGrowingGapsAndTheBasketRescueBringsItDownOnce) {
  BuildTown();
  BuildIncidents();
  auto* mission = StartAs<MeowingMission02>();
  ENamedTimers& timers = mission->GetTimers();
  ASSERT_TRUE(timers.Resume(EMission02::kTimerCatMeows));
  std::vector<int> meowSeconds;
  for (int second = 1; second <= 310; ++second) {
    const size_t heard = mission->meows.size();
    timers.Update(*mission, 1000);
    if (mission->meows.size() != heard) meowSeconds.push_back(second);
  }
  EXPECT_EQ(meowSeconds, (std::vector<int>{50, 150, 300})) << "gaps of 50, 100 and 150 seconds";

  // A firefighter entering a turntable ladder's basket binds that ladder; another unit or
  // vehicle does not.
  EVehicle* ambulance = scene_->FindVehicleByName("vehicle24") != nullptr
                            ? ToVehicle(dynamic_cast<EGenericObject*>(scene_->FindVehicleByName("vehicle24")))
                            : nullptr;
  ASSERT_NE(ambulance, nullptr);
  EActionInfo info = Info(doctor, ladder);
  EXPECT_EQ(mission->OnActionStart("EActionEnterBasket", &info), 0);
  info = Info(firefighter, ambulance);
  mission->OnActionStart("EActionEnterBasket", &info);
  EXPECT_EQ(mission->GetLadderId(), -1);
  info = Info(firefighter, ladder);
  EXPECT_EQ(mission->OnActionStart("EActionEnterBasket", &info), 0);
  EXPECT_EQ(mission->GetLadderId(), ladder->GetId());

  // Entering the cat's house from the basket: the rescue steps queue and the entering is done.
  info = Info(firefighter, catHouse);
  EXPECT_EQ(mission->OnActionStart("EActionEnterHouse", &info), 1);
  EXPECT_EQ(Queue(*firefighter),
            (std::vector<std::string>{"EActionWait", "EActionBasketDown", "EActionUnlinkPerson", "EActionTag"}));
  EXPECT_TRUE(mission->GetState().incidentFlags[EMission02::kCatRescued]);
  const eng::Vec3 inTree = cat->mPosition;
  EXPECT_EQ(mission->OnTag(firefighter, EMission02::kTagCatRescued), 1);
  EXPECT_EQ(achievements.unlocked, std::vector<int32_t>{EMission02::kCatAchievement});
  EXPECT_TRUE(cat->GetRole()->IsEscaping());
  EXPECT_FLOAT_EQ(cat->mPosition.x, inTree.x - 50.0f) << "set down beside the ladder's foot";
  mission->OnTag(firefighter, EMission02::kTagCatRescued);
  EXPECT_EQ(achievements.unlocked.size(), 1u) << "the achievement is unlocked once";
  // A rescued cat meows no more.
  const size_t meows = mission->meows.size();
  for (int second = 0; second < 400; ++second) timers.Update(*mission, 1000);
  EXPECT_EQ(mission->meows.size(), meows);
}

TEST_F(Mission02Test, TheTreeCutOrSetAlightLosesTheCatBeforeARescueAndChangesNothingAfter) {
  struct Row {
    const char* label;
    bool rescuedFirst;
    bool byFire;
    bool chainsaw;
    bool cutable;
    bool lost;
  };
  const Row rows[] = {
      {"cut with the chainsaw", false, false, true, true, true},
      {"set alight", false, true, false, false, true},
      {"an axe is no chainsaw", false, false, false, true, false},
      {"a tree that cannot be cut", false, false, true, false, false},
      {"cut after the rescue", true, false, true, true, false},
      {"alight after the rescue", true, true, false, false, false},
  };
  BuildTown();
  BuildIncidents();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // The cat back in its tree for a new mission.
    cat->Show();
    cat->ClearFlag(OF_BLOCKED);
    catHouse->mLinkFlag = true;
    EMission02* mission = Start();
    ASSERT_NE(mission, nullptr);
    if (row.rescuedFirst) mission->GetState().incidentFlags[EMission02::kCatRescued] = true;
    if (row.cutable)
      tree->SetFlag(OF_CUTABLE);
    else
      tree->ClearFlag(OF_CUTABLE);
    firefighter->mEquipment = row.chainsaw ? EQUIP_CHAINSAW : EQUIP_JAWS;
    if (row.byFire) {
      EXPECT_TRUE(mission->IsIgnitionAllowed(tree, nullptr));
    } else {
      EActionInfo info = Info(firefighter, tree);
      EXPECT_EQ(mission->OnActionEnd("EActionUseEquipment", &info), 0);
    }
    EXPECT_EQ(mission->GetState().eventFlags[EMission02::kCatLost], row.lost);
    EXPECT_EQ(cat->IsHidden(), row.lost);
    EXPECT_EQ((cat->GetFlags() & OF_BLOCKED) != 0, row.lost);
    EXPECT_EQ(catHouse->mLinkFlag, !row.lost);
  }
}

// --- Roofs, hanging persons and building 04 -----------------------------------------------------

TEST_F(Mission02Test, OnlyPersonsTheTracePutsOnTheBurningRoofAreHurtAndAnExplosionKillsThem) {
  BuildTown();
  BuildIncidents();
  EMission02* mission = Start();
  ASSERT_NE(mission, nullptr);
  EXPECT_EQ(roof1->mJumpState, 1) << "the roof persons wait to jump";
  EXPECT_EQ(roof2->mJumpState, 1);
  // Roof person 1 stands on its house above a street lamp; roof person 2 stands on another
  // house first, its own house under that.
  EGenericObject* lamp = AddUnit(AK_OBJECT, "lamp", 100, 0);
  Trace(lamp, 100, 0);
  Trace(roofHouse1, 100, 0);
  Trace(otherHouse, 200, 0);
  Trace(roofHouse2, 200, 0);
  roof1->mPosition = {100.0f, 0.0f, 900.0f};
  roof2->mPosition = {200.0f, 0.0f, 900.0f};
  EXPECT_TRUE(mission->IsPersonOnHouse(roof1->GetId(), roofHouse1->GetId())) << "objects are passed over";
  EXPECT_FALSE(mission->IsPersonOnHouse(roof2->GetId(), roofHouse2->GetId())) << "the nearest house decides";
  EXPECT_FALSE(mission->IsPersonOnHouse(-5, roofHouse1->GetId()));

  EXPECT_TRUE(mission->IsIgnitionAllowed(roofHouse2, nullptr));
  EXPECT_TRUE(Queue(*roof2).empty());
  BLSeedRand15(7);
  EXPECT_TRUE(mission->IsIgnitionAllowed(roofHouse1, nullptr));
  EXPECT_EQ(Queue(*roof1), (std::vector<std::string>{"EActionWait", "EActionTag"}));
  TakeHints();
  EXPECT_EQ(mission->OnTag(roof1, EMission02::kTagBecomeInjured), 1);
  EXPECT_GE(roof1->GetInjuryState(), 1);
  roof2->mPosition = {100.0f, 0.0f, 900.0f};
  mission->OnTag(roof2, EMission02::kTagBecomeInjured);
  EXPECT_EQ(Count("HINT_M02_15"), 1u) << "the hint of the first roof person hurt, once";

  // An explosion: the uninjured confirmed on the house die.
  roof2->mInjuryState = 0;
  roof2->mPosition = {100.0f, 0.0f, 900.0f};
  EMission02::State& s = mission->GetState();
  for (EMission02::RoofPerson& roof : s.roofPersons) roof.houseId = roofHouse1->GetId();
  roof2->GetActionList().Clear();
  mission->OnObjectExploded(roofHouse1);
  EXPECT_EQ(Queue(*roof2), (std::vector<std::string>{"EActionWait", "EActionTag"}));
  const int32_t civil = mission->GetCounter("Civil deaths");
  const int32_t persons = mission->GetCounter("Person deaths");
  const int32_t id = roof2->GetId();
  EXPECT_EQ(mission->OnTag(roof2, EMission02::kTagBecomeDead), 1);
  EXPECT_LE(roof2->mLife, EPerson::kDeadLife);
  EXPECT_EQ(mission->GetCounter("Civil deaths"), civil + 1);
  EXPECT_EQ(mission->GetCounter("Person deaths"), persons + 1);
  ASSERT_EQ(s.roofPersons.size(), 1u);
  EXPECT_EQ(s.roofPersons[0].personId, roof1->GetId());
  EXPECT_NE(scene_->FindGenericObject(id), nullptr) << "its own action list runs the tag: it stays for the tick";
  scene_->TickObjects();
  EXPECT_EQ(scene_->FindGenericObject(id), nullptr) << "removed from the scene after the tick";
}

TEST_F(Mission02Test, AHangingPersonIsSavedByAJumpPadOrFallsToFreeGroundHurtWithAFifthOfItsLife) {
  BuildTown();
  BuildIncidents();
  EMission02* mission = Start();
  ASSERT_NE(mission, nullptr);
  // Part of the station scene: both hang from the building, locked.
  for (EPerson* person : {hanging, hanging2}) {
    person->Show();
    person->mJumpState = 1;
    person->mLockCount = 1;
  }
  TakeHints();
  EActionInfo info = Info(firefighter, rescuePoint1);
  EXPECT_EQ(mission->OnActionEnd("EActionJumppadBlowup", &info), 0);
  EXPECT_TRUE(mission->GetState().incidentFlags[EMission02::kHangingSaved1]);
  mission->OnTimer("Timer_HangingPerson01Rescue", 30.0f);
  EXPECT_TRUE(TakeHints().empty()) << "person 1 was saved";
  mission->OnTimer("Timer_HangingPerson02Rescue", 30.0f);
  EXPECT_EQ(TakeHints(), std::vector<std::string>{"HINT_M02_21"});

  mission->OnTimer("Timer_HangingPerson01FallDown", 60.0f);
  EXPECT_EQ(hanging->mJumpState, 1) << "a saved person does not fall";
  EXPECT_TRUE(TakeHints().empty());
  mission->OnTimer("Timer_HangingPerson02FallDown", 60.0f);
  EXPECT_EQ(hanging2->mJumpState, 2);
  EXPECT_EQ(hanging2->mLockCount, 0);
  EXPECT_EQ(TakeHints(), std::vector<std::string>{"HINT_M02_22"});
  EXPECT_EQ(Queue(*hanging2), (std::vector<std::string>{"EActionJump", "EActionBecomeInjured"}));
  ASSERT_EQ(hanging2->GetActionList().GetCount(), 2);
  // The jump, then the injury that leaves a fifth of the life.
  hanging2->GetActionList().RemoveCurrent();
  for (int tick = 0; tick < 20 && hanging2->GetInjuryState() < 1; ++tick) scene_->TickObjects();
  EXPECT_GE(hanging2->GetInjuryState(), 1);
  EXPECT_NEAR(hanging2->mLife, 0.2f * hanging2->mMaxLife, 0.01f * hanging2->mMaxLife);

  // A jump the person ends itself releases its lock once.
  hanging->mJumpState = 1;
  hanging->mLockCount = 2;
  info = Info(hanging, nullptr);
  mission->OnActionEnd("EActionJump", &info);
  EXPECT_EQ(hanging->mJumpState, 2);
  EXPECT_EQ(hanging->mLockCount, 1);
  mission->OnActionEnd("EActionJump", &info);
  EXPECT_EQ(hanging->mLockCount, 1) << "jump state 2 has no lock left to release";
}

// --- Evacuation -----------------------------------------------------------------------------------

TEST_F(Mission02Test, EvacueesOfAnOrderedEvacuationEscapeAndThoseOfABurningHouseComeOutHurt) {
  BuildTown();
  BuildIncidents();
  EMission02* mission = Start();
  ASSERT_NE(mission, nullptr);
  EMission02::State& s = mission->GetState();
  ASSERT_EQ(s.personsPerEvacHouse, 0);
  // The actions know the mission by its campaign name: there an evacuation may target a plain
  // house.
  EXPECT_STREQ(mission->GetCampaignMissionName(), "MISSION02");
  TakeHints();
  // Ordered by a vehicle: its queue is cut and the spawn point opens.
  ladder->PushAction<EActionWait>(APM_APPEND, 5.0f);
  ladder->PushAction<EActionWait>(APM_APPEND, 5.0f);
  EActionInfo info = Info(ladder, evac1);
  EXPECT_EQ(mission->OnActionStart("EActionEvacuate", &info), 0);
  EXPECT_TRUE(s.incidentFlags[EMission02::kEvacuationOrdered1]);
  EXPECT_TRUE(evacSpawns[0]->mActive);
  EXPECT_EQ(ladder->GetActionList().GetCount(), 1);
  // With no count per house the mission never switches a spawn point off.
  std::vector<EPerson*> ordered;
  for (int i = 0; i < 3; ++i) {
    EPerson* person = AddPerson("evacuee", PRT_CIVILIAN);
    person->mJumpState = 1;
    mission->OnPersonSpawned(person, u"evak01_escape");
    ordered.push_back(person);
  }
  EXPECT_TRUE(evacSpawns[0]->mActive);
  EXPECT_EQ(s.evacuees[0], 3);
  for (EPerson* person : ordered) {
    EXPECT_TRUE(person->GetRole()->IsEscaping());
    EXPECT_EQ(person->mLockCount, 0);
    EXPECT_EQ(person->mJumpState, 2);
    EXPECT_EQ(person->GetInjuryState(), 0);
  }

  // House 2 burns unordered: its spawn point opens once with its hint, the fourth hint's timer
  // starts once.
  EXPECT_TRUE(mission->IsIgnitionAllowed(evac2, nullptr));
  EXPECT_TRUE(evacSpawns[1]->mActive);
  EXPECT_TRUE(mission->GetTimers().IsRunning(EMission02::kTimerHint04));
  evacSpawns[1]->mActive = false;
  EXPECT_TRUE(mission->IsIgnitionAllowed(evac2, nullptr));
  EXPECT_FALSE(evacSpawns[1]->mActive) << "a house asked twice opens its spawn point once";
  EXPECT_EQ(Count("HINT_M02_02"), 1u);
  // An evacuation ordered after the fire opens nothing any more.
  bool allowed = true;
  mission->OverrideCommandCheck(allowed, evac2);
  EXPECT_FALSE(allowed);

  // Its evacuees run out, locked, and are hurt where they arrive.
  s.personsPerEvacHouse = 2;
  evacSpawns[1]->mActive = true;
  EPerson* first = AddPerson("evacuee", PRT_CIVILIAN);
  mission->OnPersonSpawned(first, u"EVAK02_escape");
  EXPECT_TRUE(evacSpawns[1]->mActive);
  EPerson* second = AddPerson("evacuee", PRT_CIVILIAN);
  mission->OnPersonSpawned(second, u"evak02_escape");
  EXPECT_FALSE(evacSpawns[1]->mActive) << "the house's count of persons is out";
  for (EPerson* person : {first, second}) {
    EXPECT_FALSE(person->GetRole()->IsEscaping());
    EXPECT_EQ(person->mLockCount, 1);
    const std::vector<std::string> queue = Queue(*person);
    ASSERT_FALSE(queue.empty());
    EXPECT_EQ(queue.back(), "EActionTag");
    EXPECT_EQ(mission->OnTag(person, EMission02::kTagEvacueeInjured), 1);
    EXPECT_GE(person->GetInjuryState(), 1);
    EXPECT_EQ(person->mLockCount, 0);
  }
  // A person of another path is no evacuee.
  EPerson* passer = AddPerson("passer", PRT_CIVILIAN);
  mission->OnPersonSpawned(passer, u"02_escapeway");
  EXPECT_EQ(passer->mLockCount, 0);
  EXPECT_EQ(s.evacuees[1], 2);
}

// --- Illness --------------------------------------------------------------------------------------

TEST_F(Mission02Test, TheIllnessPicksTheLastUninfectedFromEitherSideAndAZeroMaximumDividesNothing) {
  BuildTown();
  BuildIncidents();
  EMission02* mission = Start();
  ASSERT_NE(mission, nullptr);
  EMission02::State& s = mission->GetState();
  // A seed whose first draw is even (the front) and one whose first draw is odd (the back).
  uint32_t seeds[2] = {0, 0};
  for (uint32_t seed = 1; seed < 100 && (seeds[0] == 0 || seeds[1] == 0); ++seed) {
    BLSeedRand15(seed);
    const int side = BLRand15() & 1;
    if (seeds[side] == 0) seeds[side] = seed;
  }
  EPerson* second = ToPerson(scene_->FindGenericObject(s.illPersons[1].personId));
  ASSERT_NE(second, nullptr);
  for (const uint32_t seed : seeds) {
    SCOPED_TRACE(seed);
    // Only the first record is left; the second was infected.
    s.illPersons[0].infected = false;
    s.illPersons[1].infected = true;
    ill->mContaminated[2] = false;
    second->mContaminated[2] = true;
    s.contaminatedKnown = 1;
    BLSeedRand15(seed);
    mission->InfectNextIllPerson();
    EXPECT_TRUE(s.illPersons[0].infected);
    EXPECT_TRUE(ill->mContaminated[2]);
    EXPECT_EQ(s.contaminatedKnown, 2);
    EXPECT_TRUE(s.contaminationChanged);
  }
  // Every record infected and counted: nothing more.
  const float period = mission->GetTimers().AddTime(EMission02::kTimerBecomeIll, 0.0f);
  mission->InfectNextIllPerson();
  EXPECT_FLOAT_EQ(mission->GetTimers().AddTime(EMission02::kTimerBecomeIll, 0.0f), period);
  // A maximum time below one second: the minimum time is the gap (no remainder by 0).
  s.contaminatedKnown = 1;
  s.illPersons[1].infected = false;
  s.maxContaminationTime = 0.0f;
  mission->InfectNextIllPerson();
  EXPECT_FLOAT_EQ(mission->GetTimers().AddTime(EMission02::kTimerBecomeIll, 0.0f), period + s.minContaminationTime);
  // The house "s1_08_before" catching fire stops the illness.
  s.contaminatedKnown = 0;
  EXPECT_TRUE(mission->IsIgnitionAllowed(before, nullptr));
  EXPECT_TRUE(s.eventFlags[EMission02::kIllnessStoppedByHouse]);
  const float stopped = mission->GetTimers().AddTime(EMission02::kTimerBecomeIll, 0.0f);
  mission->InfectNextIllPerson();
  EXPECT_FLOAT_EQ(mission->GetTimers().AddTime(EMission02::kTimerBecomeIll, 0.0f), stopped);
}

// --- Losses and reinforcements --------------------------------------------------------------------

TEST_F(Mission02Test, LossesBringTheirReinforcementOnceAndTheInjuryHintNeedsExactlySix) {
  BuildTown();
  BuildIncidents();
  EMission02* mission = Start();
  ASSERT_NE(mission, nullptr);
  EMission02::State& s = mission->GetState();
  std::vector<EVehicle*> waiting;
  for (int32_t type : {17, 21, 24, 7, 24}) waiting.push_back(AddWaiting(type));
  TakeHints();

  // Police: the third injured policeman.
  for (int i = 0; i < 2; ++i) mission->OnPersonInjured(policeman);
  EXPECT_FALSE(Dispatched(*waiting[0]));
  mission->OnPersonInjured(policeman);
  EXPECT_TRUE(Dispatched(*waiting[0]));
  EXPECT_EQ(Count("HINT_M02_SUPPLY_01"), 1u);
  EXPECT_EQ(s.ableCounts[EMission02::kAblePolicemen], -2);

  // Doctors and paramedics at 1 each: the first medical injury sends both vehicles.
  s.supplyCounts[EMission02::kSupplyDoctor] = 1;
  s.supplyCounts[EMission02::kSupplyParamedic] = 1;
  mission->OnPersonInjured(paramedic);
  EXPECT_TRUE(Dispatched(*waiting[1]));
  EXPECT_TRUE(Dispatched(*waiting[2]));
  EXPECT_TRUE(s.ambulanceSent);
  EXPECT_EQ(s.supplyCounts[EMission02::kSupplyDoctor], 0);
  mission->OnPersonInjured(doctor);
  EXPECT_FALSE(Dispatched(*waiting[4])) << "later medical injuries send nothing";
  EXPECT_EQ(Count("HINT_M02_SUPPLY_02"), 1u);

  // Firefighters: the third.
  for (int i = 0; i < 3; ++i) mission->OnPersonInjured(firefighter);
  EXPECT_TRUE(Dispatched(*waiting[3]));
  EXPECT_EQ(Count("HINT_M02_SUPPLY_03"), 1u);

  // A wrecked ambulance after the reinforcement sent one brings no second.
  EVehicle* rtw = ToVehicle(dynamic_cast<EGenericObject*>(scene_->FindVehicleByName("vehicle24")));
  ASSERT_NE(rtw, nullptr);
  s.supplyCounts[EMission02::kSupplyRTW] = 1;
  mission->OnVehicleWrecked(rtw);
  EXPECT_FALSE(Dispatched(*waiting[4]));
  EXPECT_EQ(s.supplyCounts[EMission02::kSupplyRTW], 1);
  EXPECT_EQ(s.vehicleCounts[1], 0);
  EXPECT_EQ(Count("HINT_M02_SUPPLY_04"), 0u);

  // "HINT_M02_07": only when the civil injuries counter stands at exactly 6.
  EPerson* civilian = AddPerson("civilian", PRT_CIVILIAN);
  for (const int32_t injuries : {5, 7, 6, 6}) {
    mission->SetCounter("Civil injuries", injuries);
    mission->OnPersonInjured(civilian);
    EXPECT_EQ(Count("HINT_M02_07"), injuries == 6 ? 1u : 0u) << injuries;
  }
}

// --- Fire spread, cut-scenes and finale ----------------------------------------------------------

// The route finder's stand-in: records the actors whose terrain class it was told of.
class RecordingRouteFinder final : public SceneRouteFinder {
 public:
  void UpdateTerrainClass(Actor* actor) override { updated.push_back(actor != nullptr ? actor->GetId() : -1); }
  std::vector<int32_t> updated;
};

// The mission with the cut-scenes' 3D sounds recorded.
class SoundingMission02 final : public EMission02 {
 public:
  std::vector<std::string> sounds;

 protected:
  void PlaySceneSound(const char16_t* sample, const eng::Vec3& position) override {
    (void)position;
    sounds.emplace_back(BLWString(sample).ToNarrow().GetText());
  }
};

class Mission02ScenesTest : public Mission02Test {
 protected:
  // A fire object of the owner with that name, energy and burning state.
  EFireObject* AddFire(EGenericObject* owner, const char* name, float energy = 1.0f, bool burning = false) {
    auto* fire = new EFireObject(eng::Vec4{owner->mPosition.x, owner->mPosition.y, 0.0f, 1.0f}, 20.0f, 40.0f,
                                 "Standard");
    scene_->AddActor(fire, true);
    fire->SetName(BLString(name).ToWide());
    fire->mOwner = owner;
    fire->mEnergy = energy;
    fire->mBurning = burning;
    owner->mFireObjects.push_back(fire);
    return fire;
  }
  // The sparks houses and objects beside the town: sources, targets and effect objects (the
  // second effect object of row 01 is left out, and so is its fire on the source).
  void BuildSparks() {
    sparks03a = AddUnit(AK_HOUSE, "sparks03a", 2000, 3000);
    sparks03b = AddUnit(AK_HOUSE, "sparks03b", 2100, 3000);
    sparks01a = AddUnit(AK_HOUSE, "sparks01a", 2200, 3000);
    station1 = AddUnit(AK_HOUSE, "sparks09a_09_building01", 2300, 3000);
    sparks08a = AddUnit(AK_OBJECT, "sparks08a", 2400, 3000);
    sparks08b = AddUnit(AK_OBJECT, "sparks08b", 2500, 3000);
    for (const char* name : {"sparks01_1", "sparks03", "sparks08", "sparks09"}) AddUnit(AK_OBJECT, name, 2600, 3000);
  }
  static bool Burning(const EFireObject* fire) { return fire->IsBurning(); }

  EGenericObject* sparks03a = nullptr;
  EGenericObject* sparks03b = nullptr;
  EGenericObject* sparks01a = nullptr;
  EGenericObject* station1 = nullptr;
  EGenericObject* sparks08a = nullptr;
  EGenericObject* sparks08b = nullptr;
};

// A source starts its sparks only for the fire object its row names ("sparks08a" only while it
// is not burning), with its own row's time; the expiry lights the target's first named fire
// object with energy left and not burning, or its last such one; a missing effect object lights
// nothing; the station building's sparks carry on to its roof house.
TEST_F(Mission02ScenesTest, SparksStartOnTheirNamedFireWithTheirOwnTimeAndIgniteTheTarget) {
  BuildTown();
  BuildIncidents();
  BuildSparks();
  EMission02* mission = Start();
  ASSERT_NE(mission, nullptr);
  EMission02::State& s = mission->GetState();
  for (float time : s.sparkTimes) EXPECT_FLOAT_EQ(time, 10.0f);
  s.sparkTimes[1] = 5.0f;
  ENamedTimers& timers = mission->GetTimers();

  // The wrong fire object starts nothing; the named one starts the row, once.
  EFireObject* wrong = AddFire(sparks03a, "FireObject2");
  EFireObject* named = AddFire(sparks03a, "fireobject1");
  EXPECT_TRUE(mission->IsIgnitionAllowed(sparks03a, wrong));
  EXPECT_FALSE(timers.IsRunning("Timer_Sparks03"));
  EXPECT_FALSE(s.eventFlags[11]);
  EXPECT_TRUE(mission->IsIgnitionAllowed(sparks03a, named));
  EXPECT_TRUE(timers.IsRunning("Timer_Sparks03"));
  EXPECT_TRUE(s.eventFlags[11]);
  EXPECT_FLOAT_EQ(timers.AddTime("Timer_Sparks03", 0.0f), 5.0f) << "only row 03 takes the changed time";

  // The target's first "FireObject5" with energy left and not burning is lit, no other.
  EFireObject* spent = AddFire(sparks03b, "FireObject5", 0.0f);
  EFireObject* other = AddFire(sparks03b, "FireObject1");
  EFireObject* first = AddFire(sparks03b, "FireObject5");
  EFireObject* second = AddFire(sparks03b, "FireObject5");
  mission->OnTimer("Timer_Sparks03", 5.0f);
  EXPECT_FALSE(Burning(spent));
  EXPECT_FALSE(Burning(other));
  EXPECT_TRUE(Burning(first));
  EXPECT_FALSE(Burning(second));
  EXPECT_FALSE(mission->IgniteNamedFire(nullptr, "FireObject5"));
  EXPECT_FALSE(mission->IgniteNamedFire(sparks03b, "FireObject9"));

  // "sparks08a": not while it burns, then while it does not; the target's last fire is lit.
  EFireObject* alight = AddFire(sparks08a, "any", 1.0f, true);
  EXPECT_TRUE(mission->IsIgnitionAllowed(sparks08a, alight));
  EXPECT_FALSE(timers.IsRunning("Timer_Sparks08"));
  alight->mBurning = false;
  EXPECT_TRUE(mission->IsIgnitionAllowed(sparks08a, alight));
  EXPECT_TRUE(timers.IsRunning("Timer_Sparks08"));
  EXPECT_FLOAT_EQ(timers.AddTime("Timer_Sparks08", 0.0f), 10.0f);
  EFireObject* early = AddFire(sparks08b, "a");
  EFireObject* last = AddFire(sparks08b, "b");
  AddFire(sparks08b, "c", 0.0f);
  mission->OnTimer("Timer_Sparks08", 10.0f);
  EXPECT_FALSE(Burning(early));
  EXPECT_TRUE(Burning(last));

  // Row 01 lacks its second effect object: the sparks start (timer and flag) but light nothing.
  EFireObject* source01 = AddFire(sparks01a, "FireObject4");
  EFireObject* target01 = AddFire(roofHouse2, "FireObject2");
  EXPECT_TRUE(mission->IsIgnitionAllowed(sparks01a, source01));
  EXPECT_TRUE(timers.IsRunning("Timer_Sparks01"));
  mission->OnTimer("Timer_Sparks01", 10.0f);
  EXPECT_FALSE(Burning(target01));

  // The station building: its sparks, its station scene, then its roof house burns.
  EFireObject* station = AddFire(station1, "FireObject3");
  EFireObject* roof = AddFire(roofHouse1, "FireObject2");
  EXPECT_TRUE(mission->IsIgnitionAllowed(station1, station));
  EXPECT_TRUE(timers.IsRunning("Timer_Sparks09"));
  EXPECT_EQ(s.cutscenePhase, EMission02::kSceneStation1Moving);
  mission->OnTimer("Timer_Sparks09", 10.0f);
  EXPECT_TRUE(Burning(roof));
}

// The station explosion: the camera's arrival starts the waiting and person-visible timers and
// the explosion sound; the hanging person stays hidden and blocked until its timer fires, then
// hangs locked once more with both rescue timers running; "HINT_M02_20" plays at the next end of
// a cut-scene, once.
TEST_F(Mission02ScenesTest, TheStationExplosionBringsOutTheHangingPersonOnItsOwnTimer) {
  BuildTown();
  BuildIncidents();
  BuildSparks();
  AddUnit(AK_OBJECT, "09_explosion01", 2300, 2900);
  auto* mission = StartAs<SoundingMission02>();
  EMission02::State& s = mission->GetState();
  ENamedTimers& timers = mission->GetTimers();
  mission->OnCameraMoveFinished();
  ASSERT_EQ(s.cutscenePhase, EMission02::kSceneNone) << "the intro has ended";
  mission->OnCutsceneEnd();
  TakeHints();

  EXPECT_TRUE(mission->IsIgnitionAllowed(station1, nullptr));
  EXPECT_EQ(s.cutscenePhase, EMission02::kSceneStation1Moving);
  EXPECT_TRUE(s.eventFlags[EMission02::kStationSceneStarted1]);
  mission->OnCameraMoveFinished();
  EXPECT_EQ(s.cutscenePhase, EMission02::kSceneNone);
  EXPECT_EQ(mission->sounds, std::vector<std::string>{"mod:Audio/FX/destruction/Explosion02.wav"});
  EXPECT_TRUE(timers.IsRunning("Cutscene_Station9_01_WaitingTimer"));
  EXPECT_TRUE(timers.IsRunning("Cutscene_Station9_01_PersonWillBeVisibleTimer"));
  EXPECT_TRUE(hanging->IsHidden());
  EXPECT_TRUE(hanging->HasFlag(OF_BLOCKED));
  EXPECT_FALSE(timers.IsRunning("Timer_HangingPerson01Rescue"));
  // A second query starts nothing again.
  EXPECT_TRUE(mission->IsIgnitionAllowed(station1, nullptr));
  EXPECT_EQ(s.cutscenePhase, EMission02::kSceneNone);

  const int32_t locks = hanging->mLockCount;
  mission->OnTimer("Cutscene_Station9_01_PersonWillBeVisibleTimer", 3.0f);
  EXPECT_FALSE(hanging->IsHidden());
  EXPECT_FALSE(hanging->HasFlag(OF_BLOCKED));
  EXPECT_EQ(hanging->mLockCount, locks + 1);
  EXPECT_EQ(hanging->mJumpState, 1);
  EXPECT_FALSE(rescuePoint1->IsHidden());
  EXPECT_TRUE(timers.IsRunning("Timer_HangingPerson01Rescue"));
  EXPECT_TRUE(timers.IsRunning("Timer_HangingPerson01FallDown"));
  EXPECT_TRUE(s.hint20Pending);
  EXPECT_TRUE(TakeHints().empty());

  mission->OnTimer("Cutscene_Station9_01_WaitingTimer", 3.0f);
  EXPECT_EQ(s.cutscenePhase, EMission02::kSceneStation1Ended);
  mission->OnCutsceneEnd();
  EXPECT_EQ(TakeHints(), std::vector<std::string>{"HINT_M02_20"});
  mission->OnCutsceneEnd();
  EXPECT_TRUE(TakeHints().empty());

  // Station 2 without its hanging person and with children but no soot child: the line names
  // both (a name with a format sign stays text), the scene runs, nothing of the person's step.
  Prototype stationPrototype(AK_HOUSE, BLWString(u"Houses"), BLWString(u"station"), BLWString(u"station.zqp"));
  stationPrototype.mChildren.push_back(new PrototypeChild());
  stationPrototype.mChildren.back()->mName = BLWString(u"window");
  EGenericObject* station2 = AddUnit(AK_HOUSE, "09_%s_building02", 2300, 2000);
  station2->mPrototype = &stationPrototype;
  mission->GetState().bound[EMission02::kStation2] = station2->GetId();
  mission->GetState().bound[EMission02::kHanging2] = -1;
  EXPECT_TRUE(mission->IsIgnitionAllowed(station2, nullptr));
  EXPECT_EQ(s.cutscenePhase, EMission02::kSceneStation2Moving);
  mission->OnCameraMoveFinished();
  mission->OnTimer("Cutscene_Station9_02_PersonWillBeVisibleTimer", 3.0f);
  EXPECT_TRUE(Printed("?HouseChild not found explodsmut at house 09_%s_building02"));
  EXPECT_FALSE(s.hint20Pending);
  EXPECT_FALSE(timers.IsRunning("Timer_HangingPerson02Rescue"));
  station2->mPrototype = nullptr;
}

// The house blast: persons within 800 of the house's foot are pushed as ragdolls, a vehicle
// there without physics takes the force as damage, those farther off are untouched; behind the
// black screen the ruin, the second scene, the victims and the barricade take the house's place,
// and "HINT_M02_19" plays at the cut-scene's end.
TEST_F(Mission02ScenesTest, TheHouseBlastThrowsTheNearAndLeavesTheRuinVictimsAndBarricade) {
  BuildTown();
  BuildIncidents();
  RecordingRouteFinder routes;
  SetSceneRouteFinder(&routes);
  // The house's box is 20 wide: the blast's centre is 10 east of its position, at its foot.
  before->mPosition = {600.0f, 0.0f, 0.0f};
  const float x = before->mPosition.x + 10.0f;
  EPerson* nearPerson = AddPerson("near", PRT_CIVILIAN);
  EPerson* farPerson = AddPerson("far", PRT_CIVILIAN);
  EVehicle* nearCar = AddVehicle("near car", 50);
  EVehicle* farCar = AddVehicle("far car", 50);
  const struct {
    EGenericObject* object;
    float dx;
  } places[] = {{nearPerson, 300.0f}, {farPerson, 1500.0f}, {nearCar, -200.0f}, {farCar, 2000.0f}};
  for (const auto& place : places) {
    SceneGrid* grid = Actor::GetSceneGrid();
    if (grid != nullptr) grid->RemoveObject(place.object, true);
    place.object->mPosition = {x + place.dx, 0.0f, 0.0f};
    place.object->SetBox({x + place.dx - 10.0f, -10.0f, 0.0f}, {x + place.dx + 10.0f, 10.0f, 50.0f});
    if (grid != nullptr) grid->AddObject(place.object);
  }
  for (int i = 1; i <= 5; ++i) AddUnit(AK_OBJECT, ("08_explosion0" + std::to_string(i)).c_str(), 600, 100);
  auto* mission = StartAs<SoundingMission02>();
  EMission02::State& s = mission->GetState();
  mission->OnCameraMoveFinished();
  mission->OnCutsceneEnd();
  TakeHints();
  for (EPerson* person : {nearPerson, farPerson}) person->PushAction<EActionWait>(APM_REPLACE, 100.0f);
  const float nearHealth = nearPerson->mHealth;
  const float farHealth = farPerson->mHealth;
  const float nearEnergy = nearCar->GetEnergy();
  const float farEnergy = farCar->GetEnergy();
  const int32_t injuredAtStart = s.injuredAtStart;

  EXPECT_TRUE(mission->IsIgnitionAllowed(before, nullptr));
  EXPECT_EQ(s.cutscenePhase, EMission02::kSceneHouseMoving);
  mission->OnCameraMoveFinished();
  EXPECT_EQ(s.cutscenePhase, EMission02::kSceneNone);
  EXPECT_EQ(mission->sounds, std::vector<std::string>{"mod:Audio/FX/destruction/explosion03.wav"});
  // The near person stops what it does to fall as a ragdoll (this scene has no physics world to
  // simulate it) and is hurt by the blast all the same; the far one goes on unharmed.
  EXPECT_EQ(nearPerson->GetActionList().GetCount(), 0);
  EXPECT_EQ(farPerson->GetActionList().GetCount(), 1);
  EXPECT_LT(nearPerson->mHealth, nearHealth);
  EXPECT_FLOAT_EQ(farPerson->mHealth, farHealth);
  EXPECT_LT(nearCar->GetEnergy(), nearEnergy);
  EXPECT_FLOAT_EQ(farCar->GetEnergy(), farEnergy);

  ENamedTimers& timers = mission->GetTimers();
  EXPECT_TRUE(timers.IsRunning("Cutscene_ExplodingHouse_WaitingTimer"));
  mission->OnTimer("Cutscene_ExplodingHouse_WaitingTimer", 4.0f);
  EXPECT_TRUE(timers.IsRunning("Cutscene_ExplodingHouse_FadeOutBarTimer"));
  EXPECT_TRUE(after->IsHidden()) << "not before the screen is black";
  mission->OnTimer("Cutscene_ExplodingHouse_FadeOutBarTimer", 2.0f);
  EXPECT_TRUE(before->IsHidden());
  EXPECT_FALSE(after->IsHidden());
  EXPECT_TRUE(sceneOne->IsHidden());
  EXPECT_FALSE(sceneTwo->IsHidden());
  EXPECT_FALSE(block->IsHidden());
  EXPECT_FALSE(victim1->IsHidden());
  EXPECT_FALSE(victim2->IsHidden());
  EXPECT_EQ(s.injuredAtStart, injuredAtStart + 2);
  EXPECT_EQ(routes.updated, std::vector<int32_t>{barricadeId});
  EXPECT_EQ(s.cutscenePhase, EMission02::kSceneHouseEnded);
  mission->OnCutsceneEnd();
  EXPECT_EQ(TakeHints(), std::vector<std::string>{"HINT_M02_19"});
  SetSceneRouteFinder(nullptr);
}

// The convoy: "HINT_M02_23" when the count equals the hint count (never when it jumps past), the
// end at the end count; no spawn point or the time-out ends the scene too; once the finished
// timer has fired, the next update succeeds even with an objective lost meanwhile.
TEST_F(Mission02ScenesTest, TheConvoyEndsTheFinaleAndAMissingSpawnOrTheTimeOutEndItToo) {
  const struct {
    const char* name;
    bool spawn;
    int32_t startCount;
    int vehicles;
    bool timeOut;
    size_t hints;
    bool finished;
  } cases[] = {
      {"six vehicles", true, 0, 6, false, 1, true},
      {"five vehicles", true, 0, 5, false, 1, false},
      {"past the hint count", true, 1, 5, false, 0, true},
      {"time-out", true, 0, 2, true, 1, true},
      {"no spawn point", false, 0, 0, false, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    BuildTown();
    if (!c.spawn) scene_->FindSpawnPoint(spawnId)->SetName(BLWString(u"elsewhere"));
    EMission02* mission = Start();
    ASSERT_NE(mission, nullptr);
    EMission02::State& s = mission->GetState();
    s.convoyArrived = c.startCount;
    ENamedTimers& timers = mission->GetTimers();
    mission->StartFinalCutscene();
    EXPECT_TRUE(s.finalCutsceneStarted);
    if (c.spawn) {
      EXPECT_TRUE(static_cast<SpawnPoint*>(scene_->FindSpawnPoint(spawnId))->mActive);
    }
    TakeHints();
    mission->OnVehicleSpawned(nullptr, u"otherpath");
    for (int i = 0; i < c.vehicles; ++i) mission->OnVehicleSpawned(nullptr, u"ConvoyPath01");
    if (c.timeOut) mission->OnTimer("Timer_FinalCutsceneTimeout", 60.0f);
    EXPECT_EQ(Count("HINT_M02_23"), c.hints);
    EXPECT_EQ(timers.IsRunning("Timer_MissionFinishedTimer"), c.finished);
    EXPECT_EQ(s.cutscenePhase == EMission02::kSceneFinalEnded, c.finished);
    if (!c.finished) continue;
    // A late convoy vehicle (or time-out) does not end it twice.
    const float left = timers.AddTime("Timer_MissionFinishedTimer", 0.0f);
    mission->OnTimer("Timer_FinalCutsceneTimeout", 60.0f);
    EXPECT_FLOAT_EQ(timers.AddTime("Timer_MissionFinishedTimer", 0.0f), left);
    mission->OnTimer("Timer_MissionFinishedTimer", 3.0f);
    EXPECT_TRUE(s.missionFinished);
    mission->GetObjectives().SetSolved(EMission02::kObjective03, false);
    EXPECT_EQ(mission->UpdateObjectives(), 1);
  }
}

// The first end of a cut-scene announces the new unit: one supervisor message in German, four
// hints otherwise; later ends announce nothing.
TEST_F(Mission02ScenesTest, TheFirstCutsceneEndAnnouncesTheNewUnitByLanguage) {
  for (const char16_t* language : {u"de", u"en", u"deu"}) {
    SCOPED_TRACE(BLWString(language).ToNarrow().GetText());
    TearDown();
    SetUp();
    BuildTown();
    s_language.SetWString(BLWString(language));
    EMission02* mission = Start();
    ASSERT_NE(mission, nullptr);
    TakeHints();
    mission->OnCutsceneEnd();
    const std::vector<std::string> four{"HINT_M02_NEW_UNIT_01", "HINT_M02_NEW_UNIT_02", "HINT_M02_NEW_UNIT_03",
                                        "HINT_M02_NEW_UNIT_04"};
    EXPECT_EQ(TakeHints(), BLWString(language) == BLWString(u"de") ? std::vector<std::string>{} : four);
    EXPECT_TRUE(mission->GetState().flags[EMission02::kNewUnitAnnounced]);
    mission->OnCutsceneEnd();
    EXPECT_TRUE(TakeHints().empty());
  }
  s_language.SetWString(BLWString(u""));
}

}  // namespace
