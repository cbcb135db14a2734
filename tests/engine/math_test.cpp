#include "engine/math.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/quaternion.h"

#include <cmath>

namespace {

using eng::Mat3;
using eng::Mat4;
using eng::Vec3;

void ExpectNear(const Vec3& a, const Vec3& b, float tolerance = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

void ExpectNear(const Mat3& a, const Mat3& b, float tolerance = 1e-5f) {
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
}

void ExpectNear(const Mat4& a, const Mat4& b, float tolerance = 1e-4f) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
}

// The difference of two angles in degrees, folded into (-180, 180].
float AngleDifference(float a, float b) {
  float d = std::fmod(a - b, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}

TEST(EngineMath, CrossProductFollowsRightHandedAxes) {
  const eng::Vec3 x{1, 0, 0}, y{0, 1, 0};
  EXPECT_EQ(x.Cross(y), (eng::Vec3{0, 0, 1}));
  EXPECT_EQ(y.Cross(x), (eng::Vec3{0, 0, -1}));
}

TEST(EngineMath, Mat3ProductAndTransposeAreConsistent) {
  const eng::Mat3 a{{1, 2, 3, 4, 5, 6, 7, 8, 9}};
  const eng::Vec3 v{1, 0, 0};
  EXPECT_EQ(a * v, (eng::Vec3{1, 4, 7}));
  EXPECT_EQ((a * eng::Mat3::Identity()).Transposed().Transposed().m[5], 6.0f);
  EXPECT_EQ(a.Transposed()(0, 1), 4.0f);
}

// The meaning of each angle: where the forward, left and up axes go.
TEST(EngineMath, EulerAnglesTurnTheAxesAsDocumented) {
  struct Case {
    Vec3 euler;
    Vec3 forward, left, up;
  };
  const Case cases[] = {
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{90, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},    // yaw turns forward towards +y
      {{0, 90, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},    // pitch tips forward down
      {{0, 0, 90}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},    // roll raises the left axis
      {{90, 90, 0}, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},  // pitch happens about the turned axis
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
    const Mat3 r = eng::EulerToMatrix(c.euler);
    ExpectNear(r.Column(0), c.forward);
    ExpectNear(r.Column(1), c.left);
    ExpectNear(r.Column(2), c.up);
  }
}

TEST(EngineMath, EulerRoundTripsForEveryQuarterTurn) {
  const float quarter[] = {-90.0f, 0.0f, 90.0f, 180.0f};
  for (float yaw : quarter)
    for (float pitch : {-90.0f, -45.0f, 0.0f, 45.0f, 90.0f})
      for (float roll : quarter) {
        SCOPED_TRACE(::testing::Message() << yaw << "," << pitch << "," << roll);
        const Mat3 r = eng::EulerToMatrix({yaw, pitch, roll});
        const Vec3 back = eng::MatrixToEuler(r);
        // The angles may differ (180/-180, or yaw taking the roll straight up or down), but
        // they must describe the same rotation and lie in the documented ranges.
        ExpectNear(eng::EulerToMatrix(back), r);
        EXPECT_GT(back.x, -180.001f);
        EXPECT_LE(back.x, 180.001f);
        EXPECT_GE(back.y, -90.001f);
        EXPECT_LE(back.y, 90.001f);
        if (std::fabs(pitch) < 90.0f) {
          EXPECT_NEAR(AngleDifference(back.x, yaw), 0.0f, 1e-3f);
          EXPECT_NEAR(back.y, pitch, 1e-3f);
          EXPECT_NEAR(AngleDifference(back.z, roll), 0.0f, 1e-3f);
        } else {
          EXPECT_FLOAT_EQ(back.z, 0.0f);
        }
      }
}

TEST(EngineMath, RadianAndDegreeConversionsAgree) {
  const Vec3 degrees{30.0f, -20.0f, 10.0f};
  ExpectNear(eng::RadEulerToMatrix(degrees * eng::kDegToRad), eng::EulerToMatrix(degrees));
  ExpectNear(eng::MatrixToRadEuler(eng::EulerToMatrix(degrees)), degrees * eng::kDegToRad);
  ExpectNear(eng::EulerToMatrix(degrees),
             eng::RotationZ(30 * eng::kDegToRad) * eng::RotationY(-20 * eng::kDegToRad) *
                 eng::RotationX(10 * eng::kDegToRad));
}

TEST(EngineMath, LookAtTurnsForwardTowardsTheDirection) {
  struct Case {
    Vec3 direction;
    Vec3 euler;  // the angles that MatrixToEuler gives for it
  };
  const Case cases[] = {
      {{1, 0, 0}, {0, 0, 0}},     {{0, 1, 0}, {90, 0, 0}},    {{-1, 0, 0}, {180, 0, 0}},
      {{0, -1, 0}, {-90, 0, 0}},  {{0, 0, -1}, {0, 90, 0}},   {{0, 0, 1}, {0, -90, 0}},
      {{3, 0, -3}, {0, 45, 0}},   {{0, 2, 2}, {90, -45, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.direction.x << "," << c.direction.y << "," << c.direction.z);
    const Mat3 r = eng::LookAtRotation(c.direction);
    ExpectNear(r.Column(0), c.direction.Normalized());
    // A proper rotation: orthonormal, and forward × left = up.
    ExpectNear(r * r.Transposed(), Mat3::Identity());
    ExpectNear(r.Column(0).Cross(r.Column(1)), r.Column(2));
    const Vec3 euler = eng::MatrixToEuler(r);
    EXPECT_NEAR(AngleDifference(euler.x, c.euler.x), 0.0f, 1e-3f);
    EXPECT_NEAR(euler.y, c.euler.y, 1e-3f);
    EXPECT_NEAR(euler.z, c.euler.z, 1e-3f);
    // The inverse turns the direction back onto the forward axis.
    ExpectNear(r.Transposed() * c.direction.Normalized(), {1, 0, 0});
  }
  ExpectNear(eng::LookAtRotation({0, 0, 0}), Mat3::Identity());
}

TEST(EngineMath, LookAtMatrixAndItsInverse) {
  const Vec3 eye{100, -50, 300};
  const Vec3 target{100, 250, 0};
  const Mat4 toWorld = eng::LookAtMatrix(eye, target);
  const Mat4 toViewer = eng::RigidInverse(toWorld);
  ExpectNear(toWorld * toViewer, Mat4::Identity());
  ExpectNear(toViewer * toWorld, Mat4::Identity());
  // The target lies straight ahead at its distance, the eye at the origin.
  ExpectNear(toViewer.TransformPoint(target), {(target - eye).Length(), 0, 0}, 1e-3f);
  ExpectNear(toViewer.TransformPoint(eye), {0, 0, 0}, 1e-3f);
  ExpectNear(toWorld.TransformPoint({0, 0, 0}), eye, 1e-3f);
  // Directions ignore the translation.
  ExpectNear(toWorld.TransformDirection({1, 0, 0}), (target - eye).Normalized());
}

TEST(EngineMath, Mat4ProductMatchesTransformOrder) {
  const Mat4 turn = Mat4::FromRotationTranslation(eng::EulerToMatrix({90, 0, 0}), {0, 0, 0});
  const Mat4 move = Mat4::FromRotationTranslation(Mat3::Identity(), {10, 0, 0});
  // move * turn: first turn, then move.
  ExpectNear((move * turn).TransformPoint({1, 0, 0}), {10, 1, 0});
  ExpectNear((turn * move).TransformPoint({1, 0, 0}), {0, 11, 0});
  const eng::Vec4 p = (move * turn) * eng::Vec4{1, 0, 0, 1};
  EXPECT_NEAR(p.x, 10.0f, 1e-5f);
  EXPECT_NEAR(p.w, 1.0f, 1e-6f);
  ExpectNear(move.Transposed().Transposed(), move);
}

// --- Quaternions -------------------------------------------------------------------------------

// The same rotation: q or -q.
void ExpectSameQuaternion(const eng::Quaternion& a, const eng::Quaternion& b, float tolerance = 1e-5f) {
  const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  const float sign = dot < 0.0f ? -1.0f : 1.0f;
  EXPECT_NEAR(a.x, sign * b.x, tolerance);
  EXPECT_NEAR(a.y, sign * b.y, tolerance);
  EXPECT_NEAR(a.z, sign * b.z, tolerance);
  EXPECT_NEAR(a.w, sign * b.w, tolerance);
}

float Length(const eng::Quaternion& q) { return std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w); }

// Every branch of the conversion (the trace, and each diagonal element as the largest) against
// the quaternion the rotation is known to have, both ways.
TEST(EngineQuaternion, MatricesAndQuaternionsConvertBothWaysOnEveryBranch) {
  const float h = std::sqrt(0.5f);
  struct Row {
    const char* what;
    Mat3 rotation;
    eng::Quaternion expected;
  } rows[] = {
      {"identity", Mat3::Identity(), {0.0f, 0.0f, 0.0f, 1.0f}},
      {"90 degrees about x", eng::RotationX(eng::kPi / 2), {h, 0.0f, 0.0f, h}},
      {"90 degrees about y", eng::RotationY(eng::kPi / 2), {0.0f, h, 0.0f, h}},
      {"90 degrees about z", eng::RotationZ(eng::kPi / 2), {0.0f, 0.0f, h, h}},
      {"-90 degrees about z", eng::RotationZ(-eng::kPi / 2), {0.0f, 0.0f, -h, h}},
      // Half turns: w is 0 and the trace -1, so a diagonal element picks the branch.
      {"180 degrees about x", eng::RotationX(eng::kPi), {1.0f, 0.0f, 0.0f, 0.0f}},
      {"180 degrees about y", eng::RotationY(eng::kPi), {0.0f, 1.0f, 0.0f, 0.0f}},
      {"180 degrees about z", eng::RotationZ(eng::kPi), {0.0f, 0.0f, 1.0f, 0.0f}},
      {"180 degrees about the x-y diagonal",
       Mat3{{0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f}},
       {h, h, 0.0f, 0.0f}},
      {"almost a half turn about z", eng::RotationZ(eng::kPi - 1.0e-3f), {0.0f, 0.0f, 1.0f, 0.0005f}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const eng::Quaternion q = eng::Quaternion::FromMatrix(row.rotation);
    ExpectSameQuaternion(q, row.expected, 1e-4f);
    EXPECT_NEAR(Length(q), 1.0f, 1e-6f);
    EXPECT_GE(q.w, 0.0f) << "of q and -q the one with w not negative";
    ExpectNear(row.expected.ToMatrix(), row.rotation, 1e-5f);
    ExpectNear(q.ToMatrix(), row.rotation, 1e-5f);
  }
}

TEST(EngineQuaternion, RotationsSurviveTheRoundTrip) {
  // Angles in steps that reach every branch and both signs of every component.
  for (float yaw = -180.0f; yaw <= 180.0f; yaw += 45.0f) {
    for (float pitch = -90.0f; pitch <= 90.0f; pitch += 30.0f) {
      for (float roll = -150.0f; roll <= 180.0f; roll += 55.0f) {
        SCOPED_TRACE(testing::Message() << "angles " << roll << " " << pitch << " " << yaw);
        const Mat3 rotation = eng::EulerToMatrix({roll, pitch, yaw});
        const eng::Quaternion q = eng::Quaternion::FromMatrix(rotation);
        EXPECT_NEAR(Length(q), 1.0f, 1e-5f);
        ExpectNear(q.ToMatrix(), rotation, 2e-5f);
        // And from the quaternion's side: the same quaternion (up to its sign) comes back.
        ExpectSameQuaternion(eng::Quaternion::FromMatrix(q.ToMatrix()), q, 2e-5f);
      }
    }
  }
}

// What is not quite a rotation still gives a unit quaternion: a rotation that drifted (columns a
// little off unit length and off square), a flat matrix, one that is not finite.
TEST(EngineQuaternion, InputsThatAreNotRotationsGiveUnitQuaternions) {
  Mat3 drifted = eng::RotationZ(0.5f) * eng::RotationX(0.3f);
  drifted.m[0] *= 1.01f;
  drifted.m[4] *= 0.99f;
  drifted.m[1] += 0.01f;
  drifted.m[7] -= 0.008f;
  const eng::Quaternion fromDrifted = eng::Quaternion::FromMatrix(drifted);
  EXPECT_NEAR(Length(fromDrifted), 1.0f, 1e-6f);
  ExpectNear(fromDrifted.ToMatrix(), eng::RotationZ(0.5f) * eng::RotationX(0.3f), 0.02f);

  Mat3 zero;
  for (float& v : zero.m) v = 0.0f;
  const eng::Quaternion fromZero = eng::Quaternion::FromMatrix(zero);
  EXPECT_TRUE(std::isfinite(fromZero.x) && std::isfinite(fromZero.w));
  EXPECT_NEAR(Length(fromZero), 1.0f, 1e-6f);

  Mat3 broken = eng::RotationY(1.0f);
  broken.m[5] = std::numeric_limits<float>::quiet_NaN();
  ExpectSameQuaternion(eng::Quaternion::FromMatrix(broken), eng::Quaternion{});
}

// A quaternion from outside: a usable one is normalised, a zero or broken one is refused and
// leaves the rotation as it was.
TEST(EngineQuaternion, AQuaternionFromOutsideTurnsIntoARotationOnlyWhenUsable) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Row {
    const char* what;
    eng::Quaternion q;
    bool usable;
    Mat3 expected;
  } rows[] = {
      {"unit", {0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f)}, true, eng::RotationZ(eng::kPi / 2)},
      {"twice as long", {0.0f, 0.0f, 2.0f * std::sqrt(0.5f), 2.0f * std::sqrt(0.5f)}, true,
       eng::RotationZ(eng::kPi / 2)},
      {"zero", {0.0f, 0.0f, 0.0f, 0.0f}, false, eng::RotationY(0.7f)},
      {"tiny", {1.0e-9f, 0.0f, 0.0f, 0.0f}, false, eng::RotationY(0.7f)},
      {"not a number", {nan, 0.0f, 0.0f, 1.0f}, false, eng::RotationY(0.7f)},
      {"infinite", {0.0f, inf, 0.0f, 1.0f}, false, eng::RotationY(0.7f)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Mat3 rotation = eng::RotationY(0.7f);
    EXPECT_EQ(row.q.TryToMatrix(rotation), row.usable);
    ExpectNear(rotation, row.expected, 1e-5f);
  }
  // The unchecked form gives the identity for a zero quaternion.
  ExpectNear(eng::Quaternion{0.0f, 0.0f, 0.0f, 0.0f}.ToMatrix(), Mat3::Identity());
}

}  // namespace
