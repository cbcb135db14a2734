/*
 * Gathers lines in call order in one shared queue.
 */
#include "engine/render/line_queue.h"

#include <algorithm>
#include <cmath>

namespace eng {

void LineQueue::Add(const Vec3& from, const Vec3& to, const Color& color, float width) {
  // NaN would pass through std::max, hence the isfinite test.
  mLines.push_back(QueuedLine{from, to, color, std::isfinite(width) ? std::max(width, 1.0f) : 1.0f});
}

LineQueue& GetLineQueue() {
  static LineQueue queue;
  return queue;
}

}  // namespace eng
