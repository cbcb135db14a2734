// Picking: the engine entities a line from the camera passes through, nearest first. The line
// is tested against each model entity's box in the world; entities without a model are skipped.
// Main thread only.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/math.h"

namespace eng {
class Entity;
}

struct EntityLineHit {
  const eng::Entity* entity = nullptr;
  float distance = 0.0f;  // from the line's start
};

// The hits of the line from start to end among the entities, nearest first, at most maxHits of
// them (the nearest ones). Returns the number of hits.
size_t TraceEntitiesOnLine(const std::vector<eng::Entity*>& entities, const eng::Vec3& start, const eng::Vec3& end,
                           std::vector<EntityLineHit>& hits, size_t maxHits);

// Where the line enters the box (0 when it starts inside), as a fraction of its length; false
// when it misses the box.
bool LineEntersBox(const eng::Vec3& start, const eng::Vec3& end, const eng::BoundingBox& box, float& fraction);
