/*
 * Builds a Detour navigation mesh from a flat ground plane with the blocking collision shapes cut
 * out, then measures route lengths over it. Build has to succeed before a query, since it creates
 * the mesh and the query object that the other methods use. A length query first snaps both points
 * to polygons with Locate, then searches a corridor of polygons between them, and StraightLength
 * pulls that corridor taut and sums its segments.
 */
#include "bench/routefinder/navmesh_reference.h"

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "game/routefinder/collision_grid.h"
#include "game/routefinder/collision_shape.h"
#include "game/routefinder/router_environment.h"

namespace navref {

namespace {

constexpr float kAgentHeight = 110.0f;
// World units, like the height. Build turns both into voxel counts: 110 / 5 gives 22 cells of
// headroom and 20 / 5 a climb of 4 cells.
constexpr float kAgentClimb = 20.0f;
constexpr float kCellSize = 7.0f;
constexpr float kCellHeight = 5.0f;
constexpr int kMaxPath = 4096;
// The largest node pool Detour's query accepts, because its node indices are 16 bits wide.
constexpr int kMaxNodes = 65535;

// Seconds on a monotonic clock with an arbitrary start, so only the difference of two readings
// means something.
double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Frees Recast's build records at the end of the build.
struct RecastParts {
  rcHeightfield* solid = rcAllocHeightfield();
  rcCompactHeightfield* chf = rcAllocCompactHeightfield();
  rcContourSet* contours = rcAllocContourSet();
  rcPolyMesh* mesh = rcAllocPolyMesh();
  rcPolyMeshDetail* detail = rcAllocPolyMeshDetail();
  // Runs on each return from Build, so the early false returns release the records too.
  ~RecastParts() {
    rcFreeHeightField(solid);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(contours);
    rcFreePolyMesh(mesh);
    rcFreePolyMeshDetail(detail);
  }
};

}  // namespace

// Defined here because the header only forward declares dtQueryFilter, and creating or destroying
// the filter needs the complete type.
NavMeshReference::NavMeshReference() : mFilter(std::make_unique<dtQueryFilter>()) {}

NavMeshReference::~NavMeshReference() {
  // The query goes first because it points into the mesh. Both calls accept null, so this also
  // holds when Build never ran or stopped early.
  dtFreeNavMeshQuery(mQuery);
  dtFreeNavMesh(mNavMesh);
}

const dtQueryFilter& NavMeshReference::GetFilter() const { return *mFilter; }

bool NavMeshReference::Build(ERouterEnvironment& environment, const eng::Vec3& lo, const eng::Vec3& hi, int column,
                             float agentRadius) {
  const double began = Now();
  rcContext context(false);
  RecastParts parts;
  // The vertical range puts the ground at height 0 two cells above the floor of the grid: (0 + 10)
  // / 5.
  const float bmin[3] = {lo.x, -10.0f, lo.y};
  const float bmax[3] = {hi.x, 400.0f, hi.y};
  int width = 0, height = 0;
  rcCalcGridSize(bmin, bmax, kCellSize, &width, &height);
  if (!rcCreateHeightfield(&context, *parts.solid, width, height, bmin, bmax, kCellSize, kCellHeight)) return false;
  // The flat ground: two triangles, walkable.
  const float verts[] = {lo.x, 0.0f, lo.y, lo.x, 0.0f, hi.y, hi.x, 0.0f, hi.y, hi.x, 0.0f, lo.y};
  const int tris[] = {0, 1, 2, 0, 2, 3};
  const unsigned char areas[] = {RC_WALKABLE_AREA, RC_WALKABLE_AREA};
  if (!rcRasterizeTriangles(&context, verts, 4, tris, areas, 2, *parts.solid, 1)) return false;
  // The headroom rounds up and the climb rounds down, so voxel rounding never lets the agent
  // through where its real size would not fit.
  const int walkableHeight = static_cast<int>(std::ceil(kAgentHeight / kCellHeight));
  const int walkableClimb = static_cast<int>(std::floor(kAgentClimb / kCellHeight));
  if (!rcBuildCompactHeightfield(&context, walkableHeight, walkableClimb, *parts.solid, *parts.chf)) return false;

  // Every cell whose centre lies inside a shape that blocks the column is cut out.
  rcCompactHeightfield& chf = *parts.chf;
  CollisionShapeSet shapes;
  environment.CollectCollisionObjects({lo.x, lo.y, -1000.0f}, {hi.x, hi.y, 1000.0f}, shapes, 0);
  for (ECollisionObject* shape : shapes) {
    // A positive column value leaves the ground under the shape walkable; zero or less cuts it
    // out.
    if (shape->GetColumn(column) > 0.0f) continue;
    const ERouterPolygon& outline = shape->GetOutline();
    const eng::Vec3 smin = shape->GetBoundsMin();
    const eng::Vec3 smax = shape->GetBoundsMax();
    // The bounds become cell indices clamped to the grid, so a shape reaching past the square
    // touches only existing cells. With the grid starting at -1300, a bound at -1250 gives 50 / 7,
    // cell 7. Scene y pairs with bmin[2].
    const int x0 = std::max(0, static_cast<int>((smin.x - chf.bmin[0]) / chf.cs));
    const int x1 = std::min(chf.width - 1, static_cast<int>((smax.x - chf.bmin[0]) / chf.cs));
    const int z0 = std::max(0, static_cast<int>((smin.y - chf.bmin[2]) / chf.cs));
    const int z1 = std::min(chf.height - 1, static_cast<int>((smax.y - chf.bmin[2]) / chf.cs));
    for (int z = z0; z <= z1; ++z) {
      for (int x = x0; x <= x1; ++x) {
        const eng::Vec3 centre{chf.bmin[0] + (static_cast<float>(x) + 0.5f) * chf.cs, chf.bmin[2] + (static_cast<float>(z) + 0.5f) * chf.cs, 0.0f};
        // The bounds are only a coarse preselection; a rotated or irregular outline leaves some of
        // their cells free.
        if (!outline.Contains(centre)) continue;
        const rcCompactCell& cell = chf.cells[x + z * chf.width];
        // A compact cell refers to a run of spans, which is empty when count is 0.
        const unsigned int first = cell.index;
        const unsigned int last = first + static_cast<unsigned int>(cell.count);
        for (unsigned int i = first; i < last; ++i) chf.areas[i] = RC_NULL_AREA;
      }
    }
  }
  // Has to follow the cutting, as it shrinks the walkable area away from the cut cells and the
  // outer edge, so the agent can be treated as a point. Radius 14 removes 2 cells; 58 rounds up
  // from 8.3 to 9.
  if (!rcErodeWalkableArea(&context, static_cast<int>(std::ceil(agentRadius / kCellSize)), chf)) return false;
  // The watershed regions in the next step are grown from this distance field.
  if (!rcBuildDistanceField(&context, chf)) return false;
  if (!rcBuildRegions(&context, chf, 0, 8, 20)) return false;
  if (!rcBuildContours(&context, chf, 1.3f, 12, *parts.contours)) return false;
  // Six vertices a polygon is the most that Detour's tile format takes.
  if (!rcBuildPolyMesh(&context, *parts.contours, 6, *parts.mesh)) return false;
  if (!rcBuildPolyMeshDetail(&context, *parts.mesh, chf, 6.0f * kCellSize, kCellHeight, *parts.detail)) return false;
  for (int i = 0; i < parts.mesh->npolys; ++i) {
    // The default filter rejects polygons without a flag, so with flags left at 0 Locate would
    // find nothing.
    if (parts.mesh->areas[i] == RC_WALKABLE_AREA) parts.mesh->flags[i] = 1;
  }

  dtNavMeshCreateParams params;
  std::memset(&params, 0, sizeof params);
  params.verts = parts.mesh->verts;
  params.vertCount = parts.mesh->nverts;
  params.polys = parts.mesh->polys;
  params.polyAreas = parts.mesh->areas;
  params.polyFlags = parts.mesh->flags;
  params.polyCount = parts.mesh->npolys;
  params.nvp = parts.mesh->nvp;
  params.detailMeshes = parts.detail->meshes;
  params.detailVerts = parts.detail->verts;
  params.detailVertsCount = parts.detail->nverts;
  params.detailTris = parts.detail->tris;
  params.detailTriCount = parts.detail->ntris;
  // Detour takes these three in world units, not in the voxel counts used above.
  params.walkableHeight = kAgentHeight;
  params.walkableRadius = agentRadius;
  params.walkableClimb = kAgentClimb;
  rcVcopy(params.bmin, parts.mesh->bmin);
  rcVcopy(params.bmax, parts.mesh->bmax);
  params.cs = kCellSize;
  params.ch = kCellHeight;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&params, &data, &size)) return false;
  mNavMesh = dtAllocNavMesh();
  // With DT_TILE_FREE_DATA an initialised mesh owns the data block and releases it when the mesh
  // is freed.
  if (mNavMesh == nullptr || dtStatusFailed(mNavMesh->init(data, size, DT_TILE_FREE_DATA))) {
    dtFree(data);
    return false;
  }
  mQuery = dtAllocNavMeshQuery();
  if (mQuery == nullptr || dtStatusFailed(mQuery->init(mNavMesh, kMaxNodes))) return false;
  mBuildSeconds = Now() - began;
  return true;
}

