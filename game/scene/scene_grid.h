// SceneGrid: the spatial index of the map. The square from -16384 to +16384 on x and y is cut
// into 256 x 256 cells of 128 units; every cell lists the actors whose footprint touches it.
// On top of the cells the grid keeps a lattice of 257 x 257 vertices (terrain heights, normals
// and marks, traced lazily through a ray caster), the walkable floor triangles of objects, one
// byte of land-area identifier per cell, and a word of ambient-sound bits per cell together
// with the camera's visible area.
//
// Cell (i, j) covers x from i*128 - 16384 and y from j*128 - 16384, 128 units each way; its
// lower-left corner is vertex (i, j). Cell arrays are indexed j*256 + i, vertex arrays
// j*257 + i.
//
// The collecting queries (FindObjects...) answer into one result list owned by the grid, which
// the next query overwrites: a caller that queries again while walking an answer copies it
// first. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "baselib/cvar.h"
#include "engine/math.h"
#include "game/scene/floor_grid.h"
#include "game/scene/record_versions.h"

class Actor;
class BLArchive;
class BLFile;
class Polygon;

// Distance from a virtual floor polygon's edge over which its floor rises to full height.
extern BLCVar zq_smooth_Camfloor_dist;

// The answer of a vertical ray: hit position and surface normal (w of both is 1 on a hit).
struct GridRayHit {
  eng::Vec4 position{0, 0, 0, 1};
  eng::Vec4 normal{0, 0, 0, 1};
};

// The ray cast that traces the vertex lattice. It must see only the terrain and static
// geometry: movable bodies (crates, ragdolls, vehicles) are not ground.
class GridRayCaster {
 public:
  virtual ~GridRayCaster() = default;
  // The first hit of the segment from `from` to `to`; false, and `hit` untouched, for none.
  virtual bool CastRay(const eng::Vec3& from, const eng::Vec3& to, GridRayHit& hit) = 0;
};

// A bridge install point as the area computation sees it. End 0 is the end with command-point
// code 35, end 1 the one with code 32.
class GridBridgePoint {
 public:
  virtual ~GridBridgePoint() = default;
  virtual eng::Vec3 GetEndPosition(int end) const = 0;
  virtual void SetEndArea(int end, uint8_t area) = 0;
  // The area id stored for the end (what a laid bridge asks of the point it spans).
  virtual uint8_t GetEndArea(int end) const {
    (void)end;
    return 0;
  }
};

// What the scene hands to the area computation: its outer boundary (null or empty: no
// boundary) and its bridge install points in ascending identifier order.
struct GridAreaSources {
  const Polygon* outerBoundary = nullptr;
  std::vector<GridBridgePoint*> bridgePoints;
};

// One lattice vertex.
struct GridVertex {
  // Normal x, y, z and, fourth, the weight the trace hands back with it (always 1).
  float normal[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  float terrainHeight = -780.0f;
  float virtualFloorHeight = -1e30f;
  uint8_t marks = 0x02;  // GV_DIRTY
};

// Marks of a vertex.
enum GridVertexMark : uint8_t {
  GV_FOOTPRINT = 0x01,
  GV_DIRTY = 0x02,
  GV_VISIBLE = 0x04,
  GV_WATER = 0x08,
  GV_DUST = 0x10,
};

// Values of the area layer; 1 to 250 are land area identifiers.
enum GridArea : uint8_t {
  AREA_NONE = 0,
  AREA_MAX_ID = 250,
  AREA_WATER = 253,
  AREA_BLOCKED = 254,
  AREA_OUTSIDE = 255,
};

class SceneGrid {
 public:
  static constexpr int kExtent = 32768;
  static constexpr int kHalfExtent = 16384;
  static constexpr int kCellSize = 128;
  static constexpr int kWidth = kExtent / kCellSize;        // cells per side
  static constexpr int kCellCount = kWidth * kWidth;
  static constexpr int kVertexWidth = kWidth + 1;           // vertices per side
  static constexpr int kVertexCount = kVertexWidth * kVertexWidth;
  static constexpr float kOutsideHeight = -780.0f;
  static constexpr float kNoVirtualFloor = -1e30f;
  // Versions of the map section this program writes and reads.
  static constexpr uint32_t kSectionVersion = RecordVersion::kGridSection;

