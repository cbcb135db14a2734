// The parameters of one emitter layer of a particle effect, and the curves that give a
// particle's colour, size and speed over its life. A template holds one descriptor per layer
// (particles/effect_template.h); every running layer keeps a copy of its own.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "baselib/blstring.h"
#include "engine/math.h"

// The colour texture of a layer whose file names none.
inline constexpr const char* kParticleDefaultTexture = "base:/textures/particles/default.dds";

// Most particle slots of one layer: its quads are drawn with 16-bit indices (four vertices per
// particle), so more slots could not be addressed.
inline constexpr int kParticleMaxSlots = 16384;

// A value over a particle's life, evaluated at the life fraction t = age / lifetime. The keys
// lie at equal steps: key i at t = i / (count - 1); one key is a constant.
struct ParticleCurve {
  static constexpr int kMaxKeys = 10;

  float mScale = 1.0f;
  int mCount = 1;
  float mValues[kMaxKeys] = {};

  // The interpolated value times the scale; t is clamped to 0..1.
  float Evaluate(float t) const {
    const int count = mCount < 1 ? 1 : (mCount > kMaxKeys ? kMaxKeys : mCount);
    if (count == 1 || !(t > 0.0f)) return mValues[0] * mScale;  // NaN reads as the start
    if (t >= 1.0f) return mValues[count - 1] * mScale;
    if (count == 2) return ((1.0f - t) * mValues[0] + t * mValues[1]) * mScale;
    const float x = static_cast<float>(count - 1) * t;
    int i = static_cast<int>(x);  // x > 0: truncation is the floor
    if (i > count - 2) i = count - 2;
    const float f = x - static_cast<float>(i);
    return (mValues[i] * (1.0f - f) + mValues[i + 1] * f) * mScale;
  }
  // Sets scale and keys (at most kMaxKeys of them are taken).
  void Set(float scale, std::initializer_list<float> keys);
  // Keeps the key count within 1..kMaxKeys, so every evaluation reads stored keys.
  void MakeSafe();

  bool operator==(const ParticleCurve& other) const;
};

struct ParticleColor {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const ParticleColor& other) const = default;
};

// The colour of a layer's light, kept in the order blue, green, red, alpha.
struct ParticleLightColor {
  uint8_t b = 255, g = 255, r = 255, a = 255;
  bool operator==(const ParticleLightColor& other) const = default;
};

// Layer types: a one-shot layer uses every slot once and ends when its last particle expired;
// a continuous one recycles expired slots. Any other value uses every slot once and never ends.
inline constexpr int kParticleOneShot = 0;
inline constexpr int kParticleContinuous = 1;

// Spawn shapes: inside an ellipsoid, on its surface; any other value is a box.
inline constexpr int kParticleShapeEllipsoid = 0;
inline constexpr int kParticleShapeSurface = 2;

// Texture animation modes: none, looping at a frame rate, once over the particle's life.
inline constexpr int kParticleAnimNone = 0;
inline constexpr int kParticleAnimLoop = 1;
inline constexpr int kParticleAnimLife = 2;

// Lighting types: unlit, lit by the ambient term, drawn by the deferred renderer.
inline constexpr int kParticleLightingDeferred = 2;

// Light types of a layer's dynamic light: none, steady, flickering, pulsing.
inline constexpr int kParticleLightNone = 0;
inline constexpr int kParticleLightFlicker = 2;
inline constexpr int kParticleLightPulse = 3;

struct ParticleEffectDesc {
  // The defaults of the first layer.
  ParticleEffectDesc() { SetDefaults(0); }

  // Every field to its default; the priority of layer `index` is -index.
  void SetDefaults(int index);
  // Brings counts into the ranges the simulation can work with: at least one and at most
  // kParticleMaxSlots particle slots, subdivisions of at least 1, a frame count within
  // 1..(subdivision u x subdivision v), curves of 1 to 10 keys.
  void MakeSafe();

  bool operator==(const ParticleEffectDesc& other) const;

  float mBirthRate;             // particles per second
  eng::Vec3 mRadius;            // half extents of the spawn volume
  bool mEnabled;                // the layer emits and moves only when set
  int mPriority;                // render order key and child order bias
  float mSpeedStart;            // fallback of the speed curve
  float mSpeedEnd;              // fallback of the speed curve
  float mSpeedVariation;        // per-particle extra speed, scaled by the life fraction
  bool mWorldSpace;             // emission directions are not turned with the effect
  eng::Vec3 mDirection;         // mean emission direction
  eng::Vec3 mDirectionSpread;   // per-axis random spread
  eng::Vec3 mGravity;           // constant acceleration
  bool mRotation;               // particles spin
  float mRotationStartSpeed;    // radians per second at birth
  float mRotationStartVariation;
  float mRotationEndSpeed;      // radians per second at death
  float mRotationEndVariation;
  bool mDistort;                // stretched sprites
  eng::Vec3 mDistortionStart;
  eng::Vec3 mDistortionEnd;
  eng::Vec3 mReservedVector;    // not used; kept with the state
  float mSizeStart;             // fallback of the size curve
  float mSizeStartVariation;    // random size offset at birth
  float mSizeEnd;               // fallback of the size curve
  float mSizeEndVariation;      // random size offset at death
  float mSizeVariation;         // random size offset common to birth and death
  float mLifetime;              // seconds
  float mLifetimeVariation;     // seconds, both ways
  float mStartDelay;            // seconds after a (re)start before the layer does anything
  int mReservedCount;           // reset on restart; not otherwise used
  ParticleColor mStartColor;    // fallback of the colour curves
  ParticleColor mEndColor;
  int mType;                    // kParticleOneShot, kParticleContinuous, ...
  int mBlending;                // 0 additive, otherwise alpha blended
  BLString mTexture;
  int mMaxParticles;            // particle slots (child effects for a child-emitter layer)
  int mShape;
  int mCollision;               // 0 none; 1, 2, 3 trace kinds
  bool mHasShader;              // stored and saved only
  BLString mShader;
  bool mRestart;                // the layer restarts itself after a random pause
  float mRestartDelay;
  float mRestartDelayVariation;
  bool mFullInit;               // the layer starts pre-filled
  bool mComputeAlways;          // keep simulating while outside the view
  float mStayAlive;             // seconds an out-of-view layer keeps being simulated
  eng::Vec3 mCenter;            // spawn volume offset in the effect's frame
  bool mHasChildEmitter;        // every particle is a child effect
  BLString mChildEmitter;       // effect name of the child effects
  ParticleCurve mRedCurve;
  ParticleCurve mGreenCurve;
  ParticleCurve mBlueCurve;
  ParticleCurve mAlphaCurve;
  int mAlignment;               // sprite orientation
  bool mRandomStartAngle;
  ParticleCurve mSizeCurve;
  ParticleCurve mSpeedCurve;
  bool mFlipU;
  bool mFlipV;
  bool mRandomFlipU;
  bool mRandomFlipV;
  int mDetail;                  // the layer runs only in effects of at least this detail level
  bool mHaze;                   // drawn by the haze pass
  int mSubdivisionU;            // frame columns
  int mSubdivisionV;            // frame rows
  int mFrameCount;
  bool mRandomFirstFrame;
  int mAnimationMode;
  float mAnimationRate;         // frames per second in the looping mode
  float mAnimationRateVariation;
  int mLightType;
  ParticleLightColor mLightColor;
  int mLightingType;
};
