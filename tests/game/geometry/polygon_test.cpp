// Polygon: the point list, the geometric questions and the two stored forms.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "baselib/mapstream.h"
#include "tests/game/geometry/geometry_test_support.h"

namespace {

using geomtest::Bytes;
using geomtest::Fill;
using geomtest::Points;
using geomtest::Square10;
using testsupport::Cat;
using testsupport::LE32;

// Keeps the exact bit pattern, so NaN and infinity can be put into a record as well.
Bytes F32(float f) { return LE32(std::bit_cast<uint32_t>(f)); }

// A stored record of the given version with the points, closed flag, colour and box.
Bytes Record(uint32_t version, const std::vector<eng::Vec3>& points, uint8_t closed, eng::Vec3 lo, eng::Vec3 hi) {
  // Builds the bytes independently of the writer, so layout mistakes cannot cancel out. Version
  // 256 has the counts, points and colour; 257 adds the box at the end; 258 adds the closed flag
  // before the colour. Two points in version 258 take 8 + 24 + 1 + 3 + 24 = 60 bytes.
  Bytes b = Cat({LE32(version), LE32(static_cast<uint32_t>(points.size()))});
  for (const eng::Vec3& p : points) b = Cat({b, F32(p.x), F32(p.y), F32(p.z)});
  if (version >= 258) b.push_back(closed);
  b = Cat({b, {10, 20, 30}});
  if (version >= 257) b = Cat({b, F32(lo.x), F32(lo.y), F32(lo.z), F32(hi.x), F32(hi.y), F32(hi.z)});
  return b;
}

// Of the square's outline the left and bottom sides count as inside, the right and top ones do
// not. Two squares sharing a side therefore never both claim a point on it.
TEST(PolygonQueries, ContainsIsHalfOpenAndNeedsAClosedPolygon) {
  Polygon square;
  Fill(square, Square10());
  struct Case {
    float x, y;
    bool inside;
  } cases[] = {
      {0, 5, true}, {5, 0, true}, {10, 5, false}, {5, 10, false}, {5, 5, true}, {-1, 5, false}, {5, 11, false},
  };
  for (const Case& c : cases) EXPECT_EQ(square.Contains(c.x, c.y), c.inside) << c.x << "," << c.y;
  square.mClosed = false;
  // An open line encloses nothing, so even the middle is outside.
  EXPECT_FALSE(square.Contains(5, 5));
  Polygon empty;
  EXPECT_FALSE(empty.Contains(0, 0));
  // A concave outline: the notch is outside.
  Polygon u;
  Fill(u, {{0, 0, 0}, {30, 0, 0}, {30, 30, 0}, {20, 30, 0}, {20, 10, 0}, {10, 10, 0}, {10, 30, 0}, {0, 30, 0}});
  EXPECT_TRUE(u.Contains(5, 20));
  EXPECT_FALSE(u.Contains(15, 20));
  EXPECT_TRUE(u.Contains(25, 20));
}

TEST(PolygonQueries, DistanceToTheOutline) {
  Polygon none;
  // With no edge to measure, the starting value of 1e30 comes back.
  EXPECT_EQ(none.GetDistance({1, 1, 0}, false), 1e30f);
  Polygon square;
  Fill(square, Square10());
  // Values that no answer below produces, so an untouched output can be told from a written one.
  eng::Vec3 nearest{9, 9, 9};
  EXPECT_EQ(square.GetDistance({5, 3, 7}, false, &nearest), 0.0f);
  EXPECT_EQ(nearest.x, 9.0f);  // not written inside
  // The flag asks for the outline even from within: (5, 3) is 3 away from the bottom side. The
  // height of 7 plays no part.
  EXPECT_FLOAT_EQ(square.GetDistance({5, 3, 7}, true, &nearest), 3.0f);
  EXPECT_FLOAT_EQ(nearest.x, 5.0f);
  EXPECT_FLOAT_EQ(nearest.y, 0.0f);
  EXPECT_EQ(nearest.z, 0.0f);
  // The nearest point is the corner (10, 10), with offsets 3 and 4, so the distance is 5.
  EXPECT_FLOAT_EQ(square.GetDistance({13, 14, 0}, false, &nearest), 5.0f);  // beyond the corner
  EXPECT_EQ(nearest.x, 10.0f);
  EXPECT_EQ(nearest.y, 10.0f);
  // An open polygon still measures to its closing edge.
  square.mClosed = false;
  // The left side is the edge from the last point back to the first. It is measured although the
  // polygon is open, unlike in FindNearestEdge.
  EXPECT_FLOAT_EQ(square.GetDistance({-2, 5, 0}, false), 2.0f);
  // A zero-length edge measures to its point.
  Polygon dot;
  Fill(dot, {{3, 4, 0}});
  // A single point forms an edge with itself, and its length of zero must not be divided by.
  EXPECT_FLOAT_EQ(dot.GetDistance({0, 0, 0}, true), 5.0f);
}

// Without wrap, a position past the free end of the first or last edge does not count for that
// edge, and the nearest of the others wins. With wrap the ends are measured like inner corners.
TEST(PolygonQueries, DistanceToEdgesWithTheOpenEndRule) {
  Polygon line;
  Fill(line, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}, false);
  eng::Vec3 start;
  bool onLeft = false;
  int edge = -1;
  struct Case {
    eng::Vec3 p;
    bool wrap;
    float distance;
    int edge;
    bool left;
  } cases[] = {
      {{5, 3, 0}, false, 3.0f, 0, true},
      {{15, -4, 0}, false, 4.0f, 1, false},
      // Before the first end the first edge is far; the second edge's corner counts.
      {{-5, 0, 0}, false, 15.0f, 1, true},
      {{25, 1, 0}, false, std::sqrt(226.0f), 0, true},  // beyond the last end likewise
      {{-5, 0, 0}, true, 5.0f, 0, true},                // with wrap the ends are ordinary corners
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p.x);
    // Reset so that an answer from the previous case cannot pass for this one.
    edge = -1;
    // For (25, 1) the last edge is out, so the first edge's end at (10, 0) counts: √(15² + 1²) =
    // √226.
    EXPECT_FLOAT_EQ(line.GetDistanceToEdges(c.p, start, onLeft, true, c.wrap, &edge), c.distance);
    EXPECT_EQ(edge, c.edge);
    EXPECT_EQ(onLeft, c.left);
  }
  Polygon segment;
  Fill(segment, {{0, 0, 0}, {10, 0, 0}}, false);
  // The sole edge is ruled out at both ends, which leaves the far value 1e6. It differs from the
  // 1e30 of a polygon without edges.
  EXPECT_EQ(segment.GetDistanceToEdges({-5, 0, 0}, start, onLeft, true, false), 1e6f);
  EXPECT_EQ(segment.GetDistanceToEdges({15, 0, 0}, start, onLeft, true, false), 1e6f);
  EXPECT_EQ(segment.GetDistanceToEdges({15, 0, 0}, start, onLeft, true, true), 5.0f);
  Polygon none;
  EXPECT_EQ(none.GetDistanceToEdges({0, 0, 0}, start, onLeft, true, true), 1e30f);
  Polygon square;
  Fill(square, Square10());
  // With the fourth argument false, a position inside the closed square is at distance zero; with
  // true the outline is measured.
  EXPECT_EQ(square.GetDistanceToEdges({5, 5, 0}, start, onLeft, false, true), 0.0f);
  EXPECT_FLOAT_EQ(square.GetDistanceToEdges({5, 5, 0}, start, onLeft, true, true, &edge), 5.0f);
  // All four sides are 5 away from the middle; the first one found is kept.
  EXPECT_EQ(edge, 0);
  EXPECT_EQ(start.x, 0.0f);
}

