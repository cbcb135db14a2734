// Search targets and the route search base: the goal tests of the five kinds (Z and heading
// rules, squared tolerances, the object test's three steps, the line of sight), the distance
// estimates, approach points, clones that follow their object, the stored forms byte for byte
// (tagged and untagged) with damaged and hostile records, and the search's weights, states and
// common saved part.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "baselib/archive.h"
#include "game/objects/generic_object.h"
#include "game/routefinder/route_finder.h"
#include "game/routefinder/router_search.h"
#include "game/routefinder/router_target.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "tests/game/routefinder/record_bytes.h"
#include "tests/support/router_scene.h"

namespace {

using routertest::Record;
using testsupport::Bytes;

constexpr float kDegree = eng::kPi / 180.0f;

eng::Vec4 Pt(float x, float y, float z = 0.0f) { return {x, y, z, 1.0f}; }
// The heading turns the pose about Z. Targets receive the rotation and not the number, so a
// heading a full turn too large gives the same pose up to rounding.
ETransform Pose(float x, float y, float z = 0.0f, float heading = 0.0f) {
  return ETransform{{x, y, z}, eng::RotationZ(heading)};
}

// The size is the full extent and the position is relative to the object that carries the box. The
// fixture's {200, 100, 80} at {0, 0, 40} on an object at x 1000 therefore spans x 900..1100, y
// -50..50 and z 0..80, standing on the ground.
RouterGeom RouterTargetBox(const eng::Vec3& size, const eng::Vec3& at) {
  RouterGeom g;
  g.geomClass = 1;
  g.dimensions = size;
  g.position = at;
  return g;
}

// A person standing in for the moving units (its role type decides its search weight).
class Unit : public EGenericObject {
 public:
  explicit Unit(uint32_t kind, int role = 0) : EGenericObject(kind), mRole(role) {}
  int GetRoleType() const override { return mRole; }
  int mRole;
};

// A search that computes nothing: the base's common part alone.
class PlainSearch : public ERouterSearch {
 public:
  using ERouterSearch::ERouterSearch;
  // With nothing computed, the state stays what the constructor or the loader put there, which is
  // what the tests at the end of the file examine.
  void Compute(double) override {}
  // The caller's path is written only on kSuccess; in other states it keeps its old content and
  // the returned state is the sole answer.
  int32_t GetResult(ERouterPath& out) override {
    if (mState == kSuccess) out.Assign(mPath);
    return mState;
  }
  // Gives a test write access to the base's path, so that a search can be saved with nodes in it
  // without computing a route.
  ERouterPath& Path() { return mPath; }
};

// A scene with a route finder: the target object (id 10, a box 200 × 100 × 80 standing at
// (1000, 0, 0)), a mover (id 50, a person's box 28 × 28 × 110) and whatever a test adds.
class RouterTargets : public routertest::RecordForms {
 protected:
  // The route finder is registered before the scene exists, and the scene exists before AddObject
  // puts the target into it. The mover takes another way: it is entered in the router world and
  // added to the finder directly, but never to the scene, so TearDown has to take it out by hand.
  void SetUp() override {
    routertest::RecordForms::SetUp();
    SetSceneRouteFinder(&finder_);
    scene_ = std::make_unique<EScene>(false);
    target_ = AddObject(10, AK_OBJECT, {1000, 0, 0}, {RouterTargetBox({200, 100, 80}, {0, 0, 40})});
    world_.Add(50, AK_PERSON, {0, 0, 0}).physics.collision = true;
    mover_.mID = 50;
    mover_.mPosition = {0, 0, 0};
    mover_.SetBox({-14, -14, 0}, {14, 14, 110});
    finder_.AddObject(&mover_);
  }
  // Undoes SetUp while everything is still alive. The mover leaves the finder first, because it is
  // a member of the fixture and would be destroyed before the finder. The scene then goes while
  // the finder is still registered, and only after that are the global pointers cleared so that
  // the next test does not inherit them.
  void TearDown() override {
    finder_.RemoveObject(&mover_);
    scene_.reset();
    SetSceneRouteFinder(nullptr);
    SetSceneGameSession(nullptr);
    routertest::RecordForms::TearDown();
  }

  // A game object of the kind in the scene (and the router world), with collision boxes.
  EGenericObject* AddObject(int32_t id, uint32_t kind, const eng::Vec3& at, const std::vector<RouterGeom>& boxes,
                            const TerrainClass* cls = nullptr) {
    // The object exists twice under one id: as an actor of the router world, which holds the
    // shapes and terrain class, and as a game object in the scene. The actor is filled in before
    // AddActor runs, so its shapes are complete when the object joins the scene. An empty box list
    // also switches collision off.
    routertest::SceneActor& actor = world_.Add(id, kind, at);
    actor.physics.collision = !boxes.empty();
    actor.physics.geoms = boxes;
    actor.stageClasses[0] = cls;
    auto* object = new EGenericObject(kind);
    object->mID = id;
    object->mPosition = at;
    EXPECT_EQ(scene_->AddActor(object, false), object);
    return object;
  }
  // Moves an object and its shapes.
  void Move(EGenericObject& object, const eng::Vec3& to) {
    // The position is kept in both the world's actor and the game object, and both must be written
    // before UpdateObject. Updating one alone would leave the shapes and the object in different
    // places, and the clone test compares exactly these two.
    world_.Actor(object.mID).position = to;
    object.mPosition = to;
    finder_.UpdateObject(&object);
  }

