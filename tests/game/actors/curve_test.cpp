// The route curve: Bernstein points and derivatives, ground-plane length, the parameter at a
// length, comparison, the stored form (with the refused degree), the console listing and the
// segment count of the debug drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "actors_test_support.h"
#include "engine/render/line_queue.h"
#include "game/actors/curve.h"
#include "game/scene/camera_registry.h"
#include "game/scene/scene_seams.h"
#include "tests/game/lights/light_test_support.h"

namespace {

// The default w of 1 is what Evaluate answers for a point; only the equality test passes other
// values.
eng::Vec4 P(float x, float y, float z, float w = 1.0f) { return {x, y, z, w}; }

// The middle point lies halfway, so x = 100 t and z rises evenly. The ground length up to t is
// therefore 100 t, which lets the tests state expected lengths directly.
ECurve Straight(float zEnd = 0.0f) {
  ECurve curve;
  curve.SetThreePoints(P(0, 0, 0), P(50, 0, zEnd * 0.5f), P(100, 0, zEnd));
  return curve;
}

// Reference: de Casteljau on the control points.
eng::Vec3 DeCasteljau(std::vector<eng::Vec3> p, float t) {
  // Each round replaces n points by n - 1 blends in place. This works because i ascends: p[i + 1]
  // is read before it is overwritten. The vector is taken by value, so the caller's points
  // survive.
  for (size_t n = p.size(); n > 1; --n)
    for (size_t i = 0; i + 1 < n; ++i) p[i] = p[i] * (1.0f - t) + p[i + 1] * t;
  return p[0];
}

TEST(RouteCurve, EvaluationFollowsTheBernsteinFormForEachDegree) {
  const std::vector<eng::Vec3> points = {{0, 0, 0}, {100, 300, 10}, {400, -50, 20}, {500, 200, 0}, {800, 0, 40}};
  for (int degree = 2; degree <= 4; ++degree) {
    ECurve curve;
    if (degree == 2) curve.SetThreePoints(P(0, 0, 0), P(100, 300, 10), P(400, -50, 20));
    if (degree == 3) curve.SetFourPoints(P(0, 0, 0), P(100, 300, 10), P(400, -50, 20), P(500, 200, 0));
    if (degree == 4) curve.SetFivePoints(P(0, 0, 0), P(100, 300, 10), P(400, -50, 20), P(500, 200, 0), P(800, 0, 40));
    const std::vector<eng::Vec3> used(points.begin(), points.begin() + degree + 1);
    for (float t : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f}) {
      const eng::Vec4 p = curve.Evaluate(t);
      const eng::Vec3 expected = DeCasteljau(used, t);
      EXPECT_NEAR(p.x, expected.x, 1e-3f) << degree << " " << t;
      EXPECT_NEAR(p.y, expected.y, 1e-3f);
      EXPECT_NEAR(p.z, expected.z, 1e-3f);
      EXPECT_EQ(p.w, 1.0f);
      // The derivative against a central difference.
      if (t > 0.0f && t < 1.0f) {
        // The two ends are left out so that both samples, t - h and t + h, stay within 0..1.
        // Rounding in the positions is divided by 0.002 here, which is why the slope's tolerance
        // is far wider than the points'.
        const float h = 1e-3f;
        const eng::Vec3 slope = (DeCasteljau(used, t + h) - DeCasteljau(used, t - h)) / (2.0f * h);
        const eng::Vec4 d = curve.Derivative(t);
        EXPECT_NEAR(d.x, slope.x, 0.5f) << degree << " " << t;
        EXPECT_NEAR(d.y, slope.y, 0.5f);
      }
    }
    // Differences match the points; unused slots stay (0, 0, 0, 1).
    for (int i = 0; i < degree; ++i) EXPECT_EQ(curve.GetDiff(i).x, curve.GetPoint(i + 1).x - curve.GetPoint(i).x);
    // This checks slots 3 and 4 at degree 2, slot 4 at degree 3 and nothing at degree 4, which
    // uses all five.
    for (int i = degree + 1; i <= 4; ++i) EXPECT_EQ(curve.GetPoint(i).w, 1.0f);
  }
  // Another degree answers the origin and no slope.
  ECurve empty;
  EXPECT_EQ(empty.Evaluate(0.5f).x, 0.0f);
  EXPECT_EQ(empty.Evaluate(0.5f).w, 1.0f);
  EXPECT_EQ(empty.Derivative(0.5f).x, 0.0f);
  EXPECT_EQ(empty.GetCurveLength(), 0.0f);
}

