/*
 * Draws the queued haze meshes over the lit scene while they sample a copy of it. OnAttach picks
 * the copy texture, wraps it in a render target and makes the techniques. The particle host queues
 * meshes through AddMesh during the frame, and Render then copies, draws and empties the queue.
 */
#include "app/haze_effect.h"

#include <cmath>
#include <cstdio>

#include "app/deferred_particle_pass.h"
#include "app/renderer_setup.h"
#include "engine/overlay/texture_loader.h"
#include "engine/render/device.h"
#include "engine/render/files.h"
#include "engine/render/gl_internal.h"
#include "engine/render/mesh_object_pass.h"
#include "engine/render/mesh_objects.h"
#include "engine/render/shader.h"
#include "engine/render/technique.h"

HazeEffect::HazeEffect(DeferredParticlePass* particlePass)
    : eng::RendererComponent("haze", kPriority), mParticlePass(particlePass) {
  mMeshes.reserve(kMeshCapacity);
}

HazeEffect::~HazeEffect() = default;

// For 1920, 1080, 0.5 and 0.25 the text is
// "screenResolution=1920,1080;hazeFactorSpeed=0.500000,0.250000;".
std::string HazeEffect::TechniqueParams(int width, int height, float distort, float speed) {
  char text[128];
  std::snprintf(text, sizeof(text), "screenResolution=%d,%d;hazeFactorSpeed=%.6f,%.6f;", width, height,
                static_cast<double>(distort), static_cast<double>(speed));
  return text;
}

// The queue borrows its pointers, so a mesh must stay alive until Render or ClearMeshes empties
// the queue.
void HazeEffect::AddMesh(const eng::MeshBufferObject* mesh) {
  if (mesh != nullptr) mMeshes.push_back(mesh);
}

void HazeEffect::OnAttach() {
  eng::DeferredRenderer* renderer = GetRenderer();
  mWidth = renderer->GetReferenceContext().GetWidth() > 0 ? renderer->GetReferenceContext().GetWidth() : renderer->GetWidth();
  mHeight = renderer->GetReferenceContext().GetHeight() > 0 ? renderer->GetReferenceContext().GetHeight() : renderer->GetHeight();
  // The scene copy: the particle pass's accumulation texture, or one of our own of the
  // accumulation buffer's size and format.
  if (mParticlePass != nullptr) {
    mSceneCopy = &mParticlePass->GetAccumulationTexture();
  } else {
    mSceneCopy = &mOwnCopy;
    if (eng::RenderDevice::IsAvailable()) {
      eng::Texture& accumulation = renderer->GetAccumulationTexture();
      mOwnCopy.Create2D(accumulation.GetWidth(), accumulation.GetHeight(), accumulation.GetFormat());
    } else {
      // Headless the copy keeps its description only.
      mOwnCopy.Create2D(renderer->GetWidth(), renderer->GetHeight(), eng::TextureFormat::RGBA16F);
    }
  }
  if (eng::RenderDevice::IsAvailable()) {
    // When the copy is borrowed, these two settings also change the particle pass's own texture.
    mSceneCopy->SetFilter(eng::TextureFilter::Linear);
    mSceneCopy->SetWrap(eng::TextureWrap::Clamp);
    eng::Texture* colors[1] = {mSceneCopy};
    mCopyTarget.Create(colors, 1, nullptr);
  }
  mCopyTechnique = eng::Techniques().CreateTechnique("haze_copy_scene");
  RebuildTechnique();
}

void HazeEffect::OnDetach() {
  // The target goes before the texture it was built on. A borrowed copy is only forgotten here, as
  // its owner is the particle pass.
  mCopyTarget.Release();
  mHazeTechnique.reset();
  mCopyTechnique.reset();
  mHazeMap.reset();
  mOwnCopy.Release();
  mSceneCopy = nullptr;
}

void HazeEffect::RebuildTechnique() {
  eng::DeferredRenderer* renderer = GetRenderer();
  // Before attachment there is no renderer to size the technique from, so the call leaves
  // everything, the rebuild count included, as it was.
  if (renderer == nullptr) return;
  const eng::Texture& accumulation = renderer->GetAccumulationTexture();
  const int width = accumulation.IsCreated() ? accumulation.GetWidth() : renderer->GetWidth();
  const int height = accumulation.IsCreated() ? accumulation.GetHeight() : renderer->GetHeight();
  mParams = TechniqueParams(width, height, r_haze_distort.GetFloat(), r_haze_speed.GetFloat());
  mHazeTechnique = eng::Techniques().CreateTechnique("hazeparticle", mParams);
  // The map is kept across rebuilds; if both load attempts fail, the next rebuild tries again.
  if (!mHazeMap && eng::RenderDevice::IsAvailable()) {
    mHazeMap = eng::LoadTexture2D(kHazeMap);
    if (!mHazeMap) mHazeMap = eng::LoadTexture2D(eng::WithoutDevice(kHazeMap));
    if (mHazeMap) {
      mHazeMap->SetWrap(eng::TextureWrap::Repeat);
      mHazeMap->SetFilter(eng::TextureFilter::Linear);
    }
  }
  ++mRebuilds;
}

void HazeEffect::Render() {
  mDrawn = 0;
  // Without haze meshes the pass would copy the scene for nobody: the copy is read by the haze
  // draws alone (the particle pass that lends its texture has drawn before), and nothing tests
  // the stencil.
  if (mMeshes.empty() || !mHazeTechnique || !mHazeTechnique->IsUsable()) {
    mMeshes.clear();
    return;
  }
  eng::DeferredRenderer* renderer = GetRenderer();
  if (eng::RenderDevice::IsAvailable() && mCopyTarget.IsCreated()) {
    // The lit scene into the copy.
    if (mCopyTechnique && mCopyTechnique->IsUsable()) {
      // The copy must come first: the haze draws write to the accumulation buffer, and a texture
      // cannot be reliably sampled while it is being rendered to.
      mCopyTarget.Bind();
      mCopyTechnique->GetPass(0).Begin();
      renderer->GetAccumulationTexture().Bind(0);
      renderer->DrawFullscreen();
    }
    // Rebinding has to precede the clear, because glClear acts on the bound target, which is still
    // the copy.
    renderer->BindAccumulationTarget();
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    const eng::TechniquePass& pass = mHazeTechnique->GetPass(0);
    pass.Begin();
    // The wrap keeps the value small enough for a float to hold fine steps: a tick count of 7325.5
    // is passed as 125.5.
    pass.GetProgram()->SetFloat("uTime", static_cast<float>(std::fmod(renderer->GetApplication().GetTimer().GetTickCount(), 3600.0)));
    mSceneCopy->Bind(0);
    if (mHazeMap) mHazeMap->Bind(1);
    for (const eng::MeshBufferObject* mesh : mMeshes)
      if (eng::DrawMeshObjectWithPass(*mesh, pass, renderer->GetViewProjection())) ++mDrawn;
    eng::gl::CheckErrors("HazeEffect::Render");
  }
  // This also runs when the drawing was skipped for want of a device, so no borrowed pointer
  // outlives the call.
  mMeshes.clear();
}