  // Members are destroyed in reverse order, so the world declared first outlives the finder, and
  // the finder outlives the scene. Keep this order when adding members.
  routertest::RouterScene world_;
  ERouteFinder finder_;
  std::unique_ptr<EScene> scene_;
  EGenericObject* target_ = nullptr;
  Unit mover_{AK_PERSON};
};

// ---------------------------------------------------------------------------------------------
// Goal tests and estimates

TEST_F(RouterTargets, PointGoalsByHeightHeadingAndSquaredTolerance) {
  // The default tolerance is 25, a squared distance: (103, 4) is 9 + 16 = 25 away and still
  // counts, while y 4.01 gives about 25.08 and does not. The height rule compares the goal with
  // the mover's box, 110 high: with the goal at z 0, a pose at z -110 has it exactly at the top.
  EPointTarget free(Pt(100, 0, 0));
  EPointTarget facing(Pt(100, 0, 0), 0.05f);
  // These two headings lie a few float steps apart on either side of 10 degrees, about 0.17453293.
  // Against a pose of heading 0 they show that the angle must be strictly below the limit, unlike
  // the distance, where equality is accepted. Rounding either literal would lose the case.
  EPointTarget tenDegrees(Pt(100, 0, 0), 0.17453294f);
  EPointTarget justWithin(Pt(100, 0, 0), 0.1745329f);
  struct Case {
    const char* what;
    const EPointTarget& target;
    ETransform pose;
    bool reached;
  } const cases[] = {
      {"any heading without one", free, Pose(100, 0, 0, 2.0f), true},
      {"squared distance equal to the tolerance", free, Pose(103, 4, 0), true},
      {"just beyond it", free, Pose(103, 4.01f, 0), false},
      {"goal exactly the box height above", free, Pose(100, 0, -110), true},
      {"goal above the box height", free, Pose(100, 0, -110.5f), false},
      {"goal below the box height", free, Pose(100, 0, 110.5f), false},
      {"9.9 degrees off", facing, Pose(100, 0, 0, 0.05f + 9.9f * kDegree), true},
      {"10.1 degrees off", facing, Pose(100, 0, 0, 0.05f + 10.1f * kDegree), false},
      {"across 0: 9.9 degrees off", facing, Pose(100, 0, 0, 2 * eng::kPi + 0.05f - 9.9f * kDegree), true},
      {"facing the other way", facing, Pose(100, 0, 0, 0.05f + eng::kPi), false},
      // An unturned pose has heading 0 exactly: the limit itself is off.
      {"exactly 10 degrees off", tenDegrees, Pose(100, 0, 0), false},
      {"just within 10 degrees", justWithin, Pose(100, 0, 0), true},
  };
  // The case across 0 needs the difference to wrap. The pose's heading is about 6.160 when counted
  // from 0 to a full turn, so the plain difference to 0.05 is 6.110, yet the angle between the two
  // is 0.173 and the goal is reached.
  for (const Case& c : cases) EXPECT_EQ(c.target.IsReached(&mover_, c.pose), c.reached) << c.what;
  EPointTarget wide(Pt(100, 0, 0));
  // The argument is squared, so 10000 means 100 units. The pose below is exactly that far away and
  // counts as reached.
  wide.SetTolerances(10000.0f);  // 100 units
  EXPECT_TRUE(wide.IsReached(&mover_, Pose(0, 0, 0)));
}

TEST_F(RouterTargets, PointSetsTryEachPointAndAnEmptySetIsNeverReached) {
  EPointSetTarget empty(std::vector<eng::Vec4>{});
  EXPECT_FALSE(empty.IsReached(&mover_, Pose(0, 0)));
  // The estimate is the smallest over the points; with no points it stays at the huge value 1e30,
  // so an empty set never looks near.
  EXPECT_EQ(empty.EstimateDistance(Pt(0, 0)), 1e30f);
  EXPECT_EQ(empty.GetPointCount(), 0);

  // Headings: the first point's flag is off, the second's on.
  EPointSetTarget set({Pt(0, 0, 500), Pt(100, 0), Pt(200, 0)}, {0.0f, 1.0f, 2.0f}, {false, true, true});
  // Gives the third point alone a reach of 100 units; the other two keep 25, which is 5 units. The
  // cases below depend on this difference.
  set.SetTolerance(2, 10000.0f);
  EXPECT_FALSE(set.HasHeading(0));
  EXPECT_TRUE(set.HasHeading(1));
  // The other two points fail here as well: the second is 100 away with a reach of 5, the third
  // 200 away with a reach of 100.
  EXPECT_FALSE(set.IsReached(&mover_, Pose(0, 0, 0))) << "the first point is too high";
  // At x 100 the third point is just within its reach of 100, but it wants heading 2, so the wrong
  // heading rules out both near points. With heading 1 the second point accepts the pose.
  EXPECT_FALSE(set.IsReached(&mover_, Pose(100, 0, 0, 0.0f))) << "the second wants heading 1";
  EXPECT_TRUE(set.IsReached(&mover_, Pose(100, 0, 0, 1.0f)));
  // The second point is 50 away, 2500 against its 25, so only the third can accept: 2500 is within
  // 10000 and the heading is its own. Turning the pose to heading 0 in the next check takes that
  // away.
  EXPECT_TRUE(set.IsReached(&mover_, Pose(150, 0, 0, 2.0f))) << "the third's own tolerance";
  EXPECT_FALSE(set.IsReached(&mover_, Pose(150, 0, 0, 0.0f)));
  // A flag is honoured only when the headings are given; headings of another count are no headings.
  EPointSetTarget flagsOnly({Pt(0, 0)}, {}, {true});
  EXPECT_TRUE(flagsOnly.IsReached(&mover_, Pose(0, 0, 0, 3.0f)));
  // Two points with one heading: the heading list is dropped as a whole, so even the first point,
  // which has a value and a set flag, reports no heading.
  EXPECT_FALSE(EPointSetTarget({Pt(0, 0), Pt(1, 1)}, {1.0f}, {true, true}).HasHeading(0));
  EXPECT_EQ(set.GetApproachMode(1), 0);
}

// A height difference of 100 adds nothing to a point's estimate, while 150 adds ten times itself.
// In the set, the point at (300, 0, -150) is nearest by plain distance, about 335, but its
// estimate is 1835, so the flat point at 600 wins. For spheres the radius is subtracted first and
// the result is held at 0.
TEST_F(RouterTargets, EstimatesAddTenTimesSteepHeightsAndNeverGoBelowZero) {
  // The slanted distance of the steep cases, about 335.4, to which the surcharge of 10 × 150 is
  // added.
  const float d150 = std::sqrt(300.0f * 300.0f + 150.0f * 150.0f);
  struct Case {
    const char* what;
    float got, expected;
  } const cases[] = {
      {"point, flat", EPointTarget(Pt(300, 400)).EstimateDistance(Pt(0, 0)), 500.0f},
      {"point, 100 below", EPointTarget(Pt(0, 0, -100)).EstimateDistance(Pt(0, 0)), 100.0f},
      {"point, 150 below", EPointTarget(Pt(300, 0, -150)).EstimateDistance(Pt(0, 0)), d150 + 1500.0f},
      {"set: the nearest", EPointSetTarget({Pt(900, 0), Pt(300, 0, -150), Pt(0, 600)}).EstimateDistance(Pt(0, 0)),
       600.0f},
      {"radius, outside", ERadiusTarget(Pt(500, 0), 100).EstimateDistance(Pt(0, 0)), 400.0f},
      {"radius, inside", ERadiusTarget(Pt(50, 0), 100).EstimateDistance(Pt(0, 0)), 0.0f},
      {"radius, steep", ERadiusTarget(Pt(0, 0, 300), 100).EstimateDistance(Pt(0, 0)), 200.0f + 3000.0f},
      {"radius, large", ERadiusTarget(Pt(0, 0, 300), 200).EstimateDistance(Pt(0, 0)), 100.0f},
      {"object, within the tolerance", EObjectTarget(*target_, 300.0f, 0.8f).EstimateDistance(Pt(800, 0)), 0.0f},
      {"object, outside", EObjectTarget(*target_, 300.0f, 0.8f).EstimateDistance(Pt(0, 0)), 700.0f},
  };
  // In the steep radius case 300 - 100 leaves 200, and the surcharge counts the whole height of
  // 300, not the remainder. With radius 200 only 100 is left and there is no surcharge. The object
  // cases measure from the stored position at x 1000, not from the box face at 900: 1000 - 300
  // gives 700.
  for (const Case& c : cases) EXPECT_NEAR(c.got, c.expected, 1e-3f) << c.what;
  const EPointTarget point(Pt(1, 2, 3));
  EXPECT_EQ(point.GetDistanceEstimate(Pt(7, 8, 9)), point.EstimateDistance(Pt(7, 8, 9)));
}

TEST_F(RouterTargets, RadiusGoalsCountTheMoversRadius) {
  const float r2d = mover_.GetRadius2D();
  // The ground radius reaches to the corner of the box, about 19.8, and not to its side at 14. The
  // sphere cases below stand half a unit on either side of 100 + 19.8.
  ASSERT_NEAR(r2d, std::hypot(14.0f, 14.0f), 1e-3f);
  const ERadiusTarget sphere(Pt(500, 0, 0), 100.0f);
  EXPECT_TRUE(sphere.IsReached(&mover_, Pose(500 - 100 - r2d + 0.5f, 0)));
  EXPECT_FALSE(sphere.IsReached(&mover_, Pose(500 - 100 - r2d - 0.5f, 0)));
  // The pose is 100.5 from the centre, which a mover's radius would have covered. Without a mover
  // the sphere's own 100 has to suffice.
  EXPECT_FALSE(sphere.IsReached(nullptr, Pose(399.5f, 0))) << "no mover, no radius";
  // Approach point: 0.8 of the radius plus the mover's radius short of the centre.
  const eng::Vec4 a = sphere.GetApproachPoint(Pt(0, 0, 0), 20.0f);
  EXPECT_NEAR(a.x, 400.0f, 1e-3f);
  EXPECT_EQ(a.w, 1.0f);
  // Starting 50 from the centre, the point is already nearer than the 0.8 × 100 + 20 = 100 it
  // should stop at. Stepping back would lead away from the goal, so the centre is returned. A
  // sphere of radius 0 also gives its centre and not a point 20 short of it.
  const eng::Vec4 near = sphere.GetApproachPoint(Pt(450, 0, 0), 20.0f);
  EXPECT_EQ(near.x, 500.0f) << "already closer: the centre";
  EXPECT_EQ(ERadiusTarget(Pt(500, 0, 0), 0.0f).GetApproachPoint(Pt(0, 0, 0), 20.0f).x, 500.0f);
}

TEST_F(RouterTargets, ObjectGoalsBySphereByGroundDistanceAndByTheMoversShapes) {
  // The box: x 900..1100, y -50..50, z 0..80. The mover's box has half width 14; its radii are
  // 19.8 (2D) and 58.5 (3D).
  const EObjectTarget target(*target_, 30.0f, 0.8f);
  ASSERT_EQ(target.GetBoxes().size(), 1u);
  // Far away the first step already decides: the mover's 3D radius of 58.5 plus the tolerance of
  // 30 falls well short of the box.
  EXPECT_FALSE(target.IsReached(&mover_, Pose(0, 0, 0))) << "out of the sphere's reach";
  EXPECT_TRUE(target.IsReached(&mover_, Pose(1000, 0, 40))) << "inside";
  // The second step works with ground distance: 49.7 is just below 19.8 + 30 = 49.8.
  EXPECT_TRUE(target.IsReached(&mover_, Pose(900 - 49.7f, 0, 0))) << "2D radius plus tolerance reaches the box";
  // This pose fails at the last step. The corner is 70.7 away, within the sphere's 88.5 but beyond
  // the 49.8 on the ground. The mover's own box then leaves a gap of 36 on both axes, about 50.9,
  // which exceeds the tolerance of 30.
  EXPECT_FALSE(target.IsReached(&mover_, Pose(900 - 50.0f, -50 - 50.0f, 0))) << "off the corner";

  // A mover whose shapes reach beyond its 2D radius (a long one): the third step measures from
  // its own box placed at the pose to the nearest point of the target's box.
  const eng::Vec4 centre = mover_.GetCenter();
  // Only the 2D radius shrinks, to 5; the box given to the finder stays 14 to each side. The
  // second step now reaches 30 + 5 = 35, so gaps between 35 and 44 can be accepted by the third
  // step alone.
  mover_.SetBounds(centre, mover_.GetRadius(), 5.0f, 110.0f);
  struct Case {
    const char* what;
    float gap;  // from the mover's position to the box's face
    bool reached;
  } const cases[] = {
      {"ground distance 35 + 5 short, its box 26 away", 40.0f, true},
      {"its box 29.5 away", 43.5f, true},
      {"its box 30.5 away", 44.5f, false},
  };
  // The pose gives the mover's centre, so its box lies 14 nearer: a gap of 43.5 leaves 29.5,
  // within the tolerance of 30, and 44.5 leaves 30.5.
  for (const Case& c : cases) EXPECT_EQ(target.IsReached(&mover_, Pose(900 - c.gap, 0, 0)), c.reached) << c.what;
  // A mover without shapes is never reached in the third step.
  Unit ghost(AK_PERSON);
  // This id was never added to the world or the finder, so there are no shapes to measure from. It
  // also adds no radius, which is why 29.5 is reached below and 40 is not.
  ghost.mID = 77;
  EXPECT_FALSE(target.IsReached(&ghost, Pose(900 - 40.0f, 0, 0)));
  EXPECT_TRUE(target.IsReached(&ghost, Pose(900 - 29.5f, 0, 0))) << "the tolerance alone in the second step";
}

TEST_F(RouterTargets, ObjectsWithoutShapesGetOneSmallBoxAndApproachPointsStayAway) {
  // An empty box list leaves the finder with no shapes for this object. The target must still have
  // something to measure against, so it makes a single box around the object's position.
  EGenericObject* bare = AddObject(11, AK_OBJECT, {0, 500, 0}, {});
  EXPECT_EQ(finder_.GetObjectShapes(bare), nullptr);
  const EObjectTarget small(*bare, 10.0f, 0.8f);
  ASSERT_EQ(small.GetBoxes().size(), 1u);
  const OrientedBox& box = small.GetBoxes()[0].GetBox();
  EXPECT_EQ(box.GetExtents(), (eng::Vec3{5, 5, 5}));
  EXPECT_EQ(box.GetCentre(), (eng::Vec3{0, 500, 0}));

  // Approach points of the object target of tolerance 100: factor 0.8 → 80 + r away.
  const EObjectTarget target(*target_, 100.0f, 0.8f);
  // The distance is kept from the box and not from the object's centre: the nearest face is at x
  // 900, and 0.8 × 100 + 20 = 100 short of it is x 800.
  const eng::Vec4 a = target.GetApproachPoint(Pt(0, 0, 40), 20.0f);
  EXPECT_NEAR(a.x, 900.0f - 100.0f, 1e-3f);
  EXPECT_NEAR(a.y, 0.0f, 1e-3f);
  EXPECT_EQ(a.w, 1.0f);
  // The start is 50 from the face, less than the 100 to be kept, so there is no point to approach
  // and the object's position is used.
  const eng::Vec4 close = target.GetApproachPoint(Pt(850, 0, 0), 20.0f);
  EXPECT_EQ(close.x, 1000.0f) << "already within factor × tolerance + r: the stored position";
  const eng::Vec4 none = EObjectTarget(*target_, 0.0f, 0.8f).GetApproachPoint(Pt(0, 0, 0), 20.0f);
  EXPECT_EQ(none.x, 1000.0f) << "tolerance 0: the stored position";
  // Modes: 1 and 2 as given (factor 0.75), others count as 0.
  EXPECT_EQ(EObjectTarget(*target_, 100.0f, 1).GetApproachMode(0), 1);
  // The type of the third argument matters: an integer is an approach mode, which sets the factor,
  // while a float such as 0.8f is the factor itself. Writing 1 for 1.0f would silently choose a
  // mode.
  EXPECT_EQ(EObjectTarget(*target_, 100.0f, 2).GetApproachFactor(), 0.75f);
  EXPECT_EQ(EObjectTarget(*target_, 100.0f, 7).GetApproachMode(0), 0);
  EXPECT_EQ(EObjectTarget(*target_, 100.0f, -1).GetApproachMode(0), 0);
}

TEST_F(RouterTargets, SightNeedsAClearLineThroughBlockingShapesOnly) {
  // The class gives column 16 the value 1, and the sight target below asks for the same column.
  // This match is what lets its line pass through the pane.
  const TerrainClass* glass = world_.AddClass("glass", 0.0f, {{16, 1.0f}});
  // A pane the shot goes through, then (in the second case) a house.
  EGenericObject* pane = AddObject(20, AK_OBJECT, {700, 0, 0}, {RouterTargetBox({10, 200, 200}, {0, 0, 100})}, glass);
  const EObjectSightTarget sight(*target_, 16, 400.0f);
  EXPECT_EQ(sight.GetApproachFactor(), 0.8f);
  const ETransform pose = Pose(600, 0, 0);
  // Establishes that distance is no obstacle at this pose: the box face is 300 away and the
  // tolerance is 400. A refusal by the sight target below can therefore only come from the line of
  // sight.
  ASSERT_TRUE(EObjectTarget(*target_, 400.0f, 0.8f).IsReached(&mover_, pose));
  EXPECT_TRUE(sight.IsReached(&mover_, pose)) << "the pane's shootable value lets the line through";
  // The house has no terrain class and stands between the pose at x 600 and the box face at 900,
  // so the line meets a blocking shape.
  EGenericObject* house = AddObject(21, AK_HOUSE, {800, 0, 0}, {RouterTargetBox({10, 200, 200}, {0, 0, 100})});
  EXPECT_FALSE(sight.IsReached(&mover_, pose)) << "the house blocks";
  EXPECT_EQ(sight.GetApproachPoint(&mover_, Pt(0, 0, 0), 20.0f).x, 1000.0f) << "a blocked approach: the position";
  // Taking the house out again proves that it alone was the obstacle. The pane at x 700 is still
  // between the approach point, 900 - 320 - 20 = 560, and the box.
  scene_->RemoveActor(house);
  EXPECT_TRUE(sight.IsReached(&mover_, pose));
  const eng::Vec4 a = sight.GetApproachPoint(&mover_, Pt(0, 0, 0), 20.0f);
  EXPECT_NEAR(a.x, 900.0f - 0.8f * 400.0f - 20.0f, 1e-3f);
  (void)pane;
}

TEST_F(RouterTargets, TheRouteFinderMeasuresFromAnObjectsShapesWhereverThePoseIs) {
  eng::Vec3 offset;
  float distance = -1.0f;
  // The target's box (x 900..1100, y -50..50, z 0..80) as it stands, and at another pose.
  ASSERT_TRUE(finder_.GetObjectDistance(target_, {800, 0, 40}, offset, &distance));
  // The offset runs from the nearest point of the shapes to the point asked about: 800 - 900 =
  // -100 along x. The distance output may be null, and a point inside the box gives a zero offset.
  EXPECT_EQ(distance, 100.0f);
  EXPECT_EQ(offset, (eng::Vec3{-100, 0, 0}));
  ASSERT_TRUE(finder_.GetObjectDistance(target_, {1000, 0, 40}, offset, nullptr));
  EXPECT_EQ(offset, (eng::Vec3{})) << "inside";
  // The pose passed in replaces the object's own place: the box is measured as if it stood turned
  // at the origin. Its length of 200 then lies along y, reaching to 100, which leaves 200 to the
  // point at y 300.
  ASSERT_TRUE(finder_.GetShapesDistance(target_, Pose(0, 0, 0, eng::kPi / 2), {0, 300, 40}, offset, &distance));
  EXPECT_NEAR(distance, 200.0f, 1e-3f) << "turned a quarter: 100 long along y";
  eng::Vec3 game;
  EXPECT_TRUE(finder_.GetNearestShapeOffset(target_, {800, 0, 40}, game)) << "what the game objects ask";
  EXPECT_EQ(game, (eng::Vec3{-100, 0, 0}));
  EGenericObject* bare = AddObject(11, AK_OBJECT, {0, 500, 0}, {});
  // No shapes and no object both return false, so a caller must check the result before using the
  // offset or the distance.
  EXPECT_FALSE(finder_.GetObjectDistance(bare, {0, 0, 0}, offset, &distance)) << "no shapes";
  EXPECT_FALSE(finder_.GetShapesDistance(nullptr, Pose(0, 0), {0, 0, 0}, offset, &distance));

  // The nearest hit along a segment, by kind mask and ignored actors.
  EGenericObject* house = AddObject(21, AK_HOUSE, {500, 0, 0}, {RouterTargetBox({10, 200, 200}, {0, 0, 100})});
  int32_t hit = -1;
  eng::Vec3 at;
  // The last two arguments are actors to ignore. The segment starts inside the mover's own box, so
  // the mover has to be named there or it becomes the nearest hit, as the next search shows. The
  // house face at 500 - 5 = 495 lies before the object's at 900.
  ASSERT_TRUE(finder_.FindNearestIntersection({0, 0, 40}, {1000, 0, 40}, 16, 0, 0x205E, &hit, &at, &mover_, nullptr));
  EXPECT_EQ(hit, 21) << "the house before the object";
  EXPECT_NEAR(at.x, 495.0f, 1e-3f);
  ASSERT_TRUE(finder_.FindNearestIntersection({0, 0, 40}, {1000, 0, 40}, 16, 0, 0x205E, &hit, nullptr, house, nullptr));
  EXPECT_EQ(hit, 50) << "the mover itself, unless ignored";
  ASSERT_TRUE(finder_.FindNearestIntersection({0, 0, 40}, {1000, 0, 40}, 16, 0, 0x205E, &hit, nullptr, house, &mover_));
  EXPECT_EQ(hit, 10);
  // Nothing is ignored here, yet the mask admits vehicles alone, so the mover, the house and the
  // object are all passed over.
  EXPECT_FALSE(finder_.FindNearestIntersection({0, 0, 40}, {1000, 0, 40}, 16, 0, AK_VEHICLE, &hit, nullptr, nullptr,
                                               nullptr))
      << "no vehicle on the way";
  EXPECT_EQ(ERouteFinder::Get(), &finder_);
}

// ---------------------------------------------------------------------------------------------
// Clones and kinds

TEST_F(RouterTargets, ClonesCopyTheirValuesAndObjectClonesFollowTheirObject) {
  EPointTarget point(Pt(1, 2, 3), 0.5f);
  // Changed after construction so that the clone is shown to copy the current tolerance and not to
  // fall back to the default of 25.
  point.SetTolerances(9.0f);
  const auto p = point.Clone();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetKind(), ERouterTarget::kPoint);
  EXPECT_TRUE(p->HasHeading(0));
  EXPECT_EQ(p->GetHeading(0), 0.5f);
  EXPECT_EQ(static_cast<EPointTarget&>(*p).GetTolerance(), 9.0f);

