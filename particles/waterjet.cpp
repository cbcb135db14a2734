/*
 * Simulates and draws a water jet from a nozzle to a target. The setters store their value and
 * mark a change; Update then walks the arc in fixed steps, ends it at the first foreign obstacle,
 * places the splash and stream effects along the points found and calls Draw, which rebuilds the
 * mesh. Update does this while the stream is still growing, and once more after it has reached
 * full length or whenever a setter has changed something.
 */
#include "particles/waterjet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "baselib/cvar.h"
#include "particles/particle_effect.h"
#include "particles/particle_manager.h"

namespace {

constexpr float kStartLength = 150.0f;  // the stream's length when switched on
// The growth is relative to the distance: for a target 1200 units away the stream measures 6 *
// 1200 * 0.1 + 150 = 870 units after 0.1 seconds.
constexpr float kGrowthRate = 6.0f;     // full length within a sixth of a second
constexpr float kMinElevation = 0.1f;   // degrees
constexpr float kMinRadius = 7.5f;
// About one over the square root of two, so that the sum of two unit axes at right angles has
// length one again.
constexpr float kDiagonal = 0.7071f;

// Compares exactly and ignores w, so even the smallest movement counts as a change.
bool SamePoint(const eng::Vec4& a, const eng::Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

ParticleEffect* MakeEffect(const char* name) {
  ParticleManager* manager = ParticleManager::Get();
  return manager != nullptr ? manager->CreateEffect(name) : nullptr;
}

void ReleaseEffect(ParticleEffect* effect) {
  if (effect == nullptr) return;
  if (ParticleManager* manager = ParticleManager::Get()) manager->ReleaseEffect(effect);
}

WaterJetVertex MakeVertex(const eng::Vec3& p, uint8_t alpha, float u, float v) {
  return WaterJetVertex{p.x, p.y, p.z, {255, 255, 255, alpha}, u, v, 0.0f, 0.0f, 0.0f};
}

}  // namespace

// For 1920 by 1080 this gives "GlobalAmbientMultiplier=0;gScreenResolution=1920,1080;". Even the
// longest ints stay below the 96 characters.
std::string WaterJetTechniqueParams(int screenWidth, int screenHeight) {
  char text[96];
  std::snprintf(text, sizeof(text), "GlobalAmbientMultiplier=%d;gScreenResolution=%d,%d;", 0, screenWidth, screenHeight);
  return text;
}

// mPoints has its full size from the start; mPointCount tells how many entries are valid. The
// splash is made at once but stopped, while stream effects are made by Update when first needed.
WaterJetRenderer::WaterJetRenderer(void* owner, int ownerId, WaterJetEnvironment* environment)
    : mPoints(kMaxPoints, eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f}),
      mOwner(owner),
      mOwnerId(ownerId),
      mEnvironment(environment) {
  mSplash = MakeEffect("splash");
  if (mSplash != nullptr) mSplash->Stop();
}

WaterJetRenderer::~WaterJetRenderer() {
  ReleaseEffect(mSplash);
  mSplash = nullptr;
  for (ParticleEffect*& effect : mStreams) {
    ReleaseEffect(effect);
    effect = nullptr;
  }
}

// Without an environment the clock stands at zero, so a jet switched on then stays at its start
// length or the distance, whichever is shorter.
float WaterJetRenderer::Now() const { return mEnvironment != nullptr ? mEnvironment->GetGameTime() : 0.0f; }

// Stopped effects stay in mStreams, so a stream that grows again reuses them.
void WaterJetRenderer::StopStreams(size_t from) {
  for (size_t i = from; i < mStreams.size(); ++i)
    if (mStreams[i] != nullptr) mStreams[i]->Stop();
}

void WaterJetRenderer::SetActive(bool on) {
  if (on == mActive) return;
  mActive = on;
  mChanged = true;
  if (on) {
    if (mMesh != nullptr) mMesh->SetVisibleBitmask(mVisible ? 0xFFFFFFFFu : 0u);
    // Growth is measured from here, so switching the jet off and on starts again with the short
    // stream.
    mActivationTime = Now();
  } else {
    if (mMesh != nullptr) mMesh->SetVisibleBitmask(0u);
    if (mSplash != nullptr) mSplash->Stop();
    StopStreams(0);
  }
}

