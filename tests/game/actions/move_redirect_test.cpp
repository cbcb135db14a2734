// The move action along straight lines and map lanes (collision modes, speed, waiting, arrival,
// indicators, the mission's collision answers, Replan on one floor and across houses, the escape
// car's ramming, the record) and the traffic redirect
// actions (the officer's zone, which vehicles are sent back, the lane check and the hand-over),
// over the movement fixture's scene, clock and scripted route finder.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "net/netarchive.h"
#include "game/actions/find_path.h"
#include "game/actions/action_registry.h"
#include "game/actions/action_route.h"
#include "game/actions/move_action.h"
#include "game/actions/redirect_actions.h"
#include "game/actions/small_actions.h"
#include "game/actors/path.h"
#include "game/actors/trigger.h"
#include "engine/render/model_entity.h"
#include "game/objects/house_prototype.h"
#include "game/objects/open_house.h"
#include "game/objects/prototype_child.h"
#include "game/persons/role_gangster.h"
#include "game/vehicles/function_getaway.h"
#include "tests/game/actions/movement_test_support.h"
#include "tests/vehicles/vehicle_world.h"

namespace {

using movementtest::Mover;

// The movement route finder that also reports the objects a unit would hit.
class BlockingRouteFinder : public movementtest::ScriptedRouteFinder {
 public:
  void CollectCollisions(const EGenericObject* object, const eng::Vec3& position, const eng::Mat3& rotation,
                         std::vector<EGenericObject*>& out) const override {
    (void)rotation;
    ++queries;
    if (blocker == nullptr || object == blocker) return;
    if (std::fabs(position.x - blocker->mPosition.x) < reach && std::fabs(position.y - blocker->mPosition.y) < reach)
      out.push_back(blocker);
  }
  EGenericObject* blocker = nullptr;
  float reach = 60.0f;
  mutable int queries = 0;
};

// Answers the move collision hook as the test sets it.
class CollisionMission : public actiontest::TestMission {
 public:
  int32_t OnMoveCollision(EGenericObject* owner, EGenericObject* other, int32_t step) override {
    (void)owner;
    (void)other;
    steps.push_back(step);
    return answer;
  }
  bool MayRedirect(EGenericObject* officer, EGenericObject* vehicle) override {
    (void)officer;
    (void)vehicle;
    return mayRedirect;
  }
  int32_t answer = 0;
  bool mayRedirect = true;
  std::vector<int32_t> steps;
};

// A mover whose brake lights the test can read.
class RedirectCar : public Mover {
 public:
  RedirectCar() : Mover(AK_VEHICLE) {}
  void SetBrakeLights(bool on) override { brake = on; }
  bool brake = false;
};

class MoveTest : public movementtest::MovementFixture {
 protected:
  void SetUp() override {
    MovementFixture::SetUp();
    EPath::RegisterClass();
    Trigger::RegisterClass();
    SetSceneRouteFinder(&blocking_);
    session_.mission = &collisions_;
  }
  void TearDown() override {
    MovementFixture::TearDown();
    SetSceneRouteFinder(nullptr);
  }
  RedirectCar* AddCar(eng::Vec3 position = {0.0f, 0.0f, 0.0f}, float speed = 10.0f) {
    auto* car = new RedirectCar();
    car->mPosition = position;
    car->mSpeed = speed;
    // A car's box, by which zones find it.
    car->SetBox(position - eng::Vec3{100.0f, 50.0f, 0.0f}, position + eng::Vec3{100.0f, 50.0f, 100.0f});
    EXPECT_NE(Add(car), nullptr);
    scene_->mGrid.AddObject(car);
    return car;
  }
  Mover* AddObstacle(eng::Vec3 position) {
    Mover* obstacle = AddMover(AK_OBJECT, position);
    blocking_.blocker = obstacle;
    return obstacle;
  }
  EPath* AddPath(const std::vector<eng::Vec3>& points, float speed = 10.0f) {
    auto* path = new EPath();
    Polygon line;
    for (const eng::Vec3& p : points) line.AddPoint(p.x, p.y, p.z, false);
    path->SetPoints(line);
    path->SetType(EPath::kForward);
    path->mSpeed = speed;
    path->mSpawnPath = true;
    path->mCollisionMode = EPath::kIgnore;
    return static_cast<EPath*>(Add(path));
  }
  static EActionMove* Move(EGenericObject& unit) { return dynamic_cast<EActionMove*>(unit.GetCurrentAction()); }

