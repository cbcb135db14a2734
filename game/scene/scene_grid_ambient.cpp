// Scene grid: the ambient-sound layer and the camera's visible area.
#include <algorithm>
#include <bit>
#include <cmath>

#include "game/objects/actor.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_grid.h"

// Edits and counts the ambient bits held for each cell and marks which lattice vertices lie in the
// camera's view. Bits are written through polygons or index rectangles and counted over a
// rectangle, a square or the view. UpdateVisibleArea draws the outline of four view corners with
// the two line methods, fills it row by row and stores its rectangle. CountVisibleAmbience and
// IsVisible read those marks, so they answer for the last update that was not skipped. A cell
// counts as visible when its lower-left vertex is marked.
void SceneGrid::ClearAmbientBits() { std::fill(mAmbientBits.begin(), mAmbientBits.end(), 0u); }

void SceneGrid::AddAmbientPolygon(const Actor* actor, uint32_t mask) {
  const Polygon* polygon = actor != nullptr ? actor->GetPolygon() : nullptr;
  if (polygon == nullptr) return;
  Rect rect{};
  if (!ComputeRect(polygon->mBoundsMin.x, polygon->mBoundsMin.y, polygon->mBoundsMax.x, polygon->mBoundsMax.y,
                   rect)) {
    return;
  }
  for (int j = rect.y0; j <= rect.y1; ++j) {
    for (int i = rect.x0; i <= rect.x1; ++i) {
      // The point tested is the cell's lower-left corner, so a polygon can touch a cell without
      // marking it. One that spans 10 to 100 on both axes maps to cell (128, 128), whose corner
      // (0, 0) lies outside it, and sets nothing.
      if (polygon->Contains(CornerX(i), CornerX(j))) mAmbientBits[CellSlot(i, j)] |= mask;
    }
  }
}

// Repeats the walk and corner test of AddAmbientPolygon, so it reaches the same cells only while
// the polygon keeps its shape. The bits carry no count of their setters: where two polygons gave a
// cell the same bit, one removal clears it.
void SceneGrid::RemoveAmbientPolygon(const Actor* actor, uint32_t mask) {
  const Polygon* polygon = actor != nullptr ? actor->GetPolygon() : nullptr;
  if (polygon == nullptr) return;
  Rect rect{};
  if (!ComputeRect(polygon->mBoundsMin.x, polygon->mBoundsMin.y, polygon->mBoundsMax.x, polygon->mBoundsMax.y,
                   rect)) {
    return;
  }
  for (int j = rect.y0; j <= rect.y1; ++j) {
    for (int i = rect.x0; i <= rect.x1; ++i) {
      if (polygon->Contains(CornerX(i), CornerX(j))) mAmbientBits[CellSlot(i, j)] &= ~mask;
    }
  }
}

void SceneGrid::SetAmbientBits(int x0, int y0, int x1, int y1, uint32_t bits) {
  Rect rect{};
  if (!ClampIndexRect(x0, y0, x1, y1, rect)) return;
  for (int j = rect.y0; j <= rect.y1; ++j) {
    for (int i = rect.x0; i <= rect.x1; ++i) mAmbientBits[CellSlot(i, j)] |= bits;
  }
}

// Replaces the whole word where SetAmbientBits adds to it, so bits set earlier by polygons are
// lost too; a value of 0 empties the rectangle.
void SceneGrid::AssignAmbientBits(int x0, int y0, int x1, int y1, uint32_t value) {
  Rect rect{};
  if (!ClampIndexRect(x0, y0, x1, y1, rect)) return;
  for (int j = rect.y0; j <= rect.y1; ++j) {
    for (int i = rect.x0; i <= rect.x1; ++i) mAmbientBits[CellSlot(i, j)] = value;
  }
}

void SceneGrid::ClearAmbientBitsInRect(int x0, int y0, int x1, int y1, uint32_t bits) {
  Rect rect{};
  if (!ClampIndexRect(x0, y0, x1, y1, rect)) return;
  for (int j = rect.y0; j <= rect.y1; ++j) {
    for (int i = rect.x0; i <= rect.x1; ++i) mAmbientBits[CellSlot(i, j)] &= ~bits;
  }
}

uint32_t SceneGrid::GetAmbientBits(int i, int j) const {
  if (i < 0 || j < 0 || i >= kWidth || j >= kWidth) return 0;
  return mAmbientBits[CellSlot(i, j)];
}

