// ECurve: a Bézier curve of degree 2, 3 or 4 (0 for an empty curve) that route paths use for
// smooth vehicle and helicopter paths. A fixed-size value copied as a block: the control
// points, their differences (for the derivative) and the curve's length, measured in the ground
// plane so that speeds along a curve match speeds on the ground. After every set operation and
// every read, the differences and the length match the points.
#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/math.h"

class BLArchive;

class ECurve {
 public:
  static constexpr int kMaxDegree = 4;

  ECurve();

  void SetThreePoints(const eng::Vec4& p0, const eng::Vec4& p1, const eng::Vec4& p2);
  void SetFourPoints(const eng::Vec4& p0, const eng::Vec4& p1, const eng::Vec4& p2, const eng::Vec4& p3);
  void SetFivePoints(const eng::Vec4& p0, const eng::Vec4& p1, const eng::Vec4& p2, const eng::Vec4& p3,
                     const eng::Vec4& p4);
  // The degree and the first degree + 1 points of another curve's point array (x, y, z and the
  // source's w). A degree above 4 leaves the curve as it is.
  void SetPoints(int degree, const ECurve& source);

  // The point at t (Bernstein form, w = 1); the origin for a degree other than 2, 3 or 4.
  eng::Vec4 Evaluate(float t) const;
  eng::Vec4 EvaluateQuadratic(float t) const;
  eng::Vec4 EvaluateCubic(float t) const;
  eng::Vec4 EvaluateQuartic(float t) const;
  // The derivative at t (w = 0); zero for a degree other than 2, 3 or 4.
  eng::Vec4 Derivative(float t) const;
  eng::Vec4 DerivativeQuadratic(float t) const;
  eng::Vec4 DerivativeCubic(float t) const;
  eng::Vec4 DerivativeQuartic(float t) const;

  // Ground-plane arc length from 0 to x, and from a to b (ten-point Gauss–Legendre).
  float GetLengthTo(float x) const;
  float GetLength(float a, float b) const;
  // The parameter at which the arc length from 0 reaches s: bisection to within 0.2 units, at
  // most 16 evaluations (then the next midpoint). The lengths measured at the steps are kept for
  // the curves asked last (by their shape, per thread) and taken again by a later question that
  // reaches the same parameter at a step.
  float GetParameterAtLength(float s) const;

  // Same degree and points 0 to degree equal in x, y and z (w is not compared).
  bool Equals(const ECurve& other) const;
  bool Differs(const ECurve& other) const { return !Equals(other); }

  // Writes the stored form; false when the archive failed.
  bool SerializeTo(BLArchive& archive) const;
  // The stored form: the degree as one byte, then degree + 1 packed points. A degree above 4,
  // or a short record, fails the read (the archive's flag too) and leaves the curve as it was.
  bool SerializeFrom(BLArchive& archive);

  // Debug listing on the console: "deg: %d", then one line per point.
  void Print() const;
  // Debug drawing into the engine's line queue: one line per segment, the number of segments
  // from the camera's height over the ground (a sixtieth of it, at least 20), each only when
  // the route finder calls it on screen. Answers the number of segments.
  int Draw(uint8_t r, uint8_t g, uint8_t b, float width) const;
  // The segment count Draw uses for a camera at `cameraHeight` over ground at `groundHeight`.
  static int DrawSegmentCount(float cameraHeight, float groundHeight);

  int GetDegree() const { return mDegree; }
  const eng::Vec4& GetPoint(int i) const { return mPoints[i]; }
  const eng::Vec4& GetDiff(int i) const { return mDiffs[i]; }
  float GetCurveLength() const { return mLength; }

 private:
  // Differences and length from the points.
  void Recompute();
  void ClearPoints();
  // The same degree, points, differences and length, bit for bit.
  bool SameShape(const ECurve& other) const;

  uint8_t mDegree = 0;
  eng::Vec4 mPoints[kMaxDegree + 1];
  eng::Vec4 mDiffs[kMaxDegree];
  float mLength = 0.0f;
};

static_assert(sizeof(ECurve) == 152, "curves are copied as 152-byte blocks");
static_assert(std::is_trivially_copyable_v<ECurve>, "curves are copied as blocks");