  BlockingRouteFinder blocking_;
  CollisionMission collisions_;
};

// --- Collision modes ---

TEST_F(MoveTest, CollisionModeMinusOneDependsOnTheOwnersKind) {
  const struct {
    uint32_t kind;
    uint32_t mode;
  } cases[] = {{AK_VEHICLE, EActionMove::kStop}, {AK_PERSON, EActionMove::kUseRouteFinder},
               {AK_OBJECT, EActionMove::kIgnore}};
  for (const auto& c : cases) {
    Mover* unit = AddMover(c.kind);
    EActionMove* move = unit->PushAction<EActionMove>(APM_APPEND, eng::Vec3{500.0f, 0.0f, 0.0f});
    ASSERT_NE(move, nullptr);
    if (move != nullptr) {
      EXPECT_EQ(move->GetCollisionMode(), c.mode) << c.kind;
      EXPECT_EQ(move->GetArrivalMode(), 0u);
      EXPECT_EQ(move->GetPathId(), -1);
    }
  }
}

TEST_F(MoveTest, IgnoreRunsNoCollisionQueryAndNoTerrainFactor) {
  Mover* person = AddMover(AK_PERSON);
  person->mSpeed = 4.0f;
  router_.speedFactor = 0.5f;
  blocking_.speedFactor = 0.5f;
  AddObstacle({100.0f, 0.0f, 0.0f});
  ASSERT_NE(person->PushAction<EActionMove>(APM_APPEND, 1000.0f, 0.0f, 0.0f, EActionMove::kIgnore, 0u), nullptr);
  for (int k = 0; k < 5; ++k) person->GetActionList().Update();
  EXPECT_EQ(blocking_.queries, 0);
  EActionMove* move = Move(*person);
  ASSERT_NE(move, nullptr);
  if (move != nullptr) {
    EXPECT_FLOAT_EQ(move->GetCurrentSpeed(), 4.0f);
    EXPECT_FLOAT_EQ(move->GetDistance(), 5 * 2.5f * 4.0f);
  }
  // With collisions checked the factor halves the speed.
  Mover* other = AddMover(AK_PERSON, {0.0f, 5000.0f, 0.0f});
  other->mSpeed = 4.0f;
  ASSERT_NE(other->PushAction<EActionMove>(APM_APPEND, 1000.0f, 5000.0f, 0.0f, EActionMove::kStop, 0u), nullptr);
  other->GetActionList().Update();
  EXPECT_GT(blocking_.queries, 0);
  EActionMove* checked = Move(*other);
  ASSERT_NE(checked, nullptr);
  if (checked != nullptr) {
    EXPECT_FLOAT_EQ(checked->GetCurrentSpeed(), 2.0f);
  }
}

// --- Speed, waiting and arrival ---

TEST_F(MoveTest, SinglePlayerVehiclesAccelerateOthersStartAtFullSpeed) {
  const struct {
    uint32_t kind;
    bool multiplayer;
    float afterOne, afterTwo;
  } cases[] = {{AK_VEHICLE, false, 0.5f, 1.0f}, {AK_VEHICLE, true, 10.0f, 10.0f}, {AK_PERSON, false, 10.0f, 10.0f}};
  for (const auto& c : cases) {
    session_.hostingPeers = c.multiplayer;
    Mover* unit = AddMover(c.kind, {0.0f, 0.0f, 0.0f});
    unit->mSpeed = 10.0f;
    ASSERT_NE(unit->PushAction<EActionMove>(APM_APPEND, 3000.0f, 0.0f, 0.0f, EActionMove::kIgnore, 0u), nullptr);
    unit->GetActionList().Update();
    EActionMove* move = Move(*unit);
    ASSERT_NE(move, nullptr);
    if (move != nullptr) {
      EXPECT_FLOAT_EQ(move->GetCurrentSpeed(), c.afterOne) << c.kind << " " << c.multiplayer;
      unit->GetActionList().Update();
      EXPECT_FLOAT_EQ(move->GetCurrentSpeed(), c.afterTwo) << c.kind << " " << c.multiplayer;
    }
    unit->ClearActions();
  }
}

TEST_F(MoveTest, ABlockedVehicleInStopModeBrakesWaitsAndGoesOnAfterFreeWay) {
  RedirectCar* car = AddCar();
  Mover* obstacle = AddObstacle({60.0f, 0.0f, 0.0f});
  ASSERT_NE(car->PushAction<EActionMove>(APM_APPEND, eng::Vec3{3000.0f, 0.0f, 0.0f}), nullptr);
  EActionMove* move = Move(*car);
  ASSERT_NE(move, nullptr);
  if (move == nullptr) return;
  for (int k = 0; k < 3; ++k) car->GetActionList().Update();
  EXPECT_TRUE(move->IsWaiting());
  EXPECT_TRUE(car->brake);
  const float stoppedAt = car->mPosition.x;
  // The way clears: the car stands 0.6 s more, then starts from speed 0.
  blocking_.blocker = nullptr;
  (void)obstacle;
  for (int k = 0; k < 11; ++k) car->GetActionList().Update();
  EXPECT_TRUE(move->IsWaiting());
  EXPECT_FLOAT_EQ(car->mPosition.x, stoppedAt);
  int ticks = 0;
  while (move->IsWaiting() && ticks < 3) {
    car->GetActionList().Update();
    ++ticks;
  }
  EXPECT_FALSE(move->IsWaiting());
  EXPECT_FALSE(car->brake);
  // The speed restarted from 0 in the tick the wait ended; the car moves in the next one.
  EXPECT_FLOAT_EQ(move->GetCurrentSpeed(), 10.0f * 0.05f);
  EXPECT_FLOAT_EQ(car->mPosition.x, stoppedAt);
  car->GetActionList().Update();
  EXPECT_FLOAT_EQ(move->GetCurrentSpeed(), 2.0f * 10.0f * 0.05f);
  EXPECT_GT(car->mPosition.x, stoppedAt);
}

TEST_F(MoveTest, AWalkerWaitsForAPersonOnTheMoveButGoesRoundOneStandingIdle) {
  for (const bool busy : {true, false}) {
    Mover* walker = AddMover(AK_PERSON);
    walker->mSpeed = 10.0f;
    Mover* other = AddMover(AK_PERSON, {60.0f, 0.0f, 0.0f});
    blocking_.blocker = other;
    if (busy) {
      ASSERT_NE(other->PushAction<EActionWait>(APM_APPEND, 1000.0f), nullptr);
    }
    ASSERT_NE(walker->PushAction<EActionMove>(APM_APPEND, 3000.0f, 0.0f, 0.0f, EActionMove::kUseRouteFinder, 0u),
              nullptr);
    EActionMove* move = Move(*walker);
    ASSERT_NE(move, nullptr);
    for (int k = 0; k < 3; ++k) walker->GetActionList().Update();
    if (busy) {
      // The other is busy and will move on: the way clears by itself.
      EXPECT_EQ(Move(*walker), move);
      EXPECT_TRUE(move->IsWaiting());
    } else {
      // An idle person stays where he stands: the walker hands its way to a searched route
      // round him instead of waiting as long as he stands there.
      EXPECT_NE(Move(*walker), move) << "the walker waits for a person who is not going anywhere";
    }
    walker->GetActionList().Clear();
    other->GetActionList().Clear();
    blocking_.blocker = nullptr;
  }
}

TEST_F(MoveTest, AStraightMoveEndsInTheTickItsDistanceReachesTheLength) {
  Mover* person = AddMover(AK_PERSON);
  person->mSpeed = 10.0f;
  ASSERT_NE(person->PushAction<EActionMove>(APM_APPEND, 1000.0f, 0.0f, 0.0f, EActionMove::kIgnore, 0u), nullptr);
  EActionMove* move = Move(*person);
  ASSERT_NE(move, nullptr);
  if (move == nullptr) return;
  person->GetActionList().Update();
  const float length = move->GetRoute().GetLength();
  EXPECT_NEAR(length, 1000.0f, 5.0f);
  const int expected = static_cast<int>(std::ceil(length / 25.0f));
  const int steps = 1 + RunUntilIdle(*person, 1000);
  EXPECT_EQ(steps, expected);
  EXPECT_NEAR(person->mPosition.x, 1000.0f, 1.0f);
}

TEST_F(MoveTest, IndicatorsComeOnBeforeASharpTurnAndGoOffAfterIt) {
  EPath* path = AddPath({{0, 0, 0}, {6000, 0, 0}, {6000, 6000, 0}}, 40.0f);
  RedirectCar* car = AddCar();
  ASSERT_TRUE(car->SetPath(path, true, 40.0f, false));
  const Polygon* lane = path->GetLane(true);
  ASSERT_NE(lane, nullptr);
  if (lane == nullptr) return;
  car->mPosition = lane->GetPoint(0)->Position();
  EActionMove* move = EActionMove::PushActionMoveAlongPath(*car, APM_APPEND, path, true);
  ASSERT_NE(move, nullptr);
  if (move == nullptr) return;
  float onAt = -1.0f, offAt = -1.0f;
  uint32_t side = 0;
  ERouterPath route;
  for (int k = 0; k < 400 && !car->GetActionList().IsEmpty(); ++k) {
    car->GetActionList().Update();
    if (car->GetActionList().IsEmpty()) break;
    if (k == 0) route.Assign(move->GetRoute());
    if (onAt < 0.0f && move->GetIndicatorSide() != 0) {
      onAt = move->GetDistance();
      side = move->GetIndicatorSide();
    }
    if (onAt >= 0.0f && offAt < 0.0f && move->GetIndicatorSide() == 0) offAt = move->GetDistance();
  }
  ASSERT_GE(onAt, 0.0f);
  ASSERT_GE(offAt, 0.0f);
  EXPECT_EQ(side, 1u);  // a left turn
  // The turn lies some 1500 ahead when they come on, and they go off past it.
  EXPECT_GT(std::fabs(route.GetDirectionAt(onAt + 1500.0f) - route.GetDirectionAt(onAt)), 0.78f);
  EXPECT_LT(std::fabs(route.GetDirectionAt(onAt + 1300.0f) - route.GetDirectionAt(onAt - 200.0f)), 0.79f);
  // They go off in the first tick more than 500 past the last point with the turn still ahead
  // (a tick here is 100).
  const auto turnAhead = [&](float d) {
    return std::fabs(route.GetDirectionAt(d + 1500.0f) - route.GetDirectionAt(d)) > 0.7853982f;
  };
  EXPECT_TRUE(turnAhead(offAt - 600.0f));
  EXPECT_FALSE(turnAhead(offAt - 490.0f));
  EXPECT_NEAR(route.GetDirectionAt(offAt), 1.5707964f, 0.05f);
}

// --- The mission's answers ---

TEST_F(MoveTest, TheMissionsCollisionAnswerSteersTheMove) {
  const struct {
    int32_t answer;
    bool moved;
    bool running;
    bool listKept;  // a failure clears the rest of the list
    bool waiting;
  } cases[] = {{0, false, true, true, true},  {1, true, true, true, false},   {2, false, false, true, false},
               {3, true, false, true, false}, {4, false, false, false, false}, {5, true, false, false, false},
               {9, true, true, true, false}};
  for (const auto& c : cases) {
    collisions_.answer = c.answer;
    collisions_.steps.clear();
    RedirectCar* car = AddCar({0.0f, 1000.0f * static_cast<float>(c.answer), 0.0f});
    AddObstacle({40.0f, car->mPosition.y, 0.0f});
    EActionMove* move = car->PushAction<EActionMove>(APM_APPEND, eng::Vec3{3000.0f, car->mPosition.y, 0.0f});
    ASSERT_NE(move, nullptr);
    Push(*car, "after");
    car->GetActionList().Update();
    EXPECT_EQ(collisions_.steps, std::vector<int32_t>{0}) << c.answer;
    EXPECT_EQ(car->mPosition.x > 0.0f, c.moved) << c.answer;
    EXPECT_EQ(car->IsCurrentAction("EActionMove"), c.running) << c.answer;
    EXPECT_EQ(car->HasAction("ETestAction"), c.listKept) << c.answer;
    if (c.running && move != nullptr) {
      EXPECT_EQ(move->IsWaiting(), c.waiting) << c.answer;
    }
    car->ClearActions();
  }
}

TEST_F(MoveTest, UseRouteFinderReplansOnTheSameFloorAroundAStaticObstacle) {
  Mover* person = AddMover(AK_PERSON);
  person->mSpeed = 4.0f;
  AddObstacle({30.0f, 0.0f, 0.0f});
  ASSERT_NE(person->PushAction<EActionMove>(APM_APPEND, eng::Vec3{3000.0f, 0.0f, 0.0f}), nullptr);
  Push(*person, "after");
  person->GetActionList().Update();
  // The move ended; a searched route to the rest of the way runs next, then the rest.
  EXPECT_EQ(Labels(person->GetActionList()), (std::vector<std::string>{"EActionFindPath", "after"}));
  EXPECT_EQ(person->mPosition.x, 0.0f);
}

// --- Replan across houses ---

// Vertical traces hit the open house whose x range holds the traced point.
class HouseFloors : public SceneWorld {
 public:
  bool TraceEntity(const eng::Vec3& start, const eng::Vec3& end, int filter, EntityHit& hit) override {
    (void)end;
    (void)filter;
    for (const Floor& floor : floors) {
      if (start.x >= floor.x0 && start.x < floor.x1) {
        hit.entity = floor.entity;
        return true;
      }
    }
    return false;
  }
  struct Floor {
    float x0, x1;
    const eng::Entity* entity;
  };
  std::vector<Floor> floors;
};

// Stand-ins for the house entry and exit actions, whose classes this program does not have: they
// take the house they are pushed with and keep it.
template <const char* const& Name>
class HouseStep : public EActionClass<HouseStep<Name>> {
 public:
  static constexpr const char* kClassName = Name;
  bool InitRouteStep(EGenericObject* owner, const EActionRouteArgs& args) override {
    house = args.object;
    return this->SetOwner(owner) && args.form == EActionRouteArgs::kHouse && args.object != nullptr;
  }
  EActionResult Update() override { return AR_RUNNING; }
  EGenericObject* GetRouteHouse() const override { return dynamic_cast<EGenericObject*>(house); }
  Actor* house = nullptr;
};
inline constexpr const char* kEnterHouseName = "EActionEnterHouse";
inline constexpr const char* kLeaveHouseName = "EActionLeaveHouse";
using EnterHouseStep = HouseStep<kEnterHouseName>;
using LeaveHouseStep = HouseStep<kLeaveHouseName>;

// A person that stands inside the open house the test gives it.
class Resident : public Mover {
 public:
  Resident() : Mover(AK_PERSON) {}
  EGenericObject* GetOpenHouse() const override { return house; }
  EGenericObject* house = nullptr;
};

class ReplanHouseTest : public MoveTest {
 protected:
  void SetUp() override {
    MoveTest::SetUp();
    EOpenHouse::RegisterClass();
    static const EActionRegistrar<EnterHouseStep> enter;
    static const EActionRegistrar<LeaveHouseStep> leave;
    SetSceneWorld(&floors_);
    doorPart_ = std::make_unique<Prototype>(Prototype::PT_OBJECT_6, "mod:Prototypes/OpenHouses/door.zqp");
  }
  void TearDown() override {
    MoveTest::TearDown();
    SetSceneWorld(nullptr);
  }
  // An open house over [x0, x1) whose ground-level entrance door stands 100 east of its centre.
  EOpenHouse* AddHouse(float x0, float x1) {
    auto prototype = std::make_unique<HousePrototype>(BLWString(u"OpenHouses"), BLWString(u"Shop"),
                                                      BLWString(u"mod:Prototypes/OpenHouses/shop.zqp"));
    EPrototypeDoor* door = prototype->AddDoor(doorPart_.get());
    door->mEntrance = true;
    door->mPosition = {100.0f, 0.0f, 0.0f, 1.0f};
    auto* house = static_cast<EOpenHouse*>(Add(new EOpenHouse(prototype.get())));
    house->mPosition = {(x0 + x1) * 0.5f, 0.0f, 0.0f};
    entities_.push_back(std::make_unique<eng::ModelEntity>());
    house->mEntity = entities_.back().get();
    floors_.floors.push_back({x0, x1, house->mEntity});
    houses_.push_back(std::move(prototype));
    return house;
  }
  // A person at the origin walking east along a map path (Use RF) with points every 1000 up to
  // x = 3000, who runs into an obstacle at once, with one more action queued after the move.
  // The lane runs 200 to the side; Replan considers its nodes from x = 800 on (beyond the
  // look-ahead), and the first of them decides whether the way changes floor.
  Resident* WalkIntoObstacle(EGenericObject* inside) {
    auto* person = static_cast<Resident*>(Add(new Resident()));
    person->house = inside;
    person->mPosition = {0.0f, 0.0f, 0.0f};
    person->mSpeed = 4.0f;
    AddObstacle({30.0f, 0.0f, 0.0f});
    EPath* path = AddPath({{0, 0, 0}, {1000, 0, 0}, {2000, 0, 0}, {3000, 0, 0}});
    path->mCollisionMode = EPath::kUseRouteFinder;
    EXPECT_NE(EActionMove::PushActionMoveAlongPath(*person, APM_APPEND, path, true), nullptr);
    Push(*person, "after");
    person->GetActionList().Update();
    return person;
  }