bool NavMeshReference::Locate(const eng::Vec3& point, dtPolyRef& ref, float* onMesh) const {
  const float p[3] = {point.x, point.z, point.y};
  // Half sizes of the search box: a point more than 40 away sideways from the mesh is not located.
  const float extents[3] = {40.0f, 50.0f, 40.0f};
  dtPolyRef found = 0;
  // Detour reports success even when the box holds no polygon, hence the extra test for 0.
  if (dtStatusFailed(mQuery->findNearestPoly(p, extents, mFilter.get(), &found, onMesh)) || found == 0) return false;
  ref = found;
  return true;
}

float NavMeshReference::StraightLength(const float* start, const float* end, const dtPolyRef* polys,
                                       int count) const {
  static float straight[kMaxPath * 3];
  int points = 0;
  mQuery->findStraightPath(start, end, polys, count, straight, nullptr, nullptr, &points, kMaxPath);
  float length = 0.0f;
  for (int i = 1; i < points; ++i) {
    const float* a = straight + 3 * (i - 1);
    const float* b = straight + 3 * i;
    // Only the ground plane counts, height is ignored: from (0, 0, 0) to (30, 5, 40) adds 50.
    // Fewer than two points give 0.
    length += std::hypot(b[0] - a[0], b[2] - a[2]);
  }
  return length;
}