  SceneGrid();
  SceneGrid(const SceneGrid&) = delete;
  SceneGrid& operator=(const SceneGrid&) = delete;
  ~SceneGrid();

  // The ray cast that traces vertices (not owned; null: nothing is ever hit).
  void SetRayCaster(GridRayCaster* caster) { mRayCaster = caster; }
  GridRayCaster* GetRayCaster() const { return mRayCaster; }

  // Empties the cells, the ambient and area layers and the cell stack, resets every vertex,
  // the visible area and the query stamp. The floor index is left alone.
  void Clear();

  // --- Registration ---
  // Registers the actor in the cells its box touches. Callers remove it first: registering an
  // actor that is still listed is a fault that debug builds stop at.
  void AddObject(Actor* actor);
  // Unregisters it. With `force` false an actor whose box still maps to its stored rectangle
  // keeps its registration and the answer is false; otherwise true.
  bool RemoveObject(Actor* actor, bool force);
  // Sets the bits the actor's entries carry besides its kind (Actor::mGridMarks) and changes its
  // listed entries to match, so that queries for those bits find the actor from now on or no
  // longer. An actor not registered only keeps the bits for its registration.
  void SetMarks(Actor* actor, uint32_t marks);
  // Whether any cell lists the actor (a walk of all cells).
  bool ContainsObject(const Actor* actor) const;

  // --- Collecting queries: fill the result list, true when anything was collected ---
  bool FindObjects(float x, float y, float z, float r, uint32_t kinds);
  bool FindObjectsNearObject(Actor* actor, float margin, uint32_t kinds);
  bool FindObjectsInRect(int x, int y, int w, int h, uint32_t kinds);
  bool FindVisibleObjects(uint32_t kinds);

  int GetResultCount() const { return static_cast<int>(mResults.size()); }
  Actor* GetResult(int index) const { return mResults[static_cast<size_t>(index)]; }
  const std::vector<Actor*>& GetResults() const { return mResults; }
  // Set by a reader while it walks the result list.
  bool mResultsInUse = false;

  // --- Tests without the result list ---
  bool HasObjectInSquare(float x, float y, float z, float r, uint32_t kinds) const;
  // With `exclude` null: any actor of any kind.
  bool AnyObjectInSquare(float x, float y, float z, float r, const Actor* exclude, uint32_t kinds) const;
  bool AnyObjectNearObject(const Actor* actor, float margin, uint32_t kinds) const;

  // The actors listed in a cell, head first; empty outside.
  std::vector<Actor*> GetCellObjects(int i, int j) const;
  int32_t GetQueryStamp() const { return mQueryStamp; }

  // Cell index of a world coordinate: (c + 16384) / 128 truncated toward zero.
  static int CellIndex(float c);

  // --- Heights and the vertex lattice ---
  float GetTerrainHeight(float x, float y);
  float GetVirtualFloorHeight(float x, float y);
  float GetGroundHeight(const eng::Vec3& position);
  float GetTopGroundHeight(const eng::Vec3& position);
  // Normal x, y, z and weight of the lower-left vertex of the cell under the point.
  const float* GetTerrainNormal(float x, float y);
  uint8_t GetVertexMarks(float x, float y) const;
  bool InvalidateVertices(float x, float y, float z, float r);
  bool UpdateVertices(int x0, int y0, int x1, int y1);
  bool UpdateVerticesAround(float x, float y, float z, float r);
  void UpdateAllVertices();
  void MarkWaterAreas();
  void RebuildWaterAreas();
  // 0: no cell of the square is water; 1: all are; 2: some, or a crowded cell.
  int ClassifyWaterArea(float x, float y, float r) const;
  bool IsInVirtualObjectArea(float x, float y, float z, bool ignoreHeight);