TEST(RouteCurve, LengthIsMeasuredInTheGroundPlane) {
  EXPECT_NEAR(Straight().GetCurveLength(), 100.0f, 1e-3f);
  // Measured in space, this climb would be about 141.4 long; 100 shows that z is left out.
  EXPECT_NEAR(Straight(100.0f).GetCurveLength(), 100.0f, 1e-3f);
  EXPECT_NEAR(Straight().GetLengthTo(0.5f), 50.0f, 1e-3f);
  EXPECT_NEAR(Straight().GetLength(0.25f, 0.75f), 50.0f, 1e-3f);
  // A quarter circle's quartic approximation: close to the arc (radius 1000).
  ECurve bend;
  // The inner points sit 0.5523 of the radius from the ends, the usual choice for a quarter
  // circle, whose arc is 1000 * pi / 2, about 1570.8.
  bend.SetFourPoints(P(1000, 0, 0), P(1000, 552.28f, 0), P(552.28f, 1000, 0), P(0, 1000, 0));
  EXPECT_NEAR(bend.GetCurveLength(), 1000.0f * eng::kPi / 2.0f, 2.0f);
}

TEST(RouteCurve, ParameterAtLengthClampsAndMeetsTheTolerance) {
  const ECurve curve = Straight();
  EXPECT_EQ(curve.GetParameterAtLength(50.0f), 0.5f);  // met on the first evaluation
  // Lengths at or past an end answer exactly 0 or 1, not merely a parameter within the search's
  // tolerance, hence the exact comparisons.
  EXPECT_EQ(curve.GetParameterAtLength(-1.0f), 0.0f);
  EXPECT_EQ(curve.GetParameterAtLength(0.0f), 0.0f);
  EXPECT_EQ(curve.GetParameterAtLength(curve.GetCurveLength() + 1.0f), 1.0f);
  EXPECT_EQ(curve.GetParameterAtLength(curve.GetCurveLength()), 1.0f);
  const float t = curve.GetParameterAtLength(37.3f);
  EXPECT_LT(std::fabs(curve.GetLengthTo(t) - 37.3f), 0.2f);
}

TEST(RouteCurve, ParameterAtLengthStopsAfterSixteenEvaluations) {
  // A curve of length 1000 whose speed varies, so the bisection does not meet 999.9 at once.
  ECurve curve;
  // Here x = 200 t + 800 t * t, so the speed grows from 200 to 1800. For 612.345 the first
  // midpoint, 0.5, gives length 300 and moves low up; 0.75 gives 600 and moves it again; 0.875
  // gives 787.5 and pulls high down.
  curve.SetThreePoints(P(0, 0, 0), P(100, 0, 0), P(1000, 0, 0));
  ASSERT_NEAR(curve.GetCurveLength(), 1000.0f, 1e-2f);
  for (float target : {999.9f, 0.05f, 612.345f}) {
    // The same bisection, step by step: met within 16 evaluations, or the 17th midpoint.
    float low = 0.0f, high = 1.0f, t = 0.5f, expected = -1.0f;
    // A negative expected means "not met yet"; it cannot be mistaken for an answer, since every
    // midpoint lies between 0 and 1.
    for (int k = 0; k < 16 && expected < 0.0f; ++k) {
      const float length = curve.GetLengthTo(t);
      if (std::fabs(length - target) < 0.2f) {
        expected = t;
        break;
      }
      (length < target ? low : high) = t;
      t = 0.5f * (low + high);
    }
    // At this point t is the midpoint taken after the last narrowing, whose length the loop never
    // measured.
    if (expected < 0.0f) expected = t;
    const float found = curve.GetParameterAtLength(target);
    EXPECT_EQ(found, expected) << target;
    const bool met = std::fabs(curve.GetLengthTo(found) - target) < 0.2f;
    EXPECT_TRUE(met || found == t) << target;
  }
}

