/*
 * Draws the entities, meshes and particles handed in for a frame into a second G-buffer, lights
 * them on their own and blends the result into the renderer's accumulation. Render does the
 * filling and lighting; Blend runs later through a render context registered in OnAttach and
 * composites only if Render got to its end in that frame. The three lists and mDrawnThisFrame link
 * the two steps. Blend empties the lists, so surfaces have to be added anew for each frame, before
 * Render.
 */
#include "app/deferred_particle_pass.h"

#include <cstdio>

#include "engine/render/device.h"
#include "engine/render/gl_internal.h"
#include "engine/render/light.h"
#include "engine/render/mesh_object_pass.h"
#include "engine/render/mesh_objects.h"
#include "engine/render/shader.h"
#include "engine/render/technique.h"
#include "engine/render/visibility.h"

namespace {

// A radius or intensity at or below this counts as no light at all.
constexpr float kLightCutoff = 0.0001f;

}  // namespace

// The pass enters the frame at two priorities: the component itself fills and lights, while
// mBlendContext calls Blend through mBlendLoop.
DeferredParticlePass::DeferredParticlePass() : eng::RendererComponent("deferred particles", kFillPriority) {
  mEntities.reserve(kEntityCapacity);
  mMeshes.reserve(kMeshCapacity);
  mBlendContext.SetPriority(kBlendPriority);
  mBlendContext.SetRenderLoop(&mBlendLoop);
}

DeferredParticlePass::~DeferredParticlePass() = default;

// Builds the parameter text for the pass's target size: 640 by 360 gives
// "gScreenResolution=640,360;".
std::string DeferredParticlePass::ScreenResolutionParams(int width, int height) {
  char text[128];
  std::snprintf(text, sizeof(text), "gScreenResolution=%d,%d;", width, height);
  return text;
}

// The lists hold bare pointers without ownership, so whatever is added must stay alive until Clear
// runs, normally at the end of Blend.
void DeferredParticlePass::AddEntity(eng::ModelEntity* entity) {
  if (entity != nullptr) mEntities.push_back(entity);
}

void DeferredParticlePass::AddMesh(const eng::MeshBufferObject* mesh) {
  if (mesh != nullptr) mMeshes.push_back(mesh);
}

void DeferredParticlePass::AddParticleMesh(const eng::MeshBufferObject* mesh) {
  if (mesh != nullptr) mParticles.push_back(mesh);
}

// A directional light reaches everything and passes without the visibility flag. Other types need
// it, so a lamp of radius 5 and intensity 1 that is enabled and not static still fails when not
// visible.
bool DeferredParticlePass::ShouldRelight(const eng::Light* light, bool visible) {
  if (light == nullptr || !light->IsEnabled() || light->IsStatic()) return false;
  if (light->GetRadius() <= kLightCutoff || light->GetIntensity() <= kLightCutoff) return false;
  return light->GetType() == eng::LightType::Directional || visible;
}

void DeferredParticlePass::OnAttach() {
  eng::DeferredRenderer* renderer = GetRenderer();
  const eng::RenderContext& reference = renderer->GetReferenceContext();
  const int referenceWidth = reference.GetWidth() > 0 ? reference.GetWidth() : renderer->GetWidth();
  const int referenceHeight = reference.GetHeight() > 0 ? reference.GetHeight() : renderer->GetHeight();
  // The cast drops the fraction: a reference width of 1281 with a downscale of 2 gives 640.
  mWidth = static_cast<int>(static_cast<float>(referenceWidth) / mDownscale);
  mHeight = static_cast<int>(static_cast<float>(referenceHeight) / mDownscale);
  mGatherParams = ScreenResolutionParams(mWidth, mHeight);
  renderer->GetContexts().Add(&mBlendContext);
  if (!eng::RenderDevice::IsAvailable()) {
    // Headless the targets keep their descriptions only.
    mAccumulation.Create2D(mWidth, mHeight, eng::TextureFormat::RGBA16F);
    return;
  }
  const eng::TextureFormat format = renderer->GetAccumulationTexture().GetFormat();
  mAccumulation.Create2D(mWidth, mHeight, format);
  mDiffuse.Create2D(mWidth, mHeight, eng::TextureFormat::SRGBA8);
  mNormal.Create2D(mWidth, mHeight, eng::TextureFormat::RGBA16F);
  // The depth is a depth texture (a copy of the scene's depth with the pass's surfaces in it):
  // a 16-bit float colour channel cannot hold depth finely enough to find positions again.
  mDepth.Create2D(mWidth, mHeight, eng::TextureFormat::Depth24Stencil8);
  for (eng::Texture* texture : {&mAccumulation, &mDiffuse, &mNormal, &mDepth}) texture->SetFilter(eng::TextureFilter::Nearest);
  eng::Texture* fill[2] = {&mDiffuse, &mNormal};
  // Attaches the scene's own depth target instead of a private one, which is what lets the scene
  // hide the pass's surfaces. mDepth is a separate copy because the lights sample it as a texture.
  mFillTarget.Create(fill, 2, &renderer->GetDepthTarget());
  mDepthTarget.Create(nullptr, 0, &mDepth);
  eng::Texture* light[1] = {&mAccumulation};
  mLightTarget.Create(light, 1, nullptr);
}

