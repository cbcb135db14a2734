// The route finder facade with a fake search kind and a stepped clock: the scheduler's order and
// slice arithmetic, the active list, results reported once, cancelling by a new start and by
// removal, the editor's rebuild on UpdateObject; the savegame part (golden bytes, round trips, a
// vanished object's entry skipped, hostile records refused); the route test points' record byte
// for byte; and the removal of objects absorbed by blocking areas.
#include "game/routefinder/route_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "engine/timer.h"
#include "game/objects/generic_object.h"
#include "game/routefinder/collision_shape.h"
#include "game/routefinder/router_search.h"
#include "game/routefinder/router_target.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "tests/game/routefinder/record_bytes.h"
#include "tests/support/router_scene.h"

namespace {

using routertest::Record;
using testsupport::Bytes;

// A person whose role decides its search weight: civilians 2, animals 1, others 5.
class FinderUnit : public EGenericObject {
 public:
  // The tests pass role 5 for weight 1, role 1 for weight 2 and role 2 for weight 5; the
  // scheduler's order and slices follow from that.
  explicit FinderUnit(int role) : EGenericObject(AK_PERSON), mRole(role) {}
  int GetRoleType() const override { return mRole; }
  int mRole;
};

// What the fake searches do, by object identifier, and what they were asked.
struct Script {
  // The manual clock moves only by this amount, so a test can work out the budget left after each
  // search exactly. Zero lets a whole list run in one frame.
  double spend = 0.001;  // seconds each Compute advances the clock
  // Counted in each search object, not per identifier, so a search started again for the same
  // object begins its count at zero.
  int finishAfter = 0;   // Computes before it ends (0: never)
  int32_t finalState = ERouterSearch::kSuccess;
};
struct Call {
  int32_t object;
  double slice;
};
eng::ManualClock* gClock = nullptr;
// Read with operator[], so an object without a script gets the defaults: 1 ms per Compute and no
// end.
std::map<int32_t, Script> gScripts;
std::vector<Call> gCalls;

// Stands in for the local search. It does no routing; it records the slice it was handed, spends
// scripted time and ends on a scripted Compute, so the tests see just what the facade does with
// it.
class FakeSearch : public ERouterSearch {
 public:
  using ERouterSearch::ERouterSearch;
  // The call is recorded before the clock moves, so the slice in gCalls is the one computed from
  // the budget left before this search ran.
  void Compute(double seconds) override {
    gCalls.push_back({mObjectId, seconds});
    const Script script = gScripts[mObjectId];
    if (gClock != nullptr) gClock->Advance(script.spend);
    // With finishAfter 2 the first Compute raises the count to 1 and goes on, and the second
    // reaches 2 and ends. With 0 the left side stops the test, so the count never moves and the
    // state stays as it was.
    if (script.finishAfter > 0 && ++mComputes >= script.finishAfter) {
      mState = script.finalState;
      mPath.Clear();
      // The node's x is the object's identifier, and there is exactly one node, so a copied path
      // shows as a node count of 1.
      mPath.AddNode({static_cast<float>(mObjectId), 0.0f, 0.0f, 1.0f}, 0.0f, 1);
    }
  }
  // The caller's path is written only for the two success states. While computing or after a
  // failure it stays as passed in, which the tests check through a node count of 0.
  int32_t GetResult(ERouterPath& out) override {
    if (mState == kSuccess || mState == kSuccessWithLimit) out.Assign(mPath);
    return mState;
  }

 private:
  int mComputes = 0;
};

// Makes a search that knows its kind but has no object, start or target yet.
std::unique_ptr<ERouterSearch> MakeEmptyFake() { return std::make_unique<FakeSearch>(ERouterSearch::kLocal); }
// The two trailing numbers of the maker's signature are dropped; the fake needs only the object,
// start, target and flags.
std::unique_ptr<ERouterSearch> StartFake(EGenericObject* object, const ETransform& start, const ERouterTarget* target,
                                         int32_t flags, int32_t, int32_t) {
  return std::make_unique<FakeSearch>(ERouterSearch::kLocal, object, start, target, flags);
}

ETransform FinderPose(float x, float y) { return ETransform{{x, y, 0.0f}, eng::Mat3::Identity()}; }

// Puts the fake kind, the manual clock and a scene around one route finder. The search kinds and
// the scene's route finder are program-wide state, so whatever SetUp replaces, TearDown has to put
// back.
class RouteFinderFacade : public routertest::RecordForms {
 protected:
  void SetUp() override {
    routertest::RecordForms::SetUp();
    // Taken before the fake replaces it. If no local kind is registered, saved_ stays empty, and
    // TearDown stores that empty kind again.
    if (const ERouteFinder::SearchKind* kind = ERouteFinder::FindSearchKind(ERouterSearch::kLocal)) saved_ = *kind;
    ERouteFinder::SetSearchKind(ERouterSearch::kLocal, {&MakeEmptyFake, &StartFake});
    gClock = &clock_;
    gScripts.clear();
    gCalls.clear();
    finder_.SetClock(&clock_);
    // Set before the scene is made, so objects added through the scene are registered with
    // finder_; the shape tests rely on AddActor alone to give an object its shape.
    SetSceneRouteFinder(&finder_);
    scene_ = std::make_unique<EScene>(false);
  }
  void TearDown() override {
    // The scene goes first, while finder_ is still the scene's route finder, because removing
    // objects from a scene reaches the route finder.
    scene_.reset();
    SetSceneRouteFinder(nullptr);
    ERouteFinder::SetSearchKind(ERouterSearch::kLocal, saved_);
    gClock = nullptr;
    routertest::RecordForms::TearDown();
  }