  HouseFloors floors_;
  std::unique_ptr<Prototype> doorPart_;
  std::vector<std::unique_ptr<HousePrototype>> houses_;
  // Outlive the scene, which takes them out when the houses leave it.
  std::vector<std::unique_ptr<eng::ModelEntity>> entities_;
};

TEST_F(ReplanHouseTest, TheWayIntoAHouseWalksToItsEntranceEntersAndFollowsThePoints) {
  EOpenHouse* house = AddHouse(500.0f, 4000.0f);
  Resident* person = WalkIntoObstacle(nullptr);
  EXPECT_EQ(Labels(person->GetActionList()),
            (std::vector<std::string>{"EActionFindPath", "EActionEnterHouse", "EActionFindPath", "after"}));
  EXPECT_EQ(person->mPosition.x, 0.0f);
  // The entering step of the program's own class, when it is linked, wins over the test's.
  const EAction* enter = person->GetActionList().GetAt(1);
  ASSERT_NE(enter, nullptr);
  if (enter != nullptr) {
    EXPECT_EQ(enter->GetRouteHouse(), house);
  }
}

TEST_F(ReplanHouseTest, TheWayOutOfAHouseWalksToItsEntranceLeavesAndFollowsThePoints) {
  // Out onto the open ground, and out of one house into another.
  const struct {
    const char* name;
    bool intoAnother;
    std::vector<std::string> order;
  } cases[] = {
      {"onto the ground", false, {"EActionFindPath", "EActionLeaveHouse", "EActionFindPath", "after"}},
      {"into another house", true,
       {"EActionFindPath", "EActionLeaveHouse", "EActionEnterHouse", "EActionFindPath", "after"}},
  };
  EOpenHouse* own = AddHouse(-1000.0f, 500.0f);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.intoAnother) AddHouse(500.0f, 4000.0f);
    Resident* person = WalkIntoObstacle(own);
    EXPECT_EQ(Labels(person->GetActionList()), c.order);
    const EAction* leave = person->GetActionList().GetAt(1);
    ASSERT_NE(leave, nullptr);
    if (leave != nullptr) {
      EXPECT_EQ(leave->GetRouteHouse(), own);
    }
    person->ClearActions();
  }
}

