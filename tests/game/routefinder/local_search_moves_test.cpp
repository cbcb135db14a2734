// The free-terrain search's own rules: which candidates a reached node offers (straight moves,
// curves, two-curve manoeuvres, turns on the spot) for persons and vehicles, how moves are checked
// against the obstacle environment (pieces, box placements, strict items, the stuck obstacle, a
// curve of no length, a boat's water), and the detour nodes a blocked move makes (walks, the
// silhouette corners, the corners chosen without a tangent, the map boundary); and whole searches
// round an obstacle with these rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "baselib/cvar.h"
#include "game/objects/generic_object.h"
#include "game/routefinder/local_search.h"
#include "game/routefinder/local_search_rules.h"
#include "game/routefinder/route_finder.h"
#include "game/routefinder/router_environment.h"
#include "game/routefinder/router_target.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "tests/support/router_scene.h"

namespace {

constexpr int32_t kPersonId = 50;
constexpr int32_t kCarId = 60;

eng::Vec4 LocalSearchMovesP(float x, float y, float z = 0.0f) { return {x, y, z, 1.0f}; }
ETransform MovesPose(float x, float y, float heading = 0.0f) { return ETransform{{x, y, 0.0f}, eng::RotationZ(heading)}; }

RouterGeom LocalSearchMovesBox(const eng::Vec3& size, const eng::Vec3& at) {
  RouterGeom g;
  g.geomClass = 1;
  g.dimensions = size;
  g.position = at;
  return g;
}

// Sets a console variable for its lifetime (registering it when nobody has yet).
class ScopedVar {
 public:
  ScopedVar(const char* name, float value) {
    var_ = BLCVarManager::GetInstance()->Find(name);
    if (var_ == nullptr) {
      owned_ = std::make_unique<BLCVar>(name, value);
      var_ = owned_.get();
    } else {
      saved_ = var_->GetString();
    }
    var_->SetFloat(value);
  }
  ~ScopedVar() {
    if (owned_ == nullptr) var_->SetString(saved_);
  }
  ScopedVar(const ScopedVar&) = delete;
  ScopedVar& operator=(const ScopedVar&) = delete;

 private:
  BLCVar* var_ = nullptr;
  std::unique_ptr<BLCVar> owned_;
  BLString saved_;
};

// A scene with a route finder, a person (28 x 28 x 110 box) at the origin and a car (200 x 100 x
// 80) out of the way (searches start it anywhere), and nothing else until a test adds obstacles or water.
class LocalSearchRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLocalSearchMoves(nullptr);
    SetSceneRouteFinder(&finder_);
    scene_ = std::make_unique<EScene>(false);
    person_ = AddMover(kPersonId, AK_PERSON, {0, 0, 0});
    car_ = AddMover(kCarId, AK_VEHICLE, {0, -3000, 0}, 1);
  }
  void TearDown() override {
    scene_.reset();
    SetSceneRouteFinder(nullptr);
  }

  EGenericObject* AddMover(int32_t id, uint32_t kind, const eng::Vec3& at, int column = 9) {
    routertest::SceneActor& actor = world_.Add(id, kind, at);
    actor.physics.collision = true;
    actor.column = column;
    if ((kind & AK_PERSON) == 0) actor.physics.geoms = {LocalSearchMovesBox({200, 100, 80}, {0, 0, 40})};
    auto* object = new EGenericObject(kind);
    object->mID = id;
    object->mPosition = at;
    object->mTerrainClass = column;
    object->SetBox({-14, -14, 0}, {14, 14, 110});
    EXPECT_EQ(scene_->AddActor(object, false), object);
    return object;
  }
  // Four blocks 500 square round a crossing of two lanes 280 wide, the south-west block's corner
  // at the origin.
  void AddCrossingBlocks() {
    AddObstacle(100, {-250, -250, 0}, {500, 500, 100});
    AddObstacle(101, {530, -250, 0}, {500, 500, 100});
    AddObstacle(102, {-250, 530, 0}, {500, 500, 100});
    AddObstacle(103, {530, 530, 0}, {500, 500, 100});
  }
  // A blocking box of the size standing at the point; answers its shape's serial.
  int32_t AddObstacle(int32_t id, const eng::Vec3& at, const eng::Vec3& size) {
    routertest::SceneActor& actor = world_.Add(id, AK_OBJECT, at);
    actor.physics.collision = true;
    actor.physics.geoms = {LocalSearchMovesBox(size, {0, 0, size.z / 2})};
    auto* object = new EGenericObject(AK_OBJECT);
    object->mID = id;
    object->mPosition = at;
    EXPECT_EQ(scene_->AddActor(object, false), object);
    const ECollisionObject* shape = finder_.GetEnvironment().GetCollisionObject(id);
    EXPECT_NE(shape, nullptr);
    return shape != nullptr ? shape->GetSerial() : 0;
  }

  std::unique_ptr<ERouterLocalSearch> Search(EGenericObject* mover, const ETransform& start, int32_t flags = 0,
                                             const eng::Vec4& goal = LocalSearchMovesP(5000, 5000)) {
    target_ = std::make_unique<EPointTarget>(goal);
    return std::make_unique<ERouterLocalSearch>(mover, start, target_.get(), flags);
  }
  static void ClearOpen(ERouterLocalSearch& search) {
    auto& open = const_cast<LocalSearchOpenList&>(search.GetOpenList());
    open.Clear();
  }
  static std::vector<SearchItem> Items(const ERouterLocalSearch& search) {
    std::vector<SearchItem> out;
    for (std::size_t i = 0; i < search.GetOpenList().Size(); ++i) out.push_back(search.GetOpenList().At(i));
    return out;
  }
  // The candidates from a node at the pose to a node at b (with a heading when given).
  std::vector<SearchItem> Candidates(ERouterLocalSearch& search, const RoutePose& pose, const eng::Vec4& b,
                                     const float* heading = nullptr, bool strict = false) {
    ClearOpen(search);
    SearchNode& from = search.MakeNode(pose.position);
    SearchNode& to = heading != nullptr ? search.MakeNode(b, *heading) : search.MakeNode(b);
    GetLocalSearchRules().Expand(search, from, to, pose, 0, 1, 0.0f, strict);
    return Items(search);
  }
  static int Count(const std::vector<SearchItem>& items, uint32_t type, int direction = -1) {
    int n = 0;
    for (const SearchItem& item : items)
      if (item.type == type && (direction < 0 || item.direction == direction)) ++n;
    return n;
  }
  // An item from node `from` to node `to` at the pose.
  static SearchItem Straight(const SearchNode& from, const SearchNode& to, const RoutePose& pose, uint32_t type) {
    SearchItem item;
    item.type = type;
    item.start = pose;
    item.mStart = from.index;
    item.mTarget = to.index;
    item.direction = 1;
    item.depth = 2;
    return item;
  }
  // Runs the search to its end.
  static int32_t Run(ERouterLocalSearch& search) {
    for (int i = 0; i < 100 && search.GetState() == ERouterSearch::kComputing; ++i) search.Compute(1.0e9);
    return search.GetState();
  }

  routertest::RouterScene world_;
  ERouteFinder finder_;
  std::unique_ptr<EScene> scene_;
  std::unique_ptr<EPointTarget> target_;
  EGenericObject* person_ = nullptr;
  EGenericObject* car_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Candidates