  // A unit of the role in the scene.
  FinderUnit* AddUnit(int32_t id, int role) {
    // The identifier is set before the scene sees the unit, since scripts, recorded calls and
    // saved entries all go by it.
    auto* unit = new FinderUnit(role);
    unit->mID = id;
    EXPECT_EQ(scene_->AddActor(unit, false), unit);
    return unit;
  }
  // Each search started here shares the fixture's target and has flags 0, so a test that passes
  // other flags can tell its search apart.
  void Start(EGenericObject* object) { finder_.StartLocalSearch(object, FinderPose(0, 0), &target_, 0); }
  // Reads the list the scheduler walks, from its head. Finished searches waiting to be fetched are
  // not on it, so its length can be below GetSearchCount.
  std::vector<int32_t> ActiveOrder() const {
    std::vector<int32_t> out;
    for (const ERouterSearch* search : finder_.GetActiveSearches()) out.push_back(search->GetObjectId());
    return out;
  }
  std::vector<int32_t> CalledObjects() const {
    std::vector<int32_t> out;
    for (const Call& call : gCalls) out.push_back(call.object);
    return out;
  }

  ERouteFinder::SearchKind saved_;
  // Declared before finder_, which keeps a pointer to it, so the clock is destroyed after the
  // route finder.
  eng::ManualClock clock_;
  routertest::RouterScene world_;
  ERouteFinder finder_;
  std::unique_ptr<EScene> scene_;
  EPointTarget target_{{500.0f, 0.0f, 0.0f, 1.0f}};
};

// Widened from the float on purpose: 0.012f is not exactly 0.012, and the slices are compared to
// within a few units in the last place, so the double literal would not match.
constexpr double kBudget = static_cast<double>(0.012f);

// ---------------------------------------------------------------------------------------------
// Scheduler

TEST_F(RouteFinderFacade, LargestWeightFirstWithProportionalSlicesAndLeftoverHandedOn) {
  FinderUnit* animal = AddUnit(1, 5);     // weight 1
  FinderUnit* squad = AddUnit(2, 2);      // weight 5
  FinderUnit* civilian = AddUnit(3, 1);   // weight 2
  // Started as 1, 2, 3 and expected as 2, 3, 1, so neither start order nor identifier order could
  // pass for the order by weight.
  for (FinderUnit* unit : {animal, squad, civilian}) Start(unit);
  EXPECT_EQ(ActiveOrder(), (std::vector<int32_t>{2, 3, 1}));

  gScripts[2].spend = 0.004;
  gScripts[3].spend = 0.002;
  finder_.Update();
  ASSERT_EQ(CalledObjects(), (std::vector<int32_t>{2, 3, 1}));
  // A slice is the budget left times the search's weight over the weights not yet served. Of 12 ms
  // the first gets 5/8, 7.5 ms, but uses 4. Of the remaining 8 ms the second gets 2/3, about 5.33
  // ms, and uses 2. The last has the only weight left and gets the whole 6 ms.
  const double first = kBudget / 8.0 * 5.0;
  const double second = (kBudget - 0.004) / 3.0 * 2.0;
  const double third = kBudget - 0.004 - 0.002;
  EXPECT_DOUBLE_EQ(gCalls[0].slice, first);
  EXPECT_DOUBLE_EQ(gCalls[1].slice, second);
  EXPECT_DOUBLE_EQ(gCalls[2].slice, third);

  // A search that uses up the frame's budget ends the walk: the others wait for the next frame.
  gCalls.clear();
  // 20 ms is more than the 12 ms budget, so nothing is left after the first search, although its
  // own slice was only 7.5 ms.
  gScripts[2].spend = 0.02;
  finder_.Update();
  EXPECT_EQ(CalledObjects(), (std::vector<int32_t>{2}));
}

// The civilian starts second but has the smaller weight, so the units started after it go in front
// of it, each behind the equals already there. The identifiers 10, 7, 3 fall, which rules out
// sorting by identifier among equals.
TEST_F(RouteFinderFacade, EqualWeightsRunInStartOrderAndANewcomerQueuesBehindItsEquals) {
  FinderUnit* a = AddUnit(10, 2);
  FinderUnit* civilian = AddUnit(5, 1);
  FinderUnit* b = AddUnit(7, 2);
  FinderUnit* c = AddUnit(3, 2);
  Start(a);
  Start(civilian);
  Start(b);
  Start(c);
  EXPECT_EQ(ActiveOrder(), (std::vector<int32_t>{10, 7, 3, 5}));
  // No time is spent, so the budget cannot cut the walk short and the whole order shows in one
  // frame.
  for (const int32_t id : {10, 7, 3, 5}) gScripts[id].spend = 0.0;
  finder_.Update();
  EXPECT_EQ(CalledObjects(), (std::vector<int32_t>{10, 7, 3, 5}));
}

TEST_F(RouteFinderFacade, AFinishedSearchLeavesTheListAtOnceAndAnswersItsStateOnce) {
  struct Case {
    const char* what;
    int32_t state;
    bool pathCopied;
  } const cases[] = {
      {"failed", ERouterSearch::kFailed, false},
      {"canceled", ERouterSearch::kFailedCanceled, false},
      {"success", ERouterSearch::kSuccess, true},
      {"success with limit", ERouterSearch::kSuccessWithLimit, true},
  };
  FinderUnit* unit = AddUnit(4, 2);
  FinderUnit* other = AddUnit(8, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Two Computes are needed, so the first Update shows the computing state and the second the
    // final one.
    gScripts[4] = Script{0.0, 2, c.state};
    Start(unit);
    // The second unit has no script and never finishes. It shows that the finished search alone
    // leaves the list while its neighbour keeps its place.
    Start(other);
    ERouterPath path;
    // Computing: 5, and nothing changes.
    finder_.Update();
    // Asking while the search computes does not use it up; the count in the next check is still 2.
    EXPECT_EQ(finder_.GetSearchResult(unit, path), ERouterSearch::kComputing);
    EXPECT_EQ(finder_.GetSearchCount(), 2);
    EXPECT_EQ(ActiveOrder(), (std::vector<int32_t>{4, 8}));
    EXPECT_EQ(path.GetNodeCount(), 0);
    finder_.Update();
    EXPECT_EQ(ActiveOrder(), (std::vector<int32_t>{8})) << "off the active list in the same frame";
    EXPECT_EQ(finder_.GetSearchCount(), 2) << "kept until fetched";
    // Fetching a final state is what removes the search, which is why the second fetch finds
    // nothing and gets kFailed, the same answer as for a real failure. Callers have to act on the
    // first answer.
    EXPECT_EQ(finder_.GetSearchResult(unit, path), c.state);
    EXPECT_EQ(path.GetNodeCount(), c.pathCopied ? 1 : 0);
    EXPECT_EQ(finder_.GetSearchResult(unit, path), ERouterSearch::kFailed) << "reported once, then 0";
    EXPECT_EQ(finder_.FindSearch(unit), nullptr);
    // The endless search is taken off here, so the next case starts both units on an empty list.
    finder_.CancelSearch(other);
    EXPECT_TRUE(ActiveOrder().empty());
    gCalls.clear();
  }
}

TEST_F(RouteFinderFacade, ANewStartCancelsTheOldSearchAndRemovalTakesItOffAtOnce) {
  FinderUnit* unit = AddUnit(4, 2);
  gScripts[4] = Script{0.0, 1, ERouterSearch::kSuccess};
  Start(unit);
  // Good only until the next start for this unit, which cancels the search; it is checked for null
  // and not used again.
  const ERouterSearch* old = finder_.FindSearch(unit);
  ASSERT_NE(old, nullptr);
  finder_.Update();  // the old one has finished, unfetched
  finder_.StartLocalSearch(unit, FinderPose(7, 7), &target_, 0x200);
  const ERouterSearch* now = finder_.FindSearch(unit);
  ASSERT_NE(now, nullptr);
  if (now != nullptr) {
    // The first search had flags 0, so 0x200 proves that this is the new one.
    EXPECT_EQ(now->GetFlags(), 0x200);
    EXPECT_EQ(now->GetState(), ERouterSearch::kComputing) << "the old final state is never reported";
  }
  EXPECT_EQ(finder_.GetSearchCount(), 1);
  EXPECT_EQ(ActiveOrder(), (std::vector<int32_t>{4}));
  ERouterPath path;
  EXPECT_EQ(finder_.GetSearchResult(unit, path), ERouterSearch::kComputing);

  // Removing the object takes its computing search off the list in the same call.
  finder_.RemoveObject(unit);
  EXPECT_TRUE(ActiveOrder().empty());
  EXPECT_EQ(finder_.GetSearchCount(), 0);
  finder_.Update();
  // The only Compute came from the Update before the second start. The second search was removed
  // before any Update, so it adds no call.
  EXPECT_EQ(gCalls.size(), 1u) << "only the first search's Compute";

  // Without a target the search starts failed: never on the list, its result reported once.
  finder_.StartLocalSearch(unit, FinderPose(0, 0), nullptr, 0);
  EXPECT_TRUE(ActiveOrder().empty());
  // No Update is needed: the search is in its final state from the start, and this fetch takes it
  // away.
  EXPECT_EQ(finder_.GetSearchResult(unit, path), ERouterSearch::kFailed);
  // A kind the program cannot make leaves the object without a search (the helicopter kind
  // taken out for the purpose).
  const ERouteFinder::SearchKind* heli = ERouteFinder::FindSearchKind(ERouterSearch::kHeli);
  // The fixture saves only the local kind, so this test has to keep the helicopter kind itself.
  const ERouteFinder::SearchKind saved = heli != nullptr ? *heli : ERouteFinder::SearchKind{};
  ERouteFinder::SetSearchKind(ERouterSearch::kHeli, {});
  finder_.StartHeliSearch(unit, FinderPose(0, 0), &target_, 0, 0);
  EXPECT_EQ(finder_.FindSearch(unit), nullptr);
  EXPECT_TRUE(console_.Printed("ERouteFinder: no route search of kind 3"));
  // The table outlives the test; without this line later tests would find no helicopter kind.
  ERouteFinder::SetSearchKind(ERouterSearch::kHeli, saved);
}

// The scene's removal of an object cancels its search, also when the object is hidden (hiding
// took it out of the environment, but a search may have started since); nothing computes for the
// removed object afterwards.
TEST_F(RouteFinderFacade, RemovingAnObjectFromTheSceneCancelsItsSearchHiddenOrNot) {
  struct Case {
    const char* what;
    bool hidden;
    bool heli;
  };
  const Case cases[] = {
      {"visible, local", false, false},
      {"hidden, local", true, false},
      {"visible, helicopter", false, true},
      {"hidden, helicopter", true, true},
  };
  int32_t id = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gCalls.clear();
    // A new identifier for each case, 41 to 44, so nothing recorded for an earlier unit can be
    // taken for this one.
    FinderUnit* unit = AddUnit(++id, 2);
    // Hidden before the search starts, so the search belongs to an object that is already out of
    // the environment when the scene removes it.
    if (c.hidden) unit->Hide();
    if (c.heli) {
      // This kind is not replaced by the fake and so never writes to gCalls; for the helicopter
      // cases the search count and the active list carry the check.
      finder_.StartHeliSearch(unit, FinderPose(0, 0), &target_, 0, 0);
    } else {
      Start(unit);
    }
    ASSERT_EQ(finder_.GetSearchCount(), 1);
    scene_->RemoveActor(unit);
    EXPECT_EQ(finder_.GetSearchCount(), 0);
    EXPECT_TRUE(ActiveOrder().empty());
    finder_.Update();
    // For the local kind a search left behind would show up here as a recorded Compute.
    EXPECT_TRUE(gCalls.empty());
  }
}

