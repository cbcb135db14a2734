// The eighth campaign mission (number 8), the forest and house fires, on a small map built in
// code: the start's house records and trapped persons, the tuning with and without its file,
// the objectives and the failures, the fire jump between houses, the fire-fighting plane, the
// reserves for wrecks and injuries, the result texts, burnt houses and the save record.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "baselib/devices.h"
#include "baselib/filesystem.h"
#include "game/actions/action.h"
#include "game/mission_scripts/mission08.h"
#include "game/missions/mission_achievements.h"
#include "game/missions/mission_observer.h"
#include "game/missions/mission_factory.h"
#include "game/missions/objective_list.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/session/game.h"
#include "game/vehicles/vehicle.h"
#include "tests/game/missions/mission_fixture.h"
#include "tests/game/missions/mission_script_fixture.h"
#include "tests/support/temp_tree.h"

namespace {

using missiontest::MissionFixture;
using missiontest::MissionScriptFixture;
using missiontest::NamedUnit;
using missiontest::RecordingAchievements;

// The mission with the particle effects, the ignitions and the random draws in the test's hands.
class FireMission08 final : public EMission08 {
 public:
  // Keyed by object id. AreEffectsRunning reads with operator[], so even a question about an
  // object enters it here as false; an id missing from the map was neither switched nor asked
  // about.
  std::map<int32_t, bool> effects;
  // Ids in the order of the calls. The override only notes them, so an object the mission ignites
  // does not change its state in these tests.
  std::vector<int32_t> ignited;
  // Each draw returns this same value until a test changes it; no real random number reaches the
  // mission.
  int random = 0;
  bool supervisorBusy = false;
  bool TimerRunning(const char* name) const { return mTimers.IsRunning(name); }

 protected:
  void SetEffectsRunning(EGenericObject& object, bool running) override { effects[object.GetId()] = running; }
  bool AreEffectsRunning(EGenericObject& object) override { return effects[object.GetId()]; }
  void IgniteAll(EGenericObject& object) override { ignited.push_back(object.GetId()); }
  int Random() override { return random; }
  bool IsSupervisorBusy() const override { return supervisorBusy; }
};

// Puts a small scene, recording hosts and the mission together for each test. The usual order is
// to build the units, then call Start, since the start records what stands on the map, and then to
// call the mission's event methods directly instead of letting time run. The recorders are
// members, so their contents last through a NewScene.
class Mission08Test : public MissionScriptFixture {
 protected:
  void SetUp() override {
    MissionFixture::SetUp();
    SetSessionHost(&host);
    SetUpScripts({"Extinguish", "UseRoadBlock"});
    SetMissionAchievements(&achievements);
  }
  void TearDown() override {
    // The registered pointer leads to a member of this fixture, so it is taken back before the
    // fixture is destroyed.
    SetMissionAchievements(nullptr);
    TearDownScripts(EMission08::kMissionNumber);
    MissionFixture::TearDown();
  }