void DeferredParticlePass::OnDetach() {
  // The renderer holds a pointer to this member, so it has to be taken out before the pass can go
  // away.
  if (eng::DeferredRenderer* renderer = GetRenderer()) renderer->GetContexts().Remove(&mBlendContext);
  mFillTarget.Release();
  mLightTarget.Release();
  mDepthTarget.Release();
  for (eng::Texture* texture : {&mAccumulation, &mDiffuse, &mNormal, &mDepth}) texture->Release();
  Clear();
}

void DeferredParticlePass::Clear() {
  mEntities.clear();
  mMeshes.clear();
  mParticles.clear();
}

// Runs after the meshes, into the same fill target and with GL_FRAMEBUFFER_SRGB still on, so
// OpenGL blends the sRGB diffuse colours in linear space. A particle without a created picture is
// skipped.
void DeferredParticlePass::FillParticles() {
  eng::DeferredRenderer* renderer = GetRenderer();
  eng::Technique* technique = renderer->GetTechnique("gbuffer2_fill_particle");
  if (mParticles.empty() || technique == nullptr || !technique->IsUsable()) return;
  const eng::TechniquePass& pass = technique->GetPass(0);
  pass.Begin();
  // The quads add their colour (premultiplied by their opacity) and their facing: overlapping
  // particles sum up as they would over the scene, and the blend adds the lit sum.
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Colour 0.8 at opacity 0.5 arrives as 0.4, and two such quads sum to 0.8. Addition gives the
  // same result in any order, so the particles need no sorting.
  glBlendFunc(GL_ONE, GL_ONE);
  for (const eng::MeshBufferObject* mesh : mParticles) {
    const std::shared_ptr<eng::Texture> picture = mesh->GetMesh()->GetChannelTexture(0);
    if (!picture || !picture->IsCreated()) continue;
    picture->Bind(0);
    eng::DrawMeshObjectWithPass(*mesh, pass, renderer->GetViewProjection());
  }
  glDisable(GL_BLEND);
}

void DeferredParticlePass::Render() {
  // Reset before the early returns, so that a frame that stops there leaves Blend nothing to
  // composite.
  mDrawnThisFrame = false;
  mRelit = 0;
  eng::DeferredRenderer* renderer = GetRenderer();
  if (renderer == nullptr || !eng::RenderDevice::IsAvailable() || !mFillTarget.IsCreated()) {
    Clear();
    return;
  }
  // Nothing handed in: no G-buffer to clear, no depth to copy, no light to draw, nothing to blend.
  if (IsEmpty()) return;
  // The second G-buffer starts empty: no surface, the far depth.
  mFillTarget.Bind();
  eng::Technique* clear = renderer->GetTechnique("gbuffer2_particle_clear");
  if (clear && clear->IsUsable()) {
    clear->GetPass(0).Begin();
    renderer->GetAccumulationTexture().Bind(0);
    renderer->DrawFullscreen();
  }
  // The collected surfaces, tested against the scene's depth.
  glEnable(GL_FRAMEBUFFER_SRGB);
  if (!mEntities.empty()) renderer->DrawEntitiesWith(mEntities, "gbuffer2_fill", "gbuffer2_fillSkinned");
  eng::Technique* meshes = renderer->GetTechnique("gbuffer2_fill_mesh");
  if (!mMeshes.empty() && meshes && meshes->IsUsable()) {
    const eng::TechniquePass& pass = meshes->GetPass(0);
    pass.Begin();
    // The meshes of render order 128 first, then those of 0x10000.
    for (const int filter : {kMeshOrderFirst, kMeshOrderSecond}) {
      for (const eng::MeshBufferObject* mesh : mMeshes) {
        // The order is tested as a bit mask: a mesh with neither bit is not drawn, and one with
        // both is drawn in both rounds.
        if ((mesh->GetOrder() & filter) == 0) continue;
        const std::shared_ptr<eng::Texture> picture = mesh->GetMesh()->GetChannelTexture(0);
        if (picture && picture->IsCreated()) picture->Bind(0);
        eng::DrawMeshObjectWithPass(*mesh, pass, renderer->GetViewProjection());
      }
    }
  }
  FillParticles();
  glDisable(GL_FRAMEBUFFER_SRGB);
  // The depth with the pass's surfaces, for the lights to find their positions.
  if (mDepthTarget.IsCreated() && mWidth == renderer->GetWidth() && mHeight == renderer->GetHeight()) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mFillTarget.GetHandle());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mDepthTarget.GetHandle());
    // A one-to-one copy. OpenGL allows depth and stencil blits only with nearest filtering and
    // between matching depth formats, so mDepth's format is tied to that of the scene's depth
    // target.
    glBlitFramebuffer(0, 0, mWidth, mHeight, 0, 0, mWidth, mHeight, GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, GL_NEAREST);
  }
  eng::DeferredRenderer::ResetState();

  // Lit by the scene's dynamic lights into the pass's own accumulation.
  mLightTarget.Bind();
  // Starts from black, so no light of an earlier frame stays in the accumulation.
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  mRelit = RelightVisibleLights();
  renderer->CountSecondLightingPass(mRelit);
  mDrawnThisFrame = true;
  eng::gl::CheckErrors("DeferredParticlePass::Render");
}