TEST_F(RouteFinderFacade, TheBudgetIsMeasuredOnTheInjectedClockNotPerCall) {
  // Twenty searches that each take 2 ms: a frame of 12 ms serves about six of them, not all.
  for (int32_t id = 1; id <= 20; ++id) {
    // Four searches use 10 ms, and the 2 ms left are enough to begin a fifth, which brings the
    // total to 12.5 ms. A search begins as long as some budget remains; it is not stopped for
    // going over.
    gScripts[id].spend = 0.0025;
    // Equal roles give equal weights, so the active order is the start order, 1 to 20.
    Start(AddUnit(id, 2));
  }
  finder_.Update();
  EXPECT_EQ(CalledObjects(), (std::vector<int32_t>{1, 2, 3, 4, 5}));
  // The next frame starts again from the head of the list.
  gCalls.clear();
  finder_.Update();
  // The five from the first frame have not finished, so they still head the list and are served
  // again; 6 to 20 wait until those in front end or use less time.
  EXPECT_EQ(CalledObjects(), (std::vector<int32_t>{1, 2, 3, 4, 5}));
}

TEST_F(RouteFinderFacade, UpdateObjectMovesOneBoxAndRebuildsInTheEditor) {
  // The test world and the scene object are two records of the same thing, tied by identifier 30.
  // Both positions have to be changed together below.
  routertest::SceneActor& actor = world_.Add(30, AK_OBJECT, {100, 0, 0});
  actor.physics.collision = true;
  RouterGeom box;
  box.geomClass = 1;
  box.dimensions = {40, 40, 40};
  actor.physics.geoms = {box};
  auto* object = new EGenericObject(AK_OBJECT);
  object->mID = 30;
  object->mPosition = {100, 0, 0};
  ASSERT_EQ(scene_->AddActor(object, false), object);
  ASSERT_EQ(finder_.GetShapeCount(object), 1);
  // A shape gets a new serial when it is built, so comparing serials tells a moved shape from a
  // rebuilt one.
  const int32_t serial = finder_.GetShape(object, 0)->GetSerial();
  world_.Actor(30).position = {300, 0, 0};
  object->mPosition = {300, 0, 0};
  // True means the existing shape was moved. In the editor the same call rebuilds it and answers
  // false, so false does not mean that the object has no shape.
  EXPECT_TRUE(finder_.UpdateObject(object));
  EXPECT_EQ(finder_.GetShape(object, 0)->GetSerial(), serial) << "moved, not rebuilt";
  world_.editorExists = true;
  EXPECT_FALSE(finder_.UpdateObject(object));
  ASSERT_NE(finder_.GetShape(object, 0), nullptr);
  EXPECT_NE(finder_.GetShape(object, 0)->GetSerial(), serial) << "rebuilt while the editor exists";
  world_.editorExists = false;
  // An index past the end or below zero gives null, so callers may probe without asking for the
  // count first.
  EXPECT_EQ(finder_.GetShape(object, 1), nullptr);
  EXPECT_EQ(finder_.GetShape(object, -1), nullptr);
  EXPECT_EQ(finder_.GetCollisionObject(object), finder_.GetShape(object, 0));
  // The test world has no entry 31, so adding this unit to the scene gives it no shape, and there
  // is nothing to move.
  FinderUnit* unregistered = AddUnit(31, 2);
  EXPECT_FALSE(finder_.UpdateObject(unregistered));
  EXPECT_EQ(finder_.GetShapeCount(unregistered), 0);
}

