#include "game/scene/polygon.h"

#include <algorithm>
#include <cmath>
#include <utility>

Polygon::Polygon(std::vector<eng::Vec3> points, bool closed) { SetPoints(std::move(points), closed); }

void Polygon::SetPoints(std::vector<eng::Vec3> points, bool closed) {
  mPoints = std::move(points);
  mClosed = closed;
  mBoxMin = mBoxMax = eng::Vec3{};
  if (mPoints.empty()) return;
  mBoxMin = mBoxMax = mPoints.front();
  for (const eng::Vec3& p : mPoints) {
    mBoxMin = {std::min(mBoxMin.x, p.x), std::min(mBoxMin.y, p.y), std::min(mBoxMin.z, p.z)};
    mBoxMax = {std::max(mBoxMax.x, p.x), std::max(mBoxMax.y, p.y), std::max(mBoxMax.z, p.z)};
  }
}

bool Polygon::Contains(float x, float y) const {
  if (!mClosed || mPoints.size() < 3) return false;
  bool inside = false;
  const size_t n = mPoints.size();
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const eng::Vec3& a = mPoints[i];
    const eng::Vec3& b = mPoints[j];
    if ((a.y > y) != (b.y > y)) {
      const float crossX = (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x;
      if (x < crossX) inside = !inside;
    }
  }
  return inside;
}

float Polygon::GetDistance(const eng::Vec3& point, bool edgesOnly, eng::Vec3* nearest) const {
  (void)edgesOnly;  // the distance is always measured to the edges
  const size_t n = mPoints.size();
  if (n < 2) return 1e30f;
  const size_t edges = mClosed ? n : n - 1;
  float best = 1e30f;
  for (size_t e = 0; e < edges; ++e) {
    const eng::Vec3& a = mPoints[e];
    const eng::Vec3& b = mPoints[(e + 1) % n];
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float len2 = dx * dx + dy * dy;
    float t = 0.0f;
    if (len2 > 0.0f) t = std::clamp(((point.x - a.x) * dx + (point.y - a.y) * dy) / len2, 0.0f, 1.0f);
    const float px = a.x + t * dx;
    const float py = a.y + t * dy;
    const float d = std::hypot(point.x - px, point.y - py);
    if (d < best) {
      best = d;
      if (nearest != nullptr) *nearest = {px, py, a.z + t * (b.z - a.z)};
    }
  }
  return best;
}
