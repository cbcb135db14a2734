/*
 * Draws the queued 3D lines as flat bands of triangles. Each frame Render has BuildLineBands
 * project the queue with the renderer's current view and turn each visible line into six
 * clip-space corners, empties the queue, then streams the corners into one vertex buffer and draws
 * them in a single call. The GL objects live from OnAttach to OnDetach; while they are missing,
 * Render still empties the queue but draws nothing.
 */
#include "engine/render/line_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/device.h"
#include "engine/render/gl_internal.h"
#include "engine/render/shader.h"
#include "engine/render/technique.h"

namespace eng {

void BuildLineBands(const std::vector<QueuedLine>& lines, const Mat4& viewProjection, int width, int height,
                    std::vector<LineVertex>& out) {
  if (width <= 0 || height <= 0) return;
  constexpr float kNear = 1e-4f;
  for (const QueuedLine& line : lines) {
    Vec4 a = viewProjection * Vec4{line.from.x, line.from.y, line.from.z, 1.0f};
    Vec4 b = viewProjection * Vec4{line.to.x, line.to.y, line.to.z, 1.0f};
    if (a.w < kNear && b.w < kNear) continue;
    // Cut the part behind the camera off.
    if (a.w < kNear || b.w < kNear) {
      // Finds where w reaches kNear between the ends: with w of -1 and 3, t is about 0.25. The cut
      // point gets w = kNear exactly, so the divisions by w below stay away from zero.
      const float t = (kNear - a.w) / (b.w - a.w);
      const Vec4 cut{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, kNear};
      (a.w < kNear ? a : b) = cut;
    }
    // The line's direction on the screen in pixels, and the band's half width across it.
    const float ax = a.x / a.w * 0.5f * static_cast<float>(width), ay = a.y / a.w * 0.5f * static_cast<float>(height);
    const float bx = b.x / b.w * 0.5f * static_cast<float>(width), by = b.y / b.w * 0.5f * static_cast<float>(height);
    float dx = bx - ax, dy = by - ay;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length > 1e-6f) {
      dx /= length;
      dy /= length;
    } else {
      // Ends that fall on one screen point have no direction; a fixed one avoids dividing by zero.
      dx = 1.0f;
      dy = 0.0f;
    }
    const float half = line.width * 0.5f;
    // Across the line, in normalised device units per pixel.
    const float nx = -dy * half * 2.0f / static_cast<float>(width);
    const float ny = dx * half * 2.0f / static_cast<float>(height);
    // The device divides by w later; multiplying the offset by w here cancels that, so the width
    // does not shrink with distance.
    auto corner = [&](const Vec4& p, float side) {
      return LineVertex{p.x + nx * side * p.w, p.y + ny * side * p.w, p.z, p.w, line.color};
    };
    const LineVertex a0 = corner(a, -1.0f), a1 = corner(a, 1.0f), b0 = corner(b, -1.0f), b1 = corner(b, 1.0f);
    out.insert(out.end(), {a0, b0, b1, a0, b1, a1});
  }
}

LinePass::LinePass(LineQueue& queue) : RendererComponent("lines", kLinePassPriority), mQueue(queue) {}

LinePass::~LinePass() { OnDetach(); }

void LinePass::OnAttach() {
  DeferredRenderer* renderer = GetRenderer();
  if (!renderer || !RenderDevice::IsAvailable()) return;
  Texture* colors[1] = {&renderer->GetColorTarget()};
  mTarget.Create(colors, 1, &renderer->GetDepthTarget());
  GLuint vao = 0, vbo = 0;
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  mVertexArray = vao;
  mVertexBuffer = vbo;
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  const GLsizei stride = sizeof(LineVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(LineVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<const void*>(offsetof(LineVertex, color)));
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void LinePass::OnDetach() {
  mTarget.Release();
  if (RenderDevice::IsAvailable()) {
    GLuint vao = mVertexArray, vbo = mVertexBuffer;
    if (vao) glDeleteVertexArrays(1, &vao);
    if (vbo) glDeleteBuffers(1, &vbo);
  }
  mVertexArray = 0;
  mVertexBuffer = 0;
}

void LinePass::Render() {
  DeferredRenderer* renderer = GetRenderer();
  mLinesDrawn = 0;
  mVertices.clear();
  BuildLineBands(mQueue.GetLines(), renderer->GetViewProjection(), renderer->GetWidth(), renderer->GetHeight(),
                 mVertices);
  // Emptied before the early returns, or lines would pile up over frames in which nothing can be
  // drawn.
  mQueue.Clear();
  if (mVertices.empty() || !mTarget.IsCreated() || !mVertexArray) return;
  Technique* technique = renderer->GetTechnique("DebugLines");
  if (!technique || !technique->IsUsable()) return;
  mTarget.Bind();
  technique->GetPass(0).Begin();
  glBindVertexArray(mVertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, mVertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mVertices.size() * sizeof(LineVertex)), mVertices.data(),
               GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(mVertices.size()));
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  // Six corners per line, as BuildLineBands appends them.
  mLinesDrawn = static_cast<int>(mVertices.size() / 6);
}

}  // namespace eng
