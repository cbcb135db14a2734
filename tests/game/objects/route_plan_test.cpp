// A game object's action list queries, the paths it is given with their speed ramp, the
// queueing of planned route steps as actions made by class name, the route planner across areas
// joined by bridge install points and through enterable houses, and the move-to orders.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/render/model_entity.h"
#include "game/actions/cross_bridge.h"
#include "game/actions/find_path.h"
#include "game/actions/fly_to.h"
#include "game/actions/move_action.h"
#include "game/actions/small_actions.h"
#include "net/netarchive.h"
#include "tests/game/objects/route_plan_support.h"
#include "game/objects/route_step.h"

namespace routeplan {
namespace {

// ---------------------------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------------------------

using Queries = Fixture;

// With no head action the object counts as idle and interruptible, and the two pointer queries
// answer null, so a caller has to check them before use. The name queries answer false for a
// registered class too.
TEST_F(Queries, AnEmptyListHasNoCurrentNorNextActionAndIsIdle) {
  Unit* unit = Add(AK_PERSON);
  EXPECT_EQ(unit->GetCurrentAction(), nullptr);
  EXPECT_EQ(unit->GetNextAction(), nullptr);
  EXPECT_EQ(unit->GetActionCount(), 0);
  EXPECT_FALSE(unit->HasActions());
  EXPECT_FALSE(unit->IsCurrentAction("EActionWait"));
  EXPECT_FALSE(unit->HasAction("EActionWait"));
  EXPECT_TRUE(unit->IsIdle());
  EXPECT_TRUE(unit->IsInterruptible());
  EXPECT_EQ(unit->GetCurrentMoveSpeed(), 0.0f);
}

// The current action is the head of the list and the next one is the entry behind it. With a
// single entry there is no next, which is a null pointer and not the head again.
TEST_F(Queries, OneActionIsCurrentWithoutNextAndNamesCompareIgnoringCase) {
  Unit* unit = Add(AK_PERSON);
  EActionWait* wait = unit->PushAction<EActionWait>(APM_APPEND, 5.0f);
  ASSERT_NE(wait, nullptr);
  EXPECT_EQ(unit->GetCurrentAction(), wait);
  EXPECT_EQ(unit->GetNextAction(), nullptr);
  EXPECT_TRUE(unit->IsCurrentAction("eactionWAIT"));
  EXPECT_TRUE(unit->IsWaiting());
  EXPECT_FALSE(unit->IsNextAction("EActionWait"));
  EXPECT_FALSE(unit->IsIdle());

  // Appending puts the move behind the wait, so the wait stays current and the move becomes the
  // next action. FindAction searches past the head: it finds the move in second place and gives
  // null for a class that is not queued.
  EActionMove* move = unit->PushAction<EActionMove>(APM_APPEND, eng::Vec3{1.0f, 2.0f, 3.0f});
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(unit->GetNextAction(), move);
  EXPECT_TRUE(unit->IsNextAction("EACTIONMOVE"));
  EXPECT_EQ(unit->FindAction("eactionmove"), move);
  EXPECT_TRUE(unit->HasAction("EActionMove"));
  EXPECT_EQ(unit->FindAction("EActionFlyTo"), nullptr);
  EXPECT_EQ(unit->GetActionCount(), 2);
}

// The flag belongs to the action and not to the object. A fresh wait may be interrupted; clearing
// the flag on that same head changes the object's answer at once, without a tick in between.
TEST_F(Queries, TheHeadDecidesWhetherTheObjectMayBeInterrupted) {
  Unit* unit = Add(AK_PERSON);
  EActionWait* wait = unit->PushAction<EActionWait>(APM_APPEND, 5.0f);
  ASSERT_NE(wait, nullptr);
  EXPECT_TRUE(unit->IsInterruptible());
  wait->SetInterruptible(false);
  EXPECT_FALSE(unit->IsInterruptible());
}

// On a client the queries must not look into the local list. The setup makes list and bytes
// disagree on purpose: an uninterruptible wait is queued while the bytes first say that nothing
// runs, so an answer taken from the list would fail.
TEST_F(Queries, AClientAnswersFromTheSynchronisedBytesEvenWithAFullLocalList) {
  Unit* unit = Add(AK_PERSON);
  EActionWait* wait = unit->PushAction<EActionWait>(APM_APPEND, 5.0f);
  ASSERT_NE(wait, nullptr);
  wait->SetInterruptible(false);
  session_.kind = 4;  // a multiplayer client
  // Type id 0 stands for no current action, so IsIdle and HasNoCurrentActionId both hold although
  // one wait is queued.
  unit->mCurrentActionType = 0;
  unit->mInterruptible = true;
  EXPECT_TRUE(unit->IsIdle());
  EXPECT_TRUE(unit->IsInterruptible());
  EXPECT_TRUE(unit->HasNoCurrentActionId());

  // The id is looked up by name and not written as a number, because it is whatever the registry
  // gave the class. The bytes now name the wait, and the answers turn round without any change to
  // the list.
  unit->mCurrentActionType = EActionTypeRegistry::Get().FindByName("EActionWait");
  unit->mInterruptible = false;
  EXPECT_FALSE(unit->IsIdle());
  EXPECT_FALSE(unit->IsInterruptible());
  EXPECT_TRUE(unit->HasCurrentActionId());
  EXPECT_TRUE(unit->IsWaitingById());
  EXPECT_TRUE(unit->IsCurrentActionTypeByName("eactionwait"));
  EXPECT_FALSE(unit->IsCurrentActionTypeByName("EActionMove"));
  // A name without a registered class must not match the current type either, so a misspelt name
  // answers false.
  EXPECT_FALSE(unit->IsCurrentActionTypeByName("NoSuchAction"));
}

// RemoveAllButCurrentAction drops the two waits behind the head and keeps the very same head
// object, as the pointer comparison shows. ClearActions takes the head as well, after which the
// object is idle again.
TEST_F(Queries, ClearingStopsEveryActionAndRemovingKeepsTheCurrentOne) {
  Unit* unit = Add(AK_PERSON);
  for (float seconds : {1.0f, 2.0f, 3.0f}) ASSERT_NE(unit->PushAction<EActionWait>(APM_APPEND, seconds), nullptr);
  EAction* head = unit->GetCurrentAction();
  unit->RemoveAllButCurrentAction();
  EXPECT_EQ(unit->GetActionCount(), 1);
  EXPECT_EQ(unit->GetCurrentAction(), head);
  unit->ClearActions();
  EXPECT_EQ(unit->GetActionCount(), 0);
  EXPECT_TRUE(unit->IsIdle());
}

// On the host, Tick copies the head's flag into mInterruptible, the byte that a client answers
// from. The wait is long so that it is still at the head when the tick has run.
TEST_F(Queries, TheHostTickTellsClientsWhetherTheHeadMayBeInterrupted) {
  Unit* unit = Add(AK_OBJECT);
  EActionWait* wait = unit->PushAction<EActionWait>(APM_APPEND, 50.0f);
  ASSERT_NE(wait, nullptr);
  wait->SetInterruptible(false);
  EXPECT_FALSE(unit->Tick());
  EXPECT_FALSE(unit->mInterruptible);
}

// ---------------------------------------------------------------------------------------------
// Paths
// ---------------------------------------------------------------------------------------------

using Paths = Fixture;

// The fourth argument of SetPath asks for the action list to be cleared. It takes effect just when
// the path changes: setting the current path again succeeds and keeps the wait, while the other
// path empties the list.
TEST_F(Paths, TheCurrentPathNeverClearsTheListAnotherOneDoesWhenAsked) {
  Unit* unit = Add(AK_PERSON);
  // A person as first user can put a path into the user-defined collision mode, which needs a
  // collision box, so the person is given one here.
  routes_.hasShape = true;
  EPath* path = AddPath(u"road", {{0, 0, 0}, {1000, 0, 0}});
  EPath* other = AddPath(u"lane", {{0, 500, 0}, {1000, 500, 0}});
  EXPECT_TRUE(unit->SetPath(path, true, 3.0f, false));
  ASSERT_NE(unit->PushAction<EActionWait>(APM_APPEND, 5.0f), nullptr);
  EXPECT_TRUE(unit->SetPath(path, true, 3.0f, true));
  EXPECT_EQ(unit->GetActionCount(), 1);
  EXPECT_TRUE(unit->SetPath(other, true, 3.0f, true));
  EXPECT_EQ(unit->GetActionCount(), 0);
  EXPECT_EQ(unit->mPath, other);
}

// A failed SetPath answers false and leaves mPath null. The by-name variants take the same care
// with an unknown name and with a null name, so a caller may pass on a name it has not checked.
TEST_F(Paths, APathWithoutLanesLeavesNoneAndUnknownNamesGiveNone) {
  Unit* unit = Add(AK_PERSON);
  EPath* empty = AddPath(u"nowhere", {});
  EXPECT_FALSE(unit->SetPath(empty, true, 3.0f, false));
  EXPECT_EQ(unit->mPath, nullptr);
  AddPath(u"road", {{0, 0, 0}, {1000, 0, 0}});
  EXPECT_FALSE(unit->SetPathByName("nosuchpath", true, 3.0f));
  EXPECT_EQ(unit->mPath, nullptr);
  EXPECT_FALSE(unit->SetPathByName(nullptr, true, 3.0f));
  // The second argument ends up in mPathMode. It is false here, unlike in the calls above, so the
  // check below tells a stored value from one that was merely assumed.
  EXPECT_TRUE(unit->SetPathByNameW(u"road", false, 3.0f));
  ASSERT_NE(unit->mPath, nullptr);
  EXPECT_FALSE(unit->mPathMode);
}

// One row of the speed table: the speed handed to SetPath and the one the unit must hold
// afterwards, on a path whose own speed is 7.
struct SpeedCase {
  float given;
  float expected;
};

class PathSpeeds : public Fixture, public ::testing::WithParamInterface<SpeedCase> {};

// SetPath reads a speed below 0.01 as no speed given and uses the path's mSpeed. The path ends up
// as 7 for 0.005, while 3 is kept as 3.
TEST_P(PathSpeeds, ASpeedBelowAHundredthTakesThePathsOwn) {
  Unit* unit = Add(AK_OBJECT);
  EPath* path = AddPath(u"road", {{0, 0, 0}, {1000, 0, 0}});
  // The mode is fixed beforehand so that the choice of a collision mode plays no part in these
  // cases.
  path->mCollisionMode = EPath::kIgnore;
  path->mSpeed = 7.0f;
  ASSERT_TRUE(unit->SetPath(path, true, GetParam().given, false));
  EXPECT_FLOAT_EQ(unit->mPathSpeed, GetParam().expected);
}

// The row with 0.01 marks the border: the comparison is strict, so exactly 0.01 is kept as a real,
// very slow speed and not replaced by 7.
INSTANTIATE_TEST_SUITE_P(Table, PathSpeeds,
                         ::testing::Values(SpeedCase{0.005f, 7.0f}, SpeedCase{0.0f, 7.0f}, SpeedCase{0.01f, 0.01f},
                                           SpeedCase{3.0f, 3.0f}));

// The fields before and after hold the path's collision mode around the SetPath call. As the case
// names show, -1 is undecided, 0 none, 1 stop and 2 user-defined.
struct CollisionCase {
  const char* name;
  uint32_t kind;
  bool hasShape;
  int32_t before;
  int32_t after;
  const char* message;  // the start of the one console line, or "" for none
};

class PathCollisionModes : public Fixture, public ::testing::WithParamInterface<CollisionCase> {};

// SetPath first settles an undecided mode by the kind of the object, then checks whether a
// user-defined mode suits that object. If not, the mode falls back to 0 with one console line, and
// the call still succeeds.
TEST_P(PathCollisionModes, TheFirstObjectDecidesAndUserDefinedModesNeedUnitsWithBoxes) {
  const CollisionCase& c = GetParam();
  Unit* unit = Add(c.kind);
  routes_.hasShape = c.hasShape;
  EPath* path = AddPath(u"road", {{0, 0, 0}, {1000, 0, 0}});
  path->mCollisionMode = c.before;
  ASSERT_TRUE(unit->SetPath(path, true, 3.0f, false));
  EXPECT_EQ(path->mCollisionMode, c.after);
  if (std::string(c.message).empty()) {
    EXPECT_EQ(console_.Count("ONCOLLISION_USERF"), 0);
  } else {
    EXPECT_EQ(console_.Count("ONCOLLISION_USERF"), 1);
    // The path's name is appended to the message, so a reader of the console can find the path
    // concerned.
    EXPECT_TRUE(console_.Printed(std::string(c.message) + " (path=road)"));
  }
}

// The last row goes through both stages: -1 becomes 2 because a person decides, then 0 because
// that person has no box. The vehicle has no box either and keeps 1, since the box matters to the
// user-defined mode alone. A mode of 1 is kept even though a plain object would have chosen 0.
INSTANTIATE_TEST_SUITE_P(
    Table, PathCollisionModes,
    ::testing::Values(
        CollisionCase{"PersonDecidesUserDefined", AK_PERSON, true, -1, 2, ""},
        CollisionCase{"VehicleDecidesStop", AK_VEHICLE, false, -1, 1, ""},
        CollisionCase{"ObjectDecidesNone", AK_OBJECT, false, -1, 0, ""},
        CollisionCase{"DecidedModeStays", AK_OBJECT, false, 1, 1, ""},
        CollisionCase{"UserDefinedWithANonUnit", AK_OBJECT, false, 2, 0,
                      "?LD: never use ONCOLLISION_USERF-Paths with non-units!!!"},
        CollisionCase{"UserDefinedWithoutABox", AK_PERSON, false, -1, 0,
                      "?LD: never use ONCOLLISION_USERF-Paths with units without collisionbox!!!"}),
    [](const ::testing::TestParamInfo<CollisionCase>& param) { return std::string(param.param.name); });

// The mode is stored on the path and shared by its users, so the order of arrival matters. The
// vehicle decides stop; the object, which would have chosen none on an undecided path, has to take
// what it finds.
TEST_F(Paths, TheModeDecidedByTheFirstObjectHoldsForTheNext) {
  Unit* vehicle = Add(AK_VEHICLE);
  Unit* object = Add(AK_OBJECT);
  EPath* path = AddPath(u"road", {{0, 0, 0}, {1000, 0, 0}});
  path->mCollisionMode = EPath::kUndecided;
  ASSERT_TRUE(vehicle->SetPath(path, true, 3.0f, false));
  ASSERT_TRUE(object->SetPath(path, true, 3.0f, false));
  EXPECT_EQ(path->mCollisionMode, EPath::kStop);
}

// SetPathSpeed takes a target and a step. A step of 0 sets the speed at once; any other step just
// starts a ramp, which StepPathSpeed then moves on by one step per call.
TEST_F(Paths, TheSpeedRampPassesItsTargetOnceAndEndsThere) {
  Unit* unit = Add(AK_OBJECT);
  unit->SetPathSpeed(4.0f, 0.0f);
  EXPECT_FLOAT_EQ(unit->mPathSpeed, 4.0f);
  unit->SetPathSpeed(5.0f, 0.5f);
  EXPECT_FLOAT_EQ(unit->mPathSpeed, 4.0f);
  unit->StepPathSpeed();
  EXPECT_FLOAT_EQ(unit->mPathSpeed, 4.5f);
  unit->StepPathSpeed();
  EXPECT_FLOAT_EQ(unit->mPathSpeed, 5.0f);
  EXPECT_FLOAT_EQ(unit->mPathSpeedStep, 0.5f);  // equal to the target: still running
  // This step would give 5.5, past the target of 5, so the speed is set to 5 and the step to 0.
  // The ramp ends on passing the target and not on reaching it, which is why it needs one call
  // more than the distance suggests.
  unit->StepPathSpeed();
  EXPECT_FLOAT_EQ(unit->mPathSpeed, 5.0f);
  EXPECT_EQ(unit->mPathSpeedStep, 0.0f);
  unit->StepPathSpeed();  // no ramp: nothing changes
  EXPECT_FLOAT_EQ(unit->mPathSpeed, 5.0f);

  // A falling ramp whose target is no multiple of the step: 5 goes to 4.5, then 4, and the third
  // step would give 3.5. That is below 3.9, so the speed ends at exactly 3.9 and the ramp stops.
  unit->SetPathSpeed(3.9f, -0.5f);
  unit->StepPathSpeed();
  unit->StepPathSpeed();
  unit->StepPathSpeed();
  EXPECT_FLOAT_EQ(unit->mPathSpeed, 3.9f);
  EXPECT_EQ(unit->mPathSpeedStep, 0.0f);
}

// SetPathMode stores the wish in mPathFlag in either case, but movement begins just when a path is
// set. Switching the mode on before the path is therefore not enough; it is called again once the
// path is there.
TEST_F(Paths, PathModeStartsPathMotionOnlyWithAPath) {
  Unit* unit = Add(AK_OBJECT);
  unit->SetPathMode(true);
  EXPECT_TRUE(unit->mPathFlag);
  EXPECT_FALSE(unit->mPathMoving);
  EPath* path = AddPath(u"road", {{0, 0, 0}, {1000, 0, 0}});
  path->mCollisionMode = EPath::kIgnore;
  ASSERT_TRUE(unit->SetPath(path, true, 3.0f, false));
  unit->SetPathMode(true);
  EXPECT_TRUE(unit->mPathMoving);
  EXPECT_TRUE(unit->mPhysicsMode);
}

// ---------------------------------------------------------------------------------------------
// Recording
// ---------------------------------------------------------------------------------------------

TEST_F(Paths, RecordingWritesPushedActionsAndStepsPositionRotationAndMarker) {
  // The stream holds one record for each action pushed while recording is on, then one for each
  // recording step. The two kinds of record differ in layout, so a reader has to take the fields
  // in exactly the order they were written.
  Unit* unit = Add(AK_PERSON, {10.0f, 20.0f, 30.0f});
  // A leftover count from earlier use; switching recording on must reset it to 0.
  unit->mRecordCounter = 7;
  BLNetArchive recording;
  unit->SetActionRecording(true, &recording);
  EXPECT_EQ(unit->mRecordCounter, 0);
  // The order is planned first, and what gets recorded is the action that comes out of it. One
  // walk within reach gives a single EActionFindPath record.
  ASSERT_TRUE(unit->MoveToPoint(APM_APPEND, {500.0f, 0.0f, 0.0f, 1.0f}, false));
  unit->WriteRecordingStep(recording);
  unit->SetActionRecording(false, nullptr);
  ASSERT_NE(unit->PushAction<EActionWait>(APM_APPEND, 1.0f), nullptr);  // not recorded

  // An action record is the tag, the class name, the push mode, the object's id and then the
  // action's own data. The mode and the id start at -1 so that a read that delivers nothing cannot
  // pass for a match.
  BLNetArchive reader(recording.GetStream());
  BLString tag, className;
  int32_t mode = -1, id = -1;
  reader.ReadString(tag);
  reader.ReadString(className);
  reader.ReadInt32(mode);
  reader.ReadInt32(id);
  EXPECT_EQ(std::string(tag.GetText()), "action");
  EXPECT_EQ(std::string(className.GetText()), "EActionFindPath");
  EXPECT_EQ(mode, APM_APPEND);
  EXPECT_EQ(id, unit->GetId());
  auto* action = unit->GetActionList().GetAt(0);
  ASSERT_NE(action, nullptr);
  if (action != nullptr) action->SerializeFrom(reader);  // skips the action's own record
  // A step record follows with position, rotation and the marker that closes it. The position is
  // the place where the person was added, since no tick has moved it.
  eng::Vec3 position;
  eng::Mat3 rotation;
  BLString marker;
  reader.ReadVec3(position);
  reader.ReadMat3(rotation);
  reader.ReadString(marker);
  EXPECT_FALSE(reader.HasFailed());
  EXPECT_EQ(position, (eng::Vec3{10.0f, 20.0f, 30.0f}));
  EXPECT_EQ(std::string(marker.GetText()), "---");
  // No bit may be left over. This shows that the wait pushed after recording was switched off left
  // no trace in the stream, and that the fields above account for all of it.
  EXPECT_EQ(reader.GetStream().GetUnreadBits(), 0u);
}

// ---------------------------------------------------------------------------------------------
// Queueing route steps
// ---------------------------------------------------------------------------------------------

using Queueing = Fixture;

// The targets differ in x, so the order of the queued actions can be read from their x values
// alone.
ERouteStepList ThreePoints() { return {PointStep(100.0f), PointStep(200.0f), PointStep(300.0f)}; }

// Lists the target x of each queued action from the head on, so that one comparison checks both
// the number of actions and their order. The list must hold actions that TargetX can read.
std::vector<float> Targets(const EGenericObject& unit) {
  std::vector<float> xs;
  for (int i = 0; i < unit.GetActionCount(); ++i) xs.push_back(TargetX(unit.GetActionList().GetAt(i)));
  return xs;
}

// APM_NOW inserts directly behind the head. Steps pushed that way in their own order would come
// out as 5, 300, 200, 100, each new one slipping in front of the one before; the route must still
// read 100, 200, 300 behind the running move.
TEST_F(Queueing, NowPutsTheFirstStepRightAfterTheCurrentAction) {
  Unit* unit = Add(AK_PERSON);
  ASSERT_NE(unit->PushAction<EActionMove>(APM_APPEND, eng::Vec3{5.0f, 0.0f, 0.0f}), nullptr);
  EXPECT_FALSE(unit->QueueRouteSteps(ThreePoints(), APM_NOW, false, {}, 0.0f, false));
  EXPECT_EQ(Targets(*unit), (std::vector<float>{5.0f, 100.0f, 200.0f, 300.0f}));
}

// The case without a head needs care: pushing from the back, 300 would become the head and the
// others would land behind it, giving 300, 100, 200. The route has to start with 100 all the same.
TEST_F(Queueing, NowOnAnEmptyListLeavesTheFirstStepAtTheHeadInOrder) {
  Unit* unit = Add(AK_PERSON);
  unit->QueueRouteSteps(ThreePoints(), APM_NOW, false, {}, 0.0f, false);
  EXPECT_EQ(Targets(*unit), (std::vector<float>{100.0f, 200.0f, 300.0f}));
  EXPECT_TRUE(unit->IsCurrentAction("EActionFindPath"));
}

// APM_NEXT inserts in front of the head, so the first route step becomes the current action and
// the former move waits behind the whole route. Pushed in their own order the steps would end up
// as 300, 200, 100, 5.
TEST_F(Queueing, NextPutsTheStepsInOrderBeforeTheCurrentAction) {
  Unit* unit = Add(AK_PERSON);
  ASSERT_NE(unit->PushAction<EActionMove>(APM_APPEND, eng::Vec3{5.0f, 0.0f, 0.0f}), nullptr);
  EXPECT_FALSE(unit->QueueRouteSteps(ThreePoints(), APM_NEXT, false, {}, 0.0f, false));
  EXPECT_EQ(Targets(*unit), (std::vector<float>{100.0f, 200.0f, 300.0f, 5.0f}));
}

// With APM_REPLACE the first step throws out the old move. If the following steps were pushed with
// the same mode, each would throw out the one before it and just 300 would remain, so they are
// appended instead.
TEST_F(Queueing, AppendWalksForwardsAndFollowsUpWithAppend) {
  Unit* unit = Add(AK_PERSON);
  ASSERT_NE(unit->PushAction<EActionMove>(APM_APPEND, eng::Vec3{5.0f, 0.0f, 0.0f}), nullptr);
  BLNetArchive recording;
  unit->SetActionRecording(true, &recording);
  EXPECT_TRUE(unit->QueueRouteSteps(ThreePoints(), APM_REPLACE, false, {}, 0.0f, false));
  unit->SetActionRecording(false, nullptr);
  EXPECT_EQ(Targets(*unit), (std::vector<float>{100.0f, 200.0f, 300.0f}));
  // The recorded modes: the given one for the first step, APM_APPEND after it.
  BLNetArchive reader(recording.GetStream());
  std::vector<int32_t> modes;
  // One pass reads one action record. The records have to come in list order, because the matching
  // list entry is used to read each action's data.
  for (int i = 0; i < 3; ++i) {
    BLString tag, className;
    int32_t mode = -1, id = -1;
    reader.ReadString(tag);
    reader.ReadString(className);
    reader.ReadInt32(mode);
    reader.ReadInt32(id);
    modes.push_back(mode);
    // Reads the action's own data with the action that wrote it. This moves the reader to the
    // start of the next record; without it the next tag would be read from the middle of this one.
    unit->GetActionList().GetAt(i)->SerializeFrom(reader);
  }
  EXPECT_FALSE(reader.HasFailed());
  EXPECT_EQ(modes, (std::vector<int32_t>{APM_REPLACE, APM_APPEND, APM_APPEND}));
}

// APM_APPEND_IF_BUSY needs a list that already holds something. On an empty one the call still
// answers true, so the return value does not tell whether a step was queued.
TEST_F(Queueing, AppendIfBusyKeepsItsModeAndTheOrderBeforeTheLastAction) {
  Unit* unit = Add(AK_PERSON);
  EXPECT_TRUE(unit->QueueRouteSteps(ThreePoints(), APM_APPEND_IF_BUSY, false, {}, 0.0f, false));
  EXPECT_EQ(unit->GetActionCount(), 0);  // nothing is queued on an empty list
  ASSERT_NE(unit->PushAction<EActionMove>(APM_APPEND, eng::Vec3{5.0f, 0.0f, 0.0f}), nullptr);
  // With one action in the list, the steps go in front of that last action and keep their own
  // order, so the move to 5 comes after the route.
  unit->QueueRouteSteps(ThreePoints(), APM_APPEND_IF_BUSY, false, {}, 0.0f, false);
  EXPECT_EQ(Targets(*unit), (std::vector<float>{100.0f, 200.0f, 300.0f, 5.0f}));
}

// A refused step does not end the queueing. The first point, 100, is lost because the wait cannot
// be replaced, while 200 and 300 are appended behind it: one wait and two walks make the three
// actions.
TEST_F(Queueing, ARefusedStepIsSkippedAndTheRestFollow) {
  Unit* unit = Add(AK_PERSON);
  EActionWait* wait = unit->PushAction<EActionWait>(APM_APPEND, 9.0f);
  ASSERT_NE(wait, nullptr);
  wait->SetInterruptible(false);
  // Replacing is refused while the head may not be interrupted; the follow-up appends are not.
  unit->QueueRouteSteps(ThreePoints(), APM_REPLACE, false, {}, 0.0f, false);
  EXPECT_EQ(unit->GetCurrentAction(), wait);
  EXPECT_EQ(unit->GetActionCount(), 3);
  EXPECT_FLOAT_EQ(TargetX(unit->GetActionList().GetAt(1)), 200.0f);
  EXPECT_FLOAT_EQ(TargetX(unit->GetActionList().GetAt(2)), 300.0f);
}

// A step that yields no action is passed over, and its neighbours are queued as usual. The unknown
// kind stands in the middle so that both the step before it and the step after it are checked.
TEST_F(Queueing, StepsOfClassesNotRegisteredYetAndOfUnknownKindsPushNothing) {
  Unit* unit = Add(AK_PERSON);
  ERouteStepList steps = ThreePoints();
  steps[1].kind = 9;  // no such kind
  EXPECT_TRUE(unit->QueueRouteSteps(steps, APM_APPEND, false, {}, 0.0f, false));
  EXPECT_EQ(Targets(*unit), (std::vector<float>{100.0f, 300.0f}));

  EActionTypeRegistry& types = EActionTypeRegistry::Get();
  // Steps become actions by class name, so a step whose class has no creator pushes nothing. Once
  // the class can be created the step would add a third action and the expectation below would no
  // longer hold, hence the skip. The first half has run by then.
  if (types.GetCreator(types.FindByName("EActionLeaveHouse")) != nullptr) GTEST_SKIP() << "leaving houses exists";
  unit->ClearActions();
  steps[1].kind = ERouteStep::kLeaveHouse;
  unit->QueueRouteSteps(steps, APM_APPEND, false, {}, 0.0f, false);
  EXPECT_EQ(ClassNames(*unit), (std::vector<std::string>{"EActionFindPath", "EActionFindPath"}));
}

// The last argument chooses plain moves in place of path finding. The third one says that the
// route's final point is included, and the two between them give that point and the heading to
// take there.
TEST_F(Queueing, DirectStepsMoveAndTheFinalPointEndsWithTheHeading) {
  Unit* unit = Add(AK_PERSON);
  unit->QueueRouteSteps(ThreePoints(), APM_APPEND, false, {}, 0.0f, true);
  EXPECT_EQ(ClassNames(*unit), (std::vector<std::string>{"EActionMove", "EActionMove", "EActionMove"}));

  unit->ClearActions();
  // The heading belongs to the last walk alone; the first must not have one, or the unit would
  // turn at a point in between. The count stays at three, so the final point takes the place of
  // the last step and is not queued as a further one.
  unit->QueueRouteSteps(ThreePoints(), APM_APPEND, true, {300.0f, 0.0f, 0.0f, 1.0f}, 1.25f, false);
  ASSERT_EQ(unit->GetActionCount(), 3);
  auto* first = dynamic_cast<EActionFindPath*>(unit->GetActionList().GetAt(0));
  auto* last = dynamic_cast<EActionFindPath*>(unit->GetActionList().GetAt(2));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(last, nullptr);
  if (first != nullptr && last != nullptr) {
    EXPECT_FALSE(first->HasHeading());
    EXPECT_TRUE(last->HasHeading());
    EXPECT_FLOAT_EQ(last->GetHeading(), 1.25f);
  }
}

// An object step can be queued in two ways. Path finding gets the object's id and the approach
// settings, while a plain move needs a fixed point, which is worked out when the step is queued.
TEST_F(Queueing, AnObjectStepFindsThePathToTheObjectOrMovesToItsApproachPoint) {
  Unit* unit = Add(AK_PERSON);
  Unit* target = Add(AK_OBJECT, {800.0f, 0.0f, 0.0f});
  ERouteStep step;
  step.kind = ERouteStep::kObject;
  step.x = 780.0f;
  step.object = target;
  // The approach type and the three values all differ, so a mix-up in passing them on would show:
  // 7 is the approach mode, 11 the range, 12 the approach distance and 13 the largest approach
  // distance.
  step.approachType = 7;
  step.values[0] = 11;
  step.values[1] = 12;
  step.values[2] = 13;
  unit->QueueRouteSteps({step}, APM_APPEND, false, {}, 0.0f, false);
  auto* find = dynamic_cast<EActionFindPath*>(unit->GetCurrentAction());
  ASSERT_NE(find, nullptr);
  if (find != nullptr) {
    EXPECT_EQ(find->GetGoalObjectId(), target->mID);
    EXPECT_EQ(find->GetApproachMode(), 7u);
    EXPECT_FLOAT_EQ(find->GetRange(), 11.0f);
    EXPECT_FLOAT_EQ(find->GetApproachDistance(), 12.0f);
    EXPECT_FLOAT_EQ(find->GetMaxApproachDistance(), 13.0f);
  }

  unit->ClearActions();
  unit->QueueRouteSteps({step}, APM_APPEND, false, {}, 0.0f, true);
  eng::Vec4 approach;
  // The expected point is asked of the target itself, for the same unit and the same approach type
  // 7, so the check does not depend on how the object works the point out.
  target->GetApproachPoint(approach, unit, 7, nullptr);
  ASSERT_TRUE(unit->IsCurrentAction("EActionMove"));
  EXPECT_FLOAT_EQ(TargetX(unit->GetCurrentAction()), approach.x);
}

// ---------------------------------------------------------------------------------------------
// Planning across areas
// ---------------------------------------------------------------------------------------------

// Area 1 west of x = 0, area 2 from 0 to 4000, area 3 from 4000 to 8000; water beyond.
class Planning : public Fixture {
 protected:
  // The areas are strips along x, so the x of a point alone decides its area. The vehicle starts
  // at -2000, in area 1.
  void SetUp() override {
    Fixture::SetUp();
    PaintArea(-8000.0f, 0.0f, 1);
    PaintArea(0.0f, 4000.0f, 2);
    PaintArea(4000.0f, 8000.0f, 3);
    PaintArea(8000.0f, 12000.0f, AREA_WATER);
    unit_ = Add(AK_VEHICLE, {-2000.0f, 0.0f, 0.0f});
  }
  // Plans from the unit's present place to a point with y and z of 0. The list is new for each
  // call, and a caller that does not care about the result may leave out the flag.
  ERouteStepList Plan(float targetX, bool* reached = nullptr) {
    ERouteStepList steps;
    const bool result = unit_->PlanAreaRoute(Start(), {targetX, 0.0f, 0.0f, 1.0f}, &steps);
    if (reached != nullptr) *reached = result;
    return steps;
  }
  // Read afresh on each call, so a test can move the unit between two plans simply by writing its
  // position.
  eng::Vec4 Start() const { return {unit_->mPosition.x, unit_->mPosition.y, unit_->mPosition.z, 1.0f}; }
  // Gives the x at which this unit would approach the install point. The expectations use it so
  // that no bridge measurements are written into them. Type 35 serves for coming from the point's
  // first area and type 32 from its second.
  float Approach(const BridgeInstallPoint& point, int type) {
    eng::Vec4 out;
    point.GetApproachPoint(out, unit_, type, nullptr);
    return out.x;
  }
  Unit* unit_ = nullptr;
};

struct SinglePointCase {
  const char* name;
  float startX;
  float targetX;
};

class SinglePointPlans : public Planning, public ::testing::WithParamInterface<SinglePointCase> {};

// A laid bridge between areas 1 and 2 is present in all the cases, so the single step is not due
// to a lack of crossings. Where start or target has no walkable area the planner does not search;
// it gives the target as it stands and reports success.
TEST_P(SinglePointPlans, SameAreaOrNoAreaGivesOnePointStep) {
  AddBridge(0.0f, 1, 2, true);
  unit_->mPosition.x = GetParam().startX;
  bool reached = false;
  const ERouteStepList steps = Plan(GetParam().targetX, &reached);
  EXPECT_TRUE(reached);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].kind, ERouteStep::kPoint);
  EXPECT_FLOAT_EQ(steps[0].x, GetParam().targetX);
  EXPECT_EQ(steps[0].object, nullptr);
}