// Returns how many lights were really drawn, which Render reports to the renderer. Without a
// reference collector no light counts as visible, which leaves just the directional ones.
int DeferredParticlePass::RelightVisibleLights() {
  eng::DeferredRenderer* renderer = GetRenderer();
  if (renderer == nullptr) return 0;
  const eng::VisibilityCollector* collector = renderer->GetReferenceCollector();
  const eng::ElementTable<eng::Light>& lights = renderer->GetWorld().GetLights();
  int drawn = 0;
  for (int i = 0; i < lights.GetCount(); ++i) {
    const eng::Light* light = lights.Get(i);
    const bool visible = light != nullptr && collector != nullptr && collector->IsLightVisible(*light);
    if (!ShouldRelight(light, visible)) continue;
    if (eng::RenderDevice::IsAvailable() && renderer->DrawLight(*light, mDiffuse, mNormal, mDepth)) ++drawn;
  }
  return drawn;
}

void DeferredParticlePass::BlendLoop::Render(eng::RenderContext&) { mOwner.Blend(); }

void DeferredParticlePass::Blend() {
  eng::DeferredRenderer* renderer = GetRenderer();
  const bool drawn = mDrawnThisFrame && IsActive() && renderer != nullptr && eng::RenderDevice::IsAvailable();
  // The flag is used up here, so one Render is blended at most once even if the context runs
  // again.
  mDrawnThisFrame = false;
  if (drawn && !IsEmpty()) {
    // Surfaces replace the light behind them; particles alone add theirs (a frame with both
    // blends as the surfaces do).
    const bool surfaces = !mEntities.empty() || !mMeshes.empty();
    eng::Technique* blend = renderer->GetTechnique(surfaces ? "gbuffer2_blend" : "gbuffer2_blend_add");
    if (blend && blend->IsUsable()) {
      renderer->BindAccumulationTarget();
      const eng::TechniquePass& pass = blend->GetPass(0);
      pass.Begin();
      const eng::ShaderProgram* program = pass.GetProgram();
      // Texture units 0 to 3 are fixed by these calls; uNormals is pointed at unit 3 to match, so
      // the two must change together.
      mAccumulation.Bind(0);
      mDiffuse.Bind(1);
      mDepth.Bind(2);
      mNormal.Bind(3);
      program->SetInt("uNormals", 3);
      program->SetVec2("gScreenResolution", static_cast<float>(mWidth), static_cast<float>(mHeight));
      const eng::Color& ambient = renderer->GetAmbientColor();
      program->SetVec3("uAmbientColor", eng::Vec3{eng::SrgbToLinear(ambient.r), eng::SrgbToLinear(ambient.g),
                                                   eng::SrgbToLinear(ambient.b)});
      const eng::Color& sun = renderer->GetSunColor();
      // The sun colour is made linear before it is scaled by the intensity; without a sun a zero
      // vector is sent, which also overwrites the value of an earlier frame.
      program->SetVec3("uSunColor", renderer->HasSun() ? eng::Vec3{eng::SrgbToLinear(sun.r), eng::SrgbToLinear(sun.g),
                                                                   eng::SrgbToLinear(sun.b)} *
                                                             renderer->GetSunIntensity()
                                                       : eng::Vec3{});
      program->SetVec3("uSunDirection", renderer->GetSunDirection());
      renderer->DrawFullscreen();
      eng::DeferredRenderer::ResetState();
    }
  }
  // Runs even when nothing was blended, so that no pointer is carried over into the next frame.
  Clear();
}
