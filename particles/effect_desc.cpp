/*
 * Fills, bounds and compares the description of a particle effect and the key curves in it.
 * SetDefaults writes a complete starting description, and MakeSafe afterwards forces the counts
 * into usable ranges, passing on to each curve. The equality operators compare values exactly.
 * SetDefaults and the description's equality cover the same fields, so a new field has to be added
 * to both.
 */
#include "particles/effect_desc.h"

#include <algorithm>
#include <cmath>

// Keys beyond kMaxKeys are dropped, and an empty list becomes a single key of 0, so a curve set
// here has at least one key. Array entries past the count keep their old values.
void ParticleCurve::Set(float scale, std::initializer_list<float> keys) {
  mScale = scale;
  mCount = 0;
  for (float key : keys) {
    if (mCount == kMaxKeys) break;
    mValues[mCount++] = key;
  }
  if (mCount == 0) {
    mCount = 1;
    mValues[0] = 0.0f;
  }
}

// Only the count is corrected; scale and key values stay. A count of 0 becomes 1, and the first
// key is then whatever the array already holds.
void ParticleCurve::MakeSafe() { mCount = std::clamp(mCount, 1, kMaxKeys); }

bool ParticleCurve::operator==(const ParticleCurve& other) const {
  if (mScale != other.mScale || mCount != other.mCount) return false;
  // The raw counts were compared above; the clamp here only keeps an unchecked count from reading
  // outside the arrays. Entries past the count are ignored, so leftovers from a longer curve do
  // not make two curves differ.
  const int count = std::clamp(mCount, 0, kMaxKeys);
  return std::equal(mValues, mValues + count, other.mValues);
}

void ParticleEffectDesc::SetDefaults(int index) {
  mBirthRate = 100.0f;
  mRadius = {0.0f, 0.0f, 0.0f};
  mEnabled = true;
  // The only default that depends on the index: index 0 gets priority 0 and index 3 gets -3, so
  // later effects get lower numbers.
  mPriority = -index;
  mSpeedStart = 100.0f;
  mSpeedEnd = 100.0f;
  mSpeedVariation = 0.0f;
  mWorldSpace = false;
  mDirection = {0.0f, 0.0f, 1.0f};
  mDirectionSpread = {0.2f, 0.2f, 0.2f};
  mGravity = {0.0f, 0.0f, 0.0f};
  mRotation = false;
  mRotationStartSpeed = 0.0f;
  mRotationStartVariation = 0.0f;
  mRotationEndSpeed = 0.0f;
  mRotationEndVariation = 0.0f;
  mDistort = false;
  mDistortionStart = {0.0f, 0.0f, 0.0f};
  mDistortionEnd = {0.0f, 0.0f, 0.0f};
  mReservedVector = {0.0f, 0.0f, 0.0f};
  mSizeStart = 100.0f;
  mSizeStartVariation = 0.0f;
  mSizeEnd = 100.0f;
  mSizeEndVariation = 0.0f;
  mSizeVariation = 0.0f;
  mLifetime = 2.0f;
  mLifetimeVariation = 1.0f;
  mStartDelay = 0.0f;
  mReservedCount = 0;
  mStartColor = {255, 255, 255, 255};
  mEndColor = {0, 0, 0, 0};
  mType = kParticleContinuous;
  mBlending = 0;
  mTexture = kParticleDefaultTexture;
  mMaxParticles = 50;
  mShape = kParticleShapeEllipsoid;
  mCollision = 0;
  // The switch and the name are reset together, so no shader name from an earlier use of the
  // object is left behind; the child emitter below is treated the same way.
  mHasShader = false;
  mShader = "";
  mRestart = false;
  mRestartDelay = 0.0f;
  mRestartDelayVariation = 0.0f;
  mFullInit = false;
  mComputeAlways = true;
  mStayAlive = 0.0f;
  mCenter = {0.0f, 0.0f, 0.0f};
  mHasChildEmitter = false;
  mChildEmitter = "";
  mRedCurve.Set(255.0f, {1.0f, 0.0f});
  mGreenCurve.Set(255.0f, {1.0f, 0.0f});
  mBlueCurve.Set(255.0f, {1.0f, 0.0f});
  // The one default curve with three keys; the three colour curves have two, falling from 1 to 0.
  mAlphaCurve.Set(255.0f, {0.1f, 0.96f, 0.3f});
  mAlignment = 0;
  mRandomStartAngle = true;
  // Two equal keys make a flat curve, as in the speed curve below.
  mSizeCurve.Set(200.0f, {0.5f, 0.5f});
  mSpeedCurve.Set(200.0f, {0.5f, 0.5f});
  mFlipU = false;
  mFlipV = false;
  mRandomFlipU = false;
  mRandomFlipV = false;
  mDetail = 1;
  mHaze = false;
  mSubdivisionU = 1;
  mSubdivisionV = 1;
  // One frame is all that a grid of 1 by 1 allows, so these three defaults already meet the limits
  // MakeSafe sets.
  mFrameCount = 1;
  mRandomFirstFrame = false;
  mAnimationMode = kParticleAnimNone;
  mAnimationRate = 10.0f;
  mAnimationRateVariation = 0.0f;
  mLightType = kParticleLightNone;
  // A value-initialised temporary replaces the whole light colour, so nothing of the previous one
  // remains.
  mLightColor = ParticleLightColor{};
  mLightingType = 0;
}