// The painted strips end at 12000, and 8000 to 12000 is water. So 9000 stands for water, as start
// or as target, and 40000 lies beyond the grid.
INSTANTIATE_TEST_SUITE_P(Table, SinglePointPlans,
                         ::testing::Values(SinglePointCase{"SameArea", -2000.0f, -500.0f},
                                           SinglePointCase{"TargetInWater", -2000.0f, 9000.0f},
                                           SinglePointCase{"StartInWater", 9000.0f, 1000.0f},
                                           SinglePointCase{"TargetOutsideTheGrid", -2000.0f, 40000.0f}),
                         [](const ::testing::TestParamInfo<SinglePointCase>& param) { return std::string(param.param.name); });

// The one bridge joins areas 2 and 3, so no chain can begin in area 1. The planner then answers
// with the bare target and true, although the target lies in another area: true does not prove
// that a crossing was found.
TEST_F(Planning, NoCrossingTouchingTheStartAreaGivesOnePointStep) {
  AddBridge(4000.0f, 2, 3, true);
  bool reached = false;
  const ERouteStepList steps = Plan(1000.0f, &reached);
  EXPECT_TRUE(reached);
  EXPECT_EQ(Describe(steps), "1(1000)");
  EXPECT_FALSE(unit_->PlanAreaRoute(Start(), {1000.0f, 0.0f, 0.0f, 1.0f}, nullptr));
}

