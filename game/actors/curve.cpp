#include "game/actors/curve.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "engine/color.h"
#include "engine/render/line_queue.h"
#include "game/scene/camera_registry.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"

namespace {

// The positive abscissae and the weights of the ten-point Gauss–Legendre rule.
constexpr float kAbscissae[5] = {0.1488743390f, 0.4333953941f, 0.6794095683f, 0.8650633667f, 0.9739065285f};
constexpr float kWeights[5] = {0.2955242247f, 0.2692667193f, 0.2190863625f, 0.1494513492f, 0.0666713443f};

constexpr float kLengthTolerance = 0.2f;
constexpr int kMaxEvaluations = 16;

constexpr eng::Vec4 kOrigin{0.0f, 0.0f, 0.0f, 1.0f};

eng::Vec4 Sum(const eng::Vec4* v, const float* b, int n, float w) {
  eng::Vec4 r{0.0f, 0.0f, 0.0f, w};
  for (int i = 0; i < n; ++i) {
    r.x += b[i] * v[i].x;
    r.y += b[i] * v[i].y;
    r.z += b[i] * v[i].z;
  }
  return r;
}

// Bernstein weights of degree n at t.
void Bernstein(int n, float t, float* b) {
  const float s = 1.0f - t;
  switch (n) {
    case 1:
      b[0] = s;
      b[1] = t;
      break;
    case 2:
      b[0] = s * s;
      b[1] = 2.0f * t * s;
      b[2] = t * t;
      break;
    case 3:
      b[0] = s * s * s;
      b[1] = 3.0f * t * s * s;
      b[2] = 3.0f * t * t * s;
      b[3] = t * t * t;
      break;
    case 4:
      b[0] = s * s * s * s;
      b[1] = 4.0f * t * s * s * s;
      b[2] = 6.0f * t * t * s * s;
      b[3] = 4.0f * t * t * t * s;
      b[4] = t * t * t * t;
      break;
    default:
      break;
  }
}

eng::Vec4 Scaled(eng::Vec4 v, float s) {
  v.x *= s;
  v.y *= s;
  v.z *= s;
  return v;
}

}  // namespace

ECurve::ECurve() { ClearPoints(); }

void ECurve::ClearPoints() {
  for (eng::Vec4& p : mPoints) p = kOrigin;
  for (eng::Vec4& d : mDiffs) d = kOrigin;
}

void ECurve::SetThreePoints(const eng::Vec4& p0, const eng::Vec4& p1, const eng::Vec4& p2) {
  mDegree = 2;
  ClearPoints();
  mPoints[0] = p0;
  mPoints[1] = p1;
  mPoints[2] = p2;
  Recompute();
}

void ECurve::SetFourPoints(const eng::Vec4& p0, const eng::Vec4& p1, const eng::Vec4& p2, const eng::Vec4& p3) {
  mDegree = 3;
  ClearPoints();
  mPoints[0] = p0;
  mPoints[1] = p1;
  mPoints[2] = p2;
  mPoints[3] = p3;
  Recompute();
}

void ECurve::SetFivePoints(const eng::Vec4& p0, const eng::Vec4& p1, const eng::Vec4& p2, const eng::Vec4& p3,
                           const eng::Vec4& p4) {
  mDegree = 4;
  ClearPoints();
  mPoints[0] = p0;
  mPoints[1] = p1;
  mPoints[2] = p2;
  mPoints[3] = p3;
  mPoints[4] = p4;
  Recompute();
}

void ECurve::SetPoints(int degree, const ECurve& source) {
  if (degree < 0 || degree > kMaxDegree) return;
  const ECurve copy = source;  // the source may be this curve
  mDegree = static_cast<uint8_t>(degree);
  ClearPoints();
  for (int i = 0; i <= degree; ++i) mPoints[i] = copy.mPoints[i];
  Recompute();
}

void ECurve::Recompute() {
  for (int i = 0; i < kMaxDegree; ++i) {
    if (i < mDegree) {
      mDiffs[i] = {mPoints[i + 1].x - mPoints[i].x, mPoints[i + 1].y - mPoints[i].y,
                   mPoints[i + 1].z - mPoints[i].z, 1.0f};
    } else {
      mDiffs[i] = kOrigin;
    }
  }
  mLength = mDegree == 0 ? 0.0f : GetLengthTo(1.0f);
}

