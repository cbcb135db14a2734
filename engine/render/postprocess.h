// Components of the deferred renderer's chain: the deferred lights (point and spot lights and
// the sun's shadow filtering), the linear depth fog, the post effects on the accumulated light
// (screen-space ambient occlusion, glow, edge anti-aliasing), and the two final passes that
// write the target's colour texture (tone mapping, or a plain copy).
#pragma once

#include <array>

#include "engine/color.h"
#include "engine/render/deferred_renderer.h"

namespace eng {

// Priorities of the components' contexts (they follow the light accumulation).
inline constexpr float kDepthFogPriority = 10002600.0f;
inline constexpr float kFinalPassPriority = 10003000.0f;
// The post effects on the accumulated light: ambient occlusion right after the light
// accumulation, glow and edge anti-aliasing just before the final pass.
inline constexpr float kSSAOPriority = 10002552.0f;
inline constexpr float kGlowPriority = 10002900.0f;
inline constexpr float kAntiAliasPriority = 10002950.0f;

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

enum class SSAOFilter { Gaussian, Adaptive };

// Screen-space ambient occlusion: for each pixel, samples of a kernel of sample vectors within a
// sphere of the sample radius (world units), turned into the hemisphere around the G-buffer's
// normal, are compared with the scene's depth. A sample counts as occluded when the scene
// stands in front of it by more than the depth offset; its weight falls with the distance
// (1 / (1 + range factor x distance^2)). The occlusion is blurred (gaussian, or adaptive: a blur
// that keeps to surfaces of like depth) and multiplies the accumulated light.
class PostProcessSSAO final : public RendererComponent {
 public:
  static constexpr int kKernelSize = 64;
  // `normalHemisphere`: samples lie in the hemisphere over the surface's normal (else in the
  // whole sphere). `samples` of the kernel are taken per pixel (at most kKernelSize).
  PostProcessSSAO(float sampleRadius, int blurPasses, bool normalHemisphere, int samples, SSAOFilter filter);
  ~PostProcessSSAO() override;

  // A new radius draws a new kernel of kKernelSize sample vectors.
  void SetSampleRadius(float radius);
  float GetSampleRadius() const { return mSampleRadius; }
  int GetBlurPasses() const { return mBlurPasses; }
  bool GetNormalHemisphere() const { return mNormalHemisphere; }
  int GetSampleCount() const { return mSamples; }
  SSAOFilter GetFilter() const { return mFilter; }
  void SetDepthOffset(float offset) { mDepthOffset = offset; }
  float GetDepthOffset() const { return mDepthOffset; }
  void SetRangeFactor(float factor) { mRangeFactor = factor; }
  float GetRangeFactor() const { return mRangeFactor; }
  const std::array<Vec3, kKernelSize>& GetKernel() const { return mKernel; }
  // Rises with every kernel drawn.
  int GetKernelGeneration() const { return mKernelGeneration; }

 protected:
  void OnAttach() override;
  void Render() override;

 private:
  void BuildKernel();

  float mSampleRadius;
  int mBlurPasses;
  bool mNormalHemisphere;
  int mSamples;
  SSAOFilter mFilter;
  float mDepthOffset = 3.0f;
  float mRangeFactor = 0.0001f;
  std::array<Vec3, kKernelSize> mKernel{};
  int mKernelGeneration = 0;
  Texture mOcclusion{"ssao occlusion"};
  Texture mScratch{"ssao blur"};
  RenderTarget mOcclusionTarget;
  RenderTarget mScratchTarget;
};

// Glow: the bright part of the accumulated light (max(light - bias, 0) ^ exponent x scale), at
// a fraction of the size, blurred by the blur value (in texels of the small image) and added
// back onto the light.
class PostProcessGlow final : public RendererComponent {
 public:
  explicit PostProcessGlow(int downscale);
  ~PostProcessGlow() override;

  void SetGlowParameters(float bias, float exponent, float scale);
  void SetBlur(float blur) { mBlur = blur; }
  int GetDownscale() const { return mDownscale; }
  float GetBias() const { return mBias; }
  float GetExponent() const { return mExponent; }
  float GetScale() const { return mScale; }
  float GetBlur() const { return mBlur; }

 protected:
  void OnAttach() override;
  void Render() override;

 private:
  int mDownscale;
  float mBias = 0.0f;
  float mExponent = 1.0f;
  float mScale = 1.0f;
  float mBlur = 1.0f;
  Texture mBright{"glow bright"};
  Texture mScratch{"glow blur"};
  RenderTarget mBrightTarget;
  RenderTarget mScratchTarget;
};

// Edge anti-aliasing of the deferred image: edges are found where the normals (weight and
// threshold for 1 - cos of the angle between neighbours) or the depths (weight and threshold
// for the difference in world units relative to the distance) change, and are softened there
// towards the average of the neighbours by the strength.
class DeferredAntiAlias final : public RendererComponent {
 public:
  explicit DeferredAntiAlias(float strength);

  void SetStrength(float strength) { mStrength = strength; }
  float GetStrength() const { return mStrength; }
  void SetWeights(float normal, float depth) {
    mNormalWeight = normal;
    mDepthWeight = depth;
  }
  void SetThresholds(float normal, float depth) {
    mNormalThreshold = normal;
    mDepthThreshold = depth;
  }
  float GetNormalWeight() const { return mNormalWeight; }
  float GetDepthWeight() const { return mDepthWeight; }
  float GetNormalThreshold() const { return mNormalThreshold; }
  float GetDepthThreshold() const { return mDepthThreshold; }

 protected:
  void Render() override;

 private:
  float mStrength;
  float mNormalWeight = 1.0f;
  float mDepthWeight = 1.0f;
  float mNormalThreshold = 0.0f;
  float mDepthThreshold = 0.0f;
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
