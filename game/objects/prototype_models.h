// What prototypes need of the program for their persistent models: engine entities that show a
// model, the particle manager's effect cache, whether the editor runs, and the model set-up that
// applies a prototype's surface settings to an entity. The application installs its own host;
// without one prototypes make no persistent models (tests of the records, tools).
//
// Main thread only.
#pragma once

#include "engine/math.h"

class Prototype;
namespace eng {
class Entity;
}

class PrototypeModelHost {
 public:
  virtual ~PrototypeModelHost() = default;
  // A new engine entity of the object kind (0 physics, 2 game entity) at the position showing
  // the model ("x.MODEL"); null when the model cannot be loaded.
  virtual eng::Entity* CreateModelEntity(int kind, const eng::Vec3& position, const char* modelFile) = 0;
  // Takes the entity out of the engine.
  virtual void RemoveEntity(eng::Entity* entity) = 0;
  // Loads the particle effect of that name so that its template is cached.
  virtual void CacheParticleEffect(const char* name) = 0;
  virtual bool EditorExists() = 0;
  // Applies the prototype's rendering settings to the entity's surfaces.
  virtual void ApplyPrototypeToEntity(eng::Entity* entity, const Prototype& prototype, bool force) = 0;
  // A game object's entity: class 0 showing the model ("x.MODEL"), class 1 a particle emitter
  // whose effect the parameter text names ("EmitterFile=\"...\""), at the position with the
  // prototype's surface settings; null when it cannot be made. The default makes model
  // entities only.
  virtual eng::Entity* CreateObjectEntity(int entityClass, const eng::Vec3& position, const char* modelFile,
                                          const char* parameters, const Prototype* prototype) {
    (void)parameters;
    (void)prototype;
    return entityClass == 0 && modelFile != nullptr ? CreateModelEntity(0, position, modelFile) : nullptr;
  }
};

// The installed host, or null (none: no persistent models).
void SetPrototypeModelHost(PrototypeModelHost* host);
PrototypeModelHost* GetPrototypeModelHost();