// Describe writes a point step as its kind and x, and a step with an object as its kind and id.
// The crossing becomes three steps: walk to the near bank (1), cross the bridge (5), walk on to
// the target (1).
TEST_F(Planning, ALaidBridgeIsApproachedFromTheSideTheUnitComesFrom) {
  BridgeInstallPoint* fromA = AddBridge(0.0f, 1, 2, true);
  bool reached = false;
  ERouteStepList steps = Plan(1000.0f, &reached);
  EXPECT_TRUE(reached);
  EXPECT_EQ(Describe(steps), "1(" + std::to_string(std::lround(Approach(*fromA, 35))) + ") 5#" +
                                 std::to_string(fromA->GetId()) + " 1(1000)");
  // Entering from its second area: approach type 32.
  unit_->mPosition.x = 1000.0f;
  // The way back uses the same install point from the other bank. What selects the approach type
  // is the area the unit comes from, not the direction along x.
  steps = Plan(-2000.0f, &reached);
  EXPECT_TRUE(reached);
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_FLOAT_EQ(steps[0].x, Approach(*fromA, 32));
  // Without a list a crossing answers false.
  EXPECT_FALSE(unit_->PlanAreaRoute(Start(), {-2000.0f, 0.0f, 0.0f, 1.0f}, nullptr));
}