  // The pointer to member lets one helper set whichever role flag the unit needs:
  // &PersonRoleInfo::mIsDoctor makes a doctor, while nullptr leaves the role as AddPerson made it.
  // A null command adds none.
  EPerson* AddUnit(const char* name, const char* command, bool PersonRoleInfo::*kind = nullptr) {
    EPerson* person = AddPerson(name, PRT_SQUAD);
    if (command != nullptr) person->AddCommand(command, true);
    if (kind != nullptr) person->GetRole()->*kind = true;
    return person;
  }
  // One unit of each counted kind, so that the mission does not fail for want of units.
  void BuildSquad() {
    // Firefighter and policeman are told apart by a command, doctor and paramedic by a role flag.
    // With exactly one of each, a single injury brings that kind's count to zero, which the
    // failure tests rely on.
    firefighter = AddUnit("ff", "Extinguish");
    doctor = AddUnit("doc", nullptr, &PersonRoleInfo::mIsDoctor);
    paramedic = AddUnit("para", nullptr, &PersonRoleInfo::mIsParamedic);
    policeman = AddUnit("cop", "UseRoadBlock");
  }
  // The five recorded houses with their trapped persons.
  void BuildHouses() {
    // Names count from 1 and the vectors from 0: houses[0] is "bighouse01" at x 1000 and
    // trapped[0] is "house01person". Both vectors grow together, so the same index gives a house
    // and its person.
    for (int i = 1; i <= 5; ++i) {
      const std::string number = "0" + std::to_string(i);
      houses.push_back(MissionFixture::AddUnit(AK_OPEN_HOUSE, ("bighouse" + number).c_str(), 1000.0f * i, 0.0f));
      trapped.push_back(AddPerson(("house" + number + "person").c_str(), PRT_CIVILIAN));
    }
  }
  // A reserve is a hidden vehicle with auto-deployment off. It must exist before Start, and the
  // type number in its name keeps the names of different reserves apart.
  EVehicle* AddWaiting(int32_t type) {
    EVehicle* vehicle = AddVehicle(("waiting" + std::to_string(type)).c_str(), type);
    vehicle->mNoAutoDeploy = true;
    vehicle->Hide();
    return vehicle;
  }
  // A reserve stands idle with an empty action list, so the first action it is given shows that
  // the mission has sent it.
  static bool Dispatched(EVehicle& vehicle) { return vehicle.GetActionList().GetCount() > 0; }
  // A new empty map and game in place of the present ones (the game takes the mission along).
  void NewScene() {
    // The old game goes first, then the old scene. A plain assignment would build the new scene
    // while the old one was still alive; the resets make sure that the two never overlap.
    game_.reset();
    scene_.reset();
    scene_ = std::make_unique<EScene>(false);
    game_ = std::make_unique<Game>();
    // The host is registered again for the new game. Its lists are not emptied here, so a test
    // that counts hints for each case has to clear them itself.
    SetSessionHost(&host);
    // These pointers lead into the scene just destroyed. The squad pointers are not reset, so
    // BuildSquad has to run before they are used again.
    houses.clear();
    trapped.clear();
  }

  // Runs the three start steps in their order and returns a plain pointer that the tests do not
  // delete. Units added after this call are missing from the recorded houses and the unit counts.
  FireMission08* Start() {
    auto* mission = new FireMission08();
    mission->StartMission();
    mission->OnCameraMoveFinished();
    mission->OnGameStarted();
    return mission;
  }
  // Looks at the hints only; objective messages are kept in host.messages and are counted there.
  size_t Count(const std::string& hint) const { return std::count(host.hints.begin(), host.hints.end(), hint); }
  // Builds the record OnActionStart receives: the acting person as owner and, for entering or
  // leaving a house, the house's id as integer 1.
  static EActionInfo Info(EGenericObject* owner, int32_t first) {
    EActionInfo info;
    info.owner = owner;
    info.SetInt(1, first);
    return info;
  }

