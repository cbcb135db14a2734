// Flat ground at a height for a scene grid: every vertical trace of the grid's lattice hits it
// (the tests' stand-in for the physics world's terrain).
#pragma once

#include "game/scene/scene_grid.h"

namespace testsupport {

class FlatGround : public GridRayCaster {
 public:
  bool CastRay(const eng::Vec3& from, const eng::Vec3& to, GridRayHit& hit) override {
    (void)to;
    hit.position = {from.x, from.y, height, 1.0f};
    hit.normal = {0.0f, 0.0f, 1.0f, 1.0f};
    return true;
  }
  float height = 0.0f;
};

}  // namespace testsupport
