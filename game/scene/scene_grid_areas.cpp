// Scene grid: the land-area layer, its computation and the grid's stored forms.
#include <algorithm>
#include <vector>

#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/endian.h"
#include "baselib/file.h"
#include "game/objects/actor.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_names.h"

namespace {

// Whether the actor's name begins with "ign_area" (any case): such actors never shape areas.
bool IgnoredForAreas(const Actor* actor) {
  const char16_t* kPrefix = scenenames::kIgnoreAreaPrefix;
  const BLWString& name = actor->GetWideName();
  const char16_t* text = name;
  if (text == nullptr) return false;
  for (int k = 0; kPrefix[k] != 0; ++k) {
    // Only the name is lowered, so the prefix itself has to be in lower case. The zero test stops
    // at the end of a name shorter than the prefix.
    if (text[k] == 0 || BLWideToLower(text[k]) != kPrefix[k]) return false;
  }
  return true;
}

bool IsLandId(uint8_t value) { return value != AREA_NONE && value < AREA_WATER; }

}  // namespace

uint8_t SceneGrid::GetArea(int i, int j) const {
  if (i < 0 || j < 0 || i >= kWidth || j >= kWidth) return AREA_OUTSIDE;
  return mAreas[CellSlot(i, j)];
}

uint8_t SceneGrid::GetAreaAt(const eng::Vec3& position) const {
  return GetArea(CellIndexUnclamped(position.x), CellIndexUnclamped(position.y));
}

void SceneGrid::SetArea(int i, int j, uint8_t value) {
  if (i < 0 || j < 0 || i >= kWidth || j >= kWidth) return;
  mAreas[CellSlot(i, j)] = value;
}

uint8_t SceneGrid::GetAreaNear(const eng::Vec3& position) const {
  const int i = CellIndexUnclamped(position.x);
  const int j = CellIndexUnclamped(position.y);
  const uint8_t own = GetArea(i, j);
  // AREA_NONE is below AREA_WATER too, so an unassigned cell is returned as it is, here and in the
  // probes below.
  if (own < AREA_WATER) return own;
  for (int k = 0; k < 50; ++k) {
    // Looks along eight rays, not over the full square: (i + 2, j + 1) is never probed. At each
    // distance the straight neighbours come before the diagonal ones, and k ends at 49. A start
    // outside the grid can still find land once a ray enters it.
    const int probes[8][2] = {{i + k, j},     {i - k, j},     {i, j + k},     {i, j - k},
                              {i - k, j - k}, {i - k, j + k}, {i + k, j - k}, {i + k, j + k}};
    for (const auto& p : probes) {
      if (p[0] < 0 || p[1] < 0 || p[0] >= kWidth || p[1] >= kWidth) continue;
      const uint8_t value = mAreas[CellSlot(p[0], p[1])];
      if (value < AREA_WATER) return value;
    }
  }
  // Nothing found: the caller gets the water, blocked or outside value of the position's own cell
  // and has to be ready for it.
  return own;
}

bool SceneGrid::PushCell(int i, int j) {
  if (mStackTop + 1 >= kCellCount) return false;
  // Packed as i*256 + j, the reverse of CellSlot's order, so these values must not be used as cell
  // slots: (3, 5) is stored as 773, and PopCell splits it into 3 and 5 again. The increment comes
  // first, so entry 0 stays unused and mStackTop 0 means empty.
  mCellStack[static_cast<size_t>(++mStackTop)] = i * kWidth + j;
  return true;
}

bool SceneGrid::PopCell(int& i, int& j) {
  if (mStackTop <= 0) return false;
  const int32_t packed = mCellStack[static_cast<size_t>(mStackTop--)];
  i = packed / kWidth;
  j = packed % kWidth;
  return true;
}