// The route breaks off after the crossing: there is no last walk to 1000 as there is with a laid
// bridge. The flag starts as true so that the failure is really seen to be written.
TEST_F(Planning, AnUnlaidBridgeIsWalkedToAndOverButReportsFailure) {
  BridgeInstallPoint* point = AddBridge(0.0f, 1, 2, false);
  bool reached = true;
  const ERouteStepList steps = Plan(1000.0f, &reached);
  EXPECT_FALSE(reached);
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].kind, ERouteStep::kPoint);
  EXPECT_EQ(steps[1].kind, ERouteStep::kCrossBridge);
  EXPECT_EQ(steps[1].object, point);
}

TEST_F(Planning, AChainThroughAThirdAreaIsFoundWhenTheDirectPointHasNoBridge) {
  // Area 1 to area 2: direct point unlaid; 1 -> 3 and 3 -> 2 laid.
  BridgeInstallPoint* direct = AddBridge(0.0f, 1, 2, false);
  // The areas are given as 3 and 1, so a unit coming from area 1 enters by the second side. The
  // chain is 1 to 3 here and 3 to 2 at the next point, two crossings in place of the one unlaid
  // bridge.
  BridgeInstallPoint* toThree = AddBridge(-100.0f, 3, 1, true);
  BridgeInstallPoint* threeToTwo = AddBridge(4000.0f, 2, 3, true);
  bool reached = false;
  const ERouteStepList steps = Plan(1000.0f, &reached);
  EXPECT_TRUE(reached);
  // Two crossings with a walk before each, then the walk to the target: the walks are at 0, 2 and
  // 4 and the bridges at 1 and 3. Breaking off at the unlaid bridge would have given two steps.
  ASSERT_EQ(steps.size(), 5u);
  EXPECT_EQ(steps[1].object, toThree);
  EXPECT_FLOAT_EQ(steps[0].x, Approach(*toThree, 32));  // enters from its second area (1)
  EXPECT_EQ(steps[3].object, threeToTwo);
  EXPECT_FLOAT_EQ(steps[2].x, Approach(*threeToTwo, 32));  // enters from area 3, its second
  EXPECT_EQ(steps[4].kind, ERouteStep::kPoint);
  EXPECT_FLOAT_EQ(steps[4].x, 1000.0f);
  EXPECT_NE(steps[1].object, direct);
}

