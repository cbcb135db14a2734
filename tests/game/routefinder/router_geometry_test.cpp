// The route finder's geometry helpers: segment distance and intersection with their fixed
// tolerances, clipping, the ground outline of a box's corners, the heading transform, the
// triangle grow step, waypoints and saved corner keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "baselib/archive.h"
#include "game/actors/curve.h"
#include "game/routefinder/collision_shape.h"
#include "game/routefinder/router_geometry.h"
#include "game/routefinder/router_polygon.h"
#include "tests/game/geometry/geometry_test_support.h"
#include "tests/game/routefinder/routefinder_test_support.h"
#include "tests/support/router_scene.h"

namespace {

using eng::Vec3;

using routertest::ExpectNear;

// The segments run p0 to p1 and q0 to q1, and distance is the expected gap measured on the ground.
struct DistanceCase {
  const char* what;
  Vec3 p0, p1, q0, q1;
  float distance;
};

// The expected values follow from the nearest pair of points. In the skew case (1, 0) is nearest
// to (3, 1), so 2 across and 1 up give the root of 5; past the end, (10, 0) to (13, 4) gives the
// 3-4-5 triangle.
TEST(RouterGeometry, SegmentDistanceCases) {
  const DistanceCase cases[] = {
      {"exactly parallel, 5 apart", {0, 0, 0}, {10, 0, 0}, {0, 5, 0}, {10, 5, 0}, 5.0f},
      {"parallel and shifted past the end", {0, 0, 0}, {10, 0, 0}, {13, 4, 0}, {20, 4, 0}, 5.0f},
      {"crossing", {0, 0, 0}, {10, 0, 0}, {5, -5, 0}, {5, 5, 0}, 0.0f},
      {"skew, end to interior", {0, 0, 0}, {1, 0, 0}, {3, 1, 0}, {3, 5, 0}, std::sqrt(5.0f)},
      {"height is ignored", {0, 0, 0}, {10, 0, 0}, {5, 2, 50}, {5, 9, -50}, 2.0f},
      {"second segment a point beside the first", {0, 0, 0}, {10, 0, 0}, {5, 3, 0}, {5, 3, 0}, 3.0f},
      {"second segment a point past the end", {0, 0, 0}, {10, 0, 0}, {13, 4, 0}, {13, 4, 0}, 5.0f},
      {"first segment a point", {3, 4, 0}, {3, 4, 0}, {0, 0, 0}, {0, 10, 0}, 3.0f},
      {"both points", {0, 0, 0}, {0, 0, 0}, {3, 4, 0}, {3, 4, 0}, 5.0f},
  };
  for (const DistanceCase& c : cases) {
    const float d = SegmentDistance2D(c.p0, c.p1, c.q0, c.q1);
    // Four rows have a segment of length zero, where dividing by the squared length without a
    // check would give NaN or infinity.
    EXPECT_TRUE(std::isfinite(d)) << c.what;
    EXPECT_NEAR(d, c.distance, 1e-4f) << c.what;
  }
}

// The result is 0 for no meeting, 1 for one point and 2 for an overlap. For a crossing, a lies on
// the first segment and b on the second, each at its own height; for an overlap, they are the two
// ends of the shared stretch.
struct IntersectCase {
  const char* what;
  Vec3 p0, p1, q0, q1;
  int result;
  Vec3 a, b;
  bool checkB = false;  // a crossing or an overlap also places B
};

// A crossing too close to an end does not count: 0.005 along a length of 10 is 0.0005 and gives 0.
// Collinear segments that share just an end still give 1. Height decides nothing in a crossing,
// yet two single points must agree in height too.
TEST(RouterGeometry, IntersectSegmentsCases) {
  const IntersectCase cases[] = {
      {"crossing in the middle, each with its own height", {0, 0, 0}, {10, 0, 0}, {5, -5, 2}, {5, 5, 2}, 1, {5, 0, 0}, {5, 0, 2}, true},
      {"crossing 0.0005 of the length from an end", {0, 0, 0}, {10, 0, 0}, {0.005f, -5, 0}, {0.005f, 5, 0}, 0, {}, {}},
      {"crossing 0.0005 from the second's end", {0, 0, 0}, {10, 0, 0}, {5, -0.005f, 0}, {5, 9.995f, 0}, 0, {}, {}},
      {"parallel and apart", {0, 0, 0}, {10, 0, 0}, {0, 1, 0}, {10, 1, 0}, 0, {}, {}},
      {"collinear overlap gives its ends on the second", {0, 0, 0}, {10, 0, 0}, {5, 0, 0}, {15, 0, 0}, 2, {5, 0, 0}, {10, 0, 0}, true},
      {"collinear on a vertical line", {0, 0, 0}, {0, 10, 0}, {0, 5, 0}, {0, 15, 0}, 2, {0, 5, 0}, {0, 10, 0}, true},
      {"collinear touching at one point", {0, 0, 0}, {5, 0, 0}, {5, 0, 0}, {10, 0, 0}, 1, {5, 0, 0}, {}},
      {"collinear apart", {0, 0, 0}, {5, 0, 0}, {6, 0, 0}, {10, 0, 0}, 0, {}, {}},
      {"a point on the second", {3, 0, 0}, {3, 0, 0}, {0, 0, 0}, {10, 0, 0}, 1, {3, 0, 0}, {}},
      {"a point off the second's range", {12, 0, 0}, {12, 0, 0}, {0, 0, 0}, {10, 0, 0}, 0, {}, {}},
      {"the second a point on the first", {0, 0, 0}, {10, 0, 0}, {4, 0, 0}, {4, 0, 0}, 1, {4, 0, 0}, {}},
      {"two equal points", {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, 1, {1, 1, 1}, {}},
      {"two points differing in height", {1, 1, 1}, {1, 1, 1}, {1, 1, 2}, {1, 1, 2}, 0, {}, {}},
  };
  for (const IntersectCase& c : cases) {
    // The -99 start values match no expected point, so an output left unwritten fails the
    // comparison instead of passing as a zero.
    Vec3 a{-99, -99, -99}, b{-99, -99, -99};
    const int result = IntersectSegments2D(c.p0, c.p1, c.q0, c.q1, a, b);
    EXPECT_EQ(result, c.result) << c.what;
    if (result >= 1 && c.result >= 1) ExpectNear(a, c.a);
    if (c.checkB && result == c.result) ExpectNear(b, c.b);
  }
}

// The range test takes the point first, then the two ends in either sense, and counts the end
// itself as inside.
TEST(RouterGeometry, RangeNearEndAndBehind) {
  EXPECT_TRUE(IsInSegmentRange({5, 0, 0}, {10, 0, 0}, {0, 0, 0}));
  EXPECT_TRUE(IsInSegmentRange({0, 0, 0}, {10, 0, 0}, {0, 0, 0}));
  EXPECT_FALSE(IsInSegmentRange({11, 0, 0}, {10, 0, 0}, {0, 0, 0}));
  // All three points share x = 2, so x cannot tell inside from outside; y = 7 lies between 0 and
  // 10.
  EXPECT_TRUE(IsInSegmentRange({2, 7, 0}, {2, 10, 0}, {2, 0, 0}));   // vertical: by y
  EXPECT_FALSE(IsInSegmentRange({2, -1, 0}, {2, 10, 0}, {2, 0, 0}));
  // The two offsets bracket the tolerance: 0.005 still counts as near, 0.02 no longer does.
  EXPECT_TRUE(IsNearSegmentEnd({0, 0, 0}, {10, 0, 0}, {10.005f, 0, 0}));
  EXPECT_FALSE(IsNearSegmentEnd({0, 0, 0}, {10, 0, 0}, {10, 0, 0.02f}));  // 3D
  // The offset (-1, 0.5) has product -1 with the direction (1, 0), so it is behind; the offset (0,
  // 1) below has product 0 and is not.
  EXPECT_TRUE(IsBehindPoint({0, 0, 0}, {1, 0, 0}, {-1, 0.5f, 0}));
  EXPECT_FALSE(IsBehindPoint({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));  // at right angles is not behind
}

TEST(RouterGeometry, ClipSegmentAtLine) {
  const Vec3 a{1, 2, 3}, b{5, 2, 3};
  ExpectNear(ClipSegmentAtLine(a, b, {0, 5, 0}, {10, 5, 0}), a);  // parallel line: the start
  // The line x = 4 is met 0.4 of the way along, so the height is 0.4 of 10. The next two lines
  // would be met at 2.0 and -0.3 of the way, and the answer is held to the segment's end and
  // start.
  ExpectNear(ClipSegmentAtLine({0, 0, 0}, {10, 0, 10}, {4, -1, 0}, {4, 1, 0}), {4, 0, 4});  // height follows
  ExpectNear(ClipSegmentAtLine({0, 0, 0}, {10, 0, 10}, {20, -1, 0}, {20, 1, 0}), {10, 0, 10});  // past the end
  ExpectNear(ClipSegmentAtLine({0, 0, 0}, {10, 0, 10}, {-3, -1, 0}, {-3, 1, 0}), {0, 0, 0});    // before it
}

TEST(RouterGeometry, ConvexHullOfBoxCorners) {
  // Bits 0, 1 and 2 of the index choose the sign of x, y and z, so index 6 is (-x, +y, +z).
  // Corners i and i + 4 share a ground position unless the box tilts, which means the hull has to
  // merge eight points into four.
  auto corners = [](const Vec3& half, const eng::Mat3& rotation, std::vector<Vec3>& out) {
    out.clear();
    for (int i = 0; i < 8; ++i)
      out.push_back(rotation * Vec3{(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z});
  };
  std::vector<Vec3> points;
  Vec3 out[8];
  // A footprint under 3 across thins to one point: the last of the cluster.
  corners({1, 1, 1}, {}, points);
  ASSERT_EQ(ConvexHull2D(points.data(), 8, out), 1);
  ExpectNear(out[0], points[7]);
  // A rectangle: four points from its highest-y corner (the first such), counter-clockwise.
  corners({5, 3, 1}, {}, points);
  ASSERT_EQ(ConvexHull2D(points.data(), 8, out), 4);
  // Corners 2 and 6 coincide on the ground at (-5, 3); the expected height of 1 shows that the
  // later of the pair is kept.
  ExpectNear(out[0], {-5, 3, 1});
  ERouterPolygon outline;
  outline.SetPoints(out, 4);
  EXPECT_NEAR(outline.GetArea(), 60.0f, 1e-3f);
  // A turned box keeps four corners; its hull starts at the highest one.
  corners({5, 3, 1}, eng::RotationZ(0.3f), points);
  ASSERT_EQ(ConvexHull2D(points.data(), 8, out), 4);
  for (const Vec3& p : points) EXPECT_LE(p.y, out[0].y + 1e-5f);
  outline.SetPoints(out, 4);
  EXPECT_NEAR(outline.GetArea(), 60.0f, 1e-2f);
  // With no clockwise turn the outline keeps its counter-clockwise order after the box is turned.
  EXPECT_FALSE(outline.HasClockwiseTurn());
  // An inner point is dropped.
  const Vec3 square[5] = {{0, 0, 0}, {20, 0, 0}, {10, 5, 0}, {20, 20, 0}, {0, 20, 0}};
  EXPECT_EQ(ConvexHull2D(square, 5, out), 4);
  // Nothing, or more than eight points, gives 0.
  EXPECT_EQ(ConvexHull2D(points.data(), 0, out), 0);
  const Vec3 nine[9] = {};
  // The nine points are all equal and would thin to a single one, so a result of 0 can only come
  // from the limit on the count.
  EXPECT_EQ(ConvexHull2D(nine, 9, out), 0);
}

// Each corner moves by the amount times the sum of the unit vectors pointing at it from the other
// two. For b these are (1, 0) and (0.7071, -0.7071), which add up to (1.7071, -0.7071). Had a
// moved first, the direction from a to b would no longer be (1, 0), so the old corners must be
// used throughout.
TEST(RouterGeometry, GrowTriangleMovesEachCornerFromTheOldOnes) {
  Vec3 a{0, 0, 0}, b{10, 0, 0}, c{0, 10, 0};
  GrowTriangle(a, b, c, 1.0f);
  ExpectNear(a, {-1, -1, 0});
  ExpectNear(b, {11.70710678f, -0.70710678f, 0});
  ExpectNear(c, {-0.70710678f, 11.70710678f, 0});
  GrowTriangle(a, b, c, -1.0f);  // back (near enough: the corners moved along the same bisectors)
  // The way back is measured on the grown triangle, whose angles differ slightly, so a.x returns
  // to about 0.023 rather than 0.
  EXPECT_NEAR(a.x, 0.0f, 0.05f);
  // Between p and q there is no direction to normalise, as their distance is zero.
  Vec3 p{1, 1, 0}, q{1, 1, 0}, r{4, 5, 0};  // two equal corners: no NaN
  GrowTriangle(p, q, r, 2.0f);
  for (const Vec3& v : {p, q, r}) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
}

TEST(RouterGeometry, HeadingTransformUsesTheEngineTurnAndThePlacement) {
  routertest::RouterScene scene;
  ETransform pose;
  // With -1 for the object, the position and heading go into the transform as given.
  MakeHeadingTransform(-1, {{3, 4, 5}, eng::kPi / 2}, pose);
  ExpectNear(pose.position, {3, 4, 5});
  const eng::Mat3 turn = eng::RotationZ(eng::kPi / 2);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(pose.rotation.m[i], turn.m[i], 1e-6f);
  ExpectNear(pose.rotation.Column(0), {0, 1, 0});  // forward turned from +x to +y
  // An object that tilts to the ground changes the pair.
  scene.Add(7, AK_VEHICLE).groundTilt = 0.2f;
  MakeHeadingTransform(7, {{3, 4, 5}, 0.0f}, pose);
  // The height changes from 5 to 6, so the tilt affects the position as well as the rotation. The
  // heading is 0 here, which leaves the sine of the tilt alone in the element checked next.
  ExpectNear(pose.position, {3, 4, 6});
  EXPECT_NEAR(pose.rotation(2, 1), std::sin(0.2f), 1e-5f);
}

// The point is changed in place: 3 plus the raise of 50 stays 53. The test relies on no grid being
// set when it runs.
TEST(RouterGeometry, SnapWithoutGridKeepsTheRaisedHeight) {
  Vec3 p{1, 2, 3};
  SnapPointToGround(p, 50.0f);
  EXPECT_FLOAT_EQ(p.z, 53.0f);
}

TEST(RouterGeometry, WaypointsNumberFromOneCounter) {
  ERouterPolygon polygon;
  ERouterWaypoint free({1, 2, 3}, 0.5f);
  ERouterWaypoint corner(polygon, 3, {4, 5, 6}, 0.0f);
  // Only the difference of the numbers is checked, because other tests may already have drawn from
  // the counter. No other waypoint may be made between these two.
  EXPECT_EQ(corner.mID, free.mID + 1);
  EXPECT_GE(free.mID, 1);
  EXPECT_EQ(free.mCorner, -1);
  EXPECT_EQ(corner.mCorner, 3);
  EXPECT_EQ(free.mLink, nullptr);
  EXPECT_TRUE(free.mNeighbours.empty());
  EXPECT_FLOAT_EQ(free.mValue, 0.5f);
}

class CornerKeys : public geomtest::StoredForms {};

// Knows one shape at most and answers null for any other serial, or while no shape is set. It only
// borrows the pointer, so the shape must outlive its use.
struct Lookup : RouterShapeLookup {
  const ECollisionObject* shape = nullptr;
  const ECollisionObject* FindShape(int32_t serial) const override {
    return shape != nullptr && shape->GetSerial() == serial ? shape : nullptr;
  }
};

TEST_F(CornerKeys, ReadResolvesShapesAndPassages) {
  routertest::RouterScene scene;
  scene.Add(40, AK_OBJECT);
  ECollisionBox box({1, 1, 1}, {}, {}, {}, {}, -1, false);
  Lookup lookup;
  lookup.shape = &box;
  // Both archive forms, with and without type tags, must read back alike.
  for (bool typed : {false, true}) {
    const CornerKey known{box.GetSerial(), 2, true, 40};
    // Neither reference can be resolved on reading: the lookup holds only the box's own serial,
    // and the scene has no object 41.
    const CornerKey unknown{box.GetSerial() + 1000, 5, false, 41};
    const auto bytes = WriteArchive(
        [&](BLArchive& a) { return WriteCornerKey(a, known) && WriteCornerKey(a, unknown); }, typed);
    CornerKey first, second;
    ASSERT_TRUE(ReadArchive(bytes, [&](BLArchive& a) {
      return ReadCornerKey(a, lookup, first) && ReadCornerKey(a, lookup, second);
    }));
    EXPECT_EQ(first.obstacle, box.GetSerial());
    EXPECT_EQ(first.corner, 2);
    EXPECT_TRUE(first.walkReverse);
    EXPECT_EQ(first.passage, 40);
    // An unresolved reference does not fail the read. The obstacle becomes 0 and the passage -1,
    // while the corner keeps its stored 5.
    EXPECT_EQ(second.obstacle, 0);   // no such shape
    EXPECT_EQ(second.passage, -1);   // no such object
    EXPECT_EQ(second.corner, 5);
    auto cut = bytes;
    // The cut falls in the second key, so the first still reads in full and the failure must leave
    // the second key's 9s alone.
    cut.resize(cut.size() - 2);
    CornerKey untouched{9, 9, false, 9};
    EXPECT_FALSE(ReadArchive(cut, [&](BLArchive& a) {
      return ReadCornerKey(a, lookup, first) && ReadCornerKey(a, lookup, untouched);
    }));
    EXPECT_EQ(untouched.obstacle, 9);
  }
}

TEST_F(CornerKeys, TransformRawFormRoundTripAndDamage) {
  ETransform pose{{1, 2, 3}, eng::RotationZ(0.5f)};
  const auto bytes = WriteArchive([&](BLArchive& a) { return pose.WriteRaw(a); });
  ETransform read;
  ASSERT_TRUE(ReadArchive(bytes, [&](BLArchive& a) { return read.ReadRaw(a); }));
  ExpectNear(read.position, pose.position);
  for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(read.rotation.m[i], pose.rotation.m[i]);
  auto cut = bytes;
  cut.resize(cut.size() - 4);
  ETransform refused;
  EXPECT_FALSE(ReadArchive(cut, [&](BLArchive& a) { return refused.ReadRaw(a); }));
  // A refused read must not leave part of the stored position behind, so the target still holds
  // its default zeros.
  EXPECT_EQ(refused.position, Vec3{});
  ETransform bad{{std::nanf(""), 0, 0}, {}};
  const auto nan = WriteArchive([&](BLArchive& a) { return bad.WriteRaw(a); });
  EXPECT_FALSE(ReadArchive(nan, [&](BLArchive& a) { return refused.ReadRaw(a); }));
}

}  // namespace

// The curve's length works out the rule's ten ground speeds side by side; it must give, bit for
// bit, the ten-point Gauss-Legendre sum of the derivative's ground length taken one point at a time.
TEST(CurveLength, TheTenSpeedsSideBySideGiveThePlainRulesLengthBitForBit) {
  // The rule is symmetric about the middle, so five abscissae and weights stand for ten points,
  // each used once on either side.
  constexpr float kAbscissae[5] = {0.1488743390f, 0.4333953941f, 0.6794095683f, 0.8650633667f, 0.9739065285f};
  constexpr float kWeights[5] = {0.2955242247f, 0.2692667193f, 0.2190863625f, 0.1494513492f, 0.0666713443f};
  auto plain = [&](const ECurve& curve, float a, float b) {
    auto speed = [&](float t) {
      const eng::Vec4 d = curve.Derivative(t);
      return std::sqrt(d.x * d.x + d.y * d.y);
    };
    // Maps the rule's range of -1 to 1 onto a to b. For 0 to 1 both m and h are 0.5, so the first
    // pair sits at about 0.574 and 0.426. When b is below a, h is negative and so is the length.
    const float m = 0.5f * (a + b), h = 0.5f * (b - a);
    float sum = 0.0f;
    // The order of these additions is part of the expected value: float sums depend on grouping,
    // and another order could change the last bits.
    for (int k = 0; k < 5; ++k) sum += kWeights[k] * (speed(m + h * kAbscissae[k]) + speed(m - h * kAbscissae[k]));
    return h * sum;
  };
  const auto p = [](float x, float y, float z = 0.0f) { return eng::Vec4{x, y, z, 1.0f}; };
  struct Case {
    const char* name;
    ECurve curve;
  };
  std::vector<Case> cases(6);
  cases[0].name = "quadratic";
  cases[0].curve.SetThreePoints(p(0, 0), p(400, 0), p(400, 400));
  cases[1].name = "cubic with a loop";
  cases[1].curve.SetFourPoints(p(0, 0), p(300, 50), p(-100, 300), p(250, 600));
  cases[2].name = "quartic with heights";
  cases[2].curve.SetFivePoints(p(10, 10, 3), p(900, 0, 40), p(900, 900), p(0, 900, -7), p(0, 80));
  cases[3].name = "a point";
  cases[3].curve.SetThreePoints(p(5, 5), p(5, 5), p(5, 5));
  cases[4].name = "far from the origin";
  cases[4].curve.SetFourPoints(p(-15000, 12000), p(-14800, 12000), p(-14800, 12300), p(-14600, 12300));
  // This curve is never given points, so it stays as default construction leaves it.
  cases[5].name = "empty";
  std::mt19937 random(97);
  // Parameters from -0.2 to 1.2 also cover stretches beyond both ends, and a may come out greater
  // than b.
  std::uniform_real_distribution<float> place(-2000.0f, 2000.0f), part(-0.2f, 1.2f);
  for (int i = 0; i < 30; ++i) {
    Case c;
    c.name = i % 3 == 0 ? "seeded quadratic" : (i % 3 == 1 ? "seeded cubic" : "seeded quartic");
    const eng::Vec4 q[5] = {p(place(random), place(random)), p(place(random), place(random)),
                            p(place(random), place(random)), p(place(random), place(random)),
                            p(place(random), place(random))};
    if (i % 3 == 0) c.curve.SetThreePoints(q[0], q[1], q[2]);
    if (i % 3 == 1) c.curve.SetFourPoints(q[0], q[1], q[2], q[3]);
    if (i % 3 == 2) c.curve.SetFivePoints(q[0], q[1], q[2], q[3], q[4]);
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    // EXPECT_EQ compares the floats exactly; EXPECT_FLOAT_EQ would let a difference of a few last
    // places through.
    EXPECT_EQ(c.curve.GetCurveLength(), plain(c.curve, 0.0f, 1.0f)) << c.name;
    for (int k = 0; k < 20; ++k) {
      const float a = part(random), b = part(random);
      ASSERT_EQ(c.curve.GetLength(a, b), plain(c.curve, a, b)) << c.name << " from " << a << " to " << b;
      ASSERT_EQ(c.curve.GetLengthTo(b), plain(c.curve, 0.0f, b)) << c.name << " to " << b;
    }
  }
}

// The arc walker answers exactly what the curve's own bisection answers, for lengths asked in
// the order of a walk (short steps forwards), backwards and at random, on curves of each degree,
// before the start, beyond the end and on a curve of no length.
TEST(CurveArcWalker, AnswersExactlyTheCurvesOwnParameterForEveryLengthInAnyOrder) {
  const auto p = [](float x, float y) { return eng::Vec4{x, y, 0.0f, 1.0f}; };
  std::vector<ECurve> curves(5);
  curves[0].SetThreePoints(p(0, 0), p(400, 0), p(400, 400));
  curves[1].SetFourPoints(p(0, 0), p(300, 50), p(-100, 300), p(250, 600));
  curves[2].SetFivePoints(p(10, 10), p(900, 0), p(900, 900), p(0, 900), p(0, 80));
  curves[3].SetThreePoints(p(5, 5), p(5, 5), p(5, 5));
  // This curve is only 3 long, less than one step of 3.7, so a walk passes from before the start
  // to beyond the end with just 2.4 in between.
  curves[4].SetThreePoints(p(0, 0), p(1.5f, 0), p(3, 0));
  std::mt19937 random(131);
  for (size_t c = 0; c < curves.size(); ++c) {
    SCOPED_TRACE(c);
    const ECurve& curve = curves[c];
    const float total = curve.GetCurveLength();
    std::vector<float> lengths;
    // The lengths run from 5 before the start to almost 10 past the end, so a curve of length zero
    // is still asked about five values.
    for (float s = -5.0f; s < total + 10.0f; s += 3.7f) lengths.push_back(s);
    std::vector<float> backwards(lengths.rbegin(), lengths.rend());
    std::vector<float> shuffled = lengths;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    for (const std::vector<float>* order : {&lengths, &backwards, &shuffled}) {
      // Each order gets a new walker, so nothing kept from an earlier order can affect the
      // answers, while all questions within one order go to the same walker.
      CurveArcWalker walker(curve);
      for (const float s : *order) ASSERT_EQ(walker.ParameterAt(s), curve.GetParameterAtLength(s)) << s;
    }
  }
}