// ---------------------------------------------------------------------------------------------
// Savegame part

TEST_F(RouteFinderFacade, ASavegameWithoutSearchesOrShapesIsTheFormACountOfZeroAndAnEmptyShapesPart) {
  // Both archive forms are checked, since the record helper has to produce the bytes of each.
  for (const bool typed : {false, true}) {
    SCOPED_TRACE(typed);
    const Bytes body = Body([&](BLArchive& a) { return finder_.SerializeTo(a); }, typed);
    Record expected;
    expected.typed = typed;
    // The form, no searches; no owners, no entries, the serial counter.
    expected.Int32(ERouteFinder::kRecordWithShapes).Int32(0).Int32(0).Int32(0).Int32(
        ECollisionObject::GetSerialCounter());
    EXPECT_EQ(body, expected.bytes);
  }
  // Without a route finder the scene writes and reads the same part.
  SetSceneRouteFinder(nullptr);
  // GetSceneRouteFinder still returns something usable here. It writes form 0, without a shapes
  // part, and a search count of 0.
  const Bytes plain = Body([&](BLArchive& a) { return GetSceneRouteFinder().SerializeTo(a); }, false);
  EXPECT_EQ(plain, (Record{}.Int32(0).Int32(0).bytes));
  EXPECT_FALSE(ReadArchive(WriteArchive([](BLArchive& a) {
                             a.WriteInt32(0);
                             a.WriteInt32(1);
                             return true;
                           }),
                           [](BLArchive& a) { return GetSceneRouteFinder().SerializeFrom(a); }));
  // Installed again so that the scene is taken down with the route finder it was made with.
  SetSceneRouteFinder(&finder_);
}

