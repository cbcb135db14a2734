// Scene grid: the vertex lattice, terrain and ground heights, water marks.
#include <algorithm>
#include <cmath>

#include "game/objects/actor.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_grid.h"

namespace {

// Normal and weight answered for points outside the grid.
constexpr float kOutsideNormal[4] = {0.0f, 0.0f, 1.0f, 1.0f};

}  // namespace

// Splits a world position into a cell index and the fraction inside that cell: a grid coordinate
// of 10.25 gives index 10 and fraction 0.25. The outputs are written only when it answers true.
// The index then stays below kWidth, so callers may also read the vertex at index + 1. Coordinates
// between -1 and 0 truncate to cell 0 with a negative fraction, which extrapolates from the first
// cell.
bool SceneGrid::CellFraction(float x, float y, int& ix, int& iy, float& u, float& v) {
  const float fx = static_cast<float>((static_cast<double>(x) + kHalfExtent) * (1.0 / kCellSize));
  const float fy = static_cast<float>((static_cast<double>(y) + kHalfExtent) * (1.0 / kCellSize));
  // Out of range (or NaN) before the conversion, so that it stays defined.
  if (!(fx > -1.0f) || !(fy > -1.0f) || fx >= kWidth || fy >= kWidth) return false;
  ix = static_cast<int>(fx);
  iy = static_cast<int>(fy);
  u = fx - static_cast<float>(ix);
  v = fy - static_cast<float>(iy);
  return true;
}

// Retraces lazily: the marks of the cell's four corners are ORed together, and one dirty corner
// retraces all four. Height and normal queries call this before reading vertices, so invalidating
// an area costs no rays until somebody asks about it.
bool SceneGrid::EnsureTraced(int ix, int iy) {
  const uint8_t dirty = mVertices[VertexIndex(ix, iy)].marks | mVertices[VertexIndex(ix + 1, iy)].marks |
                        mVertices[VertexIndex(ix, iy + 1)].marks | mVertices[VertexIndex(ix + 1, iy + 1)].marks;
  if ((dirty & GV_DIRTY) != 0) UpdateVertices(ix, iy, ix + 1, iy + 1);
  return true;
}

float SceneGrid::GetTerrainHeight(float x, float y) {
  int ix = 0, iy = 0;
  float u = 0.0f, v = 0.0f;
  if (!CellFraction(x, y, ix, iy, u, v)) return kOutsideHeight;
  EnsureTraced(ix, iy);
  const float h00 = mVertices[VertexIndex(ix, iy)].terrainHeight;
  const float h10 = mVertices[VertexIndex(ix + 1, iy)].terrainHeight;
  const float h01 = mVertices[VertexIndex(ix, iy + 1)].terrainHeight;
  const float h11 = mVertices[VertexIndex(ix + 1, iy + 1)].terrainHeight;
  // Bilinear: blend along x on both cell edges, then along y. Corners 10, 20 (low edge) and 30, 40
  // (high edge) with u = 0.25 and v = 0.5 give 12.5 and 32.5, hence 22.5.
  const float low = h00 * (1.0f - u) + h10 * u;
  const float high = h01 * (1.0f - u) + h11 * u;
  return low * (1.0f - v) + high * v;
}

float SceneGrid::GetVirtualFloorHeight(float x, float y) {
  int ix = 0, iy = 0;
  float u = 0.0f, v = 0.0f;
  if (!CellFraction(x, y, ix, iy, u, v)) return kOutsideHeight;
  EnsureTraced(ix, iy);
  // The higher surface is chosen per corner, before blending. With terrain 0 and 10 and floor 10
  // and 0 along an edge, the middle is 10; blending each surface first would give 5. Tracing
  // refreshes only the terrain half of this pair.
  auto top = [this](int i, int j) {
    const GridVertex& vertex = mVertices[VertexIndex(i, j)];
    return std::max(vertex.terrainHeight, vertex.virtualFloorHeight);
  };
  const float low = top(ix, iy) * (1.0f - u) + top(ix + 1, iy) * u;
  const float high = top(ix, iy + 1) * (1.0f - u) + top(ix + 1, iy + 1) * u;
  return low * (1.0f - v) + high * v;
}

