// The seventh campaign mission (number 7) on two towers and two bridges built in code: the name
// patterns of the start scan, the ice that melts beside a burning fire point, the re-ignition hint,
// the command rules on the first tower, failure and success with achievement 1, the reserves and
// tutorial hints, a map that lacks a part of the first tower, and the save record.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "baselib/blstring.h"
#include "game/mission_scripts/mission07.h"
#include "game/missions/mission_achievements.h"
#include "game/missions/mission_factory.h"
#include "game/missions/objective_list.h"
#include "game/objects/actor.h"
#include "game/objects/fire_object.h"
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

// The mission with the ice it melts recorded by name.
class MeltRecordingMission07 final : public EMission07 {
 public:
  // Holds one entry per piece in the order the calls come, with repeats kept, so a test can count
  // how often a piece melted. Tests clear it between steps.
  std::vector<std::string> melted;

 protected:
  // Replaces the base version and does not call it: here a melt leaves nothing but a name in the
  // list.
  void PlayMelt(EGenericObject& ice) override { melted.emplace_back(ice.GetName().GetText()); }
};

// Shared world for the tests below. BuildTowers and the Add helpers fill the scene first, then
// Start runs the mission over it; the two recorders collect what the mission tells the player and
// which achievements it unlocks.
class Mission07Test : public MissionScriptFixture {
 protected:
  // The base set-up comes first, then the recorders are put in place. The mission code receives
  // the addresses of fixture members here, which is why TearDown has to take the achievements
  // recorder out again.
  void SetUp() override {
    MissionFixture::SetUp();
    SetSessionHost(&host);
    SetUpScripts({"Extinguish", "EmptyCar", "CatchPerson", "UseRoadBlock"});
    SetMissionAchievements(&achievements);
  }
  void TearDown() override {
    // The recorder is a member of this fixture and dies with it, so the pointer is cleared before
    // anything else is torn down.
    SetMissionAchievements(nullptr);
    TearDownScripts(EMission07::kMissionNumber);
    MissionFixture::TearDown();
  }

  // Both towers and bridges with their ice; without `withTower1` the first tower is left out.
  void BuildTowers(bool withTower1 = true) {
    // Without the first tower t1p1, t1p2 and t1p3 stay null, so a test that passes false must not
    // use them. The ice with the first tower's names is added in both cases.
    if (withTower1) {
      t1p1 = AddUnit(AK_OBJECT, "bigtower1_part1", 0, 0);
      t1p2 = AddUnit(AK_OBJECT, "bigtower1_part2", 0, 100);
      t1p3 = AddUnit(AK_OBJECT, "bigtower1_part3", 0, 200);
    }
    t2p3 = AddUnit(AK_OBJECT, "bigtower2_part3", 500, 200);
    bridge1 = AddUnit(AK_OBJECT, "bridge1", 250, 0);
    // Three of these names belong to tower 1 part 1, one of them in small letters, so its list has
    // three entries only if the scan ignores case. Tower 1 part 2 and bridge 1 get one piece each.
    for (const char* ice : {"T1P1_1", "T1P1_2", "t1p1_2", "T1P2_2", "B1_2"}) AddUnit(AK_OBJECT, ice, 10, 10);
  }
  // Puts a fire point at its owner's position and ties the two together. It may be called before
  // Start, so that the start scan finds the fire, or after it, to offer the mission a fire point
  // that the scan has not seen.
  EFireObject* AddFire(EGenericObject* owner, const char* name, bool burning = false) {
    auto* fire = new EFireObject(eng::Vec4{owner->mPosition.x, owner->mPosition.y, 0.0f, 1.0f}, 20.0f, 40.0f,
                                 "Standard");
    scene_->AddActor(fire, true);
    fire->SetName(BLString(name).ToWide());
    fire->mOwner = owner;
    fire->mActive = true;
    fire->mBurning = burning;
    // The link runs both ways: the fire knows its owner through mOwner, and the owner lists the
    // fire. Setting only one side would leave an owner whose burning points cannot be found from
    // it.
    owner->mFireObjects.push_back(fire);
    return fire;
  }
  // Makes a reserve vehicle: hidden and kept from deploying by itself. The name is built from the
  // type, so two reserves of one type share a name and a test has to tell them apart by pointer.
  EVehicle* AddWaiting(int32_t type) {
    EVehicle* vehicle = AddVehicle(("waiting" + std::to_string(type)).c_str(), type);
    vehicle->mNoAutoDeploy = true;
    vehicle->Hide();
    return vehicle;
  }
  // A waiting vehicle has no actions, so one entry in its action list is taken as proof that the
  // mission has sent it off.
  static bool Dispatched(EVehicle& vehicle) { return vehicle.GetActionList().GetCount() > 0; }

