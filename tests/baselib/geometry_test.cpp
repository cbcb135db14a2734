/*
 * Checks the plane and angle helpers with cases small enough to work out by hand. The tables pass
 * each case through one function and compare the result, and also the outputs after a miss: the
 * two 2D crossing functions leave them untouched, while the line and plane function returns the
 * start point. Doubles are compared closely where the arithmetic is nearly exact, and with a wider
 * tolerance where a steep slope or float angles lose digits.
 */
#include "baselib/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(Geometry, Orientation2D) {
  EXPECT_DOUBLE_EQ(Orientation2D(0, 0, 1, 0, 0, 1), 1.0);    // counter-clockwise
  EXPECT_DOUBLE_EQ(Orientation2D(0, 0, 0, 1, 1, 0), -1.0);   // clockwise
  EXPECT_DOUBLE_EQ(Orientation2D(0, 0, 1, 1, 2, 2), 0.0);    // collinear
  // The result is the cross product of the edges from the first point: (4, 0) and (0, 3) give 4 *
  // 3 - 0 * 0 = 12. Its sign tells the turning direction.
  EXPECT_DOUBLE_EQ(Orientation2D(1, 1, 5, 1, 1, 4), 12.0);   // twice the area 6
}

TEST(Geometry, SegmentsIntersect2D) {
  struct Case {
    const char* name;
    double ax, ay, bx, by, cx, cy, ex, ey;
    bool hit;
    double t, x, y;
  };
  // Only a crossing strictly inside both segments counts; shared end points, touching and overlap
  // are misses. t is the fraction of the way from A to B: in the second case the crossing at x = 1
  // on a segment from 0 to 4 gives 0.25.
  const Case cases[] = {
      {"cross at midpoints", 0, 0, 2, 0, 1, -1, 1, 1, true, 0.5, 1, 0},
      {"cross at a quarter", 0, 0, 4, 0, 1, -1, 1, 3, true, 0.25, 1, 0},
      {"diagonals", 0, 0, 4, 4, 0, 4, 4, 0, true, 0.5, 2, 2},
      {"shared end point", 0, 0, 1, 1, 1, 1, 2, 0, false, 0, 0, 0},
      {"touches the inside", 0, 0, 2, 0, 1, 0, 1, 1, false, 0, 0, 0},
      {"touches the end B", 0, 0, 2, 0, 2, -1, 2, 1, false, 0, 0, 0},
      {"collinear overlap", 0, 0, 2, 0, 1, 0, 3, 0, false, 0, 0, 0},
      {"parallel", 0, 0, 2, 0, 0, 1, 2, 1, false, 0, 0, 0},
      {"line crosses, segment misses", 0, 0, 1, 0, 2, -1, 2, 1, false, 0, 0, 0},
      {"same side", 0, 0, 2, 0, 1, 1, 1, 2, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No case expects -7, so an output written during a miss is noticed.
    double t = -7, x = -7, y = -7;
    const bool hit = SegmentsIntersect2D(c.ax, c.ay, c.bx, c.by, c.cx, c.cy, c.ex, c.ey, t, x, y);
    EXPECT_EQ(hit, c.hit);
    if (c.hit) {
      EXPECT_DOUBLE_EQ(t, c.t);
      EXPECT_DOUBLE_EQ(x, c.x);
      EXPECT_DOUBLE_EQ(y, c.y);
      // Crossing is symmetric in the two segments.
      double t2, x2, y2;
      // With the segments exchanged the point must be the same. t2 now runs along the other
      // segment, so it is not compared.
      EXPECT_TRUE(SegmentsIntersect2D(c.cx, c.cy, c.ex, c.ey, c.ax, c.ay, c.bx, c.by, t2, x2, y2));
      EXPECT_NEAR(x2, c.x, 1e-12);
      EXPECT_NEAR(y2, c.y, 1e-12);
    } else {
      EXPECT_EQ(t, -7);  // outputs untouched
      EXPECT_EQ(x, -7);
      EXPECT_EQ(y, -7);
    }
  }
  // Comparisons with NaN are false, so a rejection written the wrong way round would let this case
  // through as a hit.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  double t, x, y;
  EXPECT_FALSE(SegmentsIntersect2D(0, 0, 2, 0, nan, -1, 1, 1, t, x, y));
}

TEST(Geometry, IntersectLines2D) {
  double x = 0, y = 0;
  // The lines y = x and y = 2 - x meet at (1, 1).
  ASSERT_TRUE(IntersectLines2D(0, 0, 1, 1, 0, 2, 2, 0, x, y));
  EXPECT_DOUBLE_EQ(x, 1.0);
  EXPECT_DOUBLE_EQ(y, 1.0);

  // Lines, not segments: the crossing may lie outside both point pairs.
  ASSERT_TRUE(IntersectLines2D(0, 0, 1, 2, 10, 0, 11, -1, x, y));  // y = 2x, y = -x + 10
  EXPECT_NEAR(x, 10.0 / 3.0, 1e-12);
  EXPECT_NEAR(y, 20.0 / 3.0, 1e-12);

  // A vertical line uses the slope 1e10: exact only to about 1e-10 of the coordinates.
  ASSERT_TRUE(IntersectLines2D(3, 0, 3, 5, 0, 2, 1, 2, x, y));
  EXPECT_NEAR(x, 3.0, 1e-9);
  EXPECT_NEAR(y, 2.0, 1e-9);
  // The same pair in exchanged order, so that the vertical line is tested in both places.
  ASSERT_TRUE(IntersectLines2D(0, 2, 1, 2, 3, 0, 3, 5, x, y));
  EXPECT_NEAR(x, 3.0, 1e-9);
  EXPECT_NEAR(y, 2.0, 1e-9);

  // The three calls below all fail and share these marker values, which are checked once after the
  // last call.
  x = y = -7;
  EXPECT_FALSE(IntersectLines2D(0, 0, 1, 1, 0, 1, 1, 2, x, y));  // parallel
  EXPECT_FALSE(IntersectLines2D(1, 0, 1, 1, 2, 0, 2, 1, x, y));  // both vertical
  EXPECT_FALSE(IntersectLines2D(0, 0, 1, 1, 5, 5, 6, 6, x, y));  // the same line
  EXPECT_EQ(x, -7);
  EXPECT_EQ(y, -7);
}

TEST(Geometry, IntersectLinePlaneD) {
  struct Case {
    const char* name;
    double n[3];
    double d;
    double p[3];
    double dir[3];
    bool hit;
    double out[3];
  };
  // A plane holds the points with n * p + d = 0, so z = 5 has d = -5. In "long direction" the step
  // is 5 / 4 = 1.25 times (2, 0, 4), which leads from (3, 4, 0) to (5.5, 4, 5). Scaling n and d
  // together must not move the point, and a plane behind the start is reached with a negative
  // step.
  const Case cases[] = {
      {"plane z = 5", {0, 0, 1}, -5, {1, 2, 0}, {0, 0, 1}, true, {1, 2, 5}},
      {"same plane scaled", {0, 0, 3}, -15, {1, 2, 0}, {0, 0, 1}, true, {1, 2, 5}},
      {"same plane scaled down", {0, 0, 1e-3}, -5e-3, {1, 2, 0}, {0, 0, 1}, true, {1, 2, 5}},
      {"point beyond the plane", {0, 0, 1}, -5, {0, 0, 10}, {0, 0, 1}, true, {0, 0, 5}},
      {"x + y = 2", {1, 1, 0}, -2, {0, 0, 0}, {1, 0, 0}, true, {2, 0, 0}},
      {"x + y = 2 scaled", {10, 10, 0}, -20, {0, 0, 0}, {1, 0, 0}, true, {2, 0, 0}},
      {"long direction", {0, 0, 1}, -5, {3, 4, 0}, {2, 0, 4}, true, {5.5, 4, 5}},
      {"point in the plane", {0, 0, 1}, -5, {7, 8, 5}, {1, 1, 1}, true, {7, 8, 5}},
      {"line in the plane", {0, 0, 1}, 0, {1, 1, 0}, {1, 0, 0}, false, {1, 1, 0}},
      {"parallel above", {0, 0, 1}, 0, {1, 1, 3}, {1, 1, 0}, false, {1, 1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double out[3] = {-7, -7, -7};
    EXPECT_EQ(IntersectLinePlaneD(c.n[0], c.n[1], c.n[2], c.d, c.p, c.dir, out), c.hit);
    // Checked after misses as well: a line parallel to the plane returns its own start point, not
    // the marker values.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], c.out[i], 1e-12) << i;
  }
}

TEST(Geometry, NormalizeAngle180) {
  struct Case {
    float in, out;
  };
  // Both ends of the range stay as they are: 180 and -180 are not turned into each other, and 540
  // gives 180 while -540 gives -180. For 100000.5, taking away 278 turns (100080) leaves -79.5.
  const Case cases[] = {
      {0, 0},       {540, 180},   {-190, 170}, {180, 180},   {-180, -180}, {181, -179},
      {-181, 179},  {720, 0},     {-540, -180}, {359, -1},   {3645, 45},   {-3645, -45},
      {100000.5f, -79.5f},        {-100000.5f, 79.5f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(NormalizeAngle180(c.in), c.out) << c.in;

  // Angles too large for a turn to change them still end in range, and quickly.
  for (float huge : {1e9f, -1e9f, 3e38f, -3e38f}) {
    const float a = NormalizeAngle180(huge);
    EXPECT_GE(a, -180.0f) << huge;
    EXPECT_LE(a, 180.0f) << huge;
  }
  // Infinity has no remainder by a turn, so the result is NaN, the same as for a NaN input.
  EXPECT_TRUE(std::isnan(NormalizeAngle180(std::numeric_limits<float>::infinity())));
  EXPECT_TRUE(std::isnan(NormalizeAngle180(-std::numeric_limits<float>::infinity())));
  EXPECT_TRUE(std::isnan(NormalizeAngle180(std::numeric_limits<float>::quiet_NaN())));
}

TEST(Geometry, NormalizeAnglePi) {
  constexpr float kTurn = 6.2831855f;
  constexpr float kPi = 3.1415927f;
  struct Case {
    float in, out;
  };
  // The range includes both ends, as with degrees. For example, 4.0 lies above pi and becomes
  // about -2.283, and -10.0 needs two turns to reach about 2.566.
  const Case cases[] = {
      {0, 0},
      {kPi, kPi},
      {-kPi, -kPi},
      {4.0f, 4.0f - kTurn},
      {-4.0f, -4.0f + kTurn},
      {7.0f, 7.0f - kTurn},
      {-10.0f, -10.0f + 2 * kTurn},
      {3 * kTurn + 1.0f, 1.0f},
  };
  for (const Case& c : cases) EXPECT_NEAR(NormalizeAnglePi(c.in), c.out, 2e-6f) << c.in;
  for (float huge : {1e7f, -1e7f, 3e38f}) {
    const float a = NormalizeAnglePi(huge);
    EXPECT_GE(a, -kPi) << huge;
    EXPECT_LE(a, kPi) << huge;
  }
  EXPECT_TRUE(std::isnan(NormalizeAnglePi(std::numeric_limits<float>::infinity())));
}

TEST(Geometry, MatrixFromAxisAngle) {
  const float quarter = 1.5707964f;
  eng::Mat3 m;

  // About z by 90 degrees: x goes to y, y to -x (counter-clockwise, column vectors).
  MatrixFromAxisAngle(m, 0, 0, 1, quarter);
  // Elements are stored row by row: the 1 at index 3 is row 1, column 0, which sends x to y. The
  // transposed matrix would turn the other way and fail here.
  const float rz[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(m.m[i], rz[i], 1e-6f) << i;
  const eng::Vec3 y = m * eng::Vec3(1, 0, 0);
  EXPECT_NEAR(y.x, 0, 1e-6f);
  EXPECT_NEAR(y.y, 1, 1e-6f);

  // About x: y goes to z.
  MatrixFromAxisAngle(m, 1, 0, 0, quarter);
  const float rx[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(m.m[i], rx[i], 1e-6f) << i;

  // About y: z goes to x.
  MatrixFromAxisAngle(m, 0, 1, 0, quarter);
  const float ry[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(m.m[i], ry[i], 1e-6f) << i;

  // A skew axis: each element in storage order, the axis stays fixed and the matrix is a
  // rotation (orthonormal).
  const float k = 1.0f / std::sqrt(3.0f);
  const float angle = 0.7f;
  MatrixFromAxisAngle(m, k, k, k, angle);
  const float c = std::cos(angle), s = std::sin(angle), t = 1 - c;
  // With three equal components, the elements beside the diagonal differ only in the sign of the
  // sine term, so a wrong sign or a swapped pair shows up directly.
  const float expected[9] = {c + t * k * k,     t * k * k - s * k, t * k * k + s * k,
                             t * k * k + s * k, c + t * k * k,     t * k * k - s * k,
                             t * k * k - s * k, t * k * k + s * k, c + t * k * k};
  for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(m.m[i], expected[i]) << i;
  const eng::Vec3 axis = m * eng::Vec3(k, k, k);
  EXPECT_NEAR(axis.x, k, 1e-6f);
  EXPECT_NEAR(axis.y, k, 1e-6f);
  EXPECT_NEAR(axis.z, k, 1e-6f);
  // The product of a rotation and its transpose is the identity; scaling or shearing would show as
  // other values on or beside the diagonal.
  const eng::Mat3 id = m * m.Transposed();
  for (int r = 0; r < 3; ++r)
    for (int col = 0; col < 3; ++col) EXPECT_NEAR(id(r, col), r == col ? 1 : 0, 1e-6f);

  // A turn by 0 leaves everything in place, whatever the axis, so the result must match a default
  // Mat3.
  MatrixFromAxisAngle(m, k, k, k, 0);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(m.m[i], eng::Mat3().m[i], 1e-7f);
}
