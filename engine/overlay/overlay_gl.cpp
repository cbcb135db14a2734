// The OpenGL back end of the 2D overlay.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/overlay/overlay.h"
#include "engine/render/deferred_renderer.h"
#include "engine/render/device.h"
#include "engine/render/gl_internal.h"
#include "engine/render/report.h"
#include "engine/render/shader.h"
#include "engine/render/technique.h"
#include "engine/render/texture.h"

namespace eng {

namespace {

// Four floats take 16 bytes, which leaves 4 for the colour, read below as four unsigned bytes.
static_assert(sizeof(OverlayVertex) == 20, "the vertex layout below assumes packed vertices");

// Draws a batch by streaming its vertices into one buffer and issuing one glDrawArrays. OnBegin
// sets the state shared by the frame, DrawBatch chooses program, textures and blending, and OnEnd
// gives the state back to the renderer.
class GlOverlay final : public Overlay {
 public:
  GlOverlay() {
    std::string vertex, fragment, error;
    // The first failure stops the chain, so `error` belongs to the file that failed. A failure is
    // only reported: the object still exists, and DrawBatch then skips batches that bring no pass.
    if (!LoadShaderSource("shaders/overlay.vert", {}, vertex, error) ||
        !LoadShaderSource("shaders/overlay.frag", {}, fragment, error)) {
      Report(kReportError, "2D overlay: %s", error.c_str());
    } else if (!mProgram.Build(vertex, fragment, error)) {
      Report(kReportError, "2D overlay program: %s", error.c_str());
    }

    GLuint vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    mVertexArray = vao;
    mVertexBuffer = vbo;
    // The vertex array records the layout and the buffer bound at each glVertexAttribPointer call,
    // so both must be bound before those calls.
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const GLsizei stride = sizeof(OverlayVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(OverlayVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(OverlayVertex, u)));
    glEnableVertexAttribArray(2);
    // GL_TRUE scales the bytes to 0..1 for the shader, so 255 arrives as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(OverlayVertex, color)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    // Sampling of overlay textures always clamps to the edge: quads ask for up to one texel
    // past the edge of their source rectangle.
    GLuint samplers[2] = {0, 0};
    glGenSamplers(2, samplers);
    for (int i = 0; i < 2; ++i) {
      // Index 0 samples nearest and index 1 linear; DrawBatch picks by kOverlayFiltering. Neither
      // filter uses mip levels.
      const GLint filter = i == 0 ? GL_NEAREST : GL_LINEAR;
      glSamplerParameteri(samplers[i], GL_TEXTURE_MIN_FILTER, filter);
      glSamplerParameteri(samplers[i], GL_TEXTURE_MAG_FILTER, filter);
      glSamplerParameteri(samplers[i], GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glSamplerParameteri(samplers[i], GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      mSamplers[i] = samplers[i];
    }
    gl::CheckErrors("GlOverlay");
  }

  ~GlOverlay() override {
    if (!RenderDevice::IsAvailable()) return;
    GLuint vao = mVertexArray, vbo = mVertexBuffer;
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &vbo);
    GLuint samplers[2] = {mSamplers[0], mSamplers[1]};
    glDeleteSamplers(2, samplers);
  }

 protected:
  void OnBegin() override {
    // The viewport of the context being drawn (the window) stays; the screen's pixels are
    // spread across it.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // State left by earlier drawing would hide or cut the overlay, such as a scissor box or a
    // colour mask. Blending is not set here, as it differs from batch to batch.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  }

  void OnEnd() override {
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    DeferredRenderer::ResetState();
  }

  void DrawBatch(const OverlayBatch& batch) override {
    const ShaderProgram* program = nullptr;
    // With a pass, batch.state.transparency has no effect; only its filtering flag is still read
    // below. If the pass's program is not built, the batch is dropped rather than drawn with the
    // overlay's own program, though Flush still counts it.
    if (batch.pass) {
      program = batch.pass->GetProgram();
      if (!program || !program->IsBuilt()) return;
      batch.pass->Begin();
    } else {
      if (!mProgram.IsBuilt()) return;
      program = &mProgram;
      ApplyState(batch.state);
      program->Use();
    }
    program->SetVec2("uScreenSize", static_cast<float>(GetWidth()), static_cast<float>(GetHeight()));
    // A texture without a GL handle is drawn like a null one, by colour alone.
    const bool textured = batch.texture && batch.texture->GetHandle() != 0;
    program->SetInt("uTextured", textured ? 1 : 0);
    program->SetInt("uTexture", 0);
    program->SetFloat("uInverseGamma", 1.0f / GetOverlayGamma());
    glActiveTexture(GL_TEXTURE0);
    if (textured) {
      batch.texture->Bind(0);
      // A bound sampler overrides the texture's own filter and wrap settings, so one texture can
      // be drawn both ways without being changed.
      glBindSampler(0, mSamplers[(batch.state.flags & kOverlayFiltering) != 0 ? 1 : 0]);
    }
    const Texture* extra[2] = {batch.extra.unit1, batch.extra.unit2};
    for (int unit = 1; unit <= 2; ++unit) {
      const Texture* texture = extra[unit - 1];
      if (texture == nullptr || texture->GetHandle() == 0) continue;
      texture->Bind(unit);
      glBindSampler(static_cast<GLuint>(unit), mSamplers[(batch.state.flags & kOverlayFiltering) != 0 ? 1 : 0]);
      program->SetInt(unit == 1 ? "uTexture1" : "uTexture2", unit);
    }

    // Positions name pixel centres (see overlay.h); OpenGL's centres lie half a pixel further.
    // The shift stays a little short of half a pixel, so that quad edges never lie exactly on
    // pixel centres, where the rasteriser's rule for edges would drop the first row or column.
    constexpr float kCentreShift = 0.5f - 1.0f / 128.0f;
    // The batch is const, so the shift goes into a copy. With a shift of 0.4921875, a quad from x
    // = 10 to 20 spans 10.492 to 20.492 and covers the centres 10.5 to 19.5, ten pixels.
    mUpload.assign(batch.vertices.begin(), batch.vertices.end());
    for (OverlayVertex& v : mUpload) {
      v.x += kCentreShift;
      v.y += kCentreShift;
    }
    glBindVertexArray(mVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, mVertexBuffer);
    // Respecifying the whole buffer lets the driver supply fresh storage instead of waiting for
    // the previous batch's draw.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mUpload.size() * sizeof(OverlayVertex)), mUpload.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(mUpload.size()));
    // Samplers stay bound to their unit, so later drawing with other textures would inherit this
    // one.
    glBindSampler(0, 0);
    for (int unit = 1; unit <= 2; ++unit) {
      if (extra[unit - 1] == nullptr) continue;
      glBindSampler(static_cast<GLuint>(unit), 0);
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
      glBindTexture(GL_TEXTURE_2D, 0);
    }
    // glBindTexture acts on the active unit, which the loop may have moved to 1 or 2.
    glActiveTexture(GL_TEXTURE0);
    gl::CheckErrors("GlOverlay::DrawBatch");
  }

 private:
  // Depth and culling are set again for each batch because a pass drawn earlier in the frame may
  // have changed them.
  static void ApplyState(const OverlayState& state) {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    switch (state.transparency) {
      case kOverlayOpaque: glDisable(GL_BLEND); break;
      case kOverlayMultiply:
        glEnable(GL_BLEND);
        // The result is source × frame: 0.5 over 0.8 gives 0.4. The source alpha does not weight
        // the colour.
        glBlendFunc(GL_DST_COLOR, GL_ZERO);
        break;
      case kOverlayAdditive:
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        break;
      default:
        glEnable(GL_BLEND);
        // Also taken for unknown transparency values. Alpha has its own factors so that coverage
        // adds up: 0.5 over 0.5 gives 0.5 + 0.5 × 0.5 = 0.75, where the colour factors would give
        // 0.5.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    }
  }

  ShaderProgram mProgram;
  unsigned mVertexArray = 0;
  unsigned mVertexBuffer = 0;
  unsigned mSamplers[2] = {0, 0};
  // A member rather than a local, so its memory is reused from batch to batch.
  std::vector<OverlayVertex> mUpload;
};

}  // namespace

std::unique_ptr<Overlay> CreateOverlay() {
  // Decided once, here: a NullOverlay stays one even if a device becomes available later.
  if (!RenderDevice::IsAvailable()) return std::make_unique<NullOverlay>();
  return std::make_unique<GlOverlay>();
}

}  // namespace eng
