// The same-run reference of the route search benchmarks: a Recast navigation mesh of a builder
// scene (flat ground, every collision shape that blocks civilians cut out, agent radius 14 and
// height 110) and Detour queries over it. Recast's y axis is up: a scene point (x, y, z) is
// (x, z, y) there.
#pragma once

#include <memory>
#include <vector>

#include <recastnavigation/DetourNavMesh.h>

#include "engine/math.h"

class ERouterEnvironment;
class dtNavMeshQuery;
class dtQueryFilter;

namespace navref {

class NavMeshReference {
 public:
  NavMeshReference();
  ~NavMeshReference();
  NavMeshReference(const NavMeshReference&) = delete;
  NavMeshReference& operator=(const NavMeshReference&) = delete;

  // Builds the mesh over the square [lo, hi] of the scene from the environment's shapes that
  // block the column. False when a Recast or Detour step fails.
  bool Build(ERouterEnvironment& environment, const eng::Vec3& lo, const eng::Vec3& hi, int column);
  double GetBuildSeconds() const { return mBuildSeconds; }

  // findPath and findStraightPath between the points; the straight path's length, or a negative
  // value when either point is off the mesh or no path exists.
  float FindPathLength(const eng::Vec3& from, const eng::Vec3& to);
  // The same search sliced: updateSlicedFindPath runs until each slice of `slice` seconds is
  // used up, then finalizeSlicedFindPathPartial and findStraightPath; the number of slices is
  // written to `slices`.
  float FindPathLengthSliced(const eng::Vec3& from, const eng::Vec3& to, double slice, int& slices);

  dtNavMesh* GetNavMesh() const { return mNavMesh; }
  dtNavMeshQuery* GetQuery() const { return mQuery; }
  const dtQueryFilter& GetFilter() const;
  // The polygon nearest to the scene point and the point on it (Recast axes); false when none.
  bool Locate(const eng::Vec3& point, dtPolyRef& ref, float* onMesh) const;
  // The length of the straight path through the corridor.
  float StraightLength(const float* start, const float* end, const dtPolyRef* polys, int count) const;

 private:
  dtNavMesh* mNavMesh = nullptr;
  dtNavMeshQuery* mQuery = nullptr;
  std::unique_ptr<dtQueryFilter> mFilter;
  double mBuildSeconds = 0.0;
};

}  // namespace navref