TEST_F(MoveTest, TheRecordKeepsTheMoveAndAMissingPathResolvesToNone) {
  EPath* path = AddPath({{0, 0, 0}, {3000, 0, 0}});
  RedirectCar* car = AddCar();
  ASSERT_TRUE(car->SetPath(path, true, 10.0f, false));
  EActionMove* move = EActionMove::PushActionMoveAlongPath(*car, APM_APPEND, path, true);
  ASSERT_NE(move, nullptr);
  if (move == nullptr) return;
  for (int k = 0; k < 4; ++k) car->GetActionList().Update();
  BLNetArchive out;
  ASSERT_TRUE(move->SerializeTo(out));
  {
    EActionMove loaded;
    BLNetArchive in(out.GetStream());
    ASSERT_TRUE(loaded.SerializeFrom(in));
    EXPECT_EQ(loaded.GetPathId(), path->GetId());
    EXPECT_FLOAT_EQ(loaded.GetDistance(), move->GetDistance());
    EXPECT_FLOAT_EQ(loaded.GetCurrentSpeed(), move->GetCurrentSpeed());
    EXPECT_FLOAT_EQ(loaded.GetRoute().GetLength(), move->GetRoute().GetLength());
    EXPECT_FALSE(loaded.NeedsPlan());
  }
  // A path move whose path is gone fails when it plans.
  scene_->RemoveActor(path);
  car->mPath = nullptr;
  RedirectCar* other = AddCar({0.0f, 3000.0f, 0.0f});
  EActionMove orphan;
  BLNetArchive again(out.GetStream());
  ASSERT_TRUE(orphan.SerializeFrom(again));
  EXPECT_EQ(orphan.GetPathId() >= 0 ? scene_->FindPath(orphan.GetPathId()) : nullptr, nullptr);
  (void)other;
}

