// The helicopter search on a scene built in code: the direct curves in their forms, the way
// round "noflight" areas and the answer 2 when they block every way, stopping short of an
// obstacle at the target, the take-off and landing curves with their collision checks, the flight
// height, the joins of every path variant and the saved form.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/utility.h"
#include "game/objects/generic_object.h"
#include "game/routefinder/heli_search.h"
#include "game/routefinder/route_finder.h"
#include "game/routefinder/router_target.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "tests/game/routefinder/record_bytes.h"
#include "tests/support/router_scene.h"

namespace {

constexpr int32_t kHeliId = 50;

eng::Vec4 P(float x, float y, float z = 0.0f) { return {x, y, z, 1.0f}; }

RouterGeom Box(const eng::Vec3& size, const eng::Vec3& at) {
  RouterGeom g;
  g.geomClass = 1;
  g.dimensions = size;
  g.position = at;
  return g;
}

std::vector<eng::Vec3> HeliSearchSquare(float x0, float y0, float x1, float y1) {
  return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
}

// A scene with a route finder and a helicopter (id 50, 100 x 40 x 40, its 2D radius from its box)
// standing on the ground at the origin, facing +x.
class HeliSearch : public routertest::RecordForms {
 protected:
  void SetUp() override {
    routertest::RecordForms::SetUp();
    SetSceneRouteFinder(&finder_);
    scene_ = std::make_unique<EScene>(false);
    routertest::SceneActor& actor = world_.Add(kHeliId, AK_VEHICLE, {0, 0, 0});
    actor.physics.collision = true;
    actor.physics.geoms = {Box({100, 40, 40}, {0, 0, 20})};
    actor.vehicle.helicopter = true;
    heli_ = new EGenericObject(AK_VEHICLE);
    heli_->mID = kHeliId;
    heli_->SetBox({-50, -20, 0}, {50, 20, 40});
    heli_->SetSpeed(20.0f);
    ASSERT_EQ(scene_->AddActor(heli_, false), heli_);
    finder_.AddObject(heli_);
  }
  void TearDown() override {
    scene_.reset();
    SetSceneRouteFinder(nullptr);
    routertest::RecordForms::TearDown();
  }

  // A "noflight" area (or another name) over the square.
  void AddArea(int32_t id, const std::vector<eng::Vec3>& points, const char* name = "noflight") {
    world_.AddArea(id, points, 3000.0f);
    world_.Actor(id).name = name;
    finder_.GetEnvironment().AddVirtualObject(id);
  }
  // A helicopter in the air (an obstacle of the flight query) at the point.
  void AddAirborneHeli(int32_t id, const eng::Vec3& at, const eng::Vec3& size) {
    routertest::SceneActor& actor = world_.Add(id, AK_VEHICLE, at);
    actor.physics.collision = true;
    actor.physics.geoms = {Box(size, {0, 0, 0})};
    actor.vehicle.helicopter = true;
    actor.vehicle.vehicleType = 16;
    actor.vehicle.airborne = true;
    auto* other = new EGenericObject(AK_VEHICLE);
    other->mID = id;
    other->mPosition = at;
    ASSERT_EQ(scene_->AddActor(other, false), other);
    finder_.AddObject(other);
  }

  static ETransform Pose(float x, float y, float z, float heading) {
    return ETransform{{x, y, z}, eng::RotationZ(heading)};
  }
  std::unique_ptr<ERouterHeliSearch> Run(const eng::Vec4& goal, int32_t flags = 0, float landing = -1.0f,
                                         const ETransform& start = Pose(0, 0, 0, 0)) {
    EPointTarget target(goal);
    auto search = std::make_unique<ERouterHeliSearch>(heli_, start, &target, flags, landing);
    search->Compute(0.0);
    return search;
  }
  // Every curve starts where the one before it ended (the first where the path's first node is).
  static void ExpectJoined(const ERouterPath& path, const std::string& what) {
    ASSERT_GE(path.GetNodeCount(), 2) << what;
    for (int32_t i = 2; i < path.GetNodeCount(); ++i) {
      const ECurve& before = path.GetCurve(i - 1);
      const ECurve& curve = path.GetCurve(i);
      const eng::Vec3 end = Xyz(before.GetPoint(before.GetDegree()));
      const eng::Vec3 start = Xyz(curve.GetPoint(0));
      EXPECT_NEAR((end - start).Length(), 0.0f, 1e-3f) << what << ": curve " << i;
    }
  }
  static float MaxHeight(const ERouterPath& path) {
    float high = -1e30f;
    for (int32_t i = 1; i < path.GetNodeCount(); ++i) {
      const ECurve& c = path.GetCurve(i);
      for (int k = 0; k <= c.GetDegree(); ++k) high = std::max(high, c.GetPoint(k).z);
    }
    return high;
  }
  static float MinDistanceToSquare(const ERouterPath& path, float x0, float y0, float x1, float y1) {
    float best = 1e30f;
    for (int32_t i = 1; i < path.GetNodeCount(); ++i) {
      const ECurve& c = path.GetCurve(i);
      for (int s = 0; s <= 50; ++s) {
        const eng::Vec4 p = c.Evaluate(static_cast<float>(s) / 50.0f);
        const float dx = std::max({x0 - p.x, 0.0f, p.x - x1});
        const float dy = std::max({y0 - p.y, 0.0f, p.y - y1});
        best = std::min(best, std::sqrt(dx * dx + dy * dy));
      }
    }
    return best;
  }

