// Components of the deferred renderer's chain: the deferred lights (point and spot lights and
// the sun's shadow filtering), the linear depth fog, and the two final passes that write the
// target's colour texture (tone mapping, or a plain copy).
#pragma once

#include "engine/color.h"
#include "engine/render/deferred_renderer.h"

namespace eng {

// Priorities of the components' contexts (they follow the light accumulation).
inline constexpr float kDepthFogPriority = 10002600.0f;
inline constexpr float kFinalPassPriority = 10003000.0f;

// Point and spot lights and the filtering of the sun's shadows. It draws inside the renderer's
// light accumulation and has no context of its own.
class DeferredLights final : public RendererComponent {
 public:
  // `ignoreStaticLights`: lights of the static scene are left to other lighting (lightmaps).
  // The sample radius is in shadow-map texels; the sun size widens the soft shadows of PCSS16.
  DeferredLights(ShadowFilter filter, bool ignoreStaticLights, float sampleRadius, float sunSize);

  void SetShadowFilter(ShadowFilter filter);
  ShadowFilter GetShadowFilter() const { return mFilter; }
  bool GetIgnoreStaticLights() const { return mIgnoreStatic; }
  float GetSampleRadius() const { return mSampleRadius; }
  // The outer radius of the filter's samples (a third of the sample radius).
  float GetOuterSampleRadius() const { return mSampleRadius * 0.3333f; }
  float GetSunSize() const { return mSunSize; }

 protected:
  void OnAttach() override;
  void OnDetach() override;

 private:
  void Apply();

  ShadowFilter mFilter;
  bool mIgnoreStatic;
  float mSampleRadius;
  float mSunSize;
};

// Linear depth fog from the world's fog settings, blended over the accumulated light.
class DepthFog final : public RendererComponent {
 public:
  DepthFog();

 protected:
  void Render() override;
};

enum class ToneMapMode { None, Scale };

// The final pass: the linear light times the exposure through a filmic curve that never
// reaches white, sRGB-encoded, then graded: saturation (1 keeps the colours), contrast (an
// S-curve; 1 keeps them), a tint that multiplies, and an optional motion blur (kept as a
// setting; this renderer draws none). The brightness of SCALE mode raises the exposure.
class ToneMapping final : public RendererComponent {
 public:
  ToneMapping(ToneMapMode mode, float saturation, float contrast, float brightness, bool motionBlur);

  void Set(ToneMapMode mode, float saturation, float contrast, float brightness, const Color& tint, bool motionBlur);
  ToneMapMode GetMode() const { return mMode; }
  float GetSaturation() const { return mSaturation; }
  float GetContrast() const { return mContrast; }
  float GetBrightness() const { return mBrightness; }
  const Color& GetTint() const { return mTint; }
  bool GetMotionBlur() const { return mMotionBlur; }
  // The factor on the linear light before the film curve (1: the scene as lit). The brightness
  // of SCALE mode adds to it: light × exposure × (1 + brightness).
  void SetExposure(float exposure) { mExposure = exposure; }
  float GetExposure() const { return mExposure; }
  // What the pass multiplies the light by.
  float GetEffectiveExposure() const;

 protected:
  void Render() override;

 private:
  float mExposure = 1.0f;
  ToneMapMode mMode;
  float mSaturation;
  float mContrast;
  float mBrightness;
  Color mTint{255, 255, 255, 255};
  bool mMotionBlur;
};

// The final pass without grading.
class CopyPostProcess final : public RendererComponent {
 public:
  CopyPostProcess();

 protected:
  void Render() override;
};

}  // namespace eng
