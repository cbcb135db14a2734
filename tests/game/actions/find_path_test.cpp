// The path-following action over a scene built in code, a route finder whose search kinds are
// fakes the tests finish by hand, and a session clock: targets by approach mode, group formation,
// the choice and flags of searches, the states up to following, waiting while blocked, the hose
// hint, the end of the action and the saved record.
#include "game/actions/find_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <vector>

#include "baselib/archive.h"
#include "engine/timer.h"
#include "game/actions/action_cvars.h"
#include "game/actors/firehose.h"
#include "game/routefinder/route_finder.h"
#include "game/routefinder/router_search.h"
#include "game/routefinder/router_target.h"
#include "net/bitstream.h"
#include "net/netarchive.h"
#include "particles/particle_effect.h"
#include "particles/particle_manager.h"
#include "tests/game/actions/actions_test_support.h"
#include "tests/support/router_scene.h"

namespace {

// A unit whose person and vehicle answers the test sets.
class Walker : public EGenericObject {
 public:
  // The kind goes straight to the base object, so one class plays persons, vehicles and plain goal
  // objects. The setters are the public fields below, which a test may change until the step that
  // reads them.
  explicit Walker(uint32_t kind) : EGenericObject(kind) {}
  int GetRoleType() const override { return role; }
  uint32_t GetEquipment() const override { return equipment; }
  int GetVehicleTypeId() const override { return module; }
  bool IsCivil() const override { return civil; }
  float GetSpeed() const override { return speed; }
  int role = 0;
  uint32_t equipment = 0;
  int module = 0;
  bool civil = false;
  // The action reads this as its target speed. With the default of 10 a unit covers 25 units a
  // tick, the number the movement tests count with.
  float speed = 10.0f;
};

// Each search start as the route finder got it.
struct FindPathStart {
  // Starts out as 0 and is filled from the template argument of the start function, so it names
  // the fake that was really called.
  int32_t kind = 0;
  // Stays -1 when a search is started without an object, so such a start can't be mistaken for one
  // of a unit with id 0.
  int32_t object = -1;
  int32_t flags = 0;
  int32_t value1 = 0;
};
// Global because the start function is registered as a plain function pointer and can't reach the
// fixture. It outlives a test, so SetUp clears it before the first search.
std::vector<FindPathStart> gFindPathStarts;

// A search that computes until the test finishes it.
class FindPathHandSearch : public ERouterSearch {
 public:
  using ERouterSearch::ERouterSearch;
  // Computing does nothing, so however often the route finder gives the search time, its state
  // changes only through Finish.
  void Compute(double) override {}
  // The path is handed out only for the two success states. On a failure or while still running,
  // `out` keeps what the caller had in it.
  int32_t GetResult(ERouterPath& out) override {
    if (mState == kSuccess || mState == kSuccessWithLimit) out.Assign(mPath);
    return mState;
  }
  // Sets the state first and then rebuilds the path from nothing, so a search could be finished
  // twice without old nodes staying behind. The action learns of it on its next step.
  void Finish(int32_t state, const eng::Vec3& end) {
    mState = state;
    mPath.Clear();
    mPath.SetType(ERouterPath::kPolyline);
    // The route begins where the search was started, not where the unit stands now; a unit that is
    // planned again gets a route from its new place.
    mPath.AddNode(mStartPosition, 0.0f, 1);
    mPath.AddNode({end.x, end.y, end.z, 1.0f}, 0.0f, 1);
  }
};

// The kind is a template argument so that each kind has its own function address. The search table
// takes bare functions, which have no other place to keep the kind.
template <int32_t Kind>
std::unique_ptr<ERouterSearch> MakeFindPathSearch() {
  return std::make_unique<FindPathHandSearch>(Kind);
}
template <int32_t Kind>
std::unique_ptr<ERouterSearch> StartFindPathSearch(EGenericObject* object, const ETransform& start, const ERouterTarget* target,
                                         int32_t flags, int32_t value1, int32_t) {
  // The start is noted before the search exists, so the list holds the starts in order, including
  // those whose search is cancelled later. The object is stored by id and not by pointer, so an
  // entry stays readable after the unit has gone.
  gFindPathStarts.push_back({Kind, object != nullptr ? object->mID : -1, flags, value1});
  return std::make_unique<FindPathHandSearch>(Kind, object, start, target, flags);
}

// A mission that answers the air lift's tolerance and counts hints.
class HintMission : public actiontest::TestMission {
 public:
  bool OverrideFlightTarget(EGenericObject* object, float& tolerance) override {
    (void)object;
    // Zero or less means the mission has no answer: the tolerance is left alone and the action
    // must use its own. A test that doesn't set the field therefore sees the fallback of 400.
    if (flightTolerance <= 0.0f) return false;
    tolerance = flightTolerance;
    return true;
  }
  void PlayHint(const char* textId) override { hints.emplace_back(textId); }
  float flightTolerance = 0.0f;
  // One entry for each call, repeats included, so the size tells how often a hint was played and
  // not just whether it was.
  std::vector<std::string> hints;
};

// Replaces the local and street kinds in the route finder's static table with the fakes, and gives
// the scene a route finder, the session a mission and the action a clock. All of these are reached
// through pointers to members of the fixture, so TearDown has to undo them before the members go.
class FindPathFixture : public actiontest::ActionFixture {
 protected:
  void SetUp() override {
    ActionFixture::SetUp();
    gFindPathStarts.clear();
    for (int32_t kind : {ERouterSearch::kLocal, ERouterSearch::kStreet}) {
      // The table belongs to the whole process. An entry that isn't there is saved as an empty
      // one, so putting it back works the same for both cases.
      const ERouteFinder::SearchKind* existing = ERouteFinder::FindSearchKind(kind);
      saved_[kind] = existing != nullptr ? *existing : ERouteFinder::SearchKind{};
    }
    // Both fakes are in the table before the route finder is built, so for these kinds it never
    // sees the former entries.
    ERouteFinder::SetSearchKind(ERouterSearch::kLocal,
                                {&MakeFindPathSearch<ERouterSearch::kLocal>, &StartFindPathSearch<ERouterSearch::kLocal>});
    ERouteFinder::SetSearchKind(ERouterSearch::kStreet,
                                {&MakeFindPathSearch<ERouterSearch::kStreet>, &StartFindPathSearch<ERouterSearch::kStreet>});
    finder_ = std::make_unique<ERouteFinder>();
    SetSceneRouteFinder(finder_.get());
    // The session only points at the member, which lives until after the base TearDown has taken
    // the scene apart.
    session_.mission = &mission_hints_;
    EActionFindPath::SetHintClock(&clock_);
  }
  void TearDown() override {
    // The action keeps a static pointer to the clock, and the clock dies with the fixture; without
    // this the next user of the hint would read a dead object.
    EActionFindPath::SetHintClock(nullptr);
    ActionFixture::TearDown();  // the scene goes first; it still asks the route finder
    // The scene's pointer is cleared before the route finder is deleted, so it never points at a
    // dead one.
    SetSceneRouteFinder(nullptr);
    finder_.reset();
    // Gives the table back as it was found, so tests that run later in the same process aren't
    // served by the fakes.
    for (int32_t kind : {ERouterSearch::kLocal, ERouterSearch::kStreet}) ERouteFinder::SetSearchKind(kind, saved_[kind]);
  }

  // Makes a unit and hands it to the scene. The caller keeps a plain pointer that is good for as
  // long as the unit stays in the scene; tests that remove an actor don't use its pointer
  // afterwards.
  Walker* AddWalker(uint32_t kind, eng::Vec3 position = {0.0f, 0.0f, 0.0f}, float radius = 20.0f) {
    auto* unit = new Walker(kind);
    unit->mPosition = position;
    unit->mPlayerUnit = true;  // a unit the player can select
    EXPECT_NE(Add(unit), nullptr);
    // Set after Add, so this radius stands whatever adding the unit did to its bounds. Formation
    // spacing depends on it.
    unit->mBoundsRadius2D = radius;
    return unit;
  }
  // Null when the unit has no search at the moment, and also when its search isn't one of the
  // fakes.
  FindPathHandSearch* SearchOf(const EGenericObject* unit) const {
    return dynamic_cast<FindPathHandSearch*>(finder_->FindSearch(unit));
  }
  // Finishes the unit's search with the state and a two-node route to `end`.
  void Finish(const EGenericObject* unit, int32_t state, eng::Vec3 end = {500.0f, 0.0f, 0.0f}) {
    FindPathHandSearch* search = SearchOf(unit);
    // The assertion leaves only this helper, not the test that called it, so a test goes on after
    // a missing search and reports what follows from it.
    ASSERT_NE(search, nullptr);
    if (search != nullptr) search->Finish(state, end);
  }
  // Updates the action directly and not through its owner's list. A finished action therefore
  // isn't taken off the list, and its state and target can still be read after AR_FINISHED.
  static EActionResult Step(EActionFindPath& action) { return action.Update(); }