  EPointSetTarget set({Pt(0, 0), Pt(5, 5)}, {1.0f, 2.0f}, {true, false});
  set.SetTolerance(1, 4.0f);
  const auto s = set.Clone();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(static_cast<EPointSetTarget&>(*s).GetTolerance(1), 4.0f);
  EXPECT_TRUE(s->HasHeading(0));
  EXPECT_FALSE(s->HasHeading(1));

  const auto r = ERadiusTarget(Pt(7, 8, 9), 42.0f).Clone();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(static_cast<ERadiusTarget&>(*r).GetRadius(), 42.0f);

  const EObjectSightTarget sight(*target_, 16, 300.0f, 2);
  // Moving the object after the target was made separates the two behaviours: the target keeps the
  // position and boxes it took at construction, while a clone made now reads them from the object
  // again. The column and approach mode are still copied from the original.
  Move(*target_, {2000, 500, 0});
  const auto moved = sight.Clone();
  ASSERT_NE(moved, nullptr);
  const auto& clone = static_cast<const EObjectSightTarget&>(*moved);
  EXPECT_EQ(clone.GetKind(), ERouterTarget::kObjectSight);
  EXPECT_EQ(clone.GetPoint(0).x, 2000.0f) << "the object's new position";
  EXPECT_EQ(clone.GetBoxes()[0].GetBox().GetCentre().x, 2000.0f) << "and its new boxes";
  EXPECT_EQ(sight.GetBoxes()[0].GetBox().GetCentre().x, 1000.0f) << "the original keeps its copies";
  EXPECT_EQ(clone.GetColumn(), 16);
  EXPECT_EQ(clone.GetApproachMode(0), 2);