TEST_F(RouteFinderFacade, SearchesRoundTripInIdentifierOrderAndComputingOnesResume) {
  FinderUnit* late = AddUnit(40, 2);
  FinderUnit* early = AddUnit(12, 1);
  // Only 12 has a script that ends, so one Update leaves a finished, unfetched search and a
  // computing one; the savegame has to carry both.
  gScripts[12] = Script{0.0, 1, ERouterSearch::kSuccess};
  Start(late);
  Start(early);
  finder_.Update();  // 12 has finished, 40 still computes
  for (const bool typed : {false, true}) {
    SCOPED_TRACE(typed);
    const Bytes written = WriteArchive([&](BLArchive& a) { return finder_.SerializeTo(a); }, typed);
    ERouteFinder other;  // the newest route finder is the one the searches reach
    other.SetClock(&clock_);
    ASSERT_TRUE(ReadArchive(written, [&](BLArchive& a) { return other.SerializeFrom(a); }));
    EXPECT_EQ(other.GetSearchCount(), 2);
    ASSERT_EQ(other.GetActiveSearches().size(), 1u);
    // Only the computing search goes back on the active list. The finished one is kept for its
    // owner to fetch.
    EXPECT_EQ(other.GetActiveSearches()[0]->GetObjectId(), 40);
    const ERouterSearch* finished = other.FindSearch(early);
    ASSERT_NE(finished, nullptr);
    if (finished != nullptr) {
      EXPECT_EQ(finished->GetState(), ERouterSearch::kSuccess);
      EXPECT_EQ(finished->GetObject(), early);
    }
    // Written again before any result is fetched, because fetching 12 would drop its entry and
    // change the bytes.
    EXPECT_EQ(WriteArchive([&](BLArchive& a) { return other.SerializeTo(a); }, typed), written)
        << "the same bytes again";
    // The entries come in identifier order: 12 first, whatever the start order.
    const Bytes body = Body([&](BLArchive& a) { return finder_.SerializeTo(a); }, typed);
    Record head;
    head.typed = typed;
    // The form, two entries, then the first entry's object and kind. The search's own record
    // follows and starts with kind and object again, which is why both values appear twice.
    head.Int32(ERouteFinder::kRecordWithShapes).Int32(2).Int32(12).Int32(ERouterSearch::kLocal).Int32(ERouterSearch::kLocal).Int32(12);
    ASSERT_GE(body.size(), head.bytes.size());
    EXPECT_EQ(Bytes(body.begin(), body.begin() + static_cast<long>(head.bytes.size())), head.bytes);
    ERouterPath path;
    // The path was saved with the finished search, so its single node is there without another
    // Compute.
    EXPECT_EQ(other.GetSearchResult(early, path), ERouterSearch::kSuccess);
    EXPECT_EQ(path.GetNodeCount(), 1);
  }
}

