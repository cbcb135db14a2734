// ERouterEnvironment: the route finder's picture of the world. It keeps the street graphs of both
// street types and the two collision grids (the obstacle grid and the terrain-area grid) that the
// collision shapes are entered in.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "game/routefinder/collision_grid.h"
#include "game/routefinder/street_graph.h"

// Street types: one street graph each.
enum RouterStreetType : int32_t { ST_CARSTREET = 0, ST_WATERSTREET = 1 };

class ERouterEnvironment {
 public:
  static constexpr int32_t kStreetTypeCount = 2;

  ERouterEnvironment();
  ERouterEnvironment(const ERouterEnvironment&) = delete;
  ERouterEnvironment& operator=(const ERouterEnvironment&) = delete;

  // The graph of a street type; none for a type outside 0 and 1.
  ERouterStreetGraph* GetStreetGraph(int32_t streetType);
  const ERouterStreetGraph* GetStreetGraph(int32_t streetType) const;

  CollisionGrid& GetObstacleGrid() { return mObstacles; }
  CollisionGrid& GetTerrainGrid() { return mTerrain; }
  const CollisionGrid& GetTerrainGrid() const { return mTerrain; }

  // Empties both grids' cells and both street graphs.
  void Clear();
  // Both street graphs draw themselves.
  void DebugDraw() const;

 private:
  ERouterStreetGraph mStreets[kStreetTypeCount];
  CollisionGrid mObstacles;
  CollisionGrid mTerrain;
};