  scene_->RemoveActor(target_);
  target_ = nullptr;
  // A null clone is the sign that the object no longer exists, so callers of Clone have to check
  // for it. The search below does so: it keeps no target and starts failed instead of computing.
  EXPECT_EQ(sight.Clone(), nullptr) << "the object is gone";
  // A search for a gone object starts failed.
  PlainSearch search(ERouterSearch::kLocal, &mover_, Pose(0, 0), &sight, 0);
  EXPECT_EQ(search.GetState(), ERouterSearch::kFailed);
  EXPECT_EQ(search.GetTarget(), nullptr);
}

TEST_F(RouterTargets, CreateByKindMakesEmptyTargetsForLoading) {
  // The range runs past both ends of the valid kinds 1 to 5, so that unknown values, as a damaged
  // record may hold, are seen to give null.
  for (int32_t kind = -1; kind <= 6; ++kind) {
    SCOPED_TRACE(kind);
    const auto made = ERouterTarget::CreateByKind(kind);
    if (kind < 1 || kind > 5) {
      EXPECT_EQ(made, nullptr);
      continue;
    }
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetKind(), kind);
    EXPECT_EQ(made->GetPointCount(), kind == ERouterTarget::kPointSet ? 0 : 1);
    // The point set has no points at this stage, yet asking for point 0 still yields the origin
    // with w 1 and not an access outside the list.
    const eng::Vec4& p = made->GetPoint(0);
    EXPECT_TRUE(p.x == 0 && p.y == 0 && p.z == 0 && p.w == 1);
  }
  const auto object = ERouterTarget::CreateByKind(ERouterTarget::kObject);
  EXPECT_TRUE(static_cast<EObjectTarget&>(*object).GetBoxes().empty());
  EXPECT_FALSE(object->IsReached(&mover_, Pose(0, 0))) << "no boxes, never reached";
}

