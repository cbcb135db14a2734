/*
 * Turns the graph's node and edge lists into a grid held in two flat arrays. Build scans the edges
 * twice: the first pass yields the extent and count that set the cell size, the second puts edges
 * with a valid target into the cells near their line. CellX and CellY serve both Build and
 * lookups, so the two agree on cells. ERouterStreetGraph::GetEdgeIndex rebuilds after the nodes
 * change, since refs are plain node and edge numbers that go stale with them.
 */
#include "game/routefinder/street_edge_index.h"

#include <algorithm>
#include <cmath>

#include "game/routefinder/street_graph.h"

namespace {

// The 2D distance from the point to the segment a–b.
float StreetIndexSegmentDistance2D(float px, float py, const eng::Vec3& a, const eng::Vec3& b) {
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  const float len2 = dx * dx + dy * dy;
  // A zero-length edge would divide by zero, so its distance is taken from a.
  float t = len2 > 0.0f ? ((px - a.x) * dx + (py - a.y) * dy) / len2 : 0.0f;
  t = std::clamp(t, 0.0f, 1.0f);
  return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

// The most cells along one side of the grid.
constexpr float kStreetIndexMaxCellsPerSide = 2048.0f;

}  // namespace

int32_t ERouterStreetEdgeIndex::CellX(float x) const {
  const float c = std::floor((x - mMinX) / mCellSize);
  // The negated test also sends NaN to cell 0. The upper bound is compared as a float, since
  // casting a value beyond int32_t's range is undefined.
  if (!(c > 0.0f)) return 0;
  return c >= static_cast<float>(mCellsX - 1) ? mCellsX - 1 : static_cast<int32_t>(c);
}

int32_t ERouterStreetEdgeIndex::CellY(float y) const {
  const float c = std::floor((y - mMinY) / mCellSize);
  if (!(c > 0.0f)) return 0;
  return c >= static_cast<float>(mCellsY - 1) ? mCellsY - 1 : static_cast<int32_t>(c);
}

void ERouterStreetEdgeIndex::Build(const ERouterStreetGraph& graph) {
  mRefs.clear();
  mOffsets.clear();
  mCellsX = mCellsY = 0;
  float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
  int32_t edges = 0;
  for (int32_t i = 0; i < graph.GetNodeCount(); ++i) {
    const ERouterStreetNode& node = graph.GetNode(i);
    for (int e = 0; e < node.GetEdgeCount(); ++e) {
      const int32_t t = node.GetEdge(e).mTarget;
      if (t < 0 || t >= graph.GetNodeCount()) continue;
      for (const eng::Vec3* p : {&node.GetPosition(), &graph.GetNode(t).GetPosition()}) {
        if (edges == 0) {
          minX = maxX = p->x;
          minY = maxY = p->y;
        }
        minX = std::min(minX, p->x);
        minY = std::min(minY, p->y);
        maxX = std::max(maxX, p->x);
        maxY = std::max(maxY, p->y);
      }
      ++edges;
    }
  }
  // The members were cleared above, so returning here leaves IsEmpty() true and no cells to look
  // up.
  if (edges == 0 || !std::isfinite(minX) || !std::isfinite(minY) || !std::isfinite(maxX) || !std::isfinite(maxY))
    return;
  const float width = std::max(maxX - minX, 1.0f);
  const float height = std::max(maxY - minY, 1.0f);
  // An extent of 4000 by 1000 with 400 edges gives sqrt(10000) * 1.5 = 150, hence 27 columns and 7
  // rows.
  float cell = std::sqrt(width * height / static_cast<float>(edges)) * 1.5f;
  cell = std::max({cell, width / kStreetIndexMaxCellsPerSide, height / kStreetIndexMaxCellsPerSide, 1.0f});
  mMinX = minX;
  mMinY = minY;
  mCellSize = cell;
  mCellsX = static_cast<int32_t>(width / cell) + 1;
  mCellsY = static_cast<int32_t>(height / cell) + 1;

  // A cell lists an edge that comes within its half diagonal of the cell's centre (a little
  // more, for rounding): every cell the edge passes through, and perhaps a neighbour.
  const float reach = cell * 0.7072f + 1e-3f * cell;
  std::vector<std::vector<EdgeRef>> cells(static_cast<std::size_t>(mCellsX) * static_cast<std::size_t>(mCellsY));
  int32_t order = 0;
  for (int32_t i = 0; i < graph.GetNodeCount(); ++i) {
    const ERouterStreetNode& node = graph.GetNode(i);
    // order also advances past edges skipped for a bad target, so it matches a scan that counts
    // every edge.
    for (int e = 0; e < node.GetEdgeCount(); ++e, ++order) {
      const int32_t t = node.GetEdge(e).mTarget;
      if (t < 0 || t >= graph.GetNodeCount()) continue;
      const eng::Vec3& a = node.GetPosition();
      const eng::Vec3& b = graph.GetNode(t).GetPosition();
      const int32_t x0 = CellX(std::min(a.x, b.x)), x1 = CellX(std::max(a.x, b.x));
      const int32_t y0 = CellY(std::min(a.y, b.y)), y1 = CellY(std::max(a.y, b.y));
      for (int32_t cy = y0; cy <= y1; ++cy) {
        for (int32_t cx = x0; cx <= x1; ++cx) {
          const float centreX = CellMinX(cx) + 0.5f * cell;
          const float centreY = CellMinY(cy) + 0.5f * cell;
          if (StreetIndexSegmentDistance2D(centreX, centreY, a, b) <= reach)
            cells[Index(cx, cy)].push_back({i, e, order});
        }
      }
    }
  }
  // Cells holding 2, 0 and 3 refs give offsets 0, 2, 2, 5; an empty cell begins where it ends.
  mOffsets.reserve(cells.size() + 1);
  mOffsets.push_back(0);
  for (const std::vector<EdgeRef>& list : cells) {
    mRefs.insert(mRefs.end(), list.begin(), list.end());
    mOffsets.push_back(static_cast<uint32_t>(mRefs.size()));
  }
}