// --- Redirect ---

class RedirectTest : public MoveTest {
 protected:
  void SetUp() override {
    MoveTest::SetUp();
    road_ = AddPath({{-6000, 0, 0}, {6000, 0, 0}}, 10.0f);
    officer_ = AddMover(AK_PERSON, {0.0f, 0.0f, 0.0f});
  }
  // A path-driven car at x on the road, heading by `heading`.
  RedirectCar* AddTraffic(float x, float heading) {
    RedirectCar* car = AddCar({x, 0.0f, 0.0f});
    car->mRotation = eng::RotationZ(heading);
    EXPECT_TRUE(car->SetPath(road_, true, 10.0f, false));
    return car;
  }
  EActionRedirect* Start() {
    EActionRedirect* redirect = officer_->PushAction<EActionRedirect>(APM_APPEND);
    EXPECT_NE(redirect, nullptr);
    officer_->GetActionList().Update();
    return redirect;
  }
  EPath* road_ = nullptr;
  Mover* officer_ = nullptr;
};

TEST_F(RedirectTest, TheOfficerFacesAgainstThePathAndLaysAHiddenZoneThatLeavesWithTheAction) {
  EActionRedirect* redirect = Start();
  ASSERT_NE(redirect, nullptr);
  if (redirect == nullptr) return;
  // The road runs along +x: the officer faces -x.
  EXPECT_NEAR(officer_->mRotation.Column(0).x, -1.0f, 1e-4f);
  Trigger* zone = redirect->GetZone();
  ASSERT_NE(zone, nullptr);
  if (zone == nullptr) return;
  const int32_t zoneId = zone->GetId();
  EXPECT_EQ(scene_->FindTrigger(zoneId), zone);
  EXPECT_FALSE(zone->IsShown());
  EXPECT_FLOAT_EQ(zone->GetHeight(), 300.0f);
  EXPECT_TRUE(officer_->IsCurrentAction("EActionRedirect"));
  officer_->ClearActions();
  officer_->GetActionList().Update();
  EXPECT_EQ(scene_->FindTrigger(zoneId), nullptr);
}

