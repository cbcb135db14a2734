// Scene grid: cells, registration and the object queries.
#include "game/scene/scene_grid.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <climits>

#include "game/objects/actor.h"
#include "game/scene/polygon.h"

BLCVar zq_smooth_Camfloor_dist("zq_smooth_Camfloor_dist", 1000.0f);

namespace {

// A corner far from any view, so that the next visible-area update always runs.
constexpr eng::Vec4 kFarCorner{-65500.0f, 65500.0f, -65500.0f, 1.0f};

}  // namespace

SceneGrid::SceneGrid()
    : mCells(kCellCount),
      mOccupied(static_cast<size_t>(kWidth) * kRowWords, 0u),
      mOwners(kCellCount),
      mOwnersOccupied(static_cast<size_t>(kWidth) * kRowWords, 0u),
      mCellKinds(kCellCount, 0u),
      mOwnerKinds(kCellCount, 0u),
      mVertices(kVertexCount),
      mAmbientBits(kCellCount, 0u),
      mAreas(kCellCount, 0u),
      mCellStack(kCellCount, 0) {
  mResults.reserve(512);
  mViewCorners.fill(eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f});
}

SceneGrid::~SceneGrid() = default;

void SceneGrid::Clear() {
  // Only the listed cells hold entries: a cell is listed from its first entry until it is empty.
  const auto clearListed = [](std::vector<Cell>& cells, std::vector<uint64_t>& bits, std::vector<uint32_t>& kinds) {
    for (size_t w = 0; w < bits.size(); ++w) {
      for (uint64_t word = bits[w]; word != 0; word &= word - 1) {
        const size_t slot = w * 64 + static_cast<size_t>(std::countr_zero(word));
        cells[slot].clear();
        kinds[slot] = 0u;
      }
      bits[w] = 0;
    }
  };
  clearListed(mCells, mOccupied, mCellKinds);
  clearListed(mOwners, mOwnersOccupied, mOwnerKinds);
  std::fill(mAmbientBits.begin(), mAmbientBits.end(), 0u);
  std::fill(mAreas.begin(), mAreas.end(), uint8_t{0});
  ClearCellStack();
  std::fill(mVertices.begin(), mVertices.end(), GridVertex{});
  mVisibleRect = {0, 0, 0, 0};
  mQueryStamp = 0;
  mResultsInUse = false;
  mViewCorners.fill(kFarCorner);
}

int SceneGrid::CellIndexUnclamped(float c) {
  const double scaled = (static_cast<double>(c) + kHalfExtent) * (1.0 / kCellSize);
  // Far values (and NaN) are held to a range the integer conversion can take; they stay far
  // outside the grid. The truncation toward zero keeps (-1, 0) in cell 0.
  constexpr double kFar = 1e6;
  if (!(scaled > -kFar)) return -static_cast<int>(kFar);
  if (scaled >= kFar) return static_cast<int>(kFar);
  return static_cast<int>(scaled);
}

int SceneGrid::CellIndex(float c) { return CellIndexUnclamped(c); }

bool SceneGrid::ComputeRect(float minX, float minY, float maxX, float maxY, Rect& rect) {
  return ClampIndexRect(CellIndexUnclamped(minX), CellIndexUnclamped(minY), CellIndexUnclamped(maxX),
                        CellIndexUnclamped(maxY), rect);
}

bool SceneGrid::ClampIndexRect(int x0, int y0, int x1, int y1, Rect& rect) {
  if (x0 >= kWidth || y0 >= kWidth || x1 < 0 || y1 < 0) return false;
  rect.x0 = std::max(x0, 0);
  rect.y0 = std::max(y0, 0);
  rect.x1 = std::min(x1, kWidth - 1);
  rect.y1 = std::min(y1, kWidth - 1);
  return true;
}