  HintMission mission_hints_;
  routertest::RouterScene world_;
  std::unique_ptr<ERouteFinder> finder_;
  // Moves only when a test sets it, so the ten seconds between hints can be crossed without
  // waiting.
  eng::ManualClock clock_;
  std::map<int32_t, ERouteFinder::SearchKind> saved_;
};

// ---------------------------------------------------------------------------------------------
// Targets by approach mode

struct ModeCase {
  // Becomes part of the test's name, so it must be unique in the table and made of letters, digits
  // and underscores.
  const char* what;
  uint32_t mode;
  uint32_t ownerKind;
  // Returned as the vehicle type id. It matters for vehicles only; the rows for persons leave it
  // at 0 and use the equipment instead.
  int module;
  uint32_t equipment;
  int32_t targetKind;  // 0: no target (the plan ends)
  // The value the made target must report, not an input: the push itself gives the same three
  // distances to every row.
  float tolerance;
  float factor;        // object targets only
  bool heading;
};

// Joins the fixture with a table row, so each row gets a fresh scene, route finder and list of
// starts.
class FindPathApproachModes : public FindPathFixture, public ::testing::WithParamInterface<ModeCase> {};

// Pushes the action towards the same goal 800 units away in every row and takes one step, which
// plans: it makes the target and starts the search. The target's class, tolerance, factor and
// heading are then compared with the row.
TEST_P(FindPathApproachModes, TheModeMakesItsTarget) {
  const ModeCase& c = GetParam();
  // Set for all rows, but only the lift in mode 8 expects 1200. The lift in mode 11 still expects
  // 400, which shows that the mission's answer isn't used there.
  mission_hints_.flightTolerance = 1200.0f;
  Walker* goal = AddWalker(AK_OBJECT, {800.0f, 0.0f, 0.0f});
  Walker* owner = AddWalker(c.ownerKind);
  owner->module = c.module;
  owner->equipment = c.equipment;
  // The cast hands over the base pointer type that the object form takes. The last three values
  // are the range, the approach distance and the largest approach distance; the range of 300 comes
  // back as the tolerance of mode 24.
  auto* action = owner->PushAction<EActionFindPath>(APM_APPEND, static_cast<EGenericObject*>(goal), c.mode, 300.0f,
                                                    100.0f, 200.0f);
  ASSERT_NE(action, nullptr);
  if (action == nullptr) return;
  const EActionResult result = Step(*action);
  const ERouterTarget* target = action->GetTarget();
  // Without a target the plan gives up and the action finishes in the same step, with no search
  // started.
  if (c.targetKind == 0) {
    EXPECT_EQ(target, nullptr);
    EXPECT_EQ(result, AR_FINISHED);
    EXPECT_EQ(action->GetState(), EActionFindPath::kGivenUp);
    EXPECT_TRUE(gFindPathStarts.empty()) << "no search starts without a target";
    return;
  }
  EXPECT_EQ(result, AR_RUNNING);
  ASSERT_NE(target, nullptr);
  if (target == nullptr) return;
  EXPECT_EQ(target->GetKind(), c.targetKind);
  EXPECT_EQ(target->HasHeading(0), c.heading);
  // The kind was compared above; the casts only choose which class to ask, since the approach
  // factor and the object id exist for object targets alone.
  if (const auto* point = dynamic_cast<const EPointTarget*>(target)) {
    EXPECT_FLOAT_EQ(point->GetTolerance(), c.tolerance);
  } else if (const auto* object = dynamic_cast<const EObjectTarget*>(target)) {
    EXPECT_FLOAT_EQ(object->GetTolerance(), c.tolerance);
    // A factor of 0 in the row means that it isn't compared, as for modes 17 and 24.
    if (c.factor > 0.0f) {
      EXPECT_FLOAT_EQ(object->GetApproachFactor(), c.factor);
    }
    EXPECT_EQ(object->GetObjectId(), goal->mID);
  }
  // Planning starts one search and not one for each candidate it might look at.
  EXPECT_EQ(gFindPathStarts.size(), 1u);
}

// Short names that keep a table row on one line.
constexpr uint32_t P = AK_PERSON;
constexpr uint32_t V = AK_VEHICLE;
constexpr int32_t kPt = ERouterTarget::kPoint;
constexpr int32_t kObj = ERouterTarget::kObject;
constexpr int32_t kSight = ERouterTarget::kObjectSight;

// Columns are name, mode, owner, module, equipment, target kind, tolerance, factor and heading. In
// mode 8 the owner decides: equipment 1 gives 140 and 256 gives 400, while modules 8, 10, 11 and 6
// give 650, 2000, the mission's 1200 and 650. In mode 9 module 6 gets 5000, but module 8 gets no
// target at all. Only modes 23 and 27 expect a heading.
INSTANTIATE_TEST_SUITE_P(
    Table, FindPathApproachModes,
    ::testing::Values(
        ModeCase{"m1", 1, P, 0, 0, kPt, 400.0f, 0.0f, false}, ModeCase{"m5v", 5, V, 0, 0, kPt, 400.0f, 0.0f, false},
        ModeCase{"m8ext", 8, P, 0, 1, kObj, 140.0f, 0.8f, false},
        ModeCase{"m8p", 8, P, 0, 256, kObj, 400.0f, 0.8f, false},
        ModeCase{"m8tlf", 8, V, 8, 0, kObj, 650.0f, 0.8f, false},
        ModeCase{"m8flb", 8, V, 10, 0, kObj, 2000.0f, 0.8f, false},
        ModeCase{"m8lift", 8, V, 11, 0, kObj, 1200.0f, 0.8f, false},
        ModeCase{"m8dlk", 8, V, 6, 0, kObj, 650.0f, 0.8f, false},
        ModeCase{"m8other", 8, V, 3, 0, kObj, 0.0f, 0.8f, false},
        ModeCase{"m9dlk", 9, V, 6, 0, kObj, 5000.0f, 0.8f, false},
        ModeCase{"m9p", 9, P, 0, 1, kObj, 140.0f, 0.8f, false},
        ModeCase{"m9v", 9, V, 8, 0, 0, 0.0f, 0.0f, false}, ModeCase{"m10v", 10, V, 3, 0, 0, 0.0f, 0.0f, false},
        ModeCase{"m10dlk", 10, V, 6, 0, kObj, 5000.0f, 0.8f, false},
        ModeCase{"m11p", 11, P, 0, 0, kPt, ERouterTarget::kDefaultTolerance, 0.0f, false},
        ModeCase{"m11lift", 11, V, 11, 0, kObj, 400.0f, 0.8f, false},
        ModeCase{"m11tlf", 11, V, 8, 0, kObj, 650.0f, 0.8f, false},
        ModeCase{"m12", 12, P, 0, 0, kObj, 30.0f, 0.6f, false}, ModeCase{"m37", 37, V, 0, 0, kObj, 30.0f, 0.6f, false},
        ModeCase{"m15", 15, P, 0, 0, kObj, 200.0f, 0.8f, false}, ModeCase{"m17", 17, P, 0, 0, kObj, 150.0f, 0.0f, false},
        ModeCase{"m23", 23, P, 0, 0, kPt, ERouterTarget::kDefaultTolerance, 0.0f, true},
        ModeCase{"m24", 24, P, 0, 0, kSight, 300.0f, 0.0f, false},
        ModeCase{"m25", 25, P, 0, 0, kObj, 90.0f, 0.8f, false},
        ModeCase{"m27", 27, V, 0, 0, kPt, ERouterTarget::kDefaultTolerance, 0.0f, true},
        ModeCase{"m36", 36, P, 0, 0, kObj, 10.0f, 0.8f, false}, ModeCase{"m38", 38, P, 0, 0, kObj, 1.0f, 0.8f, false},
        ModeCase{"m41", 41, V, 0, 0, kObj, 500.0f, 0.8f, false},
        ModeCase{"m42", 42, P, 0, 0, kObj, 60.0f, 0.8f, false}, ModeCase{"m43", 43, P, 0, 0, kObj, 43.0f, 0.8f, false},
        ModeCase{"m3p", 3, P, 0, 0, kPt, ERouterTarget::kDefaultTolerance, 0.0f, false},
        ModeCase{"m3v", 3, V, 0, 0, kPt, 400.0f, 0.0f, false}),
    [](const ::testing::TestParamInfo<ModeCase>& p) { return std::string(p.param.what); });

// The mission's tolerance stays at 0 here, so its answer is no and the lift takes 400. The second
// half checks that mode 10 turns curves off both for the movement and for the search.
TEST_F(FindPathFixture, AnAirLiftWithoutTheMissionsToleranceTakes400AndModeTenAsksForNoCurves) {
  Walker* goal = AddWalker(AK_OBJECT, {800.0f, 0.0f, 0.0f});
  Walker* lift = AddWalker(AK_VEHICLE);
  lift->module = 11;
  // No distances are given, so the action must fill in its two defaults, which are compared below.
  auto* action = lift->PushAction<EActionFindPath>(APM_APPEND, static_cast<EGenericObject*>(goal), 8u);
  ASSERT_NE(action, nullptr);
  if (action == nullptr) return;
  Step(*action);
  const auto* object = dynamic_cast<const EObjectTarget*>(action->GetTarget());
  ASSERT_NE(object, nullptr);
  if (object != nullptr) {
    EXPECT_FLOAT_EQ(object->GetTolerance(), 400.0f);
  }
  EXPECT_FLOAT_EQ(action->GetApproachDistance(), EActionFindPath::kObjectApproachDistance);
  EXPECT_FLOAT_EQ(action->GetMaxApproachDistance(), EActionFindPath::kObjectMaxApproachDistance);

  Walker* ladder = AddWalker(AK_VEHICLE, {0.0f, 300.0f, 0.0f});
  ladder->module = 6;
  auto* ten = ladder->PushAction<EActionFindPath>(APM_APPEND, static_cast<EGenericObject*>(goal), 10u);
  ASSERT_NE(ten, nullptr);
  if (ten == nullptr) return;
  // The flags are settled while planning, so they are read only after a step.
  Step(*ten);
  EXPECT_EQ(ten->GetMoveFlags() & EActionFindPath::kNoCurves, EActionFindPath::kNoCurves);
  // The same wish in the search's own flags: 0x8000 goes to the route finder, kNoCurves stays with
  // the action's movement.
  EXPECT_EQ(ten->GetSearchFlags() & 0x8000, 0x8000);
}

TEST_F(FindPathFixture, ThePushOperationsStartTheirForms) {
  Walker* goal = AddWalker(AK_OBJECT, {800.0f, 0.0f, 0.0f});
  Walker* unit = AddWalker(AK_PERSON);
  // The last value is the goal's height. No step follows the pushes, so everything compared up to
  // the point-set search is already set when the action is pushed.
  EActionFindPath* point = EActionFindPath::PushActionFindPathToPoint(*unit, APM_APPEND, 100.0f, 200.0f, 5.0f);
  ASSERT_NE(point, nullptr);
  EActionFindPath* object = EActionFindPath::PushActionFindPathToObject(*unit, APM_APPEND, goal, 25u, 70.0f);
  ASSERT_NE(object, nullptr);
  EActionFindPath* full =
      EActionFindPath::PushActionFindPathToObject(*unit, APM_APPEND, goal, 24u, 900.0f, 30.0f, 40.0f);
  ASSERT_NE(full, nullptr);
  const EPointSetTarget set({{10.0f, 20.0f, 0.0f, 1.0f}, {30.0f, 40.0f, 0.0f, 1.0f}});
  EActionFindPath* points = EActionFindPath::PushActionFindPathToPointSet(*unit, APM_APPEND, set);
  ASSERT_NE(points, nullptr);
  // The refusal is a null result, so a caller has to check it before using the action.
  EXPECT_EQ(EActionFindPath::PushActionFindPathToObject(*unit, APM_APPEND, nullptr, 25u, 0.0f), nullptr)
      << "an object form without an object is refused";
  if (point == nullptr || object == nullptr || full == nullptr || points == nullptr) return;
  EXPECT_FLOAT_EQ(point->GetGoal().y, 200.0f);
  EXPECT_FALSE(point->HasHeading());
  EXPECT_EQ(point->GetMoveFlags(), 0u);
  // A point goal has no object, and -1 stands for that.
  EXPECT_EQ(point->GetGoalObjectId(), -1);
  EXPECT_EQ(object->GetGoalObjectId(), goal->mID);
  EXPECT_FLOAT_EQ(object->GetRange(), 70.0f);
  // The form with only a range falls back to 50 and 200, while the full form below keeps the 30
  // and 40 it was given.
  EXPECT_FLOAT_EQ(object->GetApproachDistance(), 50.0f);
  EXPECT_FLOAT_EQ(object->GetMaxApproachDistance(), 200.0f);
  EXPECT_FLOAT_EQ(full->GetApproachDistance(), 30.0f);
  EXPECT_FLOAT_EQ(full->GetMaxApproachDistance(), 40.0f);
  // A point-set action has its target from the start, unlike the other forms, which make theirs
  // when they plan.
  ASSERT_NE(points->GetTarget(), nullptr);
  EXPECT_EQ(points->GetTarget()->GetKind(), ERouterTarget::kPointSet);
  EXPECT_EQ(points->GetTarget()->GetPointCount(), 2);
  // With several points the first one stands as the goal.
  EXPECT_FLOAT_EQ(points->GetGoal().x, 10.0f);
  // The slots the mission hooks see: the goal point.
  EActionInfo info;
  // Slots 1 to 3 hold x, y and z; hooks that read them depend on this order.
  point->GetInfo(info);
  EXPECT_EQ(info.owner, unit);
  EXPECT_FLOAT_EQ(info.GetFloat(1), 100.0f);
  EXPECT_FLOAT_EQ(info.GetFloat(2), 200.0f);
  EXPECT_FLOAT_EQ(info.GetFloat(3), 5.0f);
  // A point-set goal is searched for as given: no free spot, the target kept.
  unit->ClearActions();
  // Clearing the list ends the earlier actions, so their pointers aren't used from here on. The
  // set is a local that outlives both pushes.
  EActionFindPath* again = EActionFindPath::PushActionFindPathToPointSet(*unit, APM_APPEND, set);
  ASSERT_NE(again, nullptr);
  if (again == nullptr) return;
  Step(*again);
  ASSERT_NE(again->GetTarget(), nullptr);
  EXPECT_EQ(again->GetTarget()->GetKind(), ERouterTarget::kPointSet);
  // Still one after five pushes and one step, so pushing an action starts no search by itself.
  EXPECT_EQ(gFindPathStarts.size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Group formation

TEST(FindPathFormation, PlacesOfFourAndNineMembersAreGridsAroundTheirMean) {
  // Places are in units of the spacing and run column by column within a row: for four members
  // index 1 is column 1 of row 0, which gives (0.5, -0.5).
  const std::vector<eng::Vec3> four = EActionFindPath::FormationPlaces(4);
  ASSERT_EQ(four.size(), 4u);
  const float want4[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}};
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(four[k].x, want4[k][0]) << k;
    EXPECT_FLOAT_EQ(four[k].y, want4[k][1]) << k;
  }
  const std::vector<eng::Vec3> nine = EActionFindPath::FormationPlaces(9);
  ASSERT_EQ(nine.size(), 9u);
  for (size_t k = 0; k < 9; ++k) {
    // The index is cast to int first because k % 3 - 1 in size_t would wrap around for k = 0. For
    // k = 5 this gives column 5 % 3 - 1 = 1 and, below, row 5 / 3 - 1 = 0.
    EXPECT_FLOAT_EQ(nine[k].x, static_cast<float>(static_cast<int>(k) % 3 - 1)) << k;
    EXPECT_FLOAT_EQ(nine[k].y, static_cast<float>(static_cast<int>(k) / 3 - 1)) << k;
  }
  // Three members: two columns, the places' mean at the origin.
  const std::vector<eng::Vec3> three = EActionFindPath::FormationPlaces(3);
  // Three members leave one place of the two by two grid empty, so centring the grid isn't enough:
  // the places have to be shifted until their own mean is 0.
  float sx = 0.0f, sy = 0.0f;
  for (const eng::Vec3& p : three) {
    sx += p.x;
    sy += p.y;
  }
  // The shift divides by three, which a float can't hold exactly, hence a small margin.
  EXPECT_NEAR(sx, 0.0f, 1e-5f);
  EXPECT_NEAR(sy, 0.0f, 1e-5f);
  // No members means no places and no division by zero.
  EXPECT_TRUE(EActionFindPath::FormationPlaces(0).empty());
}

// The brute-force sum of squared distances of an assignment.
float Cost(const std::vector<eng::Vec3>& positions, const std::vector<eng::Vec3>& places, const std::vector<int>& a,
           const eng::Vec3& goal, const eng::Vec3& dir, float spacing) {
  float sum = 0.0f;
  // a[m] is the index of the place that member m takes, so the vector must have one valid index
  // for each position.
  for (size_t m = 0; m < positions.size(); ++m) {
    const eng::Vec3& p = places[static_cast<size_t>(a[m])];
    // Turns a grid place into the world: the row runs back against the direction of travel, the
    // column to its side along (-dir.y, dir.x). With the goal at (1000, 0), direction (1, 0) and
    // spacing 60, place (-0.5, -0.5) becomes (1030, -30), ahead of the goal.
    const float px = goal.x - p.y * spacing * dir.x + p.x * spacing * -dir.y;
    const float py = goal.y - p.y * spacing * dir.y + p.x * spacing * dir.x;
    sum += (positions[m].x - px) * (positions[m].x - px) + (positions[m].y - py) * (positions[m].y - py);
  }
  return sum;
}

// Compares the assignment with the best of all 24 orders found by trying them. Then it checks that
// a larger group isn't matched at all.
TEST(FindPathFormation, BelowEightMembersThePlacesMinimiseTheSquaredDistances) {
  // Four members standing crosswise to their places: the identity is not the best.
  const std::vector<eng::Vec3> places = EActionFindPath::FormationPlaces(4);
  const eng::Vec3 goal{1000.0f, 0.0f, 0.0f};
  const eng::Vec3 dir{1.0f, 0.0f, 0.0f};
  const float spacing = 60.0f;
  // The places come out at (1030, -30), (1030, 30), (970, -30) and (970, 30). The order 3, 2, 1, 0
  // moves each member by (70, 10) at most, a sum of 4 x 5000 = 20000; the identity costs 4 x 21800
  // = 87200.
  const std::vector<eng::Vec3> positions = {{900.0f, 40.0f, 0.0f}, {900.0f, -40.0f, 0.0f}, {1100.0f, 40.0f, 0.0f},
                                            {1100.0f, -40.0f, 0.0f}};
  const std::vector<int> got = EActionFindPath::AssignPlaces(positions, places, goal, dir, spacing);
  ASSERT_EQ(got.size(), 4u);
  // Has to start sorted, because next_permutation stops when it comes back to the sorted order and
  // would miss those before its start.
  std::vector<int> perm = {0, 1, 2, 3};
  float best = std::numeric_limits<float>::max();
  do {
    best = std::min(best, Cost(positions, places, perm, goal, dir, spacing));
  } while (std::next_permutation(perm.begin(), perm.end()));
  // The costs are compared and not the orders, so another order with the same sum would be
  // accepted too.
  EXPECT_FLOAT_EQ(Cost(positions, places, got, goal, dir, spacing), best);
  // Guards the example itself: if the identity were already the best, code that never matches
  // anything would pass.
  EXPECT_LT(best, Cost(positions, places, {0, 1, 2, 3}, goal, dir, spacing));
  std::vector<int> sorted = got;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3})) << "every place is taken once";

  // From eight members on every member keeps its own index.
  const std::vector<eng::Vec3> many(9, eng::Vec3{0.0f, 0.0f, 0.0f});
  std::vector<int> own(9);
  std::iota(own.begin(), own.end(), 0);
  // With all nine members on one spot every order costs the same, so only the rule for large
  // groups can explain the identity.
  EXPECT_EQ(EActionFindPath::AssignPlaces(many, EActionFindPath::FormationPlaces(9), goal, dir, spacing), own);
}