TEST_F(RedirectTest, OncomingCarsTurnOnceAndCarsDrivingTheOfficersWayAreEnteredButNeverSent) {
  RedirectCar* oncoming = AddTraffic(-200.0f, 0.0f);
  RedirectCar* sameWay = AddTraffic(-250.0f, 3.1415927f);
  EActionRedirect* redirect = Start();
  ASSERT_NE(redirect, nullptr);
  if (redirect == nullptr) return;
  EXPECT_TRUE(oncoming->IsCurrentAction("EActionRedirectCar"));
  EXPECT_FALSE(sameWay->HasActions());
  EXPECT_EQ(redirect->GetRedirected().count(oncoming->GetId()), 1u);
  EXPECT_EQ(redirect->GetRedirected().count(sameWay->GetId()), 1u);
  // Turned later, the same-way car is still never sent back; the turned car is not sent again.
  sameWay->mRotation = eng::RotationZ(0.0f);
  oncoming->ClearActions();
  oncoming->GetActionList().Update();
  officer_->GetActionList().Update();
  EXPECT_FALSE(sameWay->HasActions());
  EXPECT_FALSE(oncoming->HasActions());
  // Across saving and loading too.
  BLNetArchive out;
  ASSERT_TRUE(redirect->SerializeTo(out));
  EActionRedirect loaded;
  BLNetArchive in(out.GetStream());
  ASSERT_TRUE(loaded.SerializeFrom(in));
  EXPECT_EQ(loaded.GetRedirected(), redirect->GetRedirected());
  EXPECT_EQ(loaded.GetZone(), redirect->GetZone());
}

TEST_F(RedirectTest, AMissionThatRefusesHoldsTheRestUntilTheNextTick) {
  collisions_.mayRedirect = false;
  RedirectCar* oncoming = AddTraffic(-200.0f, 0.0f);
  EActionRedirect* redirect = Start();
  ASSERT_NE(redirect, nullptr);
  EXPECT_FALSE(oncoming->HasActions());
  if (redirect != nullptr) {
    EXPECT_EQ(redirect->GetRedirected().count(oncoming->GetId()), 1u);
  }
}