  const GridVertex& GetVertex(int i, int j) const { return mVertices[VertexIndex(i, j)]; }
  GridVertex& GetVertex(int i, int j) { return mVertices[VertexIndex(i, j)]; }
  FloorGrid& GetFloors() { return mFloors; }

  // --- Area layer ---
  uint8_t GetArea(int i, int j) const;
  uint8_t GetAreaAt(const eng::Vec3& position) const;
  uint8_t GetAreaNear(const eng::Vec3& position) const;
  void SetArea(int i, int j, uint8_t value);
  bool ComputeAreas(const GridAreaSources& sources);
  void MarkBlockedCells(const Polygon* outerBoundary);
  void FloodFillArea(uint8_t newValue, uint8_t oldValue, int i, int j);
  void FloodFillAreaMasked(std::vector<uint8_t>& mask, uint8_t newValue, uint8_t oldValue, int i, int j);
  void ExploreBlockedRegion(std::vector<uint8_t>& mask, int i, int j, int& id, int& count);
  bool PushCell(int i, int j);
  bool PopCell(int& i, int& j);
  void ClearCellStack() { mStackTop = 0; }

  // Map-file section: version, width, the area bytes.
  bool WriteSection(BLFile* file) const;
  bool ReadSection(BLFile* file);
  // Savegame record: width, the area bytes as a block, the query stamp.
  bool SerializeTo(BLArchive& archive) const;
  bool SerializeFrom(BLArchive& archive);

  // --- Ambient layer ---
  void ClearAmbientBits();
  void AddAmbientPolygon(const Actor* actor, uint32_t mask);
  void RemoveAmbientPolygon(const Actor* actor, uint32_t mask);
  void SetAmbientBits(int x0, int y0, int x1, int y1, uint32_t bits);
  void AssignAmbientBits(int x0, int y0, int x1, int y1, uint32_t value);
  void ClearAmbientBitsInRect(int x0, int y0, int x1, int y1, uint32_t bits);
  uint32_t GetAmbientBits(int i, int j) const;
  // counts[k] for every bit k below counts.size() (at most 32 are looked at).
  bool CountAmbientBitsInRect(int x0, int y0, int x1, int y1, std::vector<int>& counts) const;
  bool CountAmbientBitsInSquare(const eng::Vec3& position, float r, std::vector<int>& counts) const;
  // counts must hold 32 entries; `ignored` is not used.
  bool CountVisibleAmbience(int* counts, int ignored, int& visible, int& burning) const;

  // --- Visible area ---
  void UpdateVisibleArea(const eng::Vec4& p0, const eng::Vec4& p1, const eng::Vec4& p2, const eng::Vec4& p3);
  void MarkVisibleLine(int x0, int y0, int x1, int y1);
  void MarkVisibleLineSteep(int x0, int y0, int x1, int y1);
  bool IsVisible(const eng::Vec3& position) const;
  // First row, first column, last row, last column of the last outline.
  const std::array<int, 4>& GetVisibleRect() const { return mVisibleRect; }

 private:
  struct Rect {
    int x0, y0, x1, y1;
  };
  // The rectangle rule: false when wholly outside, else the clamped inclusive rectangle.
  static bool ComputeRect(float minX, float minY, float maxX, float maxY, Rect& rect);
  static bool ClampIndexRect(int x0, int y0, int x1, int y1, Rect& rect);
  static int CellIndexUnclamped(float c);
  static size_t CellSlot(int i, int j) { return static_cast<size_t>(j) * kWidth + static_cast<size_t>(i); }
  static size_t VertexIndex(int i, int j) { return static_cast<size_t>(j) * kVertexWidth + static_cast<size_t>(i); }
  static float CornerX(int i) { return static_cast<float>(i * kCellSize - kHalfExtent); }