TEST_F(LocalSearchRulesTest, APersonTurnsRoundANodeBehindItWithoutReversing) {
  const ScopedVar htp("zq_rf_htp", 200.0f);
  auto search = Search(person_, MovesPose(0, 0));
  ASSERT_EQ(search->GetState(), ERouterSearch::kComputing);
  const RoutePose pose{LocalSearchMovesP(0, 0), 0.0f, 1};
  const std::vector<SearchItem> items = Candidates(*search, pose, LocalSearchMovesP(-300, 0));
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(Count(items, SearchItem::kOneCurve, 1), 2);
  EXPECT_EQ(Count(items, SearchItem::kStraight, 1), 1);
  for (const SearchItem& item : items) {
    EXPECT_EQ(item.direction, 1);
    if (item.type == SearchItem::kStraight) {
      // The turn on the spot: facing the node, costing the turn penalty more.
      EXPECT_FLOAT_EQ(item.baseCost, 200.0f);
      EXPECT_NEAR(item.start.heading, eng::kPi, 1e-5f);
    } else {
      EXPECT_FLOAT_EQ(item.baseCost, 0.0f);
    }
  }
  // One curve swings left, the other right.
  float sides[2] = {0, 0};
  int n = 0;
  for (const SearchItem& item : items)
    if (item.type == SearchItem::kOneCurve && n < 2) sides[n++] = item.curve1.GetPoint(2).y;
  EXPECT_LT(sides[0] * sides[1], 0.0f);
}

TEST_F(LocalSearchRulesTest, HeadingDifferencesChooseTheCandidates) {
  struct Case {
    const char* name;
    bool vehicle;
    int32_t flags;
    eng::Vec4 b;
    bool headed;
    float heading;
    int straight, curves, doubles;  // expected counts of types 0, 1 and 2
  };
  const float deg = eng::kPi / 180.0f;
  const Case cases[] = {
      {"vehicle, goal ahead within 3 degrees", true, 0, LocalSearchMovesP(1000, 0), true, 2.0f * deg, 1, 0, 0},
      {"person, goal ahead within 3 degrees", false, 0, LocalSearchMovesP(1000, 0), true, 359.0f * deg, 1, 0, 0},
      {"vehicle, plain node ahead", true, 0, LocalSearchMovesP(1000, 10), false, 0, 1, 0, 0},
      {"no detours, goal ahead 20 degrees off: one curve", true, 0x200, LocalSearchMovesP(1000, 0), true, 20.0f * deg, 0, 1, 0},
      {"no detours, goal ahead turned round: still one curve", true, 0x200, LocalSearchMovesP(1000, 0), true, eng::kPi, 0, 1, 0},
      {"goal ahead 20 degrees off: a curve and a run past", true, 0, LocalSearchMovesP(1000, 0), true, 20.0f * deg, 0, 1, 1},
      {"no detours, goal to the side, nearly parallel", true, 0x200, LocalSearchMovesP(500, 500), true, eng::kPi / 2, 0, 1, 0},
      {"goal to the side, turned round: curves either way", true, 0, LocalSearchMovesP(0, 500), true, eng::kPi, 0, 2, 1},
      {"no detours, node to the side", true, 0x200, LocalSearchMovesP(500, 500), false, 0, 0, 2, 0},
      {"vehicle, node behind: reverse, two manoeuvres", true, 0, LocalSearchMovesP(-1000, 0), false, 0, 1, 0, 2},
  };
  for (const Case& c : cases) {
    auto search = Search(c.vehicle ? car_ : person_, MovesPose(0, 0), c.flags);
    ASSERT_EQ(search->GetState(), ERouterSearch::kComputing) << c.name;
    const float heading = c.heading;
    const std::vector<SearchItem> items =
        Candidates(*search, RoutePose{LocalSearchMovesP(0, 0), 0.0f, 1}, c.b, c.headed ? &heading : nullptr);
    EXPECT_EQ(Count(items, SearchItem::kStraight) + Count(items, SearchItem::kStrict), c.straight) << c.name;
    EXPECT_EQ(Count(items, SearchItem::kOneCurve), c.curves) << c.name;
    EXPECT_EQ(Count(items, SearchItem::kTwoCurves), c.doubles) << c.name;
  }
}

TEST_F(LocalSearchRulesTest, PersonsWithoutCurvesWalkStraightButCurveIntoHeadedGoals) {
  const ScopedVar curves("zq_rf_personusecurve", 0.0f);
  auto search = Search(person_, MovesPose(0, 0));
  ASSERT_EQ(search->GetState(), ERouterSearch::kComputing);
  ASSERT_FALSE(search->UsesCurves());
  const RoutePose pose{LocalSearchMovesP(0, 0), 0.0f, 1};
  for (const eng::Vec4& b : {LocalSearchMovesP(300, 300), LocalSearchMovesP(-300, 0), LocalSearchMovesP(-100, 300), LocalSearchMovesP(300, 0)}) {
    const std::vector<SearchItem> items = Candidates(*search, pose, b);
    ASSERT_FALSE(items.empty());
    for (const SearchItem& item : items) {
      EXPECT_EQ(item.type, SearchItem::kStraight) << b.x << "," << b.y;
      EXPECT_EQ(item.direction, 1);
    }
  }
  const float heading = eng::kPi / 2;
  const std::vector<SearchItem> headed = Candidates(*search, pose, LocalSearchMovesP(300, 300), &heading);
  EXPECT_GE(Count(headed, SearchItem::kOneCurve), 1);
}