TEST(PolygonQueries, OrientationCentreLengthAndExtent) {
  Polygon square;
  Fill(square, Square10());
  EXPECT_TRUE(square.IsCounterClockwise());
  Polygon reverse;
  // The same corners listed clockwise.
  Fill(reverse, {{0, 10, 0}, {10, 10, 0}, {10, 0, 0}, {0, 0, 0}});
  EXPECT_FALSE(reverse.IsCounterClockwise());
  Polygon one;
  Fill(one, {{4, 5, 6}});
  // Too few points to have a direction answer false, as a clockwise outline does, so false alone
  // does not prove clockwise.
  EXPECT_FALSE(one.IsCounterClockwise());
  EXPECT_EQ(one.GetCenter(), (eng::Vec3{4, 5, 6}));
  Polygon none;
  EXPECT_FALSE(none.IsCounterClockwise());
  EXPECT_EQ(none.GetCenter(), eng::Vec3{});
  EXPECT_EQ(none.GetLength(), 0.0f);
  EXPECT_EQ(square.GetCenter(), (eng::Vec3{5, 5, 0}));
  // Three sides of 10; the way back to the start is not added even though the polygon is closed.
  EXPECT_FLOAT_EQ(square.GetLength(), 30.0f);  // no closing edge
  float width = 0, depth = 0;
  Polygon wide;
  Fill(wide, {{-3, 2, 0}, {7, -1, 0}, {1, 5, 0}});
  // Taken from the extremes: x from -3 to 7 and y from -1 to 5.
  wide.GetExtent2D(width, depth);
  EXPECT_EQ(width, 10.0f);
  EXPECT_EQ(depth, 6.0f);
  PolygonPoint a{0, 0, 0}, b{10, 0, 0}, left{5, 1, 0}, on{20, 0, 0}, right{5, -1, 0};
  EXPECT_EQ(IsLeftTurn(&a, &b, &left), 1);
  // A point on the line through the first two counts as a left turn. Just a strict right turn or a
  // null point gives 0.
  EXPECT_EQ(IsLeftTurn(&a, &b, &on), 1);
  EXPECT_EQ(IsLeftTurn(&a, &b, &right), 0);
  EXPECT_EQ(IsLeftTurn(&a, nullptr, &left), 0);
}

