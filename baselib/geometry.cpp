#include "baselib/geometry.h"

#include <cmath>

double Orientation2D(double ax, double ay, double bx, double by, double cx, double cy) {
  return (ax - cx) * (by - cy) - (bx - cx) * (ay - cy);
}

bool SegmentsIntersect2D(double ax, double ay, double bx, double by, double cx, double cy,
                         double ex, double ey, double& t, double& x, double& y) {
  const double o1 = Orientation2D(ax, ay, bx, by, cx, cy);
  const double o2 = Orientation2D(ax, ay, bx, by, ex, ey);
  // Written as "not below zero" so that NaN coordinates fail as well.
  if (!(o1 * o2 < 0.0)) return false;
  const double o3 = (cx - ax) * (ey - ay) - (ex - ax) * (cy - ay);
  const double o4 = o1 + o3 - o2;
  if (!(o3 * o4 < 0.0)) return false;
  t = o3 / (o3 - o4);
  x = ax + t * (bx - ax);
  y = ay + t * (by - ay);
  return true;
}

bool IntersectLines2D(double x1, double y1, double x2, double y2, double x3, double y3,
                      double x4, double y4, double& x, double& y) {
  constexpr double kVerticalSlope = 1e10;
  const double m1 = (x2 - x1) == 0.0 ? kVerticalSlope : (y2 - y1) / (x2 - x1);
  const double m2 = (x4 - x3) == 0.0 ? kVerticalSlope : (y4 - y3) / (x4 - x3);
  const double dm = m2 - m1;
  if (dm == 0.0) return false;
  const double b1 = y1 - x1 * m1;
  const double b2 = y3 - x3 * m2;
  x = (b1 - b2) / dm;
  y = (m2 * b1 - m1 * b2) / dm;
  return true;
}

bool IntersectLinePlaneD(double nx, double ny, double nz, double dist, const double point[3],
                         const double dir[3], double out[3]) {
  // Neither quantity is normalised: dist / k is the same for every scaling of (n, d).
  const double k = nx * dir[0] + ny * dir[1] + nz * dir[2];
  out[0] = point[0];
  out[1] = point[1];
  out[2] = point[2];
  if (k == 0.0) return false;
  const double along = nx * point[0] + ny * point[1] + nz * point[2] + dist;
  if (along != 0.0) {
    const double f = along / k;
    out[0] -= dir[0] * f;
    out[1] -= dir[1] * f;
    out[2] -= dir[2] * f;
  }
  return true;
}

namespace {

// Shifts `angle` by whole turns into [-half, half]. Step-wise like the plain loop for
// every angle of a few turns; far-off angles are first brought close with fmod so that
// the loop neither runs for ages nor stalls where a turn is below the float's resolution.
float WrapAngle(float angle, float turn, float half) {
  if (!std::isfinite(angle)) return std::isnan(angle) ? angle : std::nanf("");
  if (std::fabs(angle) > 64.0f * turn) angle = std::fmod(angle, turn);
  while (angle < -half) angle += turn;
  while (angle > half) angle -= turn;
  return angle;
}

}  // namespace

float NormalizeAngle180(float degrees) { return WrapAngle(degrees, 360.0f, 180.0f); }

float NormalizeAnglePi(float radians) { return WrapAngle(radians, 6.2831855f, 3.1415927f); }

void MatrixFromAxisAngle(eng::Mat3& out, float x, float y, float z, float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  const float t = 1.0f - c;
  float* m = out.m;
  m[0] = c + t * x * x;
  m[1] = t * x * y - s * z;
  m[2] = t * x * z + s * y;
  m[3] = t * x * y + s * z;
  m[4] = c + t * y * y;
  m[5] = t * y * z - s * x;
  m[6] = t * x * z - s * y;
  m[7] = t * y * z + s * x;
  m[8] = c + t * z * z;
}