// Depends on the position's z through the floor lookup, unlike GetTopGroundHeight, which reads x
// and y only.
float SceneGrid::GetGroundHeight(const eng::Vec3& position) {
  const float terrain = GetTerrainHeight(position.x, position.y);
  const float floor = mFloors.GetFloorHeightBelow(position);
  return terrain > floor ? terrain : floor;
}

float SceneGrid::GetTopGroundHeight(const eng::Vec3& position) {
  return std::max(GetTerrainHeight(position.x, position.y), GetVirtualFloorHeight(position.x, position.y));
}

const float* SceneGrid::GetTerrainNormal(float x, float y) {
  int ix = 0, iy = 0;
  float u = 0.0f, v = 0.0f;
  if (!CellFraction(x, y, ix, iy, u, v)) return kOutsideNormal;
  EnsureTraced(ix, iy);
  // The normal of the cell's low corner, not a blend of four. The pointer leads into the grid's
  // own storage, so a later retrace changes what it shows; copy the four floats to keep them.
  return mVertices[VertexIndex(ix, iy)].normal;
}

// Reads the marks as they stand without retracing, so GV_DIRTY may be part of the answer.
uint8_t SceneGrid::GetVertexMarks(float x, float y) const {
  int ix = 0, iy = 0;
  float u = 0.0f, v = 0.0f;
  if (!CellFraction(x, y, ix, iy, u, v)) return 0;
  return mVertices[VertexIndex(ix, iy)].marks;
}

// Only flags the vertices; the rays are cast by the next query that touches them.
// UpdateVerticesAround is the immediate counterpart.
bool SceneGrid::InvalidateVertices(float x, float y, float z, float r) {
  (void)z;
  Rect rect{};
  if (!ComputeRect(x - r, y - r, x + r, y + r, rect)) return false;
  for (int j = rect.y0; j <= rect.y1; ++j) {
    for (int i = rect.x0; i <= rect.x1; ++i) mVertices[VertexIndex(i, j)].marks |= GV_DIRTY;
  }
  return true;
}

void SceneGrid::TraceVertex(int i, int j) {
  GridVertex& vertex = mVertices[VertexIndex(i, j)];
  const float vx = CornerX(i);
  const float vy = CornerX(j);
  GridRayHit hit;
  // Without a ray caster these values are what gets stored, so the terrain height becomes 0.
  hit.position = {0.0f, 0.0f, 0.0f, 1.0f};
  hit.normal = {0.0f, 0.0f, 0.0f, 1.0f};
  // Straight down through the vertex, from 32000 to -32000; terrain outside that span is not met.
  if (mRayCaster != nullptr) mRayCaster->CastRay(eng::Vec3{vx, vy, 32000.0f}, eng::Vec3{vx, vy, -32000.0f}, hit);
  const eng::Vec3 n = eng::Vec3{hit.normal.x, hit.normal.y, hit.normal.z}.Normalized();
  vertex.terrainHeight = hit.position.z;
  vertex.normal[0] = n.x;
  vertex.normal[1] = n.y;
  vertex.normal[2] = n.z;
  vertex.normal[3] = hit.normal.w;
  // Clears the dirty bit alone, so a water mark survives a retrace. The cast brings the
  // complement, an int after promotion, back to eight bits.
  vertex.marks &= static_cast<uint8_t>(~GV_DIRTY);
}

// Traces an inclusive range of vertices whether dirty or not. The upper clamp is kWidth, not
// kWidth - 1, because 256 cells need 257 vertices per side: the last cell uses vertices 255 and
// 256.
bool SceneGrid::UpdateVertices(int x0, int y0, int x1, int y1) {
  if (x0 >= kWidth || y0 >= kWidth || x1 < 0 || y1 < 0) return false;
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, kWidth);
  y1 = std::min(y1, kWidth);
  for (int j = y0; j <= y1; ++j) {
    for (int i = x0; i <= x1; ++i) TraceVertex(i, j);
  }
  return true;
}

bool SceneGrid::UpdateVerticesAround(float x, float y, float z, float r) {
  (void)z;
  Rect rect{};
  if (!ComputeRect(x - r, y - r, x + r, y + r, rect)) return false;
  return UpdateVertices(rect.x0, rect.y0, rect.x1, rect.y1);
}