// The group is worked out while the action is pushed, so it is checked without a step. The person
// is selected first and still doesn't lead: the first vehicle does.
TEST_F(FindPathFixture, ASelectedGroupMovesInFormationAndTheFirstVehicleLeads) {
  Walker* person = AddWalker(AK_PERSON, {0.0f, 0.0f, 0.0f}, 10.0f);
  Walker* first = AddWalker(AK_VEHICLE, {0.0f, 100.0f, 0.0f}, 40.0f);
  Walker* second = AddWalker(AK_VEHICLE, {0.0f, -100.0f, 0.0f}, 50.0f);
  // All three are selected before the first push, since each push looks at the selection as it is
  // then.
  for (Walker* unit : {person, first, second}) ASSERT_TRUE(scene_->SelectForPlayer(0, unit, false));
  auto* lead = first->PushAction<EActionFindPath>(APM_APPEND, 1000.0f, 0.0f, 0.0f, 0.0f);
  auto* follow = second->PushAction<EActionFindPath>(APM_APPEND, 1000.0f, 0.0f, 0.0f, 0.0f);
  ASSERT_NE(lead, nullptr);
  ASSERT_NE(follow, nullptr);
  if (lead == nullptr || follow == nullptr) return;
  EXPECT_TRUE(lead->IsGrouped());
  EXPECT_TRUE(lead->IsGroupLeader());
  EXPECT_TRUE(follow->IsGrouped());
  EXPECT_FALSE(follow->IsGroupLeader());
  // The y values 0, 100 and -100 cancel out, so the centre lies at 0.
  EXPECT_NEAR(lead->GetGroupCentre().y, 0.0f, 1e-3f);
  // Spacing 1.5 x the largest radius (the vehicle's 50; the person's 10 counts as 20).
  const eng::Vec3 a = lead->GetFormationOffset();
  const eng::Vec3 b = follow->GetFormationOffset();
  // Two places are at least one spacing apart, here 1.5 x 50 = 75; the limit lies a little lower
  // to allow for rounding.
  EXPECT_GT(std::hypot(a.x - b.x, a.y - b.y), 74.9f);
  // A unit outside the selection moves alone.
  Walker* alone = AddWalker(AK_VEHICLE, {0.0f, 500.0f, 0.0f});
  auto* single = alone->PushAction<EActionFindPath>(APM_APPEND, 1000.0f, 0.0f, 0.0f, 0.0f);
  ASSERT_NE(single, nullptr);
  if (single != nullptr) {
    // Being a unit the player could select isn't enough: it has to be in the selection.
    EXPECT_FALSE(single->IsGrouped());
  }
}