float NavMeshReference::FindPathLength(const eng::Vec3& from, const eng::Vec3& to, bool* complete) {
  // Cleared first so that the early returns report an incomplete path.
  if (complete != nullptr) *complete = false;
  dtPolyRef startRef = 0, endRef = 0;
  float start[3], end[3];
  if (!Locate(from, startRef, start) || !Locate(to, endRef, end)) return -1.0f;
  static dtPolyRef polys[kMaxPath];
  int count = 0;
  const dtStatus status = mQuery->findPath(startRef, endRef, start, end, mFilter.get(), polys, &count, kMaxPath);
  if (dtStatusFailed(status) || count == 0) return -1.0f;
  // A partial corridor still returns a length, so only this flag tells it from a full route. The
  // last polygon is compared as well, because a corridor cut off at kMaxPath also ends short of
  // the goal.
  if (complete != nullptr) *complete = !dtStatusDetail(status, DT_PARTIAL_RESULT) && polys[count - 1] == endRef;
  return StraightLength(start, end, polys, count);
}

float NavMeshReference::FindPathLengthSliced(const eng::Vec3& from, const eng::Vec3& to, double slice, int& slices) {
  slices = 0;
  dtPolyRef startRef = 0, endRef = 0;
  float start[3], end[3];
  if (!Locate(from, startRef, start) || !Locate(to, endRef, end)) return -1.0f;
  dtStatus status = mQuery->initSlicedFindPath(startRef, endRef, start, end, mFilter.get());
  // When both points share a polygon the search is already finished after its start, and slices
  // stays 0.
  while (dtStatusInProgress(status)) {
    ++slices;
    const double began = Now();
    do {
      // The clock is read once per batch of 32 iterations, so a slice does at least one batch,
      // even with a slice of 0, and can overrun by the last one.
      status = mQuery->updateSlicedFindPath(32, nullptr);
    } while (dtStatusInProgress(status) && Now() - began < slice);
  }
  static dtPolyRef polys[kMaxPath];
  int count = 0;
  const dtPolyRef existing[1] = {startRef};
  if (dtStatusFailed(mQuery->finalizeSlicedFindPathPartial(existing, 1, polys, &count, kMaxPath)) || count == 0)
    return -1.0f;
  return StraightLength(start, end, polys, count);
}

}  // namespace navref