TEST_F(RedirectTest, ACarAlreadyOnTheOtherLaneIsHandedToTheMoveInItsFirstTick) {
  const Polygon* other = road_->GetLane(false);
  ASSERT_NE(other, nullptr);
  if (other == nullptr) return;
  // On the other lane, pointing along it.
  const eng::Vec3 a = other->GetPoint(0)->Position();
  const eng::Vec3 b = other->GetPoint(1)->Position();
  RedirectCar* car = AddCar({(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, 0.0f});
  car->mRotation = eng::RotationZ(std::atan2(b.y - a.y, b.x - a.x));
  ASSERT_TRUE(car->SetPath(road_, true, 10.0f, false));
  EActionRedirectCar* turn = car->PushAction<EActionRedirectCar>(APM_APPEND, false, false);
  ASSERT_NE(turn, nullptr);
  car->GetActionList().Update();
  EXPECT_FALSE(car->mPathMode);
  EXPECT_EQ(Labels(car->GetActionList()), std::vector<std::string>{"EActionMove"});
  const auto* move = dynamic_cast<const EActionMove*>(car->GetCurrentAction());
  ASSERT_NE(move, nullptr);
  if (move != nullptr) {
    EXPECT_EQ(move->GetPathId(), road_->GetId());
    EXPECT_FALSE(move->GetLaneFlag());
  }
}

TEST_F(RedirectTest, ACarOffTheLanePlansBackOntoItAndWaitsBeforeTheNextTry) {
  RedirectCar* car = AddTraffic(-2000.0f, 0.0f);
  car->mPosition.y = 600.0f;
  ASSERT_NE(car->PushAction<EActionRedirectCar>(APM_APPEND, false, false), nullptr);
  car->GetActionList().Update();
  EXPECT_EQ(Labels(car->GetActionList()), (std::vector<std::string>{"EActionFindPath", "EActionRedirectCar"}));
  // The second check off the lane also waits 1.5 to 3 s first.
  car->GetActionList().RemoveCurrent();
  car->GetActionList().Update();
  EXPECT_EQ(Labels(car->GetActionList()),
            (std::vector<std::string>{"EActionWait", "EActionFindPath", "EActionRedirectCar"}));
  const auto* wait = dynamic_cast<const EActionWait*>(car->GetCurrentAction());
  ASSERT_NE(wait, nullptr);
  if (wait != nullptr) {
    EXPECT_GE(wait->GetDuration(), 1.5f);
    EXPECT_LE(wait->GetDuration(), 3.0f);
  }
}

TEST_F(RedirectTest, TheCarsRecordReadsReplanFirstFromVersion277On) {
  RedirectCar* car = AddTraffic(-200.0f, 0.0f);
  EActionRedirectCar* turn = car->PushAction<EActionRedirectCar>(APM_APPEND, true, true);
  ASSERT_NE(turn, nullptr);
  if (turn == nullptr) return;
  for (const int32_t version : {276, 277}) {
    BLNetArchive out;
    out.SetVersion(version);
    ASSERT_TRUE(turn->SerializeTo(out));
    // Version 276 wrote no replanFirst: the record as an old writer made it.
    BLNetArchive old;
    ASSERT_TRUE(turn->EAction::SerializeTo(old));
    old.WriteBool(true);
    old.WriteBool(true);
    old.WriteInt32(-1);
    EActionRedirectCar loaded;
    BLNetArchive in(version == 276 ? old.GetStream() : out.GetStream());
    in.SetVersion(version);
    ASSERT_TRUE(loaded.SerializeFrom(in));
    EXPECT_TRUE(loaded.KeepsLane());
    EXPECT_EQ(loaded.ReplansFirst(), version >= 277) << version;
  }
}

}  // namespace

// --- Ramming of the escape car ---

