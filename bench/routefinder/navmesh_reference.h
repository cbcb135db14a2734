// The same-run reference of the route search benchmarks: a Recast navigation mesh of a builder
// scene (flat ground, every collision shape that blocks civilians cut out, agent radius 14 and
// height 110) and Detour queries over it. Recast's y axis is up: a scene point (x, y, z) is
// (x, z, y) there.
#pragma once

#include <ctime>
#include <memory>
#include <vector>

#include <recastnavigation/DetourNavMesh.h>

#include "engine/math.h"

class ERouterEnvironment;
class dtNavMeshQuery;
class dtQueryFilter;

namespace navref {

// The CPU time of the calling thread in seconds: a busy machine does not stretch it. Both sides
// of the route benchmarks are timed with it.
inline double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// The agent radius of a person's mesh.
inline constexpr float kPersonAgentRadius = 14.0f;

class NavMeshReference {
 public:
  NavMeshReference();
  ~NavMeshReference();
  NavMeshReference(const NavMeshReference&) = delete;
  NavMeshReference& operator=(const NavMeshReference&) = delete;

  // Builds the mesh over the square [lo, hi] of the scene from the environment's shapes that
  // block the column, for a round agent of the radius (a vehicle's half width gives a lower
  // bound of its path: it cannot turn on the spot). False when a Recast or Detour step fails.
  bool Build(ERouterEnvironment& environment, const eng::Vec3& lo, const eng::Vec3& hi, int column,
             float agentRadius = kPersonAgentRadius);
  double GetBuildSeconds() const { return mBuildSeconds; }

  // findPath and findStraightPath between the points; the straight path's length, or a negative
  // value when either point is off the mesh or no path exists. `complete`, when given, says
  // whether the corridor reaches the goal's polygon (not a partial path towards it).
  float FindPathLength(const eng::Vec3& from, const eng::Vec3& to, bool* complete = nullptr);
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