eng::Vec4 ECurve::EvaluateQuadratic(float t) const {
  float b[3];
  Bernstein(2, t, b);
  return Sum(mPoints, b, 3, 1.0f);
}

eng::Vec4 ECurve::EvaluateCubic(float t) const {
  float b[4];
  Bernstein(3, t, b);
  return Sum(mPoints, b, 4, 1.0f);
}

eng::Vec4 ECurve::EvaluateQuartic(float t) const {
  float b[5];
  Bernstein(4, t, b);
  return Sum(mPoints, b, 5, 1.0f);
}

eng::Vec4 ECurve::Evaluate(float t) const {
  switch (mDegree) {
    case 2:
      return EvaluateQuadratic(t);
    case 3:
      return EvaluateCubic(t);
    case 4:
      return EvaluateQuartic(t);
    default:
      return kOrigin;
  }
}

eng::Vec4 ECurve::DerivativeQuadratic(float t) const {
  float b[2];
  Bernstein(1, t, b);
  return Scaled(Sum(mDiffs, b, 2, 0.0f), 2.0f);
}

eng::Vec4 ECurve::DerivativeCubic(float t) const {
  float b[3];
  Bernstein(2, t, b);
  return Scaled(Sum(mDiffs, b, 3, 0.0f), 3.0f);
}

eng::Vec4 ECurve::DerivativeQuartic(float t) const {
  float b[4];
  Bernstein(3, t, b);
  return Scaled(Sum(mDiffs, b, 4, 0.0f), 4.0f);
}

eng::Vec4 ECurve::Derivative(float t) const {
  switch (mDegree) {
    case 2:
      return DerivativeQuadratic(t);
    case 3:
      return DerivativeCubic(t);
    case 4:
      return DerivativeQuartic(t);
    default:
      return eng::Vec4{};
  }
}

namespace {

constexpr int kRulePoints = 10;

// The ground speeds (the length of the derivative's x and y) at the rule's ten parameters, each
// by exactly the operations of ECurve::Derivative (the derivative's Bernstein weights, the sum
// over the differences from 0, the scale by the degree) and then the root of x² + y²: the same
// values bit for bit as one point at a time, with the degree chosen once for all ten and the ten
// worked side by side.
void GroundSpeeds(int degree, const eng::Vec4* d, const float* t, float* speed) {
  float x[kRulePoints], y[kRulePoints];
  switch (degree) {
    case 2:
      for (int i = 0; i < kRulePoints; ++i) {
        const float s = 1.0f - t[i];
        x[i] = ((0.0f + s * d[0].x) + t[i] * d[1].x) * 2.0f;
        y[i] = ((0.0f + s * d[0].y) + t[i] * d[1].y) * 2.0f;
      }
      break;
    case 3:
      for (int i = 0; i < kRulePoints; ++i) {
        const float s = 1.0f - t[i];
        const float b0 = s * s, b1 = 2.0f * t[i] * s, b2 = t[i] * t[i];
        x[i] = (((0.0f + b0 * d[0].x) + b1 * d[1].x) + b2 * d[2].x) * 3.0f;
        y[i] = (((0.0f + b0 * d[0].y) + b1 * d[1].y) + b2 * d[2].y) * 3.0f;
      }
      break;
    case 4:
      for (int i = 0; i < kRulePoints; ++i) {
        const float s = 1.0f - t[i];
        const float b0 = s * s * s, b1 = 3.0f * t[i] * s * s, b2 = 3.0f * t[i] * t[i] * s, b3 = t[i] * t[i] * t[i];
        x[i] = ((((0.0f + b0 * d[0].x) + b1 * d[1].x) + b2 * d[2].x) + b3 * d[3].x) * 4.0f;
        y[i] = ((((0.0f + b0 * d[0].y) + b1 * d[1].y) + b2 * d[2].y) + b3 * d[3].y) * 4.0f;
      }
      break;
    default:
      for (int i = 0; i < kRulePoints; ++i) x[i] = y[i] = 0.0f;
      break;
  }
  for (int i = 0; i < kRulePoints; ++i) speed[i] = std::sqrt(x[i] * x[i] + y[i] * y[i]);
}

}  // namespace