// ---------------------------------------------------------------------------------------------
// Search choice and flags

TEST_F(FindPathFixture, APersonOrderedToAPointGetsOneLocalSearchWithFlagsTwo) {
  Walker* person = AddWalker(AK_PERSON);
  auto* action = person->PushAction<EActionFindPath>(APM_APPEND, 400.0f, 0.0f, 0.0f, 0.0f);
  ASSERT_NE(action, nullptr);
  if (action == nullptr) return;
  // The plan time is taken from this tick counter, so an odd number shows that it was really read.
  world_.ticks = 77;
  EXPECT_EQ(Step(*action), AR_RUNNING);
  ASSERT_EQ(gFindPathStarts.size(), 1u);
  EXPECT_EQ(gFindPathStarts[0].kind, ERouterSearch::kLocal);
  EXPECT_EQ(gFindPathStarts[0].flags, 2);
  EXPECT_EQ(gFindPathStarts[0].object, person->mID);
  EXPECT_EQ(action->GetState(), EActionFindPath::kSearching);
  EXPECT_EQ(action->GetPlanCount(), 1);
  EXPECT_EQ(action->GetPlanTime(), 77u);
  // Smooth speed belongs to vehicles; the vehicles of the search choice test expect it to be on.
  EXPECT_FALSE(action->IsSmoothSpeed());
  EXPECT_FLOAT_EQ(action->GetTargetSpeed(), 10.0f);
  // The search runs: the action waits for it and starts no other.
  EXPECT_EQ(Step(*action), AR_RUNNING);
  EXPECT_EQ(gFindPathStarts.size(), 1u);
}

// One order along the x axis, with or without an area across it. The expected kind also tells
// whether street mode must be on.
struct ChoiceCase {
  const char* what;
  float distance;
  bool area;
  bool noStreet;
  int32_t kind;
};

class FindPathSearchChoice : public FindPathFixture, public ::testing::WithParamInterface<ChoiceCase> {};

