#include "game/session/picking.h"

#include <algorithm>
#include <cmath>

#include "engine/render/model_entity.h"

bool LineEntersBox(const eng::Vec3& start, const eng::Vec3& end, const eng::BoundingBox& box, float& fraction) {
  const float from[3] = {start.x, start.y, start.z};
  const float delta[3] = {end.x - start.x, end.y - start.y, end.z - start.z};
  const float lo[3] = {box.min.x, box.min.y, box.min.z};
  const float hi[3] = {box.max.x, box.max.y, box.max.z};
  float enter = 0.0f;
  float leave = 1.0f;
  for (int axis = 0; axis < 3; ++axis) {
    if (!(lo[axis] <= hi[axis])) return false;
    if (std::fabs(delta[axis]) < 1e-12f) {
      if (from[axis] < lo[axis] || from[axis] > hi[axis]) return false;
      continue;
    }
    float t0 = (lo[axis] - from[axis]) / delta[axis];
    float t1 = (hi[axis] - from[axis]) / delta[axis];
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    if (enter > leave) return false;
  }
  fraction = enter;
  return true;
}

size_t TraceEntitiesOnLine(const std::vector<eng::Entity*>& entities, const eng::Vec3& start, const eng::Vec3& end,
                           std::vector<EntityLineHit>& hits, size_t maxHits) {
  hits.clear();
  const float length = (end - start).Length();
  for (const eng::Entity* entity : entities) {
    const auto* model = dynamic_cast<const eng::ModelEntity*>(entity);
    if (model == nullptr || model->GetModel() == nullptr) continue;
    float fraction = 0.0f;
    if (!LineEntersBox(start, end, model->GetWorldBoundingBox(), fraction)) continue;
    hits.push_back(EntityLineHit{entity, fraction * length});
  }
  std::stable_sort(hits.begin(), hits.end(),
                   [](const EntityLineHit& a, const EntityLineHit& b) { return a.distance < b.distance; });
  if (hits.size() > maxHits) hits.resize(maxHits);
  return hits.size();
}