// ---------------------------------------------------------------------------------------------
// Stored forms

struct Golden {
  // One stored form to pin down: a maker for the target and a function that writes its expected
  // bytes by hand, with or without type tags. The bytes are not taken from the serializer, so a
  // change that alters writing and reading alike is still noticed.
  const char* what;
  std::function<std::unique_ptr<ERouterTarget>()> make;
  std::function<Record(bool typed)> record;
};

TEST_F(RouterTargets, GoldenBytesOfEveryKindTaggedAndUntagged) {
  std::vector<Golden> cases = {
      {"point",
       [] {
         auto t = std::make_unique<EPointTarget>(Pt(1.5f, -2.0f, 3.0f), 0.5f);
         t->SetTolerances(16.0f);
         return t;
       },
       [](bool typed) {
         Record r{typed, {}};
         return r.Int32(1).Vec3(1.5f, -2.0f, 3.0f).Bool(true).Float(0.5f).Float(16.0f);
       }},
      {"radius", [] { return std::make_unique<ERadiusTarget>(Pt(4, 5, 6), 250.0f); },
       [](bool typed) {
         Record r{typed, {}};
         return r.Int32(2).Vec3(4, 5, 6).Float(250.0f);
       }},
      {"point set",
       [] {
         auto t = std::make_unique<EPointSetTarget>(std::vector<eng::Vec4>{Pt(1, 2, 3), Pt(4, 5, 6)},
                                                    std::vector<float>{0.25f, 1.0f}, std::vector<bool>{true, false});
         t->SetTolerance(1, 9.0f);
         return t;
       },
       [](bool typed) {
         Record r{typed, {}};
         return r.Int32(3)
             .Int32(2).Vec3(1, 2, 3).Vec3(4, 5, 6)
             .Int32(2).Float(0.25f).Float(1.0f)
             .Int32(2).Bool(true).Bool(false)
             .Int32(2).Float(25.0f).Float(9.0f);
       }},
  };
  for (const Golden& c : cases) {
    for (bool typed : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (typed ? ", tagged" : ", untagged"));
      const auto target = c.make();
      const Bytes expected = c.record(typed).bytes;
      EXPECT_EQ(Body([&](BLArchive& a) { return target->SerializeTo(a); }, typed), expected);
      // The record starts with the kind, but the reader does not choose the class by it: the
      // object must already be of that kind. Here it comes from the target; a loader has to know
      // the kind beforehand.
      auto read = ERouterTarget::CreateByKind(target->GetKind());
      ASSERT_TRUE(ReadBody(expected, typed, [&](BLArchive& a) { return read->SerializeFrom(a); }));
      EXPECT_EQ(Body([&](BLArchive& a) { return read->SerializeTo(a); }, typed), expected) << "read back alike";
      // Cut short anywhere, the record is refused.
      for (size_t keep = 0; keep < expected.size(); ++keep) {
        auto cut = ERouterTarget::CreateByKind(target->GetKind());
        EXPECT_FALSE(ReadBody(Bytes(expected.begin(), expected.begin() + static_cast<long>(keep)), typed,
                              [&](BLArchive& a) { return cut->SerializeFrom(a); }))
            << keep;
      }
    }
  }
}