// A near goal behind a forced-street area is searched locally, while the same area on the way to a
// distant goal leaves the streets in use. Without an area the streets are taken even at the near
// distance.
TEST_P(FindPathSearchChoice, AVehicleTakesTheStreetsUnlessAForceStreetAreaIsNear) {
  const ChoiceCase& c = GetParam();
  if (c.area) {
    // A strip across the line at x = 1000 that blocks the "forcestreet" column.
    const TerrainClass* force = world_.AddClass("forcestreet", 1.0f, {{18, 0.0f}});
    // The strip covers x from 950 to 1050 and 400 units to either side, so the straight line from
    // the origin to either goal crosses it.
    world_.AddArea(900, {{950, -400, 0}, {1050, -400, 0}, {1050, 400, 0}, {950, 400, 0}}, 300.0f, force);
    // Being in the world isn't enough: the route finder only looks at areas that its own
    // environment has been told of.
    finder_->GetEnvironment().AddVirtualObject(900);
  }
  Walker* car = AddWalker(AK_VEHICLE);
  auto* action = car->PushAction<EActionFindPath>(APM_APPEND, c.distance, 0.0f, 0.0f, 0.0f);
  ASSERT_NE(action, nullptr);
  if (action == nullptr) return;
  // Set between the push and the step, because the step chooses the kind of search.
  action->SetNoStreet(c.noStreet);
  Step(*action);
  ASSERT_EQ(gFindPathStarts.size(), 1u);
  EXPECT_EQ(gFindPathStarts[0].kind, c.kind);
  // The area is noted even when the streets are taken, as for the goal at 3000, so this answer
  // alone doesn't decide the search.
  EXPECT_EQ(action->IsAreaOnLine(), c.area);
  EXPECT_EQ(action->IsStreetMode(), c.kind == ERouterSearch::kStreet);
  EXPECT_TRUE(action->IsSmoothSpeed());
}

// Two rows differ only in distance (2000 and 3000, with area), two only in the area (2000, with
// and without), so each condition is tested by itself. The last row shows the no-street order
// winning where the streets would be taken.
INSTANTIATE_TEST_SUITE_P(Table, FindPathSearchChoice,
                         ::testing::Values(ChoiceCase{"near_area", 2000.0f, true, false, ERouterSearch::kLocal},
                                           ChoiceCase{"far_area", 3000.0f, true, false, ERouterSearch::kStreet},
                                           ChoiceCase{"no_area", 2000.0f, false, false, ERouterSearch::kStreet},
                                           ChoiceCase{"no_street", 3000.0f, false, true, ERouterSearch::kLocal}),
                         [](const ::testing::TestParamInfo<ChoiceCase>& p) { return std::string(p.param.what); });

// Describes an owner by kind, side, module, role and terrain class, and gives the search flags,
// the evade state and the water streets that must follow from them.
struct FlagsCase {
  const char* what;
  uint32_t kind;
  bool civil;
  int module;
  int role;
  int terrainClass;
  int32_t flags;
  bool evade;
  uint32_t waterStreets;
  bool diver = false;  // the person's role is a diver's
};

class FindPathFlags : public FindPathFixture, public ::testing::WithParamInterface<FlagsCase> {};

// Takes one plan and reads the flags twice: as they reached the route finder and as the action
// keeps them.
TEST_P(FindPathFlags, TheOwnerDecidesTheSearchFlags) {
  const FlagsCase& c = GetParam();
  Walker* unit = AddWalker(c.kind);
  unit->civil = c.civil;
  unit->module = c.module;
  unit->role = c.role;
  unit->mTerrainClass = c.terrainClass;
  // The router's own scene is asked whether the person is a diver, so the unit has to be known
  // there under the same id.
  world_.Add(unit->mID, c.kind).person.diver = c.diver;
  auto* action = unit->PushAction<EActionFindPath>(APM_APPEND, 300.0f, 0.0f, 0.0f, 0.0f);
  ASSERT_NE(action, nullptr);
  if (action == nullptr) return;
  // Keeps vehicles on the local search, so the flags of all rows come from the same kind.
  action->SetNoStreet(true);
  Step(*action);
  ASSERT_EQ(gFindPathStarts.size(), 1u);
  EXPECT_EQ(gFindPathStarts[0].flags, c.flags);
  EXPECT_EQ(action->IsEvadeEnabled(), c.evade);
  EXPECT_EQ(action->GetWaterStreets(), c.waterStreets);
  // A later plan of a squad vehicle no longer makes others evade.
  if (c.evade) {
    // The search is ended first, so the unit has none left when StartSearch is called by hand for
    // the second plan.
    Finish(unit, ERouterSearch::kFailed);
    action->StartSearch();
    EXPECT_EQ(action->GetSearchFlags() & 0x10, 0);
    EXPECT_FALSE(action->IsEvadeEnabled());
  }
}

// The flags are sums of bits: 0x12 is 0x2 with the 0x10 that makes others evade, 0x802 is 0x2 with
// the 0x800 of module 100, and 0xA is 0x2 with 0x8. The diver and the squad person differ only in
// the diver answer, so that alone brings the 0x8. Boat and ship keep plain 0x2; their water
// streets travel in a value of their own.
INSTANTIATE_TEST_SUITE_P(
    Table, FindPathFlags,
    ::testing::Values(FlagsCase{"squad_vehicle", AK_VEHICLE, false, 0, 0, 1, 0x12, true, 0},
                      FlagsCase{"civil_vehicle", AK_VEHICLE, true, 0, 0, 1, 0x2, false, 0},
                      FlagsCase{"bulldozer", AK_VEHICLE, true, 100, 0, 2, 0x802, false, 0},
                      FlagsCase{"boat", AK_VEHICLE, true, 0, 0, 5, 0x2, false, 1},
                      FlagsCase{"ship", AK_VEHICLE, true, 0, 0, 6, 0x2, false, 1},
                      FlagsCase{"person", AK_PERSON, false, 0, 2, 9, 0x2, false, 0},
                      // A diver walks ashore by the squad's column: his role lets him into the water.
                      FlagsCase{"diver", AK_PERSON, false, 0, 2, 10, 0xA, false, 0, true},
                      FlagsCase{"squad_person", AK_PERSON, false, 0, 2, 10, 0x2, false, 0},
                      FlagsCase{"drowning", AK_PERSON, false, 0, 4, 9, 0xA, false, 0},
                      FlagsCase{"animal", AK_PERSON, false, 0, 5, 13, 0x0, false, 0}),
    [](const ::testing::TestParamInfo<FlagsCase>& p) { return std::string(p.param.what); });

// The flags test reads the water streets from the action on a local search. Here the goal is far
// enough for a street search, to see that they reach the route finder.
TEST_F(FindPathFixture, ABoatsStreetSearchUsesTheWaterStreets) {
  Walker* boat = AddWalker(AK_VEHICLE);
  boat->civil = true;
  boat->mTerrainClass = 5;
  auto* action = boat->PushAction<EActionFindPath>(APM_APPEND, 5000.0f, 0.0f, 0.0f, 0.0f);
  ASSERT_NE(action, nullptr);
  if (action == nullptr) return;
  Step(*action);
  ASSERT_EQ(gFindPathStarts.size(), 1u);
  EXPECT_EQ(gFindPathStarts[0].kind, ERouterSearch::kStreet);
  // The 1 that the action answers as its water streets arrives as the start's first extra value.
  EXPECT_EQ(gFindPathStarts[0].value1, 1);
}

// ---------------------------------------------------------------------------------------------
// States up to following

TEST_F(FindPathFixture, AFailedLocalSearchFinishesTheAction) {
  Walker* person = AddWalker(AK_PERSON);
  auto* action = person->PushAction<EActionFindPath>(APM_APPEND, 400.0f, 0.0f, 0.0f, 0.0f);
  ASSERT_NE(action, nullptr);
  if (action == nullptr) return;
  Step(*action);
  Finish(person, ERouterSearch::kFailed);
  // There is nothing simpler to fall back on after a local search, so the action ends in the step
  // that sees the failure.
  EXPECT_EQ(Step(*action), AR_FINISHED);
  EXPECT_EQ(gFindPathStarts.size(), 1u);
}

// The street search gets a second chance as a local one. Seeing the failure and starting the new
// search happen in one step, so the owner loses no tick.
TEST_F(FindPathFixture, AFailedStreetSearchIsReplacedByALocalOneAtOnce) {
  Walker* car = AddWalker(AK_VEHICLE);
  auto* action = car->PushAction<EActionFindPath>(APM_APPEND, 5000.0f, 0.0f, 0.0f, 0.0f);
  ASSERT_NE(action, nullptr);
  if (action == nullptr) return;
  Step(*action);
  ASSERT_EQ(gFindPathStarts.size(), 1u);
  EXPECT_EQ(gFindPathStarts[0].kind, ERouterSearch::kStreet);
  Finish(car, ERouterSearch::kFailed);
  EXPECT_EQ(Step(*action), AR_RUNNING);
  ASSERT_EQ(gFindPathStarts.size(), 2u);
  EXPECT_EQ(gFindPathStarts[1].kind, ERouterSearch::kLocal);
  EXPECT_FALSE(action->IsStreetMode());
  // The failure also sets the no-street order, so later plans of this action don't try the streets
  // again.
  EXPECT_TRUE(action->IsNoStreet());
  EXPECT_EQ(action->GetState(), EActionFindPath::kSearching);
}