// A loaded game's shapes are the saved game's, although the load registered the objects afresh
// in identifier order: a rebuilt object's newer serial, the stamps of when each shape last
// changed (path followers compare them with when they planned), the order in the grid's cells
// and the serial counter come back, and the record is written to the same bytes again. A record
// cut short fails and leaves the registered shapes.
TEST_F(RouteFinderFacade, StoredShapesComeBackWithTheirSerialsStampsAndCellOrder) {
  world_.gameExists = true;
  std::vector<EGenericObject*> objects;
  for (const int32_t id : {30, 31, 32}) {
    // The boxes stand 10 units apart and measure 40, so they overlap and share grid cells; only
    // then does the order within a cell matter.
    routertest::SceneActor& actor = world_.Add(id, AK_OBJECT, {400.0f + 10.0f * static_cast<float>(id - 30), 0, 0});
    actor.physics.collision = true;
    RouterGeom box;
    box.geomClass = 1;
    box.dimensions = {40, 40, 40};
    actor.physics.geoms = {box};
    auto* object = new EGenericObject(AK_OBJECT);
    object->mID = id;
    object->mPosition = actor.position;
    ASSERT_EQ(scene_->AddActor(object, false), object);
    ASSERT_EQ(finder_.GetShapeCount(object), 1);
    objects.push_back(object);
  }
  // 30 is built again at tick 5 (a newer serial, last in its cells); 31 moves at tick 7 (a
  // later stamp, and last in the cells it moved into).
  world_.ticks = 5;
  finder_.ReregisterObject(objects[0]);
  world_.ticks = 7;
  world_.Actor(31).position = {450, 0, 0};
  objects[1]->mPosition = {450, 0, 0};
  ASSERT_TRUE(finder_.UpdateObject(objects[1]));
  const auto serialsOf = [&] {
    std::vector<int32_t> out;
    for (EGenericObject* object : objects) out.push_back(finder_.GetShape(object, 0)->GetSerial());
    return out;
  };
  const auto stampsOf = [&] {
    std::vector<uint32_t> out;
    for (EGenericObject* object : objects) out.push_back(finder_.GetShape(object, 0)->GetStamp());
    return out;
  };
  const std::vector<int32_t> serials = serialsOf();
  const std::vector<uint32_t> stamps = stampsOf();
  // The rebuild stamps 30 with tick 5 and the move stamps 31 with tick 7. 32 has not changed since
  // it was registered at tick 0.
  EXPECT_EQ(stamps, (std::vector<uint32_t>{5, 7, 0}));
  const std::vector<int32_t> order = finder_.GetEnvironment().GetEntryOrder();
  std::vector<int32_t> bySerial = order;
  std::sort(bySerial.begin(), bySerial.end());
  // 31 keeps its old, lower serial but entered its cells after the rebuilt 30, so sorting by
  // serial would not bring this order back; it has to be stored.
  EXPECT_NE(order, bySerial) << "the moved box entered its cells after the rebuilt one";
  const int32_t counter = ECollisionObject::GetSerialCounter();
  const Bytes written = WriteArchive([&](BLArchive& a) { return finder_.SerializeTo(a); });

  // As a load does: the environment emptied, the objects registered afresh.
  world_.ticks = 9;
  // Registering at tick 9 gives new serials and stamps, so the values checked after the load can
  // only have come from the record.
  finder_.GetEnvironment().Clear();
  for (EGenericObject* object : objects) finder_.AddObject(object);
  const std::vector<int32_t> fresh = serialsOf();
  EXPECT_NE(fresh, serials);
  // Only the last bytes are missing, so the failure comes late in the reading. The shapes must not
  // be replaced before the whole record has been read.
  const Bytes cut(written.begin(), written.end() - 4);
  EXPECT_FALSE(ReadArchive(cut, [&](BLArchive& a) { return finder_.SerializeFrom(a); }));
  EXPECT_EQ(serialsOf(), fresh) << "a record cut short leaves the registered shapes";
  ASSERT_TRUE(ReadArchive(written, [&](BLArchive& a) { return finder_.SerializeFrom(a); }));
  EXPECT_EQ(serialsOf(), serials);
  EXPECT_EQ(stampsOf(), stamps);
  EXPECT_EQ(finder_.GetEnvironment().GetEntryOrder(), order);
  // The fresh registrations had moved the counter on. It returns to the saved value, so shapes
  // built after the load get the numbers they would have got in the saved game.
  EXPECT_EQ(ECollisionObject::GetSerialCounter(), counter);
  EXPECT_EQ(finder_.GetEnvironment().GetShapeTotal(), 3u);
  EXPECT_EQ(WriteArchive([&](BLArchive& a) { return finder_.SerializeTo(a); }), written) << "the same bytes again";
  // The stored shapes are in use: box merging right after the load leaves them as stored.
  finder_.OptimizeBoxes();
  EXPECT_EQ(serialsOf(), serials);
}

TEST_F(RouteFinderFacade, AVanishedObjectsEntryIsReadAndDroppedAndLoadingGoesOn) {
  FinderUnit* gone = AddUnit(3, 2);
  FinderUnit* stays = AddUnit(9, 2);
  Start(gone);
  Start(stays);
  const Bytes written = WriteArchive([&](BLArchive& a) { return finder_.SerializeTo(a); });
  // Removed after writing, so the record still holds an entry for 3. It comes before 9 in
  // identifier order and has to be read to its end, or the entry for 9 would be read from the
  // wrong place.
  scene_->RemoveActor(gone);
  // Empties the route finder, so the search found for 9 after reading comes from the record.
  finder_.Clear();
  EXPECT_EQ(finder_.GetSearchCount(), 0);
  ASSERT_TRUE(ReadArchive(written, [&](BLArchive& a) { return finder_.SerializeFrom(a); }));
  EXPECT_EQ(finder_.GetSearchCount(), 1);
  EXPECT_NE(finder_.FindSearch(stays), nullptr);
  EXPECT_EQ(ActiveOrder(), (std::vector<int32_t>{9}));
}