  missiontest::RecordingHintHost host;
  RecordingAchievements achievements;
  EPerson* firefighter = nullptr;
  EPerson* doctor = nullptr;
  EPerson* paramedic = nullptr;
  EPerson* policeman = nullptr;
  std::vector<NamedUnit*> houses;
  std::vector<EPerson*> trapped;
};

// --- Start and tuning ------------------------------------------------------------------------

TEST_F(Mission08Test, TheStartRecordsTheHousesHidesTheirPersonsAndMarksTheTourist) {
  BuildSquad();
  BuildHouses();
  // The name fits the pattern, but a sixth house is not recorded: the list stays at five and its
  // marker value stays at -1.
  NamedUnit* other = MissionFixture::AddUnit(AK_OPEN_HOUSE, "bighouse06", 9000.0f, 0.0f);
  EPerson* tourist = AddPerson("tourist", PRT_CIVILIAN);
  AddVehicle("lf", 7);
  AddVehicle("plane", 9);
  AddWaiting(21);
  FireMission08* mission = Start();
  const EMission08::State& s = mission->GetState();
  ASSERT_EQ(s.houses.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(s.houses[i].house, houses[i]->GetId());
    EXPECT_EQ(s.houses[i].person, trapped[i]->GetId());
    // Index 1 and 3 are bighouse02 and bighouse04, the two houses marked for the first fires.
    EXPECT_EQ(s.houses[i].firstFire, i == 1 || i == 3);
    EXPECT_TRUE(trapped[i]->IsHidden());
    EXPECT_EQ(houses[i]->mAuxValue1, 2);
    EXPECT_EQ(houses[i]->mAuxValue2, EMission08::kHouseMarker);
  }
  EXPECT_EQ(other->mAuxValue2, -1);
  EXPECT_EQ(tourist->mTerrainClass, EMission08::kTouristStatus);
  EXPECT_FALSE(tourist->IsHidden());
  EXPECT_EQ(s.squadVehicles, 1) << "the plane and the waiting reserve do not count";
  for (int kind = 0; kind < EMission08::kUnitKinds; ++kind) EXPECT_EQ(s.units[kind], 1) << kind;
  EXPECT_TRUE(mission->IsFirePlaneReady());
  // The plane's timer already runs although the plane is ready from the start.
  for (const char* timer : {"Hint13Time", "Hint14Time", "Hint17Time", "IsFirePlaneReadyTime"})
    EXPECT_TRUE(mission->TimerRunning(timer)) << timer;
  EXPECT_EQ(s.cutsceneState, 0);
}

TEST_F(Mission08Test, WithoutItsFileTheMissionIsNotLostAtOnceAndAnOpenedFileWithoutAKeyReadsZero) {
  BuildSquad();
  {
    // Nothing is mounted yet, so the limits and times checked here are the built-in ones. The
    // block ends the names mission and s, which are used again below.
    FireMission08* mission = Start();
    const EMission08::State& s = mission->GetState();
    EXPECT_EQ(s.maxDeadCivilian, 5);
    EXPECT_EQ(s.maxDeadSquads, 3);
    EXPECT_EQ(s.maxBurntHouses, 5);
    EXPECT_FLOAT_EQ(s.times[EMission08::kFireJump], 60.0f);
    EXPECT_EQ(s.supply[EMission08::kSupplyFirefighter], 6);
    // It is not won either: with no house burnt and the achievement not yet held, this first
    // update opens the achievement's window and goes on returning 0 until that is closed.
    EXPECT_EQ(mission->UpdateObjectives(), 0) << "nothing burns and nobody is hurt: not lost";
    EXPECT_EQ(mission->GetState().failReason, EMission08::kFailNone);
  }
  const testsupport::fs::path folder = testsupport::MakeTempFolder("zun-mission08");
  ASSERT_FALSE(folder.empty());
  const testsupport::fs::path data = folder / "data";
  testsupport::WriteBytes(data / "specs" / "missions" / "mission08.xml",
                          "<missioninfo><TimeFireJump value=\"12\"/><MaxDeadSquads value=\"2\"/></missioninfo>");
  FSDeviceBase base;
  // Makes the temporary data folder the root of base:, where the mission then finds
  // specs/missions/mission08.xml. The mount has to come before the second Start, which reads the
  // values.
  ASSERT_TRUE(BLFileSystem::Mount(u"base:", testsupport::U16(data.string() + "/").c_str()));
  FireMission08* mission = Start();
  const EMission08::State& s = mission->GetState();
  EXPECT_FLOAT_EQ(s.times[EMission08::kFireJump], 12.0f);
  EXPECT_EQ(s.maxDeadSquads, 2);
  EXPECT_EQ(s.maxDeadCivilian, 0) << "a key missing from an opened file reads 0";
  // A limit counts as reached when the number equals it, so a limit of 0 is met by 0 dead
  // civilians and the mission is lost at once. The limit for burnt houses is missing from the file
  // too, but the deaths are checked first.
  EXPECT_EQ(mission->UpdateObjectives(), 2);
  EXPECT_EQ(mission->GetFailReasonText(), BLWString(u"TOO_MANY_DIED"));
  testsupport::RemoveTree(folder);
}

// --- Objectives, failures and the end --------------------------------------------------------

TEST_F(Mission08Test, TheFailuresComeInTheirOrder) {
  struct Case {
    const char* what;
    int32_t civilDeaths, squadDeaths, burntHouses;
    bool withoutPoliceman;
    int32_t reason;
    const char* reasonText;
    const char* supervisorText;
  };
  // The limits are the built-in 5 civilians, 3 squad members and 5 houses. The first row breaks
  // all three rules and gives reason 1; the third stays one below both death limits and gives 2;
  // the fourth leaves only the missing policeman, 3. The last row is one below each limit.
  const Case cases[] = {
      {"five civilians dead", 5, 0, 5, true, 1, "TOO_MANY_DIED", "SUPERV_M08_FAIL01"},
      {"three squad members dead", 0, 3, 0, false, 1, "TOO_MANY_DIED", "SUPERV_M08_FAIL01"},
      {"five houses burnt", 4, 2, 5, true, 2, "TOO_MANY_FIRES", "SUPERV_M08_FAIL02"},
      {"no policeman left", 4, 2, 4, true, 3, "TOO_MANY_UNITS_INJURED", "SUPERV_M08_FAIL03"},
      {"below every limit", 4, 2, 4, false, 0, "UNKNOWN", "UNKNOWN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewScene();
    BuildSquad();
    FireMission08* mission = Start();
    // The squad has one policeman, so this injury leaves none.
    if (c.withoutPoliceman) mission->OnPersonInjured(policeman);
    mission->SetCounter("Civil deaths", c.civilDeaths);
    mission->SetCounter("Squad deaths", c.squadDeaths);
    mission->SetCounter("Burnt Houses", c.burntHouses);
    // A burning house keeps the fire objective open. Without it the last row could end as a win,
    // and its 0 would not show that the mission simply goes on.
    mission->SetCounter("Burning Houses", 1);
    EXPECT_EQ(mission->UpdateObjectives(), c.reason == 0 ? 0 : 2);
    EXPECT_EQ(mission->GetState().failReason, c.reason);
    EXPECT_EQ(mission->GetFailReasonText(), BLWString(BLString(c.reasonText).ToWide()));
    EXPECT_EQ(mission->GetSupervisorFailText(), BLWString(BLString(c.supervisorText).ToWide()));
  }
}

TEST_F(Mission08Test, TheInjuredObjectiveCountsTheStartAndTheDeadInTheirHousesAndCanBeLostAgain) {
  BuildSquad();
  // The steps of Start are made by hand, because the two injured must be counted before
  // OnGameStarted takes over the number present at the start.
  auto* mission = new FireMission08();
  mission->StartMission();
  mission->SetCounter("Injured Persons", 2);
  mission->OnGameStarted();
  // Keeps the mission running when the injured drop to 0 further down, so that the objective can
  // still be opened again.
  mission->SetCounter("Burning Houses", 1);
  const EObjective* injured = mission->GetObjectives().Find(EMission08::kObjective01);
  ASSERT_NE(injured, nullptr);
  EXPECT_EQ(injured->target, 2);
  mission->SetCounter("Person injuries", 3);
  mission->GetState().diedInHouse = 1;
  mission->SetCounter("Injured Persons", 1);
  EXPECT_EQ(mission->UpdateObjectives(), 0);
  // The current value is the target less those still injured: 4 - 1 = 3. With 0 injured it reaches
  // 4 and the objective is solved.
  EXPECT_EQ(injured->target, 4) << "3 injured in play + 2 at the start - 1 died in the house";
  EXPECT_EQ(injured->current, 3);
  EXPECT_FALSE(injured->solved);
  mission->SetCounter("Injured Persons", 0);
  mission->UpdateObjectives();
  EXPECT_TRUE(injured->solved);
  EXPECT_EQ(std::count(host.messages.begin(), host.messages.end(), "HINT_M08_OBJ_01a"), 1);
  // By the same sum the target is now 4 + 2 - 1 = 5, and with one person injured only 4 are done,
  // so the objective opens again.
  mission->SetCounter("Person injuries", 4);
  mission->SetCounter("Injured Persons", 1);
  mission->UpdateObjectives();
  EXPECT_FALSE(injured->solved) << "a new injury opens the objective again";
  EXPECT_EQ(std::count(host.messages.begin(), host.messages.end(), "HINT_M08_OBJ_01b"), 1);
}

TEST_F(Mission08Test, TheWinWaitsForTheSupervisorAndWithNoHouseBurntForTheAchievement) {
  struct Case {
    const char* what;
    int32_t burntHouses;
    bool achievedBefore;
    bool unlocks;
  };
  const Case cases[] = {
      {"no house burnt, a new achievement", 0, false, true},
      {"no house burnt, the achievement held", 0, true, false},
      {"a house burnt", 1, false, false},
  };
  // What watches the mission (a play's transcript) hears of the popup as the window shows it.
  struct PopupWatch : MissionObserver {
    void OnAchievementPopup(int32_t index) override { seen.push_back(index); }
    std::vector<int32_t> seen;
  } watch;
  // The watch is local to this test, so it has to be unregistered before the end. The loop uses
  // EXPECT and no ASSERT, which would return early and leave the pointer registered.
  SetMissionObserver(&watch);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewScene();
    // The recorder outlives NewScene; an unlock left from the first case would count as an
    // achievement already held in the next.
    achievements.unlocked.clear();
    achievements.popups.clear();
    watch.seen.clear();
    if (c.achievedBefore) achievements.unlocked.push_back(EMission08::kAchievement);
    BuildSquad();
    FireMission08* mission = Start();
    mission->SetCounter("Burnt Houses", c.burntHouses);
    mission->supervisorBusy = true;
    EXPECT_EQ(mission->UpdateObjectives(), 0) << "the supervisor is still speaking";
    mission->supervisorBusy = false;
    if (c.unlocks) {
      // The first update with the supervisor silent opens the window but does not win yet. Later
      // updates keep returning 0 until OnAchievementsShown reports the window closed.
      EXPECT_EQ(mission->UpdateObjectives(), 0);
      EXPECT_EQ(achievements.popups, std::vector<int32_t>{EMission08::kAchievement});
      EXPECT_EQ(mission->UpdateObjectives(), 0) << "until the window is closed";
      mission->OnAchievementsShown();
    } else {
      EXPECT_TRUE(achievements.popups.empty());
    }
    EXPECT_EQ(mission->UpdateObjectives(), 1);
    EXPECT_LE(achievements.popups.size(), 1u);
    EXPECT_EQ(watch.seen, achievements.popups);
  }
  SetMissionObserver(nullptr);
}

TEST_F(Mission08Test, TheResultTextFollowsTheRatingAndTheBurntHouses) {
  BuildSquad();
  FireMission08* mission = Start();
  struct Case {
    float rating;
    int32_t burnt;
    bool base;
    const char* text;
  };
  // The last three rows mark the edge of the second text: a rating of 0.7 with 4 burnt houses gets
  // it, while one house fewer or a rating of 0.71 falls back to the base comment.
  const Case cases[] = {
      {0.9f, 5, false, "SUPERV_M08_RES01"}, {0.7f, 4, false, "SUPERV_M08_RES02"},
      {0.7f, 3, true, nullptr},             {0.71f, 4, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rating) + " " + std::to_string(c.burnt));
    mission->SetCounter("Burnt Houses", c.burnt);
    const BLWString text = mission->GetSupervisorResultText(0, 0, 0, c.rating, 0, 0, 0);
    // The base comment draws among its texts: it is neither of the mission's own.
    if (c.base) {
      EXPECT_NE(text, BLWString(u"SUPERV_M08_RES01"));
      EXPECT_NE(text, BLWString(u"SUPERV_M08_RES02"));
      EXPECT_FALSE(text.IsEmpty());
    } else
      EXPECT_EQ(text, BLWString(BLString(c.text).ToWide()));
  }
}

