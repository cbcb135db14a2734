/*
 * Draws bounding boxes as GL occlusion queries and reads the answers back without stalling.
 * BeginBatch sets up the pass and the cube once, IssueBoxQuery then changes just two uniforms per
 * box, and EndBatch ends the bracket. A handle travels from IssueBoxQuery to PollResult and back
 * through ReleaseQuery into mFree, where the next box picks it up. The technique and the view
 * projection must be set before BeginBatch, which reads both.
 */
#include "engine/render/occlusion.h"

#include "engine/render/device.h"
#include "engine/render/gl_internal.h"
#include "engine/render/shader.h"
#include "engine/render/technique.h"

namespace eng {

GpuOcclusionQueries::GpuOcclusionQueries() {
  if (!RenderDevice::IsAvailable()) return;
  // The unit cube, scaled and moved onto each box by the shader.
  const float corners[8 * 3] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1};
  // Corner i has x in bit 0, y in bit 1 and z in bit 2, so index 5 is (1, 0, 1).
  const unsigned short faces[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                    2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
  GLuint vao = 0, buffers[2] = {0, 0};
  glGenVertexArrays(1, &vao);
  glGenBuffers(2, buffers);
  mVertexArray = vao;
  mVertexBuffer = buffers[0];
  mIndexBuffer = buffers[1];
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, mVertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
  // The bound vertex array records this binding, so BeginBatch needs to bind only the array.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(faces), faces, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
  glBindVertexArray(0);
  gl::CheckErrors("GpuOcclusionQueries");
}

GpuOcclusionQueries::~GpuOcclusionQueries() {
  if (!RenderDevice::IsAvailable()) return;
  for (unsigned handle : mFree) {
    GLuint q = handle;
    glDeleteQueries(1, &q);
  }
  GLuint buffers[2] = {mVertexBuffer, mIndexBuffer};
  if (mVertexBuffer) glDeleteBuffers(2, buffers);
  GLuint vao = mVertexArray;
  if (vao) glDeleteVertexArrays(1, &vao);
}

void GpuOcclusionQueries::BeginBatch() {
  // When this returns, mInBatch stays false: IssueBoxQuery answers 0 and EndBatch leaves the GL
  // state alone.
  if (!mVertexArray || !mTechnique || !mTechnique->IsUsable()) return;
  mInBatch = true;
  const TechniquePass& pass = mTechnique->GetPass(0);
  pass.Begin();
  pass.GetProgram()->SetMat4("uViewProjection", mViewProjection);
  glBindVertexArray(mVertexArray);
}

void GpuOcclusionQueries::EndBatch() {
  if (!mInBatch) return;
  mInBatch = false;
  glBindVertexArray(0);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
}

unsigned GpuOcclusionQueries::IssueBoxQuery(const BoundingBox& box) {
  if (!mInBatch) return 0;
  GLuint query = 0;
  if (!mFree.empty()) {
    query = mFree.back();
    mFree.pop_back();
  } else {
    glGenQueries(1, &query);
  }
  if (!query) return 0;
  const ShaderProgram* program = mTechnique->GetPass(0).GetProgram();
  program->SetVec3("uBoxMin", box.min);
  program->SetVec3("uBoxSize", box.max - box.min);
  glBeginQuery(GL_ANY_SAMPLES_PASSED, query);
  glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr);
  glEndQuery(GL_ANY_SAMPLES_PASSED);
  return query;
}

bool GpuOcclusionQueries::PollResult(unsigned handle, bool& anySamples) {
  if (!handle || !RenderDevice::IsAvailable()) return false;
  GLuint available = 0;
  glGetQueryObjectuiv(handle, GL_QUERY_RESULT_AVAILABLE, &available);
  // Asking for the result before it is available would block until the GPU caught up. anySamples
  // keeps its old value here.
  if (!available) return false;
  GLuint result = 0;
  glGetQueryObjectuiv(handle, GL_QUERY_RESULT, &result);
  anySamples = result > 0;
  return true;
}

void GpuOcclusionQueries::ReleaseQuery(unsigned handle) {
  // The GL object is kept for reuse, not deleted; handle 0 stands for no query and must not enter
  // the list.
  if (handle) mFree.push_back(handle);
}

}  // namespace eng