  // The mission class is a parameter so that the melt-recording variant goes through the same
  // start as the plain one. With throughIntro false the caller gets the mission before the intro
  // and can change its state or check it there.
  template <class Mission = EMission07>
  Mission* Start(bool throughIntro = true) {
    auto* mission = new Mission();
    mission->StartMission();
    if (throughIntro) {
      // The intro is played by hand: the timer opens the cut-scene and the finished camera move
      // ends it. The order matters, since the second call closes what the first has begun.
      mission->OnTimer("Timer_CutSceneMissionStartStart", 0.0f);
      mission->OnCameraMoveFinished();
    }
    return mission;
  }
  size_t Count(const std::string& hint) const { return std::count(host.hints.begin(), host.hints.end(), hint); }
  size_t Messages(const std::string& name) const {
    return std::count(host.messages.begin(), host.messages.end(), name);
  }

  missiontest::RecordingHintHost host;
  missiontest::RecordingAchievements achievements;
  EGenericObject* t1p1 = nullptr;
  EGenericObject* t1p2 = nullptr;
  EGenericObject* t1p3 = nullptr;
  EGenericObject* t2p3 = nullptr;
  EGenericObject* bridge1 = nullptr;
};

// --- Names and melting ice -------------------------------------------------------------------

TEST(Mission07Names, EachNameJoinsTheListItsPatternNames) {
  using Kind = EMission07::NameKind;
  struct Case {
    const char* name;
    Kind kind;
  };
  // The table covers capital and small letters, numbers just out of range (tower 3, part 4, bridge
  // 3), a name cut off before its part number, and the empty name. The last four kinds of misfit
  // must all give kNone.
  const Case cases[] = {
      {"bigtower1_part2", Kind::kTower1Part2}, {"BIGTOWER1_PART3", Kind::kTower1Part3},
      {"bigtower2_part1", Kind::kTower2Part1}, {"bigtower3_part1", Kind::kNone},
      {"bigtower1_part4", Kind::kNone},        {"T1P1_3", Kind::kIceT1P1},
      {"T1P2_3", Kind::kIceT1P2},              {"T2P1_1", Kind::kIceT2P1},
      {"T2P2_1", Kind::kIceT2P2},              {"B1_2", Kind::kIceBridge1},
      {"B2_4", Kind::kIceBridge2},             {"Unnamed", Kind::kNone},
      {"T1P", Kind::kNone},                    {"bridge1", Kind::kBridge1},
      {"bridge2", Kind::kBridge2},             {"bridge3", Kind::kNone},
      {"", Kind::kNone},
  };
  for (const Case& c : cases) EXPECT_EQ(EMission07::ClassifyName(c.name), c.kind) << c.name;
  struct Point {
    const char* name;
    int point;
  };
  // A fire point counts when "walk", in any case and after any prefix, is followed by a digit from
  // 1 to 4; 0 means no fire point. So "bridgeWALK4" gives 4, while "walk5" is out of range,
  // "walker1" has letters in between and "alk1" lacks a letter.
  const Point points[] = {{"t1p1walk2", 2}, {"bridgeWALK4", 4}, {"walk1", 1}, {"walk5", 0},
                          {"walker1", 0},   {"walk", 0},        {"alk1", 0},  {"t1p1fire2", 0}};
  for (const Point& p : points) EXPECT_EQ(EMission07::FirePointNumber(p.name), p.point) << p.name;
}