// --- Houses, trapped persons and fire jumps ---------------------------------------------------

TEST_F(Mission08Test, ATrappedPersonWhoEntersAnotherRecordedHouseIsItsPersonOnlyWhereItHasNone) {
  BuildSquad();
  BuildHouses();
  EPerson* walker = AddPerson("walker", PRT_CIVILIAN);
  FireMission08* mission = Start();
  EMission08::State& s = mission->GetState();
  // The person of house 1 leaves; entering house 2 (which has its own person) changes nothing,
  // house 1 (empty now) takes him back, a squad member never counts.
  EActionInfo leave = Info(trapped[0], houses[0]->GetId());
  mission->OnActionStart("EActionLeaveHouse", &leave);
  // -1 stands for a house with no person in it, and only such a house takes in a new one.
  EXPECT_EQ(s.houses[0].person, -1);
  EActionInfo enterOccupied = Info(trapped[0], houses[1]->GetId());
  mission->OnActionStart("EActionEnterHouse", &enterOccupied);
  EXPECT_EQ(s.houses[1].person, trapped[1]->GetId());
  EActionInfo squad = Info(firefighter, houses[0]->GetId());
  mission->OnActionStart("EActionEnterHouse", &squad);
  EXPECT_EQ(s.houses[0].person, -1);
  // The walker was never one of the trapped persons; being a civilian who enters an empty recorded
  // house is enough to become its person.
  EActionInfo enterEmpty = Info(walker, houses[0]->GetId());
  EXPECT_EQ(mission->OnActionStart("EActionEnterHouse", &enterEmpty), 0);
  EXPECT_EQ(s.houses[0].person, walker->GetId());
}