void WaterJetRenderer::SetStart(const eng::Vec3& nozzle) {
  if (SamePoint(mStart, nozzle)) return;
  mStart = Point(nozzle);
  mChanged = true;
}

void WaterJetRenderer::SetTarget(const eng::Vec3& target) {
  if (SamePoint(mTarget, target)) return;
  mTarget = Point(target);
  mChanged = true;
}

void WaterJetRenderer::SetElevation(float degrees) {
  if (degrees == mElevation) return;
  mElevation = degrees;
  mChanged = true;
}

// A hit that names no object counts as the jet's own and does not stop the stream. Otherwise the
// owner, an object parented to it and an entity it owns are passed through.
bool WaterJetRenderer::IsOwnHit(const WaterJetHit& hit) const {
  if (hit.object == nullptr) return true;
  if (mOwner == nullptr) return false;
  return hit.object == mOwner || hit.parentId == mOwnerId || hit.entityOwner == mOwner;
}

void WaterJetRenderer::Update() {
  if (!mActive) {
    if (mSplash != nullptr) mSplash->Stop();
    return;
  }

  const float dx = mTarget.x - mStart.x;
  const float dy = mTarget.y - mStart.y;
  const float distance = std::sqrt(dx * dx + dy * dy);
  const float elapsed = Now() - mActivationTime;
  const float length = std::min(distance, kGrowthRate * distance * elapsed + kStartLength);
  // While the stream grows, mChanged stays set, so the first update at full length still computes
  // the final shape. After that the update ends here until a setter marks a change.
  if (length == distance) {
    if (!mChanged) return;
    mChanged = false;
  }
  mTargetOutOfReach = false;

  // A target straight above or below the nozzle leaves no horizontal way to walk.
  const bool walkable = length > 0.0f && std::isfinite(length);

  // One step of 50 units towards the target.
  const float ax = std::fabs(dx);
  const float ay = std::fabs(dy);
  float sx = 0.0f;
  float sy = 1.0f;
  // Avoids dividing by nearly zero; the direction then stays along y. The angle is taken from
  // absolute values and the signs are put back below: dx = -30, dy = 40 gives a step of (-30, 40)
  // when the step is 50.
  if (ax >= 0.01f) {
    const float a = std::atan(ay / ax);
    sx = std::cos(a);
    sy = std::sin(a);
  }
  sx *= kStepLength;
  sy *= kStepLength;
  if (mTarget.x < mStart.x) sx = -sx;
  if (mTarget.y < mStart.y) sy = -sy;

  // The arc leaves the nozzle at the elevation angle and reaches the target's height at the
  // current length; with a target above the arc it is a straight line.
  const float alpha = std::max(mElevation, kMinElevation) * eng::kDegToRad;
  const float slope = std::tan(alpha);
  // How far the straight line at the elevation angle ends above the target. With slope 1, length
  // 200, start height 0 and target height 50 it is 150, so the arc is at 100 - 37.5 = 62.5 halfway
  // and at 50 at the end.
  float drop = slope * length + mStart.z - mTarget.z;
  if (drop < 0.0f) {
    drop = 0.0f;
    mTargetOutOfReach = true;
  }
  auto height = [&](float d) {
    const float f = d / length;
    return mStart.z + d * slope - drop * f * f;
  };

  mPointCount = 0;
  bool hitSomething = false;
  if (walkable) {
    const bool debugLines = s_debug.GetBool() && mEnvironment != nullptr;
    const float cut = std::trunc(length);
    float x = mStart.x;
    float y = mStart.y;
    eng::Vec3 previous = Xyz(mStart);
    // The step counts in integers: a float distance stops growing by 50 far out.
    for (int64_t step = 0;; ++step) {
      const float d = static_cast<float>(step) * kStepLength;
      if (!(d <= distance + kStepLength)) break;
      bool last = false;
      // The step has passed the current length, so x and y go back by the excess: with length 120
      // and d = 150, by 30 / 50 = 0.6 of a step.
      if (d > cut) {
        const float back = (d - length) / kStepLength;
        x -= sx * back;
        y -= sy * back;
        last = true;
      }
      const eng::Vec3 point(x, y, height(d));
      if (mCollisionTest && d > 0.0f && mEnvironment != nullptr) {
        if (debugLines) mEnvironment->DrawDebugLine(previous, point);
        WaterJetHit hit;
        // The segment from the previous point is tested. A foreign hit becomes the last point,
        // which puts the splash on the obstacle.
        if (mEnvironment->FindNearestIntersection(previous, point, hit) && !IsOwnHit(hit)) {
          mHitObject = hit.object;
          hitSomething = true;
          if (mPointCount < kMaxPoints) mPoints[static_cast<size_t>(mPointCount++)] = Point(hit.point);
          break;
        }
      }
      // The point at d = 0 is left out because it is the nozzle; FillVertices starts its first
      // segment from mStart instead.
      if (d > 0.0f && mPointCount < kMaxPoints) mPoints[static_cast<size_t>(mPointCount++)] = Point(point);
      // The stream ends at its last stored point; a far target tests no obstacles beyond it.
      if (last || mPointCount == kMaxPoints) break;
      previous = point;
      x += sx;
      y += sy;
    }
  }
  if (!hitSomething) mHitObject = nullptr;

  // Happens when the way was not walkable. The splash is frozen, not stopped, and the next update
  // with points unfreezes it.
  if (mPointCount == 0) {
    if (mSplash != nullptr) mSplash->Freeze();
    if (mMesh != nullptr) mMesh->SetVisibleBitmask(0u);
    mVertices.clear();
    mPrimitiveCount = 0;
    StopStreams(0);
    return;
  }

  const eng::Vec3 end = Xyz(mPoints[static_cast<size_t>(mPointCount - 1)]);
  if (mSplash != nullptr) {
    mSplash->SetPosition(end);
    if (mSplash->IsFrozen()) mSplash->Unfreeze();
    // A finished splash starts again only when the stream has nearly arrived: for a distance of
    // 1000, from a length of 900 on.
    if (mSplash->IsFinished() && length >= 0.9f * distance) mSplash->Reset();
  }

  // One stream effect on every third point, turned along the stream.
  const size_t wanted = static_cast<size_t>(std::ceil(0.33f * static_cast<float>(mPointCount)));
  // For 10 points this makes room for 4 effects, while the loop places them at points 0, 3 and 6;
  // the fourth is stopped below.
  if (mStreams.size() < wanted) mStreams.resize(wanted, nullptr);
  size_t j = 0;
  // The last point has no successor to give a direction, so it gets no effect, and a stream of one
  // point has none at all.
  for (int k = 0; k < mPointCount - 1; k += 3, ++j) {
    if (j >= mStreams.size()) mStreams.push_back(nullptr);
    ParticleEffect*& effect = mStreams[j];
    if (effect == nullptr) effect = MakeEffect("waterjet01");
    if (effect == nullptr) continue;  // tried again on the next update
    const eng::Vec3 from = Xyz(mPoints[static_cast<size_t>(k)]);
    const eng::Vec3 to = Xyz(mPoints[static_cast<size_t>(k + 1)]);
    effect->SetPosition(from);
    effect->SetRotationMatrix(eng::LookAtRotation(to - from));
    if (effect->IsFinished()) effect->Reset();
  }
  StopStreams(j);

  Draw();
}

