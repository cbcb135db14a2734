#include "engine/render/postprocess.h"

#include <algorithm>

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

void DeferredLights::OnDetach() {
  if (DeferredRenderer* renderer = GetRenderer()) renderer->SetDynamicLights(false);
}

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
  program->SetVec3("uFogColor", Vec3{SrgbToLinear(fog.color.r), SrgbToLinear(fog.color.g), SrgbToLinear(fog.color.b)});
  program->SetVec2("uFogRange", fog.start, fog.end);
  renderer->DrawFullscreen();
}

ToneMapping::ToneMapping(ToneMapMode mode, float saturation, float contrast, float brightness, bool motionBlur)
    : RendererComponent("tone mapping", kFinalPassPriority),
      mMode(mode),
      mSaturation(saturation),
      mContrast(contrast),
      mBrightness(brightness),
      mMotionBlur(motionBlur) {}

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
  const bool scale = mMode == ToneMapMode::Scale;
  program->SetFloat("uExposure", GetEffectiveExposure());
  program->SetFloat("uSaturation", scale ? mSaturation : 1.0f);
  program->SetFloat("uContrast", scale ? mContrast : 1.0f);
  program->SetVec3("uTint", Vec3{mTint.r / 255.0f, mTint.g / 255.0f, mTint.b / 255.0f});
  renderer->DrawFullscreen();
}

float ToneMapping::GetEffectiveExposure() const {
  const float brightness = mMode == ToneMapMode::Scale ? mBrightness : 0.0f;
  return std::max(0.0f, mExposure * (1.0f + brightness));
}

CopyPostProcess::CopyPostProcess() : RendererComponent("copy", kFinalPassPriority) {}

void CopyPostProcess::Render() {
  DeferredRenderer* renderer = GetRenderer();
  Technique* technique = renderer->GetTechnique("Copy");
  if (!technique || !technique->IsUsable()) return;
  renderer->BindFinalTarget();
  technique->GetPass(0).Begin();
  renderer->GetAccumulationTexture().Bind(0);
  renderer->DrawFullscreen();
}

}  // namespace eng