TEST_F(RouterTargets, ObjectRecordsCarryTheirBoxesAndSightItsColumn) {
  // Without boxes, by hand: kind, id, count, position, tolerance, mode, factor (and the column).
  for (bool typed : {false, true}) {
    SCOPED_TRACE(typed);
    Record object{typed, {}};
    object.Int32(4).Int32(10).Int32(0).Vec3(1000, 0, 0).Float(150.0f).Int32(2).Float(0.75f);
    Record sight{typed, {}};
    sight.Int32(5).Int32(10).Int32(0).Vec3(1000, 0, 0).Float(300.0f).Int32(0).Float(0.8f).UInt8(16);
    for (const Record* r : {&object, &sight}) {
      // The loop goes over pointers to the two local records, so comparing addresses is enough to
      // tell which kind to create.
      const int32_t kind = r == &object ? 4 : 5;
      auto read = ERouterTarget::CreateByKind(kind);
      ASSERT_TRUE(ReadBody(r->bytes, typed, [&](BLArchive& a) { return read->SerializeFrom(a); }));
      EXPECT_EQ(static_cast<EObjectTarget&>(*read).GetObject(), target_) << "the identifier resolves";
      EXPECT_EQ(Body([&](BLArchive& a) { return read->SerializeTo(a); }, typed), r->bytes);
    }
  }
  // With its box: the box's own record follows the count.
  const EObjectSightTarget sight(*target_, 16, 300.0f);
  const ECollisionBox& box = sight.GetBoxes()[0];
  Record expected;
  expected.Int32(5).Int32(10).Int32(1);
  // The box's bytes come from its own serializer, so this pins where the box stands in the record
  // and not how it is laid out inside. The tag setting must match the surrounding record, which is
  // untagged here.
  expected.Then(Body([&](BLArchive& a) { return box.SerializeTo(a); }, false));
  expected.Vec3(1000, 0, 0).Float(300.0f).Int32(0).Float(0.8f).UInt8(16);
  EXPECT_EQ(Body([&](BLArchive& a) { return sight.SerializeTo(a); }, false), expected.bytes);
  auto read = ERouterTarget::CreateByKind(5);
  ASSERT_TRUE(ReadBody(expected.bytes, false, [&](BLArchive& a) { return read->SerializeFrom(a); }));
  const auto& loaded = static_cast<const EObjectSightTarget&>(*read);
  ASSERT_EQ(loaded.GetBoxes().size(), 1u);
  EXPECT_EQ(loaded.GetBoxes()[0].GetBox().GetExtents(), box.GetBox().GetExtents());
  EXPECT_EQ(loaded.GetColumn(), 16);
  EXPECT_TRUE(loaded.IsReached(&mover_, Pose(1000, 0, 0)));
  // A box cut short names itself.
  Bytes cut(expected.bytes.begin(), expected.bytes.begin() + 20);
  // The 20 bytes hold the three leading integers, 12 bytes, and 8 bytes of the box. Reading
  // therefore fails inside the box, which the printed message tells apart from a failure
  // elsewhere.
  auto broken = ERouterTarget::CreateByKind(5);
  EXPECT_FALSE(ReadBody(cut, false, [&](BLArchive& a) { return broken->SerializeFrom(a); }));
  EXPECT_TRUE(console_.Printed("EObjectTarget::SerializeFrom failed (2)"));
  // An identifier that names nothing gives no object.
  Record orphan;
  orphan.Int32(4).Int32(999).Int32(0).Vec3(0, 0, 0).Float(1.0f).Int32(0).Float(0.5f);
  auto lost = ERouterTarget::CreateByKind(4);
  // An unknown identifier is not damage: the record loads and only the object is missing. The loss
  // shows up later, when the target cannot be cloned.
  ASSERT_TRUE(ReadBody(orphan.bytes, false, [&](BLArchive& a) { return lost->SerializeFrom(a); }));
  EXPECT_EQ(static_cast<EObjectTarget&>(*lost).GetObject(), nullptr);
  EXPECT_EQ(lost->Clone(), nullptr);
}

