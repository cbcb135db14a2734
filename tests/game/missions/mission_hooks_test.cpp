// The mission hook interface: the base answers of a plain mission (a map plays as without a
// mission script), the action list following the action hooks' answers, the base trigger report,
// the session's mission step, a mission's deferred end, and renamed hooks reached by their callers.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/actions/action_registry.h"
#include "game/actors/path.h"
#include "game/actors/trigger.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission.h"
#include "game/missions/mission_triggers.h"
#include "game/objects/actor.h"
#include "game/session/game.h"
#include "tests/game/actions/actions_test_support.h"
#include "tests/game/missions/mission_fixture.h"

namespace {

using missiontest::MissionFixture;
using missiontest::NamedUnit;
using missiontest::RecordingMission;
using Strings = std::vector<std::string>;

// The test action registers once for the program.
const EActionRegistrar<actiontest::TestAction> gMissionHooksTestAction;

// Takes the list by value, so the mission's own log keeps its order. Sorting makes the comparison
// independent of the order in which a trigger visits its objects: "walker" joins the scene before
// "medic", yet the expected rows can list the names alphabetically.
Strings SortedHookCalls(Strings calls) {
  std::sort(calls.begin(), calls.end());
  return calls;
}

// --- The base answers ------------------------------------------------------------------------

TEST(MissionHookDefaults, EveryGateAndValueHookAnswersAsWithoutAMission) {
  // This test sets up no session, so the mission can live on the stack. The fixture's tests make
  // theirs with new, because there the session takes the mission over.
  EMission mission;
  NamedUnit unit(AK_VEHICLE);
  NamedUnit target(AK_OBJECT);
  // The rows that ask about a person pass this null pointer, so they also hold the base answers to
  // not reading the person.
  EPerson* person = nullptr;
  // The column and the tolerance are handed to one hook each and read back by the row that follows
  // it, which shows that the base answer leaves the caller's value alone.
  int32_t column = 20;
  float tolerance = 7.0f;
  bool result = false;
  struct Row {
    const char* hook;
    // A single number type lets bool, integer and float hooks share one table: true compares as 1,
    // false as 0, and an empty text is turned into 1 by its IsEmpty call.
    std::function<double()> answer;
    double expected;
  };
  // The lambdas capture by reference and run only in the loop below, in table order. The two
  // "keeps" rows depend on this: moved ahead of the hook they belong to, they would read a value
  // that no hook has had the chance to change.
  const std::vector<Row> rows = {
      {"UpdateObjectives", [&] { return mission.UpdateObjectives(); }, 0},
      {"GetRatingFactor", [&] { return mission.GetRatingFactor(); }, 1.0},
      {"OnMoveCollision", [&] { return mission.OnMoveCollision(&unit, &target, 1); }, 0},
      {"OnPathEnd without a path", [&] { return mission.OnPathEnd(nullptr, &unit); }, 0},
      {"LooksAlongCameraPath", [&] { return mission.LooksAlongCameraPath(); }, 0},
      {"OnActionStart", [&] { return mission.OnActionStart("EActionFindPath", nullptr); }, 0},
      {"OnActionEnd", [&] { return mission.OnActionEnd("EActionFindPath", nullptr); }, 0},
      {"OnActionAbort", [&] { return mission.OnActionAbort("EActionFindPath", nullptr); }, 0},
      {"OnTag", [&] { return mission.OnTag(&unit, "tag"); }, 1},
      {"OverrideCommandCheck", [&] { return mission.OverrideCommandCheck(result, &target); }, 0},
      {"IsCommandAllowed", [&] { return mission.IsCommandAllowed("Extinguish", &unit, &target); }, 1},
      {"IsCommandOffered", [&] { return mission.IsCommandOffered("Extinguish", &unit); }, 1},
      {"IsOrderPositionAllowed", [&] { return mission.IsOrderPositionAllowed({1, 2, 3, 1}); }, 1},
      {"IsShotEffective", [&] { return mission.IsShotEffective(&unit, &target); }, 1},
      {"IsCommandTargetSpecial", [&] { return mission.IsCommandTargetSpecial(5); }, 0},
      {"GetShotHitValue", [&] { return mission.GetShotHitValue(&unit, person); }, 0},
      {"GetCommandRange", [&] { return mission.GetCommandRange(1, 2); }, 0},
      {"MayRedirect", [&] { return mission.MayRedirect(&unit, &target); }, 1},
      {"MayHalt", [&] { return mission.MayHalt(&unit, &target); }, 1},
      {"OnPersonRoleNotice", [&] { return mission.OnPersonRoleNotice(person); }, 1},
      {"SpareCheckA", [&] { return mission.SpareCheckA(1, 2); }, 1},
      {"OnFirePlaneDrop", [&] { return mission.OnFirePlaneDrop({0, 0, 0, 1}, 100.0f); }, 1},
      {"IsExplosionAllowed", [&] { return mission.IsExplosionAllowed(&target); }, 1},
      {"IsIgnitionAllowed", [&] { return mission.IsIgnitionAllowed(&target, nullptr); }, 1},
      {"IsDestructionAllowed", [&] { return mission.IsDestructionAllowed(&target); }, 1},
      {"OnObjectIgnited", [&] { return mission.OnObjectIgnited(&target); }, 1},
      {"OnObjectExtinguished", [&] { return mission.OnObjectExtinguished(&target); }, 1},
      {"IsSelectionAllowed", [&] { return mission.IsSelectionAllowed(&unit); }, 1},
      {"IsDeselectionAllowed", [&] { return mission.IsDeselectionAllowed(&unit, 0); }, 1},
      {"GetVehicleLabel is empty", [&] { return mission.GetVehicleLabel(&unit).IsEmpty(); }, 1},
      {"IsShowAllowed", [&] { return mission.IsShowAllowed(3); }, 1},
      {"IsPersonAttractable", [&] { return mission.IsPersonAttractable(person); }, 1},
      {"GetEntryPointState", [&] { return mission.GetEntryPointState(3); }, 0},
      {"OverrideFlightTarget", [&] { return mission.OverrideFlightTarget(&unit, tolerance); }, 0},
      {"OverrideFlightTarget keeps the tolerance", [&] { return tolerance; }, 7.0},
      {"IsFirePlaneReady", [&] { return mission.IsFirePlaneReady(); }, 0},
      {"IsShotAllowed", [&] { return mission.IsShotAllowed(&unit, &target, nullptr); }, 1},
      {"OnShot", [&] { return mission.OnShot(&unit, 1); }, 1},
      {"IsSpawnBlocked", [&] { return mission.IsSpawnBlocked(nullptr, nullptr, column); }, 0},
      {"IsSpawnBlocked keeps the column", [&] { return column; }, 20},
      {"IsJumpPadHandled", [&] { return mission.IsJumpPadHandled(&unit, 1); }, 0},
      {"IsTransportHandled", [&] { return mission.IsTransportHandled(&unit); }, 0},
      {"GetPersonRoleRange", [&] { return mission.GetPersonRoleRange(); }, -1.0},
      {"GetFlashRange", [&] { return mission.GetFlashRange(); }, -1.0},
      {"GetWaterRange", [&] { return mission.GetWaterRange(); }, 1250.0},
      {"IsSpecialWaterMode", [&] { return mission.IsSpecialWaterMode(); }, 0},
      {"IsUseSpecial", [&] { return mission.IsUseSpecial(); }, 0},
      {"IsRouterFlagSet", [&] { return mission.IsRouterFlagSet(); }, 0},
      {"IsVehicleFunctionFlag", [&] { return mission.IsVehicleFunctionFlag(); }, 0},
      {"IsCommandTargetAllowed", [&] { return mission.IsCommandTargetAllowed(&unit, &target, 0); }, 0},
      {"IsInputLocked", [&] { return mission.IsInputLocked(); }, 0},
      {"IsOrderPlacementSpecial", [&] { return mission.IsOrderPlacementSpecial(); }, 0},
      {"GetFailReasonText is empty", [&] { return mission.GetFailReasonText().IsEmpty(); }, 1},
      {"GetSupervisorFailText is empty", [&] { return mission.GetSupervisorFailText().IsEmpty(); }, 1},
      {"GetSupervisorResultText is empty",
       [&] { return mission.GetSupervisorResultText(1, 1, 1, 1, 3, 100000, 1).IsEmpty(); }, 1},
  };
  // The float answers widen to double without loss here, since 1.0, -1.0, 7.0 and 1250.0 are exact
  // in both types. A new row with a value such as 0.1f would need its expectation written as a
  // float.
  for (const Row& row : rows) EXPECT_DOUBLE_EQ(row.answer(), row.expected) << row.hook;
  // The input-lock hook answers the flag the script stores.
  mission.SetInputLock(true);
  // This comes after the table because the IsInputLocked row expects 0 from the same mission
  // object.
  EXPECT_TRUE(mission.IsInputLocked());
}

// Of the two flags the second is the one set in both calls that count. With neither flag the
// progress stays 0, and the two calls with the second flag, one with and one without the first,
// bring it to 20 together. Keys 8, 9 and 0 leave that 20 alone even with both flags set.
TEST(MissionHookDefaults, TheNumberKeySevenStepsTheDerrickProgressWithCtrlOnly) {
  EMission mission;
  mission.OnKey7(false, false);
  EXPECT_EQ(mission.GetDerrickProgress(), 0);
  mission.OnKey7(true, true);
  mission.OnKey7(false, true);
  EXPECT_EQ(mission.GetDerrickProgress(), 20);
  mission.OnKey8(true, true);
  mission.OnKey9(true, true);
  mission.OnKey0(true, true);
  EXPECT_EQ(mission.GetDerrickProgress(), 20);
}

// Runs a base mission over a small map for half a minute and checks that nothing is decided, shown
// or scheduled, and that the game's own events pass through the mission unhindered.
TEST_F(MissionFixture, APlainMissionPlaysAMapAsWithoutAMissionScript) {
  NamedUnit* house = AddUnit(AK_OBJECT, "house", 100, 100);
  // The session's object pass takes units of the vehicle and person kinds for real vehicles and
  // persons: the ticked map holds plain objects.
  NamedUnit* engine = AddUnit(AK_OBJECT, "engine", 120, 100);
  // The square reaches from 0 to 500 on both axes, so both units stand inside it and the base
  // mission's trigger report has something to handle on the ticks that follow.
  AddTrigger("zone", mission_triggers::kObjects | mission_triggers::kVehicles, 0, 0, 500);
  auto* mission = new EMission();
  // Constructing the mission is enough to make it the running one: no call registers it in
  // between. The session owns it from here, so the test must not delete it.
  ASSERT_EQ(game_->GetMission(), mission);
  // 600 frames of 1/20 second are 30 seconds of play. The bound of 599 leaves room for one frame
  // that completes no tick.
  EXPECT_GE(RunTicks(600), 599);
  EXPECT_EQ(game_->GetMission(), mission);
  // The result 0 means undecided. Together with the empty screen list and the pending mission 0 it
  // shows that 30 seconds of play neither ended nor replaced the mission.
  EXPECT_EQ(game_->GetLastMissionResult(), 0);
  EXPECT_TRUE(host_.results.empty());
  EXPECT_EQ(game_->GetPendingMission(), 0);
  for (const char* command : {"Extinguish", "Move", "PickSendFirePlanePosition", "GoHome"})
    EXPECT_TRUE(mission->IsCommandAllowed(command, engine, house)) << command;
  // Objects burn and stop burning as the game decides: the mission only counts them.
  house->SetBurning(true);
  // SetBurning reaches the mission through its ignited and extinguished hooks, whose base versions
  // keep this named counter: 0 to 1 when the house is lit, and back to 0 when it is put out.
  EXPECT_EQ(mission->GetCounter("Burning Objects"), 1);
  house->SetBurning(false);
  EXPECT_EQ(mission->GetCounter("Burning Objects"), 0);
  EXPECT_TRUE(mission->IsExplosionAllowed(house));
  EXPECT_TRUE(mission->IsIgnitionAllowed(house, nullptr));
}

// The answer 1 asks for the actor's removal at the end of its path. It needs both the end flag and
// a path type that has an end, so a loop or ping-pong path answers 0 even with the flag set.
TEST_F(MissionFixture, ThePathEndRemovesOnlyAtTheEndOfAForwardOrBackwardPathWithItsEndFlag) {
  auto* mission = new EMission();
  struct Row {
    int32_t type;
    bool deleteAtEnd;
    int32_t answer;
  };
  // The four types are tried with the flag set. Without it only the forward and backward paths are
  // repeated, because those are the ones whose answer the flag changes.
  const std::vector<Row> rows = {
      {EPath::kForward, true, 1},  {EPath::kBackward, true, 1},  {EPath::kLoop, true, 0},
      {EPath::kPingPong, true, 0}, {EPath::kForward, false, 0}, {EPath::kBackward, false, 0},
  };
  // One path serves all rows. The loop writes both fields that the answer depends on, so nothing
  // carries over from one row to the next.
  EPath path;
  for (const Row& row : rows) {
    path.mType = row.type;
    path.mDeleteAtEnd = row.deleteAtEnd;
    EXPECT_EQ(mission->OnPathEnd(&path, nullptr), row.answer) << "type " << row.type << " end flag " << row.deleteAtEnd;
  }
  // Another actor is no path.
  NamedUnit* unit = AddUnit(AK_OBJECT, "crate", 0, 0);
  // The first argument is a game object here, so the hook has to find out what kind of actor it
  // was given before it reads any path field.
  EXPECT_EQ(mission->OnPathEnd(unit, unit), 0);
}

// --- The action hooks as the action list follows them ------------------------------------------

using ActionAnswers = actiontest::ActionFixture;

TEST_F(ActionAnswers, TheListFollowsTheStartAndEndAnswers) {
  using actiontest::Log;
  // The two answers are what the fixture's mission gives for action "A". The other fields say what
  // one Update must leave behind: the labels still in the list, and whether the end hook was asked
  // at all.
  struct Row {
    const char* what;
    int32_t startAnswer;
    int32_t endAnswer;
    Strings left;
    bool endAsked;
  };
  // Start answers: 0 runs the action, 1 drops just this action, 2 drops the whole list. End
  // answers: 0 removes the finished action, 1 keeps it. In the second and third rows the end
  // answer is 0 but has no effect, because A is gone before it could finish.
  const std::vector<Row> rows = {
      {"start 0 runs it, end 0 removes it", 0, 0, {"B"}, true},
      {"start 1 removes it without running and without the end hook", 1, 0, {"B"}, false},
      {"start 2 clears the whole list", 2, 0, {}, false},
      {"end 1 keeps it at the head to start again", 0, 1, {"A", "B"}, true},
  };
  for (const Row& row : rows) {
    // The log is shared by the whole test program, so entries such as "end:A" from the row before
    // would satisfy this row's checks if it were not emptied.
    Log().clear();
    actiontest::Unit* unit = AddUnit();
    // A is scripted to finish at its first update, so a single Update of the list takes it from
    // the start hook through to the end hook.
    Push(*unit, "A", {AR_FINISHED});
    Push(*unit, "B");
    // Assigning a whole new map, rather than one entry, drops the answers that the previous row
    // left in the fixture's mission.
    mission_.start = {{"A", row.startAnswer}};
    mission_.end = {{"A", row.endAnswer}};
    unit->GetActionList().Update();
    EXPECT_EQ(Labels(unit->GetActionList()), row.left) << row.what;
    EXPECT_EQ(actiontest::Logged("end:A"), row.endAsked) << row.what;
    // A runs exactly when its start answer is 0, so the log must show its update in the first and
    // last rows and not in the two between.
    EXPECT_EQ(actiontest::Logged("A.update"), row.startAnswer == 0) << row.what;
  }
}

TEST_F(ActionAnswers, AFailedStartReportsEveryStartedActionAborted) {
  using actiontest::Log;
  actiontest::Unit* unit = AddUnit();
  // A runs (started), then B is pushed ahead of it and refused with 2: the whole list goes and
  // A, the started one, is reported aborted.
  Push(*unit, "A");
  // This update starts A and leaves it in the list, which is what makes it a started action when B
  // is refused below.
  unit->GetActionList().Update();
  Push(*unit, "B", {AR_RUNNING}, APM_NEXT);
  mission_.start["B"] = 2;
  // Emptied so that the abort entries checked below can only come from the second update.
  Log().clear();
  unit->GetActionList().Update();
  // A refused start with 2 removes B itself as well as A, but only A had begun and so only A gets
  // the abort report.
  EXPECT_TRUE(unit->GetActionList().IsEmpty());
  EXPECT_TRUE(actiontest::Logged("abort:A"));
  EXPECT_FALSE(actiontest::Logged("abort:B")) << "B never started";
}

TEST_F(ActionAnswers, EndOneStartsTheSameActionAgain) {
  using actiontest::Log;
  actiontest::Unit* unit = AddUnit();
  // The pointer is kept to check identity: after an end answer of 1 the very same action object
  // has to be at the head, not a new one with the same label.
  actiontest::TestAction* a = Push(*unit, "A", {AR_FINISHED});
  Push(*unit, "B");
  mission_.end["A"] = 1;
  unit->GetActionList().Update();
  EXPECT_EQ(unit->GetActionList().GetCurrent(), a) << "kept at the head";
  Log().clear();
  // Back to 0, so that the second run can end normally. The first entry logged after this shows
  // what the list does with a kept action: it goes through the start hook again before its update.
  mission_.end["A"] = 0;
  unit->GetActionList().Update();
  // A fatal check, because reading the front of an empty log on the next line would be undefined.
  ASSERT_FALSE(Log().empty());
  EXPECT_EQ(Log().front(), "start:A") << "asked again before it runs again";
  EXPECT_TRUE(actiontest::Logged("A.update")) << "and runs again";
}

// --- The trigger report ------------------------------------------------------------------------

TEST(MissionTriggerDecision, KindMasksOfTheFilterBits) {
  using namespace mission_triggers;
  // The squad bits give the same kind as their plain counterparts, so the mask alone cannot tell a
  // squad car from a civil one: Matches decides that from the candidate's civil flag and role. The
  // name bit opens all three kinds, since an object of any kind can bear the name.
  EXPECT_EQ(KindMask(0), 0u);
  EXPECT_EQ(KindMask(kObjects), kObjectKind);
  EXPECT_EQ(KindMask(kVehicles), kVehicleKind);
  EXPECT_EQ(KindMask(kSquadVehicles), kVehicleKind);
  EXPECT_EQ(KindMask(kPersons), kPersonKind);
  EXPECT_EQ(KindMask(kSquadPersons), kPersonKind);
  EXPECT_EQ(KindMask(kByName), kObjectKind | kVehicleKind | kPersonKind);
}

TEST_F(MissionFixture, TriggersReportTheObjectsTheirFiltersAccept) {
  using namespace mission_triggers;
  // Each unit stands at y 100 and its own x. With the trigger square reaching from 0 to 500, x
  // values up to 300 are inside and the one at 5000 is outside, whatever its filter would say.
  auto add = [&](uint32_t kind, const char* name, bool civil, int role, float x) {
    NamedUnit* unit = AddUnit(kind, name, x, 100);
    unit->civil = civil;
    unit->role = role;
  };
  // The second object shares its name with the trigger, which the row with the name bit alone
  // relies on. The car is civil and the engine is not, the walker has another role than the medic:
  // each pair separates a plain filter from its squad form.
  add(AK_OBJECT, "crate", false, 0, 100);
  add(AK_OBJECT, "zone", false, 0, 140);
  add(AK_VEHICLE, "car", true, 0, 180);
  add(AK_VEHICLE, "engine", false, 0, 220);
  add(AK_PERSON, "walker", false, 1, 260);
  add(AK_PERSON, "medic", false, kSquadRole, 300);
  add(AK_OBJECT, "outside", false, 0, 5000);
  Trigger* trigger = AddTrigger("zone", 0, 0, 0, 500);
  ASSERT_NE(trigger, nullptr);
  RecordingMission* mission = StartRecordingMission();
  struct Row {
    int32_t bits;
    const char* filterName;
    bool enabled;
    Strings reported;
  };
  // With the squad vehicle bit the civil car drops out and the engine remains. In the row that
  // sets all five kind bits the engine matches two of them, as does the medic, and each is still
  // reported once.
  const std::vector<Row> rows = {
      {0, "", true, {}},
      {kObjects, "", true, {"crate", "zone"}},
      {kVehicles, "", true, {"car", "engine"}},
      {kPersons, "", true, {"medic", "walker"}},
      {kSquadVehicles, "", true, {"engine"}},
      {kSquadPersons, "", true, {"medic"}},
      {kObjects | kVehicles | kPersons | kSquadVehicles | kSquadPersons, "", true,
       {"car", "crate", "engine", "medic", "walker", "zone"}},
      // Exactly 8: the object named as the trigger, whatever the filter name.
      {kByName, "crate", true, {"zone"}},
      // Bit 3 with others: a kind match that also bears the filter name.
      {kByName | kObjects, "crate", true, {"crate"}},
      {kByName | kVehicles, "car", true, {"car"}},
      {kByName | kSquadVehicles, "car", true, {}},
      {kByName | kSquadVehicles, "engine", true, {"engine"}},
      {kByName | kPersons | kSquadPersons, "medic", true, {"medic"}},
      {kByName | kObjects, "nobody", true, {}},
      {kObjects | kVehicles, "", false, {}},
  };
  for (const Row& row : rows) {
    // The same trigger is rewritten for each row instead of adding new ones, so exactly one
    // trigger reports and the "trigger:zone:" prefix holds throughout.
    trigger->mFlags = row.bits;
    trigger->mNameFilter = BLString(row.filterName).ToWide();
    trigger->mActive = row.enabled;
    mission->calls.clear();
    // Called directly rather than through a session tick: this scene holds plain units of the
    // vehicle and person kinds, which the session's object pass would take for real vehicles and
    // persons.
    mission->UpdateTriggers();
    Strings expected;
    for (const std::string& name : row.reported) expected.push_back("trigger:zone:" + name);
    EXPECT_EQ(SortedHookCalls(mission->calls), expected) << "bits " << row.bits << " filter " << row.filterName;
  }
  // Every tick reports again.
  trigger->mFlags = kSquadPersons;
  // The last row left the trigger disabled. Two passes then give two entries for the medic, so a
  // trigger keeps no memory of who is already inside it.
  trigger->mActive = true;
  mission->calls.clear();
  mission->UpdateTriggers();
  mission->UpdateTriggers();
  EXPECT_EQ(mission->calls, (Strings{"trigger:zone:medic", "trigger:zone:medic"}));
}

TEST(MissionTriggerDecision, ADecisionTableOverKindsRolesAndNames) {
  using namespace mission_triggers;
  // The fields are the kind, the civil flag, the role and the name. All candidates but the last
  // are called "a", so the rows differ by kind, flag or role and not by name.
  const Candidate object{kObjectKind, false, 0, "a"};
  const Candidate civilCar{kVehicleKind, true, 0, "a"};
  const Candidate squadCar{kVehicleKind, false, 0, "a"};
  const Candidate civilian{kPersonKind, false, 1, "a"};
  const Candidate squadPerson{kPersonKind, false, kSquadRole, "a"};
  const Candidate unnamed{kObjectKind, false, 0, nullptr};
  struct Row {
    int32_t bits;
    const char* filter;
    const Candidate* candidate;
    bool matches;
  };
  // Matches takes the bits, the trigger's own name and the filter name. The trigger is called "t"
  // in the loop, so the name bit alone rejects "a". With a kind bit added the filter name counts
  // instead, and "A" fails against "a" because the comparison is case-sensitive.
  const std::vector<Row> rows = {
      {kObjects, "", &object, true},         {kObjects, "", &civilCar, false},
      {kVehicles, "", &civilCar, true},      {kSquadVehicles, "", &civilCar, false},
      {kSquadVehicles, "", &squadCar, true}, {kPersons, "", &civilian, true},
      {kSquadPersons, "", &civilian, false}, {kSquadPersons, "", &squadPerson, true},
      {kByName, "", &object, false},         {kByName | kObjects, "a", &object, true},
      {kByName | kObjects, "A", &object, false},
      // A null name equals the empty one.
      {kByName | kObjects, "", &unnamed, true},
  };
  for (const Row& row : rows)
    EXPECT_EQ(Matches(row.bits, "t", row.filter, *row.candidate), row.matches)
        << "bits " << row.bits << " filter '" << row.filter << "' kind " << row.candidate->kind;
  // Exactly 8 compares with the trigger's own name.
  EXPECT_TRUE(Matches(kByName, "a", "zzz", squadPerson));
}

// --- The session's mission step ------------------------------------------------------------------

TEST_F(MissionFixture, TheMissionStepFollowsFreeplayInputLockResultAndObjectives) {
  // The member is the result that the mission sets on itself, where 0 is none, 1 won and 2 lost,
  // and the objectives value is what UpdateObjectives answers. The last three fields are the
  // expected outcome: screens shown, mission scheduled next and result remembered.
  struct Row {
    const char* what;
    bool freeplay;
    bool locked;
    int32_t member;
    int32_t objectives;
    std::vector<int> screens;
    int32_t pending;
    int32_t cached;
  };
  // A locked input changes what a win means: it schedules mission 1 and remembers no result, with
  // or without freeplay. This holds for a win reported by the objectives. The last row sets the
  // member to 1 instead, and there the result is remembered and nothing is scheduled.
  const std::vector<Row> rows = {
      {"running", false, false, 0, 0, {}, 0, 0},
      {"won", false, false, 0, 1, {1}, 0, 1},
      {"lost", false, false, 0, 2, {2}, 0, 2},
      {"the result member wins over the objectives", false, false, 2, 1, {2}, 0, 2},
      {"freeplay shows no screen", true, false, 0, 1, {}, 0, 1},
      {"a locked win switches to the next campaign mission", false, true, 0, 1, {}, 1, 0},
      {"a locked win in freeplay too", true, true, 0, 1, {}, 1, 0},
      {"a locked loss only caches", false, true, 0, 2, {}, 0, 2},
      {"a locked result member switches nothing", false, true, 1, 0, {}, 0, 1},
  };
  for (const Row& row : rows) {
    RecordingMission* mission = StartRecordingMission();
    // A row that shows a screen leaves the session paused, so the pause and the pending mission
    // are undone for the next row. The remembered result needs no line of its own: starting a
    // mission has to clear it, or the "won" row would stop the step of the "lost" row.
    game_->Resume();
    game_->SetPendingMission(0, 0);
    game_->SetFreeplay(row.freeplay);
    host_.results.clear();
    mission->SetInputLock(row.locked);
    if (row.member == 1) mission->SetSucceeded();
    if (row.member == 2) mission->SetFailed();
    mission->objectives = row.objectives;
    game_->CheckMissionResult();
    EXPECT_EQ(host_.results, row.screens) << row.what;
    EXPECT_EQ(game_->GetPendingMission(), row.pending) << row.what;
    EXPECT_EQ(game_->GetLastMissionResult(), row.cached) << row.what;
    // The pause goes with the screen, not with the result: a freeplay win is remembered as 1 and
    // the game still runs on.
    EXPECT_EQ(game_->IsPaused(), !row.screens.empty()) << row.what;
    EXPECT_LE(mission->objectiveCalls, 1) << row.what << ": asked at most once per step";
    // A result the mission has set on itself is taken first and the objectives are not asked, so
    // the row with member 2 and objectives 1 ends as lost.
    if (row.member != 0) {
      EXPECT_EQ(mission->objectiveCalls, 0) << row.what;
    }
  }
  game_->SetFreeplay(false);
}

TEST_F(MissionFixture, ACachedResultStopsTheMissionSteps) {
  RecordingMission* mission = StartRecordingMission();
  mission->objectives = 1;
  game_->CheckMissionResult();
  ASSERT_EQ(game_->GetLastMissionResult(), 1);
  // A countdown of 0 is due at once, so it can still be active after five more steps only if those
  // steps leave the mission alone.
  mission->StartCountdown(0);
  const int calls = mission->objectiveCalls;
  for (int i = 0; i < 5; ++i) game_->CheckMissionResult();
  EXPECT_EQ(mission->objectiveCalls, calls);
  EXPECT_TRUE(mission->IsCountdownActive()) << "the base tick no longer runs";
  EXPECT_EQ(host_.results, (std::vector<int>{1}));
}

// --- The deferred end ----------------------------------------------------------------------------

TEST_F(MissionFixture, AMissionThatEndsItselfInItsObjectivesEndsAfterTheStep) {
  // Without the map first: the console keeps its lines.
  for (const bool loadsMap : {false, true}) {
    RecordingMission* mission = StartRecordingMission();
    // The destructor clears this flag, so the test can see the mission's end without touching the
    // pointer, which is no longer valid after the step.
    bool alive = true;
    mission->alive = &alive;
    mission->endFromObjectives = true;
    mission->endLoadsMap = loadsMap;
    game_->CheckMissionResult();
    EXPECT_FALSE(alive) << "ended after the step";
    EXPECT_EQ(game_->GetMission(), nullptr);
    EXPECT_EQ(Printed("Loading Map 'mod:Maps/default/default.zqm'"), loadsMap);
    // Without a mission the step does nothing.
    game_->CheckMissionResult();
  }
}

TEST_F(MissionFixture, AnEndRequestedOutsideTheStepWaitsForIt) {
  RecordingMission* mission = StartRecordingMission();
  bool alive = true;
  mission->alive = &alive;
  // The second request adds the map to the first, plain one. Neither ends the mission on the spot:
  // its flag stays true until the next mission step.
  mission->RequestEnd(false);
  mission->RequestEnd(true);
  EXPECT_TRUE(mission->EndLoadsDefaultMap()) << "requests add up";
  EXPECT_TRUE(alive);
  EXPECT_EQ(game_->GetMission(), mission);
  game_->CheckMissionResult();
  EXPECT_FALSE(alive);
}

// --- Renamed hooks reached by their callers ------------------------------------------------------

TEST_F(MissionFixture, CallersReachTheRenamedHooksOfTheRunningMission) {
  NamedUnit* house = AddUnit(AK_OBJECT, "house", 100, 100);
  NamedUnit* medic = AddUnit(AK_OBJECT, "medic", 140, 100);
  // With the name bit and a kind bit together the filter name must match, so of the two objects in
  // the square the medic is reported and the house is not.
  AddTrigger("yard", mission_triggers::kByName | mission_triggers::kObjects, 0, 0, 500)->mNameFilter = u"medic";
  RecordingMission* mission = StartRecordingMission();
  // The burning flag (object): OnObjectIgnited and OnObjectExtinguished.
  house->SetBurning(true);
  house->SetBurning(false);
  // Deselection (object): IsDeselectionAllowed.
  medic->mSelectionMask = 1u;
  medic->DeselectForPlayer(0);
  // The session's tick: UpdateTriggers while the result member is 0.
  EXPECT_GE(RunTicks(2), 1);
  EXPECT_GE(mission->triggerUpdates, 1);
  // The log is copied because later ticks add to it. The check looks for each entry and not for
  // the exact list, since the trigger reports again on every tick.
  const Strings calls = mission->calls;
  for (const char* call : {"ignited:house", "extinguished:house", "deselect:medic:0", "trigger:yard:medic"})
    EXPECT_NE(std::find(calls.begin(), calls.end(), call), calls.end()) << call;
  // The session's frame: the cut-scene hook while the controller plays a cut-scene.
  RunTicks(2);
  // Ordinary frames must not reach the cut-scene hook, which is why the zero is checked before the
  // camera controller is switched on.
  EXPECT_EQ(mission->cutsceneFrames, 0);
  mission->GetCameraController()->SetActive(true);
  RunTicks(2);
  EXPECT_GE(mission->cutsceneFrames, 2);
  mission->GetCameraController()->SetActive(false);
  // A result member stops the trigger reports.
  mission->SetFailed();
  // Read after SetFailed with no tick in between, so any trigger report that follows the result
  // would raise the count above this value.
  const int updates = mission->triggerUpdates;
  RunTicks(3);
  EXPECT_EQ(mission->triggerUpdates, updates);
}

}  // namespace