TEST_F(Planning, AChainNeverRevisitsAPointSoACircleEnds) {
  // 1 -> 3, 3 -> 1 again (another point) and no way on to 2: the search ends and fails.
  AddBridge(-100.0f, 1, 3, true);
  AddBridge(-200.0f, 3, 1, true);
  bool reached = true;
  // Area 2 has no bridge at all, and the two points merely lead from 1 to 3 and back. The failed
  // plan still leaves steps in the list, so a caller must go by the result and not by whether the
  // list is empty.
  const ERouteStepList steps = Plan(1000.0f, &reached);
  EXPECT_FALSE(reached);
  EXPECT_FALSE(steps.empty());
}

TEST_F(Planning, ATargetOutsideTheBoundaryIsPlannedToTheNearestAreaButEndsAtTheTarget) {
  BridgeInstallPoint* point = AddBridge(0.0f, 1, 2, true);
  // The boundary ends at x = 3000; the target at 5000 lies in area 3 on the grid but outside
  // the boundary; the nearest cell of an area is its own, so mark it as water first.
  PaintArea(4000.0f, 8000.0f, AREA_WATER);
  scene_->mBoundaryEnabled = true;
  // Four corners make a rectangle from -8000 to 3000 in x. The target at 4100 lies outside it,
  // while the bridge at 0 and the unit at -2000 lie inside.
  for (const eng::Vec3& p : {eng::Vec3{-8000, -8000, 0}, eng::Vec3{3000, -8000, 0}, eng::Vec3{3000, 8000, 0},
                             eng::Vec3{-8000, 8000, 0}})
    scene_->mMapOuterBoundaries.AddPoint(p.x, p.y, p.z, false);
  // With true as second argument a point outside the boundary takes the nearest area: area 2 ends
  // at 4000, 100 away. With false the cell's own value counts, which is water here.
  EXPECT_EQ(EGenericObject::GetRouteAreaId({4100.0f, 0.0f, 0.0f}, true), 2);
  EXPECT_EQ(EGenericObject::GetRouteAreaId({4100.0f, 0.0f, 0.0f}, false), AREA_WATER);
  bool reached = false;
  const ERouteStepList steps = Plan(4100.0f, &reached);
  EXPECT_TRUE(reached);
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[1].object, point);
  // The nearest area serves to choose the bridge. The last step keeps the point that was asked
  // for, 4100, and is not pulled back into area 2.
  EXPECT_FLOAT_EQ(steps[2].x, 4100.0f);
}