TEST_F(FindPathFixture, ASuccessfulSearchReachesFollowingWithItsRoute) {
  Walker* person = AddWalker(AK_PERSON);
  auto* action = person->PushAction<EActionFindPath>(APM_APPEND, 400.0f, 0.0f, 0.0f, 0.0f);
  ASSERT_NE(action, nullptr);
  if (action == nullptr) return;
  Step(*action);
  Finish(person, ERouterSearch::kSuccess, {400.0f, 0.0f, 0.0f});
  // This one step takes the route over and already moves the first 25 units along it.
  EXPECT_EQ(Step(*action), AR_RUNNING);
  EXPECT_EQ(action->GetState(), EActionFindPath::kFollowing);
  EXPECT_EQ(action->GetRoute(1).GetNodeCount(), 2);
  EXPECT_EQ(action->GetPlanCount(), 0) << "a full success counts the plans afresh";
  // The route finder lets go of the search once its route was fetched, which leaves the unit free
  // for the next one.
  EXPECT_EQ(finder_->FindSearch(person), nullptr);
  // 10 x 50 x 0.05 = 25 units a tick: the rest of the 400 in 14 more ticks and the one that
  // arrives.
  int ticks = 0;
  while (Step(*action) == AR_RUNNING && ticks < 100) ++ticks;
  // Steps that return AR_RUNNING are counted, so the first step above and the arriving one aren't
  // in the number: 1 + 14 + 1 = 16 steps of 25 units make 400.
  EXPECT_EQ(ticks, 14);
  EXPECT_NEAR(person->mPosition.x, 400.0f, 1e-3f);
}

// A limited result counts as part of the way: the owner drives it, plans from there and keeps the
// plan count, until three searches are used up. A full success would set the count back to 0.
TEST_F(FindPathFixture, ALimitedResultIsDrivenAndPlannedAgainThreeSearchesAtMost) {
  Walker* car = AddWalker(AK_VEHICLE);
  car->civil = true;
  auto* action = car->PushAction<EActionFindPath>(APM_APPEND, 4000.0f, 0.0f, 0.0f, 0.0f);
  ASSERT_NE(action, nullptr);
  if (action == nullptr) return;
  // Without this the goal at 4000 would be searched by street.
  action->SetNoStreet(true);
  for (int search = 1; search <= 3; ++search) {
    EXPECT_EQ(Step(*action), AR_RUNNING);  // plan and start
    ASSERT_EQ(static_cast<int>(gFindPathStarts.size()), search);
    EXPECT_EQ(action->GetPlanCount(), search);
    // The routes end at 1000, 2000 and 3000, so each brings the car closer and none reaches the
    // goal at 4000.
    Finish(car, ERouterSearch::kSuccessWithLimit, {1000.0f * static_cast<float>(search), 0.0f, 0.0f});
    EXPECT_EQ(Step(*action), AR_RUNNING);  // the route arrives: following
    EXPECT_EQ(action->GetState(), EActionFindPath::kFollowing);
    EXPECT_TRUE(action->IsLimitReached());
    // Driven to the route's end, where it plans again.
    for (int tick = 0; tick < 1000 && action->GetState() == EActionFindPath::kFollowing; ++tick) {
      // Reaching the end of a limited route is not the end of the action. At 25 units a tick the
      // 1000 units need about 40 steps; the bound of 1000 only keeps a standing car from hanging
      // the test.
      EXPECT_EQ(Step(*action), AR_RUNNING);
    }
    EXPECT_EQ(action->GetState(), EActionFindPath::kPlan);
    EXPECT_NEAR(car->mPosition.x, 1000.0f * static_cast<float>(search), 1e-2f);
  }
  // The fourth plan gives up.
  EXPECT_EQ(Step(*action), AR_RUNNING);
  // Giving up for too many plans takes two steps: this one sets the state and still runs, the next
  // one finishes.
  EXPECT_EQ(action->GetState(), EActionFindPath::kGivenUp);
  EXPECT_EQ(gFindPathStarts.size(), 3u);
  EXPECT_EQ(Step(*action), AR_FINISHED);
}

TEST_F(FindPathFixture, AVanishedGoalObjectFinishesTheAction) {
  Walker* goal = AddWalker(AK_OBJECT, {800.0f, 0.0f, 0.0f});
  Walker* person = AddWalker(AK_PERSON);
  auto* action = person->PushAction<EActionFindPath>(APM_APPEND, static_cast<EGenericObject*>(goal), 15u);
  ASSERT_NE(action, nullptr);
  if (action == nullptr) return;
  // The goal goes after the push and before the first step, so the action holds an id that no
  // longer finds anything.
  scene_->RemoveActor(goal);
  EXPECT_EQ(Step(*action), AR_FINISHED);
  EXPECT_TRUE(gFindPathStarts.empty());
  // The same through the list: the action leaves it.
  Walker* other = AddWalker(AK_OBJECT, {900.0f, 0.0f, 0.0f});
  // Replacing drops the first, already finished action, so the list holds only the one under test.
  ASSERT_NE(person->PushAction<EActionFindPath>(APM_REPLACE, static_cast<EGenericObject*>(other), 15u), nullptr);
  scene_->RemoveActor(other);
  person->GetActionList().Update();
  // Here the list does the update, and it also takes a finished action off.
  EXPECT_TRUE(person->GetActionList().IsEmpty());
}

TEST_F(FindPathFixture, EndingWhileSearchingCancelsTheSearchAndStopsTheOwner) {
  Walker* car = AddWalker(AK_VEHICLE);
  ASSERT_NE(car->PushAction<EActionFindPath>(APM_APPEND, 800.0f, 0.0f, 0.0f, 0.0f), nullptr);
  // Updated through the list, so that the action is properly begun and clearing the list really
  // ends it.
  car->GetActionList().Update();
  ASSERT_NE(finder_->FindSearch(car), nullptr);
  EXPECT_TRUE(car->mPathMoving);
  car->ClearActions();
  // A search left running would later deliver a route for an action that no longer exists.
  EXPECT_EQ(finder_->FindSearch(car), nullptr);
  // The owner was marked as moving while it was only searching, so ending has to take the mark
  // back even though it never moved.
  EXPECT_FALSE(car->mPathMoving);
  EXPECT_FALSE(car->mPhysicsMode);
}

// ---------------------------------------------------------------------------------------------
// Waiting while blocked

TEST_F(FindPathFixture, ABlockedOwnerWaitsThenPlansAgainOrGivesUpNearTheGoal) {
  // A civil car waits 0.7 seconds and a squad car 2 before a new search. The third car stands 50
  // units from its goal with a radius of 30, which is near enough to give up instead.
  struct Case {
    bool squad;
    float goalX;
    float waitLimit;
    bool givesUp;
  } cases[] = {{false, 2000.0f, 0.7f, false}, {true, 2000.0f, 2.0f, false}, {false, 50.0f, 0.7f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.waitLimit);
    // The list is counted from zero for each car, since one test runs all three cases.
    gFindPathStarts.clear();
    Walker* car = AddWalker(AK_VEHICLE, {0.0f, 0.0f, 0.0f}, 30.0f);
    car->civil = !c.squad;
    auto* action = car->PushAction<EActionFindPath>(APM_APPEND, c.goalX, 0.0f, 0.0f, 0.0f);
    ASSERT_NE(action, nullptr);
    if (action == nullptr) return;
    action->SetNoStreet(true);
    Step(*action);
    Finish(car, ERouterSearch::kSuccess, {c.goalX, 0.0f, 0.0f});
    Step(*action);
    ASSERT_EQ(action->GetState(), EActionFindPath::kFollowing);
    // The first blocked call starts the wait and can't end it.
    EXPECT_EQ(action->WaitBlocked(true), EActionFindPath::kKeepWaiting);
    EXPECT_TRUE(action->IsWaiting());
    // 0.05 s a tick: still waiting up to the limit.
    int ticks = 0;
    EActionFindPath::WaitAnswer answer = EActionFindPath::kKeepWaiting;
    // Stops on whichever comes first, a new search or giving up; the bound of 100 ticks is there
    // for an owner that would wait for good.
    while (gFindPathStarts.size() == 1 && answer == EActionFindPath::kKeepWaiting && ticks < 100) {
      answer = action->WaitBlocked(true);
      ++ticks;
    }
    // Leaves one tick of room on both sides: for 0.7 seconds 14 to 16 ticks pass, for 2 seconds 40
    // to 42.
    EXPECT_NEAR(static_cast<float>(ticks) * 0.05f, c.waitLimit + 0.05f, 0.051f);
    if (c.givesUp) {
      EXPECT_EQ(answer, EActionFindPath::kGiveUp);
      EXPECT_EQ(gFindPathStarts.size(), 1u);
    } else {
      // The owner is still told to wait although a new search runs, as it has no route to move on
      // yet.
      EXPECT_EQ(answer, EActionFindPath::kKeepWaiting);
      EXPECT_EQ(gFindPathStarts.size(), 2u) << "a new search started";
      EXPECT_EQ(action->GetState(), EActionFindPath::kSearching);
    }
    // Ends the action and its search before the next case puts another car on the same spot.
    car->ClearActions();
  }
}