TEST(PolygonQueries, NearestEdgeAndPoints) {
  Polygon square;
  Fill(square, Square10());
  int first = -1, second = -1;
  // A threshold of zero can never be undercut, so all edges are compared and the nearest wins.
  ASSERT_TRUE(square.FindNearestEdge({-1, 5, 0}, first, second, 0.0f));
  EXPECT_EQ(first, 3);  // the closing edge
  EXPECT_EQ(second, 0);
  float distance = 0;
  PolygonPoint from, to;
  // This form copies the end points out instead of giving their indices: from (0, 10) to (0, 0).
  ASSERT_TRUE(square.FindNearestEdge({-1, 5, 0}, distance, from, to));
  EXPECT_FLOAT_EQ(distance, 1.0f);
  EXPECT_EQ(from.y, 10.0f);
  EXPECT_EQ(to.y, 0.0f);
  // The early form stops at the first edge nearer than the threshold.
  ASSERT_TRUE(square.FindNearestEdge({5, 4, 0}, first, second, 100.0f));
  EXPECT_EQ(first, 0);
  ASSERT_TRUE(square.FindNearestEdge({5, 4, 0}, from, to, 100.0f));
  EXPECT_EQ(to.x, 10.0f);
  // An open polygon has no closing edge; one point has no edge at all.
  square.mClosed = false;
  ASSERT_TRUE(square.FindNearestEdge({-1, 5, 0}, first, second, 0.0f));
  // With the closing edge gone, the bottom and top sides tie at √26 and the first is kept.
  EXPECT_EQ(first, 0);
  Polygon one;
  Fill(one, {{1, 1, 1}});
  EXPECT_FALSE(one.FindNearestEdge({0, 0, 0}, first, second, 0.0f));

  square.mClosed = true;
  // The picking line runs straight down through the corner at index 2.
  EXPECT_EQ(square.PickPoint({10, 10, 100}, {10, 10, -100}), square.GetPoint(2));
  EXPECT_EQ(square.PickPoint({50, 50, 100}, {50, 50, -100}), nullptr);
  // From the middle each corner is about 7.07 away, within the given reach of 10.
  EXPECT_EQ(square.PickPoint({5, 5, 100}, {5, 5, -100}, 10.0f), square.GetPoint(0));  // first of equals
  EXPECT_EQ(square.FindNearestPoint({1, 1, 0}, nullptr), square.GetPoint(0));
  // The further arguments are points to leave out. From (1, 1) the corners 1 and 3 are equally
  // far, so leaving out 0 gives 1, and leaving out both gives 3.
  EXPECT_EQ(square.FindNearestPoint({1, 1, 0}, square.GetPoint(0)), square.GetPoint(1));
  EXPECT_EQ(square.FindNearestPoint({1, 1, 0}, square.GetPoint(0), square.GetPoint(1)), square.GetPoint(3));
  // Here a distance of exactly 20 still counts, whereas RemoveNearestPoint removes nothing at that
  // distance.
  EXPECT_EQ(square.FindPointNear(10, 30, 0), square.GetPoint(2));  // exactly 20 away
  EXPECT_EQ(square.FindPointNear(10, 30.5f, 0), nullptr);
}

