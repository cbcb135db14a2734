/*
 * Turns lines and screen areas into pickable scene objects. Candidate entities are gathered from
 * the scene first, then either filtered by object kind or cut against a line by their world boxes,
 * and the survivors are mapped back to game objects through the scene. Callers reach this through
 * the current PickingWorld, a replaceable global that falls back to a built-in default.
 */
#include "game/session/picking.h"

#include <algorithm>
#include <cmath>

#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "game/objects/generic_object.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"

namespace {

PickingWorld gPickingDefaultWorld;
PickingWorld* gPickingWorld = nullptr;

// The entity collection's first room.
constexpr size_t kPickingEntityRoom = 10000;

}  // namespace

// Clips the line against the box one axis at a time, narrowing the range enter..leave that starts
// as 0..1; an empty range is a miss. On x, a line from 0 to 10 and a box from 4 to 6 give
// 0.4..0.6, so fraction is 0.4 if the other axes do not narrow it. fraction is written only on a
// hit.
bool LineEntersBox(const eng::Vec3& start, const eng::Vec3& end, const eng::BoundingBox& box, float& fraction) {
  const float from[3] = {start.x, start.y, start.z};
  const float delta[3] = {end.x - start.x, end.y - start.y, end.z - start.z};
  const float lo[3] = {box.min.x, box.min.y, box.min.z};
  const float hi[3] = {box.max.x, box.max.y, box.max.z};
  float enter = 0.0f;
  float leave = 1.0f;
  for (int axis = 0; axis < 3; ++axis) {
    // Written as a negation so that NaN bounds miss too, along with boxes whose min exceeds max.
    if (!(lo[axis] <= hi[axis])) return false;
    // With almost no movement on this axis the divisions below would blow up, so the start alone
    // decides whether the line lies between the two faces.
    if (std::fabs(delta[axis]) < 1e-12f) {
      if (from[axis] < lo[axis] || from[axis] > hi[axis]) return false;
      continue;
    }
    float t0 = (lo[axis] - from[axis]) / delta[axis];
    float t1 = (hi[axis] - from[axis]) / delta[axis];
    // A line running towards lower values meets the high face first: from 10 to 0 against 4..6
    // gives 0.6 and 0.4 before the swap.
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    if (enter > leave) return false;
  }
  fraction = enter;
  return true;
}

// The entities to pick among: the grid's visible objects; when the grid has no visible area yet
// (its first frames, a program without a view pass), every shown game object's model entity.
void CollectPickingEntities(EScene& scene, std::vector<eng::Entity*>& entities) {
  entities.reserve(kPickingEntityRoom);
  if (scene.CollectPickableEntities(entities)) return;
  // The fallback must start from an empty list, whatever the grid query left in it.
  entities.clear();
  for (auto* node = scene.mGenericObjects.First(); node != nullptr; node = scene.mGenericObjects.Next(node)) {
    const EGenericObject* object = AsGameObject(node->mValue);
    if (object == nullptr || object->IsHidden() || object->mEntity == nullptr) continue;
    entities.push_back(object->mEntity);
  }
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
  // Sorting comes before the cut so that the nearest hits survive it; equal distances, such as
  // several boxes around the start, keep their collection order.
  std::stable_sort(hits.begin(), hits.end(),
                   [](const EntityLineHit& a, const EntityLineHit& b) { return a.distance < b.distance; });
  if (hits.size() > maxHits) hits.resize(maxHits);
  return hits.size();
}

std::vector<EGenericObject*> PickingWorld::CollectVisibleObjects(EScene& scene, uint32_t kinds) {
  std::vector<eng::Entity*> entities;
  CollectPickingEntities(scene, entities);
  std::vector<EGenericObject*> objects;
  for (const eng::Entity* entity : entities) {
    EGenericObject* object = scene.FindObjectByEntity(entity);
    if (object == nullptr || (object->GetKind() & kinds) == 0) continue;
    // Several entities can resolve to one object; the first occurrence sets its place in the
    // result.
    if (std::find(objects.begin(), objects.end(), object) == objects.end()) objects.push_back(object);
  }
  return objects;
}

std::vector<EGenericObject*> PickingWorld::TraceObjects(EScene& scene, const eng::Vec3& start, const eng::Vec3& end,
                                                        size_t maxHits) {
  std::vector<eng::Entity*> entities;
  CollectPickingEntities(scene, entities);
  std::vector<EGenericObject*> objects;
  std::vector<EntityLineHit> hits;
  TraceEntitiesOnLine(entities, start, end, hits, maxHits);
  for (const EntityLineHit& hit : hits) objects.push_back(scene.FindObjectByEntity(hit.entity));
  return objects;
}

bool PickingWorld::GetScreenBox(const EGenericObject& person, float& left, float& top, float& right, float& bottom) {
  const auto* entity = dynamic_cast<const eng::ModelEntity*>(person.mEntity);
  const eng::Model* model = entity != nullptr ? entity->GetModel() : nullptr;
  if (model == nullptr) return false;
  const eng::BoundingBox& box = model->GetBounds();
  const SceneApplication& application = GetSceneApplication();
  for (int i = 0; i < 8; ++i) {
    // The low three bits of i pick min or max per axis: i = 5 gives max x, min y, max z.
    const eng::Vec3 local{(i & 1) != 0 ? box.max.x : box.min.x, (i & 2) != 0 ? box.max.y : box.min.y,
                          (i & 4) != 0 ? box.max.z : box.min.z};
    float sx = 0.0f;
    float sy = 0.0f;
    // The corner is turned about the model's origin before it is moved; a failure here can leave
    // the outputs partly filled, so they count only when the result is true.
    if (!application.ProjectToScreen(person.mRotation * local + person.mPosition, sx, sy)) return false;
    left = i == 0 ? sx : std::min(left, sx);
    right = i == 0 ? sx : std::max(right, sx);
    top = i == 0 ? sy : std::min(top, sy);
    bottom = i == 0 ? sy : std::max(bottom, sy);
  }
  return true;
}

// Only the pointer is kept, so the world must outlive its installation; null brings back the
// default.
void SetPickingWorld(PickingWorld* world) { gPickingWorld = world; }

PickingWorld& GetPickingWorld() { return gPickingWorld != nullptr ? *gPickingWorld : gPickingDefaultWorld; }
