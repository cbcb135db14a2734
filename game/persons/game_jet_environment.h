// The game's side of every water jet, a unit's hose and a vehicle's monitor alike: the session's
// clock, the route finder's collision shapes of game objects, and a stream mesh for the
// renderer's water pass.
#pragma once

#include "particles/waterjet.h"

class GameJetEnvironment : public WaterJetEnvironment {
 public:
  float GetGameTime() override;
  // The nearest game object the segment meets (objects, houses, vehicles, persons and open
  // houses); false without a route finder.
  bool FindNearestIntersection(const eng::Vec3& from, const eng::Vec3& to, WaterJetHit& hit) override;
  WaterJetMesh* CreateMesh() override;
};