TEST_F(LocalSearchRulesTest, ANodeAtThePoseGetsNoCandidate) {
  auto search = Search(car_, MovesPose(0, 0));
  EXPECT_TRUE(Candidates(*search, RoutePose{LocalSearchMovesP(100, 100), 1.0f, 1}, LocalSearchMovesP(100, 100)).empty());
}

TEST_F(LocalSearchRulesTest, GoalNodesFollowTheTarget) {
  auto search = Search(person_, MovesPose(0, 0), 0, LocalSearchMovesP(800, 0));
  ASSERT_EQ(search->GetState(), ERouterSearch::kComputing);
  const SearchNode* start = search->GetStartNode();
  ASSERT_NE(start, nullptr);
  if (start != nullptr) {
    ASSERT_EQ(start->neighbours.size(), 1u);
    const SearchNode* goal = search->FindNode(*start->neighbours.begin());
    ASSERT_NE(goal, nullptr);
    if (goal != nullptr) {
      EXPECT_FLOAT_EQ(goal->position.x, 800.0f);
      EXPECT_FALSE(goal->hasHeading);
    }
  }
  // The start faces the goal: one straight candidate.
  const std::vector<SearchItem> items = Items(*search);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].type, SearchItem::kStraight);
  EXPECT_EQ(items[0].depth, 2);
}

// ---------------------------------------------------------------------------------------------
// Checks

TEST_F(LocalSearchRulesTest, EmptyGroundIsCrossedInOneQueryPerPieceWithoutPlacingTheBox) {
  struct Case {
    const char* name;
    float length;
    int64_t pieces;  // persons cut moves into 100-unit pieces
  };
  const Case cases[] = {{"short", 50.0f, 1}, {"exactly one piece", 100.0f, 2}, {"over 400", 450.0f, 5}};
  for (const Case& c : cases) {
    auto search = Search(person_, MovesPose(0, 0));
    SearchNode& a = search->MakeNode(LocalSearchMovesP(0, 0));
    SearchNode& b = search->MakeNode(LocalSearchMovesP(c.length, 0));
    const SearchItem item = Straight(a, b, RoutePose{LocalSearchMovesP(0, 0), 0.0f, 1}, SearchItem::kStraight);
    LocalSearchRules::GetWork() = {};
    RoutePose end;
    const int32_t id = GetLocalSearchRules().CheckMove(*search, item, end);
    EXPECT_NE(id, 0) << c.name;
    EXPECT_EQ(LocalSearchRules::GetWork().queries, c.pieces) << c.name;
    EXPECT_EQ(LocalSearchRules::GetWork().placements, 0) << c.name;
    EXPECT_FLOAT_EQ(end.position.x, c.length) << c.name;
    const SearchMove* move = search->FindMove(id);
    ASSERT_NE(move, nullptr) << c.name;
    if (move != nullptr) {
      EXPECT_EQ(move->curve.GetDegree(), 2) << c.name;
      EXPECT_NEAR(move->curve.GetPoint(1).x, c.length / 2, 1e-3f) << c.name;
    }
  }
}

TEST_F(LocalSearchRulesTest, ABlockedMoveStopsAtTheObstacleAndMakesCornerNodes) {
  const int32_t serial = AddObstacle(100, {300, 0, 0}, {100, 100, 100});
  struct Case {
    const char* name;
    uint32_t type;
    bool nodes;
  };
  const Case cases[] = {{"a straight item makes detours", SearchItem::kStraight, true},
                        {"a strict item touching it adds nothing", SearchItem::kStrict, false}};
  for (const Case& c : cases) {
    auto search = Search(person_, MovesPose(0, 0));
    SearchNode& a = search->MakeNode(LocalSearchMovesP(0, 0));
    SearchNode& b = search->MakeNode(LocalSearchMovesP(600, 0));
    a.neighbours.insert(b.index);
    ClearOpen(*search);
    const std::size_t nodesBefore = search->GetNodes().size();
    LocalSearchRules::GetWork() = {};
    RoutePose end;
    EXPECT_EQ(GetLocalSearchRules().CheckMove(*search, Straight(a, b, RoutePose{LocalSearchMovesP(0, 0), 0.0f, 1}, c.type), end), 0)
        << c.name;
    EXPECT_GT(LocalSearchRules::GetWork().placements, 0) << c.name;
    if (!c.nodes) {
      EXPECT_EQ(search->GetNodes().size(), nodesBefore) << c.name;
      EXPECT_TRUE(search->GetOpenList().Empty()) << c.name;
      continue;
    }
    // Two silhouette corners (one each way), pushed out beyond the box, listed from a instead
    // of b, each with candidates and an entry in the corner list.
    EXPECT_EQ(a.neighbours.count(b.index), 0u) << c.name;
    int corners = 0;
    for (const auto& [index, node] : search->GetNodes()) {
      if (node->obstacle != serial) continue;
      if (node->cornersWalked != 0) continue;
      ++corners;
      EXPECT_TRUE(std::fabs(node->position.x - 300.0f) > 50.0f || std::fabs(node->position.y) > 50.0f) << c.name;
      EXPECT_EQ(a.neighbours.count(index), 1u) << c.name;
    }
    EXPECT_EQ(corners, 2) << c.name;
    EXPECT_FALSE(search->GetOpenList().Empty()) << c.name;
    EXPECT_GE(search->GetCornerNodes().size(), 2u) << c.name;
  }
}

TEST_F(LocalSearchRulesTest, TheStuckObstacleNeverBlocks) {
  const int32_t serial = AddObstacle(100, {0, 0, 0}, {100, 100, 100});
  auto search = Search(person_, MovesPose(0, 0));
  ASSERT_EQ(search->GetStuckObstacle(), serial);
  SearchNode& a = search->MakeNode(LocalSearchMovesP(0, 0));
  SearchNode& b = search->MakeNode(LocalSearchMovesP(300, 0));
  RoutePose end;
  EXPECT_NE(GetLocalSearchRules().CheckMove(*search, Straight(a, b, RoutePose{LocalSearchMovesP(0, 0), 0.0f, 1}, SearchItem::kStrict),
                                            end),
            0);
  EXPECT_FLOAT_EQ(end.position.x, 300.0f);
}