TEST_F(RouterTargets, HostileTargetRecordsAreRefusedAndChangeNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    int32_t kind;
    Record record;
  };
  std::vector<Case> cases;
  // Builds each record untagged, matching the reads below. The kind passed here decides which
  // class does the reading, while the bytes may claim another, as the first case does.
  auto add = [&](const char* what, int32_t kind, const std::function<void(Record&)>& fill) {
    Record r;
    fill(r);
    cases.push_back({what, kind, r});
  };
  add("another kind's record", 1, [](Record& r) { r.Int32(2).Vec3(0, 0, 0).Float(1.0f); });
  add("point not finite", 1, [&](Record& r) { r.Int32(1).Vec3(nan, 0, 0).Bool(false).Float(0).Float(25); });
  add("radius not finite", 2, [&](Record& r) { r.Int32(2).Vec3(0, 0, 0).Float(nan); });
  add("negative point count", 3, [](Record& r) { r.Int32(3).Int32(-1); });
  add("point count beyond the bytes", 3, [](Record& r) { r.Int32(3).Int32(0x7FFFFFFF).Vec3(1, 2, 3); });
  add("tolerances missing", 3, [](Record& r) {
    // Two points with no headings and no flags are acceptable so far, but the single tolerance
    // does not match the two points. Tolerances must be given for every point.
    r.Int32(3).Int32(2).Vec3(1, 2, 3).Vec3(4, 5, 6).Int32(0).Int32(0).Int32(1).Float(25);
  });
  add("heading not finite", 3, [&](Record& r) { r.Int32(3).Int32(1).Vec3(1, 2, 3).Int32(1).Float(nan); });
  add("negative box count", 4, [](Record& r) { r.Int32(4).Int32(10).Int32(-3); });
  add("box count beyond the bytes", 4, [](Record& r) { r.Int32(4).Int32(10).Int32(100000); });
  add("tolerance not finite", 4,
      [&](Record& r) { r.Int32(4).Int32(10).Int32(0).Vec3(0, 0, 0).Float(nan).Int32(0).Float(0.8f); });
  add("column beyond the terrain columns", 5,
      [](Record& r) { r.Int32(5).Int32(10).Int32(0).Vec3(0, 0, 0).Float(1).Int32(0).Float(0.8f).UInt8(19); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto target = ERouterTarget::CreateByKind(c.kind);
    // Comparing the written form before and after shows a partly applied record. The column is the
    // last byte of its record, so in that case a reader that stored fields as it went would
    // already have changed the position and the tolerance.
    const Bytes before = Body([&](BLArchive& a) { return target->SerializeTo(a); }, false);
    EXPECT_FALSE(ReadBody(c.record.bytes, false, [&](BLArchive& a) { return target->SerializeFrom(a); }));
    EXPECT_EQ(Body([&](BLArchive& a) { return target->SerializeTo(a); }, false), before) << "unchanged";
  }
}

// ---------------------------------------------------------------------------------------------
// The search base

TEST_F(RouterTargets, SearchWeightsStatesAndConstruction) {
  struct Case {
    uint32_t kind;
    int role;
    int32_t weight;
  } const cases[] = {{AK_PERSON, 0, 5}, {AK_PERSON, 1, 2}, {AK_PERSON, 5, 1}, {AK_PERSON, 2, 5}, {AK_VEHICLE, 1, 5}};
  // The role matters for persons only: role 1 weighs 2 and role 5 weighs 1, while the vehicle with
  // role 1 keeps the general 5, as does a null object.
  for (const Case& c : cases) {
    Unit unit(c.kind, c.role);
    EXPECT_EQ(ERouterSearch::WeightOf(&unit), c.weight) << c.kind << " role " << c.role;
  }
  EXPECT_EQ(ERouterSearch::WeightOf(nullptr), 5);
  const char* const texts[] = {"failed", "failed canceled", "", "success", "success with limit", "computing"};
  // The array is indexed by the state's number, so its order is part of the test. State 2 has an
  // empty text of its own, the same as an unknown number gives.
  for (int32_t state = 0; state <= 5; ++state) EXPECT_STREQ(ERouterSearch::GetStateText(state), texts[state]);
  EXPECT_STREQ(ERouterSearch::GetStateText(9), "");

  const EPointTarget goal(Pt(500, 0), 1.0f);
  // Set before the search is made, since the search takes the terrain class over in its
  // constructor.
  mover_.mTerrainClass = 3;
  PlainSearch search(ERouterSearch::kStreet, &mover_, Pose(1, 2, 3, 0.5f), &goal, 0x1200);
  EXPECT_EQ(search.GetKind(), ERouterSearch::kStreet);
  EXPECT_EQ(search.GetObjectId(), 50);
  EXPECT_EQ(search.GetTerrainClass(), 3);
  EXPECT_EQ(search.GetState(), ERouterSearch::kComputing);
  EXPECT_EQ(search.GetFlags(), 0x1200);
  ASSERT_NE(search.GetTarget(), nullptr);
  EXPECT_NE(search.GetTarget(), &goal) << "its own clone";
  EXPECT_EQ(search.GetStartPosition().w, 1.0f);
  EXPECT_EQ(search.GetPath().GetType(), ERouterPath::kEmpty);

  PlainSearch none(ERouterSearch::kLocal, &mover_, Pose(0, 0), nullptr, 0);
  EXPECT_EQ(none.GetState(), ERouterSearch::kFailed) << "nothing to search for";
  // The form used for loading has no mover yet: object id -1, terrain class 20 and weight 5 stand
  // until a record is read.
  PlainSearch loading(ERouterSearch::kHeli);
  EXPECT_EQ(loading.GetObjectId(), -1);
  EXPECT_EQ(loading.GetTerrainClass(), 20);
  EXPECT_EQ(loading.GetWeight(), 5);
  EXPECT_EQ(loading.GetState(), ERouterSearch::kComputing);
}

