/*
 * Implements the effects that turn the deferred renderer's accumulated light into the final image.
 * The Render methods share one pattern: fetch techniques by name, return without drawing if one is
 * unusable, bind a target, begin the pass, set its inputs and draw a fullscreen pass. By priority,
 * ambient occlusion comes first, then fog, glow, edge anti-aliasing and the final pass. Effects up
 * to anti-aliasing write back to the accumulation target, and the final passes read it and write
 * the final target. DeferredLights draws nothing itself and only hands settings to the renderer.
 */
#include "engine/render/postprocess.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/render/device.h"
#include "engine/render/gl_internal.h"
#include "engine/render/shader.h"
#include "engine/render/technique.h"

namespace eng {

DeferredLights::DeferredLights(ShadowFilter filter, bool ignoreStaticLights, float sampleRadius, float sunSize)
    : RendererComponent("deferred lights", -1.0f),
      mFilter(filter),
      mIgnoreStatic(ignoreStaticLights),
      mSampleRadius(sampleRadius),
      mSunSize(sunSize) {}

void DeferredLights::SetShadowFilter(ShadowFilter filter) {
  mFilter = filter;
  Apply();
}

void DeferredLights::OnAttach() { Apply(); }

// Only the dynamic lights are switched off; this leaves the filter, radius and sun size as Apply
// last set them in the renderer.
void DeferredLights::OnDetach() {
  if (DeferredRenderer* renderer = GetRenderer()) renderer->SetDynamicLights(false);
}

// Sends every setting at once, so it serves both attaching and a later filter change. While
// detached it does nothing; the members hold the values until OnAttach calls it again.
void DeferredLights::Apply() {
  DeferredRenderer* renderer = GetRenderer();
  if (!renderer) return;
  renderer->SetShadowFilter(mFilter);
  renderer->SetShadowSampleRadius(mSampleRadius);
  renderer->SetSunSize(mSunSize);
  renderer->SetIgnoreStaticLights(mIgnoreStatic);
  renderer->SetDynamicLights(true);
}

DepthFog::DepthFog() : RendererComponent("depth fog", kDepthFogPriority) {}

void DepthFog::Render() {
  DeferredRenderer* renderer = GetRenderer();
  const LinearDepthFog& fog = renderer->GetWorld().GetDepthFog();
  // The settings are read from the world on each call, so a change there needs no notice to this
  // component.
  if (!fog.enabled) return;
  Technique* technique = renderer->GetTechnique("DepthFog");
  if (!technique || !technique->IsUsable()) return;
  renderer->BindAccumulationTarget();
  const TechniquePass& pass = technique->GetPass(0);
  pass.Begin();
  const ShaderProgram* program = pass.GetProgram();
  renderer->GetDepthTexture().Bind(2);
  program->SetMat4("uInverseViewProjection", renderer->GetInverseViewProjection());
  program->SetVec3("uCameraPosition", renderer->GetCameraPosition());
  // The fog colour is given in sRGB but is blended over linear light. Without the conversion it
  // would come out too bright: an sRGB value of 0.5 is only about 0.21 in linear light.
  program->SetVec3("uFogColor", Vec3{SrgbToLinear(fog.color.r), SrgbToLinear(fog.color.g), SrgbToLinear(fog.color.b)});
  program->SetVec2("uFogRange", fog.start, fog.end);
  program->SetFloat("uFogOverSky", fog.overSky ? 1.0f : 0.0f);
  renderer->DrawFullscreen();
}

// ---- ambient occlusion -------------------------------------------------------------------------

namespace {

// A small fixed generator, so that a kernel is the same on every run and machine.
class KernelRandom {
 public:
  // The added constant keeps seed 0 from giving state 0, which the xorshift in Next could never
  // leave. The multiplication wraps in 32 bits and spreads neighbouring seeds far apart.
  explicit KernelRandom(std::uint32_t seed) : mState(seed * 2654435761u + 0x9E3779B9u) {}
  // 0 to 1.
  float Next() {
    mState ^= mState << 13;
    mState ^= mState >> 17;
    mState ^= mState << 5;
    // Only the low 24 bits are used because a float holds every such integer exactly; both 0 and 1
    // can come out.
    return static_cast<float>(mState & 0xFFFFFFu) / static_cast<float>(0xFFFFFF);
  }

