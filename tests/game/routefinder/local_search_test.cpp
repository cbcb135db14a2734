// The free-terrain search's loop, driven through scripted candidate moves and move checks: the
// open list's order, the item costs, the best-move rule, the limits and end states, the start
// state (already reached, no box, boats outside water, the clearance margin), the reached set,
// route assembly, the time slices, and the saved form (round trip, damaged records, the restart
// after loading and the node counter).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/cvar.h"
#include "engine/profiling.h"
#include "engine/render/messages3d.h"
#include "engine/timer.h"
#include "game/routefinder/local_search.h"
#include "game/routefinder/route_finder.h"
#include "game/routefinder/router_target.h"
#include "game/scene/scene_seams.h"
#include "tests/game/routefinder/record_bytes.h"
#include "tests/game/routefinder/routefinder_test_support.h"
#include "tests/support/router_scene.h"

namespace {

using testsupport::Bytes;

// AddMover gives this id to both the world's actor and the scene object, and that shared number
// ties the two together. The ids other tests pick lie above 70, so they never collide with the
// fixture's own mover.
constexpr int32_t kMoverId = 50;

eng::Vec4 LocalSearchP(float x, float y, float z = 0.0f) { return {x, y, z, 1.0f}; }
// The heading is an angle in radians about z; it is turned into a rotation matrix here, so a test
// that reads a heading back from a search also covers the way out of the matrix.
ETransform LocalSearchPose(float x, float y, float z = 0.0f, float heading = 0.0f) {
  return ETransform{{x, y, z}, eng::RotationZ(heading)};
}

// The size is the full edge length, not the half extent, and the position is the box's centre
// relative to its actor. A box 100 high therefore needs a centre at z = 50 to stand on the actor's
// ground point, which is what the callers pass.
RouterGeom LocalSearchBox(const eng::Vec3& size, const eng::Vec3& at) {
  RouterGeom g;
  g.geomClass = 1;
  g.dimensions = size;
  g.position = at;
  return g;
}

// Sets a console variable for its lifetime (registering it when nobody has yet).
class LocalSearchScopedVar {
 public:
  // Take may hand back a variable that existed before and still holds its old value, so the value
  // is set even though a newly made variable already has it.
  LocalSearchScopedVar(const char* name, int value) {
    BLCVar* v = Take(name, [&] { return std::make_unique<BLCVar>(name, value); });
    v->SetInt(value);
  }
  LocalSearchScopedVar(const char* name, float value) {
    BLCVar* v = Take(name, [&] { return std::make_unique<BLCVar>(name, value); });
    v->SetFloat(value);
  }
  // A variable that existed before gets its old text back, so later tests see the value they would
  // have seen. One made here needs no restoring, because it goes away with owned_.
  ~LocalSearchScopedVar() {
    if (var_ != nullptr && !own_) var_->SetString(saved_);
  }
  LocalSearchScopedVar(const LocalSearchScopedVar&) = delete;
  LocalSearchScopedVar& operator=(const LocalSearchScopedVar&) = delete;

 private:
  // Looks the name up first and calls the maker only when the lookup finds nothing, so no second
  // variable of the same name is created. The old value is saved as text, which lets one path
  // serve both the integer and the float constructor.
  template <class Make>
  BLCVar* Take(const char* name, Make make) {
    var_ = BLCVarManager::GetInstance()->Find(name);
    if (var_ == nullptr) {
      owned_ = make();
      var_ = owned_.get();
      own_ = true;
    } else {
      saved_ = var_->GetString();
    }
    return var_;
  }
  // Points either at a variable somebody else owns or at the one in owned_; own_ tells the
  // destructor which of the two it is.
  BLCVar* var_ = nullptr;
  std::unique_ptr<BLCVar> owned_;
  bool own_ = false;
  BLString saved_;
};

// A node of a scripted graph. Nodes are made when a move first reaches a node that lists them.
struct ScriptNode {
  // The position also decides the heading of the moves into this node and their length, and so
  // their cost and their place in the open list.
  eng::Vec4 at;
  int corner = -1;        // -1: a plain node, sharing the empty corner key with the goal nodes
  std::vector<int> next;  // script nodes listed once this one is reached
  bool toGoal = false;    // also lists the target's goal nodes
  bool blocked = false;   // every move into it is blocked
};

// Nodes with corner -1 share one key in the reached set, so a graph in which several nodes must
// each be expanded has to give them different corners.
ScriptNode Node(const eng::Vec4& at, int corner = -1) {
  ScriptNode n;
  n.at = at;
  n.corner = corner;
  return n;
}

// Candidate moves and move checks whose graph, costs and outcomes the test fixes: one straight
// forward item per neighbour, moves blocked by walls (2D segments) or by the node.
class ScriptedMoves : public LocalSearchMoves {
 public:
  // Positions in this list are the script node numbers used by fromStart, ScriptNode::next and
  // nodeOfScript. Fill it before the search is constructed, because the constructor already lists
  // and opens the start's neighbours.
  std::vector<ScriptNode> script;
  std::vector<int> fromStart;
  // When true, the start node also lists the goal nodes, so a direct move to the target is a
  // candidate from the outset. Tests that need to control the first items, or want an empty open
  // list, turn it off.
  bool startToGoal = true;
  bool goalsBlocked = false;
  std::vector<std::pair<eng::Vec3, eng::Vec3>> walls;
  // Null means that checking takes no time. ScopedMoves points it at its own manual clock, the
  // same one the search measures its slices with.
  eng::ManualClock* clock = nullptr;
  double secondsPerCheck = 0.0;

  // Filled before a check can fail, so blocked moves are counted too; its size is the number of
  // items that got as far as a check.
  std::vector<int32_t> checked;         // target node of each checked item
  std::map<int32_t, int> scriptOfNode;  // node index -> script node (goal nodes are absent)
  std::map<int, int32_t> nodeOfScript;
  // Node indices of the target's points in the current search. AddGoalNodes has to fill this
  // before it calls Link, since Link copies from it.
  std::vector<int32_t> goals;

  // The script node a checked item aimed at; -1 for a goal node.
  int ScriptOf(int32_t node) const {
    const auto it = scriptOfNode.find(node);
    return it != scriptOfNode.end() ? it->second : -1;
  }

  // Builds the start of the scripted graph: forgets the previous search's nodes, makes one node
  // per target point, links the start to its script nodes and goals, and opens a first item for
  // each neighbour when asked to expand. Keeping the old maps would link the new start to node
  // indices of another search.
  void AddGoalNodes(ERouterLocalSearch& search, SearchNode& node, bool expand) override {
    // A new search: its own nodes.
    goals.clear();
    nodeOfScript.clear();
    scriptOfNode.clear();
    const ERouterTarget* target = search.GetTarget();
    for (int32_t i = 0; target != nullptr && i < target->GetPointCount(); ++i) {
      // A target point with a heading makes a node that carries the heading too; the scripted
      // checks ignore it and look at positions alone.
      SearchNode& goal = target->HasHeading(i) ? search.MakeNode(target->GetPoint(i), target->GetHeading(i))
                                               : search.MakeNode(target->GetPoint(i));
      goals.push_back(goal.index);
    }
    Link(search, node, fromStart, startToGoal);
    if (!expand) return;
    // The neighbours are copied before the walk, so that nothing done while expanding can disturb
    // the iteration.
    const std::vector<int32_t> next(node.neighbours.begin(), node.neighbours.end());
    for (const int32_t n : next) {
      if (SearchNode* to = search.FindNode(n); to != nullptr) {
        // Parent move 0 stands for no parent and the start counts as depth 1. Expand adds one, so
        // the first items have depth 2 and a route of three moves ends at depth 4.
        Expand(search, node, *to, search.GetStartPose(), 0, 1, 0.0f, false);
      }
    }
  }
  // Opens exactly one candidate for the pair: a straight forward move that starts at the given
  // pose but is turned to face the neighbour. The move is not tested here; walls and blocked nodes
  // count later, in CheckMove, when the item is taken from the open list.
  void Expand(ERouterLocalSearch& search, SearchNode& from, SearchNode& to, const RoutePose& pose, int32_t parentMove,
              int32_t depth, float cost, bool) override {
    RoutePose start = pose;
    start.heading = std::atan2(to.position.y - from.position.y, to.position.x - from.position.x);
    // atan2 gives angles from -pi to pi, while the search's headings run from 0 to 2 pi. A
    // neighbour straight down the y axis gives -pi/2, which becomes 3 pi/2.
    if (start.heading < 0.0f) start.heading += 2.0f * eng::kPi;
    search.PushStraightItem(from, to, start, 1, parentMove, depth + 1, cost);
  }
  // Decides whether a candidate is free. It returns 0 for a blocked move and otherwise the id
  // under which the search stored it. The check is logged and the clock advanced first, so a
  // blocked move costs as much time as a free one.
  int32_t CheckMove(ERouterLocalSearch& search, const SearchItem& item, RoutePose& end) override {
    checked.push_back(item.mTarget);
    if (clock != nullptr) clock->Advance(secondsPerCheck);
    SearchNode* to = search.FindNode(item.mTarget);
    if (to == nullptr) return 0;
    const int s = ScriptOf(item.mTarget);
    // The script number must be tested before it is used as an index, since goal nodes give -1;
    // they have their own switch, goalsBlocked.
    if (s >= 0 && script[static_cast<size_t>(s)].blocked) return 0;
    if (s < 0 && goalsBlocked) return 0;
    const eng::Vec4& a = item.start.position;
    const eng::Vec4& b = to->position;
    for (const auto& [w0, w1] : walls) {
      eng::Vec3 x, y;
      // The function reports a crossing by a nonzero result; the points it writes to x and y are
      // not used. The test is flat, so the height of a wall or of a move plays no part.
      if (IntersectSegments2D({a.x, a.y, a.z}, {b.x, b.y, b.z}, w0, w1, x, y) != 0) return 0;
    }
    SearchMove move;
    move.direction = item.direction;
    move.start = item.start;
    // The move is straight, so it ends with the heading it began with, and its middle curve point
    // is simply the halfway point.
    move.end = {b, item.start.heading, item.direction};
    move.curve.SetThreePoints(a, LocalSearchP((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2), b);
    end = move.end;
    // A node gets its neighbours when it is first reached by a free move, so nodes behind a wall
    // do not count towards the node limit. They are linked before the return, in time for the
    // search to expand the node it has just reached. Goal nodes lead nowhere.
    if (s >= 0) Link(search, *to, script[static_cast<size_t>(s)].next, script[static_cast<size_t>(s)].toGoal);
    // Passing the item's parent move on ties the new move to the one before it, and the final
    // route is put together from that chain.
    return search.StoreMove(move, item.parentMove);
  }

 private:
  // Adds script nodes, and the goals if wanted, to a node's neighbours. A script node gets one
  // graph node per search, however many others list it, so two routes can meet there. The node
  // reference is used after MakeNode has been called, which relies on existing nodes staying where
  // they are in memory.
  void Link(ERouterLocalSearch& search, SearchNode& node, const std::vector<int>& next, bool toGoal) {
    for (const int s : next) {
      auto it = nodeOfScript.find(s);
      if (it == nodeOfScript.end()) {
        const ScriptNode& sn = script[static_cast<size_t>(s)];
        SearchNode& made = search.MakeNode(sn.at);
        made.corner = sn.corner;
        // Both directions are recorded together: nodeOfScript finds the node when it is listed
        // again, and scriptOfNode lets CheckMove find the script entry of an item's target.
        scriptOfNode[made.index] = s;
        it = nodeOfScript.emplace(s, made.index).first;
      }
      // The neighbours form a set, so linking the same node again when a second move reaches it
      // adds nothing.
      node.neighbours.insert(it->second);
    }
    if (toGoal) {
      for (const int32_t g : goals) {
        node.neighbours.insert(g);
      }
    }
  }
};

// Installs scripted moves and a manual slice clock for its lifetime.
class ScopedMoves {
 public:
  // The globals receive plain pointers to members of this object, so it must outlive the searches
  // that use them. The tests declare it before the search, and locals are destroyed in reverse
  // order.
  ScopedMoves() {
    SetLocalSearchMoves(&moves);
    ERouterLocalSearch::SetClock(&clock);
    moves.clock = &clock;
  }
  // Puts back null, not whatever was installed before. When one of these is nested inside another,
  // the outer moves are no longer installed once the inner object has gone.
  ~ScopedMoves() {
    SetLocalSearchMoves(nullptr);
    ERouterLocalSearch::SetClock(nullptr);
  }
  ScopedMoves(const ScopedMoves&) = delete;
  ScopedMoves& operator=(const ScopedMoves&) = delete;
  ScriptedMoves moves;
  eng::ManualClock clock;
};

// A scene with a route finder and a person (id 50) at the origin, boxes 28 x 28 x 110.
class LocalSearch : public routertest::RecordForms {
 protected:
  // The route finder is installed before the scene and its first actor exist, so it is already in
  // place when the mover is added.
  void SetUp() override {
    routertest::RecordForms::SetUp();
    SetSceneRouteFinder(&finder_);
    scene_ = std::make_unique<EScene>(false);
    mover_ = AddMover(kMoverId, AK_PERSON, {0, 0, 0});
  }
  // Undoes SetUp in reverse: the scene and its objects go while the route finder is still
  // installed, and the base class is torn down last.
  void TearDown() override {
    scene_.reset();
    SetSceneRouteFinder(nullptr);
    SetSceneGameSession(nullptr);
    routertest::RecordForms::TearDown();
  }