// The plain bisection: a length measured at every step.
float PlainParameterAtLength(const ECurve& curve, float s) {
  // The order matters for a curve of no length: s = 0 satisfies both tests, and the first one
  // makes the answer 0 rather than 1.
  if (s <= 0.0f) return 0.0f;
  if (s >= curve.GetCurveLength()) return 1.0f;
  float low = 0.0f, high = 1.0f, t = 0.5f;
  for (int k = 0; k < 16; ++k) {
    const float length = curve.GetLengthTo(t);
    if (std::fabs(length - s) < 0.2f) return t;
    (length < s ? low : high) = t;
    t = 0.5f * (low + high);
  }
  // Sixteen halvings leave an interval of 1/65536, so this midpoint is answered even though its
  // length may still miss s by 0.2 or more.
  return t;
}

// The answers must be equal to the last bit, so whatever GetParameterAtLength keeps between calls
// may save work but may not shift a result.
TEST(RouteCurve, ParameterAtLengthAnswersThePlainBisectionWhateverWasAskedBefore) {
  // More curves than the remembered steps have slots, of every degree, some asked in turn, some
  // changed in place between questions (the same object, another shape: only the shape may
  // decide what is taken again), lengths in a shuffled order.
  std::mt19937 random(57);
  std::uniform_real_distribution<float> coordinate(-800.0f, 800.0f);
  const auto point = [&] { return P(coordinate(random), coordinate(random), coordinate(random)); };
  std::vector<ECurve> curves(150);
  // The remainder of c picks the degree, giving 50 curves each of degree 2, 3 and 4.
  for (size_t c = 0; c < curves.size(); ++c) {
    if (c % 3 == 0) curves[c].SetThreePoints(point(), point(), point());
    if (c % 3 == 1) curves[c].SetFourPoints(point(), point(), point(), point());
    if (c % 3 == 2) curves[c].SetFivePoints(point(), point(), point(), point(), point());
  }
  // The fractions run from -0.05 to about 1.097, so each curve is also asked for lengths below
  // zero and beyond its end. The lengths come from the original shapes and are not updated when a
  // curve is moved later.
  std::vector<std::pair<size_t, float>> questions;
  for (size_t c = 0; c < curves.size(); ++c)
    for (float fraction = -0.05f; fraction < 1.1f; fraction += 0.037f)
      questions.emplace_back(c, fraction * curves[c].GetCurveLength());
  std::shuffle(questions.begin(), questions.end(), random);
  for (size_t q = 0; q < questions.size(); ++q) {
    // A reference, so that a change made below also holds for later questions about the same
    // curve.
    ECurve& curve = curves[questions[q].first];
    const float s = questions[q].second;
    ASSERT_EQ(curve.GetParameterAtLength(s), PlainParameterAtLength(curve, s)) << q;
    ASSERT_EQ(curve.GetParameterAtLength(s), PlainParameterAtLength(curve, s)) << q;  // asked again
    if (q % 7 == 0) {
      // Moved a little: the first steps' parameters are the same, their lengths are not.
      const eng::Vec4 last = curve.GetPoint(curve.GetDegree());
      ECurve moved = curve;
      if (curve.GetDegree() == 2) moved.SetThreePoints(curve.GetPoint(0), curve.GetPoint(1), P(last.x + 9.0f, last.y, last.z));
      if (curve.GetDegree() == 3)
        moved.SetFourPoints(curve.GetPoint(0), curve.GetPoint(1), curve.GetPoint(2), P(last.x + 9.0f, last.y, last.z));
      if (curve.GetDegree() == 4)
        moved.SetFivePoints(curve.GetPoint(0), curve.GetPoint(1), curve.GetPoint(2), curve.GetPoint(3),
                            P(last.x + 9.0f, last.y, last.z));
      // Writing the shape back into the same object keeps its address and degree, so an answer
      // remembered by those alone would show up as wrong in the next check.
      curve.SetPoints(curve.GetDegree(), moved);
      ASSERT_EQ(curve.GetParameterAtLength(s), PlainParameterAtLength(curve, s)) << q;
    }
  }
}