TEST_F(Mission07Test, ABurningWalkwayMeltsOnlyItsPartsIceOfItsNumberAndAReignitionIsToldOnce) {
  BuildTowers();
  EFireObject* walk2 = AddFire(t1p1, "t1p1walk2", true);
  EFireObject* top = AddFire(t1p3, "t1p3walk3", true);
  auto* mission = Start<MeltRecordingMission07>();
  const EMission07::State& s = mission->GetState();
  EXPECT_EQ(s.objects[EMission07::kFirePoint2], walk2->GetId());
  EXPECT_EQ(s.objects[EMission07::kFirePoint3], top->GetId());
  EXPECT_EQ(s.ice[EMission07::kIceT1P1].size(), 3u);
  // At the start: the two pieces of tower 1 part 1 that end in "2"; the third part has no ice.
  EXPECT_EQ(mission->melted, (std::vector<std::string>{"T1P1_2", "t1p1_2"}));
  mission->melted.clear();
  // This point has a number, 3, but its owner is the tower's third part, for which no ice list
  // exists, so the number alone must not melt anything.
  mission->IsIgnitionAllowed(t1p3, top);
  EXPECT_TRUE(mission->melted.empty());
  // A second fire point of the burning object spreads the same fire: no re-ignition.
  EFireObject* walk1 = AddFire(t1p1, "t1p1walk1");
  // walk2 on the same object is still burning, which is what makes this a spread. walk1 was added
  // after the start scan, so its number has to come from the fire passed in.
  EXPECT_TRUE(mission->IsIgnitionAllowed(t1p1, walk1));
  EXPECT_EQ(mission->melted, (std::vector<std::string>{"T1P1_1"}));
  EXPECT_EQ(Count("HINT_M07_TUTORIAL_12"), 0u);
  // Put out, the object catches fire again and again: each ignition melts, the hint comes once.
  walk2->mBurning = false;
  EXPECT_TRUE(mission->IsIgnitionAllowed(t1p1, walk2));
  // One piece from walk1 plus the two that end in 2 makes three.
  EXPECT_EQ(mission->melted.size(), 3u);
  EXPECT_EQ(Count("HINT_M07_TUTORIAL_12"), 1u);
  EXPECT_TRUE(mission->IsIgnitionAllowed(t1p1, walk2));
  EXPECT_TRUE(mission->IsIgnitionAllowed(t1p1, walk2));
  // The list is not cleared and walk2 is not set burning by the test, so the two further calls add
  // two pieces each: 3 + 2 + 2 = 7.
  EXPECT_EQ(mission->melted.size(), 7u);
  EXPECT_EQ(Count("HINT_M07_TUTORIAL_12"), 1u);
  // The tower top was told first, once.
  EXPECT_EQ(Count("HINT_M07_TUTORIAL_03"), 1u);
}

// --- Command rules -----------------------------------------------------------------------------

TEST_F(Mission07Test, TheFirstTowerRefusesPersonsAndItsUpperPartsTheCannon) {
  BuildTowers();
  EVehicle* cannon = AddVehicle("cannon", EMission07::kTypeCannon);
  EVehicle* ladder = AddVehicle("ladder", EMission07::kTypeLadder);
  EPerson* firefighter = AddPerson("firefighter", PRT_SQUAD);
  EMission07* mission = Start();
  struct Case {
    EGenericObject* unit;
    EGenericObject* target;
    bool allowed;
  };
  // The rule depends on both unit and part: the cannon may work on the first tower's lowest part
  // only, the ladder reaches even the top, and persons are refused on the parts tried here. The
  // second tower and the bridge show that the refusals are bound to the first tower.
  const Case cases[] = {
      {cannon, t1p1, true},  {cannon, t1p2, false},     {cannon, t1p3, false},     {cannon, t2p3, true},
      {ladder, t1p3, true},  {firefighter, t1p1, false}, {firefighter, t1p3, false}, {firefighter, t2p3, true},
      {firefighter, bridge1, true},
  };
  for (const Case& c : cases)
    for (const char* command : {"Extinguish", "Move"})
      EXPECT_EQ(mission->IsCommandAllowed(command, c.unit, c.target), c.allowed)
          << c.unit->GetName().GetText() << " on " << c.target->GetName().GetText() << " " << command;
}

