// How much of a rectangle of two pictures of the same size differs: the windowed tests compare a
// frame with an earlier one to see that something moved. Header only.
#pragma once

#include <algorithm>
#include <cstdlib>

#include "engine/render/image.h"

namespace testsupport {

// The pixels inside x0..x1 by y0..y1 (clipped to the pictures) whose channels differ by more
// than `limit` in sum.
inline int CountChangedPixels(const eng::Image& a, const eng::Image& b, int x0, int y0, int x1, int y1,
                              int limit = 30) {
  const int width = std::min(a.GetWidth(), b.GetWidth());
  const int height = std::min(a.GetHeight(), b.GetHeight());
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(width, x1); ++x) {
      const eng::Color p = a.GetPixel(x, y), q = b.GetPixel(x, y);
      n += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > limit ? 1 : 0;
    }
  return n;
}

}  // namespace testsupport