 private:
  std::uint32_t mState;
};

// Makes a screen-sized (or smaller) colour target of its own.
void CreateOwnTarget(Texture& texture, RenderTarget& target, int width, int height, TextureFormat format,
                     TextureFilter filter) {
  // Dividing a small screen by a large downscale can give 0, so each side is kept at one texel or
  // more. Clamping stops samples beyond the border from fetching the opposite edge.
  texture.Create2D(std::max(1, width), std::max(1, height), format);
  texture.SetFilter(filter);
  texture.SetWrap(TextureWrap::Clamp);
  Texture* colors[1] = {&texture};
  target.Create(colors, 1, nullptr);
}

}  // namespace

// A negative number of blur passes becomes 0, which skips the blur. The sample count is held to 1
// to 64, as the kernel has no more vectors than that.
PostProcessSSAO::PostProcessSSAO(float sampleRadius, int blurPasses, bool normalHemisphere, int samples,
                                 SSAOFilter filter)
    : RendererComponent("ssao", kSSAOPriority),
      mSampleRadius(sampleRadius),
      mBlurPasses(std::max(0, blurPasses)),
      mNormalHemisphere(normalHemisphere),
      mSamples(std::clamp(samples, 1, kKernelSize)),
      mFilter(filter) {
  BuildKernel();
}

PostProcessSSAO::~PostProcessSSAO() = default;

void PostProcessSSAO::SetSampleRadius(float radius) {
  mSampleRadius = radius;
  BuildKernel();
}

// The generation counter is also the seed, so each rebuild draws a different kernel, yet the same
// sequence of rebuilds repeats exactly. The constructor draws generation 1, and each
// SetSampleRadius call the next one, even for an unchanged radius.
void PostProcessSSAO::BuildKernel() {
  // Points within the unit hemisphere (z up), more of them near the centre, where occluders
  // matter most; then scaled to the radius.
  KernelRandom random(static_cast<std::uint32_t>(++mKernelGeneration));
  for (int i = 0; i < kKernelSize; ++i) {
    Vec3 v;
    // Points outside the unit sphere are drawn again, so that directions do not crowd towards the
    // corners of the box. Points almost at the centre are rejected too, since normalizing them
    // would divide by nearly zero.
    do {
      // Braces evaluate their parts left to right, so x, y and z take their random numbers in a
      // fixed order. Constructor arguments in parentheses would leave that order to the compiler
      // and could change the kernel.
      v = Vec3{random.Next() * 2.0f - 1.0f, random.Next() * 2.0f - 1.0f, random.Next()};
    } while (v.LengthSquared() > 1.0f || v.LengthSquared() < 1e-4f);
    v = v.Normalized();
    const float t = static_cast<float>(i) / static_cast<float>(kKernelSize);
    // Squaring t keeps most lengths short. For i = 32, t is 0.5 and the length 0.1 + 0.9 * 0.25 =
    // 0.325; the last vector, i = 63, reaches about 0.97.
    const float length = 0.1f + 0.9f * t * t;
    // The random factor lies between a half and one, so the length 0.325 becomes 0.1625 to 0.325,
    // and with a radius of 10 the vector is 1.625 to 3.25 units long.
    mKernel[static_cast<std::size_t>(i)] = v * (length * random.Next() * 0.5f + length * 0.5f) * mSampleRadius;
  }
}

// The targets take the renderer's size at the time of attaching. Without a device none are made,
// and Render then returns at its IsCreated check.
void PostProcessSSAO::OnAttach() {
  if (!RenderDevice::IsAvailable()) return;
  DeferredRenderer* renderer = GetRenderer();
  CreateOwnTarget(mOcclusion, mOcclusionTarget, renderer->GetWidth(), renderer->GetHeight(), TextureFormat::RGBA8,
                  TextureFilter::Linear);
  CreateOwnTarget(mScratch, mScratchTarget, renderer->GetWidth(), renderer->GetHeight(), TextureFormat::RGBA8,
                  TextureFilter::Linear);
}

void PostProcessSSAO::Render() {
  DeferredRenderer* renderer = GetRenderer();
  if (!mOcclusionTarget.IsCreated() || !mScratchTarget.IsCreated()) return;
  Technique* occlusion = renderer->GetTechnique("SSAO");
  Technique* blur = renderer->GetTechnique(mFilter == SSAOFilter::Adaptive ? "SSAOBlurAdaptive" : "SSAOBlur");
  Technique* apply = renderer->GetTechnique("SSAOApply");
  // All three techniques are checked before the first draw, so a missing blur or apply step costs
  // no occlusion pass.
  if (!occlusion || !occlusion->IsUsable() || !blur || !blur->IsUsable() || !apply || !apply->IsUsable()) return;

  // The occlusion of every pixel.
  mOcclusionTarget.Bind();
  occlusion->GetPass(0).Begin();
  const ShaderProgram* program = occlusion->GetPass(0).GetProgram();
  renderer->GetNormalTexture().Bind(1);
  renderer->GetDepthTexture().Bind(2);
  program->SetMat4("uInverseViewProjection", renderer->GetInverseViewProjection());
  program->SetMat4("uViewProjection", renderer->GetViewProjection());
  program->SetVec3("uCameraPosition", renderer->GetCameraPosition());
  float kernel[kKernelSize * 3];
  for (int i = 0; i < kKernelSize; ++i) {
    const Vec3& v = mKernel[static_cast<std::size_t>(i)];
    kernel[i * 3] = v.x;
    kernel[i * 3 + 1] = v.y;
    kernel[i * 3 + 2] = v.z;
  }
  program->SetFloats("uKernel", kernel, kKernelSize * 3);
  program->SetInt("uSampleCount", mSamples);
  program->SetInt("uHemisphere", mNormalHemisphere ? 1 : 0);
  program->SetFloat("uDepthOffset", mDepthOffset);
  program->SetFloat("uRangeFactor", mRangeFactor);
  renderer->DrawFullscreen();

  // Blurred to and fro, across and then down.
  const TechniquePass& blurPass = blur->GetPass(0);
  // Each round goes from mOcclusion to mScratch and back, so no draw reads the texture it writes.
  // The result ends in mOcclusion for any number of passes, even 0, and the apply step relies on
  // that.
  for (int i = 0; i < mBlurPasses; ++i) {
    for (int axis = 0; axis < 2; ++axis) {
      const bool across = axis == 0;
      (across ? mScratchTarget : mOcclusionTarget).Bind();
      blurPass.Begin();
      (across ? mOcclusion : mScratch).Bind(0);
      renderer->GetDepthTexture().Bind(2);
      blurPass.GetProgram()->SetMat4("uInverseViewProjection", renderer->GetInverseViewProjection());
      blurPass.GetProgram()->SetVec3("uCameraPosition", renderer->GetCameraPosition());
      // One texel along the current axis: at 1920 x 1080 the step is (1/1920, 0) across, then (0,
      // 1/1080) down.
      blurPass.GetProgram()->SetVec2("uStep", across ? 1.0f / static_cast<float>(renderer->GetWidth()) : 0.0f,
                                     across ? 0.0f : 1.0f / static_cast<float>(renderer->GetHeight()));
      blurPass.GetProgram()->SetInt("uAcross", across ? 1 : 0);
      renderer->DrawFullscreen();
    }
  }

  // The light times the share that reaches each pixel.
  renderer->BindAccumulationTarget();
  apply->GetPass(0).Begin();
  mOcclusion.Bind(0);
  renderer->DrawFullscreen();
}

// ---- glow ------------------------------------------------------------------------------------------

PostProcessGlow::PostProcessGlow(int downscale) : RendererComponent("glow", kGlowPriority), mDownscale(std::max(1, downscale)) {}

PostProcessGlow::~PostProcessGlow() = default;

void PostProcessGlow::SetGlowParameters(float bias, float exponent, float scale) {
  mBias = bias;
  mExponent = exponent;
  mScale = scale;
}

// The size is divided in integers: 1920 x 1080 with a downscale of 4 gives 480 x 270. An HDR
// renderer needs the float format here, as RGBA8 would cut off light above 1, which feeds the
// glow.
void PostProcessGlow::OnAttach() {
  if (!RenderDevice::IsAvailable()) return;
  DeferredRenderer* renderer = GetRenderer();
  const int width = renderer->GetWidth() / mDownscale, height = renderer->GetHeight() / mDownscale;
  const TextureFormat format = renderer->IsHdr() ? TextureFormat::RGBA16F : TextureFormat::RGBA8;
  CreateOwnTarget(mBright, mBrightTarget, width, height, format, TextureFilter::Linear);
  CreateOwnTarget(mScratch, mScratchTarget, width, height, format, TextureFilter::Linear);
}

void PostProcessGlow::Render() {
  DeferredRenderer* renderer = GetRenderer();
  if (!mBrightTarget.IsCreated() || !mScratchTarget.IsCreated()) return;
  Technique* bright = renderer->GetTechnique("GlowBright");
  Technique* blur = renderer->GetTechnique("GlowBlur");
  Technique* add = renderer->GetTechnique("GlowAdd");
  if (!bright || !bright->IsUsable() || !blur || !blur->IsUsable() || !add || !add->IsUsable()) return;
  Texture& light = renderer->CopyAccumulation();
  // The light is sampled between texels so that each small texel averages four.
  light.SetFilter(TextureFilter::Linear);
  mBrightTarget.Bind();
  bright->GetPass(0).Begin();
  light.Bind(0);
  bright->GetPass(0).GetProgram()->SetVec3("uGlow", Vec3{mBias, mExponent, mScale});
  renderer->DrawFullscreen();
  // DeferredAntiAlias also binds what CopyAccumulation returns and sets no filter itself, so the
  // linear filter must not outlast this pass.
  light.SetFilter(TextureFilter::Nearest);

  const TechniquePass& blurPass = blur->GetPass(0);
  const float width = static_cast<float>(mBright.GetWidth()), height = static_cast<float>(mBright.GetHeight());
  for (int axis = 0; axis < 2; ++axis) {
    const bool across = axis == 0;
    (across ? mScratchTarget : mBrightTarget).Bind();
    blurPass.Begin();
    (across ? mBright : mScratch).Bind(0);
    // The step is counted in texels of the small image. With a width of 480 and a blur of 2 it is
    // 2/480, which at a downscale of 4 spans 8 pixels of the full image.
    blurPass.GetProgram()->SetVec2("uStep", across ? mBlur / width : 0.0f, across ? 0.0f : mBlur / height);
    renderer->DrawFullscreen();
  }

  renderer->BindAccumulationTarget();
  add->GetPass(0).Begin();
  // The second blur round wrote mBright, so the finished glow is there and not in mScratch.
  mBright.Bind(0);
  renderer->DrawFullscreen();
}

// ---- edge anti-aliasing -----------------------------------------------------------------------------

DeferredAntiAlias::DeferredAntiAlias(float strength) : RendererComponent("anti-alias", kAntiAliasPriority), mStrength(strength) {}

void DeferredAntiAlias::Render() {
  DeferredRenderer* renderer = GetRenderer();
  Technique* technique = renderer->GetTechnique("EdgeAntiAlias");
  if (!technique || !technique->IsUsable()) return;
  // The pass compares each pixel with its neighbours while overwriting the accumulation target, so
  // it must read from a copy taken beforehand.
  Texture& light = renderer->CopyAccumulation();
  renderer->BindAccumulationTarget();
  const TechniquePass& pass = technique->GetPass(0);
  pass.Begin();
  const ShaderProgram* program = pass.GetProgram();
  light.Bind(0);
  renderer->GetNormalTexture().Bind(1);
  renderer->GetDepthTexture().Bind(2);
  program->SetMat4("uInverseViewProjection", renderer->GetInverseViewProjection());
  program->SetVec3("uCameraPosition", renderer->GetCameraPosition());
  program->SetFloat("uStrength", mStrength);
  program->SetVec2("uWeights", mNormalWeight, mDepthWeight);
  program->SetVec2("uThresholds", mNormalThreshold, mDepthThreshold);
  program->SetVec2("uTexel", 1.0f / static_cast<float>(renderer->GetWidth()), 1.0f / static_cast<float>(renderer->GetHeight()));
  renderer->DrawFullscreen();
}

// ---- final passes -----------------------------------------------------------------------------------

ToneMapping::ToneMapping(ToneMapMode mode, float saturation, float contrast, float brightness, bool motionBlur)
    : RendererComponent("tone mapping", kFinalPassPriority),
      mMode(mode),
      mSaturation(saturation),
      mContrast(contrast),
      mBrightness(brightness),
      mMotionBlur(motionBlur) {}

// The exposure is not part of this call; it keeps the value last given to SetExposure.
void ToneMapping::Set(ToneMapMode mode, float saturation, float contrast, float brightness, const Color& tint,
                      bool motionBlur) {
  mMode = mode;
  mSaturation = saturation;
  mContrast = contrast;
  mBrightness = brightness;
  mTint = tint;
  mMotionBlur = motionBlur;
}

void ToneMapping::Render() {
  DeferredRenderer* renderer = GetRenderer();
  Technique* technique = renderer->GetTechnique("ToneMapping");
  if (!technique || !technique->IsUsable()) return;
  renderer->BindFinalTarget();
  const TechniquePass& pass = technique->GetPass(0);
  pass.Begin();
  const ShaderProgram* program = pass.GetProgram();
  renderer->GetAccumulationTexture().Bind(0);
  // Outside Scale mode the neutral value 1 is sent in place of saturation and contrast. The stored
  // values stay and count again once the mode returns to Scale; the tint applies in both modes.
  const bool scale = mMode == ToneMapMode::Scale;
  program->SetFloat("uExposure", GetEffectiveExposure());
  program->SetFloat("uSaturation", scale ? mSaturation : 1.0f);
  program->SetFloat("uContrast", scale ? mContrast : 1.0f);
  // Unlike the fog colour, the tint is only scaled from 0..255 to 0..1 and not made linear,
  // because grading follows the sRGB encoding.
  program->SetVec3("uTint", Vec3{mTint.r / 255.0f, mTint.g / 255.0f, mTint.b / 255.0f});
  renderer->DrawFullscreen();
}

// The exposure counts in both modes, the brightness only in Scale mode. Exposure 1 with brightness
// 0.5 gives 1.5; a brightness of -1 gives 0, and anything lower is held at 0 so that the light
// never turns negative.
float ToneMapping::GetEffectiveExposure() const {
  const float brightness = mMode == ToneMapMode::Scale ? mBrightness : 0.0f;
  return std::max(0.0f, mExposure * (1.0f + brightness));
}

// This has the priority of ToneMapping and writes the same final target, so it is used in its
// place, not after it.
CopyPostProcess::CopyPostProcess() : RendererComponent("copy", kFinalPassPriority) {}

void CopyPostProcess::Render() {
  DeferredRenderer* renderer = GetRenderer();
  Technique* technique = renderer->GetTechnique("Copy");
  if (!technique || !technique->IsUsable()) return;
  renderer->BindFinalTarget();
  technique->GetPass(0).Begin();
  // The accumulation texture can be read directly, without CopyAccumulation, because the draw goes
  // to the final target.
  renderer->GetAccumulationTexture().Bind(0);
  renderer->DrawFullscreen();
}

}  // namespace eng
