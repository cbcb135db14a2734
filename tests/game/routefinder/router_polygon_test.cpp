// The route finder's ground polygon: area and edges, the half-open winding test, distances,
// offset corners and the offset with limits, segment crossings, turns and the saved form.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

#include "baselib/archive.h"
#include "game/routefinder/router_polygon.h"
#include "tests/game/geometry/geometry_test_support.h"
#include "tests/game/routefinder/routefinder_test_support.h"

namespace {

using eng::Vec3;

using routertest::ExpectNear;

ERouterPolygon Make(const std::vector<Vec3>& points) {
  ERouterPolygon polygon;
  polygon.SetPoints(points);
  return polygon;
}

ERouterPolygon RouterPolygonSquare() { return Make({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}); }

// An L-shaped counter-clockwise hexagon: the corner at (5, 5) turns clockwise.
ERouterPolygon LShape() { return Make({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {5, 5, 0}, {5, 10, 0}, {0, 10, 0}}); }

TEST(RouterPolygon, AreaEdgesAndAddingPoints) {
  const ERouterPolygon square = RouterPolygonSquare();
  EXPECT_FLOAT_EQ(square.GetArea(), 100.0f);
  EXPECT_EQ(square.GetEdge(3), (Vec3{0, -10, 0}));
  EXPECT_FLOAT_EQ(Make({{0, 10, 0}, {10, 10, 0}, {10, 0, 0}, {0, 0, 0}}).GetArea(), -100.0f);
  // Built point by point the polygon keeps its closing edge and its limits in step.
  ERouterPolygon added;
  added.AddPoint({0, 0, 0});
  EXPECT_FLOAT_EQ(added.GetArea(), 0.0f);
  added.AddPoint({10, 0, 0});
  EXPECT_EQ(added.GetEdge(1), (Vec3{-10, 0, 0}));
  added.AddPoint({10, 10, 0});
  added.AddPoint({0, 10, 0});
  EXPECT_FLOAT_EQ(added.GetArea(), 100.0f);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(added.GetEdge(i), square.GetEdge(i)) << i;
    EXPECT_EQ(added.GetLimit(i), 0.0f);
  }
  added.Clear();
  EXPECT_EQ(added.GetCount(), 0);
  EXPECT_FLOAT_EQ(added.GetArea(), 0.0f);
}

TEST(RouterPolygon, ContainsUsesTheHalfOpenRule) {
  const ERouterPolygon square = RouterPolygonSquare();
  struct Case {
    Vec3 p;
    bool inside;
  } const cases[] = {
      {{5, 5, 0}, true},  {{5, 0, 0}, true},    // lower edge inside
      {{5, 10, 0}, false},                      // upper edge outside
      {{0, 5, 0}, true},  {{10, 5, 0}, false},  // left edge in, right edge out
      {{-1, 5, 0}, false}, {{5, 5, 900}, true}, // height is ignored
  };
  for (const Case& c : cases) EXPECT_EQ(square.Contains(c.p), c.inside) << c.p.x << "," << c.p.y;
  EXPECT_TRUE(LShape().Contains({2, 8, 0}));
  EXPECT_FALSE(LShape().Contains({8, 8, 0}));
  // Clockwise points give a winding of −1, still inside.
  EXPECT_TRUE(Make({{0, 10, 0}, {10, 10, 0}, {10, 0, 0}, {0, 0, 0}}).Contains({5, 5, 0}));
}

TEST(RouterPolygon, DistancesAndNearest) {
  const ERouterPolygon square = RouterPolygonSquare();
  Vec3 nearest;
  EXPECT_EQ(square.GetDistance({5, 5, 3}, &nearest), 0.0f);
  EXPECT_EQ(nearest, (Vec3{5, 5, 3}));
  EXPECT_FLOAT_EQ(square.GetDistance({15, 10, 0}, &nearest), 5.0f);  // level with a corner
  EXPECT_EQ(nearest, (Vec3{10, 10, 0}));
  EXPECT_FLOAT_EQ(square.GetDistance({5, -3, 4}, &nearest), 5.0f);  // 3D
  ExpectNear(nearest, {5, 0, 0});
  EXPECT_FLOAT_EQ(square.GetDistanceAtBase({5, -3, 4}), 3.0f);
  EXPECT_EQ(ERouterPolygon().GetDistance({1, 1, 1}), 1e30f);
  EXPECT_EQ(ERouterPolygon().GetDistanceAtBase({1, 1, 1}), 0.0f);
  EXPECT_EQ(square.GetNearestEdge({5, -3, 0}), 0);
  EXPECT_EQ(square.GetNearestEdge({11, 5, 0}), 1);
  EXPECT_EQ(square.GetNearestEdge({5, 5, 0}), 0);  // ties keep the earlier edge
  EXPECT_EQ(square.GetNearestVertex({9, 11, 0}), 2);
  EXPECT_EQ(ERouterPolygon().GetNearestEdge({0, 0, 0}), 0);
}