float ECurve::GetLength(float a, float b) const {
  const float m = 0.5f * (a + b);
  const float h = 0.5f * (b - a);
  float t[kRulePoints];
  for (int k = 0; k < 5; ++k) {
    t[2 * k] = m + h * kAbscissae[k];
    t[2 * k + 1] = m - h * kAbscissae[k];
  }
  float speed[kRulePoints];
  GroundSpeeds(mDegree, mDiffs, t, speed);
  float sum = 0.0f;
  for (int k = 0; k < 5; ++k) sum += kWeights[k] * (speed[2 * k] + speed[2 * k + 1]);
  return h * sum;
}

float ECurve::GetLengthTo(float x) const { return GetLength(0.0f, x); }

namespace {

// The lengths measured at the bisection's steps of the curves asked last, by the curve's shape:
// a moving object asks its path's curve for several lengths a tick (its pose, its direction,
// the look ahead) and again the next tick a little further on, and close lengths share the
// first steps. The first steps' parameters are the dyadic fractions of a binary tree (exact in a
// float), so their lengths are kept for every node of the tree's first levels, filled as they are
// measured: any length asked of a curve takes those steps without measuring once the tree holds
// them. The deeper steps keep the length of the parameter asked last at each step. A remembered
// length is the length the step would measure: the answer is the one of the plain bisection.
constexpr int kTreeLevels = 7;
constexpr int kTreeNodes = 1 << kTreeLevels;  // nodes 1 .. kTreeNodes - 1, children 2n and 2n + 1

struct ArcSteps {
  uint64_t key = 0;
  bool used = false;
  ECurve curve;
  float tree[kTreeNodes];  // negative: not measured yet
  float parameter[kMaxEvaluations];
  float length[kMaxEvaluations];
};

constexpr size_t kArcStepSlots = 64;

uint64_t MixBits(uint64_t hash, float value) {
  return (hash ^ std::bit_cast<uint32_t>(value)) * 0x100000001b3ull;
}

}  // namespace

bool ECurve::SameShape(const ECurve& other) const {
  return mDegree == other.mDegree && std::bit_cast<uint32_t>(mLength) == std::bit_cast<uint32_t>(other.mLength) &&
         std::memcmp(mPoints, other.mPoints, sizeof(mPoints)) == 0 &&
         std::memcmp(mDiffs, other.mDiffs, sizeof(mDiffs)) == 0;
}

float ECurve::GetParameterAtLength(float s) const {
  if (s <= 0.0f) return 0.0f;
  if (s >= mLength) return 1.0f;
  // The slot of this shape (the points decide the differences and the length).
  uint64_t key = 0xcbf29ce484222325ull ^ mDegree;
  key = MixBits(key, mLength);
  for (int i = 0; i <= mDegree && i <= kMaxDegree; ++i) {
    key = MixBits(key, mPoints[i].x);
    key = MixBits(key, mPoints[i].y);
    key = MixBits(key, mPoints[i].z);
  }
  thread_local std::array<ArcSteps, kArcStepSlots> slots;
  ArcSteps& steps = slots[(key ^ (key >> 29)) % kArcStepSlots];
  if (!steps.used || steps.key != key || !SameShape(steps.curve)) {
    steps.key = key;
    steps.used = true;
    steps.curve = *this;
    for (float& length : steps.tree) length = -1.0f;
    for (int evaluation = 0; evaluation < kMaxEvaluations; ++evaluation) steps.parameter[evaluation] = -1.0f;
  }
  float low = 0.0f;
  float high = 1.0f;
  float t = 0.5f;
  int node = 1;
  for (int evaluation = 0; evaluation < kMaxEvaluations; ++evaluation) {
    float length;
    if (evaluation < kTreeLevels) {
      float& known = steps.tree[node];
      if (known < 0.0f) known = GetLengthTo(t);  // a length is never negative
      length = known;
    } else {
      if (steps.parameter[evaluation] != t) {
        steps.parameter[evaluation] = t;  // no step asks a negative parameter
        steps.length[evaluation] = GetLengthTo(t);
      }
      length = steps.length[evaluation];
    }
    if (std::fabs(length - s) < kLengthTolerance) return t;
    if (length < s) {
      low = t;
      node = 2 * node + 1;
    } else {
      high = t;
      node = 2 * node;
    }
    t = 0.5f * (low + high);
  }
  return t;
}