  routertest::RouterScene world_;
  ERouteFinder finder_;
  std::unique_ptr<EScene> scene_;
  EGenericObject* heli_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// The direct route

TEST_F(HeliSearch, AStartUnderOneUnitFromTheTargetSucceedsWithThePathUnchanged) {
  auto search = Run(P(0.5f, 0.4f));
  EXPECT_EQ(search->GetState(), ERouterSearch::kSuccess);
  EXPECT_EQ(search->GetPath().GetNodeCount(), 0);
  ERouterPath out;
  EXPECT_EQ(search->GetResult(out), ERouterSearch::kSuccess);
}

TEST_F(HeliSearch, IgnoringObstaclesFliesTheFirstCurveWithTakeOffAndLanding) {
  AddArea(100, HeliSearchSquare(900, -300, 1100, 300));
  auto search = Run(P(2000, 0), ERouterHeliSearch::kIgnoreObstaclesFlag | ERouterHeliSearch::kLandingHeadingFlag, 0.0f);
  ASSERT_EQ(search->GetState(), ERouterSearch::kSuccess);
  EXPECT_FALSE(search->HasNoFlightMark());
  const ERouterPath& path = search->GetPath();
  EXPECT_EQ(path.GetType(), ERouterPath::kCurve);
  // Start node, take-off, connector, landing: the one route curve is shared by both ends.
  ASSERT_EQ(path.GetNodeCount(), 4);
  const ECurve& takeOff = path.GetCurve(1);
  const ECurve& landing = path.GetCurve(3);
  EXPECT_NEAR(takeOff.GetPoint(0).z, 0.0f, 1e-3f);
  EXPECT_NEAR(takeOff.GetPoint(takeOff.GetDegree()).z, 1000.0f, 1e-3f);
  EXPECT_NEAR(landing.GetPoint(0).z, 1000.0f, 1e-3f);
  EXPECT_NEAR(landing.GetPoint(landing.GetDegree()).z, 0.0f, 1e-3f);
  EXPECT_NEAR(landing.GetPoint(landing.GetDegree()).x, 2000.0f, 1e-2f);
  // The route crosses the area it was told to ignore.
  EXPECT_EQ(MinDistanceToSquare(path, 900, -300, 1100, 300), 0.0f);
  ExpectJoined(path, "ignoring obstacles");
}

TEST_F(HeliSearch, ATargetBehindSwingsOutOnItsSide) {
  struct Case {
    const char* name;
    float targetY;
    float sign;  // the side of the third control point
  };
  const Case cases[] = {{"left", 300.0f, 1.0f}, {"right", -300.0f, -1.0f}};
  for (const Case& c : cases) {
    auto search = Run(P(-1000, c.targetY), 0, -1.0f, Pose(0, 0, 1200, 0));
    ASSERT_EQ(search->GetState(), ERouterSearch::kSuccess) << c.name;
    const ERouterPath& path = search->GetPath();
    // Airborne: no take-off curve; the first curve is the four-point swing.
    ASSERT_EQ(path.GetNodeCount(), 2) << c.name;
    const ECurve& curve = path.GetCurve(1);
    ASSERT_EQ(curve.GetDegree(), 3) << c.name;
    EXPECT_NEAR(curve.GetPoint(1).x, 400.0f, 1e-2f) << c.name;
    EXPECT_NEAR(curve.GetPoint(2).y, c.sign * 400.0f, 1e-2f) << c.name;
    EXPECT_NEAR(curve.GetPoint(3).x, -1000.0f, 1e-2f) << c.name;
  }
}

TEST_F(HeliSearch, FlightHeightAndTakeOffFollowTheStartHeightAndFlags) {
  struct Case {
    const char* name;
    float startZ;
    int32_t flags;
    int32_t nodes;  // start + curves
    float height;
  };
  const Case cases[] = {
      {"on the ground", 0.0f, 0, 3, 1000.0f},          // take-off, connector
      {"at 991", 991.0f, 0, 2, 1000.0f},               // the route curve alone
      {"flag 0x100", 0.0f, ERouterHeliSearch::kHighFlightFlag, 3, 1300.0f},
  };
  for (const Case& c : cases) {
    auto search = Run(P(3000, 0), c.flags, -1.0f, Pose(0, 0, c.startZ, 0));
    ASSERT_EQ(search->GetState(), ERouterSearch::kSuccess) << c.name;
    EXPECT_EQ(search->GetPath().GetNodeCount(), c.nodes) << c.name;
    EXPECT_NEAR(MaxHeight(search->GetPath()), c.height, 1e-2f) << c.name;
    ExpectJoined(search->GetPath(), c.name);
  }
}

// ---------------------------------------------------------------------------------------------
// Obstacles of the air

TEST_F(HeliSearch, ANoFlightAreaInTheWayIsFlownRound) {
  AddArea(100, HeliSearchSquare(900, -300, 1100, 300));
  AddArea(101, HeliSearchSquare(900, 2000, 1100, 2200), "parking");
  auto search = Run(P(2000, 0), 0, -1.0f, Pose(0, 0, 1000, 0));
  ASSERT_EQ(search->GetState(), ERouterSearch::kSuccess);
  EXPECT_TRUE(search->HasNoFlightMark());
  const ERouterPath& path = search->GetPath();
  EXPECT_GE(path.GetNodeCount(), 3);
  EXPECT_GE(MinDistanceToSquare(path, 900, -300, 1100, 300), 0.0f);
  ERouterPath out;
  EXPECT_EQ(search->GetResult(out), ERouterSearch::kSuccess);
  EXPECT_EQ(out.GetNodeCount(), path.GetNodeCount());
  ExpectJoined(path, "round the area");
}

TEST_F(HeliSearch, ANoFlightAreaThatBlocksEveryWayAnswersTwo) {
  // The helicopter stands inside a closed ring of no-flight areas: no silhouette corner of the
  // area it stands in can be seen, so no waypoint leads out.
  AddArea(100, HeliSearchSquare(-500, -500, 500, 500));
  auto search = Run(P(3000, 0), 0, -1.0f, Pose(0, 0, 1000, 0));
  EXPECT_EQ(search->GetState(), ERouterSearch::kFailed);
  ERouterPath out;
  EXPECT_EQ(search->GetResult(out), ERouterSearch::kFailedNoFlight);
  EXPECT_EQ(out.GetNodeCount(), 0);
}

TEST_F(HeliSearch, AnAreaOfAnotherNameIsNoObstacle) {
  AddArea(100, HeliSearchSquare(900, -300, 1100, 300), "forest");
  auto search = Run(P(2000, 0), 0, -1.0f, Pose(0, 0, 1000, 0));
  ASSERT_EQ(search->GetState(), ERouterSearch::kSuccess);
  EXPECT_EQ(search->GetPath().GetNodeCount(), 2);
  EXPECT_FALSE(search->HasNoFlightMark());
}

TEST_F(HeliSearch, ATargetInsideAnObstacleEndsShortOrWithThePreviousCurveOrFails) {
  // The route stops 1.2 u from the area, u = the 2D radius + 0.5.
  const float u = heli_->GetRadius2D() + 0.5f;
  {
    AddArea(100, HeliSearchSquare(1900, -200, 2100, 200));
    auto search = Run(P(2000, 0), 0, -1.0f, Pose(0, 0, 1000, 0));
    ASSERT_EQ(search->GetState(), ERouterSearch::kSuccess);
    const ERouterPath& path = search->GetPath();
    ASSERT_EQ(path.GetNodeCount(), 2);
    const ECurve& last = path.GetCurve(1);
    EXPECT_NEAR(last.GetPoint(last.GetDegree()).x, 1900.0f - 1.2f * u, 0.05f);
  }
  {
    // The blocked curve starts within 1.2 u of the obstacle and has no curve before it: failed.
    auto search = Run(P(2000, 0), 0, -1.0f, Pose(1900.0f - u, 0, 1000, 0));
    EXPECT_EQ(search->GetState(), ERouterSearch::kFailed);
  }
}

TEST_F(HeliSearch, ATakeOffThatCollidesAtEveryLengthFails) {
  // A long airborne obstacle lies along the way at flight height over the start; the search itself
  // is told to ignore obstacles, so only the take-off curve's checks meet it, at every length.
  AddAirborneHeli(200, {0, 0, 1000}, {2400, 200, 100});
  auto blocked = Run(P(3000, 0), ERouterHeliSearch::kIgnoreObstaclesFlag);
  EXPECT_EQ(blocked->GetState(), ERouterSearch::kFailed);
  // From the air no take-off is needed, so nothing is checked.
  auto airborne = Run(P(3000, 0), ERouterHeliSearch::kIgnoreObstaclesFlag, -1.0f, Pose(0, 0, 1000, 0));
  EXPECT_EQ(airborne->GetState(), ERouterSearch::kSuccess);
}

// A search whose helicopter left the scene fails without touching it (the object is looked up
// again by its identifier, as the other search kinds do).
TEST_F(HeliSearch, AHelicopterThatLeftTheSceneFailsItsSearchUntouched) {
  EPointTarget target(P(3000, 0));
  auto search = std::make_unique<ERouterHeliSearch>(heli_, Pose(0, 0, 0, 0), &target, 0, -1.0f);
  scene_->RemoveActor(heli_);
  heli_ = nullptr;
  search->Compute(0.0);
  EXPECT_EQ(search->GetState(), ERouterSearch::kFailed);
  ERouterPath path;
  EXPECT_EQ(search->GetResult(path), ERouterSearch::kFailed);
  EXPECT_EQ(path.GetNodeCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// The path variants' joins

TEST_F(HeliSearch, EveryCurveOfTheFourVariantsStartsWhereThePreviousEnded) {
  AddArea(100, HeliSearchSquare(900, -300, 1100, 300));
  struct Case {
    const char* name;
    float startZ;
    int32_t flags;
    float landing;
    eng::Vec4 goal;
  };
  const int32_t L = ERouterHeliSearch::kLandingHeadingFlag;
  const Case cases[] = {
      {"air, no landing", 1000.0f, 0, -1.0f, P(2000, 0)},
      {"air, landing", 1000.0f, L, eng::kPi / 2.0f, P(2000, 0)},
      {"ground, no landing", 0.0f, 0, -1.0f, P(2000, 0)},
      {"ground, landing", 0.0f, L, eng::kPi / 2.0f, P(2000, 0)},
      {"ground, landing, target behind", 0.0f, L, eng::kPi, P(-2000, 300)},
      {"air, landing, target behind", 1000.0f, L, 0.0f, P(-2000, -300)},
  };
  for (const Case& c : cases) {
    auto search = Run(c.goal, c.flags, c.landing, Pose(0, 0, c.startZ, 0));
    ASSERT_EQ(search->GetState(), ERouterSearch::kSuccess) << c.name;
    const ERouterPath& path = search->GetPath();
    ExpectJoined(path, c.name);
    const ECurve& last = path.GetCurve(path.GetNodeCount() - 1);
    EXPECT_NEAR(last.GetPoint(last.GetDegree()).x, c.goal.x, 0.05f) << c.name;
    EXPECT_NEAR(last.GetPoint(last.GetDegree()).y, c.goal.y, 0.05f) << c.name;
  }
}

// ---------------------------------------------------------------------------------------------
// The saved form

TEST_F(HeliSearch, TheRecordRoundTripsAndACutRecordFails) {
  auto search = Run(P(2000, 500), ERouterHeliSearch::kLandingHeadingFlag, 1.25f, Pose(10, 20, 300, 0.5f));
  const testsupport::Bytes body = Body([&](BLArchive& a) { return search->SerializeTo(a); }, true);
  ASSERT_GT(body.size(), 10u);
  ERouterHeliSearch loaded;
  ASSERT_TRUE(ReadBody(body, true, [&](BLArchive& a) { return loaded.SerializeFrom(a); }));
  EXPECT_EQ(loaded.GetState(), search->GetState());
  EXPECT_FLOAT_EQ(loaded.GetStartYaw(), search->GetStartYaw());
  EXPECT_FLOAT_EQ(loaded.GetLandingHeading(), 1.25f);
  EXPECT_FLOAT_EQ(loaded.GetCornerOffset(), heli_->GetRadius2D() * 1.3f);
  EXPECT_TRUE(loaded.HasLandingHeadingFlag());
  EXPECT_FLOAT_EQ(loaded.GetStartHeight(), 300.0f);
  // Cut inside the helicopter's own values: the load fails and keeps what it had.
  for (size_t cut : {body.size() - 1, body.size() - 6, body.size() - 20}) {
    ERouterHeliSearch partial;
    const testsupport::Bytes shortBody(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_FALSE(ReadBody(shortBody, true, [&](BLArchive& a) { return partial.SerializeFrom(a); })) << cut;
    EXPECT_FLOAT_EQ(partial.GetLandingHeading(), 0.0f) << cut;
  }
}

}  // namespace