// A car whose box stands 5 units into a block's face when it sets off (as a drive's end or
// physics may leave it), with a second block standing as far into its other side or not: it may
// slide along the faces and leave, but not drive into a block. Before, only the first block it
// overlapped was left out of its search, so the car drove straight through that one and was held
// by the other.
TEST_F(LocalSearchRulesTest, AStartStandingInBlocksLeavesThemButGoesNoDeeper) {
  struct Case {
    const char* name;
    bool between;  // a second block stands 5 units into the car's other side
    float toX, toY;
    bool free;
  };
  const Case cases[] = {
      {"along the face", false, 300, 0, true},
      {"away from the block", false, 0, 300, true},
      {"into the block", false, 0, -300, false},
      {"a little deeper while still on its place", false, 0, -6, true},
      {"deeper than the margin", false, 0, -20, false},
      {"between two blocks, along their faces", true, 300, 0, true},
      {"between two blocks, into the second", true, 0, 300, false},
  };
  int32_t id = 100;
  float y = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    y += 2000.0f;
    // The car's box is 100 wide: the blocks' faces lie 45 from its centre line.
    const int32_t below = AddObstacle(++id, {0, y - 245.0f, 0}, {400, 400, 300});
    if (c.between) AddObstacle(++id, {0, y + 245.0f, 0}, {400, 400, 300});
    auto search = Search(car_, MovesPose(0, y), 0x200);
    ASSERT_EQ(search->GetState(), ERouterSearch::kComputing);
    EXPECT_EQ(search->GetStuckObstacle(), below);
    ASSERT_EQ(search->GetStuckShapes().size(), c.between ? 2u : 1u);
    for (const ERouterLocalSearch::StuckShape& stuck : search->GetStuckShapes()) EXPECT_NEAR(stuck.depth, 5.0f, 1e-3f);
    SearchNode& a = search->MakeNode(LocalSearchMovesP(0, y));
    SearchNode& b = search->MakeNode(LocalSearchMovesP(c.toX, y + c.toY));
    RoutePose end;
    const int32_t moved = GetLocalSearchRules().CheckMove(
        *search, Straight(a, b, RoutePose{LocalSearchMovesP(0, y), 0.0f, 1}, SearchItem::kStrict), end);
    EXPECT_EQ(moved != 0, c.free);
  }
}

// A person's start keeps leaving out the one shape it stands in, however deep the way goes into
// it (persons stand in the shapes of the vehicles they step out of and of what they work on);
// only a vehicle's start notes how deep it stands in each shape.
TEST_F(LocalSearchRulesTest, APersonStandingInABlockWalksIntoItAsBefore) {
  // The person's box is 28 wide: the block's face lies 5 from its centre line.
  const int32_t block = AddObstacle(100, {0, -205.0f, 0}, {400, 400, 300});
  auto search = Search(person_, MovesPose(0, 0), 0x200);
  ASSERT_EQ(search->GetState(), ERouterSearch::kComputing);
  EXPECT_EQ(search->GetStuckObstacle(), block);
  EXPECT_TRUE(search->GetStuckShapes().empty());
  SearchNode& a = search->MakeNode(LocalSearchMovesP(0, 0));
  SearchNode& b = search->MakeNode(LocalSearchMovesP(0, -100));
  RoutePose end;
  EXPECT_NE(GetLocalSearchRules().CheckMove(*search, Straight(a, b, RoutePose{LocalSearchMovesP(0, 0), 0.0f, 1}, SearchItem::kStrict),
                                            end),
            0);
}

TEST_F(LocalSearchRulesTest, ACurveOfNoLengthIsTestedOnceAtItsEnd) {
  AddObstacle(100, {300, 0, 0}, {100, 100, 100});
  struct Case {
    const char* name;
    eng::Vec4 at;
    bool free;
  };
  const Case cases[] = {{"inside the obstacle", LocalSearchMovesP(300, 0), false}, {"beside it", LocalSearchMovesP(300, 90), true}};
  for (const Case& c : cases) {
    auto search = Search(person_, MovesPose(0, 0), 0x200);
    SearchNode& a = search->MakeNode(c.at);
    SearchNode& b = search->MakeNode(c.at);
    SearchItem item = Straight(a, b, RoutePose{c.at, 0.0f, 1}, SearchItem::kOneCurve);
    item.curve1.SetThreePoints(c.at, c.at, c.at);
    LocalSearchRules::GetWork() = {};
    RoutePose end;
    const int32_t id = GetLocalSearchRules().CheckMove(*search, item, end);
    EXPECT_EQ(id != 0, c.free) << c.name;
    EXPECT_LE(LocalSearchRules::GetWork().placements, 1) << c.name;
    if (c.free) {
      EXPECT_TRUE(std::isfinite(end.heading)) << c.name;
    }
  }
}

TEST_F(LocalSearchRulesTest, ACurveAroundAnObstacleIsSampledWithinTheGaps) {
  AddObstacle(100, {150, 80, 0}, {100, 100, 100});
  auto search = Search(person_, MovesPose(0, 0));
  SearchNode& a = search->MakeNode(LocalSearchMovesP(0, 0));
  SearchNode& b = search->MakeNode(LocalSearchMovesP(80, 80));
  SearchItem item = Straight(a, b, RoutePose{LocalSearchMovesP(0, 0), 0.0f, 1}, SearchItem::kOneCurve);
  item.curve1.SetThreePoints(LocalSearchMovesP(0, 0), LocalSearchMovesP(40, 0), LocalSearchMovesP(80, 80));
  LocalSearchRules::GetWork() = {};
  RoutePose end;
  const int32_t id = GetLocalSearchRules().CheckMove(*search, item, end);
  ASSERT_NE(id, 0);
  // Tested points lie 2 to 10 units apart: about length / 10 to length / 2 of them.
  const float length = item.curve1.GetCurveLength();
  EXPECT_GE(LocalSearchRules::GetWork().placements, static_cast<int64_t>(length / 10.0f));
  EXPECT_LE(LocalSearchRules::GetWork().placements, static_cast<int64_t>(length / 2.0f) + 1);
  EXPECT_NEAR(end.position.x, 80.0f, 1e-3f);
  // The end heading follows the curve's end tangent.
  EXPECT_NEAR(end.heading, std::atan2(80.0f, 40.0f), 1e-3f);
}