  // Makes the two halves of a mover: an actor in the test world, which supplies collision and
  // shapes, and a scene object, which the search is given. With inWorld false the first half is
  // left out, so a test can see what happens without it or add an actor of its own.
  EGenericObject* AddMover(int32_t id, uint32_t kind, const eng::Vec3& at, bool inWorld = true) {
    if (inWorld) {
      routertest::SceneActor& actor = world_.Add(id, kind, at);
      actor.physics.collision = true;
      // Persons get no shape here and keep the body box set below. The 200 x 100 box has a flat
      // radius of hypot(100, 50) = 111.8, which the vehicle tests rely on.
      if ((kind & AK_PERSON) == 0) actor.physics.geoms = {LocalSearchBox({200, 100, 80}, {0, 0, 40})};
    }
    // The object is handed to the scene and never deleted here. The pointer returned is for use
    // while the scene holds the object; a test that removes the actor must not touch it
    // afterwards.
    auto* object = new EGenericObject(kind);
    object->mID = id;
    object->mPosition = at;
    object->SetBox({-14, -14, 0}, {14, 14, 110});
    EXPECT_EQ(scene_->AddActor(object, false), object);
    return object;
  }
  // A blocking obstacle (a plain object's box) of the size standing at the point.
  EGenericObject* AddObstacle(int32_t id, const eng::Vec3& at, const eng::Vec3& size, const TerrainClass* cls = nullptr) {
    routertest::SceneActor& actor = world_.Add(id, AK_OBJECT, at);
    actor.physics.collision = true;
    actor.physics.geoms = {LocalSearchBox(size, {0, 0, size.z / 2})};
    // Null leaves the obstacle without a terrain class, so it blocks. A class that is open to the
    // mover's column makes the same box stop counting as an obstacle.
    actor.stageClasses[0] = cls;
    auto* object = new EGenericObject(AK_OBJECT);
    object->mID = id;
    object->mPosition = at;
    EXPECT_EQ(scene_->AddActor(object, false), object);
    return object;
  }

  // The constructor already works out the start state and opens the first items, so a test can
  // look at the state, the nodes and the open list before the first Compute. Console variables and
  // world data that affect the start must be set before this call.
  std::unique_ptr<ERouterLocalSearch> Search(const ERouterTarget& target, const ETransform& start = LocalSearchPose(0, 0),
                                             int32_t flags = 0, EGenericObject* object = nullptr) {
    return std::make_unique<ERouterLocalSearch>(object != nullptr ? object : mover_, start, &target, flags);
  }
  // Computes until the search ends (at most 1,000 steps).
  static int32_t Run(ERouterLocalSearch& search, double slice = 1.0e9) {
    // With the huge default slice a single Compute normally runs to the end. The bound on the loop
    // turns a search that never finishes into a failed expectation instead of a hanging test.
    for (int i = 0; i < 1000 && search.GetState() == ERouterSearch::kComputing; ++i) search.Compute(slice);
    return search.GetState();
  }
  static std::vector<eng::Vec3> PathPoints(const ERouterPath& path) {
    std::vector<eng::Vec3> out;
    for (int32_t i = 0; i < path.GetNodeCount(); ++i) {
      const eng::Vec4& p = path.GetNode(i).position;
      out.push_back({p.x, p.y, p.z});
    }
    return out;
  }