TEST_F(RouterTargets, TheSearchesCommonPartRoundTripsAndRefusesDamage) {
  // The saved search's object is found again in the scene.
  world_.Add(60, AK_PERSON, {10, 20, 30});
  auto* unit = new Unit(AK_PERSON);
  // The id must equal that of the actor added to the world above, and the unit must be in the
  // scene, because loading finds it by this id alone. The terrain class 4 checked after loading is
  // set on the unit here.
  unit->mID = 60;
  unit->mTerrainClass = 4;
  ASSERT_EQ(scene_->AddActor(unit, false), unit);
  const EPointSetTarget goal({Pt(100, 0), Pt(200, 0)});
  PlainSearch saved(ERouterSearch::kLocal, unit, Pose(10, 20, 30, 1.0f), &goal, 0x8000);
  saved.Path().SetType(ERouterPath::kPolyline);
  saved.Path().AddNode(Pt(10, 20), 0.0f, 0);
  saved.Path().AddNode(Pt(100, 20), 0.0f, 1);
  for (bool typed : {false, true}) {
    SCOPED_TRACE(typed);
    const Bytes bytes = Body([&](BLArchive& a) { return saved.SerializeTo(a); }, typed);
    // By hand up to the target: kind, identifier, position, 36 bytes of rotation, target kind.
    Record head{typed, {}};
    // Only the start is compared by hand. The rotation comes from a computed sine and cosine, so
    // it is checked after loading within a small margin instead.
    head.Int32(1).Int32(60).Vec3(10, 20, 30);
    ASSERT_GT(bytes.size(), head.bytes.size());
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(head.bytes.size())), head.bytes);
    PlainSearch read(ERouterSearch::kLocal);
    ASSERT_TRUE(ReadBody(bytes, typed, [&](BLArchive& a) { return read.SerializeFrom(a); }));
    EXPECT_EQ(read.GetObject(), unit);
    EXPECT_EQ(read.GetTerrainClass(), 4);
    EXPECT_EQ(read.GetFlags(), 0x8000);
    EXPECT_EQ(read.GetWeight(), 5);
    EXPECT_EQ(read.GetState(), ERouterSearch::kComputing);
    ASSERT_NE(read.GetTarget(), nullptr);
    EXPECT_EQ(read.GetTarget()->GetPointCount(), 2);
    EXPECT_EQ(read.GetPath().FindFirstDifference(saved.GetPath()), -1);
    EXPECT_NEAR(read.GetStartRotation().m[1], saved.GetStartRotation().m[1], 1e-6f);
    // Writing the loaded search again must give the same bytes, which also covers fields that no
    // check above asks for.
    EXPECT_EQ(Body([&](BLArchive& a) { return read.SerializeTo(a); }, typed), bytes);
    // Cut short anywhere.
    for (size_t keep = 0; keep < bytes.size(); ++keep) {
      PlainSearch cut(ERouterSearch::kLocal);
      EXPECT_FALSE(ReadBody(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(keep)), typed,
                            [&](BLArchive& a) { return cut.SerializeFrom(a); }))
          << keep;
    }
  }
  // Fields refused by hand-made records: the part before the target, then the rest.
  auto record = [&](int32_t kind, int32_t targetKind, int32_t state, int32_t weight) {
    Record r;
    r.Int32(kind).Int32(50).Vec3(0, 0, 0);
    // Positions 0, 4 and 8 of the nine values are 1, the diagonal of a 3 × 3 matrix, so the record
    // holds an unturned start.
    for (int i = 0; i < 9; ++i) r.Float(i % 4 == 0 ? 1.0f : 0.0f);
    r.Int32(targetKind);
    // The target's kind appears twice: once in the search, to choose the class to create, and
    // again at the start of the target's own record. With kind 0 no target follows.
    if (targetKind == 1) r.Int32(1).Vec3(5, 5, 5).Bool(false).Float(0).Float(25);
    r.Int32(0).Int32(state).Int32(weight);
    r.Then(testsupport::B({0, 0, 0}));  // an empty path
    return r.bytes;
  };
  {
    PlainSearch fine(ERouterSearch::kLocal);
    // Shows first that the handmade layout is accepted, and that state and weight come from the
    // record: the weight is 2 here although a new search has 5.
    ASSERT_TRUE(ReadBody(record(1, 1, 3, 2), false, [&](BLArchive& a) { return fine.SerializeFrom(a); }));
    EXPECT_EQ(fine.GetState(), 3);
    EXPECT_EQ(fine.GetWeight(), 2);
  }
  struct Case {
    const char* what;
    Bytes bytes;
  } const cases[] = {
      {"another search kind", record(2, 0, 5, 5)}, {"unknown target kind", record(1, 9, 5, 5)},
      {"state 6", record(1, 0, 6, 5)},             {"weight 0", record(1, 0, 5, 0)},
      {"negative weight", record(1, 0, 5, -2)},
  };
  for (const Case& c : cases) {
    PlainSearch search(ERouterSearch::kLocal);
    EXPECT_FALSE(ReadBody(c.bytes, false, [&](BLArchive& a) { return search.SerializeFrom(a); })) << c.what;
  }
  Bytes badPath = record(1, 0, 5, 5);
  // The count is a 16-bit value with its low byte first, so setting the record's last byte to 0x80
  // turns 0 into 0x8000, which is negative.
  badPath[badPath.size() - 1] = 0x80;  // node count -32768
  PlainSearch search(ERouterSearch::kLocal);
  EXPECT_FALSE(ReadBody(badPath, false, [&](BLArchive& a) { return search.SerializeFrom(a); }));
  // The message shows that the path was what failed. Everything before it was accepted, including
  // target kind 0 with state 5 and weight 5, so the state and weight cases above differ from a
  // readable start by one field.
  EXPECT_TRUE(console_.Printed("ERouterSearch::SerializeFrom failed with !mPath.SerializeFrom"));
}

}  // namespace