// Writes only the cells it finds outside, water or blocked; the others keep their value, which is
// why ComputeAreas clears the layer first. Actors are read from the cell lists, so they have to be
// registered before this runs.
void SceneGrid::MarkBlockedCells(const Polygon* outerBoundary) {
  const bool bounded = outerBoundary != nullptr && outerBoundary->GetPointCount() > 0;
  for (int j = 0; j < kWidth; ++j) {
    for (int i = 0; i < kWidth; ++i) {
      const float cx = CornerX(i);
      const float cy = CornerX(j);
      uint8_t& area = mAreas[CellSlot(i, j)];
      // Without a boundary, or with one that has no points, no cell is outside. Cells that are
      // outside skip the actor walk, so nothing listed there can change them.
      if (bounded && !outerBoundary->Contains(cx, cy)) {
        area = AREA_OUTSIDE;
        continue;
      }
      for (auto it = mCells[CellSlot(i, j)].rbegin(), end = mCells[CellSlot(i, j)].rend(); it != end; ++it) {
        const Actor* actor = it->actor;
        const uint32_t kind = actor->GetKind();
        if (kind == AK_VIRTUAL_OBJECT) {
          const VirtualTerrainValues* terrain = actor->GetVirtualTerrain();
          // A virtual object shapes areas only when both its offroad and civilian values are zero.
          if (terrain == nullptr || terrain->offroad != 0.0f || terrain->civilian != 0.0f || IgnoredForAreas(actor)) {
            continue;
          }
          if (terrain->IsWaterType()) {
            area = AREA_WATER;
            // Water ends the walk while blocked lets it go on, so a cell with both ends as water,
            // whichever actor is newer.
            break;
          }
          area = AREA_BLOCKED;
        } else if ((kind & (AK_OBJECT | AK_HOUSE | AK_VEHICLE | AK_PERSON | AK_OPEN_HOUSE)) != 0) {
          if (!actor->IsGridBlocking() || IgnoredForAreas(actor)) continue;
          const float halfHeight = (actor->GetBoxMax().z - actor->GetBoxMin().z) * 0.5f;
          const eng::Vec3 centre{cx, cy, actor->GetBoxMin().z};
          if (actor->IntersectsCollisionBox(centre, eng::Vec3{64.0f, 64.0f, halfHeight})) area = AREA_BLOCKED;
        }
      }
    }
  }
}

// The 4-connected region of `oldValue` cells around (i, j) becomes `newValue`. The fill keeps
// its own stack of cells to visit instead of recursing: a region can cover most of the map.
void SceneGrid::FloodFillArea(uint8_t newValue, uint8_t oldValue, int i, int j) {
  std::vector<uint8_t> mask;  // empty: no cell is marked
  FloodFillAreaMasked(mask, newValue, oldValue, i, j);
}

void SceneGrid::FloodFillAreaMasked(std::vector<uint8_t>& mask, uint8_t newValue, uint8_t oldValue, int i, int j) {
  // Equal values must be refused: a visited cell would still match oldValue and be pushed again
  // without end.
  if (newValue == oldValue || i < 0 || j < 0 || i >= kWidth || j >= kWidth) return;
  if (mAreas[CellSlot(i, j)] != oldValue) return;
  // A mask of any other size is ignored, which is how FloodFillArea passes an empty one.
  const bool masked = mask.size() == static_cast<size_t>(kCellCount);
  // Cells are set when pushed, so each enters the stack once.
  std::vector<int32_t> stack;
  auto visit = [&](int ci, int cj) {
    const size_t slot = CellSlot(ci, cj);
    if (mAreas[slot] != oldValue) return;
    mAreas[slot] = newValue;
    if (masked) mask[slot] |= 0x02;
    stack.push_back(static_cast<int32_t>(slot));
  };
  visit(i, j);
  while (!stack.empty()) {
    const int32_t slot = stack.back();
    stack.pop_back();
    const int ci = slot % kWidth;
    const int cj = slot / kWidth;
    if (ci > 0) visit(ci - 1, cj);
    if (cj + 1 < kWidth) visit(ci, cj + 1);
    if (ci + 1 < kWidth) visit(ci + 1, cj);
    if (cj > 0) visit(ci, cj - 1);
  }
}