// ---------------------------------------------------------------------------------------------
// Hose range and its hint

TEST_F(FindPathFixture, AHoseOutOfReachEndsTheStepAndTheHintPlaysOnceInTenSeconds) {
  Walker* tanker = AddWalker(AK_VEHICLE, {0.0f, 0.0f, 0.0f}, 100.0f);
  std::vector<std::unique_ptr<EFirehose>> hoses;
  std::vector<EActionFindPath*> actions;
  for (int k = 0; k < 2; ++k) {
    Walker* fireman = AddWalker(AK_PERSON, {700.0f, static_cast<float>(k) * 50.0f, 0.0f});
    auto hose = std::make_unique<EFirehose>(-1);
    hose->SetCarrier(fireman);
    hose->SetConnector(tanker);
    // The hose works out its points here, so both ends must be set before.
    hose->Update();
    hoses.push_back(std::move(hose));
    auto* action = fireman->PushAction<EActionFindPath>(APM_APPEND, 2000.0f, 0.0f, 0.0f, 0.0f);
    ASSERT_NE(action, nullptr);
    if (action == nullptr) return;
    actions.push_back(action);
  }
  // Reach is measured from the hose's start point at the tanker and not from the tanker's centre,
  // so the two test points are built from it.
  const eng::Vec3 start = {hoses[0]->GetStartPoint().x, hoses[0]->GetStartPoint().y, hoses[0]->GetStartPoint().z};
  const eng::Vec3 inside = start + eng::Vec3{100.0f, 0.0f, 0.0f};
  const eng::Vec3 outside = start + eng::Vec3{900.0f, 0.0f, 0.0f};
  // Within reach nothing happens; beyond it the step ends.
  EXPECT_TRUE(actions[0]->CheckHoseRange(inside, inside));
  clock_.Set(100.0);
  // The first point is where the unit stands, the second where the step would take it; the second
  // alone is enough to end the step.
  EXPECT_FALSE(actions[0]->CheckHoseRange(inside, outside));
  EXPECT_EQ(mission_hints_.hints.size(), 1u);
  EXPECT_EQ(mission_hints_.hints[0], EActionFindPath::kHoseHint);
  // The second unit within the ten seconds: no hint.
  clock_.Set(105.0);
  EXPECT_FALSE(actions[1]->CheckHoseRange(outside, outside));
  // Another unit's action was refused, and still no hint came: the time of the last hint is shared
  // by all actions, so a whole crew doesn't repeat it.
  EXPECT_EQ(mission_hints_.hints.size(), 1u);
  // The time counts from the hint that played at 100. Counted from the silent refusal at 105 it
  // would be only 5.5 seconds, and no hint would come.
  clock_.Set(110.5);
  EXPECT_FALSE(actions[1]->CheckHoseRange(outside, outside));
  EXPECT_EQ(mission_hints_.hints.size(), 2u);
  // A clock that went backwards plays it again.
  clock_.Set(50.0);
  EXPECT_FALSE(actions[0]->CheckHoseRange(outside, outside));
  // 50 lies before the last hint at 110.5. Without this rule a clock that starts again would keep
  // the hint silent until it passed the old time.
  EXPECT_EQ(mission_hints_.hints.size(), 3u);
}

// The same far point is asked about in four situations: without a hose, with one that has no
// connector, connected with the skip flag, and connected without it. Only the last one refuses.
TEST_F(FindPathFixture, TheHoseTestIsSkippedByItsFlagOrWithoutAConnectedHose) {
  Walker* tanker = AddWalker(AK_VEHICLE, {0.0f, 0.0f, 0.0f}, 100.0f);
  Walker* fireman = AddWalker(AK_PERSON, {2000.0f, 0.0f, 0.0f});
  // Set up by hand and never pushed, so no list owns it and the test deletes it at the end.
  auto* flagged = new EActionFindPath();
  ASSERT_TRUE(flagged->InitPoint(fireman, 5000.0f, 0.0f, 0.0f, EActionFindPath::kSkipHoseRange));
  auto* plain = fireman->PushAction<EActionFindPath>(APM_APPEND, 5000.0f, 0.0f, 0.0f, 0.0f);
  ASSERT_NE(plain, nullptr);
  const eng::Vec3 far{5000.0f, 0.0f, 0.0f};
  if (plain != nullptr) {
    EXPECT_TRUE(plain->CheckHoseRange(far, far)) << "no hose";
  }
  EFirehose hose(-1);
  hose.SetCarrier(fireman);
  if (plain != nullptr) {
    EXPECT_TRUE(plain->CheckHoseRange(far, far)) << "not connected";
  }
  hose.SetConnector(tanker);
  hose.Update();
  // Asked for the same fireman and the same hose as the refusal below, so the flag is the only
  // difference.
  EXPECT_TRUE(flagged->CheckHoseRange(far, far));
  if (plain != nullptr) {
    EXPECT_FALSE(plain->CheckHoseRange(far, far));
  }
  delete flagged;
  // The hose is a local and goes at the end of this test, so the action that may ask about it is
  // ended first.
  fireman->ClearActions();
}

// Follows the hose rule through the whole action and not by a direct call: the search runs as
// usual, and the refusal comes when the route is first followed.
TEST_F(FindPathFixture, AFiremanWhoseHoseDoesNotReachTheRoutesEndStopsWithTheHint) {
  Walker* tanker = AddWalker(AK_VEHICLE, {0.0f, 0.0f, 0.0f}, 100.0f);
  Walker* fireman = AddWalker(AK_PERSON, {650.0f, 0.0f, 0.0f});
  EFirehose hose(-1);
  hose.SetCarrier(fireman);
  hose.SetConnector(tanker);
  hose.Update();
  auto* action = fireman->PushAction<EActionFindPath>(APM_APPEND, 2000.0f, 0.0f, 0.0f, 0.0f);
  ASSERT_NE(action, nullptr);
  if (action == nullptr) return;
  clock_.Set(1000.0);
  Step(*action);
  // Even a limited result is not planned again: the hose holds its carrier.
  Finish(fireman, ERouterSearch::kSuccessWithLimit, {2000.0f, 0.0f, 0.0f});
  // The first step along the route already leaves the hose's reach.
  EXPECT_EQ(Step(*action), AR_FINISHED);
  EXPECT_NEAR(fireman->mPosition.x, 650.0f, 1e-3f) << "held where it stood";
  EXPECT_EQ(mission_hints_.hints.size(), 1u);
  // A limited result would normally lead to another plan; one search in the list shows that the
  // hose ends the action before that.
  EXPECT_EQ(gFindPathStarts.size(), 1u);
  fireman->ClearActions();
}

// ---------------------------------------------------------------------------------------------
// The saved record

class FindPathRecord : public FindPathFixture {
 protected:
  void SetUp() override {
    FindPathFixture::SetUp();
    // Non-null only when this fixture made the manager, so TearDown destroys its own and leaves
    // one that was already there.
    particles_manager_ = ParticleManager::Get() == nullptr ? ParticleManager::Create() : nullptr;
  }
  void TearDown() override {
    // The scene goes first because its actions may still hold dust effects that belong to the
    // manager.
    FindPathFixture::TearDown();
    if (particles_manager_ != nullptr) ParticleManager::Destroy();
  }
  static NetBitStream Cut(const NetBitStream& full, uint32_t bits) {
    // Appending reads from its source, so a copy is used and the full record can be cut again from
    // its start.
    NetBitStream copy(full);
    NetBitStream cut;
    cut.AppendStream(copy, bits);
    return cut;
  }
  ParticleManager* particles_manager_ = nullptr;
};