void WaterJetRenderer::FillVertices() {
  const int count = mPointCount;
  // Eight fins of two triangles take 48 vertices and 16 primitives a point, so 10 points give 480
  // and 160. kVerticesPerPoint has to match what the loop below writes, since `out` is not
  // checked.
  mVertices.resize(static_cast<size_t>(count) * kVerticesPerPoint);
  const eng::Vec3 side0 = mRotation * eng::Vec3(0.0f, 1.0f, 0.0f);
  const eng::Vec3 s(side0.x, side0.y, 0.0f);
  const eng::Vec3 u(0.0f, 0.0f, 1.0f);
  // The eight fins, and whether their outer edge takes v = 1.
  const eng::Vec3 fins[8] = {u,  -s, -u, s, (s + u) * kDiagonal, (-s + u) * kDiagonal, (-s - u) * kDiagonal,
                             (s - u) * kDiagonal};
  // Opposite fins get opposite values, so together they span the texture from 0 to 1 with 0.5 on
  // the axis.
  const bool edgeHigh[8] = {true, false, false, true, true, false, false, true};

  WaterJetVertex* out = mVertices.data();
  const float n = static_cast<float>(count);
  for (int k = 0; k < count; ++k) {
    const eng::Vec3 nearEnd = k == 0 ? Xyz(mStart) : Xyz(mPoints[static_cast<size_t>(k - 1)]);
    const eng::Vec3 farEnd = Xyz(mPoints[static_cast<size_t>(k)]);
    // The far radius of a segment equals the near radius of the next, so the segments join without
    // a step. With base 10, growth 20 and 4 points the first runs from 10 to 15 and the last ends
    // at 30.
    const float r0 = std::max(kMinRadius, mBaseRadius + mRadiusGrowth * static_cast<float>(k) / n);
    const float r1 = std::max(kMinRadius, mBaseRadius + mRadiusGrowth * static_cast<float>(k + 1) / n);
    const bool lastSegment = k == count - 1;
    if (lastSegment && mSplash != nullptr) mSplash->SetRotationMatrix(mRotation);
    const float u0 = static_cast<float>(k) / n;
    const float u1 = static_cast<float>(k + 1) / n;
    // The outer edges have alpha 0, which fades the stream sideways; the last axis point gets 0
    // too, so the end fades out.
    const uint8_t farAxisAlpha = lastSegment ? 0 : 255;
    for (int f = 0; f < 8; ++f) {
      const float ve = edgeHigh[f] ? 1.0f : 0.0f;
      const WaterJetVertex axis0 = MakeVertex(nearEnd, 255, u0, 0.5f);
      const WaterJetVertex axis1 = MakeVertex(farEnd, farAxisAlpha, u1, 0.5f);
      const WaterJetVertex edge0 = MakeVertex(nearEnd + fins[f] * r0, 0, u0, ve);
      const WaterJetVertex edge1 = MakeVertex(farEnd + fins[f] * r1, 0, u1, ve);
      *out++ = axis0;
      *out++ = axis1;
      *out++ = edge0;
      *out++ = edge0;
      *out++ = axis1;
      *out++ = edge1;
    }
  }
  mPrimitiveCount = 16 * count;
}

void WaterJetRenderer::Draw() {
  const bool first = mMesh == nullptr;
  FillVertices();
  // Tried on every draw until a mesh exists, so a failed creation is not final.
  if (first && mEnvironment != nullptr) mMesh.reset(mEnvironment->CreateMesh());
  if (mMesh == nullptr) return;
  mMesh->Upload(mVertices.data(), static_cast<int>(mVertices.size()), mPrimitiveCount);
  // Shown on every draw, not only the first: an update without points hid the mesh, and the
  // stream must come back as soon as there are points again while the jet is on.
  mMesh->SetVisibleBitmask(mVisible ? 0xFFFFFFFFu : 0u);
}

void WaterJetRenderer::SetVisible(bool on) {
  if (on == mVisible) return;
  mVisible = on;
  mChanged = true;
  // Takes effect at once, without waiting for Update, but an inactive jet stays hidden. Only the
  // mesh is switched here; the splash and stream effects are not touched.
  if (mMesh != nullptr) mMesh->SetVisibleBitmask(on && mActive ? 0xFFFFFFFFu : 0u);
}