bool ECurve::Equals(const ECurve& other) const {
  if (mDegree != other.mDegree) return false;
  for (int i = 0; i <= mDegree && i <= kMaxDegree; ++i) {
    const eng::Vec4& a = mPoints[i];
    const eng::Vec4& b = other.mPoints[i];
    if (a.x != b.x || a.y != b.y || a.z != b.z) return false;
  }
  return true;
}

bool ECurve::SerializeTo(BLArchive& archive) const {
  archive.WriteInt8(static_cast<int8_t>(mDegree));
  for (int i = 0; i <= mDegree && i <= kMaxDegree; ++i)
    archive.WritePackedPosition({mPoints[i].x, mPoints[i].y, mPoints[i].z});
  return !archive.HasFailed();
}

bool ECurve::SerializeFrom(BLArchive& archive) {
  uint8_t degree = 0;
  if (archive.ReadUInt8(degree) == 0) return false;
  // Five point slots: a larger degree would read past them.
  if (degree > kMaxDegree) {
    BLConsolePrintf("?ECurve::SerializeFrom: degree %d is above %d", degree, kMaxDegree);
    archive.SetFailed();
    return false;
  }
  eng::Vec4 points[kMaxDegree + 1];
  for (int i = 0; i <= degree; ++i) {
    eng::Vec3 p;
    archive.ReadPackedPosition(p);
    points[i] = {p.x, p.y, p.z, 1.0f};
  }
  if (archive.HasFailed()) return false;
  mDegree = degree;
  ClearPoints();
  for (int i = 0; i <= degree; ++i) mPoints[i] = points[i];
  Recompute();
  return true;
}

void ECurve::Print() const {
  BLConsolePrintf("deg: %d", mDegree);
  for (int i = 0; i <= mDegree && i <= kMaxDegree; ++i)
    BLConsolePrintf("x: %.1f y: %.1f z: %.1f", static_cast<double>(mPoints[i].x), static_cast<double>(mPoints[i].y),
                    static_cast<double>(mPoints[i].z));
}

int ECurve::DrawSegmentCount(float cameraHeight, float groundHeight) {
  const float steps = (cameraHeight - groundHeight) / 60.0f;
  const int n = std::isfinite(steps) && steps < 1e6f ? static_cast<int>(steps) : 1000000;
  return n < 20 ? 20 : n;
}

int ECurve::Draw(uint8_t r, uint8_t g, uint8_t b, float width) const {
  EScene* scene = EScene::Get();
  float cameraHeight = 0.0f;
  float groundHeight = 0.0f;
  if (scene != nullptr && scene->mCamera != nullptr) {
    const eng::Vec3& camera = scene->mCamera->GetPositionRef();
    cameraHeight = camera.z;
    groundHeight = scene->mGrid.GetGroundHeight(camera);
  }
  const int n = DrawSegmentCount(cameraHeight, groundHeight);
  const eng::Color color{r, g, b, 255};
  SceneRouteFinder& routeFinder = GetSceneRouteFinder();
  const eng::Vec4 start = Evaluate(0.0f);
  eng::Vec3 previous{start.x, start.y, start.z};
  for (int i = 1; i <= n; ++i) {
    const eng::Vec4 p = Evaluate(static_cast<float>(i) / static_cast<float>(n));
    const eng::Vec3 point{p.x, p.y, p.z};
    if (routeFinder.IsSegmentOnScreen(previous, point)) eng::GetLineQueue().Add(previous, point, color, width);
    previous = point;
  }
  return n;
}