TEST_F(Mission08Test, AHouseFireShowsItsPersonAndABurntDownHouseKillsHimOnce) {
  BuildSquad();
  BuildHouses();
  FireMission08* mission = Start();
  EMission08::State& s = mission->GetState();
  mission->OnObjectIgnited(houses[1]);
  EXPECT_FALSE(trapped[1]->IsHidden());
  // The fire takes the marker away, back to the -1 of a house that was never marked.
  EXPECT_EQ(houses[1]->mAuxValue2, -1);
  EXPECT_EQ(Count("HINT_M08_02"), 1u);
  EXPECT_TRUE(mission->TimerRunning("Hint04Time"));
  mission->OnObjectIgnited(houses[3]);
  EXPECT_EQ(Count("HINT_M08_02"), 1u) << "once";
  NamedUnit* shed = MissionFixture::AddUnit(AK_HOUSE, "shed", 0.0f, 3000.0f);
  mission->OnObjectIgnited(shed);
  mission->OnObjectIgnited(shed);
  EXPECT_EQ(Count("HINT_M08_10"), 1u);

  mission->SetCounter("Burnt Houses", 1);
  // The id is kept because the person is destroyed below, after which trapped[1] must not be used.
  const int32_t victim = trapped[1]->GetId();
  mission->OnObjectExploded(houses[1]);
  // The first call drops the house from the list, leaving 4 of 5, so the second finds no record
  // and counts no further death.
  mission->OnObjectExploded(houses[1]);
  // Persons taken out of the scene are removed in this step, which a running game makes after its
  // tick; the test has to call it before looking for the victim.
  scene_->RemoveActorsAfterTick();
  EXPECT_EQ(scene_->FindGenericObject(victim), nullptr) << "taken out of the scene";
  EXPECT_EQ(mission->GetCounter("Person deaths"), 1);
  EXPECT_EQ(s.diedInHouse, 1);
  EXPECT_EQ(Count("HINT_M08_05"), 1u);
  EXPECT_EQ(s.houses.size(), 4u);
  // A house whose person got out burns down without a death.
  EActionInfo leave = Info(trapped[3], houses[3]->GetId());
  mission->OnActionStart("EActionLeaveHouse", &leave);
  const int32_t rescued = trapped[3]->GetId();
  mission->OnObjectExploded(houses[3]);
  scene_->RemoveActorsAfterTick();
  EXPECT_NE(scene_->FindGenericObject(rescued), nullptr);
  EXPECT_EQ(s.diedInHouse, 1);
  EXPECT_EQ(mission->GetCounter("Person deaths"), 1);
}