// A car turning round towards a node 17 units behind and to its left: the curve the candidates
// give turns it 180 degrees while its centre travels 28 units, and its front corners sweep half a
// circle of about 120 units' radius. A post beside the car, clear of the box where the
// curve starts and ends, stands in that sweep: the move is blocked however it is checked (the
// one-curve points, the same curve driven backwards, the step-length points of a two-curve move);
// a post beyond the corners' reach lets it pass.
TEST_F(LocalSearchRulesTest, ACarTurningRoundOnATightCurveMeetsThePostItsCornersSweep) {
  enum Way { kCandidate, kBackwards, kFirstOfTwo };
  struct Case {
    const char* name;
    Way way;
    float postY;  // the post's centre from the car's, across its heading (x 7 behind it)
    bool free;
  };
  const Case cases[] = {
      {"the candidate's curve", kCandidate, 112.0f, false},
      {"the candidate's curve, the post out of reach", kCandidate, 170.0f, true},
      {"the curve driven backwards", kBackwards, 112.0f, false},
      {"the first of two curves", kFirstOfTwo, 112.0f, false},
  };
  float y = 3000.0f;
  int32_t id = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    y += 1000.0f;
    AddObstacle(++id, {-7.0f, y + c.postY, 0}, {10, 10, 100});
    const eng::Vec4 start = LocalSearchMovesP(0, y);
    const eng::Vec4 behind = LocalSearchMovesP(-14.72f, y + 8.5f);
    auto search = Search(car_, MovesPose(0, y), 0, LocalSearchMovesP(0, y + 5000));
    ASSERT_EQ(search->GetState(), ERouterSearch::kComputing);
    const RoutePose pose{start, 0.0f, 1};
    std::vector<SearchItem> items = Candidates(*search, pose, behind);
    auto turning = std::find_if(items.begin(), items.end(), [](const SearchItem& item) {
      return item.type == SearchItem::kOneCurve && item.direction == 1;
    });
    ASSERT_NE(turning, items.end());
    SearchItem item = *turning;
    // The curve turns the car round: from heading 0 to facing back along x.
    const eng::Vec4 endTangent = item.curve1.Derivative(1.0f);
    ASSERT_LT(endTangent.x, 0.0f);
    ASSERT_NEAR(std::atan2(endTangent.y, -endTangent.x), 0.0f, 1e-3f);
    ASSERT_LT(item.curve1.GetCurveLength(), 30.0f);
    if (c.way == kBackwards) {
      item.direction = 2;
      item.start.heading = eng::kPi;
    } else if (c.way == kFirstOfTwo) {
      // Then backing 20 units on along x (the box keeps facing back along it).
      const eng::Vec4 on = LocalSearchMovesP(behind.x + 20.0f, behind.y);
      item.type = SearchItem::kTwoCurves;
      item.mTarget = search->MakeNode(on).index;
      item.curve2.SetThreePoints(behind, LocalSearchMovesP(behind.x + 10.0f, behind.y), on);
    }
    ClearOpen(*search);
    RoutePose end;
    EXPECT_EQ(GetLocalSearchRules().CheckMove(*search, item, end) != 0, c.free);
  }
}

TEST_F(LocalSearchRulesTest, AWalkRoundAnObstacleStopsAfterAllButOneCorner) {
  const int32_t serial = AddObstacle(100, {300, 0, 0}, {100, 100, 100});
  struct Case {
    const char* name;
    int walked;
    bool made;
  };
  const Case cases[] = {{"two corners walked: one more", 2, true}, {"three walked: the walk stops", 3, false}};
  for (const Case& c : cases) {
    auto search = Search(person_, MovesPose(0, 0));
    ECollisionObject* shape = finder_.GetEnvironment().GetShapeBySerial(serial);
    ASSERT_NE(shape, nullptr);
    if (shape == nullptr) continue;
    ASSERT_EQ(shape->GetOutline().GetCount(), 4);
    // A beside corner 0 of the obstacle, walking forwards, aiming through it.
    const eng::Vec3 corner = shape->GetOutline().GetOffsetCorner(0, search->GetCornerOffset(), true);
    SearchNode& a = MakeWalkNode(*search, serial, false, 0, c.walked, corner);
    SearchNode& b = search->MakeNode(LocalSearchMovesP(300, 0));
    const std::size_t before = search->GetNodes().size();
    LocalSearchRules::MakeDetours(*search, Straight(a, b, RoutePose{a.position, 0.0f, 1}, SearchItem::kStraight),
                                  *shape);
    int walks = 0;
    for (const auto& [index, node] : search->GetNodes()) {
      if (node->obstacle == serial && node->cornersWalked == c.walked + 1 && node->corner == 1) ++walks;
    }
    EXPECT_EQ(walks, c.made ? 1 : 0) << c.name;
    if (!c.made) {
      EXPECT_EQ(search->GetNodes().size(), before) << c.name;
    }
  }
}

TEST_F(LocalSearchRulesTest, CornersChosenWithoutATangentWalkForwards) {
  // The move starts inside the obstacle (which is not the stuck one): no corner is a tangent.
  const int32_t serial = AddObstacle(100, {300, 0, 0}, {100, 100, 100});
  auto search = Search(person_, MovesPose(0, 0));
  ECollisionObject* shape = finder_.GetEnvironment().GetShapeBySerial(serial);
  ASSERT_NE(shape, nullptr);
  if (shape == nullptr) return;
  SearchNode& a = search->MakeNode(LocalSearchMovesP(300, 0));
  SearchNode& b = search->MakeNode(LocalSearchMovesP(800, 0));
  LocalSearchRules::MakeDetours(*search, Straight(a, b, RoutePose{a.position, 0.0f, 1}, SearchItem::kStraight),
                                *shape);
  int made = 0;
  for (const auto& [index, node] : search->GetNodes()) {
    if (node->obstacle != serial || node->cornersWalked != 0) continue;
    ++made;
    EXPECT_FALSE(node->walkReverse);
    // Beyond the start as seen from b: on the obstacle's near side.
    EXPECT_LT(node->position.x, 300.0f);
  }
  EXPECT_EQ(made, 2);
}