TEST(RouteCurve, EqualityIgnoresWAndUnusedPoints) {
  ECurve a;
  ECurve b;
  a.SetThreePoints(P(1, 2, 3, 1), P(4, 5, 6, 1), P(7, 8, 9, 1));
  // Every w differs from the one in a, while x, y and z agree.
  b.SetThreePoints(P(1, 2, 3, 0), P(4, 5, 6, 7), P(7, 8, 9, -1));
  EXPECT_TRUE(a.Equals(b));
  EXPECT_FALSE(a.Differs(b));
  b.SetThreePoints(P(1, 2, 3), P(4, 5, 6.5f), P(7, 8, 9));
  EXPECT_TRUE(a.Differs(b));
  ECurve c;
  c.SetFourPoints(P(1, 2, 3), P(4, 5, 6), P(7, 8, 9), P(0, 0, 0));
  EXPECT_FALSE(a.Equals(c));  // another degree

  ECurve copy;
  copy.SetPoints(3, c);
  EXPECT_TRUE(copy.Equals(c));
  EXPECT_EQ(copy.GetCurveLength(), c.GetCurveLength());
  copy.SetPoints(2, copy);  // from itself: the first three points
  EXPECT_EQ(copy.GetDegree(), 2);
  EXPECT_EQ(copy.GetPoint(3).x, 0.0f);
}

class RouteCurveRecord : public ::testing::Test {
 protected:
  // A stored curve: the degree byte, then `points` packed points.
  lighttest::Bytes Record(int degree, int points) {
    // The degree and the number of points are given separately, so a test can write a record whose
    // points do not match its degree.
    return files_.Write("curve.bin", [&](BLArchive& out) {
      out.WriteUInt8(static_cast<uint8_t>(degree));
      for (int i = 0; i < points; ++i) out.WritePackedPosition(eng::Vec3{100.0f * i, 10.0f * i, 5.0f});
    });
  }
  lighttest::ArchiveFiles files_;
};

TEST_F(RouteCurveRecord, ReadsDegreePlusOnePackedPoints) {
  for (int degree = 0; degree <= 4; ++degree) {
    auto in = files_.Open("curve.bin", Record(degree, degree + 1));
    ECurve curve;
    ASSERT_TRUE(curve.SerializeFrom(*in)) << degree;
    EXPECT_EQ(curve.GetDegree(), degree);
    EXPECT_EQ(curve.GetPoint(degree).x, 100.0f * degree);
    EXPECT_EQ(curve.GetPoint(degree).z, 5.0f);
    if (degree == 0) {
      EXPECT_EQ(curve.GetCurveLength(), 0.0f);
      EXPECT_EQ(curve.GetPoint(0).x, 0.0f);
      EXPECT_EQ(curve.GetPoint(1).w, 1.0f);
    } else if (degree >= 2) {
      // The stored points are evenly spaced on a straight line, so the length is the distance
      // between the ends: for degree 4, hypot(400, 40), about 402.
      EXPECT_NEAR(curve.GetCurveLength(), std::hypot(100.0f * degree, 10.0f * degree), 0.05f);
    }
  }
}

TEST_F(RouteCurveRecord, ADegreeAboveFourOrACutRecordFailsAndKeepsTheCurve) {
  ECurve curve = Straight();
  // Degree 5 would need six point slots; the curve has five.
  auto five = files_.Open("five.bin", Record(5, 6));
  EXPECT_FALSE(curve.SerializeFrom(*five));
  EXPECT_TRUE(five->HasFailed());
  EXPECT_TRUE(files_.console.Has("?ECurve::SerializeFrom: degree 5"));
  EXPECT_TRUE(curve.Equals(Straight()));
  auto high = files_.Open("high.bin", Record(255, 0));
  // 255 is the largest value of the degree byte. Taken as a signed byte it would be -1 and slip
  // past a check for "above four" alone.
  EXPECT_FALSE(curve.SerializeFrom(*high));
  // Two of three points.
  auto cut = files_.Open("cut.bin", Record(2, 2));
  // The two points that can be read must not reach the curve: both its points and its length have
  // to stay as they were.
  EXPECT_FALSE(curve.SerializeFrom(*cut));
  EXPECT_TRUE(curve.Equals(Straight()));
  EXPECT_NEAR(curve.GetCurveLength(), 100.0f, 1e-3f);
}