TEST(PolygonQueries, CrossingsNearestFirstAndSortedStably) {
  Polygon square;
  Fill(square, Square10());
  float t = 0;
  int edge = 0;
  ASSERT_TRUE(square.FindFirstCrossing(-5, 5, 15, 5, t, edge));
  // The segment is 20 long and meets the left side after 5, so the parameter is 5 / 20. The right
  // side, at 0.75, loses.
  EXPECT_FLOAT_EQ(t, 0.25f);
  EXPECT_EQ(edge, 3);
  EXPECT_FALSE(square.FindFirstCrossing(2, 2, 3, 3, t, edge));
  // A miss still writes the outputs: edge -1 and parameter 100.
  EXPECT_EQ(edge, -1);
  EXPECT_EQ(t, 100.0f);

  BLGrowArray<float> parameters;
  BLGrowArray<int> edges;
  parameters.Add(0.5f);  // held before: sorted together with the new ones
  edges.Add(99);
  ASSERT_TRUE(square.CollectCrossings(15, 5, -5, 5, parameters, edges));
  ASSERT_EQ(edges.GetUsed(), 3);
  // Running from right to left, the right side (edge 1) is met at 0.25 and the left side (edge 3)
  // at 0.75, with the held entry between them at 0.5. Both arrays must be reordered in step.
  EXPECT_FLOAT_EQ(parameters[0], 0.25f);
  EXPECT_EQ(edges[0], 1);
  EXPECT_EQ(edges[1], 99);
  EXPECT_EQ(edges[2], 3);
  // Two outlines crossed at one parameter keep the order in which they were found.
  Polygon twin;
  // The square traced twice, so edges 3 and 7 coincide on the left and edges 1 and 5 on the right.
  Fill(twin, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
  BLGrowArray<float> p2;
  BLGrowArray<int> e2;
  ASSERT_TRUE(twin.CollectCrossings(-5, 5, 15, 5, p2, e2));
  ASSERT_EQ(e2.GetUsed(), 4);
  EXPECT_EQ(e2[0], 3);
  EXPECT_EQ(e2[1], 7);
  EXPECT_EQ(e2[2], 1);
  EXPECT_EQ(e2[3], 5);
  // The arrays still hold four entries from before; the answer tells whether this call found a
  // crossing, not whether the arrays are filled.
  EXPECT_FALSE(square.CollectCrossings(2, 2, 3, 3, p2, e2));

  // A comb of thousands of teeth crossed from its far end: the crossings are found in reverse
  // order, and come out sorted (swapping neighbours took a quadratic number of steps). Each tooth
  // is crossed twice; with a held entry at the same parameter as the first crossing, that held
  // entry stays first.
  constexpr int kTeeth = 4000;
  std::vector<eng::Vec3> comb;
  for (int k = 0; k < kTeeth; ++k) {
    // Tooth k rises from (k, 0) to (k + 0.5, 10) and falls back to the next foot, so a line at
    // height 5 cuts edges 2k and 2k + 1.
    comb.push_back({static_cast<float>(k), 0, 0});
    comb.push_back({static_cast<float>(k) + 0.5f, 10, 0});
  }
  // The outline is closed below the teeth at height -5, where the crossing line does not pass.
  comb.push_back({static_cast<float>(kTeeth), 0, 0});
  comb.push_back({static_cast<float>(kTeeth), -5, 0});
  comb.push_back({0, -5, 0});
  Polygon teeth;
  Fill(teeth, comb);
  BLGrowArray<float> p3;
  BLGrowArray<int> e3;
  p3.Add(0.0f);
  // No edge has the index -1, so the held entry can be recognised after sorting.
  e3.Add(-1);
  ASSERT_TRUE(teeth.CollectCrossings(static_cast<float>(kTeeth) + 1, 5, -1, 5, p3, e3));
  // Two crossings for each of 4000 teeth and the held entry: 8001.
  ASSERT_EQ(e3.GetUsed(), 2 * kTeeth + 1);
  EXPECT_EQ(e3[0], -1);
  for (int k = 1; k < e3.GetUsed(); ++k) {
    EXPECT_LE(p3[k - 1], p3[k]) << k;
    // Starts at 2 because entry 0 is the held one and has no neighbouring edge index. From there
    // the indices fall by one, 7999 down to 0.
    if (k >= 2) {
      EXPECT_EQ(e3[k], e3[k - 1] - 1) << k;  // nearest the far end first
    }
  }
}

TEST(PolygonPoints, AddInsertAndIdentifiers) {
  Polygon polygon;
  EXPECT_TRUE(polygon.mClosed);
  // The empty box is inverted, so the first point replaces both corners through plain minimum and
  // maximum.
  EXPECT_EQ(polygon.mBoundsMin.x, 1e30f);
  EXPECT_EQ(polygon.mBoundsMax.x, -1e30f);
  PolygonPoint* a = polygon.AddPoint(0, 0, 0, false);
  PolygonPoint* b = polygon.AddPoint(10, 0, 0, false);
  PolygonPoint* front = polygon.AddPoint(0, 10, 5, true);
  EXPECT_EQ(polygon.GetPoint(0), front);
  EXPECT_EQ(a->mPointID, 0);
  EXPECT_EQ(b->mPointID, 1);
  // Identifiers follow the order of creation, not the position in the list: the point put at the
  // front still gets 2.
  EXPECT_EQ(front->mPointID, 2);
  EXPECT_EQ(polygon.mBoundsMax.z, 5.0f);
  EXPECT_EQ(polygon.mChangeCount, 3);
  // Inserted after the start of the nearest edge: (5, -1) lies by the edge a-b.
  PolygonPoint* mid = polygon.InsertPoint(5, -1, 0);
  // The list is now front, a, mid, b; the points behind the insertion moved up by one.
  EXPECT_EQ(polygon.GetPoint(2), mid);
  PolygonPoint* after = polygon.InsertPointAfter(b, 10, 5, 0);
  EXPECT_EQ(polygon.GetPoint(4), after);
  PolygonPoint stranger;
  const int before = polygon.mChangeCount;
  EXPECT_EQ(polygon.InsertPointAfter(&stranger, 1, 1, 1), nullptr);
  // An unknown predecessor inserts nothing but still counts as a change.
  EXPECT_EQ(polygon.mChangeCount, before + 1);
  EXPECT_EQ(polygon.GetPointCount(), 5);
  polygon.SetPointSelected(mid, true);
  EXPECT_TRUE(mid->mSelected);
  polygon.DeselectAllPoints();
  EXPECT_FALSE(mid->mSelected);
  // Clear keeps the identifier counter.
  polygon.Clear();
  EXPECT_EQ(polygon.GetPointCount(), 0);
  // The five points took 0 to 4, so the next is 5; the refused insertion did not use one up.
  EXPECT_EQ(polygon.AddPoint(0, 0, 0, false)->mPointID, 5);
}

TEST(PolygonPoints, CopyFromTakesPointsAndBoxOnly) {
  Polygon source;
  Fill(source, Square10());
  source.GetPoint(1)->mSelected = true;
  source.mClosed = false;
  source.mColor = {1, 2, 3, 4};
  Polygon copy;
  copy.mColor = {9, 9, 9, 9};
  // A value the copied points cannot have produced, to show that the counter is left alone.
  copy.mNextPointID = 77;
  const int before = copy.mChangeCount;
  copy.CopyFrom(source);
  EXPECT_EQ(Points(copy), Points(source));
  EXPECT_TRUE(copy.GetPoint(1)->mSelected);
  // The copied points keep their own identifiers, though the receiver's counter stays at 77.
  // Identifiers are thus not drawn from that counter here.
  EXPECT_EQ(copy.GetPoint(3)->mPointID, 3);
  EXPECT_EQ(copy.mBoundsMax.x, 10.0f);
  EXPECT_TRUE(copy.mClosed);
  EXPECT_EQ(copy.mColor.r, 9);
  EXPECT_EQ(copy.mNextPointID, 77);
  EXPECT_EQ(copy.mChangeCount, before + 2);
  copy.CopyFrom(copy);  // copying itself changes nothing
  EXPECT_EQ(copy.GetPointCount(), 4);
}

TEST(PolygonPoints, InnerAndOuterOutlines) {
  Polygon square;
  Fill(square, Square10());
  Polygon inner, outer;
  // The distance is how far a corner moves along its bisector, not how far a side moves: √2 along
  // the diagonal takes (0, 0) to (1, 1) inside and to (-1, -1) outside.
  square.MakeInnerOutline(std::sqrt(2.0f), inner);
  square.MakeOuterOutline(std::sqrt(2.0f), outer);
  const std::vector<eng::Vec3> in = Points(inner), out = Points(outer);
  ASSERT_EQ(in.size(), 4u);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_NEAR(in[0].x, 1.0f, 1e-5f);
  EXPECT_NEAR(in[0].y, 1.0f, 1e-5f);
  EXPECT_NEAR(in[2].x, 9.0f, 1e-5f);
  EXPECT_NEAR(out[0].x, -1.0f, 1e-5f);
  EXPECT_NEAR(out[2].y, 11.0f, 1e-5f);
  // Into itself: the points are replaced.
  square.MakeOuterOutline(std::sqrt(2.0f), square);
  // Corner (10, 0) has gone outward to (11, -1). The result must be worked out from the old points
  // before they are replaced.
  EXPECT_NEAR(Points(square)[1].x, 11.0f, 1e-5f);
  EXPECT_EQ(square.GetPointCount(), 4);
  // One point stays where it is; no points give no outline.
  Polygon one, result;
  Fill(one, {{3, 3, 3}});
  one.MakeInnerOutline(5.0f, result);
  // With no neighbours there is no direction to move in, so the distance of 5 has no effect.
  EXPECT_EQ(Points(result), std::vector<eng::Vec3>{eng::Vec3(3, 3, 3)});
  Polygon none;
  none.MakeOuterOutline(5.0f, result);
  // The target still held a point from the call before; an empty source must clear it.
  EXPECT_EQ(result.GetPointCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// Stored forms

class PolygonRecord : public geomtest::StoredForms {};

// The stream form writes a box made from the current points, not the stale one kept in the
// polygon. The archive form differs in this.
TEST_F(PolygonRecord, WrittenLayoutAndStaleBox) {
  Polygon polygon;
  Fill(polygon, {{1, 2, 3}, {4, 5, 6}, {-7, 8, 0}});
  polygon.mColor = {11, 22, 33, 44};
  polygon.mClosed = false;
  polygon.RemovePoint(polygon.GetPoint(2));  // the box still holds x = -7
  EXPECT_EQ(polygon.mBoundsMin.x, -7.0f);
  const Bytes bytes = WriteStream([&](BLFile* f) { return polygon.WriteToStream(f); });
  // The expected box spans just the two points left, without the -7.
  const Bytes expected = Record(258, {{1, 2, 3}, {4, 5, 6}}, 0, {1, 2, 3}, {4, 5, 6});
  ASSERT_EQ(bytes.size(), 36u + 12u * 2u);
  // Up to byte 33 come version, count, two points and the closed flag: 8 + 24 + 1. The colour is
  // checked by itself below, since Record puts in fixed values.
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 33), Bytes(expected.begin(), expected.begin() + 33));
  EXPECT_EQ(bytes[33], 11);  // red, green, blue; no alpha
  EXPECT_EQ(bytes[34], 22);
  EXPECT_EQ(bytes[35], 33);
  EXPECT_EQ(Bytes(bytes.begin() + 36, bytes.end()), Bytes(expected.begin() + 36, expected.end()));
  // An empty polygon is 36 bytes.
  Polygon empty;
  EXPECT_EQ(WriteStream([&](BLFile* f) { return empty.WriteToStream(f); }).size(), 36u);
  EXPECT_FALSE(polygon.WriteToStream(nullptr));
  polygon.GetPoint(0)->x = std::numeric_limits<float>::infinity();
  // A coordinate that is not finite makes the writer report failure, so such a record is refused
  // at this end too.
  WriteStream([&](BLFile* f) { return polygon.WriteToStream(f); }, false);
}

TEST_F(PolygonRecord, VersionsOfTheRecord) {
  const std::vector<eng::Vec3> pts = {{0, 0, 0}, {10, 0, 2}, {10, 10, 0}};
  struct Case {
    uint32_t version;
    bool closedAfter;  // read into an open polygon
    float boxMaxX;
  } cases[] = {
      {256, false, 10.0f},  // the box comes from the points
      {257, false, 99.0f},  // the box as stored, the closed flag as it was
      {258, true, 99.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    Polygon polygon;
    // The stored flag is 1 in all cases, so starting open shows which versions really carry it.
    polygon.mClosed = false;
    // Alpha is not in the record, so this 7 has to survive the read.
    polygon.mColor.a = 7;
    const int before = polygon.mChangeCount;
    ASSERT_TRUE(ReadStream(Record(c.version, pts, 1, {-99, -99, -99}, {99, 99, 99}),
                           [&](BLFile* f) { return polygon.ReadFromStream(f); }));
    EXPECT_EQ(Points(polygon), pts);
    EXPECT_EQ(polygon.mClosed, c.closedAfter);
    // The stored box is deliberately wider than the points: 99 shows it was taken over, 10 that it
    // was computed.
    EXPECT_EQ(polygon.mBoundsMax.x, c.boxMaxX);
    EXPECT_EQ(polygon.mColor.r, 10);
    EXPECT_EQ(polygon.mColor.b, 30);
    EXPECT_EQ(polygon.mColor.a, 7);
    EXPECT_EQ(polygon.GetPoint(2)->mPointID, 2);
    EXPECT_EQ(polygon.mNextPointID, 3);
    // The read counts once as a whole, not once per point.
    EXPECT_EQ(polygon.mChangeCount, before + 1);
  }
  Polygon polygon;
  // The first version number past the known ones; the read stops with a console message before
  // adding points.
  EXPECT_FALSE(ReadStream(Record(259, pts, 1, {}, {}), [&](BLFile* f) { return polygon.ReadFromStream(f); }));
  EXPECT_TRUE(console_.Printed("Invalid polygon version"));
  EXPECT_EQ(polygon.GetPointCount(), 0);
}

TEST_F(PolygonRecord, WrittenRecordReadsBackAndAppends) {
  Polygon written;
  Fill(written, {{1.5f, -2, 3}, {4, 5.25f, 6}});
  written.mColor = {200, 100, 50, 255};
  const Bytes bytes = WriteStream([&](BLFile* f) { return written.WriteToStream(f); });
  Polygon read;
  read.AddPoint(9, 9, 9, false);  // readers append
  ASSERT_TRUE(ReadStream(bytes, [&](BLFile* f) { return read.ReadFromStream(f); }));
  ASSERT_EQ(read.GetPointCount(), 3);
  // The stored points follow the one already there, so the first of them has index 1.
  EXPECT_EQ(read.GetPoint(1)->Position(), (eng::Vec3{1.5f, -2, 3}));
  EXPECT_EQ(read.mColor.g, 100);
}

TEST_F(PolygonRecord, DamagedRecordsAreRefusedWithoutChanges) {
  const Bytes full = Record(258, {{0, 0, 0}, {1, 1, 1}}, 1, {0, 0, 0}, {1, 1, 1});
  Bytes nan = full;
  const Bytes bad = F32(std::numeric_limits<float>::quiet_NaN());
  // Byte 12 is the y of the first point: 8 bytes of header and 4 of x come before it.
  std::copy(bad.begin(), bad.end(), nan.begin() + 12);
  // The copies are written through at(): GCC 12 at -O2 takes their storage for possibly null and
  // warns on operator[].
  Bytes liar = full;
  liar.at(4) = 0xFF;  // a count far beyond the bytes left
  liar.at(7) = 0x7F;
  Bytes justBeyond = full;
  // Three points need 72 bytes in all, and the record has 60. The count must be weighed against
  // the whole remainder, box and colour included, or later fields would be read as coordinates.
  justBeyond.at(4) = 3;  // one point more than the record holds
  Bytes infiniteBox = full;
  const Bytes inf = F32(std::numeric_limits<float>::infinity());
  // The last four bytes are the box's upper z, so the error shows after all points have been read
  // correctly.
  std::copy(inf.begin(), inf.end(), infiniteBox.end() - 4);
  std::vector<Bytes> damaged = {nan, liar, justBeyond, infiniteBox};
  // The cuts fall in the version, in the count, after the first point, before the closed flag and
  // one byte before the end; zero is an empty file.
  for (size_t cut : {size_t{0}, size_t{2}, size_t{6}, size_t{20}, size_t{32}, full.size() - 1})
    damaged.emplace_back(full.begin(), full.begin() + static_cast<long>(cut));
  testsupport::AllocationWatch watch;
  for (size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE(i);
    Polygon polygon;
    // The reader appends, so a point already there reveals a read that added some points before
    // failing.
    polygon.AddPoint(5, 5, 5, false);
    const int before = polygon.mChangeCount;
    EXPECT_FALSE(ReadStream(damaged[i], [&](BLFile* f) { return polygon.ReadFromStream(f); }));
    EXPECT_EQ(polygon.GetPointCount(), 1);
    EXPECT_EQ(polygon.mChangeCount, before);
    EXPECT_EQ(polygon.mColor.r, 255);
  }
  if (testsupport::AllocationWatch::Available()) {
    // The false count claims over two billion points. Staying below 1 MiB shows that memory is not
    // reserved on the count's word.
    EXPECT_LT(watch.Peak(), size_t{1} << 20);
  }
  Polygon polygon;
  EXPECT_FALSE(polygon.ReadFromStream(nullptr));
}

TEST_F(PolygonRecord, ArchiveFormRoundTripTypedAndUntyped) {
  Polygon written;
  Fill(written, {{1, 2, 3}, {-4, 5, 6}, {7, -8, 9}});
  written.mClosed = false;
  written.mColor = {10, 20, 30, 40};
  // The removed point had the greatest z, 9, and the box keeps it.
  written.RemovePoint(written.GetPoint(2));  // the archive keeps the box as it is
  for (bool typed : {false, true}) {
    SCOPED_TRACE(typed);
    const Bytes bytes = WriteArchive([&](BLArchive& a) { return written.SerializeTo(a); }, typed);
    Polygon read;
    read.mColor.a = 3;
    // A successful answer is not enough: the archive's own error state must be clear as well.
    ASSERT_TRUE(ReadArchive(bytes, [&](BLArchive& a) { return read.SerializeFrom(a) && !a.HasFailed(); }));
    EXPECT_EQ(Points(read), Points(written));
    EXPECT_FALSE(read.mClosed);
    EXPECT_EQ(read.mColor.b, 30);
    EXPECT_EQ(read.mColor.a, 3);
    // From the removed point: the archive stores the box as held, where the stream form would give
    // 6.
    EXPECT_EQ(read.mBoundsMax.z, 9.0f);
    EXPECT_EQ(read.mNextPointID, 2);
  }
}

TEST_F(PolygonRecord, DamagedArchivesFailTheRead) {
  Polygon written;
  Fill(written, {{1, 2, 3}, {4, 5, 6}});
  const Bytes full = WriteArchive([&](BLArchive& a) { return written.SerializeTo(a); });
  // An archive with nothing in it shows where the record begins, so the offsets below do not
  // depend on a fixed header size.
  const size_t header = WriteArchive([](BLArchive&) { return true; }).size();
  std::vector<Bytes> damaged;
  // Cuts in the count, in the first point and one byte before the end.
  for (size_t cut : {header + 2, header + 10, full.size() - 1}) damaged.emplace_back(full.begin(), full.begin() + static_cast<long>(cut));
  Bytes liar = full;
  // The highest byte of the count, stored last, turns 2 into more than two billion.
  liar[header + 3] = 0x7F;  // a huge count
  damaged.push_back(liar);
  Bytes nan = full;
  const Bytes bad = F32(std::numeric_limits<float>::quiet_NaN());
  // Skips the four bytes of the count, so the NaN lands on the first point's x.
  std::copy(bad.begin(), bad.end(), nan.begin() + static_cast<long>(header) + 4);
  damaged.push_back(nan);
  for (size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE(i);
    Polygon read;
    EXPECT_FALSE(ReadArchive(damaged[i], [&](BLArchive& a) { return read.SerializeFrom(a); }));
    // Points read before the damage was met must not be left in the polygon.
    EXPECT_EQ(read.GetPointCount(), 0);
  }
}

}  // namespace
