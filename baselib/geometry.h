// Intersections in the plane and in space, angle wrapping and axis-angle rotation.
// Intersections work in double precision, angles and matrices in single precision.
#pragma once

#include "engine/math.h"

// Twice the signed area of the triangle A, B, C: positive when A, B, C turn
// counter-clockwise, 0 when they lie on one line.
double Orientation2D(double ax, double ay, double bx, double by, double cx, double cy);

// True when segment A-B and segment C-E cross. C and E must lie strictly on opposite sides
// of A-B and A, B strictly on opposite sides of C-E: touching and collinear segments do not
// count. On success t is the crossing's position along A-B (0 at A, 1 at B) and (x, y) the
// crossing point; otherwise the outputs are left alone.
bool SegmentsIntersect2D(double ax, double ay, double bx, double by, double cx, double cy,
                         double ex, double ey, double& t, double& x, double& y);

// Intersection of the line through P1 and P2 with the line through P3 and P4. A vertical
// line counts with the slope 1e10, so its crossing is exact to about 1e-10 of the
// coordinates. False for parallel lines (outputs left alone).
bool IntersectLines2D(double x1, double y1, double x2, double y2, double x3, double y3,
                      double x4, double y4, double& x, double& y);

// Intersection of the unbounded line through `point` along `dir` with the plane of the
// points p where normal . p + dist = 0. The normal need not be unit length: the result
// depends only on the plane, not on how (normal, dist) is scaled. False, with `out` set to
// `point`, when the line runs parallel to the plane.
bool IntersectLinePlaneD(double nx, double ny, double nz, double dist, const double point[3],
                         const double dir[3], double out[3]);

// The angle in degrees shifted by whole turns into -180..180. Infinite input gives NaN.
float NormalizeAngle180(float degrees);
// The angle in radians shifted by whole turns of 6.2831855 into -3.1415927..3.1415927.
// Infinite input gives NaN.
float NormalizeAnglePi(float radians);

// The rotation about the unit axis (x, y, z) by `angle` radians, counter-clockwise when
// looking against the axis (right-handed), for column vectors.
void MatrixFromAxisAngle(eng::Mat3& out, float x, float y, float z, float angle);
