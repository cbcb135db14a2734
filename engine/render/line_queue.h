// The engine's queue of 3D lines (debug drawing: the physics world's shapes, circles on the
// ground, the game's helper lines). Code that draws lines only queues them here; the renderer's
// line pass (engine/render/line_renderer.h) draws the queue once a frame over the finished
// picture and empties it. Kept apart from the pass so that the many sources that queue lines do
// not read the renderer's headers.
#pragma once

#include <vector>

#include "engine/color.h"
#include "engine/math.h"

namespace eng {

struct QueuedLine {
  Vec3 from;
  Vec3 to;
  Color color;
  float width = 1.0f;
};

// The lines of the current frame.
class LineQueue {
 public:
  // A line of `width` pixels (at least 1) in an sRGB colour with alpha.
  void Add(const Vec3& from, const Vec3& to, const Color& color, float width = 1.0f);
  const std::vector<QueuedLine>& GetLines() const { return mLines; }
  void Clear() { mLines.clear(); }

 private:
  std::vector<QueuedLine> mLines;
};

// The engine's line queue, drawn by the renderer's line pass.
LineQueue& GetLineQueue();

}  // namespace eng