// Casts 257 * 257 = 66049 rays when a ray caster is set.
void SceneGrid::UpdateAllVertices() { UpdateVertices(0, 0, kWidth, kWidth); }

// The low corner vertex stands for its whole cell, and only actors listed in that cell are tested
// against it. Marks are added here and never removed.
void SceneGrid::MarkWaterAreas() {
  for (int j = 0; j < kWidth; ++j) {
    for (int i = 0; i < kWidth; ++i) {
      GridVertex& vertex = mVertices[VertexIndex(i, j)];
      for (auto it = mCells[CellSlot(i, j)].rbegin(), end = mCells[CellSlot(i, j)].rend(); it != end; ++it) {
        const Actor* actor = it->actor;
        if (actor->GetKind() != AK_VIRTUAL_OBJECT) continue;
        const VirtualTerrainValues* terrain = actor->GetVirtualTerrain();
        const Polygon* polygon = actor->GetPolygon();
        if (terrain == nullptr || !terrain->IsWaterType() || polygon == nullptr) continue;
        if (polygon->Contains(CornerX(i), CornerX(j))) vertex.marks |= GV_WATER;
      }
    }
  }
}

void SceneGrid::RebuildWaterAreas() {
  for (int j = 0; j < kWidth; ++j) {
    // The old marks must go first, since MarkWaterAreas only sets bits; otherwise an area that
    // moved or vanished would stay marked.
    for (int i = 0; i < kWidth; ++i) mVertices[VertexIndex(i, j)].marks &= static_cast<uint8_t>(~GV_WATER);
  }
  MarkWaterAreas();
}

// Answers 0 when no cell in the square is marked, 1 when all are, and 2 when the marks alone don't
// settle it: three marked cells of four give 2.
int SceneGrid::ClassifyWaterArea(float x, float y, float r) const {
  const int x0 = std::clamp(CellIndexUnclamped(x - r), 0, kWidth - 1);
  const int y0 = std::clamp(CellIndexUnclamped(y - r), 0, kWidth - 1);
  // The lower bound x0 keeps the range at one cell or more, even for a negative radius. Squares
  // beyond the grid fall on its edge cells.
  const int x1 = std::clamp(CellIndexUnclamped(x + r), x0, kWidth - 1);
  const int y1 = std::clamp(CellIndexUnclamped(y + r), y0, kWidth - 1);
  int cells = 0;
  int marked = 0;
  for (int j = y0; j <= y1; ++j) {
    for (int i = x0; i <= x1; ++i) {
      // More than one entry in a cell gives 2 at once, whatever the marks say.
      if (mCells[CellSlot(i, j)].size() > 1) return 2;
      ++cells;
      if ((mVertices[VertexIndex(i, j)].marks & GV_WATER) != 0) ++marked;
    }
  }
  if (marked == 0) return 0;
  return marked == cells ? 1 : 2;
}

bool SceneGrid::IsInVirtualObjectArea(float x, float y, float z, bool ignoreHeight) {
  // The cheap test on a single cell comes first and spares the object search where it answers 0.
  if (ClassifyWaterArea(x, y, 0.0f) == 0) return false;
  if (!FindObjects(x, y, z, 1.0f, AK_VIRTUAL_OBJECT)) return false;
  // Held while the loop walks mResults. Leave the loop by break, as a return inside it would skip
  // the reset below.
  mResultsInUse = true;
  bool answer = false;
  for (const Actor* actor : mResults) {
    const VirtualTerrainValues* terrain = actor->GetVirtualTerrain();
    const Polygon* polygon = actor->GetPolygon();
    if (terrain == nullptr || !terrain->IsWaterType() || polygon == nullptr) continue;
    if (!polygon->Contains(x, y)) continue;
    // Both height bounds are exclusive: a point exactly on the box's top or bottom is outside
    // unless the height is ignored.
    if (ignoreHeight || (actor->GetBoxMin().z < z && z < actor->GetBoxMax().z)) {
      answer = true;
      break;
    }
  }
  mResultsInUse = false;
  return answer;
}