TEST_F(Mission08Test, AFireJumpsFromABurningHouseUnlessItsFirstFireWentOut) {
  for (const bool putOut : {false, true}) {
    SCOPED_TRACE(putOut ? "the first fire went out" : "the first fire burns on");
    NewScene();
    BuildSquad();
    // The shared name joins the houses into one jump group. The sparks carry it with "_sparks"
    // added, and the group's timer bears the plain name.
    NamedUnit* first = MissionFixture::AddUnit(AK_HOUSE, "firejump1", 0.0f, 0.0f);
    NamedUnit* second = MissionFixture::AddUnit(AK_HOUSE, "firejump1", 0.0f, 500.0f);
    NamedUnit* ruin = MissionFixture::AddUnit(AK_HOUSE, "firejump1", 0.0f, 1000.0f);
    NamedUnit* sparks = MissionFixture::AddUnit(AK_OBJECT, "firejump1_sparks", 0.0f, 250.0f);
    // State 4 rules this house out as a target: the list checked at the end holds only the second
    // house, although the ruin has the same name.
    ruin->mObjectState = 4;
    FireMission08* mission = Start();
    // This has to come before the next line, whose operator[] would itself enter a missing id as
    // false and pass without the mission having touched the sparks.
    ASSERT_EQ(mission->effects.count(sparks->GetId()), 1u);
    EXPECT_FALSE(mission->effects[sparks->GetId()]) << "the sparks are stopped at the start";
    mission->OnObjectIgnited(first);
    EXPECT_TRUE(mission->effects[sparks->GetId()]);
    EXPECT_TRUE(mission->TimerRunning("firejump1"));
    // Set by hand in both runs, so the call to OnObjectExtinguished is the one difference between
    // them.
    first->mObjectState = 2;
    if (putOut) mission->OnObjectExtinguished(first);
    mission->OnTimer("firejump1", 60.0f);
    if (putOut) {
      EXPECT_FALSE(mission->effects[sparks->GetId()]);
      EXPECT_TRUE(mission->ignited.empty());
    } else {
      EXPECT_EQ(mission->ignited, std::vector<int32_t>{second->GetId()});
    }
  }
}