namespace {

// Reports one object in the car's way while it lies within reach of the probed position.
class RammedRouteFinder : public movementtest::ScriptedRouteFinder {
 public:
  void CollectCollisions(const EGenericObject* object, const eng::Vec3& position, const eng::Mat3& rotation,
                         std::vector<EGenericObject*>& out) const override {
    (void)rotation;
    if (rammed == nullptr || object == rammed) return;
    if (std::fabs(position.x - rammed->mPosition.x) < 150.0f && std::fabs(position.y - rammed->mPosition.y) < 150.0f)
      out.push_back(rammed);
  }
  EGenericObject* rammed = nullptr;
};

// An escape car (vehicle type 28 with its module and a rifle child) carrying a gangster, driven
// by EActionMove in Stop mode towards the object it rams.
class RammingTest : public vehicleworld::World {
 protected:
  void SetUp() override {
    World::SetUp();
    EnsureActionClassesRegistered();
    SetSceneRouteFinder(&router);
    riflePrototype = std::make_unique<Prototype>(0, BLWString(u"Objects"), BLWString(u"rifle"), BLWString(u"rifle.zqp"));
    tyreBurstPrototype = std::make_unique<Prototype>(0, BLWString(u"Objects"), BLWString(u"spikes"),
                                                     BLWString(u"objects/TyreBurst_strip.zqp"));
    carPrototype = vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().TaskType(VT_GETAWAY_CAR).Passengers(2));
    auto* child = new PrototypeChild();
    child->mName = BLString("Rifle").ToWide();
    child->mPrototype = riflePrototype.get();
    carPrototype->mChildren.push_back(child);
    policePrototype = vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().TaskType(VT_POLICE_SW));
    personworld::PrototypeTraits gangsterTraits;
    gangsterTraits.role = PRT_GANGSTER;
    gangsterPrototype = personworld::MakePrototype(gangsterTraits);
    civilianPrototype = personworld::MakePrototype(personworld::PrototypeTraits());
  }
  void TearDown() override {
    World::TearDown();
    SetSceneRouteFinder(nullptr);
  }
  EPerson* AddPerson(PersonPrototype* prototype, const eng::Vec3& at) {
    auto* person = static_cast<EPerson*>(scene->AddActor(new EPerson(prototype), false));
    person->mPosition = at;
    return person;
  }
  EGenericObject* AddObject(Prototype* prototype, bool bulldozable, const eng::Vec3& at) {
    auto* object = static_cast<EGenericObject*>(scene->AddActor(new EGenericObject(AK_OBJECT), false));
    object->mPrototype = prototype;
    object->mPosition = at;
    if (bulldozable) object->mFlags |= OF_BULLDOZABLE;
    return object;
  }

  RammedRouteFinder router;
  std::unique_ptr<Prototype> riflePrototype, tyreBurstPrototype;
  std::unique_ptr<VehiclePrototype> carPrototype, policePrototype;
  std::unique_ptr<PersonPrototype> gangsterPrototype, civilianPrototype;
};

TEST_F(RammingTest, TheEscapeCarAnswersEachRammedObjectByItsKind) {
  enum Rammed { kPolice, kTyreBurst, kWall, kGangster, kCivilian };
  const struct {
    const char* name;
    Rammed rammed;
    bool blocks;         // the car stops and waits behind it
    bool shoots;         // the rifle comes out at it
    bool tyresBurst;     // the car's tyres burst
    bool gangstersLeave; // the gangster in the car gets out and the car's list is cleared
    bool runOver;        // the person is injured
  } cases[] = {
      {"police car", kPolice, true, true, false, false, false},
      {"bulldozable tyre-burst strip", kTyreBurst, false, false, true, false, false},
      {"blocking wall", kWall, false, false, false, true, false},
      {"gangster", kGangster, true, false, false, false, false},
      {"civilian", kCivilian, false, false, false, false, true},
  };
  float y = 0.0f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    y += 2000.0f;
    EVehicle* car = AddVehicle(carPrototype.get(), {0.0f, y, 0.0f});
    car->SetFunctionType(VT_GETAWAY_CAR);
    auto* module = dynamic_cast<EVehicleFunctionGetawayCar*>(car->GetFunction());
    ASSERT_NE(module, nullptr);
    if (module == nullptr) return;
    EPerson* gangster = AddPerson(gangsterPrototype.get(), {0.0f, y, 0.0f});
    ASSERT_TRUE(car->AddPassenger(gangster));
    const eng::Vec3 ahead{60.0f, y, 0.0f};
    EGenericObject* rammed = nullptr;
    switch (c.rammed) {
      case kPolice: rammed = AddVehicle(policePrototype.get(), ahead); break;
      case kTyreBurst: rammed = AddObject(tyreBurstPrototype.get(), true, ahead); break;
      case kWall: rammed = AddObject(riflePrototype.get(), false, ahead); break;
      case kGangster: rammed = AddPerson(gangsterPrototype.get(), ahead); break;
      case kCivilian: rammed = AddPerson(civilianPrototype.get(), ahead); break;
    }
    ASSERT_NE(rammed, nullptr);
    router.rammed = rammed;
    car->mSpeed = 10.0f;
    ASSERT_NE(car->PushAction<EActionMove>(APM_APPEND, 3000.0f, y, 0.0f, EActionMove::kStop, 0u), nullptr);
    car->GetActionList().Update();
    const auto* move = dynamic_cast<const EActionMove*>(car->GetCurrentAction());
    if (c.gangstersLeave) {
      EXPECT_EQ(move, nullptr);
      EXPECT_FALSE(car->HasActions());
    } else {
      ASSERT_NE(move, nullptr);
      if (move != nullptr) {
        EXPECT_EQ(move->IsWaiting(), c.blocks);
      }
    }
    EXPECT_EQ(module->mRifleState == EVehicleFunctionGetawayCar::kRifleTakingOut, c.shoots);
    EXPECT_EQ(module->GetShotTarget() == rammed, c.shoots);
    EXPECT_EQ(module->mTyresBurst, c.tyresBurst);
    EXPECT_EQ(gangster->IsCurrentAction("EActionLeaveCar"), c.gangstersLeave);
    if (auto* person = dynamic_cast<EPerson*>(rammed)) {
      EXPECT_EQ(person->GetInjuryState() != 0, c.runOver);
    }
    router.rammed = nullptr;
    car->ClearActions();
  }
}

}  // namespace
