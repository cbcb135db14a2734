// The scene grid's ray caster over flat ground at height 0, for benchmarks that need heights
// without a physics world.
#pragma once

#include "game/scene/scene_grid.h"

namespace benchsupport {

class FlatGround : public GridRayCaster {
 public:
  bool CastRay(const eng::Vec3& from, const eng::Vec3&, GridRayHit& hit) override {
    hit.position = {from.x, from.y, 0.0f, 1.0f};
    hit.normal = {0.0f, 0.0f, 1.0f, 1.0f};
    return true;
  }
};

}  // namespace benchsupport
