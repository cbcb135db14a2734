/*
 * Draws a texture over a window rectangle with the first pass of a technique, as a single triangle
 * of three vertices with no vertex buffer set up here. The constructor makes the empty vertex
 * array that Draw binds.
 */
#include "engine/render/present.h"

#include "engine/render/deferred_renderer.h"
#include "engine/render/device.h"
#include "engine/render/gl_internal.h"
#include "engine/render/shader.h"
#include "engine/render/technique.h"
#include "engine/render/texture.h"

namespace eng {

TexturePresenter::TexturePresenter() {
  if (!RenderDevice::IsAvailable()) return;
  GLuint vao = 0;
  glGenVertexArrays(1, &vao);
  mVertexArray = vao;
}

TexturePresenter::~TexturePresenter() {
  if (mVertexArray && RenderDevice::IsAvailable()) {
    GLuint vao = mVertexArray;
    glDeleteVertexArrays(1, &vao);
  }
}

bool TexturePresenter::Draw(Texture& texture, Technique& technique, int x, int y, int width, int height,
                            int windowHeight, float gamma) {
  // Without a device at construction mVertexArray stays 0, and Draw refuses.
  if (!mVertexArray || !technique.IsUsable() || width <= 0 || height <= 0) return false;
  const TechniquePass& pass = technique.GetPass(0);
  texture.SetFilter(pass.GetSamplerFilter());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // OpenGL counts rows from the bottom, so y is flipped: windowHeight 1080, y 100 and height 600
  // give 380.
  glViewport(x, windowHeight - y - height, width, height);
  pass.Begin();
  texture.Bind(0);
  pass.GetProgram()->SetFloat("uInverseGamma", gamma > 0.0f ? 1.0f / gamma : 1.0f);
  glBindVertexArray(mVertexArray);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  DeferredRenderer::ResetState();
  return true;
}

}  // namespace eng