TEST_F(LocalSearchRulesTest, NoDetourCornerOutsideTheMapBoundary) {
  // The map ends at y = 60; the obstacle's far corners would lie beyond it.
  for (const auto& [x, y] : {std::pair{-2000.0f, -2000.0f}, {2000.0f, -2000.0f}, {2000.0f, 60.0f}, {-2000.0f, 60.0f}})
    scene_->mMapOuterBoundaries.AddPoint(x, y, 0.0f, false);
  const int32_t serial = AddObstacle(100, {300, 0, 0}, {100, 100, 100});
  auto search = Search(person_, MovesPose(0, 0));
  SearchNode& a = search->MakeNode(LocalSearchMovesP(0, 0));
  SearchNode& b = search->MakeNode(LocalSearchMovesP(600, 0));
  RoutePose end;
  EXPECT_EQ(
      GetLocalSearchRules().CheckMove(*search, Straight(a, b, RoutePose{LocalSearchMovesP(0, 0), 0.0f, 1}, SearchItem::kStraight), end),
      0);
  int inside = 0;
  for (const auto& [index, node] : search->GetNodes()) {
    if (node->obstacle != serial) continue;
    EXPECT_LT(node->position.y, 60.0f) << "node " << index;
    ++inside;
  }
  EXPECT_GE(inside, 1);
}

TEST_F(LocalSearchRulesTest, ABoatNeedsMoreCornersInWaterThanOut) {
  const TerrainClass* water = world_.AddClass("water", 0.0f, {{5, 1.0f}, {6, 1.0f}});
  // An L of water: everything below y = 0, and everything right of x = 0.
  world_.AddArea(900, {{-2000, -2000, 0}, {2000, -2000, 0}, {2000, 2000, 0}, {0, 2000, 0}, {0, 0, 0}, {-2000, 0, 0}},
                 100.0f, water);
  ASSERT_NE(finder_.GetEnvironment().AddVirtualObject(900), nullptr);
  EGenericObject* boat = AddMover(70, AK_VEHICLE, {500, -500, 0}, 5);
  struct Case {
    const char* name;
    eng::Vec3 at;
    int32_t flags;
    bool passes;
  };
  const Case cases[] = {
      {"all four corners in water", {500, -500, 0}, 0, true},
      {"three corners in water", {0, 0, 0}, 0, true},
      {"two corners in water", {-500, 0, 0}, 0x200, false},
      {"two corners in water, with detours", {-500, 0, 0}, 0, false},
  };
  for (const Case& c : cases) {
    auto search = Search(boat, MovesPose(500, -500), c.flags);
    ASSERT_EQ(search->GetState(), ERouterSearch::kComputing) << c.name;
    ASSERT_NE(search->GetStartArea(), -1) << c.name;
    SearchNode& a = search->MakeNode(LocalSearchMovesP(500, -500));
    SearchNode& b = search->MakeNode(LocalSearchMovesP(-500, 0));
    ECollisionBox& box = search->GetCollisionBox();
    box.SetPose(ETransform{c.at, eng::Mat3{}}, true);
    CollisionShapeSet shapes;
    finder_.GetEnvironment().CollectCollisionObjects(c.at - eng::Vec3{300, 300, 300}, c.at + eng::Vec3{300, 300, 300},
                                                     shapes, 0);
    const std::size_t before = search->GetNodes().size();
    EXPECT_EQ(LocalSearchRules::CheckStartArea(
                  *search, Straight(a, b, RoutePose{LocalSearchMovesP(500, -500), 0.0f, 1}, SearchItem::kStraight), box,
                  std::vector<ECollisionObject*>(shapes.begin(), shapes.end())),
              c.passes)
        << c.name;
    // A blocked boat gets walk nodes back into the water unless detours are off.
    EXPECT_EQ(search->GetNodes().size() > before, !c.passes && c.flags == 0) << c.name;
  }
}

// ---------------------------------------------------------------------------------------------
// Whole searches with the rules

TEST_F(LocalSearchRulesTest, SearchesGoRoundAWallToTheGoal) {
  AddObstacle(100, {400, 0, 0}, {60, 400, 100});
  struct Case {
    const char* name;
    bool vehicle;
  };
  for (const Case& c : {Case{"a person", false}, Case{"a car", true}}) {
    auto search = Search(c.vehicle ? car_ : person_, MovesPose(0, 0), 0, LocalSearchMovesP(800, 0));
    ASSERT_EQ(Run(*search), ERouterSearch::kSuccess) << c.name;
    ERouterPath path;
    search->GetResult(path);
    ASSERT_GE(path.GetNodeCount(), 3) << c.name;
    const eng::Vec4& last = path.GetNode(path.GetNodeCount() - 1).position;
    EXPECT_NEAR(last.x, 800.0f, 5.0f) << c.name;
    // Every node keeps clear of the wall's face.
    for (int32_t i = 0; i < path.GetNodeCount(); ++i) {
      const eng::Vec4& p = path.GetNode(i).position;
      EXPECT_FALSE(std::fabs(p.x - 400.0f) < 30.0f && std::fabs(p.y) < 200.0f) << c.name << " node " << i;
    }
  }
}

// A car standing across a lane between the west ends of two blocks, tilted so that its front right
// corner comes 3 units short of one block's corner and its back left corner 6 units from the
// other block (the town's west lane): no move leaves that pose. Where its box turns on the spot
// there it turns and drives out along the lane; where it cannot turn the search fails; a car with
// room to leave never turns.
TEST_F(LocalSearchRulesTest, ACarBoxedInAcrossALaneTurnsOnTheSpotOnlyWhereItMust) {
  struct Case {
    const char* name;
    float heading;       // the start's heading, degrees
    float south, north;  // the blocks' faces either side of the car, from its centre line
    int32_t state;       // the search's end
    bool turns;          // whether the route starts turned
  };
  const Case cases[] = {
      // The search's box is 215 x 115; turned 28 degrees further it is at its widest across the
      // lane and still fits.
      {"boxed in, room to turn", 288.43f, -123.46f, 126.54f, ERouterSearch::kSuccess, true},
      // Lying straight across a lane narrower than the box's diagonal: no turn is free.
      {"boxed in, no room to turn", 270.0f, -110.0f, 110.0f, ERouterSearch::kFailed, false},
      {"room to leave", 288.43f, -200.0f, 200.0f, ERouterSearch::kSuccess, false},
  };
  // The blocks are 400 square, their west ends 18.63 east of the car; each case's lane lies
  // 2,000 units from the next one's.
  int32_t id = 100;
  float y = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    y += 2000.0f;
    AddObstacle(++id, {181.37f, y + c.south - 200.0f, 0}, {400, 400, 300});
    AddObstacle(++id, {181.37f, y + c.north + 200.0f, 0}, {400, 400, 300});
    const float heading = c.heading * eng::kPi / 180.0f;
    auto search = Search(car_, MovesPose(0, y, heading), 0, LocalSearchMovesP(800, y));
    ASSERT_EQ(search->GetState(), ERouterSearch::kComputing);
    EXPECT_EQ(Run(*search), c.state);
    if (c.state == ERouterSearch::kFailed) continue;
    ERouterPath path;
    search->GetResult(path);
    ASSERT_GE(path.GetNodeCount(), 2);
    const float first = path.GetNode(0).direction;
    const float off = std::fabs(std::remainder(first - heading, eng::kTwoPi));
    if (c.turns)
      EXPECT_GT(off, 0.3f) << first;
    else
      EXPECT_LT(off, 1.0e-3f) << first;
    const eng::Vec4& last = path.GetNode(path.GetNodeCount() - 1).position;
    EXPECT_NEAR(last.x, 800.0f, 5.0f);
    EXPECT_NEAR(last.y, y, 5.0f);
  }
}

