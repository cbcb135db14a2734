// The shared utility functions: vector and angle arithmetic, ear-clipping triangulation, the
// cone, grouped numbers and digit runs, date texts and file times, and the TGA loader on a
// temporary file tree.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "baselib/cvar.h"
#include "baselib/utility.h"
#include "engine/heap.h"
#include "tests/baselib/vfs_test_support.h"

namespace {

// Returning a string object makes the checks compare characters and not pointers.
std::u16string Text(const BLWString& s) { return s.GetText(); }

// ---- vectors and angles ----

TEST(UtilityVectors, LengthsProductsAndDistances) {
  eng::Vec3 zero;
  // A zero vector has no direction: the call returns 0 and leaves it unchanged instead of dividing
  // by its length.
  EXPECT_EQ(NormalizeVector(zero), 0.0f);
  EXPECT_EQ(zero, eng::Vec3{});
  eng::Vec3 v{3, 4, 12};
  // The result is the length before scaling, the root of 9 + 16 + 144, while the vector itself
  // becomes a unit vector.
  EXPECT_FLOAT_EQ(NormalizeVector(v), 13.0f);
  EXPECT_NEAR(VectorLength(v), 1.0f, 1e-6f);
  EXPECT_EQ(CrossProduct({1, 0, 0}, {0, 1, 0}), (eng::Vec3{0, 0, 1}));
  // The sign gives the winding: positive when the three points run counter-clockwise seen from
  // above, negative when clockwise. The polygon tests below rely on this.
  EXPECT_GT(SignedArea2D({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), 0.0f);
  EXPECT_LT(SignedArea2D({0, 0, 0}, {1, 0, 0}, {0, -1, 0}), 0.0f);
  // The line has no ends here: x = 5 lies beyond the stretch from 0 to 1, and the distance is
  // still the 3 units sideways.
  EXPECT_FLOAT_EQ(DistancePointToLine({5, 3, 0}, {0, 0, 0}, {1, 0, 0}), 3.0f);
  EXPECT_FLOAT_EQ(DistanceToSegmentInterior2D({5, 3, 0}, {0, 0, 0}, {10, 0, 0}), 3.0f);
  // When the foot of the perpendicular falls outside the segment the answer is the fixed value
  // 1000000, not the distance to the nearer end. A segment of no length gives the same.
  EXPECT_FLOAT_EQ(DistanceToSegmentInterior2D({-1, 3, 0}, {0, 0, 0}, {10, 0, 0}), 1000000.0f);
  EXPECT_FLOAT_EQ(DistanceToSegmentInterior2D({11, 3, 0}, {0, 0, 0}, {10, 0, 0}), 1000000.0f);
  EXPECT_FLOAT_EQ(DistanceToSegmentInterior2D({1, 1, 0}, {2, 2, 0}, {2, 2, 0}), 1000000.0f);
}

TEST(UtilityVectors, ClosestPointPerpendicularAndPlane) {
  const eng::Vec3 a{0, 0, 0};
  const eng::Vec3 b{10, 0, 20};
  EXPECT_EQ(ClosestPointOnSegment(a, b, {-5, 4, 0}), a);
  EXPECT_EQ(ClosestPointOnSegment(a, b, {15, 4, 0}), b);
  // The position along the segment is measured in x and y only, and z follows from it. At x = 5
  // the point is halfway, so z is 10; a projection in all three dimensions would stop at a tenth,
  // at (1, 0, 2).
  EXPECT_EQ(ClosestPointOnSegment(a, b, {5, 4, 0}), (eng::Vec3{5, 0, 10}));

  // The axis-aligned vectors matter here: a cross product with a fixed helper axis vanishes when
  // the input lies along that axis.
  for (const eng::Vec3& v : {eng::Vec3{0, 0, 5}, eng::Vec3{1, 2, 3}, eng::Vec3{0, -7, 0}}) {
    const eng::Vec3 p = AnyPerpendicular(v);
    EXPECT_NEAR(VectorLength(p), 1.0f, 1e-5f);
    EXPECT_NEAR(p.Dot(v), 0.0f, 1e-5f);
  }

  // A plane and every multiple of its equation are the same plane: the crossing point does not
  // depend on the scale of the normal.
  struct PlaneCase {
    const char* name;
    // The first three numbers are the normal and the fourth is the constant d in ax + by + cz + d
    // = 0.
    eng::Vec4 plane;
    eng::Vec3 a, b;
    eng::Vec3 crossing;
  };
  const PlaneCase planes[] = {
      {"z = 5, unit normal", {0, 0, 1, -5}, {0, 0, 0}, {0, 0, 1}, {0, 0, 5}},
      {"2z - 10 = 0", {0, 0, 2, -10}, {0, 0, 0}, {0, 0, 1}, {0, 0, 5}},
      {"-0.5z + 2.5 = 0", {0, 0, -0.5f, 2.5f}, {0, 0, 0}, {0, 0, 1}, {0, 0, 5}},
      {"3x + 4y - 50 = 0 (length 5)", {3, 4, 0, -50}, {0, 0, 7}, {3, 4, 7}, {6, 8, 7}},
      {"100y + 300 = 0 from a slanted line", {0, 100, 0, 300}, {1, 1, 1}, {2, 0, 1}, {5, -3, 1}},
  };
  for (const PlaneCase& c : planes) {
    SCOPED_TRACE(c.name);
    eng::Vec3 crossing{9, 9, 9};
    // The two points define an endless line, so the crossing may lie beyond them. In the last case
    // y falls by 1 per step and reaches -3 after four steps, which puts x at 5.
    ASSERT_TRUE(IntersectLinePlane(c.a, c.b, c.plane, crossing));
    EXPECT_NEAR(crossing.x, c.crossing.x, 1e-4f);
    EXPECT_NEAR(crossing.y, c.crossing.y, 1e-4f);
    EXPECT_NEAR(crossing.z, c.crossing.z, 1e-4f);
  }
  eng::Vec3 out{0, 0, 10};
  // No normal at all is no plane.
  EXPECT_FALSE(IntersectLinePlane({0, 0, 0}, {0, 0, 1}, {0, 0, 0, -10}, out));
  const eng::Vec3 kept = out;
  // This line runs parallel to the plane z = 10; the call fails and must not touch the output.
  EXPECT_FALSE(IntersectLinePlane({0, 0, 0}, {1, 0, 0}, {0, 0, 1, -10}, out));
  EXPECT_EQ(out, kept);
}

TEST(UtilityAngles, YawWrapLerpAndEuler) {
  EXPECT_FLOAT_EQ(VectorYawAngle({1, 0, 0}), 0.0f);
  EXPECT_FLOAT_EQ(VectorYawAngle({0, -1, 0}), 1.5f * eng::kPi);
  // An angle just below zero becomes a full turn minus almost nothing, which rounds to exactly two
  // pi in single precision. The result still has to stay below a full turn.
  EXPECT_GE(VectorYawAngle({1, -1e-9f, 0}), 0.0f);
  EXPECT_LT(VectorYawAngle({1, -1e-9f, 0}), eng::kTwoPi);
  const eng::Vec3 f = VectorFromYaw(eng::kPi / 2);
  EXPECT_NEAR(f.x, 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(f.y, 1.0f);
  EXPECT_EQ(f.z, 0.0f);

  EXPECT_EQ(MatrixYawAngle(eng::Mat3::Identity()), 0.0f);
  // The first column is the forward axis, so the yaw is that of (0, -1, 0), three quarters of a
  // turn.
  EXPECT_FLOAT_EQ(MatrixYawAngle(eng::Mat3::FromColumns({0, -1, 0}, {1, 0, 0}, {0, 0, 1})), 1.5f * eng::kPi);
  // Forward points straight up and has no horizontal part, so the yaw is defined as 0.
  EXPECT_EQ(MatrixYawAngle(eng::Mat3::FromColumns({0, 0, 1}, {0, 1, 0}, {-1, 0, 0})), 0.0f);

  struct Wrap {
    float in, out;
  } wraps[] = {{-eng::kTwoPi, eng::kTwoPi}, {0.0f, 0.0f}, {1.0f, 1.0f}, {eng::kTwoPi + 1.0f, 1.0f}, {-1.0f, eng::kTwoPi - 1.0f}};
  for (const Wrap& w : wraps) {
    float angle = w.in;
    WrapAngle2Pi(angle);
    EXPECT_NEAR(angle, w.out, 1e-5f) << w.in;
  }

  struct Lerp {
    float a, b, t, out;
  } lerps[] = {{350, 10, 0.5f, 360}, {10, 350, 0.5f, 0}, {0, 90, 0.5f, 45}, {0, 270, 1.0f, -90}};
  for (const Lerp& l : lerps) {
    // The blend takes the shorter way round and does not wrap its result. From 350 to 10 the step
    // is +20, so halfway is 360; from 0 to 270 it is -90, so the end is reached as -90.
    const eng::Vec3 r = LerpEulerAngles({l.a, l.a, l.a}, {l.b, l.b, l.b}, l.t);
    EXPECT_NEAR(r.x, l.out, 1e-4f) << l.a << " -> " << l.b;
    EXPECT_NEAR(r.z, l.out, 1e-4f);
  }

  // The angles are in degrees, with yaw in x and pitch in y.
  const eng::Vec3 e = VectorToEuler({0, 1, 0});
  EXPECT_NEAR(e.x, 90.0f, 1e-4f);
  EXPECT_NEAR(e.y, 0.0f, 1e-4f);
  EXPECT_NEAR(VectorToEuler({1, 0, -1}).y, 45.0f, 1e-3f);  // looking down tips forward down
}

// ---- polygons ----

float TriangleArea(const eng::Vec3* t) { return SignedArea2D(t[0], t[1], t[2]) / 2.0f; }

TEST(UtilityPolygons, PointInTriangleCountsEdges) {
  const eng::Vec3 a{0, 0, 0}, b{4, 0, 0}, c{0, 4, 0};
  EXPECT_TRUE(PointInTriangle2D(a, b, c, {1, 1, 0}));
  EXPECT_TRUE(PointInTriangle2D(a, b, c, {2, 0, 0}));  // on an edge
  EXPECT_TRUE(PointInTriangle2D(a, b, c, a));
  // The slanted edge is x + y = 4, and 3 + 3 lies beyond it.
  EXPECT_FALSE(PointInTriangle2D(a, b, c, {3, 3, 0}));
  EXPECT_FALSE(PointInTriangle2D(a, b, c, {-1, 1, 0}));
}

TEST(UtilityPolygons, TriangulationTable) {
  struct Case {
    const char* name;
    std::vector<eng::Vec3> points;
    bool ok;
    int triangles;
    float area;
  } cases[] = {
      {"counter-clockwise square", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true, 2, 100},
      {"clockwise square", {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}}, true, 2, 100},
      {"triangle", {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}, true, 1, 8},
      {"L shape", {{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {10, 10, 0}, {10, 20, 0}, {0, 20, 0}}, true, 4, 300},
      {"comb", {{0, 0, 0}, {30, 0, 0}, {30, 20, 0}, {25, 20, 0}, {20, 5, 0}, {15, 20, 0}, {10, 5, 0}, {5, 20, 0}, {0, 20, 0}}, true, 7, 450},
      {"two points", {{0, 0, 0}, {1, 0, 0}}, false, 0, 0},
      {"no points", {}, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BLGrowArray<eng::Vec3> out;
    out.Add({-1, -1, -1});  // appended after what is there
    const bool ok = TriangulatePolygon(c.points.data(), static_cast<int>(c.points.size()), out);
    ASSERT_EQ(ok, c.ok);
    // A simple outline of n points is cut into n - 2 triangles: the L of 6 points gives 4 and the
    // comb of 9 gives 7. The extra one is the element that was there before.
    ASSERT_EQ(out.GetUsed(), 1 + 3 * c.triangles);
    EXPECT_EQ(out[0], (eng::Vec3{-1, -1, -1}));
    float area = 0.0f;
    for (int t = 0; t < c.triangles; ++t) {
      // The triangles start behind the element added first, hence the offset of 1.
      const float a = TriangleArea(&out[1 + 3 * t]);
      EXPECT_GE(a, 0.0f) << "triangle " << t << " runs clockwise";
      area += a;
    }
    // None of the triangles has negative area, so their sum matches the outline only if they leave
    // no gap and do not overlap. For the comb that is 600 for the full rectangle less two notches
    // of 75 each.
    EXPECT_FLOAT_EQ(area, c.area);
  }
}

TEST(UtilityPolygons, SquaresOfBothWindingsGiveCounterClockwiseTriangles) {
  const eng::Vec3 ccw[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  const eng::Vec3 cw[] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
  BLGrowArray<eng::Vec3> a;
  BLGrowArray<eng::Vec3> b;
  ASSERT_TRUE(TriangulatePolygon(ccw, 4, a));
  ASSERT_TRUE(TriangulatePolygon(cw, 4, b));
  ASSERT_EQ(a.GetUsed(), 6);
  ASSERT_EQ(b.GetUsed(), 6);
  // The first ear of the counter-clockwise square is the corner at its first point.
  EXPECT_EQ(a[0], ccw[3]);
  // An ear is written as the point before the corner, the corner itself and the point after it, so
  // cutting at point 0 gives the points 3, 0, 1.
  EXPECT_EQ(a[1], ccw[0]);
  EXPECT_EQ(a[2], ccw[1]);
  for (int t = 0; t < 2; ++t) {
    EXPECT_FLOAT_EQ(TriangleArea(&a[3 * t]), 0.5f);
    EXPECT_FLOAT_EQ(TriangleArea(&b[3 * t]), 0.5f);
  }
}

TEST(UtilityPolygons, FailedTriangulationLeavesNoPartialOutput) {
  // A figure eight crosses itself: after the first ears no corner is an ear any more.
  const eng::Vec3 bowtie[] = {{0, 0, 0}, {10, 10, 0}, {10, 0, 0}, {0, 10, 0}, {-5, 5, 0}};
  BLGrowArray<eng::Vec3> out;
  out.Add({7, 7, 7});
  // Either answer is accepted for this outline. After a failure, though, the ears already cut have
  // to be taken out again, and the caller's own element has to survive.
  if (!TriangulatePolygon(bowtie, 5, out)) {
    ASSERT_EQ(out.GetUsed(), 1);
    EXPECT_EQ(out[0], (eng::Vec3{7, 7, 7}));
  }
  // Points all on one spot cannot be cut either way; whatever the answer, the output holds only
  // whole triangles.
  const eng::Vec3 star[] = {{0, 0, 0}, {10, 0, 0}, {1, 1, 0}, {0, 10, 0}, {-10, 0, 0}, {-1, -1, 0}, {0, -10, 0}, {20, -20, 0}};
  BLGrowArray<eng::Vec3> more;
  const bool ok = TriangulatePolygon(star, 8, more);
  // Eight points make six triangles and so 18 corners; after a failure the array is as empty as
  // before.
  EXPECT_EQ(more.GetUsed(), ok ? 18 : 0);
}

// Outlines as a damaged or hostile map may bring them: a million points (in floats most of their
// corners are straight or bent inwards) give up within a bounded number of point tests instead
// of stalling the map load for hours, and a convex outline of thousands of points is still cut.
TEST(UtilityPolygons, LargeOutlinesTriangulateInBoundedWork) {
  struct Case {
    const char* name;
    int count;
    double radius;
    bool comb;       // every second point pulled in halfway: half the corners are reflex
    // For the largest outlines the result is left open and only the return within bounded work
    // matters; those of 4096 points have to be cut completely.
    bool mustSucceed;
  } cases[] = {
      {"circle of 2^20 points", 1 << 20, 1.0e6, false, false},
      {"star comb of 2^20 points", 1 << 20, 1.0e6, true, false},
      {"circle of 4096 points", 4096, 1.0e4, false, true},
      {"star comb of 4096 points", 4096, 1.0e4, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<eng::Vec3> points(static_cast<size_t>(c.count));
    for (int i = 0; i < c.count; ++i) {
      // The product is formed first and in double, so the division by the count is not an integer
      // division.
      const double angle = 6.283185307179586 * i / c.count;
      const double radius = c.comb && (i % 2) == 1 ? c.radius / 2 : c.radius;
      // The rounding to single precision happens only here. With a million points neighbours lie
      // so close that it can bend a corner the wrong way.
      points[static_cast<size_t>(i)] = {static_cast<float>(radius * std::cos(angle)),
                                        static_cast<float>(radius * std::sin(angle)), 0.0f};
    }
    BLGrowArray<eng::Vec3> out;
    const bool ok = TriangulatePolygon(points.data(), c.count, out);
    // Success means the full set of n - 2 triangles and failure an empty array; nothing in between
    // is allowed.
    EXPECT_EQ(out.GetUsed(), ok ? 3 * (c.count - 2) : 0);
    if (c.mustSucceed) {
      EXPECT_TRUE(ok);
    }
  }
}

TEST(UtilityPolygons, ConeAlongAxesAndDirections) {
  BLArray<eng::Vec3> out;
  BuildConeTriangles({0, 0, 1}, 10.0f, 8, out);
  // Each of the 8 segments gives two triangles, one of the base and one of the side, so 8 × 6 = 48
  // points.
  ASSERT_EQ(out.GetSize(), 48);
  for (int i = 0; i < 8; ++i) {
    // Within a segment's six points, 0 to 2 are the base triangle with the centre at 1, and 3 to 5
    // are the side with the tip at 4. The two share both rim points.
    EXPECT_EQ(out[6 * i + 1], eng::Vec3{});
    EXPECT_EQ(out[6 * i + 4], (eng::Vec3{0, 0, 10}));
    // The rim radius is a fifth of the length: 2 for a cone of 10.
    EXPECT_NEAR(VectorLength(out[6 * i]), 2.0f, 1e-5f);
    EXPECT_EQ(out[6 * i + 2], out[6 * i + 3]);
    EXPECT_EQ(out[6 * i], out[6 * i + 5]);
  }
  // The base triangles face down, the sides outwards.
  EXPECT_LT(SignedArea2D(out[0], out[1], out[2]), 0.0f);

  BuildConeTriangles({1, 0, 0}, 10.0f, 4, out);
  // The array still held 48 points, so the size of 24 shows that the output is replaced and not
  // appended to.
  ASSERT_EQ(out.GetSize(), 24);
  EXPECT_NEAR(out[4].x, 10.0f, 1e-5f);
  EXPECT_NEAR(out[4].y, 0.0f, 1e-5f);
  EXPECT_NEAR(out[4].z, 0.0f, 1e-5f);
  EXPECT_NEAR(out[0].x, 0.0f, 1e-5f);  // the base lies across the direction

  BLArray<eng::Vec3> flipped;
  BuildConeTriangles({0, 0, 1}, -10.0f, 8, flipped);
  // A negative length puts the tip on the other side, and the base turns its winding with it.
  EXPECT_GT(SignedArea2D(flipped[0], flipped[1], flipped[2]), 0.0f);
  BuildConeTriangles({0, 0, 1}, 10.0f, 0, out);
  // Without segments the array is emptied, so no points of the earlier cone remain.
  EXPECT_EQ(out.GetSize(), 0);
}

// ---- text ----

class UtilityText : public ::testing::Test {
 protected:
  // The separator is a global setting; it is saved here and restored afterwards so that no other
  // test sees the changed one.
  void SetUp() override { saved_ = s_thousands_separator.GetWString(); }
  void TearDown() override { s_thousands_separator.SetWString(saved_); }
  BLWString saved_;
};

TEST_F(UtilityText, GroupedNumbers) {
  s_thousands_separator.SetWString(u".");
  struct Case {
    double value;
    bool money;
    const char16_t* text;
  } cases[] = {
      {1234567890.0, false, u"1.234.567.890"}, {999.0, false, u"999"}, {-1234.0, false, u"-1.234"},
      {1500.0, true, u"1.500,-"}, {0.0, false, u"0"}, {1000.0, false, u"1.000"},
      {-999.0, false, u"-999"}, {123456.4, false, u"123.456"}, {999999.5, false, u"1.000.000"},
      {-100000.0, true, u"-100.000,-"},
  };
  // The value is rounded to a whole number before it is grouped, so 999999.5 gains a digit and a
  // group and becomes 1.000.000. The sign takes no part in the grouping: -999 has no separator.
  // Money adds ",-" at the end.
  for (const Case& c : cases) EXPECT_EQ(Text(FormatGroupedNumber(c.value, c.money)), c.text) << c.value;
  EXPECT_EQ(Text(FormatGroupedInteger(2000000000, false)), u"2.000.000.000");
  EXPECT_EQ(Text(FormatGroupedInteger(-5, true)), u"-5,-");
  EXPECT_EQ(Text(FormatGroupedInteger(123456789, false)), u"123.456.789");
  // The smallest int has no positive counterpart, so negating it as an int would overflow. It is
  // written as a subtraction because 2147483648 alone does not fit an int.
  EXPECT_EQ(Text(FormatGroupedInteger(-2147483647 - 1, false)), u"-2.147.483.648");
  // The whole separator text is inserted.
  s_thousands_separator.SetWString(u"'\u00A0");
  // The separator has two characters here, an apostrophe and a no-break space. The escape takes
  // exactly four hex digits, so the 234 and 567 behind it are digits of the number.
  EXPECT_EQ(Text(FormatGroupedNumber(1234567.0, false)), u"1'\u00A0234'\u00A0567");
}

TEST_F(UtilityText, DigitRunsInText) {
  s_thousands_separator.SetWString(u".");
  struct Case {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {u"12345 and 1000000", u"12.345 and 1.000.000"},
      {u"abc 123 def", u"abc 123 def"},
      {u"1234", u"1.234"},
      {u"x9999y99999", u"x9.999y99.999"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    BLWString text(c.in);
    // The text is changed in place and each run of digits is grouped by itself from its right end;
    // runs of up to three digits stay as they are.
    GroupDigits(text);
    EXPECT_EQ(Text(text), c.out);
  }
  // The first character of the separator only; an empty separator changes nothing.
  s_thousands_separator.SetWString(u", ");
  BLWString text(u"10000");
  GroupDigits(text);
  EXPECT_EQ(Text(text), u"10,000");
  s_thousands_separator.SetWString(u"");
  BLWString plain(u"10000");
  GroupDigits(plain);
  EXPECT_EQ(Text(plain), u"10000");
}

// ---- dates ----

TEST(UtilityDates, FileTimesFromDateTexts) {
  // 1 January 1970 is 11644473600 seconds after 1 January 1601.
  uint64_t t = 0;
  ASSERT_TRUE(BLDateToFileTime(1970, 1, 1, 0, 0, 0, 0, t));
  // File times count steps of 100 nanoseconds, ten million to the second, so 11644473600 seconds
  // become this number.
  EXPECT_EQ(t, 116444736000000000ull);
  ASSERT_TRUE(BLDateToFileTime(1601, 1, 1, 0, 0, 0, 1, t));
  // The seventh argument is milliseconds, and one of them is 10000 steps.
  EXPECT_EQ(t, 10000ull);

  struct Case {
    const char* text;
    bool ok;
    uint64_t time;
  } cases[] = {
      {"2014-02-03 09:05:07", true, 130358919070000000ull},
      {"2014-02-03 09:05:7", true, 130358919070000000ull},
      {"2014-02-03 09:05:", false, 0},   // 17 characters
      {"", false, 0},
      {"2014-13-03 09:05:07", false, 0},
      {"2014-02-30 09:05:07", false, 0},
      {"2012-02-29 23:59:59", true, 129750335990000000ull},
      {"1600-12-31 23:59:59", false, 0},
      {"2014-02-03 24:00:00", false, 0},
      {"99999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    // The value 42 has to survive each refusal, so the output is written only for a valid date.
    uint64_t time = 42;
    // The seconds may have one digit but not none. Day, month and hour are checked against the
    // calendar: 29 February is accepted in 2012, 30 February is not, and neither is hour 24 or a
    // year before 1601.
    EXPECT_EQ(ParseDateText(c.text, time), c.ok) << c.text;
    EXPECT_EQ(time, c.ok ? c.time : 42u) << c.text;
  }
  uint64_t wide = 0;
  ASSERT_TRUE(ParseDateText(u"2014-02-03 09:05:07", wide));
  EXPECT_EQ(wide, 130358919070000000ull);
}

TEST(UtilityDates, NowIsTheLocalWallClock) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  uint64_t expected = 0;
  ASSERT_TRUE(BLDateToFileTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                               local.tm_min, local.tm_sec, 0, expected));
  const uint64_t got = BLLocalFileTimeNow();
  // The expected time has whole seconds only. One second of slack below and three above allow for
  // that and for the time that passes between the two clock readings.
  EXPECT_GE(got + 10000000ull, expected);
  EXPECT_LT(got, expected + 30000000ull);
}

// ---- TGA ----

class UtilityTga : public vfstest::VfsFixture {
 protected:
  // Builds the 18-byte TGA header with two-byte numbers stored low byte first: a width of 300
  // would be 2C 01. Fields that are not set stay zero. Type 2 is plain true colour, 1
  // colour-mapped, 3 greyscale and 10 run-length coded true colour.
  std::string Header(int type, int width, int height, int bits, int idLength = 0, int mapType = 0,
                     int mapLength = 0, int mapBits = 0) {
    std::string h(18, '\0');
    h[0] = static_cast<char>(idLength);
    h[1] = static_cast<char>(mapType);
    h[2] = static_cast<char>(type);
    h[5] = static_cast<char>(mapLength & 0xFF);
    h[6] = static_cast<char>(mapLength >> 8);
    h[7] = static_cast<char>(mapBits);
    h[12] = static_cast<char>(width & 0xFF);
    h[13] = static_cast<char>(width >> 8);
    h[14] = static_cast<char>(height & 0xFF);
    h[15] = static_cast<char>(height >> 8);
    h[16] = static_cast<char>(bits);
    return h;
  }
  // The bytes go through a real file, since the loader takes a path. The caller owns the returned
  // pixels and frees them with eng::HeapFree.
  uint8_t* Load(const std::string& bytes, int& w, int& h, int& bits) {
    const std::filesystem::path path = root_ / "pic.tga";
    vfstest::WriteBytes(path, bytes);
    return LoadTgaPixels(vfstest::U16(path.string()).c_str(), w, h, bits);
  }
};

TEST_F(UtilityTga, ReadsTrueColourPicturesAfterTheirIdentifier) {
  CreateDevices();
  std::string pixels;
  // All 24 bytes differ, so a wrong offset, a swapped channel or a flipped row would show.
  for (int i = 0; i < 2 * 3 * 4; ++i) pixels.push_back(static_cast<char>(i));
  int w = 0, h = 0, bits = 0;
  uint8_t* data = Load(Header(2, 2, 3, 32, 5) + "ident" + pixels + "trailer", w, h, bits);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 3);
  EXPECT_EQ(bits, 32);
  // The pixels are returned as they stand in the file, without reordering channels or rows. The
  // five identifier bytes before them are skipped and the trailer is ignored.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), pixels.size()), pixels);
  eng::HeapFree(data);

  // A colour map the picture does not use is skipped too.
  data = Load(Header(2, 1, 1, 24, 0, 1, 2, 24) + "mapmap" + "abc", w, h, bits);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 3), "abc");
  EXPECT_EQ(bits, 24);
  eng::HeapFree(data);
}

TEST_F(UtilityTga, RefusesWhatItCannotRead) {
  CreateDevices();
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"8 bits", Header(3, 2, 2, 8) + std::string(4, 'x')},
      {"16 bits", Header(2, 2, 2, 16) + std::string(8, 'x')},
      {"run-length coded", Header(10, 2, 2, 24) + std::string(12, 'x')},
      {"colour-mapped", Header(1, 2, 2, 24, 0, 1, 2, 24) + std::string(30, 'x')},
      {"empty picture", Header(2, 0, 5, 24)},
      {"short header", std::string(10, '\0')},
      {"short pixels", Header(2, 4, 4, 32) + std::string(63, 'x')},
      {"huge size", Header(2, 65535, 65535, 32) + std::string(100, 'x')},
      {"identifier past the end", Header(2, 1, 1, 24, 255) + "abc"},
  };
  for (const Case& c : cases) {
    // The sizes start at -1 to show that a refusal leaves them alone.
    int w = -1, h = -1, bits = -1;
    // The short picture needs 4 × 4 × 4 = 64 bytes and has 63. The huge one would need
    // 17179344900, which does not fit 32 bits, so its size must not wrap round to something small.
    // The last identifier claims 255 bytes where only 3 follow.
    EXPECT_EQ(Load(c.bytes, w, h, bits), nullptr) << c.name;
    EXPECT_EQ(w, -1) << c.name;
  }
  int w = -1, h = -1, bits = -1;
  // A file that does not exist gives null like an unreadable one.
  EXPECT_EQ(LoadTgaPixels(vfstest::U16((root_ / "missing.tga").string()).c_str(), w, h, bits), nullptr);
}

}  // namespace