// Brings the action into a state where much is set at once: an object target, a limited route
// being followed, a plan count above 0 and a dust effect. It then reads the record into a new
// action in the same scene.
TEST_F(FindPathRecord, ARoundTripKeepsTargetsRoutesAndTheDustEffect) {
  Walker* goal = AddWalker(AK_OBJECT, {800.0f, 0.0f, 0.0f});
  Walker* car = AddWalker(AK_VEHICLE);
  car->civil = true;
  // Mode 41, range 5, and approach distances of 60 and 200, all different from the defaults
  // checked below or from each other, so swapped fields would show.
  auto* action = car->PushAction<EActionFindPath>(APM_APPEND, static_cast<EGenericObject*>(goal), 41u, 5.0f, 60.0f,
                                                  200.0f);
  ASSERT_NE(action, nullptr);
  if (action == nullptr) return;
  action->SetNoStreet(true);
  Step(*action);
  // A limited result and not a full one, so that the limit mark and the plan count have something
  // to store.
  Finish(car, ERouterSearch::kSuccessWithLimit, {700.0f, 0.0f, 0.0f});
  Step(*action);
  ParticleManager* manager = ParticleManager::Get();
  ASSERT_NE(manager, nullptr);
  ParticleEffect* dust = manager != nullptr ? manager->CreateEffect("default") : nullptr;
  ASSERT_NE(dust, nullptr);
  // The effect is made from one name and stored under another, so the name read back must come
  // from the record and not from the effect.
  action->SetDustEffect(dust, BLString("dust_sand"));

  BLNetArchive out;
  ASSERT_TRUE(action->SerializeTo(out));
  EActionFindPath loaded;
  BLNetArchive in(out.GetStream());
  ASSERT_TRUE(loaded.SerializeFrom(in));
  // The new action had no owner before, so the record must carry enough to find the car in the
  // scene again.
  EXPECT_EQ(loaded.GetOwner(), car);
  EXPECT_EQ(loaded.GetState(), EActionFindPath::kFollowing);
  EXPECT_EQ(loaded.GetGoalObjectId(), goal->mID);
  EXPECT_EQ(loaded.GetApproachMode(), 41u);
  EXPECT_FLOAT_EQ(loaded.GetRange(), 5.0f);
  EXPECT_FLOAT_EQ(loaded.GetApproachDistance(), 60.0f);
  EXPECT_TRUE(loaded.IsLimitReached());
  EXPECT_TRUE(loaded.IsNoStreet());
  EXPECT_EQ(loaded.GetPlanCount(), action->GetPlanCount());
  EXPECT_EQ(loaded.GetSearchFlags(), action->GetSearchFlags());
  const auto* target = dynamic_cast<const EObjectTarget*>(loaded.GetTarget());
  ASSERT_NE(target, nullptr);
  if (target != nullptr) {
    EXPECT_EQ(target->GetObjectId(), goal->mID);
    // 500 is the tolerance of mode 41; the range of 5 is stored beside it and must not take its
    // place.
    EXPECT_FLOAT_EQ(target->GetTolerance(), 500.0f);
  }
  EXPECT_EQ(loaded.GetRoute(1).GetNodeCount(), 2);
  EXPECT_FLOAT_EQ(loaded.GetRoute(1).GetLength(), action->GetRoute(1).GetLength());
  EXPECT_NE(loaded.GetDustEffect(), nullptr);
  EXPECT_EQ(std::string(loaded.GetDustEffectName().GetText()), "dust_sand");
  // Written again, the same bytes.
  BLNetArchive again;
  ASSERT_TRUE(loaded.SerializeTo(again));
  EXPECT_EQ(again.GetStream().GetBitLength(), out.GetStream().GetBitLength());

  // Without a stored effect none is made.
  action->SetDustEffect(nullptr, BLString());
  // Counted before the record is read, so an effect made and then left behind by the loading would
  // show as one more.
  const int live = manager != nullptr ? manager->GetLiveCount() : 0;
  BLNetArchive bare;
  ASSERT_TRUE(action->SerializeTo(bare));
  EActionFindPath plain;
  BLNetArchive bareIn(bare.GetStream());
  ASSERT_TRUE(plain.SerializeFrom(bareIn));
  EXPECT_EQ(plain.GetDustEffect(), nullptr);
  EXPECT_EQ(manager != nullptr ? manager->GetLiveCount() : 0, live);
}

// A refused record must leave the action as it was, so a record is read into temporary values
// first and taken over only when all of it is good. Both halves check this with an action whose
// goal and state are known.
TEST_F(FindPathRecord, TruncatedOrHostileRecordsAreRefusedAndChangeNothing) {
  Walker* car = AddWalker(AK_VEHICLE);
  auto* action = car->PushAction<EActionFindPath>(APM_APPEND, 900.0f, 10.0f, 0.0f, 1.0f);
  ASSERT_NE(action, nullptr);
  if (action == nullptr) return;
  Step(*action);
  BLNetArchive out;
  ASSERT_TRUE(action->SerializeTo(out));
  const uint32_t bits = out.GetStream().GetBitLength();
  // Makes sure that there is a record worth cutting, since the loop below would otherwise pass
  // with hardly a turn.
  ASSERT_GT(bits, 64u);
  // Steps of 7 bits let the cuts fall on every position within a byte and in the middle of fields.
  // The bound leaves out the full length, which would be a good record.
  for (uint32_t cut = 0; cut < bits; cut += 7) {
    EActionFindPath victim;
    // A new action for each cut, so a change left by one can't hide behind the next.
    ASSERT_TRUE(victim.InitPoint(car, 1.0f, 2.0f, 3.0f, 0));
    BLNetArchive in(Cut(out.GetStream(), cut));
    EXPECT_FALSE(victim.SerializeFrom(in)) << cut;
    EXPECT_FLOAT_EQ(victim.GetGoal().x, 1.0f) << cut;
    EXPECT_EQ(victim.GetState(), EActionFindPath::kPlan) << cut;
  }

  // Hand-made records: an unknown target kind, four candidates, a state out of range.
  struct Hostile {
    // Each row spoils one value and keeps the other two acceptable, so the refusal can be put down
    // to that value.
    const char* what;
    uint32_t targetKind;
    int32_t candidates;
    int32_t state;
  } hostile[] = {{"kind", 9, 0, 1}, {"candidates", 0, 4, 1}, {"state", 0, 0, 7}};
  for (const Hostile& h : hostile) {
    SCOPED_TRACE(h.what);
    BLNetArchive w;
    // The qualified call writes only the base action's part; the virtual one would write the whole
    // record. What follows is written by hand in the order the reader expects.
    ASSERT_TRUE(static_cast<EAction*>(action)->EAction::SerializeTo(w));
    w.WriteUInt32(0);
    for (int i = 0; i < 6; ++i) w.WriteBool(false);
    w.WriteFloat(0.0f);
    w.WriteFloat(0.0f);
    w.WriteVec3({0, 0, 0});
    w.WriteVec3({0, 0, 0});
    w.WriteInt32(-1);
    w.WriteBool(false);
    w.WriteFloat(0.0f);
    w.WriteUInt32(0);
    w.WriteFloat(0.0f);
    w.WriteUInt32(h.targetKind);
    // A target kind other than 0 is followed by the target's own data, which begins with its kind
    // once more; 0 means no target and nothing follows.
    if (h.targetKind != 0) w.WriteInt32(static_cast<int32_t>(h.targetKind));
    w.WriteUInt32(0);
    w.WriteBool(false);
    w.WriteUInt32(0);
    w.WriteInt32(h.candidates);
    // All four candidates are really there, so the record is refused for their count and not for
    // missing data.
    for (int i = 0; i < h.candidates; ++i) w.WriteInt32(i);
    w.WriteInt32(-1);
    for (int i = 0; i < 3; ++i) w.WriteFloat(0.0f);
    w.WriteInt32(h.state);
    for (int i = 0; i < 3; ++i) w.WriteBool(false);
    for (int i = 0; i < 3; ++i) {
      ERouterPath empty;
      // Three empty routes complete the record, so the row with the bad state can't fail merely
      // because the stream ends early.
      empty.SerializeTo(w);
    }
    EActionFindPath victim;
    ASSERT_TRUE(victim.InitPoint(car, 1.0f, 2.0f, 3.0f, 0));
    BLNetArchive in(w.GetStream());
    EXPECT_FALSE(victim.SerializeFrom(in));
    EXPECT_FLOAT_EQ(victim.GetGoal().x, 1.0f);
    // The state as it was after InitPoint, so not even the state read from the record has come
    // through.
    EXPECT_EQ(victim.GetState(), EActionFindPath::kPlan);
  }
}

}  // namespace