// Four blocks round a crossing of two lanes 280 wide (the south-west block's corner at the
// origin): a car driving along one lane turns into the other round the corner it passes, on an
// arc that starts before the corner and ends lying along the next lane (1,063 long), instead of
// driving on into the crossing's middle, the corner node, and turning from there (1,141). Both
// ways: a left turn from the south lane into the west lane, a right turn from the west lane into
// the south lane.
TEST_F(LocalSearchRulesTest, ACarTurnsFromOneLaneIntoTheNextRoundTheCornerItPasses) {
  AddCrossingBlocks();
  struct Case {
    const char* name;
    eng::Vec3 from;
    float heading;
    eng::Vec3 to;
    float along;  // the heading along the lane turned into
  };
  const Case cases[] = {
      {"left, north into the west lane", {140, -450, 0}, eng::kPi / 2.0f, {-400, 140, 0}, eng::kPi},
      {"right, east into the south lane", {-450, 140, 0}, 0.0f, {140, -400, 0}, eng::kPi * 1.5f},
  };
  for (const Case& c : cases) {
    auto search = Search(car_, MovesPose(c.from.x, c.from.y, c.heading), 0, LocalSearchMovesP(c.to.x, c.to.y));
    ASSERT_EQ(Run(*search), ERouterSearch::kSuccess) << c.name;
    ERouterPath path;
    search->GetResult(path);
    ASSERT_GE(path.GetNodeCount(), 3) << c.name;
    // Forwards all the way, shorter than through the crossing's middle, and a node lying along
    // the lane turned into.
    bool along = false;
    for (int32_t i = 1; i < path.GetNodeCount(); ++i) {
      const ERouterPathNode& node = path.GetNode(i);
      EXPECT_EQ(node.moveFlags & 2, 0) << c.name << " node " << i;
      along = along || localsearch::Fold(node.direction - c.along) < 0.05f;
    }
    EXPECT_TRUE(along) << c.name;
    EXPECT_LT(path.GetLength(), 1100.0f) << c.name;
    const eng::Vec4& last = path.GetNode(path.GetNodeCount() - 1).position;
    EXPECT_NEAR(last.x, c.to.x, 5.0f) << c.name;
    EXPECT_NEAR(last.y, c.to.y, 5.0f) << c.name;
  }
}

// The same crossing, with the goal in the lane turned into 72 from the corner's block, nearer to
// it than the corner node's offset line (128 out), and just past the corner: the car fits there
// only lying along the lane. The turn round the corner also ends on the goal's own line, so the car
// drives straight on into the goal (668 and 708 long); from the end of the turn onto the offset
// line no curve shifts it across in the room left, and the search ended short of the goal. Both
// turning ways.
TEST_F(LocalSearchRulesTest, ACarTurningIntoALaneEndsOnTheLineOfAGoalNearTheBlock) {
  AddCrossingBlocks();
  struct Case {
    const char* name;
    eng::Vec3 from;
    float heading;
    eng::Vec3 to;
    float along;      // the heading along the lane turned into
    float maxLength;  // the corner's arc and two straights, with some slack
  };
  const Case cases[] = {
      {"left, north into the west lane", {140, -450, 0}, eng::kPi / 2.0f, {-60, 72, 0}, eng::kPi, 750.0f},
      {"right, east into the south lane", {-450, 140, 0}, 0.0f, {72, -100, 0}, eng::kPi * 1.5f, 750.0f},
  };
  for (const Case& c : cases) {
    auto search = Search(car_, MovesPose(c.from.x, c.from.y, c.heading), 0, LocalSearchMovesP(c.to.x, c.to.y));
    const int32_t state = Run(*search);
    EXPECT_EQ(state, ERouterSearch::kSuccess) << c.name;
    if (state != ERouterSearch::kSuccess) continue;
    ERouterPath path;
    search->GetResult(path);
    ASSERT_GE(path.GetNodeCount(), 3) << c.name;
    for (int32_t i = 1; i < path.GetNodeCount(); ++i)
      EXPECT_EQ(path.GetNode(i).moveFlags & 2, 0) << c.name << " node " << i;
    // The last two nodes lie along the lane, on the goal's line.
    const int32_t last = path.GetNodeCount() - 1;
    for (const int32_t i : {last - 1, last}) {
      const ERouterPathNode& node = path.GetNode(i);
      EXPECT_LT(localsearch::Fold(node.direction - c.along), 0.05f) << c.name << " node " << i;
      const float across = std::fabs(c.along - eng::kPi) < 0.1f ? node.position.y - c.to.y : node.position.x - c.to.x;
      EXPECT_NEAR(across, 0.0f, 2.0f) << c.name << " node " << i;
    }
    EXPECT_LT(path.GetLength(), c.maxLength) << c.name;
    EXPECT_NEAR(path.GetNode(last).position.x, c.to.x, 5.0f) << c.name;
    EXPECT_NEAR(path.GetNode(last).position.y, c.to.y, 5.0f) << c.name;
  }
}

}  // namespace