void SceneGrid::MarkOccupied(std::vector<uint64_t>& bits, int i, int j, bool occupied) {
  uint64_t& word = bits[static_cast<size_t>(j) * kRowWords + static_cast<size_t>(i / 64)];
  const uint64_t bit = uint64_t{1} << (i % 64);
  word = occupied ? (word | bit) : (word & ~bit);
}

template <class Visit>
void SceneGrid::ForOccupiedCells(const std::vector<uint64_t>& bits, int j, int x0, int x1, Visit&& visit) {
  if (x0 > x1) return;
  const uint64_t* row = &bits[static_cast<size_t>(j) * kRowWords];
  for (int w = x0 / 64; w <= x1 / 64; ++w) {
    const int lo = std::max(x0 - w * 64, 0);
    const int hi = std::min(x1 - w * 64, 63);
    uint64_t word = row[w] & (~uint64_t{0} << lo) & (~uint64_t{0} >> (63 - hi));
    while (word != 0) {
      const int i = w * 64 + std::countr_zero(word);
      word &= word - 1;
      if (visit(i)) return;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Registration

void SceneGrid::AddObject(Actor* actor) {
  if (actor == nullptr) return;
  const eng::Vec3& lo = actor->GetBoxMin();
  const eng::Vec3& hi = actor->GetBoxMax();
  assert(!ListedInStoredRect(actor) && "actor registered twice in the scene grid");
  Rect rect{};
  if (!ComputeRect(lo.x, lo.y, hi.x, hi.y, rect)) return;
  actor->mGridRect[0] = rect.x0;
  actor->mGridRect[1] = rect.y0;
  actor->mGridRect[2] = rect.x1;
  actor->mGridRect[3] = rect.y1;

  const uint32_t kind = actor->GetKind();
  const Polygon* polygon = actor->GetPolygon();
  const VirtualTerrainValues* terrain = actor->GetVirtualTerrain();
  const float polygonTop = polygon != nullptr ? polygon->mBoundsMax.z : hi.z;
  // Liquids and virtual objects are listed only in the cells whose corner their area holds.
  const bool sparse = kind == AK_LIQUID || kind == AK_VIRTUAL_OBJECT;
  const CellEntry entry{actor, kind | actor->mGridMarks, static_cast<int16_t>(sparse ? -1 : rect.x0),
                        static_cast<int16_t>(sparse ? -1 : rect.y0)};
  // A liquid is asked about a row of corners at a time (a long outline is walked once a row).
  std::vector<float> rowX;
  std::vector<uint8_t> rowInside;
  if (kind == AK_LIQUID)
    for (int i = rect.x0; i <= rect.x1; ++i) rowX.push_back(CornerX(i));
  for (int j = rect.y0; j <= rect.y1; ++j) {
    if (kind == AK_LIQUID) actor->AreaContainsRow(CornerX(j), rowX, rowInside);
    for (int i = rect.x0; i <= rect.x1; ++i) {
      const float cx = CornerX(i);
      const float cy = CornerX(j);
      GridVertex& vertex = mVertices[VertexIndex(i, j)];
      if (kind == AK_LIQUID) {
        if (rowInside[static_cast<size_t>(i - rect.x0)] == 0) continue;
        if (actor->RaisesTerrain()) vertex.terrainHeight = std::max(vertex.terrainHeight, polygonTop + 10.0f);
      } else if (kind == AK_VIRTUAL_OBJECT) {
        if (polygon == nullptr || !polygon->Contains(cx, cy)) continue;
        if (terrain != nullptr) {
          if (terrain->footprints) vertex.marks |= GV_FOOTPRINT;
          if (terrain->dustEffects) vertex.marks |= GV_DUST;
          if (terrain->virtualFloor > 0.0f) {
            // The floor rises from the polygon's top at its edge to the full height at the
            // smoothing distance inside.
            const float d = polygon->GetDistance(eng::Vec3{cx, cy, 0.0f}, true, nullptr);
            float m = terrain->height;
            const float t = zq_smooth_Camfloor_dist.GetFloat();
            if (t > d) m = m * d / t;
            vertex.virtualFloorHeight = polygonTop + m;
          }
        }
      }
      mCells[CellSlot(i, j)].push_back(entry);
      mCellKinds[CellSlot(i, j)] |= entry.kind;
      MarkOccupied(mOccupied, i, j, true);
      if (sparse || (i == rect.x0 && j == rect.y0)) {
        mOwners[CellSlot(i, j)].push_back(entry);
        mOwnerKinds[CellSlot(i, j)] |= entry.kind;
        MarkOccupied(mOwnersOccupied, i, j, true);
      }
    }
  }
  actor->mGridStamp = 0;
  if ((kind == AK_OBJECT && actor->HasFloors()) || kind == AK_OPEN_HOUSE) mFloors.AddObject(actor);
}

bool SceneGrid::RemoveObject(Actor* actor, bool force) {
  if (actor == nullptr) return true;
  int* stored = actor->mGridRect;
  if (stored[0] >= kWidth || stored[1] >= kWidth || stored[3] < 0 || stored[2] < 0) return true;
  if (!force) {
    const eng::Vec3& lo = actor->GetBoxMin();
    const eng::Vec3& hi = actor->GetBoxMax();
    if (CellIndexUnclamped(lo.x) == stored[0] && CellIndexUnclamped(lo.y) == stored[1] &&
        CellIndexUnclamped(hi.x) == stored[2] && CellIndexUnclamped(hi.y) == stored[3]) {
      return false;
    }
  }
  const uint32_t kind = actor->GetKind();
  const VirtualTerrainValues* terrain = actor->GetVirtualTerrain();
  // The stored rectangle is the grid's own, but it is held inside the grid all the same.
  const int x0 = std::max(stored[0], 0);
  const int y0 = std::max(stored[1], 0);
  const int x1 = std::min(stored[2], kWidth - 1);
  const int y1 = std::min(stored[3], kWidth - 1);
  for (int j = y0; j <= y1; ++j) {
    for (int i = x0; i <= x1; ++i) {
      Cell& cell = mCells[CellSlot(i, j)];
      const auto it = std::find_if(cell.begin(), cell.end(), [actor](const CellEntry& e) { return e.actor == actor; });
      if (it == cell.end()) continue;
      const CellEntry found = *it;
      cell.erase(it);
      mCellKinds[CellSlot(i, j)] = KindsOf(cell);
      if (cell.empty()) MarkOccupied(mOccupied, i, j, false);
      if (found.x0 < 0 || (found.x0 == i && found.y0 == j)) {
        Cell& owners = mOwners[CellSlot(i, j)];
        const auto owner = std::find_if(owners.begin(), owners.end(), [actor](const CellEntry& e) { return e.actor == actor; });
        if (owner != owners.end()) owners.erase(owner);
        mOwnerKinds[CellSlot(i, j)] = KindsOf(owners);
        if (owners.empty()) MarkOccupied(mOwnersOccupied, i, j, false);
      }
      if (kind == AK_VIRTUAL_OBJECT && terrain != nullptr) {
        GridVertex& vertex = mVertices[VertexIndex(i, j)];
        if (terrain->footprints) vertex.marks &= static_cast<uint8_t>(~GV_FOOTPRINT);
        if (terrain->dustEffects) vertex.marks &= static_cast<uint8_t>(~GV_DUST);
        if (terrain->virtualFloor > 0.0f) vertex.virtualFloorHeight = kNoVirtualFloor;
      } else if (kind == AK_LIQUID) {
        UpdateVertices(i, j, i, j);
      }
    }
  }
  if (kind == AK_OBJECT || kind == AK_OPEN_HOUSE) mFloors.RemoveObject(actor);
  stored[0] = stored[1] = stored[2] = stored[3] = -1;
  return true;
}

void SceneGrid::SetMarks(Actor* actor, uint32_t marks) {
  if (actor == nullptr || actor->mGridMarks == marks) return;
  actor->mGridMarks = marks;
  const int* stored = actor->mGridRect;
  if (stored[0] >= kWidth || stored[1] >= kWidth || stored[3] < 0 || stored[2] < 0) return;
  const uint32_t kind = actor->GetKind() | marks;
  const auto mark = [&](std::vector<Cell>& cells, std::vector<uint32_t>& kinds, size_t slot) {
    bool found = false;
    for (CellEntry& e : cells[slot]) {
      if (e.actor != actor) continue;
      e.kind = kind;
      found = true;
    }
    if (found) kinds[slot] = KindsOf(cells[slot]);
  };
  for (int j = std::max(stored[1], 0); j <= std::min(stored[3], kWidth - 1); ++j) {
    for (int i = std::max(stored[0], 0); i <= std::min(stored[2], kWidth - 1); ++i) {
      mark(mCells, mCellKinds, CellSlot(i, j));
      mark(mOwners, mOwnerKinds, CellSlot(i, j));
    }
  }
}

bool SceneGrid::ContainsObject(const Actor* actor) const {
  if (actor == nullptr) return false;
  for (const Cell& cell : mCells) {
    for (const CellEntry& e : cell) {
      if (e.actor == actor) return true;
    }
  }
  return false;
}

bool SceneGrid::ListedInStoredRect(const Actor* actor) const {
  const int* stored = actor->mGridRect;
  Rect rect{};
  if (stored[0] > stored[2] || stored[1] > stored[3]) return false;
  if (!ClampIndexRect(stored[0], stored[1], stored[2], stored[3], rect)) return false;
  for (int j = rect.y0; j <= rect.y1; ++j) {
    for (int i = rect.x0; i <= rect.x1; ++i) {
      for (const CellEntry& e : mCells[CellSlot(i, j)]) {
        if (e.actor == actor) return true;
      }
    }
  }
  return false;
}

std::vector<Actor*> SceneGrid::GetCellObjects(int i, int j) const {
  std::vector<Actor*> list;
  if (i < 0 || j < 0 || i >= kWidth || j >= kWidth) return list;
  const Cell& cell = mCells[CellSlot(i, j)];
  for (auto it = cell.rbegin(); it != cell.rend(); ++it) list.push_back(it->actor);
  return list;
}

// ---------------------------------------------------------------------------------------------
// Queries

int32_t SceneGrid::NextStamp() {
  mResults.clear();
  // Before the counter would run past its range (or when a savegame brought a negative one),
  // every listed actor goes back to stamp 0 and counting starts again at 1, so an old stamp is
  // never handed out a second time while an actor still carries it.
  if (mQueryStamp < 0 || mQueryStamp == INT32_MAX) {
    for (const Cell& cell : mCells) {
      for (const CellEntry& e : cell) e.actor->mGridStamp = 0;
    }
    mQueryStamp = 0;
  }
  return ++mQueryStamp;
}

uint32_t SceneGrid::KindsOf(const Cell& cell) {
  uint32_t kinds = 0u;
  for (const CellEntry& e : cell) kinds |= e.kind;
  return kinds;
}

void SceneGrid::CollectCellByStamp(const Cell& cell, int32_t stamp, uint32_t kinds) {
  for (auto it = cell.rbegin(); it != cell.rend(); ++it) {
    const CellEntry& e = *it;
    if ((e.kind & kinds) == 0 || e.actor->mGridStamp == stamp) continue;
    mResults.push_back(e.actor);
    e.actor->mGridStamp = stamp;
  }
}

// A fully listed actor is taken in the cell (max(x0, rect.x0), max(y0, rect.y0)) of its first
// cell x0, y0: in a cell past the query's first row and column that is only its own first cell.
// Those cells are read from the owner lists, which hold exactly the entries that can be taken
// there, in the same order.
// The walk has no branch per entry: whether an entry is taken is computed and the actor written
// behind the answer, which grows only when it is (the kind filter and the first-cell test are as
// good as random to a branch predictor). Stamps are set once the walk is over; only sparsely
// listed actors, which the walk tells apart by their stamp, are stamped as they are taken.
void SceneGrid::Collect(const Rect& rect, int32_t stamp, uint32_t kinds, const Actor* exclude) {
  Prefetch(rect);
  size_t count = mResults.size();
  const auto walk = [&](const Cell& cell, int i, int j, bool owners) {
    // A cell that lists none of the kinds has nothing to give.
    if (((owners ? mOwnerKinds : mCellKinds)[CellSlot(i, j)] & kinds) == 0) return false;
    // Room behind the answer for every entry of the cell, grown a little ahead so that most
    // cells find it there.
    if (mResults.size() < count + cell.size()) mResults.resize(count + cell.size() + 32);
    Actor** out = mResults.data();
    for (auto it = cell.rbegin(); it != cell.rend(); ++it) {
      const CellEntry& e = *it;
      // 0 or 1, combined with & so that no test becomes a branch.
      size_t take = static_cast<size_t>((e.kind & kinds) != 0) & static_cast<size_t>(e.actor != exclude);
      if (e.x0 < 0) {
        take &= static_cast<size_t>(e.actor->mGridStamp != stamp);
        if (take != 0) e.actor->mGridStamp = stamp;
      } else if (!owners) {
        take &= static_cast<size_t>(i == std::max<int>(e.x0, rect.x0)) &
                static_cast<size_t>(j == std::max<int>(e.y0, rect.y0));
      }
      out[count] = e.actor;
      count += take;
    }
    return false;
  };
  const size_t first = count;
  for (int j = rect.y0; j <= rect.y1; ++j) {
    const bool whole = j == rect.y0;
    ForOccupiedCells(mOccupied, j, rect.x0, whole ? rect.x1 : rect.x0,
                     [&](int i) { return walk(mCells[CellSlot(i, j)], i, j, false); });
    if (whole) continue;
    ForOccupiedCells(mOwnersOccupied, j, rect.x0 + 1, rect.x1,
                     [&](int i) { return walk(mOwners[CellSlot(i, j)], i, j, true); });
  }
  mResults.resize(count);
  for (size_t k = first; k < count; ++k) mResults[k]->mGridStamp = stamp;
}

// The cells of a query lie in several rows, and each cell's entries in a block of their own:
// walked one after another, every cell costs two dependent cache misses in turn. Reading the
// cell lists of every listed cell first (loads that do not wait for one another) and asking for
// their entries lets those misses overlap before the walk reads them in order.
void SceneGrid::Prefetch(const Rect& rect) const {
  const auto entries = [](const Cell& cell) {
    __builtin_prefetch(&cell.back());
    __builtin_prefetch(&cell.front());
  };
  for (int j = rect.y0; j <= rect.y1; ++j) {
    const bool first = j == rect.y0;
    ForOccupiedCells(mOccupied, j, rect.x0, first ? rect.x1 : rect.x0, [&](int i) {
      entries(mCells[CellSlot(i, j)]);
      return false;
    });
    if (first) continue;
    ForOccupiedCells(mOwnersOccupied, j, rect.x0 + 1, rect.x1, [&](int i) {
      entries(mOwners[CellSlot(i, j)]);
      return false;
    });
  }
}

bool SceneGrid::FindObjects(float x, float y, float z, float r, uint32_t kinds) {
  (void)z;
  mResults.clear();
  Rect rect{};
  if (!ComputeRect(x - r, y - r, x + r, y + r, rect)) return false;
  Collect(rect, NextStamp(), kinds, nullptr);
  return !mResults.empty();
}

bool SceneGrid::FindObjectsNearObject(Actor* actor, float margin, uint32_t kinds) {
  mResults.clear();
  if (actor == nullptr) return false;
  const eng::Vec3& lo = actor->GetBoxMin();
  const eng::Vec3& hi = actor->GetBoxMax();
  Rect rect{};
  if (!ComputeRect(lo.x - margin, lo.y - margin, hi.x + margin, hi.y + margin, rect)) return false;
  const int32_t stamp = NextStamp();
  actor->mGridStamp = stamp;
  Collect(rect, stamp, kinds, actor);
  return !mResults.empty();
}

bool SceneGrid::FindObjectsInRect(int x, int y, int w, int h, uint32_t kinds) {
  mResults.clear();
  const int64_t x1 = static_cast<int64_t>(x) + w - 1;
  const int64_t y1 = static_cast<int64_t>(y) + h - 1;
  Rect rect{};
  if (!ClampIndexRect(x, y, static_cast<int>(std::clamp<int64_t>(x1, -1, kWidth)),
                      static_cast<int>(std::clamp<int64_t>(y1, -1, kWidth)), rect)) {
    return false;
  }
  Collect(rect, NextStamp(), kinds, nullptr);
  return !mResults.empty();
}

bool SceneGrid::FindVisibleObjects(uint32_t kinds) {
  mResults.clear();
  const int firstRow = std::max(mVisibleRect[0], 0);
  const int firstColumn = std::max(mVisibleRect[1], 0);
  const int lastRow = std::min(mVisibleRect[2], kWidth - 1);
  const int lastColumn = std::min(mVisibleRect[3], kWidth - 1);
  if (lastRow < firstRow || lastColumn < firstColumn) return false;
  const int32_t stamp = NextStamp();
  // The visible cells in scan order, each read by stamp: only the cells that list an actor are
  // visited, and of those the visible ones collected.
  for (int j = firstRow; j <= lastRow; ++j) {
    ForOccupiedCells(mOccupied, j, firstColumn, lastColumn, [&](int i) {
      if ((mVertices[VertexIndex(i, j)].marks & GV_VISIBLE) != 0)
        CollectCellByStamp(mCells[CellSlot(i, j)], stamp, kinds);
      return false;
    });
  }
  return !mResults.empty();
}

bool SceneGrid::AnyInRect(const Rect& rect, const Actor* exclude, uint32_t kinds, bool anyKind) const {
  bool found = false;
  for (int j = rect.y0; j <= rect.y1 && !found; ++j) {
    ForOccupiedCells(mOccupied, j, rect.x0, rect.x1, [&](int i) {
      if (anyKind) return found = true;  // a cell is listed only while it holds an actor
      for (const CellEntry& e : mCells[CellSlot(i, j)]) {
        if (e.actor != exclude && (e.kind & kinds) != 0) return found = true;
      }
      return false;
    });
  }
  return found;
}

bool SceneGrid::HasObjectInSquare(float x, float y, float z, float r, uint32_t kinds) const {
  (void)z;
  Rect rect{};
  return ComputeRect(x - r, y - r, x + r, y + r, rect) && AnyInRect(rect, nullptr, kinds, false);
}

bool SceneGrid::AnyObjectInSquare(float x, float y, float z, float r, const Actor* exclude, uint32_t kinds) const {
  (void)z;
  Rect rect{};
  return ComputeRect(x - r, y - r, x + r, y + r, rect) && AnyInRect(rect, exclude, kinds, exclude == nullptr);
}

bool SceneGrid::AnyObjectNearObject(const Actor* actor, float margin, uint32_t kinds) const {
  if (actor == nullptr) return false;
  const eng::Vec3& lo = actor->GetBoxMin();
  const eng::Vec3& hi = actor->GetBoxMax();
  Rect rect{};
  return ComputeRect(lo.x - margin, lo.y - margin, hi.x + margin, hi.y + margin, rect) &&
         AnyInRect(rect, actor, kinds, false);
}