// ---------------------------------------------------------------------------------------------
// Planning with enterable houses
// ---------------------------------------------------------------------------------------------

class HousePlanning : public Planning {
 protected:
  // The person starts at the same place as the vehicle. Houses placed at negative x stand in area
  // 1 as well, so their plans contain no bridge.
  void SetUp() override {
    Planning::SetUp();
    person_ = Add(AK_PERSON, {-2000.0f, 0.0f, 0.0f});
  }
  Unit* person_ = nullptr;
};

TEST_F(HousePlanning, APersonInsideAHouseGoingInsideThatHouseGetsOnePointStep) {
  EOpenHouse* a = AddHouse({-3000.0f, 0.0f, 0.0f});
  // A person is inside a house by its own house pointer, while other objects belong to one by
  // mOwnerHouseID. The planner has to look at both to see that start and target share a house.
  person_->house = a;
  Unit* table = Add(AK_OBJECT, {-2900.0f, 50.0f, 0.0f});
  table->mOwnerHouseID = a->GetId();
  ERouteStepList steps;
  EXPECT_TRUE(person_->PlanRoute(table, {-2900.0f, 50.0f, 0.0f, 1.0f}, APM_REPLACE, &steps));
  EXPECT_EQ(Describe(steps), "1(-2900)");
  // A person inside A is in A too: the same single step.
  Unit* friendInA = Add(AK_PERSON, {-2950.0f, 0.0f, 0.0f});
  friendInA->house = a;
  // The same list is used again, and the description shows just the new step: PlanRoute empties
  // the list before it fills it.
  EXPECT_TRUE(person_->PlanRoute(friendInA, {-2950.0f, 0.0f, 0.0f, 1.0f}, APM_REPLACE, &steps));
  EXPECT_EQ(Describe(steps), "1(-2950)");
  // The house itself as target, with nothing below the point: no house is meant, so A is left.
  EXPECT_TRUE(person_->PlanRoute(a, {-2900.0f, 50.0f, 0.0f, 1.0f}, APM_REPLACE, &steps));
  // The door of A is at -3000 + 100 = -2900 and its inner point 60 before that, at -2960. The
  // person walks there, leaves the house (kind 4) and then walks to the target.
  EXPECT_EQ(Describe(steps), "1(-2960) 4#" + std::to_string(a->GetId()) + " 1(-2900)");
}

// Start and target are in different houses, so the plan joins two halves: out of A by its door,
// then in through the door of B. Both houses stand in area 1, so the walk between the doors is a
// single step.
TEST_F(HousePlanning, APersonInHouseAGoingIntoHouseBLeavesAWalksToBsEntranceAndEntersB) {
  EOpenHouse* a = AddHouse({-3000.0f, 0.0f, 0.0f});
  EOpenHouse* b = AddHouse({-1000.0f, 0.0f, 0.0f});
  person_->house = a;
  // The target stands in B.
  Unit* shelf = Add(AK_OBJECT, {-1020.0f, 0.0f, 0.0f});
  shelf->mOwnerHouseID = b->GetId();
  ERouteStepList steps;
  EXPECT_TRUE(person_->PlanRoute(shelf, {-1020.0f, 0.0f, 0.0f, 1.0f}, APM_REPLACE, &steps));
  const std::string a_ = std::to_string(a->GetId());
  const std::string b_ = std::to_string(b->GetId());
  // The door stands 100 along x from the house; inside is 60 before it, outside 60 beyond.
  EXPECT_EQ(Describe(steps), "1(-2960) 4#" + a_ + " 1(-840) 3#" + b_ + " 1(-1020)");
}