TEST_F(RouteFinderFacade, HostileSavegamePartsFailWithAMessage) {
  // Form 0 has no shapes part. The bytes stop right after the entry's identifier and kind, so a
  // valid kind runs out of data in the search's own record.
  const auto part = [](int32_t count, int32_t id, int32_t kind) {
    Record r;
    r.Int32(0).Int32(count).Int32(id).Int32(kind);
    return r.bytes;
  };
  const auto shapes = [](int32_t owners) {
    Record r;
    r.Int32(ERouteFinder::kRecordWithShapes).Int32(0).Int32(owners);
    return r.bytes;
  };
  // The damaged bodies are raw bytes, so a real archive head is put in front; otherwise reading
  // would fail there and never reach the route finder's part.
  const auto withHead = [&](const Bytes& body) {
    Bytes all = WriteArchive([](BLArchive&) { return true; });
    all.insert(all.end(), body.begin(), body.end());
    return all;
  };
  // Object 5 exists, so the entries cannot be dropped as belonging to a vanished object, and the
  // field under test decides.
  AddUnit(5, 2);
  struct Case {
    const char* what;
    Bytes body;
    const char* message;
  } const cases[] = {
      {"unknown kind", part(1, 5, 9), "ERouteFinder::SerializeFrom: unknown search kind 9"},
      {"kind 0", part(1, 5, 0), "ERouteFinder::SerializeFrom: unknown search kind 0"},
      {"negative count", part(-1, 5, 1), "ERouteFinder::SerializeFrom: search count out of range: -1"},
      {"count beyond the file", part(50000, 5, 1), "search count out of range: 50000"},
      {"a record cut short", part(1, 5, 1), nullptr},
      {"stored shapes beyond the file", shapes(50000), "stored shapes: owner count 50000"},
      {"a negative count of stored shapes", shapes(-1), "stored shapes: owner count -1"},
      {"stored shapes cut short", shapes(1), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The console keeps earlier messages, so the count must rise by one; finding the text alone
    // would prove nothing. Cases with a null message check only the failure.
    const int before = c.message != nullptr ? console_.Count(c.message) : 0;
    EXPECT_FALSE(ReadArchive(withHead(c.body), [&](BLArchive& a) { return finder_.SerializeFrom(a); }));
    if (c.message != nullptr) {
      EXPECT_EQ(console_.Count(c.message), before + 1);
    }
    // A refused record leaves no search behind, not even a partly read one.
    EXPECT_EQ(finder_.GetSearchCount(), 0);
  }
}

// ---------------------------------------------------------------------------------------------
// Route test points

Record& Str(Record& r, const std::string& text) {
  // The stored length leaves out the closing zero: "gate" is the number 4 followed by five bytes.
  r.Int32(static_cast<int32_t>(text.size()));
  for (const char ch : text) r.UInt8(static_cast<uint8_t>(ch));
  return r.UInt8(0);
}

TEST_F(RouteFinderFacade, RouteTestPointsByteForByteAndBack) {
  auto first = std::make_unique<ERouteTestPoint>();
  first->name = BLString("gate");
  // The flag decides whether a pose is written: the second point, without a start, has no floats
  // after its zero flag.
  first->hasStart = true;
  first->start = ETransform{{1, 2, 3}, eng::Mat3::Identity()};
  first->targets.push_back(std::make_unique<EPointTarget>(eng::Vec4{10, 20, 30, 1}));
  first->targets.push_back(std::make_unique<EPointTarget>(eng::Vec4{-4, 5.5f, 0, 1}));
  first->paths.resize(2);
  first->selection = 1;
  first->highlighted = true;
  auto second = std::make_unique<ERouteTestPoint>();
  finder_.GetRouteTestPoints().push_back(std::move(first));
  finder_.GetRouteTestPoints().push_back(std::move(second));

  Record expected;
  expected.Int32(2);
  Str(expected, "gate").UInt8(1);
  // The position is stored as four floats, the fourth being 1, followed by the nine of the
  // rotation matrix.
  for (const float f : {1.0f, 2.0f, 3.0f, 1.0f}) expected.Float(f);
  for (const float f : {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f}) expected.Float(f);
  expected.Int32(2);
  for (const float f : {10.0f, 20.0f, 30.0f, 1.0f, -4.0f, 5.5f, 0.0f, 1.0f}) expected.Float(f);
  expected.Int32(1);
  // The default point: an empty name is length 0 and still a closing zero, then no start, no
  // targets and the default selection -2.
  Str(expected, "").UInt8(0).Int32(0).Int32(-2);
  const Bytes written = WriteStream([&](BLFile* f) { return GetSceneRouteFinder().WriteStreetData(f); });
  EXPECT_EQ(written, expected.bytes);

  finder_.Clear();
  EXPECT_TRUE(finder_.GetRouteTestPoints().empty());
  ASSERT_TRUE(ReadStream(written, [&](BLFile* f) { return GetSceneRouteFinder().ReadStreetData(f); }));
  auto& points = finder_.GetRouteTestPoints();
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0]->name, BLString("gate"));
  EXPECT_TRUE(points[0]->hasStart);
  // Set before writing but not part of the record, so it comes back false.
  EXPECT_FALSE(points[0]->highlighted);
  EXPECT_EQ(points[0]->selection, 1);
  ASSERT_EQ(points[0]->targets.size(), 2u);
  // The paths are not stored either; the list is only sized to match the two targets.
  EXPECT_EQ(points[0]->paths.size(), 2u);
  EXPECT_EQ(points[0]->targets[1]->GetKind(), ERouterTarget::kPoint);
  EXPECT_EQ(points[0]->targets[1]->GetPoint(0).y, 5.5f);
  EXPECT_EQ(points[1]->selection, -2);
  // The facade's street data and this call give the same bytes, so the route tests are all that
  // the street data holds here.
  EXPECT_EQ(WriteStream([&](BLFile* f) { return finder_.WriteRouteTests(f); }), written);

  // A target that is not a point target cannot be written.
  points[1]->targets.push_back(std::make_unique<ERadiusTarget>(eng::Vec4{0, 0, 0, 1}, 10.0f));
  WriteStream([&](BLFile* f) { return finder_.WriteRouteTests(f); }, false);
}