// --- The fire plane, commands and hints -------------------------------------------------------

TEST_F(Mission08Test, TheFirePlaneIsReadyAtTheStartAndAgainAfterItsTime) {
  BuildSquad();
  FireMission08* mission = Start();
  EXPECT_TRUE(mission->IsFirePlaneReady());
  mission->OnAfterCommand("PickSendFirePlanePosition", nullptr, nullptr);
  EXPECT_FALSE(mission->IsFirePlaneReady());
  EXPECT_TRUE(mission->GetState().once[EMission08::kPlaneUsed]);
  EXPECT_TRUE(mission->TimerRunning("IsFirePlaneReadyTime"));
  // The timer's end is reported directly. The hint about the plane is left out because the command
  // above has set kPlaneUsed.
  mission->OnTimer("Hint17Time", 180.0f);
  EXPECT_EQ(Count("HINT_M08_17"), 0u) << "the plane has been used";
  mission->OnTimer("IsFirePlaneReadyTime", 30.0f);
  EXPECT_TRUE(mission->IsFirePlaneReady());
  EXPECT_EQ(Count("HINT_FIREFIGHTINGPLANE_ON"), 1u);
  mission->OnAfterCommand("Cool", nullptr, nullptr);
  EXPECT_TRUE(mission->GetState().coolUsed);
}

TEST_F(Mission08Test, AJumpInjuresWithTheDrawBelowThreeTenthsAndTheFirstSuchJumpHints) {
  BuildSquad();
  FireMission08* mission = Start();
  struct Case {
    int draw;
    bool injures;
  };
  // Three tenths of a range up to 32767 is about 9830, so 9829 and 9831 lie just on either side.
  // The final 100 injures again, which makes three such jumps for the single hint counted below.
  for (const Case& c : {Case{0, true}, Case{9829, true}, Case{9831, false}, Case{32767, false}, Case{100, true}}) {
    SCOPED_TRACE(c.draw);
    mission->random = c.draw;
    EXPECT_EQ(mission->IsJumpPadHandled(nullptr, 0), c.injures);
  }
  EXPECT_EQ(Count("HINT_M08_03"), 1u);
}

// --- Reserves --------------------------------------------------------------------------------

