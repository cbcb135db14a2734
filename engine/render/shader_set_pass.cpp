/*
 * Draws entities a second time with the techniques of their shader sets, into the accumulation
 * target. Render goes through the entities the reference collector holds as visible, then through
 * those queued by AddTransparent since the last Render, and hands them to DrawEntity, which draws
 * once per submesh, usable technique and pass. Attaching a pass registers it in gPass, which
 * GetShaderSetPass returns, and detaching withdraws it.
 */
#include "engine/render/shader_set_pass.h"

#include <algorithm>

#include "engine/camera.h"
#include "engine/color.h"
#include "engine/render/device.h"
#include "engine/render/gl_internal.h"
#include "engine/render/mesh.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "engine/render/shader.h"
#include "engine/render/shader_set.h"
#include "engine/render/technique.h"
#include "engine/render/visibility.h"

namespace eng {

namespace {

ShaderSetPass* gPass = nullptr;

// The colour is converted from sRGB first and scaled after, so the intensity multiplies linear
// light; alpha is dropped.
Vec3 LinearColor(const Color& c, float scale = 1.0f) {
  return Vec3{SrgbToLinear(c.r), SrgbToLinear(c.g), SrgbToLinear(c.b)} * scale;
}

}  // namespace

ShaderSetPass* GetShaderSetPass() { return gPass; }

ShaderSetPass::ShaderSetPass() : RendererComponent("shader sets", kPriority) {}

ShaderSetPass::~ShaderSetPass() {
  // Another pass may have been attached since and taken gPass over; its registration must stay.
  if (gPass == this) gPass = nullptr;
}

void ShaderSetPass::OnAttach() { gPass = this; }

void ShaderSetPass::OnDetach() {
  if (gPass == this) gPass = nullptr;
  mTransparent.clear();
}

// Queued entities are held as raw pointers until the next Render or detach, so they must live that
// long. A repeated entity is queued once, or it would be drawn twice.
void ShaderSetPass::AddTransparent(ModelEntity* entity) {
  if (entity == nullptr || !RenderDevice::IsAvailable()) return;
  if (std::find(mTransparent.begin(), mTransparent.end(), entity) == mTransparent.end()) mTransparent.push_back(entity);
}

void ShaderSetPass::Render() {
  mDrawn = 0;
  DeferredRenderer* renderer = GetRenderer();
  if (renderer != nullptr && RenderDevice::IsAvailable()) {
    renderer->BindAccumulationTarget();
    // The techniques draw the surfaces the G-buffer holds already: pulled a little towards the
    // camera, they pass the depth test where the surface shows, without stripes of depth fighting.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -4.0f);
    if (const VisibilityCollector* collector = renderer->GetReferenceCollector())
      for (ModelEntity* entity : collector->GetVisibleEntities()) DrawEntity(*entity);
    Frustum frustum;
    const bool hasFrustum = renderer->GetReferenceContext().GetViewFrustum(frustum);
    // The queued entities get their own frustum test here; without a frustum none of them is
    // culled.
    for (ModelEntity* entity : mTransparent)
      if (!hasFrustum || frustum.OverlapsBox(entity->GetWorldBoundingBox())) DrawEntity(*entity);
    // The offset is global OpenGL state and would shift later draws if it stayed on.
    glPolygonOffset(0.0f, 0.0f);
    glDisable(GL_POLYGON_OFFSET_FILL);
    DeferredRenderer::ResetState();
  }
  // Emptied even when nothing could be drawn, so no pointer is carried over into the next call.
  mTransparent.clear();
}

void ShaderSetPass::DrawEntity(ModelEntity& entity) {
  const ShaderSet* set = entity.GetShaderSet().get();
  Model* model = entity.GetModel();
  if (set == nullptr || model == nullptr) return;
  // A skinned model whose entity has no joint matrices counts as unskinned, and its techniques are
  // then asked for their unskinned program.
  const bool skinned = model->IsSkinned() && !entity.GetSkinningMatrices().empty();
  DeferredRenderer& renderer = *GetRenderer();
  const Vec3 sun = renderer.GetSunDirection();
  const Vec3 sunColor = LinearColor(renderer.GetSunColor(), renderer.GetSunIntensity());
  const Vec3 ambient = LinearColor(renderer.GetAmbientColor());
  for (int m = 0; m < static_cast<int>(model->GetMeshes().size()); ++m) {
    const MeshBuffer* buffer = entity.GetDrawBuffer(m);
    if (buffer == nullptr) continue;
    for (const SubMesh& sub : model->GetMeshes()[static_cast<std::size_t>(m)].subMeshes) {
      for (const Technique* technique : set->GetTechniques(sub.material)) {
        // A skinned model is drawn only by techniques that can skin it: others would draw it in
        // its bind pose, off the figure the G-buffer shows.
        if (technique == nullptr || !technique->IsUsable(skinned)) continue;
        // A negative material index means the submesh has none; it must not index the list, and
        // the grey base colour below stands in.
        const Material* material =
            sub.material >= 0 ? &model->GetMaterials()[static_cast<std::size_t>(sub.material)] : nullptr;
        const Texture* texture = model->GetBaseColorTexture(sub.material);
        for (int p = 0; p < technique->GetPassCount(); ++p) {
          const TechniquePass& pass = technique->GetPass(p);
          pass.Begin(skinned);
          const ShaderProgram* program = pass.GetProgram(skinned);
          program->SetMat4("uViewProjection", renderer.GetViewProjection());
          program->SetMat4("uWorld", entity.GetWorldMatrix());
          if (skinned) renderer.UploadJoints(*program, entity.GetSkinningMatrices());
          program->SetVec3("uCameraPosition", renderer.GetCameraPosition());
          program->SetVec3("uSunDirection", sun);
          program->SetVec3("uSunColor", sunColor);
          program->SetVec3("uAmbientColor", ambient);
          if (material != nullptr) {
            program->SetVec4("uBaseColor", material->baseColor[0], material->baseColor[1], material->baseColor[2],
                             material->baseColor[3]);
          } else {
            program->SetVec4("uBaseColor", 0.8f, 0.8f, 0.8f, 1.0f);
          }
          if (texture != nullptr) texture->Bind(0);
          // Unit 0 keeps its earlier binding when there is no texture, so this flag is what tells
          // the program whether the binding is meant for it.
          program->SetInt("uUseTexture", texture != nullptr ? 1 : 0);
          buffer->Draw(sub.firstIndex, sub.indexCount);
          // Counts draw calls, not entities: two submeshes with one technique of three passes add
          // 6.
          ++mDrawn;
        }
      }
    }
  }
}

}  // namespace eng