// The two obstacles fail in different ways. A locked door still gives the walk to it and the
// entering step, without the walk inside; an entrance raised by 300 gives no steps at all. Both
// report false.
TEST_F(HousePlanning, ALockedOrRaisedEntranceFailsThePlan) {
  EOpenHouse* a = AddHouse({-3000.0f, 0.0f, 0.0f});
  EOpenHouse* locked = AddHouse({-1000.0f, 0.0f, 0.0f}, true);
  EOpenHouse* raised = AddHouse({-1500.0f, 0.0f, 0.0f}, false, 300.0f);
  Unit* inLocked = Add(AK_OBJECT, {-1020.0f, 0.0f, 0.0f});
  inLocked->mOwnerHouseID = locked->GetId();
  Unit* inRaised = Add(AK_OBJECT, {-1520.0f, 0.0f, 0.0f});
  inRaised->mOwnerHouseID = raised->GetId();
  ERouteStepList steps;
  // From outside: walks to the locked door and enters, but reports failure.
  EXPECT_FALSE(person_->PlanRoute(inLocked, {-1020.0f, 0.0f, 0.0f, 1.0f}, APM_REPLACE, &steps));
  EXPECT_EQ(Describe(steps), "1(-840) 3#" + std::to_string(locked->GetId()));
  EXPECT_FALSE(person_->PlanRoute(inLocked, {-1020.0f, 0.0f, 0.0f, 1.0f}, APM_REPLACE, nullptr));
  // The list still holds the steps to the locked house when this call begins, so finding it empty
  // afterwards also shows that a failed plan clears what was there.
  EXPECT_FALSE(person_->PlanRoute(inRaised, {-1520.0f, 0.0f, 0.0f, 1.0f}, APM_REPLACE, &steps));
  EXPECT_TRUE(steps.empty());
  // From inside A to a point outside every house: leave A, then on.
  person_->house = a;
  // No target object and a point in no house: the plan has just the leaving half. The locked and
  // the raised house do not matter, since the route enters neither.
  EXPECT_TRUE(person_->PlanRoute(nullptr, {-500.0f, 0.0f, 0.0f, 1.0f}, APM_REPLACE, &steps));
  EXPECT_EQ(Describe(steps), "1(-2960) 4#" + std::to_string(a->GetId()) + " 1(-500)");
}

// The queue ends with a plain move to 500 behind a path walk to -600. When appending, the flag
// decides whether plain moves count: without it the start is the end of the path walk, with it the
// end of the last move. For APM_NOW the queue is ignored and the person's own place, -2000, is
// used.
TEST_F(HousePlanning, TheRouteStartsWhereTheQueuedMovesEnd) {
  ASSERT_NE(person_->PushAction<EActionMove>(APM_APPEND, eng::Vec3{-700.0f, 0.0f, 0.0f}), nullptr);
  ASSERT_NE(person_->PushAction<EActionFindPath>(APM_APPEND, eng::Vec4{-600.0f, 0.0f, 0.0f, 1.0f}, 0.0f), nullptr);
  ASSERT_NE(person_->PushAction<EActionMove>(APM_APPEND, eng::Vec3{500.0f, 0.0f, 0.0f}), nullptr);
  EXPECT_FLOAT_EQ(person_->GetRouteStartPoint(APM_APPEND, false).x, -600.0f);
  EXPECT_FLOAT_EQ(person_->GetRouteStartPoint(APM_APPEND, true).x, 500.0f);
  EXPECT_FLOAT_EQ(person_->GetRouteStartPoint(APM_NOW, true).x, -2000.0f);
}

// ---------------------------------------------------------------------------------------------
// Move-to orders
// ---------------------------------------------------------------------------------------------

TEST_F(Planning, MoveToPointQueuesThePlannedStepsAndMoveToObjectEndsAtTheObject) {
  // The vehicle is at -2000 in area 1 and both targets are in area 2, so either order has to lead
  // over this bridge.
  AddBridge(0.0f, 1, 2, true);
  EXPECT_TRUE(unit_->MoveToPoint(APM_REPLACE, {1000.0f, 0.0f, 0.0f, 1.0f}, false));
  // A walk to the bridge, the crossing, and a walk on to the point.
  EXPECT_EQ(unit_->GetActionCount() >= 2 ? std::string(unit_->GetActionList().GetAt(0)->GetName()) : "",
            "EActionFindPath");
  EXPECT_TRUE(unit_->HasAction("EActionCrossBridge"));
  // The last entry is found from the count, as the number of actions is not fixed here; what
  // matters is that the order ends at the point asked for.
  EXPECT_FLOAT_EQ(TargetX(unit_->GetActionList().GetAt(unit_->GetActionCount() - 1)), 1000.0f);

  unit_->ClearActions();
  Unit* target = Add(AK_OBJECT, {1500.0f, 0.0f, 0.0f});
  // The arguments after the target are the approach type, 25, and the three approach values. They
  // must reach the last walk, the one to the object itself, and not the walk to the bridge.
  EXPECT_TRUE(unit_->MoveToObject(APM_REPLACE, target, 25, 1, 2, 3));
  auto* last = dynamic_cast<EActionFindPath*>(unit_->GetActionList().GetAt(unit_->GetActionCount() - 1));
  ASSERT_NE(last, nullptr);
  if (last != nullptr) {
    EXPECT_EQ(last->GetGoalObjectId(), target->mID);
    EXPECT_EQ(last->GetApproachMode(), 25u);
    EXPECT_FLOAT_EQ(last->GetApproachDistance(), 2.0f);
  }
  // Another approach type in the same area: one object step.
  unit_->mPosition.x = 1000.0f;
  // With an empty list and the unit now at 1000, the start lies in area 2 like the target. No
  // crossing is needed, so a single action heads for the object.
  unit_->ClearActions();
  EXPECT_TRUE(unit_->MoveToObject(APM_REPLACE, target, 4));
  EXPECT_EQ(unit_->GetActionCount(), 1);
  auto* only = dynamic_cast<EActionFindPath*>(unit_->GetCurrentAction());
  ASSERT_NE(only, nullptr);
  if (only != nullptr) {
    EXPECT_EQ(only->GetApproachMode(), 4u);
  }
}

// ---------------------------------------------------------------------------------------------
// The headless scene: from inside one enterable house into another across two laid bridges
// ---------------------------------------------------------------------------------------------