// --- Objectives, failure and success -----------------------------------------------------------

TEST_F(Mission07Test, TheMissionFailsAtTheDeathLimitOrABurnedDownPartOfTheFirstTower) {
  // The result is the value of UpdateObjectives: 0 while the mission goes on, 1 when it is won, 2
  // when it has failed.
  struct Case {
    const char* what;
    int32_t squadDeaths;
    int32_t civilDeaths;
    bool burnPart;
    int32_t result;
    const char* reasonText;
  };
  // The third row sets both causes at once to pin their order: with one death and a burned part
  // the reason must be the tower's, not the deaths'. The last row is the control that wins.
  const Case cases[] = {
      {"one squad death", 1, 0, false, 2, "TOO_MANY_DIED"},
      {"one civilian death", 0, 1, false, 2, "TOO_MANY_DIED"},
      {"a burned-down part outranks the deaths", 1, 0, true, 2, "HINT_M07_FAIL01"},
      {"nothing lost", 0, 0, false, 1, "UNKNOWN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BuildTowers();
    EMission07* mission = Start(false);
    // Nothing burns and nobody is hurt, which would win after the intro, as the last row shows;
    // before it the check must still answer 0.
    EXPECT_EQ(mission->UpdateObjectives(), 0);
    mission->OnTimer("Timer_CutSceneMissionStartStart", 0.0f);
    mission->OnCameraMoveFinished();
    mission->SetCounter("Squad deaths", c.squadDeaths);
    mission->SetCounter("Civil deaths", c.civilDeaths);
    if (c.burnPart) t1p2->mObjectState = EMission07::kBurnedDown;
    // The first check unlocks the achievement and waits; the next decides.
    int32_t result = mission->UpdateObjectives();
    // Only a 0 is asked again, so a failure reported by the first check is kept as it is.
    if (result == 0) result = mission->UpdateObjectives();
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(mission->GetFailReasonText(), BLWString(BLString(c.reasonText).ToWide()));
    // Each case needs a world without the units and counters of the one before. The game is
    // dropped before its scene and made again after it, and the host is set anew for the new game.
    // BuildTowers then replaces the unit pointers of the old case.
    game_.reset();
    scene_.reset();
    scene_ = std::make_unique<EScene>(false);
    game_ = std::make_unique<Game>();
    SetSessionHost(&host);
  }
}

TEST_F(Mission07Test, TheObjectivesFollowTheFiresAndTheInjuredAndTheAchievementKeepsItsTime) {
  struct Case {
    const char* what;
    float achievementTime;
    bool unlocked;
  };
  for (const Case& c : {Case{"within the time", 60.0f, true}, Case{"after the time", -1.0f, false}}) {
    SCOPED_TRACE(c.what);
    BuildTowers();
    EMission07* mission = Start(false);
    // The time is set before the intro runs, so the first check after it already sees the case's
    // value: 60 is still within the time, -1 is past it.
    mission->GetState().achievementTime = c.achievementTime;
    mission->OnTimer("Timer_CutSceneMissionStartStart", 0.0f);
    EXPECT_EQ(mission->GetState().cutsceneState, EMission07::kSceneIntro);
    mission->OnCameraMoveFinished();
    EXPECT_FALSE(mission->GetState().introRunning);
    EObjectiveList& objectives = mission->GetObjectives();
    // Nobody injured: objective 2 is solved at once, 0 of 0.
    const int32_t first = mission->UpdateObjectives();
    EXPECT_TRUE(objectives.IsSolved(EMission07::kObjective02));
    EXPECT_TRUE(objectives.IsSolved(EMission07::kObjective01));
    EXPECT_EQ(achievements.unlocked, c.unlocked ? std::vector<int32_t>{1} : std::vector<int32_t>{});
    // A check that unlocked the achievement does not win yet.
    EXPECT_EQ(first, c.unlocked ? 0 : 1);
    // A fire starting again takes objective 1 back; an injured person objective 2.
    mission->SetCounter("Burning Objects", 1);
    mission->SetCounter("Injured Persons", 1);
    // The result is worked out anew on each check: in the second case the check before this one
    // returned 1, and the reopened objectives bring it back to 0.
    EXPECT_EQ(mission->UpdateObjectives(), 0);
    EXPECT_FALSE(objectives.IsSolved(EMission07::kObjective01));
    EXPECT_FALSE(objectives.IsSolved(EMission07::kObjective02));
    EXPECT_EQ(Messages("HINT_M07_OBJ_03"), 1u);
    mission->SetCounter("Burning Objects", 0);
    mission->SetCounter("Injured Persons", 0);
    // No extra check is needed this time: the achievement is either unlocked already or out of
    // time, so nothing holds the win back.
    EXPECT_EQ(mission->UpdateObjectives(), 1);
    // Objective 1 was solved by the first check, taken back by the second and solved again by the
    // third, hence two messages.
    EXPECT_EQ(Messages("HINT_M07_OBJ_01"), 2u);
    EXPECT_EQ(achievements.unlocked.size(), c.unlocked ? 1u : 0u);
    // The recorders are fixture members and outlive the case. Left uncleared, the second case
    // would find achievement 1 unlocked and count the first case's messages with its own.
    achievements.unlocked.clear();
    host.messages.clear();
    game_.reset();
    scene_.reset();
    scene_ = std::make_unique<EScene>(false);
    game_ = std::make_unique<Game>();
    SetSessionHost(&host);
  }
}

TEST_F(Mission07Test, AMapWithoutTheFirstTowerIsReportedOnceAndDoesNotFail) {
  BuildTowers(false);
  EMission07* mission = Start();
  // Repeated checks show two things: an absent part is not taken for a burned-down one, and the
  // report does not come again with each check.
  for (int i = 0; i < 3; ++i) EXPECT_NE(mission->UpdateObjectives(), 2);
  size_t lines = 0;
  // rfind with position 0 can only match at the start of the line, so this counts the lines that
  // begin with the mission's mark.
  for (const std::string& line : console_.Lines()) lines += line.rfind("?EMission07:", 0) == 0 ? 1 : 0;
  EXPECT_EQ(lines, 1u);
}

// --- Reserves and tutorial hints ---------------------------------------------------------------

TEST_F(Mission07Test, TheLastDoctorBringsOneReserveAndTheCannonHintWaitsForATowerTop) {
  BuildTowers();
  // Two vehicles of the same type wait, so that the test can see that one is sent and the other is
  // held back.
  EVehicle* reserve = AddWaiting(EMission07::kTypeDoctor);
  EVehicle* second = AddWaiting(EMission07::kTypeDoctor);
  EVehicle* cannon = AddVehicle("cannon", EMission07::kTypeCannon);
  EPerson* doctor = AddPerson("doctor", PRT_SQUAD);
  doctor->GetRole()->mIsDoctor = true;
  EPerson* doctor2 = AddPerson("doctor 2", PRT_SQUAD);
  doctor2->GetRole()->mIsDoctor = true;
  EMission07* mission = Start();
  mission->OnPersonInjured(doctor);
  EXPECT_EQ(Count("HINT_M07_SUPPLY_01"), 1u);
  EXPECT_EQ(Count("HINT_M07_02"), 1u);
  // Either vehicle may go; the test does not fix which. The next line notes the choice so that the
  // other one can be checked after the second injury.
  EXPECT_TRUE(Dispatched(*reserve) || Dispatched(*second));
  const bool firstSent = Dispatched(*reserve);
  mission->OnPersonInjured(doctor2);
  EXPECT_EQ(Count("HINT_M07_SUPPLY_01"), 1u);
  // The count is used up although a second doctor vehicle still waits: the reserve is limited by
  // this number, not by the vehicles on the map.
  EXPECT_EQ(mission->GetState().reserve[EMission07::kDoctors], 0);
  EXPECT_FALSE(firstSent ? Dispatched(*second) : Dispatched(*reserve));
  // The cannon's hint comes only once a tower top has burned, and once.
  EXPECT_TRUE(mission->IsSelectionAllowed(cannon));
  EXPECT_EQ(Count("HINT_M07_TUTORIAL_04"), 0u);
  // The fire point may be null here; that the object is a tower top is enough to give the hint and
  // to open the way for the cannon's.
  mission->IsIgnitionAllowed(t2p3, nullptr);
  EXPECT_EQ(Count("HINT_M07_TUTORIAL_03"), 1u);
  mission->IsSelectionAllowed(cannon);
  mission->IsSelectionAllowed(cannon);
  EXPECT_EQ(Count("HINT_M07_TUTORIAL_04"), 1u);
  // The emptied police van ends the first tutorial reminder.
  mission->OnTimer("Timer_Tutorial_Hint01", 0.0f);
  EXPECT_EQ(Count("HINT_M07_TUTORIAL_01"), 1u);
  EVehicle* van = AddVehicle("van", EMission07::kTypePoliceVan);
  mission->OnAfterCommand("EmptyCar", van, nullptr);
  EXPECT_TRUE(mission->GetState().once[EMission07::kEmptyingDone]);
  // The timer fires once more after the van was emptied, and the count staying at 1 shows that
  // kEmptyingDone silences it.
  mission->OnTimer("Timer_Tutorial_Hint01", 0.0f);
  EXPECT_EQ(Count("HINT_M07_TUTORIAL_01"), 1u);
}

// --- Save data ---------------------------------------------------------------------------------

TEST_F(Mission07Test, ASaveRoundTripsToTheSameBytesAndACutRecordChangesNothing) {
  const testsupport::fs::path folder = testsupport::MakeTempFolder("zun-mission07");
  ASSERT_FALSE(folder.empty());
  BuildTowers();
  AddFire(t1p1, "t1p1walk1", true);
  EMission07* mission = Start();
  EMission07::State& s = mission->GetState();
  // The values differ from one another and are set by hand, so a field that is dropped or mixed up
  // in the record shows after loading.
  s.burned = {4, 5, 6};
  s.reserve[EMission07::kPolicemen] = 1;
  s.once[EMission07::kLadderHint] = true;
  // Set on purpose to something other than kFailNone; otherwise the check after loading could not
  // tell a reason left out of the record from one stored as none.
  s.failReason = EMission07::kFailDeaths;
  s.achievementTime = 42.5f;
  const std::string first = (folder / "first").string();
  const std::string again = (folder / "again").string();
  ASSERT_TRUE(Save(*mission, first));

  // The second mission comes from the factory and is never started, so what the checks below find
  // in its lists and flags has come from the record.
  auto* loaded = static_cast<EMission07*>(CreateMission(EMission07::kMissionNumber));
  ASSERT_NE(loaded, nullptr);
  ASSERT_TRUE(Load(*loaded, first));
  const EMission07::State& l = loaded->GetState();
  EXPECT_EQ(l.burned, (std::vector<int32_t>{4, 5, 6}));
  EXPECT_EQ(l.ice[EMission07::kIceBridge1].size(), 1u);
  EXPECT_EQ(l.objects[EMission07::kTower1Part3], t1p3->GetId());
  EXPECT_TRUE(l.once[EMission07::kLadderHint]);
  EXPECT_TRUE(l.objectivesAdded);
  EXPECT_FLOAT_EQ(l.achievementTime, 42.5f);
  // The fail reason is not stored.
  EXPECT_EQ(l.failReason, EMission07::kFailNone);
  // Saving the loaded mission again and comparing bytes also covers the fields that are not
  // checked one by one above.
  ASSERT_TRUE(Save(*loaded, again));
  auto bytes = [](const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const std::string saved = bytes(first);
  EXPECT_EQ(saved, bytes(again));
  // A record cut short fails and leaves the loaded mission as it was.
  const std::string cut = (folder / "cut").string();
  {
    std::ofstream out(cut, std::ios::binary);
    // Six bytes are missing at the end, so the load gets through most of the record before it runs
    // out of data.
    out << saved.substr(0, saved.size() - 6);
  }
  EXPECT_FALSE(Load(*loaded, cut));
  // These are the values of the earlier good load: a record that fails near its end must not leave
  // the part already read in the mission's state.
  EXPECT_EQ(loaded->GetState().burned, (std::vector<int32_t>{4, 5, 6}));
  EXPECT_FLOAT_EQ(loaded->GetState().achievementTime, 42.5f);
}

}  // namespace