  // Declared before the route finder and the scene, so it is destroyed after them and its actors
  // are there for as long as either exists.
  routertest::RouterScene world_;
  ERouteFinder finder_;
  std::unique_ptr<EScene> scene_;
  EGenericObject* mover_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// The open list

SearchItem Item(float priority, int32_t tag) {
  // The depth field serves as a tag. Equal priorities are what these tests are about, so something
  // else has to tell the items apart.
  SearchItem item;
  item.priority = priority;
  item.depth = tag;
  return item;
}

// Empties the list and returns the tags in the order they came out.
std::vector<int32_t> PopAll(LocalSearchOpenList& open) {
  std::vector<int32_t> tags;
  while (!open.Empty()) tags.push_back(open.Pop().depth);
  return tags;
}

// Pins down the order of equal items, not just the sorting. Searches with ties take their items in
// this order, so a heap that is also correct but breaks ties differently could change which route
// is found.
TEST(LocalSearchOpenList, EqualItemsStayBelowAndTheSmallestComesFirst) {
  struct Case {
    const char* name;
    std::vector<std::pair<float, int32_t>> pushed;
    std::vector<int32_t> popped;
  };
  // In the all-equal case the heap holds 1 2 3 4 5. Popping 1 moves the last item, 5, to the root,
  // and it stays there because no child is strictly smaller. The same then happens with 4 and 3,
  // which gives 1, 5, 4, 3, 2.
  const Case cases[] = {
      {"an equal item stays below the first", {{1, 1}, {1, 2}}, {1, 2}},
      {"a smaller item rises", {{5, 1}, {3, 2}}, {2, 1}},
      {"an equal item does not pass its parent", {{5, 1}, {3, 2}, {3, 3}}, {2, 3, 1}},
      {"all equal: the last item moves up and stays", {{2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}}, {1, 5, 4, 3, 2}},
      {"the left child wins a tie on the way down", {{1, 1}, {4, 2}, {4, 3}, {9, 4}}, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    LocalSearchOpenList open;
    for (const auto& [priority, tag] : c.pushed) open.Push(Item(priority, tag));
    EXPECT_EQ(PopAll(open), c.popped) << c.name;
  }
}

TEST(LocalSearchOpenList, PopsInPriorityOrderAndReusesItsSlots) {
  LocalSearchOpenList open;
  uint32_t seed = 7;
  // A small generator with a fixed seed, so each run sees the same numbers. The low bits of such a
  // generator repeat quickly, hence the shift.
  auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  float last = -1.0f;
  for (int round = 0; round < 50; ++round) {
    for (int i = 0; i < 40; ++i) open.Push(Item(static_cast<float>(next() % 100), i));
    for (int i = 0; i < 30; ++i) {
      ASSERT_FALSE(open.Empty());
      const float top = open.Top().priority;
      const SearchItem item = open.Pop();
      EXPECT_EQ(item.priority, top);
      // The first pop of a round is not compared with the last of the previous round, because the
      // 40 items pushed in between may well be smaller.
      if (i > 0) {
        EXPECT_GE(item.priority, last);
      }
      last = item.priority;
    }
  }
  // Each of the 50 rounds pushes 40 items and pops 30, so 50 x 10 = 500 remain.
  EXPECT_EQ(open.Size(), 500u);
  open.Clear();
  EXPECT_TRUE(open.Empty());
}

TEST(LocalSearchOpenList, AListMadeAfterOthersWentHoldsOnlyItsOwnItems) {
  // Lists that go while holding items and free slots leave their arrays for later lists; a later
  // list must start empty, with no stale item or free slot, whatever was left behind.
  for (int gone = 0; gone < 6; ++gone) {
    LocalSearchOpenList old;
    // The priorities are scattered so that items really move within the heap, and the tags begin
    // at 1000, so a leftover item could not pass for one of the tags 1 to 5 expected below. With
    // 300 to 550 pushed and 120 popped, both held items and free slots are left behind.
    for (int i = 0; i < 300 + gone * 50; ++i) old.Push(Item(static_cast<float>((i * 37) % 101), 1000 + i));
    for (int i = 0; i < 120; ++i) old.Pop();
  }
  // Repeated because each list in this loop leaves its own arrays behind as well, and the next
  // round must again start empty.
  for (int round = 0; round < 3; ++round) {
    LocalSearchOpenList open;
    EXPECT_TRUE(open.Empty());
    EXPECT_EQ(open.Size(), 0u);
    open.Push(Item(3, 3));
    open.Push(Item(1, 1));
    open.Push(Item(2, 2));
    EXPECT_EQ(open.Top().depth, 1);
    EXPECT_EQ(PopAll(open), (std::vector<int32_t>{1, 2, 3}));
    // Popped slots are reused before the arena grows.
    open.Push(Item(5, 5));
    open.Push(Item(4, 4));
    EXPECT_EQ(PopAll(open), (std::vector<int32_t>{4, 5}));
  }
}

// ---------------------------------------------------------------------------------------------
// Keys

TEST(LocalSearchKeys, CornerKeysOrderBySerialCornerWalkAndPassage) {
  // Each neighbouring pair shows one field outweighing those after it: e comes before b although
  // its last field is larger, because the flag is compared first, and b comes before c because the
  // corner number counts more than the flag.
  const CornerKey a{3, 1, false, -1}, b{3, 1, true, -1}, c{3, 2, false, -1}, d{4, 0, false, -1}, e{3, 1, false, 7};
  EXPECT_LT(a, e);
  EXPECT_LT(e, b);
  EXPECT_LT(b, c);
  EXPECT_LT(c, d);
  EXPECT_EQ(a, (CornerKey{3, 1, false, -1}));
}

TEST(LocalSearchKeys, DetourKeysQuantiseByMoverKind) {
  struct Case {
    const char* name;
    bool vehicle;
    eng::Vec4 p1;
    float h1;
    eng::Vec4 p2;
    float h2;
    bool equal;
  };
  // Positions are divided by the cell size and rounded down, not towards zero. For a person, -4.0
  // and -0.01 both give cell -1, while -4.001 gives -2. Rounding towards zero would merge the
  // cells on either side of the origin, so -0.5 and 0.5 would wrongly count as one place.
  const Case cases[] = {
      {"person, same 4-unit cell, heading ignored", false, LocalSearchP(1, 1), 0.0f, LocalSearchP(3.9f, 3.9f), 3.0f, true},
      {"person, next cell", false, LocalSearchP(1, 1), 0.0f, LocalSearchP(4.1f, 1), 0.0f, false},
      {"vehicle, same 80-unit cell and heading band", true, LocalSearchP(1, 1), 0.01f, LocalSearchP(79, 79), 0.19f, true},
      {"vehicle, next heading band", true, LocalSearchP(1, 1), 0.19f, LocalSearchP(1, 1), 0.21f, false},
      {"vehicle, next cell", true, LocalSearchP(79, 1), 0.0f, LocalSearchP(81, 1), 0.0f, false},
      {"negative coordinates floor", false, LocalSearchP(-0.5f, 1), 0.0f, LocalSearchP(0.5f, 1), 0.0f, false},
      {"a negative cell's edge belongs to it", false, LocalSearchP(-4.0f, 1), 0.0f, LocalSearchP(-0.01f, 1), 0.0f, true},
      {"just below a negative cell's edge", false, LocalSearchP(-4.0f, 1), 0.0f, LocalSearchP(-4.001f, 1), 0.0f, false},
      {"vehicle, negative cell edge", true, LocalSearchP(-80.0f, -80.0f), 0.0f, LocalSearchP(-0.5f, -0.5f), 0.0f, true},
      {"vehicle, just below it", true, LocalSearchP(-80.0f, 1), 0.0f, LocalSearchP(-80.01f, 1), 0.0f, false},
      {"vehicle, negative heading band", true, LocalSearchP(1, 1), -0.01f, LocalSearchP(1, 1), 0.01f, false},
      {"far away, same cell", false, LocalSearchP(-1.0e7f, 1), 0.0f, LocalSearchP(-1.0e7f + 1.0f, 1), 0.0f, true},
  };
  for (const Case& c : cases) {
    const DetourKey k1{c.p1, c.h1, 9, 2, c.vehicle};
    const DetourKey k2{c.p2, c.h2, 9, 2, c.vehicle};
    EXPECT_EQ(k1 == k2, c.equal) << c.name;
    // Ordered containers know keys only through the less-than operator: two keys are the same when
    // neither is smaller. This has to agree with operator==, or a detour could be found by one
    // test and missed by the other.
    EXPECT_EQ(!(k1 < k2) && !(k2 < k1), c.equal) << c.name;
  }
  // Same place, heading and mover, but a different fourth field: that alone must make the keys
  // different.
  const DetourKey other{LocalSearchP(1, 1), 0.0f, 9, 3, false};
  EXPECT_FALSE((DetourKey{LocalSearchP(1, 1), 0.0f, 9, 2, false}) == other);
}

// ---------------------------------------------------------------------------------------------
// Item costs

TEST_F(LocalSearch, ItemCostsOfTheThreeForms) {
  ScopedMoves scripted;
  // Without a direct candidate the start has nothing to expand, so the open list is empty and each
  // case below looks at the item it pushed itself.
  scripted.moves.startToGoal = false;
  EPointTarget target(LocalSearchP(1000, 0));
  auto search = Search(target);
  ASSERT_EQ(search->GetState(), ERouterSearch::kComputing);
  SearchNode& a = search->MakeNode(LocalSearchP(0, 0));
  SearchNode& b = search->MakeNode(LocalSearchP(300, 400));  // 500 from a, 806.2258 from the target
  // The straight distance left from b to the target. Multiplied by 1.5, it is the estimate added
  // to the cost to give the priority.
  const float est = std::sqrt(700.0f * 700.0f + 400.0f * 400.0f);
  ECurve c1, c2;
  c1.SetThreePoints(LocalSearchP(0, 0), LocalSearchP(150, 0), LocalSearchP(300, 0));      // 300 long
  c2.SetThreePoints(LocalSearchP(300, 0), LocalSearchP(300, 50), LocalSearchP(300, 100));  // 100 long
  // The direction of the pose is that of the move before: 0 none yet, 1 forwards, 2 backwards. An
  // item whose direction differs from it pays for the change.
  auto pose = [](uint8_t direction) { return RoutePose{LocalSearchP(0, 0), 0.0f, direction}; };

  struct Case {
    const char* name;
    int form;  // 0 straight, 1 one curve, 2 two curves
    uint8_t poseDirection, direction;
    uint32_t type;
    uint8_t storedDirection;
    float cost, priority;
  };
  const float base = 10.0f;
  // Cost is the base, plus 1000 for a change of direction, plus the length, doubled when driven
  // backwards. Forwards then back over 300 and 100 gives 10 + 300 + 1000 + 200 = 1510. Two-curve
  // and strict items have their priority multiplied by four, so they are tried late. Strict items
  // add 10000 before that, and their table rows pay the change even when the direction stays the
  // same.
  const Case cases[] = {
      {"straight, same direction", 0, 1, 1, 0, 1, base + 500, base + 500 + 1.5f * est},
      {"straight from the start pays the change", 0, 0, 1, 0, 1, base + 1000 + 500, base + 1500 + 1.5f * est},
      {"straight backwards", 0, 2, 2, 0, 2, base + 1000, base + 1000 + 1.5f * est},
      {"straight backwards after forwards", 0, 1, 2, 0, 2, base + 1000 + 1000, base + 2000 + 1.5f * est},
      {"strict forwards always pays", 0, 1, 5, 3, 1, base + 1000 + 1000, (base + 2000 + 1.5f * est + 10000) * 4},
      {"strict backwards", 0, 2, 6, 3, 2, base + 1000 + 1000, (base + 2000 + 1.5f * est + 10000) * 4},
      {"one curve forwards", 1, 1, 1, 1, 1, base + 300, base + 300 + 1.5f * est},
      {"one curve backwards after forwards", 1, 1, 2, 1, 2, base + 1000 + 600, base + 1600 + 1.5f * est},
      {"two curves, forwards then back", 2, 1, 1, 2, 1, base + 300 + 1000 + 200, (base + 1500 + 1.5f * est) * 4},
      {"two curves, backwards then forwards", 2, 2, 2, 2, 2, base + 600 + 1000 + 100, (base + 1700 + 1.5f * est) * 4},
  };
  for (const Case& c : cases) {
    while (!search->GetOpenList().Empty()) const_cast<LocalSearchOpenList&>(search->GetOpenList()).Pop();
    // The 4 and 3 are arbitrary values for the parent move and the depth; the checks below expect
    // them to arrive in the item unchanged.
    if (c.form == 0) search->PushStraightItem(a, b, pose(c.poseDirection), c.direction, 4, 3, base);
    if (c.form == 1) search->PushCurveItem(a, b, pose(c.poseDirection), c.direction, c1, 4, 3, base);
    if (c.form == 2) search->PushTwoCurveItem(a, b, pose(c.poseDirection), c.direction, c1, c2, 4, 3, base);
    ASSERT_EQ(search->GetOpenList().Size(), 1u) << c.name;
    const SearchItem& item = search->GetOpenList().Top();
    EXPECT_EQ(item.type, c.type) << c.name;
    EXPECT_EQ(item.direction, c.storedDirection) << c.name;
    EXPECT_NEAR(item.cost, c.cost, 0.05f) << c.name;
    // The tolerance is wider than for the cost because the factor of four enlarges small errors
    // along with the value.
    EXPECT_NEAR(item.priority, c.priority, 0.5f) << c.name;
    EXPECT_EQ(item.parentMove, 4) << c.name;
    EXPECT_EQ(item.depth, 3) << c.name;
    EXPECT_EQ(item.mStart, a.index) << c.name;
    EXPECT_EQ(item.mTarget, b.index) << c.name;
  }
}

TEST_F(LocalSearch, CostVariablesAreReadWhenUsed) {
  ScopedMoves scripted;
  scripted.moves.startToGoal = false;
  EPointTarget target(LocalSearchP(100, 0));
  auto search = Search(target);
  SearchNode& a = search->MakeNode(LocalSearchP(0, 0));
  SearchNode& b = search->MakeNode(LocalSearchP(100, 0));
  // Set after the search was constructed, so the new values can take effect only if they are read
  // when the item is pushed.
  LocalSearchScopedVar penalty("zq_rf_changepenalty", 7.0f);
  LocalSearchScopedVar back("zq_rf_backfactor", 3.0f);
  LocalSearchScopedVar tef("zq_rf_tef", 0.0f);
  // Backwards from a forward pose over 100 units: 7 for the change plus 3 x 100 gives 307. Node b
  // lies on the target, so no distance is left to estimate and the priority equals the cost.
  search->PushStraightItem(a, b, RoutePose{LocalSearchP(0, 0), 0.0f, 1}, 2, 0, 2, 0.0f);
  EXPECT_NEAR(search->GetOpenList().Top().cost, 7.0f + 300.0f, 1e-3f);
  EXPECT_NEAR(search->GetOpenList().Top().priority, 307.0f, 1e-3f);
}

// ---------------------------------------------------------------------------------------------
// The loop: best moves, limits and end states

TEST_F(LocalSearch, ABestMoveMustComeMoreThanFiveNearer) {
  // The start is 1000 from the target, so the node at x = 5 leaves 995. A gain of exactly 5 is not
  // enough, and the search ends without a best move and fails. At x = 6 the gain is 6, and the
  // node becomes the end of a limited route.
  struct Case {
    const char* name;
    float nearer;
    int32_t state;
  };
  const Case cases[] = {{"4 nearer", 4.0f, ERouterSearch::kFailed},
                        {"exactly 5 nearer", 5.0f, ERouterSearch::kFailed},
                        {"6 nearer", 6.0f, ERouterSearch::kSuccessWithLimit}};
  for (const Case& c : cases) {
    ScopedMoves scripted;
    scripted.moves.script = {Node(LocalSearchP(c.nearer, 0))};
    // A corner of its own gives the node a key of its own in the reached set, instead of the empty
    // key that plain nodes and goals share.
    scripted.moves.script[0].corner = 0;
    scripted.moves.fromStart = {0};
    scripted.moves.goalsBlocked = true;
    EPointTarget target(LocalSearchP(1000, 0));
    auto search = Search(target);
    EXPECT_EQ(Run(*search), c.state) << c.name;
    ERouterPath path;
    // Asking for the result returns the same state and fills the path only when there is a route
    // to give.
    EXPECT_EQ(search->GetResult(path), c.state) << c.name;
    if (c.state == ERouterSearch::kSuccessWithLimit) {
      ASSERT_EQ(path.GetNodeCount(), 2) << c.name;
      EXPECT_EQ(path.GetType(), ERouterPath::kCurve);
      EXPECT_NEAR(path.GetNode(1).position.x, c.nearer, 1e-4f) << c.name;
    } else {
      EXPECT_EQ(path.GetNodeCount(), 0) << c.name;
    }
    EXPECT_TRUE(search->GetNodes().empty()) << c.name << ": the nodes are released at the end";
  }
}

TEST_F(LocalSearch, CycleLimitZeroEndsTheFirstComputeWithoutChecks) {
  ScopedMoves scripted;
  // Set before the search is made, and still the constructor opens its first item. The limit is
  // noticed in Compute, before an item is taken, so nothing is checked and there is no best move
  // to fall back on.
  LocalSearchScopedVar cycles("zq_rf_mscl", 0);
  EPointTarget target(LocalSearchP(1000, 0));
  auto search = Search(target);
  ASSERT_EQ(search->GetState(), ERouterSearch::kComputing);
  EXPECT_FALSE(search->GetOpenList().Empty());
  search->Compute(1.0);
  EXPECT_EQ(search->GetState(), ERouterSearch::kFailed);
  EXPECT_TRUE(scripted.moves.checked.empty());
  EXPECT_TRUE(search->GetOpenList().Empty());
  EXPECT_TRUE(search->GetNodes().empty());
}

// A chain of nodes, each 100 nearer to the target at (1000, 0); the target itself is blocked.
void ChainTowardsTarget(ScriptedMoves& moves, int length, int fanOut) {
  // Each node lists the next one and the goal, so the search alternates between a blocked goal
  // check and one step along the chain. The corners are all different, so no node is dropped as
  // already reached.
  for (int i = 0; i < length; ++i) {
    ScriptNode n = Node(LocalSearchP(100.0f * static_cast<float>(i + 1), 0), i);
    if (i + 1 < length) n.next.push_back(i + 1);
    n.toGoal = true;
    moves.script.push_back(n);
  }
  // Side nodes off the first chain node that make the open list grow.
  for (int k = 0; k < fanOut; ++k) {
    // At (100, 500) a side node is hypot(900, 500) = 1029.6 from the target, farther than the
    // start, so these nodes fill the open list without ever becoming the best move.
    ScriptNode side = Node(LocalSearchP(100, 500.0f + 10.0f * static_cast<float>(k)), 100 + k);
    // The index is taken before the push, when the size of the list is still the position the new
    // node will get.
    moves.script[0].next.push_back(static_cast<int>(moves.script.size()));
    moves.script.push_back(side);
  }
  moves.fromStart = {0};
  moves.goalsBlocked = true;
}

TEST_F(LocalSearch, EachLimitWithABestMoveEndsWithALimitedSuccess) {
  struct Case {
    const char* name;
    const char* variable;
    int value;
    float bestX;
  };
  // Items are taken in order: the goal from the start (blocked), chain node 1, the goal from
  // there (blocked), chain node 2, ...; chain node 1 makes eight more nodes and items.
  const Case cases[] = {
      {"cycles", "zq_rf_mscl", 4, 200.0f},
      {"open items", "zq_rf_mqsl", 4, 100.0f},
      {"nodes", "zq_rf_mtsl", 5, 100.0f},
  };
  for (const Case& c : cases) {
    ScopedMoves scripted;
    ChainTowardsTarget(scripted.moves, 6, 6);
    LocalSearchScopedVar limit(c.variable, c.value);
    EPointTarget target(LocalSearchP(1000, 0));
    auto search = Search(target);
    EXPECT_EQ(Run(*search), ERouterSearch::kSuccessWithLimit) << c.name;
    ERouterPath path;
    search->GetResult(path);
    ASSERT_GE(path.GetNodeCount(), 2) << c.name;
    EXPECT_NEAR(path.GetNode(path.GetNodeCount() - 1).position.x, c.bestX, 1e-3f) << c.name;
    EXPECT_TRUE(search->GetOpenList().Empty()) << c.name;
  }
}

// A chain of `length` nodes leading away from the target at (1000, 0), each checked in its own
// cycle (node i in cycle i + 1); the node `nearer` (when >= 0) lies at (nearerX, 0), and the last
// node leads on to the goal when `reachesGoal`.
void ChainAwayFromTarget(ScriptedMoves& moves, int length, int nearer, bool reachesGoal, float nearerX) {
  // Node i lies 1100 + 10 i from the target, always farther than the start's 1000, so none of
  // these nodes counts as progress. With one neighbour per node there is a single open item at a
  // time, which makes cycles easy to count.
  for (int i = 0; i < length; ++i) {
    const float x = i == nearer ? nearerX : -100.0f - 10.0f * static_cast<float>(i);
    ScriptNode n = Node(LocalSearchP(x, 0), i);
    if (i + 1 < length) n.next.push_back(i + 1);
    n.toGoal = reachesGoal && i + 1 == length;
    moves.script.push_back(n);
  }
  moves.fromStart = {0};
  // A direct candidate to the goal would use up a cycle and shift the counts in the table by one.
  moves.startToGoal = false;
}

TEST_F(LocalSearch, AVehicleEndsAfterTooManyCyclesWithoutANearerPoint) {
  // From the origin to (1000, 0): 200 cycles plus 4 for each of the 12 whole 80-unit cells.
  constexpr int32_t kBudget = ERouterLocalSearch::kStallCycles + 12 * ERouterLocalSearch::kStallCyclesPerCell;
  static_assert(kBudget == 248);
  // Within the vehicle's reach of the target (its box's 2D radius is 112 here) the budget is
  // shorter.
  constexpr int32_t kNear = ERouterLocalSearch::kNearStallCycles;
  static_assert(kNear < kBudget);
  struct Case {
    const char* name;
    bool vehicle;
    int length;
    int nearer;
    bool reachesGoal;
    int32_t state;
    size_t checks;  // items checked before the end
    float endX;     // the route's end for a limited success
    float nearerX = 500.0f;
  };
  // The nearer node has index 10 and is checked in cycle 11, which is where the 11 in the counts
  // comes from. The budget keeps the size set by the start's distance: after reaching x = 500 the
  // target is only 6 cells away, yet the full 248 cycles are granted again. For the goal cases,
  // 247 chain nodes plus the goal make exactly 248 checks.
  const Case cases[] = {
      // A point 100 from the target, within the vehicle's reach: the shorter budget counts from
      // there, and the route leads there.
      {"vehicle within reach", true, 1000, 10, false, ERouterSearch::kSuccessWithLimit, 11 + kNear, 900.0f, 900.0f},
      // The goal checked in the shorter budget's last cycle is still reached; one node more and
      // the search ends at the point within reach.
      {"within reach, goal in the last cycle", true, 10 + kNear, 10, true, ERouterSearch::kSuccess, 11 + kNear, 1000.0f,
       900.0f},
      {"within reach, goal one cycle late", true, 11 + kNear, 10, true, ERouterSearch::kSuccessWithLimit, 11 + kNear,
       900.0f, 900.0f},
      // A point just outside the reach keeps the whole budget.
      {"vehicle just outside its reach", true, 1000, 10, false, ERouterSearch::kSuccessWithLimit, 11 + kBudget, 870.0f,
       870.0f},
      // A person's search has no bound, near the target or not.
      {"person within reach", false, 1000, 10, false, ERouterSearch::kSuccessWithLimit, 1000, 900.0f, 900.0f},
      // Nothing ever nearer: the search fails once the budget is spent, far below the 3,500 cycles.
      {"vehicle never nearer", true, 1000, -1, false, ERouterSearch::kFailed, kBudget, 0.0f},
      // A person's search has no such bound and checks the whole chain.
      {"person never nearer", false, 1000, -1, false, ERouterSearch::kFailed, 1000, 0.0f},
      // The nearer node at cycle 11 starts the count again; the route leads there.
      {"vehicle nearer once", true, 1000, 10, false, ERouterSearch::kSuccessWithLimit, 11 + kBudget, 500.0f},
      // The goal checked in the budget's last cycle is still reached; one node more and it is not.
      {"goal in the last cycle", true, kBudget - 1, -1, true, ERouterSearch::kSuccess, kBudget, 1000.0f},
      {"goal one cycle late", true, kBudget, -1, true, ERouterSearch::kFailed, kBudget, 0.0f},
  };
  // Increased before use, giving 71 and up. The movers of earlier cases stay in the scene, so each
  // needs a different id.
  int32_t id = 70;
  for (const Case& c : cases) {
    ScopedMoves scripted;
    ChainAwayFromTarget(scripted.moves, c.length, c.nearer, c.reachesGoal, c.nearerX);
    EPointTarget target(LocalSearchP(1000, 0));
    // The objects stand at y = 3000 while the search is told to start at the origin; the start
    // comes from the transform passed in, not from where the object is.
    EGenericObject* mover = AddMover(++id, c.vehicle ? AK_VEHICLE : AK_PERSON, {0, 3000, 0});
    auto search = Search(target, LocalSearchPose(0, 0), 0, mover);
    ASSERT_EQ(search->IsVehicle(), c.vehicle) << c.name;
    if (c.vehicle) {
      ASSERT_NEAR(search->GetRadius2D(), 111.8f, 0.5f) << c.name;
    }
    EXPECT_EQ(Run(*search), c.state) << c.name;
    // Each cycle checks one item here, so the number of checks shows the exact cycle in which the
    // search stopped.
    EXPECT_EQ(scripted.moves.checked.size(), c.checks) << c.name;
    EXPECT_TRUE(search->GetOpenList().Empty()) << c.name;
    ERouterPath path;
    EXPECT_EQ(search->GetResult(path), c.state) << c.name;
    if (c.state == ERouterSearch::kFailed) {
      EXPECT_EQ(path.GetNodeCount(), 0) << c.name;
    } else {
      ASSERT_GE(path.GetNodeCount(), 2) << c.name;
      EXPECT_NEAR(path.GetNode(path.GetNodeCount() - 1).position.x, c.endX, 1e-3f) << c.name;
    }
  }
}

TEST_F(LocalSearch, ATargetBehindAWallLeadsToTheNearestPoint) {
  ScopedMoves scripted;
  // Two points before the wall at x = 500; the nearer one to the target is (400, 100).
  scripted.moves.script = {Node(LocalSearchP(300, -200)), Node(LocalSearchP(400, 100))};
  scripted.moves.script[0].corner = 0;
  scripted.moves.script[0].toGoal = true;
  scripted.moves.script[1].corner = 1;
  scripted.moves.script[1].toGoal = true;
  scripted.moves.fromStart = {0, 1};
  // The wall reaches far beyond both points in y, so every straight line from them or from the
  // start to the target crosses it at x = 500.
  scripted.moves.walls = {{{500, -5000, 0}, {500, 5000, 0}}};
  EPointTarget target(LocalSearchP(1000, 0));
  auto search = Search(target);
  EXPECT_EQ(Run(*search), ERouterSearch::kSuccessWithLimit);
  ERouterPath path;
  EXPECT_EQ(search->GetResult(path), ERouterSearch::kSuccessWithLimit);
  const std::vector<eng::Vec3> points = PathPoints(path);
  ASSERT_EQ(points.size(), 2u);
  routertest::ExpectNear(points[0], {0, 0, 0});
  routertest::ExpectNear(points[1], {400, 100, 0});
  // The point (400, 100) is 608.3 from the target, against 728.0 for (300, -200), so it wins
  // whichever of the two is checked first.
  EXPECT_NEAR(search->GetBestDistance(), std::hypot(600.0f, 100.0f), 1e-2f);
}

TEST_F(LocalSearch, ARouteOverAChainOfMoves) {
  ScopedMoves scripted;
  // Start -> (100, 0) -> (200, 150) -> target (400, 150); the direct line is walled off.
  scripted.moves.script = {Node(LocalSearchP(100, 0)), Node(LocalSearchP(200, 150))};
  scripted.moves.script[0].corner = 0;
  scripted.moves.script[0].next = {1};
  scripted.moves.script[1].corner = 1;
  scripted.moves.script[1].toGoal = true;
  scripted.moves.fromStart = {0};
  // At x = 150 the direct line from the start has y = 56.25 and hits the wall, which ends at y =
  // 60. The move from (100, 0) to (200, 150) passes there at y = 75 and is free.
  scripted.moves.walls = {{{150, -100, 0}, {150, 60, 0}}};
  EPointTarget target(LocalSearchP(400, 150));
  auto search = Search(target);
  EXPECT_EQ(Run(*search), ERouterSearch::kSuccess);
  ERouterPath path;
  EXPECT_EQ(search->GetResult(path), ERouterSearch::kSuccess);
  EXPECT_EQ(path.GetType(), ERouterPath::kCurve);
  const std::vector<eng::Vec3> points = PathPoints(path);
  ASSERT_EQ(points.size(), 4u);
  routertest::ExpectNear(points[0], {0, 0, 0});
  routertest::ExpectNear(points[1], {100, 0, 0});
  routertest::ExpectNear(points[2], {200, 150, 0});
  routertest::ExpectNear(points[3], {400, 150, 0});
  // Node 0 is the start and has no move leading to it, so the flags are looked at from the second
  // node on; 1 means forwards.
  for (int32_t i = 1; i < path.GetNodeCount(); ++i) {
    EXPECT_EQ(path.GetNode(i).moveFlags, 1);
  }
  EXPECT_NEAR(path.GetLength(), 100.0f + std::hypot(100.0f, 150.0f) + 200.0f, 0.5f);
  // Three moves, with the first at depth 2. The blocked attempt to go straight to the target was
  // checked but not stored, so it does not appear among the moves.
  EXPECT_EQ(search->GetBestDepth(), 4);
  EXPECT_EQ(search->GetMoves().size(), 3u);
}

TEST_F(LocalSearch, ARouteOfNoLengthFails) {
  ScopedMoves scripted;
  // The only free move goes straight down: it comes nearer to the target below, but covers no
  // ground.
  scripted.moves.script = {Node(LocalSearchP(0, 0, -400))};
  scripted.moves.script[0].corner = 0;
  scripted.moves.fromStart = {0};
  scripted.moves.goalsBlocked = true;
  EPointTarget target(LocalSearchP(0, 0, -1000));
  auto search = Search(target);
  EXPECT_EQ(Run(*search), ERouterSearch::kFailed);
  // The move gains 400 in distance and does become the best one. The failure therefore comes from
  // putting the route together, not from a lack of progress.
  EXPECT_NE(search->GetBestMove(), 0);
  ERouterPath path;
  EXPECT_EQ(search->GetResult(path), ERouterSearch::kFailed);
  EXPECT_EQ(path.GetNodeCount(), 0);
}

TEST_F(LocalSearch, GoalNodesSharingTheEmptyKeyAreExpandedOnce) {
  ScopedMoves scripted;
  // Two plain nodes (the empty corner key, like goal nodes) and a corner node beyond them.
  scripted.moves.script = {Node(LocalSearchP(100, 0)), Node(LocalSearchP(100, 50)), Node(LocalSearchP(300, 0))};
  scripted.moves.script[0].next = {2};
  scripted.moves.script[1].next = {2};
  scripted.moves.script[2].corner = 4;
  scripted.moves.fromStart = {0, 1};
  scripted.moves.startToGoal = false;
  // Goals are also never listed in this graph, so the items checked come from the script nodes
  // alone.
  scripted.moves.goalsBlocked = true;
  EPointTarget target(LocalSearchP(1000, 0));
  auto search = Search(target);
  Run(*search);
  std::vector<int> checkedScript;
  for (const int32_t node : scripted.moves.checked) checkedScript.push_back(scripted.moves.ScriptOf(node));
  // (100, 0) is checked and enters the empty key; (100, 50) is dropped unchecked.
  EXPECT_EQ(checkedScript, (std::vector<int>{0, 2}));
  EXPECT_EQ(search->GetReached().count(CornerKey{0, -1, false, -1}), 1u);
  EXPECT_EQ(search->GetReached().count(CornerKey{0, 4, false, -1}), 1u);
}

TEST_F(LocalSearch, SlicesEndAfterTheItemThatUsesUpTheTime) {
  ScopedMoves scripted;
  ChainTowardsTarget(scripted.moves, 6, 0);
  scripted.moves.secondsPerCheck = 1.0;
  EPointTarget target(LocalSearchP(1000, 0));
  auto search = Search(target);
  // One second passes per check. After two checks 2.0 of 2.5 seconds are used, so a third item is
  // started, and the slice ends at 3.0.
  search->Compute(2.5);
  EXPECT_EQ(scripted.moves.checked.size(), 3u);
  EXPECT_EQ(search->GetState(), ERouterSearch::kComputing);
  EXPECT_EQ(search->GetCycles(), 3);
  search->Compute(0.0);  // at least one item per call
  EXPECT_EQ(scripted.moves.checked.size(), 4u);
  const eng::Profiler::Section* section = eng::GetProfiler().Find("ERouterLocalSearch::Compute");
  ASSERT_NE(section, nullptr);
  if (section != nullptr) {
    // The two counters are added, so it does not matter whether the profiler still counts these
    // calls as current or has already moved them to the finished total.
    EXPECT_GE(section->currentCalls + section->calls, 2);
  }
  EXPECT_EQ(Run(*search, 1.0e9), ERouterSearch::kSuccessWithLimit);
}

TEST_F(LocalSearch, WithoutInstalledMovesTheStandInGoesStraightToTheTarget) {
  // A null pointer selects the built-in moves. No manual clock is installed here either.
  SetLocalSearchMoves(nullptr);
  EPointTarget target(LocalSearchP(500, 40));
  auto search = Search(target);
  EXPECT_EQ(Run(*search), ERouterSearch::kSuccess);
  ERouterPath path;
  search->GetResult(path);
  const std::vector<eng::Vec3> points = PathPoints(path);
  ASSERT_EQ(points.size(), 2u);
  routertest::ExpectNear(points[1], {500, 40, 0});
}

// ---------------------------------------------------------------------------------------------
// The start state

TEST_F(LocalSearch, ATargetReachedAtTheStartSucceedsWithAnEmptyPath) {
  ScopedMoves scripted;
  // The target is 2.2 from the start, close enough to count as reached, so the constructor ends
  // the search itself and releases what it made.
  EPointTarget target(LocalSearchP(2, 1));
  auto search = Search(target);
  EXPECT_EQ(search->GetState(), ERouterSearch::kSuccess);
  EXPECT_TRUE(search->GetNodes().empty());
  EXPECT_TRUE(search->GetOpenList().Empty());
  ERouterPath path;
  EXPECT_EQ(search->GetResult(path), ERouterSearch::kSuccess);
  EXPECT_EQ(path.GetNodeCount(), 0);
  // Computing a finished search has no effect; no item is checked.
  search->Compute(1.0);
  EXPECT_TRUE(scripted.moves.checked.empty());
}

TEST_F(LocalSearch, ARemovedObjectCancelsTheSearchAtTheNextCompute) {
  ScopedMoves scripted;
  EPointTarget target(LocalSearchP(1000, 0));
  auto search = Search(target);
  ASSERT_EQ(search->GetState(), ERouterSearch::kComputing);
  const size_t nodes = search->GetNodes().size();
  scene_->RemoveActor(mover_);
  // The scene has let go of the object, so the fixture's pointer must not be used again. The
  // search is expected to notice the loss by itself.
  mover_ = nullptr;
  search->Compute(1.0);
  EXPECT_EQ(search->GetState(), ERouterSearch::kFailedCanceled);
  EXPECT_TRUE(scripted.moves.checked.empty());
  EXPECT_EQ(search->GetNodes().size(), nodes) << "a lost object leaves the graph as it was";
}

TEST_F(LocalSearch, AnObjectWithoutBoxOrEntityCannotSearch) {
  ScopedMoves scripted;
  // With inWorld false the object is in the scene, but the test world has nothing under id 77 to
  // supply shapes or an entity.
  EGenericObject* ghost = AddMover(77, AK_OBJECT, {0, 0, 0}, false);
  EPointTarget target(LocalSearchP(1000, 0));
  auto search = Search(target, LocalSearchPose(0, 0), 0, ghost);
  EXPECT_EQ(search->GetState(), ERouterSearch::kFailedCanceled);
  EXPECT_TRUE(search->GetNodes().empty());
}

// A vehicle whose collision is off (a drone once it is up) has no shapes and is not registered:
// without an entity it cannot search; with one it moves its entity's bounds and reaches its
// target.
TEST_F(LocalSearch, AnObjectWithCollisionOffMovesItsEntityBounds) {
  SetLocalSearchMoves(nullptr);
  // Made without its actor so that the test can add one whose collision is off from the beginning.
  EGenericObject* drone = AddMover(78, AK_VEHICLE, {0, 0, 0}, false);
  routertest::SceneActor& actor = world_.Add(78, AK_VEHICLE, {0, 0, 0});
  actor.physics.collision = false;
  actor.physics.geoms = {LocalSearchBox({200, 100, 80}, {0, 0, 40})};  // unused while collision is off
  ASSERT_EQ(finder_.GetEnvironment().GetCollisionObject(78), nullptr) << "not registered";
  EPointTarget target(LocalSearchP(500, 40));
  auto without = Search(target, LocalSearchPose(0, 0), 0, drone);
  EXPECT_EQ(without->GetState(), ERouterSearch::kFailedCanceled) << "no shapes and no entity";

  // Changed only after the first search was refused. The second search looks at the actor afresh
  // when it is constructed and accepts it, now that there are bounds to move.
  actor.physics.hasEntity = true;
  actor.physics.boundsMin = {-30, -30, 0};
  actor.physics.boundsMax = {30, 30, 20};
  auto search = Search(target, LocalSearchPose(0, 0), 0, drone);
  ASSERT_EQ(search->GetState(), ERouterSearch::kComputing);
  EXPECT_EQ(Run(*search), ERouterSearch::kSuccess);
  ERouterPath path;
  search->GetResult(path);
  ASSERT_EQ(path.GetNodeCount(), 2);
  routertest::ExpectNear(PathPoints(path)[1], {500, 40, 0});
}

TEST_F(LocalSearch, BoatsMustStartInWater) {
  // The pairs give a column its own value in place of the default: columns 5 and 6 are open in
  // water and closed on land, the opposite of the other columns.
  const TerrainClass* water = world_.AddClass("water", 0.0f, {{5, 1.0f}, {6, 1.0f}});
  const TerrainClass* land = world_.AddClass("land", 1.0f, {{5, 0.0f}, {6, 0.0f}});
  world_.AddArea(900, {{-500, -500, 0}, {500, -500, 0}, {500, 500, 0}, {-500, 500, 0}}, 100.0f, water);
  world_.AddArea(901, {{1500, -500, 0}, {2500, -500, 0}, {2500, 500, 0}, {1500, 500, 0}}, 100.0f, land);
  for (const int32_t id : {900, 901}) ASSERT_NE(finder_.GetEnvironment().AddVirtualObject(id), nullptr);
  struct Case {
    const char* name;
    int terrainClass;
    eng::Vec3 at;
    int32_t state;
  };
  // The ship at (5000, 5000) lies in neither area, which counts as not being in water. Only the
  // boat and ship columns are tested this way; the car starts on the same land the boat is refused
  // on.
  const Case cases[] = {
      {"a boat in water", 5, {0, 0, 0}, ERouterSearch::kComputing},
      {"a ship in water", 6, {100, 0, 0}, ERouterSearch::kComputing},
      {"a boat on land", 5, {2000, 0, 0}, ERouterSearch::kFailed},
      {"a ship nowhere", 6, {5000, 5000, 0}, ERouterSearch::kFailed},
      {"a car on land needs no water", 1, {2000, 0, 0}, ERouterSearch::kComputing},
  };
  int32_t id = 200;
  for (const Case& c : cases) {
    ScopedMoves scripted;
    EGenericObject* boat = AddMover(++id, AK_VEHICLE, c.at);
    boat->mTerrainClass = c.terrainClass;
    // The terrain class is kept both on the scene object and on the world's actor, and the two are
    // set to the same value.
    world_.Actor(id).column = c.terrainClass;
    EPointTarget target(LocalSearchP(c.at.x + 3000, c.at.y));
    auto search = Search(target, LocalSearchPose(c.at.x, c.at.y), 0, boat);
    EXPECT_EQ(search->GetState(), c.state) << c.name;
    if (c.terrainClass != 1) {
      // The start area is -1 when no water was found under the start, so for boats and ships it
      // must agree with the state.
      EXPECT_EQ(search->GetStartArea() != -1, c.state == ERouterSearch::kComputing) << c.name;
    }
    EXPECT_FLOAT_EQ(search->GetStepLength(), 20.0f) << c.name;
  }
}

TEST_F(LocalSearch, TheClearanceMarginIsTriedAtFullHalfAndNone) {
  // The person's box is 14 wide each side of the origin; an obstacle's near face stands `gap`
  // beyond it. Margins 3, 1.5 and 0 are tried.
  const TerrainClass* open = world_.AddClass("open", 1.0f);
  struct Case {
    const char* name;
    float gap;
    const TerrainClass* cls;
    float grow;  // 0.95 x the margin kept
    bool stuck;
  };
  // A gap of 2 is too small for the margin of 3 but leaves room for 1.5, and a gap of 1 is too
  // small for both, so the box is not grown at all. An obstacle that overlaps even the bare box
  // does not stop the search; it is remembered as the one the mover is stuck in.
  const Case cases[] = {
      {"room for the full margin", 5.0f, nullptr, 0.95f * 3.0f, false},
      {"room for half", 2.0f, nullptr, 0.95f * 1.5f, false},
      {"room for none", 1.0f, nullptr, 0.0f, false},
      {"already overlapping", -2.0f, nullptr, 0.0f, true},
      {"an obstacle open to the mover's column does not count", -2.0f, open, 0.95f * 3.0f, false},
  };
  int32_t id = 300;
  for (const Case& c : cases) {
    ScopedMoves scripted;
    // The obstacle is 100 wide, so its centre lies 50 beyond its near face. For a gap of 5 the
    // centre is at x = 69 and the face at x = 19, 5 beyond the person's own 14.
    EGenericObject* obstacle = AddObstacle(++id, {14.0f + c.gap + 50.0f, 0, 0}, {100, 100, 100}, c.cls);
    EPointTarget target(LocalSearchP(0, 1000));
    auto search = Search(target);
    ASSERT_EQ(search->GetState(), ERouterSearch::kComputing) << c.name;
    const eng::Vec3 half = search->GetCollisionBox().GetBox().GetExtents();
    EXPECT_NEAR(half.x, 14.0f + c.grow, 1e-4f) << c.name;
    EXPECT_NEAR(half.y, 14.0f + c.grow, 1e-4f) << c.name;
    EXPECT_NEAR(half.z, 55.0f + c.grow, 1e-4f) << c.name;
    const ShapeList* shapes = finder_.GetObjectShapes(obstacle);
    ASSERT_NE(shapes, nullptr) << c.name;
    if (shapes != nullptr) {
      EXPECT_EQ(search->GetStuckObstacle(), c.stuck ? shapes->front()->GetSerial() : -1) << c.name;
    }
    const float r2 = std::hypot(half.x, half.y);
    EXPECT_NEAR(search->GetRadius2D(), r2, 1e-4f) << c.name;
    // The height enters in full, as twice the half extent, because the box stands on the ground
    // point. Without a margin this is sqrt(19.8 x 19.8 + 110 x 110), about 111.8.
    EXPECT_NEAR(search->GetRadius3D(), std::sqrt(r2 * r2 + 4 * half.z * half.z), 1e-3f) << c.name;
    // Corner points lie 4 units farther out than the clearance a straight line needs, about 25
    // against 21 for the bare box, so a line between two corner points is not rejected for
    // touching the corners it goes round.
    EXPECT_NEAR(search->GetCornerOffset(), r2 * 1.01f + 5.0f, 1e-3f) << c.name;
    EXPECT_NEAR(search->GetLineClearance(), r2 * 1.01f + 1.0f, 1e-3f) << c.name;
    // Removed so that the next case meets its own obstacle alone.
    scene_->RemoveActor(obstacle);
  }
}

TEST_F(LocalSearch, BehaviourFlagsAndArmLengths) {
  struct Case {
    const char* name;
    uint32_t kind;
    int vehicleType;
    int32_t flags;
    bool reverse, turn, curves, twoSegments;
    float arm;
  };
  // Reversing and turning on the spot exclude each other in these cases. A mover that turns on the
  // spot has no two-segment manoeuvres either, and flag 0x200 takes those away from an ordinary
  // vehicle while leaving it its curves.
  const Case cases[] = {
      {"person", AK_PERSON, 0, 0, false, true, true, false, 80.0f},
      {"person without curves", AK_PERSON, 0, 0x8000, false, true, false, false, 80.0f},
      {"vehicle", AK_VEHICLE, 0, 0, true, false, true, true, 250.0f},
      {"vehicle without detours", AK_VEHICLE, 0, 0x200, true, false, true, false, 250.0f},
      {"vehicle without reversing", AK_VEHICLE, 0, 0x1000, false, false, true, true, 250.0f},
      {"turning vehicle 303", AK_VEHICLE, 303, 0, false, true, true, false, 250.0f},
      {"turning vehicle 411", AK_VEHICLE, 411, 0, false, true, true, false, 250.0f},
      {"ship arms for type 10", AK_VEHICLE, 10, 0, true, false, true, true, 1000.0f},
  };
  int32_t id = 400;
  for (const Case& c : cases) {
    ScopedMoves scripted;
    EGenericObject* unit = AddMover(++id, c.kind, {0, 0, 0});
    // Must be set before the search is made, since the abilities are worked out by its
    // constructor.
    world_.Actor(id).vehicle.vehicleType = c.vehicleType;
    EPointTarget target(LocalSearchP(3000, 0));
    auto search = Search(target, LocalSearchPose(0, 0), c.flags, unit);
    ASSERT_EQ(search->GetState(), ERouterSearch::kComputing) << c.name;
    EXPECT_EQ(search->MayReverse(), c.reverse) << c.name;
    EXPECT_EQ(search->MayTurnOnSpot(), c.turn) << c.name;
    EXPECT_EQ(search->UsesCurves(), c.curves) << c.name;
    EXPECT_EQ(search->HasTwoSegmentManoeuvres(), c.twoSegments) << c.name;
    EXPECT_FLOAT_EQ(search->GetArmLength(), c.arm) << c.name;
    EXPECT_FLOAT_EQ(search->GetStepLength(), c.kind == AK_VEHICLE ? 20.0f : 5.0f) << c.name;
    scene_->RemoveActor(unit);
  }
}

TEST_F(LocalSearch, TheStartPoseFacesAlongTheRotation) {
  ScopedMoves scripted;
  EPointTarget target(LocalSearchP(3000, 0));
  // 4.0 is greater than pi, so this also shows that headings are kept between 0 and 2 pi and not
  // between -pi and pi; -1.0 comes back as 5.283.
  auto search = Search(target, LocalSearchPose(10, 20, 0, 4.0f));
  EXPECT_NEAR(search->GetStartPose().heading, 4.0f, 1e-5f);
  // Direction 0 means that no move has been made yet, so even a first move forwards pays the cost
  // of a change.
  EXPECT_EQ(search->GetStartPose().direction, 0);
  auto turned = Search(target, LocalSearchPose(10, 20, 0, -1.0f));
  EXPECT_NEAR(turned->GetStartPose().heading, 2.0f * eng::kPi - 1.0f, 1e-5f);
  ASSERT_NE(search->GetStartNode(), nullptr);
  // The goal node is listed from the start node and its candidate is open.
  EXPECT_EQ(search->GetStartNode()->neighbours.size(), 1u);
  EXPECT_EQ(search->GetOpenList().Size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// The saved form

class LocalSearchRecords : public LocalSearch {
 protected:
  // A search halfway along a chain: two items checked.
  std::unique_ptr<ERouterLocalSearch> MidSearch(ScopedMoves& scripted, EPointTarget& target) {
    // Makes a search that stops with work left, which is the state a saved record describes in
    // full. The slice of 1.5 allows two checks of one second: the blocked goal and then chain node
    // 1. That leaves one stored move and several open items.
    ChainTowardsTarget(scripted.moves, 5, 2);
    scripted.moves.secondsPerCheck = 1.0;
    auto search = Search(target);
    search->Compute(1.5);
    EXPECT_EQ(search->GetState(), ERouterSearch::kComputing);
    EXPECT_FALSE(search->GetMoves().empty());
    return search;
  }
  Bytes Save(const ERouterLocalSearch& search) {
    return Body([&](BLArchive& a) { return search.SerializeTo(a); }, false);
  }
  // Writes the common part followed by a record the test supplies, the same layout as a computing
  // search writes. This lets a test change single fields of a record and still load it through the
  // normal path.
  Bytes SaveRecord(const ERouterLocalSearch& search, const LocalSearchRecord& record) {
    return Body([&](BLArchive& a) { return search.ERouterSearch::SerializeTo(a) && record.SerializeTo(a); }, false);
  }
  // The flag passed to ReadBody has to match the one the bytes were written with; Save and
  // SaveRecord use false as well.
  bool Load(const Bytes& bytes, ERouterLocalSearch& into) {
    return ReadBody(bytes, false, [&](BLArchive& a) { return into.SerializeFrom(a); });
  }
};

TEST_F(LocalSearchRecords, AMidSearchRecordRoundTrips) {
  ScopedMoves scripted;
  EPointTarget target(LocalSearchP(1000, 0));
  auto search = MidSearch(scripted, target);
  const LocalSearchRecord saved = search->MakeRecord();
  LocalSearchRecord read;
  const Bytes bytes = Body([&](BLArchive& a) { return saved.SerializeTo(a); }, true);
  ASSERT_TRUE(ReadBody(bytes, true, [&](BLArchive& a) { return read.SerializeFrom(a); }));

  EXPECT_EQ(read.cycles, saved.cycles);
  EXPECT_EQ(read.largestQueue, saved.largestQueue);
  EXPECT_EQ(read.largestNodeCount, saved.largestNodeCount);
  ASSERT_EQ(read.nodes.size(), saved.nodes.size());
  for (size_t i = 0; i < saved.nodes.size(); ++i) {
    EXPECT_EQ(read.nodes[i].index, saved.nodes[i].index);
    EXPECT_EQ(read.nodes[i].neighbours, saved.nodes[i].neighbours);
    EXPECT_EQ(read.nodes[i].corner, saved.nodes[i].corner);
    routertest::ExpectNear(read.nodes[i].position, saved.nodes[i].position);
  }
  EXPECT_EQ(read.startNode, saved.startNode);
  ASSERT_EQ(read.items.size(), saved.items.size());
  for (size_t i = 0; i < saved.items.size(); ++i) {
    EXPECT_EQ(read.items[i].mTarget, saved.items[i].mTarget);
    // Compared exactly: the order of the open list depends on these numbers, so even a small
    // rounding could change which item comes next.
    EXPECT_EQ(read.items[i].priority, saved.items[i].priority);
    EXPECT_EQ(read.items[i].cost, saved.items[i].cost);
    EXPECT_EQ(read.items[i].depth, saved.items[i].depth);
  }
  ASSERT_EQ(read.moves.size(), saved.moves.size());
  for (size_t i = 0; i < saved.moves.size(); ++i) {
    EXPECT_EQ(read.moves[i].first, saved.moves[i].first);
    // Curve points are stored in whole units.
    EXPECT_NEAR(read.moves[i].second.curve.GetPoint(2).x, saved.moves[i].second.curve.GetPoint(2).x, 1.0f);
    EXPECT_NEAR(read.moves[i].second.end.position.x, saved.moves[i].second.end.position.x, 1e-4f);
  }
  EXPECT_EQ(read.links, saved.links);
  EXPECT_EQ(read.reached, saved.reached);
  EXPECT_EQ(read.bestMove, saved.bestMove);
  EXPECT_EQ(read.bestDistance, saved.bestDistance);
  EXPECT_EQ(read.mayTurnOnSpot, saved.mayTurnOnSpot);
  EXPECT_EQ(read.radius2D, saved.radius2D);
  routertest::ExpectNear(read.box.GetBox().GetExtents(), saved.box.GetBox().GetExtents());
  EXPECT_EQ(read.startArea, saved.startArea);
  EXPECT_EQ(read.stepLength, saved.stepLength);
}

TEST_F(LocalSearchRecords, ALoadedSearchStartsAgainAndFindsTheSameRoute) {
  ScopedMoves scripted;
  EPointTarget target(LocalSearchP(1000, 0));
  auto search = MidSearch(scripted, target);
  const Bytes bytes = Save(*search);

  ERouterLocalSearch loaded;
  ASSERT_TRUE(Load(bytes, loaded));
  EXPECT_EQ(loaded.GetState(), ERouterSearch::kComputing);
  EXPECT_TRUE(loaded.IsRestartPending());
  EXPECT_TRUE(loaded.GetNodes().empty()) << "the saved graph names shapes of an environment that is gone";
  // The object is found again through what the record says about it, so it must still be in the
  // scene when the record is loaded.
  EXPECT_EQ(loaded.GetObject(), mover_);

  // One set of scripted moves serves both searches, and its maps hold the first search's node
  // indices. That search is therefore run to its end before they are cleared for the loaded one.
  ASSERT_EQ(Run(*search), ERouterSearch::kSuccessWithLimit);
  ERouterPath original;
  search->GetResult(original);
  scripted.moves.nodeOfScript.clear();
  scripted.moves.scriptOfNode.clear();
  scripted.moves.goals.clear();
  ASSERT_EQ(Run(loaded), ERouterSearch::kSuccessWithLimit);
  EXPECT_FALSE(loaded.IsRestartPending());
  ERouterPath again;
  loaded.GetResult(again);
  const std::vector<eng::Vec3> a = PathPoints(original), b = PathPoints(again);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    routertest::ExpectNear(b[i], a[i]);
  }
}

// A search loaded in the middle of its work saves the record it was read from until it starts
// again (a game saved right after a load holds the same search, its collision box with the
// outline it was saved with, stale or not); once it has started again it saves its new graph.
TEST_F(LocalSearchRecords, ALoadedSearchSavesWhatItReadUntilItStartsAgain) {
  ScopedMoves scripted;
  EPointTarget target(LocalSearchP(1000, 0));
  auto search = MidSearch(scripted, target);
  const Bytes bytes = Save(*search);

  ERouterLocalSearch loaded;
  ASSERT_TRUE(Load(bytes, loaded));
  ASSERT_TRUE(loaded.IsRestartPending());
  // Equal byte for byte, although the loaded search has an empty graph at this point: it writes
  // the record it kept, not its current state.
  EXPECT_EQ(Save(loaded), bytes);
  ERouterLocalSearch again;
  ASSERT_TRUE(Load(Save(loaded), again));
  EXPECT_EQ(Save(again), bytes);

  scripted.moves.nodeOfScript.clear();
  scripted.moves.scriptOfNode.clear();
  scripted.moves.goals.clear();
  // A check takes a second, so this slice restarts the search and checks one item, leaving it in
  // the middle of its work again.
  loaded.Compute(0.5);
  EXPECT_FALSE(loaded.IsRestartPending());
  if (loaded.GetState() == ERouterSearch::kComputing) {
    const Bytes restarted = Save(loaded);
    // With the restart done, saving must describe the new graph, so the bytes are compared with a
    // record made from the search as it is now.
    EXPECT_EQ(restarted, SaveRecord(loaded, loaded.MakeRecord()));
  }
}

TEST_F(LocalSearchRecords, ASearchThatIsNotComputingSavesOnlyItsCommonPart) {
  ScopedMoves scripted;
  ChainTowardsTarget(scripted.moves, 3, 0);
  EPointTarget target(LocalSearchP(1000, 0));
  auto search = Search(target);
  ASSERT_EQ(Run(*search), ERouterSearch::kSuccessWithLimit);
  const Bytes whole = Save(*search);
  // The qualified call runs the base class's version alone, which shows that nothing is written
  // after it.
  const Bytes common = Body([&](BLArchive& a) { return search->ERouterSearch::SerializeTo(a); }, false);
  EXPECT_EQ(whole, common);

  ERouterLocalSearch loaded;
  ASSERT_TRUE(Load(whole, loaded));
  EXPECT_EQ(loaded.GetState(), ERouterSearch::kSuccessWithLimit);
  EXPECT_FALSE(loaded.IsRestartPending());
  EXPECT_TRUE(loaded.GetMoves().empty());
  ERouterPath path, original;
  // The finished route belongs to the common part, so it is still available although the graph and
  // the moves were not saved.
  EXPECT_EQ(loaded.GetResult(path), ERouterSearch::kSuccessWithLimit);
  search->GetResult(original);
  EXPECT_EQ(path.GetNodeCount(), original.GetNodeCount());
}

TEST_F(LocalSearchRecords, AnEmptyComputingRecordLoads) {
  ScopedMoves scripted;
  // With no candidate open and the nodes released, the record's lists of nodes, items and moves
  // are empty, yet the search still counts as computing.
  scripted.moves.startToGoal = false;
  EPointTarget target(LocalSearchP(1000, 0));
  auto search = Search(target);
  search->ReleaseNodes();
  ERouterLocalSearch loaded;
  ASSERT_TRUE(Load(Save(*search), loaded));
  EXPECT_TRUE(loaded.IsRestartPending());
}

TEST_F(LocalSearchRecords, TwoMovesWithOneIdLoadAsOne) {
  ScopedMoves scripted;
  EPointTarget target(LocalSearchP(1000, 0));
  auto search = MidSearch(scripted, target);
  LocalSearchRecord record = search->MakeRecord();
  ASSERT_FALSE(record.moves.empty());
  const int32_t id = record.moves.front().first;
  SearchMove other = record.moves.front().second;
  // Shifted so that the two moves can be told apart after loading; the checks below show that the
  // first one read is kept.
  other.end.position.x += 333.0f;
  record.moves.insert(record.moves.begin() + 1, {id, other});
  // The links are keyed by the same id and follow the same rule: the link to 99 comes second and
  // is dropped.
  record.links.insert(record.links.begin() + 1, {id, 99});
  const Bytes bytes = SaveRecord(*search, record);

  LocalSearchRecord read;
  ASSERT_TRUE(ReadBody(Body([&](BLArchive& a) { return record.SerializeTo(a); }, false), false,
                       [&](BLArchive& a) { return read.SerializeFrom(a); }));
  ASSERT_EQ(read.moves.size(), record.moves.size() - 1);
  EXPECT_EQ(read.moves.front().first, id);
  EXPECT_NEAR(read.moves.front().second.end.position.x, record.moves.front().second.end.position.x, 1e-4f);
  EXPECT_EQ(read.links.front(), record.links.front());
  EXPECT_EQ(read.links.size(), record.links.size() - 1);

  ERouterLocalSearch loaded;
  EXPECT_TRUE(Load(bytes, loaded));
}

TEST_F(LocalSearchRecords, DamagedRecordsFailWithTheirMessage) {
  ScopedMoves scripted;
  EPointTarget target(LocalSearchP(1000, 0));
  auto search = MidSearch(scripted, target);
  const LocalSearchRecord good = search->MakeRecord();
  ASSERT_FALSE(good.items.empty());
  ASSERT_FALSE(good.nodes.empty());
  struct Case {
    const char* name;
    // A plain function pointer is enough, because none of the lambdas below captures anything.
    void (*damage)(LocalSearchRecord&);
    std::vector<std::string> lines;
  };
  // Where two lines are expected, the item names the field that failed and the search then adds
  // which item it was. The repeated node is appended at the end of the list, so its position
  // depends on the size of the graph and the expected line stops before the number.
  const Case cases[] = {
      {"an item's target is not among the nodes", [](LocalSearchRecord& r) { r.items[0].mTarget = 987654; },
       {"SearchItem::SerializeFrom failed with !mTarget", "ERouterLocalSearch::SerializeFrom failed at item 0"}},
      {"an item's start is not among the nodes", [](LocalSearchRecord& r) { r.items[0].mStart = 987654; },
       {"SearchItem::SerializeFrom failed with !mStart", "ERouterLocalSearch::SerializeFrom failed at item 0"}},
      {"an item's cost is not finite",
       [](LocalSearchRecord& r) { r.items[0].cost = std::numeric_limits<float>::quiet_NaN(); },
       {"ERouterLocalSearch::SerializeFrom failed at item 0"}},
      {"an item of no such type", [](LocalSearchRecord& r) { r.items[0].type = 4; },
       {"ERouterLocalSearch::SerializeFrom failed at item 0"}},
      {"a node position is not finite",
       [](LocalSearchRecord& r) { r.nodes[0].position.x = std::numeric_limits<float>::infinity(); },
       {"ERouterLocalSearch::SerializeFrom failed at node 0"}},
      {"a repeated node index", [](LocalSearchRecord& r) { r.nodes.push_back(r.nodes[0]); },
       {"ERouterLocalSearch::SerializeFrom failed at node"}},
      {"a corner node that is not among the nodes",
       [](LocalSearchRecord& r) { r.cornerNodes.push_back({CornerKey{0, 1, false, -1}, 987654}); },
       {"ERouterLocalSearch::SerializeFrom failed because of !node"}},
      {"a move's pose is not finite",
       [](LocalSearchRecord& r) { r.moves[0].second.end.heading = std::numeric_limits<float>::quiet_NaN(); },
       {"ERouterLocalSearch::SerializeFrom failed at move 0"}},
      {"a setting is not finite",
       [](LocalSearchRecord& r) { r.bestDistance = std::numeric_limits<float>::infinity(); },
       {"ERouterLocalSearch::SerializeFrom failed with the settings"}},
  };
  for (const Case& c : cases) {
    LocalSearchRecord bad = good;
    c.damage(bad);
    // Cleared for each case, so that a line printed by an earlier one cannot satisfy this one.
    console_.Clear();
    ERouterLocalSearch loaded;
    EXPECT_FALSE(Load(SaveRecord(*search, bad), loaded)) << c.name;
    for (const std::string& line : c.lines) {
      EXPECT_TRUE(console_.Printed(line)) << c.name << ": " << line;
    }
    // A failed load must not leave half a graph behind.
    EXPECT_TRUE(loaded.GetNodes().empty()) << c.name;
  }
}

TEST_F(LocalSearchRecords, EveryTruncatedRecordFails) {
  ScopedMoves scripted;
  EPointTarget target(LocalSearchP(1000, 0));
  auto search = MidSearch(scripted, target);
  const Bytes whole = Save(*search);
  const Bytes common = Body([&](BLArchive& a) { return search->ERouterSearch::SerializeTo(a); }, false);
  ASSERT_GT(whole.size(), common.size());
  // Cut at the end of the common part, one byte into the record, and every 13 bytes after it.
  std::vector<size_t> cuts = {common.size(), common.size() + 1};
  // 13 is odd, so the cuts shift against fields of 4 and 8 bytes and land inside values as well as
  // between them.
  for (size_t cut = common.size() + 13; cut < whole.size(); cut += 13) cuts.push_back(cut);
  cuts.push_back(whole.size() - 1);
  for (const size_t cut : cuts) {
    ERouterLocalSearch loaded;
    const Bytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_FALSE(Load(part, loaded)) << "cut at " << cut << " of " << whole.size();
    EXPECT_FALSE(loaded.IsRestartPending()) << "cut at " << cut;
  }
  // The same bytes uncut do load, so the failures above come from the cutting.
  ERouterLocalSearch loaded;
  EXPECT_TRUE(Load(whole, loaded));
}

TEST_F(LocalSearchRecords, NegativeAndHugeCountsFailBeforeAllocating) {
  ScopedMoves scripted;
  EPointTarget target(LocalSearchP(1000, 0));
  auto search = MidSearch(scripted, target);
  const Bytes common = Body([&](BLArchive& a) { return search->ERouterSearch::SerializeTo(a); }, false);
  for (const int32_t count : {-1, std::numeric_limits<int32_t>::max()}) {
    routertest::Record r;
    // Three ordinary values lead up to the count under test, and nothing follows it. A reader that
    // reserved memory for 2147483647 entries before looking at what is left would run into trouble
    // here.
    r.Int32(1).Int32(1).Int32(1).Int32(count);
    Bytes bytes = common;
    bytes.insert(bytes.end(), r.bytes.begin(), r.bytes.end());
    ERouterLocalSearch loaded;
    EXPECT_FALSE(Load(bytes, loaded)) << count;
  }
}

TEST_F(LocalSearchRecords, LoadedNodeIndicesRaiseTheNodeCounter) {
  ScopedMoves scripted;
  EPointTarget target(LocalSearchP(1000, 0));
  auto search = MidSearch(scripted, target);
  LocalSearchRecord record = search->MakeRecord();
  // Far above the indices in use, so the counter can get there only through the loaded record.
  const int32_t high = SearchNode::GetCounter() + 1000;
  LocalSearchRecord::Node extra;
  extra.index = high;
  record.nodes.push_back(extra);
  ERouterLocalSearch loaded;
  ASSERT_TRUE(Load(SaveRecord(*search, record), loaded));
  EXPECT_GE(SearchNode::GetCounter(), high);
  // Gives the next search empty maps, and installs its own moves and clock in place of the first
  // ones.
  ScopedMoves fresh;
  auto next = Search(target);
  ASSERT_NE(next->GetStartNode(), nullptr);
  // New nodes must be numbered above the loaded ones; otherwise a new node could get an index that
  // a loaded record already uses.
  EXPECT_GT(next->GetStartNode()->index, high);
  for (const auto& [index, node] : next->GetNodes()) {
    EXPECT_GT(index, high);
  }
}

TEST_F(LocalSearchRecords, ReleasedNodesGoBackToThePool) {
  ScopedMoves scripted;
  EPointTarget target(LocalSearchP(1000, 0));
  auto search = MidSearch(scripted, target);
  const size_t blocks = SearchNode::GetPoolBlockCount();
  const size_t free = SearchNode::GetPoolFreeCount();
  const size_t nodes = search->GetNodes().size();
  search->ReleaseNodes();
  // Every node of the search becomes a free slot, while the number of blocks stays the same:
  // released memory is kept for later searches, not given back.
  EXPECT_EQ(SearchNode::GetPoolFreeCount(), free + nodes);
  EXPECT_EQ(SearchNode::GetPoolBlockCount(), blocks);
  EXPECT_EQ(blocks % 10, 0u);
}

// ---------------------------------------------------------------------------------------------
// Debug drawing

TEST_F(LocalSearch, DebugDrawShowsTheStateText) {
  ScopedMoves scripted;
  EPointTarget target(LocalSearchP(1000, 0));
  auto search = Search(target);
  // Emptied first, so that a text drawn earlier cannot be mistaken for this one.
  eng::GetMessageQueue3D().Clear();
  search->DebugDraw();
  bool found = false;
  for (const auto& m : eng::GetMessageQueue3D().GetMessages()) found = found || m.text == "computing";
  EXPECT_TRUE(found);
}

}  // namespace
