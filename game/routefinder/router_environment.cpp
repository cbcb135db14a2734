#include "game/routefinder/router_environment.h"

ERouterEnvironment::ERouterEnvironment() {
  // The edges of both graphs average the terrain values of the areas they pass through.
  for (ERouterStreetGraph& graph : mStreets) graph.SetTerrainGrid(&mTerrain);
}

ERouterStreetGraph* ERouterEnvironment::GetStreetGraph(int32_t streetType) {
  return streetType >= 0 && streetType < kStreetTypeCount ? &mStreets[streetType] : nullptr;
}

const ERouterStreetGraph* ERouterEnvironment::GetStreetGraph(int32_t streetType) const {
  return streetType >= 0 && streetType < kStreetTypeCount ? &mStreets[streetType] : nullptr;
}

void ERouterEnvironment::Clear() {
  mObstacles.ClearCells();
  mTerrain.ClearCells();
  for (ERouterStreetGraph& graph : mStreets) graph.Clear();
}

void ERouterEnvironment::DebugDraw() const {
  for (const ERouterStreetGraph& graph : mStreets) graph.DebugDraw();
}
