/*
 * Issues OpenGL draws for models, full-target passes and caller-supplied geometry, each through a
 * technique pass. All three follow one order: check the inputs, begin the pass, set its uniforms
 * and textures, then draw. The drawer owns one vertex array without buffers for full-target draws,
 * and another with two buffers that DrawMesh refills on each call. Whatever target is bound stays
 * bound afterwards.
 */
#include "engine/render/view_draw.h"

#include "engine/math.h"
#include "engine/render/joint_buffer.h"
#include "engine/render/device.h"
#include "engine/render/gl_internal.h"
#include "engine/render/mesh.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "engine/render/shader.h"
#include "engine/render/technique.h"
#include "engine/render/texture.h"

namespace eng {

ViewDrawer::ViewDrawer() {
  if (!RenderDevice::IsAvailable()) return;
  GLuint vao = 0;
  glGenVertexArrays(1, &vao);
  mVertexArray = vao;
}

ViewDrawer::~ViewDrawer() {
  // The names can only be deleted while the device exists; without it the GL calls are skipped.
  if (!RenderDevice::IsAvailable()) return;
  if (mVertexArray) {
    GLuint vao = mVertexArray;
    glDeleteVertexArrays(1, &vao);
  }
  if (mMeshArray) {
    GLuint vao = mMeshArray;
    glDeleteVertexArrays(1, &vao);
  }
  // Both buffers are generated together, so the first one stands for the pair.
  if (mMeshBuffers[0]) {
    GLuint buffers[2] = {mMeshBuffers[0], mMeshBuffers[1]};
    glDeleteBuffers(2, buffers);
  }
}

int ViewDrawer::DrawEntity(ModelEntity& entity, const TechniquePass& pass, const Mat4& viewProjection) {
  Model* model = entity.GetModel();
  if (!RenderDevice::IsAvailable() || model == nullptr) return 0;
  // A skinned model's vertices lie in the file's space until its joints place them (the
  // skeleton's root turns the file's axes into the game's): it is drawn through its pose.
  const bool skinned = model->IsSkinned() && !entity.GetSkinningMatrices().empty();
  // The program must match the skinned flag given to Begin below, since the uniforms are set on
  // this one.
  const ShaderProgram* program = pass.GetProgram(skinned);
  if (program == nullptr || !program->IsBuilt()) return 0;
  int drawn = 0;
  pass.Begin(skinned);
  program->SetMat4("uViewProjection", viewProjection);
  program->SetMat4("uWorld", entity.GetWorldMatrix());
  // Without its joint matrices a skinned model can't be posed, so nothing is drawn and the count
  // is 0.
  if (skinned && !mJoints.Upload(*program, entity.GetSkinningMatrices())) return 0;
  for (int m = 0; m < static_cast<int>(model->GetMeshes().size()); ++m) {
    const MeshBuffer* buffer = entity.GetDrawBuffer(m);
    if (buffer == nullptr) continue;
    for (const SubMesh& sub : model->GetMeshes()[static_cast<std::size_t>(m)].subMeshes) {
      const auto& materials = model->GetMaterials();
      // A surface may carry a material index outside the list; it is then drawn in light grey.
      if (sub.material >= 0 && sub.material < static_cast<int>(materials.size())) {
        const float* c = materials[static_cast<std::size_t>(sub.material)].baseColor;
        program->SetVec4("uBaseColor", c[0], c[1], c[2], c[3]);
      } else {
        program->SetVec4("uBaseColor", 0.8f, 0.8f, 0.8f, 1.0f);
      }
      const Texture* texture = model->GetBaseColorTexture(sub.material);
      if (texture != nullptr) texture->Bind(0);
      // Set for every surface, because a uniform keeps its value: an untextured surface would
      // otherwise inherit the 1 of a textured one before it.
      program->SetInt("uUseTexture", texture != nullptr ? 1 : 0);
      buffer->Draw(sub.firstIndex, sub.indexCount);
      ++drawn;
    }
  }
  return drawn;
}

bool ViewDrawer::DrawQuad(const TechniquePass& pass, const Texture* source, const RenderTarget* target) {
  // The vertex array is 0 when the device was unavailable at construction.
  if (!mVertexArray || pass.GetProgram() == nullptr) return false;
  if (target != nullptr) {
    if (!target->IsCreated()) return false;
    target->Bind();
  }
  pass.Begin();
  if (source != nullptr) source->Bind(0);
  pass.GetProgram()->SetInt("uSource", 0);
  pass.GetProgram()->SetInt("uNoise", 1);
  glBindVertexArray(mVertexArray);
  // Three vertices and no vertex data: the pass's vertex shader has to place one triangle over the
  // whole target from the vertex index alone.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  return true;
}

bool ViewDrawer::DrawMesh(const TechniquePass& pass, const Mat4& viewProjection, const void* vertices, int vertexCount,
                          int stride, int uvOffset, const unsigned short* indices, int indexCount, bool strip,
                          const Texture* texture) {
  // A vertex needs 12 bytes of position and 8 of texture coordinate inside its stride. With stride
  // 20, uvOffset 12 just fits (12 + 8 = 20) and 16 is refused. The index values themselves are not
  // checked against vertexCount.
  if (!RenderDevice::IsAvailable() || vertices == nullptr || indices == nullptr || vertexCount <= 0 ||
      indexCount <= 0 || stride < 12 || uvOffset < 0 || uvOffset + 8 > stride)
    return false;
  const ShaderProgram* program = pass.GetProgram(false);
  if (program == nullptr) return false;
  // Made on the first draw and reused afterwards, so a drawer that never draws loose geometry
  // makes none.
  if (!mMeshArray) {
    GLuint vao = 0;
    GLuint buffers[2] = {0, 0};
    glGenVertexArrays(1, &vao);
    glGenBuffers(2, buffers);
    mMeshArray = vao;
    mMeshBuffers[0] = buffers[0];
    mMeshBuffers[1] = buffers[1];
  }
  pass.Begin(false);
  program->SetMat4("uViewProjection", viewProjection);
  program->SetMat4("uWorld", Mat4::Identity());
  program->SetVec4("uBaseColor", 1.0f, 1.0f, 1.0f, 1.0f);
  if (texture != nullptr) texture->Bind(0);
  program->SetInt("uTexture", 0);
  program->SetInt("uUseTexture", texture != nullptr ? 1 : 0);
  // Bound before the buffers, because the element buffer binding and the attribute layout are
  // recorded in the bound vertex array.
  glBindVertexArray(mMeshArray);
  glBindBuffer(GL_ARRAY_BUFFER, mMeshBuffers[0]);
  // The count is widened before the multiplication, so a large size doesn't overflow int. The data
  // is copied by the call, so the caller may reuse its memory at once.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount) * stride, vertices, GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mMeshBuffers[1]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount) * 2, indices, GL_STREAM_DRAW);
  glEnableVertexAttribArray(0);
  // The attribute takes its data from the array buffer bound at this moment, so that binding must
  // come first.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(static_cast<std::size_t>(uvOffset)));
  // The quads face the camera: one normal towards it does for the lighting of the pass.
  glDisableVertexAttribArray(1);
  // With its array disabled, the attribute reads this constant for each vertex. The constant is
  // not part of the vertex array, so it is set again for each draw.
  glVertexAttrib3f(1, 0.0f, 0.0f, 1.0f);
  glDrawElements(strip ? GL_TRIANGLE_STRIP : GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, nullptr);
  glBindVertexArray(0);
  return true;
}

}  // namespace eng