TEST_F(Mission08Test, WreckedVehiclesBringTheirReservesAfterTheTunedLosses) {
  struct Case {
    int32_t type;
    int wrecks;
    const char* hint;
  };
  const Case cases[] = {
      {21, 1, "HINT_M08_SUPPLY_01"}, {24, 1, "HINT_M08_SUPPLY_02"}, {6, 1, "HINT_M08_SUPPLY_03"},
      {201, 1, "HINT_M08_SUPPLY_04"}, {7, 2, "HINT_M08_SUPPLY_05"}, {8, 2, "HINT_M08_SUPPLY_06"},
      {300, 2, nullptr},              {200, 2, "HINT_M08_SUPPLY_07"}, {102, 1, "HINT_M08_SUPPLY_08"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    NewScene();
    // The hint host is kept from case to case, and the counts below hold for one case alone.
    host.hints.clear();
    BuildSquad();
    EVehicle* reserve = AddWaiting(c.type);
    std::vector<EVehicle*> wrecks;
    // One vehicle more than the losses needed: for type 7, two wrecks bring the reserve and the
    // third shows that no other follows.
    for (int i = 0; i < c.wrecks + 1; ++i) wrecks.push_back(AddVehicle(("squad" + std::to_string(i)).c_str(), c.type));
    FireMission08* mission = Start();
    for (int i = 0; i < c.wrecks; ++i) {
      // Checked before each wreck, so a type that needs two losses is also seen to hold its
      // reserve back after the first.
      EXPECT_FALSE(Dispatched(*reserve)) << "after " << i << " wrecks";
      mission->OnVehicleWrecked(wrecks[i]);
    }
    EXPECT_TRUE(Dispatched(*reserve));
    EXPECT_EQ(Count("HINT_M08_01"), 1u);
    // Taken after the reserve has come: the general wreck hint and, where the type has one, the
    // supply hint. For type 300 only the general one is there, so the number is 1.
    const size_t hints = host.hints.size();
    if (c.hint != nullptr)
      EXPECT_EQ(Count(c.hint), 1u);
    else
      EXPECT_EQ(hints, 1u) << "the type-300 reserve comes silently";
    mission->OnVehicleWrecked(wrecks.back());
    EXPECT_EQ(host.hints.size(), hints) << "one reserve per type";
  }
}

TEST_F(Mission08Test, InjuredUnitsBringReservesAndShareTheFlagsOfTheVehicleTypes) {
  BuildSquad();
  EPerson* doctor2 = AddUnit("doc2", nullptr, &PersonRoleInfo::mIsDoctor);
  // This one type-21 vehicle answers two causes, the loss of the doctors and the wreck of a
  // type-21 vehicle, and whichever comes first uses it up.
  EVehicle* nef = AddWaiting(21);
  EVehicle* nefSquad = AddVehicle("nef", 21);
  FireMission08* mission = Start();
  EXPECT_EQ(mission->GetState().units[EMission08::kDoctors], 2);
  mission->OnPersonInjured(doctor);
  EXPECT_EQ(Count("HINT_M08_00"), 1u);
  EXPECT_FALSE(Dispatched(*nef));
  mission->OnPersonInjured(doctor2);
  EXPECT_TRUE(Dispatched(*nef));
  EXPECT_EQ(Count("HINT_M08_SUPPLY_09"), 1u);
  EXPECT_EQ(mission->GetState().units[EMission08::kDoctors], 0);
  mission->OnVehicleWrecked(nefSquad);
  EXPECT_EQ(Count("HINT_M08_SUPPLY_01"), 0u) << "the doctors' reserve was the type-21 reserve";
  EXPECT_EQ(Count("HINT_M08_00"), 1u);
  // No doctor is left. The reserve being on its way does not raise the count, so the mission is
  // lost for want of units.
  EXPECT_EQ(mission->UpdateObjectives(), 2);
  EXPECT_EQ(mission->GetState().failReason, EMission08::kFailUnits);
}

// --- Save data -------------------------------------------------------------------------------

TEST_F(Mission08Test, ASaveLoadsAndSavesAgainToTheSameBytesAndACutRecordFails) {
  BuildSquad();
  BuildHouses();
  FireMission08* mission = Start();
  EMission08::State& s = mission->GetState();
  // The ignition, the plane and the three values below move the state away from that of a fresh
  // mission, so a field that was not loaded would show.
  mission->OnObjectIgnited(houses[1]);
  mission->OnAfterCommand("PickSendFirePlanePosition", nullptr, nullptr);
  s.supply[EMission08::kSupplyGTW] = 1;
  s.touristLed = true;
  s.diedInHouse = 2;
  const testsupport::fs::path folder = testsupport::MakeTempFolder("zun-mission08");
  ASSERT_FALSE(folder.empty());
  const std::string first = (folder / "first").string();
  const std::string again = (folder / "again").string();
  ASSERT_TRUE(Save(*mission, first));
  auto* loaded = static_cast<EMission08*>(CreateMission(EMission08::kMissionNumber));
  ASSERT_NE(loaded, nullptr);
  ASSERT_TRUE(Load(*loaded, first));
  const EMission08::State& l = loaded->GetState();
  ASSERT_EQ(l.houses.size(), 5u);
  EXPECT_EQ(l.houses[4].person, trapped[4]->GetId());
  EXPECT_EQ(l.houses[3].name, BLWString(u"bighouse04"));
  EXPECT_FALSE(l.planeReady);
  EXPECT_TRUE(l.touristLed);
  EXPECT_EQ(l.diedInHouse, 2);
  EXPECT_EQ(l.supply[EMission08::kSupplyGTW], 1);
  ASSERT_TRUE(Save(*loaded, again));
  // Equal bytes also cover the saved fields that are not compared one by one above.
  EXPECT_EQ(testsupport::ReadBytes(first), testsupport::ReadBytes(again));

  // A record cut short fails and leaves the mission as it was.
  const std::string bytes = testsupport::ReadBytes(first);
  testsupport::WriteBytes(folder / "cut", bytes.substr(0, bytes.size() - 4));
  // The file holds 2 here. A load that wrote its values before noticing the missing last four
  // bytes would leave 2 in place of the 9.
  loaded->GetState().diedInHouse = 9;
  EXPECT_FALSE(Load(*loaded, (folder / "cut").string()));
  EXPECT_EQ(loaded->GetState().diedInHouse, 9);
  EXPECT_EQ(loaded->GetState().houses.size(), 5u);
  testsupport::RemoveTree(folder);
}

}  // namespace