namespace {

// The checks move the search's box without working out its bounds at each point; the record of a
// computing search (the saved form) still holds them worked out for the box where it stands.
TEST_F(LocalSearchRulesTest, AComputingSearchsRecordHoldsItsBoxBoundsWorkedOut) {
  AddObstacle(100, {400, 0, 0}, {60, 400, 100});
  auto search = Search(car_, MovesPose(0, 0), 0, LocalSearchMovesP(800, 0));
  const eng::Vec3 startCentre = search->GetCollisionBox().GetBox().GetCentre();
  search->Compute(0.0);  // one item checked: the straight move into the wall
  ASSERT_EQ(search->GetState(), ERouterSearch::kComputing);
  ASSERT_EQ(search->GetCycles(), 1);
  ASSERT_NE(search->GetCollisionBox().GetBox().GetCentre(), startCentre);
  const LocalSearchRecord record = search->MakeRecord();
  OrientedBox worked = record.box.GetBox();
  worked.UpdateBounds();
  EXPECT_TRUE(record.box.GetBox().AreBoundsValid());
  EXPECT_EQ(record.box.GetBox().GetBoundsMin(), worked.GetBoundsMin());
  EXPECT_EQ(record.box.GetBox().GetBoundsMax(), worked.GetBoundsMax());
}

TEST_F(LocalSearchRulesTest, ACarEndsWithinItsBoundWhenTheGoalIsWalledIn) {
  // A closed square of walls round the goal at (1500, 0), inner faces 280 from it, and a row of
  // pillars before it: the car gets near the walls, then circles them without coming nearer.
  AddObstacle(100, {1500, 300, 0}, {640, 40, 100});
  AddObstacle(101, {1500, -300, 0}, {640, 40, 100});
  AddObstacle(102, {1200, 0, 0}, {40, 640, 100});
  AddObstacle(103, {1800, 0, 0}, {40, 640, 100});
  int32_t id = 110;
  for (int i = -4; i <= 4; ++i) AddObstacle(++id, {700, 250.0f * static_cast<float>(i), 0}, {60, 60, 100});
  // 200 cycles plus 4 for each of the 18 whole 80-unit cells of the 1,500 to the goal.
  const int32_t budget = ERouterLocalSearch::kStallCycles + 18 * ERouterLocalSearch::kStallCyclesPerCell;
  auto search = Search(car_, MovesPose(0, 0), 0, LocalSearchMovesP(1500, 0));
  ASSERT_EQ(Run(*search), ERouterSearch::kSuccessWithLimit);
  // It ended on the bound, not on the cycle, queue or node limits.
  EXPECT_EQ(search->GetLongestStall(), budget + 1);
  EXPECT_LT(search->GetCycles(), 3500);
  EXPECT_LT(search->GetLargestQueue(), 5000);
  EXPECT_LT(search->GetLargestNodeCount(), 5000);
  EXPECT_TRUE(search->GetOpenList().Empty());
  EXPECT_TRUE(search->GetNodes().empty());
  // The route leads to the best point found, outside the walls.
  ERouterPath path;
  ASSERT_EQ(search->GetResult(path), ERouterSearch::kSuccessWithLimit);
  ASSERT_GE(path.GetNodeCount(), 2);
  const eng::Vec4& last = path.GetNode(path.GetNodeCount() - 1).position;
  EXPECT_TRUE(std::fabs(last.x - 1500.0f) > 320.0f || std::fabs(last.y) > 320.0f) << last.x << ", " << last.y;
  EXPECT_NEAR(std::hypot(last.x - 1500.0f, last.y), search->GetBestDistance(), 1.0f);
  EXPECT_LT(search->GetBestDistance(), 1500.0f);
}

// The near-test of a curve skips the curve and its segments by their bounds; its answers must be
// those of the plain walk over every segment of the flattened curve (the start and a point per 20
// units, heights 0), also at the walk's own nearest distance and a hundredth either side of it.
TEST(LocalSearchCurveNear, TheBoundsAnswerAsTheWalkOverEverySegment) {
  auto flatten = [](const ECurve& curve) {
    std::vector<eng::Vec3> points;
    const int n = 1 + static_cast<int>(std::floor(curve.GetCurveLength() / 20.0f));
    eng::Vec3 first{curve.GetPoint(0).x, curve.GetPoint(0).y, 0.0f};
    points.push_back(first);
    for (int i = 1; i <= n; ++i) {
      const eng::Vec4 p = curve.Evaluate(static_cast<float>(i) / static_cast<float>(n));
      points.push_back({p.x, p.y, 0.0f});
    }
    return points;
  };
  // The smallest distance the walk measures from the point.
  auto nearest = [](const std::vector<eng::Vec3>& points, const eng::Vec3& point) {
    const eng::Vec3 q{point.x, point.y, 0.0f};
    float best = 1.0e30f;
    for (size_t i = 1; i < points.size(); ++i) {
      const eng::Vec3& previous = points[i - 1];
      const eng::Vec3 d = points[i] - previous;
      const float dd = d.x * d.x + d.y * d.y;
      float t = dd > 0.0f ? ((q.x - previous.x) * d.x + (q.y - previous.y) * d.y) / dd : 0.0f;
      t = std::clamp(t, 0.0f, 1.0f);
      best = std::min(best, (previous + d * t - q).Length());
    }
    return best;
  };
  const auto p = [](float x, float y) { return eng::Vec4{x, y, 0.0f, 1.0f}; };
  std::mt19937 random(211);
  std::uniform_real_distribution<float> place(-600.0f, 600.0f);
  int nearCount = 0, farCount = 0;
  for (int c = 0; c < 40; ++c) {
    ECurve curve;
    const eng::Vec4 q[5] = {p(place(random), place(random)), p(place(random), place(random)),
                            p(place(random), place(random)), p(place(random), place(random)),
                            p(place(random), place(random))};
    if (c % 3 == 0) curve.SetThreePoints(q[0], q[1], q[2]);
    if (c % 3 == 1) curve.SetFourPoints(q[0], q[1], q[2], q[3]);
    if (c % 3 == 2) curve.SetFivePoints(q[0], q[1], q[2], q[3], q[4]);
    const std::vector<eng::Vec3> points = flatten(curve);
    for (int k = 0; k < 25; ++k) {
      const eng::Vec3 point{place(random) * 2.0f, place(random) * 2.0f, 55.0f};
      const float at = nearest(points, point);
      for (const float distance : {at - 0.01f, at, at + 0.01f, at * 0.5f, at * 2.0f, 0.0f, 20.0f, 400.0f}) {
        const bool plain = at <= distance;
        EXPECT_EQ(LocalSearchRules::CurvePassesNear(curve, point, distance), plain)
            << "curve " << c << ", point (" << point.x << ", " << point.y << "), distance " << distance;
        (plain ? nearCount : farCount) += 1;
      }
    }
  }
  // Both answers were asked often.
  EXPECT_GT(nearCount, 1000);
  EXPECT_GT(farCount, 1000);
}

}  // namespace