// Walks the 4-connected blocked region around (i, j) and reports the land it borders. The caller
// passes id -1 and count 0. The mask persists between calls, so a region already walked returns at
// once with both untouched. Uses the shared cell stack and discards what it held.
void SceneGrid::ExploreBlockedRegion(std::vector<uint8_t>& mask, int i, int j, int& id, int& count) {
  if (i < 0 || j < 0 || i >= kWidth || j >= kWidth) return;
  if (mask[CellSlot(i, j)] != 0) return;
  ClearCellStack();
  // Cells are marked when pushed, so each blocked cell enters the stack once and the stack
  // (which holds all cells but one) cannot run full before the region is walked.
  mask[CellSlot(i, j)] = 1;
  if (mAreas[CellSlot(i, j)] != AREA_BLOCKED || !PushCell(i, j)) return;
  int ci = 0, cj = 0;
  while (PopCell(ci, cj)) {
    const int neighbours[4][2] = {{ci - 1, cj}, {ci, cj + 1}, {ci + 1, cj}, {ci, cj - 1}};
    for (const auto& n : neighbours) {
      if (n[0] < 0 || n[1] < 0 || n[0] >= kWidth || n[1] >= kWidth) continue;
      const size_t slot = CellSlot(n[0], n[1]);
      const uint8_t value = mAreas[slot];
      if (mask[slot] != 0) continue;
      if (value == AREA_BLOCKED) {
        mask[slot] = 1;
        if (!PushCell(n[0], n[1])) return;
      } else if (IsLandId(value)) {
        // count is not the number of different ids: it is 1 for the first id met and grows at
        // every contact with another one. Contacts 3, 3, 5, 5 give id 3 and count 3. Only 0 (no
        // land) and 1 (a single id) have an exact meaning. Water and outside cells are passed
        // over.
        if (id == -1) {
          id = value;
          count = 1;
        } else if (value != id) {
          ++count;
        }
      }
    }
  }
}