bool SceneGrid::CountAmbientBitsInRect(int x0, int y0, int x1, int y1, std::vector<int>& counts) const {
  Rect rect{};
  // On false the counts keep what they held before; they are not zeroed.
  if (!ClampIndexRect(x0, y0, x1, y1, rect)) return false;
  // Shifting a 32-bit word by 32 or more is undefined, hence the limit. Entries past the 32nd are
  // still zeroed below.
  const size_t bits = std::min<size_t>(counts.size(), 32);
  std::fill(counts.begin(), counts.end(), 0);
  for (int j = rect.y0; j <= rect.y1; ++j) {
    for (int i = rect.x0; i <= rect.x1; ++i) {
      const uint32_t word = mAmbientBits[CellSlot(i, j)];
      for (size_t k = 0; k < bits; ++k) counts[k] += static_cast<int>((word >> k) & 1u);
    }
  }
  return true;
}

bool SceneGrid::CountAmbientBitsInSquare(const eng::Vec3& position, float r, std::vector<int>& counts) const {
  Rect rect{};
  if (!ComputeRect(position.x - r, position.y - r, position.x + r, position.y + r, rect)) return false;
  return CountAmbientBitsInRect(rect.x0, rect.y0, rect.x1, rect.y1, counts);
}

bool SceneGrid::CountVisibleAmbience(int* counts, int ignored, int& visible, int& burning) const {
  (void)ignored;
  visible = 0;
  burning = 0;
  std::fill(counts, counts + 32, 0);
  const int firstRow = std::max(mVisibleRect[0], 0);
  const int firstColumn = std::max(mVisibleRect[1], 0);
  const int lastRow = std::min(mVisibleRect[2], kWidth - 1);
  const int lastColumn = std::min(mVisibleRect[3], kWidth - 1);
  for (int j = firstRow; j <= lastRow; ++j) {
    for (int i = firstColumn; i <= lastColumn; ++i) {
      if ((mVertices[VertexIndex(i, j)].marks & GV_VISIBLE) == 0) continue;
      ++visible;
      // Counts cells with a burning fire, not fires: the first one found ends the walk. The kind
      // is tested in the entry first, so actors of other kinds are not loaded.
      for (auto it = mCells[CellSlot(i, j)].rbegin(), end = mCells[CellSlot(i, j)].rend(); it != end; ++it) {
        if (it->kind == AK_FIRE_OBJECT && it->actor->IsBurning()) {
          ++burning;
          break;
        }
      }
      // Only the set bits are counted (most cells have none).
      for (uint32_t word = mAmbientBits[CellSlot(i, j)]; word != 0; word &= word - 1u)
        ++counts[std::countr_zero(word)];
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Visible area

void SceneGrid::MarkVisible(int i, int j) {
  // The lattice is one vertex wider than the cells, so index 256 is valid here. Points beyond it
  // are dropped, which lets a line run off the map.
  if (i < 0 || j < 0 || i >= kVertexWidth || j >= kVertexWidth) return;
  mVertices[VertexIndex(i, j)].marks |= GV_VISIBLE;
}

void SceneGrid::MarkVisibleLine(int x0, int y0, int x1, int y1) {
  if (x0 > x1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const int dx = x1 - x0;
  const int dy = y1 - y0;
  // Stepping along x would leave gaps in a line steeper than 45 degrees, so those go to the method
  // that steps along y. So does a single point, where dx is 0.
  if (dx == 0 || dy > dx || dy < -dx) {
    MarkVisibleLineSteep(x0, y0, x1, y1);
    return;
  }
  const int step = dy >= 0 ? 1 : -1;
  const int ady = std::abs(dy);
  // Integer error term of Bresenham's line; y moves when it is above zero. From (0, 0) to (4, 2)
  // it runs 0, 4, 0, 4, 0 and marks (0, 0), (1, 0), (2, 1), (3, 1), (4, 2).
  int e = 2 * ady - dx;
  int y = y0;
  for (int x = x0; x <= x1; ++x) {
    MarkVisible(x, y);
    if (e <= 0) {
      e += 2 * ady;
    } else {
      e += 2 * (ady - dx);
      y += step;
    }
  }
}

// Marks one vertex per row, so it expects a line at least as tall as it is wide; x moves by one
// per row at most and would fall short of the end of a flatter one.
void SceneGrid::MarkVisibleLineSteep(int x0, int y0, int x1, int y1) {
  if (y0 > y1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const int dy = y1 - y0;
  const int dx = x1 - x0;
  const int step = dx >= 0 ? 1 : -1;
  const int adx = std::abs(dx);
  int e = 2 * adx - dy;
  int x = x0;
  for (int y = y0; y <= y1; ++y) {
    MarkVisible(x, y);
    if (e <= 0) {
      e += 2 * adx;
    } else {
      e += 2 * (adx - dy);
      x += step;
    }
  }
}

namespace {

// Vertex index of a coordinate, floored and held inside 1..254 (the range the outline uses).
int OutlineIndex(float c, int offset) {
  double v = std::floor((static_cast<double>(c) + SceneGrid::kHalfExtent) / SceneGrid::kCellSize);
  if (!(v > -1e6)) v = -1e6;  // NaN and far values before the conversion
  if (v > 1e6) v = 1e6;
  // The limits leave a free vertex on each side, so the fill in UpdateVisibleArea can widen its
  // rectangle by one and index the lattice unchecked. Coordinate 0 with offset -1 gives 127;
  // -20000 gives -29 before the offset and ends at 1.
  return std::clamp(static_cast<int>(v) + offset, 1, SceneGrid::kWidth - 2);
}

float Distance3(const eng::Vec4& a, const eng::Vec4& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

void SceneGrid::UpdateVisibleArea(const eng::Vec4& p0, const eng::Vec4& p1, const eng::Vec4& p2, const eng::Vec4& p3) {
  const eng::Vec4 points[4] = {p0, p1, p2, p3};
  bool moved = false;
  // Compared with the corners of the last rebuild, not of the last call, so slow drift adds up: at
  // 50 units a call the third call rebuilds. The negated test makes a NaN distance count as moved.
  for (int k = 0; k < 4; ++k) moved = moved || !(Distance3(points[k], mViewCorners[static_cast<size_t>(k)]) < 128.0f);
  if (!moved) return;

  // Clear the previous outline's rectangle, widened by one vertex.
  for (int j = std::max(mVisibleRect[0] - 1, 0); j <= std::min(mVisibleRect[2] + 1, kWidth); ++j) {
    for (int i = std::max(mVisibleRect[1] - 1, 0); i <= std::min(mVisibleRect[3] + 1, kWidth); ++i) {
      mVertices[VertexIndex(i, j)].marks &= static_cast<uint8_t>(~GV_VISIBLE);
    }
  }
  for (int k = 0; k < 4; ++k) mViewCorners[static_cast<size_t>(k)] = points[k];

  int firstColumn = kWidth, firstRow = kWidth, lastColumn = 0, lastRow = 0;
  for (int k = 0; k < 4; ++k) {
    const eng::Vec4& a = points[k];
    const eng::Vec4& b = points[(k + 1) % 4];
    // Every corner starts one edge and ends another, so it is taken once with -1 and once with +1.
    // The minimum of the starts and the maximum of the ends therefore bound the whole outline.
    const int startColumn = OutlineIndex(a.x, -1);
    const int startRow = OutlineIndex(a.y, -1);
    const int endColumn = OutlineIndex(b.x, 1);
    const int endRow = OutlineIndex(b.y, 1);
    MarkVisibleLine(startColumn, startRow, endColumn, endRow);
    firstColumn = std::min(firstColumn, startColumn);
    firstRow = std::min(firstRow, startRow);
    lastColumn = std::max(lastColumn, endColumn);
    lastRow = std::max(lastRow, endRow);
  }
  mVisibleRect = {firstRow, firstColumn, lastRow, lastColumn};

  // Fill each row from the outline's left edge to the right border of the widened rectangle:
  // past the first marked vertex every vertex of the row is marked.
  for (int j = firstRow - 1; j <= lastRow + 1; ++j) {
    bool inside = false;
    for (int i = firstColumn - 1; i <= lastColumn + 1; ++i) {
      GridVertex& vertex = mVertices[VertexIndex(i, j)];
      if ((vertex.marks & GV_VISIBLE) != 0) {
        inside = true;
      } else if (inside) {
        vertex.marks |= GV_VISIBLE;
      }
    }
  }
}

bool SceneGrid::IsVisible(const eng::Vec3& position) const {
  // A position off the map gets the answer of the nearest border cell.
  const int i = std::clamp(CellIndexUnclamped(position.x), 0, kWidth - 1);
  const int j = std::clamp(CellIndexUnclamped(position.y), 0, kWidth - 1);
  return (mVertices[VertexIndex(i, j)].marks & GV_VISIBLE) != 0;
}
