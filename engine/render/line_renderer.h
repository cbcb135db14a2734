// The renderer's pass of the engine's 3D lines: the lines queued during a frame
// (engine/render/line_queue.h) are drawn once over the finished picture, hidden by what stands
// in front of them; then the queue is emptied. Each line keeps its width in pixels whatever its
// distance.
#pragma once

#include <memory>
#include <vector>

#include "engine/color.h"
#include "engine/math.h"
#include "engine/render/deferred_renderer.h"
#include "engine/render/line_queue.h"

namespace eng {

// A triangle corner of a line's band, in clip space.
struct LineVertex {
  float x, y, z, w;
  Color color;
};

// Turns each line into a band of two triangles `width` pixels wide on a screen of that size
// under the view-projection: ends behind the camera are cut off at the near plane, lines wholly
// behind it give nothing. Appends six corners per visible line.
void BuildLineBands(const std::vector<QueuedLine>& lines, const Mat4& viewProjection, int width, int height,
                    std::vector<LineVertex>& out);

// The renderer's pass that draws the queue over the final picture (after the tone mapping,
// depth-tested against the scene) and empties it.
class LinePass final : public RendererComponent {
 public:
  explicit LinePass(LineQueue& queue = GetLineQueue());
  ~LinePass() override;
  int GetLinesDrawn() const { return mLinesDrawn; }

 protected:
  void OnAttach() override;
  void OnDetach() override;
  void Render() override;

 private:
  LineQueue& mQueue;
  RenderTarget mTarget;
  std::vector<LineVertex> mVertices;
  unsigned mVertexArray = 0;
  unsigned mVertexBuffer = 0;
  int mLinesDrawn = 0;
};

// Drawn after the final pass.
inline constexpr float kLinePassPriority = 10003500.0f;

}  // namespace eng