TEST_F(RouteCurveRecord, PrintListsTheDegreeAndEveryPoint) {
  ECurve curve;
  curve.SetThreePoints(P(1.25f, 2, 3), P(4, 5, 6), P(7, 8, 9.75f));
  curve.Print();
  EXPECT_TRUE(files_.console.Has("deg: 2"));
  // One decimal is printed. 1.25 and 9.75 are exact ties in binary and go to the even digit,
  // giving 1.2 and 9.8.
  EXPECT_TRUE(files_.console.Has("x: 1.2 y: 2.0 z: 3.0"));
  EXPECT_TRUE(files_.console.Has("x: 7.0 y: 8.0 z: 9.8"));
}

class RouteCurveDrawing : public actorstest::SceneOverGround {
 protected:
  // The sloping ground makes the height under the camera depend on its x: 200 at x = 0, 300 at x =
  // 1000.
  RouteCurveDrawing() : SceneOverGround([](float x, float) { return 0.1f * x + 200.0f; }) {}
};

TEST_F(RouteCurveDrawing, SegmentCountFollowsTheCameraHeightOverTheGround) {
  // These values fit one segment per 60 units of height, rounded down, and never fewer than 20:
  // 3000 / 60 = 50, and 3119 / 60 = 51.98 gives 51. A camera below the ground gets the minimum
  // too.
  EXPECT_EQ(ECurve::DrawSegmentCount(3000.0f, 0.0f), 50);
  EXPECT_EQ(ECurve::DrawSegmentCount(100.0f, 0.0f), 20);
  EXPECT_EQ(ECurve::DrawSegmentCount(-50.0f, 0.0f), 20);
  EXPECT_EQ(ECurve::DrawSegmentCount(3119.0f, 0.0f), 51);

  // The line queue is shared by the whole program, so it is emptied before counting and again
  // afterwards.
  eng::GetLineQueue().Clear();
  const ECurve curve = Straight();
  // 3000 above the ground under the camera (200 + 0.1 x).
  scene_->mCamera->SetPosition(1000.0f, 0.0f, 300.0f + 3000.0f);
  EXPECT_EQ(curve.Draw(255, 0, 0, 2.0f), 50);
  ASSERT_EQ(eng::GetLineQueue().GetLines().size(), 50u);
  EXPECT_EQ(eng::GetLineQueue().GetLines()[0].color, (eng::Color{255, 0, 0, 255}));
  EXPECT_EQ(eng::GetLineQueue().GetLines()[0].width, 2.0f);
  // The last segment must end exactly on the curve's last point, leaving no gap.
  EXPECT_EQ(eng::GetLineQueue().GetLines()[49].to.x, 100.0f);
  eng::GetLineQueue().Clear();
  // Only 10 above the ground at x = 1000, so the minimum count applies.
  scene_->mCamera->SetPosition(1000.0f, 0.0f, 310.0f);
  EXPECT_EQ(curve.Draw(0, 255, 0, 1.0f), 20);
  EXPECT_EQ(eng::GetLineQueue().GetLines().size(), 20u);
  eng::GetLineQueue().Clear();
}

// The route finder's screen test decides which segments are drawn.
class HalfScreen : public SceneRouteFinder {
 public:
  // Only the start of a segment counts, so one starting at exactly x = 50 is off screen.
  bool IsSegmentOnScreen(const eng::Vec3& from, const eng::Vec3&) const override { return from.x < 50.0f; }
};

TEST_F(RouteCurveDrawing, OnlySegmentsOnScreenAreDrawn) {
  HalfScreen screen;
  SetSceneRouteFinder(&screen);
  eng::GetLineQueue().Clear();
  scene_->mCamera->SetPosition(0.0f, 0.0f, 210.0f);
  // Draw answers the number of segments the curve is split into, not the number queued. Each is 5
  // long, so the starts 0, 5, ... 45 pass the screen test and 10 lines are queued.
  EXPECT_EQ(Straight().Draw(1, 2, 3, 1.0f), 20);
  EXPECT_EQ(eng::GetLineQueue().GetLines().size(), 10u);
  eng::GetLineQueue().Clear();
  // The finder is a local object, so it must be taken out before the test returns, or the scene
  // code would keep a dangling pointer.
  SetSceneRouteFinder(nullptr);
}

}  // namespace