TEST_F(HousePlanning, APersonIsPlannedFromOneHouseIntoAnotherAcrossTwoBridges) {
  // One house stands in area 1 and the other in area 3, with area 2 between them, so leaving, two
  // crossings and entering all come together in one plan.
  EOpenHouse* home = AddHouse({-3000.0f, 0.0f, 0.0f});
  EOpenHouse* shop = AddHouse({6000.0f, 0.0f, 0.0f});
  // End A of each bridge lies on its +x bank: the walk enters both from their second bank.
  BridgeInstallPoint* first = AddBridge(0.0f, 2, 1, true);
  BridgeInstallPoint* second = AddBridge(4000.0f, 3, 2, true);
  person_->house = home;
  Unit* counter = Add(AK_OBJECT, {6010.0f, 0.0f, 0.0f});
  counter->mOwnerHouseID = shop->GetId();
  ERouteStepList steps;
  // Nine steps are expected: to the inner door point, out, to the first bridge, over, to the
  // second bridge, over, to the outer door point, in, and to the counter.
  EXPECT_TRUE(person_->PlanRoute(counter, {6010.0f, 0.0f, 0.0f, 1.0f}, APM_REPLACE, &steps));
  std::printf("Route of person %d from house %d into house %d:\n", person_->GetId(), home->GetId(), shop->GetId());
  for (size_t k = 0; k < steps.size(); ++k) {
    std::printf("  %zu: kind %d at (%.0f, %.0f, %.0f) object %d\n", k + 1, steps[k].kind, static_cast<double>(steps[k].x),
                static_cast<double>(steps[k].y), static_cast<double>(steps[k].z),
                steps[k].object != nullptr ? steps[k].object->GetId() : -1);
  }
  // The x values of the walks to the two bridges, steps 2 and 4, are taken from the plan itself,
  // so this comparison checks their kind and place in the order but not where they end. The size
  // checks keep a plan that is too short from being read past its end. The walk before the shop
  // ends at 6000 + 100 + 60 = 6160.
  const std::string expected = "1(-2960) 4#" + std::to_string(home->GetId()) + " 1(" +
                               std::to_string(std::lround(steps.size() > 2 ? steps[2].x : 0.0f)) + ") 5#" +
                               std::to_string(first->GetId()) + " 1(" +
                               std::to_string(std::lround(steps.size() > 4 ? steps[4].x : 0.0f)) + ") 5#" +
                               std::to_string(second->GetId()) + " 1(6160) 3#" + std::to_string(shop->GetId()) +
                               " 1(6010)";
  EXPECT_EQ(Describe(steps), expected);
  // Queued, the walks become path actions (crossings and house steps wait for their classes).
  EXPECT_TRUE(person_->MoveToOnObject(APM_REPLACE, counter, {6010.0f, 0.0f, 0.0f, 1.0f}, false));
  EXPECT_TRUE(person_->HasAction("EActionFindPath"));
}

}  // namespace
}  // namespace routeplan

namespace routeplan {
namespace {

// The planner traces downwards at the target point to see what is there, and this can overrule the
// house it was given. The world stub hands back entity as what the trace hits and carrier as what
// that entity hangs on.
TEST_F(HousePlanning, TheHouseUnderTheTargetPointDecidesWhichHouseIsMeant) {
  EOpenHouse* a = AddHouse({-3000.0f, 0.0f, 0.0f});
  EOpenHouse* b = AddHouse({-1000.0f, 0.0f, 0.0f});
  // The houses need entities so that a hit can be traced back to the game object it belongs to.
  GiveEntity(*a);
  GiveEntity(*b);
  person_->house = a;
  ERouteStepList steps;
  // An entity of a game object below the point: the given house is meant (A: stay inside).
  world_.entity = b->mEntity;
  // The trace hits B but the house asked for is A, and A is what counts. The person is in A
  // already, so one walk inside is enough.
  EXPECT_TRUE(person_->PlanRoute(a, {-2900.0f, 0.0f, 0.0f, 1.0f}, APM_REPLACE, &steps));
  EXPECT_EQ(Describe(steps), "1(-2900)");
  // An emitter hanging on another house: that house is meant (B: leave A, enter B).
  const eng::ModelEntity emitter;
  // The emitter belongs to no game object, so the planner goes on to its carrier. That is B's
  // entity, and B then takes the place of the house asked for, A.
  world_.entity = &emitter;
  world_.carrier = b->mEntity;
  EXPECT_TRUE(person_->PlanRoute(a, {-1020.0f, 0.0f, 0.0f, 1.0f}, APM_REPLACE, &steps));
  EXPECT_EQ(Describe(steps), "1(-2960) 4#" + std::to_string(a->GetId()) + " 1(-840) 3#" + std::to_string(b->GetId()) +
                                 " 1(-1020)");
  // A vehicle below the point (a car parked before the house) is not in any house: the person
  // leaves A and walks to the point outside, not into B.
  Unit* car = Add(AK_VEHICLE, {-1020.0f, 0.0f, 0.0f});
  GiveEntity(*car);
  world_.entity = car->mEntity;
  // Cleared because the carrier from the case before would otherwise still point to B and could
  // decide this one.
  world_.carrier = nullptr;
  EXPECT_TRUE(person_->PlanRoute(b, {-1020.0f, 0.0f, 0.0f, 1.0f}, APM_REPLACE, &steps));
  EXPECT_EQ(Describe(steps), "1(-2960) 4#" + std::to_string(a->GetId()) + " 1(-1020)");
  // The trace runs from 50 above to 100 below the point.
  ASSERT_FALSE(world_.starts.empty());
  // The target's z is 0, so these heights are also the distances from the point: 50 above it and
  // 100 below it.
  EXPECT_FLOAT_EQ(world_.starts.back().z, 50.0f);
  EXPECT_FLOAT_EQ(world_.ends.back().z, -100.0f);
  world_.entity = nullptr;
  world_.carrier = nullptr;
}

// A person below the target point (its own body when it stands there already, or someone else)
// means the house that person is in, not the house asked for: an officer standing at his
// megaphone point before a house walked to its entrance instead (a house without one: to its
// middle, out of reach).
TEST_F(HousePlanning, APersonBelowTheTargetPointMeansTheHouseThatPersonIsIn) {
  // All three cases below ask for B with the same point. What differs is the person found below
  // that point and the house that person is in.
  EOpenHouse* b = AddHouse({-1000.0f, 0.0f, 0.0f});
  GiveEntity(*b);
  const std::string b_ = std::to_string(b->GetId());
  Unit* other = Add(AK_PERSON, {-1020.0f, 0.0f, 0.0f});
  // Both persons need an entity, the walker too, because the first case has the trace hit the
  // walker's own body.
  GiveEntity(*other);
  GiveEntity(*person_);
  struct Case {
    const char* name;
    Unit* below;
    EGenericObject* belowHouse;
    const char* steps;
  };
  // Walk to the outer door point at -1000 + 100 + 60 = -840, enter B, walk to -1020. The string is
  // kept in a variable of its own because the table holds a pointer to its characters, which must
  // stay valid through the loop.
  const std::string intoB = "1(-840) 3#" + b_ + " 1(-1020)";
  const Case cases[] = {
      {"the walker itself, outside", person_, nullptr, "1(-1020)"},
      {"someone else outside", other, nullptr, "1(-1020)"},
      {"someone else inside B", other, b, intoB.c_str()},
  };
  for (const Case& c : cases) {
    // Names the case in the message when a check fails, as the three share the same lines.
    SCOPED_TRACE(c.name);
    // Just the third case puts the person found into B, and it alone gives a plan that enters the
    // house. In the other two the walk ends at the point outside, although B was asked for.
    c.below->house = c.belowHouse;
    world_.entity = c.below->mEntity;
    world_.carrier = nullptr;
    ERouteStepList steps;
    EXPECT_TRUE(person_->PlanRoute(b, {-1020.0f, 0.0f, 0.0f, 1.0f}, APM_REPLACE, &steps));
    EXPECT_EQ(Describe(steps), c.steps);
    // The same person serves in more than one case, so its house is taken back before the next
    // round and no case depends on the one before it.
    c.below->house = nullptr;
  }
  world_.entity = nullptr;
}

}  // namespace
}  // namespace routeplan
