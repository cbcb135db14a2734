// ERouterStreetEdgeIndex: a uniform grid over the edges of a street graph, so that matching a
// point onto the graph looks at the edges near it instead of every edge. Each cell lists the
// edges (node and edge number, and the edge's place in the order of a scan over every node's
// edges) whose straight line passes through it, judged in the xy plane.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math.h"

class ERouterStreetGraph;

class ERouterStreetEdgeIndex {
 public:
  struct EdgeRef {
    int32_t node = -1;
    int32_t edge = -1;
    int32_t order = -1;  // the edge's place when every node's edges are scanned in turn
  };

  // Lists the graph's edges in cells sized for about two edges each (no cells without edges).
  void Build(const ERouterStreetGraph& graph);
  bool IsEmpty() const { return mRefs.empty(); }

  int32_t GetCellsX() const { return mCellsX; }
  int32_t GetCellsY() const { return mCellsY; }
  float GetCellSize() const { return mCellSize; }
  // The cell of a point, clamped to the grid.
  int32_t CellX(float x) const;
  int32_t CellY(float y) const;
  // The lower corner of the cell column / row.
  float CellMinX(int32_t cx) const { return mMinX + static_cast<float>(cx) * mCellSize; }
  float CellMinY(int32_t cy) const { return mMinY + static_cast<float>(cy) * mCellSize; }
  // The edges listed in a cell.
  const EdgeRef* CellBegin(int32_t cx, int32_t cy) const { return mRefs.data() + mOffsets[Index(cx, cy)]; }
  const EdgeRef* CellEnd(int32_t cx, int32_t cy) const { return mRefs.data() + mOffsets[Index(cx, cy) + 1]; }

 private:
  std::size_t Index(int32_t cx, int32_t cy) const {
    return static_cast<std::size_t>(cy) * static_cast<std::size_t>(mCellsX) + static_cast<std::size_t>(cx);
  }

  float mMinX = 0.0f;
  float mMinY = 0.0f;
  float mCellSize = 1.0f;
  int32_t mCellsX = 0;
  int32_t mCellsY = 0;
  std::vector<uint32_t> mOffsets;  // per cell the first of its refs; one more at the end
  std::vector<EdgeRef> mRefs;
};