  // One actor listed in a cell, with what the queries filter on, so that a cell is scanned
  // without loading the actors it passes over. `x0`, `y0` is the first cell of the actor's
  // rectangle, or -1 for an actor listed only in some cells of its rectangle (liquids and
  // virtual objects), which the queries tell apart by its stamp instead.
  struct CellEntry {
    Actor* actor;
    uint32_t kind;
    int16_t x0;
    int16_t y0;
  };
  // A cell's actors, oldest first; the queries walk them newest first.
  using Cell = std::vector<CellEntry>;

  // Starts a collecting query: empties the results and hands out a fresh stamp.
  int32_t NextStamp();
  // Collects the matching actors of a rectangle of cells in scan order (rows, then columns,
  // newest first within a cell), each once, leaving out `exclude`: a fully listed actor is taken
  // in the first cell its rectangle shares with the query's.
  void Collect(const Rect& rect, int32_t stamp, uint32_t kinds, const Actor* exclude);
  // Asks the memory for the cell lists and entries a rectangle query will walk.
  void Prefetch(const Rect& rect) const;
  // Whether the actor is listed in any cell of its stored rectangle.
  bool ListedInStoredRect(const Actor* actor) const;
  bool AnyInRect(const Rect& rect, const Actor* exclude, uint32_t kinds, bool anyKind) const;
  void TraceVertex(int i, int j);
  // Cell indices and fractions of a point for the interpolation; false outside.
  static bool CellFraction(float x, float y, int& ix, int& iy, float& u, float& v);
  bool EnsureTraced(int ix, int iy);
  void MarkVisible(int i, int j);

  // Which cells of a layer list any actor: a bit per cell, kRowWords words per row of cells, so
  // that the queries pass over empty cells without loading them.
  static constexpr int kRowWords = kWidth / 64;
  static void MarkOccupied(std::vector<uint64_t>& bits, int i, int j, bool occupied);
  // Calls visit(i) for every listed cell of row j from column x0 to x1, in column order, until
  // it returns true.
  template <class Visit>
  static void ForOccupiedCells(const std::vector<uint64_t>& bits, int j, int x0, int x1, Visit&& visit);
  // Collects from the entries of one cell, newest first, the actors whose stamp is not yet the
  // query's (for cell sets that are not one rectangle).
  void CollectCellByStamp(const Cell& cell, int32_t stamp, uint32_t kinds);
  // The union of the kinds of a cell's entries.
  static uint32_t KindsOf(const Cell& cell);

  std::vector<Cell> mCells;
  std::vector<uint64_t> mOccupied;
  // The entries of each cell that a rectangle query can collect there when the cell is neither
  // in the query's first row nor in its first column: the actors whose rectangle starts in the
  // cell, and the sparsely listed ones (in every cell that lists them). In the order of mCells.
  std::vector<Cell> mOwners;
  std::vector<uint64_t> mOwnersOccupied;
  // The kinds listed in each cell of mCells and of mOwners (the union of its entries' kinds,
  // made again when an entry leaves), so that a query for kinds a cell does not hold (waiting
  // points among the crowd of a street) passes over it without reading its entries.
  std::vector<uint32_t> mCellKinds;
  std::vector<uint32_t> mOwnerKinds;
  std::vector<GridVertex> mVertices;
  std::vector<uint32_t> mAmbientBits;
  std::vector<uint8_t> mAreas;
  FloorGrid mFloors;
  std::vector<int32_t> mCellStack;
  int mStackTop = 0;
  std::vector<Actor*> mResults;
  int32_t mQueryStamp = 0;
  std::array<eng::Vec4, 4> mViewCorners;
  std::array<int, 4> mVisibleRect{0, 0, 0, 0};
  GridRayCaster* mRayCaster = nullptr;
};