// Runs in a fixed order: mark obstacles, flood land from the bridge ends, block the land left
// over, then hand blocked regions that border a single area to that area. Ids follow the order of
// the bridge points, so the same order is needed to get the same ids.
bool SceneGrid::ComputeAreas(const GridAreaSources& sources) {
  std::fill(mAreas.begin(), mAreas.end(), uint8_t{AREA_NONE});
  MarkBlockedCells(sources.outerBoundary);

  int next = 1;
  for (GridBridgePoint* point : sources.bridgePoints) {
    if (point == nullptr) continue;
    bool full = false;
    for (int end = 0; end < 2 && !full; ++end) {
      const eng::Vec3 position = point->GetEndPosition(end);
      const int i = CellIndexUnclamped(position.x);
      const int j = CellIndexUnclamped(position.y);
      if (i < 0 || j < 0 || i >= kWidth || j >= kWidth) continue;
      const uint8_t value = mAreas[CellSlot(i, j)];
      // An end outside the grid or on a water, blocked or outside cell gets no SetEndArea call and
      // keeps the area it had.
      if (value >= AREA_WATER) continue;
      // An earlier flood already reached this end, so it shares that id and uses up no new one.
      // Two ends on connected land thus get equal ids.
      if (value != AREA_NONE) {
        point->SetEndArea(end, value);
        continue;
      }
      point->SetEndArea(end, static_cast<uint8_t>(next));
      FloodFillArea(static_cast<uint8_t>(next), AREA_NONE, i, j);
      // Giving out id 250 ends the whole pass, as higher values are not area ids; the ends after
      // it get no call.
      if (++next == AREA_MAX_ID + 1) full = true;
    }
    if (full) break;
  }

  // Land that no bridge end reached counts as blocked from here on, so the pass below can merge it
  // as well.
  for (uint8_t& value : mAreas) {
    if (value == AREA_NONE) value = AREA_BLOCKED;
  }

  std::vector<uint8_t> mask(static_cast<size_t>(kCellCount), 0);
  for (int j = 0; j < kWidth; ++j) {
    for (int i = 0; i < kWidth; ++i) {
      const size_t slot = CellSlot(i, j);
      if (mAreas[slot] != AREA_BLOCKED || mask[slot] != 0) continue;
      int id = -1;
      int count = 0;
      ExploreBlockedRegion(mask, i, j, id, count);
      // A house standing inside area 3 borders only 3 and becomes part of it; a wall between areas
      // 3 and 5 gives at least 2 and stays blocked, as does a region bordering no land. Two
      // blocked regions never touch side by side, so one merge cannot change the result of
      // another.
      if (count == 1) {
        FloodFillAreaMasked(mask, static_cast<uint8_t>(id), AREA_BLOCKED, i, j);
        // Takes back the bit the fill set and leaves 0x01, the mark of cells already explored.
        for (uint8_t& m : mask) m &= static_cast<uint8_t>(~0x02);
      }
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Stored forms

bool SceneGrid::WriteSection(BLFile* file) const {
  if (file == nullptr) return false;
  uint8_t head[8];
  // Header of two little-endian words, version then width; the 65536 area bytes follow in CellSlot
  // order with no length before them.
  BLPutLE32(head, kSectionVersion);
  BLPutLE32(head + 4, static_cast<uint32_t>(kWidth));
  return file->Write(head, 8) == 8 && file->Write(mAreas.data(), kCellCount) == kCellCount;
}

bool SceneGrid::ReadSection(BLFile* file) {
  uint8_t field[4];
  if (file == nullptr || file->Read(field, 4) != 4) {
    BLConsolePrintf("?SceneGrid::ReadSection: the section is cut short.");
    return false;
  }
  // Older versions are accepted and read with the same layout, so a change of layout needs a
  // branch on this value.
  if (BLGetLE32(field) > kSectionVersion) {
    BLConsolePrintf("?Invalid grid version.");
    return false;
  }
  if (file->Read(field, 4) != 4) {
    BLConsolePrintf("?SceneGrid::ReadSection: the section is cut short.");
    return false;
  }
  if (BLGetLE32(field) != static_cast<uint32_t>(kWidth)) {
    BLConsolePrintf("?Invalid grid size.");
    return false;
  }
  // Read aside first, so that a short section leaves the layer as it was.
  std::vector<uint8_t> areas(static_cast<size_t>(kCellCount));
  if (file->Read(areas.data(), kCellCount) != kCellCount) {
    BLConsolePrintf("?SceneGrid::ReadSection: the section is cut short.");
    return false;
  }
  mAreas.swap(areas);
  return true;
}

bool SceneGrid::SerializeTo(BLArchive& archive) const {
  archive.WriteInt32(kWidth);
  archive.WriteBlock(mAreas.data(), kCellCount);
  archive.WriteInt32(mQueryStamp);
  return true;
}

bool SceneGrid::SerializeFrom(BLArchive& archive) {
  int32_t width = 0;
  archive.ReadInt32(width);
  if (archive.HasFailed()) {
    BLConsolePrintf("?SceneGrid::SerializeFrom failed 1");
    return false;
  }
  if (width != kWidth) {
    BLConsolePrintf("?Invalid grid size: %i", width);
    archive.SetFailed();
    return false;
  }
  std::vector<uint8_t> areas(static_cast<size_t>(kCellCount));
  const int read = archive.ReadBlock(areas.data(), kCellCount);
  // ReadBlock's count includes 4 bytes besides the data, so a full block answers 65540. A failed
  // archive skips this test and is reported by the check after the stamp.
  if (!archive.HasFailed() && read != 4 + kCellCount) {
    // A block of any other length than one byte per cell is not the grid's.
    BLConsolePrintf("?SceneGrid::SerializeFrom: the area block holds %i bytes, not %i", read > 0 ? read - 4 : 0,
                    kCellCount);
    archive.SetFailed();
    return false;
  }
  int32_t stamp = 0;
  archive.ReadInt32(stamp);
  if (archive.HasFailed()) {
    BLConsolePrintf("?SceneGrid::SerializeFrom failed 2");
    return false;
  }
  // Both values are taken over only after every read succeeded; a failure above leaves the layer
  // and the stamp as they were.
  mAreas.swap(areas);
  mQueryStamp = stamp;
  return true;
}