TEST_F(RouteFinderFacade, DamagedRouteTestRecordsFailAndLeaveNoHalfList) {
  // Builds a record of one point whose claimed lengths can be far larger than the data that
  // follows, so that a reader trusting them would run past the end.
  const auto point = [](uint32_t nameLength, uint32_t targets, bool finite) {
    Record r;
    r.Int32(1).Int32(static_cast<int32_t>(nameLength));
    // At most eight letters are written, and the closing zero only for names that short: a claimed
    // length of 5000 is followed by eight letters and no terminator.
    for (uint32_t i = 0; i < nameLength && i < 8; ++i) r.UInt8('a');
    if (nameLength <= 8) r.UInt8(0);
    r.UInt8(1);
    // Thirteen floats make the start pose, four for the position and nine for the rotation. Index
    // 2 is the position's z, which becomes infinite in the case that is not finite.
    for (int i = 0; i < 13; ++i) r.Float(!finite && i == 2 ? std::numeric_limits<float>::infinity() : 0.0f);
    r.Int32(static_cast<int32_t>(targets));
    for (uint32_t i = 0; i < targets && i < 2; ++i)
      for (int k = 0; k < 4; ++k) r.Float(1.0f);
    return r.Int32(-1).bytes;
  };
  const Bytes good = point(3, 2, true);
  // A good record is read first, so the first damaged one meets a filled list and has to leave it
  // empty rather than keep the old point.
  ASSERT_TRUE(ReadStream(good, [&](BLFile* f) { return finder_.ReadRouteTests(f); }));
  ASSERT_EQ(finder_.GetRouteTestPoints().size(), 1u);
  struct Case {
    const char* what;
    Bytes bytes;
  } const cases[] = {
      {"a count beyond the bytes", Record{}.Int32(100000).bytes},
      {"a name beyond the bound", point(5000, 0, true)},
      {"a target count beyond the bytes", point(3, 1000, true)},
      {"a start that is not finite", point(3, 0, false)},
      {"cut short", Bytes(good.begin(), good.end() - 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(ReadStream(c.bytes, [&](BLFile* f) { return finder_.ReadRouteTests(f); }));
    EXPECT_TRUE(finder_.GetRouteTestPoints().empty());
  }
}

// ---------------------------------------------------------------------------------------------
// Absorbed objects

TEST_F(RouteFinderFacade, ABoxInsideAFullyBlockingAreaLeavesUnlessTheAreaLetsMoreThrough) {
  // The area spans 2000 units each way and is 500 high, so the 100-unit box at its centre lies
  // well inside.
  const std::vector<eng::Vec3> square = {{-1000, -1000, 0}, {1000, -1000, 0}, {1000, 1000, 0}, {-1000, 1000, 0}};
  // As the cases show, a box goes only if it is a plain object without flags, the area blocks cars
  // and sight, and the box is at least as shootable as the area. With the area at 1, a box at 0
  // stays, while 1 and 2 go.
  struct Case {
    const char* what;
    float areaShootable, areaSeeThrough, areaCar;
    float boxShootable;
    uint32_t boxKind;
    uint32_t boxFlags;
    bool absorbed;
  } const cases[] = {
      {"fully blocking", 0, 0, 0, 0, AK_OBJECT, 0, true},
      {"the area open to cars", 0, 0, 1, 0, AK_OBJECT, 0, false},
      {"shootable area, box not shootable", 1, 0, 0, 0, AK_OBJECT, 0, false},
      {"shootable area, box as shootable", 1, 0, 0, 1, AK_OBJECT, 0, true},
      {"box more shootable than the area", 1, 0, 0, 2, AK_OBJECT, 0, true},
      {"see-through area", 0, 1, 0, 0, AK_OBJECT, 0, false},
      {"a house", 0, 0, 0, 0, AK_HOUSE, 0, false},
      {"an object with flags", 0, 0, 0, 0, AK_OBJECT, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case has its own world, so identifiers 1, 2 and 100 and the class names can be used
    // again.
    routertest::RouterScene world;
    const TerrainClass* areaClass = world.AddClass(
        "wall", 0.0f, {{TC_SHOOTABLE, c.areaShootable}, {TC_SEETHROUGH, c.areaSeeThrough}, {TC_CAR, c.areaCar}});
    const TerrainClass* boxClass = world.AddClass("crate", 0.0f, {{TC_SHOOTABLE, c.boxShootable}});
    world.AddArea(100, square, 500.0f, areaClass);
    routertest::SceneActor& inside = world.Add(1, c.boxKind, {0, 0, 0});
    inside.physics.collision = true;
    RouterGeom box;
    box.geomClass = 1;
    box.dimensions = {100, 100, 100};
    box.position = {0, 0, 50};
    inside.physics.geoms = {box};
    inside.stageClasses[0] = boxClass;
    inside.object.objectFlags = c.boxFlags;
    routertest::SceneActor& outside = world.Add(2, AK_OBJECT, {5000, 0, 0});
    // Same box and class, but always a plain object without flags, so in the first case only its
    // place outside the area keeps it registered.
    outside.physics = inside.physics;
    outside.stageClasses[0] = boxClass;
    ERouterEnvironment& environment = finder_.GetEnvironment();
    // The environment belongs to the fixture, not to the case, so it is emptied before and after
    // each one.
    environment.Clear();
    environment.AddVirtualObject(100);
    ASSERT_NE(environment.AddObject(1), nullptr);
    ASSERT_NE(environment.AddObject(2), nullptr);
    finder_.RemoveAbsorbedObjects();
    EXPECT_EQ(!environment.IsRegistered(1), c.absorbed);
    EXPECT_TRUE(environment.IsRegistered(2)) << "outside every area";
    EXPECT_TRUE(environment.IsRegistered(100)) << "the area stays";
    // Emptied while this case's world, which made the terrain classes, still exists; it is
    // destroyed at the end of the loop body.
    environment.Clear();
  }
}

}  // namespace
