// The scene grid's ray cast on the physics world: the first hit on the terrain or on static
// geometry. Dynamic and kinematic bodies (crates, ragdolls, vehicles) are passed through, so
// that nothing movable is taken for ground.
#pragma once

#include "game/scene/scene_grid.h"

class PhysicsManager;

class PhysicsGridRayCaster : public GridRayCaster {
 public:
  // Casts into the given manager's world; null: the manager of the process at each cast.
  explicit PhysicsGridRayCaster(const PhysicsManager* manager = nullptr) : mManager(manager) {}
  bool CastRay(const eng::Vec3& from, const eng::Vec3& to, GridRayHit& hit) override;

 private:
  const PhysicsManager* mManager;
};