// Corrects counts only: speeds, sizes, times and type values pass through unchecked. Calling it
// again changes nothing more.
void ParticleEffectDesc::MakeSafe() {
  mMaxParticles = std::clamp(mMaxParticles, 1, kParticleMaxSlots);
  // Both subdivisions are raised to at least 1 before the product is taken. This keeps the upper
  // frame limit at 1 or more, which std::clamp needs because its bounds must not be reversed. They
  // get no upper limit here.
  mSubdivisionU = std::max(mSubdivisionU, 1);
  mSubdivisionV = std::max(mSubdivisionV, 1);
  // Multiplied as long long because two large int values can overflow: 65536 by 65536 is
  // 4294967296.
  const long long frames = static_cast<long long>(mSubdivisionU) * mSubdivisionV;
  // A grid of 4 by 2 has 8 cells, so a frame count of 20 becomes 8 and 0 becomes 1. The result
  // never exceeds the larger of 1 and the old count, so the cast back to int loses nothing.
  mFrameCount = static_cast<int>(std::clamp<long long>(mFrameCount, 1, frames));
  mRedCurve.MakeSafe();
  mGreenCurve.MakeSafe();
  mBlueCurve.MakeSafe();
  mAlphaCurve.MakeSafe();
  mSizeCurve.MakeSafe();
  mSpeedCurve.MakeSafe();
}

// Floats are compared without tolerance, so a tiny rounding difference makes two descriptions
// unequal, and one with a NaN in a float field is not even equal to itself. Curves compare by
// scale, count and the keys in use.
bool ParticleEffectDesc::operator==(const ParticleEffectDesc& o) const {
  return mBirthRate == o.mBirthRate && mRadius == o.mRadius && mEnabled == o.mEnabled &&
         mPriority == o.mPriority && mSpeedStart == o.mSpeedStart && mSpeedEnd == o.mSpeedEnd &&
         mSpeedVariation == o.mSpeedVariation && mWorldSpace == o.mWorldSpace && mDirection == o.mDirection &&
         mDirectionSpread == o.mDirectionSpread && mGravity == o.mGravity && mRotation == o.mRotation &&
         mRotationStartSpeed == o.mRotationStartSpeed && mRotationStartVariation == o.mRotationStartVariation &&
         mRotationEndSpeed == o.mRotationEndSpeed && mRotationEndVariation == o.mRotationEndVariation &&
         mDistort == o.mDistort && mDistortionStart == o.mDistortionStart && mDistortionEnd == o.mDistortionEnd &&
         mReservedVector == o.mReservedVector && mSizeStart == o.mSizeStart &&
         mSizeStartVariation == o.mSizeStartVariation && mSizeEnd == o.mSizeEnd &&
         mSizeEndVariation == o.mSizeEndVariation && mSizeVariation == o.mSizeVariation &&
         mLifetime == o.mLifetime && mLifetimeVariation == o.mLifetimeVariation && mStartDelay == o.mStartDelay &&
         mReservedCount == o.mReservedCount && mStartColor == o.mStartColor && mEndColor == o.mEndColor &&
         mType == o.mType && mBlending == o.mBlending && mTexture == o.mTexture &&
         mMaxParticles == o.mMaxParticles && mShape == o.mShape && mCollision == o.mCollision &&
         mHasShader == o.mHasShader && mShader == o.mShader && mRestart == o.mRestart &&
         mRestartDelay == o.mRestartDelay && mRestartDelayVariation == o.mRestartDelayVariation &&
         mFullInit == o.mFullInit && mComputeAlways == o.mComputeAlways && mStayAlive == o.mStayAlive &&
         mCenter == o.mCenter && mHasChildEmitter == o.mHasChildEmitter && mChildEmitter == o.mChildEmitter &&
         mRedCurve == o.mRedCurve && mGreenCurve == o.mGreenCurve && mBlueCurve == o.mBlueCurve &&
         mAlphaCurve == o.mAlphaCurve && mAlignment == o.mAlignment && mRandomStartAngle == o.mRandomStartAngle &&
         mSizeCurve == o.mSizeCurve && mSpeedCurve == o.mSpeedCurve && mFlipU == o.mFlipU && mFlipV == o.mFlipV &&
         mRandomFlipU == o.mRandomFlipU && mRandomFlipV == o.mRandomFlipV && mDetail == o.mDetail &&
         mHaze == o.mHaze && mSubdivisionU == o.mSubdivisionU && mSubdivisionV == o.mSubdivisionV &&
         mFrameCount == o.mFrameCount && mRandomFirstFrame == o.mRandomFirstFrame &&
         mAnimationMode == o.mAnimationMode && mAnimationRate == o.mAnimationRate &&
         mAnimationRateVariation == o.mAnimationRateVariation && mLightType == o.mLightType &&
         mLightColor == o.mLightColor && mLightingType == o.mLightingType;
}
