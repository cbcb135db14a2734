/*
 * Renders a frame in stages, each run by the loop of its own render context: sun shadow cascades,
 * then the G-buffer, then the light accumulation. Cascade 0 computes the splits and matrices the
 * other cascades use, and the G-buffer stage leaves the depth copy that the lighting samples, so
 * these stages must keep their order. Collectors decide which entities and lights a stage draws,
 * and techniques are looked up by name through a cache. Components add further contexts of their
 * own. Without a render device the visibility work and the render hooks still run, but nothing is
 * drawn.
 */
#include "engine/render/deferred_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/camera.h"
#include "engine/render/device.h"
#include "engine/render/gl_internal.h"
#include "engine/render/light.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "engine/render/occlusion.h"
#include "engine/render/report.h"
#include "engine/render/shader.h"
#include "engine/render/skeleton.h"
#include "engine/render/technique.h"
#include "engine/render/time_of_day.h"
#include "engine/render/visibility.h"

namespace eng {

namespace {

// A colour as given (sRGB) in linear light, times a scale.
Vec3 ColorToVec(const Color& c, float scale = 1.0f) {
  // The scale is applied after the conversion, because intensities multiply linear light, not
  // encoded values.
  return Vec3{SrgbToLinear(c.r), SrgbToLinear(c.g), SrgbToLinear(c.b)} * scale;
}

// How much of the sun reaches the ground: nothing once it stands at or below the horizon (its
// light travels upwards), all of it a few degrees above.
float SunAboveHorizon(const Vec3& direction) {
  // The direction is the way the light travels, so a sun overhead has a negative z. At z = -0.025
  // t is 0.5 and half the light arrives; from z = -0.05, about 3 degrees up, all of it does.
  const float t = std::clamp(-direction.z / 0.05f, 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// Maps a box in front of an eye looking down -z to clip space. With near 0 and far 100, z = 0
// becomes -1 and z = -100 becomes 1.
Mat4 OrthographicMatrix(float halfWidth, float halfHeight, float nearClip, float farClip) {
  const float depth = farClip - nearClip;
  return Mat4{{1.0f / halfWidth, 0, 0, 0,  //
               0, 1.0f / halfHeight, 0, 0,  //
               0, 0, -2.0f / depth, -(farClip + nearClip) / depth,  //
               0, 0, 0, 1}};
}

}  // namespace

// RenderSun appends this name to the sun technique's name, so a changed string here needs a
// technique of the same name.
const char* ShadowFilterName(ShadowFilter filter) {
  switch (filter) {
    case ShadowFilter::PCF4: return "PCF4";
    case ShadowFilter::PCF8: return "PCF8";
    case ShadowFilter::PCF16: return "PCF16";
    case ShadowFilter::PCSS16: return "PCSS16";
  }
  return "PCF4";
}

// ---- components --------------------------------------------------------------------------------

RendererComponent::RendererComponent(std::string name, float priority)
    : mName(std::move(name)), mHasContext(priority >= 0.0f), mContext(mName) {
  // A negative priority makes a component without a render context, so Loop::Render is not reached
  // through one.
  if (mHasContext) {
    mContext.SetPriority(priority);
    mContext.SetRenderLoop(&mLoop);
  }
}

RendererComponent::~RendererComponent() = default;

void RendererComponent::SetActive(bool active) {
  mActive = active;
  // The context is switched along with the flag, and Loop::Render checks the flag again before it
  // draws.
  mContext.SetEnabled(active);
}

void RendererComponent::Loop::Render(RenderContext&) {
  if (!mOwner.mActive || !mOwner.mRenderer || !RenderDevice::IsAvailable()) return;
  mOwner.Render();
  // Puts the GL state back after the component has drawn, so its blending, masks and bindings do
  // not leak into the next context.
  DeferredRenderer::ResetState();
}

// ---- the renderer's own loops -----------------------------------------------------------------

class DeferredRenderer::ShadowLoop final : public RenderLoop {
 public:
  // The loop keeps a reference to the renderer that owns it, and the one cascade it stands for.
  ShadowLoop(DeferredRenderer& renderer, int cascade) : mRenderer(renderer), mCascade(cascade) {}
  void Render(RenderContext&) override { mRenderer.RenderShadowCascade(mCascade); }

 private:
  DeferredRenderer& mRenderer;
  int mCascade;
};

class DeferredRenderer::GBufferLoop final : public RenderLoop {
 public:
  explicit GBufferLoop(DeferredRenderer& renderer) : mRenderer(renderer) {}
  void Render(RenderContext&) override { mRenderer.RenderGBuffer(); }

 private:
  DeferredRenderer& mRenderer;
};

class DeferredRenderer::AccumulationLoop final : public RenderLoop {
 public:
  explicit AccumulationLoop(DeferredRenderer& renderer) : mRenderer(renderer) {}
  void Render(RenderContext&) override { mRenderer.RenderAccumulation(); }

 private:
  DeferredRenderer& mRenderer;
};

// ---- set-up ------------------------------------------------------------------------------------

DeferredRenderer::DeferredRenderer(Application& app, RenderContext& target, Texture& colorTarget, Texture& depthTarget,
                                   bool hdr, CollectorFactory* factory, RenderWorld& world)
    : mApp(app),
      mWorld(world),
      mTarget(target),
      mColorTarget(colorTarget),
      mDepthTarget(depthTarget),
      mHdr(hdr),
      mWidth(std::max(1, colorTarget.GetWidth())),
      mHeight(std::max(1, colorTarget.GetHeight())) {
  mGBufferLoop = std::make_unique<GBufferLoop>(*this);
  mAccumulationLoop = std::make_unique<AccumulationLoop>(*this);
  mGBufferContext.SetPriority(kGBufferContextPriority);
  mGBufferContext.SetRenderLoop(mGBufferLoop.get());
  mAccumulationContext.SetPriority(kAccumulationContextPriority);
  mAccumulationContext.SetRenderLoop(mAccumulationLoop.get());
  GetContexts().Add(&mGBufferContext);
  GetContexts().Add(&mAccumulationContext);
  for (int i = 0; i < kShadowCascadeCount; ++i) {
    mShadowLoops.push_back(std::make_unique<ShadowLoop>(*this, i));
    RenderContext& context = mShadowContexts[static_cast<std::size_t>(i)];
    // The index spreads the cascades over consecutive priorities. Cascade 0 has to render first,
    // since it computes the data of them all.
    context.SetPriority(kShadowContextPriority + static_cast<float>(i));
    context.SetRenderLoop(mShadowLoops.back().get());
    context.SetEnabled(false);  // until a sun with shadows exists
    GetContexts().Add(&context);
  }
  // Without a factory the collectors stay null: the cascades count as empty, no entities or local
  // lights are drawn, and the sun pass still runs.
  if (factory) {
    mMainCollector = factory->CreateMainCollector();
    for (auto& collector : mShadowCollectors) collector = factory->CreateShadowCollector();
  }
  if (RenderDevice::IsAvailable()) CreateGpuResources();
}

// Components go first, the last added before the others, so that OnDetach still finds a complete
// renderer with its techniques and GPU objects.
DeferredRenderer::~DeferredRenderer() {
  while (!mComponents.empty()) RemoveComponent(mComponents.back().get());
  mTechniques.clear();
  mOcclusion.reset();
  if (RenderDevice::IsAvailable()) {
    GLuint vao = mEmptyVertexArray;
    if (vao) glDeleteVertexArrays(1, &vao);
    GLuint samplers[2] = {mShadowCompareSampler, mShadowDepthSampler};
    // Both samplers are generated in one call, so testing one handle answers for both.
    if (mShadowCompareSampler) glDeleteSamplers(2, samplers);
    mJoints.Release();
  }
}

void DeferredRenderer::CreateGpuResources() {
  // Albedo is stored sRGB-encoded: 8 bits keep the dark colours apart, sampling gives linear.
  mAlbedo.Create2D(mWidth, mHeight, TextureFormat::SRGBA8);
  mAlbedo.SetFilter(TextureFilter::Nearest);
  // Normals have negative parts and need more than 8 bits, hence the floating-point format.
  mNormal.Create2D(mWidth, mHeight, TextureFormat::RGBA16F);
  mNormal.SetFilter(TextureFilter::Nearest);
  // With HDR the light sum may go above 1; the 8-bit format cuts it off there.
  mAccumulation.Create2D(mWidth, mHeight, mHdr ? TextureFormat::RGBA16F : TextureFormat::RGBA8);
  mAccumulation.SetFilter(TextureFilter::Nearest);
  mDepthTarget.SetFilter(TextureFilter::Nearest);
  const std::uint8_t white[4] = {255, 255, 255, 255};
  // DrawEntities binds this where a mesh has no base colour texture, so the unit does not keep the
  // texture of the mesh before.
  mWhite.Create2D(1, 1, TextureFormat::RGBA8, white);
  Texture* gbuffer[2] = {&mAlbedo, &mNormal};
  mGBufferTarget.Create(gbuffer, 2, &mDepthTarget);
  Texture* accumulation[1] = {&mAccumulation};
  // Shares the depth target with the G-buffer, so passes drawn into the accumulation can test
  // against the opaque scene's depth.
  mAccumulationTarget.Create(accumulation, 1, &mDepthTarget);
  Texture* final[1] = {&mColorTarget};
  mFinalTarget.Create(final, 1, nullptr);
  // CopySceneDepth blits depth and stencil into this texture, and GL requires both sides to have
  // the same format, so the depth target passed in must be Depth24Stencil8 too.
  mSceneDepth.Create2D(mWidth, mHeight, TextureFormat::Depth24Stencil8);
  mSceneDepth.SetFilter(TextureFilter::Nearest);
  mSceneDepthTarget.Create(nullptr, 0, &mSceneDepth);

  // A core profile draws nothing without a bound vertex array, even when the shader reads no
  // attributes.
  GLuint vao = 0;
  glGenVertexArrays(1, &vao);
  mEmptyVertexArray = vao;
  // The shadow map is read in two ways at once: one sampler compares and filters the results, the
  // other returns the stored depth. Sampler objects override the texture's own settings, so one
  // texture can serve both.
  GLuint samplers[2] = {0, 0};
  glGenSamplers(2, samplers);
  mShadowCompareSampler = samplers[0];
  mShadowDepthSampler = samplers[1];
  for (GLuint sampler : samplers) {
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  glSamplerParameteri(mShadowCompareSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glSamplerParameteri(mShadowCompareSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(mShadowCompareSampler, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glSamplerParameteri(mShadowCompareSampler, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glSamplerParameteri(mShadowDepthSampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glSamplerParameteri(mShadowDepthSampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glSamplerParameteri(mShadowDepthSampler, GL_TEXTURE_COMPARE_MODE, GL_NONE);
  mOcclusion = std::make_unique<GpuOcclusionQueries>();
  gl::CheckErrors("DeferredRenderer::CreateGpuResources");
}

void DeferredRenderer::CreateShadowMap() {
  // Releases first and then decides whether to create, so the same call also frees the map when
  // shadows are turned off.
  for (RenderTarget& target : mShadowTargets) target.Release();
  mShadowMap.Release();
  if (!RenderDevice::IsAvailable() || !mSunShadows || mShadowSize <= 0) return;
  // A wish for 8192 on a device limited to 4096 gives 4096; the limit itself is taken as at least
  // 64.
  const int size = std::min(mShadowSize, std::max(RenderDevice::GetMaxTextureSize(), 64));
  mShadowMap.CreateArray(size, size, kShadowCascadeCount, TextureFormat::Depth24);
  for (int i = 0; i < kShadowCascadeCount; ++i)
    mShadowTargets[static_cast<std::size_t>(i)].Create(nullptr, 0, &mShadowMap, i);
}

RendererComponent* DeferredRenderer::AddComponent(std::unique_ptr<RendererComponent> component) {
  if (!component) return nullptr;
  RendererComponent* raw = component.get();
  // The renderer pointer and the context are in place before OnAttach, so the component can use
  // both there. The renderer owns the component, and the returned pointer is good until it is
  // removed.
  raw->mRenderer = this;
  mComponents.push_back(std::move(component));
  if (raw->HasContext()) GetContexts().Add(&raw->GetContext());
  raw->OnAttach();
  return raw;
}

bool DeferredRenderer::RemoveComponent(RendererComponent* component) {
  for (auto it = mComponents.begin(); it != mComponents.end(); ++it) {
    if (it->get() != component) continue;
    // OnDetach runs while the component still knows its renderer. Its context leaves the list
    // before the erase destroys it, or the list would keep a dangling pointer. After a true result
    // the caller's pointer is dead.
    component->OnDetach();
    if (component->HasContext()) GetContexts().Remove(&component->GetContext());
    component->mRenderer = nullptr;
    mComponents.erase(it);
    return true;
  }
  return false;
}

void DeferredRenderer::SetupSun(float intensity, float shadowRange, int shadowTextureSize, float shadowOffset) {
  // Read before mHasSun is set, so the first call counts as a size change and creates the map.
  const bool sizeChanged = !mHasSun || shadowTextureSize != mShadowSize;
  mHasSun = true;
  mSunSetupIntensity = intensity;
  mSunIntensity = intensity;
  mShadowRange = shadowRange;
  mShadowSize = shadowTextureSize;
  mShadowOffset = shadowOffset;
  // The second condition makes the map when shadows are on but none exists, for instance because
  // there was no device at the earlier call.
  if (sizeChanged || (mSunShadows && !mShadowMap.IsCreated())) CreateShadowMap();
  for (RenderContext& context : mShadowContexts) context.SetEnabled(mSunShadows);
}

void DeferredRenderer::SetSunShadows(bool on) {
  mSunShadows = on;
  for (RenderContext& context : mShadowContexts) context.SetEnabled(on && mHasSun);
  // With shadows off this releases the map and its memory; with them on it builds a new one.
  if (mHasSun) CreateShadowMap();
}

void DeferredRenderer::SetSunDirection(const Vec3& direction) {
  const Vec3 d = direction.Normalized();
  // A direction that does not normalise to a real length, such as zero or NaN, keeps the previous
  // one.
  if (d.LengthSquared() > 0.0f) mSunDirection = d;
}

void DeferredRenderer::UpdateSunFromTimeOfDay() {
  if (!mTimeOfDay) return;
  // Overwrites the sun direction, the colours and the world's depth fog at each call, so values
  // set by hand last only while there is no time of day.
  SetSunDirection(mTimeOfDay->GetSunDirection());
  mSunColor = mTimeOfDay->GetSunColor();
  mAmbientColor = mTimeOfDay->GetAmbientColor();
  mSkyColor = mTimeOfDay->GetSkyColor();
  LinearDepthFog& fog = mWorld.GetDepthFog();
  mTimeOfDay->EvaluateDepthFog(fog.color, fog.start, fog.end);
}

Technique* DeferredRenderer::GetTechnique(const std::string& name) {
  for (const CachedTechnique& cached : mTechniques)
    if (cached.name == name) return cached.technique.get();
  // A failure is cached too, so it is reported once.
  mTechniques.push_back(CachedTechnique{name, Techniques().CreateTechnique(name)});
  // May be null or unusable, so callers check before they draw. The technique is held by pointer,
  // so one fetched earlier stays valid when the cache grows.
  return mTechniques.back().technique.get();
}

void DeferredRenderer::ResetState() {
  if (!RenderDevice::IsAvailable()) return;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // Counts down so that unit 0 is the active one at the end. Samplers are unbound because one left
  // on a unit, like those RenderSun puts on 3 and 4, would override the settings of the next
  // texture there.
  for (int unit = 7; unit >= 0; --unit) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindSampler(static_cast<GLuint>(unit), 0);
  }
  glUseProgram(0);
}

void DeferredRenderer::BindAccumulationTarget() { mAccumulationTarget.Bind(); }

void DeferredRenderer::BindFinalTarget() { mFinalTarget.Bind(); }

Texture& DeferredRenderer::CopyAccumulation() {
  // Without a device or an accumulation target the caller gets the texture as it is, possibly not
  // created yet.
  if (!RenderDevice::IsAvailable() || !mAccumulationTarget.IsCreated()) return mAccumulationCopy;
  // The copy is made at first use, so frames that do not ask for it cost no memory.
  if (!mAccumulationCopyTarget.IsCreated()) {
    mAccumulationCopy.Create2D(mWidth, mHeight, mAccumulation.GetFormat());
    mAccumulationCopy.SetFilter(TextureFilter::Nearest);
    Texture* colors[1] = {&mAccumulationCopy};
    if (!mAccumulationCopyTarget.Create(colors, 1, nullptr)) return mAccumulationCopy;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, mAccumulationTarget.GetHandle());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mAccumulationCopyTarget.GetHandle());
  glBlitFramebuffer(0, 0, mWidth, mHeight, 0, 0, mWidth, mHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  // Leaves the default framebuffer bound, so a caller that goes on drawing must bind its target
  // again.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return mAccumulationCopy;
}

void DeferredRenderer::DrawFullscreen() const {
  if (!mEmptyVertexArray) return;
  glBindVertexArray(mEmptyVertexArray);
  // Three vertices without any buffer: the vertex shader has to place them by vertex number, as
  // one triangle over the screen.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
}

// ---- the frame ---------------------------------------------------------------------------------

void DeferredRenderer::UpdateViewMatrices() {
  mTarget.SetSize(mWidth, mHeight);
  const Camera* camera = mTarget.GetCamera();
  // Without a camera the view is the identity and the position is the origin, so the matrices stay
  // defined.
  const Mat4 view = camera ? camera->GetViewMatrix() : Mat4::Identity();
  mViewProjection = mTarget.GetProjectionMatrix() * view;
  // The sun and light passes get this inverse to go from a screen position and its depth back to
  // the world.
  mInverseViewProjection = Inverse(mViewProjection);
  mCameraPosition = camera ? camera->GetPosition() : Vec3{};
  // The renderer's contexts see what the target sees.
  for (RenderContext* context : {&mGBufferContext, &mAccumulationContext}) {
    // The main collector takes its view from the G-buffer context, so this copy must happen before
    // visibility is determined.
    context->SetCamera(mTarget.GetCamera());
    float fovX = 0.0f, fovY = 0.0f;
    mTarget.GetFieldOfView(fovX, fovY);
    context->SetFieldOfView(fovX, fovY);
    context->SetClipPlanes(mTarget.GetNearClip(), mTarget.GetFarClip());
    context->SetSize(mWidth, mHeight);
  }
}

// Cuts the view into depth slices and gives each a box along the sun's direction that holds a
// sphere around the slice. The results are used for culling casters, for drawing the maps and for
// reading them in RenderSun.
void DeferredRenderer::ComputeCascades() {
  const Camera* camera = mTarget.GetCamera();
  if (!camera) return;
  float fovX = 0.0f, fovY = 0.0f;
  mTarget.SetSize(mWidth, mHeight);
  mTarget.GetFinalFieldOfView(fovX, fovY);
  // The splits divide by the near distance, so it must stay above zero. The far end is the shadow
  // range or the far clip, whichever is nearer, but at least 1 beyond near.
  const float nearClip = std::max(mTarget.GetNearClip(), 0.01f);
  const float farClip = std::max(nearClip + 1.0f, std::min(mShadowRange, mTarget.GetFarClip()));
  const Vec3 forward = camera->GetRotation().Column(0);
  const Vec3 left = camera->GetRotation().Column(1);
  const Vec3 up = camera->GetRotation().Column(2);
  const float tx = std::tan(fovX * 0.5f * kDegToRad);
  const float ty = std::tan(fovY * 0.5f * kDegToRad);
  // Its first column runs along the sunlight; the other two span the plane of the shadow map.
  const Mat3 lightRotation = LookAtRotation(mSunDirection);
  // How far behind a cascade casters may stand: tall objects between the sun and the view.
  const float casterReach = std::max(3000.0f, mShadowRange);
  float previous = nearClip;
  for (int i = 0; i < kShadowCascadeCount; ++i) {
    // Split between logarithmic and even spacing.
    const float f = static_cast<float>(i + 1) / kShadowCascadeCount;
    // With near 1, far 1000 and f 0.5 the logarithmic split is 31.6 and the even one 500.5, which
    // mix to about 149. At f 1 both parts give the far end, so the last cascade reaches it.
    const float split = 0.75f * nearClip * std::pow(farClip / nearClip, f) + 0.25f * (nearClip + (farClip - nearClip) * f);
    ShadowCascade& cascade = mCascades[static_cast<std::size_t>(i)];
    cascade.splitNear = previous;
    cascade.splitFar = split;
    previous = split;
    // A sphere around the slice keeps the cascade's size steady while the camera turns.
    Vec3 corners[8];
    int n = 0;
    // The slice's near corners come first, then the far ones; tx and ty are its half width and
    // half height per unit of distance.
    for (float d : {cascade.splitNear, cascade.splitFar})
      for (float sy : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) corners[n++] = camera->GetPosition() + forward * d + left * (sy * d * tx) + up * (sz * d * ty);
    Vec3 center;
    for (const Vec3& c : corners) center += c;
    center = center / 8.0f;
    float radius = 0.0f;
    for (const Vec3& c : corners) radius = std::max(radius, (c - center).Length());
    // Rounding up hides small changes in the computed radius, which would otherwise alter the
    // texel size from frame to frame: 417.3 becomes 418.
    radius = std::ceil(radius);
    // Whole texels in the light's plane, so the shadows do not swim as the camera moves.
    const float texel = 2.0f * radius / static_cast<float>(std::max(mShadowSize, 1));
    // The transpose of a rotation is its inverse, so this gives the centre in the light's axes. x,
    // the depth along the light, needs no snapping because it does not shift the image.
    Vec3 local = lightRotation.Transposed() * center;
    // With radius 512 and map size 2048 a texel is 0.5 units, so 10.3 goes down to 10.0.
    local.y = std::floor(local.y / texel) * texel;
    local.z = std::floor(local.z / texel) * texel;
    center = lightRotation * local;
    cascade.center = center;
    cascade.radius = radius;
    // Pulls the eye back so that casters in front of the sphere fit in. With radius 500 and reach
    // 3000 the eye stands 3500 behind the centre, and the sphere lies between 3000 and the far
    // distance of 4000.
    const Vec3 eye = center - mSunDirection * (radius + casterReach);
    const float farDistance = 2.0f * radius + casterReach;
    cascade.depthRange = farDistance;
    const Mat4 worldToLight = RigidInverse(Mat4::FromRotationTranslation(lightRotation, eye));
    // Reads right to left: world to the light's axes, forward turned to the -z of the eye
    // convention, then the projection.
    cascade.worldToShadow = OrthographicMatrix(radius, radius, 0.0f, farDistance) * kCameraToEye * worldToLight;
    // The same box as the projection, so the casters collected are those that can fall into the
    // map.
    cascade.volume.SetOrthographic(eye, lightRotation, radius, radius, 0.0f, farDistance);
  }
}

void DeferredRenderer::RenderShadowCascade(int index) {
  if (!mHasSun || !mSunShadows) return;
  // Done once for all cascades. The splits depend on the camera, so the view is brought up to date
  // before them.
  if (index == 0) {
    UpdateViewMatrices();
    ComputeCascades();
  }
  const ShadowCascade& cascade = mCascades[static_cast<std::size_t>(index)];
  VisibilityCollector* collector = mShadowCollectors[static_cast<std::size_t>(index)].get();
  if (collector) {
    collector->SetFromContext(mShadowContexts[static_cast<std::size_t>(index)]);
    // The cascade's box is set after the context, just before the search, so that casters are
    // looked for in the light's box.
    collector->SetCullingVolume(cascade.volume);
    collector->PerformVisibilityDetermination();
    collector->PostProcess();
  }
  if (index == 0) {
    mStats.shadowCastersDrawn = 0;
    mStats.cascadesDrawn = 0;
  }
  // A cascade with nothing in it keeps its old map; the sun pass treats it as lit instead.
  const bool empty = !collector || collector->GetVisibleEntities().empty();
  // RenderSun passes this flag to the shader, which must not read the stale map of an empty
  // cascade.
  mCascadeEmpty[static_cast<std::size_t>(index)] = empty;
  if (empty) return;
  ++mStats.cascadesDrawn;
  if (!RenderDevice::IsAvailable() || !mShadowTargets[static_cast<std::size_t>(index)].IsCreated()) return;
  mShadowTargets[static_cast<std::size_t>(index)].Bind();
  // glClear obeys the depth mask, so writing has to be on before the clear.
  glDepthMask(GL_TRUE);
  glClearDepth(1.0);
  glClear(GL_DEPTH_BUFFER_BIT);
  // Pushes the stored depths slightly away from the light, more on steep slopes, so that lit
  // surfaces do not shadow themselves.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  // An entity that lies in two cascades is counted twice.
  if (collector) mStats.shadowCastersDrawn += DrawEntities(collector->GetVisibleEntities(), cascade.worldToShadow, true);
  ResetState();
}

void DeferredRenderer::DetermineMainVisibility() {
  // Repeated here because the shadow stage may be off, and needed first because it hands the
  // camera to the context the collector reads.
  UpdateViewMatrices();
  if (mMainCollector) {
    mMainCollector->SetFromContext(mGBufferContext);
    mMainCollector->PerformVisibilityDetermination();
    mMainCollector->PostProcess();
  }
}

void DeferredRenderer::RenderGBuffer() {
  DetermineMainVisibility();
  mStats.entitiesDrawn = 0;
  mStats.secondLightingPasses = 0;
  mStats.secondLightsDrawn = 0;
  // The hooks fire without a device as well, so game code that waits for them still runs.
  if (!RenderDevice::IsAvailable()) {
    mApp.TriggerRenderHook(kRenderHookOpaqueGeometry);
    mApp.TriggerRenderHook(kRenderHookDecals);
    return;
  }
  mGBufferTarget.Bind();
  // The clears below obey these masks, so a mask left off by an earlier pass would keep old
  // contents.
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClearDepth(1.0);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  // Albedo goes into its sRGB target encoded.
  glEnable(GL_FRAMEBUFFER_SRGB);
  if (mMainCollector) mStats.entitiesDrawn = DrawEntities(mMainCollector->GetVisibleEntities(), mViewProjection, false);
  glDisable(GL_FRAMEBUFFER_SRGB);
  // Queries and other opaque additions test against the finished depth.
  if (auto* queries = static_cast<GpuOcclusionQueries*>(mOcclusion.get())) {
    // Handed over before the hooks, so queries issued there use this frame's view. The unchecked
    // cast above relies on CreateGpuResources storing this very type.
    queries->SetViewProjection(mViewProjection);
    queries->SetTechnique(GetTechnique("OcclusionBox"));
  }
  mGBufferTarget.Bind();
  mApp.TriggerRenderHook(kRenderHookOpaqueGeometry);
  // A hook handler may leave another framebuffer bound, so the target is bound again before the
  // next hook.
  mGBufferTarget.Bind();
  mApp.TriggerRenderHook(kRenderHookDecals);
  // Copied after both hooks, so depth they wrote is part of what the lighting reads.
  CopySceneDepth();
  ResetState();
}

void DeferredRenderer::CopySceneDepth() {
  // Passes that read the depth sample this copy; the depth target stays bound for depth tests
  // (sampling a texture while it is attached to the drawing framebuffer is undefined).
  if (!mSceneDepthTarget.IsCreated() || !mGBufferTarget.IsCreated()) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, mGBufferTarget.GetHandle());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mSceneDepthTarget.GetHandle());
  // GL allows depth and stencil blits with nearest filtering only.
  glBlitFramebuffer(0, 0, mWidth, mHeight, 0, 0, mWidth, mHeight, GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT,
                    GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void DeferredRenderer::UploadJoints(const ShaderProgram& program, const std::vector<Mat4>& joints) {
  mJoints.Upload(program, joints);
}

int DeferredRenderer::DrawEntities(const std::vector<ModelEntity*>& entities, const Mat4& viewProjection, bool shadowPass,
                                   const char* rigidName, const char* skinnedName) {
  // Names left null fall back to the techniques of the pass: depth only for shadows, the G-buffer
  // otherwise.
  Technique* rigid = GetTechnique(rigidName ? rigidName : shadowPass ? "ShadowDepth" : "GBuffer");
  Technique* skinned = GetTechnique(skinnedName ? skinnedName : shadowPass ? "ShadowDepthSkinned" : "GBufferSkinned");
  int drawn = 0;
  const Technique* current = nullptr;
  for (ModelEntity* entity : entities) {
    Model* model = entity->GetModel();
    if (!model) continue;
    // A skinned model whose entity has no joint matrices yet is drawn with the rigid technique.
    const bool isSkinned = model->IsSkinned() && !entity->GetSkinningMatrices().empty();
    Technique* technique = isSkinned ? skinned : rigid;
    if (!technique || !technique->IsUsable()) continue;
    const TechniquePass& pass = technique->GetPass(0);
    const ShaderProgram* program = pass.GetProgram();
    // Uniforms belong to a program, so the view matrix is set again after each switch. Entities of
    // one kind in a row need a single Begin.
    if (technique != current) {
      pass.Begin();
      program->SetMat4("uViewProjection", viewProjection);
      current = technique;
    }
    // Both sides cast shadows, so open or thin meshes do not let light through.
    if (shadowPass) glDisable(GL_CULL_FACE);
    program->SetMat4("uWorld", entity->GetWorldMatrix());
    if (isSkinned) {
      const std::vector<Mat4>& joints = entity->GetSkinningMatrices();
      UploadJoints(*program, joints);
    }
    bool any = false;
    for (int m = 0; m < static_cast<int>(model->GetMeshes().size()); ++m) {
      // The buffer comes from the entity but the index ranges come from the model, so both must
      // share one index layout. A mesh without a buffer is skipped.
      const MeshBuffer* buffer = entity->GetDrawBuffer(m);
      if (!buffer) continue;
      for (const SubMesh& sub : model->GetMeshes()[static_cast<std::size_t>(m)].subMeshes) {
        if (!shadowPass) {
          // A negative index means no material; the defaults below then apply.
          const Material* material = sub.material >= 0 ? &model->GetMaterials()[static_cast<std::size_t>(sub.material)] : nullptr;
          const Texture* texture = model->GetBaseColorTexture(sub.material);
          (texture ? *texture : mWhite).Bind(0);
          if (material) {
            program->SetVec4("uBaseColor", material->baseColor[0], material->baseColor[1], material->baseColor[2],
                             material->baseColor[3]);
            program->SetFloat("uSpecular", material->EffectiveSpecular());
            program->SetFloat("uGloss", material->EffectiveGloss());
            program->SetFloat("uAlphaThreshold", material->EffectiveAlphaThreshold());
            // Set in both directions, because the state would otherwise carry over from the
            // submesh before.
            if (material->doubleSided) glDisable(GL_CULL_FACE); else glEnable(GL_CULL_FACE);
          } else {
            // Uniforms keep their last values, so a mesh without a material must set its own or it
            // would take the previous one's look.
            program->SetVec4("uBaseColor", 0.8f, 0.8f, 0.8f, 1.0f);
            program->SetFloat("uSpecular", 0.2f);
            program->SetFloat("uGloss", 0.3f);
            program->SetFloat("uAlphaThreshold", 0.5f);
            glEnable(GL_CULL_FACE);
          }
        }
        buffer->Draw(sub.firstIndex, sub.indexCount);
        any = true;
      }
    }
    // Counts entities, not draw calls: one with three submeshes adds 1, and one with no buffer
    // adds nothing.
    if (any) ++drawn;
  }
  return drawn;
}

void DeferredRenderer::RenderAccumulation() {
  mStats.lightsDrawn = 0;
  if (!RenderDevice::IsAvailable()) return;
  mAccumulationTarget.Bind();
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  // Clears colour alone; the attached depth is the G-buffer's and later passes still need it.
  glClear(GL_COLOR_BUFFER_BIT);
  // Runs even when no sun is set up, because this pass also carries the ambient and sky light.
  RenderSun();
  if (mDynamicLights) RenderLights();
  ResetState();
}

void DeferredRenderer::RenderSun() {
  const float above = SunAboveHorizon(mSunDirection);
  // With the sun at or below the horizon the plain technique is used, which saves the shadow
  // lookups.
  const bool shadows = mHasSun && mSunShadows && mShadowMap.GetHandle() != 0 && above > 0.0f;
  std::string name = "DeferredSun";
  // Gives names such as DeferredSun_PCF8, so each filter is a technique of its own.
  if (shadows) name += std::string("_") + ShadowFilterName(mShadowFilter);
  Technique* technique = GetTechnique(name);
  if (!technique || !technique->IsUsable()) return;
  const TechniquePass& pass = technique->GetPass(0);
  pass.Begin();
  const ShaderProgram* program = pass.GetProgram();
  mAlbedo.Bind(0);
  mNormal.Bind(1);
  // Samples the copy, since the real depth target is attached to the framebuffer being drawn.
  mSceneDepth.Bind(2);
  program->SetMat4("uInverseViewProjection", mInverseViewProjection);
  program->SetVec3("uCameraPosition", mCameraPosition);
  const Camera* camera = mTarget.GetCamera();
  program->SetVec3("uCameraForward", camera ? camera->GetDirection() : Vec3{1, 0, 0});
  program->SetVec3("uSunDirection", mSunDirection);
  // Without a sun its light is black. With one, intensity 3 at half visibility scales the colour
  // by 1.5.
  program->SetVec3("uSunColor", mHasSun ? ColorToVec(mSunColor, mSunIntensity * above) : Vec3{});
  program->SetVec3("uAmbientColor", ColorToVec(mAmbientColor));
  program->SetVec3("uSkyColor", ColorToVec(mSkyColor));
  if (shadows) {
    // The same texture sits on two units so that each can have its own sampler, one comparing and
    // one reading plain depth.
    mShadowMap.Bind(3);
    glBindSampler(3, mShadowCompareSampler);
    mShadowMap.Bind(4);
    glBindSampler(4, mShadowDepthSampler);
    program->SetInt("uShadowMap", 3);
    program->SetInt("uShadowDepth", 4);
    Mat4 matrices[kShadowCascadeCount];
    float splits[kShadowCascadeCount], biases[kShadowCascadeCount], scales[kShadowCascadeCount],
        ranges[kShadowCascadeCount], empty[kShadowCascadeCount];
    // Example: an offset of 4 over a depth range of 4000 is a bias of 0.001, and a radius of 512
    // on a map 2048 wide gives 0.5 units per texel.
    for (int i = 0; i < kShadowCascadeCount; ++i) {
      const ShadowCascade& cascade = mCascades[static_cast<std::size_t>(i)];
      matrices[i] = cascade.worldToShadow;
      // The far ends are enough, because each cascade begins where the one before it stops.
      splits[i] = cascade.splitFar;
      // The offset in the cascade's depth units (0..1 over its depth range).
      biases[i] = mShadowOffset / std::max(cascade.depthRange, 1.0f);
      // World units per texel, for filters measured in world units.
      scales[i] = 2.0f * cascade.radius / static_cast<float>(std::max(mShadowMap.GetWidth(), 1));
      ranges[i] = cascade.depthRange;
      empty[i] = mCascadeEmpty[static_cast<std::size_t>(i)] ? 1.0f : 0.0f;
    }
    program->SetMat4Array("uShadowMatrices", matrices, kShadowCascadeCount);
    program->SetFloats("uCascadeSplits", splits, kShadowCascadeCount);
    program->SetFloats("uShadowBias", biases, kShadowCascadeCount);
    program->SetFloats("uTexelWorldSize", scales, kShadowCascadeCount);
    program->SetFloats("uCascadeDepthRange", ranges, kShadowCascadeCount);
    program->SetFloats("uCascadeEmpty", empty, kShadowCascadeCount);
    program->SetFloat("uShadowTexel", 1.0f / static_cast<float>(std::max(mShadowMap.GetWidth(), 1)));
    program->SetFloat("uSampleRadius", mShadowSampleRadius);
    program->SetFloat("uSunSize", mSunSize);
  }
  DrawFullscreen();
}

bool DeferredRenderer::CullLightToScissor(const Light& light, int rect[4]) const {
  // The light's box on the screen; a box reaching behind the camera covers the whole screen.
  const Vec3 p = light.GetPosition();
  const float r = light.GetRadius();
  // Starts inside out, so the first corner sets both ends.
  float minX = 1.0f, minY = 1.0f, maxX = -1.0f, maxY = -1.0f;
  for (int corner = 0; corner < 8; ++corner) {
    const Vec4 world{p.x + ((corner & 1) ? r : -r), p.y + ((corner & 2) ? r : -r), p.z + ((corner & 4) ? r : -r), 1.0f};
    const Vec4 clip = mViewProjection * world;
    // At or behind the camera plane the division by w would blow up or mirror the point, so the
    // bounds could not be trusted.
    if (clip.w <= 0.001f) {
      rect[0] = rect[1] = 0;
      rect[2] = mWidth;
      rect[3] = mHeight;
      return true;
    }
    const float x = clip.x / clip.w, y = clip.y / clip.w;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  minX = std::max(minX, -1.0f);
  minY = std::max(minY, -1.0f);
  maxX = std::min(maxX, 1.0f);
  maxY = std::min(maxY, 1.0f);
  // Catches boxes off the screen: one from 1.2 to 1.5 has its right end clamped to 1, and 1.2 >= 1
  // rejects it.
  if (minX >= maxX || minY >= maxY) return false;
  // Rounds outwards to whole pixels, so edge pixels are kept. On a width of 1001, -0.25 to 0.5
  // becomes 375 to 751, a rectangle 376 wide.
  rect[0] = static_cast<int>(std::floor((minX * 0.5f + 0.5f) * static_cast<float>(mWidth)));
  rect[1] = static_cast<int>(std::floor((minY * 0.5f + 0.5f) * static_cast<float>(mHeight)));
  rect[2] = static_cast<int>(std::ceil((maxX * 0.5f + 0.5f) * static_cast<float>(mWidth))) - rect[0];
  rect[3] = static_cast<int>(std::ceil((maxY * 0.5f + 0.5f) * static_cast<float>(mHeight))) - rect[1];
  return rect[2] > 0 && rect[3] > 0;
}

void DeferredRenderer::RenderLights() {
  if (!mMainCollector) return;
  for (Light* light : mMainCollector->GetVisibleLights()) {
    if (mIgnoreStaticLights && light->IsStatic()) continue;
    // Lights that DrawLight turns down, for example off the screen, are not counted.
    if (DrawLight(*light, mAlbedo, mNormal, mSceneDepth)) ++mStats.lightsDrawn;
  }
}

// The buffers are parameters, so another set can be lit too, but it must show the same view
// because the matrices and the scissor come from the renderer.
bool DeferredRenderer::DrawLight(const Light& light, Texture& albedo, Texture& normal, Texture& depth) {
  const bool directional = light.GetType() == LightType::Directional;
  // A directional light has no use for a radius, so only the other types need one; without
  // intensity nothing would be added.
  if ((!directional && light.GetRadius() <= 0.0f) || light.GetIntensity() <= 0.0f) return false;
  // Directional lights cover the whole screen.
  int rect[4] = {0, 0, mWidth, mHeight};
  if (!directional && !CullLightToScissor(light, rect)) return false;
  const char* name = directional                          ? "DeferredDirectionalLight"
                     : light.GetType() == LightType::Spot ? "DeferredSpotLight"
                                                          : "DeferredPointLight";
  Technique* technique = GetTechnique(name);
  if (!technique || !technique->IsUsable()) return false;
  const TechniquePass& pass = technique->GetPass(0);
  pass.Begin();
  const ShaderProgram* program = pass.GetProgram();
  albedo.Bind(0);
  normal.Bind(1);
  depth.Bind(2);
  program->SetMat4("uInverseViewProjection", mInverseViewProjection);
  program->SetVec3("uCameraPosition", mCameraPosition);
  program->SetVec3("uLightPosition", light.GetPosition());
  program->SetFloat("uLightRadius", light.GetRadius());
  program->SetFloat("uQuadraticFalloff", light.GetFalloff() == LightFalloff::Quadratic ? 1.0f : 0.0f);
  program->SetVec3("uLightColor", ColorToVec(light.GetColor(), light.GetIntensity()));
  program->SetVec3("uLightDirection", light.GetDirection());
  // The cone angle is the full opening in degrees, so 60 gives the cosine of 30, about 0.866. The
  // clamp keeps the half angle below 90 and the cosine above zero.
  program->SetFloat("uConeCos", std::cos(std::clamp(light.GetConeAngle(), 1.0f, 179.0f) * 0.5f * kDegToRad));
  glEnable(GL_SCISSOR_TEST);
  glScissor(rect[0], rect[1], rect[2], rect[3]);
  DrawFullscreen();
  // Turned off at once, because a scissor left on would also cut later clears and draws.
  glDisable(GL_SCISSOR_TEST);
  return true;
}

int DeferredRenderer::DrawEntitiesWith(const std::vector<ModelEntity*>& entities, const char* rigid,
                                       const char* skinned) {
  // Draws into the framebuffer that is bound, with the view of the last UpdateViewMatrices, and
  // leaves the GL state as the draws set it. A null name picks the G-buffer technique.
  return DrawEntities(entities, mViewProjection, false, rigid, skinned);
}

}  // namespace eng