TEST(RouterPolygon, OffsetCorners) {
  const ERouterPolygon square = RouterPolygonSquare();
  ExpectNear(square.GetOffsetCorner(1, 1.0f, false), {11, -1, 0});
  ExpectNear(square.GetOffsetCorner(3, 2.0f, false), {-2, 12, 0});
  // Two edges of one direction at a corner: the shifted next point.
  const ERouterPolygon straight = Make({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
  ExpectNear(straight.GetOffsetCorner(1, 1.0f, false), {10, -1, 0});
  // A limit caps the distance only when asked to.
  ERouterPolygon limited = RouterPolygonSquare();
  limited.SetLimit(1, 0.5f);
  ExpectNear(limited.GetOffsetCorner(1, 1.0f, true), {10.5f, -0.5f, 0});
  ExpectNear(limited.GetOffsetCorner(1, 1.0f, false), {11, -1, 0});
}

TEST(RouterPolygon, OffsetGrowsEveryEdgeByTheDistanceWithLimits) {
  ERouterPolygon square = RouterPolygonSquare();
  square.Offset(1.0f, false);
  ExpectNear(square.GetPoint(1), {11, -1, 0});
  EXPECT_NEAR(square.GetArea(), 12.0f * 12.0f, 1e-3f);
  ExpectNear(square.GetEdge(0), square.GetPoint(1) - square.GetPoint(0));
  // Clockwise points move outward too.
  ERouterPolygon clockwise = Make({{0, 10, 0}, {10, 10, 0}, {10, 0, 0}, {0, 0, 0}});
  clockwise.Offset(1.0f, false);
  ExpectNear(clockwise.GetPoint(2), {11, -1, 0});
  EXPECT_NEAR(clockwise.GetArea(), -12.0f * 12.0f, 1e-3f);
  // A limit of 2 caps Offset(5, true) at that corner only.
  ERouterPolygon limited = RouterPolygonSquare();
  limited.SetLimit(1, 2.0f);
  limited.Offset(5.0f, true);
  ExpectNear(limited.GetPoint(1), {12, -2, 0});
  ExpectNear(limited.GetPoint(0), {-5, -5, 0});
  ExpectNear(limited.GetPoint(2), {15, 15, 0});
  // A spike corner (its edges turn back on each other) stays; nothing becomes NaN.
  ERouterPolygon spike = Make({{0, 0, 0}, {10, 0, 0}, {5, 0, 0}});
  spike.Offset(1.0f, false);
  ExpectNear(spike.GetPoint(1), {10, 0, 0});
  for (const Vec3& p : spike.GetPoints()) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

// The avoidance pass asks whether an offset corner of one outline lies in another outline grown
// by the same distance: both must mean the same offset, or a corner pushed 1.41 d out at a right
// angle is compared with an outline grown by only 0.71 d along its sides.
TEST(RouterPolygon, OffsetPutsEveryCornerWhereGetOffsetCornerDoes) {
  const std::vector<std::vector<Vec3>> shapes = {
      {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}},                      // square
      {{0, 0, 0}, {20, 0, 0}, {20, 5, 0}, {5, 5, 0}, {5, 20, 0}, {0, 20, 0}},  // L, one reflex corner
      {{0, 0, 0}, {30, 0, 0}, {10, 8, 0}},                                    // sharp triangle
  };
  for (size_t s = 0; s < shapes.size(); ++s) {
    const ERouterPolygon outline = Make(shapes[s]);
    ASSERT_GT(outline.GetArea(), 0.0f) << s;
    ERouterPolygon grown = outline;
    grown.Offset(2.0f, false);
    for (int i = 0; i < outline.GetCount(); ++i) {
      SCOPED_TRACE(testing::Message() << "shape " << s << " corner " << i);
      ExpectNear(grown.GetPoint(i), outline.GetOffsetCorner(i, 2.0f, false));
      // Each grown edge runs 2 from the old one: its middle is 2 from the old outline.
      const Vec3 middle = (grown.GetPoint(i) + grown.GetPoint((i + 1) % grown.GetCount())) * 0.5f;
      EXPECT_NEAR(outline.GetDistance(middle), 2.0f, 1e-3f);
    }
  }
}

TEST(RouterPolygon, IntersectSegmentFindsTheFirstEdgeCrossed) {
  const ERouterPolygon square = RouterPolygonSquare();
  struct Case {
    Vec3 a, b;
    bool hit;
    float x, y;
  } const cases[] = {
      {{-5, 5, 0}, {5, 5, 0}, true, 0, 5},      // enters through the left edge
      {{5, 5, 0}, {5, 15, 0}, true, 5, 10},     // leaves through the top
      {{5, -5, 0}, {5, 15, 0}, true, 5, 0},     // the first edge in order wins
      {{20, 20, 0}, {30, 30, 0}, false, 0, 0},  // far away
      {{2, 2, 0}, {8, 8, 0}, false, 0, 0},      // inside
      {{3, 3, 0}, {3, 3, 0}, false, 0, 0},      // a point
  };
  for (const Case& c : cases) {
    float x = -1, y = -1;
    EXPECT_EQ(square.IntersectSegment(c.a.x, c.a.y, c.b.x, c.b.y, &x, &y), c.hit) << c.a.x << "," << c.a.y;
    if (c.hit) {
      EXPECT_NEAR(x, c.x, 1e-4f);
      EXPECT_NEAR(y, c.y, 1e-4f);
    }
  }
  EXPECT_TRUE(square.IntersectSegment(-5, 5, 5, 5));  // outputs are optional
}

TEST(RouterPolygon, ClockwiseTurns) {
  EXPECT_FALSE(Make({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}).HasClockwiseTurn());
  EXPECT_FALSE(Make({{0, 0, 0}, {0, 10, 0}, {10, 0, 0}}).HasClockwiseTurn());  // any triangle
  EXPECT_FALSE(RouterPolygonSquare().HasClockwiseTurn());
  const ERouterPolygon l = LShape();
  EXPECT_TRUE(l.HasClockwiseTurn());
  EXPECT_TRUE(l.IsClockwiseTurn(3));
  EXPECT_FALSE(l.IsClockwiseTurn(2));
}

class RouterPolygonRecord : public geomtest::StoredForms {};

TEST_F(RouterPolygonRecord, SavedFormRoundTripAndDamage) {
  ERouterPolygon polygon = LShape();
  polygon.SetLimit(2, 1.5f);
  for (bool typed : {false, true}) {
    const auto bytes = WriteArchive([&](BLArchive& a) { return polygon.SerializeTo(a); }, typed);
    ERouterPolygon read;
    ASSERT_TRUE(ReadArchive(bytes, [&](BLArchive& a) { return read.SerializeFrom(a); }));
    EXPECT_EQ(read.GetPoints(), polygon.GetPoints());
    EXPECT_FLOAT_EQ(read.GetLimit(2), 1.5f);
    EXPECT_FLOAT_EQ(read.GetArea(), polygon.GetArea());
    EXPECT_EQ(read.GetEdge(5), polygon.GetEdge(5));
    // Cut anywhere: refused, and the polygon it was read into is unchanged.
    for (size_t keep = 5; keep < bytes.size(); keep += 7) {
      auto cut = bytes;
      cut.resize(keep);
      ERouterPolygon refused = RouterPolygonSquare();
      EXPECT_FALSE(ReadArchive(cut, [&](BLArchive& a) { return refused.SerializeFrom(a); })) << keep;
      EXPECT_EQ(refused.GetCount(), 4);
    }
  }
}

TEST_F(RouterPolygonRecord, HostileCountsAndValuesAreRefused) {
  using testsupport::Cat;
  using testsupport::LE32;
  const auto header = testsupport::B({0, 0, 0, 0, 0});  // untyped, no leading block
  auto f = [](float v) { return LE32(std::bit_cast<uint32_t>(v)); };
  struct Case {
    const char* what;
    testsupport::Bytes bytes;
  } const cases[] = {
      {"count beyond the bytes", Cat({header, LE32(100000), f(1), f(2), f(3)})},
      {"count above the cap", Cat({header, LE32(0x7FFFFFFF), f(1), f(2), f(3)})},
      {"negative count", Cat({header, LE32(0xFFFFFFFF), LE32(0)})},
      {"limit count other than the points", Cat({header, LE32(1), f(1), f(2), f(3), LE32(2), f(0), f(0)})},
      {"point not finite", Cat({header, LE32(1), f(INFINITY), f(2), f(3), LE32(1), f(0)})},
      {"limit not finite", Cat({header, LE32(1), f(1), f(2), f(3), LE32(1), f(NAN)})},
  };
  for (const Case& c : cases) {
    testsupport::AllocationWatch watch;
    ERouterPolygon polygon = RouterPolygonSquare();
    EXPECT_FALSE(ReadArchive(c.bytes, [&](BLArchive& a) { return polygon.SerializeFrom(a); })) << c.what;
    EXPECT_EQ(polygon.GetCount(), 4) << c.what;
    if (testsupport::AllocationWatch::Available()) {
      EXPECT_LT(watch.Peak(), 1u << 20) << c.what;
    }
  }
}

}  // namespace
