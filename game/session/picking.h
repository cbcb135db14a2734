// Picking: the engine entities a line from the camera passes through, nearest first. The line
// is tested against each model entity's box in the world; entities without a model are skipped.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/math.h"

class EGenericObject;
class EScene;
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

// The entities to pick among: the scene grid's visible objects; when the grid has no visible
// area yet (its first frames, a program without a view pass), every shown game object's model
// entity.
void CollectPickingEntities(EScene& scene, std::vector<eng::Entity*>& entities);

// Where the line enters the box (0 when it starts inside), as a fraction of its length; false
// when it misses the box.
bool LineEntersBox(const eng::Vec3& start, const eng::Vec3& end, const eng::BoundingBox& box, float& fraction);

// What the session's picking reads of the world; the default asks the scene grid for the
// visible game objects and traces their model entities, tests install simpler worlds.
class PickingWorld {
 public:
  virtual ~PickingWorld() = default;
  // The game objects of the kind (actor kind bits) the scene grid reports visible, each once.
  virtual std::vector<EGenericObject*> CollectVisibleObjects(EScene& scene, uint32_t kinds);
  // The game objects hit by the line, nearest first, at most maxHits.
  virtual std::vector<EGenericObject*> TraceObjects(EScene& scene, const eng::Vec3& start, const eng::Vec3& end,
                                                    size_t maxHits);
  // The person's pick area on the screen: the bounding rectangle of its model box's eight
  // projected corners; false without a model or when a corner does not project.
  virtual bool GetScreenBox(const EGenericObject& person, float& left, float& top, float& right, float& bottom);
};
void SetPickingWorld(PickingWorld* world);
PickingWorld& GetPickingWorld();
